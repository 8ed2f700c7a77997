/*
 * Keeps the periods, each of which ties a resource to a subject contribution, with an optional
 * calendar and its value and a check mark. Commands and files carry identifiers while memory holds
 * record numbers, and both directions of that translation are done here by hand. Creations meet in
 * Ecrire, which updates the period of a pair or inserts it, so that a pair has one period. Walks
 * go by one of three keys through ParcourirCle, and the deletions and the calendar's detachment
 * build on them. The section's verifiers test the links of the current period and repair it by
 * deletion or correction.
 */
#include "planning/entities/RelationApportPeriode.h"

#include <cstring>

#include "kernel/parameters/Resultat.h"
#include "kernel/values/Comparaisons.h"
#include "network/bases/NetTableXi.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/LecteurParametres.h"
#include "planning/entities/ApportMatiere.h"
#include "planning/tables/RechercheCle.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/SectionModule.h"
#include "planning/tables/TypologieCours.h"
#include "platform/rtl/Chaine.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

using A = TArticleRelationApportPeriode;

TDescriptionTable Construire() {
  TDescriptionTable d;
  d.Nom = "RelationApportPeriode";
  d.Module = MC_RelationApportPeriode;
  d.Genre = kGenreTableRelationApportPeriode;
  d.Extension = ".RAP";
  d.TailleArticle = sizeof(A);
  d.NombreCles = 5;
  d.CleIdentifiant = 1;
  d.CleParcours = 0;
  const TSegmentXi ressource{offsetof(A, Ressource), 4, &ComparerCardinaux};
  const TSegmentXi apport{offsetof(A, Apport), 4, &ComparerCardinaux};
  // Key 2 allows one period per resource and contribution, and Ecrire searches it. Keys 3, 4 and 5
  // accept duplicates and serve the walks by resource, contribution and calendar; their numbers
  // are repeated in the calls to ParcourirCle.
  d.Cles = {
      {1, false, {{offsetof(A, Numero), 4, &ComparerEntiers}}},
      {2, true, {ressource, apport}},
      {3, false, {ressource}},
      {4, false, {apport}},
      {5, false, {{offsetof(A, Calendrier), 4, &ComparerCardinaux}}},
  };
  // The field list is empty because ApresDeserialisation and ApresSerialisation read and write the
  // form themselves: resource at 0, contribution at 4, calendar at 8, value at 12, check mark at
  // 16.
  d.Dispositions = {{{0, 0, 0, 0}, kTailleFormeRelationApportPeriode, {}}};
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut},
      {0x0100, TGenreCommande::Propre},
      {0x0101, TGenreCommande::Propre},
      {0x0300, TGenreCommande::Supprimer},
      {0x0301, TGenreCommande::Propre},
      {0x0302, TGenreCommande::Propre},
      {0x0303, TGenreCommande::Propre},
  };
  const TDroitCommande droit = DroitRequis(DF_ModifierCursusModules);
  DonnerDroits(d, droit, droit, droit);
  return d;
}

// The kind of a contribution's typology (1, the course kind, when it has none).
std::uint8_t GenreTypologieApport(std::uint32_t apport) {
  // The course kind is also the answer when a module is absent or the contribution cannot be read,
  // so callers have no error case to handle.
  TModuleApportMatiere* apports = ModuleApportMatiere();
  TModuleTypologieCours* typologies = ModuleTypologieCours();
  TArticleApportMatiere a{};
  if (!apports || !typologies || !apports->Poignee() || !XiLireArticle(apports->Poignee(), apport, &a)) return ST_Cours;
  return typologies->GenreTypologie(TNumeroArticle(a.Typologie));
}

// Passes the check of a form on to the module. The cast holds because CreerSectionPropre sets
// Module to the module of this table.
class TNetRelationApportPeriode : public TNetXiModule {
  VR_CLASSE_DECLARER(TNetRelationApportPeriode, TNetXiModule)
  using TNetXiModule::TNetXiModule;

 protected:
  TErreur* ErreursForme(const std::uint8_t* formeFichier) const override {
    return static_cast<const TModuleRelationApportPeriode*>(Module)->ErreursForme(formeFichier);
  }
};

