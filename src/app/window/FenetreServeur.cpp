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

String TFenetreServeur::TexteEtat(TEtatServeur etat) {
  switch (etat) {
    case TEtatServeur::Arrete:
      return "Arrêté"_cp;
    case TEtatServeur::Recherche:
      return "Recherche du contrôleur"_cp;
    case TEtatServeur::Connexion:
      return "Connexion au contrôleur"_cp;
    case TEtatServeur::Login:
      return "Identification auprès du contrôleur"_cp;
    case TEtatServeur::BaseUtilisateurs:
      return "Réception de la base des utilisateurs"_cp;
    case TEtatServeur::ProfilAbsent:
      return "Profil du serveur absent de la base des utilisateurs";
    case TEtatServeur::Actif:
      return "Serveur actif";
    case TEtatServeur::Attente:
      return "Contrôleur perdu : nouvel essai bientôt"_cp;
  }
  return {};
}

void TFenetreServeur::Actualiser() {
  const String texte = TexteEtat(application_.Etat());
  if (texte == texteAffiche_) return;
  texteAffiche_ = texte;
  etat_->setText(VersQString(texte));
}

void TFenetreServeur::closeEvent(QCloseEvent* evenement) {
  ProtegerQt([&] {
    // The window stays until the loop has ended: the program's end, not the
    // window's, takes it away.
    evenement->ignore();
    if (fermee_) return;
    fermee_ = true;
    application_.Arreter();
    boucle_.PosterQuitter(0);
  });
}
