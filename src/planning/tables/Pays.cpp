/*
 * Describes the countries table to the common table module and adds the little that is particular
 * to it. The description, built once, gives the layout of a record, its keys, its file form and
 * its commands, and the inherited operations work from it. Creation packs its three texts into
 * that same file form and hands it to the common path. Deletion first has the students and places
 * replace the country. Installation puts the module in the context, where ModulePays looks it up.
 */
#include "planning/tables/Pays.h"

#include <cstring>

#include "kernel/values/Comparaisons.h"
#include "planning/base/ContextePlanning.h"

namespace {

enum : std::uint8_t { ChampCode, ChampNom, ChampNationalite };

TDescriptionTable Construire() {
  TDescriptionTable d;
  d.Nom = "Pays";
  d.Module = MC_Pays;
  d.Genre = kGenreTablePays;
  d.Extension = ".PAY";
  d.TailleArticle = sizeof(TArticlePays);
  d.NombreCles = 4;
  d.CleIdentifiant = 1;
  d.Champs = {
      {offsetof(TArticlePays, Code), TGenreChamp::ChaineCourte, 3},
      {offsetof(TArticlePays, Nom), TGenreChamp::ChaineCourte, 30},
      {offsetof(TArticlePays, Nationalite), TGenreChamp::ChaineCourte, 30},
  };
  d.Cles = {
      {1, false, {{offsetof(TArticlePays, Identifiant), 4, &ComparerEntiers}}},
      {2, false, {{offsetof(TArticlePays, Code), sizeof(TShortString<3>), &ComparerChainesCourtes}}},
      {3, true, {{offsetof(TArticlePays, Nom), sizeof(TShortString<30>), &ComparerChainesCourtes}}},
      {4, true, {{offsetof(TArticlePays, Nationalite), sizeof(TShortString<30>), &ComparerChainesCourtes}}},
  };
  // The same form for every base version.
  d.Dispositions = {{{0, 0, 0, 0}, kTailleFormePays, {{0, ChampCode}, {4, ChampNom}, {35, ChampNationalite}}}};
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut},
      {0x0100, TGenreCommande::Creer},
      {0x0200, TGenreCommande::ModifierTout},
      {0x0201, TGenreCommande::ModifierChamp, ChampCode},
      {0x0202, TGenreCommande::ModifierChamp, ChampNom, true},
      {0x0203, TGenreCommande::ModifierChamp, ChampNationalite},
      {0x0300, TGenreCommande::Supprimer, 0, true},
      {0x0301, TGenreCommande::SupprimerTous},
  };
  // The students' countries: the right to modify students.
  const TDroitCommande eleves = DroitRequis(DF_ModifierEtudiants);
  DonnerDroits(d, eleves, eleves, eleves);
  return d;
}

// Writes a length byte, then the characters, cutting what exceeds the capacity; the destination
// needs capacity + 1 bytes. Bytes after a shorter text are left alone, so the caller clears the
// form first.
void EcrireChaine(std::uint8_t* destination, std::string_view texte, std::size_t capacite) {
  const std::size_t n = std::min(texte.size(), capacite);
  destination[0] = std::uint8_t(n);
  std::memcpy(destination + 1, texte.data(), n);
}

}  // namespace

const TDescriptionTable& DescriptionPays() {
  static const TDescriptionTable description = Construire();
  return description;
}

bool TModulePays::CreerPays(std::string_view nom, std::string_view nationalite, std::string_view code) {
  std::uint8_t forme[kTailleFormePays] = {};
  // Each offset follows from the one before: 0 + 1 + 3 = 4, 4 + 1 + 30 = 35, and 35 + 31 = 66, the
  // size of the form.
  EcrireChaine(forme + 0, code, 3);
  EcrireChaine(forme + 4, nom, 30);
  EcrireChaine(forme + 35, nationalite, 30);
  return CreerDepuisForme(forme);
}

// While References is null, the deletion changes no student or place.
void TModulePays::AvantSuppression(TNumeroArticle numero) {
  if (!References) return;
  References->RemplacerPaysDesEleves(numero, NumeroParDefaut());
  References->RemplacerPaysDesLieux(numero, NumeroParDefaut());
}

TModulePays& InstallerModulePays(TContextePlanning& contexte) {
  auto module = std::make_unique<TModulePays>(contexte);
  TModulePays& pays = *module;
  contexte.Modules[kGenreTablePays] = std::move(module);
  pays.EnregistrerExecuteur();
  return pays;
}

TModulePays* ModulePays() {
  return ModulePlanning<TModulePays>(kGenreTablePays);
}
