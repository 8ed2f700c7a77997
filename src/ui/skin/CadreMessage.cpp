/*
 * Measures and stacks the text blocks and controls of a message frame, then lets the message box
 * around it take the frame's size. Widths are settled first, heights are measured from them, and
 * Disposer places everything and decides whether the scroll bar shows; each change to the frame's
 * content or limits ends there. Added controls sit in a list of name and widget pairs, whose order
 * is the order on screen and whose names are the keys for later calls. The companion class looks
 * the frame up at each call, passes the change on and resizes the box; the four Construire methods
 * hand the frame's factory to their box.
 */
#include "ui/skin/CadreMessage.h"

#include <algorithm>
#include <utility>

#include "platform/ui/Polices.h"
#include "platform/ui/ProtectionQt.h"
#include "ui/skin/BoutonSkin.h"

namespace {

// Left edges in pixels. With the default width of 418 and no scroll bar, labels run from 15 to 403
// and the panel of controls from 30 to 403, so both end 15 short of the right side.
constexpr int kGaucheLabels = 15;
constexpr int kGaucheCaseBas = 7;
constexpr int kGauchePanneauCases = 30;

QLabel* NouveauLabel(QWidget* parent, bool gras) {
  auto* l = new QLabel(parent);
  l->setWordWrap(true);
  l->setFont(PoliceEcran("Arial", 9, gras));
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Message text is shown literally, so markup characters in it are not interpreted.
  l->setTextFormat(Qt::PlainText);
  l->hide();
  return l;
}

// A check box or radio button wrapped to a width, its height following.
void Envelopper(TSVCustomCBRB& c, int largeur) {
  // Auto size is off while the width is imposed, and on again before Dimensionner measures the
  // height for it.
  c.SetAutoSize(false);
  c.resize(std::max(0, largeur), c.height());
  c.SetAutoSize(true);
  c.Dimensionner();
}

}  // namespace

TFrameNCheckBox::TFrameNCheckBox(QWidget* parent) : TSVFrame(parent) {
  setFont(PoliceEcran("Arial", 9));
  setFocusPolicy(Qt::TabFocus);
  FScrollBar = new TSVbsSkinScrollBar(this, TScrollBarKind::sbVertical);
  FScrollBar->setObjectName(QStringLiteral("FScrollBar"));
  FScrollBar->resize(19, FScrollBar->height());
  FScrollBar->SetRange(0, 100, 0, 0);
  FScrollBar->setFocusPolicy(Qt::NoFocus);
  // FPanelMessages is still null here: nothing may move the bar before the panel is created just
  // below.
  FScrollBar->OnChange = [this](TSVbsSkinScrollBar& b) { FPanelMessages->move(0, -b.Position()); };
  FScrollBar->hide();
  FPanelMessages = new QWidget(this);
  FPanelMessages->setFont(PoliceEcran("Arial", 9));
  FPanelMessages->move(0, 0);
  FLabelTitreMessage = NouveauLabel(FPanelMessages, true);
  FLabelMessage = NouveauLabel(FPanelMessages, false);
  FLabelTitreQuestion = NouveauLabel(FPanelMessages, true);
  FLabelMessageQuestion = NouveauLabel(FPanelMessages, false);
  FPanelCheckBox = new QWidget(FPanelMessages);
  FPanelCheckBox->move(kGauchePanneauCases, 0);
  FPanelCheckBox->hide();
  FCheckBoxBas = new TSVSkinCheckBox(FPanelMessages);
  FCheckBoxBas->setObjectName(QStringLiteral("FCheckBoxBas"));
  FCheckBoxBas->SetWordWrap(true);
  FCheckBoxBas->SetAutoSize(true);
  FCheckBoxBas->SetChecked(false);
  FCheckBoxBas->move(kGaucheCaseBas, 0);
  FCheckBoxBas->hide();
  for (QLabel* l : {FLabelTitreMessage, FLabelMessage, FLabelTitreQuestion, FLabelMessageQuestion})
    l->move(kGaucheLabels, 0);
  Recalculer();
}

