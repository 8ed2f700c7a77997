// The skinned list's relays: the hosted list's events republished with the
// skinned list as sender, with the list's own work done first where the
// layout or the bars depend on the event, and the drags of every control
// inside the list made drags of the list itself.
#include <QCursor>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QToolTip>

#include "platform/ui/ProtectionQt.h"
#include "ui/kit/CouleursKit.h"
#include "ui/skin/ListeSkin.h"

template <class R, class... A>
void TSVSkinListe::Relayer(std::function<R(TZytCustomList&, A...)>& source,
                           TEvenementListeSkin<std::function<R(TZytCustomList&, A...)>>& cible,
                           std::function<void(TZytCustomList&, A...)> avant,
                           std::function<R(TZytCustomList&, A...)> defaut) {
  // The target event is held by reference and read at each call, so a handler set on the skinned
  // list after the relays are in place is still found. The preliminary work gets the arguments
  // unmoved, before they are forwarded to the handler. Without handler or default, the answer is
  // R{}, that is false or 0.
  source = [this, &cible, avant = std::move(avant), defaut = std::move(defaut)](TZytCustomList& liste, A... a) -> R {
    if (avant) avant(liste, a...);
    if (cible) return cible(*this, std::forward<A>(a)...);
    if (defaut) return defaut(liste, std::forward<A>(a)...);
    if constexpr (!std::is_void_v<R>) return R{};
  };
  // Each relay records how to undo itself, because the installed closure captures this and the
  // target by reference.
  coupures_.push_back([&source] { source = nullptr; });
}

void TSVSkinListe::RelayerEvenements() {
  TZytStringList& l = *liste_;
  Relayer(l.OnClick, OnClick);
  Relayer(l.OnDblClick, OnDblClick);
  Relayer(l.OnKeyDown, OnKeyDown);
  Relayer(l.OnMouseDown, OnMouseDown);
  Relayer(l.OnMouseUp, OnMouseUp);
  Relayer(l.OnMouseLeave, OnMouseLeave);
  // The hint rule runs from the viewport's mouse moves, before this.
  Relayer(l.OnMouseMove, OnMouseMove);
  // Written by hand because Relayer can add work before the outer handler but not after it: here
  // the hint is cleared last, so one set by the handler goes too.
  l.OnMouseEnter = [this](TZytCustomList&) {
    if (OnMouseEnter) OnMouseEnter(*this);
    liste_->Hint.clear();
    QToolTip::hideText();
  };
  coupures_.push_back([this] { liste_->OnMouseEnter = nullptr; });
  Relayer(l.OnDrawCell, OnDrawCell);
  Relayer(l.OnPreTopLeftChanged, OnPreTopLeftChanged);
  Relayer(l.OnRowMoved, OnRowMoved);
  Relayer(l.OnSelectCell, OnSelectCell);
  Relayer(l.SurAccederInfoFantome, SurAccederInfoFantome);
  Relayer(l.SurDeplacement, SurDeplacement);
  Relayer(l.SurModification, SurModification);
  Relayer(l.SurRestaurerPointeurs, SurRestaurerPointeurs);
  Relayer(l.SurSauverPointeurs, SurSauverPointeurs);
  Relayer(l.SurSelection, SurSelection);
  Relayer(l.SurSuppression, SurSuppression);
  // The braces around the lambda keep this argument out of template deduction: R and A come from
  // the two events alone, and the lambda is then converted to the std::function. A bare lambda
  // would not compile here.
  Relayer(l.OnColumnMoved, OnColumnMoved, {[this](TZytCustomList&, int, int) { Disposer(); }});
  // The layout is redone before the bar is recalculated, and both before the outer handler, which
  // finds the list already arranged.
  Relayer(l.OnColWidthsChanged, OnColWidthsChanged, {[this](TZytCustomList&) {
            Disposer();
            ascenseurH_->Recalculer();
          }});
  Relayer(l.SurTailleColonneChangee, SurTailleColonneChangee, {[this](TZytCustomList&, std::int32_t) {
            Disposer();
            ascenseurH_->Recalculer();
          }});
  Relayer(l.OnRowCountChanged, OnRowCountChanged, {[this](TZytCustomList&) { ascenseurV_->Recalculer(); }});
  Relayer(l.OnRowHeightsChanged, OnRowHeightsChanged, {[this](TZytCustomList&) {
            Disposer();
            ascenseurV_->Recalculer();
          }});
  // Scrolling changes the position and not the extent, so the bars are synchronised rather than
  // recalculated.
  Relayer(l.OnTopLeftChanged, OnTopLeftChanged, {[this](TZytCustomList&) {
            liste_->viewport()->update();
            Disposer();
            ascenseurV_->SynchroniserPosition();
            ascenseurH_->SynchroniserPosition();
          }});
  Relayer(l.OnZytHint, OnZytHint);
  Relayer(l.SurAccederAuPremier, SurAccederAuPremier);
  Relayer(l.SurAvancer, SurAvancer);
  Relayer(l.SurCreation, SurCreation);
  // The default is needed because the general fallback would answer 0 where -1 is wanted.
  Relayer(l.SurParseur, SurParseur, {}, {[](TZytCustomList&, const String&) -> std::int32_t { return -1; }});
  // Without a handler these requests must be granted; the general fallback, R{}, would be false
  // and refuse them all.
  const auto permis = [](TZytCustomList&, TListCoord) { return true; };
  Relayer(l.SurRequeteSelection, SurRequeteSelection, {}, {permis});
  Relayer(l.SurRequeteSuppression, SurRequeteSuppression, {}, {permis});
  Relayer(l.SurRequeteDeplacement, SurRequeteDeplacement, {}, {permis});
  Relayer(l.SurRequeteModification, SurRequeteModification, {}, {permis});
  Relayer(l.SurRequeteCreation, SurRequeteCreation, {}, {permis});
  Relayer(l.SurAccederCouleursFantome, SurAccederCouleursFantome, {},
          {[this](TZytCustomList&, TColor& fond, TColor& forme) { CouleursFantomeParDefaut(QCursor::pos(), fond, forme); }});
  // These three keep the hosted list as sender.
  l.SurTerminerEdition = [this](TZytCustomList& liste) {
    if (SurTerminerEdition) SurTerminerEdition(liste);
  };
  // With no handler the answer is true, as for the requests above.
  l.SurTerminerCreation = [this](TZytCustomList& liste) { return SurTerminerCreation ? SurTerminerCreation(liste) : true; };
  l.SurContinuerEdition = [this](TZytCustomList& liste, TListCoord cellule, TypeToucheDeValidation touche,
                                 TListCoord& decalage) {
    if (SurContinuerEdition)
      SurContinuerEdition(liste, cellule, touche, decalage);
    else
      ContinuerEditionParDefaut(liste, cellule, touche, decalage);
  };
  l.SurAfficherInfos = [this](TZytCustomList&) { ActualiserCompteurs(); };
  // While the horizontal bar is being dragged its position is left alone, so that the list's
  // answer does not move it during the drag.
  l.SurDecalageHorizontal = [this](TZytCustomList&, int decalage) {
    if (!ascenseurH_->GlisserEnCours) ascenseurH_->Barre().SetPosition(decalage);
  };
  // The handlers assigned directly did not go through Relayer, so they need their own entry to be
  // undone.
  coupures_.push_back([this] {
    liste_->SurTerminerEdition = nullptr;
    liste_->SurTerminerCreation = nullptr;
    liste_->SurContinuerEdition = nullptr;
    liste_->SurAfficherInfos = nullptr;
    liste_->SurDecalageHorizontal = nullptr;
  });
}

