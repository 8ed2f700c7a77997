/*
 * Defines the layout and keys of the resources table (teachers, groups, classes, parts, rooms) and
 * the operations that find, create, rewrite and clear its records. The table has one cursor and
 * one record buffer: a search takes its key from the buffer, a successful one leaves the found
 * record there, and Inserer and Reecrire store what the buffer holds. Methods that must not move
 * the caller's cursor therefore hold a TPositionSauvee. Changes run under a TCommandeEnCours that
 * carries their command code. Before a record goes, Refuse decides and AvantSuppression clears
 * what depends on it, while the Remplacer methods move resources off a record deleted in another
 * table.
 */
#include "planning/tables/Ressource.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "kernel/values/Comparaisons.h"
#include "network/sessions/ContexteRequete.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/LecteurParametres.h"
#include "planning/tables/GroupeDeSalles.h"
#include "planning/tables/Sites.h"
#include "planning/tables/Statut.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

using A = TArticleRessource;

constexpr std::int32_t kChaine30 = sizeof(TShortString<30>);

TDescriptionTable Construire() {
  TDescriptionTable d;
  d.Nom = "Ressource";
  d.Module = MC_Ressource;
  d.Genre = kGenreTableRessource;
  d.Extension = ".RES";
  d.TailleArticle = sizeof(A);
  // Matches the fifteen rows of Cles below; a key added or removed there changes this count too.
  d.NombreCles = 15;
  d.CleIdentifiant = CR_Numero;
  // These segments are shared by several keys. A key that starts with the genre keeps the records
  // of one genre together, and the following segments order them within it.
  const TSegmentXi genre{offsetof(A, Genre), 1, &ComparerOctets};
  const TSegmentXi partition{offsetof(A, Partition), 4, &ComparerEntiers};
  const TSegmentXi nom{offsetof(A, Nom), kChaine30, &ComparerChainesCourtes};
  const TSegmentXi prenom{offsetof(A, Prenom), kChaine30, &ComparerChainesCourtes};
  const TSegmentXi code{offsetof(A, Code), sizeof(TShortString<16>), &ComparerChainesCourtes};
  const TSegmentXi numero{offsetof(A, Numero), 4, &ComparerEntiers};
  const TSegmentXi identifiant{offsetof(A, Identifiant), sizeof(TShortString<80>), &ComparerChainesCourtes};
  d.Cles = {
      {CR_GenrePartitionNomPrenomCode, true, {genre, partition, nom, prenom, code}},
      {CR_GenrePartitionCodeNom, false, {genre, partition, code, nom}},
      {CR_Numero, false, {numero}},
      {CR_GenrePrenomNom, false, {genre, prenom, nom}},
      {CR_GenreEmail, false, {genre, {offsetof(A, Email), sizeof(TShortString<50>), &ComparerChainesCourtes}}},
      {CR_IdentifiantWeb, true, {{offsetof(A, IdentifiantWeb), 4, &ComparerCardinaux}}},
      {CR_Nom, false, {nom}},
      {CR_PartitionNom, false, {{offsetof(A, Partition), 4, &ComparerCardinaux}, nom}},
      {CR_GenreNom, false, {genre, nom}},
      {CR_GenreNumero, false, {genre, numero}},
      {CR_Genre, false, {genre}},
      {CR_GenreCode, false, {genre, code}},
      {CR_Identifiant, false, {identifiant}},
      {CR_GenreIdentifiant, false, {genre, identifiant}},
      {CR_Proprietaire, false, {{offsetof(A, Proprietaire), sizeof(TShortString<3>), &ComparerChainesCourtes}}},
  };
  // One layout per range of base versions; the resources convert every
  // field themselves (RessourceFichier.cpp), the layouts give the sizes.
  d.Dispositions = DispositionsRessource();
  // The deletion's command is the table's own (it answers whether the
  // resource went, not whether it was found); the second row gives its
  // deletions their code and their refusal of a default resource.
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut},
      {0x0300, TGenreCommande::Propre},
      {0x0300, TGenreCommande::Supprimer, 0, true},
  };
  // In this order a walk meets the records genre by genre, then by partition, name, first name and
  // code.
  d.CleParcours = CR_GenrePartitionNomPrenomCode;
  return d;
}

