// The commands that change one attribute of a course. The weekly setters
// (weightings, typology, site, memo) are one routine driven by the table of
// members below: a change on part of a course's weeks splits the course and
// changes the part on those weeks, and a child passes the change to its
// father so that a family stays alike.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <span>

#include "database/translation/Dictionnaire.h"
#include "kernel/system/Dialogues.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/LecteurParametres.h"
#include "planning/entities/CommandesCours.h"
#include "planning/entities/Matiere.h"
#include "planning/entities/MemoCours.h"
#include "planning/tables/Ponderation.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationParenteCours.h"
#include "planning/tables/Sites.h"
#include "planning/tables/TypologieCours.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

using Semaines = TypeDomaineHebdomadaire;

// Row numbers of kMembres, so the order here must be that of the table. The memo comes last
// because RemplacerDansLesCours refuses it and whatever lies beyond with one test, membre >=
// MMemo. NombreMembres doubles as "no row found" in ExecuterAttribut.
enum : std::size_t { MPonderation, MPonderationT2, MTypologie, MSite, MMemo, NombreMembres };

// What sets one weekly attribute apart from the others. ModifierAttributCours reads its row and
// needs no code of its own per attribute, apart from the memo and the typology of 0.
struct TMembre {
  std::uint32_t Code;       // single form; the list form is the next code
  std::int32_t TArticleCours::*Champ;  // null for the memo, set through its text
  // The record the value names must exist (the typology: or be 0).
  bool Verifie;
  // A father is split too (not only a course that is not mobile or placed).
  bool FractionnerPere;
  // The compaction before the answer (else after it).
  bool CompacterAvant;
};

// The codes must leave a gap of one, since Code + 1 is the list form: 0x80190205 sets the typology
// of one course, 0x80190206 that of a list. The site is not verified here because ModuleReference
// has no table for it; ExecuterAttribut looks it up beforehand.
constexpr TMembre kMembres[NombreMembres] = {
    {0x80190201, &TArticleCours::Ponderation, true, false, false},
    {0x80190203, &TArticleCours::PonderationT2, true, true, false},
    {0x80190205, &TArticleCours::Typologie, true, false, true},
    {0x8019021d, &TArticleCours::Site, false, false, false},
    {0x8019020b, nullptr, false, false, true},
};

// False when fewer than 7 bytes are left. The intersection with Tous() drops the bits that stand
// for no week, so that later tests and subtractions see real weeks alone.
bool LireSemaines(TLecteurParametres& lecteur, Semaines& semaines) {
  std::span<const std::uint8_t> octets;
  if (!lecteur.Octets(7, octets)) return false;
  std::memcpy(semaines.Octets, octets.data(), 7);
  semaines = InterSemaines(semaines, Semaines::Tous());
  return true;
}

// A length byte followed by a field of fixed width: capacite + 1 bytes are consumed however short
// the text, so that what follows is read at the right place. With a capacity of 3, "AB" takes 4
// bytes and gives a view of 2 characters. A length above the capacity is refused. The view points
// into the bytes read and must not outlive them.
bool LireChaineFixe(TLecteurParametres& lecteur, std::size_t capacite, std::string_view& texte) {
  std::span<const std::uint8_t> octets;
  if (!lecteur.Octets(capacite + 1, octets) || octets[0] > capacite) return false;
  texte = std::string_view(reinterpret_cast<const char*>(octets.data() + 1), octets[0]);
  return true;
}

// The weeks of a that are not in b, bit by bit: 0111 less 0010 leaves 0101.
Semaines Moins(const Semaines& a, const Semaines& b) {
  Semaines r{};
  for (std::size_t i = 0; i < 7; ++i) r.Octets[i] = std::uint8_t(a.Octets[i] & ~b.Octets[i]);
  return r;
}

// The table in which a value is verified and identifiers are resolved; null for the site and the
// memo. The context may hold no weightings module, hence the test before it is asked for.
TModuleTable* ModuleReference(TContextePlanning& contexte, std::size_t membre) {
  switch (membre) {
    case MPonderation:
    case MPonderationT2:
      return contexte.Modules[GT_Ponderations].get() ? ModulePlanning<TModuleTable>(contexte, GT_Ponderations)
                                                     : nullptr;
    case MTypologie:
      return ModulePlanning<TModuleTable>(contexte, GT_TypologiesCours);
    default:
      return nullptr;
  }
}

// Answers with the first four bytes of the current record, or four zeros when there is none. The
// cursor must therefore be back on the course concerned before the call.
void RepondreNumero(std::uint32_t code, bool resultat, TModuleCours& cours) {
  std::uint8_t numero[4] = {};
  if (cours.Table()) std::memcpy(numero, cours.Table(), 4);
  RepondreRequete(code, resultat ? 1 : 0, numero, false);
}

}  // namespace

// --- the weekly setters

