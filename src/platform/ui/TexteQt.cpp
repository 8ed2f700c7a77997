/*
 * Converts text between the system's bytes and Qt's strings, checks what is typed, and looks up
 * the texts shown. The translator and the log are replaceable functions shared by the whole
 * program; TexteCle uses both.
 */
#include "platform/ui/TexteQt.h"

#include <cstdio>
#include <set>
#include <utility>

namespace {

TTraducteurUi g_traducteur;
TJournalUi g_journal;
// Not emptied when the translator changes, so a key is logged once per run.
std::set<String> g_clesSansTexte;

}  // namespace

QString VersQString(std::string_view texte) {
  QString resultat;
  resultat.reserve(qsizetype(texte.size()));
  // Through an unsigned byte, since char may be signed: 0xE9 must be looked up as 233, not -23.
  for (char c : texte) resultat.append(QChar(cp1252::VersUnicode(std::uint8_t(c))));
  return resultat;
}

String DepuisQString(const QString& texte) {
  const std::u16string_view vue(reinterpret_cast<const char16_t*>(texte.utf16()), std::size_t(texte.size()));
  return Utf16VersCp1252(vue);
}

bool RepresentableEnCp1252(const QString& texte) {
  for (QChar c : texte)
    if (cp1252::DepuisUnicode(c.unicode()) < 0) return false;
  return true;
}

QValidator::State TValidateurCp1252::validate(QString& texte, int&) const {
  // Invalid makes a Qt entry field reject the edit, where Intermediate would let it in.
  return RepresentableEnCp1252(texte) ? Acceptable : Invalid;
}

void DefinirTraducteurUi(TTraducteurUi traducteur) { g_traducteur = std::move(traducteur); }

QString TexteCle(const String& cle) {
  String texte;
  if (g_traducteur && g_traducteur(cle, texte)) return VersQString(texte);
  if (g_clesSansTexte.insert(cle).second) JournaliserUi("Clé de traduction sans texte : "_cp + cle);
  return VersQString(cle);
}

void DefinirJournalUi(TJournalUi journal) { g_journal = std::move(journal); }

void JournaliserUi(const String& ligne) {
  if (g_journal) {
    g_journal(ligne);
    return;
  }
  std::fprintf(stderr, "%s\n", Cp1252VersUtf8(ligne).c_str());
}
