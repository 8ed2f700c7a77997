#include "network/users/FormesUtilisateurs.h"

#include <cstring>

VR_CLASSE_IMPL(TFormatterStrict)
VR_CLASSE_IMPL(TFormatterUtilisateur)
VR_CLASSE_IMPL(TFormatterGroupeUtilisateursCrypte)

// ---------------------------------------------------------------------------
// Formatters

TFormatterStrict::TFormatterStrict(const std::uint8_t* octets, std::size_t taille)
    : TBinaryFormatter(nullptr, false) {
  if (taille > 0) Flux().Write(octets, std::int32_t(taille));
  Flux().SetPosition(0);
}

std::int32_t TFormatterStrict::EcrireOctets(const void* donnees, std::int32_t n) {
  const std::int32_t ecrits = TBinaryFormatter::EcrireOctets(donnees, n);
  if (ecrits != std::max(n, 0)) throw EWriteError("Erreur d'écriture du flux"_cp);
  return ecrits;
}

std::int32_t TFormatterStrict::LireOctets(void* destination, std::int32_t n) {
  const std::int32_t lus = TBinaryFormatter::LireOctets(destination, n);
  if (lus != std::max(n, 0)) throw EReadError("Erreur de lecture du flux");
  return lus;
}

std::int32_t TFormatterStrict::LireString(String& valeur) {
  // The plain reader takes what is left of a string announced longer than
  // the stream and only flags it.
  const std::int32_t l = TBinaryFormatter::LireString(valeur);
  if (l < 0 || LectureEchouee()) throw EReadError("Erreur de lecture du flux");
  return l;
}

std::vector<std::uint8_t> TFormatterStrict::Octets() {
  const auto* memoire = Memoire();
  return std::vector<std::uint8_t>(memoire, memoire + Taille());
}

// ---------------------------------------------------------------------------
// Forms

namespace {

void EcrireOctet(IFormatter& f, std::uint8_t v) { f.EcrireByte(v); }
std::uint8_t LireOctet(IFormatter& f) {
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

}  // namespace

void TSerializationTypeUtilisateur::Ecrire(IFormatter& f) {
  f.EcrireInteger(Numero);
  f.EcrireString(Nom);
  f.EcrireString(Code);
  f.EcrireString(Login);
  MotDePasse.Serialiser(f, nullptr);
  EcrireOctet(f, MotDePasseModifiable);
  f.EcrireString(TexteLibre);
  EcrireOctet(f, AdministrateurPotentiel);
}

void TSerializationTypeUtilisateur::Lire(IFormatter& f) {
  Numero = LireEntier(f);
  Nom = LireChaine(f);
  Code = LireChaine(f);
  Login = LireChaine(f);
  MotDePasse.Deserialiser(f, nullptr);
  MotDePasseModifiable = LireOctet(f);
  TexteLibre = LireChaine(f);
  AdministrateurPotentiel = LireOctet(f);
}

void TSerializationTypeUtilisateurCrypte::Ecrire(IFormatter& f) {
  f.EcrireInteger(Numero);
  Nom.Serialiser(f, nullptr);
  Code.Serialiser(f, nullptr);
  Login.Serialiser(f, nullptr);
  MotDePasse.Serialiser(f, nullptr);
  EcrireOctet(f, MotDePasseModifiable);
  f.EcrireString(TexteLibre);
  EcrireOctet(f, AdministrateurPotentiel);
}

void TSerializationTypeUtilisateurCrypte::Lire(IFormatter& f) {
  Numero = LireEntier(f);
  Nom.Deserialiser(f, nullptr);
  Code.Deserialiser(f, nullptr);
  Login.Deserialiser(f, nullptr);
  MotDePasse.Deserialiser(f, nullptr);
  MotDePasseModifiable = LireOctet(f);
  TexteLibre = LireChaine(f);
  AdministrateurPotentiel = LireOctet(f);
}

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
  f.LireSmallInt(Genre);
  f.LireTampon(Droits, sizeof Droits);
  DeconnexionAutomatique = LireOctet(f);
  DelaiDeconnexion = LireEntier(f);
}

