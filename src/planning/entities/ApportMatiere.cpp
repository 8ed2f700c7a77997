/*
 * Keeps the records that give a subject a value on an element: a cursus (genre 0), a module (genre
 * 2) or, in older bases, a class. Stored forms hold identifiers and the records hold article
 * numbers, so reading and writing translate between the two. Changes pass through a conflict check
 * allowing one contribution per subject and typology within a cursus and its modules. Walks
 * collect the article numbers first and then make each record current, because many methods act on
 * the current record. Received commands are decoded into those same methods, and an upgrade pass
 * turns class and cursus contributions into module ones.
 */
#include "planning/entities/ApportMatiere.h"

#include <cstring>
#include <limits>

#include "kernel/parameters/Resultat.h"
#include "kernel/values/Comparaisons.h"
#include "network/bases/NetTableXi.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/LecteurParametres.h"
#include "planning/entities/Matiere.h"
#include "planning/entities/RelationApportPeriode.h"
#include "planning/tables/Cours.h"
#include "planning/tables/Cursus.h"
#include "planning/tables/Module.h"
#include "planning/tables/RechercheCle.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationCursusModule.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/SectionModule.h"
#include "planning/tables/TypologieCours.h"
#include "platform/rtl/Chaine.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

using A = TArticleApportMatiere;

TDescriptionTable Construire() {
  TDescriptionTable d;
  d.Nom = "ApportMatiere";
  d.Module = MC_ApportMatiere;
  d.Genre = kGenreTableApportMatiere;
  d.Extension = ".PAM";
  d.TailleArticle = sizeof(A);
  d.NombreCles = 2;
  d.CleIdentifiant = 2;
  d.CleParcours = 0;
  // Key 1 starts with Genre then Element, so the contributions of one element lie side by side and
  // can be reached by prefix. A search by Matiere or Typologie alone has no such prefix and must
  // scan the table. Key 2 orders by Numero, compared as signed integers.
  d.Cles = {
      {1,
       true,
       {{offsetof(A, Genre), 1, &ComparerOctets},
        {offsetof(A, Element), 4, &ComparerCardinaux},
        {offsetof(A, Matiere), 4, &ComparerCardinaux},
        {offsetof(A, Typologie), 4, &ComparerCardinaux}}},
      {2, false, {{offsetof(A, Numero), 4, &ComparerEntiers}}},
  };
  // Every layout is converted by hand (ApresDeserialisation).
  d.Dispositions = {{{0, 0, 0, 0}, kTailleFormeApportMatiere2064, {}},
                    {{2, 0, 65, 0}, kTailleFormeApportMatiere4099, {}},
                    {{4, 0, 99, 0}, kTailleFormeApportMatiere, {}}};
  const TDroitCommande droit = DroitRequis(DF_ModifierCursusModules);
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut},
      {0x0100, TGenreCommande::Propre},
      {0x0102, TGenreCommande::Propre},
      {0x0103, TGenreCommande::Propre},
      {0x0200, TGenreCommande::Propre},
      {0x0300, TGenreCommande::Supprimer},
      {0x0301, TGenreCommande::Propre, 0, false, droit},
      {0x0302, TGenreCommande::Propre},
      {0x0303, TGenreCommande::Propre},
      {0x0304, TGenreCommande::Propre},
  };
  DonnerDroits(d, droit, droit, droit);
  return d;
}

// The typology "Cours" that older records take; 0 when there is none.
TNumeroArticle TypologieCours() {
  TModuleTypologieCours* t = ModuleTypologieCours();
  if (!t || !t->Table()) return TNumeroArticle();
  // AllerAParDefaut moves the typology module's current record. The number to return is read
  // before this guard is destroyed, so restoring the cursor does not affect the result.
  TCurseurSauve garde(t);
  return t->AllerAParDefaut() ? t->NumeroCourant() : TNumeroArticle();
}

// A contribution's section: it names what a record lacks, and checks each
// contribution's subject, typology, genre and element.
class TNetRelationApportMatiere : public TNetXiModule {
  VR_CLASSE_DECLARER(TNetRelationApportMatiere, TNetXiModule)
  using TNetXiModule::TNetXiModule;

 protected:
  // The cast is unchecked: Module must already be set to a TModuleApportMatiere, which
  // CreerSectionPropre does right after creating the section.
  TErreur* ErreursForme(const std::uint8_t* formeFichier) const override {
    return static_cast<const TModuleApportMatiere*>(Module)->ErreursForme(formeFichier);
  }
};

// A failing contribution goes, with its periods (see CreerSectionPropre).
VR_VERIFICATEUR_MODULE(TVerificateurMatiereApportMatiere)
VR_VERIFICATEUR_MODULE(TVerificateurTypeApportMatiere)
VR_VERIFICATEUR_MODULE(TVerificateurGenreApportMatiere)
VR_VERIFICATEUR_MODULE(TVerificateurNumeroElementApportMatiere)

VR_CLASSE_IMPL(TNetRelationApportMatiere)

// The fields of a file form, by layout; the element and typology as identifiers.
struct TFormeApport {
  std::int32_t Valeur = 0, Matiere = 0, Element = 0, Typologie = 0;
  std::uint8_t Genre = 0;
  bool TypologieCours = false;  // the older layouts take "Cours"
};

