// The commands of the base-wide settings, driven through the dispatcher as
// client requests on a base whose control file is locked: each setting's
// answer, its broadcast and the preference block on disk, laid out by hand;
// an unchanged value that changes and sends nothing; the folders and names
// a request sets kept under the server's root.
#include "planning/base/ReglagesBase.h"

#include <gtest/gtest.h>

#include <cmath>

#include "planning/base/TablesBase.h"
#include "planning/base/VieBase.h"
#include "platform/loop/Horloge.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>

#include "OutilsBloc.h"
#include "bases/OutilsBases.h"
#include "network/sessions/ContexteRequete.h"
#include "network/sessions/PileCommandes.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetGlobales.h"
#include "network/users/BaseUtilisateurs.h"
#include "planning/base/ContextePlanning.h"
#include "support/ApplicationComptee.h"
#include "support/EnregistrementsUtilisateurs.h"
#include "planning/base/ControleBaseParametres.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/ExecutionRequete.h"
#include "planning/base/Journal.h"
#include "planning/base/PreferencesBase.h"
#include "support/AccesFichiersDefaillant.h"
#include "support/DossierTemporaire.h"

using namespace essai_bloc;

namespace {

using Diffusion = std::tuple<std::uint32_t, std::uint32_t, OctetsV>;

// Stands in for the client connections. The request spans do not own their bytes, so each answer
// and broadcast is copied into a vector that the tests can compare after the dispatcher has
// returned.
struct ServeurEnregistreur : IServeurRequetes {
  std::vector<OctetsV> reponses;
  std::vector<Diffusion> diffusions;
  bool ServeurActif() override { return true; }
  void EnvoyerReponseRequete(std::int32_t, std::span<const std::uint8_t> o) override {
    reponses.emplace_back(o.begin(), o.end());
  }
  // Modification records are dropped on purpose: the tests look only at request answers and
  // request broadcasts, so a test that expects no broadcast says nothing about this channel.
  void EnvoyerModificationAuxClients(std::span<const std::uint8_t>) override {}
  void EnvoyerModificationsAuxClients(std::span<const std::uint8_t>) override {}
  // Code, value and bytes are kept together as one tuple, so a single comparison checks the whole
  // broadcast, and comparing the vector checks their number and order too.
  void EnvoyerRequeteAuxClients(std::uint32_t code, std::uint32_t valeur, std::span<const std::uint8_t> o) override {
    diffusions.emplace_back(code, valeur, OctetsV(o.begin(), o.end()));
  }
};

// The rights are read from the field at each call, so a test can switch the same session between
// administrator and ordinary user from one request to the next. The fixture raises the flag; tests
// of refusals lower it.
struct SessionEssai : ISessionDroits {
  bool administrateur = false;
  TIdentiteDroits IdentiteCourante() override { return {"ABC", administrateur}; }
  bool ModifierGroupeUtilisateurs(const TypeGroupeUtilisateurs&) override { return false; }
};

// FournirBase is a free function with no state of its own, so the fixture passes its base through
// this pointer. It is set in the constructor and cleared in the destructor, and points to a base
// only while a test lives.
TNetBase* gBase = nullptr;
// Only number 0 names the test's base; another number gets null, as if no such base were open.
TNetBase* FournirBase(std::int32_t numero) { return numero == 0 ? gBase : nullptr; }

// Builds a base in a temporary folder, locks its control file, fills the planning context with a
// six-day grid and installs the settings commands. Tests then send requests and look at three
// results: the recorded answer, the recorded broadcasts and the bytes of the control file.
class Reglages : public ::testing::Test {
 protected:
  Reglages() {
    EXPECT_TRUE(base.Renommer(dossier.Chemin() + "/Base.SMP", false));
    chemin = dossier.Chemin() + "/Base.SMP";
    gBase = &base;
    GlobalesBase().FournisseurNetBase = &FournirBase;
    // Locked as a save job holds it, without reading the empty file.
    GlobalesBase().ChargementBaseEnCours = true;
    EXPECT_EQ(base.Controle().Verrouiller(false, 1, 0), nullptr);
    // The second lock nests in the first, so the file stays held when an inner lock ends. A null
    // result means success, and the loading flag is raised only around these two calls.
    EXPECT_EQ(base.Controle().Verrouiller(false, 1, 0), nullptr);
    GlobalesBase().ChargementBaseEnCours = false;
    InstallerReglagesBase(*planning);
    planning->Parametres.PremiereDate = kPremiereDate;
    // The grid of a base read: its days are the working days.
    planning->Grille.NombreJours = 6;
    // The grid's derived counts come from the number of days, so this must follow the assignment
    // above; otherwise they would still describe the previous number of days.
    planning->Grille.Recalculer();
    // The half-board settings are validated against the grid, so this runs only once the grid has
    // been recalculated.
    planning->Parametres.DemiPension.Valider(0, planning->Grille);
    planning->Application = &application;
    // The root given to requests is a subfolder, apart from the base file beside it. Only
    // "sauvegardes" is created there; the other folder names used by the tests do not exist on
    // disk.
    racine = dossier.Chemin() + "/racine";
    std::filesystem::create_directories(racine + "/sauvegardes");
    planning->Parametres.RacineDossiers = racine;
    ContexteRequete().ServeurDonneesCourant = &serveur;
    // Administrator by default, since the folder settings are refused to others; the tests of
    // rights change it after construction.
    session.administrateur = true;
    DefinirSessionDroits(&session);
  }
  ~Reglages() override {
    // The session, the base pointer and the lock are undone here because process-wide state refers
    // to members of this object, which are destroyed right after this body.
    DefinirSessionDroits(nullptr);
    base.Controle().Deverrouiller(true);
    gBase = nullptr;
  }

  // One client request through the dispatcher; its answer.
  OctetsV Requete(std::uint32_t code, std::uint32_t valeur = 0, const OctetsV& parametres = {}) {
    // The count is taken before the call so that a request answered twice, or not at all, fails
    // here and not in a later comparison.
    const std::size_t avant = serveur.reponses.size();
    // The 7 is the client's number; the recording server ignores it, so its value does not matter
    // to the tests.
    execution.ServeurDonneesExecuterRequete(7, code, valeur, parametres.data(), std::uint32_t(parametres.size()));
    EXPECT_EQ(serveur.reponses.size(), avant + 1) << "one answer per request";
    // A request must leave the stack of running command codes empty, on refusals as well as on
    // success. Checking it here covers each request that a test sends.
    EXPECT_EQ(NombreCodesCommandeEnCours(), 0u);
    // The EXPECT above does not stop the test, so an unanswered first request would reach back()
    // on an empty vector, which is undefined; an empty answer is returned in that case.
    return serveur.reponses.empty() ? OctetsV{} : serveur.reponses.back();
  }
  // Reads the file afresh at each call, so a test sees what was really written and not the
  // parameters in memory.
  OctetsV Disque() { return outils::LireDisque(chemin); }
  TParametresBase& P() { return planning->Parametres; }

