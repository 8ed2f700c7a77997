/*
 * Edits the shape of a weekly grid in a modal dialog. ParametrerGrilleHoraire makes a copy of the
 * caller's values, and the dialog and its row of day cells both hold a reference to that copy.
 * Clicks on days change the copy at once, while the hours, the step and the CFA option are read
 * from the controls only in Valider. The copy goes back to the caller only when the dialog ends
 * with result 1.
 */
#include "app/window/FicheParametresGrille.h"

#include <QMouseEvent>
#include <QPainter>

#include "kernel/system/Dialogues.h"
#include "planning/base/Calendrier.h"
#include "platform/ui/Polices.h"
#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/CaseACocher.h"
#include "ui/skin/GroupBox.h"
#include "ui/skin/SaisiesPack.h"

namespace {
constexpr int kLargeurJour = 47;
constexpr int kHauteurJour = 22;
constexpr int kHauteurCfa = 50;
// In the order of the radio buttons and their labels: 10 minutes gives 60 / 10 = 6 places an hour,
// then 15 gives 4, 30 gives 2 and 1 hour gives 1. Reordering one list means reordering the other.
constexpr std::array<std::int32_t, 4> kPlacesParHeure = {6, 4, 2, 1};
}  // namespace

TListeJoursOuvres::TListeJoursOuvres(QWidget* parent, TSaisieGrille& saisie) : QWidget(parent), saisie_(saisie) {
  setObjectName("ListeJoursOuvres");
  // The extra pixel makes room for the last right and bottom border lines, which drawRect paints
  // just outside the rectangle: 7 * 47 + 1 = 330 wide, 23 high.
  setFixedSize(7 * kLargeurJour + 1, kHauteurJour + 1);
}

std::int32_t TListeJoursOuvres::JourDuPoint(QPoint p) const {
  // The negative test matters because -1 / 47 is 0 in C++ and would count as day 1. With x = 46
  // the result is 1, with 47 it is 2 and with 328 it is 7; x = 329, the closing border line, gives
  // 0.
  if (p.x() < 0 || p.y() < 0 || p.x() >= 7 * kLargeurJour || p.y() >= kHauteurJour) return 0;
  return p.x() / kLargeurJour + 1;
}

void TListeJoursOuvres::paintEvent(QPaintEvent*) {
  ProtegerQt([&] {
    QPainter peintre(this);
    peintre.setFont(PoliceEcran("Arial", 9));
    for (std::int32_t jour = 1; jour <= 7; ++jour) {
      const QRect cellule((jour - 1) * kLargeurJour, 0, kLargeurJour, kHauteurJour);
      peintre.fillRect(cellule, saisie_.JourOuvre(jour) ? Qt::white : Qt::lightGray);
      peintre.setPen(Qt::gray);
      // Neighbours share a line: the right border of day 1 falls at x = 47, the left border of day
      // 2.
      peintre.drawRect(cellule);
      peintre.setPen(Qt::black);
      peintre.drawText(cellule.adjusted(2, 4, -2, 0), Qt::AlignHCenter | Qt::AlignTop,
                       VersQString(TJourVR::NomJour(jour, false)));
    }
  });
}

void TListeJoursOuvres::mousePressEvent(QMouseEvent* evenement) {
  ProtegerQt([&] {
    if (evenement->button() != Qt::LeftButton) return;
    const std::int32_t jour = JourDuPoint(evenement->position().toPoint());
    if (jour == 0) return;
    // Changes the dialog's copy straight away; a cancel drops it along with the rest of the copy.
    saisie_.BasculerJour(jour);
    update();
  });
}

