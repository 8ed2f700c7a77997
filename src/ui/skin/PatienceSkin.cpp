/*
 * Shows a small window while a job blocks the window thread, and keeps its texts, gauges and
 * button up to date from inside that job. The wait routines near the end build a counted window,
 * show it, run the job and hide it through a destructor, so an exception leaves no window behind.
 * Calls from the job change the stored value or texts, then the gauge, and repaint at once, unless
 * the throttle keeps a value for a timer or an idle callback. Interruption is only a flag that the
 * job has to poll. Controls are created once in Initialiser, and sizing and placing do nothing
 * before it has finished creating them.
 */
#include "ui/skin/PatienceSkin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <algorithm>

#include "database/translation/ChaineRessource.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/ui/Images.h"
#include "platform/ui/Polices.h"
#include "platform/ui/PontBoucleQt.h"
#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"
#include "ui/skin/SkinData.h"

namespace {

const TChaineRessource kTraitementEnCours("SVPatience", "SVPatienceTraitementEnCours", "Traitement en cours ...");
const TChaineRessource kVeuillezPatienter("SVPatience", "SVPatienceVeuillezPatienter", "Veuillez patienter");
const TChaineRessource kInterrompre("SVPatience", "SVPatienceInterrompre", "&Interrompre");

constexpr int kBordure = 8;
constexpr int kLargeurTexte = 316;
constexpr std::int64_t kIntervalleMiseAJour = 500;

QFont PoliceControles() {
  QFont police(QStringLiteral("Arial"));
  police.setPixelSize(14);
  return police;
}

QLabel* NouveauLabel(QWidget* parent, const char* nom, bool retour) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(nom));
  // Plain text keeps QLabel from reading a job's text as rich text when it holds something like a
  // tag.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(retour);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

// A word-wrapping label exactly that wide, as high as its text.
void AjusterLabel(QLabel& label, int largeur) {
  if (label.wordWrap()) {
    // An empty text takes no height. heightForWidth can answer -1, hence the floor of 0 below.
    const int h = label.text().isEmpty() ? 0 : label.heightForWidth(largeur);
    label.resize(largeur, std::max(h, 0));
  } else {
    label.adjustSize();
  }
}

}  // namespace

std::function<TSVbsSkinData*(int numero)> HookSkinApplication;
QPointer<TSVSkinPatience> PatienceGlobale;

// Runs no Initialiser: a virtual call made while the base is being constructed would reach the
// base's version, not the derived one. Each public constructor therefore delegates here and then
// calls Initialiser itself, once.
TSVCustomPatience::TSVCustomPatience(QWidget* proprietaire, TSansInitialiser)
    : TFormeAttente(proprietaire), TAvecSkin(this), arrondi_(this) {
  setAttribute(Qt::WA_DeleteOnClose, false);
}

TSVCustomPatience::TSVCustomPatience(QWidget* proprietaire) : TSVCustomPatience(proprietaire, TSansInitialiser{}) {
  Initialiser(LoadResString(kTraitementEnCours), SVPOInfinie, nullptr);
}

TSVCustomPatience::TSVCustomPatience(QWidget* proprietaire, TSVbsSkinData* skin, TSVPatienceOptions options,
                                     const String& texte)
    : TSVCustomPatience(proprietaire, TSansInitialiser{}) {
  Initialiser(texte, options, skin);
}

TSVCustomPatience::~TSVCustomPatience() {
  // The idle callback captures this, so it must be withdrawn before the window goes. The loop is
  // only touched when it is still the current one; otherwise the stored pointer is compared but
  // not followed, as that loop may be gone.
  if (boucleAvantAttente_ && avantAttente_ >= 0 && BoucleCourante() == boucleAvantAttente_)
    boucleAvantAttente_->RetirerAvantAttente(avantAttente_);
  // The pictures go first, then the controls (Qt's children).
  if (logo_) logo_->clear();
  if (jaugeInfinie_) jaugeInfinie_->SetPicture(QImage());
}

