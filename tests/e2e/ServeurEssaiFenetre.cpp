// The server program with its window (run with --fenetre) and every module
// it installs, the subjects' executor put behind one of its own, whose
// command opens a modal box from inside the request handler (every code it
// does not take goes on to the subjects' module):
// the code 0x800E0F10 with the value V shows a box for V milliseconds (on
// the loop's clock), then answers. The box's life is written on standard
// output, after the "PRET" line: "boite ouverte" once it shows, "boite
// fermee R" with its modal result once it is gone (1 when its time ran out,
// 2 when the program's end closed it). The code 0x800E0F11 with the value V
// asks the system's message that closes by itself after V milliseconds,
// through the message hook as any layer does: "message ouvert" once the
// skinned message box shows (with its class and caption), then "cadre du
// message : x y width height" (its place on the screen), "message ferme"
// once the call has returned. The code 0x800E0F12 opens the main window's
// connected-users window and drives it as a user does: it writes one line
// per row ("ligne <code> <user>"), clicks the rows of the user "PRF", sends
// them the text "Salle 12" typed in the memo window with Enter, disconnects
// them after one confirmation answered yes ("confirmation" once asked),
// then closes the window ("connectes fermee").
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstring>

#include "app/ProgrammeServeur.h"
#include "app/window/FenetrePrincipale.h"
#include "app/window/FicheMemo.h"
#include "app/window/ListeUtilisateursConnectes.h"
#include "app/window/ProgrammeFenetre.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/ContextePlanning.h"
#include "planning/entities/ModulesPlanningEntites.h"
#include "platform/ui/BoucleModale.h"
#include "platform/ui/MinuterieBoucle.h"
#include "platform/ui/TexteQt.h"
#include "kernel/system/Dialogues.h"
#include "ui/skin/BoiteDialogue.h"
#include "ui/skin/CadreMessage.h"
#include "ui/kit/ListeChaines.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/Memos.h"
#include "platform/loop/Horloge.h"

namespace {

TExecuteurCommande matieres;

// Writes the caption of each dialog box as it shows.
class TTemoinBoites : public QObject {
 protected:
  bool eventFilter(QObject* objet, QEvent* e) override {
    if (e->type() == QEvent::Show)
      if (auto* boite = dynamic_cast<TSVCustomBoiteDeDialogue*>(objet)) {
        const char* classe = dynamic_cast<TSVInformationNCheckBox*>(boite) ? "information" : "autre";
        std::printf("message ouvert : %s : %s\n", classe, boite->Caption().toUtf8().constData());
        const QRect cadre = boite->frameGeometry();
        std::printf("cadre du message : %d %d %d %d\n", cadre.x(), cadre.y(), cadre.width(), cadre.height());
        std::fflush(stdout);
      }
    return false;
  }
};

// A press and a release of the left button at a point of the widget.
void Cliquer(QWidget& w, QPoint p) {
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, QPointF(p), w.mapToGlobal(QPointF(p)), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
  }
}
void Cliquer(QWidget& w) { Cliquer(w, w.rect().center()); }

// Runs an action from the loop once a window of class F shows.
template <class F>
class TQuandMontree : public QObject {
 public:
  explicit TQuandMontree(std::function<void(F&)> action) : action_(std::move(action)) { qApp->installEventFilter(this); }
  ~TQuandMontree() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* objet, QEvent* e) override {
    if (e->type() == QEvent::Show && action_)
      if (auto* f = dynamic_cast<F*>(objet)) {
        auto action = std::move(action_);
        action_ = nullptr;
        QPointer<QWidget> garde(f);
        QMetaObject::invokeMethod(
            this, [action, garde, f] { if (garde) action(*f); }, Qt::QueuedConnection);
      }
    return false;
  }

 private:
  std::function<void(F&)> action_;
};

void Ecrire(const std::string& ligne) {
  std::printf("%s\n", ligne.c_str());
  std::fflush(stdout);
}