// The checks of a period; a period whose resource or contribution is gone
// goes, a lost calendar is detached, a wrong check mark cleared (see
// CreerSectionPropre).
VR_VERIFICATEUR_MODULE(TVerificateurRessourceRelationApportPeriode)
VR_VERIFICATEUR_MODULE(TVerificateurApportMatiereRelationApportPeriode)
VR_VERIFICATEUR_MODULE(TVerificateurCalendrierRelationApportPeriode)
VR_VERIFICATEUR_MODULE(TVerificateurCocheRelationApportPeriode)

VR_CLASSE_IMPL(TNetRelationApportPeriode)

}  // namespace

const TDescriptionTable& DescriptionRelationApportPeriode() {
  static const TDescriptionTable description = Construire();
  return description;
}

// --- reading and writing

TErreur* TModuleRelationApportPeriode::ErreursForme(const std::uint8_t* formeFichier) const {
  // Stays null while nothing is wrong, so a null return means a form whose links can all be
  // resolved. The errors add up: a form that has lost both its resource and its calendar reports
  // the two.
  TResultat* resultat = nullptr;
  const auto erreur = [&](const String& texte) {
    TErreur::AjouterDans(new TErreur(texte), resultat, "Export TNetRelationApportPeriode");
  };
  TModuleTable* ressources = ModuleTableDuGenre(GT_Ressources);
  TModuleTable* apports = ModuleTableDuGenre(kGenreTableApportMatiere);
  TModuleTable* calendriers = ModuleTableDuGenre(GT_Calendriers);
  // An absent module is reported like an unknown identifier.
  if (!ressources || ressources->Numero(TIdentifiant(LirePetitBoutiste<std::int32_t>(formeFichier))).Valeur == 0)
    erreur("Impossible d'accéder à la ressource"_cp);
  if (!apports || apports->Numero(TIdentifiant(LirePetitBoutiste<std::int32_t>(formeFichier + 4))).Valeur == 0)
    erreur("Impossible d'accéder à l'apport matière"_cp);
  // Identifier 0 means a period without calendar, which is no error.
  if (const std::int32_t c = LirePetitBoutiste<std::int32_t>(formeFichier + 8);
      c != 0 && (!calendriers || calendriers->Numero(TIdentifiant(c)).Valeur == 0))
    erreur("Impossible d'accéder au calendrier"_cp);
  return static_cast<TErreur*>(resultat);
}

// Turns the form's identifiers into record numbers, 0 being the number of an unknown one. The
// record is refused when the resource or the contribution is unknown, or when a calendar is named
// but not found.
bool TModuleRelationApportPeriode::ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article,
                                                        TypeGenreModif) const {
  TModuleTable* ressources = ModuleTableDuGenre(GT_Ressources);
  TModuleTable* apports = ModuleTableDuGenre(kGenreTableApportMatiere);
  TModuleTable* calendriers = ModuleTableDuGenre(GT_Calendriers);
  if (!ressources || !apports || !calendriers) return false;
  auto& a = *reinterpret_cast<A*>(article);
  a.Ressource = ressources->Numero(TIdentifiant(LirePetitBoutiste<std::int32_t>(formeFichier))).Valeur;
  a.Apport = apports->Numero(TIdentifiant(LirePetitBoutiste<std::int32_t>(formeFichier + 4))).Valeur;
  const std::int32_t c = LirePetitBoutiste<std::int32_t>(formeFichier + 8);
  a.Calendrier = c != 0 ? calendriers->Numero(TIdentifiant(c)).Valeur : 0;
  // The value has no meaning without a calendar: a form with calendar 0 and value 5 is read with
  // value 0.
  a.Valeur = a.Calendrier != 0 ? LirePetitBoutiste<std::int32_t>(formeFichier + 12) : 0;
  a.Coche = formeFichier[16];
  std::memset(a.Reserve, 0, sizeof a.Reserve);
  return a.Ressource != 0 && a.Apport != 0 && (c == 0 || a.Calendrier != 0);
}

