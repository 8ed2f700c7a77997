/*
 * Keeps the table that places an element in a sub-family of a family, where the family's kind
 * decides which other table the element's number points into. Records hold record numbers and the
 * file form holds identifiers, with two converters translating between them. A request enters
 * through the executor, which resolves its identifiers and checks rights before calling the
 * methods that create or delete. The walks collect record numbers first and visit them afterwards,
 * so their actions may delete. Installation hooks the module into the neighbouring tables, and its
 * destructor unhooks it.
 */
#include "planning/tables/RelationFamille.h"

#include <algorithm>
#include <cstring>

#include "kernel/values/Comparaisons.h"
#include "kernel/values/Version.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/LecteurParametres.h"
#include "planning/tables/Eleve.h"
#include "planning/tables/Famille.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/SousFamille.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

using A = TArticleRelationFamille;

// These numbers are handed to the searches as they stand, so they must agree with the entries of
// d.Cles below.
enum : std::int32_t { CleElement = 1, CleFamilleElement = 2, CleSousFamille = 3, CleIdentifiant = 4 };

TDescriptionTable Construire() {
  TDescriptionTable d;
  d.Nom = "RelationFamille";
  d.Module = MC_RelationFamille;
  d.Genre = kGenreTableRelationFamille;
  d.Extension = ".RFM";
  d.TailleArticle = sizeof(A);
  d.NombreCles = 4;
  d.CleIdentifiant = CleIdentifiant;
  // Deleted in record-number order.
  d.CleParcours = 0;
  // The three links are record numbers, compared as unsigned values. A field left at 0 in a search
  // record therefore sorts before every real number, which is what the prefix searches of
  // Collecter rest on.
  const TSegmentXi element{offsetof(A, Element), 4, &ComparerCardinaux};
  const TSegmentXi famille{offsetof(A, Famille), 4, &ComparerCardinaux};
  const TSegmentXi sousFamille{offsetof(A, SousFamille), 4, &ComparerCardinaux};
  // The order of the segments decides which walks are possible. Leading with the element finds all
  // the relations of one element; family then element answers whether the element is already in
  // that family; family then sub-family serves both the walk of a whole family and that of one
  // sub-family. Reordering the segments would cut those walks short, since they stop at the first
  // record that no longer matches.
  d.Cles = {
      {CleElement, true, {element, famille, sousFamille}},
      {CleFamilleElement, false, {famille, element}},
      {CleSousFamille, false, {famille, sousFamille}},
      {CleIdentifiant, false, {{offsetof(A, Identifiant), 4, &ComparerEntiers}}},
  };
  // The element's, the family's and the sub-family's identifiers: the
  // converters below, since the element's table depends on the family.
  d.Dispositions = {{{0, 0, 0, 0}, kTailleFormeRelationFamille, {}}};
  d.Commandes = {{0x0000, TGenreCommande::ParDefaut}};
  return d;
}

// The table kind an identifier list of that family kind names.
std::uint8_t GenreTableListe(std::uint8_t genreFamille) { return GenreTableElementFamille(genreFamille); }

}  // namespace

// Kinds without a table of their own fall to the resources, and so does the 0xFF that GenreFamille
// gives for an unknown family. A caller that must tell the two apart has to test the family first.
std::uint8_t GenreTableElementFamille(std::uint8_t genreFamille) {
  switch (genreFamille) {
    case 0: return GT_Matieres;
    case 3: return GT_Eleves;
    case 5: return GT_Cursus;
    case 6: return GT_Modules;
    default: return GT_Ressources;
  }
}

// Built at the first call and kept for the whole run, so the reference handed to the module stays
// valid.
const TDescriptionTable& DescriptionRelationFamille() {
  static const TDescriptionTable description = Construire();
  return description;
}

TModuleTable* TModuleRelationFamille::ModuleDeTable(std::uint8_t genreTable) const {
  return ModulePlanning<TModuleTable>(Contexte(), genreTable);
}

TModuleTable* TModuleRelationFamille::ModuleDuGenre(std::uint8_t genreFamille) const {
  return ModuleDeTable(GenreTableElementFamille(genreFamille));
}