bool TCommandesCours::DonnerTexteMemoCoursCourant(std::string_view texte) {
  TModuleCours* cours = Cours();
  TModuleMemoCours* memos = Memos();
  if (!cours || !memos || !memos->Table()) return false;
  TCurseurSauve garde(memos);
  TArticleCours& c = cours->Article();
  // The memo number the course must end with is worked out first, 0 meaning none. A text on a
  // course with a memo rewrites that memo, an empty text deletes it, and a text on a course
  // without one creates it. A reference whose memo is not found counts as no memo.
  bool ecrit = false;
  std::int32_t memo = 0;
  if (c.Memo != 0 && memos->AllerAMemoCours(TNumeroArticle(std::uint32_t(c.Memo)))) {
    if (texte.empty()) {
      memos->SupprimerMemoCoursCourant();
      ecrit = true;
    } else {
      ecrit = memos->ModifierTexteMemoCours(texte);
      memo = ecrit ? std::int32_t(memos->NumeroCourant().Valeur) : 0;
    }
  } else if (!texte.empty()) {
    ecrit = memos->CreerMemoCours(texte);
    memo = ecrit ? std::int32_t(memos->NumeroCourant().Valeur) : 0;
  }
  // The buffer may have moved while the memo was written.
  const TNumeroArticle numero = cours->NumeroCourant();
  cours->AllerACours(numero);
  // With the reference unchanged the course itself need not be rewritten. An empty text on a
  // course without a memo ends here and succeeds: there was nothing to remove.
  if (cours->ArticleCourant().Memo == memo) return ecrit || texte.empty();
  cours->Article().Memo = memo;
  return cours->Reecrire();
}

// Writes the current course and nothing else: neither family nor session. The memo must be turned
// away first, as its Champ is null and cannot be dereferenced.
bool TCommandesCours::EcrireAttribut(std::size_t membre, TNumeroArticle valeur, std::string_view texte) {
  TModuleCours* cours = Cours();
  if (membre == MMemo) return DonnerTexteMemoCoursCourant(texte);
  cours->Article().*(kMembres[membre].Champ) = std::int32_t(valeur.Valeur);
  return cours->Reecrire();
}

// Writes the current course, then its father if it is a child. The result is that of the course
// itself; the father's write does not alter it. The guard brings the cursor back to the child
// before the session call.
bool TCommandesCours::AppliquerAttribut(std::size_t membre, TNumeroArticle valeur, std::string_view texte) {
  TModuleCours* cours = Cours();
  if (!EcrireAttribut(membre, valeur, texte)) return false;
  if (cours->ArticleCourant().Parente == kCoursFils) {
    TCurseurSauve garde(cours);
    if (AllerAuCoursPere()) EcrireAttribut(membre, valeur, texte);
  }
  cours->DebuterSessionCours();
  return true;
}

