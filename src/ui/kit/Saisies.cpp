/*
 * Runs modal in-place entries. A public routine builds the field that fits the data, makes it the
 * current one, sets its text and rules, and hands it to Executer, which shows it and spins a
 * nested event loop. Key presses, loss of focus, a reported exception or an outside call record
 * the outcome as bits in the shared EtatSaisie and then make the listed loops exit. Executer next
 * turns those bits into the verdict, gives back the key and the text, and frees the field. Because
 * building a field resets EtatSaisie, the previous entry's verdict must have been read before the
 * next field is created.
 */
#include "ui/kit/Saisies.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

#include "kernel/objects/Modules.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/rtl/Format.h"
#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/PiecesKit.h"

// One state serves all the entries, nested ones included. Handlers add bits to it, and any value
// other than 0 means that the entry is over.
std::uint8_t EtatSaisie = 0;
QPointer<QLineEdit> ChampSaisieSimpleCourant;
QPointer<QLineEdit> ChampSaisieNumeriqueCourant;
QPointer<QLineEdit> ChampSaisieImageCourant;
std::function<bool()> HookSaisieEnCours;

namespace {

// The loops of the entries in progress, innermost last: an entry started
// inside another resets the state, and the outer one ends with it.
std::vector<QEventLoop*>& Boucles() {
  static std::vector<QEventLoop*> boucles;
  return boucles;
}

void Reveiller() {
  // The outcome must be recorded before this is called: with the state still 0 no loop is woken
  // and the entry goes on.
  if (EtatSaisie == 0) return;
  for (QEventLoop* b : Boucles()) b->exit(0);
}

// The fields of the entry in progress, as the interface.
IChampSaisie* Regles(QLineEdit* champ) { return champ ? dynamic_cast<IChampSaisie*>(champ) : nullptr; }

bool EstRetour(int touche) { return touche == Qt::Key_Return || touche == Qt::Key_Enter; }

// Strips the plain space only, so tabs and non-breaking spaces at the edges stay, unlike with
// QString::trimmed. A text made of spaces gives an empty one.
QString SansBlancsAuxBords(const QString& texte) {
  qsizetype debut = 0, fin = texte.size();
  while (debut < fin && texte[debut] == QLatin1Char(' ')) ++debut;
  while (fin > debut && texte[fin - 1] == QLatin1Char(' ')) --fin;
  return texte.mid(debut, fin - debut);
}

QChar Separateur() { return QChar::fromLatin1(FormatSettings().DecimalSeparator); }

// A field accepts what Windows-1252 holds and, when it has one, what its
// expression lets be typed (a prefix of a match is intermediate).
class TValidateurSaisie : public QValidator {
 public:
  TValidateurSaisie(const QString& expression, QObject* parent)
      : QValidator(parent), expression_(QRegularExpression::anchoredPattern(expression)) {}
  State validate(QString& texte, int&) const override {
    // Checked before the expression, so that even a field without one refuses characters that
    // Windows-1252 cannot hold.
    if (!RepresentableEnCp1252(texte)) return Invalid;
    if (expression_.pattern() == QRegularExpression::anchoredPattern(QString())) return Acceptable;
    // With the expression for sdMot, "12" is acceptable, while "12a" and "123456" are refused as
    // they are typed. With the one for sdEntier, a lone "-" is intermediate. The end of the entry
    // does not consult this state, so an intermediate text can be given back and callers must
    // still parse it.
    const auto m = expression_.match(texte, 0, QRegularExpression::PartialPreferCompleteMatch);
    if (m.hasMatch()) return Acceptable;
    return m.hasPartialMatch() || texte.isEmpty() ? Intermediate : Invalid;
  }

 private:
  QRegularExpression expression_;
};

}  // namespace

// ---------------------------------------------------------------- validation keys

bool ValiderSurRetour(int Key, Qt::KeyboardModifiers, bool, bool, TypeToucheDeValidation& Touche) {
  // Touche is written only when the key is accepted, so a refused key leaves the earlier value in
  // place.
  if (!EstRetour(Key)) return false;
  Touche = TypeToucheDeValidation::tvRetour;
  return true;
}

