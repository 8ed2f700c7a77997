// The course memos through the program's wiring: each command as a client
// sends it, the memo file's slots, the broadcasts, the identifier counter
// across a read, and the memo text of a course.
#include <gtest/gtest.h>

#include "BaseEntites.h"

using namespace essai_entites;
using essai_droits::RequerantsEssai;

namespace {

// A memo slot: 4 bytes 0, the identifier, the text as a short string of 255.
OctetsV FormeMemo(std::uint32_t identifiant, std::string_view texte) {
  // The length byte and its 255 characters make 256 bytes, so a slot is 4 + 4 + 256 = 264 bytes,
  // the size that Slot cuts out and the file offsets below count in.
  return Cat({OctetsV(4, 0), Entier(std::int32_t(identifiant)), Fixe(texte, 255)});
}

class MemosProgramme : public BaseEntites {
 protected:
  TModuleMemoCours& Memos() { return *ModuleMemoCours(); }
  // The argument is used as a byte offset into the file, not as the identifier stored in the memo:
  // 264 is the first slot after the free one, 528 the second. A file too short gives an empty
  // vector, so a comparison fails instead of reading past the end.
  OctetsV Slot(std::int32_t identifiant) const {
    const OctetsV f = Fichier(".MCR");
    if (f.size() < std::size_t(identifiant) + 264) return {};
    return OctetsV(f.begin() + identifiant, f.begin() + identifiant + 264);
  }
};

TEST_F(MemosProgramme, CreerModifierSupprimerEcriventLesOctetsDuFichierEtLesDiffusent) {
  // Taken before the first request, so the identifiers expected below follow from the counter and
  // not from a fixed number.
  const std::uint32_t avant = Memos().Compteur();
  EXPECT_EQ(Requete(CM_CREER_MEMO, 0, essai_pays::Chaine("abc")), OctetsV{1});
  const std::uint32_t id = avant + 1;
  EXPECT_EQ(Memos().Compteur(), id);
  ASSERT_NE(Memos().Table(), nullptr);
  EXPECT_EQ(XiNombreArticles(Memos().Table()), 1u);
  // The first slot after the free slot 0.
  EXPECT_EQ(Slot(264), FormeMemo(id, "abc"));
  EXPECT_EQ(Requete(CM_MODIFIER_MEMO, id, essai_pays::Chaine("a\r\nb")), OctetsV{1});
  EXPECT_EQ(Slot(264), FormeMemo(id, "a\r\nb"));
  EXPECT_EQ(Requete(CM_SUPPRIMER_MEMO, id), OctetsV{1});
  EXPECT_EQ(XiNombreArticles(Memos().Table()), 0u);
  // Deleting overwrites all 264 bytes with 0xFF and leaves the slot in the file.
  EXPECT_EQ(Slot(264), OctetsV(264, 0xFF));
  // The three accepted changes give one broadcast each, in the order made: 0 for the creation, 1
  // for the modification, 2 for the deletion.
  EXPECT_EQ(Diffusions(Table(kGenreTableMemoCours)), (std::vector<std::uint8_t>{0, 1, 2}));
  // The counter does not go back.
  EXPECT_EQ(Requete(CM_CREER_MEMO, 0, essai_pays::Chaine("d")), OctetsV{1});
  EXPECT_EQ(Memos().Compteur(), id + 1);
}

TEST_F(MemosProgramme, UnIdentifiantInconnuOuUnTexteTronqueRepondentFauxSansRienChanger) {
  ASSERT_EQ(Requete(CM_CREER_MEMO, 0, essai_pays::Chaine("abc")), OctetsV{1});
  const std::uint32_t id = Memos().Compteur();
  // Drops the broadcast of the creation above, so the final check sees only what the refused
  // requests would send.
  serveur.modifications.clear();
  EXPECT_EQ(Requete(CM_MODIFIER_MEMO, id + 7, essai_pays::Chaine("x")), OctetsV{0});
  EXPECT_EQ(Requete(CM_SUPPRIMER_MEMO, id + 7), OctetsV{0});
  // A length byte beyond the bytes sent.
  EXPECT_EQ(Requete(CM_MODIFIER_MEMO, id, OctetsV{5, 'x'}), OctetsV{0});
  // Here even the length byte is absent, which is refused rather than read as an empty text.
  EXPECT_EQ(Requete(CM_CREER_MEMO, 0, OctetsV{}), OctetsV{0});
  EXPECT_EQ(Slot(264), FormeMemo(id, "abc"));
  EXPECT_TRUE(serveur.modifications.empty());
}

TEST_F(MemosProgramme, SansLeDroitDeModifierLesCoursAucunMemoNeChange) {
  ASSERT_EQ(Requete(CM_CREER_MEMO, 0, essai_pays::Chaine("abc")), OctetsV{1});
  const std::uint32_t id = Memos().Compteur();
  // The memo has to be created before this point, because the requester set here is refused
  // creation as well. The rights granted are neighbouring ones on courses and subjects, which must
  // not be enough.
  requerants.code = "MOD";
  RequerantsEssai::Droits({DF_CreerCours, DF_SupprimerCours, DF_CreerMatieres});
  EXPECT_EQ(Requete(CM_CREER_MEMO, 0, essai_pays::Chaine("x")), OctetsV{0});
  EXPECT_EQ(Requete(CM_MODIFIER_MEMO, id, essai_pays::Chaine("x")), OctetsV{0});
  EXPECT_EQ(Requete(CM_SUPPRIMER_MEMO, id), OctetsV{0});
  EXPECT_EQ(XiNombreArticles(Memos().Table()), 1u);
  EXPECT_EQ(Slot(264), FormeMemo(id, "abc"));
}

TEST_F(MemosProgramme, ApresLaLectureDUnFichierLeCompteurRepartDuPlusGrandIdentifiant) {
  // The counter the base's settings keep is below.
  ContextePlanning().DerniersNumerosArticles[kGenreTableMemoCours] = TNumeroArticle();
  // The larger identifier comes first, so a counter that simply took the last memo read would give
  // 7 instead of 40.
  RelireAvec(".MCR", FichierTable(264, {FormeMemo(40, "quarante"), FormeMemo(7, "sept")}));
  EXPECT_EQ(Memos().Compteur(), 40u);
  // Raising the counter while reading must not mark the base as modified.
  EXPECT_FALSE(application.BaseModifiee());
  ASSERT_EQ(Requete(CM_CREER_MEMO, 0, essai_pays::Chaine("suivant")), OctetsV{1});
  EXPECT_TRUE(Memos().AllerAMemoCoursParIdentifiant(41));
  EXPECT_EQ(Memos().ArticleCourant().Texte.Vue(), "suivant");
  // Saved again, each memo keeps its slot and bytes.
  ASSERT_TRUE(EnregistrerLaBase());
  EXPECT_EQ(Slot(264), FormeMemo(40, "quarante"));
  EXPECT_EQ(Slot(528), FormeMemo(7, "sept"));
}

TEST_F(MemosProgramme, UneRechercheManqueeGardeLeMemoCourant) {
  ASSERT_EQ(Requete(CM_CREER_MEMO, 0, essai_pays::Chaine("un")), OctetsV{1});
  const std::uint32_t un = Memos().Compteur();
  ASSERT_EQ(Requete(CM_CREER_MEMO, 0, essai_pays::Chaine("deux")), OctetsV{1});
  // Makes the older memo current, so the checks below cannot pass just because the last one
  // created is current.
  ASSERT_TRUE(Memos().AllerAMemoCoursParIdentifiant(un));
  EXPECT_FALSE(Memos().AllerAMemoCoursParIdentifiant(un + 9));
  EXPECT_EQ(Memos().ArticleCourant().Texte.Vue(), "un");
  EXPECT_FALSE(Memos().AllerAMemoCours(TNumeroArticle(9)));
  EXPECT_EQ(Memos().ArticleCourant().IdentifiantMemo, un);
}

struct CasTexte {
  std::int32_t mode, ligne;
  const char* texte;
  const char* attendu;
  // The expected value of the flag MemoCoursTexte hands back, true in the one case where mode 2
  // leaves lines out.
  bool coupe;
};

class TexteMemo : public MemosProgramme, public ::testing::WithParamInterface<CasTexte> {};

TEST_P(TexteMemo, LeTexteDuMemoDuCoursCourantSuitSonMode) {
  const CasTexte& c = GetParam();
  ASSERT_EQ(Requete(CM_CREER_MEMO, 0, essai_pays::Chaine(c.texte)), OctetsV{1});
  TModuleCours& cours = *ModuleCours();
  cours.InitialiserCours();
  // The course refers to its memo by record number, so the identifier held by the counter is
  // converted first.
  cours.Article().Memo = Memos().NumeroMemo(Memos().Compteur());
  ASSERT_TRUE(XiInserer(cours.Table()));
  // Starts as the opposite of the expected value, so the check fails if the call leaves the flag
  // unwritten.
  bool coupe = !c.coupe;
  EXPECT_EQ(Memos().MemoCoursTexte(c.mode, c.ligne, " ", coupe), c.attendu);
  EXPECT_EQ(coupe, c.coupe);
  // The course was inserted straight into the table and not by a command, so the test takes it out
  // itself.
  XiSupprimer(cours.Table());
}

INSTANTIATE_TEST_SUITE_P(Modes, TexteMemo,
                         ::testing::Values(CasTexte{0, 0, "a\r\nb", "a\r\nb", false},
                                           CasTexte{1, 0, "a\r\nb", "a b", false},
                                           CasTexte{1, 0, "a\n\rb\nc\rd", "a b c d", false},
                                           CasTexte{2, 0, "sans fin", "sans fin", false},
                                           CasTexte{2, 0, "un\ndeux", "un", true},
                                           CasTexte{3, 1, "un\r\ndeux\r\ntrois", "deux", false},
                                           CasTexte{3, 5, "un\ndeux", "un\ndeux", false}));

}  // namespace