// Changes the attribute of the current course on the weeks w. A father's change goes through its
// children, whose writes reach the father in turn. A value that does not exist is refused before
// any answer is sent; past that point the requester is answered whether the change succeeded or
// not.
bool TCommandesCours::ModifierAttributCours(std::size_t membre, TNumeroArticle valeur, std::string_view texte,
                                            const Semaines& w) {
  TModuleCours* cours = Cours();
  if (!cours || !cours->Table() || membre >= NombreMembres) return false;
  const TMembre& m = kMembres[membre];
  TCommandeEnCours enCours(m.Code);
  TModuleTable* reference = ModuleReference(contexte_, membre);
  TCurseurSauve gardeReference(reference);
  // A typology of 0 means none and has no record to look for, so it skips the verification.
  if (m.Verifie && !(membre == MTypologie && valeur.Valeur == 0) && !ArticleExiste(reference, valeur)) return false;

  // A copy, since the article of the module changes as the cursor visits the children.
  const TArticleCours c = cours->ArticleCourant();
  const TNumeroArticle numero = cours->NumeroCourant();
  bool resultat = true;
  // A father is taken as changed without comparing values, because its children may differ from
  // it. For another course, setting the value it already has writes nothing and succeeds.
  bool change = c.Parente == kCoursPere;
  if (!change) {
    if (membre == MMemo) {
      TModuleMemoCours* memos = Memos();
      const std::string actuel = memos && c.Memo != 0 ? memos->MemoCoursSurUneLigne(0) : std::string();
      change = actuel != texte;
    } else {
      change = c.*(m.Champ) != std::int32_t(valeur.Valeur);
    }
  }
  if (change) {
    std::int32_t compteur = 0;
    // Applied to a lone course, or to the children of a father one after the other. It answers
    // False throughout so that the walk goes on; success is told by the counter alone.
    auto rappel = [&] {
      const TArticleCours a = cours->ArticleCourant();
      // A placed course is judged on the weeks it occupies, another on those it could take. A
      // course that misses w altogether is left out and not counted.
      const Semaines semaines = EtatCoursPlace(a.Etat) ? a.Domaine : a.Potentiel;
      if (!SemainesSeRencontrent(w, semaines)) return false;
      const bool placee = a.Place != cours->PlaceCoursNonPlace();
      // A mobile course that is not placed skips this block and takes the value whole, even if w
      // covers part of its weeks. The others are split first, so that their weeks outside w keep
      // the old value.
      if (!a.Mobilite || placee || (m.FractionnerPere && a.Parente == kCoursPere)) {
        // The weeks to be split are not always those tested above: a placed course that is not
        // mobile was judged on Domaine but is tested here on Potentiel. Both must meet w, or the
        // course is left alone.
        if (a.Etat == kEtatAPoser) {
          if (!SemainesSeRencontrent(a.Potentiel, w)) return false;
        } else if (!SemainesSeRencontrent(a.Mobilite ? a.Domaine : a.Potentiel, w)) {
          return false;
        }
        // The split must come before the write: AppliquerAttribut works on whichever course is
        // current, which has to be the part on w.
        if (Placement) Placement->FractionnerCours(w);
      }
      if (AppliquerAttribut(membre, valeur, texte)) ++compteur;
      return false;
    };
    // A lone course or a child must itself be changed, so the counter has to reach 1. For a father
    // one changed child is enough, and no child on the weeks w makes a failure.
    if (c.Parente != kCoursPere) {
      rappel();
      resultat = compteur == 1;
    } else if (c.Options == 4) {
      // A father with this option is left as it is and the command still succeeds.
      // RemplacerDansLesCours allows for this and checks the field afterwards.
      resultat = true;
    } else {
      ParcourirCoursFils(rappel);
      resultat = compteur != 0;
    }
    cours->DebuterSessionCours();
  }
  // The split and the walk move the cursor, and the compaction works on the current course. The
  // second return, after the compaction, is for the answer, which reads the current record.
  cours->AllerACours(numero);
  if (m.CompacterAvant && Placement) Placement->CompacterCoursCourant();
  cours->AllerACours(numero);
  RepondreNumero(m.Code, resultat, *cours);
  if (!m.CompacterAvant && Placement) Placement->CompacterCoursCourant();
  return resultat;
}

// Applies the single setter course by course. On entry the list holds the courses asked for, on
// return those changed. An empty list or a value that does not exist returns without an answer and
// leaves the list untouched.
void TCommandesCours::ModifierAttributListeCours(std::size_t membre, std::vector<TNumeroArticle>& liste,
                                                 TNumeroArticle valeur, std::string_view texte, const Semaines& w) {
  TModuleCours* cours = Cours();
  if (!cours || !cours->Table() || membre >= NombreMembres || liste.empty()) return;
  const TMembre& m = kMembres[membre];
  TCommandeEnCours enCours(m.Code + 1);
  TCurseurSauve garde(cours);
  TModuleTable* reference = ModuleReference(contexte_, membre);
  TCurseurSauve gardeReference(reference);
  if (m.Verifie && !(membre == MTypologie && valeur.Valeur == 0) && !ArticleExiste(reference, valeur)) return;
  std::vector<TNumeroArticle> cours_;
  // The swap empties the caller's list so that it can be refilled with the changed courses while
  // the requested ones are walked.
  cours_.swap(liste);
  for (TNumeroArticle n : cours_) {
    if (!cours->AllerACours(n)) continue;
    const TArticleCours& c = cours->ArticleCourant();
    // A course that already bears the value is passed over and so does not appear in the answer.
    // The memo has no field to compare; its text is compared in ModifierAttributCours.
    if (membre != MMemo && c.*(m.Champ) == std::int32_t(valeur.Valeur)) continue;
    if (!SemainesSeRencontrent(c.Potentiel, w)) continue;
    if (ModifierAttributCours(membre, valeur, texte, w)) liste.push_back(cours->NumeroCourant());
  }
  // The answer is the count on four bytes, low byte first, then the packed identifiers: three
  // changed courses start it with 03 00 00 00.
  std::vector<std::uint8_t> reponse(4);
  EcrirePetitBoutiste<std::int32_t>(reponse.data(), std::int32_t(liste.size()));
  const std::vector<std::uint8_t> paquet = cours->EmballerIdentifiants(liste);
  reponse.insert(reponse.end(), paquet.begin(), paquet.end());
  RepondreRequete(m.Code + 1, 1, reponse, false);
}

