/*
 * Reads, writes and deletes named values under one root key, in the machine hive, the user hive or
 * both. The public methods choose the hive and wrap the value, while LireChaineRuche,
 * LireEntierRuche, EcrireRuche and SupprimerRuche make the registry call and set the error flag.
 * Each of these four clears the flag first, so after a method that touches both hives Erreur()
 * speaks for the hive handled last.
 */
#include "kernel/system/RegistreComposant.h"

#include <cstring>

#include "kernel/system/AccesRegistre.h"

namespace ComposantRegistre {

using registre::TRuche;

namespace {
// A string is read into 255 bytes; one that does not fit reads as absent.
constexpr std::size_t kPlaceChaine = 255;
}  // namespace

VR_CLASSE_IMPL(TRegistre)

void TRegistre::DeclarerProprietes() {
  TInfoPropriete p;
  p.Nom = "Racine";
  p.NomType = "TypeNomCle";
  p.Genre = TTypeKind::tkString;
  // In both accessors v must point to a String. Writing goes through SetRacine, so the cut at 255
  // characters also holds for values set through the property.
  p.Lire = [](const TObject* o, void* v) { *static_cast<String*>(v) = static_cast<const TRegistre*>(o)->Racine(); };
  p.Ecrire = [](TObject* o, const void* v) { static_cast<TRegistre*>(o)->SetRacine(*static_cast<const String*>(v)); };
  Classe().DeclarerPropriete(std::move(p));
}

void TRegistre::Echec(const String& texte) {
  erreur_ = true;
  derniereErreur_ = texte;
}

String TRegistre::LireChaineRuche(TRuche ruche, const String& nom, const String& defaut) {
  erreur_ = false;
  String valeur = defaut;
  // On failure the optional is empty, defaut stays in valeur, and the error text has been passed
  // out through derniereErreur_.
  if (auto texte = AccesRegistre::LireChaine(ruche, racine_, nom, kPlaceChaine, derniereErreur_))
    valeur = *texte;
  else
    erreur_ = true;
  return valeur;
}

std::int32_t TRegistre::LireEntierRuche(TRuche ruche, const String& nom, std::int32_t defaut) {
  erreur_ = false;
  if (auto v = AccesRegistre::LireEntier(ruche, racine_, nom, derniereErreur_)) return *v;
  erreur_ = true;
  return defaut;
}

void TRegistre::EcrireRuche(TRuche ruche, const String& nom, const registre::TValeur& valeur) {
  erreur_ = false;
  if (!AccesRegistre::Ecrire(ruche, racine_, nom, valeur, derniereErreur_)) erreur_ = true;
}

void TRegistre::SupprimerRuche(TRuche ruche, const String& nom) {
  erreur_ = false;
  // The opening is only a test: the deletion below names the hive and key again and its outcome is
  // not looked at, so the flag reports a key that cannot be opened and nothing else.
  if (!registre::OuvrirCle(ruche, racine_)) {
    Echec(AccesRegistre::TexteEchecOuverture(racine_));
    return;
  }
  registre::SupprimerValeur(ruche, racine_, nom);
}

String TRegistre::LireChaineMachine(const String& nom, const String& defaut) {
  return LireChaineRuche(TRuche::Machine, nom, defaut);
}
std::int32_t TRegistre::LireEntierMachine(const String& nom, std::int32_t defaut) {
  return LireEntierRuche(TRuche::Machine, nom, defaut);
}
void TRegistre::EcrireChaineMachine(const String& nom, const String& valeur) {
  EcrireRuche(TRuche::Machine, nom, AccesRegistre::ValeurChaine(valeur));
}
void TRegistre::EcrireEntierMachine(const String& nom, std::int32_t valeur) {
  EcrireRuche(TRuche::Machine, nom, AccesRegistre::ValeurEntier(valeur));
}
void TRegistre::SupprimerValeurMachine(const String& nom) { SupprimerRuche(TRuche::Machine, nom); }

String TRegistre::LireChaineUtilisateur(const String& nom, const String& defaut) {
  return LireChaineRuche(TRuche::Utilisateur, nom, defaut);
}
std::int32_t TRegistre::LireEntierUtilisateur(const String& nom, std::int32_t defaut) {
  return LireEntierRuche(TRuche::Utilisateur, nom, defaut);
}
void TRegistre::EcrireChaineUtilisateur(const String& nom, const String& valeur) {
  EcrireRuche(TRuche::Utilisateur, nom, AccesRegistre::ValeurChaine(valeur));
}
void TRegistre::EcrireEntierUtilisateur(const String& nom, std::int32_t valeur) {
  EcrireRuche(TRuche::Utilisateur, nom, AccesRegistre::ValeurEntier(valeur));
}
void TRegistre::SupprimerValeurUtilisateur(const String& nom) { SupprimerRuche(TRuche::Utilisateur, nom); }

String TRegistre::LireChaine(const String& nom, const String& defaut, std::int32_t ordre) {
  // The inner read runs first and its answer is the default of the outer one. With "x" in the
  // machine hive and nothing in the user hive, the inner read gives "x", the outer one fails and
  // hands "x" back, and Erreur() is true because the user read came last.
  if (ordre == 0) return LireChaineUtilisateur(nom, LireChaineMachine(nom, defaut));
  if (ordre == 1) return LireChaineMachine(nom, LireChaineUtilisateur(nom, defaut));
  return defaut;
}

std::int32_t TRegistre::LireEntier(const String& nom, std::int32_t defaut, std::int32_t ordre) {
  if (ordre == 0) return LireEntierUtilisateur(nom, LireEntierMachine(nom, defaut));
  // With 7 in the machine hive and 3 in the user hive, the inner read gives 3 and the outer one
  // replaces it with 7.
  if (ordre == 1) return LireEntierMachine(nom, LireEntierUtilisateur(nom, defaut));
  return defaut;
}

void TRegistre::EcrireChaine(const String& nom, const String& valeur) {
  // The two writes are independent: a failure in the user hive does not stop the one in the
  // machine hive.
  EcrireChaineUtilisateur(nom, valeur);
  EcrireChaineMachine(nom, valeur);
}

void TRegistre::EcrireEntier(const String& nom, std::int32_t valeur) {
  EcrireEntierUtilisateur(nom, valeur);
  EcrireEntierMachine(nom, valeur);
}

void TRegistre::SupprimerValeur(const String& nom) {
  SupprimerValeurUtilisateur(nom);
  SupprimerValeurMachine(nom);
}

}  // namespace ComposantRegistre
