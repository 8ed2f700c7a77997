#include "planning/base/ControleBaseParametres.h"

#include <vector>

#include "kernel/parameters/Resultat.h"
#include "network/bases/NetBase.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/PreferencesBase.h"

VR_CLASSE_IMPL(TSupNetControleBaseAvecParametres)
VR_CLASSE_IMPL(TSupSessionDeTravail)
VR_CLASSE_IMPL(TSupSessionDeTravailServeur)

TErreur* TSupNetControleBaseAvecParametres::LireParametres(IFormatter& lecteur, std::int32_t tailleMax) {
  TNetBase* base = Base();
  if (base && base->EtatActif(EB_NouvelleBase)) return nullptr;
  const bool enLecture = base && base->EtatActif(EB_Lecture);
  if (base && !enLecture) base->ActiverEtat(EB_Lecture);
  TStream& flux = lecteur.Flux();
  const std::int64_t restant = std::max<std::int64_t>(0, std::min<std::int64_t>(flux.Restant(), tailleMax));
  std::vector<std::uint8_t> bloc(std::size_t(restant), 0);
  bloc.resize(std::size_t(std::max<std::int64_t>(0, flux.Read(bloc.data(), std::int32_t(bloc.size())))));
  LirePreferencesBase(ContextePlanning(), bloc);
  if (base && !enLecture) base->DesactiverEtat(EB_Lecture);
  return nullptr;
}

TErreur* TSupNetControleBaseAvecParametres::EcrireParametres(IFormatter& ecrivain, std::int32_t) {
  const std::vector<std::uint8_t> bloc = EcrirePreferencesBase(ContextePlanning());
  ecrivain.Flux().Write(bloc.data(), std::int32_t(bloc.size()));
  return nullptr;
}

TErreur* TSupNetControleBaseAvecParametres::EnregistrerParametres() {
  if (!EstVerrouillee() || !GetLireParametresAuVerrouillage()) return new TErreur(kErreurParametresNonVerrouilles);
  if (!GetAvecParametres() || !FichierReseau()) return nullptr;
  // The block is written in the current format only, and the tables of a
  // base of an older version keep their older forms on disk until its first
  // whole save converts them all in one commit: a current block over them
  // would leave files that no version reads together. The parameters stay
  // in memory (the base has been changed since it was opened) and go with
  // that save; the control file on disk stays the older base's own.
  if (Base() && Base()->EtatActif(EB_AncienneVersion)) return nullptr;
  // The control file holds the block alone: the file becomes the block, so
  // that a shorter block leaves nothing of a longer one after it, and it is
  // saved atomically (written, synced, renamed over the old one), or, in a
  // save of the whole base, with the base's other files, when it changed.
  // Every answer comes here: a file known to hold the block already is
  // found so without building the block.
  if (const std::vector<std::uint8_t>* connu = ContenuConnu(); connu && PreferencesBaseEgales(ContextePlanning(), *connu))
    return nullptr;
  const std::vector<std::uint8_t> bloc = EcrirePreferencesBase(ContextePlanning());
  TMemoryStream image;
  image.Write(bloc.data(), std::int32_t(bloc.size()));
  return EnregistrerSiChange(image);
}

TNetControleBase* TSupNetControleBaseAvecParametres::Creer(TNetBase* base, const TClasseFormatter& classeFormatter) {
  return new TSupNetControleBaseAvecParametres(base, classeFormatter);
}

bool TSupSessionDeTravailServeur::PeutDebuter() {
  return !(base_ && base_->Controle().GetLireParametresAuVerrouillage());
}
