/*
 * Appends lines of text to one file per trace object, filtered by a level, and holds the network
 * trace that the program makes for itself. The static operations pass the level test of Ecrit
 * before they hand the text to Ecrire, which opens, locks, extends and closes the file for that
 * single line. CreerListeTraces has to run before a trace is built for that trace to be
 * registered, and LibererTraces deletes those still registered.
 */
#include "network/transport/TraceSimple.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "kernel/system/AccesRegistre.h"
#include "platform/loop/Horloge.h"
#include "platform/rtl/Programme.h"

VR_CLASSE_IMPL(TTraceSimple)

namespace {

// Every trace made while the module is up, freed at its end if still there.
// The list is the module's, not a static, so that it outlives every trace
// whatever the order of exit.
std::vector<TTraceSimple*>* g_traces = nullptr;

TTraceSimple* g_traceReseau = nullptr;

}  // namespace

TTraceSimple::TTraceSimple(const String& nom, bool tracerEtat, bool horodatage, const String& nomFichier)
    : Nom(nom), NomFichier(nomFichier), Horodatage(horodatage), TracerEtat(tracerEtat) {
  if (g_traces) g_traces->push_back(this);
}

TTraceSimple::~TTraceSimple() {
  if (g_traces) g_traces->erase(std::remove(g_traces->begin(), g_traces->end(), this), g_traces->end());
  if (g_traceReseau == this) g_traceReseau = nullptr;
}

void TTraceSimple::Activer(TTraceSimple* trace, std::int32_t niveau) {
  // An unchanged level returns here, so repeated activation does not repeat the message.
  if (!trace || niveau == trace->Niveau) return;
  trace->Niveau = niveau;
  // The level is already set at this point; coming from 0, Ecrit would otherwise refuse the
  // message.
  if (trace->TracerEtat) Tracer(trace, Format("Trace activée (%d)."_cp, {niveau}), 1);
}

void TTraceSimple::Desactiver(TTraceSimple* trace) {
  if (!trace || trace->Niveau == 0) return;
  // Written before the level drops to 0, because Ecrit refuses everything afterwards.
  if (trace->TracerEtat) Tracer(trace, "Trace désactivée."_cp, 0);
  trace->Niveau = 0;
}

void TTraceSimple::Indenter(TTraceSimple* trace) {
  if (trace) trace->Indentation += 2;
}

void TTraceSimple::Desindenter(TTraceSimple* trace) {
  if (trace) trace->Indentation = std::max(0, trace->Indentation - 2);
}

void TTraceSimple::Tracer(TTraceSimple* trace, const String& texte, std::int32_t niveau) {
  if (Ecrit(trace, niveau)) trace->Ecrire(texte);
}

void TTraceSimple::TracerFormat(TTraceSimple* trace, std::string_view format, std::initializer_list<TVarRec> arguments,
                                std::int32_t niveau) {
  if (!Ecrit(trace, niveau)) return;
  String texte;
  try {
    texte = Format(format, arguments);
  } catch (const std::exception&) {
    // A format that does not match its arguments still leaves its raw text in the file.
    texte = String(format);
  }
  trace->Ecrire(texte);
}

void TTraceSimple::TracerSi(TTraceSimple* trace, const String& texte, bool condition, std::int32_t niveau) {
  if (condition) Tracer(trace, texte, niveau);
}

void TTraceSimple::Ecrire(const String& texte) {
  try {
    namespace fs = std::filesystem;
    const fs::path chemin(NomFichier);
    if (chemin.has_parent_path() && !fs::exists(chemin.parent_path())) {
      std::error_code erreur;
      fs::create_directories(chemin.parent_path(), erreur);
      if (erreur) return;
    }
    // O_APPEND puts each write at the current end of the file, even when another process has
    // extended it since the opening.
    const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    // Other writers wait for the line; readers are free.
    ::flock(fd, LOCK_EX);
    String ligne;
    const String espaces(std::size_t(std::max(0, Indentation)), ' ');
    if (Horodatage) {
      const TDateHeureDecodee d = DecoderDateHeure(Now());
      ligne = Format("%.2d/%.2d/%.4d %.2d:%.2d:%.2d", {d.Jour, d.Mois, d.Annee, d.Heure, d.Minute, d.Seconde}) +
              " : " + espaces + texte + "\r\n";
    } else {
      ligne = espaces + texte + "\r\n";
    }
    const char* p = ligne.data();
    std::size_t reste = ligne.size();
    while (reste > 0) {
      // A write may take fewer bytes than asked, so the loop resumes after those taken; an error
      // or 0 abandons the rest of the line.
      const ssize_t n = ::write(fd, p, reste);
      if (n <= 0) break;
      p += n;
      reste -= std::size_t(n);
    }
    ::close(fd);
  } catch (...) {
    // A trace never raises.
  }
}

TTraceSimple* TraceReseau() { return g_traceReseau; }

void CreerTraceReseau() {
  if (g_traceReseau) return;
  String nom = ParamStr(0);
  const auto point = nom.rfind('.');
  const auto barre = nom.rfind('/');
  // The dot counts only after the last slash: "/opt/serveur.bin" is cut to "/opt/serveur", while
  // "/opt/v1.2/serveur" stays whole.
  if (point != String::npos && (barre == String::npos || point > barre)) nom.resize(point);
  g_traceReseau = new TTraceSimple("Reseau", true, true, nom + ".Reseau.traces");
  String erreur;
  const auto niveau = AccesRegistre::LireEntier(registre::TRuche::Machine, "Software\\Sorvane\\Traces", "Reseau", erreur);
  TTraceSimple::Activer(g_traceReseau, niveau.value_or(0));
}

void CreerListeTraces() {
  if (!g_traces) g_traces = new std::vector<TTraceSimple*>;
}

// Each delete shortens the list through the destructor, which is what ends the loop; the list
// itself can go only after that.
void LibererTraces() {
  if (!g_traces) return;
  while (!g_traces->empty()) delete g_traces->back();
  delete g_traces;
  g_traces = nullptr;
}
