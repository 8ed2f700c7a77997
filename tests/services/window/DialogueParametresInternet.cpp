// The mail settings dialog: its checks in order, each focusing its field,
// the empty ports given their defaults and an out-of-range port refused, the
// password masked with room for a long one, and the connection test against
// a real SMTP server on loopback and against a closed port.
#include "services/window/DialogueParametresInternet.h"

#include <QTest>

#include "database/translation/ChangementDeLangue.h"
#include "ServeurSmtpEssai.h"
#include "kernel/system/Dialogues.h"
#include "platform/net/SocketTcp.h"
#include "platform/ui/TexteQt.h"
#include "support/DossierTemporaire.h"
#include "ui/kit/FixtureKit.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/CaseACocher.h"
#include "ui/skin/SaisiesPack.h"

namespace {

// Builds the mail settings dialog afresh for a test, drives it through its own fields and buttons,
// and compares what it shows and what it hands back. SetUp puts a recorder in place of the message
// boxes, so texts and kinds pile up in two parallel lists that a test clears before the action it
// wants to judge. Input goes through Ecrire, Cocher and Remplir. Results come back through
// Valider, LireSaisie or the recorded boxes.
class DialogueParametresInternet : public FixtureKit {
 protected:
  void SetUp() override {
    // The static loads the French texts once for the whole process, since the tests compare the
    // boxes with French literals. A failed load ends SetUp here, and the test body is not run.
    static const bool francais = TListeNotifiables::ChangerModule(VR_SOURCE_DIR "/data/langues/Francais.xml", String(), nullptr);
    ASSERT_TRUE(francais);
    FixtureKit::SetUp();
    // Answering mrOk at once keeps a box from waiting for a user in the middle of a click.
    HookAfficherMessage = [this](bool, const String& texte, const String&, std::uint8_t genre, std::uint8_t,
                                 TObject*, bool) {
      boites.push_back(texte);
      genres.push_back(genre);
      return mrOk;
    };
    fiche = TSVCustomFormArrondie::Creer<TFicheParametresInternet>();
    fiche->show();
    test_fenetre::Pomper(*pont);
  }
  void TearDown() override {
    // The form is destroyed first, while what FixtureKit set up is still there.
    fiche.reset();
    FixtureKit::TearDown();
  }
  static void Ecrire(TSVbsSkinEdit* e, const char* texte) { e->SetText(VersQString(texte)); }
  // The click lands 6 pixels from the left edge at half height; without a position QTest would
  // click the centre of the widget.
  static void Cocher(TSVSkinCheckBox* c) { QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(6, c->height() / 2)); }
  // Fills what is required while proxy and authentication are off, with the port left to the
  // caller.
  void Remplir(std::uint16_t port) {
    Ecrire(fiche->EditName, "N");
    Ecrire(fiche->EditEmail, "a@x.test");
    Ecrire(fiche->EditSmtp, "127.0.0.1");
    Ecrire(fiche->EditPortSmtp, std::to_string(port).c_str());
  }
  std::unique_ptr<TFicheParametresInternet> fiche;
  std::vector<String> boites;
  std::vector<std::uint8_t> genres;
  TRegistreTemporaire registre;
};

TEST_F(DialogueParametresInternet, LesChampsRequisSontDemandesDansLOrdreChacunAvecSonFocus) {
  fiche->EditPortSmtp->SetText(QString());
  fiche->EditPortProxy->SetText(QString());
  struct TEtape {
    // A pointer to member lets the table name a field, which the loop then resolves on the open
    // form.
    TSVbsSkinEdit* TFicheParametresInternet::*champ;
    const char* message;
    std::function<void()> remplir;
  };
  auto& f = *fiche;
  // The rows follow the order of the checks: filling the field just asked for lets the next click
  // reach the next row. The literals are cut after \xE9 because a following letter such as "c"
  // would be read as part of the hexadecimal escape.
  const std::vector<TEtape> etapes = {
      {&TFicheParametresInternet::EditSmtp, "Vous devez sp\xE9" "cifier le nom ou l'adresse IP du serveur de messagerie.",
       [&] { Ecrire(f.EditSmtp, "127.0.0.1"); }},
      {&TFicheParametresInternet::EditName, "Vous devez sp\xE9" "cifier le nom de l'exp\xE9" "diteur.",
       [&] { Ecrire(f.EditName, "N"); }},
      {&TFicheParametresInternet::EditEmail, "Vous devez sp\xE9" "cifier l'adresse \xE9lectronique de l'exp\xE9" "diteur.",
       [&] {
         Ecrire(f.EditEmail, "a@x.test");
         // The last two rows are asked for once these boxes are ticked, so this step turns them on
         // before the next click.
         Cocher(f.CBProxy);
         Cocher(f.CheckBoxRequiertAuthentification);
       }},
      {&TFicheParametresInternet::EditAdresseProxy, "Vous devez sp\xE9" "cifier le nom ou l'adresse IP du serveur proxy.",
       [&] { Ecrire(f.EditAdresseProxy, "proxy.test"); }},
      {&TFicheParametresInternet::EditNomCompteSMTP,
       "Vous devez sp\xE9" "cifier un identifiant pour la connexion au serveur de messagerie.",
       [&] { Ecrire(f.EditNomCompteSMTP, "compte"); }},
  };
  for (const TEtape& e : etapes) {
    SCOPED_TRACE(e.message);
    boites.clear();
    QTest::mouseClick(fiche->BtnValider, Qt::LeftButton);
    // Exactly one box: the check stops at the first missing field.
    ASSERT_EQ(boites, std::vector<String>{e.message});
    EXPECT_EQ(genres.back(), GenreMessageInformation);
    EXPECT_EQ(fiche->focusWidget(), &(fiche.get()->*e.champ)->Edition());
    e.remplir();
  }
  // The empty ports took their defaults at the first check.
  EXPECT_EQ(fiche->EditPortSmtp->Text(), QStringLiteral("25"));
  EXPECT_EQ(fiche->EditPortProxy->Text(), QStringLiteral("8080"));
  boites.clear();
  // The SMTP password was never filled in and does not block validation.
  EXPECT_TRUE(fiche->Valider());
  EXPECT_TRUE(boites.empty());
  TypeParametresInternet p;
  ASSERT_TRUE(fiche->LireSaisie(p));
  EXPECT_EQ(p.PortIpServeur, 25);
  EXPECT_EQ(p.PortIpProxy, 8080);
  EXPECT_EQ(p.NomProxy, "proxy.test");
}