// The list holds plain pointers and frees no widget; the added controls go with FPanelCheckBox,
// their Qt parent.
TFrameNCheckBox::~TFrameNCheckBox() = default;

// Null for tCheckBoxBas, whose text lives in a check box and not in a label, so callers must keep
// to the four label texts.
QLabel* TFrameNCheckBox::Label(TTexte t) const {
  switch (t) {
    case tTitreMessage: return FLabelTitreMessage;
    case tMessage: return FLabelMessage;
    case tTitreQuestion: return FLabelTitreQuestion;
    case tMessageQuestion: return FLabelMessageQuestion;
    default: return nullptr;
  }
}

void TFrameNCheckBox::SetTexte(TTexte t, const QString& v) {
  if (t < 0 || t >= kNombreTextes || textes_[t] == v) return;
  textes_[t] = v;
  if (t == tCheckBoxBas) {
    QFont f = FCheckBoxBas->font();
    f.setPointSize(9);
    FCheckBoxBas->setFont(f);
  }
  AppliquerTextes();
  Disposer();
}

void TFrameNCheckBox::SetLargeur(int v) {
  if (v == largeur_) return;
  largeur_ = v;
  Recalculer();
}

void TFrameNCheckBox::SetHauteurMin(int v) {
  if (v == hauteurMin_) return;
  hauteurMin_ = v;
  Recalculer();
}

void TFrameNCheckBox::SetHauteurMax(int v) {
  if (v == hauteurMax_) return;
  hauteurMax_ = v;
  Recalculer();
}

// The order matters: AppliquerTextes measures each label's height from the width that
// AjusterLargeurs has just fixed, and Disposer stacks those heights.
void TFrameNCheckBox::Recalculer() {
  AjusterLargeurs();
  AppliquerTextes();
  Disposer();
}

void TFrameNCheckBox::AjusterLargeurs() {
  // isVisibleTo tells whether the bar would show with the frame, so the layout is also right while
  // the box is still hidden.
  const bool barre = FScrollBar->isVisibleTo(this);
  const int reserve = barre ? FScrollBar->width() + 2 : 0;
  // The limits are lifted first, since Qt would hold the resize within them.
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  // std::clamp needs its low bound not above its high one, so a minimum of 500 with a maximum of
  // 418 gives 500, and the minimum wins.
  resize(largeur_, std::clamp(height(), hauteurMin_, std::max(hauteurMin_, hauteurMax_)));
  FPanelMessages->resize(largeur_ - reserve, FPanelMessages->height());
  // 30 is the labels' margin of 15 on both sides: 418 gives 388, or 367 once the bar of 19 and its
  // gap of 2 are taken off.
  const int W = largeur_ - reserve - 30;
  for (QLabel* l : {FLabelTitreMessage, FLabelMessage, FLabelTitreQuestion, FLabelMessageQuestion})
    l->setFixedWidth(std::max(0, W));
  Envelopper(*FCheckBoxBas, W);
  FPanelCheckBox->resize(std::max(0, W - 15), FPanelCheckBox->height());
  // Each check box or radio button wraps to what its indent leaves: at level 2 it starts at 16, so
  // a panel of 373 gives it 357. Other controls, such as buttons, keep their width.
  if (liste_)
    for (auto& [nom, c] : *liste_)
      if (auto* cbrb = dynamic_cast<TSVCustomCBRB*>(c)) Envelopper(*cbrb, FPanelCheckBox->width() - c->x());
  // New widths can change the wrapped heights, so the stack is placed again.
  EmpilerControles();
}

void TFrameNCheckBox::AppliquerTextes() {
  for (TTexte t : {tTitreMessage, tMessage, tTitreQuestion, tMessageQuestion}) {
    QLabel* l = Label(t);
    // This visibility is what Disposer tests: an empty text takes neither height nor gap.
    l->setVisible(!textes_[t].isEmpty());
    l->setText(textes_[t]);
    // A label's measure never goes below its least height: freed first.
    l->setMinimumHeight(0);
    l->setMaximumHeight(QWIDGETSIZE_MAX);
    l->setFixedHeight(textes_[t].isEmpty() ? 0 : l->heightForWidth(l->width()));
  }
  FCheckBoxBas->setVisible(!textes_[tCheckBoxBas].isEmpty());
  FCheckBoxBas->SetCaption(textes_[tCheckBoxBas]);
  FCheckBoxBas->Dimensionner();
}

