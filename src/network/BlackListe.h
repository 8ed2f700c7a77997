#pragma once
// Where the transport and the sessions report peers that misbehave, by
// category and dotted address. The watch itself (points, thresholds, address
// rules) is built with the sessions; here only the reporting entry that the
// frame reader needs.
#include "kernel/objects/Objet.h"
#include "kernel/system/GenreProcess.h"
#include "platform/rtl/Chaine.h"
#include "platform/rtl/DateHeure.h"

class TClassBlackListageClientServeur : public TObject {
  VR_CLASSE(TClassBlackListageClientServeur, TObject)
  TClassBlackListageClientServeur() = default;

  // A failure adds the category's failure points to the address (and to the
  // identification when given); a success takes its success points away.
  virtual void Signaler(const String& categorie, const String& adresse, bool echec,
                        const String& identification = String());

  // What a refused peer is told as the parameter of its disconnection.
  TDateTime DureeBlackListageDistant = 1.0 / 1440;
  // May a connection from this address go on.
  bool AdresseAutorisee(const String& adresse, const String& identification = String());
  // May an application of that kind connect from this address; a kind that is
  // none of server, client, HTTP server, relay and web service is refused.
  bool AutoriserGenreProcess(const String& adresse, TypeGenreProcess genre) const;
};

// The category of faults in received frames and messages.
inline const String& CategorieEchangeDonnees() {
  static const String categorie = "EchangeDonnées"_cp;
  return categorie;
}
inline const String& CategorieConnexion() {
  static const String categorie = "Connexion";
  return categorie;
}
