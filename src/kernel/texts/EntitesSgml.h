#pragma once
// Character entities of SGML text: a table from character code (UTF-16 code
// unit) to entity text with its "&" and ";", searched by value as well, and
// the two rewriting passes between named entities and numeric references.
#include <cstdint>

#include "kernel/objects/ClasseFinalisable.h"
#include "kernel/containers/Associations.h"
#include "platform/rtl/Chaine.h"

class TEntitesSgml : public TAssociationCardinalString {
  // The association classes have no metaclass of their own: the nearest one is the interfaced object's.
  VR_CLASSE_DECLARER(TEntitesSgml, TObjetInterfacable)
  // Holds the four markup entities: &quot; &amp; &lt; &gt;.
  TEntitesSgml();

  // Every named entity replaced by its numeric reference "&#code;"; numeric
  // references are checked and kept. Raises EConvertError on an unterminated
  // entity, an invalid reference or an unknown name (names compare byte by byte).
  String NommeesVersNumeriques(const String& texte) const;
  // Every numeric reference whose code has an entity replaced by it; the others stay.
  String NumeriquesVersNommees(const String& texte) const;
  WideString NumeriquesVersNommees(const WideString& texte) const;

  // The same passes over a table that may be missing: no table reads as the
  // four markup entities alone.
  static String NommeesVersNumeriques(const TEntitesSgml* table, const String& texte);
  static String NumeriquesVersNommees(const TEntitesSgml* table, const String& texte);
  static WideString NumeriquesVersNommees(const TEntitesSgml* table, const WideString& texte);
};

class TEntitesHtml : public TEntitesSgml {
  VR_CLASSE_DECLARER(TEntitesHtml, TEntitesSgml)
  // The 252 character entities of HTML 4.01.
  static TEntitesHtml* CreateParDefaut();
  // The process-wide default table, made on first call and freed at program end.
  static TEntitesHtml* ParDefaut();

 private:
  TEntitesHtml();
};

// Holder of the process-wide default table; its finalisation frees the table.
class TEntitesHtmlParDefaut : public TClasseFinalisable {
  VR_CLASSE(TEntitesHtmlParDefaut, TClasseFinalisable)
  static void Finaliser();
};
