/*
 * Stores relations between subjects as mirrored records, so a lookup in either direction is a
 * single search on key 1. Commands arrive with subject identifiers, which are translated into
 * record numbers through the subject module before anything is created or deleted. Stored and
 * transmitted forms go through two conversion hooks that make the same translation, except for the
 * older stored layout, which already holds record numbers. Creation, conversion and command
 * handling therefore depend on the subject module being installed.
 */
#include "planning/entities/RelationMatieres.h"

#include <cstring>
#include <set>

#include "kernel/values/Comparaisons.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/LecteurParametres.h"
#include "planning/entities/Matiere.h"
#include "planning/tables/RechercheCle.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

using A = TArticleRelationMatieres;

TDescriptionTable Construire() {
  TDescriptionTable d;
  d.Nom = "RelationMatieres";
  d.Module = MC_RelationMatieres;
  d.Genre = kGenreTableRelationMatieres;
  d.Extension = ".RLM";
  d.TailleArticle = sizeof(A);
  d.NombreCles = 3;
  d.CleIdentifiant = 3;
  d.CleParcours = 0;
  // The two segments in opposite orders give key 1 (A, B) and key 2 (B, A), so the relations of a
  // subject can be gathered from whichever side names it.
  const TSegmentXi a{offsetof(A, MatiereA), 4, &ComparerCardinaux};
  const TSegmentXi b{offsetof(A, MatiereB), 4, &ComparerCardinaux};
  d.Cles = {
      {1, true, {a, b}},
      {2, true, {b, a}},
      {3, false, {{offsetof(A, Numero), 4, &ComparerEntiers}}},
  };
  // Both layouts are converted by hand: the older one holds record numbers.
  d.Dispositions = {{{0, 0, 0, 0}, kTailleFormeRelationMatieres, {}},
                    {{4, 0, 99, 0}, kTailleFormeRelationMatieres, {}}};
  // These are the low 16 bits of the CM_ codes. The two entries marked Propre, 0x0100 and 0x0302,
  // are the ones handled in ExecuterAutreCommande.
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut},
      {0x0100, TGenreCommande::Propre},
      {0x0300, TGenreCommande::Supprimer},
      {0x0301, TGenreCommande::SupprimerTous},
      {0x0302, TGenreCommande::Propre},
  };
  const TDroitCommande matieres = DroitRequis(DF_ModifierMatieres);
  DonnerDroits(d, matieres, matieres, matieres);
  return d;
}

}  // namespace

const TDescriptionTable& DescriptionRelationMatieres() {
  static const TDescriptionTable description = Construire();
  return description;
}

bool TModuleRelationMatieres::CreerRelationMatieres(TNumeroArticle a, TNumeroArticle b) {
  TypeTableXi table = Table();
  if (!table) return false;
  TCommandeEnCours enCours(CM_CREER_RELATION_MATIERES);
  TCurseurSauve matieres(ModuleMatiere());
  auto inserer = [&](TNumeroArticle premier, TNumeroArticle second) {
    // The buffer is emptied before each insertion so that the mirrored record starts without the
    // fields left by the first one, its Numero included.
    ViderArticle();
    auto& r = *reinterpret_cast<A*>(table);
    r.MatiereA = premier.Valeur;
    r.MatiereB = second.Valeur;
    return Inserer();
  };
  bool resultat = inserer(a, b);
  // The insertion stands on the left of && so that it runs even when the first one failed.
  if (a != b) resultat = inserer(b, a) && resultat;
  std::uint8_t identifiant[4] = {};
  // The buffer now holds the last pair tried, so for two different subjects the identifier sent is
  // that of (b, a), not of (a, b).
  std::memcpy(identifiant, table, 4);
  RepondreRequete(CM_CREER_RELATION_MATIERES, resultat ? 1 : 0, identifiant, false);
  return resultat;
}

bool TModuleRelationMatieres::MatieresLiees(TNumeroArticle a, TNumeroArticle b) const {
  TypeTableXi table = Poignee();
  if (!table) return false;
  A cle{};
  cle.MatiereA = a.Valeur;
  cle.MatiereB = b.Valeur;
  if (XiChercherNumero(table, 1, &cle) == 0) return false;
  if (a != b) return true;
  TModuleMatiere* matieres = ModuleMatiere();
  if (!matieres || !matieres->Poignee()) return true;
  // Reached only for a subject paired with itself. With MaxHeuresJour at 0 the held pair counts,
  // with 2 it does not; if the subject record cannot be read, the pair counts too.
  const std::uint8_t* m = XiArticleEnPlace(matieres->Poignee(), a.Valeur);
  return !m || reinterpret_cast<const TArticleMatiere*>(m)->MaxHeuresJour == 0;
}

bool TModuleRelationMatieres::ParcourirRelationsMatieresDeMatiere(TNumeroArticle matiere,
                                                                  const std::function<bool()>& action) {
  TypeTableXi table = Table();
  if (!table) return false;
  // A set, because a subject related to itself matches both keys. For subject 5 with (5, 2), (2,
  // 5) and (5, 5), key 1 gives the first and third, key 2 the second and third, and the action
  // sees three records, not four.
  std::set<std::uint32_t> numeros;
  A depart{};
  depart.MatiereA = matiere.Valeur;
  for (TNumeroArticle n : NumerosSelonCle(table, 1, depart, [&](const A& r) { return r.MatiereA == matiere.Valeur; }))
    numeros.insert(n.Valeur);
  // Cleared so that MatiereA is 0 again: it is the second segment of key 2, and a leftover value
  // would start the search past the pairs with lower partners.
  depart = A{};
  depart.MatiereB = matiere.Valeur;
  for (TNumeroArticle n : NumerosSelonCle(table, 2, depart, [&](const A& r) { return r.MatiereB == matiere.Valeur; }))
    numeros.insert(n.Valeur);
  TPositionSauvee garde(table);
  // The numbers were gathered beforehand, so the action may delete the current record without
  // disturbing the walk. A record that can no longer be reached is skipped.
  for (std::uint32_t n : numeros)
    if (XiAccederArticle(table, n) && action()) return true;
  return false;
}

