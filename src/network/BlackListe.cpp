/*
 * Admits a connecting application by a fixed list of kinds, so a kind added to TypeGenreProcess
 * stays refused until it is listed here too.
 */
#include "network/BlackListe.h"

VR_CLASSE_IMPL(TClassBlackListageClientServeur)

void TClassBlackListageClientServeur::Signaler(const String&, const String&, bool, const String&) {}

bool TClassBlackListageClientServeur::AdresseAutorisee(const String&, const String&) { return true; }

bool TClassBlackListageClientServeur::AutoriserGenreProcess(const String&, TypeGenreProcess genre) const {
  return genre == GP_Serveur || genre == GP_Client || genre == GP_ServeurHttp || genre == GP_Relais ||
         genre == GP_ServiceWeb;
}