// Answers 0xFF when the family is 0, is gone or has no table to be read from; that value equals
// none of the family kinds handled here.
std::uint8_t TModuleRelationFamille::GenreFamille(TNumeroArticle famille) const {
  TModuleTable* familles = ModuleDeTable(GT_Familles);
  if (!familles || !familles->Table() || famille.Valeur == 0 || !XiArticleExiste(familles->Table(), famille.Valeur))
    return 0xFF;
  TArticleFamille a;
  XiLireArticle(familles->Table(), famille.Valeur, &a);
  return a.Genre;
}

// --- converters

bool TModuleRelationFamille::ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article,
                                                  TypeGenreModif) const {
  // The form holds three little-endian 32-bit identifiers: the element at 0, the family at 4, the
  // sub-family at 8. They are not resolved in that order, because the element's identifier means
  // nothing until the family's kind has told which table to search.
  auto* a = reinterpret_cast<A*>(article);
  TModuleTable* familles = ModuleDeTable(GT_Familles);
  TModuleTable* sousFamilles = ModuleDeTable(GT_SousFamilles);
  if (!familles || !sousFamilles) return false;
  const TNumeroArticle famille = familles->Numero(TIdentifiant(LirePetitBoutiste<std::int32_t>(formeFichier + 4)));
  const TNumeroArticle sousFamille =
      sousFamilles->Numero(TIdentifiant(LirePetitBoutiste<std::int32_t>(formeFichier + 8)));
  if (famille.Valeur == 0 || sousFamille.Valeur == 0) return false;
  const std::uint8_t genre = GenreFamille(famille);
  TNumeroArticle element;
  // The subjects' relations of the oldest bases named no subject: read
  // without one, they go after the reading.
  if (!(genre == 0 && VersionInferieureA(GlobalesBase().VersionBaseCourante, {2, 0, 19}))) {
    // In every other case the element must be known: an identifier that resolves to 0 refuses the
    // relation. A 0 written in the record is thus left to the old subjects' relations, and
    // ApresLecture recognises them by it.
    TModuleTable* elements = ModuleDuGenre(genre);
    if (!elements) return false;
    element = elements->Numero(TIdentifiant(LirePetitBoutiste<std::int32_t>(formeFichier)));
    if (element.Valeur == 0) return false;
  }
  a->Element = element.Valeur;
  a->Famille = famille.Valeur;
  a->SousFamille = sousFamille.Valeur;
  return true;
}

bool TModuleRelationFamille::ApresSerialisation(const std::uint8_t* article, std::uint8_t* formeFichier,
                                                TypeGenreModif) const {
  // The mirror of the reading, with the same three offsets. A link whose table is absent is
  // written as 0 and the form is still accepted, whereas the reading refuses a family or
  // sub-family it cannot resolve.
  const auto* a = reinterpret_cast<const A*>(article);
  TModuleTable* familles = ModuleDeTable(GT_Familles);
  TModuleTable* sousFamilles = ModuleDeTable(GT_SousFamilles);
  TModuleTable* elements = ModuleDuGenre(GenreFamille(TNumeroArticle(a->Famille)));
  const TIdentifiant element = elements && a->Element != 0 ? elements->Identifiant(TNumeroArticle(a->Element))
                                                           : TIdentifiant();
  EcrirePetitBoutiste<std::int32_t>(formeFichier, element.Valeur);
  EcrirePetitBoutiste<std::int32_t>(formeFichier + 4,
                                    familles ? familles->Identifiant(TNumeroArticle(a->Famille)).Valeur : 0);
  EcrirePetitBoutiste<std::int32_t>(
      formeFichier + 8, sousFamilles ? sousFamilles->Identifiant(TNumeroArticle(a->SousFamille)).Valeur : 0);
  return true;
}

// --- walks