// The first name is not looked at, whereas RessourceParDefaut searches for an empty one as well.
bool EstBlanche(const A& a) { return a.Genre < GR_Nombre && a.Partition == 0 && a.Code.Vide() && a.Nom.Vide(); }

// The family kind of the elements of a genre; none for a group.
int GenreFamilleDuGenre(std::uint8_t genre) {
  // Classes and both kinds of part share kind 2. The -1 also covers 0xFF, which GenreRessource
  // answers for a missing record, so AvantSuppression skips the family relations in both cases.
  switch (genre) {
    case GR_Professeur: return 1;
    case GR_Classe:
    case GR_PartieNommee:
    case GR_PartieSansNom: return 2;
    case GR_Salle: return 4;
    default: return -1;
  }
}

// This predicate and the next two are handed to ModifierReferenceCourante as the genres that may
// carry the field being set.
bool EstProfesseur(std::uint8_t genre) { return genre == GR_Professeur; }
bool EstSalle(std::uint8_t genre) { return genre == GR_Salle; }
bool AUnCalendrier(std::uint8_t genre) { return EstGroupeClasseOuPartie(genre); }

}  // namespace

// Built on the first call and kept for the life of the process, so the reference can be held by
// the modules.
const TDescriptionTable& DescriptionRessource() {
  static const TDescriptionTable description = Construire();
  return description;
}

// Zero stands for no record and is refused before the table is asked. The cursor does not move.
bool TModuleRessource::Existe(TNumeroArticle numero) const {
  return Poignee() && numero.Valeur != 0 && XiArticleExiste(Poignee(), numero.Valeur);
}

// The existence test comes first, so a missing number leaves the cursor and the buffer as they
// were.
bool TModuleRessource::AllerARessource(TNumeroArticle numero) {
  return Existe(numero) && XiAccederArticle(Poignee(), numero.Valeur);
}

// Writes the number and genre into the buffer, because the search reads its key there. On success
// the found record stays current; on failure the former one is accessed again, which reloads it as
// stored, so a caller must rewrite pending edits before calling. With no former record, the
// buffer's bytes are put back from the copy, which keeps a record being prepared but not yet
// inserted.
bool TModuleRessource::AllerARessourceDuGenre(TIdentifiant identifiant, std::uint8_t genre) {
  TypeTableXi table = Table();
  if (!table) return false;
  const std::uint32_t avant = XiNumeroCourant(table);
  std::vector<std::uint8_t> tampon(table, table + sizeof(A));
  Article().Numero = identifiant.Valeur;
  Article().Genre = genre;
  if (XiRechercher(table, CR_GenreNumero) > 0 && StatutXi == 1) return true;
  if (avant == 0 || !XiAccederArticle(table, avant)) {
    // The cursor is put on no record first and the bytes copied last, so the buffer ends up with
    // the caller's content whatever the access did to it.
    XiAccederArticle(table, 0);
    std::memcpy(table, tampon.data(), tampon.size());
  }
  return false;
}

// Looks up without moving the caller: the answer is read while the found record is current, then
// the guard restores the position. Groups, rooms and any genre above them get an empty number
// without a search.
TNumeroArticle TModuleRessource::NumeroRessourceDuGenre(TIdentifiant identifiant, std::uint8_t genre) {
  TypeTableXi table = Table();
  if (!table || genre == GR_Groupe || genre >= GR_Salle) return TNumeroArticle();
  TPositionSauvee garde(table);
  return AllerARessourceDuGenre(identifiant, genre) ? NumeroCourant() : TNumeroArticle();
}

// Same contract as AllerARessourceDuGenre: the found record stays current, and a failure brings
// back the former record or the unsaved buffer.
bool TModuleRessource::AllerARessourceParIdentifiant(std::uint32_t identifiantWeb) {
  TypeTableXi table = Table();
  if (!table) return false;
  const std::uint32_t avant = XiNumeroCourant(table);
  std::vector<std::uint8_t> tampon(table, table + sizeof(A));
  Article().IdentifiantWeb = identifiantWeb;
  if (XiRechercher(table, CR_IdentifiantWeb) > 0 && StatutXi == 1) return true;
  if (avant == 0 || !XiAccederArticle(table, avant)) {
    XiAccederArticle(table, 0);
    std::memcpy(table, tampon.data(), tampon.size());
  }
  return false;
}

