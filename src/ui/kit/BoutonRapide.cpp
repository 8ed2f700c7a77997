/*
 * Implements a speed button whose picture strip is cut into one image per state, kept in a cache
 * shared by the glyphs. ImageEtat takes an image from the cache when a state is first painted and
 * keeps its index; Invalider gives the indexes back and has to accompany a change of strip, glyph
 * count or transparent colour. The mouse routines move the button through its states, SetDown and
 * the group notices release the other buttons of a group, and paintEvent draws what Disposer has
 * placed.
 */
#include "ui/kit/BoutonRapide.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/ui/DessinTexte.h"
#include "platform/ui/ProtectionQt.h"
#include "ui/kit/FormeKit.h"
#include "ui/kit/Panneaux.h"
#include "ui/kit/PiecesKit.h"

namespace {

// One list per image size; a slot holds one image and the number of glyphs
// that use it. A freed slot is reused; a list with no slot in use goes, and
// the cache goes with its last list.
struct TListeGlyphes {
  // Both vectors have the same length and are indexed by slot. They do not shrink while the list
  // lives, so a slot number stays good.
  std::vector<QImage> images;
  // Zero marks a slot free for reuse.
  std::vector<int> usages;
  // The number of slots whose usage is above zero; at zero the list is dropped.
  std::size_t utilises = 0;
};

using TCleImage = std::tuple<qint64, std::uint32_t, int, int>;  // strip, colour, count, state

// The maps move together: an index in "places" has its key in "cleDe", and that key leads to the
// same place through "parCle". Prendre adds to the three and Rendre removes from the three.
struct TCache {
  std::map<std::pair<int, int>, TListeGlyphes> listes;
  std::map<TCleImage, std::pair<std::pair<int, int>, int>> parCle;
  std::map<int, TCleImage> cleDe;  // global index -> key
  std::map<int, std::pair<std::pair<int, int>, int>> places;
  // Indexes are not reused while the cache lives. They restart at 0 with a new cache, when no
  // glyph holds an old one.
  int prochain = 0;
};

// The pointer is null as long as no image is in use, which is what Existe reports.
std::unique_ptr<TCache>& Cache() {
  static std::unique_ptr<TCache> cache;
  return cache;
}

// Gives the index of the image for this key and counts one more user. The image is made by
// "fabrique" only when the key is not cached yet, and each call needs one Rendre in return.
int Prendre(const TCleImage& cle, QSize taille, const std::function<QImage()>& fabrique) {
  auto& cache = Cache();
  if (!cache) cache = std::make_unique<TCache>();
  // A known key gets back the index already given out, so several glyphs can hold the same index.
  if (auto it = cache->parCle.find(cle); it != cache->parCle.end()) {
    auto& liste = cache->listes[it->second.first];
    ++liste.usages[it->second.second];
    for (auto& [index, place] : cache->places)
      if (place == it->second) return index;
  }
  const std::pair<int, int> dimension{taille.width(), taille.height()};
  TListeGlyphes& liste = cache->listes[dimension];
  // The first free slot is taken before the list is made longer.
  int slot = -1;
  for (std::size_t i = 0; i < liste.usages.size(); ++i)
    if (liste.usages[i] == 0) {
      slot = int(i);
      break;
    }
  if (slot < 0) {
    slot = int(liste.images.size());
    liste.images.emplace_back();
    liste.usages.push_back(0);
  }
  liste.images[slot] = fabrique();
  liste.usages[slot] = 1;
  ++liste.utilises;
  const int index = cache->prochain++;
  cache->parCle[cle] = {dimension, slot};
  cache->cleDe[index] = cle;
  cache->places[index] = {dimension, slot};
  return index;
}

// Drops one user of the image. A negative index, as in a glyph that holds nothing, or an unknown
// one is ignored.
void Rendre(int index) {
  auto& cache = Cache();
  if (!cache || index < 0) return;
  auto place = cache->places.find(index);
  if (place == cache->places.end()) return;
  // These are copies, because "dimension" is still needed after the entry it came from has been
  // erased.
  const auto [dimension, slot] = place->second;
  TListeGlyphes& liste = cache->listes[dimension];
  if (--liste.usages[slot] > 0) return;
  // The pixels are freed but the slot stays, so that the slots after it keep their numbers.
  liste.images[slot] = QImage();
  --liste.utilises;
  cache->parCle.erase(cache->cleDe[index]);
  cache->cleDe.erase(index);
  cache->places.erase(place);
  if (liste.utilises == 0) cache->listes.erase(dimension);
  if (cache->listes.empty()) cache.reset();
}

// The index must be in use, or the lookup fails. The reference holds only until the cache next
// changes, so ImageEtat returns a copy of the image.
const QImage& ImageDe(int index) {
  auto& cache = Cache();
  const auto& place = cache->places.at(index);
  return cache->listes.at(place.first).images[place.second];
}

// The alpha is forced to opaque so that the value can be compared with pixels treated the same
// way.
QRgb Rgb(TColor couleur) { return CouleurQt(couleur).rgb() | 0xFF000000u; }

}  // namespace

