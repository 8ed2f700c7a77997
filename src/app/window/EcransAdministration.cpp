/*
 * Registers, under pairs of text keys, the factories that build the administration's frames.
 * Registration builds nothing: a factory runs when called with a parent and the main window, and
 * those that work on the users base look it up at that moment. The choosers of EcranSelec are
 * handed to the frames as function pointers.
 */
#include "app/window/EcransAdministration.h"

#include "app/FormServeurPrincipalNouveau.h"
#include "app/window/EcranSelec.h"
#include "app/window/EcransAffichages.h"
#include "app/window/ecrans/CadreAffectations.h"
#include "app/window/ecrans/CadreListeProfils.h"
#include "app/window/ecrans/CadreListeUtilisateurs.h"
#include "app/window/ecrans/CadrePanneauSecurite.h"
#include "app/window/ecrans/CadreParametresSecurite.h"
#include "app/window/ecrans/CadreProfilsUtilisateurs.h"
#include "network/users/BaseUtilisateurs.h"
#include "network/users/ClientBaseUtilisateurs.h"

namespace {
// The users base's frames need the process's base and client; without them
// (no controller read yet) the display keeps its placeholder.
template <class F>
TFabriqueEcranAffichage FrameUtilisateurs() {
  // Base and client are fetched at each call, so a factory registered before they exist works once
  // they do.
  return [](QWidget* parent, TFormServeurPrincipalNouveau&) -> QWidget* {
    TBaseUtilisateurs* base = BaseUtilisateursProcessus();
    TClientBaseUtilisateurs* client = ClientBaseUtilisateursProcessus();
    if (!base || !client) return nullptr;
    return new F(parent, *base, *client);
  };
}
}  // namespace

void EnregistrerEcransAdministration() {
  EnregistrerEcranAffichage("PLANGS", "LISTE", [](QWidget* parent, TFormServeurPrincipalNouveau& fiche) -> QWidget* {
    TBaseUtilisateurs* base = BaseUtilisateursProcessus();
    TClientBaseUtilisateurs* client = ClientBaseUtilisateursProcessus();
    if (!base || !client) return nullptr;
    auto* frame = new TFrameListeProfilsServeur(parent, *base, *client, fiche.ModeService);
    // Set after construction, so the frame cannot count on it in its constructor.
    frame->ChoisirAdministrateurs = &ChoisirAdministrateursProfil;
    return frame;
  });
  EnregistrerEcranAffichage("UTLS", "LST_UTIL", FrameUtilisateurs<TFicheListeUtilisateurs>());
  EnregistrerEcranAffichage("UTLS", "LST_PRF_UTIL", FrameUtilisateurs<TFicheProfilsUtilisateurs>());
  EnregistrerEcranAffichage("UTLS", "AFF_UTL", [](QWidget* parent, TFormServeurPrincipalNouveau& fiche) -> QWidget* {
    // The cast back is valid because this very factory makes that type; a null result stays null,
    // hence the test before the chooser is set.
    auto* frame = static_cast<TFicheListesAffectationUtilisateurs*>(
        FrameUtilisateurs<TFicheListesAffectationUtilisateurs>()(parent, fiche));
    if (frame) frame->ChoisirUtilisateursGroupe = &ChoisirUtilisateursGroupe;
    return frame;
  });
  EnregistrerEcranAffichage("PRM_SECR", "LISTE", [](QWidget* parent, TFormServeurPrincipalNouveau& fiche) -> QWidget* {
    // The frame's callback runs after this factory has returned, so the main window must outlive
    // the frame.
    TFormServeurPrincipalNouveau* forme = &fiche;
    // An applied change re-arms the connection recording at its level's pace.
    return new TFicheParametreSecuriteClientServeur(parent, fiche.ParametresSecurite(), [forme] {
      forme->Planification().ArmerEnregistrementConnexions(forme->ParametresSecurite());
    });
  });
  // This frame works on the security settings alone, so it needs neither base nor client and has
  // no null case.
  EnregistrerEcranAffichage("PRM_SECR", "RECAPITULATIF",
                            [](QWidget* parent, TFormServeurPrincipalNouveau& fiche) -> QWidget* {
                              return new TFichePanneauControleSecuriteClientServeur(parent, fiche.ParametresSecurite());
                            });
}
