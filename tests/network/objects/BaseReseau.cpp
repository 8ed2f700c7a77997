/*
 * Checks network bases, their tables and their records through identifier allocation, serialised
 * bytes, registry lookups, declarations and transactions. The fixture builds a base named Ecole
 * holding one table of pupils, and the cases act on that pair or on further bases made beside it.
 * Cases that compare bytes first give the objects fixed identifiers, write them to a binary
 * formatter, and often rewind it to read the result back. The identifier registry, the
 * referential, the verification service and the manager of interlocutor types are reached through
 * static calls and outlive a single test, so the fixture destroys its base before it runs the
 * collector and finalises the types.
 */
#include "network/objects/BaseReseau.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "network/ObjetEssai.h"
#include "database/Referentiel.h"
#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "kernel/parameters/Verification.h"
#include "kernel/services/StockageDonnees.h"
#include "kernel/services/RamasseMiettes.h"
#include "support/Octets.h"

namespace {

// Pupils: an identifier, then a name unique in the table.
class TEleveEssai : public TArticleReseau {
  VR_CLASSE(TEleveEssai, TArticleReseau)
  void DeclarerIndex(TTable* table) const override {
    TArticleReseau::DeclarerIndex(table);
    // Columns count from 0 in the order the schema declares them, so 1 is Nom. This unique index
    // is what refuses a second pupil named Anne.
    table->AjouterIndex("EleveParNom", {1, 0, 0}, ruiCleUnique);
  }
};

class TSalleEssai : public TArticleReseau {
  VR_CLASSE(TSalleEssai, TArticleReseau)
};

// A table whose loading state the test switches, as a base file reader does.
class TTableEnChargement : public TTableReseau {
  VR_CLASSE(TTableEnChargement, TTableReseau)
  using TTableReseau::TTableReseau;
  // Only the inherited state is switched and no file is read, so a test can create records one by
  // one as if a loading were under way.
  void Charger(bool enCours) { etat_ = enCours ? EI_EnChargement : EI_Valide; }
};

class TBaseEnChargement : public TBaseReseau {
  VR_CLASSE(TBaseEnChargement, TBaseReseau)
  using TBaseReseau::TBaseReseau;
  // Replacing the factory method makes the base build the switchable table itself, which is what
  // allows the loading test to cast the result to TTableEnChargement.
  TTable* CreerTable(const TClass& classeArticle) override {
    return new TTableEnChargement(classeArticle, this, 1024);
  }
};

// The type that the transaction test declares to the base, and which must therefore follow the
// base's transactions.
class TTypeBaseEssai : public TTypeInterlocuteur {
  VR_CLASSE(TTypeBaseEssai, TTypeInterlocuteur)
  TTypeBaseEssai() = default;
};

// The counterpart that is obtained from the type manager but not declared to the base, so the base
// must answer null for it.
class TTypeNonDeclare : public TTypeInterlocuteur {
  VR_CLASSE(TTypeNonDeclare, TTypeInterlocuteur)
  TTypeNonDeclare() = default;
};

}  // namespace

VR_CLASSE_IMPL(TEleveEssai)
VR_CLASSE_IMPL(TSalleEssai)
VR_CLASSE_IMPL(TTableEnChargement)
VR_CLASSE_IMPL(TBaseEnChargement)
VR_CLASSE_IMPL(TTypeBaseEssai)
VR_CLASSE_IMPL(TTypeNonDeclare)