bool TGlyphCache::Existe() { return Cache() != nullptr; }

std::size_t TGlyphCache::NombreImages() {
  std::size_t n = 0;
  if (Cache())
    for (const auto& [d, liste] : Cache()->listes) n += liste.utilises;
  return n;
}

std::size_t TGlyphCache::NombreListes() { return Cache() ? Cache()->listes.size() : 0; }

TButtonGlyph::~TButtonGlyph() { Invalider(); }

// The count is deduced when the width is a multiple of the height: 64 by 16 gives 4 glyphs. A
// strip of 80 by 16 would give 5, and one of 40 by 16 is no multiple; both leave NumGlyphs as it
// was.
void TButtonGlyph::SetGlyph(const QImage& strip) {
  Invalider();
  strip_ = strip;
  if (!strip_.isNull() && strip_.height() > 0 && strip_.width() % strip_.height() == 0) {
    const int rapport = strip_.width() / strip_.height();
    if (rapport >= 1 && rapport < 5) NumGlyphs = rapport;
  }
}

// Setting -1 after the return makes a second call harmless and has ImageEtat fetch the image anew.
void TButtonGlyph::Invalider() {
  for (int& i : index_) {
    Rendre(i);
    i = -1;
  }
}

QSize TButtonGlyph::TailleImage() const {
  if (strip_.isNull()) return {};
  return QSize(strip_.width() / std::max(1, NumGlyphs), strip_.height());
}

