/*
 * Keeps a table of ordered pairs of resources, where a record copies the genre, number, code and
 * name of both sides, and answers which resources hang together. Creation goes through Creer,
 * which refuses a stored pair, adjusts the head count, then inserts; AvantSuppression takes the
 * count back before a deletion. Walks first gather record numbers with RelationsDe, then hand them
 * one by one to a callback, which therefore works from a list fixed beforehand. The methods share
 * the current record and buffer of each table, which is why positions are saved around moves that
 * must not show to the caller.
 */
#include "planning/tables/RelationRessource.h"

#include "planning/tables/RecalculRessources.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "kernel/values/Comparaisons.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/LecteurParametres.h"
#include "planning/tables/Partition.h"
#include "planning/tables/Ressource.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

using A = TArticleRelationRessource;

// Positions in the Champs list built below. The file forms name their references through these
// values, so both orders must stay the same.
enum : std::uint8_t { ChampRessource1, ChampRessource2 };

// The key numbers given here are used as plain literals by the searches further down: key 1 starts
// with the first side, key 2 with the second. Renumbering a key or reordering its segments changes
// what AllerARelationEntre and RelationsDe find.
TDescriptionTable Construire() {
  TDescriptionTable d;
  d.Nom = "RelationRessource";
  d.Module = MC_RelationRessource;
  d.Genre = kGenreTableRelationRessource;
  d.Extension = ".RLR";
  d.TailleArticle = sizeof(A);
  d.NombreCles = 10;
  d.CleIdentifiant = 5;
  d.Champs = {
      {offsetof(A, Ressource1), TGenreChamp::Reference, 0, GT_Ressources},
      {offsetof(A, Ressource2), TGenreChamp::Reference, 0, GT_Ressources},
  };
  const TSegmentXi g1{offsetof(A, Genre1), 1, &ComparerOctets};
  const TSegmentXi r1{offsetof(A, Ressource1), 4, &ComparerCardinaux};
  const TSegmentXi g2{offsetof(A, Genre2), 1, &ComparerOctets};
  const TSegmentXi r2{offsetof(A, Ressource2), 4, &ComparerCardinaux};
  const TSegmentXi n1{offsetof(A, Nom1), sizeof(TShortString<30>), &ComparerChainesCourtes};
  const TSegmentXi n2{offsetof(A, Nom2), sizeof(TShortString<30>), &ComparerChainesCourtes};
  const TSegmentXi compte{offsetof(A, Compte), 1, &ComparerOctets};
  const TSegmentXi soi{offsetof(A, Soi), 1, &ComparerOctets};
  // The three values are consecutive 4-byte integers inside Valeurs, at offsets 0, 4 and 8, so
  // that a key can rank them in any order; key 3 takes them last to first.
  const TSegmentXi v1{offsetof(A, Valeurs) + 0, 4, &ComparerEntiers};
  const TSegmentXi v2{offsetof(A, Valeurs) + 4, 4, &ComparerEntiers};
  const TSegmentXi v3{offsetof(A, Valeurs) + 8, 4, &ComparerEntiers};
  d.Cles = {
      {1, true, {g1, r1, g2, r2}},
      {2, false, {g2, r2, g1, r1}},
      {3, false, {compte, soi, g1, v3, v2, v1, n1, g2, n2}},
      {4, false, {g1, n1, g2, n2}},
      {5, false, {{offsetof(A, Identifiant), 4, &ComparerEntiers}}},
      {6, false, {g1, v1, v2, v3, n1, g2, n2}},
      {7, false, {g1, g2, compte, soi}},
      {8, false, {g1, g2, v1, v2, v3}},
      {9, false, {compte, g1, v1, v2, v3, n1, g2, n2}},
      {10, false, {compte, g1, g2, v1, v2, v3}},
  };
  // The kind, in the latest form only, is turned by the table itself.
  d.Dispositions = {
      {{0, 0, 0, 0}, 12, {{0, ChampRessource1}, {4, ChampRessource2}}},
      {{3, 0, 0, 0}, 8, {{0, ChampRessource1}, {4, ChampRessource2}}},
      {{3, 1, 99, 0}, kTailleFormeRelationRessource, {{0, ChampRessource1}, {4, ChampRessource2}}},
  };
  // The default entry has to stay first, because its right is set below through index 0.
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut},
      {0x0300, TGenreCommande::Supprimer},
      {0x0301, TGenreCommande::SupprimerTous},
      // The module's own: each asks the rights of the resources it relates
      // (DroitRelation) itself.
      {0x0100, TGenreCommande::Propre},
      {0x0201, TGenreCommande::Propre},
      {0x0302, TGenreCommande::Propre},
      {0x0303, TGenreCommande::Propre},
  };
  // A relation asks the right to modify the resources of each of its two
  // genres; there are no default relations.
  d.Commandes[0].Droit = kDroitAdministrateur;
  DonnerDroits(d, kDroitParArticle, kDroitParArticle, kDroitParArticle);
  d.CleParcours = 0;
  return d;
}

// Zero-based index into the Dispositions list: the third form is the one that carries the type. A
// form inserted before it would shift this value.
constexpr std::size_t kDispositionAvecType = 2;

}  // namespace

