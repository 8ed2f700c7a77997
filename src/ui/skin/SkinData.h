#pragma once
// One loaded skin: the control descriptions and pictures of our skin file,
// the colour set in which the skinned controls are drawn, a numbered table
// of fonts and a list of named pictures. Giving a new colour set recolours
// every picture from its reference copy (taken when the first set was
// given), so that changing sets any number of times never accumulates
// error. Masks (names holding "MASK" or "CI_", any case) never change.
#include <QFont>
#include <QImage>

#include <memory>
#include <vector>

#include "platform/rtl/Chaine.h"
#include "ui/skin/FichierSkin.h"
#include "ui/skin/JeuxCouleurs.h"

// A font of the skinned controls: face, size in points, style and colour.
struct TPoliceSkin {
  String Nom = "Arial";
  int Taille = 8;
  bool Gras = false, Italique = false, Souligne = false, Barre = false;
  TColor Couleur = 0;
  QFont VersQFont() const;
  bool operator==(const TPoliceSkin&) const = default;
};

// The font's default colour (the window text colour).
inline constexpr TColor kCouleurTextePolice = TColor(0xFF000008);

class TSVbsSkinData {
 public:
  TSVbsSkinData();
  ~TSVbsSkinData();
  TSVbsSkinData(const TSVbsSkinData&) = delete;
  TSVbsSkinData& operator=(const TSVbsSkinData&) = delete;

  // Loads the skin file; on any failure (missing file, malformed content,
  // unreadable picture) the compiled-in skin is loaded, the message is left
  // in `erreur` and false answered. Nothing read from a bad file is kept.
  bool ChargerFichier(const String& chemin, String& erreur);
  // The compiled-in skin.
  void ChargerDefaut();
  // Takes a content read from a file; false with the message when one of
  // its pictures is not a readable PNG (then nothing changes).
  bool ChargerContenu(const TContenuSkin& contenu, const String& nomFichier, String& erreur);
  // No descriptions: nothing loaded.
  bool Vide() const { return descriptions_.empty(); }

  // Descriptions and pictures of the skin file (names without regard to case).
  int IndiceDescription(const String& nom) const;
  const TDescriptionSkin* Description(int indice) const;
  const std::vector<TDescriptionSkin>& Descriptions() const { return descriptions_; }
  int IndiceImage(const String& nom) const;
  const std::vector<QImage>& Images() const { return images_; }
  const std::vector<String>& NomsImages() const { return nomsImages_; }
  // The picture a description names, or an empty image.
  QImage ImageDescription(const TDescriptionSkin& description) const;

  const TJeuxCouleurs& SkinJeuxCouleurs() const { return jeu_; }
  void SetSkinJeuxCouleurs(const TJeuxCouleurs& jeu);
  // Colour i of the set applied.
  TColor Couleur(int i) const { return jeu_.Couleurs[std::size_t(i)]; }

  // Font n (0 to 127); a missing one, and every missing one before it, is
  // made with the default font.
  TPoliceSkin& Police(int numero);

  // Takes the picture, transparent on fuchsia, under that name. Named
  // pictures are added before the first colour set is given.
  void AjouterImage(const QImage& image, const String& nom);
  // The named picture, or null.
  const QImage* ImageParNom(const String& nom) const;

  // Recolours along the one pair (greys left); false for an empty picture.
  static bool RecolorerImage(QImage& image, TColor source, TColor cible);
  static bool RecolorerImage(std::vector<QImage>& images, TColor source, TColor cible);

  // Whether the name, upper-cased, marks a mask.
  static bool EstMasque(const String& nom);

 private:
  bool RecolorerImages(const TJeuxCouleurs& de, const TJeuxCouleurs& vers);
  std::vector<TDescriptionSkin> descriptions_;
  std::vector<QImage> images_;
  std::vector<String> nomsImages_;
  TJeuxCouleurs jeu_, base_;
  std::vector<QImage> referencesImages_;
  std::vector<std::pair<String, QImage>> imagesNommees_, referencesNommees_;
  std::vector<TPoliceSkin> polices_;
};

// Pictures as the screens draw them.
// The picture with the pixels of the colour transparent (alpha 0), their
// colour bytes kept, so that recolouring still sees the transparent colour.
QImage RendreTransparente(const QImage& image, TColor transparente);
// The picture on a ground of the colour, transparent on it.
QImage DessinerSurFond(const QImage& image, TColor fond);
// Writes the text centred on the picture.
void EcrireTexteSurImage(QImage& image, const QString& texte, const String& police, int taille, TColor couleur,
                         bool gras = false);
// "Arial" 8 regular: the font the skinned controls start with.
QFont PoliceSkinDefaut();
// Gives the widget the skin font's face, size, style and colour where they differ.
class QWidget;
void AppliquerPoliceSkin(QWidget& controle, const TPoliceSkin& police);

// An image treatment: makes a new picture (the caller keeps it).
class TTraitementImage {
 public:
  virtual ~TTraitementImage() = default;
  virtual QImage Traiter() = 0;
};

// The project's picture of a name with a text written centred on it.
class TTraitementImageEcriture : public TTraitementImage {
 public:
  String NomImage;
  QString Texte;
  String Police = "Arial";
  int Taille = 8;
  TColor Couleur = 0;
  bool Gras = false;
  QImage Traiter() override;
};
