#pragma once
// The administration's choosers. The user chooser drops beside (or over)
// the list that asked for it and offers users of the users base: the
// administrators of a server profile (a click ticks or unticks a row), or
// the users to put in a group on a profile (a click chooses at once). The
// planning chooser lists the server profiles to open. Each runs the loop
// while it is open: the users base may change meanwhile, so the rows are
// users' numbers found again at validation, never records kept.
#include <QRect>

#include <cstdint>
#include <functional>

#include "app/admin/Selections.h"
#include "ui/skin/FicheModaleArrondie.h"
#include "ui/skin/Selection.h"

class TSVSkinListe;
class TSVbsSkinButton;
class TZytStringList;

class TEcranSelec : public TFicheModaleArrondie {
 public:
  TEcranSelec();

  TSVSkinListe& ListeSelection() { return *liste_; }
  TZytStringList& Liste();
  TSVbsSkinButton& BoutonValider() { return *valider_; }
  TSVbsSkinButton& BoutonAnnuler() { return *annuler_; }

  // Places the window by the rectangle (screen coordinates) of the list that
  // asked, on that list's screen, and runs it until a result: OK once the
  // validation (when given) accepted, Cancel otherwise.
  std::int32_t AfficherSelection(QRect rectangle, const QRect& ecran, std::function<bool()> validation);
  // The place AfficherSelection gives the window.
  QPoint Placement(QRect rectangle, const QRect& ecran) const;
  void Valider();
  // The client width made for those columns and a vertical scroll bar.
  void AjusterLargeur(std::int32_t largeurColonnes);

 protected:
  void resizeEvent(QResizeEvent* evenement) override;

 private:
  TSVSkinListe* liste_ = nullptr;
  QWidget* panelBoutons_ = nullptr;
  TSVbsSkinButton* annuler_ = nullptr;
  TSVbsSkinButton* valider_ = nullptr;
  std::function<bool()> validation_;
};

// The administrators of a profile, beside the control `aCote`; True when
// validated. A model that did not open (no user available, its box shown)
// answers False at once.
bool ChoisirAdministrateursProfil(TModeleChoixAdministrateurs& choix, QWidget& aCote);
// The users to give a group on a profile, over the list `dessus`.
bool ChoisirUtilisateursGroupe(TModeleChoixUtilisateursGroupe& choix, QWidget& dessus);
// The hook a test sets to act on a chooser once it shows (in its loop).
inline std::function<void(TEcranSelec&)> SurEcranSelecAffiche;

// The planning chooser's decorator: the profiles a server may open, by name.
class TFrameDecoSelecPlanning : public TSVDecoSelec {
 public:
  TFrameDecoSelecPlanning(TBaseUtilisateurs& base, std::int32_t courant, bool sansProfilsEnService,
                          bool seulementActifs);
  TModeleChoixPlanning& Modele() { return modele_; }
  // The row chosen at validation, -1 when none.
  std::int32_t LigneChoisie() const { return choisie_; }

  bool Valider(TSVSelec& fenetre, const std::vector<std::int32_t>& selection) override;
  bool Remplir(TSVSelec& fenetre, std::vector<std::int32_t>& selection, std::int32_t commande,
               std::int32_t& nombreLignes) override;
  void SelectionChangee(TSVSelec& fenetre, const std::vector<std::int32_t>& selection) override;

 private:
  TModeleChoixPlanning modele_;
  std::int32_t choisie_ = -1;
};

// The profile to open, chosen in a list placed by `rectangle`: none (0)
// when cancelled or when the current one is chosen.
std::int32_t ChoisirPlanning(TBaseUtilisateurs& base, std::int32_t courant, QRect rectangle, bool sansProfilsEnService,
                             bool seulementActifs);
// The hook a test sets to act on the planning chooser once it shows.
inline std::function<void(TSVSelec&, TFrameDecoSelecPlanning&)> SurChoixPlanningAffiche;
