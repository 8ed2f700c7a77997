#pragma once
// The server profiles list: one row per planning a server can serve, with
// its state picture, name, base file, machine, administrators and port; the
// creation row makes a profile by its name; a double click on a cell edits
// the name or the port, loads the planning here, detaches the machine or
// opens the administrators' chooser; a row dragged out of the list, or the
// button, deletes it; the other button makes the desktop shortcut.
#include <functional>
#include <memory>

#include "app/admin/ListeProfilsServeur.h"
#include "app/window/ecrans/CadreAdministration.h"

class TFrameListeProfilsServeur : public TCadreAdministration {
 public:
  TFrameListeProfilsServeur(QWidget* parent, TBaseUtilisateurs& base, TClientBaseUtilisateurs& client,
                            bool modeService, TSVbsSkinData* skin = nullptr);
  ~TFrameListeProfilsServeur() override;

  TModeleListeProfilsServeur& Modele() { return *modele_; }
  void Actualiser() override;
  bool Existe(std::int32_t numero) override;

  TSVbsSkinButton* BtnCreerRaccourci = nullptr;
  TSVbsSkinButton* BtnSupprimerPlanning = nullptr;
  // The administrators' chooser window (the host's): true when validated.
  std::function<bool(TModeleChoixAdministrateurs& choix, QWidget& aCote)> ChoisirAdministrateurs;

 protected:
  void DisposerCadre() override;

 private:
  void Peindre(QPainter& p, TModeleListeProfilsServeur::TColonne colonne, std::int32_t ligne, const QRect& r,
               bool selectionnee);
  // The entry of a name or a port for the profile of that number (0: a new
  // profile), the row re-found once the entry has ended.
  void EditerNom(std::int32_t ligne, TypeToucheDeValidation& touche);
  void EditerPort(std::int32_t ligne, TypeToucheDeValidation& touche);
  void MettreAJourBoutons();
  void Supprimer();
  void CreerRaccourci();

  std::unique_ptr<TModeleListeProfilsServeur> modele_;
};
