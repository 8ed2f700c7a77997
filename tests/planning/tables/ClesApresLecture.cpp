// The keys of the courses' and resources' tables right after their file is
// read as a base open reads it (not as a merge): the read builds only the
// orders it must (the identifiers'), the others wait for their first use, a
// unique key's at the latest until a record is created or changed. Whichever key is used first, a search and a walk through
// it answer as the key's own comparison orders the records, equal keys in
// record-number order.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OutilsCours.h"
#include "OutilsRessources.h"
#include "database/TableXi.h"
#include "planning/tables/Cours.h"
#include "planning/tables/Ressource.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

using essai_pays::OctetsV;

// Texts whose order by collation is not their bytes' order, some equal once
// case and accents are folded.
const char* const kTextes[] = {"ab", "AB", "\xE9t", "et", "", "Ez", "b"};

// Courses of every state, kind and place, placement values, owners and users
// repeating: every one of the eight keys holds equal keys.
OctetsV FormeCours(int i) {
  OctetsV f(kTailleFormeCours, 0);
  f[0] = std::uint8_t(i % 3 == 0 ? kCoursSimple : i % 3);
  f[1] = std::uint8_t(i % 4);
  f[2] = 0xFE;
  f[9] = 0xFE;
  EcrirePetitBoutiste<std::uint16_t>(f.data() + 19, std::uint16_t(i % 11));
  EcrirePetitBoutiste<std::uint16_t>(f.data() + 21, 1);
  EcrirePetitBoutiste<std::int32_t>(f.data() + 51, (i % 5) - 2);
  f[69] = std::uint8_t(i % 2);
  essai_ressources::EcrireChaine(f, 70, kTextes[i % 7]);
  essai_ressources::EcrireChaine(f, 82, kTextes[(i / 3) % 7]);
  return f;
}

// Resources of every genre; names, first names and owners repeating; each
// unique on its code and its web number.
OctetsV FormeRessource(int i) {
  const std::uint8_t genre = std::uint8_t(i % GR_Nombre);
  const std::string code = "C" + std::to_string(i), nom = std::string(kTextes[i % 7]) + char('a' + i % 3);
  OctetsV f = essai_ressources::FormeRessource({.genre = genre,
                                                .code = code,
                                                .nom = nom,
                                                .prenom = kTextes[(i / 2) % 7],
                                                .partition = i % 4,
                                                .web = std::uint32_t(5000 - i),
                                                .proprietaire = kTextes[(i / 5) % 7]});
  return f;
}

struct CasTable {
  const char* nom;
  std::function<TModuleTable&(TContextePlanning&)> installer;
  std::size_t taille;
  std::function<OctetsV(int)> forme;
};

class ClesApresLecture : public essai_ressources::BaseRessources, public ::testing::WithParamInterface<CasTable> {
 protected:
  static constexpr int kArticles = 240;

  // The table made, and its file read as an open reads it.
  TModuleTable& Lire() {
    const CasTable& cas = GetParam();
    TModuleTable& module = cas.installer(*planning);
    module.CreerTable();
    module.EnregistrerSection(base);
    OctetsV fichier(cas.taille, 0xFF);
    for (int i = 0; i < kArticles; ++i) {
      const OctetsV f = cas.forme(i);
      fichier.insert(fichier.end(), f.begin(), f.end());
    }
    outils::EcrireDisque(Chemin(module), fichier);
    std::unique_ptr<TErreur> erreur(module.Section()->Fichier->Lire(nullptr, true));
    EXPECT_EQ(erreur, nullptr);
    return module;
  }

  // The records in use in the order of key n as its segments' routines
  // compare them, equal keys in number order.
  static std::vector<std::uint32_t> OrdreAttendu(TypeTableXi t, std::int32_t n) {
    const TypeIndexXi& index = XiEntete(t)->Index[std::size_t(n)];
    std::vector<std::uint32_t> numeros;
    for (std::uint32_t k = 1; numeros.size() < XiNombreArticles(t); ++k)
      if (XiArticleExiste(t, k)) numeros.push_back(k);
    std::stable_sort(numeros.begin(), numeros.end(), [&](std::uint32_t a, std::uint32_t b) {
      return Comparer(index, XiArticleEnPlace(t, a), XiArticleEnPlace(t, b)) < 0;
    });
    return numeros;
  }
  static int Comparer(const TypeIndexXi& index, const std::uint8_t* a, const std::uint8_t* b) {
    for (const TypeSegmentXi& s : index.Segments)
      if (s.Routine)
        if (const std::int32_t c = s.Routine(a + s.Decalage, b + s.Decalage, s.Valeur)) return c;
    return 0;
  }
};

TEST_P(ClesApresLecture, ChaqueCleUtiliseeLaPremiereRepondCommeSonOrdre) {
  std::int32_t enAttente = 0;
  for (std::int32_t n = 1;; ++n) {
    TModuleTable& module = Lire();
    TypeTableXi t = module.Poignee();
    ASSERT_EQ(XiNombreArticles(t), std::uint32_t(kArticles) + (GetParam().nom == std::string("Ressources") ? 6 : 0));
    const std::int32_t nombre = XiEntete(t)->NombreIndex;
    if (n >= nombre) break;
    const TypeIndexXi& index = XiEntete(t)->Index[std::size_t(n)];
    // Only the keys a base open searches at once are built with the read; the
    // unique ones too when records are created after it (the resources'
    // defaults), which check their keys on them.
    const bool creesApres = XiNombreArticles(t) > std::uint32_t(kArticles);
    const bool doitAttendre = n != module.Description().CleIdentifiant && !(index.Unique && creesApres);
    EXPECT_EQ(XiOrdreEnAttente(t, n), doitAttendre) << "key " << n;
    enAttente += XiOrdreEnAttente(t, n) ? 1 : 0;
    const std::vector<std::uint32_t> attendu = OrdreAttendu(t, n);
    // First use: a search for the key of every fifth record finds the
    // first record of that key.
    for (std::size_t r = 0; r < attendu.size(); r += 5) {
      std::vector<std::uint8_t> cle(XiArticleEnPlace(t, attendu[r]),
                                    XiArticleEnPlace(t, attendu[r]) + XiEntete(t)->LongueurArticle);
      std::size_t premier = r;
      while (premier > 0 && Comparer(index, XiArticleEnPlace(t, attendu[premier - 1]), cle.data()) == 0) --premier;
      EXPECT_EQ(XiChercherNumero(t, n, cle.data()), attendu[premier]) << "key " << n << ", record " << attendu[r];
    }
    std::vector<std::uint32_t> marche;
    for (bool present = XiAccederAuPremier(t, n); present; present = XiAccederAuSuivant(t, n))
      marche.push_back(XiNumeroCourant(t));
    EXPECT_EQ(marche, attendu) << "key " << n;
  }
  EXPECT_GT(enAttente, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Lecture, ClesApresLecture,
    ::testing::Values(CasTable{"Cours", [](TContextePlanning& p) -> TModuleTable& { return InstallerModuleCours(p); },
                               kTailleFormeCours, FormeCours},
                      CasTable{"Ressources",
                               [](TContextePlanning& p) -> TModuleTable& { return InstallerModuleRessource(p); },
                               kTailleFormeRessource, FormeRessource}),
    [](const ::testing::TestParamInfo<CasTable>& info) { return std::string(info.param.nom); });

}  // namespace
