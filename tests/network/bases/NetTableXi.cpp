// A planning table as a section of its base: each change goes to its slot
// of the table file and to the clients, slots are handed out without ever
// landing on a live record, a change that cannot be made changes nothing,
// and a save keeps the identifiers the clients hold.
#include "network/bases/NetTableXi.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "OutilsBases.h"
#include "network/CommunicationTcpClient.h"
#include "network/ContexteRequete.h"
#include "network/PileCommandes.h"
#include "network/ReponseRequete.h"
#include "network/SupportTcp.h"
#include "network/SvServeur.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/FichierReseau.h"
#include "network/bases/NetFichier.h"
#include "network/bases/NetGlobales.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/loop/Horloge.h"
#include "platform/rtl/PetitBoutiste.h"
#include "support/AccesFichiersDefaillant.h"
#include "support/DossierTemporaire.h"
#include "support/Octets.h"
#include "DonneesEssai.h"

namespace {

using OctetsV = std::vector<std::uint8_t>;

constexpr std::int32_t L = 66;
// A record whose form starts with this byte cannot be converted either way.
constexpr std::uint8_t kInconvertible = 0xEE;

struct Article {
  std::int32_t Identifiant;
  std::uint32_t Cle;
  std::uint8_t Forme[L];
};

// The file form of the record of that value.
OctetsV Forme(std::uint8_t valeur) {
  OctetsV f(L, 0);
  f[0] = valeur;
  f[L - 1] = 0x5A;
  return f;
}
OctetsV Vide() { return OctetsV(L, 0xFF); }
// A table file: slot 0, then the slots given.
OctetsV Fichier(std::initializer_list<OctetsV> emplacements) {
  OctetsV f = Vide();
  for (const OctetsV& e : emplacements) f.insert(f.end(), e.begin(), e.end());
  return f;
}
OctetsV Concat(OctetsV a, const OctetsV& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A data server that keeps what it is asked to broadcast.
struct ServeurEssai : IServeurRequetes {
  bool clients = false;
  std::vector<OctetsV> modifications, paquets;
  bool ServeurActif() override { return true; }
  bool ClientsConnectes() override { return clients; }
  void EnvoyerReponseRequete(std::int32_t, std::span<const std::uint8_t>) override {}
  void EnvoyerModificationAuxClients(std::span<const std::uint8_t> o) override { modifications.emplace_back(o.begin(), o.end()); }
  void EnvoyerModificationsAuxClients(std::span<const std::uint8_t> o) override { paquets.emplace_back(o.begin(), o.end()); }
  void EnvoyerRequeteAuxClients(std::uint32_t, std::uint32_t, std::span<const std::uint8_t>) override {}
};

}  // namespace

// One table of 66-byte slots (".PAY") in a base named Base, in a fresh folder;
// its records keep their file form as it stands after two header words.
class TableXiReseau : public ::testing::Test {
 public:
  TableXiReseau() {
    ReinitialiserGlobalesBase();
    contexte->ServeurDonneesCourant = &serveur;
    XiCreerTable(table, -1, sizeof(Article), 1);
    XiDefinirCle(table, 1, false, {{offsetof(Article, Identifiant), 4, &ComparerEntiers}});
    TProceduresNetXi& p = procedures;
    p.ProcConvertionNetXiToXi = [](const std::uint8_t* s, std::uint8_t* d, std::int32_t, TypeGenreModif) {
      if (s[0] == kInconvertible) return false;
      std::memcpy(d + offsetof(Article, Forme), s, L);
      return true;
    };
    p.ProcConvertionXiToNetXi = [](const std::uint8_t* s, std::uint8_t* d, std::int32_t, TypeGenreModif) {
      if (s[offsetof(Article, Forme)] == kInconvertible) return false;
      std::memcpy(d, s + offsetof(Article, Forme), L);
      return true;
    };
    p.ProcAllerAIdentifiant = [this](TIdentifiant identifiant) {
      EcrirePetitBoutiste<std::int32_t>(table, identifiant.Valeur);
      return XiRechercher(table, 1) > 0 && StatutXi == 1;
    };
    EXPECT_TRUE(base.Renommer(dossier.Chemin() + "/Base.SMP", false));
    xi = DeclarerTableXi(base, &table, L, ".PAY", procedures);
    chemin = dossier.Chemin() + "/Base.PAY";
  }
  ~TableXiReseau() override {
    base.Controle().Deverrouiller(true);
    xi.reset();
    XiDetruireTable(table);
    ReinitialiserGlobalesBase();
  }

  void Charger(const OctetsV& octets) {
    outils::EcrireDisque(chemin, octets);
    ASSERT_EQ(xi->Fichier->Lire(nullptr, true), nullptr);
  }
  OctetsV Disque() { return outils::LireDisque(chemin); }
  void Servie(bool servie) { base.Controle().SetLireParametresAuVerrouillage(servie); }

  void Remplir(std::uint8_t valeur) {
    const OctetsV forme = Forme(valeur);
    std::memcpy(table + offsetof(Article, Forme), forme.data(), L);
  }
  TErreur* Creer(std::uint8_t valeur) {
    std::memset(table, 0, sizeof(Article));
    Remplir(valeur);
    return xi->Creer();
  }
  TErreur* Modifier(std::int32_t identifiant, std::uint8_t valeur) {
    EXPECT_TRUE(xi->AllerAIdentifiant(TIdentifiant(identifiant)));
    Remplir(valeur);
    return xi->Modifier();
  }
  TErreur* Detruire(std::int32_t identifiant) {
    EXPECT_TRUE(xi->AllerAIdentifiant(TIdentifiant(identifiant)));
    return xi->Detruire();
  }
  // The identifier of the record of that value, -1 when there is none.
  std::int32_t IdentifiantDe(std::uint8_t valeur) {
    TPositionSauvee garde(table);
    for (bool b = XiAccederAuPremier(table, 0); b; b = XiAccederAuSuivant(table, 0))
      if (table[offsetof(Article, Forme)] == valeur) return xi->IdentifiantCourant().Valeur;
    return -1;
  }

