#include "network/bases/NetBase.h"

#include <algorithm>
#include <cassert>

#include "network/bases/NetDonnee.h"
#include "platform/rtl/Collation.h"

VR_CLASSE_IMPL(TNetBase)

namespace {

bool AvantParNom(const TCustomNetDonnee* donnee, const String& nom) {
  return ComparerTexteLocaleSansCasse(donnee->Nom, nom) < 0;
}

}  // namespace

TNetBase::TNetBase(const TypeVersion& versionProgramme) : versionProgramme_(versionProgramme) {}

TNetBase::~TNetBase() = default;

void TNetBase::VerifierInvariants() const {
#ifndef NDEBUG
  for (std::size_t i = 0; i < tables_.size(); ++i) assert(tables_[i]->Numero == std::int32_t(i));
  for (std::size_t i = 1; i < donnees_.size(); ++i)
    assert(ComparerTexteLocaleSansCasse(donnees_[i - 1]->Nom, donnees_[i]->Nom) < 0);
#endif
}

void TNetBase::ChangerVersion(const TypeVersion& version) {
  if (VersionsEgales(version_, version, 3)) return;
  version_ = version;
  ViderTables();
  if (!VersionsEgales(version_, TypeVersion{}, 3)) DeclarerTables(version_);
}

void TNetBase::ActiverEtat(std::uint8_t etat) {
  if (etat < 8) etats_ = std::uint8_t(etats_ | (1u << etat));
}

void TNetBase::DesactiverEtat(std::uint8_t etat) {
  if (etat < 8) etats_ = std::uint8_t(etats_ & ~(1u << etat));
}

void TNetBase::EnregistrerDonnee(TCustomNetDonnee* donnee) {
  auto place = std::lower_bound(donnees_.begin(), donnees_.end(), donnee->Nom, AvantParNom);
  if (place != donnees_.end() && ComparerTexteLocaleSansCasse((*place)->Nom, donnee->Nom) == 0) {
    // The table it replaces leaves the tables, which are numbered again.
    auto table = std::find(tables_.begin(), tables_.end(), *place);
    if (table != tables_.end()) tables_.erase(table);
    *place = donnee;
  } else {
    donnees_.insert(place, donnee);
  }
  if (auto* table = dynamic_cast<TCustomNetTable*>(donnee)) tables_.push_back(table);
  for (std::size_t i = 0; i < tables_.size(); ++i) tables_[i]->Numero = std::int32_t(i);
  VerifierInvariants();
}

TCustomNetDonnee* TNetBase::DonneeParNom(const String& nom) const {
  auto place = std::lower_bound(donnees_.begin(), donnees_.end(), nom, AvantParNom);
  return place != donnees_.end() && ComparerTexteLocaleSansCasse((*place)->Nom, nom) == 0 ? *place : nullptr;
}

void TNetBase::ViderTables() {
  tables_.clear();
  donnees_.clear();
}

void TNetBase::ReinitialiserTables() {
  for (TCustomNetTable* table : tables_) table->Vider();
}
