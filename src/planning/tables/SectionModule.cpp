/*
 * Joins the generic section and verifier classes to a table's module. Reading a record first asks
 * ErreursForme for what is missing, then converts through the module; writing cancels a
 * provisional record before any conversion. A null result means success, and a failed conversion
 * becomes an error naming the table. Verifiers run the check and repair routines they were built
 * with.
 */
#include "planning/tables/SectionModule.h"

#include "kernel/parameters/Resultat.h"
#include "planning/base/ContextePlanning.h"
#include "platform/rtl/Chaine.h"
#include "platform/rtl/PetitBoutiste.h"

VR_CLASSE_IMPL(TNetXiModule)
VR_CLASSE_IMPL(TVerificateurModule)

TResultat* TVerificateurModule::CorrigerArticle(TOptionsVerificationArticle& options) {
  // A deleted record has nothing left to check.
  if (genre_ == TReparation::Supprimer) options.Arret = true;
  // The repair runs for both kinds, even after the stop was set above. Its false answer ends the
  // attempts at correcting this record.
  if (!reparation_()) options.CorrectionPossible = false;
  return nullptr;
}

TErreur* TNetXiModule::DeserialiserArticle(const std::uint8_t* formeFichier, std::uint8_t* article,
                                           TypeGenreModif genre) {
  // A deletion is accepted before its form is looked at, so neither references nor conversion can
  // refuse it.
  if (genre == GM_Suppression) return nullptr;
  if (TErreur* erreur = ErreursForme(formeFichier)) return erreur;
  if (Module->Deserialiser(formeFichier, article, TIdentifiant(), genre)) return nullptr;
  return new TErreur(Format("TNetXi.DeserialiserArticle : %s : erreur de conversion", {Nom}));
}

TErreur* TNetXiModule::SerialiserArticle(const std::uint8_t* article, std::uint8_t* formeFichier,
                                         TypeGenreModif genre) {
  if (genre != GM_Suppression && Provisoire(article)) return new TErreurAnnulation();
  if (Module->Serialiser(article, formeFichier, genre)) return nullptr;
  return new TErreur(Format("TNetXi.SerialiserArticle : %s : erreur de conversion", {Nom}));
}

TErreur* TNetXiModule::FaireApresChargementFichier() {
  if (TErreur* erreur = TNetXi::FaireApresChargementFichier()) return erreur;
  // Here true means failure, the reverse of the module's conversion routines.
  if (Module->SectionApresChargement())
    return new TErreur(Format("TNetXi.FaireApresChargementFichier : %s : erreur", {Fichier ? Fichier->Extension() : Nom}));
  return nullptr;
}

TErreur* ErreursReferencesForme(const TContextePlanning& contexte, const std::uint8_t* formeFichier,
                                std::initializer_list<TReferenceForme> references, const String& contexteErreurs) {
  TResultat* resultat = nullptr;
  for (const TReferenceForme& r : references) {
    auto* voisin = ModulePlanning<TModuleTable>(contexte, r.Genre);
    const TIdentifiant identifiant(LirePetitBoutiste<std::int32_t>(formeFichier + r.Decalage));
    // A table without a module counts as a missing record. The loop goes on after a failure, so
    // one call gathers the errors of the whole list.
    if (!voisin || voisin->Numero(identifiant).Valeur == 0)
      TErreur::AjouterDans(new TErreur(r.Message), resultat, contexteErreurs);
  }
  return static_cast<TErreur*>(resultat);
}
