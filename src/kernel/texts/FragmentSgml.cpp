/*
 * Converts escaped text between a code page and Unicode so that characters outside the page
 * survive as references. Going to wide text, named entities become numeric, the page is converted,
 * and references of 128 and more become characters. Going back, characters the page cannot hold
 * become references, then entities where the table has a name. The UTF-8 overrides pass through
 * the wide ones. A text node escapes raw text before storing it.
 */
#include "kernel/texts/FragmentSgml.h"

#include <string_view>

VR_CLASSE_IMPL(TFragmentSgml)
VR_CLASSE_IMPL(TNoeudTexteSgml)

namespace {

template <class Ch>
std::basic_string<Ch> RemplacerTout(std::basic_string_view<Ch> texte, std::basic_string_view<Ch> ancien,
                                    std::basic_string_view<Ch> nouveau) {
  std::basic_string<Ch> r;
  r.reserve(texte.size());
  std::size_t debut = 0;
  for (std::size_t p = texte.find(ancien); p != texte.npos; p = texte.find(ancien, debut)) {
    r.append(texte.substr(debut, p - debut));
    r.append(nouveau);
    debut = p + ancien.size();
  }
  r.append(texte.substr(debut));
  return r;
}

String Remplacer(const String& texte, std::string_view ancien, std::string_view nouveau) {
  return RemplacerTout<char>(texte, ancien, nouveau);
}

WideString ReferenceDe(char16_t c) {
  String s = "&#" + std::to_string(unsigned(c)) + ";";
  return WideString(s.begin(), s.end());
}

// Numeric references of codes 128 and more become their characters; the
// answer tells whether a reference below 128 stayed. The references were
// checked by the named-to-numeric pass.
bool DecoderReferencesHautes(WideString& w) {
  bool resteBasse = false;
  WideString r;
  r.reserve(w.size());
  std::size_t debut = 0;
  for (std::size_t e = w.find(u"&#"); e != WideString::npos; e = w.find(u"&#", debut)) {
    std::size_t f = w.find(u';', e + 2);
    if (f == WideString::npos) break;
    std::uint32_t code = 0;
    bool valide = f > e + 2;
    for (std::size_t k = e + 2; valide && k < f; ++k) {
      valide = w[k] >= u'0' && w[k] <= u'9';
      code = code * 10 + std::uint32_t(w[k] - u'0');
      if (code > 0xFFFF) valide = false;
    }
    // References below 128 stay escaped, since decoding "&#60;" would put a real "<" into the
    // text.
    if (valide && code >= 128) {
      r.append(w, debut, e - debut);
      r += char16_t(code);
    } else {
      r.append(w, debut, f + 1 - debut);
      resteBasse = resteBasse || valide;
    }
    debut = f + 1;
  }
  r.append(w, debut);
  w.swap(r);
  return resteBasse;
}

}  // namespace

WideString TFragmentSgml::ConvertirAnsiVersWide(const String& texte, std::int32_t pageDeCode) {
  // With the HTML table, "&eacute;" becomes "&#233;" here and then the character 233, while
  // "&amp;" becomes "&#38;" and returns as "&amp;".
  WideString w = TChaineUnicode::AnsiVersWide(TEntitesSgml::NommeesVersNumeriques(entites_, texte), pageDeCode);
  // "&#38;" and the other markup references come back as their named entities.
  if (DecoderReferencesHautes(w)) w = TEntitesSgml::NumeriquesVersNommees(entites_, w);
  return w;
}

String TFragmentSgml::ConvertirWideVersAnsi(const WideString& texte, std::int32_t pageDeCode) {
  WideString w = texte;
  String t;
  // Each pass converts there and back and replaces the first character that did not survive by its
  // reference. That removes one non-ASCII character for good and adds only ASCII, so the loop
  // ends. In page 1252, code 937 becomes "&#937;", then "&Omega;" with the HTML table.
  for (;;) {
    t = TChaineUnicode::WideVersAnsi(w, pageDeCode);
    const WideString retour = TChaineUnicode::AnsiVersWide(t, pageDeCode);
    if (retour == w) break;
    std::size_t p = 0;
    while (p < w.size() && p < retour.size() && w[p] == retour[p]) ++p;
    // Nothing of w left to write as a reference, or a page that loses ASCII
    // itself, which references could not help.
    if (p >= w.size() || w[p] < 0x80) break;
    // Every later occurrence of the character goes in the same pass.
    const char16_t c = w[p];
    const WideString reference = ReferenceDe(c);
    WideString suite;
    for (std::size_t k = p; k < w.size(); ++k) {
      if (w[k] == c) suite += reference;
      else suite += w[k];
    }
    w.replace(p, WideString::npos, suite);
  }
  return TEntitesSgml::NumeriquesVersNommees(entites_, t);
}

String TFragmentSgml::ConvertirAnsiVersUtf8(const String& texte, std::int32_t pageDeCode) {
  return Utf16VersUtf8(ConvertirAnsiVersWide(texte, pageDeCode));
}

String TFragmentSgml::ConvertirUtf8VersAnsi(const String& texteUtf8, std::int32_t pageDeCode) {
  return ConvertirWideVersAnsi(Utf8VersUtf16(texteUtf8), pageDeCode);
}

String TFragmentSgml::TexteBrut() {
  String t = Remplacer(GetUtf8(), "&quot;", "\"");
  t = Remplacer(t, "&gt;", ">");
  t = Remplacer(t, "&lt;", "<");
  // "&amp;" comes last: done first, it would turn "&amp;lt;" into "&lt;" and then into "<".
  return Remplacer(t, "&amp;", "&");
}

String TFragmentSgml::TexteDansPageDeCode(std::int32_t pageDeCode) {
  // The raw text is no longer escaped, so it takes the class conversion, which reads and writes no
  // entities.
  return TChaineUnicode::Utf8VersAnsi(TexteBrut(), pageDeCode);
}

void TNoeudTexteSgml::SetTexte(std::int32_t pageDeCode, const String& texte) {
  SetChaine(pageDeCode, EchapperTexte(texte, echapperGuillemets_));
}

String TNoeudTexteSgml::EchapperTexte(const String& texte, bool echapperGuillemets) {
  // "&" goes first, or the "&" of a fresh "&lt;" would be escaped again into "&amp;lt;".
  String t = Remplacer(texte, "&", "&amp;");
  t = Remplacer(t, "<", "&lt;");
  t = Remplacer(t, ">", "&gt;");
  return echapperGuillemets ? Remplacer(t, "\"", "&quot;") : t;
}