namespace {

// The relations from the first at or after the key a blank record with
// `debut`'s values holds, while `dedans` holds; the cursor kept.
std::vector<TNumeroArticle> Collecter(TypeTableXi table, std::int32_t cle, const std::function<void(A&)>& debut,
                                      const std::function<bool(const A&)>& dedans) {
  std::vector<TNumeroArticle> numeros;
  if (!table) return numeros;
  // The table pointer is also its record buffer, and the search reads its key from there. The
  // position has to be saved before the buffer is overwritten, or the caller's current record
  // would be lost.
  TPositionSauvee garde(table);
  A a{};
  debut(a);
  std::memcpy(table, &a, sizeof a);
  // The search may stop on a later key when the exact one is absent, so even the first record goes
  // through `dedans`. Example with the family and sub-family key: starting from family 7,
  // sub-family 0, the walk takes (7, 3) and (7, 9) and ends at (8, 1).
  bool present = XiRechercher(table, cle) > 0 && (StatutXi == 1 || StatutXi == 2);
  while (present) {
    std::memcpy(&a, table, sizeof a);
    if (!dedans(a)) break;
    numeros.push_back(TNumeroArticle(XiNumeroCourant(table)));
    present = XiAccederAuSuivant(table, cle);
  }
  return numeros;
}

// Each listed relation that is still there made current until the action
// answers True; the cursor kept.
bool Visiter(TypeTableXi table, const std::vector<TNumeroArticle>& numeros, const std::function<bool()>& action) {
  if (!table) return false;
  // The numbers were taken beforehand, so the action may delete the current relation or others of
  // the list: a number that can no longer be reached is passed over. An action answering False
  // goes on to the next one.
  TPositionSauvee garde(table);
  for (TNumeroArticle n : numeros)
    if (XiAccederArticle(table, n.Valeur) && action()) return true;
  return false;
}

}  // namespace

bool TModuleRelationFamille::ParcourirRelationsFamilleCourante(TNumeroArticle famille,
                                                               const std::function<bool()>& action) {
  // The sub-family is left at 0 in the search record, which places the start before the first
  // sub-family of the family; only the family is then compared, so all its sub-families are
  // covered.
  return Visiter(Table(),
                 Collecter(
                     Table(), CleSousFamille, [&](A& a) { a.Famille = famille.Valeur; },
                     [&](const A& a) { return a.Famille == famille.Valeur; }),
                 action);
}

bool TModuleRelationFamille::ParcourirRelationsSousFamille(TNumeroArticle famille, TNumeroArticle sousFamille,
                                                           const std::function<bool()>& action) {
  return Visiter(Table(),
                 Collecter(
                     Table(), CleSousFamille,
                     [&](A& a) {
                       a.Famille = famille.Valeur;
                       a.SousFamille = sousFamille.Valeur;
                     },
                     [&](const A& a) { return a.Famille == famille.Valeur && a.SousFamille == sousFamille.Valeur; }),
                 action);
}

bool TModuleRelationFamille::ParcourirRelationsFamilleElement(std::uint8_t genre, TNumeroArticle element,
                                                              const std::function<bool()>& action) {
  // Record numbers are unique only within their own table: student 12 and module 12 share the same
  // key value here. The list may therefore mix relations of several kinds, and the family's kind,
  // looked up for each one during the visit, keeps those that were asked for.
  const auto relations = Collecter(
      Table(), CleElement, [&](A& a) { a.Element = element.Valeur; },
      [&](const A& a) { return a.Element == element.Valeur; });
  return Visiter(Table(), relations, [&] { return GenreFamille(TNumeroArticle(ArticleCourant().Famille)) == genre && action(); });
}

// Returns a list sorted by record number, detached from the table, so the caller may insert or
// delete while going through it.
std::vector<TNumeroArticle> TModuleRelationFamille::RelationsFamilleDuGenre(std::uint8_t genre) {
  std::vector<TNumeroArticle> numeros;
  Parcourir([&] {
    if (GenreFamille(TNumeroArticle(ArticleCourant().Famille)) == genre) numeros.push_back(NumeroCourant());
    return false;
  });
  std::sort(numeros.begin(), numeros.end(), [](TNumeroArticle a, TNumeroArticle b) { return a.Valeur < b.Valeur; });
  return numeros;
}

// --- changes

