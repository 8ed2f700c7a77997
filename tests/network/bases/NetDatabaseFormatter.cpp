// The network database file, checked against byte images written by hand:
// its 276-byte header, the parameters right after it, one DATA block per
// datum and the CMD blocks replayed in file order; a short header, an
// unknown datum and a foreign block word.
#include "network/bases/NetDatabaseFormatter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "OutilsBases.h"
#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "network/objects/FormatSerialisation.h"
#include "network/objects/OrdreReseau.h"
#include "network/bases/CommandeModification.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetGlobales.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetDonnee.h"
#include "support/DossierTemporaire.h"
#include "support/Octets.h"

namespace {

using outils::TextesDe;

// A formatter class rather than an instance, which TBaseEssai hands to TNetBase together with the
// control factory.
const TClasseFormatter& Binaire() { return TClasseFormatter::De<TBinaryFormatter>(); }

// The table-file formatter writes every file but the control file: a
// database file is always the base's control file.
TNetControleBase* ControleZyt(TNetBase* base, const TClasseFormatter& classe) {
  return new TNetControleBase(base, ".ZYT", classe);
}

// Its data are declared again for every version it takes, as the tables of
// a base are.
class TBaseEssai : public TNetBase {
  VR_CLASSE_DECLARER(TBaseEssai, TNetBase)
  explicit TBaseEssai(TFabriqueControle controle = &ControleZyt)
      : TNetBase(TypeVersion::De("Base", 6, 0, 7, 2), Binaire(), controle) {}
  // Registers the datum at once and remembers it, so that DeclarerTables can register the same
  // object again later.
  void Declarer(TCustomNetDonnee* donnee) {
    declarees_.push_back(donnee);
    EnregistrerDonnee(donnee);
  }

 protected:
  // The version is ignored: whatever it is, the same data are registered again, in the order in
  // which Declarer received them.
  void DeclarerTables(const TypeVersion&) override {
    for (TCustomNetDonnee* donnee : declarees_) EnregistrerDonnee(donnee);
  }

 private:
  // Borrowed pointers: nothing here deletes them, so a declared datum has to live as long as the
  // base may declare its tables again.
  std::vector<TCustomNetDonnee*> declarees_;
};

// A datum that writes a 32-bit count and that many bytes, and reads them
// back, the count bounded by what the stream still holds.
class TDonneeComptee : public TCustomNetDonnee {
  VR_CLASSE_DECLARER(TDonneeComptee, TCustomNetDonnee)
  TDonneeComptee(TNetBase* base, const String& nom) : TCustomNetDonnee(base, nom) {}
  std::vector<std::uint8_t> Octets;
  std::vector<std::vector<std::uint8_t>> Commandes;
  // What Enregistrer appends.
  std::function<std::unique_ptr<TOrdreReseau>()> Objet;

  // Keeps a copy of the bytes of each record command, in order of arrival; a command of another
  // kind is dropped, and null is answered in both cases.
  TResultat* TraiterCommande(TCommandeModification* commande) override {
    if (auto* article = dynamic_cast<TCommandeModificationArticle*>(commande)) Commandes.push_back(article->Article);
    return nullptr;
  }

