#pragma once
// The administration frames as the screens of the main window's displays:
// the planning list, the users, their groups and assignments, and the two
// security screens. The window program registers them at its start.
void EnregistrerEcransAdministration();