// Layout 0 has the subject at 0, the element at 4 and the value only at 108, so at least 112 bytes
// must be readable; it stores no genre because its elements are classes. Layouts 1 and 2 share
// value 0, subject 4, genre 8 and element 12.
TFormeApport LireForme(const std::uint8_t* f, std::size_t disposition) {
  TFormeApport r;
  if (disposition == 0) {
    r.Matiere = LirePetitBoutiste<std::int32_t>(f);
    r.Element = LirePetitBoutiste<std::int32_t>(f + 4);
    r.Valeur = LirePetitBoutiste<std::int32_t>(f + 108);
    r.Genre = kGenreApportClasse;
    r.TypologieCours = true;
    return r;
  }
  r.Valeur = LirePetitBoutiste<std::int32_t>(f);
  r.Matiere = LirePetitBoutiste<std::int32_t>(f + 4);
  r.Genre = f[8];
  r.Element = LirePetitBoutiste<std::int32_t>(f + 12);
  // Layout 1 has no typology field, so offset 16 is read for layout 2 only.
  if (disposition == 1)
    r.TypologieCours = true;
  else
    r.Typologie = LirePetitBoutiste<std::int32_t>(f + 16);
  return r;
}

}  // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const TDescriptionTable& DescriptionApportMatiere() {
  static const TDescriptionTable description = Construire();
  return description;
}

// Every genre other than 0 and kGenreApportClasse falls to the modules table, not just genre 2.
// Callers that must refuse unknown genres have to test the genre themselves, and must also expect
// a null table.
TModuleTable* TModuleApportMatiere::TableElement(std::uint8_t genre) const {
  return ModuleTableDuGenre(genre == 0 ? GT_Cursus : genre == kGenreApportClasse ? GT_Ressources : GT_Modules);
}

// --- reading and writing

TErreur* TModuleApportMatiere::ErreursForme(const std::uint8_t* formeFichier) const {
  // The section reads stored forms, of the open base's layout.
  const std::size_t disposition = IndiceDisposition();
  const TFormeApport f = LireForme(formeFichier, disposition);
  const String contexte = disposition == 0   ? "Export TNetRelationApportMatiere2064"
                          : disposition == 1 ? "Export TNetRelationApportMatiere4099"
                                             : "Export TNetRelationApportMatiere";
  // Stays null while nothing is wrong, so a null return means the form is acceptable. Errors
  // accumulate: a form lacking both its element and its subject reports both.
  TResultat* resultat = nullptr;
  const auto erreur = [&](const String& texte) { TErreur::AjouterDans(new TErreur(texte), resultat, contexte); };
  // The current layout no longer admits class contributions, so the form is refused at once
  // without looking up its other fields.
  if (disposition == 2 && f.Genre == kGenreApportClasse) {
    erreur("Plus d'apport de classe dans RelationApportMatiere");
    return static_cast<TErreur*>(resultat);
  }
  // Genres above 2 are not looked up, since TableElement would wrongly send them to the modules.
  // They are left to ErreurGenre, which judges the stored record.
  if (f.Genre <= 2) {
    TModuleTable* table = TableElement(f.Genre);
    // Numero turns the file's identifier into an article number; 0 means that no such record
    // exists.
    if (!table || table->Numero(TIdentifiant(f.Element)).Valeur == 0) {
      if (f.Genre == 0)
        erreur("Impossible d'accéder au cursus"_cp);
      else if (f.Genre == 2)
        erreur("Impossible d'accéder au module"_cp);
      else
        erreur(disposition == 0 ? "Impossible d'accéder à la ressource"_cp : "Impossible d'accéder à la classe"_cp);
    }
  }
  TModuleMatiere* matieres = ModuleMatiere();
  if (!matieres || matieres->ArticleMatiere(f.Matiere).Valeur == 0) erreur("Impossible d'accéder à la matière"_cp);
  // Typology 0 means "none" and is valid. The older layouts leave it at 0 too, so they skip this
  // lookup, as does a form that has already failed.
  if (!resultat && f.Typologie != 0) {
    TModuleTypologieCours* t = ModuleTypologieCours();
    if (!t || t->Numero(TIdentifiant(f.Typologie)).Valeur == 0) erreur("Impossible d'accéder à la typologie de cours"_cp);
  }
  return static_cast<TErreur*>(resultat);
}

// Resolves the form's identifiers to article numbers of the present base and returns false when a
// required one is unknown. The record may already be partly filled by then, so a caller must not
// use it after a refusal. Numero is not set here.
bool TModuleApportMatiere::ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article,
                                                TypeGenreModif) const {
  // A command's form is of the current layout; a stored one of the base's.
  const std::size_t disposition = formeCommande_ ? 2 : IndiceDisposition();
  const TFormeApport f = LireForme(formeFichier, disposition);
  TModuleMatiere* matieres = ModuleMatiere();
  if (!matieres || (disposition == 2 && f.Genre == kGenreApportClasse)) return false;
  auto& a = *reinterpret_cast<A*>(article);
  a.Valeur = f.Valeur;
  a.Genre = f.Genre;
  // Bytes 9 to 11 of the form are never read, so the reserved bytes of the record are set to a
  // known value instead.
  std::memset(a.Reserve, 0, sizeof a.Reserve);
  a.Matiere = matieres->ArticleMatiere(f.Matiere).Valeur;
  a.Element = 0;
  // Must mirror the test in ErreursForme: a genre above 2 is accepted with Element 0, while genres
  // 0 to 2 need an element that exists.
  if (f.Genre <= 2) {
    TModuleTable* table = TableElement(f.Genre);
    a.Element = table ? table->Numero(TIdentifiant(f.Element)).Valeur : 0;
    if (a.Element == 0) return false;
  }
  if (a.Matiere == 0) return false;
  // An older record is accepted even when the base has no default typology, and then takes 0. In
  // the current layout a nonzero identifier that cannot be resolved refuses the record, so a lost
  // typology is not silently turned into "none".
  if (f.TypologieCours) {
    a.Typologie = TypologieCours().Valeur;
  } else {
    TModuleTypologieCours* t = ModuleTypologieCours();
    a.Typologie = f.Typologie != 0 && t ? t->Numero(TIdentifiant(f.Typologie)).Valeur : 0;
    if (f.Typologie != 0 && a.Typologie == 0) return false;
  }
  return true;
}

