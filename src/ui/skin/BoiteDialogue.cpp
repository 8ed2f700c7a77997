/*
 * Builds and runs a frameless dialog box: a title band, a client panel holding one frame, and a
 * row of buttons. InitialiserBoite must run after construction, since the constructor creates no
 * child widgets. Sizes flow outwards from the frame: DimensionnerAuCadre turns its size into a
 * window size, Redimensionner fits the band and button row, Disposer places panel and frame. The
 * shared enReglage_ flag stops these steps re-entering one another through resize and band height
 * events. A button click stores its ordinal in boutonChoisi_ before closing, and Resultat reads
 * the modal result from it.
 */
#include "ui/skin/BoiteDialogue.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "database/translation/ChaineRessource.h"
#include "platform/ui/Polices.h"
#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/JeuxCouleurs.h"
#include "ui/skin/SkinData.h"

namespace {

const TChaineRessource kOui("SVBoiteDeDialogue", "SVBDOui", "&Oui");
const TChaineRessource kOuiPourTous("SVBoiteDeDialogue", "SVBDOuiPourTous", "Oui pour tous");
const TChaineRessource kNon("SVBoiteDeDialogue", "SVBDNon", "&Non");
const TChaineRessource kNonPourTous("SVBoiteDeDialogue", "SVBDNonPourTous", "Non pour tous");
const TChaineRessource kAnnuler("SVBoiteDeDialogue", "SVBDAnnuler", "&Annuler");
const TChaineRessource kValider("SVBoiteDeDialogue", "SVBDValider", "&Valider");
const TChaineRessource kReessayer("SVBoiteDeDialogue", "SVBDReessayer", "&Réessayer"_cp);
const TChaineRessource kFermer("SVBoiteDeDialogue", "SVBDFermer", "&Fermer");
const TChaineRessource kCreer("SVBoiteDeDialogue", "SVBDCreer", "&Créer"_cp);
const TChaineRessource kInterrompre("SVBoiteDeDialogue", "SVBDInterrompre", "&Interrompre");

// The box's own colours come from this predefined set.
constexpr int kJeuBoite = 8;

}  // namespace

std::int32_t ResultatModal(std::uint8_t ordinal) {
  // Indexed by TSVBDBouton, so the order must follow the enum. SVBOK and SVBFermer both give 1: a
  // caller that must tell them apart has to read BoutonChoisi.
  static constexpr std::int32_t kResultats[kNombreBoutonsBoite] = {0, 6, 10, 7, 9, 2, 1, 4, 1, 0, 0};
  // The top bit is dropped before the lookup: 0x83 becomes 3 (SVBNo) and gives 7, while 0x7F stays
  // 127, is out of range and gives 0.
  const int o = ordinal & 0x7F;
  return o < kNombreBoutonsBoite ? kResultats[o] : 0;
}

String LibelleBouton(int ordinal) {
  static const TChaineRessource* const kLibelles[kNombreBoutonsBoite] = {
      nullptr, &kOui, &kOuiPourTous, &kNon, &kNonPourTous, &kAnnuler, &kValider, &kReessayer, &kFermer, &kCreer,
      &kInterrompre};
  // Ordinal 0 has a null entry in the table, so it must be refused here before the dereference.
  if (ordinal <= 0 || ordinal >= kNombreBoutonsBoite) return {};
  return LoadResString(*kLibelles[ordinal]);
}

