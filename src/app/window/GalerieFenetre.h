#pragma once
// The main window's own dialogs in the screens' gallery: the about box, the
// count of remembered bases and the memo entry.
void EnregistrerEcransFenetre();