bool TModuleApportMatiere::ApresSerialisation(const std::uint8_t* article, std::uint8_t* formeFichier,
                                              TypeGenreModif) const {
  // Only the current layout is written.
  if (IndiceDisposition() != 2) return false;
  TModuleMatiere* matieres = ModuleMatiere();
  if (!matieres) return false;
  const auto& a = *reinterpret_cast<const A*>(article);
  // Bytes 9 to 11 are not written below; clearing the form first keeps leftover memory out of the
  // file.
  std::memset(formeFichier, 0, kTailleFormeApportMatiere);
  EcrirePetitBoutiste<std::int32_t>(formeFichier, a.Valeur);
  EcrirePetitBoutiste<std::int32_t>(formeFichier + 4, matieres->NumeroMatiere(TNumeroArticle(a.Matiere)));
  formeFichier[8] = a.Genre;
  // The reverse of ApresDeserialisation: article numbers go back to identifiers, with 0 written
  // when the table is missing or there is no typology. The offsets must stay those that LireForme
  // uses for layout 2.
  TModuleTable* element = TableElement(a.Genre);
  EcrirePetitBoutiste<std::int32_t>(formeFichier + 12, element ? element->Identifiant(TNumeroArticle(a.Element)).Valeur : 0);
  TModuleTypologieCours* t = ModuleTypologieCours();
  EcrirePetitBoutiste<std::int32_t>(formeFichier + 16,
                                    a.Typologie != 0 && t ? t->Identifiant(TNumeroArticle(a.Typologie)).Valeur : 0);
  return true;
}

std::unique_ptr<TNetXi> TModuleApportMatiere::CreerSectionPropre(TNetBase& base) {
  auto section = CreerNetXi<TNetRelationApportMatiere>(base, &Contexte().TablesXi[kGenreTableApportMatiere],
                                                       TailleFormeFichier(), Description().Extension, false);
  // Needed before the section checks any form, because its ErreursForme calls through this
  // pointer.
  section->Module = this;
  // The older layouts are only read.
  if (IndiceDisposition() == 2) {
    using M = TModuleApportMatiere;
    // Each verifier pairs a check of the current record, where null means sound, with the deletion
    // of that same record as its repair.
    constexpr auto supprimer = TVerificateurModule::TReparation::Supprimer;
    AjouterVerificateurModule<TVerificateurMatiereApportMatiere>(*section, this, &M::ErreurMatiere,
                                                                 &M::SupprimerApportMatiereCourant, supprimer);
    AjouterVerificateurModule<TVerificateurTypeApportMatiere>(*section, this, &M::ErreurType,
                                                              &M::SupprimerApportMatiereCourant, supprimer);
    AjouterVerificateurModule<TVerificateurGenreApportMatiere>(*section, this, &M::ErreurGenre,
                                                               &M::SupprimerApportMatiereCourant, supprimer);
    AjouterVerificateurModule<TVerificateurNumeroElementApportMatiere>(*section, this, &M::ErreurElement,
                                                                       &M::SupprimerApportMatiereCourant, supprimer);
  }
  return section;
}

// --- verifiers' checks

TErreur* TModuleApportMatiere::ErreurMatiere() const {
  const A& a = ArticleCourant();
  if (ArticleExiste(ModuleMatiere(), a.Matiere)) return nullptr;
  return new TErreur("Impossible d'accèder à la matière no = "_cp + IntToStr(a.Matiere));
}

TErreur* TModuleApportMatiere::ErreurType() const {
  const A& a = ArticleCourant();
  TModuleTypologieCours* t = ModuleTypologieCours();
  if (!ArticleExiste(t, a.Typologie)) return new TErreur("Impossible d'accèder au type no = "_cp + IntToStr(a.Typologie));
  // A typology can exist and still be unusable: one of genre ST_Aucune has no structure for a
  // contribution to follow.
  if (t->GenreTypologie(TNumeroArticle(a.Typologie)) == ST_Aucune)
    return new TErreur("Structure de type incompatible avec l'apport matière"_cp);
  return nullptr;
}

// Class contributions are refused as well. These verifiers are attached only for the current
// layout, where elements are cursus or modules.
TErreur* TModuleApportMatiere::ErreurGenre() const {
  const std::uint8_t g = ArticleCourant().Genre;
  return g == 0 || g == 2 ? nullptr : new TErreur("Genre apport matière incompatible"_cp);
}

// Other genres return null because ErreurGenre already reports them, and TableElement would
// otherwise look their element up among the modules.
TErreur* TModuleApportMatiere::ErreurElement() const {
  const A& a = ArticleCourant();
  if (a.Genre != 0 && a.Genre != 2) return nullptr;
  if (ArticleExiste(TableElement(a.Genre), a.Element)) return nullptr;
  return new TErreur((a.Genre == 0 ? "Impossible d'accèder au cursus no = "_cp : "Impossible d'accèder au module no = "_cp) +
                     IntToStr(a.Element));
}

// --- walks and lookups

bool TModuleApportMatiere::ParcourirListe(const std::vector<TNumeroArticle>& liste,
                                          const std::function<bool()>& action) {
  // The numbers were gathered beforehand, so the action may rewrite, add or delete records without
  // upsetting the walk. A number that can no longer be reached is skipped. The walk stops with
  // true as soon as the action returns true; false means that it ran to the end or that there is
  // no table.
  TypeTableXi table = Table();
  if (!table) return false;
  TPositionSauvee garde(table);
  for (TNumeroArticle n : liste)
    if (XiAccederArticle(table, n.Valeur) && action()) return true;
  return false;
}

