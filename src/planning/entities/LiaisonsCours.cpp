/*
 * Routes what the weighting, subject and course tables ask about courses to the course commands
 * and the relation modules. BrancherCommandesCours installs the commands, fills in their
 * collaborators, then points the tables and the journal at the shared TLiaisonsCours object and
 * the course texts; DebrancherCommandesCours undoes this. The methods of TLiaisonsCours keep no
 * state: each looks up its target when called and does nothing if it is absent.
 */
#include "planning/entities/LiaisonsCours.h"

#include "planning/base/ContextePlanning.h"
#include "planning/entities/ApportMatiere.h"
#include "planning/entities/CommandesCours.h"
#include "planning/entities/ExterieurRelationsCours.h"
#include "planning/entities/ProtectionCours.h"
#include "planning/entities/RegroupementCours.h"
#include "planning/entities/RelationMatieres.h"
#include "planning/entities/RelationRessourceMatiere.h"
#include "planning/entities/TextesCours.h"
#include "planning/tables/Cours.h"
#include "planning/tables/DisponibiliteCours.h"

// One object for the whole process, so the address stored in the tables stays valid and can be
// compared when they are disconnected.
TLiaisonsCours& LiaisonsCours() {
  static TLiaisonsCours liaisons;
  return liaisons;
}

void TLiaisonsCours::RemplacerPremierePonderationDesCours(TNumeroArticle ponderation, TNumeroArticle remplacement) {
  // The leading 0 selects the course member to replace, here the first weighting; the second
  // weighting below uses 1.
  if (TCommandesCours* commandes = CommandesCours()) commandes->RemplacerDansLesCours(0, ponderation, remplacement);
}

void TLiaisonsCours::RemplacerSecondePonderationDesCours(TNumeroArticle ponderation, TNumeroArticle remplacement) {
  if (TCommandesCours* commandes = CommandesCours()) commandes->RemplacerDansLesCours(1, ponderation, remplacement);
}

void TLiaisonsCours::SupprimerCours(TNumeroArticle cours) {
  if (TCommandesCours* commandes = CommandesCours())
    commandes->SupprimerCoursParNumero(cours, TypeDomaineHebdomadaire::Tous(), true, 0);
}

void TLiaisonsCours::CreerRelationMatieres(TNumeroArticle a, TNumeroArticle b) {
  // The table is tested as well as the module, since a module can exist while its table does not.
  if (TModuleRelationMatieres* relations = ModuleRelationMatieres(); relations && relations->Table())
    relations->CreerRelationMatieres(a, b);
}

void TLiaisonsCours::SupprimerRelationsMatieresDeMatiere(TNumeroArticle matiere) {
  if (TModuleRelationMatieres* relations = ModuleRelationMatieres(); relations && relations->Table())
    relations->SupprimerRelationsMatieresDeMatiere(matiere);
}

void TLiaisonsCours::SupprimerApportsMatiereDeMatiere(TNumeroArticle matiere) {
  if (TModuleApportMatiere* apports = ModuleApportMatiere(); apports && apports->Table())
    apports->SupprimerApportsMatiereDeMatiere(matiere);
}

void TLiaisonsCours::SupprimerRelationsRessourceMatiereDeMatiere(TNumeroArticle matiere) {
  if (TModuleRelationRessourceMatiere* relations = ModuleRelationRessourceMatiere(); relations && relations->Table())
    relations->SupprimerRelationsRessourceMatiereDeMatiere(matiere);
}

void BrancherCommandesCours(TContextePlanning& contexte) {
  // The commands must be installed first: the settings below are written into the object this
  // returns.
  TCommandesCours& commandes = InstallerCommandesCours(contexte);
  // These two pointers are read once, now. A protection or regrouping module installed or replaced
  // later is not picked up until this function runs again.
  commandes.Proteges = ModulePlanning<TModuleProtectionCours>(contexte, kGenreTableProtectionCours);
  commandes.Regroupements = ModulePlanning<TModuleRegroupementCours>(contexte, kGenreTableRegroupementCours);
  commandes.RessourcesProtegees = &SallesProtegees();
  // A copy gets the places of its source's unavailabilities, of both kinds,
  // over every week of the year.
  TContextePlanning* c = &contexte;
  // Only the context's address is captured, and the unavailability module is looked up at each
  // copy. The context must therefore outlive the installed commands.
  commandes.CopierIndisponibilites = [c](TNumeroArticle source, TNumeroArticle copie) {
    auto* d = ModulePlanning<TModuleDisponibiliteCours>(*c, kGenreTableDisponibiliteCours);
    if (!d) return;
    // Each range keeps its first and last place and its genre, so a source range 4 to 7 of genre 1
    // becomes 4 to 7 of genre 1 on the copy. The casts give the list a single element type.
    for (std::uint8_t genre : {std::uint8_t(1), std::uint8_t(0)})
      for (const TPlageIndisponibilite& p : d->Plages(source, genre))
        d->AjouterIndisponibilite(copie, p.Premiere, p.Derniere, TypeDomaineHebdomadaire::Tous(), genre);
  };
  TLiaisonsCours& l = LiaisonsCours();
  // The weightings' slot is overwritten whatever it held, while the subjects' slot is taken only
  // when empty. Each assignment converts the object to the matching base interface.
  if (auto* ponderations = ModulePlanning<TModulePonderation>(contexte, GT_Ponderations)) ponderations->References = &l;
  if (auto* matieres = ModulePlanning<TModuleMatiere>(contexte, kGenreTableMatiere); matieres && !matieres->References)
    matieres->References = &l;
  // The journal writes its course lines with the course texts.
  EtatJournal().Cours = &CoursJournal();
  // The member index passes through unchanged, with the same meaning as the 0 and 1 used for the
  // weightings. The commands are looked up at each call, so the hook does nothing while none are
  // installed.
  if (auto* cours = ModulePlanning<TModuleCours>(contexte, kGenreTableCours))
    cours->RemplacerParCommandes = [](std::size_t membre, TNumeroArticle ancien, TNumeroArticle remplacement) {
      if (TCommandesCours* commandes = CommandesCours()) commandes->RemplacerDansLesCours(membre, ancien, remplacement);
    };
}

// Each References slot and the journal's Cours are cleared only if they still hold what was put
// there, so a replacement installed meanwhile survives. The commands are removed last, once the
// tables no longer lead to them.
void DebrancherCommandesCours(TContextePlanning& contexte) {
  TLiaisonsCours& l = LiaisonsCours();
  if (auto* ponderations = ModulePlanning<TModulePonderation>(contexte, GT_Ponderations);
      ponderations && ponderations->References == &l)
    ponderations->References = nullptr;
  if (auto* matieres = ModulePlanning<TModuleMatiere>(contexte, kGenreTableMatiere); matieres && matieres->References == &l)
    matieres->References = nullptr;
  if (auto* cours = ModulePlanning<TModuleCours>(contexte, kGenreTableCours)) cours->RemplacerParCommandes = nullptr;
  if (EtatJournal().Cours == &CoursJournal()) EtatJournal().Cours = nullptr;
  RetirerCommandesCours(contexte);
}
