#pragma once
// Traces: every object can dump its state as text, a block that opens with its
// class name, then one indented "name = value" line per field, then the blocks
// of what it contains one level deeper. The writer formats the lines, records
// them in its stream and hands them back so callers can join them.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "kernel/objects/Objet.h"
#include "platform/rtl/Flux.h"
#include "platform/rtl/Format.h"

class TCustomTraceur : public TObject {
  VR_CLASSE_DECLARER(TCustomTraceur, TObject)
  // With no file name, or a file that can be neither opened nor created, the
  // lines go to memory. An existing file is written from its start.
  explicit TCustomTraceur(const String& nomFichier = String());
  explicit TCustomTraceur(TVierge);
  ~TCustomTraceur() override;

  bool Actif = true;
  std::int32_t Indentation = 2;
  std::int32_t Compteur = 0;
  bool AvecCompteur = false;
  bool AvecHeure = false;
  std::function<void(TCustomTraceur* traceur, const String& ligne)> SurTrace;

  std::int32_t Niveau() const { return niveau_; }
  // A negative level becomes 0.
  void SetNiveau(std::int32_t niveau) { niveau_ = niveau < 0 ? 0 : niveau; }
  TStream* Flux() const { return flux_.get(); }
  // The memory the lines go to when there is no file, else null.
  TMemoryStream* Memoire() const { return memoire_; }
  // Bounds the memory of a writer without a file: past this many bytes the
  // oldest lines are dropped. 0 keeps everything.
  void LimiterMemoire(std::int64_t octets) { limiteMemoire_ = octets; }

  // The title is handed over but not written: the line holds the name alone.
  virtual String TracerDebut(const String& titre, const String& nom);
  virtual String Tracer(const String& texte);
  virtual String TracerFormat(std::string_view format, std::initializer_list<TVarRec> arguments);
  virtual String TracerFin(const String& titre);
  virtual String TracerValeur(const String& nom, const String& valeur);
  // A published property's line; a secret one shows "***" whatever it holds.
  String TracerPropriete(const TInfoPropriete& propriete, const String& valeur);

 private:
  void Borner();

  std::int32_t niveau_ = 0;
  std::unique_ptr<TStream> flux_;
  TMemoryStream* memoire_ = nullptr;
  std::int64_t limiteMemoire_ = 0;
};

// The writer of the process, made on first use without a file. It keeps only
// the last lines, not the whole run.
TCustomTraceur* TraceurParDefaut();
inline constexpr std::int64_t kMemoireTraceurParDefaut = 64 * 1024;

class TTraceurParDefaut : public TObject {
  VR_CLASSE(TTraceurParDefaut, TObject)
  static void Finaliser();
};

class ITracable : public virtual IInterface {
 public:
  VR_GUID("{454F9B8B-6D59-4B4D-A0D5-0B40AFB5F880}");
  virtual bool GetTraceActive() = 0;
  virtual void SetTraceActive(bool actif) = 0;
  virtual String TracerProprietes(TCustomTraceur* traceur) = 0;
  virtual String TracerContenu(bool detail, TCustomTraceur* traceur) = 0;
  virtual String Tracer(bool detail, TCustomTraceur* traceur) = 0;
  virtual String TexteTrace() = 0;
};

// The whole block of a traceable object: empty when it is absent or its
// switch is off; the default writer when none is given. The writer's level is
// back where it was when this answers, even when a step raised.
String TracerBloc(TObject* objet, ITracable* tracable, bool detail, TCustomTraceur* traceur);

class TCustomTracable : public TObjetInterfacable, public ITracable {
  VR_CLASSE(TCustomTracable, TObjetInterfacable)
  explicit TCustomTracable(IInterface* controleur = nullptr) : TObjetInterfacable(controleur) {}

  bool GetTraceActive() override { return TraceActive; }
  void SetTraceActive(bool actif) override { TraceActive = actif; }
  String TracerProprietes(TCustomTraceur* traceur) override;
  String TracerContenu(bool detail, TCustomTraceur* traceur) override;
  String Tracer(bool detail, TCustomTraceur* traceur) override;
  String TexteTrace() override;

  // The block of any object that offers ITracable, empty for any other.
  static String TracerInstance(TObject* objet, bool detail, TCustomTraceur* traceur);

  bool TraceActive = true;
};
