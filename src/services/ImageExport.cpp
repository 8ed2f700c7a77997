/*
 * Copies the base's tables into memory and transforms that copy for the export. PrendreImageExport
 * reads the live modules, and PreparerImageExport then works on the image alone. The preparation
 * keeps the placed courses that are still current, splits them into parts of one week, and
 * attaches a group to those that need one. Its maps of fathers, children, relations and
 * compositions are built from the image at the start and updated along with it. Rows are found by
 * binary search on record numbers, so each table must receive its numbers in increasing order.
 */
#include "services/ImageExport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "database/TableXi.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/IdentiteProduit.h"
#include "planning/entities/Matiere.h"
#include "planning/tables/Civilite.h"
#include "planning/tables/Cours.h"
#include "planning/tables/Discipline.h"
#include "planning/tables/Eleve.h"
#include "planning/tables/JourFerie.h"
#include "planning/tables/Lieu.h"
#include "planning/tables/Partition.h"
#include "planning/tables/Pays.h"
#include "planning/tables/Ponderation.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationParenteCours.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/RelationRessourceEleve.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/Statut.h"
#include "platform/rtl/Format.h"

// The binary search relies on Numeros being in increasing order. Answers the row, or -1 for a
// number the table lacks.
std::int64_t TImageTable::Rang(std::uint32_t numero) const {
  auto it = std::lower_bound(Numeros.begin(), Numeros.end(), numero);
  return it != Numeros.end() && *it == numero ? std::int64_t(it - Numeros.begin()) : -1;
}

// `numero` must be greater than those already present, or Rang can no longer find its rows, and
// `article` must hold Taille bytes. The bytes may move as they grow, so a reference taken from
// Ligne on the same table must not be used after this call.
std::size_t TImageTable::Ajouter(std::uint32_t numero, const void* article) {
  Numeros.push_back(numero);
  const auto* o = static_cast<const std::uint8_t*>(article);
  Octets.insert(Octets.end(), o, o + Taille);
  return Numeros.size() - 1;
}

// Answers row indexes, not record numbers, and leaves the table as it is. A key the description
// doesn't have gives the record-number order.
std::vector<std::uint32_t> TImageTable::Ordre(const TDescriptionTable& description, std::int32_t cle) const {
  std::vector<std::uint32_t> ordre(Nombre());
  for (std::uint32_t i = 0; i < ordre.size(); ++i) ordre[i] = i;
  const TCleTable* trouvee = nullptr;
  for (const TCleTable& c : description.Cles)
    if (c.Index == cle) trouvee = &c;
  if (!trouvee) return ordre;
  const std::vector<TSegmentXi>& segments = trouvee->Segments;
  // The rows are in increasing record number: a stable sort keeps equal keys so.
  std::stable_sort(ordre.begin(), ordre.end(), [&](std::uint32_t a, std::uint32_t b) {
    const std::uint8_t* x = Article(a);
    const std::uint8_t* y = Article(b);
    for (const TSegmentXi& s : segments) {
      // The first segment that differs decides; the later ones serve to separate equal rows.
      const std::int32_t c = s.Routine(x + s.Decalage, y + s.Decalage, s.Valeur);
      if (c != 0) return c < 0;
    }
    return false;
  });
  return ordre;
}

// Ranks start at 1. With the numbers 5, 8, 9 and the order 2, 0, 1, record 9 gets 1, record 5 gets
// 2 and record 8 gets 3.
std::unordered_map<std::uint32_t, std::int32_t> TImageTable::Positions(const std::vector<std::uint32_t>& ordre) const {
  std::unordered_map<std::uint32_t, std::int32_t> positions;
  positions.reserve(ordre.size());
  for (std::size_t i = 0; i < ordre.size(); ++i) positions.emplace(Numeros[ordre[i]], std::int32_t(i + 1));
  return positions;
}

