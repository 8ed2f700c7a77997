// The base sent to the support service: the telephone as typed, stored and
// shown, the checks of the form in their order, the HTML page, and the
// sending through a real SMTP server on 127.0.0.1 (the base zipped into a
// private temporary folder that is gone afterwards, attached to a mail that
// goes only over TLS). The scripts are found under VR_SOURCE_DIR.
#include "services/CourrierAssistance.h"

#include <gtest/gtest.h>

#include "OutilsServices.h"
#include "ServeurSmtpEssai.h"
#include "kernel/system/AccesRegistre.h"
#include "planning/base/IdentiteProduit.h"
#include "platform/registry/Magasin.h"
#include "services/ParametresInternet.h"
#include "support/Unzip.h"

namespace {

using essai_smtp::TServeurSmtpEssai;
using V = std::vector<std::string>;

// The number is kept without blanks. TelephoneFormate puts a blank after each pair, even the last,
// so ten digits give five pairs and a trailing blank, while "012" ends on the lone 2 with none.
// TelephonePourSaisie pads to 12 characters (ten digits and two blanks), but an empty or wholly
// blank number stays empty.
TEST(CourrierAssistance, LeTelephoneSaisiAvecBlancsEstStockeSansEtMontreParPaires) {
  TCourrierAssistanceVR c;
  c.DefinirTelephone("01 23 45 67 89");
  EXPECT_EQ(c.Telephone, "0123456789");
  EXPECT_EQ(c.TelephoneFormate(), "01 23 45 67 89 ");
  EXPECT_EQ(TCourrierAssistanceVR::TelephonePourSaisie(c.Telephone), "0123456789  ");
  EXPECT_EQ(TCourrierAssistanceVR::TelephonePourSaisie(""), "");
  EXPECT_EQ(TCourrierAssistanceVR::TelephonePourSaisie(std::string(12, ' ')), "");
  c.DefinirTelephone("012");
  EXPECT_EQ(c.TelephoneFormate(), "01 2");
}

// A form that passes each check of VerifierSaisie, with no base path and no contact. The cases
// below spoil a copy of it, and the form's hook in EnvoiAssistance uses it as the user's answer.
TCourrierAssistanceVR Rempli() {
  TCourrierAssistanceVR c;
  c.Description = {"La base ne s'ouvre plus."};
  // The literal is cut after \xE9 because a hex escape takes all the hex digits that follow:
  // "\xE9e" would be read as one number too large for a char. Texts here are in code page 1252,
  // where 0xE9 is an accented e.
  c.Etablissement = "Lyc\xE9" "e";
  c.Expediteur = "M. Martin";
  c.Telephone = "0123456789";
  c.Destinataire = "sav@x.test";
  return c;
}

TEST(CourrierAssistance, VerifierSaisieDonneLePremierManqueDansLOrdre) {
  struct Cas {
    const char* nom;
    std::function<void(TCourrierAssistanceVR&)> changer;
    std::int32_t code;
  };
  // Cases 1 to 5 also spoil the field that the next check looks at. Getting code 2 with both the
  // description and the establishment missing shows that the description is checked first. Keep
  // this overlap when adding a check, or the order is no longer tested. A description made of
  // blank lines counts as missing.
  const Cas cas[] = {
      {"Entier", [](auto&) {}, 0},
      {"BaseAbsente", [](auto& c) { c.CheminBase = "/n/existe/pas.SMP"; c.Description.clear(); }, 1},
      {"DescriptionBlanche", [](auto& c) { c.Description = {"  ", ""}; c.Etablissement.clear(); }, 2},
      {"Etablissement", [](auto& c) { c.Etablissement.clear(); c.Expediteur.clear(); }, 3},
      {"Expediteur", [](auto& c) { c.Expediteur.clear(); c.Telephone.clear(); }, 4},
      {"Telephone", [](auto& c) { c.Telephone.clear(); c.Destinataire.clear(); }, 5},
      {"Destinataire", [](auto& c) { c.Destinataire.clear(); }, 6},
      {"ContactFacultatif", [](auto& c) { c.Contact.clear(); }, 0},
  };
  for (const Cas& k : cas) {
    // A fresh form for each case, so that what one case clears does not reach the next.
    TCourrierAssistanceVR c = Rempli();
    k.changer(c);
    EXPECT_EQ(c.VerifierSaisie(), k.code) << k.nom;
  }
}

TEST(CourrierAssistance, LaPageHtml4AvecSesTableauxEchappesEtLaDescriptionEnGras) {
  TCourrierAssistanceVR c = Rempli();
  c.IdentiteProduit = TypeVersion::De("VARDELLO", 6, 0, 7, 2);
  // The three characters that HTML reserves, to be found again as &amp;, &lt; and &gt;.
  c.Etablissement = "A & B <C>";
  c.Description = {"Ligne un", "\xE9t\xE9"};
  const String sans = c.PageHtml();
  const String titre = c.Titre();
  // Both sides are cut to 200 characters. The fixed head takes 180 of them up to and including the
  // title tag, so the comparison covers the doctype and the charset and goes on for 20 characters
  // beyond.
  EXPECT_EQ(sans.substr(0, 200),
            ("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n<html>\r\n  <head>\r\n"
             "    <meta http-equiv=\"Content-Type\"\r\n          content=\"text/html; charset=us-ascii\">\r\n"
             "    <title>" +
             titre + "</title>\r\n  </head>\r\n  <body>\r\n")
                .substr(0, 200));
  // The body tag is part of the searched text: it ties the establishment's table to the very start
  // of the body, which fails if an empty contact table comes before it.
  const String debutCorps = "  <body>\r\n<Table>\r\n   <TR>\r\n      <TD>" + TexteCle("SupEnvoiBaseAssistanceEtablissement") +
                            "</TD>\r\n      <TD><B>A &amp; B &lt;C&gt;</B></TD>\r\n   </TR>\r\n";
  EXPECT_NE(sans.find(debutCorps), String::npos) << "no contact: the first table is left out\n" << sans;
  EXPECT_NE(sans.find("      <TD><B>01 23 45 67 89 </B></TD>\r\n"), String::npos);
  // The description's lines are joined by a br tag with no break after the last one, and the
  // accented bytes leave as entities, as the page announces us-ascii.
  const String fin = "<B><B>Ligne un<br>\r\n&eacute;t&eacute;</B>\r\n</B>\r\n  </body>\r\n</html>";
  EXPECT_EQ(sans.substr(sans.size() - fin.size()), fin);
  c.Contact = "Mme Durand";
  // The same form with a contact: one more table comes first, closed and followed by a br before
  // the establishment's.
  const String avec = c.PageHtml();
  EXPECT_NE(avec.find("  <body>\r\n<Table>\r\n   <TR>\r\n      <TD>" + TexteCle("SupEnvoiBaseAssistanceContact") +
                      "</TD>\r\n      <TD><B>Mme Durand</B></TD>\r\n   </TR>\r\n</Table>\r\n<br>\r\n<Table>\r\n"),
            String::npos)
      << avec;
}

// Runs EnvoyerBaseAssistance on a real open base, with a hook in place of the form. The temporary
// directory is moved into the test's own folder, so that anything the sending leaves behind shows
// up in TemporaireVide.
class EnvoiAssistance : public essai_services::BaseServices {
 protected:
  EnvoiAssistance() {
    ancienIdentite_ = HookIdentiteProduit;
    HookIdentiteProduit = &InitialiserIdentiteProduit;
    temporaire_ = Chemin("tmp");
    std::filesystem::create_directory(temporaire_);
    // Copied before setenv runs, since the pointer given by getenv may no longer be good after the
    // variable changes. The flag tells a variable that was unset from one that was empty, so that
    // the destructor restores the right state.
    const char* t = std::getenv("TMPDIR");
    if (t) ancienTmp_ = t;
    avaitTmp_ = t != nullptr;
    ::setenv("TMPDIR", temporaire_.c_str(), 1);
    HookFicheEnvoiBaseAssistance = [this](TCourrierAssistanceVR& c) {
      ++formulaires;
      // What the sending proposes is noted before anything is changed, even when the form is then
      // cancelled.
      initial = c;
      if (!valider) return false;
      // The proposed path is put aside because the next line overwrites the whole form.
      const String base = c.CheminBase;
      c = Rempli();
      c.IdentiteProduit = initial.IdentiteProduit;
      c.Destinataire = initial.Destinataire;
      // A path in autreBase wins; otherwise garderBase keeps the proposed one; with neither, the
      // path is empty and no base is sent.
      c.CheminBase = !autreBase.empty() ? autreBase : garderBase ? base : String();
      return true;
    };
  }
  ~EnvoiAssistance() override {
    // The hook holds a pointer to this fixture, so it must not outlive it.
    HookFicheEnvoiBaseAssistance = nullptr;
    HookIdentiteProduit = ancienIdentite_;
    if (avaitTmp_)
      ::setenv("TMPDIR", ancienTmp_.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  void SetUp() override {
    if (!essai_smtp::AiosmtpdPresent()) GTEST_SKIP() << "python3-aiosmtpd or openssl absent";
  }
  // An ASSERT that fails here leaves this helper only: the test is marked as failed but goes on.
  void Stocker(const TServeurSmtpEssai& serveur) {
    TypeParametresInternet p;
    p.Renseigne = true;
    p.NomServeur = "127.0.0.1";
    p.PortIpServeur = serveur.Port();
    p.NomExpediteur = "Lyc\xE9" "e";
    p.AdresseExpediteur = "lycee@x.test";
    ASSERT_EQ(EcrireParametresInternet(p), nullptr);
    String e;
    // Stored between angle brackets: the envelope takes the bare address.
    ASSERT_TRUE(AccesRegistre::Ecrire(registre::TRuche::Utilisateur, kCleParametresSmtp, "AdresseServiceAssistance",
                                      AccesRegistre::ValeurChaine("<sav@x.test>"), e));
  }
  bool TemporaireVide() const { return std::filesystem::is_empty(temporaire_); }

  TRegistreTemporaire registre_;
  std::string temporaire_;
  int formulaires = 0;
  bool valider = true;
  bool garderBase = true;
  String autreBase;  // a base chosen in the form instead of the open one
  TCourrierAssistanceVR initial;

 private:
  TypeHookIdentiteProduit ancienIdentite_ = nullptr;
  std::string ancienTmp_;
  bool avaitTmp_ = false;
};

TEST_F(EnvoiAssistance, LaBaseOuverteEnregistreePuisZippeeArriveEnPieceJointeEtLeDossierDisparait) {
  if (!unzip::Present()) GTEST_SKIP() << "unzip absent";
  TServeurSmtpEssai serveur;
  ASSERT_NE(serveur.Port(), 0);
  Stocker(serveur);
  // A change that exists only in memory. Finding this name later in the zipped file shows that the
  // base was saved before it was packed.
  planning->Parametres.NomEtablissement.Affecter("Nouveau nom");
  app.fichier.DefinirModifie(true);
  ASSERT_TRUE(EnvoyerBaseAssistance());
  EXPECT_EQ(initial.CheminBase, Chemin("Lycee.SMP")) << "the open base is proposed";
  EXPECT_EQ(initial.Destinataire, "<sav@x.test>");
  EXPECT_EQ(serveur.Enveloppe(0), (V{"lycee@x.test", "sav@x.test"}));
  EXPECT_EQ(serveur.Entete(0, "TO"), "sav@x.test");
  const V parties = serveur.Lire(0);
  EXPECT_EQ(std::count(parties.begin(), parties.end(), "P text/html -"), 1) << ::testing::PrintToString(parties);
  EXPECT_EQ(std::count(parties.begin(), parties.end(), "P application/zip Lycee.zip"), 1);
  const std::string archive = serveur.Dossier() + "/parties0/Lycee.zip";
  EXPECT_TRUE(unzip::Sortie("-tq", archive).has_value()) << "unzip -t";
  const auto noms = unzip::Noms(archive);
  ASSERT_TRUE(noms.has_value());
  EXPECT_NE(noms->find("Lycee.SMP\n"), std::string::npos);
  // The listing has no slash at all, so no folder name travels with the files.
  EXPECT_EQ(noms->find('/'), std::string::npos) << "bare names";
  const auto smp = unzip::Contenu(archive, "Lycee.SMP");
  ASSERT_TRUE(smp.has_value());
  EXPECT_NE(smp->find("Nouveau nom"), std::string::npos) << "saved before it was packed";
  const std::string page = serveur.Partie(0, "corps.html");
  EXPECT_EQ(page.rfind("<!DOCTYPE HTML PUBLIC", 0), 0u) << page;
  EXPECT_NE(page.find("M. Martin"), std::string::npos);
  EXPECT_TRUE(TemporaireVide()) << "the temporary folder is gone";
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "Le courrier \xE9lectronique a \xE9t\xE9 envoy\xE9 avec succ\xE8s.");
}

TEST_F(EnvoiAssistance, SansBaseChoisieLaBaseOuverteNEstPasEnregistreeEtRienNEstJoint) {
  TServeurSmtpEssai serveur;
  ASSERT_NE(serveur.Port(), 0);
  Stocker(serveur);
  planning->Parametres.NomEtablissement.Affecter("Nouveau nom");
  app.fichier.DefinirModifie(true);
  garderBase = false;
  ASSERT_TRUE(EnvoyerBaseAssistance());
  // The file on disk still has its old name: with no base chosen, the sending has no reason to
  // save.
  EXPECT_EQ(essai_services::LireDossier(dossier.Chemin()).at("Lycee.SMP").find("Nouveau nom"), std::string::npos);
  const V parties = serveur.Lire(0);
  // Counts the parts of any type: the HTML page alone makes 1, and an attachment of whatever kind
  // would make 2.
  EXPECT_EQ(std::count_if(parties.begin(), parties.end(), [](const std::string& l) { return l.rfind("P ", 0) == 0; }),
            1);
  EXPECT_TRUE(TemporaireVide());
}

// Another base chosen in the form is packed as it stands on disk; the open
// base's unsaved changes stay unsaved.
TEST_F(EnvoiAssistance, UneAutreBaseChoisieEstJointeEtLaBaseOuverteNEstPasEnregistree) {
  if (!unzip::Present()) GTEST_SKIP() << "unzip absent";
  TServeurSmtpEssai serveur;
  ASSERT_NE(serveur.Port(), 0);
  Stocker(serveur);
  // Copies the base's files under another name: "Lycee." is six characters long, so substr(6)
  // keeps the extension and Lycee.SMP becomes Autre.SMP. The copy is read from disk and never has
  // the new name given below in memory.
  for (const auto& [nom, contenu] : essai_services::LireDossier(dossier.Chemin()))
    if (nom.rfind("Lycee.", 0) == 0) essai_services::EcrireFichier(Chemin("Autre." + nom.substr(6)), contenu);
  planning->Parametres.NomEtablissement.Affecter("Nouveau nom");
  app.fichier.DefinirModifie(true);
  autreBase = Chemin("Autre.SMP");
  ASSERT_TRUE(EnvoyerBaseAssistance());
  EXPECT_EQ(essai_services::LireDossier(dossier.Chemin()).at("Lycee.SMP").find("Nouveau nom"), std::string::npos);
  EXPECT_TRUE(app.fichier.Modifie) << "the open base keeps its unsaved changes";
  const V parties = serveur.Lire(0);
  EXPECT_EQ(std::count(parties.begin(), parties.end(), "P application/zip Autre.zip"), 1)
      << ::testing::PrintToString(parties);
  const auto noms = unzip::Noms(serveur.Dossier() + "/parties0/Autre.zip");
  ASSERT_TRUE(noms.has_value());
  EXPECT_NE(noms->find("Autre.SMP\n"), std::string::npos) << *noms;
  EXPECT_TRUE(TemporaireVide());
}

TEST_F(EnvoiAssistance, LeFormulaireAnnuleNEnvoieRienEtLeDossierDisparait) {
  TServeurSmtpEssai serveur;
  ASSERT_NE(serveur.Port(), 0);
  Stocker(serveur);
  valider = false;
  EXPECT_FALSE(EnvoyerBaseAssistance());
  EXPECT_EQ(formulaires, 1);
  // Not even a greeting: the form is answered before any connection is made.
  EXPECT_TRUE(serveur.Commandes().empty());
  EXPECT_TRUE(TemporaireVide());
}

TEST_F(EnvoiAssistance, SansTlsLaBaseNePartPasEtLeRapportDitPourquoi) {
  // With false, the server does not offer STARTTLS. The client then leaves after the greeting, so
  // neither an address nor the base has gone out in clear.
  TServeurSmtpEssai serveur({}, false);
  ASSERT_NE(serveur.Port(), 0);
  Stocker(serveur);
  EXPECT_FALSE(EnvoyerBaseAssistance());
  EXPECT_EQ(serveur.Commandes(), (V{"EHLO", "QUIT"}));
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages.back().find("STARTTLS"), String::npos) << messages.back();
  EXPECT_TRUE(TemporaireVide());
}

}  // namespace
