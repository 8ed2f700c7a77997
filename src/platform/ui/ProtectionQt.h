#pragma once
// Qt does not let an exception leave one of its event handlers: every slot,
// event handler and painter of the window layers runs its body through
// ProtegerQt, which catches, hands the text to the loop's reporter (standard
// error without a loop) and lets the window go on.
#include <functional>

#include "platform/rtl/Chaine.h"

// Runs the routine; answers false when it raised.
bool ProtegerQt(const std::function<void()>& routine);
// What ProtegerQt does with the text of an exception it stopped.
void RapporterExceptionQt(const String& texte);
