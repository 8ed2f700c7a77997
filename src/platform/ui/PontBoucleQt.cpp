#include "platform/ui/PontBoucleQt.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <climits>
#include <utility>
#include <vector>

#include "platform/ui/ProtectionQt.h"

namespace {

TPontBoucleQt* g_pont = nullptr;

// What a person does with the keyboard and the mouse; moves and hovering
// start nothing and are left to pass.
bool EstEntreeUtilisateur(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The Qt objects of the bridge, and the filter that holds input during waits.
class TPontBoucleQt::TInterne : public QObject {
 public:
  explicit TInterne(TPontBoucleQt& pont) : pont_(pont) {}

  bool eventFilter(QObject* cible, QEvent* evenement) override {
    if (pont_.profondeurAttente_ == 0 || !EstEntreeUtilisateur(evenement->type())) return false;
    if (pont_.profondeurAttente_ == pont_.profondeurOuverte_ && DeLaFenetreOuverte(cible)) return false;
    retenues.push_back({QPointer<QObject>(cible), std::unique_ptr<QEvent>(evenement->clone())});
    return true;
  }

  void Relacher() {
    // Posted, not sent: each one is handled by the loop that runs next, in
    // the order it came. Released only when Qt is about to sleep outside
    // any wait: a server wait is a run of Qt turns with passes between them,
    // and handing input over at the end of one turn would start it inside
    // the wait.
    auto evenements = std::exchange(retenues, {});
    for (auto& [cible, evenement] : evenements)
      if (cible) QCoreApplication::postEvent(cible, evenement.release());
  }

  // The open window: the last one opened that still shows.
  QWidget* FenetreOuverte() {
    while (!ouvertes.empty() && !(ouvertes.back() && ouvertes.back()->isVisible())) ouvertes.pop_back();
    return ouvertes.empty() ? nullptr : ouvertes.back().data();
  }

  // Input reaches a widget through its native window first, then the
  // widget itself: both belong to the open window.
  bool DeLaFenetreOuverte(QObject* cible) {
    QWidget* ouverte = FenetreOuverte();
    if (!ouverte || !cible) return false;
    if (cible->isWidgetType()) return static_cast<QWidget*>(cible)->window() == ouverte;
    return cible->isWindowType() && ouverte->windowHandle() == cible;
  }

  TPontBoucleQt& pont_;
  std::vector<QPointer<QWidget>> ouvertes;
  std::unique_ptr<QSocketNotifier> notificateur;
  std::unique_ptr<QTimer> reveil;
  std::int64_t echeanceArmee = -1;  // the loop clock's time the wake-up is armed for
  std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> retenues;
};

TPontBoucleQt::TPontBoucleQt(TBoucleMessages& boucle) : boucle_(boucle), interne_(std::make_unique<TInterne>(*this)) {
  g_pont = this;
  // A box that closes must never end the server.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  interne_->notificateur =
      std::make_unique<QSocketNotifier>(boucle_.DescripteurAttente(), QSocketNotifier::Read);
  QObject::connect(interne_->notificateur.get(), &QSocketNotifier::activated, interne_.get(), [this] { Passe(); });
  interne_->reveil = std::make_unique<QTimer>();
  interne_->reveil->setSingleShot(true);
  // A coarse timer may fire up to 5 % early: the loop's timers fall due on the dot.
  interne_->reveil->setTimerType(Qt::PreciseTimer);
  QObject::connect(interne_->reveil.get(), &QTimer::timeout, interne_.get(), [this] { Passe(); });
  qApp->installEventFilter(interne_.get());
  // Whatever ran outside a pass (a click that starts a loop timer) is seen
  // before Qt sleeps: the wake-up follows the loop's next due time, and the
  // input held by a server wait that has ended is handed over.
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                   interne_.get(), [this] {
                     if (profondeurAttente_ == 0 && !interne_->retenues.empty()) interne_->Relacher();
                     // What a click wrote to a connection leaves before Qt sleeps.
                     boucle_.AvantAttente();
                     Armer();
                   });
  boucle_.DefinirAttente([this](int delaiMs) { Attendre(delaiMs); });
}

TPontBoucleQt::~TPontBoucleQt() {
  boucle_.DefinirAttente(nullptr);
  if (qApp) qApp->removeEventFilter(interne_.get());
  interne_->retenues.clear();
  if (g_pont == this) g_pont = nullptr;
}

TPontBoucleQt* TPontBoucleQt::Courant() { return g_pont; }

void TPontBoucleQt::DefinirApresPasse(std::function<void()> routine) { apresPasse_ = std::move(routine); }

std::size_t TPontBoucleQt::EntreesRetenues() const { return interne_->retenues.size(); }

void TPontBoucleQt::Passe() {
  // The wake-up is armed again when Qt next sleeps.
  if (suspension_ > 0) return;
  // A pass that Qt's own loop runs outside every wait: the waits are over.
  if (profondeurAttente_ == 0 && !interne_->retenues.empty()) interne_->Relacher();
  if (!boucle_.Termine()) {
    ++passes_;
    boucle_.TraiterMessages();
    if (apresPasse_) ProtegerQt(apresPasse_);
  }
  if (boucle_.Termine()) {
    interne_->reveil->stop();
    interne_->echeanceArmee = -1;
    QCoreApplication::exit(boucle_.CodeSortie());
    return;
  }
  interne_->echeanceArmee = -1;  // the pass may have changed every timer
  Armer();
}

void TPontBoucleQt::Armer() {
  if (boucle_.Termine()) return;
  const std::int64_t delai = boucle_.MessagesEnAttente() ? 0 : boucle_.DelaiProchainTimer();
  if (delai < 0) {
    interne_->reveil->stop();
    interne_->echeanceArmee = -1;
    return;
  }
  // Armed again only when the due time moved: Qt sleeps often.
  const std::int64_t echeance = boucle_.HorlogeBoucle().Maintenant() + delai;
  if (interne_->reveil->isActive() && echeance == interne_->echeanceArmee) return;
  interne_->echeanceArmee = echeance;
  interne_->reveil->start(int(std::min<std::int64_t>(delai, INT_MAX)));
}

void TPontBoucleQt::Attendre(int delaiMs) {
  struct TProfondeur {
    TPontBoucleQt& pont;
    explicit TProfondeur(TPontBoucleQt& p) : pont(p) { ++pont.profondeurAttente_; }
    ~TProfondeur() { --pont.profondeurAttente_; }
  } profondeur(*this);
  QTimer butee;
  butee.setSingleShot(true);
  butee.setTimerType(Qt::PreciseTimer);
  QEventLoop::ProcessEventsFlags options = QEventLoop::ExcludeUserInputEvents;
  if (delaiMs != 0) options |= QEventLoop::WaitForMoreEvents;
  if (delaiMs > 0) butee.start(delaiMs);
  QCoreApplication::processEvents(options);
}

void TPontBoucleQt::TraiterEvenementsFenetres() {
  const bool ouverte = interne_->FenetreOuverte() != nullptr;
  struct TSuspension {
    TPontBoucleQt& pont;
    int ouverteAvant;
    TSuspension(TPontBoucleQt& p, bool ouverte) : pont(p), ouverteAvant(p.profondeurOuverte_) {
      ++pont.suspension_;
      ++pont.profondeurAttente_;
      pont.profondeurOuverte_ = ouverte ? pont.profondeurAttente_ : -1;
    }
    ~TSuspension() {
      pont.profondeurOuverte_ = ouverteAvant;
      --pont.profondeurAttente_;
      --pont.suspension_;
    }
  } suspension(*this, ouverte);
  // With a window open, the desktop's input is read (the filter holds what
  // is not the open window's); otherwise it stays in Qt's queue.
  QEventLoop::ProcessEventsFlags options = QEventLoop::ExcludeSocketNotifiers;
  if (!ouverte) options |= QEventLoop::ExcludeUserInputEvents;
  QCoreApplication::processEvents(options);
}

void TPontBoucleQt::OuvrirEntree(QWidget& fenetre) {
  FermerEntree(fenetre);
  interne_->ouvertes.emplace_back(&fenetre);
}

void TPontBoucleQt::FermerEntree(const QWidget& fenetre) {
  std::erase_if(interne_->ouvertes, [&](const QPointer<QWidget>& f) { return !f || f.data() == &fenetre; });
}

int TPontBoucleQt::Executer() {
  if (!boucle_.Termine()) {
    // The first pass at once: what was posted before Qt ran waits for it.
    interne_->reveil->start(0);
    QApplication::exec();
  }
  boucle_.ExecuterTraitementFin();
  return boucle_.CodeSortie();
}
