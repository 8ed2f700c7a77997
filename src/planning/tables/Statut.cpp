/*
 * Describes the teacher-statuses table to the generic table module and adds the rules that need
 * more than one field or record: the service ratio, the default mark and the application domain.
 * The setters work on the record the cursor stands on, and methods that visit other records save
 * the position first. The default status is picked by walking the table for the ratio closest to a
 * target, both when a new base is filled and after the default one is deleted. A deletion goes
 * through two hooks, which pass the mark of the deleted status between them in a member.
 */
#include "planning/tables/Statut.h"

#include <cmath>
#include <cstring>

#include "kernel/values/Comparaisons.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/LecteurParametres.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

// These are positions in d.Champs, which the file places and the commands use to name a field.
// Adding or moving a field means changing both lists in the same way.
enum : std::uint8_t {
  ChampNom,
  ChampQuotite,
  ChampT1,
  ChampT2Forfait,
  ChampT3,
  ChampDefaut,
  ChampQuotiteHebdo,
  ChampMaxT1Semaine,
  ChampMaxT1Cycle,
  ChampDomaine,
};

TDescriptionTable Construire() {
  TDescriptionTable d;
  d.Nom = "Statut";
  d.Module = MC_Statut;
  d.Genre = kGenreTableStatut;
  d.Extension = ".STP";
  d.TailleArticle = sizeof(TArticleStatut);
  d.NombreCles = 3;
  d.CleIdentifiant = 1;
  d.Champs = {
      {offsetof(TArticleStatut, Nom), TGenreChamp::ChaineCourte, 30},
      {offsetof(TArticleStatut, Quotite), TGenreChamp::Entier},
      {offsetof(TArticleStatut, T1), TGenreChamp::Entier},
      {offsetof(TArticleStatut, T2Forfait), TGenreChamp::Entier},
      {offsetof(TArticleStatut, T3), TGenreChamp::Entier},
      {offsetof(TArticleStatut, Defaut), TGenreChamp::Octet},
      {offsetof(TArticleStatut, QuotiteHebdo), TGenreChamp::Entier},
      {offsetof(TArticleStatut, MaxT1Semaine), TGenreChamp::Entier},
      {offsetof(TArticleStatut, MaxT1Cycle), TGenreChamp::Entier},
      {offsetof(TArticleStatut, DomaineApplication), TGenreChamp::Octets, 7},
  };
  // Names are unique through key 2. Key 3 lets AllerAParDefaut find the marked status without a
  // walk; it is not unique, since unmarked statuses share the value 0.
  d.Cles = {
      {1, false, {{offsetof(TArticleStatut, Identifiant), 4, &ComparerEntiers}}},
      {2, true, {{offsetof(TArticleStatut, Nom), sizeof(TShortString<30>), &ComparerChainesCourtes}}},
      {3, false, {{offsetof(TArticleStatut, Defaut), 1, &ComparerOctets}}},
  };
  // Before 3.1.6 a 48-byte form; before 5.0.3 a 68-byte one whose first 45
  // bytes are the same and whose rest is not read.
  const std::vector<TPlaceFichier> anciennes{
      {0, ChampNom}, {32, ChampQuotite}, {36, ChampT1}, {40, ChampT3}, {44, ChampDefaut}};
  // File offsets are not record offsets: the form has no identifier, so Quotite is at 32 here and
  // at 36 in the record. The current form puts T2Forfait at 40, which moves T3 from 40 to 44 and
  // Defaut from 44 to 48.
  d.Dispositions = {
      {{0, 0, 0, 0}, 48, anciennes},
      {{3, 1, 6, 0}, 68, anciennes},
      {{5, 0, 3, 0},
       kTailleFormeStatut,
       {{0, ChampNom},
        {32, ChampQuotite},
        {36, ChampT1},
        {40, ChampT2Forfait},
        {44, ChampT3},
        {48, ChampDefaut},
        {52, ChampQuotiteHebdo},
        {56, ChampMaxT1Semaine},
        {60, ChampMaxT1Cycle},
        {64, ChampDomaine}}},
  };
  // The codes are the low halves of the CM_ values: 0x0100 is CM_CREER_STATUT_PROFESSEUR,
  // 0x80250100. The three Propre codes are the ones ExecuterAutreCommande handles.
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut},
      {0x0200, TGenreCommande::ModifierTout},
      {0x0201, TGenreCommande::ModifierChamp, ChampNom, true},
      {0x0202, TGenreCommande::ModifierChamp, ChampQuotite},
      {0x0203, TGenreCommande::ModifierChamp, ChampT1},
      {0x0204, TGenreCommande::ModifierChamp, ChampT3},
      {0x0205, TGenreCommande::ModifierChamp, ChampDefaut},
      {0x0206, TGenreCommande::ModifierChamp, ChampMaxT1Semaine},
      {0x0207, TGenreCommande::ModifierChamp, ChampMaxT1Cycle},
      {0x0210, TGenreCommande::ModifierChamp, ChampQuotiteHebdo},
      {0x0211, TGenreCommande::ModifierChamp, ChampT2Forfait},
      {0x0300, TGenreCommande::Supprimer, 0, true},
      {0x0301, TGenreCommande::SupprimerTous},
      {0x0100, TGenreCommande::Propre},
      {0x0208, TGenreCommande::Propre},
      {0x0209, TGenreCommande::Propre},
  };
  // The teachers' statuses: the right to modify teachers.
  const TDroitCommande enseignants = DroitRequis(DF_ModifierEnseignants);
  DonnerDroits(d, enseignants, enseignants, enseignants);
  return d;
}

