// A piece of data of a base runs its passes as fixed sequences: the first
// error is the one answered, the closing step runs anyway, and a wrong
// header keeps the data part from being verified. A table saves and
// restores its free slots around an operation.
#include "network/bases/NetDonnee.h"

#include <gtest/gtest.h>

#include <optional>

#include "DonneesEssai.h"
#include "OutilsBases.h"
#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetGlobales.h"
#include "support/Octets.h"

namespace {

using outils::TextesDe;

// Each step fails when told, and notes that it ran.
class TDonneeEtapes : public TCustomNetDonnee {
  VR_CLASSE_DECLARER(TDonneeEtapes, TCustomNetDonnee)
  TDonneeEtapes() : TCustomNetDonnee(nullptr, ".ETP") {}

  // The steps that ran, in order, including one that failed. It is not cleared between passes.
  std::vector<String> Etapes;
  // Empty when no step is to fail; an empty optional compares unequal to any step name in Etape.
  std::optional<String> Echec;  // the step that fails

 protected:
  // Notes the step before deciding whether it fails, so a refused step still appears in Etapes.
  // Its error text is built from the step's name, which lets a test tell which error was answered.
  TErreur* Etape(const char* nom) {
    Etapes.push_back(nom);
    return Echec == nom ? new TErreur(String(nom) + " refusée"_cp) : nullptr;
  }
  TErreur* LireEntete(IFormatter&) override { return Etape("LireEntete"); }
  TErreur* LireDonnee(IFormatter&) override { return Etape("LireDonnee"); }
  TErreur* ApresLecture() override {
    // The base class's own closing work is kept; this override adds a noted step to it and answers
    // that step's result.
    TCustomNetDonnee::ApresLecture();
    return Etape("ApresLecture");
  }
  TErreur* EcrireEntete(IFormatter&) override { return Etape("EcrireEntete"); }
  TErreur* EcrireDonnee(IFormatter&) override { return Etape("EcrireDonnee"); }
  TErreur* ApresEcriture() override {
    TCustomNetDonnee::ApresEcriture();
    return Etape("ApresEcriture");
  }
  TErreur* VerifierEntete(IFormatter&) override { return Etape("VerifierEntete"); }
  TErreur* VerifierDonnee(IFormatter&) override { return Etape("VerifierDonnee"); }
};

// One pass with at most one failing step. An empty echec means that none fails; etapes lists the
// steps expected to run and textes the messages expected from the error, none for success.
struct TCasPasse {
  const char* nom;
  int passe;  // 0 read, 1 write, 2 verify
  const char* echec;
  std::vector<String> etapes;
  std::vector<String> textes;
};

void PrintTo(const TCasPasse& cas, std::ostream* os) { *os << cas.nom; }

class PasseDonnee : public ::testing::TestWithParam<TCasPasse> {};

TEST_P(PasseDonnee, PremiereErreurRendueEtEtapeFinaleToujoursFaite) {
  const TCasPasse& cas = GetParam();
  TDonneeEtapes donnee;
  // Tests the first character: an empty string leaves Echec unset instead of naming a step "".
  if (*cas.echec) donnee.Echec = String(cas.echec);
  TBinaryFormatter formatter;
  // The three passes share one check, since each answers either null or an error; TextesDe turns
  // null into the empty list expected by the successful cases.
  TErreur* erreur = cas.passe == 0   ? donnee.Lire(formatter)
                    : cas.passe == 1 ? donnee.Ecrire(formatter)
                                     : donnee.VerifierFichier(formatter);
  EXPECT_EQ(donnee.Etapes, cas.etapes);
  EXPECT_EQ(TextesDe(erreur), cas.textes);
}

// The text a failed verification puts in front of the step's own. Failed reads and writes come
// back with the step's text alone.
const String kVerif = "TDonneeEtapes.VerifierFichier : Erreur sur vérification de la donnée '.ETP'"_cp;

// In LectureEnteteRefusee, LireEntete fails, LireDonnee is skipped and ApresLecture still runs. A
// verification has no closing step, so a wrong header leaves VerifierEntete alone in the list.
INSTANTIATE_TEST_SUITE_P(
    Cas, PasseDonnee,
    ::testing::Values(
        TCasPasse{"LectureSansErreur", 0, "", {"LireEntete", "LireDonnee", "ApresLecture"}, {}},
        TCasPasse{"LectureEnteteRefusee", 0, "LireEntete", {"LireEntete", "ApresLecture"}, {"LireEntete refusée"_cp}},
        TCasPasse{"LectureDonneeRefusee", 0, "LireDonnee", {"LireEntete", "LireDonnee", "ApresLecture"},
                  {"LireDonnee refusée"_cp}},
        TCasPasse{"LectureFinRefusee", 0, "ApresLecture", {"LireEntete", "LireDonnee", "ApresLecture"},
                  {"ApresLecture refusée"_cp}},
        TCasPasse{"EcritureEnteteRefusee", 1, "EcrireEntete", {"EcrireEntete", "ApresEcriture"},
                  {"EcrireEntete refusée"_cp}},
        TCasPasse{"EcritureDonneeRefusee", 1, "EcrireDonnee", {"EcrireEntete", "EcrireDonnee", "ApresEcriture"},
                  {"EcrireDonnee refusée"_cp}},
        TCasPasse{"VerificationSansErreur", 2, "", {"VerifierEntete", "VerifierDonnee"}, {}},
        TCasPasse{"VerificationEnteteFausseSansDonnee", 2, "VerifierEntete", {"VerifierEntete"},
                  {kVerif, "VerifierEntete refusée"_cp}},
        TCasPasse{"VerificationDonneeFausse", 2, "VerifierDonnee", {"VerifierEntete", "VerifierDonnee"},
                  {kVerif, "VerifierDonnee refusée"_cp}}));

TEST(PasseDonnee, EvenementsEncadrentChaquePasseMemeEnErreur) {
  TDonneeEtapes donnee;
  // Only the read has a step of this name, so the read fails while the write and the verification
  // succeed with the same datum.
  donnee.Echec = String("LireEntete");
  outils::TJournal journal;
  donnee.Abonner(&journal, {EvenementAvantLectureDonnee, EvenementApresLectureDonnee, EvenementAvantEcritureDonnee,
                            EvenementApresEcritureDonnee, EvenementAvantVerificationDonnee,
                            EvenementApresVerificationDonnee});
  TBinaryFormatter formatter;
  EXPECT_NE(donnee.Lire(formatter), nullptr);
  EXPECT_EQ(donnee.Ecrire(formatter), nullptr);
  EXPECT_EQ(donnee.VerifierFichier(formatter), nullptr);
  // Six announcements in three pairs: the failed read is closed by its "after" event just like the
  // two passes that succeed.
  EXPECT_EQ(journal.Ids, (std::vector<TypeEventId>{EvenementAvantLectureDonnee, EvenementApresLectureDonnee,
                                                   EvenementAvantEcritureDonnee, EvenementApresEcritureDonnee,
                                                   EvenementAvantVerificationDonnee,
                                                   EvenementApresVerificationDonnee}));
  // The journal was declared after the datum and is destroyed before it, so the datum must let go
  // of it here.
  donnee.Desabonner(&journal);
}

// --- free slots saved and restored

class TTableEssai : public TCustomNetTable {
  // The 12 given to the base constructor is the size of a record: the record buffer is checked
  // against 12 bytes, and the free slots used below are multiples of 12.
  VR_CLASSE_DECLARER(TTableEssai, TCustomNetTable)
  TTableEssai() : TCustomNetTable(nullptr, ".TAB", 12) {}
  // Counts the calls, to tell a table that makes its default records once from one that makes them
  // twice or not at all.
  int DefautsCrees = 0;
  TErreur* CreerDonneesParDefaut() override {
    ++DefautsCrees;
    return nullptr;
  }
};

// Copies the free set into a vector that can be compared; its elements are numbered from 1 to
// Nombre inclusive.
std::vector<std::uint32_t> Libres(const TCustomNetTable& table) {
  std::vector<std::uint32_t> v;
  for (std::int32_t i = 1; i <= table.PositionsLibres.Nombre(); ++i) v.push_back(table.PositionsLibres.Element(i));
  return v;
}

// Operations in order: 'S' save, 'K' restore keeping, 'R' restore, 'L' free
// the saved set, a digit adds that slot (times 12) to the free set.
struct TCasSauvegarde {
  // The operations are run from left to right on a new table; the other fields give the free
  // slots, the number of refused operations and whether a saved set remains, all checked at the
  // end.
  const char* nom;
  const char* operations;
  std::vector<std::uint32_t> libres;
  int erreurs;
  bool sauvee;
};

void PrintTo(const TCasSauvegarde& cas, std::ostream* os) { *os << cas.nom; }

class SauvegardeTable : public ::testing::TestWithParam<TCasSauvegarde> {};

TEST_P(SauvegardeTable, EtatRestaureOuErreurSansChangement) {
  const TCasSauvegarde& cas = GetParam();
  TTableEssai table;
  int erreurs = 0;
  for (const char* o = cas.operations; *o; ++o) {
    // Reset for each operation, so that a digit, which answers nothing, does not count the
    // previous error again.
    TErreur* erreur = nullptr;
    switch (*o) {
      case 'S': erreur = table.SauverTable(); break;
      case 'K': erreur = table.RestaurerTable(true); break;
      case 'R': erreur = table.RestaurerTable(false); break;
      case 'L': erreur = table.LibererTableSauvee(); break;
      // Any other character is taken as a digit: '3' adds slot 3 * 12 = 36.
      default: table.PositionsLibres.Ajouter(std::uint32_t((*o - '0') * 12));
    }
    erreurs += erreur != nullptr;
  }
  EXPECT_EQ(Libres(table), cas.libres);
  EXPECT_EQ(erreurs, cas.erreurs);
  // The free set alone would not show whether a restore consumed the saved copy, so this is
  // checked apart.
  EXPECT_EQ(table.TableSauvee(), cas.sauvee);
}

// "1S2R3R" frees 12, saves {12}, frees 24, and restores {12}, which uses up the saved set. It then
// frees 36, and the second R is refused without touching {12, 36}. With K, as in "1SK2K", the
// saved set survives and can be restored again.
INSTANTIATE_TEST_SUITE_P(
    Cas, SauvegardeTable,
    ::testing::Values(TCasSauvegarde{"RestaurerSansSauverRefuse", "1R", {12}, 1, false},
                      TCasSauvegarde{"LibererSansSauverRefuse", "1L", {12}, 1, false},
                      TCasSauvegarde{"RestaurerRendLEtatSauve", "1S2R", {12}, 0, false},
                      TCasSauvegarde{"GarderPermetDeRestaurerDeuxFois", "1SK2K", {12}, 0, true},
                      TCasSauvegarde{"SansGarderLaSecondeRestaurationEstRefusee", "1S2R3R", {12, 36}, 1, false},
                      TCasSauvegarde{"SecondeSauvegardeRemplaceLaPremiere", "1S2SR", {12, 24}, 0, false},
                      TCasSauvegarde{"LibererOublieLEtatSauve", "1S2LR", {12, 24}, 1, false}));

TEST(TableReseau, TableLueSansErreurCreeSesDonneesParDefautUneFois) {
  TTableEssai table;
  // An empty stream is enough: the plain table reads from it without error, which is the condition
  // for its default records to be made.
  TBinaryFormatter formatter;
  EXPECT_EQ(table.Lire(formatter), nullptr);
  EXPECT_EQ(table.DefautsCrees, 1);
  // After the read the record buffer has the size of one record, filled with zeros.
  EXPECT_EQ(table.TamponArticle, std::vector<std::uint8_t>(12, 0));
  // The modes a table accepts unless told otherwise: 1 and 3, not 0 or 2. FusionTable checks the
  // same rule through an actual merge.
  EXPECT_TRUE(table.AccepteFusion(1) && table.AccepteFusion(3));
  EXPECT_FALSE(table.AccepteFusion(0) || table.AccepteFusion(2));
}

// Once its file is loaded a table makes its default records, except while
// another base is read on top of the current one (a merge decides what the
// base keeps); the loading is told in every case.
struct CasChargement {
  // Either of the two merges is enough to bring defauts down to 0; no case has both.
  const char* nom;
  bool fusionCourante;  // the current base (the application's) is merging
  bool fusionPropre;    // the table's own base is merging
  int defauts;
};

void PrintTo(const CasChargement& c, std::ostream* os) { *os << c.nom; }

class ChargementTable : public ::testing::TestWithParam<CasChargement> {};

// At namespace scope so that the provider lambda can read it without a capture. It points to a
// local of the test, so it is set to null before that local dies.
TNetBase* g_baseCourante = nullptr;

TEST_P(ChargementTable, DefautsSaufPendantUneFusionEtChargementAnnonce) {
  const CasChargement& c = GetParam();
  // Drops any provider left by another test; without this the case with no current base would
  // depend on the order of the tests.
  ReinitialiserGlobalesBase();
  TNetBase courante(TypeVersion::De("Base", 1)), propre(TypeVersion::De("Base", 1));
  if (c.fusionCourante) {
    courante.ActiverEtat(EB_Fusion);
    g_baseCourante = &courante;
    // Base 0 is the current one; any other number gets null.
    GlobalesBase().FournisseurNetBase = [](std::int32_t numero) { return numero == 0 ? g_baseCourante : nullptr; };
  }
  if (c.fusionPropre) propre.ActiverEtat(EB_Fusion);
  TTableEssai table;
  // The table was built without a base, so its own is attached here, once its state is set.
  table.Base = &propre;
  outils::TJournal journal;
  table.Abonner(&journal, {EvenementFichierCharge});

  EXPECT_EQ(table.FaireApresChargementFichier(), nullptr);

  EXPECT_EQ(table.DefautsCrees, c.defauts);
  // Expected in each case, including those where no default record is made.
  EXPECT_EQ(journal.Ids, std::vector<TypeEventId>{EvenementFichierCharge});
  table.Desabonner(&journal);
  // The pointer and the provider are both cleared while courante still exists.
  g_baseCourante = nullptr;
  ReinitialiserGlobalesBase();
}

INSTANTIATE_TEST_SUITE_P(Cas, ChargementTable,
                         ::testing::Values(CasChargement{"SansFusion", false, false, 1},
                                           CasChargement{"FusionDeSaBaseHorsApplication", false, true, 0},
                                           CasChargement{"FusionDeLaBaseCourante", true, false, 0}),
                         [](const auto& info) { return std::string(info.param.nom); });

// --- a datum as an object of a stream

TEST(DonneeCommeObjet, EcriteParSaPasseDerriereSaClasseEtRelueDansUneDonnee) {
  TDonneeOctets donnee(".PAY", {0x01, 0x02, 0x03});
  TBinaryFormatter formatter;
  // The second argument is the mode; a null one is written as the text "NIL".
  formatter.EcrireObjet(&donnee, nullptr);
  EXPECT_EQ(OctetsEcrits(formatter), Octets({"0D 00 00 00", MorceauOctets::Texte("TDonneeOctets"), "03 00 00 00",
                                             MorceauOctets::Texte("NIL"), "01 02 03"}));

  // Built with the same name but no bytes, so what it holds afterwards comes from the stream.
  TDonneeOctets relue(".PAY", {});
  // The serialising interface is asked of the object seen as a plain TObject, as code that knows
  // nothing of data would do.
  ISerializable* serialisable = Supports<ISerializable>(static_cast<TObject*>(&relue));
  ASSERT_NE(serialisable, nullptr);
  // Skips the class name and the mode, each with its length: 4 + 13 + 4 + 3 = 24. Deserialiser
  // reads the datum's own part alone, so the stream has to stand on 01 02 03.
  formatter.DefinirPosition(4 + 13 + 4 + 3);
  serialisable->Deserialiser(formatter, nullptr);
  EXPECT_TRUE(relue.Lu);
  EXPECT_EQ(relue.Lus, (std::vector<std::uint8_t>{0x01, 0x02, 0x03}));
}

// A stream cannot answer an error: a pass in error raises, with its text.
TEST(DonneeCommeObjet, PasseEnErreurLeveAvecSonTexte) {
  TDonneeOctets donnee(".PAY", {0x01});
  donnee.ErreurEcriture = String("disque refusé"_cp);
  donnee.ErreurLecture = String("forme inconnue");
  TBinaryFormatter formatter;
  try {
    formatter.EcrireObjet(&donnee, nullptr);
    // Reached only if nothing was raised; without it, a silent failure would pass the test.
    ADD_FAILURE() << "the write error is raised";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message, "disque refusé"_cp);
  }
  try {
    // The same rule in the other direction: the error answered by the read pass comes out as an
    // EReadError carrying its text.
    Supports<ISerializable>(static_cast<TObject*>(&donnee))->Deserialiser(formatter, nullptr);
    ADD_FAILURE() << "the read error is raised";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message, "forme inconnue");
  }
}

