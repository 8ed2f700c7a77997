// The life the small reference tables share, one table at a time: their
// default records after the file is read, a creation from its text, a
// duplicate refused whatever the case, the default records kept from
// renames and deletions, a deletion that first takes the record away from
// the later layers, and the deletion of every record. Each change is seen
// in the table file, in the broadcast and in the requester's answer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "OutilsTablesReference.h"

using namespace essai_tables;

namespace {

struct CasTable {
  const char* nom;
  std::function<TModuleTable&(TContextePlanning&, ReferencesEnregistrees&)> installer;
  std::size_t longueur;  // of the file form
  std::uint32_t parDefaut, creer, modifierNom, modifierTout, supprimer, supprimerTous;
  // The texts of the default records, in the order they are made.
  std::vector<std::string> defauts;
  // What a deletion calls into, in order, and the replacement it hands on.
  std::vector<std::string> cascade;
  std::uint32_t remplacement;
};
void PrintTo(const CasTable& c, std::ostream* os) { *os << c.nom; }

// The file form of a record of that text, laid out by hand: the text
// (length byte and characters) at 0, every other byte 0 (for a place, no
// country).
OctetsV Forme(const CasTable& t, std::string_view texte) {
  OctetsV f(t.longueur, 0);
  f[0] = std::uint8_t(texte.size());
  std::memcpy(f.data() + 1, texte.data(), texte.size());
  return f;
}

class TableReference : public BaseReference, public ::testing::WithParamInterface<CasTable> {
 protected:
  void SetUp() override {
    OuvrirPays();
    module = &GetParam().installer(*planning, references);
    references.module = module;
    Ouvrir(*module, Libre(L()));
    serveur.modifications.clear();
  }

  std::size_t L() const { return GetParam().longueur; }
  OctetsV Forme(std::string_view texte) const { return ::Forme(GetParam(), texte); }
  // The identifier of the n-th slot (from 1).
  std::int32_t Id(std::size_t n) const { return std::int32_t(n * L()); }
  std::size_t NombreDefauts() const { return GetParam().defauts.size(); }
  // The file: slot 0, the default records, then the slots given.
  OctetsV Fichier(std::initializer_list<OctetsV> suite) const {
    OctetsV f = Libre(L());
    for (const std::string& texte : GetParam().defauts) f = Concat(f, Forme(texte));
    for (const OctetsV& e : suite) f = Concat(f, e);
    return f;
  }
  // The calls of the deletion of record n.
  std::vector<Appel> Cascade(std::uint32_t n, std::uint32_t code) const {
    std::vector<Appel> appels;
    for (const std::string& quoi : GetParam().cascade) appels.push_back({quoi, n, GetParam().remplacement, n, 2, code});
    return appels;
  }

