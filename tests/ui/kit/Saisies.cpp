// In-place entry: the state bits and the key each end gives, the empty text
// that may not be validated, the numeric field's sign and separator, an
// entry asked while another runs, the end of the application during an
// entry, a password read back as typed, and the data types and masks as
// typed keys leave them.
#include "ui/kit/FixtureListe.h"

#include "platform/rtl/Format.h"
#include "platform/ui/ProtectionQt.h"

#include <QToolButton>

namespace {

using namespace test_liste;
using T = TypeToucheDeValidation;

class KitSaisies : public FixtureListe {
 protected:
  void SetUp() override {
    FixtureListe::SetUp();
    fenetre = std::make_unique<QWidget>();
    fenetre->resize(300, 200);
    autre = new QLineEdit(fenetre.get());
    autre->setGeometry(10, 150, 100, 20);
    fenetre->show();
    test_fenetre::Pomper(*pont);
  }
  QLineEdit* autre = nullptr;
  // The field of the entry in progress (the one of any class).
  static QLineEdit& Champ() {
    QLineEdit* c = ChampSaisieSimpleCourant ? ChampSaisieSimpleCourant.data()
                   : ChampSaisieNumeriqueCourant ? ChampSaisieNumeriqueCourant.data()
                                                 : ChampSaisieImageCourant.data();
    EXPECT_NE(c, nullptr);
    return *c;
  }
  bool Texte(String& texte, TypeToucheDeValidation& touche, bool nonVide = false,
             TValidationSaisie validation = nullptr) {
    return SaisirTexteDansRect(*fenetre, sdTexte, QRect(10, 10, 120, 22), 30, false, nonVide, false, validation,
                               touche, texte);
  }
};

bool AucuneValidation(int, Qt::KeyboardModifiers, bool, bool, TypeToucheDeValidation&) { return false; }

TEST_F(KitSaisies, EchapAnnuleEntreeValideEtLeCaractereEntreeSeulDonneUn) {
  struct TCas {
    const char* nom;
    int touche;
    TValidationSaisie validation;
    bool valide;
    std::uint8_t etat;
    T cle;
  };
  const TCas cas[] = {
      {"echap", Qt::Key_Escape, nullptr, false, 2, T::tvAucune},
      {"entree", Qt::Key_Return, nullptr, true, 1 | 8, T::tvRetour},
      {"entree sans validation", Qt::Key_Return, &AucuneValidation, true, 1, T::tvAucune},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.nom);
    String texte = "avant";
    T touche = T::tvAucune;
    FixtureKit::Ensuite([&] {
      Champ().selectAll();
      Taper(Champ(), QStringLiteral("Dupont"));
      Touche(Champ(), c.touche, Qt::NoModifier, c.touche == Qt::Key_Escape ? QString(QChar(27)) : QStringLiteral("\r"));
    });
    EXPECT_EQ(Texte(texte, touche, false, c.validation), c.valide);
    EXPECT_EQ(EtatSaisie, c.etat);
    EXPECT_EQ(touche, c.cle);
    EXPECT_EQ(texte, c.valide ? "Dupont" : "avant");
    EXPECT_FALSE(ChampSaisieExiste());
  }
}

TEST_F(KitSaisies, QuitterLeChampValideSaufVideAvecNonVide) {
  for (bool vide : {false, true}) {
    SCOPED_TRACE(vide);
    String texte = vide ? "" : "x";
    T touche = T::tvAucune;
    FixtureKit::Ensuite([&] {
      if (!vide) Taper(Champ(), QStringLiteral("yz"));
      QFocusEvent sortie(QEvent::FocusOut, Qt::MouseFocusReason);
      QApplication::sendEvent(&Champ(), &sortie);
    });
    const bool valide = Texte(texte, touche, true);
    EXPECT_EQ(valide, !vide);
    EXPECT_EQ(EtatSaisie, vide ? 2 : 1 | 8 | 16);
    if (!vide) EXPECT_EQ(texte, "yzx");
  }
}

