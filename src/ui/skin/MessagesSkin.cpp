/*
 * Message boxes are shown one at a time here, and those that may wait go into a queue shared by
 * the whole program. Executer either shows a box or queues it; once no box is up, the queue is
 * drained by a loop or by a zero-delay timer. The queue holds plain pointers: it frees a box only
 * when LibererApresAffichage is set, and a box that is destroyed takes itself out. The rest sets
 * the look: each kind of message applies the common style and then its own title colour, title
 * picture and queueing rule, while the skinned general box follows the skin and the activation of
 * its window.
 */
#include "ui/skin/MessagesSkin.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <deque>

#include "database/translation/ChaineRessource.h"
#include "platform/ui/Images.h"
#include "platform/ui/Polices.h"
#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/PiecesKit.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/JeuxCouleurs.h"
#include "ui/skin/SkinData.h"

namespace {

const TChaineRessource kInformation("SVMessages", "SVMessagesInformation", "Information");
const TChaineRessource kConfirmation("SVMessages", "SVMessagesConfirmation", "Confirmation");

constexpr TColor kTitreInformation = 0x99CC99;   // light green
// TColor keeps red in its low byte: 0x9999CC is red CC, green 99 and blue 99, hence a light red.
constexpr TColor kTitreConfirmation = 0x9999CC;  // light red
constexpr TColor kTitreMrFiche = 0x77E4FC;       // light yellow

int g_affiches = 0;
// Exists only while boxes are waiting: the functions that take boxes out reset it once it is
// empty, so a null pointer means an empty queue and front() is not reached on an empty deque.
std::unique_ptr<std::deque<TSVCustomMessage*>> g_file;
bool g_vidangePrevue = false;

// Called by the destructor, so a box freed by its owner before its turn leaves no dangling pointer
// in the queue.
void OterDeLaFile(const TSVCustomMessage* boite) {
  if (!g_file) return;
  g_file->erase(std::remove(g_file->begin(), g_file->end(), boite), g_file->end());
  if (g_file->empty()) g_file.reset();
}

// The oldest queued box, taken out of the queue (null when none).
TSVCustomMessage* Suivante() {
  if (!g_file) return nullptr;
  TSVCustomMessage* boite = g_file->front();
  g_file->pop_front();
  if (g_file->empty()) g_file.reset();
  return boite;
}

// Shows a box taken from the queue, and frees it after its turn when asked.
std::int32_t MontrerDeLaFile(TSVCustomMessage* boite) {
  boite->Executer(true);
  const std::int32_t resultat = boite->Resultat();
  // A box asked to show again while it was up is back in the queue and must stay alive for that
  // second turn. When the flag is set the queue owns the box, so no smart pointer may hold it as
  // well.
  if (boite->LibererApresAffichage && !boite->EnFile()) delete boite;
  return resultat;
}

// Shows the queued boxes one after another while no message box is shown.
// One drain at a time: a box shown by it that closes leaves the next to
// this loop, so each box is freed before the next shows and a long queue
// neither nests calls nor keeps the closed boxes alive.
bool g_vidangeEnCours = false;

std::int32_t Vidanger() {
  // The value returned when no box is shown, because the queue is empty, a box is already up or
  // another drain is running. Otherwise the result is that of the last box shown.
  std::int32_t resultat = 2;
  if (g_vidangeEnCours) return resultat;
  g_vidangeEnCours = true;
  // The destructor lowers the flag even if showing a box throws; left raised, it would block every
  // later drain.
  struct TFin {
    ~TFin() { g_vidangeEnCours = false; }
  } fin;
  while (!TSVCustomMessage::EnCours())
    if (TSVCustomMessage* boite = Suivante())
      resultat = MontrerDeLaFile(boite);
    else
      break;
  return resultat;
}

// Once no message box is shown, the queue is shown at the next idle.
void PrevoirVidange() {
  // One pending timer is enough for several requests. Without an application object there is no
  // event loop to run it, so nothing is planned.
  if (g_vidangePrevue || !g_file || !QCoreApplication::instance()) return;
  g_vidangePrevue = true;
  QTimer::singleShot(0, QCoreApplication::instance(), [] {
    // Lowered before the boxes are shown, because AfficherFile returns only after they close and
    // new requests made meanwhile must be able to plan another drain.
    g_vidangePrevue = false;
    TSVCustomMessage::AfficherFile();
  });
}

}  // namespace