// Turns a request into a call of the single or the list setter. The code gives the row and the
// form, and the block gives the value and then 7 bytes of weeks. False when the code is not in the
// table, the block is too short or the value cannot be resolved.
bool TCommandesCours::ExecuterAttribut(TRequete& r) {
  std::size_t membre = NombreMembres;
  for (std::size_t i = 0; i < NombreMembres; ++i)
    if (r.Code == kMembres[i].Code || r.Code == kMembres[i].Code + 1) membre = i;
  if (membre == NombreMembres) return false;
  const bool liste = r.Code == kMembres[membre].Code + 1;
  TLecteurParametres l(r.Bloc);
  TNumeroArticle valeur;
  std::string_view texte;
  Semaines w{};
  if (membre == MMemo) {
    // The text takes 256 bytes whatever its length, and the weeks come right after it.
    if (!LireChaineFixe(l, 255, texte) || !LireSemaines(l, w)) return false;
  } else {
    std::int32_t identifiant = 0;
    if (!l.Entier(identifiant) || !LireSemaines(l, w)) return false;
    // A site is named by a serial number and resolved by the sites' own table, not through
    // ModuleReference.
    if (membre == MSite) {
      TSites* sites = InstanceSites();
      if (!sites) return false;
      sites->NumeroSite(TNumeroSerie(identifiant), valeur, 1);
    } else if (!(membre == MTypologie && identifiant == 0)) {
      TModuleTable* reference = ModuleReference(contexte_, membre);
      valeur = reference ? reference->Numero(TIdentifiant(identifiant)) : TNumeroArticle();
      if (valeur.Valeur == 0) return false;
    }
  }
  // The list form succeeds even if no course was changed; the requester learns which were from the
  // answer.
  if (liste) {
    ModifierAttributListeCours(membre, r.Liste, valeur, texte, w);
    return true;
  }
  TModuleCours* cours = Cours();
  TCurseurSauve garde(cours);
  return cours->AllerACours(r.Cours) && ModifierAttributCours(membre, valeur, texte, w);
}

// Clears a reference from the courses that bear it, as when its record is being deleted. The
// setter is tried first, for its splitting and family rules, then a direct write if the old value
// is still there. The memo is refused, having no field, and so is an old value of 0, which refers
// to nothing.
void TCommandesCours::RemplacerDansLesCours(std::size_t membre, TNumeroArticle ancien, TNumeroArticle remplacement) {
  TModuleCours* cours = Cours();
  if (!cours || !cours->Table() || membre >= MMemo || ancien.Valeur == 0) return;
  const TMembre& m = kMembres[membre];
  TCurseurSauve garde(cours);
  // Gathered before anything is changed: the setter moves the cursor, splits and compacts, which
  // the walk over the same table must not undergo.
  std::vector<TNumeroArticle> concernes;
  cours->Parcourir(
      [&] {
        if (cours->ArticleCourant().*(m.Champ) == std::int32_t(ancien.Valeur)) concernes.push_back(cours->NumeroCourant());
        return false;
      },
      0);
  // Looked at again, because an earlier turn may have dealt with this course: a child listed
  // before its father has already passed the new value on to it.
  for (TNumeroArticle n : concernes)
    if (cours->AllerACours(n) && cours->ArticleCourant().*(m.Champ) == std::int32_t(ancien.Valeur)) {
      // The deleted record stays current in its table while the walk runs.
      ModifierAttributCours(membre, remplacement, std::string_view(), Semaines::Tous());
      // A setter that left the course as it was (a father with its own
      // family rule): the reference must still go.
      if (cours->AllerACours(n) && cours->ArticleCourant().*(m.Champ) == std::int32_t(ancien.Valeur)) {
        // A plain rewrite of this one record, with no split and no word to the family.
        TCommandeEnCours enCours(m.Code);
        cours->Article().*(m.Champ) = std::int32_t(remplacement.Valeur);
        cours->Reecrire();
      }
    }
}

// --- access rights

bool TCommandesCours::ModifierDroitsAccesCours(std::uint8_t mode, std::string_view proprietaire) {
  TModuleCours* cours = Cours();
  if (!cours || !cours->Table()) return false;
  TCommandeEnCours enCours(CM_MODIFIER_DROITS_ACCES_COURS);
  const TNumeroArticle numero = cours->NumeroCourant();
  TArticleCours& c = cours->Article();
  c.ModeAcces = mode;
  // An empty owner keeps the one the course has. In mode 1 a course without any takes "SPR", so
  // that this mode does not leave the owner blank.
  if (!proprietaire.empty())
    c.Proprietaire.Affecter(proprietaire);
  else if (mode == 1 && c.Proprietaire.Vue().empty())
    c.Proprietaire.Affecter("SPR");
  // Kept aside before the rewrite and the walk: c refers to the module's buffer, which will hold
  // the children's records by the time the values are copied into them.
  const std::uint8_t m = c.ModeAcces;
  const TShortString<3> p = c.Proprietaire;
  const bool resultat = cours->Reecrire();
  if (resultat) cours->DebuterSessionCours();
  // Rights go down from a father to its children. Unlike the weekly attributes, a child's do not
  // go up to its father.
  if (cours->AllerACours(numero) && cours->ArticleCourant().Parente == kCoursPere)
    ParcourirCoursFils([&] {
      cours->Article().ModeAcces = m;
      cours->Article().Proprietaire = p;
      cours->Reecrire();
      return false;
    });
  cours->AllerACours(numero);
  return resultat;
}

