#pragma once
// The resources (and the families) as sections of a base in a fresh folder,
// the requests made for a user whose group holds the rights a test gives
// (MOD of the base's requesters), and the 560-byte file form of a resource
// laid out by hand: external identifier (length byte + 80) at 0, name
// (+ 30) at 81, code (+ 16) at 112, partition at 132, entered and counted
// head counts at 140 and 144, published at 152, out of teaching at 153,
// hours per day and week at 156 and 160, weeks changed (7 bytes) at 164,
// owner (+ 3) at 171, never-reused number at 176, genre at 180; then by
// genre: a teacher's service at 184 (its components from 188 to 212, the
// overtime mode at 216, the civility's and the status's identifiers at 220
// and 224, the password at 228, the first name at 259, the texts after), a
// room's count at 184, protection at 188 and site at 192, the calendar's
// and cursus's identifiers of groups, classes and parts at 184 and 188 and
// their links flag at 192.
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

inline void EcrireEntier(OctetsV& f, std::size_t decalage, std::int32_t v) {
  for (int i = 0; i < 4; ++i) f[decalage + i] = std::uint8_t(std::uint32_t(v) >> (8 * i));
}
inline void EcrireChaine(OctetsV& f, std::size_t decalage, std::string_view texte) {
  f[decalage] = std::uint8_t(texte.size());
  if (!texte.empty()) std::memcpy(f.data() + decalage + 1, texte.data(), texte.size());
}

struct ChampsRessource {
  std::uint8_t genre = 0;
  std::string_view code = {}, nom = {}, prenom = {};
  std::int32_t partition = 0;
  std::int32_t effectifCalcule = 0, effectifSaisi = 0;
  // The never-reused number; the owner's code.
  std::uint32_t web = 0;
  std::string_view proprietaire = {};
  // The word at 184: a teacher's service, a room's count, a calendar's
  // identifier; -1: what a new resource of the genre has (teacher 0, room
  // 1, others 0).
  std::int32_t variante = -1;
};

// A new resource's form as the table writes it with no other table there:
// published, every week changed, a class's links after the students, a
// teacher's twelve months, a room standing for one room.
inline OctetsV FormeRessource(const ChampsRessource& c) {
  OctetsV f(LR, 0);
  EcrireChaine(f, 81, c.nom);
  EcrireChaine(f, 112, c.code);
  EcrireEntier(f, 132, c.partition);
  EcrireEntier(f, 140, c.effectifSaisi);
  EcrireEntier(f, 144, c.effectifCalcule);
  f[152] = 1;
  const std::uint8_t tous[7] = {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F};
  std::memcpy(f.data() + 164, tous, 7);
  EcrireChaine(f, 171, c.proprietaire);
  EcrireEntier(f, 176, std::int32_t(c.web));
  f[180] = c.genre;
  switch (c.genre) {
    case GR_Professeur:
      EcrireEntier(f, 184, c.variante < 0 ? 0 : c.variante);
      EcrireEntier(f, 208, 12);
      EcrireChaine(f, 259, c.prenom);
      break;
    case GR_Salle:
      EcrireEntier(f, 184, c.variante < 0 ? 1 : c.variante);
      break;
    default:
      EcrireEntier(f, 184, c.variante < 0 ? 0 : c.variante);
      if (c.genre == GR_Classe) f[192] = 1;
      break;
  }
  return f;
}

// The blank default resource of a genre, of that number and owner.
inline OctetsV Blanche(std::uint8_t genre, std::uint32_t web = 0, std::string_view proprietaire = {}) {
  return FormeRessource({.genre = genre, .web = web, .proprietaire = proprietaire});
}

// The record of the program's resource of that genre and name, as it
// stands (record numbers may differ after a base read); a failure when
// there is none.
inline TArticleRessource ArticleRessourceNomme(std::uint8_t genre, std::string_view nom) {
  TArticleRessource trouve{};
  TModuleRessource* ressources = ModuleRessource();
  if (!ressources) {
    ADD_FAILURE() << "no resource table";
    return trouve;
  }
  EXPECT_TRUE(ressources->ParcourirRessourcesDuGenre(genre, [&] {
    if (ressources->ArticleCourant().Nom.Vue() != nom) return false;
    trouve = ressources->ArticleCourant();
    return true;
  })) << nom;
  return trouve;
}

// A field of the program's resource changed and rewritten as a command would.
template <class F>
void ChangerRessource(TNumeroArticle n, F f) {
  TModuleRessource* ressources = ModuleRessource();
  ASSERT_NE(ressources, nullptr);
  ASSERT_TRUE(ressources->AllerARessource(n));
  f(ressources->Article());
  ASSERT_TRUE(ressources->EnregistrerEffectifCourant(ressources->ArticleCourant().EffectifCalcule));
}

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
  // with the six blank defaults made when asked: identifiers 560 (teacher)
  // to 3360 (room), numbers 1 to 6 (when the file holds none).
  void OuvrirRessources(bool defauts = true, const OctetsV& fichier = essai_tables::Libre(LR)) {
    ressources = &InstallerModuleRessource(*planning);
    Ouvrir(*ressources, fichier);
    if (defauts) ressources->CreerParDefaut();
    serveur.modifications.clear();
  }
  TNumeroArticle Creer(std::uint8_t genre, std::string_view code, std::string_view nom) {
    const TNumeroArticle n = ressources->CreerRessource(genre, code, nom);
    EXPECT_NE(n.Valeur, 0u) << nom;
    return n;
  }
  TIdentifiant Id(TNumeroArticle n) const { return ressources->Identifiant(n); }

  TModuleRessource* ressources = nullptr;
};

}  // namespace essai_ressources