QString LegendeMessage(bool confirmation) {
  return VersQString(LoadResString(confirmation ? kConfirmation : kInformation)) + QStringLiteral(" - ") +
         QGuiApplication::applicationDisplayName();
}

// --- TSVCustomMessage

TSVCustomMessage::~TSVCustomMessage() { OterDeLaFile(this); }

void TSVCustomMessage::InitialiserBoite(TSVBDBoutons boutons, const QString& legende, const TFabriqueCadre& cadre,
                                        const QImage* image, TSVbsSkinData* skin) {
  // The base call comes first, since the style works on the title and client panels when they
  // exist. The size is computed last, with the style and the title picture in place.
  TSVCustomBoiteDeDialogue::InitialiserBoite(boutons, legende, cadre, image, skin);
  AppliquerStyleMessage();
  ChargerImageTitre();
  DimensionnerAuCadre();
}

const std::array<TColor, 7>& TSVCustomMessage::Couleurs() const {
  if (TSVbsSkinData* skin = const_cast<TSVCustomMessage*>(this)->SVSkinInformations().GetSVSkinData())
    return skin->SkinJeuxCouleurs().Couleurs;
  // A box without a skin takes the first predefined colour set.
  return JeuxCouleursPredefinis()[0].Couleurs;
}

void TSVCustomMessage::SetCouleurTitre(TColor couleur) {
  if (titre_) titre_->SetColor(couleur);
}

void TSVCustomMessage::AppliquerStyleMessage() {
  if (titre_) {
    // The common style turns the title's close button off; CreerInformation asks for it again
    // afterwards.
    titre_->SetBoutonFermer(false);
    titre_->setFont(PoliceEcran("Arial", 9, true));
    QPalette p = titre_->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    titre_->setPalette(p);
  }
  if (panelClient_) {
    panelClient_->SetColor(0xFFFFFF);
    panelClient_->Arrondi().SetRayonCourbure(Arrondi().RayonCourbure());
    panelClient_->Arrondi().SetCoinsArrondis(Arrondi().CoinsArrondis());
    // The radius and corners are copied from the box first, then the panel is set to follow its
    // parent's.
    panelClient_->Arrondi().SetParentRayonCourbure(true);
    panelClient_->Arrondi().SetParentCoinsArrondis(true);
    panelClient_->SetBorderWidth(6);
  }
  Arrondi().SetBordure(true);
  Arrondi().SetLargeurBordure(3);
  const auto& c = Couleurs();
  SetCouleurTitre(c[2]);
  SetColor(c[0]);
  Arrondi().CouleurBordure().SetCouleurActive(c[5]);
  Arrondi().CouleurBordure().SetCouleurInactive(c[5]);
  // Not waiting is the default. A kind of message that may be queued sets this to true after
  // calling this method, since the call resets it.
  AvecFileAttente = false;
}

void TSVCustomMessage::SurChangementSkin(TSVbsSkinData& skin) {
  const auto& c = skin.SkinJeuxCouleurs().Couleurs;
  // The title colour is left alone, so an information box keeps its green and a confirmation its
  // red when the skin changes.
  SetColor(c[0]);
  Arrondi().CouleurBordure().SetCouleurActive(c[5]);
  Arrondi().CouleurBordure().SetCouleurInactive(c[5]);
  CalculerPanelBoutons();
}