// Places the listed controls from the top in list order, 4 pixels apart, keeping each one's
// indent. A hidden control keeps its place. Two controls of 17 bring y to 42 and the panel to 40,
// which leaves 2 pixels under the last.
void TFrameNCheckBox::EmpilerControles() {
  int y = 0;
  if (liste_)
    for (auto& [nom, c] : *liste_) {
      c->move(c->x(), y);
      y += c->height() + 4;
    }
  FPanelCheckBox->resize(FPanelCheckBox->width(), y > 0 ? y - 2 : 0);
}

void TFrameNCheckBox::Disposer() {
  // The scroll bar shown or hidden at most once: a second change would
  // only undo the first.
  for (int passe = 0; passe < 2; ++passe) {
    FPanelMessages->move(0, 0);
    int y = 0;
    for (TTexte t : {tTitreMessage, tMessage, tTitreQuestion, tMessageQuestion}) {
      QLabel* l = Label(t);
      if (!l->isVisibleTo(this)) continue;
      l->move(kGaucheLabels, y);
      y += l->height() + 15;
    }
    if (FPanelCheckBox->isVisibleTo(this)) {
      // Brings the gap of 15 left by the last label down to 8 before the controls.
      if (y != 0) y -= 7;
      FPanelCheckBox->move(kGauchePanneauCases, y);
      if (FPanelCheckBox->height() > 0) y += FPanelCheckBox->height() + 5;
    }
    if (FCheckBoxBas->isVisibleTo(this)) {
      // Keeps the bottom check box at the foot of a short frame: with a minimum of 118 and a box
      // 17 high, it sits at 97 or lower, leaving 4 pixels under it.
      const int haut = std::max(y, hauteurMin_ - FCheckBoxBas->height() - 4);
      FCheckBoxBas->move(kGaucheCaseBas, haut);
      y = haut + FCheckBoxBas->height();
    }
    const bool deborde = y > hauteurMax_;
    if (passe == 0 && deborde != FScrollBar->isVisibleTo(this)) {
      // The bar must change before AjusterLargeurs, which reads its visibility to reserve its
      // width. The text then wraps differently, so all is placed again in the second pass.
      FScrollBar->setVisible(deborde);
      AjusterLargeurs();
      AppliquerTextes();
      continue;
    }
    FPanelMessages->resize(FPanelMessages->width(), y);
    // The panel takes the full content height while the frame stays within its limits: content of
    // 600 with a maximum of 418 gives a frame of 418 that shows part of the panel.
    resize(largeur_, std::clamp(y, hauteurMin_, std::max(hauteurMin_, hauteurMax_)));
    if (FScrollBar->isVisibleTo(this)) {
      FScrollBar->setGeometry(largeur_ - 18, 0, FScrollBar->width(), hauteurMax_);
      // The range is the height out of sight, 600 - 418 = 182 in that case, which is the furthest
      // the panel can move up.
      FScrollBar->SetRange(0, std::max(0, y - hauteurMax_), 0, 0);
    }
    break;
  }
}

// Takes a widget into the panel and the list. A position that is negative or past the last entry
// appends; with three entries, 0 inserts first and 3 goes last. Names are not checked for
// duplicates, and lookups by name stop at the first match.
void TFrameNCheckBox::AjouterControle(QWidget* c, int niveau, const QString& nom, int position) {
  if (!liste_) liste_ = std::make_unique<std::vector<std::pair<QString, QWidget*>>>();
  c->setParent(FPanelCheckBox);
  c->move(8 * niveau, 0);
  const int n = int(liste_->size());
  const auto entree = std::make_pair(nom, c);
  if (position < 0 || position >= n) liste_->push_back(entree);
  else liste_->insert(liste_->begin() + position, entree);
  // A child created under a parent that is already shown stays hidden until asked to show.
  c->show();
  EmpilerControles();
  // Must come before Disposer, which skips the panel while it is hidden.
  FPanelCheckBox->setVisible(!liste_->empty());
  Disposer();
}

