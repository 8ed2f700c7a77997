// The changes of the courses' resources (module 0x1a): adding a resource
// to a course, its weeks of presence, copying the resources of one course
// onto another, removing them, a removal from a father reaching the same
// relation of each child. The workers are also what the course commands,
// the splitting of courses and the room groups call directly.
#include <cstring>

#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/Journal.h"
#include "planning/base/LecteurParametres.h"
#include "planning/tables/Cours.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationParenteCours.h"
#include "planning/tables/Ressource.h"

namespace {

// A week set read from a request: the weeks beyond 1 to 52 mean nothing.
bool LireSemaines(TLecteurParametres& lecteur, TypeDomaineHebdomadaire& semaines) {
  std::span<const std::uint8_t> octets;
  if (!lecteur.Octets(7, octets)) return false;
  // The set passed in is left untouched when the seven bytes cannot be read.
  std::memcpy(semaines.Octets, octets.data(), 7);
  semaines = InterSemaines(semaines, TypeDomaineHebdomadaire::Tous());
  return true;
}

// Logs a change bearing on one record. In the calls below, the kind 1 goes with the number of a
// relation and the kind 0 with the number of a course.
void Journaliser(std::int32_t genre, std::uint32_t code, TNumeroArticle numero) {
  const TNumeroArticle numeros[1] = {numero};
  JournaliserModificationCours(genre, code, numeros);
}

}  // namespace

// --- the workers

bool TModuleRelationCours::AjouterRessourceAuCours(TNumeroArticle cours, TNumeroArticle ressource,
                                                   const TypeDomaineHebdomadaire& semaines) {
  // On success the new relation stays current, which the executor relies on to log its number. The
  // course and resource cursors are restored, and an answer is sent in all cases, with a zero
  // number when nothing was added.
  TypeTableXi table = Table();
  TModuleCours* moduleCours = Cours();
  TModuleRessource* ressources = Ressources();
  TCommandeEnCours enCours(CM_AJOUTER_RESSOURCE_COURS);
  bool resultat = false;
  if (table) ViderArticle();
  if (table && ArticleExiste(moduleCours, cours) && ArticleExiste(ressources, ressource)) {
    TCurseurSauve gardeCours(moduleCours);
    TCurseurSauve gardeRessource(ressources);
    moduleCours->AllerACours(cours);
    ressources->AllerARessource(ressource);
    // A resource is in a course once; a room group once per room it gives.
    const bool deja = !ressources->EstGroupeDeSalles() && !RelationsRessourceCours(cours, ressource).empty();
    const TArticleCours& c = moduleCours->ArticleCourant();
    // A course with Mobilite takes the weeks as given; the others are cut to their domain. For a
    // domain of weeks 1 to 10, a request for weeks 5 to 15 gives 5 to 10, and one for weeks 12 to
    // 15 gives nothing, so no relation is created.
    const TypeDomaineHebdomadaire presence = c.Mobilite ? semaines : InterSemaines(semaines, c.Domaine);
    // The record is emptied before being filled, so that fields not set below do not carry values
    // over from the relation read before.
    ViderArticle();
    if (!deja && !presence.EstVide()) {
      TArticleRelationCours& a = Article();
      a.Cours = cours.Valeur;
      a.Ressource = ressource.Valeur;
      a.Genre = ressources->ArticleCourant().Genre;
      a.Semaines = presence;
      resultat = Inserer();
      if (resultat) {
        if (Exterieur) Exterieur->MarquerSemainesModifieesRessourcesCours();
      } else {
        ViderArticle();
      }
    }
  }
  std::uint8_t numero[4] = {};
  // The first four bytes of the table's record hold the number of the relation just inserted.
  if (resultat) std::memcpy(numero, table, 4);
  RepondreRequete(CM_AJOUTER_RESSOURCE_COURS, resultat ? 1 : 0, numero, false);
  return resultat;
}

