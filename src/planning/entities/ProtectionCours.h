#pragma once
// Limited access to courses: a course whose access mode is set may be
// changed only by its owner, an administrator of the served profile, and
// the users listed for it here, by user code or by user group name. The
// entries belong to the father course: a child follows its father's list.
//
// The table (".PRC", module 0x21): one record per (course, kind, name), the
// name compared ignoring case. Its entries change only for the course's
// owner or an administrator of the served profile; the deletion of every
// entry only for an administrator.
//
// Invariants, between any two calls:
//   1. An entry names a course that exists: a course's deletion takes its
//      entries along, and an entry whose course is absent is not read.
//   2. Every routine puts back the positions it moves (entries, courses,
//      users).
#include <cstdint>
#include <functional>
#include <string_view>

#include "kernel/values/ShortString.h"
#include "planning/entities/CommandesCours.h"
#include "planning/tables/ModuleTable.h"

struct TArticleProtectionCours {
  std::int32_t Numero;
  std::uint32_t Cours;  // record number of a father or independent course
  std::uint8_t GenreAcces;  // 1: a user code; 0: a user group's name
  TShortString<32> NomAcces;
  std::uint8_t Reserve[2];
};
static_assert(sizeof(TArticleProtectionCours) == 44);

inline constexpr std::uint8_t kGenreTableProtectionCours = GT_AccesLimitesCours;
inline constexpr std::int32_t kTailleFormeProtectionCours = 40;

enum : std::uint32_t {
  CM_CREER_PROTECTIONS_COURS_PAR_DEFAUT = 0x80210000,
  CM_AJOUTER_ACCES_COURS = 0x80210100,
  CM_SUPPRIMER_ACCES_COURS = 0x80210300,
  CM_SUPPRIMER_TOUS_ACCES_COURS = 0x80210301,
  CM_SUPPRIMER_ACCES_COURS_NUMERO = 0x80210302,
};

const TDescriptionTable& DescriptionProtectionCours();

class TModuleProtectionCours : public TModuleTable, public ICoursProteges {
 public:
  explicit TModuleProtectionCours(TContextePlanning& contexte)
      : TModuleTable(DescriptionProtectionCours(), contexte) {}

  const TArticleProtectionCours& ArticleCourant() const {
    return *reinterpret_cast<const TArticleProtectionCours*>(Table());
  }

  // Whether that user code (kind 1) or group (kind 0) may change the current course.
  bool UtilisateurAutoriseCours(std::uint8_t genre, std::string_view nom);
  // The current course has limited access and the connected user may not change it.
  bool CoursProtege() override;

  bool AjouterAccesCours(TNumeroArticle cours, std::uint8_t genre, std::string_view nom);
  bool SupprimerAccesCoursCourant();
  bool SupprimerAccesCours(TNumeroArticle numero);
  void SupprimerTousAccesCours();
  // Every entry of that course; False, as the command answers.
  bool SupprimerAccesCoursNumero(TNumeroArticle cours);

  // The entries of the current course (key 1), each current.
  bool ParcourirAccesCoursCourant(const std::function<bool()>& action);

 protected:
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article, TypeGenreModif genre) const override;

 private:
  // The requester may change the entries of that course: its owner or an
  // administrator of the served profile.
  bool MaitreDuCours(TNumeroArticle cours);
  // An entry (cours, genre, nom) is in the table; the position is kept.
  bool Chercher(std::uint32_t cours, std::uint8_t genre, std::string_view nom);
};

TModuleProtectionCours& InstallerModuleProtectionCours(TContextePlanning& contexte);
void RetirerModuleProtectionCours(TContextePlanning& contexte);
TModuleProtectionCours* ModuleProtectionCours();
