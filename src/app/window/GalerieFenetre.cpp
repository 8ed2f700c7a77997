#include "app/window/GalerieFenetre.h"

#include <QMenu>
#include <QPainter>

#include <memory>
#include <tuple>

#include "app/ParametresGrille.h"
#include "app/admin/Selections.h"
#include "app/window/APropos.h"
#include "app/window/DialoguesLogin.h"
#include "app/window/EcranMotDePasse.h"
#include "app/window/EcranSelec.h"
#include "app/window/FicheMemo.h"
#include "app/window/FicheNombreBases.h"
#include "app/window/FenetrePrincipale.h"
#include "app/window/FicheParametresGrille.h"
#include "app/window/ListeUtilisateursConnectes.h"
#include "app/window/SrvFicheSelection.h"
#include "network/users/BaseUtilisateurs.h"
#include "network/users/ClientBaseUtilisateurs.h"
#include "planning/base/ContextePlanning.h"
#include "platform/ui/Galerie.h"
#include "platform/ui/RenduPng.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/ListeChaines.h"
#include "ui/skin/Memos.h"
#include "ui/skin/Menus.h"
#include "ui/skin/Selection.h"

namespace {

// The picture of a window taken while it was up (a chooser runs its own
// loop and goes when it ends), with its shape.
class TPhotoFenetre : public QWidget {
 public:
  explicit TPhotoFenetre(QWidget& fenetre) : image_(RendreImage(fenetre)) {
    resize(image_.size());
    if (!fenetre.mask().isEmpty()) setMask(fenetre.mask());
  }
  // A window with another one over it (a menu that dropped down) at that
  // place, with its shape.
  void Poser(QWidget& dessus, QPoint ou) {
    QPainter p(&image_);
    if (!dessus.mask().isEmpty()) p.setClipRegion(dessus.mask().translated(ou));
    p.drawImage(ou, dessus.grab().toImage());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, image_);
  }

 private:
  QImage image_;
};

// The user the object logged in as, the users table's current record: the
// frames take the opening user there.
void DesignerUtilisateurConnecte(TFormServeurPrincipalNouveau& fiche) {
  if (TBaseUtilisateurs* base = BaseUtilisateursProcessus())
    base->ChercherUtilisateurParCode(fiche.LoginConnexion().substr(0, 3));
}

// A list of the screen beside which a chooser opens: the chooser places
// itself by it.
QWidget& ListeAppelante() {
  static QWidget liste;
  liste.setGeometry(40, 120, 360, 240);
  return liste;
}

}  // namespace

void EnregistrerEcransFenetre(TBaseUtilisateurs& base, TClientBaseUtilisateurs& client) {
  EnregistrerEcran("fenetre-a-propos", [] { return std::make_unique<TAboutBox>(); });
  EnregistrerEcran("fenetre-nombre-bases", [] {
    auto fiche = std::make_unique<TFicheNombreBases>();
    fiche->MettreAJour();
    return fiche;
  });
  // As the connected users' window asks for the text it sends.
  EnregistrerEcran("fenetre-memo", [] {
    auto fiche = std::make_unique<TFicheMemo>();
    fiche->SetCaption(TexteCle(String("EcrListeUtilisateurEnvoiMessageTitre")));
    fiche->LabelMemo().setText(TexteCle(String("EcrListeUtilisateurEnvoiMessageLabel")));
    fiche->DefinirLongueurMaximale(255);
    fiche->MemoTexte().setPlainText(VersQString("La réunion de 17 h a lieu en salle 12."_cp));
    fiche->resize(TFicheMemo::TailleMemorisee());
    return fiche;
  });
  EnregistrerEcran("fenetre-mot-de-passe-serveur", [] { return std::make_unique<TPasswordDlgSkinee>(); });
  TBaseUtilisateurs* b = &base;
  TClientBaseUtilisateurs* c = &client;
  EnregistrerEcran("fenetre-changement-mot-de-passe",
                   [b, c] { return std::make_unique<TEcranMotDePasse>(*b, *c); });
  // A new base's grid: Monday to Friday, ten hours by half-hours, the CFA
  // box offered.
  EnregistrerEcran("fenetre-grille-horaire", [] {
    static TSaisieGrille saisie;
    saisie = TSaisieGrille{};
    saisie.JoursOuvres = 62;
    saisie.HeuresParJour = 10;
    saisie.PlacesParHeure = 2;
    return std::make_unique<TFicheParametresAutorisations>(saisie);
  });
  // The plain selection window over the users, the first row taken.
  EnregistrerEcran("fenetre-selection", [b] {
    auto fiche = std::make_unique<TSrvFicheSelection>();
    auto lignes = std::make_shared<std::vector<std::pair<String, String>>>();
    b->ParcourirUtilisateurs([&](const TypeUtilisateur& u) {
      lignes->push_back({u.Code.Chaine(), u.Nom.Chaine()});
      return false;
    });
    fiche->SrvListeSelection().SetRowCount(std::int32_t(lignes->size()));
    fiche->Texte = [lignes](std::int32_t colonne, std::int32_t ligne) {
      if (ligne < 0 || ligne >= std::int32_t(lignes->size())) return String();
      const auto& l = (*lignes)[std::size_t(ligne)];
      return colonne == 1 ? l.first : l.second;
    };
    fiche->show();
    return fiche;
  });
  // The administrators of the profile served, those already named ticked;
  // the chooser is taken once up, then cancelled.
  EnregistrerEcran("fenetre-choix-administrateurs", [b, c]() -> std::unique_ptr<QWidget> {
    TModeleChoixAdministrateurs choix(*b, *c, NumeroProfilServeurCourant());
    std::unique_ptr<QWidget> photo;
    SurEcranSelecAffiche = [&photo](TEcranSelec& ecran) {
      photo = std::make_unique<TPhotoFenetre>(ecran);
      ecran.SetModalResult(2);
    };
    ChoisirAdministrateursProfil(choix, ListeAppelante());
    SurEcranSelecAffiche = nullptr;
    return photo;
  });
  // The profiles a server may open, none of them in service.
  EnregistrerEcran("fenetre-choix-planning", [b]() -> std::unique_ptr<QWidget> {
    std::unique_ptr<QWidget> photo;
    SurChoixPlanningAffiche = [&photo](TSVSelec& fenetre, TFrameDecoSelecPlanning&) {
      photo = std::make_unique<TPhotoFenetre>(fenetre);
      fenetre.close();
    };
    ChoisirPlanning(*b, 0, QRect(ListeAppelante().pos(), ListeAppelante().size()), true, false);
    SurChoixPlanningAffiche = nullptr;
    return photo;
  });
}

