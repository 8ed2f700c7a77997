/*
 * Filters rich text down to a few tags, shows or edits it in a frame with skinned scroll bars, and
 * lets a translator edit it inside the kind of box it is meant for. Text passes through the filter
 * both when it is put into the frame and when it is read back. The frame keeps the browser's
 * hidden scroll bars as the real position and mirrors them in the skinned ones, with guard flags
 * against echoes. The translation editor destroys and rebuilds the box or bare frame at each
 * change of kind, so it first saves header, text and title from the old one and then applies them
 * to the new.
 */
#include "ui/skin/EditeurRiche.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextDocument>

#include <fstream>

#include "kernel/system/Dialogues.h"
#include "platform/ui/Liens.h"
#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"
#include "ui/skin/PanelTitre.h"

// --- The rich-text subset

namespace {

// The ampersand must be replaced first; done later, it would escape again the ampersands that the
// other replacements have just written.
QString Echapper(const QString& v) {
  QString r = v;
  r.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
  r.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
  r.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
  r.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
  return r;
}

// The attributes of a tag's text, names lower-cased.
std::vector<std::pair<QString, QString>> Attributs(const QString& texte) {
  // A value may be in double quotes, single quotes or bare, which fill groups 2, 3 and 4
  // respectively. At most one of them matches, so the first non-empty one is the value; an
  // attribute without a value gives an empty string.
  static const QRegularExpression attribut(
      QStringLiteral("([A-Za-z][A-Za-z0-9-]*)\\s*(?:=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+)))?"));
  std::vector<std::pair<QString, QString>> r;
  auto it = attribut.globalMatch(texte);
  while (it.hasNext()) {
    const auto m = it.next();
    QString v = m.captured(2);
    if (v.isEmpty()) v = m.captured(3);
    if (v.isEmpty()) v = m.captured(4);
    r.emplace_back(m.captured(1).toLower(), v);
  }
  return r;
}

// Whether an attribute of a kept tag is kept, with a value of its kind.
bool AttributPermis(const QString& balise, const QString& nom, const QString& valeur) {
  // Colours are a # with 3 or 6 hex digits or a plain name, sizes one or two digits with an
  // optional sign. Tags other than font and a keep no attribute.
  static const QRegularExpression couleur(QStringLiteral("^(#[0-9A-Fa-f]{3}|#[0-9A-Fa-f]{6}|[A-Za-z]{1,20})$"));
  static const QRegularExpression taille(QStringLiteral("^[+-]?[0-9]{1,2}$"));
  static const QRegularExpression police(QStringLiteral("^[A-Za-z0-9 ,-]{1,60}$"));
  if (balise == QLatin1String("font")) {
    if (nom == QLatin1String("color")) return couleur.match(valeur).hasMatch();
    if (nom == QLatin1String("size")) return taille.match(valeur).hasMatch();
    if (nom == QLatin1String("face")) return police.match(valeur).hasMatch();
  }
  // An address of any scheme is kept in the text; the choice of what may be opened is made in
  // LienClique when the link is clicked.
  if (balise == QLatin1String("a") && nom == QLatin1String("href")) return !valeur.isEmpty();
  return false;
}

}  // namespace

