// Writes the seed inputs of the fuzz targets with our own writers, one file
// per seed, under <folder>/<target>/. Each seed starts with the selector
// byte its target reads first.
//   fuzz_graines <folder> [prefix...]
// With prefixes, only the seeds whose "<target>/<name>" starts with one of
// them are written (the others, and the inputs runs found, stay as they are):
// "fichiers/Cours-" for the files of one table, "commandes/" for every
// command seed.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Commandes.h"
#include "Commun.h"
#include "Session.h"
#include "TablesPlanning.h"
#include "database/ModulesDatabase.h"
#include "planning/tables/GroupeDeSalles.h"
#include "planning/placement/ModificationPeriode.h"
#include "planning/placement/ModificationPresence.h"
#include "database/translation/AnalyseTraductions.h"
#include "kernel/arrays/Arrays.h"
#include "kernel/coding/Codage.h"
#include "kernel/coding/CrypterInternet.h"
#include "kernel/parameters/Arbre.h"
#include "kernel/parameters/Parametres.h"
#include "kernel/parameters/Resultat.h"
#include "kernel/texts/EntitesSgml.h"
#include "network/sessions/SvServeur.h"
#include "network/transport/CommunicationIp.h"
#include "network/transport/CommunicationTcpClient.h"
#include "network/ModulesNetwork.h"
#include "platform/registry/Magasin.h"
#include "platform/xml/DocumentXml.h"

