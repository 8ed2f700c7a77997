/*
 * Links father courses to child courses: it describes the table of links, moves and walks along
 * them, creates and deletes them, and plugs the module into the planning context. Apart from the
 * table itself, the code leans on the course module, whose current course is the starting point of
 * most moves, counts and walks. Two key lookups, one by father and one by child, supply the record
 * numbers that the rest goes through. Deletions, single or in bulk, end in the deletion of the
 * current relation. The course module has to be installed before this one, or courses get neither
 * their family view nor the cascade that removes their links.
 */
#include "planning/tables/RelationParenteCours.h"

#include <algorithm>
#include <cstring>

#include "kernel/values/Comparaisons.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/LecteurParametres.h"
#include "planning/tables/RechercheCle.h"

namespace {

// These values are positions in d.Champs below, and the file layout refers to the fields by them,
// so both orders must change together.
enum : std::uint8_t { ChampPere, ChampFils };

TDescriptionTable Construire() {
  using A = TArticleRelationParenteCours;
  TDescriptionTable d;
  d.Nom = "RelationParenteCours";
  d.Module = MC_RelationParenteCours;
  d.Genre = kGenreTableRelationParenteCours;
  d.Extension = ".RPC";
  d.TailleArticle = sizeof(A);
  d.NombreCles = 3;
  d.CleIdentifiant = 1;
  d.CleParcours = 1;
  d.Champs = {
      {offsetof(A, CoursPere), TGenreChamp::Reference, 0, GT_Cours},
      {offsetof(A, CoursFils), TGenreChamp::Reference, 0, GT_Cours},
  };
  // Key 2 compares the father first and the child second, so the relations of one father stand
  // side by side, ordered by child record number. Both are unsigned record numbers, unlike the
  // signed identifier of key 1.
  const TSegmentXi pere{offsetof(A, CoursPere), 4, &ComparerCardinaux};
  const TSegmentXi fils{offsetof(A, CoursFils), 4, &ComparerCardinaux};
  d.Cles = {
      {1, false, {{offsetof(A, Numero), 4, &ComparerEntiers}}},
      {2, false, {pere, fils}},
      {3, true, {fils}},
  };
  // The file form has 8 bytes, the father at 0 and the child at 4. The relation's own Numero is
  // not part of it. ApresSerialisation reads these two offsets directly and must follow any change
  // here.
  d.Dispositions = {{{0, 0, 0, 0}, kTailleFormeRelationParenteCours, {{0, ChampPere}, {4, ChampFils}}}};
  // The families change with the courses: the right to modify them; every
  // relation of the base at once, an administrator.
  const TDroitCommande droitCours = DroitRequis(DF_ModifierCours);
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut, 0, false, droitCours},
      {0x0100, TGenreCommande::Propre, 0, false, droitCours},
      {0x0300, TGenreCommande::Propre, 0, false, droitCours},
      {0x0301, TGenreCommande::Propre, 0, false, kDroitAdministrateur},
      {0x0303, TGenreCommande::Propre, 0, false, droitCours},
  };
  d.DroitSansLigne = kDroitAdministrateur;
  return d;
}

// The table handle points at the current record's buffer, so writing through this view changes the
// buffer alone; Inserer is what stores it.
TArticleRelationParenteCours* ArticleDe(TypeTableXi table) { return reinterpret_cast<TArticleRelationParenteCours*>(table); }

// Record number 0 means no record, so it is ruled out, like a null table, before the table is
// asked.
bool Existe(TypeTableXi table, std::uint32_t numero) { return table && numero != 0 && XiArticleExiste(table, numero); }

}  // namespace

const TDescriptionTable& DescriptionRelationParenteCours() {
  // Built at the first call and kept, so the reference handed to each module stays valid.
  static const TDescriptionTable description = Construire();
  return description;
}

// Looked up at each call instead of being kept, since the course module can be absent; callers
// test for null.
TModuleCours* TModuleRelationParenteCours::Cours() const {
  return ModulePlanning<TModuleCours>(Contexte(), kGenreTableCours);
}

bool TModuleRelationParenteCours::ApresDeserialisation(const std::uint8_t*, std::uint8_t* article,
                                                       TypeGenreModif genre) const {
  // A deletion is accepted without looking at its courses, because they may already be gone. For
  // anything else, a reference left at 0 refuses the record.
  if (genre == GM_Suppression) return true;
  const TArticleRelationParenteCours* a = ArticleDe(article);
  return a->CoursPere != 0 && a->CoursFils != 0;
}