// Reads into a local copy, so the table's buffer keeps its content. 0xFF marks a missing record,
// since 0 could be taken for a genre.
std::uint8_t TModuleRessource::GenreRessource(TNumeroArticle numero) const {
  if (!Existe(numero)) return 0xFF;
  A a;
  XiLireArticle(Table(), numero.Valeur, &a);
  return a.Genre;
}

bool TModuleRessource::EstParDefaut() {
  TypeTableXi table = Table();
  if (!table || NumeroCourant().Valeur == 0) return false;
  const A& a = ArticleCourant();
  if (!EstBlanche(a)) return false;
  if (!VerificationEnCours) return true;
  // During a verification, only the first blank one of its genre in name
  // order: another is a duplicate the verification reports.
  const TNumeroArticle courant = NumeroCourant();
  // Copied out because a refers to the table's buffer, which the search below overwrites.
  const std::uint8_t genre = a.Genre;
  TPositionSauvee garde(table);
  if (!ChercherPremiereRessourceDuGenre(genre)) return true;
  const A& premier = ArticleCourant();
  // With two blank records of one genre, 10 and 14, and 10 first in order: on 14 the search lands
  // on 10, blank and of the same genre but with another number, so the answer is false. On 10 it
  // lands on itself and the answer is true.
  return !(EstBlanche(premier) && premier.Genre == genre && NumeroCourant() != courant);
}

TNumeroArticle TModuleRessource::RessourceParDefaut(std::uint8_t genre) {
  TypeTableXi table = Table();
  if (!table) return TNumeroArticle();
  TPositionSauvee garde(table);
  // Key 1 on an empty partition, name, first name and code: the blank one.
  A& a = Article();
  // The buffer is the search key, so what the caller left in it must be cleared before the genre
  // is set; the guard then brings the position back.
  std::memset(&a, 0, sizeof a);
  a.Genre = genre;
  if (XiRechercher(table, CR_GenrePartitionNomPrenomCode) > 0 && StatutXi == 1) return NumeroCourant();
  return TNumeroArticle();
}

// Prepares a new record without inserting it. It is built in a local copy that replaces the whole
// buffer at the end, so a caller fills in its own fields afterwards. The head count is used for
// classes and rooms and ignored for the other genres.
void TModuleRessource::InitialiserRessource(std::uint8_t genre, std::int32_t effectif) {
  TypeTableXi table = Table();
  if (!table) return;
  A a;
  std::memset(&a, 0, sizeof a);
  a.Genre = genre;
  a.DomaineModifie = TypeDomaineHebdomadaire::Tous();
  a.Proprietaire = ContexteRequete().CodeUtilisateurCourant.Vue();
  a.Publication = 1;
  const TParametresBase& p = Contexte().Parametres;
  switch (genre) {
    case GR_Professeur: {
      a.NombreMois = p.NombreMoisProfesseurParDefaut;
      a.QuotiteService = p.ApportProfesseurParDefaut;
      // The default status completes the teacher's quotas. Without that table or a default status,
      // the service quota stays the one from the parameters, and the status and the T1 to T3
      // quotas stay zero.
      TModuleStatut* statuts = ModulePlanning<TModuleStatut>(Contexte(), GT_Statuts);
      if (statuts && statuts->Table()) {
        TPositionSauvee position(statuts->Table());
        if (statuts->AllerAParDefaut()) {
          const TArticleStatut& s = statuts->ArticleCourant();
          // This must precede T3, which is the remainder of the service quota. With a service of
          // 600, a T1 of 200 and a ratio that turns it into a T2 of 100, T3 is 300.
          if (p.ActivationCFA) a.QuotiteService = s.Quotite;
          a.Statut = statuts->NumeroCourant().Valeur;
          a.QuotiteT1 = s.T1;
          a.QuotiteT2 = statuts->AppliquerRapportStatutCourant(a.QuotiteT1);
          a.QuotiteT3 = a.QuotiteService - a.QuotiteT1 - a.QuotiteT2;
          a.QuotiteT1MaxHebdo = s.MaxT1Semaine;
          a.QuotiteT1MaxCycle = s.MaxT1Cycle;
        }
      }
      break;
    }
    case GR_Classe:
      a.Calendrier = 1;
      a.EffectifSaisi = effectif;
      // A new class starts with this flag on, while a part or a group starts with it off from the
      // cleared record; ModifierLiensSelonEleves changes it later.
      a.LiensSelonEleves = 1;
      break;
    case GR_PartieNommee:
    case GR_PartieSansNom:
      // A new part takes the first calendar too, as a class does.
      a.Calendrier = 1;
      break;
    case GR_Salle:
      a.NombreSalles = 1;
      a.EffectifSaisi = effectif;
      if (TSites* sites = InstanceSites()) a.Site = sites->SiteParDefaut(2).Valeur;
      break;
    default:
      break;
  }
  std::memcpy(table, &a, sizeof a);
}

