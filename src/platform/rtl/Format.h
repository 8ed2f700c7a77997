#pragma once
// Text formatting by a format string and a list of arguments:
//   %[index:][-][width][.precision]type, with * for index-free width or
//   precision taken from the arguments, and types d u x e f g n m p s.
// Hexadecimal digits are upper case; a bad format or a mismatched argument
// raises EConvertError, and so does a width or precision above 1000.
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/rtl/Chaine.h"

class TVarRec {
 public:
  enum class Genre { Entier, Entier64, Flottant, Chaine, Pointeur };
  TVarRec(int v) : genre_(Genre::Entier), entier_(v) {}
  TVarRec(unsigned v) : genre_(Genre::Entier64), entier_(std::int64_t(v)) {}
  TVarRec(long v) : genre_(Genre::Entier64), entier_(v) {}
  TVarRec(long long v) : genre_(Genre::Entier64), entier_(v) {}
  TVarRec(unsigned long v) : genre_(Genre::Entier64), entier_(std::int64_t(v)) {}
  TVarRec(unsigned long long v) : genre_(Genre::Entier64), entier_(std::int64_t(v)) {}
  TVarRec(double v) : genre_(Genre::Flottant), flottant_(v) {}
  TVarRec(char c) : genre_(Genre::Chaine), car_(c) { chaine_ = std::string_view(&car_, 1); }
  TVarRec(const char* s) : genre_(Genre::Chaine), chaine_(s ? s : "") {}
  TVarRec(std::string_view s) : genre_(Genre::Chaine), chaine_(s) {}
  TVarRec(const String& s) : genre_(Genre::Chaine), chaine_(s) {}
  TVarRec(const void* p) : genre_(Genre::Pointeur), pointeur_(p) {}
  TVarRec& operator=(const TVarRec&) = delete;
  TVarRec(const TVarRec& o) : genre_(o.genre_), entier_(o.entier_), flottant_(o.flottant_),
      chaine_(o.chaine_), pointeur_(o.pointeur_), car_(o.car_) {
    if (o.chaine_.data() == &o.car_) chaine_ = std::string_view(&car_, 1);
  }

  Genre genre() const { return genre_; }
  std::int64_t entier() const { return entier_; }
  double flottant() const { return flottant_; }
  std::string_view chaine() const { return chaine_; }
  const void* pointeur() const { return pointeur_; }

 private:
  Genre genre_;
  std::int64_t entier_ = 0;
  double flottant_ = 0;
  std::string_view chaine_;
  const void* pointeur_ = nullptr;
  char car_ = 0;
};

struct TFormatSettings {
  char DecimalSeparator = ',';
  char ThousandSeparator = '\xA0';
  String CurrencyString = "\x80";  // the euro sign in Windows-1252
};

// The program's settings; a conversion that needs other separators passes its own.
TFormatSettings& FormatSettings();

String Format(std::string_view format, std::initializer_list<TVarRec> arguments);
String Format(std::string_view format, std::initializer_list<TVarRec> arguments,
              const TFormatSettings& reglages);
