/*
 * Keeps the relations that tie a resource to a course for a set of weeks: their table's
 * description, their checks on reading and writing, and the lookups, counts and walks over them.
 * Lookups follow a key prefix and return record numbers, while walks make each relation current
 * with its resource or course and call an action until it answers true. Most work starts from the
 * current course or current resource of the neighbouring modules, so a caller places those cursors
 * first. The walks share SalleMultipleCourante in the context and put it back on leaving, as they
 * do the cursors they move. Deleting a resource or a course reaches this table through cascades
 * hooked on at installation.
 */
#include "planning/tables/RelationCours.h"

#include <algorithm>
#include <cstring>

#include "kernel/parameters/Resultat.h"
#include "kernel/values/Comparaisons.h"
#include "network/bases/NetTableXi.h"
#include "network/sessions/PileCommandes.h"
#include "planning/base/ContextePlanning.h"
#include "planning/tables/Cours.h"
#include "planning/tables/ParcoursRelationsCours.h"
#include "planning/tables/RechercheCle.h"
#include "planning/tables/RelationParenteCours.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/SectionModule.h"
#include "platform/rtl/Chaine.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

// The values follow the order of Champs in Construire, and the file layout names its fields by
// them, so a field added to one list needs its place in the other.
enum : std::uint8_t { ChampRessource, ChampCours, ChampSemaines };

TDescriptionTable Construire() {
  using A = TArticleRelationCours;
  TDescriptionTable d;
  d.Nom = "RelationCours";
  d.Module = MC_RelationCours;
  d.Genre = kGenreTableRelationCours;
  d.Extension = ".RLC";
  d.TailleArticle = sizeof(A);
  d.NombreCles = 3;
  d.CleIdentifiant = 3;
  d.CleParcours = 0;
  d.Champs = {
      {offsetof(A, Ressource), TGenreChamp::Reference, 0, GT_Ressources},
      {offsetof(A, Cours), TGenreChamp::Reference, 0, GT_Cours},
      {offsetof(A, Semaines), TGenreChamp::Octets, 7},
  };
  const TSegmentXi ressource{offsetof(A, Ressource), 4, &ComparerCardinaux};
  const TSegmentXi cours{offsetof(A, Cours), 4, &ComparerCardinaux};
  // Key 1 serves the lookups by resource, or by resource and course. Key 2 sorts a course's
  // relations by genre and then by resource, which puts the relations of one room group with one
  // course side by side; the walks that treat such a run as one depend on this order.
  d.Cles = {
      {1, false, {ressource, cours}},
      {2, false, {cours, {offsetof(A, Genre), 1, &ComparerOctets}, ressource}},
      {3, false, {{offsetof(A, Numero), 4, &ComparerEntiers}}},
  };
  // Byte 15 is never written.
  d.Dispositions = {{{0, 0, 0, 0}, kTailleFormeRelationCours, {{0, ChampRessource}, {4, ChampCours}, {8, ChampSemaines}}}};
  // Every change of a course's resources asks the right to modify courses;
  // the removal of every relation of the base, an administrator.
  const TDroitCommande droitCours = DroitRequis(DF_ModifierCours);
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut, 0, false, droitCours}, {0x0100, TGenreCommande::Propre, 0, false, droitCours},
      {0x0102, TGenreCommande::Propre, 0, false, droitCours},    {0x0200, TGenreCommande::Propre, 0, false, droitCours},
      {0x0300, TGenreCommande::Propre, 0, false, droitCours},    {0x0301, TGenreCommande::Propre, 0, false, kDroitAdministrateur},
      {0x0302, TGenreCommande::Propre, 0, false, droitCours},    {0x0400, TGenreCommande::Propre, 0, false, droitCours},
      {0x0500, TGenreCommande::Propre, 0, false, droitCours},
  };
  d.DroitSansLigne = kDroitAdministrateur;
  return d;
}

// A table handle is also the address of its record buffer, so the same cast serves a handle and
// the raw record passed to ApresDeserialisation.
TArticleRelationCours* ArticleDe(TypeTableXi table) { return reinterpret_cast<TArticleRelationCours*>(table); }

// The current relation as it reads now, in place or in the buffer.
const TArticleRelationCours& ArticleEnVue(TypeTableXi table) {
  return *reinterpret_cast<const TArticleRelationCours*>(XiVue(table));
}

// SalleMultipleCourante, put back on every way out.
class TSalleMultipleSauvee {
 public:
  explicit TSalleMultipleSauvee(TContextePlanning& contexte)
      : contexte_(contexte), valeur_(contexte.SalleMultipleCourante) {}
  // The constructor leaves the flag as it is; a walk overwrites it while visiting, and this puts
  // the earlier value back even when the action throws or the walk returns early.
  ~TSalleMultipleSauvee() { contexte_.SalleMultipleCourante = valeur_; }
  TSalleMultipleSauvee(const TSalleMultipleSauvee&) = delete;
  TSalleMultipleSauvee& operator=(const TSalleMultipleSauvee&) = delete;

 private:
  TContextePlanning& contexte_;
  std::uint8_t valeur_;
};

// A table's cursor, made current again on every way out when it moved; a
// walk that visits nothing touches nothing.
// The record of a table made current again on leaving, by its number, if
// the cursor moved; a record a walk left current in place is copied into
// the buffer, so that the caller finds the buffer as a walk always left it.
class TNumeroSauve {
 public:
  explicit TNumeroSauve(TypeTableXi table) : table_(table), numero_(XiNumeroCourant(table)) {}
  ~TNumeroSauve() {
    // With the cursor on 12 before a walk and on 30 after it, record 12 is loaded again; with the
    // cursor still on 12, the record may have been left in place, and XiTampon brings it into the
    // buffer.
    if (XiNumeroCourant(table_) != numero_)
      XiAccederArticle(table_, numero_);
    else
      XiTampon(table_);
  }
  TNumeroSauve(const TNumeroSauve&) = delete;
  TNumeroSauve& operator=(const TNumeroSauve&) = delete;

