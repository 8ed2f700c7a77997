#pragma once
// The course memos: one free text per course that has one, in a table of its
// own. A course names its memo by record number in memory and by the memo's
// identifier in its file form; the identifiers come from a counter, the
// highest one in use, raised by every memo read and advanced by every memo
// created.
//
// Invariants, between any two calls:
//   1. The counter (the context's last number of the memos' kind) is at
//      least the identifier of every memo in the table.
//   2. The cursor stack of the module holds the record numbers pushed and
//      not yet popped; every routine that moves the cursor for its own ends
//      pushes first and pops last.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/values/ShortString.h"
#include "planning/tables/Cours.h"
#include "planning/tables/ModuleTable.h"

struct TArticleMemoCours {
  std::int32_t Numero;
  std::uint32_t IdentifiantMemo;
  TShortString<255> Texte;
};
static_assert(sizeof(TArticleMemoCours) == 264);

inline constexpr std::uint8_t kGenreTableMemoCours = GT_MemosCours;
inline constexpr std::int32_t kTailleFormeMemoCours = 264;

enum : std::uint32_t {
  CM_CREER_MEMOS_PAR_DEFAUT = 0x80270000,
  CM_CREER_MEMO = 0x80270001,
  CM_MODIFIER_MEMO = 0x80270002,
  CM_SUPPRIMER_MEMO = 0x80270003,
};

const TDescriptionTable& DescriptionMemoCours();

class TModuleMemoCours : public TModuleTable, public IMemosCours {
 public:
  explicit TModuleMemoCours(TContextePlanning& contexte) : TModuleTable(DescriptionMemoCours(), contexte) {}

  const TArticleMemoCours& ArticleCourant() const { return *reinterpret_cast<const TArticleMemoCours*>(Table()); }

  // The module's own cursor stack: the current memo pushed, and made
  // current again when popped; nothing without a table, nor on an empty
  // stack.
  void EmpilerCurseur() override;
  void DepilerCurseur() override;

  // By record number (key 2) or by identifier (key 1); when absent the
  // previous memo stays current and the answer is False.
  bool AllerAMemoCours(TNumeroArticle numero);
  bool AllerAMemoCoursParIdentifiant(std::uint32_t identifiant);

  // A memo of that text, under the next identifier; the new memo current.
  bool CreerMemoCours(std::string_view texte);
  bool ModifierTexteMemoCours(std::string_view texte);
  bool SupprimerMemoCoursCourant();
  bool SupprimerMemoCours(TNumeroArticle numero);

  // The memo text of the current course: mode 0 as stored; 1 with every
  // line break replaced by the separator; 2 up to the first line break
  // (`coupe` tells whether it cut); 3 line n (from 0), or the whole text
  // when it has no line n.
  std::string MemoCoursTexte(std::int32_t mode, std::int32_t ligne, std::string_view separateur, bool& coupe);
  std::string MemoCoursSurUneLigne(std::int32_t mode);

  std::uint32_t Compteur() const;

  // IMemosCours, for the courses' reader and writer.
  std::int32_t CreerMemo(std::string_view texte) override;
  std::uint32_t IdentifiantMemo(std::int32_t numero) override;
  std::int32_t NumeroMemo(std::uint32_t identifiant) override;

 protected:
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;
  void PreparerArticle(const TDispositionFichier& disposition, std::uint8_t* article,
                       TypeGenreModif genre) const override;
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article,
                            TypeGenreModif genre) const override;

 private:
  void Relever(std::uint32_t identifiant) const;
  std::vector<std::uint32_t> pile_;
};

// The memo text of the current course alone, for those without a module at
// hand: mode 1's rule on a text.
std::string RemplacerFinsDeLigne(std::string_view texte, std::string_view separateur);

TModuleMemoCours& InstallerModuleMemoCours(TContextePlanning& contexte);
TModuleMemoCours* ModuleMemoCours();
