#pragma once
// The exceptions of the run-time library that the system raises where a caller
// must be interrupted (streams, files, conversions). Messages are 1252 text.
#include <exception>

#include "platform/rtl/Chaine.h"

class Exception : public std::exception {
 public:
  explicit Exception(String message) : Message(std::move(message)) {}
  const char* what() const noexcept override { return Message.c_str(); }
  String Message;
};

#define VR_EXCEPTION(Nom, Parent)            \
  class Nom : public Parent {                \
   public:                                   \
    using Parent::Parent;                    \
  }

VR_EXCEPTION(EConvertError, Exception);
VR_EXCEPTION(EStreamError, Exception);
VR_EXCEPTION(EReadError, EStreamError);
VR_EXCEPTION(EWriteError, EStreamError);
VR_EXCEPTION(EFOpenError, EStreamError);
VR_EXCEPTION(EFCreateError, EStreamError);
VR_EXCEPTION(EOutOfMemory, Exception);
VR_EXCEPTION(EListError, Exception);
VR_EXCEPTION(ERangeError, Exception);
