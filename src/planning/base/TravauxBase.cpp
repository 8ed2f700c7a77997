#include "planning/base/TravauxBase.h"

#include <exception>
#include <memory>
#include <set>
#include <vector>

#include "kernel/parameters/Resultat.h"
#include "kernel/system/Dialogues.h"
#include "kernel/values/Version.h"
#include "network/bases/ErreursBases.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/TablesBase.h"
#include "planning/base/VieBase.h"
#include "platform/loop/TravailHorsBoucle.h"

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

// The names that copies of this process are writing now (off the loop).
std::set<String>& CiblesEnCours() {
  static std::set<String> cibles;
  return cibles;
}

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

bool EnregistrerCopieBaseReseau(const String& cible) {
  TNetBase* base = ObtenirNetBase(0);
  if (!base || g_copieEnCours) return false;
  // Two writes of one name at once would make one fail half way.
  if (CiblesEnCours().contains(cible)) {
    AfficherMessage(true, TexteCle("SupFichiCopieImpossibleBaseDejaUtilisee"), TexteCle("SupFichiEnregistrementBase"),
                    GenreMessageAlerte, BoutonOk);
    return false;
  }
  std::vector<TImageFichierBase> image;
  TErreur* erreur = nullptr;
  g_copieEnCours = true;
  {
    TEtatTravail etat(*base);
    // The copy is written whole in the current version, as a save writes
    // (its parameters cannot be written in another); a base of an older
    // version goes back to its own after, its files still in their forms.
    TypeVersion lue;
    const bool conversion = AutreVersion(lue);
    if (conversion) PrendreVersion(*base, TSupNetBase::VersionParDefaut());
    erreur = base->EcrireImage(image);
    if (conversion) PrendreVersion(*base, lue);
  }
  g_copieEnCours = false;
  if (!erreur) {
    // From here on the copy needs nothing of the base: the loop serves
    // while the files are written.
    String echec;
    CiblesEnCours().insert(cible);
    try {
      ExecuterHorsBoucle([&image, &cible, &echec] { echec = EnregistrerImageBase(image, cible); });
    } catch (const std::exception& e) {
      echec = e.what();
    }
    CiblesEnCours().erase(cible);
    if (!echec.empty()) erreur = new TErreur(echec);
  }
  if (!erreur) return true;
  SignalerEchec(erreur);
  return false;
}
