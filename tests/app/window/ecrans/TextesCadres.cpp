// Every text the administration frames show comes from the language module:
// no column header, button, check box or label of a frame is left empty.
#include <QLabel>

#include "EcransEssai.h"
#include "app/window/ecrans/CadreAffectations.h"
#include "app/window/ecrans/CadreListeProfils.h"
#include "app/window/ecrans/CadreListeUtilisateurs.h"
#include "app/window/ecrans/CadreParametresSecurite.h"
#include "app/window/ecrans/CadreProfilsUtilisateurs.h"
#include "app/window/ecrans/CadrePanneauSecurite.h"
#include "app/PlanificationBase.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/CaseACocher.h"
#include "ui/skin/GroupBox.h"

namespace {

using namespace essai_ecrans;

class TextesCadres : public EcransEssai {
 public:
  // The texts of the frame's controls shown, with the control's name.
  static void Verifier(TCadreAdministration& c) {
    SCOPED_TRACE(c.objectName().toStdString());
    for (const auto& [nom, texte] : c.Entetes) EXPECT_FALSE(texte.trimmed().isEmpty()) << nom;
    for (auto* b : Enfants<TSVbsSkinButton>(c)) EXPECT_FALSE(b->Caption().trimmed().isEmpty()) << b->objectName().toStdString();
    for (auto* cb : Enfants<TSVSkinCheckBox>(c))
      if (cb->parentWidget()->isVisibleTo(&c) || !cb->parentWidget()->parentWidget()->isVisibleTo(&c))
        EXPECT_FALSE(cb->Caption().trimmed().isEmpty()) << cb->objectName().toStdString();
    for (auto* g : Enfants<TSVSkinGroupBox>(c)) EXPECT_FALSE(g->Caption().trimmed().isEmpty()) << g->objectName().toStdString();
    for (auto* t : Enfants<TSVSkinPanelTitre>(c))
      if (t->isVisibleTo(&c)) EXPECT_FALSE(t->Caption().trimmed().isEmpty()) << t->objectName().toStdString();
    for (auto* l : c.findChildren<QLabel*>())
      if (l->isVisibleTo(&c) && !l->objectName().isEmpty() && l->objectName() != "LabelFinDeconnexionAutomatique")
        EXPECT_FALSE(l->text().trimmed().isEmpty()) << l->objectName().toStdString();
  }
};

TEST_F(TextesCadres, ChaqueTexteDesCadresVientDuModuleDeLangue) {
  ASSERT_TRUE(Base().ChercherUtilisateurParCode("ADM"));
  Verifier(Montrer<TFrameListeProfilsServeur>(600, 320, Base(), Client(), false));
  Verifier(Montrer<TFicheListeUtilisateurs>(600, 320, Base(), Client()));
  auto& groupes = Montrer<TFicheProfilsUtilisateurs>(800, 460, Base(), Client());
  Clic(groupes.Liste(), Centre(groupes.Liste(), 0, groupes.LigneGrille(0)));
  Verifier(groupes);
  // Every rights box, in each kind's categories.
  for (auto* cb : Enfants<TSVSkinCheckBox>(groupes))
    EXPECT_FALSE(cb->Caption().trimmed().isEmpty()) << cb->objectName().toStdString();
  Verifier(Montrer<TFicheListesAffectationUtilisateurs>(640, 400, Base(), Client()));
  Verifier(Montrer<TFichePanneauControleSecuriteClientServeur>(480, 460, application->ParametresSecurite()));
  Verifier(Montrer<TFicheParametreSecuriteClientServeur>(660, 580, application->ParametresSecurite(), [] {}));
}

}  // namespace
