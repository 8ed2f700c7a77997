/*
 * Takes a raw course command through lookup in a table of rows, a size check, rights and locks,
 * the journal, then a worker called through a member pointer. The workers here create, copy and
 * delete courses, and each acts on the course table's current record. That cursor is shared by
 * every method, and family walks, insertions and placement calls can move it, so record numbers
 * are kept and the cursor is set again before the next read or write. Copying and deleting recurse
 * from a father course into its children. InstallerCommandesCours must run for a context before
 * CommandesCours can return anything for it.
 */
#include "planning/entities/CommandesCours.h"

#include <cstring>
#include <map>
#include <memory>
#include <span>

#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/Journal.h"
#include "planning/base/LecteurParametres.h"
#include "planning/entities/Matiere.h"
#include "planning/entities/MemoCours.h"
#include "planning/entities/SemainesCommandes.h"
#include "planning/tables/Ponderation.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationParenteCours.h"
#include "planning/tables/Sites.h"
#include "planning/tables/TypologieCours.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

using semaines_commandes::Compte;
using semaines_commandes::LireSemaines;
using semaines_commandes::Moins;
using semaines_commandes::Semaines;

// Keyed by the context's address, and the map owns the command objects. A pointer handed out from
// it stays valid until RetirerCommandesCours erases the entry or a new installation replaces it.
std::map<const TContextePlanning*, std::unique_ptr<TCommandesCours>>& Instances() {
  static std::map<const TContextePlanning*, std::unique_ptr<TCommandesCours>> instances;
  return instances;
}

// The four bytes are sent on failure as well as on success; they stay zero when Table() is null.
// Callers that report a failed copy therefore put the cursor back on the source first.
void RepondreNumero(std::uint32_t code, bool resultat, TModuleCours& cours) {
  std::uint8_t numero[4] = {};
  if (cours.Table()) std::memcpy(numero, cours.Table(), 4);
  RepondreRequete(code, resultat ? 1 : 0, numero, false);
}

}  // namespace

// --- the table of codes

enum class TFormeCours : std::uint8_t {
  Table,     // no course
  Nouveau,   // the creation: no course yet
  Simple,    // the course's Numero in the value
  Liste,     // a packed list in the block
};

// Creer, Modifier and Supprimer are settled once, before any course is looked up. Proprietaire
// depends on the record and is settled course by course in the permis test of Executer.
enum class TDroitCours : std::uint8_t {
  Aucun,
  Creer,
  Modifier,
  Supprimer,
  // the course's owner or an administrator of the served profile
  Proprietaire,
};

struct TCommandesCours::TLigne {
  // The low 16 bits of the command code: 0x80190102 is found under 0x0102.
  std::uint16_t Operation;
  TFormeCours Forme;
  // The bytes the block holds at least (the list's count included).
  std::uint16_t Bloc;
  // The list form: where its packed list starts.
  std::uint16_t DecalageListe;
  TDroitCours Droit;
  // The course (each course of a list) must not be locked against the
  // requester.
  bool Verrou;
  // Several rows may share one worker, which then tells them apart by the full code kept in the
  // request.
  bool (TCommandesCours::*Travail)(TRequete&);
};