bool ValiderSurRetourOuTabulation(int Key, Qt::KeyboardModifiers, bool, bool, TypeToucheDeValidation& Touche) {
  // Shift+Tab arrives as Key_Backtab and is not accepted here; it then moves the focus as usual,
  // and the entry ends as left.
  if (Key == Qt::Key_Tab) {
    Touche = TypeToucheDeValidation::tvTabulationAvant;
    return true;
  }
  if (!EstRetour(Key)) return false;
  Touche = TypeToucheDeValidation::tvRetour;
  return true;
}

// ---------------------------------------------------------------- data types and masks

QString ExpressionTypeDonnee(std::int32_t TypeDonnee, bool negatifAutorise) {
  // The expressions bound the number of digits, not the value: sdMot lets 99999 be typed and
  // sdOctet 999, so the range remains for the caller to check.
  const QString signe = negatifAutorise ? QStringLiteral("-?") : QString();
  switch (TypeDonnee) {
    case sdCaractere: return QStringLiteral(".");
    case sdBooleen: return QStringLiteral("[TFtf]");
    case sdOuiNon: return QStringLiteral("[YNyn]");
    case sdEntierLong: return signe + QStringLiteral("\\d{1,10}");
    case sdMot: return QStringLiteral("\\d{1,5}");
    case sdEntier: return signe + QStringLiteral("\\d{1,5}");
    case sdOctet: return QStringLiteral("\\d{1,3}");
    case sdReel: return signe + QStringLiteral("\\d*([.,]\\d*)?");
    default: return QString();
  }
}

// The mask "#0.00" without negatives becomes \d?\d([.,]\d\d)?, which takes "7" and "12.50" but not
// "12.5" as complete. The decimal part is optional as a whole, and a second separator in the mask
// adds nothing.
QString ExpressionMasqueNumerique(const String& Masque, bool negatifAutorise) {
  QString entiers, decimales;
  bool apresSeparateur = false;
  for (char c : Masque) {
    QString& cible = apresSeparateur ? decimales : entiers;
    switch (c) {
      case '9':
      case '#': cible += QStringLiteral("\\d?"); break;
      case '0': cible += QStringLiteral("\\d"); break;
      case '.':
      case ',': apresSeparateur = true; break;
      default: cible += QRegularExpression::escape(QString(QChar::fromLatin1(c))); break;
    }
  }
  QString expression = (negatifAutorise ? QStringLiteral("-?") : QString()) + entiers;
  if (apresSeparateur) expression += QStringLiteral("([.,]") + decimales + QStringLiteral(")?");
  return expression;
}

QString MasqueImageQt(const String& Masque) {
  QString qt;
  for (char c : Masque) {
    switch (c) {
      case '9': qt += QLatin1Char('0'); break;
      // The two digit codes swap meaning between the masks, so "00/00" becomes "99\/99".
      case '0': qt += QLatin1Char('9'); break;
      case 'a': qt += QLatin1Char('a'); break;
      case 'A': qt += QLatin1Char('A'); break;
      case 'x': qt += QLatin1Char('x'); break;
      case 'X': qt += QLatin1Char('X'); break;
      case '!': qt += QLatin1Char('>'); break;
      case 'L': qt += QLatin1Char('<'); break;
      default:
        // Without the backslash, a literal such as "#" or "N" would be read by Qt as a mask code,
        // and ";" would end the mask.
        qt += QLatin1Char('\\');
        qt += QChar::fromLatin1(c);
        break;
    }
  }
  return qt;
}

// ---------------------------------------------------------------- fields

template <class TBase>
TChampsSaisieSur<TBase>::TChampsSaisieSur(QWidget* parent) : TBase(parent) {
  this->hide();
  // Starts the new entry with no outcome. A verdict left from the previous entry would otherwise
  // end this one before its loop ran.
  EtatSaisie = 0;
  // A context menu's popup takes the focus away, and focusOutEvent would end the entry on it.
  this->setContextMenuPolicy(Qt::NoContextMenu);
}

template <class TBase>
TChampsSaisieSur<TBase>::~TChampsSaisieSur() = default;

template <class TBase>
void TChampsSaisieSur<TBase>::TerminerSaisie(bool Valider) {
  if (!Valider)
    EtatSaisie |= kSaisieAnnulee;
  else if (NonVide && Vide())
    EtatSaisie |= kSaisieAnnulee;
  else
    EtatSaisie |= kSaisieFinie | kSaisieToucheOuSortie | kSaisieFocusPerdu;
  Reveiller();
}

