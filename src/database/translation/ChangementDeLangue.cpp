/*
 * Switches the program to another language module. ChangerLangue finds the module's path for a
 * locale in the language file, then ChangerModule loads it, asks the subscribers for their
 * agreement, installs it and tells them to apply it. The subscriber list, folder, downloads and
 * cached file contents share one state object, whose mutex is taken only around the cached
 * contents. The folder has to be set before the first read, because the contents are kept until
 * FinaliserChangementDeLangue.
 */
#include "database/translation/ChangementDeLangue.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>

#include "database/translation/ModuleDeRessources.h"
#include "platform/http/ClientHttp.h"
#include "platform/rtl/Programme.h"

namespace {

constexpr std::size_t TailleMaximaleFichierLangue = 1024u * 1024u;
const char* const NomFichierLangue = "Config.lng";

struct TEtatLangue {
  std::mutex verrou;
  bool lu = false;
  String contenu;
  String repertoire;
  std::unique_ptr<TListeNotifiables> liste;
  std::unique_ptr<TTelechargementsHttp> telechargements;
};

TEtatLangue& Etat() {
  static TEtatLangue etat;
  return etat;
}

void Noter(const TJournalLangue& journal, const String& ligne) {
  if (journal) journal(ligne);
}

// Subscribing, leaving and searching all go through this conversion, so the list is compared on
// the same interface pointer.
IInterface* EnInterface(INotifiableChangementDeLangue* n) { return n; }

// The subscribers at this moment, in order.
std::vector<INotifiableChangementDeLangue*> Abonnes() {
  // A copy is returned because a subscriber may join or leave while it is being called, and the
  // list itself is destroyed when the last one leaves.
  std::vector<INotifiableChangementDeLangue*> r;
  if (TListeNotifiables* l = TImplChangementDeLangue::Liste())
    for (std::int32_t i = 0; i < l->NombreElements(); ++i)
      r.push_back(dynamic_cast<INotifiableChangementDeLangue*>(l->GetElement(i)));
  return r;
}

// A subscriber that left during the round is not called again.
bool EncoreAbonne(INotifiableChangementDeLangue* n) {
  // Fetched again at each call: the list may have been destroyed or rebuilt since the round began.
  TListeNotifiables* l = TImplChangementDeLangue::Liste();
  std::int32_t p = -1;
  return l && l->Chercher(EnInterface(n), p);
}

struct TLocale {
  std::uint32_t id;
  const char* langue;
  const char* pays;
};

// The usual identifiers of the locales the product meets.
constexpr TLocale kLocales[] = {
    {0x040C, "fr", "FR"}, {0x080C, "fr", "BE"}, {0x0C0C, "fr", "CA"}, {0x100C, "fr", "CH"},
    {0x140C, "fr", "LU"}, {0x0409, "en", "US"}, {0x0809, "en", "GB"}, {0x0407, "de", "DE"},
    {0x0807, "de", "CH"}, {0x0410, "it", "IT"}, {0x0C0A, "es", "ES"}, {0x0816, "pt", "PT"},
    {0x0413, "nl", "NL"}, {0x0813, "nl", "BE"},
};

}  // namespace

// ---------------------------------------------------------------------------
TListeNotifiables::TListeNotifiables() : TArrayOfIInterface(8, true, false, false) { SetAvecDoublons(false); }

// Returns false, with nothing installed by this call, when the module gives no handle or a
// subscriber refuses. The journal may be empty, since Noter tests it.
bool TListeNotifiables::ChangerModule(const String& cheminModule, const String& cheminMiseAJour,
                                      const TJournalLangue& journal) {
  TModuleDeRessources module(cheminModule, journal);
  if (!cheminMiseAJour.empty()) {
    // The refresh never holds up the change: the local file serves now, and a
    // fresh file that arrives is installed by a change of its own.
    if (TTelechargementsHttp* t = TImplChangementDeLangue::Telechargements())
      module.MettreAJour(cheminMiseAJour, *t, [cheminModule, journal](bool remplace) {
        // The empty update path keeps this second change from starting another download.
        if (remplace) ChangerModule(cheminModule, String(), journal);
      });
    else
      Noter(journal, "Pas de boucle : module de langue non mis à jour"_cp);
  }
  HMODULE handle = module.Handle();
  // Tested after the refresh has been requested, so a module that cannot be loaded locally does
  // not prevent that request.
  if (!handle) return false;
  for (INotifiableChangementDeLangue* n : Abonnes()) {
    if (!EncoreAbonne(n)) continue;
    if (!n->PreparerChangementDeLangue(handle)) {
      Noter(journal, "Changement de langue refusé"_cp);
      return false;
    }
  }
  // Placed between the rounds: a refusal leaves the installed module alone, and subscribers apply
  // the change once the new one is in place.
  module.Installer();
  for (INotifiableChangementDeLangue* n : Abonnes())
    if (EncoreAbonne(n)) n->AppliquerChangementDeLangue(handle);
  return true;
}