bool TModuleRelationParenteCours::ApresSerialisation(const std::uint8_t*, std::uint8_t* formeFichier,
                                                     TypeGenreModif genre) const {
  // A course gone has no identifier to write: the record is not written.
  if (genre == GM_Suppression) return true;
  // The test reads the file form and not the article: the article may still hold a nonzero record
  // number for a course that no longer has an identifier. The bytes are copied out because the
  // buffer promises no alignment.
  std::int32_t pere = 0, fils = 0;
  std::memcpy(&pere, formeFichier, 4);
  std::memcpy(&fils, formeFichier + 4, 4);
  return pere != 0 && fils != 0;
}

// The search starts at the key (father, 0), which sorts before any real child. For father 7 it
// starts at (7, 0), takes (7, 3) and (7, 12), and the condition turns down (8, 1). The numbers
// come back as a separate list, so callers can delete relations or move cursors while going
// through it.
std::vector<TNumeroArticle> TModuleRelationParenteCours::RelationsDuPere(TNumeroArticle pere) {
  if (pere.Valeur == 0) return {};
  TArticleRelationParenteCours depart{};
  depart.CoursPere = pere.Valeur;
  return NumerosSelonCle(Table(), 2, depart,
                         [&](const TArticleRelationParenteCours& a) { return a.CoursPere == pere.Valeur; });
}

// Key 3 is unique, so the list holds at most one relation and its front is the whole answer.
TNumeroArticle TModuleRelationParenteCours::RelationDuFils(TNumeroArticle fils) {
  if (fils.Valeur == 0) return TNumeroArticle();
  TArticleRelationParenteCours depart{};
  depart.CoursFils = fils.Valeur;
  const std::vector<TNumeroArticle> relation = NumerosSelonCle(
      Table(), 3, depart, [&](const TArticleRelationParenteCours& a) { return a.CoursFils == fils.Valeur; });
  return relation.empty() ? TNumeroArticle() : relation.front();
}

// Returns copies of the course records without making each child current, so the counts and unions
// built on it have no walk to undo. A relation whose child cannot be read is passed over.
std::vector<TArticleCours> TModuleRelationParenteCours::Fils(TNumeroArticle pere) {
  std::vector<TArticleCours> fils;
  TModuleCours* cours = Cours();
  if (!cours || !cours->Table()) return fils;
  for (TNumeroArticle n : RelationsDuPere(pere)) {
    TArticleRelationParenteCours r{};
    TArticleCours c{};
    if (XiLireArticle(Table(), n.Valeur, &r) && Existe(cours->Table(), r.CoursFils) &&
        XiLireArticle(cours->Table(), r.CoursFils, &c))
      fils.push_back(c);
  }
  return fils;
}

// --- moves

bool TModuleRelationParenteCours::AllerAuCoursPere() {
  // This moves the course cursor and leaves it on the father. Callers that must stay on their
  // course save the cursor first, as DomaineDuCoursPere does.
  TModuleCours* cours = Cours();
  if (!cours || !cours->Table() || cours->NumeroCourant().Valeur == 0) return false;
  const TArticleCours& c = cours->ArticleCourant();
  if (c.Parente == kCoursPere) return true;
  if (c.Parente != kCoursFils) return false;
  const TNumeroArticle relation = RelationDuFils(cours->NumeroCourant());
  if (relation.Valeur == 0) return false;
  TArticleRelationParenteCours r{};
  XiLireArticle(Table(), relation.Valeur, &r);
  return cours->AllerACours(TNumeroArticle(r.CoursPere));
}

TNumeroArticle TModuleRelationParenteCours::NumeroCoursPere() {
  TModuleCours* cours = Cours();
  if (!cours || !cours->Table()) return TNumeroArticle();
  const TNumeroArticle courant = cours->NumeroCourant();
  // With no current course this returns the 0 it was given, and a father or independent course
  // returns itself, so 0 means either no course or a child without its relation.
  if (courant.Valeur == 0 || cours->ArticleCourant().Parente != kCoursFils) return courant;
  const TNumeroArticle relation = RelationDuFils(courant);
  if (relation.Valeur == 0) return TNumeroArticle();
  TArticleRelationParenteCours r{};
  XiLireArticle(Table(), relation.Valeur, &r);
  return TNumeroArticle(r.CoursPere);
}

