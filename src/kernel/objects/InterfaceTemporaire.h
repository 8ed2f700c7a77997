#pragma once
// The capability of an object that can be handed to the collector of temporary
// objects of its thread, which frees it at its next pass, and taken back.
#include "kernel/objects/Objet.h"

class ITemporaire : public virtual IInterface {
 public:
  VR_GUID("{397ECA05-205C-468F-B884-4B81E979DA40}");
  virtual void RendreTemporaire() = 0;
  virtual void RendrePermanent() = 0;
  // True while the collector of the calling thread holds the object.
  virtual bool EstTemporaire() = 0;
};