namespace {

// Matiere and Typologie stay 0 in the starting key, which places the walk before the first
// contribution of the element. The condition then holds for one unbroken run of key 1.
std::vector<TNumeroArticle> ApportsElement(TypeTableXi table, std::uint8_t genre, std::uint32_t element) {
  A depart{};
  depart.Genre = genre;
  depart.Element = element;
  return NumerosSelonCle(table, 1, depart, [&](const A& a) { return a.Genre == genre && a.Element == element; });
}

// A full scan, for conditions that are not a prefix of key 1, such as the subject or the typology.
// Its cost grows with the whole table, so use ApportsElement when the element is known.
template <class Garder>
std::vector<TNumeroArticle> ApportsSi(TypeTableXi table, Garder&& garder) {
  std::vector<TNumeroArticle> liste;
  if (!table) return liste;
  // Every record, in the order of the identifiers.
  A depart{};
  // Key 2 compares signed numbers, so starting from 0 would miss a record whose Numero is -5.
  depart.Numero = std::numeric_limits<std::int32_t>::min();
  TypeParcoursXi parcours;
  XiInitialiserParcours(parcours, table, 2, &depart);
  A a;
  while (XiLireSuivant(parcours, &a))
    if (garder(a)) liste.push_back(TNumeroArticle(parcours.Numero));
  return liste;
}

}  // namespace

// Each contribution is current while the action runs. The action returns true to stop, and the
// method then returns true as well.
bool TModuleApportMatiere::ParcourirApportsMatiereElement(TNumeroArticle element, std::uint8_t genre,
                                                          const std::function<bool()>& action) {
  return ParcourirListe(ApportsElement(Table(), genre, element.Valeur), action);
}

bool TModuleApportMatiere::ParcourirApportsMatiereDeMatiere(TNumeroArticle matiere,
                                                            const std::function<bool()>& action) {
  return ParcourirListe(ApportsSi(Table(), [&](const A& a) { return a.Matiere == matiere.Valeur; }), action);
}

bool TModuleApportMatiere::ParcourirApportsMatiereDeTypologie(TNumeroArticle typologie,
                                                              const std::function<bool()>& action) {
  return ParcourirListe(ApportsSi(Table(), [&](const A& a) { return a.Typologie == typologie.Valeur; }), action);
}

// Typology 0 stands for "none"; without the first test, contributions with no typology would make
// it look used.
bool TModuleApportMatiere::ADesApportsMatiere(TNumeroArticle typologie) {
  return typologie.Valeur != 0 &&
         !ApportsSi(Poignee(), [&](const A& a) { return a.Typologie == typologie.Valeur; }).empty();
}

// A cursus stands for itself, and a module yields every cursus it is related to. An unrelated
// module, or any other genre, yields an empty list, and ConflitApportMatiere then has nothing to
// compare.
std::vector<TNumeroArticle> TModuleApportMatiere::CursusElement(std::uint8_t genre, TNumeroArticle element) const {
  std::vector<TNumeroArticle> cursus;
  if (genre == 0) {
    cursus.push_back(element);
  } else if (genre == 2) {
    if (TModuleRelationCursusModule* r = ModuleRelationCursusModule(); r && r->Table())
      for (TNumeroArticle n : r->RelationsDuModule(element)) {
        TArticleRelationCursusModule rel{};
        if (XiLireArticle(r->Poignee(), n.Valeur, &rel)) cursus.emplace_back(rel.Cursus);
      }
  }
  return cursus;
}

// Tells whether a given cursus, or a module related to it, already holds this subject with this
// typology. Say cursus 4 has modules 7 and 9, and module 9 holds subject 12 with typology 3.
// Adding the same pair to module 7 gives cursus {4}; the cursus itself has no match, but
// conflit(2, 9, 3) finds one and the addition is refused.
bool TModuleApportMatiere::ConflitApportMatiere(TNumeroArticle matiere, TNumeroArticle typologie,
                                                std::span<const TNumeroArticle> cursus) const {
  TypeTableXi table = Poignee();
  if (!table) return false;
  const bool typologieExiste = ArticleExiste(ModuleTypologieCours(), typologie.Valeur);
  const auto conflit = [&](std::uint8_t genre, std::uint32_t element, std::uint32_t t) {
    bool trouve = false;
    A depart{};
    depart.Genre = genre;
    depart.Element = element;
    ParcourirSelonCle(table, 1, depart, [&](TNumeroArticle, const A& a) {
      // Returning false ends the walk. Key 1 groups the records of an element, so the first one
      // that differs in genre or element proves that none is left.
      if (a.Genre != genre || a.Element != element) return false;
      trouve = a.Matiere == matiere.Valeur && a.Typologie == t;
      return !trouve;
    });
    return trouve;
  };
  if (ArticleExiste(ModuleMatiere(), matiere.Valeur) && typologieExiste)
    for (TNumeroArticle c : cursus)
      if (conflit(0, c.Valeur, typologie.Valeur)) return true;
  TModuleRelationCursusModule* relations = ModuleRelationCursusModule();
  if (!relations || !relations->Table()) return false;
  // An unknown typology is compared as 0 among the modules, so two contributions without typology
  // for the same subject do conflict there. The loop over the cursus' own contributions above runs
  // only for a typology that exists.
  const std::uint32_t t = typologieExiste ? typologie.Valeur : 0;
  for (TNumeroArticle c : cursus)
    for (TNumeroArticle n : relations->RelationsDuCursus(c)) {
      TArticleRelationCursusModule rel{};
      if (XiLireArticle(relations->Poignee(), n.Valeur, &rel) && conflit(2, rel.Module, t)) return true;
    }
  return false;
}

// --- changes

