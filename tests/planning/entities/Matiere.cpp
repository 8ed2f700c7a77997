// The subjects through the program's wiring: creation and its answer, the
// default subject, the setters and their refusals, the list forms, deletion
// with its cascades (recording fakes for the tables above), and the file's
// older layouts read from bytes built here.
#include <gtest/gtest.h>

#include "BaseEntites.h"
#include "SectionEssai.h"

using namespace essai_entites;
using essai_droits::RequerantsEssai;

namespace {

// Puts the subject module through its requests and checks the answer bytes, the record reached
// afterwards, the broadcasts, the calls recorded in references.appels and the .MAT bytes. Two keys
// run side by side: requests and AllerA take a subject's identifier, which is also the byte offset
// of its slot in the file, while courses and the recorded cascade calls use its table record
// number. ArticleCourant shows the record the table stands on, so the tests position it before
// reading. The last part feeds hand-built slots of older versions to the reader and checks the
// subject that comes out.
constexpr std::size_t L = kTailleFormeMatiere;

// The current slot, laid out by hand.
struct ChampsMatiere {
  // The defaults describe a complete subject and a test changes only what it needs. The order of
  // the fields matters, as ChaqueSetterEcritSonChampEtLeFichier fills this struct by position.
  std::string code = "MA", identifiant, libelle = "Maths", nom = "Mathematiques";
  std::int32_t couleur = 0x00112233, ccca = 7, mhj = 4, mhh = 10;
  std::uint8_t publication = 1, nonImprimable = 0;
  std::string proprietaire = "ADM";
  std::uint32_t web = 5;
};
// A text field takes its size plus one length byte: 17 + 81 + 31 + 66 and one unused byte make
// 196, five integers bring it to 216, and the flags, owner, two unused bytes and web identifier to
// 228. The subject's own identifier is not among them, since the slot's place gives it.
OctetsV FormeMatiere(const ChampsMatiere& c) {
  return Cat({Fixe(c.code, 16), Fixe(c.identifiant, 80), Fixe(c.libelle, 30), Fixe(c.nom, 65), OctetsV{0},
              Entier(c.couleur), Entier(c.ccca), Entier(c.mhj), Entier(c.mhh), Entier(0),
              OctetsV{c.publication, c.nonImprimable}, Fixe(c.proprietaire, 3), OctetsV{0, 0},
              Entier(std::int32_t(c.web))});
}

class MatieresProgramme : public BaseEntites {
 protected:
  TModuleMatiere& Matieres() { return *ModuleMatiere(); }
  bool AllerA(std::int32_t numero) { return Matieres().AllerAMatiere(TIdentifiant(numero)); }
  std::int32_t Nombre() { return std::int32_t(XiNombreArticles(Matieres().Table())); }
  // The identifier serves as the offset. A file too short for the slot gives an empty result, so a
  // comparison fails instead of reading past the end.
  OctetsV Slot(std::int32_t identifiant) const {
    const OctetsV f = Fichier(".MAT");
    if (f.size() < std::size_t(identifiant) + L) return {};
    return OctetsV(f.begin() + identifiant, f.begin() + identifiant + std::ptrdiff_t(L));
  }
};

TEST_F(MatieresProgramme, UneNouvelleBaseALaMatiereParDefautSeule) {
  ASSERT_NE(Matieres().Table(), nullptr);
  // The default subject counts as a record, so the totals in the tests below include it: one
  // creation gives 2.
  EXPECT_EQ(Nombre(), 1);
  ASSERT_TRUE(Matieres().AllerAParDefaut());
  EXPECT_TRUE(Matieres().MatiereCouranteVide());
  EXPECT_EQ(Matieres().ArticleCourant().Couleur, kCouleurMatiereParDefaut);
  EXPECT_EQ(Matieres().ArticleCourant().Publication, 1);
}

TEST_F(MatieresProgramme, LaCreationRepondLeNumeroEtUnDoublonRepondZero) {
  // The owner is the requester, as the data server names it.
  ContexteRequete().CodeUtilisateurCourant.Affecter("MOD");
  const std::int32_t n = CreerMatiere("MA", "Maths");
  ContexteRequete().CodeUtilisateurCourant.Affecter("");
  ASSERT_NE(n, 0);
  ASSERT_TRUE(AllerA(n));
  const TArticleMatiere m = Matieres().ArticleCourant();
  EXPECT_EQ(m.Code.Vue(), "MA");
  EXPECT_EQ(m.Libelle.Vue(), "Maths");
  EXPECT_EQ(m.Proprietaire.Vue(), "MOD");
  EXPECT_EQ(m.IndicateurA, 1);
  EXPECT_EQ(m.IndicateurB, 1);
  // The relation of the new subject with itself.
  const std::string relation = "CreerRelationMatieres " + std::to_string(XiNumeroCourant(Matieres().Table()));
  // Cutting the 22 characters of the call's name and space leaves the number, so for record 2 the
  // expected call is "CreerRelationMatieres 2 2".
  EXPECT_EQ(references.appels, (std::vector<std::string>{relation + " " + relation.substr(22)}));
  // The same label and code again: refused, 0 in the 4 answer bytes.
  EXPECT_EQ(Requete(CM_CREER_MATIERE, 0, Cat({Fixe("MA", 16), Fixe("Maths", 30), OctetsV{0}})),
            (OctetsV{0, 0, 0, 0, 0}));
  // A form cut short creates nothing.
  EXPECT_EQ(Requete(CM_CREER_MATIERE, 0, Cat({Fixe("MB", 16), Fixe("Maths", 30)})), OctetsV{0});
  EXPECT_EQ(Nombre(), 2);
}

TEST_F(MatieresProgramme, LesMatieresAPreciserEtDeReservationNeSontPasEnRelationAvecElles) {
  ASSERT_NE(CreerMatiere("", "Réservation de salles"_cp), 0);
  ASSERT_NE(CreerMatiere("", "Matière à preciser"_cp), 0);
  // Both creations answer a number like any other, yet neither records the relation of a subject
  // with itself.
  EXPECT_TRUE(references.appels.empty());
}

TEST_F(MatieresProgramme, SansLeDroitDeCreerRienNEstCreeNiRepondu) {
  requerants.code = "MOD";
  // The rights to modify and delete do not stand in for the right to create. The refusal is a
  // single 0, without the four number bytes that a refused duplicate gets.
  RequerantsEssai::Droits({DF_ModifierMatieres, DF_SupprimerMatieres});
  EXPECT_EQ(Requete(CM_CREER_MATIERE, 0, Cat({Fixe("MA", 16), Fixe("Maths", 30), OctetsV{0}})), OctetsV{0});
  EXPECT_EQ(Nombre(), 1);
}

TEST_F(MatieresProgramme, UnCodeInchangeRepondVraiSansDiffusion) {
  const std::int32_t n = CreerMatiere("MA", "Maths");
  // Clears the broadcast of the creation; the unchanged code must then add none, and the change to
  // MB exactly one.
  serveur.modifications.clear();
  EXPECT_EQ(Requete(CM_MODIFIER_IDENT_MATIERE, std::uint32_t(n), essai_pays::Chaine("MA")), OctetsV{1});
  EXPECT_TRUE(serveur.modifications.empty());
  EXPECT_EQ(Requete(CM_MODIFIER_IDENT_MATIERE, std::uint32_t(n), essai_pays::Chaine("MB")), OctetsV{1});
  EXPECT_EQ(Diffusions(Table(kGenreTableMatiere)), std::vector<std::uint8_t>{1});
  ASSERT_TRUE(AllerA(n));
  EXPECT_EQ(Matieres().ArticleCourant().Code.Vue(), "MB");
}

// A setter's request code, the value bytes it takes and the check its field must pass once the
// subject is current again.
struct CasChamp {
  std::uint32_t code;
  OctetsV valeur;
  std::function<bool(const TArticleMatiere&)> verifie;
};

TEST_F(MatieresProgramme, ChaqueSetterEcritSonChampEtLeFichier) {
  const std::int32_t n = CreerMatiere("MA", "Maths");
  // The cases run in turn on one subject, so their changes add up for the slot comparison at the
  // end. The owner goes in as "abc" and comes out as "ABC", whereas the list request tested
  // further down keeps "xy" as sent.
  const std::vector<CasChamp> cas = {
      {CM_MODIFIER_LIBELLE_MATIERE, essai_pays::Chaine("Algebre"), [](auto& m) { return m.Libelle.Vue() == "Algebre"; }},
      {CM_MODIFIER_NOM_COMPLET_MATIERE, essai_pays::Chaine("Nom"), [](auto& m) { return m.NomComplet.Vue() == "Nom"; }},
      {CM_MODIFIER_MAXHEURESJOUR_MATIERE, Entier(6), [](auto& m) { return m.MaxHeuresJour == 6; }},
      {CM_MODIFIER_MAXHEURESHEBDO_MATIERE, Entier(12), [](auto& m) { return m.MaxHeuresHebdo == 12; }},
      {CM_MODIFIER_COULEUR_MATIERE, Entier(0x123456), [](auto& m) { return m.Couleur == 0x123456; }},
      {CM_MODIFIER_NON_IMPRIMABLE_MATIERE, OctetsV{1}, [](auto& m) { return m.NonImprimable == 1; }},
      {CM_MODIFIER_PROPRIETAIRE_MATIERE, essai_pays::Chaine("abc"), [](auto& m) { return m.Proprietaire.Vue() == "ABC"; }},
      {CM_MODIFIER_COEFF_CCCA_MATIERE, Entier(150), [](auto& m) { return m.CoefficientCCCA == 150; }},
      {CM_MODIFIER_IDENTIFIANT_MATIERE, essai_pays::Chaine("EXT-1"), [](auto& m) { return m.Identifiant.Vue() == "EXT-1"; }},
      {CM_MODIFIER_PUBLICATION_MATIERE, OctetsV{0}, [](auto& m) { return m.Publication == 0; }},
  };
  for (const CasChamp& c : cas) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(Requete(c.code, std::uint32_t(n), c.valeur), OctetsV{1});
    ASSERT_TRUE(AllerA(n));
    EXPECT_TRUE(c.verifie(Matieres().ArticleCourant()));
    // A value cut short, or an unknown subject: refused.
    EXPECT_EQ(Requete(c.code, std::uint32_t(n), OctetsV{}), OctetsV{0});
    EXPECT_EQ(Requete(c.code, 99999, c.valeur), OctetsV{0});
  }
  ASSERT_TRUE(AllerA(n));
  const TArticleMatiere m = Matieres().ArticleCourant();
  // The web identifier is taken from the subject itself, because creation assigned it and the test
  // cannot know it beforehand.
  ChampsMatiere attendu{"MA", "EXT-1", "Algebre", "Nom", 0x123456, 150, 6, 12, 0, 1, "ABC", m.IdentifiantWeb};
  // No save is requested before this, so the slot shows that the setters' changes reached the
  // file.
  EXPECT_EQ(Slot(n), FormeMatiere(attendu));
  // The initial contribution does nothing and answers 0.
  EXPECT_EQ(Requete(CM_MODIFIER_APPORT_INITIAL_MATIERE, std::uint32_t(n)), OctetsV{0});
}