// The reverse of ApresDeserialisation, with the same offsets: a change to one must be made in the
// other.
bool TModuleRelationApportPeriode::ApresSerialisation(const std::uint8_t* article, std::uint8_t* formeFichier,
                                                      TypeGenreModif) const {
  TModuleTable* ressources = ModuleTableDuGenre(GT_Ressources);
  TModuleTable* apports = ModuleTableDuGenre(kGenreTableApportMatiere);
  TModuleTable* calendriers = ModuleTableDuGenre(GT_Calendriers);
  if (!ressources || !apports || !calendriers) return false;
  const auto& a = *reinterpret_cast<const A*>(article);
  // Cleared first, so that bytes 8 to 15 are zero for a period without calendar and no old bytes
  // reach the file.
  std::memset(formeFichier, 0, kTailleFormeRelationApportPeriode);
  EcrirePetitBoutiste<std::int32_t>(formeFichier, ressources->Identifiant(TNumeroArticle(a.Ressource)).Valeur);
  EcrirePetitBoutiste<std::int32_t>(formeFichier + 4, apports->Identifiant(TNumeroArticle(a.Apport)).Valeur);
  if (a.Calendrier != 0) {
    EcrirePetitBoutiste<std::int32_t>(formeFichier + 8, calendriers->Identifiant(TNumeroArticle(a.Calendrier)).Valeur);
    EcrirePetitBoutiste<std::int32_t>(formeFichier + 12, a.Valeur);
  }
  formeFichier[16] = a.Coche;
  return true;
}

// Each verifier pairs a check with the repair that answers it. A lost resource or contribution
// leaves nothing to keep, so the period goes; a lost calendar or a wrong check mark is cleared and
// the period stays.
std::unique_ptr<TNetXi> TModuleRelationApportPeriode::CreerSectionPropre(TNetBase& base) {
  auto section = CreerNetXi<TNetRelationApportPeriode>(base, &Contexte().TablesXi[kGenreTableRelationApportPeriode],
                                                       TailleFormeFichier(), Description().Extension, false);
  section->Module = this;
  using M = TModuleRelationApportPeriode;
  using R = TVerificateurModule::TReparation;
  AjouterVerificateurModule<TVerificateurRessourceRelationApportPeriode>(*section, this, &M::ErreurRessource,
                                                                         &M::SupprimerCourant, R::Supprimer);
  AjouterVerificateurModule<TVerificateurApportMatiereRelationApportPeriode>(*section, this, &M::ErreurApport,
                                                                             &M::SupprimerCourant, R::Supprimer);
  AjouterVerificateurModule<TVerificateurCalendrierRelationApportPeriode>(*section, this, &M::ErreurCalendrier,
                                                                          &M::DetacherCalendrierCourant, R::Corriger);
  AjouterVerificateurModule<TVerificateurCocheRelationApportPeriode>(*section, this, &M::ErreurCoche,
                                                                     &M::DecocherCourant, R::Corriger);
  return section;
}

// --- verifiers' checks and repairs

TErreur* TModuleRelationApportPeriode::ErreurRessource() const {
  const A& a = ArticleCourant();
  TModuleRessource* ressources = ModuleRessource();
  if (!ressources || !ArticleExiste(ressources, a.Ressource))
    return new TErreur("Impossible d'accèder à la ressource no = "_cp + IntToStr(a.Ressource));
  const std::uint8_t genre = ressources->GenreRessource(TNumeroArticle(a.Ressource));
  // The test is a range, so it relies on the order of the kinds between GR_Classe and
  // GR_PartieSansNom: a kind inserted between them would be accepted.
  if (genre < GR_Classe || genre > GR_PartieSansNom) return new TErreur("Genre de ressource incompatible");
  return nullptr;
}

TErreur* TModuleRelationApportPeriode::ErreurApport() const {
  const A& a = ArticleCourant();
  if (ArticleExiste(ModuleTableDuGenre(kGenreTableApportMatiere), a.Apport)) return nullptr;
  return new TErreur("Impossible d'accèder à l'apport matière no = "_cp + IntToStr(a.Apport));
}

TErreur* TModuleRelationApportPeriode::ErreurCalendrier() const {
  const A& a = ArticleCourant();
  // Number 0 is a period without calendar and passes.
  if (a.Calendrier == 0 || ArticleExiste(ModuleTableDuGenre(GT_Calendriers), a.Calendrier)) return nullptr;
  return new TErreur("Impossible d'accèder au calendrier no ="_cp + IntToStr(a.Calendrier));
}

