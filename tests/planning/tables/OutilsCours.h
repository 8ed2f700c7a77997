#pragma once
// Courses and their resources as sections of a base in a fresh folder, on
// top of the resources: the file forms of a course and of a course-resource
// relation laid out by hand, and a small fixture.
//
// Course form (102 bytes): kind at 0, state at 1, weeks (7) at 2, potential
// weeks (7) at 9, mobile at 16, split at 18, place, duration and sessions
// (2 bytes each) at 19, 21 and 23; the rest zero here. Relation form (16
// bytes): resource identifier at 0, course identifier at 4, weeks (7) at 8,
// one byte never written.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "OutilsRessources.h"
#include "network/PileCommandes.h"
#include "planning/tables/Cours.h"
#include "planning/tables/RelationCours.h"
#include "platform/rtl/PetitBoutiste.h"

namespace essai_cours {

using essai_pays::OctetsV;
using essai_tables::Concat;
using essai_tables::Diffusion;
using essai_tables::Fichier;
using essai_tables::Libre;
using Semaines = TypeDomaineHebdomadaire;

constexpr std::size_t LC = kTailleFormeCours, LRC = kTailleFormeRelationCours;

struct ChampsCours {
  std::uint8_t parente = kCoursSimple;
  std::uint8_t etat = 3;
  Semaines domaine = Semaines::De({1, 2, 3, 4, 5});
  Semaines potentiel = Semaines::De({1, 2, 3, 4, 5});
  std::uint8_t mobilite = 0;
};

inline OctetsV FormeCours(const ChampsCours& c) {
  OctetsV f(LC, 0);
  f[0] = c.parente;
  f[1] = c.etat;
  std::memcpy(f.data() + 2, c.domaine.Octets, 7);
  std::memcpy(f.data() + 9, c.potentiel.Octets, 7);
  f[16] = c.mobilite;
  f[21] = 1;  // duration 1
  f[23] = 1;  // one session
  return f;
}

inline OctetsV FormeRelation(std::int32_t ressource, std::int32_t cours, const Semaines& semaines) {
  OctetsV f(LRC, 0);
  EcrirePetitBoutiste<std::int32_t>(f.data(), ressource);
  EcrirePetitBoutiste<std::int32_t>(f.data() + 4, cours);
  std::memcpy(f.data() + 8, semaines.Octets, 7);
  return f;
}

class CoursRessources : public essai_ressources::BaseRessources {
 protected:
  void OuvrirCours(std::initializer_list<OctetsV> slots) {
    cours = &InstallerModuleCours(*planning);
    Ouvrir(*cours, Fichier(LC, slots));
  }
  void OuvrirRelations(std::initializer_list<OctetsV> slots) {
    relations = &InstallerModuleRelationCours(*planning);
    Ouvrir(*relations, Fichier(LRC, slots));
    serveur.modifications.clear();
  }
  // The resources: the six blank defaults (records 1 to 6), then teacher P
  // (7, identifier 1078), classes C1 (8, 1232) and C2 (9, 1386), part P1
  // (10, 1540), groups G12 (11, 1694), G1 (12, 1848) and G12b (13, 2002).
  void CreerRessources() {
    OuvrirRessources();
    prof = Creer(GR_Professeur, "P", "Prof");
    c1 = Creer(GR_Classe, "C1", "Classe 1");
    c2 = Creer(GR_Classe, "C2", "Classe 2");
    p1 = Creer(GR_PartieNommee, "P1", "Partie 1");
    g12 = Creer(GR_Groupe, "G12", "Groupe 12");
    g1 = Creer(GR_Groupe, "G1", "Groupe 1");
    g12b = Creer(GR_Groupe, "G12b", "Groupe 12 bis");
    serveur.modifications.clear();
  }
  // Courses 1 (identifier 102) and 2 (204): simple, weeks 1 to 5. Course 1
  // has P (weeks 1 to 5, relation 16), C1 (1 to 4, 32), C2 (1 to 5, 48) and
  // G12 (1 to 4, 64).
  void Remplir() {
    CreerRessources();
    OuvrirCours({FormeCours({}), FormeCours({})});
    const Semaines s14 = Semaines::De({1, 2, 3, 4}), s15 = Semaines::De({1, 2, 3, 4, 5});
    OuvrirRelations({FormeRelation(1078, 102, s15), FormeRelation(1232, 102, s14), FormeRelation(1386, 102, s15),
                     FormeRelation(1694, 102, s14)});
  }

  TModuleCours* cours = nullptr;
  TModuleRelationCours* relations = nullptr;
  TNumeroArticle prof, c1, c2, p1, g12, g1, g12b;
};

}  // namespace essai_cours