// Bloc is the sum of what the worker reads. For 0x0100 that is three four-byte integers, two week
// sets of 7 bytes and one byte: 12 + 14 + 1 = 27. A list row must keep Bloc at or above
// DecalageListe, because Executer cuts the block at that offset after checking nothing but Bloc.
// For 0x0102, 7 bytes of weeks and a four-byte count give 11.
const std::vector<TCommandesCours::TLigne>& TCommandesCours::Lignes() {
  using F = TFormeCours;
  using D = TDroitCours;
  using C = TCommandesCours;
  // Built once and never changed afterwards, so Executer may hold a pointer to a row for the whole
  // command.
  static const std::vector<TLigne> lignes = {
      {0x0100, F::Nouveau, 27, 0, D::Creer, false, &C::ExecuterCreation},
      {0x0101, F::Simple, 7, 0, D::Creer, false, &C::ExecuterDuplication},
      {0x0102, F::Liste, 11, 7, D::Creer, false, &C::ExecuterDuplication},
      {0x0201, F::Simple, 11, 0, D::Modifier, true, &C::ExecuterAttribut},
      {0x0202, F::Liste, 16, 12, D::Modifier, true, &C::ExecuterAttribut},
      {0x0203, F::Simple, 11, 0, D::Modifier, true, &C::ExecuterAttribut},
      {0x0204, F::Liste, 16, 12, D::Modifier, true, &C::ExecuterAttribut},
      {0x0205, F::Simple, 11, 0, D::Modifier, true, &C::ExecuterAttribut},
      {0x0206, F::Liste, 16, 12, D::Modifier, true, &C::ExecuterAttribut},
      {0x0207, F::Simple, 1, 0, D::Modifier, true, &C::ExecuterMode},
      {0x0208, F::Liste, 5, 1, D::Modifier, true, &C::ExecuterMode},
      {0x0209, F::Simple, 5, 0, D::Proprietaire, false, &C::ExecuterDroitsAcces},
      {0x020a, F::Liste, 9, 5, D::Proprietaire, false, &C::ExecuterDroitsAcces},
      {0x020b, F::Simple, 263, 0, D::Modifier, true, &C::ExecuterAttribut},
      {0x020c, F::Liste, 267, 263, D::Modifier, true, &C::ExecuterAttribut},
      {0x020d, F::Simple, 11, 0, D::Modifier, true, &C::ExecuterMatiere},
      {0x020e, F::Simple, 4, 0, D::Modifier, true, &C::ExecuterMatiere},
      {0x020f, F::Liste, 16, 12, D::Modifier, true, &C::ExecuterMatiere},
      {0x0210, F::Liste, 16, 12, D::Modifier, true, &C::ExecuterMatiere},
      {0x0211, F::Simple, 13, 0, D::Modifier, true, &C::ExecuterDuree},
      {0x0212, F::Liste, 20, 16, D::Modifier, true, &C::ExecuterDuree},
      {0x0213, F::Simple, 24, 0, D::Modifier, true, &C::ExecuterPlacement},
      {0x0214, F::Simple, 1, 0, D::Modifier, true, &C::ExecuterMode},
      {0x0215, F::Liste, 5, 1, D::Modifier, true, &C::ExecuterMode},
      {0x0216, F::Simple, 4, 0, D::Modifier, true, &C::ExecuterEffectif},
      {0x0217, F::Liste, 8, 4, D::Modifier, true, &C::ExecuterEffectif},
      {0x0218, F::Simple, 4, 0, D::Modifier, true, &C::ExecuterRegroupement},
      {0x0219, F::Liste, 4, 0, D::Modifier, true, &C::ExecuterRegroupement},
      {0x021a, F::Liste, 4, 0, D::Modifier, true, &C::ExecuterGeneration},
      {0x021b, F::Simple, 2, 0, D::Modifier, true, &C::ExecuterMode},
      {0x021c, F::Liste, 6, 2, D::Modifier, true, &C::ExecuterMode},
      {0x021d, F::Simple, 11, 0, D::Modifier, true, &C::ExecuterAttribut},
      {0x021e, F::Liste, 16, 12, D::Modifier, true, &C::ExecuterAttribut},
      {0x0300, F::Simple, 9, 0, D::Supprimer, true, &C::ExecuterSuppression},
      {0x0301, F::Liste, 20, 16, D::Supprimer, true, &C::ExecuterSuppression},
      {0x0302, F::Table, 0, 0, D::Supprimer, false, &C::ExecuterSuppressionTous},
      {0x0280, F::Simple, 9, 0, D::Modifier, true, &C::ExecuterDepose},
      {0x0281, F::Liste, 13, 9, D::Modifier, true, &C::ExecuterDepose},
      {0x0282, F::Simple, 0, 0, D::Modifier, true, &C::ExecuterEtat},
      {0x0283, F::Liste, 4, 0, D::Modifier, true, &C::ExecuterEtat},
      {0x0284, F::Simple, 0, 0, D::Modifier, true, &C::ExecuterEtat},
      {0x0285, F::Liste, 4, 0, D::Modifier, true, &C::ExecuterEtat},
      {0x0286, F::Simple, 0, 0, D::Modifier, true, &C::ExecuterEtat},
      {0x0287, F::Liste, 4, 0, D::Modifier, true, &C::ExecuterEtat},
      {0x0288, F::Simple, 0, 0, D::Modifier, true, &C::ExecuterEtat},
      {0x0289, F::Liste, 4, 0, D::Modifier, true, &C::ExecuterEtat},
      {0x028a, F::Simple, 0, 0, D::Modifier, true, &C::ExecuterEtat},
      {0x028b, F::Liste, 4, 0, D::Modifier, true, &C::ExecuterEtat},
      {0x0400, F::Simple, 0, 0, D::Modifier, true, &C::ExecuterCompactage},
      {0x0401, F::Liste, 4, 0, D::Modifier, true, &C::ExecuterCompactage},
      {0x0402, F::Simple, 18, 0, D::Modifier, true, &C::ExecuterFractionnement},
      {0x0501, F::Simple, 17, 0, D::Modifier, true, &C::ExecuterAjoutRessource},
      {0x0502, F::Liste, 28, 20, D::Modifier, true, &C::ExecuterRemplacementRessources},
      {0x0503, F::Simple, 25, 0, D::Modifier, true, &C::ExecuterRetraitRessource},
  };
  return lignes;
}

// Looked up on each call and not kept. The result can be null, which the structural workers treat
// as nothing to do.
TModuleCours* TCommandesCours::Cours() const {
  return ModulePlanning<TModuleCours>(contexte_, kGenreTableCours);
}
TModuleMatiere* TCommandesCours::Matieres() const {
  return ModulePlanning<TModuleMatiere>(contexte_, kGenreTableMatiere);
}
TModuleMemoCours* TCommandesCours::Memos() const {
  return ModulePlanning<TModuleMemoCours>(contexte_, kGenreTableMemoCours);
}
TModuleRelationCours* TCommandesCours::Relations() const {
  return ModulePlanning<TModuleRelationCours>(contexte_, kGenreTableRelationCours);
}
TModuleRelationParenteCours* TCommandesCours::Parentes() const {
  return ModulePlanning<TModuleRelationParenteCours>(contexte_, kGenreTableRelationParenteCours);
}

bool TCommandesCours::AllerAuCoursPere() {
  TModuleRelationParenteCours* p = Parentes();
  return p && p->AllerAuCoursPere();
}

