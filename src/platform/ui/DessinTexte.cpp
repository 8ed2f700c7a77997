#include "platform/ui/DessinTexte.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

int OptionsQt(std::uint32_t formats, const QRect& rectangle) {
  int options = 0;
  if (formats & DT_CENTER)
    options |= Qt::AlignHCenter;
  else if (formats & DT_RIGHT)
    options |= Qt::AlignRight;
  else
    options |= Qt::AlignLeft;
  // Vertical placement applies to one line only; several lines start at the top.
  if ((formats & DT_SINGLELINE) && (formats & DT_VCENTER))
    options |= Qt::AlignVCenter;
  else if ((formats & DT_SINGLELINE) && (formats & DT_BOTTOM))
    options |= Qt::AlignBottom;
  else
    options |= Qt::AlignTop;
  if (formats & DT_SINGLELINE)
    options |= Qt::TextSingleLine;
  else if (formats & DT_WORDBREAK)
    options |= Qt::TextWordWrap;
  if (formats & DT_EXPANDTABS) options |= Qt::TextExpandTabs;
  if (!(formats & DT_NOPREFIX)) options |= Qt::TextShowMnemonic;
  if ((formats & DT_NOCLIP) || rectangle.isEmpty()) options |= Qt::TextDontClip;
  return options;
}

}  // namespace

QRect DessinerTexte(QPainter& peintre, const QRect& rectangle, const QString& texte, std::uint32_t formats) {
  const int options = OptionsQt(formats, rectangle);
  const Qt::LayoutDirection direction = peintre.layoutDirection();
  if (formats & DT_RTLREADING) peintre.setLayoutDirection(Qt::RightToLeft);
  QRect occupe;
  if (formats & DT_CALCRECT) {
    // Measuring keeps the rectangle's top left, as the platform does, and
    // grows it to what the text needs (its width bounds word breaking).
    const QRect borne(rectangle.topLeft(), QSize(rectangle.width() > 0 ? rectangle.width() : 0x3FFFFFFF, 0x3FFFFFFF));
    occupe = peintre.boundingRect(borne, options & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter |
                                                     Qt::AlignBottom),
                                  texte);
    occupe.moveTopLeft(rectangle.topLeft());
    if (formats & DT_SINGLELINE) {
      // One line measures as the sum of its advances, as the screens' sizes
      // were made; the accelerator mark takes no room.
      QString visible = texte;
      if (!(formats & DT_NOPREFIX)) {
        visible.clear();
        for (qsizetype i = 0; i < texte.size(); ++i) {
          if (texte[i] == QLatin1Char('&') && i + 1 < texte.size()) ++i;
          visible.append(texte[i]);
        }
      }
      const QFontMetrics metriques(peintre.font());
      occupe.setWidth((formats & DT_EXPANDTABS) ? occupe.width() : metriques.horizontalAdvance(visible));
      occupe.setHeight(metriques.height());
    } else if ((formats & DT_WORDBREAK) && rectangle.width() > 0) {
      occupe.setWidth(std::min(occupe.width(), rectangle.width()));
    }
  } else {
    peintre.drawText(rectangle, options, texte, &occupe);
  }
  peintre.setLayoutDirection(direction);
  return occupe;
}
