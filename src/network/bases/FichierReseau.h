#pragma once
// The open form of a base file or of a memory image of one: one object that
// is both the open file and the formatter that reads and writes it. Freeing
// it closes the file.
//
// States:
//   1. open on a stream: the formatter reads and writes the caller's stream,
//      or a stream it owns and frees;
//   2. open on a disk file: the formatter owns the file stream; the opening
//      took the file's lock (exclusive for read-write, shared for read);
//   3. freed: the formatter, and with it the stream it owned, is gone.
// Invariant: the formatter exists from construction to destruction and its
// controller is this object, so an interface query on it is answered here.
#include <cstdint>
#include <memory>

#include "kernel/objects/Formatter.h"

// A formatter class as a caller chooses it: the class and its constructors.
struct TClasseFormatter {
  const TClass& (*Classe)();
  TCustomFormatter* (*SurFlux)(TStream* flux, bool possedeFlux, IInterface* controleur);
  TCustomFormatter* (*SurFichier)(const String& nomFichier, std::uint16_t mode, IInterface* controleur);
  // Bytes the class puts before a block: a file handed whole to such a
  // formatter takes this much more room than on disk.
  std::int32_t (*Surcout)();

  template <class F>
  static const TClasseFormatter& De() {
    static const TClasseFormatter classe{
        &F::Classe,
        [](TStream* flux, bool possede, IInterface* controleur) -> TCustomFormatter* {
          return Creer<F>(flux, possede, controleur);
        },
        [](const String& nom, std::uint16_t mode, IInterface* controleur) -> TCustomFormatter* {
          return Creer<F>(nom, mode, controleur);
        },
        []() -> std::int32_t {
          F f;
          return f.TaillePrefixe();
        }};
    return classe;
  }
};

class TFichierReseau : public TObjetInterfacable, public IFormatter {
  VR_CLASSE_DECLARER(TFichierReseau, TObjetInterfacable)
  ~TFichierReseau() override;

  // On a stream; with `possedeFlux` the stream is freed with this object.
  static std::unique_ptr<TFichierReseau> CreateSurFlux(TStream* flux, const TClasseFormatter& classe,
                                                       bool possedeFlux);
  // On a disk file: read-write and exclusive when `exclusif` is 1, else read
  // only and shared with other readers. A missing file without `creer`
  // raises EFCreateError naming the absolute path, and nothing is made; with
  // `ecraser` an existing file is removed first. With `reessayer` a refused
  // opening is tried again, kEssaisOuverture times in all with a pause of
  // kPauseOuvertureMs between tries, so that a file held by another program
  // is waited for but a file held for good does not hang the server; the
  // last refusal (EFOpenError) then propagates.
  static std::unique_ptr<TFichierReseau> CreateSurFichier(const String& nomFichier, std::uint8_t exclusif,
                                                          const TClasseFormatter& classe, bool creer, bool ecraser,
                                                          bool reessayer);
  static constexpr std::int32_t kEssaisOuverture = 25;
  static constexpr std::int32_t kPauseOuvertureMs = 20;

  TCustomFormatter& Formatter() { return *formatter_; }
  // Unique to this open form in the process, never given again: whoever
  // remembers what the file held names it by this, not by its address,
  // which a later open form may take.
  std::uint64_t Numero() const { return numero_; }

  std::int64_t Position() override { return formatter_->Position(); }
  void DefinirPosition(std::int32_t position) override { formatter_->DefinirPosition(position); }
  std::int64_t Taille() override { return formatter_->Taille(); }
  TStream& Flux() override { return formatter_->Flux(); }
  bool LectureEchouee() override { return formatter_->LectureEchouee(); }
  void MarquerLectureEchouee() override { formatter_->MarquerLectureEchouee(); }
  void EcrireObjet(TObject* objet, const TClass* mode) override { formatter_->EcrireObjet(objet, mode); }
  TObject* LireObjet(const TClass& classeAttendue) override { return formatter_->LireObjet(classeAttendue); }
  std::int32_t EcrireTampon(const void* d, std::int32_t n) override { return formatter_->EcrireTampon(d, n); }
  std::int32_t LireTampon(void* d, std::int32_t n) override { return formatter_->LireTampon(d, n); }
  std::int32_t EcrirePointeur(const void* d, std::int32_t n) override { return formatter_->EcrirePointeur(d, n); }
  std::int32_t LirePointeur(void* d, std::int32_t n) override { return formatter_->LirePointeur(d, n); }
  std::int32_t EcrireBooleen(bool v) override { return formatter_->EcrireBooleen(v); }
  std::int32_t LireBooleen(bool& v) override { return formatter_->LireBooleen(v); }
  std::int32_t EcrireChar(char v) override { return formatter_->EcrireChar(v); }
  std::int32_t LireChar(char& v) override { return formatter_->LireChar(v); }
  std::int32_t EcrireShortInt(std::int8_t v) override { return formatter_->EcrireShortInt(v); }
  std::int32_t LireShortInt(std::int8_t& v) override { return formatter_->LireShortInt(v); }
  std::int32_t EcrireSmallInt(std::int16_t v) override { return formatter_->EcrireSmallInt(v); }
  std::int32_t LireSmallInt(std::int16_t& v) override { return formatter_->LireSmallInt(v); }
  std::int32_t EcrireInteger(std::int32_t v) override { return formatter_->EcrireInteger(v); }
  std::int32_t LireInteger(std::int32_t& v) override { return formatter_->LireInteger(v); }
  std::int32_t EcrireInt64(std::int64_t v) override { return formatter_->EcrireInt64(v); }
  std::int32_t LireInt64(std::int64_t& v) override { return formatter_->LireInt64(v); }
  std::int32_t EcrireByte(std::uint8_t v) override { return formatter_->EcrireByte(v); }
  std::int32_t LireByte(std::uint8_t& v) override { return formatter_->LireByte(v); }
  std::int32_t EcrireWord(std::uint16_t v) override { return formatter_->EcrireWord(v); }
  std::int32_t LireWord(std::uint16_t& v) override { return formatter_->LireWord(v); }
  std::int32_t EcrireCardinal(std::uint32_t v) override { return formatter_->EcrireCardinal(v); }
  std::int32_t LireCardinal(std::uint32_t& v) override { return formatter_->LireCardinal(v); }
  std::int32_t EcrireDouble(double v) override { return formatter_->EcrireDouble(v); }
  std::int32_t LireDouble(double& v) override { return formatter_->LireDouble(v); }
  std::int32_t EcrireExtended(double v) override { return formatter_->EcrireExtended(v); }
  std::int32_t LireExtended(double& v) override { return formatter_->LireExtended(v); }
  std::int32_t EcrireString(const String& v) override { return formatter_->EcrireString(v); }
  std::int32_t LireString(String& v) override { return formatter_->LireString(v); }
  std::int32_t EcrireWideString(const WideString& v) override { return formatter_->EcrireWideString(v); }
  std::int32_t LireWideString(WideString& v) override { return formatter_->LireWideString(v); }
  std::int64_t EcrireFlux(TStream& flux) override { return formatter_->EcrireFlux(flux); }
  std::int64_t LireFlux(TStream& flux) override { return formatter_->LireFlux(flux); }

 private:
  TFichierReseau();
  std::unique_ptr<TCustomFormatter> formatter_;
  std::uint64_t numero_;
};
