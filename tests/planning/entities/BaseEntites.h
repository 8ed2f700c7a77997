#pragma once
// A real base served by the whole planning layer (BaseProgramme), with what
// the tests of the entities share: a table file replaced on disk between a
// save and a read, the short forms of their requests, and recording fakes
// of the tables above the subjects.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "BaseProgramme.h"
#include "planning/entities/Matiere.h"
#include "planning/entities/MemoCours.h"
#include "planning/tables/Cours.h"
#include "platform/rtl/PetitBoutiste.h"
#include "support/Octets.h"

namespace essai_entites {

using essai_programme::OctetsV;

inline OctetsV Entier(std::int32_t v) {
  OctetsV o(4);
  EcrirePetitBoutiste<std::int32_t>(o.data(), v);
  return o;
}
inline OctetsV Cat(std::initializer_list<OctetsV> parties) {
  OctetsV o;
  for (const OctetsV& p : parties) o.insert(o.end(), p.begin(), p.end());
  return o;
}
// A short string in a fixed slot of `capacite` characters.
inline OctetsV Fixe(std::string_view texte, std::size_t capacite) {
  OctetsV o(capacite + 1, 0);
  o[0] = std::uint8_t(texte.size());
  std::copy(texte.begin(), texte.end(), o.begin() + 1);
  return o;
}
inline OctetsV Liste(std::initializer_list<std::int32_t> identifiants) {
  OctetsV o = Entier(std::int32_t(identifiants.size()));
  for (std::int32_t i : identifiants) o = Cat({o, Entier(i)});
  return o;
}
// A table file: slot 0 free, then the slots given.
inline OctetsV FichierTable(std::size_t longueur, std::initializer_list<OctetsV> emplacements) {
  OctetsV f(longueur, 0xFF);
  for (const OctetsV& e : emplacements) {
    EXPECT_EQ(e.size(), longueur);
    f.insert(f.end(), e.begin(), e.end());
  }
  return f;
}

// What the subjects ask of the tables above them, recorded; a course named
// in `refus` is not deleted.
struct ReferencesMatieresEssai : IReferencesMatieres {
  std::vector<std::string> appels;
  std::vector<std::uint32_t> refus;
  void SupprimerCours(TNumeroArticle cours) override {
    appels.push_back("SupprimerCours " + std::to_string(cours.Valeur));
    for (std::uint32_t r : refus)
      if (r == cours.Valeur) return;
    TModuleCours* module = ModuleCours();
    TPositionSauvee garde(module->Table());
    if (module->AllerACours(cours)) XiSupprimer(module->Table());
  }
  void CreerRelationMatieres(TNumeroArticle a, TNumeroArticle b) override {
    appels.push_back("CreerRelationMatieres " + std::to_string(a.Valeur) + " " + std::to_string(b.Valeur));
  }
  void SupprimerRelationsMatieresDeMatiere(TNumeroArticle m) override {
    appels.push_back("SupprimerRelationsMatieres " + std::to_string(m.Valeur));
  }
  void SupprimerApportsMatiereDeMatiere(TNumeroArticle m) override {
    appels.push_back("SupprimerApports " + std::to_string(m.Valeur));
  }
  void SupprimerRelationsRessourceMatiereDeMatiere(TNumeroArticle m) override {
    appels.push_back("SupprimerRelationsRessourceMatiere " + std::to_string(m.Valeur));
  }
};

class BaseEntites : public essai_programme::BaseProgramme {
 protected:
  BaseEntites() {
    if (TModuleMatiere* m = ModuleMatiere()) m->References = &references;
  }
  ~BaseEntites() override {
    if (TModuleMatiere* m = ModuleMatiere(); m && m->References == &references) m->References = nullptr;
  }

  // Saved and closed; that file replaced by those bytes; read again.
  void RelireAvec(const std::string& extension, const OctetsV& octets) { RelireAvecFichiers({{extension, octets}}); }
  void RelireAvecFichiers(const std::map<std::string, OctetsV>& fichiers) {
    ASSERT_TRUE(EnregistrerLaBase());
    application.FichierBase().Consultation = true;
    FermerBase();
    application.FichierBase().Consultation = false;
    for (const auto& [extension, octets] : fichiers) outils::EcrireDisque(Chemin(extension), octets);
    ASSERT_TRUE(LireLaBase(Chemin()));
    Servir();
    serveur.modifications.clear();
  }
  // A subject made through its command; its Numero.
  std::int32_t CreerMatiere(std::string_view code, std::string_view libelle) {
    return IdentifiantCree(Requete(CM_CREER_MATIERE, 0, Cat({Fixe(code, 16), Fixe(libelle, 30), OctetsV{0}})));
  }

  ReferencesMatieresEssai references;
};

}  // namespace essai_entites
