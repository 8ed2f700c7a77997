#pragma once
// One pass of the collector of temporary objects on the calling thread, as the
// loop runs it when its queue is empty.
#include "kernel/services/RamasseMiettes.h"

inline void PasseRamasseMiettes() { TSingletonRamasseMiettes::Executer(); }
inline bool EstTenu(TObject* objet) { return TSingletonRamasseMiettes::IndiceDe(objet) >= 0; }
