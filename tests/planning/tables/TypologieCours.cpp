// The course typologies: the five defaults written at the first reading and
// never renamed nor deleted; a new typology lasts as long as "Aucun"; a
// deletion moves its courses to "Cours" inside its command; the structure
// of a typology that subjects contribute to never goes back to none; the
// two older file layouts are read with the values they lacked.
#include "planning/tables/TypologieCours.h"

#include <gtest/gtest.h>

#include <set>

#include "OutilsTables.h"

using namespace essai_tables;

namespace {

constexpr std::size_t L = kTailleFormeTypologieCours;

// The 28-byte form, laid out here by hand: name (length byte + 13) at 0,
// 2 zero bytes, colour at 16, duration at 20, structure at 24, 3 zero bytes.
OctetsV Forme(std::string_view nom, std::uint32_t couleur, std::int32_t duree, std::uint8_t structure) {
  OctetsV f(L, 0);
  f[0] = std::uint8_t(nom.size());
  std::memcpy(f.data() + 1, nom.data(), nom.size());
  EcrirePetitBoutiste<std::uint32_t>(f.data() + 16, couleur);
  EcrirePetitBoutiste<std::int32_t>(f.data() + 20, duree);
  f[24] = structure;
  return f;
}

constexpr std::uint32_t kGris = 0xFF00000F;

// A call into the courses or the subject contributions, with the outermost
// command in progress when it came.
struct Appel {
  std::string quoi;
  std::uint32_t typologie, autre, code;
  friend bool operator==(const Appel&, const Appel&) = default;
};
void PrintTo(const Appel& a, std::ostream* os) {
  *os << a.quoi << " " << a.typologie << " " << a.autre << " " << std::hex << a.code;
}

struct ReferencesEnregistrees : IReferencesTypologies {
  std::int32_t PlacesParHeure() override { return places; }
  std::string LibelleTypologieParDefaut() override { return libelle; }
  bool ADesApportsMatiere(TNumeroArticle t) override { return avecApports.count(t.Valeur) != 0; }
  void SupprimerRelationsApportsPeriodes(TNumeroArticle t) override { Noter("apports-periodes", t, TNumeroArticle()); }
  void RemplacerTypologieDesCours(TNumeroArticle t, TNumeroArticle r) override { Noter("cours", t, r); }
  void Noter(const char* quoi, TNumeroArticle t, TNumeroArticle r) {
    appels.push_back({quoi, t.Valeur, r.Valeur, CodeCommandeEnCours()});
  }
  std::int32_t places = 4;
  std::string libelle = "Sans type";
  std::set<std::uint32_t> avecApports;
  std::vector<Appel> appels = {};
};

class TableTypologies : public BaseTable {
 protected:
  void Ouvrir(const OctetsV& fichier) {
    typologies = &InstallerModuleTypologieCours(*planning);
    typologies->References = &references;
    BaseTable::Ouvrir(*typologies, fichier);
  }
  // The defaults (record numbers 1 to 5, slots 28 to 140) and "Amphi"
  // (record 6, slot 168); the base's places per hour change after.
  void Remplir() {
    Ouvrir(Libre(L));
    typologies->CreerParDefaut();
    ASSERT_TRUE(typologies->CreerTypologieCours("Amphi", ST_Cours));
    references.places = 9;
    serveur.modifications.clear();
  }
  static std::vector<OctetsV> Defauts() {
    return {Forme("Aucun", kGris, 4, 0), Forme("Cours", kGris, 4, 1), Forme("TD", kGris, 4, 2),
            Forme("TP", kGris, 4, 2), Forme("Option", kGris, 4, 3)};
  }
  static OctetsV FichierAvec(std::vector<OctetsV> apres) {
    OctetsV f = Libre(L);
    for (const OctetsV& e : Defauts()) f = Concat(f, e);
    for (const OctetsV& e : apres) f = Concat(f, e);
    return f;
  }

