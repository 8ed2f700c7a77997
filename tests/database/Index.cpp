// Indexes: key order, directions, uniqueness rules and lazy sorting.
#include <gtest/gtest.h>

#include "Schema.h"
#include "support/CasRecherche.h"

namespace {

using Index = SchemaFixture;

// Walks the list an index gives and turns its zero-based IndiceArticle into row numbers counted
// from 1, the form that AjouterPays answers and Article takes, so that expected lists read
// straight off the insertions. The caller owns the list, hence the unique_ptr.
std::vector<std::int32_t> Ordre(TTable* t, std::int32_t index) {
  std::vector<std::int32_t> numeros;
  std::unique_ptr<TListeArticles> l(t->ListeSelonIndex(index));
  for (std::int32_t i = 0; i < l->NombreElements(); ++i) numeros.push_back(l->GetElement(i).IndiceArticle + 1);
  return numeros;
}

TEST_F(Index, Index0DonneLOrdreDesLignesQuellesQueSoientLesValeurs) {
  AjouterPays("C", 3);
  AjouterPays("A", 1);
  AjouterPays("B", 2);
  EXPECT_EQ(Ordre(pays, 0), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(Ordre(pays, 1), (std::vector<std::int32_t>{2, 3, 1}));
}

TEST_F(Index, ClesEgalesRangeesParLigneEtCleDescendante) {
  AjouterPays("A", 5);
  AjouterPays("B", 9);
  AjouterPays("C", 5);
  AjouterPays("D", 1);
  // The codes are 5, 9, 5, 1 for rows 1 to 4. Ascending gives 1, 5, 5, 9, so rows 4, 1, 3, 2. The
  // second triple differs only in its second number and gives 9, 5, 5, 1, where rows 1 and 3 keep
  // their order: it is not the ascending list reversed.
  const std::int32_t asc = pays->AjouterIndex("Code", {1, 0, 0}, ruiSansRegle);
  const std::int32_t desc = pays->AjouterIndex("CodeDesc", {1, 1, 0}, ruiSansRegle);
  EXPECT_EQ(Ordre(pays, asc), (std::vector<std::int32_t>{4, 1, 3, 2}));
  EXPECT_EQ(Ordre(pays, desc), (std::vector<std::int32_t>{2, 1, 3, 4})) << "ties stay in row order";
}

TEST_F(Index, RechercheParCleEgaleSuivanteOuAuDela) {
  AjouterPays("B", 0);
  AjouterPays("D", 0);
  TArticle* t = TArticle::CreerTransitoire(TPays::Classe(), nullptr, kMaxInt);
  // B and D hold positions 1 and 2. An equal key gives its own position with result 0. C falls
  // between them and gets D's position with 1, A gets B's with 1, and E lies past both, so kMaxInt
  // with 2.
  struct Cas {
    const char* Nom;
    std::int32_t Position;
    std::uint8_t Resultat;
  } cas[] = {{"B", 1, 0}, {"C", 2, 1}, {"A", 1, 1}, {"E", kMaxInt, 2}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.Nom);
    t->EcrireString(0, c.Nom);
    // 9 is none of the three results, so a search that leaves r unwritten fails the check.
    std::uint8_t r = 9;
    EXPECT_EQ(pays->ChercherParIndex(t, 1, r), c.Position);
    EXPECT_EQ(r, c.Resultat);
  }
  t->RendreTransitoire();
  EXPECT_EQ(pays->Index(1)->LigneALaPosition(3), kMaxInt);
}

TEST_F(Index, UniqueSaufZeroAccepteLesClesToutesNulles) {
  const std::int32_t cle = pays->AjouterIndex("Cle", {1, 0, 0}, ruiCleUniqueSiNonNulle);
  TTable* autre = pays;
  std::int32_t compteur = 0;
  // Each call takes a new name from the counter, because the index on the name is unique too and
  // would refuse a repeated one. The code is then the only key that can clash. A refused insertion
  // answers kMaxInt.
  auto inserer = [&](std::int32_t code) {
    TArticle* t = TArticle::CreerTransitoire(TPays::Classe(), nullptr, kMaxInt);
    t->EcrireString(0, IntToStr(++compteur));
    t->EcrireInteger(1, code);
    const std::int32_t n = autre->Inserer(t);
    t->RendreTransitoire();
    return n;
  };
  EXPECT_NE(inserer(0), kMaxInt);
  EXPECT_NE(inserer(0), kMaxInt) << "all key columns zero";
  EXPECT_NE(inserer(5), kMaxInt);
  EXPECT_EQ(inserer(5), kMaxInt);
  EXPECT_EQ(autre->DerniereErreur(), -2);
  EXPECT_EQ(autre->DernierIndexViole(), cle);
}

TEST_F(Index, EcritureDUneColonneHorsCleNeDeplaceRien) {
  AjouterPays("B", 1);
  AjouterPays("A", 2);
  const std::int32_t code = pays->AjouterIndex("Code", {1, 0, 0}, ruiSansRegle);
  // This read has the index sort both rows first, so that the zero count below speaks of the write
  // alone.
  EXPECT_EQ(Ordre(pays, code), (std::vector<std::int32_t>{1, 2}));
  TArticle* t = pays->Article(1, true);
  t->EcrireString(0, "Z");
  ASSERT_EQ(t->Modifier(nullptr), nullptr);
  EXPECT_EQ(pays->Index(code)->NombreATrier(), 0) << "a non-key write queues nothing";
  t->EcrireInteger(1, 7);
  ASSERT_EQ(t->Modifier(nullptr), nullptr);
  EXPECT_EQ(pays->Index(code)->NombreATrier(), 1) << "a key write waits for the next read";
  // Row 1 now holds 7 and row 2 still 2, so the read moves row 1 to the end and empties the queue.
  EXPECT_EQ(Ordre(pays, code), (std::vector<std::int32_t>{2, 1}));
  EXPECT_EQ(pays->Index(code)->NombreATrier(), 0);
  EXPECT_EQ(Ordre(pays, 1), (std::vector<std::int32_t>{2, 1})) << "unique index placed at once";
  t->RendreTransitoire();
}

// An index made over rows that already hold duplicates refuses the later
// ones; the sort still places every other row, so that searches find them.
TEST_F(Index, TriParesseuxPlaceLesLignesApresUneLigneRefusee) {
  AjouterPays("A", 1);
  AjouterPays("B", 1);
  AjouterPays("C", 2);
  AjouterPays("D", 3);
  // The codes are 1, 1, 2, 3 and row 2 repeats row 1. Three rows are placed, one stays among those
  // to sort, and the refused one is reported zero-based: 1 means row 2. Positions count placed
  // rows alone, so D, row 4, is found at 3.
  const std::int32_t code = pays->AjouterIndex("CodeUnique", {1, 0, 0}, ruiCleUnique);
  TIndex* index = pays->Index(code);
  EXPECT_EQ(index->NombreTries(), 3);
  EXPECT_EQ(index->NombreATrier(), 1);
  EXPECT_EQ(index->DerniereLigneRefusee(), 1);
  EXPECT_EQ(Ordre(pays, code), (std::vector<std::int32_t>{1, 3, 4}));
  TArticle* t = TArticle::CreerTransitoire(TPays::Classe(), nullptr, kMaxInt);
  t->EcrireInteger(1, 3);
  std::uint8_t r = 9;
  EXPECT_EQ(pays->ChercherParIndex(t, code, r), 3);
  EXPECT_EQ(r, 0);
  t->RendreTransitoire();
}

TEST_F(Index, PositionMemoriseeEvitantLaRecherche) {
  AjouterPays("A", 1);
  AjouterPays("B", 2);
  AjouterPays("C", 3);
  TArticle* b = pays->Article(2, false);
  std::uint8_t r = 9;
  EXPECT_EQ(pays->ChercherParIndex(b, 1, r), 2);
  EXPECT_EQ(b->PositionIndex, 2);
  EXPECT_EQ(pays->ChercherParIndex(b, 1, r), 2);
  EXPECT_EQ(r, 0);
}

TEST_F(Index, XmlDUnIndexEnModeDonneesEstVide) {
  TDocumentXml doc;
  TNoeudXml racine = doc.CreerRacine("r");
  TNoeudXml n;
  pays->Index(1)->EcrireXML(racine, 2, n);
  EXPECT_TRUE(n.EstNul());
  EXPECT_TRUE(racine.Enfants().empty());
  pays->Index(1)->EcrireXML(racine, 1, n);
  EXPECT_EQ(n.Attribut("nom"), "PaysParNom");
  EXPECT_EQ(n.Attribut("unicite"), "unique");
}

TEST_F(Index, TraceDesProprietesDeLIndex) {
  AjouterPays("A", 1);
  TCustomTraceur traceur;
  const String s = pays->Index(1)->TracerProprietes(&traceur);
  EXPECT_NE(s.find("RegleUnicite = ruiCleUnique"), String::npos) << s;
  EXPECT_NE(s.find("ChampsConcernes = [0]"), String::npos) << s;
  EXPECT_EQ(TChaineType::EnsembleEnChaine(TypeEnsembleChamps().set(0).set(1).set(2).set(5)), "[0..2,5]");
}

// ---------------------------------------------------------------------------
// Searches of an index against the linear answer.

class RechercheIndex : public SchemaFixture, public ::testing::WithParamInterface<CasRecherche> {
 protected:
  // One country per value, in reverse order so that the index has to place
  // every row; answers the numero of the country holding each value.
  std::vector<std::int32_t> Remplir() {
    const auto& valeurs = GetParam().Valeurs;
    std::vector<std::int32_t> numeros(valeurs.size());
    // The subscript is unsigned, so it is tested and lowered before the body runs, which lets the
    // loop reach 0 and stop. In an empty table three values go in as P2, P1, P0, and numeros
    // becomes {3, 2, 1}.
    for (std::size_t i = valeurs.size(); i-- > 0;) numeros[i] = AjouterPays("P" + IntToStr(i), valeurs[i]);
    return numeros;
  }
};

// The position given for an equal key was wherever the halving met one, and
// for a record of the table its own row when the halving happened to meet it:
// the same key gave different positions, and a walk forwards from there missed
// the equal rows before it.
TEST_P(RechercheIndex, PremierEgalSinonSuivantSinonAuDela) {
  const CasRecherche& c = GetParam();
  const std::vector<std::int32_t> numeros = Remplir();
  const std::int32_t code = pays->AjouterIndex("Code", {1, 0, 0}, ruiSansRegle);
  // Equal codes in row order.
  std::vector<std::size_t> parCode(numeros.size());
  for (std::size_t i = 0; i < parCode.size(); ++i) parCode[i] = i;
  // Sorted on the pair of value and row number, not on i, since the insertion ran backwards. With
  // values {5, 5} numeros is {2, 1}, so i = 1 comes before i = 0 and the expected rows are 1, 2.
  std::sort(parCode.begin(), parCode.end(),
            [&](std::size_t a, std::size_t b) { return std::pair(c.Valeurs[a], numeros[a]) < std::pair(c.Valeurs[b], numeros[b]); });
  std::vector<std::int32_t> ordre;
  for (std::size_t i : parCode) ordre.push_back(numeros[i]);
  EXPECT_EQ(Ordre(pays, code), ordre);

  const std::int32_t n = std::int32_t(c.Valeurs.size());
  // Premier() is used as a zero-based rank, and n means that no row serves as an answer. With n =
  // 3, rank 1 gives position 2, while rank 3 gives kMaxInt and result 2.
  const std::int32_t position = c.Premier() < n ? c.Premier() + 1 : kMaxInt;
  const std::uint8_t resultat = c.Present() ? 0 : c.Premier() < n ? 1 : 2;
  TArticle* t = TArticle::CreerTransitoire(TPays::Classe(), nullptr, kMaxInt);
  t->EcrireInteger(1, c.Cherchee);
  std::uint8_t r = 9;
  EXPECT_EQ(pays->ChercherParIndex(t, code, r), position);
  EXPECT_EQ(r, resultat);
  t->RendreTransitoire();
  // The same search again, from each table record that holds the key. It must answer the first
  // equal row, not the record's own, so the expected position does not change.
  for (std::size_t i = 0; i < numeros.size(); ++i) {
    if (c.Valeurs[i] != c.Cherchee) continue;
    SCOPED_TRACE(numeros[i]);
    TArticle* ligne = pays->Article(numeros[i], false);
    ligne->PositionIndex = 0;  // no remembered position: the search itself
    r = 9;
    EXPECT_EQ(pays->ChercherParIndex(ligne, code, r), position);
    EXPECT_EQ(r, 0);
  }
}

// The reverse index of a reference column finds the first referencing row,
// then walks the equal ones.
TEST_P(RechercheIndex, ReferencantsDansLOrdreDesLignes) {
  const CasRecherche& c = GetParam();
  std::vector<std::int32_t> cibles;
  // cibles[v] is the country of code v, for 0 to 10. The values of a case serve as subscripts
  // here, so they must stay in that range.
  for (std::int32_t v = 0; v <= 10; ++v) cibles.push_back(AjouterPays("P" + IntToStr(v), v));
  std::vector<std::int32_t> attendu;
  for (std::size_t i = c.Valeurs.size(); i-- > 0;) {
    const std::int32_t v = AjouterVille("V" + IntToStr(i), cibles[std::size_t(c.Valeurs[i])], kMaxInt, kMaxInt);
    if (c.Valeurs[i] == c.Cherchee) attendu.insert(attendu.begin(), v - 1);
  }
  std::sort(attendu.begin(), attendu.end());
  auto* champ = static_cast<TChampReference*>(villes->Champ(kVillePaysCascade));
  std::unique_ptr<TListeArticles> l(champ->Referencants(Ref(pays, cibles[std::size_t(c.Cherchee)]), nullptr));
  std::vector<std::int32_t> obtenu;
  for (std::int32_t i = 0; i < l->NombreElements(); ++i) obtenu.push_back(l->GetElement(i).IndiceArticle);
  EXPECT_EQ(obtenu, attendu);
}

INSTANTIATE_TEST_SUITE_P(Cas, RechercheIndex, ::testing::ValuesIn(CasDeRecherche()),
                         [](const auto& info) { return NomDuCas(info.param); });


// The index's content is the whole trace of its two row sets, sorted first.
TEST_F(Index, TraceDuContenuMontreLesDeuxEnsemblesDeLignes) {
  AjouterPays("B", 1);
  AjouterPays("A", 2);
  // Asking for a position sorts the waiting rows, which the empty second set below relies on.
  // Index 0 follows the rows, so [0, 1] stands although A sorts before B.
  pays->Index(0)->LigneALaPosition(1);
  TCustomTraceur traceur;
  const String s = pays->Index(0)->TracerContenu(false, &traceur);
  EXPECT_EQ(s,
            "TTableauIndices\r\n"
            "  TaillePage = 512\r\n"
            "  NombreMaxElements = 512\r\n"
            "  NombreElements = 2\r\n"
            "  Elements = [0, 1]\r\n"
            "TTableauIndices\r\n"
            "  TaillePage = 512\r\n"
            "  NombreMaxElements = 0\r\n"
            "  NombreElements = 0\r\n"
            "  Elements = []\r\n");
}

}  // namespace