// Tries the relations in key-2 order, so it stops on the reachable child with the lowest record
// number. With children 12 and 3 it goes to 3.
bool TModuleRelationParenteCours::AllerAuPremierCoursFils() {
  TModuleCours* cours = Cours();
  if (!cours || !cours->Table()) return false;
  for (TNumeroArticle n : RelationsDuPere(cours->NumeroCourant())) {
    TArticleRelationParenteCours r{};
    XiLireArticle(Table(), n.Valeur, &r);
    if (cours->AllerACours(TNumeroArticle(r.CoursFils))) return true;
  }
  return false;
}

// Counts relations without reading the children, so it can exceed the placed and unplaced counts
// added together when a child cannot be read.
std::int32_t TModuleRelationParenteCours::NombreCoursFils() {
  TModuleCours* cours = Cours();
  return cours && cours->Table() ? std::int32_t(RelationsDuPere(cours->NumeroCourant()).size()) : 0;
}

std::int32_t TModuleRelationParenteCours::NombreCoursFilsPlaces() {
  TModuleCours* cours = Cours();
  if (!cours || !cours->Table()) return 0;
  std::int32_t n = 0;
  for (const TArticleCours& c : Fils(cours->NumeroCourant()))
    if (EtatCoursPlace(c.Etat)) ++n;
  return n;
}

std::int32_t TModuleRelationParenteCours::NombreCoursFilsNonPlaces() {
  TModuleCours* cours = Cours();
  if (!cours || !cours->Table()) return 0;
  std::int32_t n = 0;
  for (const TArticleCours& c : Fils(cours->NumeroCourant()))
    if (!EtatCoursPlace(c.Etat)) ++n;
  return n;
}

TypeDomaineHebdomadaire TModuleRelationParenteCours::DomaineCoursFils() {
  TypeDomaineHebdomadaire domaine{};
  TModuleCours* cours = Cours();
  if (!cours || !cours->Table()) return domaine;
  // Unplaced children are left out: with one child placed in weeks 1 and 2, another in week 5 and
  // a third unplaced, the result is weeks 1, 2 and 5.
  for (const TArticleCours& c : Fils(cours->NumeroCourant()))
    if (EtatCoursPlace(c.Etat)) domaine = UnionSemaines(domaine, c.Domaine);
  return domaine;
}

TypeDomaineHebdomadaire TModuleRelationParenteCours::DomaineCoursFreres() {
  TypeDomaineHebdomadaire domaine{};
  TModuleCours* cours = Cours();
  if (!cours || !cours->Table() || cours->NumeroCourant().Valeur == 0 ||
      cours->ArticleCourant().Parente != kCoursFils)
    return domaine;
  const TNumeroArticle soi = cours->NumeroCourant();
  const TNumeroArticle pere = NumeroCoursPere();
  // The copies carry identifiers and not record numbers, so each identifier is turned back into a
  // record number to leave the current course out of its own siblings' weeks.
  for (const TArticleCours& c : Fils(pere))
    if (EtatCoursPlace(c.Etat) && cours->Numero(TIdentifiant(c.Numero)).Valeur != soi.Valeur)
      domaine = UnionSemaines(domaine, c.Domaine);
  return domaine;
}

TypeDomaineHebdomadaire TModuleRelationParenteCours::DomaineDuCoursPere() {
  TModuleCours* cours = Cours();
  if (!cours || !cours->Table()) return {};
  // AllerAuCoursPere moves the course cursor; the guard puts it back on leaving, after the
  // returned value has been copied. On a father course the answer is its own weeks.
  TCurseurSauve garde(cours);
  return AllerAuCoursPere() ? cours->ArticleCourant().Domaine : TypeDomaineHebdomadaire{};
}

TypeDomaineHebdomadaire TModuleRelationParenteCours::PotentielCoursPere() {
  TModuleCours* cours = Cours();
  if (!cours || !cours->Table()) return {};
  TCurseurSauve garde(cours);
  return AllerAuCoursPere() ? cours->ArticleCourant().Potentiel : TypeDomaineHebdomadaire{};
}

