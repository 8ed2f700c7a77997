#pragma once
// The translation table: one record per text, found by key or by the
// resource identifier and module of a resource string. The table owns the
// text objects of its records.
#include <cstdint>

#include "database/Article.h"
#include "database/Table.h"
#include "database/translation/ModulesRessources.h"
#include "kernel/texts/ChaineUnicode.h"
#include "kernel/texts/FragmentSgml.h"

class TTraduction : public TArticle {
  VR_CLASSE(TTraduction, TArticle)
  // Column numbers, in the order of the published properties.
  static constexpr std::int32_t cCle = 0;
  static constexpr std::int32_t cIdRessource = 1;
  static constexpr std::int32_t cModule = 2;
  static constexpr std::int32_t cChaineUnicode = 3;
  static constexpr std::int32_t cNoeudTexteSgml = 4;

  String GetCle() const { return LireString(cCle); }
  void SetCle(const String& v) { EcrireString(cCle, v); }
  std::int32_t GetIdRessource() const { return LireInteger(cIdRessource); }
  void SetIdRessource(std::int32_t v) { EcrireInteger(cIdRessource, v); }
  HMODULE GetModule() const { return LireCardinal(cModule); }
  void SetModule(HMODULE v) { EcrireCardinal(cModule, v); }
  TChaineUnicode* GetChaineUnicode() const { return static_cast<TChaineUnicode*>(LireObjet(cChaineUnicode)); }
  void SetChaineUnicode(TChaineUnicode* v) { EcrireObjet(cChaineUnicode, v); }
  TNoeudTexteSgml* GetNoeudTexteSgml() const { return static_cast<TNoeudTexteSgml*>(LireObjet(cNoeudTexteSgml)); }
};

class TTableTraductions : public TTable {
  VR_CLASSE_DECLARER(TTableTraductions, TTable)
  explicit TTableTraductions(TVierge v) : TTable(v) {}
  // Not attached to a base; 1024 records per page; the key and resource indexes.
  TTableTraductions();
  // Frees the text objects of every record.
  ~TTableTraductions() override;

  // Declares the columns of TTraduction and registers the field classes
  // they use; safe to run again.
  static void EnregistrerChamps();

  // Put the searched values into the working record, search the index and
  // load into the record the entry where the search stopped (the equal key,
  // else the next greater one). True only for an equal key.
  bool ChercherCle(const String& cle, TTraduction* travail);
  bool ChercherRessource(std::int32_t identifiant, HMODULE module, TTraduction* travail);

  // A new record; the table takes the text object.
  void AjouterEntree(const String& cle, std::int32_t identifiant, HMODULE module, TChaineUnicode* texte);
  // Binds the first entry with the key to (identifier, module) and writes it
  // back; false when no entry has that key.
  bool LierCle(const String& cle, std::int32_t identifiant, HMODULE module, TTraduction* travail);

  // An empty working record of the class, with no table, and its return.
  static TTraduction* CreerTravail();
  static void RendreTravail(TTraduction* travail);

  std::int32_t IndexParCle() const { return indexParCle_; }
  std::int32_t IndexParIdRessource() const { return indexParIdRessource_; }

 private:
  bool Chercher(std::int32_t index, TTraduction* travail);
  std::int32_t indexParCle_ = 0;
  std::int32_t indexParIdRessource_ = 0;
};
