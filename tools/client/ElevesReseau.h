#pragma once
// Network objects that the test client and the test server program exchange
// through their sessions: a pupil of the network base "Ecole" travels as a
// network record (its identifier and its table by reference), and the
// server answers with the pupil's name found in its own table, that table
// by reference, and the table's base in the answer's form (its name and
// option). Each side keeps its own copy of the pupils' table under the same
// identifier, so that a reference made on one side names the live table of
// the other.
#include <cstdint>
#include <memory>

#include "network/objects/BaseReseau.h"
#include "network/objects/OrdreReseau.h"

// A pupil: its identifier, then its name.
class TEleveReseau : public TArticleReseau {
  VR_CLASSE(TEleveReseau, TArticleReseau)
};

// The identifier under which both sides register their pupils' table.
inline constexpr TGuid kGuidTableEleves = TGuid::De("{6D0C2A41-5B7E-4F39-9E1A-0C4B8F2D7E65}");

// A base "nom" holding the pupils' table under kGuidTableEleves, with one
// pupil of each name, numbered from 1 in that order.
class TBaseEleves {
 public:
  TBaseEleves(const String& nom, const std::vector<String>& noms);
  ~TBaseEleves();
  TBaseEleves(const TBaseEleves&) = delete;
  TBaseEleves& operator=(const TBaseEleves&) = delete;

  TBaseReseau& Base() { return *base_; }
  TTableReseau& Table() { return *table_; }

 private:
  std::unique_ptr<TBaseReseau> base_;
  TTableReseau* table_ = nullptr;  // the base's
};

// Asks the server for a pupil of its base: "Eleve" goes with the request;
// "Nom", "Table" (by reference) and "Base" (in the answer's form) come back.
class TRequeteEleve : public TRequeteReseau {
  VR_CLASSE_DECLARER(TRequeteEleve, TRequeteReseau)
  TRequeteEleve() = default;
  explicit TRequeteEleve(TVierge v) : TRequeteReseau(v) {}
  // Frees the base a reader built for "Base".
  ~TRequeteEleve() override;

  static constexpr std::int32_t kEleve = 0, kNom = 1, kTable = 2, kBase = 3;
  TListeParametresPublies* CreerParametres() const override;
  // On the server: the pupil's name, from the live table its reference named.
  TResultat* Traiter() override;
};

// Registers the classes by name and declares their columns and parameters;
// once per process, before either side builds one.
void DeclarerElevesReseau();
