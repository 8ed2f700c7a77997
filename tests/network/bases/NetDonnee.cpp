// A piece of data of a base runs its passes as fixed sequences: the first
// error is the one answered, the closing step runs anyway, and a wrong
// header keeps the data part from being verified. A table saves and
// restores its free slots around an operation.
#include "network/bases/NetDonnee.h"

#include <gtest/gtest.h>

#include <optional>

#include "OutilsBases.h"

namespace {

using outils::TextesDe;

// Each step fails when told, and notes that it ran.
class TDonneeEtapes : public TCustomNetDonnee {
  VR_CLASSE_DECLARER(TDonneeEtapes, TCustomNetDonnee)
  TDonneeEtapes() : TCustomNetDonnee(nullptr, ".ETP") {}

  std::vector<String> Etapes;
  std::optional<String> Echec;  // the step that fails

 protected:
  TErreur* Etape(const char* nom) {
    Etapes.push_back(nom);
    return Echec == nom ? new TErreur(String(nom) + " refusée"_cp) : nullptr;
  }
  TErreur* LireEntete(IFormatter&) override { return Etape("LireEntete"); }
  TErreur* LireDonnee(IFormatter&) override { return Etape("LireDonnee"); }
  TErreur* ApresLecture() override {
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
  if (*cas.echec) donnee.Echec = String(cas.echec);
  TBinaryFormatter formatter;
  TErreur* erreur = cas.passe == 0   ? donnee.Lire(formatter)
                    : cas.passe == 1 ? donnee.Ecrire(formatter)
                                     : donnee.VerifierFichier(formatter);
  EXPECT_EQ(donnee.Etapes, cas.etapes);
  EXPECT_EQ(TextesDe(erreur), cas.textes);
}

const String kVerif = "TDonneeEtapes.VerifierFichier : Erreur sur vérification de la donnée '.ETP'"_cp;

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
  donnee.Echec = String("LireEntete");
  outils::TJournal journal;
  donnee.Abonner(&journal, {EvenementAvantLectureDonnee, EvenementApresLectureDonnee, EvenementAvantEcritureDonnee,
                            EvenementApresEcritureDonnee, EvenementAvantVerificationDonnee,
                            EvenementApresVerificationDonnee});
  TBinaryFormatter formatter;
  EXPECT_NE(donnee.Lire(formatter), nullptr);
  EXPECT_EQ(donnee.Ecrire(formatter), nullptr);
  EXPECT_EQ(donnee.VerifierFichier(formatter), nullptr);
  EXPECT_EQ(journal.Ids, (std::vector<TypeEventId>{EvenementAvantLectureDonnee, EvenementApresLectureDonnee,
                                                   EvenementAvantEcritureDonnee, EvenementApresEcritureDonnee,
                                                   EvenementAvantVerificationDonnee,
                                                   EvenementApresVerificationDonnee}));
  donnee.Desabonner(&journal);
}

// --- free slots saved and restored

class TTableEssai : public TCustomNetTable {
  VR_CLASSE_DECLARER(TTableEssai, TCustomNetTable)
  TTableEssai() : TCustomNetTable(nullptr, ".TAB", 12) {}
  int DefautsCrees = 0;
  TErreur* CreerDonneesParDefaut() override {
    ++DefautsCrees;
    return nullptr;
  }
};

std::vector<std::uint32_t> Libres(const TCustomNetTable& table) {
  std::vector<std::uint32_t> v;
  for (std::int32_t i = 1; i <= table.PositionsLibres.Nombre(); ++i) v.push_back(table.PositionsLibres.Element(i));
  return v;
}

// Operations in order: 'S' save, 'K' restore keeping, 'R' restore, 'L' free
// the saved set, a digit adds that slot (times 12) to the free set.
struct TCasSauvegarde {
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
    TErreur* erreur = nullptr;
    switch (*o) {
      case 'S': erreur = table.SauverTable(); break;
      case 'K': erreur = table.RestaurerTable(true); break;
      case 'R': erreur = table.RestaurerTable(false); break;
      case 'L': erreur = table.LibererTableSauvee(); break;
      default: table.PositionsLibres.Ajouter(std::uint32_t((*o - '0') * 12));
    }
    erreurs += erreur != nullptr;
  }
  EXPECT_EQ(Libres(table), cas.libres);
  EXPECT_EQ(erreurs, cas.erreurs);
  EXPECT_EQ(table.TableSauvee(), cas.sauvee);
}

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
  TBinaryFormatter formatter;
  EXPECT_EQ(table.Lire(formatter), nullptr);
  EXPECT_EQ(table.DefautsCrees, 1);
  EXPECT_EQ(table.TamponArticle, std::vector<std::uint8_t>(12, 0));
  EXPECT_TRUE(table.AccepteFusion(1) && table.AccepteFusion(3));
  EXPECT_FALSE(table.AccepteFusion(0) || table.AccepteFusion(2));
}

}  // namespace

VR_CLASSE_IMPL(TDonneeEtapes)
VR_CLASSE_IMPL(TTableEssai)
