/*
 * Applies a caller's action to the current resource, then to the linked resources its kind calls
 * for, and stops at the first true answer. Both public entries wrap their callback and pass it to
 * Appliquer, which checks the nesting depth, pushes a level, saves the resources cursor and
 * restores it however the action ends. In between, TTraitement picks the walks by kind; its steps
 * read the resource module's current record, so they rely on each walk making the linked resource
 * current before calling back.
 */
#include "planning/tables/TraiterRessource.h"

#include <set>
#include <vector>

#include "planning/tables/Ressource.h"
#include "planning/tables/RessourcesLiees.h"

namespace {

// One application in progress: its action and the resources it reached.
struct TApplication {
  std::function<bool()> Action;
  std::set<std::uint32_t> Visitees;
};

// The pointers lead to locals of the Appliquer calls in progress, so an entry is valid only until
// its call returns.
struct TEtat {
  std::vector<TApplication*> Routines;
  std::vector<TApplication*> Methodes;
  // The visited sets, one level per application of either form.
  std::vector<std::set<std::uint32_t>*> Visites;
  std::uint8_t DrapeauGroupe = 0;
};

TEtat& Etat() {
  static TEtat etat;
  return etat;
}

// Without a link provider the answer is false, the same as when no action answers true.
bool Liees(bool autresClasses, const std::function<bool()>& action) {
  IRessourcesLiees* liees = RessourcesLiees();
  return liees && liees->ParcourirRessourcesLiees(autresClasses, action);
}

bool LieesListe(std::uint8_t genre, const std::function<bool()>& action) {
  IRessourcesLiees* liees = RessourcesLiees();
  return liees && liees->ParcourirRessourcesLieesListe(genre, action);
}

// The steps of one application on the current resource.
class TTraitement {
 public:
  TTraitement(TModuleRessource& ressources, TApplication& application, bool methode)
      : ressources_(ressources), application_(application), methode_(methode) {}

  bool Traiter(bool avecMembres, bool autresClasses) {
    switch (ressources_.ArticleCourant().Genre) {
      case GR_Professeur:
      case GR_Salle:
        return Agir();
      case GR_Groupe:
        if (!avecMembres) return Agir();
        // Set before the walk, because Membre and Partie read the flag from the shared state.
        Etat().DrapeauGroupe = autresClasses ? 1 : 0;
        // The group's own walk gets false; the other-classes choice takes effect one step further,
        // in the walk of each member.
        return Agir() || Liees(false, [this] { return Membre(); });
      case GR_Classe:
        return Classe(autresClasses);
      case GR_PartieNommee:
      case GR_PartieSansNom:
        // Classes come first. The part itself gets the action directly only without the members
        // flag.
        if (LieesListe(GR_Classe, [this] { return Agir(); })) return true;
        return avecMembres ? Liees(autresClasses, [this] { return Agir(); }) : Agir();
      default:
        return false;
    }
  }

 private:
  // The action on the current resource, once per application.
  bool Agir() {
    // Marked before the action runs: if two parts lead to class 5, the second insertion fails and
    // false lets the walk go on.
    if (!application_.Visitees.insert(ressources_.NumeroCourant().Valeur).second) return false;
    return application_.Action();
  }
  bool Classe(bool autresClasses) { return Agir() || Liees(autresClasses, [this] { return Agir(); }); }
  bool Partie() {
    return LieesListe(GR_Classe, [this] { return Agir(); }) ||
           Liees(Etat().DrapeauGroupe != 0, [this] { return Agir(); });
  }
  // A member of the group walked: a class as a class, a part as a part; the
  // method form takes every other member as a part too.
  bool Membre() {
    const std::uint8_t genre = ressources_.ArticleCourant().Genre;
    if (genre == GR_Classe) return Classe(Etat().DrapeauGroupe != 0);
    if (EstPartie(genre) || methode_) return Partie();
    return false;
  }

  TModuleRessource& ressources_;
  TApplication& application_;
  bool methode_;
};

// Pops the application's levels on every way out.
class TNiveau {
 public:
  // Levels are strictly last in, first out; a copy would pop them twice, hence the deleted copies.
  TNiveau(std::vector<TApplication*>& pile, TApplication& application) : pile_(pile) {
    pile_.push_back(&application);
    Etat().Visites.push_back(&application.Visitees);
  }
  ~TNiveau() {
    Etat().Visites.pop_back();
    pile_.pop_back();
  }
  TNiveau(const TNiveau&) = delete;
  TNiveau& operator=(const TNiveau&) = delete;

 private:
  std::vector<TApplication*>& pile_;
};

bool Appliquer(bool methode, bool avecMembres, bool autresClasses, std::function<bool()> action) {
  // Each form has its own stack and limit, so 12 routines and 12 methods can be nested together.
  std::vector<TApplication*>& pile = methode ? Etat().Methodes : Etat().Routines;
  // A 13th nested application is refused: the stack is bounded.
  if (pile.size() >= kProfondeurMaxTraiterRessource) return false;
  TModuleRessource* ressources = ModuleRessource();
  if (!ressources || !ressources->Table() || ressources->NumeroCourant().Valeur == 0) return false;
  TApplication application{std::move(action), {}};
  // Declared after the application, hence destroyed before it: no stack keeps a pointer to a dead
  // object.
  TNiveau niveau(pile, application);
  ressources->EmpilerCurseur();
  bool reponse = false;
  try {
    reponse = TTraitement(*ressources, application, methode).Traiter(avecMembres, autresClasses);
  } catch (...) {
    ressources->DepilerCurseur();
    throw;
  }
  ressources->DepilerCurseur();
  return reponse;
}

}  // namespace

bool TraiterRessourceCourante(bool avecMembres, bool autresClasses, TRoutineTraiterRessource routine, void* donnee) {
  if (!routine) return false;
  return Appliquer(false, avecMembres, autresClasses, [routine, donnee] { return routine(donnee); });
}

bool TraiterRessourceCouranteMethode(bool avecMembres, bool autresClasses, void* donnee,
                                     const TMethodeTraiterRessource& methode) {
  if (!methode) return false;
  // Capturing by reference is enough, as the action is not used after Appliquer returns.
  return Appliquer(true, avecMembres, autresClasses, [&methode, donnee] { return methode(donnee); });
}

std::size_t ProfondeurTraiterRessource(bool methode) {
  return methode ? Etat().Methodes.size() : Etat().Routines.size();
}

std::uint8_t DrapeauGroupeTraiterRessource() { return Etat().DrapeauGroupe; }