void TSVCustomMessage::FocaliserBoutonParDefaut() {
  // A box with only the close button focuses it, and any set that contains Yes focuses Yes.
  if (Boutons() == EnsembleBoutons({SVBFermer})) FocaliserBouton(SVBFermer);
  else if (Contient(Boutons(), SVBYes)) FocaliserBouton(SVBYes);
  // Otherwise no button has the focus, so that Enter chooses nothing.
  else setFocus();
}

void TSVCustomMessage::showEvent(QShowEvent* evenement) {
  TSVCustomBoiteDeDialogue::showEvent(evenement);
  // Done after the base handler and at each showing, so this choice of focus replaces whatever the
  // base has set.
  ProtegerQt([&] { FocaliserBoutonParDefaut(); });
}

bool TSVCustomMessage::EnFile() const {
  return g_file && std::find(g_file->begin(), g_file->end(), this) != g_file->end();
}

int TSVCustomMessage::NombreMessagesAffiches() { return g_affiches; }
std::size_t TSVCustomMessage::NombreEnFile() { return g_file ? g_file->size() : 0; }
bool TSVCustomMessage::FileExiste() { return g_file != nullptr; }

void TSVCustomMessage::Executer(bool modal) {
  // A box that hosts a control must be shown while its caller waits: it is
  // never queued.
  if ((EnCours() || !modal) && AvecFileAttente && !HebergeControle) {
    // A box holds one place in the queue at most; asking again while it waits changes nothing.
    if (EnFile()) return;
    if (!g_file) g_file = std::make_unique<std::deque<TSVCustomMessage*>>();
    g_file->push_back(this);
    // When another box is up, its closing takes care of the queue. When none is, as for a
    // non-modal request, nothing else would start it, so a drain is planned here.
    if (!EnCours()) PrevoirVidange();
    return;
  }
  ++g_affiches;
  struct TCompte {
    ~TCompte() { --g_affiches; }
  };
  {
    // The inner scope ends before the queue is drained, so the closed box no longer counts as
    // shown when the next one starts. The destructor also lowers the count if the dialog throws.
    TCompte compte;
    TSVCustomBoiteDeDialogue::Executer(true);
  }
  // For a box shown by the drain itself this returns at once, and the outer loop goes on with the
  // next.
  if (AvecFileAttente) Vidanger();
  if (g_file && g_file->empty()) g_file.reset();
  // Covers a box that does not queue, such as a confirmation: messages that arrived while it was
  // up are shown from the event loop, after its caller has received the answer.
  if (!EnCours()) PrevoirVidange();
}

std::int32_t TSVCustomMessage::AfficherFile() { return Vidanger(); }

void TSVCustomMessage::ViderFile() {
  // Suivante takes the box out before it is deleted, so its destructor finds nothing left to
  // remove. Boxes without the flag are only forgotten and stay with their owner.
  while (TSVCustomMessage* boite = Suivante())
    if (boite->LibererApresAffichage) delete boite;
}

// --- Information, confirmation, mascot

void TSVMessagesInformations::CreerInformation(const QString& legende, const TFabriqueCadre& cadre,
                                               TSVbsSkinData* skin) {
  InitialiserBoite(EnsembleBoutons({SVBFermer}), legende, cadre, nullptr, skin);
  // Must follow InitialiserBoite, whose style step has just turned the title's close button off.
  SetBoutonFermerTitre(true);
}

void TSVMessagesInformations::FocaliserBoutonParDefaut() { FocaliserBouton(SVBFermer); }

void TSVCustomInformation::AppliquerStyleMessage() {
  TSVMessagesInformations::AppliquerStyleMessage();
  SetCouleurTitre(kTitreInformation);
  // Set after the base call, which resets it to false. An information asks nothing, so it can wait
  // its turn behind another box.
  AvecFileAttente = true;
}

void TSVCustomInformation::ChargerImageTitre() { SetImage(ChargerImage("MessageInformationIcone")); }