// --- merges

class TTableFusion : public TCustomNetTable {
  // Overrides nothing, so the merge tested is the one a table inherits.
  VR_CLASSE_DECLARER(TTableFusion, TCustomNetTable)
  TTableFusion() : TCustomNetTable(nullptr, ".FUS", 4) {}
};

struct CasFusion {
  const char* nom;
  // A set of accepted modes, one bit per mode number: the value 1 accepts mode 0 alone.
  std::uint8_t modes;
  std::uint8_t mode;
  // The address of the event rather than its value: it is read when the test runs, so the cases do
  // not depend on the event being set when they are built.
  TypeEventId* evenement;  // none: the merge does nothing
};

void PrintTo(const CasFusion& c, std::ostream* os) { *os << c.nom; }

class FusionTable : public ::testing::TestWithParam<CasFusion> {};

TEST_P(FusionTable, SeulsLesModesAcceptesFusionnent) {
  const CasFusion& c = GetParam();
  TTableFusion table;
  table.ModesFusion = c.modes;
  outils::TJournal journal;
  // Subscribed to all four merge events, though a case expects one at most; an event of the wrong
  // path would therefore show in the journal.
  table.Abonner(&journal, {EvenementFusionA, EvenementFusionMode0, EvenementFusionTable, EvenementFusionB});
  // The same table stands on both sides: what matters here is which path is taken, not which
  // records move.
  TParametresFusion parametres(c.mode, &table, &table);
  AjouterErreurFusion(parametres, nullptr);
  EXPECT_EQ(parametres.Erreur, nullptr) << "nothing to add makes no error";
  // Two errors are put in before the merge, to see that both come back, in order, under a single
  // heading.
  AjouterErreurFusion(parametres, new TErreur("doublon"));
  AjouterErreurFusion(parametres, new TErreur("clé"_cp));

  TErreur* erreur = table.Fusionner(parametres);

  if (!c.evenement) {
    // A refused mode answers null even though the parameters already hold two errors: nothing was
    // merged, so nothing is reported.
    EXPECT_EQ(erreur, nullptr);
    EXPECT_TRUE(journal.Ids.empty());
  } else {
    EXPECT_EQ(journal.Ids, std::vector<TypeEventId>{*c.evenement});
    EXPECT_EQ(TextesDe(erreur), (std::vector<String>{"Erreur pendant la fusion", "doublon", "clé"_cp}));
  }
  table.Desabonner(&journal);
}