// ---------------------------------------------------------------------------
bool TChangementDeLangue::Abonner(INotifiableChangementDeLangue* notifiable) {
  if (!notifiable) return false;
  TEtatLangue& e = Etat();
  if (!e.liste) e.liste = std::make_unique<TListeNotifiables>();
  std::int32_t p = -1;
  // A second subscription of the same object is refused with false and leaves the list as it was.
  if (e.liste->Chercher(EnInterface(notifiable), p)) return false;
  e.liste->Ajouter(EnInterface(notifiable));
  return true;
}

bool TChangementDeLangue::Desabonner(INotifiableChangementDeLangue* notifiable) {
  TEtatLangue& e = Etat();
  if (!e.liste || !notifiable) return false;
  bool retire = e.liste->Retirer(EnInterface(notifiable));
  // An empty list is dropped, so Liste() returns null when nobody is subscribed; its callers test
  // for that, and Abonner creates a new one.
  if (e.liste->NombreElements() == 0) e.liste.reset();
  return retire;
}

TListeNotifiables* TImplChangementDeLangue::Liste() { return Etat().liste.get(); }

TTelechargementsHttp* TImplChangementDeLangue::Telechargements() { return Etat().telechargements.get(); }

void TImplChangementDeLangue::Finaliser() {
  TEtatLangue& e = Etat();
  // Downloads are destroyed before the lock is taken. Subscribers and folder are kept, and the
  // next request reads the language file again.
  e.telechargements.reset();
  std::lock_guard<std::mutex> g(e.verrou);
  e.lu = false;
  e.contenu.clear();
}

// ---------------------------------------------------------------------------
bool NomsLocale(std::uint32_t locale, String& langue, String& pays) {
  langue.clear();
  pays.clear();
  // 0 asks for the language of the environment. Any other value must be in the table; an unlisted
  // one gives false with both names empty.
  if (locale != 0) {
    for (const TLocale& l : kLocales)
      if (l.id == locale) {
        langue = l.langue;
        pays = l.pays;
        return true;
      }
    return false;
  }
  // "fr_FR.UTF-8@euro": language, then country after "_".
  const char* env = std::getenv("LANG");
  String valeur = env ? String(env) : String();
  // "fr_FR.UTF-8@euro" is cut to "fr_FR", then split into "fr" and "FR". Without either mark the
  // whole value is kept, and "de" alone gives a language with no country.
  valeur = valeur.substr(0, valeur.find_first_of(".@"));
  if (valeur.empty() || valeur == "C" || valeur == "POSIX") {
    langue = "fr";
    pays = "FR";
    return true;
  }
  auto souligne = valeur.find('_');
  langue = LowerCaseAscii(valeur.substr(0, souligne));
  if (souligne != String::npos) pays = UpperCaseAscii(valeur.substr(souligne + 1));
  return !langue.empty();
}

bool EstNomFichierNu(const String& nom) {
  if (nom.empty() || nom == "." || nom == "..") return false;
  // Read as unsigned so that accented letters, at 0x80 and above, are not taken for negative
  // values and rejected as control characters.
  for (unsigned char c : nom)
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
  return true;
}

const String& RepertoireLangue() {
  TEtatLangue& e = Etat();
  return e.repertoire.empty() ? RepertoireApplication() : e.repertoire;
}

