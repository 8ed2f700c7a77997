#pragma once
// The registry component: typed values under the root key path Racine, in the
// machine hive, in the user hive, or in both with an order of precedence. No
// operation raises: a failure sets the error flag and the last error text,
// reads answer their default, writes and deletions do nothing.
#include <cstdint>

#include "kernel/objects/Objet.h"
#include "platform/registry/Magasin.h"

namespace ComposantRegistre {

class TRegistre : public TObject {
  VR_CLASSE(TRegistre, TObject)
  // The owner is the component library's; this layer has none to give it.
  explicit TRegistre(TObject* proprietaire = nullptr) : proprietaire_(proprietaire) {}

  // Published; at most 255 characters (TypeNomCle), without a leading backslash.
  const String& Racine() const { return racine_; }
  void SetRacine(const String& racine) { racine_ = racine.substr(0, 255); }
  bool Erreur() const { return erreur_; }
  // Not cleared by later successes.
  const String& DerniereErreur() const { return derniereErreur_; }
  TObject* Proprietaire() const { return proprietaire_; }

  String LireChaineMachine(const String& nom, const String& defaut);
  std::int32_t LireEntierMachine(const String& nom, std::int32_t defaut);
  void EcrireChaineMachine(const String& nom, const String& valeur);
  void EcrireEntierMachine(const String& nom, std::int32_t valeur);
  void SupprimerValeurMachine(const String& nom);

  String LireChaineUtilisateur(const String& nom, const String& defaut);
  std::int32_t LireEntierUtilisateur(const String& nom, std::int32_t defaut);
  void EcrireChaineUtilisateur(const String& nom, const String& valeur);
  void EcrireEntierUtilisateur(const String& nom, std::int32_t valeur);
  void SupprimerValeurUtilisateur(const String& nom);

  // Order 0: the user's value wins over the machine's; 1: the machine's wins;
  // any other order answers the default.
  String LireChaine(const String& nom, const String& defaut, std::int32_t ordre);
  std::int32_t LireEntier(const String& nom, std::int32_t defaut, std::int32_t ordre);
  // The user hive, then the machine hive.
  void EcrireChaine(const String& nom, const String& valeur);
  void EcrireEntier(const String& nom, std::int32_t valeur);
  void SupprimerValeur(const String& nom);

  // Declares the published property; run by the module.
  static void DeclarerProprietes();

 private:
  String LireChaineRuche(registre::TRuche ruche, const String& nom, const String& defaut);
  std::int32_t LireEntierRuche(registre::TRuche ruche, const String& nom, std::int32_t defaut);
  void EcrireRuche(registre::TRuche ruche, const String& nom, const registre::TValeur& valeur);
  void SupprimerRuche(registre::TRuche ruche, const String& nom);
  void Echec(const String& texte);

  String racine_;
  bool erreur_ = false;
  String derniereErreur_;
  TObject* proprietaire_ = nullptr;
};

}  // namespace ComposantRegistre