bool TModuleRelationFamille::CreerRelationFamille(TNumeroArticle sousFamille, TNumeroArticle element) {
  TypeTableXi table = Table();
  TModuleTable* sousFamilles = ModuleDeTable(GT_SousFamilles);
  if (!table || !sousFamilles || !sousFamilles->Table() || !XiArticleExiste(sousFamilles->Table(), sousFamille.Valeur))
    return false;
  // The family is read from the sub-family's record and not asked of the caller, so the two links
  // of a new relation agree. Rights are not looked at here: the executor does that before calling.
  TArticleSousFamille sf;
  XiLireArticle(sousFamilles->Table(), sousFamille.Valeur, &sf);
  const TNumeroArticle famille(sf.Famille);
  // An element has one relation in a family.
  if (!Collecter(
           table, CleFamilleElement,
           [&](A& a) {
             a.Famille = famille.Valeur;
             a.Element = element.Valeur;
           },
           [&](const A& a) { return a.Famille == famille.Valeur && a.Element == element.Valeur; })
           .empty())
    return false;
  // Reached only when the element has no relation in any sub-family of the family. With
  // sub-families 10 and 11 in family 4, an element already in 10 is refused for 11: moving it
  // means deleting the first relation before creating the second.
  TCommandeEnCours enCours(CM_CREER_RELATION_FAMILLE);
  A a{};
  a.Element = element.Valeur;
  a.Famille = famille.Valeur;
  a.SousFamille = sousFamille.Valeur;
  // The buffer is filled after the duplicate test, since that test uses the same buffer for its
  // search and then puts the former position back.
  std::memcpy(table, &a, sizeof a);
  return InsererTampon(CM_CREER_RELATION_FAMILLE);
}

// `rang` counts the sub-families of the family from 1, and 0 is taken as 1. An element that is
// gone, already placed in the family, or without a sub-family at that rank is passed over without
// stopping the others, so True means the list was gone through, not that each relation was
// created. An empty list ends at once, with no reply sent from here.
bool TModuleRelationFamille::CreerRelationsFamilleDuTableau(std::span<const TNumeroArticle> elements,
                                                            TNumeroArticle famille, std::uint32_t rang,
                                                            std::uint8_t genre) {
  if (elements.empty()) return true;
  auto* sousFamilles = dynamic_cast<TModuleSousFamille*>(ModuleDeTable(GT_SousFamilles));
  TCommandeEnCours enCours(CM_CREER_RELATIONFAMILLE_DU_TABLEAU_RESSOURCES);
  TModuleTable* modElements = genre <= 6 ? ModuleDuGenre(genre) : nullptr;
  for (TNumeroArticle element : elements) {
    if (!modElements || !modElements->Table() || !XiArticleExiste(modElements->Table(), element.Valeur)) continue;
    if (!sousFamilles || !sousFamilles->Table()) continue;
    TNumeroArticle sousFamille;
    {
      // The search for the sub-family moves that table's cursor; the inner block puts it back
      // before the relation is created.
      TPositionSauvee garde(sousFamilles->Table());
      if (sousFamilles->AllerANiemeSousFamille(std::max<std::uint32_t>(rang, 1), famille))
        sousFamille = sousFamilles->NumeroCourant();
    }
    if (sousFamille.Valeur != 0) CreerRelationFamille(sousFamille, element);
  }
  // The list handed back is empty by then.
  RepondreRequete(CM_CREER_RELATIONFAMILLE_DU_TABLEAU_RESSOURCES, 1,
                  ::EmballerIdentifiants(std::vector<TIdentifiant>{}), false);
  return true;
}

bool TModuleRelationFamille::SupprimerRelationFamilleCourante() {
  TCommandeEnCours enCours(CM_SUPPRIMER_RELATION_FAMILLE);
  return Effacer();
}

// True says that the relation existed. The guard gives the caller its current record back, so
// deletions by number can be chained from inside another walk.
bool TModuleRelationFamille::SupprimerRelationFamilleNumero(TNumeroArticle relation) {
  TypeTableXi table = Table();
  if (!table || relation.Valeur == 0 || !XiArticleExiste(table, relation.Valeur)) return false;
  TPositionSauvee garde(table);
  XiAccederArticle(table, relation.Valeur);
  SupprimerRelationFamilleCourante();
  return true;
}

void TModuleRelationFamille::SupprimerRelationsFamilleListe(std::span<const TNumeroArticle> relations) {
  for (TNumeroArticle r : relations) SupprimerRelationFamilleNumero(r);
}