// Mode 0 announces an event of its own where modes 1 and 3 announce the one of the table. Mode 9
// is refused even with 0xFF, since eight bits cover modes 0 to 7.
INSTANTIATE_TEST_SUITE_P(
    Cas, FusionTable,
    ::testing::Values(CasFusion{"Mode0RefuseParDefaut", TCustomNetTable::kModesFusionParDefaut, 0, nullptr},
                      CasFusion{"Mode2RefuseParDefaut", TCustomNetTable::kModesFusionParDefaut, 2, nullptr},
                      CasFusion{"Mode1FusionneLaTable", TCustomNetTable::kModesFusionParDefaut, 1, &EvenementFusionTable},
                      CasFusion{"Mode3FusionneLaTable", TCustomNetTable::kModesFusionParDefaut, 3, &EvenementFusionTable},
                      CasFusion{"Mode0AccepteParSonPropreChemin", 1, 0, &EvenementFusionMode0},
                      CasFusion{"ModeHorsEnsemble", 0xFF, 9, nullptr}),
    [](const auto& info) { return std::string(info.param.nom); });

// --- identifiers, second keys and record numbers

// Records in memory as the conversions see them: a record number, an
// identifier (its slot offset) and a second key; a current record and a
// stack of positions.
class TTableMemoire : public TCustomNetTable {
  // Replaces the navigation of a table by a vector. The conversions under test are inherited and
  // reach the records through these overrides alone, so no file is needed.
  VR_CLASSE_DECLARER(TTableMemoire, TCustomNetTable)
  struct Article {
    std::int32_t numero, identifiant;
    std::uint32_t cle;
  };
  explicit TTableMemoire(std::vector<Article> articles)
      : TCustomNetTable(nullptr, ".MEM", 8), Articles(std::move(articles)) {}