TEST_F(MatieresProgramme, UnIdentifiantExterneDejaTenuEstRefuseMemeParLaMatiereElleMeme) {
  const std::int32_t a = CreerMatiere("MA", "Maths"), b = CreerMatiere("PH", "Physique");
  ASSERT_EQ(Requete(CM_MODIFIER_IDENTIFIANT_MATIERE, std::uint32_t(a), essai_pays::Chaine("X")), OctetsV{1});
  EXPECT_EQ(Requete(CM_MODIFIER_IDENTIFIANT_MATIERE, std::uint32_t(b), essai_pays::Chaine("X")), OctetsV{0});
  // Unlike an unchanged code, which answers 1, an unchanged external identifier is refused: the
  // holder counts even when it is the subject being changed.
  EXPECT_EQ(Requete(CM_MODIFIER_IDENTIFIANT_MATIERE, std::uint32_t(a), essai_pays::Chaine("X")), OctetsV{0});
  // An empty one is never refused.
  EXPECT_EQ(Requete(CM_MODIFIER_IDENTIFIANT_MATIERE, std::uint32_t(b), essai_pays::Chaine("")), OctetsV{1});
}

TEST_F(MatieresProgramme, UnLibelleEnDoubleEstRefuseEtLaMatiereReste) {
  const std::int32_t a = CreerMatiere("MA", "Maths"), b = CreerMatiere("MA", "Physique");
  EXPECT_EQ(Requete(CM_MODIFIER_LIBELLE_MATIERE, std::uint32_t(b), essai_pays::Chaine("Maths")), OctetsV{0});
  ASSERT_TRUE(AllerA(b));
  EXPECT_EQ(Matieres().ArticleCourant().Libelle.Vue(), "Physique");
  EXPECT_NE(a, 0);
}

