#pragma once
// A language module file: loaded on first use, installed as the resource
// module of every module of the program, refreshed from an update location.
#include <functional>

#include "database/translation/ChangementDeLangue.h"
#include "platform/http/ClientHttp.h"

inline constexpr const char* AgentMiseAJourLangue = "Module de traduction Sorvane";

class TModuleDeRessources : public TObject {
  VR_CLASSE_DECLARER(TModuleDeRessources, TObject)
  TModuleDeRessources(const String& chemin, TJournalLangue journal);
  // Unloads the module unless its handle was handed over.
  ~TModuleDeRessources() override;

  const String& Chemin() const { return chemin_; }
  // The module's handle, loading the file on first use (0 when it cannot be
  // loaded). Handed over, the caller unloads it.
  HMODULE Handle(bool ceder = false);
  // Each module of the program gets its own load of the file as its resource
  // module, in place of the one it had.
  void Installer();

  // Starts fetching the update location followed by the file's name on a
  // worker; the answer is checked and written on the loop's thread, then the
  // routine learns whether the file was replaced. False when nothing started.
  bool MettreAJour(const String& cheminMiseAJour, TTelechargementsHttp& telechargements,
                   std::function<void(bool remplace)> fin);

  // The request of a refresh.
  static TRequeteHttp RequeteMiseAJour(const String& chemin, const String& cheminMiseAJour);
  // Checks an answer (a whole body of the announced 32-bit length, not an
  // HTML page, a language module) and puts it in place of the file by an
  // atomic save (platform/files). False leaves the file as it was, unless
  // only the sync of its folder failed, after the new file took its name.
  static bool AppliquerMiseAJour(const String& chemin, const TReponseHttp& reponse,
                                 const TJournalLangue& journal);

 private:
  String chemin_;
  TJournalLangue journal_;
  HMODULE handle_ = 0;
  bool cede_ = false;
};
