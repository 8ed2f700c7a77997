#pragma once
// Section markers of the traces: the base life cycle brackets its reading and
// its closing with them; this server records nothing for them.
#include <cstdint>

#include "platform/rtl/Chaine.h"

inline void DebutTrace(const String& section, std::int32_t niveau) { (void)section, (void)niveau; }
inline void FinTrace(const String& section, std::int32_t niveau) { (void)section, (void)niveau; }
