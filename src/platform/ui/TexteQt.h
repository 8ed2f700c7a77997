#pragma once
// Text at the edge of the window layers: the system's String holds
// Windows-1252 bytes, Qt's QString UTF-16. These are the one pair of
// conversions. A field refuses, as it is typed, a character that
// Windows-1252 lacks, so that nothing typed is ever stored as "?".
#include <QString>
#include <QValidator>

#include <functional>

#include "platform/rtl/Chaine.h"

QString VersQString(std::string_view texte);
// Characters that Windows-1252 lacks become "?": callers hand it only text
// that came through a field that refused them.
String DepuisQString(const QString& texte);
bool RepresentableEnCp1252(const QString& texte);

// The validator of every entry field of the window layers.
class TValidateurCp1252 : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& texte, int& position) const override;
};

// Texts shown come from translation keys. The looker-up answers true with
// the text of a key; the program installs the language's one. A key without
// text shows the key itself, and is written once to the window layers' log.
using TTraducteurUi = std::function<bool(const String& cle, String& texte)>;
void DefinirTraducteurUi(TTraducteurUi traducteur);
QString TexteCle(const String& cle);

// Where the window layers write what a person should know but no window
// shows (a missing text or picture): the program's trace, standard error by
// default.
using TJournalUi = std::function<void(const String& ligne)>;
void DefinirJournalUi(TJournalUi journal);
void JournaliserUi(const String& ligne);
