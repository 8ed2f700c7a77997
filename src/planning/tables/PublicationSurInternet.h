#pragma once
// The internet publication settings of a base: a tree of named, typed nodes
// (home page, spaces, tabs, displays, searches, texts of the web pages)
// that the web front ends read and the clients change, kept in the section
// ".PSI". A node is known by its number, handed out from a counter of the
// base's preferences and never reused; its parent, name and rank are
// unique (names compared case ignored). Its value and its default value are
// texts in the model's form of its type; a node a user changed (its value
// or its published flag) is marked modified, and the default build then
// leaves its value and flag alone.
//
// Every change of this table is an administrator's (or the server's own):
// the settings of the web pages are the establishment's, not a teacher's.
//
// The default build (PublicationParDefaut.cpp) runs when a base is made,
// after every read of the section unless another base is being merged in,
// and on command: it creates what is missing, refreshes what no user
// changed, and deletes every node not part of the tree, children of a
// deleted node included.
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "kernel/values/DomaineHebdomadaire.h"
#include "kernel/values/ShortString.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

struct TArticlePublication {
  std::int32_t Identifiant;
  std::uint32_t Numero;
  std::uint32_t Parent;  // 0 for a top node
  TShortString<30> Nom;
  std::uint8_t Type;  // the model's value type
  std::int32_t Rang;
  TShortString<255> Valeur;
  TShortString<255> Defaut;
  std::uint8_t Publie;
  std::uint8_t Modifie;
  std::uint8_t Reste[2];
};
static_assert(sizeof(TArticlePublication) == 564);

inline constexpr std::uint8_t kGenreTablePublication = GT_PublicationInternet;
inline constexpr std::int32_t kTailleFormePublication = 560;
// The block of a creation request: the file form without the node number,
// its name's padding byte kept, and no flags.
inline constexpr std::size_t kTailleCreationPublication = 556;

enum : std::uint32_t {
  CM_CREER_PUBLICATIONSURINTERNET_PAR_DEFAUT = 0x802d0000,
  CM_CREER_PUBLICATIONSURINTERNET = 0x802d0100,
  CM_MODIFIER_PUBLICATIONSURINTERNET = 0x802d0200,
  CM_MODIFIER_VALEUR_PUBLICATIONSURINTERNET = 0x802d0201,
  CM_MODIFIER_INDICE_PUBLICATIONSURINTERNET = 0x802d0202,
  CM_MODIFIER_PUBLIE_PUBLICATIONSURINTERNET = 0x802d0203,
  CM_SUPPRIMER_PUBLICATIONSURINTERNET = 0x802d0300,
};

const TDescriptionTable& DescriptionPublicationSurInternet();

class TModulePublicationSurInternet : public TModuleTable {
 public:
  explicit TModulePublicationSurInternet(TContextePlanning& contexte)
      : TModuleTable(DescriptionPublicationSurInternet(), contexte) {}

  const TArticlePublication& ArticleCourant() const {
    return *reinterpret_cast<const TArticlePublication*>(Table());
  }

  // --- lookups; when absent, the previous record stays current
  bool AllerAPublicationSurInternet(TIdentifiant identifiant) { return AllerA(identifiant); }
  bool AllerAuNoeudPublication(std::uint32_t numero);
  // The node of that parent, name and rank, the name compared exactly
  // (the key ignores case); the cursor is kept.
  bool AllerAuNoeudExact(std::uint32_t parent, std::string_view nom, std::int32_t rang);
  // The number of the node of type 0 of that parent, name (exactly) and
  // rank; 0 when there is none. The cursor is kept.
  std::uint32_t ChercherNoeudPublication(std::uint32_t parent, std::string_view nom, std::int32_t rang);
  std::uint32_t DernierNumeroNoeud() const;

  // --- changes
  // A new node (the name cut to 30 characters, the value to 255), its value
  // its default too; True when created. A parent, name and rank taken
  // (case ignored) create nothing and the counter comes back. Answers the
  // requester with the node number.
  bool CreerNoeudPublication(std::uint32_t parent, std::string_view nom, std::int32_t rang, std::string_view valeur,
                             std::uint8_t type, bool publie, bool modifie);
  // On the current node. Nothing (False) when the value and the modified
  // flag are already those; a change that is not a user's sets the default
  // value too.
  bool ModifierValeurNoeudPublication(std::string_view valeur, bool modificationUtilisateur);
  // Nothing (False) when the flag is already that one.
  bool ModifierPublieNoeudPublication(bool publie, bool modifie);
  bool ModifierRangNoeudPublication(std::int32_t rang);
  // The current node alone; its children stay.
  bool SupprimerNoeudPublication() { return SupprimerCourant(); }
  // Every node in record-number order until the action answers True; the
  // action may delete the current node.
  bool ParcourirNoeudsPublication(const std::function<bool()>& action) { return Parcourir(action, 0); }

  // --- the marks of a build: the nodes of the tree met so far
  void EffacerMarques() { marques_.clear(); }
  void MarquerNoeud(std::uint32_t numero);
  bool NoeudMarque(std::uint32_t numero) const { return numero < marques_.size() && marques_[numero]; }
  // Every node not marked deleted.
  void SupprimerNoeudsNonMarques();

  // --- the default tree
  // Set-or-create of one node; see PublicationParDefaut.cpp.
  void DefinirNoeudPublication(std::uint32_t parent, std::string_view nom, std::int32_t rang, bool publie,
                               std::uint8_t type, std::string_view valeur);
  // The build under its code: the tree defined, then what it lacks deleted.
  void CreerParDefautPublicationSurInternet();

 protected:
  void CreerArticlesParDefaut() override;
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article,
                            TypeGenreModif genre) const override;

 private:
  // The nodes (in any order), the establishment's name and the language's
  // generation, hashed (never 0): a build runs unless it equals what the
  // last build that changed nothing found.
  std::uint64_t EmpreinteArbre() const;
  // That fingerprint; 0 when the last build changed something, or before any.
  std::uint64_t empreinteConstruite_ = 0;
  // The current record rewritten under the code, the buffer as changed.
  bool ReecrireSous(std::uint32_t code);
  bool RemplacerNoeud(std::span<const std::uint8_t> forme);
  // The record whose key `cle` the filled buffer holds made current; when
  // none, the previous record stays current and the buffer unchanged.
  bool Rechercher(std::int32_t cle, const std::function<void(TArticlePublication&)>& remplir);

  // One flag per node number, grown as numbers grow.
  std::vector<bool> marques_;
};

TModulePublicationSurInternet& InstallerModulePublicationSurInternet(TContextePlanning& contexte);
TModulePublicationSurInternet* ModulePublicationSurInternet();