template <class TBase>
QString TChampsSaisieSur<TBase>::TexteLu() const {
  // A password is read as typed: its edge blanks are part of it.
  if (this->echoMode() == QLineEdit::Password) return this->text();
  return SansBlancsAuxBords(this->text());
}

template <class TBase>
bool TChampsSaisieSur<TBase>::event(QEvent* evenement) {
  if (evenement->type() == QEvent::ShortcutOverride) {
    // The entry's keys are the field's, before any form-level key.
    auto* t = static_cast<QKeyEvent*>(evenement);
    if (t->key() == Qt::Key_Escape || EstRetour(t->key()) || t->key() == Qt::Key_Tab) {
      // Accepting the override makes Qt deliver the key to the field as an ordinary key press
      // instead of triggering a shortcut.
      t->accept();
      return true;
    }
  }
  if (evenement->type() == QEvent::KeyPress) {
    auto* t = static_cast<QKeyEvent*>(evenement);
    // QWidget::event uses Tab and Backtab to move the focus before keyPressEvent would see them,
    // so they are caught here when the validation wants them.
    if (t->key() == Qt::Key_Tab || t->key() == Qt::Key_Backtab) {
      // This first call only asks whether the key is wanted. The answer goes to a copy because
      // keyPressEvent calls the validation again, with the real caret tests, and sets Touche
      // itself.
      TypeToucheDeValidation brouillon = Touche;
      if (Validation && Validation(t->key(), t->modifiers(), false, false, brouillon)) {
        keyPressEvent(t);
        return true;
      }
    }
  }
  return TBase::event(evenement);
}

template <class TBase>
void TChampsSaisieSur<TBase>::keyPressEvent(QKeyEvent* e) {
  bool consomme = false;
  ProtegerQt([&] {
    if (e->key() == Qt::Key_Escape) {
      // Escape sets the cancelled bit without the ended one, and it comes before the validation
      // function, which therefore cannot claim the key.
      EtatSaisie |= kSaisieAnnulee;
      consomme = true;
      return Reveiller();
    }
    const bool rien = !this->hasSelectedText();
    // The caret tests let a validation function end the entry on an arrow key just when the caret
    // has nowhere left to go. A selection makes both false.
    const bool auDebut = TestsCurseur() && rien && this->cursorPosition() == 0;
    const bool aLaFin = TestsCurseur() && rien && this->cursorPosition() == this->text().size();
    if (Validation && Validation(e->key(), e->modifiers(), auDebut, aLaFin, Touche)) {
      // On a required field that is empty, an accepted key does not end the entry. It goes on as
      // ordinary input, except Enter, which is swallowed below.
      if (!(NonVide && Vide())) {
        EtatSaisie |= kSaisieFinie | kSaisieToucheOuSortie;
        consomme = true;
        return Reveiller();
      }
    }
    // The character that follows the key.
    if (EstRetour(e->key())) {
      consomme = true;
      if (NonVide && Vide()) return;
      EtatSaisie |= kSaisieFinie;
      return Reveiller();
    }
    consomme = CaractereSpecial(e);
  });
  if (!consomme) TBase::keyPressEvent(e);
}

template <class TBase>
void TChampsSaisieSur<TBase>::focusOutEvent(QFocusEvent* e) {
  ProtegerQt([&] {
    // Only the first cause of an ending counts. Executer hides the field after the verdict, and
    // the focus loss this brings must not turn a cancelled entry into a validated one.
    if (EtatSaisie == 0) {
      if (NonVide && Vide())
        EtatSaisie |= kSaisieAnnulee;
      else
        EtatSaisie |= kSaisieFinie | kSaisieToucheOuSortie | kSaisieFocusPerdu;
    } else if ((EtatSaisie & kSaisieFocusPerdu) && NonVide && Vide()) {
      EtatSaisie = kSaisieAnnulee;
    }
    Reveiller();
  });
  TBase::focusOutEvent(e);
}

// The template's members are defined in this file, so each base used elsewhere needs its
// instantiation here; a new base without one would fail at link time.
template class TChampsSaisieSur<QLineEdit>;
template class TChampsSaisieSur<TChampMotDePasse>;