 private:
  TypeTableXi table_;
  std::uint32_t numero_;
};

// A relation a walk listed before its first call, and where it lay then.
struct TRelationListee {
  // Article points into the table's own storage, so it may be read only while XiVersion still
  // gives the value noted after the listing. After a change the relation has to be found again by
  // Numero.
  std::uint32_t Numero;
  const TArticleRelationCours* Article;
  const std::uint8_t* Adresse() const { return reinterpret_cast<const std::uint8_t*>(Article); }
};

// A room record standing for one room is a plain room; from two rooms on it is a group, the one
// kind of resource handled as having several relations with the same course.
bool GroupeDeSalles(const TArticleRessource& a) { return a.Genre == GR_Salle && a.NombreSalles > 1; }

// Whether that resource is a room group, read in place without making it
// current.
bool EstGroupeDeSalles(TypeTableXi ressources, std::uint32_t numero) {
  // A number with no record gives a null address, which counts as not being a group.
  const std::uint8_t* a = XiArticleEnPlace(ressources, numero);
  return a && GroupeDeSalles(*reinterpret_cast<const TArticleRessource*>(a));
}

// Zero, a deleted number or an absent module is turned down before the cursor moves, so a refusal
// at those tests leaves the current record as it was.
bool AllerANumero(TModuleTable* module, std::uint32_t numero) {
  TypeTableXi table = module ? module->Poignee() : nullptr;
  return table && numero != 0 && XiArticleExiste(table, numero) && XiAccederArticle(table, numero);
}

// The binary search needs a list already sorted by number, so a caller that passes its own list in
// must keep it so. Adding 5 to {3, 7} gives {3, 5, 7}; adding 7 changes nothing.
void InsererTrie(std::vector<TNumeroArticle>& liste, TNumeroArticle n) {
  auto place = std::lower_bound(liste.begin(), liste.end(), n,
                                [](TNumeroArticle a, TNumeroArticle b) { return a.Valeur < b.Valeur; });
  if (place == liste.end() || place->Valeur != n.Valeur) liste.insert(place, n);
}

// This is a range test on the genre codes: a genre inserted between GR_Classe and GR_PartieSansNom
// would count as a class or part here.
bool EstClasseOuPartieGenre(std::uint8_t genre) { return genre >= GR_Classe && genre <= GR_PartieSansNom; }

// The relations' section: it names what a record read lacks, and never
// writes a provisional relation.
class TNetRelationCours : public TNetXiModule {
  VR_CLASSE_DECLARER(TNetRelationCours, TNetXiModule)
  using TNetXiModule::TNetXiModule;

 protected:
  TErreur* ErreursForme(const std::uint8_t* formeFichier) const override {
    // The cast relies on Module being a TModuleRelationCours, which CreerSectionPropre sees to
    // when it makes the section.
    return static_cast<const TModuleRelationCours*>(Module)->ErreursForme(formeFichier);
  }
  bool Provisoire(const std::uint8_t* article) const override {
    return reinterpret_cast<const TArticleRelationCours*>(article)->Provisoire == 1;
  }
};

}  // namespace

VR_CLASSE_IMPL(TNetRelationCours)

TErreur* TModuleRelationCours::ErreursForme(const std::uint8_t* formeFichier) const {
  // Offsets 0 and 4 are where the file layout in Construire puts the resource and the course;
  // moving either field there means moving it here and in ApresSerialisation.
  return ErreursReferencesForme(Contexte(), formeFichier,
                                {{GT_Ressources, 0, "Impossible d'accéder à la ressource"_cp},
                                 {kGenreTableCours, 4, "Impossible d'accéder au cours"_cp}},
                                "Export TNetRelationCours");
}

std::unique_ptr<TNetXi> TModuleRelationCours::CreerSectionPropre(TNetBase& base) {
  auto section = CreerNetXi<TNetRelationCours>(base, &Contexte().TablesXi[kGenreTableRelationCours],
                                               TailleFormeFichier(), Description().Extension, false);
  // This has to be set before the section checks a record, because ErreursForme goes through it
  // without a null test.
  section->Module = this;
  return section;
}

const TDescriptionTable& DescriptionRelationCours() {
  // Built on the first call and shared from then on, so the reference handed out stays valid until
  // the program ends.
  static const TDescriptionTable description = Construire();
  return description;
}

// The module is looked up at each call rather than kept, so one installed later or removed is
// taken as it is then. The answer can be null, and the methods here test it before use.
TModuleCours* TModuleRelationCours::Cours() const {
  return ModulePlanning<TModuleCours>(Contexte(), kGenreTableCours);
}

TModuleRessource* TModuleRelationCours::Ressources() const {
  return ModulePlanning<TModuleRessource>(Contexte(), GT_Ressources);
}

TModuleRelationParenteCours* TModuleRelationCours::Parentes() const {
  return ModulePlanning<TModuleRelationParenteCours>(Contexte(), GT_RelationsCoursParent);
}

// With no resource module the answer is false, so MarquerSalleMultiple then clears the flag.
bool TModuleRelationCours::RessourceCouranteEstGroupeDeSalles() const {
  TModuleRessource* r = Ressources();
  return r && r->EstGroupeDeSalles();
}

// The flag is drawn from the resource current at this moment, so the resource cursor must be moved
// first and this called after.
void TModuleRelationCours::MarquerSalleMultiple() {
  Contexte().SalleMultipleCourante = RessourceCouranteEstGroupeDeSalles() ? 1 : 0;
}

