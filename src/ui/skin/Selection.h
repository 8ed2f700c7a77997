#pragma once
// The selection window: a small skinned window with a list of choices to
// pick one or several of, tick in a check column, or create, then validate
// or cancel. The window knows nothing of the data: a decorator gives the
// rows, their texts and states, decides what may be selected and what a
// validation means, and may put a frame of its own at the top.
//
// A window that is not waited for frees itself when it closes; it first
// gives its decorator's frame back and clears the decorator's reference to
// it, so that nothing is freed twice and nothing points at a freed window.
#include <QPointer>
#include <QRect>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/BoucleModale.h"
#include "ui/skin/BoiteDialogue.h"
#include "ui/skin/FormeArrondie.h"
#include "ui/skin/ListeSkin.h"

class TSVbsSkinButton;
class TSVSelec;

using TypeOptionsSelec = std::uint16_t;
inline constexpr TypeOptionsSelec OS_Modale = 0x0001, OS_NonBloquante = 0x0002, OS_MultiSelection = 0x0004,
                                  OS_Coches = 0x0008, OS_BoutonNouveau = 0x0010, OS_Creation = 0x0020,
                                  OS_TexteCentre = 0x0040, OS_SansLignesVerticales = 0x0080,
                                  OS_ResterOuverte = 0x0100, OS_SansRecherche = 0x0200, OS_Modification = 0x0400,
                                  OS_Redimensionnable = 0x0800, OS_BullesForcees = 0x1000,
                                  OS_SansSelection = 0x2000;

// What a decorator answers the window. Rows are data rows from 0 (header
// rows negative), columns text columns from 0 (the check column -1).
class INotifiableSelec {
 public:
  virtual ~INotifiableSelec() = default;
  virtual bool Valider(TSVSelec& fenetre, const std::vector<std::int32_t>& selection) = 0;
  // True abandons (the window closes with 3).
  virtual bool Remplir(TSVSelec& fenetre, std::vector<std::int32_t>& selection, std::int32_t commande,
                       std::int32_t& nombreLignes) = 0;
  virtual void Initialiser(TSVSelec& fenetre) = 0;
  // 0 none, 1 ticked, 2 grey.
  virtual int EtatLigne(TSVSelec& fenetre, std::int32_t ligne) = 0;
  virtual bool Nouveau(TSVSelec& fenetre) = 0;
  virtual void SelectionChangee(TSVSelec& fenetre, const std::vector<std::int32_t>& selection) = 0;
  virtual bool PeutSelectionner(TSVSelec& fenetre, std::int32_t ligne, std::int32_t colonne) = 0;
  // 0 not handled, 1 handled and reload, 2 handled and redraw, other handled.
  virtual std::uint8_t CliquerCellule(TSVSelec& fenetre, std::int32_t ligne, std::int32_t colonne, QRect ecran) = 0;
  // The data row the text designates, -1 none, -2 the window's own search.
  virtual std::int32_t Chercher(TSVSelec& fenetre, const QString& texte) = 0;
  // The window is gone (it freed itself): forget it.
  virtual void FenetreLiberee(TSVSelec& fenetre) { (void)fenetre; }
};

class TSVSelec : public TSVSkinFormArrondie {
 public:
  TSVSelec(const QString& legende = QStringLiteral("Choix"), TSVbsSkinData* skin = nullptr, QRect ancrage = {});
  ~TSVSelec() override;
  // Makes the window (its band and frame) and initialises it.
  static TSVSelec* Creer(const QString& legende = QStringLiteral("Choix"), TSVbsSkinData* skin = nullptr,
                         QRect ancrage = {});

  TSVSkinListe* ListeChoix = nullptr;
  QWidget* PanelBoutons = nullptr;
  TSVbsSkinButton *BoutonFermer = nullptr, *BoutonValider = nullptr, *BoutonNouveau = nullptr;
  INotifiableSelec* Decorateur = nullptr;
  // List mode: the selected data rows; check mode: r ticked, -r - 1 unticked by the user.
  std::vector<std::int32_t> Selection;
  std::int32_t NombreLignes = 0;
  std::vector<double> HauteursEntetes;
  std::int32_t NombreLignesVisibles = 25;
  std::vector<std::int32_t> LargeursColonnes;
  TypeOptionsSelec OptionsSelec = 0;
  QRect RectangleAncrage;
  bool RechercheTriee = true;
  std::int32_t PremiereLigneRecherche = 0, ColonneRecherche = 0;
  bool ValidationDoubleClic = false;
  std::int32_t ModalResult() const { return resultat_; }

  void DefinirNombreLignesVisibles(std::int32_t n) { NombreLignesVisibles = n; }
  void DefinirHauteursEntetes(std::vector<double> facteurs) { HauteursEntetes = std::move(facteurs); }
  // A width under 10 (in absolute value) becomes 10 with its sign; 0 stays.
  void DefinirLargeursColonnes(std::vector<std::int32_t> largeurs);
  void DefinirRecherche(bool triee, std::int32_t premiereLigne, std::int32_t colonne);
  // The decorator's frame at the top (its widths spread over it first when asked).
  void Decorer(QWidget& cadre, bool ajuster);
  QWidget* CadreDecorateur() const { return cadre_; }