TEST_F(MatieresProgramme, LesListesRepondentLesMatieresChangees) {
  const std::int32_t a = CreerMatiere("MA", "Maths"), b = CreerMatiere("PH", "Physique");
  // The unknown identifier is left out of the answer.
  EXPECT_EQ(Requete(CM_MODIFIER_MHH_DU_TABLEAU_MATIERE, 0, Cat({Entier(9), Liste({a, 77, b})})),
            Cat({OctetsV{1}, Liste({a, b})}));
  ASSERT_TRUE(AllerA(b));
  EXPECT_EQ(Matieres().ArticleCourant().MaxHeuresHebdo, 9);
  EXPECT_EQ(Requete(CM_MODIFIER_PROPRIO_DU_TABLEAU_MATIERE, 0, Cat({Fixe("xy", 3), Liste({b})})),
            Cat({OctetsV{1}, Liste({b})}));
  ASSERT_TRUE(AllerA(b));
  EXPECT_EQ(Matieres().ArticleCourant().Proprietaire.Vue(), "xy");
  // Here the colour travels in the request's number and the list is the whole body. It is sent as
  // b, a but answered as a, b, so the answer does not follow the order asked.
  EXPECT_EQ(Requete(CM_MODIFIER_COULEUR_MATIERES_DU_TABLEAU, 0x00ABCDEF, Liste({b, a})),
            Cat({OctetsV{1}, Liste({a, b})}));
  ASSERT_TRUE(AllerA(a));
  EXPECT_EQ(Matieres().ArticleCourant().Couleur, 0x00ABCDEF);
  // An empty list answers 1 at once, even without the right.
  requerants.code = "MOD";
  RequerantsEssai::Droits({DF_CreerMatieres});
  EXPECT_EQ(Requete(CM_MODIFIER_PUBLICATION_DU_TABLEAU_MATIERES, 0, Cat({OctetsV{0}, Liste({})})), OctetsV{1});
  EXPECT_EQ(Requete(CM_MODIFIER_PUBLICATION_DU_TABLEAU_MATIERES, 0, Cat({OctetsV{0}, Liste({a})})), OctetsV{0});
  // The colour request answers differently without the right: a lone 1, no list of changed
  // subjects, and the colour sent, 0, is not written.
  EXPECT_EQ(Requete(CM_MODIFIER_COULEUR_MATIERES_DU_TABLEAU, 0, Liste({a})), OctetsV{1});
  ASSERT_TRUE(AllerA(a));
  EXPECT_EQ(Matieres().ArticleCourant().Couleur, 0x00ABCDEF);
  EXPECT_EQ(Matieres().ArticleCourant().Publication, 1);
}