// The description is built on the first call and kept for the rest of the program, so the returned
// reference stays valid.
const TDescriptionTable& DescriptionRelationRessource() {
  static const TDescriptionTable description = Construire();
  return description;
}

TModuleRessource* TModuleRelationRessource::Ressources() const {
  return ModulePlanning<TModuleRessource>(Contexte(), GT_Ressources);
}

TModulePartition* TModuleRelationRessource::Partitions() const {
  return ModulePlanning<TModulePartition>(Contexte(), GT_Partitions);
}

// The caller must already know that the resource module is there and that the number exists, since
// neither is tested here. The number is taken by value, so the output ressource may be a field of
// the record being rebuilt.
void TModuleRelationRessource::CopierRessource(TNumeroArticle numero, std::uint8_t& genre, std::uint32_t& ressource,
                                               TShortString<16>& code, TShortString<30>& nom) const {
  TModuleRessource* r = Ressources();
  TArticleRessource a;
  XiLireArticle(r->Table(), numero.Valeur, &a);
  genre = a.Genre;
  ressource = numero.Valeur;
  code = a.Code.Vue();
  nom = a.Nom.Vue();
}

// --- file forms

bool TModuleRelationRessource::ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article,
                                                    TypeGenreModif) const {
  // A relation read from a file is refused when either of its resources no longer exists. Genres,
  // codes and names are not taken from the file form but copied again from the resources, so they
  // match the current ones.
  auto* a = reinterpret_cast<A*>(article);
  TModuleRessource* r = Ressources();
  if (!r || !r->Existe(TNumeroArticle(a->Ressource1)) || !r->Existe(TNumeroArticle(a->Ressource2))) return false;
  // These three values live in the buffer that is about to be cleared, so they are taken out
  // first; the two numbers then serve to look the resources up again.
  const std::int32_t identifiant = a->Identifiant;
  const std::uint32_t premiere = a->Ressource1, seconde = a->Ressource2;
  // The buffer may hold the previous record: every field set here.
  std::memset(article, 0, sizeof(A));
  a->Identifiant = identifiant;
  a->Compte = 1;
  // The type follows the two 4-byte references, hence offset 8. It is stored there on 4 bytes but
  // kept on one: 3 stays 3, while 256 would become 0.
  if (IndiceDisposition() == kDispositionAvecType) a->Type = std::uint8_t(LirePetitBoutiste<std::int32_t>(formeFichier + 8));
  CopierRessource(TNumeroArticle(premiere), a->Genre1, a->Ressource1, a->Code1, a->Nom1);
  CopierRessource(TNumeroArticle(seconde), a->Genre2, a->Ressource2, a->Code2, a->Nom2);
  return true;
}

// The type is the one field turned by hand, and only in the form that has room for it: the second
// form is 8 bytes long, so writing at offset 8 would run past its end.
bool TModuleRelationRessource::ApresSerialisation(const std::uint8_t* article, std::uint8_t* formeFichier,
                                                  TypeGenreModif) const {
  const auto* a = reinterpret_cast<const A*>(article);
  if (IndiceDisposition() == kDispositionAvecType) EcrirePetitBoutiste<std::int32_t>(formeFichier + 8, a->Type);
  return true;
}

// --- changes

TNumeroArticle TModuleRelationRessource::CreerRelationRessource(TNumeroArticle premiere, TNumeroArticle seconde) {
  // The count flag is cleared only when the first side is a room and the second is another
  // resource. A room related to itself, or a group related to a class, keeps it set.
  TModuleRessource* r = Ressources();
  // A room group does not count its rooms.
  const bool compte = !(r && r->GenreRessource(premiere) == GR_Salle && premiere != seconde);
  return Creer(premiere, seconde, 0, compte);
}

// Unlike CreerRelationRessource, the count flag is set here whatever the genres, rooms included.
TNumeroArticle TModuleRelationRessource::CreerRelationRessourceDuType(TNumeroArticle premiere, TNumeroArticle seconde,
                                                                      std::uint8_t type) {
  return Creer(premiere, seconde, type, true);
}

