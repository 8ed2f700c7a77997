#pragma once
// Verification: objects that check their own consistency answer nothing when
// all is well or an error tree, under a scope and a set of options handed down
// the pass; containers run the pass over their children, and one service
// verifies every registered verifiable and publishes what it found.
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>

#include "kernel/parameters/Resultat.h"
#include "kernel/services/ServicesApplication.h"
#include "kernel/services/ObjetTemporaire.h"
#include "kernel/traces/Traceur.h"

enum TypeGenreVerification : std::uint8_t { OV_Globale = 0, OV_Partielle = 1 };

// A set in one byte.
using TypeOptionsVerification = std::uint8_t;
inline constexpr TypeOptionsVerification OV_AvecCorrection = 1u << 0;
inline constexpr TypeOptionsVerification OV_ArretSurErreur = 1u << 1;
inline constexpr TypeOptionsVerification OV_AvecTrace = 1u << 2;
inline constexpr TypeOptionsVerification OV_AvecMessage = 1u << 3;
inline constexpr TypeOptionsVerification OV_Toutes = 0x0F;

// What is handed down one pass; a verifier sets Arret to stop the whole pass.
class TOptionsVerification : public TObjetTemporaire {
  VR_CLASSE(TOptionsVerification, TObjetTemporaire)
  TOptionsVerification(TypeGenreVerification genre, TypeOptionsVerification options, bool temporaire)
      : TObjetTemporaire(temporaire), Genre(genre), Options(options) {}

  TypeGenreVerification Genre = OV_Globale;
  TypeOptionsVerification Options = 0;
  bool Arret = false;
};

class IVerifiable : public virtual IInterface {
 public:
  VR_GUID("{8DA79C1D-901D-4D7B-A53C-B7C615F57A0A}");
  virtual void TraiterErreurs(TOptionsVerification* options, TErreur* erreur) = 0;
  virtual TypeOptionsVerification GetOptions(TypeGenreVerification genre) = 0;
  virtual void SetOptions(TypeGenreVerification genre, TypeOptionsVerification options) = 0;
  virtual bool GetVerificationActive() = 0;
  virtual void SetVerificationActive(bool active) = 0;
  virtual void AjouterOptions(TypeGenreVerification genre, TypeOptionsVerification options) = 0;
  virtual void RetirerOptions(TypeGenreVerification genre, TypeOptionsVerification options) = 0;
  virtual TErreur* Verifier(TOptionsVerification* options) = 0;
};

// A list of child verifiables, owning them or not, that runs a pass over them.
class TCustomVerifiable : public TListeObjetsInterfacable, public ITracable, public IVerifiable {
  VR_CLASSE_DECLARER(TCustomVerifiable, TListeObjetsInterfacable)
  explicit TCustomVerifiable(TVierge v) : TListeObjetsInterfacable(v) {}
  explicit TCustomVerifiable(bool possedeObjets = true, IInterface* controleur = nullptr)
      : TListeObjetsInterfacable(possedeObjets, controleur) {}
  ~TCustomVerifiable() override;

  // The child's position, or -1 for no child.
  std::int32_t Ajouter(TObject* fils);

  // Called at the end of a pass that found errors. The container stays on:
  // switching itself off would leave every later pass silent about faults
  // that are still there.
  void TraiterErreurs(TOptionsVerification* options, TErreur* erreur) override;
  TypeOptionsVerification GetOptions(TypeGenreVerification genre) override { return Options[genre & 1]; }
  void SetOptions(TypeGenreVerification genre, TypeOptionsVerification options) override {
    Options[genre & 1] = options;
  }
  bool GetVerificationActive() override { return VerificationActive; }
  void SetVerificationActive(bool active) override;
  void AjouterOptions(TypeGenreVerification genre, TypeOptionsVerification options) override;
  void RetirerOptions(TypeGenreVerification genre, TypeOptionsVerification options) override;
  TErreur* Verifier(TOptionsVerification* options) override;

  bool GetTraceActive() override;
  void SetTraceActive(bool actif) override;
  String TracerProprietes(TCustomTraceur* traceur) override;
  String TracerContenu(bool detail, TCustomTraceur* traceur) override;
  String Tracer(bool detail, TCustomTraceur* traceur) override;
  String TexteTrace() override;

