#pragma once
// Typed writers and readers over a byte stream: the one way objects and values
// become bytes in files and messages. Numbers are little-endian with no
// padding. Reads answer the count read and set LectureEchouee on a short read
// instead of raising; every length read from a stream is checked against the
// bytes left before anything is allocated.
#include <cstdint>
#include <memory>

#include "kernel/objects/Objet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Flux.h"

// Raised by LireObjet for a class or mode name that is unknown, or that the
// reader refuses because it does not descend from the class it expects.
VR_EXCEPTION(EClasseInconnue, EReadError);

class IFormatter : public virtual IInterface {
 public:
  VR_GUID("{C69B3581-A8CD-40B4-A22A-2E1B4DFB30B3}");
  virtual std::int64_t Position() = 0;
  virtual void DefinirPosition(std::int32_t position) = 0;
  virtual std::int64_t Taille() = 0;
  virtual TStream& Flux() = 0;
  virtual bool LectureEchouee() = 0;
  // For a reader of an object's data that finds it damaged (a count the
  // stream cannot hold): the caller sees the same flag as for a short read.
  virtual void MarquerLectureEchouee() = 0;
  // Writes "NIL" for no object; nothing for an object that is not serialisable;
  // else the class name, the mode's class name or "NIL", then the data. A mode
  // class without an instance (abstract, or not a mode) raises EClasseInconnue
  // before anything is written.
  virtual void EcrireObjet(TObject* objet, const TClass* mode) = 0;
  // Rebuilds the object; the class named in the stream must descend from the
  // expected one, or nothing is built and EClasseInconnue is raised. The caller
  // owns the result; "NIL" answers null. An object nested deeper than
  // TCustomFormatter::kProfondeurMaximale raises EReadError.
  virtual TObject* LireObjet(const TClass& classeAttendue) = 0;

  virtual std::int32_t EcrireTampon(const void* donnees, std::int32_t n) = 0;
  virtual std::int32_t LireTampon(void* destination, std::int32_t n) = 0;
  virtual std::int32_t EcrirePointeur(const void* donnees, std::int32_t n) = 0;
  virtual std::int32_t LirePointeur(void* destination, std::int32_t n) = 0;
  virtual std::int32_t EcrireBooleen(bool valeur) = 0;
  virtual std::int32_t LireBooleen(bool& valeur) = 0;
  virtual std::int32_t EcrireChar(char valeur) = 0;
  virtual std::int32_t LireChar(char& valeur) = 0;
  virtual std::int32_t EcrireShortInt(std::int8_t valeur) = 0;
  virtual std::int32_t LireShortInt(std::int8_t& valeur) = 0;
  virtual std::int32_t EcrireSmallInt(std::int16_t valeur) = 0;
  virtual std::int32_t LireSmallInt(std::int16_t& valeur) = 0;
  virtual std::int32_t EcrireInteger(std::int32_t valeur) = 0;
  virtual std::int32_t LireInteger(std::int32_t& valeur) = 0;
  virtual std::int32_t EcrireInt64(std::int64_t valeur) = 0;
  virtual std::int32_t LireInt64(std::int64_t& valeur) = 0;
  virtual std::int32_t EcrireByte(std::uint8_t valeur) = 0;
  virtual std::int32_t LireByte(std::uint8_t& valeur) = 0;
  virtual std::int32_t EcrireWord(std::uint16_t valeur) = 0;
  virtual std::int32_t LireWord(std::uint16_t& valeur) = 0;
  virtual std::int32_t EcrireCardinal(std::uint32_t valeur) = 0;
  virtual std::int32_t LireCardinal(std::uint32_t& valeur) = 0;
  virtual std::int32_t EcrireDouble(double valeur) = 0;
  virtual std::int32_t LireDouble(double& valeur) = 0;
  // The 10-byte x87 extended form; held as a double in memory.
  virtual std::int32_t EcrireExtended(double valeur) = 0;
  virtual std::int32_t LireExtended(double& valeur) = 0;
  virtual std::int32_t EcrireString(const String& valeur) = 0;
  virtual std::int32_t LireString(String& valeur) = 0;
  virtual std::int32_t EcrireWideString(const WideString& valeur) = 0;
  virtual std::int32_t LireWideString(WideString& valeur) = 0;
  virtual std::int64_t EcrireFlux(TStream& flux) = 0;
  virtual std::int64_t LireFlux(TStream& flux) = 0;
};

// Encodes a double as the 10 bytes of an x87 extended real, and back.
void DoubleVersExtended(double valeur, std::uint8_t octets[10]);
double ExtendedVersDouble(const std::uint8_t octets[10]);

class TCustomFormatter : public TObjetInterfacable, public IFormatter {
  VR_CLASSE_DECLARER(TCustomFormatter, TObjetInterfacable)
  // Without a stream, makes an empty memory stream and owns it.
  explicit TCustomFormatter(TStream* flux = nullptr, bool possedeFlux = false, IInterface* controleur = nullptr);
  // Creates the file empty when it does not exist, then opens it with the mode
  // and owns the stream; raises EFCreateError or EFOpenError.
  TCustomFormatter(const String& nomFichier, std::uint16_t mode, IInterface* controleur = nullptr);
  ~TCustomFormatter() override;

  // Width of the size prefix put before a framed block.
  virtual std::int32_t TaillePrefixe() { return 0; }
  // Address of the memory of a memory stream, else null.
  std::uint8_t* Memoire();

