#pragma once
// A text held at the same time in a code page and in UTF-8, converted lazily
// from whichever form was set last: a dictionary of thousands of texts read in
// UTF-8 costs no conversion until a text is asked for in a code page.
#include <cstdint>

#include "kernel/objects/Objet.h"
#include "platform/rtl/Chaine.h"

// Code pages with a handling of their own; 0 is the system's ANSI code page,
// which is Windows-1252 here.
inline constexpr std::int32_t CP_ACP = 0;
inline constexpr std::int32_t CP_WINDOWS_1252 = 1252;
inline constexpr std::int32_t CP_US_ASCII = 20127;
inline constexpr std::int32_t CP_LATIN_1 = 28591;
inline constexpr std::int32_t CP_UTF8 = 65001;

class TChaineUnicode : public TObject {
  VR_CLASSE(TChaineUnicode, TObject)
  TChaineUnicode() = default;

  // Which forms hold the current text.
  enum : std::uint8_t { etatChaine = 0, etatUtf8 = 1, etatLesDeux = 2 };

  String GetChaine(std::int32_t pageDeCode);
  void SetChaine(std::int32_t pageDeCode, const String& texte);
  String GetUtf8();
  void SetUtf8(const String& texteUtf8);
  void SetPageDeCode(std::int32_t pageDeCode);
  // Converts the line breaks of every valid form (kinds of ConvertirRetoursChariot).
  void ConvertirRetoursChariot(std::uint8_t genre);

  std::int32_t PageDeCode() const { return pageDeCode_; }
  std::uint8_t Etat() const { return etat_; }

  // Class conversions. A page without a table here raises EConvertError
  // "La page de code %d n'est pas installée"; an empty text converts to an
  // empty text whatever the page.
  static WideString AnsiVersWide(const String& texte, std::int32_t pageDeCode);
  // Characters the page lacks become "?".
  static String WideVersAnsi(const WideString& texte, std::int32_t pageDeCode);
  static String AnsiVersUtf8(const String& texte, std::int32_t pageDeCode);
  static String Utf8VersAnsi(const String& texteUtf8, std::int32_t pageDeCode);
  // One ASCII byte per code unit, by the best-fit table; "?" when none fits.
  static String WideVersAscii(const WideString& texte);
  // Bytes above 127 give "?".
  static WideString AsciiVersWide(const String& texte);

 protected:
  // The object's conversions, in this order, overridable by descendants that
  // keep another form of text in the code page; here the class conversions.
  virtual WideString ConvertirAnsiVersWide(const String& texte, std::int32_t pageDeCode);
  virtual String ConvertirWideVersAnsi(const WideString& texte, std::int32_t pageDeCode);
  virtual String ConvertirAnsiVersUtf8(const String& texte, std::int32_t pageDeCode);
  virtual String ConvertirUtf8VersAnsi(const String& texteUtf8, std::int32_t pageDeCode);

 private:
  String texte_;
  String utf8_;
  std::int32_t pageDeCode_ = CP_ACP;
  std::uint8_t etat_ = etatLesDeux;
};