bool TModuleRelationCours::ApresDeserialisation(const std::uint8_t*, std::uint8_t* article, TypeGenreModif) const {
  // A relation whose resource or course this base lacks is refused.
  TArticleRelationCours* a = ArticleDe(article);
  if (a->Ressource == 0 || a->Cours == 0) return false;
  const TModuleRessource* ressources = Ressources();
  if (!ressources) return false;
  // The file form carries no genre, so it is taken from the resource. It is part of key 2, and a
  // wrong one would file the relation where the lookups by course and genre do not find it; 0xFF
  // makes the last line refuse the record.
  a->Genre = ressources->GenreRessource(TNumeroArticle(a->Ressource));
  // Weeks beyond 1 to 52 mean nothing.
  a->Semaines = InterSemaines(a->Semaines, TypeDomaineHebdomadaire::Tous());
  a->Provisoire = 0;
  return a->Genre != 0xFF;
}

bool TModuleRelationCours::ApresSerialisation(const std::uint8_t*, std::uint8_t* formeFichier, TypeGenreModif genre) const {
  // A relation whose course or resource is gone has nothing to name.
  if (genre == GM_Suppression) return true;
  // Both references are read back from the form just written. They are copied out bytewise, so the
  // form needs no alignment, and since they are only compared with zero the byte order does not
  // matter.
  std::int32_t ressource = 0, cours = 0;
  std::memcpy(&ressource, formeFichier, 4);
  std::memcpy(&cours, formeFichier + 4, 4);
  return ressource != 0 && cours != 0;
}

// --- lookups

std::vector<TNumeroArticle> TModuleRelationCours::RelationsDuCours(TNumeroArticle cours, std::int32_t genre) {
  // A negative genre asks for the course's relations of any genre: the search then starts at genre
  // 0 and stops at the next course. With a genre given it starts at that genre and stops at the
  // first relation of another one, so the result is one unbroken stretch of key 2.
  TArticleRelationCours depart{};
  depart.Cours = cours.Valeur;
  depart.Genre = genre < 0 ? 0 : std::uint8_t(genre);
  return NumerosSelonCle(Table(), 2, depart, [&](const TArticleRelationCours& a) {
    return a.Cours == cours.Valeur && (genre < 0 || a.Genre == genre);
  });
}

std::vector<TNumeroArticle> TModuleRelationCours::RelationsRessourceCours(TNumeroArticle cours,
                                                                          TNumeroArticle ressource) {
  // Both parts of key 1 are set, so the walk starts on the pair and stops as soon as either number
  // changes. The list holds several numbers for a room group with several relations to the course,
  // and is empty when the resource is not on it.
  TArticleRelationCours depart{};
  depart.Ressource = ressource.Valeur;
  depart.Cours = cours.Valeur;
  return NumerosSelonCle(Table(), 1, depart, [&](const TArticleRelationCours& a) {
    return a.Ressource == ressource.Valeur && a.Cours == cours.Valeur;
  });
}

std::vector<TNumeroArticle> TModuleRelationCours::RelationsDeRessource(TNumeroArticle ressource) {
  // Only the first part of key 1 is set; the course stays 0 so that the search starts before the
  // resource's first course, and the numbers come out in course order.
  TArticleRelationCours depart{};
  depart.Ressource = ressource.Valeur;
  return NumerosSelonCle(Table(), 1, depart,
                         [&](const TArticleRelationCours& a) { return a.Ressource == ressource.Valeur; });
}

bool TModuleRelationCours::AllerARelation(TNumeroArticle numero) { return AllerANumero(this, numero.Valeur); }

bool TModuleRelationCours::SupprimerRelationCoursCourante() {
  TypeTableXi table = Table();
  // A cursor on nothing, or on a record already deleted, answers false instead of reaching
  // Effacer.
  if (!table || XiNumeroCourant(table) == 0 || !XiArticleExiste(table, XiNumeroCourant(table))) return false;
  Effacer();
  return true;
}

bool TModuleRelationCours::AllerANiemeRelationRessourceCours(TNumeroArticle cours, TNumeroArticle ressource,
                                                              std::int32_t n) {
  // The rank counts from 1. With two relations for the pair, 1 and 2 move the cursor, while 0 and
  // 3 answer false and leave it where it was.
  if (n <= 0) return false;
  const std::vector<TNumeroArticle> liste = RelationsRessourceCours(cours, ressource);
  if (std::size_t(n) > liste.size()) return false;
  return XiAccederArticle(Table(), liste[std::size_t(n - 1)].Valeur);
}

std::int32_t TModuleRelationCours::RangRelationCourante() {
  TypeTableXi table = Table();
  // Zero is the answer for no current relation, which leaves the true ranks to start at 1;
  // RepositionnerRelationSurCours relies on that.
  if (!table || XiNumeroCourant(table) == 0 || !XiArticleExiste(table, XiNumeroCourant(table))) return 0;
  const TNumeroArticle courante = NumeroCourant();
  TArticleRelationCours a{};
  XiLireArticle(table, courante.Valeur, &a);
  // The rank is the place among the relations of the same resource and course, sorted by record
  // number. With relations 8, 15 and 21 for the pair and 15 current, the answer is 2.
  std::vector<TNumeroArticle> liste = RelationsRessourceCours(TNumeroArticle(a.Cours), TNumeroArticle(a.Ressource));
  std::sort(liste.begin(), liste.end(), [](TNumeroArticle x, TNumeroArticle y) { return x.Valeur < y.Valeur; });
  for (std::size_t i = 0; i < liste.size(); ++i)
    if (liste[i].Valeur == courante.Valeur) return std::int32_t(i + 1);
  return 0;
}

bool TModuleRelationCours::RepositionnerRelationSurCours(TNumeroArticle cours) {
  TypeTableXi table = Table();
  if (!table) return false;
  // The rank and the resource are both read from the current relation, so they must be taken
  // before the cursor moves. If the rank is 2 and the target course has relations 31 and 40 with
  // this resource, 40 becomes current; if it has only 31, the answer is false and the cursor
  // stays.
  const std::int32_t rang = RangRelationCourante();
  if (rang == 0) return false;
  const TNumeroArticle ressource(ArticleCourant().Ressource);
  // The rank counts in number order, as RangRelationCourante does.
  std::vector<TNumeroArticle> liste = RelationsRessourceCours(cours, ressource);
  std::sort(liste.begin(), liste.end(), [](TNumeroArticle x, TNumeroArticle y) { return x.Valeur < y.Valeur; });
  if (std::size_t(rang) > liste.size()) return false;
  return XiAccederArticle(table, liste[std::size_t(rang - 1)].Valeur);
}