namespace {

// Every record of an engine table in record-number order; the cursor kept.
void CopierTable(TypeTableXi table, std::int32_t taille, TImageTable& image) {
  // Set even when the table is absent, so that rows can still be added to the empty image with the
  // right length.
  image.Taille = taille;
  if (!table) return;
  TPositionSauvee garde(table);
  for (bool present = XiAccederAuPremier(table, 0); present; present = XiAccederAuSuivant(table, 0))
    image.Ajouter(XiNumeroCourant(table), XiVue(table));
}

TModuleTable* Module(TContextePlanning& contexte, std::uint8_t genre) {
  return ModulePlanning<TModuleTable>(contexte, genre);
}

void Copier(TContextePlanning& contexte, std::uint8_t genre, std::int32_t taille, TImageTable& image) {
  TModuleTable* module = Module(contexte, genre);
  CopierTable(module ? module->Poignee() : nullptr, taille, image);
}

// The weeks of a relation that meet those of its course.
bool Rencontre(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b) {
  // Seven bytes, one bit a week, are enough for the 52 weeks; one common bit settles it.
  for (int i = 0; i < 7; ++i)
    if (a.Octets[i] & b.Octets[i]) return true;
  return false;
}

TypeDomaineHebdomadaire Inter(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b) {
  TypeDomaineHebdomadaire r{};
  for (int i = 0; i < 7; ++i) r.Octets[i] = a.Octets[i] & b.Octets[i];
  return r;
}

}  // namespace

TImageExport PrendreImageExport(TContextePlanning& contexte) {
  TImageExport image;
  Copier(contexte, kGenreTableMatiere, sizeof(TArticleMatiere), image.Matieres);
  Copier(contexte, kGenreTableCivilite, sizeof(TArticleCivilite), image.Civilites);
  // This table is reached through its own module rather than by genre; when the module is missing
  // or of another type, the image gets an empty table with its row length.
  if (auto* disciplines = dynamic_cast<TModuleDiscipline*>(contexte.ModuleDiscipline.get()))
    CopierTable(disciplines->Table(), sizeof(TArticleDiscipline), image.Disciplines);
  else
    image.Disciplines.Taille = sizeof(TArticleDiscipline);
  Copier(contexte, kGenreTablePonderation, sizeof(TArticlePonderation), image.Ponderations);
  Copier(contexte, kGenreTableStatut, sizeof(TArticleStatut), image.Statuts);
  Copier(contexte, kGenreTablePartition, sizeof(TArticlePartition), image.Partitions);
  Copier(contexte, kGenreTableRelationRessource, sizeof(TArticleRelationRessource), image.RelationsRessource);
  Copier(contexte, kGenreTableCours, sizeof(TArticleCours), image.Cours);
  Copier(contexte, kGenreTableRelationCours, sizeof(TArticleRelationCours), image.RelationsCours);
  Copier(contexte, kGenreTableRelationParenteCours, sizeof(TArticleRelationParenteCours), image.ParentesCours);
  Copier(contexte, kGenreTableJourFerie, sizeof(TArticleJourFerie), image.JoursFeries);
  Copier(contexte, kGenreTableLieu, sizeof(TArticleLieu), image.Lieux);
  Copier(contexte, kGenreTablePays, sizeof(TArticlePays), image.Pays);
  Copier(contexte, kGenreTableEleve, sizeof(TArticleEleve), image.Eleves);
  Copier(contexte, kGenreTableRelationRessourceEleve, sizeof(TArticleRelationRessourceEleve),
         image.RelationsRessourceEleve);

  // The resources with the head count each one has for every table.
  image.Ressources.Taille = sizeof(TArticleRessource);
  // Row i of Ressources has its head count at Effectifs[i]. The two grow together here and in
  // CreerGroupe, and must stay in step because one row index serves both.
  if (TModuleRessource* ressources = ModuleRessource(); ressources && ressources->Poignee()) {
    TPositionSauvee garde(ressources->Poignee());
    ressources->Parcourir(
        [&] {
          image.Ressources.Ajouter(ressources->NumeroCourant().Valeur, XiVue(ressources->Poignee()));
          image.Effectifs.push_back(ressources->EffectifRessource());
          return false;
        },
        0);
  }

  // The settings are copied along with the tables, so that the preparation can run without the
  // context.
  const TParametresBase& p = contexte.Parametres;
  image.PremiereDate = p.PremiereDate;
  image.JoursOuvres = p.JoursOuvres.Jours();
  image.Grille = contexte.Grille;
  image.LibellesHeures = p.LibellesHeures;
  image.DemiPension = p.DemiPension;
  InitialiserIdentiteProduit(image.Version);
  image.SeparateurHeure = SeparateurHeure();
  return image;
}

double DateExportRetenue(const TImageExport& image, double date) {
  // The end is excluded: with a first date of 40000, 40364.5 is kept and 40365 falls back to
  // 40000.
  if (date >= image.PremiereDate && date < image.PremiereDate + 365) return date;
  return image.PremiereDate;
}