// One pass from left to right, where each branch either copies, escapes or skips and then moves
// `i` forward. A tag that is not permitted disappears but its inner text stays: a div holding a
// bold word with a class attribute comes out as the bold word alone, without the class.
QString NettoyerTexteRiche(const QString& t) {
  static const QStringList permises = {QStringLiteral("p"), QStringLiteral("br"), QStringLiteral("b"),
                                       QStringLiteral("i"), QStringLiteral("u"),  QStringLiteral("font"),
                                       QStringLiteral("a")};
  // An ampersand that does not start an entity of this form, final semicolon included, is escaped
  // and thus shown as typed.
  static const QRegularExpression entite(QStringLiteral("^&(#[0-9]{1,7}|#x[0-9A-Fa-f]{1,6}|[A-Za-z]{1,10});"));
  QString r;
  int i = 0;
  const int n = int(t.size());
  while (i < n) {
    const QChar c = t[i];
    // A "<" that opens no tag is text.
    const QChar apres = i + 1 < n ? t[i + 1] : QChar();
    // At the last character `apres` is a null character, so a lone sign at the end of the text is
    // escaped as well.
    if (c == QLatin1Char('<') && !apres.isLetter() && apres != QLatin1Char('/') && apres != QLatin1Char('!')) {
      r += QStringLiteral("&lt;");
      ++i;
      continue;
    }
    if (c == QLatin1Char('<')) {
      if (t.mid(i, 4) == QLatin1String("<!--")) {
        const int fin = int(t.indexOf(QLatin1String("-->"), i + 4));
        // A comment that is never closed takes the rest of the text with it.
        i = fin < 0 ? n : fin + 3;
        continue;
      }
      const int fin = int(t.indexOf(QLatin1Char('>'), i));
      // Without a closing sign there is no tag: the opening sign becomes text and the scan resumes
      // just after it.
      if (fin < 0) {
        r += QStringLiteral("&lt;");
        ++i;
        continue;
      }
      QString balise = t.mid(i + 1, fin - i - 1).trimmed();
      i = fin + 1;
      const bool fermante = balise.startsWith(QLatin1Char('/'));
      if (fermante) balise = balise.mid(1).trimmed();
      int k = 0;
      while (k < balise.size() && balise[k].isLetterOrNumber()) ++k;
      // The name ends at the first character that is neither letter nor digit, so a br written
      // with a closing slash still gives br. A doctype starts with an exclamation mark, gets an
      // empty name and is dropped below.
      const QString nom = balise.left(k).toLower();
      // Whatever a script or style holds is no text of the page.
      if (!fermante && (nom == QLatin1String("script") || nom == QLatin1String("style"))) {
        // The search runs for the matching closing tag in either case and skips past its end. If
        // it is missing, everything up to the end of the text is dropped.
        const int fermeture = int(t.indexOf(QStringLiteral("</") + nom, i, Qt::CaseInsensitive));
        const int apres = fermeture < 0 ? -1 : int(t.indexOf(QLatin1Char('>'), fermeture));
        i = apres < 0 ? n : apres + 1;
        continue;
      }
      if (!permises.contains(nom)) continue;
      if (fermante) {
        // Closing tags are rewritten from the name alone. br has no content, so a closing br is
        // left out.
        if (nom != QLatin1String("br")) r += QStringLiteral("</") + nom + QLatin1Char('>');
        continue;
      }
      QString garde;
      // Kept attributes are written anew in double quotes with the value escaped, so that a quote
      // inside a value cannot end it early.
      for (const auto& [a, v] : Attributs(balise.mid(k)))
        if (AttributPermis(nom, a, v)) garde += QLatin1Char(' ') + a + QStringLiteral("=\"") + Echapper(v) + QLatin1Char('"');
      r += QLatin1Char('<') + nom + garde + QLatin1Char('>');
    } else if (c == QLatin1Char('&')) {
      // The view starts at `i`, which lets the pattern's leading anchor match at the current
      // ampersand.
      const auto m = entite.match(QStringView(t).mid(i));
      if (m.hasMatch()) {
        r += m.captured(0);
        i += int(m.capturedLength(0));
      } else {
        r += QStringLiteral("&amp;");
        ++i;
      }
    } else if (c == QLatin1Char('>')) {
      r += QStringLiteral("&gt;");
      ++i;
    } else {
      r += c;
      ++i;
    }
  }
  return r;
}

// The reference is to one shared string, which the program sets by assigning to it. It starts
// empty, and while it is empty SetFichierRTF loads nothing.
String& DossierTextesRiches() {
  static String dossier;
  return dossier;
}

