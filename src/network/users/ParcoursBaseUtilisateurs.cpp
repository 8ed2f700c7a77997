/*
 * Hands the users base, article by article, to a caller's routine as bytes, encoding each article
 * just before the call.
 */
#include "network/users/ParcoursBaseUtilisateurs.h"

#include "network/users/FormesUtilisateurs.h"

void TParcoursBaseUtilisateurs::ParcourirProfilsServeurs(const TRoutineArticle& routine) {
  base_.ParcourirProfilsServeurs([&](const TypeProfilServeur& profil) {
    routine(OctetsArticle(profil));
    return false;
  });
}

void TParcoursBaseUtilisateurs::ParcourirGroupesUtilisateurs(const TRoutineArticle& routine) {
  base_.ParcourirGroupesUtilisateurs([&](const TypeGroupeUtilisateurs& groupe) {
    routine(OctetsFormeCryptee(groupe));
    return false;
  });
}

// Both arguments are left unnamed because neither changes the result: OctetsFormeCryptee gets no
// password to carry, so the form's password stays empty, and the code does not narrow the walk.
void TParcoursBaseUtilisateurs::ParcourirUtilisateurs(bool, const String&, const TRoutineArticle& routine) {
  base_.ParcourirUtilisateurs([&](const TypeUtilisateur& utilisateur) {
    routine(OctetsFormeCryptee(utilisateur));
    return false;
  });
}

void TParcoursBaseUtilisateurs::ParcourirAffectations(const TRoutineArticle& routine) {
  base_.ParcourirAffectations([&](const TypeAffectationUtilisateur& affectation) {
    routine(OctetsArticle(affectation));
    return false;
  });
}
