#pragma once
// What a change of the management by students or by head counts asks of the
// resources, in one chain whatever tables are installed and in whatever
// order they came: the classes' and parts' counted head counts from their
// students first, then the groups from their members (whose counts are then
// right), then, when the management by students goes, the links between
// resources of different classes. Each table that takes part installs the
// chain; it finds the tables when it runs, so a table installed later, or
// gone, is taken as it is then.
#include "planning/base/ContextePlanning.h"

void RecalculerRessourcesClasses(TContextePlanning& contexte, bool sansGestionParEleves);
void InstallerRecalculRessourcesClasses(TContextePlanning& contexte);
