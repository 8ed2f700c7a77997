#pragma once
// The sorted list: a string list under a strip that carries up to two sort
// cursors. The user drags a cursor onto a column title to sort by it, drops
// it back on its own column to reverse the order, or double-clicks it to
// sort again. The list sorts nothing: it tells its owner which cursors
// changed (SurTrierColonnes, SurInverserTri) and the owner reads its rows
// again.
//
// The inner list's events are the owner's (Liste()); left unassigned, they
// give what the sorted list answers by default (typing moves nothing, the
// requests agree, the default continuation). The events that move columns
// or scroll lay the cursors out again before they reach the owner.
//
// Invariants:
//  1. A cursor's column is 0 (none) or a column of the inner list.
//  2. With two cursors shown, they never hold the same column.
//  3. The drop flag is set only between a cursor's release and the end of
//     the notification it causes.
#include <QLabel>
#include <QWidget>

#include <functional>
#include <set>

#include "ui/kit/ListeChaines.h"
#include "ui/kit/Panneaux.h"

class TZytSortedStringList;
using TypeTrisChanges = std::set<int>;
using TTrisChangesEvent = std::function<void(TZytSortedStringList& Sender, const TypeTrisChanges& TrisChanges)>;

class TCurseurTri : public TZytCustomPanel {
 public:
  TCurseurTri(TZytSortedStringList& liste, int numero, QWidget* parent);
  int NumeroTri() const { return numero_; }
  std::int32_t Colonne() const { return colonne_; }
  void SetColonne(std::int32_t Numero);
  // Puts the cursor over its column (following the list's scrolling).
  void Placer();
  QLabel* Image() const { return image_; }
  QLabel* Libelle() const { return libelle_; }
  bool Glisse() const { return glisse_; }

 protected:
  bool eventFilter(QObject* objet, QEvent* evenement) override;
  void resizeEvent(QResizeEvent* evenement) override;

 private:
  friend class TZytSortedStringList;
  int CentreBorne(int centre, bool defiler);
  TZytSortedStringList& liste_;
  int numero_;
  QLabel* image_;
  QLabel* libelle_;
  std::int32_t colonne_ = 0;
  std::int32_t autreColonne_ = 0;
  bool glisse_ = false;
  int decalage_ = 0;
};

class TZytSortedStringList : public QWidget {
 public:
  explicit TZytSortedStringList(QWidget* parent = nullptr);
  ~TZytSortedStringList() override;

  TZytStringList& Liste() { return *liste_; }
  TZytPanel& Bandeau() { return *bandeau_; }
  TCurseurTri& Curseur(int numero) { return *curseurs_[numero == 2 ? 1 : 0]; }

  int NombreTris() const { return nombreTris_; }
  void SetNombreTris(int v);
  const TypeTrisChanges& TrisChanges() const { return trisChanges_; }
  bool DepotEnCours() const { return depot_; }

  TTrisChangesEvent SurTrierColonnes, SurInverserTri;
  TMovedEvent OnColumnMoved;
  TSelectEvent OnColWidthsChanged;
  TSizeEvent SurTailleColonneChangee;
  TNotifyEvent OnTopLeftChanged;

  void ActualiserLignes(std::int32_t NombreLignes, std::int32_t Mode, std::int32_t PremiereLigne) {
    liste_->ActualiserLignes(NombreLignes, Mode, PremiereLigne);
  }
  std::int32_t AjouterColonne(const String& Nom, std::int32_t Largeur, TPeintreColonne PeintreTitre,
                              TPeintreColonne PeintreCreation, TPeintreColonne PeintreDonnee, TEditionColonne Edition,
                              const String& Titre) {
    return liste_->AjouterColonne(Nom, Largeur, std::move(PeintreTitre), std::move(PeintreCreation),
                                  std::move(PeintreDonnee), std::move(Edition), Titre);
  }
  void SupprimerColonnes() { liste_->SupprimerColonnes(); }
  std::int32_t LargeurTotale() { return liste_->LargeurTotale(); }

  // The strip and the inner list placed, the cursors on their columns.
  void Disposer();
  // A strip x as the inner list's x, and back (the columns scroll under the
  // strip).
  int VersListe(int x);
  int VersBandeau(int x);

 protected:
  void resizeEvent(QResizeEvent* evenement) override;

 private:
  friend class TCurseurTri;
  void NotifierTri(TCurseurTri& curseur, bool inverser, std::int32_t ancienne, std::int32_t nouvelle);
  TZytPanel* bandeau_;
  TCurseurTri* curseurs_[2];
  TZytStringList* liste_;
  int nombreTris_ = -1;
  TypeTrisChanges trisChanges_;
  bool depot_ = false;
};