TEST_F(KitSaisies, EntreeSurVideAvecNonVideNeFaitRienPuisEchapAnnule) {
  String texte = "garde";
  T touche = T::tvAucune;
  bool encoursApresEntree = false;
  FixtureKit::Ensuite([&] {
    Champ().clear();
    Touche(Champ(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    encoursApresEntree = EtatSaisie == 0 && SaisieEnCours();
    Touche(Champ(), Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
  });
  EXPECT_FALSE(Texte(texte, touche, true));
  EXPECT_TRUE(encoursApresEntree);
  EXPECT_EQ(EtatSaisie, 2);
  EXPECT_EQ(texte, "garde");
}

TEST_F(KitSaisies, TabulationValideAvecRetourOuTabulationSeulement) {
  String texte;
  T touche = T::tvAucune;
  FixtureKit::Ensuite([&] {
    Taper(Champ(), QStringLiteral("a"));
    Touche(Champ(), Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
  });
  EXPECT_TRUE(Texte(texte, touche, false, &ValiderSurRetourOuTabulation));
  EXPECT_EQ(touche, T::tvTabulationAvant);
  EXPECT_EQ(EtatSaisie, 1 | 8);
  // With Enter alone, Tab is not a validation key: it moves the focus as
  // in any form, and leaving the field validates it.
  touche = T::tvAucune;
  FixtureKit::Ensuite([&] {
    Taper(Champ(), QStringLiteral("b"));
    Touche(Champ(), Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
  });
  EXPECT_TRUE(Texte(texte, touche));
  EXPECT_EQ(EtatSaisie, 1 | 8 | 16);
  EXPECT_EQ(touche, T::tvAucune);
  EXPECT_TRUE(autre->hasFocus());
}

TEST_F(KitSaisies, NombreSansSigneMoinsEtAvecLeSeparateurDuSysteme) {
  const char ancien = FormatSettings().DecimalSeparator;
  FormatSettings().DecimalSeparator = '.';
  String texte;
  T touche = T::tvAucune;
  FixtureKit::Ensuite([&] {
    Taper(Champ(), QStringLiteral("-12,5"));
    Touche(Champ(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  });
  const bool valide = SaisirNombreDansRect(*fenetre, sdReel, QRect(10, 10, 80, 22), "", false, false, false, nullptr,
                                           touche, texte, false);
  EXPECT_TRUE(valide);
  EXPECT_EQ(texte, "12.5");
  // "." typed gives the separator; with the sign allowed "-" stays.
  FormatSettings().DecimalSeparator = ',';
  FixtureKit::Ensuite([&] {
    Taper(Champ(), QStringLiteral("-3.25"));
    Touche(Champ(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  });
  EXPECT_TRUE(SaisirNombreDansRect(*fenetre, sdReel, QRect(10, 10, 80, 22), "", true, false, false, nullptr, touche,
                                   texte, true));
  EXPECT_EQ(texte, "-3,25");
  FormatSettings().DecimalSeparator = ancien;
}

TEST_F(KitSaisies, UneSaisieDemandeePendantUneAutreLaTermineEtRefuse) {
  String texte, second;
  T touche = T::tvAucune, toucheSeconde = T::tvAucune;
  bool reponseSeconde = true;
  std::uint8_t etatApres = 0;
  FixtureKit::Ensuite([&] {
    Taper(Champ(), QStringLiteral("abc"));
    reponseSeconde = SaisirTexteDansRect(*fenetre, sdTexte, QRect(0, 0, 50, 20), 30, false, false, false, nullptr,
                                         toucheSeconde, second);
    etatApres = EtatSaisie;
  });
  EXPECT_TRUE(Texte(texte, touche));
  EXPECT_FALSE(reponseSeconde);
  EXPECT_EQ(etatApres, 1 | 8 | 16);
  EXPECT_EQ(texte, "abc");
}

TEST_F(KitSaisies, TerminerSaisieEnCoursSansSaisieNeChangeRien) {
  EtatSaisie = 7;
  EXPECT_FALSE(TerminerSaisieEnCours(true));
  EXPECT_EQ(EtatSaisie, 7);
  for (bool annuler : {false, true}) {
    String texte;
    T touche = T::tvAucune;
    bool reponse = false;
    FixtureKit::Ensuite([&] { reponse = TerminerSaisieEnCours(annuler); });
    EXPECT_EQ(Texte(texte, touche), !annuler);
    EXPECT_TRUE(reponse);
    EXPECT_EQ(EtatSaisie, annuler ? 1 | 2 : 1 | 8 | 16);
  }
}

// The application ends (a service stop posts the quit) while an entry
// waits: the entry ends cancelled instead of waiting for a key.
TEST_F(KitSaisies, LaFinDeLApplicationAnnuleLaSaisie) {
  String texte = "avant";
  T touche = T::tvAucune;
  bool valide = true;
  // The entry runs from a handler of the server's loop, as the program runs it.
  HWND f = boucle.CreerFenetre([&](TMessage&) {
    FixtureKit::Ensuite([&] {
      Taper(Champ(), QStringLiteral("x"));
      boucle.PosterQuitter(5);
    });
    valide = Texte(texte, touche);
  });
  boucle.PosterMessage(f, WM_USER);
  EXPECT_EQ(pont->Executer(), 5);
  EXPECT_FALSE(valide);
  EXPECT_EQ(EtatSaisie, 1 | 2);
  EXPECT_EQ(texte, "avant");
  EXPECT_FALSE(ChampSaisieExiste());
}

// An error raised by what the loop runs during the entry ends it with bit 4,
// is reported, and the loop's reporter is put back afterwards.
TEST_F(KitSaisies, UneErreurPendantLaSaisieLaTermineAvecLeBitQuatre) {
  std::vector<String> rapports;
  boucle.DefinirRapporteur([&](const String& t) { rapports.push_back(t); });
  String texte;
  T touche = T::tvAucune;
  FixtureKit::Ensuite([&] { RapporterExceptionQt("panne"); });
  EXPECT_FALSE(Texte(texte, touche));
  EXPECT_EQ(EtatSaisie, 4);
  EXPECT_EQ(rapports, std::vector<String>{"panne"});
  RapporterExceptionQt("ensuite");
  EXPECT_EQ(rapports.back(), "ensuite");
  EXPECT_EQ(EtatSaisie, 4);
}

// A password is read back as typed: its edge blanks are part of it.
TEST_F(KitSaisies, MotDePasseLuSansRetirerSesBlancs) {
  auto& l = Creer<TZytDrawList>();
  String texte;
  T touche = T::tvAucune;
  FixtureKit::Ensuite([&] {
    EXPECT_EQ(Champ().echoMode(), QLineEdit::Password);
    EXPECT_EQ(Champ().geometry(), QRect(l.RectangleCellule(1, 1).topLeft(), l.RectangleCellule(1, 1).size() - QSize(1, 1)));
    Taper(Champ(), QStringLiteral(" mot "));
    Touche(Champ(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  });
  EXPECT_TRUE(SaisirMotDePasseDansCellule(l, sdTexte, 1, 1, 30, true, nullptr, touche, texte));
  EXPECT_EQ(texte, " mot ");
  texte.clear();
  FixtureKit::Ensuite([&] {
    Taper(Champ(), QStringLiteral(" mot "));
    Touche(Champ(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  });
  EXPECT_TRUE(SaisirTexteDansCellule(l, sdTexte, 1, 1, 30, false, true, nullptr, touche, texte));
  EXPECT_EQ(texte, "mot");
}

// The data types and masks the callers give, as typed keys leave them.
TEST_F(KitSaisies, TypesDeDonneesEtMasquesCommeLesTouchesLesLaissent) {
  struct TCas {
    const char* nom;
    std::int32_t type;
    const char* masque;  // null: the simple field; "#...": numeric; else a picture mask
    const char* tape;
    const char* obtenu;
  };
  const TCas cas[] = {
      {"texte", sdTexte, nullptr, "a b", "a b"},
      {"mot", sdMot, nullptr, "12a3 4", "1234"},
      {"mot de cinq chiffres", sdMot, nullptr, "1234567", "12345"},
      {"octet", sdOctet, nullptr, "1234", "123"},
      {"oui non", sdOuiNon, nullptr, "xyn", "y"},
      {"masque numerique 9999", sdReel, "9999", "123456", "1234"},
      {"masque numerique avec decimales", sdReel, "99.99", "1.2345", "1,23"},
      {"image 99-99", sdTexte, "99-99", "1234", "12-34"},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.nom);
    String texte;
    T touche = T::tvAucune;
    FixtureKit::Ensuite([&] {
      Champ().setCursorPosition(0);
      Taper(Champ(), QString::fromLatin1(c.tape));
      Touche(Champ(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    });
    bool valide;
    const String masque = c.masque ? c.masque : "";
    if (!c.masque)
      valide = SaisirTexteDansRect(*fenetre, c.type, QRect(10, 10, 120, 22), 30, false, false, false, nullptr, touche,
                                   texte);
    else if (c.type == sdReel)
      valide = SaisirNombreDansRect(*fenetre, c.type, QRect(10, 10, 120, 22), masque, false, false, false, nullptr,
                                    touche, texte, false);
    else
      valide = SaisirImageDansRect(*fenetre, c.type, QRect(10, 10, 120, 22), masque, false, false, nullptr, touche,
                                   texte);
    EXPECT_TRUE(valide);
    EXPECT_EQ(texte, c.obtenu);
  }
  EXPECT_EQ(MasqueImageQt("90aAxX!L-"), QStringLiteral("09aAxX><\\-"));
}

// The numeric field's spinner sits right of the field and adds or takes one.
TEST_F(KitSaisies, CompteurAcoteDuChampAjouteOuRetireUn) {
  String texte = "7";
  T touche = T::tvAucune;
  QRect champ, compteur;
  FixtureKit::Ensuite([&] {
    auto* numerique = static_cast<TChampsSaisieNumerique*>(&Champ());
    ASSERT_TRUE(numerique->Compteur);
    champ = numerique->geometry();
    compteur = numerique->Compteur->geometry();
    auto* plus = numerique->Compteur->findChild<QToolButton*>(QStringLiteral("Plus"));
    auto* moins = numerique->Compteur->findChild<QToolButton*>(QStringLiteral("Moins"));
    plus->click();
    plus->click();
    moins->click();
    Touche(Champ(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  });
  EXPECT_TRUE(SaisirNombreDansRect(*fenetre, sdEntier, QRect(10, 10, 81, 21), "", true, false, false, nullptr, touche,
                                   texte, false));
  EXPECT_EQ(texte, "8");
  // 80 wide less half of 20, then the spinner one pixel higher, 9 wide, 22 high.
  EXPECT_EQ(champ, QRect(10, 10, 70, 20));
  EXPECT_EQ(compteur, QRect(80, 9, 9, 22));
}

// The picture field cancels when another control of its window takes the
// focus, and ends validated when its window loses the activation.
TEST_F(KitSaisies, ChampImageAnnuleQuandUnAutreControleLePrend) {
  for (Qt::FocusReason raison : {Qt::MouseFocusReason, Qt::ActiveWindowFocusReason}) {
    String texte = "12-34";
    T touche = T::tvAucune;
    FixtureKit::Ensuite([&] {
      QFocusEvent sortie(QEvent::FocusOut, raison);
      QApplication::sendEvent(&Champ(), &sortie);
    });
    const bool valide =
        SaisirImageDansRect(*fenetre, sdTexte, QRect(10, 10, 80, 22), "99-99", false, false, nullptr, touche, texte);
    EXPECT_EQ(valide, raison == Qt::ActiveWindowFocusReason);
    EXPECT_EQ(EtatSaisie, raison == Qt::ActiveWindowFocusReason ? 1 | 8 | 16 : 2);
  }
}

}  // namespace