bool TModuleApportMatiere::CreerApportMatiere(std::int32_t valeur, TNumeroArticle matiere, TNumeroArticle element,
                                              TNumeroArticle typologie, std::uint8_t genre) {
  // Typology 0 is allowed, but a nonzero one must exist. This early refusal happens before any
  // answer is prepared, so RepondreRequete is not called for it.
  TypeTableXi table = Table();
  if (!table || (genre != 0 && genre != 2) || !ArticleExiste(ModuleMatiere(), matiere.Valeur) ||
      !ArticleExiste(TableElement(genre), element.Valeur) ||
      (typologie.Valeur != 0 && !ArticleExiste(ModuleTypologieCours(), typologie.Valeur)))
    return false;
  TCommandeEnCours enCours(CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT);
  A cle{};
  cle.Genre = genre;
  cle.Element = element.Valeur;
  cle.Matiere = matiere.Valeur;
  cle.Typologie = typologie.Valeur;
  bool resultat = false;
  // The exact key is searched before the conflict check, because that check would find this very
  // record and refuse. An existing contribution has the value added to it: 30 stored and 10 given
  // makes 40. Adding 0 to it changes nothing and returns false.
  if (const std::uint32_t n = XiChercherNumero(table, 1, &cle); n != 0) {
    if (valeur != 0 && XiAccederArticle(table, n)) {
      reinterpret_cast<A*>(table)->Valeur += valeur;
      resultat = Reecrire();
    }
  } else if (!ConflitApportMatiere(matiere, typologie, CursusElement(genre, element))) {
    ViderArticle();
    // The table handle's memory begins with the current record, so fields are set through this
    // cast and then stored by Inserer.
    auto& a = *reinterpret_cast<A*>(table);
    a.Genre = genre;
    a.Element = element.Valeur;
    a.Matiere = matiere.Valeur;
    a.Valeur = valeur;
    a.Typologie = typologie.Valeur;
    resultat = Inserer();
  }
  // The answer carries the first four bytes of the record just written, or zeros on failure. A
  // conflict is answered too, with 0 as its result.
  std::uint8_t identifiant[4] = {};
  if (resultat) std::memcpy(identifiant, table, 4);
  RepondreRequete(CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT, resultat ? 1 : 0, identifiant, false);
  return resultat;
}

// Copies the current contribution to another element of the same genre, so the caller must first
// make the source current. Copying from module 7 to module 9 of one cursus is refused, since the
// source itself already holds that subject and typology there.
bool TModuleApportMatiere::DupliquerApportMatiere(TNumeroArticle element) {
  TypeTableXi table = Table();
  const std::uint32_t courant = table ? XiNumeroCourant(table) : 0;
  if (courant == 0 || !XiArticleExiste(table, courant)) return false;
  A a{};
  XiLireArticle(table, courant, &a);
  if (!ArticleExiste(TableElement(a.Genre), element.Valeur)) return false;
  TCommandeEnCours enCours(CM_DUPLIQUER_APPORT_MATIERE);
  // The copy keeps the rule of one contribution per subject and typology
  // within a cursus and its modules.
  if (ConflitApportMatiere(TNumeroArticle(a.Matiere), TNumeroArticle(a.Typologie), CursusElement(a.Genre, element)))
    return false;
  // Inserting the copy moves the table away from the source; the guard brings it back for the
  // caller.
  TPositionSauvee garde(table);
  ViderArticle();
  // The copy must not carry the identifier of its source.
  a.Numero = 0;
  a.Element = element.Valeur;
  std::memcpy(table, &a, sizeof a);
  return Inserer();
}

// The source's contributions are listed before the first copy is made, so copies are never copied
// again. A contribution refused for a conflict is skipped without stopping the others, and the
// result is still true.
bool TModuleApportMatiere::DupliquerApportsMatieres(std::uint8_t genre, TNumeroArticle source, TNumeroArticle cible) {
  if (!Table()) return false;
  TCommandeEnCours enCours(CM_DUPLIQUER_APPORTS_MATIERES);
  ParcourirApportsMatiereElement(source, genre, [&] {
    DupliquerApportMatiere(cible);
    return false;
  });
  return true;
}

bool TModuleApportMatiere::ModifierApportMatiereCourant(const TArticleApportMatiere& article) {
  TypeTableXi table = Table();
  const std::uint32_t courant = table ? XiNumeroCourant(table) : 0;
  if (courant == 0 || !XiArticleExiste(table, courant) || (article.Genre != 0 && article.Genre != 2)) return false;
  A stocke{};
  XiLireArticle(table, courant, &stocke);
  TCommandeEnCours enCours(CM_MODIFIER_APPORT_MATIERE);
  // The check runs only when the subject or typology changes. Otherwise the stored record would
  // match itself, and even a change of value from 20 to 25 would be refused.
  if ((article.Matiere != stocke.Matiere || article.Typologie != stocke.Typologie) &&
      ConflitApportMatiere(TNumeroArticle(article.Matiere), TNumeroArticle(article.Typologie),
                           CursusElement(article.Genre, TNumeroArticle(article.Element))))
    return false;
  TModuleTypologieCours* t = ModuleTypologieCours();
  // Must be worked out before the rewrite, while both typologies are at hand. A change between two
  // typologies of the same genre keeps the periods.
  const bool autreGenre = article.Typologie != stocke.Typologie && t &&
                          t->GenreTypologie(TNumeroArticle(article.Typologie)) !=
                              t->GenreTypologie(TNumeroArticle(stocke.Typologie));
  // Makes the record current again before its memory is overwritten, so that Reecrire stores the
  // change on the right one.
  XiAccederArticle(table, courant);
  A a = article;
  // The identifier always comes from the stored record, whatever the caller passed, so references
  // to it still hold.
  a.Numero = stocke.Numero;
  std::memcpy(table, &a, sizeof a);
  if (!Reecrire()) return false;
  // Only once the rewrite is taken: a refused one keeps its periods.
  if (autreGenre)
    if (TModuleRelationApportPeriode* p = ModuleRelationApportPeriode(); p && p->Table())
      p->SupprimerRelationsApportPeriodeDApport(TNumeroArticle(courant));
  return true;
}

