#pragma once
// Where the transport and the sessions report peers that misbehave, by
// category and dotted address. The watch itself (points, thresholds, address
// rules) is built with the sessions; here only the reporting entry that the
// frame reader needs.
#include "kernel/objects/Objet.h"
#include "platform/rtl/Chaine.h"

class TClassBlackListageClientServeur : public TObject {
  VR_CLASSE(TClassBlackListageClientServeur, TObject)
  TClassBlackListageClientServeur() = default;

  // A failure adds the category's failure points to the address (and to the
  // identification when given); a success takes its success points away.
  virtual void Signaler(const String& categorie, const String& adresse, bool echec,
                        const String& identification = String());
};

// The category of faults in received frames and messages.
inline const String& CategorieEchangeDonnees() {
  static const String categorie = "EchangeDonnées"_cp;
  return categorie;
}
