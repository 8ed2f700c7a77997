// The users list driven through the stand-in controller as a program of its
// own on loopback, as the server meets it in service: a user created on the
// screen and his name typed come back from the controller's process and show
// in the list; once the controller is gone, an entry sends nothing, changes
// nothing and shows no box.
#include <fstream>

#include "EcransEssai.h"
#include "app/window/ecrans/CadreListeUtilisateurs.h"
#include "support/Processus.h"

namespace {

using essai_administration::CodeFichier;
using L = TModeleListeUtilisateurs;
using namespace essai_ecrans;
using test_processus::TProcessus;

class CadreControleurProcessus : public EcransEssai {
 public:
  void SetUp() override {
    lignesEnPlus = "utilisateur 6 SPR superviseur " + CodeFichier("spr") + " 1 Superviseur\n";
    EcransEssai::SetUp();
  }
  void TearDown() override {
    EcransEssai::TearDown();
    if (controleurProcessus) controleurProcessus->Arreter();
  }
  // The fixture's users in a file, served by the controller's program.
  std::uint16_t DemarrerControleur() override {
    const std::string fichier = dossier.Chemin() + "/utilisateurs.txt";
    std::ofstream(fichier) << Cp1252VersUtf8(TexteUtilisateurs());
    controleurProcessus = std::make_unique<TProcessus>(
        "vr-controleur", VR_PROGRAMME_CONTROLEUR, std::vector<std::string>{"--utilisateurs", fichier, "--port-tcp", "0"});
    const auto pret = controleurProcessus->AttendreLigne([](const std::string& l) { return l.rfind("PRET ", 0) == 0; });
    EXPECT_TRUE(pret) << controleurProcessus->Journal();
    return pret ? std::uint16_t(std::stoi(pret->substr(5))) : 0;
  }
  TFicheListeUtilisateurs& Cadre() {
    EXPECT_TRUE(Base().ChercherUtilisateurParCode("SPR"));
    return Montrer<TFicheListeUtilisateurs>(520, 340, Base(), Client());
  }
  static std::int32_t Ligne(TFicheListeUtilisateurs& c, L::TColonne colonne, const char* texte) {
    for (std::int32_t i = 0; i < c.Modele().Lignes(); ++i)
      if (c.Modele().TexteCellule(i, colonne) == texte) return c.LigneGrille(i);
    return -1;
  }
  // The orders the controller's program says it applied.
  int OrdresAppliques() {
    controleurProcessus->LireDisponible();
    const std::string sortie = controleurProcessus->Sortie();
    int n = 0;
    for (std::size_t p = 0; (p = sortie.find(": applique", p)) != std::string::npos; ++p) ++n;
    return n;
  }

  TDossierTemporaire dossier;
  std::unique_ptr<TProcessus> controleurProcessus;
};

TEST_F(CadreControleurProcessus, UnUtilisateurCreeEtNommeALEcranRevientDuControleurEtSAffiche) {
  auto& c = Cadre();
  TZytStringList& l = c.Liste();
  const std::int32_t lignes = l.RowCount();
  TaperEnsuite(QStringLiteral("ne"));
  Clic(l, Centre(l, 1, 1));
  ASSERT_TRUE(AttendreQt([&] { return Base().ChercherUtilisateurParCode("NE"); })) << controleurProcessus->Journal();
  c.Actualiser();
  const std::int32_t ligne = Ligne(c, L::Code, "NE");
  ASSERT_GE(ligne, 0);
  EXPECT_EQ(l.RowCount(), lignes + 1);
  EXPECT_GE(OrdresAppliques(), 1);

  const std::int32_t numero = c.Modele().NumeroUtilisateur(c.LigneModele(ligne));
  const int avant = OrdresAppliques();
  TaperEnsuite(QStringLiteral("Nouvel enseignant"));
  DoubleClic(l, Centre(l, l.PositionAffichage(l.NumeroColonneParNom("01")) - 1, ligne));
  ASSERT_TRUE(AttendreQt([&] {
    return Base().ChercherUtilisateur(numero) && Base().UtilisateurCourant().Nom.Chaine() == "Nouvel enseignant";
  }));
  c.Actualiser();
  EXPECT_EQ(c.Modele().TexteCellule(c.LigneModele(Ligne(c, L::Code, "NE")), L::Nom), "Nouvel enseignant");
  EXPECT_GT(OrdresAppliques(), avant);
  EXPECT_TRUE(boites.empty());
}

TEST_F(CadreControleurProcessus, SansControleurUneSaisieNEnvoieRienNeChangeRienEtNeMontreRien) {
  auto& c = Cadre();
  TZytStringList& l = c.Liste();
  ASSERT_TRUE(controleurProcessus->Arreter().has_value());
  ASSERT_TRUE(AttendreQt([&] { return !application->ClientControleur().TcpActif(); }));
  c.Actualiser();
  const std::int32_t lignes = l.RowCount();
  boites.clear();
  bool ouverte = false;
  QMetaObject::invokeMethod(qApp, [&] { ouverte = ChampSaisieExiste(); }, Qt::QueuedConnection);
  TaperEnsuite(QStringLiteral("zz"));
  Clic(l, Centre(l, 1, 1));
  Pomper();
  EXPECT_TRUE(ouverte);
  c.Actualiser();
  EXPECT_FALSE(Base().ChercherUtilisateurParCode("ZZ"));
  EXPECT_EQ(Ligne(c, L::Code, "ZZ"), -1);
  EXPECT_EQ(l.RowCount(), lignes);
  EXPECT_TRUE(boites.empty()) << boites.front();
}

}  // namespace
