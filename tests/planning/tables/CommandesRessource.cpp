// The clients' commands on the resources through the program's wiring: a
// creation block laid by hand and what a new resource brings along (its
// relation to itself, a class's unnamed partition, a part's relation to its
// class), the rights of each genre, the duplication under a free name with
// a class's partitions, the whole-record replacement that keeps what only
// its own command changes, the field commands with their same-value and
// refused answers, and the password, which never leaves the server.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BaseProgramme.h"
#include "database/translation/Dictionnaire.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/entities/CommandesCours.h"
#include "planning/entities/Matiere.h"
#include "planning/tables/ComposantesGroupe.h"
#include "planning/tables/Cours.h"
#include "planning/tables/LiensPartie.h"
#include "planning/tables/Partition.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/Statut.h"
#include "platform/rtl/PetitBoutiste.h"

using essai_programme::BaseProgramme;
using essai_programme::OctetsV;

namespace {

// The 92-byte block of a creation: genre at 0, name (length byte and 30) at
// 1, first name at 32, code (length byte and 16) at 63, the partition's
// identifier at 80, the head count at 84, the propagate flag at 88.
OctetsV Bloc(std::uint8_t genre, std::string_view nom, std::string_view code, std::int32_t partition = 0,
             std::string_view prenom = {}, std::int32_t effectif = 0) {
  OctetsV b(92, 0);
  b[0] = genre;
  const auto chaine = [&](std::size_t d, std::string_view t) {
    b[d] = std::uint8_t(t.size());
    if (!t.empty()) std::memcpy(b.data() + d + 1, t.data(), t.size());
  };
  chaine(1, nom);
  chaine(32, prenom);
  chaine(63, code);
  EcrirePetitBoutiste<std::int32_t>(b.data() + 80, partition);
  EcrirePetitBoutiste<std::int32_t>(b.data() + 84, effectif);
  b[88] = 1;
  return b;
}

OctetsV Entier(std::int32_t v) {
  OctetsV o(4);
  EcrirePetitBoutiste<std::int32_t>(o.data(), v);
  return o;
}

OctetsV Chaine(std::string_view t) {
  OctetsV o{std::uint8_t(t.size())};
  o.insert(o.end(), t.begin(), t.end());
  return o;
}

constexpr std::uint32_t kCodeLiens = 0x80110402;

OctetsV Plus(OctetsV a, const OctetsV& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// An identifier list: a count, then the identifiers.
OctetsV Liste(std::initializer_list<std::int32_t> ids) {
  OctetsV o = Entier(std::int32_t(ids.size()));
  for (std::int32_t id : ids) o = Plus(o, Entier(id));
  return o;
}

class CommandesRessources : public BaseProgramme {
 protected:
  static TModuleRessource& Ressources() { return *ModuleRessource(); }
  static TModuleRelationRessource& Relations() { return *ModuleRelationRessource(); }
  // A resource created by a client's request; its identifier.
  std::int32_t Creer(std::uint8_t genre, std::string_view nom, std::int32_t partition = 0) {
    return IdentifiantCree(Requete(CM_CREER_RESSOURCE, 0, Bloc(genre, nom, nom.substr(0, 3), partition)));
  }
  static TArticleRessource Article(std::int32_t identifiant) {
    TArticleRessource a{};
    TModuleRessource& r = Ressources();
    const TNumeroArticle n = r.Numero(TIdentifiant(identifiant));
    EXPECT_NE(n.Valeur, 0u) << identifiant;
    if (n.Valeur != 0) XiLireArticle(r.Table(), n.Valeur, &a);
    return a;
  }
  static TNumeroArticle Numero(std::int32_t identifiant) { return Ressources().Numero(TIdentifiant(identifiant)); }
  // The requester MOD holding those rights alone.
  void Droits(const std::vector<std::size_t>& droits) {
    requerants.code = "MOD";
    essai_droits::RequerantsEssai::Droits(droits);
  }
};

// A teacher, a class and a part of the class's partition, each from a
// hand-laid block: the answer carries the new identifier; the teacher's
// first password is its name and never reaches the clients; each resource
// is related to itself, the class has its unnamed partition, the part is
// related to its class and takes its calendar and its partition's serial.
TEST_F(CommandesRessources, UneCreationAmeneSesRelationsEtLaPartitionDeSaClasse) {
  serveur.modifications.clear();
  const std::int32_t prof = Creer(GR_Professeur, "Dupont");
  ASSERT_NE(prof, 0);
  const TArticleRessource dupont = Article(prof);
  EXPECT_EQ(dupont.MotDePasse.Vue(), "Dupont");
  EXPECT_EQ(dupont.Code.Vue(), "Dup");
  EXPECT_TRUE(Relations().RessourcesEnRelation(Numero(prof), Numero(prof)));
  for (const OctetsV& m : serveur.modifications)
    if (m.size() == 9 + kTailleFormeRessource && LirePetitBoutiste<std::int32_t>(m.data() + 5) == prof)
      EXPECT_EQ(OctetsV(m.begin() + 9 + 228, m.begin() + 9 + 259), OctetsV(31, 0)) << "a password broadcast";

  const std::int32_t classe = Creer(GR_Classe, "3A");
  ASSERT_NE(classe, 0);
  TModulePartition& partitions = *ModulePartition();
  ASSERT_TRUE(Ressources().AllerARessource(Numero(classe)));
  std::vector<std::string> noms;
  partitions.ParcourirPartitionsDeClasse(GR_PartieSansNom, [&] {
    noms.emplace_back(partitions.ArticleCourant().Nom.Vue());
    return false;
  });
  EXPECT_EQ(noms, std::vector<std::string>{""});

  const TNumeroArticle langues = partitions.CreerPartition("Langues", Numero(classe));
  ASSERT_NE(langues.Valeur, 0u);
  TArticlePartition p{};
  ASSERT_TRUE(XiLireArticle(partitions.Table(), langues.Valeur, &p));
  const std::int32_t partie = Creer(GR_PartieNommee, "Anglais", p.Identifiant);
  ASSERT_NE(partie, 0);
  const TArticleRessource anglais = Article(partie);
  EXPECT_EQ(anglais.Partition, p.IdentifiantPartition);
  EXPECT_EQ(anglais.Calendrier, Article(classe).Calendrier);
  EXPECT_EQ(Relations().RessourceDeRattachement(Numero(partie)), Numero(classe));

  // Saved and read again: all of it is in the files.
  EnregistrerEtRelire();
  EXPECT_EQ(Article(prof).MotDePasse.Vue(), "Dupont");
  EXPECT_EQ(ModuleRelationRessource()->RessourceDeRattachement(Numero(partie)), Numero(classe));
}

// What a creation refuses: a named part outside a partition or a partition
// that does not exist (False alone), a genre beyond the rooms, a short
// block; a name taken answers False with its identifier's 4 bytes. None
// changes or broadcasts anything.
TEST_F(CommandesRessources, UneCreationRefuseeNeChangeRien) {
  ASSERT_NE(Creer(GR_Salle, "B12"), 0);
  const OctetsV fichier = Fichier(".RES");
  serveur.modifications.clear();
  struct Cas {
    const char* quoi;
    OctetsV parametres, reponse;
  };
  const Cas cas[] = {
      {"part without partition", Bloc(GR_PartieNommee, "Latin", "LAT"), {0}},
      {"partition absent", Bloc(GR_PartieNommee, "Latin", "LAT", 999), {0}},
      {"genre 6", Bloc(6, "X", "X"), {0}},
      {"short block", OctetsV(91, 0), {0}},
      {"name taken", Bloc(GR_Salle, "B12", "B12"), {0, 0, 0, 0, 0}},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(Requete(CM_CREER_RESSOURCE, 0, c.parametres), c.reponse) << c.quoi;
    EXPECT_EQ(Fichier(".RES"), fichier) << c.quoi;
    EXPECT_TRUE(serveur.modifications.empty()) << c.quoi;
  }
}

// The rights by genre: each action on each genre served with exactly its
// right, refused with every right but it; a group takes the teachers'.
struct CasDroitGenre {
  std::uint8_t genre;
  std::size_t creer, modifier, supprimer;
};

class DroitsRessources : public CommandesRessources, public ::testing::WithParamInterface<CasDroitGenre> {};

TEST_P(DroitsRessources, ChaqueActionDemandeLeDroitDuGenre) {
  const CasDroitGenre c = GetParam();
  // A part lives in a partition of a class.
  std::int32_t partition = 0;
  if (EstPartie(c.genre)) {
    const std::int32_t classe = Creer(GR_Classe, "4B");
    TModulePartition& partitions = *ModulePartition();
    const TNumeroArticle n = c.genre == GR_PartieNommee ? partitions.CreerPartition("Groupes", Numero(classe))
                                                         : TNumeroArticle();
    if (c.genre == GR_PartieNommee) {
      partition = partitions.Identifiant(n).Valeur;
    } else {
      ASSERT_TRUE(Ressources().AllerARessource(Numero(classe)));
      partitions.ParcourirPartitionsDeClasse(GR_PartieSansNom, [&] {
        partition = partitions.IdentifiantCourant().Valeur;
        return true;
      });
    }
    ASSERT_NE(partition, 0);
  }
  std::vector<std::size_t> tous;
  for (std::size_t d = 0; d < DF_Nombre; ++d) tous.push_back(d);
  const auto sauf = [&](std::size_t d) {
    std::vector<std::size_t> r;
    for (std::size_t x : tous)
      if (x != d) r.push_back(x);
    return r;
  };
  const OctetsV bloc = Bloc(c.genre, "Nouveau", "NV", partition);
  Droits(sauf(c.creer));
  EXPECT_EQ(Requete(CM_CREER_RESSOURCE, 0, bloc), OctetsV{0});
  Droits({c.creer});
  const std::int32_t id = IdentifiantCree(Requete(CM_CREER_RESSOURCE, 0, bloc));
  ASSERT_NE(id, 0);

  Droits(sauf(c.modifier));
  EXPECT_EQ(Requete(CM_MODIFIER_MAXHEURESJOUR_RESSOURCE, std::uint32_t(id), Entier(6)), OctetsV{0});
  EXPECT_EQ(Article(id).MaxHeuresJour, 0);
  Droits({c.modifier});
  EXPECT_EQ(Requete(CM_MODIFIER_MAXHEURESJOUR_RESSOURCE, std::uint32_t(id), Entier(6)), OctetsV{1});
  EXPECT_EQ(Article(id).MaxHeuresJour, 6);

  Droits(sauf(c.supprimer));
  EXPECT_EQ(Requete(CM_SUPPRIMER_RESSOURCE, std::uint32_t(id)), OctetsV{0});
  EXPECT_NE(Numero(id).Valeur, 0u);
  Droits({c.supprimer});
  EXPECT_EQ(Requete(CM_SUPPRIMER_RESSOURCE, std::uint32_t(id)), OctetsV{1});
  EXPECT_EQ(Numero(id).Valeur, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Genres, DroitsRessources,
    ::testing::Values(
        CasDroitGenre{GR_Professeur, DF_CreerEnseignants, DF_ModifierEnseignants, DF_SupprimerEnseignants},
        CasDroitGenre{GR_Groupe, DF_CreerEnseignants, DF_ModifierEnseignants, DF_SupprimerEnseignants},
        CasDroitGenre{GR_Classe, DF_CreerDiplomes, DF_ModifierDiplomes, DF_SupprimerDiplomes},
        CasDroitGenre{GR_PartieNommee, DF_CreerTDEtOptions, DF_ModifierTDEtOptions, DF_SupprimerTDEtOptions},
        CasDroitGenre{GR_PartieSansNom, DF_CreerTDEtOptions, DF_ModifierTDEtOptions, DF_SupprimerTDEtOptions},
        CasDroitGenre{GR_Salle, DF_CreerSalles, DF_ModifierSalles, DF_SupprimerSalles}),
    [](const ::testing::TestParamInfo<CasDroitGenre>& i) { return "Genre" + std::to_string(i.param.genre); });

// A class copied: the translated prefix and a space before its name, then
// " (2)" when that name is taken; a 30-character name keeps its length and
// ends with " (2)"; the copy has the source's partitions with their parts.
TEST_F(CommandesRessources, UneClasseDupliqueePrendUnNomLibreEtSesPartitions) {
  const std::int32_t classe = Creer(GR_Classe, "3A");
  TModulePartition& partitions = *ModulePartition();
  const TNumeroArticle langues = partitions.CreerPartition("Langues", Numero(classe));
  ASSERT_NE(Creer(GR_PartieNommee, "Anglais", partitions.Identifiant(langues).Valeur), 0);
  const auto dupliquer = [&](std::int32_t source) {
    return IdentifiantCree(Requete(CM_DUPLIQUER_RESSOURCE, std::uint32_t(source), Entier(0)));
  };
  const std::int32_t copie = dupliquer(classe);
  ASSERT_NE(copie, 0);
  const std::string prefixe = std::string(TraduireCle("SupConstCopieDe")) + " ";
  EXPECT_EQ(Article(copie).Nom.Vue(), prefixe + "3A");
  const std::int32_t copie2 = dupliquer(classe);
  EXPECT_EQ(Article(copie2).Nom.Vue(), prefixe + "3A (2)");
  // The copy's partitions: its unnamed one and "Langues" with its part.
  ASSERT_TRUE(Ressources().AllerARessource(Numero(copie)));
  std::vector<std::string> noms;
  partitions.ParcourirPartitionsDeClasse(GR_PartieNommee, [&] {
    noms.emplace_back(partitions.ArticleCourant().Nom.Vue());
    EXPECT_EQ(partitions.NombrePartiesPartitionCourante(), 1);
    return false;
  });
  EXPECT_EQ(noms, std::vector<std::string>{"Langues"});

  const std::string long30(30, 'X');
  const std::int32_t longue = Creer(GR_Salle, long30);
  const std::int32_t salle2 = dupliquer(longue);
  EXPECT_EQ(Article(salle2).Nom.Vue(), long30.substr(0, 26) + " (2)");
}

// The whole record sent replaces the stored one but for its number, owner,
// protection, password and web number; a change of genre is refused.
TEST_F(CommandesRessources, LeRemplacementGardeCeQueSesPropresCommandesChangent) {
  const std::int32_t id = Creer(GR_Professeur, "Martin");
  const TArticleRessource avant = Article(id);
  OctetsV forme(kTailleFormeRessource, 0);
  forme[81] = 6;
  std::memcpy(forme.data() + 82, "Martel", 6);  // name
  forme[112] = 3;
  std::memcpy(forme.data() + 113, "MAR", 3);  // code
  EcrirePetitBoutiste<std::int32_t>(forme.data() + 156, 7);  // hours a day
  forme[171] = 3;
  std::memcpy(forme.data() + 172, "XYZ", 3);                       // owner
  EcrirePetitBoutiste<std::int32_t>(forme.data() + 176, 999);     // never-reused number
  forme[180] = GR_Professeur;
  forme[228] = 4;
  std::memcpy(forme.data() + 229, "pirate", 4);  // password
  EXPECT_EQ(Requete(CM_MODIFIER_RESSOURCE, std::uint32_t(id), forme), OctetsV{1});
  const TArticleRessource apres = Article(id);
  EXPECT_EQ(apres.Numero, id);
  EXPECT_EQ(apres.Nom.Vue(), "Martel");
  EXPECT_EQ(apres.MaxHeuresJour, 7);
  EXPECT_EQ(apres.Proprietaire.Vue(), avant.Proprietaire.Vue());
  EXPECT_EQ(apres.IdentifiantWeb, avant.IdentifiantWeb);
  EXPECT_EQ(apres.MotDePasse.Vue(), avant.MotDePasse.Vue());
  forme[180] = GR_Salle;
  EXPECT_EQ(Requete(CM_MODIFIER_RESSOURCE, std::uint32_t(id), forme), OctetsV{0});
  EXPECT_EQ(Article(id).Genre, GR_Professeur);
  EXPECT_EQ(Requete(CM_MODIFIER_RESSOURCE, std::uint32_t(id), OctetsV(100, 0)), OctetsV{0});
}

// The field commands: a table of rows, each on a resource of its genre,
// with its answer, whether anything reached the clients, and the field as
// it then stands.
struct CasChamp {
  const char* quoi;
  std::uint32_t code;
  std::uint8_t genre;
  OctetsV valeur;
  std::uint8_t reponse;
  bool diffuse;
  std::function<void(const TArticleRessource&)> verifier;
};

TEST_F(CommandesRessources, ChaqueCommandeDeChampRepondEtEcritSelonSaLigne) {
  const std::int32_t ids[GR_Nombre] = {Creer(GR_Professeur, "Petit"), Creer(GR_Groupe, "G1"),
                                       Creer(GR_Classe, "5C"),       0,
                                       0,                            Creer(GR_Salle, "Labo")};
  // A status of quota 0: the service computation divides by it.
  TModuleStatut& statuts = *ModuleStatut();
  ASSERT_TRUE(statuts.CreerStatut("Vide", 0, 0, 0));
  const std::int32_t statutVide = statuts.IdentifiantCourant().Valeur;
  ASSERT_EQ(Requete(CM_MODIFIER_STATUT_RESSOURCE, std::uint32_t(ids[GR_Professeur]),
                    Plus(Entier(statutVide), OctetsV{0})),
            OctetsV{1});
  const CasChamp cas[] = {
      {"name, same", CM_MODIFIER_NOM_RESSOURCE, GR_Classe, Chaine("5C"), 1, false, nullptr},
      {"name", CM_MODIFIER_NOM_RESSOURCE, GR_Classe, Chaine("5D"), 1, true,
       [](const TArticleRessource& a) { EXPECT_EQ(a.Nom.Vue(), "5D"); }},
      {"civility on a room", CM_MODIFIER_CIVILITE_RESSOURCE, GR_Salle, Entier(1), 1, false, nullptr},
      {"first name on a room", CM_MODIFIER_PRENOM_RESSOURCE, GR_Salle, Chaine("Jean"), 1, false,
       [](const TArticleRessource& a) { EXPECT_TRUE(a.Prenom.Vide()); }},
      {"e-mail on a room", CM_MODIFIER_EMAIL_RESSOURCE, GR_Salle, Chaine("a@b"), 0, false, nullptr},
      {"service, status of quota 0", CM_MODIFIER_QUOTITE_SERVICE_RESSOURCE, GR_Professeur, Entier(1800), 1, true,
       [](const TArticleRessource& a) {
         EXPECT_EQ(a.QuotiteService, 1800);
         EXPECT_EQ(a.QuotiteT3, -1);
       }},
      {"calendar 0", CM_MODIFIER_CALENDRIER_RESSOURCE, GR_Classe, Entier(0), 1, true,
       [](const TArticleRessource& a) { EXPECT_EQ(a.Calendrier, 1u); }},
      {"calendar of a teacher", CM_MODIFIER_CALENDRIER_RESSOURCE, GR_Professeur, Entier(0), 0, false, nullptr},
      {"owner empty", CM_MODIFIER_PROPRIETAIRE_RESSOURCE, GR_Classe, Chaine(""), 1, true,
       [](const TArticleRessource& a) { EXPECT_EQ(a.Proprietaire.Vue(), "SPR"); }},
      {"identifier", CM_MODIFIER_IDENTIFIANT_RESSOURCE, GR_Salle, Chaine("EXT-9"), 1, true,
       [](const TArticleRessource& a) { EXPECT_EQ(a.Identifiant.Vue(), "EXT-9"); }},
      {"identifier, same", CM_MODIFIER_IDENTIFIANT_RESSOURCE, GR_Salle, Chaine("EXT-9"), 0, false, nullptr},
      {"identifier a room holds", CM_MODIFIER_IDENTIFIANT_RESSOURCE, GR_Professeur, Chaine("EXT-9"), 1, true,
       nullptr},
      {"protection of a teacher", CM_MODIFIER_PROTECTION_RESSOURCE, GR_Professeur,
       Plus(OctetsV{1}, Chaine("ADM")), 0, false, nullptr},
      {"protection of a room", CM_MODIFIER_PROTECTION_RESSOURCE, GR_Salle, Plus(OctetsV{1}, Chaine("")), 1, true,
       [](const TArticleRessource& a) { EXPECT_EQ(a.Protection, 1); }},
      {"entered head count", CM_MODIFIER_EFFECTIF_SAISI_RESSOURCE, GR_Classe, Entier(28), 1, true,
       [](const TArticleRessource& a) { EXPECT_EQ(a.EffectifSaisi, 28); }},
      {"entered head count, same", CM_MODIFIER_EFFECTIF_SAISI_RESSOURCE, GR_Classe, Entier(28), 1, false, nullptr},
      {"head count, not run", CM_MODIFIER_EFFECTIF_RESSOURCE, GR_Classe, Entier(3), 0, false, nullptr},
      {"short value", CM_MODIFIER_MAXHEURESHEBDO_RESSOURCE, GR_Classe, OctetsV{1, 2}, 0, false, nullptr},
  };
  for (const CasChamp& c : cas) {
    serveur.modifications.clear();
    EXPECT_EQ(Requete(c.code, std::uint32_t(ids[c.genre]), c.valeur), OctetsV{c.reponse}) << c.quoi;
    EXPECT_EQ(!serveur.modifications.empty(), c.diffuse) << c.quoi;
    if (c.verifier) c.verifier(Article(ids[c.genre]));
  }
  // An unknown resource.
  EXPECT_EQ(Requete(CM_MODIFIER_MAXHEURESJOUR_RESSOURCE, 77777, Entier(3)), OctetsV{0});
}

// A list command answers an empty identifier list whatever it changed, and
// changes only the listed resources its rule admits; an empty owner stays
// empty in the list form.
TEST_F(CommandesRessources, UneCommandeDeListeRepondUneListeVide) {
  const std::int32_t a = Creer(GR_Classe, "6A"), b = Creer(GR_Salle, "S2"), p = Creer(GR_Professeur, "Roux");
  const OctetsV vide = {1, 0, 0, 0, 0};
  EXPECT_EQ(Requete(CM_MODIFIER_MHH_DU_TABLEAU_RESSOURCES, 0, Plus(Entier(30), Liste({a, b, 123456}))), vide);
  EXPECT_EQ(Article(a).MaxHeuresHebdo, 30);
  EXPECT_EQ(Article(b).MaxHeuresHebdo, 30);
  OctetsV proprio(4, 0);
  EXPECT_EQ(Requete(CM_MODIFIER_PROPRIO_DU_TABLEAU_RESSOURCE, 0, Plus(proprio, Liste({a}))), vide);
  EXPECT_TRUE(Article(a).Proprietaire.Vide());
  // Teachers only, and the whole command asks the teachers' right.
  OctetsV mdp(31, 0);
  mdp[0] = 4;
  std::memcpy(mdp.data() + 1, "abcd", 4);
  EXPECT_EQ(Requete(CM_MODIFIER_MDP_DU_TABLEAU_RESSOURCES, 0, Plus(mdp, Liste({a, p}))), vide);
  EXPECT_EQ(Article(p).MotDePasse.Vue(), "abcd");
  Droits({DF_ModifierDiplomes});
  EXPECT_EQ(Requete(CM_MODIFIER_MDP_DU_TABLEAU_RESSOURCES, 0, Plus(mdp, Liste({p}))), OctetsV{0});
  // An empty list: True, nothing answered beyond it.
  EXPECT_EQ(Requete(CM_MODIFIER_MHJ_DU_TABLEAU_RESSOURCES, 0, Plus(Entier(3), Liste({}))), OctetsV{1});
}

// The password command writes the file and never the broadcast; a resource
// that is not a teacher, or a requester without the teachers' right, is
// refused.
TEST_F(CommandesRessources, LeMotDePasseSEcritSansJamaisEtreDiffuse) {
  const std::int32_t p = Creer(GR_Professeur, "Blanc"), s = Creer(GR_Salle, "S9");
  serveur.modifications.clear();
  EXPECT_EQ(Requete(CM_MODIFIER_MOT_DE_PASSE_RESSOURCE, std::uint32_t(p), Chaine("n0uveau")), OctetsV{1});
  EXPECT_EQ(Article(p).MotDePasse.Vue(), "n0uveau");
  ASSERT_EQ(serveur.modifications.size(), 1u);
  const OctetsV& m = serveur.modifications[0];
  EXPECT_EQ(OctetsV(m.begin() + 9 + 228, m.begin() + 9 + 259), OctetsV(31, 0));
  const OctetsV fichier = Fichier(".RES");
  EXPECT_EQ(fichier[std::size_t(p) + 228], 7);
  EXPECT_EQ(Requete(CM_MODIFIER_MOT_DE_PASSE_RESSOURCE, std::uint32_t(s), Chaine("x")), OctetsV{0});
  Droits({DF_ModifierDiplomes});
  EXPECT_EQ(Requete(CM_MODIFIER_MOT_DE_PASSE_RESSOURCE, std::uint32_t(p), Chaine("autre")), OctetsV{0});
  EXPECT_EQ(Article(p).MotDePasse.Vue(), "n0uveau");
}

// The deletion answers whether the resource went; a default resource never
// goes; the list form deletes the resources of the listed relations.
TEST_F(CommandesRessources, LaSuppressionRepondSiLaRessourceEstPartie) {
  const std::int32_t groupe = Creer(GR_Groupe, "Chorale");
  const std::int32_t classe = Creer(GR_Classe, "2B");
  const TNumeroArticle relation = Relations().CreerRelationRessource(Numero(groupe), Numero(classe));
  ASSERT_NE(relation.Valeur, 0u);
  const std::int32_t idRelation = Relations().Identifiant(relation).Valeur;
  const TNumeroArticle defaut = Ressources().RessourceParDefaut(GR_Salle);
  EXPECT_EQ(Requete(CM_SUPPRIMER_RESSOURCE, std::uint32_t(Ressources().Identifiant(defaut).Valeur)), OctetsV{0});
  EXPECT_EQ(Requete(CM_SUPPRIMER_TOUTES_RESSOURCES), OctetsV{0});
  EXPECT_EQ(Requete(CM_SUPPRIMER_TABLEAU_RESSOURCES, 0, Liste({idRelation})), OctetsV{1});
  EXPECT_EQ(Numero(classe).Valeur, 0u);
  EXPECT_NE(Numero(groupe).Valeur, 0u);
  EXPECT_EQ(Requete(CM_SUPPRIMER_RESSOURCE, std::uint32_t(groupe)), OctetsV{1});
  EXPECT_EQ(Requete(CM_SUPPRIMER_RESSOURCE, std::uint32_t(groupe)), OctetsV{0});
}

}  // namespace

namespace {

// A class joins a group and, with it, the group's course; joining twice is
// refused; taking it away takes it from the course; the last component of
// a group with a course stays; without the courses' right nothing moves.
TEST_F(CommandesRessources, LaCompositionDUnGroupeSuitSesCours) {
  const std::int32_t groupe = Creer(GR_Groupe, "Sciences"), a = Creer(GR_Classe, "1A"), b = Creer(GR_Classe, "1B");
  const auto composer = [&](std::uint32_t code, std::int32_t composante, std::int32_t g) {
    return Requete(code, 0, Plus(Entier(composante), Entier(g)));
  };
  EXPECT_EQ(composer(CM_AJOUTER_COMPOSANTE_AU_GROUPE, a, groupe), OctetsV{1});
  TModuleCours& cours = *ModuleCours();
  const TypeDomaineHebdomadaire semaines = TypeDomaineHebdomadaire::De({1, 2, 3});
  ASSERT_TRUE(CommandesCours()->CreerCours(ModuleMatiere()->NumeroParDefaut(), 1, 3, 0, semaines, semaines));
  const TNumeroArticle c = cours.NumeroCourant();
  TModuleRelationCours& relations = *ModuleRelationCours();
  ASSERT_TRUE(relations.AjouterRessourceAuCours(c, Numero(groupe), TypeDomaineHebdomadaire::Tous()));
  const auto dansLeCours = [&](std::int32_t r) {
    return relations.ParcourirRelationsRessourceCours(Numero(r), c, [] { return true; });
  };

  EXPECT_EQ(composer(CM_AJOUTER_COMPOSANTE_AU_GROUPE, b, groupe), OctetsV{1});
  EXPECT_TRUE(Relations().RessourcesEnRelation(Numero(groupe), Numero(b)));
  EXPECT_TRUE(dansLeCours(b));
  EXPECT_EQ(VerifierAjoutComposante(ContextePlanning(), Numero(b), Numero(groupe)), 2);
  EXPECT_EQ(composer(CM_AJOUTER_COMPOSANTE_AU_GROUPE, b, groupe), OctetsV{0});
  EXPECT_EQ(VerifierAjoutComposante(ContextePlanning(), Numero(groupe), Numero(b)), 1);
  EXPECT_EQ(composer(CM_AJOUTER_COMPOSANTE_AU_GROUPE, 999999, groupe), OctetsV{0});

  Droits({DF_ModifierEnseignants, DF_ModifierDiplomes});
  EXPECT_EQ(composer(CM_SOUSTRAIRE_COMPOSANTE_DU_GROUPE, b, groupe), OctetsV{0});
  EXPECT_TRUE(dansLeCours(b));
  Droits({DF_ModifierEnseignants, DF_ModifierDiplomes, DF_ModifierCours});
  EXPECT_EQ(composer(CM_SOUSTRAIRE_COMPOSANTE_DU_GROUPE, b, groupe), OctetsV{1});
  EXPECT_FALSE(Relations().RessourcesEnRelation(Numero(groupe), Numero(b)));
  EXPECT_FALSE(dansLeCours(b));
  // The last one of a group with a course.
  EXPECT_EQ(composer(CM_SOUSTRAIRE_COMPOSANTE_DU_GROUPE, a, groupe), OctetsV{0});
  EXPECT_TRUE(Relations().RessourcesEnRelation(Numero(groupe), Numero(a)));
  // Of a group without a course, it goes.
  requerants.code = "ADM";
  const std::int32_t seul = Creer(GR_Groupe, "Chorale");
  EXPECT_EQ(composer(CM_AJOUTER_COMPOSANTE_AU_GROUPE, a, seul), OctetsV{1});
  EXPECT_EQ(composer(CM_SOUSTRAIRE_COMPOSANTE_DU_GROUPE, a, seul), OctetsV{1});
  EXPECT_FALSE(Relations().RessourcesEnRelation(Numero(seul), Numero(a)));
}

// Links with other classes turned off: refused while the links do not follow
// the students; then the link between two classes' parts goes, the one
// between two parts of a class stays, and the answer carries the resource
// buffer's first bytes; turned on, the links inside a class stay.
TEST_F(CommandesRessources, LesLiensAvecDAutresClassesPartentSeuls) {
  TModulePartition& partitions = *ModulePartition();
  auto parties = [&](std::string_view classe, std::string_view a, std::string_view b) {
    const std::int32_t c = Creer(GR_Classe, classe);
    const TNumeroArticle partition = partitions.CreerPartition("Groupes", Numero(c));
    TArticlePartition p{};
    EXPECT_TRUE(XiLireArticle(partitions.Table(), partition.Valeur, &p));
    return std::pair{Numero(Creer(GR_PartieNommee, a, p.Identifiant)), Numero(Creer(GR_PartieNommee, b, p.Identifiant))};
  };
  const auto [a1, a2] = parties("5A", "A1", "A2");
  const auto [b1, b2] = parties("5B", "B1", "B2");
  TModuleLiensPartie& liens = *ModuleLiensPartie();
  ASSERT_TRUE(liens.CreerLienPartie(a1, a2, false));
  ASSERT_TRUE(liens.CreerLienPartie(a1, b1, false));
  (void)b2;
  ContextePlanning().Parametres.GestionParEleves = false;
  EXPECT_EQ(Requete(kCodeLiens, 0, OctetsV{0}), OctetsV{0});
  EXPECT_TRUE(liens.ExisteLien(a1, b1));
  ContextePlanning().Parametres.GestionParEleves = true;
  Droits({DF_ModifierEnseignants});
  EXPECT_EQ(Requete(kCodeLiens, 0, OctetsV{0}), OctetsV{0}) << "the classes' right";
  EXPECT_TRUE(liens.ExisteLien(a1, b1));
  // The links of parts are also the parts' right, which the links ask themselves.
  Droits({DF_ModifierDiplomes, DF_ModifierTDEtOptions});
  const OctetsV reponse = Requete(kCodeLiens, 0, OctetsV{0});
  ASSERT_EQ(reponse.size(), 5u);
  EXPECT_EQ(reponse[0], 1);
  EXPECT_FALSE(liens.ExisteLien(a1, b1));
  EXPECT_TRUE(liens.ExisteLien(a1, a2));
  EXPECT_EQ(Requete(kCodeLiens, 0, OctetsV{1}).at(0), 1);
  EXPECT_TRUE(liens.ExisteLien(a1, a2));
  ContextePlanning().Parametres.GestionParEleves = false;
}

// A part created with the propagate flag takes the links that the other
// parts of its partition have with parts outside it, with their flag;
// without the flag it takes none.
TEST_F(CommandesRessources, UnePartiePropageeReprendLesLiensDeSaPartition) {
  TModulePartition& partitions = *ModulePartition();
  auto partition = [&](std::string_view classe) {
    const TNumeroArticle n = partitions.CreerPartition("Groupes", Numero(Creer(GR_Classe, classe)));
    TArticlePartition p{};
    EXPECT_TRUE(XiLireArticle(partitions.Table(), n.Valeur, &p));
    return p.Identifiant;
  };
  const std::int32_t groupes = partition("6A"), autres = partition("6B");
  const TNumeroArticle g1 = Numero(Creer(GR_PartieNommee, "G1", groupes));
  const TNumeroArticle h1 = Numero(Creer(GR_PartieNommee, "H1", autres));
  const TNumeroArticle h2 = Numero(Creer(GR_PartieNommee, "H2", autres));
  TModuleLiensPartie& liens = *ModuleLiensPartie();
  ASSERT_TRUE(liens.CreerLienPartie(g1, h1, true));
  ASSERT_TRUE(liens.CreerLienPartie(g1, h2, false));
  OctetsV bloc = Bloc(GR_PartieNommee, "G2", "G2", groupes);
  const TNumeroArticle g2 = Numero(IdentifiantCree(Requete(CM_CREER_RESSOURCE, 0, bloc)));
  std::uint8_t obligatoire = 9;
  EXPECT_TRUE(liens.TrouverLien(g2, h1, obligatoire));
  EXPECT_EQ(obligatoire, 1);
  EXPECT_TRUE(liens.TrouverLien(g2, h2, obligatoire));
  EXPECT_EQ(obligatoire, 0);
  EXPECT_FALSE(liens.ExisteLien(g2, g1)) << "the parts of one partition are not linked to each other";
  bloc = Bloc(GR_PartieNommee, "G3", "G3", groupes);
  bloc[88] = 0;
  const TNumeroArticle g3 = Numero(IdentifiantCree(Requete(CM_CREER_RESSOURCE, 0, bloc)));
  EXPECT_FALSE(liens.ExisteLien(g3, h1));
}

// A course of the group locked against the requester (its access mode set,
// another owner) is not given the new component: only the open course is.
TEST_F(CommandesRessources, UnCoursVerrouilleDuGroupeNeRecoitPasLaComposante) {
  const std::int32_t groupe = Creer(GR_Groupe, "Langues"), a = Creer(GR_Classe, "2A"), b = Creer(GR_Classe, "2B");
  EXPECT_EQ(Requete(CM_AJOUTER_COMPOSANTE_AU_GROUPE, 0, Plus(Entier(a), Entier(groupe))), OctetsV{1});
  TModuleCours& cours = *ModuleCours();
  TModuleRelationCours& relations = *ModuleRelationCours();
  const TypeDomaineHebdomadaire semaines = TypeDomaineHebdomadaire::De({1, 2, 3});
  std::vector<TNumeroArticle> lesCours;
  for (int k = 0; k < 2; ++k) {
    ASSERT_TRUE(CommandesCours()->CreerCours(ModuleMatiere()->NumeroParDefaut(), 1, 3, 0, semaines, semaines));
    lesCours.push_back(cours.NumeroCourant());
    ASSERT_TRUE(relations.AjouterRessourceAuCours(lesCours.back(), Numero(groupe), TypeDomaineHebdomadaire::Tous()));
  }
  {
    TPositionSauvee garde(cours.Table());
    ASSERT_TRUE(XiAccederArticle(cours.Table(), lesCours[1].Valeur));
    auto& c = const_cast<TArticleCours&>(cours.ArticleCourant());
    c.ModeAcces = 1;
    c.Proprietaire = "ZZZ";
    ASSERT_TRUE(XiModifier(cours.Table()));
  }
  EXPECT_EQ(Requete(CM_AJOUTER_COMPOSANTE_AU_GROUPE, 0, Plus(Entier(b), Entier(groupe))), OctetsV{1});
  EXPECT_TRUE(Relations().RessourcesEnRelation(Numero(groupe), Numero(b)));
  const auto dans = [&](TNumeroArticle c, std::int32_t r) {
    return relations.ParcourirRelationsRessourceCours(Numero(r), c, [] { return true; });
  };
  EXPECT_TRUE(dans(lesCours[0], b));
  EXPECT_FALSE(dans(lesCours[1], b)) << "the locked course is not given the component";
}

}  // namespace
