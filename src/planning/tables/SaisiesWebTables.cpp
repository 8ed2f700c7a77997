#include "planning/tables/SaisiesWebTables.h"

#include <cstring>

#include "planning/base/ContextePlanning.h"
#include "planning/tables/DisponibiliteRessource.h"
#include "platform/rtl/PetitBoutiste.h"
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
  CommandeIndisponibilite(CM_AJOUTER_INDISPONIBILITE, genre, semaines, premierJour, dernierJour, premierePlace,
                          dernierePlace);
}

void TRessourcesWebTables::RetirerIndisponibiliteRessource(std::uint8_t genre, const TypeDomaineHebdomadaire& semaines,
                                                           std::int32_t premierJour, std::int32_t dernierJour,
                                                           std::int32_t premierePlace, std::int32_t dernierePlace) {
  if (CommandeRetirer) return CommandeRetirer(genre, semaines, premierJour, dernierJour, premierePlace, dernierePlace);
  CommandeIndisponibilite(CM_RETIRER_INDISPONIBILITE, genre, semaines, premierJour, dernierJour, premierePlace,
                          dernierePlace);
}

void TRessourcesWebTables::CommandeIndisponibilite(std::uint32_t code, std::uint8_t genre,
                                                   const TypeDomaineHebdomadaire& semaines, std::int32_t premierJour,
                                                   std::int32_t dernierJour, std::int32_t premierePlace,
                                                   std::int32_t dernierePlace) {
  TModuleRessource* ressources = ModuleRessource();
  if (!ressources || !ressources->Table()) return;
  // The weeks the base locked stay as they are.
  TypeDomaineHebdomadaire libres = semaines;
  for (std::size_t i = 0; i < 7; ++i) libres.Octets[i] &= std::uint8_t(~contexte_.Parametres.DomaineVerrouillage[i]);
  if (libres.EstVide()) return;
  const std::int32_t parJour = contexte_.Grille.PlacesParJour;
  std::uint8_t parametres[28] = {};
  EcrirePetitBoutiste<std::int32_t>(parametres, ressources->IdentifiantCourant().Valeur);
  parametres[4] = kSelecteurRessources;
  EcrirePetitBoutiste<std::int32_t>(parametres + 8, premierJour * parJour + premierePlace);
  EcrirePetitBoutiste<std::int32_t>(parametres + 12, dernierJour * parJour + dernierePlace);
  std::memcpy(parametres + 16, libres.Octets, 7);
  parametres[23] = genre;
  if (!ExecuterCommandeModification(code, 0, 24, parametres))
    saisies_.Signaler("Indisponibilité web refusée pour la ressource "_cp + IntToStr(ressources->IdentifiantCourant().Valeur));
}