// Returns the number of the new record, or an empty number on refusal. Missing tables, unknown
// resources and a part placed over another resource end before any reply is sent; a duplicate, a
// failed insertion and a success are all answered through repondre.
TNumeroArticle TModuleRelationRessource::Creer(TNumeroArticle premiere, TNumeroArticle seconde, std::uint8_t type,
                                               bool compte) {
  TModuleRessource* r = Ressources();
  TypeTableXi table = Table();
  if (!r || !r->Table() || !table) return TNumeroArticle();
  TCommandeEnCours enCours(CM_CREER_RELATION_RESSOURCES);
  TPositionSauvee gardeRessources(r->Table());
  // On success the reply carries the first four bytes of the relation table's buffer, so it must
  // be sent while the new record is still the current one. On refusal it carries a count of 0 and
  // four zero bytes.
  auto repondre = [&](TNumeroArticle n) {
    std::uint8_t numero[4] = {};
    if (n.Valeur != 0) std::memcpy(numero, table, 4);
    RepondreRequete(CM_CREER_RELATION_RESSOURCES, n.Valeur != 0 ? 1 : 0, numero, false);
    return n;
  };
  // A part contains nothing but itself.
  if (!r->Existe(premiere) || (EstPartie(r->GenreRessource(premiere)) && premiere != seconde) || !r->Existe(seconde))
    return TNumeroArticle();
  // The record is prepared in a local variable because the duplicate search below writes its key
  // into the table's own buffer.
  A a;
  std::memset(&a, 0, sizeof a);
  a.Type = type;
  a.Compte = compte ? 1 : 0;
  CopierRessource(premiere, a.Genre1, a.Ressource1, a.Code1, a.Nom1);
  CopierRessource(seconde, a.Genre2, a.Ressource2, a.Code2, a.Nom2);
  // Marks a resource related to itself, except for parts: a class paired with itself gets 1, a
  // part paired with itself gets 0.
  a.Soi = premiere == seconde && !EstPartie(a.Genre2) ? 1 : 0;
  // The clients hear of the head count before the relation: a pair already
  // related is refused first, and a relation that cannot be stored gives
  // the count back.
  {
    // The inner block ends the saved position before the new record is copied into the buffer; a
    // restore coming later would move the table off the inserted record.
    TPositionSauvee garde(table);
    if (AllerARelationEntre(premiere, seconde)) return repondre(TNumeroArticle());
  }
  AjusterEffectif(a, true);
  std::memcpy(table, &a, sizeof a);
  if (!Inserer()) {
    // Only a group's count is changed by a difference that can be undone. For other genres
    // AjusterEffectif recomputes the whole value, so there is nothing to give back.
    if (a.Genre1 == GR_Groupe) AjusterEffectif(a, false);
    return repondre(TNumeroArticle());
  }
  return repondre(NumeroCourant());
}

// When the first side is a group, its computed head count moves by that of the second side, up or
// down according to ajout. Otherwise the count of the second side is recomputed in full and ajout
// plays no part.
void TModuleRelationRessource::AjusterEffectif(const TArticleRelationRessource& relation, bool ajout) {
  TModuleRessource* r = Ressources();
  if (!r || !r->Table()) return;
  TPositionSauvee garde(r->Table());
  if (relation.Genre1 == GR_Groupe) {
    if (!r->AllerARessource(TNumeroArticle(relation.Ressource2))) return;
    // Read before moving to the group, since both resources are reached through the same current
    // record.
    const std::int32_t effectif = r->EffectifRessource();
    if (!r->AllerARessource(TNumeroArticle(relation.Ressource1))) return;
    const std::int32_t avant = r->ArticleCourant().EffectifCalcule;
    // A removal stops at zero: a group at 24 losing 6 goes to 18, while one at 4 losing 6 goes to
    // 0, not -2.
    r->EnregistrerEffectifCourant(ajout ? avant + effectif : std::max(0, avant - effectif));
    return;
  }
  if (!r->AllerARessource(TNumeroArticle(relation.Ressource2))) return;
  // Without the NombreElevesRessource hook the stored value is compared with itself, so nothing is
  // written.
  const std::int32_t eleves = r->NombreElevesRessource
                                  ? r->NombreElevesRessource(relation.Genre2, TNumeroArticle(relation.Ressource2))
                                  : r->ArticleCourant().EffectifCalcule;
  if (eleves != r->ArticleCourant().EffectifCalcule) r->EnregistrerEffectifCourant(eleves);
}

// The relation is read while it still exists, because the two resource numbers in it tell whose
// head count has to change.
void TModuleRelationRessource::AvantSuppression(TNumeroArticle numero) {
  A a;
  XiLireArticle(Table(), numero.Valeur, &a);
  AjusterEffectif(a, false);
}

// Copies the code and name of the current resource into its relations. Names are part of keys 3,
// 4, 6 and 9, so without this a renamed resource would stay sorted under its old name. Returns
// true even when there is no relation to rewrite.
bool TModuleRelationRessource::ModifierNomRelationsRessource() {
  TModuleRessource* r = Ressources();
  TypeTableXi table = Table();
  if (!r || !r->Table() || !table || r->NumeroCourant().Valeur == 0) return false;
  TCommandeEnCours enCours(CM_MODIFIER_NOM_RELATIONS_RESSOURCE);
  const TNumeroArticle ressource = r->NumeroCourant();
  const TArticleRessource& source = r->ArticleCourant();
  std::vector<TNumeroArticle> relations = RelationsDe(1, ressource);
  // A resource related to itself is found from both sides; the test keeps it from being rewritten
  // twice.
  for (TNumeroArticle n : RelationsDe(2, ressource))
    if (std::find(relations.begin(), relations.end(), n) == relations.end()) relations.push_back(n);
  TPositionSauvee garde(table);
  for (TNumeroArticle n : relations) {
    if (!XiAccederArticle(table, n.Valeur)) continue;
    auto* a = reinterpret_cast<A*>(table);
    // Two separate tests rather than an alternative, because a resource related to itself needs
    // both sides refreshed.
    if (a->Ressource1 == ressource.Valeur) {
      a->Code1 = source.Code.Vue();
      a->Nom1 = source.Nom.Vue();
    }
    if (a->Ressource2 == ressource.Valeur) {
      a->Code2 = source.Code.Vue();
      a->Nom2 = source.Nom.Vue();
    }
    Reecrire();
  }
  return true;
}