  bool TableExiste() override { return Existe; }
  // Like the two searches after it, makes the record found the current one and answers true; when
  // there is none, the current record stays where it was.
  bool AllerAIdentifiant(TIdentifiant identifiant) override {
    const std::int32_t id = identifiant.Valeur;
    return Aller([id](const Article& a) { return a.identifiant == id; });
  }
  bool AllerACle(TCleArticle cle) override {
    return Aller([cle](const Article& a) { return a.cle == cle.Valeur; });
  }
  bool AccederNumero(TNumeroArticle numero) override {
    return Aller([numero](const Article& a) { return std::uint32_t(a.numero) == numero.Valeur; });
  }
  // Reads the current record without a check, as the next two do: Articles must not be empty.
  TNumeroArticle NumeroCourant() override { return TNumeroArticle(std::uint32_t(Articles[Courant].numero)); }
  TIdentifiant IdentifiantCourant() const override { return TIdentifiant(Articles[Courant].identifiant); }
  TCleArticle CleCourante() override { return TCleArticle(Articles[Courant].cle); }
  void EmpilerPosition() override { Pile.push_back(Courant); }
  // Goes back to the last position stacked. Each call needs an earlier EmpilerPosition, since the
  // stack is not checked for being empty.
  void DepilerPosition() override {
    Courant = Pile.back();
    Pile.pop_back();
  }

