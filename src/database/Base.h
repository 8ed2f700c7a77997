#pragma once
// A base is a named set of tables of records; it finds its tables through the
// referential, copies itself into another base and writes itself as XML.
#include <functional>

#include "database/ReferenceArticle.h"
#include "kernel/objects/CustomSerializable.h"
#include "kernel/traces/Traceur.h"

class TTable;

class TBase : public TObjetInterfacable, public ISerializable, public ISauvegardeXML, public ITracable {
  VR_CLASSE_DECLARER(TBase, TObjetInterfacable)
  explicit TBase(TVierge v) : TObjetInterfacable(v) {}
  TBase(const String& nom, bool drapeau);
  ~TBase() override;

  static const TClass& ClasseTable();
  virtual TTable* CreerTable(const TClass& classeArticle);
  virtual void Ecrire(IFormatter& formatter, const TClass* mode);
  virtual void Lire(IFormatter& formatter, const TClass* mode);
  virtual void Assigner(TBase* source, bool sansTables);
  virtual bool CreerArticlesParDefaut();

  std::vector<TCustomTable*> Tables(const TClass& classe);
  TCustomTable* Table(const TClass& classe);
  std::int32_t NombreTables();
  bool Parcourir(const std::function<bool(TCustomTable*)>& visiteur);

  void Serialiser(IFormatter& formatter, const TClass* mode) override { Ecrire(formatter, mode); }
  void Deserialiser(IFormatter& formatter, const TClass* mode) override { Lire(formatter, mode); }
  void EcrireXML(TNoeudXml parent, std::int32_t mode, TNoeudXml& sortie) override;

  bool GetTraceActive() override { return traceActive_; }
  void SetTraceActive(bool actif) override { traceActive_ = actif; }
  String TracerProprietes(TCustomTraceur*) override { return {}; }
  String TracerContenu(bool, TCustomTraceur*) override { return {}; }
  String Tracer(bool detail, TCustomTraceur* traceur) override;
  String TexteTrace() override;

  // Counts the tables that joined or left the base: the derived columns that
  // listed the base's tables along their paths list them again after a change.
  std::uint32_t ChangementsTables() const { return changementsTables_; }
  void NoterChangementTables() { ++changementsTables_; }

  String Nom;
  bool Drapeau = false;
  std::uint8_t Etat = 0;

 private:
  bool traceActive_ = true;
  std::uint32_t changementsTables_ = 0;
};

void InitialiserModuleBase();