// Gives the image of a state, taken from the cache the first time and found by its index
// afterwards. Without a strip the result is a null image.
QImage TButtonGlyph::ImageEtat(TZytButtonState etat) {
  if (strip_.isNull()) return {};
  int& index = index_[etat];
  if (index < 0) {
    const QSize taille = TailleImage();
    const QRgb transparente = Rgb(TransparentColor);
    // The strip holds up, disabled, down, exclusive; a missing one is image
    // 0, and so is the down image with fewer than 3.
    int source = etat;
    // With 2 glyphs, disabled uses image 1 while down and exclusive use image 0; with 3, only
    // exclusive falls back to image 0.
    if (source >= NumGlyphs || (etat == bsDown && NumGlyphs < 3)) source = 0;
    const QImage morceau = strip_.copy(source * taille.width(), 0, taille.width(), taille.height());
    // The state is part of the key because one piece of the strip can give different images: a
    // single glyph is drawn plain when up and embossed when disabled. The strip's cacheKey lets
    // glyphs that share one QImage share the results.
    const TCleImage cle{strip_.cacheKey(), std::uint32_t(TransparentColor), NumGlyphs, int(etat)};
    index = Prendre(cle, taille, [&] {
      // Three cases follow: a disabled state with a single glyph is embossed, a disabled state
      // with its own image is recoloured, and the rest only lose their transparent colour.
      if (etat != bsDisabled || source != int(bsDisabled)) {
        if (etat == bsDisabled && NumGlyphs == 1) {
          // Embossed monochrome: the shape in the highlight colour one pixel
          // right and down, under the shape in the shadow colour.
          QImage relief(taille, QImage::Format_ARGB32);
          relief.fill(0);
          const QImage forme = ImageTransparente(morceau, TransparentColor);
          // The shadow pass comes second and covers the highlight where they overlap, so that only
          // a light rim shows at the lower right.
          for (int passe = 0; passe < 2; ++passe) {
            const QRgb couleur = Rgb(passe == 0 ? clBtnHighlight : clBtnShadow);
            const int d = passe == 0 ? 1 : 0;
            for (int y = 0; y < taille.height(); ++y)
              for (int x = 0; x < taille.width(); ++x)
                if (qAlpha(forme.pixel(x, y)) && x + d < taille.width() && y + d < taille.height())
                  relief.setPixel(x + d, y + d, couleur);
          }
          return relief;
        }
        return ImageTransparente(morceau, TransparentColor);
      }
      // A supplied disabled image: white to highlight, grey to shadow, the
      // transparent colour to the button face.
      QImage image = morceau.convertToFormat(QImage::Format_ARGB32);
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
          // The alpha is forced here as in Rgb, since a difference in alpha alone would make the
          // comparisons fail. Pixels of another colour stay as they are.
          const QRgb p = image.pixel(x, y) | 0xFF000000u;
          if (p == 0xFFFFFFFFu)
            image.setPixel(x, y, Rgb(clBtnHighlight));
          else if (p == 0xFF808080u)
            image.setPixel(x, y, Rgb(clBtnShadow));
          else if (p == transparente)
            image.setPixel(x, y, Rgb(clBtnFace));
        }
      return image;
    });
  }
  return ImageDe(index);
}

// The mouse routines do not call those of QAbstractButton, so a mouse click emits no clicked
// signal and Click runs once for it, from mouseReleaseEvent.
TZytSpeedButton::TZytSpeedButton(QWidget* parent) : QAbstractButton(parent) {
  resize(23, 22);
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
  // The key routine's click (Enter, Escape, accelerator) ends here.
  connect(this, &QAbstractButton::clicked, this, [this] { ProtegerQt([this] { Click(); }); });
}

void TZytSpeedButton::SetCaption(const QString& v) {
  if (v == text()) return;
  // QAbstractButton derives the accelerator from the "&" in this text.
  setText(v);
  update();
}

void TZytSpeedButton::SetGlyph(const QImage& strip) {
  glyph_.SetGlyph(strip);
  update();
}

void TZytSpeedButton::SetNumGlyphs(int v) {
  v = std::clamp(v, 1, 4);
  if (v == glyph_.NumGlyphs) return;
  // Images cut for the old count go back to the cache, and the next paint cuts new ones.
  glyph_.Invalider();
  glyph_.NumGlyphs = v;
  update();
}

void TZytSpeedButton::SetGlyphTransparentColor(TColor v) {
  if (v == glyph_.TransparentColor) return;
  glyph_.Invalider();
  glyph_.TransparentColor = v;
  update();
}

// The index runs over caption horizontal, caption vertical, glyph horizontal and glyph vertical. A
// margin of -1 is accepted and laid out as 0.
void TZytSpeedButton::SetMarge(int i, int v) {
  if (v < -1) return;
  Changer(marges_[i], v);
}

void TZytSpeedButton::SetColorBtn(TZytButtonState etat, TColor v) { Changer(couleurs_[etat], v); }