// Order matters here: every control is created before initialise_ is set, because Disposer and
// AjusterTaille use them without a null check and return early while the flag is false. Options
// come before the sizing, which counts only the controls they show.
void TSVCustomPatience::Initialiser(const String& texte, TSVPatienceOptions options, TSVbsSkinData* skin) {
  setObjectName(QStringLiteral("Patience"));
  setFont(PoliceEcran("Arial", 9));
  QPalette p = palette();
  p.setColor(QPalette::WindowText, Qt::black);
  setPalette(p);
  arrondi_.SetRayonCourbure(8);
  arrondi_.SetParentRayonCourbure(false);
  arrondi_.SetParentCoinsArrondis(false);
  arrondi_.SetBordure(true);
  arrondi_.SetLargeurBordure(2);
  arrondi_.CouleurBordure().SetCouleurActive(JeuxCouleursPredefinis()[0].Couleurs[5]);
  setContentsMargins(kBordure, kBordure, kBordure, kBordure);
  setMinimumSize(416, 96);
  // 400 + 2 * 8 = 416 by 80 + 2 * 8 = 96, the same as the minimum size set above.
  resize(400 + 2 * kBordure, 80 + 2 * kBordure);
  valeurMin_ = 0;
  valeurMax_ = 100;
  valeur_ = 0;
  options_ = options;
  couleurFond_ = JeuxCouleursPredefinis()[0].Couleurs[2];

  logo_ = new QLabel(this);
  logo_->setObjectName(QStringLiteral("Logo"));
  logo_->setScaledContents(true);
  logo_->setPixmap(QPixmap::fromImage(ChargerImage("LogoSorvaneFairePatienter")));
  texte_ = NouveauLabel(this, "Texte", true);
  info_ = NouveauLabel(this, "InfoProgression", true);
  attente_ = NouveauLabel(this, "Attente", false);
  attente_->setText(VersQString(LoadResString(kVeuillezPatienter)));
  jauge_ = new TSVbsSkinGauge(this);
  jauge_->setObjectName(QStringLiteral("Jauge"));
  jauge_->resize(jauge_->width(), 16);
  jauge_->setFont(PoliceControles());
  jauge_->SetSVCouleur(0x33FF33);
  jaugeInfinie_ = new TSVGaugeInfinie(this);
  jaugeInfinie_->setObjectName(QStringLiteral("JaugeInfinie"));
  jaugeInfinie_->SetStartAuto(false);
  jaugeInfinie_->resize(jaugeInfinie_->width(), 16);
  jaugeInfinie_->CouleurFond = 0xFFFFFF;
  jaugeInfinie_->SetNbImage(3);
  jaugeInfinie_->SetCouleur(0x0000FF);
  jaugeInfinie_->SetChangeCouleurPicture(true);
  bouton_ = new TSVbsSkinButton(this);
  bouton_->setObjectName(QStringLiteral("BoutonInterrompre"));
  bouton_->resize(bouton_->width(), 25);
  bouton_->DefaultFont = PoliceControles();
  bouton_->SetCaption(VersQString(LoadResString(kInterrompre)));
  // The click stops nothing by itself; the job goes on until it reads EstInterrompu and returns.
  bouton_->OnClick = [this](TSVbsSkinButton&) { interrompu_ = true; };
  texte_->setText(VersQString(texte));
  if (skin) SetSkin(skin);
  initialise_ = true;
  AppliquerOptions();
  MettreAJourJauge();
  AjusterTaille();
  // Centring uses the final size, so it follows AjusterTaille. It is done at creation only: a
  // later text that enlarges the window leaves its top left corner in place.
  if (QScreen* ecran = QApplication::primaryScreen()) {
    const QRect zone = ecran->geometry();
    move(zone.left() + (zone.width() - width()) / 2, zone.top() + (zone.height() - height()) / 2);
  }
}

String TSVCustomPatience::Caption() const { return DepuisQString(texte_->text()); }
String TSVCustomPatience::TexteInfoProgression() const { return DepuisQString(info_->text()); }

QSize TSVCustomPatience::TailleClient() const { return contentsRect().size(); }

void TSVCustomPatience::DefinirTexte(const String& texte) {
  texte_->setText(VersQString(texte));
  AjusterTaille();
  Repeindre();
}

