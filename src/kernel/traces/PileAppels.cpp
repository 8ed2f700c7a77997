/*
 * Captures the calling thread's stack as a list of code addresses and turns it into aligned text.
 * The capturing constructor fills Appels with bare addresses; names are looked up only when the
 * text is asked for, through the debug tables that TInfosDebug::Processus() shares across the
 * process. TPileDAppel::EnChaine measures the columns over all frames, then has each TAppel write
 * its own line. FinaliserPileAppels empties those shared tables.
 */
#include "kernel/traces/PileAppels.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

#include <algorithm>

#include "kernel/traces/InfosDebug.h"
#include "platform/rtl/Format.h"

TypeTestFenetrePrincipaleEnDestruction TestFenetrePrincipaleEnDestruction = nullptr;

namespace {

constexpr int kProfondeurMax = 256;

// Compares load bases: dladdr gives the base of the module holding an address, and the program's
// own is looked up once, from a function known to lie in it.
bool DansLeProgramme(void* adresse) {
  static void* const programme = [] {
    Dl_info info{};
    return ::dladdr(reinterpret_cast<void*>(&BaseCodeProgramme), &info) ? info.dli_fbase : nullptr;
  }();
  Dl_info info{};
  return ::dladdr(adresse, &info) && info.dli_fbase == programme;
}

// The pointers lead into the shared debug tables, so they hold only until those are emptied or
// reloaded.
struct TLieu {
  const TInfosDebugUnite* Unite = nullptr;
  const TInfosDebugRoutine* Routine = nullptr;
  String Ligne;
};

// Unit, routine and line of an address, none at or below the code base.
TLieu Lieu(std::uintptr_t adresse) {
  TLieu lieu;
  const auto& infos = TInfosDebug::Processus();
  if (adresse <= infos.BaseCode()) return lieu;
  const auto offset = std::uint32_t(adresse - infos.BaseCode());
  lieu.Unite = infos.Unite(offset);
  lieu.Routine = infos.Routine(offset);
  if (lieu.Unite) lieu.Ligne = TInfosDebug::Ligne(*lieu.Unite, offset);
  return lieu;
}

String Variables(const TInfosDebugRoutine& routine, const std::vector<std::uint8_t>& octets) {
  std::size_t largeurNom = 0;
  for (const auto& p : routine.Parametres) largeurNom = std::max(largeurNom, p.Nom.size());
  const String entete = Format("%1s Paramètres : "_cp, {""});
  const std::int64_t taille = std::int64_t(octets.size());
  String texte;
  std::int32_t precedent = 0;  // the frame pointer
  bool premier = true;
  for (const auto& p : routine.Parametres) {
    texte += premier ? entete : "\r\n" + String(entete.size(), ' ');
    premier = false;
    if (p.Genre == 0) {
      texte += Format("%14s %-*s", {"", int(largeurNom), p.Nom}) + " = ??";
      continue;
    }
    texte += Format("[ebp-%.8X] %-*s", {std::uint32_t(p.Valeur), int(largeurNom), p.Nom}) + " = ";
    // A variable is taken to reach from its own offset up to the one listed before it, the first
    // up to the frame pointer. With 32 bytes and offsets -4 then -12, the ranges are 28 to 31 and
    // 20 to 27. A positive offset starts past the copied bytes and prints none.
    const std::int64_t debut = std::max<std::int64_t>(0, taille + p.Valeur);
    const std::int64_t fin = std::min<std::int64_t>(taille, taille + precedent);
    precedent = p.Valeur;
    // 18 is the width of "[ebp-", eight digits, "] " and " = ", so further rows line up under the
    // first.
    const String retrait = "\r\n" + String(entete.size() + largeurNom + 18, ' ');
    for (std::int64_t i = debut; i < fin; ++i) {
      if ((i - debut) % 16 == 0) texte += (i == debut ? String() : retrait) + Format("%.8X   ", {std::uint32_t(i)});
      texte += Format(" %.2X", {unsigned(octets[std::size_t(i)])});
    }
  }
  return texte;
}

}  // namespace

String TAppel::EnChaine(std::int32_t largeurUnite, std::int32_t largeurLigne, bool avecVariables) const {
  String texte = Format("@%.8X", {std::uint64_t(Adresse)});
  if (Adresse <= TInfosDebug::Processus().BaseCode()) return texte;
  const TLieu lieu = Lieu(Adresse);
  // Without a unit, blanks of the same width are written so that the routine column stays aligned.
  if (largeurUnite > 0)
    texte += lieu.Unite ? Format(" Module %-*s", {int(largeurUnite), lieu.Unite->Nom})
                        : Format("        %-*s", {int(largeurUnite), ""});
  if (largeurLigne > 0)
    texte += lieu.Unite ? Format(" (%*s)", {int(largeurLigne), lieu.Ligne}) : Format("  %*s ", {int(largeurLigne), ""});
  texte += lieu.Routine ? " Routine " + lieu.Routine->Nom : String(" (pas d'info de debug)");
  if (lieu.Unite && lieu.Routine && avecVariables && !lieu.Routine->Parametres.empty() && !Octets.empty())
    texte += "\r\n" + Variables(*lieu.Routine, Octets);
  return texte;
}

TPileDAppel::TPileDAppel(std::int32_t aSauter) {
  // Leaves Appels empty, and the text is then a lone CR LF.
  if (TestFenetrePrincipaleEnDestruction && TestFenetrePrincipaleEnDestruction()) return;
  // The C library walks the frames; this constructor's frame is number 0.
  // Only the addresses are kept: the frames' bytes are not copied.
  void* adresses[kProfondeurMax];
  const int n = ::backtrace(adresses, kProfondeurMax);
  // Frames ahead of this constructor's belong to the capture itself (a
  // sanitizer's interception of the call, inside the program when its runtime
  // is linked in, outside when it is a shared library): the constructor's
  // frame is the one just below its caller's return address.
  void* const retour = __builtin_return_address(0);
  // The search starts at 1 because the frame wanted is the one before the match: a return address
  // found at index 2 makes index 1 frame 0.
  int premier = -1;
  for (int i = 1; i < n && premier < 0; ++i)
    if (adresses[i] == retour) premier = i - 1;
  // When the return address is not among the frames, leading frames outside the program are
  // skipped instead, stopping at the last one at the latest.
  if (premier < 0) {
    premier = 0;
    while (premier < n - 1 && !DansLeProgramme(adresses[premier])) ++premier;
  }
  for (int i = premier + std::max(0, aSauter); i < n; ++i) {
    auto appel = std::make_unique<TAppel>();
    appel->Adresse = reinterpret_cast<std::uintptr_t>(adresses[i]) - 4;
    Appels.push_back(std::move(appel));
  }
}

// Two passes: the widest unit name and line number must be known before the first line is written.
// A width left at 0 drops its column.
String TPileDAppel::EnChaine() const {
  std::size_t largeurUnite = 0, largeurLigne = 0;
  for (const auto& a : Appels) {
    const TLieu lieu = Lieu(a->Adresse);
    if (lieu.Unite) largeurUnite = std::max(largeurUnite, lieu.Unite->Nom.size());
    largeurLigne = std::max(largeurLigne, lieu.Ligne.size());
  }
  String texte = "\r\n";
  for (std::size_t i = 0; i < Appels.size(); ++i)
    texte += Format("%2d", {int(i + 1)}) + " : " +
             Appels[i]->EnChaine(std::int32_t(largeurUnite), std::int32_t(largeurLigne), true) + "\r\n";
  return texte;
}

void InstallerDebogage() {}

void FinaliserPileAppels() { TInfosDebug::Processus().Vider(); }
