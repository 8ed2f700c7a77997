/*
 * Codes short clear texts into a form of bounded length and back; streams carry only the coded
 * form. Coder derives a header from the key and the clock, adds the value and filler, and has
 * TEncryption::Crypter cipher all that follows the header under it. Decoder makes the same call
 * again and drops the filler. Capacity and default key come from virtual methods, which TLogin
 * overrides.
 */
#include "kernel/coding/Codage.h"

#include <cmath>
#include <cstring>

#include "kernel/coding/Encryption.h"
#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "kernel/coding/ReglagesCodage.h"
#include "kernel/parameters/Resultat.h"
#include "platform/loop/Horloge.h"
#include "platform/rtl/Collation.h"
#include "platform/rtl/Format.h"


VR_CLASSE_IMPL(TCustomCodage, VR_INTERFACE(TCustomCodage, IComparable))
VR_CLASSE_IMPL(TMotDePasse)
VR_CLASSE_IMPL(TLogin)

namespace {
String TexteTropLong(std::size_t longueur) {
  return Format("La valeur codée ne peut dépasser %d caractères"_cp, {int(longueur)});
}
}  // namespace

TCustomCodage::TCustomCodage(const String& valeur) { code_ = Coder(valeur, String()); }

TErreur* TCustomCodage::ControlerValeur(const String& valeur) const {
  const auto longueur = std::size_t(Longueur());
  if (valeur.size() <= longueur) return nullptr;
  return new TErreur(Format("%s.SetValeur : "_cp, {ClassName()}) + TexteTropLong(longueur));
}

TErreur* TCustomCodage::SetValeur(const String& valeur) {
  if (TErreur* erreur = ControlerValeur(valeur)) return erreur;
  code_ = Coder(valeur, String());
  return nullptr;
}

String TCustomCodage::CleParDefaut() const { return ReglagesCodage().CleCodage; }

String TCustomCodage::Coder(const String& valeur, const String& cle) const {
  const auto longueur = std::size_t(Longueur());
  if (valeur.size() > longueur) throw ECodageTropLong(TexteTropLong(longueur));
  String k = cle.empty() ? CleParDefaut() : cle;
  if (k.size() < 4) k.resize(4, '0');
  const double t = Now();
  char octetsT[sizeof t];
  std::memcpy(octetsT, &t, sizeof t);
  String copie = k;
  // Four bytes of the clock value go in front as the cipher key. The four characters after them,
  // taken from the key, come out ciphered and become the header, so it varies with time.
  copie.replace(0, 4, octetsT, 4);
  const String entete = TEncryption::Crypter(copie + k, 4).substr(4, 4);
  const String jour = IntToStr(std::int64_t(std::trunc(t)));
  const String date = IntToStr(std::int64_t(std::floor(t)));
  String corps = entete + valeur + '\0' + jour + date + jour + jour + jour + date;
  // With a capacity of 12, "abc" is followed by the zero and 8 filler digits. A 12-character value
  // loses even the zero here, and Decoder then takes everything after the header.
  if (corps.size() > longueur + 4) corps.resize(longueur + 4);
  return TEncryption::Crypter(corps, 4);
}

String TCustomCodage::Decoder(const String& code) const {
  if (code.empty()) return String();
  const String clair = TEncryption::Crypter(code, 4);
  if (clair.size() <= 4) return String();
  const auto fin = clair.find('\0', 4);
  return clair.substr(4, fin == String::npos ? String::npos : fin - 4);
}

void TCustomCodage::Ecrire(IFormatter& formatter, const TClass* mode) {
  TCustomSerializable::Ecrire(formatter, mode);
  formatter.EcrireCardinal(std::uint32_t(code_.size()));
  if (!code_.empty()) formatter.EcrireTampon(code_.data(), std::int32_t(code_.size()));
}

void TCustomCodage::Lire(IFormatter& formatter, const TClass* mode) {
  TCustomSerializable::Lire(formatter, mode);
  std::uint32_t n = 0;
  code_.clear();
  if (formatter.LireCardinal(n) != 4 || n == 0) return;
  // A length beyond what the stream still holds is damaged data.
  if (std::int64_t(n) > formatter.Taille() - formatter.Position())
    throw EReadError("Erreur de lecture du flux");
  String code(n, '\0');
  if (formatter.LireTampon(code.data(), std::int32_t(n)) != std::int32_t(n))
    throw EReadError("Erreur de lecture du flux");
  // Assigned only after a full read: code_ was emptied earlier, so a failed read leaves it empty.
  code_ = std::move(code);
}

// Two codings of one value can differ, so the decoded texts are compared; an object of another
// class counts as an empty text.
std::int8_t TCustomCodage::Comparer(TObject* autre, std::intptr_t) {
  const auto* codage = dynamic_cast<TCustomCodage*>(autre);
  return ComparerTexteLocale(GetValeur(), codage ? codage->GetValeur() : String(), TTriTexte::Mots, TCasse::Comptee);
}

// Virtual calls made while the base is being constructed would use TCustomCodage's capacity of 12
// and its key. The blank base constructor avoids that, and coding here applies TLogin's own.
TLogin::TLogin(const String& valeur) : TCustomCodage(TVierge{}) { code_ = Coder(valeur, String()); }

String TLogin::CleParDefaut() const { return ReglagesCodage().CleLogin; }

void InitialiserCodage() {
  LireReglagesCodageEnvironnement();
  TNombreAleatoire::Initialiser(String());
  EnregistrerClasse(TCustomCodage::Classe());
}
