/*
 * Keeps one record per teacher with a service quota for each of 52 weeks. New records are filled
 * from the teacher's service, a status or the base's settings; later changes set chosen weeks or
 * spread the service again over the weeks in use. These changes apply to the teacher current in
 * the resource table, so that cursor must be placed first, as ExecuterAutreCommande does for
 * requests. Installation also plugs the module into the resource module, which reaches it through
 * callbacks and a deletion cascade; removal undoes those links before the module is destroyed.
 */
#include "planning/tables/Quotite.h"

#include <cstring>
#include <vector>

#include "kernel/values/Comparaisons.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/LecteurParametres.h"
#include "planning/base/ReglagesBase.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/Statut.h"

namespace {

using A = TArticleQuotite;

// Positions in d.Champs, used by the file places below; the order of the two must agree.
enum : std::uint8_t { ChampRessource, ChampValeurs };

TDescriptionTable Construire() {
  TDescriptionTable d;
  d.Nom = "Quotite";
  d.Module = MC_Quotite;
  d.Genre = kGenreTableQuotite;
  d.Extension = ".APP";
  d.TailleArticle = sizeof(A);
  d.NombreCles = 2;
  d.CleIdentifiant = 2;
  d.CleParcours = 0;
  d.Champs = {
      {offsetof(A, Ressource), TGenreChamp::Reference, 0, GT_Ressources},
      // 52 little-endian int32, as the memory holds them.
      {offsetof(A, ValeursHebdomadaires), TGenreChamp::Octets, 4 * kNombreSemainesQuotite},
  };
  d.Cles = {
      {1, true, {{offsetof(A, Ressource), 4, &ComparerCardinaux}}},
      {2, false, {{offsetof(A, Numero), 4, &ComparerEntiers}}},
  };
  // The older forms held more bytes after the same ones.
  const std::vector<TPlaceFichier> places{{0, ChampRessource}, {4, ChampValeurs}};
  // Each form is read through the same places: 4 bytes of teacher and 4 * 52 = 208 of values, 212
  // in all. The forms of 216 and 420 bytes thus leave their last 4 and 208 bytes unread.
  d.Dispositions = {
      {{0, 0, 0, 0}, 216, places},
      {{2, 0, 108, 0}, 420, places},
      {{4, 0, 99, 0}, kTailleFormeQuotite, places},
  };
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut},
      {0x0100, TGenreCommande::Propre},
      {0x0101, TGenreCommande::Propre},
      {0x0200, TGenreCommande::Propre},
      {0x0201, TGenreCommande::Propre},
      {0x0202, TGenreCommande::Propre},
      {0x0203, TGenreCommande::Propre},
      {0x0204, TGenreCommande::Propre},
      {0x0300, TGenreCommande::Supprimer},
      {0x0301, TGenreCommande::Propre},
  };
  // The quotas are the teachers' service.
  const TDroitCommande enseignants = DroitRequis(DF_ModifierEnseignants);
  DonnerDroits(d, enseignants, enseignants, enseignants);
  // The default-build line is not touched by this loop and keeps what it had before.
  for (TLigneCommande& l : d.Commandes)
    if (l.Genre == TGenreCommande::Propre || l.Genre == TGenreCommande::Supprimer) l.Droit = enseignants;
  return d;
}

TModuleRessource* Ressources() { return ModuleRessource(); }

// Week s is bit s % 8 of byte s / 8, so week 10 is bit 2 of byte 1 and week 52 is bit 4 of byte 6.
// Bit 0 of the first byte stands for no week and is not counted.
std::int32_t NombreSemaines(const TDomaineApplication& domaine) {
  std::int32_t n = 0;
  for (int s = 1; s <= int(kNombreSemainesQuotite); ++s) n += (domaine[std::size_t(s / 8)] >> (s % 8)) & 1;
  return n;
}

// Reads the same bit layout as NombreSemaines. The week is not checked, so the caller keeps it
// within 1 to 52.
bool DansDomaine(const TDomaineApplication& domaine, int semaine) {
  return (domaine[std::size_t(semaine / 8)] >> (semaine % 8)) & 1;
}

}  // namespace

const TDescriptionTable& DescriptionQuotite() {
  static const TDescriptionTable description = Construire();
  return description;
}

// A deletion passes even with a zero teacher, so that such a record can still be removed.
bool TModuleQuotite::ApresDeserialisation(const std::uint8_t*, std::uint8_t* article, TypeGenreModif genre) const {
  // A record whose teacher is gone is not read.
  return genre == GM_Suppression || reinterpret_cast<const A*>(article)->Ressource != 0;
}