namespace {

using T = MorceauOctets;

constexpr TGuid kGuidTable = TGuid::De("{0A0B0C0D-0E0F-1011-1213-141516171819}");
// The same identifier as it is written: the first three fields have their least significant byte
// first and the last eight bytes keep their order. So 0A0B0C0D becomes 0D 0C 0B 0A, 0E0F becomes
// 0F 0E, 1011 becomes 11 10, and 12 to 19 follow unchanged.
constexpr const char* kOctetsGuidTable = "0D 0C 0B 0A 0F 0E 11 10 12 13 14 15 16 17 18 19";

void DeclarerSchemaReseau() {
  // The static initialiser runs once per process, so the SetUp of later tests does not declare the
  // same columns again. The declaration order fixes the column numbers used throughout: 0 for
  // Ident, 1 for Nom.
  static const bool fait = [] {
    for (const TClass* c : {&TEleveEssai::Classe(), &TSalleEssai::Classe()}) {
      EnregistrerClasse(*c);
      DeclarerColonne(*c, "Ident", "TypeIdent", TTypeKind::tkInteger);
      DeclarerColonne(*c, "Nom", "String", TTypeKind::tkLString);
    }
    return true;
  }();
  (void)fait;
}

// A 32-bit value, least significant byte first.
void AjouterEntier(std::vector<std::uint8_t>& octets, std::uint32_t valeur) {
  // Each pass shifts the next byte down and the cast keeps its low eight bits: 0x0000001A gives 1A
  // 00 00 00.
  for (int i = 0; i < 4; ++i) octets.push_back(std::uint8_t(valeur >> (8 * i)));
}

// Moves an object's registration to a chosen identifier.
void DonnerIdentifiant(TObject* objet, const TGuid& identifiant) {
  // The object leaves the registry while it still carries its old identifier, and enters again
  // once it has the new one. Changing the identifier first would ask the registry to remove an
  // entry under a value it was not filed under.
  TGestionnaireIdentificationReseau::Desenregistrer(objet);
  Supports<IObjetReseau>(objet)->DefinirIdentifiant(identifiant);
  TGestionnaireIdentificationReseau::Enregistrer(objet);
}

class BaseReseau : public ::testing::Test {
 protected:
  void SetUp() override {
    DeclarerSchemaReseau();
    EnregistrerClassesEssai();
    TGestionnaireTypesInterlocuteur::Finaliser();
    // A new base for each test restarts the pupils' identifiers at 1, which the expected values
    // rely on.
    base = std::make_unique<TBaseReseau>("Ecole");
    eleves = static_cast<TTableReseau*>(base->CreerTable(TEleveEssai::Classe()));
  }
  void TearDown() override {
    // The base goes first and takes its tables with it. The collector and the type manager are
    // cleaned afterwards, so nothing a test left there is met by the next one.
    base.reset();
    TSingletonRamasseMiettes::Executer();
    TGestionnaireTypesInterlocuteur::Finaliser();
  }

  // Creates a pupil through a transient copy; the error of the creation.
  std::unique_ptr<TErreur> CreerEleve(TTable* table, const String& nom) {
    // The copy belongs to no table yet and only its name is filled in; the identifier is left for
    // the table to give when Creer succeeds. A null return means the record was created.
    TArticle* a = TArticle::CreerTransitoire(TEleveEssai::Classe(), nullptr, kMaxInt);
    a->EcrireString(1, nom);
    std::unique_ptr<TErreur> erreur(a->Creer(table));
    a->RendreTransitoire();
    // Results normally go to the collector. The error is made permanent so that the returned
    // unique_ptr is its one owner.
    if (erreur) erreur->RendrePermanent();
    return erreur;
  }

