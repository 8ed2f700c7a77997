/*
 * Turns a message request into a skinned box, fills it, runs it and gives back its result. The
 * kind picks the box class, both for a hosted control, which is lent to the box's frame, and for a
 * plain text. The text boxes are built with or without a delay according to a wrapper template,
 * then handed to a common step that settles who frees them. The routines are reached through
 * hooks, so the installation must come first; the termination empties the queue of waiting boxes.
 */
#include "ui/skin/RoutinesMessages.h"

#include <QCoreApplication>
#include <QPointer>

#include "kernel/system/Dialogues.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/MessagesKit.h"
#include "ui/skin/EditeurRiche.h"
#include "ui/skin/PanelChoix.h"
#include "ui/skin/PanelTitre.h"
#include "ui/skin/PatienceSkin.h"

// --- The delay

std::uint32_t TSVCustomDelai::GetDelai() const { return minuterie_ ? minuterie_->Intervalle() : 0; }

void TSVCustomDelai::SetDelai(std::uint32_t ms) {
  if (!boite_) return;
  if (ms == 0) {
    minuterie_.reset();
    return;
  }
  // The timer is created at the first non-zero delay and kept for later changes; it belongs to
  // this object, so its callback cannot outlive this.
  if (!minuterie_) {
    minuterie_ = std::make_unique<TMinuterieBoucle>();
    minuterie_->SurTop = [this] { Expirer(); };
  }
  minuterie_->Arreter();
  // Periodic: a box whose delay passed while it waited closes at the next tick.
  minuterie_->Demarrer(ms);
}

void TSVCustomDelai::Expirer() {
  if (!boite_) return;
  // Closed by no button: its chosen button stays none.
  if (boite_->EnModal()) boite_->SetModalResult(1);
}

// --- The routines

TSVBDBoutons BoutonsDuMessage(std::uint8_t b) {
  // Built bit by bit: 0 gives an empty set. The OK test compares the whole byte, so BoutonAnnuler
  // | BoutonOk gives SVBCancel and SVBOK, but adding BoutonReessayer gives SVBCancel, SVBFermer
  // and SVBRetry.
  TSVBDBoutons e = 0;
  if (b & BoutonOui) e |= EnsembleBoutons({SVBYes});
  if (b & BoutonNon) e |= EnsembleBoutons({SVBNo});
  if (b & BoutonAnnuler) e |= EnsembleBoutons({SVBCancel});
  // OK is "Valider" beside Cancel alone, else "Fermer".
  if (b & BoutonOk) e |= EnsembleBoutons({b == (BoutonAnnuler | BoutonOk) ? SVBOK : SVBFermer});
  if (b & BoutonReessayer) e |= EnsembleBoutons({SVBRetry});
  if (b & BoutonOuiPourTous) e |= EnsembleBoutons({SVBYesToAll});
  if (b & BoutonNonPourTous) e |= EnsembleBoutons({SVBNoToAll});
  return e;
}

TSVbsSkinData* SkinMessages() { return HookSkinApplication ? HookSkinApplication(1) : nullptr; }

namespace {

bool EstInformation(std::uint8_t genre) { return genre == 0 || genre == 3; }
// The boxes of kinds 0, 1 and 3 are created without the title, so it goes into their message
// texts; the other kinds receive it at creation.
bool PorteTitreMessage(std::uint8_t genre) { return genre <= 1 || genre == 3; }

// A lent control: in the box's frame while the box shows, back with its
// former parent afterwards, whatever happened.
class TPret {
 public:
  // Place and visibility are noted before the change of parent, which hides a widget. isVisibleTo
  // gives the control's own state even when its former parent is hidden.
  TPret(QWidget& controle, QWidget& cadre) : controle_(&controle), parent_(controle.parentWidget()),
                                              place_(controle.geometry()), visible_(controle.isVisibleTo(parent_)) {
    controle.setParent(&cadre);
    controle.setGeometry(cadre.rect());
    controle.show();
  }
  ~TPret() {
    // The control may have been destroyed while the box was showing; there is then nothing to give
    // back.
    if (!controle_) return;
    controle_->setParent(parent_);
    controle_->setGeometry(place_);
    controle_->setVisible(visible_);
  }
  TPret(const TPret&) = delete;
  TPret& operator=(const TPret&) = delete;