// Deletes the relations in which the resource stands on either side. With sansClasses set, those
// with a class are kept, and nothing is deleted if the resource is itself a class. A null droits
// means that no right is asked.
void TModuleRelationRessource::SupprimerRelationsDeRessource(TNumeroArticle ressource, bool sansClasses,
                                                             const TypeDroitsFonctionnels* droits) {
  TModuleRessource* r = Ressources();
  if (!r || !r->Table() || !Table()) return;
  TPositionSauvee garde(r->Table());
  if (!r->AllerARessource(ressource)) return;
  ParcourirRelationsDeRessourceCourante(
      [this, droits] {
        // During the walk the relation table's buffer holds the relation being visited, so it can
        // be passed directly as the record to check. A relation that is not permitted is skipped
        // and the walk goes on.
        if (!droits || DroitArticle({}, *droits, Table())) SupprimerCourant();
        return false;
      },
      sansClasses);
}

// Recomputes the group's head count from its members instead of adjusting it. Members with 12 and
// 15 give 27: a stored 25 is rewritten, a stored 27 is left alone. A group without members comes
// to 0.
void TModuleRelationRessource::RecompterGroupeCourant() {
  TModuleRessource* r = Ressources();
  if (!r || !r->Table() || r->NumeroCourant().Valeur == 0 || r->ArticleCourant().Genre != GR_Groupe) return;
  const TNumeroArticle groupe = r->NumeroCourant();
  std::int32_t somme = 0;
  ParcourirMembresDeGroupe(groupe, [&] {
    somme += r->EffectifRessource();
    return false;
  });
  // The group is reached again before comparing, so that the value read and the one written belong
  // to it and not to a member.
  if (r->AllerARessource(groupe) && somme != r->ArticleCourant().EffectifCalcule) r->EnregistrerEffectifCourant(somme);
}

void TModuleRelationRessource::RecompterGroupes() {
  TModuleRessource* r = Ressources();
  if (!r) return;
  r->ParcourirRessourcesDuGenre(GR_Groupe, [this] {
    RecompterGroupeCourant();
    return false;
  });
}

// --- attachment

TNumeroArticle TModuleRelationRessource::ClasseDe(TNumeroArticle ressource) {
  // A class is its own class, a part gets the class of its partition, and other genres have none.
  // An empty number also comes back when the part's partition cannot be found.
  TModuleRessource* r = Ressources();
  if (!r || !r->Existe(ressource)) return TNumeroArticle();
  TArticleRessource a;
  XiLireArticle(r->Table(), ressource.Valeur, &a);
  if (a.Genre == GR_Classe) return ressource;
  if (!EstPartie(a.Genre)) return TNumeroArticle();
  TModulePartition* p = Partitions();
  if (!p || !p->Table()) return TNumeroArticle();
  TPositionSauvee garde(p->Table());
  return p->AllerAPartitionParIdentifiant(a.Partition) ? TNumeroArticle(p->ArticleCourant().Classe)
                                                       : TNumeroArticle();
}

TNumeroArticle TModuleRelationRessource::ClasseDePartieCourante() {
  TModuleRessource* r = Ressources();
  return r ? ClasseDe(r->NumeroCourant()) : TNumeroArticle();
}

// A room group is itself a room standing on the first side. For room 40 with relations 40-40 and
// 12-40, the first is passed over as the room itself and the answer is 12. With several groups,
// the first one in key 2 order wins.
TNumeroArticle TModuleRelationRessource::GroupeDeSallesDeSalle(TNumeroArticle salle) {
  TModuleRessource* r = Ressources();
  if (!r || r->GenreRessource(salle) != GR_Salle || !Table()) return TNumeroArticle();
  for (TNumeroArticle n : RelationsDe(2, salle)) {
    A a;
    XiLireArticle(Table(), n.Valeur, &a);
    if (a.Genre1 == GR_Salle && a.Ressource1 != salle.Valeur) return TNumeroArticle(a.Ressource1);
  }
  return TNumeroArticle();
}

TNumeroArticle TModuleRelationRessource::GroupeDeSallesDeRessourceCourante() {
  TModuleRessource* r = Ressources();
  return r ? GroupeDeSallesDeSalle(r->NumeroCourant()) : TNumeroArticle();
}

// Tells which resource this one hangs from: a part from its class, a room from its room group,
// others from themselves. A room without a group answers itself, but a part whose class cannot be
// found answers an empty number.
TNumeroArticle TModuleRelationRessource::RessourceDeRattachement(TNumeroArticle ressource) {
  TModuleRessource* r = Ressources();
  if (!r || !r->Existe(ressource)) return TNumeroArticle();
  const std::uint8_t genre = r->GenreRessource(ressource);
  if (EstPartie(genre)) return ClasseDe(ressource);
  if (genre == GR_Salle) {
    const TNumeroArticle groupe = GroupeDeSallesDeSalle(ressource);
    return groupe.Valeur != 0 ? groupe : ressource;
  }
  return ressource;
}

TNumeroArticle TModuleRelationRessource::RessourceDeRattachementCourante() {
  TModuleRessource* r = Ressources();
  return r ? RessourceDeRattachement(r->NumeroCourant()) : TNumeroArticle();
}

