#pragma once
// The list the screens use: named columns (a name of at most 30 characters,
// a width, painters for the title cells, the creation row and the data
// cells, an edit routine and a title that is also the title cells' hint),
// kept in two orders (the display order, which the user changes by
// dragging a title, and the column order, which the owner changes), plus
// the editing order of a creation; and the two editing walks, the creation
// walk (a click on the creation row) and the modification walk (a double
// click on a data cell), which call the columns' edit routines.
//
// An edit routine serves the loop (its entry is modal): the owner's data
// may change meanwhile, so owners re-find their record after each entry,
// and the walk checks the list's rows again after each one.
//
// Invariants:
//  1. Every column is in the display list, in the column-order list and in
//     one slot of the editing order; numbers run from 1 to the count.
//  2. ModeEdition and goEditing are set for the length of one walk and
//     cleared at its end, also when an edit routine raises.
#include <memory>
#include <vector>

#include "ui/kit/Liste.h"

using TPeintreColonne =
    std::function<void(TZytCustomList& List, std::int32_t ACol, std::int32_t ARow, QRect& Rect, TListZytDrawState State)>;
using TEditionColonne = std::function<void(TZytCustomList& List, std::int32_t ACol, std::int32_t ARow,
                                           TypeToucheDeValidation& Touche, bool& Continuer)>;

struct TypeColonneListe {
  std::int32_t Numero = 0;
  std::int32_t Largeur = 0;
  String Nom;  // at most 30 characters
  bool Editable = true;
  TPeintreColonne PeintreTitre, PeintreCreation, PeintreDonnee;
  TEditionColonne Edition;
  String Titre;  // at most 255 characters
};

// The default continuations of the walks: (columns, rows) to the next cell.
void ContinuerEditionParDefaut(TZytCustomList& Sender, TListCoord Cellule, TypeToucheDeValidation Touche,
                               TListCoord& Offset);
void DecalageCreationParDefaut(TZytCustomList& Sender, TListCoord Cellule, TypeToucheDeValidation Touche,
                               TListCoord& Offset);
void DecalageModificationParDefaut(TZytCustomList& Sender, TListCoord Cellule, TypeToucheDeValidation Touche,
                                   TListCoord& Offset);

class TZytStringList : public TZytDrawList {
 public:
  explicit TZytStringList(QWidget* parent = nullptr);
  ~TZytStringList() override;

  std::int32_t AjouterColonne(const String& Nom, std::int32_t Largeur, TPeintreColonne PeintreTitre,
                              TPeintreColonne PeintreCreation, TPeintreColonne PeintreDonnee, TEditionColonne Edition,
                              const String& Titre);
  void SupprimerColonnes();
  std::int32_t NombreColonnes() const { return std::int32_t(colonnes_.size()); }
  std::int32_t NumeroColonneParNom(const String& Nom) const;
  std::int32_t NumeroColonneALaPosition(std::int32_t Position) const;
  std::int32_t NumeroColonneAuRang(std::int32_t Rang) const;
  std::int32_t RangColonne(std::int32_t Numero) const;
  void DeplacerColonne(std::int32_t Numero, std::int32_t Rang);
  void NomColonne(std::int32_t Numero, String& Nom) const;
  void NomColonneALaPosition(std::int32_t Position, String& Nom) const;
  // X in the list's own coordinates (its frame included).
  void NomColonneAuPoint(int X, String& Nom);
  int PositionColonne(const String& Nom);
  std::int32_t LargeurColonne(std::int32_t Numero) const;
  void SetLargeurColonne(std::int32_t Numero, std::int32_t Largeur);
  std::int32_t LargeurColonneParNom(const String& Nom) const;
  void SetLargeurColonneParNom(const String& Nom, std::int32_t Largeur);
  bool ColonneAffichee(std::int32_t Numero) const;
  void SetOrdreEdition(std::int32_t Numero, std::int32_t Position);
  const std::vector<std::int32_t>& OrdreEdition() const { return ordreEdition_; }
  void AppliquerColonnes();
  std::int32_t LargeurTotale();
  // The column record by number (null when out of range).
  TypeColonneListe* Colonne(std::int32_t Numero);
  // The display position (from 1) of a column, 0 when absent.
  std::int32_t PositionAffichage(std::int32_t Numero) const;

  std::int32_t HintCursor = 2;

  void DrawCell(std::int32_t ACol, std::int32_t ARow, QRect Rect, TListZytDrawState State) override;
  void ColonneDeplacee(std::int32_t De, std::int32_t Vers) override;
  void LigneDeplacee(std::int32_t De, std::int32_t Vers) override;
  void LargeursColonnesChangees() override;
  void LancerCreation(std::int32_t C, std::int32_t R) override;
  void LancerModification(std::int32_t C, std::int32_t R) override;
  bool AvecHintsTitres() const override { return true; }
  void TexteHintCellule(std::int32_t ACol, std::int32_t ARow, String& Texte) override;
  bool ColonneAvecTitre(std::int32_t Position) override;
  std::int32_t CurseurHintTitre() const override { return HintCursor; }

 private:
  void Continuation(TListCoord cellule, TypeToucheDeValidation touche, TListCoord& offset);
  bool ColonneEditable(std::int32_t numero) const;
  void AmenerEnVue(std::int32_t ACol, std::int32_t ARow);
  void FinDeMarcheSurErreur();

  std::vector<std::unique_ptr<TypeColonneListe>> colonnes_;
  std::vector<std::int32_t> affichage_;     // numbers in display order
  std::vector<std::int32_t> ordre_;         // numbers in the owner's column order
  std::vector<std::int32_t> ordreEdition_;  // slot k: the column edited k-th
  bool application_ = false;
  bool aEuColonnes_ = false;
};
