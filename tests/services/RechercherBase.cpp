// The search for base files on a temporary tree with links that loop and
// lead outside: what the walk lists, in which order it goes, the sizes as
// shown, the sorts, the stop, the deletion and the opening of a row.
#include "services/RechercherBase.h"

#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "OutilsServices.h"
#include "kernel/system/Fichiers.h"
#include "planning/base/TravauxBase.h"

namespace {

using namespace essai_services;

// Expected texts are looked up by key, so the tests do not depend on their wording.
String T(const char* cle) { return TexteCle(cle); }

// PreparerMotif completes the entry in place: "Lycee" has no extension and becomes "Lycee.Smp".
// The cut touches the pattern alone: "*.SMP.BAK" stays as typed while the search uses "*.SMP.".
// "a.smpx" only begins like the extension and is left whole.
TEST(MotifRecherche, LePointEtLExtensionSontCompletesOuCoupes) {
  struct Cas {
    const char* saisie;
    const char* saisieApres;
    const char* motif;
  };
  for (const Cas& c : {Cas{"Lycee", "Lycee.Smp", "Lycee.Smp"}, Cas{"*.SMP.BAK", "*.SMP.BAK", "*.SMP."},
                       Cas{"*.Smp", "*.Smp", "*.Smp"}, Cas{"*.txt", "*.txt", "*.txt"},
                       Cas{"a.smpx", "a.smpx", "a.smpx"}}) {
    TRechercheBase recherche;
    String saisie = c.saisie;
    ASSERT_TRUE(recherche.PreparerMotif(saisie)) << c.saisie;
    EXPECT_EQ(saisie, c.saisieApres) << c.saisie;
    EXPECT_EQ(recherche.Motif(), c.motif) << c.saisie;
  }
  TRechercheBase recherche;
  String vide;
  EXPECT_FALSE(recherche.PreparerMotif(vide)) << "an empty name searches nothing";
}

// A final point in the pattern means that nothing more may follow: "*.SMP." takes Lycee.SMP and
// refuses Lycee.SMP.BAK. A question mark stands for exactly one character, so "L?.SMP" refuses
// L12.SMP, and a star may stand for none, as in ".SMP".
TEST(MotifRecherche, EtoilesPointsInterrogationEtCasseIgnoree) {
  struct Cas {
    const char* nom;
    const char* motif;
    bool correspond;
  };
  for (const Cas& c : {Cas{"Lycee.SMP", "*.Smp", true}, Cas{"lycee.smp", "LYCEE.SMP", true},
                       Cas{"Lycee.SMP.BAK", "*.SMP.", false}, Cas{"Lycee.SMP", "*.SMP.", true},
                       Cas{"Lycee.smpx", "*.Smp", false}, Cas{"Lycee.SPR", "*.Smp", false},
                       Cas{"L1.SMP", "L?.SMP", true}, Cas{"L12.SMP", "L?.SMP", false},
                       Cas{"a.b.c.SMP", "*.*.SMP", true}, Cas{".SMP", "*.SMP", true}})
    EXPECT_EQ(NomCorrespond(c.nom, c.motif), c.correspond) << c.nom << " " << c.motif;
}

// From 1024 on, the text is the whole division by 1024 plus one, not a rounding up: 1024 gives 2,
// 2047 gives 1 + 1 = 2, 2048 gives 3. 5LL << 30 gives 5242880 + 1 and needs a 64-bit size. The
// second argument puts a blank before the unit, so it changes nothing below 1024.
TEST(TailleRecherche, EnOctetsSousMilleVingtQuatreSinonEnKiloOctetsPlusUn) {
  const String ko = T("SupConstKo1");
  const std::pair<std::int64_t, String> cas[] = {{0, "0"},          {1023, "1023"},      {1024, "2" + ko},
                                                  {2047, "2" + ko}, {2048, "3" + ko},    {5LL << 30, "5242881" + ko}};
  for (const auto& [taille, texte] : cas) EXPECT_EQ(TexteTailleRecherche(taille, false), texte) << taille;
  EXPECT_EQ(TexteTailleRecherche(1024, true), "2 " + ko);
  EXPECT_EQ(TexteTailleRecherche(1023, true), "1023");
}

class Recherche : public BaseServices {
 protected:
  // arbre/: a.Smp, x.txt; un/: b.SMP, boucle -> arbre; un/deux/: c.smp;
  // trois/: d.smp; dehors -> a folder outside with z.Smp; lien.Smp -> that file.
  Recherche() {
    racine = Chemin("arbre");
    EcrireFichier(racine + "/a.Smp", std::string(1024, 'a'));
    EcrireFichier(racine + "/x.txt", "x");
    EcrireFichier(racine + "/un/b.SMP", std::string(10, 'b'));
    EcrireFichier(racine + "/un/deux/c.smp", std::string(3000, 'c'));
    EcrireFichier(racine + "/trois/d.smp", std::string(5, 'd'));
    EcrireFichier(ailleurs.Chemin() + "/z.Smp", "z");
    fs::create_directory_symlink(racine, racine + "/un/boucle");
    fs::create_directory_symlink(ailleurs.Chemin(), racine + "/dehors");
    fs::create_symlink(ailleurs.Chemin() + "/z.Smp", racine + "/lien.Smp");
    recherche.DefinirDossierDepart(racine);
    // Runs whenever the search lets the application handle its messages. It keeps the names found
    // so far, which shows the order of the walk, and asks for the stop at call number arretA; -1
    // is never reached.
    app.pompe = [this] {
      ++pompes;
      std::set<std::string> noms;
      for (const auto& l : recherche.Lignes()) noms.insert(l.Nom);
      vus.push_back(noms);
      if (pompes == arretA) recherche.Arreter();
    };
  }
  // The pump uses members of this class, which die before the base class's destructor closes the
  // base with `app` still installed.
  ~Recherche() override { app.pompe = nullptr; }