std::int32_t TModuleRelationParenteCours::NombreSemainesCoursPere() {
  TModuleCours* cours = Cours();
  if (!cours || !cours->Table()) return 0;
  TCurseurSauve garde(cours);
  return AllerAuCoursPere() ? cours->ArticleCourant().NombreSemaines : 0;
}

std::int32_t TModuleRelationParenteCours::SommeNombreSemainesCoursFreres() {
  std::int32_t somme = 0;
  TModuleCours* cours = Cours();
  if (!cours) return 0;
  // The action adds and then answers false, so the walk goes to its end. The starting course is
  // left out, but unplaced siblings count, unlike in DomaineCoursFreres. For a course that is not
  // a child the sum stays 0.
  ParcourirCoursFreres([&] { return somme += cours->ArticleCourant().NombreSemaines, false; }, false);
  return somme;
}

bool TModuleRelationParenteCours::ListerCoursFilsSelonEtat(std::vector<TNumeroArticle>& liste, std::uint8_t etats,
                                                           const TypeDomaineHebdomadaire& semaines) {
  TModuleCours* cours = Cours();
  if (!cours || !cours->Table() || cours->NumeroCourant().Valeur == 0 ||
      cours->ArticleCourant().Parente != kCoursPere)
    return false;
  ParcourirCoursFils(
      [&] {
        const TArticleCours& c = cours->ArticleCourant();
        // The state is a bit position in an eight-bit set, hence the test below 8. With etats
        // equal to 5 (bits 0 and 2), states 0 and 2 pass and state 1 does not.
        if (c.Etat < 8 && (etats >> c.Etat & 1) && SemainesSeRencontrent(c.Potentiel, semaines)) {
          const TNumeroArticle n = cours->NumeroCourant();
          // The list must already be sorted on entry for this search to work. Into 3, 9 a child 5
          // goes between them, and a child 9 is not added twice.
          auto place = std::lower_bound(liste.begin(), liste.end(), n,
                                        [](TNumeroArticle a, TNumeroArticle b) { return a.Valeur < b.Valeur; });
          if (place == liste.end() || place->Valeur != n.Valeur) liste.insert(place, n);
        }
        return false;
      },
      false);
  // The list is not emptied first, so entries the caller brought along also make the answer true.
  return !liste.empty();
}

// --- walks

bool TModuleRelationParenteCours::ParcourirCoursFils(const TAction& action, bool avecCours) {
  TModuleCours* cours = Cours();
  if (!Table() || !cours || !cours->Table()) return false;
  const TNumeroArticle pere = cours->NumeroCourant();
  TCurseurSauve relation(this);
  bool reponse = avecCours && action();
  // The children are listed after the action has run on the father, so links it added or removed
  // are taken into account. If that first action already answered true, no child is visited.
  for (TNumeroArticle n : reponse ? std::vector<TNumeroArticle>() : RelationsDuPere(pere)) {
    // An earlier action may have deleted a relation that is still in the list, so each is checked
    // again before use.
    if (!Existe(Table(), n.Valeur)) continue;
    TArticleRelationParenteCours r{};
    XiLireArticle(Table(), n.Valeur, &r);
    if (!cours->AllerACours(TNumeroArticle(r.CoursFils))) continue;
    if (!XiAccederArticle(Table(), n.Valeur)) continue;
    if ((reponse = action())) break;
  }
  // The walk leaves the course cursor on the last child visited, and this puts the father back
  // whether the walk ended early or not.
  cours->AllerACours(pere);
  return reponse;
}

bool TModuleRelationParenteCours::ParcourirCoursFreres(const TAction& action, bool avecCours) {
  TModuleCours* cours = Cours();
  if (!Table() || !cours || !cours->Table() || cours->NumeroCourant().Valeur == 0 ||
      cours->ArticleCourant().Parente != kCoursFils)
    return false;
  const TNumeroArticle depart = cours->NumeroCourant();
  // The father's number is found without making it current, so the starting course stays in place
  // until the first sibling is reached.
  const TNumeroArticle pere = NumeroCoursPere();
  bool reponse = false;
  if (pere.Valeur != 0) {
    TCurseurSauve relation(this);
    for (TNumeroArticle n : RelationsDuPere(pere)) {
      TArticleRelationParenteCours r{};
      if (!Existe(Table(), n.Valeur) || !XiLireArticle(Table(), n.Valeur, &r)) continue;
      if (r.CoursFils == depart.Valeur && !avecCours) continue;
      if (!cours->AllerACours(TNumeroArticle(r.CoursFils))) continue;
      XiAccederArticle(Table(), n.Valeur);
      if ((reponse = action())) break;
    }
  }
  cours->AllerACours(depart);
  return reponse;
}