TEST_F(DialogueParametresInternet, UnPortHorsBornesEstRefuseEtLeMotDePasseResteMasqueAvecSaPlace) {
  TypeParametresInternet p;
  p.MotDePasse = "secret";
  p.AvecAuthentification = true;
  p.Identifiant = "compte";
  fiche->RemplirSaisie(p);
  QLineEdit& mdp = fiche->EditMotDePasseSMTP->Edition();
  EXPECT_EQ(mdp.echoMode(), QLineEdit::Password);
  // displayText is what the screen shows, whereas text() would return the password itself.
  EXPECT_EQ(mdp.displayText().indexOf(QStringLiteral("secret")), -1);
  EXPECT_EQ(mdp.maxLength(), 255);
  Remplir(25);
  // The highest port is 65535; cut to 16 bits, 70000 would pass for 4464.
  Ecrire(fiche->EditPortSmtp, "70000");
  EXPECT_FALSE(fiche->Valider());
  EXPECT_EQ(boites.size(), 1u);
  // Starting from a copy of p shows that a refused read leaves the server port as it was.
  TypeParametresInternet lu = p;
  EXPECT_FALSE(fiche->LireSaisie(lu));
  EXPECT_EQ(lu.PortIpServeur, p.PortIpServeur);

  // 200 characters fit under the limit of 255 and must come back whole; QLineEdit would cut a
  // longer text at its limit.
  const std::string long_(200, 'm');
  mdp.setText(QString::fromStdString(long_));
  Ecrire(fiche->EditPortSmtp, "587");
  ASSERT_TRUE(fiche->LireSaisie(lu));
  EXPECT_EQ(lu.MotDePasse, long_);
  EXPECT_EQ(lu.PortIpServeur, 587);
}

TEST_F(DialogueParametresInternet, LeTestReussitSurLeServeurDeMessagerieDeBoucleEtEchoueSurUnPortFerme) {
  if (!essai_smtp::AiosmtpdPresent()) GTEST_SKIP() << "python3-aiosmtpd or openssl missing";
  essai_smtp::TServeurSmtpEssai serveur;
  ASSERT_NE(serveur.Port(), 0);
  Remplir(serveur.Port());
  QTest::mouseClick(fiche->BtnTester, Qt::LeftButton);
  ASSERT_EQ(boites.size(), 1u);
  EXPECT_EQ(boites[0], "La connexion avec le serveur SMTP a pu \xEAtre \xE9tablie correctement.");
  // Success and failure differ by the kind of box as well as by the text.
  EXPECT_EQ(genres[0], GenreMessageInformation2);

  // A port nobody listens on.
  std::uint16_t ferme = 0;
  {
    // The number is read while this server runs and used after the block has destroyed it.
    essai_smtp::TServeurSmtpEssai autre;
    ferme = autre.Port();
  }
  boites.clear();
  Remplir(ferme);
  QTest::mouseClick(fiche->BtnTester, Qt::LeftButton);
  ASSERT_EQ(boites.size(), 1u);
  // rfind from position 0 tests the start of the text; the reason in the parentheses varies and is
  // not compared.
  EXPECT_EQ(boites[0].rfind("La connexion avec le serveur SMTP a \xE9" "chou\xE9 (", 0), 0u) << boites[0];
  // Longer than the same sentence with empty parentheses, so a reason was given.
  EXPECT_GT(boites[0].size(), std::string("La connexion avec le serveur SMTP a \xE9" "chou\xE9 ().").size());
  EXPECT_EQ(genres.back(), GenreMessageInformation);
}

}  // namespace
