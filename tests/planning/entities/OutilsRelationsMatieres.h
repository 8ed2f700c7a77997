#pragma once
// A real base served by the whole planning layer, the subjects wired to the
// tables above them as the program wires them (not the recording fake of
// the other subject tests), with the short forms of the requests of the
// subject relations, labels, contributions and their periods.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BaseEntites.h"
#include "planning/entities/LiaisonsCours.h"
#include "planning/tables/Partition.h"
#include "planning/tables/Ressource.h"

namespace essai_relations_matieres {

using essai_entites::Cat;
using essai_entites::Entier;
using essai_entites::Fixe;
using essai_entites::Liste;
using essai_programme::OctetsV;

// The 92-byte block of a resource's creation: genre, name, code, partition.
inline OctetsV BlocRessource(std::uint8_t genre, std::string_view nom, std::int32_t partition = 0) {
  OctetsV b(92, 0);
  b[0] = genre;
  b[1] = std::uint8_t(nom.size());
  std::memcpy(b.data() + 2, nom.data(), nom.size());
  const std::string_view code = nom.substr(0, 3);
  b[63] = std::uint8_t(code.size());
  std::memcpy(b.data() + 64, code.data(), code.size());
  EcrirePetitBoutiste<std::int32_t>(b.data() + 80, partition);
  return b;
}

class BaseRelationsMatieres : public essai_entites::BaseEntites {
 protected:
  BaseRelationsMatieres() {
    if (TModuleMatiere* m = ModuleMatiere()) m->References = &LiaisonsCours();
  }
  ~BaseRelationsMatieres() override {
    if (TModuleMatiere* m = ModuleMatiere()) m->References = &LiaisonsCours();
  }

  std::int32_t CreerRessource(std::uint8_t genre, std::string_view nom, std::int32_t partition = 0) {
    return IdentifiantCree(Requete(CM_CREER_RESSOURCE, 0, BlocRessource(genre, nom, partition)));
  }
  // A part of that genre in the class: of a partition of that name made
  // for it (genre 3), or of the class's unnamed partition (genre 4).
  std::int32_t CreerPartie(std::int32_t classe, std::uint8_t genre, std::string_view nom,
                           std::string_view partition = "Langues") {
    TModulePartition& partitions = *ModulePartition();
    TNumeroArticle p;
    if (genre == GR_PartieNommee) {
      TPositionSauvee garde(partitions.Table());
      if (partitions.AllerAPartitionDeClasseParNom(NumeroRessource(classe), partition))
        p = partitions.NumeroCourant();
      else
        p = partitions.CreerPartition(partition, NumeroRessource(classe));
    } else {
      TCurseurSauve garde(ModuleRessource());
      EXPECT_TRUE(ModuleRessource()->AllerARessource(NumeroRessource(classe)));
      partitions.ParcourirPartitionsDeClasse(GR_PartieSansNom, [&] { return p = partitions.NumeroCourant(), true; });
    }
    EXPECT_NE(p.Valeur, 0u);
    TArticlePartition a{};
    XiLireArticle(partitions.Table(), p.Valeur, &a);
    return CreerRessource(genre, nom, a.Identifiant);
  }
  static TNumeroArticle NumeroRessource(std::int32_t id) { return ModuleRessource()->Numero(TIdentifiant(id)); }
  static TNumeroArticle NumeroMatiere(std::int32_t id) { return ModuleMatiere()->ArticleMatiere(id); }
  // The requester MOD holding those rights alone.
  void Droits(const std::vector<std::size_t>& droits) {
    requerants.code = "MOD";
    essai_droits::RequerantsEssai::Droits(droits);
  }
  // The slots of a table file after its free slot 0, as identifiers read at
  // those offsets of each slot.
  std::vector<std::vector<std::int32_t>> Emplacements(const std::string& extension, std::size_t longueur,
                                                      std::initializer_list<std::size_t> decalages) {
    const OctetsV f = Fichier(extension);
    std::vector<std::vector<std::int32_t>> slots;
    for (std::size_t d = longueur; d + longueur <= f.size(); d += longueur) {
      if (f[d] == 0xFF && f[d + 1] == 0xFF && f[d + 2] == 0xFF && f[d + 3] == 0xFF) continue;
      std::vector<std::int32_t> s;
      for (std::size_t o : decalages) s.push_back(LirePetitBoutiste<std::int32_t>(f.data() + d + o));
      slots.push_back(s);
    }
    return slots;
  }
};

}  // namespace essai_relations_matieres
