/*
 * Builds the password change dialog and keeps its widgets in step with a TModeleMotDePasse. Typed
 * text reaches the model through textEdited and Enter through the event filter; both paths, like
 * the validation button, finish in Suivre, which copies the model's state back to the widgets and
 * closes the dialog once the model reports an end. The modal result is 1 for a validated change
 * and 2 for a cancelled one, and ModifierMotDePasseUtilisateur turns it into a bool.
 */
#include "app/window/EcranMotDePasse.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "network/users/BaseUtilisateurs.h"
#include "network/users/ClientBaseUtilisateurs.h"
#include "platform/ui/ChampMotDePasse.h"
#include "platform/ui/Polices.h"
#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/SaisiesPack.h"

TEcranMotDePasse::TEcranMotDePasse(TBaseUtilisateurs& base, TClientBaseUtilisateurs& client) : modele_(base, client) {
  setObjectName("ChangementMotDePasse");
  DefinirTailleClient(QSize(201, 249));
  // Freezes the size that DefinirTailleClient has just given, so it must come after it.
  setFixedSize(size());
  setFont(PoliceEcran("Arial", 9));
  SetCaption(TexteCle(String("EcrMotDePasseTitreFenetre")));
  // The content lies on the client area, inside the frame and the band.
  auto* zone = new QWidget(this);
  zone->setObjectName("Client");
  zone->setGeometry(contentsRect());
  // Runs down the dialog as the two helpers place a label, then its field: 18 for the label and 28
  // for the field make 46 a row, so the labels fall at 10, 56, 102 and 148.
  int y = 10;
  auto libelle = [zone, &y](const char* nom, const char* cle) {
    auto* l = new QLabel(TexteCle(String(cle)) + " :", zone);
    l->setObjectName(nom);
    l->setGeometry(12, y, 180, 16);
    y += 18;
  };
  auto placer = [&y](QWidget* champ, const char* nom) {
    champ->setObjectName(nom);
    champ->setGeometry(12, y, 177, 21);
    y += 28;
  };
  libelle("LUserName", "EcrMotDePasseTCodeUtilisateur");
  code_ = new TSVbsSkinEdit(zone);
  placer(code_, "PUserName");
  code_->Edition().setMaxLength(3);
  QFont gras = code_->Edition().font();
  gras.setBold(true);
  code_->Edition().setFont(gras);
  libelle("LOldPassword", "EcrMotDePasseOldMotDePasse");
  ancien_ = new TSVbsSkinPasswordEdit(zone);
  placer(ancien_, "POldPassword");
  libelle("LNewPassword", "EcrMotDePasseNewMotDePasse");
  nouveau_ = new TSVbsSkinPasswordEdit(zone);
  placer(nouveau_, "PNewPassword");
  libelle("LConfirmation", "EcrMotDePasseConfirmation");
  confirmation_ = new TSVbsSkinPasswordEdit(zone);
  placer(confirmation_, "PConfirmation");
  annuler_ = new TSVbsSkinButton(zone);
  annuler_->setObjectName("BAnnuler");
  annuler_->SetCaption(TexteCle(String("SupConstAnnuler")));
  annuler_->setGeometry(12, 249 - 34, 84, 26);
  annuler_->Cancel = true;
  // The model is told first, then the dialog closes itself without going through Suivre.
  annuler_->OnClick = [this](TSVbsSkinButton&) {
    modele_.Annuler();
    SetModalResult(2);
  };
  valider_ = new TSVbsSkinButton(zone);
  valider_->setObjectName("BValider");
  valider_->SetCaption(TexteCle(String("SupConstValider")));
  valider_->setGeometry(201 - 96, 249 - 34, 84, 26);
  // The click alone does not close the dialog: Suivre does, and only when the model has reached an
  // end.
  valider_->OnClick = [this](TSVbsSkinButton&) {
    ProtegerQt([this] {
      modele_.Valider();
      Suivre();
    });
  };
  // Each field's text goes to the model as it changes (the password fields in
  // capitals, as typed).
  auto relier = [this](QLineEdit& champ, void (TModeleMotDePasse::*saisir)(const String&), bool majuscules) {
    // textEdited is emitted for the user's edits and not for setText, so neither the capitals put
    // back here nor the texts written by Suivre come round again.
    connect(&champ, &QLineEdit::textEdited, this, [this, &champ, saisir, majuscules](const QString& texte) {
      ProtegerQt([&] {
        if (majuscules && texte != texte.toUpper()) {
          // setText sends the cursor to the end; without the saved position, a letter typed in the
          // middle of the text would move the user away from it.
          const int position = champ.cursorPosition();
          champ.setText(texte.toUpper());
          champ.setCursorPosition(position);
        }
        (modele_.*saisir)(DepuisQString(champ.text()));
        Suivre();
      });
    });
    champ.installEventFilter(this);
  };
  relier(code_->Edition(), &TModeleMotDePasse::SaisirCode, false);
  relier(ancien_->Edition(), &TModeleMotDePasse::SaisirAncien, true);
  relier(nouveau_->Edition(), &TModeleMotDePasse::SaisirNouveau, true);
  relier(confirmation_->Edition(), &TModeleMotDePasse::SaisirConfirmation, true);
  // Suivre does not run during construction, so the button is disabled by hand until a first edit
  // or Enter.
  valider_->setEnabled(false);
}