TEST_F(MatieresProgramme, LaMatiereParDefautNeSeSupprimePasEtToutSupprimerLaLaisse) {
  const std::int32_t a = CreerMatiere("MA", "Maths");
  CreerMatiere("PH", "Physique");
  ASSERT_TRUE(Matieres().AllerAParDefaut());
  const std::int32_t defaut = Matieres().ArticleCourant().Numero;
  EXPECT_EQ(Requete(CM_SUPPRIMER_MATIERE, std::uint32_t(defaut)), OctetsV{0});
  // Only an administrator of the served profile deletes every subject.
  requerants.code = "MOD";
  EXPECT_EQ(Requete(CM_SUPPRIMER_TOUTES_MATIERES), OctetsV{0});
  EXPECT_EQ(Nombre(), 3);
  requerants.code = "ADM";
  EXPECT_EQ(Requete(CM_SUPPRIMER_TOUTES_MATIERES), OctetsV{1});
  EXPECT_EQ(Nombre(), 1);
  EXPECT_TRUE(Matieres().AllerAParDefaut());
  EXPECT_FALSE(AllerA(a));
}

TEST_F(MatieresProgramme, SupprimerUneMatiereSupprimeSesCoursEtSesRelations) {
  const std::int32_t a = CreerMatiere("MA", "Maths");
  ASSERT_TRUE(AllerA(a));
  // Courses refer to a subject by record number, not by the identifier that the request takes.
  const std::uint32_t numero = XiNumeroCourant(Matieres().Table());
  TModuleCours& cours = *ModuleCours();
  for (int i = 0; i < 2; ++i) {
    cours.InitialiserCours();
    cours.Article().Matiere = std::int32_t(numero);
    ASSERT_TRUE(XiInserer(cours.Table()));
  }
  references.appels.clear();
  const std::string n = std::to_string(numero);
  // A course that stays keeps its subject: nothing else is deleted.
  references.refus = {2};
  EXPECT_EQ(Requete(CM_SUPPRIMER_MATIERE, std::uint32_t(a)), OctetsV{0});
  EXPECT_TRUE(AllerA(a));
  // Course 1 is deleted before course 2 is refused, and it stays deleted: the second attempt below
  // has only course 2 left. The refusal also stops the cascade before the relations.
  EXPECT_EQ(references.appels, (std::vector<std::string>{"SupprimerCours 1", "SupprimerCours 2"}));
  references.appels.clear();
  references.refus.clear();
  EXPECT_EQ(Requete(CM_SUPPRIMER_MATIERE, std::uint32_t(a)), OctetsV{1});
  EXPECT_FALSE(AllerA(a));
  // The order matters: courses go first, since one of them can still block the deletion, and then
  // the three kinds of dependent records.
  EXPECT_EQ(references.appels, (std::vector<std::string>{"SupprimerCours 2", "SupprimerRelationsMatieres " + n,
                                                          "SupprimerApports " + n,
                                                          "SupprimerRelationsRessourceMatiere " + n}));
  EXPECT_EQ(XiNombreArticles(cours.Table()), 0u);
}

