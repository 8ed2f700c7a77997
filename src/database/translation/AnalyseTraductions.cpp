/*
 * Extracts keys and texts from marked-up chains and from resource-string maps by plain substring
 * search, and writes such maps. The map reader holds two independent cursors on one view, so calls
 * to Suivant and TexteDrc can alternate as long as names are asked in table order. EcrireDrc and
 * the reader share the padding, separators and escapes, so a change to one side needs the same
 * change to the other.
 */
#include "database/translation/AnalyseTraductions.h"

#include "kernel/texts/ConversionsTexte.h"
#include "kernel/texts/FragmentSgml.h"

void ParcourirChaines(std::string_view octets,
                      const std::function<void(const String& cle, const String& texteUtf8)>& routine) {
  static constexpr std::string_view kCle = "cle=\"";
  static constexpr std::string_view kFinCle = "\">";
  static constexpr std::string_view kFin = "</chaine>";
  std::size_t p = 0;
  for (;;) {
    std::size_t c = octets.find(kCle, p);
    if (c == std::string_view::npos) return;
    c += kCle.size();
    std::size_t fc = octets.find(kFinCle, c);
    if (fc == std::string_view::npos) return;
    std::size_t t = fc + kFinCle.size();
    std::size_t ft = octets.find(kFin, t);
    // A truncated entry ends the scan; those already handed to the routine stand.
    if (ft == std::string_view::npos) return;
    p = ft + kFin.size();

    // Without an entity table only the four markup entities are known.
    TNoeudTexteSgml noeud(nullptr, false);
    noeud.SetUtf8(String(octets.substr(c, fc - c)));
    const String cle = noeud.TexteDansPageDeCode(CP_WINDOWS_1252);
    noeud.SetUtf8(String(octets.substr(t, ft - t)));
    // Applied after the key has been taken, so only the text has its line breaks normalised.
    noeud.ConvertirRetoursChariot(RC_CRLF);
    routine(cle, noeud.TexteBrut());
  }
}

bool TAnalyseurDrc::Suivant(String& nom, std::int32_t& identifiant) {
  static constexpr std::string_view kDefine = "#define ";
  std::size_t d = texte_.find(kDefine, position_);
  if (d == std::string_view::npos) {
    position_ = texte_.size();
    return false;
  }
  std::size_t n = d + kDefine.size();
  std::size_t espace = texte_.find(' ', n);
  if (espace == std::string_view::npos) {
    position_ = texte_.size();
    return false;
  }
  nom = String(texte_.substr(n, espace - n));
  // Identifiers are written on five digits; a shorter one ends at its first non-digit.
  std::string_view chiffres = texte_.substr(espace + 1, 5);
  identifiant = 0;
  for (char ch : chiffres) {
    if (ch < '0' || ch > '9') break;
    identifiant = identifiant * 10 + (ch - '0');
  }
  // Skips the space, five digits and one more character, clamped to the end. In "#define A 00042"
  // followed by CR LF, the space is at 9 and the search resumes at 16, on the LF.
  position_ = std::min(texte_.size(), espace + 7);
  return true;
}

bool TAnalyseurDrc::TexteDrc(const String& nom, String& texte) {
  // The tab before and the comma behind make the whole name match: "A" is not found inside "M_A".
  const String motif = "\t" + nom + ",\t\"";
  std::size_t p = texte_.find(motif, table_);
  if (p == std::string_view::npos) return false;
  String r;
  std::size_t i = p + motif.size();
  for (; i < texte_.size() && texte_[i] != '"'; ++i) {
    char ch = texte_[i];
    if (ch == '\\' && i + 1 < texte_.size()) {
      // Taking the escaped character here keeps an escaped quote from ending the loop.
      char suivant = texte_[++i];
      r += suivant == 'r' ? '\r' : suivant == 'n' ? '\n' : suivant;
    } else {
      r += ch;
    }
  }
  table_ = std::min(texte_.size(), i + 1);
  texte = ConvertirRetoursChariot(r, RC_CRLF);
  return true;
}

String EcrireDrc(const std::vector<TEntreeDrc>& entrees) {
  String r = "/* Resource strings of the module */\r\n";
  for (const TEntreeDrc& e : entrees) {
    String ident = IntToStr(e.Identifiant);
    while (ident.size() < 5) ident = "0" + ident;
    r += "#define " + e.Nom + " " + ident + "\r\n";
  }
  r += "STRINGTABLE\r\nBEGIN\r\n";
  for (const TEntreeDrc& e : entrees) {
    r += "\t" + e.Nom + ",\t\"";
    for (char ch : e.Texte) {
      // A bare quote would end the text early when read back. TexteDrc undoes these escapes, but
      // returns a lone line feed as CR LF.
      switch (ch) {
        case '"': r += "\\\""; break;
        case '\\': r += "\\\\"; break;
        case '\r': r += "\\r"; break;
        case '\n': r += "\\n"; break;
        default: r += ch;
      }
    }
    r += "\"\r\n";
  }
  r += "END\r\n";
  return r;
}
