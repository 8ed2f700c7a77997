#pragma once
// A modification command is named by one 32-bit code, 0x80MMOOSS:
//   bit 31  always set;
//   MM      the table module that owns the data (0x00 to 0x37);
//   OO      the operation family: 0x00 default records (or, in modules of
//           settings, a setting number), 0x01 create, 0x02 modify (0x0200 a
//           whole record, 0x02nn one field), 0x03 delete, 0x04 and above the
//           module's other operations;
//   SS      the sub-operation within the family.
// The same code names the change in the journal, in the dispatcher and in the
// broadcast, so its layout is part of the wire and file formats.
#include <cstdint>

inline constexpr std::uint32_t kBitCommande = 0x80000000u;
// Bits 27..16: what the dispatcher routes on. Bits 24..27 are never set in a
// valid code, so a code carrying them reaches no module.
inline constexpr std::uint32_t kMasqueModuleCommande = 0x0FFF0000u;

// The table modules, by the number their codes carry.
enum TypeModuleCommande : std::uint8_t {
  MC_StructuresParDefaut = 0x00,
  MC_Parametres = 0x01,
  MC_JoursOuvres = 0x02,
  MC_DemiPension = 0x03,
  MC_LibelleHeure = 0x04,
  MC_Options = 0x05,
  MC_Civilite = 0x06,
  MC_Ponderation = 0x07,
  MC_Calendrier = 0x08,
  MC_JourFerie = 0x09,
  MC_Discipline = 0x0A,
  MC_Famille = 0x0B,
  MC_SousFamille = 0x0C,
  MC_TypologieCours = 0x0D,
  MC_Matiere = 0x0E,
  MC_RelationMatieres = 0x0F,
  MC_Cursus = 0x10,
  MC_Ressource = 0x11,
  MC_Partition = 0x12,
  MC_RelationFamille = 0x13,
  MC_RelationRessource = 0x14,
  MC_RelationPartition = 0x15,
  MC_ApportMatiere = 0x16,
  MC_LibelleClasse = 0x17,
  MC_RegroupementCours = 0x18,
  MC_Cours = 0x19,
  MC_RelationCours = 0x1A,
  MC_RelationParenteCours = 0x1B,
  MC_Domaine = 0x1C,
  MC_DisponibiliteRessource = 0x1D,
  MC_DisponibiliteCours = 0x1E,
  MC_Autorisation = 0x1F,
  MC_ProtectionRessource = 0x20,
  MC_ProtectionCours = 0x21,
  MC_Quotite = 0x22,
  MC_Groupe = 0x23,
  MC_GroupeDeSalles = 0x24,
  MC_Statut = 0x25,
  MC_Tests = 0x26,
  MC_MemoCours = 0x27,
  MC_Pays = 0x28,
  MC_Lieu = 0x29,
  MC_Eleve = 0x2A,
  MC_RelationRessourceEleve = 0x2B,
  MC_LibelleSalle = 0x2C,
  MC_PublicationSurInternet = 0x2D,
  MC_ModaliteAdmission = 0x2E,
  MC_LiensPartie = 0x2F,
  MC_Sites = 0x30,
  MC_TrajetsSites = 0x31,
  MC_ParametresSites = 0x32,
  MC_RelationRessourceMatiere = 0x33,
  MC_Module = 0x34,
  MC_RelationCursusModule = 0x35,
  MC_RelationApportPeriode = 0x36,
  MC_SaisiesWeb = 0x37,
};
inline constexpr std::uint8_t kDernierModuleCommande = MC_SaisiesWeb;

// The code of an operation (OOSS) of a module.
constexpr std::uint32_t CodeCommande(std::uint8_t module, std::uint16_t operation) {
  return kBitCommande | (std::uint32_t(module) << 16) | operation;
}

// The routing value of a code: its module shifted left by 16 for every valid code.
constexpr std::uint32_t ModuleCommande(std::uint32_t code) { return code & kMasqueModuleCommande; }

// The module byte (MM) and the operation (OOSS) of a code.
constexpr std::uint8_t NumeroModuleCommande(std::uint32_t code) { return std::uint8_t(code >> 16); }
constexpr std::uint16_t OperationCommande(std::uint32_t code) { return std::uint16_t(code); }
