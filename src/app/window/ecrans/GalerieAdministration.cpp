/*
 * Registers the administration screens with the gallery, each under a name and with a factory that
 * builds it on demand. A factory makes the supervisor the current user, builds the frame, brings
 * it where needed to the state a user's clicks would give, and wraps it in a display area that
 * owns both the frame and its skins. Registering builds no frame.
 */
#include "app/window/ecrans/GalerieAdministration.h"

#include <QPointer>

#include "app/window/ecrans/CadreAffectations.h"
#include "app/window/ecrans/CadreListeProfils.h"
#include "app/window/ecrans/CadreListeUtilisateurs.h"
#include "app/window/ecrans/CadrePanneauSecurite.h"
#include "app/window/ecrans/CadreParametresSecurite.h"
#include "app/window/ecrans/CadreProfilsUtilisateurs.h"
#include "network/users/BaseUtilisateurs.h"
#include "platform/ui/Galerie.h"
#include "ui/kit/ListeChaines.h"
#include "ui/skin/Arrondi.h"
#include "ui/skin/ListeSkin.h"
#include "ui/skin/SkinsApplication.h"

namespace {

// The display area holding one frame; the frame goes before the skins it
// took its colours from.
class TAffichageGalerie : public TSVSkinPanelArrondi {
 public:
  explicit TAffichageGalerie(std::unique_ptr<QWidget> cadre) : skins_(kJeuSkinServeur) {
    SetSkin(skins_.DonneesSkin(0));
    resize(kLargeurAffichage, kHauteurAffichage);
    // Ownership leaves the unique_ptr for this object. The area is resized beforehand, so that
    // rect() gives the frame its full size.
    cadre_ = cadre.release();
    cadre_->setParent(this);
    cadre_->setGeometry(rect());
  }
  // The frame is deleted here by hand because QWidget deletes its children only in its own
  // destructor, after skins_ is gone. The QPointer is null if the frame was destroyed earlier, and
  // deleting null does nothing.
  ~TAffichageGalerie() override { delete cadre_; }

 private:
  TSkinsApplication skins_;
  QPointer<QWidget> cadre_;
};

// A frame in the display area, made once the supervisor is the users
// table's current record (the frames take the opening user from it).
template <class TCadre, class TFaire>
TFabriqueEcran Cadre(TBaseUtilisateurs& base, TFaire faire) {
  return [&base, faire]() -> std::unique_ptr<QWidget> {
    // Searched at each opening, not once at registration, because the current record may have
    // moved in between.
    base.ChercherUtilisateurParCode(kCodeSuperviseur);
    std::unique_ptr<TCadre> cadre = faire();
    return std::make_unique<TAffichageGalerie>(std::move(cadre));
  };
}

}  // namespace

void EnregistrerEcransAdministration(TBaseUtilisateurs& base, TClientBaseUtilisateurs& client,
                                     TClassParametreSecuriteClientServeur& securite) {
  // The factories keep these pointers and run after this function has returned, so the three
  // objects must outlive the registered screens.
  TBaseUtilisateurs* b = &base;
  TClientBaseUtilisateurs* c = &client;
  TClassParametreSecuriteClientServeur* s = &securite;
  EnregistrerEcran("admin-profils-serveur", Cadre<TFrameListeProfilsServeur>(base, [b, c] {
                     return std::make_unique<TFrameListeProfilsServeur>(nullptr, *b, *c, false);
                   }));
  EnregistrerEcran("admin-utilisateurs", Cadre<TFicheListeUtilisateurs>(base, [b, c] {
                     return std::make_unique<TFicheListeUtilisateurs>(nullptr, *b, *c);
                   }));
  // The groups with the rights of the first group that is not the
  // administration's, in each category that has headings.
  for (const auto& [nom, categorie] : {std::pair{"admin-groupes", 0}, std::pair{"admin-groupes-diplomes", 3},
                                       std::pair{"admin-groupes-salles", 4}}) {
    // A plain copy for the lambda, since a structured binding cannot be captured before C++20.
    const std::int32_t k = categorie;
    EnregistrerEcran(nom, Cadre<TFicheProfilsUtilisateurs>(base, [b, c, k] {
                       auto cadre = std::make_unique<TFicheProfilsUtilisateurs>(nullptr, *b, *c);
                       TModeleProfilsUtilisateurs& m = cadre->Modele();
                       // Takes the first unshaded row and stops. The grid and the model are both
                       // told of the selection, each with its own row numbering; if every row is
                       // shaded, the frame opens with no group chosen here.
                       for (std::int32_t l = 0; l < m.Lignes(); ++l) {
                         if (m.Ombree(l)) continue;
                         cadre->Liste().SelectionnerSeuleSansDemander(cadre->LigneGrille(l));
                         m.Selectionner({l});
                         m.SelectionnerCategorie(k);
                         break;
                       }
                       cadre->Actualiser();
                       return cadre;
                     }));
  }
  // The groups and users of the profile served here, as a click on its row
  // shows them.
  EnregistrerEcran("admin-affectations", Cadre<TFicheListesAffectationUtilisateurs>(base, [b, c] {
                     auto cadre = std::make_unique<TFicheListesAffectationUtilisateurs>(nullptr, *b, *c);
                     TZytStringList& profils = cadre->ListeProfilsServeur->Liste();
                     for (std::size_t l = 0; l < cadre->Modele().Profils().size(); ++l)
                       if (cadre->Modele().ProfilServiIci(l)) {
                         // Grid rows count the fixed ones: with one heading row, profile 0 is on
                         // row 1. The selection handler is then called explicitly to fill the rest
                         // of the frame.
                         profils.SelectionnerSeuleSansDemander(std::int32_t(l) + profils.FixedRows());
                         if (profils.SurSelection) profils.SurSelection(profils);
                       }
                     return cadre;
                   }));
  EnregistrerEcran("admin-panneau-securite", Cadre<TFichePanneauControleSecuriteClientServeur>(base, [s] {
                     return std::make_unique<TFichePanneauControleSecuriteClientServeur>(nullptr, *s);
                   }));
  EnregistrerEcran("admin-parametres-securite", Cadre<TFicheParametreSecuriteClientServeur>(base, [s] {
                     // A function that does nothing, rather than an empty std::function, which
                     // would throw if called.
                     return std::make_unique<TFicheParametreSecuriteClientServeur>(nullptr, *s, [] {});
                   }));
}
