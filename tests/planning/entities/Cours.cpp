// The course table as a section of a base: every layout a base has written
// read from slots built here into the whole record, the reference rules of
// a read, the grid conversion, the stamp of a change, the state rules, the
// keys and the lookups.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "BaseEntites.h"
#include "SectionEssai.h"
#include "network/bases/NetTableXi.h"
#include "network/sessions/PileCommandes.h"
#include "planning/tables/Ponderation.h"
#include "planning/tables/Sites.h"
#include "planning/tables/TypologieCours.h"
#include "platform/loop/Horloge.h"
#include "support/ApplicationComptee.h"

using namespace essai_entites;
using Semaines = TypeDomaineHebdomadaire;

namespace {

// Writes four little-endian bytes at a byte offset of the slot, with no bounds check: the slot
// must already reach decalage + 4.
void Mot(OctetsV& o, std::size_t decalage, std::int32_t v) { EcrirePetitBoutiste<std::int32_t>(o.data() + decalage, v); }
// Keeps the low 16 bits of the value, so 0xFFFF is stored as the bytes FF FF and the reader
// decides whether that means 65535 or -1.
void Court(OctetsV& o, std::size_t decalage, std::int32_t v) {
  EcrirePetitBoutiste<std::uint16_t>(o.data() + decalage, std::uint16_t(v));
}
// Seven bytes hold one bit per week, week 0 being the lowest bit of the first byte: week 10 is bit
// 2 of byte 1.
void Domaine(OctetsV& o, std::size_t decalage, const Semaines& s) { std::memcpy(o.data() + decalage, s.Octets, 7); }
// A string field is a length byte followed by its characters, without a terminator. "ABC" at 70
// fills bytes 70 to 73; the rest of the field keeps the slot's zeros.
void Chaine(OctetsV& o, std::size_t decalage, std::string_view texte) {
  o[decalage] = std::uint8_t(texte.size());
  std::copy(texte.begin(), texte.end(), o.begin() + std::ptrdiff_t(decalage) + 1);
}
// Copied bytewise because the packed layouts put the date at offsets that are not multiples of 8,
// such as 91.
void Reel(OctetsV& o, std::size_t decalage, double v) { std::memcpy(o.data() + decalage, &v, 8); }

// Base of the section tests: it stands for the .CRS section, and each test builds the file's bytes
// and hands them to the course module through OuvrirCours.
class CoursSection : public essai_section::BaseSection {
 protected:
  CoursSection() : BaseSection(".CRS") {}
  // The read happens inside this call, so whatever it depends on (base version, clock, current
  // user, reference tables, loading state) must be set before. The module returned belongs to the
  // planning, and the reference ends when its entry in Modules is reset.
  TModuleCours& OuvrirCours(const OctetsV& fichier, std::size_t longueur = kTailleFormeCours) {
    (void)longueur;
    TModuleCours& cours = InstallerModuleCours(*planning);
    Ouvrir(cours, fichier);
    return cours;
  }
  // The weightings of identifiers 8 and 16, records 1 and 2.
  void InstallerPonderations8Et16() {
    // The ASSERT below returns from this helper alone, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test too. The order of insertion matters: it makes
    // identifier 8 record 1 and 16 record 2, numbers the tests expect.
    TModulePonderation& ponderations = InstallerModulePonderation(*planning);
    ponderations.CreerTable();
    for (std::int32_t identifiant : {8, 16}) {
      ponderations.ViderArticle();
      EcrirePetitBoutiste<std::int32_t>(ponderations.Table(), identifiant);
      EcrirePetitBoutiste<std::int32_t>(ponderations.Table() + 4, 1000 * identifiant);
      ASSERT_TRUE(XiInserer(ponderations.Table()));
    }
  }
};

// --- older layouts

struct CasDisposition {
  // Becomes the suffix of the test's name, so it must be unique among the cases and hold no spaces
  // or punctuation.
  const char* nom;
  // The base version the slot is read under. Length alone cannot choose the layout: 3.0.5 and
  // 3.0.8 both use 192 bytes with different offsets.
  std::array<std::uint32_t, 3> version;
  // Size of one slot, and also of the header that precedes the first one, hence the number
  // expected for the course.
  std::size_t longueur;
  // Writes raw bytes at the offsets of that version, into a slot already zeroed; what it leaves
  // out reads as 0.
  std::function<void(OctetsV&)> remplir;
  // Checks the whole record after the read, including the values the reader has to derive because
  // the old slot lacks them.
  std::function<void(const TArticleCours&)> verifier;
};

// Runs one body over the table of layouts below, so a new layout needs a case and no new test.
class DispositionsCours : public CoursSection, public ::testing::WithParamInterface<CasDisposition> {};

TEST_P(DispositionsCours, ChaqueDispositionSeLitDansLeCoursEntier) {
  const CasDisposition& c = GetParam();
  OctetsV slot(c.longueur, 0);
  c.remplir(slot);
  // Set before the section is opened, since the read picks its layout from this global version.
  GlobalesBase().VersionBaseCourante = TypeVersion::De("Base", c.version[0], c.version[1], c.version[2]);
  // This user and the clock below are what a course receives as its stamp when its layout stores
  // none; VerifierSansTampon looks for these same values.
  ContexteRequete().CodeUtilisateurCourant.Affecter("LEC");
  THorlogeManuelle horloge(45000.25);
  DefinirHorloge(&horloge);
  TModuleCours& cours = OuvrirCours(essai_section::Fichier(c.longueur, {slot}));
  // The clock is a local object, so the global pointer is cleared right after the read, before an
  // ASSERT can leave the test.
  DefinirHorloge(nullptr);
  ASSERT_EQ(XiNombreArticles(cours.Table()), 1u);
  ASSERT_TRUE(cours.AllerACours(TNumeroArticle(1)));
  const TArticleCours& a = cours.ArticleCourant();
  // A course's number is the byte offset of its slot in the file. The first slot follows a header
  // of one slot length, so a 64-byte layout gives number 64.
  EXPECT_EQ(a.Numero, std::int32_t(c.longueur));
  // What no layout holds: a new course's values.
  EXPECT_EQ(a.IndicateurA, 1);
  EXPECT_EQ(a.Provisoire, 0);
  EXPECT_EQ(a.ValeurAuxiliaire, 0);
  // Not stored in any of these slots: the read copies it from the place.
  EXPECT_EQ(a.PlaceReference, a.Place);
  c.verifier(a);
  // The user code is shared by the whole process and would otherwise reach the next test.
  ContexteRequete().CodeUtilisateurCourant.Affecter("");
}

// The fields of the layouts from 3.0.0 on that share their first 25 bytes.
void Tete30(OctetsV& o, bool drapeau) {
  o[0] = kCoursFils;
  o[1] = kEtatPose;
  // Three weeks out of four potential ones, so that swapping the two domains on read would show.
  Domaine(o, 2, Semaines::De({1, 2, 3}));
  Domaine(o, 9, Semaines::De({1, 2, 3, 4}));
  o[17] = 1;
  // With the flag, byte 18 holds the options and byte 19 the split count; without it there is no
  // options byte and the split count sits at 18. Both forms must read as a Fractionnement of 2.
  if (drapeau) {
    // The layouts up to 3.0.20 turn this 9 into options 2, so the byte is converted there and not
    // copied. From 3.1.0 on it is taken as it stands, which is why those cases overwrite it.
    o[18] = 9;
    o[19] = 2;
  } else {
    o[18] = 2;
  }
  // 300 needs both bytes: reading the low one alone would give 44.
  Court(o, 20, 300);
  Court(o, 22, 4);
  Court(o, 24, 3);
}
// The options are a parameter because they are the one field of this head whose result depends on
// the version; the rest must come out the same for each caller.
void VerifierTete30(const TArticleCours& a, std::uint8_t options) {
  EXPECT_EQ(a.Parente, kCoursFils);
  EXPECT_EQ(a.Etat, kEtatPose);
  EXPECT_EQ(a.Domaine, Semaines::De({1, 2, 3}));
  EXPECT_EQ(a.Potentiel, Semaines::De({1, 2, 3, 4}));
  EXPECT_EQ(a.Mobilite, 1);
  EXPECT_EQ(a.Options, options);
  EXPECT_EQ(a.Fractionnement, 2);
  EXPECT_EQ(a.Place, 300);
  EXPECT_EQ(a.Duree, 4);
  EXPECT_EQ(a.NombreSemaines, 3);
}
// For layouts without author and date: the reader supplies the current user and the clock's time,
// and marks the command as unknown. The values match those set in the test body.
void VerifierSansTampon(const TArticleCours& a) {
  EXPECT_EQ(a.UtilisateurModification.Vue(), "LEC");
  EXPECT_DOUBLE_EQ(a.DateModification, 45000.25);
  EXPECT_EQ(a.CommandeModification, std::int32_t(kCommandeModificationInconnue));
}

// Each case pairs the bytes of one version with the record they must give. Fields that moved
// between versions get distinct values, so a wrong offset reads as a wrong number and not as a
// lucky match.
INSTANTIATE_TEST_SUITE_P(
    Versions, DispositionsCours,
    ::testing::Values(
        CasDisposition{"v2_0_10", {2, 0, 10}, 64,
                       [](OctetsV& o) {
                         // The oldest layout has a single domain in bytes 0 to 6, directly
                         // followed by the state.
                         o[7] = kEtatImpose;
                         Domaine(o, 0, Semaines::De({2, 4, 6}));
                         // Weeks 0 and 53 mean nothing: cleared on read.
                         o[0] |= 0x01;
                         // Bit 5 of byte 6 is week 6 x 8 + 5 = 53.
                         o[6] |= 0x20;
                         Court(o, 8, 40);
                         Court(o, 10, 2);
                         // A negative value checks that the four bytes are read as signed.
                         Mot(o, 36, -5);
                         Mot(o, 56, 99);
                       },
                       [](const TArticleCours& a) {
                         EXPECT_EQ(a.Parente, kCoursSimple);
                         EXPECT_EQ(a.Etat, kEtatImpose);
                         EXPECT_EQ(a.Domaine, Semaines::De({2, 4, 6}));
                         // With no potential domain in the slot, the read takes the course's own
                         // weeks, after weeks 0 and 53 have been cleared.
                         EXPECT_EQ(a.Potentiel, a.Domaine);
                         // The count is not stored either: it is taken from the domain, three
                         // weeks for {2, 4, 6}. Counting before the clearing would give 5.
                         EXPECT_EQ(a.NombreSemaines, 3);
                         EXPECT_EQ(a.Mobilite, 0);
                         EXPECT_EQ(a.Place, 40);
                         EXPECT_EQ(a.Duree, 2);
                         EXPECT_EQ(a.ValeurPlacement, -5);
                         EXPECT_EQ(a.ValeurConservee, 99);
                         VerifierSansTampon(a);
                       }},
        CasDisposition{"v2_0_100", {2, 0, 100}, 76,
                       [](OctetsV& o) {
                         // A second domain now occupies bytes 7 to 13, which pushes the state from
                         // byte 7 to 15.
                         o[15] = kEtatTjsPose;
                         Domaine(o, 0, Semaines::De({1, 2}));
                         Domaine(o, 7, Semaines::De({1, 2, 3, 4}));
                         Court(o, 16, 7);
                         Court(o, 18, 1);
                         // The number of sessions, compared on read with the potential weeks to
                         // decide the mobility.
                         Court(o, 20, 2);
                         Mot(o, 44, 11);
                         Mot(o, 64, 12);
                         o[69] = 1;
                         Chaine(o, 70, "ABC");
                       },
                       [](const TArticleCours& a) {
                         EXPECT_EQ(a.Etat, kEtatTjsPose);
                         EXPECT_EQ(a.Potentiel, Semaines::De({1, 2, 3, 4}));
                         EXPECT_EQ(a.NombreSemaines, 2);
                         // Four potential weeks for two sessions: mobile.
                         EXPECT_EQ(a.Mobilite, 1);
                         EXPECT_EQ(a.Place, 7);
                         EXPECT_EQ(a.ValeurPlacement, 11);
                         EXPECT_EQ(a.ValeurConservee, 12);
                         EXPECT_EQ(a.ModeAcces, 1);
                         EXPECT_EQ(a.Proprietaire.Vue(), "ABC");
                         VerifierSansTampon(a);
                       }},
        CasDisposition{"v2_0_200", {2, 0, 200}, 88,
                       [](OctetsV& o) {
                         Domaine(o, 0, Semaines::De({1, 2}));
                         Domaine(o, 7, Semaines::De({1, 2}));
                         Court(o, 20, 2);
                         Chaine(o, 74, "AUT");
                         Reel(o, 80, 44000.5);
                       },
                       [](const TArticleCours& a) {
                         // The counterpart of the previous case: two potential weeks for two
                         // sessions leave no choice, so the course is not mobile.
                         EXPECT_EQ(a.Mobilite, 0);
                         EXPECT_EQ(a.UtilisateurModification.Vue(), "AUT");
                         EXPECT_DOUBLE_EQ(a.DateModification, 44000.5);
                         // This layout stores who and when but not which command, so the command
                         // alone gets the unknown marker.
                         EXPECT_EQ(a.CommandeModification, std::int32_t(kCommandeModificationInconnue));
                       }},
        CasDisposition{"v3_0_0", {3, 0, 0}, 108, [](OctetsV& o) { Tete30(o, false); },
                       [](const TArticleCours& a) {
                         // Options are 0 here because the 3.0.0 head has no byte for them.
                         VerifierTete30(a, 0);
                         VerifierSansTampon(a);
                       }},
        CasDisposition{"v3_0_1", {3, 0, 1}, 108, [](OctetsV& o) { Tete30(o, true); },
                       [](const TArticleCours& a) { VerifierTete30(a, 2); }},
        CasDisposition{"v3_0_3", {3, 0, 3}, 112,
                       [](OctetsV& o) {
                         Tete30(o, true);
                         // 3.0.3 keeps the 108 bytes of 3.0.1 and appends the headcount after
                         // them.
                         Mot(o, 108, 27);
                       },
                       [](const TArticleCours& a) {
                         VerifierTete30(a, 2);
                         EXPECT_EQ(a.Effectif, 27);
                       }},
        CasDisposition{"v3_0_5", {3, 0, 5}, 192,
                       [](OctetsV& o) {
                         Tete30(o, true);
                         Mot(o, 108, 27);
                         // The stored author must win over the current user "LEC" set by the test
                         // body.
                         Chaine(o, 112, "AUT");
                         Reel(o, 120, 44000.5);
                       },
                       [](const TArticleCours& a) {
                         EXPECT_EQ(a.Effectif, 27);
                         EXPECT_EQ(a.UtilisateurModification.Vue(), "AUT");
                         EXPECT_DOUBLE_EQ(a.DateModification, 44000.5);
                         EXPECT_EQ(a.CommandeModification, std::int32_t(kCommandeModificationInconnue));
                       }},
        CasDisposition{"v3_0_8", {3, 0, 8}, 192,
                       [](OctetsV& o) {
                         // Same slot length as 3.0.5, but the headcount moves from 108 to 112 and
                         // the author from 112 to 116, while the date stays at 120. Reading one
                         // with the other's offsets would not fail on size, only give wrong
                         // fields.
                         Tete30(o, true);
                         Mot(o, 44, 555);
                         Mot(o, 48, 11);
                         Mot(o, 68, 12);
                         o[73] = 1;
                         Chaine(o, 74, "ABC");
                         Mot(o, 112, 27);
                         Chaine(o, 116, "AUT");
                         Reel(o, 120, 44000.5);
                       },
                       [](const TArticleCours& a) {
                         VerifierTete30(a, 2);
                         EXPECT_EQ(a.Regroupement, 555);
                         EXPECT_EQ(a.ValeurPlacement, 11);
                         EXPECT_EQ(a.ValeurConservee, 12);
                         EXPECT_EQ(a.ModeAcces, 1);
                         EXPECT_EQ(a.Proprietaire.Vue(), "ABC");
                         EXPECT_EQ(a.Effectif, 27);
                         EXPECT_EQ(a.UtilisateurModification.Vue(), "AUT");
                       }},
        CasDisposition{"v3_0_20", {3, 0, 20}, 200,
                       [](OctetsV& o) {
                         // The fields after the head move up by 4 bytes from 3.0.8 (44 to 48, 112
                         // to 116), except the date, which moves by 8, from 120 to 128, and so
                         // remains on a multiple of 8.
                         Tete30(o, true);
                         Mot(o, 48, 555);
                         Mot(o, 52, 11);
                         Mot(o, 72, 12);
                         o[77] = 1;
                         Chaine(o, 78, "ABC");
                         Mot(o, 116, 27);
                         Chaine(o, 120, "AUT");
                         Reel(o, 128, 44000.5);
                       },
                       [](const TArticleCours& a) {
                         VerifierTete30(a, 2);
                         EXPECT_EQ(a.Regroupement, 555);
                         EXPECT_EQ(a.ValeurPlacement, 11);
                         EXPECT_EQ(a.ValeurConservee, 12);
                         EXPECT_EQ(a.Proprietaire.Vue(), "ABC");
                         EXPECT_EQ(a.Effectif, 27);
                         EXPECT_DOUBLE_EQ(a.DateModification, 44000.5);
                       }},
        CasDisposition{"v3_1_0", {3, 1, 0}, 200,
                       [](OctetsV& o) {
                         Tete30(o, true);
                         // Must follow Tete30, which has just put 9 in this byte.
                         o[18] = 4;
                       },
                       [](const TArticleCours& a) { VerifierTete30(a, 4); }},
        CasDisposition{"v4_0_0", {4, 0, 0}, 103,
                       [](OctetsV& o) {
                         Tete30(o, true);
                         o[18] = 5;
                         Mot(o, 48, 555);
                         Mot(o, 52, 11);
                         // From here the layout is packed: words and the date sit at odd offsets
                         // such as 69 and 91, and the last field ends exactly at byte 103.
                         Mot(o, 69, 12);
                         o[74] = 1;
                         Chaine(o, 75, "ABC");
                         Mot(o, 83, 27);
                         Chaine(o, 87, "AUT");
                         Reel(o, 91, 44000.5);
                         // Above INT32_MAX, so the value is held as a negative 32-bit number; the
                         // check casts its constant the same way before comparing.
                         Mot(o, 99, 0x80190205);
                       },
                       [](const TArticleCours& a) {
                         VerifierTete30(a, 5);
                         EXPECT_EQ(a.Regroupement, 555);
                         EXPECT_EQ(a.ValeurConservee, 12);
                         EXPECT_EQ(a.ModeAcces, 1);
                         EXPECT_EQ(a.Proprietaire.Vue(), "ABC");
                         EXPECT_EQ(a.Effectif, 27);
                         EXPECT_EQ(a.UtilisateurModification.Vue(), "AUT");
                         EXPECT_EQ(a.CommandeModification, std::int32_t(0x80190205));
                       }},
        CasDisposition{"v6_0_7", {6, 0, 7}, 102,
                       [](OctetsV& o) {
                         // The mobility moves from byte 17 to 16, and the fields behind it shift
                         // with it: place 20 to 19, grouping 48 to 47. Later fields lose five
                         // bytes, as the headcount does, 83 to 78.
                         o[0] = kCoursPere;
                         o[1] = kEtatImpose;
                         // Week 0 and weeks past 52 mean nothing: cleared.
                         Domaine(o, 2, Semaines::De({1, 52}));
                         o[2] |= 0x01;
                         // Byte 8 is the last byte of the domain begun at 2, and bit 5 is week 53.
                         // Week 52, the bit just below, must survive, which pins the limit
                         // exactly.
                         o[8] |= 0x20;
                         Domaine(o, 9, Semaines::De({1, 2}));
                         o[16] = 1;
                         o[17] = 5;
                         o[18] = 1;
                         Court(o, 19, 0xFFFF);
                         Court(o, 21, 4);
                         Court(o, 23, 2);
                         Mot(o, 47, 555);
                         // Negative on purpose, next to a place of 0xFFFF that must not turn
                         // negative.
                         Mot(o, 51, -3);
                         Mot(o, 64, 12);
                         o[69] = 2;
                         Chaine(o, 70, "ABC");
                         Mot(o, 78, 30);
                         Chaine(o, 82, "AUT");
                         Reel(o, 86, 44000.5);
                         Mot(o, 94, 0x80190201);
                       },
                       [](const TArticleCours& a) {
                         EXPECT_EQ(a.Parente, kCoursPere);
                         EXPECT_EQ(a.Domaine, Semaines::De({1, 52}));
                         EXPECT_EQ(a.Options, 5);
                         // The place's two bytes read zero-extended.
                         EXPECT_EQ(a.Place, 65535);
                         EXPECT_EQ(a.Regroupement, 555);
                         EXPECT_EQ(a.ValeurPlacement, -3);
                         EXPECT_EQ(a.Effectif, 30);
                         EXPECT_EQ(a.CommandeModification, std::int32_t(0x80190201));
                       }}),
    [](const ::testing::TestParamInfo<CasDisposition>& i) { return std::string(i.param.nom); });

// --- the reference rules of a read

TEST_F(CoursSection, UneSecondePonderationNulleSeLitCommeLaPremiereSansMarquerLaBase) {
  // An ASSERT in the helper only leaves the helper; without this wrapper the test would go on with
  // missing weightings.
  ASSERT_NO_FATAL_FAILURE(InstallerPonderations8Et16());
  // A subject that is found, so that only the weightings may mark the base.
  TModuleMatiere& matieres = InstallerModuleMatiere(*planning);
  matieres.CreerTable();
  matieres.ViderArticle();
  EcrirePetitBoutiste<std::int32_t>(matieres.Table(), 5);
  ASSERT_TRUE(XiInserer(matieres.Table()));
  OctetsV slot(kTailleFormeCours, 0);
  // Offsets of the current form: subject at 27, first weighting at 31, second at 35. They hold
  // identifiers, which the read turns into record numbers.
  Mot(slot, 27, 5);
  Mot(slot, 31, 16);
  Mot(slot, 35, 0);
  // Copied before the change, so the two files differ in the second weighting alone and any
  // difference in marking comes from it.
  OctetsV inconnue = slot;
  Mot(inconnue, 35, 999);
  TApplicationComptee application;
  // The counter replaces the application so that marking the base can be observed. It is a local,
  // hence the reset to null before the test ends.
  planning->Application = &application;
  base.ActiverEtat(EB_Lecture);
  TModuleCours& cours = OuvrirCours(essai_section::Fichier(kTailleFormeCours, {slot}));
  // A second weighting of 0 means none was given, so falling back to the first record is not a
  // repair and leaves the base unmarked.
  EXPECT_EQ(application.sessions, 0);
  ASSERT_TRUE(cours.AllerACours(TNumeroArticle(1)));
  // Identifier 16 is record 2, and the 0 of the second weighting reads as record 1.
  EXPECT_EQ(cours.ArticleCourant().Ponderation, 2);
  EXPECT_EQ(cours.ArticleCourant().PonderationT2, 1);
  // The whole file read while the base loads: the third indicator cleared.
  EXPECT_EQ(cours.ArticleCourant().IndicateurC, 0);
  // A weighting that is gone reads as the first, and marks the base.
  TModuleCours& relu = OuvrirCours(essai_section::Fichier(kTailleFormeCours, {inconnue}));
  base.DesactiverEtat(EB_Lecture);
  planning->Application = nullptr;
  EXPECT_EQ(application.sessions, 1);
  ASSERT_TRUE(relu.AllerACours(TNumeroArticle(1)));
  EXPECT_EQ(relu.ArticleCourant().PonderationT2, 1);
}

// A whole file's read resolves the references of its courses through maps
// of the tables they name, made once for the read: each course reads as its
// slot converted alone (a command's form, which searches those tables), for
// identifiers found, 0, negative, between and past the tables' own, of a
// table too sparse to map; and the base is marked when one is missing.
// The slots of a file given as a list built by the test.
OctetsV FichierDeSlots(std::size_t longueur, const std::vector<OctetsV>& slots) {
  // The header is one slot length of 0xFF, so the slot of course n starts at n x longueur.
  OctetsV f(longueur, 0xFF);
  for (const OctetsV& e : slots) f.insert(f.end(), e.begin(), e.end());
  return f;
}

struct CasReferences {
  // The identifiers as written in the slot; the fields after them hold record numbers, which are a
  // different numbering.
  std::int32_t matiere, ponderation, ponderationT2, typologie, site;
  // The record numbers read; whether the course marks the base.
  std::int32_t attenduMatiere, attenduPonderation, attenduPonderationT2, attenduTypologie, attenduSite;
  // True as soon as one of the five references names nothing. A 0 in the second weighting, the
  // typology or the site does not count as missing, as the second case shows.
  bool manque;
};

TEST_F(CoursSection, UneLectureEntiereResoutLesReferencesCommeUnCoursSeul) {
  // Records 1 and 2.
  ASSERT_NO_FATAL_FAILURE(InstallerPonderations8Et16());
  // Too sparse to map: records 1 and 2.
  TModuleMatiere& matieres = InstallerModuleMatiere(*planning);
  matieres.CreerTable();
  for (std::int32_t identifiant : {5, 1000000}) {
    matieres.ViderArticle();
    // The table's work area is viewed as a record and filled in place, then XiInserer adds it; it
    // is cleared first so nothing remains from the previous turn.
    auto& m = *reinterpret_cast<TArticleMatiere*>(matieres.Table());
    m.Numero = identifiant;
    m.Code.Affecter(std::to_string(identifiant));
    m.IdentifiantWeb = std::uint32_t(identifiant);
    ASSERT_TRUE(XiInserer(matieres.Table()));
  }
  // "Cours" record 1, "Aucun" (the default) record 2.
  TModuleTypologieCours& typologies = InstallerModuleTypologieCours(*planning);
  typologies.CreerTable();
  for (auto [identifiant, nom] : {std::pair{3, "Cours"}, std::pair{7, "Aucun"}}) {
    typologies.ViderArticle();
    auto& t = *reinterpret_cast<TArticleTypologieCours*>(typologies.Table());
    t.Identifiant = identifiant;
    t.Nom.Affecter(nom);
    ASSERT_TRUE(XiInserer(typologies.Table()));
  }
  // Sites of serials 1 and 2, records 1 and 2.
  TSites& sites = InstallerModulesSites(*planning);
  // Removes the site modules on leaving the test, even when an ASSERT returns early.
  struct Retrait {
    TContextePlanning& contexte;
    ~Retrait() { RetirerModulesSites(contexte); }
  } retrait{*planning};
  sites.CreerTables();
  for (std::uint32_t serie : {1u, 2u}) {
    sites.ModuleSites().ViderArticle();
    auto& s = *reinterpret_cast<TArticleSite*>(sites.ModuleSites().Table());
    // Identifiers 10 and 20 differ from serials 1 and 2, so the cases can tell that a course names
    // its site by serial: a stored 2 must give record 2.
    s.Identifiant = std::int32_t(10 * serie);
    s.Serie = serie;
    s.Nom.Affecter(serie == 1 ? "Nord" : "Sud");
    ASSERT_TRUE(XiInserer(sites.ModuleSites().Table()));
  }

  // Each row gives five stored identifiers, then five expected records. In the third, 6 lies
  // between subjects 5 and 1000000, and nothing else matches: subject and weightings fall to
  // record 1, the typology to the default, record 2, and the site to 0.
  const std::vector<CasReferences> cas = {
      {5, 8, 16, 3, 2, 1, 1, 2, 1, 2, false},
      {1000000, 16, 0, 0, 0, 2, 2, 1, 2, 0, false},
      {6, -1, 999, -4, 99, 1, 1, 1, 2, 0, true},
      {0, 17, 8, 7, 1, 1, 1, 1, 2, 1, true},
      {5, INT32_MAX, 16, 2, INT32_MIN, 1, 1, 2, 2, 0, true},
      {999999, 8, INT32_MIN, 1000, -1, 1, 1, 1, 2, 0, true},
  };
  std::vector<OctetsV> slots;
  for (const CasReferences& c : cas) {
    OctetsV slot(kTailleFormeCours, 0);
    slot[0] = kCoursSimple;
    slot[1] = kEtatAPoser;
    Mot(slot, 27, c.matiere);
    Mot(slot, 31, c.ponderation);
    Mot(slot, 35, c.ponderationT2);
    Mot(slot, 39, c.typologie);
    Mot(slot, 98, c.site);
    slots.push_back(slot);
  }
  TApplicationComptee application;
  planning->Application = &application;
  base.ActiverEtat(EB_Lecture);
  // Only the courses without a missing reference: nothing marked.
  TModuleCours& sain = OuvrirCours(essai_section::Fichier(kTailleFormeCours, {slots[0], slots[1]}));
  EXPECT_EQ(application.sessions, 0);
  EXPECT_EQ(XiNombreArticles(sain.Table()), 2u);
  // The same module kind is read again with the full list, so the two complete courses are also
  // resolved beside incomplete ones.
  TModuleCours& cours = OuvrirCours(FichierDeSlots(kTailleFormeCours, slots));
  // At least one: the number of marks made by a whole read is not part of the rule, unlike the
  // single conversion below.
  EXPECT_GE(application.sessions, 1);
  for (std::size_t i = 0; i < cas.size(); ++i) {
    SCOPED_TRACE("course " + std::to_string(i + 1));
    const CasReferences& c = cas[i];
    ASSERT_TRUE(cours.AllerACours(TNumeroArticle(std::uint32_t(i + 1))));
    // A copy, so the values compared do not depend on the module's current record while the slot
    // is converted again.
    const TArticleCours lu = cours.ArticleCourant();
    EXPECT_EQ(lu.Matiere, c.attenduMatiere);
    EXPECT_EQ(lu.Ponderation, c.attenduPonderation);
    EXPECT_EQ(lu.PonderationT2, c.attenduPonderationT2);
    EXPECT_EQ(lu.Typologie, c.attenduTypologie);
    EXPECT_EQ(lu.Site, c.attenduSite);

    // Cleared for each course so that the count below belongs to this one conversion.
    application.sessions = 0;
    // Deserialiser writes a whole record into raw bytes; the alignment is needed because they are
    // then read as a TArticleCours.
    alignas(TArticleCours) std::uint8_t seul[sizeof(TArticleCours)];
    ASSERT_TRUE(cours.Deserialiser(slots[i].data(), seul, TIdentifiant(lu.Numero), GM_Creation));
    const auto& s = *reinterpret_cast<const TArticleCours*>(seul);
    EXPECT_EQ(s.Matiere, lu.Matiere);
    EXPECT_EQ(s.Ponderation, lu.Ponderation);
    EXPECT_EQ(s.PonderationT2, lu.PonderationT2);
    EXPECT_EQ(s.Typologie, lu.Typologie);
    EXPECT_EQ(s.Site, lu.Site);
    // One mark per course, not per reference: the third course misses all five and still counts 1.
    EXPECT_EQ(application.sessions, c.manque ? 1 : 0);
  }
  base.DesactiverEtat(EB_Lecture);
  planning->Application = nullptr;
}

// The 3.0.0 layout stores one weighting. It normally becomes the first, and the second falls to
// record 1; with ActivationCFA the two trade places. Identifier 16, record 2, therefore appears in
// one field or the other.
TEST_F(CoursSection, UneSeulePonderationAncienneDevientLaSecondeQuandLeCFAEstActif) {
  ASSERT_NO_FATAL_FAILURE(InstallerPonderations8Et16());
  OctetsV slot(108, 0);
  Tete30(slot, false);
  Mot(slot, 32, 16);
  GlobalesBase().VersionBaseCourante = TypeVersion::De("Base", 3, 0, 0);
  for (bool cfa : {false, true}) {
    planning->Parametres.ActivationCFA = cfa;
    TModuleCours& cours = OuvrirCours(essai_section::Fichier(108, {slot}));
    ASSERT_TRUE(cours.AllerACours(TNumeroArticle(1)));
    EXPECT_EQ(cours.ArticleCourant().Ponderation, cfa ? 1 : 2) << cfa;
    EXPECT_EQ(cours.ArticleCourant().PonderationT2, cfa ? 2 : 1) << cfa;
    // Drops the module so the next turn reads the slot into a fresh one under the other setting.
    // The cours reference is dead from here.
    planning->Modules[kGenreTableCours].reset();
  }
}

// --- grid conversion

struct CasGrille {
  const char* nom;
  std::uint8_t etat, parente;
  // In the file's units: a place is day x 8 + slot, and two units of length make an hour.
  std::int32_t place, duree;
  // In the current grid's units, where an hour has four places and a day twelve.
  std::int32_t placeRetenue, dureeAttendue;
  std::uint8_t etatAttendu;
};

// Converts one course per case directly in the module's work record, with no file read.
class ConversionGrille : public CoursSection, public ::testing::WithParamInterface<CasGrille> {};

// The file's grid: 8 places a day, 2 an hour; the current one: 3 hours of 4
// places (12 a day) on Monday, Tuesday, Thursday and Friday, whose four
// working days make the file's not-placed place 32.
TEST_P(ConversionGrille, LeCoursPrendLaPlaceDeLaNouvelleGrilleOuLEchec) {
  const CasGrille& c = GetParam();
  TContextePlanning& p = *planning;
  // 4 x 3 x 4 = 48 places, numbered 0 to 47, so 48 is the place that means not placed.
  ASSERT_TRUE(p.Grille.Definir(4, 3, 4));
  // These describe the grid the file was written with and give the scale: 4 places an hour now
  // against 2 then doubles slots and lengths.
  p.Grille.PlacesParJourFichier = 8;
  p.Grille.PlacesParHeureFichier = 2;
  TModuleCours& cours = InstallerModuleCours(p);
  cours.CreerTable();
  cours.InitialiserCours();
  // A reference to the work record itself: the conversion changes it in place and the checks below
  // read the result through it.
  TArticleCours& a = cours.Article();
  a.Etat = c.etat;
  a.Parente = c.parente;
  a.Place = c.place;
  a.Duree = c.duree;
  a.Domaine = Semaines::De({5, 6});
  // Bits 1, 2, 4 and 5 are Monday, Tuesday, Thursday and Friday. The file's days are ranks among
  // these four.
  p.Parametres.JoursOuvres.Definir(0b00110110);
  cours.ConvertirGrilleCours();
  EXPECT_EQ(a.PlaceRetenue, c.placeRetenue);
  EXPECT_EQ(a.Duree, c.dureeAttendue);
  EXPECT_EQ(a.Etat, c.etatAttendu);
  // Whatever the outcome, the course itself becomes unplaced; the converted place is kept apart in
  // PlaceRetenue, with its weeks in SemainesRetenues.
  EXPECT_EQ(a.Place, p.Grille.PlacesGrille);
  EXPECT_EQ(a.SemainesRetenues, Semaines::De({5, 6}));
  EXPECT_EQ(a.ValeurMeilleurePlace, 0);
}

// Lengths are scaled first and limited afterwards: 2 becomes 4, 8 becomes 16 and is cut to 12, and
// 0 stays 0 and is raised to 1, not 2. A place that cannot be carried over gives 48 and the
// failure state, while a course that had no place keeps its state.
INSTANTIATE_TEST_SUITE_P(
    Cas, ConversionGrille,
    ::testing::Values(
        // Day 1 of the file at slot 3: Tuesday, rank 1 now; slot 3 x 4 / 2 = 6.
        CasGrille{"PlaceSurUnJourOuvre", kEtatPose, kCoursSimple, 8 + 3, 2, 12 + 6, 4, kEtatPose},
        // Day 4 of the file: past the four working days, failure.
        CasGrille{"JourHorsDesJoursOuvres", kEtatImpose, kCoursSimple, 32 + 1, 2, 48, 4, kEtatEchec},
        // Day 3 of the file (Friday now) at slot 6: 12 + 4 - 1 is past the day.
        CasGrille{"DebordeDuJour", kEtatTjsPose, kCoursSimple, 24 + 6, 2, 48, 4, kEtatEchec},
        // Not placed at the file's not-placed place: the new one.
        CasGrille{"NonPlace", kEtatAPoser, kCoursSimple, 32, 1, 48, 2, kEtatAPoser},
        // A placed father at the file's not-placed place.
        CasGrille{"PereNonPlace", kEtatPose, kCoursPere, 32, 1, 48, 2, kEtatPose},
        // A length 0 is 1, one past the day is the day.
        CasGrille{"DureeNulle", kEtatAPoser, kCoursSimple, 32, 0, 48, 1, kEtatAPoser},
        CasGrille{"DureeTropLongue", kEtatAPoser, kCoursSimple, 32, 8, 48, 12, kEtatAPoser}),
    [](const ::testing::TestParamInfo<CasGrille>& i) { return std::string(i.param.nom); });

// --- state rules, stamp, keys, lookups

TEST(EtatCoursDominant, LaPrioriteDesEtatsDecide) {
  // The pairs chain into one order, strongest first: 0, 3, 2, 5, 1, 4. The numeric value of a
  // state says nothing of its rank, and the first two checks show that argument order does not
  // matter.
  EXPECT_EQ(EtatCoursDominant(2, 5), 2);
  EXPECT_EQ(EtatCoursDominant(5, 2), 2);
  EXPECT_EQ(EtatCoursDominant(4, 1), 1);
  EXPECT_EQ(EtatCoursDominant(3, 0), 0);
  EXPECT_EQ(EtatCoursDominant(2, 3), 3);
  EXPECT_EQ(EtatCoursDominant(1, 5), 5);
  EXPECT_EQ(EtatCoursDominant(4, 4), 4);
}

// Stands in for the family links, with father and sons given as record numbers. Both methods move
// the module's current course, so the code that uses them has to put it back.
struct FamillesEssai : IFamillesCours {
  TModuleCours* cours = nullptr;
  // 0 means the course has no father, as record numbers start at 1.
  std::uint32_t pere = 0;
  std::vector<std::uint32_t> fils;
  bool AllerAuCoursPere() override { return pere != 0 && cours->AllerACours(TNumeroArticle(pere)); }
  // Stops and returns true at the first son whose action returns true; a son that cannot be
  // reached is skipped without running the action.
  bool ParcourirCoursFils(const std::function<bool()>& action) override {
    for (std::uint32_t f : fils)
      if (cours->AllerACours(TNumeroArticle(f)) && action()) return true;
    return false;
  }
};

TEST_F(CoursSection, LePerePrendLEtatDominantDeSesFilsEt4SansFils) {
  TModuleCours& cours = OuvrirCours(essai_section::Fichier(kTailleFormeCours, {}));
  // Inserting only fills the table; the save that follows gives the course its slot on disk, which
  // the check of the father's byte needs. Returns the record number.
  auto inserer = [&](std::uint8_t etat) {
    cours.InitialiserCours();
    cours.Article().Etat = etat;
    EXPECT_TRUE(XiInserer(cours.Table()));
    EXPECT_EQ(EnregistrerModificationTableXi(base, GM_Creation, planning->NumerosTablesXi[kGenreTableCours]), nullptr);
    return XiNumeroCourant(cours.Table());
  };
  const std::uint32_t pere = inserer(kEtatAPoser), a = inserer(kEtatTjsPose), b = inserer(kEtatImpose);
  FamillesEssai familles;
  familles.cours = &cours;
  familles.pere = pere;
  familles.fils = {a, b};
  cours.Familles = &familles;
  ASSERT_TRUE(cours.AllerACours(TNumeroArticle(b)));
  cours.RecalculerEtatCoursPere();
  // Walking to the father and the sons moved the current course; the recalculation must return to
  // where it began.
  EXPECT_EQ(XiNumeroCourant(cours.Table()), b);
  ASSERT_TRUE(cours.AllerACours(TNumeroArticle(pere)));
  // Of the sons' two states, kEtatTjsPose outranks kEtatImpose; the father's own kEtatAPoser plays
  // no part.
  EXPECT_EQ(cours.ArticleCourant().Etat, kEtatTjsPose);
  // Written to the father's slot.
  EXPECT_EQ(Disque()[std::size_t(cours.ArticleCourant().Numero) + 1], kEtatTjsPose);
  // Without sons there is no state to derive, so the father becomes not placeable instead of
  // keeping its last one.
  familles.fils.clear();
  cours.RecalculerEtatCoursPere();
  ASSERT_TRUE(cours.AllerACours(TNumeroArticle(pere)));
  EXPECT_EQ(cours.ArticleCourant().Etat, kEtatNonPlacable);
  // The families object is a local and the module holds a bare pointer to it.
  cours.Familles = nullptr;
}

TEST_F(CoursSection, UnChangementEstMarqueSaufSousUneSuspensionMemeImbriquee) {
  TModuleCours& cours = OuvrirCours(essai_section::Fichier(kTailleFormeCours, {}));
  THorlogeManuelle horloge(46000.75);
  DefinirHorloge(&horloge);
  ContexteRequete().CodeUtilisateurCourant.Affecter("MOD");
  cours.InitialiserCours();
  ASSERT_TRUE(XiInserer(cours.Table()));
  const std::int32_t table = planning->NumerosTablesXi[kGenreTableCours];
  {
    // Two nested commands for the length of this block. The save must take place while both are
    // alive, as the stamp reads the command in progress.
    TCommandeEnCours externe(0x80190201);
    TCommandeEnCours interne(0x80190205);
    ASSERT_EQ(EnregistrerModificationTableXi(base, GM_Creation, table), nullptr);
  }
  const std::uint32_t n = XiNumeroCourant(cours.Table());
  ASSERT_TRUE(cours.AllerACours(TNumeroArticle(n)));
  EXPECT_EQ(cours.ArticleCourant().UtilisateurModification.Vue(), "MOD");
  EXPECT_DOUBLE_EQ(cours.ArticleCourant().DateModification, 46000.75);
  // The outermost command in progress.
  EXPECT_EQ(cours.ArticleCourant().CommandeModification, std::int32_t(0x80190201));
  // The stamp is in the slot written.
  const OctetsV f = Disque();
  // One header slot and one course slot: the course has really been written.
  ASSERT_GE(f.size(), std::size_t(2 * kTailleFormeCours));
  // The author field starts at byte 82 with its length, 3 for "MOD", then the letters.
  EXPECT_EQ(f[kTailleFormeCours + 82], 3);
  EXPECT_EQ(f[kTailleFormeCours + 83], 'M');

  horloge.Avancer(3600000);
  ContexteRequete().CodeUtilisateurCourant.Affecter("ADM");
  // Suspensions are counted: two of them and one resumption leave one in force, so the save below
  // succeeds but keeps "MOD".
  cours.AutoriserMarquageCours(false);
  cours.AutoriserMarquageCours(false);
  EXPECT_TRUE(cours.AutoriserMarquageCours(true));
  ASSERT_EQ(EnregistrerModificationTableXi(base, GM_Modification, table), nullptr);
  EXPECT_EQ(cours.ArticleCourant().UtilisateurModification.Vue(), "MOD");
  // The count reaches zero here, and the next save stamps "ADM".
  cours.AutoriserMarquageCours(true);
  // More resumptions than suspensions change nothing.
  cours.AutoriserMarquageCours(true);
  ASSERT_EQ(EnregistrerModificationTableXi(base, GM_Modification, table), nullptr);
  EXPECT_EQ(cours.ArticleCourant().UtilisateurModification.Vue(), "ADM");
  // Shows that the surplus resumption was not banked: had the count gone below zero, this one
  // suspension would only have brought it back to zero.
  cours.AutoriserMarquageCours(false);
  EXPECT_TRUE(cours.MarquageSuspendu());
  DefinirHorloge(nullptr);
  ContexteRequete().CodeUtilisateurCourant.Affecter("");
}

TEST_F(CoursSection, UnCoursProvisoireNEstJamaisEcrit) {
  TModuleCours& cours = OuvrirCours(essai_section::Fichier(kTailleFormeCours, {}));
  cours.InitialiserCours();
  cours.Article().Provisoire = 1;
  ASSERT_TRUE(XiInserer(cours.Table()));
  // The caller owns the error returned by a refused save, hence the unique_ptr.
  std::unique_ptr<TErreur> erreur(
      EnregistrerModificationTableXi(base, GM_Creation, planning->NumerosTablesXi[kGenreTableCours]));
  ASSERT_NE(erreur, nullptr);
  // The refusal comes back as a cancellation, and the two checks after it show that it precedes
  // any effect: no modification sent to the server, and a file still made of its header alone.
  EXPECT_TRUE(erreur->EstAnnulation());
  EXPECT_TRUE(serveur.modifications.empty());
  EXPECT_EQ(Disque().size(), std::size_t(kTailleFormeCours));
}

TEST_F(CoursSection, LesClesOrdonnentLesCoursEtUneRechercheManqueeGardeLeCours) {
  TModuleCours& cours = OuvrirCours(essai_section::Fichier(kTailleFormeCours, {}));
  struct C {
    std::uint8_t a, b, c, etat;
    std::int32_t matiere, place;
    const char* auteur;
  };
  // Rows become records 1 to 4. Rows 1 and 4 share their indicators and differ by state, rows 2
  // and 4 share their subject and differ by place, so ties have to be settled by the next part of
  // a key.
  const std::vector<C> cs = {{1, 0, 1, 3, 5, 30, "ZED"}, {1, 1, 1, 2, 2, 10, "abe"}, {0, 0, 0, 0, 9, 20, "Max"},
                             {1, 0, 1, 2, 2, 5, "bob"}};
  for (const C& c : cs) {
    cours.InitialiserCours();
    TArticleCours& a = cours.Article();
    a.IndicateurA = c.a, a.IndicateurB = c.b, a.IndicateurC = c.c, a.Etat = c.etat;
    a.Matiere = c.matiere, a.Place = c.place;
    a.UtilisateurModification.Affecter(c.auteur);
    ASSERT_TRUE(XiInserer(cours.Table()));
  }
  auto ordre = [&](std::int32_t cle) {
    std::vector<std::uint32_t> r;
    cours.Parcourir(
        [&] {
          r.push_back(XiNumeroCourant(cours.Table()));
          // Returning false continues the walk, so each course is collected in the order of the
          // key.
          return false;
        },
        cle);
    return r;
  };
  // Indicators descending, then the state.
  EXPECT_EQ(ordre(1), (std::vector<std::uint32_t>{2, 4, 1, 3}));
  EXPECT_EQ(ordre(2), (std::vector<std::uint32_t>{2, 4, 1, 3}));
  // Subjects 2, 2, 5 and 9 in rising order, the two equal ones following their places 5 and 10.
  EXPECT_EQ(ordre(5), (std::vector<std::uint32_t>{4, 2, 1, 3}));
  // The last author, case ignored.
  EXPECT_EQ(ordre(6), (std::vector<std::uint32_t>{2, 4, 3, 1}));
  ASSERT_TRUE(cours.AllerACours(TNumeroArticle(3)));
  // Four records exist, so 9 is out of range. A failed search by record or by identifier must
  // leave both the current number and its contents alone, since callers may go on using the course
  // they were on.
  EXPECT_FALSE(cours.AllerACours(TNumeroArticle(9)));
  EXPECT_EQ(XiNumeroCourant(cours.Table()), 3u);
  EXPECT_FALSE(cours.AllerA(TIdentifiant(4242)));
  EXPECT_EQ(XiNumeroCourant(cours.Table()), 3u);
  EXPECT_EQ(cours.ArticleCourant().Matiere, 9);
}

TEST_F(CoursSection, LesVerificateursSignalentEtCorrigent) {
  TModuleCours& cours = OuvrirCours(essai_section::Fichier(kTailleFormeCours, {}));
  cours.InitialiserCours();
  cours.Article().Domaine.Octets[0] = 1;  // week 0
  ASSERT_TRUE(XiInserer(cours.Table()));
  EXPECT_EQ(cours.ErreurDomaines(), "Problème avec du domaine cours ou potentiel non compris dans [1..52]"_cp);
  // A new course has typology 0 and no typology table is set up here, so the message names number
  // 0.
  EXPECT_EQ(cours.ErreurTypologie(), "Impossible d'accèder au type no = 0"_cp);
  cours.CorrigerDomaines();
  // An empty message means no error; the repair has removed week 0 from the current course.
  EXPECT_EQ(cours.ErreurDomaines(), "");
}

}  // namespace