// Places the controls again without computing the window's size, unlike DefinirTexte and
// SetOptions, which go through AjusterTaille.
void TSVCustomPatience::SetTexteInfoProgression(const String& texte) {
  info_->setText(VersQString(texte));
  AjusterLabel(*info_, kLargeurTexte);
  Disposer();
  Repeindre();
}

void TSVCustomPatience::SetOptions(TSVPatienceOptions v) {
  options_ = v;
  AppliquerOptions();
  AjusterTaille();
}

// The two gauges exclude each other: SVPOInfinie shows the endless one and hides the progress one.
// Visibility set here decides which rows AjusterTaille counts and Disposer places, so a change of
// options has to be followed by a new sizing.
void TSVCustomPatience::AppliquerOptions() {
  const bool infinie = options_ & SVPOInfinie;
  // The endless gauge starts and stops with its visibility.
  jaugeInfinie_->SetStartAuto(infinie);
  jaugeInfinie_->setVisible(infinie);
  if (infinie) jaugeInfinie_->Demarrer();
  jauge_->setVisible(!infinie);
  jauge_->SetShowProgressText(options_ & SVPOChiffreProgression);
  jauge_->SetShowPercent(options_ & SVPOPourcentageProgression);
  info_->setVisible(options_ & SVPOInfoSecondaire);
  bouton_->setVisible(options_ & SVPOAvecInterruption);
}

// Without a loop the clock stands at 0, so no interval ever elapses: under the throttle a value
// then waits until Masquer or a new bound updates the gauge.
std::int64_t TSVCustomPatience::Maintenant() const {
  TBoucleMessages* boucle = BoucleCourante();
  return boucle ? boucle->HorlogeBoucle().Maintenant() : 0;
}

// Brings the gauge up to the stored value and closes any wait: the time is noted for the next
// throttle interval, the flag is cleared and the timer stopped.
void TSVCustomPatience::MettreAJourJauge() {
  derniereMiseAJour_ = Maintenant();
  miseAJourFaite_ = true;
  enAttente_ = false;
  if (minuterie_) minuterie_->Arreter();
  // The gauge counts in int: a 32-bit unsigned range is shifted to fit.
  const auto versInt = [](std::uint32_t v) { return int(std::int64_t(v) - 0x80000000LL); };
  // The range is opened to its widest first, so that the new minimum is not set against the old
  // maximum, which could lie below it.
  jauge_->SetMinValue(versInt(0));
  jauge_->SetMaxValue(versInt(0xFFFFFFFFu));
  jauge_->SetMinValue(versInt(valeurMin_));
  jauge_->SetMaxValue(versInt(std::max(valeurMax_, valeurMin_)));
  jauge_->SetValue(versInt(valeur_));
  // The text uses the real value, not the shifted one. With a maximum of 100 and a value of 30,
  // the remaining count reads 70; in decreasing mode the value already is what remains, so it is
  // shown as it stands.
  const bool restant = (options_ & SVPOAfficherRestant) && !(options_ & SVPODecroissant);
  jauge_->SetProgressText(QString::number(restant ? std::int64_t(valeurMax_) - std::int64_t(valeur_)
                                                  : std::int64_t(valeur_)));
}

// Under the throttle, a value written 200 ms after the last update is only marked as waiting, and
// the timer is started for the other 300 ms. Further values in that time just replace valeur_, and
// the callbacks read the latest one when they run.
void TSVCustomPatience::ValeurChangee() {
  const std::int64_t maintenant = Maintenant();
  if (!(options_ & SVPOActualisationSurTimer) || !miseAJourFaite_ ||
      maintenant - derniereMiseAJour_ >= kIntervalleMiseAJour) {
    MettreAJourJauge();
    Repeindre();
    return;
  }
  // The value waits: shown when the interval is over, at idle, or by Masquer.
  enAttente_ = true;
  TBoucleMessages* boucle = BoucleCourante();
  if (!boucle) return;
  if (!minuterie_) {
    minuterie_ = std::make_unique<TMinuterieBoucle>(boucle);
    minuterie_->SurTop = [this] {
      // Timer and idle callback may both come for the same value. Whichever runs first clears
      // enAttente_ through MettreAJourJauge, and the other then does nothing.
      if (enAttente_) {
        MettreAJourJauge();
        Repeindre();
      }
    };
  }
  if (!minuterie_->Actif())
    minuterie_->Demarrer(std::uint32_t(kIntervalleMiseAJour - (maintenant - derniereMiseAJour_)), true);
  // The callback is registered once and its number kept for the destructor; what is repeated for
  // each waiting value is the request below.
  if (avantAttente_ < 0) {
    boucleAvantAttente_ = boucle;
    avantAttente_ = boucle->AjouterAvantAttenteSurDemande([this] {
      if (enAttente_) {
        MettreAJourJauge();
        Repeindre();
      }
    });
  }
  boucle->DemanderAvantAttente(avantAttente_);
}

