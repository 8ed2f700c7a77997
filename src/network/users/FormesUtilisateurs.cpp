/*
 * Converts user and group records to and from the byte forms exchanged with the controller. Going
 * out, a record fills a form, the form writes itself to a formatter, and the formatter's bytes are
 * copied out; coming in, a form reads itself from a formatter and is then turned into a record.
 * Fields are recognised by position alone, so each writer and its reader must keep the same order
 * and widths. The user's password lives in the form but is left out of the record conversions, so
 * callers handle it separately.
 */
#include "network/users/FormesUtilisateurs.h"

#include <cstring>

VR_CLASSE_IMPL(TFormatterStrict)
VR_CLASSE_IMPL(TFormatterUtilisateur)
VR_CLASSE_IMPL(TFormatterGroupeUtilisateursCrypte)

// ---------------------------------------------------------------------------
// Formatters

TFormatterStrict::TFormatterStrict(const std::uint8_t* octets, std::size_t taille)
    : TBinaryFormatter(nullptr, false) {
  // Empty input skips the write, so a null pointer with size 0 is accepted.
  if (taille > 0) Flux().Write(octets, std::int32_t(taille));
  // Writing leaves the position at the end; without this the first read would find nothing.
  Flux().SetPosition(0);
}

std::int32_t TFormatterStrict::EcrireOctets(const void* donnees, std::int32_t n) {
  const std::int32_t ecrits = TBinaryFormatter::EcrireOctets(donnees, n);
  // A zero or negative count is expected to write 0 bytes, so it does not count as an error.
  if (ecrits != std::max(n, 0)) throw EWriteError("Erreur d'écriture du flux"_cp);
  return ecrits;
}

// Turns a short read into an exception, so callers need not test each field: asking for 4 bytes
// when 3 are left throws instead of yielding a half-filled integer.
std::int32_t TFormatterStrict::LireOctets(void* destination, std::int32_t n) {
  const std::int32_t lus = TBinaryFormatter::LireOctets(destination, n);
  if (lus != std::max(n, 0)) throw EReadError("Erreur de lecture du flux");
  return lus;
}

std::int32_t TFormatterStrict::LireString(String& valeur) {
  // The plain reader takes what is left of a string announced longer than
  // the stream and only flags it.
  const std::int32_t l = TBinaryFormatter::LireString(valeur);
  // A cut string thus fails in the same way as a cut integer. `valeur` may already hold the
  // partial text when this throws.
  if (l < 0 || LectureEchouee()) throw EReadError("Erreur de lecture du flux");
  return l;
}

// Copies the whole stream whatever the current position. The result owns its bytes and may outlive
// the formatter.
std::vector<std::uint8_t> TFormatterStrict::Octets() {
  const auto* memoire = Memoire();
  return std::vector<std::uint8_t>(memoire, memoire + Taille());
}

// ---------------------------------------------------------------------------
// Forms

