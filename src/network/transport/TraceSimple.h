#pragma once
// A small trace writer: one text file, a level, an indentation, optional time
// stamps. Each line opens and closes the file, so the trace can be read or
// deleted while the program runs. A trace never raises: a line that cannot be
// written is lost. Every operation accepts a missing trace and does nothing.
#include <cstdint>
#include <initializer_list>

#include "kernel/objects/Objet.h"
#include "platform/rtl/Format.h"

class TTraceSimple : public TObject {
  VR_CLASSE(TTraceSimple, TObject)
  TTraceSimple(const String& nom, bool tracerEtat, bool horodatage, const String& nomFichier);
  ~TTraceSimple() override;

  String Nom;
  String NomFichier;
  std::int32_t Niveau = 0;  // 0 off; a line of level k is written when Niveau >= k
  std::int32_t Indentation = 0;
  bool Horodatage = false;
  bool TracerEtat = false;

  static void Activer(TTraceSimple* trace, std::int32_t niveau);
  static void Desactiver(TTraceSimple* trace);
  static void Indenter(TTraceSimple* trace);
  static void Desindenter(TTraceSimple* trace);
  static void Tracer(TTraceSimple* trace, const String& texte, std::int32_t niveau);
  // Formats only when the line will be written.
  static void TracerFormat(TTraceSimple* trace, std::string_view format, std::initializer_list<TVarRec> arguments,
                           std::int32_t niveau);
  static void TracerSi(TTraceSimple* trace, const String& texte, bool condition, std::int32_t niveau);
  // Level 0 is off: not even a line of level 0 is written then.
  static bool Ecrit(const TTraceSimple* trace, std::int32_t niveau) {
    return trace && trace->Niveau > 0 && trace->Niveau >= niveau;
  }

 private:
  void Ecrire(const String& texte);
};

// The network trace, made by the network module: "Reseau", next to the program
// as <program>.Reseau.traces, its level read from the machine registry value
// "Reseau" under "Software\Sorvane\Traces" (default 0).
TTraceSimple* TraceReseau();
// How a trace line names an object ("%x"): its address.
inline std::uintptr_t IdTrace(const void* objet) { return reinterpret_cast<std::uintptr_t>(objet); }

void CreerTraceReseau();
void CreerListeTraces();
void LibererTraces();
