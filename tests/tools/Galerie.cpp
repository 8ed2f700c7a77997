// The gallery program as a person runs it: every screen rendered twice gives
// the same bytes, the index lists every picture with its size, no password
// shows in its texts, and a few chosen pictures stay within a tolerance of
// the references a person looked at (tests/tools/galerie; rewritten with
// scripts/ecrans --accepter NAME).
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/DossierTemporaire.h"
#include "support/Processus.h"

namespace {

namespace fs = std::filesystem;
using test_processus::TProcessus;

std::string Lire(const fs::path& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// The comparison of a picture with its reference: the same size, and at most
// 0.5 % of the pixels with a channel more than 8 levels away.
struct Ecart {
  bool memeTaille = false;
  double partHorsTolerance = 1;
};

Ecart Comparer(const QImage& image, const QImage& reference) {
  Ecart e;
  if (image.size() != reference.size()) return e;
  e.memeTaille = true;
  const QImage a = image.convertToFormat(QImage::Format_ARGB32), b = reference.convertToFormat(QImage::Format_ARGB32);
  long loin = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = la[x], q = lb[x];
      if (std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 ||
          std::abs(qBlue(p) - qBlue(q)) > 8 || std::abs(qAlpha(p) - qAlpha(q)) > 8)
        ++loin;
    }
  }
  e.partHorsTolerance = double(loin) / (double(a.width()) * a.height());
  return e;
}

bool DansLaTolerance(const Ecart& e) { return e.memeTaille && e.partHorsTolerance <= 0.005; }

const fs::path kReferences = fs::path(VR_SOURCE_DIR) / "tests/tools/galerie";

// One gallery run shared by the tests of this program, and a second one for
// the comparison of bytes.
class Galerie : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dossiers_ = new TDossierTemporaire[2];
    for (int i = 0; i < 2; ++i) {
      TProcessus ecrans("vr-ecrans", VR_PROGRAMME_ECRANS, {dossiers_[i].Chemin() + "/galerie"},
                        {"QT_QPA_PLATFORM=offscreen", "DISPLAY="});
      statuts_[i] = ecrans.AttendreFin(std::chrono::seconds(120)).value_or(-1);
      journaux_[i] = ecrans.Journal();
    }
  }
  static void TearDownTestSuite() { delete[] dossiers_; }

  static fs::path Dossier(int i) { return fs::path(dossiers_[i].Chemin()) / "galerie"; }

  static TDossierTemporaire* dossiers_;
  static inline int statuts_[2] = {-1, -1};
  static inline std::string journaux_[2];
};
TDossierTemporaire* Galerie::dossiers_ = nullptr;

TEST_F(Galerie, DeuxRendusDonnentLesMemesOctetsEtLIndexDecritChaqueImage) {
  ASSERT_EQ(statuts_[0], 0) << journaux_[0];
  ASSERT_EQ(statuts_[1], 0) << journaux_[1];
  std::map<std::string, std::string> images;
  for (const auto& entree : fs::directory_iterator(Dossier(0)))
    if (entree.path().extension() == ".png") images[entree.path().stem().string()] = Lire(entree.path());
  ASSERT_GT(images.size(), 40u);
  for (const auto& [nom, octets] : images)
    EXPECT_TRUE(octets == Lire(Dossier(1) / (nom + ".png"))) << nom << " differs between two runs";

  // Every picture has its line, with its layer, state and true size; the
  // index shows each.
  std::istringstream liste(Lire(Dossier(0) / "liste.txt"));
  const std::string index = Lire(Dossier(0) / "index.html");
  std::string ligne;
  size_t lignes = 0;
  while (std::getline(liste, ligne)) {
    ++lignes;
    std::istringstream champs(ligne);
    std::string nom, groupe, etat, taille;
    ASSERT_TRUE(std::getline(champs, nom, '\t') && std::getline(champs, groupe, '\t') &&
                std::getline(champs, etat, '\t') && std::getline(champs, taille))
        << ligne;
    ASSERT_TRUE(images.count(nom)) << ligne;
    EXPECT_EQ(nom.rfind(groupe, 0), 0u) << ligne;
    const QImage image(QString::fromStdString((Dossier(0) / (nom + ".png")).string()));
    EXPECT_EQ(taille, std::to_string(image.width()) + " x " + std::to_string(image.height())) << ligne;
    EXPECT_NE(index.find("<img src=\"" + nom + ".png\">"), std::string::npos) << nom;
  }
  EXPECT_EQ(lignes, images.size());
  EXPECT_EQ(Lire(Dossier(0) / "liste.txt"), Lire(Dossier(1) / "liste.txt"));
}

// The password screen types "secret": only its mask may show, neither in the
// gallery's texts nor in what the run printed.
TEST_F(Galerie, AucunMotDePasseDansLesTextesNiLaTrace) {
  ASSERT_EQ(statuts_[0], 0) << journaux_[0];
  for (const std::string& texte :
       {Lire(Dossier(0) / "liste.txt"), Lire(Dossier(0) / "index.html"), journaux_[0]})
    EXPECT_EQ(texte.find("secret"), std::string::npos);
}