void TSVCustomPatience::SetValeur(std::uint32_t v) {
  valeur_ = v;
  ValeurChangee();
}

// A new minimum restarts a rising count there, while a decreasing count keeps its value. Bounds
// skip the throttle and show at once.
void TSVCustomPatience::SetValeurMin(std::uint32_t v) {
  valeurMin_ = v;
  if (!(options_ & SVPODecroissant)) valeur_ = v;
  MettreAJourJauge();
  Repeindre();
}

// The mirror of SetValeurMin: a decreasing count starts again from its maximum.
void TSVCustomPatience::SetValeurMax(std::uint32_t v) {
  valeurMax_ = v;
  if (options_ & SVPODecroissant) valeur_ = v;
  MettreAJourJauge();
  Repeindre();
}

// Computed in 64 bits so that neither direction wraps around. Within 0 to 100, 95 advanced by 10
// gives 105, then 100; decreasing from 5 by 10 gives -5, then 0. SetValeur, in contrast, stores
// its value without limiting it.
void TSVCustomPatience::Avancer(std::int32_t n) {
  std::int64_t v = valeur_;
  if (options_ & SVPODecroissant) v = std::max<std::int64_t>(0, v - n);
  else v += n;
  // std::clamp requires ordered bounds, so a maximum below the minimum is replaced by the minimum.
  v = std::clamp<std::int64_t>(v, valeurMin_, std::max(valeurMax_, valeurMin_));
  valeur_ = std::uint32_t(v);
  ValeurChangee();
}

void TSVCustomPatience::Afficher() {
  show();
  // Painted before the job's first line: the window's own events (its
  // exposure) are handled, without a pass of the server's loop and without
  // user input.
  if (TPontBoucleQt* pont = TPontBoucleQt::Courant()) pont->TraiterEvenementsFenetres();
  Repeindre();
}

// A waiting value goes into the gauge before the window is hidden, and the timer is stopped so
// that it does not fire for a hidden window.
void TSVCustomPatience::Masquer() {
  if (enAttente_) MettreAJourJauge();
  if (minuterie_) minuterie_->Arreter();
  hide();
}

// The count starts at 0, so a window that was never held by a TRefPatience is not freed here and
// belongs to whoever made it. After the last release the object is gone and must not be touched.
void TSVCustomPatience::RetirerReference() {
  if (--references_ == 0) delete this;
}

// repaint draws immediately; update would only queue a paint, which waits for events the running
// job is not handling.
void TSVCustomPatience::Repeindre() {
  if (isVisible()) repaint();
}