// The course cursor stands on the child while the action runs. Actions return false to let the
// walk go on, and callers set the cursor again afterwards instead of counting on where the walk
// leaves it.
bool TCommandesCours::ParcourirCoursFils(const std::function<bool()>& action) {
  TModuleRelationParenteCours* p = Parentes();
  return p && p->ParcourirCoursFils(action, false);
}

std::vector<TNumeroArticle> TCommandesCours::NumerosCoursFils() {
  std::vector<TNumeroArticle> fils;
  ParcourirCoursFils([&] {
    fils.push_back(Cours()->NumeroCourant());
    return false;
  });
  return fils;
}

TypeDomaineHebdomadaire TCommandesCours::SemainesVerrouillees() const {
  return contexte_.Parametres.SemainesVerrouillees();
}

bool TCommandesCours::CoursProtege() { return Proteges && Proteges->CoursProtege(); }

bool TCommandesCours::RessourceProtegee(TNumeroArticle ressource) {
  return RessourcesProtegees && RessourcesProtegees->RessourceProtegee(ressource);
}

// False covers an unknown code, a short block, a missing right and a single course that is absent
// or refused, all before the worker runs. Otherwise the result is the worker's own.
bool TCommandesCours::Executer(std::uint32_t code, std::uint32_t valeur, std::uint32_t taille,
                               const std::uint8_t* parametre) {
  TModuleCours* cours = Cours();
  if (!cours || !cours->Table()) return false;
  const std::uint16_t operation = std::uint16_t(code & 0xFFFF);
  const TLigne* ligne = nullptr;
  // The loop does not stop at a match, so if two rows had the same operation the later one would
  // win. The operations in the table are distinct.
  for (const TLigne& l : Lignes())
    if (l.Operation == operation) ligne = &l;
  if (!ligne) return false;
  TRequete r;
  r.Code = code;
  r.Valeur = valeur;
  // A null pointer gives an empty block whatever size was announced. Only rows whose Bloc is 0 get
  // past the next test with it.
  r.Bloc = parametre ? std::span<const std::uint8_t>(parametre, taille) : std::span<const std::uint8_t>();
  if (r.Bloc.size() < ligne->Bloc) return false;

  // The rights of a client's own request; what a granted command runs for
  // itself is not checked again.
  const bool client = ChangementDemandeParClient();
  if (client) {
    switch (ligne->Droit) {
      case TDroitCours::Creer:
        if (!DroitCreerCours()) return false;
        break;
      case TDroitCours::Modifier:
        if (!DroitModifierCours()) return false;
        break;
      case TDroitCours::Supprimer:
        if (!DroitSupprimerCours()) return false;
        break;
      case TDroitCours::Aucun:
      case TDroitCours::Proprietaire:
        break;
    }
  }
  // Whether the requester may change the current course.
  auto permis = [&] {
    // Commands that do not come directly from a client skip the lock and owner tests too, not only
    // the general right.
    if (!client) return true;
    if (ligne->Verrou && CoursProtege()) return false;
    if (ligne->Droit == TDroitCours::Proprietaire && !EstAdministrateur()) {
      // Reads the current record, so the cursor must already be on the course being judged.
      // Administrators never reach this comparison.
      const TArticleCours& c = cours->ArticleCourant();
      if (c.Proprietaire.Vue() != ContexteRequete().CodeUtilisateurCourant.Vue()) return false;
    }
    return true;
  };

  switch (ligne->Forme) {
    case TFormeCours::Table:
      JournaliserCommande(code);
      break;
    // No record number exists yet, so ExecuterCreation writes the journal line itself after the
    // insertion.
    case TFormeCours::Nouveau:
      break;
    case TFormeCours::Simple: {
      // A missing course: nothing journaled, nothing changed.
      TCurseurSauve garde(cours);
      // The value carries an identifier, not a record number. Numero translates it and gives 0
      // when no course has it.
      r.Cours = TNumeroArticle(cours->Numero(TIdentifiant(std::int32_t(valeur))));
      if (r.Cours.Valeur == 0 || !cours->AllerACours(r.Cours) || !permis()) return false;
      const TNumeroArticle numeros[1] = {r.Cours};
      // Journaled before the worker runs, while the course still exists, which a deletion needs. A
      // worker that then fails leaves this line in place.
      JournaliserModificationCours(0, code, numeros);
      break;
    }
    case TFormeCours::Liste: {
      TLecteurParametres lecteur(r.Bloc.subspan(ligne->DecalageListe));
      std::vector<TIdentifiant> identifiants;
      if (!lecteur.Identifiants(identifiants)) return false;
      TCurseurSauve garde(cours);
      // The order in the condition matters: AllerACours sets the record that permis reads. Courses
      // that are missing or refused are dropped without an error, and a list that ends up empty is
      // still journaled and passed to the worker.
      for (TNumeroArticle n : cours->Numeros(identifiants))
        if (cours->AllerACours(n) && permis()) r.Liste.push_back(n);
      JournaliserModificationCours(0, code, r.Liste);
      break;
    }
  }
  // The cursor guards above have ended by now, so the worker gets record numbers in r and has to
  // move to the courses itself.
  return (this->*(ligne->Travail))(r);
}

// --- creation

