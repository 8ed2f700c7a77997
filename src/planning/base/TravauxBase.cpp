#include "planning/base/TravauxBase.h"

#include <memory>

#include "kernel/parameters/Resultat.h"
#include "kernel/system/Dialogues.h"
#include "kernel/values/Version.h"
#include "network/bases/ErreursBases.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/TablesBase.h"
#include "planning/base/VieBase.h"

namespace {

// LireParametresAuVerrouillage and states 3 and 4, as they were, put back
// when the job ends.
class TEtatTravail {
 public:
  explicit TEtatTravail(TNetBase& base)
      : base_(base),
        courante_(ObtenirNetBase(GlobalesBase().NumeroBaseCourante)),
        lire_(base.Controle().GetLireParametresAuVerrouillage()),
        conversion_(base.EtatActif(EB_Conversion)),
        ancienneVersion_(courante_ && courante_->EtatActif(EB_AncienneVersion)) {
    base_.DesactiverEtat(EB_Conversion);
    base_.DesactiverEtat(EB_AncienneVersion);
    if (courante_) courante_->DesactiverEtat(EB_AncienneVersion);
  }
  ~TEtatTravail() {
    base_.Controle().SetLireParametresAuVerrouillage(lire_);
    if (conversion_) base_.ActiverEtat(EB_Conversion);
    if (ancienneVersion_ && courante_) courante_->ActiverEtat(EB_AncienneVersion);
  }
  TEtatTravail(const TEtatTravail&) = delete;
  TEtatTravail& operator=(const TEtatTravail&) = delete;

 private:
  TNetBase& base_;
  TNetBase* courante_;
  bool lire_, conversion_, ancienneVersion_;
};

bool g_copieEnCours = false;

// The base at that version, every section declared anew in its form: what
// is written after that is all of one version.
void PrendreVersion(TNetBase& base, const TypeVersion& version) {
  base.Controle().SetLireParametresAuVerrouillage(false);
  GlobalesBase().VersionBaseCourante = version;
  ReinitialiserVersionBase();
}

// Whether the open base is of another version than the current one, which
// its parameters are always written in; its own version.
bool AutreVersion(TypeVersion& lue) {
  lue = GlobalesBase().VersionBaseCourante;
  return !VersionsEgales(lue, TSupNetBase::VersionParDefaut(), 4);
}

void SignalerEchec(TErreur* erreur) {
  std::unique_ptr<TErreur> garde(erreur);
  AfficherMessage(true, TexteCle("SupFichiEnregistrementImpossible") + " " + TexteErreur(erreur),
                  TexteCle("SupFichiEnregistrementBase"), GenreMessageAlerte, BoutonOk);
}

}  // namespace

bool EnregistrerBaseSousAttente() {
  TNetBase* base = ObtenirNetBase(0);
  if (!base) return false;
  TErreur* erreur = nullptr;
  PatienterPendant(TexteCle("SupConstEnregistrement_en_cours_...7"), [base, &erreur] {
    const String chemin = base->Nom();
    // The parameters are always written in the current format, so every
    // table is written in it too: a base of an older version takes the
    // current version for its save, which converts each of its files in the
    // same commit, and keeps its own when the save fails, so that its files
    // on disk and the forms its tables write still agree.
    TypeVersion lue;
    const bool conversion = AutreVersion(lue);
    {
      TEtatTravail etat(*base);
      PrendreVersion(*base, TSupNetBase::VersionParDefaut());
      base->Controle().SetLireParametresAuVerrouillage(true);
      // The parameters and every file: one save, made at once or not at all.
      // A new base has no control file open yet: its whole write carries them.
      base->DebuterEnregistrement();
      if (base->Controle().EstVerrouillee()) erreur = base->Controle().EnregistrerParametres();
      if (!erreur) erreur = base->Ecrire(nullptr);
      erreur = Premiere(erreur, base->TerminerEnregistrement(!erreur));
      if (erreur && conversion) PrendreVersion(*base, lue);
    }
    if (conversion && !erreur) base->DesactiverEtat(EB_AncienneVersion);
    base->Renommer(chemin, false);
  });
  if (!erreur) return true;
  SignalerEchec(erreur);
  return false;
}

bool EnregistrerCopieBaseReseau() {
  TNetBase* base = ObtenirNetBase(0);
  if (!base || g_copieEnCours) return false;
  g_copieEnCours = true;
  TErreur* erreur = nullptr;
  const bool modifiee = base->Session().EstActive();
  // The parameters in memory are the open base's: the copy's first lock
  // must not read those of a base that was at that name before.
  const bool chargement = GlobalesBase().ChargementBaseEnCours;
  GlobalesBase().ChargementBaseEnCours = true;
  {
    TEtatTravail etat(*base);
    // The copy is written whole in the current version, as a save writes
    // (its parameters cannot be written in another); a base of an older
    // version goes back to its own after, its files still in their forms.
    TypeVersion lue;
    const bool conversion = AutreVersion(lue);
    if (conversion) PrendreVersion(*base, TSupNetBase::VersionParDefaut());
    base->Controle().SetLireParametresAuVerrouillage(true);
    // What was at that name stays whole in its "_ancien" files; without
    // them nothing is written.
    erreur = TransfererFichiersBaseVersAncien(base->Nom(), false);
    if (!erreur) erreur = base->SauverTables();
    if (!erreur) {
      erreur = base->Ecrire(nullptr);
      erreur = Premiere(erreur, base->RestaurerTables(false));
    }
    if (conversion) PrendreVersion(*base, lue);
  }
  GlobalesBase().ChargementBaseEnCours = chargement;
  // Writing the copy ended the work session, but the base's own files
  // still lack its changes: it is given back, also while the base is
  // served (when no session begins, every change reaching the files at
  // once), since the changes it stood for are still not on disk.
  if (modifiee) {
    IControleBase& controle = base->Controle();
    const bool lire = controle.GetLireParametresAuVerrouillage();
    controle.SetLireParametresAuVerrouillage(false);
    base->Session().Debuter();
    controle.SetLireParametresAuVerrouillage(lire);
  }
  g_copieEnCours = false;
  if (!erreur) return true;
  SignalerEchec(erreur);
  return false;
}
