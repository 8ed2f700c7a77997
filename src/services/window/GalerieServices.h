#pragma once
// The services' settings dialogs in the screens' gallery, each filled with a
// sample record (they need no open base to be shown).
void EnregistrerEcransServices();
