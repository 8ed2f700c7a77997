#pragma once
// What the web entries use of the resources and their unavailabilities in
// the program: the tables' own lookups and walks, and the commands that
// change them. The commands whose layers this program does not serve yet
// (the web password, the unavailability entry by place) are hooks: null,
// an entry that would need one is journaled and changes nothing.
#include <functional>

#include "planning/tables/SaisiesWeb.h"

class TRessourcesWebTables : public IRessourcesWeb {
 public:
  explicit TRessourcesWebTables(const TSaisiesWeb& saisies) : saisies_(saisies) {}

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
  const TSaisiesWeb& saisies_;
};