TChampsSaisieSimple::TChampsSaisieSimple(QWidget* parent, bool avecBordure) : TChampsSaisieSur(parent) {
  setFrame(avecBordure);
}

TChampsSaisieMotDePasse::TChampsSaisieMotDePasse(QWidget* parent) : TChampsSaisieSur(parent) { setFrame(false); }

TChampsSaisieNumerique::TChampsSaisieNumerique(QWidget* parent, bool avecCompteur) : TChampsSaisieSur(parent) {
  setFrame(false);
  if (!avecCompteur) return;
  // The spinner is a child of the edited control and a sibling of the field, so it can stand
  // beside the field instead of inside it.
  auto* compteur = new QWidget(parent);
  compteur->hide();
  auto* disposition = new QVBoxLayout(compteur);
  disposition->setContentsMargins(0, 0, 0, 0);
  disposition->setSpacing(0);
  for (int pas : {1, -1}) {
    auto* bouton = new QToolButton(compteur);
    bouton->setArrowType(pas > 0 ? Qt::UpArrow : Qt::DownArrow);
    // A button that took the focus on a click would make the field lose it and so end the entry.
    bouton->setFocusPolicy(Qt::NoFocus);
    bouton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    bouton->setObjectName(pas > 0 ? QStringLiteral("Plus") : QStringLiteral("Moins"));
    QObject::connect(bouton, &QToolButton::clicked, this, [this, pas] {
      ProtegerQt([&] {
        Incrementer(pas);
        setFocus();
      });
    });
    disposition->addWidget(bouton);
  }
  Compteur = compteur;
}

// The spinner belongs to the control and would outlive the field without this. If the control has
// already destroyed it, the QPointer is null and the delete does nothing.
TChampsSaisieNumerique::~TChampsSaisieNumerique() { delete Compteur.data(); }

void TChampsSaisieNumerique::Incrementer(int pas) {
  QString t = text();
  t.replace(Separateur(), QLatin1Char('.'));
  bool ok = false;
  const double valeur = t.isEmpty() ? 0 : t.toDouble(&ok);
  if (!t.isEmpty() && !ok) return;
  double nouvelle = valeur + pas;
  // Stepping down from 0 stays at 0 when negatives are not allowed.
  if (nouvelle < 0 && !NegatifAutorise) nouvelle = 0;
  QString s = QString::number(nouvelle, 'g', 15);
  s.replace(QLatin1Char('.'), Separateur());
  setText(s);
}

bool TChampsSaisieNumerique::CaractereSpecial(QKeyEvent* e) {
  const QString texte = e->text();
  // True swallows the key: the minus goes on to the line edit only when negatives are allowed.
  if (texte == QStringLiteral("-")) return !NegatifAutorise;
  if (texte == QStringLiteral(".")) {
    // The point key always types the configured separator. Returning true keeps the line edit from
    // adding the point as well.
    insert(QString(Separateur()));
    return true;
  }
  return false;
}

TChampsSaisieImage::TChampsSaisieImage(QWidget* parent) : TChampsSaisieSur(parent) { setFrame(false); }

void TChampsSaisieImage::focusOutEvent(QFocusEvent* e) {
  const bool horsFenetre = e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason;
  // The cancelled bit is set before the base handler runs. The base would otherwise find the state
  // at 0 and validate the text.
  if (EtatSaisie == 0 && !horsFenetre) {
    EtatSaisie |= kSaisieAnnulee;
    Reveiller();
  }
  TChampsSaisieSur::focusOutEvent(e);
}

// ---------------------------------------------------------------- the modal entry