bool TCommandesCours::ExecuterCreation(TRequete& r) {
  TLecteurParametres l(r.Bloc);
  std::int32_t matiere = 0, duree = 0, nombre = 0;
  Semaines potentiel{}, domaine{};
  std::uint8_t mobilite = 0;
  // The block holds the potential weeks before the course's own weeks, while CreerCours takes them
  // the other way round.
  if (!l.Entier(matiere) || !l.Entier(duree) || !l.Entier(nombre) || !LireSemaines(l, potentiel) ||
      !LireSemaines(l, domaine) || !l.Octet(mobilite))
    return false;
  TModuleMatiere* matieres = Matieres();
  if (!matieres) return false;
  const TNumeroArticle m = matieres->ArticleMatiere(matiere);
  if (m.Valeur == 0) return false;
  const bool cree = CreerCours(m, duree, nombre, mobilite, domaine, potentiel);
  // The line of the new course, once it exists.
  if (cree) {
    const TNumeroArticle numeros[1] = {Cours()->NumeroCourant()};
    JournaliserModificationCours(0, r.Code, numeros);
  }
  return cree;
}

// The mobility decides which inputs count. A mobile course starts with no weeks of its own and
// keeps the requested count; a fixed one takes the given weeks, and its count comes from the
// potential weeks. With 10 potential weeks and a requested count of 3, a mobile course gets 3 and
// a fixed one 10. An early refusal returns without sending an answer; once the insertion is tried,
// its result is answered either way.
bool TCommandesCours::CreerCours(TNumeroArticle matiere, std::int32_t duree, std::int32_t nombreSemaines,
                                 std::uint8_t mobilite, const Semaines& domaine, const Semaines& potentiel) {
  TModuleCours* cours = Cours();
  // A length of no place, or less, makes no course.
  if (!cours || !cours->Table() || duree <= 0) return false;
  TCommandeEnCours enCours(CM_CREER_COURS);
  TModuleMatiere* matieres = Matieres();
  if (!ArticleExiste(matieres, matiere)) return false;
  // Resets the record being prepared, so it has to come before the assignments. Fields not set
  // below keep the values given here, and nothing is stored until Inserer.
  cours->InitialiserCours();
  TArticleCours& c = cours->Article();
  c.Matiere = std::int32_t(matiere.Valeur);
  c.Duree = duree;
  c.Mobilite = mobilite;
  c.Potentiel = potentiel;
  if (mobilite) {
    c.Domaine = Semaines{};
    c.NombreSemaines = nombreSemaines;
  } else {
    c.Domaine = domaine;
    c.NombreSemaines = Compte(potentiel);
  }
  const bool cree = cours->Inserer();
  RepondreNumero(CM_CREER_COURS, cree, *cours);
  return cree;
}

// --- duplication

bool TCommandesCours::CoursDuplicable(const Semaines& semaines) {
  TModuleCours* cours = Cours();
  TModuleRelationCours* relations = Relations();
  if (!cours || !relations) return false;
  // Weeks outside the course's potential are ignored. If none remain, the copy is refused before
  // any resource is looked at.
  const Semaines w = InterSemaines(semaines, cours->ArticleCourant().Potentiel);
  if (w.EstVide()) return false;
  return relations->ParcourirRessourcesCours(
      [&] { return !RessourceProtegee(TNumeroArticle(relations->ArticleCourant().Ressource)); }, w, false);
}

