// The students: five file layouts by base version, the coded value kept as
// the bytes read, one setter per field, the list setters, the deletions and
// their cascades into the relations, the rights of the requester, and the
// references to places and countries cleared when those go.
#include "planning/tables/Eleve.h"

#include <gtest/gtest.h>

#include <limits>

#include <cstring>
#include <string>

#include "OutilsTables.h"
#include "bases/OutilsBases.h"
#include "network/sessions/PileCommandes.h"
#include "planning/base/DroitsFonctionnels.h"
#include "support/EnregistrementsUtilisateurs.h"
#include "support/Octets.h"

using namespace essai_tables;

namespace {

// Slot size of the student file, and the unit of its identifiers: a student is named by the byte
// offset of its slot. Slot 0 is kept free, so the first student is 536, the second 1072 and a
// third 1608.
constexpr std::size_t L = kTailleFormeEleve;

// A broadcast change: kind, table number, the identifier, the slot's bytes.
OctetsV DiffusionTable(std::uint8_t genre, std::int32_t table, std::int32_t identifiant, const OctetsV& octets) {
  // The header takes 9 bytes: the kind at 0, the table number at 1 to 4, the identifier at 5 to 8,
  // both little-endian. The cases use kind 0 for a creation, 1 for a change and 2 for a deletion,
  // the last followed by a free slot's bytes.
  OctetsV tete(9, 0);
  tete[0] = genre;
  EcrirePetitBoutiste<std::int32_t>(tete.data() + 1, table);
  EcrirePetitBoutiste<std::int32_t>(tete.data() + 5, identifiant);
  return Concat(tete, octets);
}
constexpr std::size_t LL = kTailleFormeLieu;

// Writes a length byte, then the characters, with no terminator: "Durand" at 85 puts 6 at 85 and
// the letters at 86 to 91. Nothing is checked against the field's width, so the caller must pass a
// text that fits, or it runs into the next field.
void Poser(OctetsV& f, std::size_t decalage, std::string_view texte) {
  f[decalage] = std::uint8_t(texte.size());
  std::memcpy(f.data() + decalage + 1, texte.data(), texte.size());
}
void PoserEntier(OctetsV& f, std::size_t decalage, std::int32_t v) { EcrirePetitBoutiste<std::int32_t>(f.data() + decalage, v); }
// The eight bytes of the double are copied as they stand in memory, so the expected date matches
// bit for bit.
void PoserReel(OctetsV& f, std::size_t decalage, double v) { std::memcpy(f.data() + decalage, &v, 8); }
// Unlike Poser, writes no length byte. The coded value needs this: its bytes start right at the
// field's offset.
void PoserBrut(OctetsV& f, std::size_t decalage, std::string_view octets) {
  std::memcpy(f.data() + decalage, octets.data(), octets.size());
}

// A student in the current 536-byte layout, placed here by hand.
struct Fiche {
  // The defaults describe a student with nothing filled in but a serial number and the publication
  // flag. The fields ville, lieu, pays and modalite hold identifiers as the file does, such as 36
  // for Paris, not the record numbers found in memory; 0 means none.
  std::int32_t serie = 1;
  std::string login, nom, nomJF, prenom, adresse1, adresse2, codePostal;
  std::int32_t ville = 0;
  std::string fixe, portable, numeroNational;
  double date = 0;
  std::int32_t lieu = 0, pays = 0;
  std::uint8_t sexe = 0, redoublant = 0;
  std::string cursus;
  std::int32_t modalite = 0;
  std::string email;
  // Published by default, which the expected bytes of a newly created student rely on: kZoe does
  // not set this field.
  std::uint8_t publie = 1;
  std::string codee;  // up to 13 raw bytes
  std::string proprietaire;
};
OctetsV Forme(const Fiche& e) {
  // Starting from zeros matters because whole slots are compared: the gaps between fields, such as
  // bytes 377 to 383 and 531 to 535, must be zero in what the table writes too, and so must the
  // unused end of each text.
  OctetsV f(L, 0);
  PoserEntier(f, 0, e.serie);
  Poser(f, 4, e.login);
  Poser(f, 85, e.nom);
  Poser(f, 111, e.nomJF);
  Poser(f, 137, e.prenom);
  Poser(f, 164, e.adresse1);
  Poser(f, 225, e.adresse2);
  Poser(f, 286, e.codePostal);
  PoserEntier(f, 292, e.ville);
  Poser(f, 296, e.fixe);
  Poser(f, 317, e.portable);
  Poser(f, 338, e.numeroNational);
  PoserReel(f, 360, e.date);
  PoserEntier(f, 368, e.lieu);
  PoserEntier(f, 372, e.pays);
  f[376] = e.sexe;
  f[384] = e.redoublant;
  Poser(f, 385, e.cursus);
  PoserEntier(f, 448, e.modalite);
  Poser(f, 452, e.email);
  f[513] = e.publie;
  // Ana's 12 bytes fill 514 to 525 and leave 526 at zero, just before the owner's length byte at
  // 527.
  PoserBrut(f, 514, e.codee);
  Poser(f, 527, e.proprietaire);
  return f;
}

// A place: label at 0, a zero byte, the country's identifier at 32.
OctetsV FormeLieu(std::string_view libelle, std::int32_t pays = 0) {
  OctetsV f(LL, 0);
  Poser(f, 0, libelle);
  PoserEntier(f, 32, pays);
  return f;
}

// The second date has a fraction, so a date cut to whole days on its way through the file would
// show. Both values are exact in binary, which lets the tests compare them with plain equality.
constexpr double kDate1 = 38000.0, kDate2 = 38500.25;

// The student at 536. She has a coded value but no login, place or city, so the cases can give her
// one and see the bytes appear.
Fiche Ana() {
  Fiche e;
  e.serie = 1;
  e.nom = "Durand";
  e.prenom = "Ana";
  e.date = kDate1;
  e.codee = "\x11\x22\x33\x44\x55\x66\x77\x88\x99\xAA\xBB\xCC";
  e.proprietaire = "ADM";
  return e;
}
// The student at 1072, with what Ana lacks: a login, and place 36 as both birthplace and city.
// Deleting that place must therefore clear two fields here and leave Ana's slot untouched.
Fiche Luc() {
  Fiche e;
  e.serie = 2;
  e.login = "luc";
  e.nom = "Martin";
  e.prenom = "Luc";
  e.date = kDate2;
  e.lieu = 36;
  e.ville = 36;
  e.proprietaire = "ADM";
  return e;
}

// One call made by the student table to a relations hook. The code is that of the command running
// at that moment, so a cascade that lost its command would differ.
struct Appel {
  std::string quoi;
  std::uint32_t eleve, mode, code;
  // Comparing all the members lets a whole vector of calls be checked at once, including their
  // number and order.
  friend bool operator==(const Appel&, const Appel&) = default;
};
// GoogleTest finds this overload through the argument's type and uses it in failure messages, with
// the command code in hexadecimal.
void PrintTo(const Appel& a, std::ostream* os) { *os << a.quoi << " " << a.eleve << " " << a.mode << " " << std::hex << a.code; }

// Builds a rights set from a list of indices, by raising flags in an array and converting it. The
// extra bit is added to each set made here, so a set that must be refused differs from an accepted
// one only by the rights listed.
TypeEnsembleDroits Ensemble(std::initializer_list<std::size_t> droits) {
  TypeDroitsFonctionnels d{};
  for (std::size_t i : droits) d[i] = 1;
  TypeEnsembleDroits e = DroitsEnEnsemble(d);
  e.Ajouter(kBitDispositionCourante);
  return e;
}

class SessionEssai : public ISessionDroits {
 public:
  // The same name as the user inserted by the fixture and the one put in the request context;
  // created students are expected to bear it as owner.
  TIdentiteDroits IdentiteCourante() override { return {"MOD", false}; }
  bool ModifierGroupeUtilisateurs(const TypeGroupeUtilisateurs&) override { return false; }
};

// The places (table number 0: "Paris" at slot 36) and the students (table
// number 1), read from files built by hand; the requester is user MOD of
// group 20, which holds the three students' rights.
class TableEleves : public BaseTable {
 protected:
  TableEleves() {
    TBaseUtilisateurs& base = *BaseUtilisateursProcessus();
    // The user base is shared through a global accessor and outlives the fixture. It is emptied
    // here and again in the destructor, so that group 20 and user 2 can be inserted whatever ran
    // before.
    essai_utilisateurs::Vider(base);
    TypeGroupeUtilisateurs g = essai_utilisateurs::Groupe(20, "Modif", GU_Modification);
    g.Droits = Ensemble({DF_CreerEtudiants, DF_SupprimerEtudiants, DF_ModifierEtudiants});
    EXPECT_TRUE(base.InsererGroupeUtilisateurs(g));
    EXPECT_TRUE(base.InsererUtilisateur(essai_utilisateurs::Utilisateur(2, "MOD", "mod"), TMotDePasse("x").Code()));
    // Ties user 2 to group 20 under profile 10, the number made current on the next line. The two
    // must agree for MOD to get the group's rights.
    EXPECT_TRUE(base.InsererAffectation(essai_utilisateurs::Affectation(100, 10, 20, 2)));
    DefinirNumeroProfilServeurCourant(10);
    DefinirSessionDroits(&session);
    ContexteRequete().CodeUtilisateurCourant = "MOD";
  }
  ~TableEleves() override {
    // The session registered in the constructor is a member of this fixture, so its pointer is
    // withdrawn before the member is destroyed.
    DefinirSessionDroits(nullptr);
    essai_utilisateurs::Vider(*BaseUtilisateursProcessus());
  }
  // Replaces both the kind and the rights of group 20 in the middle of a test, working on a copy
  // of the current group. A failed ASSERT_TRUE leaves only this helper, not the test that called
  // it.
  static void Droits(std::uint8_t genre, TypeEnsembleDroits droits) {
    TBaseUtilisateurs& base = *BaseUtilisateursProcessus();
    ASSERT_TRUE(base.TrouverGroupeUtilisateurs(20));
    TypeGroupeUtilisateurs g = base.GroupeCourant();
    g.Droits = droits;
    g.Genre = genre;
    ASSERT_TRUE(base.ModifierGroupeUtilisateursLocal(g));
  }

