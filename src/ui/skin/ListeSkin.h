#pragma once
// The list control of the skinned screens: a rounded panel hosting the
// kit's string list and what that list lacks: skinned scroll bars on two
// panels of their own (the vertical one also carries the key, deploy and
// statistics buttons and the level buttons, the horizontal one the two
// count labels), a strip above the list on which up to two sort cursors
// stand on columns, colours from the bound skin's colour set, cell hints
// only for texts that do not fit, and a context menu that opens only on
// selected rows.
//
// The bars scroll nothing themselves: their range comes from the row
// heights and column widths of the hosted list, a click on an arrow or the
// track scrolls the list by a line or a page, a drag of the thumb moves the
// list's top row (left column), and the thumb follows the list whenever it
// scrolls.
#include <QLabel>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "ui/kit/ListeChaines.h"
#include "ui/skin/Arrondi.h"
#include "ui/skin/BoutonImage.h"
#include "ui/skin/ControlesPack.h"
#include "ui/skin/JeuxCouleurs.h"
#include "ui/skin/Skinnable.h"

class TSVSkinListe;
class TSVPopupMenu;

// The line and page codes of a bar click.
enum TCodeDefilement { SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN };

// The common part of both bar panels.
class TSVAscenseurListe : public QWidget {
 public:
  TSVAscenseurListe(TSVSkinListe& liste, TScrollBarKind genre);
  TSVbsSkinScrollBar& Barre() { return *barre_; }
  bool GlisserEnCours = false;

  virtual void Disposer() = 0;
  // A line or page of the list, as the bar's arrows and track ask.
  virtual void Defiler(TCodeDefilement code) = 0;
  // The bar's range from the list's extents.
  virtual void Recalculer();
  // The thumb where the list is.
  virtual void SynchroniserPosition() = 0;
  // The bar moved by the user's drag.
  virtual void SuivreBarre() = 0;
  void SetColor(TColor c);

 protected:
  void resizeEvent(QResizeEvent* evenement) override;
  void paintEvent(QPaintEvent* evenement) override;
  bool eventFilter(QObject* objet, QEvent* evenement) override;
  TSVSkinListe& liste_;
  TSVbsSkinScrollBar* barre_;
  TColor couleur_ = 0;
};

class TSVAscenseurHListe : public TSVAscenseurListe {
 public:
  explicit TSVAscenseurHListe(TSVSkinListe& liste);
  QLabel* LabelExtraction = nullptr;
  QLabel* LabelSelection = nullptr;
  void Disposer() override;
  void Defiler(TCodeDefilement code) override;
  void Recalculer() override;
  void SynchroniserPosition() override;
  void SuivreBarre() override;
};

class TSVAscenseurVListe : public TSVAscenseurListe {
 public:
  explicit TSVAscenseurVListe(TSVSkinListe& liste);
  TSVFlatBoutonImage* BoutonCle = nullptr;
  TSVFlatBoutonImage* BoutonDeploiement = nullptr;
  TSVFlatBoutonImage* BoutonStat = nullptr;
  // 0 to 4: the level buttons; 5: the no-accumulation button.
  std::array<TSVFlatBoutonImage*, 6> BoutonsNiveau{};
  void Disposer() override;
  void Defiler(TCodeDefilement code) override;
  void Recalculer() override;
  void SynchroniserPosition() override;
  void SuivreBarre() override;
};

// A sort cursor on the strip above the list.
class TCurseurTriSkin : public QWidget {
 public:
  TCurseurTriSkin(TSVSkinListe& liste, int numero);
  int Numero() const { return numero_; }
  int Colonne() const { return colonne_; }
  int ColonneAEviter = 0;
  QLabel* Libelle = nullptr;
  static constexpr int kEcart = 3;

  // Stands on a named column (the nearest shown one when it is hidden).
  void PlacerSurColonne(int colonne);
  void PlacerSurColonneParNom(const String& nom);
  void Repositionner();
  // The same column again, as a double click asks.
  void Retrier();
  int LargeurImage() const { return image_.width(); }
  void AppliquerImage(const QImage& image);