// At 96 pixels and 1440 twips to the inch, one pixel is 15 twips: 4800 twips give 320 pixels.
// Going from pixels to twips and back is exact, while twips are rounded to the nearest pixel.
int TwipsVersPixels(int twips) { return int(std::lround(twips * 96.0 / 1440.0)); }
int PixelsVersTwips(int pixels) { return int(std::lround(pixels * 1440.0 / 96.0)); }

// --- The editor frame

TSVSkinCadreEditeur::TSVSkinCadreEditeur(QWidget* parent) : TSVFrame(parent) {
  editeur_ = new QTextBrowser(this);
  // The browser must not follow links by itself; it still emits anchorClicked, which brings the
  // click to LienClique.
  editeur_->setOpenLinks(false);
  editeur_->setOpenExternalLinks(false);
  editeur_->setFrameShape(QFrame::NoFrame);
  // The browser's own bars are hidden but go on holding the range and value, and the skinned bars
  // read from and write to them.
  editeur_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  editeur_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Nothing outside the text itself is ever fetched.
  editeur_->setSearchPaths({});
  QObject::connect(editeur_, &QTextBrowser::anchorClicked, editeur_,
                   [this](const QUrl& lien) { ProtegerQt([&] { LienClique(lien); }); });
  QObject::connect(editeur_->verticalScrollBar(), &QScrollBar::valueChanged, editeur_, [this] { SuivreEditeur(); });
  QObject::connect(editeur_->horizontalScrollBar(), &QScrollBar::valueChanged, editeur_, [this] { SuivreEditeur(); });
  QObject::connect(editeur_->document(), &QTextDocument::contentsChanged, editeur_, [this] {
    // The bars are worked out again only when the document's height changes, not at each
    // keystroke. The new height is stored before the call, so a nested signal with the same height
    // stops here.
    const int d = int(editeur_->document()->size().height());
    if (d != hauteurDocument_) {
      hauteurDocument_ = d;
      ActualiserBarres();
    }
  });
  FScrollBarVert = new TSVbsSkinScrollBar(this, TScrollBarKind::sbVertical);
  FScrollBarHor = new TSVbsSkinScrollBar(this, TScrollBarKind::sbHorizontal);
  FScrollBarVert->OnChange = [this](TSVbsSkinScrollBar& b) {
    // The guard is up while the code itself sets the bar, so that a position coming from the
    // editor is not sent back to it.
    if (!gardeV_) editeur_->verticalScrollBar()->setValue(b.Position());
  };
  FScrollBarHor->OnChange = [this](TSVbsSkinScrollBar& b) {
    if (!gardeH_) editeur_->horizontalScrollBar()->setValue(b.Position());
  };
  FScrollBarVert->hide();
  FScrollBarHor->hide();
  // These last steps use the editor and both scroll bars, so they come after all three are
  // created.
  SetMode(SVMVisualisation);
  entete_ = {PixelsVersTwips(width()), PixelsVersTwips(height())};
  Redimensionner();
}

void TSVSkinCadreEditeur::SetMode(TSVModeEditeur m) {
  mode_ = m;
  editeur_->setReadOnly(m == SVMVisualisation);
  // setReadOnly chooses interaction flags of its own, so the wanted ones are set after it. In
  // display mode links can be clicked; in design mode a click places the caret instead.
  editeur_->setTextInteractionFlags(m == SVMVisualisation ? Qt::TextBrowserInteraction : Qt::TextEditorInteraction);
}

void TSVSkinCadreEditeur::resizeEvent(QResizeEvent* e) {
  TSVFrame::resizeEvent(e);
  ProtegerQt([&] { Redimensionner(); });
}

void TSVSkinCadreEditeur::Redimensionner() {
  const int W = width(), H = height();
  // Hiding the bars first matters: ActualiserBarres shrinks the editor only when the bars change
  // from hidden to shown. Were they left visible, the editor would keep the full size given below
  // and lie under them.
  FScrollBarVert->hide();
  FScrollBarHor->hide();
  FScrollBarVert->setGeometry(W - 18, 0, 18, H);
  FScrollBarHor->setGeometry(0, H - 18, W, 18);
  // The header follows the frame's real size, so reading it after a manual resize gives the new
  // page size in twips.
  entete_ = {PixelsVersTwips(W), PixelsVersTwips(H)};
  editeur_->setGeometry(0, 0, W, H);
  ActualiserBarres();
}

