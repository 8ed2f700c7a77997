#include "planning/tables/SaisiesWebTables.h"

#include "planning/tables/DisponibiliteRessource.h"
#include "planning/tables/Ressource.h"

void TRessourcesWebTables::EmpilerCurseurRessource() {
  if (TModuleRessource* r = ModuleRessource()) r->EmpilerCurseurRessource();
}

void TRessourcesWebTables::DepilerCurseurRessource() {
  if (TModuleRessource* r = ModuleRessource()) r->DepilerCurseurRessource();
}

bool TRessourcesWebTables::AllerARessourceParIdentifiant(std::uint32_t identifiantWeb) {
  TModuleRessource* r = ModuleRessource();
  return r && r->Table() && r->AllerARessourceParIdentifiant(identifiantWeb);
}

String TRessourcesWebTables::MotDePasseRessource() {
  TModuleRessource* r = ModuleRessource();
  return r && r->Table() ? r->ArticleCourant().MotDePasse.Chaine() : String();
}

void TRessourcesWebTables::ModifierMotDePasseRessource(std::string_view motDePasse) {
  if (CommandeMotDePasse) return CommandeMotDePasse(motDePasse);
  saisies_.Signaler("Mot de passe web inchangé : commande non servie"_cp);
}

std::vector<TIndisponibiliteWeb> TRessourcesWebTables::IndisponibilitesRessource() {
  std::vector<TIndisponibiliteWeb> r;
  TModuleDisponibiliteRessource* d = ModuleDisponibiliteRessource();
  if (!d || !d->Table()) return r;
  d->ParcourirIndisponibilitesRessource(GI_Indisponible, TypeDomaineHebdomadaire::Tous(), true, [&] {
    const TArticleDisponibilite& a = d->ArticleCourant();
    r.push_back({a.PremierePlace, a.DernierePlace, a.Semaines});
    return false;
  });
  return r;
}

void TRessourcesWebTables::AjouterIndisponibiliteRessource(std::uint8_t genre, const TypeDomaineHebdomadaire& semaines,
                                                           std::int32_t premierJour, std::int32_t dernierJour,
                                                           std::int32_t premierePlace, std::int32_t dernierePlace) {
  if (CommandeAjouter) return CommandeAjouter(genre, semaines, premierJour, dernierJour, premierePlace, dernierePlace);
  saisies_.Signaler("Indisponibilité web non ajoutée : commande non servie"_cp);
}

void TRessourcesWebTables::RetirerIndisponibiliteRessource(std::uint8_t genre, const TypeDomaineHebdomadaire& semaines,
                                                           std::int32_t premierJour, std::int32_t dernierJour,
                                                           std::int32_t premierePlace, std::int32_t dernierePlace) {
  if (CommandeRetirer) return CommandeRetirer(genre, semaines, premierJour, dernierJour, premierePlace, dernierePlace);
  saisies_.Signaler("Indisponibilité web non retirée : commande non servie"_cp);
}
