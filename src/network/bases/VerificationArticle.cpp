/*
 * Runs one check-and-repair pass over a record, then over its child verifiables, and gathers their
 * errors into one result. The pass has its own options object, which the check, the repair and the
 * children share. The caller's object gets the stop flags back only at the end, after
 * TraiterErreurs has seen the result.
 */
#include "network/bases/VerificationArticle.h"

#include <memory>
#include <vector>

#include "platform/rtl/Format.h"

VR_CLASSE_IMPL(TOptionsVerificationArticle)
VR_CLASSE_IMPL(TVerificationArticle)

TVerificationArticle::TVerificationArticle() : TCustomVerifiable(true) {
  AjouterOptions(OV_Globale, OV_AvecCorrection);
  AjouterOptions(OV_Partielle, OV_AvecCorrection);
}

TVerificationArticle::~TVerificationArticle() = default;

TResultat* TVerificationArticle::CorrigerArticle(TOptionsVerificationArticle& options) {
  options.CorrectionPossible = false;
  return nullptr;
}

TErreur* TVerificationArticle::Verifier(TOptionsVerification* options) {
  if (!VerificationActive || !options) return nullptr;
  // Keeps only the options that the caller asks for and that this verifier has for the scope; with
  // none left, nothing is checked.
  const auto effectives = TypeOptionsVerification(GetOptions(options->Genre) & options->Options);
  if (effectives == 0) return nullptr;
  auto* appelant = dynamic_cast<TOptionsVerificationArticle*>(options);
  if (!appelant) throw EInvalidCast("Transtypage de classe incorrect");
  auto passe = std::make_unique<TOptionsVerificationArticle>(options->Genre, false, effectives);
  const String contexte = ClassName();
  const bool arretSurErreur = (effectives & OV_ArretSurErreur) != 0;
  TResultat* resultat = nullptr;
  // Runs on the normal exit and before a rethrow, so the caller gets the flags even when a check
  // throws.
  const auto fin = [&] {
    if (resultat) TraiterErreurs(options, static_cast<TErreur*>(resultat));
    appelant->Arret = passe->Arret;
    appelant->ContinuerTable = passe->ContinuerTable;
  };
  try {
    bool passeFinie = false;
    while (passe->CorrectionPossible) {
      TErreur* erreur = VerifierArticle(*passe);
      if (!erreur) break;
      if (passe->NombreCorrections == 0) TErreur::AjouterDans(erreur, resultat, contexte);
      // The first check precedes any repair, so this is reached on the 17th failing check, after
      // 16 repairs; the children still run.
      if (passe->NombreCorrections >= kCorrectionsMax) {
        resultat->AjouterFils(new TErreur(Format("%s : l'article reste en erreur après %d corrections"_cp,
                                                 {contexte, passe->NombreCorrections})));
        break;
      }
      if (effectives & OV_AvecCorrection) {
        ++passe->NombreCorrections;
        if (TResultat* correction = CorrigerArticle(*passe)) resultat->AjouterFils(correction);
      } else {
        passe->CorrectionPossible = false;
      }
      // resultat is set from the first failure on, so OV_ArretSurErreur allows one repair at most
      // and no second check.
      if (passe->Arret || (resultat && arretSurErreur)) {
        passeFinie = true;
        break;
      }
    }
    if (!passeFinie) {
      // Loops over a copy, so that a child changing the element list does not upset the iteration.
      for (TObject* fils : std::vector<TObject*>(Elements())) {
        IVerifiable* v = Supports<IVerifiable>(fils);
        if (!v) continue;
        TErreur::AjouterDans(v->Verifier(passe.get()), resultat, contexte);
        if (passe->Arret || (resultat && arretSurErreur)) break;
      }
    }
  } catch (...) {
    fin();
    throw;
  }
  fin();
  return static_cast<TErreur*>(resultat);
}