TSVCustomBoiteDeDialogue::TSVCustomBoiteDeDialogue()
    : TFormeKit(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      arrondi_(this),
      skinnable_(this) {}

TSVCustomBoiteDeDialogue::~TSVCustomBoiteDeDialogue() {
  // The frame goes first: it may be a control lent to the box and still
  // inside it when the box raised.
  delete cadre_.data();
}

void TSVCustomBoiteDeDialogue::InitialiserBoite(TSVBDBoutons boutons, const QString& legende,
                                                const TFabriqueCadre& cadre, const QImage* image,
                                                TSVbsSkinData* skin) {
  const auto& jeu = JeuxCouleursPredefinis()[kJeuBoite].Couleurs;
  arrondi_.SetRayonCourbure(8);
  arrondi_.SetParentRayonCourbure(false);
  arrondi_.SetParentCoinsArrondis(false);
  arrondi_.SetRegionAReconstruire(true);
  arrondi_.SetBordure(true);
  arrondi_.SetLargeurBordure(2);
  arrondi_.CouleurBordure().SetCouleurActive(jeu[5]);
  // Held until the panels exist, so a change of the band's height during the set-up does not start
  // a layout.
  enReglage_ = true;
  fond_ = new QWidget(this);
  fond_->installEventFilter(this);
  resize(424, 211);
  avecTitre_ = true;
  IdentifiantAide.clear();

  titre_ = CreerPanelTitre();
  titre_->setParent(fond_);
  CablerPanelTitre(*titre_);
  titre_->installEventFilter(this);
  titre_->Label()->installEventFilter(this);
  // When the band changes height the window grows or shrinks and the client area keeps its size.
  // With no buttons and an inner height of 195, a band going from 20 to 30 gives ClientHeight 195
  // - 34 = 161, plus 10 = 171, which is what the client had before.
  titre_->SurHauteurChange = [this](QWidget&, int ancienne, int nouvelle) {
    if (enReglage_) return;
    // The band has its new height already: the client height before it.
    const int h = ClientHeight() + nouvelle - ancienne;
    Redimensionner();
    SetClientHeight(h);
  };
  titre_->show();

  panelClient_ = new TSVPanelArrondi(fond_);
  panelClient_->Arrondi().SetParentRayonCourbure(false);
  panelClient_->Arrondi().SetParentCoinsArrondis(false);
  panelClient_->Arrondi().SetCoinsArrondis(0);
  panelClient_->SetBevelOuter(TBevelCut::bvNone);
  panelClient_->show();

  color_ = jeu[2];
  SetCaption(legende);
  boutons_ = 0;
  boutonChoisi_ = 0;
  largeurs_.fill(0);
  crees_.fill(nullptr);
  // These states and the routines below are kept by kind, not by widget: SetBoutons leaves them
  // alone, and rebuilt buttons pick them up again.
  actifs_.fill(true);
  actifs_[SVBAucun] = false;
  for (auto& e : evenements_) e = nullptr;

  panelBoutons_ = new QWidget(fond_);
  panelBoutons_->show();
  enReglage_ = false;

  // Only a bare Escape counts. It leaves boutonChoisi_ untouched, unlike FermerParTitre, so a box
  // where nothing was chosen answers 0.
  Clavier().SurTouche = [this](QKeyEvent& touche) {
    if (touche.key() != Qt::Key_Escape || touche.modifiers() != Qt::NoModifier) return false;
    Fermer();
    return true;
  };

  Redimensionner();
  if (skin) {
    skinnable_.SetSVSkinData(skin);
    CalculerPanelBoutons();
  }
  // Attached after the given skin is set, which is why that first skin is followed by a direct
  // CalculerPanelBoutons.
  skinnable_.SurChangementSkin = [this](TSVbsSkinData& s) { SurChangementSkin(s); };
  // Both branches end in CalculerPanelBoutons, so the minimum width is known before the frame is
  // sized.
  if (boutons) SetBoutons(boutons);
  else CalculerPanelBoutons();
  if (image) SetImage(*image);
  if (cadre) DefinirCadre(cadre);
  else DimensionnerAuCadre();
  Redimensionner();
}

// The box is only a first parent: InitialiserBoite moves the band into fond_ and wires it through
// CablerPanelTitre, so an override just has to return a new band.
TSVCustomPanelTitre* TSVCustomBoiteDeDialogue::CreerPanelTitre() {
  auto* titre = new TSVPanelTitre(this);
  titre->setFont(PoliceEcran("Arial", 9, true));
  QPalette p = titre->palette();
  p.setColor(QPalette::WindowText, Qt::white);
  titre->setPalette(p);
  titre->SetColor(JeuxCouleursPredefinis()[kJeuBoite].Couleurs[5]);
  return titre;
}

void TSVCustomBoiteDeDialogue::CablerPanelTitre(TSVCustomPanelTitre& titre) {
  titre.SetBoutonAide(false);
  titre.SetBoutonFermer(true);
  titre.SetBoutonConfiguration(false);
  titre.OnFermerClick = [this](QWidget&) { FermerParTitre(); };
  titre.OnAideClick = [this](QWidget&) {
    // With the help button shown and an identifier set, the click goes to the global hook and
    // OnBoutonAideTitreClick is not called; the event serves the other cases.
    if (titre_->BoutonAide() && !IdentifiantAide.empty()) {
      if (HookAfficherAide) HookAfficherAide(IdentifiantAide);
    } else if (OnBoutonAideTitreClick) {
      OnBoutonAideTitreClick(*this);
    }
  };
  titre.OnConfigurationClick = [this](QWidget&) {
    if (OnBoutonConfigutationTitreClick) OnBoutonConfigutationTitreClick(*this);
  };
  titre.SetImage(QImage());
  titre.SetVertAutoSize(true);
  titre.SetVerticalAlignment(TAlignementVertical::Centre);
  titre.SetBasculeCours(false);
  titre.SetDegrade(false);
}

void TSVCustomBoiteDeDialogue::AjouterBoutonTitre(int position, const String& nom) {
  titre_->AjouterBoutonOutil(position, nom);
}

void TSVCustomBoiteDeDialogue::SupprimerBoutonTitre(const String& nom) { titre_->SupprimerBoutonOutil(nom); }

// Centres only a box that is hidden and has no parent. The flag is ignored at this level, and the
// outcome is read afterwards through Resultat.
void TSVCustomBoiteDeDialogue::Executer(bool) {
  if (!isVisible() && parentWidget() == nullptr) CentrerSurFichePrincipale();
  ShowModal();
}

// --- Buttons

TSVbsSkinButton* TSVCustomBoiteDeDialogue::Bouton(int ordinal) const {
  return ordinal >= 0 && ordinal < kNombreBoutonsBoite ? crees_[std::size_t(ordinal)] : nullptr;
}

int TSVCustomBoiteDeDialogue::LargeurBouton(int ordinal) const {
  return ordinal >= 0 && ordinal < kNombreBoutonsBoite ? largeurs_[std::size_t(ordinal)] : 0;
}

bool TSVCustomBoiteDeDialogue::BoutonActif(int ordinal) const {
  return ordinal >= 0 && ordinal < kNombreBoutonsBoite && actifs_[std::size_t(ordinal)];
}

// The state is stored even when the box has no such button yet; ConstruireBoutons applies it when
// one is made.
void TSVCustomBoiteDeDialogue::SetBoutonActif(int ordinal, bool actif) {
  if (ordinal <= 0 || ordinal >= kNombreBoutonsBoite) return;
  actifs_[std::size_t(ordinal)] = actif;
  if (TSVbsSkinButton* b = crees_[std::size_t(ordinal)]) b->setEnabled(actif);
}

void TSVCustomBoiteDeDialogue::SetEvenementBouton(int ordinal,
                                                  std::function<void(TSVCustomBoiteDeDialogue&)> routine) {
  if (ordinal <= 0 || ordinal >= kNombreBoutonsBoite) return;
  evenements_[std::size_t(ordinal)] = std::move(routine);
}

// Destroys and rebuilds the whole row, so pointers obtained earlier from Bouton must not be kept
// across this call.
void TSVCustomBoiteDeDialogue::SetBoutons(TSVBDBoutons boutons) {
  for (TSVbsSkinButton*& b : crees_) {
    delete b;
    b = nullptr;
  }
  largeurs_.fill(0);
  // Only the ten kinds that are buttons.
  boutons_ = TSVBDBoutons(boutons & 0x07FE);
  ConstruireBoutons();
}

// Expects the slots of crees_ to be empty, as SetBoutons leaves them; a button still there would
// be overwritten without being deleted.
void TSVCustomBoiteDeDialogue::ConstruireBoutons() {
  if (!panelBoutons_) return;
  // Asked relative to the box, because plain isVisible is false until the box itself is shown and
  // the row would then stay hidden at the end.
  const bool visible = panelBoutons_->isVisibleTo(this);
  panelBoutons_->hide();
  for (int o = kNombreBoutonsBoite - 1; o >= 1; --o) {
    if (!Contient(boutons_, o)) continue;
    // A button that fails to build is dropped and the others still get made. Its bit is cleared
    // too, so the set matches the real widgets: 0x000A (Yes, No) becomes 0x0002 if No fails.
    try {
      auto* b = new TSVbsSkinButton(panelBoutons_);
      crees_[std::size_t(o)] = b;
      b->SetCharteGraphique(false);
      b->SetCaption(VersQString(LibelleBouton(o)));
      b->OnClick = [this, o](TSVbsSkinButton&) { ClicBouton(o); };
      b->setEnabled(actifs_[std::size_t(o)]);
      largeurs_[std::size_t(o)] = b->LargeurCharteGraphique();
      b->resize(largeurs_[std::size_t(o)], b->height());
      b->show();
    } catch (...) {
      delete crees_[std::size_t(o)];
      crees_[std::size_t(o)] = nullptr;
      largeurs_[std::size_t(o)] = 0;
      boutons_ = TSVBDBoutons(boutons_ & ~(1u << o));
    }
  }
  // The keyboard walks the buttons left to right.
  QWidget* precedent = nullptr;
  for (TSVbsSkinButton* b : crees_) {
    if (!b) continue;
    if (precedent) QWidget::setTabOrder(precedent, b);
    precedent = b;
  }
  CalculerPanelBoutons();
  panelBoutons_->setVisible(visible);
}

// Measures the row and derives the window's minimum width. Widths of 80 and 60 give 1 + 82 + 62 =
// 145 without a skin, so a minimum of 161; with a skin they give 141 and 157.
void TSVCustomBoiteDeDialogue::CalculerPanelBoutons() {
  if (!panelBoutons_) {
    setMinimumWidth(0);
    DimensionnerAuCadre();
    return;
  }
  int hauteur = 0, largeur = 0;
  if (boutons_) {
    const bool skinne = skinnable_.EstSkinne();
    hauteur = 30;
    largeur = 1;
    for (int o = 1; o < kNombreBoutonsBoite; ++o) {
      if (!Contient(boutons_, o) || !crees_[std::size_t(o)]) continue;
      // The skin's font may have changed the widths.
      largeurs_[std::size_t(o)] = crees_[std::size_t(o)]->LargeurCharteGraphique();
      largeur += largeurs_[std::size_t(o)] + (skinne ? 0 : 2);
    }
  }
  largeurPanel_ = largeur;
  panelBoutons_->resize(largeur, hauteur);
  // Must come before DimensionnerAuCadre, whose SetClientWidth never goes below minimumWidth.
  setMinimumWidth(boutons_ ? largeur + 16 : 0);
  DimensionnerAuCadre();
  // Redimensionner does nothing while enReglage_ is set, so the buttons are placed here as well.
  PlacerBoutons();
}

// Packs the buttons against the right edge, from the highest ordinal down, so that ordinals read
// left to right. In a panel 408 wide without a skin, No (60) lands at 348 and Yes (80) at 266, two
// pixels apart.
void TSVCustomBoiteDeDialogue::PlacerBoutons() {
  if (!panelBoutons_) return;
  const bool skinne = skinnable_.EstSkinne();
  int position = panelBoutons_->width();
  for (int o = kNombreBoutonsBoite - 1; o >= 1; --o) {
    TSVbsSkinButton* b = crees_[std::size_t(o)];
    if (!Contient(boutons_, o) || !b) continue;
    b->setGeometry(position - largeurs_[std::size_t(o)], 0, largeurs_[std::size_t(o)], b->height());
    position = b->x();
    if (!skinne) position -= 2;
  }
}

void TSVCustomBoiteDeDialogue::ClicBouton(int ordinal) {
  // Stored before the routine runs, so the routine can already read BoutonChoisi and Resultat.
  boutonChoisi_ = std::uint8_t(ordinal);
  if (Contient(boutons_, ordinal) && evenements_[std::size_t(ordinal)]) {
    // A copy is run because the routine may replace its own slot through SetEvenementBouton, which
    // would destroy the function while it executes.
    const auto routine = evenements_[std::size_t(ordinal)];
    routine(*this);
  }
  Fermer();
}

void TSVCustomBoiteDeDialogue::FermerParTitre() {
  // The first kind present wins. A Yes/No box answers SVBNo, result 7; a box with only OK falls
  // through to SVBFermer, result 1, the same as pressing OK.
  boutonChoisi_ = Contient(boutons_, SVBCancel)   ? SVBCancel
                  : Contient(boutons_, SVBNoToAll) ? SVBNoToAll
                  : Contient(boutons_, SVBNo)      ? SVBNo
                                                   : SVBFermer;
  if (OnBoutonFermerTitreClick) OnBoutonFermerTitreClick(*this);
  Fermer();
}

void TSVCustomBoiteDeDialogue::Fermer() { close(); }

void TSVCustomBoiteDeDialogue::FocaliserBouton(int ordinal) {
  if (TSVbsSkinButton* b = Bouton(ordinal)) b->setFocus();
  else if (panelBoutons_) panelBoutons_->setFocus();
}

// The search starts at the parent, so a box passed in finds an enclosing box and not itself. Null
// in gives null out.
TSVCustomBoiteDeDialogue* TSVCustomBoiteDeDialogue::BoiteDeDialogueParente(QWidget* controle) {
  for (QWidget* w = controle ? controle->parentWidget() : nullptr; w; w = w->parentWidget())
    if (auto* boite = dynamic_cast<TSVCustomBoiteDeDialogue*>(w)) return boite;
  return nullptr;
}

void TSVCustomBoiteDeDialogue::SurChangementSkin(TSVbsSkinData&) { CalculerPanelBoutons(); }

// --- Frame and sizes

void TSVCustomBoiteDeDialogue::DefinirCadre(const TFabriqueCadre& cadre) {
  // The old frame goes before the new one is made. cadre_ is a QPointer, so a frame already
  // destroyed elsewhere reads as null and the delete does nothing.
  delete cadre_.data();
  cadre_ = nullptr;
  // Falls back to the default 300 by 100 client area, which remains if the factory is empty or
  // returns null.
  DimensionnerAuCadre();
  if (!cadre) return;
  TSVFrame* c = cadre(panelClient_);
  if (!c) return;
  // The factory may return a frame that had another parent; from here the client panel owns it.
  c->setParent(panelClient_);
  cadre_ = c;
  DimensionnerAuCadre();
  Disposer();
  c->show();
}

void TSVCustomBoiteDeDialogue::DimensionnerAuCadre() {
  if (!fond_) return;
  // Copied before any resizing: SetClientWidth ends in Disposer, which stretches the frame to the
  // current panel, and its own height would be lost.
  const QSize taille = cadre_ ? cadre_->size() : QSize(300, 100);
  SetClientWidth(taille.width());
  SetClientHeight(taille.height());
  Redimensionner();
}

int TSVCustomBoiteDeDialogue::TermeTitre() const {
  return avecTitre_ && titre_ ? titre_->y() + titre_->height() + 4 : 0;
}

int TSVCustomBoiteDeDialogue::TermeBoutons() const { return boutons_ && panelBoutons_ ? panelBoutons_->height() + 4 : 0; }

int TSVCustomBoiteDeDialogue::TermeClient() const {
  if (!panelClient_) return 0;
  const TSVCustomArrondi& a = panelClient_->Arrondi();
  // A rounded client panel keeps its border clear of the frame on both sides; Disposer uses half
  // of this as the inset.
  return a.CoinsArrondis() != 0 && a.RayonCourbure() > 0 ? 2 * panelClient_->BorderWidth() : 0;
}

int TSVCustomBoiteDeDialogue::ClientHeight() const {
  return (fond_ ? fond_->height() : height() - 2 * kBordure) - TermeTitre() - TermeBoutons() - TermeClient();
}

// Inverse of ClientHeight, adding back the same terms: 133 for the client, 28 for a 24-pixel band,
// 34 for the buttons and 16 of border make a window of 211. A term changed in one must change in
// the other.
void TSVCustomBoiteDeDialogue::SetClientHeight(int v) {
  // Saved and restored, not simply cleared, because a caller may already hold the flag.
  const bool garde = enReglage_;
  enReglage_ = true;
  resize(width(), v + TermeTitre() + TermeBoutons() + TermeClient() + 2 * kBordure);
  enReglage_ = garde;
  Disposer();
}

int TSVCustomBoiteDeDialogue::ClientWidth() const {
  return (fond_ ? fond_->width() : width() - 2 * kBordure) - TermeClient();
}

void TSVCustomBoiteDeDialogue::SetClientWidth(int v) {
  const bool garde = enReglage_;
  enReglage_ = true;
  // The button row can win over the frame: a client width of 100 asks for 116, but a minimum of
  // 161 makes the window 161.
  resize(std::max(v + TermeClient() + 2 * kBordure, minimumWidth()), height());
  enReglage_ = garde;
  Disposer();
}

void TSVCustomBoiteDeDialogue::SetAvecTitre(bool v) {
  if (v == avecTitre_) return;
  // Measured before the flag flips, so that the window changes height and the client area does
  // not.
  const int h = ClientHeight();
  avecTitre_ = v;
  if (titre_) titre_->setVisible(v);
  SetClientHeight(h);
}

// The window's parts in place: the client area inside the border, the
// panel between band and buttons, the frame over the whole panel.
void TSVCustomBoiteDeDialogue::Disposer() {
  if (!fond_) return;
  fond_->setGeometry(kBordure, kBordure, std::max(0, width() - 2 * kBordure), std::max(0, height() - 2 * kBordure));
  if (panelClient_) {
    // The gap counted by TermeBoutons is put above the panel. With an inner height of 195, a
    // 24-pixel band and a 30-pixel row, the panel runs from 32 to 165: 133 high, exactly
    // ClientHeight.
    const int haut = TermeTitre() + (boutons_ ? 4 : 0);
    const int bas = fond_->height() - (boutons_ && panelBoutons_ ? panelBoutons_->height() : 0);
    panelClient_->setGeometry(0, haut, fond_->width(), std::max(0, bas - haut));
    if (cadre_) {
      const int b = TermeClient() / 2;
      cadre_->setGeometry(b, b, std::max(0, panelClient_->width() - 2 * b),
                          std::max(0, panelClient_->height() - 2 * b));
    }
  }
}

void TSVCustomBoiteDeDialogue::Redimensionner() {
  if (enReglage_ || !fond_) return;
  arrondi_.SetRegionAReconstruire(true);
  fond_->setGeometry(kBordure, kBordure, std::max(0, width() - 2 * kBordure), std::max(0, height() - 2 * kBordure));
  if (avecTitre_ && titre_) {
    // Taken after fond_ has its new size but before the band is laid out again, since a new width
    // may change the band's height. SetClientHeight then absorbs that change in the window.
    const int h = ClientHeight();
    enReglage_ = true;
    titre_->setGeometry(0, 0, fond_->width(), titre_->height());
    titre_->Disposer();
    // Plain false is right here, because the method returns at once when the flag is already set.
    enReglage_ = false;
    SetClientHeight(h);
  }
  if (boutons_ && panelBoutons_)
    panelBoutons_->setGeometry(0, height() - panelBoutons_->height() - 12, fond_->width(), panelBoutons_->height());
  PlacerBoutons();
  Disposer();
  arrondi_.RafraichirCadre();
  update();
}

void TSVCustomBoiteDeDialogue::resizeEvent(QResizeEvent* evenement) {
  TFormeKit::resizeEvent(evenement);
  ProtegerQt([&] {
    // This resize comes from the box's own sizing code, so only the parts are placed; a full
    // Redimensionner would set the size again from inside itself.
    if (enReglage_) {
      Disposer();
      return;
    }
    Redimensionner();
  });
}

void TSVCustomBoiteDeDialogue::paintEvent(QPaintEvent*) {
  ProtegerQt([&] {
    QPainter p(this);
    p.fillRect(rect(), CouleurQt(color_));
    arrondi_.Dessiner(true, p, rect(), region_);
  });
}

void TSVCustomBoiteDeDialogue::SetColor(TColor v) {
  color_ = v;
  arrondi_.RafraichirCadre();
  update();
}

// --- The band's properties

QString TSVCustomBoiteDeDialogue::Caption() const { return titre_ ? titre_->Caption() : QString(); }
void TSVCustomBoiteDeDialogue::SetCaption(const QString& v) {
  setWindowTitle(v);
  if (titre_) titre_->SetCaption(v);
}
bool TSVCustomBoiteDeDialogue::Aide() const { return titre_ && titre_->BoutonAide(); }
void TSVCustomBoiteDeDialogue::SetAide(bool v) {
  if (titre_) titre_->SetBoutonAide(v);
}
bool TSVCustomBoiteDeDialogue::Configuration() const { return titre_ && titre_->BoutonConfiguration(); }
void TSVCustomBoiteDeDialogue::SetConfiguration(bool v) {
  if (titre_) titre_->SetBoutonConfiguration(v);
}
bool TSVCustomBoiteDeDialogue::BoutonFermerTitre() const { return titre_ && titre_->BoutonFermer(); }
void TSVCustomBoiteDeDialogue::SetBoutonFermerTitre(bool v) {
  if (titre_) titre_->SetBoutonFermer(v);
}
const QImage& TSVCustomBoiteDeDialogue::Image() const {
  // Static, so the returned reference stays valid when there is no band.
  static const QImage vide;
  return titre_ ? titre_->Image() : vide;
}
void TSVCustomBoiteDeDialogue::SetImage(const QImage& v) {
  if (titre_) titre_->SetImage(v);
}

// --- Dragging by the body or the band

bool TSVCustomBoiteDeDialogue::eventFilter(QObject* objet, QEvent* e) {
  const bool corps = objet == fond_ || (titre_ && (objet == titre_ || objet == titre_->Label()));
  if (!corps) return TFormeKit::eventFilter(objet, e);
  switch (e->type()) {
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(e);
      if (m->button() != Qt::LeftButton) break;
      // A press on one of the band's buttons belongs to that button.
      if (titre_ && objet == titre_ && titre_->ControleA(int(m->position().x()), int(m->position().y()))) break;
      glisse_ = true;
      // Global coordinates are needed because the widget moves with the drag. Pressed at (500,
      // 300) with the window at (100, 100), a move to (520, 310) puts the window at (120, 110).
      origine_ = m->globalPosition().toPoint();
      positionOrigine_ = pos();
      break;
    }
    case QEvent::MouseMove:
      if (glisse_) move(positionOrigine_ + static_cast<QMouseEvent*>(e)->globalPosition().toPoint() - origine_);
      break;
    case QEvent::MouseButtonRelease:
      glisse_ = false;
      break;
    default:
      break;
  }
  // The drag does not consume the event, so the widget under the mouse still gets it unless the
  // base filter stops it.
  return TFormeKit::eventFilter(objet, e);
}