// The domain setter: its own rule (an empty set is refused) before the field's write.
const TLigneCommande kLigneDomaine{0x0208, TGenreCommande::ModifierChamp, ChampDomaine};
const TLigneCommande kLigneDefaut{0x0205, TGenreCommande::ModifierChamp, ChampDefaut};

struct TStatutParDefaut {
  const char* Nom;
  // In hundredths of an hour, so 143500 is 1435 hours. T2Forfait is not listed because creation
  // leaves it at 0.
  std::int32_t Quotite, T1, T3;
};

const TStatutParDefaut* StatutsParDefaut() {
  // The table below keeps a pointer into this string, so the string must be built first and live
  // as long as the table; both are therefore static.
  static const String electricite = "PEPTP électricité"_cp;
  static const TStatutParDefaut statuts[] = {
      {"PEG", 143500, 84000, 18450},
      {"PETT", 143500, 84000, 18450},
      {electricite.c_str(), 143500, 88200, 18450},
      {"PEPTP autre", 143500, 92400, 18450},
      {"Formateur EPS", 143500, 92400, 18450},
      {"Educateur sportif", 143500, 92400, 18450},
  };
  return statuts;
}
// Must equal the number of rows above: two loops index the bare pointer with it, and a larger
// value would read past the end.
constexpr std::size_t kNombreStatutsParDefaut = 6;

bool DomaineVide(const TDomaineApplication& domaine) {
  for (std::uint8_t octet : domaine)
    if (octet != 0) return false;
  return true;
}

}  // namespace

const TDescriptionTable& DescriptionStatut() {
  static const TDescriptionTable description = Construire();
  return description;
}

// Writes straight into the table buffer, so the fields of the current record held there are lost.
// Everything not set here, including the identifier and the default mark, becomes 0.
void TModuleStatut::ViderArticleStatut() {
  TypeTableXi table = Table();
  if (!table) return;
  std::memset(table, 0, sizeof(TArticleStatut));
  EcrirePetitBoutiste<std::int32_t>(table + offsetof(TArticleStatut, QuotiteHebdo), kQuotiteHebdoParDefaut);
  std::memcpy(table + offsetof(TArticleStatut, DomaineApplication), kDomaineApplicationParDefaut.data(), 7);
}

