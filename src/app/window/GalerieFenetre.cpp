#include "app/window/GalerieFenetre.h"

#include <memory>

#include "app/window/APropos.h"
#include "app/window/DialoguesLogin.h"
#include "app/window/EcranMotDePasse.h"
#include "app/window/FicheMemo.h"
#include "app/window/FicheNombreBases.h"
#include "platform/ui/Galerie.h"
#include "platform/ui/TexteQt.h"

void EnregistrerEcransFenetre(TBaseUtilisateurs& base, TClientBaseUtilisateurs& client) {
  EnregistrerEcran("fenetre-a-propos", [] { return std::make_unique<TAboutBox>(); });
  EnregistrerEcran("fenetre-nombre-bases", [] {
    auto fiche = std::make_unique<TFicheNombreBases>();
    fiche->MettreAJour();
    return fiche;
  });
  EnregistrerEcran("fenetre-memo", [] {
    auto fiche = std::make_unique<TFicheMemo>();
    fiche->LabelMemo().setText(TexteCle("EcrListeUtilisateurEnvoiMessageLabel"));
    fiche->DefinirLongueurMaximale(255);
    fiche->resize(TFicheMemo::TailleMemorisee());
    return fiche;
  });
  EnregistrerEcran("fenetre-mot-de-passe-serveur", [] { return std::make_unique<TPasswordDlgSkinee>(); });
  TBaseUtilisateurs* b = &base;
  TClientBaseUtilisateurs* c = &client;
  EnregistrerEcran("fenetre-changement-mot-de-passe",
                   [b, c] { return std::make_unique<TEcranMotDePasse>(*b, *c); });
}
