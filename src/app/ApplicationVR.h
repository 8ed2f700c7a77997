#pragma once
// The product's classes of the application: the product class gives the
// server its face (the product identity and the version texts, the skins,
// the hints and the message and wait routines of the screens); the base
// class owns the planning's persistent base. The skin operations work
// through the screens in force (HabillageApplication); without a screen they
// exist and do nothing.
#include <cstdint>
#include <memory>

#include "app/ApplicationSorvane.h"

class TBaseVR;
class TDefinitionImpression;
class TSVbsSkinData;

class TApplicationVR : public TApplicationCommuneSorvane {
  VR_CLASSE_DECLARER(TApplicationVR, TApplicationCommuneSorvane)
  TApplicationVR();
  ~TApplicationVR() override;

  // First the product identity (the identity hook, Nom := the level-1
  // version text) and the skinned routines into the hooks, then the
  // parents' steps, then the skins, hints, global wait screen and print
  // definition.
  void Initialiser() override;
  // The parents' steps first (they destroy the forms, which use the skins),
  // then what Initialiser made.
  void Terminer() override;
  void BoucleDeMessages() override { TApplicationCommuneSorvane::BoucleDeMessages(); }
  std::int32_t AfficherAideMFiche(const String& cle) override;
  String TitreAideMFiche(const String& nom) override;

  // --- the skin operations, in their order; a colour set is named by its
  // number among the predefined sets.
  // The four skin data from the skin file, looked for again for each while
  // it is missing (one message each).
  virtual void CreerDonneesSkin();
  virtual void InstallerGestionnaireBulles();
  virtual const TClass* ClasseDefinitionImpression();
  virtual void JeuCouleursSkinPrincipale(std::int32_t& jeu) { jeu = 3; }
  virtual void JeuCouleursSkinDialogues(std::int32_t& jeu) { jeu = 0; }
  virtual void JeuCouleursParDefaut(std::int32_t& jeu) { jeu = 0; }

  // Skin data n (its low seven bits), or null (and always null headless).
  TSVbsSkinData* DonneesSkin(int numero) const;
  // CreerFiche, then skin data 1 bound to the form when it is skinnable.
  TObject* CreerFicheAvecSkin(const TFabriqueFiche& fabrique, const TVariableFiche& variable);
  // Made by Initialiser from ClasseDefinitionImpression; null before.
  TDefinitionImpression* DefinitionImpression() const { return definitionImpression_.get(); }

 private:
  std::unique_ptr<TDefinitionImpression> definitionImpression_;
  bool habille_ = false;
};

class TApplicationVRBase : public TApplicationVR {
  VR_CLASSE_DECLARER(TApplicationVRBase, TApplicationVR)
  TApplicationVRBase();
  ~TApplicationVRBase() override;

  // A planning network base with the plain work session and base control.
  TNetBase* CreerNetBase() override;
  // The opening and closing steps of a base saved or loaded over the network.
  virtual void DebuterTraitementBase();
  virtual void TerminerTraitementBase();

  // The planning's persistent base; null until the server's initialisation.
  TBaseVR* Base() const { return base_.get(); }

 protected:
  std::unique_ptr<TBaseVR> base_;
};

TApplicationVR& InstanceApplicationVR();
