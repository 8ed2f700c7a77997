/*
 * Turns the grid values edited in the dialog into the process's grid and the base's parameters.
 * Depuis takes a copy to edit, and ValiderGrille applies it after checking the values and getting
 * the open base closed. Both refusals return before anything is written to the context.
 */
#include "app/ParametresGrille.h"

#include "planning/base/Calendrier.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/GrillePlaces.h"
#include "planning/base/PreferencesBase.h"
#include "planning/base/VieBase.h"

TSaisieGrille TSaisieGrille::Depuis(const TContextePlanning& contexte, bool modification) {
  TSaisieGrille s;
  s.JoursOuvres = contexte.Parametres.JoursOuvres.Jours();
  s.HeuresParJour = contexte.Grille.HeuresParJour;
  s.PlacesParHeure = contexte.Grille.PlacesParHeure;
  s.Modification = modification;
  return s;
}

void TSaisieGrille::BasculerJour(std::int32_t jour) {
  if (jour < 1 || jour > 7) return;
  // Flips the day's bit alone: from 126 (bits 1 to 6), day 1 gives 124 and a second click gives
  // 126 again.
  JoursOuvres = std::uint8_t(JoursOuvres ^ (1u << jour));
}

std::int32_t TSaisieGrille::NombreJours() const {
  std::int32_t n = 0;
  for (std::int32_t jour = 1; jour <= 7; ++jour) n += JourOuvre(jour) ? 1 : 0;
  return n;
}

bool TSaisieGrille::Valide() const {
  return HeuresParJour >= 2 && TGrillePlaces::Valide(NombreJours(), HeuresParJour, PlacesParHeure);
}

TResultatGrille ValiderGrille(TContextePlanning& contexte, const TSaisieGrille& saisie) {
  // A grid without a working day has no place at all.
  if (!saisie.Valide()) return TResultatGrille::Invalide;
  if (!FermerBaseApresConfirmation()) return TResultatGrille::BaseGardee;
  TParametresBase& p = contexte.Parametres;
  if (!saisie.Modification) {
    // A new base starts from fresh parameters; the server's own root stays.
    const String racine = p.RacineDossiers;
    p = TParametresBase();
    p.InitialiserParDefaut();
    p.RacineDossiers = racine;
  }
  p.JoursOuvres.Definir(saisie.JoursOuvres);
  if (saisie.Modification) p.InitialiserParDefaut();
  // The grid must be set before the steps below: the hour labels are built from it, and midday's
  // place is then looked up in those labels.
  contexte.Grille.Definir(saisie.NombreJours(), saisie.HeuresParJour, saisie.PlacesParHeure);
  if (contexte.ParametresSites) contexte.ParametresSites->InitialiserParametres();
  // A conversion has no CFA choice, so the option ends up false there whatever the input holds.
  p.ActivationCFA = saisie.ChoixCFA() && saisie.CFA;
  LibellesHeuresParDefaut(p.LibellesHeures, contexte.Grille);
  p.PlaceDemiJournee = PlaceDeMidi(p.LibellesHeures, contexte.Grille);
  return TResultatGrille::Validee;
}