bool TModuleRelationCours::RepositionnerRelationSurCoursCourant() {
  TModuleCours* cours = Cours();
  return cours && cours->Table() && RepositionnerRelationSurCours(cours->NumeroCourant());
}

bool TModuleRelationCours::RessourceCourantePresenteCoursCourant() {
  TModuleRessource* r = Ressources();
  TModuleCours* cours = Cours();
  if (!Table() || !r || !r->Table() || !cours || !cours->Table() || r->NumeroCourant().Valeur == 0) return false;
  // A group is answered false whatever relations it has with the course.
  if (r->ArticleCourant().Genre == GR_Groupe) return false;
  // The next call moves the relation cursor to the one examined, and this guard puts it back on
  // each return.
  TCurseurSauve garde(this);
  if (!AllerANiemeRelationRessourceCours(cours->NumeroCourant(), r->NumeroCourant(), 1)) return false;
  const TArticleCours& c = cours->ArticleCourant();
  // A course whose Mobilite is set counts the resource as present whatever the weeks. Otherwise
  // the weeks of the relation must share at least one with the course's domain.
  return c.Mobilite || SemainesSeRencontrent(ArticleCourant().Semaines, c.Domaine);
}

bool TModuleRelationCours::RessourceCourantePresenteCours(TNumeroArticle cours, const TypeDomaineHebdomadaire& semaines) {
  TModuleRessource* r = Ressources();
  TModuleCours* moduleCours = Cours();
  if (!Table() || !r || !r->Table() || !moduleCours || !moduleCours->Table() || r->NumeroCourant().Valeur == 0)
    return false;
  if (r->ArticleCourant().Genre == GR_Groupe) return false;
  TArticleCours c{};
  // The course is read into a local copy, so the one asked about need not be the current one; 0 or
  // an unknown number answers false.
  if (cours.Valeur == 0 || !XiLireArticle(moduleCours->Table(), cours.Valeur, &c)) return false;
  // A placed course is judged on its domain, another on its potential weeks. Asked for weeks 1 to
  // 10 of a course placed on 8 to 20, the cut is 8 to 10: a relation on week 9 answers true, one
  // on 11 to 20 does not.
  const TypeDomaineHebdomadaire coupe = InterSemaines(semaines, EtatCoursPlace(c.Etat) ? c.Domaine : c.Potentiel);
  if (coupe.EstVide()) return false;
  // One matching relation is enough, which matters for a room group whose relations with the
  // course may cover different weeks.
  for (TNumeroArticle n : RelationsRessourceCours(cours, r->NumeroCourant())) {
    TArticleRelationCours a{};
    if (XiLireArticle(Table(), n.Valeur, &a) && SemainesSeRencontrent(a.Semaines, coupe)) return true;
  }
  return false;
}

bool TModuleRelationCours::CoursCourantAGenre(std::uint8_t genre) {
  TModuleCours* cours = Cours();
  return cours && cours->Table() && !RelationsDuCours(cours->NumeroCourant(), genre).empty();
}

// --- counters and lists

std::int32_t TModuleRelationCours::NombreRessourcesCours() {
  std::int32_t n = 0;
  // The comma expression counts and then answers false so that the walk goes on. The walk goes
  // copy by copy, so a room group with three relations to the current course adds three; the week
  // set is ignored because toutesSemaines is true.
  ParcourirRessourcesCours([&n] { return ++n, false; }, TypeDomaineHebdomadaire::Tous(), true, true);
  return n;
}

std::int32_t TModuleRelationCours::NombreRessourcesHorsGroupesCoursCourant() {
  TModuleCours* cours = Cours();
  if (!cours || !cours->Table()) return 0;
  // Copied once, so that the test in the action does not depend on where the course cursor or its
  // buffer stands during the walk.
  const TArticleCours c = cours->ArticleCourant();
  std::int32_t n = 0;
  ParcourirRessourcesCours(
      [&] {
        const TArticleRelationCours& a = ArticleCourant();
        // Groups are left out. On a mobile course each other relation counts; on any other course
        // its weeks must meet the domain, so a relation with no weeks left is not counted.
        if (a.Genre != GR_Groupe && (c.Mobilite || SemainesSeRencontrent(a.Semaines, c.Domaine))) ++n;
        return false;
      },
      TypeDomaineHebdomadaire::Tous(), true, true);
  return n;
}

std::int32_t TModuleRelationCours::NombreClassesEtPartiesCours(TNumeroArticle cours) {
  TModuleCours* moduleCours = Cours();
  if (!moduleCours || !moduleCours->Table()) return 0;
  // The walk works on the current course, so the course asked for is made current for the time of
  // the count and the guard brings the former one back, also when AllerACours fails.
  TCurseurSauve garde(moduleCours);
  if (!moduleCours->AllerACours(cours)) return 0;
  std::int32_t n = 0;
  ParcourirRessourcesCours(
      [&] {
        if (EstClasseOuPartieGenre(ArticleCourant().Genre)) ++n;
        return false;
      },
      TypeDomaineHebdomadaire::Tous(), true, false);
  return n;
}

void TModuleRelationCours::ListerClassesEtPartiesCoursCourant(std::vector<TNumeroArticle>& liste) {
  // The resources found are added to what the list already holds, without duplicates; the list has
  // to come in sorted, as InsererTrie requires.
  ParcourirRessourcesCours(
      [&] {
        if (EstClasseOuPartieGenre(ArticleCourant().Genre)) InsererTrie(liste, TNumeroArticle(ArticleCourant().Ressource));
        return false;
      },
      TypeDomaineHebdomadaire::Tous(), true, false);
}

