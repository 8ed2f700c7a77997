/*
 * Describes the calendar table to the shared table engine and supplies what is particular to
 * calendars: the blank record, the default one, creation by copy and the care taken before a
 * deletion. Records pass through the table's buffer, which serves both as the current article and
 * as the search key, so a search destroys its content and the position has to be restored
 * afterwards. A creation command resolves the calendar to copy, fills the buffer, sets the name
 * and inserts it.
 */
#include "planning/tables/Calendrier.h"

#include <cstring>

#include "kernel/values/Comparaisons.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/LecteurParametres.h"
#include "planning/tables/Ressource.h"

namespace {

using A = TArticleCalendrier;

// These values stand for the positions in d.Champs, and the layouts and commands refer to fields
// by them; keep both orders the same.
enum : std::uint8_t { ChampNom, ChampSemaines, ChampComplement };

// The four quarters of the school year, as their weeks' bytes.
constexpr std::uint8_t kPeriodesParDefaut[4][7] = {
    {0xFE, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0x00, 0xC0, 0xFF, 0x07, 0x00, 0x00, 0x00},
    {0x00, 0x00, 0x00, 0xF8, 0xFF, 0x00, 0x00},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x1F},
};

TDescriptionTable Construire() {
  TDescriptionTable d;
  d.Nom = "Calendrier";
  d.Module = MC_Calendrier;
  d.Genre = kGenreTableCalendrier;
  d.Extension = ".CAL";
  d.TailleArticle = sizeof(A);
  d.NombreCles = 2;
  d.CleIdentifiant = 2;
  // Walked, and so all deleted, in record-number order.
  d.CleParcours = 0;
  // The second field covers Domaine and the four periods together, 5 times 7 bytes, so they must
  // stay adjacent in the record.
  d.Champs = {
      {offsetof(A, Nom), TGenreChamp::ChaineCourte, 30},
      {offsetof(A, Domaine), TGenreChamp::Octets, 35},
      {offsetof(A, Complement), TGenreChamp::Octets, 65},
  };
  d.Cles = {
      {1, true, {{offsetof(A, Nom), sizeof(TShortString<30>), &ComparerChainesCourtes}}},
      {2, false, {{offsetof(A, Numero), 4, &ComparerEntiers}}},
  };
  // The two forms differ only in the room for the name: 11 + 35 + 65 makes 111 bytes, 31 + 35 + 65
  // makes 131. Moving a field means recomputing the offsets after it.
  d.Dispositions = {
      {{0, 0, 0, 0}, kTailleFormeCalendrierAncienne, {{0, ChampNom}, {11, ChampSemaines}, {46, ChampComplement}}},
      {{5, 0, 99, 0}, kTailleFormeCalendrier, {{0, ChampNom}, {31, ChampSemaines}, {66, ChampComplement}}},
  };
  // The codes are the low 16 bits of the CM_ constants. Creation is the table's own command,
  // handled in ExecuterAutreCommande, because it may copy another calendar.
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut},
      {0x0100, TGenreCommande::Propre},
      {0x0200, TGenreCommande::ModifierTout},
      {0x0201, TGenreCommande::ModifierChamp, ChampNom},
      {0x0300, TGenreCommande::Supprimer, 0, true},
      {0x0301, TGenreCommande::SupprimerTous},
  };
  // The calendars are the classes' weeks: the right to modify classes; the
  // deletion of all, an administrator's.
  const TDroitCommande classes = DroitRequis(DF_ModifierDiplomes);
  DonnerDroits(d, classes, classes, classes);
  return d;
}

}  // namespace

const TDescriptionTable& DescriptionCalendrier() {
  static const TDescriptionTable description = Construire();
  return description;
}

void TModuleCalendrier::InitialiserCalendrier() {
  TypeTableXi table = Table();
  if (!table) return;
  A a;
  // Clearing the whole record also zeroes the complement and padding, so no stale bytes reach the
  // buffer. Nothing is stored until InsererTampon.
  std::memset(&a, 0, sizeof a);
  a.Domaine = TypeDomaineHebdomadaire::Tous();
  for (int i = 0; i < 4; ++i) std::memcpy(a.Periodes[i].Octets, kPeriodesParDefaut[i], 7);
  std::memcpy(table, &a, sizeof a);
}

bool TModuleCalendrier::EstParDefaut() {
  // A cleared buffer has an empty name too; the record number tells it apart from the real default
  // calendar.
  return Table() && NumeroCourant().Valeur != 0 && ArticleCourant().Nom.Vide();
}