void TZytSpeedButton::SetTransparent(bool v) {
  if (v == transparent_) return;
  transparent_ = v;
  // The attribute tells Qt not to erase the background first. That holds because paintEvent fills
  // the whole button when it is not transparent.
  setAttribute(Qt::WA_OpaquePaintEvent, !v);
  update();
}

// If the button is down when it joins a group, the notice releases the button already down there.
void TZytSpeedButton::SetGroupIndex(int v) {
  if (v == groupIndex_) return;
  groupIndex_ = v;
  NoterGroupe();
}

void TZytSpeedButton::SetAllowAllUp(bool v) {
  if (v == allowAllUp_) return;
  allowAllUp_ = v;
  NoterGroupe();
}

// Outside a group (index 0) a button cannot be put down. In a group, the one that goes down tells
// its siblings, and they release themselves.
void TZytSpeedButton::SetDown(bool v) {
  if (groupIndex_ == 0) v = false;
  if (v == down_) return;
  // A down button stays down unless every button of its group may be up.
  if (down_ && !allowAllUp_) return;
  down_ = v;
  if (v) {
    // Other states are left alone: mouseReleaseEvent sets the state itself after this call, and
    // changeEvent works it out again when the button is enabled.
    if (etat_ == bsUp) etat_ = bsExclusive;
  } else if (etat_ == bsExclusive) {
    etat_ = bsUp;
  }
  update();
  if (v) NoterGroupe();
}

// A group is made of the speed buttons with the same parent and the same index; equal indexes
// under different parents do not meet.
void TZytSpeedButton::NoterGroupe() {
  if (groupIndex_ == 0 || !parentWidget()) return;
  for (QObject* objet : parentWidget()->children())
    if (auto* frere = dynamic_cast<TZytSpeedButton*>(objet); frere && frere != this) frere->RecevoirNoticeGroupe(*this);
}

// The fields are written directly: SetDown would refuse to release the button when the group may
// not be all up.
void TZytSpeedButton::RecevoirNoticeGroupe(TZytSpeedButton& emetteur) {
  if (emetteur.groupIndex_ != groupIndex_) return;
  if (emetteur.down_ && down_) {
    down_ = false;
    etat_ = bsUp;
    update();
  }
  // Copied even when no button is released, so that the whole group follows the same rule.
  allowAllUp_ = emetteur.allowAllUp_;
}

void TZytSpeedButton::ChangerEtat(TZytButtonState etat) {
  if (etat == etat_) return;
  etat_ = etat;
  update();
}

// The modal result is set before the routine runs, so the routine can still replace it.
void TZytSpeedButton::Click() {
  if (TFormeKit* forme = TFormeKit::FormeDe(this)) forme->SetModalResult(ModalResult);
  if (OnClick) {
    // A copy is called, because the routine may free the button or change OnClick while it runs.
    const auto routine = OnClick;
    routine(*this);
  }
}

void TZytSpeedButton::mousePressEvent(QMouseEvent* evenement) {
  ProtegerQt([&] {
    if (evenement->button() != Qt::LeftButton || !isEnabled()) return;
    if (!down_) ChangerEtat(bsDown);
    appuye_ = true;
  });
}

// Dragging out raises a button that is not down and coming back presses it again, since "appuye_"
// lasts until the release. A button held down by its group keeps its look.
void TZytSpeedButton::mouseMoveEvent(QMouseEvent* evenement) {
  ProtegerQt([&] {
    if (!appuye_) return;
    const bool dans = rect().contains(evenement->position().toPoint());
    ChangerEtat(dans ? (down_ ? bsExclusive : bsDown) : (down_ ? bsExclusive : bsUp));
  });
}

