#pragma once
// The kit under the window: its modules started (the message table and
// model, the wait pictures), and its plain windows put into the hooks of
// kernel/system/Dialogues.h, before the application puts its own there.
// Headless runs never call this: they keep the log defaults.

void DemarrerKit();
void TerminerKit();
// Stores the kit's message, wait and dialog routines into the hooks.
void InstallerRoutinesKit();
