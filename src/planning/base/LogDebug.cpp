#include "planning/base/LogDebug.h"

#include <fcntl.h>
#include <unistd.h>

#include "kernel/arrays/ElementsArray.h"
#include "kernel/traces/PileAppels.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetGlobales.h"
#include "platform/loop/Horloge.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Flux.h"
#include "platform/rtl/Programme.h"

namespace {

// The lines of the log end as those of the call-stack text it holds, which
// is read on the administrators' desktops.
constexpr std::string_view kFinDeLigne = "\r\n";

// The extension (from the last "." of the file name) replaced, or added.
String AvecExtension(const String& chemin, std::string_view extension) {
  const std::size_t barre = chemin.rfind('/');
  const std::size_t point = chemin.rfind('.');
  const bool avecExtension = point != String::npos && (barre == String::npos || point > barre);
  return (avecExtension ? chemin.substr(0, point) : chemin) + String(extension);
}

}  // namespace

String CheminLogDebug() {
  if (GlobalesBase().ChargementBaseEnCours)
    if (TNetBase* base = ObtenirNetBase(0)) {
      const String controle = base->Controle().NomFichier();
      if (!controle.empty()) return AvecExtension(controle, ".LOG");
    }
  return AvecExtension(ParamStr(0), ".LOG");
}

void EcrireLogDebug(const String& texte) {
  if (texte.empty()) return;
  const String chemin = CheminLogDebug();
  try {
    // Created when missing, never emptied: the log only grows.
    if (!FileExists(chemin)) {
      const int fd = ::open(Cp1252VersUtf8(chemin).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (fd < 0) return;
      ::close(fd);
    }
    // Exclusive, so that two programs never interleave their reports.
    TFileStream flux(chemin, fmOpenReadWrite | fmShareExclusive);
    flux.Seek(0, TSeekOrigin::soEnd);
    flux.WriteBuffer(texte.data(), std::int64_t(texte.size()));
  } catch (const EStreamError&) {
    // A log that cannot be written must not stop the one who reports.
  }
}

void EcrirePileAppelsDebug(const String& texte) {
  String titre = String(kFinDeLigne) + "Pile d'appels (" + DateHeureEnTexte(Now()) + ")";
  if (!texte.empty()) titre += " " + texte;
  titre += " :" + String(kFinDeLigne);
  const std::size_t largeur = titre.size() - 2 * kFinDeLigne.size();
  const TPileDAppel pile(1);
  EcrireLogDebug(titre + String(largeur, '-') + String(kFinDeLigne) + pile.EnChaine());
}

void SurErreurDebug(TObject*, const std::exception& erreur) { EcrirePileAppelsDebug(String(erreur.what())); }
