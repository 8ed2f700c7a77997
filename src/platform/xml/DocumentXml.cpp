#include "platform/xml/DocumentXml.h"

#include <strings.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <cstring>

#include "platform/files/AccesFichiers.h"
#include "platform/rtl/Flux.h"

namespace {

const xmlChar* X(const String& utf8) { return reinterpret_cast<const xmlChar*>(utf8.c_str()); }

String Utf8(const String& texte) { return Cp1252VersUtf8(texte); }

String Depuis(const xmlChar* texte) {
  return texte ? Utf8VersCp1252(reinterpret_cast<const char*>(texte)) : String();
}

// Parsing never reaches the network and loads no DTD.
constexpr int kOptionsAnalyse = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// No parser option keeps declared entities from being expanded: without
// XML_PARSE_NOENT the tree keeps the references, but reading a text or an
// attribute expands them, nested ones included. So a document that declares
// an entity is refused at the declaration, before anything is expanded.
void RefuserEntite(void* contexte, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
  xmlStopParser(static_cast<xmlParserCtxt*>(contexte));
}
void RefuserEntiteNonAnalysee(void* contexte, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*) {
  xmlStopParser(static_cast<xmlParserCtxt*>(contexte));
}

}  // namespace

String TNoeudXml::Nom() const { return noeud_ ? Depuis(noeud_->name) : String(); }

TNoeudXml TNoeudXml::AjouterEnfant(const String& nom) {
  return TNoeudXml(xmlNewChild(noeud_, nullptr, X(Utf8(nom)), nullptr));
}

void TNoeudXml::DefinirAttribut(const String& nom, const String& valeur) {
  xmlSetProp(noeud_, X(Utf8(nom)), X(Utf8(valeur)));
}

bool TNoeudXml::AAttribut(const String& nom) const {
  return noeud_ && xmlHasProp(noeud_, X(Utf8(nom))) != nullptr;
}

String TNoeudXml::Attribut(const String& nom) const {
  if (!noeud_) return String();
  xmlChar* valeur = xmlGetProp(noeud_, X(Utf8(nom)));
  String r = Depuis(valeur);
  xmlFree(valeur);
  return r;
}

String TNoeudXml::Texte() const {
  if (!noeud_) return String();
  xmlChar* contenu = xmlNodeGetContent(noeud_);
  String r = Depuis(contenu);
  xmlFree(contenu);
  return r;
}

void TNoeudXml::DefinirTexte(const String& texte) {
  // Escapes the markup characters, so that any text stays text.
  xmlChar* echappe = xmlEncodeSpecialChars(noeud_->doc, X(Utf8(texte)));
  xmlNodeSetContent(noeud_, echappe);
  xmlFree(echappe);
}

std::vector<TNoeudXml> TNoeudXml::Enfants() const {
  std::vector<TNoeudXml> r;
  if (!noeud_) return r;
  for (xmlNode* n = noeud_->children; n; n = n->next)
    if (n->type == XML_ELEMENT_NODE) r.emplace_back(n);
  return r;
}

TNoeudXml TNoeudXml::Enfant(const String& nom) const {
  if (!noeud_) return {};
  String utf8 = Utf8(nom);
  for (xmlNode* n = noeud_->children; n; n = n->next)
    if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, X(utf8))) return TNoeudXml(n);
  return {};
}

TDocumentXml::TDocumentXml() : doc_(xmlNewDoc(X("1.0"))) {}

TDocumentXml::~TDocumentXml() {
  if (doc_) xmlFreeDoc(doc_);
}

std::unique_ptr<TDocumentXml> TDocumentXml::Analyser(std::string_view octets) {
  if (octets.size() > std::size_t(INT32_MAX)) throw EXmlErreur("Document XML trop grand");
  std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxt*)> contexte(xmlNewParserCtxt(), xmlFreeParserCtxt);
  if (!contexte) throw EXmlErreur("Analyseur XML indisponible");
  contexte->sax->entityDecl = RefuserEntite;
  contexte->sax->unparsedEntityDecl = RefuserEntiteNonAnalysee;
  xmlDoc* doc = xmlCtxtReadMemory(contexte.get(), octets.data(), int(octets.size()), nullptr, nullptr, kOptionsAnalyse);
  // Only our refusal stops the parser; a stopped parse may still hand back
  // the part it read.
  if (contexte->errNo == XML_ERR_USER_STOP) {
    if (doc) xmlFreeDoc(doc);
    throw EXmlErreur("Document XML refusé : il déclare des entités"_cp);
  }
  if (!doc) {
    const xmlError* erreur = xmlCtxtGetLastError(contexte.get());
    throw EXmlErreur("Document XML invalide" +
                     (erreur && erreur->message ? " : " + Trim(Utf8VersCp1252(erreur->message)) : String()));
  }
  return std::unique_ptr<TDocumentXml>(new TDocumentXml(doc));
}