namespace {

// A check box or radio button of the frame: the panel's font, wrapped to the
// panel's width from its level's indent.
template <class TCase>
TCase* NouvelleCase(QWidget* panel, const QString& legende, int niveau, bool coche, TClicControleMessage clic) {
  auto* c = new TCase(panel);
  c->SVSkinInformations().UseSkinFont = false;
  c->SetWordWrap(true);
  c->setFont(panel->font());
  // The starting state is set before the handler is attached, so it cannot reach the caller's
  // routine.
  c->CocherSansEvenement(coche);
  // An empty routine is not wrapped: OnClick would then look set and throw when called.
  if (clic) c->OnClick = [clic](TSVCustomCBRB& controle) { clic(controle); };
  c->move(8 * niveau, 0);
  // Needs the indent already applied, because the width left is counted from x.
  Envelopper(*c, panel->width() - c->x());
  c->SetCaption(legende);
  return c;
}

}  // namespace

TSVSkinCheckBox* TFrameNCheckBox::AjouterCheckBox(const QString& legende, int niveau, const QString& nom,
                                                  int position, bool coche, TClicControleMessage clic) {
  auto* c = NouvelleCase<TSVSkinCheckBox>(FPanelCheckBox, legende, niveau, coche, std::move(clic));
  // Without a name the caption becomes the key, so the control can still be found by its text.
  AjouterControle(c, niveau, nom.isEmpty() ? legende : nom, position);
  return c;
}

TSVSkinRadioButton* TFrameNCheckBox::AjouterRadioButton(const QString& legende, int niveau, const QString& nom,
                                                        int position, bool coche, TClicControleMessage clic) {
  auto* c = NouvelleCase<TSVSkinRadioButton>(FPanelCheckBox, legende, niveau, coche, std::move(clic));
  AjouterControle(c, niveau, nom.isEmpty() ? legende : nom, position);
  return c;
}

// Buttons have no level and are not wrapped: they are listed at the left edge with the caption as
// fallback name.
TSVbsSkinButton* TFrameNCheckBox::AjouterBouton(const QString& legende, const QString& nom, int position,
                                                TClicControleMessage clic) {
  auto* b = new TSVbsSkinButton(FPanelCheckBox);
  b->SetGroupeAlignement(taLeftJustify);
  b->SetCaption(legende);
  if (clic) b->OnClick = [clic](TSVbsSkinButton& bouton) { clic(bouton); };
  AjouterControle(b, 0, nom.isEmpty() ? legende : nom, position);
  return b;
}

// Destroys the first control of that name, so pointers to it held elsewhere become invalid. An
// unknown name changes nothing. With the last control gone the list is freed and the panel hidden,
// so that Disposer gives it no room.
void TFrameNCheckBox::SupprimerControle(const QString& nom) {
  if (!liste_) return;
  const auto it = std::find_if(liste_->begin(), liste_->end(), [&](const auto& e) { return e.first == nom; });
  if (it == liste_->end()) return;
  delete it->second;
  liste_->erase(it);
  if (liste_->empty()) {
    liste_.reset();
    FPanelCheckBox->hide();
  }
  Disposer();
}

QWidget* TFrameNCheckBox::Controle(const QString& nom) const {
  if (!liste_) return nullptr;
  for (const auto& [n, c] : *liste_)
    if (n == nom) return c;
  return nullptr;
}

// Counts relative to the panel, so controls count even while the box itself is not on screen.
int TFrameNCheckBox::NombreVisibles() const {
  int n = 0;
  if (liste_)
    for (const auto& e : *liste_) n += e.second->isVisibleTo(FPanelCheckBox);
  return n;
}

