// Text is 1252 bytes everywhere; a UTF-8 literal slipped into the code would
// put the wrong bytes on disk and on the wire. Non-ASCII literals must carry _cp.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Reads C++ sources as raw bytes and reports the line where each offending literal starts.
// LignesFautives makes a single pass, stepping over comments and handling raw strings apart from
// ordinary literals, since their ends are found differently. One test tries it on small samples,
// the other runs it over the source folders and gathers a Faute per hit before reporting.
struct Faute {
  std::string fichier;
  int ligne;
};

// Scans C++ source for string and character literals holding a non-ASCII
// byte that are not followed by the _cp suffix.
std::vector<int> LignesFautives(const std::string& texte) {
  std::vector<int> fautes;
  int ligne = 1;
  std::size_t i = 0, n = texte.size();
  // Every move that may cross a line end goes through here, which keeps ligne in step with i. It
  // stops at the end of the text, so asking for too much is harmless.
  auto avancer = [&](std::size_t k) {
    for (std::size_t j = 0; j < k && i < n; ++j, ++i)
      if (texte[i] == '\n') ++ligne;
  };
  while (i < n) {
    char c = texte[i];
    if (c == '/' && i + 1 < n && texte[i + 1] == '/') {
      while (i < n && texte[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && texte[i + 1] == '*') {
      avancer(2);
      while (i + 1 < n && !(texte[i] == '*' && texte[i + 1] == '/')) avancer(1);
      avancer(2);
    } else if (c == 'R' && i + 1 < n && texte[i + 1] == '"' &&
               (i == 0 || !(std::isalnum(static_cast<unsigned char>(texte[i - 1])) || texte[i - 1] == '_') ||
                texte[i - 1] == '8' || texte[i - 1] == 'u' || texte[i - 1] == 'U' || texte[i - 1] == 'L')) {
      std::size_t paren = texte.find('(', i + 2);
      // The delimiter lies between the quote and the parenthesis: R"re(x)re" ends at )re", and
      // quotes or backslashes before that mean nothing.
      std::string fin = ")" + texte.substr(i + 2, paren - i - 2) + "\"";
      std::size_t f = texte.find(fin, paren);
      // Kept before advancing, as a raw string can span lines and the report names its first one.
      int debut = ligne;
      bool nonAscii = false;
      for (std::size_t j = i; j < f; ++j) nonAscii |= static_cast<unsigned char>(texte[j]) >= 0x80;
      avancer(f + fin.size() - i);
      if (nonAscii && texte.compare(i, 3, "_cp") != 0) fautes.push_back(debut);
    } else if (c == '"' || (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(texte[i - 1]))))) {
      int debut = ligne;
      bool nonAscii = false;
      avancer(1);
      while (i < n && texte[i] != c) {
        // Skips the backslash so that the next two lines consume the escaped character; an escaped
        // quote thus does not end the literal.
        if (texte[i] == '\\') avancer(1);
        nonAscii |= static_cast<unsigned char>(texte[i]) >= 0x80;
        avancer(1);
      }
      avancer(1);
      if (nonAscii && texte.compare(i, 3, "_cp") != 0) fautes.push_back(debut);
    } else {
      avancer(1);
    }
  }
  return fautes;
}

TEST(LitterauxNonAscii, LeDetecteurVoitUnLitteralSansSuffixe) {
  // The accents are written as hex escapes because this file is itself scanned by the test below.
  EXPECT_EQ(LignesFautives("auto a = \"\xC3\xA9l\xC3\xA9ment\";\n"), std::vector<int>{1});
  EXPECT_EQ(LignesFautives("auto a = \"x\";\nauto b = '\xC3\xA9';\n"), std::vector<int>{2});
  EXPECT_TRUE(LignesFautives("auto a = \"\xC3\xA9l\xC3\xA9ment\"_cp;\n").empty());
  // A lone quote in a comment and the digit separator in 0x1'000 must not open a literal.
  EXPECT_TRUE(LignesFautives("// \xC3\xA9t\xC3\xA9 \"\n/* \xC3\xA9 ' */ int x = 0x1'000;\n").empty());
  EXPECT_TRUE(LignesFautives("auto a = \"\\\"\xC3\xA9\"_cp;\n").empty());
}

TEST(LitterauxNonAscii, AucunLitteralNonAsciiSansSuffixeCp) {
  std::vector<Faute> fautes;
  for (const char* racine : {"src", "tests", "tools", "bench"}) {
    fs::path dossier = fs::path(VR_SOURCE_DIR) / racine;
    if (!fs::exists(dossier)) continue;
    for (const auto& entree : fs::recursive_directory_iterator(dossier)) {
      auto ext = entree.path().extension();
      if (ext != ".cpp" && ext != ".h") continue;
      // Binary mode hands the bytes to the scanner unchanged.
      std::ifstream f(entree.path(), std::ios::binary);
      std::stringstream contenu;
      contenu << f.rdbuf();
      for (int ligne : LignesFautives(contenu.str())) fautes.push_back({entree.path().string(), ligne});
    }
  }
  for (const auto& f : fautes) ADD_FAILURE() << f.fichier << ":" << f.ligne << ": non-ASCII literal without _cp";
}

}  // namespace