  std::int64_t Position() override { return flux_->Position(); }
  void DefinirPosition(std::int32_t position) override { flux_->SetPosition(position); }
  std::int64_t Taille() override { return flux_->Size(); }
  TStream& Flux() override { return *flux_; }
  bool LectureEchouee() override { return lectureEchouee_; }
  void MarquerLectureEchouee() override { lectureEchouee_ = true; }
  void EcrireObjet(TObject* objet, const TClass* mode) override;
  TObject* LireObjet(const TClass& classeAttendue) override;

  template <class T>
  T* LireObjet() { return static_cast<T*>(LireObjet(T::Classe())); }

  // Deepest nesting of objects a reader of this thread rebuilds: the outermost
  // object is level 1. Real forms stay within a few dozen levels (a result
  // tree takes about four per generation); a deeper stream is refused before
  // its recursion can exhaust the stack.
  static constexpr std::int32_t kProfondeurMaximale = 256;

 protected:
  bool lectureEchouee_ = false;

 private:
  TStream* flux_ = nullptr;
  bool possedeFlux_ = false;
};

class TBinaryFormatter : public TCustomFormatter {
  VR_CLASSE_DECLARER(TBinaryFormatter, TCustomFormatter)
  using TCustomFormatter::TCustomFormatter;

  std::int32_t EcrireTampon(const void* donnees, std::int32_t n) override { return EcrireOctets(donnees, n); }
  std::int32_t LireTampon(void* destination, std::int32_t n) override { return LireOctets(destination, n); }
  std::int32_t EcrirePointeur(const void* donnees, std::int32_t n) override { return EcrireOctets(donnees, n); }
  std::int32_t LirePointeur(void* destination, std::int32_t n) override { return LireOctets(destination, n); }
  std::int32_t EcrireBooleen(bool valeur) override;
  std::int32_t LireBooleen(bool& valeur) override;
  std::int32_t EcrireChar(char valeur) override { return EcrireOctets(&valeur, 1); }
  std::int32_t LireChar(char& valeur) override { return LireValeur(valeur); }
  std::int32_t EcrireShortInt(std::int8_t valeur) override { return EcrireValeur(valeur); }
  std::int32_t LireShortInt(std::int8_t& valeur) override { return LireValeur(valeur); }
  std::int32_t EcrireSmallInt(std::int16_t valeur) override { return EcrireValeur(valeur); }
  std::int32_t LireSmallInt(std::int16_t& valeur) override { return LireValeur(valeur); }
  std::int32_t EcrireInteger(std::int32_t valeur) override { return EcrireValeur(valeur); }
  std::int32_t LireInteger(std::int32_t& valeur) override { return LireValeur(valeur); }
  std::int32_t EcrireInt64(std::int64_t valeur) override { return EcrireValeur(valeur); }
  std::int32_t LireInt64(std::int64_t& valeur) override { return LireValeur(valeur); }
  std::int32_t EcrireByte(std::uint8_t valeur) override { return EcrireValeur(valeur); }
  std::int32_t LireByte(std::uint8_t& valeur) override { return LireValeur(valeur); }
  std::int32_t EcrireWord(std::uint16_t valeur) override { return EcrireValeur(valeur); }
  std::int32_t LireWord(std::uint16_t& valeur) override { return LireValeur(valeur); }
  std::int32_t EcrireCardinal(std::uint32_t valeur) override { return EcrireValeur(valeur); }
  std::int32_t LireCardinal(std::uint32_t& valeur) override { return LireValeur(valeur); }
  std::int32_t EcrireDouble(double valeur) override { return EcrireValeur(valeur); }
  std::int32_t LireDouble(double& valeur) override { return LireValeur(valeur); }
  std::int32_t EcrireExtended(double valeur) override;
  std::int32_t LireExtended(double& valeur) override;
  std::int32_t EcrireString(const String& valeur) override;
  std::int32_t LireString(String& valeur) override;
  std::int32_t EcrireWideString(const WideString& valeur) override;
  std::int32_t LireWideString(WideString& valeur) override;
  std::int64_t EcrireFlux(TStream& flux) override;
  std::int64_t LireFlux(TStream& flux) override;

  // Raw bytes: every value operation ends here.
  virtual std::int32_t EcrireOctets(const void* donnees, std::int32_t n);
  virtual std::int32_t LireOctets(void* destination, std::int32_t n);

  // Longest string or block a reader accepts, whatever the stream announces.
  static constexpr std::int64_t kLongueurMaximale = std::int64_t(1) << 30;

 protected:
  // Bytes left between the position and the end of the stream.
  std::int64_t Restant() { return Flux().Restant(); }

 private:
  // Little-endian whatever the host: bytes are assembled, never cast.
  template <class T>
  std::int32_t EcrireValeur(T valeur);
  template <class T>
  std::int32_t LireValeur(T& valeur);
};

class TBinaryFormatterWithSize : public TBinaryFormatter {
  VR_CLASSE_DECLARER(TBinaryFormatterWithSize, TBinaryFormatter)
  using TBinaryFormatter::TBinaryFormatter;

  std::int32_t TaillePrefixe() override { return 4; }
  // A signed 32-bit size, then the bytes. A longer stored block is read in part
  // and the rest skipped; a shorter one leaves the rest of the destination as it was.
  std::int32_t EcrireTampon(const void* donnees, std::int32_t n) override;
  std::int32_t LireTampon(void* destination, std::int32_t n) override;
  std::int32_t EcrireString(const String& valeur) override;
  std::int32_t LireString(String& valeur) override;
  std::int64_t EcrireFlux(TStream& flux) override;
  std::int64_t LireFlux(TStream& flux) override;
};