QString TFrameNCheckBox::NomVisible(int n) const {
  int compte = 0;
  if (liste_)
    for (const auto& [nom, c] : *liste_)
      if (c->isVisibleTo(FPanelCheckBox) && ++compte == n) return nom;
  return {};
}

// --- The companion

TFrameNCheckBox* TSVCustomNCheckBox::Cadre() const {
  return boite_ ? dynamic_cast<TFrameNCheckBox*>(boite_->Cadre()) : nullptr;
}

QString TSVCustomNCheckBox::Lire(TFrameNCheckBox::TTexte t) const {
  const TFrameNCheckBox* c = Cadre();
  return c ? c->Texte(t) : QString();
}

void TSVCustomNCheckBox::Redimensionner() {
  if (boite_ && Cadre()) boite_->DimensionnerAuCadre();
}

void TSVCustomNCheckBox::Ecrire(TFrameNCheckBox::TTexte t, const QString& v) {
  if (TFrameNCheckBox* c = Cadre()) {
    c->SetTexte(t, v);
    // Runs after the frame has laid itself out, since the box takes its size from the frame.
    Redimensionner();
  }
}

// The state is read even when the box has no caption and is therefore hidden.
bool TSVCustomNCheckBox::GetCheckBoxBasCochee() const {
  const TFrameNCheckBox* c = Cadre();
  return c && c->FCheckBoxBas->Checked();
}

void TSVCustomNCheckBox::SetCheckBoxBasCochee(bool v) {
  if (TFrameNCheckBox* c = Cadre()) c->FCheckBoxBas->SetChecked(v);
}

namespace {

// Null both for an unknown name and for a control of another class, so asking whether a button is
// checked gives false.
template <class T>
T* Nomme(const TFrameNCheckBox* cadre, const QString& nom) {
  return cadre ? dynamic_cast<T*>(cadre->Controle(nom)) : nullptr;
}

}  // namespace

bool TSVCustomNCheckBox::GetCoche(const QString& nom) const {
  const auto* c = Nomme<TSVCustomCBRB>(Cadre(), nom);
  return c && c->Checked();
}

// Works for any listed control, buttons included. Qt also reports a control as disabled when one
// of its parents is.
bool TSVCustomNCheckBox::GetActif(const QString& nom) const {
  const QWidget* c = Cadre() ? Cadre()->Controle(nom) : nullptr;
  return c && c->isEnabled();
}

// 0 also stands for an unknown name or a control that is not a radio button.
int TSVCustomNCheckBox::GetGroupeIndex(const QString& nom) const {
  const auto* r = Nomme<TSVCustomRadioButton>(Cadre(), nom);
  return r ? r->GroupeIndex() : 0;
}

// Returns a copy of the routine adapted to take any widget; later changes to the control do not
// affect it. Called with a widget that is neither a check box nor a radio button, it does nothing.
// A button's routine is not readable here.
TClicControleMessage TSVCustomNCheckBox::GetOnClick(const QString& nom) const {
  auto* c = Nomme<TSVCustomCBRB>(Cadre(), nom);
  if (!c || !c->OnClick) return {};
  auto routine = c->OnClick;
  return [routine](QWidget& controle) {
    if (auto* cbrb = dynamic_cast<TSVCustomCBRB*>(&controle)) routine(*cbrb);
  };
}

void TSVCustomNCheckBox::SetCoche(const QString& nom, bool v) {
  if (auto* c = Nomme<TSVCustomCBRB>(Cadre(), nom)) c->SetChecked(v);
}

void TSVCustomNCheckBox::SetActif(const QString& nom, bool v) {
  if (QWidget* c = Cadre() ? Cadre()->Controle(nom) : nullptr) c->setEnabled(v);
}

void TSVCustomNCheckBox::SetGroupeIndex(const QString& nom, int v) {
  if (auto* r = Nomme<TSVCustomRadioButton>(Cadre(), nom)) r->SetGroupeIndex(v);
}