void TSVCustomPatience::AjusterTaille() {
  if (!initialise_) return;
  AjusterLabel(*texte_, kLargeurTexte);
  AjusterLabel(*info_, kLargeurTexte);
  attente_->adjustSize();
  int h = texte_->height();
  // isVisibleTo tells whether the control would show with the window. isVisible would be false for
  // all of them before the first show, and the rows would be missed.
  if (info_->isVisibleTo(this)) h += info_->height() + 4;
  if (jaugeInfinie_->isVisibleTo(this)) h += jaugeInfinie_->height() + 4;
  if (jauge_->isVisibleTo(this)) h += jauge_->height() + 4;
  const bool avecBouton = bouton_->isVisibleTo(this);
  const int b = std::max(attente_->height(), avecBouton ? bouton_->height() : 0);
  const int w = std::max({info_->width(), texte_->width(),
                          (avecBouton ? bouton_->width() + 4 : 0) + attente_->width()});
  // The logo is a square as high as the client area, so the width is that height (b + h + 4), a
  // gap of 4 and the widest row. With a text, an endless gauge and a last row each 16 high, and no
  // button, h = 16 + 20 = 36 and the height is 56; the width is 56 + 4 + 316 = 376. Adding 16 for
  // the borders gives 392 by 72, raised to the minimum 416 by 96.
  const int hauteur = b + h + 4, largeur = b + h + w + 8;
  resize(std::max(largeur + 2 * kBordure, minimumWidth()), std::max(hauteur + 2 * kBordure, minimumHeight()));
  Disposer();
}

void TSVCustomPatience::Disposer() {
  if (!initialise_) return;
  arrondi_.SetRegionAReconstruire(true);
  const QRect client = contentsRect();
  const int ch = client.height();
  logo_->setGeometry(client.left(), client.top(), ch, ch);
  // In a 400 by 80 client area at (8, 8), x = 8 + 80 + 4 = 92 and droite = 408, since right() is
  // the last pixel inside. That leaves 316 for the gauges, which is kLargeurTexte.
  const int x = client.left() + ch + 4, droite = client.right() + 1;
  int y = client.top();
  texte_->move(x, y);
  y += texte_->height() + 4;
  if (info_->isVisibleTo(this)) {
    info_->move(x, y);
    y += info_->height() + 4;
  }
  if (jaugeInfinie_->isVisibleTo(this)) {
    jaugeInfinie_->setGeometry(x, y, std::max(0, droite - x), jaugeInfinie_->height());
    y += jaugeInfinie_->height() + 4;
  }
  if (jauge_->isVisibleTo(this)) {
    jauge_->setGeometry(x, y, std::max(0, droite - x), jauge_->height());
    y += jauge_->height() + 4;
  }
  attente_->move(x, y);
  bouton_->move(x + attente_->width() + 4, y);
  arrondi_.RafraichirCadre();
}

void TSVCustomPatience::resizeEvent(QResizeEvent*) {
  ProtegerQt([&] { Disposer(); });
}

void TSVCustomPatience::paintEvent(QPaintEvent*) {
  ProtegerQt([&] {
    skinnable_.AssurerSkin();
    QPainter p(this);
    p.fillRect(rect(), CouleurQt(couleurFond_));
    arrondi_.Dessiner(true, p, rect(), region_);
  });
}

void TSVCustomPatience::showEvent(QShowEvent* e) {
  TFormeAttente::showEvent(e);
  // The only enabled window during the job: its Escape and its button reach
  // it whenever the job lets the windows turn.
  if (TPontBoucleQt* pont = TPontBoucleQt::Courant()) pont->OuvrirEntree(*this);
}

// Counterpart of showEvent: ends the input it opened, whichever way the window came to be hidden.
void TSVCustomPatience::hideEvent(QHideEvent* e) {
  if (TPontBoucleQt* pont = TPontBoucleQt::Courant()) pont->FermerEntree(*this);
  TFormeAttente::hideEvent(e);
}

void TSVCustomPatience::keyPressEvent(QKeyEvent* e) {
  // Escape while the job runs: the interrupted flag when the window offers
  // it, else nothing; the window stays until the job ends.
  if (e->key() == Qt::Key_Escape) {
    if (options_ & SVPOAvecInterruption) interrompu_ = true;
    return;
  }
  TFormeAttente::keyPressEvent(e);
}

void TSVCustomPatience::closeEvent(QCloseEvent* e) {
  // Only Masquer (the job's end, or the owner) hides the window: a close
  // from the desktop would give the other windows back during the job.
  e->ignore();
}

void TSVCustomPatience::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  glisse_ = true;
  // prise_ is the cursor's offset inside the window. Gripped at (510, 320) with the window at
  // (500, 300), it is (10, 20), and a cursor at (600, 400) moves the window to (590, 380).
  prise_ = e->globalPosition().toPoint() - pos();
}

