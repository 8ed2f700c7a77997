#pragma once
// Partial sending: while a file, or a piece of data stored in it, is sent in
// parts, its flag is on; turning the flag on or off runs the owner's start or
// end of the partial sending once per change.
#include "kernel/objects/Objet.h"

class IEnvoiPartiel : public virtual IInterface {
 public:
  VR_GUID("{79809FF8-A5A9-47E5-A885-26BF29C359D1}");
  virtual void Debuter() = 0;
  virtual void Terminer() = 0;
  virtual bool GetActif() = 0;
  virtual void SetActif(bool valeur) = 0;
};

// The flag of an owner that offers IEnvoiPartiel: a change calls the owner's
// Debuter (on) or Terminer (off); setting the value it already has does
// nothing. Destruction turns the flag off first.
class TNetEnvoiPartiel : public TObjetInterfacable {
  VR_CLASSE(TNetEnvoiPartiel, TObjetInterfacable)
  // The owner is not owned and must outlive the flag.
  explicit TNetEnvoiPartiel(IEnvoiPartiel* proprietaire) : proprietaire_(proprietaire) {}
  ~TNetEnvoiPartiel() override;

  bool GetActif() const { return actif_; }
  void SetActif(bool valeur);

 private:
  IEnvoiPartiel* proprietaire_ = nullptr;
  bool actif_ = false;
};