bool TModuleQuotite::ChercherQuotiteRessource(TNumeroArticle ressource) {
  TypeTableXi table = Table();
  // Number 0 is turned away before the buffer is touched, so the current record stays as it is.
  if (!table || ressource.Valeur == 0) return false;
  const std::uint32_t avant = XiNumeroCourant(table);
  reinterpret_cast<A*>(table)->Ressource = ressource.Valeur;
  if (XiRechercher(table, 1) > 0 && StatutXi == 1) return true;
  // The key was written into the buffer, so a miss reads the previous record again, or moves to 0
  // when there was none.
  if (avant == 0 || !XiAccederArticle(table, avant)) XiAccederArticle(table, 0);
  return false;
}

void TModuleQuotite::InitialiserQuotite(TNumeroArticle professeur, A& a) {
  std::memset(&a, 0, sizeof a);
  TContextePlanning& contexte = Contexte();
  // The first record counts the contributions per year.
  if (!contexte.Parametres.ApportProfesseurAnnuel) TReglagesBase(contexte).ModifierApportProfesseurAnnuel(true);
  // Taken by reference, so the tests below see the setting as the call above left it.
  const TParametresBase& p = contexte.Parametres;
  TModuleRessource* r = Ressources();
  TArticleRessource prof{};
  // Anything but a readable record of a teacher falls back on the default status or the default
  // contribution below.
  const bool existe = r && r->Table() && r->GenreRessource(professeur) == GR_Professeur &&
                      XiLireArticle(r->Table(), professeur.Valeur, &prof);
  if (p.ActivationCFA) {
    TModuleStatut* statuts = ModuleStatut();
    std::int32_t valeur = 0;
    TDomaineApplication domaine{};
    if (statuts && statuts->Table()) {
      // Both moves below shift the status table's cursor; the guard puts it back for whoever was
      // using it.
      TPositionSauvee garde(statuts->Table());
      if (statuts->AllerAParDefaut()) {
        valeur = statuts->ArticleCourant().Quotite;
        std::memcpy(domaine.data(), statuts->ArticleCourant().DomaineApplication, domaine.size());
      }
      // A teacher whose status is gone keeps the default status's weeks.
      if (existe) {
        // The teacher's own service replaces the default status's quota even when the teacher has
        // no status; the weeks are replaced only if the status still exists.
        valeur = prof.QuotiteService;
        if (prof.Statut != 0 && XiArticleExiste(statuts->Table(), prof.Statut)) {
          XiAccederArticle(statuts->Table(), prof.Statut);
          std::memcpy(domaine.data(), statuts->ArticleCourant().DomaineApplication, domaine.size());
        }
      }
    }
    // Without a status table the domain is still empty here, n is 0 and each week gets 0.
    const std::int32_t n = NombreSemaines(domaine);
    // No week to spread over: nothing to give.
    if (p.ApportProfesseurAnnuel) valeur = n == 0 ? 0 : valeur / n;
    // Weeks outside the domain get 0. The division drops the remainder: a service of 1000 over 30
    // weeks gives 33 a week, 990 in all.
    for (int s = 1; s <= int(kNombreSemainesQuotite); ++s)
      a.ValeursHebdomadaires[s - 1] = DansDomaine(domaine, s) ? valeur : 0;
    return;
  }
  std::int32_t valeur = existe ? prof.QuotiteService : p.ApportProfesseurParDefaut;
  // Here the 52 weeks all count: 1000 gives 19 a week, 988 in all.
  if (p.ApportProfesseurAnnuel) valeur /= std::int32_t(kNombreSemainesQuotite);
  for (std::int32_t& v : a.ValeursHebdomadaires) v = valeur;
}

// On success the new record stays current, and the methods that create on demand rely on this to
// read its values straight after. If a table is lacking, it returns before any answer is sent.
TNumeroArticle TModuleQuotite::CreerQuotite(TNumeroArticle professeur) {
  TypeTableXi table = Table();
  TModuleRessource* r = Ressources();
  if (!table || !r || !r->Table()) return TNumeroArticle();
  TCommandeEnCours enCours(CM_CREER_QUOTITES_PROFESSEUR);
  bool cree = false;
  if (r->GenreRessource(professeur) == GR_Professeur) {
    A a;
    InitialiserQuotite(professeur, a);
    // Set after InitialiserQuotite, which zeroes the whole record first.
    a.Ressource = professeur.Valeur;
    std::memcpy(table, &a, sizeof a);
    cree = Inserer();
  }
  std::uint8_t numero[4] = {};
  // Read from the buffer after the insertion; on failure the answer carries four zero bytes.
  if (cree) std::memcpy(numero, table, 4);
  RepondreRequete(CM_CREER_QUOTITES_PROFESSEUR, cree ? 1 : 0, numero, false);
  return cree ? NumeroCourant() : TNumeroArticle();
}

