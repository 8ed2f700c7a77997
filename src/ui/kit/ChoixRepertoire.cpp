/*
 * Runs the modal dialogs that choose a folder, a file to open or a file to save, and converts
 * paths between the program's cp1252 strings and Qt's. The folder chooser reworks Qt's own file
 * dialog: it hides the file fields and puts its own action button in charge. Each move or
 * selection recomputes FullPath, selection_ and the button's enabled state from the widgets, and
 * the click recomputes them once more before closing. Callers get a path only when the user
 * accepts.
 */
#include "ui/kit/ChoixRepertoire.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QListView>

#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"

namespace {

QString VersChemin(const String& s) { return QString::fromStdString(Cp1252VersUtf8(s)); }
String DepuisChemin(const QString& s) { return Utf8VersCp1252(s.toStdString()); }

}  // namespace

QStringList FiltresQt(const String& filtre) {
  QStringList morceaux = VersQString(filtre).split(QLatin1Char('|'));
  QStringList filtres;
  for (qsizetype i = 0; i + 1 < morceaux.size(); i += 2) {
    QString motif = morceaux[i + 1];
    motif.replace(QLatin1Char(';'), QLatin1Char(' '));
    QString texte = morceaux[i];
    // Qt reads the pattern from the text's parentheses: the text keeps its
    // own, the pattern is given once more.
    filtres << texte + QStringLiteral(" (") + motif + QStringLiteral(")");
  }
  return filtres;
}

TChoixRepertoireDialog::TChoixRepertoireDialog(QWidget* proprietaire) : QFileDialog(proprietaire) {
  setObjectName(QStringLiteral("ChoixRepertoireDialog"));
  // The child widgets searched for below exist only in Qt's own dialog, not in the system's.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setFileMode(QFileDialog::Directory);
  setAcceptMode(QFileDialog::AcceptOpen);
  setSizeGripEnabled(false);
  // The action button takes the accept button's place.
  auto* boutons = findChild<QDialogButtonBox*>();
  if (boutons) {
    if (QPushButton* accepter = boutons->button(QDialogButtonBox::Open)) accepter->hide();
    if (QPushButton* accepter = boutons->button(QDialogButtonBox::Save)) accepter->hide();
    // With ActionRole the button box neither accepts nor rejects on a click, so closing is left to
    // ValiderRepertoire.
    bouton_ = boutons->addButton(QString(), QDialogButtonBox::ActionRole);
  } else {
    bouton_ = new QPushButton(this);
  }
  bouton_->setObjectName(QStringLiteral("ButtonAction"));
  bouton_->setDefault(true);
  MasquerChampsFichier();
  connect(bouton_, &QPushButton::clicked, this, [this] { ProtegerQt([this] { ValiderRepertoire(); }); });
  connect(this, &QFileDialog::currentChanged, this, [this](const QString&) { ProtegerQt([this] { SelectionChangee(); }); });
  connect(this, &QFileDialog::directoryEntered, this,
          [this](const QString& d) { ProtegerQt([&] { RepertoireChange(d); }); });
  // A selection can change or be cleared while the current item stays the same, so currentChanged
  // alone would miss cases.
  if (auto* liste = findChild<QListView*>(QStringLiteral("listView")))
    connect(liste->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { ProtegerQt([this] { SelectionChangee(); }); });
  // Fills FullPath before any signal arrives. It must come after bouton_ is created, since
  // SelectionChangee uses it unchecked.
  RepertoireChange(directory().absolutePath());
}

void TChoixRepertoireDialog::MasquerChampsFichier() {
  // Only folders are chosen here: no file name, no file type, and the
  // action button in place of the dialog's own accept button.
  for (const char* nom : {"fileNameEdit", "fileNameLabel", "fileTypeCombo", "fileTypeLabel"})
    if (auto* champ = findChild<QWidget*>(QString::fromLatin1(nom))) champ->hide();
  if (auto* boutons = findChild<QDialogButtonBox*>())
    for (QAbstractButton* b : boutons->buttons())
      if (b != bouton_ && boutons->buttonRole(b) == QDialogButtonBox::AcceptRole) b->hide();
}

// Hides the fields again at each show, once the base class has done its own work.
void TChoixRepertoireDialog::showEvent(QShowEvent* evenement) {
  QFileDialog::showEvent(evenement);
  ProtegerQt([this] { MasquerChampsFichier(); });
}

void TChoixRepertoireDialog::RepertoireChange(const QString&) { SelectionChangee(); }