// Both bars appear together as soon as the text is taller than the frame, and each takes 18 pixels
// from the editor. The minimum of 1 for the text height and the editor width keeps the divisions
// below from dividing by zero.
void TSVSkinCadreEditeur::ActualiserBarres() {
  const int W = width(), H = height();
  editeur_->document()->setTextWidth(editeur_->viewport()->width());
  const int D = std::max(1, int(editeur_->document()->size().height()));
  // isVisibleTo answers for the bar relative to this frame, so the test also works before the
  // frame itself is on screen.
  const bool avant = FScrollBarVert->isVisibleTo(this);
  const bool barres = H < D;
  FScrollBarVert->setVisible(barres);
  FScrollBarHor->setVisible(barres);
  if (barres != avant) editeur_->resize(barres ? W - 18 : W, barres ? H - 18 : H);
  if (barres) {
    FScrollBarVert->resize(FScrollBarVert->width(), H - 18);
    // For a frame 200 high and a text of 500, the bar is 182 high and the page 182 * 200 / 500 =
    // 72. The maximum is then 500 + 72 - 182 = 390, and the bar's last position 390 - 72 + 1 =
    // 319: the page cancels out, leaving the text height less the editor height, plus 1.
    const int page = std::max(1, FScrollBarVert->height() * H / D);
    gardeV_ = true;
    FScrollBarVert->SetRange(0, std::max(0, D + page - editeur_->height()), page, editeur_->verticalScrollBar()->value());
    gardeV_ = false;
    FScrollBarHor->resize(W - 18, FScrollBarHor->height());
    gardeH_ = true;
    FScrollBarHor->SetRange(0, W, std::max(1, FScrollBarHor->width() * W / std::max(1, editeur_->width())),
                            editeur_->horizontalScrollBar()->value());
    gardeH_ = false;
  }
}

// The way back from the editor to the bars, for moves made with the wheel, the keys or the caret.
void TSVSkinCadreEditeur::SuivreEditeur() {
  gardeV_ = gardeH_ = true;
  FScrollBarVert->SetPosition(editeur_->verticalScrollBar()->value());
  FScrollBarHor->SetPosition(editeur_->horizontalScrollBar()->value());
  gardeV_ = gardeH_ = false;
}

void TSVSkinCadreEditeur::LienClique(const QUrl& lien) {
  // Only a web address: never a file, a program or a script.
  const QString schema = lien.scheme().toLower();
  // A relative link or a jump within the page has an empty scheme and is ignored here too.
  if (schema != QLatin1String("http") && schema != QLatin1String("https")) return;
  OuvrirLien(DepuisQString(lien.toString()));
}

void TSVSkinCadreEditeur::SetHeader(const TEnTeteTexte& entete) {
  entete_ = entete;
  AjusterTaillePage();
}

void TSVSkinCadreEditeur::AjusterTaillePage() {
  const int w = TwipsVersPixels(entete_.LargeurPage), h = TwipsVersPixels(entete_.HauteurPage);
  // A header without a usable size leaves the frame as it is.
  if (w <= 0 || h <= 0) return;
  // A bare frame is resized itself. Inside a dialog box the box's client area is set instead; a
  // frame of another kind with no box around it falls back to its own size.
  if (TypeEditeur == SVAucun) {
    resize(w, h);
  } else if (TSVCustomBoiteDeDialogue* boite = TSVCustomBoiteDeDialogue::BoiteDeDialogueParente(this)) {
    boite->SetClientWidth(w);
    boite->SetClientHeight(h);
  } else {
    resize(w, h);
  }
  const TEnTeteTexte garde = entete_;
  Redimensionner();
  entete_ = garde;
}

