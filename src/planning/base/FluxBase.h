#pragma once
// The open base as one stream, and its side files one by one: what the data
// server hands a client that asks for the base, and takes back from an
// administrator who sends one. Also the hook that writes the base's
// parameters before each answer, and the formatter of the control file.
//
// Whole-base stream:
//   0    256 bytes: the control file's name without its folder, length byte
//        first, the rest zeros;
//   256  one block per file of the base, in the base's file order: a signed
//        32-bit size (little-endian) and that many bytes. A file missing on
//        disk is an empty block, so that every later block stays in its place.
// Side-file stream: one such block, or a size 0 when the file is absent.
//
// A side file is named like the control file with an extension of at most
// three letters or digits (a connection's user code). Such an extension
// never names a file of the base itself, the control file or the log: a
// stream may neither read nor replace one of those.
#include <cstdint>

#include "network/bases/NetFormatter.h"
#include "platform/rtl/Flux.h"

class TNetBase;

inline constexpr std::int32_t kTailleEnteteFluxBase = 256;

// Network base 0 written as a whole-base stream at the stream's position;
// the stream holds exactly the bytes written. False (nothing written) without
// an open base.
bool EcrireBaseDansFlux(TStream& flux);
// What EcrireBaseDansFlux would write now: the header and one block per file.
std::int64_t TailleFluxBase();
// The version of what EcrireBaseDansFlux would write now: the base's name
// and, for each of its files, its identity on disk, its size and the time of
// its last change, which every save (a new file renamed in place) and every
// write in place change. Two equal versions give the same stream; empty
// without a base.
String VersionFluxBase();
// The header at the stream's position: the control file's name it carries.
// False when the stream holds fewer than 256 bytes there.
bool LireEnteteFluxBase(TStream& flux, String& nom);
// The blocks of a whole-base stream, read from the stream's position (after
// the header) into network base 0 with its stream-loading state set. The
// blocks are checked first against the bytes that remain: a stream that is
// cut, or whose sizes do not add up to its end, is refused and the base is
// left as it was. Failures are shown; False then.
bool ChargerBaseDepuisFlux(TStream& flux);

// The requested extension as a side file takes it: its first 3 characters.
String ExtensionAnnexe(const String& extension);
// Whether that extension (cut) may name a side file of network base 0: one to
// three letters or digits, and neither a file of the base, nor "SMP", nor "LOG".
bool ExtensionAnnexeAdmise(const String& extension);
// The base's name with the extension (cut) in place of its own.
String NomFichierAnnexe(const String& cheminBase, const String& extension);
// The side file appended to the stream as one block, or a size 0 when it
// does not exist. False (nothing written) for an extension not admitted.
bool EcrireFichierAnnexeDansFlux(TStream& flux, const String& cheminBase, const String& extension);
// The side file made anew from one block of the stream (an empty file for a
// size 0), replacing the one there. False, and the file left as it was, for an
// extension not admitted or a block cut short.
bool LireFichierAnnexeDepuisFlux(TStream& flux, const String& cheminBase, const String& extension);
// Network base 0's side file of that extension deleted when it exists.
void SupprimerFichierAnnexe(const String& extension);
// The ".DIS" side file deleted when the open base is older than 4.0.99.
void SupprimerFichierDISAncien();

// Before the answer of a client's request: the parameters file of network
// base 0 written (the control file refuses outside a save, which is ignored).
void EcrireParametresAvantReponse();

// The control file ".SMP" of a planning base: its parameter block, read and
// written through the file's parameters interface; after reading it the
// tables of the base are made, unless the base is being loaded under its
// control file (ChargementBaseEnCours), which makes them itself.
class TSupOldFormatter : public TNetFormatter {
  VR_CLASSE_DECLARER(TSupOldFormatter, TNetFormatter)
  using TNetFormatter::TNetFormatter;

  static bool AccepteLecture(std::int16_t premierMot, const String& extension);
  static bool AccepteEcriture(INetFichier& fichier);

  TErreur* LireEnteteFichier() override;
  TErreur* EcrireEnteteFichier() override;
};

// Module start: the pre-answer hook installed and the formatter registered.
void InitialiserFluxBase();
void FinaliserFluxBase();