namespace {

void EcrireOctet(IFormatter& f, std::uint8_t v) { f.EcrireByte(v); }
std::uint8_t LireOctet(IFormatter& f) {
  // Preset so that a formatter that stores nothing yields 0 rather than an undefined value.
  std::uint8_t v = 0;
  f.LireByte(v);
  return v;
}
std::int32_t LireEntier(IFormatter& f) {
  std::int32_t v = 0;
  f.LireInteger(v);
  return v;
}
String LireChaine(IFormatter& f) {
  String s;
  f.LireString(s);
  return s;
}

// The two user forms differ only in how name, code and login travel: as plain
// strings or as coded values.
void EcrireTexte(IFormatter& f, const String& s) { f.EcrireString(s); }
void EcrireTexte(IFormatter& f, TLogin& l) { l.Serialiser(f, nullptr); }
void LireTexte(IFormatter& f, String& s) { s = LireChaine(f); }
void LireTexte(IFormatter& f, TLogin& l) { l.Deserialiser(f, nullptr); }
void PoserTexte(String& d, const String& valeur) { d = valeur; }
// The record's texts fit the coded form (32 characters at most).
void PoserTexte(TLogin& d, const String& valeur) { d.SetCode(TLogin(valeur).Code()); }
const String& ValeurTexte(const String& s) { return s; }
String ValeurTexte(const TLogin& l) { return l.GetValeur(); }

// One body serves both user forms: the type of Nom, Code and Login selects the plain or coded
// overload. The password goes through its own Serialiser in either form. A field added or moved
// here must be added or moved in LireUtilisateur too.
template <class Forme>
void EcrireUtilisateur(Forme& forme, IFormatter& f) {
  f.EcrireInteger(forme.Numero);
  EcrireTexte(f, forme.Nom);
  EcrireTexte(f, forme.Code);
  EcrireTexte(f, forme.Login);
  forme.MotDePasse.Serialiser(f, nullptr);
  EcrireOctet(f, forme.MotDePasseModifiable);
  f.EcrireString(forme.TexteLibre);
  EcrireOctet(f, forme.AdministrateurPotentiel);
}

// Assigns field by field, so an exception midway leaves the form partly filled and the caller must
// discard it.
template <class Forme>
void LireUtilisateur(Forme& forme, IFormatter& f) {
  forme.Numero = LireEntier(f);
  LireTexte(f, forme.Nom);
  LireTexte(f, forme.Code);
  LireTexte(f, forme.Login);
  forme.MotDePasse.Deserialiser(f, nullptr);
  forme.MotDePasseModifiable = LireOctet(f);
  forme.TexteLibre = LireChaine(f);
  forme.AdministrateurPotentiel = LireOctet(f);
}

template <class Forme>
void UtilisateurVersForme(const TypeUtilisateur& a, Forme& f) {
  f.Numero = a.Numero;
  PoserTexte(f.Nom, a.Nom.Chaine());
  PoserTexte(f.Code, a.Code.Chaine());
  PoserTexte(f.Login, a.Login.Chaine());
  // A converted form starts with an empty password code. A new password must therefore be set
  // after the conversion, which would erase it otherwise.
  f.MotDePasse.SetCode(String());
  f.MotDePasseModifiable = a.MotDePasseModifiable;
  f.TexteLibre = a.TexteLibre.Chaine();
  f.AdministrateurPotentiel = a.AdministrateurPotentiel;
}

template <class Forme>
void FormeVersUtilisateur(const Forme& f, TypeUtilisateur& a) {
  // Clears the whole record first, so fields that the form does not carry read as zero.
  std::memset(&a, 0, sizeof a);
  a.Numero = f.Numero;
  a.Nom = ValeurTexte(f.Nom);
  a.Code = ValeurTexte(f.Code);
  a.Login = ValeurTexte(f.Login);
  a.MotDePasseModifiable = f.MotDePasseModifiable;
  a.TexteLibre = f.TexteLibre;
  a.AdministrateurPotentiel = f.AdministrateurPotentiel;
  // The form does not carry this mark, so it is set here after the clearing.
  a.Present = 1;
}

}  // namespace

void TSerializationTypeUtilisateur::Ecrire(IFormatter& f) { EcrireUtilisateur(*this, f); }
void TSerializationTypeUtilisateur::Lire(IFormatter& f) { LireUtilisateur(*this, f); }
void TSerializationTypeUtilisateurCrypte::Ecrire(IFormatter& f) { EcrireUtilisateur(*this, f); }
void TSerializationTypeUtilisateurCrypte::Lire(IFormatter& f) { LireUtilisateur(*this, f); }

// Genre travels as a small integer although the record keeps it in a byte, and the rights go as
// one fixed block, whatever the number granted.
void TSerializationTypeGroupeUtilisateursCrypte::Ecrire(IFormatter& f) {
  f.EcrireInteger(Numero);
  Nom.Serialiser(f, nullptr);
  f.EcrireSmallInt(Genre);
  f.EcrireTampon(Droits, sizeof Droits);
  EcrireOctet(f, DeconnexionAutomatique);
  f.EcrireInteger(DelaiDeconnexion);
}

void TSerializationTypeGroupeUtilisateursCrypte::Lire(IFormatter& f) {
  Numero = LireEntier(f);
  Nom.Deserialiser(f, nullptr);
  // Taken as it comes; its range is checked when the form becomes a record.
  f.LireSmallInt(Genre);
  f.LireTampon(Droits, sizeof Droits);
  DeconnexionAutomatique = LireOctet(f);
  DelaiDeconnexion = LireEntier(f);
}