  std::vector<Article> Articles;
  // An index into Articles counted from 0, not a record number: index 2 is record 4 in the
  // Conversions fixture.
  std::size_t Courant = 0;
  // Positions are stacked as indexes, so they hold as long as Articles does not change.
  std::vector<std::size_t> Pile;
  // Set to false to act as a table that does not exist, whatever Articles contains.
  bool Existe = true;

 private:
  template <class P>
  bool Aller(P predicat) {
    // Linear search where the first match wins; Courant is written on a match and on nothing else.
    for (std::size_t i = 0; i < Articles.size(); ++i)
      if (predicat(Articles[i])) {
        Courant = i;
        return true;
      }
    return false;
  }
};

// Ties a TypeTableInd to a scope: initialised before the first value is added, and released when
// the test ends, even after a failed fatal check.
struct TableInd {
  TableInd(std::initializer_list<std::uint32_t> valeurs) {
    InitialiserTableInd(t);
    for (std::uint32_t v : valeurs) AjouterTableInd(v, t);
  }
  ~TableInd() { LibererTableInd(t); }
  // Copies the Nombre values, so the result stays valid when the list is emptied or filled again.
  std::vector<std::uint32_t> Valeurs() const { return std::vector<std::uint32_t>(t.Valeurs, t.Valeurs + t.Nombre); }
  TypeTableInd t;
};

// The same copy for the other kind of set, whose elements are numbered from 1.
std::vector<std::uint32_t> ValeursDe(const TTableauIndices& tableau) {
  std::vector<std::uint32_t> v;
  for (std::int32_t i = 1; i <= tableau.Nombre(); ++i) v.push_back(tableau.Element(i));
  return v;
}

class Conversions : public ::testing::Test {
 protected:
  // Numbers 1, 2, 4 (3 was deleted); identifiers at 8-byte slots; keys
  // out of order, one above 2^31.
  Conversions() { table.Courant = 1; }
  // Run after each test of the fixture: index 1, set by the constructor, must be current again and
  // each stacked position taken back. Starting at 1 rather than at the default 0 would reveal a
  // conversion that simply goes back to the first record.
  ~Conversions() override {
    EXPECT_EQ(table.Courant, 1u) << "a conversion keeps the current record";
    EXPECT_TRUE(table.Pile.empty());
  }
  TTableMemoire table{{{1, 8, 30}, {2, 16, 0x80000001u}, {4, 24, 10}}};
};

TEST_F(Conversions, UneValeurTrouveeOuAbsente) {
  // Starting values that belong to no record, so a result left unwritten cannot look like a right
  // answer.
  TIdentifiant id(-1);
  TNumeroArticle numero(99);
  TCleArticle cle(99);
  // Key 10 belongs to record 4, whose identifier is 24.
  EXPECT_TRUE(table.IdentifiantDeCle(TCleArticle(10), id));
  EXPECT_EQ(id, TIdentifiant(24));
  EXPECT_TRUE(table.CleDIdentifiant(TIdentifiant(16), cle));
  EXPECT_EQ(cle, TCleArticle(0x80000001u));
  EXPECT_TRUE(table.NumeroDIdentifiant(TIdentifiant(24), numero));
  EXPECT_EQ(numero, TNumeroArticle(4));
  EXPECT_TRUE(table.NumeroDeCle(TCleArticle(30), numero));
  EXPECT_EQ(numero, TNumeroArticle(1));

  // Put back to values outside the table, because the successful searches above have changed them.
  id = TIdentifiant(-1);
  numero = TNumeroArticle(99);
  cle = TCleArticle(99);
  EXPECT_FALSE(table.IdentifiantDeCle(TCleArticle(11), id));
  EXPECT_FALSE(table.CleDIdentifiant(TIdentifiant(12), cle));
  EXPECT_FALSE(table.NumeroDIdentifiant(TIdentifiant(32), numero));
  EXPECT_FALSE(table.NumeroDeCle(TCleArticle(11), numero));
  EXPECT_EQ(id, TIdentifiant(-1)) << "not found leaves the value";
  EXPECT_EQ(cle, TCleArticle(99));
  EXPECT_EQ(numero, TNumeroArticle(99));
  // By record number, an absent record gives 0.
  EXPECT_FALSE(table.IdentifiantDeNumero(TNumeroArticle(3), id));
  // Here a miss does write the result, unlike the searches by key or identifier: cle goes from 99
  // to 0.
  EXPECT_FALSE(table.CleDeNumero(TNumeroArticle(3), cle));
  EXPECT_EQ(id, TIdentifiant(0));
  EXPECT_EQ(cle, TCleArticle(0));
  EXPECT_TRUE(table.IdentifiantDeNumero(TNumeroArticle(2), id));
  EXPECT_EQ(id, TIdentifiant(16));
}

