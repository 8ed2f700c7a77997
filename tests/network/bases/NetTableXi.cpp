// A planning table as a section of its base: each change goes to its slot
// of the table file and to the clients, slots are handed out without ever
// landing on a live record, a change that cannot be made changes nothing,
// and a save keeps the identifiers the clients hold.
#include "network/bases/NetTableXi.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OutilsBases.h"
#include "network/transport/CommunicationTcpClient.h"
#include "network/sessions/ContexteRequete.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "network/ServeurEnBoucle.h"
#include "network/SupportTcp.h"
#include "network/sessions/SvServeur.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/FichierReseau.h"
#include "network/bases/NetFichier.h"
#include "network/bases/NetGlobales.h"
#include "kernel/system/Dialogues.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/loop/Horloge.h"
#include "platform/rtl/Flux.h"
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
// Bytes 1 to 4 of a file form carry the record's second key.
OctetsV Forme(std::uint8_t valeur, std::uint32_t cle) {
  OctetsV f = Forme(valeur);
  EcrirePetitBoutiste<std::uint32_t>(f.data() + 1, cle);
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

// The engine table of the records, by identifier on key 1.
void CreerTableArticles(TypeTableXi& table) {
  XiCreerTable(table, -1, sizeof(Article), 1);
  XiDefinirCle(table, 1, false, {{offsetof(Article, Identifiant), 4, &ComparerEntiers}});
}

// The record's form is its file form, whose bytes 1 to 4 are its second
// key; the hooks around a change received note the kind and the value.
TProceduresNetXi ProceduresArticles(TypeTableXi& table, std::vector<std::string>* journal) {
  TProceduresNetXi p;
  p.ProcConvertionNetXiToXi = [](const std::uint8_t* s, std::uint8_t* d, std::int32_t, TypeGenreModif) {
    if (s[0] == kInconvertible) return false;
    std::memcpy(d + offsetof(Article, Forme), s, L);
    std::memcpy(d + offsetof(Article, Cle), s + 1, 4);
    return true;
  };
  p.ProcConvertionXiToNetXi = [](const std::uint8_t* s, std::uint8_t* d, std::int32_t, TypeGenreModif) {
    if (s[offsetof(Article, Forme)] == kInconvertible) return false;
    std::memcpy(d, s + offsetof(Article, Forme), L);
    std::memcpy(d + 1, s + offsetof(Article, Cle), 4);
    return true;
  };
  p.ProcAllerAIdentifiant = [&table](TIdentifiant identifiant) {
    EcrirePetitBoutiste<std::int32_t>(table, identifiant.Valeur);
    return XiRechercher(table, 1) > 0 && StatutXi == 1;
  };
  p.ProcAllerACle = [&table](TCleArticle cle) {
    for (bool b = XiAccederAuPremier(table, 0); b; b = XiAccederAuSuivant(table, 0))
      if (LirePetitBoutiste<std::uint32_t>(table + offsetof(Article, Cle)) == cle.Valeur) return true;
    return false;
  };
  if (journal) {
    const auto note = [journal](const char* quand) {
      return [journal, quand](const std::uint8_t* forme, std::uint8_t*, TypeGenreModif genre) {
        journal->push_back(std::string(quand) + " " + std::to_string(genre) + " " + std::to_string(forme[0]));
      };
    };
    p.ProcAvantApplication = note("avant");
    p.ProcApresApplication = note("apres");
  }
  return p;
}

// A record as (identifier, value, second key).
struct Ligne {
  std::int32_t identifiant;
  std::uint8_t valeur;
  std::uint32_t cle;
  bool operator==(const Ligne&) const = default;
  friend void PrintTo(const Ligne& l, std::ostream* os) {
    *os << "{" << l.identifiant << ", " << int(l.valeur) << ", " << l.cle << "}";
  }
};

// The records in record-number order.
std::vector<Ligne> LignesDe(TypeTableXi table, TNetXi& xi) {
  std::vector<Ligne> lignes;
  TPositionSauvee garde(table);
  for (bool b = XiAccederAuPremier(table, 0); b; b = XiAccederAuSuivant(table, 0))
    lignes.push_back({xi.IdentifiantCourant().Valeur, table[offsetof(Article, Forme)],
                      LirePetitBoutiste<std::uint32_t>(table + offsetof(Article, Cle))});
  return lignes;
}

}  // namespace

