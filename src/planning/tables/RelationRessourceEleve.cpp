/*
 * Keeps the table that ties students to classes and parts of classes, and carries each change
 * through to what depends on it. A walk first collects record numbers along a key, then visits
 * them, so an action may delete relations while it runs. Making or removing a relation stores the
 * resource's new head count, then recounts the groups that hold it; removal also loosens or
 * deletes links between parts that no other student justifies. Attachments, groups and links are
 * reached through the Liees interface, whose table-backed form is defined here and plugged in at
 * installation. Commands arrive at the executor, which decodes the parameters, checks the rights
 * and calls the matching change.
 */
#include "planning/tables/RelationRessourceEleve.h"

#include <algorithm>
#include <cstring>

#include "kernel/values/Comparaisons.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/LecteurParametres.h"
#include "planning/tables/Eleve.h"
#include "planning/tables/LiensPartie.h"
#include "planning/tables/Partition.h"
#include "planning/tables/RecalculRessources.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/Ressource.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

using A = TArticleRelationRessourceEleve;

// These values are indexes into the Champs list of the description, so both must keep the same
// order: {4, ChampRessource} in the file layout means that Champs[1] is stored at byte 4.
enum : std::uint8_t { ChampGenre, ChampRessource, ChampEleve };

// The numbers passed to the Xi search and next-record calls. They must match the numbers given to
// the keys in Construire.
enum : std::int32_t { CleNumero = 1, CleRessource = 2, CleEleve = 3, CleGenreEleve = 4 };

TDescriptionTable Construire() {
  TDescriptionTable d;
  d.Nom = "RelationRessourceEleve";
  d.Module = MC_RelationRessourceEleve;
  d.Genre = kGenreTableRelationRessourceEleve;
  d.Extension = ".RRE";
  d.TailleArticle = sizeof(A);
  d.NombreCles = 4;
  d.CleIdentifiant = CleNumero;
  d.Champs = {
      {offsetof(A, Genre), TGenreChamp::Octet},
      {offsetof(A, Ressource), TGenreChamp::Reference, 0, GT_Ressources},
      {offsetof(A, Eleve), TGenreChamp::Reference, 0, GT_Eleves},
  };
  // The order of the segments decides which walks are possible, because Collecter can only follow
  // a leading part of a key. Student, genre, resource serves both all the relations of a student
  // and those of one genre; genre, resource, student serves the students of a resource.
  const TSegmentXi genre{offsetof(A, Genre), 1, &ComparerOctets};
  const TSegmentXi ressource{offsetof(A, Ressource), 4, &ComparerCardinaux};
  const TSegmentXi eleve{offsetof(A, Eleve), 4, &ComparerCardinaux};
  d.Cles = {
      {CleNumero, false, {{offsetof(A, Identifiant), 4, &ComparerEntiers}}},
      {CleRessource, true, {genre, ressource, eleve}},
      {CleEleve, false, {eleve, genre, ressource}},
      {CleGenreEleve, false, {genre, eleve}},
  };
  // Genre, 3 reserved bytes, the resource's and the student's identifiers.
  d.Dispositions = {{{0, 0, 0, 0}, kTailleFormeRelationRessourceEleve,
                     {{0, ChampGenre}, {4, ChampRessource}, {8, ChampEleve}}}};
  d.Commandes = {{0x0000, TGenreCommande::ParDefaut}};
  return d;
}

// A range test, so it relies on the part genres following the class genre without a gap. The value
// 0xFF, used here when no genre can be found, lies outside the range and is refused.
constexpr bool EstClasseOuPartie(std::uint8_t genre) { return genre >= GR_Classe && genre <= GR_PartieSansNom; }

std::vector<std::uint8_t> ListeVide() { return ::EmballerIdentifiants(std::vector<TIdentifiant>{}); }