TEST_F(Conversions, ListesViderPuisValeursTrouveesDansLOrdreDonne) {
  // Filled with unrelated values, which must be gone after the first conversion: the output is
  // emptied, not extended.
  TableInd sortie{7, 7, 7};
  // 24 gives record 4, 12 matches nothing and is dropped without a gap, and 8 gives record 1: the
  // result is {4, 1}.
  TableInd identifiants{24, 12, 8};
  table.IdentifiantsVersNumeros(identifiants.t, sortie.t);
  EXPECT_EQ(sortie.Valeurs(), (std::vector<std::uint32_t>{4, 1}));
  TableInd numeros{4, 3, 2};
  table.NumerosVersIdentifiants(numeros.t, sortie.t);
  EXPECT_EQ(sortie.Valeurs(), (std::vector<std::uint32_t>{24, 16}));
  table.NumerosVersCles(numeros.t, sortie.t);
  EXPECT_EQ(sortie.Valeurs(), (std::vector<std::uint32_t>{10, 0x80000001u}));
  // The first key is above 2^31, so it checks that keys are handled as unsigned from end to end.
  TableInd cles{0x80000001u, 11, 30};
  table.ClesVersNumeros(cles.t, sortie.t);
  EXPECT_EQ(sortie.Valeurs(), (std::vector<std::uint32_t>{2, 1}));

  // The output still holds {2, 1} at this point; it has to be emptied even when there is no table
  // to search.
  table.Existe = false;
  table.IdentifiantsVersNumeros(identifiants.t, sortie.t);
  EXPECT_TRUE(sortie.Valeurs().empty()) << "no table, no numbers";
}

TEST_F(Conversions, EnsemblesNeufsDansLOrdreDonneSansTri) {
  TTableauIndices cles(16);
  // Given in descending order: 30 gives record 1, 11 gives nothing and 10 gives record 4. Had the
  // keys been sorted first, the result would be {4, 1}.
  for (std::uint32_t c : {30u, 11u, 10u}) cles.Empiler(c);
  EXPECT_EQ(ValeursDe(*table.TableauClesVersNumeros(cles)), (std::vector<std::uint32_t>{1, 4}));
  // The 5 must disappear, as the caller's list is emptied before it is filled.
  TableInd liste{5};
  table.TableauClesVersListeNumeros(cles, liste.t);
  EXPECT_EQ(liste.Valeurs(), (std::vector<std::uint32_t>{1, 4}));
  TTableauIndices numeros(16);
  for (std::uint32_t n : {4u, 1u}) numeros.Empiler(n);
  EXPECT_EQ(ValeursDe(*table.TableauNumerosVersCles(numeros)), (std::vector<std::uint32_t>{10, 30}));
  // Number 9 has no record and is skipped; 4 and 1 give the keys 10 and 30.
  TableInd listeNumeros{4, 9, 1};
  EXPECT_EQ(ValeursDe(*table.ListeNumerosVersTableauCles(listeNumeros.t)), (std::vector<std::uint32_t>{10, 30}));
}

TEST_F(Conversions, TableauxFauxQuandUnManqueLesAutresDonnes) {
  TArrayOfNumero cles;
  for (std::uint32_t c : {10u, 30u}) cles.Ajouter(c);
  // Starts null: the conversion makes the array itself.
  std::unique_ptr<TArrayOfNumero> numeros;
  EXPECT_TRUE(table.ClesVersNumerosArray(cles, numeros));
  EXPECT_EQ(numeros->NombreElements(), 2);
  // One key without a record turns the answer to false, but the two others are still converted.
  // The count stays at 2 although the same pointer is passed again, so the array is made anew
  // rather than extended.
  cles.Ajouter(11);
  EXPECT_FALSE(table.ClesVersNumerosArray(cles, numeros));
  EXPECT_EQ(numeros->NombreElements(), 2);

  TArrayOfNumero listeNumeros;
  for (std::uint32_t n : {1u, 3u}) listeNumeros.Ajouter(n);
  std::unique_ptr<TArrayOfNumero> sortie;
  // False does not mean an empty result: number 1 still gives its key 30, and the missing 3 adds
  // nothing.
  EXPECT_FALSE(table.NumerosVersClesArray(listeNumeros, sortie));
  ASSERT_EQ(sortie->NombreElements(), 1);
  EXPECT_EQ(sortie->GetElement(0), 30u);
}

// --- arrays of data

// Two bytes of its own in its part of the file; it traces its name and tells
// when it is freed. Read from a stream, it is built blank.
class TDonneeFixe : public TCustomNetDonnee, public ITracable {
  // Overrides the whole read and write passes instead of their steps, so its part of a stream is
  // exactly two bytes, with no header.
  VR_CLASSE_DECLARER(TDonneeFixe, TCustomNetDonnee)
  TDonneeFixe(const String& nom, std::uint8_t a, std::uint8_t b, bool* liberee = nullptr)
      : TCustomNetDonnee(nullptr, nom), Octets{a, b}, liberee_(liberee) {}
  // Has no name and two zero bytes until Lire fills the bytes; the name is not in the stream.
  explicit TDonneeFixe(TVierge) : TCustomNetDonnee(nullptr, String()) {}
  ~TDonneeFixe() override {
    // The flag belongs to the test and must outlive the datum; a datum built without one tells
    // nothing.
    if (liberee_) *liberee_ = true;
  }

