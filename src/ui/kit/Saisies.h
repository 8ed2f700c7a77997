#pragma once
// In-place entry: a field put over a list cell or a rectangle of a control,
// a nested loop of the application until the entry ends, and the text, the
// verdict and the key that ended it given back. At most one entry runs at a
// time; anything may end it (TerminerSaisieEnCours), for instance before a
// click elsewhere is handled.
//
// EtatSaisie holds how the entry ended, 0 while it runs: 1 ended (validated
// unless 2 is set too), 2 cancelled, 4 an error was raised during it, 8
// ended by a validation key or by leaving the field, 16 ended by leaving the
// field.
//
// The entry serves the server's loop (a network order may change or delete
// what is being edited meanwhile): callers re-find their data after it. When
// the application ends during an entry, the entry ends cancelled.
//
// Invariants:
//  1. Outside an entry routine no current field exists.
//  2. While a field of an entry exists, the loop's reporter is the entry's
//     (it sets bit 4); it is put back before the routine returns.
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

#include <cstdint>
#include <functional>

#include "platform/rtl/Chaine.h"
#include "platform/ui/ChampMotDePasse.h"
#include "ui/kit/Liste.h"

inline constexpr std::uint8_t kSaisieFinie = 1;
inline constexpr std::uint8_t kSaisieAnnulee = 2;
inline constexpr std::uint8_t kSaisieErreur = 4;
inline constexpr std::uint8_t kSaisieToucheOuSortie = 8;
inline constexpr std::uint8_t kSaisieFocusPerdu = 16;

extern std::uint8_t EtatSaisie;

// (virtual key as Qt's, modifiers, caret at the start with nothing
// selected, caret at the end with nothing selected, key out) -> whether the
// key ends the entry.
using TValidationSaisie = bool (*)(int Key, Qt::KeyboardModifiers Shift, bool AuDebut, bool ALaFin,
                                   TypeToucheDeValidation& Touche);
bool ValiderSurRetour(int Key, Qt::KeyboardModifiers Shift, bool AuDebut, bool ALaFin, TypeToucheDeValidation& Touche);
bool ValiderSurRetourOuTabulation(int Key, Qt::KeyboardModifiers Shift, bool AuDebut, bool ALaFin,
                                  TypeToucheDeValidation& Touche);

// The data types the callers give, each one what the field lets be typed.
enum TypeDonneeSaisie : std::int32_t {
  sdTexte = 0,       // any text
  sdCaractere = 1,   // one character
  sdBooleen = 2,     // T or F
  sdOuiNon = 3,      // Y or N
  sdEntierLong = 4,  // a signed 32-bit integer
  sdMot = 5,         // a whole number from 0 to 65535
  sdEntier = 6,      // a signed 16-bit integer
  sdOctet = 7,       // a whole number from 0 to 255
  sdReel = 8,        // a decimal number
};
// The expression a data type lets be typed (an empty one lets anything).
QString ExpressionTypeDonnee(std::int32_t TypeDonnee, bool negatifAutorise = true);
// A numeric mask as a typing expression: "9" and "#" an optional digit, "0"
// a required one, "." or "," the decimal separator, anything else itself.
QString ExpressionMasqueNumerique(const String& Masque, bool negatifAutorise);
// A picture mask as Qt's input mask: "9" an optional digit ("0" for Qt),
// "0" a required one ("9" for Qt), "a" an optional letter, "A" a required
// one, "x" any optional character, "X" any required one, "!" upper case
// from there, "L" lower case from there, anything else itself (escaped).
QString MasqueImageQt(const String& Masque);

// What every entry field answers, whatever line edit it is built on.
class IChampSaisie {
 public:
  virtual ~IChampSaisie() = default;
  // Ends this field's entry: without Valider cancelled; with it, cancelled
  // when NonVide and empty, else ended as if left.
  virtual void TerminerSaisie(bool Valider) = 0;
  // The text read back (blanks trimmed at both ends, except a password's).
  virtual QString TexteLu() const = 0;
  virtual QLineEdit& Edition() = 0;
  bool NonVide = false;
  TValidationSaisie Validation = &ValiderSurRetour;
  TypeToucheDeValidation Touche = TypeToucheDeValidation::tvAucune;
};