// The fields are set after InitialiserRessource, which overwrites the whole buffer. A successful
// insertion leaves the new record current, so a caller that needs its former position saves it, as
// CreerArticlesParDefaut does. An unknown genre or a failed insertion gives an empty number.
TNumeroArticle TModuleRessource::CreerRessource(std::uint8_t genre, std::string_view code, std::string_view nom,
                                                std::string_view prenom, std::int32_t effectif) {
  TypeTableXi table = Table();
  if (!table || genre >= GR_Nombre) return TNumeroArticle();
  TCommandeEnCours enCours(CM_CREER_RESSOURCE);
  InitialiserRessource(genre, effectif);
  A& a = Article();
  a.Code = code;
  a.Nom = nom;
  a.Prenom = prenom;
  a.IdentifiantWeb = NouvelIdentifiantWeb();
  return Inserer() ? NumeroCourant() : TNumeroArticle();
}

// Opens no command of its own, so the write falls under the caller's. The buffer is not reloaded
// first: the caller must have just made the resource current, as anything else changed in the
// buffer is stored too.
bool TModuleRessource::EnregistrerEffectifCourant(std::int32_t effectif) {
  if (!Table() || NumeroCourant().Valeur == 0) return false;
  Article().EffectifCalcule = effectif;
  return Reecrire();
}

// This setter and the four after it differ only in command code, field, table referred to and
// genres admitted; ModifierReferenceCourante does the checks and the write.
bool TModuleRessource::ModifierCiviliteRessourceCourante(TNumeroArticle civilite) {
  return ModifierReferenceCourante(CM_MODIFIER_CIVILITE_RESSOURCE, &A::Civilite, GT_Civilites, civilite, &EstProfesseur);
}

bool TModuleRessource::ModifierStatutRessourceCourante(TNumeroArticle statut) {
  return ModifierReferenceCourante(CM_MODIFIER_STATUT_RESSOURCE, &A::Statut, GT_Statuts, statut, &EstProfesseur);
}

bool TModuleRessource::ModifierSiteRessourceCourante(TNumeroArticle site) {
  return ModifierReferenceCourante(CM_MODIFIER_SITE_RESSOURCE, &A::Site, GT_Sites, site, &EstSalle);
}

bool TModuleRessource::ModifierCalendrierRessourceCourante(TNumeroArticle calendrier) {
  return ModifierReferenceCourante(CM_MODIFIER_CALENDRIER_RESSOURCE, &A::Calendrier, GT_Calendriers, calendrier,
                                   &AUnCalendrier);
}

bool TModuleRessource::ModifierCursusRessourceCourante(TNumeroArticle cursus) {
  return ModifierReferenceCourante(CM_MODIFIER_CURSUS_RESSOURCE, &A::Cursus, GT_Cursus, cursus, &AUnCalendrier);
}

// No right of the resources' own is asked: these setters carry the
// deletion of the record referred to, which was granted, and a refusal
// would leave the resource on a freed record number.
bool TModuleRessource::ModifierReferenceCourante(std::uint32_t code, std::uint32_t A::*champ,
                                                 std::uint8_t genreTable, TNumeroArticle numero,
                                                 bool (*genreAdmis)(std::uint8_t)) {
  TypeTableXi table = Table();
  const std::uint32_t courant = XiNumeroCourant(table);
  if (!table || courant == 0 || !XiArticleExiste(table, courant)) return false;
  // Zero passes unchecked because it clears the reference. Any other number must exist in the
  // table it refers to.
  if (numero.Valeur != 0) {
    const TypeTableXi autre = Contexte().TablesXi[genreTable];
    if (!autre || !XiArticleExiste(autre, numero.Valeur)) return false;
  }
  // The stored record: the buffer may hold anything.
  XiAccederArticle(table, courant);
  // Tested on the reloaded record and before the command opens, so a room offered a civility, for
  // example, is refused with nothing written.
  if (!genreAdmis(ArticleCourant().Genre)) return false;
  TCommandeEnCours enCours(code);
  Article().*champ = numero.Valeur;
  return Reecrire();
}