void EnregistrerEcransServeur(TBoucleMessages& boucle, TFormServeurPrincipalNouveau& fiche,
                              std::function<bool()> connecter) {
  TBoucleMessages* b = &boucle;
  TFormServeurPrincipalNouveau* f = &fiche;
  // The server's own login, as the road asks it when no credentials are
  // stored: the supervisor's code proposed.
  EnregistrerEcran("fenetre-identification-serveur", [f] {
    auto ecran = std::make_unique<TEcranIdentificationServeur>(*f);
    ecran->Montrer();
    return ecran;
  });
  // Before the road starts: only the connection tab may open, with the
  // default way to the controller.
  EnregistrerEcran("fenetre-principale-hors-connexion", [b, f] {
    auto fenetre = std::make_unique<TFenetrePrincipale>(*b, *f);
    fenetre->Actualiser(true);
    fenetre->AfficherAffichage("PRM_CNX", "LISTE", true);
    return fenetre;
  });
  // Logged in, the profile served, on the users' list, then on the
  // security rules.
  for (const auto& [nom, onglet, affichage] :
       {std::tuple{"fenetre-principale-connectee", "UTLS", "LST_UTIL"},
        std::tuple{"fenetre-principale-securite", "PRM_SECR", "LISTE"}}) {
    const String o = onglet, a = affichage;
    EnregistrerEcran(nom, [b, f, connecter, o, a]() -> std::unique_ptr<QWidget> {
      if (!connecter()) return nullptr;
      // The frames open as the user logged in, the users table's current
      // record again (the screens before left another one there).
      DesignerUtilisateurConnecte(*f);
      auto fenetre = std::make_unique<TFenetrePrincipale>(*b, *f);
      fenetre->Actualiser(true);
      fenetre->AfficherAffichage(o, a, true);
      return fenetre;
    });
  }
  // Locked, as three minutes without activity leave it.
  EnregistrerEcran("fenetre-principale-verrouillee", [b, f, connecter]() -> std::unique_ptr<QWidget> {
    if (!connecter()) return nullptr;
    DesignerUtilisateurConnecte(*f);
    auto fenetre = std::make_unique<TFenetrePrincipale>(*b, *f);
    fenetre->Actualiser(true);
    fenetre->AfficherAffichage("UTLS", "LST_UTIL", true);
    fenetre->InactiviteEcoulee();
    return fenetre;
  });
  // The same with its File menu dropped down, as a person opens it.
  EnregistrerEcran("fenetre-principale-menu-fichier", [b, f, connecter]() -> std::unique_ptr<QWidget> {
    if (!connecter()) return nullptr;
    DesignerUtilisateurConnecte(*f);
    TFenetrePrincipale fenetre(*b, *f);
    fenetre.Actualiser(true);
    fenetre.AfficherAffichage("UTLS", "LST_UTIL", true);
    fenetre.show();
    QAction* action = fenetre.Action("FileMenu");
    QMenu* fichier = action ? action->menu() : nullptr;
    if (!fichier) return nullptr;
    TSVMainMenu& barre = fenetre.MenuServeur();
    const QPoint sous = barre.mapTo(&fenetre, barre.actionGeometry(action).bottomLeft() + QPoint(0, 1));
    auto photo = std::make_unique<TPhotoFenetre>(fenetre);
    fichier->popup(fenetre.mapToGlobal(sous));
    photo->Poser(*fichier, sous);
    fichier->hide();
    return photo;
  });
  // The data server's clients: two desktop clients, the web front end's
  // guest and a station not identified yet; the first two selected.
  EnregistrerEcran("fenetre-utilisateurs-connectes", [f, connecter]() -> std::unique_ptr<QWidget> {
    TBaseUtilisateurs* base = BaseUtilisateursProcessus();
    if (!base || !connecter()) return nullptr;
    auto fenetre = std::make_unique<TFormListeUtilisateursConnectes>(f->ServeurDonnees(), *base);
    fenetre->Modele().Selectionner({0, 1});
    fenetre->Actualiser();
    return fenetre;
  });
}