// The position of the resource table is deliberately not saved: landing on the attached resource
// is the result.
bool TModuleRelationRessource::AllerARessourceDeRattachement() {
  TModuleRessource* r = Ressources();
  return r && r->AllerARessource(RessourceDeRattachementCourante());
}

bool TModuleRelationRessource::AllerARessourceDeRattachementDe(TNumeroArticle ressource) {
  TModuleRessource* r = Ressources();
  return r && r->AllerARessource(RessourceDeRattachement(ressource));
}

bool TModuleRelationRessource::AllerARessourceDeRelation(TIdentifiant relation) {
  TModuleRessource* r = Ressources();
  if (!r || !Table()) return false;
  // Only the relation table is put back; the resource table is left on the second side of the
  // relation, which is what the caller asked for.
  TPositionSauvee garde(Table());
  return AllerA(relation) && r->AllerARessource(TNumeroArticle(ArticleCourant().Ressource2));
}

// The order of the pair counts: a relation stored as 12-40 is not found when asked as 40-12. On
// success the relation table stays on the record found, ready to be read or deleted; on failure it
// goes back to where it was.
bool TModuleRelationRessource::AllerARelationEntre(TNumeroArticle premiere, TNumeroArticle seconde) {
  TModuleRessource* r = Ressources();
  TypeTableXi table = Table();
  if (!r || !table || !r->Existe(premiere) || !r->Existe(seconde)) return false;
  // Noted before the key fields overwrite the buffer, since the current record has to be read
  // again if the search fails.
  const std::uint32_t avant = XiNumeroCourant(table);
  auto* a = reinterpret_cast<A*>(table);
  a->Genre1 = r->GenreRessource(premiere);
  a->Ressource1 = premiere.Valeur;
  a->Genre2 = r->GenreRessource(seconde);
  a->Ressource2 = seconde.Valeur;
  // Key 1 is filled in completely here, so only status 1 is taken as a match; RelationsDe, which
  // fills in just the start of its key, accepts status 2 as well.
  if (XiRechercher(table, 1) > 0 && StatutXi == 1) return true;
  if (avant == 0 || !XiAccederArticle(table, avant)) XiAccederArticle(table, 0);
  return false;
}

// Tries the pair in both orders, then the links given by the RessourcesLiees hook. Those are asked
// from p only, so a link known to the hook from q alone is not seen.
bool TModuleRelationRessource::RessourcesEnRelation(TNumeroArticle p, TNumeroArticle q) {
  if (!Table()) return false;
  {
    TPositionSauvee garde(Table());
    if (AllerARelationEntre(p, q) || AllerARelationEntre(q, p)) return true;
  }
  const std::vector<TNumeroArticle> liees = Liees(p);
  return std::find(liees.begin(), liees.end(), q) != liees.end();
}

// --- walks

std::vector<TNumeroArticle> TModuleRelationRessource::RelationsDe(int cle, TNumeroArticle ressource) {
  // Returns record numbers rather than records, so callers can rewrite or delete relations without
  // disturbing a walk in progress. Key 1 looks for the resource on the first side, key 2 on the
  // second.
  std::vector<TNumeroArticle> relations;
  TModuleRessource* r = Ressources();
  TypeTableXi table = Table();
  if (!r || !table || !r->Existe(ressource)) return relations;
  const std::uint8_t genre = r->GenreRessource(ressource);
  TPositionSauvee garde(table);
  auto* a = reinterpret_cast<A*>(table);
  // The rest of the key must be zero for the search to land on the first relation of the resource.
  // For resource 7 on key 1 it looks for genre, 7, 0, 0, then moves on while the first side is
  // still 7.
  std::memset(a, 0, sizeof *a);
  auto dedans = [&] {
    const A& c = ArticleCourant();
    return cle == 1 ? c.Genre1 == genre && c.Ressource1 == ressource.Valeur
                    : c.Genre2 == genre && c.Ressource2 == ressource.Valeur;
  };
  if (cle == 1) {
    a->Genre1 = genre;
    a->Ressource1 = ressource.Valeur;
  } else {
    a->Genre2 = genre;
    a->Ressource2 = ressource.Valeur;
  }
  bool present = XiRechercher(table, cle) > 0 && (StatutXi == 1 || StatutXi == 2);
  // The order of the tests matters: the current record is looked at only when the last move
  // succeeded.
  while (present && dedans()) {
    relations.push_back(NumeroCourant());
    present = XiAccederAuSuivant(table, cle);
  }
  return relations;
}

// Makes each listed resource current and calls the action, which stops the walk by returning true;
// the result is true only in that case. A number listed twice is visited once, one that can no
// longer be reached is passed over, and the resource position is restored at the end.
bool TModuleRelationRessource::Visiter(const std::vector<TNumeroArticle>& ressources, const TAction& action) {
  TModuleRessource* r = Ressources();
  if (!r || !r->Table()) return false;
  TPositionSauvee garde(r->Table());
  std::set<std::uint32_t> vues;
  for (TNumeroArticle n : ressources) {
    if (!vues.insert(n.Valeur).second) continue;
    if (r->AllerARessource(n) && action()) return true;
  }
  return false;
}