  // Members are destroyed in reverse order, so the declaration order matters: the folder comes
  // first and outlives the base whose file lies in it, and the planning context comes before the
  // base and the dispatcher that use it.
  TDossierTemporaire dossier;
  TContextePlanningLocal planning;
  // Switching the journal on opens a day file beside the base: closed with the test.
  TEtatJournalLocal journal;
  TNetBase base{TypeVersion::De("Base", 1), TClasseFormatter::De<TBinaryFormatter>(),
                &TSupNetControleBaseAvecParametres::Creer};
  std::string chemin, racine;
  ServeurEnregistreur serveur;
  TApplicationComptee application;
  SessionEssai session;
  // Bound to the command table of this planning context, the same one that the fixture's
  // constructor fills with the settings commands.
  TExecutionRequete execution{planning->Commandes};
};

// Bytes of the default block replaced: at an offset, `remplaces` bytes by new ones.
struct Retouche {
  // Offsets count from the start of the default block before any edit. The number of bytes removed
  // may differ from the number put in, as for a text that replaces an empty one.
  std::size_t decalage, remplaces;
  OctetsV octets;
};

// One setting: the request to send, the edits it should make to the default block, and the
// broadcast expected. The broadcast is given apart because it may differ from the request: a name
// sent as a length and its letters goes out padded to 256 bytes, and a label is padded as well.
struct CasReglage {
  const char* nom;
  std::uint32_t code, valeur;
  OctetsV parametres;
  std::vector<Retouche> retouches;
  Diffusion diffusion;
};

OctetsV O(std::initializer_list<MorceauOctets> morceaux) { return Octets(morceaux); }
OctetsV B(const Bloc& b) { return b.o; }
// Two bytes, low byte first: 0x3E gives 3E 00.
OctetsV Mot(std::uint16_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8)}; }
// One length byte followed by 255 bytes of text, 256 in all whatever the length of the name.
OctetsV Court256(std::string_view t) { return B(Bloc().Court(t, 255)); }
// An edit that keeps the block's length: as many bytes are removed as are put in. The size is read
// before the vector is moved, since a moved-from vector no longer has a dependable size.
Retouche R(std::size_t decalage, OctetsV octets) {
  const std::size_t n = octets.size();
  return {decalage, n, std::move(octets)};
}

class Reglage : public Reglages, public ::testing::WithParamInterface<CasReglage> {};

// The setting answers True, reaches every client, and the block on disk is
// the default one with that value in its place; read back, it is written
// again the same.
TEST_P(Reglage, ArriveAuxClientsEtDansLeBlocALaPlaceDeSaValeur) {
  const CasReglage& c = GetParam();
  EXPECT_EQ(Requete(c.code, c.valeur, c.parametres), O({"01"}));
  EXPECT_EQ(serveur.diffusions, std::vector<Diffusion>{c.diffusion});
  // The expected block is built from the default one laid out by hand, not by the writer under
  // test, so a value written at the wrong offset shows up.
  OctetsV attendu = BlocParDefaut(true);
  std::vector<Retouche> retouches = c.retouches;
  // Edits run from the highest offset to the lowest, because a text changes the length of what
  // follows it. With "sauvegardes", 4 bytes at 922 become 15; had that been done first, the date
  // expected at 926 would have moved to 937.
  std::sort(retouches.begin(), retouches.end(), [](const Retouche& a, const Retouche& b) {
    return a.decalage > b.decalage;
  });
  for (const Retouche& r : retouches) {
    attendu.erase(attendu.begin() + std::ptrdiff_t(r.decalage),
                  attendu.begin() + std::ptrdiff_t(r.decalage + r.remplaces));
    attendu.insert(attendu.begin() + std::ptrdiff_t(r.decalage), r.octets.begin(), r.octets.end());
  }
  const OctetsV disque = Disque();
  EXPECT_EQ(disque, attendu);

  // Parameters and grid are put back to their initial values first, so the second write can match
  // the file only if the reader brought every changed value back from the block.
  P() = TParametresBase();
  planning->Grille = TGrillePlaces();
  // Zero is the reader's success result. ASSERT stops here, since writing back a block that was
  // not read would only add a confusing second failure.
  ASSERT_EQ(LirePreferencesBase(*planning, disque), 0);
  EXPECT_EQ(EcrirePreferencesBase(*planning), disque);
}

// The backup record is 272 bytes: flag 1, zeros 3, integer 4, folder 256, date 8. On disk the same
// values lie packed, without the zeros, and the folder takes only its own length.
OctetsV Sauvegarde() {
  return B(Bloc().Octet(1).Zeros(3).I32(6).Court("sauvegardes", 255).F64(46001.5));
}
// The archive record is 288 bytes: 1 + 7 + 8 + 4 + 256 + 4 + 8. The runs of zeros are part of the
// record's fixed layout and must be sent, though the block on disk leaves them out.
OctetsV Archivage() {
  return B(Bloc().Octet(1).Zeros(7).F64(0.25).I32(3).Court("arch", 255).Zeros(4).F64(46002.0));
}
// The export record is 280 bytes: 256 + 1 + 1 + 6 + 8 + 4 + 1 + 3. Here the folder comes first,
// unlike in the two records above.
OctetsV Export() { return B(Bloc().Court("exp", 255).Octet(1).Octet(2).Zeros(6).F64(0.5).I32(4).Octet(0).Zeros(3)); }

