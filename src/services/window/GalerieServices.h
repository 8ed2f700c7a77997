#pragma once
// The services' settings dialogs and forms in the screens' gallery, each
// filled with sample records (they need no open base to be shown, only the
// planning layer's modules started, whose settings the backup form edits).
void EnregistrerEcransServices();