// Without the hook there are simply no linked resources; callers need not test for it.
std::vector<TNumeroArticle> TModuleRelationRessource::Liees(TNumeroArticle ressource) {
  return RessourcesLiees ? RessourcesLiees(ressource) : std::vector<TNumeroArticle>{};
}

// The action runs with the relation as current record, not the resource at its other end, and
// stops the walk by returning true. The result is false both when the walk runs to its end and
// when it cannot start.
bool TModuleRelationRessource::ParcourirRelationsDeRessourceCourante(const TAction& action, bool sansClasses) {
  TModuleRessource* r = Ressources();
  TypeTableXi table = Table();
  if (!r || !r->Table() || !table || r->NumeroCourant().Valeur == 0) return false;
  const TNumeroArticle ressource = r->NumeroCourant();
  if (sansClasses && r->ArticleCourant().Genre == GR_Classe) return false;
  std::vector<TNumeroArticle> relations = RelationsDe(1, ressource);
  for (TNumeroArticle n : RelationsDe(2, ressource))
    if (std::find(relations.begin(), relations.end(), n) == relations.end()) relations.push_back(n);
  TPositionSauvee garde(table);
  TPositionSauvee gardeRessources(r->Table());
  for (TNumeroArticle n : relations) {
    // The list was made beforehand and an earlier call of the action may have deleted this
    // relation, so its existence is checked again.
    if (!XiArticleExiste(table, n.Valeur) || !XiAccederArticle(table, n.Valeur)) continue;
    const A& a = ArticleCourant();
    // The resource may stand on either side, so the genre tested is that of the opposite one.
    const std::uint8_t autre = a.Ressource1 == ressource.Valeur ? a.Genre2 : a.Genre1;
    if (sansClasses && autre == GR_Classe) continue;
    if (action()) return true;
  }
  return false;
}

// Lists what the resource contains or is linked to, depending on its genre. Duplicates may remain
// in the list; Visiter drops them.
std::vector<TNumeroArticle> TModuleRelationRessource::RessourcesLieesDe(TNumeroArticle ressource, bool autresClasses) {
  std::vector<TNumeroArticle> liees;
  TModuleRessource* r = Ressources();
  if (!r || !r->Existe(ressource) || !Table()) return liees;
  const std::uint8_t genre = r->GenreRessource(ressource);
  switch (genre) {
    case GR_Groupe:
    case GR_Classe:
    case GR_Salle: {
      // For groups and classes only a second side of a strictly higher genre value is kept, which
      // also drops their relation to themselves. This rests on the numeric order of the genres.
      // Rooms contain rooms, so they accept their own genre and exclude themselves by number
      // instead.
      const std::uint8_t suivant = genre == GR_Salle ? std::uint8_t(GR_Salle) : std::uint8_t(genre + 1);
      for (TNumeroArticle n : RelationsDe(1, ressource)) {
        A a;
        XiLireArticle(Table(), n.Valeur, &a);
        if (a.Genre2 < suivant || (genre == GR_Salle && a.Ressource2 == ressource.Valeur)) continue;
        liees.push_back(TNumeroArticle(a.Ressource2));
      }
      // Resources linked to the class through the hook are added only on request, and only when
      // they belong to another class.
      if (genre == GR_Classe && autresClasses)
        for (TNumeroArticle n : Liees(ressource))
          if (ClasseDe(n) != ressource) liees.push_back(n);
      break;
    }
    case GR_PartieNommee:
    case GR_PartieSansNom: {
      // A part comes first in its own list, so the linked ones are tested against it to avoid
      // repeating it.
      liees.push_back(ressource);
      const TNumeroArticle classe = ClasseDe(ressource);
      for (TNumeroArticle n : Liees(ressource))
        if (n != ressource && (autresClasses || ClasseDe(n) == classe)) liees.push_back(n);
      break;
    }
    default:
      break;
  }
  return liees;
}

bool TModuleRelationRessource::ParcourirRessourcesLiees(bool autresClasses, const TAction& action) {
  TModuleRessource* r = Ressources();
  if (!r || !r->Table()) return false;
  return Visiter(RessourcesLieesDe(r->NumeroCourant(), autresClasses), action);
}

// Counts distinct resources, leaving out those reached through other classes. A part counts
// itself, so a part with no links gives 1.
std::int32_t TModuleRelationRessource::NombreRessourcesLiees() {
  std::int32_t n = 0;
  ParcourirRessourcesLiees(false, [&n] {
    ++n;
    return false;
  });
  return n;
}

// Goes the other way from ParcourirRessourcesLiees: visits the resources of the given genre that
// stand on the first side of a relation with the current one. A relation to itself is not
// excluded, so the current resource may be visited.
bool TModuleRelationRessource::ParcourirRessourcesLieesListe(std::uint8_t genre, const TAction& action) {
  TModuleRessource* r = Ressources();
  if (!r || !r->Table() || !Table()) return false;
  std::vector<TNumeroArticle> conteneurs;
  for (TNumeroArticle n : RelationsDe(2, r->NumeroCourant())) {
    A a;
    XiLireArticle(Table(), n.Valeur, &a);
    if (a.Genre1 == genre) conteneurs.push_back(TNumeroArticle(a.Ressource1));
  }
  return Visiter(conteneurs, action);
}