namespace {

// Serves for one run: the constructor indexes the image and Executer changes it in place, so the
// image must outlive the object.
class TPreparation {
 public:
  TPreparation(TImageExport& image, double date) : image_(image), date_(date) {
    // New rows are numbered from the maximum plus one, which keeps the record numbers increasing
    // as Rang needs and avoids those already taken.
    prochainCours_ = image.Cours.NumeroMaximal() + 1;
    prochaineRelation_ = image.RelationsCours.NumeroMaximal() + 1;
    prochaineRessource_ = image.Ressources.NumeroMaximal() + 1;
    prochaineRelationRessource_ = image.RelationsRessource.NumeroMaximal() + 1;
    for (std::size_t i = 0; i < image.ParentesCours.Nombre(); ++i) {
      const auto& r = image.ParentesCours.Ligne<TArticleRelationParenteCours>(i);
      pere_[r.CoursFils] = r.CoursPere;
      fils_[r.CoursPere].push_back(r.CoursFils);
    }
    for (std::size_t i = 0; i < image.RelationsCours.Nombre(); ++i)
      relations_[image.RelationsCours.Ligne<TArticleRelationCours>(i).Cours].push_back(image.RelationsCours.Numeros[i]);
    for (std::size_t i = 0; i < image.RelationsRessource.Nombre(); ++i) {
      const auto& r = image.RelationsRessource.Ligne<TArticleRelationRessource>(i);
      // Gathers each group's members as a set, so that two groups can be compared whatever the
      // order of their relations.
      if (r.Genre1 == GR_Groupe) compositions_[r.Ressource1].insert(r.Ressource2);
    }
  }

  // Works in three passes: choose the courses, split them, then make the groups. The choice is
  // finished before the first split because splitting adds rows to the table being read. Groups
  // come last so that each part is judged on the relations left for its own week.
  std::vector<std::uint32_t> Executer(std::vector<TGroupeEtComposition>& compositions) {
    // The courses to split, in the order of the course table's first key.
    std::vector<std::uint32_t> retenus;
    for (std::uint32_t rang : image_.Cours.Ordre(DescriptionCours(), 1)) {
      const auto& c = image_.Cours.Ligne<TArticleCours>(rang);
      if ((c.Parente == kCoursFils || c.Parente == kCoursSimple) && EtatCoursPlace(c.Etat) && Actuel(c))
        retenus.push_back(image_.Cours.Numeros[rang]);
    }
    for (std::uint32_t numero : retenus) {
      const std::vector<std::uint32_t> parts = Fractionner(numero);
      // Read after Fractionner, since the rows it adds may move the table.
      const auto& c = Cours(numero);
      if (c.Parente == kCoursSimple) {
        // An independent course and the parts it was split into.
        export_.insert(numero);
        export_.insert(parts.begin(), parts.end());
      } else if (auto pere = pere_.find(numero); pere != pere_.end()) {
        // A child brings in the placed children of the same father, including the parts just made
        // and those the choice above left out, such as a course already over.
        for (std::uint32_t fils : fils_[pere->second])
          if (EtatCoursPlace(Cours(fils).Etat)) export_.insert(fils);
      } else {
        // A child without a known father is treated like an independent course.
        export_.insert(numero);
        export_.insert(parts.begin(), parts.end());
      }
    }
    // The set is in increasing order and holds a course once, even when several children of a
    // father led to it; new groups are therefore numbered in the order of the courses.
    for (std::uint32_t numero : export_) Regrouper(numero, compositions);
    return std::vector<std::uint32_t>(export_.begin(), export_.end());
  }

 private:
  // `numero` must be in the image, since the answer of Rang is used directly as a row.
  const TArticleCours& Cours(std::uint32_t numero) const {
    return image_.Cours.Ligne<TArticleCours>(std::size_t(image_.Cours.Rang(numero)));
  }
  TArticleCours& CoursModifiable(std::uint32_t numero) {
    return image_.Cours.Ligne<TArticleCours>(std::size_t(image_.Cours.Rang(numero)));
  }

  // The last working day of the course's last week is not before the
  // export's day.
  bool Actuel(const TArticleCours& c) const {
    const int derniere = TMethodesDomaine::DerniereSemaine(c.Domaine);
    // A course without any week has no end date and is left out.
    if (derniere <= 0) return false;
    TJoursOuvres jours;
    jours.Definir(image_.JoursOuvres);
    const double fin = TJourVR::DateJourDeSemaine(jours.DernierJourOuvre(), derniere, image_.PremiereDate);
    // The time of day is dropped: for an export at 40010.6, a course ending on 40010 still counts.
    return fin >= std::floor(date_);
  }

