/*
 * Shows the backup and archive settings and lets the user change them. edition_ holds the values:
 * a handler passes it the change, then Actualiser has Remplir write all the controls again from
 * it. actualisation_ silences the handlers meanwhile, so that filling a control is not taken for a
 * user's change. The time and the number of archives are read-only fields; eventFilter turns a
 * left click on them into an entry in place. Changes reach edition_ as they are made, so closing
 * the form cancels nothing.
 */
#include "services/window/FicheArchivageEtSauvegarde.h"

#include <QMouseEvent>

#include "database/translation/Dictionnaire.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/Saisies.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/GroupBox.h"
#include "ui/skin/SaisiesPack.h"

namespace {

// Translates the key first, then converts the program's text for Qt.
QString T(const char* cle) { return VersQString(TraduireCle(cle)); }

// Keys written in the program's code page.
const char* const kCleTitre = "SupConstParam\xE8tres_de_sauvegarde4";

}  // namespace

// edition_ is made before any control, since the handlers and Remplir use it without testing it.
TFicheArchivageEtSauvegarde::TFicheArchivageEtSauvegarde(QWidget* parent)
    : TSVSkinFormArrondie(parent), edition_(std::make_unique<TEditionArchivageEtSauvegarde>()) {
  setObjectName("FicheArchivageEtSauvegarde");
}

