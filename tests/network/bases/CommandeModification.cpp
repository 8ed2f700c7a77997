// A record command written and read against byte images made by hand; read
// back, it finds its data by name in base 0 and hands itself to it; a data
// that is not there is an error, and a record size from outside is bounded
// before anything is allocated.
#include "network/bases/CommandeModification.h"

#include <gtest/gtest.h>

#include "OutilsBases.h"
#include "network/objects/FormatSerialisation.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetDonnee.h"
#include "network/bases/NetGlobales.h"
#include "support/Octets.h"

namespace {

using T = MorceauOctets;

// Notes the record bytes of every command it is handed.
class TDonneeCommandee : public TCustomNetDonnee {
  VR_CLASSE_DECLARER(TDonneeCommandee, TCustomNetDonnee)
  TDonneeCommandee(TNetBase* base, const String& nom) : TCustomNetDonnee(base, nom) {}
  TResultat* TraiterCommande(TCommandeModification* commande) override {
    auto* article = dynamic_cast<TCommandeModificationArticle*>(commande);
    Recus.push_back(article ? article->Article : std::vector<std::uint8_t>{});
    return nullptr;
  }
  std::vector<std::vector<std::uint8_t>> Recus;
};

TNetBase* g_base = nullptr;

class CommandesModification : public ::testing::Test {
 protected:
  CommandesModification() {
    ReinitialiserGlobalesBase();
    g_base = &base;
    GlobalesBase().FournisseurNetBase = [](std::int32_t numero) { return numero == 0 ? g_base : nullptr; };
    base.EnregistrerDonnee(&pays);
  }
  ~CommandesModification() override {
    ReinitialiserGlobalesBase();
    g_base = nullptr;
  }
  TCommandeModificationArticle* Relire(const std::vector<std::uint8_t>& octets) {
    TBinaryFormatter f;
    f.EcrireTampon(octets.data(), std::int32_t(octets.size()));
    f.DefinirPosition(0);
    return static_cast<TCommandeModificationArticle*>(f.LireObjet(TCommandeModificationArticle::Classe()));
  }

  TNetBase base{TypeVersion::De("Base", 6, 0, 7, 2)};
  TDonneeCommandee pays{&base, ".PAY"};
};

// The object form in request mode: class name, mode name, the order's part
// (no property, the command waits for nothing), the data's name, the size,
// the record as one block.
std::vector<std::uint8_t> Image(const char* taille, const char* article) {
  return Octets({"1C 00 00 00", T::Texte("TCommandeModificationArticle"), "0E 00 00 00", T::Texte("TFSModeRequete"),
                 "00", "04 00 00 00", T::Texte(".PAY"), taille, article});
}

struct CasImage {
  const char* nom;
  std::vector<std::uint8_t> article;
  const char* taille;
  const char* octets;
};

void PrintTo(const CasImage& c, std::ostream* os) { *os << c.nom; }

class ImageCommande : public CommandesModification, public ::testing::WithParamInterface<CasImage> {};

TEST_P(ImageCommande, EcriteOctetParOctetEtRelueVersSaDonnee) {
  const CasImage& c = GetParam();
  auto* commande = new TCommandeModificationArticle(&pays, c.article);
  TBinaryFormatter f;
  f.EcrireObjet(commande, &TFSModeRequete::Classe());
  EXPECT_EQ(OctetsEcrits(f), Image(c.taille, c.octets));

  TCommandeModificationArticle* relue = Relire(Image(c.taille, c.octets));
  ASSERT_NE(relue, nullptr);
  EXPECT_EQ(relue->NomDonnee(), ".PAY");
  EXPECT_EQ(relue->Donnee(), &pays);
  EXPECT_EQ(relue->Article, c.article);
  TResultat* resultat = relue->Executer(&TComportementLocal::Classe());
  EXPECT_FALSE(resultat->EstErreur());
  EXPECT_EQ(pays.Recus, (std::vector<std::vector<std::uint8_t>>{c.article}));
}

INSTANTIATE_TEST_SUITE_P(Cas, ImageCommande,
                         ::testing::Values(CasImage{"TroisOctets", {0xAA, 0xBB, 0xCC}, "03 00 00 00", "AA BB CC"},
                                           CasImage{"ArticleVide", {}, "00 00 00 00", ""}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(CommandesModification, DonneeAbsenteDeLaBaseZeroEstUneErreurNommantLaClasse) {
  auto octets = Image("01 00 00 00", "07");
  octets[58] = 'X';  // ".PAX"
  TCommandeModificationArticle* relue = Relire(octets);
  ASSERT_NE(relue, nullptr);
  EXPECT_EQ(relue->NomDonnee(), ".PAX");
  EXPECT_EQ(relue->Donnee(), nullptr);
  TResultat* resultat = relue->Executer(&TComportementLocal::Classe());
  ASSERT_TRUE(resultat->EstErreur());
  EXPECT_EQ(resultat->GetLibelle(), "TCommandeModificationArticle.Traiter : FNetDonnee non trouvée"_cp);
  EXPECT_TRUE(pays.Recus.empty());
}

TEST_F(CommandesModification, SansBaseZeroLaCommandeNATrouveRien) {
  GlobalesBase().FournisseurNetBase = nullptr;
  TCommandeModificationArticle* relue = Relire(Image("01 00 00 00", "07"));
  ASSERT_NE(relue, nullptr);
  EXPECT_EQ(relue->Donnee(), nullptr);
  EXPECT_TRUE(relue->Executer(&TComportementLocal::Classe())->EstErreur());
}

// A size from a file or a peer is never trusted to size an allocation.
class TailleArticleHorsBornes : public CommandesModification, public ::testing::WithParamInterface<const char*> {};

TEST_P(TailleArticleHorsBornes, RefuseeAvantToutAllocation) {
  EXPECT_THROW(Relire(Image(GetParam(), "AA BB")), EReadError);
}

INSTANTIATE_TEST_SUITE_P(Cas, TailleArticleHorsBornes,
                         ::testing::Values("FF FF FF FF", "03 00 00 00", "FF FF FF 7F"));

}  // namespace

VR_CLASSE_IMPL(TDonneeCommandee)