// Fills what the file form did not supply and clears the filler bytes, so that a record's contents
// do not depend on what the buffer held before.
void TModuleStatut::CompleterArticle(const TDispositionFichier& disposition, std::uint8_t* article) const {
  auto& statut = *reinterpret_cast<TArticleStatut*>(article);
  statut.Zero1 = 0;
  std::memset(statut.Zero2, 0, sizeof(statut.Zero2));
  statut.Zero3 = 0;
  // Both older forms, of 48 and 68 bytes, are below 72 and have no place for these fields. The
  // domain is only cleared here; the empty-domain test below then gives it the values 1 to 41.
  if (disposition.Taille < kTailleFormeStatut) {
    statut.T2Forfait = 0;
    statut.QuotiteHebdo = kQuotiteHebdoParDefaut;
    statut.MaxT1Semaine = 0;
    statut.MaxT1Cycle = 0;
    std::memset(statut.DomaineApplication, 0, 7);
  }
  TDomaineApplication domaine;
  std::memcpy(domaine.data(), statut.DomaineApplication, 7);
  if (DomaineVide(domaine)) std::memcpy(statut.DomaineApplication, kDomaineApplicationParDefaut.data(), 7);
}

// The buffer is cleared before the name is copied, so `nom` must not be a view into that buffer.
// The requester is answered on failure too, with 0 and a zero identifier.
bool TModuleStatut::CreerStatut(std::string_view nom, std::int32_t quotite, std::int32_t t1, std::int32_t t3) {
  TypeTableXi table = Table();
  if (!table) return false;
  TCommandeEnCours enCours(CM_CREER_STATUT_PROFESSEUR);
  ViderArticleStatut();
  auto& statut = *reinterpret_cast<TArticleStatut*>(table);
  statut.Nom.Affecter(nom);
  statut.Quotite = quotite;
  statut.T1 = t1;
  statut.T3 = t3;
  const bool cree = Inserer();
  std::uint8_t identifiant[4] = {};
  // Identifiant is the first field of the record, so after the insertion its four bytes are at the
  // start of the buffer.
  if (cree) std::memcpy(identifiant, table, 4);
  RepondreRequete(CM_CREER_STATUT_PROFESSEUR, cree ? 1 : 0, identifiant, false);
  return cree;
}

// Changes this one mark only. To move the mark from one status to another, use
// DefinirStatutParDefaut, which clears the old one first.
bool TModuleStatut::ModifierDefautStatutCourant(bool defaut) {
  const std::uint8_t octet = defaut ? 1 : 0;
  return ModifierChampCourant(kLigneDefaut, std::span<const std::uint8_t>(&octet, 1));
}

// CompleterArticle replaces an empty domain with 1 to 41, so an empty one would not survive being
// written and read back.
bool TModuleStatut::ModifierDomaineApplicationStatutCourant(const TDomaineApplication& domaine) {
  if (!Table() || XiNumeroCourant(Table()) == 0 || DomaineVide(domaine)) return false;
  return ModifierChampCourant(kLigneDomaine, domaine);
}

void TModuleStatut::ModifierDomaineApplicationTableauStatuts(const TDomaineApplication& ajout,
                                                             const TDomaineApplication& retrait,
                                                             std::span<const TNumeroArticle> numeros) {
  TypeTableXi table = Table();
  if (!table) return;
  TCommandeEnCours enCours(CM_MODIFIER_DOM_APPLI_TABLEAU_STATUT_PROF);
  TPositionSauvee garde(table);
  for (TNumeroArticle numero : numeros) {
    if (!XiAccederArticle(table, numero.Valeur)) continue;
    TDomaineApplication domaine;
    // The removal comes last and wins when a value is in both sets: 0x06 with `ajout` 0x08 and
    // `retrait` 0x02 gives 0x0C. If nothing is left, the setter refuses and the status keeps its
    // domain.
    for (std::size_t i = 0; i < domaine.size(); ++i)
      domaine[i] = std::uint8_t((ArticleCourant().DomaineApplication[i] | ajout[i]) & ~retrait[i]);
    ModifierDomaineApplicationStatutCourant(domaine);
  }
}

bool TModuleStatut::EstParDefaut() {
  if (!Table() || XiNumeroCourant(Table()) == 0) return false;
  const std::string_view nom = ArticleCourant().Nom.Vue();
  for (std::size_t i = 0; i < kNombreStatutsParDefaut; ++i)
    if (nom == StatutsParDefaut()[i].Nom) return true;
  return false;
}

