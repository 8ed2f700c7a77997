/*
 * Describes the sub-families table to the generic table module and adds what ties a sub-family to
 * its family. In memory the tie is the family's record number, in the file it is the family's
 * identifier, and the two serialisation hooks translate between them through References. The table
 * buffer is both search key and current record: the search methods write Famille and Nom into it
 * before calling the Xi functions, and ArticleCourant then reads the record the cursor stands on.
 * References must be set before a sub-family can be created or read.
 */
#include "planning/tables/SousFamille.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <utility>

#include "kernel/values/Comparaisons.h"
#include "network/sessions/PileCommandes.h"
#include "planning/base/ContextePlanning.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

enum : std::uint8_t { ChampNom };

// The layouts, by their place in Dispositions: the same bytes, but the two
// older ones rename the answers of the family "CCCA" that the later bases
// name T1, T2 and T3.
enum : std::size_t { DispositionCCCA1, DispositionCCCA2, DispositionCourante };

// CreerArticlesParDefaut creates these names and EstParDefaut recognises them from the same list,
// so a change here affects both.
constexpr std::array<std::string_view, 5> kNomsParDefaut{"T1", "T2", "T3", "A1", "A2"};

TDescriptionTable Construire() {
  using A = TArticleSousFamille;
  TDescriptionTable d;
  d.Nom = "SousFamille";
  d.Module = MC_SousFamille;
  d.Genre = kGenreTableSousFamille;
  d.Extension = ".SFM";
  // Its walks (and so the deletion of every record) go in record-number order.
  d.CleParcours = 0;
  d.TailleArticle = sizeof(A);
  d.NombreCles = 2;
  d.CleIdentifiant = 2;
  d.Champs = {{offsetof(A, Nom), TGenreChamp::ChaineCourte, 13}};
  // Key 1 sorts by family, then by name, so the sub-families of one family lie side by side in
  // name order. AllerANiemeSousFamille and ParcourirSousFamillesDeLaFamille stop at the first
  // record of another family and depend on this.
  d.Cles = {
      {1,
       true,
       {{offsetof(A, Famille), 4, &ComparerCardinaux},
        {offsetof(A, Nom), sizeof(TShortString<13>), &ComparerChainesCourtes}}},
      {2, false, {{offsetof(A, Identifiant), 4, &ComparerEntiers}}},
  };
  // The family's identifier at 0 is the module's (ApresDeserialisation).
  const std::vector<TPlaceFichier> places{{4, ChampNom}};
  // Each entry starts with the first version that uses it, so 2.0.90 takes the second one. The
  // order must match the Disposition enum, with which ApresDeserialisation compares
  // IndiceDisposition.
  d.Dispositions = {
      {{0, 0, 0, 0}, kTailleFormeSousFamille, places},
      {{2, 0, 86, 0}, kTailleFormeSousFamille, places},
      {{2, 0, 91, 0}, kTailleFormeSousFamille, places},
  };
  // The default command must stay first: its right is set below through index 0.
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut},
      {0x0100, TGenreCommande::Creer},
      {0x0200, TGenreCommande::ModifierTout},
      {0x0201, TGenreCommande::ModifierChamp, ChampNom, true},
      {0x0300, TGenreCommande::Supprimer, 0, true},
      {0x0301, TGenreCommande::SupprimerTous},
      {0x0302, TGenreCommande::SupprimerListe},
  };
  // A sub-family asks the right of its family's kind (DroitArticle); the
  // default ones belong to the subjects' family of the CFA.
  d.Commandes[0].Droit = DroitRequis(DF_ModifierMatieres);
  DonnerDroits(d, kDroitParArticle, kDroitParArticle, kDroitParArticle);
  return d;
}

