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

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "OutilsRessources.h"
#include "network/sessions/PileCommandes.h"
#include "planning/tables/Cours.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RessourcesLiees.h"
#include "platform/rtl/PetitBoutiste.h"

namespace essai_cours {

using essai_pays::OctetsV;
using essai_tables::Concat;
using essai_tables::Diffusion;
using essai_tables::Fichier;
using essai_tables::Libre;
using Semaines = TypeDomaineHebdomadaire;

constexpr std::size_t LC = kTailleFormeCours, LRC = kTailleFormeRelationCours;

// Weeks premiere to derniere.
inline Semaines Suite(int premiere, int derniere) {
  Semaines s{};
  for (int i = premiere; i <= derniere; ++i) s.Inclure(i);
  return s;
}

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

// The relations between resources, held here and walked as their table
// walks them: a group, class or room reaches the members of a higher genre
// it contains (a room, the other rooms), in genre then record order; a part
// reaches itself, then the parts linked to it of its class (of any class
// with the other-classes flag); a class with that flag also reaches the
// parts of other classes linked to it. Each visited resource is current for
// the action; the resources' position is restored.
class RessourcesLieesEssai : public IRessourcesLiees {
 public:
  explicit RessourcesLieesEssai(TModuleRessource*& ressources) : ressources_(ressources) {}

  void Contenir(TNumeroArticle premier, TNumeroArticle second) { contenus_.push_back({premier.Valeur, second.Valeur}); }
  // Held both ways, as the links are.
  void Lier(TNumeroArticle a, TNumeroArticle b) {
    liens_.push_back({a.Valeur, b.Valeur});
    liens_.push_back({b.Valeur, a.Valeur});
  }

  bool ParcourirRessourcesLiees(bool autresClasses, const std::function<bool()>& action) override {
    const std::uint32_t r = ressources_->NumeroCourant().Valeur;
    const std::uint8_t g = ressources_->ArticleCourant().Genre;
    std::vector<std::uint32_t> visites;
    if (g == GR_Groupe || g == GR_Classe || g == GR_Salle) {
      std::vector<std::pair<std::uint8_t, std::uint32_t>> membres;
      for (auto [p, m] : contenus_)
        if (p == r && m != r && Genre(m) >= (g == GR_Salle ? GR_Salle : g + 1)) membres.push_back({Genre(m), m});
      std::sort(membres.begin(), membres.end());
      for (auto [genre, m] : membres) visites.push_back(m);
      if (g == GR_Classe && autresClasses)
        for (auto [a, b] : liens_)
          if (a == r && Classe(b) != r) visites.push_back(b);
    } else if (EstPartie(g)) {
      visites.push_back(r);
      for (auto [a, b] : liens_)
        if (a == r && b != r && (autresClasses || Classe(b) == Classe(r))) visites.push_back(b);
    }
    return Visiter(visites, action);
  }
  bool ParcourirRessourcesLieesListe(std::uint8_t genre, const std::function<bool()>& action) override {
    const std::uint32_t r = ressources_->NumeroCourant().Valeur;
    std::vector<std::uint32_t> visites;
    for (auto [p, m] : contenus_)
      if (m == r && Genre(p) == genre) visites.push_back(p);
    return Visiter(visites, action);
  }
  bool RelationEntre(TNumeroArticle premier, TNumeroArticle second) override {
    for (auto [p, m] : contenus_)
      if (p == premier.Valeur && m == second.Valeur) return true;
    return false;
  }

 private:
  std::uint8_t Genre(std::uint32_t n) const { return ressources_->GenreRessource(TNumeroArticle(n)); }
  // The class that contains a part; a class is its own.
  std::uint32_t Classe(std::uint32_t n) const {
    if (Genre(n) == GR_Classe) return n;
    for (auto [p, m] : contenus_)
      if (m == n && Genre(p) == GR_Classe) return p;
    return 0;
  }
  bool Visiter(const std::vector<std::uint32_t>& visites, const std::function<bool()>& action) {
    ressources_->EmpilerCurseur();
    bool reponse = false;
    for (std::size_t i = 0; i < visites.size() && !reponse; ++i)
      if (ressources_->AllerARessource(TNumeroArticle(visites[i]))) reponse = action();
    ressources_->DepilerCurseur();
    return reponse;
  }

  TModuleRessource*& ressources_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> contenus_, liens_;
};

class CoursRessources : public essai_ressources::BaseRessources {
 protected:
  CoursRessources() { planning->RessourcesLiees = &liees; }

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
  // (7, identifier 3920), classes C1 (8, 4480) and C2 (9, 5040), part P1
  // (10, 5600), groups G12 (11, 6160), G1 (12, 6720) and G12b (13, 7280).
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
    OuvrirRelations({FormeRelation(3920, 102, s15), FormeRelation(4480, 102, s14), FormeRelation(5040, 102, s15),
                     FormeRelation(6160, 102, s14)});
  }

  RessourcesLieesEssai liees{ressources};
  TModuleCours* cours = nullptr;
  TModuleRelationCours* relations = nullptr;
  TNumeroArticle prof, c1, c2, p1, g12, g1, g12b;
};

}  // namespace essai_cours