// Both forms share one block: the mode on one byte, then the owner in a field of 4 bytes, its
// length included. The list form answers with the courses actually changed and succeeds even if
// there are none.
bool TCommandesCours::ExecuterDroitsAcces(TRequete& r) {
  TLecteurParametres l(r.Bloc);
  std::uint8_t mode = 0;
  std::string_view proprietaire;
  if (!l.Octet(mode) || !LireChaineFixe(l, 3, proprietaire)) return false;
  TModuleCours* cours = Cours();
  TCurseurSauve garde(cours);
  if (r.Code == CM_MODIFIER_DROITS_ACCES_COURS)
    return cours->AllerACours(r.Cours) && ModifierDroitsAccesCours(mode, proprietaire);
  TCommandeEnCours enCours(CM_MODIFIER_DROITS_ACCES_LISTE_COURS);
  std::vector<TNumeroArticle> changes;
  for (TNumeroArticle n : r.Liste)
    if (cours->AllerACours(n) && ModifierDroitsAccesCours(mode, proprietaire)) changes.push_back(n);
  RepondreRequete(CM_MODIFIER_DROITS_ACCES_LISTE_COURS, 1, cours->EmballerIdentifiants(changes), false);
  return true;
}

// --- subject

bool TCommandesCours::ModifierMatiereCours(TNumeroArticle matiere, const Semaines& w) {
  TModuleCours* cours = Cours();
  if (!cours || !cours->Table()) return false;
  TCommandeEnCours enCours(CM_MODIFIER_MATIERE_COURS);
  if (CoursProtege()) return false;
  // Locked weeks keep their subject. If w covers weeks 5 to 10 and 5 to 7 are locked, 8 to 10 are
  // changed; if nothing is left, no course meets w2 and the result is False.
  const Semaines w2 = Moins(w, SemainesVerrouillees());
  const TNumeroArticle numero = cours->NumeroCourant();
  const TArticleCours c = cours->ArticleCourant();
  // How many courses should change: one, or as many as the father has children. The comparison
  // with the counter tells a partial change from a full one.
  std::int32_t compteur = 0, attendu = 1;
  auto rappel = [&] {
    const TArticleCours a = cours->ArticleCourant();
    if (!SemainesSeRencontrent(w2, EtatCoursPlace(a.Etat) ? a.Domaine : a.Potentiel)) return false;
    // Whether the course is placed is decided here by its state, where the weekly setters look at
    // its place.
    const bool nonPlace = a.Etat == kEtatEchec || a.Etat == kEtatAPoser || a.Etat == kEtatNonPlacable;
    // A mobile course that is not placed takes the subject whole. Any other is first split on w2,
    // so that its remaining weeks keep the old subject.
    if (!a.Mobilite || !nonPlace) {
      // Not placed here implies not mobile, hence the potential weeks. A placed course is tested
      // on Domaine if it is mobile, on Potentiel if not.
      if (nonPlace) {
        if (!SemainesSeRencontrent(a.Potentiel, w2)) return false;
      } else if (!SemainesSeRencontrent(a.Mobilite ? a.Domaine : a.Potentiel, w2)) {
        return false;
      }
      if (Placement) Placement->FractionnerCours(w2);
    }
    // The subject is written on this course alone. A father's own record is not touched by the
    // walk over its children; ModifierMatiereCoursSimple is the one that writes it.
    cours->Article().Matiere = std::int32_t(matiere.Valeur);
    if (cours->Reecrire()) ++compteur;
    return false;
  };
  if (c.Parente != kCoursPere) {
    rappel();
  } else {
    attendu = Parentes() ? Parentes()->NombreCoursFils() : 0;
    ParcourirCoursFils(rappel);
  }
  bool resultat = false;
  // A partial change counts as a success but is told to the user: with 2 children changed out of 3
  // the message is shown and the result is True. With none changed the result is False and there
  // is no message.
  if (compteur != 0) {
    // Told, never waited on: the server has nobody at its screen to answer.
    if (compteur != attendu)
      AfficherMessage(true, TraduireCle("SupCoursCertainsCoursNonTraites"), String(), GenreMessageInformation2,
                      BoutonOk, nullptr, false);
    resultat = true;
    cours->DebuterSessionCours();
  }
  cours->AllerACours(numero);
  if (Placement) Placement->CompacterCoursCourant();
  cours->AllerACours(numero);
  RepondreNumero(CM_MODIFIER_MATIERE_COURS, resultat, *cours);
  return resultat;
}

