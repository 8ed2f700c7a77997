#pragma once
// Collectable objects: containers that release, at each empty queue, what
// they made during the last turn.
#include <cstdint>

#include "kernel/Objet.h"
#include "kernel/containers/ListeEventId.h"

class TErreur;

// A set in one byte.
using TypeOptionsCollecte = std::uint8_t;
inline constexpr TypeOptionsCollecte OC_Globale = 1u << 0;
inline constexpr TypeOptionsCollecte OC_AvecDestruction = 1u << 1;
inline constexpr TypeOptionsCollecte OC_AvecTrace = 1u << 2;
inline constexpr TypeOptionsCollecte OC_AvecMessage = 1u << 3;

class ICollectable : public virtual IInterface {
 public:
  VR_GUID("{1EE055C0-D5B4-48C8-897A-B737F2B99A5B}");
  virtual TypeOptionsCollecte GetOptions() = 0;
  virtual void SetOptions(TypeOptionsCollecte options) = 0;
  virtual bool GetCollecteActive() = 0;
  virtual void SetCollecteActive(bool active) = 0;
  virtual void AjouterOptions(TypeOptionsCollecte options) = 0;
  virtual void RetirerOptions(TypeOptionsCollecte options) = 0;
  // The errors of the pass are gathered into resultat (null when none).
  virtual void Collecter(TypeOptionsCollecte options, TErreur*& resultat) = 0;
};

// The events a table of the record store notifies, handed out at the start of
// the collector's module.
extern TypeEventId EventAvantEcriture;
extern TypeEventId EventApresEcriture;
extern TypeEventId EventAvantSuppression;
extern TypeEventId EventApresSuppression;
