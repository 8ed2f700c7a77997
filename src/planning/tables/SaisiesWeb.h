#pragma once
// The entries a teacher writes on a web front end: a change of his web
// password, or the half-days of the week in which he is unavailable. A
// front end sends each as the command 0x80370000 whose data is an XML text
// of the product's model; the entry is applied through the ordinary
// commands of the resources and of their unavailabilities, which check the
// rights of the front end's logged-in user, write, broadcast and begin the
// work session. The answer is the result byte 1 whatever the entry
// changed, so that a wrong password tells the sender nothing; the reasons
// an entry changed nothing go to the journal (never a password).
//
// Only a web front end or a web service peer, or an administrator of the
// served profile, may send entries: the resource is named in the XML, so
// any other client could otherwise change any teacher. A text that is not
// well-formed XML, or holds more day and part elements than a week can
// need, is refused whole (result 0).
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "kernel/values/DomaineHebdomadaire.h"
#include "planning/base/CodeCommande.h"
#include "platform/rtl/Chaine.h"

class TContextePlanning;
class TNoeudXml;

inline constexpr std::uint32_t CM_ENVOYER_SAISIES_NET = 0x80370000;
// The day and part elements an entry may hold: 7 days of 3 parts, with
// room for repeats.
inline constexpr std::size_t kElementsSaisieMaximum = 100;

// One unavailability record of the current resource: its first and last
// absolute places of the week grid and its weeks.
struct TIndisponibiliteWeb {
  std::int32_t PremierePlace = 0;
  std::int32_t DernierePlace = 0;
  TypeDomaineHebdomadaire Semaines{};
};

// What an entry needs of the resources and their unavailabilities.
class IRessourcesWeb {
 public:
  virtual ~IRessourcesWeb() = default;
  virtual void EmpilerCurseurRessource() = 0;
  virtual void DepilerCurseurRessource() = 0;
  // The resource of that web identifier made current; False when none has it.
  virtual bool AllerARessourceParIdentifiant(std::uint32_t identifiantWeb) = 0;
  // The current resource's web password.
  virtual String MotDePasseRessource() = 0;
  // Command 0x80110216 on the current resource.
  virtual void ModifierMotDePasseRessource(std::string_view motDePasse) = 0;
  // The current resource's unavailability records (kind 1), all weeks.
  virtual std::vector<TIndisponibiliteWeb> IndisponibilitesRessource() = 0;
  // Commands 0x801d0001 and 0x801d0003 on the current resource: days 0 to
  // 6, places within the day.
  virtual void AjouterIndisponibiliteRessource(std::uint8_t genre, const TypeDomaineHebdomadaire& semaines,
                                               std::int32_t premierJour, std::int32_t dernierJour,
                                               std::int32_t premierePlace, std::int32_t dernierePlace) = 0;
  virtual void RetirerIndisponibiliteRessource(std::uint8_t genre, const TypeDomaineHebdomadaire& semaines,
                                               std::int32_t premierJour, std::int32_t dernierJour,
                                               std::int32_t premierePlace, std::int32_t dernierePlace) = 0;
};

// The current state of a resource by half-day: for each part (0 morning,
// 1 half-board period, 2 afternoon), the weeks in which it is wholly and
// partly unavailable, per weekday 1 to 7 (index 0 to 6).
struct TDemiJournees {
  using TJours = std::array<TypeDomaineHebdomadaire, 7>;
  std::array<TJours, 3> Entieres{};
  std::array<TJours, 3> Partielles{};
};

// The grid's parts of a day, from the base's settings.
struct TPartiesJour {
  std::int32_t PlacesParJour = 0;
  bool DemiPension = false;  // the period exists for teachers
  std::int32_t DebutDemiPension = 0, FinDemiPension = 0;
  std::int32_t PlaceDemiJournee = 0;  // where written entries split the day
  std::int32_t PlaceDeMidi = 0;       // where the current state splits it
  std::uint8_t JoursOuvres = 0;       // bit d for weekday d
  static TPartiesJour De(const TContextePlanning& contexte);
  // The places within the day of a written part; False for none.
  bool PlacesPartie(std::int32_t partie, std::int32_t& premiere, std::int32_t& derniere) const;
};

// Records that overlap, or touch within one day, count as one interval; the
// intervals of every week then fall into half-days.
TDemiJournees CalculerDemiJournees(const std::vector<TIndisponibiliteWeb>& indisponibilites,
                                   const TPartiesJour& parties);

class TSaisiesWeb {
 public:
  // The resources are not owned; null until the program's wiring gives them.
  explicit TSaisiesWeb(TContextePlanning& contexte) : contexte_(contexte) {}
  IRessourcesWeb* Ressources = nullptr;
  // Where the reasons go; by default the base's journal.
  std::function<void(const String& raison)> Rapport;

  // False for another code, a requester refused, or a refused text.
  bool ExecuterCommandeSaisiesWeb(std::uint32_t code, std::uint32_t valeur, std::uint32_t taille,
                                  const std::uint8_t* parametre);
  // The entry of a text; EXmlErreur for a malformed one; False when refused.
  bool TraiterSaisiesWeb(std::string_view texte);
  TDemiJournees CalculerIndisponibilitesDemiJournees();
  // A reason an entry changed nothing, to the journal (or Rapport).
  void Signaler(const String& raison) const;

 private:
  void ModifierMotDePasseDepuisWeb(const TNoeudXml& racine);
  void EnregistrerIndisponibilitesDepuisWeb(const TNoeudXml& racine);

  TContextePlanning& contexte_;
};

// The module of the context, its executor registered; the resources it
// uses are the tables' own (TRessourcesWebTables), whose commands not yet
// served go to the hooks below.
TSaisiesWeb& InstallerModuleSaisiesWeb(TContextePlanning& contexte);
void RetirerModuleSaisiesWeb(TContextePlanning& contexte);
TSaisiesWeb* ModuleSaisiesWeb();