  // Installs the two tables but opens only the places; the students are opened by the caller, once
  // the places exist for identifier 36 to refer to. No table of countries or admission modes is
  // installed here, which is why identifiers of those kinds are expected to become none.
  void Installer() {
    lieux = &InstallerModuleLieu(*planning);
    eleves = &InstallerModuleEleve(*planning);
    // The hooks are replaced by recorders, so the tests see which relations a deletion asks to
    // remove, for which student serial number, and in what order.
    eleves->SupprimerRelationsRessources = [this](TNumeroArticle e, std::uint8_t mode) {
      appels.push_back({"ressources", e.Valeur, mode, CodeCommandeEnCours()});
    };
    eleves->SupprimerRelationsFamille = [this](TNumeroArticle e) {
      // This hook receives no mode. The constant 3 only fills the field, and tells a families
      // entry from the modes 0 and 1 passed for resources.
      appels.push_back({"familles", e.Valeur, 3, CodeCommandeEnCours()});
    };
    Ouvrir(*lieux, Fichier(LL, {FormeLieu("Paris")}));
  }
  void Remplir() {
    Installer();
    Ouvrir(*eleves, Fichier(L, {Forme(Ana()), Forme(Luc())}));
    // Forgets whatever opening the files recorded, so a test's list of broadcasts holds only what
    // its own commands sent.
    serveur.modifications.clear();
  }
  // A student file in the current layout, for comparison with the whole file on disk; a stray
  // write to another slot fails the test too.
  OctetsV FichierEleves(std::initializer_list<OctetsV> emplacements) { return Fichier(L, emplacements); }

