/*
 * Adapts the web entries to the resource and unavailability tables. Reads go straight to the
 * tables' modules, while changes are packed into byte parameters and given to
 * ExecuterCommandeModification, unless a hook is set, which then takes the call whole. The methods
 * work on the resource made current by AllerARessourceParIdentifiant, so that call comes first,
 * with the cursor pushed before and popped after. With no module or no table, reads answer empty
 * or false and changes do nothing. A refused command is reported through the entries' Signaler,
 * with the resource's identifier.
 */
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
  // An empty string can mean a resource without a password as well as a table that is not there.
  return r && r->Table() ? r->ArticleCourant().MotDePasse.Chaine() : String();
}

void TRessourcesWebTables::ModifierMotDePasseRessource(std::string_view motDePasse) {
  // The hook receives the password whole: the cut to 30 characters below applies to the command
  // alone.
  if (CommandeMotDePasse) return CommandeMotDePasse(motDePasse);
  TModuleRessource* ressources = ModuleRessource();
  if (!ressources || !ressources->Table()) return;
  // The resources' own command, through the dispatcher: the entry's
  // requester needs the teachers' right, and only a teacher has a password.
  motDePasse = motDePasse.substr(0, 30);
  std::uint8_t parametres[31] = {};
  // A short string: the length, then the characters, then zeros up to 31 bytes. A password of 35
  // characters is sent with the length 30 and its first 30 characters. The size given to the
  // command is 31 whatever the length.
  parametres[0] = std::uint8_t(motDePasse.size());
  // An empty view may hold a null pointer, which memcpy does not accept even for zero bytes.
  if (!motDePasse.empty()) std::memcpy(parametres + 1, motDePasse.data(), motDePasse.size());
  const std::int32_t identifiant = ressources->IdentifiantCourant().Valeur;
  if (!ExecuterCommandeModification(CM_MODIFIER_MOT_DE_PASSE_RESSOURCE, std::uint32_t(identifiant), sizeof parametres,
                                    parametres))
    saisies_.Signaler("Mot de passe web refusé pour la ressource "_cp + IntToStr(identifiant));
  // The text of the password is never written anywhere.
  std::memset(parametres, 0, sizeof parametres);
}

std::vector<TIndisponibiliteWeb> TRessourcesWebTables::IndisponibilitesRessource() {
  std::vector<TIndisponibiliteWeb> r;
  TModuleDisponibiliteRessource* d = ModuleDisponibiliteRessource();
  if (!d || !d->Table()) return r;
  d->ParcourirIndisponibilitesRessource(GI_Indisponible, TypeDomaineHebdomadaire::Tous(), true, [&] {
    const TArticleDisponibilite& a = d->ArticleCourant();
    // The places and weeks are copied out of the table's current record, so the list stays valid
    // once the walk has moved on.
    r.push_back({a.PremierePlace, a.DernierePlace, a.Semaines});
    return false;
  });
  return r;
}

void TRessourcesWebTables::AjouterIndisponibiliteRessource(std::uint8_t genre, const TypeDomaineHebdomadaire& semaines,
                                                           std::int32_t premierJour, std::int32_t dernierJour,
                                                           std::int32_t premierePlace, std::int32_t dernierePlace) {
  if (CommandeAjouter) return CommandeAjouter(genre, semaines, premierJour, dernierJour, premierePlace, dernierePlace);
  CommandeIndisponibilite(CM_AJOUTER_INDISPONIBILITE_JOURS_RESSOURCE, genre, semaines, premierJour, dernierJour,
                          premierePlace, dernierePlace);
}

void TRessourcesWebTables::RetirerIndisponibiliteRessource(std::uint8_t genre, const TypeDomaineHebdomadaire& semaines,
                                                           std::int32_t premierJour, std::int32_t dernierJour,
                                                           std::int32_t premierePlace, std::int32_t dernierePlace) {
  if (CommandeRetirer) return CommandeRetirer(genre, semaines, premierJour, dernierJour, premierePlace, dernierePlace);
  CommandeIndisponibilite(CM_RETIRER_INDISPONIBILITE_JOURS_RESSOURCE, genre, semaines, premierJour, dernierJour,
                          premierePlace, dernierePlace);
}

void TRessourcesWebTables::CommandeIndisponibilite(std::uint32_t code, std::uint8_t genre,
                                                   const TypeDomaineHebdomadaire& semaines, std::int32_t premierJour,
                                                   std::int32_t dernierJour, std::int32_t premierePlace,
                                                   std::int32_t dernierePlace) {
  TModuleRessource* ressources = ModuleRessource();
  // An empty set of weeks sends no command and reports nothing.
  if (!ressources || !ressources->Table() || semaines.EstVide()) return;
  // The rectangle of the resources' unavailability commands: kind, weeks,
  // days, places within the day; the command leaves the locked weeks alone.
  std::uint8_t parametres[24] = {};
  parametres[0] = genre;
  // The seven bytes of weeks follow the kind, which puts the first day at offset 8. Days 0 to 0
  // and places 4 to 7 give 0 at 8, 0 at 12, 4 at 16 and 7 at 20, passed on as received.
  std::memcpy(parametres + 1, semaines.Octets, 7);
  EcrirePetitBoutiste<std::int32_t>(parametres + 8, premierJour);
  EcrirePetitBoutiste<std::int32_t>(parametres + 12, dernierJour);
  EcrirePetitBoutiste<std::int32_t>(parametres + 16, premierePlace);
  EcrirePetitBoutiste<std::int32_t>(parametres + 20, dernierePlace);
  const std::int32_t identifiant = ressources->IdentifiantCourant().Valeur;
  if (!ExecuterCommandeModification(code, std::uint32_t(identifiant), sizeof parametres, parametres))
    saisies_.Signaler("Indisponibilité web refusée pour la ressource "_cp + IntToStr(identifiant));
}