// The attachments, the groups and the links as the tables hold them, each
// table found when it is asked: a part's class is its partition's, a
// resource's groups are the relations between resources', the links are
// the links table's. A table not installed answers nothing.
class TLieesParTables final : public IRessourcesLieesEleves {
 public:
  explicit TLieesParTables(TContextePlanning& contexte) : contexte_(contexte) {}
  // A class is its own attachment, and a part is attached to the class of its partition. Anything
  // else, or a part whose partition is not found, gives number 0, which callers compare like
  // another number: two resources without attachment count as having the same one.
  TNumeroArticle RessourceDeRattachement(TNumeroArticle ressource) override {
    TModuleRessource* r = Ressources();
    const std::uint8_t genre = r ? r->GenreRessource(ressource) : 0xFF;
    if (genre == GR_Classe) return ressource;
    auto* partitions = ModulePlanning<TModulePartition>(contexte_, GT_Partitions);
    if (!EstPartie(genre) || !partitions || !partitions->Table()) return TNumeroArticle();
    TPositionSauvee garde(partitions->Table());
    return partitions->AllerAPartitionDePartie(ressource) ? TNumeroArticle(partitions->ArticleCourant().Classe)
                                                          : TNumeroArticle();
  }
  std::vector<TNumeroArticle> GroupesDeRessource(TNumeroArticle ressource) override {
    std::vector<TNumeroArticle> groupes;
    TModuleRessource* r = Ressources();
    TModuleRelationRessource* relations = Relations();
    if (!r || !relations) return groupes;
    // The walk makes each group current in the resources' table, which is why its number is read
    // from there. The action answers false so that the walk goes on to the end.
    relations->ParcourirGroupesDeRessource(r->GenreRessource(ressource), ressource, [&] {
      groupes.push_back(r->NumeroCourant());
      return false;
    });
    return groupes;
  }
  std::vector<TNumeroArticle> MembresDeGroupe(TNumeroArticle groupe) override {
    std::vector<TNumeroArticle> membres;
    TModuleRessource* r = Ressources();
    TModuleRelationRessource* relations = Relations();
    if (!r || !relations) return membres;
    relations->ParcourirMembresDeGroupe(groupe, [&] {
      membres.push_back(r->NumeroCourant());
      return false;
    });
    return membres;
  }
  // The links table tests the current resource against the one given, so the first resource is
  // made current for the call and the cursor is put back afterwards. When a table is absent the
  // answer is false, meaning that nothing forbids the pair.
  bool RessourcesIncompatibles(TNumeroArticle a, TNumeroArticle b) override {
    TModuleRessource* r = Ressources();
    TModuleLiensPartie* liens = Liens();
    if (!r || !r->Table() || !liens) return false;
    TPositionSauvee garde(r->Table());
    return r->AllerARessource(a) && liens->RessourcesIncompatibles(b);
  }
  void CreerLienPartie(TNumeroArticle a, TNumeroArticle b, bool obligatoire) override {
    if (TModuleLiensPartie* liens = Liens()) liens->CreerLienPartie(a, b, obligatoire);
  }
  // The links are returned as a separate list, which lets the removal of a relation delete links
  // while it goes through them.
  std::vector<TLien> LiensDeRessource(TNumeroArticle ressource) override {
    std::vector<TLien> resultat;
    TModuleLiensPartie* liens = Liens();
    if (!liens) return resultat;
    for (TNumeroArticle autre : liens->Liees(ressource)) {
      // Set to 0 first, so a link whose flag is not filled in counts as not mandatory.
      std::uint8_t obligatoire = 0;
      liens->TrouverLien(ressource, autre, obligatoire);
      resultat.push_back({autre, obligatoire != 0});
    }
    return resultat;
  }
  void ModifierObligatoireLien(TNumeroArticle a, TNumeroArticle b, bool obligatoire) override {
    if (TModuleLiensPartie* liens = Liens()) liens->ModifierObligatoireLien(a, b, obligatoire);
  }
  void SupprimerLien(TNumeroArticle a, TNumeroArticle b) override {
    if (TModuleLiensPartie* liens = Liens()) liens->SupprimerLienPartie(a, b, true);
  }

 private:
  TModuleRessource* Ressources() const {
    return ModulePlanning<TModuleRessource>(contexte_, GT_Ressources);
  }
  // A module whose table is not open is treated like one that is not installed, so callers have a
  // single pointer to test.
  TModuleRelationRessource* Relations() const {
    auto* relations = ModulePlanning<TModuleRelationRessource>(contexte_, GT_RelationsRessources);
    return relations && relations->Table() ? relations : nullptr;
  }
  TModuleLiensPartie* Liens() const {
    auto* liens = ModulePlanning<TModuleLiensPartie>(contexte_, GT_LiensParties);
    return liens && liens->Table() ? liens : nullptr;
  }
  TContextePlanning& contexte_;
};

}  // namespace

// Built on the first call and then shared; the reference stays valid until the program ends.
const TDescriptionTable& DescriptionRelationRessourceEleve() {
  static const TDescriptionTable description = Construire();
  return description;
}

// The functions installed in the resources' and students' modules hold a reference to this object.
// They are emptied here, otherwise a later deletion of a resource or student would call into a
// destroyed module. Either module may already be gone, hence the tests.
TModuleRelationRessourceEleve::~TModuleRelationRessourceEleve() {
  if (TModuleRessource* ressources = Ressources()) {
    ressources->SupprimerRelationsEleves = nullptr;
    ressources->NombreElevesRessource = nullptr;
  }
  if (TModuleEleve* eleves = Eleves()) eleves->SupprimerRelationsRessources = nullptr;
}

TModuleRessource* TModuleRelationRessourceEleve::Ressources() const {
  return ModulePlanning<TModuleRessource>(Contexte(), GT_Ressources);
}

TModuleEleve* TModuleRelationRessourceEleve::Eleves() const {
  return ModulePlanning<TModuleEleve>(Contexte(), GT_Eleves);
}

// Refuses a decoded record that names no resource or no student, or whose genre is neither a class
// nor a part. The genre is a copy of the resource's own and leads key 2, so the two must agree: a
// record marked as a class but pointing to a part would never be found by a search on the part's
// real genre.
bool TModuleRelationRessourceEleve::ApresDeserialisation(const std::uint8_t*, std::uint8_t* article,
                                                         TypeGenreModif) const {
  const auto* a = reinterpret_cast<const A*>(article);
  if (!EstClasseOuPartie(a->Genre) || a->Ressource == 0 || a->Eleve == 0) return false;
  // The resource is looked up within its genre.
  TModuleRessource* ressources = Ressources();
  return ressources && ressources->GenreRessource(TNumeroArticle(a->Ressource)) == a->Genre;
}

// --- lookups and walks