  // The course split until each part holds one week: the course keeps its
  // first week, and each new part (made from the last week down, as each
  // split takes the last week off) a copy of the course and of its
  // relations, weeks cut to its own. A child's parts are children of its
  // father.
  std::vector<std::uint32_t> Fractionner(std::uint32_t numero) {
    std::vector<std::uint32_t> parts;
    const TypeDomaineHebdomadaire semaines = Cours(numero).Domaine;
    if (TMethodesDomaine::NombreSemaines(semaines) <= 1) return parts;
    std::vector<int> liste;
    for (int s = 52; s >= 1; --s)
      if (semaines.Contient(s)) liste.push_back(s);
    const int premiere = liste.back();
    liste.pop_back();
    const std::vector<std::uint32_t> relations = relations_[numero];
    for (int s : liste) {
      // A copy by value, since the Ajouter below may move the row it comes from. The original
      // still has all its weeks at this point.
      TArticleCours copie = Cours(numero);
      copie.Domaine = TypeDomaineHebdomadaire::De({s});
      copie.NombreSemaines = 1;
      const std::uint32_t nouveau = prochainCours_++;
      image_.Cours.Ajouter(nouveau, &copie);
      for (std::uint32_t r : relations) {
        TArticleRelationCours relation =
            image_.RelationsCours.Ligne<TArticleRelationCours>(std::size_t(image_.RelationsCours.Rang(r)));
        relation.Cours = nouveau;
        relation.Semaines = Inter(relation.Semaines, copie.Domaine);
        const std::uint32_t n = prochaineRelation_++;
        image_.RelationsCours.Ajouter(n, &relation);
        relations_[nouveau].push_back(n);
      }
      // Keeps the family up to date, so that Executer finds the new parts among the father's
      // children.
      if (auto pere = pere_.find(numero); pere != pere_.end()) {
        pere_[nouveau] = pere->second;
        fils_[pere->second].push_back(nouveau);
      }
      parts.push_back(nouveau);
    }
    // The original is cut last: had its relations been reduced before the loop, the copies would
    // have taken empty weeks from them. A relation limited to week 5, in a course of weeks 3 and
    // 5, ends with week 5 in the new part and with no week in the original, where Regrouper passes
    // over it.
    TArticleCours& reste = CoursModifiable(numero);
    reste.Domaine = TypeDomaineHebdomadaire::De({premiere});
    reste.NombreSemaines = 1;
    for (std::uint32_t r : relations) {
      auto& relation = image_.RelationsCours.Ligne<TArticleRelationCours>(std::size_t(image_.RelationsCours.Rang(r)));
      relation.Semaines = Inter(relation.Semaines, reste.Domaine);
    }
    return parts;
  }

  // Answers 0xFF for a resource the image lacks.
  std::uint8_t Genre(std::uint32_t ressource) const {
    const std::int64_t rang = image_.Ressources.Rang(ressource);
    return rang < 0 ? 0xFF : image_.Ressources.Ligne<TArticleRessource>(std::size_t(rang)).Genre;
  }

  // The group of exactly that composition; 0 when none.
  std::uint32_t GroupeDeComposition(const std::set<std::uint32_t>& membres) const {
    for (const auto& [groupe, composition] : compositions_)
      if (composition == membres && Genre(groupe) == GR_Groupe) return groupe;
    return 0;
  }

  // Groups made earlier in the run are in the image too, so their names count as taken. A resource
  // of another genre may bear the same name.
  bool NomDeGroupePris(const TShortString<30>& nom) const {
    for (std::size_t i = 0; i < image_.Ressources.Nombre(); ++i) {
      const auto& r = image_.Ressources.Ligne<TArticleRessource>(i);
      if (r.Genre == GR_Groupe && ComparerChainesCourtes(&r.Nom, &nom, sizeof nom) == 0) return true;
    }
    return false;
  }

