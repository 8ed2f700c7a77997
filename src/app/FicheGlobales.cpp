#include "app/FicheGlobales.h"

#include <algorithm>
#include <cmath>

#include "app/ApplicationSorvane.h"
#include "app/FormServeurPrincipalNouveau.h"
#include "database/translation/Dictionnaire.h"
#include "kernel/system/Dialogues.h"
#include "kernel/values/DomaineHebdomadaire.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetGlobales.h"
#include "network/bases/NetSessionDeTravail.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/ReglagesBase.h"
#include "platform/loop/Horloge.h"

VR_CLASSE_IMPL(TFicheGlobales)

TFicheGlobales* FicheGlobales = nullptr;

namespace {

constexpr WPARAM kTimerClotureAuto = 1;
constexpr WPARAM kTimerJournal = 2;

// Weekday of a date, 1 (Monday) to 7: day 2 of the calendar was a Monday.
int JourDeLaSemaine(TDateTime date) {
  const auto jours = std::int64_t(std::floor(date)) - 2;
  return int(((jours % 7) + 7) % 7) + 1;
}

// The date of weekday `jour` in week `semaine` counted from `debut`.
TDateTime DateJourDeSemaine(int jour, int semaine, TDateTime debut) {
  const TDateTime memeSemaine = std::floor(debut) + (jour - JourDeLaSemaine(debut));
  return memeSemaine + 7.0 * (semaine - 1);
}

}  // namespace

// The journal's timer: one of the module's loop timers, which the journal
// arms for the next day and stops.
class TFicheGlobales::TMinuterieJournal : public IMinuterieJournal {
 public:
  explicit TMinuterieJournal(TFicheGlobales& fiche) : fiche_(fiche) {}
  void Arreter() override {
    fiche_.boucle_.KillTimer(fiche_.fenetre_, kTimerJournal);
    fiche_.intervalleJournal_ = 0;
  }
  void Armer(std::uint32_t intervalleMs) override {
    fiche_.boucle_.SetTimer(fiche_.fenetre_, kTimerJournal, intervalleMs);
    fiche_.intervalleJournal_ = intervalleMs;
  }

 private:
  TFicheGlobales& fiche_;
};

TFicheGlobales::TFicheGlobales(TFormServeurPrincipalNouveau* fichePrincipale, TBoucleMessages& boucle)
    : fichePrincipale_(fichePrincipale), boucle_(boucle) {
  fenetre_ = boucle_.CreerFenetre([this](TMessage& message) { SurTimer(message); });
  FichierZyt.OnCharge = [this] {
    if (fichePrincipale_) fichePrincipale_->FichierZytCharge(FichierZyt);
    // A base loaded has its weeks closed and its timer armed; none, no timer.
    if (FichierZyt.Charge)
      PlanifierClotureAuto();
    else
      ArmerClotureAuto(0);
  };
  FichierZyt.OnNomFichier = [this] {
    if (fichePrincipale_) fichePrincipale_->FichierZytNomFichier(FichierZyt);
  };
  FichierZyt.OnModifie = FichierZyt.OnNomFichier;
  FiltreBases = TraduireCle("EcranSupBases") + " Smp (*.Smp)|*.Smp";
  minuterieJournal_ = std::make_unique<TMinuterieJournal>(*this);
  EtatJournal().Minuterie = minuterieJournal_.get();
  FicheGlobales = this;
  // Bases made later are followed as the application makes them.
  if (::NetBaseExiste(0)) SuivreBase(ObtenirNetBase(0));
}

TFicheGlobales::~TFicheGlobales() {
  if (FicheGlobales == this) FicheGlobales = nullptr;
  if (EtatJournal().Minuterie == minuterieJournal_.get()) EtatJournal().Minuterie = nullptr;
  FichierZyt.OnCharge = nullptr;
  FichierZyt.OnNomFichier = nullptr;
  FichierZyt.OnModifie = nullptr;
  boucle_.DetruireFenetre(fenetre_);
}

void TFicheGlobales::SuivreBase(TNetBase* base) {
  if (base) SAbonnerA(base, {EvenementSessionDeTravail});
}