  ReferencesEnregistrees references;
  TModuleTypologieCours* typologies = nullptr;
};

// A new base's file, byte by byte: the five defaults in their order, each
// in the colour of button faces, lasting the base's places per hour.
TEST_F(TableTypologies, LesCinqDefautsSontEcritsDansLeFichier) {
  Ouvrir(Libre(L));
  EXPECT_EQ(Requete(CM_CREER_TYPOLOGIES_COURS_PAR_DEFAUT), Octets({"01"}));
  EXPECT_EQ(Disque(*typologies),
            Octets({"FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF",
                    "05 41 75 63 75 6E 00 00 00 00 00 00 00 00 00 00 0F 00 00 FF 04 00 00 00 00 00 00 00",
                    "05 43 6F 75 72 73 00 00 00 00 00 00 00 00 00 00 0F 00 00 FF 04 00 00 00 01 00 00 00",
                    "02 54 44 00 00 00 00 00 00 00 00 00 00 00 00 00 0F 00 00 FF 04 00 00 00 02 00 00 00",
                    "02 54 50 00 00 00 00 00 00 00 00 00 00 00 00 00 0F 00 00 FF 04 00 00 00 02 00 00 00",
                    "06 4F 70 74 69 6F 6E 00 00 00 00 00 00 00 00 00 0F 00 00 FF 04 00 00 00 03 00 00 00"}));
  EXPECT_EQ(serveur.modifications.size(), 5u);
  // Those there are not made again.
  Ouvrir(Disque(*typologies));
  typologies->CreerParDefaut();
  EXPECT_EQ(XiNombreArticles(typologies->Table()), 5u);
}

// A creation's parameters are a whole record in memory layout (32 bytes):
// identifier, colour, name, 2 bytes, duration, structure, 3 bytes.
OctetsV ArticleMemoire(std::string_view nom, std::int32_t duree, std::uint8_t structure) {
  OctetsV a(32, 0);
  EcrirePetitBoutiste<std::int32_t>(a.data(), 0x77);
  EcrirePetitBoutiste<std::uint32_t>(a.data() + 4, 0x00123456);
  a[8] = std::uint8_t(nom.size());
  std::memcpy(a.data() + 9, nom.data(), nom.size());
  EcrirePetitBoutiste<std::int32_t>(a.data() + 24, duree);
  a[28] = structure;
  return a;
}

// The file a case gives is the slots after the defaults'.
using CasCommande = essai_base::CasCommande<Appel, std::vector<OctetsV>>;

class CommandeTypologie : public TableTypologies, public ::testing::WithParamInterface<CasCommande> {};

TEST_P(CommandeTypologie, EcritLeFichierDiffuseEtSuitLesCours) {
  Remplir();
  const CasCommande& c = GetParam();
  VerifierCommande(c, [&] { return Disque(*typologies); }, FichierAvec(c.fichier), references.appels);
}

const OctetsV kAmphi = Forme("Amphi", kGris, 4, 1);
const OctetsV kLabo = Forme("Labo", kGris, 4, 2);
const OctetsV kSalle = Forme("Salle", kGris, 4, 1);
const OctetsV kAmphiModifie = Forme("Amphi 2", 0x0000FF00, 7, 3);

// A walk (and so the deletion of every typology) goes in record-number
// order: a typology made in a free slot before another comes after it.
TEST_F(TableTypologies, LeParcoursSuitLOrdreDesNumerosDArticles) {
  Ouvrir(FichierAvec({Libre(L), kAmphi}));
  ASSERT_TRUE(typologies->CreerTypologieCours("Labo", ST_Cours));
  ASSERT_EQ(typologies->IdentifiantCourant(), TIdentifiant(168)) << "the free slot";
  std::vector<std::string> vus;
  EXPECT_FALSE(typologies->Parcourir([&] {
    vus.emplace_back(typologies->ArticleCourant().Nom.Vue());
    return false;
  }));
  EXPECT_EQ(vus, (std::vector<std::string>{"Aucun", "Cours", "TD", "TP", "Option", "Amphi", "Labo"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cas, CommandeTypologie,
    ::testing::Values(
        CasCommande{"ParDefautNAjouteRien", CM_CREER_TYPOLOGIES_COURS_PAR_DEFAUT, 0, {}, Octets({"01"}), {kAmphi}},
        // Neither the 99 asked nor the base's 9: the duration of "Aucun".
        CasCommande{"CreationPrendLaDureeDeAucun",
                    CM_CREER_TYPOLOGIE_COURS,
                    0,
                    ArticleMemoire("Labo", 99, 2),
                    Octets({"01 C4 00 00 00"}),
                    {kAmphi, kLabo},
                    {Diffusion(0, 196, kLabo)}},
        CasCommande{"CreationDUnNomExistantCasseIgnoree", CM_CREER_TYPOLOGIE_COURS, 0, ArticleMemoire("aMPHI", 1, 1),
                    Octets({"00 00 00 00 00"}), {kAmphi}},
        CasCommande{"CreationSansNom", CM_CREER_TYPOLOGIE_COURS, 0, ArticleMemoire("", 1, 1), Octets({"00"}),
                    {kAmphi}},
        CasCommande{"CreationDuLibelleParDefaut", CM_CREER_TYPOLOGIE_COURS, 0, ArticleMemoire("SANS TYPE", 1, 1),
                    Octets({"00"}), {kAmphi}},
        CasCommande{"CreationCourte", CM_CREER_TYPOLOGIE_COURS, 0, OctetsV(31, 0), Octets({"00"}), {kAmphi}},
        CasCommande{"RenommageDUnDefautRefuse", CM_MODIFIER_NOM_TYPOLOGIE_COURS, 56, Chaine("Magistral"),
                    Octets({"00"}), {kAmphi}},
        CasCommande{"Renommage", CM_MODIFIER_NOM_TYPOLOGIE_COURS, 168, Chaine("Salle"), Octets({"01"}), {kSalle},
                    {Diffusion(1, 168, kSalle)}},
        CasCommande{"Duree", CM_MODIFIER_DUREE_TYPOLOGIE_COURS, 168, Octets({"0C 00 00 00"}), Octets({"01"}),
                    {Forme("Amphi", kGris, 12, 1)}, {Diffusion(1, 168, Forme("Amphi", kGris, 12, 1))}},
        CasCommande{"ModificationEntiere", CM_MODIFIER_TYPOLOGIE_COURS, 168, kAmphiModifie, Octets({"01"}),
                    {kAmphiModifie}, {Diffusion(1, 168, kAmphiModifie)}},
        // Found, so True; but a default stays.
        CasCommande{"SuppressionDUnDefaut", CM_SUPPRIMER_TYPOLOGIE_COURS, 28, {}, Octets({"01"}), {kAmphi}},
        CasCommande{"SuppressionDeplaceSesCoursVersCours",
                    CM_SUPPRIMER_TYPOLOGIE_COURS,
                    168,
                    {},
                    Octets({"01"}),
                    {Libre(L)},
                    {Diffusion(2, 168, Libre(L))},
                    {{"cours", 6, 2, CM_SUPPRIMER_TYPOLOGIE_COURS}}},
        CasCommande{"SuppressionInconnue", CM_SUPPRIMER_TYPOLOGIE_COURS, 200, {}, Octets({"00"}), {kAmphi}},
        CasCommande{"SuppressionDeToutGardeLesDefauts",
                    CM_SUPPRIMER_TOUTES_TYPOLOGIES_COURS,
                    0,
                    {},
                    Octets({"01"}),
                    {Libre(L)},
                    {Diffusion(2, 168, Libre(L))},
                    {{"cours", 6, 2, CM_SUPPRIMER_TOUTES_TYPOLOGIES_COURS}}}),
    [](const auto& info) { return std::string(info.param.nom); });

// The structure: none is refused to a typology its subjects contribute to;
// any change first removes the contribution-period relations of its
// contributions, inside the command.
struct CasStructure {
  const char* nom;
  bool apports;
  std::uint8_t structure;
  OctetsV reponse;
  std::uint8_t apres;
  std::vector<Appel> appels = {};
};
void PrintTo(const CasStructure& c, std::ostream* os) { *os << c.nom; }

class StructureTypologie : public TableTypologies, public ::testing::WithParamInterface<CasStructure> {};

TEST_P(StructureTypologie, SuitLesApportsDesMatieres) {
  Remplir();
  const CasStructure& c = GetParam();
  if (c.apports) references.avecApports.insert(6);
  EXPECT_EQ(Requete(CM_MODIFIER_STRUCTURE_TYPOLOGIE_COURS, 168, OctetsV{c.structure}), c.reponse);
  EXPECT_EQ(references.appels, c.appels);
  EXPECT_EQ(typologies->GenreTypologie(TNumeroArticle(6)), c.apres);
  EXPECT_EQ(Disque(*typologies), FichierAvec({Forme("Amphi", kGris, 4, c.apres)}));
}

const Appel kApportsPeriodes{"apports-periodes", 6, 0, CM_MODIFIER_STRUCTURE_TYPOLOGIE_COURS};

INSTANTIATE_TEST_SUITE_P(
    Cas, StructureTypologie,
    ::testing::Values(CasStructure{"AucuneRefuseeAvecApports", true, ST_Aucune, Octets({"00"}), ST_Cours, {}},
                      CasStructure{"AucuneSansApports", false, ST_Aucune, Octets({"01"}), ST_Aucune, {kApportsPeriodes}},
                      CasStructure{"AutreAvecApports", true, ST_Option, Octets({"01"}), ST_Option, {kApportsPeriodes}},
                      CasStructure{"LaMemeNeToucheAucunApport", true, ST_Cours, Octets({"01"}), ST_Cours, {}}),
    [](const auto& info) { return std::string(info.param.nom); });

// The older layouts, read from bytes laid out here by hand: the values they
// lacked take the defaults (colour of button faces, the base's places per
// hour, structure course), and a nameless typology of the oldest is "Cours".
struct CasAncienne {
  const char* nom;
  std::uint32_t version[3];
  std::size_t longueur;
  OctetsV fichier;
  struct Attendu {
    std::int32_t identifiant;
    const char* nom;
    std::uint32_t couleur;
    std::int32_t duree;
    std::uint8_t structure;
  };
  std::vector<Attendu> articles;
};
void PrintTo(const CasAncienne& c, std::ostream* os) { *os << c.nom; }

class AncienneTypologie : public TableTypologies, public ::testing::WithParamInterface<CasAncienne> {};

TEST_P(AncienneTypologie, EstLueAvecLesValeursQuiLuiManquaient) {
  const CasAncienne& c = GetParam();
  Version(c.version[0], c.version[1], c.version[2]);
  Ouvrir(c.fichier);
  EXPECT_EQ(typologies->Section()->TailleArticle(), std::int32_t(c.longueur));
  for (const auto& a : c.articles) {
    SCOPED_TRACE(a.identifiant);
    ASSERT_TRUE(typologies->AllerA(TIdentifiant(a.identifiant)));
    const TArticleTypologieCours& t = typologies->ArticleCourant();
    EXPECT_EQ(t.Nom.Vue(), a.nom);
    EXPECT_EQ(t.Couleur, a.couleur);
    EXPECT_EQ(t.Duree, a.duree);
    EXPECT_EQ(t.Structure, a.structure);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cas, AncienneTypologie,
    ::testing::Values(
        CasAncienne{"SansCouleur",
                    {2, 0, 11},
                    14,
                    Octets({"FF FF FF FF FF FF FF FF FF FF FF FF FF FF", "05 41 6D 70 68 69 00 00 00 00 00 00 00 00",
                            "00 00 00 00 00 00 00 00 00 00 00 00 00 00"}),
                    {{14, "Amphi", 0xFF00000F, 4, 1}, {28, "Cours", 0xFF00000F, 4, 1}}},
        CasAncienne{"SansDuree",
                    {4, 0, 98},
                    20,
                    Octets({"FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF",
                            "05 41 6D 70 68 69 00 00 00 00 00 00 00 00 00 00 56 34 12 00"}),
                    {{20, "Amphi", 0x00123456, 4, 1}}},
        CasAncienne{"Courante",
                    {4, 0, 99},
                    28,
                    Octets({"FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF",
                            "05 41 6D 70 68 69 00 00 00 00 00 00 00 00 00 00 56 34 12 00 07 00 00 00 03 00 00 00"}),
                    {{28, "Amphi", 0x00123456, 7, 3}}}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
