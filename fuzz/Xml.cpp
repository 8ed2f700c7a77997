// XML documents from outside: parsed, walked, written in both encodings and
// parsed again. A written document must parse, and write the same bytes
// again.
#include <cstdint>
#include <string_view>

#include "Commun.h"
#include "platform/xml/DocumentXml.h"

namespace {

void Parcourir(const TNoeudXml& noeud, int profondeur) {
  if (noeud.EstNul() || profondeur > 64) return;
  const String nom = noeud.Nom();
  noeud.AAttribut(nom);
  noeud.Attribut("cle");
  noeud.Texte();
  noeud.Enfant(nom);
  for (const TNoeudXml& enfant : noeud.Enfants()) Parcourir(enfant, profondeur + 1);
}

void Reecrire(const TDocumentXml& document, const String& encodage) {
  String ecrit;
  try {
    ecrit = document.EnOctets(encodage, false);
  } catch (const EXmlErreur&) {
    // Only a name that Windows-1252 lacks is refused, and only in that encoding.
    if (encodage != "windows-1252") fuzz::Echec("a document read does not write");
    return;
  }
  std::unique_ptr<TDocumentXml> relu;
  try {
    relu = TDocumentXml::Analyser(ecrit);
  } catch (const EXmlErreur&) {
    fuzz::Echec("a written document does not parse");
  }
  if (relu->EnOctets(encodage, false) != ecrit) fuzz::Echec("a document read back writes other bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  std::unique_ptr<TDocumentXml> document;
  try {
    document = TDocumentXml::Analyser(std::string_view(reinterpret_cast<const char*>(donnees), taille));
  } catch (const EXmlErreur&) {
    return 0;
  }
  Parcourir(document->Racine(), 0);
  document->Selectionner("//chaine[@cle]");
  Reecrire(*document, "windows-1252");
  Reecrire(*document, "UTF-8");
  return 0;
}