// Linked resources of other classes are left out. The result is false for a genre that is not a
// part or a resource that is not a class, just as for a walk that was not stopped.
bool TModuleRelationRessource::ParcourirPartiesDeClasse(std::uint8_t genre, TNumeroArticle classe,
                                                        const TAction& action) {
  TModuleRessource* r = Ressources();
  if (!r || !EstPartie(genre) || r->GenreRessource(classe) != GR_Classe) return false;
  std::vector<TNumeroArticle> parties;
  for (TNumeroArticle n : RessourcesLieesDe(classe, false))
    if (r->GenreRessource(n) == genre) parties.push_back(n);
  return Visiter(parties, action);
}

// The genre passed must be the resource's real one and lie between GR_Classe and GR_PartieSansNom;
// otherwise nothing is visited.
bool TModuleRelationRessource::ParcourirGroupesDeRessource(std::uint8_t genre, TNumeroArticle ressource,
                                                           const TAction& action) {
  TModuleRessource* r = Ressources();
  if (!r || !Table() || genre < GR_Classe || genre > GR_PartieSansNom || r->GenreRessource(ressource) != genre)
    return false;
  std::vector<TNumeroArticle> groupes;
  for (TNumeroArticle n : RelationsDe(2, ressource)) {
    A a;
    XiLireArticle(Table(), n.Valeur, &a);
    if (a.Genre1 == GR_Groupe) groupes.push_back(TNumeroArticle(a.Ressource1));
  }
  return Visiter(groupes, action);
}

bool TModuleRelationRessource::ParcourirGroupesDeRessourceCourante(const TAction& action) {
  TModuleRessource* r = Ressources();
  if (!r || !r->Table() || r->NumeroCourant().Valeur == 0) return false;
  return ParcourirGroupesDeRessource(r->ArticleCourant().Genre, r->NumeroCourant(), action);
}

// Groups on the second side are skipped, the group itself included, so a head count summed over
// this walk never adds a group to a group.
bool TModuleRelationRessource::ParcourirMembresDeGroupe(TNumeroArticle groupe, const TAction& action) {
  if (!Table()) return false;
  std::vector<TNumeroArticle> membres;
  for (TNumeroArticle n : RelationsDe(1, groupe)) {
    A a;
    XiLireArticle(Table(), n.Valeur, &a);
    if (a.Genre2 != GR_Groupe) membres.push_back(TNumeroArticle(a.Ressource2));
  }
  return Visiter(membres, action);
}

// The current resource must be a class or already of the genre asked for; otherwise nothing is
// visited.
bool TModuleRelationRessource::ParcourirMembresDuGenre(std::uint8_t genre, std::int32_t partition,
                                                       const TAction& action) {
  TModuleRessource* r = Ressources();
  if (!r || !r->Table() || !Table() || r->NumeroCourant().Valeur == 0) return false;
  const TNumeroArticle courante = r->NumeroCourant();
  const std::uint8_t d = r->ArticleCourant().Genre;
  if (d != GR_Classe && d != genre) return false;
  std::vector<TNumeroArticle> membres;
  // Members come from stored relations, except between parts, where they come from the part itself
  // and the links of the hook.
  if (!EstPartie(d) || !EstPartie(genre)) {
    for (TNumeroArticle n : RelationsDe(1, courante)) {
      A a;
      XiLireArticle(Table(), n.Valeur, &a);
      if (a.Genre2 == genre) membres.push_back(TNumeroArticle(a.Ressource2));
    }
  } else {
    membres.push_back(courante);
    for (TNumeroArticle n : Liees(courante)) membres.push_back(n);
  }
  TModulePartition* p = Partitions();
  // The saved position is held through a pointer because it is needed only when there is a
  // partition table to restore.
  std::unique_ptr<TPositionSauvee> gardePartitions;
  if (p && p->Table()) gardePartitions = std::make_unique<TPositionSauvee>(p->Table());
  return Visiter(membres, [&] {
    if (p && p->Table() && EstPartie(r->ArticleCourant().Genre)) {
      // For a part, the partition table is moved first, so the action finds the matching partition
      // as current record.
      p->AllerAPartitionParIdentifiant(r->ArticleCourant().Partition);
      // The partition parameter excludes rather than selects: with 3, parts of partition 3 are
      // passed over and those of partition 5 are visited; with 0 none is excluded.
      if (partition != 0 && r->ArticleCourant().Partition == partition) return false;
    }
    return action();
  });
}

// --- commands

bool TModuleRelationRessource::DroitArticle(const TLigneCommande&, const TypeDroitsFonctionnels& droits,
                                            const std::uint8_t* article) const {
  const auto* a = reinterpret_cast<const A*>(article);
  return DroitSurGenre(droits, a->Genre1, TActionDroit::Modifier) &&
         DroitSurGenre(droits, a->Genre2, TActionDroit::Modifier);
}