void TFicheGlobales::DebuterSessionDeTravail() {
  if (TNetBase* base = ObtenirNetBase(GlobalesBase().NumeroBaseCourante)) base->Session().Debuter();
}

void TFicheGlobales::TerminerSessionDeTravail() {
  TNetBase* base = ObtenirNetBase(GlobalesBase().NumeroBaseCourante);
  if (!base) {
    ContextePlanning().Parametres.Modifie = false;
    return;
  }
  // The base was just written: the end of its session may clear the
  // parameters' change too.
  sauvegardeEnCours_ = true;
  try {
    base->Session().Terminer();
  } catch (...) {
    sauvegardeEnCours_ = false;
    throw;
  }
  sauvegardeEnCours_ = false;
  // Written with the base, also when no session ran (a base served writes
  // each change at once and never begins one).
  ContextePlanning().Parametres.Modifie = false;
}

bool TFicheGlobales::ModificationsNonEnregistrees() {
  if (!FichierZyt.Charge) return false;
  TNetBase* base = ObtenirNetBase(GlobalesBase().NumeroBaseCourante);
  return (base && base->Session().EstActive()) || ContextePlanning().Parametres.Modifie;
}

bool TFicheGlobales::RecevoirEvenement(TObject* emetteur, TypeEventId id, TObject* parametre) {
  if (id != EvenementSessionDeTravail) return TObjetAbonne::RecevoirEvenement(emetteur, id, parametre);
  ISessionDeTravail* session = parametre ? Supports<ISessionDeTravail>(parametre) : nullptr;
  if (!session) return true;
  const bool active = session->EstActive();
  // Only a save clears the parameters' change with the session's: a session
  // ended by anything else must not drop a parameter change still unsaved.
  if (!active && sauvegardeEnCours_) ContextePlanning().Parametres.Modifie = false;
  FichierZyt.DefinirModifie(active);
  return true;
}

bool TFicheGlobales::ChoisirRepertoire(String& dossier, const String& titre, TObject*, const String& bouton) {
  String choisi = dossier;
  if (!ChoisirRepertoireDialogue(titre, bouton, choisi)) return false;
  dossier = choisi;
  return true;
}

bool TFicheGlobales::DialogueOuvrirBase(const String& dossier, String& chemin) {
  String choisi;
  if (!DialogueOuvrir(String(), FiltreBases, dossier, choisi)) return false;
  chemin = choisi;
  return true;
}

bool TFicheGlobales::DialogueEnregistrerBase(const String& nomFichier, const String& dossier, String& chemin) {
  String choisi;
  if (!DialogueEnregistrer(String(), nomFichier, dossier, choisi)) return false;
  chemin = choisi;
  return true;
}

TDateTime TFicheGlobales::DateClotureSuivante() const {
  const TDateTime debut = ContextePlanning().Parametres.PremiereDate;
  const int semaine = std::max(1, TMethodesCalendrier::NumeroSemaine(false, Now(), debut));
  return DateJourDeSemaine(1, semaine + 1, debut);
}

void TFicheGlobales::PlanifierClotureAuto() {
  ArmerClotureAuto(0);
  if (!FichierZyt.Charge) return;
  TReglagesBase(ContextePlanning()).CloturerSemainesEcoulees();
  // One hour into the next week's first day.
  const double ms = (DateClotureSuivante() - Now()) * 86400000.0 + 3600000.0;
  ArmerClotureAuto(std::uint32_t(std::clamp(ms, 1.0, 4294967295.0)));
}

void TFicheGlobales::ArmerClotureAuto(std::uint32_t intervalleMs) {
  intervalleClotureAuto_ = intervalleMs;
  if (intervalleMs == 0)
    boucle_.KillTimer(fenetre_, kTimerClotureAuto);
  else
    boucle_.SetTimer(fenetre_, kTimerClotureAuto, intervalleMs);
}

void TFicheGlobales::SurTimer(TMessage& message) {
  if (message.Msg != WM_TIMER) return;
  switch (message.WParam) {
    case kTimerClotureAuto:
      ArmerClotureAuto(0);
      PlanifierClotureAuto();
      break;
    case kTimerJournal:
      minuterieJournal_->Arreter();
      ChangerJourJournal();
      break;
    default:
      break;
  }
}
