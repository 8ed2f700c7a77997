#pragma once
// The screens' side of the product class's skin operations, for the server
// with its window: the skinned routines in the hooks, the four skin data
// of the application, the hint manager, the global wait screen and the help
// pages. The window program sets it before the application runs.
#include <memory>

#include "app/HabillageApplication.h"

class TSkinsApplication;
class TBullesApplication;

class THabillageFenetre : public IHabillageApplication {
 public:
  THabillageFenetre();
  ~THabillageFenetre() override;

  void InstallerRoutines() override;
  void CreerDonneesSkin(int numero, const String& fichier) override;
  void AppliquerJeuCouleurs(int numero, std::int32_t jeu) override;
  TSVbsSkinData* DonneesSkin(int numero) const override;
  void InstallerGestionnaireBulles() override;
  void CreerPatienceGlobale(const String& texte) override;
  bool LierSkin(TObject* fiche, int numero) override;
  std::int32_t AfficherAideMFiche(const String& cle) override;
  String TitreAideMFiche(const String& nom) override;
  void Terminer() override;

  TBullesApplication* Bulles() const { return bulles_.get(); }

 private:
  std::unique_ptr<TSkinsApplication> skins_;
  std::unique_ptr<TBullesApplication> bulles_;
};