void TSVCustomPatience::mouseMoveEvent(QMouseEvent* e) {
  // There is no release handler: the drag ends at the first move that arrives without the left
  // button.
  if (glisse_ && (e->buttons() & Qt::LeftButton)) move(e->globalPosition().toPoint() - prise_);
  else glisse_ = false;
}

TSVSkinPatience::TSVSkinPatience(QWidget* proprietaire) : TSVCustomPatience(proprietaire, TSansInitialiser{}) {
  Initialiser(LoadResString(kTraitementEnCours), SVPOInfinie, nullptr);
}

TSVSkinPatience::TSVSkinPatience(QWidget* proprietaire, TSVbsSkinData* skin, TSVPatienceOptions options,
                                 const String& texte)
    : TSVCustomPatience(proprietaire, TSansInitialiser{}) {
  Initialiser(texte, options, skin);
}

void TSVSkinPatience::Initialiser(const String& texte, TSVPatienceOptions options, TSVbsSkinData* skin) {
  TSVCustomPatience::Initialiser(texte, options, skin);
  // The handler is installed after the base has set the skin, so a skin given at creation is
  // applied explicitly below.
  skinnable_.SurChangementSkin = [this](TSVbsSkinData& s) { AppliquerSkin(s); };
  if (skin) AppliquerSkin(*skin);
}

void TSVSkinPatience::AppliquerSkin(TSVbsSkinData& skin) {
  SetCouleurFond(skin.Couleur(0));
  Arrondi().CouleurBordure().SetCouleurActive(skin.Couleur(5));
  Arrondi().RafraichirCadre();
  update();
}

namespace {

// Shown and painted before the job's first line; hidden in every case.
void ExecuterSousPatience(TRefPatience patience, const std::function<void()>& routine) {
  // fin is built before Afficher, so a failure while showing also hides the window. It is
  // destroyed before the parameter patience, whose reference keeps the window alive during
  // Masquer.
  struct TFin {
    TRefPatience& patience;
    ~TFin() { patience->Masquer(); }
  } fin{patience};
  patience->Afficher();
  // ISVPatience is not a widget; the cast goes sideways to the window's other base.
  if (SurFormeAttenteMontree) SurFormeAttenteMontree(*dynamic_cast<QWidget*>(patience.get()));
  routine();
}

TRefPatience NouvellePatience(const String& texte) {
  // With the hook unset or answering null, the window keeps the predefined colours set by
  // Initialiser. It has no owner, so the counted reference returned here is what frees it.
  TSVbsSkinData* skin = HookSkinApplication ? HookSkinApplication(1) : nullptr;
  return TRefPatience(new TSVSkinPatience(nullptr, skin, SVPOInfinie, texte));
}

TRefPatience& EnCours() {
  static TRefPatience enCours;
  return enCours;
}

}  // namespace

void PatienterSkin(const String& texte, const std::function<void()>& routine) {
  ExecuterSousPatience(NouvellePatience(texte), routine);
}

void PatienterSkinAvecDonnee(const String& texte, const std::function<void()>& routine) {
  ExecuterSousPatience(NouvellePatience(texte), routine);
}

void PatienterSkinAvecSuivi(const String& texte, const std::function<void(void*)>& routine, void* donnee) {
  TRefPatience patience = NouvellePatience(texte);
  struct TFin {
    // Keeps the window of an enclosing tracked job alive and puts it back at the end, even after
    // an exception. An inner job thus sees its own window, and the outer job finds its own again
    // afterwards.
    TRefPatience ancienne;
    ~TFin() { EnCours() = ancienne; }
  } fin{EnCours()};
  EnCours() = patience;
  ExecuterSousPatience(patience, [&] { routine(donnee); });
}

// The pointer is not counted: code that keeps it beyond the job must hold it in a TRefPatience.
ISVPatience* PatienceEnCours() { return EnCours().get(); }

void MasquerPatienceGlobaleSkin() {
  // The QPointer becomes null by itself when the application destroys the window.
  if (PatienceGlobale) PatienceGlobale->Masquer();
}