// toHtml writes a whole page with a head and a style block; the filter drops that block with its
// content and the tags outside the subset.
QString TSVSkinCadreEditeur::TexteRiche() const { return NettoyerTexteRiche(editeur_->toHtml()); }

void TSVSkinCadreEditeur::SetTexteRiche(const QString& texte) {
  editeur_->setHtml(NettoyerTexteRiche(texte));
  // Called directly because the contentsChanged handler does nothing when the new text has the
  // same height as the old one.
  ActualiserBarres();
}

// Afterwards the stored name is the file's on success and empty on failure. An empty or refused
// name leaves the displayed text untouched.
void TSVSkinCadreEditeur::SetFichierRTF(const String& nom) {
  fichier_ = nom;
  if (nom.empty()) return;
  const QString q = VersQString(nom);
  const bool nu = !q.contains(QLatin1Char('/')) && !q.contains(QLatin1Char('\\')) && !q.contains(QLatin1String(".."));
  const String& dossier = DossierTextesRiches();
  QFile fichier(QDir(VersQString(dossier)).filePath(q + QStringLiteral(".html")));
  // Read only, and only a bare name inside the configured folder.
  if (!nu || dossier.empty() || !fichier.open(QIODevice::ReadOnly)) {
    fichier_.clear();
    return;
  }
  SetTexteRiche(QString::fromUtf8(fichier.readAll()));
  AjusterTaillePage();
  update();
}

// --- The help box with an editor

void TSVMrFicheEditeur::Construire(TSVModeEditeur mode, TSVbsSkinData* skin, const String& fichier) {
  // The box has to be initialised first, since it creates the frame that CadreEditeur looks for.
  InitialiserBoite(EnsembleBoutons({SVBFermer}), QString(), FabriqueCadre<TSVSkinCadreEditeur>(), nullptr, skin);
  // Set before the file is loaded: loading ends in AjusterTaillePage, which resizes the box for
  // this kind but the frame alone for SVAucun.
  if (TSVSkinCadreEditeur* c = CadreEditeur()) c->TypeEditeur = SVAide;
  DefinirMode(mode);
  if (!fichier.empty())
    if (TSVSkinCadreEditeur* c = CadreEditeur()) c->SetFichierRTF(fichier);
}

void TSVMrFicheEditeur::DefinirMode(TSVModeEditeur mode) {
  if (TSVSkinCadreEditeur* c = CadreEditeur()) c->SetMode(mode);
  if (mode == SVMConception) {
    // Asking again for design mode keeps the existing field and whatever has been typed in it.
    if (!titreEdition_) {
      titreEdition_ = new QLineEdit(PanelTitre());
      titreEdition_->setFrame(false);
      titreEdition_->setFont(PanelTitre()->font());
      titreEdition_->setText(Caption());
      titreEdition_->show();
    }
  } else if (titreEdition_) {
    // The typed title is read before the field is destroyed, then becomes the box's caption.
    const QString texte = titreEdition_->text();
    delete titreEdition_.data();
    SetCaption(texte);
    PanelTitre()->show();
  }
  // The null event only places the title field; the base class handler is not run for it.
  resizeEvent(nullptr);
  update();
}

// While the field exists its text comes first, because what is typed reaches the caption only when
// design mode ends.
QString TSVMrFicheEditeur::CaptionEditeur() const { return titreEdition_ ? titreEdition_->text() : Caption(); }

void TSVMrFicheEditeur::SetCaptionEditeur(const QString& v) {
  if (titreEdition_) titreEdition_->setText(v);
  SetCaption(v);
  DimensionnerAuCadre();
}

void TSVMrFicheEditeur::resizeEvent(QResizeEvent* e) {
  if (e) TSVCustomMrFiche::resizeEvent(e);
  if (titreEdition_ && PanelTitre()) {
    const QRect t = PanelTitre()->rect();
    // The field leaves 24 pixels free on the left and 8 on the right: in a title 200 wide it
    // covers x from 24 up to 192.
    titreEdition_->setGeometry(24, 2, std::max(0, t.width() - 32), std::max(0, t.height() - 2));
  }
}