void TZytSpeedButton::mouseReleaseEvent(QMouseEvent* evenement) {
  ProtegerQt([&] {
    if (!appuye_ || evenement->button() != Qt::LeftButton) return;
    // Cleared before Click, which may run a loop of its own: moves received there are no longer
    // taken for a drag.
    appuye_ = false;
    const bool dans = rect().contains(evenement->position().toPoint());
    if (groupIndex_ == 0) {
      etat_ = bsUp;
      dedans_ = false;
    } else if (dans) {
      // SetDown may refuse, as for the only down button of a group that cannot be all up, so the
      // state is read from "down_" afterwards.
      SetDown(!down_);
      etat_ = down_ ? bsExclusive : bsUp;
    } else if (down_) {
      etat_ = bsExclusive;
    } else {
      etat_ = bsUp;
    }
    if (flat_) dedans_ = dans;
    update();
    if (dans) {
      // The click may free the button.
      QPointer<TZytSpeedButton> garde(this);
      Click();
      if (!garde) return;
    }
  });
}

// Qt sends this event in place of the second press. "appuye_" therefore stays false, and the
// release that follows runs no second Click.
void TZytSpeedButton::mouseDoubleClickEvent(QMouseEvent*) {
  ProtegerQt([&] {
    if (down_ && OnDblClick) OnDblClick(*this);
  });
}

void TZytSpeedButton::enterEvent(QEnterEvent*) {
  if (flat_ && !dedans_) {
    dedans_ = true;
    update();
  }
}

void TZytSpeedButton::leaveEvent(QEvent*) {
  if (flat_ && dedans_) {
    dedans_ = false;
    update();
  }
}

// Disabling also drops a press under way. Enabling returns to exclusive or up according to
// "down_", which was kept meanwhile.
void TZytSpeedButton::changeEvent(QEvent* evenement) {
  if (evenement->type() == QEvent::EnabledChange) {
    if (!isEnabled()) {
      etat_ = bsDisabled;
      appuye_ = false;
    } else if (etat_ == bsDisabled) {
      etat_ = (down_ && groupIndex_ != 0) ? bsExclusive : bsUp;
    }
    update();
  }
  QAbstractButton::changeEvent(evenement);
}

namespace {

// An odd remainder is rounded up: 16 in 23 starts at 4, and 16 in 22 at 3.
int Centrer(int espace, int taille) { return (espace - taille + 1) / 2; }
int Marge(int m) { return m < 0 ? 0 : m; }

}  // namespace

