/*
 * Builds a fixed-size modal box from translated texts and turns two of its labels into links. The
 * constructor places everything by coordinates on an inner widget, moving down a running height
 * for the contact lines. The link labels are plain labels whose mouse events pass through the
 * box's event filter, which opens the text they display. Qt's parent ownership frees the widgets,
 * so the members are mere references to them.
 */
#include "app/window/APropos.h"

#include <QMouseEvent>

#include "kernel/values/Version.h"
#include "planning/base/IdentiteProduit.h"
#include "platform/ui/Images.h"
#include "platform/ui/Liens.h"
#include "platform/ui/Polices.h"
#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"
#include "ui/skin/BoutonSkin.h"

TAboutBox::TAboutBox() {
  setObjectName("AboutBox");
  DefinirTailleClient(QSize(345, 410));
  // Freezes the size that DefinirTailleClient has just given, so this must follow it.
  setFixedSize(size());
  setFont(PoliceEcran("Arial", 9));
  SetCaption(TexteCle(String("SupConstA_propos2")));
  // The content lies on the client area, inside the frame and the band.
  auto* client = new QWidget(this);
  client->setObjectName("Client");
  // The children's coordinates below are relative to this widget, not to the whole box.
  client->setGeometry(contentsRect());
  auto* logo = new QLabel(client);
  logo->setObjectName("ImageLogo");
  logo->setGeometry(2, 8, 340, 120);
  logo->setScaledContents(true);
  logo->setPixmap(QPixmap::fromImage(ChargerImage("APropos_VRServeur")));
  TypeVersion version{};
  // Fills the version record, which must be done before the product line is composed from it.
  InitialiserIdentiteProduit(version);
  auto ligne = [client](const char* nom, const QString& texte, int y, bool gras = false) {
    auto* l = new QLabel(texte, client);
    l->setObjectName(nom);
    l->setFont(PoliceEcran("Arial", gras ? 10 : 9, gras));
    l->setGeometry(16, y, 313, 18);
    return l;
  };
  ligne("ProductName", VersQString(TexteVersionProduit(version, 4, false, true, GV_Serveur)), 136, true);
  ligne("Version", TexteCle(String("SupConstVersion1")) + " " + TexteCle("SupConstRéseau1"_cp), 156);
  ligne("Commentaires", TexteCle(String("EcrPropoCommentaire")), 184);
  // The contact block: a line without text leaves no gap.
  int y = 212;
  // Each line shown moves y down by 20. Only an empty BoitePostale is hidden and gives up its
  // place; another empty line keeps its own. With it, the lines run from 212 to 312 and the web
  // line falls at 332; without it, at 312.
  for (const auto& [nom, cle] : {std::pair{"Societe", "EcrPropoSociete"}, std::pair{"BoitePostale", "EcrPropoBPost"},
                                 std::pair{"Ville", "EcrPropoVille"}, std::pair{"Telephone", "EcrPropoTelephone"},
                                 std::pair{"Fax", "EcrPropoFax"}, std::pair{"Fax2", "EcrPropoFax2"}}) {
    QLabel* l = ligne(nom, TexteCle(String(cle)), y);
    if (l->text().isEmpty() && std::string(nom) == "BoitePostale") {
      l->hide();
      continue;
    }
    y += 20;
  }
  QLabel* libelleWeb = ligne("Label1", TexteCle(String("EcrPropoWeb")), y);
  // Shrinks the caption to its text, so that the link can start 5 pixels after its end: a caption
  // 40 wide at x 16 puts the link at 61.
  libelleWeb->adjustSize();
  web_ = ligne("LabelWeb", TexteCle(String("EcrPropoLabelWeb")), y);
  web_->move(libelleWeb->x() + libelleWeb->width() + 5, y);
  y += 20;
  QLabel* libelleCourriel = ligne("Label2", TexteCle(String("EcrPropoEmail")), y);
  libelleCourriel->adjustSize();
  courriel_ = ligne("LabelEMail", TexteCle(String("EcrPropoLabelEMail")), y);
  courriel_->move(libelleCourriel->x() + libelleCourriel->width() + 5, y);
  for (QLabel* lien : {web_, courriel_}) {
    lien->setCursor(Qt::PointingHandCursor);
    QPalette p = lien->palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    lien->setPalette(p);
    // The labels have no click signal; their events reach eventFilter through this.
    lien->installEventFilter(this);
  }
  ok_ = new TSVbsSkinButton(client);
  ok_->setObjectName("OkButton");
  ok_->SetCaption(TexteCle(String("SupConstFermer1")));
  // Gives x 132 and y 374, centred in the width and ending 10 pixels above the bottom.
  ok_->setGeometry(345 / 2 - 40, 410 - 36, 80, 26);
  ok_->Cancel = true;
  ok_->OnClick = [this](TSVbsSkinButton&) { SetModalResult(1); };
  ok_->SetDefault(true);
}

QLabel* TAboutBox::Libelle(const char* nom) const { return findChild<QLabel*>(nom); }

// Acts on the release of the left button and opens the label's own text, so changing the
// translated text changes the target. It answers False in every case, leaving the event to the
// label.
bool TAboutBox::eventFilter(QObject* objet, QEvent* evenement) {
  if (evenement->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(evenement)->button() == Qt::LeftButton) {
    ProtegerQt([&] {
      if (objet == web_) OuvrirLien(DepuisQString(web_->text()));
      if (objet == courriel_) OuvrirLien("mailto:" + DepuisQString(courriel_->text()), true);
    });
  }
  return false;
}

void AfficherAPropos() {
  // The box lives on the stack: ShowModal returns once it is closed, and it is then destroyed.
  TAboutBox boite;
  boite.CentrerSurFichePrincipale();
  boite.ShowModal();
}