// The run writes its pictures and their lists; the settings the screens
// and the server wrote meanwhile went with it.
TEST_F(Galerie, LeDossierNeGardeQueLesImagesEtLeurIndex) {
  ASSERT_EQ(statuts_[0], 0) << journaux_[0];
  for (const auto& entree : fs::directory_iterator(Dossier(0))) {
    const std::string nom = entree.path().filename().string();
    EXPECT_TRUE(entree.path().extension() == ".png" || nom == "liste.txt" || nom == "index.html" ||
                nom == "classes.txt")
        << nom;
  }
}

TEST_F(Galerie, LesImagesChoisiesRestentDansLaToleranceDeLeurReference) {
  ASSERT_EQ(statuts_[0], 0) << journaux_[0];
  size_t references = 0;
  for (const auto& entree : fs::directory_iterator(kReferences)) {
    ++references;
    const std::string nom = entree.path().filename().string();
    const QImage image(QString::fromStdString((Dossier(0) / nom).string()));
    const QImage reference(QString::fromStdString(entree.path().string()));
    ASSERT_FALSE(reference.isNull()) << nom;
    const Ecart e = Comparer(image, reference);
    EXPECT_TRUE(e.memeTaille) << nom << ": " << image.width() << " x " << image.height() << " for "
                              << reference.width() << " x " << reference.height();
    EXPECT_LE(e.partHorsTolerance, 0.005) << nom << " (look at it, then scripts/ecrans --accepter)";
  }
  EXPECT_GE(references, 7u);
}

// The test of the test: the check boxes drawn with another colour set fail
// the reference of the default set, and a few pixels off stay within it.
TEST_F(Galerie, UnAutreJeuDeCouleursEchoueEtUnEcartInfimePasse) {
  ASSERT_EQ(statuts_[0], 0) << journaux_[0];
  const QImage reference(QString::fromStdString((kReferences / "skin-cases-jeu0.png").string()));
  const QImage autreJeu(QString::fromStdString((Dossier(0) / "skin-cases-jeu3.png").string()));
  EXPECT_FALSE(DansLaTolerance(Comparer(autreJeu, reference)));
  QImage retouchee = reference.convertToFormat(QImage::Format_ARGB32);
  for (int x = 0; x < 20; ++x) retouchee.setPixel(x, 0, qRgb(255, 0, 0));
  for (int y = 0; y < retouchee.height(); ++y) {
    const QRgb p = retouchee.pixel(retouchee.width() - 1, y);
    retouchee.setPixel(retouchee.width() - 1, y, qRgb(qRed(p) ^ 4, qGreen(p), qBlue(p)));
  }
  EXPECT_TRUE(DansLaTolerance(Comparer(retouchee, reference)));
  EXPECT_FALSE(DansLaTolerance(Comparer(reference.copy(0, 0, reference.width() - 1, reference.height()), reference)));
}

// The window classes of the layers, read from the sources: every class that
// comes down from a form, a dialog box base, a frame or the main windows.
// Only the last of each line counts (a base is shown through the classes
// built on it); the gallery's own windows are left out.
std::set<std::string> FenetresDesCouches() {
  static const std::set<std::string> racines = {"TFormeKit",     "TSVCustomFormArrondie", "TFormeAttente",
                                                 "TSVCustomFrame", "TFenetrePrincipale",   "TFicheParametresServeur",
                                                 "QDialog"};
  const std::regex declaration(R"(class\s+(T\w+)\s*(?:final\s*)?:\s*public\s+([\w:]+))");
  std::map<std::string, std::string> parents;
  for (const auto& entree : fs::recursive_directory_iterator(fs::path(VR_SOURCE_DIR) / "src")) {
    const auto extension = entree.path().extension();
    if (extension != ".h" && extension != ".cpp") continue;
    const std::string source = Lire(entree.path());
    for (std::sregex_iterator m(source.begin(), source.end(), declaration), fin; m != fin; ++m)
      parents.emplace((*m)[1], (*m)[2]);
  }
  std::set<std::string> bases;
  for (const auto& [classe, parent] : parents) bases.insert(parent);
  std::set<std::string> fenetres;
  for (const auto& [classe, parent] : parents) {
    if (bases.count(classe) || classe.rfind("TFenetreGalerie", 0) == 0) continue;
    for (std::string c = classe; !c.empty();) {
      if (racines.count(c)) {
        fenetres.insert(classe);
        break;
      }
      const auto p = parents.find(c);
      c = p == parents.end() ? std::string() : p->second;
    }
  }
  return fenetres;
}

TEST_F(Galerie, ChaqueFenetreDesCouchesAUnEtatDansLaGalerie) {
  ASSERT_EQ(statuts_[0], 0) << journaux_[0];
  std::set<std::string> montrees;
  std::istringstream lignes(Lire(Dossier(0) / "classes.txt"));
  std::string ligne;
  while (std::getline(lignes, ligne)) {
    std::istringstream mots(ligne.substr(ligne.find('\t') + 1));
    for (std::string mot; mots >> mot;) {
      const auto fin = mot.rfind("::");
      montrees.insert(fin == std::string::npos ? mot : mot.substr(fin + 2));
    }
  }
  const std::set<std::string> fenetres = FenetresDesCouches();
  EXPECT_GT(fenetres.size(), 20u);
  for (const std::string& f : fenetres) EXPECT_TRUE(montrees.count(f)) << f << " has no screen in the gallery";
}

}  // namespace