// The end-of-entry rules over a line edit (a plain one, or the password
// field of the window layer).
template <class TBase>
class TChampsSaisieSur : public TBase, public IChampSaisie {
 public:
  explicit TChampsSaisieSur(QWidget* parent);
  ~TChampsSaisieSur() override;
  void TerminerSaisie(bool Valider) override;
  QString TexteLu() const override;
  QLineEdit& Edition() override { return *this; }

 protected:
  bool event(QEvent* evenement) override;
  void keyPressEvent(QKeyEvent* evenement) override;
  void focusOutEvent(QFocusEvent* evenement) override;
  // A character the field's class treats itself: true when consumed.
  virtual bool CaractereSpecial(QKeyEvent* evenement) { (void)evenement; return false; }
  // The picture field passes false for the caret tests.
  virtual bool TestsCurseur() const { return true; }
  bool Vide() const { return this->text().isEmpty(); }
};

class TChampsSaisieSimple : public TChampsSaisieSur<QLineEdit> {
 public:
  TChampsSaisieSimple(QWidget* parent, bool avecBordure);
};

// The simple field in password mode, on the window layer's password field
// (masked, no copy or cut, emptied when its window goes).
class TChampsSaisieMotDePasse : public TChampsSaisieSur<TChampMotDePasse> {
 public:
  explicit TChampsSaisieMotDePasse(QWidget* parent);
};

class TChampsSaisieNumerique : public TChampsSaisieSur<QLineEdit> {
 public:
  TChampsSaisieNumerique(QWidget* parent, bool avecCompteur);
  ~TChampsSaisieNumerique() override;
  bool NegatifAutorise = false;
  // The spinner: two small buttons that add or take one.
  QPointer<QWidget> Compteur;
  void Incrementer(int pas);

 protected:
  bool CaractereSpecial(QKeyEvent* evenement) override;
};

class TChampsSaisieImage : public TChampsSaisieSur<QLineEdit> {
 public:
  explicit TChampsSaisieImage(QWidget* parent);

 protected:
  bool TestsCurseur() const override { return false; }
  // Leaving it for another control of its window cancels the entry; the
  // window losing the activation ends it as the other fields do.
  void focusOutEvent(QFocusEvent* evenement) override;
};

extern QPointer<QLineEdit> ChampSaisieSimpleCourant;
extern QPointer<QLineEdit> ChampSaisieNumeriqueCourant;
extern QPointer<QLineEdit> ChampSaisieImageCourant;

bool SaisirTexteDansCellule(TZytCustomList& List, std::int32_t TypeDonnee, std::int32_t ACol, std::int32_t ARow,
                            std::int32_t LongueurMax, bool SelectionTotale, bool NonVide,
                            TValidationSaisie Validation, TypeToucheDeValidation& Touche, String& Texte);
bool SaisirMotDePasseDansCellule(TZytCustomList& List, std::int32_t TypeDonnee, std::int32_t ACol,
                                 std::int32_t ARow, std::int32_t LongueurMax, bool NonVide,
                                 TValidationSaisie Validation, TypeToucheDeValidation& Touche, String& Texte);
bool SaisirTexteDansRect(QWidget& Controle, std::int32_t TypeDonnee, QRect Rect, std::int32_t LongueurMax,
                         bool SelectionTotale, bool NonVide, bool AvecBordure, TValidationSaisie Validation,
                         TypeToucheDeValidation& Touche, String& Texte);
bool SaisirNombreDansRect(QWidget& Controle, std::int32_t TypeDonnee, QRect Rect, const String& Masque,
                          bool AvecCompteur, bool SelectionTotale, bool NonVide, TValidationSaisie Validation,
                          TypeToucheDeValidation& Touche, String& Texte, bool NegatifAutorise);
bool SaisirImageDansRect(QWidget& Controle, std::int32_t TypeDonnee, QRect Rect, const String& Masque,
                         bool SelectionTotale, bool NonVide, TValidationSaisie Validation,
                         TypeToucheDeValidation& Touche, String& Texte);

// True when a current field exists and is visible, or the kit's other entry
// state says so.
bool SaisieEnCours();
extern std::function<bool()> HookSaisieEnCours;
// Ends the entry in progress (cancelled, or validated as if left) and
// answers whether there was one; with none nothing changes.
bool TerminerSaisieEnCours(bool Annuler);
// Whether one of the three current fields exists (shown or not).
bool ChampSaisieExiste();
// Ends the existing field's entry with TerminerSaisie (validation).
void TerminerChampSaisie(bool Valider);

void DemarrerModuleSaisies();
