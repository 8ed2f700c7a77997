// The text routines over text from outside, the first byte picking which:
// Format with a fixed set of arguments, line breaks and wrapping, numbers in
// text, HTML entities, hexadecimal forms and the Internet coding, coded
// values and the code-page conversions. Each form that has a way back must
// come back to the text it started from.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "Commun.h"
#include "kernel/coding/Codage.h"
#include "kernel/coding/CrypterInternet.h"
#include "kernel/texts/ConversionsTexte.h"
#include "kernel/texts/EntitesSgml.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"

namespace {

void Formater(const String& format) {
  const String chaine = "chaîne"_cp;
  try {
    Format(format, {42, chaine, 3.25, -7LL, static_cast<const void*>(&chaine), 'c', 1234567.891, -1});
  } catch (const EConvertError&) {
  }
}

void RetoursChariot(const String& texte, std::int32_t largeur) {
  for (std::uint8_t genre = 0; genre <= 5; ++genre) {
    ConvertirRetoursChariot(texte, genre);
    CouperLignes(texte, largeur, genre);
  }
}

void Nombres(String texte) {
  TMethodesConversionChaine::ChaineEnEntier(texte);
  const String separateur = texte.substr(0, texte.size() % 3);
  std::size_t tours = 0;
  while (!texte.empty()) {
    TMethodesConversionChaine::Decouper(texte, separateur);
    if (separateur.empty()) break;
    if (++tours > 1u << 20) fuzz::Echec("cutting does not move on");
  }
}

void Entites(const String& texte) {
  const TEntitesHtml* table = TEntitesHtml::ParDefaut();
  try {
    const String numeriques = table->NommeesVersNumeriques(texte);
    // The numeric form holds no named entity left, so a second pass keeps it.
    if (table->NommeesVersNumeriques(numeriques) != numeriques) fuzz::Echec("named entities left after the pass");
  } catch (const EConvertError&) {
  }
  try {
    TEntitesSgml::NommeesVersNumeriques(nullptr, texte);
  } catch (const EConvertError&) {
  }
  // An invalid or unterminated numeric reference raises as well.
  try {
    table->NumeriquesVersNommees(texte);
  } catch (const EConvertError&) {
  }
  try {
    table->NumeriquesVersNommees(Cp1252VersUtf16(texte));
  } catch (const EConvertError&) {
  }
}

void CodageInternet(const String& texte, std::uint8_t largeur) {
  if (HexaEnChaine(ChaineEnHexa(texte)) != texte) fuzz::Echec("hexadecimal does not come back");
  EstHexa(texte);
  try {
    HexaEnChaine(texte);
  } catch (const EConvertError&) {
  }
  try {
    HexaEnEntier(texte);
  } catch (const EConvertError&) {
  }
  // A hundred rounds of AES per call: the second byte says whether to decode
  // (bit 1) and whether to go both ways (bit 0), so that most inputs stay fast.
  if (largeur & 2) CrypterInternet(texte.substr(0, 256), false);
  Deballer(texte, "cle");
  const String court = texte.substr(0, 24);
  if ((largeur & 1) && CrypterInternet(CrypterInternet(court, true), false) != court)
    fuzz::Echec("the Internet coding does not come back");
  if (Deballer(Emballer(court, "cle"), "cle") != court) fuzz::Echec("the wrapping does not come back");
}

void ValeursCodees(const String& texte) {
  TMotDePasse motDePasse{String()};
  TLogin login{String()};
  motDePasse.Decoder(texte);
  login.Decoder(texte);
  // The coded form ends the value at its first NUL: only values without one come back.
  const String court = texte.substr(0, std::min(texte.find('\0'), std::size_t(12)));
  if (motDePasse.Decoder(motDePasse.Coder(court, String())) != court) fuzz::Echec("a password does not come back");
}

void Conversions(const String& texte) {
  const String utf8 = Cp1252VersUtf8(texte);
  Utf8VersCp1252(texte);
  Utf16VersCp1252(Cp1252VersUtf16(texte));
  Utf16VersUtf8(Cp1252VersUtf16(texte));
  if (Utf8VersCp1252(utf8) != texte) fuzz::Echec("Windows-1252 through UTF-8 does not come back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  fuzz::DemarrerModules();
  if (taille < 2) return 0;
  const String texte(reinterpret_cast<const char*>(donnees + 2), taille - 2);
  switch (donnees[0] % 7) {
    case 0: Formater(texte); break;
    case 1: RetoursChariot(texte, std::int8_t(donnees[1])); break;
    case 2: Nombres(texte); break;
    case 3: Entites(texte); break;
    case 4: CodageInternet(texte, donnees[1]); break;
    case 5: ValeursCodees(texte); break;
    default: Conversions(texte); break;
  }
  return 0;
}
