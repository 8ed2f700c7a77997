/*
 * Opens and writes the XML documents of the model and turns its elements into typed values. A
 * typed read goes through LireValeur, which finds the child with ChercherNoeud and checks its type
 * before handing over the text that LireEntier or LireDomaine then converts. The boolean results
 * are inverted: true means that the element was not found. Outputs are reset even on failure, so a
 * caller never keeps an earlier value.
 */
#include "planning/base/ModeleXml.h"

#include <charconv>
#include <cstdio>

#include "kernel/texts/ConversionsTexte.h"

// Only a text of no characters counts as empty; one made of blanks goes to the parser.
std::unique_ptr<TDocumentXml> TXmlDonnees::OuvrirDocument(std::string_view texte, bool creer) {
  if (!texte.empty()) return TDocumentXml::Analyser(texte);
  if (!creer) return nullptr;
  return std::make_unique<TDocumentXml>();
}

String TXmlDonnees::TexteDocument(const TDocumentXml& document) { return document.EnOctets("iso-8859-1"); }

bool TXmlDonnees::ElementRacine(const TDocumentXml& document, TNoeudXml& element) {
  element = document.Racine();
  return element.EstNul();
}

bool TXmlDonnees::ChercherNoeud(const TNoeudXml& noeud, std::string_view nom, TNoeudXml& resultat) {
  resultat = nom.empty() ? noeud : noeud.Enfant(String(nom));
  return resultat.EstNul();
}

bool TXmlDonnees::LireAttribut(const TNoeudXml& noeud, std::string_view enfant, std::string_view attribut,
                               String& valeur) {
  valeur.clear();
  TNoeudXml cible;
  if (ChercherNoeud(noeud, enfant, cible)) return true;
  valeur = cible.Attribut(String(attribut));
  return false;
}

bool TXmlDonneesModeleProduit::LireAttributEntier(const TNoeudXml& noeud, std::string_view attribut,
                                                  std::string_view enfant, std::int32_t& valeur) {
  valeur = 0;
  String texte;
  if (LireAttribut(noeud, enfant, attribut, texte)) return true;
  valeur = ChaineEnEntierSur(texte);
  return false;
}

bool TXmlDonneesModeleProduit::LireGenre(const TNoeudXml& noeud, std::string_view enfant, std::int32_t& genre) {
  return LireAttributEntier(noeud, "G", enfant, genre);
}

bool TXmlDonneesModeleProduit::LireType(const TNoeudXml& noeud, std::string_view enfant, std::uint8_t& type) {
  std::int32_t valeur = 0;
  const bool echec = LireAttributEntier(noeud, "T", enfant, valeur);
  type = std::uint8_t(valeur);
  return echec;
}

bool TXmlDonneesModeleProduit::LireValeur(const TNoeudXml& noeud, std::string_view enfant, std::uint8_t type,
                                          String& valeur) {
  valeur.clear();
  TNoeudXml cible;
  if (ChercherNoeud(noeud, enfant, cible)) return true;
  // The child is already found, so the empty name makes this read the "T" of that element itself
  // rather than look for a grandchild.
  std::int32_t lu = 0;
  // A "T" that is no number, or another type: the value is empty.
  if (LireAttributEntier(cible, "T", {}, lu) || lu != type) return false;
  valeur = ConvertirRetoursChariot(cible.Texte(), RC_CRLF);
  return false;
}

bool TXmlDonneesModeleProduit::LireEntier(const TNoeudXml& noeud, std::string_view enfant, std::int32_t& valeur) {
  String texte;
  const bool echec = LireValeur(noeud, enfant, TV_Entier, texte);
  // An element of another type leaves the text empty without failure, and the conversion then
  // gives 0; the result alone tells an absent element from such a 0.
  valeur = echec ? 0 : ChaineEnEntierSur(texte);
  return echec;
}

bool TXmlDonneesModeleProduit::LireTexte(const TNoeudXml& noeud, std::string_view enfant, String& valeur) {
  return LireValeur(noeud, enfant, TV_Texte, valeur);
}

bool TXmlDonneesModeleProduit::LireDomaine(const TNoeudXml& noeud, std::string_view enfant,
                                           TypeDomaineHebdomadaire& valeur) {
  String texte;
  const bool echec = LireValeur(noeud, enfant, TV_Semaines, texte);
  valeur = echec ? TypeDomaineHebdomadaire::Vide() : BitsEnDomaine(texte);
  return echec;
}

TypeDomaineHebdomadaire BitsEnDomaine(std::string_view texte) {
  TypeDomaineHebdomadaire d = TypeDomaineHebdomadaire::Vide();
  // The text counts from 0 and the weeks from 1: "0110" gives weeks 2 and 3, and any character but
  // "1" leaves its week out.
  for (int semaine = 1; semaine <= 52 && std::size_t(semaine) <= texte.size(); ++semaine)
    if (texte[std::size_t(semaine) - 1] == '1') d.Inclure(semaine);
  return d;
}

std::int32_t ChaineEnEntierSur(std::string_view texte) {
  std::size_t debut = 0;
  // from_chars takes a minus sign only.
  if (!texte.empty() && texte[0] == '+') debut = 1;
  if (debut == texte.size()) return 0;
  // Once the plus is skipped, from_chars would accept the minus that follows and read "+-5" as -5.
  if (debut == 1 && texte.size() > 1 && texte[1] == '-') return 0;
  std::int32_t valeur = 0;
  const auto [fin, erreur] = std::from_chars(texte.data() + debut, texte.data() + texte.size(), valeur, 10);
  // The number must reach the end of the text: "12a" stops at the "a" and gives 0, as does
  // "3000000000", which overflows 32 bits.
  if (erreur != std::errc() || fin != texte.data() + texte.size()) return 0;
  return valeur;
}

String TMethodesConversionGraphique::CouleurEnHtml(std::uint32_t couleur) {
  // The hexadecimal text reads blue, green, red for a plain colour.
  char hex[16];
  std::snprintf(hex, sizeof hex, "%06X", unsigned(couleur));
  const String h(hex);
  // The pairs are taken from the right-hand end of six digits: 0x00FF8000 prints as "FF8000" and
  // becomes "#0080FF". The positions hold only while the top byte is zero, since a larger value
  // prints more digits.
  return "#" + h.substr(4, 2) + h.substr(2, 2) + h.substr(0, 2);
}
