#pragma once
// The network database file: a whole base in one file. A 276-byte header
// (the magic word 3339, the bytes 1 and 0, the version of the base format),
// the base's parameters when the file carries them, one DATA block per piece
// of data, then the CMD blocks: the modification commands appended since the
// last full write, replayed in file order when the file is read.
//
// A block word is a length-prefixed string; a DATA block is "DATA", the
// datum's name, its class name and its own content, which has no length of
// its own: a reader reads exactly what the writer wrote. A CMD block is
// "CMD" and one command written as an object in request mode.
#include <cstdint>

#include "kernel/values/Version.h"
#include "network/bases/NetFormatter.h"

class TNetDatabaseFormatter : public TNetFormatter {
  VR_CLASSE_DECLARER(TNetDatabaseFormatter, TNetFormatter)
  using TNetFormatter::TNetFormatter;

  static constexpr std::int16_t kMagique = 3339;
  static constexpr std::int32_t kTailleEntete = 276;

  // By the first word alone, whatever the extension.
  static bool AccepteLecture(std::int16_t premierMot, const String& extension);
  // A file named with the extension ".ZYT", case ignored.
  static bool AccepteEcriture(INetFichier& fichier);

  // The version read goes to the base, which empties its tables before
  // they are read; then the parameters, when the file carries them.
  TErreur* LireEnteteFichier() override;
  bool DonneeSuivante() override;
  TErreur* LireDonnee(TCustomNetDonnee*& donnee) override;
  bool CommandeSuivante() override;
  // A TCommandeModification; an object of another class raises
  // EClasseInconnue, which the file reports as its read error.
  TErreur* LireCommande(TOrdreReseau*& commande) override;
  // The program's version, not the one read: a file written is in this
  // program's format.
  TErreur* EcrireEnteteFichier() override;
  TErreur* EcrireDonnee(TCustomNetDonnee* donnee) override;
  // After the last byte, wherever the stream stood.
  TErreur* EcrireCommande(TOrdreReseau* ordre) override;

 private:
  bool MotSuivant(const char* mot);
};

// The version in its 272-byte file form: the name as a length byte and 255
// bytes, then the four parts, little-endian, most significant first.
void VersionVersOctets(const TypeVersion& version, std::uint8_t* octets);
TypeVersion VersionDepuisOctets(const std::uint8_t* octets);

void InitialiserNetDatabaseFormatter();