// A check mark is accepted on a part of a class alone, and only if the contribution's typology
// matches: ST_TDTP for a named part, ST_Option for an unnamed one. A checked period on a whole
// class is therefore an error, whatever its contribution.
TErreur* TModuleRelationApportPeriode::ErreurCoche() const {
  const A& a = ArticleCourant();
  if (a.Coche == 0) return nullptr;
  TModuleRessource* ressources = ModuleRessource();
  // Without the resources' module the kind is set to a value that the next test refuses.
  const std::uint8_t genre = ressources ? ressources->GenreRessource(TNumeroArticle(a.Ressource)) : 0xFF;
  if (genre != GR_PartieNommee && genre != GR_PartieSansNom) return new TErreur("Genre d'apport période incompatible "_cp);
  const std::uint8_t attendu = genre == GR_PartieNommee ? ST_TDTP : ST_Option;
  if (GenreTypologieApport(a.Apport) != attendu) return new TErreur("Structure d'apport période incompatible"_cp);
  return nullptr;
}

bool TModuleRelationApportPeriode::DetacherCalendrierCourant() {
  TypeTableXi table = Table();
  if (!table || NumeroCourant().Valeur == 0) return false;
  // Reloads the stored record, so that the rewrite changes the two fields below and nothing else.
  XiAccederArticle(table, NumeroCourant().Valeur);
  auto& a = *reinterpret_cast<A*>(table);
  a.Calendrier = 0;
  // Cleared along with the calendar, as ApresDeserialisation would drop it at the next reading.
  a.Valeur = 0;
  return Reecrire();
}

// Goes through the ordinary creation with mark 0: the pair already has its period, so Ecrire
// updates it and leaves its calendar and value alone. The record is copied first because that path
// moves the table's buffer.
bool TModuleRelationApportPeriode::DecocherCourant() {
  TypeTableXi table = Table();
  if (!table || NumeroCourant().Valeur == 0) return false;
  const A a = ArticleCourant();
  return CreerRelationApportPeriodeCoche(TNumeroArticle(a.Ressource), TNumeroArticle(a.Apport), 0);
}

// --- walks

bool TModuleRelationApportPeriode::ParcourirCle(std::int32_t cle, std::size_t decalage, TNumeroArticle valeur,
                                                const std::function<bool()>& action) {
  TypeTableXi table = Table();
  if (!table) return false;
  // The starting record is zero except for the searched field. The offset must be that of the
  // field the key sorts on: Ressource with key 3, Apport with 4, Calendrier with 5. The comparison
  // below keeps the periods that hold the same value.
  A depart{};
  std::memcpy(reinterpret_cast<std::uint8_t*>(&depart) + decalage, &valeur.Valeur, 4);
  const std::vector<TNumeroArticle> liste = NumerosSelonCle(table, cle, depart, [&](const A& a) {
    std::uint32_t v;
    std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&a) + decalage, 4);
    return v == valeur.Valeur;
  });
  // The list is complete before the first action, so an action may delete the period or change the
  // field the key sorts on, as detaching a calendar does under key 5. The first True ends the
  // walk, and the position is put back.
  TPositionSauvee garde(table);
  for (TNumeroArticle n : liste)
    if (XiAccederArticle(table, n.Valeur) && action()) return true;
  return false;
}

bool TModuleRelationApportPeriode::ParcourirRelationsApportPeriodeRessource(TNumeroArticle ressource,
                                                                            const std::function<bool()>& action) {
  return ParcourirCle(3, offsetof(A, Ressource), ressource, action);
}

bool TModuleRelationApportPeriode::ParcourirRelationsApportPeriodeApport(TNumeroArticle apport,
                                                                         const std::function<bool()>& action) {
  return ParcourirCle(4, offsetof(A, Apport), apport, action);
}

bool TModuleRelationApportPeriode::ParcourirRelationsApportPeriodeCalendrier(TNumeroArticle calendrier,
                                                                             const std::function<bool()>& action) {
  return ParcourirCle(5, offsetof(A, Calendrier), calendrier, action);
}

// --- changes