std::vector<TNumeroArticle> TModuleRelationRessourceEleve::Collecter(
    std::int32_t cle, const std::function<void(A&)>& debut, const std::function<bool(const A&)>& dedans) {
  // Collects the record numbers of one stretch of a key. The first function fills the leading
  // fields of the key in the zeroed record, and the second tells whether a record still belongs to
  // the stretch; the walk ends at the first that does not. Both must test the same leading fields,
  // or the walk would stop too early or run on into other records.
  std::vector<TNumeroArticle> numeros;
  TypeTableXi table = Table();
  if (!table) return numeros;
  TPositionSauvee garde(table);
  // The fields left unset must be zero, the lowest value, for the search to land before the first
  // record of the stretch.
  std::memset(table, 0, sizeof(A));
  debut(Article());
  // Status 1 is an exact match, which a partial key does not give: a search on genre and resource
  // leaves the student at 0, and no accepted record has student 0. Status 2 must therefore be
  // accepted as well, and the second function then decides whether the record reached belongs.
  bool present = XiRechercher(table, cle) > 0 && (StatutXi == 1 || StatutXi == 2);
  while (present && dedans(ArticleCourant())) {
    numeros.push_back(NumeroCourant());
    present = XiAccederAuSuivant(table, cle);
  }
  return numeros;
}

// Makes the relation current and leaves the cursor on it when it exists. Otherwise it goes back to
// the record that was current before, so a failed search costs the caller nothing.
bool TModuleRelationRessourceEleve::AllerARelation(std::uint8_t genre, TNumeroArticle ressource,
                                                   TNumeroArticle eleve) {
  TypeTableXi table = Table();
  if (!table) return false;
  const std::uint32_t avant = XiNumeroCourant(table);
  A a{};
  a.Genre = genre;
  a.Ressource = ressource.Valeur;
  a.Eleve = eleve.Valeur;
  std::memcpy(table, &a, sizeof a);
  if (XiRechercher(table, CleRessource) > 0 && StatutXi == 1) return true;
  XiAccederArticle(table, avant);
  return false;
}

// The numbers come in the order of the students' numbers, the last segment of key 2.
std::vector<TNumeroArticle> TModuleRelationRessourceEleve::RelationsDeRessource(std::uint8_t genre,
                                                                                TNumeroArticle ressource) {
  return Collecter(
      CleRessource,
      [&](A& a) {
        a.Genre = genre;
        a.Ressource = ressource.Valeur;
      },
      [&](const A& a) { return a.Genre == genre && a.Ressource == ressource.Valeur; });
}

// Only the student is set, so the list runs through the genres in rising order. Classes come
// before parts, since the class genre is the lowest one accepted; SupprimerRelationsDeLEleve
// relies on this.
std::vector<TNumeroArticle> TModuleRelationRessourceEleve::RelationsDeLEleve(TNumeroArticle eleve) {
  return Collecter(
      CleEleve, [&](A& a) { a.Eleve = eleve.Valeur; }, [&](const A& a) { return a.Eleve == eleve.Valeur; });
}

std::vector<TNumeroArticle> TModuleRelationRessourceEleve::ElevesDeRessource(std::uint8_t genre,
                                                                             TNumeroArticle ressource) {
  std::vector<TNumeroArticle> eleves;
  for (TNumeroArticle r : RelationsDeRessource(genre, ressource)) {
    A a;
    XiLireArticle(Table(), r.Valeur, &a);
    eleves.push_back(TNumeroArticle(a.Eleve));
  }
  return eleves;
}

// Counted from the records on each call, not read from the stored head count, so it can be used to
// set that count right.
std::int32_t TModuleRelationRessourceEleve::NombreElevesRessource(std::uint8_t genre, TNumeroArticle ressource) {
  return std::int32_t(RelationsDeRessource(genre, ressource).size());
}

// Narrower than RelationsDeLEleve: student and genre are both set, so the walk stops as soon as
// the genre changes.
std::vector<TNumeroArticle> TModuleRelationRessourceEleve::RessourcesDeLEleve(TNumeroArticle eleve,
                                                                              std::uint8_t genre) {
  std::vector<TNumeroArticle> ressources;
  const auto relations = Collecter(
      CleEleve,
      [&](A& a) {
        a.Eleve = eleve.Valeur;
        a.Genre = genre;
      },
      [&](const A& a) { return a.Eleve == eleve.Valeur && a.Genre == genre; });
  for (TNumeroArticle r : relations) {
    A a;
    XiLireArticle(Table(), r.Valeur, &a);
    ressources.push_back(TNumeroArticle(a.Ressource));
  }
  return ressources;
}

// Each student is made current in the students' table before the action, and a number that leads
// to no student is passed over. True from the action stops the walk and is answered; false means
// that the end was reached or that a table is missing.
bool TModuleRelationRessourceEleve::ParcourirElevesDeRessource(std::uint8_t genre, TNumeroArticle ressource,
                                                               const std::function<bool()>& action) {
  TModuleEleve* eleves = Eleves();
  if (!eleves || !eleves->Table()) return false;
  TPositionSauvee garde(eleves->Table());
  for (TNumeroArticle eleve : ElevesDeRessource(genre, ressource))
    if (XiAccederArticle(eleves->Table(), eleve.Valeur) && action()) return true;
  return false;
}

bool TModuleRelationRessourceEleve::ParcourirClassesDeLEleve(TNumeroArticle eleve, const std::function<bool()>& action) {
  TModuleRessource* ressources = Ressources();
  if (!ressources || !ressources->Table()) return false;
  TPositionSauvee garde(ressources->Table());
  for (TNumeroArticle classe : RessourcesDeLEleve(eleve, GR_Classe))
    if (ressources->AllerARessource(classe) && action()) return true;
  return false;
}

