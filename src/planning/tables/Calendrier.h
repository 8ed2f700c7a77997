#pragma once
// The calendars: named sets of weeks with four periods, which groups,
// classes and parts refer to. Names are unique, case ignored; the calendar
// with an empty name is the default one, made with every base, never
// deleted. Deleting a calendar first moves every group, class and part on
// it to the default calendar, within the deletion, then lets the later
// tables detach what they hold of it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "kernel/values/DomaineHebdomadaire.h"
#include "kernel/values/ShortString.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

struct TArticleCalendrier {
  std::int32_t Numero;
  TShortString<30> Nom;
  TypeDomaineHebdomadaire Domaine;
  TypeDomaineHebdomadaire Periodes[4];
  // Kept, written and sent as it stands.
  std::uint8_t Complement[65];
};
static_assert(offsetof(TArticleCalendrier, Domaine) == 35 && offsetof(TArticleCalendrier, Complement) == 70);

inline constexpr std::uint8_t kGenreTableCalendrier = GT_Calendriers;
// The file form: the name (length byte + 30), the weeks and the four
// periods (35 bytes), the complement (65 bytes). Bases before 5.0.99 kept
// the name in 10 characters (111 bytes).
inline constexpr std::int32_t kTailleFormeCalendrier = 131;
inline constexpr std::int32_t kTailleFormeCalendrierAncienne = 111;

enum : std::uint32_t {
  CM_CREER_CALENDRIERS_PAR_DEFAUT = 0x80080000,
  CM_CREER_CALENDRIER = 0x80080100,
  CM_MODIFIER_CALENDRIER = 0x80080200,
  CM_MODIFIER_LIBELLE_CALENDRIER = 0x80080201,
  CM_SUPPRIMER_CALENDRIER = 0x80080300,
  CM_SUPPRIMER_TOUS_CALENDRIERS = 0x80080301,
};

const TDescriptionTable& DescriptionCalendrier();

class TModuleCalendrier : public TModuleTable {
 public:
  explicit TModuleCalendrier(TContextePlanning& contexte) : TModuleTable(DescriptionCalendrier(), contexte) {}

  const TArticleCalendrier& ArticleCourant() const { return *reinterpret_cast<const TArticleCalendrier*>(Table()); }
  bool AllerACalendrier(TIdentifiant identifiant) { return AllerA(identifiant); }
  void EmpilerCurseurCalendrier() { EmpilerCurseur(); }
  void DepilerCurseurCalendrier() { DepilerCurseur(); }
  // The buffer filled with a blank calendar: every week, the four quarters
  // of the year as periods, an empty name.
  void InitialiserCalendrier();
  // The current calendar has an empty name.
  bool EstCalendrierParDefaut() { return EstParDefaut(); }
  bool EstParDefaut() override;
  bool AllerAParDefaut() override;
  TNumeroArticle NumeroParDefaut() override;
  // Every calendar by record number until the action answers True.
  bool ParcourirCalendriers(const std::function<bool()>& action) { return Parcourir(action, 0); }
  // A new calendar of that name, a copy of the calendar of record number
  // `copie` when not 0; answers the requester with its identifier (0 when
  // refused: the name is taken, the copy is not there). No current
  // calendar after a refusal.
  bool CreerCalendrier(std::string_view nom, TNumeroArticle copie);
  bool ModifierLibelleCalendrierCourant(std::string_view nom) { return ModifierTexteCourant(0x0201, nom); }
  bool SupprimerCalendrierCourant() { return SupprimerCourant(); }

  // What the contribution periods (a later table) detach of a calendar
  // that goes, within its deletion; null until that table is installed.
  std::function<void(TNumeroArticle calendrier)> DetacherPeriodesCalendrier;

 protected:
  void CreerArticlesParDefaut() override;
  void AvantSuppression(TNumeroArticle numero) override;
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;
  bool ApresSerialisation(const std::uint8_t* article, std::uint8_t* formeFichier,
                          TypeGenreModif genre) const override;
};

TModuleCalendrier& InstallerModuleCalendrier(TContextePlanning& contexte);
TModuleCalendrier* ModuleCalendrier();