void TSVCustomNCheckBox::SetOnClick(const QString& nom, TClicControleMessage clic) {
  auto* c = Nomme<TSVCustomCBRB>(Cadre(), nom);
  if (!c) return;
  // An empty routine clears the handler.
  if (clic) c->OnClick = [clic](TSVCustomCBRB& controle) { clic(controle); };
  else c->OnClick = nullptr;
}

int TSVCustomNCheckBox::NombreVisibles() const { return Cadre() ? Cadre()->NombreVisibles() : 0; }
QString TSVCustomNCheckBox::NomVisible(int n) const { return Cadre() ? Cadre()->NomVisible(n) : QString(); }

void TSVCustomNCheckBox::SetHauteurMin(int v) {
  if (TFrameNCheckBox* c = Cadre()) {
    c->SetHauteurMin(v);
    Redimensionner();
  }
}
int TSVCustomNCheckBox::GetHauteurMin() const { return Cadre() ? Cadre()->HauteurMin() : 0; }
void TSVCustomNCheckBox::SetHauteurMax(int v) {
  if (TFrameNCheckBox* c = Cadre()) {
    c->SetHauteurMax(v);
    Redimensionner();
  }
}
int TSVCustomNCheckBox::GetHauteurMax() const { return Cadre() ? Cadre()->HauteurMax() : 0; }
void TSVCustomNCheckBox::SetLargeur(int v) {
  if (TFrameNCheckBox* c = Cadre()) {
    c->SetLargeur(v);
    Redimensionner();
  }
}
int TSVCustomNCheckBox::GetLargeur() const { return Cadre() ? Cadre()->Largeur() : 0; }

// The new widget is not returned: through this interface it is reached by its name, or by its
// caption if the name is empty.
void TSVCustomNCheckBox::AjouterCheckBox(const QString& legende, int niveau, const QString& nom, int position,
                                         bool coche, TClicControleMessage clic) {
  if (TFrameNCheckBox* c = Cadre()) {
    c->AjouterCheckBox(legende, niveau, nom, position, coche, std::move(clic));
    Redimensionner();
  }
}

void TSVCustomNCheckBox::AjouterRadioButton(const QString& legende, int niveau, const QString& nom, int position,
                                            bool coche, TClicControleMessage clic) {
  if (TFrameNCheckBox* c = Cadre()) {
    c->AjouterRadioButton(legende, niveau, nom, position, coche, std::move(clic));
    Redimensionner();
  }
}

void TSVCustomNCheckBox::AjouterBouton(const QString& legende, const QString& nom, int position,
                                       TClicControleMessage clic) {
  if (TFrameNCheckBox* c = Cadre()) {
    c->AjouterBouton(legende, nom, position, std::move(clic));
    Redimensionner();
  }
}

// Removes any listed control of that name, whatever its class; SupprimerRadioButton comes here
// too.
void TSVCustomNCheckBox::SupprimerCheckBox(const QString& nom) {
  if (TFrameNCheckBox* c = Cadre()) {
    c->SupprimerControle(nom);
    Redimensionner();
  }
}

// --- The four boxes

void TSVSkinBoiteDeDialogueNCheckBox::Construire(TSVBDBoutons boutons, const QString& legende,
                                                 TSVbsSkinData* skin) {
  // The frame's factory is handed over here; the text writers do nothing until the box has that
  // frame, so texts are set after this call.
  InitialiserBoite(boutons, legende, FabriqueCadreMessage(), nullptr, skin);
}

void TSVConfirmationNCheckBox::Construire(TSVBDBoutons boutons, TSVbsSkinData* skin) {
  InitialiserBoite(boutons, LegendeMessage(true), FabriqueCadreMessage(), nullptr, skin);
}

void TSVInformationNCheckBox::Construire(TSVbsSkinData* skin) {
  // The caller chooses neither caption nor buttons: the set holds SVBFermer alone.
  InitialiserBoite(EnsembleBoutons({SVBFermer}), LegendeMessage(false), FabriqueCadreMessage(), nullptr, skin);
}

void TSVMrFicheNCheckBox::Construire(const QString& legende, TSVbsSkinData* skin) {
  CreerInformation(legende, FabriqueCadreMessage(), skin);
}