// Computes the rectangles of the glyph and the caption, a null one for a missing piece. When both
// are aligned on the same side they are set out as one block and pushed there together; otherwise
// each goes to its own side. The work is done from (0, 0) and moved into the zone at the end.
TZytSpeedButton::TDisposition TZytSpeedButton::Disposer(const QRect& zone) const {
  const int W = zone.width(), H = zone.height();
  const QSize tailleGlyphe = glyph_.TailleImage();
  const bool avecGlyphe = !tailleGlyphe.isEmpty();
  const QString texte = text();
  const bool avecTexte = !texte.isEmpty();
  TZytButtonLayout disposition = layout_;
  // Only the left and right layouts are mirrored for right-to-left reading; the alignment sides
  // stay as set.
  if (layoutDirection() == Qt::RightToLeft) {
    if (disposition == blGlyphLeft)
      disposition = blGlyphRight;
    else if (disposition == blGlyphRight)
      disposition = blGlyphLeft;
  }
  const int mCH = Marge(marges_[0]), mCV = Marge(marges_[1]), mGH = Marge(marges_[2]), mGV = Marge(marges_[3]);
  std::uint32_t formats = DT_CALCRECT | (wordWrap_ ? DT_WORDBREAK : DT_SINGLELINE);
  if (captionAlignment_ == 1) formats |= DT_RIGHT;
  if (captionAlignment_ == 2) formats |= DT_CENTER;
  QRect aire(0, 0, W - 2 * mCH, H - 2 * mCV);
  // Measures the caption on a one-pixel image, which merely gives the painter a device, and cuts
  // the size down to the area.
  auto mesurer = [&](const QRect& dans) {
    QImage rien(1, 1, QImage::Format_ARGB32);
    QPainter p(&rien);
    p.setFont(font());
    QRect r = avecTexte ? DessinerTexte(p, QRect(0, 0, std::max(dans.width(), 1), 0), texte, formats) : QRect();
    r.setWidth(std::min(r.width(), dans.width()));
    r.setHeight(std::min(r.height(), dans.height()));
    return r.size();
  };
  QSize tailleTexte = mesurer(aire);
  // On different sides, the glyph takes its room from the caption's area: a margin of 4, a spacing
  // of 4 and a glyph 16 wide leave the caption 24 pixels less.
  if (glyphAlign_ != captionAlign_ && avecGlyphe) {
    const int sp = std::max(spacing_, 0);
    switch (glyphAlign_) {
      case baLeft:
      case baRight:
        aire.setWidth(aire.width() - (mGH + sp + tailleGlyphe.width()));
        break;
      case baTop:
      case baBottom:
        aire.setHeight(aire.height() - (mGV + sp + tailleGlyphe.height()));
        break;
      default:
        break;
    }
    // Measured again only when it no longer fits, so that a wrapped caption breaks at the narrower
    // width.
    if (tailleTexte.width() > aire.width() || tailleTexte.height() > aire.height()) tailleTexte = mesurer(aire);
  }
  QRect glyphe(QPoint(0, 0), avecGlyphe ? tailleGlyphe : QSize(0, 0));
  QRect legende(QPoint(0, 0), avecTexte ? tailleTexte : QSize(0, 0));
  if (glyphAlign_ == captionAlign_) {
    const bool horizontal = disposition == blGlyphLeft || disposition == blGlyphRight;
    const bool centre = disposition == blGlyphCenter;
    const int sp = (!avecTexte || !avecGlyphe) ? 0 : spacing_;
    if (centre) {
      glyphe.moveTo(Centrer(W, glyphe.width()), Centrer(H, glyphe.height()));
      legende.moveTo(Centrer(W, legende.width()), Centrer(H, legende.height()));
    } else {
      const int espace = horizontal ? W : H;
      const int a = horizontal ? glyphe.width() : glyphe.height();
      const int b = horizontal ? legende.width() : legende.height();
      const bool glypheDAbord = disposition == blGlyphLeft || disposition == blGlyphTop;
      int premier, second;
      // A spacing of -1 makes three equal gaps. With 100 pixels, a glyph of 16 and a caption of
      // 48, each gap is 12: the glyph starts at 12 and the caption at 40.
      if (sp == -1) {
        const int d = (espace - a - b) / 3;
        premier = d;
        second = espace - d - (glypheDAbord ? b : a);
      } else {
        // With a fixed spacing of 4 the same pieces form a block of 68, centred at 16, and the
        // caption starts at 36.
        const int bloc = a + sp + b;
        premier = Centrer(espace, bloc);
        second = premier + (glypheDAbord ? a : b) + sp;
      }
      const int posGlyphe = glypheDAbord ? premier : second;
      const int posTexte = glypheDAbord ? second : premier;
      if (horizontal) {
        glyphe.moveTo(posGlyphe, Centrer(H, glyphe.height()));
        legende.moveTo(posTexte, Centrer(H, legende.height()));
      } else {
        glyphe.moveTo(Centrer(W, glyphe.width()), posGlyphe);
        legende.moveTo(Centrer(W, legende.width()), posTexte);
      }
    }
    // Push the block against the common side.
    const QRect bloc = (avecGlyphe ? glyphe : QRect()) | (avecTexte ? legende : QRect());
    auto decaler = [&](int dx, int dy) {
      glyphe.translate(dx, dy);
      legende.translate(dx, dy);
    };
    // Gives the block's leading edge with the margin of the piece that lies there; when both start
    // together, the larger margin counts.
    auto margeDebut = [&](bool h) {
      const int pg = h ? glyphe.left() : glyphe.top();
      const int pt = h ? legende.left() : legende.top();
      const int mg = h ? mGH : mGV, mt = h ? mCH : mCV;
      if (!avecGlyphe) return std::pair{pt, mt};
      if (!avecTexte) return std::pair{pg, mg};
      if (pg == pt) return std::pair{pg, std::max(mg, mt)};
      return pg < pt ? std::pair{pg, mg} : std::pair{pt, mt};
    };
    // The same for the far edge. QRect's right and bottom are the last pixels inside, hence the +
    // 1 in the shifts that use it.
    auto margeFin = [&](bool h) {
      const int fg = h ? glyphe.right() : glyphe.bottom();
      const int ft = h ? legende.right() : legende.bottom();
      const int mg = h ? mGH : mGV, mt = h ? mCH : mCV;
      if (!avecGlyphe) return std::pair{ft, mt};
      if (!avecTexte) return std::pair{fg, mg};
      if (fg == ft) return std::pair{fg, std::max(mg, mt)};
      return fg > ft ? std::pair{fg, mg} : std::pair{ft, mt};
    };
    if (!bloc.isNull()) {
      switch (glyphAlign_) {
        case baLeft: {
          auto [debut, m] = margeDebut(true);
          decaler(m - debut, 0);
          break;
        }
        case baRight: {
          auto [fin, m] = margeFin(true);
          decaler(W - m - (fin + 1), 0);
          break;
        }
        case baTop: {
          auto [debut, m] = margeDebut(false);
          decaler(0, m - debut);
          break;
        }
        case baBottom: {
          auto [fin, m] = margeFin(false);
          decaler(0, H - m - (fin + 1));
          break;
        }
        default:
          break;
      }
      // baLeft also corrects vertically, baTop horizontally.
      if (glyphAlign_ == baLeft || glyphAlign_ == baTop) {
        // The correction works across the side just served, with the margin of the piece that
        // comes first there.
        const bool h = glyphAlign_ == baTop;
        const QRect blocApres = (avecGlyphe ? glyphe : QRect()) | (avecTexte ? legende : QRect());
        const int debG = h ? glyphe.left() : glyphe.top();
        const int debT = h ? legende.left() : legende.top();
        const bool texteDAbord = !avecGlyphe || (avecTexte && debT <= debG);
        const QRect& premier = texteDAbord ? legende : glyphe;
        const int M = texteDAbord ? (h ? mCH : mCV) : (h ? mGH : mGV);
        const int limite = (h ? W : H) - M;
        const int debut = h ? premier.left() : premier.top();
        const int fin = h ? premier.right() + 1 : premier.bottom() + 1;
        const int tailleBloc = h ? blocApres.width() : blocApres.height();
        const int debutBloc = h ? blocApres.left() : blocApres.top();
        // If that piece ends beyond the limit, the whole block is moved to end there: with a limit
        // of 20, a block 18 high starting at 4 moves by -2. If it starts before its margin, it is
        // moved up to it.
        int d = 0;
        if (fin > limite)
          d = (limite - tailleBloc) - debutBloc;
        else if (debut < M)
          d = M - debut;
        if (h)
          decaler(d, 0);
        else
          decaler(0, d);
      }
    }
  } else {
    // The piece is centred both ways, then the coordinate of its side is replaced; an alignment
    // without a side leaves it centred.
    auto placer = [&](QRect& r, TZytButtonAlign a, int mh, int mv) {
      r.moveTo(Centrer(W, r.width()), Centrer(H, r.height()));
      switch (a) {
        case baLeft: r.moveLeft(mh); break;
        case baRight: r.moveLeft(W - mh - r.width()); break;
        case baTop: r.moveTop(mv); break;
        case baBottom: r.moveTop(H - mv - r.height()); break;
        default: break;
      }
    };
    placer(glyphe, glyphAlign_, mGH, mGV);
    placer(legende, captionAlign_, mCH, mCV);
    // The caption spans the whole caption area, so that its alignment applies.
    legende.setLeft(aire.left() + mCH);
    legende.setWidth(aire.width());
  }
  glyphe.translate(zone.topLeft());
  legende.translate(zone.topLeft());
  return {avecGlyphe ? glyphe : QRect(), avecTexte ? legende : QRect()};
}

