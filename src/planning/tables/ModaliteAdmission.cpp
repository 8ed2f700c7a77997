/*
 * Describes the admission modes to the generic table code, which then reads, writes, creates,
 * changes and deletes them from that description. The one step of its own comes before a deletion,
 * when the students holding the mode are given none.
 */
#include "planning/tables/ModaliteAdmission.h"

#include "kernel/values/Comparaisons.h"
#include "planning/base/ContextePlanning.h"

namespace {

enum : std::uint8_t { ChampLibelle };

TDescriptionTable Construire() {
  TDescriptionTable d;
  d.Nom = "ModaliteAdmission";
  d.Module = MC_ModaliteAdmission;
  d.Genre = kGenreTableModaliteAdmission;
  d.Extension = ".MAD";
  d.TailleArticle = sizeof(TArticleModaliteAdmission);
  d.NombreCles = 2;
  d.CleIdentifiant = 1;
  d.Champs = {{offsetof(TArticleModaliteAdmission, Libelle), TGenreChamp::ChaineCourte, 60}};
  d.Cles = {
      {1, false, {{offsetof(TArticleModaliteAdmission, Identifiant), 4, &ComparerEntiers}}},
      {2, true, {{offsetof(TArticleModaliteAdmission, Libelle), sizeof(TShortString<60>), &ComparerChainesCourtes}}},
  };
  // The file form is the label alone: a length byte and sixty characters, 61 bytes. The identifier
  // is not part of it and is handed to the reader separately.
  d.Dispositions = {{{0, 0, 0, 0}, kTailleFormeModaliteAdmission, {{0, ChampLibelle}}}};
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut},
      {0x0100, TGenreCommande::CreerChamp, ChampLibelle},
      {0x0200, TGenreCommande::ModifierTout},
      {0x0201, TGenreCommande::ModifierChamp, ChampLibelle, true},
      {0x0300, TGenreCommande::Supprimer, 0, true},
      {0x0301, TGenreCommande::SupprimerTous},
  };
  // The students' admission modes: the right to modify students.
  const TDroitCommande eleves = DroitRequis(DF_ModifierEtudiants);
  DonnerDroits(d, eleves, eleves, eleves);
  return d;
}

}  // namespace

const TDescriptionTable& DescriptionModaliteAdmission() {
  static const TDescriptionTable description = Construire();
  return description;
}

// Runs while the record still exists, so its number cannot yet name another mode. With no
// References set, the deletion simply goes on.
void TModuleModaliteAdmission::AvantSuppression(TNumeroArticle numero) {
  if (References) References->RemplacerModaliteDesEleves(numero, NumeroParDefaut());
}

TModuleModaliteAdmission& InstallerModuleModaliteAdmission(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleModaliteAdmission>(contexte);
  TModuleModaliteAdmission& modalites = *module;
  // Ownership passes to the context before the executor is registered; the reference still names
  // the same object.
  contexte.Modules[kGenreTableModaliteAdmission] = std::move(module);
  modalites.EnregistrerExecuteur();
  return modalites;
}

TModuleModaliteAdmission* ModuleModaliteAdmission() {
  return ModulePlanning<TModuleModaliteAdmission>(kGenreTableModaliteAdmission);
}