 private:
  QPointer<QWidget> controle_;
  // Must stay declared before visible_, whose initialiser reads it.
  QPointer<QWidget> parent_;
  QRect place_;
  bool visible_;
};

std::unique_ptr<TSVCustomBoiteDeDialogue> BoiteHebergeante(std::uint8_t genre, TSVBDBoutons boutons,
                                                           const String& titre, TSVbsSkinData* skin) {
  const TFabriqueCadre cadre = FabriqueCadre<TSVFrame>();
  if (EstInformation(genre)) return TSVInformation::Creer(cadre, skin);
  if (genre == 1) return TSVConfirmation::Creer(boutons, cadre, skin);
  if (genre == 4) return TSVMrFiche::Creer(VersQString(titre), cadre, skin);
  return TSVCustomBoiteDeDialogue::Creer<TSVSkinBoiteDeDialogue>(boutons, VersQString(titre), cadre, nullptr, skin);
}

std::int32_t MontrerAvecControle(QWidget& controle, std::uint8_t genre, TSVBDBoutons boutons, const String& titre,
                                 bool modal) {
  auto boite = BoiteHebergeante(genre, boutons, titre, SkinMessages());
  // The client area takes the control's size first, because the loan then stretches the control to
  // the frame's rectangle.
  boite->SetClientHeight(controle.height());
  boite->SetClientWidth(controle.width());
  if (auto* message = dynamic_cast<TSVCustomMessage*>(boite.get())) message->HebergeControle = true;
  // Declared after the box and so destroyed before it: the control returns to its parent before
  // the box deletes its own children, even if Executer throws.
  TPret pret(controle, *boite->Cadre());
  boite->Executer(modal);
  return boite->Resultat();
}

// The box of a kind for a text, with its message title; `delai` gives the
// class that closes by itself.
template <template <class> class Enveloppe>
std::unique_ptr<TSVCustomBoiteDeDialogue> BoiteTexte(std::uint8_t genre, TSVBDBoutons boutons, const String& titre,
                                                     TSVbsSkinData* skin, ISVTextesMessage*& textes,
                                                     ISVDelaiMessage*& delai) {
  // Takes the box with its concrete type, which is needed to reach its texts and its delay, and
  // returns it as the base class. Both pointers lead into the box and are valid no longer than it
  // is.
  const auto faire = [&](auto boite) -> std::unique_ptr<TSVCustomBoiteDeDialogue> {
    textes = &boite->Textes();
    delai = Enveloppe<std::remove_reference_t<decltype(*boite)>>::Delai(*boite);
    return boite;
  };
  if (EstInformation(genre))
    return faire(CreerBoiteMessage<typename Enveloppe<TSVInformationNCheckBox>::Type>(skin));
  if (genre == 1)
    return faire(CreerBoiteMessage<typename Enveloppe<TSVConfirmationNCheckBox>::Type>(boutons, skin));
  if (genre == 4)
    return faire(CreerBoiteMessage<typename Enveloppe<TSVMrFicheNCheckBox>::Type>(VersQString(titre), skin));
  return faire(CreerBoiteMessage<typename Enveloppe<TSVSkinBoiteDeDialogueNCheckBox>::Type>(
      boutons, VersQString(titre), skin));
}

template <class B>
struct TSansDelai {
  using Type = B;
  static ISVDelaiMessage* Delai(B&) { return nullptr; }
};

template <class B>
struct TDelai {
  using Type = TAvecDelai<B>;
  static ISVDelaiMessage* Delai(B& boite) {
    auto* d = dynamic_cast<TAvecDelai<B>*>(&boite);
    return d ? &d->Delai() : nullptr;
  }
};

// The box handed to the wrapper already has the type TAvecDelai<B>; without this specialisation
// the cast would look for a delay wrapped twice.
template <class B>
struct TDelai<TAvecDelai<B>> : TDelai<B> {};

// Shows a box made for these routines: freed once closed, or left to the
// queue (which frees it after its turn). The result, 0 when queued.
std::int32_t Montrer(std::unique_ptr<TSVCustomBoiteDeDialogue> boite, bool modal) {
  auto* message = dynamic_cast<TSVCustomMessage*>(boite.get());
  if (message) message->LibererApresAffichage = true;
  boite->Executer(modal);
  // A queued box now belongs to the queue, so the pointer is released without deleting; otherwise
  // the box dies with this function, after its result is read.
  if (message && message->EnFile()) {
    boite.release();
    return 0;
  }
  return boite->Resultat();
}

}  // namespace

