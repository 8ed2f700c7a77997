// Our skin file: its text layout written out by hand, the reading of each
// field, the refusals with the file, line and field named, and the loading
// of the skin data with its fallback on the compiled-in skin.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ui/skin/FichierSkin.h"
#include "ui/skin/SkinData.h"

namespace {

// "abc" in base64 is YWJj; 60 'x' make 80 base64 characters, cut at 76.
const char kTexte[] =
    "[skin]\n"
    "version=3\n"
    "\n"
    "[description puce]\n"
    "kind=puce\n"
    "picture=Puces\n"
    "normal=0,0,60,21\n"
    "resize=2\n"
    "lefttop=3,4\n"
    "font=Arial\n"
    "fontheight=11\n"
    "fontstyle=bold,underline\n"
    "fontcolor=0A6663\n"
    "puce=0,0,8,8\n"
    "transparent=FF00FF\n"
    "\n"
    "[picture Puces]\n"
    "YWJj\n"
    "\n"
    "[picture long]\n"
    "eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4\n"
    "eHh4\n";

// Builds by hand the content that kTexte describes. The two must change together, since one test
// compares them in both directions and the refusal tests use this value as their starting content.
TContenuSkin Contenu() {
  TContenuSkin c;
  c.Version = 3;
  TDescriptionSkin d;
  d.Nom = "puce";
  d.Genre = "puce";
  d.Image = "Puces";
  d.Normal = {0, 0, 60, 21};
  d.ModeRetaillage = 2;
  d.CoinHautGauche = QPoint(3, 4);
  d.Police = "Arial";
  d.HauteurPolice = 11;
  d.StylePolice = fsGras | fsSouligne;
  d.CouleurPolice = 0x0A6663;
  d.Puce = {0, 0, 8, 8};
  // Colours are written as six hexadecimal digits, so this value appears in the text as FF00FF.
  d.Transparent = 0xFF00FF;
  c.Descriptions.push_back(d);
  c.Images.push_back({"Puces", "abc"});
  // A picture longer than one line of base64, so that both the cut when writing and the joining
  // when reading are exercised.
  c.Images.push_back({"long", QByteArray(60, 'x')});
  return c;
}

TEST(FichierSkin, LEcritureDonneLeTexteEcritALaMainEtLaLectureLeRend) {
  // The comparison is byte for byte, so the order of the fields, the blank line between sections
  // and the final newline are all part of the format.
  EXPECT_EQ(EcrireContenuSkin(Contenu()), QByteArray(kTexte));
  TContenuSkin lu;
  String erreur;
  // The name passed here serves the messages; the text itself comes from the first argument.
  ASSERT_TRUE(LireContenuSkin(kTexte, "a.skn", lu, erreur)) << erreur;
  const TContenuSkin attendu = Contenu();
  EXPECT_EQ(lu.Version, 3);
  ASSERT_EQ(lu.Descriptions.size(), 1u);
  EXPECT_EQ(lu.Descriptions[0], attendu.Descriptions[0]);
  ASSERT_EQ(lu.Images.size(), 2u);
  EXPECT_EQ(lu.Images[0].Nom, "Puces");
  EXPECT_EQ(lu.Images[0].Png, "abc");
  EXPECT_EQ(lu.Images[1].Png, QByteArray(60, 'x'));
}

TEST(FichierSkin, CommentairesLignesVidesEtEspacesSontIgnores) {
  TContenuSkin lu;
  String erreur;
  // Mixes a leading comment, CRLF line ends, indentation, and spaces around the equals sign and
  // the commas.
  ASSERT_TRUE(LireContenuSkin("# a skin\r\n[skin]\r\n  version = 2 \r\n\r\n[description b]\r\nhot= 1, 2 ,3,4\r\n", "b.skn",
                              lu, erreur))
      << erreur;
  EXPECT_EQ(lu.Version, 2);
  EXPECT_EQ(lu.Descriptions[0].Survol, (TRectangleSkin{1, 2, 3, 4}));
  // A field left out of the section is no error and keeps its default, here an empty name.
  EXPECT_EQ(lu.Descriptions[0].Image, "");
}

// One refused text with the exact message expected for it.
struct TCasRefus {
  const char* texte;
  String message;
};

class FichierSkinRefuse : public ::testing::TestWithParam<TCasRefus> {};

TEST_P(FichierSkinRefuse, UnMessageNommeLeFichierLaLigneEtLeChampEtRienNEstGarde) {
  // Starts from a full content rather than an empty one, so that a reader filling it before
  // finding the error would be caught.
  TContenuSkin contenu = Contenu();
  String erreur;
  EXPECT_FALSE(LireContenuSkin(GetParam().texte, "VRSkin2008.skn", contenu, erreur));
  EXPECT_EQ(erreur, GetParam().message);
  EXPECT_EQ(contenu.Descriptions[0], Contenu().Descriptions[0]);  // untouched
}

INSTANTIATE_TEST_SUITE_P(
    Cas, FichierSkinRefuse,
    ::testing::Values(
        TCasRefus{"[skin]\nversion=1\n[description a]\nhot=1,2,3\n",
                  "VRSkin2008.skn, ligne 4, champ « hot » : valeur incorrecte"_cp},
        TCasRefus{"[skin]\nversion=1\n[description a]\nhot=1,2,3,x\n",
                  "VRSkin2008.skn, ligne 4, champ « hot » : valeur incorrecte"_cp},
        TCasRefus{"[skin]\nversion=1\n[description a]\nresize=4\n",
                  "VRSkin2008.skn, ligne 4, champ « resize » : valeur incorrecte"_cp},
        TCasRefus{"[skin]\nversion=1\n[description a]\nfontcolor=12345\n",
                  "VRSkin2008.skn, ligne 4, champ « fontcolor » : valeur incorrecte"_cp},
        TCasRefus{"[skin]\nversion=1\n[description a]\nfontstyle=gras\n",
                  "VRSkin2008.skn, ligne 4, champ « fontstyle » : valeur incorrecte"_cp},
        TCasRefus{"[skin]\nversion=1\n[description a]\ncouleur=1\n",
                  "VRSkin2008.skn, ligne 4, champ « couleur » : champ inconnu"_cp},
        TCasRefus{"[skin]\nversion=1\n[description a]\nkind=a\nkind=b\n",
                  "VRSkin2008.skn, ligne 5, champ « kind » : champ en double"_cp},
        TCasRefus{"[skin]\nversion=1\n[description a]\nkind\n",
                  "VRSkin2008.skn, ligne 4, champ « kind » : ligne hors d'un champ"_cp},
        TCasRefus{"version=1\n", "VRSkin2008.skn, ligne 1, champ « version » : ligne hors d'un champ"_cp},
        TCasRefus{"[description a]\n", "VRSkin2008.skn, ligne 1, champ « description » : section inconnue ou hors de place"_cp},
        TCasRefus{"[skin]\nversion=1\n[picture ../etc]\nYWJj\n",
                  "VRSkin2008.skn, ligne 3, champ « ../etc » : nom refusé"_cp},
        TCasRefus{"[skin]\nversion=1\n[picture a/b]\nYWJj\n", "VRSkin2008.skn, ligne 3, champ « a/b » : nom refusé"_cp},
        TCasRefus{"[skin]\nversion=1\n[picture a]\nYW*j\n[skin]\n",
                  "VRSkin2008.skn, ligne 3, champ « a » : image illisible"_cp},
        TCasRefus{"[skin]\nversion=1\n[picture a]\n", "VRSkin2008.skn, ligne 3, champ « a » : image illisible"_cp},
        TCasRefus{"[skin]\nversion=1\n[picture A]\nYWJj\n[picture a]\nYWJj\n",
                  "VRSkin2008.skn, ligne 5, champ « a » : nom en double"_cp},
        TCasRefus{"[skin]\nversion=1\n[skin]\n", "VRSkin2008.skn, ligne 3, champ « skin » : section en double ou hors de place"_cp},
        TCasRefus{"[skin\n", "VRSkin2008.skn, ligne 1, champ « [skin » : section mal formée"_cp},
        TCasRefus{"# nothing\n", "VRSkin2008.skn, ligne 1, champ « version » : section [skin] absente"_cp}));

TEST(FichierSkin, LeSkinCompileSeRelitEtNommeSesDescriptionsSansEgardALaCasse) {
  QFile f(":/skin/VRSkin2008.skn");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  TContenuSkin contenu;
  String erreur;
  // Reading checks the text only; ChargerContenu below then has to accept the result as a usable
  // skin.
  ASSERT_TRUE(LireContenuSkin(f.readAll(), kNomFichierSkin, contenu, erreur)) << erreur;
  TSVbsSkinData skin;
  ASSERT_TRUE(skin.ChargerContenu(contenu, kNomFichierSkin, erreur)) << erreur;
  // IndiceDescription gives -1 for an unknown name, so the index is asserted before Description is
  // called with it.
  for (const char* nom : {"button", "vscrollbar", "hscrollbar", "gauge", "puce", "edit", "combobox"}) {
    const int i = skin.IndiceDescription(nom);
    ASSERT_GE(i, 0) << nom;
    EXPECT_FALSE(skin.ImageDescription(*skin.Description(i)).isNull()) << nom;
  }
  EXPECT_EQ(skin.IndiceDescription("PUCE"), skin.IndiceDescription("puce"));
  EXPECT_EQ(skin.Description(skin.IndiceDescription("puce"))->Puce, (TRectangleSkin{0, 0, 8, 8}));
  EXPECT_EQ(skin.IndiceDescription("absent"), -1);
}

// Gives each test its own temporary folder, removed with its files when the fixture is destroyed.
class ChargementSkin : public ::testing::Test {
 protected:
  QTemporaryDir dossier;
  // Writes the text under the skin's usual file name and returns the path. Each call replaces the
  // previous file, and the QFile closes on return, so the data is on disk before the caller loads
  // it.
  String Ecrire(const QByteArray& texte) {
    const QString chemin = dossier.filePath(kNomFichierSkin);
    QFile f(chemin);
    f.open(QIODevice::WriteOnly);
    f.write(texte);
    return chemin.toStdString();
  }
};

TEST_F(ChargementSkin, UnFichierMalFormeOuAbsentDonneLeSkinCompileEtUnMessage) {
  TSVbsSkinData skin;
  String erreur;
  // A skin of one description, then a bad file: nothing of the bad file, the compiled-in skin.
  const String bon = Ecrire("[skin]\nversion=1\n[description seule]\nkind=x\n");
  // A valid file replaces the whole skin: one description remains and the compiled-in ones are
  // gone, which gives the fallback below something to restore.
  ASSERT_TRUE(skin.ChargerFichier(bon, erreur)) << erreur;
  EXPECT_EQ(skin.Descriptions().size(), 1u);
  const String mauvais = Ecrire("[skin]\nversion=1\n[description seule]\nkind=x\nhot=1\n");
  EXPECT_FALSE(skin.ChargerFichier(mauvais, erreur));
  EXPECT_EQ(erreur, mauvais + ", ligne 5, champ \xAB hot \xBB : valeur incorrecte");
  // Both files name this description, so its absence shows that neither the earlier skin nor the
  // valid start of the bad file was kept.
  EXPECT_EQ(skin.IndiceDescription("seule"), -1);
  EXPECT_GE(skin.IndiceDescription("button"), 0);
  // A picture that is no PNG.
  EXPECT_FALSE(skin.ChargerFichier(Ecrire("[skin]\nversion=1\n[picture p]\nYWJj\n"), erreur));
  // YWJj is valid base64 for "abc", so the text reads well and the failure comes later, when the
  // bytes are decoded as an image.
  EXPECT_NE(erreur.find("image \xAB p \xBB : PNG illisible"), String::npos) << erreur;
  EXPECT_GE(skin.IndiceDescription("button"), 0);
  EXPECT_FALSE(skin.ChargerFichier(dossier.filePath("absent.skn").toStdString(), erreur));
  // A file that cannot be opened has no line or field to name; the search leaves out the folder in
  // front of the name.
  EXPECT_NE(erreur.find("absent.skn : fichier introuvable ou illisible"), String::npos) << erreur;
  EXPECT_GE(skin.IndiceDescription("button"), 0);
}

}  // namespace