bool TModuleStatut::AllerAParDefaut() {
  TypeTableXi table = Table();
  if (!table) return false;
  // The buffer is the search key, so this overwrites the mark of whatever record was current.
  // Callers that need their record afterwards save the position, as NumeroParDefaut does.
  table[offsetof(TArticleStatut, Defaut)] = 1;
  // A positive result alone is not enough: only status 1 is taken as a marked record found.
  if (XiRechercher(table, 3) > 0 && StatutXi == 1) return true;
  XiAccederArticle(table, 0);
  return false;
}

TNumeroArticle TModuleStatut::NumeroParDefaut() {
  TypeTableXi table = Table();
  if (!table) return TNumeroArticle();
  TPositionSauvee garde(table);
  return AllerAParDefaut() ? TNumeroArticle(XiNumeroCourant(table)) : TNumeroArticle();
}

std::int32_t TModuleStatut::ServiceRestantStatutCourant() const {
  const TArticleStatut& s = ArticleCourant();
  // The subtraction runs in 64 bits so that intermediate results cannot overflow. For "PEG":
  // 143500 - 84000 - 18450 - 0 = 41050. The result is negative when the parts exceed the quota.
  return std::int32_t(std::int64_t(s.Quotite) - s.T1 - s.T3 - s.T2Forfait);
}

// For "PEG" this is 41050 / 84000, about 0.4887. The test on T1 also prevents a division by zero.
double TModuleStatut::RapportServiceStatutCourant() const {
  const std::int32_t t1 = ArticleCourant().T1;
  return t1 > 0 ? double(ServiceRestantStatutCourant()) / double(t1) : 0.0;
}

std::int32_t TModuleStatut::AppliquerRapportStatutCourant(std::int32_t valeur) const {
  return std::int32_t(std::lround(double(valeur) * RapportServiceStatutCourant()));
}

// Puts the cursor back at the end, so callers can use it while standing on a record. Record number
// 0 means none, which is why the default `exclu` leaves nothing out.
TNumeroArticle TModuleStatut::StatutDeRapport(double x, TNumeroArticle exclu) {
  TypeTableXi table = Table();
  if (!table) return TNumeroArticle();
  TPositionSauvee garde(table);
  std::uint32_t meilleur = 0;
  double ecart = 0;
  for (bool present = XiAccederAuPremier(table, 0); present; present = XiAccederAuSuivant(table, 0)) {
    const std::uint32_t numero = XiNumeroCourant(table);
    if (numero == exclu.Valeur) continue;
    const double e = std::fabs(RapportServiceStatutCourant() * 10000 - x);
    // The strict comparison keeps the lowest record number among equals. For x = 4887, "PEG" is at
    // about 4886.9, a gap of 0.1, while "PEPTP autre" is at about 3533.5.
    if (meilleur == 0 || e < ecart) {
      meilleur = numero;
      ecart = e;
    }
    if (e == 0) break;
  }
  return TNumeroArticle(meilleur);
}

// Without a table the number is 0, so the access is not attempted.
bool TModuleStatut::AllerAStatutDeRapport(double x) {
  const TNumeroArticle numero = StatutDeRapport(x == 0 ? kRapportStatutParDefaut : x);
  return numero.Valeur != 0 && XiAccederArticle(Table(), numero.Valeur);
}

// A number of 0 returns before the old mark is touched, so the present default stays. Otherwise
// the old mark goes first, which also works when the given status is already the default: it is
// cleared, then set again.
void TModuleStatut::DefinirStatutParDefaut(TNumeroArticle numero) {
  TypeTableXi table = Table();
  if (!table || numero.Valeur == 0) return;
  TPositionSauvee garde(table);
  if (AllerAParDefaut()) ModifierDefautStatutCourant(false);
  if (XiAccederArticle(table, numero.Valeur)) ModifierDefautStatutCourant(true);
}