namespace {

// What Executer needs of a field: the same object seen as a line edit and as its rules, the global
// pointer to clear at the end, and the spinner, which is null when there is none.
struct TEntree {
  QLineEdit* champ = nullptr;
  IChampSaisie* regles = nullptr;
  QPointer<QLineEdit>* courant = nullptr;
  QWidget* compteur = nullptr;
};

// Places, shows and runs the field until the entry ends; gives back the
// verdict, the key and the text, and frees the field.
bool Executer(TEntree entree, QRect rect, bool dansCellule, bool numerique, TypeToucheDeValidation& Touche,
              String& Texte) {
  QPointer<QLineEdit> champ(entree.champ);
  QPointer<QWidget> compteur(entree.compteur);
  TBoucleMessages* boucle = BoucleCourante();
  TRapporteurExceptions sauve;
  // During the entry, a reported exception also wakes the loops. The error bit alone does not
  // include the ended one, so the entry then gives false. The previous reporter is still called
  // first.
  if (boucle) {
    sauve = boucle->Rapporteur();
    boucle->DefinirRapporteur([sauve](const String& texte) {
      EtatSaisie |= kSaisieErreur;
      if (sauve) sauve(texte);
      for (QEventLoop* b : Boucles()) b->exit(0);
    });
  }
  if (rect.isEmpty()) {
    champ->hide();
  } else {
    // With a spinner, a rectangle 100 wide and 21 high gives a field 89 by 20, and beside it a
    // spinner 9 wide and 22 high that starts one pixel higher.
    const int hauteur = rect.height() - 1;
    int largeur = rect.width() - 1;
    if (compteur) largeur -= hauteur / 2;
    champ->setGeometry(rect.left(), rect.top(), largeur, hauteur);
    champ->setTextMargins(2, 0, 2, 0);
    if (compteur) {
      compteur->setGeometry(rect.left() + largeur, rect.top() - 1, hauteur / 2 - 1, hauteur + 2);
      compteur->show();
    }
    champ->show();
    champ->raise();
    champ->setFocus(Qt::OtherFocusReason);
    if (numerique) champ->selectAll();
  }
  // Until the entry ends; the application's end cancels it.
  while (EtatSaisie == 0 && champ) {
    if (boucle && boucle->Termine()) break;
    QEventLoop attente;
    // The loop lives on this stack frame, so it is listed only while it runs; Reveiller would
    // otherwise reach a dead pointer. Showing and focusing the field may already have set an
    // outcome before the loop was listed, which is why the state is tested first.
    Boucles().push_back(&attente);
    attente.exec();
    Boucles().pop_back();
    // The loop came back without an outcome, so something other than the entry's own events
    // stopped it; waiting again would hold that up.
    if (EtatSaisie == 0) break;
  }
  // This must come before the field is hidden: with the state still 0, the loss of focus would
  // record a validated ending.
  if (EtatSaisie == 0) EtatSaisie = kSaisieFinie | kSaisieAnnulee;
  // Put back ahead of the early return below, so that a field destroyed during the entry does not
  // leave this reporter installed.
  if (boucle) boucle->DefinirRapporteur(sauve);
  // The rules are part of the same object as the field, so nothing may be read through them once
  // the field is gone. Touche and Texte keep the caller's values.
  if (!champ) {
    // The field went with its list or control during the entry.
    *entree.courant = nullptr;
    return false;
  }
  if (compteur) {
    compteur->raise();
    compteur->hide();
  }
  champ->hide();
  Touche = entree.regles->Touche;
  // Repeats the empty-field rule for cells, for an ending marked as left from outside when no
  // focus event came to correct it.
  if (dansCellule && (EtatSaisie & kSaisieFocusPerdu) && entree.regles->NonVide && champ->text().isEmpty())
    EtatSaisie = kSaisieAnnulee;
  // Leaving the field gives 1 + 8 + 16 = 25, which is valid. Escape gives 2, an error alone 4 and
  // an outside cancel 3, none of which is.
  const bool valide = (EtatSaisie & kSaisieFinie) && !(EtatSaisie & kSaisieAnnulee);
  if (valide) {
    QString texte = entree.regles->TexteLu();
    if (numerique) {
      // A typed or pasted "3,5" is given back as "3.5" when the separator is a point.
      const qsizetype virgule = texte.indexOf(QLatin1Char(','));
      if (virgule >= 0) texte[virgule] = Separateur();
    }
    Texte = DepuisQString(texte);
  }
  delete champ.data();
  *entree.courant = nullptr;
  return valide;
}

void Reglages(QLineEdit& champ, IChampSaisie& regles, std::int32_t TypeDonnee, std::int32_t LongueurMax,
              const String& Texte, bool NonVide, TValidationSaisie Validation) {
  champ.setValidator(new TValidateurSaisie(ExpressionTypeDonnee(TypeDonnee), &champ));
  // A length of 0 or less, or of 256 and more, leaves the field's own limit in place.
  if (LongueurMax > 0 && LongueurMax < 256) champ.setMaxLength(LongueurMax);
  champ.setText(VersQString(Texte));
  champ.setCursorPosition(0);
  champ.deselect();
  regles.NonVide = NonVide;
  regles.Validation = Validation ? Validation : &ValiderSurRetour;
}

// A field that selects its whole text when it takes the focus.
class TSelectionTotale : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* objet, QEvent* evenement) override {
    if (evenement->type() == QEvent::FocusIn)
      if (auto* champ = qobject_cast<QLineEdit*>(objet))
        QMetaObject::invokeMethod(champ, [champ] { champ->selectAll(); }, Qt::QueuedConnection);
    return false;
  }
};

