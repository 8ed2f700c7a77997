/*
 * Lays out a message text with a list of check boxes or radio buttons under or below it, and asks
 * the user a question with that panel inside a message box. The text sits in a panel that slides
 * within a shorter one when it is too high, while the choices stay in view beside the scrolled
 * part; one container holds both and is what the message box hosts. During the question, each
 * click records its state in an array shared by the whole process. The caller's values are updated
 * from it only after an accepting answer.
 */
#include "ui/skin/PanelChoix.h"

#include <QMouseEvent>

#include <memory>

#include "kernel/system/Dialogues.h"
#include "platform/ui/Polices.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/MessagesKit.h"

namespace {

QWidget* PanneauBlanc(QWidget* parent) {
  auto* p = new QWidget(parent);
  p->setAutoFillBackground(true);
  // The palette colour is painted only because the background is set to fill itself; without that
  // the parent would show through.
  QPalette pal = p->palette();
  pal.setColor(QPalette::Window, Qt::white);
  p->setPalette(pal);
  return p;
}

QLabel* Libelle(QWidget* parent, bool gras) {
  auto* l = new QLabel(parent);
  l->setFont(PoliceEcran("Arial", 9, gras));
  l->setWordWrap(true);
  // Plain text, so that a message containing tags or an ampersand sequence is shown as written and
  // not interpreted.
  l->setTextFormat(Qt::PlainText);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return l;
}

// A word-wrapped label of a width, as high as its text (0 when empty).
void Ajuster(QLabel& l, int largeur, const QString& texte) {
  l.setText(texte);
  l.setFixedWidth(std::max(0, largeur));
  // Lifts the height fixed by an earlier call before the new text is measured.
  l.setMinimumHeight(0);
  l.setMaximumHeight(QWIDGETSIZE_MAX);
  l.setFixedHeight(texte.isEmpty() ? 0 : l.heightForWidth(l.width()));
}

}  // namespace

TFichePanelZYTMessage::TFichePanelZYTMessage(QWidget* parent) : TSVFrame(parent) {
  resize(614, 585);
  ConteneurPanel = PanneauBlanc(this);
  PanelTexteEtScrollBar = PanneauBlanc(ConteneurPanel);
  ScrollBarPanel = new TSVbsSkinScrollBar(PanelTexteEtScrollBar, TScrollBarKind::sbVertical);
  ScrollBarPanel->SetRange(0, 100, 0, 0);
  ScrollBarPanel->hide();
  // Scrolling moves the text panel up inside its parent, which clips it: position 40 puts it at y
  // = -40. PanelTexte is created just below and is looked up only when the bar changes.
  ScrollBarPanel->OnChange = [this](TSVbsSkinScrollBar& b) { PanelTexte->move(PanelTexte->x(), -b.Position()); };
  PanelTexte = PanneauBlanc(PanelTexteEtScrollBar);
  Titre = Libelle(PanelTexte, true);
  TexteMessage = Libelle(PanelTexte, false);
  PanelCheckBoxEtRadioBouton = PanneauBlanc(ConteneurPanel);
}