  ReferencesEnregistrees references;
  TModuleTable* module = nullptr;
};

TEST_P(TableReference, LesArticlesParDefautSuiventLaLectureUneSeuleFois) {
  EXPECT_EQ(Disque(*module), Fichier({}));
  EXPECT_EQ(XiNombreArticles(module->Table()), NombreDefauts());
  // Asked again, they are all there already.
  EXPECT_EQ(Requete(GetParam().parDefaut), Octets({"01"}));
  EXPECT_EQ(Disque(*module), Fichier({}));
  EXPECT_TRUE(serveur.modifications.empty());
  EXPECT_EQ(XiNombreArticles(module->Table()), NombreDefauts());
}

TEST_P(TableReference, UneCreationEcritSonEmplacementLeDiffuseEtRepondSonIdentifiant) {
  const std::int32_t id = Id(NombreDefauts() + 1);
  OctetsV reponse = Octets({"01 00 00 00 00"});
  EcrirePetitBoutiste<std::int32_t>(reponse.data() + 1, id);
  EXPECT_EQ(Requete(GetParam().creer, 0, Chaine("Texte")), reponse);
  EXPECT_EQ(Disque(*module), Fichier({Forme("Texte")}));
  EXPECT_EQ(serveur.modifications, std::vector<OctetsV>{Diffusion(0, 1, id, Forme("Texte"))});
  EXPECT_EQ(module->IdentifiantCourant(), TIdentifiant(id));
}

// Whatever the case: a creation answers False and a zero identifier, a
// rename False; nothing reaches the file or the clients.
TEST_P(TableReference, UnDoublonEstRefuseSansRienEcrireNiDiffuser) {
  ASSERT_EQ(Requete(GetParam().creer, 0, Chaine("Texte")).at(0), 1);
  ASSERT_EQ(Requete(GetParam().creer, 0, Chaine("Autre")).at(0), 1);
  serveur.modifications.clear();
  const OctetsV avant = Disque(*module);
  EXPECT_EQ(Requete(GetParam().creer, 0, Chaine("TEXTE")), Octets({"00 00 00 00 00"}));
  EXPECT_EQ(Requete(GetParam().modifierNom, std::uint32_t(Id(NombreDefauts() + 2)), Chaine("texte")), Octets({"00"}));
  if (GetParam().modifierTout) {
    EXPECT_EQ(Requete(GetParam().modifierTout, std::uint32_t(Id(NombreDefauts() + 2)), Forme("tExte")), Octets({"00"}));
  }
  EXPECT_EQ(Disque(*module), avant);
  EXPECT_TRUE(serveur.modifications.empty());
  EXPECT_EQ(XiNombreArticles(module->Table()), NombreDefauts() + 2);
}

// A default record is neither renamed, by its name or by the whole record,
// nor deleted: the deletion answers that it was found, and nothing moves.
// Any other record is renamed.
TEST_P(TableReference, SeulsLesArticlesParDefautNeSeRenommentNiNeSeSupprimentPas) {
  for (std::size_t n = 1; n <= NombreDefauts(); ++n) {
    SCOPED_TRACE(n);
    const std::uint32_t id = std::uint32_t(Id(n));
    EXPECT_EQ(Requete(GetParam().modifierNom, id, Chaine("Neuf")), Octets({"00"}));
    EXPECT_EQ(Requete(GetParam().modifierTout, id, Forme("Neuf")), Octets({"00"}));
    EXPECT_EQ(Requete(GetParam().supprimer, id), Octets({"01"}));
  }
  EXPECT_EQ(Disque(*module), Fichier({}));
  EXPECT_TRUE(serveur.modifications.empty());
  EXPECT_TRUE(references.appels.empty());
  ASSERT_EQ(Requete(GetParam().creer, 0, Chaine("Texte")).at(0), 1);
  EXPECT_EQ(Requete(GetParam().modifierNom, std::uint32_t(Id(NombreDefauts() + 1)), Chaine("Neuf")), Octets({"01"}));
  EXPECT_EQ(Disque(*module), Fichier({Forme("Neuf")}));
}

TEST_P(TableReference, UneSuppressionRetireDAbordLArticleDesCouchesSuivantesDansSaCommande) {
  ASSERT_EQ(Requete(GetParam().creer, 0, Chaine("Texte")).at(0), 1);
  ASSERT_EQ(Requete(GetParam().creer, 0, Chaine("Autre")).at(0), 1);
  serveur.modifications.clear();
  const std::uint32_t n = std::uint32_t(NombreDefauts() + 1);
  EXPECT_EQ(Requete(GetParam().supprimer, std::uint32_t(Id(n))), Octets({"01"}));
  EXPECT_EQ(references.appels, Cascade(n, GetParam().supprimer));
  EXPECT_EQ(serveur.modifications, std::vector<OctetsV>{Diffusion(2, 1, Id(n), Libre(L()))});
  EXPECT_EQ(Disque(*module), Fichier({Libre(L()), Forme("Autre")}));
  // An identifier no record has: found nothing, changed nothing.
  references.appels.clear();
  EXPECT_EQ(Requete(GetParam().supprimer, std::uint32_t(Id(n))), Octets({"00"}));
  EXPECT_TRUE(references.appels.empty());
  EXPECT_EQ(XiNombreArticles(module->Table()), NombreDefauts() + 1);
}

TEST_P(TableReference, ToutSupprimerNeLaisseQueLesArticlesParDefaut) {
  ASSERT_EQ(Requete(GetParam().creer, 0, Chaine("Texte")).at(0), 1);
  ASSERT_EQ(Requete(GetParam().creer, 0, Chaine("Autre")).at(0), 1);
  serveur.modifications.clear();
  EXPECT_EQ(Requete(GetParam().supprimerTous), Octets({"01"}));
  const std::uint32_t n = std::uint32_t(NombreDefauts() + 1);
  std::vector<Appel> appels = Cascade(n, GetParam().supprimerTous);
  for (Appel a : Cascade(n + 1, GetParam().supprimerTous)) appels.push_back(a);
  // Each deletion's own code is pushed inside the outer one.
  for (Appel& a : appels) a.profondeur = 3;
  EXPECT_EQ(references.appels, appels);
  EXPECT_EQ(serveur.modifications, (std::vector<OctetsV>{Diffusion(2, 1, Id(n), Libre(L())),
                                                         Diffusion(2, 1, Id(n + 1), Libre(L()))}));
  EXPECT_EQ(Disque(*module), Fichier({Libre(L()), Libre(L())}));
  EXPECT_EQ(XiNombreArticles(module->Table()), NombreDefauts());
}

TModuleTable& Civilites(TContextePlanning& c, ReferencesEnregistrees& r) {
  TModuleCivilite& m = InstallerModuleCivilite(c);
  m.References = &r;
  return m;
}
TModuleTable& Modalites(TContextePlanning& c, ReferencesEnregistrees& r) {
  TModuleModaliteAdmission& m = InstallerModuleModaliteAdmission(c);
  m.References = &r;
  return m;
}
TModuleTable& Lieux(TContextePlanning& c, ReferencesEnregistrees& r) {
  TModuleLieu& m = InstallerModuleLieu(c);
  m.References = &r;
  return m;
}

INSTANTIATE_TEST_SUITE_P(
    Tables, TableReference,
    ::testing::Values(
        // The blank civility, then the three of the language; a deleted
        // civility's resources move to the blank one (record 1).
        CasTable{"Civilites", &Civilites, 6, CM_CREER_CIVILITES_PAR_DEFAUT, CM_CREER_CIVILITE,
                 CM_MODIFIER_NOM_CIVILITE, CM_MODIFIER_CIVILITE, CM_SUPPRIMER_CIVILITE, CM_SUPPRIMER_TOUTES_CIVILITES,
                 {"", "M.", "Mlle", "Mme"}, {"ressources.civilite"}, 1},
        CasTable{"ModalitesAdmission", &Modalites, 61, CM_CREER_MODALITE_PAR_DEFAUT, CM_CREER_MODALITE,
                 CM_MODIFIER_NOM_MODALITE, CM_MODIFIER_MODALITE, CM_SUPPRIMER_MODALITE, CM_SUPPRIMER_TOUTES_MODALITES,
                 {}, {"eleves.modalite"}, 0},
        // A place is a student's place of birth and may be a student's city.
        CasTable{"Lieux", &Lieux, 36, CM_CREER_LIEUX_PAR_DEFAUT, CM_CREER_LIEU, CM_MODIFIER_LIBELLE_LIEU, 0,
                 CM_SUPPRIMER_LIEU, CM_SUPPRIMER_TOUS_LES_LIEUX, {}, {"eleves.lieu", "eleves.ville"}, 0}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