// --- The skinned frame

TSVSkinFrame::TSVSkinFrame(QWidget* proprietaire, TSVbsSkinData* skin, const String& classe)
    : TSVFrame(proprietaire, classe), TAvecSkin(this) {
  // Set before the skin is assigned below, so that the first skin can already reach AppliquerSkin.
  skinnable_.SurChangementSkin = [this](TSVbsSkinData& s) { AppliquerSkin(s); };
  if (skin) skinnable_.SetSVSkinData(skin);
  else if (proprietaire) skinnable_.AssurerSkin();
}

TSVSkinFrame::~TSVSkinFrame() {
  // Runs while this class's members are still alive, but the parts of any derived class are
  // already gone.
  if (OnDestroy) OnDestroy(*this);
}

void TSVSkinFrame::AppliquerSkin(TSVbsSkinData& skin) {
  // Without this Qt does not paint a child widget's own Window colour.
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, CouleurQt(skin.Couleur(0)));
  setPalette(p);
  // Called last, so a listener can override the colour just set.
  if (OnPostInitSkinData) OnPostInitSkinData(skin);
}

void TSVSkinFrame::changeEvent(QEvent* evenement) {
  TSVFrame::changeEvent(evenement);
  // ParentChange is also sent when the parent is removed, hence the test. A frame built without a
  // parent gets its chance at a skin here, when DefinirCadre puts it into the client panel.
  if (evenement->type() == QEvent::ParentChange && parentWidget()) skinnable_.AssurerSkin();
}

void TSVSkinFrame::showEvent(QShowEvent* evenement) {
  TSVFrame::showEvent(evenement);
  // The same event serves showing and hiding, so the listener has to ask the frame for its state.
  if (OnShowingChanged) OnShowingChanged(*this);
}

void TSVSkinFrame::hideEvent(QHideEvent* evenement) {
  TSVFrame::hideEvent(evenement);
  if (OnShowingChanged) OnShowingChanged(*this);
}