bool TCommandesCours::ModifierMatiereCoursSimple(TNumeroArticle matiere) {
  TModuleCours* cours = Cours();
  if (!cours || !cours->Table()) return false;
  TCommandeEnCours enCours(CM_MODIFIER_MATIERE_SIMPLE_COURS);
  const TNumeroArticle numero = cours->NumeroCourant();
  bool resultat = false;
  // One unlocked week among the potential ones is enough. The record is then changed as a whole,
  // without a split and without its children.
  if (SemainesSeRencontrent(cours->ArticleCourant().Potentiel,
                            Moins(Semaines::Tous(), SemainesVerrouillees()))) {
    cours->Article().Matiere = std::int32_t(matiere.Valeur);
    resultat = cours->Reecrire();
    if (resultat) {
      cours->DebuterSessionCours();
      if (Placement) Placement->CompacterCoursCourant();
    }
  }
  cours->AllerACours(numero);
  RepondreNumero(CM_MODIFIER_MATIERE_SIMPLE_COURS, resultat, *cours);
  return resultat;
}

// Serves the four subject commands. The block of the simple forms stops after the identifier, so
// the weeks are read for the two others alone. There is no "no subject": an identifier that
// resolves to nothing, 0 included, is refused.
bool TCommandesCours::ExecuterMatiere(TRequete& r) {
  TLecteurParametres l(r.Bloc);
  std::int32_t identifiant = 0;
  Semaines w{};
  const bool avecSemaines = r.Code == CM_MODIFIER_MATIERE_COURS || r.Code == CM_MODIFIER_MATIERE_LISTE_COURS;
  if (!l.Entier(identifiant) || (avecSemaines && !LireSemaines(l, w))) return false;
  TModuleMatiere* matieres = Matieres();
  const TNumeroArticle matiere = matieres ? matieres->ArticleMatiere(identifiant) : TNumeroArticle();
  if (matiere.Valeur == 0) return false;
  TModuleCours* cours = Cours();
  TCurseurSauve garde(cours);
  switch (r.Code) {
    case CM_MODIFIER_MATIERE_COURS:
      return cours->AllerACours(r.Cours) && ModifierMatiereCours(matiere, w);
    case CM_MODIFIER_MATIERE_SIMPLE_COURS:
      return cours->AllerACours(r.Cours) && ModifierMatiereCoursSimple(matiere);
    // Both list forms come here. The command in progress is the list's own, and the answer names
    // the courses for which the setter succeeded.
    default: {
      TCommandeEnCours enCours(r.Code);
      std::vector<TNumeroArticle> changes;
      for (TNumeroArticle n : r.Liste) {
        if (!cours->AllerACours(n)) continue;
        if (r.Code == CM_MODIFIER_MATIERE_SIMPLE_LISTE_COURS) {
          // Only the fathers of the list.
          if (cours->ArticleCourant().Parente == kCoursPere && ModifierMatiereCoursSimple(matiere))
            changes.push_back(cours->NumeroCourant());
        } else if (ModifierMatiereCours(matiere, w)) {
          changes.push_back(cours->NumeroCourant());
        }
      }
      RepondreRequete(r.Code, 1, cours->EmballerIdentifiants(changes), false);
      return true;
    }
  }
}

// --- head count

bool TCommandesCours::ModifierEffectifCours(std::int32_t effectif) {
  TModuleCours* cours = Cours();
  if (!cours || !cours->Table()) return false;
  // Nothing to write, and a success. ExecuterEffectif relies on this meaning and compares
  // beforehand, to keep such courses out of its list of changes.
  if (cours->ArticleCourant().Effectif == effectif) return true;
  TCommandeEnCours enCours(CM_MODIFIER_EFFECTIF_COURS);
  const TNumeroArticle numero = cours->NumeroCourant();
  cours->Article().Effectif = effectif;
  const bool resultat = cours->Reecrire();
  if (resultat) {
    // A father hands its head count to its children. The walk moves the cursor, which is why the
    // course is found again before returning.
    if (cours->ArticleCourant().Parente == kCoursPere)
      ParcourirCoursFils([&] {
        cours->Article().Effectif = effectif;
        cours->Reecrire();
        return false;
      });
    cours->DebuterSessionCours();
  }
  cours->AllerACours(numero);
  return resultat;
}

bool TCommandesCours::ExecuterEffectif(TRequete& r) {
  TLecteurParametres l(r.Bloc);
  std::int32_t effectif = 0;
  if (!l.Entier(effectif)) return false;
  TModuleCours* cours = Cours();
  TCurseurSauve garde(cours);
  if (r.Code == CM_MODIFIER_EFFECTIF_COURS) return cours->AllerACours(r.Cours) && ModifierEffectifCours(effectif);
  TCommandeEnCours enCours(CM_MODIFIER_EFFECTIF_LISTE_COURS);
  std::vector<TNumeroArticle> changes;
  // The comparison must come before the setter, which answers True for an unchanged course too;
  // without it the answer would name courses that were not changed.
  for (TNumeroArticle n : r.Liste)
    if (cours->AllerACours(n) && cours->ArticleCourant().Effectif != effectif && ModifierEffectifCours(effectif))
      changes.push_back(n);
  RepondreRequete(CM_MODIFIER_EFFECTIF_LISTE_COURS, 1, cours->EmballerIdentifiants(changes), false);
  return true;
}