void TModuleQuotite::CreerQuotitesTousEnseignants() {
  TModuleRessource* r = Ressources();
  if (!Table() || !r || !r->Table()) return;
  TCommandeEnCours enCours(CM_CREER_QUOTITES_POUR_TOUS_LES_PROFESSEURS);
  // Searching and creating both move this table's cursor, so the guard brings it back once the
  // walk is over.
  TPositionSauvee garde(Table());
  r->ParcourirRessourcesDuGenre(GR_Professeur, [&] {
    // Teachers without a name are passed over, and so are those who already have a record, so
    // running this again leaves existing quotas alone.
    if (!r->ArticleCourant().Nom.Vide() && !ChercherQuotiteRessource(r->NumeroCourant())) CreerQuotite(r->NumeroCourant());
    return false;
  });
}

// The array is passed by reference with its length, so sizeof covers the 52 values, 208 bytes; a
// plain pointer parameter would copy only a pointer's size. The teacher's record must already be
// current.
bool TModuleQuotite::ReecrireSemaines(std::uint32_t code, const std::int32_t (&valeurs)[kNombreSemainesQuotite]) {
  TCommandeEnCours enCours(code);
  std::memcpy(reinterpret_cast<A*>(Table())->ValeursHebdomadaires, valeurs, sizeof valeurs);
  return Reecrire();
}

bool TModuleQuotite::ModifierQuotiteHebdomadaire(std::int32_t valeur, const TypeDomaineHebdomadaire& semaines) {
  TModuleRessource* r = Ressources();
  if (!Table() || !r || !r->Table() || r->NumeroCourant().Valeur == 0 ||
      r->GenreRessource(r->NumeroCourant()) != GR_Professeur)
    return false;
  TCommandeEnCours enCours(CM_MODIFIER_QUOTITE_HEBDOMADAIRE_PROFESSEUR);
  const TNumeroArticle professeur = r->NumeroCourant();
  // Found or just created, the teacher's record is now the current one, and the lines below count
  // on it.
  if (!ChercherQuotiteRessource(professeur) && CreerQuotite(professeur).Valeur == 0) return false;
  std::int32_t valeurs[kNombreSemainesQuotite];
  std::memcpy(valeurs, ArticleCourant().ValeursHebdomadaires, sizeof valeurs);
  // Weeks outside the set keep their quota: with weeks 1 and 2 chosen, only the first two entries
  // change.
  for (int s = 1; s <= int(kNombreSemainesQuotite); ++s)
    if (semaines.Contient(s)) valeurs[s - 1] = valeur;
  return ReecrireSemaines(CM_MODIFIER_QUOTITE_HEBDOMADAIRE_PROFESSEUR, valeurs);
}

bool TModuleQuotite::AffecterQuotitesDuProfesseur() {
  TModuleRessource* r = Ressources();
  if (!Table() || !r || !r->Table() || r->NumeroCourant().Valeur == 0 ||
      r->GenreRessource(r->NumeroCourant()) != GR_Professeur)
    return false;
  TCommandeEnCours enCours(CM_AFFECTER_QUOTITES_DU_PROFESSEUR);
  const TNumeroArticle professeur = r->NumeroCourant();
  TArticleRessource prof{};
  XiLireArticle(r->Table(), professeur.Valeur, &prof);
  if (!ChercherQuotiteRessource(professeur) && CreerQuotite(professeur).Valeur == 0) return false;
  const TParametresBase& p = Contexte().Parametres;
  std::uint32_t valeur = std::uint32_t(prof.QuotiteService);
  // In yearly counting, a service of 1040 gives 1040 / 52 = 20 a week, or 1040 / 41 = 25 with
  // ActivationCFA; remainders are dropped.
  if (p.ApportProfesseurAnnuel) valeur /= p.ActivationCFA ? 41u : 52u;
  // Settled over the whole record before any value is chosen, since one positive week changes what
  // the others receive.
  bool aucune = true;
  for (std::int32_t v : ArticleCourant().ValeursHebdomadaires) aucune = aucune && v <= 0;
  std::int32_t valeurs[kNombreSemainesQuotite];
  // Weeks in use take the new share and the rest get 0: with a share of 20, values 5, 0, 7 become
  // 20, 0, 20. If no week is positive, each of them gets the share.
  for (std::size_t i = 0; i < kNombreSemainesQuotite; ++i)
    valeurs[i] = (aucune || ArticleCourant().ValeursHebdomadaires[i] > 0) ? std::int32_t(valeur) : 0;
  ReecrireSemaines(CM_AFFECTER_QUOTITES_DU_PROFESSEUR, valeurs);
  return true;
}