void TFicheArchivageEtSauvegarde::InitialiserFiche() {
  TSVSkinFormArrondie::InitialiserFiche();
  SetCaption(VersQString(" " + TraduireCle(kCleTitre)));
  const QRect zone = RectangleClient();
  const int x0 = zone.left() + 10, y0 = zone.top() + 6;
  QWidget* client = this;
  auto etiquette = [](QWidget* parent, const char* nom, const QString& texte, int x, int y, int l) {
    auto* e = new QLabel(texte, parent);
    e->setObjectName(nom);
    e->setGeometry(x, y, l, 20);
    return e;
  };
  // Makes a field that shows a value without taking keys or focus. The folders change through
  // their buttons, the time and the number through a click caught by eventFilter.
  auto valeur = [](QWidget* parent, const char* nom, int x, int y, int l) {
    auto* e = new TSVbsSkinEdit(parent);
    e->setObjectName(nom);
    e->setGeometry(x, y, l, 21);
    e->SetReadOnly(true);
    QFont gras = e->Edition().font();
    gras.setBold(true);
    e->Edition().setFont(gras);
    e->Edition().setFocusPolicy(Qt::NoFocus);
    return e;
  };
  auto bouton = [](QWidget* parent, const char* nom, const char* cle, int x, int y, int l) {
    auto* b = new TSVbsSkinButton(parent);
    b->setObjectName(nom);
    b->SetCaption(T(cle));
    b->setGeometry(x, y, l, 25);
    return b;
  };

  LabelModificationImpossible =
      etiquette(client, "LabelModificationImpossible",
                VersQString(TraduireCle("EcrArchivageEtSauvegardeModificationImpossible") + " " +
                            TraduireCle("EcrArchivageEtSauvegardeSPRUsageExclusif")),
                x0, y0, 460);
  LabelModificationImpossible->setWordWrap(true);
  LabelModificationImpossible->setFixedHeight(32);
  // Hidden until Remplir finds the exclusive mode, which also greys both groups.
  LabelModificationImpossible->hide();

  CheckBoxActiverSauvegarde = new TSVSkinCheckBoxGroupBox(client);
  CheckBoxActiverSauvegarde->setObjectName("CheckBoxActiverSauvegarde");
  CheckBoxActiverSauvegarde->SetCaption(T("EcrParametreServeurActiverSauvegarde"));
  CheckBoxActiverSauvegarde->setGeometry(x0, y0 + 36, 460, 100);
  etiquette(CheckBoxActiverSauvegarde, "LabelFrequenceSauvegarde", T("EcrParametreServeurFrequence"), 10, 26, 150);
  ComboBoxFrequenceSauvegardes = new TSVbsSkinComboBox(CheckBoxActiverSauvegarde);
  ComboBoxFrequenceSauvegardes->setObjectName("ComboBoxFrequenceSauvegardes");
  ComboBoxFrequenceSauvegardes->setGeometry(170, 26, 200, 21);
  // Only the rank passes between this list and the settings, so the order of the entries must stay
  // the one that RangDeFrequence and ChoisirRangFrequence work with.
  for (const char* cle : {"EcrParametreServeurToutesLesHeures", "EcrParametreServeurToutesLes2Heures",
                          "EcrParametreServeurToutesLes4Heures", "EcrParametreServeurToutesLes6Heures",
                          "EcrParametreServeurToutesLes12Heures", "EcrParametreServeurToutesLes24Heures"})
    ComboBoxFrequenceSauvegardes->Items.push_back(T(cle));
  etiquette(CheckBoxActiverSauvegarde, "LabelRepertoireDestinationSauv", T("EcrParametreServeurRepertoire"), 10, 56,
            150);
  LabelCheminRepertoireSauv = valeur(CheckBoxActiverSauvegarde, "LabelCheminRepertoireSauv", 10, 74, 330);
  BtnParcourir = bouton(CheckBoxActiverSauvegarde, "BtnParcourir", "SupConstParcourir1", 350, 72, 100);

  CheckBoxActiverArchivage = new TSVSkinCheckBoxGroupBox(client);
  CheckBoxActiverArchivage->setObjectName("CheckBoxActiverArchivage");
  CheckBoxActiverArchivage->SetCaption(T("EcrParametreServeurActiverArchivage"));
  CheckBoxActiverArchivage->setGeometry(x0, y0 + 142, 460, 130);
  etiquette(CheckBoxActiverArchivage, "LabelHeureArchivage", T("EcrParametreServeurHeureArchivage"), 10, 26, 220);
  PanelHoraireArchivage = valeur(CheckBoxActiverArchivage, "PanelHoraireArchivage", 240, 26, 60);
  etiquette(CheckBoxActiverArchivage, "LabelNbArchivesConservees", T("EcrParametreServeurNbArchivesConservees"), 10,
            52, 220);
  PanelNbArchivesConservees = valeur(CheckBoxActiverArchivage, "PanelNbArchivesConservees", 240, 52, 60);
  etiquette(CheckBoxActiverArchivage, "LabelRepertoireDestinationArch", T("EcrParametreServeurRepertoire"), 10, 82,
            150);
  LabelCheminRepertoireArch = valeur(CheckBoxActiverArchivage, "LabelCheminRepertoireArch", 10, 100, 330);
  BtnParcourirBis = bouton(CheckBoxActiverArchivage, "BtnParcourirBis", "SupConstParcourir1", 350, 98, 100);

  BtnDefaut = bouton(client, "BtnDefaut", "SupConstR\xE9initialiser_les_param\xE8tres5", x0, y0 + 290, 220);
  OkButton = bouton(client, "OkButton", "SupConstFermer", x0 + 360, y0 + 290, 100);

  // Qt sends a click to the innermost widget, here the editor inside the field, so the filter goes
  // on the children as well. They must exist by now: a child added later would not be watched.
  for (QWidget* panneau : {static_cast<QWidget*>(PanelHoraireArchivage), static_cast<QWidget*>(PanelNbArchivesConservees)}) {
    panneau->installEventFilter(this);
    for (QWidget* enfant : panneau->findChildren<QWidget*>()) enfant->installEventFilter(this);
  }
  // Without the test, a tick set by Remplir could come back here as a choice and start another
  // refresh. The first argument of Activer tells the backup (true) from the archive (false).
  CheckBoxActiverSauvegarde->OnCBClick() = [this](TSVCustomCBRB& c) {
    if (actualisation_) return;
    edition_->Activer(true, c.Checked());
    Actualiser();
  };
  CheckBoxActiverArchivage->OnCBClick() = [this](TSVCustomCBRB& c) {
    if (actualisation_) return;
    edition_->Activer(false, c.Checked());
    Actualiser();
  };
  // Guarded like the boxes, as Remplir also sets the index of this list.
  ComboBoxFrequenceSauvegardes->OnChange = [this](TSVbsSkinComboBox& c) {
    if (actualisation_) return;
    edition_->ChoisirRangFrequence(c.ItemIndex());
    Actualiser();
  };
  // Both buttons share one handler. b is captured by value because the loop variable is gone when
  // the click comes; comparing it with BtnParcourir picks the backup's folder or the archive's.
  for (TSVbsSkinButton* b : {BtnParcourir, BtnParcourirBis})
    b->OnClick = [this, b](TSVbsSkinButton&) {
      if (TerminerSaisieEnCours(false)) return;
      edition_->ChoisirDossier(b == BtnParcourir);
      Actualiser();
    };
  BtnDefaut->OnClick = [this](TSVbsSkinButton&) {
    // When TerminerSaisieEnCours answers true, the click goes no further and the settings stay as
    // they are.
    if (TerminerSaisieEnCours(false)) return;
    edition_->Reinitialiser();
    Actualiser();
  };
  // The result is 2 here as for the title's close button: this form has no separate result for
  // accepted changes.
  OkButton->OnClick = [this](TSVbsSkinButton&) {
    if (!TerminerSaisieEnCours(false)) boucle_.DefinirResultat(2);
  };
  OnBoutonFermerTitreClick = [this](QWidget&) { boucle_.DefinirResultat(2); };
  // The client area is 10 + 460 + 10 = 480 wide; the differences add the form's own frame around
  // it.
  resize(480 + width() - zone.width(), 355 + height() - zone.height());
  // Must follow the creation of all the controls, as Remplir writes to them without testing their
  // pointers.
  Actualiser();
}

// Placed in the destructor, so it runs however the form was closed, and while edition_ is still
// alive.
TFicheArchivageEtSauvegarde::~TFicheArchivageEtSauvegarde() { edition_->Terminer(); }

// The label's pointer stands for all the controls: a refresh asked before they are built does
// nothing.
void TFicheArchivageEtSauvegarde::Actualiser() {
  if (LabelModificationImpossible) Remplir();
}