  bool VerificationActive = true;
  std::array<TypeOptionsVerification, 2> Options = {OV_Toutes, OV_Toutes};
  std::function<void(IVerifiable* verifiable)> SurChangementVerification;

 private:
  std::unique_ptr<TCustomTracable> trace_;
  TCustomTracable& Trace();
};

class TChaineVerification : public TClasseNonInstanciable {
  VR_CLASSE(TChaineVerification, TClasseNonInstanciable)
  static String GenreVerificationEnChaine(std::int32_t genre);
  static String OptionVerificationEnChaine(std::int32_t option);
  static String OptionsVerificationEnChaine(TypeOptionsVerification options);
};

class TChaineType : public TClasseNonInstanciable {
  VR_CLASSE(TChaineType, TClasseNonInstanciable)
  static String EtatIndexEnChaine(std::int32_t etat);
  static String RegleUniciteEnChaine(std::int32_t regle);
  static String RegleSuppressionEnChaine(std::int32_t regle);
  // Runs of consecutive values in decimal, "first..last" for several, joined
  // by "," and enclosed in "[" and "]".
  static String EnsembleEnChaine(const std::bitset<256>& ensemble);
};

// The calling thread's list of registered verifiables.
class TStockageVerifiablesParThread : public TStockageInterfacesParThread {
  VR_CLASSE_DECLARER(TStockageVerifiablesParThread, TStockageInterfacesParThread)
  explicit TStockageVerifiablesParThread(TVierge v) : TStockageInterfacesParThread(v) {}
  TStockageVerifiablesParThread() = default;
};

class TServiceVerifiables : public TServiceInterfaces, public IVerifiable {
  VR_CLASSE_DECLARER(TServiceVerifiables, TServiceInterfaces)
  explicit TServiceVerifiables(TVierge v) : TServiceInterfaces(v) {}
  TServiceVerifiables(const String& nom, TStockageDonnees* stockage);
  ~TServiceVerifiables() override;

  // Only verifiables are registered.
  bool Ajouter(IInterface* i) override;

  // Publishes the gathered errors.
  void TraiterErreurs(TOptionsVerification* options, TErreur* erreur) override;
  TypeOptionsVerification GetOptions(TypeGenreVerification genre) override { return Reglages().GetOptions(genre); }
  void SetOptions(TypeGenreVerification genre, TypeOptionsVerification options) override {
    Reglages().SetOptions(genre, options);
  }
  bool GetVerificationActive() override { return GetActif(); }
  void SetVerificationActive(bool active) override { SetActif(active); }
  // Passed to every registered verifiable.
  void AjouterOptions(TypeGenreVerification genre, TypeOptionsVerification options) override;
  void RetirerOptions(TypeGenreVerification genre, TypeOptionsVerification options) override;
  TErreur* Verifier(TOptionsVerification* options) override;

  TypeGenreVerification Genre = OV_Globale;

 protected:
  TObject* Traiter() override;

 private:
  TCustomVerifiable& Reglages();
  std::unique_ptr<TCustomVerifiable> reglages_;
};

class TSingletonVerifiables : public TSingletonServiceInterfaces<TSingletonVerifiables> {
  VR_CLASSE(TSingletonVerifiables, TSingletonServiceInterfaces<TSingletonVerifiables>)
  static constexpr const char* kNom = "TSingletonVerifiables";
  // Makes the service once and registers it: kind 0, tier 0, inactive.
  static void Demarrer();
  static IService* GetService();
  static IServiceInterfaces* GetServiceInterfaces();
  static void Finaliser();
  static TServiceVerifiables* Service();
  // Without making it: leaving a service that has already gone.
  static bool Existe();

  static TypeGenreVerification GetGenre() { return Service()->Genre; }
  static TypeOptionsVerification GetOptions(TypeGenreVerification genre) { return Service()->GetOptions(genre); }
  static void SetOptions(TypeGenreVerification genre, TypeOptionsVerification options) {
    Service()->SetOptions(genre, options);
  }
};

// Notified by the verification service with the error tree of a pass that found errors.
extern TypeEventId EvenementVerification;

void InitialiserVerification();
