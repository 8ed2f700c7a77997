#pragma once
// The server behind the gallery's main window: the main window's object as
// the window program makes it, its settings in a folder of the gallery's,
// logged in to a stand-in controller of this process on loopback, its data
// server serving the first profile, and a few clients in the data server's
// table (two desktop clients, a web front end's guest, a station not
// identified yet). Everything runs on the loop given, whose clock is the
// gallery's fixed one; nothing leaves loopback.
#include <memory>
#include <string_view>

#include "platform/rtl/Chaine.h"

class TBoucleMessages;
class TFormServeurPrincipalNouveau;

class TServeurGalerie {
 public:
  // `utilisateurs`: the controller's users file; the server logs in as
  // `codeService` with `motDePasseService`, serves the profile
  // `profil`, and keeps its settings and base under `dossier`.
  TServeurGalerie(TBoucleMessages& boucle, const String& dossier, std::string_view utilisateurs,
                  const String& codeService, const String& motDePasseService, std::int32_t profil);
  ~TServeurGalerie();
  TServeurGalerie(const TServeurGalerie&) = delete;
  TServeurGalerie& operator=(const TServeurGalerie&) = delete;

  // The object, not started yet: its connection settings are the defaults.
  TFormServeurPrincipalNouveau& Fiche();
  // Starts the road to the controller and runs the loop until the data
  // server serves (at most 20 s of real time), then puts the sample clients
  // in its table. False with the reason; once true, true again at once.
  bool Connecter(String& erreur);

 private:
  struct TEtat;
  std::unique_ptr<TEtat> etat_;
};