namespace {

// Set once by main before any writer runs. Its parent folder must exist, because Ecrire makes one
// level at a time.
std::string g_racine;
// Empty means that every seed is written.
std::vector<std::string> g_prefixes;

// Both forms of Ecrire end here, so the prefix filter and the write check apply to each seed,
// whatever routine built it.
void Ecrire(const std::string& cible, const std::string& nom, const fuzz::Octets& octets) {
  const std::string chemin = cible + "/" + nom;
  // The filter works on finished seeds: a writer builds its bytes even when the file is then
  // skipped. The test comes before the folders are made, so a target with no matching seed gets no
  // folder.
  if (!g_prefixes.empty() &&
      std::none_of(g_prefixes.begin(), g_prefixes.end(), [&](const std::string& p) { return chemin.starts_with(p); }))
    return;
  // The results of mkdir are ignored because the folders usually exist from an earlier run. A
  // folder that really is missing shows up as a failed stream below.
  const std::string dossier = g_racine + "/" + cible;
  ::mkdir(g_racine.c_str(), 0755);
  ::mkdir(dossier.c_str(), 0755);
  // Truncation matters when a seed gets shorter: the tail of the former file would otherwise stay
  // behind it.
  std::ofstream f(dossier + "/" + nom, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(octets.data()), std::streamsize(octets.size()));
  // A failed open leaves the stream in error too, so this single test covers both the open and the
  // write.
  if (!f) fuzz::Echec("seed not written");
}

// Builds the common form of a seed, one selector byte and then the text exactly as given, with no
// length and no terminator.
void Ecrire(const std::string& cible, const std::string& nom, std::uint8_t selecteur, std::string_view texte) {
  // The braces make a vector of one byte holding the selector; parentheses would make that many
  // zero bytes instead.
  fuzz::Octets o{selecteur};
  o.insert(o.end(), texte.begin(), texte.end());
  Ecrire(cible, nom, o);
}

// --- objects, through both formatters
void Objet(const std::string& nom, TObject* objet) {
  // The same object is written once by each formatter. The first byte records which one, 0 for
  // plain and 1 for the one with sizes, so that a reader can choose the matching kind.
  for (bool avecTaille : {false, true}) {
    auto f = fuzz::Formatteur(avecTaille);
    f->EcrireObjet(objet, nullptr);
    fuzz::Octets o{std::uint8_t(avecTaille ? 1 : 0)};
    const fuzz::Octets c = fuzz::Contenu(*f);
    o.insert(o.end(), c.begin(), c.end());
    Ecrire("objets", nom + (avecTaille ? "-taille" : "-binaire"), o);
  }
}

// The seeds go from the absent object to nested ones. Each object is finished before it is passed
// to Objet, which writes it at once and keeps no copy.
void Objets() {
  Objet("nil", nullptr);
  TArrayOfInteger entiers(4, true, false, false);
  // A negative value and the largest signed 32-bit value stand among small ones, to cover the sign
  // bit and the upper bytes.
  for (int v : {3, -1, 7, 0x7FFFFFFF}) entiers.Ajouter(v);
  Objet("entiers", &entiers);
  TPagedArrayOfString chaines(2, true, false, false);
  const String accentue = "élève"_cp;  // named: clang 14 crashes on it after a temporary in a braced list
  // The last string is empty, so the stream also holds an element with no characters.
  for (const String& v : {String("un"), accentue, String()}) chaines.Ajouter(v);
  Objet("chaines-paginees", &chaines);
  TFixedArrayOfDouble flottants(4, true, false, false);
  for (double v : {0.5, -2.25}) flottants.Ajouter(v);
  Objet("flottants-fixes", &flottants);
  // The third argument is true here, unlike the other arrays of this routine. The elements are
  // made with new and this routine does not delete them.
  TArrayOfTObject objets(4, true, true, false);
  auto* p = new TParametreInteger("entier");
  p->SetValeur(12);
  objets.Ajouter(p);
  auto* s = new TParametreString("texte");
  s->SetValeur("valeur");
  objets.Ajouter(s);
  Objet("objets", &objets);
  TParametreWideString large("large");
  large.SetValeur(u"texte large");
  Objet("parametre-large", &large);
  TParametreDuree duree("duree");
  TypeDureeStockee d;
  d.DepuisDouble(1.5);
  duree.SetValeur(d);
  Objet("parametre-duree", &duree);
  TErreur erreur("échec"_cp);
  erreur.RendrePermanent();
  // The child gives the written error a nested error, so that reading it back goes down one level.
  auto* fils = new TErreur("cause");
  erreur.AjouterFils(fils);
  Objet("erreur", &erreur);
  TArbre arbre;
  // A tree with a single child is the smallest one in which the writer has to go below the root.
  arbre.AjouterFils(new TArbre);
  Objet("arbre", &arbre);
  TMotDePasse motDePasse("secret");
  Objet("mot-de-passe", &motDePasse);
  TLogin login("dupont");
  Objet("login", &login);
}

// --- arrays: the selector names the class, its high bit the formatter
template <class A, class... V>
void Tableau(const std::string& nom, V... valeurs) {
  // The class is found by address and its index becomes part of the seed. Adding an entry in the
  // middle of ClassesTableaux shifts the later indices, and the seeds must then be written again.
  // The search has no end test, so A must be in that list.
  const auto classes = fuzz::ClassesTableaux();
  std::size_t indice = 0;
  while (classes[indice] != &A::Classe()) ++indice;
  // The fold below adds the values in argument order. With no values it expands to nothing, which
  // is how "objets-vides" becomes an empty array.
  A tableau(4, true, false, false);
  (tableau.Ajouter(valeurs), ...);
  for (bool avecTaille : {false, true}) {
    auto f = fuzz::Formatteur(avecTaille);
    // The array writes itself, without EcrireObjet as in Objet; the class is told by the selector.
    tableau.Ecrire(*f, nullptr);
    // The index has the low seven bits and the formatter the high one, so the list must stay
    // within 128 classes. TArrayOfInteger, index 6, gives 0x06 plain and 0x86 with sizes.
    fuzz::Octets o{std::uint8_t(indice | (avecTaille ? 0x80 : 0))};
    const fuzz::Octets c = fuzz::Contenu(*f);
    o.insert(o.end(), c.begin(), c.end());
    Ecrire("tableaux", nom + (avecTaille ? "-taille" : "-binaire"), o);
  }
}

// Each call writes two seeds. Between them the calls use the plain, paged and fixed forms, though
// not for each element type.
void Tableaux() {
  // The values are unsorted and 5 appears twice, so the seed also covers duplicates.
  Tableau<TArrayOfInteger>("entiers", 5, -3, 5);
  Tableau<TPagedArrayOfInteger>("entiers-pagines", 1, 2, 3, 4, 5, 6);
  Tableau<TFixedArrayOfInteger>("entiers-fixes", 9, 8);
  // The u suffixes keep the arguments unsigned; 0xFFFFFFFF is the largest value of 32 bits.
  Tableau<TArrayOfCardinal>("cardinaux", 1u, 0xFFFFFFFFu);
  Tableau<TArrayOfBooleen>("booleens", true, false, true);
  Tableau<TPagedArrayOfDouble>("flottants-pagines", 0.25, -1e300);
  // The shift is made on a 64-bit value, since 1 << 40 does not fit an int. The result,
  // 1099511627776, has its only set bit in the upper half, and -1 sets them all.
  Tableau<TArrayOfInt64>("entiers64", std::int64_t(-1), std::int64_t(1) << 40);
  Tableau<TFixedArrayOfSingle>("simples-fixes", 1.5f);
  Tableau<TArrayOfTDateTime>("dates", 45000.5);
  const String accentue = "é"_cp;
  Tableau<TArrayOfString>("chaines", String("b"), String("a"), accentue);
  // The euro sign, U+20AC, needs both bytes of a wide character, where "x" leaves the upper one
  // zero.
  Tableau<TPagedArrayOfWideString>("larges-pagines", WideString(u"x"), WideString(u"\u20AC"));
  TypeDureeStockee d;
  d.DepuisDouble(2.5);
  Tableau<TFixedArrayOfDuree>("durees-fixes", d);
  Tableau<TArrayOfTObject>("objets-vides");
}

// --- XML documents, written in both encodings
void Xml() {
  // One tree is built and then serialised twice, so the two seeds differ only by what EnOctets
  // does with the encoding.
  TDocumentXml document;
  TNoeudXml racine = document.CreerRacine("chaines");
  TNoeudXml chaine = racine.AjouterEnfant("chaine");
  // The key holds the characters XML has to escape in an attribute: <, &, > and the double quote.
  // The text below does the same for element content and adds accents and the euro sign.
  chaine.DefinirAttribut("cle", "Cle<&>\"");
  chaine.DefinirTexte("Texte accentué : été, € & <balise>"_cp);
  TNoeudXml autre = racine.AjouterEnfant("chaine");
  autre.DefinirAttribut("cle", "Vide");
  // This element has no text of its own, only a child, which gives the document a third level.
  autre.AjouterEnfant("sous").DefinirTexte("profond");
  const String c1252 = document.EnOctets();
  const String utf8 = document.EnOctets("UTF-8", false);
  // No selector is put in front here: the document's bytes are the whole input.
  Ecrire("xml", "document-1252", fuzz::Octets(c1252.begin(), c1252.end()));
  Ecrire("xml", "document-utf8", fuzz::Octets(utf8.begin(), utf8.end()));
}

// --- registry hives, written by the registry itself
void Registre() {
  // The hive is built in a new folder of its own, under TMPDIR or else /tmp, and
  // VR_REGISTRE_MACHINE names that folder before the first registry call.
  std::string modele = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/vr-graines-XXXXXX";
  if (!::mkdtemp(modele.data())) fuzz::Echec("no folder for the hive");
  ::setenv("VR_REGISTRE_MACHINE", modele.c_str(), 1);
  using namespace registre;
  // The values below go both on this key and on its parent, so the hive holds values at two
  // depths.
  CreerCle(TRuche::Machine, "Logiciel\\VR\\Serveur");
  EcrireValeur(TRuche::Machine, "Logiciel\\VR", "Nom", {TTypeValeur::Chaine, {'v', 'r', 0}});
  // The bytes are little-endian: 0x39, 0x30, 0, 0 is 0x3039, or 12345.
  EcrireValeur(TRuche::Machine, "Logiciel\\VR\\Serveur", "Port", {TTypeValeur::Entier, {0x39, 0x30, 0, 0}});
  // This string value has no bytes at all, not even the final zero that "Nom" carries above.
  EcrireValeur(TRuche::Machine, "Logiciel\\VR\\Serveur", "Vide", {TTypeValeur::Chaine, {}});
  // The path is turned into UTF-8 here, and the same converted name serves for reading the hive
  // and for removing it.
  const std::string fichier = Cp1252VersUtf8(FichierRuche(TRuche::Machine));
  std::ifstream f(fichier, std::ios::binary);
  // The extra parentheses around the first iterator are needed: without them the line would
  // declare a function instead of a vector.
  const fuzz::Octets o((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  Ecrire("registre", "ruche", o);
  // The hive and its ".verrou" companion go first, because rmdir removes only an empty folder.
  std::remove(fichier.c_str());
  std::remove((fichier + ".verrou").c_str());
  ::rmdir(modele.c_str());
}

// --- translation: the language file, a language module, a resource-string map
void Langue() {
  // Selector 0 marks a language file. This one ends each line with CR LF.
  Ecrire("langue", "fichier-langue", 0,
         "fr-FR=Francais.xml\r\nfr=Francais.xml\r\nDefaut=Francais.xml\r\nCheminMiseAJour=http://127.0.0.1/langues/\r\n");
  // The line ends are mixed on purpose: a lone LF, then a lone CR, then a last line with no end at
  // all.
  Ecrire("langue", "fichier-langue-lf", 0, "en=English.xml\nde-CH=Deutsch.xml\rDefaut=Francais.xml");
  TDocumentXml module;
  TNoeudXml racine = module.CreerRacine("chaines");
  TNoeudXml oui = racine.AjouterEnfant("chaine");
  oui.DefinirAttribut("cle", "SupConstOui");
  oui.DefinirTexte("Oui");
  TNoeudXml annuler = racine.AjouterEnfant("chaine");
  // The key mixes an accent with characters to escape, and the text below contains a line feed.
  annuler.DefinirAttribut("cle", "Clé & <autre>"_cp);
  annuler.DefinirTexte("Annuler l'opération\nen cours"_cp);
  // Selector 1 is followed by the serialised module, 2 by the resource-string map.
  Ecrire("langue", "module", 1, module.EnOctets("UTF-8"));
  // The text holds a line break and double quotes, which the map's writer has to represent inside
  // one entry.
  const String fermer = "Fermer tout\r\n\"à la fois\""_cp;
  // The last entry pairs 65535, the largest 16-bit number, with an empty text.
  Ecrire("langue", "carte-drc", 2, EcrireDrc({{"SOuvrir", 10001, "Ouvrir"}, {"SFermer", 10002, fermer}, {"SVide", 65535, ""}}));
}

// --- text routines: the selector picks the routine, the second byte a width
void Textes() {
  // A text seed has two header bytes, routine and width, then the raw text up to the end of the
  // input. The width is 0 where the seed gives none.
  auto texte = [](const std::string& nom, std::uint8_t routine, std::uint8_t largeur, std::string_view t) {
    fuzz::Octets o{routine, largeur};
    o.insert(o.end(), t.begin(), t.end());
    Ecrire("textes", nom, o);
  };
  // Ordinary conversions stand beside an explicit argument index (%1:s), a star width and letters
  // such as %n, so that a run starts from many branches of the format parser.
  texte("format", 0, 0, "%d %s %.2f %1:s %-8s|%8.3s %x %u %e %g %n %m %p %*d %%");
  texte("format-largeurs", 0, 0, "%10d|%-10d|%.5d|%0:*.*f|%3:d");
  // The width 10 is shorter than "une ligne assez longue", which has 22 characters, while "la fin"
  // fits. The line ends cover CR LF, CR and LF.
  texte("lignes", 1, 10, "une ligne assez longue\r\npuis une autre\rpuis\nla fin");
  // The pieces cover leading spaces, a sign before a $ hexadecimal, the 0x form, and both ends of
  // the signed 32-bit range.
  texte("nombres", 2, 0, "  -$1F;0x7FFFFFFF;12;-2147483648");
  const TEntitesHtml* entites = TEntitesHtml::ParDefaut();
  // The two entity seeds are made by converting in opposite directions, so one holds the named
  // forms and the other the numeric forms of similar text.
  texte("entites-nommees", 3, 0, entites->NumeriquesVersNommees("&#233;t&#233; &#8364; &#60;b&#62; &#38;"));
  texte("entites-numeriques", 3, 0, entites->NommeesVersNumeriques("&eacute;t&eacute; &euro; &lt;b&gt;"));
  // Routine 4 gets both a text from CrypterInternet, with 3 as second byte, and a hexadecimal
  // text, with 0.
  texte("codage-internet", 4, 3, CrypterInternet("motdepasse", true));
  texte("hexa", 4, 0, ChaineEnHexa("texte"));
  texte("valeur-codee", 5, 0, TMotDePasse("secret").Code());
  texte("login-code", 5, 0, TLogin("dupont").Code());
  String tous;
  // The counter is an int because a char could not reach 256 and the loop would not end. The text
  // gets each byte value once, zero included.
  for (int c = 0; c < 256; ++c) tous += char(c);
  texte("conversions", 6, 0, tous);
}

// Frames as our writer makes them, plain and ciphered; the first byte is the
// target's selector (bit 0: ciphered reception; the rest: the size of reads).
void Trames() {
  class Communication : public TCommunicationIp {
   public:
    String PortCommunication() override { return "0"; }
    // Nothing is sent: the frame is kept in derniere, and each call replaces the one before. A
    // seed must therefore be written right after the request that made its frame.
    void EnvoyerTrame(const TypeInfosEchange&, std::vector<std::uint8_t>& trame) override { derniere = trame; }
    std::vector<std::uint8_t> derniere;
  } c;
  // These settings are used only by the seeds whose last argument asks for ciphering.
  TypeReglageCryptage chiffre;
  chiffre.Mode = 2;
  chiffre.DefinirCle("cle de fuzz");
  auto ecrire = [&](const std::string& nom, std::uint8_t selecteur, bool chiffrer) {
    fuzz::Octets o{selecteur};
    // The frame is copied first, so that ciphering leaves the captured one as it was.
    std::vector<std::uint8_t> t = c.derniere;
    // The ciphering must agree with bit 0 of the selector, which announces it to the target. 0x41
    // and 0x0B have that bit set and go with true; 0xFE, 0x04 and 0x40 have it clear and go with
    // false.
    if (chiffrer) c.ChiffrerTrame(t, chiffre);
    o.insert(o.end(), t.begin(), t.end());
    Ecrire("trames", nom, o);
  };
  c.EnvoyerOrdre({0, 0}, 0);
  ecrire("vide", 0xFE, false);
  c.DemanderHost({7, 2});
  ecrire("demande-host-morceaux", 0x04, false);
  // The braces give the fields not set below a defined value. This matters because the structure
  // is sent whole, by its address and size.
  TypeEnvoiHostServeur hs{};
  hs.Nom = "serveur";
  hs.Port = 49300;
  c.EnvoyerOrdre({1, 2}, CM_ENVOYER_HOST, sizeof hs, &hs);
  ecrire("host-serveur", 0x40, false);
  TypeEnvoiHostClient hc{};
  hc.Nom = "client";
  // The command code is the one used for the server block above, but the structure and its size
  // differ, so the pair shows both shapes of one command.
  c.EnvoyerOrdre({1, 2}, CM_ENVOYER_HOST, sizeof hc, &hc);
  ecrire("host-client-chiffre", 0x41, true);
  c.EnvoyerDeconnexion({3, 2}, MDA_AdresseIpBlacklistee, 0.5);
  ecrire("deconnexion-chiffree", 0x0B, true);
}

// Table files of the planning base, one per table and layout: slot 0, two
// records, a free slot, a third record. The older layouts are also read on
// top of records with the step after a read, the newest in a merge.
void Fichiers() {
  // The planning modules must be up before their descriptions and example records can be asked
  // for.
  fuzz::DemarrerPlanning();
  const auto& modules = fuzz::ModulesAvecFichier();
  for (std::size_t m = 0; m < modules.size(); ++m) {
    const TDescriptionTable& d = modules[m]->Description();
    for (std::size_t i = 0; i < d.Dispositions.size(); ++i) {
      const TDispositionFichier& disposition = d.Dispositions[i];
      // Slot 0 and the free slot are filled with 0xFF, the value the file target takes for an
      // unused slot. That target starts looking for records at the second slot.
      fuzz::Octets fichier(std::size_t(disposition.Taille), 0xFF);
      for (std::uint32_t n = 0; n < 3; ++n) {
        const fuzz::Octets forme = fuzz::FormeExemple(d, disposition, n);
        fichier.insert(fichier.end(), forme.begin(), forme.end());
        // The gap follows the second record. With slots of 100 bytes, the records start at 100,
        // 200 and 400, the free slot at 300, and the file is 500 bytes long.
        if (n == 1) fichier.insert(fichier.end(), std::size_t(disposition.Taille), 0xFF);
      }
      const std::string nom = std::string(d.Nom) + "-" + std::to_string(i);
      auto ecrire = [&](const std::string& suffixe, std::uint8_t mode) {
        // The three header bytes are those the file target reads: the module's index in
        // ModulesAvecFichier, the version that selects this layout, and the mode bits. Reordering
        // the modules or the versions changes what existing seeds mean.
        fuzz::Octets o{std::uint8_t(m), fuzz::IndiceVersion(disposition.Version), mode};
        o.insert(o.end(), fichier.begin(), fichier.end());
        Ecrire("fichiers", nom + suffixe, o);
      };
      ecrire("", 0);
      // Mode 3 sets both bits, merge and step; the newest layout has them in two separate seeds
      // instead. A table with three layouts thus gives 2 + 2 + 3 = 7 files, and one with a single
      // layout gives 3.
      if (i + 1 < d.Dispositions.size()) ecrire("-fusion-etape", 3);
      else {
        ecrire("-fusion", 1);
        ecrire("-etape", 2);
      }
    }
  }
}

// The command target: one valid request (or a short run) for each module
// that holds an executor, against the identifiers of the target's fixture:
// resources 560 to 3360 (the blank defaults), 3920 and 4480 (teachers), 5040
// and 5600 (classes 6A, 6B), 6160 and 6720 (rooms), 7840 and 8960 (parts A1
// and A2 of partition 44), 10080 (B1, partition 88), 11200 (X1, partition 132
// of 6B), 11760 (group G); students 536, 1072, 1608; families 15 and 30,
// sub-families 20 and 40; course 102 with relations 16, 32, 48;
// unavailabilities 24 and 48 of teacher 3920.
namespace commandes {

using fuzz::Octets;

// Writes each number as four bytes, lowest first: 3920, or 0x0F50, becomes 50 0F 00 00. The cast
// to unsigned before the shift gives negative numbers their two's complement bytes.
Octets Entiers(std::initializer_list<std::int32_t> valeurs) {
  Octets o;
  for (std::int32_t v : valeurs)
    for (int i = 0; i < 4; ++i) o.push_back(std::uint8_t(std::uint32_t(v) >> (8 * i)));
  return o;
}
// Writes a length byte, the text, then zeros up to taille, which counts the length byte.
// Chaine("Sud", 32) is 3, the three letters and 28 zeros. With taille 0 nothing is added, and a
// text longer than taille is not cut. The text must stay within 255 bytes for the length to be
// right.
Octets Chaine(std::string_view texte, std::size_t taille = 0) {
  Octets o{std::uint8_t(texte.size())};
  o.insert(o.end(), texte.begin(), texte.end());
  if (o.size() < taille) o.resize(taille, 0);
  return o;
}
// The parts follow one another with no padding or separator, so any gap a block needs has to be
// passed as a part.
Octets Concat(std::initializer_list<Octets> parties) {
  Octets o;
  for (const Octets& p : parties) o.insert(o.end(), p.begin(), p.end());
  return o;
}
// The eight bytes are copied in the machine's own order, whereas Entiers fixes the order itself.
Octets Date(double d) {
  Octets o(8);
  std::memcpy(o.data(), &d, 8);
  return o;
}

// The defaults let a request stop early: {MC_Civilite, 0x0300, 12} has a value and no parameters,
// and {MC_Famille, 0x0000} has neither.
struct Requete {
  std::uint8_t module;
  std::uint16_t operation;
  std::uint32_t valeur = 0;
  Octets parametres = {};
};

// The requester, byte 0 of an input: a user of a modification group holding
// every right, a consultation user, an administrator.
enum : std::uint8_t { kModification = 0, kConsultation = 1, kAdministrateur = 2 };

// Writes the requester, then the requests in the form described in Commandes.h. The target takes
// at most kRequetesParEntree of them, 8, so a ninth request in a list would not be run.
void Graine(const std::string& nom, std::initializer_list<Requete> requetes, std::uint8_t requerant = kModification) {
  Octets o{requerant};
  for (const Requete& r : requetes) {
    // The search has no end test: a module used in a seed must be in kModulesInstalles, or the
    // loop runs past it.
    std::size_t indice = 0;
    while (fuzz::kModulesInstalles[indice] != r.module) ++indice;
    // Bit 7 selects the form that names an installed module by its index. MC_Civilite is entry 3,
    // so {MC_Civilite, 0x0300, 12} becomes 83, 00 03, 0C 00 00 00, 00 00: nine bytes in
    // hexadecimal.
    o.push_back(std::uint8_t(0x80 | indice));
    o.push_back(std::uint8_t(r.operation));
    o.push_back(std::uint8_t(r.operation >> 8));
    for (int i = 0; i < 4; ++i) o.push_back(std::uint8_t(r.valeur >> (8 * i)));
    // The size has two bytes, so the parameters of one request must stay below 65536 bytes.
    o.push_back(std::uint8_t(r.parametres.size()));
    o.push_back(std::uint8_t(r.parametres.size() >> 8));
    o.insert(o.end(), r.parametres.begin(), r.parametres.end());
  }
  Ecrire("commandes", nom, o);
}

// Many seeds name a record that an earlier request of the same seed creates, so the order inside a
// list matters and a removed request can leave the later ones without their record.
void Graines() {
  Graine("structures-par-defaut", {{MC_StructuresParDefaut, 0x0000}});
  Graine("parametres", {{MC_Parametres, 0x0000, 1}});
  Graine("jours-ouvres", {{MC_JoursOuvres, 0x0000, 0x1F}});
  Graine("civilite-creer-modifier-supprimer",
         {{MC_Civilite, 0x0100, 0, Chaine("Ing")}, {MC_Civilite, 0x0201, 6, Chaine("Dre")}, {MC_Civilite, 0x0300, 12}});
  Graine("ponderation-creer", {{MC_Ponderation, 0x0100, 0, Entiers({30000})}});
  // The two operations differ in their parameters: one date of 8 bytes, then two dates of 16 bytes
  // in all.
  Graine("jour-ferie-ajouter",
         {{MC_JourFerie, 0x0100, 0, Date(45000)}, {MC_JourFerie, 0x0101, 0, Concat({Date(45010), Date(45012)})}});
  Graine("familles-par-defaut", {{MC_Famille, 0x0000}});
  // The list in the third request starts with its count, 2. Of its two identifiers, 15 is a family
  // of the fixture and 99 is not, so the seed mixes a known and an unknown one.
  Graine("famille-creer-renommer-supprimer",
         {{MC_Famille, 0x0100, 0, Concat({Octets{4}, Chaine("Labos", 14)})},
          {MC_Famille, 0x0201, 30, Chaine("Blocs")},
          {MC_Famille, 0x0302, 0, Entiers({2, 15, 99})},
          {MC_Famille, 0x0300, 30}});
  // Identifier 262 is twice 131, the multiple after the calendar that is copied. The creations
  // therefore come before the requests that rename and delete it.
  Graine("calendrier-creer-copier-supprimer",
         {{MC_Calendrier, 0x0000},
          {MC_Calendrier, 0x0100, 0, Chaine("Trimestre")},
          {MC_Calendrier, 0x0100, 131, Chaine("Copie")},
          {MC_Calendrier, 0x0201, 262, Chaine("T1")},
          {MC_Calendrier, 0x0300, 262},
          {MC_Calendrier, 0x0301}});
  Graine("sous-famille-renommer", {{MC_SousFamille, 0x0201, 20, Chaine("T4")}, {MC_SousFamille, 0x0300, 40}});
  // The block is laid out by offset: a length-prefixed "TD" at 8 to 10, then the bytes 24 and 28
  // set. The rest stays zero.
  Octets typologie(32, 0);
  typologie[8] = 2;
  typologie[9] = 'T';
  typologie[10] = 'D';
  typologie[24] = 1;
  typologie[28] = 1;
  Graine("typologie-creer", {{MC_TypologieCours, 0x0100, 0, typologie}});
  // Two strings of fixed width, 31 and 21 bytes with their length bytes, make a block of 52.
  Graine("cursus-creer", {{MC_Cursus, 0x0100, 0, Concat({Chaine("Doctorat", 31), Chaine("D1", 21)})}});
  // The part A1 (7840) is given with partition 88, not its own 44. The deletion then takes teacher
  // 3920, who has the fixture's unavailabilities.
  Graine("ressource-dupliquer-supprimer", {{MC_Ressource, 0x0101, 7840, Entiers({88})}, {MC_Ressource, 0x0300, 3920}});
  Graine("ressource-liens-selon-eleves", {{MC_Ressource, 0x0401, 0, Concat({Octets{1}, Entiers({2, 5040, 7840})})}});
  // The name fills 32 bytes and the class follows. The second request names its source partition,
  // 44, in the value and the class 6B in the parameters.
  Graine("partition-creer-dupliquer",
         {{MC_Partition, 0x0100, 0, Concat({Chaine("Sport", 32), Entiers({5040})})}, {MC_Partition, 0x0101, 44, Entiers({5600})}});
  Graine("partition-supprimer", {{MC_Partition, 0x0300, 44}});
  Graine("relation-famille-creer", {{MC_RelationFamille, 0x0100, 0, Entiers({3920, 40})}, {MC_RelationFamille, 0x0300, 12}});
  Graine("relation-ressources-creer", {{MC_RelationRessource, 0x0100, 0, Entiers({11760, 10080, 0})},
                                       {MC_RelationRessource, 0x0300, 12}});
  Graine("cours-par-defaut", {{MC_Cours, 0x0000}});
  Graine("relation-cours-presence", {{MC_RelationCours, 0x0200, 32, Octets{0x04, 0, 0, 0, 0, 1, 0}},
                                     {MC_RelationCours, 0x0500, 48}});
  // The fixture's course 102 and the blank class (1680) and room (3360).
  const Octets semaines{0x3E, 0, 0, 0, 0, 0, 0};
  // In the 7-byte mask bit n stands for week n, so 0x3E covers weeks 1 to 5. Relation 64 is the
  // next multiple of 16 after the fixture's 48: it is the one the first request adds.
  Graine("relation-cours-ajouter-retirer",
         {{MC_RelationCours, 0x0100, 0, Concat({Entiers({102, 1680}), semaines})},
          {MC_RelationCours, 0x0400, 0, Concat({Entiers({102, 3360}), semaines, semaines})},
          {MC_RelationCours, 0x0300, 64, Octets{1}},
          {MC_RelationCours, 0x0302, 102, Octets{0}}});
  Graine("relation-cours-dupliquer", {{MC_RelationCours, 0x0102, 0, Concat({Entiers({102, 102}), semaines, Octets{1}})}});
  Graine("relation-cours-tout-retirer", {{MC_RelationCours, 0x0301}}, kAdministrateur);
  // Both ends of the relation are course 102, so the seed begins with a course related to itself.
  Graine("relation-parente-cours",
         {{MC_RelationParenteCours, 0x0000},
          {MC_RelationParenteCours, 0x0100, 0, Entiers({102, 102})},
          {MC_RelationParenteCours, 0x0303, 102},
          {MC_RelationParenteCours, 0x0300, 8},
          {MC_RelationParenteCours, 0x0301}},
         kAdministrateur);
  Graine("indisponibilites-element", {{MC_Autorisation, 0x0301, 0, Concat({Entiers({3920}), Octets{30}})}});
  Graine("disponibilites-par-defaut", {{MC_DisponibiliteRessource, 0x0000}});
  // The blocks of the first three requests share one layout: the course, a 4-byte field, two
  // integers, the week mask and a last byte, or 4 + 4 + 8 + 7 + 1 = 24 bytes.
  Graine("indisponibilites-cours",
         {{MC_Autorisation, 0x0100, 0, Concat({Entiers({102}), Octets{31, 0, 0, 0}, Entiers({3, 8}), semaines, Octets{1}})},
          {MC_Autorisation, 0x0100, 0, Concat({Entiers({102}), Octets{31, 0, 0, 0}, Entiers({0, 9}), semaines, Octets{0}})},
          {MC_Autorisation, 0x0300, 0, Concat({Entiers({102}), Octets{31, 0, 0, 0}, Entiers({4, 5}), semaines, Octets{1}})},
          {MC_Autorisation, 0x0101, 0, Concat({Octets{31, 0, 0, 0}, Entiers({102, 102})})},
          {MC_Autorisation, 0x0302, 0, Concat({Entiers({102}), Octets{31, 0}})},
          {MC_DisponibiliteCours, 0x0000}});
  // The rectangle is a byte, the week mask and four integers, 1 + 7 + 16 = 24 bytes. It stands
  // alone when the value names the course or teacher; otherwise a counted list of identifiers
  // follows it.
  const Octets rectangle = Concat({Octets{1}, semaines, Entiers({0, 1, 2, 5})});
  Graine("indisponibilites-rectangles",
         {{MC_DisponibiliteCours, 0x0001, 102, rectangle},
          {MC_DisponibiliteCours, 0x0004, 0, Concat({rectangle, Entiers({1, 102})})},
          {MC_DisponibiliteRessource, 0x0001, 3920, rectangle},
          {MC_DisponibiliteRessource, 0x0002, 0, Concat({rectangle, Entiers({2, 3920, 4480})})},
          {MC_DisponibiliteRessource, 0x0003, 3920, rectangle}});
  Graine("indisponibilites-liste-ressources", {{MC_Autorisation, 0x0303, 0, Entiers({2, 3920, 4480})}});
  {
    // A node under Divers (node 1 of a new base's tree): its 556-byte block.
    Octets bloc = Concat({Entiers({1}), Chaine("Essai", 31), Octets{0}, Entiers({0}), Chaine("x", 256), Octets(256, 0),
                          Octets{3, 0, 0, 0}});
    // The parts of the block add up as 4 + 31 + 1 + 4 + 256 + 256 + 4 = 556. In it Octets(256, 0)
    // is 256 zero bytes, while Octets{0} is a single one.
    Graine("publication-creer-modifier-supprimer",
           {{MC_PublicationSurInternet, 0x0100, 0, bloc},
            {MC_PublicationSurInternet, 0x0201, 1120, Chaine("#000000")},
            {MC_PublicationSurInternet, 0x0203, 1120, Octets{0}},
            {MC_PublicationSurInternet, 0x0202, 1120, Entiers({2})},
            {MC_PublicationSurInternet, 0x0300, 560},
            {MC_PublicationSurInternet, 0x0000}},
           kAdministrateur);
  }
  {
    const std::string xml =
        "<S><EcritureSurServeur T=\"1\">1</EcritureSurServeur><NumeroIdentRessource T=\"1\">1</NumeroIdentRessource>"
        "<Jour G=\"1\"><PartieJour G=\"2\"><Indisponibilite T=\"8\">0011</Indisponibilite>"
        "<PartiellementIndisponibilite T=\"8\">1</PartiellementIndisponibilite></PartieJour></Jour></S>";
    // The XML has no length byte in front; its length is told only by the size field of the
    // request.
    Graine("saisies-web", {{MC_SaisiesWeb, 0x0000, 0, Octets(xml.begin(), xml.end())}}, kAdministrateur);
  }
  Graine("statut-creer", {{MC_Statut, 0x0100, 0, Concat({Chaine("Vacataire", 32), Entiers({100000, 50000, 0})})}});
  // The zeros complete the two names to 31 bytes each: 7 + 24 for "Italie" and 10 + 21 for
  // "Italienne". With the 4 bytes of the code the block has 66.
  Graine("pays-creer", {{MC_Pays, 0x0100, 0,
                         Concat({Chaine("ITA"), Chaine("Italie"), Octets(24, 0), Chaine("Italienne"), Octets(21, 0)})},
                        {MC_Pays, 0x0300, 66}});
  Graine("lieu-creer-supprimer", {{MC_Lieu, 0x0100, 0, Chaine("Rennes")}, {MC_Lieu, 0x0300, 36}});
  Graine("eleve-prenom-supprimer", {{MC_Eleve, 0x0201, 536, Chaine("Anna")}, {MC_Eleve, 0x0300, 1072, Octets{0}}});
  // The strings are not padded, so the date starts right after them, at offset 4 + 7 = 11, and can
  // be found only through the length bytes.
  Graine("eleve-creer", {{MC_Eleve, 0x0001, 0, Concat({Chaine("Nom"), Chaine("Prenom"), Date(38000)})}});
  Graine("appartenances-ajouter-retirer",
         {{MC_RelationRessourceEleve, 0x0100, 0, Entiers({10080, 0, 1, 1072})},
          {MC_RelationRessourceEleve, 0x0300, 12, Octets{0, 1}}});
  Graine("modalite-creer", {{MC_ModaliteAdmission, 0x0100, 0, Chaine("Dossier")}, {MC_ModaliteAdmission, 0x0300, 61}});
  Graine("liens-partie-creer-supprimer", {{MC_LiensPartie, 0x0100, 0, Entiers({8960, 10080, 0})},
                                          {MC_LiensPartie, 0x0300, 0, Entiers({7840, 10080, 1})},
                                          {MC_LiensPartie, 0x0400, 0, Entiers({1, 5040})}});
  Graine("site-creer", {{MC_Sites, 0x0100, 0, Concat({Chaine("Sud", 32), Entiers({0x00FF00})})}, {MC_Sites, 0x0300, 80}});
  Graine("trajet-creer", {{MC_TrajetsSites, 0x0100, 0, Entiers({40, 80, 3})}});
  Graine("parametres-sites", {{MC_ParametresSites, 0x0201, 0, Octets{2}}});
  Graine("module-creer", {{MC_Module, 0x0101, 0, Concat({Chaine("Analyse", 31), Chaine("AN", 21)})}});
  Graine("cursus-module-creer", {{MC_RelationCursusModule, 0x0100, 0, Entiers({52, 52})},
                                 {MC_RelationCursusModule, 0x0300, 52}});
  // The new subject gets 456, twice the fixture's 228, and the next requests act on it. The
  // creation block is 17 + 31 + 1 = 49 bytes.
  Graine("matiere-creer-modifier-supprimer",
         {{MC_Matiere, 0x0100, 0, Concat({Chaine("PH", 17), Chaine("Physique", 31), Octets{0}})},
          {MC_Matiere, 0x0202, 456, Chaine("Chimie")},
          {MC_Matiere, 0x020a, 0, Entiers({4, 1, 456})},
          {MC_Matiere, 0x0300, 456}});
  Graine("memo-creer-modifier-supprimer",
         {{MC_MemoCours, 0x0001, 0, Chaine("rappel")}, {MC_MemoCours, 0x0002, 1, Chaine("autre")},
          {MC_MemoCours, 0x0003, 1}});
  {
    // The placing commands on course 102 (independent, to place, weeks 1-4
    // of the mask 0x1F, one place long): placing, length, locks, unplacing,
    // states, modes, splitting, compaction and its resources.
    const Octets w{0x1F, 0, 0, 0, 0, 0, 0}, w1{0x02, 0, 0, 0, 0, 0, 0};
    // A count of one and the course. The operations on a list take this in their parameters and
    // leave the value at 0, where the others name the course in the value.
    const Octets liste = Entiers({1, 102});
    // Builds the placing block: the place, a byte, a week mask, five bytes of which the first two
    // are the arguments, then the mask again, 4 + 1 + 7 + 5 + 7 = 24 bytes.
    auto placer = [&](std::int32_t place, std::uint8_t diagnostics, std::uint8_t forcer) {
      return Concat({Entiers({place}), Octets{2}, w, Octets{diagnostics, forcer, 0, 0, 0}, w});
    };
    // Each request meets the state the previous ones left. The last one places the course again,
    // at place 1 rather than 0 and with both options set.
    Graine("cours-placer-allonger-deposer",
           {{MC_Cours, 0x0213, 102, placer(0, 0, 0)},
            {MC_Cours, 0x0211, 102, Concat({Entiers({2}), Octets{1, 0}, w})},
            {MC_Cours, 0x0282, 102},
            {MC_Cours, 0x0280, 102, Concat({Octets{0, 0x22}, w})},
            {MC_Cours, 0x0284, 102},
            {MC_Cours, 0x0280, 102, Concat({Octets{0, 0}, w})},
            {MC_Cours, 0x0213, 102, placer(1, 1, 1)}});
    // This list has exactly eight requests, the limit of one input. To add one, another must go or
    // a new seed be made.
    Graine("cours-etats-listes",
           {{MC_Cours, 0x0288, 102}, {MC_Cours, 0x0287, 0, liste}, {MC_Cours, 0x0289, 0, liste},
            {MC_Cours, 0x0286, 102}, {MC_Cours, 0x028a, 102}, {MC_Cours, 0x0283, 0, liste},
            {MC_Cours, 0x0285, 0, liste}, {MC_Cours, 0x028b, 0, liste}});
    // The single-course forms come first, then the list forms of similar requests. In the split,
    // w1 is 0x02, week 1 alone, against the weeks of the whole mask w.
    Graine("cours-modes-fractionner",
           {{MC_Cours, 0x021b, 102, Octets{1, 2}},
            {MC_Cours, 0x0214, 102, Octets{0}},
            {MC_Cours, 0x0207, 102, Octets{0}},
            {MC_Cours, 0x021c, 0, Concat({Octets{1, 1}, liste})},
            {MC_Cours, 0x0215, 0, Concat({Octets{0}, liste})},
            {MC_Cours, 0x0208, 0, Concat({Octets{1}, liste})},
            {MC_Cours, 0x0402, 102, Concat({w1, Entiers({1}), w})},
            {MC_Cours, 0x0401, 0, liste}});
    // In the two 0x0502 requests the parameters end with a list of courses and then a list of
    // resources, each with its count. The second request closes with a count of 0, the empty list.
    Graine("cours-ressources",
           {{MC_Cours, 0x0501, 102, Concat({Entiers({4480}), w, Octets{0, 0, 0, 0, 0}, Octets{1}})},
            {MC_Cours, 0x0503, 102, Concat({Entiers({4480}), w, w, Octets{0, 0}, Entiers({0}), Octets{0}})},
            {MC_Cours, 0x0502, 0,
             Concat({Entiers({3920}), Octets{1}, w, Octets{0, 0, 0, 0}, Entiers({1}), liste, Entiers({1, 4480})})},
            {MC_Cours, 0x0502, 0, Concat({Entiers({6160}), Octets{0}, w, Octets{1, 0, 0, 0}, Entiers({1}), liste, Entiers({0})})},
            {MC_Cours, 0x0400, 102}});
    // The course is placed by the second request so that the third, which takes a list, has a
    // placed course to act on.
    Graine("cours-listes-duree-depose",
           {{MC_Cours, 0x0212, 0, Concat({Entiers({2}), Octets{0, 0}, w, Octets{0, 0, 0}, liste})},
            {MC_Cours, 0x0213, 102, placer(0, 0, 0)},
            {MC_Cours, 0x0281, 0, Concat({Octets{0, 0}, w, liste})}});
    // The requests are like those of the modification seeds, but byte 0 makes the requester a
    // consultation user, so the same paths are entered with other rights.
    Graine("cours-placement-consultation",
           {{MC_Cours, 0x0213, 102, placer(0, 0, 0)}, {MC_Cours, 0x0282, 102},
            {MC_Cours, 0x0501, 102, Concat({Entiers({4480}), w, Octets{0, 0, 0, 0, 0}, Octets{1}})}},
           kConsultation);
  }
  Graine("consultation-suppressions", {{MC_Ressource, 0x0300, 5040}, {MC_Eleve, 0x0300, 536, Octets{0}}},
         kConsultation);
  // One request for each of several tables, all from a consultation user, so that a single seed
  // tries their writing operations under that requester.
  Graine("consultation-tables", {{MC_Civilite, 0x0100, 0, Chaine("Ing")}, {MC_Ponderation, 0x0100, 0, Entiers({30000})},
                                 {MC_Parametres, 0x0002, 0, Chaine("Lycee")}, {MC_SousFamille, 0x0201, 20, Chaine("T4")},
                                 {MC_RelationRessource, 0x0100, 0, Entiers({11760, 10080, 0})},
                                 {MC_Sites, 0x0100, 0, Concat({Chaine("Sud", 32), Entiers({0x00FF00})})}},
         kConsultation);
  // Subject relations on the fixture's subject 228 and a new one (456).
  const Requete physique{MC_Matiere, 0x0100, 0, Concat({Chaine("PH", 17), Chaine("Physique", 31), Octets{0}})};
  // The subject 456 must be created first. The relation is then asked in both directions, 228 to
  // 456 and 456 to 228.
  Graine("relations-matieres-creer-supprimer",
         {physique,
          {MC_RelationMatieres, 0x0000},
          {MC_RelationMatieres, 0x0100, 0, Entiers({228, 456})},
          {MC_RelationMatieres, 0x0100, 0, Entiers({456, 228})},
          {MC_RelationMatieres, 0x0302, 0, Entiers({456})},
          {MC_RelationMatieres, 0x0300, 8}});
  // The subject is created again here because one input cannot count on what another one made.
  Graine("relations-matieres-tout-supprimer",
         {physique, {MC_RelationMatieres, 0x0100, 0, Entiers({228, 456})}, {MC_RelationMatieres, 0x0301}},
         kAdministrateur);
  // Teachers 3920 and 4480, class 5040, parts 7840, 8960 (genre 3) and
  // 10080, and the subjects.
  Graine("relations-ressource-matiere",
         {physique,
          {MC_RelationRessourceMatiere, 0x0200, 0, Concat({Entiers({228}), Entiers({4, 3920, 5040, 7840, 10080})})},
          {MC_RelationRessourceMatiere, 0x0100, 0, Concat({Octets{3, 0, 0, 0}, Entiers({8960, 456})})},
          {MC_RelationRessourceMatiere, 0x0300, 0, Concat({Entiers({1, 228}), Entiers({2, 3920, 4480})})},
          {MC_RelationRessourceMatiere, 0x0303, 0, Concat({Entiers({5040}), Entiers({2, 228, 456})})},
          {MC_RelationRessourceMatiere, 0x0301, 12},
          {MC_RelationRessourceMatiere, 0x0000}});
  Graine("relations-ressource-matiere-tout-supprimer",
         {{MC_RelationRessourceMatiere, 0x0200, 0, Concat({Entiers({228}), Entiers({1, 3920})})},
          {MC_RelationRessourceMatiere, 0x0302}},
         kAdministrateur);
  // The 80-byte block of a label: the label (length and 73 characters), 2
  // unused bytes, the resource.
  const auto libelle = [](std::string_view texte, std::int32_t ressource) {
    // The label takes 74 bytes with its length byte, so the resource stands at offset 76 and the
    // block ends at 80.
    return Concat({Chaine(texte, 74), Octets{0, 0}, Entiers({ressource})});
  };
  // The last request gives class 5040 to the module of room labels, a resource of the wrong kind
  // for it. The list is again at the limit of eight.
  Graine("libelles-classe-salle",
         {{MC_LibelleClasse, 0x0000},
          {MC_LibelleSalle, 0x0000},
          {MC_LibelleClasse, 0x0100, 0, libelle("Sixieme A", 5040)},
          {MC_LibelleClasse, 0x0100, 0, libelle("Groupe 1", 7840)},
          {MC_LibelleSalle, 0x0100, 0, libelle("Laboratoire", 6160)},
          {MC_LibelleClasse, 0x0300, 7840},
          {MC_LibelleSalle, 0x0300, 6160},
          {MC_LibelleSalle, 0x0100, 0, libelle("Classe", 5040)}});
  // Contributions of subject 228 to cursus 52 (genre 0) and to module 52
  // (genre 2), typologies 28 and 56: value, subject, typology, element, genre.
  const auto apport = [](std::int32_t valeur, std::int32_t typologie, std::uint8_t genre) {
    // Four integers and the genre with three zero bytes, 20 bytes in all. The subject 228 and the
    // element 52 are fixed; only the genre tells a cursus 52 from a module 52.
    return Concat({Entiers({valeur, 228, typologie, 52}), Octets{genre, 0, 0, 0}});
  };
  // The modification, 0x0200, has its own field order, with the genre before the element and the
  // typology last, so its block is written out instead of using apport.
  Graine("apports-ajouter-modifier-supprimer",
         {{MC_ApportMatiere, 0x0000},
          {MC_ApportMatiere, 0x0100, 0, apport(3, 28, 0)},
          {MC_ApportMatiere, 0x0100, 0, apport(2, 56, 2)},
          {MC_ApportMatiere, 0x0100, 0, apport(1, 28, 2)},
          {MC_ApportMatiere, 0x0200, 20, Concat({Entiers({5, 228}), Octets{0, 0, 0, 0}, Entiers({52, 28})})},
          {MC_ApportMatiere, 0x0304, 0, apport(0, 56, 2)},
          {MC_ApportMatiere, 0x0303, 0, Concat({Octets{2, 0, 0, 0}, Entiers({52})})},
          {MC_ApportMatiere, 0x0302, 0, Entiers({228})}});
  // Contribution 20 is the one the first request creates; it is then duplicated, and deleted
  // before the request that closes the seed.
  Graine("apports-dupliquer-tout-supprimer",
         {{MC_ApportMatiere, 0x0100, 0, apport(4, 84, 0)},
          {MC_ApportMatiere, 0x0102, 20, Entiers({52})},
          {MC_ApportMatiere, 0x0103, 0, Concat({Octets{2, 0, 0, 0}, Entiers({52, 52})})},
          {MC_ApportMatiere, 0x0300, 20},
          {MC_ApportMatiere, 0x0301}});
  // Periods of contribution 20 for class 5040 and part 7840, calendar 131:
  // resource, contribution, calendar, value, check mark.
  const auto periode = [](std::int32_t ressource, std::int32_t calendrier, std::int32_t valeur, std::uint8_t coche) {
    // The contribution is fixed at 20, so a seed using this block has to create a contribution
    // first. The block is 16 + 4 = 20 bytes.
    return Concat({Entiers({ressource, 20, calendrier, valeur}), Octets{coche, 0, 0, 0}});
  };
  Graine("periodes-apports",
         {{MC_ApportMatiere, 0x0100, 0, apport(3, 56, 0)},
          {MC_RelationApportPeriode, 0x0000},
          {MC_RelationApportPeriode, 0x0100, 0, periode(5040, 131, 3, 0)},
          {MC_RelationApportPeriode, 0x0101, 0, periode(7840, 0, 0, 1)},
          {MC_RelationApportPeriode, 0x0100, 0, periode(7840, 131, 6, 0)},
          {MC_RelationApportPeriode, 0x0303, 0, Entiers({131})},
          {MC_RelationApportPeriode, 0x0301, 0, Entiers({5040})},
          {MC_RelationApportPeriode, 0x0302, 0, Entiers({20})}});
  {
    // Module 0x1c on the fixture's course 102: its weeks widened by 11 and
    // 12, then its class's presence in it changed; each block is followed
    // by the list of courses and an empty list of the courses left out.
    const auto listes = Concat({Entiers({8, 1, 102}), Entiers({4, 0})});
    TypeModificationPeriodeCours periode;
    periode.AjoutDomaine = TypeDomaineHebdomadaire::De({11, 12});
    periode.PlaceCible = -1;
    std::vector<std::uint8_t> blocPeriode;
    // The block comes from the planning code's own writer, so the seed follows its layout without
    // repeating it here. The presence block below is made the same way.
    EcrireModificationPeriodeCours(periode, blocPeriode);
    TModificationPresence presence;
    // The presence loses week 3 and gains week 11, a week the period request has just added to the
    // course, so the two requests must stay in this order.
    presence.RetraitSemaines = TypeDomaineHebdomadaire::De({3});
    presence.AjoutSemaines = TypeDomaineHebdomadaire::De({11});
    presence.SemainesPartielles = true;
    std::vector<std::uint8_t> blocPresence;
    EcrireModificationPresence(presence, blocPresence);
    // Each list is preceded by its length in bytes: 8 for the count 1 and course 102, then 4 for a
    // count of 0. The same presence block serves two operations, both on the blank class 1680.
    Graine("periodes-presences",
           {{MC_Domaine, 0x0200, 0, Concat({Octets(blocPeriode.begin(), blocPeriode.end()), listes})},
            {MC_Domaine, 0x0202, 1680, Concat({Octets(blocPresence.begin(), blocPresence.end()), listes})},
            {MC_Domaine, 0x0201, 1680, Concat({Octets(blocPresence.begin(), blocPresence.end()), listes})}});
    // Module 0x24: the blank room put in a group, the group added to course
    // 102 on weeks 1 to 8, then its rooms generated and dissociated.
    Octets generation(kTailleBlocGenerationSalles, 0);
    // These three integers fill the first 12 bytes: the room 3360, a count of 1 and the room
    // again. Apart from them and byte 408 below, the block stays zero.
    const Octets entete = Entiers({3360, 1, 3360});
    std::copy(entete.begin(), entete.end(), generation.begin());
    generation[408] = 0xFE;
    // The mask 0xFE, 0x01 sets bits 1 to 7 in the first byte and bit 8 in the second, hence weeks
    // 1 to 8. The group has to exist and be on the course before rooms are generated for it.
    Graine("groupes-de-salles",
           {{MC_GroupeDeSalles, 0x0100, 3360, Entiers({3360})},
            {MC_GroupeDeSalles, 0x0101, 3360, Entiers({3360})},
            {MC_GroupeDeSalles, 0x0400, 102, Concat({Entiers({3360}), Octets{0xFE, 0x01, 0, 0, 0, 0, 0}})},
            {MC_GroupeDeSalles, 0x0501, 0, generation},
            {MC_GroupeDeSalles, 0x0500, 102, Entiers({3360})}});
  }
  Graine("administrateur-suppressions-de-tout",
         {{MC_Civilite, 0x0301}, {MC_TypologieCours, 0x0301}, {MC_StructuresParDefaut, 0x0000},
          {MC_Parametres, 0x0002, 0, Chaine("Lycee")}},
         kAdministrateur);
}

}  // namespace commandes

// Message runs of one connection against a server session; the first byte is
// the connection's state (Session.h).
void Session() {
  using namespace session_fuzz;
  // A session seed is the state byte and then the messages in list order, each framed by
  // AjouterMessage, the helper Session.h provides.
  const auto ecrire = [](const std::string& nom, std::uint8_t selecteur,
                         std::initializer_list<std::pair<std::int32_t, fuzz::Octets>> messages) {
    fuzz::Octets o{selecteur};
    for (const auto& [code, donnees] : messages) AjouterMessage(o, code, donnees);
    Ecrire("session", nom, o);
  };
  // Writes four bytes, lowest first, so entier(10) is 0A 00 00 00. The casts keep the low eight
  // bits of each shift and are needed because braces refuse a narrowing conversion.
  auto entier = [](std::int32_t v) {
    return fuzz::Octets{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
  };
  // The state byte joins a small number in its low bits with flags from Session.h, so flags are
  // added with | and the number is kept.
  const std::uint8_t logueChiffre = 3 | kChiffre;
  // A login asked for profile 10 with the modification status.
  fuzz::Octets login = entier(10);
  // The status follows the profile as one byte and three zeros, which makes a block of 8 bytes.
  login.insert(login.end(), {DemandeModif, 0, 0, 0});
  ecrire("login-demande", 0, {{CM_DEMANDER_INFOS_VERSION, {}}, {CM_DEMANDER_LOGIN, login}});
  // The four messages differ only in their number, 1 to 4, which lets a reader of the run tell
  // them apart.
  ecrire("ident-en-rafale", kUneLecture,
         {{CM_DEMANDER_IDENT_CONNEXION, entier(1)}, {CM_DEMANDER_IDENT_CONNEXION, entier(2)},
          {CM_DEMANDER_IDENT_CONNEXION, entier(3)}, {CM_DEMANDER_IDENT_CONNEXION, entier(4)}});
  ecrire("relais-logue-ident", kServeur | logueChiffre,
         {{CM_DEMANDER_IDENT_CONNEXION, entier(1)}, {CM_DEMANDER_IDENT_CONNEXION, entier(2)},
          {CM_DEMANDER_PROFILS_SRV, {}}});
  ecrire("profils-avant-login", kServeur, {{CM_DEMANDER_PROFILS_SRV, {}}, {CM_DEMANDER_INFOS_UTILISATEURS, {}}});
  ecrire("infos-utilisateurs-consultation", 1 | kChiffre, {{CM_DEMANDER_INFOS_UTILISATEURS, {}}});
  ecrire("annuler-login", logueChiffre, {{CM_ANNULER_LOGIN, {}}, {CM_DEMANDER_INFOS_VERSION, {}}});
  // Exclusive use asked (action 0, no text), then left with the base changed.
  fuzz::Octets exclusif(kTailleDemandeModeExclusif, 0);
  // The request block is all zeros at its full size. The mode is asked before it is left, since
  // leaving is meant to end a mode that was entered.
  ecrire("exclusif-quitte-modifie", 2 | kChiffre,
         {{CM_DEMANDER_MODE_EXCLUSIF, exclusif}, {CM_QUITTER_MODE_EXCLUSIF, {1, 0}}});
  // The run stops here without leaving the mode, so the connection ends while its request still
  // stands.
  ecrire("exclusif-garde", 2 | kChiffre | kUneLecture, {{CM_DEMANDER_MODE_EXCLUSIF, exclusif}});
  // A side file announced, then one piece of it.
  fuzz::Octets pret{StreamInfosUtilisateur, 0, 0, 0};
  // The announced size, 16, follows the stream's kind, which makes 8 bytes for the announcement.
  const fuzz::Octets taille = entier(16);
  pret.insert(pret.end(), taille.begin(), taille.end());
  fuzz::Octets morceau(sizeof(TypeEnvoiStream), 0);
  morceau[0] = StreamInfosUtilisateur;
  // This repeats the size announced in pret, low byte first, the bytes above it being zero
  // already. Change the two together.
  morceau[4] = 16;
  // The announcement has to come before the piece, which refers to the same stream.
  ecrire("annexe", 2 | kChiffre, {{CM_STREAM_PRET, pret}, {CM_ENVOYER_STREAM, morceau}});
  ecrire("deconnexion", 0, {{CM_DECONNEXION, fuzz::Octets(16, 0)}});
}

}  // namespace

int main(int argc, char** argv) {
  // Without a folder nothing is started or written, and the exit code is 2.
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <corpus folder> [<target>/<name prefix>...]\n", argv[0]);
    return 2;
  }
  g_racine = argv[1];
  // With the folder alone this range is empty, so the filter lets each seed through.
  g_prefixes.assign(argv + 2, argv + argc);
  // The kernel modules come first because the writers below use kernel classes from their first
  // line.
  fuzz::DemarrerModules();
  Objets();
  Tableaux();
  Xml();
  Registre();
  Langue();
  Textes();
  {
    // The database and network modules live only in this block: they are up for the frame and
    // session seeds, and their executor is destroyed before Fichiers starts the planning modules.
    TExecuteurModules modules;
    modules.Initialiser(ModulesDatabase());
    modules.Initialiser(ModulesNetwork());
    Trames();
    Session();
  }
  Fichiers();
  // This routine starts no module itself and runs after Fichiers, which has started the planning
  // ones.
  commandes::Graines();
  // One pass at the end is enough here, as the program writes its seeds once and exits.
  fuzz::Ramasser();
  return 0;
}
