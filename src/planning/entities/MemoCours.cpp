/*
 * Keeps the memo table of a planning: its description (fields, keys, file form, commands), the
 * moves of its cursor, and the creation, change, deletion and reading of memo texts. The table's
 * record buffer is shared by these routines: a move loads it, a write starts from it, and a search
 * takes its key from it. Commands arrive in ExecuterAutreCommande, which finds the memo by
 * identifier and hands over to the routine that works on the current memo. The courses reach the
 * same table through CreerMemo, IdentifiantMemo and NumeroMemo, once InstallerModuleMemoCours has
 * plugged the module into theirs.
 */
#include "planning/entities/MemoCours.h"

#include <cstring>

#include "kernel/values/Comparaisons.h"
#include "network/sessions/PileCommandes.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/LecteurParametres.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

using M = TArticleMemoCours;

// The values follow the order of d.Champs below, and the file layout pairs them with its offsets 4
// and 8; a field moved in one place must move in the other.
enum : std::uint8_t { ChampIdentifiantMemo, ChampTexte };

TDescriptionTable Construire() {
  TDescriptionTable d;
  d.Nom = "MemoCours";
  d.Module = MC_MemoCours;
  d.Genre = kGenreTableMemoCours;
  d.Extension = ".MCR";
  d.TailleArticle = sizeof(M);
  d.NombreCles = 3;
  d.CleIdentifiant = 2;
  d.Champs = {
      {offsetof(M, IdentifiantMemo), TGenreChamp::Entier},
      {offsetof(M, Texte), TGenreChamp::ChaineCourte, 255},
  };
  d.Cles = {
      {1, true, {{offsetof(M, IdentifiantMemo), 4, &ComparerCardinaux}}},
      {2, false, {{offsetof(M, Numero), 4, &ComparerEntiers}}},
      {3, false, {{offsetof(M, Texte), sizeof(TShortString<255>), &ComparerChainesCourtes}}},
  };
  // One layout for every version: 4 bytes left 0, the identifier, the text.
  d.Dispositions = {{{0, 0, 0, 0}, kTailleFormeMemoCours, {{4, ChampIdentifiantMemo}, {8, ChampTexte}}}};
  // Operations 1 to 3 are the ones ExecuterAutreCommande carries out: create, change the text,
  // delete.
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut, 0, false, DroitRequis(DF_ModifierCours)},
      {0x0001, TGenreCommande::Propre, 0, false, DroitRequis(DF_ModifierCours)},
      {0x0002, TGenreCommande::Propre, 0, false, DroitRequis(DF_ModifierCours)},
      {0x0003, TGenreCommande::Propre, 0, false, DroitRequis(DF_ModifierCours)},
  };
  d.DroitSansLigne = DroitRequis(DF_ModifierCours);
  return d;
}

}  // namespace

const TDescriptionTable& DescriptionMemoCours() {
  static const TDescriptionTable description = Construire();
  return description;
}

// Without a current memo the number pushed is 0, so that each push still has its pop.
void TModuleMemoCours::EmpilerCurseur() {
  if (Table()) pile_.push_back(XiNumeroCourant(Table()));
}

void TModuleMemoCours::DepilerCurseur() {
  if (!Table() || pile_.empty()) return;
  const std::uint32_t numero = pile_.back();
  pile_.pop_back();
  XiAccederArticle(Table(), numero);
}

// The existence test comes before the move, so a missing number leaves the current memo as it was.
bool TModuleMemoCours::AllerAMemoCours(TNumeroArticle numero) {
  TypeTableXi table = Table();
  if (!table || numero.Valeur == 0 || !XiArticleExiste(table, numero.Valeur)) return false;
  return XiAccederArticle(table, numero.Valeur);
}

// The key is searched from the record buffer itself, so the identifier is written over the current
// record first. The buffer is saved beforehand, and a failed search has to undo that write.
bool TModuleMemoCours::AllerAMemoCoursParIdentifiant(std::uint32_t identifiant) {
  TypeTableXi table = Table();
  if (!table) return false;
  const std::uint32_t avant = XiNumeroCourant(table);
  std::vector<std::uint8_t> tampon(table, table + sizeof(M));
  EcrirePetitBoutiste<std::uint32_t>(table + offsetof(M, IdentifiantMemo), identifiant);
  if (XiRechercher(table, 1) > 0 && StatutXi == 1) return true;
  // Going back to the previous memo reloads the buffer. With no previous memo, or one that cannot
  // be reached, the cursor is set to none and the saved bytes are put back, so a record being
  // prepared there is not lost.
  if (avant == 0 || !XiAccederArticle(table, avant)) {
    XiAccederArticle(table, 0);
    std::memcpy(table, tampon.data(), tampon.size());
  }
  return false;
}