bool TModuleRelationApportPeriode::Ecrire(TNumeroArticle ressource, TNumeroArticle apport,
                                          const TArticleRelationApportPeriode& nouveau,
                                          const std::function<void(TArticleRelationApportPeriode&)>& changer) {
  TypeTableXi table = Table();
  // Searches the pair by key 2. If a period exists, changer touches its own fields and the others
  // survive: setting a calendar on a period with mark 1 leaves the mark at 1. Otherwise nouveau is
  // inserted whole. The written period stays current, so callers save the position themselves and
  // can read the identifier from the buffer.
  A cle{};
  cle.Ressource = ressource.Valeur;
  cle.Apport = apport.Valeur;
  if (const std::uint32_t n = XiChercherNumero(table, 2, &cle); n != 0) {
    if (!XiAccederArticle(table, n)) return false;
    changer(*reinterpret_cast<A*>(table));
    return Reecrire();
  }
  ViderArticle();
  A a = nouveau;
  // The identifier and the pair are set here whatever nouveau holds; the identifier is left for
  // the insertion to fill.
  a.Numero = 0;
  a.Ressource = ressource.Valeur;
  a.Apport = apport.Valeur;
  std::memcpy(table, &a, sizeof a);
  return Inserer();
}

// The three links are tested before the command starts, and a missing one returns False without a
// reply; calendar 0 is allowed. An existing period of the pair has its calendar and value
// replaced.
bool TModuleRelationApportPeriode::CreerRelationApportPeriode(TNumeroArticle ressource, TNumeroArticle apport,
                                                              TNumeroArticle calendrier, std::int32_t valeur) {
  TypeTableXi table = Table();
  TModuleRessource* ressources = ModuleRessource();
  if (!table || !ressources || !ArticleExiste(ressources, ressource.Valeur) ||
      !ArticleExiste(ModuleTableDuGenre(kGenreTableApportMatiere), apport.Valeur) ||
      (calendrier.Valeur != 0 && !ArticleExiste(ModuleTableDuGenre(GT_Calendriers), calendrier.Valeur)))
    return false;
  TCommandeEnCours enCours(CM_CREER_RELATION_APPORT_PERIODE);
  TPositionSauvee garde(table);
  A nouveau{};
  nouveau.Calendrier = calendrier.Valeur;
  // The file keeps a value only with a calendar: memory keeps what it keeps.
  nouveau.Valeur = calendrier.Valeur != 0 ? valeur : 0;
  // The mark is left out on purpose: it has its own command.
  const auto changer = [&](A& a) {
    a.Calendrier = nouveau.Calendrier;
    a.Valeur = nouveau.Valeur;
  };
  bool resultat = false;
  const std::uint8_t genreTypologie = GenreTypologieApport(apport.Valeur);
  // For a class and a contribution that is not of the course kind, the periods are written on the
  // class's parts and none on the class itself. With three parts of the right kind, two of which
  // share the class's cursus, two periods are written; with no such part nothing is written and
  // the result is False.
  if (ressources->GenreRessource(ressource) == GR_Classe && genreTypologie != ST_Cours) {
    // The class's parts of the typology's genre that share its cursus.
    std::vector<TNumeroArticle> parties;
    if (TModuleRelationRessource* liens = ModuleRelationRessource(); liens && liens->Table()) {
      // The walk makes each part the current resource, hence the saved position. The parts are
      // gathered first and written once the walk is over.
      TCurseurSauve gardeRessources(ressources);
      liens->ParcourirPartiesDeClasse(genreTypologie == ST_TDTP ? GR_PartieNommee : GR_PartieSansNom, ressource, [&] {
        parties.push_back(ressources->NumeroCourant());
        return false;
      });
    }
    TArticleRessource classe{};
    XiLireArticle(ressources->Poignee(), ressource.Valeur, &classe);
    for (TNumeroArticle partie : parties) {
      TArticleRessource p{};
      // A part that cannot be read or follows another cursus is passed over, not treated as a
      // failure.
      if (!XiLireArticle(ressources->Poignee(), partie.Valeur, &p) || p.Cursus != classe.Cursus) continue;
      if (Ecrire(partie, apport, nouveau, changer)) resultat = true;
    }
  } else {
    resultat = Ecrire(ressource, apport, nouveau, changer);
  }
  std::uint8_t identifiant[4] = {};
  // Must come before the saved position is put back, since the buffer still holds what Ecrire left
  // there. The reply has room for one identifier, even when several parts were written.
  if (resultat) std::memcpy(identifiant, table, 4);
  RepondreRequete(CM_CREER_RELATION_APPORT_PERIODE, resultat ? 1 : 0, identifiant, false);
  return resultat;
}