bool TModuleCalendrier::AllerAParDefaut() {
  TypeTableXi table = Table();
  if (!table) return false;
  // The position is noted before the buffer becomes an empty search key. If the search fails, the
  // former record is read again, or no calendar is left current.
  const std::uint32_t avant = XiNumeroCourant(table);
  std::memset(table, 0, sizeof(A));
  if (XiRechercher(table, 1) > 0 && StatutXi == 1) return true;
  if (avant == 0 || !XiAccederArticle(table, avant)) XiAccederArticle(table, 0);
  return false;
}

TNumeroArticle TModuleCalendrier::NumeroParDefaut() {
  TypeTableXi table = Table();
  if (!table) return TNumeroArticle();
  TPositionSauvee garde(table);
  // The number is read before garde is destroyed, while the default calendar is still current.
  return AllerAParDefaut() ? NumeroCourant() : TNumeroArticle();
}

bool TModuleCalendrier::CreerCalendrier(std::string_view nom, TNumeroArticle copie) {
  TypeTableXi table = Table();
  if (!table) return false;
  TCommandeEnCours enCours(CM_CREER_CALENDRIER);
  if (copie.Valeur == 0) {
    InitialiserCalendrier();
  } else if (!XiArticleExiste(table, copie.Valeur) || !XiAccederArticle(table, copie.Valeur)) {
    RepondreRequete(CM_CREER_CALENDRIER, 0, std::vector<std::uint8_t>(4, 0), false);
    return false;
  }
  // The name is set last because a copied record brings its own, which the unique key would
  // refuse.
  reinterpret_cast<A*>(table)->Nom = nom;
  if (InsererTampon(CM_CREER_CALENDRIER)) return true;
  // A name in use: no calendar is current.
  std::memset(table, 0, sizeof(A));
  XiAccederArticle(table, 0);
  return false;
}

void TModuleCalendrier::CreerArticlesParDefaut() {
  TypeTableXi table = Table();
  // An existing calendar with an empty name ends the work here, so running this again adds no
  // second default.
  if (!table || NumeroParDefaut().Valeur != 0) return;
  TPositionSauvee garde(table);
  CreerCalendrier("", TNumeroArticle());
}

// Runs before the record goes, so that resources never refer to a deleted calendar. Either
// follower may be absent, and calling an empty std::function would throw.
void TModuleCalendrier::AvantSuppression(TNumeroArticle numero) {
  const TNumeroArticle remplacement = NumeroParDefaut();
  if (TModuleRessource* ressources = ModuleRessource()) ressources->RemplacerCalendrier(numero, remplacement);
  if (DetacherPeriodesCalendrier) DetacherPeriodesCalendrier(numero);
}

bool TModuleCalendrier::ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) {
  if (code != CM_CREER_CALENDRIER) return false;
  std::string_view nom;
  if (!lecteur.ChaineCourte(nom)) return false;
  TypeTableXi table = Table();
  if (!table) return false;
  TNumeroArticle copie;
  // The command carries an identifier, whereas CreerCalendrier expects a record number; 0 asks for
  // a blank calendar.
  if (valeur != 0) {
    copie = Numero(TIdentifiant(std::int32_t(valeur)));
    // A calendar to copy that is not there: nothing made.
    if (copie.Valeur == 0) {
      // The refusal must be given here: passed on, a number of 0 would create a blank calendar
      // instead of a copy.
      TCommandeEnCours enCours(CM_CREER_CALENDRIER);
      RepondreRequete(CM_CREER_CALENDRIER, 0, std::vector<std::uint8_t>(4, 0), false);
      return false;
    }
  }
  // The name is cut to the 30 characters the record can hold.
  return CreerCalendrier(nom.substr(0, 30), copie);
}

bool TModuleCalendrier::ApresSerialisation(const std::uint8_t* article, std::uint8_t* forme,
                                           TypeGenreModif genre) const {
  // The older form keeps 10 characters of the name: a longer one is
  // refused rather than written over the weeks.
  if (genre == GM_Suppression || TailleFormeFichier() != kTailleFormeCalendrierAncienne) return true;
  (void)forme;
  return reinterpret_cast<const A*>(article)->Nom.Longueur <= 10;
}

TModuleCalendrier& InstallerModuleCalendrier(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleCalendrier>(contexte);
  // The reference stays valid after the move, since only the pointer changes hands; the context
  // owns the module from then on.
  TModuleCalendrier& calendriers = *module;
  contexte.Modules[kGenreTableCalendrier] = std::move(module);
  calendriers.EnregistrerExecuteur();
  return calendriers;
}

TModuleCalendrier* ModuleCalendrier() {
  return ModulePlanning<TModuleCalendrier>(kGenreTableCalendrier);
}
