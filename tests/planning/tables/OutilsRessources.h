#pragma once
// The resources (and the families) as sections of a base in a fresh folder,
// the requests made for a user whose group holds the rights a test gives
// (MOD of the base's requesters),
// and the file form of a resource laid out by hand: genre at 0, code
// (length byte + 16) at 1, name (+ 30) at 18, long name (+ 60) at 49,
// partition at 110, civility, cursus, status and site identifiers at 114,
// 118, 122 and 126, counted head count at 130, entered one at 134, copies
// at 138, links-by-students flag at 142, marker at 143, lock mark at 144,
// lock owner (+ 3) at 145, anomalies (5 bytes) at 149; 154 bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "OutilsTables.h"
#include "kernel/parameters/Resultat.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/tables/Famille.h"
#include "planning/tables/Ressource.h"
#include "support/EnregistrementsUtilisateurs.h"

namespace essai_ressources {

using essai_pays::OctetsV;

constexpr std::size_t LR = kTailleFormeRessource;

struct ChampsRessource {
  std::uint8_t genre = 0;
  std::string_view code = {}, nom = {}, nomLong = {};
  std::int32_t partition = 0;
  std::int32_t effectif = 0, effectifSaisi = 0, exemplaires = 0;
};

inline OctetsV FormeRessource(const ChampsRessource& c) {
  OctetsV f(LR, 0);
  auto chaine = [&f](std::size_t decalage, std::string_view texte) {
    f[decalage] = std::uint8_t(texte.size());
    if (!texte.empty()) std::memcpy(f.data() + decalage + 1, texte.data(), texte.size());
  };
  auto entier = [&f](std::size_t decalage, std::int32_t v) {
    for (int i = 0; i < 4; ++i) f[decalage + i] = std::uint8_t(std::uint32_t(v) >> (8 * i));
  };
  f[0] = c.genre;
  chaine(1, c.code);
  chaine(18, c.nom);
  chaine(49, c.nomLong);
  entier(110, c.partition);
  entier(130, c.effectif);
  entier(134, c.effectifSaisi);
  entier(138, c.exemplaires);
  return f;
}

// The blank default resource of a genre.
inline OctetsV Blanche(std::uint8_t genre) { return FormeRessource({genre}); }

using essai_droits::EnsembleDroits;
using essai_droits::TousLesDroits;

class BaseRessources : public essai_tables::BaseTable {
 protected:
  BaseRessources() { requerants.code = "MOD"; }
  // The rights of the requester's group from now on.
  static void Droits(const std::vector<std::size_t>& droits) { essai_droits::RequerantsEssai::Droits(droits); }
  // A consultation group: whatever its set holds, no right to change.
  static void Consultation() {
    TBaseUtilisateurs& base = *BaseUtilisateursProcessus();
    ASSERT_TRUE(base.TrouverGroupeUtilisateurs(essai_droits::kGroupeModification));
    TypeGroupeUtilisateurs g = base.GroupeCourant();
    g.Genre = GU_Consultation;
    g.Droits = EnsembleDroits(TousLesDroits());
    ASSERT_TRUE(base.ModifierGroupeUtilisateursLocal(g));
  }

  // The resources' section, read from that file (slot 0 alone by default),
  // with the six blank defaults made when asked: identifiers 154 (teacher)
  // to 924 (room).
  void OuvrirRessources(bool defauts = true, const OctetsV& fichier = essai_tables::Libre(LR)) {
    ressources = &InstallerModuleRessource(*planning);
    Ouvrir(*ressources, fichier);
    if (defauts) ressources->CreerParDefaut();
    serveur.modifications.clear();
  }
  TNumeroArticle Creer(std::uint8_t genre, std::string_view code, std::string_view nom) {
    const TNumeroArticle n = ressources->CreerRessource(genre, code, nom, "");
    EXPECT_NE(n.Valeur, 0u) << nom;
    return n;
  }
  TIdentifiant Id(TNumeroArticle n) const { return ressources->Identifiant(n); }

  TModuleRessource* ressources = nullptr;
};

}  // namespace essai_ressources