// Writes on the given resource without spreading a class over its parts. A missing period is
// inserted with the mark and no calendar; an existing one keeps its calendar and value. The kind
// of resource is not tested here but by ErreurCoche.
bool TModuleRelationApportPeriode::CreerRelationApportPeriodeCoche(TNumeroArticle ressource, TNumeroArticle apport,
                                                                   std::uint8_t coche) {
  TypeTableXi table = Table();
  if (!table || !ArticleExiste(ModuleTableDuGenre(GT_Ressources), ressource.Valeur) ||
      !ArticleExiste(ModuleTableDuGenre(kGenreTableApportMatiere), apport.Valeur))
    return false;
  TCommandeEnCours enCours(CM_CREER_RELATION_APPORT_PERIODE_COCHE);
  TPositionSauvee garde(table);
  A nouveau{};
  nouveau.Coche = coche;
  // The function given to Ecrire serves an existing period, and nouveau a new one; both must set
  // the mark.
  const bool resultat = Ecrire(ressource, apport, nouveau, [coche](A& a) { a.Coche = coche; });
  std::uint8_t identifiant[4] = {};
  if (resultat) std::memcpy(identifiant, table, 4);
  RepondreRequete(CM_CREER_RELATION_APPORT_PERIODE_COCHE, resultat ? 1 : 0, identifiant, false);
  return resultat;
}

// Shared by the deletions by resource and by contribution: the key and the offset must name the
// same field, as in ParcourirCle. It answers True even when no period matched, and False only
// without a table.
bool TModuleRelationApportPeriode::SupprimerSelon(std::uint32_t code, std::int32_t cle, std::size_t decalage,
                                                  TNumeroArticle valeur) {
  if (!Table()) return false;
  TCommandeEnCours enCours(code);
  ParcourirCle(cle, decalage, valeur, [this] {
    SupprimerCourant();
    // False lets the walk reach the next period, whatever the deletion returned.
    return false;
  });
  return true;
}

bool TModuleRelationApportPeriode::SupprimerRelationsApportPeriodeDeRessource(TNumeroArticle ressource) {
  return SupprimerSelon(CM_SUPPRIMER_RELATION_APPORT_PERIODE_DE_RESSOURCE, 3, offsetof(A, Ressource), ressource);
}

bool TModuleRelationApportPeriode::SupprimerRelationsApportPeriodeDApport(TNumeroArticle apport) {
  return SupprimerSelon(CM_SUPPRIMER_RELATION_APPORT_PERIODE_D_APPORT, 4, offsetof(A, Apport), apport);
}

// In spite of the command's name, no period is deleted: each loses its calendar and value and
// keeps its mark. Number 0 is refused because key 5 holds it for the periods without calendar,
// which would all be walked and rewritten for nothing.
bool TModuleRelationApportPeriode::DetacherRelationsApportPeriodeDeCalendrier(TNumeroArticle calendrier) {
  if (!Table() || calendrier.Valeur == 0) return false;
  TCommandeEnCours enCours(CM_SUPPRIMER_RELATION_APPORT_PERIODE_DE_CALENDRIER);
  ParcourirRelationsApportPeriodeCalendrier(calendrier, [this] {
    DetacherCalendrierCourant();
    return false;
  });
  return true;
}

// The source's periods are copied into memory before anything is written, so the new ones cannot
// mix with the walk. Each then takes two calls, one for the calendar and value and one for the
// mark, since neither creation touches the other's fields.
void TModuleRelationApportPeriode::CopierRelationsApportPeriode(TNumeroArticle source, TNumeroArticle copie) {
  std::vector<A> periodes;
  ParcourirRelationsApportPeriodeRessource(source, [&] { return periodes.push_back(ArticleCourant()), false; });
  for (const A& p : periodes) {
    CreerRelationApportPeriode(copie, TNumeroArticle(p.Apport), TNumeroArticle(p.Calendrier), p.Valeur);
    CreerRelationApportPeriodeCoche(copie, TNumeroArticle(p.Apport), p.Coche);
  }
}