  SessionEssai session;
  TModuleLieu* lieux = nullptr;
  TModuleEleve* eleves = nullptr;
  std::vector<Appel> appels;
};

// --- the layouts by base version

struct CasLecture {
  // The test's name suffix, passed to the generator at the end of the instantiation. GoogleTest
  // wants letters and digits there, and no two alike.
  const char* nom;
  std::array<std::uint32_t, 3> version;
  OctetsV forme;
  // What the record holds once read.
  std::string nomJF, login, cursus;
  // Record numbers, not file identifiers: the file's 36 is expected as 1, the first place, and an
  // unknown identifier as 0.
  std::uint32_t ville, modalite;
  std::uint8_t publie;
  std::string codee;  // the 12 bytes kept
};
void PrintTo(const CasLecture& c, std::ostream* os) { *os << c.nom; }

// Twelve characters for a field of 13 bytes; the last byte stays at zero. Distinct letters make a
// shift by even one byte visible.
constexpr const char* kCodee = "ABCDEFGHIJKL";

// Every layout: serial 7, name "Durand", first name "Ana", national number
// "N1", the date, place 36, sex 2, repeating 1, e-mail "a@b", owner "XYZ".
OctetsV Forme184() {
  // The oldest layout has no login, maiden name, address or course, so the case expects these
  // empty. With no publication flag either, the student must come out published.
  OctetsV f(184, 0);
  PoserEntier(f, 0, 7);
  Poser(f, 4, "Durand");
  Poser(f, 30, "Ana");
  Poser(f, 56, "N1");
  PoserReel(f, 80, kDate1);
  PoserEntier(f, 88, 36);
  f[96] = 2;
  f[104] = 1;
  Poser(f, 105, "a@b");
  PoserBrut(f, 166, kCodee);
  Poser(f, 179, "XYZ");
  return f;
}
// The 448 and 456 layouts share their start.
OctetsV Forme44x(std::size_t longueur) {
  // Only the end differs with the length. At 448 bytes the e-mail follows the course directly, at
  // 366; at 456 the admission mode is inserted at 368, which moves the e-mail to 372, the coded
  // value from 427 to 433 and the owner from 440 to 446.
  OctetsV f(longueur, 0);
  PoserEntier(f, 0, 7);
  Poser(f, 4, "Durand");
  Poser(f, 30, "Roux");
  Poser(f, 56, "Ana");
  Poser(f, 84, "1 rue");
  Poser(f, 206, "75001");
  PoserEntier(f, 212, 36);
  Poser(f, 258, "N1");
  PoserReel(f, 280, kDate1);
  PoserEntier(f, 288, 36);
  f[296] = 2;
  f[304] = 1;
  Poser(f, 305, "BTS");
  if (longueur == 448) {
    Poser(f, 366, "a@b");
    PoserBrut(f, 427, kCodee);
    Poser(f, 440, "XYZ");
  } else {
    // An identifier that matches nothing, rather than zero, proves that the reader looks it up:
    // the record must hold 0, not 999.
    PoserEntier(f, 368, 999);  // no such admission mode
    Poser(f, 372, "a@b");
    PoserBrut(f, 433, kCodee);
    Poser(f, 446, "XYZ");
  }
  return f;
}
// Builds both 536-byte layouts, which have the same length and can be told apart only by the base
// version.
OctetsV Forme536(bool avecPublie) {
  Fiche e;
  e.serie = 7;
  e.login = "ana.d";
  e.nom = "Durand";
  e.nomJF = "Roux";
  e.prenom = "Ana";
  e.adresse1 = "1 rue";
  e.codePostal = "75001";
  e.ville = 36;
  e.numeroNational = "N1";
  e.date = kDate1;
  e.lieu = 36;
  e.sexe = 2;
  e.redoublant = 1;
  e.cursus = "BTS";
  e.email = "a@b";
  // Unpublished on purpose. The newer layout must read 0 here, while the older one, which has no
  // such byte, must give 1.
  e.publie = 0;
  e.proprietaire = "XYZ";
  OctetsV f = Forme(e);
  if (!avecPublie) {
    // The coded value one byte earlier, where the current layout keeps the flag.
    std::memset(f.data() + 513, 0, 14);
    PoserBrut(f, 513, kCodee);
    // Clears 526 to 530 before the owner is written at 526. Otherwise the last letter of the owner
    // first placed at 527 would stay behind at 530.
    std::memset(f.data() + 526, 0, 5);
    Poser(f, 526, "XYZ");
  } else {
    PoserBrut(f, 514, kCodee);
  }
  return f;
}

class LectureEleves : public TableEleves, public ::testing::WithParamInterface<CasLecture> {};

// Each base version reads its own layout: a field at a neighbour's offset,
// a coded value taken a byte off, or a flag read from an older layout that
// lacks it would show here.
TEST_P(LectureEleves, ChaqueVersionLitSaDisposition) {
  const CasLecture& c = GetParam();
  // The version is set before the tables are installed and opened, since it decides which layout
  // the file is read with.
  Version(c.version[0], c.version[1], c.version[2]);
  Installer();
  Ouvrir(*eleves, Fichier(c.forme.size(), {c.forme}));
  // The identifier follows the file's own slot size: the only student is at 184, 448, 456 or 536
  // according to the case, not always at 536.
  ASSERT_TRUE(eleves->AllerA(TIdentifiant(std::int32_t(c.forme.size()))));
  const TArticleEleve& a = eleves->ArticleCourant();
  EXPECT_EQ(a.NumeroEleve, 7u);
  EXPECT_EQ(a.Nom.Vue(), "Durand");
  EXPECT_EQ(a.Prenom.Vue(), "Ana");
  EXPECT_EQ(a.NomJeuneFille.Vue(), c.nomJF);
  EXPECT_EQ(a.IdentifiantConnexion.Vue(), c.login);
  EXPECT_EQ(a.Cursus.Vue(), c.cursus);
  EXPECT_EQ(a.NumeroNational.Vue(), "N1");
  EXPECT_EQ(a.DateNaissance(), kDate1);
  // Place identifier 36 is the first slot after the free one in the places file, so it is held in
  // memory as record number 1.
  EXPECT_EQ(a.Lieu, 1u);
  EXPECT_EQ(a.Ville, c.ville);
  EXPECT_EQ(a.Modalite, c.modalite);
  EXPECT_EQ(a.Sexe, 2);
  EXPECT_EQ(a.Redoublant, 1);
  EXPECT_EQ(a.Email.Vue(), "a@b");
  EXPECT_EQ(a.Publie, c.publie);
  EXPECT_EQ(a.Proprietaire.Vue(), "XYZ");
  EXPECT_EQ(std::string(a.ValeurCodee.Vue()), c.codee);
  // Read as creations.
  EXPECT_EQ(a.OrdreA, 1);
  EXPECT_EQ(a.OrdreB, 0);
  // The highest serial number read must be remembered, or the next student created could be given
  // 7 again.
  EXPECT_EQ(planning->DerniersNumerosArticles[kGenreTableEleve].Valeur, 7u);
}

INSTANTIATE_TEST_SUITE_P(
    Eleve, LectureEleves,
    ::testing::Values(CasLecture{"Avant401", {4, 0, 0}, Forme184(), "", "", "", 0, 0, 1, kCodee},
                      CasLecture{"De401A405", {4, 0, 5}, Forme44x(448), "Roux", "", "BTS", 1, 0, 1, kCodee},
                      CasLecture{"De406A408", {4, 0, 8}, Forme44x(456), "Roux", "", "BTS", 1, 0, 1, kCodee},
                      CasLecture{"De409A508", {5, 0, 8}, Forme536(false), "Roux", "ana.d", "BTS", 1, 0, 1, kCodee},
                      CasLecture{"Depuis509", {6, 0, 7}, Forme536(true), "Roux", "ana.d", "BTS", 1, 0, 0, kCodee}),
    [](const auto& info) { return std::string(info.param.nom); });

// The coded value is written back as the bytes read, never anything made
// from a clear value: a change of another field leaves it whole in the
// file and in the broadcast.
TEST_F(TableEleves, LaValeurCodeeResteLesOctetsLus) {
  Remplir();
  EXPECT_EQ(Requete(CM_MODIFIER_PRENOM_ELEVE, 536, Chaine("Anna")), Octets({"01"}));
  Fiche e = Ana();
  e.prenom = "Anna";
  // The expected slot still contains Ana's 12 coded bytes, because only the first name was changed
  // in the copy.
  EXPECT_EQ(Disque(*eleves), FichierEleves({Forme(e), Forme(Luc())}));
  EXPECT_EQ(serveur.modifications, std::vector<OctetsV>{DiffusionTable(1, 1, 536, Forme(e))});
}

// --- commands through the dispatcher

struct CasCommandeEleve {
  const char* nom;
  std::uint32_t code;
  // The identifier the command applies to, or 0 for creations, lists and commands on the whole
  // table.
  std::uint32_t valeur;
  OctetsV parametres;
  OctetsV reponse;
  std::vector<OctetsV> fichier;  // the slots after slot 0
  // Empty unless a case sets them, so a refused command is checked by default for having told
  // nobody and reached no relation.
  std::vector<OctetsV> diffusions = {};
  std::vector<Appel> appels = {};
};
void PrintTo(const CasCommandeEleve& c, std::ostream* os) { *os << c.nom; }

class CommandeEleve : public TableEleves, public ::testing::WithParamInterface<CasCommandeEleve> {};

TEST_P(CommandeEleve, EcritLeFichierDiffuseEtCascade) {
  Remplir();
  const CasCommandeEleve& c = GetParam();
  EXPECT_EQ(Requete(c.code, c.valeur, c.parametres), c.reponse);
  // Rebuilds the expected file by hand: the free slot 0, then the slots of the case one after
  // another. A deleted student keeps its place as a free slot, so the file never gets shorter in
  // these cases.
  OctetsV attendu = Libre(L);
  for (const OctetsV& e : c.fichier) attendu = Concat(attendu, e);
  EXPECT_EQ(Disque(*eleves), attendu);
  EXPECT_EQ(serveur.modifications, c.diffusions);
  EXPECT_EQ(appels, c.appels);
}

// The creation's parameters: name (26), first name (26), 4 bytes, date (8).
OctetsV Creation(std::string_view nom, std::string_view prenom, double date) {
  // Sizes add up to 64: each name takes a length byte and 25 characters, up to 52; the bytes 52 to
  // 55 stay at zero and the date starts at 56.
  OctetsV p(64, 0);
  Poser(p, 0, nom);
  Poser(p, 26, prenom);
  PoserReel(p, 56, date);
  return p;
}
OctetsV Entier(std::int32_t v) {
  OctetsV o(4);
  EcrirePetitBoutiste<std::int32_t>(o.data(), v);
  return o;
}
// A list is its count followed by the identifiers, four bytes each: Liste({536, 1072}) is 12 bytes
// long, and an empty list is four zero bytes.
OctetsV Liste(std::initializer_list<std::int32_t> ids) {
  OctetsV o = Entier(std::int32_t(ids.size()));
  for (std::int32_t id : ids) o = Concat(o, Entier(id));
  return o;
}
OctetsV Reel(double d) {
  OctetsV o(8);
  std::memcpy(o.data(), &d, 8);
  return o;
}

// Takes the student by value, so a case states only what differs from Ana or Luc and the originals
// are never altered.
Fiche Avec(Fiche e, const std::function<void(Fiche&)>& f) {
  f(e);
  return e;
}

const OctetsV kAna = Forme(Ana());
const OctetsV kLuc = Forme(Luc());
const OctetsV kLibre = Libre(L);
// The student expected from the creation case: serial 3 follows Luc's 2, and the owner is the
// requester. The reply 01 48 06 00 00 is success followed by 0x648, that is 1608, the third slot
// after the free one.
const OctetsV kZoe = Forme(Avec({}, [](Fiche& e) {
  e.serie = 3;
  e.nom = "Petit";
  e.prenom = "Zoe";
  e.date = kDate2;
  e.proprietaire = "MOD";
}));

INSTANTIATE_TEST_SUITE_P(
    Cas, CommandeEleve,
    ::testing::Values(
        CasCommandeEleve{"ParDefautNAjouteRien", CM_CREER_ELEVES_PAR_DEFAUT, 0, {}, Octets({"01"}), {kAna, kLuc}},
        CasCommandeEleve{"CreationPrendLeNumeroSuivantEtLeProprietaire", CM_CREER_ELEVE, 0,
                         Creation("Petit", "Zoe", kDate2), Octets({"01 48 06 00 00"}), {kAna, kLuc, kZoe},
                         {DiffusionTable(0, 1, 1608, kZoe)}},
        // A date that the file's reader refuses: nothing written.
        CasCommandeEleve{"CreationAvecUneDateNonFinieRefuseeSansRienChanger", CM_CREER_ELEVE, 0,
                         Creation("Petit", "Zoe", std::numeric_limits<double>::quiet_NaN()), Octets({"00"}),
                         {kAna, kLuc}},
        CasCommandeEleve{"CreationDeMemesNomPrenomDateCasseIgnoreeRefusee", CM_CREER_ELEVE, 0,
                         Creation("DURAND", "ana", kDate1), Octets({"00 00 00 00 00"}), {kAna, kLuc}},
        CasCommandeEleve{"MemesNomPrenomAutreDateAcceptee", CM_CREER_ELEVE, 0, Creation("Durand", "Ana", kDate2),
                         Octets({"01 48 06 00 00"}),
                         {kAna, kLuc, Forme(Avec(Ana(), [](Fiche& e) {
                            // Sharing Ana's names does not pass on her coded value: the new
                            // student starts with an empty one, all zero bytes in the file.
                            e.serie = 3;
                            e.date = kDate2;
                            e.codee = "";
                            e.proprietaire = "MOD";
                          }))},
                         {DiffusionTable(0, 1, 1608, Forme(Avec(Ana(), [](Fiche& e) {
                                      e.serie = 3;
                                      e.date = kDate2;
                                      e.codee = "";
                                      e.proprietaire = "MOD";
                                    })))}},
        CasCommandeEleve{"NomModifie", CM_MODIFIER_NOM_ELEVE, 536, Chaine("Dupont"), Octets({"01"}),
                         {Forme(Avec(Ana(), [](Fiche& e) { e.nom = "Dupont"; })), kLuc},
                         {DiffusionTable(1, 1, 536, Forme(Avec(Ana(), [](Fiche& e) { e.nom = "Dupont"; })))}},
        CasCommandeEleve{"DateModifiee", CM_MODIFIER_DATE_ELEVE, 536, Reel(kDate2),
                         Octets({"01"}),
                         {Forme(Avec(Ana(), [](Fiche& e) { e.date = kDate2; })), kLuc},
                         {DiffusionTable(1, 1, 536, Forme(Avec(Ana(), [](Fiche& e) { e.date = kDate2; })))}},
        CasCommandeEleve{"NomDUnAutreSansDoublonAccepte", CM_MODIFIER_NOM_ELEVE, 1072, Chaine("durand"),
                         Octets({"01"}),
                         {kAna, Forme(Avec(Luc(), [](Fiche& e) { e.nom = "durand"; }))},
                         {DiffusionTable(1, 1, 1072, Forme(Avec(Luc(), [](Fiche& e) { e.nom = "durand"; })))}},
        CasCommandeEleve{"NomTropLongCoupeA25", CM_MODIFIER_NOMJF_ELEVE, 536, Chaine(std::string(30, 'x')),
                         Octets({"01"}),
                         {Forme(Avec(Ana(), [](Fiche& e) { e.nomJF = std::string(25, 'x'); })), kLuc},
                         {DiffusionTable(1, 1, 536, Forme(Avec(Ana(), [](Fiche& e) { e.nomJF = std::string(25, 'x'); })))}},
        CasCommandeEleve{"LieuParSonIdentifiant", CM_MODIFIER_LIEU_ELEVE, 536, Entier(36), Octets({"01"}),
                         {Forme(Avec(Ana(), [](Fiche& e) { e.lieu = 36; })), kLuc},
                         {DiffusionTable(1, 1, 536, Forme(Avec(Ana(), [](Fiche& e) { e.lieu = 36; })))}},
        CasCommandeEleve{"VilleInconnueDevientAucune", CM_MODIFIER_VILLE_ELEVE, 1072, Entier(999), Octets({"01"}),
                         {kAna, Forme(Avec(Luc(), [](Fiche& e) { e.ville = 0; }))},
                         {DiffusionTable(1, 1, 1072, Forme(Avec(Luc(), [](Fiche& e) { e.ville = 0; })))}},
        CasCommandeEleve{"Redoublant", CM_MODIFIER_REDOUBLANT_ELEVE, 536, Octets({"01"}), Octets({"01"}),
                         {Forme(Avec(Ana(), [](Fiche& e) { e.redoublant = 1; })), kLuc},
                         {DiffusionTable(1, 1, 536, Forme(Avec(Ana(), [](Fiche& e) { e.redoublant = 1; })))}},
        CasCommandeEleve{"EleveInconnu", CM_MODIFIER_NOM_ELEVE, 999, Chaine("X"), Octets({"00"}), {kAna, kLuc}},
        CasCommandeEleve{"DateNonFinieRefusee", CM_MODIFIER_DATE_ELEVE, 536,
                         Reel(std::numeric_limits<double>::infinity()), Octets({"00"}), {kAna, kLuc}},
        CasCommandeEleve{"ParametresCourts", CM_MODIFIER_DATE_ELEVE, 536, Octets({"00 00 00"}), Octets({"00"}),
                         {kAna, kLuc}},
        CasCommandeEleve{"ProprietaireMisEnMajuscules", CM_MODIFIER_PROPRIETAIRE_ELEVE, 536, Chaine("abcd"),
                         Octets({"01"}),
                         {Forme(Avec(Ana(), [](Fiche& e) { e.proprietaire = "ABC"; })), kLuc},
                         {DiffusionTable(1, 1, 536, Forme(Avec(Ana(), [](Fiche& e) { e.proprietaire = "ABC"; })))}},
        CasCommandeEleve{"ProprietaireDeListeTelQuEnvoye", CM_MODIFIER_PROPRIO_DU_TABLEAU_ELEVE, 0,
                         Concat(Octets({"03 61 62 63"}), Liste({536, 1072})), Octets({"01 00 00 00 00"}),
                         {Forme(Avec(Ana(), [](Fiche& e) { e.proprietaire = "abc"; })),
                          Forme(Avec(Luc(), [](Fiche& e) { e.proprietaire = "abc"; }))},
                         {DiffusionTable(1, 1, 536, Forme(Avec(Ana(), [](Fiche& e) { e.proprietaire = "abc"; }))),
                          DiffusionTable(1, 1, 1072, Forme(Avec(Luc(), [](Fiche& e) { e.proprietaire = "abc"; })))}},
        CasCommandeEleve{"ListeVideRepondVraiSansRien", CM_MODIFIER_SEXE_DU_TABLEAU_ELEVE, 0,
                         Concat(Octets({"02"}), Liste({})), Octets({"01"}), {kAna, kLuc}},
        CasCommandeEleve{"SexeDeListe", CM_MODIFIER_SEXE_DU_TABLEAU_ELEVE, 0, Concat(Octets({"02"}), Liste({1072})),
                         Octets({"01 00 00 00 00"}),
                         {kAna, Forme(Avec(Luc(), [](Fiche& e) { e.sexe = 2; }))},
                         {DiffusionTable(1, 1, 1072, Forme(Avec(Luc(), [](Fiche& e) { e.sexe = 2; })))}},
        CasCommandeEleve{"IdentifiantDejaPrisParUnAutre", CM_MODIFIER_IDENTIFIANT_ELEVE, 536, Chaine("LUC"),
                         Octets({"00"}), {kAna, kLuc}},
        CasCommandeEleve{"IdentifiantDejaLeSien", CM_MODIFIER_IDENTIFIANT_ELEVE, 1072, Chaine("luc"), Octets({"00"}),
                         {kAna, kLuc}},
        CasCommandeEleve{"IdentifiantLibre", CM_MODIFIER_IDENTIFIANT_ELEVE, 536, Chaine("ana"), Octets({"01"}),
                         {Forme(Avec(Ana(), [](Fiche& e) { e.login = "ana"; })), kLuc},
                         {DiffusionTable(1, 1, 536, Forme(Avec(Ana(), [](Fiche& e) { e.login = "ana"; })))}},
        CasCommandeEleve{"IdentifiantVideToujoursAccepte", CM_MODIFIER_IDENTIFIANT_ELEVE, 1072, Chaine(""),
                         Octets({"01"}),
                         {kAna, Forme(Avec(Luc(), [](Fiche& e) { e.login = ""; }))},
                         {DiffusionTable(1, 1, 1072, Forme(Avec(Luc(), [](Fiche& e) { e.login = ""; })))}},
        CasCommandeEleve{"IdentifiantsEffacesEnListe", CM_EFFACER_IDENTIFIANT_TABLEAU_ELEVE, 0, Liste({1072}),
                         Octets({"01 00 00 00 00"}),
                         {kAna, Forme(Avec(Luc(), [](Fiche& e) { e.login = ""; }))},
                         {DiffusionTable(1, 1, 1072, Forme(Avec(Luc(), [](Fiche& e) { e.login = ""; })))}},
        CasCommandeEleve{"PublicationInchangeeRepondFaux", CM_MODIFIER_PUBLICATION_ELEVE, 536, Octets({"01"}),
                         Octets({"00"}), {kAna, kLuc}},
        CasCommandeEleve{"PublicationRetiree", CM_MODIFIER_PUBLICATION_ELEVE, 536, Octets({"00"}), Octets({"01"}),
                         {Forme(Avec(Ana(), [](Fiche& e) { e.publie = 0; })), kLuc},
                         {DiffusionTable(1, 1, 536, Forme(Avec(Ana(), [](Fiche& e) { e.publie = 0; })))}},
        CasCommandeEleve{"PublicationDeListe", CM_MODIFIER_PUBLICATION_DU_TABLEAU_ELEVE, 0,
                         Concat(Octets({"00"}), Liste({536})), Octets({"01 00 00 00 00"}),
                         {Forme(Avec(Ana(), [](Fiche& e) { e.publie = 0; })), kLuc},
                         {DiffusionTable(1, 1, 536, Forme(Avec(Ana(), [](Fiche& e) { e.publie = 0; })))}},
        CasCommandeEleve{"SuppressionAvecSesRelationsEtLeMode", CM_SUPPRIMER_ELEVE, 536, Octets({"01"}),
                         Octets({"01"}), {kLibre, kLuc}, {DiffusionTable(2, 1, 536, kLibre)},
                         {{"ressources", 1, 1, CM_SUPPRIMER_ELEVE}, {"familles", 1, 3, CM_SUPPRIMER_ELEVE}}},
        CasCommandeEleve{"SuppressionSansModeRefusee", CM_SUPPRIMER_ELEVE, 536, {}, Octets({"00"}), {kAna, kLuc}},
        CasCommandeEleve{"SuppressionDeListeModeZero",
                         CM_SUPPRIMER_ELEVES_DU_TABLEAU,
                         0,
                         Liste({1072, 999}),
                         Octets({"01 00 00 00 00"}),
                         {kAna, kLibre},
                         {DiffusionTable(2, 1, 1072, kLibre)},
                         {{"ressources", 2, 0, CM_SUPPRIMER_ELEVES_DU_TABLEAU}, {"familles", 2, 3, CM_SUPPRIMER_ELEVES_DU_TABLEAU}}},
        CasCommandeEleve{"TousSupprimes",
                         CM_SUPPRIMER_TOUS_LES_ELEVES,
                         0,
                         Octets({"01"}),
                         Octets({"01"}),
                         {kLibre, kLibre},
                         {DiffusionTable(2, 1, 536, kLibre), DiffusionTable(2, 1, 1072, kLibre)},
                         {{"ressources", 1, 1, CM_SUPPRIMER_TOUS_LES_ELEVES},
                          {"familles", 1, 3, CM_SUPPRIMER_TOUS_LES_ELEVES},
                          {"ressources", 2, 1, CM_SUPPRIMER_TOUS_LES_ELEVES},
                          {"familles", 2, 3, CM_SUPPRIMER_TOUS_LES_ELEVES}}}),
    [](const auto& info) { return std::string(info.param.nom); });

// --- every field's setter

struct CasChamp {
  // As in the other tables of cases, the name given to the test.
  const char* nom;
  std::uint32_t code;
  OctetsV parametres;
  // Applied to a copy of Ana to get the expected slot. It does nothing for a value the table turns
  // into none, since Ana already has none.
  std::function<void(Fiche&)> changer;
};
void PrintTo(const CasChamp& c, std::ostream* os) { *os << c.nom; }

class ChampEleve : public TableEleves, public ::testing::WithParamInterface<CasChamp> {};

// Each setter writes its own field at its own offset of the file and of the
// broadcast, and nothing else: a setter bound to a neighbour's field, or a
// field laid at a neighbour's offset, shows here.
TEST_P(ChampEleve, ChaqueSetterEcritSonChampASaPlace) {
  // For the unknown country and admission mode, the expected bytes equal the old ones, yet the
  // reply is 01 and a broadcast is still expected. The publication setter differs: an unchanged
  // flag answers 00 and sends nothing.
  Remplir();
  const CasChamp& c = GetParam();
  EXPECT_EQ(Requete(c.code, 536, c.parametres), Octets({"01"}));
  // Values are cut to their field: of the 18 characters sent as national number 16 remain, and of
  // a 6-digit postcode 5.
  const OctetsV attendu = Forme(Avec(Ana(), c.changer));
  EXPECT_EQ(Disque(*eleves), FichierEleves({attendu, kLuc}));
  EXPECT_EQ(serveur.modifications, std::vector<OctetsV>{DiffusionTable(1, 1, 536, attendu)});
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ChampEleve,
    ::testing::Values(
        CasChamp{"Prenom", CM_MODIFIER_PRENOM_ELEVE, Chaine("Eva"), [](Fiche& e) { e.prenom = "Eva"; }},
        CasChamp{"NumeroNational", CM_MODIFIER_NUMERONATIONAL_ELEVE, Chaine("1234567890ABCDEFGH"),
                 [](Fiche& e) { e.numeroNational = "1234567890ABCDEF"; }},
        CasChamp{"Sexe", CM_MODIFIER_SEXE_ELEVE, Octets({"02"}), [](Fiche& e) { e.sexe = 2; }},
        CasChamp{"Email", CM_MODIFIER_EMAIL_ELEVE, Chaine("ana@ecole.fr"), [](Fiche& e) { e.email = "ana@ecole.fr"; }},
        CasChamp{"Cursus", CM_MODIFIER_CURSUS_ELEVE, Chaine("Bac pro"), [](Fiche& e) { e.cursus = "Bac pro"; }},
        CasChamp{"Adresse1", CM_MODIFIER_ADRESSE1_ELEVE, Chaine("1 rue Haute"),
                 [](Fiche& e) { e.adresse1 = "1 rue Haute"; }},
        CasChamp{"Adresse2", CM_MODIFIER_ADRESSE2_ELEVE, Chaine("Bat B"), [](Fiche& e) { e.adresse2 = "Bat B"; }},
        CasChamp{"CodePostalCoupeA5", CM_MODIFIER_CODEPOSTAL_ELEVE, Chaine("750012"),
                 [](Fiche& e) { e.codePostal = "75001"; }},
        CasChamp{"Ville", CM_MODIFIER_VILLE_ELEVE, Entier(36), [](Fiche& e) { e.ville = 36; }},
        CasChamp{"Fixe", CM_MODIFIER_FIXE_ELEVE, Chaine("0102030405"), [](Fiche& e) { e.fixe = "0102030405"; }},
        CasChamp{"Portable", CM_MODIFIER_PORTABLE_ELEVE, Chaine("0607080910"),
                 [](Fiche& e) { e.portable = "0607080910"; }},
        CasChamp{"PaysInconnuAucun", CM_MODIFIER_PAYS_ELEVE, Entier(66), [](Fiche&) {}},
        CasChamp{"ModaliteInconnueAucune", CM_MODIFIER_MODALITEADMISSION_ELEVE, Entier(61), [](Fiche&) {}}),
    [](const auto& info) { return std::string(info.param.nom); });

// --- rights

struct CasDroit {
  const char* nom;
  std::uint32_t code;
  std::uint32_t valeur;
  OctetsV parametres;
};
void PrintTo(const CasDroit& c, std::ostream* os) { *os << c.nom; }

class DroitsEleves : public TableEleves, public ::testing::WithParamInterface<CasDroit> {};

// Without the students' rights, or in a consultation group whatever its set
// holds, no command changes a student, tells the clients or reaches the
// relations.
TEST_P(DroitsEleves, SansLeDroitRienNeChange) {
  Remplir();
  const CasDroit& c = GetParam();
  // Two refusals of different origin: a modification group that has only an unrelated right, then
  // a consultation group that has all three students' rights. Both run on the same open table, so
  // a change let through in the first round would still show in the second.
  for (auto [genre, droits] : {std::pair{std::uint8_t(GU_Modification), Ensemble({DF_ModifierDiplomes})},
                               std::pair{std::uint8_t(GU_Consultation), Ensemble({DF_CreerEtudiants,
                                                                                  DF_SupprimerEtudiants,
                                                                                  DF_ModifierEtudiants})}}) {
    Droits(genre, droits);
    const OctetsV reponse = Requete(c.code, c.valeur, c.parametres);
    // Stops the test before the first byte is read from an empty reply.
    ASSERT_FALSE(reponse.empty());
    // Only the first byte is compared, because the length of a refusal depends on the command: a
    // refused setter answers one byte, while a creation can answer five.
    EXPECT_EQ(reponse[0], 0);
    EXPECT_EQ(Disque(*eleves), FichierEleves({kAna, kLuc}));
    EXPECT_TRUE(serveur.modifications.empty());
    EXPECT_TRUE(appels.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cas, DroitsEleves,
    ::testing::Values(CasDroit{"Creation", CM_CREER_ELEVE, 0, Creation("Petit", "Zoe", kDate2)},
                      CasDroit{"Nom", CM_MODIFIER_NOM_ELEVE, 536, Chaine("X")},
                      CasDroit{"Lieu", CM_MODIFIER_LIEU_ELEVE, 536, Entier(36)},
                      CasDroit{"Proprietaire", CM_MODIFIER_PROPRIETAIRE_ELEVE, 536, Chaine("abc")},
                      CasDroit{"Identifiant", CM_MODIFIER_IDENTIFIANT_ELEVE, 536, Chaine("x")},
                      CasDroit{"Publication", CM_MODIFIER_PUBLICATION_ELEVE, 536, Octets({"00"})},
                      CasDroit{"SexeDeListe", CM_MODIFIER_SEXE_DU_TABLEAU_ELEVE, 0,
                               Concat(Octets({"02"}), Liste({536}))},
                      CasDroit{"IdentifiantsDeListe", CM_EFFACER_IDENTIFIANT_TABLEAU_ELEVE, 0, Liste({1072})},
                      CasDroit{"Suppression", CM_SUPPRIMER_ELEVE, 536, Octets({"00"})},
                      CasDroit{"SuppressionDeListe", CM_SUPPRIMER_ELEVES_DU_TABLEAU, 0, Liste({536})},
                      CasDroit{"SuppressionDeTous", CM_SUPPRIMER_TOUS_LES_ELEVES, 0, Octets({"00"})}),
    [](const auto& info) { return std::string(info.param.nom); });

// --- references

// A place that goes leaves no student naming it, as place of birth or as
// city: its record number would pass to the next place made.
TEST_F(TableEleves, UnLieuSupprimeNEstPlusNiLieuNiVille) {
  Remplir();
  EXPECT_EQ(Requete(CM_SUPPRIMER_LIEU, 36), Octets({"01"}));
  EXPECT_EQ(Disque(*eleves), FichierEleves({kAna, Forme(Avec(Luc(), [](Fiche& e) {
                                              e.lieu = 0;
                                              e.ville = 0;
                                            }))}));
  // The file was checked above; this looks at the record in memory, which must not keep the old
  // place number either.
  EXPECT_EQ(eleves->ArticleCourant().Lieu, 0u);
}

// Names, first names and dates are unique together, however the third one
// comes to match: by a change of date as by a creation.
TEST_F(TableEleves, UnChangementQuiDoubleraitUnEleveEstRefuse) {
  Remplir();
  // The same names as Ana are accepted here because the date differs. This sets up the conflict:
  // moving the new student's date to Ana's would make the two identical.
  ASSERT_EQ(Requete(CM_CREER_ELEVE, 0, Creation("Durand", "Ana", kDate2)), Octets({"01 48 06 00 00"}));
  serveur.modifications.clear();
  EXPECT_EQ(Requete(CM_MODIFIER_DATE_ELEVE, 1608, Reel(kDate1)), Octets({"00"}));
  ASSERT_TRUE(eleves->AllerA(TIdentifiant(1608)));
  // The refusal must also leave the record in memory as it was, not only answer 00.
  EXPECT_EQ(eleves->ArticleCourant().DateNaissance(), kDate2);
  EXPECT_TRUE(serveur.modifications.empty());
}

// The students' references go with the place even for a requester without
// the students' rights: the deletion was granted, and a student left naming
// the place would later name whatever place takes its number.
// The places describe the students: deleting one asks the right to modify
// students, and its cascade over the students runs inside it.
TEST_F(TableEleves, UnLieuSeSupprimeAvecLeDroitDesElevesEtNeLaissePasDeReference) {
  Remplir();
  // Kept to prove that the refused deletion did not run its cascade: clearing Luc's place before
  // checking the right would change the file.
  const OctetsV avant = Disque(*eleves);
  Droits(GU_Modification, Ensemble({DF_ModifierDiplomes}));
  EXPECT_EQ(Requete(CM_SUPPRIMER_LIEU, 36), Octets({"00"}));
  EXPECT_EQ(Disque(*eleves), avant);
  Droits(GU_Modification, Ensemble({DF_ModifierEtudiants}));
  EXPECT_EQ(Requete(CM_SUPPRIMER_LIEU, 36), Octets({"01"}));
  EXPECT_EQ(Disque(*eleves), FichierEleves({kAna, Forme(Avec(Luc(), [](Fiche& e) {
                                              e.lieu = 0;
                                              e.ville = 0;
                                            }))}));
  // The students' own setters stay refused without their right.
  Droits(GU_Modification, Ensemble({DF_ModifierDiplomes}));
  // Even clearing a place, with identifier 0, is a change to the student and needs the right to
  // modify students.
  EXPECT_EQ(Requete(CM_MODIFIER_LIEU_ELEVE, 536, Entier(0)), Octets({"00"}));
}

TEST_F(TableEleves, RechercheParIdentifiantGardeLeCurseur) {
  Remplir();
  ASSERT_TRUE(eleves->AllerA(TIdentifiant(536)));
  // A search that finds nothing must leave the cursor on 536; a caller working on the current
  // student would otherwise go on with another one.
  EXPECT_FALSE(eleves->AllerAEleveParIdentifiant("personne"));
  EXPECT_EQ(eleves->IdentifiantCourant().Valeur, 536);
  // The login is stored as "luc": the search ignores case, like the check that refuses a login
  // already taken.
  EXPECT_TRUE(eleves->AllerAEleveParIdentifiant("LUC"));
  EXPECT_EQ(eleves->IdentifiantCourant().Valeur, 1072);
}

}  // namespace
