#pragma once
// XML documents and nodes over libxml2. Texts cross as Windows-1252 like the
// rest of the system; a document read from outside is parsed without network
// access and without loading a DTD, and refused when it declares entities
// (reading its texts would expand them).
#include <memory>
#include <vector>

#include "platform/rtl/Chaine.h"
#include "platform/rtl/Exceptions.h"

struct _xmlNode;
struct _xmlDoc;

VR_EXCEPTION(EXmlErreur, Exception);

// A handle on an element of a document; it does not own the element and is
// valid while its document lives.
class TNoeudXml {
 public:
  TNoeudXml() = default;
  explicit TNoeudXml(_xmlNode* noeud) : noeud_(noeud) {}

  bool EstNul() const { return noeud_ == nullptr; }
  String Nom() const;
  TNoeudXml AjouterEnfant(const String& nom);
  void DefinirAttribut(const String& nom, const String& valeur);
  bool AAttribut(const String& nom) const;
  String Attribut(const String& nom) const;  // empty when absent
  // The text of the element: its whole text content.
  String Texte() const;
  void DefinirTexte(const String& texte);
  std::vector<TNoeudXml> Enfants() const;          // element children, in order
  TNoeudXml Enfant(const String& nom) const;       // the first child element of that name
  _xmlNode* Natif() const { return noeud_; }

 private:
  _xmlNode* noeud_ = nullptr;
};

class TDocumentXml {
 public:
  TDocumentXml();
  ~TDocumentXml();
  TDocumentXml(const TDocumentXml&) = delete;
  TDocumentXml& operator=(const TDocumentXml&) = delete;

  // Parses bytes as they came (their declaration names their encoding);
  // raises EXmlErreur on malformed input and on a document that declares
  // entities.
  static std::unique_ptr<TDocumentXml> Analyser(std::string_view octets);
  static std::unique_ptr<TDocumentXml> Charger(const String& nomFichier);

  TNoeudXml Racine() const;
  TNoeudXml CreerRacine(const String& nom);
  // The document's bytes in the given encoding, with its declaration.
  String EnOctets(const String& encodage = "windows-1252", bool indente = true) const;
  // Saved whole or not at all (platform/files): EFCreateError when the file
  // cannot be made or put in place, EWriteError when its bytes cannot be
  // written or synced.
  void Enregistrer(const String& nomFichier, const String& encodage = "windows-1252") const;
  // The elements an XPath expression selects (other node kinds are skipped).
  std::vector<TNoeudXml> Selectionner(const String& expression) const;

 private:
  explicit TDocumentXml(_xmlDoc* doc) : doc_(doc) {}
  _xmlDoc* doc_ = nullptr;
};
