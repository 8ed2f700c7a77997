#pragma once
// The section of a table that needs a class of its own (the errors of its
// reading named, records that live in memory only, record verifiers): it
// converts through its module and runs the module's defaults once its file
// is read. A table's own section derives from it for what differs.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

#include "network/bases/NetTableXi.h"
#include "network/bases/VerificationArticle.h"
#include "planning/tables/ModuleTable.h"

class TNetXiModule : public TNetXi {
  VR_CLASSE_DECLARER(TNetXiModule, TNetXi)
  TNetXiModule(TNetBase* base, TypeTableXi* adresseTable, std::int32_t tailleArticle, const String& extension,
               IControleBase* controle, bool numerotation)
      : TNetXi(base, adresseTable, tailleArticle, extension, controle, numerotation) {}

  // Not owned; set by the module that made the section.
  TModuleTable* Module = nullptr;

  bool AllerAIdentifiant(TIdentifiant identifiant) override { return Table() && Module->AllerA(identifiant); }

 protected:
  // What a form read names that the base lacks; null: nothing.
  virtual TErreur* ErreursForme(const std::uint8_t* /*formeFichier*/) const { return nullptr; }
  // A record of memory only: its writing is cancelled.
  virtual bool Provisoire(const std::uint8_t* /*article*/) const { return false; }

  TErreur* DeserialiserArticle(const std::uint8_t* formeFichier, std::uint8_t* article,
                               TypeGenreModif genre) override;
  TErreur* SerialiserArticle(const std::uint8_t* article, std::uint8_t* formeFichier, TypeGenreModif genre) override;
  TErreur* FaireApresChargementFichier() override;
};

// A reference a file form holds: the identifier at that offset names a
// record of the table of that kind; the message says which is missing.
struct TReferenceForme {
  std::uint8_t Genre;
  std::size_t Decalage;
  String Message;
};
// The errors of a form whose references name records the base lacks, each
// under that context; null when every one is there.
TErreur* ErreursReferencesForme(const TContextePlanning& contexte, const std::uint8_t* formeFichier,
                                std::initializer_list<TReferenceForme> references, const String& contexteErreurs);

// A record verifier whose check and repair are routines of its table's
// module: a table's verifiers then differ only by their class (the name a
// failure is reported under, see VR_VERIFICATEUR_MODULE), their check and
// their repair. A repair that deletes the record ends the record's pass; one
// that mends it in place has it checked again, unless it could do nothing
// (it answers false).
class TVerificateurModule : public TVerificationArticle {
  VR_CLASSE_DECLARER(TVerificateurModule, TVerificationArticle)
  enum class TReparation : std::uint8_t { Supprimer, Corriger };
  TVerificateurModule(std::function<TErreur*()> test, std::function<bool()> reparation, TReparation genre)
      : test_(std::move(test)), reparation_(std::move(reparation)), genre_(genre) {}

 protected:
  TErreur* VerifierArticle(TOptionsVerificationArticle&) override { return test_(); }
  TResultat* CorrigerArticle(TOptionsVerificationArticle& options) override;

 private:
  std::function<TErreur*()> test_;
  std::function<bool()> reparation_;
  TReparation genre_;
};

// A verifier of class V (see VR_VERIFICATEUR_MODULE) on a module's section:
// the module's check and repair of its current record.
template <class V, class M, class R>
void AjouterVerificateurModule(TNetXi& section, M* module, TErreur* (M::*test)() const, bool (R::*reparation)(),
                               TVerificateurModule::TReparation genre) {
  section.AjouterVerificateur(std::make_unique<V>([module, test] { return (module->*test)(); },
                                                  [module, reparation] { return (module->*reparation)(); }, genre));
}

// A named verifier of a table, and its class's definition.
#define VR_VERIFICATEUR_MODULE(Nom)                      \
  class Nom : public TVerificateurModule {                \
    VR_CLASSE_DECLARER(Nom, TVerificateurModule)          \
    using TVerificateurModule::TVerificateurModule;       \
  };                                                      \
  VR_CLASSE_IMPL(Nom)