// A subject's courses are found through the courses' subject key: courses
// of neighbouring subjects interleaved, and a freed record taken again by a
// later course, so that a run cut short or overrun, or an order other than
// record numbers, shows.
TEST_F(MatieresProgramme, SupprimerUneMatiereNePrendQueSesCoursDansLOrdreDesArticles) {
  std::uint32_t matieres[3];
  for (int m = 0; m < 3; ++m) {
    const std::int32_t id = CreerMatiere("M" + std::to_string(m), "Matiere " + std::to_string(m));
    ASSERT_TRUE(AllerA(id));
    matieres[m] = XiNumeroCourant(Matieres().Table());
  }
  TModuleCours& cours = *ModuleCours();
  auto inserer = [&](std::uint32_t matiere) {
    cours.InitialiserCours();
    cours.Article().Matiere = std::int32_t(matiere);
    EXPECT_TRUE(XiInserer(cours.Table()));
    return XiNumeroCourant(cours.Table());
  };
  std::vector<std::vector<std::uint32_t>> attendus(3);
  // With records numbered from 1, the subjects get courses 1, 4, 7, then 2, 5, 8, then 3, 6, 9.
  for (int i = 0; i < 9; ++i) attendus[i % 3].push_back(inserer(matieres[i % 3]));
  // The first course of the first subject leaves; its record goes to a new
  // course of the second, which then comes first in record order.
  ASSERT_TRUE(cours.AllerACours(TNumeroArticle(attendus[0].front())));
  ASSERT_TRUE(XiSupprimer(cours.Table()));
  const std::uint32_t repris = inserer(matieres[1]);
  // The rest of the test rests on this reuse: without it the new course would come last and record
  // order would equal insertion order.
  ASSERT_EQ(repris, attendus[0].front());
  attendus[0].erase(attendus[0].begin());
  // Inserted last but expected first. The lists are now 4, 7, then 1, 2, 5, 8, then 3, 6, 9.
  attendus[1].insert(attendus[1].begin(), repris);

  auto appelsAttendus = [&](int m) {
    std::vector<std::string> appels;
    for (std::uint32_t c : attendus[std::size_t(m)]) appels.push_back("SupprimerCours " + std::to_string(c));
    return appels;
  };
  // Keeps only the course deletions, as the other cascade calls are recorded in the same list;
  // rfind with position 0 tests for a prefix.
  auto appelsCours = [&] {
    std::vector<std::string> appels;
    for (const std::string& a : references.appels)
      if (a.rfind("SupprimerCours ", 0) == 0) appels.push_back(a);
    return appels;
  };
  std::uint32_t restants = 9;
  // Begins with the subject that took over the freed record. The courses left go from 9 to 5, then
  // 3, then 0.
  for (int m : {1, 0, 2}) {
    SCOPED_TRACE(m);
    references.appels.clear();
    ASSERT_TRUE(XiAccederArticle(Matieres().Table(), matieres[m]));
    const std::int32_t id = Matieres().ArticleCourant().Numero;
    EXPECT_EQ(Requete(CM_SUPPRIMER_MATIERE, std::uint32_t(id)), OctetsV{1});
    EXPECT_EQ(appelsCours(), appelsAttendus(m));
    restants -= std::uint32_t(attendus[std::size_t(m)].size());
    EXPECT_EQ(XiNombreArticles(cours.Table()), restants);
  }
}