// --- The translation editor

TSVTraductionEditeur::TSVTraductionEditeur(QWidget* parent, TSVbsSkinData* skin, bool horsCadre)
    : TSVSkinFrame(parent, skin), HorsCadre(horsCadre) {
  possibles_[SVAucun] = {false, 0};
  possibles_[SVBoite] = {false, EnsembleBoutons({SVBFermer})};
  possibles_[SVInformation] = {false, EnsembleBoutons({SVBFermer})};
  possibles_[SVConfirmation] = {false, EnsembleBoutons({SVBCancel, SVBOK})};
  possibles_[SVAide] = {true, EnsembleBoutons({SVBFermer})};
  // SetTypeCourant reads this as the previous kind, so it is set before the first call. Only
  // SVAide is possible at the start, hence the first choice.
  type_ = SVAucun;
  SetTypeCourant(SVAide);
}

TSVTraductionEditeur::~TSVTraductionEditeur() {
  boite_.reset();
}

// SVAucun is left alone, so making a kind possible while nothing is selected does not switch to
// it.
void TSVTraductionEditeur::VerifierType() {
  if (type_ == SVAucun || possibles_[type_].Possible) return;
  for (int t = 0; t <= SVAide; ++t)
    if (possibles_[std::size_t(t)].Possible) return SetTypeCourant(TSVTypeEditeur(t));
  SetTypeCourant(SVAucun);
}

// Saves what was edited before the old frame is destroyed. The old kind is passed in because
// `type_` already holds the new one. While `enCours_` is on, the header, text and size setters do
// not touch the frame.
void TSVTraductionEditeur::Memoriser(TSVTypeEditeur ancien) {
  if (!cadre_) return;
  enCours_ = true;
  entete_ = cadre_->Header();
  avecEntete_ = true;
  contenu_ = cadre_->TexteRiche();
  if (boite_ && (ancien == SVBoite || ancien == SVAide)) {
    // A help box in design mode holds its title in the edit field, so it is asked through
    // CaptionEditeur.
    auto* aide = dynamic_cast<TSVMrFicheEditeur*>(boite_.get());
    titre_ = aide ? aide->CaptionEditeur() : boite_->Caption();
  }
  enCours_ = false;
}

void TSVTraductionEditeur::SetTypeCourant(TSVTypeEditeur t) {
  const TSVTypeEditeur precedent = type_;
  // A kind that is not possible gives the first possible one, else none.
  if (t != SVAucun && !possibles_[t].Possible) {
    TSVTypeEditeur premier = SVAucun;
    for (int k = 0; k <= SVAide && premier == SVAucun; ++k)
      if (possibles_[std::size_t(k)].Possible) premier = TSVTypeEditeur(k);
    t = premier;
  }
  type_ = t;
  // The same kind with a live box or frame is kept as it is, with the user's text in it.
  if (t == precedent && (boite_ || cadre_)) return;
  Memoriser(precedent);
  TSVbsSkinData* skin = SVSkinInformations().GetSVSkinData();
  // The box takes its frame with it, so the frame is deleted by hand only when it stands without a
  // box.
  if (boite_) boite_.reset();
  else delete cadre_;
  cadre_ = nullptr;
  const TFabriqueCadre corps = FabriqueCadre<TSVSkinCadreEditeur>();
  switch (t) {
    case SVAucun: {
      // Outside the frame the editor is a window without parent, and it is not shown here.
      cadre_ = new TSVSkinCadreEditeur(HorsCadre ? nullptr : this);
      cadre_->NePasEnregistrer = true;
      if (!HorsCadre) {
        cadre_->setGeometry(rect());
        cadre_->show();
      }
      break;
    }
    case SVBoite:
      boite_ = TSVCustomBoiteDeDialogue::Creer<TSVSkinBoiteDeDialogue>(possibles_[SVBoite].Boutons, titre_, corps,
                                                                        nullptr, skin);
      break;
    case SVInformation:
      boite_ = TSVInformation::Creer(corps, skin);
      break;
    case SVConfirmation:
      boite_ = TSVConfirmation::Creer(possibles_[SVConfirmation].Boutons, corps, skin);
      break;
    case SVAide: {
      auto aide = std::make_unique<TSVMrFicheEditeur>();
      aide->Construire(ModeEditeur, skin);
      aide->SetCaptionEditeur(titre_);
      boite_ = std::move(aide);
      break;
    }
  }
  if (boite_) {
    boite_->NePasEnregistrer = true;
    boite_->setObjectName(QStringLiteral("BoiteDialogue"));
    cadre_ = dynamic_cast<TSVSkinCadreEditeur*>(boite_->Cadre());
  }
  if (cadre_) {
    // The order counts: the kind must be known before the header is applied, since it decides
    // whether box or frame is resized, and the text comes last so that the bars are computed at
    // the final size. Without a header yet, the default size stays.
    cadre_->SetMode(ModeEditeur);
    cadre_->TypeEditeur = type_;
    if (avecEntete_) AppliquerHeader();
    cadre_->SetTexteRiche(contenu_);
  }
}

