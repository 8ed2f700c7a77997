#pragma once
// The tab strip of a display collection: one graphic tab per visible object,
// overlapping, each with a rounded right side. A click makes the tab's object
// current once the owner agrees; resting on a tab for 1.5 s opens a menu of
// the object's sub-objects, from which a deeper object is made current.
//
// The strip keeps raw pointers to the model's objects: the model outlives
// the strip (the window frees its strip before its work group). The menu that
// a closed popup leaves is kept in a field and freed by the strip itself; an
// open menu is closed directly, never by a key sent to whatever has the focus.
#include <QFont>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/Chaine.h"
#include "platform/ui/Couleurs.h"

class TCollectionAffichage;
class TObjetAffichage;
class TSVControleCollectionAffichage;
class TSVPopupMenu;
class TMinuterieBoucle;

// Set while the display buttons of the tabs-and-displays control appear: no
// tab and no display can be activated meanwhile.
extern bool PlacementBoutonsEnCours;

// Where the mouse pointer is, in screen coordinates (replaceable: tests).
using TPositionCurseur = std::function<QPoint()>;
void DefinirPositionCurseur(TPositionCurseur position);
QPoint PositionCurseur();

enum class TAlignementOnglets : std::uint8_t { Gauche, Droite };

class TGraphicTab : public QWidget {
 public:
  TGraphicTab(TSVControleCollectionAffichage& controle, TObjetAffichage& objet);
  ~TGraphicTab() override;

  TObjetAffichage& Objet() const { return *objet_; }
  TSVControleCollectionAffichage& Controle() const { return controle_; }
  const String& Texte() const { return texte_; }
  void SetTexte(const String& texte);
  bool Presse() const { return presse_; }
  bool Survole() const { return survole_; }
  const String& Conseil() const { return conseil_; }

  virtual std::unique_ptr<TSVPopupMenu> CreerMenu();
  virtual bool SousLOnglet(const QPoint& pointEcran) const;
  virtual void ActiverOnglet();
  virtual QRegion Region() const;
  virtual TColor CouleurSurvol() const;
  virtual QPoint PositionTexte() const;
  virtual QPoint PositionMenu() const;
  virtual int LargeurPour(int genreLibelle) const;
  virtual bool ContientPoint(const QPoint& pointClient) const;

  // What the mouse does, callable from the hover timer too.
  void Entrer();
  void Quitter();
  // The font the caption is drawn (and measured) in.
  QFont PoliceTexte() const;

 protected:
  void paintEvent(QPaintEvent* evenement) override;
  void enterEvent(QEnterEvent* evenement) override;
  void leaveEvent(QEvent* evenement) override;
  void mousePressEvent(QMouseEvent* evenement) override;
  void mouseReleaseEvent(QMouseEvent* evenement) override;
  void contextMenuEvent(QContextMenuEvent* evenement) override;
  void resizeEvent(QResizeEvent* evenement) override;
  // Paints after the base (the tabs of the tabs-and-displays control).
  virtual void PeindreApres(QPainter& peintre);

 private:
  TSVControleCollectionAffichage& controle_;
  TObjetAffichage* objet_;
  String texte_, conseil_;
  bool presse_ = false;
  bool survole_ = false;
};

class TSVControleCollectionAffichage : public QWidget {
 public:
  explicit TSVControleCollectionAffichage(QWidget* parent = nullptr);
  ~TSVControleCollectionAffichage() override;

  int HauteurOnglet() const { return hauteurOnglet_; }
  virtual void SetHauteurOnglet(int valeur);
  int Chevauchement = 5;
  int MargeTexte = 10;
  int RayonCourbure = 13;
  TAlignementOnglets Alignement = TAlignementOnglets::Gauche;
  TColor CouleurNonSelectionne = 0xC0C0C0;
  bool CocheSurMenuObjetCourant = false;
  TColor Color = 0xFF00000F;  // button face

  std::function<void(TSVControleCollectionAffichage&, TObjetAffichage&, bool& autorise)> OnQueryPageActivate;
  std::function<void(TSVControleCollectionAffichage&, TObjetAffichage&)> OnPageActivate;
  std::function<void(TSVControleCollectionAffichage&, TObjetAffichage&)> OnPageEnter;
  std::function<void(TSVControleCollectionAffichage&, TObjetAffichage&)> OnPageLeave;

  // Replaces the tabs by those of the collection.
  void AfficherCollection(TCollectionAffichage* collection);
  TCollectionAffichage* Collection() const { return collection_; }
  // Brings the tabs in line with the collection (kept tabs stay when `garder`).
  virtual void ConstruireOnglets(bool garder);
  virtual void OrdonnerOnglets();
  virtual bool PeutActiverPage(TGraphicTab& onglet);
  virtual void PageActivee(TGraphicTab& onglet, bool immediat);
  virtual void ApresChangementLibelles() {}
  virtual void CouleursParDefaut();
  virtual void ViderOnglets();
  void DisposerOnglets();

  // The tabs in the strip's list order (reverse collection order).
  const std::vector<TGraphicTab*>& Onglets() const { return onglets_; }
  TGraphicTab* OngletDe(const TObjetAffichage* objet) const;
  int GenreLibelle() const { return genreLibelle_; }
  // The object the strip shows as current: none while disabled.
  TObjetAffichage* ObjetCourant() const;

  // The fonts and their colours.
  QFont PoliceControle, PoliceCourant, PoliceDesactive, PoliceSurvol;
  TColor CouleurPoliceControle = 0, CouleurPoliceCourant = 0, CouleurPoliceDesactive = 0x808080,
         CouleurPoliceSurvol = 0xFFFFFF;

  // The open popup menu (none when closed).
  TSVPopupMenu* MenuOuvert() const;
  // Opens the tab's menu at its place (the hover timer's step); false when
  // the object has nothing to offer.
  bool OuvrirMenu(TGraphicTab& onglet);
  void FermerMenu();

 protected:
  // Makes a tab of the strip's class.
  virtual TGraphicTab* CreerOnglet(TObjetAffichage& objet);
  void paintEvent(QPaintEvent* evenement) override;
  void resizeEvent(QResizeEvent* evenement) override;
  void changeEvent(QEvent* evenement) override;
  virtual void ApresChangementActivation() {}

 private:
  friend class TGraphicTab;
  void MenuFerme();
  void LibererMenuFerme();
  TCollectionAffichage* collection_ = nullptr;
  std::vector<TGraphicTab*> onglets_;
  int hauteurOnglet_ = 20;
  int genreLibelle_ = 0;
  std::unique_ptr<TSVPopupMenu> menu_;
  // A closed menu waits here to be freed by the strip once its own routine
  // has returned.
  std::unique_ptr<TSVPopupMenu> menuAFreer_;
};

// The hover timer, one for every strip of the process: made on the first
// hover, freed with the last strip.
class TUTabTimer {
 public:
  static TUTabTimer* Instance();
  static TUTabTimer& Obtenir();
  static void Liberer();

  TGraphicTab* Onglet() const { return onglet_; }
  void Demarrer(TGraphicTab& onglet);
  void Arreter();
  void Oublier() { onglet_ = nullptr; }
  // The loop clock's moment the last menu closed (0: never).
  std::int64_t MomentFermeture = 0;
  bool MenuDejaFerme = false;
  int Ecoule = 0;
  static constexpr int kDelaiSurvol = 1500;
  static constexpr int kPas = 100;
  bool Actif() const;

 private:
  TUTabTimer();
  void Top();
  QPointer<TGraphicTab> onglet_;
  std::unique_ptr<TMinuterieBoucle> minuterie_;
};
