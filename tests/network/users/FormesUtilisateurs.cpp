/*
 * Pins the byte layout and conversion rules of the user and group forms. Expected streams are
 * built by hand, then compared with what a form writes through a formatter, or read back through a
 * formatter opened on those bytes. Conversion is a separate step: records become forms before
 * writing, and forms become records after reading, which is where cutting, clearing and range
 * rules are checked. The last test works without forms and compares the raw memory of freshly
 * initialised records.
 */
#include "network/users/FormesUtilisateurs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Octets = std::vector<std::uint8_t>;

// Appends a 32-bit little-endian value, then the bytes of a text.
void Ajouter(Octets& o, std::initializer_list<std::uint8_t> octets) { o.insert(o.end(), octets); }
// Adds the characters alone, without length or terminator, so the caller must append the matching
// four-byte length first.
void AjouterTexte(Octets& o, const char* texte) { o.insert(o.end(), texte, texte + std::strlen(texte)); }

// The plain form of user 7 "Dupont", code "DUP", login "jd", coded password
// "CODE1234", modifiable, text "x", potential administrator.
Octets FormeSimpleAttendue() {
  // Texts are a four-byte length and their characters, and the two flags take one byte each: 4 +
  // 10 + 7 + 6 + 12 + 1 + 5 + 1 = 46 bytes.
  Octets o;
  Ajouter(o, {0x07, 0x00, 0x00, 0x00});
  Ajouter(o, {0x06, 0x00, 0x00, 0x00});
  AjouterTexte(o, "Dupont");
  Ajouter(o, {0x03, 0x00, 0x00, 0x00});
  AjouterTexte(o, "DUP");
  Ajouter(o, {0x02, 0x00, 0x00, 0x00});
  AjouterTexte(o, "jd");
  Ajouter(o, {0x08, 0x00, 0x00, 0x00});
  AjouterTexte(o, "CODE1234");
  Ajouter(o, {0x01});
  Ajouter(o, {0x01, 0x00, 0x00, 0x00});
  AjouterTexte(o, "x");
  Ajouter(o, {0x01});
  return o;
}

TEST(FormesUtilisateurs, FormeSimpleEcritChaqueChampDansLOrdreEtLaLargeurAttendus) {
  TSerializationTypeUtilisateur forme;
  forme.Numero = 7;
  forme.Nom = "Dupont";
  forme.Code = "DUP";
  forme.Login = "jd";
  forme.MotDePasse.SetCode("CODE1234");
  forme.MotDePasseModifiable = 1;
  forme.TexteLibre = "x";
  forme.AdministrateurPotentiel = 1;
  TFormatterUtilisateur f;
  forme.Ecrire(f);
  EXPECT_EQ(f.Octets(), FormeSimpleAttendue());
}

TEST(FormesUtilisateurs, FormeSimpleLueDonneLUtilisateurEtSonMotDePasseCode) {
  const Octets o = FormeSimpleAttendue();
  TFormatterUtilisateur f(o.data(), o.size());
  TSerializationTypeUtilisateur forme;
  forme.Lire(f);
  TypeUtilisateur u;
  FormeEnUtilisateur(forme, u);
  EXPECT_EQ(u.Numero, 7);
  EXPECT_EQ(u.Nom.Chaine(), "Dupont");
  EXPECT_EQ(u.Code.Chaine(), "DUP");
  EXPECT_EQ(u.Login.Chaine(), "jd");
  EXPECT_EQ(forme.MotDePasse.Code(), "CODE1234");
  EXPECT_EQ(u.MotDePasseModifiable, 1);
  EXPECT_EQ(u.TexteLibre.Chaine(), "x");
  EXPECT_EQ(u.AdministrateurPotentiel, 1);
  // The stream has no presence field, so this value has to come from the conversion.
  EXPECT_EQ(u.Present, 1);
  // The coded password stays in the form; the record holds a numeric handle, expected to be 0
  // after conversion.
  EXPECT_EQ(u.MotDePasse, 0u);
}

TEST(FormesUtilisateurs, FormeTronqueeEnUnPointQuelconqueLeveUneErreurDeLecture) {
  const Octets complet = FormeSimpleAttendue();
  // Tries each strict prefix, 0 to 45 bytes of the 46, so the cut falls inside lengths, inside
  // texts and just before the one-byte flags. The full size is left out because it reads without
  // error.
  for (std::size_t n = 0; n < complet.size(); ++n) {
    TFormatterUtilisateur f(complet.data(), n);
    TSerializationTypeUtilisateur forme;
    EXPECT_THROW(forme.Lire(f), EReadError) << "taille " << n;
  }
}