TFicheParametresAutorisations::TFicheParametresAutorisations(TSaisieGrille& saisie) : saisie_(saisie) {
  setObjectName("FicheParametresAutorisations");
  setFont(PoliceEcran("Arial", 9));
  SetCaption(TexteCle(String("EcrParamTitreFenetre")));
  // The content lies on the client area, inside the frame and the band.
  auto* client = new QWidget(this);
  client->setObjectName("Client");
  auto* groupeJours = new TSVSkinGroupBox(client);
  groupeJours->setObjectName("GroupBox3");
  groupeJours->SetCaption(TexteCle(String("EcrParamChoixJoursOuvre")));
  groupeJours->setGeometry(12, 10, 387, 60);
  jours_ = new TListeJoursOuvres(groupeJours, saisie_);
  jours_->move(28, 24);
  auto* groupeHeures = new TSVSkinGroupBox(client);
  groupeHeures->setObjectName("GroupBox1");
  groupeHeures->SetCaption(TexteCle(String("EcrParamChoixPlageHoraire")));
  groupeHeures->setGeometry(12, 78, 387, 56);
  heures_ = new TSVbsSkinComboBox(groupeHeures);
  heures_->setObjectName("ComboBox1");
  heures_->setGeometry(28, 22, 140, 21);
  for (int h = 2; h <= 24; ++h) heures_->Items.push_back(QString::number(h) + " " + TexteCle(String("SupConstHeures")));
  heures_->DropDownCount = 16;
  // The list starts at 2 hours, so 10 hours is index 8. Valider adds the 2 back.
  heures_->SetItemIndex(saisie_.HeuresParJour - 2);
  auto* groupePas = new TSVSkinGroupBox(client);
  groupePas->setObjectName("GroupBox2");
  groupePas->SetCaption(TexteCle(String("EcrParamChoixPasHoraire")));
  groupePas->setGeometry(12, 142, 387, 56);
  const QString libelles[4] = {"10 " + TexteCle(String("EcrParamMinutes")), "15 " + TexteCle(String("EcrParamMinutes")),
                               "30 " + TexteCle(String("EcrParamMinutes")), "1 " + TexteCle(String("EcrParamHeure"))};
  for (int i = 0; i < 4; ++i) {
    pas_[std::size_t(i)] = new TSVSkinRadioButton(groupePas);
    pas_[std::size_t(i)]->setObjectName(QString("RadioButton%1").arg(i + 1));
    pas_[std::size_t(i)]->SetCaption(libelles[i]);
    pas_[std::size_t(i)]->setGeometry(28 + 88 * i, 24, 84, 20);
    // A value other than 6, 4, 2 or 1 ticks none of the buttons, and Valider then keeps it as it
    // was.
    pas_[std::size_t(i)]->SetChecked(kPlacesParHeure[std::size_t(i)] == saisie_.PlacesParHeure);
  }
  groupeCfa_ = new TSVSkinGroupBox(client);
  groupeCfa_->setObjectName("GroupBoxCFA");
  groupeCfa_->SetCaption(TexteCle(String("SupConstCFA")));
  groupeCfa_->setGeometry(12, 206, 387, kHauteurCfa - 6);
  cfa_ = new TSVSkinCheckBox(groupeCfa_);
  cfa_->setObjectName("checkBoxActiverCFA");
  cfa_->SetCaption(TexteCle(String("EcrParametreActiverCFA")));
  cfa_->setGeometry(28, 18, 300, 20);
  cfa_->SetChecked(false);
  int hautBoutons = 325 - 40;
  int hauteur = 325;
  if (!saisie_.ChoixCFA()) {
    // Without the CFA box everything below it moves up by its height.
    groupeCfa_->hide();
    // The buttons go from 285 to 235 and the client height from 325 to 275.
    hautBoutons -= kHauteurCfa;
    hauteur -= kHauteurCfa;
  }
  annuler_ = new TSVbsSkinButton(client);
  annuler_->setObjectName("CancelBtn");
  annuler_->SetCaption(TexteCle(String("SupConstAnnuler")));
  annuler_->setGeometry(411 - 190, hautBoutons, 84, 26);
  annuler_->Cancel = true;
  annuler_->OnClick = [this](TSVbsSkinButton&) { SetModalResult(2); };
  ok_ = new TSVbsSkinButton(client);
  ok_->setObjectName("OKBtn");
  ok_->SetCaption(TexteCle(String("SupConstValider")));
  ok_->setGeometry(411 - 100, hautBoutons, 84, 26);
  ok_->SetDefault(true);
  ok_->OnClick = [this](TSVbsSkinButton&) { ProtegerQt([this] { Valider(); }); };
  // Sized last because the height depends on the CFA box; contentsRect is read after that, so the
  // content fills the final client area.
  DefinirTailleClient(QSize(411, hauteur));
  setFixedSize(size());
  client->setGeometry(contentsRect());
}

// The values are written before the days are checked. A refusal leaves them in the copy only, and
// the user can correct the days and validate again.
void TFicheParametresAutorisations::Valider() {
  for (int i = 0; i < 4; ++i)
    if (pas_[std::size_t(i)]->Checked()) saisie_.PlacesParHeure = kPlacesParHeure[std::size_t(i)];
  // Without a selection the index is -1, which would give 1 hour, so the old value stays.
  if (heures_->ItemIndex() >= 0) saisie_.HeuresParJour = heures_->ItemIndex() + 2;
  if (saisie_.ChoixCFA()) saisie_.CFA = cfa_->Checked();
  if (saisie_.NombreJours() == 0) {
    AfficherMessage(true, DepuisQString(TexteCle(String("EcrParamAucunJourOuvre"))), String(), GenreMessageInformation,
                    BoutonOk);
    return;
  }
  SetModalResult(1);
}

bool ParametrerGrilleHoraire(TSaisieGrille& saisie) {
  // Declared before the dialog, which keeps a reference to it, so the copy outlives the dialog.
  TSaisieGrille copie = saisie;
  TFicheParametresAutorisations fiche(copie);
  fiche.CentrerSurFichePrincipale();
  if (fiche.ShowModal() != 1) return false;
  saisie = copie;
  return true;
}