std::string Minuscules(std::string_view texte) {
  std::string s(texte);
  // tolower is undefined for negative values other than EOF, hence the cast for accented
  // characters where char is signed.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

const TDescriptionTable& DescriptionSousFamille() {
  static const TDescriptionTable description = Construire();
  return description;
}

// Builds the record in its file form: family identifier in bytes 0 to 3, name length in byte 4,
// characters from byte 5. "T1" gives 2, 'T', '1' from byte 4 on, and the rest stays 0.
bool TModuleSousFamille::CreerSousFamille(std::string_view nom, TNumeroArticle famille) {
  if (!References) return false;
  std::uint8_t forme[kTailleFormeSousFamille] = {};
  EcrirePetitBoutiste<std::int32_t>(forme, References->IdentifiantFamille(famille).Valeur);
  // A longer name is cut to 13 bytes, the capacity of Nom, which also keeps the copy inside the
  // 20-byte form (5 + 13 = 18).
  const std::size_t n = std::min<std::size_t>(nom.size(), 13);
  forme[4] = std::uint8_t(n);
  std::memcpy(forme + 5, nom.data(), n);
  return CreerDepuisForme(forme);
}

bool TModuleSousFamille::AllerANiemeSousFamille(std::uint32_t n, TNumeroArticle famille) {
  TypeTableXi table = Table();
  if (!table || n == 0) return false;
  auto* a = reinterpret_cast<TArticleSousFamille*>(table);
  a->Famille = famille.Valeur;
  a->Nom = "";
  XiRechercher(table, 1);
  if (StatutXi <= 0 || XiNumeroCourant(table) == 0) return false;
  // For n = 3 this takes two steps. A step into another family ends the loop and the last test
  // then answers False, with the cursor left where the walk stopped.
  for (std::uint32_t i = 1; i < n && ArticleCourant().Famille == famille.Valeur; ++i)
    if (!XiAccederAuSuivant(table, 1)) return false;
  return ArticleCourant().Famille == famille.Valeur;
}

bool TModuleSousFamille::ParcourirSousFamillesDeLaFamille(TNumeroArticle famille, const std::function<bool()>& action,
                                                          bool garderCurseur) {
  TypeTableXi table = Table();
  if (!table || famille.Valeur == 0) return false;
  // The early return comes before this push, so the pop at the end matches it.
  if (garderCurseur) XiEmpilerPosition(table);
  // The first of the family: its number with the smallest name.
  auto* a = reinterpret_cast<TArticleSousFamille*>(table);
  a->Famille = famille.Valeur;
  a->Nom = "";
  bool present = XiRechercher(table, 1) > 0 && XiNumeroCourant(table) != 0 && ArticleCourant().Famille == famille.Valeur;
  bool reponse = false;
  while (present && !reponse) {
    const std::uint32_t courant = XiNumeroCourant(table);
    // The next one is taken first: the action may delete this one.
    const std::uint32_t suivant =
        XiAccederAuSuivant(table, 1) && ArticleCourant().Famille == famille.Valeur ? XiNumeroCourant(table) : 0;
    // Looking for the next one moved the cursor, and the action must find its own sub-family
    // current.
    XiAccederArticle(table, courant);
    reponse = action();
    // The next one is reached by its record number, which still works when the action deleted the
    // sub-family before it. If the action deleted the next one too, the access fails and the walk
    // ends.
    present = !reponse && suivant != 0 && XiAccederArticle(table, suivant);
  }
  if (garderCurseur) XiDepilerPosition(table);
  return reponse;
}

// The tests run before the record is read, as there may be no current one. Names are compared byte
// for byte, so "t1" does not count.
bool TModuleSousFamille::EstParDefaut() {
  if (!Table() || !References || NumeroCourant().Valeur == 0 || !References->ActivationCFA()) return false;
  const TNumeroArticle cfa = References->FamilleCFA();
  if (cfa.Valeur == 0 || ArticleCourant().Famille != cfa.Valeur) return false;
  const std::string_view nom = ArticleCourant().Nom.Vue();
  return std::find(kNomsParDefaut.begin(), kNomsParDefaut.end(), nom) != kNomsParDefaut.end();
}

void TModuleSousFamille::CreerArticlesParDefaut() {
  if (!References || !References->ActivationCFA()) return;
  const TNumeroArticle cfa = References->FamilleCFA();
  if (cfa.Valeur == 0) return;
  for (std::string_view nom : kNomsParDefaut) CreerSousFamille(nom, cfa);
}

// The family is read from the current record, so the sub-family being deleted must still be
// current here.
void TModuleSousFamille::AvantSuppression(TNumeroArticle numero) {
  if (References) References->SupprimerRelationsFamille(TNumeroArticle(ArticleCourant().Famille), numero);
}

// The name must already be in the article, since the renaming reads it from there. An identifier
// that no family has, or References not set, gives family 0 and the answer False.
bool TModuleSousFamille::ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article, TypeGenreModif) const {
  auto* a = reinterpret_cast<TArticleSousFamille*>(article);
  const TNumeroArticle famille =
      References ? References->NumeroFamille(TIdentifiant(LirePetitBoutiste<std::int32_t>(formeFichier)))
                 : TNumeroArticle();
  if (famille.Valeur == 0) return false;
  a->Famille = famille.Valeur;
  // References cannot be null here: without it the family would be 0 and the method would have
  // answered already.
  if (IndiceDisposition() == DispositionCourante || References->NomFamille(famille) != "CCCA") return true;
  static constexpr std::pair<std::string_view, std::string_view> kCCCA1[] = {{"oui", "T1"}, {"non", "T2"}};
  static constexpr std::pair<std::string_view, std::string_view> kCCCA2[] = {
      {"faf (a1)", "T1"}, {"activ. 2 (a2)", "T2"}, {"autre (a3)", "T3"}};
  // The comparison uses a lower-case copy: "OUI" from the first layout becomes "T1", and writing
  // a->Nom in the loop cannot make a second pair match.
  const std::string nom = Minuscules(a->Nom.Vue());
  using TRenommages = std::span<const std::pair<std::string_view, std::string_view>>;
  const TRenommages renommages = IndiceDisposition() == DispositionCCCA1 ? TRenommages(kCCCA1) : TRenommages(kCCCA2);
  for (const auto& [ancien, nouveau] : renommages)
    if (nom == ancien) a->Nom = nouveau;
  return true;
}

