// The file forms of the contributions (three layouts by base version), of
// their periods, of the resource-subject relations and of the labels, read
// from bytes written by hand into a base whose other tables are filled in
// memory: what is read, and what a record naming something absent reports.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "BaseEntites.h"
#include "SectionEssai.h"
#include "bases/OutilsBases.h"
#include "planning/entities/ApportMatiere.h"
#include "planning/entities/LibelleRessource.h"
#include "planning/entities/Matiere.h"
#include "planning/entities/RelationApportPeriode.h"
#include "planning/entities/RelationRessourceMatiere.h"
#include "planning/tables/Calendrier.h"
#include "planning/tables/Cursus.h"
#include "planning/tables/Module.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/TypologieCours.h"

using essai_entites::Cat;
using essai_entites::Entier;
using essai_entites::FichierTable;
using essai_entites::Fixe;
using essai_programme::OctetsV;

namespace {

// Identifiers of the records filled in memory (record 1 of each table):
// subject 228, cursus 52, module 104, typology "Cours" 28, class 560,
// teacher 1120 and room 1680 (records 1 to 3), calendar 131.
constexpr std::int32_t kMatiere = 228, kCursus = 52, kModule = 104, kCours = 28, kClasse = 560, kProfesseur = 1120,
                       kSalle = 1680, kCalendrier = 131;

// The caller picks A, and the table's record buffer is reinterpreted as it with no check, so A
// must be the layout the table really uses. The buffer is cleared first, so fields that remplir
// leaves alone do not keep values from the previous insertion. A failed ASSERT_TRUE ends this
// function but not the caller, which goes on with the record missing.
template <class A>
void Inserer(TModuleTable& m, const std::function<void(A&)>& remplir) {
  m.ViderArticle();
  remplir(*reinterpret_cast<A*>(m.Table()));
  ASSERT_TRUE(XiInserer(m.Table()));
}

class SectionsApports : public essai_section::BaseSection {
 protected:
  explicit SectionsApports(const char* extension = ".PAM") : BaseSection(extension) {}
  // Must run before Lire: the sections look up the identifiers written in the files among these
  // records. The expected values in the tests are record numbers, so the order of insertion here
  // is part of what they check.
  void Remplir() {
    TModuleMatiere& matieres = InstallerModuleMatiere(*planning);
    matieres.CreerTable();
    Inserer<TArticleMatiere>(matieres, [](auto& a) {
      a.Numero = kMatiere;
      a.Libelle.Affecter("Maths");
      a.IdentifiantWeb = 1;
    });
    // Both tables are filled through TArticleCursus, so the module's record has to keep the same
    // layout for the fields set here. Each table gets one record: a reference to 52 or 104 in a
    // file comes back as 1 in memory.
    for (bool cursus : {true, false}) {
      TModuleTable& t = cursus ? static_cast<TModuleTable&>(InstallerModuleCursus(*planning))
                               : static_cast<TModuleTable&>(InstallerModuleModule(*planning));
      t.CreerTable();
      Inserer<TArticleCursus>(t, [cursus](auto& a) {
        a.Identifiant = cursus ? kCursus : kModule;
        a.Libelle.Affecter(cursus ? "C1" : "M1");
      });
    }
    TModuleTypologieCours& typologies = InstallerModuleTypologieCours(*planning);
    typologies.CreerTable();
    Inserer<TArticleTypologieCours>(typologies, [](auto& a) {
      a.Identifiant = kCours;
      a.Nom.Affecter("Cours");
      a.Structure = ST_Cours;
    });
    TModuleRessource& ressources = InstallerModuleRessource(*planning);
    ressources.CreerTable();
    // The order fixes the record numbers: class 560 becomes record 1, teacher 1120 record 2, room
    // 1680 record 3. The period tests expect 2 for the teacher and the label tests 3 for the room,
    // so a genre added in front would break them.
    for (std::uint8_t genre : {GR_Classe, GR_Professeur, GR_Salle}) {
      ressources.InitialiserRessource(genre, 0);
      auto& a = ressources.Article();
      a.Numero = genre == GR_Classe ? kClasse : genre == GR_Professeur ? kProfesseur : kSalle;
      a.Nom = genre == GR_Classe ? "6A" : genre == GR_Professeur ? "DUPONT" : "B12";
      a.Code = genre == GR_Classe ? "6A" : genre == GR_Professeur ? "DUP" : "B12";
      a.IdentifiantWeb = std::uint32_t(a.Numero);
      ASSERT_TRUE(XiInserer(ressources.Table()));
    }
    TModuleCalendrier& calendriers = InstallerModuleCalendrier(*planning);
    calendriers.CreerTable();
    calendriers.ViderArticle();
    reinterpret_cast<TArticleCalendrier*>(calendriers.Table())->Numero = kCalendrier;
    reinterpret_cast<TArticleCalendrier*>(calendriers.Table())->Nom = "Semestre";
    ASSERT_TRUE(XiInserer(calendriers.Table()));
  }
  // The file read by the module's section; the texts of what it reported.
  std::vector<String> Lire(TModuleTable& module, const OctetsV& fichier) {
    // The table starts empty, so the counts checked after the call are those of the records the
    // file gave. The section must be registered before module.Section() is used below.
    module.CreerTable();
    module.EnregistrerSection(base);
    outils::EcrireDisque(chemin, fichier);
    // The state covers the reading alone and is taken off before the texts are collected, so what
    // a test does next with the base runs without it.
    base.ActiverEtat(EB_Fusion);
    // The error object belongs to the caller, hence the unique_ptr; its texts are copied out into
    // strings before it is destroyed.
    std::unique_ptr<TErreur> erreur(module.Section()->Fichier->Lire(nullptr, true));
    base.DesactiverEtat(EB_Fusion);
    return outils::TextesDe(erreur.get());
  }
  // Whole texts are compared, not parts of them: a message with anything added before or after
  // does not match.
  static bool Contient(const std::vector<String>& textes, const String& texte) {
    return std::find(textes.begin(), textes.end(), texte) != textes.end();
  }
};

// One case is a file of a single record, read under a given base version. The version decides
// which layout applies, so longueur and emplacement have to agree with it: 112 bytes for 2.0.64,
// 16 for 4.0.98, 20 for 6.0.7.
struct CasForme {
  const char* nom;
  std::array<std::uint32_t, 3> version;
  std::size_t longueur;
  OctetsV emplacement;
  // (genre, element, subject, typology, value) in memory; none: not read.
  std::optional<std::array<std::int64_t, 5>> lu;
  // Left empty, no text is checked at all; it does not assert that the reading reported nothing.
  String erreur = {};
};
// GoogleTest finds this function by argument lookup and shows the case's name in a failure instead
// of a dump of its bytes.
void PrintTo(const CasForme& c, std::ostream* os) { *os << c.nom; }

// The 112-byte layout: subject at 0, class at 4, value at 108, the rest zero. It holds neither
// genre nor typology, yet the record read is expected with genre 1 and typology record 1.
OctetsV Ancienne2064(std::int32_t matiere, std::int32_t ressource, std::int32_t valeur) {
  OctetsV o(112, 0);
  EcrirePetitBoutiste<std::int32_t>(o.data(), matiere);
  EcrirePetitBoutiste<std::int32_t>(o.data() + 4, ressource);
  EcrirePetitBoutiste<std::int32_t>(o.data() + 108, valeur);
  return o;
}
// The two later layouts, which differ by the last field: value, subject, genre on one byte with
// three of padding, element, which makes 16 bytes, then the typology for 20. No typology leaves
// the field out, whereas 0 writes it as zero; the cases below expect 1 for the first and 0 for the
// second.
OctetsV Forme(std::int32_t valeur, std::int32_t matiere, std::uint8_t genre, std::int32_t element,
              std::optional<std::int32_t> typologie) {
  OctetsV o = Cat({Entier(valeur), Entier(matiere), OctetsV{genre, 0, 0, 0}, Entier(element)});
  return typologie ? Cat({o, Entier(*typologie)}) : o;
}

class FormesApport : public SectionsApports, public ::testing::WithParamInterface<CasForme> {};

TEST_P(FormesApport, ChaqueDispositionSeLitOuDitCeQuiManque) {
  const CasForme& c = GetParam();
  // Set before the reading, which picks the layout from this global version.
  GlobalesBase().VersionBaseCourante = TypeVersion::De("Base", c.version[0], c.version[1], c.version[2], 0);
  Remplir();
  TModuleApportMatiere& apports = InstallerModuleApportMatiere(*planning);
  const std::vector<String> textes = Lire(apports, FichierTable(c.longueur, {c.emplacement}));
  if (!c.erreur.empty()) EXPECT_TRUE(Contient(textes, c.erreur)) << c.nom;
  // A record whose reference cannot be resolved must leave nothing in the table, not a record with
  // a zero in it.
  ASSERT_EQ(XiNombreArticles(apports.Table()), c.lu ? 1u : 0u);
  if (!c.lu) return;
  TArticleApportMatiere a{};
  ASSERT_TRUE(XiLireArticle(apports.Table(), 1, &a));
  // Element, subject and typology are compared as record numbers, not as the identifiers of the
  // file: subject 228 is expected as 1. Genre and value come through as written.
  EXPECT_EQ((std::array<std::int64_t, 5>{a.Genre, a.Element, a.Matiere, a.Typologie, a.Valeur}), *c.lu);
}

// Genre 0 looks the element up among the cursus, 1 among the classes, 2 among the modules. Genre 1
// depends on the version: at 4.0.98 the class is searched for, and 999 reports it missing, while
// at 6.0.7 even the existing class 560 is refused with a message of its own. In the 20-byte layout
// typology 0 is accepted as none, but 999 is an error that drops the record.
INSTANTIATE_TEST_SUITE_P(
    Cas, FormesApport,
    ::testing::Values(
        CasForme{"Classe2064", {2, 0, 64}, 112, Ancienne2064(kMatiere, kClasse, 7), std::array<std::int64_t, 5>{1, 1, 1, 1, 7}},
        CasForme{"Classe2064Absente", {2, 0, 64}, 112, Ancienne2064(kMatiere, 999, 7), std::nullopt,
                 "Impossible d'accéder à la ressource"_cp},
        CasForme{"Module4098", {4, 0, 98}, 16, Forme(5, kMatiere, 2, kModule, std::nullopt),
                 std::array<std::int64_t, 5>{2, 1, 1, 1, 5}},
        CasForme{"Classe4098Absente", {4, 0, 98}, 16, Forme(5, kMatiere, 1, 999, std::nullopt), std::nullopt,
                 "Impossible d'accéder à la classe"_cp},
        CasForme{"CursusCourant", {6, 0, 7}, 20, Forme(9, kMatiere, 0, kCursus, kCours),
                 std::array<std::int64_t, 5>{0, 1, 1, 1, 9}},
        CasForme{"SansTypologie", {6, 0, 7}, 20, Forme(9, kMatiere, 2, kModule, 0),
                 std::array<std::int64_t, 5>{2, 1, 1, 0, 9}},
        CasForme{"ClasseCourante", {6, 0, 7}, 20, Forme(9, kMatiere, 1, kClasse, 0), std::nullopt,
                 "Plus d'apport de classe dans RelationApportMatiere"_cp},
        CasForme{"ModuleAbsent", {6, 0, 7}, 20, Forme(9, kMatiere, 2, 999, 0), std::nullopt,
                 "Impossible d'accéder au module"_cp},
        CasForme{"CursusAbsent", {6, 0, 7}, 20, Forme(9, kMatiere, 0, 999, 0), std::nullopt,
                 "Impossible d'accéder au cursus"_cp},
        CasForme{"MatiereAbsente", {6, 0, 7}, 20, Forme(9, 999, 0, kCursus, 0), std::nullopt,
                 "Impossible d'accéder à la matière"_cp},
        CasForme{"TypologieAbsente", {6, 0, 7}, 20, Forme(9, kMatiere, 0, kCursus, 999), std::nullopt,
                 "Impossible d'accéder à la typologie de cours"_cp}));

// Module and subject are both absent from the same record, and both must be reported: the reading
// does not stop at the first failure. The text of the record's own reading is in the list as well.
TEST_F(SectionsApports, LesErreursDUnEnregistrementSontSousLeTexteDeSaLecture) {
  GlobalesBase().VersionBaseCourante = TypeVersion::De("Base", 6, 0, 7, 2);
  Remplir();
  TModuleApportMatiere& apports = InstallerModuleApportMatiere(*planning);
  const std::vector<String> textes = Lire(apports, FichierTable(20, {Forme(9, 999, 2, 999, 0)}));
  EXPECT_TRUE(Contient(textes, "Impossible d'accéder au module"_cp));
  EXPECT_TRUE(Contient(textes, "Impossible d'accéder à la matière"_cp));
  EXPECT_TRUE(Contient(textes, "Export TNetRelationApportMatiere"));
}

class SectionsPeriodes : public SectionsApports {
 protected:
  SectionsPeriodes() : SectionsApports(".RAP") {}
  // A contribution 20 (record 1) of the module.
  TModuleApportMatiere& Apports() {
    // Needs Remplir first, since genre 2, element 1 and subject 1 point to the module and subject
    // inserted there. Numero 20 is what the period records name in their second field.
    TModuleApportMatiere& apports = InstallerModuleApportMatiere(*planning);
    apports.CreerTable();
    Inserer<TArticleApportMatiere>(apports, [](auto& a) {
      a.Numero = 20;
      a.Genre = 2;
      a.Element = 1;
      a.Matiere = 1;
    });
    return apports;
  }
};

// Each record is resource, contribution, calendar, value, then a tick on one byte with three of
// padding: 20 bytes. Calendar 0 means none and the record is kept, but its 6 is read as 0;
// calendar 999 is an error and the record is dropped, as is the one naming contribution 999. Four
// records in, two kept.
TEST_F(SectionsPeriodes, UneRelationSansCalendrierSeLitAvecUneValeurNulleEtUnAbsentEstSignale) {
  Remplir();
  Apports();
  TModuleRelationApportPeriode& periodes = InstallerModuleRelationApportPeriode(*planning);
  const OctetsV avecCalendrier = Cat({Entier(kClasse), Entier(20), Entier(kCalendrier), Entier(6), OctetsV{1, 0, 0, 0}});
  const OctetsV sansCalendrier = Cat({Entier(kProfesseur), Entier(20), Entier(0), Entier(6), OctetsV{0, 0, 0, 0}});
  const OctetsV calendrierAbsent = Cat({Entier(kClasse), Entier(20), Entier(999), Entier(6), OctetsV{0, 0, 0, 0}});
  const OctetsV apportAbsent = Cat({Entier(kClasse), Entier(999), Entier(0), Entier(0), OctetsV{0, 0, 0, 0}});
  const std::vector<String> textes =
      Lire(periodes, FichierTable(20, {avecCalendrier, sansCalendrier, calendrierAbsent, apportAbsent}));
  EXPECT_TRUE(Contient(textes, "Impossible d'accéder au calendrier"_cp));
  EXPECT_TRUE(Contient(textes, "Impossible d'accéder à l'apport matière"_cp));
  ASSERT_EQ(XiNombreArticles(periodes.Table()), 2u);
  TArticleRelationApportPeriode a{};
  ASSERT_TRUE(XiLireArticle(periodes.Table(), 1, &a));
  EXPECT_EQ((std::array<std::int64_t, 5>{a.Ressource, a.Apport, a.Calendrier, a.Valeur, a.Coche}),
            (std::array<std::int64_t, 5>{1, 1, 1, 6, 1}));
  ASSERT_TRUE(XiLireArticle(periodes.Table(), 2, &a));
  EXPECT_EQ((std::array<std::int64_t, 5>{a.Ressource, a.Apport, a.Calendrier, a.Valeur, a.Coche}),
            (std::array<std::int64_t, 5>{2, 1, 0, 0, 0}));
}

class SectionsRessourceMatiere : public SectionsApports {
 protected:
  SectionsRessourceMatiere() : SectionsApports(".RRM") {}
};

// The genre here is that of the resource, where a class is 2 and a teacher 0, unlike a
// contribution's genre, where a class is 1. Class 560 is thus not found under the teacher genre,
// nor under 1 or 5, and those three records are dropped. An absent subject is milder: the
// teacher's record stays, with subject 0.
TEST_F(SectionsRessourceMatiere, LaRessourceSeTrouveParSonGenreEtUneMatiereAbsenteDonneZero) {
  Remplir();
  TModuleRelationRessourceMatiere& r = InstallerModuleRelationRessourceMatiere(*planning);
  const auto forme = [](std::uint8_t genre, std::int32_t ressource, std::int32_t matiere) {
    return Cat({OctetsV{genre, 0, 0, 0}, Entier(ressource), Entier(matiere)});
  };
  Lire(r, FichierTable(12, {forme(GR_Classe, kClasse, kMatiere), forme(GR_Professeur, kProfesseur, 999),
                            forme(GR_Professeur, kClasse, kMatiere), forme(1, kClasse, kMatiere),
                            forme(5, kClasse, kMatiere)}));
  ASSERT_EQ(XiNombreArticles(r.Table()), 2u);
  TArticleRelationRessourceMatiere a{};
  ASSERT_TRUE(XiLireArticle(r.Table(), 1, &a));
  EXPECT_EQ((std::array<std::uint32_t, 3>{a.Genre, a.Ressource, a.Matiere}), (std::array<std::uint32_t, 3>{2, 1, 1}));
  ASSERT_TRUE(XiLireArticle(r.Table(), 2, &a));
  EXPECT_EQ((std::array<std::uint32_t, 3>{a.Genre, a.Ressource, a.Matiere}), (std::array<std::uint32_t, 3>{0, 2, 0}));
}

// Both label tables share one layout: the resource, the label in 74 bytes
// (length and 73 characters), 2 unused bytes.
struct CasLibelles {
  // The three fields go together: the extension, the flag choosing the table of rooms or of
  // classes, and a resource of that kind.
  const char* extension;
  bool salles;
  std::int32_t ressource;
};
void PrintTo(const CasLibelles& c, std::ostream* os) { *os << c.extension; }

class SectionsLibelles : public SectionsApports, public ::testing::WithParamInterface<CasLibelles> {
 protected:
  // GetParam is static and GoogleTest sets the parameter before building the fixture, so it can be
  // used here although the WithParamInterface base is not constructed yet.
  SectionsLibelles() : SectionsApports(GetParam().extension) {}
};

TEST_P(SectionsLibelles, UnLibelleSeLitSurQuatreVingtsOctetsEtCeluiDUneRessourceAbsenteNon) {
  Remplir();
  TModuleLibelleRessource& l = InstallerModuleLibelleRessource(*planning, GetParam().salles);
  // A full label: 73 characters, the length byte saying so.
  const std::string plein(73, 'L');
  OctetsV libelle(74, 0);
  libelle[0] = 73;
  std::memcpy(libelle.data() + 1, plein.data(), plein.size());
  // Both slots add up to 80 bytes: 4 + 74 + 2 for the full label; 4 + 6 + 70 for the second, whose
  // 70 zeros are the 68 left of its label and the 2 unused. Only the first names a resource that
  // exists.
  Lire(l, FichierTable(80, {Cat({Entier(GetParam().ressource), libelle, OctetsV{0, 0}}),
                            Cat({Entier(999), OctetsV{5, 'P', 'e', 'r', 'd', 'u'}, OctetsV(68 + 2, 0)})}));
  ASSERT_EQ(XiNombreArticles(l.Table()), 1u);
  TArticleLibelleRessource a{};
  ASSERT_TRUE(XiLireArticle(l.Table(), 1, &a));
  // Record numbers from Remplir: the room was inserted third, the class first.
  EXPECT_EQ(a.Ressource, GetParam().salles ? 3u : 1u);
  EXPECT_EQ(a.Libelle.Vue(), plein);
}

INSTANTIATE_TEST_SUITE_P(Cas, SectionsLibelles,
                         ::testing::Values(CasLibelles{".LCL", false, kClasse}, CasLibelles{".LSL", true, kSalle}));

}  // namespace