std::uint32_t TModuleMemoCours::Compteur() const {
  return Contexte().DerniersNumerosArticles[kGenreTableMemoCours].Valeur;
}

// The counter goes up and not down: at 7, identifier 5 leaves it at 7 and identifier 9 makes it 9.
void TModuleMemoCours::Relever(std::uint32_t identifiant) const {
  TNumeroArticle& dernier = Contexte().DerniersNumerosArticles[kGenreTableMemoCours];
  if (identifiant > dernier.Valeur) dernier = TNumeroArticle(identifiant);
}

void TModuleMemoCours::PreparerArticle(const TDispositionFichier&, std::uint8_t* article, TypeGenreModif) const {
  std::memset(article, 0, sizeof(M));
}

// A memo read from a file or received brings its own identifier; raising the counter here keeps
// the next memo created from taking the same one.
bool TModuleMemoCours::ApresDeserialisation(const std::uint8_t*, std::uint8_t* article, TypeGenreModif) const {
  Relever(LirePetitBoutiste<std::uint32_t>(article + offsetof(M, IdentifiantMemo)));
  return true;
}

bool TModuleMemoCours::CreerMemoCours(std::string_view texte) {
  TypeTableXi table = Table();
  if (!table) return false;
  TCommandeEnCours enCours(CM_CREER_MEMO);
  // The counter cannot give an identifier past the largest one.
  if (Compteur() == 0xFFFFFFFFu) return false;
  M memo{};
  // The identifier is the counter plus one, but the counter is raised after the insertion has
  // succeeded: a failed insertion uses up no identifier.
  memo.IdentifiantMemo = Compteur() + 1;
  memo.Texte.Affecter(texte);
  std::memcpy(table, &memo, sizeof memo);
  if (!Inserer()) return false;
  Relever(memo.IdentifiantMemo);
  return true;
}

bool TModuleMemoCours::ModifierTexteMemoCours(std::string_view texte) {
  TypeTableXi table = Table();
  if (!table || XiNumeroCourant(table) == 0) return false;
  TCommandeEnCours enCours(CM_MODIFIER_MEMO);
  // The text is changed straight in the record buffer, so the identifier is rewritten unchanged.
  reinterpret_cast<M*>(table)->Texte.Affecter(texte);
  return Reecrire();
}

bool TModuleMemoCours::SupprimerMemoCoursCourant() {
  TypeTableXi table = Table();
  if (!table || XiNumeroCourant(table) == 0) return false;
  TCommandeEnCours enCours(CM_SUPPRIMER_MEMO);
  Effacer();
  return true;
}

bool TModuleMemoCours::SupprimerMemoCours(TNumeroArticle numero) {
  EmpilerCurseur();
  const bool present = AllerAMemoCours(numero);
  if (present) SupprimerMemoCoursCourant();
  DepilerCurseur();
  return present;
}

// Creation leaves the new memo current; the change and the deletion address the memo by identifier
// and put the caller's cursor back.
bool TModuleMemoCours::ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) {
  std::string_view texte;
  switch (OperationCommande(code)) {
    case 0x0001:
      return lecteur.ChaineCourte(texte) && CreerMemoCours(texte);
    case 0x0002: {
      // The text is read before the cursor is pushed, so this early return leaves the stack
      // balanced.
      if (!lecteur.ChaineCourte(texte)) return false;
      EmpilerCurseur();
      const bool fait = AllerAMemoCoursParIdentifiant(valeur) && ModifierTexteMemoCours(texte);
      DepilerCurseur();
      return fait;
    }
    case 0x0003: {
      EmpilerCurseur();
      const bool fait = AllerAMemoCoursParIdentifiant(valeur) && SupprimerMemoCoursCourant();
      DepilerCurseur();
      return fait;
    }
  }
  return false;
}

std::string RemplacerFinsDeLigne(std::string_view texte, std::string_view separateur) {
  std::string r(texte);
  // The pairs go before the single characters: in "a\r\nb" with a space, the second pass takes CR
  // LF together and gives "a b", where the single passes alone would give two spaces.
  for (std::string_view fin : {std::string_view("\n\r"), std::string_view("\r\n"), std::string_view("\n"),
                               std::string_view("\r")}) {
    std::string sortie;
    std::size_t debut = 0;
    for (std::size_t i; (i = r.find(fin, debut)) != std::string::npos; debut = i + fin.size()) {
      sortie.append(r, debut, i - debut);
      sortie.append(separateur);
    }
    sortie.append(r, debut, std::string::npos);
    r = std::move(sortie);
  }
  return r;
}