 protected:
  void paintEvent(QPaintEvent* evenement) override;
  void mousePressEvent(QMouseEvent* evenement) override;
  void mouseMoveEvent(QMouseEvent* evenement) override;
  void mouseReleaseEvent(QMouseEvent* evenement) override;
  void mouseDoubleClickEvent(QMouseEvent* evenement) override;

 private:
  int XSouris(int x, bool defiler);
  TSVSkinListe& liste_;
  int numero_;
  int colonne_ = 0;
  QImage image_;
  bool glissement_ = false;
  int decalage_ = 0;
};

// The published face of a count label.
class TInfosLibelle {
 public:
  TInfosLibelle(TSVSkinListe& liste, QLabel& label) : liste_(liste), label_(label) {}
  QString Caption() const { return label_.text(); }
  void SetCaption(const QString& v);
  int Width() const { return label_.width(); }
  void SetWidth(int v);
  bool Visible() const { return label_.isVisibleTo(label_.parentWidget()); }
  void SetVisible(bool v);
  bool Autosize() const { return autosize_; }
  void SetAutosize(bool v);
  bool Automatique = true;
  QLabel& Label() { return label_; }

 private:
  TSVSkinListe& liste_;
  QLabel& label_;
  bool autosize_ = false;
};

using TTris = std::uint8_t;  // bit n: cursor n
using TTrisChangesEvent = std::function<void(TSVSkinListe& liste, TTris tris)>;

// The hosted list's event type with the skinned list as sender.
template <class E>
struct TRelaisListe;
template <class R, class... A>
struct TRelaisListe<std::function<R(TZytCustomList&, A...)>> {
  using Type = std::function<R(TSVSkinListe&, A...)>;
};
template <class E>
using TEvenementListeSkin = typename TRelaisListe<E>::Type;

// A drag over, or a drop on, the skinned list or any control inside it:
// (list, source, point in the list, accepted). The source is the skinned
// list itself when the drag started inside it.
using TGlisserSurEvent = std::function<void(TSVSkinListe& Sender, QObject* Source, QPoint Point, bool& Accepte)>;
using TDeposerEvent = std::function<void(TSVSkinListe& Sender, QObject* Source, QPoint Point)>;

class TSVSkinListe : public TSVPanelArrondi, public ISVSkinnable {
 public:
  explicit TSVSkinListe(QWidget* parent = nullptr);
  ~TSVSkinListe() override;

  TSVCustomSkinnable& SVSkinInformations() override { return skinnable_; }
  TZytStringList& Liste() { return *liste_; }
  const TZytStringList& Liste() const { return *liste_; }
  TSVAscenseurVListe& AscenseurV() { return *ascenseurV_; }
  TSVAscenseurHListe& AscenseurH() { return *ascenseurH_; }
  QWidget& BandeauTris() { return *bandeau_; }
  TInfosLibelle& LibelleExtraction() { return *libelleExtraction_; }
  TInfosLibelle& LibelleSelection() { return *libelleSelection_; }

  TScrollStyle ScrollBars() const;
  void SetScrollBars(TScrollStyle v);
  int NombreTris() const { return nombreTris_; }
  void SetNombreTris(int n);
  TCurseurTriSkin* CurseurTri(int i) const { return i == 1 || i == 2 ? curseurs_[std::size_t(i - 1)] : nullptr; }
  String ColonneTri(int i) const;
  void SetColonneTri(int i, const String& nom);
  TSVPopupMenu* MenuTris() const { return menuTris_.get(); }

  bool AvecBoutonCle() const;
  void SetAvecBoutonCle(bool v);
  bool AvecBoutonDeploiement() const;
  void SetAvecBoutonDeploiement(bool v);
  bool AvecBoutonStat() const;
  void SetAvecBoutonStat(bool v);
  bool EstDeployee() const;
  void SetEstDeployee(bool v);
  bool EstStatistique() const;
  void SetEstStatistique(bool v);
  int NombreNiveaux() const { return nombreNiveaux_; }
  void SetNombreNiveaux(int n);
  int NiveauCourant() const { return niveauCourant_; }
  void SetNiveauCourant(int v);
  bool AvecBoutonSansCumul() const;
  void SetAvecBoutonSansCumul(bool v);