// The kind is needed beside the element because the same record number may stand for an element of
// another table, whose relations must stay.
void TModuleRelationFamille::SupprimerRelationsFamilleElement(TNumeroArticle element, std::uint8_t genre) {
  TCommandeEnCours enCours(CM_SUPPRIMER_RELATIONS_FAMILLE_ELEMENT_DU_GENRE);
  ParcourirRelationsFamilleElement(genre, element, [&] {
    SupprimerRelationFamilleCourante();
    return false;
  });
}

void TModuleRelationFamille::SupprimerRelationsSousFamille(TNumeroArticle famille, TNumeroArticle sousFamille) {
  ParcourirRelationsSousFamille(famille, sousFamille, [&] {
    SupprimerRelationFamilleCourante();
    return false;
  });
}

// An empty list returns before the command is opened, so this method sends a reply only when there
// was something to go through.
bool TModuleRelationFamille::SupprimerRelationsFamilleTableau(std::span<const TNumeroArticle> relations) {
  if (relations.empty()) return true;
  TCommandeEnCours enCours(CM_SUPPRIMER_RELATIONFAMILLE_TABLEAU);
  SupprimerRelationsFamilleListe(relations);
  RepondreRequete(CM_SUPPRIMER_RELATIONFAMILLE_TABLEAU, 1, ::EmballerIdentifiants(std::vector<TIdentifiant>{}),
                  false);
  return true;
}

// Rights are checked for each relation, not once for the request: those of elements the user may
// not change stay in place, and the answer is still True.
bool TModuleRelationFamille::SupprimerToutesRelationsFamille() {
  TCommandeEnCours enCours(CM_SUPPRIMER_TOUTES_RELATIONS_FAMILLE);
  Parcourir([&] {
    if (DroitElement(GenreFamille(TNumeroArticle(ArticleCourant().Famille)), TNumeroArticle(ArticleCourant().Element)))
      SupprimerRelationFamilleCourante();
    return false;
  });
  return true;
}

void TModuleRelationFamille::PropagerRelationsFamilleClasses() {
  TypeTableXi table = Table();
  auto* ressources = dynamic_cast<TModuleRessource*>(ModuleDeTable(GT_Ressources));
  if (!table || !ressources) return;
  // The parts of a class: given, or the resources related to it.
  auto* entre = dynamic_cast<TModuleRelationRessource*>(ModuleDeTable(GT_RelationsRessources));
  // PartiesDeClasse, when set, replaces the search altogether. Otherwise the resource table is
  // moved onto the class and its linked resources are filtered by kind; the guard restores that
  // cursor, and a class that cannot be reached yields no parts.
  const auto parties = [&](TNumeroArticle classe) {
    if (PartiesDeClasse) return PartiesDeClasse(classe);
    std::vector<TNumeroArticle> liees;
    if (!entre) return liees;
    TPositionSauvee garde(ressources->Table());
    if (!ressources->AllerARessource(classe)) return liees;
    entre->ParcourirRessourcesLiees(false, [&] {
      if (EstPartie(ressources->ArticleCourant().Genre)) liees.push_back(ressources->NumeroCourant());
      return false;
    });
    return liees;
  };
  // Gathered before the loop because the loop inserts into the same table; the relations it adds
  // are not visited in turn.
  for (TNumeroArticle relation : RelationsFamilleDuGenre(2)) {
    TPositionSauvee garde(table);
    if (!XiAccederArticle(table, relation.Valeur)) continue;
    // A copy, not a reference: the searches and the insertion below overwrite the buffer that
    // ArticleCourant reads.
    const A modele = ArticleCourant();
    if (ressources->GenreRessource(TNumeroArticle(modele.Element)) != GR_Classe) continue;
    for (TNumeroArticle partie : parties(TNumeroArticle(modele.Element))) {
      // A part already placed anywhere in the family keeps its place, whatever the sub-family.
      // Take class 20 in family 5, sub-family 9, with parts 31 and 32, where 31 is already in
      // sub-family 8 of family 5: only 32 is added, in sub-family 9. A second pass would find both
      // placed and add nothing.
      const bool dejaRangee = !Collecter(
                                   table, CleFamilleElement,
                                   [&](A& a) {
                                     a.Famille = modele.Famille;
                                     a.Element = partie.Valeur;
                                   },
                                   [&](const A& a) { return a.Famille == modele.Famille && a.Element == partie.Valeur; })
                                   .empty();
      if (dejaRangee) continue;
      // A copy of its own: with the identifier it copied, the next change of
      // either would write over the other's slot of the file.
      A copie = modele;
      copie.Identifiant = 0;
      copie.Element = partie.Valeur;
      std::memcpy(table, &copie, sizeof copie);
      XiInserer(table);
    }
  }
}

