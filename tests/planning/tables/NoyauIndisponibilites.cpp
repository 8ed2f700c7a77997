// The editing core of the unavailabilities of courses and resources: the
// normal form it keeps (against a plain places x weeks model), the commands
// of module 0x1f for both tables, the grid conversion of a stored range,
// and the records of a deleted course.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "OutilsFamillesCours.h"
#include "OutilsIndisponibilites.h"
#include "planning/tables/DisponibiliteCours.h"
#include "planning/tables/DisponibiliteRessource.h"

using namespace essai_cours;
using essai_ressources::TousLesDroits;

namespace {

// Record size shared by both unavailability tables. Every file image and free slot below is built
// with it, and the slot written by hand in the father test has the same 24 bytes.
constexpr std::size_t LD = kTailleFormeDisponibilite;
using Plages = std::vector<TPlageIndisponibilite>;

Semaines Sem(std::initializer_list<int> s) { return Semaines::De(s); }
}  // namespace

// GoogleTest finds printers by argument-dependent lookup, which ignores the using-directive behind
// an unnamed namespace, so this one stands outside it. With a readable range, a failed comparison
// of Plages shows places and weeks instead of a dump of bytes.
void PrintTo(const TPlageIndisponibilite& p, std::ostream* os) {
  *os << "[" << p.Premiere << "," << p.Derniere << "] " << TMethodesDomaine::DomaineEnChaine(p.Semaines);
}

namespace {

// Common ground of all the tests here: a filled family of courses, a grid of 100 places and, once
// OuvrirIndisponibilites has run, both tables read from the file images given. irs and icr stay
// null until then, so a test must open the tables, or install them itself, before using either.
class Noyau : public FamillesCours {
 protected:
  Noyau() {
    RemplirFamille();
    // Five days of ten hours in half-hours: places 0 to 99.
    EXPECT_TRUE(planning->Grille.Definir(5, 10, 2));
  }
  // By default each table starts as one free slot, so a first record added lands in a place whose
  // bytes and number a test can predict.
  void OuvrirIndisponibilites(const OctetsV& ressources = Libre(LD), const OctetsV& coursFichier = Libre(LD)) {
    irs = &InstallerModuleDisponibiliteRessource(*planning);
    Ouvrir(*irs, ressources);
    icr = &InstallerModuleDisponibiliteCours(*planning);
    Ouvrir(*icr, coursFichier);
    // Drops whatever opening the tables may have sent, so the tests can compare or count the
    // broadcasts of their own commands alone.
    serveur.modifications.clear();
  }
  TNumeroArticle R(std::int32_t identifiant) { return ressources->Numero(TIdentifiant(identifiant)); }
  TNumeroArticle Cours(std::int32_t identifiant) { return cours->Numero(TIdentifiant(identifiant)); }
  // Builds the expected broadcast, then overwrites byte 1 with the number the planning gives that
  // table. The number is looked up at the call, so the table must be installed first. The callers
  // use kind 0 for a record added and 2 for one deleted.
  OctetsV DiffusionDe(std::uint8_t genreModif, std::uint8_t genreTable, std::int32_t identifiant, const OctetsV& o) {
    OctetsV d = Diffusion(genreModif, identifiant, o);
    d[1] = std::uint8_t(planning->NumerosTablesXi[genreTable]);
    return d;
  }