QWidget* TFichePanelZYTMessage::CreerPanelZYTMessageAvecCheckBox(const QString& titre, const QString& texte,
                                                                 int largeur, int hauteurMin, int hauteurMax,
                                                                 bool choixEnBas, bool radio, int nombre,
                                                                 const TChoixMessage& choix) {
  PanelTexteEtScrollBar->resize(largeur, PanelTexteEtScrollBar->height());
  PanelTexte->resize(largeur, PanelTexte->height());
  ConteneurPanel->resize(largeur, ConteneurPanel->height());
  // Brought to zero so that a message without choices adds nothing to the total height below.
  PanelCheckBoxEtRadioBouton->resize(PanelCheckBoxEtRadioBouton->width(), 0);
  // A margin of 15 on each side: a width of 418 leaves 388 for the text.
  const int largeurTexte = largeur - 30;
  Ajuster(*Titre, largeurTexte, titre);
  Titre->move(15, 4);
  Ajuster(*TexteMessage, largeurTexte, texte);
  TexteMessage->move(15, Titre->y() + Titre->height() + 15);
  const int hauteurTexte = titre.isEmpty() && texte.isEmpty() ? 0 : TexteMessage->y() + TexteMessage->height() + 3;
  PanelTexte->setGeometry(0, 0, largeur, hauteurTexte);
  PanelTexteEtScrollBar->setGeometry(0, 0, largeur, hauteurTexte);
  const int retrait = choixEnBas ? 0 : 30;
  nombre = std::clamp(nombre, 0, kNombreChoix);
  if (nombre > 0) Remplir(largeur - retrait, nombre, *PanelCheckBoxEtRadioBouton, choix, radio);
  PanelCheckBoxEtRadioBouton->move(choixEnBas ? 5 : retrait, PanelCheckBoxEtRadioBouton->y());
  // With 400 of text and 48 of choices, the total is 472. For a maximum of 418 the excess is 54:
  // the visible part of the text shrinks to 346, the bar's range goes up to 54, and 346 + 48 + 24
  // is again 418. A total under the minimum is raised to it instead.
  const int H = PanelCheckBoxEtRadioBouton->height() + hauteurTexte + 24;
  ConteneurPanel->resize(largeur, std::max(H, hauteurMin));
  ScrollBarPanel->hide();
  if (H > hauteurMax) {
    const int barre = ScrollBarPanel->width();
    ScrollBarPanel->SetRange(0, H - hauteurMax, 0, 0);
    PanelTexteEtScrollBar->resize(largeur + barre, hauteurTexte - (H - hauteurMax));
    ScrollBarPanel->setGeometry(largeur, 0, barre, PanelTexteEtScrollBar->height());
    ScrollBarPanel->show();
    // The bar is added to the right of the asked width, so the text keeps the wrapping it was
    // measured with.
    ConteneurPanel->resize(largeur + barre, hauteurMax);
  }
  // Comes last because it needs the final heights: the choices go to the bottom of the container,
  // or just under the visible part of the text.
  PanelCheckBoxEtRadioBouton->move(PanelCheckBoxEtRadioBouton->x(),
                                   choixEnBas ? ConteneurPanel->height() - PanelCheckBoxEtRadioBouton->height()
                                              : PanelTexteEtScrollBar->height());
  return ConteneurPanel;
}

// Both list builders fill the same Cases and Libelles slots, so filling a second panel deletes the
// controls of the same ranks in the first.
void TFichePanelZYTMessage::InitialiserListeDeBoiteACoche(int largeur, int nombre, QWidget& panneau,
                                                          const TChoixMessage& choix) {
  Remplir(largeur, nombre, panneau, choix, false);
}

void TFichePanelZYTMessage::InitialiserListeDeRadioBouton(int largeur, int nombre, QWidget& panneau,
                                                          const TChoixMessage& choix) {
  Remplir(largeur, nombre, panneau, choix, true);
}

void TFichePanelZYTMessage::Remplir(int largeur, int nombre, QWidget& panneau, const TChoixMessage& choix,
                                    bool radio) {
  panneau.resize(largeur, panneau.height());
  // The rows are stacked with a gap of 4: labels 15 and 30 high go to y = 4 and 23, the next row
  // would be at 57, and the panel ends at 61.
  int y = 4;
  for (int i = 0; i < std::clamp(nombre, 0, kNombreChoix); ++i) {
    const auto& c = choix[std::size_t(i)];
    QLabel* l = Libelle(&panneau, false);
    l->setCursor(Qt::PointingHandCursor);
    // The label starts at x = 24, right of its box, and stops 4 short of the panel's right edge.
    Ajuster(*l, largeur - 28, c.Texte);
    l->move(24, y);
    l->installEventFilter(this);
    TSVCustomCBRB* boite = radio ? static_cast<TSVCustomCBRB*>(new TSVSkinRadioButton(&panneau))
                                 : static_cast<TSVCustomCBRB*>(new TSVSkinCheckBox(&panneau));
    boite->SetAutoSize(false);
    boite->setGeometry(4, y, 16, 16);
    boite->CocherSansEvenement(c.Checked);
    // Attached after the initial state is set, so building the list does not run the caller's
    // handler.
    if (c.Click) boite->OnClick = c.Click;
    // The slot's previous pair is freed before being replaced, so that a repeated call does not
    // pile up controls; on the first call the slots are null and delete does nothing.
    delete Cases[std::size_t(i)];
    delete Libelles[std::size_t(i)];
    Cases[std::size_t(i)] = boite;
    Libelles[std::size_t(i)] = l;
    y += std::max(l->height(), 0) + 4;
  }
  panneau.resize(largeur, y + 4);
}