// Needs the neighbouring tables to be filled already, since the propagation looks up families and
// resources. The relations without an element are listed during the walk and deleted after it. A
// base at 2.0.18 goes through both steps, while one at 6.0.6 skips the propagation.
void TModuleRelationFamille::ApresLecture() {
  std::vector<TNumeroArticle> sansElement;
  Parcourir([&] {
    if (ArticleCourant().Element == 0) sansElement.push_back(NumeroCourant());
    return false;
  });
  SupprimerRelationsFamilleListe(sansElement);
  if (VersionInferieureA(GlobalesBase().VersionBaseCourante, {6, 0, 6})) PropagerRelationsFamilleClasses();
}

// --- the sub-families' view

TNumeroArticle TModuleRelationFamille::TReferencesSousFamilles::NumeroFamille(TIdentifiant identifiant) {
  TModuleTable* familles = relations_.ModuleDeTable(GT_Familles);
  return familles ? familles->Numero(identifiant) : TNumeroArticle();
}

TIdentifiant TModuleRelationFamille::TReferencesSousFamilles::IdentifiantFamille(TNumeroArticle famille) {
  TModuleTable* familles = relations_.ModuleDeTable(GT_Familles);
  return familles ? familles->Identifiant(famille) : TIdentifiant();
}

std::string TModuleRelationFamille::TReferencesSousFamilles::NomFamille(TNumeroArticle famille) {
  TModuleTable* familles = relations_.ModuleDeTable(GT_Familles);
  if (!familles || !familles->Table() || famille.Valeur == 0 || !XiArticleExiste(familles->Table(), famille.Valeur))
    return {};
  TArticleFamille a;
  XiLireArticle(familles->Table(), famille.Valeur, &a);
  return std::string(a.Nom.Vue());
}

TNumeroArticle TModuleRelationFamille::TReferencesSousFamilles::FamilleCFA() {
  auto* familles = dynamic_cast<TModuleFamille*>(relations_.ModuleDeTable(GT_Familles));
  if (!familles || !familles->Table()) return TNumeroArticle();
  // The search by name moves the families' cursor. The number is read while the found family is
  // still current, and the guard then restores the position on return.
  TPositionSauvee garde(familles->Table());
  return familles->ChercherFamille(0, "CFA") ? familles->NumeroCourant() : TNumeroArticle();
}

bool TModuleRelationFamille::TReferencesSousFamilles::ActivationCFA() {
  return relations_.Contexte().Parametres.ActivationCFA;
}

// --- rights

bool TModuleRelationFamille::DroitElement(std::uint8_t genreFamille, TNumeroArticle element) const {
  // Subjects, students, cursus and modules have one right each; the
  // resources' families go by the element's own genre (a part of a class in
  // a family of classes asks the parts' right).
  switch (genreFamille) {
    case 0:
    case 3:
    case 5:
    case 6:
      return DroitSurFamille(DroitsUtilisateurConnecte(), genreFamille);
    default:
      break;
  }
  auto* ressources = dynamic_cast<TModuleRessource*>(ModuleDeTable(GT_Ressources));
  // Also reached for a family of unknown kind. Without the resource table no right can be
  // established, and the answer is False.
  return ressources && DroitSurGenre(ressources->GenreRessource(element), TActionDroit::Modifier);
}

bool TModuleRelationFamille::TReferencesCursusModules::CursusUtilise(TNumeroArticle cursus) {
  auto* ressources = dynamic_cast<TModuleRessource*>(relations_.ModuleDeTable(GT_Ressources));
  // Cursus 0 is turned away first: a class whose Cursus field is 0 would otherwise match it and
  // make it look used.
  if (!ressources || !ressources->Table() || cursus.Valeur == 0) return false;
  return ressources->ParcourirRessourcesDuGenre(
      GR_Classe, [&] { return ressources->ArticleCourant().Cursus == cursus.Valeur; });
}

