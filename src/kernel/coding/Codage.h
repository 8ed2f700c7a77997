#pragma once
// Logins and passwords kept only in coded form: a four-character header in
// clear keys the cipher of the rest. Decoding needs no key, so a coded value is
// clear text to anyone who has the program: never trace, log or show one, and
// keep the files that hold them readable by their owner alone.
#include <cstdint>

#include "kernel/objects/CustomSerializable.h"
#include "platform/rtl/Exceptions.h"

class TErreur;

// Raised when a clear value does not fit the coded form and no result can be
// answered (a constructor, the class-level coding). A value is never cut: a
// cut password would lock its user out without a word.
VR_EXCEPTION(ECodageTropLong, Exception);

class TCustomCodage : public TCustomSerializable, public IComparable {
  VR_CLASSE_DECLARER(TCustomCodage, TCustomSerializable)
  explicit TCustomCodage(TVierge v) : TCustomSerializable(v) {}
  // Codes the value with the default key; ECodageTropLong when it is longer
  // than Longueur().
  explicit TCustomCodage(const String& valeur);

  // Class-level operations, called on any instance (a blank one will do).
  virtual std::int32_t Longueur() const { return 12; }
  virtual String CleParDefaut() const;
  // A new coded text of Longueur() + 4 characters, different at each instant
  // (an empty login gives one less: the day numbers that fill the body after
  // the value count 30 digits until the year 2173).
  virtual String Coder(const String& valeur, const String& cle) const;
  virtual String Decoder(const String& code) const;

  // Nothing when the value fits the coded form; otherwise an error result
  // (temporary) naming the capacity.
  TErreur* ControlerValeur(const String& valeur) const;

  String GetValeur() const { return Decoder(code_); }
  // Codes the value anew; a value longer than Longueur() answers the error of
  // ControlerValeur and leaves the coded value as it was.
  TErreur* SetValeur(const String& valeur);
  const String& Code() const { return code_; }
  void SetCode(const String& code) {
    if (code != code_) code_ = code;
  }
  // The coded text kept in a fixed character field of an older record layout.
  static String CodeDepuisTampon(const char* tampon, std::size_t taille) { return String(tampon, taille); }

  void Ecrire(IFormatter& formatter, const TClass* mode) override;
  void Lire(IFormatter& formatter, const TClass* mode) override;
  // The clear values compared as texts, with case.
  std::int8_t Comparer(TObject* autre, std::intptr_t opaque) override;

 protected:
  String code_;
};

class TMotDePasse : public TCustomCodage {
  VR_CLASSE(TMotDePasse, TCustomCodage)
  explicit TMotDePasse(const String& valeur) : TCustomCodage(valeur) {}
};

class TLogin : public TCustomCodage {
  VR_CLASSE(TLogin, TCustomCodage)
  explicit TLogin(const String& valeur);
  std::int32_t Longueur() const override { return 32; }
  String CleParDefaut() const override;
};

// The module of the coded values: takes the keys from the environment, starts
// the process-wide generator and registers the class by name.
void InitialiserCodage();