// Periods are attached by the contribution's number and would be left pointing at nothing if they
// outlived it.
void TModuleApportMatiere::AvantSuppression(TNumeroArticle numero) {
  if (TModuleRelationApportPeriode* p = ModuleRelationApportPeriode(); p && p->Table())
    p->SupprimerRelationsApportPeriodeDApport(numero);
}

// Deletes each listed contribution under the given command code. The list must be complete
// beforehand; the action returns false so that one deletion does not end the walk.
void TModuleApportMatiere::SupprimerListe(std::uint32_t code, const std::vector<TNumeroArticle>& liste) {
  if (!Table()) return;
  TCommandeEnCours enCours(code);
  ParcourirListe(liste, [this] {
    SupprimerCourant();
    return false;
  });
}

void TModuleApportMatiere::SupprimerApportsMatiereDeMatiere(TNumeroArticle matiere) {
  SupprimerListe(CM_SUPPRIMER_APPORTS_MATIERE_DE_MATIERE,
                 ApportsSi(Table(), [&](const A& a) { return a.Matiere == matiere.Valeur; }));
}

void TModuleApportMatiere::SupprimerApportsMatiereElement(TNumeroArticle element, std::uint8_t genre) {
  SupprimerListe(CM_SUPPRIMER_APPORTS_MATIERE_ELEMENT_DU_GENRE, ApportsElement(Table(), genre, element.Valeur));
}

// All four key fields must match: typology 0 removes only the contribution without typology, not
// every one for the subject. Returns false when there is none or when Effacer refuses.
bool TModuleApportMatiere::SupprimerApportMatiereElement(TNumeroArticle matiere, TNumeroArticle element,
                                                         TNumeroArticle typologie, std::uint8_t genre) {
  TypeTableXi table = Table();
  if (!table) return false;
  TCommandeEnCours enCours(CM_SUPPRIMER_APPORT_MATIERE_ELEMENT_DU_GENRE);
  A cle{};
  cle.Genre = genre;
  cle.Element = element.Valeur;
  cle.Matiere = matiere.Valeur;
  cle.Typologie = typologie.Valeur;
  const std::uint32_t n = XiChercherNumero(table, 1, &cle);
  TPositionSauvee garde(table);
  return n != 0 && XiAccederArticle(table, n) && Effacer();
}

// Parameters carry identifiers, which are resolved to article numbers before any method is called.
// False covers short parameters, unknown identifiers and unknown codes. For the commands on a
// single contribution, duplicate and modify, valeur is that contribution's identifier.
bool TModuleApportMatiere::ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur,
                                                 TLecteurParametres& lecteur) {
  TModuleMatiere* matieres = ModuleMatiere();
  TypeTableXi table = Table();
  if (!table || !matieres) return false;
  const auto element = [this](std::uint8_t genre, std::int32_t id) {
    TModuleTable* t = TableElement(genre);
    return t ? t->Numero(TIdentifiant(id)) : TNumeroArticle();
  };
  switch (code) {
    case CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT:
    case CM_SUPPRIMER_APPORT_MATIERE_ELEMENT_DU_GENRE: {
      std::span<const std::uint8_t> b;
      if (!lecteur.Octets(kTailleFormeApportMatiere, b)) return false;
      // This block is not laid out like the stored form: the typology is at 8 and the genre at 16,
      // where the form has them the other way round. LireForme therefore cannot read it.
      const std::uint8_t genre = b[16];
      if (genre != 0 && genre != 2) return false;
      const TNumeroArticle m = matieres->ArticleMatiere(LirePetitBoutiste<std::int32_t>(b.data() + 4));
      const TNumeroArticle e = element(genre, LirePetitBoutiste<std::int32_t>(b.data() + 12));
      const std::int32_t idTypologie = LirePetitBoutiste<std::int32_t>(b.data() + 8);
      TModuleTypologieCours* t = ModuleTypologieCours();
      const TNumeroArticle typologie = idTypologie != 0 && t ? t->Numero(TIdentifiant(idTypologie)) : TNumeroArticle();
      if (m.Valeur == 0 || e.Valeur == 0 || (idTypologie != 0 && typologie.Valeur == 0)) return false;
      // A deletion counts as executed even if no such contribution was found, whereas an addition
      // returns its own outcome.
      if (code == CM_SUPPRIMER_APPORT_MATIERE_ELEMENT_DU_GENRE) {
        SupprimerApportMatiereElement(m, e, typologie, genre);
        return true;
      }
      return CreerApportMatiere(LirePetitBoutiste<std::int32_t>(b.data()), m, e, typologie, genre);
    }
    case CM_DUPLIQUER_APPORT_MATIERE: {
      std::int32_t id = 0;
      if (!lecteur.Entier(id)) return false;
      TPositionSauvee garde(table);
      if (!AllerA(TIdentifiant(std::int32_t(valeur)))) return false;
      // The target's identifier belongs to the table of the source's genre, which is known only
      // once AllerA has made the source current.
      const TNumeroArticle e = element(ArticleCourant().Genre, id);
      return e.Valeur != 0 && DupliquerApportMatiere(e);
    }
    case CM_DUPLIQUER_APPORTS_MATIERES:
    case CM_SUPPRIMER_APPORTS_MATIERE_ELEMENT_DU_GENRE: {
      std::uint8_t genre = 0;
      std::span<const std::uint8_t> reserve;
      std::int32_t source = 0, cible = 0;
      // The genre is followed by three filler bytes, so the source identifier starts at offset 4
      // and, for a duplication only, the target's at 8.
      if (!lecteur.Octet(genre) || !lecteur.Octets(3, reserve) || !lecteur.Entier(source)) return false;
      if (code == CM_DUPLIQUER_APPORTS_MATIERES && !lecteur.Entier(cible)) return false;
      const TNumeroArticle s = element(genre, source);
      if (s.Valeur == 0) return false;
      if (code == CM_SUPPRIMER_APPORTS_MATIERE_ELEMENT_DU_GENRE) {
        SupprimerApportsMatiereElement(s, genre);
        return true;
      }
      const TNumeroArticle c = element(genre, cible);
      return c.Valeur != 0 && DupliquerApportsMatieres(genre, s, c);
    }
    case CM_MODIFIER_APPORT_MATIERE: {
      std::span<const std::uint8_t> forme;
      if (!lecteur.Octets(kTailleFormeApportMatiere, forme)) return false;
      A nouveau{};
      // Makes ApresDeserialisation read layout 2 whatever layout the open base has. It must be
      // cleared straight after the call, before any return, or stored records of an older base
      // would be read with the wrong offsets.
      formeCommande_ = true;
      const bool lu =
          Deserialiser(forme.data(), reinterpret_cast<std::uint8_t*>(&nouveau), TIdentifiant(), GM_Modification);
      formeCommande_ = false;
      if (!lu) return false;
      TPositionSauvee garde(table);
      return AllerA(TIdentifiant(std::int32_t(valeur))) && ModifierApportMatiereCourant(nouveau);
    }
    case CM_SUPPRIMER_TOUS_APPORTS_MATIERE:
      SupprimerListe(code, ApportsSi(table, [](const A&) { return true; }));
      return true;
    case CM_SUPPRIMER_APPORTS_MATIERE_DE_MATIERE: {
      std::int32_t id = 0;
      if (!lecteur.Entier(id)) return false;
      const TNumeroArticle m = matieres->ArticleMatiere(id);
      if (m.Valeur == 0) return false;
      SupprimerApportsMatiereDeMatiere(m);
      return true;
    }
  }
  return false;
}