bool PiloterConnectes() {
  TFenetrePrincipale* principale = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = dynamic_cast<TFenetrePrincipale*>(w)) principale = f;
  if (!principale) return false;
  TQuandMontree<TFicheMemo> memo([](TFicheMemo& f) {
    f.MemoTexte().setPlainText("Salle 12");
    QKeyEvent entree(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(&f.MemoTexte(), &entree);
  });
  TQuandMontree<TFormListeUtilisateursConnectes> connectes([](TFormListeUtilisateursConnectes& f) {
    TModeleUtilisateursConnectes& m = f.Modele();
    TZytStringList& liste = f.Liste();
    for (std::int32_t l = 0; l < m.Lignes(); ++l) {
      Ecrire("ligne " + Cp1252VersUtf8(m.TexteCellule(l, 3, Now())) + " " + Cp1252VersUtf8(m.TexteCellule(l, 4, Now())));
      if (m.TexteCellule(l, 3, Now()) == "PRF") Cliquer(*liste.viewport(), liste.RectangleCellule(2, l + 1).center());
    }
    Cliquer(f.BtnEnvoyerMessage());
    const THookAfficherMessage avant = HookAfficherMessage;
    HookAfficherMessage = [](bool, const String&, const String&, std::uint8_t, std::uint8_t, TObject*, bool) {
      Ecrire("confirmation");
      return mrOui;
    };
    Cliquer(f.BtnDeconnecter());
    HookAfficherMessage = avant;
    Cliquer(f.OkButton());
  });
  principale->AfficherConnectes();
  Ecrire("connectes fermee");
  return true;
}

bool ExecuterBoite(std::uint32_t code, std::uint32_t valeur, std::uint32_t taille, const std::uint8_t* octets) {
  if (code == CodeCommande(MC_Matiere, 0x0F12)) return PiloterConnectes();
  if (code == CodeCommande(MC_Matiere, 0x0F11)) {
    TTemoinBoites temoin;
    qApp->installEventFilter(&temoin);
    AfficherMessageAvecDelai("Un message ouvert par une requete", "Essai", std::int32_t(valeur),
                             GenreMessageInformation2, BoutonOk, true);
    qApp->removeEventFilter(&temoin);
    std::printf("message ferme\n");
    std::fflush(stdout);
    return true;
  }
  if (code != CodeCommande(MC_Matiere, 0x0F10)) return matieres ? matieres(code, valeur, taille, octets) : false;
  QWidget boite;
  boite.setObjectName("BoiteEssai");
  boite.setWindowTitle("Boite d'essai");
  auto* disposition = new QVBoxLayout(&boite);
  disposition->addWidget(new QLabel("Une boite ouverte par une requete", &boite));
  TBoucleModale modale;
  TMinuterieBoucle minuterie;
  minuterie.SurTop = [&] { modale.DefinirResultat(1); };
  minuterie.Demarrer(valeur, true);
  std::printf("boite ouverte\n");
  std::fflush(stdout);
  const std::int32_t resultat = modale.Executer(boite);
  std::printf("boite fermee %d\n", int(resultat));
  std::fflush(stdout);
  return resultat == 1;
}

void Demarrer() {
  matieres = ContextePlanning().Commandes.Executeur(MC_Matiere);
  ContextePlanning().Commandes.EnregistrerExecuteur(MC_Matiere, &ExecuterBoite);
}
void Arreter() {
  ContextePlanning().Commandes.EnregistrerExecuteur(MC_Matiere, matieres);
  matieres = {};
}

const TModule kModulesTables[] = {{"BoiteEssai", &Demarrer, &Arreter, false, false}};

// The program's own planning layer, then the box's executor in front of
// the subjects' own.
void InstallerPlanning(TExecuteurModules& modules) {
  InstallerModulesPlanning(modules);
  modules.Initialiser(kModulesTables);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strncmp(argv[1], kOptionFenetre, std::strlen(kOptionFenetre)) == 0)
    return ExecuterProgrammeFenetre(argc, argv, &InstallerPlanning);
  return ExecuterProgrammeServeur(argc, argv, &InstallerPlanning);
}