void SelectionTotale(QLineEdit& champ, bool oui) {
  // The filter is a child of the field and is freed with it.
  if (oui) champ.installEventFilter(new TSelectionTotale(&champ));
}

void PoliceCellule(QLineEdit& champ, TZytCustomList& liste, std::int32_t ARow) {
  QFont police = liste.font();
  champ.setFont(police);
  QPalette palette = champ.palette();
  // The text is black whatever colour the list's own palette uses.
  palette.setColor(QPalette::Text, Qt::black);
  champ.setPalette(palette);
  (void)ARow;
}

}  // namespace

// Texte is both the starting text and the result, and it is overwritten only when the entry is
// validated.
bool SaisirTexteDansCellule(TZytCustomList& List, std::int32_t TypeDonnee, std::int32_t ACol, std::int32_t ARow,
                            std::int32_t LongueurMax, bool SelectionTotaleFocus, bool NonVide,
                            TValidationSaisie Validation, TypeToucheDeValidation& Touche, String& Texte) {
  auto* champ = new TChampsSaisieSimple(List.viewport(), false);
  ChampSaisieSimpleCourant = champ;
  PoliceCellule(*champ, List, ARow);
  Reglages(*champ, *champ, TypeDonnee, LongueurMax, Texte, NonVide, Validation);
  SelectionTotale(*champ, SelectionTotaleFocus);
  return Executer({champ, champ, &ChampSaisieSimpleCourant, nullptr}, List.RectangleCellule(ACol, ARow), true, false,
                  Touche, Texte);
}

bool SaisirMotDePasseDansCellule(TZytCustomList& List, std::int32_t TypeDonnee, std::int32_t ACol,
                                 std::int32_t ARow, std::int32_t LongueurMax, bool NonVide,
                                 TValidationSaisie Validation, TypeToucheDeValidation& Touche, String& Texte) {
  auto* champ = new TChampsSaisieMotDePasse(List.viewport());
  // The password field shares the simple field's pointer, so the state queries and the calls that
  // end an entry reach it with no case of their own.
  ChampSaisieSimpleCourant = champ;
  PoliceCellule(*champ, List, ARow);
  Reglages(*champ, *champ, TypeDonnee, LongueurMax, Texte, NonVide, Validation);
  return Executer({champ, champ, &ChampSaisieSimpleCourant, nullptr}, List.RectangleCellule(ACol, ARow), true, false,
                  Touche, Texte);
}

bool SaisirTexteDansRect(QWidget& Controle, std::int32_t TypeDonnee, QRect Rect, std::int32_t LongueurMax,
                         bool SelectionTotaleFocus, bool NonVide, bool AvecBordure, TValidationSaisie Validation,
                         TypeToucheDeValidation& Touche, String& Texte) {
  // An entry in progress is ended as if left, and this one is not started. The earlier entry has
  // yet to read its verdict, which building a new field would reset, so the caller has to ask
  // again.
  if (TerminerSaisieEnCours(false)) return false;
  auto* champ = new TChampsSaisieSimple(&Controle, AvecBordure);
  ChampSaisieSimpleCourant = champ;
  champ->setFont(Controle.font());
  Reglages(*champ, *champ, TypeDonnee, LongueurMax, Texte, NonVide, Validation);
  SelectionTotale(*champ, SelectionTotaleFocus);
  return Executer({champ, champ, &ChampSaisieSimpleCourant, nullptr}, Rect, false, false, Touche, Texte);
}