// Civility 0 is refused, as it would designate the teachers that have none. Each teacher found is
// changed through Champs when it is set, directly otherwise, and the action answers false so that
// the walk goes on to the next. The field belongs to no key, so rewriting it does not change the
// record's place in any order.
void TModuleRessource::RemplacerCivilite(TNumeroArticle civilite, TNumeroArticle remplacement) {
  if (!Table() || civilite.Valeur == 0) return;
  ParcourirEnseignantsDeCivilite(civilite, [&] {
    if (Champs)
      Champs->AffecterCiviliteEnseignant(remplacement);
    else
      ModifierCiviliteRessourceCourante(remplacement);
    return false;
  });
}

void TModuleRessource::RemplacerStatutDesProfesseurs(TNumeroArticle statut, TNumeroArticle remplacement) {
  if (!Table() || statut.Valeur == 0) return;
  ParcourirEnseignantsDuStatut(statut, [&] {
    if (Champs)
      Champs->AffecterStatutEnseignant(remplacement, false);
    else
      ModifierStatutRessourceCourante(remplacement);
    return false;
  });
}

// The replacement is used only in the branch without Champs; with it, AffecterSiteParDefautSalle
// receives no site and settles the choice itself.
void TModuleRessource::RemplacerSite(TNumeroArticle site, TNumeroArticle remplacement) {
  if (!Table() || site.Valeur == 0) return;
  ParcourirSallesDuSite(site, [&] {
    if (Champs)
      Champs->AffecterSiteParDefautSalle();
    else
      ModifierSiteRessourceCourante(remplacement);
    return false;
  });
}

void TModuleRessource::RemplacerCalendrier(TNumeroArticle calendrier, TNumeroArticle remplacement) {
  if (!Table() || calendrier.Valeur == 0) return;
  // Every group, class and part on it, the default ones too, moved within
  // the calendar's deletion: none may keep a freed record number.
  ParcourirRessources([&] {
    const A& a = ArticleCourant();
    // The setter is called directly, without going through Champs as the civility, status, site
    // and cursus replacements do.
    if (AUnCalendrier(a.Genre) && a.Calendrier == calendrier.Valeur) ModifierCalendrierRessourceCourante(remplacement);
    return false;
  });
}

void TModuleRessource::RemplacerCursus(TNumeroArticle cursus, TNumeroArticle remplacement) {
  if (!Table() || cursus.Valeur == 0) return;
  ParcourirRessources([&] {
    const A& a = ArticleCourant();
    if (AUnCalendrier(a.Genre) && a.Cursus == cursus.Valeur) {
      if (Champs)
        Champs->AffecterCursusRessource(remplacement);
      else
        ModifierCursusRessourceCourante(remplacement);
    }
    return false;
  });
}

// Writes the field itself under the town's command, without ModifierReferenceCourante. The
// replacement's existence is therefore not checked here and rests with the caller.
void TModuleRessource::RemplacerVilleDesEnseignants(TNumeroArticle lieu, TNumeroArticle remplacement) {
  if (!Table() || lieu.Valeur == 0) return;
  ParcourirRessources([&] {
    if (ArticleCourant().Genre == GR_Professeur && ArticleCourant().Ville == lieu.Valeur) {
      TCommandeEnCours enCours(CM_MODIFIER_VILLE_RESSOURCE);
      Article().Ville = remplacement.Valeur;
      Reecrire();
    }
    return false;
  });
}

// Adds a default resource only for the genres where RessourceParDefaut finds none, so existing
// ones are kept. The guard is needed because each creation makes the new record current.
void TModuleRessource::CreerArticlesParDefaut() {
  TypeTableXi table = Table();
  if (!table) return;
  TPositionSauvee garde(table);
  for (std::uint8_t genre = 0; genre < GR_Nombre; ++genre)
    if (RessourceParDefaut(genre).Valeur == 0) CreerRessource(genre, "", "");
}

