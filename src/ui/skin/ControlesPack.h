#pragma once
// Our stand-ins for the skin pack's controls and their wrappers. A pack
// control carries its skin as its own property and reads, from that skin,
// the description named by its `SkinDataName` (once, until the skin
// changes: position -1 means not read yet, or not found); it draws its
// pictures from the description by the description's resize mode. A
// control whose skin lacks the description draws its plain look and traces
// one line. The wrapper adds the skin binding (a pack control's binding, so
// that its window's skin reaches it) and, where the control has a
// description, a window region with rounded or stepped corners.
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "platform/rtl/Chaine.h"
#include "platform/ui/Couleurs.h"
#include "ui/skin/FichierSkin.h"
#include "ui/skin/Skinnable.h"

class TSVbsSkinData;
class QPainter;

// Draws the rectangle `source` of the picture into `cible` by the resize
// mode: 0 stretches the whole, 1 keeps the corners given by the corner
// points and stretches the edges and middle (nine parts), 2 keeps the
// left and right parts and stretches the middle across, 3 keeps the top
// and bottom parts and stretches the middle down. The corner points are
// in the picture's coordinates, relative to the description's normal
// rectangle.
void DessinerRetaille(QPainter& peintre, const QImage& image, const QRect& source, const QRect& cible,
                      const TDescriptionSkin& description);
// The client rectangle of the description for a control of that size (the
// description's, its right and bottom moved with the size).
QRect ClientPourTaille(const TDescriptionSkin& description, QSize taille);

class TControleSkinPack : public QWidget, public ISVSkinnable, public ISkinPack {
 public:
  TControleSkinPack(QWidget* parent, const String& nomDescription);
  ~TControleSkinPack() override;

  TSVCustomSkinnable& SVSkinInformations() override { return liaison_; }
  TSVbsSkinData* SkinPack() const override { return skin_; }
  void SetSkinPack(TSVbsSkinData* skin) override;

  const String& SkinDataName() const { return nomDescription_; }
  void SetSkinDataName(const String& nom);
  // The description, read on demand; null when the skin has none.
  const TDescriptionSkin* Description();
  int IndiceDescription() const { return indice_; }
  // The description's picture (empty without).
  QImage ImageSkin();
  // Whether the control has a skinned look now.
  bool Skinne() { return Description() != nullptr; }

  // Region kind of the skinned control: 0 rounded corners, 1 corners cut in
  // steps, -1 none.
  int GenreRegion = -1;

 protected:
  // After the description was read (the control takes what it keeps of it).
  virtual void DescriptionLue(const TDescriptionSkin&) {}
  // The skin or the description changed: the description will be read again.
  virtual void Oublier();
  void paintEvent(QPaintEvent* evenement) override;
  void resizeEvent(QResizeEvent* evenement) override;
  // The painting, once the skin lookup ran.
  virtual void Peindre(QPainter& peintre) = 0;
  void MettreAJourRegion();

 private:
  TSVBSCustomSkinnable liaison_;
  TSVbsSkinData* skin_ = nullptr;
  String nomDescription_;
  int indice_ = -1;
  bool lu_ = false, trace_ = false;
};

// The progress gauge: minimum, maximum, position, an optional text (the
// count or the percentage) and a bar colour. The bar colour of the skin's
// picture is found once; the gauge recolours its own copy of the picture
// to `SVCouleur`, so that the skin's picture, shared by other gauges, is
// never changed.
class TSVbsSkinGauge : public TControleSkinPack {
 public:
  explicit TSVbsSkinGauge(QWidget* parent = nullptr);

  int MinValue() const { return min_; }
  int MaxValue() const { return max_; }
  int Value() const { return valeur_; }
  void SetMinValue(int v);
  void SetMaxValue(int v);
  void SetValue(int v);
  bool ShowProgressText() const { return texte_; }
  void SetShowProgressText(bool v);
  bool ShowPercent() const { return pourcentage_; }
  void SetShowPercent(bool v);
  // The text shown with ShowProgressText.
  const QString& ProgressText() const { return progressText_; }
  void SetProgressText(const QString& v);
  // What the gauge writes now (empty when nothing).
  QString TexteAffiche() const;

  TColor SVCouleur() const { return couleur_; }
  void SetSVCouleur(TColor v);
  // The gauge's own picture (empty before the first reading).
  const QImage& Copie() const { return copie_; }
  TColor CouleurBarreSkin() const { return couleurSkin_; }

 protected:
  void DescriptionLue(const TDescriptionSkin& description) override;
  void Peindre(QPainter& peintre) override;

 private:
  int min_ = 0, max_ = 100, valeur_ = 0;
  bool texte_ = false, pourcentage_ = false;
  QString progressText_;
  TColor couleur_ = 0x33FF33;
  QImage copie_;
  bool copieFaite_ = false;
  TColor couleurSkin_ = 0;
};

enum class TScrollBarKind : std::uint8_t { sbHorizontal, sbVertical };

// The scroll bar: two arrows, a track and a thumb whose length shows the
// page. The position stays within Min .. Max - PageSize + 1 (Max with no
// page). OnChange runs when the user moves the position (arrows, track,
// thumb), not when the program sets it. A skinned bar draws the
// description's normal picture by its resize mode (our skin's bars keep
// their arrows whole at the ends and stretch the track between them) and
// the client rectangle as the thumb, stretched along the bar with its ends
// kept. While disabled it draws the description's disabled picture
// stretched along the bar (modes 2 and 3), its ends kept.
class TSVbsSkinScrollBar : public TControleSkinPack {
 public:
  explicit TSVbsSkinScrollBar(QWidget* parent = nullptr, TScrollBarKind genre = TScrollBarKind::sbVertical);

  TScrollBarKind Kind() const { return genre_; }
  void SetKind(TScrollBarKind v);
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  int PageSize() const { return page_; }
  void SetRange(int min, int max, int page, int position);
  void SetPosition(int v);
  int SmallChange = 1;
  int LargeChange = 1;
  std::function<void(TSVbsSkinScrollBar&)> OnChange;

  // The parts on screen: the two arrows, the track and the thumb.
  QRect FlecheDebut() const;
  QRect FlecheFin() const;
  QRect Piste() const;
  QRect Curseur() const;

 protected:
  void DescriptionLue(const TDescriptionSkin& description) override;
  void Peindre(QPainter& peintre) override;
  void mousePressEvent(QMouseEvent* evenement) override;
  void mouseMoveEvent(QMouseEvent* evenement) override;
  void mouseReleaseEvent(QMouseEvent* evenement) override;
  void wheelEvent(QWheelEvent* evenement) override;
  void changeEvent(QEvent* evenement) override;

 private:
  int Epaisseur() const;
  int Dernier() const;  // the greatest position
  void Deplacer(int position);
  TScrollBarKind genre_;
  int min_ = 0, max_ = 100, position_ = 0, page_ = 0;
  QRect inactif_;
  QPoint prise_;
  int positionPrise_ = 0;
  bool glisse_ = false;
};