  // Takes the first free name from 1 up: with _GR_00001 and _GR_00002 taken, the group is
  // _GR_00003. The group goes both into the image, for the files, and into `compositions`, for the
  // caller.
  std::uint32_t CreerGroupe(const std::set<std::uint32_t>& membres, std::vector<TGroupeEtComposition>& compositions) {
    TShortString<30> nom{};
    for (int n = 1;; ++n) {
      nom.Affecter(Format("_GR_%.5d", {n}));
      if (!NomDeGroupePris(nom)) break;
    }
    TArticleRessource groupe{};
    groupe.Genre = GR_Groupe;
    groupe.Nom = nom;
    groupe.Code = nom.Vue();
    const std::uint32_t numero = prochaineRessource_++;
    std::int32_t effectif = 0;
    TGroupeEtComposition composition;
    composition.Nom = nom.Chaine();
    for (std::uint32_t m : membres) {
      const std::int64_t rang = image_.Ressources.Rang(m);
      if (rang < 0) continue;
      const auto& membre = image_.Ressources.Ligne<TArticleRessource>(std::size_t(rang));
      // The group's head count is the sum of its members' counts: 28 and 14 give 42.
      effectif += image_.Effectifs[std::size_t(rang)];
      TArticleRelationRessource relation{};
      relation.Genre1 = GR_Groupe;
      relation.Ressource1 = numero;
      relation.Code1 = groupe.Code.Vue();
      relation.Nom1 = groupe.Nom;
      relation.Genre2 = membre.Genre;
      relation.Ressource2 = m;
      relation.Code2 = membre.Code.Vue();
      relation.Nom2 = membre.Nom;
      image_.RelationsRessource.Ajouter(prochaineRelationRessource_++, &relation);
      composition.Membres.push_back(m);
    }
    // Added after the loop, because `membre` refers to a row of this same table and the addition
    // may move it.
    image_.Ressources.Ajouter(numero, &groupe);
    image_.Effectifs.push_back(effectif);
    // Lets GroupeDeComposition find this group, so a later course with the same members shares it
    // instead of getting another.
    compositions_[numero] = membres;
    compositions.push_back(std::move(composition));
    return numero;
  }

  void Regrouper(std::uint32_t numero, std::vector<TGroupeEtComposition>& compositions) {
    const TArticleCours& c = Cours(numero);
    std::set<std::uint32_t> classes, parties, membres;
    bool aGroupe = false;
    std::vector<std::uint32_t> ressources;
    for (std::uint32_t r : relations_[numero]) {
      const auto& relation =
          image_.RelationsCours.Ligne<TArticleRelationCours>(std::size_t(image_.RelationsCours.Rang(r)));
      // Collected before the test on weeks, so that a group already linked to the course is
      // recognised below even when its relation meets none of the course's weeks.
      ressources.push_back(relation.Ressource);
      if (!Rencontre(relation.Semaines, c.Domaine)) continue;
      const std::uint8_t genre = Genre(relation.Ressource);
      if (genre == GR_Classe) classes.insert(relation.Ressource);
      if (EstPartie(genre)) parties.insert(relation.Ressource);
    }
    // A single class needs no group, but a single part does: one part alone leads to a group of
    // one member.
    if (parties.empty() && classes.size() <= 1) return;
    membres = classes;
    membres.insert(parties.begin(), parties.end());
    std::uint32_t groupe = GroupeDeComposition(membres);
    if (!groupe) groupe = CreerGroupe(membres, compositions);
    aGroupe = std::find(ressources.begin(), ressources.end(), groupe) != ressources.end();
    if (aGroupe) return;
    // The group is linked for all the course's weeks and comes in addition to the relations of the
    // classes and parts, which stay.
    TArticleRelationCours relation{};
    relation.Ressource = groupe;
    relation.Cours = numero;
    relation.Genre = GR_Groupe;
    relation.Semaines = c.Domaine;
    const std::uint32_t n = prochaineRelation_++;
    image_.RelationsCours.Ajouter(n, &relation);
    relations_[numero].push_back(n);
  }

  TImageExport& image_;
  double date_;
  std::uint32_t prochainCours_, prochaineRelation_, prochaineRessource_, prochaineRelationRessource_;
  // Apart from export_, these maps are keyed by record number and not by row: by the child, the
  // father, the course and the group, in that order.
  std::map<std::uint32_t, std::uint32_t> pere_;
  std::map<std::uint32_t, std::vector<std::uint32_t>> fils_;
  std::map<std::uint32_t, std::vector<std::uint32_t>> relations_;
  std::map<std::uint32_t, std::set<std::uint32_t>> compositions_;
  std::set<std::uint32_t> export_;
};

}  // namespace

std::vector<std::uint32_t> PreparerImageExport(TImageExport& image, double dateExport,
                                               std::vector<TGroupeEtComposition>& compositions) {
  return TPreparation(image, dateExport).Executer(compositions);
}