  std::int32_t AjouterColonne(const String& nom, std::int32_t largeur, const String& titre = {});
  int LargeurNecessaire();
  int LargeurMinimale();
  int LargeurColonneAjustee(int numero);
  int LargeurColonneAjusteeParNom(const String& nom);

  // The strip's positions and the hosted list's unscrolled ones.
  int XBandeauVersListe(int x);
  int XListeVersBandeau(int x);
  // The x of a named column's left edge in the unscrolled list.
  int XColonne(const String& nom);

  // Layout, scroll ranges and the thumbs.
  void Disposer();
  void RecalculerDefilement();
  void ActualiserAscenseurs();

  // The sort decision after a cursor moved.
  void ChangerTri(TCurseurTriSkin& curseur, bool force, int precedente, int nouvelle);
  TTris Tris = 0;
  bool ActionUtilisateurTri = false;
  // The strip was clicked at x: the column there for the cursors.
  void ChoisirColonneBandeau(int x);
  void ChoisirTriMenu(int numero);
  QString ColonneCliquee;

  TTrisChangesEvent SurTrierColonnes, SurInverserTri;
  std::function<void(TSVSkinListe&)> OnBoutonCleClick, OnBoutonDeploiementClick, OnBoutonStatClick,
      OnBoutonNiveauClick, SurAfficherInfos;

  // The hosted list's events, republished with the skinned list as sender
  // (the hosted list's own fields are hooked to them at construction; a
  // screen that sets the hosted list's field instead takes the event over).
  // Unassigned, a relay answers as the kit's list would without an owner:
  // nothing, 0, -1 for the search, "allowed" for the requests.
  TEvenementListeSkin<TNotifyEvent> OnClick, OnDblClick, OnMouseLeave, OnMouseEnter;
  TEvenementListeSkin<TKeyEvent> OnKeyDown;
  TEvenementListeSkin<TMouseEvent> OnMouseDown, OnMouseUp;
  TEvenementListeSkin<std::function<void(TZytCustomList&, Qt::KeyboardModifiers, int, int)>> OnMouseMove;
  TEvenementListeSkin<TZytDrawCellEvent> OnDrawCell;
  TEvenementListeSkin<TTopLeftEvent> OnPreTopLeftChanged;
  TEvenementListeSkin<TMovedEvent> OnRowMoved, OnColumnMoved;
  TEvenementListeSkin<TSelectCellEvent> OnSelectCell;
  TEvenementListeSkin<TChaineEvent> SurAccederInfoFantome;
  TEvenementListeSkin<TDeplacementEvent> SurDeplacement;
  TEvenementListeSkin<TColEvent> SurModification;
  TEvenementListeSkin<TSelectEvent> SurRestaurerPointeurs, SurSauverPointeurs, SurSelection, SurSuppression,
      OnColWidthsChanged, OnRowHeightsChanged;
  TEvenementListeSkin<TNotifyEvent> OnTopLeftChanged, OnRowCountChanged;
  TEvenementListeSkin<TSizeEvent> SurTailleColonneChangee;
  TEvenementListeSkin<THintEvent> OnZytHint;
  TEvenementListeSkin<TRequeteEvent> SurAccederAuPremier, SurAvancer, SurRequeteSelection, SurRequeteSuppression,
      SurRequeteDeplacement, SurRequeteModification, SurRequeteCreation;
  TEvenementListeSkin<TCreationEvent> SurCreation;
  TEvenementListeSkin<TParseurEvent> SurParseur;
  TEvenementListeSkin<TColorEvent> SurAccederCouleursFantome;
  // These three receive the hosted list, as the kit gives it.
  TZytTerminerEditionProc SurTerminerEdition;
  TZytTerminerCreationProc SurTerminerCreation;
  TZytContinuerEditionProc SurContinuerEdition;
  // The ghost's colours when SurAccederCouleursFantome is not set: white
  // text; over the hosted list its selection colour, elsewhere red for a
  // deletion and green for any other drag. `ecran`: the mouse.
  void CouleursFantomeParDefaut(QPoint ecran, TColor& fond, TColor& forme) const;

