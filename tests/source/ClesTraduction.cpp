// Every text the program shows goes through a translation key; a key that
// the shipped language module lacks shows an empty text (a default site
// with no name, a wait caption reading " Lycee"). This finds every key the
// code uses and looks each one up in the module that ships with the program.
//
// A key is found in the code as
//   - the literal first argument of a translation routine (Traduire,
//     TraduireCle, TexteCle, or a local helper named Texte or traduire);
//   - any other literal of the key families the module holds (the names
//     beginning with Sup, net, Vcl, Groupe, Autorisation or Ecr followed by
//     a capital), which a routine picks by case or keeps in a constant;
// except the names of module records ({"SupCivilite", &Initialiser...}) and
// the prefix a family of keys is recognised by (kPrefixe...).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Litteral {
  std::string texte;
  std::size_t debut, fin;  // of the quotes
  int ligne;
};

// The code with its comments blanked (lines kept), and its plain string
// literals.
std::vector<Litteral> Litteraux(const std::string& source, std::string& code) {
  code = source;
  std::vector<Litteral> litteraux;
  int ligne = 1;
  const std::size_t n = code.size();
  for (std::size_t i = 0; i < n;) {
    const char c = code[i];
    if (c == '\n') {
      ++ligne;
      ++i;
    } else if (c == '/' && i + 1 < n && code[i + 1] == '/') {
      while (i < n && code[i] != '\n') code[i++] = ' ';
    } else if (c == '/' && i + 1 < n && code[i + 1] == '*') {
      while (i + 1 < n && !(code[i] == '*' && code[i + 1] == '/')) {
        if (code[i] == '\n') ++ligne;
        else code[i] = ' ';
        ++i;
      }
      if (i + 1 < n) code[i] = code[i + 1] = ' ';
      i += 2;
    } else if (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(code[i - 1])))) {
      for (++i; i < n && code[i] != '\''; ++i)
        if (code[i] == '\\') ++i;
      ++i;
    } else if (c == '"' && !(i > 0 && code[i - 1] == 'R')) {
      Litteral l{std::string(), i, 0, ligne};
      for (++i; i < n && code[i] != '"'; ++i) {
        if (code[i] == '\\') l.texte += code[i++];
        l.texte += code[i];
      }
      l.fin = i++;
      litteraux.push_back(l);
    } else {
      ++i;
    }
  }
  return litteraux;
}

std::set<std::string> ClesDuCode(const std::string& source, const std::string& nom,
                                 std::map<std::string, std::string>* ou = nullptr) {
  static const std::regex appel(R"(\b(Traduire|TraduireCle|TexteCle|Texte|traduire)\s*\(\s*$)");
  static const std::regex famille(R"(^(Sup|net|Vcl|Groupe|Autorisation|Ecr)[A-Za-z]*[A-Z][A-Za-z0-9_/.]*$)");
  static const std::regex enregistrementModule(R"(^\s*,\s*(&|nullptr))");
  static const std::regex prefixe(R"(kPrefixe\w*\s*=\s*$)");
  std::string code;
  std::set<std::string> cles;
  for (const Litteral& l : Litteraux(source, code)) {
    const std::string avant = code.substr(l.debut > 80 ? l.debut - 80 : 0, l.debut > 80 ? 80 : l.debut);
    const std::string apres = code.substr(l.fin + 1, 20);
    bool cle = std::regex_search(avant, appel) && !l.texte.empty();
    if (!cle && std::regex_match(l.texte, famille))
      cle = !std::regex_search(apres, enregistrementModule) && !std::regex_search(avant, prefixe);
    if (cle) {
      cles.insert(l.texte);
      if (ou) ou->emplace(l.texte, nom + ":" + std::to_string(l.ligne));
    }
  }
  return cles;
}

// The keys of the shipped module, as written in its file.
std::set<std::string> ClesDuModule() {
  std::ifstream f(fs::path(VR_SOURCE_DIR) / "data/langues/Francais.xml", std::ios::binary);
  std::stringstream contenu;
  contenu << f.rdbuf();
  const std::string texte = contenu.str();
  std::set<std::string> cles;
  static const std::regex chaine(R"re(<chaine cle="([^"]+)">[^<]+</chaine>)re");
  for (auto it = std::sregex_iterator(texte.begin(), texte.end(), chaine); it != std::sregex_iterator(); ++it)
    cles.insert((*it)[1]);
  return cles;
}

TEST(ClesTraduction, LeCollecteurTrouveChaqueFormeDUsageEtLaisseLesNomsDeModules) {
  const std::string source = R"(
    const String a = TraduireCle("SupUn");  // "SupCommentaire"
    const String b = Traduire(
        "netDeux", 0);
    /* "SupBloc" */ auto c = Texte("CleLibre");
    switch (x) { case 1: return "VclTrois"; }
    inline constexpr const char* kCleQuatre = "SupEtatQuatre";
    inline constexpr const char* kPrefixeCle = "SupTraitement";
    const TModule kModules[] = {{"SupCivilite", &Initialiser, nullptr}, {"SupBaseVR", nullptr, nullptr}};
    Journal("Fichier.txt"); Registre("ProfilServeur");
  )";
  EXPECT_EQ(ClesDuCode(source, "essai"),
            (std::set<std::string>{"SupUn", "netDeux", "CleLibre", "VclTrois", "SupEtatQuatre"}));
}

TEST(ClesTraduction, ChaqueCleDuCodeEstDansLeModuleDeLangueLivre) {
  const std::set<std::string> module = ClesDuModule();
  ASSERT_FALSE(module.empty());
  std::map<std::string, std::string> ou;
  std::size_t trouvees = 0;
  for (const char* racine : {"src", "tools"}) {
    for (const auto& entree : fs::recursive_directory_iterator(fs::path(VR_SOURCE_DIR) / racine)) {
      const auto ext = entree.path().extension();
      if (ext != ".cpp" && ext != ".h") continue;
      std::ifstream f(entree.path(), std::ios::binary);
      std::stringstream contenu;
      contenu << f.rdbuf();
      trouvees += ClesDuCode(contenu.str(), fs::relative(entree.path(), VR_SOURCE_DIR).string(), &ou).size();
    }
  }
  // The collector reaches the code at all.
  EXPECT_GT(trouvees, 100u);
  for (const auto& [cle, lieu] : ou) EXPECT_TRUE(module.count(cle)) << cle << " (" << lieu << ") is not in Francais.xml";
}

}  // namespace
