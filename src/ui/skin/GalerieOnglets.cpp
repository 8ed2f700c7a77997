/*
 * Shows the navigation bar over a small model built on the spot: a work group whose tabs each hold
 * their displays. The constructor fills the model, chooses the current tab and only then gives the
 * tabs to the bar, which keeps referring to them. The screen widget therefore owns both and
 * controls the order in which they are freed.
 */
#include "ui/skin/GalerieOnglets.h"

#include "platform/ui/Galerie.h"
#include "ui/skin/CollectionAffichage.h"
#include "ui/skin/ControleOngletsEtAffichages.h"

namespace {

// The bar and the model it draws, freed together (the bar first).
class TEcranNavigation : public QWidget {
 public:
  TEcranNavigation() : groupe_(std::make_unique<TGroupeDeTravailVR>("PRINCIPAL")) {
    groupe_->DefinirJeuCouleurs(JeuxCouleursPredefinis()[kJeuReference]);
    struct TDef {
      const char* nom;
      const char* libelle;
      std::vector<const char*> affichages;
    };
    // In the last label the literal is cut after \xE9 because c is a hexadecimal digit and would
    // otherwise be read as part of the escape.
    for (const TDef& d : {TDef{"PLANGS", "Plannings", {"AffichageListe"}},
                          TDef{"UTLS", "Utilisateurs", {"AffichageListe", "AffichageProfilAutorisation",
                                                        "AffichageAffectation"}},
                          TDef{"PRM_CNX", "Connexion", {"AffichageParametres"}},
                          TDef{"PRM_SECR", "S\xE9" "curit\xE9", {"AffichageParametres", "AffichageListe"}}}) {
      TOnglet* onglet = groupe_->Onglets().Creer<TOnglet>(d.nom);
      onglet->Libelle = d.libelle;
      int i = 0;
      for (const char* image : d.affichages) {
        // The counter restarts with each tab, so names are distinct within a tab only: UTLS gets
        // A0, A1 and A2.
        TAffichage* a = onglet->Affichages().Creer<TAffichageVR>("A" + std::to_string(i++));
        a->DefinirImage(groupe_->ImageParNom(image));
      }
      // Element 0 exists because each row of the table has at least one display.
      onglet->Affichages().SetCourant(onglet->Affichages().Element(0));
    }
    groupe_->Onglets().SetCourant(groupe_->Onglets().OngletParNom("UTLS"));
    resize(814, 60);
    barre_ = new TSVControleOngletsEtAffichages(this);
    barre_->SetHauteurOnglet(22);
    barre_->setGeometry(0, 10, 744, barre_->height());
    barre_->AfficherOnglets(&groupe_->Onglets());
  }
  // Left to Qt, the bar would go in the QWidget destructor, after groupe_ and its tabs. Deleting
  // it here also removes it from its parent's children, so it is not freed twice.
  ~TEcranNavigation() override { delete barre_; }

 private:
  std::unique_ptr<TGroupeDeTravailVR> groupe_;
  TSVControleOngletsEtAffichages* barre_ = nullptr;
};

}  // namespace

void EnregistrerEcransOnglets() {
  EnregistrerEcran("barre_navigation", [] { return std::make_unique<TEcranNavigation>(); });
}