// Builds the copy in memory from the source, inserts it unplaced, then attaches memo,
// unavailabilities, resources and family. For a father it calls itself on each child with the new
// father's number. `pere` with value 0 means a copy outside any family.
bool TCommandesCours::DupliquerCoursCourant(const Semaines& w, TNumeroArticle pere) {
  TModuleCours* cours = Cours();
  if (!cours || !cours->Table()) return false;
  TCommandeEnCours enCours(CM_DUPLIQUER_COURS);
  const TNumeroArticle o = cours->NumeroCourant();
  Semaines potentielPere{};
  // In a recursive call this is the new father, already inserted, so its potential weeks are those
  // cut to w. The guard keeps this lookup from disturbing the cursor on the source.
  if (pere.Valeur != 0) {
    TCurseurSauve garde(cours);
    if (cours->AllerACours(pere)) potentielPere = cours->ArticleCourant().Potentiel;
  }
  if (o.Valeur == 0 || !cours->AllerACours(o) || !CoursDuplicable(w)) {
    RepondreNumero(CM_DUPLIQUER_COURS, false, *cours);
    return false;
  }
  // Taken by value: the walk over the children moves the cursor, and the record is overwritten
  // before the insertion.
  const TArticleCours source = cours->ArticleCourant();
  std::string memo;
  // The text is read while the source is current. The copy is inserted with Memo at 0 and given
  // this text afterwards, so it does not carry the source's memo number.
  if (TModuleMemoCours* memos = Memos(); memos && source.Memo != 0) memo = memos->MemoCoursSurUneLigne(0);

  TArticleCours copie = source;
  if (source.Mobilite) {
    if (source.Parente == kCoursPere) {
      // A mobile father's count is rebuilt from what each child will keep. Take w as weeks 1 to 4.
      // A placed child on weeks 2, 3 and 9 adds 2. An unplaced child with Fractionnement 2 and 5
      // sessions adds 5. Another unplaced child with 6 sessions, whose potential covers all of w,
      // adds min(6, 4) = 4. The father's copy gets 11.
      std::int32_t somme = 0;
      ParcourirCoursFils([&] {
        const TArticleCours& f = cours->ArticleCourant();
        if (EtatCoursPlace(f.Etat))
          somme += Compte(InterSemaines(f.Domaine, w));
        else if (f.Fractionnement == 2)
          somme += f.NombreSemaines;
        else
          somme += std::min(f.NombreSemaines, Compte(InterSemaines(f.Potentiel, w)));
        return false;
      });
      // The walk left the cursor among the children.
      cours->AllerACours(o);
      copie.NombreSemaines = somme;
      copie.Potentiel = InterSemaines(source.Potentiel, w);
    } else {
      copie.Potentiel = InterSemaines(source.Potentiel, w);
      // A placed course keeps only its sessions inside w: 10 weeks placed, 3 of them in w, gives
      // 3. An unplaced one keeps its count up to the weeks available: 5 sessions with 2 potential
      // weeks left gives 2. An unplaced course with Fractionnement 2 keeps its count as it is.
      if (EtatCoursPlace(source.Etat))
        copie.NombreSemaines = Compte(InterSemaines(source.Domaine, w));
      else if (source.Fractionnement != 2)
        copie.NombreSemaines = std::min(copie.NombreSemaines, Compte(copie.Potentiel));
    }
    // A mobile child takes the potential of its new father in place of its own. This comes after
    // the count, which was worked out from the child's own weeks.
    if (pere.Valeur != 0) copie.Potentiel = potentielPere;
    copie.Domaine = Semaines{};
  } else {
    copie.Potentiel = InterSemaines(source.Potentiel, w);
    copie.Domaine = copie.Potentiel;
    copie.NombreSemaines = Compte(copie.Potentiel);
  }
  // Can happen although w meets the potential weeks, for instance when the source is placed
  // entirely outside w. For a child this means the new father simply goes without it.
  if (copie.NombreSemaines == 0) {
    RepondreNumero(CM_DUPLIQUER_COURS, false, *cours);
    return false;
  }
  // A child copied on its own leaves its family. This must precede the Options test below, so that
  // such a copy has its options cleared as well.
  if (copie.Parente == kCoursFils && pere.Valeur == 0) copie.Parente = kCoursSimple;
  // The copy is stored unplaced whatever the state of the source, so it cannot claim the same
  // slot.
  copie.Etat = kEtatAPoser;
  copie.Place = cours->PlaceCoursNonPlace();
  copie.PlaceReference = copie.Place;
  copie.ValeurPlacement = 2147483647;
  copie.IndicateursPlacement = 0;
  // The copy belongs to the user making the request, not to the owner of the source.
  copie.Proprietaire.Affecter(ContexteRequete().CodeUtilisateurCourant.Vue());
  if (copie.Parente == kCoursSimple) copie.Options = 0;
  copie.Memo = 0;
  copie.Numero = 0;
  cours->Article() = copie;
  if (!cours->Inserer()) {
    cours->AllerACours(o);
    RepondreNumero(CM_DUPLIQUER_COURS, false, *cours);
    return false;
  }
  // Kept now because the steps that follow can move the cursor away from the new record.
  const TNumeroArticle n = cours->NumeroCourant();
  if (!memo.empty()) DonnerTexteMemoCoursCourant(memo);
  if (copie.Parente != kCoursFils && CopierIndisponibilites) CopierIndisponibilites(o, n);
  // For a child the limit is the father's potential, not its own. A fixed child's copy has its
  // potential cut from the source child's weeks, which can be narrower.
  if (TModuleRelationCours* relations = Relations())
    relations->DupliquerRessourcesCours(
        o, n, InterSemaines(w, copie.Parente == kCoursFils ? potentielPere : copie.Potentiel), false);
  if (copie.Parente == kCoursFils) {
    if (TModuleRelationParenteCours* p = Parentes()) p->CreerRelationParenteCours(pere, n);
  } else if (copie.Parente == kCoursPere) {
    cours->AllerACours(o);
    // The new father is already stored, so each child can be linked to it. The result of each
    // child copy is ignored: a child that cannot be copied does not undo the father.
    ParcourirCoursFils([&] {
      DupliquerCoursCourant(w, n);
      return false;
    });
  }
  cours->AllerACours(n);
  if (Placement) Placement->PoserCoursCourant(kEtatAPoser, cours->PlaceCoursNonPlace(), cours->ArticleCourant().Potentiel, 0, false, Semaines{});
  // Placement may have moved the cursor, and both the answer and the caller expect the copy to be
  // current.
  cours->AllerACours(n);
  RepondreNumero(CM_DUPLIQUER_COURS, true, *cours);
  return true;
}

bool TCommandesCours::DupliquerCours(const Semaines& semaines) {
  TModuleCours* cours = Cours();
  // No father is given, so duplicating a child this way yields a simple course.
  if (!DupliquerCoursCourant(semaines, TNumeroArticle())) return false;
  const TNumeroArticle copie = cours->NumeroCourant();
  // Groups are checked only after compaction, and only if the copy still exists. A father is
  // checked through its children, not on its own record.
  if (Placement) {
    Placement->CompacterCoursCourant();
    if (cours->AllerACours(copie)) {
      if (cours->ArticleCourant().Parente == kCoursPere)
        ParcourirCoursFils([&] {
          Placement->VerifierGroupesCoursCourant();
          return false;
        });
      else
        Placement->VerifierGroupesCoursCourant();
    }
  }
  // The compaction may have merged the copy away.
  if (!cours->AllerACours(copie)) return true;
  return true;
}