void TChoixRepertoireDialog::SelectionChangee() {
  // The folder browsed, read again each time: the dialog moves by itself.
  QString d = directory().absolutePath();
  // A root such as "/" already ends with the separator and must not get a second one.
  if (!d.isEmpty() && !d.endsWith(QLatin1Char('/'))) d += QLatin1Char('/');
  FullPath = DepuisChemin(d);
  selection_.clear();
  QString choisi;
  if (auto* liste = findChild<QListView*>(QStringLiteral("listView"))) {
    const QModelIndexList lignes = liste->selectionModel()->selectedRows();
    if (!lignes.isEmpty()) choisi = lignes.first().data().toString().left(254);
  }
  selection_ = DepuisChemin(choisi);
  // With "/data/" and "Plans" this tests "/data/Plans"; with nothing selected it tests the browsed
  // folder itself. The path is converted back from the cp1252 strings, so the test is on the very
  // name the caller would receive.
  bouton_->setEnabled(QFileInfo(VersChemin(FullPath + selection_)).isDir());
}

// The result ends with a slash either way: "/data/" with "Plans" selected becomes "/data/Plans/",
// and without a selection it stays "/data/". Calling done directly skips the checks
// QFileDialog::accept makes on the file name, whose field is hidden here.
void TChoixRepertoireDialog::ValiderRepertoire() {
  SelectionChangee();
  if (!selection_.empty()) FullPath = FullPath + selection_ + "/";
  // The process's current folder stays: a server must not move it.
  done(QDialog::Accepted);
}

// Title, InitialDir and LabelToButtonAction are read here, so they must be set before the call; an
// empty one leaves the dialog's own title, folder or accept label.
bool TChoixRepertoireDialog::Execute() {
  if (!Title.empty()) setWindowTitle(VersQString(Title));
  if (!InitialDir.empty()) setDirectory(VersChemin(InitialDir));
  RepertoireChange(directory().absolutePath());
  bouton_->setText(!LabelToButtonAction.empty() ? VersQString(LabelToButtonAction)
                                                : labelText(QFileDialog::Accept).left(255));
  // Browsing rewrites FullPath, so a cancel puts back the folder shown at opening, not the value
  // held before the call.
  const String avant = FullPath;
  const bool choisi = exec() == QDialog::Accepted;
  if (!choisi) FullPath = avant;
  return choisi;
}

// `dossier` is both the starting folder and the result; a cancel leaves it untouched.
bool kit::ChoisirRepertoireParDefaut(const String& titre, const String& bouton, String& dossier) {
  TChoixRepertoireDialog dialogue;
  dialogue.Title = titre;
  dialogue.LabelToButtonAction = bouton;
  dialogue.InitialDir = dossier;
  if (!dialogue.Execute()) return false;
  dossier = dialogue.FullPath;
  return true;
}

namespace {

// Writes `chemin` only on success, and takes the first file alone.
bool Executer(QFileDialog& dialogue, String& chemin) {
  dialogue.setOption(QFileDialog::DontUseNativeDialog, true);
  if (dialogue.exec() != QDialog::Accepted || dialogue.selectedFiles().isEmpty()) return false;
  chemin = DepuisChemin(dialogue.selectedFiles().first());
  return true;
}

}  // namespace

bool kit::DialogueOuvrirParDefaut(const String& titre, const String& filtre, const String& dossier,
                                  String& chemin) {
  QFileDialog dialogue(nullptr, VersQString(titre), VersChemin(dossier));
  dialogue.setObjectName(QStringLiteral("OpenDialogZyt"));
  dialogue.setAcceptMode(QFileDialog::AcceptOpen);
  dialogue.setFileMode(QFileDialog::ExistingFile);
  dialogue.setOption(QFileDialog::ReadOnly, false);
  if (!filtre.empty()) dialogue.setNameFilters(FiltresQt(filtre));
  return Executer(dialogue, chemin);
}

bool kit::DialogueEnregistrerParDefaut(const String& titre, const String& nomFichier, const String& dossier,
                                       String& chemin) {
  QFileDialog dialogue(nullptr, VersQString(titre), VersChemin(dossier));
  dialogue.setObjectName(QStringLiteral("SaveDialogZyt"));
  dialogue.setAcceptMode(QFileDialog::AcceptSave);
  dialogue.setFileMode(QFileDialog::AnyFile);
  // The callers ask before replacing a file, on the name they complete with
  // its extension: a question of the dialog's own would come twice, or for
  // the wrong file.
  dialogue.setOption(QFileDialog::DontConfirmOverwrite);
  // Proposes a name; the user may still type another, and the file need not exist.
  if (!nomFichier.empty()) dialogue.selectFile(VersChemin(nomFichier));
  return Executer(dialogue, chemin);
}