bool TModuleRelationMatieres::SupprimerRelationCourante() {
  // The result of the deletion is dropped: answering False makes the walk go on to the next
  // relation even if this one stays.
  SupprimerCourant();
  return false;
}

void TModuleRelationMatieres::SupprimerRelationsMatieresDeMatiere(TNumeroArticle matiere) {
  TCommandeEnCours enCours(CM_SUPPRIMER_RELATIONS_MATIERES_DE_MATIERE);
  ParcourirRelationsMatieresDeMatiere(matiere, [this] { return SupprimerRelationCourante(); });
}

bool TModuleRelationMatieres::ExecuterAutreCommande(std::uint32_t code, std::uint32_t, TLecteurParametres& lecteur) {
  TModuleMatiere* matieres = ModuleMatiere();
  if (!Table() || !matieres) return false;
  switch (code) {
    case CM_CREER_RELATION_MATIERES: {
      std::int32_t a = 0, b = 0;
      if (!lecteur.Entier(a) || !lecteur.Entier(b)) return false;
      const TNumeroArticle na = matieres->ArticleMatiere(a), nb = matieres->ArticleMatiere(b);
      // ArticleMatiere gives 0 for an unknown identifier, so both subjects must exist before any
      // record is written.
      return na.Valeur != 0 && nb.Valeur != 0 && CreerRelationMatieres(na, nb);
    }
    case CM_SUPPRIMER_RELATIONS_MATIERES_DE_MATIERE: {
      std::int32_t m = 0;
      if (!lecteur.Entier(m)) return false;
      const TNumeroArticle n = matieres->ArticleMatiere(m);
      if (n.Valeur == 0) return false;
      SupprimerRelationsMatieresDeMatiere(n);
      // True means that the subject was found and the walk was run, even if it had no relation to
      // delete.
      return true;
    }
  }
  return false;
}

bool TModuleRelationMatieres::ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article,
                                                   TypeGenreModif) const {
  TModuleMatiere* matieres = ModuleMatiere();
  if (!matieres || !matieres->Poignee()) return false;
  auto& a = *reinterpret_cast<A*>(article);
  const std::int32_t premier = LirePetitBoutiste<std::int32_t>(formeFichier);
  const std::int32_t second = LirePetitBoutiste<std::int32_t>(formeFichier + 4);
  // Only a stored form in layout 0 holds record numbers. Both layouts have the same size, so the
  // index is what tells them apart; every other form is read as identifiers.
  if (IndiceDisposition() == 0 && LectureFormeStockee()) {
    // Record numbers, kept as they stand while both subjects are there.
    const bool presents = premier > 0 && second > 0 &&
                          XiArticleExiste(matieres->Poignee(), std::uint32_t(premier)) &&
                          XiArticleExiste(matieres->Poignee(), std::uint32_t(second));
    // If one subject is missing, both sides become 0, so no half-valid pair remains, and the
    // record is still accepted.
    a.MatiereA = presents ? std::uint32_t(premier) : 0;
    a.MatiereB = presents ? std::uint32_t(second) : 0;
    return true;
  }
  a.MatiereA = matieres->ArticleMatiere(premier).Valeur;
  a.MatiereB = matieres->ArticleMatiere(second).Valeur;
  return a.MatiereA != 0 && a.MatiereB != 0;
}

bool TModuleRelationMatieres::ApresSerialisation(const std::uint8_t* article, std::uint8_t* formeFichier,
                                                 TypeGenreModif) const {
  TModuleMatiere* matieres = ModuleMatiere();
  if (!matieres) return false;
  const auto& a = *reinterpret_cast<const A*>(article);
  const std::int32_t premier = matieres->NumeroMatiere(TNumeroArticle(a.MatiereA));
  const std::int32_t second = matieres->NumeroMatiere(TNumeroArticle(a.MatiereB));
  // A pair with a side that has no identifier is refused before anything is written to the form.
  if (premier == 0 || second == 0) return false;
  EcrirePetitBoutiste<std::int32_t>(formeFichier, premier);
  EcrirePetitBoutiste<std::int32_t>(formeFichier + 4, second);
  return true;
}

TModuleRelationMatieres& InstallerModuleRelationMatieres(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleRelationMatieres>(contexte);
  // The reference is taken before the move, which leaves the local pointer empty; the module
  // itself keeps its address.
  TModuleRelationMatieres& relations = *module;
  contexte.Modules[kGenreTableRelationMatieres] = std::move(module);
  relations.EnregistrerExecuteur();
  return relations;
}

void RetirerModuleRelationMatieres(TContextePlanning& contexte) {
  // The executor is withdrawn before the module is destroyed, so that no command can be routed to
  // a deleted object.
  contexte.Commandes.EnregistrerExecuteur(MC_RelationMatieres, nullptr);
  contexte.Modules[kGenreTableRelationMatieres].reset();
}

TModuleRelationMatieres* ModuleRelationMatieres() {
  return ModulePlanning<TModuleRelationMatieres>(kGenreTableRelationMatieres);
}