std::unique_ptr<TDocumentXml> TDocumentXml::Charger(const String& nomFichier) {
  TMemoryStream flux;
  flux.LoadFromFile(nomFichier);
  return Analyser(std::string_view(reinterpret_cast<const char*>(flux.Memory()), std::size_t(flux.Size())));
}

TNoeudXml TDocumentXml::Racine() const { return TNoeudXml(xmlDocGetRootElement(doc_)); }

TNoeudXml TDocumentXml::CreerRacine(const String& nom) {
  xmlNode* racine = xmlNewDocNode(doc_, nullptr, X(Utf8(nom)), nullptr);
  xmlNode* ancienne = xmlDocSetRootElement(doc_, racine);
  if (ancienne) xmlFreeNode(ancienne);
  return TNoeudXml(racine);
}

namespace {

// libxml2 writes a character its output encoding lacks as a reference, which
// is no longer a name when it stands in one: such a document would not parse.
// Names are checked for the encoding of the house; texts and attribute values
// take references legitimately.
const xmlChar* NomHorsDe1252(const xmlNode* noeud) {
  auto representable = [](const xmlChar* nom) {
    const std::string_view utf8(reinterpret_cast<const char*>(nom));
    return Cp1252VersUtf8(Utf8VersCp1252(utf8, '\0')) == utf8;
  };
  for (; noeud; noeud = noeud->next) {
    if (noeud->type != XML_ELEMENT_NODE) continue;
    if (!representable(noeud->name)) return noeud->name;
    for (const xmlAttr* a = noeud->properties; a; a = a->next)
      if (!representable(a->name)) return a->name;
    if (const xmlChar* nom = NomHorsDe1252(noeud->children)) return nom;
  }
  return nullptr;
}

}  // namespace

String TDocumentXml::EnOctets(const String& encodage, bool indente) const {
  if (strcasecmp(encodage.c_str(), "windows-1252") == 0)
    if (const xmlChar* nom = NomHorsDe1252(xmlDocGetRootElement(doc_)))
      throw EXmlErreur("Nom XML hors de l'encodage windows-1252 : " +
                       Utf8VersCp1252(reinterpret_cast<const char*>(nom)));
  xmlChar* tampon = nullptr;
  int taille = 0;
  xmlDocDumpFormatMemoryEnc(doc_, &tampon, &taille, encodage.c_str(), indente ? 1 : 0);
  if (!tampon) throw EXmlErreur("Encodage XML inconnu : " + encodage);
  // libxml2's encoder has written a long name of characters the page holds
  // cut in the middle of a character, and said nothing: what is written in
  // another encoding than UTF-8 is read back once, and refused rather than
  // written when it does not parse.
  if (strcasecmp(encodage.c_str(), "UTF-8") != 0) {
    xmlDoc* relu = xmlReadMemory(reinterpret_cast<const char*>(tampon), taille, nullptr, nullptr, kOptionsAnalyse);
    if (!relu) {
      xmlFree(tampon);
      throw EXmlErreur("Document XML impossible à écrire en "_cp + encodage);
    }
    xmlFreeDoc(relu);
  }
  String r(reinterpret_cast<const char*>(tampon), std::size_t(taille));
  xmlFree(tampon);
  return r;
}

void TDocumentXml::Enregistrer(const String& nomFichier, const String& encodage) const {
  fichiers::TEchecEnregistrement echec;
  if (fichiers::EnregistrerAtomiquement(nomFichier, EnOctets(encodage), 0644, &echec)) return;
  // Reported as a file stream reports the same failures.
  const String raison = std::strerror(echec.Erreur);
  switch (echec.Etape) {
    case fichiers::TEtape::Ouverture:
    case fichiers::TEtape::Renommage:
      throw EFCreateError("Impossible de créer le fichier \""_cp + nomFichier + "\". " + raison);
    default:
      throw EWriteError("Erreur d'écriture du flux"_cp + " : " + nomFichier + ". " + raison);
  }
}

std::vector<TNoeudXml> TDocumentXml::Selectionner(const String& expression) const {
  std::vector<TNoeudXml> r;
  xmlXPathContext* contexte = xmlXPathNewContext(doc_);
  if (!contexte) return r;
  contexte->error = [](void*, xmlError*) {};  // a bad expression is reported by the exception
  xmlXPathObject* resultat = xmlXPathEvalExpression(X(Utf8(expression)), contexte);
  if (!resultat) {
    xmlXPathFreeContext(contexte);
    throw EXmlErreur("Expression XPath invalide : " + expression);
  }
  if (resultat->nodesetval)
    for (int i = 0; i < resultat->nodesetval->nodeNr; ++i) {
      xmlNode* n = resultat->nodesetval->nodeTab[i];
      if (n->type == XML_ELEMENT_NODE) r.emplace_back(n);
    }
  xmlXPathFreeObject(resultat);
  xmlXPathFreeContext(contexte);
  return r;
}