void TModuleRelationCours::ListerRessourcesCoursSemaines(std::vector<TNumeroArticle>& liste,
                                                         const TypeDomaineHebdomadaire& semaines) {
  // Here the week set does filter: a resource is listed when its relation meets it, and an empty
  // set adds nothing. Groups are listed like the others.
  ParcourirRessourcesCours(
      [&] {
        InsererTrie(liste, TNumeroArticle(ArticleCourant().Ressource));
        return false;
      },
      semaines, false, false);
}

std::array<std::int32_t, 52> TModuleRelationCours::CompterSallesParSemaineCoursCourant(TNumeroArticle salle) {
  std::array<std::int32_t, 52> compteurs{};
  TModuleCours* cours = Cours();
  if (!Table() || !cours || !cours->Table()) return compteurs;
  // Without the table of links between resources, a room counts only when it is the one asked for;
  // with it, the rooms whose group is the one asked for count too.
  auto* liees = ModulePlanning<TModuleRelationRessource>(Contexte(), GT_RelationsRessources);
  for (TNumeroArticle n : RelationsDuCours(cours->NumeroCourant(), GR_Salle)) {
    TArticleRelationCours a{};
    if (!XiLireArticle(Table(), n.Valeur, &a) || a.Genre != GR_Salle) continue;
    const bool dela = a.Ressource == salle.Valeur ||
                      (liees && liees->GroupeDeSallesDeSalle(TNumeroArticle(a.Ressource)).Valeur == salle.Valeur);
    if (!dela) continue;
    // Week w is held at index w - 1. Two matching relations on weeks 1 to 3 and 3 to 5 leave 2 at
    // index 2 and 1 at indexes 0, 1, 3 and 4.
    for (int w = 1; w <= 52; ++w)
      if (a.Semaines.Contient(w)) ++compteurs[std::size_t(w - 1)];
  }
  return compteurs;
}

bool TModuleRelationCours::CumulerSemainesRelation(TypeDomaineHebdomadaire& semaines) const {
  // The weeks are added to those already in the set, so the caller empties it first if it wants
  // the walk's weeks alone. Answering false lets this serve as an action that runs through to the
  // last relation.
  semaines = UnionSemaines(semaines, ArticleCourant().Semaines);
  return false;
}

void TModuleRelationCours::AjusterRelationsAuDomaineCoursCourant() {
  TModuleCours* cours = Cours();
  if (!cours || !cours->Table()) return;
  // Copied because the action changes relations, and the course buffer need not hold still
  // meanwhile.
  const TypeDomaineHebdomadaire domaine = cours->ArticleCourant().Domaine;
  ParcourirRelationsCoursCourant([&] {
    const TypeDomaineHebdomadaire semaines = ArticleCourant().Semaines;
    // A relation already inside the domain is left unwritten. With a domain of weeks 1 to 10, one
    // on 2 to 5 stays as it is, one on 8 to 12 is cut to 8 to 10, and one on 11 to 12 is deleted,
    // since no week of it remains.
    if (semaines.Moins(domaine).EstVide()) return false;
    const TypeDomaineHebdomadaire dedans = InterSemaines(semaines, domaine);
    if (dedans.EstVide())
      SupprimerRelationCoursCourante();
    else
      ModifierPresenceRessourceCours(dedans);
    return false;
  });
}

// --- walks

bool TModuleRelationCours::ParcourirRessourcesCours(const TAction& action, const TypeDomaineHebdomadaire& semaines,
                                                    bool toutesSemaines, bool copieParCopie) {
  TypeTableXi table = Table();
  TModuleCours* cours = Cours();
  TModuleRessource* ressources = Ressources();
  if (!table || !cours || !cours->Table() || !ressources || !ressources->Table()) return false;
  // An empty set meets no relation, so there is nothing to visit unless the weeks are to be
  // ignored.
  if (!toutesSemaines && semaines.EstVide()) return false;
  TypeTableXi tableRessources = ressources->Poignee();
  const TNumeroArticle c = cours->NumeroCourant();
  // Listed from the index alone, the relations read in place: no cursor
  // moves and nothing changes before the first call.
  TListeCourte<TRelationListee, 16> relations;
  TArticleRelationCours depart{};
  depart.Cours = c.Valeur;
  // Key 2 gives the relations by genre, then resource, so those of one resource follow each other;
  // the run test below looks no further than the next entry because of it.
  ParcourirSelonCle(table, 2, depart, [&](TNumeroArticle n, const TArticleRelationCours& a) {
    if (a.Cours != c.Valeur) return false;
    relations.push_back({n.Valeur, &a});
    return true;
  });
  // Noted after the listing, not before: starting the walk may build the key's order, which
  // changes the table.
  const std::uint64_t version = XiVersion(table);
  // Each with where it lies: while no action changed the relations since,
  // a visit makes it current from there, unchecked.
  TListeCourte<TRelationListee, 16> liste;
  for (std::size_t i = 0; i < relations.size(); ++i) {
    const TArticleRelationCours& a = *relations[i].Article;
    // For a room group taken whole this tests the first relation alone, and when it fails the next
    // one of the run is tested in its turn as a new start.
    if (!toutesSemaines && !SemainesSeRencontrent(a.Semaines, semaines)) continue;
    if (a.Ressource == 0 || !XiArticleExiste(tableRessources, a.Ressource)) continue;
    // A resource has one relation with a course; only a room group has a
    // run of them, read whole only then.
    const bool run = i + 1 < relations.size() && relations[i + 1].Article->Ressource == a.Ressource;
    if (!run || !EstGroupeDeSalles(tableRessources, a.Ressource)) {
      liste.push_back(relations[i]);
      continue;
    }
    // The run of the room group's relations with the course: the week test
    // was the first one's.
    if (copieParCopie) liste.push_back(relations[i]);
    // The inner loop moves i itself, so the outer one resumes after the run. For a run at places
    // 3, 4 and 5, copy by copy lists all three; otherwise 5 alone stands for the group, and the
    // next one looked at is 6.
    while (i + 1 < relations.size() && relations[i + 1].Article->Ressource == a.Ressource) {
      ++i;
      if (copieParCopie) liste.push_back(relations[i]);
    }
    if (!copieParCopie) liste.push_back(relations[i]);
  }
  // Leaving before the guards are made means a course with nothing to visit costs no cursor move
  // and no buffer copy.
  if (liste.empty()) return false;
  TSalleMultipleSauvee salleMultiple(Contexte());
  TNumeroSauve relation(table);
  TNumeroSauve ressource(tableRessources);
  TypeTableXi tableCours = cours->Poignee();
  TNumeroSauve gardeCours(tableCours);
  bool reponse = false;
  for (std::size_t i = 0; i < liste.size() && !reponse; ++i) {
    // The relation, then its resource, current in place: the action reads a
    // few of their fields (ArticleCourant), and one that changes them asks
    // for the buffer.
    if (!XiAccederAdresseEnPlace(table, liste[i].Numero, liste[i].Adresse(), version)) continue;
    // A number an action freed may have gone to another course's relation.
    if (ArticleEnVue(table).Cours != c.Valeur) continue;
    const std::uint32_t r = ArticleEnVue(table).Ressource;
    // The resource is checked again although the listing did so, because an earlier action may
    // have deleted it.
    if (r == 0 || !XiArticleExiste(tableRessources, r) || !XiAccederArticleEnPlace(tableRessources, r)) continue;
    Contexte().SalleMultipleCourante =
        GroupeDeSalles(*reinterpret_cast<const TArticleRessource*>(XiVue(tableRessources))) ? 1 : 0;
    reponse = action();
    // The action may have gone to another course. The following visits expect the walk's own
    // course to be current, as it was at the first.
    if (XiNumeroCourant(tableCours) != c.Valeur) cours->AllerACours(c);
  }
  return reponse;
}

