/*
 * Covers the identity and byte form of network objects: how an identifier is written and ordered,
 * how the registry leads from an identifier to the live object, how a declaration carries an
 * identity from one copy to another, and what each serialisation mode writes or accepts. The test
 * object enters the registry in its constructor and leaves it in its destructor, so the tests
 * share one registry and depend on object scopes to keep it in order. Expected streams are spelled
 * out by hand, so a change of format shows as a byte difference where a round trip would still
 * pass.
 */
#include "network/objects/ObjetReseau.h"

#include <gtest/gtest.h>

#include <memory>

#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "kernel/parameters/Resultat.h"
#include "network/objects/FormatSerialisation.h"
#include "support/Octets.h"
#include "network/ObjetEssai.h"

// These interfaces are what the object offers to the serialisation modes. No order part is among
// them, and the RequeteSansPartie case relies on that to see nothing after the two names.
VR_CLASSE_IMPL(TObjetEssai, VR_INTERFACE(TObjetEssai, IObjetReseau), VR_INTERFACE(TObjetEssai, IFSObjetParReference),
               VR_INTERFACE(TObjetEssai, IFSContenuObjet), VR_INTERFACE(TObjetEssai, IFSDeclarationObjet))

TObjetEssai::TObjetEssai(const TGuid& identifiant) : Identifiant(identifiant) {
  // With a null identifier, registration assigns a fresh one; with an identifier already in use,
  // this object takes over the entry.
  TGestionnaireIdentificationReseau::Enregistrer(this);
}

// Keeps the registry from handing out a destroyed object. If another object has taken the
// identifier since, that object's entry stays.
TObjetEssai::~TObjetEssai() { TGestionnaireIdentificationReseau::Desenregistrer(this); }

void TObjetEssai::Declarer(TDeclarationObjetsReseau* declarations) {
  // The list owns the new declaration and frees it, unless Extraire takes it out first.
  declarations->Ajouter(new TInfoDeclarationObjetReseau(this));
}

void TObjetEssai::AppliquerDeclaration(TDeclarationObjetsReseau* declarations) {
  // Extraire removes the first declaration and hands over its ownership, hence the unique_ptr. On
  // an empty list it gives null and the object keeps its identifier.
  std::unique_ptr<TCustomInfoDeclaration> d(declarations->Extraire(0));
  if (d) d->Appliquer(this);
}

void TObjetEssai::Ecrire(IFormatter& formatter, const TClass* mode) {
  // A null mode, or a mode class without a format instance, writes nothing.
  if (auto m = mode ? TCustomFormatSerialisation::Instance(*mode) : nullptr) m->Ecrire(this, static_cast<IFormatter*>(&formatter));
}

void TObjetEssai::Lire(IFormatter& formatter, const TClass* mode) {
  // Reads nothing in the two cases where Ecrire writes nothing, which keeps both sides in step on
  // the stream.
  if (auto m = mode ? TCustomFormatSerialisation::Instance(*mode) : nullptr) m->Lire(this, static_cast<IFormatter*>(&formatter));
}

// Lets a stream that names TObjetEssai be resolved to its class. The fixtures call it before each
// test, so registering the same class repeatedly has to be harmless.
void EnregistrerClassesEssai() { EnregistrerClasse(TObjetEssai::Classe()); }