  TContexteRequeteLocal contexte;
  ServeurEssai serveur;
  TDossierTemporaire dossier;
  TNetBase base{TypeVersion::De("Base", 1)};
  TypeTableXi table = nullptr;
  // The module's routines, which a test may change and give again.
  TProceduresNetXi procedures;
  std::unique_ptr<TNetXi> xi;
  std::string chemin;
};

// --- one change, one slot

struct CasChangement {
  const char* nom;
  TErreur* (*action)(TableXiReseau&);
  OctetsV fichier;
  OctetsV diffusion;
};

void PrintTo(const CasChangement& cas, std::ostream* os) { *os << cas.nom; }

class UnChangement : public TableXiReseau, public ::testing::WithParamInterface<CasChangement> {};

// Slot 0 is spoiled on disk after the reading: the change must write it
// again, and touch no slot but its own.
TEST_P(UnChangement, EcritSonSeulEmplacementEtLeVideEtDiffuseSaForme) {
  Charger(Fichier({Forme(1), Forme(2), Forme(3)}));
  OctetsV abime = Disque();
  std::fill(abime.begin(), abime.begin() + L, 0);
  outils::EcrireDisque(chemin, abime);
  ASSERT_EQ(GetParam().action(*this), nullptr);
  EXPECT_EQ(Disque(), GetParam().fichier);
  EXPECT_EQ(serveur.modifications, std::vector<OctetsV>{GetParam().diffusion});
}

INSTANTIATE_TEST_SUITE_P(
    Cas, UnChangement,
    ::testing::Values(
        CasChangement{"Creation", [](TableXiReseau& t) { return t.Creer(4); },
                      Fichier({Forme(1), Forme(2), Forme(3), Forme(4)}),
                      Concat(Octets({"00 00 00 00 00 08 01 00 00"}), Forme(4))},
        CasChangement{"Modification", [](TableXiReseau& t) { return t.Modifier(132, 9); },
                      Fichier({Forme(1), Forme(9), Forme(3)}),
                      Concat(Octets({"01 00 00 00 00 84 00 00 00"}), Forme(9))},
        CasChangement{"Suppression", [](TableXiReseau& t) { return t.Detruire(198); },
                      Fichier({Forme(1), Forme(2), Vide()}),
                      Concat(Octets({"02 00 00 00 00 C6 00 00 00"}), Vide())}),
    [](const auto& info) { return std::string(info.param.nom); });

// --- slots handed out

struct CasEmplacement {
  const char* nom;
  OctetsV fichier;
  std::vector<std::int32_t> detruits;
  std::int32_t attendu;
  std::size_t tailleFichier;
};

void PrintTo(const CasEmplacement& cas, std::ostream* os) { *os << cas.nom; }

class NouvelEmplacement : public TableXiReseau, public ::testing::WithParamInterface<CasEmplacement> {};

TEST_P(NouvelEmplacement, LePlusBasDesLibresSinonLePremierApresLeFichier) {
  const CasEmplacement& cas = GetParam();
  Charger(cas.fichier);
  for (std::int32_t identifiant : cas.detruits) ASSERT_EQ(Detruire(identifiant), nullptr);
  ASSERT_EQ(Creer(7), nullptr);
  EXPECT_EQ(IdentifiantDe(7), cas.attendu);
  const OctetsV disque = Disque();
  ASSERT_EQ(disque.size(), cas.tailleFichier);
  EXPECT_EQ(OctetsV(disque.begin() + cas.attendu, disque.begin() + cas.attendu + L), Forme(7));
}

INSTANTIATE_TEST_SUITE_P(
    Cas, NouvelEmplacement,
    ::testing::Values(CasEmplacement{"PremierDUnFichierVide", Fichier({}), {}, 66, 132},
                      CasEmplacement{"ApresLeDernier", Fichier({Forme(1), Forme(2), Forme(3)}), {}, 264, 330},
                      CasEmplacement{"LibreDuFichier", Fichier({Forme(1), Vide(), Forme(3)}), {}, 132, 264},
                      CasEmplacement{"DernierLibereSansRaccourcir", Fichier({Forme(1), Forme(2), Forme(3)}), {198}, 198,
                                     264},
                      CasEmplacement{"PlusBasDeDeuxLiberes", Fichier({Forme(1), Forme(2), Forme(3)}), {198, 66}, 66,
                                     264}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(TableXiReseau, LeSecondArticleDUnFichierVidePrendLEmplacementSuivant) {
  Charger(Fichier({}));
  ASSERT_EQ(Creer(1), nullptr);
  ASSERT_EQ(Creer(2), nullptr);
  EXPECT_EQ(IdentifiantDe(1), 66);
  EXPECT_EQ(IdentifiantDe(2), 132);
  EXPECT_EQ(Disque(), Fichier({Forme(1), Forme(2)}));
}

// Deleted while nothing was written, two records still hold their slots in
// the file; the record count (3 with the new one) would name slot 4, a live
// record's.
TEST_F(TableXiReseau, UneCreationApresDesSuppressionsNonEcritesNEcrasePasUnArticle) {
  Charger(Fichier({Forme(1), Forme(2), Forme(3), Forme(4), Forme(5)}));
  Servie(false);
  ASSERT_EQ(Detruire(66), nullptr);
  ASSERT_EQ(Detruire(132), nullptr);
  Servie(true);
  ASSERT_EQ(Creer(6), nullptr);
  EXPECT_EQ(IdentifiantDe(6), 396);
  EXPECT_EQ(IdentifiantDe(4), 264);
  EXPECT_EQ(Disque(), Fichier({Forme(1), Forme(2), Forme(3), Forme(4), Forme(5), Forme(6)}));
}

// Written while nothing was, a record has no slot: a change gives it one as
// a creation does, never slot 0, the file's empty record.
TEST_F(TableXiReseau, UnArticleSansEmplacementModifieEnPrendUnEtSeDiffuseCree) {
  Charger(Fichier({Forme(1)}));
  Servie(false);
  ASSERT_EQ(Creer(2), nullptr);
  EXPECT_EQ(IdentifiantDe(2), 0);
  EXPECT_TRUE(serveur.modifications.empty());
  Servie(true);
  ASSERT_TRUE(XiAccederArticle(table, 2));
  Remplir(3);
  ASSERT_EQ(xi->Modifier(), nullptr);
  EXPECT_EQ(IdentifiantDe(3), 132);
  EXPECT_EQ(Disque(), Fichier({Forme(1), Forme(3)}));
  EXPECT_EQ(serveur.modifications, std::vector<OctetsV>{Concat(Octets({"00 00 00 00 00 84 00 00 00"}), Forme(3))});
}

// A table module drives the engine itself and tells the base by table
// number; a deletion it would tell before the engine took it is refused.
TEST_F(TableXiReseau, UnModuleAnnonceSesChangementsParLeNumeroDeSaTable) {
  Charger(Fichier({Forme(1), Forme(2)}));
  std::memset(table, 0, sizeof(Article));
  Remplir(3);
  ASSERT_TRUE(XiInserer(table));
  ASSERT_EQ(EnregistrerModificationTableXi(base, GM_Creation, xi->Numero), nullptr);
  EXPECT_EQ(IdentifiantDe(3), 198);

  ASSERT_TRUE(xi->AllerAIdentifiant(TIdentifiant(66)));
  EXPECT_NE(EnregistrerModificationTableXi(base, GM_Suppression, xi->Numero), nullptr);
  EXPECT_EQ(Disque(), Fichier({Forme(1), Forme(2), Forme(3)}));
  ASSERT_TRUE(XiSupprimer(table));
  ASSERT_EQ(EnregistrerSuppressionTableXi(base, xi->Numero, TIdentifiant(66)), nullptr);
  EXPECT_EQ(EnregistrerModificationTableXi(base, GM_Creation, xi->Numero + 1), nullptr);
  EXPECT_EQ(Disque(), Fichier({Vide(), Forme(2), Forme(3)}));
  EXPECT_EQ(serveur.modifications,
            (std::vector<OctetsV>{Concat(Octets({"00 00 00 00 00 C6 00 00 00"}), Forme(3)),
                                  Concat(Octets({"02 00 00 00 00 42 00 00 00"}), Vide())}));
}

// --- a change that cannot be made changes nothing

struct CasInconvertible {
  const char* nom;
  TErreur* (*action)(TableXiReseau&);
};

void PrintTo(const CasInconvertible& cas, std::ostream* os) { *os << cas.nom; }

class ChangementInconvertible : public TableXiReseau, public ::testing::WithParamInterface<CasInconvertible> {};

// A free slot waits at 66: a creation that failed must not have taken it.
TEST_P(ChangementInconvertible, NEcritNiNeDiffuseRienEtNePrendPasDEmplacement) {
  Charger(Fichier({Forme(1), Forme(2), Forme(3)}));
  ASSERT_EQ(Detruire(66), nullptr);
  const OctetsV avant = Disque();
  serveur.modifications.clear();
  EXPECT_NE(GetParam().action(*this), nullptr);
  EXPECT_EQ(Disque(), avant);
  EXPECT_TRUE(serveur.modifications.empty());
  ASSERT_EQ(Creer(8), nullptr);
  EXPECT_EQ(IdentifiantDe(8), 66);
}

INSTANTIATE_TEST_SUITE_P(Cas, ChangementInconvertible,
                         ::testing::Values(CasInconvertible{"Creation", [](TableXiReseau& t) { return t.Creer(kInconvertible); }},
                                           CasInconvertible{"Modification",
                                                            [](TableXiReseau& t) { return t.Modifier(132, kInconvertible); }}),
                         [](const auto& info) { return std::string(info.param.nom); });

// The buffer still names a record, but none is current: the engine refuses
// the deletion, and the clients must not hear of one.
TEST_F(TableXiReseau, UneSuppressionRefuseeParLeMoteurNEcritNiNeDiffuseRien) {
  Charger(Fichier({Forme(1), Forme(2)}));
  ASSERT_FALSE(XiAccederArticle(table, 99));
  EcrirePetitBoutiste<std::int32_t>(table, 132);
  EXPECT_NE(xi->Detruire(), nullptr);
  EXPECT_EQ(Disque(), Fichier({Forme(1), Forme(2)}));
  EXPECT_TRUE(serveur.modifications.empty());
  EXPECT_EQ(IdentifiantDe(2), 132);
}

// --- grouped broadcast

// The lock of the base raises the level the table reads.
TEST_F(TableXiReseau, SousUnVerrouGroupeLeChangementAttendEtPartEnPaquet) {
  Charger(Fichier({Forme(1), Forme(2)}));
  base.Controle().Verrouiller(true, 1, DiffusionALaReponse);
  ASSERT_TRUE(base.Controle().EstVerrouillee());
  ASSERT_EQ(Modifier(132, 9), nullptr);
  ASSERT_EQ(Creer(3), nullptr);
  EXPECT_TRUE(serveur.modifications.empty());
  DiffuserModificationsEnAttente(1);
  EXPECT_EQ(serveur.paquets,
            std::vector<OctetsV>{Concat(Concat(Octets({"4B 00 00 00 01 00 00 00 00 84 00 00 00"}), Forme(9)),
                                        Concat(Octets({"4B 00 00 00 00 00 00 00 00 C6 00 00 00"}), Forme(3)))});
}

// --- whole write

// Without clients the file is packed; a slot freed before must not be
// handed out afterwards, since a live record now holds it.
TEST_F(TableXiReseau, SansClientLEnregistrementTasseEtNeGardeAucunLibre) {
  Charger(Fichier({Forme(1), Forme(2), Forme(3)}));
  ASSERT_EQ(Detruire(66), nullptr);
  ASSERT_EQ(xi->Fichier->Ecrire(nullptr), nullptr);
  EXPECT_EQ(Disque(), Fichier({Forme(2), Forme(3)}));
  EXPECT_EQ(IdentifiantDe(2), 66);
  EXPECT_EQ(IdentifiantDe(3), 132);
  ASSERT_EQ(Creer(4), nullptr);
  EXPECT_EQ(IdentifiantDe(4), 198);
  EXPECT_EQ(Disque(), Fichier({Forme(2), Forme(3), Forme(4)}));
}

// The identifiers follow the file on disk: a whole write that did not
// become the table file (into another formatter, or a save that failed)
// leaves them, and the free slots, as the disk file has them.
struct CasEcritureEntiere {
  const char* nom;
  bool dansUnFlux;
  std::optional<fichiers::TEtape> echec;
  OctetsV fichier;  // after the record of value 2 became 9
};

void PrintTo(const CasEcritureEntiere& cas, std::ostream* os) { *os << cas.nom; }

class EcritureEntiere : public TableXiReseau, public ::testing::WithParamInterface<CasEcritureEntiere> {};

TEST_P(EcritureEntiere, LesIdentifiantsSuiventLeFichierSurDisque) {
  const CasEcritureEntiere& cas = GetParam();
  Charger(Fichier({Forme(1), Forme(2), Forme(3)}));
  ASSERT_EQ(Detruire(66), nullptr);
  {
    TAccesFichiersDefaillant acces(cas.echec);
    auto flux = TFichierReseau::CreateSurFlux(new TMemoryStream, TClasseFormatter::De<TBinaryFormatter>(), true);
    xi->Fichier->Ecrire(cas.dansUnFlux ? flux.get() : nullptr);
  }
  ASSERT_EQ(Modifier(IdentifiantDe(2), 9), nullptr);
  EXPECT_EQ(Disque(), cas.fichier);
  ASSERT_EQ(Creer(4), nullptr);
  EXPECT_EQ(xi->Fichier->Verifier(nullptr), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, EcritureEntiere,
    ::testing::Values(
        CasEcritureEntiere{"DansUnAutreFormatter", true, std::nullopt, Fichier({Vide(), Forme(9), Forme(3)})},
        CasEcritureEntiere{"EnregistrementEchoue", false, fichiers::TEtape::Renommage,
                           Fichier({Vide(), Forme(9), Forme(3)})},
        CasEcritureEntiere{"RemplaceMaisDossierNonSynchronise", false, fichiers::TEtape::SynchronisationDossier,
                           Fichier({Forme(9), Forme(3)})},
        CasEcritureEntiere{"Enregistre", false, std::nullopt, Fichier({Forme(9), Forme(3)})}),
    [](const auto& info) { return std::string(info.param.nom); });

// The clients hold the identifiers: every record stays at its slot, the
// freed one stays free, and a record that never had a slot takes one past
// the others.
TEST_F(TableXiReseau, AvecDesClientsLEnregistrementGardeChaqueArticleASonEmplacement) {
  serveur.clients = true;
  Charger(Fichier({Forme(1), Forme(2), Forme(3)}));
  ASSERT_EQ(Detruire(66), nullptr);
  Servie(false);
  ASSERT_EQ(Creer(5), nullptr);
  Servie(true);
  ASSERT_EQ(xi->Fichier->Ecrire(nullptr), nullptr);
  EXPECT_EQ(Disque(), Fichier({Vide(), Forme(2), Forme(3), Forme(5)}));
  EXPECT_EQ(IdentifiantDe(2), 132);
  EXPECT_EQ(IdentifiantDe(3), 198);
  EXPECT_EQ(IdentifiantDe(5), 264);
  ASSERT_EQ(Creer(4), nullptr);
  EXPECT_EQ(IdentifiantDe(4), 66);
}

// --- reading and verifying

TEST_F(TableXiReseau, LeFichierRelutApresDesChangementsSeVerifieSansErreur) {
  Charger(Fichier({Forme(1), Forme(2), Forme(3)}));
  ASSERT_EQ(Detruire(132), nullptr);
  ASSERT_EQ(Modifier(198, 9), nullptr);
  ASSERT_EQ(Creer(4), nullptr);
  EXPECT_EQ(xi->Fichier->Verifier(nullptr), nullptr);
  OctetsV abime = Disque();
  abime[198 + 1] = 0x11;
  outils::EcrireDisque(chemin, abime);
  const auto textes = outils::TextesDe(xi->Fichier->Verifier(nullptr));
  EXPECT_NE(std::find(textes.begin(), textes.end(), "Articles différents"_cp), textes.end());
  EXPECT_NE(std::find(textes.begin(), textes.end(), "Donnee = .PAY; Position = 198"), textes.end());
}

TEST_F(TableXiReseau, UnFichierPlusCourtQuUnEmplacementSeLitVideEtSeSignaleALaVerification) {
  Charger(OctetsV(10, 0xFF));
  EXPECT_EQ(xi->NombreArticles(), 0);
  EXPECT_EQ(xi->PositionsLibres.Nombre(), 0);
  const auto textes = outils::TextesDe(xi->Fichier->Verifier(nullptr));
  EXPECT_NE(std::find(textes.begin(), textes.end(), "TNetXi.VerifierEntete : Fin de fichier atteinte prématurément"_cp),
            textes.end());
}

// --- once the file is loaded

namespace {

struct CasChargement {
  const char* nom;
  std::optional<std::uint8_t> etat;  // a state of the base while the file is read
  bool partage;                      // the file holds another datum after the table
  bool routineEchoue;                // the module's after-load routine fails
  int chargements;                   // EvenementFichierCharge, and the routine run as many times
  bool erreur;
};

void PrintTo(const CasChargement& cas, std::ostream* os) { *os << cas.nom; }

class ApresChargement : public TableXiReseau, public ::testing::WithParamInterface<CasChargement> {};

// A table alone in its file is loaded once read, unless the base is loaded
// from a stream (it is whole only at the end); each record read is told.
TEST_P(ApresChargement, LeFichierDUneTableSeuleEstAnnonceChargeUneFois) {
  const CasChargement& cas = GetParam();
  int routines = 0, articles = 0;
  procedures.ProcApresChargement = [&] {
    ++routines;
    return cas.routineEchoue;
  };
  procedures.ProcApresLectureArticle = [&](const std::uint8_t* forme, std::uint8_t* article) {
    EXPECT_EQ(forme[0], article[offsetof(Article, Forme)]);
    ++articles;
  };
  xi->DefinirProcedures(procedures);
  TDonneeOctets autre("Autre", {});
  if (cas.partage) base.FichierPourDonnee(".PAY", nullptr, &autre);
  if (cas.etat) base.ActiverEtat(*cas.etat);
  outils::TJournal journal;
  xi->Abonner(&journal, {EvenementFichierCharge, EvenementArticleLu});
  outils::EcrireDisque(chemin, Fichier({Forme(1), Vide(), Forme(2), Forme(3)}));

  const auto textes = outils::TextesDe(xi->Fichier->Lire(nullptr, true));

  EXPECT_EQ(articles, 3) << "each record read, not the free slot";
  EXPECT_EQ(std::count(journal.Ids.begin(), journal.Ids.end(), EvenementArticleLu), 3);
  EXPECT_EQ(std::count(journal.Ids.begin(), journal.Ids.end(), EvenementFichierCharge), cas.chargements);
  if (cas.chargements) {
    EXPECT_EQ(journal.Ids.back(), EvenementFichierCharge) << "once every record is in";
  }
  EXPECT_EQ(routines, cas.chargements);
  EXPECT_EQ(std::count(textes.begin(), textes.end(), "TNetXi.FaireApresChargementFichier : .PAY : erreur"),
            cas.erreur ? 1 : 0);
  EXPECT_EQ(xi->NombreArticles(), 3);
  xi->Desabonner(&journal);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ApresChargement,
    ::testing::Values(CasChargement{"SeuleDansSonFichier", std::nullopt, false, false, 1, false},
                      CasChargement{"RoutineEnEchecRapportee", std::nullopt, false, true, 1, true},
                      CasChargement{"FusionChargeeAussi", 5, false, false, 1, false},
                      CasChargement{"ChargeeDepuisUnFlux", 7, false, false, 0, false},
                      CasChargement{"FichierPartage", std::nullopt, true, false, 0, false}),
    [](const auto& info) { return std::string(info.param.nom); });

// --- numbering and the sections of the modules' own classes

// A section of a module's own class, as CreerNetXi makes it.
class TNetXiModule : public TNetXi {
  VR_CLASSE_DECLARER(TNetXiModule, TNetXi)
  using TNetXi::TNetXi;
};

// Records of this table keep their second key in their file form.
struct ArticleCle {
  std::int32_t Identifiant;
  std::uint32_t Cle;
  std::uint8_t Valeur;
};

class NumerotationXi : public ::testing::Test {
 protected:
  NumerotationXi() {
    ReinitialiserGlobalesBase();
    XiCreerTable(table, -1, sizeof(ArticleCle), 0);
    // Changes are kept in memory: nothing here is about the file.
    base.Controle().SetLireParametresAuVerrouillage(false);
  }
  ~NumerotationXi() override {
    base.ViderTables();
    XiDetruireTable(table);
    ReinitialiserGlobalesBase();
  }
  std::unique_ptr<TNetXiModule> Section(bool numerotation) {
    auto section = CreerNetXi<TNetXiModule>(base, &table, 5, ".NUM", numerotation);
    TProceduresNetXi p;
    p.ProcConvertionNetXiToXi = [](const std::uint8_t* s, std::uint8_t* d, std::int32_t, TypeGenreModif) {
      std::memcpy(d + offsetof(ArticleCle, Cle), s, 5);
      return true;
    };
    section->DefinirProcedures(std::move(p));
    return section;
  }
  // A record created with this second key in its buffer: the key it got.
  std::uint32_t Creer(TNetXi& section, std::uint32_t cle) {
    std::memset(table, 0, sizeof(ArticleCle));
    EcrirePetitBoutiste<std::uint32_t>(table + offsetof(ArticleCle, Cle), cle);
    EXPECT_EQ(section.Creer(), nullptr);
    return section.CleCourante();
  }

  TNetBase base{TypeVersion::De("Base", 1)};
  TypeTableXi table = nullptr;
};

TEST_F(NumerotationXi, SectionDeLaClasseDonneeRangeeParmiLesTablesDeLaBase) {
  TDonneeOctets avant(".AVT", {});
  base.EnregistrerDonnee(&avant);
  auto section = Section(false);
  EXPECT_EQ(section->ClassName(), "TNetXiModule");
  EXPECT_EQ(base.DonneeParNom(".NUM"), section.get());
  EXPECT_EQ(section->Numero, 0) << "its position among the tables";
  ASSERT_NE(section->Fichier, nullptr);
  EXPECT_EQ(section->Fichier->Extension(), ".NUM");
  EXPECT_EQ(section->ControleBase(), static_cast<IControleBase*>(&base.Controle()));
}

struct CasNumerotation {
  const char* nom;
  bool demandee, permise;
  std::vector<std::uint32_t> cles;  // the keys the two records created get
  std::uint32_t derniere;
};

void PrintTo(const CasNumerotation& cas, std::ostream* os) { *os << cas.nom; }

class Numerotation : public NumerotationXi, public ::testing::WithParamInterface<CasNumerotation> {};

// The buffers hold the keys 50, then 20; the numbering starts after 7.
TEST_P(Numerotation, SeuleUneBaseQuiLePermetNumeroteLesArticlesCrees) {
  const CasNumerotation& cas = GetParam();
  base.NumerotationPermise = cas.permise;
  auto section = Section(cas.demandee);
  section->DerniereCle = 7;
  EXPECT_EQ(section->Numerotation, cas.demandee && cas.permise);
  const std::uint32_t premiere = Creer(*section, 50);
  EXPECT_EQ((std::vector<std::uint32_t>{premiere, Creer(*section, 20)}), cas.cles);
  EXPECT_EQ(section->DerniereCle, cas.derniere);
}

INSTANTIATE_TEST_SUITE_P(Cas, Numerotation,
                         ::testing::Values(CasNumerotation{"DemandeeEtPermise", true, true, {8, 9}, 9},
                                           CasNumerotation{"DemandeeNonPermise", true, false, {50, 20}, 50},
                                           CasNumerotation{"PermiseNonDemandee", false, true, {50, 20}, 50}),
                         [](const auto& info) { return std::string(info.param.nom); });

// The highest key read counts, compared unsigned; freeing the table starts
// the numbering again.
TEST_F(NumerotationXi, LaLecturePorteLaDerniereCleAuPlusHautLuNonSigne) {
  base.NumerotationPermise = true;
  TDossierTemporaire dossier;
  ASSERT_TRUE(base.Renommer(dossier.Chemin() + "/Base.SMP", false));
  auto section = Section(true);
  outils::EcrireDisque(dossier.Chemin() + "/Base.NUM", Octets({"FF FF FF FF FF", "05 00 00 00 01",
                                                              "00 00 00 80 02", "09 00 00 00 03"}));
  ASSERT_EQ(section->Fichier->Lire(nullptr, true), nullptr);
  EXPECT_EQ(section->DerniereCle, 0x80000000u);
  EXPECT_EQ(Creer(*section, 0), 0x80000001u);
  section->Liberer();
  EXPECT_EQ(section->DerniereCle, 0u);
  table = nullptr;  // freed with the section's Liberer
}

// Each version declares its section afresh, as the planning base does.
class TBaseSections : public TNetBase {
  VR_CLASSE_DECLARER(TBaseSections, TNetBase)
  explicit TBaseSections(TypeTableXi* table) : TNetBase(TypeVersion::De("Base", 6, 0, 7)), table_(table) {
    NumerotationPermise = true;
  }
  std::vector<std::unique_ptr<TNetXi>> Sections;

 protected:
  void DeclarerTables(const TypeVersion&) override {
    Sections.push_back(CreerNetXi(*this, table_, 5, ".NUM", false));
  }

 private:
  TypeTableXi* table_;
};

TEST_F(NumerotationXi, LaNumerotationPasseALaSectionDeLaNouvelleVersion) {
  TBaseSections sections(&table);
  sections.ChangerVersion(TypeVersion::De("Base", 5, 1, 0));
  ASSERT_EQ(sections.Sections.size(), 1u);
  sections.Sections[0]->Numerotation = true;
  sections.Sections[0]->DerniereCle = 41;
  sections.ChangerVersion(TypeVersion::De("Base", 6, 0, 7));
  ASSERT_EQ(sections.Sections.size(), 2u);
  EXPECT_EQ(sections.Tables(), std::vector<TCustomNetTable*>{sections.Sections[1].get()});
  EXPECT_TRUE(sections.Sections[1]->Numerotation);
  EXPECT_EQ(sections.Sections[1]->DerniereCle, 41u);
  sections.ViderTables();
}

VR_CLASSE_IMPL(TNetXiModule)
VR_CLASSE_IMPL(TBaseSections)

}  // namespace

// --- identifiers and record numbers

TEST_F(TableXiReseau, LesIdentifiantsDesNumerosExistantsSEmballentDansLOrdreDonne) {
  Charger(Fichier({Forme(1), Forme(2), Forme(3)}));
  ASSERT_EQ(Detruire(132), nullptr);
  // Records 1 and 3 hold slots 66 and 198; record 2 is gone.
  const std::vector<TNumeroArticle> numeros{TNumeroArticle(3), TNumeroArticle(2), TNumeroArticle(1)};
  EXPECT_EQ(EmballerIdentifiantsXi(*xi, numeros), Octets({"02 00 00 00 C6 00 00 00 42 00 00 00"}));
  std::vector<TNumeroArticle> lus;
  // 132 is no record's any more, and is left out; the buffer is still read whole.
  const OctetsV tampon = Octets({"03 00 00 00 42 00 00 00 84 00 00 00 C6 00 00 00 FF"});
  EXPECT_EQ(DeballerIdentifiantsXi(*xi, tampon, lus), 16u);
  EXPECT_EQ(lus, (std::vector<TNumeroArticle>{TNumeroArticle(1), TNumeroArticle(3)}));
}

// --- a real server and its clients on loopback

namespace {

constexpr std::uint32_t kCodeModification = 0x80280100;

// A desktop client, logged in, that keeps the payload of every change,
// every pack of changes and every answer it receives, in order.
struct ClientModifications {
  ClientModifications(TBoucleMessages& boucle, std::uint16_t port) : tcp(nullptr, &boucle) {
    tcp.AdresseServeur = "127.0.0.1";
    tcp.PortServeur = IntToStr(port);
    tcp.RemplirHostClient = {[](void*, TypeEnvoiHostClient& h) { h.GenreProcess = GP_Client; }, nullptr};
    tcp.SurReceptionHostServeur = {[](void* d, std::int32_t, const TypeEnvoiHostServeur&) {
                                     static_cast<ClientModifications*>(d)->hostServeurRecu = true;
                                     return true;
                                   },
                                   this};
    tcp.OnReceptionReponseRequete = {[](void* d, std::int32_t, const std::uint8_t* o, std::int32_t n) {
                                       static_cast<ClientModifications*>(d)->reponses.emplace_back(o, o + n);
                                     },
                                     this};
    auto recevoir = +[](void* d, const sockaddr_in&, const TypeInfosEchange&, std::int32_t n, const std::uint8_t* o,
                        std::int32_t code) {
      auto* client = static_cast<ClientModifications*>(d);
      (code == CM_ENVOYER_ORDRE_MODIF ? client->modifications : client->paquets).emplace_back(o, o + n);
      return true;
    };
    tcp.EnregistrerMessage(CM_ENVOYER_ORDRE_MODIF, "CM_ENVOYER_ORDRE_MODIF", recevoir, this, 9, -1);
    tcp.EnregistrerMessage(CM_ENVOYER_ORDRES_MODIFS, "CM_ENVOYER_ORDRES_MODIFS", recevoir, this, 0, -1);
  }

  TCommunicationTcpClient tcp;
  std::vector<OctetsV> modifications, paquets, reponses;
  bool hostServeurRecu = false;
};

}  // namespace

class TableXiServie : public TableXiReseau {
 protected:
  void SetUp() override {
    DefinirBoucleCourante(&boucle);
    serveurDonnees = std::make_unique<TSvServeurDonnees>(nullptr, &boucle);
    serveurDonnees->UdpVoulu = false;
    serveurDonnees->Tcp()->AdresseLocale = "127.0.0.1";
    serveurDonnees->SurConnexionServeur = [this](TSvClientServeur*, std::int32_t n, std::int32_t) {
      connexions.push_back(n);
    };
    serveurDonnees->OnExecutionRequete = [this](TSvClientServeur*, std::int32_t n, std::uint32_t requete,
                                                std::uint32_t valeur, const std::uint8_t* p, std::uint32_t taille) {
      TraiterRequeteRecue(n, requete, valeur, p, taille, commande);
    };
    contexte->ServeurDonneesCourant = serveurDonnees.get();
    serveurDonnees->Activer();
    ASSERT_TRUE(serveurDonnees->TcpActif());
  }
  void TearDown() override {
    clients.clear();
    serveurDonnees.reset();
    DefinirBoucleCourante(nullptr);
  }

  bool Attendre(const std::function<bool()>& condition) { return tcp_test::Pomper(boucle, condition); }

  ClientModifications& Connecter(const char* code) {
    clients.push_back(std::make_unique<ClientModifications>(boucle, serveurDonnees->TcpServeur()->PortEcoute()));
    ClientModifications& c = *clients.back();
    const std::size_t avant = connexions.size();
    EXPECT_TRUE(c.tcp.Activer());
    EXPECT_TRUE(Attendre([&] { return connexions.size() > avant; }));
    const std::int32_t n = connexions.back();
    serveurDonnees->TcpServeur()->EnvoyerIdentConnexion(n, 0, n);
    EXPECT_TRUE(Attendre([&] {
      return c.tcp.IdentConnexion == n && serveurDonnees->TcpServeur()->ChercherClient(n) && c.hostServeurRecu;
    }));
    TypeReglageCryptage chiffre;
    chiffre.Mode = 2;
    chiffre.DefinirCle("cle " + std::to_string(n));
    TypeClient& client = ClientCourant(serveurDonnees->TableClients());
    client.EtatLogin = AutoriseModif;
    client.CodeUtilisateur = std::string_view(code);
    client.CryptageEnvoi = chiffre;
    client.CryptageReception = chiffre;
    serveurDonnees->TcpServeur()->ModifierClientCourant(false);
    c.tcp.ReglageEnvoi = chiffre;
    c.tcp.ReglageReception = chiffre;
    return c;
  }

  void Requete(ClientModifications& c) { c.tcp.EnvoyerRequete(c.tcp.DestinataireConnexion(0), kCodeModification, 0, {}); }

  THorlogeManuelle horloge{EncoderDateHeure(2026, 12, 16, 10, 0, 0), 1000000};
  TBoucleMessages boucle{horloge};
  std::unique_ptr<TSvServeurDonnees> serveurDonnees;
  std::vector<std::unique_ptr<ClientModifications>> clients;
  std::vector<std::int32_t> connexions;
  TExecuterCommande commande;
};

// The entries of a pack, each checked against the length that carries it:
// the pack must end exactly after the last.
std::vector<OctetsV> EntreesDuPaquet(const OctetsV& paquet) {
  std::vector<OctetsV> entrees;
  std::size_t position = 0;
  while (paquet.size() - position >= 4) {
    const auto longueur = std::size_t(LirePetitBoutiste<std::int32_t>(paquet.data() + position));
    EXPECT_LE(longueur, paquet.size() - position - 4);
    if (longueur > paquet.size() - position - 4) break;
    entrees.emplace_back(paquet.begin() + std::ptrdiff_t(position + 4),
                         paquet.begin() + std::ptrdiff_t(position + 4 + longueur));
    position += 4 + longueur;
  }
  EXPECT_EQ(position, paquet.size());
  return entrees;
}

TEST_F(TableXiServie, ChaqueChangementDUneRequeteEcritSonEmplacementEtArriveAuxClients) {
  Charger(Fichier({}));
  ClientModifications& a = Connecter("AAA");
  ClientModifications& b = Connecter("BBB");
  commande = [this](std::uint32_t code, std::uint32_t, std::uint32_t, const std::uint8_t*) {
    TCommandeEnCours enCours(code);
    EXPECT_EQ(Creer(4), nullptr);
    EXPECT_EQ(Creer(5), nullptr);
    EXPECT_EQ(Modifier(66, 6), nullptr);
    const std::vector<TNumeroArticle> crees{TNumeroArticle(1), TNumeroArticle(2)};
    RepondreRequete(code, 1, EmballerIdentifiantsXi(*xi, crees), false);
    return true;
  };
  Requete(a);
  ASSERT_TRUE(Attendre([&] { return !a.reponses.empty() && b.modifications.size() == 3; }));
  const std::vector<OctetsV> attendues{Concat(Octets({"00 00 00 00 00 42 00 00 00"}), Forme(4)),
                                       Concat(Octets({"00 00 00 00 00 84 00 00 00"}), Forme(5)),
                                       Concat(Octets({"01 00 00 00 00 42 00 00 00"}), Forme(6))};
  EXPECT_EQ(a.modifications, attendues);
  EXPECT_EQ(b.modifications, attendues);
  ASSERT_EQ(a.reponses.size(), 1u);
  EXPECT_EQ(a.reponses[0], Octets({"01 02 00 00 00 42 00 00 00 84 00 00 00"}));
  // The count is the number of identifiers that follow it.
  EXPECT_EQ(LirePetitBoutiste<std::int32_t>(a.reponses[0].data() + 1), std::int32_t(a.reponses[0].size() - 5) / 4);
  EXPECT_EQ(Disque(), Fichier({Forme(6), Forme(5)}));

  // A second request: the freed slot goes to the next record, and the
  // clients learn both in order.
  commande = [this](std::uint32_t code, std::uint32_t, std::uint32_t, const std::uint8_t*) {
    TCommandeEnCours enCours(code);
    EXPECT_EQ(Detruire(66), nullptr);
    EXPECT_EQ(Creer(7), nullptr);
    return true;
  };
  Requete(a);
  ASSERT_TRUE(Attendre([&] { return a.reponses.size() == 2 && b.modifications.size() == 5; }));
  EXPECT_EQ(b.modifications[3], Concat(Octets({"02 00 00 00 00 42 00 00 00"}), Vide()));
  EXPECT_EQ(b.modifications[4], Concat(Octets({"00 00 00 00 00 42 00 00 00"}), Forme(7)));
  EXPECT_EQ(Disque(), Fichier({Forme(7), Forme(5)}));
}

// Under a lock that groups by packs, the 21st change sends the 10 oldest;
// the answer sends the rest first.
TEST_F(TableXiServie, SousUnVerrouLesChangementsPartentEnPaquetsDeDixAvantLaReponse) {
  Charger(Fichier({}));
  ClientModifications& a = Connecter("AAA");
  ClientModifications& b = Connecter("BBB");
  commande = [this](std::uint32_t code, std::uint32_t, std::uint32_t, const std::uint8_t*) {
    TCommandeEnCours enCours(code);
    base.Controle().Verrouiller(true, 1, DiffusionParPaquets);
    for (std::uint8_t v = 1; v <= 21; ++v) EXPECT_EQ(Creer(v), nullptr);
    RepondreRequete(code, 1, {}, false);
    base.Controle().Deverrouiller(false);
    return true;
  };
  Requete(a);
  ASSERT_TRUE(Attendre([&] { return !a.reponses.empty() && b.paquets.size() == 3; }));
  EXPECT_TRUE(b.modifications.empty());
  std::vector<std::size_t> tailles;
  std::uint8_t valeur = 0;
  for (const OctetsV& paquet : b.paquets) {
    const auto entrees = EntreesDuPaquet(paquet);
    tailles.push_back(entrees.size());
    for (const OctetsV& entree : entrees) {
      ++valeur;
      OctetsV tete(9, 0);
      EcrirePetitBoutiste<std::int32_t>(tete.data() + 5, 66 * valeur);
      EXPECT_EQ(entree, Concat(tete, Forme(valeur)));
    }
  }
  EXPECT_EQ(tailles, (std::vector<std::size_t>{10, 10, 1}));
  EXPECT_EQ(a.paquets, b.paquets);
  EXPECT_EQ(Disque().size(), std::size_t(22 * L));
}