 protected:
  TErreur* LireDonnee(IFormatter& lecteur) override {
    std::int32_t n = 0;
    // The count is checked before any memory is reserved: a negative one would turn into a huge
    // size_t in the assign below. With 2 bytes left, a count of 2 passes and a count of 3 is
    // refused.
    if (lecteur.LireInteger(n) != 4 || n < 0 || n > lecteur.Taille() - lecteur.Position())
      return new TErreur("compte faux");
    Octets.assign(std::size_t(n), 0);
    return lecteur.LireTampon(Octets.data(), n) == n ? nullptr : new TErreur("octets manquants");
  }
  TErreur* EcrireDonnee(IFormatter& ecrivain) override {
    // The count goes first because LireDonnee sizes its buffer from it: AA BB is written as 02 00
    // 00 00 AA BB.
    ecrivain.EcrireInteger(std::int32_t(Octets.size()));
    ecrivain.EcrireTampon(Octets.data(), std::int32_t(Octets.size()));
    return nullptr;
  }
  // Builds a new object at each call and gives it to the caller; with no Objet set, the answer is
  // null.
  std::unique_ptr<TOrdreReseau> ObjetAEnregistrer() override { return Objet ? Objet() : nullptr; }
};

// A command of one number, its request part that number alone; applying
// it notes the number.
class TCommandeNumero : public TCommandeModification {
  VR_CLASSE_DECLARER(TCommandeNumero, TCommandeModification)
  explicit TCommandeNumero(std::int32_t numero) : TCommandeModification(nullptr), Numero(numero) {}
  // Leaves Numero at 0 until LireRequete fills it from the stream.
  explicit TCommandeNumero(TVierge v) : TCommandeModification(v) {}
  void EcrireRequete(IFormatter& formatter) override { formatter.EcrireInteger(Numero); }
  void LireRequete(IFormatter& formatter) override { formatter.LireInteger(Numero); }
  TResultat* Traiter() override {
    Appliquees.push_back(Numero);
    return nullptr;
  }
  std::int32_t Numero = 0;
  // Shared by all instances, because the tests never see the commands built while a file is read.
  // It outlives each test, so the fixture clears it.
  static inline std::vector<std::int32_t> Appliquees;
};

// A network command that is not a modification of a base.
class TCommandeAutre : public TCommandeReseau {
  VR_CLASSE_DECLARER(TCommandeAutre, TCommandeReseau)
  TCommandeAutre() = default;
  explicit TCommandeAutre(TVierge v) : TCommandeReseau(v) {}
  TResultat* Traiter() override {
    ++Traitees;
    return nullptr;
  }
  // Counts the runs over the whole program and is never cleared; the test that refuses this class
  // expects it to stay at 0.
  static inline int Traitees = 0;
};

// A database file whose parameters are one string.
class TFichierParametresEssai : public TNetControleBase {
  VR_CLASSE_DECLARER(TFichierParametresEssai, TNetControleBase)
  using TNetControleBase::TNetControleBase;
  String Parametres;
  // LireString gives no result that is used here, so a failed read is detected afterwards from the
  // state of the formatter.
  TErreur* LireParametres(IFormatter& lecteur, std::int32_t) override {
    lecteur.LireString(Parametres);
    return lecteur.LectureEchouee() ? new TErreur("parametres") : nullptr;
  }
  TErreur* EcrireParametres(IFormatter& ecrivain, std::int32_t) override {
    ecrivain.EcrireString(Parametres);
    return nullptr;
  }
};

// The header of version "Base" 6.0.7.2, by hand.
std::vector<std::uint8_t> Entete() {
  std::vector<std::uint8_t> octets = Octets({"0B 0D 01 00", "04", MorceauOctets::Texte("Base")});
  // Four bytes, one length byte and the four letters make 9 bytes; the zeros fill the name's area
  // up to byte 260. The four 32-bit numbers then bring the header to 276 bytes.
  octets.resize(4 + 256, 0);
  const auto parties = Octets({"06 00 00 00", "00 00 00 00", "07 00 00 00", "02 00 00 00"});
  octets.insert(octets.end(), parties.begin(), parties.end());
  return octets;
}

// The first argument is taken by value and extended, so shared images such as kBlocPays stay
// unchanged and calls can be nested.
std::vector<std::uint8_t> Plus(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Each text follows its 32-bit length: block word, datum name, class name (0x0E is 14 letters).
// The last six bytes are what EcrireDonnee writes for AA BB, for 40 bytes in all.
const std::vector<std::uint8_t> kBlocPays =
    Octets({"04 00 00 00", MorceauOctets::Texte("DATA"), "04 00 00 00", MorceauOctets::Texte(".PAY"), "0E 00 00 00",
            MorceauOctets::Texte("TDonneeComptee"), "02 00 00 00", "AA BB"});

// The block word, the class name (0x0F is 15 letters) and the mode name, then the number as a
// little-endian 32-bit value: 48 bytes in all.
std::vector<std::uint8_t> BlocCommande(std::uint8_t numero) {
  return Plus(Octets({"03 00 00 00", MorceauOctets::Texte("CMD"), "0F 00 00 00",
                      MorceauOctets::Texte("TCommandeNumero"), "0E 00 00 00", MorceauOctets::Texte("TFSModeRequete")}),
              {numero, 0, 0, 0});
}

// An empty folder, a base and one datum, ".PAY", for each test. Members are destroyed in reverse
// order: the datum goes before its base, and the folder goes last.
class FichierBaseReseau : public ::testing::Test {
 protected:
  FichierBaseReseau() {
    // A CMD block names its class as text, so the class has to be registered before a file
    // containing such a block is read.
    TGestionnaireNomsDeClasse::Enregistrer(TCommandeNumero::Classe());
    TCommandeNumero::Appliquees.clear();
    fichier.DefinirNomFichier(chemin, false);
    // Two separate links are made: the base learns of the datum, and the control file learns that
    // it stores it.
    base.Declarer(&pays);
    fichier.AjouterDonnee(&pays);
  }

  TDossierTemporaire dossier;
  std::string chemin = dossier.Chemin() + "/Base.ZYT";
  TBaseEssai base;
  // Refers to the control file reached through the base, so it has to be declared after it.
  TNetControleBase& fichier = base.Controle();
  TDonneeComptee pays{&base, ".PAY"};
};

TEST_F(FichierBaseReseau, EcritEnteteVersionDuProgrammeEtBlocDonnee) {
  base.ChangerVersion(TypeVersion::De("Lue", 5, 1));
  pays.Octets = {0xAA, 0xBB};
  ASSERT_EQ(fichier.Ecrire(nullptr), nullptr);
  EXPECT_EQ(outils::LireDisque(chemin), Plus(Entete(), kBlocPays));
}

TEST_F(FichierBaseReseau, RelitDonneesPuisRejoueLesCommandesDansLOrdre) {
  // The numbers 3, 1, 2 are neither ascending nor descending, so sorting or reversing the commands
  // would show.
  outils::EcrireDisque(chemin, Plus(Plus(Plus(Plus(Entete(), kBlocPays), BlocCommande(3)), BlocCommande(1)),
                                    BlocCommande(2)));
  // Comparing texts rather than a null pointer makes a failure print the messages of the error.
  ASSERT_EQ(TextesDe(fichier.Lire(nullptr, true)), std::vector<String>{});
  EXPECT_EQ(pays.Octets, (std::vector<std::uint8_t>{0xAA, 0xBB}));
  EXPECT_EQ(TCommandeNumero::Appliquees, (std::vector<std::int32_t>{3, 1, 2}));
  EXPECT_EQ(base.Version().Nom.Chaine(), "Base");
  EXPECT_EQ(base.Version().Partie3, 7u);
}

TEST_F(FichierBaseReseau, EnteteSeuleLueCommeBaseVideDeCetteVersion) {
  outils::EcrireDisque(chemin, Entete());
  EXPECT_EQ(fichier.Lire(nullptr, true), nullptr);
  EXPECT_TRUE(pays.Octets.empty());
  EXPECT_TRUE(VersionEgaleA(base.Version(), {6, 0, 7, 2}));
}

TEST_F(FichierBaseReseau, EnteteCourteErreurEtVersionGardee) {
  auto octets = Entete();
  // Cuts the header inside its name area, well short of its 276 bytes.
  octets.resize(100);
  outils::EcrireDisque(chemin, octets);
  const auto textes = TextesDe(fichier.Lire(nullptr, true));
  // Fatal on failure, since the next check reads the second text.
  ASSERT_EQ(textes.size(), 2u);
  EXPECT_EQ(textes[1], "LireEnteteFichier " + chemin + " : Erreur chargement");
  // The version is still the zero one the base had before the read: a refused header must not
  // leave a partial version behind.
  EXPECT_TRUE(VersionEgaleA(base.Version(), {0, 0, 0, 0}));
}

TEST_F(FichierBaseReseau, DonneeInconnueDeLaBaseEstUneErreurDeChargement) {
  auto bloc = kBlocPays;
  // Offset 15 is the last letter of the name: 4 bytes of length, 4 of "DATA", 4 of length, then
  // ".PA" at 12 to 14.
  bloc[15] = 'X';  // ".PAX"
  outils::EcrireDisque(chemin, Plus(Entete(), bloc));
  const auto textes = TextesDe(fichier.Lire(nullptr, true));
  ASSERT_EQ(textes.size(), 2u);
  EXPECT_EQ(textes[1], "LireDonnee .PAX : Erreur chargement");
}

TEST_F(FichierBaseReseau, MotDeBlocEtrangerArreteLaLectureSansErreur) {
  // A valid command follows the foreign word. It must not run, which tells stopping at the word
  // apart from skipping it.
  outils::EcrireDisque(chemin, Plus(Plus(Entete(), Octets({"04 00 00 00", MorceauOctets::Texte("JUNK")})),
                                    BlocCommande(1)));
  EXPECT_EQ(fichier.Lire(nullptr, true), nullptr);
  EXPECT_TRUE(TCommandeNumero::Appliquees.empty());
}

// A registered class that is no order, and an order that is no
// modification command: neither is built nor run.
TEST_F(FichierBaseReseau, CommandeDeClasseEtrangereRefuseeALaLecture) {
  // Both classes are registered so that their names are found; the refusal then has to come from
  // what the classes are, not from an unknown name.
  TGestionnaireNomsDeClasse::Enregistrer(TBaseEssai::Classe());
  TGestionnaireNomsDeClasse::Enregistrer(TCommandeAutre::Classe());
  const std::pair<const char*, const char*> classes[] = {{"0A 00 00 00", "TBaseEssai"},
                                                        {"0E 00 00 00", "TCommandeAutre"}};
  for (const auto& [longueur, classe] : classes) {
    auto etrangere = Octets({"03 00 00 00", MorceauOctets::Texte("CMD"), longueur, MorceauOctets::Texte(classe),
                             "0E 00 00 00", MorceauOctets::Texte("TFSModeRequete"), "00"});
    outils::EcrireDisque(chemin, Plus(Entete(), etrangere));
    EXPECT_NE(fichier.Lire(nullptr, true), nullptr) << classe;
    EXPECT_EQ(TCommandeAutre::Traitees, 0);
  }
}

// A record command stored in the file reaches the datum it names, found in
// base 0, when the file is read.
TEST_F(FichierBaseReseau, CommandeDArticleRejoueeVersSaDonnee) {
  // Static, so that the lambda below reaches it without a capture.
  static TNetBase* s_base = nullptr;
  s_base = &base;
  GlobalesBase().FournisseurNetBase = [](std::int32_t) { return s_base; };
  const auto commande = Octets({"03 00 00 00", MorceauOctets::Texte("CMD"), "1C 00 00 00",
                                MorceauOctets::Texte("TCommandeModificationArticle"), "0E 00 00 00",
                                MorceauOctets::Texte("TFSModeRequete"), "00", "04 00 00 00", MorceauOctets::Texte(".PAY"),
                                "02 00 00 00", "0C 0D"});
  outils::EcrireDisque(chemin, Plus(Plus(Entete(), kBlocPays), commande));
  EXPECT_EQ(fichier.Lire(nullptr, true), nullptr);
  // The provider answers a base that dies with this test, so it is removed before the end. The
  // check before it is non-fatal, so this line is reached even when that check fails.
  ReinitialiserGlobalesBase();
  EXPECT_EQ(pays.Commandes, (std::vector<std::vector<std::uint8_t>>{{0x0C, 0x0D}}));
}

TEST_F(FichierBaseReseau, CommandeAjouteeApresLeDernierOctetOuQueSoitLeFlux) {
  outils::EcrireDisque(chemin, Plus(Entete(), kBlocPays));
  ASSERT_EQ(fichier.Ouvrir(1, false), nullptr);
  // Offset 10 lies inside the header: a block written at the current position would damage the
  // version name instead of landing at byte 316, the end of the file.
  fichier.FichierReseau()->DefinirPosition(10);
  TNetDatabaseFormatter formatter(fichier);
  TCommandeNumero commande(5);
  EXPECT_EQ(formatter.EcrireCommande(&commande), nullptr);
  fichier.Fermer();
  EXPECT_EQ(outils::LireDisque(chemin), Plus(Plus(Entete(), kBlocPays), BlocCommande(5)));
}

// A datum's object appended to its file under the base's lock, as a CMD
// block after the last byte; the base's subscribers are told and the lock
// is back as it was.
TEST_F(FichierBaseReseau, ObjetEnregistreAjouteEnBlocDeCommandeSousLeVerrou) {
  outils::EcrireDisque(chemin, Plus(Entete(), kBlocPays));
  outils::TJournal journal;
  base.Abonner(&journal, {EvenementDonneeEnregistree});
  pays.Objet = [] { return std::make_unique<TCommandeNumero>(7); };

  EXPECT_EQ(pays.Enregistrer(), nullptr);

  EXPECT_EQ(outils::LireDisque(chemin), Plus(Plus(Entete(), kBlocPays), BlocCommande(7)));
  // Exactly one announcement is expected for one object stored.
  EXPECT_EQ(journal.Ids, std::vector<TypeEventId>{EvenementDonneeEnregistree});
  EXPECT_FALSE(fichier.EstVerrouillee());
  // The file was opened for this one operation and must not stay open after it.
  EXPECT_EQ(fichier.FichierReseau(), nullptr);
  // The journal is a local while the base belongs to the fixture and outlives it, so it has to be
  // unsubscribed first.
  base.Desabonner(&journal);
}

// The base already locked (a server holding its base): the block goes
// through the file it holds, which it still holds, on the new bytes.
TEST_F(FichierBaseReseau, ObjetEnregistreSousUnVerrouTenuLeGarde) {
  outils::EcrireDisque(chemin, Plus(Entete(), kBlocPays));
  ASSERT_EQ(fichier.Verrouiller(false, 1, 0), nullptr);
  ASSERT_TRUE(fichier.EstVerrouillee());
  pays.Objet = [] { return std::make_unique<TCommandeNumero>(7); };

  EXPECT_EQ(pays.Enregistrer(), nullptr);

  // The count is back at the one lock taken above, so whatever Enregistrer takes it also gives
  // back.
  EXPECT_EQ(fichier.NombreVerrous(), 1);
  ASSERT_NE(fichier.FichierReseau(), nullptr);
  // The size is read through the stream still held: 276 + 40 + 48 = 364 bytes.
  EXPECT_EQ(fichier.FichierReseau()->Taille(), std::int64_t(Plus(Plus(Entete(), kBlocPays), BlocCommande(7)).size()));
  EXPECT_THROW(TFileStream(chemin, fmOpenReadWrite | fmShareExclusive), EFOpenError) << "the lock is still held";
  fichier.Deverrouiller(true);
  EXPECT_EQ(outils::LireDisque(chemin), Plus(Plus(Entete(), kBlocPays), BlocCommande(7)));
}

struct CasSansEnregistrement {
  const char* nom;
  // Puts the base in the state that must prevent the storing. The lambdas given below capture
  // nothing, which lets them convert to this plain function pointer.
  void (*preparer)(TNetBase& base);
};

void PrintTo(const CasSansEnregistrement& c, std::ostream* os) { *os << c.nom; }

class SansEnregistrement : public FichierBaseReseau, public ::testing::WithParamInterface<CasSansEnregistrement> {};

TEST_P(SansEnregistrement, RienNEstAjouteNiAnnonce) {
  outils::EcrireDisque(chemin, Plus(Entete(), kBlocPays));
  GetParam().preparer(base);
  outils::TJournal journal;
  base.Abonner(&journal, {EvenementDonneeEnregistree});
  int objets = 0;
  // Counts the objects built: the refusal has to come before the datum is even asked for one.
  pays.Objet = [&objets] {
    ++objets;
    return std::make_unique<TCommandeNumero>(7);
  };
  EXPECT_EQ(pays.Enregistrer(), nullptr);
  EXPECT_EQ(outils::LireDisque(chemin), Plus(Entete(), kBlocPays));
  EXPECT_EQ(objets, 0);
  EXPECT_TRUE(journal.Ids.empty());
  base.Desabonner(&journal);
}

// Each case blocks the storing by one condition alone. The case name becomes part of the test
// name, where GoogleTest accepts letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cas, SansEnregistrement,
    ::testing::Values(CasSansEnregistrement{"BaseEnLecture", [](TNetBase& b) { b.ActiverEtat(EB_Lecture); }},
                      CasSansEnregistrement{"SansVerrouillage", [](TNetBase& b) { b.Controle().SetSansVerrouillage(true); }},
                      CasSansEnregistrement{"ParametresNonLusAuVerrouillage",
                                            [](TNetBase& b) { b.Controle().SetLireParametresAuVerrouillage(false); }}),
    [](const auto& info) { return std::string(info.param.nom); });

// A datum stored in a file that is not on disk: nothing is made, the error
// is answered and nothing is announced.
TEST_F(FichierBaseReseau, FichierAbsentNEstPasCreeParUnEnregistrement) {
  outils::EcrireDisque(chemin, Plus(Entete(), kBlocPays));
  TDonneeComptee classes{&base, ".CLA"};
  // Gives ".CLA" a file of its own, apart from the control file, which does exist on disk; the
  // file missing is therefore the one holding the datum.
  TNetFichier* fichierClasses = base.FichierPourDonnee(".CLA", nullptr, &classes);
  fichierClasses->DefinirNomFichier(dossier.Chemin() + "/Base.CLA", false);
  classes.Objet = [] { return std::make_unique<TCommandeNumero>(7); };
  outils::TJournal journal;
  base.Abonner(&journal, {EvenementDonneeEnregistree});
  EXPECT_NE(classes.Enregistrer(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(dossier.Chemin() + "/Base.CLA"));
  EXPECT_TRUE(journal.Ids.empty());
  // The failure must not leave the control file locked.
  EXPECT_FALSE(fichier.EstVerrouillee());
  base.Desabonner(&journal);
}

TEST_F(FichierBaseReseau, ExtensionEnMinusculesEcriteEtRelue) {
  // The lambda replaces ControleZyt and differs from it by the case of the extension alone.
  TBaseEssai autre([](TNetBase* b, const TClasseFormatter& c) { return new TNetControleBase(b, ".zyt", c); });
  TNetControleBase& minuscules = autre.Controle();
  const std::string nom = dossier.Chemin() + "/Autre.zyt";
  minuscules.DefinirNomFichier(nom, false);
  TDonneeComptee villes{&autre, ".VIL"};
  autre.Declarer(&villes);
  minuscules.AjouterDonnee(&villes);
  villes.Octets = {0xAA, 0xBB};
  ASSERT_EQ(minuscules.Ecrire(nullptr), nullptr);
  // Emptied so that the bytes compared at the end can only come from the file.
  villes.Octets.clear();
  ASSERT_EQ(minuscules.Lire(nullptr, true), nullptr);
  EXPECT_EQ(villes.Octets, (std::vector<std::uint8_t>{0xAA, 0xBB}));
}

TEST(FichierBaseReseauParametres, ParametresJusteApresLEntete) {
  TDossierTemporaire dossier;
  const std::string chemin = dossier.Chemin() + "/Base.ZYT";
  // The return type is written out to give the lambda the signature of ControleZyt; without it,
  // the derived pointer type would be deduced.
  TBaseEssai base([](TNetBase* b, const TClasseFormatter& c) -> TNetControleBase* {
    return new TFichierParametresEssai(b, ".ZYT", c);
  });
  // This cast relies on the factory above having built exactly this class.
  auto& fichier = static_cast<TFichierParametresEssai&>(base.Controle());
  fichier.DefinirNomFichier(chemin, false);
  TDonneeComptee pays(&base, ".PAY");
  base.Declarer(&pays);
  fichier.AjouterDonnee(&pays);
  fichier.Parametres = "abc";
  pays.Octets = {0xAA, 0xBB};
  ASSERT_EQ(fichier.Ecrire(nullptr), nullptr);
  // The string takes 4 + 3 bytes from offset 276, so the DATA block starts at 283.
  EXPECT_EQ(outils::LireDisque(chemin),
            Plus(Plus(Entete(), Octets({"03 00 00 00", MorceauOctets::Texte("abc")})), kBlocPays));
  fichier.Parametres.clear();
  pays.Octets.clear();
  ASSERT_EQ(fichier.Lire(nullptr, true), nullptr);
  EXPECT_EQ(fichier.Parametres, "abc");
  EXPECT_EQ(pays.Octets, (std::vector<std::uint8_t>{0xAA, 0xBB}));
}

}  // namespace

// One line for each VR_CLASSE_DECLARER above, placed outside the unnamed namespace; a new test
// class needs both.
VR_CLASSE_IMPL(TBaseEssai)
VR_CLASSE_IMPL(TDonneeComptee)
VR_CLASSE_IMPL(TCommandeNumero)
VR_CLASSE_IMPL(TCommandeAutre)
VR_CLASSE_IMPL(TFichierParametresEssai)