  // Drags over and drops on the composite: every control inside the list
  // relays its drag events here (AccrocherGlisser, run at construction and
  // for controls added later by the list itself).
  TGlisserSurEvent OnDragOver;
  TDeposerEvent OnDragDrop;
  void AccrocherGlisser(QWidget& racine);
  // The source a relay passes on: the list itself for anything inside it.
  QObject* SourceGlisser(QObject* source);

  // The creation row's colours once a skin is applied.
  virtual TColor CouleurCreation() const { return 0xFFFFFF; }
  virtual TColor CouleurTexteCreation() const { return liste_->GetCouleurTexteCreation(); }
  // (list, column from 1, data row from 1, column name, margin, text)
  std::function<void(TSVSkinListe&, int, int, String&, int&, QString&)> SurAccederHint;
  std::function<bool(TSVSkinListe&, int, String&)> SurAutoriserHint;
  // The hint shown now, for its cell (0, 0 when none).
  int DerniereColonneBulle = 0, DerniereLigneBulle = 0;
  // The popup menu of the rows: opens on a selected row, or at the top-left from the keyboard.
  std::function<void(QPoint ecran)> PopupMenu;
  // A hosted string list's colours: white when not hosted, colour 1 of the
  // host's skin set, grey for a host without skin.
  static TSVSkinListe* ListeSkineeHote(const TZytCustomList& liste);
  static TColor CouleurListeSkinee(const TZytCustomList& liste);

  // The hint rule for a mouse move over the hosted list (its coordinates).
  void SuivreHint(int x, int y);
  // The context menu rule: the mouse position in the list, or none from the keyboard.
  bool OuvrirMenuContextuel(const QPoint* souris);

 protected:
  void resizeEvent(QResizeEvent* evenement) override;
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  void AppliquerCouleurs(const TJeuxCouleurs& jeu, bool skin);
  void AppliquerSkin(TSVbsSkinData& skin);
  void ConstruireMenuTris();
  void ReplacerCurseursTri();
  TSVFlatBoutonImage* CreerBouton(const String& image);
  void LegenderNiveaux();
  void CliquerNiveau(int tag);
  void ActualiserCompteurs();
  void RelayerEvenements();
  // Hooks the hosted list's event to the skinned one: `avant` runs first,
  // `defaut` answers when the skinned event is not set (R{} without one).
  template <class R, class... A>
  void Relayer(std::function<R(TZytCustomList&, A...)>& source,
               TEvenementListeSkin<std::function<R(TZytCustomList&, A...)>>& cible,
               std::function<void(TZytCustomList&, A...)> avant = {},
               std::function<R(TZytCustomList&, A...)> defaut = {});
  bool RelayerGlisser(QObject* objet, QEvent* evenement);
  std::vector<std::function<void()>> coupures_;

  TSVCustomSkinnable skinnable_;
  TZytStringList* liste_ = nullptr;
  QWidget* bandeau_ = nullptr;
  TSVAscenseurVListe* ascenseurV_ = nullptr;
  TSVAscenseurHListe* ascenseurH_ = nullptr;
  std::unique_ptr<TInfosLibelle> libelleExtraction_, libelleSelection_;
  std::array<TCurseurTriSkin*, 2> curseurs_{};
  std::unique_ptr<TSVPopupMenu> menuTris_;
  int nombreTris_ = 2;
  int nombreNiveaux_ = 0, niveauCourant_ = 0;
  bool barreV_ = true, barreH_ = true;
  TJeuxCouleurs jeu_;
};