bool TModuleRelationCours::AjouterPresenceRessourceCours(TNumeroArticle cours, TNumeroArticle ressource,
                                                         const TypeDomaineHebdomadaire& w,
                                                         const TypeDomaineHebdomadaire& v) {
  TypeTableXi table = Table();
  TModuleCours* moduleCours = Cours();
  TModuleRessource* ressources = Ressources();
  TCommandeEnCours enCours(CM_AJOUTER_PRESENCE_RESSOURCE_COURS);
  if (!table || !ArticleExiste(moduleCours, cours) || !ArticleExiste(ressources, ressource)) return false;
  TCurseurSauve gardeCours(moduleCours);
  TCurseurSauve gardeRessource(ressources);
  TCurseurSauve gardeRelation(this);
  moduleCours->AllerACours(cours);
  ressources->AllerARessource(ressource);
  // The weeks added must be in both sets of the request and in the course's potential: v of weeks
  // 1 to 10, w of weeks 5 to 20 and a potential of weeks 1 to 8 leave weeks 5 to 8.
  const TypeDomaineHebdomadaire ajout = InterSemaines(InterSemaines(v, w), moduleCours->ArticleCourant().Potentiel);
  // A room group gets a new relation each time, since its relations stand for separate rooms.
  // Another resource gets one only when it has none yet; otherwise the weeks join those of its
  // existing relation.
  if (ressources->EstGroupeDeSalles() || !AllerANiemeRelationRessourceCours(cours, ressource, 1))
    return AjouterRessourceAuCours(cours, ressource, ajout);
  Article().Semaines = UnionSemaines(ArticleCourant().Semaines, ajout);
  return Reecrire();
}

// Sets the presence of the current relation, replacing the old weeks instead of adding to them.
// Needs a current relation that still exists, a course that can be reached and the right to change
// courses.
bool TModuleRelationCours::ModifierPresenceRessourceCours(const TypeDomaineHebdomadaire& semaines) {
  TypeTableXi table = Table();
  TModuleCours* cours = Cours();
  if (!table || !cours || !cours->Table() || !DroitModifierCours()) return false;
  const std::uint32_t numero = XiNumeroCourant(table);
  if (numero == 0 || !XiArticleExiste(table, numero)) return false;
  TCurseurSauve gardeCours(cours);
  if (!cours->AllerACours(TNumeroArticle(ArticleCourant().Cours))) return false;
  TCommandeEnCours enCours(CM_MODIFIER_PRESENCE_RESSOURCE_COURS);
  // The relation is read again by its number, so that the record holds it whatever the move of the
  // course cursor did.
  XiAccederArticle(table, numero);
  const TArticleCours& c = cours->ArticleCourant();
  std::uint8_t identifiant[4] = {};
  // A relation with no week left is not kept: it is removed. For a course without Mobilite and a
  // domain of weeks 1 to 10, asking for weeks 12 to 14 removes the relation, while asking for
  // weeks 8 to 14 leaves 8 to 10.
  if ((c.Mobilite && semaines.EstVide()) || (!c.Mobilite && !SemainesSeRencontrent(semaines, c.Domaine))) {
    RetirerRessourceDuCours(false);
  } else {
    Article().Semaines = c.Mobilite ? semaines : InterSemaines(semaines, c.Domaine);
    // The identifier in the answer is filled only after a successful rewrite, so a removed
    // relation is answered with zeros.
    if (Reecrire()) std::memcpy(identifiant, table, 4);
  }
  RepondreRequete(CM_MODIFIER_PRESENCE_RESSOURCE_COURS, 1, identifiant, false);
  return true;
}

bool TModuleRelationCours::ModifierPresenceRelationCours(TIdentifiant relation, const TypeDomaineHebdomadaire& semaines) {
  TypeTableXi table = Table();
  if (!table) return false;
  TCurseurSauve garde(this);
  return AllerA(relation) && ModifierPresenceRessourceCours(semaines);
}