// During the action both the relation and its resource are current, so the action can read either.
// Both cursors are put back at the end.
bool TModuleRelationRessourceEleve::ParcourirRessourcesDeLEleve(TNumeroArticle eleve,
                                                               const std::function<bool()>& action) {
  TModuleRessource* ressources = Ressources();
  TypeTableXi table = Table();
  if (!table || !ressources || !ressources->Table()) return false;
  TPositionSauvee garde(table);
  TPositionSauvee gardeRessources(ressources->Table());
  for (TNumeroArticle relation : RelationsDeLEleve(eleve))
    if (XiAccederArticle(table, relation.Valeur) && ressources->AllerARessource(TNumeroArticle(ArticleCourant().Ressource)) &&
        action())
      return true;
  return false;
}

// Two resources of one student may belong to the same group, so a group already in the list is not
// added again. The order is that of first meeting, classes before parts.
std::vector<TNumeroArticle> TModuleRelationRessourceEleve::GroupesDesRessourcesDeLEleve(TNumeroArticle eleve) {
  std::vector<TNumeroArticle> groupes;
  if (!Liees) return groupes;
  for (std::uint8_t genre : {GR_Classe, GR_PartieNommee, GR_PartieSansNom})
    for (TNumeroArticle r : RessourcesDeLEleve(eleve, genre))
      for (TNumeroArticle g : Liees->GroupesDeRessource(r))
        if (std::find(groupes.begin(), groupes.end(), g) == groupes.end()) groupes.push_back(g);
  return groupes;
}

// Tells whether a student other than the excluded one is in both resources, that is, whether a
// link between them is still needed once that student leaves. With students 4 and 7 in one and 7
// and 9 in the other, excluding 7 gives false, while excluding 4 gives true because of 7.
bool TModuleRelationRessourceEleve::PartagentAutreEleve(TNumeroArticle a, TNumeroArticle b, TNumeroArticle exclu) {
  TModuleRessource* ressources = Ressources();
  if (!ressources) return false;
  const std::uint8_t ga = ressources->GenreRessource(a), gb = ressources->GenreRessource(b);
  const auto elevesB = ElevesDeRessource(gb, b);
  for (TNumeroArticle e : ElevesDeRessource(ga, a))
    if (e != exclu && std::find(elevesB.begin(), elevesB.end(), e) != elevesB.end()) return true;
  return false;
}

// Classes and parts depend on different rights. A resource of another genre, or one whose genre
// cannot be found, is refused whatever the user's rights.
bool TModuleRelationRessourceEleve::DroitRessource(TNumeroArticle ressource) const {
  TModuleRessource* ressources = Ressources();
  const std::uint8_t genre = ressources ? ressources->GenreRessource(ressource) : 0xFF;
  if (genre == GR_Classe) return DroitModifierDiplomes();
  if (EstPartie(genre)) return DroitModifierTDEtOptions();
  return false;
}

// --- head counts

void TModuleRelationRessourceEleve::RecompterGroupe(TNumeroArticle groupe) {
  // The group's count is the sum of its members' counts: members of 24 and 12 give 36, and a
  // student present in both is counted twice. The members' counts must be up to date beforehand.
  // Nothing is done for a resource that is not a group.
  TModuleRessource* ressources = Ressources();
  if (!ressources || !Liees || ressources->GenreRessource(groupe) != GR_Groupe) return;
  TPositionSauvee garde(ressources->Table());
  std::int32_t somme = 0;
  for (TNumeroArticle membre : Liees->MembresDeGroupe(groupe))
    if (ressources->AllerARessource(membre)) somme += ressources->EffectifRessource();
  // Stored only when the sum differs, which spares a needless write of the record.
  if (ressources->AllerARessource(groupe) && ressources->ArticleCourant().EffectifCalcule != somme)
    ressources->EnregistrerEffectifCourant(somme);
}

void TModuleRelationRessourceEleve::RecompterGroupes() {
  TModuleRessource* ressources = Ressources();
  if (!ressources) return;
  // RecompterGroupe moves the resources' cursor but puts it back, so this walk still stands on its
  // own group when the next one is fetched.
  ressources->ParcourirRessourcesDuGenre(GR_Groupe, [&] {
    RecompterGroupe(ressources->NumeroCourant());
    return false;
  });
}

// Sets the stored count of each class and part to its number of relations, writing only those that
// differ. Groups are left alone here; as they add up these counts, RecompterGroupes has to run
// afterwards to bring them into line.
void TModuleRelationRessourceEleve::RecompterRessourcesClasses() {
  TModuleRessource* ressources = Ressources();
  if (!ressources || !ressources->Table() || !Table()) return;
  for (std::uint8_t genre : {GR_Classe, GR_PartieNommee, GR_PartieSansNom})
    ressources->ParcourirRessourcesDuGenre(genre, [&] {
      const std::int32_t effectif = NombreElevesRessource(genre, ressources->NumeroCourant());
      if (ressources->ArticleCourant().EffectifCalcule != effectif) ressources->EnregistrerEffectifCourant(effectif);
      return false;
    });
}