// --- the executor

bool TModuleRelationFamille::ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur,
                                                   TLecteurParametres& lecteur) {
  // Each case follows the same order: read the parameters in their sequence, resolve identifiers
  // to record numbers, check the right, then change. `valeur` serves only the deletion of a single
  // relation, where it is the relation's identifier. A False covers malformed parameters, an
  // unknown record and a missing right alike.
  TypeTableXi table = Table();
  TModuleTable* familles = ModuleDeTable(GT_Familles);
  TModuleTable* sousFamilles = ModuleDeTable(GT_SousFamilles);
  if (!table || !familles || !sousFamilles) return false;
  switch (code) {
    case CM_CREER_RELATION_FAMILLE: {
      std::int32_t idElement = 0, idSousFamille = 0;
      if (!lecteur.Entier(idElement) || !lecteur.Entier(idSousFamille)) return false;
      const TNumeroArticle sousFamille = sousFamilles->Numero(TIdentifiant(idSousFamille));
      if (sousFamille.Valeur == 0) return false;
      TArticleSousFamille sf;
      XiLireArticle(sousFamilles->Table(), sousFamille.Valeur, &sf);
      // As in the reading of the file, the sub-family leads to the family, whose kind tells in
      // which table the element's identifier is to be looked up.
      const std::uint8_t genre = GenreFamille(TNumeroArticle(sf.Famille));
      TModuleTable* elements = ModuleDuGenre(genre);
      const TNumeroArticle element = elements ? elements->Numero(TIdentifiant(idElement)) : TNumeroArticle();
      if (element.Valeur == 0 || !DroitElement(genre, element)) return false;
      return CreerRelationFamille(sousFamille, element);
    }
    case CM_CREER_RELATIONFAMILLE_DU_TABLEAU_RESSOURCES: {
      std::int32_t rang = 0, idFamille = 0;
      std::uint8_t genre = 0;
      std::span<const std::uint8_t> reserve;
      std::vector<TIdentifiant> identifiants;
      // The three bytes after the kind are read and dropped; they fill its single byte up to four,
      // and skipping them would shift the list that follows.
      if (!lecteur.Entier(rang) || !lecteur.Entier(idFamille) || !lecteur.Octet(genre) || !lecteur.Octets(3, reserve) ||
          !lecteur.Identifiants(identifiants))
        return false;
      std::vector<TNumeroArticle> elements;
      // Elements the user may not change are left out one by one instead of failing the request. A
      // kind above 6 leaves the list empty, and the creation then has nothing to do.
      if (TModuleTable* modElements = genre <= 6 ? ModuleDeTable(GenreTableListe(genre)) : nullptr)
        for (TNumeroArticle e : modElements->Numeros(identifiants))
          if (DroitElement(genre, e)) elements.push_back(e);
      const TNumeroArticle famille = familles->Numero(TIdentifiant(idFamille));
      if (famille.Valeur == 0) return false;
      // The rank is raised to 0 before the conversion: -1 would otherwise become 4294967295,
      // whereas here it ends as the first sub-family.
      return CreerRelationsFamilleDuTableau(elements, famille, std::uint32_t(std::max(rang, 0)), genre);
    }
    case CM_SUPPRIMER_RELATION_FAMILLE: {
      TPositionSauvee garde(table);
      if (!AllerA(TIdentifiant(std::int32_t(valeur)))) return false;
      // The cursor has been moved onto the relation by its identifier; the right is judged on this
      // record, and the same current record is then deleted.
      const A a = ArticleCourant();
      if (!DroitElement(GenreFamille(TNumeroArticle(a.Famille)), TNumeroArticle(a.Element))) return false;
      SupprimerRelationFamilleCourante();
      return true;
    }
    case CM_SUPPRIMER_TOUTES_RELATIONS_FAMILLE:
      return SupprimerToutesRelationsFamille();
    case CM_SUPPRIMER_RELATIONS_FAMILLE_ELEMENT_DU_GENRE: {
      std::uint8_t genre = 0;
      std::span<const std::uint8_t> reserve;
      std::int32_t idElement = 0;
      if (!lecteur.Octet(genre) || !lecteur.Octets(3, reserve) || !lecteur.Entier(idElement)) return false;
      TModuleTable* elements = ModuleDuGenre(genre);
      const TNumeroArticle element = elements ? elements->Numero(TIdentifiant(idElement)) : TNumeroArticle();
      if (element.Valeur == 0 || !DroitElement(genre, element)) return false;
      SupprimerRelationsFamilleElement(element, genre);
      return true;
    }
    case CM_SUPPRIMER_RELATIONFAMILLE_TABLEAU: {
      std::vector<TIdentifiant> identifiants;
      if (!lecteur.Identifiants(identifiants)) return false;
      std::vector<TNumeroArticle> relations;
      // Each relation is judged on a copy of its own record, and only those the user may change
      // are passed on.
      for (TNumeroArticle r : Numeros(identifiants)) {
        A a;
        XiLireArticle(table, r.Valeur, &a);
        if (DroitElement(GenreFamille(TNumeroArticle(a.Famille)), TNumeroArticle(a.Element))) relations.push_back(r);
      }
      return SupprimerRelationsFamilleTableau(relations);
    }
  }
  return false;
}