bool TModuleRelationCours::ParcourirCoursRessource(const TAction& action, bool copieParCopie, bool toutesSemaines,
                                                   bool avecSemainesVides, const TypeDomaineHebdomadaire& semaines) {
  TypeTableXi table = Table();
  TModuleCours* cours = Cours();
  TModuleRessource* ressources = Ressources();
  if (!table || !cours || !cours->Table() || !ressources || !ressources->Table()) return false;
  if (!toutesSemaines && !avecSemainesVides && semaines.EstVide()) return false;
  const TNumeroArticle r = ressources->NumeroCourant();
  if (r.Valeur == 0) return false;
  TSalleMultipleSauvee salleMultiple(Contexte());
  // Asked while the resource is surely current. It holds for the whole walk, since one resource is
  // visited throughout, so the flag is set once here and not at each visit.
  const bool groupe = ressources->EstGroupeDeSalles();
  Contexte().SalleMultipleCourante = groupe ? 1 : 0;
  TypeTableXi tableCours = cours->Poignee();
  TypeTableXi tableRessources = ressources->Poignee();
  TNumeroSauve relation(table);
  TNumeroSauve gardeCours(tableCours);
  TNumeroSauve ressource(tableRessources);
  // Each relation listed with where it lies: while no action changed the
  // relations since, a visit makes it current from there, unchecked.
  TListeCourte<TRelationListee, 32> liste;
  TArticleRelationCours depart{};
  depart.Ressource = r.Valeur;
  // In key 1 order the relations come by course, so a room group's relations with one course are
  // neighbours in the list and can be merged below.
  ParcourirSelonCle(table, 1, depart, [&](TNumeroArticle n, const TArticleRelationCours& a) {
    if (a.Ressource != r.Valeur) return false;
    liste.push_back({n.Valeur, &a});
    return true;
  });
  const std::uint64_t version = XiVersion(table);
  bool reponse = false;
  for (std::size_t i = 0; i < liste.size() && !reponse; ++i) {
    // The relation current in place: the action reads a few of its fields
    // (ArticleCourant), and one that changes it asks for the buffer.
    const std::uint32_t n = liste[i].Numero;
    if (!XiAccederAdresseEnPlace(table, n, liste[i].Adresse(), version)) continue;
    const TArticleRelationCours* courante = &ArticleEnVue(table);
    // An action may have freed this number and a new relation taken it, so the resource is
    // compared again before the record is used.
    if (courante->Ressource != r.Valeur) continue;
    TypeDomaineHebdomadaire presence = courante->Semaines;
    // The relations of a room group with one course are merged into one visit: their weeks are
    // united and the last one is left current. Relations 5, 6 and 9 on one course, with weeks 1 to
    // 2, 3 and 8, give one call with presence {1, 2, 3, 8} and relation 9 current.
    if (groupe && !copieParCopie) {
      const std::uint32_t c = courante->Cours;
      std::size_t derniere = i;
      // The addresses noted in the list hold only if the table has not changed since. Otherwise
      // each neighbour is found again by number, and one that is gone ends the run.
      const bool inchange = XiVersion(table) == version;
      while (i + 1 < liste.size()) {
        const TArticleRelationCours* b =
            inchange ? liste[i + 1].Article
                     : reinterpret_cast<const TArticleRelationCours*>(XiArticleEnPlace(table, liste[i + 1].Numero));
        if (!b || b->Cours != c || b->Ressource != r.Valeur) break;
        presence = UnionSemaines(presence, b->Semaines);
        // Moving i here keeps the outer loop from visiting the merged relations a second time.
        derniere = ++i;
      }
      // The pointer still shows the first relation of the run, so it has to be taken again once
      // the last one is current.
      if (liste[derniere].Numero != n) {
        XiAccederAdresseEnPlace(table, liste[derniere].Numero, liste[derniere].Adresse(), version);
        courante = &ArticleEnVue(table);
      }
    }
    if (!toutesSemaines && !SemainesSeRencontrent(presence, semaines) && !(avecSemainesVides && presence.EstVide()))
      continue;
    const std::uint32_t c = courante->Cours;
    // The course current in place, as the relation.
    if (c == 0 || !XiArticleExiste(tableCours, c) || !XiAccederArticleEnPlace(tableCours, c)) continue;
    const auto& coursCourant = *reinterpret_cast<const TArticleCours*>(XiVue(tableCours));
    // Unless the weeks are ignored, the presence is first cut by the course's potential weeks.
    // Present on 1 to 10 of a course possible on 5 to 20, the resource keeps 5 to 10, so asking
    // for weeks 1 to 4 skips the course.
    if (toutesSemaines || SemainesSeRencontrent(InterSemaines(coursCourant.Potentiel, presence), semaines))
      reponse = action();
    // The resource goes back after each action, because the next visit and its action expect the
    // walk's own resource to be current.
    if (XiNumeroCourant(tableRessources) != r.Valeur) ressources->AllerARessource(r);
  }
  return reponse;
}

