/*
 * Shows and cancels hints through the hook when one is set, through QToolTip otherwise.
 * HintCelluleTronquee finds the cell under the mouse, has its text put in the list's Hint,
 * measures it and shows it when it is cut; a function-local static remembers the last hinted cell.
 */
#include "ui/kit/HintKit.h"

#include <QFontMetrics>
#include <QToolTip>
#include <QWidget>

#include "kernel/objects/Modules.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/ListeChaines.h"

THookHintApplication HookHintApplication;

namespace {

std::pair<std::int32_t, std::int32_t>& DerniereCellule() {
  static std::pair<std::int32_t, std::int32_t> cellule{0, 0};
  return cellule;
}

}  // namespace

void ActiverHintApplication(const QString& texte, QPoint ecran, QWidget* source) {
  if (HookHintApplication) return HookHintApplication(texte, ecran, source);
  QToolTip::showText(ecran, texte, source);
}

void AnnulerHintApplication() {
  if (HookHintApplication) return HookHintApplication(QString(), QPoint(), nullptr);
  QToolTip::hideText();
}

std::pair<std::int32_t, std::int32_t> DerniereCelluleHint() { return DerniereCellule(); }

std::int32_t HintCelluleTronquee(TZytStringList& Liste, Qt::KeyboardModifiers, int X, int Y,
                                 const TTexteCellule& TexteCellule, const std::set<int>& Toujours) {
  const TListCoord c = Liste.CelluleSouris(X, Y);
  // Data rows count from 1 below the fixed rows: with 2 fixed rows, grid row 2 gives 1 and grid
  // row 1 gives 0, which cancels the hint.
  const std::int32_t ligneDonnee = c.Y - Liste.FixedRows() + 1;
  auto rien = [&] {
    Liste.Hint.clear();
    AnnulerHintApplication();
    DerniereCellule() = {0, 0};
    return 0;
  };
  if (!Liste.ShowHint || c.X < 0 || ligneDonnee <= 0) return rien();
  const std::int32_t position = c.X + 1;
  // Moves within the hinted cell stop here, so the text is not fetched or shown again.
  if (DerniereCellule() == std::pair(position, ligneDonnee)) return ligneDonnee;
  String nom;
  if (TexteCellule) TexteCellule(Liste, position, ligneDonnee, nom);
  const int largeur = QFontMetrics(Liste.font()).horizontalAdvance(Liste.Hint);
  if (!Toujours.count(position) && largeur <= Liste.LargeurColonneParNom(nom) - 4) return rien();
  ActiverHintApplication(Liste.Hint, Liste.viewport()->mapToGlobal(QPoint(X, Y)), Liste.viewport());
  DerniereCellule() = {position, ligneDonnee};
  return ligneDonnee;
}

void DemarrerModuleHint() {
  TracerModule("Initialisation du module VclHint.");
  DerniereCellule() = {0, 0};
}