// Stores the count of a resource after a change, then recounts its groups. The last parameter is
// subtracted from the number of records found: 0 after an insertion, 1 just before a deletion.
// With 25 records of which one is about to go, 24 is stored.
void TModuleRelationRessourceEleve::MettreAJourEffectif(TNumeroArticle ressource, std::uint8_t genre,
                                                        std::int32_t retrait) {
  TModuleRessource* ressources = Ressources();
  if (!ressources) return;
  const std::int32_t effectif = NombreElevesRessource(genre, ressource) - retrait;
  {
    TPositionSauvee garde(ressources->Table());
    if (ressources->AllerARessource(ressource)) ressources->EnregistrerEffectifCourant(effectif);
  }
  // The groups come after the resource's own count is stored, because their sums read it.
  if (Liees)
    for (TNumeroArticle groupe : Liees->GroupesDeRessource(ressource)) RecompterGroupe(groupe);
}

// --- changes

bool TModuleRelationRessourceEleve::CreerRelationRessourceEleve(TNumeroArticle ressource, TNumeroArticle eleve) {
  // Makes one relation and updates the counts, without testing whether the student's other
  // resources allow it; that is done beforehand by CompatibiliteEleve. An unknown student, or a
  // resource that is neither class nor part, is refused before the table is touched.
  TypeTableXi table = Table();
  TModuleRessource* ressources = Ressources();
  TModuleEleve* eleves = Eleves();
  if (!table || !ressources || !eleves || !eleves->Table() || eleve.Valeur == 0 ||
      !XiArticleExiste(eleves->Table(), eleve.Valeur))
    return false;
  const std::uint8_t genre = ressources->GenreRessource(ressource);
  if (!EstClasseOuPartie(genre)) return false;
  A a{};
  a.Genre = genre;
  a.Ressource = ressource.Valeur;
  a.Eleve = eleve.Valeur;
  std::memcpy(table, &a, sizeof a);
  if (!Inserer()) return false;
  // Kept so that the new relation can be made current again after the counts have been updated; on
  // success the caller finds the cursor on it.
  const std::uint32_t relation = XiNumeroCourant(table);
  MettreAJourEffectif(ressource, genre, 0);
  XiAccederArticle(table, relation);
  return true;
}

// Tells whether the student may enter the resource, and fills the list with those of the student's
// resources that must then be linked to it. The first incompatible one ends the search with false,
// leaving the list partly filled, so it is of use only after a true answer. Unnamed parts are not
// examined, neither as the target nor among the student's resources.
bool TModuleRelationRessourceEleve::CompatibiliteEleve(TNumeroArticle eleve, TNumeroArticle p,
                                                       std::vector<TNumeroArticle>& parties) {
  TModuleRessource* ressources = Ressources();
  if (!ressources) return true;
  const std::uint8_t genreP = ressources->GenreRessource(p);
  if (genreP != GR_Classe && genreP != GR_PartieNommee) return true;
  std::vector<TNumeroArticle> liste = RessourcesDeLEleve(eleve, GR_Classe);
  for (TNumeroArticle r : RessourcesDeLEleve(eleve, GR_PartieNommee)) liste.push_back(r);
  const TNumeroArticle rattachementP = Liees ? Liees->RessourceDeRattachement(p) : TNumeroArticle();
  for (TNumeroArticle r : liste) {
    if (r == p) continue;
    const TNumeroArticle rattachementR = Liees ? Liees->RessourceDeRattachement(r) : TNumeroArticle();
    bool pris;
    // Two rules apply. Inside one class, only two parts are linked, and only if that class has
    // LiensSelonEleves set; across classes, the planning's LienSelonAutresClasses decides. For a
    // part of class 12, another part of 12 follows the flag of class 12, while a part of class 15
    // follows the planning's setting. Without Liees both attachments are 0 and nothing is taken.
    if (rattachementR == rattachementP) {
      bool selonEleves = false;
      if (rattachementP.Valeur != 0) {
        TPositionSauvee garde(ressources->Table());
        selonEleves = ressources->AllerARessource(rattachementP) && ressources->ArticleCourant().LiensSelonEleves != 0;
      }
      pris = selonEleves && genreP != GR_Classe && ressources->GenreRessource(r) != GR_Classe;
    } else {
      pris = Contexte().Parametres.LienSelonAutresClasses;
    }
    if (!pris) continue;
    parties.push_back(r);
    if (Liees && Liees->RessourcesIncompatibles(r, p)) return false;
  }
  return true;
}

bool TModuleRelationRessourceEleve::AjouterElevesARessource(std::span<const TNumeroArticle> eleves,
                                                            TNumeroArticle ressource) {
  if (eleves.empty()) return true;
  TModuleEleve* moduleEleves = Eleves();
  if (!Table() || !moduleEleves || !moduleEleves->Table()) return false;
  TCommandeEnCours enCours(CM_CREER_RELATIONRESSOURCEELEVE_DU_TABLEAU_ELEVES);
  bool resultat = false;
  {
    TPositionSauvee garde(moduleEleves->Table());
    for (TNumeroArticle eleve : eleves) {
      std::vector<TNumeroArticle> parties;
      // The test comes first, so a refused student leaves no record behind. The links, all
      // mandatory, are made only once the relation exists.
      resultat = CompatibiliteEleve(eleve, ressource, parties) && CreerRelationRessourceEleve(ressource, eleve);
      if (resultat && Liees)
        for (TNumeroArticle r : parties) Liees->CreerLienPartie(ressource, r, true);
    }
  }
  RepondreRequete(CM_CREER_RELATIONRESSOURCEELEVE_DU_TABLEAU_ELEVES, resultat ? 1 : 0,
                  moduleEleves->EmballerIdentifiants(eleves), false);
  return resultat;
}