  // Addresses of modules returned by reference at installation; the fixture does not delete them.
  TModuleDisponibiliteRessource* irs = nullptr;
  TModuleDisponibiliteCours* icr = nullptr;
};

// --- the normal form, case by case

struct Operation {
  // True adds the weeks to the places premiere to derniere, both ends included; false takes them
  // away from the given kind only.
  bool ajouter;
  std::uint8_t genre;
  std::int32_t premiere, derniere;
  Semaines semaines;
};

// The two expected lists are compared as vectors, so they must be written in ascending order of
// places, the order in which Plages returns them.
struct CasNoyau {
  const char* nom;
  std::vector<Operation> avant;  // applied first, to build the case
  Operation operation;
  Plages indisponibles, indesirables;
};
// Shows the case by its name in failure messages. It lives in the same namespace as its type, so
// argument-dependent lookup reaches it.
void PrintTo(const CasNoyau& c, std::ostream* os) { *os << c.nom; }

class FormeNormale : public Noyau, public ::testing::WithParamInterface<CasNoyau> {};

// Each change leaves the records of the teacher, kind by kind, as the one
// normal form of what they cover; the records of another resource stay.
TEST_P(FormeNormale, LeNoyauLaisseLaFormeNormaleAttendue) {
  const CasNoyau& c = GetParam();
  OuvrirIndisponibilites();
  const TNumeroArticle prof = R(P), autre = R(C1);
  // The other resource is unavailable on the whole grid for weeks 1 to 52. It overlaps every
  // operation of the cases, so a change that reached the wrong element would alter this single
  // range.
  ASSERT_TRUE(irs->AjouterIndisponibilite(autre, 0, 99, Suite(1, 52), GI_Indisponible));
  auto appliquer = [&](const Operation& o) {
    return o.ajouter ? irs->AjouterIndisponibilite(prof, o.premiere, o.derniere, o.semaines, o.genre)
                     : irs->RetirerIndisponibilite(prof, o.premiere, o.derniere, o.semaines, o.genre);
  };
  for (const Operation& o : c.avant) ASSERT_TRUE(appliquer(o));
  // True means the operation was accepted, not that something changed: withdrawing weeks 6 and 7
  // from a range of weeks 1 to 5, or adding only bits outside the year, is expected to answer true
  // as well.
  EXPECT_TRUE(appliquer(c.operation));
  EXPECT_EQ(irs->Plages(prof, GI_Indisponible), c.indisponibles);
  EXPECT_EQ(irs->Plages(prof, GI_Indesirable), c.indesirables);
  EXPECT_EQ(irs->Plages(autre, GI_Indisponible), (Plages{{0, 99, Suite(1, 52)}}));
  // No change may leave a command code open behind it; the count has to be back at zero.
  EXPECT_EQ(NombreCodesCommandeEnCours(), 0u);
}

// Weeks 1 to 5. It must stay above kAvant, which copies it: namespace variables of one source file
// are initialised from top to bottom.
const Semaines s15 = Suite(1, 5);
// The random test uses both as indexes into a model array of two, so they have to remain 0 and 1.
constexpr std::uint8_t I = GI_Indisponible, D = GI_Indesirable;

// At one place and week, unavailable wins over undesirable: adding the first removes the second,
// adding the second skips weeks already taken. Example of a split: 15-30 holds weeks 6-10 and
// 10-20 gains weeks 1-5, giving 10-14 with 1-5, 15-20 with 1-10 and 21-30 with 6-10. Example of a
// merge: 10-20 loses week 2, keeps week 1 like its neighbour 0-9, and both become 0-20. In the
// last case bit 0 and bits 53 to 55 are no weeks of the year, so nothing is stored.
INSTANTIATE_TEST_SUITE_P(
    Cas, FormeNormale,
    ::testing::Values(
        CasNoyau{"ChevauchementDeMemesSemainesFusionne", {{true, I, 15, 30, s15}}, {true, I, 10, 20, s15},
                 {{10, 30, s15}}, {}},
        CasNoyau{"ChevauchementDAutresSemainesDecoupeEnTrois",
                 {{true, I, 15, 30, Suite(6, 10)}},
                 {true, I, 10, 20, s15},
                 {{10, 14, s15}, {15, 20, Suite(1, 10)}, {21, 30, Suite(6, 10)}},
                 {}},
        CasNoyau{"VoisinDeMemesSemainesFusionne", {{true, I, 10, 20, s15}}, {true, I, 21, 30, s15}, {{10, 30, s15}},
                 {}},
        CasNoyau{"VoisinDAutresSemainesResteAPart",
                 {{true, I, 10, 20, s15}},
                 {true, I, 21, 30, Sem({1})},
                 {{10, 20, s15}, {21, 30, Sem({1})}},
                 {}},
        CasNoyau{"IndesirableSousUnIndisponibleNAjouteRien", {{true, I, 10, 20, s15}}, {true, D, 12, 18, s15},
                 {{10, 20, s15}}, {}},
        CasNoyau{"IndesirablePlusLargeNAjouteQueLesBords",
                 {{true, I, 10, 20, s15}},
                 {true, D, 5, 25, s15},
                 {{10, 20, s15}},
                 {{5, 9, s15}, {21, 25, s15}}},
        CasNoyau{"IndesirableNAjouteQueLesSemainesLibres",
                 {{true, I, 10, 20, Sem({1, 2})}},
                 {true, D, 10, 20, s15},
                 {{10, 20, Sem({1, 2})}},
                 {{10, 20, Sem({3, 4, 5})}}},
        CasNoyau{"IndisponibleOteLIndesirableDesMemesPlacesEtSemaines",
                 {{true, D, 10, 20, s15}},
                 {true, I, 15, 30, Sem({3, 4})},
                 {{15, 30, Sem({3, 4})}},
                 {{10, 14, s15}, {15, 20, Sem({1, 2, 5})}}},
        CasNoyau{"RetraitDeSemainesAuMilieuDecoupeEnTrois",
                 {{true, I, 10, 30, s15}},
                 {false, I, 15, 20, Sem({3, 4})},
                 {{10, 14, s15}, {15, 20, Sem({1, 2, 5})}, {21, 30, s15}},
                 {}},
        CasNoyau{"RetraitDeToutesLesSemainesSupprime", {{true, I, 10, 30, s15}}, {false, I, 10, 30, s15}, {}, {}},
        CasNoyau{"RetraitDeSemainesAbsentesNeChangeRien", {{true, I, 10, 30, s15}}, {false, I, 15, 20, Sem({6, 7})},
                 {{10, 30, s15}}, {}},
        CasNoyau{"RetraitQuiEgaleLeVoisinFusionne",
                 {{true, I, 0, 9, Sem({1})}, {true, I, 10, 20, Sem({1, 2})}},
                 {false, I, 10, 20, Sem({2})},
                 {{0, 20, Sem({1})}},
                 {}},
        CasNoyau{"RetraitSurPlusieursEnregistrements",
                 {{true, I, 0, 9, Sem({1})}, {true, I, 10, 20, Sem({1, 2})}, {true, I, 21, 40, Sem({2, 3})}},
                 {false, I, 5, 30, Sem({2})},
                 {{0, 20, Sem({1})}, {21, 30, Sem({3})}, {31, 40, Sem({2, 3})}},
                 {}},
        CasNoyau{"RetraitDUnGenreLaisseLAutre", {{true, I, 10, 20, s15}, {true, D, 30, 40, s15}},
                 {false, D, 0, 99, s15}, {{10, 20, s15}}, {}},
        CasNoyau{"SemainesHorsDeLAnneeNAjoutentRien", {}, {true, I, 10, 20, Semaines{{0x01, 0, 0, 0, 0, 0, 0xE0}}},
                 {}, {}}),
    [](const auto& info) { return std::string(info.param.nom); });

// Random changes of both kinds against a plain places x weeks model: the
// records cover exactly the model's cells, never share a place, hold weeks,
// and two with equal weeks are never neighbours.
TEST_F(Noyau, DesChangementsAuHasardGardentLesCellulesDuModeleEtLaFormeNormale) {
  OuvrirIndisponibilites();
  const TNumeroArticle prof = R(P);
  // Few places and few weeks make overlaps, exact covers and equal neighbours frequent within 400
  // steps.
  constexpr int kPlaces = 40, kSemaines = 6;
  Semaines modele[2][kPlaces] = {};
  // A fixed seed, with plain remainders instead of the library's distributions, replays the same
  // sequence with every standard library, so a step number printed by a failure can be found
  // again.
  std::mt19937 alea(20261217);
  for (int pas = 0; pas < 400; ++pas) {
    // About two additions for one withdrawal, so the table fills up enough for withdrawals to
    // split and merge records.
    const bool ajouter = alea() % 3 != 0;
    const std::uint8_t genre = std::uint8_t(alea() % 2);
    std::int32_t f = std::int32_t(alea() % kPlaces), l = std::int32_t(alea() % kPlaces);
    // Puts the ends in order, as the range runs from f to l with both included. Equal draws give a
    // range of a single place.
    if (l < f) std::swap(f, l);
    // Each of the six weeks is drawn with one chance in two, so w is empty about once in 64 steps.
    // The core must accept that too and leave the model's cells as they are.
    Semaines w{};
    for (int s = 1; s <= kSemaines; ++s)
      if (alea() % 2) w.Inclure(s);
    if (ajouter) {
      ASSERT_TRUE(irs->AjouterIndisponibilite(prof, f, l, w, genre));
      for (int p = f; p <= l; ++p) {
        // The model's rule of precedence, place by place. If a place is unavailable in weeks 1 and
        // 2, adding undesirable weeks 2 and 3 stores only week 3; making it unavailable in week 3
        // afterwards moves that week from one kind to the other.
        if (genre == I) {
          modele[I][p] = UnionSemaines(modele[I][p], w);
          modele[D][p] = modele[D][p].Moins(w);
        } else {
          modele[D][p] = UnionSemaines(modele[D][p], w.Moins(modele[I][p]));
        }
      }
    } else {
      ASSERT_TRUE(irs->RetirerIndisponibilite(prof, f, l, w, genre));
      // A withdrawal touches its own kind alone. Undesirable weeks that an earlier unavailability
      // erased do not come back when that unavailability is withdrawn.
      for (int p = f; p <= l; ++p) modele[genre][p] = modele[genre][p].Moins(w);
    }
    // Both kinds are checked after every step, since adding an unavailability also rewrites the
    // undesirable records.
    for (std::uint8_t g : {D, I}) {
      const Plages plages = irs->Plages(prof, g);
      Semaines vu[kPlaces] = {};
      for (std::size_t i = 0; i < plages.size(); ++i) {
        const TPlageIndisponibilite& x = plages[i];
        ASSERT_FALSE(x.Semaines.EstVide()) << "step " << pas;
        ASSERT_LE(x.Premiere, x.Derniere);
        ASSERT_TRUE(x.Premiere >= 0 && x.Derniere < kPlaces);
        // Strictly growing places prove both the order and the absence of overlap. Touching
        // records are allowed only with different weeks: 0-9 and 10-20 holding the same weeks
        // should have been merged into 0-20.
        if (i > 0) {
          ASSERT_GT(x.Premiere, plages[i - 1].Derniere) << "step " << pas << ": two records share a place";
          ASSERT_FALSE(x.Premiere == plages[i - 1].Derniere + 1 && x.Semaines == plages[i - 1].Semaines)
              << "step " << pas << ": equal neighbours";
        }
        // Spreads the records back over the places. One plain assignment per place is enough
        // because the checks above exclude two records on the same place.
        for (int p = x.Premiere; p <= x.Derniere; ++p) vu[p] = x.Semaines;
      }
      // Every place is compared, including those without a record: they stay empty in vu, so a
      // missing record shows just as well as one too many.
      for (int p = 0; p < kPlaces; ++p) ASSERT_TRUE(vu[p] == modele[g][p]) << "step " << pas << " place " << p;
    }
  }
  EXPECT_EQ(NombreCodesCommandeEnCours(), 0u);
}

// A copy takes every record of both kinds; a copy onto the source itself
// adds nothing; both elements must exist.
TEST_F(Noyau, LaCopieReprendTousLesGenresEtJamaisSurLaSource) {
  OuvrirIndisponibilites();
  const TNumeroArticle prof = R(P), c1 = R(C1);
  ASSERT_TRUE(irs->AjouterIndisponibilite(prof, 10, 20, s15, I));
  ASSERT_TRUE(irs->AjouterIndisponibilite(prof, 30, 35, Sem({7}), D));
  // Answers true although there is nothing to do. The loop below then expects prof to hold exactly
  // its two ranges, as c1 does after the real copy.
  EXPECT_TRUE(irs->CopierIndisponibilites(prof, prof));
  EXPECT_TRUE(irs->CopierIndisponibilites(prof, c1));
  // 999 is passed as an article number, not as an identifier, and no element has it. The copy, the
  // addition and the withdrawal must all answer false in that case.
  EXPECT_FALSE(irs->CopierIndisponibilites(prof, TNumeroArticle(999)));
  for (TNumeroArticle e : {prof, c1}) {
    EXPECT_EQ(irs->Plages(e, I), (Plages{{10, 20, s15}}));
    EXPECT_EQ(irs->Plages(e, D), (Plages{{30, 35, Sem({7})}}));
  }
  EXPECT_FALSE(irs->AjouterIndisponibilite(TNumeroArticle(999), 1, 2, s15, I));
  EXPECT_FALSE(irs->RetirerIndisponibilite(TNumeroArticle(999), 1, 2, s15, I));
}

// A resource takes the unavailabilities of the first resource of its
// genre and stays current; the first one itself gains nothing.
TEST_F(Noyau, UneRessourcePrendLesIndisponibilitesDeLaPremiereDeSonGenre) {
  OuvrirIndisponibilites();
  ASSERT_TRUE(ressources->ChercherPremiereRessourceDuGenre(GR_Salle));
  const TNumeroArticle premiere = ressources->NumeroCourant();
  // The test needs SA to be another room than the first one; otherwise the copy would run from a
  // resource onto itself and prove nothing.
  ASSERT_NE(premiere, R(SA));
  ASSERT_TRUE(irs->AjouterIndisponibilite(premiere, 4, 6, s15, I));
  // The copy takes no argument and works on the current resource, so SA has to be made current
  // first.
  ASSERT_TRUE(ressources->AllerARessource(TIdentifiant(SA)));
  irs->CopierIndisponibilitesRessourceParDefaut();
  // The copy must look up the first room to read its records; the current resource has to be SA
  // again once it is done.
  EXPECT_EQ(ressources->IdentifiantCourant().Valeur, SA);
  EXPECT_EQ(irs->Plages(R(SA), I), (Plages{{4, 6, s15}}));
  ASSERT_TRUE(ressources->AllerARessource(premiere));
  // Here the source and the target are the same resource, so the single range must come out
  // unchanged.
  irs->CopierIndisponibilitesRessourceParDefaut();
  EXPECT_EQ(irs->Plages(premiere, I), (Plages{{4, 6, s15}}));
}

// --- module 0x1f through the dispatcher

OctetsV Rectangle(std::int32_t element, std::uint8_t selecteur, std::int32_t premiere, std::int32_t derniere,
                  const Semaines& semaines, std::uint8_t genre) {
  // Record of the add and withdraw commands, 24 bytes, little-endian: element at 0, selector at 4,
  // three unused bytes, first place at 8, last at 12, seven bytes of weeks at 16 and the kind at
  // 23. A stored record differs: its kind is at 4.
  OctetsV o(24, 0);
  EcrirePetitBoutiste<std::int32_t>(o.data(), element);
  o[4] = selecteur;
  EcrirePetitBoutiste<std::int32_t>(o.data() + 8, premiere);
  EcrirePetitBoutiste<std::int32_t>(o.data() + 12, derniere);
  // Copies the week bits as they are, without masking, so a case can send bits outside the year
  // and check that the command clears them.
  std::memcpy(o.data() + 16, semaines.Octets, 7);
  o[23] = genre;
  return o;
}

// A child's unavailability goes to its father, in the bytes laid out by
// hand, broadcast once; every course of the family reads it there.
TEST_F(Noyau, LIndisponibiliteDUnFilsVaAuPereEtChaqueFilsLaVoit) {
  OuvrirIndisponibilites();
  // The command names course 204 (CC), selector 31 (1F), places 2 to 5, weeks 1 and 2 (06 sets
  // bits 1 and 2) and kind 1. The stored slot names 102 (66), the father, with the kind moved to
  // byte 4 and the same places and weeks.
  EXPECT_EQ(Requete(CM_AJOUTER_INDISPONIBILITE, 0,
                    Octets({"CC 00 00 00 1F 00 00 00 02 00 00 00 05 00 00 00 06 00 00 00 00 00 00 01"})),
            Octets({"01"}));
  const OctetsV slot = Octets({"66 00 00 00 01 00 00 00 02 00 00 00 05 00 00 00 06 00 00 00 00 00 00 00"});
  EXPECT_EQ(Disque(*icr), Fichier(LD, {slot}));
  EXPECT_EQ(serveur.modifications, (std::vector<OctetsV>{DiffusionDe(0, kGenreTableDisponibiliteCours, 24, slot)}));
  for (std::int32_t c : {PERE, FILS1, FILS2}) {
    ASSERT_TRUE(AllerAuCours(c));
    std::vector<std::int32_t> vues;
    // The walk sets the table on each record it visits, which the callback reads through
    // ArticleCourant. One visit is expected for father and sons alike, and the current course must
    // still be c afterwards.
    icr->ParcourirIndisponibilitesCours(I, {}, true, [&] {
      vues.push_back(icr->ArticleCourant().PremierePlace);
      return false;
    });
    EXPECT_EQ(vues, std::vector<std::int32_t>{2}) << c;
    EXPECT_EQ(CoursCourant(), c);
  }
}

struct CasAutorisation {
  const char* nom;
  std::uint32_t code;
  OctetsV parametres;
  std::vector<std::size_t> droits;
  bool accepte;
  // For a refused case this is the starting range, kAvant.
  Plages apres;  // the teacher's unavailable ranges (resources) or course 408's (courses)
  // Chooses the table that the test reads back, 30 for resources and 31 for courses. It may differ
  // from the selector sent: the case of the unknown selector sends 7 but reads the teacher's
  // ranges.
  std::uint8_t selecteur;
};
void PrintTo(const CasAutorisation& c, std::ostream* os) { *os << c.nom; }

class CommandesAutorisation : public Noyau, public ::testing::WithParamInterface<CasAutorisation> {};

// Each command changes its table when its element exists and the requester
// may change it; a bad record, a range off the grid or reversed, a kind or
// a selector it does not know answers False with nothing changed or sent.
TEST_P(CommandesAutorisation, AppliqueOuRefuseSansRienToucher) {
  const CasAutorisation& c = GetParam();
  // Both tables start with the same range, places 10 to 20 in weeks 1 to 5, so one kAvant serves
  // as the unchanged state of either.
  OuvrirIndisponibilites(Fichier(LD, {FormeIndisponibilite(P, I, 10, 20, s15)}),
                         Fichier(LD, {FormeIndisponibilite(SEUL, I, 10, 20, s15)}));
  // Images of both tables before the command. A refusal is compared with the two of them, byte for
  // byte, so a write into the table not aimed at is caught as well.
  const OctetsV avantRessources = Disque(*irs), avantCours = Disque(*icr);
  Droits(c.droits);
  EXPECT_EQ(Requete(c.code, 0, c.parametres), Octets({c.accepte ? "01" : "00"}));
  if (c.selecteur == kSelecteurRessources)
    EXPECT_EQ(irs->Plages(R(P), I), c.apres);
  else
    EXPECT_EQ(icr->Plages(Cours(SEUL), I), c.apres);
  if (!c.accepte) {
    EXPECT_EQ(Disque(*irs), avantRessources);
    EXPECT_EQ(Disque(*icr), avantCours);
    EXPECT_TRUE(serveur.modifications.empty());
  }
}

// The teacher and the independent course of the family.
constexpr std::int32_t kProf = 3920, kSeul = 408;

// Record of the two deletion commands: five bytes for a whole element, a sixth one for the kind.
// The kind is an int so that -1 can mean that the byte is left out.
OctetsV Element(std::int32_t element, std::uint8_t selecteur, int genre = -1) {
  OctetsV o(genre < 0 ? 5 : 6, 0);
  EcrirePetitBoutiste<std::int32_t>(o.data(), element);
  o[4] = selecteur;
  if (genre >= 0) o[5] = std::uint8_t(genre);
  return o;
}

// Takes its argument by value and shortens that copy. A 24-byte rectangle becomes 23 bytes and
// loses its kind.
OctetsV SansDernierOctet(OctetsV o) {
  o.pop_back();
  return o;
}

const Plages kAvant{{10, 20, s15}};

// Added places 21-25 touch 10-20 with the same weeks, hence 10-25; withdrawing 10-14 leaves 15-20.
// Weeks byte 03 holds bits 0 and 1, of which only week 1 is kept, so 21-25 stays a separate
// record. The last place of the grid is 99, so 90-100 is refused whole rather than cut. The two
// cases on rights mirror each other: the teachers' right does not open the courses' table, nor the
// courses' right a teacher's records.
INSTANTIATE_TEST_SUITE_P(
    Cas, CommandesAutorisation,
    ::testing::Values(
        CasAutorisation{"AjoutRessource", CM_AJOUTER_INDISPONIBILITE, Rectangle(kProf, 30, 21, 25, s15, I),
                        TousLesDroits(), true, {{10, 25, s15}}, 30},
        CasAutorisation{"RetraitCours", CM_RETIRER_INDISPONIBILITE, Rectangle(kSeul, 31, 10, 14, s15, I),
                        TousLesDroits(), true, {{15, 20, s15}}, 31},
        CasAutorisation{"SemainesHorsAnneeEffacees", CM_AJOUTER_INDISPONIBILITE,
                        Rectangle(kProf, 30, 21, 25, Semaines{{0x03, 0, 0, 0, 0, 0, 0xE0}}, I), TousLesDroits(), true,
                        {{10, 20, s15}, {21, 25, Sem({1})}}, 30},
        CasAutorisation{"SuppressionDuGenre", CM_SUPPRIMER_INDISPONIBILITES_GENRE, Element(kSeul, 31, I),
                        TousLesDroits(), true, {}, 31},
        CasAutorisation{"SuppressionDeLElement", CM_SUPPRIMER_INDISPONIBILITES_ELEMENT, Element(kProf, 30),
                        TousLesDroits(), true, {}, 30},
        CasAutorisation{"SansDroitDeModifierLesCours", CM_RETIRER_INDISPONIBILITE,
                        Rectangle(kSeul, 31, 10, 14, s15, I), {DF_ModifierEnseignants}, false, kAvant, 31},
        CasAutorisation{"SansDroitSurLeGenreDeLaRessource", CM_AJOUTER_INDISPONIBILITE,
                        Rectangle(kProf, 30, 21, 25, s15, I), {DF_ModifierCours}, false, kAvant, 30},
        CasAutorisation{"PlageInversee", CM_AJOUTER_INDISPONIBILITE, Rectangle(kProf, 30, 25, 21, s15, I),
                        TousLesDroits(), false, kAvant, 30},
        CasAutorisation{"PlageNegative", CM_AJOUTER_INDISPONIBILITE, Rectangle(kProf, 30, -1, 5, s15, I),
                        TousLesDroits(), false, kAvant, 30},
        CasAutorisation{"PlageAuDelaDeLaGrille", CM_AJOUTER_INDISPONIBILITE, Rectangle(kProf, 30, 90, 100, s15, I),
                        TousLesDroits(), false, kAvant, 30},
        CasAutorisation{"GenreInconnu", CM_AJOUTER_INDISPONIBILITE, Rectangle(kProf, 30, 21, 25, s15, 2), TousLesDroits(),
                        false, kAvant, 30},
        CasAutorisation{"SelecteurInconnu", CM_AJOUTER_INDISPONIBILITE, Rectangle(kProf, 7, 21, 25, s15, I),
                        TousLesDroits(), false, kAvant, 30},
        CasAutorisation{"ElementInconnu", CM_AJOUTER_INDISPONIBILITE, Rectangle(9999, 31, 21, 25, s15, I),
                        TousLesDroits(), false, kAvant, 31},
        CasAutorisation{"EnregistrementCourt", CM_AJOUTER_INDISPONIBILITE,
                        SansDernierOctet(Rectangle(kProf, 30, 21, 25, s15, I)),
                        TousLesDroits(), false, kAvant, 30},
        CasAutorisation{"GenreDeSuppressionInconnu", CM_SUPPRIMER_INDISPONIBILITES_GENRE, Element(kSeul, 31, 5),
                        TousLesDroits(), false, kAvant, 31},
        CasAutorisation{"CodeInconnu", 0x801f0200, Element(kProf, 30), TousLesDroits(), false, kAvant, 30}),
    [](const auto& info) { return std::string(info.param.nom); });

// The copy's record: selector, three unused bytes, source, target.
TEST_F(Noyau, LaCommandeDeCopieCopieDUnCoursAUnAutre) {
  OuvrirIndisponibilites(Libre(LD), Fichier(LD, {FormeIndisponibilite(SEUL, I, 10, 20, s15),
                                                 FormeIndisponibilite(SEUL, D, 30, 31, Sem({2}))}));
  // Selector 31, source 408 (98 01), target 102 (66), the father. Both kinds are copied, with one
  // broadcast for each record created.
  EXPECT_EQ(Requete(CM_COPIER_INDISPONIBILITES, 0, Octets({"1F 00 00 00 98 01 00 00 66 00 00 00"})), Octets({"01"}));
  EXPECT_EQ(icr->Plages(Cours(PERE), I), (Plages{{10, 20, s15}}));
  EXPECT_EQ(icr->Plages(Cours(PERE), D), (Plages{{30, 31, Sem({2})}}));
  EXPECT_EQ(serveur.modifications.size(), 2u);
}

// The list of resources: each one's records deleted, the answer the
// identifiers of those done; an unknown one is left out.
TEST_F(Noyau, LaSuppressionDUneListeRepondLesRessourcesTraitees) {
  OuvrirIndisponibilites(Fichier(LD, {FormeIndisponibilite(P, I, 10, 20, s15), FormeIndisponibilite(C1, D, 1, 2, s15)}));
  OctetsV liste(4, 0);
  // The list starts with its count, then one identifier of four bytes for each resource.
  EcrirePetitBoutiste<std::int32_t>(liste.data(), 3);
  for (std::int32_t id : {P, 9999, C1}) {
    OctetsV x(4, 0);
    EcrirePetitBoutiste<std::int32_t>(x.data(), id);
    liste = Concat(liste, x);
  }
  // The answer is True, a count of 2, then 3920 (50 0F) and 4480 (80 11) in the order asked. An
  // unknown identifier in the middle does not stop the resources after it from being handled.
  EXPECT_EQ(Requete(CM_SUPPRIMER_INDISPONIBILITES_LISTE_RESSOURCES, 0, liste),
            Octets({"01 02 00 00 00 50 0F 00 00 80 11 00 00"}));
  // Deleted records become free slots and the file keeps its length of two. The record of C1 was
  // undesirable, so the deletion covers both kinds.
  EXPECT_EQ(Disque(*irs), Fichier(LD, {Libre(LD), Libre(LD)}));
}

// --- records of a deleted course

TEST_F(Noyau, UnCoursSupprimeEmporteSesIndisponibilites) {
  OuvrirIndisponibilites(Libre(LD), Fichier(LD, {FormeIndisponibilite(SEUL, I, 10, 20, s15),
                                                 FormeIndisponibilite(PERE, D, 30, 31, Sem({2}))}));
  cours->ExecuterCascadesSuppression(Cours(SEUL));
  // The slot of the deleted course is freed where it stands; the father's record keeps its
  // position and its bytes.
  EXPECT_EQ(Disque(*icr), Fichier(LD, {Libre(LD), FormeIndisponibilite(PERE, D, 30, 31, Sem({2}))}));
  // After the course's relations, whose cascade comes first.
  ASSERT_FALSE(serveur.modifications.empty());
  // The check for an empty list comes first because back() on an empty vector is undefined.
  EXPECT_EQ(serveur.modifications.back(), DiffusionDe(2, kGenreTableDisponibiliteCours, 24, Libre(LD)));
}

// --- a range stored under another grid

struct CasConversion {
  const char* nom;
  std::uint8_t joursOuvres;  // bit per weekday, Monday 1
  std::int32_t parJourFichier, parHeureFichier;
  std::int32_t heures, parHeure;  // the grid in force
  std::int32_t premiere, derniere;
  // False when nothing of the range is left. The test then ignores the two expected places, which
  // the cases fill with zeros.
  bool reste;
  std::int32_t nouvellePremiere, nouvelleDerniere;
};
void PrintTo(const CasConversion& c, std::ostream* os) { *os << c.nom; }

class ConversionPlages : public Noyau, public ::testing::WithParamInterface<CasConversion> {};

TEST_P(ConversionPlages, ConvertitOuAbandonne) {
  const CasConversion& c = GetParam();
  // The working days must be set before the grid, whose number of days is counted from them.
  planning->Parametres.JoursOuvres.Definir(c.joursOuvres);
  ASSERT_TRUE(planning->Grille.Definir(planning->Parametres.JoursOuvres.NombreJoursOuvres(), c.heures, c.parHeure));
  planning->Grille.PlacesParJourFichier = c.parJourFichier;
  planning->Grille.PlacesParHeureFichier = c.parHeureFichier;
  // The conversion rewrites both ends in place, so it works on local copies of the constant case.
  std::int32_t premiere = c.premiere, derniere = c.derniere;
  ASSERT_EQ(ConvertirPlagePlaces(*planning, premiere, derniere), c.reste);
  if (c.reste) {
    EXPECT_EQ(premiere, c.nouvellePremiere);
    EXPECT_EQ(derniere, c.nouvelleDerniere);
  }
}

// Bits 1 to 5 set, Monday to Friday, which makes a grid of five days.
constexpr std::uint8_t kLundiVendredi = 0x3E;

// A place splits into a day and an offset, and the offset follows the places per hour. With 20 a
// day, 23 is day 1 offset 3; doubled to 6 on days of 40, it gives 46. With 40 a day, 41 and 47
// have offsets 1 and 7, halved and rounded down to 0 and 3: 20 and 23. With 30 a day, 25 lies past
// the 20 places in force and moves to day 1, place 20. A lone place 40 would end at 39, before its
// own start, so nothing remains. 105 falls on day 5 of a week numbered 0 to 4.
INSTANTIATE_TEST_SUITE_P(
    Cas, ConversionPlages,
    ::testing::Values(
        // Hours of 2 places become hours of 4: places double.
        CasConversion{"PlacesDoublees", kLundiVendredi, 20, 2, 10, 4, 23, 25, true, 46, 50},
        // 4 places an hour become 2: places halve.
        CasConversion{"PlacesDivisees", kLundiVendredi, 40, 4, 10, 2, 41, 47, true, 20, 23},
        // A first place past the day in force moves to the next day.
        CasConversion{"DebutApresLaJourneeVaAuJourSuivant", kLundiVendredi, 30, 2, 10, 2, 25, 45, true, 20, 35},
        // A range ending at a day's first place ends the day before.
        CasConversion{"FinEnDebutDeJourFinitLaVeille", kLundiVendredi, 20, 2, 10, 2, 5, 40, true, 5, 39},
        CasConversion{"UnePlaceEnDebutDeJourNeResteRien", kLundiVendredi, 20, 2, 10, 2, 40, 40, false, 0, 0},
        CasConversion{"DebutEtFinApresLaJournee", kLundiVendredi, 30, 2, 10, 2, 25, 28, false, 0, 0},
        CasConversion{"DerniereAvantLaPremiere", kLundiVendredi, 20, 2, 10, 2, 9, 3, false, 0, 0},
        // A range past the file's working days has no day left.
        CasConversion{"AuDelaDesJoursDuFichier", kLundiVendredi, 20, 2, 10, 2, 105, 110, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.nom); });

// A base read under another grid: the record's range moves to the grid in
// force; one that no longer fits is dropped as a record of a missing
// element is, never kept as an orphan.
TEST_F(Noyau, UneBaseConvertieDeplaceLesPlagesEtAbandonneCellesQuiNeTiennentPlus) {
  // The file's grid, the grid in force and the conversion state are all set before any table is
  // read, since the ranges are converted during the reading. That is why this test installs the
  // modules itself.
  planning->Grille.PlacesParJourFichier = 40;
  planning->Grille.PlacesParHeureFichier = 4;
  ASSERT_TRUE(planning->Grille.Definir(planning->Parametres.JoursOuvres.NombreJoursOuvres(), 10, 2));
  base.ActiverEtat(EB_Conversion);
  irs = &InstallerModuleDisponibiliteRessource(*planning);
  // The file has 40 places a day and the grid in force 20: 41 and 47 become 20 and 23.
  Ouvrir(*irs, Fichier(LD, {FormeIndisponibilite(P, I, 41, 47, s15)}));
  EXPECT_EQ(irs->Plages(R(P), I), (Plages{{20, 23, s15}}));
  icr = &InstallerModuleDisponibiliteCours(*planning);
  // Place 40 opens day 1 of the file, so as a range of one place it would end the day before and
  // nothing remains. Lire returns the error to the caller, who owns it, hence the unique_ptr; the
  // dropped record is reported and the table ends up empty.
  std::unique_ptr<TErreur> erreur(Lire(*icr, Fichier(LD, {FormeIndisponibilite(SEUL, I, 40, 40, s15)})));
  EXPECT_NE(erreur, nullptr);
  EXPECT_EQ(XiNombreArticles(icr->Table()), 0u);
  base.DesactiverEtat(EB_Conversion);
}

}  // namespace