std::int32_t AfficherMessageSkin(bool afficher, const String& texte, const String& titre, std::uint8_t genre,
                                 std::uint8_t boutons, TObject* controle, bool modal) {
  // Nothing is created when the message is not to be shown: the caller gets a fixed result, 1 for
  // kinds 3 and 4 and 6 for the others.
  if (!afficher) return genre == 3 || genre == 4 ? 1 : 6;
  const TSVBDBoutons jeu = BoutonsDuMessage(boutons);
  // A wrapper whose control is null falls through to the text box. On the hosted path the text is
  // not used.
  if (auto* heberge = dynamic_cast<TControleHeberge*>(controle); heberge && heberge->Controle)
    return MontrerAvecControle(*heberge->Controle, genre, jeu, titre, modal);
  ISVTextesMessage* textes = nullptr;
  ISVDelaiMessage* delai = nullptr;
  auto boite = BoiteTexte<TSansDelai>(genre, jeu, titre, SkinMessages(), textes, delai);
  // The texts are set before showing, since a modal run returns after the box has closed and the
  // pointer does not outlive the box.
  if (PorteTitreMessage(genre)) textes->SetTitreMessage(VersQString(titre));
  textes->SetMessage(VersQString(texte));
  return Montrer(std::move(boite), modal);
}

// A delay of 0 or less starts no timer; the test also comes before the conversion to unsigned,
// where -1 would become a delay of 4294967295 ms.
void AfficherMessageAvecDelaiSkin(const String& texte, const String& titre, std::int32_t delaiMs,
                                  std::uint8_t genre, std::uint8_t boutons, bool afficherMaintenant) {
  ISVTextesMessage* textes = nullptr;
  ISVDelaiMessage* delai = nullptr;
  auto boite = BoiteTexte<TDelai>(genre, BoutonsDuMessage(boutons), titre, SkinMessages(), textes, delai);
  // The countdown starts now, before the box shows.
  if (delaiMs > 0 && delai) delai->SetDelai(std::uint32_t(delaiMs));
  if (PorteTitreMessage(genre)) textes->SetTitreMessage(VersQString(titre));
  textes->SetMessage(VersQString(texte));
  Montrer(std::move(boite), afficherMaintenant);
}

// The default help folder is set when none is set yet and an application object exists, because
// applicationDirPath depends on it.
void InstallerRoutinesSkin() {
  HookAfficherMessage = &AfficherMessageSkin;
  HookAfficherMessageAvecDelai = &AfficherMessageAvecDelaiSkin;
  HookAfficherMessagesEnAttente = &TSVCustomMessage::AfficherFile;
  HookAfficherConfirmationDeuxCases = [](const String& texte, const String& case1, const String& case2, bool& etat1,
                                         bool& etat2, const String& titre) {
    return DemanderConfirmation(texte, case1, case2, true, true, false, etat1, etat2, titre);
  };
  HookPatienterPendant = &PatienterSkin;
  HookPatienterPendantAvecDonnee = &PatienterSkinAvecDonnee;
  HookPatienterPendantAvecSuivi = &PatienterSkinAvecSuivi;
  HookMasquerPatienceGlobale = &MasquerPatienceGlobaleSkin;
  // Help pages: descriptions of ours beside the program's language files.
  if (DossierAide().empty() && QCoreApplication::instance())
    DossierAide() = DepuisQString(QCoreApplication::applicationDirPath() + QStringLiteral("/aide"));
  HookAfficherAide = &AfficherAideMFiche;
  HookTitreAide = &TitreAideMFiche;
}

void TerminerRoutinesSkin() {
  // Queued boxes were released by Montrer, so emptying the queue is what frees them.
  TSVCustomMessage::ViderFile();
  HookAfficherAide = nullptr;
  HookTitreAide = nullptr;
}