// Removes the current relation, with its effects on parts, links and head counts, before the
// record itself goes. Mode 0 keeps the links within reach of the first pass but makes them
// optional; another mode deletes those that are mandatory.
bool TModuleRelationRessourceEleve::SupprimerRelationRessourceEleveCourante(std::uint8_t mode) {
  TypeTableXi table = Table();
  if (!table || XiNumeroCourant(table) == 0) return false;
  TCommandeEnCours enCours(CM_SUPPRIMER_RELATIONRESSOURCEELEVE);
  const std::uint32_t relation = XiNumeroCourant(table);
  // The record is copied and its number kept because the steps below move the cursor, including
  // the calls this method makes to itself.
  A courant;
  XiLireArticle(table, relation, &courant);
  const TNumeroArticle r(courant.Ressource), s(courant.Eleve);
  if (courant.Genre == GR_Classe) {
    // Out of the class, out of its parts.
    for (std::uint8_t genre : {GR_PartieNommee, GR_PartieSansNom})
      for (TNumeroArticle partie : RessourcesDeLEleve(s, genre))
        if (Liees && Liees->RessourceDeRattachement(partie) == r && AllerARelation(genre, partie, s))
          SupprimerRelationRessourceEleveCourante(mode);
  } else if (Liees) {
    for (const IRessourcesLieesEleves::TLien& lien : Liees->LiensDeRessource(r)) {
      // Another student still present in both resources justifies the link, which then stays as it
      // is. The departing student must be excluded, since the relation is still in the table at
      // this point.
      if (PartagentAutreEleve(r, lien.Autre, s)) continue;
      if (mode == 0)
        Liees->ModifierObligatoireLien(r, lien.Autre, false);
      else if (lien.Obligatoire)
        Liees->SupprimerLien(r, lien.Autre);
    }
  }
  // A second pass, for classes as well as parts, deletes links that lead to another class and that
  // no other student shares, whatever the mode. The links are read again because the first pass
  // may have removed some.
  if (Liees) {
    const TNumeroArticle classe = Liees->RessourceDeRattachement(r);
    for (const IRessourcesLieesEleves::TLien& lien : Liees->LiensDeRessource(r))
      if (Liees->RessourceDeRattachement(lien.Autre) != classe && !PartagentAutreEleve(r, lien.Autre, s))
        Liees->SupprimerLien(r, lien.Autre);
  }
  // The record is still there and would be counted, hence the 1 taken off.
  MettreAJourEffectif(r, courant.Genre, 1);
  // Effacer acts on the current record, so the cursor must be brought back to the relation first.
  if (!XiAccederArticle(table, relation)) return false;
  return Effacer();
}

// A student who is not in the resource is passed over without failing the whole. Links that lose
// their last shared student become optional rather than being deleted by the first pass, as mode 0
// is passed on.
bool TModuleRelationRessourceEleve::SupprimerElevesDeRessource(std::span<const TNumeroArticle> eleves,
                                                               TNumeroArticle ressource, std::uint8_t) {
  if (eleves.empty()) return true;
  TModuleRessource* ressources = Ressources();
  TModuleEleve* moduleEleves = Eleves();
  if (!Table() || !ressources || !moduleEleves || !moduleEleves->Table()) return false;
  const std::uint8_t genre = ressources->GenreRessource(ressource);
  TCommandeEnCours enCours(CM_SUPPRIMER_RELATIONRESSOURCEELEVE_TABLEAU_ELEVE);
  {
    TPositionSauvee garde(moduleEleves->Table());
    TPositionSauvee gardeRelations(Table());
    for (TNumeroArticle eleve : eleves)
      if (AllerARelation(genre, ressource, eleve)) SupprimerRelationRessourceEleveCourante(0);
  }
  RepondreRequete(CM_SUPPRIMER_RELATIONRESSOURCEELEVE_TABLEAU_ELEVE, 1, moduleEleves->EmballerIdentifiants(eleves),
                  false);
  return true;
}

bool TModuleRelationRessourceEleve::SupprimerRelationsElevesRessources(std::span<const TNumeroArticle> eleves,
                                                                       std::span<const TNumeroArticle> ressources,
                                                                       std::uint8_t mode) {
  if (eleves.empty() || ressources.empty()) return true;
  TCommandeEnCours enCours(CM_SUPPRIMER_RELATIONS_TABELEVES_TABRESSOURCES);
  // The list may hold a class and its parts. Once the class has been treated, its parts' relations
  // are already gone and are simply not found.
  for (TNumeroArticle ressource : ressources) SupprimerElevesDeRessource(eleves, ressource, mode);
  return true;
}

// Adds each student to the resource through AjouterElevesARessource, one at a time, so each gets
// its own reply before the closing one. No earlier relation is removed.
bool TModuleRelationRessourceEleve::ModifierRessourceDesEleves(std::span<const TNumeroArticle> eleves,
                                                               TNumeroArticle ressource) {
  if (eleves.empty()) return true;
  TCommandeEnCours enCours(CM_MODIFIER_RESSOURCE_ELEVE_TABLEAU);
  bool resultat = false;
  for (TNumeroArticle eleve : eleves) resultat = AjouterElevesARessource(std::span(&eleve, 1), ressource);
  // The list handed back is empty by then.
  RepondreRequete(CM_MODIFIER_RESSOURCE_ELEVE_TABLEAU, 1, ListeVide(), false);
  return resultat;
}

