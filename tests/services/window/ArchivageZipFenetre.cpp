// Packing the open base through the window layer's own routines: the kit's
// save dialog proposes "Lycee(SMP).zip" in the base's folder, a name typed
// without extension gets ".zip", and an existing archive is replaced only
// after its confirmation.
#include <QApplication>
#include <QFileDialog>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "OutilsServices.h"
#include "database/translation/ChangementDeLangue.h"
#include "kernel/system/Dialogues.h"
#include "platform/ui/TexteQt.h"
#include "services/ArchivageZip.h"
#include "support/ui/Fenetre.h"
#include "ui/kit/InstallationKit.h"

namespace {

using namespace essai_services;

class ArchivageFenetre : public BaseServices {
 protected:
  ArchivageFenetre() {
    DemarrerKit();
    InstallerRoutinesKit();
    // The boxes answer as the test says (the kit's own boxes are tested with the kit).
    HookAfficherMessage = [this](bool, const String& texte, const String&, std::uint8_t, std::uint8_t, TObject*,
                                 bool) {
      boites.push_back(texte);
      return reponse;
    };
  }
  ~ArchivageFenetre() override {
    ChoixArchivageZip() = TChoixArchivageZip{};
    HookAfficherMessage = nullptr;
    HookDialogueOuvrir = nullptr;
    HookDialogueEnregistrer = nullptr;
    HookPatienterPendant = nullptr;
    TerminerKit();
  }
  // Packs the open base, answering the save dialog with `nom` (the proposed
  // name when empty); answers the name the dialog proposed.
  QString Archiver(const QString& nom, bool& resultat) {
    QString propose;
    test_fenetre::TSurProchaineModale dialogue([&](QWidget& fenetre) {
      auto& d = static_cast<QFileDialog&>(fenetre);
      EXPECT_EQ(d.objectName(), "SaveDialogZyt");
      propose = d.selectedFiles().value(0);
      if (!nom.isEmpty()) d.selectFile(nom);
      static_cast<QDialog&>(d).accept();
    });
    resultat = ArchiverBaseEnZip(kModeArchivage, true);
    EXPECT_TRUE(dialogue.Fait());
    return propose;
  }
  static std::uintmax_t Taille(const String& chemin) { return std::filesystem::file_size(chemin); }
  std::vector<String> boites;
  std::int32_t reponse = mrOui;
};

TEST_F(ArchivageFenetre, LeDialogueDuKitProposeLeNomDeLArchiveEtUnNomSansExtensionPrendZip) {
  bool fait = false;
  const QString propose = Archiver(QString(), fait);
  EXPECT_TRUE(fait);
  EXPECT_EQ(propose, VersQString(Chemin("Lycee(SMP).zip")));
  EXPECT_TRUE(std::filesystem::exists(Chemin("Lycee(SMP).zip")));
  Archiver(VersQString(Chemin("Sortie")), fait);
  EXPECT_TRUE(fait);
  EXPECT_TRUE(std::filesystem::exists(Chemin("Sortie.zip")));
  EXPECT_TRUE(boites.empty());
}

TEST_F(ArchivageFenetre, UneArchiveExistanteNEstRemplaceeQuApresSaConfirmation) {
  {
    std::ofstream f(Chemin("Lycee(SMP).zip"), std::ios::binary);
    f << "ancienne";
  }
  bool fait = true;
  reponse = mrNon;
  Archiver(QString(), fait);
  EXPECT_FALSE(fait);
  ASSERT_EQ(boites.size(), 1u);
  EXPECT_EQ(Taille(Chemin("Lycee(SMP).zip")), 8u);
  reponse = mrOui;
  Archiver(QString(), fait);
  EXPECT_TRUE(fait);
  EXPECT_GT(Taille(Chemin("Lycee(SMP).zip")), 8u);
}

}  // namespace