  std::unique_ptr<TBaseReseau> base;
  // Borrowed from the base, which destroys it: the pointer must not be followed after
  // base.reset().
  TTableReseau* eleves = nullptr;
};

TEST_F(BaseReseau, IdentifiantsDesArticlesCroissentEtUnRefusNEnConsommePas) {
  EXPECT_EQ(CreerEleve(eleves, "Anne"), nullptr);
  EXPECT_EQ(CreerEleve(eleves, "Bruno"), nullptr);
  // Anne has taken 1 and Bruno 2 when the unique index refuses the second Anne. The counter must
  // still stand at 2 afterwards, so that Chloé receives 3 with no gap.
  EXPECT_NE(CreerEleve(eleves, "Anne"), nullptr) << "the name is unique";
  EXPECT_EQ(eleves->DernierIdent, 2u);
  EXPECT_EQ(CreerEleve(eleves, "Chloé"_cp), nullptr);
  ASSERT_EQ(eleves->NombreArticles(), 3);
  // Rows are numbered from 1 while columns are numbered from 0, so this reads Ident in the first
  // row.
  EXPECT_EQ(eleves->Article(1, false)->LireCardinal(0), 1u);
  EXPECT_EQ(eleves->Article(2, false)->LireCardinal(0), 2u);
  EXPECT_EQ(eleves->Article(3, false)->LireCardinal(0), 3u);
}

// Records read from a base file keep the identifiers they were stored with.
TEST_F(BaseReseau, CreationPendantLeChargementGardeLIdentLu) {
  TBaseEnChargement chargee("Chargee");
  auto* table = static_cast<TTableEnChargement*>(chargee.CreerTable(TEleveEssai::Classe()));
  table->Charger(true);
  TArticle* lu = TArticle::CreerTransitoire(TEleveEssai::Classe(), nullptr, kMaxInt);
  lu->EcrireString(1, "Anne");
  // The identifier is set by hand, as a reader would do with a stored value. A table in its normal
  // state would replace it with the next number; a loading one must keep 7.
  lu->EcrireCardinal(0, 7);
  EXPECT_EQ(std::unique_ptr<TErreur>(lu->Creer(table)), nullptr);
  lu->RendreTransitoire();
  table->Charger(false);
  // Keeping the 7 does not move the counter. Once loading ends, Bruno therefore receives 1 and not
  // 8.
  EXPECT_EQ(table->DernierIdent, 0u);
  EXPECT_EQ(CreerEleve(table, "Bruno"), nullptr);
  ASSERT_EQ(table->NombreArticles(), 2);
  EXPECT_EQ(table->Article(1, false)->LireCardinal(0), 7u);
  EXPECT_EQ(table->Article(2, false)->LireCardinal(0), 1u);
}

TEST_F(BaseReseau, TableConnueDuServiceDeVerificationPendantSaVie) {
  IVerifiable* verifiable = Supports<IVerifiable>(static_cast<TObject*>(eleves));
  ASSERT_NE(verifiable, nullptr);
  // By address alone: once the table is gone, the interface cannot be asked anything.
  IInterface* interface = verifiable;
  // The list is fetched again at each call, so the same question can be asked before and after the
  // table's destruction. The captured pointer is only compared with the elements.
  const auto inscrite = [interface] {
    const auto& elements = TSingletonVerifiables::Service()->Liste()->Elements();
    return std::find(elements.begin(), elements.end(), interface) != elements.end();
  };
  EXPECT_TRUE(inscrite());
  base.reset();
  EXPECT_FALSE(inscrite());
}

// A peer can put any registered object where the base is expected: a live
// object of another class is left to its owner, not freed by the reader.
TEST_F(BaseReseau, TableRelueAvecUneAutreTableEnGuiseDeBaseLaLaisseVivre) {
  DonnerIdentifiant(eleves, kGuidTable);
  auto lecteur = std::make_unique<TBinaryFormatter>();
  // The stream is composed by hand as a nested object: class name, mode name, then the form for
  // that mode. In request mode a table's form is nothing but its base, so the reader takes this as
  // the base and finds the live pupil table instead.
  lecteur->EcrireString("TTableReseau");
  lecteur->EcrireString("TFSObjetParReference");
  EcrireIdentifiantReseau(kGuidTable, *lecteur);
  lecteur->DefinirPosition(0);
  std::unique_ptr<TObject> lue(TTableReseau::Classe().CreerVierge());
  static_cast<TTableReseau*>(lue.get())->Deserialiser(*lecteur, &TFSModeRequete::Classe());
  EXPECT_EQ(static_cast<TTableReseau*>(lue.get())->Base(), nullptr);
  // The reader must drop the wrong object without deleting it: the pupil table stays registered
  // and still belongs to its own base.
  EXPECT_EQ(TGestionnaireIdentificationReseau::Trouver(kGuidTable), eleves);
  EXPECT_EQ(eleves->Base(), base.get());
}

TEST_F(BaseReseau, TableEtBaseSontTrouveesParLeurIdentifiant) {
  EXPECT_EQ(TGestionnaireIdentificationReseau::Trouver(eleves->Identifiant), eleves);
  EXPECT_EQ(TGestionnaireIdentificationReseau::Trouver(base->Identifiant), base.get());
  // The identifiers are copied out because both objects are gone after the reset, and the lookups
  // that follow need the values.
  const TGuid table = eleves->Identifiant, b = base->Identifiant;
  base.reset();
  EXPECT_EQ(TGestionnaireIdentificationReseau::Trouver(table), nullptr);
  EXPECT_EQ(TGestionnaireIdentificationReseau::Trouver(b), nullptr);
}

struct CasForme {
  const char* nom;
  bool table;
  // The serialisation mode, given as a class. The same object has a different form for each mode.
  const TClass* mode;
  std::vector<std::uint8_t> attendu;
};

// The fixture already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class FormesDuMagasin : public BaseReseau, public ::testing::WithParamInterface<CasForme> {};

TEST_P(FormesDuMagasin, OctetsEcritsParLaFormeDeLObjet) {
  // Both identifiers are fixed, even for a single written object, because the contents form of a
  // table also holds the identifier of its base.
  DonnerIdentifiant(eleves, kGuidTable);
  DonnerIdentifiant(base.get(), kGuidEssai);
  TBinaryFormatter f;
  if (GetParam().table) eleves->Serialiser(f, GetParam().mode);
  else base->Serialiser(f, GetParam().mode);
  EXPECT_EQ(OctetsEcrits(f), GetParam().attendu);
}

// A string is written as a 32-bit length, low byte first, then its characters: TEleveEssai has 11,
// hence 0B 00 00 00, and TFSContenuObjet has 15, hence 0F. The request and reply forms of a base
// carry no identifier, unlike its reference, declaration and contents forms, so a reader cannot
// find the live base from them.
INSTANTIATE_TEST_SUITE_P(
    Cas, FormesDuMagasin,
    ::testing::Values(
        CasForme{"TableParReference", true, &TFSObjetParReference::Classe(), Octets({kOctetsGuidTable})},
        CasForme{"TableDeclaration", true, &TFSDeclarationObjet::Classe(),
                 Octets({kOctetsGuidTable, "0B 00 00 00", T::Texte("TEleveEssai")})},
        CasForme{"BaseParReference", false, &TFSObjetParReference::Classe(), Octets({kOctetsGuidEssai})},
        CasForme{"BaseDeclaration", false, &TFSDeclarationObjet::Classe(),
                 Octets({kOctetsGuidEssai, "05 00 00 00", T::Texte("Ecole"), "01"})},
        CasForme{"BaseRequete", false, &TFSModeRequete::Classe(), Octets({"05 00 00 00", T::Texte("Ecole"), "01"})},
        CasForme{"BaseReponse", false, &TFSModeReponse::Classe(), Octets({"05 00 00 00", T::Texte("Ecole"), "01"})},
        CasForme{"BaseContenu", false, &TFSContenuObjet::Classe(),
                 Octets({kOctetsGuidEssai, "05 00 00 00", T::Texte("Ecole"), "01"})},
        // A table has no contents of its own: its identifier, then its base
        // as a whole object in the mode, in the base's own form for that
        // mode (its identifier, name and option).
        CasForme{"TableContenu", true, &TFSContenuObjet::Classe(),
                 Octets({kOctetsGuidTable, "0B 00 00 00", T::Texte("TBaseReseau"), "0F 00 00 00",
                         T::Texte("TFSContenuObjet"), kOctetsGuidEssai, "05 00 00 00", T::Texte("Ecole"), "01"})},
        // In an order's part: the base as a whole object, its name and option.
        CasForme{"TableRequete", true, &TFSModeRequete::Classe(),
                 Octets({"0B 00 00 00", T::Texte("TBaseReseau"), "0E 00 00 00", T::Texte("TFSModeRequete"),
                         "05 00 00 00", T::Texte("Ecole"), "01"})},
        CasForme{"TableReponse", true, &TFSModeReponse::Classe(),
                 Octets({"0B 00 00 00", T::Texte("TBaseReseau"), "0E 00 00 00", T::Texte("TFSModeReponse"),
                         "05 00 00 00", T::Texte("Ecole"), "01"})}),
    [](const auto& info) { return std::string(info.param.nom); });

// A table nested in another object (an order's parameter, a record) is
// written whole in the mode its writer names, and comes out the same as the
// table's own form; what follows it is read where it starts.
struct CasImbrique {
  const char* nom;
  const TClass* mode;
  std::vector<std::uint8_t> forme;  // after the table's class and mode names
  bool vivante;                     // the table read back is the live one
};

class TableImbriquee : public BaseReseau, public ::testing::WithParamInterface<CasImbrique> {};

TEST_P(TableImbriquee, EcriteEntiereDansLeModeEtRelueJusquAuBout) {
  const CasImbrique& cas = GetParam();
  DonnerIdentifiant(eleves, kGuidTable);
  DonnerIdentifiant(base.get(), kGuidEssai);
  TBinaryFormatter f;
  f.EcrireObjet(eleves, cas.mode);
  // A marker placed right after the table. If the reader consumed one byte too few or too many,
  // the integer read back would not be 0x2A.
  f.EcrireInteger(0x2A);
  const String nomMode = cas.mode->ClassName();
  // TTableReseau has 12 letters, hence 0C. The mode's name and length follow, computed from the
  // case, then the form itself and the marker.
  std::vector<std::uint8_t> attendu = Octets({"0C 00 00 00", T::Texte("TTableReseau")});
  AjouterEntier(attendu, std::uint32_t(nomMode.size()));
  attendu.insert(attendu.end(), nomMode.begin(), nomMode.end());
  attendu.insert(attendu.end(), cas.forme.begin(), cas.forme.end());
  const std::vector<std::uint8_t> suite = Octets({"2A 00 00 00"});
  attendu.insert(attendu.end(), suite.begin(), suite.end());
  EXPECT_EQ(OctetsEcrits(f), attendu);

  f.DefinirPosition(0);
  TObject* lue = f.LireObjet(TObject::Classe());
  std::int32_t apres = 0;
  f.LireInteger(apres);
  EXPECT_EQ(apres, 0x2A) << "the reader stopped inside the table's form";
  // The reference and contents forms start with the table's identifier, which leads the reader to
  // the registered table. The request and reply forms have none, so a new table is built.
  if (cas.vivante) {
    EXPECT_EQ(lue, eleves);
  } else {
    ASSERT_NE(lue, nullptr);
    EXPECT_NE(lue, eleves);
    EXPECT_EQ(static_cast<TTableReseau*>(lue)->Base(), nullptr) << "a base built from the stream has no owner";
    // Building the second table must not take the live one's place in the registry.
    EXPECT_EQ(TGestionnaireIdentificationReseau::Trouver(kGuidTable), eleves);
    // Only the newly built table belongs to the test. In the other branch the pointer is the
    // fixture's own table, which must not be deleted here.
    delete lue;
  }
  EXPECT_EQ(base->Nom, "Ecole");
}

// The expected bytes repeat those of the matching table cases in FormesDuMagasin, which shows that
// nesting adds only the class and mode names in front.
INSTANTIATE_TEST_SUITE_P(
    Cas, TableImbriquee,
    ::testing::Values(
        CasImbrique{"ParReference", &TFSObjetParReference::Classe(), Octets({kOctetsGuidTable}), true},
        CasImbrique{"Contenu", &TFSContenuObjet::Classe(),
                    Octets({kOctetsGuidTable, "0B 00 00 00", T::Texte("TBaseReseau"), "0F 00 00 00",
                            T::Texte("TFSContenuObjet"), kOctetsGuidEssai, "05 00 00 00", T::Texte("Ecole"), "01"}),
                    true},
        CasImbrique{"Requete", &TFSModeRequete::Classe(),
                    Octets({"0B 00 00 00", T::Texte("TBaseReseau"), "0E 00 00 00", T::Texte("TFSModeRequete"),
                            "05 00 00 00", T::Texte("Ecole"), "01"}),
                    false},
        CasImbrique{"Reponse", &TFSModeReponse::Classe(),
                    Octets({"0B 00 00 00", T::Texte("TBaseReseau"), "0E 00 00 00", T::Texte("TFSModeReponse"),
                            "05 00 00 00", T::Texte("Ecole"), "01"}),
                    false}),
    [](const auto& info) { return std::string(info.param.nom); });

// A base read in an order's part is a new base holding what was written.
TEST_F(BaseReseau, BaseLueDansLaReponseGardeSonNomEtSonOption) {
  TBinaryFormatter f;
  // The reply form holds the name and the option but no identifier, so reading cannot return the
  // live base even though it is still registered.
  f.EcrireObjet(base.get(), &TFSModeReponse::Classe());
  f.DefinirPosition(0);
  std::unique_ptr<TObject> lue(f.LireObjet(TObject::Classe()));
  auto* b = dynamic_cast<TBaseReseau*>(lue.get());
  ASSERT_NE(b, nullptr);
  EXPECT_NE(b, base.get());
  EXPECT_EQ(b->Nom, "Ecole");
  EXPECT_TRUE(b->Drapeau);
}

// The declaration of a base carries the number the referential knows it by.
TEST_F(BaseReseau, DeclarationDeBaseEcriteAvecLeNumeroDuReferentiel) {
  DonnerIdentifiant(base.get(), kGuidEssai);
  // The number depends on how many bases were numbered earlier in the process. It is therefore
  // read here and appended to the expected bytes instead of being written as a constant.
  const std::uint32_t numero = TReferentiel::NumeroBase(base.get());
  ASSERT_NE(numero, 0u) << "the base holds a table";
  TInfoDeclarationBaseReseau declaration(base.get());
  TBinaryFormatter f;
  f.EcrireObjet(&declaration, nullptr);
  // A null mode is written as the name NIL. After the base's class name and identifier, Ecole
  // appears twice because the declaration carries a main and a secondary name, which are equal
  // here; the referential's number comes last.
  std::vector<std::uint8_t> attendu =
      Octets({"1A 00 00 00", T::Texte("TInfoDeclarationBaseReseau"), "03 00 00 00", T::Texte("NIL"), "0B 00 00 00",
              T::Texte("TBaseReseau"), kOctetsGuidEssai, "05 00 00 00", T::Texte("Ecole"), "05 00 00 00",
              T::Texte("Ecole")});
  AjouterEntier(attendu, numero);
  EXPECT_EQ(OctetsEcrits(f), attendu);
}

TEST_F(BaseReseau, ChaqueBaseAUnNumeroDuReferentielQuiNeSertQuUneFois) {
  auto seconde = std::make_unique<TBaseReseau>("Seconde");
  EXPECT_EQ(TReferentiel::NumeroBase(seconde.get()), 0u) << "no table of it yet";
  // A base is numbered when its first table is created, and 0 means that the referential does not
  // know it.
  seconde->CreerTable(TSalleEssai::Classe());
  const std::uint32_t premier = TReferentiel::NumeroBase(base.get());
  const std::uint32_t second = TReferentiel::NumeroBase(seconde.get());
  EXPECT_GT(second, premier);
  seconde->CreerTable(TEleveEssai::Classe());
  EXPECT_EQ(TReferentiel::NumeroBase(seconde.get()), second) << "a second table keeps the number";
  const TBase* ancienne = seconde.get();
  seconde.reset();
  // Asked before the third base exists, since the allocator may give that one the same address and
  // the old pointer would then match a live base.
  EXPECT_EQ(TReferentiel::NumeroBase(ancienne), 0u);
  auto troisieme = std::make_unique<TBaseReseau>("Troisieme");
  troisieme->CreerTable(TSalleEssai::Classe());
  EXPECT_GT(TReferentiel::NumeroBase(troisieme.get()), second) << "a number is never given twice";
}

TEST_F(BaseReseau, DeclarationDeTableEcriteAvecLaClasseDesArticles) {
  DonnerIdentifiant(eleves, kGuidTable);
  TInfoDeclarationTableReseau declaration(eleves);
  TBinaryFormatter f;
  f.EcrireObjet(&declaration, nullptr);
  // After the declaration's own class name and the NIL mode come the table's class name, its
  // identifier and the class name of its records, which is what lets another copy of the base find
  // the corresponding table.
  EXPECT_EQ(OctetsEcrits(f), Octets({"1B 00 00 00", T::Texte("TInfoDeclarationTableReseau"), "03 00 00 00",
                                     T::Texte("NIL"), "0C 00 00 00", T::Texte("TTableReseau"), kOctetsGuidTable,
                                     "0B 00 00 00", T::Texte("TEleveEssai")}));
}

TEST_F(BaseReseau, ArticleEcritIdentEtTableParReferencePuisRelu) {
  DonnerIdentifiant(eleves, kGuidTable);
  ASSERT_EQ(CreerEleve(eleves, "Anne"), nullptr);
  auto* anne = static_cast<TArticleReseau*>(eleves->Article(1, false));
  TBinaryFormatter f;
  anne->Serialiser(f, nullptr);
  // The record is written as a number and a reference to its table, with no column values: Anne
  // does not appear in the bytes.
  const auto octets = Octets({"01 00 00 00", "0C 00 00 00", T::Texte("TTableReseau"), "14 00 00 00",
                              T::Texte("TFSObjetParReference"), kOctetsGuidTable});
  EXPECT_EQ(OctetsEcrits(f), octets);

  f.DefinirPosition(0);
  std::unique_ptr<TObject> lu(TEleveEssai::Classe().CreerVierge());
  auto* reference = static_cast<TArticleReseau*>(lu.get());
  reference->Deserialiser(f, nullptr);
  EXPECT_EQ(reference->Table(), eleves);
  EXPECT_EQ(reference->Numero(), 1);
  // Reading gives a reference to row 1 of the live table, not a record with values of its own.
  EXPECT_EQ(reference->GenreArticle(), GA_Reference);
}

TEST_F(BaseReseau, CopieTransitoireRenvoieALaTableDeSonOrigine) {
  DonnerIdentifiant(eleves, kGuidTable);
  ASSERT_EQ(CreerEleve(eleves, "Anne"), nullptr);
  TArticle* copie = eleves->Article(1, true);
  ASSERT_NE(copie, nullptr);
  ASSERT_TRUE(copie->EstTransitoire());
  TBinaryFormatter f;
  static_cast<TArticleReseau*>(copie)->Serialiser(f, nullptr);
  copie->RendreTransitoire();
  // The bytes are those of the stored row itself, so a reader cannot tell that a transient copy
  // was the source.
  EXPECT_EQ(OctetsEcrits(f), Octets({"01 00 00 00", "0C 00 00 00", T::Texte("TTableReseau"), "14 00 00 00",
                                     T::Texte("TFSObjetParReference"), kOctetsGuidTable}));
}

TEST_F(BaseReseau, ArticleReluSansTableVivanteNAPasDeTable) {
  TBinaryFormatter f;
  // No table receives kGuidTable in this test, so the reference leads to nothing. The record must
  // then come back with a null table and without raising.
  const auto octets = Octets({"01 00 00 00", "0C 00 00 00", T::Texte("TTableReseau"), "14 00 00 00",
                              T::Texte("TFSObjetParReference"), kOctetsGuidTable});
  f.EcrireTampon(octets.data(), std::int32_t(octets.size()));
  f.DefinirPosition(0);
  std::unique_ptr<TObject> lu(TEleveEssai::Classe().CreerVierge());
  static_cast<TArticleReseau*>(lu.get())->Deserialiser(f, nullptr);
  EXPECT_EQ(static_cast<TArticle*>(lu.get())->Table(), nullptr);
}

TEST_F(BaseReseau, ArticleSansLigneEcritNil) {
  std::unique_ptr<TObject> vierge(TEleveEssai::Classe().CreerVierge());
  TBinaryFormatter f;
  static_cast<TArticleReseau*>(vierge.get())->Serialiser(f, nullptr);
  // With no table to refer to, the number is 0 and the name NIL stands in the place of the table's
  // class name.
  EXPECT_EQ(OctetsEcrits(f), Octets({"00 00 00 00", "03 00 00 00", T::Texte("NIL")}));
}

TEST_F(BaseReseau, DeclarationDUneBaseAppliqueeAUneAutreCopie) {
  TTableReseau* salles = static_cast<TTableReseau*>(base->CreerTable(TSalleEssai::Classe()));
  TDeclarationObjetsReseau liste;
  base->Declarer(&liste);
  // One declaration for the base, which comes first, and one for each of its two tables.
  ASSERT_EQ(liste.Nombre(), 3);
  EXPECT_TRUE(liste.Declaration(0)->Est<TInfoDeclarationBaseReseau>());

  auto copie = std::make_unique<TBaseReseau>("Ecole");
  auto* elevesCopie = static_cast<TTableReseau*>(copie->CreerTable(TEleveEssai::Classe()));
  copie->AppliquerDeclaration(&liste);
  // Applying the list gives the copy the declared identifiers and moves their registration to it,
  // although the original objects are still alive. Matched declarations leave the list, so 3
  // entries become 1.
  EXPECT_EQ(TGestionnaireIdentificationReseau::Trouver(base->Identifiant), copie.get());
  EXPECT_EQ(TGestionnaireIdentificationReseau::Trouver(eleves->Identifiant), elevesCopie);
  EXPECT_TRUE(elevesCopie->Identifiant == eleves->Identifiant);
  // The rooms matched no table of the copy.
  ASSERT_EQ(liste.Nombre(), 1);
  auto* reste = dynamic_cast<TInfoDeclarationTableReseau*>(liste.Declaration(0));
  ASSERT_NE(reste, nullptr);
  EXPECT_EQ(reste->NomClasseArticle, "TSalleEssai");
  // A declaration that found no match changes nothing: the original room table keeps its
  // registration.
  EXPECT_EQ(TGestionnaireIdentificationReseau::Trouver(salles->Identifiant), salles);
}

TEST_F(BaseReseau, DeclarationsRelues) {
  TDeclarationObjetsReseau liste;
  base->Declarer(&liste);
  TBinaryFormatter f;
  f.EcrireObjet(&liste, nullptr);
  f.DefinirPosition(0);
  std::unique_ptr<TDeclarationObjetsReseau> relue(f.LireObjet<TDeclarationObjetsReseau>());
  // The base and its single table; the order of the list survives the round trip, so the base is
  // still at 0.
  ASSERT_EQ(relue->Nombre(), 2);
  auto* b = dynamic_cast<TInfoDeclarationBaseReseau*>(relue->Declaration(0));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->NomBase, "Ecole");
  EXPECT_EQ(b->NomBaseSecondaire, "Ecole");
  EXPECT_TRUE(b->Identifiant == base->Identifiant);
  auto* t = dynamic_cast<TInfoDeclarationTableReseau*>(relue->Declaration(1));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->NomClasseArticle, "TEleveEssai");
}