// ---------------------------------------------------------------------------
// Converters

void UtilisateurEnForme(const TypeUtilisateur& a, TSerializationTypeUtilisateur& f) { UtilisateurVersForme(a, f); }

void UtilisateurEnFormeCryptee(const TypeUtilisateur& a, TSerializationTypeUtilisateurCrypte& f) {
  UtilisateurVersForme(a, f);
}

void GroupeEnFormeCryptee(const TypeGroupeUtilisateurs& a, TSerializationTypeGroupeUtilisateursCrypte& f) {
  f.Numero = a.Numero;
  PoserTexte(f.Nom, a.Nom.Chaine());
  f.Genre = a.Genre;
  // The rights start at 1, but the whole array is sent, so slot 0 needs a defined value.
  f.Droits[0] = 0;
  // One slot per right: a group holding rights 3 and 7 sends 1 in those two slots and 0 in the
  // others.
  for (std::uint32_t n = 1; n < 256; ++n) f.Droits[n] = a.Droits.Contient(n) ? 1 : 0;
  f.DeconnexionAutomatique = a.DeconnexionAutomatique;
  f.DelaiDeconnexion = a.DelaiDeconnexion;
}

void FormeEnUtilisateur(const TSerializationTypeUtilisateur& f, TypeUtilisateur& a) { FormeVersUtilisateur(f, a); }

void FormeCrypteeEnUtilisateur(const TSerializationTypeUtilisateurCrypte& f, TypeUtilisateur& a) {
  FormeVersUtilisateur(f, a);
}

void FormeCrypteeEnGroupe(const TSerializationTypeGroupeUtilisateursCrypte& f, TypeGroupeUtilisateurs& a) {
  // Also empties the set of rights, to which the loop below only adds.
  std::memset(&a, 0, sizeof a);
  a.Numero = f.Numero;
  a.Nom = f.Nom.GetValeur();
  // A kind beyond a byte would wrap, 256 into administration: it reads as
  // consultation, the kind with the fewest rights.
  a.Genre = f.Genre >= 0 && f.Genre <= 255 ? std::uint8_t(f.Genre) : std::uint8_t(GU_Consultation);
  // Only the exact value 1 grants a right; a slot holding 2 or 255 grants nothing, and slot 0 is
  // ignored.
  for (std::uint32_t n = 1; n < 256; ++n)
    if (f.Droits[n] == 1) a.Droits.Ajouter(n);
  a.DeconnexionAutomatique = f.DeconnexionAutomatique;
  a.DelaiDeconnexion = f.DelaiDeconnexion;
  a.Present = 1;
}

std::vector<std::uint8_t> OctetsFormeCryptee(const TypeUtilisateur& utilisateur, const TMotDePasse* motDePasse) {
  TSerializationTypeUtilisateurCrypte forme;
  UtilisateurEnFormeCryptee(utilisateur, forme);
  // Comes after the conversion, which empties the password. A null pointer leaves the code empty,
  // which stands for no new password.
  if (motDePasse) forme.MotDePasse.SetCode(motDePasse->Code());
  TFormatterUtilisateur formatter;
  forme.Ecrire(formatter);
  return formatter.Octets();
}

// Differs from the coded version only in that name, code and login are plain text; the password is
// still passed by its code.
std::vector<std::uint8_t> OctetsForme(const TypeUtilisateur& utilisateur, const TMotDePasse* motDePasse) {
  TSerializationTypeUtilisateur forme;
  UtilisateurEnForme(utilisateur, forme);
  if (motDePasse) forme.MotDePasse.SetCode(motDePasse->Code());
  TFormatterUtilisateur formatter;
  forme.Ecrire(formatter);
  return formatter.Octets();
}

// Group forms have no password, so the conversion is followed directly by the writing.
std::vector<std::uint8_t> OctetsFormeCryptee(const TypeGroupeUtilisateurs& groupe) {
  TSerializationTypeGroupeUtilisateursCrypte forme;
  GroupeEnFormeCryptee(groupe, forme);
  TFormatterGroupeUtilisateursCrypte formatter;
  forme.Ecrire(formatter);
  return formatter.Octets();
}