// The statuses must exist before the default is chosen, since the choice walks the table. Among
// these six, "PEG" and "PETT" tie for the closest ratio and the lower record number wins. A status
// already marked keeps its mark.
void TModuleStatut::CreerArticlesParDefaut() {
  for (std::size_t i = 0; i < kNombreStatutsParDefaut; ++i) {
    const TStatutParDefaut& s = StatutsParDefaut()[i];
    CreerStatut(s.Nom, s.Quotite, s.T1, s.T3);
  }
  if (NumeroParDefaut().Valeur == 0) DefinirStatutParDefautDeRapport(kRapportStatutParDefaut);
}

// The mark is noted now because the record can no longer be read once deleted. The status itself
// is left out of the search, so teachers are not moved back to it; the replacement is 0 when it is
// the last one.
void TModuleStatut::AvantSuppression(TNumeroArticle numero) {
  supprimeEtaitDefaut_ = ArticleCourant().Defaut != 0;
  const TNumeroArticle remplacement = StatutDeRapport(kRapportStatutParDefaut, numero);
  if (References) References->RemplacerStatutDesProfesseurs(numero, remplacement);
}

// The new default is chosen only now, when the deleted status can no longer be picked. In an empty
// table the search gives 0 and nothing is marked. The flag is then reset so that it does not carry
// over to a later deletion.
void TModuleStatut::ApresSuppression() {
  if (supprimeEtaitDefaut_) DefinirStatutParDefautDeRapport(kRapportStatutParDefaut);
  supprimeEtaitDefaut_ = false;
}

// Each case reads its parameters completely before acting, so a message that is too short changes
// nothing and answers False.
bool TModuleStatut::ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) {
  TypeTableXi table = Table();
  if (!table) return false;
  switch (code) {
    case CM_CREER_STATUT_PROFESSEUR: {
      std::span<const std::uint8_t> p;
      if (!lecteur.Octets(44, p)) return false;
      // Byte 0 is the name length and the text starts at byte 1. The limit of 30 keeps a larger
      // length from running into the three numbers, which start at byte 32.
      const std::string_view nom(reinterpret_cast<const char*>(p.data() + 1), std::min<std::size_t>(p[0], 30));
      return CreerStatut(nom, LirePetitBoutiste<std::int32_t>(p.data() + 32),
                         LirePetitBoutiste<std::int32_t>(p.data() + 36), LirePetitBoutiste<std::int32_t>(p.data() + 40));
    }
    case CM_MODIFIER_DOM_APPLI_STATUT_PROFESSEUR: {
      std::span<const std::uint8_t> p;
      if (!lecteur.Octets(7, p)) return false;
      TDomaineApplication domaine;
      std::memcpy(domaine.data(), p.data(), 7);
      TPositionSauvee garde(table);
      // `valeur` is the status identifier. The setter runs only if that status was found, and the
      // saved position then puts the cursor back.
      return AllerA(TIdentifiant(std::int32_t(valeur))) && ModifierDomaineApplicationStatutCourant(domaine);
    }
    case CM_MODIFIER_DOM_APPLI_TABLEAU_STATUT_PROF: {
      std::span<const std::uint8_t> a, b;
      std::vector<TIdentifiant> identifiants;
      // The order of the tests is the order of the data: values to add, values to remove, then the
      // identifiers.
      if (!lecteur.Octets(7, a) || !lecteur.Octets(7, b) || !lecteur.Identifiants(identifiants)) return false;
      TDomaineApplication ajout, retrait;
      std::memcpy(ajout.data(), a.data(), 7);
      std::memcpy(retrait.data(), b.data(), 7);
      // Statuses that are missing or refuse their new domain are skipped, and the command still
      // answers True.
      ModifierDomaineApplicationTableauStatuts(ajout, retrait, Numeros(identifiants));
      return true;
    }
    default:
      return false;
  }
}

// The context becomes the owner; the reference stays valid because the move transfers the pointer,
// not the object.
TModuleStatut& InstallerModuleStatut(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleStatut>(contexte);
  TModuleStatut& statut = *module;
  contexte.Modules[kGenreTableStatut] = std::move(module);
  statut.EnregistrerExecuteur();
  return statut;
}

TModuleStatut* ModuleStatut() {
  return ModulePlanning<TModuleStatut>(kGenreTableStatut);
}
