#pragma once
// A real base for the engine, served by the whole planning layer: a teacher
// P and a class C; the courses and their relations laid out as files and
// read back (slot k of the course file is course k, its identifier k x 102).
#include <gtest/gtest.h>

#include <cstring>

#include "BaseEntites.h"
#include "planning/tables/Cours.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationParenteCours.h"
#include "planning/tables/Ressource.h"

namespace essai_placement {

using namespace essai_entites;
using Semaines = TypeDomaineHebdomadaire;

inline OctetsV SlotCours(std::uint8_t parente, std::uint8_t etat, const Semaines& domaine, std::int32_t place,
                         std::int32_t duree, std::int32_t matiere, std::int32_t nombre = -1, std::uint8_t mobilite = 0,
                         const Semaines* potentiel = nullptr) {
  OctetsV f(kTailleFormeCours, 0);
  f[0] = parente;
  f[1] = etat;
  std::memcpy(f.data() + 2, domaine.Octets, 7);
  std::memcpy(f.data() + 9, (potentiel ? *potentiel : domaine).Octets, 7);
  if (place < 0) place = ContextePlanning().Grille.PlacesGrille;
  EcrirePetitBoutiste<std::uint16_t>(f.data() + 19, std::uint16_t(place));
  f[21] = std::uint8_t(duree);
  f[16] = mobilite;
  EcrirePetitBoutiste<std::uint16_t>(f.data() + 23,
                                     std::uint16_t(nombre < 0 ? TMethodesDomaine::NombreSemaines(domaine) : nombre));
  EcrirePetitBoutiste<std::int32_t>(f.data() + 27, matiere);
  return f;
}
inline OctetsV SlotRelation(std::int32_t ressource, std::int32_t cours, const Semaines& semaines) {
  OctetsV f(kTailleFormeRelationCours, 0);
  EcrirePetitBoutiste<std::int32_t>(f.data(), ressource);
  EcrirePetitBoutiste<std::int32_t>(f.data() + 4, cours);
  std::memcpy(f.data() + 8, semaines.Octets, 7);
  return f;
}

// A teacher with three courses of two places on weeks 1 to 5: 1 to place,
// 2 placed at place 4, 3 imposed at place 10; the class has course 1 and a
// course 4 placed at place 14.
class PlacementProgramme : public BaseEntites {
 protected:
  // Further courses and relations may be given, and the family file.
  void Preparer(std::vector<OctetsV> autresCours = {}, std::vector<std::pair<std::int32_t, std::int32_t>> autresRelations = {},
                OctetsV familles = {}) {
    EnregistrerEtRelire();
    const std::int32_t m = CreerMatiere("MA", "Maths");
    TModuleRessource& r = *ModuleRessource();
    const std::int32_t P = r.Identifiant(r.CreerRessource(GR_Professeur, "P", "Prof", "")).Valeur;
    const std::int32_t C = r.Identifiant(r.CreerRessource(GR_Classe, "C", "Classe", "")).Valeur;
    matiere = m;
    const Semaines s15 = Semaines::De({1, 2, 3, 4, 5});
    OctetsV crs = FichierTable(kTailleFormeCours,
                               {SlotCours(kCoursSimple, kEtatAPoser, s15, -1, 2, m),
                                SlotCours(kCoursSimple, kEtatPose, s15, 4, 2, m),
                                SlotCours(kCoursSimple, kEtatImpose, s15, 10, 2, m),
                                SlotCours(kCoursSimple, kEtatPose, Semaines::De({2}), 14, 1, m)});
    for (const OctetsV& c : autresCours) crs.insert(crs.end(), c.begin(), c.end());
    OctetsV rlc = FichierTable(kTailleFormeRelationCours,
                               {SlotRelation(P, Id(1), s15), SlotRelation(P, Id(2), s15), SlotRelation(P, Id(3), s15),
                                SlotRelation(C, Id(1), s15), SlotRelation(C, Id(4), Semaines::De({2}))});
    for (const auto& [slot, ressource] : autresRelations) {
      const OctetsV r = SlotRelation(ressource == 0 ? P : C, Id(slot), s15);
      rlc.insert(rlc.end(), r.begin(), r.end());
    }
    std::map<std::string, OctetsV> fichiers{{".CRS", crs}, {".RLC", rlc}};
    if (!familles.empty()) fichiers[".RPC"] = familles;
    RelireAvecFichiers(fichiers);
  }
  std::int32_t matiere = 0;
  // A course's identifier: the offset of its slot in the file.
  static std::int32_t Id(std::int32_t slot) { return slot * kTailleFormeCours; }
  static bool Aller(std::int32_t slot) { return ModuleCours()->AllerA(TIdentifiant(Id(slot))); }
  static TArticleCours Cours(std::int32_t id) {
    TModuleCours& cours = *ModuleCours();
    TPositionSauvee garde(cours.Table());
    EXPECT_TRUE(cours.AllerA(TIdentifiant(id)));
    return cours.ArticleCourant();
  }
};

}  // namespace essai_placement