// Removes the current relation, or cuts it to the kept weeks. With fils set on a father course,
// the same relation of each child goes first, by recursion. The return value is false even after a
// removal, so it must not be read as a failure; the walks below pass it on as the result of their
// action.
bool TModuleRelationCours::RetirerRessourceDuCours(bool fils, const TypeDomaineHebdomadaire& semainesGardees) {
  TypeTableXi table = Table();
  const std::uint32_t numero = table ? XiNumeroCourant(table) : 0;
  if (numero == 0 || !XiArticleExiste(table, numero)) return false;
  TCommandeEnCours enCours(CM_RETIRER_RELATION_COURS);
  TModuleCours* cours = Cours();
  TCurseurSauve gardeCours(cours);
  XiAccederArticle(table, numero);
  if (cours && cours->AllerACours(TNumeroArticle(ArticleCourant().Cours))) {
    const bool pere = cours->ArticleCourant().Parente == kCoursPere;
    if (pere && fils)
      if (TModuleRelationParenteCours* parentes = Parentes())
        parentes->ParcourirCoursFils(
            [&] {
              // The guard brings the cursor back to the father's relation after each child, since
              // finding the child's relation moves it. A child without the same relation is passed
              // over.
              TCurseurSauve gardeRelation(this);
              if (RepositionnerRelationSurCoursCourant()) RetirerRessourceDuCours(true, semainesGardees);
              return false;
            },
            false);
    // The children's removals used the same table, so the father's relation is read again by its
    // number before it is touched; otherwise the wrong record could be changed.
    XiAccederArticle(table, numero);
    RetirerOuGarderRelationCourante(semainesGardees);
    if (pere && Exterieur) Exterieur->EvaluerCompactabiliteCoursCourant();
  } else {
    RetirerOuGarderRelationCourante(semainesGardees);
  }
  return false;
}

// Three outcomes for a presence in weeks 1 to 3: with no kept week among them the relation is
// deleted, with week 2 kept it is cut to week 2, and with weeks 1 to 5 kept it is left as it is,
// without a rewrite.
void TModuleRelationCours::RetirerOuGarderRelationCourante(const TypeDomaineHebdomadaire& semainesGardees) {
  const TypeDomaineHebdomadaire gardees = InterSemaines(ArticleCourant().Semaines, semainesGardees);
  if (gardees.EstVide()) {
    SupprimerRelationCoursCourante();
  } else if (!(gardees == ArticleCourant().Semaines)) {
    Article().Semaines = gardees;
    Reecrire();
  }
}

bool TModuleRelationCours::RetirerRelationCours(TIdentifiant relation, bool fils,
                                                const TypeDomaineHebdomadaire& semainesGardees) {
  return Table() && RetirerRelationCoursNumero(Numero(relation), fils, semainesGardees);
}

// True means that the relation was found, not that it was deleted: it may survive, cut to its kept
// weeks or unchanged. The cursor is restored in both cases.
bool TModuleRelationCours::RetirerRelationCoursNumero(TNumeroArticle relation, bool fils,
                                                      const TypeDomaineHebdomadaire& semainesGardees) {
  TypeTableXi table = Table();
  if (!table) return false;
  TCurseurSauve garde(this);
  if (!AllerARelation(relation)) return false;
  RetirerRessourceDuCours(fils, semainesGardees);
  return true;
}

void TModuleRelationCours::RetirerRelationsListe(const std::vector<TNumeroArticle>& relations, bool fils,
                                                 const TypeDomaineHebdomadaire& semainesGardees) {
  // The list holds record numbers, so it stays usable while relations disappear; a number that can
  // no longer be reached is simply passed over.
  for (TNumeroArticle n : relations) RetirerRelationCoursNumero(n, fils, semainesGardees);
}

void TModuleRelationCours::RetirerToutesRelationsCours(const TypeDomaineHebdomadaire& semainesGardees) {
  TCommandeEnCours enCours(CM_RETIRER_TOUTES_RELATIONS_COURS);
  // The children need no cascade here, because the walk over all the relations reaches theirs too.
  ParcourirToutesRelationsCours([&] { return RetirerRessourceDuCours(false, semainesGardees); });
}

void TModuleRelationCours::RetirerRelationsCoursCourant(bool fils, const TypeDomaineHebdomadaire& semainesGardees) {
  TCommandeEnCours enCours(CM_RETIRER_RELATIONS_COURS);
  // The removals move the course cursor when they reach children, so the current course is saved
  // for the whole walk.
  TCurseurSauve gardeCours(Cours());
  ParcourirRelationsCoursCourant([&] { return RetirerRessourceDuCours(fils, semainesGardees); });
}

bool TModuleRelationCours::RetirerRessourceCours(TNumeroArticle cours, TNumeroArticle ressource,
                                                 const TypeDomaineHebdomadaire& semainesGardees) {
  TypeTableXi table = Table();
  TModuleCours* moduleCours = Cours();
  TModuleRessource* ressources = Ressources();
  TCommandeEnCours enCours(CM_RETIRER_RESSOURCE_COURS);
  if (!table || !ArticleExiste(moduleCours, cours) || !ArticleExiste(ressources, ressource)) return false;
  TCurseurSauve gardeRelation(this);
  // Only the first relation between the two is taken, so a room group present several times in the
  // course loses one relation per call. The result is false whether or not one was found.
  if (AllerANiemeRelationRessourceCours(cours, ressource, 1)) RetirerRessourceDuCours(false, semainesGardees);
  return false;
}

