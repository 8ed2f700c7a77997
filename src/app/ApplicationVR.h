#pragma once
// The product's classes of the application: the product class gives the
// server its face (the product identity and the version texts, the skins,
// the hints and the message and wait routines of the screens); the base
// class owns the planning's persistent base. Without a screen the skin
// operations exist and do nothing.
#include <cstdint>
#include <memory>

#include "app/ApplicationSorvane.h"

class TBaseVR;

class TApplicationVR : public TApplicationCommuneSorvane {
  VR_CLASSE_DECLARER(TApplicationVR, TApplicationCommuneSorvane)
  using TApplicationCommuneSorvane::TApplicationCommuneSorvane;

  // First the product identity (the identity hook, Nom := the level-1
  // version text), then the parents' steps, then the skins and hints.
  void Initialiser() override;
  void Terminer() override;
  void BoucleDeMessages() override { TApplicationCommuneSorvane::BoucleDeMessages(); }

  // --- the skin operations, in their order; a colour set is named by its
  // number among the predefined sets.
  virtual void CreerDonneesSkin() {}
  virtual void InstallerGestionnaireBulles() {}
  virtual const TClass* ClasseDefinitionImpression() { return nullptr; }
  virtual void JeuCouleursSkinPrincipale(std::int32_t& jeu) { jeu = 3; }
  virtual void JeuCouleursSkinDialogues(std::int32_t& jeu) { jeu = 0; }
  virtual void JeuCouleursParDefaut(std::int32_t& jeu) { jeu = 0; }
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
