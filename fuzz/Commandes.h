#pragma once
// The input of the command target, shared with the writer of its seeds.
//
// Byte 0, bit 0: the requester is a consultation user; else bit 1: an
// administrator of the served profile; else a user whose modification group
// holds every right. Then up to kRequetesParEntree requests, each:
//   h        bit 7 clear: a code the modules name, index (h << 8 | next
//            byte) into their list; bit 7 set: the installed module
//            kModulesInstalles[(h & 0x7F) % its size], then a 16-bit
//            operation (little-endian);
//   valeur   4 bytes, little-endian;
//   taille   2 bytes, little-endian, cut to the bytes left;
//   the parameters.
#include <cstdint>

#include "planning/base/CodeCommande.h"

namespace fuzz {

inline constexpr int kRequetesParEntree = 8;

// The modules that hold an executor once every table module is installed.
inline constexpr std::uint8_t kModulesInstalles[] = {
    MC_StructuresParDefaut, MC_Parametres, MC_JoursOuvres, MC_Civilite, MC_Ponderation, MC_JourFerie,
    MC_Famille, MC_SousFamille, MC_TypologieCours, MC_Cursus, MC_Ressource, MC_Partition,
    MC_RelationFamille, MC_RelationRessource, MC_Cours, MC_RelationCours, MC_DisponibiliteRessource,
    MC_Autorisation, MC_Statut, MC_Pays, MC_Lieu, MC_Eleve, MC_RelationRessourceEleve,
    MC_ModaliteAdmission, MC_LiensPartie, MC_Sites, MC_TrajetsSites, MC_ParametresSites, MC_Module,
    MC_RelationCursusModule, MC_Matiere, MC_MemoCours, MC_Calendrier, MC_RelationParenteCours,
    MC_DisponibiliteCours,
    MC_PublicationSurInternet, MC_SaisiesWeb,
    MC_RelationMatieres, MC_RelationRessourceMatiere, MC_LibelleClasse, MC_LibelleSalle, MC_ApportMatiere,
    MC_RelationApportPeriode, MC_Domaine, MC_GroupeDeSalles,
};

}  // namespace fuzz
