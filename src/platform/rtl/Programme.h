#pragma once
// The program itself: its command line and its folder.
#include <vector>

#include "platform/rtl/Chaine.h"

// Kept from main; ParamStr(0) falls back on the running executable.
void DefinirLigneDeCommande(int argc, char** argv);
String ParamStr(int index);
int ParamCount();

// The folder of the program file, full path, ending with '/'; computed on the
// first call and kept for the run.
const String& RepertoireApplication();