// Hour labels start at offset 127, 18 bytes for each place: 9 for each row, made of a 7-byte short
// string, the screen flag at +7 and the print flag at +8. Row 1, place 3 therefore lies at 127 +
// 54 + 9 = 190, and the print flag of row 1, place 19 at 127 + 342 + 9 + 8 = 486. Working days
// 0x3E have five bits set, so the day count at offset 8 becomes 5 as well. Half-board kinds also
// switch the half-board on, at offset 34.
INSTANTIATE_TEST_SUITE_P(
    Cas, Reglage,
    ::testing::Values(
        CasReglage{"PremiereDate", 0x80010000, 0, B(Bloc().F64(46007.0)), {R(92, B(Bloc().F64(46007.0)))},
                   {0x80010000, 0, B(Bloc().F64(46007.0))}},
        CasReglage{"SemainesVerrouillees", 0x80010001, 0, O({"01 00 00 00 00 00 80"}),
                   {R(100, O({"01 00 00 00 00 00 80"}))}, {0x80010001, 0, O({"01 00 00 00 00 00 80"})}},
        CasReglage{"NomEtablissement", 0x80010002, 0, O({"05", MorceauOctets::Texte("Lycee")}),
                   {R(661, Court256("Lycee"))}, {0x80010002, 0, Court256("Lycee")}},
        CasReglage{"ApportAnnuel", 0x80010200, 0, O({"00"}), {R(28, Mot(0))}, {0x80010200, 0, O({"00"})}},
        CasReglage{"ApportParDefaut", 0x80010201, 0, B(Bloc().I32(40)), {R(64, B(Bloc().I32(40)))},
                   {0x80010201, 0, B(Bloc().I32(40))}},
        CasReglage{"NombreMois", 0x80010203, 0, B(Bloc().I32(9)), {R(32, Mot(9))}, {0x80010203, 0, B(Bloc().I32(9))}},
        CasReglage{"T3Min", 0x80010207, 0, B(Bloc().I32(1)), {R(88, B(Bloc().I32(1)))}, {0x80010207, 0, B(Bloc().I32(1))}},
        CasReglage{"CycleT1", 0x80010208, 0, B(Bloc().I32(2)), {R(84, B(Bloc().I32(2)))}, {0x80010208, 0, B(Bloc().I32(2))}},
        CasReglage{"SeuilHSS", 0x80010209, 0, B(Bloc().I32(5)), {R(68, B(Bloc().I32(5)))}, {0x80010209, 0, B(Bloc().I32(5))}},
        CasReglage{"MaxHSS", 0x8001020A, 0, B(Bloc().I32(6)), {R(72, B(Bloc().I32(6)))}, {0x8001020A, 0, B(Bloc().I32(6))}},
        CasReglage{"SeuilHSA", 0x8001020B, 0, B(Bloc().I32(7)), {R(76, B(Bloc().I32(7)))}, {0x8001020B, 0, B(Bloc().I32(7))}},
        CasReglage{"MaxHSA", 0x8001020C, 0, B(Bloc().I32(8)), {R(80, B(Bloc().I32(8)))}, {0x8001020C, 0, B(Bloc().I32(8))}},
        CasReglage{"PlaceDemiJournee", 0x80010300, 7, {}, {R(14, Mot(7))}, {0x80010300, 7, {}}},
        CasReglage{"EspacementClasse", 0x80010301, 2, {}, {R(18, Mot(2))}, {0x80010301, 2, {}}},
        CasReglage{"EspacementProfesseur", 0x80010302, 3, {}, {R(20, Mot(3))}, {0x80010302, 3, {}}},
        CasReglage{"RegroupementAutourDP", 0x80010304, 0, O({"01"}), {R(44, Mot(1))}, {0x80010304, 0, O({"01"})}},
        CasReglage{"GestionParEleves", 0x80010500, 0, O({"01"}), {R(48, Mot(1))}, {0x80010500, 0, O({"01"})}},
        CasReglage{"GestionEffectif", 0x80010600, 0, O({"01"}), {R(50, Mot(1))}, {0x80010600, 0, O({"01"})}},
        CasReglage{"ConserverTrace", 0x80010800, 0, O({"01"}), {R(960, O({"01"}))}, {0x80010800, 0, O({"01"})}},
        CasReglage{"JoursJournal", 0x80010900, 0, B(Bloc().I32(12)), {R(961, B(Bloc().I32(12)))},
                   {0x80010900, 0, B(Bloc().I32(12))}},
        CasReglage{"OptionFichierHTML", 0x80010401, 0, O({"01"}), {R(660, O({"01"}))}, {0x80010401, 0, O({"01"})}},
        CasReglage{"ClotureAutomatique", 0x80010700, 0, O({"01"}), {R(959, O({"01"}))}, {0x80010700, 0, O({"01"})}},
        CasReglage{"LienAutresClasses", 0x80010B00, 0, O({"01"}), {R(1018, O({"01"}))}, {0x80010B00, 0, O({"01"})}},
        CasReglage{"ModulesEtCursus", 0x80010D00, 0, O({"01"}), {R(1038, O({"01"}))}, {0x80010D00, 0, O({"01"})}},
        CasReglage{"ActivationCFA", 0x80010E00, 0, O({"01"}), {R(1039, O({"01"}))}, {0x80010E00, 0, O({"01"})}},
        CasReglage{"FichierHTML", 0x80010400, 0, O({"0A", MorceauOctets::Texte("index.html")}),
                   {{656, 4, B(Bloc().Texte("index.html"))}}, {0x80010400, 0, Court256("index.html")}},
        CasReglage{"Sauvegarde", 0x80010F00, 0, Sauvegarde(),
                   {R(917, O({"01"})), R(918, B(Bloc().I32(6))), {922, 4, B(Bloc().Texte("sauvegardes"))},
                    R(926, B(Bloc().F64(46001.5)))},
                   {0x80010F00, 0, Sauvegarde()}},
        CasReglage{"Archivage", 0x80010F01, 0, Archivage(),
                   {R(934, O({"01"})), R(935, B(Bloc().F64(0.25))), R(943, B(Bloc().I32(3))),
                    {947, 4, B(Bloc().Texte("arch"))}, R(951, B(Bloc().F64(46002.0)))},
                   {0x80010F01, 0, Archivage()}},
        CasReglage{"ExportAuto", 0x80010C00, 0, Export(),
                   {{1019, 4, B(Bloc().Texte("exp"))}, R(1023, O({"01 02"})), R(1025, B(Bloc().F64(0.5))),
                    R(1033, B(Bloc().I32(4))), R(1037, O({"00"}))},
                   {0x80010C00, 0, Export()}},
        // The days of the grid follow the working days.
        CasReglage{"JoursOuvres", 0x80020000, 0, O({"3E"}), {R(8, Mot(5)), R(12, Mot(0x3E))},
                   {0x80020000, 0, O({"3E"})}},
        CasReglage{"ActivationDemiPension", 0x80030000, 0, O({"01"}), {R(34, Mot(1))}, {0x80030000, 0, O({"01"})}},
        CasReglage{"DebutDemiPension", 0x80030001, 9, {}, {R(36, Mot(9))}, {0x80030001, 9, {}}},
        CasReglage{"FinDemiPension", 0x80030002, 13, {}, {R(38, Mot(13))}, {0x80030002, 13, {}}},
        CasReglage{"DureeServiceDemiPension", 0x80030003, 3, {}, {R(40, Mot(3))}, {0x80030003, 3, {}}},
        CasReglage{"GenresDemiPension", 0x80030004, 0, O({"05"}), {R(34, Mot(1)), R(655, O({"05"}))},
                   {0x80030004, 0, O({"05"})}},
        CasReglage{"LibelleHeure", 0x80040000, 0, O({"01 00 00 00 03 00 00 00 05", MorceauOctets::Texte("09h30")}),
                   {R(127 + 18 * 3 + 9, B(Bloc().Court("09h30", 6)))},
                   {0x80040000, 0, O({"01 00 00 00 03 00 00 00 05", MorceauOctets::Texte("09h30"), "00 00"})}},
        CasReglage{"VisibleEcran", 0x80040001, 0, O({"00 00 00 00 02 00 00 00 01"}), {R(127 + 18 * 2 + 7, O({"01"}))},
                   {0x80040001, 0, O({"00 00 00 00 02 00 00 00 01 00 00 00"})}},
        CasReglage{"VisibleImpression", 0x80040002, 0, O({"01 00 00 00 13 00 00 00 01"}),
                   {R(127 + 18 * 19 + 9 + 8, O({"01"}))}, {0x80040002, 0, O({"01 00 00 00 13 00 00 00 01 00 00 00"})}}),
    [](const auto& info) { return std::string(info.param.nom); });

// A request that repeats the value in force or carries one that is refused. The answer is a field
// of its own because False is not the answer of every family of codes.
struct CasInchange {
  const char* nom;
  std::uint32_t code, valeur;
  OctetsV parametres;
  const char* reponse = "00";  // the half-board and the labels answer every code they know
};

class ValeurInchangee : public Reglages, public ::testing::WithParamInterface<CasInchange> {};

// The value in force again: False, nothing pushed, sent, or begun.
TEST_P(ValeurInchangee, NeChangeNiNEnvoieRien) {
  const CasInchange& c = GetParam();
  EXPECT_EQ(Requete(c.code, c.valeur, c.parametres), O({c.reponse}));
  EXPECT_TRUE(serveur.diffusions.empty());
  // No work session may begin, so a repeated value leaves no trace in the application either.
  EXPECT_EQ(application.sessions, 0);
  EXPECT_FALSE(P().Modifie);
  const OctetsV disque = Disque();
  // Two states are right: a file never written, or one that holds exactly the default block,
  // because an answer may write the parameters even when the setting is unchanged.
  EXPECT_TRUE(disque.empty() || disque == BlocParDefaut(true));
}