TEST(FormesUtilisateurs, NomPlusLongQueSonChampEstCoupeASaCapacite) {
  TSerializationTypeUtilisateur forme;
  // 40 characters must come back as 32, and the five of the code as three.
  forme.Nom = String(40, 'N');
  forme.Code = "ABCDE";
  TypeUtilisateur u;
  FormeEnUtilisateur(forme, u);
  EXPECT_EQ(u.Nom.Chaine(), String(32, 'N'));
  EXPECT_EQ(u.Code.Chaine(), "ABC");
}

// A record with a stored password handle: no form made from it carries a
// password.
TypeUtilisateur UtilisateurAvecMotDePasse() {
  TypeUtilisateur u;
  // Zeroes the fields not assigned below; the coded form test relies on this when it expects a
  // zero flag, an empty text and another zero flag after the password.
  std::memset(&u, 0, sizeof u);
  u.Numero = 3;
  u.Nom = "Martin";
  u.Code = "MAR";
  u.Login = "martin";
  u.MotDePasse = 5;
  return u;
}

TEST(FormesUtilisateurs, FormeSimpleFaiteDUnArticleNeContientAucunMotDePasse) {
  TSerializationTypeUtilisateur forme;
  // Filled beforehand so that the conversion has to clear it: with an empty form, a conversion
  // that never touched the password would pass too.
  forme.MotDePasse.SetCode("RESTE");
  UtilisateurEnForme(UtilisateurAvecMotDePasse(), forme);
  EXPECT_TRUE(forme.MotDePasse.Code().empty());
}

TEST(FormesUtilisateurs, FormeCrypteeFaiteDUnArticleEcritUnMotDePasseVide) {
  TSerializationTypeUtilisateurCrypte forme;
  forme.MotDePasse.SetCode("RESTE");
  UtilisateurEnFormeCryptee(UtilisateurAvecMotDePasse(), forme);
  TFormatterUtilisateur f;
  forme.Ecrire(f);
  // Number, then three coded values (each a 32-bit length and its text),
  // then the password: a zero length.
  const Octets o = f.Octets();
  // Starts after the four-byte number, at the length of the first coded text.
  std::size_t p = 4;
  for (int i = 0; i < 3; ++i) {
    std::uint32_t n = 0;
    // The coded lengths are not assumed here, so each is read from the stream to find the next
    // field. The copy takes the host's byte order, which matches the stream on a little-endian
    // machine.
    std::memcpy(&n, o.data() + p, 4);
    p += 4 + n;
  }
  const Octets reste(o.begin() + std::ptrdiff_t(p), o.end());
  EXPECT_EQ(reste, (Octets{0, 0, 0, 0, /*modifiable*/ 0, /*texte*/ 0, 0, 0, 0, /*admin*/ 0}));
}

TEST(FormesUtilisateurs, FormeCrypteeAllerRetourRendLesTextesEnClair) {
  TSerializationTypeUtilisateurCrypte forme;
  UtilisateurEnFormeCryptee(UtilisateurAvecMotDePasse(), forme);
  TFormatterUtilisateur f;
  forme.Ecrire(f);
  const Octets o = f.Octets();
  TFormatterUtilisateur lecteur(o.data(), o.size());
  TSerializationTypeUtilisateurCrypte lue;
  lue.Lire(lecteur);
  TypeUtilisateur u;
  FormeCrypteeEnUtilisateur(lue, u);
  EXPECT_EQ(u.Numero, 3);
  EXPECT_EQ(u.Nom.Chaine(), "Martin");
  EXPECT_EQ(u.Code.Chaine(), "MAR");
  EXPECT_EQ(u.Login.Chaine(), "martin");
}

// The coded form of group 9 named by the coded text "NOMCODE", kind 2,
// rights 1 and 255, automatic disconnection after 600 s.
Octets FormeGroupeAttendue(std::uint8_t octet0) {
  Octets o;
  Ajouter(o, {0x09, 0x00, 0x00, 0x00});
  Ajouter(o, {0x07, 0x00, 0x00, 0x00});
  AjouterTexte(o, "NOMCODE");
  Ajouter(o, {0x02, 0x00});
  // One whole byte per right, indexed by the right's number, so this block always takes 256 bytes.
  Octets droits(256, 0);
  // A parameter because the two directions differ: the writing test expects 0 here, while the
  // reading test supplies 1 to check that it is ignored.
  droits[0] = octet0;
  droits[1] = 1;
  droits[255] = 1;
  o.insert(o.end(), droits.begin(), droits.end());
  Ajouter(o, {0x01});
  // 600 is 0x0258, low byte first.
  Ajouter(o, {0x58, 0x02, 0x00, 0x00});
  return o;
}