std::int32_t TFicheArchivageEtSauvegarde::Executer() { return boucle_.Executer(*this); }

// Writes every value again rather than the changed one, so the screen shows what edition_ kept,
// not what was typed. The flag is raised first and lowered last: an early return between the two
// would leave the handlers deaf.
void TFicheArchivageEtSauvegarde::Remplir() {
  actualisation_ = true;
  const bool exclusif = edition_->ModeExclusif();
  const TypeParametresSauvegarde& s = edition_->Sauvegarde();
  const TypeParametresArchivage& a = edition_->Archivage();
  LabelModificationImpossible->setVisible(exclusif);
  BtnDefaut->setVisible(true);
  CheckBoxActiverSauvegarde->setEnabled(!exclusif);
  CheckBoxActiverSauvegarde->SetCBChecked(s.Active);
  ComboBoxFrequenceSauvegardes->SetItemIndex(RangDeFrequence(s.Frequence));
  LabelCheminRepertoireSauv->SetText(VersQString(s.Repertoire.Chaine()));
  // The whole path stays readable in the tooltip when it is longer than the field.
  LabelCheminRepertoireSauv->setToolTip(LabelCheminRepertoireSauv->Text());
  CheckBoxActiverArchivage->setEnabled(!exclusif);
  CheckBoxActiverArchivage->SetCBChecked(a.Active);
  PanelHoraireArchivage->SetText(VersQString(edition_->TexteHeureArchivage()));
  PanelNbArchivesConservees->SetText(QString::number(a.NombreArchives));
  LabelCheminRepertoireArch->SetText(VersQString(a.Repertoire.Chaine()));
  LabelCheminRepertoireArch->setToolTip(LabelCheminRepertoireArch->Text());
  // A group's own controls need both conditions: with the backup active but the exclusive mode on,
  // sauvegardes is false, and the box stays ticked but greyed.
  const bool sauvegardes = s.Active && !exclusif, archives = a.Active && !exclusif;
  ComboBoxFrequenceSauvegardes->setEnabled(sauvegardes);
  BtnParcourir->setEnabled(sauvegardes);
  for (TSVbsSkinEdit* panneau : {PanelHoraireArchivage, PanelNbArchivesConservees}) {
    panneau->setEnabled(archives);
    QPalette couleurs = panneau->Edition().palette();
    // Without a colour group, setColor changes the active, inactive and disabled colours alike, so
    // the grey has to be chosen by hand.
    couleurs.setColor(QPalette::Text, archives ? Qt::black : Qt::gray);
    panneau->Edition().setPalette(couleurs);
  }
  BtnParcourirBis->setEnabled(archives);
  actualisation_ = false;
}

void TFicheArchivageEtSauvegarde::SaisirHeure() {
  // An event filter sees a click before Qt discards it for a disabled widget, so the state is
  // tested here.
  if (!PanelHoraireArchivage->isEnabled()) return;
  // The entry works on a copy. An abandoned one never reaches edition_, and the refresh puts the
  // former time back on display.
  String texte = edition_->TexteHeureArchivage();
  TypeToucheDeValidation touche = TypeToucheDeValidation::tvAucune;
  if (SaisirImageDansRect(*PanelHoraireArchivage, sdTexte, PanelHoraireArchivage->rect(), "00:00", true, false,
                          nullptr, touche, texte))
    edition_->SaisirHeureArchivage(texte);
  Actualiser();
}

void TFicheArchivageEtSauvegarde::SaisirNombre() {
  if (!PanelNbArchivesConservees->isEnabled()) return;
  String texte = std::to_string(edition_->Archivage().NombreArchives);
  TypeToucheDeValidation touche = TypeToucheDeValidation::tvAucune;
  const bool saisi = SaisirTexteDansRect(*PanelNbArchivesConservees, sdTexte, PanelNbArchivesConservees->rect(), 10,
                                         true, false, false, nullptr, touche, texte);
  // Unlike the time, an abandoned entry is also passed on, as a null pointer; the text is lent for
  // the length of the call.
  edition_->SaisirNombreArchives(saisi ? &texte : nullptr);
  Actualiser();
}

// Handles left presses on the two value fields and leaves other events to the base class.
// isAncestorOf accepts the inner editor that really received the click. Returning true stops the
// event there, even when the field is disabled and nothing opens.
bool TFicheArchivageEtSauvegarde::eventFilter(QObject* objet, QEvent* evenement) {
  // The type is tested first because the cast to QMouseEvent is valid only for a mouse event.
  if (evenement->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(evenement)->button() == Qt::LeftButton) {
    auto* w = qobject_cast<QWidget*>(objet);
    if (w && (w == PanelHoraireArchivage || PanelHoraireArchivage->isAncestorOf(w))) {
      SaisirHeure();
      return true;
    }
    if (w && (w == PanelNbArchivesConservees || PanelNbArchivesConservees->isAncestorOf(w))) {
      SaisirNombre();
      return true;
    }
  }
  return TSVSkinFormArrondie::eventFilter(objet, evenement);
}