TEST_F(MatieresProgramme, LaSuppressionDUneListeRepondCellesQuiRestent) {
  const std::int32_t a = CreerMatiere("MA", "Maths");
  ASSERT_TRUE(Matieres().AllerAParDefaut());
  const std::int32_t defaut = Matieres().ArticleCourant().Numero;
  // The leading 1 does not mean that everything went: the list after it names the subjects still
  // there, here the default one.
  EXPECT_EQ(Requete(CM_SUPPRIMER_TABLEAU_MATIERES, 0, Liste({a, defaut})), Cat({OctetsV{1}, Liste({defaut})}));
  EXPECT_EQ(Nombre(), 1);
}

TEST_F(MatieresProgramme, UneMatiereEntiereSeLitEtSEcritAuxMemesOctets) {
  ChampsMatiere c;
  c.identifiant = "EXT";
  c.web = 40;
  const OctetsV forme = FormeMatiere(c);
  ChampsMatiere vide;
  vide.code = vide.libelle = vide.nom = vide.proprietaire = "";
  vide.couleur = kCouleurMatiereParDefaut;
  vide.ccca = vide.mhj = vide.mhh = 0;
  vide.web = 1;
  RelireAvec(".MAT", FichierTable(L, {FormeMatiere(vide), forme}));
  // Reading a file in the current layout completes nothing, so the base does not count as changed.
  EXPECT_FALSE(application.BaseModifiee());
  // The second slot starts at 2 * L, since the first record is at L and not at 0.
  ASSERT_TRUE(AllerA(2 * std::int32_t(L)));
  const TArticleMatiere& m = Matieres().ArticleCourant();
  EXPECT_EQ(m.Identifiant.Vue(), "EXT");
  EXPECT_EQ(m.IndicateurA, 1);
  // A subject read from a file has 0 here, while a freshly created one has 1.
  EXPECT_EQ(m.IndicateurB, 0);
  // The counter follows the highest web identifier read.
  EXPECT_EQ(ContextePlanning().DerniersNumerosArticles[kGenreTableMatiere].Valeur, 40u);
  ASSERT_TRUE(EnregistrerLaBase());
  EXPECT_EQ(Fichier(".MAT"), FichierTable(L, {FormeMatiere(vide), forme}));
}

// Older layouts: a slot built here for each, read as a base of that
// version, and the subject it gives.
struct CasAncien {
  // Also becomes part of the test's name, which GoogleTest limits to letters, digits and
  // underscores: hence v2_0_1 and not 2.0.1.
  const char* nom;
  std::array<int, 4> version;
  std::size_t longueur;
  std::function<void(OctetsV&)> remplir;
  std::function<void(const TArticleMatiere&)> verifier;
};

// Writes a length byte and then the characters. The slot needs room for texte.size() + 1 bytes
// from decalage on, and the size must fit one byte.
void Chaine(OctetsV& o, std::size_t decalage, std::string_view texte) {
  o[decalage] = std::uint8_t(texte.size());
  std::copy(texte.begin(), texte.end(), o.begin() + std::ptrdiff_t(decalage) + 1);
}
void Mot(OctetsV& o, std::size_t decalage, std::int32_t v) { EcrirePetitBoutiste<std::int32_t>(o.data() + decalage, v); }

class MatieresAnciennes : public essai_section::BaseSection, public ::testing::WithParamInterface<CasAncien> {
 protected:
  MatieresAnciennes() : BaseSection(".MAT") {}
};