bool TModuleRelationCours::ParcourirCoursSallesLiees(const TAction& action, bool copieParCopie, bool toutesSemaines,
                                                     bool avecSemainesVides, const TypeDomaineHebdomadaire& semaines) {
  TModuleRessource* ressources = Ressources();
  if (!ressources || !ressources->Table()) return false;
  if (!toutesSemaines && !avecSemainesVides && semaines.EstVide()) return false;
  const TNumeroArticle s = ressources->NumeroCourant();
  if (s.Valeur == 0) return false;
  auto* liees = ModulePlanning<TModuleRelationRessource>(Contexte(), GT_RelationsRessources);
  // The rooms in the order of the resources' first key, listed first.
  std::vector<TNumeroArticle> salles;
  // Collected whole before any course is visited, because the loop below moves the same resource
  // cursor.
  ressources->Parcourir(
      [&] {
        if (ressources->ArticleCourant().Genre == GR_Salle) salles.push_back(ressources->NumeroCourant());
        return false;
      },
      1);
  bool reponse = false;
  for (std::size_t i = 0; i < salles.size() && !reponse; ++i) {
    const TNumeroArticle salle = salles[i];
    // Kept are the starting resource itself and the rooms whose group it is; without the table of
    // links, the starting resource alone.
    if (salle.Valeur != s.Valeur && !(liees && liees->GroupeDeSallesDeSalle(salle).Valeur == s.Valeur)) continue;
    // ParcourirCoursRessource works on the current resource, so each room is made current in turn.
    // The action therefore sees the room there, not the resource the walk was started from.
    if (!ressources->AllerARessource(salle)) continue;
    reponse = ParcourirCoursRessource(action, copieParCopie, toutesSemaines, avecSemainesVides, semaines);
  }
  // Put back by hand, as no guard covers the resource cursor here; a return added between the loop
  // and this line would leave the caller on the last room.
  ressources->AllerARessource(s);
  return reponse;
}

bool TModuleRelationCours::ParcourirRessourcesCoursDuGenre(std::uint8_t genre, const TAction& action,
                                                           const TypeDomaineHebdomadaire& semaines,
                                                           bool toutesSemaines) {
  TypeTableXi table = Table();
  TModuleCours* cours = Cours();
  TModuleRessource* ressources = Ressources();
  if (!table || !cours || !cours->Table() || !ressources || !ressources->Table()) return false;
  TSalleMultipleSauvee salleMultiple(Contexte());
  const TNumeroArticle c = cours->NumeroCourant();
  TCurseurSauve relation(this);
  TCurseurSauve ressource(ressources);
  TCurseurSauve gardeCours(cours);
  // Only the first relation is used from this list; the loop then steps along key 2 from record to
  // record. The next number is checked for existence before use, so if the action deletes that one
  // the walk ends there.
  const std::vector<TNumeroArticle> debut = RelationsDuCours(c, genre);
  std::uint32_t courant = debut.empty() ? 0 : debut.front().Valeur;
  bool reponse = false;
  while (!reponse && courant != 0 && XiArticleExiste(table, courant) && XiAccederArticle(table, courant)) {
    if (ArticleCourant().Cours != c.Valeur || ArticleCourant().Genre != genre) break;
    // The next one noted first: the action may take this one away.
    std::uint32_t suivant = 0;
    // The position has to be set on key 2 before stepping, since the record was reached by its
    // number. Reading the next number moves the cursor, hence the return to the current record
    // afterwards.
    XiPositionArticle(table, courant, 2);
    if (XiAccederAuSuivant(table, 2)) suivant = XiNumeroCourant(table);
    XiAccederArticle(table, courant);
    // A copy, because the cursor moves again below while its course, resource and weeks are still
    // needed.
    const TArticleRelationCours a = ArticleCourant();
    if (AllerANumero(ressources, a.Ressource) &&
        (toutesSemaines || SemainesSeRencontrent(a.Semaines, semaines))) {
      MarquerSalleMultiple();
      if (ressources->EstGroupeDeSalles()) {
        // The last relation of the group's run with the course.
        std::uint32_t derniere = courant;
        XiPositionArticle(table, courant, 2);
        while (XiAccederAuSuivant(table, 2) && ArticleCourant().Cours == a.Cours &&
               ArticleCourant().Ressource == a.Ressource)
          derniere = XiNumeroCourant(table);
        XiAccederArticle(table, derniere);
      } else {
        XiAccederArticle(table, courant);
      }
      reponse = action();
      cours->AllerACours(c);
    }
    courant = suivant;
  }
  return reponse;
}