// --- groupings

bool TCommandesCours::ModifierRegroupementCours(TNumeroArticle g) {
  TModuleCours* cours = Cours();
  if (!cours || !cours->Table()) return false;
  // Also the case of a course without a grouping asked to have none.
  if (cours->ArticleCourant().Regroupement == std::int32_t(g.Valeur)) return true;
  TCommandeEnCours enCours(CM_MODIFIER_REGROUPEMENT_COURS);
  // A grouping of 0 takes the course out of its grouping and needs no record; any other must
  // exist.
  if (g.Valeur != 0 && !(Regroupements && Regroupements->RegroupementExiste(g))) return false;
  if (CoursProtege()) return false;
  const TNumeroArticle numero = cours->NumeroCourant();
  // Read before the writes below, which overwrite it; it is needed at the end to remove a grouping
  // left without courses.
  const TNumeroArticle ancien(std::uint32_t(cours->ArticleCourant().Regroupement));
  // A family shares one grouping, so a change asked on a child starts from the father and comes
  // down to the children, that child among them.
  if (cours->ArticleCourant().Parente == kCoursFils) AllerAuCoursPere();
  cours->Article().Regroupement = std::int32_t(g.Valeur);
  cours->Reecrire();
  if (cours->ArticleCourant().Parente == kCoursPere)
    ParcourirCoursFils([&] {
      cours->Article().Regroupement = std::int32_t(g.Valeur);
      cours->Reecrire();
      return false;
    });
  // Must follow the rewriting of the whole family: until then its own courses would still make the
  // old grouping look used and it would never be removed.
  if (ancien.Valeur != 0 && Regroupements && Regroupements->RegroupementExiste(ancien) &&
      !Regroupements->RegroupementUtilise(ancien))
    Regroupements->SupprimerRegroupement(ancien);
  cours->DebuterSessionCours();
  cours->AllerACours(numero);
  return true;
}

bool TCommandesCours::ExecuterRegroupement(TRequete& r) {
  TModuleCours* cours = Cours();
  TCurseurSauve garde(cours);
  // An identifier of 0 is valid and leaves g at 0, meaning no grouping. False is kept for an
  // identifier that resolves to nothing.
  auto resoudre = [&](std::int32_t identifiant, TNumeroArticle& g) {
    if (identifiant == 0) return true;
    g = Regroupements ? Regroupements->NumeroRegroupement(TIdentifiant(identifiant)) : TNumeroArticle();
    return g.Valeur != 0;
  };
  TNumeroArticle g;
  if (r.Code == CM_MODIFIER_REGROUPEMENT_COURS) {
    TLecteurParametres l(r.Bloc);
    std::int32_t identifiant = 0;
    if (!l.Entier(identifiant) || !resoudre(identifiant, g)) return false;
    return cours->AllerACours(r.Cours) && ModifierRegroupementCours(g);
  }
  // The list form carries the identifier in the request's value, not in its block.
  if (!resoudre(std::int32_t(r.Valeur), g)) return false;
  TCommandeEnCours enCours(CM_MODIFIER_REGROUPEMENT_LISTE_COURS);
  std::vector<TNumeroArticle> changes;
  for (TNumeroArticle n : r.Liste) {
    if (!cours->AllerACours(n)) continue;
    const TArticleCours& c = cours->ArticleCourant();
    // Children are passed over, since the setter would go up to their father and change the whole
    // family.
    if (c.Parente == kCoursFils || c.Regroupement == std::int32_t(g.Valeur)) continue;
    if (ModifierRegroupementCours(g)) changes.push_back(n);
  }
  RepondreRequete(CM_MODIFIER_REGROUPEMENT_LISTE_COURS, 1, cours->EmballerIdentifiants(changes), false);
  // A list in which nothing changed is still a success; an empty list is not.
  return !r.Liste.empty();
}