// With a class, the students are added to it; with number 0, they are taken out of the classes
// they have, and so out of the parts of those classes.
bool TModuleRelationRessourceEleve::ModifierDiplomeDesEleves(std::span<const TNumeroArticle> eleves,
                                                             TNumeroArticle classe) {
  if (eleves.empty()) return true;
  TModuleEleve* moduleEleves = Eleves();
  if (!Table() || !moduleEleves) return false;
  TCommandeEnCours enCours(CM_MODIFIER_DIPLOME_DU_TABLEAU_ELEVES);
  // Only the students really changed go into the reply: one refused by the class, or without a
  // class to leave, is not listed.
  std::vector<TNumeroArticle> traites;
  for (TNumeroArticle eleve : eleves) {
    if (classe.Valeur != 0) {
      if (AjouterElevesARessource(std::span(&eleve, 1), classe)) traites.push_back(eleve);
      continue;
    }
    const auto classes = RessourcesDeLEleve(eleve, GR_Classe);
    if (classes.empty()) continue;
    const std::uint8_t mode = Contexte().Parametres.GestionParEleves ? 1 : 0;
    TPositionSauvee garde(Table());
    for (TNumeroArticle c : classes)
      if (AllerARelation(GR_Classe, c, eleve)) SupprimerRelationRessourceEleveCourante(mode);
    traites.push_back(eleve);
  }
  RepondreRequete(CM_MODIFIER_DIPLOME_DU_TABLEAU_ELEVES, 1, moduleEleves->EmballerIdentifiants(traites), false);
  return true;
}

bool TModuleRelationRessourceEleve::SupprimerTousLesRelations(std::uint8_t mode) {
  {
    // The inner block closes this command and restores the cursor before the default records are
    // made.
    TCommandeEnCours enCours(CM_SUPPRIMER_TOUS_LES_RELATIONSRESSOURCEELEVE);
    // A class's relation takes those of its parts with it: each is looked
    // for again before it goes.
    std::vector<TNumeroArticle> toutes;
    // The numbers are gathered before anything is deleted, since removing records during the walk
    // would disturb it.
    TModuleTable::Parcourir([&] {
      toutes.push_back(NumeroCourant());
      return false;
    });
    TPositionSauvee garde(Table());
    for (TNumeroArticle relation : toutes)
      if (XiAccederArticle(Table(), relation.Valeur)) SupprimerRelationRessourceEleveCourante(mode);
  }
  CreerParDefaut();
  return true;
}

// Relations that went with their class are still in the list taken at the start; access to them
// fails and they are skipped.
void TModuleRelationRessourceEleve::SupprimerRelationsDeLEleve(TNumeroArticle eleve, std::uint8_t mode) {
  TypeTableXi table = Table();
  if (!table) return;
  TPositionSauvee garde(table);
  // The classes first: each takes the parts of its class with it.
  for (TNumeroArticle relation : RelationsDeLEleve(eleve))
    if (XiAccederArticle(table, relation.Valeur)) SupprimerRelationRessourceEleveCourante(mode);
}

// The genre is asked of the resources' table, so this must be called while the resource still
// exists; otherwise the search key would be wrong and its relations would remain.
void TModuleRelationRessourceEleve::SupprimerRelationsDeRessource(TNumeroArticle ressource) {
  TypeTableXi table = Table();
  TModuleRessource* ressources = Ressources();
  if (!table || !ressources) return;
  TPositionSauvee garde(table);
  for (TNumeroArticle relation : RelationsDeRessource(ressources->GenreRessource(ressource), ressource))
    if (XiAccederArticle(table, relation.Valeur)) SupprimerRelationRessourceEleveCourante(0);
}

// --- the executor