TModuleRelationFamille& InstallerModuleRelationFamille(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleRelationFamille>(contexte);
  TModuleRelationFamille& relations = *module;
  // The context takes ownership. The reference taken just before stays valid, because moving the
  // pointer does not move the module. The neighbours are hooked only if they are already in the
  // context, so they have to be installed first.
  contexte.Modules[kGenreTableRelationFamille] = std::move(module);
  relations.EnregistrerExecuteur();
  if (auto* eleves = ModulePlanning<TModuleEleve>(contexte, GT_Eleves))
    eleves->SupprimerRelationsFamille = [&relations](TNumeroArticle e) {
      relations.SupprimerRelationsFamilleElement(e, kGenreFamilleEleves);
    };
  // The resources give the kind first and the element second; the method takes them the other way
  // round.
  if (auto* ressources = ModulePlanning<TModuleRessource>(contexte, GT_Ressources))
    ressources->SupprimerRelationsFamilleElement = [&relations](std::uint8_t genre, TNumeroArticle e) {
      relations.SupprimerRelationsFamilleElement(e, genre);
    };
  // A view already given by someone else is left in place, here and for the cursus and modules
  // below.
  if (auto* sousFamilles = ModulePlanning<TModuleSousFamille>(contexte, GT_SousFamilles);
      sousFamilles && !sousFamilles->References)
    sousFamilles->References = &relations.ReferencesSousFamilles();
  for (std::uint8_t genre : {GT_Cursus, GT_Modules})
    if (auto* elements = ModulePlanning<TModuleCursusModule>(contexte, genre);
        elements && !elements->References)
      elements->References = &relations.ReferencesCursusModules();
  return relations;
}

// The hooks capture this module by reference and would dangle after it, so they are emptied here.
// The References pointers are cleared only when they still point to this module's own views, which
// spares one set by another owner. The context must still be usable at this point, as the
// neighbours are found through it.
TModuleRelationFamille::~TModuleRelationFamille() {
  if (auto* eleves = ModulePlanning<TModuleEleve>(Contexte(), GT_Eleves))
    eleves->SupprimerRelationsFamille = nullptr;
  if (auto* ressources = ModulePlanning<TModuleRessource>(Contexte(), GT_Ressources))
    ressources->SupprimerRelationsFamilleElement = nullptr;
  if (auto* sousFamilles = ModulePlanning<TModuleSousFamille>(Contexte(), GT_SousFamilles);
      sousFamilles && sousFamilles->References == &referencesSousFamilles_)
    sousFamilles->References = nullptr;
  for (std::uint8_t genre : {GT_Cursus, GT_Modules})
    if (auto* elements = ModulePlanning<TModuleCursusModule>(Contexte(), genre);
        elements && elements->References == &referencesCursusModules_)
      elements->References = nullptr;
}

TModuleRelationFamille* ModuleRelationFamille() {
  return ModulePlanning<TModuleRelationFamille>(kGenreTableRelationFamille);
}