  // Runs the window: 3 when the decorator abandons, the modal result when
  // modal, 0 at once when not waited for, else the result it closed with.
  std::int32_t Executer(INotifiableSelec* decorateur, TypeOptionsSelec options);

  virtual QString TexteCellule(std::int32_t colonne, std::int32_t ligne, bool selectionnee, QFont& police,
                               QBrush& pinceau, QRect& rectangle, int& format);
  virtual bool DessinerCellule(std::int32_t colonne, std::int32_t ligne, bool selectionnee, QPainter& canvas,
                               QRect rectangle);
  virtual std::int32_t ChercherLigne(const QString& texte);
  virtual QString TexteBulle(std::int32_t colonne, std::int32_t ligne);

  void MettreEnPage();
  bool RepartirLargeurs(int largeur, bool brute);
  void Terminer(std::int32_t resultat);
  void Rafraichir(std::int32_t commande);
  void Valider();
  // Check mode: the tick a row shows, and a click's change.
  int EtatCoche(std::int32_t ligne);
  void Basculer(std::int32_t ligne);
  // The default type-ahead search: the data row, -1 for none.
  std::int32_t ChercherTexte(const QString& texte);
  // The extra height the header rows take over the default.
  int HauteurEntetesEnPlus() const { return enPlus_; }

  static constexpr int kMarge = 4;

 protected:
  void showEvent(QShowEvent* evenement) override;
  void closeEvent(QCloseEvent* evenement) override;
  void changeEvent(QEvent* evenement) override;
  void hideEvent(QHideEvent* evenement) override;
  void resizeEvent(QResizeEvent* evenement) override;
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  void Disposer();
  void SelectionListe();
  bool TraiterClicCellule(std::int32_t ligne, std::int32_t colonne);
  void PeindreCellule(TZytCustomList& liste, std::int32_t colonne, std::int32_t ligne, QRect& rectangle,
                      TListZytDrawState etat);
  void PeindreCoche(TZytCustomList& liste, std::int32_t ligne, QRect& rectangle);
  void Ajouter(std::int32_t v);
  bool Contient(std::int32_t v) const;
  void Retirer(std::int32_t v);
  std::int32_t resultat_ = 0;
  TBoucleModale boucle_;
  QPointer<QWidget> cadre_;
  int enPlus_ = 0;
  bool miseEnPage_ = false;
};

// A selection window whose cell texts, drawing and hints are routines given
// at creation rather than overrides; each is called with the window as
// sender, and one not given answers an empty text or false.
class TSVSelecAvecHandlers : public TSVSelec {
 public:
  using TSurTexteCellule = std::function<void(TSVSelec& emetteur, std::int32_t colonne, std::int32_t ligne,
                                              bool selectionnee, QFont& police, QBrush& pinceau, QRect& rectangle,
                                              int& format, QString& texte)>;
  using TSurDessinerCellule = std::function<bool(TSVSelec& emetteur, std::int32_t colonne, std::int32_t ligne,
                                                 bool selectionnee, QPainter& canvas, QRect rectangle)>;
  using TSurTexteBulle =
      std::function<void(TSVSelec& emetteur, std::int32_t colonne, std::int32_t ligne, QString& texte)>;

  TSVSelecAvecHandlers(const QString& legende, TSVbsSkinData* skin, QRect ancrage, TSurTexteCellule surTexteCellule,
                       TSurDessinerCellule surDessinerCellule, TSurTexteBulle surTexteBulle);

  QString TexteCellule(std::int32_t colonne, std::int32_t ligne, bool selectionnee, QFont& police, QBrush& pinceau,
                       QRect& rectangle, int& format) override;
  bool DessinerCellule(std::int32_t colonne, std::int32_t ligne, bool selectionnee, QPainter& canvas,
                       QRect rectangle) override;
  QString TexteBulle(std::int32_t colonne, std::int32_t ligne) override;

  TSurTexteCellule SurTexteCellule;
  TSurDessinerCellule SurDessinerCellule;
  TSurTexteBulle SurTexteBulle;
};

// The skinned frame that decorates a selection window with defaults.
class TSVDecoSelec : public TSVSkinFrame, public INotifiableSelec {
 public:
  explicit TSVDecoSelec(QWidget* parent = nullptr, TSVbsSkinData* skin = nullptr);
  ~TSVDecoSelec() override;
  // The window it runs in (null outside a run).
  TSVSelec* Fenetre() const { return fenetre_; }
  // Runs the window with this frame on top; afterwards (also on an error)
  // the frame leaves the window unless the window is not waited for.
  std::int32_t Executer(TSVSelec& fenetre, TypeOptionsSelec options, bool avecPolice);

  void Initialiser(TSVSelec&) override {}
  int EtatLigne(TSVSelec&, std::int32_t) override { return 0; }
  bool Nouveau(TSVSelec&) override { return false; }
  void SelectionChangee(TSVSelec&, const std::vector<std::int32_t>&) override {}
  bool PeutSelectionner(TSVSelec&, std::int32_t, std::int32_t) override { return true; }
  std::uint8_t CliquerCellule(TSVSelec&, std::int32_t, std::int32_t, QRect) override { return 0; }
  std::int32_t Chercher(TSVSelec&, const QString&) override { return -2; }
  void FenetreLiberee(TSVSelec& fenetre) override;

 private:
  QPointer<TSVSelec> fenetre_;
};
