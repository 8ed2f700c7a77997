#pragma once
// The product's model of typed values as XML: a value is an element named
// after it, its attribute "T" the type code in decimal, its text the value
// in the text form of its type; an attribute "G" tells apart elements of the
// same name (a rank). The web front ends send their entries in this model,
// and the publication settings keep the same types.
//
// Reading never raises: an absent element answers the failure flag (True)
// with the empty value; a wrong type, an absent attribute or a text that is
// no number give the empty value without failure. Only the opening of a
// malformed text raises (EXmlErreur), without network, DTD or entities.
#include <cstdint>
#include <memory>
#include <string_view>

#include "kernel/values/DomaineHebdomadaire.h"
#include "platform/rtl/Chaine.h"
#include "platform/xml/DocumentXml.h"

// The value types of the model (one byte, the same codes in the publication
// table and in XML).
enum : std::uint8_t {
  TV_Noeud = 0,
  TV_Entier = 1,
  TV_Booleen = 2,
  TV_Texte = 3,
  TV_Couleur = 4,
  TV_Semaines = 8,
  TV_CleTraduction = 9,
};

// The declaration every new document begins with.
inline constexpr std::string_view kDeclarationXmlModele = "version=\"1.0\" encoding=\"iso-8859-1\"";

class TXmlDonnees {
 public:
  TXmlDonnees() = delete;
  // A non-empty text parsed (EXmlErreur when malformed); an empty one with
  // `creer` gives a new document holding only the declaration, without it
  // nothing (null).
  static std::unique_ptr<TDocumentXml> OuvrirDocument(std::string_view texte, bool creer);
  // The document's bytes, the model's declaration first.
  static String TexteDocument(const TDocumentXml& document);
  static bool ElementRacine(const TDocumentXml& document, TNoeudXml& element);
  // The first child element of that name; the node itself for an empty name.
  static bool ChercherNoeud(const TNoeudXml& noeud, std::string_view nom, TNoeudXml& resultat);
  // The attribute of that child (of the node itself for an empty name); an
  // absent attribute is empty without failure.
  static bool LireAttribut(const TNoeudXml& noeud, std::string_view enfant, std::string_view attribut,
                           String& valeur);
};

class TXmlDonneesModeleProduit : public TXmlDonnees {
 public:
  static bool LireAttributEntier(const TNoeudXml& noeud, std::string_view attribut, std::string_view enfant,
                                 std::int32_t& valeur);
  // The rank "G" and the type "T".
  static bool LireGenre(const TNoeudXml& noeud, std::string_view enfant, std::int32_t& genre);
  static bool LireType(const TNoeudXml& noeud, std::string_view enfant, std::uint8_t& type);
  // The child's text when its "T" is the type expected (else empty, no
  // failure), every line break made CR LF.
  static bool LireValeur(const TNoeudXml& noeud, std::string_view enfant, std::uint8_t type, String& valeur);
  static bool LireEntier(const TNoeudXml& noeud, std::string_view enfant, std::int32_t& valeur);
  static bool LireTexte(const TNoeudXml& noeud, std::string_view enfant, String& valeur);
  static bool LireDomaine(const TNoeudXml& noeud, std::string_view enfant, TypeDomaineHebdomadaire& valeur);
};

// Week n (1 to 52) a member when character n is "1"; a shorter text lacks
// the weeks past its end, characters past the 52nd are ignored.
TypeDomaineHebdomadaire BitsEnDomaine(std::string_view texte);
// The decimal integer of the text (an optional sign, then digits, within
// 32 bits); 0 for anything else.
std::int32_t ChaineEnEntierSur(std::string_view texte);

class TMethodesConversionGraphique {
 public:
  TMethodesConversionGraphique() = delete;
  // A colour laid out 0x00BBGGRR as "#RRGGBB", upper case.
  static String CouleurEnHtml(std::uint32_t couleur);
};