void TZytSpeedButton::paintEvent(QPaintEvent*) {
  ProtegerQt([&] {
    QPainter p(this);
    // The state is set again here because a group notice may have put a disabled button back to
    // bsUp.
    if (!isEnabled()) {
      etat_ = bsDisabled;
      appuye_ = false;
    }
    if (!transparent_) p.fillRect(rect(), CouleurQt(couleurs_[etat_]));
    QRect zone = rect();
    if (flat_) zone.adjust(1, 1, -1, -1);
    TDisposition d = Disposer(zone);
    if (etat_ == bsDown || etat_ == bsExclusive) {
      // The content sinks by the width of both bevels: widths of 1 and 1 move it 2 pixels right
      // and down.
      const int decalage = bevelOuterWidth_ + bevelInnerWidth_;
      d.Glyphe.translate(decalage, decalage);
      d.Texte.translate(decalage, decalage);
    }
    if (!d.Glyphe.isNull()) p.drawImage(d.Glyphe.topLeft(), glyph_.ImageEtat(etat_));
    if (!d.Texte.isNull()) {
      p.setFont(font());
      p.setBackgroundMode(Qt::TransparentMode);
      std::uint32_t formats = (wordWrap_ ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER));
      if (captionAlignment_ == 1) formats |= DT_RIGHT;
      if (captionAlignment_ == 2) formats |= DT_CENTER;
      // The light copy, one pixel right and down, is drawn first and the shadow text over it, the
      // same relief as a disabled single glyph.
      if (etat_ == bsDisabled && withFontDisabled_) {
        p.setPen(CouleurQt(clBtnHighlight));
        DessinerTexte(p, d.Texte.translated(1, 1), text(), formats);
        p.setPen(CouleurQt(clBtnShadow));
      } else {
        p.setPen(palette().color(QPalette::ButtonText));
      }
      DessinerTexte(p, d.Texte, text(), formats);
    }
    if (default_) {
      // The dotted frame of a default button surrounds the caption, or the glyph when there is no
      // caption.
      const QRect cible = !d.Texte.isNull() ? d.Texte.adjusted(-1, -1, 1, 1) : d.Glyphe.adjusted(-1, -1, 1, 1);
      if (!cible.isNull()) {
        QPen pointille(palette().color(QPalette::ButtonText), 1, Qt::DotLine);
        p.setPen(pointille);
        p.setBrush(Qt::NoBrush);
        p.drawRect(cible.adjusted(0, 0, -1, -1));
      }
    }
    const bool enfonce = etat_ == bsDown || etat_ == bsExclusive;
    // A flat button gets its frame only while pressed, down, or under the mouse when enabled.
    const bool cadre = !flat_ || enfonce || (dedans_ && isEnabled());
    if (!cadre) return;
    QRect r = rect();
    // Swapping light and shadow is what makes the frame look sunken; a ring of zero width is
    // skipped.
    auto anneau = [&](TColor clair, TColor ombre, int largeur) {
      if (largeur <= 0) return;
      if (enfonce)
        Cadre3D(p, r, CouleurQt(ombre), CouleurQt(clair), largeur);
      else
        Cadre3D(p, r, CouleurQt(clair), CouleurQt(ombre), largeur);
    };
    if (bordure_) anneau(clWhite, clBlack, 1);
    anneau(BevelOuterLightColor, BevelOuterShadowColor, bevelOuterWidth_);
    anneau(BevelInnerLightColor, BevelInnerShadowColor, bevelInnerWidth_);
  });
}