// --- the upgrade of older bases

void TModuleApportMatiere::AffecterTypologieApportModuleCourant() {
  // Gives the current module contribution the typology of a matching course. The record and its
  // number are copied first, so later steps do not depend on where the table stands.
  TypeTableXi table = Table();
  const A a = ArticleCourant();
  const std::uint32_t courant = XiNumeroCourant(table);
  TModuleMatiere* matieres = ModuleMatiere();
  TModuleRessource* ressources = ModuleRessource();
  TModuleRelationCours* relations = ModuleRelationCours();
  TModuleCours* cours = ModuleCours();
  TModuleTypologieCours* typologies = ModuleTypologieCours();
  if (a.Genre != 2 || !matieres || !ressources || !relations || !cours || !typologies) return;
  const std::vector<TNumeroArticle> cursus = CursusElement(2, TNumeroArticle(a.Element));
  if (cursus.empty()) return;
  // Only the first cursus counts for a module related to several.
  const std::uint32_t premier = cursus.front().Valeur;
  // The first course of the subject given to a class or part of that cursus.
  std::int32_t typologieCours = -1;
  {
    TCurseurSauve gardeMatieres(matieres);
    if (!XiAccederArticle(matieres->Table(), a.Matiere)) return;
    matieres->ParcourirCoursMatiere([&] {
      bool duCursus = false;
      relations->ParcourirRelationsCours(cours->NumeroCourant(), [&] {
        const TArticleRelationCours& r = *reinterpret_cast<const TArticleRelationCours*>(relations->Table());
        // Only relations to a class or a part of one have a resource whose cursus can be compared.
        // Returning true from both walks stops them at the first match.
        if (r.Genre >= GR_Classe && r.Genre <= GR_PartieSansNom) {
          TArticleRessource res{};
          duCursus = XiLireArticle(ressources->Poignee(), r.Ressource, &res) && res.Cursus == premier;
        }
        return duCursus;
      });
      if (duCursus) typologieCours = cours->ArticleCourant().Typologie;
      return duCursus;
    });
  }
  if (typologieCours < 0) return;
  TNumeroArticle typologie{std::uint32_t(typologieCours)};
  const TNumeroArticle coursParDefaut = TypologieCours();
  if (typologie.Valeur == 0) typologie = coursParDefaut;
  if (typologies->EstTypologieAucun(typologie) && typologies->GenreTypologie(typologie) == ST_Aucune &&
      coursParDefaut.Valeur != 0) {
    TCurseurSauve garde(typologies);
    if (XiAccederArticle(typologies->Table(), coursParDefaut.Valeur))
      typologies->ModifierStructureTypologieCoursCourante(ST_Cours);
  }
  // The record is rewritten only if its typology really changes, and is made current again first.
  if (typologie.Valeur == a.Typologie || !XiAccederArticle(table, courant)) return;
  reinterpret_cast<A*>(table)->Typologie = typologie.Valeur;
  Reecrire();
}