  TErreur* Lire(IFormatter& lecteur) override {
    lecteur.LireTampon(Octets, 2);
    return nullptr;
  }
  TErreur* Ecrire(IFormatter& ecrivain) override {
    ecrivain.EcrireTampon(Octets, 2);
    return nullptr;
  }

  bool GetTraceActive() override { return true; }
  void SetTraceActive(bool) override {}
  String TracerProprietes(TCustomTraceur* traceur) override { return traceur->TracerValeur("Nom", Nom); }
  String TracerContenu(bool, TCustomTraceur*) override { return String(); }
  String Tracer(bool detail, TCustomTraceur* traceur) override { return TracerBloc(this, this, detail, traceur); }
  String TexteTrace() override { return String(); }

  std::uint8_t Octets[2] = {0, 0};

 private:
  bool* liberee_ = nullptr;
};

struct CasPossession {
  const char* nom;
  bool possede;
};

void PrintTo(const CasPossession& c, std::ostream* os) { *os << c.nom; }

class PossessionDonnees : public ::testing::TestWithParam<CasPossession> {};

// A file's list does not own its data: they must outlive any removal and the
// list itself; an owning array frees each datum it lets go of.
TEST_P(PossessionDonnees, SeulUnTableauProprietaireLibereSesDonnees) {
  const CasPossession& c = GetParam();
  bool premiereLiberee = false, secondeLiberee = false;
  // Allocated with new because the owning case deletes them; their flags show when that happens.
  auto* premiere = new TDonneeFixe(".PAY", 1, 2, &premiereLiberee);
  auto* seconde = new TDonneeFixe(".ZYT", 3, 4, &secondeLiberee);
  {
    // The block ends the array's life before the second check, so both ways of letting go are
    // covered: removing an element and destroying the array.
    TArrayOfTNetDonnee tableau(4, true, c.possede, false);
    tableau.Ajouter(premiere);
    tableau.Ajouter(seconde);
    tableau.Supprimer(0, false);
    EXPECT_EQ(premiereLiberee, c.possede);
    EXPECT_EQ(tableau.NombreElements(), 1);
  }
  EXPECT_EQ(secondeLiberee, c.possede);
  // Without ownership both data are still alive here and the test has to delete them; with it they
  // are already freed, and deleting them again would be an error.
  if (!c.possede) {
    delete premiere;
    delete seconde;
  }
}

INSTANTIATE_TEST_SUITE_P(Cas, PossessionDonnees,
                         ::testing::Values(CasPossession{"Proprietaire", true},
                                           CasPossession{"ListeDUnFichier", false}),
                         [](const auto& info) { return std::string(info.param.nom); });

struct CasOrdreDonnees {
  const char* nom;
  const char* a;
  const char* b;
  // The result expected for a against b, exactly -1, 0 or 1; the test also swaps the two and
  // expects the opposite.
  int ordre;
};

void PrintTo(const CasOrdreDonnees& c, std::ostream* os) { *os << c.nom; }

class OrdreDonnees : public ::testing::TestWithParam<CasOrdreDonnees> {};

// By name in the user's order, case ignored: not by address, nor byte by byte.
TEST_P(OrdreDonnees, ParNomSansCasseDansLOrdreDeLUtilisateur) {
  const CasOrdreDonnees& c = GetParam();
  TDonneeFixe a(String(c.a), 0, 0), b(String(c.b), 0, 0);
  EXPECT_EQ(ElementsNetDonnee::Comparer(&a, &b, 0, kSansDonneeComparaison), c.ordre);
  EXPECT_EQ(ElementsNetDonnee::Comparer(&b, &a, 0, kSansDonneeComparaison), -c.ordre);
}

// As bytes, "B" (0x42) comes before "a" (0x61), and 0xE8 comes after the "e" of "zebu"; both cases
// expect the reverse. The literal is cut after \xE8 because the "b" that follows would otherwise
// be read as another hexadecimal digit.
INSTANTIATE_TEST_SUITE_P(
    Cas, OrdreDonnees,
    ::testing::Values(CasOrdreDonnees{"MemeNomAutreCasse", ".PAY", ".pay", 0},
                      CasOrdreDonnees{"MajusculeNePassePasDevant", "B", "a", 1},
                      CasOrdreDonnees{"AccentPeseApresLesLettres", "z\xE8" "bre", "zebu", -1},
                      CasOrdreDonnees{"NomsDifferents", ".PAY", ".ZYT", -1}),
    [](const auto& info) { return std::string(info.param.nom); });

// A sorted array finds a datum by another of the same name, whatever its case.
TEST(TableauDonnees, TrieParNomEtTrouveLaDonneeDUnNomSansCasse) {
  TDonneeFixe zyt(".ZYT", 0, 0), pay(".pay", 0, 0), smp(".SMP", 0, 0), cherchee(".PAY", 0, 0);
  TArrayOfTNetDonnee tableau(4, true, false, false);
  // Set before the first insertion, so each datum is placed on arrival: ".ZYT", ".pay" and ".SMP"
  // go in out of order.
  tableau.SetToujoursTrie(true);
  for (TCustomNetDonnee* d : {static_cast<TCustomNetDonnee*>(&zyt), static_cast<TCustomNetDonnee*>(&pay),
                              static_cast<TCustomNetDonnee*>(&smp)})
    tableau.Ajouter(d);
  EXPECT_EQ(tableau.GetElement(0), &pay);
  EXPECT_EQ(tableau.GetElement(1), &smp);
  EXPECT_EQ(tableau.GetElement(2), &zyt);
  std::int32_t position = -1;
  // The datum looked for is another object, in capitals, and not in the array: it is found by
  // name, at the place of ".pay".
  EXPECT_TRUE(tableau.Chercher(&cherchee, position));
  EXPECT_EQ(position, 0);
}

