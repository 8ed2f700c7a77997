#pragma once
// The dBase III files the export writes for the sibling product: a file is
// described field by field, created with its header, filled record by
// record by routines of the caller, and written with its final record
// count. Only writing: nothing here reads a dBase file.
//
// A file is written whole or not at all: its bytes are gathered in memory,
// saved as a temporary file beside the target and renamed over it; the
// file that stood there before is kept under the extension ".BAK" (the
// older ".BAK" replaced by the rename). A write that fails leaves the
// target and its ".BAK" as they were and raises EDBError.
//
// States of a description: 1. described (InitialiserFichierDBase, then
// AjouterChampDBase); 2. being written (CreerFichierDBase: the header is
// laid, records are appended); 3. written (EcrireEnregistrementsDBase
// ended: the file is on disk) or failed; LibererFichierDBase clears it.
// Invariants: the header's lengths always match the descriptors (header
// 32 + 32 per field + 2, record 1 + the field lengths) and both fit in
// 16 bits; the record buffer is as long as a record.
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/rtl/Chaine.h"
#include "platform/rtl/DateHeure.h"
#include "platform/rtl/Exceptions.h"

VR_EXCEPTION(EDBError, Exception);

enum TGenreChampDBase : std::uint8_t {
  GCD_Date = 0,
  GCD_Logique = 1,
  GCD_Memo = 2,
  GCD_Caractere = 3,
  GCD_Numerique = 4,
};

struct TChampDBase {
  std::uint16_t Decalage = 0;  // in the record, after the deletion byte
  String Nom;                  // up to 10 characters
  char Lettre = 'C';
  std::uint8_t Longueur = 0;
  std::uint8_t Decimales = 0;
};

struct TypeFichierDBase {
  String NomFichier;
  // The header as it is written: its record count, header and record
  // lengths kept up to date.
  std::array<std::uint8_t, 32> Entete{};
  std::vector<TChampDBase> Champs;
  std::array<std::uint8_t, 2> Terminateur{0x0D, 0x00};
  // The records the record routine was asked for, the last ("no more") included.
  std::int32_t Produits = 0;
  std::vector<std::uint8_t> Tampon;

  // The field of each name, so that a value finds its field at once
  // whatever the number of fields (looked up by a view, without a copy).
  struct THachageNom {
    using is_transparent = void;
    std::size_t operator()(std::string_view nom) const { return std::hash<std::string_view>{}(nom); }
  };
  std::unordered_map<String, std::size_t, THachageNom, std::equal_to<>> IndexChamps;
  // The file's bytes while it is written; the file exists only once whole.
  std::vector<std::uint8_t> Contenu;
  bool Ouvert = false;
  // A number cut to its field, one line each (the file, the field, the
  // value), for the caller to journal.
  std::vector<String> Avertissements;

  std::uint32_t NombreEnregistrements() const;
  std::uint16_t LongueurEntete() const;
  std::uint16_t LongueurEnregistrement() const;
};

using TRoutineDBase = std::function<void(TypeFichierDBase&)>;
// Fills the record buffer; True when there is no record left (that buffer
// is then not written).
using TRoutineEnregistrementDBase = std::function<bool(TypeFichierDBase&)>;

void InitialiserFichierDBase(const String& nomFichier, TypeFichierDBase& description);
// Appends a field at the end of the record; answers its length. Past the
// format's limits (a header or a record longer than 65535 bytes, a field
// longer than 255) raises EDBError.
std::int32_t AjouterChampDBase(std::string_view nom, TGenreChampDBase genre, std::int32_t longueur,
                               std::int32_t decimales, TypeFichierDBase& description);
void EcrireFichierDBase(TypeFichierDBase& description, const TRoutineDBase& debut,
                        const TRoutineEnregistrementDBase& enregistrement, const TRoutineDBase& fin);
void CreerFichierDBase(TypeFichierDBase& description);
void EcrireEnregistrementsDBase(TypeFichierDBase& description, const TRoutineDBase& debut,
                                const TRoutineEnregistrementDBase& enregistrement, const TRoutineDBase& fin);
void LibererFichierDBase(TypeFichierDBase& description);

// A value put into the field of that exact name (case included) of the
// record buffer; a name the file does not have is ignored. A value of the
// wrong kind for its field raises EDBError.
void EcrireChaineDBase(TypeFichierDBase& description, std::string_view champ, std::string_view texte);
void EcrireNombreDBase(TypeFichierDBase& description, std::string_view champ, double nombre);
void EcrireDateDBase(TypeFichierDBase& description, std::string_view champ, TDateTime date);

// The text of a number as a numeric field of that length and decimal count
// holds it: fixed notation, a point, blanks in front; a longer text cut to
// its first characters.
String TexteNombreDBase(double nombre, std::int32_t longueur, std::int32_t decimales);
// A 1252 text in the OEM code page of character fields (850).
String VersPageOem(std::string_view texte);