bool TModuleRelationParenteCours::ParcourirRelationsParenteCours(const TAction& action) {
  return Parcourir(action, 1);
}

bool TModuleRelationParenteCours::ParcourirRelationsCoursFils(const TAction& action) {
  TModuleCours* cours = Cours();
  if (!Table() || !cours || !cours->Table()) return false;
  const TNumeroArticle courant = cours->NumeroCourant();
  std::vector<TNumeroArticle> liste = RelationsDuPere(courant);
  // The link to the course's own father is added last. For a course 5 with children 8 and 9 the
  // list is (5, 8), (5, 9); for a child 5 of father 2 it is (2, 5).
  if (const TNumeroArticle du = RelationDuFils(courant); du.Valeur != 0) liste.push_back(du);
  TCurseurSauve gardeCours(cours);
  TCurseurSauve relation(this);
  // The list was taken beforehand, so the action can delete the current relation without upsetting
  // the walk.
  for (TNumeroArticle n : liste)
    if (Existe(Table(), n.Valeur) && XiAccederArticle(Table(), n.Valeur) && action()) return true;
  return false;
}

// --- changes

bool TModuleRelationParenteCours::CreerRelationParenteCours(TNumeroArticle pere, TNumeroArticle fils) {
  TypeTableXi table = Table();
  TModuleCours* cours = Cours();
  TCommandeEnCours enCours(CM_CREER_RELATION_PARENTE_COURS);
  bool resultat = false;
  if (table && cours && cours->Table()) {
    TCurseurSauve gardeCours(cours);
    TArticleCours p{}, f{};
    ViderArticle();
    // Both courses must exist and be read before their Parente is tested. The last condition
    // refuses a second father for the same child before the unique key 3 comes into play.
    if (Existe(cours->Table(), pere.Valeur) && Existe(cours->Table(), fils.Valeur) &&
        XiLireArticle(cours->Table(), pere.Valeur, &p) && XiLireArticle(cours->Table(), fils.Valeur, &f) &&
        p.Parente == kCoursPere && f.Parente == kCoursFils && pere.Valeur != fils.Valeur &&
        RelationDuFils(fils).Valeur == 0) {
      ViderArticle();
      ArticleDe(table)->CoursPere = pere.Valeur;
      ArticleDe(table)->CoursFils = fils.Valeur;
      resultat = Inserer();
      if (!resultat) ViderArticle();
    }
  }
  std::uint8_t numero[4] = {};
  // After a successful insert the buffer starts with the new relation's Numero, which goes into
  // the answer. A refusal is answered too, with 0 and a zero number.
  if (resultat) std::memcpy(numero, table, 4);
  RepondreRequete(CM_CREER_RELATION_PARENTE_COURS, resultat ? 1 : 0, numero, false);
  return resultat;
}

// The bulk deletions and the deletion by identifier all come through here. The cursor must stand
// on an existing record; otherwise it returns false before opening its command code.
bool TModuleRelationParenteCours::SupprimerRelationParenteCoursCourante() {
  TypeTableXi table = Table();
  if (!table || XiNumeroCourant(table) == 0 || !XiArticleExiste(table, XiNumeroCourant(table))) return false;
  TCommandeEnCours enCours(CM_SUPPRIMER_RELATION_PARENTE_COURS);
  return Effacer();
}

bool TModuleRelationParenteCours::SupprimerRelationParenteCours(TIdentifiant numero) {
  TypeTableXi table = Table();
  if (!table) return false;
  TPositionSauvee garde(table);
  return AllerA(numero) && SupprimerRelationParenteCoursCourante();
}

void TModuleRelationParenteCours::SupprimerToutesRelationsParenteCours() {
  TCommandeEnCours enCours(CM_SUPPRIMER_TOUTES_RELATIONS_PARENTE_COURS);
  // The action answers false whatever the deletion returned, so one failed deletion does not stop
  // the others.
  ParcourirRelationsParenteCours([this] { return SupprimerRelationParenteCoursCourante(), false; });
}