bool TModuleRelationRessourceEleve::ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur,
                                                          TLecteurParametres& lecteur) {
  // Each command is decoded whole, its identifiers turned into record numbers and its rights
  // checked before anything is changed. Parameters cut short, an unknown resource, a missing right
  // or an unknown code give false.
  TypeTableXi table = Table();
  TModuleRessource* ressources = Ressources();
  TModuleEleve* eleves = Eleves();
  if (!table || !ressources || !eleves) return false;
  auto liste = [&](std::vector<TNumeroArticle>& numeros) {
    std::vector<TIdentifiant> identifiants;
    if (!lecteur.Identifiants(identifiants)) return false;
    numeros = eleves->Numeros(identifiants);
    return true;
  };
  auto ressource = [&](std::int32_t identifiant) { return ressources->Numero(TIdentifiant(identifiant)); };
  std::vector<TNumeroArticle> numeros;
  switch (code) {
    case CM_CREER_RELATIONRESSOURCEELEVE_DU_TABLEAU_ELEVES: {
      // The second integer has no use here but must be read for the reader to reach the list of
      // students.
      std::int32_t id = 0, ignore = 0;
      if (!lecteur.Entier(id) || !lecteur.Entier(ignore) || !liste(numeros)) return false;
      const TNumeroArticle r = ressource(id);
      return r.Valeur != 0 && DroitRessource(r) && AjouterElevesARessource(numeros, r);
    }
    case CM_MODIFIER_DIPLOME_DU_TABLEAU_ELEVES: {
      std::int32_t id = 0;
      if (!lecteur.Entier(id) || !liste(numeros)) return false;
      const TNumeroArticle r = id != 0 ? ressource(id) : TNumeroArticle();
      // Identifier 0 asks for removal from the classes. An identifier that matches no resource
      // also gives number 0, so it is refused here; without this test a wrong class would take the
      // students out of theirs.
      if (id != 0 && r.Valeur == 0) return false;
      if (!(r.Valeur != 0 ? DroitModifierDiplomes() && ressources->GenreRessource(r) == GR_Classe
                          : DroitModifierDiplomes()))
        return false;
      return ModifierDiplomeDesEleves(numeros, r);
    }
    case CM_MODIFIER_RESSOURCE_ELEVE_TABLEAU: {
      std::int32_t id = 0;
      if (!lecteur.Entier(id) || !liste(numeros)) return false;
      const TNumeroArticle r = ressource(id);
      return r.Valeur != 0 && DroitRessource(r) && ModifierRessourceDesEleves(numeros, r);
    }
    case CM_SUPPRIMER_RELATIONRESSOURCEELEVE: {
      std::uint8_t porte = 0, mode = 0;
      if (!lecteur.Octet(porte) || !lecteur.Octet(mode)) return false;
      // The command's value is the identifier of the relation, which has to be current both for
      // the right to be checked on its resource and for the deletion.
      TPositionSauvee garde(table);
      if (!AllerA(TIdentifiant(std::int32_t(valeur)))) return false;
      return DroitRessource(TNumeroArticle(ArticleCourant().Ressource)) && SupprimerRelationRessourceEleveCourante(mode);
    }
    case CM_SUPPRIMER_TOUS_LES_RELATIONSRESSOURCEELEVE: {
      std::uint8_t porte = 0, mode = 0;
      if (!lecteur.Octet(porte) || !lecteur.Octet(mode)) return false;
      // Both rights are required because the table mixes relations to classes and to parts.
      if (!DroitModifierDiplomes() || !DroitModifierTDEtOptions()) return false;
      return SupprimerTousLesRelations(mode);
    }
    case CM_SUPPRIMER_RELATIONRESSOURCEELEVE_TABLEAU_ELEVE: {
      std::uint8_t mode = 0;
      std::span<const std::uint8_t> reserve;
      std::int32_t id = 0;
      if (!lecteur.Octet(mode) || !lecteur.Octets(3, reserve) || !lecteur.Entier(id) || !liste(numeros)) return false;
      const TNumeroArticle r = ressource(id);
      return r.Valeur != 0 && DroitRessource(r) && SupprimerElevesDeRessource(numeros, r, mode);
    }
    case CM_SUPPRIMER_RELATIONS_TABELEVES_TABRESSOURCES: {
      std::uint8_t mode = 0;
      std::int32_t longueur = 0;
      std::span<const std::uint8_t> paquet;
      std::vector<TIdentifiant> idsEleves, idsRessources;
      // Each list comes as a length in bytes followed by its packed identifiers. A negative length
      // is refused before the conversion to std::size_t, where -1 would become a huge number, and
      // the unpacking must use up exactly the bytes announced.
      if (!lecteur.Octet(mode) || !lecteur.Entier(longueur) || longueur < 0 ||
          !lecteur.Octets(std::size_t(longueur), paquet) ||
          DeballerIdentifiants(paquet, idsEleves) != paquet.size() || !lecteur.Entier(longueur) || longueur < 0 ||
          !lecteur.Octets(std::size_t(longueur), paquet) ||
          DeballerIdentifiants(paquet, idsRessources) != paquet.size())
        return false;
      const std::vector<TNumeroArticle> lesEleves = eleves->Numeros(idsEleves);
      const std::vector<TNumeroArticle> lesRessources = ressources->Numeros(idsRessources);
      // All the resources are checked before the first deletion, so one missing right leaves the
      // whole table unchanged.
      for (TNumeroArticle r : lesRessources)
        if (!DroitRessource(r)) return false;
      return SupprimerRelationsElevesRessources(lesEleves, lesRessources, mode);
    }
  }
  return false;
}

// Gives the module to the context and connects it to its neighbours. The resources' and students'
// modules must already be installed, as a missing one is skipped and does not get its functions
// later. The reference taken before the move stays good, because only the pointer's ownership
// changes hands.
TModuleRelationRessourceEleve& InstallerModuleRelationRessourceEleve(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleRelationRessourceEleve>(contexte);
  TModuleRelationRessourceEleve& relations = *module;
  contexte.Modules[kGenreTableRelationRessourceEleve] = std::move(module);
  relations.EnregistrerExecuteur();
  if (auto* ressources = ModulePlanning<TModuleRessource>(contexte, GT_Ressources)) {
    ressources->SupprimerRelationsEleves = [&relations](TNumeroArticle r) { relations.SupprimerRelationsDeRessource(r); };
    ressources->NombreElevesRessource = [&relations](std::uint8_t genre, TNumeroArticle r) {
      return relations.NombreElevesRessource(genre, r);
    };
  }
  if (auto* eleves = ModulePlanning<TModuleEleve>(contexte, GT_Eleves))
    eleves->SupprimerRelationsRessources = [&relations](TNumeroArticle e, std::uint8_t mode) {
      relations.SupprimerRelationsDeLEleve(e, mode);
    };
  InstallerRecalculRessourcesClasses(contexte);
  // The module owns this object through lieesParTables_, and Liees merely points to it. Until
  // Liees is set, group recounts and link changes are skipped.
  relations.lieesParTables_ = std::make_unique<TLieesParTables>(contexte);
  relations.Liees = relations.lieesParTables_.get();
  return relations;
}

TModuleRelationRessourceEleve* ModuleRelationRessourceEleve() {
  return ModulePlanning<TModuleRelationRessourceEleve>(kGenreTableRelationRessourceEleve);
}