// Listens to the labels that Remplir registered and finds the box by the label's rank. A handled
// release is consumed; other events go on to the base.
bool TFichePanelZYTMessage::eventFilter(QObject* objet, QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
    for (int i = 0; i < kNombreChoix; ++i)
      if (objet == Libelles[std::size_t(i)] && Cases[std::size_t(i)]) {
        // The label stands for its box: it toggles a check box, checks a radio button.
        TSVCustomCBRB& boite = *Cases[std::size_t(i)];
        if (dynamic_cast<TSVCustomRadioButton*>(&boite)) boite.SetChecked(true);
        else boite.SetChecked(!boite.Checked());
        return true;
      }
  return TSVFrame::eventFilter(objet, e);
}

// One array for the whole process, in the order of the choices: index 0 is the first.
// DemanderConfirmation resets it before each question with choices.
std::array<bool, kNombreChoix>& ValeursConfirmation() {
  static std::array<bool, kNombreChoix> valeurs{};
  return valeurs;
}

// valeur1 and valeur2 are both the starting states and the results. They stay untouched without
// avecChoix or avecValeurs, or when the answer does not accept.
std::int32_t DemanderConfirmation(const String& texte, const String& libelle1, const String& libelle2,
                                  bool avecChoix, bool avecValeurs, bool radio, bool& valeur1, bool& valeur2,
                                  const String& titre, bool information) {
  const std::uint8_t genre = information ? GenreMessageInformation2 : GenreMessageConfirmation;
  const std::uint8_t boutons = information ? BoutonOk : std::uint8_t(BoutonOui | BoutonNon);
  if (!avecChoix) return AfficherMessage(true, texte, titre, genre, boutons, nullptr, true);
  auto fiche = std::make_unique<TConfirmation>();
  auto& valeurs = ValeursConfirmation();
  const auto enregistrer = [radio](TSVCustomCBRB& controle) {
    auto& v = ValeursConfirmation();
    // The two boxes share this handler, which tells them apart by the number stored on each
    // control. A control not yet numbered reads as 0 and is ignored.
    const int numero = controle.property("vrNumero").toInt();
    if (numero < 1 || numero > kNombreChoix) return;
    if (radio) {
      // Radio buttons exclude each other: starting from {true, false}, a click on the second gives
      // {false, true}.
      v.fill(false);
      v[std::size_t(numero - 1)] = true;
    } else {
      v[std::size_t(numero - 1)] = controle.Checked();
    }
  };
  TChoixMessage choix;
  choix[0] = {VersQString(libelle1), enregistrer, avecValeurs && valeur1};
  choix[1] = {VersQString(libelle2), enregistrer, avecValeurs && valeur2};
  valeurs.fill(false);
  // Preset to the states shown, so that accepting without a click gives the caller its own values
  // back.
  valeurs[0] = avecValeurs && valeur1;
  valeurs[1] = avecValeurs && valeur2;
  QWidget* conteneur = fiche->CreerPanelZYTMessageAvecCheckBox(VersQString(titre), VersQString(texte), 418, 118,
                                                               418, false, radio, 2, choix);
  for (int i = 0; i < 2; ++i)
    if (fiche->Cases[std::size_t(i)]) fiche->Cases[std::size_t(i)]->setProperty("vrNumero", i + 1);
  // Declared after fiche, so it is destroyed first, while the container it refers to still exists.
  // The title and text are already in the container, which is why the message below gets empty
  // ones.
  TControleHeberge heberge(conteneur);
  const std::int32_t resultat = AfficherMessage(true, "", "", genre, boutons, &heberge, true);
  // Without avecValeurs the choices are not copied to the caller but remain readable in
  // ValeursConfirmation.
  if (avecValeurs && (resultat == mrOui || (information && resultat == mrOk))) {
    valeur1 = valeurs[0];
    valeur2 = valeurs[1];
  }
  return resultat;
}

std::int32_t InformerAvecChoix(const String& texte, const String& libelle1, const String& libelle2, bool avecChoix,
                               bool avecValeurs, bool radio, bool& valeur1, bool& valeur2, const String& titre) {
  return DemanderConfirmation(texte, libelle1, libelle2, avecChoix, avecValeurs, radio, valeur1, valeur2, titre,
                              true);
}
