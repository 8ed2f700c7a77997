#include "network/BlackListe.h"

VR_CLASSE_IMPL(TClassBlackListageClientServeur)

void TClassBlackListageClientServeur::Signaler(const String&, const String&, bool, const String&) {}