bool SaisirNombreDansRect(QWidget& Controle, std::int32_t TypeDonnee, QRect Rect, const String& Masque,
                          bool AvecCompteur, bool SelectionTotaleFocus, bool NonVide, TValidationSaisie Validation,
                          TypeToucheDeValidation& Touche, String& Texte, bool NegatifAutorise) {
  if (TerminerSaisieEnCours(false)) return false;
  auto* champ = new TChampsSaisieNumerique(&Controle, AvecCompteur);
  ChampSaisieNumeriqueCourant = champ;
  champ->setFont(Controle.font());
  // A mask takes precedence over the data type, which is used only when the mask is empty.
  const QString expression = Masque.empty() ? ExpressionTypeDonnee(TypeDonnee, NegatifAutorise)
                                            : ExpressionMasqueNumerique(Masque, NegatifAutorise);
  champ->setValidator(new TValidateurSaisie(expression, champ));
  SelectionTotale(*champ, SelectionTotaleFocus);
  champ->setText(VersQString(Texte));
  champ->NegatifAutorise = NegatifAutorise;
  champ->NonVide = NonVide;
  champ->Validation = Validation ? Validation : &ValiderSurRetour;
  return Executer({champ, champ, &ChampSaisieNumeriqueCourant, champ->Compteur}, Rect, false, true, Touche, Texte);
}

bool SaisirImageDansRect(QWidget& Controle, std::int32_t TypeDonnee, QRect Rect, const String& Masque,
                         bool SelectionTotaleFocus, bool NonVide, TValidationSaisie Validation,
                         TypeToucheDeValidation& Touche, String& Texte) {
  auto* champ = new TChampsSaisieImage(&Controle);
  ChampSaisieImageCourant = champ;
  champ->setFont(Controle.font());
  SelectionTotale(*champ, SelectionTotaleFocus);
  // Either a validator or an input mask is set: with a mask, TypeDonnee plays no part. The mask
  // goes in before the text, so that the text is laid out in it.
  if (Masque.empty())
    champ->setValidator(new TValidateurSaisie(ExpressionTypeDonnee(TypeDonnee), champ));
  else
    champ->setInputMask(MasqueImageQt(Masque));
  champ->setText(VersQString(Texte));
  champ->deselect();
  // The caret goes after the starting text, ready to continue it, where the simple fields put it
  // at the start.
  champ->setCursorPosition(int(VersQString(Texte).size()));
  champ->NonVide = NonVide;
  champ->Validation = Validation ? Validation : &ValiderSurRetour;
  return Executer({champ, champ, &ChampSaisieImageCourant, nullptr}, Rect, false, false, Touche, Texte);
}

// ---------------------------------------------------------------- state of the entry

bool ChampSaisieExiste() {
  return ChampSaisieSimpleCourant || ChampSaisieNumeriqueCourant || ChampSaisieImageCourant;
}

// Unlike TerminerSaisieEnCours, this goes through the field's own rule for empty text and also
// reaches a field that is not shown.
void TerminerChampSaisie(bool Valider) {
  for (QLineEdit* champ : {ChampSaisieSimpleCourant.data(), ChampSaisieNumeriqueCourant.data(),
                           ChampSaisieImageCourant.data()})
    if (IChampSaisie* r = Regles(champ)) r->TerminerSaisie(Valider);
}

bool SaisieEnCours() {
  for (QLineEdit* champ : {ChampSaisieSimpleCourant.data(), ChampSaisieNumeriqueCourant.data(),
                           ChampSaisieImageCourant.data()})
    if (champ && champ->isVisible()) return true;
  return EditionVCLEditEnCours() || SaisieVCLEditEnCours;
}

bool TerminerSaisieEnCours(bool Annuler) {
  const bool enCours = HookSaisieEnCours ? HookSaisieEnCours() : SaisieEnCours();
  if (!enCours) return false;
  EtatSaisie |= kSaisieFinie;
  if (Annuler)
    EtatSaisie |= kSaisieAnnulee;
  else
    EtatSaisie |= kSaisieToucheOuSortie | kSaisieFocusPerdu;
  // Exiting only asks the loops to stop. The field still exists when this returns, and Executer
  // reads the outcome and frees it once control is back there.
  for (QEventLoop* b : Boucles()) b->exit(0);
  return true;
}

void DemarrerModuleSaisies() {
  TracerModule("Initialisation du module Saisies.");
  // TerminerSaisieEnCours asks this hook first and falls back on the same function when it is
  // empty, so ending an entry works before this start-up call too.
  HookSaisieEnCours = &SaisieEnCours;
}