std::string TModuleMemoCours::MemoCoursTexte(std::int32_t mode, std::int32_t ligne, std::string_view separateur,
                                             bool& coupe) {
  coupe = false;
  std::string texte;
  TModuleCours* cours = ModuleCours();
  EmpilerCurseur();
  if (cours && cours->Table() && cours->NumeroCourant().Valeur != 0 && cours->ArticleCourant().Memo != 0 &&
      AllerAMemoCours(TNumeroArticle(std::uint32_t(cours->ArticleCourant().Memo))))
    texte = std::string(ArticleCourant().Texte.Vue());
  // The text has been copied by now; popping reloads the record buffer it came from.
  DepilerCurseur();
  switch (mode) {
    case 1:
      return RemplacerFinsDeLigne(texte, separateur);
    case 2: {
      const std::size_t fin = texte.find_first_of("\r\n");
      if (fin == std::string::npos) return texte;
      coupe = true;
      return texte.substr(0, fin);
    }
    case 3: {
      // Lines end at CR LF, LF CR, CR or LF.
      std::vector<std::string> lignes;
      std::size_t debut = 0;
      for (std::size_t i = 0; i <= texte.size(); ++i) {
        if (i == texte.size() || texte[i] == '\r' || texte[i] == '\n') {
          lignes.push_back(texte.substr(debut, i - debut));
          // The second half of a pair is skipped when it differs from the first: "a\r\nb" gives
          // "a", "b", while "a\n\nb" gives "a", "", "b". The pass at i == size closes the last
          // line, so an empty text has one empty line.
          if (i + 1 < texte.size() && (texte[i + 1] == '\r' || texte[i + 1] == '\n') && texte[i + 1] != texte[i]) ++i;
          debut = i + 1;
        }
      }
      if (ligne >= 0 && std::size_t(ligne) < lignes.size()) return lignes[std::size_t(ligne)];
      return texte;
    }
    default:
      return texte;
  }
}

std::string TModuleMemoCours::MemoCoursSurUneLigne(std::int32_t mode) {
  bool coupe = false;
  return MemoCoursTexte(mode, 0, " ", coupe);
}

std::int32_t TModuleMemoCours::CreerMemo(std::string_view texte) {
  TypeTableXi table = Table();
  if (!table) return 0;
  EmpilerCurseur();
  // The number is taken while the new memo is current, before the pop; 0 stands for failure.
  const std::int32_t numero = CreerMemoCours(texte) ? std::int32_t(XiNumeroCourant(table)) : 0;
  DepilerCurseur();
  return numero;
}

std::uint32_t TModuleMemoCours::IdentifiantMemo(std::int32_t numero) {
  TypeTableXi table = Table();
  if (!table || numero <= 0 || !XiArticleExiste(table, std::uint32_t(numero))) return 0;
  M memo;
  // Read into a local record, which leaves the cursor and its buffer alone; no push is needed.
  XiLireArticle(table, std::uint32_t(numero), &memo);
  return memo.IdentifiantMemo;
}

std::int32_t TModuleMemoCours::NumeroMemo(std::uint32_t identifiant) {
  TypeTableXi table = Table();
  if (!table || identifiant == 0) return 0;
  EmpilerCurseur();
  const std::int32_t numero = AllerAMemoCoursParIdentifiant(identifiant) ? std::int32_t(XiNumeroCourant(table)) : 0;
  DepilerCurseur();
  return numero;
}

TModuleMemoCours& InstallerModuleMemoCours(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleMemoCours>(contexte);
  // The reference is taken before the pointer is moved into the context, which then owns the
  // module; the object itself stays where it is. The courses get a plain pointer, and only if
  // their module is already installed.
  TModuleMemoCours& memos = *module;
  contexte.Modules[kGenreTableMemoCours] = std::move(module);
  memos.EnregistrerExecuteur();
  if (auto* cours = ModulePlanning<TModuleCours>(contexte, kGenreTableCours)) cours->Memos = &memos;
  return memos;
}

TModuleMemoCours* ModuleMemoCours() {
  return ModulePlanning<TModuleMemoCours>(kGenreTableMemoCours);
}