// Makes the target's resources those of the source in the copied weeks. The target's own relations
// are rewritten one by one, new ones are added when they run out, and those left over are removed.
// With three in the target and two to copy, two are rewritten and one is removed; with one and
// three, one is rewritten and two are added.
bool TModuleRelationCours::DupliquerRessourcesCours(TNumeroArticle source, TNumeroArticle cible,
                                                    const TypeDomaineHebdomadaire& semaines,
                                                    bool sansRessourcesProtegees,
                                                    const TypeDomaineHebdomadaire& semainesGardees) {
  TypeTableXi table = Table();
  TModuleCours* cours = Cours();
  TCommandeEnCours enCours(CM_DUPLIQUER_RESSOURCES_COURS);
  if (!table || !cours || !cours->Table()) return false;
  TCurseurSauve gardeCours(cours);
  std::vector<TNumeroArticle> cibles;
  // The target's numbers are collected before anything is written, so that relations added during
  // the copy are not taken for old ones.
  ParcourirRelationsCours(cible, [&] { return cibles.push_back(NumeroCourant()), false; });
  if (!semainesGardees.EstVide()) {
    // A target relation present in kept weeks keeps those weeks alone, and
    // is neither reused nor removed.
    std::vector<TNumeroArticle> reutilisables;
    for (TNumeroArticle t : cibles) {
      TCurseurSauve gardeRelation(this);
      if (!AllerARelation(t)) continue;
      // With weeks 1 to 3 kept, a target relation in weeks 2 to 6 is cut to weeks 2 and 3 and
      // leaves the list, while one in weeks 5 to 8 stays reusable. One already inside the kept
      // weeks is not rewritten.
      const TypeDomaineHebdomadaire gardees = InterSemaines(ArticleCourant().Semaines, semainesGardees);
      if (gardees.EstVide()) {
        reutilisables.push_back(t);
      } else if (!ArticleCourant().Semaines.Moins(semainesGardees).EstVide()) {
        Article().Semaines = gardees;
        Reecrire();
      }
    }
    cibles = std::move(reutilisables);
  }
  // The kept weeks are taken out of the copy as well, so the source cannot bring a resource into
  // them.
  const TypeDomaineHebdomadaire copiees = semaines.Moins(semainesGardees);
  std::size_t prochaine = 0;
  const bool reponse = ParcourirRelationsCours(source, [&] {
    // A copy and not a reference: the same table's record is overwritten below when the target's
    // relation is written.
    const TArticleRelationCours s = ArticleCourant();
    if (sansRessourcesProtegees && Exterieur && Exterieur->RessourceNumeroProtegee(TNumeroArticle(s.Ressource)))
      return false;
    const TypeDomaineHebdomadaire coupe = InterSemaines(s.Semaines, copiees);
    if (coupe.EstVide()) return false;
    // The target's relations taken in order while they last, each still there.
    while (prochaine < cibles.size() && !XiArticleExiste(table, cibles[prochaine].Valeur)) ++prochaine;
    if (prochaine < cibles.size()) {
      const TNumeroArticle t = cibles[prochaine++];
      // Writing the target's relation moves the cursor on which the walk over the source depends;
      // the guard puts it back when the action ends.
      TCurseurSauve gardeRelation(this);
      if (!AllerARelation(t)) return false;
      TArticleRelationCours& a = Article();
      // The whole source record is copied, so the target relation must get back its own number and
      // its own course; without this the rewrite would bear the identity of the source.
      const std::int32_t numero = a.Numero;
      a = s;
      a.Numero = numero;
      a.Cours = cible.Valeur;
      a.Semaines = coupe;
      // The rewrite put in the source's weeks without regard to the target's domain. This second
      // step cuts them to it, or removes the relation when the target has none of these weeks.
      if (Reecrire()) ModifierPresenceRessourceCours(coupe);
    } else if (!AjouterRessourceAuCours(cible, TNumeroArticle(s.Ressource), coupe) && !semainesGardees.EstVide()) {
      // The resource kept its relation for the kept weeks: the copied weeks
      // join it.
      AjouterPresenceRessourceCours(cible, TNumeroArticle(s.Ressource), coupe, coupe);
    }
    return false;
  });
  std::vector<TNumeroArticle> restantes;
  for (std::size_t i = prochaine; i < cibles.size(); ++i) restantes.push_back(cibles[i]);
  // The old relations that were not reused go, along with the same relation of each child when the
  // target is a father.
  RetirerRelationsListe(restantes, true, semainesGardees);
  DebuterSessionDeTravail();
  return reponse;
}