// Each datum in an "Element" block of the data's type, holding the datum's
// own block one level deeper; a datum without a trace leaves the block empty.
TEST(TableauDonnees, ChaqueDonneeTraceeDansUnBlocElement) {
  TDonneeFixe pay(".PAY", 0, 0);
  TDonneeOctets muette(".ZYT", {});
  TArrayOfTNetDonnee tableau(4, true, false, false);
  tableau.Ajouter(&pay);
  tableau.Ajouter(&muette);
  TCustomTraceur traceur;
  // Starting at level 1 shows that the blocks are indented from the tracer's level: two spaces for
  // the element, four for the datum's block and six for its property.
  traceur.SetNiveau(1);
  EXPECT_EQ(tableau.TracerContenu(false, &traceur),
            "  TCustomNetDonnee\r\n"
            "    TDonneeFixe\r\n"
            "      Nom = .PAY\r\n"
            "  TCustomNetDonnee\r\n");
  // Each block opened raised the level; it has to come back for whatever is traced next.
  EXPECT_EQ(traceur.Niveau(), 1);
}

// The array's header, then each datum as an object of the stream: its class,
// no mode, its part of the file.
TEST(TableauDonnees, EcritChaqueDonneeCommeUnObjetEtLesRelitEnLesPossedant) {
  // Needed by the second half of the test: the reader finds the class by the name written in the
  // stream.
  EnregistrerClasse(TDonneeFixe::Classe());
  TDonneeFixe pay(".PAY", 0x11, 0x22), zyt(".ZYT", 0x33, 0x44);
  TArrayOfTNetDonnee tableau(2, false, false, false);
  tableau.Ajouter(&pay);
  tableau.Ajouter(&zyt);
  TBinaryFormatter formatter;
  tableau.Ecrire(formatter, nullptr);
  // Class name (0x0B is 11 letters), the mode text "NIL" for no mode, then the two bytes of the
  // datum, without its own name.
  const auto objet = [](const char* octets) {
    return Octets({"0B 00 00 00", MorceauOctets::Texte("TDonneeFixe"), "03 00 00 00", MorceauOctets::Texte("NIL"),
                   octets});
  };
  std::vector<std::uint8_t> attendus = Octets({"00", "02 00 00 00", "01", "00", "02 00 00 00", "00", "00 00 00 00",
                                               "FF FF FF 7F", "02 00 00 00", "01 01", "00 00 00 00"});
  // A 32-bit number stands before each object: 0, which ends the bytes above, then 1 before the
  // second datum.
  for (const auto& morceau : {objet("11 22"), Octets({"01 00 00 00"}), objet("33 44")})
    attendus.insert(attendus.end(), morceau.begin(), morceau.end());
  EXPECT_EQ(OctetsEcrits(formatter), attendus);

  formatter.DefinirPosition(0);
  // Created without ownership, as the third argument says; the read has to change that, because
  // the data it builds would otherwise have no owner.
  TArrayOfTNetDonnee lu(2, false, false, false);
  lu.Lire(formatter, nullptr);
  ASSERT_EQ(lu.NombreElements(), 2);
  EXPECT_TRUE(lu.LibererElements()) << "built by the reader, held by nobody else";
  for (std::int32_t i = 0; i < 2; ++i) {
    auto* donnee = dynamic_cast<TDonneeFixe*>(lu.GetElement(i));
    ASSERT_NE(donnee, nullptr);
    EXPECT_EQ(donnee->Octets[0], i == 0 ? 0x11 : 0x33);
    EXPECT_EQ(donnee->Octets[1], i == 0 ? 0x22 : 0x44);
  }
  // Not a byte is left over, so reading consumes exactly what writing produced.
  EXPECT_EQ(formatter.Position(), formatter.Taille());
}

// A stream that names a class which is not a datum is refused before anything
// is built: an object of another class must never pass for a datum.
TEST(TableauDonnees, UnObjetQuiNEstPasUneDonneeEstRefuse) {
  TBinaryFormatter formatter;
  // The same layout as in the previous test, for a single element whose class is TErreur; the
  // bytes end right after the mode.
  const std::vector<std::uint8_t> octets =
      Octets({"00", "01 00 00 00", "01", "00", "01 00 00 00", "00", "00 00 00 00", "FF FF FF 7F", "01 00 00 00", "01",
              "00 00 00 00", "07 00 00 00", MorceauOctets::Texte("TErreur"), "03 00 00 00", MorceauOctets::Texte("NIL")});
  formatter.EcrireTampon(octets.data(), std::int32_t(octets.size()));
  formatter.DefinirPosition(0);
  ASSERT_NE(TGestionnaireNomsDeClasse::TrouverClasse("TErreur"), nullptr) << "known, so refused for its kind";
  TArrayOfTNetDonnee lu(1, false, false, false);
  EXPECT_THROW(lu.Lire(formatter, nullptr), EClasseInconnue);
}

}  // namespace

// TDonneeFixe also has to name here the interface it adds to its base class, ITracable.
VR_CLASSE_IMPL(TTableFusion)
VR_CLASSE_IMPL(TDonneeFixe, VR_INTERFACE(TDonneeFixe, ITracable))
VR_CLASSE_IMPL(TTableMemoire)
VR_CLASSE_IMPL(TDonneeEtapes)
VR_CLASSE_IMPL(TTableEssai)