bool TCommandesCours::DupliquerCoursParNumero(TNumeroArticle numero, const Semaines& semaines) {
  TModuleCours* cours = Cours();
  if (!cours || !cours->AllerACours(numero)) return false;
  TCurseurSauve garde(cours);
  return DupliquerCours(semaines);
}

// An empty list returns without answering. A list in which every copy fails still answers 1, with
// a packet built from an empty list.
void TCommandesCours::DupliquerListeCours(std::vector<TNumeroArticle>& liste, const Semaines& semaines) {
  TModuleCours* cours = Cours();
  if (!cours || liste.empty()) return;
  TCommandeEnCours enCours(CM_DUPLIQUER_LISTE_COURS);
  TCurseurSauve garde(cours);
  std::vector<TNumeroArticle> sources;
  sources.swap(liste);
  // Only the copies made: a course that could not be copied is not one.
  for (TNumeroArticle s : sources)
    if (cours->AllerACours(s) && DupliquerCours(semaines) && cours->NumeroCourant() != s)
      liste.push_back(cours->NumeroCourant());
  const std::vector<std::uint8_t> paquet = cours->EmballerIdentifiants(liste);
  RepondreRequete(CM_DUPLIQUER_LISTE_COURS, 1, paquet, false);
}

bool TCommandesCours::ExecuterDuplication(TRequete& r) {
  TLecteurParametres l(r.Bloc);
  Semaines w{};
  // Both forms start with the weeks. In the list form the courses follow at byte 7 and Executer
  // has already unpacked them.
  if (!LireSemaines(l, w)) return false;
  if (r.Code == CM_DUPLIQUER_COURS) return DupliquerCoursParNumero(r.Cours, w);
  DupliquerListeCours(r.Liste, w);
  return true;
}

// --- deletion

std::int32_t TCommandesCours::SupprimerCours(const Semaines& w, bool entier, std::uint8_t proteges) {
  TModuleCours* cours = Cours();
  if (!cours || !cours->Table()) return 0;
  TCommandeEnCours enCours(CM_SUPPRIMER_COURS);
  const TNumeroArticle numero = cours->NumeroCourant();
  if (numero.Valeur == 0 || !cours->AllerACours(numero)) return 0;
  const TArticleCours c = cours->ArticleCourant();
  // A locked course the caller protects is left, and counts as done.
  if ((c.Etat == kEtatImpose || c.Etat == kEtatTjsPose) && (proteges & (1u << c.Etat)) && c.Parente != kCoursPere)
    return 0;

  bool tout = entier;
  if (!tout) {
    if (c.Parente == kCoursPere) {
      bool filsVerrouille = false;
      // The children are inspected only when the mask holds exactly both lock bits. One locked
      // child then forces the partial path, in which each child is judged separately.
      if (proteges == kBitsEtatsVerrouilles)
        ParcourirCoursFils([&] {
          const std::uint8_t e = cours->ArticleCourant().Etat;
          filsVerrouille = filsVerrouille || e == kEtatImpose || e == kEtatTjsPose;
          return false;
        });
      // The father goes whole only if w covers all its potential weeks and its own weeks do not
      // touch the base's locked weeks.
      tout = !filsVerrouille && Moins(c.Potentiel, w).EstVide() &&
             !SemainesSeRencontrent(c.Domaine, SemainesVerrouillees());
    } else {
      // An unplaced mobile course is judged by its potential weeks, any other by its own weeks.
      // For weeks 1 to 10, a w of 3 to 6 leaves some over and the deletion is partial; a w of 1 to
      // 12 leaves none and the course goes whole.
      const Semaines semaines = (EtatCoursPlace(c.Etat) || !c.Mobilite) ? c.Domaine : c.Potentiel;
      tout = Moins(semaines, w).EstVide();
    }
  }
  cours->AllerACours(numero);
  std::int32_t reste = 0;
  if (!tout) {
    reste = SupprimerPartieCours(w, entier, proteges);
  } else {
    TNumeroArticle pere;
    if (c.Parente != kCoursPere) {
      if (Placement) {
        // Compaction is held back while the course is unplaced, so the record about to be deleted
        // is not merged with another meanwhile. The two calls must stay paired.
        Placement->SuspendreCompactage();
        Placement->PoserCoursCourant(kEtatAPoser, cours->PlaceCoursNonPlace(), c.Potentiel, proteges, true, w);
        Placement->ReprendreCompactage();
      }
      if (c.Parente == kCoursFils) {
        cours->AllerACours(numero);
        // The father has to be found now, because the cascades below remove the family links.
        if (TModuleRelationParenteCours* p = Parentes()) pere = p->NumeroCoursPere();
      }
    } else {
      // Works from a list of numbers taken beforehand, since deleting children would disturb a
      // live walk over them.
      for (TNumeroArticle f : NumerosCoursFils())
        if (cours->AllerACours(f)) reste += SupprimerCours(w, true, proteges);
    }
    if (cours->AllerACours(numero)) {
      // Whatever names the course goes first: its relations, its family
      // links, its unavailabilities, its access entries, its memo.
      cours->ExecuterCascadesSuppression(numero);
      // The cascades run while the record still exists, as the memo's one reads its memo number
      // from it. They may move the cursor, hence the second lookup before erasing.
      if (cours->AllerACours(numero)) cours->Effacer();
    }
    if (pere.Valeur != 0 && cours->AllerACours(pere)) {
      // The father's weeks must be rebuilt first: the relations below are cut to those weeks, for
      // the father and then for each remaining child.
      if (Placement) Placement->RecalculerCoursPereDepuisFils();
      if (cours->AllerACours(pere) && !cours->ArticleCourant().Mobilite)
        if (TModuleRelationCours* relations = Relations()) {
          relations->AjusterRelationsAuDomaineCoursCourant();
          ParcourirCoursFils([&] {
            relations->AjusterRelationsAuDomaineCoursCourant();
            return false;
          });
        }
      // Skipped for whole deletions, which is also how a father deletes its children, so the
      // family is not compacted between two of them.
      if (!entier && Placement && cours->AllerACours(pere)) Placement->CompacterCoursCourant();
    }
  }
  cours->DebuterSessionCours();
  return reste;
}

