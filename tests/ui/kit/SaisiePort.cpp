// Port entry: the verdict of a number or a service name, and the entry as a
// person types it, with the message each verdict shows.
#include "ui/kit/FixtureListe.h"

#include "platform/ui/TexteQt.h"
#include "ui/kit/SaisiePort.h"

namespace {

using namespace test_liste;

// Judges a port text first by direct calls to the classifier, then through the in-place entry with
// simulated keys. The verdict decides both the result and the message: an accepted port passes
// silently, a reserved one passes with a message, and an invalid number or unknown service is
// refused with one. The fixture catches the messages in a list and replaces their wording with
// short formats, so the tests compare exact texts. Each entry blocks until a key ends it, so the
// keys are queued before the call.
TEST(KitPort, VerdictDUnNombreOuDUnNomDeService) {
  struct TCas {
    const char* texte;
    const char* protocole;
    std::int32_t numero;
    std::int32_t verdict;
    std::int32_t port;
  };
  // The cases sit on both sides of each limit: 0 and 1, 49151 and 49152, 65535 and 65536. The
  // number comes back even when refused, since the message quotes it; twenty nines come back as
  // 1,000,000,000 instead of overflowing. A service name is also found with no protocol given.
  const TCas cas[] = {
      {"49152", "tcp", 6, kPortAccepte, 49152},
      {"65535", "tcp", 6, kPortAccepte, 65535},
      {"49151", "tcp", 6, kPortReserve, 49151},
      {"1", "udp", 17, kPortReserve, 1},
      {"0", "tcp", 6, kPortInvalide, 0},
      {"65536", "tcp", 6, kPortInvalide, 65536},
      {"-5", "tcp", 6, kPortInvalide, -5},
      {"99999999999999999999", "tcp", 6, kPortInvalide, 1'000'000'000},
      {"http", "tcp", 6, kPortReserve, 80},
      {"http", "", 0, kPortReserve, 80},
      {"zzz-inconnu", "tcp", 6, kPortServiceNonTrouve, -1},
  };
  for (const TCas& c : cas) {
    std::int32_t port = -1;
    EXPECT_EQ(ClassifierPort(c.texte, c.protocole, c.numero, port), c.verdict) << c.texte;
    EXPECT_EQ(port, c.port) << c.texte;
  }
}

class KitSaisiePort : public FixtureListe {
 protected:
  std::vector<String> messages;
  void SetUp() override {
    FixtureListe::SetUp();
    // Records the text and answers mrOk at once, so no message box waits for a click in the middle
    // of an entry.
    HookAfficherMessage = [this](bool, const String& texte, const String&, std::uint8_t, std::uint8_t, TObject*,
                                 bool) {
      messages.push_back(texte);
      return mrOk;
    };
    // Returning false leaves any other key with its usual text. The translator is global, so
    // TearDown removes it.
    DefinirTraducteurUi([](const String& cle, String& texte) {
      if (cle == "VclSaisiePortFormatServiceNonTrouve") texte = "service %s";
      else if (cle == "VclSaisiePortFormatPortInvalide") texte = "invalide %d";
      else if (cle == "VclSaisiePortFormatPortReserve") texte = "reserve %d";
      else return false;
      return true;
    });
  }
  void TearDown() override {
    DefinirTraducteurUi(nullptr);
    FixtureListe::TearDown();
  }
};

// As typed: blanks removed, each verdict with its message, and a name the
// database does not know refused (the caller would convert a text that is
// no port).
TEST_F(KitSaisiePort, SaisieJugeeAvecSonMessage) {
  struct TCas {
    const char* tape;
    std::uint8_t protocole;
    bool noms;
    bool resultat;
    const char* texte;
    const char* message;
  };
  // A reserved port is still a valid answer: 49151 gives true and a message. A refused entry also
  // hands back the typed text and the key, as the rows for 0 and 65536 show.
  const TCas cas[] = {
      {"49152", 1, false, true, "49152", nullptr},
      {"5 0 0 0 0", 1, true, true, "50000", nullptr},
      {"5 0 0 0 0", 1, false, true, "50000", nullptr},
      {"49151", 0, false, true, "49151", "reserve 49151"},
      {"0", 1, false, false, "0", "invalide 0"},
      {"65536", 1, false, false, "65536", "invalide 65536"},
      {"http", 1, true, true, "http", "reserve 80"},
      {"zzzinconnu", 1, true, false, "zzzinconnu", "service zzzinconnu"},
  };
  auto& l = Creer<TZytDrawList>();
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.tape);
    messages.clear();
    String texte;
    TypeToucheDeValidation touche = TypeToucheDeValidation::tvAucune;
    // Queued to run once the entry is open: the current field does not exist yet at this point,
    // and the call below returns only after Return is handled.
    FixtureKit::Ensuite([&] {
      Taper(*ChampSaisieSimpleCourant, QString::fromLatin1(c.tape));
      Touche(*ChampSaisieSimpleCourant, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    });
    EXPECT_EQ(SaisirPortDansCellule(texte, c.protocole, l, 1, 1, touche, c.noms), c.resultat);
    EXPECT_EQ(texte, c.texte);
    EXPECT_EQ(touche, TypeToucheDeValidation::tvRetour);
    // Compares the whole list, so a second message or an unexpected one fails as much as a missing
    // one.
    EXPECT_EQ(messages, c.message ? std::vector<String>{c.message} : std::vector<String>{});
  }
  // An empty text is never validated; Escape cancels without a message.
  String texte = "8080";
  TypeToucheDeValidation touche = TypeToucheDeValidation::tvAucune;
  messages.clear();
  // The order carries the test: Return on the cleared field must leave the entry open, so that
  // Escape is what ends it. Had Return validated, the result would be true and "8080" would be
  // lost.
  FixtureKit::Ensuite([&] {
    ChampSaisieSimpleCourant->clear();
    Touche(*ChampSaisieSimpleCourant, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    Touche(*ChampSaisieSimpleCourant, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
  });
  EXPECT_FALSE(SaisirPortDansRect(texte, 1, *fenetre, QRect(5, 5, 80, 20), touche, true));
  EXPECT_EQ(texte, "8080");
  EXPECT_TRUE(messages.empty());
}

}  // namespace
