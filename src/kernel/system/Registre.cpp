/*
 * Holds the session's registry object, its key path and the number of bases to show in one static
 * state, on which the session functions work. InitialiserRegistreSession must run first: until
 * then the object is null, writes are dropped and reads answer the empty text. The remembered
 * bases and their count both pass through EcrireValeurSession and LireValeurSession. The object's
 * error flag describes only its latest registry call, so code that tests it depends on what was
 * read last.
 */
#include "kernel/system/Registre.h"

#include <climits>
#include <memory>
#include <string>

#include "kernel/system/AccesRegistre.h"
#include "kernel/system/Fichiers.h"
#include "platform/rtl/Programme.h"

namespace ModuleRegistre {

namespace {
constexpr std::size_t kPlaceChaine = 16383;
}  // namespace

VR_CLASSE_IMPL(TRegistre)

String TRegistre::LireChaineCle(registre::TRuche ruche, const String& chemin, const String& nom) {
  // Cleared at each call. A stored empty text and a failed read both answer the empty text; only
  // this flag tells them apart.
  erreur_ = false;
  if (auto texte = AccesRegistre::LireChaine(ruche, chemin, nom, kPlaceChaine, derniereErreur_)) return *texte;
  erreur_ = true;
  return String();
}

void TRegistre::EcrireChaineCle(registre::TRuche ruche, const String& chemin, const String& nom,
                                const String& valeur) {
  erreur_ = false;
  if (!AccesRegistre::Ecrire(ruche, chemin, nom, AccesRegistre::ValeurChaine(valeur), derniereErreur_))
    erreur_ = true;
}

}  // namespace ModuleRegistre

namespace {

struct TEtatRegistre {
  std::unique_ptr<ModuleRegistre::TRegistre> Registre;
  String CheminSession;
  std::int32_t NombreBases = 0;
};

TEtatRegistre& Etat() {
  static TEtatRegistre etat;
  return etat;
}

String CleValeurs() { return Etat().CheminSession + "Session"; }

// Reads never run before the start; a late caller gets the empty text.
ModuleRegistre::TRegistre* Objet() { return Etat().Registre.get(); }

constexpr std::int32_t kBasesMemorisees = 20;

String NomBase(std::int32_t n) { return "Base " + IntToStr(n); }

}  // namespace

void InitialiserRegistreSession(TypeHookIdentiteProduit source, std::int32_t defaut) {
  auto& etat = Etat();
  etat.Registre = std::make_unique<ModuleRegistre::TRegistre>();
  TypeVersion version{};
  if (source) source(version);
  // The path ends with a backslash because CleValeurs appends "Session" directly: parts 3 and 1
  // give a key ending in "\3.1\Session".
  etat.CheminSession = "Software\\Sorvane\\" + version.Nom.Chaine() + "\\" + IntToStr(version.Partie1) + "." +
                       IntToStr(version.Partie2) + "\\";
  // Needs both the object and the path set above. The division drops the remainder: a defaut of 9
  // gives 4.
  LireNombreBasesMemorisees(defaut / 2);
  EcrireNombreBasesMemorisees();
}

ModuleRegistre::TRegistre* RegistreSession() { return Objet(); }
const String& CheminCleSession() { return Etat().CheminSession; }

void EcrireValeurSession(const String& nom, const String& valeur) {
  if (auto* r = Objet()) r->EcrireChaineMachine(CleValeurs(), nom, valeur);
}

String LireValeurSession(const String& nom) {
  auto* r = Objet();
  if (!r) return String();
  String valeur = r->LireChaineMachine(CleValeurs(), nom);
  // This call clears the flag again, so a good user value is still returned after a failed machine
  // read.
  if (valeur.empty()) valeur = r->LireChaineUtilisateur(CleValeurs(), nom);
  return r->Erreur() ? String() : valeur;
}

String LireBaseMemorisee(std::int32_t n) { return LireValeurSession(NomBase(n)); }

void MemoriserBase(const String& chemin) {
  const String cherche = LowerCaseAscii(chemin);
  String precedente;
  for (std::int32_t n = 1; n <= kBasesMemorisees; ++n) {
    // Must be read before the slot is overwritten. With A, B, C stored and C given, slot 2 gets A,
    // slot 3 gets B, the match ends the loop and slot 1 gets C: the list is now C, A, B. An empty
    // slot ends the shift in the same way.
    const String lue = LireBaseMemorisee(n);
    if (n > 1) EcrireValeurSession(NomBase(n), precedente);
    if (lue.empty() || LowerCaseAscii(lue) == cherche) break;
    precedente = lue;
  }
  EcrireValeurSession(NomBase(1), chemin);
}

String NomInitialOuvertureBase(const String& extension, const String& sousDossier) {
  const String ext = !extension.empty() && extension[0] == '.' ? extension : "." + extension;
  String resultat = LireBaseMemorisee(1);
  auto* r = Objet();
  // The flag still comes from the read of base 1 above, so no other registry call may be put
  // between them.
  if (!r || r->Erreur()) {
    resultat = RepertoireApplication() + sousDossier + "*" + ext;
  } else if (LowerCaseAscii(TPath::Extension(resultat)) != LowerCaseAscii(ext) && !TFile::Existe(resultat)) {
    resultat = TPath::Dossier(resultat) + "*" + ext;
  }
  if (!TDirectory::Existe(TPath::Dossier(resultat))) resultat = "*" + ext;
  return resultat;
}

std::int32_t NombreBasesMemorisees() { return Etat().NombreBases; }
void DefinirNombreBasesMemorisees(std::int32_t nombre) { Etat().NombreBases = nombre; }

void LireNombreBasesMemorisees(std::int32_t defaut) {
  const String texte = LireValeurSession("NombreBasesMemorisees");
  std::int32_t n = defaut;
  if (!texte.empty()) {
    try {
      std::size_t fin = 0;
      const long v = std::stol(texte, &fin);
      // The whole text must be a number: "12x" stops at 2 of 3 characters and keeps the default.
      // The range test matters where long has 64 bits.
      if (fin == texte.size() && v >= INT32_MIN && v <= INT32_MAX) n = std::int32_t(v);
    } catch (const std::exception&) {
    }
  }
  Etat().NombreBases = n;
}

void EcrireNombreBasesMemorisees() { EcrireValeurSession("NombreBasesMemorisees", IntToStr(Etat().NombreBases)); }

void FinaliserRegistre() {
  auto& etat = Etat();
  etat.Registre.reset();
  etat.CheminSession.clear();
}