class MatieresAnciennesDommage : public essai_section::BaseSection {
 protected:
  MatieresAnciennesDommage() : BaseSection(".MAT") {}
};

TEST_P(MatieresAnciennes, ChaqueDispositionSeLitDansLaMatiereEntiere) {
  const CasAncien& c = GetParam();
  OctetsV slot(c.longueur, 0);
  c.remplir(slot);
  // Set before the file is opened, because the version decides how a slot is read: the 4.0.6 and
  // 4.0.7 cases both use 152 bytes and the value 3 but give different coefficients.
  GlobalesBase().VersionBaseCourante =
      TypeVersion::De("Base", std::uint32_t(c.version[0]), std::uint32_t(c.version[1]), std::uint32_t(c.version[2]),
                      std::uint32_t(c.version[3]));
  TModuleMatiere& matieres = InstallerModuleMatiere(*planning);
  Ouvrir(matieres, FichierTable(c.longueur, {slot}));
  ASSERT_EQ(XiNombreArticles(matieres.Table()), 1u);
  ASSERT_TRUE(XiAccederArticle(matieres.Table(), 1));
  EXPECT_EQ(matieres.ArticleCourant().IndicateurA, 1);
  c.verifier(matieres.ArticleCourant());
}

// An older file's coefficient counts units: one that hundredths cannot hold
// refuses the file as damaged instead of overflowing.
TEST_F(MatieresAnciennesDommage, UnCoefficientTropGrandPourLesCentiemesRefuseLeFichier) {
  OctetsV slot(152, 0);
  Chaine(slot, 17, "Maths");
  // 50331648 * 100 is 5033164800, above the 32-bit limit of 2147483647. Wrapped to 32 bits it
  // would be 738197504, still positive, so a check of the sign alone would not notice.
  Mot(slot, 120, 50331648);
  GlobalesBase().VersionBaseCourante = TypeVersion::De("Base", 4, 0, 6, 0);
  TModuleMatiere& matieres = InstallerModuleMatiere(*planning);
  matieres.CreerTable();
  matieres.EnregistrerSection(base);
  outils::EcrireDisque(chemin, FichierTable(152, {slot}));
  base.ActiverEtat(EB_Fusion);
  TErreur* erreur = matieres.Section()->Fichier->Lire(nullptr, true);
  base.DesactiverEtat(EB_Fusion);
  EXPECT_NE(erreur, nullptr);
  EXPECT_EQ(XiNombreArticles(matieres.Table()), 0u);
}

