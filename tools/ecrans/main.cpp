// vr-ecrans DOSSIER: renders every screen of the gallery to DOSSIER/<name>.png
// on the offscreen platform, as the window tests see them; exits 1 when a
// screen could not be built or written. Each window layer adds its screens
// through its registration routine, called here in order.
// vr-ecrans --reel DOSSIER: the same on the display it is given (a private X
// server), then each screen shown as a real window and the X screen grabbed
// into DOSSIER/reel/<name>.png.
//
// The screens show the program's texts: the layers' modules are started and
// the language module next to the program is loaded, as the server does. The
// administration frames read a users base of sample records, kept here and
// never served.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/window/EcransAdministration.h"
#include "app/window/GalerieFenetre.h"
#include "app/window/HabillageFenetre.h"
#include "app/window/ecrans/GalerieAdministration.h"
#include "controleur/FichierUtilisateurs.h"
#include "database/ModulesDatabase.h"
#include "database/translation/ChangementDeLangue.h"
#include "database/translation/Dictionnaire.h"
#include "ecrans/ServeurGalerie.h"
#include "kernel/parameters/Resultat.h"
#include "kernel/system/Registre.h"
#include "kernel/objects/Modules.h"
#include "network/ModulesNetwork.h"
#include "network/transport/ParametreSecuriteClientServeur.h"
#include "network/users/BaseUtilisateurs.h"
#include "network/users/ClientBaseUtilisateurs.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/IdentiteProduit.h"
#include "planning/base/ModulesPlanningBase.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/loop/Horloge.h"
#include "platform/rtl/Programme.h"
#include "platform/ui/DemarrageFenetre.h"
#include "platform/ui/Galerie.h"
#include "platform/ui/TexteQt.h"
#include "services/window/GalerieServices.h"
#include "ui/kit/GalerieKit.h"
#include "ui/kit/InstallationKit.h"
#include "ui/skin/GalerieOnglets.h"
#include "ui/skin/GalerieSkin.h"
#include "ui/skin/SkinsApplication.h"

namespace {

// The users of the frames: the supervisor's group and two others, an
// administrator with a password (the server logs in as him), a head teacher
// and her deputy who may administer, teachers (one without a password, one
// who may not change his), three profiles and their assignments. "@" stands
// for the administrator's password in its coded form, made at each run.
constexpr const char* kUtilisateurs =
    "groupe 1 administration Administration\n"
    "groupe 2 modification Enseignants\n"
    "groupe 3 consultation Vie scolaire\n"
    "droits 3 5-11,36\n"
    "utilisateur 1 SPR superviseur - 1 Superviseur\n"
    "utilisateur 2 ADM admin @ 1 Administrateur\n"
    "utilisateur 3 DUR durand - 0 Mme Durand\n"
    "utilisateur 4 MAR martin - 0 M. Martin\n"
    "utilisateur 5 CPE cpe - 0 Conseiller d'education\n"
    "utilisateur 6 PRV proviseur - 1 Mme Leroy\n"
    "utilisateur 7 ADJ adjoint - 1 M. Garnier\n"
    "profil 10 49500 Lycee\n"
    "profil 11 49501 Annexe\n"
    "profil 12 49502 Archives 2025\n"
    "affectation 100 10 1 2\n"
    "affectation 101 10 2 3\n"
    "affectation 102 10 2 4\n"
    "affectation 103 11 3 5\n"
    "affectation 104 11 1 7\n";
// The security rules of the frames: forbidden and privileged ranges, the
// web front end's and the web service's addresses, the filtering of the
// applications on, and two rules between kinds of peers.
constexpr const char* kSecurite =
    "version 1.0;NiveauSecurite:3;BOOLEAN:GererParInterdiction:1;BOOLEAN:FiltrageDesApplications:1;"
    "IP:192.168.10.1:192.168.10.40:ParametreSecuriteClientServeur_AdressePrivilegiee:"
    "ParametreSecuriteClientServeur_Aucune;"
    "IP:192.168.20.5:192.168.20.5:ParametreSecuriteClientServeur_AdressePrivilegiee:"
    "ParametreSecuriteClientServeur_Aucune;"
    "IP:10.8.0.1:10.8.0.255:ParametreSecuriteClientServeur_AdresseInderdite:ParametreSecuriteClientServeur_Aucune;"
    "IP:10.9.4.17:10.9.4.17:ParametreSecuriteClientServeur_AdresseInderdite:ParametreSecuriteClientServeur_Aucune;"
    "IP:172.16.5.10:172.16.5.10:ParametreSecuriteClientServeur_AdresseServeurHttp:"
    "ParametreSecuriteClientServeur_Aucune;"
    "IP:172.16.5.20:172.16.5.21:ParametreSecuriteClientServeur_AdresseServiceWeb:"
    "ParametreSecuriteClientServeur_Aucune;"
    "IP:::ParametreSecuriteClientServeur_AdresseServeur:ParametreSecuriteClientServeur_AdresseServeurHttp;"
    "IP:::ParametreSecuriteClientServeur_AdresseServeurHttp:ParametreSecuriteClientServeur_AdresseClient";

// The administrator's password: no picture, list or trace of the run may
// show it.
constexpr const char* kMotDePasseAdministrateur = "secret";

// The screens' clock: the morning of a school day.
THorlogeManuelle& HorlogeGalerie() {
  static THorlogeManuelle horloge(EncoderDateHeure(2026, 12, 16, 10, 0, 0), 1000000);
  return horloge;
}

}  // namespace