bool TModuleRelationCours::ParcourirSallesLiees(const TAction& action) {
  TModuleRessource* ressources = Ressources();
  auto* liees = ModulePlanning<TModuleRelationRessource>(Contexte(), GT_RelationsRessources);
  if (!ressources || !ressources->Table() || !liees || !liees->Table()) return false;
  // Noted before the walk, which makes each member current in turn, so that the starting room can
  // be told apart and skipped.
  const TNumeroArticle s = ressources->NumeroCourant();
  if (s.Valeur == 0 || ressources->ArticleCourant().Genre != GR_Salle) return false;
  return liees->ParcourirMembresDeGroupe(s, [&] {
    // Answering false passes over the starting room and the members that are not rooms, and the
    // walk goes on; for the others the action's own answer decides whether it stops.
    if (ressources->NumeroCourant().Valeur == s.Valeur || ressources->ArticleCourant().Genre != GR_Salle) return false;
    return action();
  });
}

bool TModuleRelationCours::ParcourirRelationsCours(TNumeroArticle cours, const TAction& action, bool sauverRelation) {
  TParcoursRelationsCours parcours(*this);
  parcours.SauverRelation = sauverRelation;
  // The relations are gathered before Parcourir makes the first call of the action, so what is to
  // be visited is settled by then.
  parcours.CollecterRelationsCours(cours);
  return parcours.Parcourir(2, action);
}

bool TModuleRelationCours::ParcourirRelationsCoursCourant(const TAction& action, bool sauverRelation) {
  TModuleCours* cours = Cours();
  if (!cours || !cours->Table()) return false;
  return ParcourirRelationsCours(cours->NumeroCourant(), action, sauverRelation);
}

// The resource comes first here and the course second, the reverse of RelationsRessourceCours.
// Both are TNumeroArticle, so the compiler accepts them swapped and the walk would then look up
// the wrong pair.
bool TModuleRelationCours::ParcourirRelationsRessourceCours(TNumeroArticle ressource, TNumeroArticle cours,
                                                            const TAction& action, bool sauverRelation) {
  TParcoursRelationsCours parcours(*this);
  parcours.SauverRelation = sauverRelation;
  parcours.CollecterRelationsRessourceCours(ressource, cours);
  return parcours.Parcourir(0, action);
}

bool TModuleRelationCours::ParcourirRelationsRessourceCourante(TNumeroArticle cours, const TAction& action,
                                                               bool sauverRelation) {
  TModuleRessource* r = Ressources();
  if (!r || !r->Table()) return false;
  // The resource number is passed by value, read before the walk starts, so a resource cursor
  // moved by the action does not change which relations are walked.
  return ParcourirRelationsRessourceCours(r->NumeroCourant(), cours, action, sauverRelation);
}

bool TModuleRelationCours::ParcourirRelationsRessourceCoursCourants(const TAction& action, bool sauverRelation) {
  TModuleCours* cours = Cours();
  if (!cours || !cours->Table()) return false;
  return ParcourirRelationsRessourceCourante(cours->NumeroCourant(), action, sauverRelation);
}

bool TModuleRelationCours::ParcourirToutesRelationsCours(const TAction& action, bool sauverRelation) {
  TParcoursRelationsCours parcours(*this);
  parcours.SauverRelation = sauverRelation;
  // No course or resource narrows this walk, and it needs neither to be current.
  parcours.CollecterToutesRelations();
  return parcours.Parcourir(0, action);
}

// --- the cascades

void TModuleRelationCours::RetirerRessourceDesCours(TNumeroArticle ressource) {
  TypeTableXi table = Table();
  if (!table) return;
  // The loop moves the relation cursor and deletes under it, so the caller's position is saved
  // first.
  TPositionSauvee garde(table);
  // The numbers are listed before any removal, because deleting while stepping along the key would
  // disturb the walk. Each is checked again as it comes up, in case an earlier removal took it
  // away too.
  for (TNumeroArticle n : RelationsDeRessource(ressource))
    if (AllerANumero(this, n.Valeur)) RetirerRessourceDuCours(false);
}

void TModuleRelationCours::RetirerRelationsDuCours(TNumeroArticle cours) {
  TypeTableXi table = Table();
  if (!table) return;
  TPositionSauvee garde(table);
  // The -1 asks for relations of any genre. These are deleted directly, whereas the cascade from a
  // resource goes through RetirerRessourceDuCours.
  for (TNumeroArticle n : RelationsDuCours(cours, -1))
    if (AllerANumero(this, n.Valeur)) SupprimerRelationCoursCourante();
}

TModuleRelationCours& InstallerModuleRelationCours(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleRelationCours>(contexte);
  // Taken before the pointer is moved into the context. The object itself does not move, so the
  // reference remains good until the module is removed or replaced.
  TModuleRelationCours& relations = *module;
  contexte.Modules[kGenreTableRelationCours] = std::move(module);
  relations.EnregistrerExecuteur();
  // A resource deleted leaves its courses: a relation to a resource that is
  // gone would be refused when the base is read again.
  if (auto* r = ModulePlanning<TModuleRessource>(contexte, GT_Ressources)) {
    // The cascade keeps the context's address and finds this module again when it runs, so it does
    // nothing once the module is gone. It is hooked on only if the resource module is already
    // installed, which makes the order of installation matter.
    TContextePlanning* c = &contexte;
    r->AjouterCascadeSuppression(kGenreTableRelationCours, [c](TNumeroArticle ressource) {
      if (auto* m = ModulePlanning<TModuleRelationCours>(*c, kGenreTableRelationCours))
        m->RetirerRessourceDesCours(ressource);
    });
  }
  // A course deleted leaves its resources.
  if (auto* cours = ModulePlanning<TModuleCours>(contexte, kGenreTableCours)) {
    // The same holds for courses: the course module has to be there before this one, or deleting a
    // course would leave its relations behind.
    TContextePlanning* c = &contexte;
    cours->AjouterCascadeSuppression(kGenreTableRelationCours, [c](TNumeroArticle n) {
      if (auto* m = ModulePlanning<TModuleRelationCours>(*c, kGenreTableRelationCours))
        m->RetirerRelationsDuCours(n);
    });
  }
  return relations;
}

TModuleRelationCours* ModuleRelationCours() {
  return ModulePlanning<TModuleRelationCours>(kGenreTableRelationCours);
}
