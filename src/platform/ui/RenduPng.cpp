/*
 * Grabs a widget into an ARGB image, clears the pixels outside its mask, then encodes the result
 * as PNG in memory or on disk. Each function builds on the one before it.
 */
#include "platform/ui/RenduPng.h"

#include <QBuffer>
#include <QFile>
#include <QPixmap>
#include <QWidget>

QImage RendreImage(QWidget& widget) {
  QImage image = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const QRegion masque = widget.mask();
  // A widget without a mask has an empty one, which must not erase the whole picture.
  if (masque.isEmpty()) return image;
  for (int y = 0; y < image.height(); ++y) {
    auto* ligne = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (!masque.contains(QPoint(x, y))) ligne[x] = qRgba(0, 0, 0, 0);
  }
  return image;
}

QByteArray RendrePng(QWidget& widget) {
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  RendreImage(widget).save(&tampon, "PNG");
  return octets;
}

String EnregistrerPng(QWidget& widget, const String& chemin) {
  QFile fichier(QString::fromUtf8(chemin.data(), qsizetype(chemin.size())));
  if (!fichier.open(QIODevice::WriteOnly | QIODevice::Truncate)) return "Impossible d'écrire "_cp + chemin;
  const QByteArray octets = RendrePng(widget);
  // A short count is a failure as much as -1; the file, already truncated, is left as it stands.
  if (fichier.write(octets) != octets.size()) return "Impossible d'écrire "_cp + chemin;
  return {};
}