// The reverse of ApresDeserialisation. It fills bytes 0 to 3, which the list of places leaves out.
bool TModuleSousFamille::ApresSerialisation(const std::uint8_t* article, std::uint8_t* formeFichier, TypeGenreModif) const {
  const auto* a = reinterpret_cast<const TArticleSousFamille*>(article);
  const TIdentifiant famille = References ? References->IdentifiantFamille(TNumeroArticle(a->Famille)) : TIdentifiant();
  EcrirePetitBoutiste<std::int32_t>(formeFichier, famille.Valeur);
  return true;
}

bool TModuleSousFamille::DroitArticle(const TLigneCommande&, const TypeDroitsFonctionnels& droits,
                                      const std::uint8_t* article) const {
  if (!References) return false;
  const auto* a = reinterpret_cast<const TArticleSousFamille*>(article);
  return DroitSurFamille(droits, References->GenreFamille(TNumeroArticle(a->Famille)));
}

// The context owns the module. The reference taken before the move stays valid, because only the
// pointer changes hands.
TModuleSousFamille& InstallerModuleSousFamille(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleSousFamille>(contexte);
  TModuleSousFamille& sousFamilles = *module;
  contexte.Modules[kGenreTableSousFamille] = std::move(module);
  sousFamilles.EnregistrerExecuteur();
  return sousFamilles;
}

TModuleSousFamille* ModuleSousFamille() {
  return ModulePlanning<TModuleSousFamille>(kGenreTableSousFamille);
}
