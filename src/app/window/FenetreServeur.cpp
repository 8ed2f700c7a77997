/*
 * Shows the state text of the link in a small window and turns a close request into the end of the
 * program. The constructor builds the title and label, then calls Actualiser, which later calls
 * repeat to follow the application's state.
 */
#include "app/window/FenetreServeur.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "kernel/values/Version.h"
#include "planning/base/IdentiteProduit.h"
#include "platform/ui/Polices.h"
#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"

TFenetreServeur::TFenetreServeur(TBoucleMessages& boucle, TFormServeurPrincipalNouveau& application)
    : boucle_(boucle), application_(application) {
  setObjectName("FenetreServeur");
  TypeVersion version{};
  InitialiserIdentiteProduit(version);
  setWindowTitle(VersQString(TexteVersionProduit(version, 0, true, true, GV_Serveur)));
  auto* disposition = new QVBoxLayout(this);
  etat_ = new QLabel(this);
  etat_->setObjectName("EtatConnexion");
  etat_->setFont(PoliceEcran("Arial", 10));
  disposition->addWidget(etat_);
  resize(480, 120);
  Actualiser();
}

String TFenetreServeur::TexteEtat(TEtatServeur etat) { return TexteEtatConnexion(etat); }

void TFenetreServeur::Actualiser() {
  const String texte = TexteEtat(application_.Etat());
  // The last text shown is kept, so the label is touched only when the state's wording changes.
  if (texte == texteAffiche_) return;
  texteAffiche_ = texte;
  etat_->setText(VersQString(texte));
}

void TFenetreServeur::closeEvent(QCloseEvent* evenement) {
  ProtegerQt([&] {
    // The window stays until the loop has ended: the program's end, not the
    // window's, takes it away.
    evenement->ignore();
    // A further close request can arrive before the loop ends; it is ignored too, but must not
    // stop the application or post the quit twice.
    if (fermee_) return;
    fermee_ = true;
    application_.Arreter();
    boucle_.PosterQuitter(0);
  });
}
