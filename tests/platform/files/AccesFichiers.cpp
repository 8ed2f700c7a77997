// Every writer of the server saves through one atomic save: whatever step
// fails, the old file stays whole and no temporary file is left behind.
#include "platform/files/AccesFichiers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "database/translation/ModuleDeRessources.h"
#include "kernel/system/Fichiers.h"
#include "platform/registry/Magasin.h"
#include "platform/xml/DocumentXml.h"
#include "platform/zip/ArchiveZip.h"
#include "support/AccesFichiersDefaillant.h"
#include "support/DossierTemporaire.h"

namespace fichiers {
// The result ends up in test names as well as in failure messages, so a step's name must keep to
// letters, digits and underscores. The "?" is reached by a value outside the six cases and would
// not be valid in a test name.
const char* NomEtape(TEtape etape) {
  switch (etape) {
    case TEtape::Ouverture: return "Ouverture";
    case TEtape::Ecriture: return "Ecriture";
    case TEtape::Synchronisation: return "Synchronisation";
    case TEtape::Fermeture: return "Fermeture";
    case TEtape::Renommage: return "Renommage";
    case TEtape::SynchronisationDossier: return "SynchronisationDossier";
  }
  return "?";
}
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TEtape. A journal that differs is then printed as step names.
void PrintTo(TEtape etape, std::ostream* os) { *os << NomEtape(etape); }
}  // namespace fichiers