bool TModuleRelationRessource::ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur,
                                                     TLecteurParametres& lecteur) {
  TModuleRessource* r = Ressources();
  if (!r || !r->Table() || !Table()) return false;
  // A client's own command asks the modify right of the genre of each
  // resource it touches (read before any change).
  const bool client = ChangementDemandeParClient();
  const TypeDroitsFonctionnels droits = client ? DroitsUtilisateurConnecte() : TypeDroitsFonctionnels{};
  const auto permis = [&](std::initializer_list<TNumeroArticle> ressources) {
    if (!client) return true;
    for (TNumeroArticle n : ressources)
      if (!DroitSurGenre(droits, r->GenreRessource(n), TActionDroit::Modifier)) return false;
    return true;
  };
  switch (code) {
    case CM_CREER_RELATION_RESSOURCES: {
      std::int32_t premiere = 0, seconde = 0, type = 0;
      if (!lecteur.Entier(premiere) || !lecteur.Entier(seconde) || !lecteur.Entier(type)) return false;
      // The client sends identifiers, while the table works with record numbers. An identifier
      // that leads to no resource gives 0 and ends the command.
      const TNumeroArticle p = r->Numero(TIdentifiant(premiere)), s = r->Numero(TIdentifiant(seconde));
      if (p.Valeur == 0 || s.Valeur == 0 || !permis({p, s})) return false;
      TPositionSauvee garde(Table());
      // The type is kept on one byte, so 300 sent by a client would be stored as 44.
      return CreerRelationRessourceDuType(p, s, std::uint8_t(type)).Valeur != 0;
    }
    case CM_MODIFIER_NOM_RELATIONS_RESSOURCE: {
      // The names of that resource, copied into its relations.
      TPositionSauvee garde(r->Table());
      // The order of the tests matters: the right is checked and the names are copied for the
      // current resource, so it has to be reached first.
      return r->AllerARessource(TIdentifiant(std::int32_t(valeur))) && permis({r->NumeroCourant()}) &&
             ModifierNomRelationsRessource();
    }
    case CM_SUPPRIMER_RELATIONS_ENTRE_LES_RESSOURCES: {
      std::int32_t premiere = 0, seconde = 0;
      if (!lecteur.Entier(premiere) || !lecteur.Entier(seconde)) return false;
      const TNumeroArticle p = r->Numero(TIdentifiant(premiere)), s = r->Numero(TIdentifiant(seconde));
      if (!permis({p, s})) return false;
      TCommandeEnCours enCours(CM_SUPPRIMER_RELATIONS_ENTRE_LES_RESSOURCES);
      TPositionSauvee garde(Table());
      bool existait = false;
      // The pair may be stored in either order, or in both, and both are deleted. When the two
      // resources are the same, the second pass finds nothing more.
      for (auto [x, y] : {std::pair{p, s}, std::pair{s, p}})
        if (AllerARelationEntre(x, y)) {
          existait = true;
          SupprimerCourant();
        }
      return existait;
    }
    case CM_SUPPRIMER_RELATIONS_RESSOURCES_DE_RESSOURCE: {
      std::uint8_t sansClasses = 0;
      if (!lecteur.Octet(sansClasses)) return false;
      const TNumeroArticle ressource = r->Numero(TIdentifiant(std::int32_t(valeur)));
      // Every relation of the resource relates it to another: a relation
      // whose other side the requester may not modify stays.
      if (ressource.Valeur != 0 && !permis({ressource})) return false;
      TCommandeEnCours enCours(CM_SUPPRIMER_RELATIONS_RESSOURCES_DE_RESSOURCE);
      // The rights are passed on only for a client, so that each relation is also checked on its
      // other side; a change made by the program itself deletes without asking.
      if (ressource.Valeur != 0) SupprimerRelationsDeRessource(ressource, sansClasses != 0, client ? &droits : nullptr);
      return false;
    }
    default:
      return false;
  }
}

// Ownership passes to the context, but the object does not move, so the reference taken beforehand
// stays good for the registration and for the cascade.
TModuleRelationRessource& InstallerModuleRelationRessource(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleRelationRessource>(contexte);
  TModuleRelationRessource& relations = *module;
  contexte.Modules[kGenreTableRelationRessource] = std::move(module);
  relations.EnregistrerExecuteur();
  // Deleting a resource also deletes its relations, those with classes included and without asking
  // rights. The callback keeps a reference to the module, so it must be withdrawn before the
  // module goes.
  if (auto* r = ModulePlanning<TModuleRessource>(contexte, GT_Ressources))
    r->AjouterCascadeSuppression(kGenreTableRelationRessource, [&relations](TNumeroArticle ressource) {
      relations.SupprimerRelationsDeRessource(ressource, false);
    });
  InstallerRecalculRessourcesClasses(contexte);
  return relations;
}

// The cascade and the executor are withdrawn before the module is destroyed, so that neither can
// still call into it.
void RetirerModuleRelationRessource(TContextePlanning& contexte) {
  if (auto* r = ModulePlanning<TModuleRessource>(contexte, GT_Ressources))
    r->RetirerCascadeSuppression(kGenreTableRelationRessource);
  contexte.Commandes.EnregistrerExecuteur(MC_RelationRessource, nullptr);
  contexte.Modules[kGenreTableRelationRessource].reset();
}

TModuleRelationRessource* ModuleRelationRessource() {
  return ModulePlanning<TModuleRelationRessource>(kGenreTableRelationRessource);
}
