/*
 * Queues messages in a table and shows them one at a time as modal forms. The display functions of
 * kit add a record through MettreMessageEnAttente; the loop in kit::AfficherMessagesEnAttente then
 * takes the oldest, has CreerFicheMessage build its form, waits for the answer and deletes the
 * record. There is a single set of panels, labels and buttons, owned by a hidden model and lent to
 * the form on screen, so it must go back before that form is destroyed. DemarrerModuleVclDialogue
 * has to run first: without its table the display functions pass the call to the global ones of
 * the same name.
 */
#include "ui/kit/MessagesKit.h"

#include <QFontMetrics>
#include <QPixmap>

#include <climits>
#include <cstring>
#include <filesystem>

#include "database/TableXi.h"
#include "kernel/system/Dialogues.h"
#include "kernel/values/Comparaisons.h"
#include "platform/rtl/Programme.h"
#include "platform/ui/Images.h"
#include "ui/kit/PiecesKit.h"
#include "platform/ui/Polices.h"
#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"

VR_CLASSE_IMPL(TControleHeberge)

std::function<void(TZytMessageForm&)> SurFicheMessageAvantAffichage;

namespace {

// One pending message, a fixed record of the table: the text is a
// zero-terminated copy owned by the record; the title a short string.
struct TypeMessageEnAttente {
  char* Texte;
  std::uint8_t Titre[256];  // length, then up to 255 characters
  std::uint8_t Genre;
  std::uint8_t Boutons;
  // Borrowed, never freed here. When set, the form shows this control and leaves out the text and
  // the title.
  QWidget* Controle;
  // Milliseconds before the form's timer fires; 0 means no timer.
  std::int32_t Delai;
  // Key of the table, taken from a growing counter, so messages come out in the order they went
  // in.
  std::int32_t Sequence;
};

// State shared by the whole module. A non-null table is what marks it as started.
struct TEtatModule {
  TypeTableXi table = nullptr;
  std::int32_t numero = 0;
  bool enCours = false;
  String nomExecutable;
  std::unique_ptr<TZytMessageJPEG> modele;
};

TEtatModule& Etat() {
  static TEtatModule etat;
  return etat;
}

// The table's handle is read as its current record. The content changes with each access to the
// table, so position it before reading, and copy what must outlast another access.
TypeMessageEnAttente& Tampon() { return *reinterpret_cast<TypeMessageEnAttente*>(Etat().table); }

QFont PoliceLabel(bool gras) {
  QFont police(QString::fromLatin1(kFacePolice));
  police.setPixelSize(12);
  police.setBold(gras);
  return police;
}

QLabel* CreerImage(QWidget* parent, const char* nom) {
  auto* image = new QLabel(parent);
  image->setObjectName(QString::fromLatin1(nom));
  image->setGeometry(4, 15, 50, 70);
  image->setAlignment(Qt::AlignCenter);
  const QImage source = ImageTransparente(ChargerImage(nom));
  image->setPixmap(QPixmap::fromImage(source.scaled(50, 70, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  return image;
}

TZytSpeedButton* CreerBouton(QWidget* parent, const char* nom, int largeur, std::int32_t resultat) {
  auto* bouton = new TZytSpeedButton(parent);
  bouton->setObjectName(QString::fromLatin1(nom));
  bouton->resize(largeur, 25);
  bouton->setFont(PoliceLabel(true));
  bouton->ModalResult = resultat;
  bouton->hide();
  return bouton;
}

void Colorer(QWidget& w, TColor couleur) {
  QPalette p = w.palette();
  p.setColor(QPalette::Window, CouleurQt(couleur));
  w.setPalette(p);
  // Without this a Qt child widget does not paint its Window colour.
  w.setAutoFillBackground(true);
}

// Height of a label that sizes itself to its text at that width (an empty
// label is one line high).
int HauteurLabel(const QLabel& label, int largeur) {
  const QString texte = label.text().isEmpty() ? QStringLiteral(" ") : label.text();
  // The height limit is there only so that long text is not cut short; half of INT_MAX leaves room
  // for sums on the rectangle.
  return QFontMetrics(label.font()).boundingRect(QRect(0, 0, largeur, INT_MAX / 2), Qt::TextWordWrap, texte).height();
}

// The first byte is the length: 3, 'A', 'B', 'C' gives "ABC".
String ChaineCourte(const std::uint8_t* s) { return String(reinterpret_cast<const char*>(s + 1), s[0]); }

void SupprimerMessage(std::uint32_t numero) {
  TypeTableXi table = Etat().table;
  // Goes back to the record by number, because messages queued while this one was on screen have
  // reused the buffer.
  if (!table || !XiAccederArticle(table, numero)) return;
  // The record holds the only lasting pointer to the text, so the text is freed before the record
  // goes.
  delete[] Tampon().Texte;
  Tampon().Texte = nullptr;
  XiSupprimer(table);
}

std::int32_t AfficherMessageCourant(const TypeMessageEnAttente& article) {
  TZytMessageJPEG& modele = *Etat().modele;
  // QPointer turns null if the widget is destroyed while the form is open, and the restitution
  // below then leaves it alone.
  QPointer<QWidget> controle = article.Controle;
  QPointer<QWidget> ancienParent = controle ? controle->parentWidget() : nullptr;
  const QRect ancienneGeometrie = controle ? controle->geometry() : QRect();
  // isHidden() tells whether the control itself was hidden; isVisible() would also be false when
  // just its parent is not shown.
  const bool visible = controle && !controle->isHidden();
  std::unique_ptr<TZytMessageForm> forme;
  // Always, also when an error passes: the panels and the hosted control go
  // back, and the form goes.
  struct TRestitution {
    TZytMessageJPEG& modele;
    QPointer<QWidget>& controle;
    QPointer<QWidget>& ancienParent;
    QRect geometrie;
    bool visible;
    std::unique_ptr<TZytMessageForm>& forme;
    ~TRestitution() {
      // The images panel is lent in both layouts, so its parent speaks for all three.
      if (modele.PanelPourLesImages->parentWidget() != &modele) modele.ReprendrePanneaux();
      if (controle && ancienParent && controle->parentWidget() != ancienParent) {
        controle->setParent(ancienParent);
        controle->setGeometry(geometrie);
        // setParent() hides a widget, so its former state has to be set again.
        controle->setVisible(visible);
      }
      // Last on purpose: Qt deletes a form's children with it, and the panels and the control must
      // have left by then.
      forme.reset();
    }
  } restitution{modele, controle, ancienParent, ancienneGeometrie, visible, forme};
  // Built after the restitution object, so that an error here, in the hook or in ShowModal still
  // gives everything back.
  forme = CreerFicheMessage(article.Texte ? String(article.Texte) : String(), ChaineCourte(article.Titre),
                            article.Genre, article.Boutons, controle, article.Delai);
  if (SurFicheMessageAvantAffichage) SurFicheMessageAvantAffichage(*forme);
  return forme->ShowModal();
}

}  // namespace

TZytMessageJPEG::TZytMessageJPEG() {
  setObjectName(QStringLiteral("ZytMessageJPEG"));
  PanelTitreTexteScrollbar = new TZytPanel(this);
  PanelTitreTexteScrollbar->setObjectName(QStringLiteral("PanelTitreTexteScrollbar"));
  PanelTitreTexteScrollbar->setGeometry(58, 4, 409, 101);
  PanelTitreTexteScrollbar->SetBevelOuter(TBevelCut::bvNone);
  PanelTitreTexteScrollbar->SetColor(clWhite);
  PanelTitreTexteScrollbar->hide();
  PanelTitreEtTexte = new QWidget(PanelTitreTexteScrollbar);
  PanelTitreEtTexte->setObjectName(QStringLiteral("PanelTitreEtTexte"));
  PanelTitreEtTexte->setGeometry(0, 0, 409, 101);
  Colorer(*PanelTitreEtTexte, clWhite);
  for (QLabel** label : {&LabelTitre, &LabelTexte}) {
    *label = new QLabel(PanelTitreEtTexte);
    (*label)->setTextFormat(Qt::PlainText);
    (*label)->setWordWrap(true);
    (*label)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    (*label)->setContentsMargins(0, 0, 0, 0);
    (*label)->setMargin(0);
    (*label)->setIndent(0);
    Colorer(**label, clWhite);
  }
  LabelTitre->setObjectName(QStringLiteral("LabelTitre"));
  LabelTitre->setFont(PoliceLabel(true));
  LabelTexte->setObjectName(QStringLiteral("LabelTexte"));
  LabelTexte->setFont(PoliceLabel(false));
  ScrollBarTitreEtTexte = new QScrollBar(Qt::Vertical, PanelTitreTexteScrollbar);
  ScrollBarTitreEtTexte->setObjectName(QStringLiteral("ScrollBarTitreEtTexte"));
  ScrollBarTitreEtTexte->setGeometry(394, 0, 15, 101);
  ScrollBarTitreEtTexte->setPageStep(0);
  // Scrolling slides the inner panel up behind the outer one, which clips it: position 40 puts it
  // at y -40.
  QObject::connect(ScrollBarTitreEtTexte, &QScrollBar::valueChanged, PanelTitreEtTexte, [this](int position) {
    ProtegerQt([&] { PanelTitreEtTexte->move(PanelTitreEtTexte->x(), -position); });
  });
  PanelPourLesImages = new TZytPanel(this);
  PanelPourLesImages->setObjectName(QStringLiteral("PanelPourLesImages"));
  PanelPourLesImages->resize(58, 101);
  PanelPourLesImages->SetBevelOuter(TBevelCut::bvNone);
  DefinirAlign(*PanelPourLesImages, alLeft);
  PanelPourLesImages->hide();
  ImageInformationND = CreerImage(PanelPourLesImages, "ImageInformationND");
  ImageConfirmationND = CreerImage(PanelPourLesImages, "ImageConfirmationND");
  ImageAideND = CreerImage(PanelPourLesImages, "ImageAideND");
  PanelPourLesBoutons = new TZytPanel(this);
  PanelPourLesBoutons->setObjectName(QStringLiteral("PanelPourLesBoutons"));
  PanelPourLesBoutons->resize(500, 33);
  PanelPourLesBoutons->SetBevelOuter(TBevelCut::bvNone);
  DefinirAlign(*PanelPourLesBoutons, alBottom);
  PanelPourLesBoutons->hide();
  BoutonMDBYes = CreerBouton(PanelPourLesBoutons, "BoutonMDBYes", 75, mrOui);
  BoutonMDBNo = CreerBouton(PanelPourLesBoutons, "BoutonMDBNo", 75, mrNon);
  BoutonMDBCancel = CreerBouton(PanelPourLesBoutons, "BoutonMDBCancel", 75, mrAnnuler);
  BoutonMDBOk = CreerBouton(PanelPourLesBoutons, "BoutonMDBOk", 75, mrOk);
  BoutonMDBYesToAll = CreerBouton(PanelPourLesBoutons, "BoutonMDBYesToAll", 97, mrOuiPourTous);
  BoutonMDBNoToAll = CreerBouton(PanelPourLesBoutons, "BoutonMDBNoToAll", 97, mrNonPourTous);
}

// Fills the strip from the right, with LargeurPrise as the width already used. In a strip of 500,
// a first button of 75 goes to x 421 and uses 79, and the next goes to x 342. LargeurPrise must be
// reset to 0 for each new form.
void TZytMessageJPEG::PlacerBoutonMessage(TZytSpeedButton& bouton) {
  bouton.move(PanelPourLesBoutons->width() - LargeurPrise - bouton.width() - 4, 4);
  bouton.show();
  LargeurPrise += bouton.width() + 4;
}

// Takes the panels back from a form, which would otherwise delete them as its children.
void TZytMessageJPEG::ReprendrePanneaux() {
  for (TZytPanel* panneau : {PanelPourLesImages, PanelTitreTexteScrollbar, PanelPourLesBoutons}) {
    panneau->hide();
    panneau->setParent(this);
  }
}

TZytMessageForm::TZytMessageForm() : TFormeKit(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                             Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("ZytMessageForm"));
  setFont(PoliceMessage());
}

TZytMessageForm::~TZytMessageForm() {
  // Covers a form destroyed without AfficherMessageCourant's restitution. The parent test leaves
  // the panels alone when this form no longer holds them, and the model is null once the module is
  // stopped.
  if (TZytMessageJPEG* modele = ModeleFicheMessage(); modele && modele->PanelPourLesImages->parentWidget() == this)
    modele->ReprendrePanneaux();
}

void TZytMessageForm::resizeEvent(QResizeEvent*) {
  ProtegerQt([&] { AlignerEnfants(*this, rect()); });
}

String MotGenreMessage(std::uint8_t genre, std::uint8_t boutons) {
  switch (genre) {
    // Kind 0 depends on the buttons: Ok alone informs, any other mix asks a question.
    case 0: return boutons == BoutonOk ? "Information" : "Confirmation";
    case 1: return "Confirmation";
    case 2: return "Conseil";
    case 3: return "Information";
    case 4: return "Aide";
    case 5: return "Alerte";
    // An empty word gives the form an empty title.
    default: return String();
  }
}

TColor CouleurGenreMessage(std::uint8_t genre) {
  switch (genre) {
    case 1: return 0x9999CC;
    case 4: return 0xCCCC99;
    case 5: return 0x0000FF;
    // Shared by kinds 0, 2 and 3 and by unknown ones.
    default: return 0x99CC99;
  }
}

// Moves the model's panels onto a new form and sets them up for one message. The module must be
// started, and the panels must not be in use by another open form.
std::unique_ptr<TZytMessageForm> CreerFicheMessage(const String& texte, const String& titre, std::uint8_t genre,
                                                   std::uint8_t boutons, QWidget* controle, std::int32_t delaiMs) {
  TZytMessageJPEG& m = *Etat().modele;
  auto forme = std::make_unique<TZytMessageForm>();
  if (controle) {
    controle->setParent(forme.get());
    m.PanelPourLesImages->setParent(forme.get());
    m.PanelPourLesBoutons->setParent(forme.get());
    m.PanelPourLesImages->show();
    m.PanelPourLesBoutons->show();
    // 62 is the 58 of the images panel plus a margin of 4; 37 is a top margin of 4 plus the 33 of
    // the button strip. A control of 300 by 200 gives a form of 362 by 237.
    forme->setFixedSize(controle->width() + 62, controle->height() + 37);
    controle->move(58, 4);
    controle->show();
  } else {
    for (TZytPanel* panneau : {m.PanelPourLesImages, m.PanelTitreTexteScrollbar, m.PanelPourLesBoutons}) {
      panneau->setParent(forme.get());
      panneau->show();
    }
    m.LabelTexte->show();
    auto lignes = [](String s) {
      // "\crlf\" in exact case breaks the line.
      const String marque = "\\crlf\\";
      for (std::size_t p; (p = s.find(marque)) != String::npos;) s.replace(p, marque.size(), "\r\n");
      QString q = VersQString(s);
      // Marks and line breaks already in the text all end as a single \n.
      q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      return q;
    };
    m.LabelTitre->setText(lignes(titre));
    m.LabelTexte->setText(lignes(texte));
    int largeur = 408;
    // 23 is the space around the labels as placed below: 4 above the title, 15 between the two, 4
    // under the text.
    int H = HauteurLabel(*m.LabelTitre, largeur) + HauteurLabel(*m.LabelTexte, largeur) + 23;
    m.ScrollBarTitreEtTexte->hide();
    const bool defilement = H > 418;
    if (defilement) {
      m.ScrollBarTitreEtTexte->show();
      largeur = 408 - m.ScrollBarTitreEtTexte->width();
      // Measured again because the bar narrows the labels, and narrower text can wrap onto more
      // lines.
      H = HauteurLabel(*m.LabelTitre, largeur) + HauteurLabel(*m.LabelTexte, largeur) + 23;
    }
    const int hTitre = HauteurLabel(*m.LabelTitre, largeur);
    m.LabelTitre->setGeometry(15, 4, largeur, hTitre);
    m.LabelTexte->setGeometry(15, 4 + hTitre + 15, largeur, HauteurLabel(*m.LabelTexte, largeur));
    int hauteurClient, hauteurPanneau;
    // The panel follows the text between 118 and 418, and the form is 37 higher for the margin and
    // the buttons. H = 60 gives 118 and 155, H = 200 gives 200 and 237, and H = 600 gives 418 and
    // 455 with a scroll bar.
    if (H < 118) {
      hauteurClient = 155;
      hauteurPanneau = 118;
    } else if (H < 418) {
      hauteurClient = H + 37;
      hauteurPanneau = H;
    } else {
      hauteurClient = 455;
      hauteurPanneau = 418;
    }
    forme->setFixedSize(500, hauteurClient);
    m.PanelTitreTexteScrollbar->setGeometry(58, 4, 438, hauteurPanneau);
    m.PanelPourLesBoutons->resize(500, m.PanelPourLesBoutons->height());
    const int largeurPanneau = m.PanelTitreTexteScrollbar->width();
    if (defilement) {
      const int lb = m.ScrollBarTitreEtTexte->width();
      m.PanelTitreEtTexte->setGeometry(0, 0, largeurPanneau - lb, H);
      m.ScrollBarTitreEtTexte->setGeometry(largeurPanneau - lb, 0, lb, hauteurPanneau);
      // Uses the bar's height, so it must follow setGeometry. For H = 600 and a bar of 418 the
      // range ends at 182, where the bottom of the text meets the bottom of the panel.
      m.ScrollBarTitreEtTexte->setRange(0, H - m.ScrollBarTitreEtTexte->height());
      // The bar is shared and may still stand where the previous message left it.
      m.ScrollBarTitreEtTexte->setValue(0);
    } else {
      m.PanelTitreEtTexte->setGeometry(0, 0, largeurPanneau, H);
    }
  }
  // Must come before the buttons are placed, as they are set from the right edge of their panel.
  AlignerEnfants(*forme, forme->rect());
  forme->CentrerSurFichePrincipale();
  const String mot = MotGenreMessage(genre, boutons);
  forme->setWindowTitle(mot.empty() ? QString() : VersQString(NomExecutable() + " - " + mot));
  const TColor couleur = CouleurGenreMessage(genre);
  Colorer(*forme, couleur);
  m.PanelPourLesImages->SetColor(couleur);
  m.PanelPourLesBoutons->SetColor(couleur);
  m.PanelTitreTexteScrollbar->SetColor(clWhite);
  // Kind 5 shows no image; its colour and title tell it apart.
  m.ImageInformationND->setVisible(genre == 0 || genre == 2 || genre == 3);
  m.ImageConfirmationND->setVisible(genre == 1);
  m.ImageAideND->setVisible(genre == 4);
  auto legende = [](const char* s) { return QStringLiteral(" ") + VersQString(s) + QStringLiteral(" "); };
  m.BoutonMDBYes->SetCaption(legende("&Oui"));
  m.BoutonMDBNo->SetCaption(legende("&Non"));
  m.BoutonMDBCancel->SetCaption(legende("Annuler"));
  m.BoutonMDBYesToAll->SetCaption(legende("Oui pour tous"));
  m.BoutonMDBNoToAll->SetCaption(legende("Non pour tous"));
  // Next to "Annuler" the Ok button confirms; in the other mixes it just closes.
  m.BoutonMDBOk->SetCaption(legende(boutons == (BoutonAnnuler | BoutonOk) ? "Valider" : "Fermer"));
  for (TZytSpeedButton* b : {m.BoutonMDBYes, m.BoutonMDBNo, m.BoutonMDBCancel, m.BoutonMDBOk, m.BoutonMDBYesToAll,
                             m.BoutonMDBNoToAll}) {
    // The buttons still carry the state of the previous message, so all six are reset before the
    // wanted ones are shown.
    b->hide();
    b->SetTransparent(true);
    b->SetFlat(false);
    b->SetGroupIndex(0);
    b->SetDefault(false);
    b->SetCancel(false);
  }
  m.LargeurPrise = 0;
  // The list runs from right to left, the order in which PlacerBoutonMessage fills the strip.
  auto placer = [&](std::initializer_list<TZytSpeedButton*> droiteAGauche, TZytSpeedButton* parDefaut,
                    TZytSpeedButton* annuler) {
    for (TZytSpeedButton* b : droiteAGauche) m.PlacerBoutonMessage(*b);
    parDefaut->SetDefault(true);
    annuler->SetCancel(true);
  };
  // The mix must match a case exactly. Any other one gives a form without buttons, so a new mix
  // needs its own case.
  switch (boutons) {
    case BoutonOui | BoutonNon | BoutonAnnuler:
      placer({m.BoutonMDBCancel, m.BoutonMDBNo, m.BoutonMDBYes}, m.BoutonMDBYes, m.BoutonMDBCancel);
      break;
    case BoutonOui | BoutonNon:
      placer({m.BoutonMDBNo, m.BoutonMDBYes}, m.BoutonMDBYes, m.BoutonMDBNo);
      break;
    case BoutonAnnuler | BoutonOk:
      placer({m.BoutonMDBOk, m.BoutonMDBCancel}, m.BoutonMDBOk, m.BoutonMDBCancel);
      break;
    case BoutonOk:
      // The only button is both the default and the cancel one.
      placer({m.BoutonMDBOk}, m.BoutonMDBOk, m.BoutonMDBOk);
      break;
    case BoutonOui | BoutonAnnuler:
      placer({m.BoutonMDBCancel, m.BoutonMDBYes}, m.BoutonMDBYes, m.BoutonMDBCancel);
      break;
    case BoutonOui | BoutonNon | BoutonOuiPourTous | BoutonNonPourTous:
      placer({m.BoutonMDBNoToAll, m.BoutonMDBNo, m.BoutonMDBYesToAll, m.BoutonMDBYes}, m.BoutonMDBYes, m.BoutonMDBNo);
      break;
    default:
      break;
  }
  if (delaiMs != 0) {
    // Child of the form, so it cannot outlive the raw pointer its handler keeps. The delay runs
    // from here, not from ShowModal.
    forme->Minuterie = new TZytTimer(forme.get());
    forme->Minuterie->SetEnabled(false);
    forme->Minuterie->SetInterval(std::uint32_t(delaiMs));
    TZytMessageForm* f = forme.get();
    forme->Minuterie->SetOnTimer([f] { f->DelaiEcoule(); });
    forme->Minuterie->SetEnabled(true);
  }
  return forme;
}

void MettreMessageEnAttente(const String& texte, const String& titre, std::uint8_t genre, std::uint8_t boutons,
                            QWidget* controle, std::int32_t delaiMs) {
  TEtatModule& etat = Etat();
  ++etat.numero;
  TypeMessageEnAttente& a = Tampon();
  // The buffer may still show the last record read. The text it points to belongs to that record,
  // so it is wiped and not freed.
  std::memset(&a, 0, sizeof a);
  a.Texte = new char[texte.size() + 1];
  std::memcpy(a.Texte, texte.c_str(), texte.size() + 1);
  // The length has to fit in one byte: a title of 300 characters keeps its first 255.
  const std::size_t n = std::min<std::size_t>(titre.size(), 255);
  a.Titre[0] = std::uint8_t(n);
  std::memcpy(a.Titre + 1, titre.data(), n);
  a.Genre = genre;
  a.Boutons = boutons;
  a.Controle = controle;
  a.Delai = delaiMs;
  a.Sequence = etat.numero;
  // When the insertion fails no record owns the text, so it is freed here and the message is
  // dropped.
  if (!XiInserer(etat.table)) {
    delete[] a.Texte;
    a.Texte = nullptr;
  }
}

std::int32_t kit::AfficherMessagesEnAttente() {
  TEtatModule& etat = Etat();
  if (!etat.table) return mrAnnuler;
  // A call made while a message is on screen does not open a second form, since the panels are
  // lent. The running loop shows the new message next, and this caller gets mrAnnuler instead of
  // its answer.
  if (etat.enCours) return mrAnnuler;
  etat.enCours = true;
  struct TGarde {
    bool& enCours;
    ~TGarde() { enCours = false; }
  } garde{etat.enCours};
  std::int32_t resultat = mrAnnuler;
  // The table is tested at each turn because the module may have been stopped while a form was
  // open.
  while (etat.table && XiNombreArticles(etat.table) > 0) {
    XiAccederAuPremier(etat.table, 1);
    // A copy, since queuing another message during the display overwrites the buffer. The text
    // still belongs to the record and stays valid until SupprimerMessage.
    const TypeMessageEnAttente article = Tampon();
    const std::uint32_t numero = XiNumeroCourant(etat.table);
    try {
      resultat = AfficherMessageCourant(article);
    } catch (...) {
      // Without this the failing message would stay first and come up again at the next call.
      SupprimerMessage(numero);
      throw;
    }
    SupprimerMessage(numero);
  }
  // The answer to the last message shown, or mrAnnuler if none was waiting.
  return resultat;
}

std::int32_t kit::AfficherMessageParDefaut(bool afficher, const String& texte, const String& titre,
                                           std::uint8_t genre, std::uint8_t boutons, TObject* controle, bool modal) {
  // Answers without showing anything: Annuler with Ok gives mrOk, Oui with Non gives mrOui.
  if (!afficher) return (boutons & BoutonOk) ? mrOk : mrOui;
  // The :: is needed, as the bare name would call this same function again.
  if (!Etat().table) return ::AfficherMessageParDefaut(afficher, texte, titre, genre, boutons, controle, modal);
  // An object of another class, or none, gives null and the message shows its text.
  auto* heberge = dynamic_cast<TControleHeberge*>(controle);
  MettreMessageEnAttente(texte, titre, genre, boutons, heberge ? heberge->Controle.data() : nullptr, 0);
  // A message that is not modal just waits in the table until the next display call.
  return modal ? kit::AfficherMessagesEnAttente() : mrAnnuler;
}

void kit::AfficherMessageAvecDelaiParDefaut(const String& texte, const String& titre, std::int32_t delaiMs,
                                            std::uint8_t genre, std::uint8_t boutons, bool afficherMaintenant) {
  if (!Etat().table) {
    ::AfficherMessageAvecDelaiParDefaut(texte, titre, delaiMs, genre, boutons, afficherMaintenant);
    return;
  }
  MettreMessageEnAttente(texte, titre, genre, boutons, nullptr, delaiMs);
  if (afficherMaintenant) kit::AfficherMessagesEnAttente();
}

void DemarrerModuleVclDialogue() {
  TEtatModule& etat = Etat();
  // A second start drops the messages still waiting and begins with an empty table.
  TerminerModuleVclDialogue();
  etat.modele = std::make_unique<TZytMessageJPEG>();
  etat.numero = 0;
  etat.nomExecutable = std::filesystem::path(ParamStr(0)).filename().string();
  XiCreerTable(etat.table, -1, sizeof(TypeMessageEnAttente), 1);
  XiDefinirCle(etat.table, 1, true,
               {{offsetof(TypeMessageEnAttente, Sequence), sizeof(std::int32_t), &ComparerEntiers}});
  etat.enCours = false;
}

void TerminerModuleVclDialogue() {
  TEtatModule& etat = Etat();
  if (etat.table) {
    // Records are removed one by one so that SupprimerMessage frees each text.
    while (XiNombreArticles(etat.table) > 0) {
      XiAccederAuPremier(etat.table, 0);
      SupprimerMessage(XiNumeroCourant(etat.table));
    }
    XiDetruireTable(etat.table);
    // Marks the module as stopped, and the display functions go back to the global ones.
    etat.table = nullptr;
  }
  etat.nomExecutable.clear();
  // The model lives with the module (the application's object owns it).
  etat.modele.reset();
}

bool ModuleVclDialogueDemarre() { return Etat().table != nullptr; }

// Null before the start and after the stop, so callers must test it.
TZytMessageJPEG* ModeleFicheMessage() { return Etat().modele.get(); }

// Counts the message on screen too, as its record goes only after its form closes.
std::size_t NombreMessagesEnAttente() { return Etat().table ? XiNombreArticles(Etat().table) : 0; }

const String& NomExecutable() { return Etat().nomExecutable; }