// Gives one grouping to the families of the list whose courses share a subject and classes. Each
// course in turn gathers its matching families, then a grouping is chosen: the one they have if
// nobody else bears it, otherwise a new one. A family left alone loses its grouping.
bool TCommandesCours::GenererRegroupementsCours(std::vector<TNumeroArticle>& liste) {
  TModuleCours* cours = Cours();
  TModuleRelationCours* relations = Relations();
  TModuleRelationParenteCours* parentes = Parentes();
  if (!cours || !cours->Table() || liste.empty() || !relations || !parentes) return false;
  TCommandeEnCours enCours(CM_GENERER_REGROUPEMENTS_COURS);
  TCurseurSauve garde(cours);
  // The number that stands for a course's family, 0 when the course is not found. Both this and
  // the next helper keep the cursor where it was, as they are called in the middle of walks.
  auto tete = [&](TNumeroArticle n) {
    TCurseurSauve g(cours);
    return cours->AllerACours(n) ? parentes->NumeroCoursPere() : TNumeroArticle();
  };
  auto classes = [&](TNumeroArticle n) {
    std::vector<TNumeroArticle> k;
    TCurseurSauve g(cours);
    if (cours->AllerACours(n)) relations->ListerClassesEtPartiesCoursCourant(k);
    return k;
  };
  // The heads of the families already dealt with, so that several children of one father in the
  // list do not have it handled again.
  std::set<std::uint32_t> traites;
  const std::vector<TNumeroArticle> l = liste;
  for (TNumeroArticle c : l) {
    if (!cours->AllerACours(c)) continue;
    const TNumeroArticle h = tete(c);
    if (h.Valeur == 0 || traites.count(h.Valeur)) continue;
    cours->AllerACours(c);
    const std::int32_t s = cours->ArticleCourant().Matiere;
    // The grouping to keep, 0 when there is none or when the families disagree. memeGroupe stays
    // true as long as the families already share the same one, in which case nothing has to be
    // rewritten.
    std::int32_t r0 = cours->ArticleCourant().Regroupement;
    const std::vector<TNumeroArticle> k = classes(c);
    std::vector<TNumeroArticle> familles = {h};
    bool memeGroupe = true;
    // The courses of the list of the same subject and classes, in key-2 order.
    std::vector<TNumeroArticle> candidats;
    cours->Parcourir(
        [&] {
          if (cours->ArticleCourant().Matiere == s) candidats.push_back(cours->NumeroCourant());
          return false;
        },
        2);
    for (TNumeroArticle n : candidats) {
      // The walk covers the whole table, so courses outside the list are dropped here. The class
      // lists are compared as sequences: they must agree in order as well as in content.
      if (std::find(l.begin(), l.end(), n) == l.end()) continue;
      const TNumeroArticle h2 = tete(n);
      if (h2.Valeur == 0 || h2 == h || traites.count(h2.Valeur) ||
          std::find(familles.begin(), familles.end(), h2) != familles.end() || classes(n) != k)
        continue;
      familles.push_back(h2);
      cours->AllerACours(n);
      const std::int32_t r = cours->ArticleCourant().Regroupement;
      if (r != r0) memeGroupe = false;
      // Two different groupings cancel each other. Starting from 5, a family with 0 leaves 5 to be
      // kept, while one with 7 brings r0 to 0 and a new grouping will be made.
      if (r != 0 && r0 != 0 && r != r0) r0 = 0;
    }
    // A single family has nothing to be grouped with: r0 at 0 and memeGroupe at false make the
    // last loop take its grouping away.
    if (familles.size() < 2) {
      r0 = 0;
      memeGroupe = false;
    } else {
      // A grouping is kept if it exists and no course outside these families bears it. If families
      // 12 and 15 share grouping 5 but a course of family 20 has it too, keeping it would tie 20
      // to them, so a new one is made. The walk stops at the first such course.
      bool garder = r0 != 0 && Regroupements && Regroupements->RegroupementExiste(TNumeroArticle(std::uint32_t(r0)));
      if (garder)
        cours->Parcourir(
            [&] {
              if (cours->ArticleCourant().Regroupement == r0) {
                const TNumeroArticle t = tete(cours->NumeroCourant());
                if (std::find(familles.begin(), familles.end(), t) == familles.end()) garder = false;
              }
              return !garder;
            },
            0);
      if (!garder && Regroupements) {
        // Names follow the greatest numeric one, padded to four digits: after 41 comes "0042".
        // When a creation fails the next number is tried, up to 99999, which still fits the
        // buffer.
        for (std::int32_t n = Regroupements->PlusGrandNomNumerique() + 1; n < 100000; ++n) {
          char nom[16];
          std::snprintf(nom, sizeof nom, "%04d", n);
          const TNumeroArticle cree = Regroupements->CreerRegroupement(nom);
          if (cree.Valeur != 0) {
            r0 = std::int32_t(cree.Valeur);
            break;
          }
        }
        // Needed when no family had a grouping: their common 0 had left memeGroupe true, and the
        // new grouping would not be written.
        memeGroupe = false;
      }
    }
    // Marked even when nothing is rewritten, otherwise the next course of these families would
    // start the same search again.
    for (TNumeroArticle f : familles) traites.insert(f.Valeur);
    if (!memeGroupe)
      for (TNumeroArticle f : familles) {
        if (!cours->AllerACours(f)) continue;
        // Called on the head of a family, the setter carries the grouping to the children and
        // removes the former one once no course uses it.
        if (cours->ArticleCourant().Regroupement != r0) ModifierRegroupementCours(TNumeroArticle(std::uint32_t(r0)));
      }
  }
  return true;
}

bool TCommandesCours::ExecuterGeneration(TRequete& r) { return GenererRegroupementsCours(r.Liste); }