// --- the executor

bool TModuleRelationCours::CoursVerrouille(TNumeroArticle cours) {
  // The lock holds only for changes asked by a client; the program's own calls pass. CoursProtege
  // takes no argument and looks at the current course, hence the move and the guard that undoes
  // it.
  if (!ChangementDemandeParClient() || !Exterieur) return false;
  TModuleCours* moduleCours = Cours();
  if (!ArticleExiste(moduleCours, cours)) return false;
  TCurseurSauve garde(moduleCours);
  moduleCours->AllerACours(cours);
  return Exterieur->CoursProtege();
}

TypeDomaineHebdomadaire TModuleRelationCours::SemainesVerrouilleesClient() const {
  // Outside a client's request the set is empty, so subtracting it or keeping its weeks changes
  // nothing and callers need no separate case.
  return ChangementDemandeParClient() ? Contexte().Parametres.SemainesVerrouillees() : TypeDomaineHebdomadaire{};
}

bool TModuleRelationCours::RessourceVerrouillee(TNumeroArticle ressource) {
  if (!ChangementDemandeParClient() || !Exterieur) return false;
  TModuleRessource* ressources = Ressources();
  // Protection blocks the change for rooms only; a protected resource of another kind does not
  // stop the command.
  return ressources && ressources->GenreRessource(ressource) == GR_Salle && Exterieur->RessourceNumeroProtegee(ressource);
}