// The value is ignored: the identifiers are read from the parameters. The three linked modules are
// required for every command, even one that would use a single one of them.
bool TModuleRelationApportPeriode::ExecuterAutreCommande(std::uint32_t code, std::uint32_t,
                                                         TLecteurParametres& lecteur) {
  TModuleTable* ressources = ModuleTableDuGenre(GT_Ressources);
  TModuleTable* apports = ModuleTableDuGenre(kGenreTableApportMatiere);
  TModuleTable* calendriers = ModuleTableDuGenre(GT_Calendriers);
  if (!Table() || !ressources || !apports || !calendriers) return false;
  switch (code) {
    case CM_CREER_RELATION_APPORT_PERIODE:
    case CM_CREER_RELATION_APPORT_PERIODE_COCHE: {
      std::span<const std::uint8_t> b;
      // The creations receive a block with the file form's layout, so a change of offsets in
      // ApresSerialisation must be carried over here.
      if (!lecteur.Octets(kTailleFormeRelationApportPeriode, b)) return false;
      const TNumeroArticle r = ressources->Numero(TIdentifiant(LirePetitBoutiste<std::int32_t>(b.data())));
      const TNumeroArticle a = apports->Numero(TIdentifiant(LirePetitBoutiste<std::int32_t>(b.data() + 4)));
      if (r.Valeur == 0 || a.Valeur == 0) return false;
      // Returns before the calendar is looked at, so an unknown calendar in the block does not
      // stop a change of mark.
      if (code == CM_CREER_RELATION_APPORT_PERIODE_COCHE) return CreerRelationApportPeriodeCoche(r, a, b[16]);
      const std::int32_t idCalendrier = LirePetitBoutiste<std::int32_t>(b.data() + 8);
      const TNumeroArticle c = idCalendrier != 0 ? calendriers->Numero(TIdentifiant(idCalendrier)) : TNumeroArticle();
      // An unknown calendar refuses the command; going on would create a period without calendar
      // and lose what was asked.
      if (idCalendrier != 0 && c.Valeur == 0) return false;
      return CreerRelationApportPeriode(r, a, c, LirePetitBoutiste<std::int32_t>(b.data() + 12));
    }
    case CM_SUPPRIMER_RELATION_APPORT_PERIODE_DE_RESSOURCE:
    case CM_SUPPRIMER_RELATION_APPORT_PERIODE_D_APPORT:
    case CM_SUPPRIMER_RELATION_APPORT_PERIODE_DE_CALENDRIER: {
      std::int32_t id = 0;
      if (!lecteur.Entier(id)) return false;
      // The same parameter is an identifier of a different table for each command, so the table is
      // chosen before the identifier is resolved.
      TModuleTable* t = code == CM_SUPPRIMER_RELATION_APPORT_PERIODE_DE_RESSOURCE ? ressources
                        : code == CM_SUPPRIMER_RELATION_APPORT_PERIODE_D_APPORT   ? apports
                                                                                  : calendriers;
      const TNumeroArticle n = t->Numero(TIdentifiant(id));
      if (n.Valeur == 0) return false;
      if (code == CM_SUPPRIMER_RELATION_APPORT_PERIODE_DE_RESSOURCE) return SupprimerRelationsApportPeriodeDeRessource(n);
      if (code == CM_SUPPRIMER_RELATION_APPORT_PERIODE_D_APPORT) return SupprimerRelationsApportPeriodeDApport(n);
      return DetacherRelationsApportPeriodeDeCalendrier(n);
    }
  }
  return false;
}

// The context owns the module from here on. The executor is registered once the module is in its
// place, and the reference returned lasts until the module is retired.
TModuleRelationApportPeriode& InstallerModuleRelationApportPeriode(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleRelationApportPeriode>(contexte);
  TModuleRelationApportPeriode& periodes = *module;
  contexte.Modules[kGenreTableRelationApportPeriode] = std::move(module);
  periodes.EnregistrerExecuteur();
  return periodes;
}

// Unregistering comes before the destruction, so that no command can be sent to a module that is
// gone.
void RetirerModuleRelationApportPeriode(TContextePlanning& contexte) {
  contexte.Commandes.EnregistrerExecuteur(MC_RelationApportPeriode, nullptr);
  contexte.Modules[kGenreTableRelationApportPeriode].reset();
}

TModuleRelationApportPeriode* ModuleRelationApportPeriode() {
  return ModulePlanning<TModuleRelationApportPeriode>(kGenreTableRelationApportPeriode);
}