std::unique_ptr<TSVInformation> TSVInformation::Creer(const TFabriqueCadre& cadre, TSVbsSkinData* skin) {
  auto boite = std::make_unique<TSVInformation>();
  boite->CreerInformation(LegendeMessage(false), cadre, skin);
  return boite;
}

void TSVcustomConfirmation::AppliquerStyleMessage() {
  TSVCustomMessage::AppliquerStyleMessage();
  SetCouleurTitre(kTitreConfirmation);
  // A confirmation is shown at once, even over another message, because its caller needs the
  // answer when Executer returns.
  AvecFileAttente = false;
}

void TSVcustomConfirmation::ChargerImageTitre() { SetImage(ChargerImage("MessageConfirmationIcone")); }

std::unique_ptr<TSVConfirmation> TSVConfirmation::Creer(TSVBDBoutons boutons, const TFabriqueCadre& cadre,
                                                        TSVbsSkinData* skin) {
  auto boite = std::make_unique<TSVConfirmation>();
  boite->InitialiserBoite(boutons, LegendeMessage(true), cadre, nullptr, skin);
  return boite;
}

void TSVCustomMrFiche::AppliquerStyleMessage() {
  TSVMessagesInformations::AppliquerStyleMessage();
  SetCouleurTitre(kTitreMrFiche);
  AvecFileAttente = false;
}

void TSVCustomMrFiche::ChargerImageTitre() {
  // The fourth picture of the mascot's strip of 18 x 18 pictures.
  SetImage(ImageTransparente(ChargerImage("MonsieurFiche").copy(3 * 18, 0, 18, 18)));
  DimensionnerAuCadre();
}

std::unique_ptr<TSVMrFiche> TSVMrFiche::Creer(const QString& legende, const TFabriqueCadre& cadre,
                                              TSVbsSkinData* skin) {
  auto boite = std::make_unique<TSVMrFiche>();
  boite->CreerInformation(legende, cadre, skin);
  return boite;
}

// --- The skinned general box

void TSVCustomSkinBoiteDeDialogue::InitialiserBoite(TSVBDBoutons boutons, const QString& legende,
                                                    const TFabriqueCadre& cadre, const QImage* image,
                                                    TSVbsSkinData* skin) {
  TSVBoiteDeDialogueGenerale::InitialiserBoite(boutons, legende, cadre, nullptr, skin);
  // The base was given no picture, so the caller's is set here, and only when there is one.
  if (image) SetImage(*image);
  if (skin) {
    SetColor(skin->Couleur(0));
    // Only the active border colour follows the skin in this box; the message boxes above set the
    // inactive one too.
    Arrondi().CouleurBordure().SetCouleurActive(skin->Couleur(5));
  }
}

TSVCustomPanelTitre* TSVCustomSkinBoiteDeDialogue::CreerPanelTitre() {
  auto* titre = new TSVSkinPanelTitreDlg(this);
  titre->setFont(PoliceEcran("Arial", 9));
  return titre;
}

void TSVCustomSkinBoiteDeDialogue::SurChangementSkin(TSVbsSkinData& skin) {
  SetColor(skin.Couleur(0));
  Arrondi().CouleurBordure().SetCouleurActive(skin.Couleur(5));
  CalculerPanelBoutons();
}

void TSVCustomSkinBoiteDeDialogue::changeEvent(QEvent* evenement) {
  TSVBoiteDeDialogueGenerale::changeEvent(evenement);
  if (evenement->type() != QEvent::ActivationChange) return;
  // The cast gives null when there is no title or it is of another class. Comparing the states
  // first avoids a repaint when the title already shows the right one.
  if (auto* titre = dynamic_cast<TSVSkinPanelTitreDlg*>(titre_); titre && titre->Active() != isActiveWindow()) {
    titre->SetActive(isActiveWindow());
    update();
  }
}