// True means refused. Only rows of the Supprimer kind are judged here; with no current record, or
// one that is already gone, the deletion is refused as well.
bool TModuleRessource::Refuse(const TLigneCommande& ligne) {
  if (ligne.Genre != TGenreCommande::Supprimer) return false;
  TypeTableXi table = Table();
  const std::uint32_t numero = XiNumeroCourant(table);
  if (numero == 0 || !XiArticleExiste(table, numero)) return true;
  // The stored record: the buffer may hold anything.
  XiAccederArticle(table, numero);
  return EstParDefaut() || !DroitSurGenre(ArticleCourant().Genre, TActionDroit::Supprimer);
}

// Must run while the record still exists, since its genre is read from the table and decides which
// cascades apply. The genre is taken once at the start, and a class loses its partitions before
// its own relations are cleared. The cascades held in function members are optional, and one that
// is not set is skipped.
void TModuleRessource::AvantSuppression(TNumeroArticle numero) {
  const std::uint8_t genre = GenreRessource(numero);
  if (genre == GR_Classe && SupprimerPartitionsClasse) SupprimerPartitionsClasse(numero);
  // A room group lets its rooms go.
  if (genre == GR_Salle) DissocierSallesDuGroupeDeSallesNumero(Contexte(), numero);
  // The relations that name it, each table's in the order of the kinds.
  ExecuterCascadesSuppression(numero);
  if (SupprimerRelationsEleves) SupprimerRelationsEleves(numero);
  if (SupprimerIndisponibilites) SupprimerIndisponibilites(numero);
  if (const int famille = GenreFamilleDuGenre(genre); famille >= 0 && SupprimerRelationsFamilleElement)
    SupprimerRelationsFamilleElement(std::uint8_t(famille), numero);
}

// An empty list succeeds at once, and a missing right to modify classes fails the whole call;
// neither sends a reply. Otherwise each resource is handled on its own, and those missing, of
// another genre or not permitted are skipped. The result is that of the last rewrite tried, and
// false if every resource was skipped.
bool TModuleRessource::ModifierLiensSelonEleves(std::span<const TNumeroArticle> ressources, bool selonEleves) {
  if (ressources.empty()) return true;
  TypeTableXi table = Table();
  if (!table || !DroitModifierDiplomes()) return false;
  TCommandeEnCours enCours(CM_MODIFIER_LIENSSELONELEVES_DU_TAB_RESS);
  bool resultat = false;
  {
    TPositionSauvee garde(table);
    for (TNumeroArticle n : ressources) {
      if (!AllerARessource(n)) continue;
      const std::uint8_t genre = ArticleCourant().Genre;
      // Relies on the genre values placing groups, classes and both kinds of part in one unbroken
      // range.
      if (genre < GR_Groupe || genre > GR_PartieSansNom) continue;
      if (!(genre == GR_Classe ? DroitModifierDiplomes() : DroitModifierTDEtOptions())) continue;
      Article().LiensSelonEleves = selonEleves ? 1 : 0;
      resultat = Reecrire();
      // Called only once the new flag is stored. The callback may move the cursor without harm to
      // the loop, which finds each resource again by its number.
      if (resultat && genre == GR_Classe && ChangerLiensSelonEleves) ChangerLiensSelonEleves(n, selonEleves);
    }
  }
  // Sent after the inner block has ended, so the caller's position is already restored, while the
  // command is still open.
  RepondreRequete(CM_MODIFIER_LIENSSELONELEVES_DU_TAB_RESS, 1, EmballerIdentifiants({}), false);
  return resultat;
}

// The context owns the module, so the reference is taken before the pointer is moved and stays
// valid as long as the context keeps it. Champs first points to the module itself, which makes the
// Remplacer methods use its own Affecter methods until another object is set there.
TModuleRessource& InstallerModuleRessource(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleRessource>(contexte);
  TModuleRessource& ressources = *module;
  contexte.Modules[kGenreTableRessource] = std::move(module);
  ressources.EnregistrerExecuteur();
  ressources.Champs = &ressources;
  return ressources;
}

TModuleRessource* ModuleRessource() {
  return ModulePlanning<TModuleRessource>(kGenreTableRessource);
}