// One table of 66-byte slots (".PAY") in a base named Base, in a fresh folder;
// its records keep their file form as it stands after two header words.
class TableXiReseau : public ::testing::Test {
 public:
  TableXiReseau() {
    ReinitialiserGlobalesBase();
    contexte->ServeurDonneesCourant = &serveur;
    CreerTableArticles(table);
    procedures = ProceduresArticles(table, &journal);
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

  std::vector<Ligne> Lignes() { return LignesDe(table, *xi); }
  std::vector<std::uint32_t> Libres() {
    std::vector<std::uint32_t> libres;
    for (std::int32_t i = 1; i <= xi->PositionsLibres.Nombre(); ++i) libres.push_back(xi->PositionsLibres.Element(i));
    return libres;
  }

  TContexteRequeteLocal contexte;
  ServeurEssai serveur;
  // The module's routines, which a test may change and give again.
  TProceduresNetXi procedures;
  std::vector<std::string> journal;
  TDossierTemporaire dossier;
  TNetBase base{TypeVersion::De("Base", 1)};
  TypeTableXi table = nullptr;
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

// The table's file stays open between changes: it must not keep the file's
// lock (another opening takes it), nor write to a file that is no longer the
// one at the name (a save renames a new file over it; a removed file is an
// error, as it was to open), and a lock held elsewhere still makes the
// change wait and fail without touching the file.
TEST_F(TableXiReseau, EntreDeuxChangementsLeFichierEstLibreEtCeluiDuNomEstEcrit) {
  Charger(Fichier({Forme(1), Forme(2), Forme(3)}));
  ASSERT_EQ(Modifier(132, 9), nullptr);
  EXPECT_EQ(Disque(), Fichier({Forme(1), Forme(9), Forme(3)}));
  { TFileStream autre(chemin, std::uint16_t(fmOpenReadWrite | fmShareExclusive)); }

  outils::EcrireDisque(chemin + ".nouveau", Fichier({Forme(4), Forme(5), Forme(6)}));
  std::filesystem::rename(chemin + ".nouveau", chemin);
  ASSERT_EQ(Modifier(66, 8), nullptr);
  EXPECT_EQ(Disque(), Fichier({Forme(8), Forme(5), Forme(6)}));

  {
    TFileStream autre(chemin, std::uint16_t(fmOpenRead | fmShareExclusive));
    std::unique_ptr<TErreur> erreur(Modifier(198, 7));
    EXPECT_NE(erreur, nullptr);
  }
  EXPECT_EQ(Disque(), Fichier({Forme(8), Forme(5), Forme(6)}));
  ASSERT_EQ(Modifier(198, 7), nullptr);
  EXPECT_EQ(Disque(), Fichier({Forme(8), Forme(5), Forme(7)}));

  std::filesystem::remove(chemin);
  std::unique_ptr<TErreur> erreur(Modifier(66, 1));
  EXPECT_NE(erreur, nullptr);
  EXPECT_FALSE(std::filesystem::exists(chemin));
}

// The file kept open between changes is made again in place (the same file
// at the same name) to another length: the next change finds it so and
// writes the empty record at its head again, whatever the file holds there.
struct CasFichierRefait {
  const char* nom;
  OctetsV refait;  // the file's bytes once made again
  std::int32_t identifiant;
  std::uint8_t valeur;
  OctetsV attendu;
};

void PrintTo(const CasFichierRefait& cas, std::ostream* os) { *os << cas.nom; }

class FichierRefaitEnPlace : public TableXiReseau, public ::testing::WithParamInterface<CasFichierRefait> {};

TEST_P(FichierRefaitEnPlace, LeChangementSuivantRecritLeVideEnTete) {
  const CasFichierRefait& cas = GetParam();
  Charger(Fichier({Forme(1), Forme(2), Forme(3)}));
  ASSERT_EQ(Modifier(132, 9), nullptr);
  ASSERT_EQ(Disque(), Fichier({Forme(1), Forme(9), Forme(3)}));
  outils::EcrireDisque(chemin, cas.refait);
  ASSERT_EQ(Modifier(cas.identifiant, cas.valeur), nullptr);
  EXPECT_EQ(Disque(), cas.attendu);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, FichierRefaitEnPlace,
    ::testing::Values(CasFichierRefait{"Vide", {}, 66, 8, Fichier({Forme(8)})},
                      CasFichierRefait{"CoupeDansLeVide", OctetsV(30, 0xFF), 198, 7,
                                       Concat(Concat(Fichier({OctetsV(L, 0)}), OctetsV(L, 0)), Forme(7))},
                      CasFichierRefait{"PlusLongLeVideAbime",
                                       Concat(OctetsV(L, 0x11), Fichier({Forme(4), Forme(5), Forme(6)})), 66, 8,
                                       Concat(Fichier({Forme(8), Forme(4), Forme(5)}), Forme(6))}),
    [](const auto& info) { return std::string(info.param.nom); });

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
// become the table file (into another formatter, or a save that failed,
// alone or as a part of a save of its base) leaves them, and the free
// slots, as the disk file has them.
struct CasEcritureEntiere {
  const char* nom;
  bool dansUnFlux;
  std::optional<fichiers::TEtape> echec;
  OctetsV fichier;  // after the record of value 2 became 9
  bool dansLaBase = false;  // within a save of the base (the file's write is prepared, then published)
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
    if (cas.dansLaBase) base.DebuterEnregistrement();
    xi->Fichier->Ecrire(cas.dansUnFlux ? flux.get() : nullptr);
    if (cas.dansLaBase) std::unique_ptr<TErreur>(base.TerminerEnregistrement(true));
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
        CasEcritureEntiere{"Enregistre", false, std::nullopt, Fichier({Forme(9), Forme(3)})},
        // The next files of a save of the base refer to the new layout at
        // once; it is given back when the save is not made.
        CasEcritureEntiere{"SauvegardeDeLaBaseSansJournal", false, fichiers::TEtape::Renommage,
                           Fichier({Vide(), Forme(9), Forme(3)}), true},
        CasEcritureEntiere{"SauvegardeDeLaBaseNonSynchronisee", false, fichiers::TEtape::SynchronisationDossier,
                           Fichier({Vide(), Forme(9), Forme(3)}), true},
        CasEcritureEntiere{"SauvegardeDeLaBaseFaite", false, std::nullopt, Fichier({Forme(9), Forme(3)}), true}),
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

// A whole write: a record whose conversion is cancelled is skipped and
// reported once; any other conversion error stops the write and is the one
// answered, without losing what was gathered before it.
namespace {

// A section of a module's own class, as CreerNetXi makes it: routines given
// to it are not taken, so it converts its records through its own overrides.
class TNetXiModule : public TNetXi {
  VR_CLASSE_DECLARER(TNetXiModule, TNetXi)
  using TNetXi::TNetXi;

  TConvertisseurNetXi VersMemoire, VersFichier;

 protected:
  TErreur* DeserialiserArticle(const std::uint8_t* forme, std::uint8_t* article, TypeGenreModif genre) override {
    return VersMemoire && VersMemoire(forme, article, 0, genre) ? nullptr : new TErreur("lecture refusée"_cp);
  }
  TErreur* SerialiserArticle(const std::uint8_t* article, std::uint8_t* forme, TypeGenreModif genre) override {
    return VersFichier && VersFichier(article, forme, 0, genre) ? nullptr : new TErreur("écriture refusée"_cp);
  }
};

constexpr std::uint8_t kAnnule = 0xCA, kRefuse = 0xBB;

class TNetXiAnnulable : public TNetXiModule {
  VR_CLASSE_DECLARER(TNetXiAnnulable, TNetXiModule)
  using TNetXiModule::TNetXiModule;

 protected:
  TErreur* SerialiserArticle(const std::uint8_t* article, std::uint8_t* forme, TypeGenreModif genre) override {
    const std::uint8_t valeur = article[offsetof(Article, Forme)];
    if (valeur == kAnnule) return new TErreurAnnulation("annulé"_cp);
    if (valeur == kRefuse) return new TErreur("refusé"_cp);
    return TNetXiModule::SerialiserArticle(article, forme, genre);
  }
};

}  // namespace

struct CasEcritureAnnulee {
  const char* nom;
  bool clients;
  std::vector<std::uint8_t> valeurs;
  std::optional<OctetsV> octets;
  std::vector<String> textes;
};

void PrintTo(const CasEcritureAnnulee& cas, std::ostream* os) { *os << cas.nom; }

class EcritureAnnulee : public TableXiReseau, public ::testing::WithParamInterface<CasEcritureAnnulee> {};

TEST_P(EcritureAnnulee, UnArticleAnnuleEstSauteUneAutreErreurArrete) {
  const CasEcritureAnnulee& cas = GetParam();
  xi.reset();
  auto annulable = std::make_unique<TNetXiAnnulable>(&base, &table, L, ".PAY", &base.Controle());
  annulable->VersMemoire = procedures.ProcConvertionNetXiToXi;
  annulable->VersFichier = procedures.ProcConvertionXiToNetXi;
  xi = std::move(annulable);
  base.FichierPourDonnee(".PAY", nullptr, xi.get());
  serveur.clients = cas.clients;
  OctetsV fichier = Vide();
  for (std::uint8_t v : cas.valeurs) fichier = Concat(fichier, Forme(v));
  Charger(fichier);
  auto* memoire = new TMemoryStream;
  auto flux = TFichierReseau::CreateSurFlux(memoire, TClasseFormatter::De<TBinaryFormatter>(), true);
  std::unique_ptr<TErreur> erreur(xi->Fichier->Ecrire(flux.get()));
  const auto textes = outils::TextesDe(erreur.get());
  for (const String& texte : cas.textes)
    EXPECT_NE(std::find(textes.begin(), textes.end(), texte), textes.end()) << texte;
  if (cas.octets) {
    EXPECT_EQ(OctetsV(memoire->Memory(), memoire->Memory() + memoire->Size()), *cas.octets);
  } else {
    EXPECT_EQ(std::find(textes.begin(), textes.end(), "Au moins un article a été ignoré."_cp), textes.end());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cas, EcritureAnnulee,
    ::testing::Values(
        CasEcritureAnnulee{"SansClientLAnnuleNePrendPasDEmplacement", false, {1, kAnnule, 3, kAnnule},
                           Fichier({Forme(1), Forme(3)}), {"Au moins un article a été ignoré."_cp, "annulé"_cp}},
        CasEcritureAnnulee{"AvecClientsLAnnuleGardeSonEmplacementVide", true, {1, kAnnule, 3},
                           Fichier({Forme(1), Vide(), Forme(3)}), {"Au moins un article a été ignoré."_cp, "annulé"_cp}},
        CasEcritureAnnulee{"SansClientUneAutreErreurArrete", false, {kAnnule, kRefuse, 3}, std::nullopt,
                           {"refusé"_cp}},
        CasEcritureAnnulee{"AvecClientsUneAutreErreurArrete", true, {kAnnule, kRefuse, 3}, std::nullopt,
                           {"refusé"_cp}}),
    [](const auto& info) { return std::string(info.param.nom); });

// --- merge into another table

namespace {

// Notes the value of each record merged into it (current in its source) and
// refuses the value it is told to.
class TTableCibleFusion : public TCustomNetTable {
  VR_CLASSE_DECLARER(TTableCibleFusion, TCustomNetTable)
  TTableCibleFusion() : TCustomNetTable(nullptr, ".CIB", 4) {}

  TErreur* FusionnerArticle(TCustomNetTable& source, TParametresFusion& parametres) override {
    EXPECT_EQ(&source, parametres.Source);
    const std::uint8_t valeur = static_cast<TNetXi&>(source).Table()[offsetof(Article, Forme)];
    Vues.push_back(valeur);
    return Refus == valeur ? new TErreur("refusé "_cp + std::to_string(valeur)) : nullptr;
  }

  std::vector<std::uint8_t> Vues;
  std::optional<std::uint8_t> Refus;
};

}  // namespace

struct CasFusionXi {
  const char* nom;
  std::optional<std::uint8_t> refus;
  bool erreurAvant;  // the parameters already hold an error of the merge
  std::vector<std::uint8_t> vues;
  std::vector<String> textes;
};

void PrintTo(const CasFusionXi& cas, std::ostream* os) { *os << cas.nom; }

class FusionXi : public TableXiReseau, public ::testing::WithParamInterface<CasFusionXi> {};

// Records 1 (value 1) and 2 (value 3) read from the file, record 3 (value 2)
// created after: the walk follows the record numbers, not the slots nor the
// values.
TEST_P(FusionXi, ChaqueArticleParNumeroJusquAuPremierRefus) {
  const CasFusionXi& cas = GetParam();
  Charger(Fichier({Forme(1), Vide(), Forme(3)}));
  ASSERT_EQ(Creer(2), nullptr);
  ASSERT_TRUE(xi->AllerAIdentifiant(TIdentifiant(198)));
  TTableCibleFusion cible;
  cible.Refus = cas.refus;
  TParametresFusion parametres(1, xi.get(), &cible);
  if (cas.erreurAvant) AjouterErreurFusion(parametres, new TErreur("doublon"));

  std::unique_ptr<TErreur> erreur(xi->Fusionner(parametres));

  EXPECT_EQ(erreur.get(), parametres.Erreur);
  EXPECT_EQ(cible.Vues, cas.vues);
  EXPECT_EQ(outils::TextesDe(erreur.get()), cas.textes);
  EXPECT_EQ(xi->IdentifiantCourant(), TIdentifiant(198)) << "the current record is kept";
}

INSTANTIATE_TEST_SUITE_P(
    Cas, FusionXi,
    ::testing::Values(
        CasFusionXi{"SansRefusChaqueArticleEnOrdreDesNumeros", std::nullopt, false, {1, 3, 2}, {}},
        CasFusionXi{"LePremierRefusArreteEtSeRassemble", 3, false, {1, 3},
                    {"Erreur pendant la fusion", "refusé 3"_cp}},
        CasFusionXi{"UneErreurDejaLaNArretePasEtGardeLaSuite", 2, true, {1, 3, 2},
                    {"Erreur pendant la fusion", "doublon", "refusé 2"_cp}}),
    [](const auto& info) { return std::string(info.param.nom); });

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

// The file's bytes are read once and decoded from memory: every slot is
// still read in file order, a short last slot still ends the reading
// unread, and a file held open is read from its start and left where the
// reading ended, as a reading on the disk itself leaves it.
struct CasLecture {
  const char* nom;
  OctetsV fichier;
  bool tenuOuvert;
  std::vector<Ligne> lignes;
  std::vector<std::uint32_t> libres;
};

void PrintTo(const CasLecture& cas, std::ostream* os) { *os << cas.nom; }

class LectureDepuisLeDisque : public TableXiReseau, public ::testing::WithParamInterface<CasLecture> {};

TEST_P(LectureDepuisLeDisque, ChaqueEmplacementEntierSeLitDansLOrdreDuFichier) {
  const CasLecture& cas = GetParam();
  outils::EcrireDisque(chemin, cas.fichier);
  if (cas.tenuOuvert) {
    ASSERT_EQ(xi->Fichier->Ouvrir(0, true), nullptr);
    // Somewhere other than the start, as a caller may have left it.
    xi->Fichier->FichierReseau()->Flux().SetPosition(L + 3);
  }
  ASSERT_EQ(xi->Fichier->Lire(nullptr, true), nullptr);
  EXPECT_EQ(Lignes(), cas.lignes);
  EXPECT_EQ(Libres(), cas.libres);
  if (cas.tenuOuvert) {
    ASSERT_NE(xi->Fichier->FichierReseau(), nullptr);
    EXPECT_EQ(xi->Fichier->FichierReseau()->Flux().Position(), std::int64_t(cas.fichier.size()));
    xi->Fichier->Fermer();
  } else {
    EXPECT_EQ(xi->Fichier->FichierReseau(), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cas, LectureDepuisLeDisque,
    ::testing::Values(
        CasLecture{"EmplacementsEntiers", Fichier({Forme(1, 7), Vide(), Forme(3, 9)}), false,
                   {{66, 1, 7}, {198, 3, 9}}, {132}},
        CasLecture{"DernierEmplacementCourtNonLu",
                   Concat(Fichier({Forme(1, 7), Forme(2, 8)}), OctetsV{2, 0, 0, 0, 0, 0, 0, 0, 0, 0}), false,
                   {{66, 1, 7}, {132, 2, 8}}, {}},
        CasLecture{"TenuOuvertReluDepuisLeDebut",
                   Concat(Fichier({Forme(1, 7), Vide(), Forme(3, 9)}), OctetsV{4, 0, 0}), true,
                   {{66, 1, 7}, {198, 3, 9}}, {132}}),
    [](const auto& info) { return std::string(info.param.nom); });

// A file longer than the window it is read through: the slot that
// straddles a window's end, full or empty, reads as any other, and the
// reading still ends on the short last slot, the file held open left at its
// end; the records fill the pages taken for them at once, and the table
// takes changes afterwards as any other.
TEST_F(TableXiReseau, UnFichierPlusLongQuUneFenetreSeLitEntierEtSeModifieEnsuite) {
  // The slots that hold the first and second windows' ends (slot 0 is the
  // header); the file ends in a third window.
  constexpr std::int32_t kAChevalVide = TFluxFenetre::kTailleFenetre / L;
  constexpr std::int32_t kAChevalPlein = 2 * TFluxFenetre::kTailleFenetre / L;
  constexpr std::int32_t kEmplacements = kAChevalPlein + 40;
  OctetsV fichier = Vide();
  std::vector<Ligne> lignes;
  for (std::int32_t n = 1; n <= kEmplacements; ++n) {
    if (n == kAChevalVide) {
      const OctetsV vide = Vide();
      fichier.insert(fichier.end(), vide.begin(), vide.end());
      continue;
    }
    const auto valeur = std::uint8_t(n % 200 + 1);
    const OctetsV forme = Forme(valeur, std::uint32_t(n));
    fichier.insert(fichier.end(), forme.begin(), forme.end());
    lignes.push_back({n * L, valeur, std::uint32_t(n)});
  }
  static_assert(kAChevalVide * L < TFluxFenetre::kTailleFenetre &&
                (kAChevalVide + 1) * L > TFluxFenetre::kTailleFenetre);
  static_assert(kAChevalPlein * L < 2 * TFluxFenetre::kTailleFenetre &&
                (kAChevalPlein + 1) * L > 2 * TFluxFenetre::kTailleFenetre);
  fichier.insert(fichier.end(), {3, 0, 0, 0, 0});
  outils::EcrireDisque(chemin, fichier);
  ASSERT_EQ(xi->Fichier->Ouvrir(0, true), nullptr);
  ASSERT_EQ(xi->Fichier->Lire(nullptr, true), nullptr);
  EXPECT_EQ(Lignes(), lignes);
  EXPECT_EQ(Libres(), (std::vector<std::uint32_t>{std::uint32_t(kAChevalVide * L)}));
  ASSERT_NE(xi->Fichier->FichierReseau(), nullptr);
  EXPECT_EQ(xi->Fichier->FichierReseau()->Flux().Position(), std::int64_t(fichier.size()));
  xi->Fichier->Fermer();
  // The last record goes and comes back: its page leaves and returns.
  const Ligne derniere = lignes.back();
  ASSERT_EQ(Detruire(derniere.identifiant), nullptr);
  lignes.pop_back();
  EXPECT_EQ(Lignes(), lignes);
  ASSERT_EQ(Creer(derniere.valeur), nullptr);
  EXPECT_EQ(xi->NombreArticles(), std::int32_t(lignes.size() + 1));
}

// --- once the file is loaded

namespace {

struct CasChargement {
  const char* nom;
  std::optional<TypeEtatBase> etat;  // a state of the base while the file is read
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
                      CasChargement{"FusionChargeeAussi", EB_Fusion, false, false, 1, false},
                      CasChargement{"ChargeeDepuisUnFlux", EB_ChargementFlux, false, false, 0, false},
                      CasChargement{"FichierPartage", std::nullopt, true, false, 0, false}),
    [](const auto& info) { return std::string(info.param.nom); });

// A module makes its default records once its file is read, while the
// reader still holds the file: they wait for the next whole write, as
// changes do while the base is not served, instead of failing on the file
// the read holds and being taken back.
TEST_F(TableXiReseau, UnArticleCreeALaFinDeLaLectureAttendLEcritureEntiere) {
  Servie(true);
  TErreur* erreurCreation = nullptr;
  procedures.ProcApresChargement = [&] {
    erreurCreation = Creer(9);
    return erreurCreation != nullptr;
  };
  xi->DefinirProcedures(procedures);
  Charger(Fichier({Forme(1)}));

  EXPECT_EQ(erreurCreation, nullptr);
  EXPECT_EQ(xi->NombreArticles(), 2) << "the default record stays";
  EXPECT_EQ(IdentifiantDe(9), 0) << "no slot until the file is written";
  EXPECT_EQ(Disque(), Fichier({Forme(1)}));
  EXPECT_TRUE(serveur.modifications.empty());

  ASSERT_EQ(xi->Fichier->Ecrire(nullptr), nullptr);
  EXPECT_EQ(Disque(), Fichier({Forme(1), Forme(9)}));
}

// --- numbering and the sections of the modules' own classes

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
    section->VersMemoire = VersMemoire;
    return section;
  }
  static bool VersMemoire(const std::uint8_t* s, std::uint8_t* d, std::int32_t, TypeGenreModif) {
    std::memcpy(d + offsetof(ArticleCle, Cle), s, 5);
    return true;
  }
  // A record created with this second key in its buffer: the key it got.
  std::uint32_t Creer(TNetXi& section, std::uint32_t cle) {
    std::memset(table, 0, sizeof(ArticleCle));
    EcrirePetitBoutiste<std::uint32_t>(table + offsetof(ArticleCle, Cle), cle);
    EXPECT_EQ(section.Creer(), nullptr);
    return section.CleCourante().Valeur;
  }
  // The section's numbering goes on after that key, as after a change of
  // version.
  static void DefinirDerniereCle(TNetXi& section, std::uint32_t cle) {
    TInfoNetXi info;
    section.EcrireInfo(info);
    info.DerniereCle = TCleArticle(cle);
    section.LireInfo(info);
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

struct CasNumerotationSection {
  const char* nom;
  bool demandee, permise;
  std::vector<std::uint32_t> cles;  // the keys the two records created get
  std::uint32_t derniere;
};

void PrintTo(const CasNumerotationSection& cas, std::ostream* os) { *os << cas.nom; }

class NumerotationSection : public NumerotationXi, public ::testing::WithParamInterface<CasNumerotationSection> {};

// The buffers hold the keys 50, then 20; the numbering starts after 7.
TEST_P(NumerotationSection, SeuleUneBaseQuiLePermetNumeroteLesArticlesCrees) {
  const CasNumerotationSection& cas = GetParam();
  base.NumerotationPermise = cas.permise;
  auto section = Section(cas.demandee);
  DefinirDerniereCle(*section, 7);
  EXPECT_EQ(section->Numerotation(), cas.demandee && cas.permise);
  const std::uint32_t premiere = Creer(*section, 50);
  EXPECT_EQ((std::vector<std::uint32_t>{premiere, Creer(*section, 20)}), cas.cles);
  EXPECT_EQ(section->DerniereCle(), TCleArticle(cas.derniere));
}

INSTANTIATE_TEST_SUITE_P(
    Cas, NumerotationSection,
    ::testing::Values(CasNumerotationSection{"DemandeeEtPermise", true, true, {8, 9}, 9},
                      CasNumerotationSection{"DemandeeNonPermise", true, false, {50, 20}, 50},
                      CasNumerotationSection{"PermiseNonDemandee", false, true, {50, 20}, 50}),
                         [](const auto& info) { return std::string(info.param.nom); });

struct CasProcedures {
  const char* nom;
  bool sousClasse;
  int lectures;  // the module's routine run after each record read
};

void PrintTo(const CasProcedures& cas, std::ostream* os) { *os << cas.nom; }

class ProceduresSection : public NumerotationXi, public ::testing::WithParamInterface<CasProcedures> {};

// A section of a module's own class answers through its overrides: routines
// given to it later must not run on top of them.
TEST_P(ProceduresSection, SeuleUneSectionDeLaClasseTNetXiPrendLesRoutines) {
  const CasProcedures& cas = GetParam();
  TDossierTemporaire dossier;
  ASSERT_TRUE(base.Renommer(dossier.Chemin() + "/Base.SMP", false));
  std::unique_ptr<TNetXi> section;
  if (cas.sousClasse)
    section = Section(false);
  else
    section = CreerNetXi(base, &table, 5, ".NUM", false);
  int lectures = 0;
  TProceduresNetXi p;
  p.ProcConvertionNetXiToXi = VersMemoire;
  p.ProcApresLectureArticle = [&lectures](const std::uint8_t*, std::uint8_t*) { ++lectures; };
  section->DefinirProcedures(std::move(p));
  outils::EcrireDisque(dossier.Chemin() + "/Base.NUM", Octets({"FF FF FF FF FF", "05 00 00 00 01", "06 00 00 00 02"}));
  ASSERT_EQ(section->Fichier->Lire(nullptr, true), nullptr);
  EXPECT_EQ(section->NombreArticles(), 2);
  EXPECT_EQ(lectures, cas.lectures);
}

INSTANTIATE_TEST_SUITE_P(Cas, ProceduresSection,
                         ::testing::Values(CasProcedures{"SectionTNetXi", false, 2},
                                           CasProcedures{"SectionDUneClasseDuModule", true, 0}),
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
  EXPECT_EQ(section->DerniereCle(), TCleArticle(0x80000000u));
  EXPECT_EQ(Creer(*section, 0), 0x80000001u);
  section->Liberer();
  EXPECT_EQ(section->DerniereCle(), TCleArticle(0));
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
  TInfoNetXi info;
  info.Numerotation = true;
  info.DerniereCle = TCleArticle(41);
  sections.Sections[0]->LireInfo(info);
  sections.ChangerVersion(TypeVersion::De("Base", 6, 0, 7));
  ASSERT_EQ(sections.Sections.size(), 2u);
  EXPECT_EQ(sections.Tables(), std::vector<TCustomNetTable*>{sections.Sections[1].get()});
  EXPECT_TRUE(sections.Sections[1]->Numerotation());
  EXPECT_EQ(sections.Sections[1]->DerniereCle(), TCleArticle(41));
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

// --- changes received from the server

// The record form of a change, byte by byte: designation "PAY" padded with
// 'X', kind 1, three and four bytes that mean nothing here, identifier 132,
// then 2048 bytes of file form.
OctetsV ModificationRecue() {
  OctetsV octets = Octets({"03 50 41 59 58 58 58 58 58 58 58 58 58 58 58 58 58 58 58 58"
                           "01 AA BB CC 07 00 00 00 84 00 00 00"});
  const OctetsV forme = Forme(9, 90);
  octets.insert(octets.end(), forme.begin(), forme.end());
  octets.resize(2080, 0x77);
  return octets;
}

TEST(ModificationRecue, SeLitAuxPositionsDeSonEnregistrement) {
  const OctetsV octets = ModificationRecue();
  const std::optional<TModificationRecue> m = LireModificationRecue(octets);
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->Designation, "PAY");
  EXPECT_EQ(m->Genre, GM_Modification);
  EXPECT_EQ(m->Identifiant, TIdentifiant(132));
  ASSERT_EQ(m->FormeFichier.size(), 2048u);
  EXPECT_EQ(OctetsV(m->FormeFichier.begin(), m->FormeFichier.begin() + L), Forme(9, 90));
  EXPECT_EQ(m->FormeFichier.back(), 0x77);
}

struct CasModificationRefusee {
  const char* nom;
  std::function<void(OctetsV&)> abimer;
};

void PrintTo(const CasModificationRefusee& cas, std::ostream* os) { *os << cas.nom; }

class ModificationRefusee : public ::testing::TestWithParam<CasModificationRefusee> {};

TEST_P(ModificationRefusee, NeSeLitPas) {
  OctetsV octets = ModificationRecue();
  GetParam().abimer(octets);
  EXPECT_FALSE(LireModificationRecue(octets).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ModificationRefusee,
    ::testing::Values(CasModificationRefusee{"UnOctetDeMoins", [](OctetsV& o) { o.pop_back(); }},
                      CasModificationRefusee{"UnOctetDePlus", [](OctetsV& o) { o.push_back(0); }},
                      CasModificationRefusee{"DesignationDe20Caracteres", [](OctetsV& o) { o[0] = 20; }},
                      CasModificationRefusee{"GenreInconnu", [](OctetsV& o) { o[20] = 3; }}),
    [](const auto& info) { return std::string(info.param.nom); });

// A client's table: records of values 1 (slot 66) and 3 (slot 198), slot
// 132 free.
class ChangementRecu : public TableXiReseau {
 protected:
  void SetUp() override {
    Charger(Fichier({Forme(1, 10), Vide(), Forme(3, 30)}));
    ASSERT_TRUE(xi->AllerAIdentifiant(TIdentifiant(198)));
    courant = XiNumeroCourant(table);
    xi->Abonner(&evenements, {EvenementAvantApplication, EvenementApresApplication});
  }
  TErreur* Appliquer(TypeGenreModif genre, std::int32_t identifiant, const OctetsV& forme) {
    TModificationRecue m;
    m.Designation = "PAY";
    m.Genre = genre;
    m.Identifiant = TIdentifiant(identifiant);
    m.FormeFichier = forme;
    return xi->AppliquerModification(m);
  }
  std::uint32_t courant = 0;
  outils::TJournal evenements;
};

struct CasChangementRecu {
  const char* nom;
  TypeGenreModif genre;
  std::int32_t identifiant;
  OctetsV forme;
  std::vector<Ligne> lignes;
  std::vector<std::uint32_t> libres;
  std::uint32_t derniereCle;
};

void PrintTo(const CasChangementRecu& cas, std::ostream* os) { *os << cas.nom; }

class ChangementAppliqueRecu : public ChangementRecu, public ::testing::WithParamInterface<CasChangementRecu> {};

TEST_P(ChangementAppliqueRecu, ChangeLaTableEntreSesCrochetsEtGardeLArticleCourant) {
  const CasChangementRecu& cas = GetParam();
  const OctetsV disque = Disque();
  ASSERT_EQ(Appliquer(cas.genre, cas.identifiant, cas.forme), nullptr);
  EXPECT_EQ(Lignes(), cas.lignes);
  EXPECT_EQ(Libres(), cas.libres);
  EXPECT_EQ(xi->DerniereCle(), TCleArticle(cas.derniereCle));
  const std::string valeur = std::to_string(cas.forme[0]);
  const std::string genre = std::to_string(cas.genre);
  EXPECT_EQ(journal, (std::vector<std::string>{"avant " + genre + " " + valeur, "apres " + genre + " " + valeur}));
  EXPECT_EQ(evenements.Ids, (std::vector<TypeEventId>{EvenementAvantApplication, EvenementApresApplication}));
  EXPECT_EQ(XiNumeroCourant(table), courant);
  EXPECT_EQ(Disque(), disque) << "the table file is the server's";
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ChangementAppliqueRecu,
    ::testing::Values(
        CasChangementRecu{"CreationALEmplacementLibre", GM_Creation, 132, Forme(5, 50),
                          {{66, 1, 10}, {198, 3, 30}, {132, 5, 50}}, {}, 50},
        CasChangementRecu{"CreationApresLeFichier", GM_Creation, 264, Forme(6, 20),
                          {{66, 1, 10}, {198, 3, 30}, {264, 6, 20}}, {132}, 30},
        CasChangementRecu{"Modification", GM_Modification, 198, Forme(7, 70), {{66, 1, 10}, {198, 7, 70}}, {132}, 70},
        CasChangementRecu{"Suppression", GM_Suppression, 66, Vide(), {{198, 3, 30}}, {66, 132}, 30}),
    [](const auto& info) { return std::string(info.param.nom); });

struct CasChangementRecuRefuse {
  const char* nom;
  TypeGenreModif genre;
  std::int32_t identifiant;
  OctetsV forme;
  bool crochets;  // the record was found: the hooks ran round the refusal
};

void PrintTo(const CasChangementRecuRefuse& cas, std::ostream* os) { *os << cas.nom; }

class ChangementRecuRefuse : public ChangementRecu, public ::testing::WithParamInterface<CasChangementRecuRefuse> {};

TEST_P(ChangementRecuRefuse, NeChangeRienEtSeSignale) {
  const CasChangementRecuRefuse& cas = GetParam();
  const auto lignes = Lignes();
  std::unique_ptr<TErreur> erreur(Appliquer(cas.genre, cas.identifiant, cas.forme));
  EXPECT_NE(erreur, nullptr);
  EXPECT_EQ(Lignes(), lignes);
  EXPECT_EQ(Libres(), (std::vector<std::uint32_t>{132}));
  EXPECT_EQ(xi->DerniereCle(), TCleArticle(30));
  EXPECT_EQ(journal.size(), cas.crochets ? 2u : 0u);
  EXPECT_EQ(evenements.Ids.size(), cas.crochets ? 2u : 0u);
  EXPECT_EQ(XiNumeroCourant(table), courant);
  EXPECT_EQ(table[offsetof(Article, Forme)], 3) << "the current record's buffer is its own again";
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ChangementRecuRefuse,
    ::testing::Values(
        CasChangementRecuRefuse{"ModificationDUnIdentifiantInconnu", GM_Modification, 132, Forme(7), false},
        CasChangementRecuRefuse{"SuppressionDUnIdentifiantInconnu", GM_Suppression, 264, Vide(), false},
        CasChangementRecuRefuse{"CreationSurLEmplacementDUnArticle", GM_Creation, 66, Forme(7), false},
        CasChangementRecuRefuse{"CreationEntreDeuxEmplacements", GM_Creation, 100, Forme(7), false},
        CasChangementRecuRefuse{"CreationALArticleVide", GM_Creation, 0, Forme(7), false},
        CasChangementRecuRefuse{"FormeCourte", GM_Modification, 66, OctetsV(L - 1, 7), false},
        CasChangementRecuRefuse{"ModificationInconvertible", GM_Modification, 66, Forme(kInconvertible, 99), true},
        CasChangementRecuRefuse{"CreationInconvertible", GM_Creation, 132, Forme(kInconvertible, 99), true}),
    [](const auto& info) { return std::string(info.param.nom); });

// A change order as the server broadcasts it: kind, table number,
// identifier, then exactly the table's L bytes.
struct CasOrdreRefuse {
  const char* nom;
  OctetsV ordre;
};

void PrintTo(const CasOrdreRefuse& cas, std::ostream* os) { *os << cas.nom; }

class OrdreRefuse : public ChangementRecu, public ::testing::WithParamInterface<CasOrdreRefuse> {};

TEST_P(OrdreRefuse, EstRefuseEntierSansRienChanger) {
  const auto lignes = Lignes();
  std::unique_ptr<TErreur> erreur(AppliquerOrdreModification(base, GetParam().ordre));
  EXPECT_NE(erreur, nullptr);
  EXPECT_EQ(Lignes(), lignes);
  EXPECT_TRUE(journal.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cas, OrdreRefuse,
    ::testing::Values(
        CasOrdreRefuse{"EnteteTronquee", Octets({"01 00 00 00 00 42 00 00"})},
        CasOrdreRefuse{"TableInconnue", Concat(Octets({"01 05 00 00 00 42 00 00 00"}), Forme(7))},
        CasOrdreRefuse{"TableNegative", Concat(Octets({"01 FF FF FF FF 42 00 00 00"}), Forme(7))},
        CasOrdreRefuse{"GenreInconnu", Concat(Octets({"03 00 00 00 00 42 00 00 00"}), Forme(7))},
        CasOrdreRefuse{"FormeCourte", Concat(Octets({"01 00 00 00 00 42 00 00 00"}), OctetsV(L - 1, 7))},
        CasOrdreRefuse{"FormeLongue", Concat(Octets({"01 00 00 00 00 42 00 00 00"}), OctetsV(L + 1, 7))}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(ChangementRecu, UnOrdreBienFormeModifieSonArticle) {
  ASSERT_EQ(AppliquerOrdreModification(base, Concat(Octets({"01 00 00 00 00 42 00 00 00"}), Forme(7, 70))), nullptr);
  EXPECT_EQ(Lignes(), (std::vector<Ligne>{{66, 7, 70}, {198, 3, 30}}));
}

// --- second keys and numbering

struct CasNumerotation {
  const char* nom;
  bool demandee, permise;
  std::uint32_t premiere, seconde;
};

void PrintTo(const CasNumerotation& cas, std::ostream* os) { *os << cas.nom; }

class Numerotation : public TableXiReseau, public ::testing::WithParamInterface<CasNumerotation> {};

// The highest key read is 30, in the first slot of the file.
TEST_P(Numerotation, SeulementDemandeeEtPermiseElleSuitLaPlusHauteCleVue) {
  const CasNumerotation& cas = GetParam();
  xi.reset();
  base.NumerotationPermise = cas.permise;
  xi = CreerNetXi(base, &table, L, ".PAY", cas.demandee);
  xi->DefinirProcedures(procedures);
  Charger(Fichier({Forme(1, 30), Forme(2, 7)}));
  EXPECT_EQ(xi->DerniereCle(), TCleArticle(30));
  ASSERT_EQ(Creer(3), nullptr);
  ASSERT_EQ(Creer(4), nullptr);
  EXPECT_EQ(Lignes(), (std::vector<Ligne>{{66, 1, 30}, {132, 2, 7}, {198, 3, cas.premiere}, {264, 4, cas.seconde}}));
  EXPECT_EQ(Disque(), Fichier({Forme(1, 30), Forme(2, 7), Forme(3, cas.premiere), Forme(4, cas.seconde)}));

  // A section declared again for a new version of the base goes on from
  // where this one was.
  auto info = xi->CreerInfo();
  xi->EcrireInfo(*info);
  xi.reset();
  base.NumerotationPermise = false;
  xi = DeclarerTableXi(base, &table, L, ".PAY", procedures);
  xi->LireInfo(*info);
  ASSERT_EQ(Creer(5), nullptr);
  EXPECT_EQ(Lignes().back().cle, cas.permise && cas.demandee ? 33u : 0u);
}

// The serial after the highest would wrap round to 0: no record takes it.
TEST_F(TableXiReseau, LaNumerotationAuBoutDesClesRefuseLaCreation) {
  Charger(Fichier({Forme(1, 0xFFFFFFFFu)}));
  TInfoNetXi info;
  info.Numerotation = true;
  info.DerniereCle = TCleArticle(0xFFFFFFFFu);
  xi->LireInfo(info);
  std::unique_ptr<TErreur> erreur(Creer(2));
  EXPECT_NE(erreur, nullptr);
  EXPECT_EQ(Lignes(), (std::vector<Ligne>{{66, 1, 0xFFFFFFFFu}}));
  EXPECT_EQ(Disque(), Fichier({Forme(1, 0xFFFFFFFFu)}));
}

INSTANTIATE_TEST_SUITE_P(Cas, Numerotation,
                         ::testing::Values(CasNumerotation{"DemandeeEtPermise", true, true, 31, 32},
                                           CasNumerotation{"DemandeeNonPermise", true, false, 0, 0},
                                           CasNumerotation{"PermiseNonDemandee", false, true, 0, 0}),
                         [](const auto& info) { return std::string(info.param.nom); });

// Each conversion goes through the table's own moves and puts the current
// record back, buffer included, as the base table's callers expect.
TEST_F(TableXiReseau, LesConversionsParLaCleSecondeGardentLArticleCourant) {
  Charger(Fichier({Forme(1, 10), Forme(2, 0x80000001u), Forme(3, 30)}));
  ASSERT_TRUE(xi->AllerAIdentifiant(TIdentifiant(132)));
  TCustomNetTable& t = *xi;
  const auto courantGarde = [this](const char* conversion) {
    EXPECT_EQ(XiNumeroCourant(table), 2u) << conversion;
    EXPECT_EQ(table[offsetof(Article, Forme)], 2) << conversion;
  };
  TIdentifiant identifiant;
  TNumeroArticle numero;
  TCleArticle cle;
  EXPECT_TRUE(t.IdentifiantDeCle(TCleArticle(30), identifiant));
  EXPECT_EQ(identifiant, TIdentifiant(198));
  courantGarde("IdentifiantDeCle");
  EXPECT_TRUE(t.NumeroDeCle(TCleArticle(10), numero));
  EXPECT_EQ(numero, TNumeroArticle(1));
  courantGarde("NumeroDeCle");
  EXPECT_TRUE(t.CleDIdentifiant(TIdentifiant(198), cle));
  EXPECT_EQ(cle, TCleArticle(30));
  courantGarde("CleDIdentifiant");
  EXPECT_TRUE(t.CleDeNumero(TNumeroArticle(3), cle));
  EXPECT_EQ(cle, TCleArticle(30));
  courantGarde("CleDeNumero");
  EXPECT_FALSE(t.NumeroDeCle(TCleArticle(11), numero));
  courantGarde("NumeroDeCle absente");
  TTableauIndices cles(16);
  for (std::uint32_t c : {30u, 11u, 0x80000001u, 10u}) cles.Empiler(c);
  TypeTableInd numeros;
  InitialiserTableInd(numeros);
  t.TableauClesVersListeNumeros(cles, numeros);
  EXPECT_EQ(std::vector<std::uint32_t>(numeros.Valeurs, numeros.Valeurs + numeros.Nombre),
            (std::vector<std::uint32_t>{3, 2, 1}));
  LibererTableInd(numeros);
  courantGarde("TableauClesVersListeNumeros");
}

// --- reading on top of the records in memory

// The value is a unique key (key 2).
class LectureFusion : public TableXiReseau {
 protected:
  LectureFusion() {
    XiDetruireTable(table);
    XiCreerTable(table, -1, sizeof(Article), 2);
    XiDefinirCle(table, 1, false, {{offsetof(Article, Identifiant), 4, &ComparerEntiers}});
    XiDefinirCle(table, 2, true, {{offsetof(Article, Forme), 1, &ComparerMemoire}});
  }
};

// In memory: 2 at slot 132, 3 at slot 198, slot 66 free. Read on top: 3
// at 66, 132 free, 9 at 198 and 2 at 264. The records of memory keep their
// content and take the slots of the file; the free slot of the old file is
// now a record's.
TEST_F(LectureFusion, LesArticlesEnMemoirePrennentLesEmplacementsDuFichierLu) {
  Charger(Fichier({Vide(), Forme(2, 20), Forme(3, 30)}));
  base.ActiverEtat(EB_Fusion);
  Charger(Fichier({Forme(3, 31), Vide(), Forme(9, 90), Forme(2, 21)}));
  base.DesactiverEtat(EB_Fusion);
  EXPECT_EQ(Lignes(), (std::vector<Ligne>{{264, 2, 20}, {66, 3, 30}, {198, 9, 90}}));
  EXPECT_EQ(Libres(), (std::vector<std::uint32_t>{132}));
  ASSERT_EQ(Creer(4), nullptr);
  EXPECT_EQ(IdentifiantDe(4), 132);
  EXPECT_EQ(Disque(), Fichier({Forme(3, 31), Forme(4), Forme(9, 90), Forme(2, 21)}));
}

TEST_F(LectureFusion, UnArticleEnMemoireAbsentDuFichierLuPerdSonEmplacement) {
  Charger(Fichier({Forme(1, 10), Forme(2, 20)}));
  base.ActiverEtat(EB_Fusion);
  Charger(Fichier({Forme(2, 20)}));
  base.DesactiverEtat(EB_Fusion);
  EXPECT_EQ(Lignes(), (std::vector<Ligne>{{0, 1, 10}, {66, 2, 20}}));
  // Its next change gives it a slot past the file's.
  ASSERT_EQ(Modifier(0, 1), nullptr);
  EXPECT_EQ(IdentifiantDe(1), 132);
}

// A file that holds one unique key twice, read on top of the record of that
// key: the second is refused and reported, as a read into an empty table
// reports it, and the record keeps the first slot rather than leaving it
// held by no record.
TEST_F(LectureFusion, UneCleEnDoubleDansLeFichierLuEstSignaleeEtLePremierEmplacementResteTenu) {
  Charger(Fichier({Forme(2, 20)}));
  const THookAfficherMessage precedent = HookAfficherMessage;
  HookAfficherMessage = [](bool, const String&, const String&, std::uint8_t, std::uint8_t, TObject*, bool) {
    return mrOui;
  };
  outils::EcrireDisque(chemin, Fichier({Forme(2, 21), Forme(2, 22)}));
  base.ActiverEtat(EB_Fusion);
  std::unique_ptr<TErreur> erreur(xi->Fichier->Lire(nullptr, true));
  base.DesactiverEtat(EB_Fusion);
  HookAfficherMessage = precedent;
  EXPECT_NE(erreur, nullptr);
  EXPECT_EQ(Lignes(), (std::vector<Ligne>{{66, 2, 20}}));
}

// A change received that the engine refuses (a value another record
// holds) changes nothing; the hooks still frame it.
TEST_F(LectureFusion, UnChangementRecuRefuseParLeMoteurNeChangeRien) {
  Charger(Fichier({Forme(1, 10), Forme(2, 20)}));
  const auto lignes = Lignes();
  TModificationRecue m;
  m.Genre = GM_Modification;
  m.Identifiant = TIdentifiant(66);
  const OctetsV forme = Forme(2, 11);
  m.FormeFichier = forme;
  std::unique_ptr<TErreur> erreur(xi->AppliquerModification(m));
  EXPECT_NE(erreur, nullptr);
  EXPECT_EQ(Lignes(), lignes);
  EXPECT_EQ(journal, (std::vector<std::string>{"avant 1 2", "apres 1 2"}));
}

// --- partial sending and the saved table

TEST_F(TableXiReseau, UnEnvoiPartielEcritLesArticlesDesClesDemandeesSansRenumeroter) {
  Charger(Fichier({Forme(1, 10), Vide(), Forme(3, 30), Forme(4, 40)}));
  const auto lignes = Lignes();
  const OctetsV disque = Disque();
  const auto ecrire = [this] {
    auto* memoire = new TMemoryStream;
    auto flux = TFichierReseau::CreateSurFlux(memoire, TClasseFormatter::De<TBinaryFormatter>(), true);
    EXPECT_EQ(xi->Fichier->Ecrire(flux.get()), nullptr);
    return OctetsV(memoire->Memory(), memoire->Memory() + memoire->Size());
  };
  EXPECT_EQ(xi->NumerosEnvoiPartiel(), nullptr);
  xi->Fichier->SetActif(true);
  ASSERT_NE(xi->NumerosEnvoiPartiel(), nullptr);
  for (std::uint32_t cle : {40u, 99u, 10u}) xi->NumerosEnvoiPartiel()->Ajouter(cle);
  EXPECT_EQ(ecrire(), Fichier({Forme(1, 10), Forme(4, 40)}));
  EXPECT_EQ(Lignes(), lignes);
  xi->Fichier->SetActif(false);
  EXPECT_EQ(xi->NumerosEnvoiPartiel(), nullptr);
  EXPECT_EQ(ecrire(), Fichier({Forme(1, 10), Forme(3, 30), Forme(4, 40)}));
  EXPECT_EQ(Disque(), disque);
}

// The records of a partial sending go to a client: blanked as a broadcast
// blanks them (here the last byte), while memory and the disk keep them.
TEST_F(TableXiReseau, UnEnvoiPartielNEmportePasCeQueLaDiffusionMasque) {
  procedures.ProcMasquerDiffusion = [](std::uint8_t* forme) { forme[L - 1] = 0; };
  xi->DefinirProcedures(procedures);
  const OctetsV disque = Fichier({Forme(1, 10), Forme(2, 20)});
  Charger(disque);
  const auto lignes = Lignes();
  xi->Fichier->SetActif(true);
  xi->NumerosEnvoiPartiel()->Ajouter(20);
  auto* memoire = new TMemoryStream;
  auto flux = TFichierReseau::CreateSurFlux(memoire, TClasseFormatter::De<TBinaryFormatter>(), true);
  ASSERT_EQ(xi->Fichier->Ecrire(flux.get()), nullptr);
  xi->Fichier->SetActif(false);
  OctetsV masque = Forme(2, 20);
  masque[L - 1] = 0;
  EXPECT_EQ(OctetsV(memoire->Memory(), memoire->Memory() + memoire->Size()), Fichier({masque}));
  EXPECT_EQ(Lignes(), lignes);
  ASSERT_TRUE(xi->AllerAIdentifiant(TIdentifiant(2 * L)));
  EXPECT_EQ(table[offsetof(Article, Forme) + L - 1], 0x5A);
  EXPECT_EQ(Disque(), disque);
}

// Through the base, as a save of the whole base brackets its writing.
TEST_F(TableXiReseau, LaTableRestaureeRetrouveSesArticlesEtSesEmplacementsLibres) {
  Charger(Fichier({Forme(1, 10), Vide(), Forme(3, 30)}));
  const auto lignes = Lignes();
  ASSERT_EQ(base.SauverTables(), nullptr);
  ASSERT_EQ(Detruire(66), nullptr);
  ASSERT_EQ(Creer(5), nullptr);
  ASSERT_EQ(base.RestaurerTables(true), nullptr);
  EXPECT_EQ(Lignes(), lignes);
  EXPECT_EQ(Libres(), (std::vector<std::uint32_t>{132}));
  ASSERT_EQ(Modifier(198, 9), nullptr);
  ASSERT_EQ(base.RestaurerTables(false), nullptr);
  EXPECT_EQ(Lignes(), lignes);
  std::unique_ptr<TErreur> erreur(xi->RestaurerTable(true));
  EXPECT_NE(erreur, nullptr);
  EXPECT_EQ(Lignes(), lignes);

  ASSERT_EQ(xi->SauverTable(), nullptr);
  ASSERT_EQ(xi->LibererTableSauvee(), nullptr);
  erreur.reset(xi->RestaurerTable(true));
  EXPECT_NE(erreur, nullptr);
  EXPECT_EQ(Lignes(), lignes);
}

// --- record verification

namespace {

// Fails the records of one value; notes every value it checks.
class TVerificationValeur : public TVerificationArticle {
  VR_CLASSE_DECLARER(TVerificationValeur, TVerificationArticle)
  TVerificationValeur(TypeTableXi* table, std::uint8_t refusee, std::vector<int>* vues)
      : table_(table), refusee_(refusee), vues_(vues) {}

 protected:
  TErreur* VerifierArticle(TOptionsVerificationArticle&) override {
    const std::uint8_t valeur = (*table_)[offsetof(Article, Forme)];
    vues_->push_back(valeur);
    return valeur == refusee_ ? new TErreur("valeur " + std::to_string(valeur)) : nullptr;
  }

 private:
  TypeTableXi* table_;
  std::uint8_t refusee_;
  std::vector<int>* vues_;
};

}  // namespace

class VerificationTable : public TableXiReseau {
 protected:
  VerificationTable() {
    Charger(Fichier({Forme(1), Forme(2), Forme(3)}));
    xi->AjouterVerificateur(std::make_unique<TVerificationValeur>(&table, 2, &vues));
  }
  std::unique_ptr<TErreur> Passe(TypeGenreVerification genre) {
    TOptionsVerification options(genre, OV_Toutes, false);
    return std::unique_ptr<TErreur>(xi->VerifierArticles(&options));
  }
  std::vector<int> vues;
};

TEST_F(VerificationTable, UnePasseGlobaleVoitChaqueArticleEtRapporteSousLeNomDeLaTable) {
  const auto erreur = Passe(OV_Globale);
  EXPECT_EQ(vues, (std::vector<int>{1, 2, 3}));
  const auto textes = outils::TextesDe(erreur.get());
  EXPECT_NE(std::find(textes.begin(), textes.end(), "Erreur Verification Articles : .PAY"), textes.end());
  EXPECT_NE(std::find(textes.begin(), textes.end(), "valeur 2"), textes.end());
  EXPECT_FALSE(xi->IdentifiantsAVerifier().has_value());
  vues.clear();
  EXPECT_NE(Passe(OV_Globale), nullptr);
  EXPECT_EQ(vues, (std::vector<int>{1, 2, 3})) << "the next global pass sees them all again";
}

// A new record is known by the slot it is given when written, which the
// next partial pass finds it at.
TEST_F(VerificationTable, UnePassePartielleNeVoitQueLesArticlesChangesDepuisLaPrecedente) {
  EXPECT_NE(Passe(OV_Partielle), nullptr);
  EXPECT_EQ(vues, (std::vector<int>{1, 2, 3}));
  vues.clear();
  ASSERT_EQ(Modifier(66, 7), nullptr);
  ASSERT_EQ(Creer(8), nullptr);
  ASSERT_EQ(Modifier(198, 5), nullptr);
  ASSERT_EQ(Detruire(198), nullptr);
  EXPECT_EQ(Passe(OV_Partielle), nullptr);
  EXPECT_EQ(vues, (std::vector<int>{7, 8}));
  vues.clear();
  EXPECT_EQ(Passe(OV_Partielle), nullptr);
  EXPECT_TRUE(vues.empty());
}

TEST_F(VerificationTable, UneTableDontLaVerificationEstCoupeeNeVoitRien) {
  xi->DesactiverVerification();
  EXPECT_EQ(Passe(OV_Globale), nullptr);
  EXPECT_TRUE(vues.empty());
}

// --- a real server and its clients on loopback

namespace {

constexpr std::uint32_t kCodeModification = 0x80280100;

// A desktop client, logged in, that keeps the payload of every change,
// every pack of changes and every answer it receives, in order.
using ClientModifications = essai_servi::Client;

}  // namespace

class TableXiServie : public TableXiReseau, protected essai_servi::ServeurEnBoucle {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DemarrerServeur([this](std::int32_t n, std::uint32_t requete, std::uint32_t valeur,
                                                   const std::uint8_t* p, std::uint32_t taille) {
      TraiterRequeteRecue(n, requete, valeur, p, taille, commande);
    }));
  }
  void TearDown() override { ArreterServeur(); }

  void Requete(ClientModifications& c) { c.tcp.EnvoyerRequete(c.tcp.DestinataireConnexion(0), kCodeModification, 0, {}); }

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

// A client's copy of the table, read from the same file as the server's,
// follows the server through the changes it receives.
TEST_F(TableXiServie, LesChangementsRecusRendentLaTableDUnClientEgaleACelleDuServeur) {
  const OctetsV fichier = Fichier({Forme(1, 10), Forme(2, 20), Forme(3, 30)});
  Charger(fichier);
  TDossierTemporaire dossierClient;
  TNetBase baseClient{TypeVersion::De("Base", 1)};
  TypeTableXi tableClient = nullptr;
  CreerTableArticles(tableClient);
  ASSERT_TRUE(baseClient.Renommer(dossierClient.Chemin() + "/Client.SMP", false));
  auto xiClient = DeclarerTableXi(baseClient, &tableClient, L, ".PAY", ProceduresArticles(tableClient, nullptr));
  outils::EcrireDisque(dossierClient.Chemin() + "/Client.PAY", fichier);
  ASSERT_EQ(xiClient->Fichier->Lire(nullptr, true), nullptr);

  ClientModifications& b = Connecter("BBB");
  commande = [this](std::uint32_t code, std::uint32_t, std::uint32_t, const std::uint8_t*) {
    TCommandeEnCours enCours(code);
    EXPECT_EQ(Detruire(66), nullptr);
    EXPECT_EQ(Creer(4), nullptr);
    EXPECT_EQ(Modifier(132, 6), nullptr);
    EXPECT_EQ(Detruire(198), nullptr);
    EXPECT_EQ(Creer(5), nullptr);
    RepondreRequete(code, 1, {}, false);
    return true;
  };
  Requete(b);
  ASSERT_TRUE(Attendre([&] { return !b.reponses.empty() && b.modifications.size() == 5; }));
  for (const OctetsV& ordre : b.modifications) EXPECT_EQ(AppliquerOrdreModification(baseClient, ordre), nullptr);
  EXPECT_EQ(LignesDe(tableClient, *xiClient), Lignes());
  EXPECT_EQ(LignesDe(tableClient, *xiClient), (std::vector<Ligne>{{66, 4, 0}, {132, 6, 20}, {198, 5, 0}}));

  baseClient.Controle().Deverrouiller(true);
  xiClient.reset();
  XiDetruireTable(tableClient);
}

VR_CLASSE_IMPL(TVerificationValeur)
VR_CLASSE_IMPL(TNetXiAnnulable)
VR_CLASSE_IMPL(TTableCibleFusion)
