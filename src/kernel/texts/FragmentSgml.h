#pragma once
// SGML text: the code-page form holds the escaped text, with the characters
// that the code page lacks written as entities; the wide and UTF-8 forms hold
// the real characters, markup characters still escaped.
#include "kernel/texts/ChaineUnicode.h"
#include "kernel/texts/EntitesSgml.h"

class TFragmentSgml : public TChaineUnicode {
  VR_CLASSE(TFragmentSgml, TChaineUnicode)
  // The table is not owned and must outlive the fragment; without one, the
  // four markup entities alone are known.
  explicit TFragmentSgml(const TEntitesSgml* entites) : entites_(entites) {}

  // The UTF-8 text with the four markup entities turned back into characters.
  String TexteBrut();
  // TexteBrut in the code page; characters the page lacks become "?".
  String TexteDansPageDeCode(std::int32_t pageDeCode);

  const TEntitesSgml* Entites() const { return entites_; }

 protected:
  WideString ConvertirAnsiVersWide(const String& texte, std::int32_t pageDeCode) override;
  String ConvertirWideVersAnsi(const WideString& texte, std::int32_t pageDeCode) override;
  String ConvertirAnsiVersUtf8(const String& texte, std::int32_t pageDeCode) override;
  String ConvertirUtf8VersAnsi(const String& texteUtf8, std::int32_t pageDeCode) override;

 private:
  const TEntitesSgml* entites_ = nullptr;
};

// A text node: its text is escaped when it is set.
class TNoeudTexteSgml : public TFragmentSgml {
  VR_CLASSE(TNoeudTexteSgml, TFragmentSgml)
  TNoeudTexteSgml(const TEntitesSgml* entites, bool echapperGuillemets)
      : TFragmentSgml(entites), echapperGuillemets_(echapperGuillemets) {}

  // Stores the escaped text in the code page.
  void SetTexte(std::int32_t pageDeCode, const String& texte);
  bool EchapperGuillemets() const { return echapperGuillemets_; }

  // "&" first, then "<" and ">", and the double quote when asked.
  static String EchapperTexte(const String& texte, bool echapperGuillemets);

 private:
  bool echapperGuillemets_ = false;
};