// The cases go from the oldest version up. Text offsets point at the length byte, and the integers
// sit on multiples of 4.
INSTANTIATE_TEST_SUITE_P(
    Versions, MatieresAnciennes,
    ::testing::Values(
        CasAncien{"v2_0_1", {2, 0, 1, 0}, 112,
                  [](OctetsV& o) {
                    Chaine(o, 0, "MA");
                    Chaine(o, 9, "Maths");
                    Chaine(o, 40, "Mathematiques");
                    Mot(o, 108, 0x55);
                  },
                  [](const TArticleMatiere& m) {
                    EXPECT_EQ(m.Code.Vue(), "MA");
                    EXPECT_EQ(m.Libelle.Vue(), "Maths");
                    EXPECT_EQ(m.NomComplet.Vue(), "Mathematiques");
                    EXPECT_EQ(m.Couleur, 0x55);
                    // The slot says nothing about publication or the web identifier; reading
                    // supplies 1 and a number other than 0.
                    EXPECT_EQ(m.Publication, 1);
                    EXPECT_NE(m.IdentifiantWeb, 0u);
                  }},
        CasAncien{"v2_0_10", {2, 0, 10, 0}, 108,
                  [](OctetsV& o) {
                    // A code slot of 6 characters whose length byte says more.
                    o[0] = 9;
                    std::fill(o.begin() + 1, o.begin() + 7, 'C');
                    Chaine(o, 7, "Maths");
                    Mot(o, 96, 3);
                  },
                  [](const TArticleMatiere& m) {
                    // The length is cut to the 6 characters of the slot. Taken at its word, 9
                    // would also draw in the label's length byte and the letters Ma.
                    EXPECT_EQ(m.Code.Vue(), "CCCCCC");
                    EXPECT_EQ(m.Libelle.Vue(), "Maths");
                    EXPECT_EQ(m.MaxHeuresJour, 3);
                  }},
        CasAncien{"v2_0_67", {2, 0, 67, 0}, 56,
                  [](OctetsV& o) {
                    Chaine(o, 9, "Maths");
                    Mot(o, 40, 0x66);
                    Mot(o, 44, 2);
                  },
                  [](const TArticleMatiere& m) {
                    EXPECT_EQ(m.Couleur, 0x66);
                    EXPECT_EQ(m.MaxHeuresJour, 2);
                    // This 56-byte slot goes from the label, ending at 39, straight to the
                    // integers at 40, so the full name comes out empty.
                    EXPECT_EQ(m.NomComplet.Vue(), "");
                  }},
        CasAncien{"v3_0_5", {3, 0, 5, 0}, 132,
                  [](OctetsV& o) {
                    Chaine(o, 9, "Maths");
                    Mot(o, 112, 2);
                    Mot(o, 116, 8);
                    o[128] = 1;
                  },
                  [](const TArticleMatiere& m) {
                    EXPECT_EQ(m.MaxHeuresJour, 2);
                    EXPECT_EQ(m.MaxHeuresHebdo, 8);
                    EXPECT_EQ(m.NonImprimable, 1);
                  }},
        CasAncien{"v3_1_50", {3, 1, 50, 0}, 140,
                  [](OctetsV& o) {
                    Chaine(o, 9, "Maths");
                    Chaine(o, 129, "ADM");
                    Mot(o, 136, 77);
                  },
                  [](const TArticleMatiere& m) {
                    EXPECT_EQ(m.Proprietaire.Vue(), "ADM");
                    EXPECT_EQ(m.IdentifiantWeb, 77u);
                  }},
        CasAncien{"v4_0_6", {4, 0, 6, 0}, 152,
                  [](OctetsV& o) {
                    Chaine(o, 17, "Maths");
                    Mot(o, 120, 3);
                    Mot(o, 148, 12);
                  },
                  [](const TArticleMatiere& m) {
                    // Units become hundredths: 3 is read as 300.
                    EXPECT_EQ(m.CoefficientCCCA, 300);
                    EXPECT_EQ(m.IdentifiantWeb, 12u);
                  }},
        CasAncien{"v4_0_7", {4, 0, 7, 0}, 152,
                  [](OctetsV& o) {
                    Chaine(o, 17, "Maths");
                    // From 4.0.7 on the file already holds hundredths, so the same 3 stays 3.
                    Mot(o, 120, 3);
                  },
                  [](const TArticleMatiere& m) { EXPECT_EQ(m.CoefficientCCCA, 3); }},
        CasAncien{"v4_0_50", {4, 0, 50, 0}, 232,
                  [](OctetsV& o) {
                    // The external identifier now sits between code and label: its 81 bytes from
                    // 17 push the label to 98.
                    Chaine(o, 17, "EXT");
                    Chaine(o, 98, "Maths");
                    o[220] = 1;
                    Chaine(o, 221, "ADM");
                    Mot(o, 228, 9);
                  },
                  [](const TArticleMatiere& m) {
                    EXPECT_EQ(m.Identifiant.Vue(), "EXT");
                    EXPECT_EQ(m.NonImprimable, 1);
                    EXPECT_EQ(m.Proprietaire.Vue(), "ADM");
                    EXPECT_EQ(m.IdentifiantWeb, 9u);
                    EXPECT_EQ(m.Publication, 1);
                  }},
        CasAncien{"v5_0_0", {5, 0, 0, 0}, 228,
                  [](OctetsV& o) {
                    Chaine(o, 98, "Maths");
                    // This slot has the same 228 bytes as the current one, but byte 216 is the
                    // non-printable flag, where the current layout keeps publication. Read by the
                    // current layout, this 1 would become the publication and the owner's length
                    // byte the flag.
                    o[216] = 1;
                    Chaine(o, 217, "ADM");
                    Mot(o, 224, 9);
                  },
                  [](const TArticleMatiere& m) {
                    EXPECT_EQ(m.NonImprimable, 1);
                    EXPECT_EQ(m.Proprietaire.Vue(), "ADM");
                    EXPECT_EQ(m.Publication, 1);
                  }}),
    [](const ::testing::TestParamInfo<CasAncien>& i) { return std::string(i.param.nom); });

}  // namespace