int main(int argc, char** argv) {
  const bool reel = argc == 3 && std::strcmp(argv[1], "--reel") == 0;
  if (argc != 2 + int(reel) || argv[1 + int(reel)][0] == '-') {
    std::fprintf(stderr, "usage : vr-ecrans [--reel] DOSSIER\n");
    return 2;
  }
  DefinirLigneDeCommande(argc, argv);
  const String dossier = argv[1 + int(reel)];
  if (reel) {
    if (!std::getenv("DISPLAY")) {
      std::fprintf(stderr, "vr-ecrans --reel : aucun affichage (DISPLAY)\n");
      return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  } else {
    ::unsetenv("DISPLAY");
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  // The settings the screens read and the server writes stay in the
  // gallery's folder for the run, and go with it: the person's own settings
  // are neither read nor touched.
  const std::filesystem::path reglages = std::filesystem::path(std::string(dossier)) / ".reglages";
  std::error_code ec;
  std::filesystem::remove_all(reglages, ec);
  std::filesystem::create_directories(reglages / "machine", ec);
  if (ec) {
    std::fprintf(stderr, "vr-ecrans : %s : %s\n", reglages.c_str(), ec.message().c_str());
    return 2;
  }
  ::setenv("VR_REGISTRE_MACHINE", (reglages / "machine").c_str(), 1);
  ::setenv("VR_REGISTRE_UTILISATEUR", (reglages / "utilisateur").c_str(), 1);
  struct TNettoyage {
    std::filesystem::path chemin;
    ~TNettoyage() {
      std::error_code e;
      std::filesystem::remove_all(chemin, e);
    }
  } nettoyage{reglages};
  DefinirHorloge(&HorlogeGalerie());
  static int argcQt = 1;
  static char* argvQt[] = {argv[0], nullptr};
  String erreur;
  auto application = CreerApplicationFenetre(argcQt, argvQt, erreur);
  if (!application) {
    std::fprintf(stderr, "%s\n", Cp1252VersUtf8(erreur).c_str());
    return 2;
  }
  int code = 0;
  {
    TBoucleMessages boucle(HorlogeGalerie());
    DefinirBoucleCourante(&boucle);
    TExecuteurModules modules;
    modules.Initialiser(ModulesKernel());
    modules.Initialiser(ModulesDatabase());
    modules.Initialiser(ModulesNetwork());
    modules.Initialiser(ModulesPlanningBase());
    if (!ChangerLangue(0)) std::fprintf(stderr, "vr-ecrans : aucun module de langue pres du programme\n");
    // The program's session settings, as the server makes them at start.
    InitialiserRegistreSession(&InitialiserIdentiteProduit, 10);
    // The screens' own texts by key, as the window program gives them.
    DefinirTraducteurUi([](const String& cle, String& texte) {
      texte = TraduireCle(cle);
      return !texte.empty();
    });
    String motDePasse;
    if (!CoderMotDePasse(kMotDePasseAdministrateur, motDePasse, erreur)) {
      std::fprintf(stderr, "vr-ecrans : %s\n", Cp1252VersUtf8(erreur).c_str());
      return 2;
    }
    std::string utilisateurs = kUtilisateurs;
    utilisateurs.replace(utilisateurs.find('@'), 1, std::string(motDePasse));
    CreerBaseUtilisateurs();
    CreerClientBaseUtilisateurs();
    if (!LireUtilisateurs(utilisateurs, *BaseUtilisateursProcessus(), erreur)) {
      std::fprintf(stderr, "vr-ecrans : %s\n", Cp1252VersUtf8(erreur).c_str());
      return 2;
    }
    TClassParametreSecuriteClientServeur securite;
    // Its rules file goes with the settings.
    securite.Dossier = reglages.string();
    if (TErreur* refus = securite.Appliquer(kSecurite)) {
      std::fprintf(stderr, "vr-ecrans : regles de securite : %s\n", Cp1252VersUtf8(refus->LeMessage()).c_str());
      delete refus;
      return 2;
    }
    // The first profile is the one served here.
    DefinirNumeroProfilServeurCourant(10);
    // The main window's object, logged in (by the first screen that needs
    // it) as the administrator to a stand-in controller of this process
    // that holds the same users.
    auto serveur = std::make_unique<TServeurGalerie>(boucle, String(reglages.string()), utilisateurs, "ADM",
                                                    kMotDePasseAdministrateur, 10);
    auto connecter = [&serveur] {
      String pourquoi;
      if (serveur->Connecter(pourquoi)) return true;
      std::fprintf(stderr, "vr-ecrans : connexion du serveur : %s\n", Cp1252VersUtf8(pourquoi).c_str());
      return false;
    };
    EnregistrerEcransPlateformeUi();
    DemarrerKit();
    // The application's four skin data, as the server with its window makes
    // them at start (the compiled-in skin): the main window's in the server's
    // colour set, the dialogs' in theirs.
    THabillageFenetre habillage;
    DefinirHabillageApplication(&habillage);
    for (int numero = 0; numero < 4; ++numero) habillage.CreerDonneesSkin(numero, String());
    habillage.AppliquerJeuCouleurs(0, kJeuSkinServeur);
    habillage.AppliquerJeuCouleurs(1, 0);
    EnregistrerEcransKit();
    EnregistrerEcransSkin();
    EnregistrerEcransOnglets();
    EnregistrerEcransServices();
    EnregistrerEcransAdministration(*BaseUtilisateursProcessus(), *ClientBaseUtilisateursProcessus(), securite);
    EnregistrerEcransFenetre(*BaseUtilisateursProcessus(), *ClientBaseUtilisateursProcessus());
    // The administration frames are the main window's displays.
    EnregistrerEcransAdministration();
    EnregistrerEcransServeur(boucle, serveur->Fiche(), connecter);
    auto echecs = RendreGalerie(dossier);
    if (reel)
      for (String& e : CapturerGalerieReelle(dossier + "/reel")) echecs.push_back("reel : " + e);
    serveur.reset();
    habillage.Terminer();
    DefinirHabillageApplication(nullptr);
    TerminerKit();
    for (const String& e : echecs) std::fprintf(stderr, "%s\n", Cp1252VersUtf8(e).c_str());
    std::printf("%zu ecrans dans %s\n", EcransGalerie().size() - echecs.size(), dossier.c_str());
    code = echecs.empty() ? 0 : 1;
    DefinirTraducteurUi(nullptr);
    LibererClientBaseUtilisateurs();
    LibererBaseUtilisateurs();
    DefinirBoucleCourante(nullptr);
  }
  DefinirHorloge(nullptr);
  return code;
}