// ---------------------------------------------------------------------------
// Converters

void UtilisateurEnForme(const TypeUtilisateur& a, TSerializationTypeUtilisateur& f) {
  f.Numero = a.Numero;
  f.Nom = a.Nom.Chaine();
  f.Code = a.Code.Chaine();
  f.Login = a.Login.Chaine();
  f.MotDePasse.SetCode(String());
  f.MotDePasseModifiable = a.MotDePasseModifiable;
  f.TexteLibre = a.TexteLibre.Chaine();
  f.AdministrateurPotentiel = a.AdministrateurPotentiel;
}

void UtilisateurEnFormeCryptee(const TypeUtilisateur& a, TSerializationTypeUtilisateurCrypte& f) {
  f.Numero = a.Numero;
  // The record's texts fit the coded form (32 characters at most).
  f.Nom.SetCode(TLogin(a.Nom.Chaine()).Code());
  f.Code.SetCode(TLogin(a.Code.Chaine()).Code());
  f.Login.SetCode(TLogin(a.Login.Chaine()).Code());
  f.MotDePasse.SetCode(String());
  f.MotDePasseModifiable = a.MotDePasseModifiable;
  f.TexteLibre = a.TexteLibre.Chaine();
  f.AdministrateurPotentiel = a.AdministrateurPotentiel;
}

void GroupeEnFormeCryptee(const TypeGroupeUtilisateurs& a, TSerializationTypeGroupeUtilisateursCrypte& f) {
  f.Numero = a.Numero;
  f.Nom.SetCode(TLogin(a.Nom.Chaine()).Code());
  f.Genre = a.Genre;
  f.Droits[0] = 0;
  for (std::uint32_t n = 1; n < 256; ++n) f.Droits[n] = a.Droits.Contient(n) ? 1 : 0;
  f.DeconnexionAutomatique = a.DeconnexionAutomatique;
  f.DelaiDeconnexion = a.DelaiDeconnexion;
}

void FormeEnUtilisateur(const TSerializationTypeUtilisateur& f, TypeUtilisateur& a) {
  std::memset(&a, 0, sizeof a);
  a.Numero = f.Numero;
  a.Nom = f.Nom;
  a.Code = f.Code;
  a.Login = f.Login;
  a.MotDePasseModifiable = f.MotDePasseModifiable;
  a.TexteLibre = f.TexteLibre;
  a.AdministrateurPotentiel = f.AdministrateurPotentiel;
  a.Present = 1;
}

void FormeCrypteeEnUtilisateur(const TSerializationTypeUtilisateurCrypte& f, TypeUtilisateur& a) {
  std::memset(&a, 0, sizeof a);
  a.Numero = f.Numero;
  a.Nom = f.Nom.GetValeur();
  a.Code = f.Code.GetValeur();
  a.Login = f.Login.GetValeur();
  a.MotDePasseModifiable = f.MotDePasseModifiable;
  a.TexteLibre = f.TexteLibre;
  a.AdministrateurPotentiel = f.AdministrateurPotentiel;
  a.Present = 1;
}

void FormeCrypteeEnGroupe(const TSerializationTypeGroupeUtilisateursCrypte& f, TypeGroupeUtilisateurs& a) {
  std::memset(&a, 0, sizeof a);
  a.Numero = f.Numero;
  a.Nom = f.Nom.GetValeur();
  // A kind beyond a byte would wrap, 256 into administration: it reads as
  // consultation, the kind with the fewest rights.
  a.Genre = f.Genre >= 0 && f.Genre <= 255 ? std::uint8_t(f.Genre) : std::uint8_t(GU_Consultation);
  for (std::uint32_t n = 1; n < 256; ++n)
    if (f.Droits[n] == 1) a.Droits.Ajouter(n);
  a.DeconnexionAutomatique = f.DeconnexionAutomatique;
  a.DelaiDeconnexion = f.DelaiDeconnexion;
  a.Present = 1;
}