// The values repeat the fixture's state: 0x7E has bits 1 to 6 set, which are the six days of its
// grid, and the 272 zero bytes are a whole backup record, so that case is turned down for being
// unchanged and not for being short.
INSTANTIATE_TEST_SUITE_P(
    Cas, ValeurInchangee,
    ::testing::Values(CasInchange{"PremiereDate", 0x80010000, 0, B(Bloc().F64(kPremiereDate))},
                      // No number, or a year off the date scale: refused as it enters.
                      CasInchange{"PremiereDatePasUnNombre", 0x80010000, 0, B(Bloc().F64(std::nan("")))},
                      CasInchange{"PremiereDateHorsEchelle", 0x80010000, 0, B(Bloc().F64(1e300))},
                      CasInchange{"NomEtablissement", 0x80010002, 0, O({"0D", MorceauOctets::Texte("Etablissement")})},
                      CasInchange{"SeuilHSS", 0x80010209, 0, B(Bloc().I32(3500))},
                      CasInchange{"EspacementClasse", 0x80010301, 0, {}},
                      CasInchange{"ApportAnnuel", 0x80010200, 0, O({"01"})},
                      CasInchange{"Sauvegarde", 0x80010F00, 0, OctetsV(272, 0)},
                      CasInchange{"JoursOuvres", 0x80020000, 0, O({"7E"}), "01"},
                      CasInchange{"GenresDemiPension", 0x80030004, 0, O({"1D"}), "01"},
                      CasInchange{"DebutDemiPension", 0x80030001, 8, {}, "01"},
                      CasInchange{"LibelleHeure", 0x80040000, 0, O({"00 00 00 00 00 00 00 00 00"}), "01"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Reglages, LaPremiereDateVideLesSemainesVerrouillees) {
  ASSERT_EQ(Requete(0x80010001, 0, O({"FF 00 00 00 00 00 01"})), O({"01"}));
  // The broadcast of the locking request is forgotten, so the comparison below sees only what the
  // change of date sends.
  serveur.diffusions.clear();
  EXPECT_EQ(Requete(0x80010000, 0, B(Bloc().F64(46014.0))), O({"01"}));
  EXPECT_EQ(P().DomaineVerrouillage, TypeDomaineVerrouillage{});
  // The base's last date is worked out from its first one, 52 weeks or 364 days later, so it moves
  // along without a request of its own.
  EXPECT_EQ(P().DerniereDate(), 46014.0 + 364);
  // The clients replay the first date, which empties their locked weeks too.
  EXPECT_EQ(serveur.diffusions, (std::vector<Diffusion>{{0x80010000, 0, B(Bloc().F64(46014.0))}}));
  const OctetsV disque = Disque();
  // The first date fills bytes 92 to 99 of the block and the seven bytes of locked weeks follow at
  // 100 to 106; the end iterator is exclusive.
  EXPECT_EQ(OctetsV(disque.begin() + 100, disque.begin() + 107), OctetsV(7, 0));
}

struct CasSemainesPassees {
  const char* nom;
  int joursApresDebut;           // today, from the base's first date
  OctetsV avant, apres;          // the locked weeks before and after
  bool change;
};
// GoogleTest finds this overload by argument lookup and shows the case's name in failure messages
// instead of a dump of the struct's bytes.
void PrintTo(const CasSemainesPassees& c, std::ostream* os) { *os << c.nom; }

class SemainesPassees : public Reglages, public ::testing::WithParamInterface<CasSemainesPassees> {};

// Week w is bit w mod 8 of byte w div 8; the current week stays open, and
// weeks already locked stay locked.
TEST_P(SemainesPassees, LesSemainesAvantLaSemaineCouranteSontVerrouillees) {
  const CasSemainesPassees& c = GetParam();
  // Noon, not midnight: the fraction of the day must not change the week. Day 14.5 still falls in
  // the third week.
  THorlogeManuelle horloge(kPremiereDate + c.joursApresDebut + 0.5);
  DefinirHorloge(&horloge);
  // Puts the normal clock back however the test ends. It is declared after the manual clock, so it
  // is destroyed before it and the process never keeps a pointer to a dead local.
  struct Remise {
    ~Remise() { DefinirHorloge(nullptr); }
  } remise;
  std::copy(c.avant.begin(), c.avant.end(), P().DomaineVerrouillage.begin());
  // Called directly and not through a request, since locking past weeks is something the server
  // does by itself.
  TReglagesBase reglages(*planning);
  EXPECT_EQ(reglages.VerrouillerSemainesPassees(), c.change);
  // The modified mark must agree with the returned value: weeks that were already locked give
  // False and leave the parameters unmarked.
  EXPECT_EQ(P().Modifie, c.change);
  EXPECT_EQ(OctetsV(P().DomaineVerrouillage.begin(), P().DomaineVerrouillage.end()), c.apres);
  // The method must close any command it opens, even when called outside the dispatcher.
  EXPECT_EQ(NombreCodesCommandeEnCours(), 0u);
}

// Weeks count from 1, so bit 0 stays clear. On day 14 the current week is 14 / 7 + 1 = 3, weeks 1
// and 2 are locked, and the first byte is 2 + 4 = 06. Day 800 is past the end, so weeks 1 to 53
// are locked: bits 1 to 7 give FE, five full bytes cover 8 to 47, and bits 48 to 53 give 3F. A
// date before the start locks nothing.
INSTANTIATE_TEST_SUITE_P(
    Reglages, SemainesPassees,
    ::testing::Values(
        CasSemainesPassees{"AvantLeDebut", -3, O({"00 00 00 00 00 00 00"}), O({"00 00 00 00 00 00 00"}), false},
        CasSemainesPassees{"PremiereSemaine", 6, O({"00 00 00 00 00 00 00"}), O({"00 00 00 00 00 00 00"}), false},
        CasSemainesPassees{"TroisiemeSemaine", 14, O({"00 00 00 00 00 00 00"}), O({"06 00 00 00 00 00 00"}), true},
        CasSemainesPassees{"GardeLesAutres", 14, O({"00 00 00 00 00 00 10"}), O({"06 00 00 00 00 00 10"}), true},
        CasSemainesPassees{"DejaVerrouillees", 14, O({"06 00 00 00 00 00 00"}), O({"06 00 00 00 00 00 00"}), false},
        CasSemainesPassees{"AuPlus53", 800, O({"00 00 00 00 00 00 00"}), O({"FE FF FF FF FF FF 3F"}), true}),
    [](const auto& info) { return std::string(info.param.nom); });

// After a base is read, the automatic closing locks the weeks gone by.
TEST_F(Reglages, UneBaseLueAvecLaClotureAutomatiqueVerrouilleLesSemainesPassees) {
  THorlogeManuelle horloge(kPremiereDate + 14.5);
  DefinirHorloge(&horloge);
  // The clock is a local of this test, so the pointer to it has to be withdrawn before it dies,
  // even if an assertion fails on the way.
  struct Remise {
    ~Remise() { DefinirHorloge(nullptr); }
  } remise;
  // The first call is the control: with the same clock and the option off, nothing may be locked.
  // The second call differs only by the option.
  ApresLectureBase();
  EXPECT_EQ(P().DomaineVerrouillage, TypeDomaineVerrouillage{}) << "closing off";
  P().ClotureAutomatique = true;
  ApresLectureBase();
  // Fourteen days after the start the third week is current, so weeks 1 and 2 are locked: bits 1
  // and 2, which make 0x06.
  EXPECT_EQ(P().DomaineVerrouillage, (TypeDomaineVerrouillage{0x06, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Reglages, LApportAnnuelConvertitLApportParDefautEnSemaines) {
  // The yearly option is on by default, so it is switched off first; the later request to switch
  // it on is then a real change that converts the value.
  ASSERT_EQ(Requete(0x80010200, 0, O({"00"})), O({"01"}));
  ASSERT_EQ(Requete(0x80010201, 0, B(Bloc().I32(3))), O({"01"}));
  EXPECT_EQ(Requete(0x80010200, 0, O({"01"})), O({"01"}));
  // Switching to the yearly count multiplies by 52: 3 becomes 156.
  EXPECT_EQ(P().ApportProfesseurParDefaut, 156);
  // 157 is not a multiple of 52, so going back to weeks shows that the remainder is dropped: 3 and
  // not a fraction. Switching back and forth can therefore lose a little of the value.
  ASSERT_EQ(Requete(0x80010201, 0, B(Bloc().I32(157))), O({"01"}));
  EXPECT_EQ(Requete(0x80010200, 0, O({"00"})), O({"01"}));
  EXPECT_EQ(P().ApportProfesseurParDefaut, 3);
}

TEST_F(Reglages, CodesSansRegleEtPurgeDesJournaux) {
  // This code answers True yet broadcasts nothing, as the last check shows; the codes below have
  // no rule and answer False.
  EXPECT_EQ(Requete(0x80010A00), O({"01"}));
  EXPECT_EQ(Requete(0x80010202, 0, B(Bloc().I32(3))), O({"00"}));
  EXPECT_EQ(Requete(0x80010100), O({"00"}));
  // One past the last half-board code driven above, 0x80030004. That family answers True to an
  // unchanged value, so False here tells an unknown code from a known one. The label code
  // 0x80040003 does the same for its family.
  EXPECT_EQ(Requete(0x80030005, 0, O({"01"})), O({"00"}));
  EXPECT_EQ(Requete(0x80040003, 0, O({"00 00 00 00 00 00 00 00 01"})), O({"00"}));
  EXPECT_TRUE(serveur.diffusions.empty());
}

// A request whose bytes stop before the value it should carry is complete. The value word is not
// part of the case, since the test sends 0.
struct CasCourt {
  const char* nom;
  std::uint32_t code;
  OctetsV parametres;
};

class RequeteCourte : public Reglages, public ::testing::WithParamInterface<CasCourt> {};

// Every fixed-width read is bounded by the request: a short one changes nothing.
TEST_P(RequeteCourte, RepondFauxEtNeChangeRien) {
  const CasCourt& c = GetParam();
  EXPECT_EQ(Requete(c.code, 0, c.parametres), O({"00"}));
  EXPECT_TRUE(serveur.diffusions.empty());
  P().PremiereDate = kPremiereDate;
  EXPECT_TRUE(Disque().empty() || Disque() == BlocParDefaut(true));
}

// Records stop one byte short: 271 of 272, 287 of 288, 279 of 280, and a date of 7 bytes instead
// of 8. The strings lie about their length: a name announces 9 letters and brings 2, a label
// announces 5 and brings 2. The label cases also stop inside the place number and just before the
// flag, so each field's own bound is reached.
INSTANTIATE_TEST_SUITE_P(
    Cas, RequeteCourte,
    ::testing::Values(CasCourt{"Date", 0x80010000, O({"00 00 00 00 00 00 F0"})},
                      CasCourt{"Semaines", 0x80010001, O({"01 02 03"})},
                      CasCourt{"NomAuDelaDesOctets", 0x80010002, O({"09 41 42"})},
                      CasCourt{"Entier", 0x80010201, O({"05 00"})}, CasCourt{"Booleen", 0x80010500, {}},
                      CasCourt{"Sauvegarde", 0x80010F00, OctetsV(271, 1)},
                      CasCourt{"Archivage", 0x80010F01, OctetsV(287, 1)},
                      CasCourt{"Export", 0x80010C00, OctetsV(279, 1)}, CasCourt{"JoursOuvres", 0x80020000, {}},
                      CasCourt{"GenresDemiPension", 0x80030004, {}},
                      CasCourt{"LibelleSansPlace", 0x80040000, O({"00 00 00 00 01 00"})},
                      CasCourt{"LibelleCoupe", 0x80040000, O({"00 00 00 00 01 00 00 00 05 30 38"})},
                      CasCourt{"VisibiliteSansDrapeau", 0x80040001, O({"00 00 00 00 01 00 00 00"})}),
    [](const auto& info) { return std::string(info.param.nom); });

// A label's position: the row, the place within the day, and whether a label may be put there. The
// place is signed so that -1 can be sent.
struct CasPlace {
  const char* nom;
  std::uint8_t ligne;
  std::int32_t place;
  bool accepte;
};

class PlaceDeLibelle : public Reglages, public ::testing::WithParamInterface<CasPlace> {};

// The row and the place are checked before the labels are written: the
// closing boundary of the day is the last place a label may take.
TEST_P(PlaceDeLibelle, HorsDeLaJourneeEstRefusee) {
  const CasPlace& c = GetParam();
  OctetsV parametres = B(Bloc().Octet(c.ligne).Zeros(3).I32(c.place).Court("10h00", 6));
  EXPECT_EQ(Requete(0x80040000, 0, parametres), O({c.accepte ? "01" : "00"}));
  // Counted before the second request below, so one broadcast means the label alone. A refused
  // position must not reach the clients, who would otherwise write outside their own tables.
  EXPECT_EQ(serveur.diffusions.size(), c.accepte ? 1u : 0u);
  // The same position with a flag instead of a text: the print visibility code must apply the same
  // bounds as the label code.
  parametres = B(Bloc().Octet(c.ligne).Zeros(3).I32(c.place).Octet(1));
  EXPECT_EQ(Requete(0x80040002, 0, parametres), O({c.accepte ? "01" : "00"}));
}

// With the fixture's grid the last accepted place is 20, the closing boundary, and 21 is refused.
// Only rows 0 and 1 exist. Place 145 is far beyond the day, and -1 must not pass as a large
// unsigned number or index before the table.
INSTANTIATE_TEST_SUITE_P(Cas, PlaceDeLibelle,
                         ::testing::Values(CasPlace{"Premiere", 0, 0, true}, CasPlace{"Cloture", 1, 20, true},
                                           CasPlace{"AuDelaDuJour", 0, 21, false},
                                           CasPlace{"AuDelaDesEntrees", 0, 145, false},
                                           CasPlace{"Negative", 0, -1, false},
                                           CasPlace{"TroisiemeLigne", 2, 3, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Reglages, LeCalendrierDeLaGrilleSuitLesJoursOuvresEtLesHeures) {
  TReglagesBase reglages(*planning);
  // 8 hours of 4 places make 32 places a day, and the fixture's 6 days make 192 for the grid.
  ASSERT_TRUE(reglages.ModifierGrille(8, 4));
  EXPECT_EQ(planning->Grille.PlacesParJour, 32);
  EXPECT_EQ(planning->Grille.PlacesGrille, 192);
  // 0x3E sets bits 1 to 5, five working days. The grid follows at once: 5 x 32 = 160 places,
  // numbered 0 to 159.
  ASSERT_EQ(Requete(0x80020000, 0, O({"3E"})), O({"01"}));
  EXPECT_EQ(planning->Grille.NombreJours, 5);
  EXPECT_EQ(planning->Grille.DernierJourGrille, 4);
  EXPECT_EQ(planning->Grille.PlacesGrille, 160);
  EXPECT_EQ(planning->Grille.DernierePlaceGrille, 159);
  // 160 places fill five words of 32 bits exactly, and the count expected is six, one word more.
  // Code that sizes a buffer from this field must keep to that count.
  EXPECT_EQ(planning->Grille.MotsPlacesGrille, 6);
  EXPECT_TRUE(P().JoursOuvres.Modifie);
  ASSERT_TRUE(reglages.ModifierGrille(10, 6));
  // 10 x 6 = 60 places a day over the five days kept from the request above: 300 places, whose
  // last word is 300 / 32 = 9.
  EXPECT_EQ(planning->Grille.PlacesGrille, 300);
  EXPECT_EQ(planning->Grille.DernierMotPlacesGrille, 9);
  // A day of 25 hours is refused, and the grid keeps the 60 places of the last accepted change; a
  // refusal must not leave it half altered.
  EXPECT_FALSE(reglages.ModifierGrille(25, 6));
  EXPECT_EQ(planning->Grille.PlacesParJour, 60);
  // A week without a working day would leave the grid without a day.
  serveur.diffusions.clear();
  // The answer is True although nothing changes, as for any known code of this family, so the
  // refusal is seen only in the kept days and the absence of a broadcast.
  EXPECT_EQ(Requete(0x80020000, 0, O({"00"})), O({"01"}));
  EXPECT_EQ(P().JoursOuvres.Jours(), 0x3E);
  EXPECT_EQ(planning->Grille.NombreJours, 5);
  EXPECT_TRUE(serveur.diffusions.empty());
}

TEST_F(Reglages, LesGenresDeLaDemiPensionLActiventOuLaCoupent) {
  ASSERT_EQ(Requete(0x80030000, 0, O({"01"})), O({"01"}));
  EXPECT_TRUE(P().DemiPension.Activation);
  // An empty set of kinds switches the half-board off by itself, and a set with one kind switches
  // it on again, without the activation code being sent.
  ASSERT_EQ(Requete(0x80030004, 0, O({"00"})), O({"01"}));
  EXPECT_FALSE(P().DemiPension.Activation);
  ASSERT_EQ(Requete(0x80030004, 0, O({"02"})), O({"01"}));
  EXPECT_TRUE(P().DemiPension.Activation);
  // One work session for each of the three requests that changed something; the change of
  // activation that comes with the kinds does not open a second one.
  EXPECT_EQ(application.sessions, 3);
  EXPECT_EQ(serveur.diffusions.back(), (Diffusion{0x80030004, 0, O({"02"})}));
}

// --- folders and names under the server's root

struct CasDossier {
  const char* nom;
  const char* dossier;
  bool administrateur;
  bool accepte;
};

class DossierDeRequete : public Reglages, public ::testing::WithParamInterface<CasDossier> {};

TEST_P(DossierDeRequete, ResteSousLaRacineEtAuxAdministrateurs) {
  const CasDossier& c = GetParam();
  // Two links under the root, one leading out and one leading back in. The check has to follow
  // links, since "dehors/x" looks like a plain relative path and yet ends in another folder.
  std::filesystem::create_directory_symlink("/tmp", racine + "/dehors");
  std::filesystem::create_directory_symlink(racine + "/sauvegardes", racine + "/dedans");
  session.administrateur = c.administrateur;
  // This local hides the fixture's temporary folder of the same name; below, it means the
  // requested name.
  const std::string_view dossier = c.dossier;
  OctetsV sauvegarde = B(Bloc().Octet(1).Zeros(3).I32(6).Court(dossier, 255).F64(0));
  OctetsV archivage = B(Bloc().Octet(1).Zeros(7).F64(0.25).I32(3).Court(dossier, 255).Zeros(4).F64(0));
  OctetsV exporter = B(Bloc().Court(dossier, 255).Octet(1).Octet(2).Zeros(6).F64(0.5).I32(4).Octet(0).Zeros(3));
  // The HTML name travels as a length byte and its letters, without padding, unlike the 256-byte
  // folders of the three records above.
  OctetsV html = B(Bloc().Octet(std::uint8_t(dossier.size())));
  html.insert(html.end(), dossier.begin(), dossier.end());
  const char* attendu = c.accepte ? "01" : "00";
  EXPECT_EQ(Requete(0x80010F00, 0, sauvegarde), O({attendu}));
  EXPECT_EQ(Requete(0x80010F01, 0, archivage), O({attendu}));
  EXPECT_EQ(Requete(0x80010C00, 0, exporter), O({attendu}));
  EXPECT_EQ(Requete(0x80010400, 0, html), O({attendu}));
  // One broadcast for each of the four accepted settings, and none when refused: the clients must
  // never receive a folder that the server did not keep.
  EXPECT_EQ(serveur.diffusions.size(), c.accepte ? 4u : 0u);
  // After a refusal the fields must still hold their initial empty value, not the refused name.
  EXPECT_EQ(P().Sauvegarde.Repertoire.Vue(), c.accepte ? dossier : "");
  EXPECT_EQ(P().FichierRacineHTML, c.accepte ? dossier : "");
  if (c.accepte) {
    EXPECT_NE(CheminSousRacine(racine, dossier).find(racine), std::string::npos);
  }
}

// Absolute paths are refused in both styles, and a backslash counts as a separator on every
// platform. Climbing is judged on the whole path: "sauvegardes/../../ailleurs" goes down one level
// and up two, so it ends outside. A folder that does not exist yet is accepted, as is a link that
// stays under the root.
INSTANTIATE_TEST_SUITE_P(
    Cas, DossierDeRequete,
    ::testing::Values(CasDossier{"SousLaRacine", "sauvegardes", true, true},
                      CasDossier{"SousDossierAVenir", "sauvegardes/jour", true, true},
                      CasDossier{"LienQuiResteDedans", "dedans/jour", true, true},
                      CasDossier{"PasAdministrateur", "sauvegardes", false, false},
                      CasDossier{"Absolu", "/etc", true, false}, CasDossier{"AbsoluWindows", "C:\\data", true, false},
                      CasDossier{"AbsoluBarreInverse", "\\serveur\\partage", true, false},
                      CasDossier{"Remonte", "../ailleurs", true, false},
                      CasDossier{"RemonteAuMilieu", "sauvegardes/../../ailleurs", true, false},
                      CasDossier{"RemonteBarreInverse", "sauvegardes\\..\\..\\x", true, false},
                      CasDossier{"LienQuiSort", "dehors/x", true, false}),
    [](const auto& info) { return std::string(info.param.nom); });

// A client that is not the server's own administrator chooses a folder only
// as an administrator of the profile this server serves, as the users base
// says.
struct CasGroupeDossier {
  const char* nom;
  std::uint8_t genre;
  bool accepte;
};

class DossierSelonLeGroupe : public Reglages, public ::testing::WithParamInterface<CasGroupeDossier> {
 protected:
  // The users base and the served profile number belong to the process and outlive the fixture, so
  // they are emptied here; otherwise the next test would inherit this administrator.
  void TearDown() override {
    DefinirNumeroProfilServeurCourant(0);
    essai_utilisateurs::Vider(*BaseUtilisateursProcessus());
  }
};

TEST_P(DossierSelonLeGroupe, SeulUnAdministrateurDuProfilServiLeChoisit) {
  TBaseUtilisateurs& base = *BaseUtilisateursProcessus();
  // Emptied before use as well, so that records left by another test in the same process cannot
  // clash with the numbers inserted below.
  essai_utilisateurs::Vider(base);
  ASSERT_TRUE(base.InsererProfilServeur(essai_utilisateurs::Profil(10, "Servi", "1234")));
  ASSERT_TRUE(base.InsererGroupeUtilisateurs(essai_utilisateurs::Groupe(20, "Groupe", GetParam().genre)));
  // The name "ABC" must match the one SessionEssai reports, because that is how the request's
  // sender is found in the users base.
  ASSERT_TRUE(base.InsererUtilisateur(essai_utilisateurs::Utilisateur(2, "ABC", "abc"), TMotDePasse("x").Code()));
  // The assignment ties profile 10, group 20 and user 2 together, so it comes after the three
  // records it names.
  ASSERT_TRUE(base.InsererAffectation(essai_utilisateurs::Affectation(100, 10, 20, 2)));
  // The group counts only for the profile being served, so without this number the assignment
  // would give no right at all.
  DefinirNumeroProfilServeurCourant(10);
  // The session itself claims no administrator right, so the answer depends on the group's kind
  // alone.
  session.administrateur = false;
  const OctetsV sauvegarde = B(Bloc().Octet(1).Zeros(3).I32(6).Court("sauvegardes", 255).F64(0));
  EXPECT_EQ(Requete(0x80010F00, 0, sauvegarde), O({GetParam().accepte ? "01" : "00"}));
  EXPECT_EQ(P().Sauvegarde.Repertoire.Vue(), GetParam().accepte ? "sauvegardes" : "");
}

INSTANTIATE_TEST_SUITE_P(Cas, DossierSelonLeGroupe,
                         ::testing::Values(CasGroupeDossier{"Administration", GU_Administration, true},
                                           CasGroupeDossier{"Modification", GU_Modification, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

// An application that counts the times its timers are armed again, with a
// base loaded.
class ApplicationChargee : public TApplicationBaseNeutre {
 public:
  // Marks the base file as loaded, the condition under which a changed setting is expected to act
  // at once.
  ApplicationChargee() { fichier_.Charge = true; }
  void PlanifierSauvegardesEtExport() override { ++planifications; }
  int planifications = 0;
};

// Takes the place of a table module in the planning context. Only the creation of defaults is
// counted; the other operations do nothing, so the module needs no table.
class SousFamillesComptees : public TModuleTableAbstrait {
 public:
  void CreerTable() override {}
  void LibererTable() override {}
  void EmpilerCurseur() override {}
  void DepilerCurseur() override {}
  void EnregistrerSection(TNetBase&) override {}
  void CreerParDefaut() override { ++defauts; }
  int defauts = 0;
};

// A new backup or archive setting arms the timers again at once; the CFA
// switched on in an open base gets its sub-families, unless the base is
// being read (it brings its own).
TEST_F(Reglages, LesReglagesPrennentEffetDansLaBaseOuverte) {
  // This local hides the fixture's counting application. Both are in use: the fixture's one is
  // still reached through the planning context, and this one through the process-wide pointer set
  // on the next line.
  ApplicationChargee application;
  DefinirApplicationBase(&application);
  struct Remise {
    ~Remise() { DefinirApplicationBase(nullptr); }
  } remise;
  auto sousFamilles = std::make_unique<SousFamillesComptees>();
  // The reference is taken before ownership moves to the planning context; it stays valid because
  // the move hands over the pointer and leaves the object where it is.
  SousFamillesComptees& compte = *sousFamilles;
  // Slot 9 is where the CFA setting looks for the sub-families module; in another slot the counter
  // would stay at zero.
  planning->Modules[9] = std::move(sousFamilles);

  P().Archivage.Repertoire.Affecter("archives");
  const OctetsV archivage = B(Bloc().Octet(1).Zeros(7).F64(0.25).I32(2).Court("archives", 255).Zeros(4).F64(0));
  EXPECT_EQ(Requete(0x80010F01, 0, archivage), O({"01"}));
  EXPECT_EQ(application.planifications, 1);
  // The same record again differs in nothing, so it is answered False and the timers, which would
  // otherwise restart, are left as they are.
  EXPECT_EQ(Requete(0x80010F01, 0, archivage), O({"00"}));
  EXPECT_EQ(application.planifications, 1) << "unchanged: nothing armed";

  int familles = 0;
  // The families are created through a callback and the sub-families through the module, so the
  // two are counted apart; switching the CFA on must call each of them once.
  planning->CreerFamillesParDefaut = [&] { ++familles; };
  EXPECT_EQ(Requete(0x80010E00, 0, O({"01"})), O({"01"}));
  EXPECT_EQ(compte.defauts, 1);
  EXPECT_EQ(familles, 1);
  base.ActiverEtat(EB_Lecture);
  EXPECT_EQ(Requete(0x80010E00, 0, O({"00"})), O({"01"}));
  base.DesactiverEtat(EB_Lecture);
  EXPECT_EQ(compte.defauts, 1);
  EXPECT_EQ(familles, 1);

  // The classes' counts follow either management; switching the management
  // by students off walks the resource-student relations too.
  std::vector<bool> recalculs;
  // Records the argument of each recount, so that both the number of calls and the way each one
  // was made can be checked at the end.
  planning->RecalculerRessourcesClasses = [&](bool sansEleves) { recalculs.push_back(sansEleves); };
  // Set directly so that the first request, which switches it off, is a change; an unchanged value
  // would trigger no recount.
  P().GestionParEleves = true;
  EXPECT_EQ(Requete(0x80010500, 0, O({"00"})), O({"01"}));
  EXPECT_EQ(Requete(0x80010600, 0, O({"01"})), O({"01"}));
  EXPECT_EQ(Requete(0x80010500, 0, O({"01"})), O({"01"}));
  // In order: students off gives true, head count on gives false, students on gives false. Only
  // switching the management by students off asks for the wider walk.
  EXPECT_EQ(recalculs, (std::vector<bool>{true, false, false}));
}

TEST_F(Reglages, UnDossierVideOuSansRacineEstRefuseEtAuMoinsUneArchiveGardee) {
  // The folder is already "archives", so the later requests that name it leave it unchanged and
  // each answer turns on the one value being tested.
  P().Archivage.Repertoire.Affecter("archives");
  OctetsV archivage = B(Bloc().Octet(1).Zeros(7).F64(0.25).I32(3).Court("", 255).Zeros(4).F64(0));
  EXPECT_EQ(Requete(0x80010F01, 0, archivage), O({"00"}));
  // Zero archives is refused and one is accepted just below: the limit is at least one kept.
  archivage = B(Bloc().Octet(1).Zeros(7).F64(0.25).I32(0).Court("archives", 255).Zeros(4).F64(0));
  EXPECT_EQ(Requete(0x80010F01, 0, archivage), O({"00"}));
  archivage = B(Bloc().Octet(1).Zeros(7).F64(0.25).I32(1).Court("archives", 255).Zeros(4).F64(0));
  EXPECT_EQ(Requete(0x80010F01, 0, archivage), O({"01"}));
  // The archives are an administrator's setting, their folder unchanged too.
  session.administrateur = false;
  // Only the flag differs from the accepted record, so the refusal comes from the missing right
  // and not from the folder.
  archivage = B(Bloc().Octet(0).Zeros(7).F64(0.25).I32(1).Court("archives", 255).Zeros(4).F64(0));
  EXPECT_EQ(Requete(0x80010F01, 0, archivage), O({"00"}));
  session.administrateur = true;
  // Without a root no name can be placed under it, so even the plain name "a" is refused to an
  // administrator.
  P().RacineDossiers.clear();
  EXPECT_EQ(Requete(0x80010400, 0, O({"01 61"})), O({"00"}));
}

// --- the control file of a planning base

// Every answer writes the parameters and so does the end of the setter's
// nested lock: the file is saved (and synced) once for a setting changed,
// and not at all for requests that leave the block as it is.
TEST_F(Reglages, LeFichierDeControleNEstEnregistreQuUneFoisParChangementDeSonBloc) {
  // A first change before the counter exists: the file is then already written, and the count
  // below starts from a settled state.
  ASSERT_EQ(Requete(0x80010209, 0, B(Bloc().I32(4))), O({"01"}));
  TAccesFichiersDefaillant acces;
  auto enregistrements = [&] {
    // A save ends by renaming the new file into place, so the number of renames is the number of
    // saves.
    return std::count(acces.Journal().begin(), acces.Journal().end(), fichiers::TEtape::Renommage);
  };
  EXPECT_EQ(Requete(0x80010209, 0, B(Bloc().I32(5))), O({"01"}));
  EXPECT_EQ(enregistrements(), 1);
  const OctetsV apres = Disque();
  EXPECT_EQ(apres.size(), BlocParDefaut(true).size());
  // Two kinds of request that change nothing: a value sent a second time, and a setting given its
  // default. Neither may add a save.
  Requete(0x80010209, 0, B(Bloc().I32(5)));
  Requete(0x80010301, 0, {});
  EXPECT_EQ(enregistrements(), 1) << "saved again unchanged";
  EXPECT_EQ(Disque(), apres);
}

// The file is compared with the parameters without the block being built
// (every answer asks): a change of any kind of value, in the header, in the
// body, of the block's length, still reaches the file, once; the same
// parameters written again save nothing.
struct CasParametre {
  const char* nom;
  // A plain function pointer is enough because the lambdas in the table capture nothing; each one
  // receives the context it alters.
  void (*changer)(TContextePlanning& planning);
};

class ParametreChange : public Reglages, public ::testing::WithParamInterface<CasParametre> {};

TEST_P(ParametreChange, AtteintLeFichierUneFoisLeMemeNeLEcritPas) {
  TAccesFichiersDefaillant acces;
  auto enregistrements = [&] {
    return std::count(acces.Journal().begin(), acces.Journal().end(), fichiers::TEtape::Renommage);
  };
  // This first save brings the file level with the parameters, so the one counted below comes from
  // the test's own change. The caller owns the returned error, hence the unique_ptr.
  std::unique_ptr<TErreur>(base.Controle().EnregistrerParametres());
  const OctetsV avant = EcrirePreferencesBase(*planning);
  ASSERT_EQ(Disque(), avant);
  ASSERT_EQ(enregistrements(), 1);
  EXPECT_EQ(std::unique_ptr<TErreur>(base.Controle().EnregistrerParametres()), nullptr);
  EXPECT_EQ(enregistrements(), 1) << "the same parameters saved again";

  GetParam().changer(*planning);
  const OctetsV apres = EcrirePreferencesBase(*planning);
  // Guards the table itself: if a case did not alter the block, the checks below could not show
  // that a change reaches the file.
  ASSERT_NE(apres, avant) << "the case changes nothing of the block";
  // Saved twice on purpose: the first call must write the change and the second must find nothing
  // to do, which brings the total to 2 and not 3.
  for (int fois = 0; fois < 2; ++fois) EXPECT_EQ(std::unique_ptr<TErreur>(base.Controle().EnregistrerParametres()), nullptr);
  EXPECT_EQ(Disque(), apres);
  EXPECT_EQ(enregistrements(), 2);
}

// The cases cover fixed-width values, a text that lengthens the block, a changed grid and the last
// numbers of the articles. In "Lyc\xE9" "e" the literal is split because a hexadecimal escape
// takes in every hex digit after it, and the final e would become part of the character code.
INSTANTIATE_TEST_SUITE_P(
    Reglages, ParametreChange,
    ::testing::Values(
        CasParametre{"MotDeLEnTete", [](TContextePlanning& c) { c.Parametres.EspacementMinimumClasse = 2; }},
        CasParametre{"Entier", [](TContextePlanning& c) { c.Parametres.SeuilHSSProfesseur = 1234; }},
        CasParametre{"Reel", [](TContextePlanning& c) { c.Parametres.Sauvegarde.ProchaineSauvegarde = 46001.5; }},
        CasParametre{"LibelleDHeure", [](TContextePlanning& c) { c.Parametres.LibellesHeures[1][2].Libelle.Affecter("7h"); }},
        CasParametre{"VisibiliteDHeure",
                     [](TContextePlanning& c) {
                       // Flips the flag instead of setting it, so the case is a change whatever
                       // the default is.
                       auto& l = c.Parametres.LibellesHeures[0][0];
                       l.VisibleImpression = l.VisibleImpression ? 0 : 1;
                     }},
        CasParametre{"DernierNumero", [](TContextePlanning& c) { c.DerniersNumerosArticles[7] = TNumeroArticle(99); }},
        CasParametre{"TexteAllonge", [](TContextePlanning& c) { c.Parametres.FichierRacineHTML = "site/index.html"; }},
        CasParametre{"ChaineCourte", [](TContextePlanning& c) { c.Parametres.NomEtablissement.Affecter("Lyc\xE9" "e"); }},
        CasParametre{"DerniereValeur", [](TContextePlanning& c) { c.Parametres.ActivationCFA = !c.Parametres.ActivationCFA; }},
        CasParametre{"GrilleRaccourcie", [](TContextePlanning& c) { ASSERT_TRUE(c.Grille.Definir(5, 8, 2)); }}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Reglages, HorsDUneSauvegardeLesParametresNeSontPasEcrits) {
  // With this switch off, the lock no longer covers the parameters. The request still succeeds in
  // memory and answers True, but nothing goes to disk.
  base.Controle().SetLireParametresAuVerrouillage(false);
  EXPECT_EQ(Requete(0x80010209, 0, B(Bloc().I32(5))), O({"01"}));
  EXPECT_TRUE(Disque().empty());
  // Asking for the save directly gives an error instead of silently writing nothing; the caller
  // owns it.
  std::unique_ptr<TErreur> erreur(base.Controle().EnregistrerParametres());
  ASSERT_NE(erreur, nullptr);
  EXPECT_NE(erreur->LeMessage().find(kErreurParametresNonVerrouilles), std::string::npos);
}

TEST_F(Reglages, LeFichierDeControleLitLeBlocSaufPourUneBaseEnCreation) {
  ASSERT_EQ(Requete(0x80010209, 0, B(Bloc().I32(5))), O({"01"}));
  // Memory now differs from the file, 1 against 5, so the value seen afterwards tells whether the
  // block was read.
  P().SeuilHSSProfesseur = 1;
  base.ActiverEtat(EB_NouvelleBase);
  // The reader starts at the stream's current position, so the stream is rewound before each load.
  base.Controle().FichierReseau()->Flux().SetPosition(0);
  EXPECT_EQ(base.Controle().ChargerParametres(), nullptr);
  // For a base being created the load succeeds but leaves the parameters alone; the file's values
  // must not overwrite those chosen for the new base.
  EXPECT_EQ(P().SeuilHSSProfesseur, 1);
  base.DesactiverEtat(EB_NouvelleBase);
  base.Controle().FichierReseau()->Flux().SetPosition(0);
  EXPECT_EQ(base.Controle().ChargerParametres(), nullptr);
  EXPECT_EQ(P().SeuilHSSProfesseur, 5);
  // The reading state must be lowered once the load is over; while it is up, the base counts as
  // being read and settings such as the CFA skip their effects.
  EXPECT_FALSE(base.EtatActif(EB_Lecture));
}

}  // namespace

namespace {

// While the base is read (its parameters read at each lock) no work session
// begins; once read, the server's session may.
TEST(SessionDeTravailServeur, NeDebutePasPendantLaLectureDeLaBase) {
  TContextePlanningLocal planning;
  // Switching the journal on opens a day file beside the base: closed with the test.
  TEtatJournalLocal journal;
  TNetBase base{TypeVersion::De("Base", 1), TClasseFormatter::De<TBinaryFormatter>(),
                &TSupNetControleBaseAvecParametres::Creer, &TSupSessionDeTravailServeur::Creer};
  TSupSessionDeTravailServeur session(&base);
  EXPECT_FALSE(session.PeutDebuter());
  // The same switch that decides whether a lock reads the parameters decides the session: while it
  // is on, as at construction, the base counts as being read.
  base.Controle().SetLireParametresAuVerrouillage(false);
  EXPECT_TRUE(session.PeutDebuter());
  // The general session class is asked as well, to show that nothing else about this base forbids
  // a session.
  EXPECT_TRUE(TSupSessionDeTravail(&base).PeutDebuter());
}

}  // namespace

namespace {

// The control file holds the block alone: a shorter block leaves nothing of
// the longer one after it, which a reader would take for more values.
TEST_F(Reglages, UnBlocPlusCourtNeLaissePasLaFinDuPrecedent) {
  // 200 letters is 0xC8, which still fits in the single length byte of the request.
  const std::string long_(200, 'x');
  ASSERT_EQ(Requete(0x80010400, 0, O({"C8", MorceauOctets::Texte(long_)})), O({"01"}));
  // The default block is 1048 bytes, including the 4 bytes of an empty text, so the 200 letters
  // add exactly 200.
  ASSERT_EQ(Disque().size(), 1048u + 200);
  ASSERT_EQ(Requete(0x80010400, 0, O({"01 61"})), O({"01"}));
  OctetsV attendu = BlocParDefaut(true);
  // Only the 4 bytes of the empty text are replaced, by 5 for "a". The file must therefore shrink
  // from 1248 bytes to 1049; leftovers of the longer block would make the comparison fail on
  // length.
  attendu.erase(attendu.begin() + 656, attendu.begin() + 660);
  const OctetsV texte = B(Bloc().Texte("a"));
  attendu.insert(attendu.begin() + 656, texte.begin(), texte.end());
  EXPECT_EQ(Disque(), attendu);
}

}  // namespace