void TSVSkinListe::CouleursFantomeParDefaut(QPoint ecran, TColor& fond, TColor& forme) const {
  forme = 0xFFFFFF;
  // The point is in screen coordinates, so the list's rectangle is brought there too. Inside it
  // the selection colour is used; outside, red when ModeEdition is 4 and green otherwise.
  const QRect zone(liste_->mapToGlobal(QPoint(0, 0)), liste_->size());
  if (zone.contains(ecran))
    fond = liste_->GetCouleurSelection();
  else
    fond = liste_->ModeEdition == 4 ? clRed : clGreen;
}

// Covers the descendants present at the time of the call; a widget created later needs its own
// call. Accepting drops matters as much as the filter, since Qt sends no drag events to a widget
// that does not accept them.
void TSVSkinListe::AccrocherGlisser(QWidget& racine) {
  racine.installEventFilter(this);
  racine.setAcceptDrops(true);
  for (QWidget* w : racine.findChildren<QWidget*>()) {
    w->installEventFilter(this);
    w->setAcceptDrops(true);
  }
}

QObject* TSVSkinListe::SourceGlisser(QObject* source) {
  // A drag from anything inside the list is a drag of the list.
  for (QObject* o = source; o; o = o->parent())
    if (o == this) return this;
  return source;
}

bool TSVSkinListe::RelayerGlisser(QObject* objet, QEvent* e) {
  const QEvent::Type t = e->type();
  if (t != QEvent::DragEnter && t != QEvent::DragMove && t != QEvent::Drop) return false;
  auto* w = qobject_cast<QWidget*>(objet);
  // mapTo below needs this list to be the widget itself or one of its ancestors.
  if (!w || (w != this && !isAncestorOf(w))) return false;
  // Qt derives the enter and move events from QDropEvent, so one cast serves the three types let
  // through above.
  auto* d = static_cast<QDropEvent*>(e);
  QObject* source = SourceGlisser(d->source());
  const QPoint point = w->mapTo(this, d->position().toPoint());
  // Refused unless a handler says otherwise: a drop counts as accepted as soon as OnDragDrop is
  // set, while during the move OnDragOver decides through the reference.
  bool accepte = false;
  ProtegerQt([&] {
    if (t == QEvent::Drop) {
      if (OnDragDrop) OnDragDrop(*this, source, point);
      accepte = OnDragDrop != nullptr;
    } else if (OnDragOver) {
      OnDragOver(*this, source, point, accepte);
    }
  });
  if (accepte)
    d->acceptProposedAction();
  else
    d->ignore();
  // Reported as handled even when refused, with the refusal carried by the event itself.
  return true;
}