  std::vector<std::string> Noms() {
    std::vector<std::string> noms;
    for (const auto& l : recherche.Lignes()) noms.push_back(l.Nom);
    return noms;
  }
  // An absent name fails the test but still returns 0, so the caller goes on with the first row;
  // check this failure before the ones after it.
  std::size_t Ligne(const std::string& nom) {
    for (std::size_t i = 0; i < recherche.Lignes().size(); ++i)
      if (recherche.Lignes()[i].Nom == nom) return i;
    ADD_FAILURE() << nom;
    return 0;
  }

  TDossierTemporaire ailleurs;
  std::string racine;
  TRechercheBase recherche;
  int pompes = 0, arretA = -1;
  std::vector<std::set<std::string>> vus;
};

TEST_F(Recherche, LaMarcheFinitSurUneBoucleEtNeListeQueLesVraisFichiersDuDedans) {
  EXPECT_TRUE(recherche.Rechercher());
  EXPECT_EQ(Noms(), (std::vector<std::string>{"a.Smp", "b.SMP", "c.smp", "d.smp"})) << "in name order";
  EXPECT_EQ(recherche.FichiersTrouves(), 4);
  // The four are arbre, un, trois and un/deux. The links boucle and dehors are neither followed
  // nor counted, which is what ends the walk.
  EXPECT_EQ(recherche.DossiersParcourus(), 4);
  EXPECT_EQ(recherche.TexteCompteurs(), "4 " + T("EcrRechercherBaseFichiersTrouves") + " 4 " +
                                            T("EcrRechercherBaseDossiersParcourus"));
  const auto& c = recherche.Lignes()[Ligne("c.smp")];
  EXPECT_EQ(c.Dossier, racine + "/un/deux");
  EXPECT_EQ(c.Taille, 3000);
  EXPECT_EQ(recherche.TexteTaille(Ligne("c.smp")), "3" + T("SupConstKo1"));
  // Level by level: both folders of the first level are walked before the
  // second level's; the loop ran once before each folder but the first.
  ASSERT_EQ(vus.size(), 3u);
  // The third picture is taken just before un/deux, the last folder: d.smp of the first level is
  // already there, c.smp is not.
  EXPECT_TRUE(vus[2].contains("d.smp") && !vus[2].contains("c.smp"));
}

TEST_F(Recherche, UnFichierCreuxDeCinqGigaOctetsMontreSaVraieTaille) {
  const std::string gros = racine + "/gros.Smp";
  EcrireFichier(gros, "");
  // Lengthens the file without writing its content, so the test needs no five gigabytes of data.
  // The size does not fit in 32 bits.
  ASSERT_EQ(::truncate(gros.c_str(), 5LL << 30), 0);
  recherche.Rechercher();
  EXPECT_EQ(recherche.Lignes()[Ligne("gros.Smp")].Taille, 5LL << 30);
  EXPECT_EQ(recherche.TexteTaille(Ligne("gros.Smp")), "5242881" + T("SupConstKo1"));
}

TEST_F(Recherche, ChaqueColonneTrieEnOrdreCroissantEtDeuxFoisPareil) {
  // Dates: d oldest, then b, c, a.
  const std::pair<const char*, long> dates[] = {
      {"/trois/d.smp", 1000000}, {"/un/b.SMP", 2000000}, {"/un/deux/c.smp", 3000000}, {"/a.Smp", 4000000}};
  for (const auto& [fichier, secondes] : dates) {
    // The first time is the last access, the second the last modification; both get the same
    // value.
    const timeval t[2] = {{secondes, 0}, {secondes, 0}};
    ASSERT_EQ(::utimes((racine + fichier).c_str(), t), 0);
  }
  recherche.Rechercher();
  const std::vector<std::pair<TColonneRecherche, std::vector<std::string>>> cas = {
      {CR_Taille, {"d.smp", "b.SMP", "a.Smp", "c.smp"}},
      {CR_Date, {"d.smp", "b.SMP", "c.smp", "a.Smp"}},
      {CR_Dossier, {"a.Smp", "d.smp", "b.SMP", "c.smp"}},  // arbre, arbre/trois, arbre/un, arbre/un/deux
      {CR_Nom, {"a.Smp", "b.SMP", "c.smp", "d.smp"}},
  };
  // Each expected order differs from the one before it, and the first from the name order the
  // search leaves, so a sort that did nothing would fail at every column. The second call must not
  // reverse the rows.
  for (const auto& [colonne, attendu] : cas) {
    recherche.Trier(colonne);
    EXPECT_EQ(Noms(), attendu) << colonne;
    recherche.Trier(colonne);
    EXPECT_EQ(Noms(), attendu) << colonne << " twice";
  }
  // Once sorted, the size takes a blank before its unit.
  EXPECT_EQ(recherche.TexteTaille(Ligne("a.Smp")), "2 " + T("SupConstKo1"));
}

// The first call of the pump comes before the second folder and the second before the third, so
// the stop leaves two folders walked: the root and one of its children. Which child comes first is
// not fixed, so the expected text takes its number of files from the search itself.
TEST_F(Recherche, LArretFinitLaMarcheApresLeDossierEnCours) {
  arretA = 2;  // asked while the loop runs before the second folder of the first level
  EXPECT_FALSE(recherche.Rechercher());
  EXPECT_EQ(recherche.DossiersParcourus(), 2);
  EXPECT_EQ(recherche.TexteCompteurs(), std::to_string(recherche.FichiersTrouves()) + " " +
                                            T("EcrRechercherBaseFichiersTrouves") + " 2 " +
                                            T("EcrRechercherBaseDossiersParcourusStop"));
  EXPECT_FALSE(recherche.Lignes().empty()) << "what was found stays";
}

// Takes the place of the system's deletion and fails with a known errno, whose text the message
// must then contain.
int EchecSuppression(const char*) {
  errno = EBUSY;
  return -1;
}

// A failed deletion used to be silent, and its row removed all the same.
TEST_F(Recherche, LaSuppressionDemandeUnOuiEtRefuseCeQuiNEstPasUnFichierDeBase) {
  // The default pattern would not list x.txt, and Ligne needs its row.
  String motif = "*.*";
  recherche.PreparerMotif(motif);
  recherche.Rechercher();
  // Not a base file by its extension: refused without a question.
  messages.clear();
  EXPECT_FALSE(recherche.Supprimer(Ligne("x.txt")));
  EXPECT_TRUE(fs::exists(racine + "/x.txt"));
  EXPECT_EQ(messages.size(), 1u);
  // A base file, after a no, then a yes.
  reponses = {mrNon};
  EXPECT_FALSE(recherche.Supprimer(Ligne("b.SMP")));
  EXPECT_TRUE(fs::exists(racine + "/un/b.SMP"));
  EXPECT_EQ(messages.back(), T("EcrRechercherBaseEcraser") + "\r" + racine + "/un/b.SMP");
  // The system refuses: told, and the row stays.
  TFile::DefinirSuppression(&EchecSuppression);
  reponses = {mrOui};
  // Counted before the refused deletion: the number must be the same after it, and one less after
  // the deletion that succeeds.
  const std::size_t lignes = recherche.Lignes().size();
  EXPECT_FALSE(recherche.Supprimer(Ligne("b.SMP")));
  // Put back before any check, so that the last deletion reaches the real file.
  TFile::DefinirSuppression(nullptr);
  EXPECT_EQ(recherche.Lignes().size(), lignes);
  EXPECT_NE(messages.back().find(std::strerror(EBUSY)), String::npos);
  reponses = {mrOui};
  EXPECT_TRUE(recherche.Supprimer(Ligne("b.SMP")));
  EXPECT_FALSE(fs::exists(racine + "/un/b.SMP"));
  EXPECT_EQ(recherche.Lignes().size(), lignes - 1);
}

// The root is narrowed to arbre/un while the search still starts from arbre, so a.Smp is listed
// but lies outside. A yes is ready in case a question comes, yet the file must stay, with a single
// message shown.
TEST_F(Recherche, HorsDeLaRacineRienNEstSupprime) {
  planning->Parametres.RacineDossiers = racine + "/un";
  recherche.Rechercher();
  messages.clear();
  reponses = {mrOui};
  EXPECT_FALSE(recherche.Supprimer(Ligne("a.Smp")));
  EXPECT_TRUE(fs::exists(racine + "/a.Smp"));
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(Recherche, LaBaseChoisieSOuvre) {
  // The other .Smp files of the tree are filler bytes, so a real base is saved there to have one
  // that can be opened.
  ASSERT_TRUE(EnregistrerCopieBase(racine + "/trois/Autre.SMP", false, "", ""));
  recherche.Rechercher();
  const std::size_t autre = Ligne("Autre.SMP");
  EXPECT_TRUE(recherche.PeutOuvrir(autre));
  EXPECT_TRUE(recherche.Ouvrir(autre));
  EXPECT_EQ(app.fichier.NomFichier, "Autre.SMP");
}

// Uses a new search, because the fixture's own was sent to arbre. Without any setting it starts in
// the folder of Lycee.SMP, which the fixture has opened.
TEST_F(Recherche, LaRechercheCommenceAuDossierDeLaBaseOuverte) {
  TRechercheBase autre;
  EXPECT_EQ(autre.DossierDepart(), dossier.Chemin());
  EXPECT_EQ(autre.Motif(), "*.Smp");
}

}  // namespace