void TSVTraductionEditeur::SetPossibles(TSVTypeEditeur t, const TEditeurPossible& v) {
  const TSVBDBoutons avant = possibles_[t].Boutons;
  possibles_[t] = v;
  VerifierType();
  // Only these two kinds are built with the buttons of this table, so only they are updated in
  // place. The old buttons were copied above, before the entry was overwritten.
  if (t == type_ && (t == SVBoite || t == SVConfirmation) && v.Boutons != avant && boite_) boite_->SetBoutons(v.Boutons);
}

// For the kinds without an editable title the value is only stored, and it appears when a plain or
// help box is next built.
void TSVTraductionEditeur::SetTitre(const QString& v) {
  titre_ = v;
  if (!boite_) return;
  if (auto* aide = dynamic_cast<TSVMrFicheEditeur*>(boite_.get())) aide->SetCaptionEditeur(v);
  else if (type_ == SVBoite) boite_->SetCaption(v);
}

void TSVTraductionEditeur::SetHeader(const TEnTeteTexte& v) {
  entete_ = v;
  avecEntete_ = true;
  AppliquerHeader();
}

void TSVTraductionEditeur::AppliquerHeader() {
  if (enCours_ || !cadre_) return;
  cadre_->SetHeader(entete_);
}

void TSVTraductionEditeur::SetTexteRiche(const QString& v) {
  // The cleaned text is kept even without a frame, ready for the next one that SetTypeCourant
  // builds.
  contenu_ = NettoyerTexteRiche(v);
  if (!enCours_ && cadre_) cadre_->SetTexteRiche(contenu_);
}

// With a box the size is that of its client area, without borders or title; otherwise the frame's,
// or this control's own when there is no frame.
int TSVTraductionEditeur::LargeurEditeur() const {
  if (boite_) return boite_->ClientWidth();
  return cadre_ ? cadre_->width() : width();
}

void TSVTraductionEditeur::SetLargeurEditeur(int v) {
  if (enCours_ || !cadre_) return;
  if (boite_) boite_->SetClientWidth(v);
  else cadre_->resize(v, cadre_->height());
}

int TSVTraductionEditeur::HauteurEditeur() const {
  if (boite_) return boite_->ClientHeight();
  return cadre_ ? cadre_->height() : height();
}

void TSVTraductionEditeur::SetHauteurEditeur(int v) {
  if (enCours_ || !cadre_) return;
  if (boite_) boite_->SetClientHeight(v);
  else cadre_->resize(cadre_->width(), v);
}

// 0 stands both for a bare frame, which has no box to run, and for an exception during the run,
// which goes no further than here.
std::int32_t TSVTraductionEditeur::Executer() {
  if (!boite_) return 0;
  try {
    boite_->Executer(true);
    return boite_->Resultat();
  } catch (...) {
    return 0;
  }
}