std::int32_t TCommandesCours::SupprimerPartieCours(const Semaines& w, bool entier, std::uint8_t proteges) {
  TModuleCours* cours = Cours();
  const TNumeroArticle numero = cours->NumeroCourant();
  const TArticleCours c = cours->ArticleCourant();
  // The change for a course that answers for its own weeks. An unplaced mobile course with
  // potential weeks 1 to 10 and a w of 3 to 6 loses those four potential weeks and gets a count of
  // 6. A placed one, or one with Fractionnement 2, leaves the count at 0, meaning unchanged.
  auto independant = [&](const TArticleCours& a) {
    TModificationPeriodeCours m;
    m.RetraitDomaine = InterSemaines(a.Domaine, w);
    if (a.Mobilite) {
      m.RetraitPotentiel = InterSemaines(a.Potentiel, w);
      if (a.Place == cours->PlaceCoursNonPlace() && a.Fractionnement != 2)
        m.NouveauNombreSemaines = Compte(Moins(a.Potentiel, w));
    }
    return m;
  };
  std::int32_t reste = 0;
  if (c.Parente == kCoursSimple) {
    AppliquerPeriode(independant(c));
  } else if (c.Parente == kCoursFils) {
    TModificationPeriodeCours m = independant(c);
    // The potential weeks are handled at the family level: the father's branch below removes them,
    // so a child gives up only its own weeks and sessions.
    m.RetraitPotentiel = Semaines{};
    // Nothing would change for this child, so it is reported as one course left alone.
    if (m.RetraitDomaine.EstVide() && (m.NouveauNombreSemaines == 0 || m.NouveauNombreSemaines == c.NombreSemaines))
      return 1;
    AppliquerPeriode(m);
  } else {
    // Each child goes back through SupprimerCours, so one that lies wholly inside w is deleted and
    // the others are trimmed.
    for (TNumeroArticle f : NumerosCoursFils())
      if (cours->AllerACours(f)) reste += SupprimerCours(w, false, proteges);
    if (cours->AllerACours(numero)) {
      // Read again because the work on the children can change the father. If it is no longer a
      // father, it is trimmed like an independent course; a fixed father needs no change of its
      // own here.
      const TArticleCours p = cours->ArticleCourant();
      if (p.Parente == kCoursPere) {
        if (p.Mobilite) {
          TModificationPeriodeCours m;
          m.RetraitPotentiel = InterSemaines(p.Potentiel, w);
          AppliquerPeriode(m);
        }
      } else {
        AppliquerPeriode(independant(p));
      }
    }
  }
  if (cours->AllerACours(numero) && cours->ArticleCourant().Parente != kCoursSimple && !entier && Placement)
    Placement->CompacterCoursCourant();
  cours->AllerACours(numero);
  return reste;
}

// Without the period layer the change is written straight into the record:
// the weeks taken out, the count set, the relations cut to the new weeks.
void TCommandesCours::AppliquerPeriode(const TModificationPeriodeCours& m) {
  if (Placement) {
    Placement->ModifierPeriodeCours(m);
    return;
  }
  EcrirePeriodeCoursCourant(m);
}

void TCommandesCours::EcrirePeriodeCoursCourant(const TModificationPeriodeCours& m) {
  TModuleCours* cours = Cours();
  TArticleCours& c = cours->Article();
  c.Domaine = Moins(c.Domaine, m.RetraitDomaine);
  c.Potentiel = Moins(c.Potentiel, m.RetraitPotentiel);
  // A fixed course keeps its potential and count in step with its weeks and ignores the requested
  // count: 10 potential weeks less 4 gives 6. A mobile one changes its count only when the new one
  // is above 0.
  if (!c.Mobilite) {
    c.Potentiel = Moins(c.Potentiel, m.RetraitDomaine);
    c.NombreSemaines = Compte(c.Potentiel);
  } else if (m.NouveauNombreSemaines > 0) {
    c.NombreSemaines = m.NouveauNombreSemaines;
  }
  // Noted before the write because c refers to the table's own record, not to a copy.
  const bool mobile = c.Mobilite != 0;
  if (cours->Reecrire() && !mobile)
    if (TModuleRelationCours* relations = Relations()) relations->AjusterRelationsAuDomaineCoursCourant();
}