TEST_F(BaseReseau, CopieAssigneeOublieSonAncienIdentifiant) {
  auto copie = std::make_unique<TBaseReseau>("Copie");
  const TGuid ancien = copie->Identifiant;
  copie->Assigner(base.get(), true);
  EXPECT_TRUE(copie->Identifiant == base->Identifiant);
  // Unlike applying a declaration, assignment copies the identifier without moving the
  // registration: lookups still lead to the original.
  EXPECT_EQ(TGestionnaireIdentificationReseau::Trouver(base->Identifiant), base.get());
  EXPECT_EQ(TGestionnaireIdentificationReseau::Trouver(ancien), nullptr);
  copie.reset();
  // The copy carries the same identifier when it is destroyed, and must not take the original's
  // entry out of the registry with it.
  EXPECT_EQ(TGestionnaireIdentificationReseau::Trouver(base->Identifiant), base.get());
}

TEST_F(BaseReseau, TransactionsTransmisesAuxTypesDeclares) {
  TTypeInterlocuteur* type = base->DeclarerTypeInterlocuteur(TTypeBaseEssai::Classe());
  // This creates the type in the manager, so the null expected below shows that the base looks
  // among its own declared types.
  TGestionnaireTypesInterlocuteur::TypeInterlocuteur(TTypeNonDeclare::Classe());
  EXPECT_EQ(base->TypeInterlocuteurDeclare(TTypeBaseEssai::Classe()), type);
  EXPECT_EQ(base->TypeInterlocuteurDeclare(TTypeNonDeclare::Classe()), nullptr);
  base->DebuterTransaction();
  EXPECT_TRUE(base->EstEnTransaction());
  EXPECT_TRUE(type->EstEnTransaction());
  EXPECT_EQ(base->ValiderTransaction(), nullptr);
  // The type's formatter is asked for after validation and before the end of the transaction,
  // which closes it for the type as well.
  EXPECT_NE(type->FormatterTransaction(), nullptr);
  base->TerminerTransaction();
  EXPECT_FALSE(type->EstEnTransaction());
}

TEST_F(BaseReseau, BasePersistanteCreeDesTablesPersistantes) {
  TBasePersistante persistante("P");
  // Declared after the base, the table is destroyed before it, so the base it points to is still
  // there at that moment.
  std::unique_ptr<TTable> table(persistante.CreerTable(TSalleEssai::Classe()));
  EXPECT_TRUE(table->Est<TTablePersistante>());
  EXPECT_EQ(table->Base(), &persistante);
}

}  // namespace
