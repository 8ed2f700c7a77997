#pragma once
// The folder choice and the open and save dialogs of the screens, on Qt's
// own file dialog (never the desktop's: it runs offscreen and takes
// scripted input).
//
// TChoixRepertoireDialog browses folders and files; its action button
// ("ButtonAction") accepts the folder being browsed, or the folder selected
// in the list, and is disabled while a file is selected. The chosen folder
// ends with a separator. Choosing changes nothing of the process (its
// current folder stays).
#include <QFileDialog>
#include <QPointer>
#include <QPushButton>

#include "platform/rtl/Chaine.h"

class TChoixRepertoireDialog : public QFileDialog {
 public:
  explicit TChoixRepertoireDialog(QWidget* proprietaire = nullptr);

  String FullPath;
  String InitialDir;
  String Title;
  // The action button's caption; empty: the dialog's own accept caption.
  String LabelToButtonAction;
  // Written values are ignored; reading gives "NE PAS TOUCHER".
  String FileName() const { return "NE PAS TOUCHER"; }
  void SetFileName(const String&) {}
  String Filter() const { return "NE PAS TOUCHER"; }
  void SetFilter(const String&) {}

  // Shows the dialog modally; true with FullPath set when a folder was chosen.
  bool Execute();
  QPushButton* ButtonAction() const { return bouton_; }
  // The selected name in the list ("" for none) and the folder browsed.
  String NomSelectionne() const { return selection_; }
  // The action button's work.
  void ValiderRepertoire();

 private:
  void RepertoireChange(const QString& dossier);
  void SelectionChangee();
  QPushButton* bouton_ = nullptr;
  String selection_;
};

// The filters of the screens, "text|pattern|text|pattern", as Qt's.
QStringList FiltresQt(const String& filtre);

namespace kit {

// The routines installed into the dialog hooks under the window.
bool DialogueOuvrirParDefaut(const String& titre, const String& filtre, const String& dossier, String& chemin);
bool DialogueEnregistrerParDefaut(const String& titre, const String& nomFichier, const String& dossier,
                                  String& chemin);
bool ChoisirRepertoireParDefaut(const String& titre, const String& bouton, String& dossier);

}  // namespace kit
