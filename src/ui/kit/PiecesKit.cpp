/*
 * Keeps the palette, the numbered cursors and a few drawing and placing helpers for the screens.
 * The cursors live in one function-local table that the first load fills and the lookups read;
 * releasing changes nothing but the user count. The entry query looks at a shared control pointer
 * and answers whether that control is shown.
 */
#include "ui/kit/PiecesKit.h"

#include <QWidget>

#include <map>

#include "platform/ui/Images.h"

const std::array<TColor, 16> CouleursEGA = {0x000000, 0x800000, 0x008000, 0xFFFF00, 0x0000FF, 0x800080,
                                            0x000080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF80,
                                            0x8080FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

bool SaisieVCLEditEnCours = false;
QWidget* ControleVCLEditCourant = nullptr;

namespace {

struct TCurseurs {
  std::map<int, QCursor> table;
  int utilisateurs = 0;
  int chargements = 0;
};

TCurseurs& Curseurs() {
  static TCurseurs curseurs;
  return curseurs;
}

}  // namespace

void ChargerCurseursNommes() {
  TCurseurs& c = Curseurs();
  // Releasing down to zero users leaves the table filled, so the load count keeps a later user
  // from filling it again.
  if (c.utilisateurs == 0 && c.chargements == 0) {
    for (int numero = 1; numero <= kNombreCurseursNommes; ++numero) c.table[numero] = CurseurNomme(numero);
    ++c.chargements;
  }
  ++c.utilisateurs;
}

void LibererCurseursNommes() {
  if (Curseurs().utilisateurs > 0) --Curseurs().utilisateurs;
}

int UtilisateursCurseursNommes() { return Curseurs().utilisateurs; }
int ChargementsCurseursNommes() { return Curseurs().chargements; }

QCursor CurseurEcran(int numero) {
  const auto& table = Curseurs().table;
  const auto it = table.find(numero);
  return it == table.end() ? QCursor(Qt::ArrowCursor) : it->second;
}

bool CurseurEcranEnregistre(int numero) { return Curseurs().table.count(numero) != 0; }

void PlacerADroiteDe(QWidget& controle, const QWidget* reference, int decalage) {
  // x() is relative to the parent, so both controls need the same one: left 10, width 50 and
  // offset 4 give 64.
  const int gauche = decalage + (reference ? reference->x() + reference->width() : 0);
  controle.move(gauche, controle.y());
}

QImage ImageTransparente(const QImage& image, TColor transparente) {
  QImage resultat = image.convertToFormat(QImage::Format_ARGB32);
  // Alpha is forced to opaque on both sides of the comparison, so a pixel matches on its colour
  // alone.
  const QRgb cle = CouleurQt(transparente).rgb() | 0xFF000000u;
  for (int y = 0; y < resultat.height(); ++y) {
    auto* ligne = reinterpret_cast<QRgb*>(resultat.scanLine(y));
    for (int x = 0; x < resultat.width(); ++x)
      if ((ligne[x] | 0xFF000000u) == cle) ligne[x] = 0;
  }
  return resultat;
}

bool EditionVCLEditEnCours() { return ControleVCLEditCourant && ControleVCLEditCourant->isVisible(); }
