/*
 * Decodes the pictures of a skin, keeps them in step with a colour set, and offers the small
 * drawing helpers the skinned controls use. Both loaders end in ChargerContenu, which replaces
 * descriptions, pictures and names together and forgets the colour sets. The first set given after
 * a load only declares the colours the pictures are already in and takes reference copies. A later
 * set starts again from those copies. Named pictures must therefore be added before that first
 * set, or the references will lack them.
 */
#include "ui/skin/SkinData.h"

#include <QFile>
#include <QPainter>
#include <QWidget>

#include "platform/rtl/Format.h"
#include "platform/ui/Images.h"
#include "platform/ui/Polices.h"
#include "ui/skin/Recoloration.h"

namespace {

// The cast matters for accented Cp1252 letters: where char is signed they are negative, and
// toupper is undefined for such values.
String Majuscules(String s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool MemesNoms(const String& a, const String& b) { return Majuscules(a) == Majuscules(b); }

TPoliceSkin PoliceDe(bool gras, TColor couleur) {
  TPoliceSkin p;
  p.Gras = gras;
  p.Couleur = couleur;
  return p;
}

}  // namespace

QImage RendreTransparente(const QImage& image, TColor transparente) {
  // The format must not be premultiplied: that would reduce a pixel of alpha 0 to plain black and
  // lose the colour bytes kept here.
  QImage resultat = image.convertToFormat(QImage::Format_ARGB32);
  // The swap puts the colour in QRgb's byte order. The mask drops the alpha, so a pixel matches on
  // its colour alone, and the key can be written back as a transparent pixel: 0xFFFF00FF becomes
  // 0x00FF00FF.
  const QRgb cle = QRgb(TUtilitairesCouleur::PermuterRougeBleu(transparente)) & 0xFFFFFF;
  for (int y = 0; y < resultat.height(); ++y) {
    auto* ligne = reinterpret_cast<QRgb*>(resultat.scanLine(y));
    for (int x = 0; x < resultat.width(); ++x)
      if ((ligne[x] & 0xFFFFFF) == cle) ligne[x] = cle;
  }
  return resultat;
}

QFont TPoliceSkin::VersQFont() const {
  QFont f = PoliceEcran(Nom, Taille, Gras, Italique);
  f.setUnderline(Souligne);
  f.setStrikeOut(Barre);
  return f;
}

TSVbsSkinData::TSVbsSkinData() {
  // Fonts 0 to 6 exist from the start: 3 is bold white, 5 bold black, 6 bold in the default text
  // colour, the others plain black. Police makes those from 7 on when asked.
  polices_ = {PoliceDe(false, 0),          PoliceDe(false, 0), PoliceDe(false, 0), PoliceDe(true, 0xFFFFFF),
              PoliceDe(false, 0),          PoliceDe(true, 0),  PoliceDe(true, kCouleurTextePolice)};
}

TSVbsSkinData::~TSVbsSkinData() = default;

bool TSVbsSkinData::ChargerFichier(const String& chemin, String& erreur) {
  QFile fichier(QString::fromStdString(Cp1252VersUtf8(chemin)));
  TContenuSkin contenu;
  if (!fichier.open(QIODevice::ReadOnly)) {
    erreur = Format("%s : fichier introuvable ou illisible", {chemin});
  } else if (LireContenuSkin(fichier.readAll(), chemin, contenu, erreur) &&
             ChargerContenu(contenu, chemin, erreur)) {
    return true;
  }
  // Reached by each kind of failure. ChargerDefaut has its own error string, so the message
  // already in `erreur` survives for the caller.
  ChargerDefaut();
  return false;
}

void TSVbsSkinData::ChargerDefaut() {
  QFile fichier(":/skin/VRSkin2008.skn");
  TContenuSkin contenu;
  String erreur;
  fichier.open(QIODevice::ReadOnly);
  // The compiled-in skin is checked by the tests; it cannot fail here.
  if (LireContenuSkin(fichier.readAll(), kNomFichierSkin, contenu, erreur)) ChargerContenu(contenu, kNomFichierSkin, erreur);
}

bool TSVbsSkinData::ChargerContenu(const TContenuSkin& contenu, const String& nomFichier, String& erreur) {
  // Everything is decoded into local lists first. A bad picture returns before any member is
  // touched, which is what lets ChargerFichier promise that nothing of a bad file stays.
  std::vector<QImage> images;
  std::vector<String> noms;
  for (const TImageSkin& i : contenu.Images) {
    QImage image;
    if (!image.loadFromData(i.Png, "PNG")) {
      erreur = Format("%s, image \xAB %s \xBB : PNG illisible", {nomFichier, i.Nom});
      return false;
    }
    // RGB32 has no alpha, so the skin file's own pictures are opaque, unlike the named ones.
    images.push_back(image.convertToFormat(QImage::Format_RGB32));
    noms.push_back(i.Nom);
  }
  descriptions_ = contenu.Descriptions;
  images_ = std::move(images);
  // Names and pictures share their index: IndiceImage searches one list and its result is used in
  // the other.
  nomsImages_ = std::move(noms);
  // A new skin's pictures are in the reference colours again.
  jeu_ = base_ = TJeuxCouleurs();
  referencesImages_.clear();
  referencesNommees_.clear();
  return true;
}

int TSVbsSkinData::IndiceDescription(const String& nom) const {
  for (std::size_t i = 0; i < descriptions_.size(); ++i)
    if (MemesNoms(descriptions_[i].Nom, nom)) return int(i);
  return -1;
}

// The -1 of IndiceDescription may be passed straight in and gives null. The pointer looks into the
// list, so it does not outlive the next load.
const TDescriptionSkin* TSVbsSkinData::Description(int indice) const {
  return indice >= 0 && std::size_t(indice) < descriptions_.size() ? &descriptions_[std::size_t(indice)] : nullptr;
}

int TSVbsSkinData::IndiceImage(const String& nom) const {
  for (std::size_t i = 0; i < nomsImages_.size(); ++i)
    if (MemesNoms(nomsImages_[i], nom)) return int(i);
  return -1;
}

QImage TSVbsSkinData::ImageDescription(const TDescriptionSkin& description) const {
  const int i = IndiceImage(description.Image);
  return i < 0 ? QImage() : images_[std::size_t(i)];
}

TPoliceSkin& TSVbsSkinData::Police(int numero) {
  numero = std::clamp(numero, 0, 127);
  // Asking a fresh table for font 9 makes 7, 8 and 9. Growing can move the table, so a reference
  // from an earlier call should not be kept across another.
  while (polices_.size() <= std::size_t(numero)) polices_.push_back(TPoliceSkin{"Arial", 8, false, false, false, false,
                                                                                 kCouleurTextePolice});
  return polices_[std::size_t(numero)];
}

void TSVbsSkinData::AjouterImage(const QImage& image, const String& nom) {
  // No check for a name already present: both stay, and ImageParNom finds the first.
  imagesNommees_.emplace_back(nom, RendreTransparente(image, 0xFF00FF));
}

const QImage* TSVbsSkinData::ImageParNom(const String& nom) const {
  for (const auto& [n, image] : imagesNommees_)
    if (MemesNoms(n, nom)) return &image;
  return nullptr;
}

bool TSVbsSkinData::EstMasque(const String& nom) {
  const String m = Majuscules(nom);
  // The marks count anywhere in the name, so "Merci_2" is a mask as well as "ci_ok".
  return m.find("MASK") != String::npos || m.find("CI_") != String::npos;
}

void TSVbsSkinData::SetSkinJeuxCouleurs(const TJeuxCouleurs& jeu) {
  // No pixel changes on this path: the set is taken as a statement of the present colours.
  if (jeu_.EstVide()) {
    jeu_ = base_ = jeu;
    referencesImages_ = images_;
    referencesNommees_ = imagesNommees_;
    return;
  }
  // Going from set A to B and then to C recolours A to C, never B to C, because base_ stays at A
  // and the pictures are restored first.
  images_ = referencesImages_;
  imagesNommees_ = referencesNommees_;
  RecolorerImages(base_, jeu);
  jeu_ = jeu;
}

bool TSVbsSkinData::RecolorerImages(const TJeuxCouleurs& de, const TJeuxCouleurs& vers) {
  TBitmapChangeColor changement;
  for (int i = 6; i >= 0; --i) changement.AjouterCouple(de.Couleurs[std::size_t(i)], vers.Couleurs[std::size_t(i)]);
  // Greys are normally left alone. When the target's colour 6 is itself a grey, they take part in
  // the change.
  if (TUtilitairesCouleur::EstGris(vers.Couleurs[6])) changement.IgnorerGris = false;
  // Below, Appliquer stands to the left of && so that it still runs for the later pictures once
  // one has failed.
  bool tout = true;
  // An empty picture is skipped, not taken as a failure: it would leave
  // every later picture in the old colours.
  for (std::size_t i = 0; i < images_.size(); ++i)
    if (!EstMasque(nomsImages_[i]) && !images_[i].isNull()) tout = changement.Appliquer(images_[i]) && tout;
  for (auto& [nom, image] : imagesNommees_)
    if (!image.isNull()) tout = changement.Appliquer(image) && tout;
  return tout;
}

bool TSVbsSkinData::RecolorerImage(QImage& image, TColor source, TColor cible) {
  TBitmapChangeColor changement;
  changement.AjouterCouple(source, cible);
  return changement.Appliquer(image);
}

bool TSVbsSkinData::RecolorerImage(std::vector<QImage>& images, TColor source, TColor cible) {
  TBitmapChangeColor changement;
  changement.AjouterCouple(source, cible);
  bool tout = true;
  // An empty picture makes the answer false, yet the others are still recoloured.
  for (QImage& image : images) tout = changement.Appliquer(image) && tout;
  return tout;
}

QImage DessinerSurFond(const QImage& image, TColor fond) {
  QImage resultat(image.size(), QImage::Format_ARGB32);
  resultat.fill(CouleurQt(fond));
  {
    // The inner block ends the painter before the image is read again.
    QPainter p(&resultat);
    p.drawImage(0, 0, image);
  }
  // Pixels of the picture that already had the ground colour become transparent too;
  // half-transparent ones stay as their blend with it.
  return RendreTransparente(resultat, fond);
}

void EcrireTexteSurImage(QImage& image, const QString& texte, const String& police, int taille, TColor couleur,
                         bool gras) {
  if (image.isNull()) return;
  QPainter p(&image);
  p.setFont(PoliceEcran(police, taille, gras));
  p.setPen(CouleurQt(couleur));
  const QFontMetrics m(p.font());
  const int l = m.horizontalAdvance(texte), h = m.height();
  // drawText takes the baseline, hence the ascent. In a picture 20 high, text of height 14 and
  // ascent 11 has its top at 10 - 7 = 3 and its baseline at 14.
  p.drawText(image.width() / 2 - l / 2, image.height() / 2 - h / 2 + m.ascent(), texte);
}

QFont PoliceSkinDefaut() { return PoliceEcran("Arial", 8); }

void AppliquerPoliceSkin(QWidget& controle, const TPoliceSkin& police) {
  const QFont f = police.VersQFont();
  // Setting a font or palette makes Qt send change events, so it is done only on a difference. For
  // the colours, WindowText is tested on behalf of all three roles.
  if (controle.font() != f) controle.setFont(f);
  QPalette p = controle.palette();
  const QColor c = CouleurQt(police.Couleur);
  if (p.color(QPalette::WindowText) != c) {
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::ButtonText, c);
    controle.setPalette(p);
  }
}

QImage TTraitementImageEcriture::Traiter() {
  // A missing picture comes back as a 2 x 2 picture, never an error.
  QImage image = ChargerImage(NomImage).convertToFormat(QImage::Format_ARGB32);
  EcrireTexteSurImage(image, Texte, Police, Taille, Couleur, Gras);
  return image;
}