void DefinirRepertoireLangue(const String& repertoire) {
  TEtatLangue& e = Etat();
  e.repertoire = repertoire;
  // The closing slash lets callers append a file name directly.
  if (!e.repertoire.empty() && e.repertoire.back() != '/') e.repertoire += '/';
}

void DefinirBoucleMiseAJour(TBoucleMessages* boucle) {
  TEtatLangue& e = Etat();
  // The former downloads go before new ones are made for the given loop. A null loop leaves none,
  // and ChangerModule then changes the language without a refresh.
  e.telechargements.reset();
  if (boucle) e.telechargements = std::make_unique<TTelechargementsHttp>(*boucle);
}

String ContenuFichierLangue() {
  TEtatLangue& e = Etat();
  std::lock_guard<std::mutex> g(e.verrou);
  if (!e.lu) {
    // Set before the attempt, so a missing or unreadable file is not tried again at each call; the
    // contents simply stay empty.
    e.lu = true;
    std::ifstream f(Cp1252VersUtf8(RepertoireLangue() + NomFichierLangue), std::ios::binary);
    if (f) {
      f.seekg(0, std::ios::end);
      auto taille = std::streamoff(f.tellg());
      f.seekg(0);
      // An empty file, one above 1,048,576 bytes, or a failed size query (-1) counts as no
      // contents.
      if (taille > 0 && std::uint64_t(taille) <= TailleMaximaleFichierLangue) {
        String octets(std::size_t(taille), '\0');
        if (f.read(octets.data(), taille)) e.contenu = std::move(octets);
      }
    }
  }
  return e.contenu;
}

String NomModuleDeLangue(std::uint32_t locale) {
  String contenu = ContenuFichierLangue();
  if (contenu.empty()) return String();
  String langue, pays;
  // The result can be ignored: on an unlisted locale both names are empty, and only a "Defaut"
  // line can then match.
  NomsLocale(locale, langue, pays);
  String complet = pays.empty() ? langue : langue + "-" + pays;
  // Lines end with CR LF, a lone LF or a lone CR.
  std::size_t debut = 0;
  while (debut < contenu.size()) {
    std::size_t fin = contenu.find_first_of("\r\n", debut);
    if (fin == String::npos) fin = contenu.size();
    String ligne = contenu.substr(debut, fin - debut);
    // CR LF counts as one line end: for "a", CR, LF, "b", fin is 1 and debut becomes 3. On a last
    // line without an end, debut passes the size and the loop stops.
    debut = fin + ((fin + 1 < contenu.size() && contenu[fin] == '\r' && contenu[fin + 1] == '\n') ? 2 : 1);
    auto egal = ligne.find('=');
    if (egal == String::npos) continue;
    String cle = ligne.substr(0, egal);
    // The first matching line in file order wins, not the most precise. For "fr-CA", a "fr" line
    // placed earlier is taken, and a "Defaut" line hides everything below it. Keys are compared
    // exactly, with case and spaces.
    if (cle == "Defaut" || (!langue.empty() && (cle == complet || cle == langue))) {
      String nom = ligne.substr(egal + 1);
      // The name comes from a file anyone may edit: it must stay in the folder.
      if (!EstNomFichierNu(nom)) return String();
      return RepertoireLangue() + nom;
    }
  }
  return String();
}

String LireCheminMiseAJour() {
  String contenu = ContenuFichierLangue();
  // The leading CR LF ties the key to the start of a line, so it is not found on the first line of
  // the file or after a lone LF. The value runs to the next CR LF or to the end.
  static const String cle = "\r\nCheminMiseAJour=";
  auto p = contenu.find(cle);
  if (p == String::npos) return String();
  p += cle.size();
  auto fin = contenu.find("\r\n", p);
  return contenu.substr(p, fin == String::npos ? String::npos : fin - p);
}

bool ChangerLangue(std::uint32_t locale, const TJournalLangue& journal) {
  String chemin = NomModuleDeLangue(locale);
  // Without a module name for the locale, no module is opened and no subscriber is called.
  if (chemin.empty()) return false;
  return TListeNotifiables::ChangerModule(chemin, LireCheminMiseAJour(), journal);
}

void FinaliserChangementDeLangue() { TImplChangementDeLangue::Finaliser(); }