TEST(FormesUtilisateurs, FormeGroupeEcritUnOctetParDroitEtLOctetZeroNul) {
  TypeGroupeUtilisateurs g;
  std::memset(&g, 0, sizeof g);
  g.Numero = 9;
  g.Genre = GU_Consultation;
  // Right 0 is put in the set on purpose: the expected stream still has 0 in its byte.
  g.Droits.Ajouter(0);
  g.Droits.Ajouter(1);
  g.Droits.Ajouter(255);
  g.DeconnexionAutomatique = 1;
  g.DelaiDeconnexion = 600;
  TSerializationTypeGroupeUtilisateursCrypte forme;
  GroupeEnFormeCryptee(g, forme);
  // Set after the conversion, so that the name written is this known coded text and the expected
  // bytes do not depend on how a name is coded.
  forme.Nom.SetCode("NOMCODE");
  TFormatterGroupeUtilisateursCrypte f;
  forme.Ecrire(f);
  EXPECT_EQ(f.Octets(), FormeGroupeAttendue(0));
}

TEST(FormesUtilisateurs, FormeGroupeAvecOctetZeroAUnNeDonnePasLeDroitZero) {
  Octets o = FormeGroupeAttendue(1);
  // The rights start at 4 + 4 + 7 + 2 = 17, so this is the byte of right 100.
  o[4 + 4 + 7 + 2 + 100] = 2;  // only a byte equal to 1 gives its right
  TFormatterGroupeUtilisateursCrypte f(o.data(), o.size());
  TSerializationTypeGroupeUtilisateursCrypte forme;
  forme.Lire(f);
  TypeGroupeUtilisateurs g;
  FormeCrypteeEnGroupe(forme, g);
  EXPECT_EQ(g.Numero, 9);
  EXPECT_EQ(g.Genre, GU_Consultation);
  EXPECT_FALSE(g.Droits.Contient(0));
  EXPECT_TRUE(g.Droits.Contient(1));
  EXPECT_FALSE(g.Droits.Contient(100));
  EXPECT_TRUE(g.Droits.Contient(255));
  EXPECT_EQ(g.DeconnexionAutomatique, 1);
  EXPECT_EQ(g.DelaiDeconnexion, 600);
  EXPECT_EQ(g.Present, 1);
}

TEST(FormesUtilisateurs, GenreAuDelaDUnOctetNeDevientPasAdministration) {
  // The low byte of all three values is zero, so narrowing to one byte before checking the range
  // would turn each into kind 0.
  for (std::int16_t genre : {std::int16_t(256), std::int16_t(-256), std::int16_t(512)}) {
    TSerializationTypeGroupeUtilisateursCrypte forme;
    forme.Genre = genre;
    TypeGroupeUtilisateurs g;
    FormeCrypteeEnGroupe(forme, g);
    EXPECT_EQ(g.Genre, GU_Consultation) << genre;
  }
}

TEST(FormesUtilisateurs, FormeGroupeTronqueeLeveUneErreurDeLecture) {
  const Octets complet = FormeGroupeAttendue(0);
  // Of 278 bytes, the cuts leave nothing, part of the number, part of the name (bytes 8 to 14),
  // part of the rights (17 to 272), and a delay short of its last byte.
  for (std::size_t n : {std::size_t(0), std::size_t(3), std::size_t(12), std::size_t(100), complet.size() - 1}) {
    TFormatterGroupeUtilisateursCrypte f(complet.data(), n);
    TSerializationTypeGroupeUtilisateursCrypte forme;
    EXPECT_THROW(forme.Lire(f), EReadError) << "taille " << n;
  }
}

// Byte images of the records, as the controller sends them.
TEST(ArticlesUtilisateurs, ValeursParDefautAuxOctetsAttendus) {
  TypeGroupeUtilisateurs g;
  InitialiserGroupeUtilisateurs(g);
  Octets attendu(80, 0);
  attendu[37] = 1;
  // Bytes 38 to 69 make 256 bits, all set but the lowest of the first byte.
  attendu[38] = 0xFE;
  for (int i = 39; i < 70; ++i) attendu[std::size_t(i)] = 0xFF;
  attendu[72] = 0x84;  // 900
  attendu[73] = 0x03;
  attendu[76] = 1;
  Octets octets(80);
  // Copies the raw memory, so any padding counts as well: the initialiser has to set every byte of
  // the record, not just its fields.
  std::memcpy(octets.data(), &g, 80);
  EXPECT_EQ(octets, attendu);

  TypeProfilServeur p;
  InitialiserProfilServeur(p);
  Octets attenduProfil(664, 0);
  attenduProfil[374] = attenduProfil[375] = attenduProfil[656] = 1;
  Octets octetsProfil(664);
  std::memcpy(octetsProfil.data(), &p, 664);
  EXPECT_EQ(octetsProfil, attenduProfil);

  TypeUtilisateur u;
  InitialiserUtilisateur(u);
  Octets attenduUtilisateur(100, 0);
  attenduUtilisateur[98] = attenduUtilisateur[99] = 1;
  Octets octetsUtilisateur(100);
  std::memcpy(octetsUtilisateur.data(), &u, 100);
  EXPECT_EQ(octetsUtilisateur, attenduUtilisateur);
}

}  // namespace
