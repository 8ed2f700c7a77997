#pragma once
// The names of the modification commands, for the journal and the traces.
// A name that begins with "CM_" is shown as it stands; a name that begins
// with "SupTraitement" is a translation key and shows its text.
#include <cstdint>
#include <span>

#include "platform/rtl/Chaine.h"

struct TNomCommande {
  std::uint32_t Code;
  const char* Nom;  // "CM_..." or a translation key
};

inline constexpr const char* kPrefixeCleCommande = "SupTraitement";
// A format with one integer placeholder: the unknown code.
inline constexpr const char* kCleCommandeInconnue = "SupTraitementInconnu";

// Every named code, ascending.
std::span<const TNomCommande> NomsCommandes();
// The entry of exactly that code, or null.
const TNomCommande* ChercherNomCommande(std::uint32_t code);
// True for a name that is a translation key rather than a name shown as is.
bool EstCleDeTraduction(const char* nom);

// Clears the text, then sets it to the name of the code.
void NomCommandeModification(std::uint32_t code, String& texte);
// The same, for the journal.
void LibelleCommandeModification(std::uint32_t code, String& texte);