void TModuleQuotite::SupprimerQuotiteRessource(TNumeroArticle professeur) {
  TypeTableXi table = Table();
  if (!table) return;
  TPositionSauvee garde(table);
  // A teacher without a record leaves nothing to delete, so the cascade can call this for a
  // resource of another kind.
  if (ChercherQuotiteRessource(professeur)) SupprimerCourant();
}

bool TModuleQuotite::ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) {
  TModuleRessource* r = Ressources();
  if (!r || !r->Table()) return false;
  switch (code) {
    case CM_CREER_QUOTITES_PROFESSEUR: {
      std::int32_t identifiant = 0;
      if (!lecteur.Entier(identifiant)) return false;
      // Creation finds the teacher's identifier in the parameters, whereas the two commands on an
      // existing teacher take it from the request's value.
      const TNumeroArticle professeur = r->Numero(TIdentifiant(identifiant));
      if (professeur.Valeur == 0) return false;
      return CreerQuotite(professeur).Valeur != 0;
    }
    case CM_CREER_QUOTITES_POUR_TOUS_LES_PROFESSEURS:
      CreerQuotitesTousEnseignants();
      return true;
    case CM_MODIFIER_QUOTITE_HEBDOMADAIRE_PROFESSEUR:
    case CM_AFFECTER_QUOTITES_DU_PROFESSEUR: {
      std::int32_t v = 0;
      std::span<const std::uint8_t> o;
      // Just the weekly change has parameters: the quota, then 7 bytes of weeks. They are read
      // before the cursor moves, so a short request has no effect.
      if (code == CM_MODIFIER_QUOTITE_HEBDOMADAIRE_PROFESSEUR && (!lecteur.Entier(v) || !lecteur.Octets(7, o)))
        return false;
      // The methods called below work on the current teacher, so the resource cursor is moved
      // there and restored on return.
      TPositionSauvee garde(r->Table());
      if (!r->AllerARessource(TIdentifiant(std::int32_t(valeur))) || r->ArticleCourant().Genre != GR_Professeur)
        return false;
      if (code == CM_AFFECTER_QUOTITES_DU_PROFESSEUR) return AffecterQuotitesDuProfesseur();
      TypeDomaineHebdomadaire semaines{};
      // Reached by the weekly change alone, the one case where the 7 bytes were read.
      std::memcpy(semaines.Octets, o.data(), 7);
      return ModifierQuotiteHebdomadaire(v, semaines);
    }
    // Named by the module, without an effect here.
    default:
      return false;
  }
}

TModuleQuotite& InstallerModuleQuotite(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleQuotite>(contexte);
  TModuleQuotite& quotites = *module;
  contexte.Modules[kGenreTableQuotite] = std::move(module);
  quotites.EnregistrerExecuteur();
  // The links are made only if the resource module is already in place, so it has to be installed
  // before this one.
  if (auto* r = ModulePlanning<TModuleRessource>(contexte, GT_Ressources)) {
    // The callbacks look the module up at each call instead of holding a reference, and do nothing
    // when it is absent.
    r->AjouterCascadeSuppression(kGenreTableQuotite, [](TNumeroArticle ressource) {
      if (TModuleQuotite* q = ModuleQuotite()) q->SupprimerQuotiteRessource(ressource);
    });
    r->CreerQuotite = [](TNumeroArticle professeur) {
      if (TModuleQuotite* q = ModuleQuotite()) q->CreerQuotite(professeur);
    };
    r->AffecterQuotitesDuProfesseur = [] {
      if (TModuleQuotite* q = ModuleQuotite()) q->AffecterQuotitesDuProfesseur();
    };
    r->ModifierQuotiteHebdomadaire = [](std::int32_t valeur, const TypeDomaineHebdomadaire& semaines) {
      if (TModuleQuotite* q = ModuleQuotite()) q->ModifierQuotiteHebdomadaire(valeur, semaines);
    };
  }
  return quotites;
}

// Takes down what the installation set up, the callbacks and the command executor first and the
// module last, so that none of them outlives it.
void RetirerModuleQuotite(TContextePlanning& contexte) {
  if (auto* r = ModulePlanning<TModuleRessource>(contexte, GT_Ressources)) {
    r->RetirerCascadeSuppression(kGenreTableQuotite);
    r->CreerQuotite = nullptr;
    r->AffecterQuotitesDuProfesseur = nullptr;
    r->ModifierQuotiteHebdomadaire = nullptr;
  }
  contexte.Commandes.EnregistrerExecuteur(MC_Quotite, nullptr);
  contexte.Modules[kGenreTableQuotite].reset();
}

TModuleQuotite* ModuleQuotite() {
  return ModulePlanning<TModuleQuotite>(kGenreTableQuotite);
}
