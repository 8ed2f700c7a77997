#pragma once
// The users base as a session walks it to send it to a peer: the profiles
// and assignments as their records, groups and users in their coded forms,
// users always without their password.
#include "network/transport/BaseUtilisateursTransport.h"
#include "network/users/BaseUtilisateurs.h"

class TParcoursBaseUtilisateurs : public IParcoursBaseUtilisateurs {
 public:
  explicit TParcoursBaseUtilisateurs(TBaseUtilisateurs& base) : base_(base) {}

  void ParcourirProfilsServeurs(const TRoutineArticle& routine) override;
  void ParcourirGroupesUtilisateurs(const TRoutineArticle& routine) override;
  // The user forms made from records never carry a password, whoever asks:
  // the mask asked for is always applied, to every user.
  void ParcourirUtilisateurs(bool masquerMotsDePasse, const String& code, const TRoutineArticle& routine) override;
  void ParcourirAffectations(const TRoutineArticle& routine) override;

 private:
  TBaseUtilisateurs& base_;
};
