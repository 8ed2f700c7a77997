#pragma once
// The two text sources of the translation tables: the "CHAINES" resource of a
// language module, and the resource-string map of a module of the program.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/rtl/Chaine.h"

// Scans a "CHAINES" resource from the start: every cle="KEY">TEXT</chaine>
// gives the key (markup entities turned into characters, in Windows-1252)
// and the text (the same, kept in UTF-8, line breaks as CR LF), in order.
// Nothing else is read: element openings, other attributes, envelope and
// comments are passed over.
void ParcourirChaines(std::string_view octets,
                      const std::function<void(const String& cle, const String& texteUtf8)>& routine);

// Reads a resource-string map: "#define NAME IDENT" lines, then a string
// table of lines TAB NAME "," TAB "text". The string table is searched
// forward, in the order of the "#define " lines.
class TAnalyseurDrc {
 public:
  explicit TAnalyseurDrc(std::string_view texte) : texte_(texte) {}

  // The next "#define " line; false at the end. IDENT is the five characters
  // behind the name, read as a decimal number.
  bool Suivant(String& nom, std::int32_t& identifiant);
  // The name's text in the string table, from the working position on, its
  // escapes resolved and its line breaks as CR LF; false when the name is not
  // found there (the position does not move).
  bool TexteDrc(const String& nom, String& texte);

 private:
  std::string_view texte_;
  std::size_t position_ = 0;  // of the "#define " lines
  std::size_t table_ = 0;     // of the string table
};

// One resource string of a module's map.
struct TEntreeDrc {
  String Nom;
  std::int32_t Identifiant = 0;
  String Texte;
};

// The map of a module's resource strings, in the form TAnalyseurDrc reads.
String EcrireDrc(const std::vector<TEntreeDrc>& entrees);