TEcranMotDePasse::~TEcranMotDePasse() {
  // Nothing typed outlives the dialog.
  for (TSVbsSkinPasswordEdit* champ : {ancien_, nouveau_, confirmation_}) champ->Edition().clear();
}

void TEcranMotDePasse::Suivre() {
  // Changing the widgets below may lead back here; the flag makes such a nested call return at
  // once.
  if (suivi_) return;
  suivi_ = true;
  ancien_->setEnabled(modele_.AncienActif());
  nouveau_->setEnabled(modele_.NouveauxActifs());
  confirmation_->setEnabled(modele_.NouveauxActifs());
  // A field the model emptied is emptied on the screen too.
  if (ancien_->Edition().text() != VersQString(modele_.Ancien())) ancien_->Edition().setText(VersQString(modele_.Ancien()));
  // Written only on a difference, since setText would move the cursor of a field being typed in.
  if (nouveau_->Edition().text() != VersQString(modele_.Nouveau()))
    nouveau_->Edition().setText(VersQString(modele_.Nouveau()));
  if (confirmation_->Edition().text() != VersQString(modele_.Confirmation()))
    confirmation_->Edition().setText(VersQString(modele_.Confirmation()));
  valider_->setEnabled(modele_.ValiderActif());
  suivi_ = false;
  // Read last, once the widgets are up to date; with neither end reached, the dialog stays open.
  if (modele_.Fin() == TModeleMotDePasse::TFin::Ok) SetModalResult(1);
  if (modele_.Fin() == TModeleMotDePasse::TFin::Annule) SetModalResult(2);
}

bool TEcranMotDePasse::eventFilter(QObject* objet, QEvent* evenement) {
  if (evenement->type() != QEvent::KeyPress) return false;
  auto* touche = static_cast<QKeyEvent*>(evenement);
  if (touche->key() != Qt::Key_Return && touche->key() != Qt::Key_Enter) return false;
  ProtegerQt([&] {
    if (objet == &code_->Edition()) {
      ancien_->Edition().setFocus();
    } else if (objet == &ancien_->Edition()) {
      modele_.ValiderAncien();
      if (modele_.Etat() >= 2) nouveau_->Edition().setFocus();
    } else if (objet == &nouveau_->Edition()) {
      confirmation_->Edition().setFocus();
    } else if (objet == &confirmation_->Edition()) {
      // The Suivre that follows closes the dialog if this validation ended the model.
      modele_.ValiderConfirmation();
    }
    Suivre();
  });
  // Enter stops here, so neither the field nor the dialog handles it a second time.
  return true;
}

bool ModifierMotDePasseUtilisateur() {
  TBaseUtilisateurs* base = BaseUtilisateursProcessus();
  TClientBaseUtilisateurs* client = ClientBaseUtilisateursProcessus();
  if (!base || !client) return false;
  TEcranMotDePasse ecran(*base, *client);
  ecran.CentrerSurFichePrincipale();
  return ecran.ShowModal() == 1;
}
