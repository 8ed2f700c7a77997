#pragma once
// What the whole-base routines ask of every table module: make and free its
// table, push and pop its cursor, register its section in a base, create its
// default records. The modules are built above this layer; the planning
// context owns them by table kind.
class TNetBase;

class TModuleTableAbstrait {
 public:
  virtual ~TModuleTableAbstrait() = default;
  virtual void CreerTable() = 0;
  virtual void LibererTable() = 0;
  virtual void EmpilerCurseur() = 0;
  virtual void DepilerCurseur() = 0;
  virtual void EnregistrerSection(TNetBase& base) = 0;
  virtual void CreerParDefaut() = 0;
};

// What the table modules ask of the application: the work session of the
// open base begins with the first change.
class IApplicationPlanning {
 public:
  virtual ~IApplicationPlanning() = default;
  virtual void DebuterSessionDeTravail() = 0;
};
