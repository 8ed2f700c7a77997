// The rooms closed to users through the program's wiring: who may use a
// protected room (its owner, the served profile's administrators, the
// listed codes and the members of a listed group), who may change the list
// (the room's owner or an administrator), the 44-byte slot of an entry,
// and a room's deletion taking its entries along.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BaseProgramme.h"
#include "planning/tables/ProtectionRessource.h"
#include "planning/tables/Ressource.h"
#include "platform/rtl/PetitBoutiste.h"

using essai_programme::BaseProgramme;
using essai_programme::OctetsV;

namespace {

OctetsV Parametres(std::uint8_t nature, std::string_view texte) {
  OctetsV o{nature, std::uint8_t(texte.size())};
  o.insert(o.end(), texte.begin(), texte.end());
  return o;
}

class AccesSalles : public BaseProgramme {
 protected:
  // A room protected by the administrator and given to the owner "XYZ".
  std::int32_t SalleProtegee(std::string_view nom) {
    OctetsV bloc(92, 0);
    bloc[0] = GR_Salle;
    bloc[1] = std::uint8_t(nom.size());
    std::memcpy(bloc.data() + 2, nom.data(), nom.size());
    const std::int32_t id = IdentifiantCree(Requete(CM_CREER_RESSOURCE, 0, bloc));
    OctetsV protection{1, 3, 'X', 'Y', 'Z'};
    EXPECT_EQ(Requete(CM_MODIFIER_PROTECTION_RESSOURCE, std::uint32_t(id), protection), OctetsV{1});
    return id;
  }
  static TModuleProtectionRessource& Acces() { return *ModuleProtectionRessource(); }
  bool Autorise(std::int32_t salle, std::uint8_t nature, std::string_view texte) {
    TModuleRessource& r = *ModuleRessource();
    EXPECT_TRUE(r.AllerARessource(TIdentifiant(salle)));
    return Acces().AccesRessourceAutorise(nature, texte);
  }
};

TEST_F(AccesSalles, UneSalleProtegeeNeSOuvreQuASonProprietaireAuxAdministrateursEtAuxInscrits) {
  const std::int32_t salle = SalleProtegee("Labo");
  EXPECT_EQ(Requete(CM_CREER_ACCES_LIMITE, std::uint32_t(salle), Parametres(1, "CON")).at(0), 1);
  EXPECT_EQ(Requete(CM_CREER_ACCES_LIMITE, std::uint32_t(salle), Parametres(0, "Modif")).at(0), 1);
  const std::int32_t vide = SalleProtegee("Atelier");
  OctetsV bloc(92, 0);
  bloc[0] = GR_Salle;
  bloc[1] = 4;
  std::memcpy(bloc.data() + 2, "Hall", 4);
  const std::int32_t ouverte = IdentifiantCree(Requete(CM_CREER_RESSOURCE, 0, bloc));
  struct Cas {
    std::int32_t salle;
    std::uint8_t nature;
    const char* texte;
    bool autorise;
  };
  const Cas cas[] = {
      {ouverte, 1, "ZZZ", true},  // not protected
      {salle, 1, "XYZ", true},    // its owner
      {salle, 1, "ADM", true},    // an administrator of the served profile
      {salle, 1, "CON", true},    // listed
      {salle, 1, "MOD", true},    // its group is listed
      {salle, 0, "Modif", true},  // the group itself
      {salle, 0, "Admin", false},
      {salle, 1, "ZZZ", false},
      {vide, 1, "MOD", false},
      {vide, 1, "XYZ", true},
  };
  for (const Cas& c : cas) EXPECT_EQ(Autorise(c.salle, c.nature, c.texte), c.autorise) << c.texte;
}

// The list changes for the room's owner or an administrator only; deleting
// every entry is an administrator's; the entry's slot holds the room's
// genre, its identifier, the nature and the text; the room's deletion takes
// its entries.
TEST_F(AccesSalles, SeulsLeProprietaireEtLesAdministrateursChangentLaListe) {
  const std::int32_t salle = SalleProtegee("Labo");
  const OctetsV reponse = Requete(CM_CREER_ACCES_LIMITE, std::uint32_t(salle), Parametres(1, "CON"));
  const std::int32_t entree = IdentifiantCree(reponse);
  OctetsV slot(44, 0);
  slot[0] = GR_Salle;
  EcrirePetitBoutiste<std::int32_t>(slot.data() + 4, salle);
  slot[8] = 1;
  slot[9] = 3;
  std::memcpy(slot.data() + 10, "CON", 3);
  const OctetsV fichier = Fichier(".RRU");
  ASSERT_GE(fichier.size(), std::size_t(entree) + 44);
  EXPECT_EQ(OctetsV(fichier.begin() + entree, fichier.begin() + entree + 44), slot);

  requerants.code = "MOD";
  EXPECT_EQ(Requete(CM_CREER_ACCES_LIMITE, std::uint32_t(salle), Parametres(1, "MOD")), OctetsV{0});
  EXPECT_EQ(Requete(CM_SUPPRIMER_ACCES_LIMITE, std::uint32_t(entree)), OctetsV{0});
  EXPECT_EQ(Requete(CM_SUPPRIMER_TOUS_ACCES_LIMITES), OctetsV{0});
  EXPECT_EQ(Requete(CM_SUPPRIMER_ACCES_LIMITES_RESSOURCE, std::uint32_t(salle)), OctetsV{0});
  EXPECT_EQ(XiNombreArticles(Acces().Table()), 1u);
  // Closed to MOD: its entered head count stays.
  EXPECT_EQ(Requete(CM_MODIFIER_EFFECTIF_SAISI_RESSOURCE, std::uint32_t(salle), OctetsV{9, 0, 0, 0}), OctetsV{0});

  requerants.code = "ADM";
  EXPECT_EQ(Requete(CM_SUPPRIMER_ACCES_LIMITES_RESSOURCE, std::uint32_t(salle)), OctetsV{1});
  EXPECT_EQ(XiNombreArticles(Acces().Table()), 0u);
  ASSERT_NE(IdentifiantCree(Requete(CM_CREER_ACCES_LIMITE, std::uint32_t(salle), Parametres(0, "Modif"))), 0);
  EXPECT_EQ(Requete(CM_SUPPRIMER_RESSOURCE, std::uint32_t(salle)), OctetsV{1});
  EXPECT_EQ(XiNombreArticles(Acces().Table()), 0u);
  EnregistrerEtRelire();
  EXPECT_EQ(XiNombreArticles(ModuleProtectionRessource()->Table()), 0u);
}

}  // namespace
