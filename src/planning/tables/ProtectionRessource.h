#pragma once
// The rooms closed to users (section ".RRU"): a protected room (its
// `Protection`) may be used only by its owner, by the administrators of the
// served profile, and by the user codes and user groups listed for it
// here. The course, resource and unavailability commands ask
// `RessourceProtegee` before changing a room for the connected user.
//
// Only a room's owner or an administrator of the served profile changes
// who may use it; deleting every entry is an administrator's. A room's
// deletion takes its entries along.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kernel/values/ShortString.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

struct TArticleAccesLimite {
  std::int32_t Numero;
  std::uint8_t Genre;       // the room's genre when the entry was made
  std::uint32_t Ressource;  // record number of the room
  std::uint8_t Nature;      // 1: `Texte` is a user code; 0: a user group's name
  TShortString<32> Texte;
};

inline constexpr std::uint8_t kGenreTableProtectionRessource = GT_AccesLimitesRessources;
inline constexpr std::int32_t kTailleFormeAccesLimite = 44;
inline constexpr std::int32_t kTailleFormeAccesLimiteAncienne = 12;

enum : std::uint32_t {
  CM_CREER_ACCES_LIMITES_PAR_DEFAUT = 0x80200000,
  CM_CREER_ACCES_LIMITE = 0x80200100,
  CM_SUPPRIMER_ACCES_LIMITE = 0x80200300,
  CM_SUPPRIMER_TOUS_ACCES_LIMITES = 0x80200301,
  CM_SUPPRIMER_ACCES_LIMITES_RESSOURCE = 0x80200302,
};

const TDescriptionTable& DescriptionProtectionRessource();

class TModuleProtectionRessource : public TModuleTable {
 public:
  explicit TModuleProtectionRessource(TContextePlanning& contexte)
      : TModuleTable(DescriptionProtectionRessource(), contexte) {}

  const TArticleAccesLimite& ArticleCourant() const { return *reinterpret_cast<const TArticleAccesLimite*>(Table()); }

  // Whether that user code (nature 1) or user group (nature 0) may use the
  // current resource: anything but a protected room is open; a protected
  // room to its owner and the served profile's administrators, then to the
  // listed codes, and to a user whose group on the served profile is
  // listed. The cursors are kept.
  bool AccesRessourceAutorise(std::uint8_t nature, std::string_view texte);
  // The current resource is closed to the connected user.
  bool RessourceProtegee();
  // That resource exists and is closed to the connected user; the
  // resources' cursor is kept.
  bool RessourceNumeroProtegee(TNumeroArticle ressource);
  // The entry (current resource, nature, text) made current.
  bool ChercherAccesLimite(std::uint8_t nature, std::string_view texte);
  // A new entry for that room; its record number, 0 when refused.
  TNumeroArticle CreerAccesLimite(TNumeroArticle salle, std::uint8_t nature, std::string_view texte);
  // Every entry of that room deleted.
  void SupprimerAccesLimitesRessource(TNumeroArticle salle);

 protected:
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;
  bool DroitArticle(const TLigneCommande& ligne, const TypeDroitsFonctionnels& droits,
                    const std::uint8_t* article) const override;
  void CompleterArticle(const TDispositionFichier& disposition, std::uint8_t* article) const override;
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article,
                            TypeGenreModif genre) const override;
  bool ApresSerialisation(const std::uint8_t* article, std::uint8_t* formeFichier,
                          TypeGenreModif genre) const override;

 private:
  // Whether the requester may change who uses that room: its owner or an
  // administrator of the served profile (anyone, outside a client's own
  // change).
  bool MaitreDeLaSalle(TNumeroArticle salle) const;
};

// The code of the user whose request is running; empty for the server
// itself (outside a request, or its own administrator named explicitly).
String CodeUtilisateurRequerant();

TModuleProtectionRessource& InstallerModuleProtectionRessource(TContextePlanning& contexte);
TModuleProtectionRessource* ModuleProtectionRessource();