// Returns 1, one course not deleted, when the table or the record is missing. The guard is set
// before the cursor moves, so the caller's position is the one kept.
std::int32_t TCommandesCours::SupprimerCoursParNumero(TNumeroArticle numero, const Semaines& w, bool entier,
                                                     std::uint8_t proteges) {
  TModuleCours* cours = Cours();
  if (!cours) return 1;
  TCurseurSauve garde(cours);
  if (!cours->AllerACours(numero)) return 1;
  return SupprimerCours(w, entier, proteges);
}

std::int32_t TCommandesCours::SupprimerListeCours(const std::vector<TNumeroArticle>& liste, const Semaines& w,
                                                 bool entier, std::uint8_t proteges) {
  if (liste.empty()) return 0;
  TCommandeEnCours enCours(CM_SUPPRIMER_LISTE_COURS);
  std::int32_t reste = 0;
  // A course that went with its father counts as not deleted.
  for (TNumeroArticle n : liste) reste += SupprimerCoursParNumero(n, w, entier, proteges);
  std::uint8_t compte[4];
  // The count of courses left travels as four little-endian bytes, 2 being sent as 02 00 00 00.
  // The status is 1 whatever the count.
  EcrirePetitBoutiste<std::int32_t>(compte, reste);
  RepondreRequete(CM_SUPPRIMER_LISTE_COURS, 1, compte, false);
  return reste;
}

void TCommandesCours::SupprimerTousLesCours() {
  TModuleCours* cours = Cours();
  if (!cours || !cours->Table()) return;
  TCommandeEnCours enCours(CM_SUPPRIMER_TOUS_COURS);
  std::vector<TNumeroArticle> tous;
  // Numbers are gathered before the first deletion because erasing would disturb the walk. A child
  // already deleted with its father is then not found, and its result is ignored.
  cours->Parcourir(
      [&] {
        tous.push_back(cours->NumeroCourant());
        return false;
      },
      0);
  // Every week of the year: the unplacing before each deletion covers the
  // whole course.
  for (TNumeroArticle n : tous) SupprimerCoursParNumero(n, Semaines::Tous(), true, 0);
}

bool TCommandesCours::ExecuterSuppression(TRequete& r) {
  TLecteurParametres l(r.Bloc);
  std::uint8_t entier = 0, proteges = 0;
  Semaines w{};
  if (!l.Octet(entier) || !l.Octet(proteges) || !LireSemaines(l, w)) return false;
  // The single form succeeds only if nothing was left. The list form reports success in any case
  // and gives the number left in its answer.
  if (r.Code == CM_SUPPRIMER_COURS) return SupprimerCoursParNumero(r.Cours, w, entier != 0, proteges) == 0;
  SupprimerListeCours(r.Liste, w, entier != 0, proteges);
  return true;
}

bool TCommandesCours::ExecuterSuppressionTous(TRequete&) {
  SupprimerTousLesCours();
  return true;
}

// --- installation

TCommandesCours* CommandesCours() {
  // Tested first so that ContextePlanning is not asked for a context that does not exist.
  if (!ContextePlanningExiste()) return nullptr;
  auto& instances = Instances();
  auto it = instances.find(&ContextePlanning());
  return it == instances.end() ? nullptr : it->second.get();
}

// Installing again for the same context destroys the earlier object, and pointers to it with it.
TCommandesCours& InstallerCommandesCours(TContextePlanning& contexte) {
  auto& instance = Instances()[&contexte];
  instance = std::make_unique<TCommandesCours>(contexte);
  TCommandesCours* commandes = instance.get();
  // The table's own executor keeps what no row lists (its default creation).
  TExecuteurCommande table = contexte.Commandes.Executeur(MC_Cours);
  contexte.Commandes.EnregistrerExecuteur(
      MC_Cours, [commandes, table](std::uint32_t code, std::uint32_t valeur, std::uint32_t taille,
                                   const std::uint8_t* parametre) {
        if ((code & 0xFFFF) == 0x0000) return table ? table(code, valeur, taille, parametre) : false;
        return commandes->Executer(code, valeur, taille, parametre);
      });
  // The memo of a deleted course goes with it.
  if (auto* cours = ModulePlanning<TModuleCours>(contexte, kGenreTableCours)) {
    TContextePlanning* c = &contexte;
    // Runs from ExecuterCascadesSuppression with the course still in the table. The guard protects
    // the cursor of the deletion in progress, and a Memo of 0 means there is nothing to remove.
    cours->AjouterCascadeSuppression(kGenreTableMemoCours, [c](TNumeroArticle n) {
      auto* memos = ModulePlanning<TModuleMemoCours>(*c, kGenreTableMemoCours);
      auto* module = ModulePlanning<TModuleCours>(*c, kGenreTableCours);
      if (!memos || !module) return;
      TCurseurSauve garde(module);
      if (module->AllerACours(n) && module->ArticleCourant().Memo != 0)
        memos->SupprimerMemoCours(TNumeroArticle(std::uint32_t(module->ArticleCourant().Memo)));
    });
  }
  return *commandes;
}

void RetirerCommandesCours(TContextePlanning& contexte) {
  if (auto* cours = ModulePlanning<TModuleCours>(contexte, kGenreTableCours)) {
    cours->RetirerCascadeSuppression(kGenreTableMemoCours);
    // The table's executor is put back before the command object is erased, because the one it
    // replaces holds a pointer to that object.
    cours->EnregistrerExecuteur();
  }
  Instances().erase(&contexte);
}
