#pragma once
// What the web entries use of the resources and their unavailabilities in
// the program: the tables' own lookups and walks, and the commands that
// change them. An unavailability goes through the resources' own commands
// (0x801d0001, 0x801d0003) by the dispatcher, so that the rights of the
// entry's requester are those checked and the locked weeks and room rules
// those of the command; the web password goes the same way through the
// resources' password command. Each may be replaced by a hook.
#include <functional>

#include "planning/tables/SaisiesWeb.h"

class TRessourcesWebTables : public IRessourcesWeb {
 public:
  TRessourcesWebTables(const TSaisiesWeb& saisies, TContextePlanning& contexte)
      : saisies_(saisies), contexte_(contexte) {}

  using TCommandeIndisponibilite =
      std::function<void(std::uint8_t genre, const TypeDomaineHebdomadaire& semaines, std::int32_t premierJour,
                         std::int32_t dernierJour, std::int32_t premierePlace, std::int32_t dernierePlace)>;
  std::function<void(std::string_view motDePasse)> CommandeMotDePasse;
  TCommandeIndisponibilite CommandeAjouter, CommandeRetirer;

  void EmpilerCurseurRessource() override;
  void DepilerCurseurRessource() override;
  bool AllerARessourceParIdentifiant(std::uint32_t identifiantWeb) override;
  String MotDePasseRessource() override;
  void ModifierMotDePasseRessource(std::string_view motDePasse) override;
  std::vector<TIndisponibiliteWeb> IndisponibilitesRessource() override;
  void AjouterIndisponibiliteRessource(std::uint8_t genre, const TypeDomaineHebdomadaire& semaines,
                                       std::int32_t premierJour, std::int32_t dernierJour, std::int32_t premierePlace,
                                       std::int32_t dernierePlace) override;
  void RetirerIndisponibiliteRessource(std::uint8_t genre, const TypeDomaineHebdomadaire& semaines,
                                       std::int32_t premierJour, std::int32_t dernierJour, std::int32_t premierePlace,
                                       std::int32_t dernierePlace) override;

 private:
  // The command on the current resource, its days and places made places
  // of the week grid.
  void CommandeIndisponibilite(std::uint32_t code, std::uint8_t genre, const TypeDomaineHebdomadaire& semaines,
                               std::int32_t premierJour, std::int32_t dernierJour, std::int32_t premierePlace,
                               std::int32_t dernierePlace);

  const TSaisiesWeb& saisies_;
  TContextePlanning& contexte_;
};