namespace {

using T = MorceauOctets;

// A reader over bytes written by hand.
std::unique_ptr<TBinaryFormatter> Lecteur(const std::vector<std::uint8_t>& octets) {
  auto f = std::make_unique<TBinaryFormatter>();
  f->EcrireTampon(octets.data(), std::int32_t(octets.size()));
  // Writing leaves the position after the last byte; without this rewind the first read would
  // start at the end.
  f->DefinirPosition(0);
  return f;
}

class ObjetsReseau : public ::testing::Test {
 protected:
  void SetUp() override { EnregistrerClassesEssai(); }
};

// --- identifiers -----------------------------------------------------------

TEST_F(ObjetsReseau, IdentifiantEcritEnBlocDeSeizeOctetsPetitBoutiste) {
  TBinaryFormatter simple;
  EcrireIdentifiantReseau(kGuidEssai, simple);
  EXPECT_EQ(OctetsEcrits(simple), Octets({kOctetsGuidEssai}));
  // This formatter puts the length before the block: 10 00 00 00 is 16, low byte first. The plain
  // one writes the sixteen bytes bare, so a reader has to be of the same kind as the writer.
  TBinaryFormatterWithSize avecTaille;
  EcrireIdentifiantReseau(kGuidEssai, avecTaille);
  EXPECT_EQ(OctetsEcrits(avecTaille), Octets({"10 00 00 00", kOctetsGuidEssai}));
  auto lecteur = Lecteur(Octets({kOctetsGuidEssai}));
  TGuid lu;
  LireIdentifiantReseau(lu, *lecteur);
  EXPECT_TRUE(lu == kGuidEssai);
}

struct CasOrdreGuid {
  const char* nom;
  TGuid a, b;
  // Expected sign of the comparison of a with b: -1, 0 or 1.
  std::int8_t attendu;
};

class OrdreDesIdentifiants : public ::testing::TestWithParam<CasOrdreGuid> {};

TEST_P(OrdreDesIdentifiants, ComparesEnDeuxEntiersSignesDe64Bits) {
  EXPECT_EQ(ComparerGuid(GetParam().a, GetParam().b), GetParam().attendu);
  // Swapping the arguments has to negate the result, so one row checks both directions; for equal
  // identifiers 0 stays 0.
  EXPECT_EQ(ComparerGuid(GetParam().b, GetParam().a), -GetParam().attendu);
}

// In SecondeMoitieDepartage both first halves are 1, so the second halves decide. The last two
// digits of the text are byte 15, the top byte of that half: 01 gives a positive number and 80 a
// negative one, so a is the greater. In the case before it, the halves are 255 and 256, although
// byte 0 alone would say FF is above 00.
INSTANTIATE_TEST_SUITE_P(
    Cas, OrdreDesIdentifiants,
    ::testing::Values(
        // Byte 7 is the sign of the first half: 0x80 there is negative, so
        // below a value that an unsigned byte comparison would put first.
        CasOrdreGuid{"OctetSeptNegatifAvant", TGuid::De("{00000000-0000-8000-0000-000000000000}"),
                     TGuid::De("{00000000-0000-0100-0000-000000000000}"), -1},
        // Byte 0 is the least significant: byte 1 outweighs it.
        CasOrdreGuid{"OctetUnPlusLourdQueOctetZero", TGuid::De("{000000FF-0000-0000-0000-000000000000}"),
                     TGuid::De("{00000100-0000-0000-0000-000000000000}"), -1},
        CasOrdreGuid{"SecondeMoitieDepartage", TGuid::De("{00000001-0000-0000-0000-000000000001}"),
                     TGuid::De("{00000001-0000-0000-0000-000000000080}"), 1},
        CasOrdreGuid{"Egaux", kGuidEssai, kGuidEssai, 0}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(ObjetsReseau, NouvelIdentifiantNonNulEtDifferent) {
  const TGuid a = NouveauGuid(), b = NouveauGuid();
  EXPECT_FALSE(EstGuidNul(a));
  EXPECT_FALSE(a == b);
}

// --- registry --------------------------------------------------------------

TEST_F(ObjetsReseau, ObjetSansIdentifiantEnRecoitUnEtEstTrouve) {
  TObjetEssai objet;
  EXPECT_FALSE(EstGuidNul(objet.Identifiant));
  EXPECT_EQ(TGestionnaireIdentificationReseau::Trouver(objet.Identifiant), &objet);
  // Registered twice: still the one entry.
  EXPECT_TRUE(TGestionnaireIdentificationReseau::Enregistrer(&objet));
  EXPECT_EQ(TGestionnaireIdentificationReseau::Trouver(objet.Identifiant), &objet);
}

TEST_F(ObjetsReseau, ObjetLibereEstOublie) {
  TGuid identifiant;
  {
    TObjetEssai objet;
    // Copied out while the object is alive: the destructor runs at the closing brace, and the
    // lookup then has only this value to go by.
    identifiant = objet.Identifiant;
  }
  EXPECT_EQ(TGestionnaireIdentificationReseau::Trouver(identifiant), nullptr);
}

TEST_F(ObjetsReseau, SecondObjetDeMemeIdentifiantRemplaceLePremier) {
  TObjetEssai premier(kGuidEssai);
  TObjetEssai second(kGuidEssai);
  EXPECT_EQ(TGestionnaireIdentificationReseau::Trouver(kGuidEssai), &second);
  // The first was no longer the one registered; its identifier is cleared all the same.
  EXPECT_FALSE(TGestionnaireIdentificationReseau::Desenregistrer(&premier));
  EXPECT_TRUE(EstGuidNul(premier.Identifiant));
  EXPECT_EQ(TGestionnaireIdentificationReseau::Trouver(kGuidEssai), &second);
}

TEST_F(ObjetsReseau, DesenregistrerSansIdentifiantNeChangeRien) {
  TObjetEssai objet;
  const TGuid identifiant = objet.Identifiant;
  // Removal goes by the identifier the object holds now. With the field blanked, the old entry
  // cannot be found and still leads to the object.
  objet.Identifiant = kGuidNul;
  EXPECT_FALSE(TGestionnaireIdentificationReseau::Desenregistrer(&objet));
  EXPECT_EQ(TGestionnaireIdentificationReseau::Trouver(identifiant), &objet);
  // Put back so that the destructor finds the entry; otherwise the registry would keep a pointer
  // to a dead stack object for later tests.
  objet.Identifiant = identifiant;
}

TEST_F(ObjetsReseau, ObjetQuiNEstPasReseauRefuse) {
  TErreur erreur("x");
  EXPECT_FALSE(TGestionnaireIdentificationReseau::Enregistrer(&erreur));
  EXPECT_FALSE(TGestionnaireIdentificationReseau::Desenregistrer(&erreur));
}

// --- declarations ----------------------------------------------------------

TEST_F(ObjetsReseau, DeclarationEcriteNomDeClassePuisIdentifiant) {
  TObjetEssai objet(kGuidEssai);
  TInfoDeclarationObjetReseau declaration(&objet);
  TBinaryFormatter f;
  f.EcrireObjet(&declaration, nullptr);
  // A name is a 32-bit length, low byte first, then its characters: 1B is 27 for
  // TInfoDeclarationObjetReseau. NIL is the name written for the null mode. The declaration's own
  // data follows: the class name of the declared object, then the bare identifier.
  EXPECT_EQ(OctetsEcrits(f), Octets({"1B 00 00 00", T::Texte("TInfoDeclarationObjetReseau"), "03 00 00 00",
                                     T::Texte("NIL"), "0B 00 00 00", T::Texte("TObjetEssai"), kOctetsGuidEssai}));
}

TEST_F(ObjetsReseau, DeclarationAppliqueeDeplaceLEnregistrement) {
  TObjetEssai source(kGuidEssai);
  TDeclarationObjetsReseau liste;
  source.Declarer(&liste);
  source.Identifiant = kGuidNul;  // out of the way, as on another copy
  // Its identifier being null, source receives a fresh one here. The two objects then never hold
  // kGuidEssai together, and source's destructor removes its own entry.
  TGestionnaireIdentificationReseau::Enregistrer(&source);
  TObjetEssai copie;
  // The identifier copie received from its constructor. Applying the declaration has to drop this
  // entry as well as add the new one.
  const TGuid ancien = copie.Identifiant;
  copie.AppliquerDeclaration(&liste);
  EXPECT_TRUE(copie.Identifiant == kGuidEssai);
  EXPECT_EQ(TGestionnaireIdentificationReseau::Trouver(kGuidEssai), &copie);
  EXPECT_EQ(TGestionnaireIdentificationReseau::Trouver(ancien), nullptr);
  EXPECT_EQ(liste.Nombre(), 0);
}

TEST_F(ObjetsReseau, ListeDeDeclarationsRelueEtExtraireAuBoutNeDonneRien) {
  TObjetEssai a(kGuidEssai), b;
  TDeclarationObjetsReseau liste;
  a.Declarer(&liste);
  b.Declarer(&liste);
  TBinaryFormatter f;
  // The mode is given for writing only: its name goes into the stream after the class name, and
  // the reader takes it from there.
  f.EcrireObjet(&liste, &TFSDeclarationObjet::Classe());
  f.DefinirPosition(0);
  std::unique_ptr<TDeclarationObjetsReseau> relue(f.LireObjet<TDeclarationObjetsReseau>());
  ASSERT_NE(relue, nullptr);
  ASSERT_EQ(relue->Nombre(), 2);
  auto* premiere = dynamic_cast<TInfoDeclarationObjetReseau*>(relue->Declaration(0));
  ASSERT_NE(premiere, nullptr);
  EXPECT_TRUE(premiere->Identifiant == kGuidEssai);
  EXPECT_EQ(premiere->NomClasse, "TObjetEssai");
  // Index 2 equals the count, so it is past the end: null comes back and the list keeps its two
  // entries. Index 1 is the last valid one and brings the count down to 1.
  EXPECT_EQ(relue->Extraire(2), nullptr);
  EXPECT_EQ(relue->Nombre(), 2);
  std::unique_ptr<TCustomInfoDeclaration> extraite(relue->Extraire(1));
  EXPECT_NE(extraite, nullptr);
  EXPECT_EQ(relue->Nombre(), 1);
}

// The list travels as a whole array object: its header (owning, 32 slots,
// duplicates, unsorted, 32 per page, growing, no comparison parameter, no
// maximum), the count, one occupancy byte per slot, then the index and the
// declaration of each occupied slot.
TEST_F(ObjetsReseau, ListeDeDeclarationsEcriteEnFormeDeTableau) {
  TObjetEssai objet(kGuidEssai);
  TDeclarationObjetsReseau liste;
  objet.Declarer(&liste);
  TBinaryFormatter f;
  liste.EcrireDeclaration(f);
  // One occupied slot and 31 free ones make 32 occupancy bytes, matching the 20 00 00 00 (32)
  // slots of the header.
  std::vector<const char*> occupation(31, "00");
  std::string cases = "01";
  for (const char* c : occupation) cases += std::string(" ") + c;
  EXPECT_EQ(OctetsEcrits(f),
            Octets({"0F 00 00 00", T::Texte("TArrayOfTObject"), "03 00 00 00", T::Texte("NIL"),
                    "01", "20 00 00 00", "01", "00", "20 00 00 00", "01", "00 00 00 00", "FF FF FF 7F",
                    "01 00 00 00", cases.c_str(), "00 00 00 00",
                    "1B 00 00 00", T::Texte("TInfoDeclarationObjetReseau"), "03 00 00 00", T::Texte("NIL"),
                    "0B 00 00 00", T::Texte("TObjetEssai"), kOctetsGuidEssai}));
}

TEST_F(ObjetsReseau, ListeDeDeclarationsQuiPorteUneAutreClasseRefusee) {
  TArrayOfTObject etrangere(32, true, true, false);
  etrangere.Ajouter(new TErreur("pas une déclaration"_cp));
  TBinaryFormatter f;
  // The list's names are written by hand in front of a plain array, so the reader starts on a
  // declaration list and then meets a TErreur among its elements.
  f.EcrireString("TDeclarationObjetsReseau");
  f.EcrireString("NIL");
  f.EcrireObjet(&etrangere, nullptr);
  f.DefinirPosition(0);
  EXPECT_THROW(delete f.LireObjet(TObject::Classe()), EClasseInconnue);
}

// --- modes on a network object --------------------------------------------

struct CasMode {
  const char* nom;
  const TClass* mode;
  std::vector<std::uint8_t> attendu;
};

class ModesDUnObjetReseau : public ::testing::TestWithParam<CasMode> {
 protected:
  void SetUp() override { EnregistrerClassesEssai(); }
};

TEST_P(ModesDUnObjetReseau, OctetsEcritsSelonLeMode) {
  TObjetEssai objet(kGuidEssai);
  // Four different bytes, so a wrong order or width shows: the contents mode writes them as 04 03
  // 02 01.
  objet.Valeur = 0x01020304;
  TBinaryFormatter f;
  f.EcrireObjet(&objet, GetParam().mode);
  EXPECT_EQ(OctetsEcrits(f), GetParam().attendu);
}

// By reference and as a declaration, the object leaves the same sixteen bytes; the mode name in
// front is what tells the reader which is meant. The contents mode adds the value after the
// identifier.
INSTANTIATE_TEST_SUITE_P(
    Cas, ModesDUnObjetReseau,
    ::testing::Values(
        CasMode{"ParReference", &TFSObjetParReference::Classe(),
                Octets({"0B 00 00 00", T::Texte("TObjetEssai"), "14 00 00 00", T::Texte("TFSObjetParReference"),
                        kOctetsGuidEssai})},
        CasMode{"Contenu", &TFSContenuObjet::Classe(),
                Octets({"0B 00 00 00", T::Texte("TObjetEssai"), "0F 00 00 00", T::Texte("TFSContenuObjet"),
                        kOctetsGuidEssai, "04 03 02 01"})},
        CasMode{"Declaration", &TFSDeclarationObjet::Classe(),
                Octets({"0B 00 00 00", T::Texte("TObjetEssai"), "13 00 00 00", T::Texte("TFSDeclarationObjet"),
                        kOctetsGuidEssai})},
        // The object offers neither order part: the mode writes nothing after the names.
        CasMode{"RequeteSansPartie", &TFSModeRequete::Classe(),
                Octets({"0B 00 00 00", T::Texte("TObjetEssai"), "0E 00 00 00", T::Texte("TFSModeRequete")})}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(ObjetsReseau, ReferenceRelueDonneLObjetVivantOuRien) {
  const auto octets = Octets({"0B 00 00 00", T::Texte("TObjetEssai"), "14 00 00 00",
                              T::Texte("TFSObjetParReference"), kOctetsGuidEssai});
  {
    auto lecteur = Lecteur(octets);
    // No object holds the identifier yet: a reference that leads nowhere reads as null and does
    // not raise.
    EXPECT_EQ(lecteur->LireObjet(TObject::Classe()), nullptr);
  }
  TObjetEssai vivant(kGuidEssai);
  auto lecteur = Lecteur(octets);
  // The pointer is the live object itself and not a new instance, so the reader's caller must not
  // delete it.
  EXPECT_EQ(lecteur->LireObjet(TObject::Classe()), &vivant);
  // The blank instance used to read the identifier left the registry alone.
  EXPECT_EQ(TGestionnaireIdentificationReseau::Trouver(kGuidEssai), &vivant);
}

TEST_F(ObjetsReseau, ContenuEcritDansLObjetVivantLocalement) {
  TObjetEssai vivant(kGuidEssai);
  auto lecteur = Lecteur(Octets({"0B 00 00 00", T::Texte("TObjetEssai"), "0F 00 00 00", T::Texte("TFSContenuObjet"),
                                 kOctetsGuidEssai, "2A 00 00 00"}));
  EXPECT_EQ(lecteur->LireObjet(TObject::Classe()), &vivant);
  // 2A is 42. The value lands in the object already alive, with no copy made for the caller.
  EXPECT_EQ(vivant.Valeur, 42);
}

// What follows a contents read that finds no object must still be read in
// its place: the contents are consumed even when nothing can take them.
TEST_F(ObjetsReseau, ContenuSansObjetVivantConsommeSesOctets) {
  auto lecteur = Lecteur(Octets({"0B 00 00 00", T::Texte("TObjetEssai"), "0F 00 00 00", T::Texte("TFSContenuObjet"),
                                 kOctetsGuidEssai, "2A 00 00 00", "EF BE AD DE"}));
  EXPECT_EQ(lecteur->LireObjet(TObject::Classe()), nullptr);
  std::uint32_t suite = 0;
  lecteur->LireCardinal(suite);
  // EF BE AD DE read low byte first is 0xDEADBEEF. Had the contents been left in the stream, this
  // read would have given 42.
  EXPECT_EQ(suite, 0xDEADBEEFu);
  EXPECT_EQ(TGestionnaireIdentificationReseau::Trouver(kGuidEssai), nullptr);
}

TEST_F(ObjetsReseau, ContenuVenuDuReseauRefuseSansToucherLObjet) {
  TObjetEssai vivant(kGuidEssai);
  vivant.Valeur = 7;
  auto lecteur = Lecteur(Octets({"0B 00 00 00", T::Texte("TObjetEssai"), "0F 00 00 00", T::Texte("TFSContenuObjet"),
                                 kOctetsGuidEssai, "2A 00 00 00"}));
  // While this local is in scope, a read counts as coming from the network. Without it, the same
  // bytes are accepted in ContenuEcritDansLObjetVivantLocalement and set the value to 42.
  const TLectureDepuisReseau depuisReseau;
  EXPECT_THROW(lecteur->LireObjet(TObject::Classe()), EReadError);
  EXPECT_EQ(vivant.Valeur, 7);
}

}  // namespace
