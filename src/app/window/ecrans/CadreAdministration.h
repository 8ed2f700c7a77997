#pragma once
// What the administration frames share: a skinned frame holding a title
// band and a skinned list whose first data row follows the title rows (and
// the creation row when the list creates), the title cells drawn bold and
// centred over both title rows, cell texts on one line with their margins,
// the shading of a cell that is not selected, and the data row of a grid row.
//
// A frame writes nothing: every change is one of its model's orders, and a
// row shows the change once the controller has sent the record back and the
// frame is refreshed. A frame keeps no record across an entry or a box: the
// model's rows are re-found by their record's number afterwards.
#include <QRect>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "app/window/ecrans/Actualisable.h"
#include "platform/rtl/Chaine.h"
#include "ui/kit/Liste.h"
#include "ui/kit/ListeChaines.h"
#include "ui/skin/BoiteDialogue.h"

class QPainter;
class TSVSkinListe;
class TSVSkinPanel;
class TSVSkinPanelTitre;
class TSVbsSkinButton;
class TZytStringList;

// One column of a frame's main list: its name, width, header key, long
// title key (null when the header says it all) and the model's column.
template <class TColonne>
struct TDefinitionColonne {
  const char* nom;
  std::int32_t largeur;
  const char* entete;
  const char* titre;
  TColonne colonne;
};

class TCadreAdministration : public TSVSkinFrame, public IActualisable {
 public:
  // `lignesTitre`: the title rows; `creation`: a creation row follows them.
  TCadreAdministration(QWidget* parent, TSVbsSkinData* skin, const String& cleTitre, int lignesTitre, bool creation);

  TSVSkinPanel* PanelPrincipal = nullptr;
  TSVSkinPanelTitre* PanelTitreListe = nullptr;
  TSVSkinListe* ListeSkin = nullptr;
  TZytStringList& Liste();

  // The model's row (from 0) of a grid row, -1 for a title or creation row.
  std::int32_t LigneModele(std::int32_t ligneGrille);
  std::int32_t LigneGrille(std::int32_t ligneModele);
  // The model's rows selected, in the list's order.
  std::vector<std::int32_t> LignesSelectionnees();

  // A column whose title is the translation of `cleEntete` and whose data
  // cells `Peindre` draws.
  using TPeintreCellule = std::function<void(QPainter& p, std::int32_t ligne, const QRect& r, bool selectionnee)>;
  // (model row, -1 on the creation row; the grid cell; key out; go on out)
  using TEditeurCellule = std::function<void(std::int32_t ligne, TListCoord cellule, TypeToucheDeValidation& touche,
                                             bool& continuer)>;
  void AjouterColonne(const String& nom, std::int32_t largeur, const char* cleEntete, const char* cleTitre,
                      TPeintreCellule peindre, TEditeurCellule editer);

  // The header text of each column by name, as translated.
  std::map<String, QString> Entetes;

  // One line with a 1-pixel margin each side, 2 pixels from the top.
  static void EcrireCellule(QPainter& p, const QRect& r, const QString& texte, bool centre = false);
  // The painter of a header cell: `entete` in bold, centred.
  static TPeintreColonne PeintreEnteteGras(QString entete);
  // The side lists the frames only read from: one header row, no creation
  // row, the skin's colours; the list named `nom`.
  static TZytStringList& PreparerListeLecture(TSVSkinListe& hote, const char* nom);
  // A title band with its help button, which shows the help page of that
  // identifier.
  static void DonnerAide(TSVSkinPanelTitre& titre, const char* identifiant);
  // The list's shade behind a cell that is not selected.
  void Ombrer(QPainter& p, const QRect& r);
  // A colour of the list's skin set (the default set without a skin).
  std::int32_t CouleurJeu(int nuance);

  // The record whose value is being typed, by number: a refresh that finds
  // it gone ends the entry, cancelled, and its end says so.
  class TSuiviSaisie {
   public:
    TSuiviSaisie(TCadreAdministration& cadre, std::int32_t numero);
    ~TSuiviSaisie();
    // True (after its box) when the record went during the entry.
    bool Disparu();

   private:
    TCadreAdministration& cadre_;
  };
  // Whether a record of that number still exists (the frame's kind of record).
  virtual bool Existe(std::int32_t numero) { (void)numero; return true; }
  // From a refresh: ends the entry whose record went.
  void VerifierSaisie();

  // The title band above, the list under it; the buttons' row, when given,
  // at the bottom with the list over it.
  void Disposer(const std::vector<QWidget*>& boutonsDroiteAGauche);

 protected:
  void resizeEvent(QResizeEvent* evenement) override;
  virtual void DisposerCadre() { Disposer({}); }

 private:
  int lignesFixes_;
  std::int32_t numeroSaisi_ = 0;
  bool disparu_ = false;
};