namespace {

using fichiers::TEtape;

// A file that cannot be opened reads as an empty string, the same as an empty file. The tests
// compare with non-empty content, so a missing target still fails them.
String LireFichier(const String& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// A writer saves `contenu` as the file `fichier` of the folder; `lire` gives
// back the content the file holds.
struct TEcrivain {
  const char* nom;
  const char* fichier;
  std::function<bool(const String& cible, const String& contenu)> ecrire;  // the success it reports
  std::function<String(const String& cible)> lire;
};

// The test calls ecrire twice on the same target, first to create it and then to replace it, so a
// writer here must accept both a missing and an existing file.
const TEcrivain kEcrivains[] = {
    {"Registre", "machine.reg",
     [](const String&, const String& contenu) {
       using namespace registre;
       // The target is ignored: the fixture's environment variable places the registry in the test
       // folder. On the second write the key already exists, and creating it again must not save
       // by itself, since the expected journal holds a single save.
       return CreerCle(TRuche::Machine, "Software") &&
              EcrireValeur(TRuche::Machine, "Software", "v",
                           TValeur{TTypeValeur::Chaine, {contenu.begin(), contenu.end()}});
     },
     [](const String&) {
       auto v = registre::LireValeur(registre::TRuche::Machine, "Software", "v");
       return v ? String(v->Octets.begin(), v->Octets.end()) : String("(absent)");
     }},
    {"DocumentXml", "doc.xml",
     [](const String& cible, const String& contenu) {
       // This writer reports failure by throwing, so the exception is turned into the false the
       // test expects. An exception of another type would escape and fail the test.
       TDocumentXml doc;
       doc.CreerRacine("r").DefinirTexte(contenu);
       try {
         doc.Enregistrer(cible);
         return true;
       } catch (const EStreamError&) {
         return false;
       }
     },
     [](const String& cible) { return TDocumentXml::Charger(cible)->Racine().Texte(); }},
    {"CopieDeFichier", "copie.SMP",
     [](const String& cible, const String& contenu) {
       const String source = TPath::Dossier(cible) + "source.SMP";
       // The source is written with a plain stream, outside the file access, so an injected
       // failure can hit the copy alone. The temporary stream closes at the end of this statement,
       // before Copier reads the file.
       std::ofstream(source, std::ios::binary) << contenu;
       return TFile::Copier(source, cible, true);
     },
     LireFichier},
    {"ModuleDeLangue", "Francais.xml",
     [](const String& cible, const String& contenu) {
       // The content is pasted in without escaping, so it must hold no XML markup characters.
       const String corps = "<chaines><chaine cle=\"Oui\">" + contenu + "</chaine></chaines>";
       TReponseHttp r;
       r.Recue = true;
       r.Statut = 200;
       r.Corps.assign(corps.begin(), corps.end());
       r.LongueurAnnoncee = std::int64_t(corps.size());
       return TModuleDeRessources::AppliquerMiseAJour(cible, r, {});
     },
     [](const String& cible) { return TDocumentXml::Charger(cible)->Racine().Enfant("chaine").Texte(); }},
    {"ArchiveZip", "Base.zip",
     [](const String& cible, const String& contenu) {
       // The second write reopens the archive that already holds "v", and adding it again has to
       // replace the entry for the read to give "nouveau".
       archives::TArchiveZip archive;
       return archive.Ouvrir(cible) &&
              archive.Ajouter("v", std::span(reinterpret_cast<const std::uint8_t*>(contenu.data()), contenu.size())) &&
              archive.Enregistrer();
     },
     [](const String& cible) {
       archives::TArchiveZip archive;
       const auto octets = archive.Ouvrir(cible) ? archive.Lire("v") : std::nullopt;
       return octets ? String(octets->begin(), octets->end()) : String("(illisible)");
     }},
};

void PrintTo(const TEcrivain& ecrivain, std::ostream* os) { *os << ecrivain.nom; }

using TCas = std::tuple<TEcrivain, std::optional<TEtape>>;

class EnregistrementAtomique : public ::testing::TestWithParam<TCas> {
 protected:
  TDossierTemporaire dossier;

  void SetUp() override { ::setenv("VR_REGISTRE_MACHINE", dossier.Chemin().c_str(), 1); }
  void TearDown() override { ::unsetenv("VR_REGISTRE_MACHINE"); }

  // Directory order is unspecified, so the names go into a set, which makes two listings
  // comparable. Contents are not looked at here.
  std::set<std::string> Noms() const {
    std::set<std::string> noms;
    for (const auto& e : std::filesystem::directory_iterator(dossier.Chemin())) noms.insert(e.path().filename());
    return noms;
  }
};

TEST_P(EnregistrementAtomique, EchecDUneEtapeLaisseLAncienFichierEtAucunTemporaire) {
  const auto& [ecrivain, etape] = GetParam();
  const String cible = dossier.Chemin() + "/" + ecrivain.fichier;
  // This first save runs before the failing access exists, so it succeeds for every step under
  // test. The names are taken after it and thus include the target and, for the copy, source.SMP.
  ASSERT_TRUE(ecrivain.ecrire(cible, "ancien"));
  const auto avant = Noms();

  // From here until the end of the test, saves go through this object. With no step given it fails
  // nothing and just records the steps.
  TAccesFichiersDefaillant acces(etape);
  const bool reussi = ecrivain.ecrire(cible, "nouveau");

  if (!etape) {
    EXPECT_TRUE(reussi);
    EXPECT_EQ(ecrivain.lire(cible), "nouveau");
    // The folder is synced after the rename, so that the new name survives a crash.
    EXPECT_EQ(acces.Journal(), (std::vector<TEtape>{TEtape::Ouverture, TEtape::Ecriture, TEtape::Synchronisation,
                                                    TEtape::Fermeture, TEtape::Renommage,
                                                    TEtape::SynchronisationDossier}));
  } else {
    EXPECT_FALSE(reussi) << "the failure is reported";
    // Zero would mean that the writer went round the file access, two that it tried the failed
    // step again.
    EXPECT_EQ(acces.Echecs(), 1) << "the writer saves through the file access";
    // A failed sync of the folder comes after the rename, which stands.
    EXPECT_EQ(ecrivain.lire(cible), *etape == TEtape::SynchronisationDossier ? "nouveau" : "ancien");
  }
  EXPECT_EQ(Noms(), avant) << "no temporary file is left";
}

// Five writers times seven choices, no failure or one of six steps, make 35 tests, with names such
// as ArchiveZip_Renommage or Registre_SansEchec.
INSTANTIATE_TEST_SUITE_P(
    EcrivainsEtEtapes, EnregistrementAtomique,
    ::testing::Combine(::testing::ValuesIn(kEcrivains),
                       ::testing::Values(std::nullopt, TEtape::Ouverture, TEtape::Ecriture, TEtape::Synchronisation,
                                         TEtape::Fermeture, TEtape::Renommage, TEtape::SynchronisationDossier)),
    [](const auto& info) {
      const auto& etape = std::get<1>(info.param);
      return std::string(std::get<0>(info.param).nom) + "_" + (etape ? fichiers::NomEtape(*etape) : "SansEchec");
    });

// TEST does not derive from the fixture class of the same name, so this test makes its own folder.
// The existing target does not hinder Ecrire; the refusal comes at the rename, with EEXIST.
TEST(EnregistrementAtomique, SansRemplacerUneCibleExistanteLaGardeEtNeLaisseRien) {
  TDossierTemporaire dossier;
  const String cible = dossier.Chemin() + "/cible";
  ASSERT_TRUE(fichiers::EnregistrerAtomiquement(cible, "ancien"));
  fichiers::TEnregistrementAtomique enregistrement(cible);
  ASSERT_TRUE(enregistrement.Ecrire("nouveau"));
  EXPECT_FALSE(enregistrement.Valider(false));
  EXPECT_EQ(enregistrement.EtapeEchouee(), TEtape::Renommage);
  EXPECT_EQ(enregistrement.Erreur(), EEXIST);
  EXPECT_EQ(LireFichier(cible), "ancien");
  // The save object is still alive here, so the single entry, the target, shows that Valider
  // itself removed the temporary file without waiting for the destructor.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dossier.Chemin()), {}), 1);
}

TEST(EnregistrementAtomique, AbandonneAvantValidationNeLaisseRien) {
  TDossierTemporaire dossier;
  const String cible = dossier.Chemin() + "/cible";
  {
    // The inner block destroys the save without a call to Valider. The folder must then be empty,
    // with neither a temporary file nor a target.
    fichiers::TEnregistrementAtomique enregistrement(cible);
    ASSERT_TRUE(enregistrement.Ecrire("moitie"));
  }
  EXPECT_TRUE(std::filesystem::is_empty(dossier.Chemin()));
}

}  // namespace