// Each class or cursus contribution moves to a module of the same name, which is then linked to a
// cursus. For a class "3A" without cursus, a module "3A" and a cursus "3A" are found or created
// and linked, and the class joins that cursus.
void TModuleApportMatiere::ConvertirApportsMatiere() {
  TypeTableXi table = Table();
  auto* cursusTable = dynamic_cast<TModuleCursus*>(ModuleTableDuGenre(GT_Cursus));
  auto* modules = dynamic_cast<TModuleModule*>(ModuleTableDuGenre(GT_Modules));
  TModuleRessource* ressources = ModuleRessource();
  TModuleRelationCursusModule* relations = ModuleRelationCursusModule();
  if (!table || !cursusTable || !modules || !ressources || !relations || !cursusTable->Table() || !modules->Table())
    return;
  TPositionSauvee garde(table);
  // A module (and a cursus) of that name with an empty code, found or made.
  const auto trouverOuCreer = [](TModuleCursusModule& t, std::string_view nom, auto creer) {
    // The second search makes the newly created record current, so that NumeroCourant returns its
    // number.
    if (t.Chercher("", nom) || (creer() && t.Chercher("", nom))) return t.NumeroCourant();
    return TNumeroArticle();
  };
  const auto relier = [&](TNumeroArticle cursus, TNumeroArticle module) {
    // Several contributions can lead to the same pair, so an existing relation is kept rather than
    // doubled.
    for (TNumeroArticle n : relations->RelationsDuModule(module)) {
      TArticleRelationCursusModule rel{};
      if (XiLireArticle(relations->Poignee(), n.Valeur, &rel) && rel.Cursus == cursus.Valeur) return;
    }
    relations->CreerRelationCursusModule(cursus, module);
  };
  // The contribution becomes the module's; a duplicate, or no module, deletes it.
  const auto versModule = [&](std::uint32_t apport, TNumeroArticle module) {
    if (!XiAccederArticle(table, apport)) return false;
    if (module.Valeur != 0) {
      auto& a = *reinterpret_cast<A*>(table);
      a.Genre = 2;
      a.Element = module.Valeur;
      if (Reecrire()) return true;
      // After a refused rewrite the memory still holds the new genre and element; accessing the
      // record again brings back the stored one before it is deleted.
      XiAccederArticle(table, apport);
    }
    SupprimerCourant();
    return false;
  };
  // Classes go first, so when a class and its cursus lead to the same module with the same subject
  // and typology, the class contribution stays and the cursus one is deleted as a duplicate.
  for (std::uint8_t genre : {kGenreApportClasse, std::uint8_t(0)}) {
    const std::vector<TNumeroArticle> liste =
        ApportsSi(table, [genre](const A& a) { return a.Genre == genre; });
    for (TNumeroArticle n : liste) {
      A a{};
      if (!XiLireArticle(table, n.Valeur, &a)) continue;
      std::string nom;
      TArticleRessource classe{};
      if (genre == kGenreApportClasse) {
        if (!XiLireArticle(ressources->Poignee(), a.Element, &classe)) {
          versModule(n.Valeur, TNumeroArticle());
          continue;
        }
        // Classes of one cursus share the module named after it; a class without cursus gets one
        // under its own name.
        nom = classe.Cursus != 0 ? cursusTable->Libelle(TNumeroArticle(classe.Cursus)) : std::string(classe.Nom.Vue());
      } else {
        nom = cursusTable->Libelle(TNumeroArticle(a.Element));
      }
      TNumeroArticle module;
      {
        TCurseurSauve gardeModules(modules);
        module = trouverOuCreer(*modules, nom, [&] { return modules->CreerModule(nom); });
      }
      if (!versModule(n.Valeur, module)) continue;
      TNumeroArticle cursus;
      if (genre == 0) {
        // The local copy still names the old cursus, although the stored record now points to the
        // module.
        cursus = TNumeroArticle(a.Element);
      } else {
        TCurseurSauve gardeCursus(cursusTable);
        cursus = trouverOuCreer(*cursusTable, nom, [&] { return cursusTable->CreerCursus(nom, ""); });
      }
      if (cursus.Valeur == 0) continue;
      relier(cursus, module);
      // Attaching the class to its new cursus lets the typology pass below recognise its courses,
      // since that pass compares the cursus of the class with the module's first one.
      if (genre == kGenreApportClasse && classe.Cursus == 0) {
        TCurseurSauve gardeRessources(ressources);
        if (ressources->AllerARessource(TNumeroArticle(a.Element))) ressources->AffecterCursusRessource(cursus);
      }
    }
  }
  // A separate pass, because a typology can be found only once modules are linked and classes have
  // their cursus. The list is taken afresh to leave out deleted contributions.
  const std::vector<TNumeroArticle> tous = ApportsSi(table, [](const A&) { return true; });
  for (TNumeroArticle n : tous)
    if (XiAccederArticle(table, n.Valeur)) AffecterTypologieApportModuleCourant();
}

TModuleApportMatiere& InstallerModuleApportMatiere(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleApportMatiere>(contexte);
  TModuleApportMatiere& apports = *module;
  // Moving the pointer does not move the object, so the reference returned and captured below
  // stays valid until the module is reset.
  contexte.Modules[kGenreTableApportMatiere] = std::move(module);
  apports.EnregistrerExecuteur();
  // A deleted class of an older base takes its contributions along.
  if (auto* ressources = ModulePlanning<TModuleRessource>(contexte, GT_Ressources))
    ressources->AjouterCascadeSuppression(kGenreTableApportMatiere, [&apports](TNumeroArticle r) {
      if (apports.Table()) apports.SupprimerApportsMatiereElement(r, kGenreApportClasse);
    });
  return apports;
}

// The cascade and the executor both refer to the module, so they are withdrawn before reset
// destroys it.
void RetirerModuleApportMatiere(TContextePlanning& contexte) {
  if (auto* ressources = ModulePlanning<TModuleRessource>(contexte, GT_Ressources))
    ressources->RetirerCascadeSuppression(kGenreTableApportMatiere);
  contexte.Commandes.EnregistrerExecuteur(MC_ApportMatiere, nullptr);
  contexte.Modules[kGenreTableApportMatiere].reset();
}

TModuleApportMatiere* ModuleApportMatiere() {
  return ModulePlanning<TModuleApportMatiere>(kGenreTableApportMatiere);
}