// Reads and checks a client's request, logs it and hands it to the workers above, which test
// neither the locks nor, for most of them, the rights. False is also the normal result of some
// commands, such as the removal of a resource from a course, and not just a refusal.
bool TModuleRelationCours::ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur,
                                                 TLecteurParametres& lecteur) {
  TypeTableXi table = Table();
  TModuleCours* cours = Cours();
  TModuleRessource* ressources = Ressources();
  if (!table || !cours || !cours->Table() || !ressources || !ressources->Table()) return false;
  const TIdentifiant identifiant{std::int32_t(valeur)};
  // The relation named by the value, its course and resource; the cursor kept.
  auto relationNommee = [&](TArticleRelationCours& a) {
    TPositionSauvee garde(table);
    if (!AllerA(identifiant)) return false;
    a = ArticleCourant();
    return true;
  };
  switch (code) {
    case CM_AJOUTER_RESSOURCE_COURS:
    case CM_AJOUTER_PRESENCE_RESSOURCE_COURS:
    case CM_RETIRER_RESSOURCE_COURS: {
      std::int32_t idCours = 0, idRessource = 0;
      TypeDomaineHebdomadaire w{}, v{};
      if (!lecteur.Entier(idCours) || !lecteur.Entier(idRessource)) return false;
      // The body grows with the command: a removal has the two identifiers alone, an addition one
      // set of weeks after them, an addition of presence two.
      if (code != CM_RETIRER_RESSOURCE_COURS && !LireSemaines(lecteur, w)) return false;
      if (code == CM_AJOUTER_PRESENCE_RESSOURCE_COURS && !LireSemaines(lecteur, v)) return false;
      const TNumeroArticle c = cours->Numero(TIdentifiant(idCours));
      const TNumeroArticle r = ressources->Numero(TIdentifiant(idRessource));
      if (c.Valeur == 0 || r.Valeur == 0 || CoursVerrouille(c) || RessourceVerrouillee(r)) return false;
      // The weeks the base locked are never added to a presence.
      w = w.Moins(SemainesVerrouilleesClient());
      TCurseurSauve gardeCours(cours);
      TCurseurSauve gardeRessource(ressources);
      if (code == CM_AJOUTER_RESSOURCE_COURS) {
        const bool ajoute = AjouterRessourceAuCours(c, r, w);
        // Logged after the addition, because the number of the relation exists only once it is
        // inserted and is then the current one.
        if (ajoute) Journaliser(1, code, NumeroCourant());
        return ajoute;
      }
      if (code == CM_AJOUTER_PRESENCE_RESSOURCE_COURS) {
        const bool reponse = AjouterPresenceRessourceCours(c, r, w, v);
        Journaliser(0, code, c);
        return reponse;
      }
      // No removal takes a week the base locked: a relation present in
      // some keeps them alone.
      RetirerRessourceCours(c, r, SemainesVerrouilleesClient());
      Journaliser(0, code, c);
      return false;
    }
    case CM_DUPLIQUER_RESSOURCES_COURS: {
      std::int32_t idSource = 0, idCible = 0;
      TypeDomaineHebdomadaire semaines{};
      std::uint8_t sansProtegees = 0;
      if (!lecteur.Entier(idSource) || !lecteur.Entier(idCible) || !LireSemaines(lecteur, semaines) ||
          !lecteur.Octet(sansProtegees))
        return false;
      const TNumeroArticle source = cours->Numero(TIdentifiant(idSource));
      const TNumeroArticle cible = cours->Numero(TIdentifiant(idCible));
      // Only the target is tested for the lock, since the source is read and not changed.
      if (source.Valeur == 0 || cible.Valeur == 0 || CoursVerrouille(cible)) return false;
      Journaliser(0, code, source);
      return DupliquerRessourcesCours(source, cible, semaines, sansProtegees != 0, SemainesVerrouilleesClient());
    }
    case CM_MODIFIER_PRESENCE_RESSOURCE_COURS: {
      TypeDomaineHebdomadaire semaines{};
      if (!LireSemaines(lecteur, semaines)) return false;
      TArticleRelationCours a{};
      if (!relationNommee(a) || CoursVerrouille(TNumeroArticle(a.Cours)) ||
          RessourceVerrouillee(TNumeroArticle(a.Ressource)))
        return false;
      // The weeks the base locked keep the presence they had.
      const TypeDomaineHebdomadaire verrou = SemainesVerrouilleesClient();
      // With a presence in weeks 1 to 3, weeks 1 and 2 locked and weeks 2 and 4 asked, the result
      // is weeks 1, 2 and 4: week 4 is added, week 3 goes and the locked weeks stay as they were.
      semaines = UnionSemaines(semaines.Moins(verrou), InterSemaines(a.Semaines, verrou));
      {
        TPositionSauvee garde(table);
        // Logged before the change, as the new weeks may lead to the relation being removed, and
        // its number would then lead nowhere. The block restores the cursor before the worker
        // runs.
        if (AllerA(identifiant)) Journaliser(1, code, NumeroCourant());
      }
      return ModifierPresenceRelationCours(identifiant, semaines);
    }
    case CM_RETIRER_RELATION_COURS: {
      std::uint8_t fils = 0;
      if (!lecteur.Octet(fils)) return false;
      TArticleRelationCours a{};
      if (!relationNommee(a) || CoursVerrouille(TNumeroArticle(a.Cours)) ||
          RessourceVerrouillee(TNumeroArticle(a.Ressource)))
        return false;
      {
        TPositionSauvee garde(table);
        // The entry must come before the removal, while the identifier can still be resolved to a
        // relation.
        if (AllerA(identifiant)) Journaliser(1, code, NumeroCourant());
      }
      return RetirerRelationCours(identifiant, fils != 0, SemainesVerrouilleesClient());
    }
    case CM_RETIRER_TOUTES_RELATIONS_COURS:
      JournaliserCommande(code);
      RetirerToutesRelationsCours(SemainesVerrouilleesClient());
      return true;
    case CM_RETIRER_RELATIONS_COURS: {
      std::uint8_t fils = 0;
      if (!lecteur.Octet(fils)) return false;
      // Here the request's value names a course, whereas for the two commands on a single relation
      // it names that relation.
      const TNumeroArticle c = cours->Numero(identifiant);
      if (c.Valeur == 0 || CoursVerrouille(c)) return false;
      // The course stays current after the command.
      cours->AllerACours(c);
      Journaliser(0, code, c);
      RetirerRelationsCoursCourant(fils != 0, SemainesVerrouilleesClient());
      return true;
    }
    default:
      return false;
  }
}