bool TModuleRelationParenteCours::SupprimerRelationsCoursFils(TNumeroArticle cours) {
  TModuleCours* moduleCours = Cours();
  if (!moduleCours || !moduleCours->Table()) return false;
  TCurseurSauve garde(moduleCours);
  // The course must be current because the deletion below works from the course cursor. The result
  // tells whether the course was reached, not whether it had any relation.
  if (!moduleCours->AllerACours(cours)) return false;
  SupprimerRelationsCoursFilsCourant();
  return true;
}

// Despite the name, this also removes the link from the current course to its own father, since
// the walk includes it. The cascade for a deleted course depends on that.
void TModuleRelationParenteCours::SupprimerRelationsCoursFilsCourant() {
  TCommandeEnCours enCours(CM_SUPPRIMER_RELATIONS_COURS_FILS);
  ParcourirRelationsCoursFils([this] { return SupprimerRelationParenteCoursCourante(), false; });
}

bool TModuleRelationParenteCours::ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur,
                                                        TLecteurParametres& lecteur) {
  TModuleCours* cours = Cours();
  if (!cours) return false;
  switch (code) {
    case CM_CREER_RELATION_PARENTE_COURS: {
      std::int32_t pere = 0, fils = 0;
      // The father's identifier comes first in the parameters, then the child's. The deletion
      // codes carry their single identifier in valeur instead.
      if (!lecteur.Entier(pere) || !lecteur.Entier(fils)) return false;
      return CreerRelationParenteCours(cours->Numero(TIdentifiant(pere)), cours->Numero(TIdentifiant(fils)));
    }
    case CM_SUPPRIMER_RELATION_PARENTE_COURS:
      return SupprimerRelationParenteCours(TIdentifiant(std::int32_t(valeur)));
    case CM_SUPPRIMER_TOUTES_RELATIONS_PARENTE_COURS:
      SupprimerToutesRelationsParenteCours();
      return true;
    case CM_SUPPRIMER_RELATIONS_COURS_FILS: {
      const TNumeroArticle n = cours->Numero(TIdentifiant(std::int32_t(valeur)));
      return n.Valeur != 0 && SupprimerRelationsCoursFils(n);
    }
    default:
      return false;
  }
}

TModuleRelationParenteCours& InstallerModuleRelationParenteCours(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleRelationParenteCours>(contexte);
  TModuleRelationParenteCours& parentes = *module;
  contexte.Modules[kGenreTableRelationParenteCours] = std::move(module);
  parentes.EnregistrerExecuteur();
  TContextePlanning* c = &contexte;
  // The cascade looks the module up each time it runs instead of holding a reference, so it does
  // nothing once the module has been removed. The context itself must outlive the cascade.
  auto moduleDe = [c] {
    return ModulePlanning<TModuleRelationParenteCours>(*c, kGenreTableRelationParenteCours);
  };
  if (auto* cours = ModulePlanning<TModuleCours>(contexte, kGenreTableCours)) {
    cours->Familles = &parentes;
    // A course deleted leaves its family: its links to its children and to
    // its father.
    cours->AjouterCascadeSuppression(kGenreTableRelationParenteCours, [moduleDe](TNumeroArticle n) {
      if (TModuleRelationParenteCours* m = moduleDe()) m->SupprimerRelationsCoursFils(n);
    });
  }
  return parentes;
}

void RetirerModuleRelationParenteCours(TContextePlanning& contexte) {
  if (auto* cours = ModulePlanning<TModuleCours>(contexte, kGenreTableCours)) {
    // The family view is cleared only if it still points to this module, so one set by someone
    // else is kept. The comparison needs the module still in place, hence before the reset.
    if (cours->Familles == ModulePlanning<IFamillesCours>(contexte, kGenreTableRelationParenteCours))
      cours->Familles = nullptr;
    cours->RetirerCascadeSuppression(kGenreTableRelationParenteCours);
  }
  // The executor is withdrawn before the module is destroyed, so that no command can be sent to an
  // object that is gone.
  contexte.Commandes.EnregistrerExecuteur(MC_RelationParenteCours, nullptr);
  contexte.Modules[kGenreTableRelationParenteCours].reset();
}

TModuleRelationParenteCours* ModuleRelationParenteCours() {
  return ModulePlanning<TModuleRelationParenteCours>(kGenreTableRelationParenteCours);
}
