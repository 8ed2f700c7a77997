#pragma once
// Pieces of data and files for the base-file tests: a datum writes its bytes
// as they are and reads back the rest of the stream; each can be told to
// fail. A control file answers IControleBase.
#include <cstdint>
#include <optional>
#include <vector>

#include "kernel/parameters/Resultat.h"
#include "network/objects/EnvoiPartiel.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetDonnee.h"
#include "network/bases/NetFichier.h"

class TDonneeOctets : public TCustomNetDonnee, public IEnvoiPartiel {
  VR_CLASSE_DECLARER(TDonneeOctets, TCustomNetDonnee)
  TDonneeOctets(const String& nom, std::vector<std::uint8_t> octets)
      : TCustomNetDonnee(nullptr, nom), Octets(std::move(octets)) {}

  TErreur* Lire(IFormatter& lecteur) override;
  TErreur* Ecrire(IFormatter& ecrivain) override;
  TErreur* VerifierFichier(IFormatter& lecteur) override;

  void Debuter() override { ++Debuts; }
  void Terminer() override { ++Fins; }
  bool GetActif() override { return Actif; }
  void SetActif(bool valeur) override {
    if (valeur == Actif) return;
    Actif = valeur;
    valeur ? Debuter() : Terminer();
  }

  std::vector<std::uint8_t> Octets;
  std::vector<std::uint8_t> Lus;
  bool Lu = false;
  std::optional<String> ErreurLecture, ErreurEcriture, ErreurVerification;
  bool LeverEcriture = false;
  bool Actif = false;
  int Debuts = 0, Fins = 0, Verifications = 0;
};

class TFichierControleEssai : public TNetControleBase {
  VR_CLASSE_DECLARER(TFichierControleEssai, TNetControleBase)
  using TNetControleBase::TNetControleBase;
};
