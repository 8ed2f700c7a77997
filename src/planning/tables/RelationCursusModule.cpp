/*
 * Keeps the table that links cursus records to module records: its keys and file layout, the
 * creation, walks and deletions, and the checks of its file section. In memory a relation holds
 * the record numbers of its two ends; in the file and in requests they are identifiers, translated
 * through the two neighbouring tables on the way in and out. A client's request enters by
 * ExecuterAutreCommande, which resolves the identifiers and calls the same methods other code can
 * call directly. Walks and deletions by cursus or module first collect record numbers from a key,
 * then visit them one by one.
 */
#include "planning/tables/RelationCursusModule.h"

#include <cstring>

#include "kernel/parameters/Resultat.h"
#include "kernel/values/Comparaisons.h"
#include "network/bases/NetTableXi.h"
#include "network/bases/VerificationArticle.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/LecteurParametres.h"
#include "planning/tables/Cursus.h"
#include "planning/tables/RechercheCle.h"
#include "planning/tables/SectionModule.h"
#include "platform/rtl/Chaine.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

TDescriptionTable Construire() {
  using A = TArticleRelationCursusModule;
  TDescriptionTable d;
  d.Nom = "RelationCursusModule";
  d.Module = MC_RelationCursusModule;
  d.Genre = kGenreTableRelationCursusModule;
  d.Extension = ".RCM";
  // Its walks (and so the deletion of every record) go in record-number order.
  d.CleParcours = 0;
  d.TailleArticle = sizeof(A);
  d.NombreCles = 3;
  d.CleIdentifiant = 3;
  const TSegmentXi cursus{offsetof(A, Cursus), 4, &ComparerCardinaux};
  const TSegmentXi module{offsetof(A, Module), 4, &ComparerCardinaux};
  // Keys 1 and 2 hold the same pair in opposite orders, so the relations of one cursus are
  // adjacent in key 1 and those of one module in key 2. Relations() depends on this order of
  // segments.
  d.Cles = {
      {1, true, {cursus, module}},
      {2, true, {module, cursus}},
      {3, false, {{offsetof(A, Identifiant), 4, &ComparerEntiers}}},
  };
  // Both identifiers are the module's (ApresDeserialisation).
  d.Dispositions = {{{0, 0, 0, 0}, kTailleFormeRelationCursusModule, {}}};
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut},
      // 0x0100 and the deletions of a cursus's or a module's relations are the module's own.
      {0x0300, TGenreCommande::SupprimerTous},
      {0x0303, TGenreCommande::Supprimer},
  };
  return d;
}

// The relations' section: it names the record a form cannot find, and
// checks each relation's two records.
class TNetRelationCursusModule : public TNetXiModule {
  VR_CLASSE_DECLARER(TNetRelationCursusModule, TNetXiModule)
  using TNetXiModule::TNetXiModule;

 protected:
  TErreur* ErreursForme(const std::uint8_t* formeFichier) const override {
    // The cast holds because CreerSectionPropre sets the section's Module to the relation table
    // that creates it.
    return static_cast<const TModuleRelationCursusModule*>(Module)->ErreursForme(formeFichier);
  }
};

// A relation whose cursus (or module) record is gone: reported, and deleted
// by the repair, which then stops the pass on this record.
class TVerificateurReferenceRelation : public TVerificationArticle {
  VR_CLASSE_DECLARER(TVerificateurReferenceRelation, TVerificationArticle)
  TVerificateurReferenceRelation(TModuleRelationCursusModule* module, bool cursus) : module_(module), cursus_(cursus) {}

 protected:
  // The flag picks the end to check: true for the Cursus field, false for the Module field. The
  // two subclasses below differ only by it.
  TErreur* VerifierArticle(TOptionsVerificationArticle&) override { return module_->ErreurReference(cursus_); }
  TResultat* CorrigerArticle(TOptionsVerificationArticle& options) override {
    options.Arret = true;
    module_->SupprimerCourant();
    return nullptr;
  }

 private:
  TModuleRelationCursusModule* module_;
  bool cursus_;
};

class TVerificateurCursusRelationCursusModule : public TVerificateurReferenceRelation {
  VR_CLASSE_DECLARER(TVerificateurCursusRelationCursusModule, TVerificateurReferenceRelation)
  explicit TVerificateurCursusRelationCursusModule(TModuleRelationCursusModule* module)
      : TVerificateurReferenceRelation(module, true) {}
};

class TVerificateurModuleRelationCursusModule : public TVerificateurReferenceRelation {
  VR_CLASSE_DECLARER(TVerificateurModuleRelationCursusModule, TVerificateurReferenceRelation)
  explicit TVerificateurModuleRelationCursusModule(TModuleRelationCursusModule* module)
      : TVerificateurReferenceRelation(module, false) {}
};

VR_CLASSE_IMPL(TNetRelationCursusModule)
VR_CLASSE_IMPL(TVerificateurReferenceRelation)
VR_CLASSE_IMPL(TVerificateurCursusRelationCursusModule)
VR_CLASSE_IMPL(TVerificateurModuleRelationCursusModule)

}  // namespace

// Built on the first call and kept for the rest of the program, so the reference handed out stays
// valid.
const TDescriptionTable& DescriptionRelationCursusModule() {
  static const TDescriptionTable description = Construire();
  return description;
}

// Looks the table up in this module's own context. The result may be null, and callers test it
// before use.
TModuleTable* TModuleRelationCursusModule::Voisin(std::uint8_t genre) const {
  return ModulePlanning<TModuleTable>(Contexte(), genre);
}

// Both arguments must be record numbers of existing records: nothing here checks them, and
// ExecuterAutreCommande turns unknown identifiers away beforehand. False when the table is absent,
// the right is missing or the pair conflicts.
bool TModuleRelationCursusModule::CreerRelationCursusModule(TNumeroArticle cursus, TNumeroArticle module) {
  TypeTableXi table = Table();
  if (!table || !DroitModifierCursusModules()) return false;
  // Lives until the return, so both the refusal below and the insertion take place under this
  // code.
  TCommandeEnCours enCours(CM_CREER_RELATIONCURSUSMODULE);
  // Without a References object no conflict is looked for. On a conflict the requester is answered
  // with four zero bytes and the buffer is left untouched.
  if (References && References->ConflitApports(cursus, module)) {
    const std::uint8_t zero[4] = {};
    RepondreRequete(CM_CREER_RELATIONCURSUSMODULE, 0, zero, false);
    return false;
  }
  // The table pointer is also the address of its record buffer, so the two assignments below fill
  // what InsererTampon inserts. The clearing has to come first, or it would wipe them.
  ViderArticle();
  auto* a = reinterpret_cast<TArticleRelationCursusModule*>(table);
  a->Cursus = cursus.Valeur;
  a->Module = module.Valeur;
  return InsererTampon(CM_CREER_RELATIONCURSUSMODULE);
}

// The key and the flag must agree: key 1 with true, key 2 with false, so that the tested field is
// the key's leading one.
std::vector<TNumeroArticle> TModuleRelationCursusModule::Relations(std::int32_t cle, std::uint32_t premier,
                                                                   bool duCursus) {
  // Only the leading field is set; the other stays 0, below any real record number, so the search
  // starts at the head of the run. For cursus 7 in key 1 it starts from (7, 0), takes (7, 2) and
  // (7, 9), and leaves (8, 1) out.
  TArticleRelationCursusModule depart{};
  (duCursus ? depart.Cursus : depart.Module) = premier;
  return NumerosSelonCle(Table(), cle, depart, [&](const TArticleRelationCursusModule& a) {
    return (duCursus ? a.Cursus : a.Module) == premier;
  });
}

std::vector<TNumeroArticle> TModuleRelationCursusModule::RelationsDuCursus(TNumeroArticle cursus) {
  return Relations(1, cursus.Valeur, true);
}

std::vector<TNumeroArticle> TModuleRelationCursusModule::RelationsDuModule(TNumeroArticle module) {
  return Relations(2, module.Valeur, false);
}

// Calls the action with each listed relation current until it answers True, and returns that
// answer; False for an empty list or a walk run to its end. The cursus and module cursors are
// saved but not moved to the relation's records: an action that needs them must go there itself.
bool TModuleRelationCursusModule::ParcourirRelations(const std::vector<TNumeroArticle>& relations,
                                                     const std::function<bool()>& action) {
  TypeTableXi table = Table();
  if (!table) return false;
  TModuleTable* cursus = Voisin(kGenreTableCursus);
  TModuleTable* modules = Voisin(kGenreTableModule);
  // The action may move any of the three.
  if (cursus) cursus->EmpilerCurseur();
  if (modules) modules->EmpilerCurseur();
  bool reponse = false;
  {
    // The inner block ends this guard's life, so the relation position is put back before the two
    // neighbouring cursors are popped.
    TPositionSauvee garde(table);
    // The list was made before the walk, so the action may delete relations: a number that can no
    // longer be reached is passed over.
    for (std::size_t i = 0; i < relations.size() && !reponse; ++i)
      if (XiAccederArticle(table, relations[i].Valeur)) reponse = action();
  }
  if (modules) modules->DepilerCurseur();
  if (cursus) cursus->DepilerCurseur();
  return reponse;
}

bool TModuleRelationCursusModule::ParcourirRelationsDuCursus(TNumeroArticle cursus,
                                                             const std::function<bool()>& action) {
  return ParcourirRelations(RelationsDuCursus(cursus), action);
}

bool TModuleRelationCursusModule::ParcourirRelationsDuCursusCourant(const std::function<bool()>& action) {
  TModuleTable* cursus = Voisin(kGenreTableCursus);
  // The cursus number is read once, before the walk, so an action that moves the cursus cursor
  // does not change which relations are visited.
  return cursus && cursus->Table() && ParcourirRelationsDuCursus(cursus->NumeroCourant(), action);
}

bool TModuleRelationCursusModule::ParcourirRelationsDuModuleCourant(const std::function<bool()>& action) {
  TModuleTable* modules = Voisin(kGenreTableModule);
  return modules && modules->Table() && ParcourirRelations(RelationsDuModule(modules->NumeroCourant()), action);
}

// The list is complete before the first deletion, so removing records cannot disturb the key order
// it was read from. Relations already gone are skipped, and the guard puts the position back at
// the end.
void TModuleRelationCursusModule::SupprimerRelations(std::uint32_t code, const std::vector<TNumeroArticle>& relations) {
  TypeTableXi table = Table();
  if (!table || !DroitModifierCursusModules()) return;
  TCommandeEnCours enCours(code);
  TPositionSauvee garde(table);
  for (TNumeroArticle relation : relations)
    if (XiAccederArticle(table, relation.Valeur)) SupprimerCourant();
}

void TModuleRelationCursusModule::SupprimerRelationsDuCursus(TNumeroArticle cursus) {
  SupprimerRelations(CM_SUPPRIMER_RELATIONCURSUSMODULE_DE_CURSUS, RelationsDuCursus(cursus));
}

void TModuleRelationCursusModule::SupprimerRelationsDuModule(TNumeroArticle module) {
  SupprimerRelations(CM_SUPPRIMER_RELATIONCURSUSMODULE_DE_MODULE, RelationsDuModule(module));
}

// One right covers every command of this table. The methods that create and delete by list test it
// again, since they can be called without a command.
bool TModuleRelationCursusModule::Refuse(const TLigneCommande&) { return !DroitModifierCursusModules(); }

void TModuleRelationCursusModule::AvantSuppression(TNumeroArticle) {
  // Reads the module from the current record, so it must run while the relation to delete is still
  // current. Only the module is passed on, not the cursus.
  if (References) References->SupprimerRelationsApportsPeriodes(TNumeroArticle(ArticleCourant().Module));
}

bool TModuleRelationCursusModule::ExecuterAutreCommande(std::uint32_t code, std::uint32_t,
                                                        TLecteurParametres& lecteur) {
  TModuleTable* cursus = Voisin(kGenreTableCursus);
  TModuleTable* modules = Voisin(kGenreTableModule);
  if (!cursus || !modules) return false;
  switch (code) {
    case CM_CREER_RELATIONCURSUSMODULE: {
      std::int32_t c = 0, m = 0;
      // The parameters are read in a fixed order, the cursus identifier and then the module's.
      if (!lecteur.Entier(c) || !lecteur.Entier(m)) return false;
      const TNumeroArticle nc = cursus->Numero(TIdentifiant(c));
      const TNumeroArticle nm = modules->Numero(TIdentifiant(m));
      // Record number 0 means that the identifier is unknown; either one unknown refuses the
      // command before anything is created.
      return nc.Valeur != 0 && nm.Valeur != 0 && CreerRelationCursusModule(nc, nm);
    }
    case CM_SUPPRIMER_RELATIONCURSUSMODULE_DE_CURSUS:
    case CM_SUPPRIMER_RELATIONCURSUSMODULE_DE_MODULE: {
      std::int32_t id = 0;
      if (!lecteur.Entier(id)) return false;
      const bool deCursus = code == CM_SUPPRIMER_RELATIONCURSUSMODULE_DE_CURSUS;
      const TNumeroArticle n = (deCursus ? cursus : modules)->Numero(TIdentifiant(id));
      if (n.Valeur == 0) return false;
      deCursus ? SupprimerRelationsDuCursus(n) : SupprimerRelationsDuModule(n);
      // True means the identifier was found, not that something was deleted: the deletion returns
      // nothing, and a cursus without relations gives True as well.
      return true;
    }
    default:
      return false;
  }
}

// Turns the two identifiers of the file form, at bytes 0 and 4, into record numbers. With
// identifiers 120 and 45 standing at records 3 and 8, the article receives Cursus 3 and Module 8.
bool TModuleRelationCursusModule::ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article,
                                                       TypeGenreModif) const {
  TModuleTable* cursus = Voisin(kGenreTableCursus);
  TModuleTable* modules = Voisin(kGenreTableModule);
  if (!cursus || !modules) return false;
  const TNumeroArticle c = cursus->Numero(TIdentifiant(LirePetitBoutiste<std::int32_t>(formeFichier)));
  const TNumeroArticle m = modules->Numero(TIdentifiant(LirePetitBoutiste<std::int32_t>(formeFichier + 4)));
  // Both ends are resolved before the article is written, so a refused form leaves its two fields
  // unchanged.
  if (c.Valeur == 0 || m.Valeur == 0) return false;
  auto* a = reinterpret_cast<TArticleRelationCursusModule*>(article);
  a->Cursus = c.Valeur;
  a->Module = m.Valeur;
  return true;
}

// The reverse of ApresDeserialisation, with the same offsets. The answer is True even when an end
// could not be translated.
bool TModuleRelationCursusModule::ApresSerialisation(const std::uint8_t* article, std::uint8_t* formeFichier,
                                                     TypeGenreModif) const {
  const auto* a = reinterpret_cast<const TArticleRelationCursusModule*>(article);
  // A missing record leaves its word as it was.
  if (TModuleTable* cursus = Voisin(kGenreTableCursus))
    if (TIdentifiant c = cursus->Identifiant(TNumeroArticle(a->Cursus)); c.Valeur != 0)
      EcrirePetitBoutiste<std::int32_t>(formeFichier, c.Valeur);
  if (TModuleTable* modules = Voisin(kGenreTableModule))
    if (TIdentifiant m = modules->Identifiant(TNumeroArticle(a->Module)); m.Valeur != 0)
      EcrirePetitBoutiste<std::int32_t>(formeFichier + 4, m.Valeur);
  return true;
}

TErreur* TModuleRelationCursusModule::ErreursForme(const std::uint8_t* formeFichier) const {
  // The offsets 0 and 4 must stay those read by ApresDeserialisation, or the error would name the
  // wrong identifier.
  return ErreursReferencesForme(Contexte(), formeFichier,
                                {{kGenreTableCursus, 0, "Impossible d'accéder au cursus"_cp},
                                 {kGenreTableModule, 4, "Impossible d'accéder au module"_cp}},
                                "Export TNetRelationCursusModule");
}

// Null when there is no current relation or when its reference holds. A number of 0, a missing
// record and an absent neighbouring table all count as a broken reference. The message ends with
// the record number, not the identifier.
TErreur* TModuleRelationCursusModule::ErreurReference(bool cursus) const {
  if (!Table() || NumeroCourant().Valeur == 0) return nullptr;
  const std::uint32_t numero = cursus ? ArticleCourant().Cursus : ArticleCourant().Module;
  const TModuleTable* voisin = Voisin(cursus ? kGenreTableCursus : kGenreTableModule);
  if (voisin && voisin->Table() && numero != 0 && XiArticleExiste(voisin->Table(), numero)) return nullptr;
  return new TErreur((cursus ? "Impossible d'accèder au cursus = "_cp : "Impossible d'accèder au module = "_cp) +
                     IntToStr(numero));
}

std::unique_ptr<TNetXi> TModuleRelationCursusModule::CreerSectionPropre(TNetBase& base) {
  auto section = CreerNetXi<TNetRelationCursusModule>(base, &Contexte().TablesXi[kGenreTableRelationCursusModule],
                                                      TailleFormeFichier(), Description().Extension, false);
  // ErreursForme goes through this pointer, and both verifiers keep the same one, so this module
  // must outlive the section.
  section->Module = this;
  section->AjouterVerificateur(std::make_unique<TVerificateurCursusRelationCursusModule>(this));
  section->AjouterVerificateur(std::make_unique<TVerificateurModuleRelationCursusModule>(this));
  return section;
}

TModuleRelationCursusModule& InstallerModuleRelationCursusModule(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleRelationCursusModule>(contexte);
  // Taken before the move, which leaves the local pointer empty. The object itself does not move,
  // so the reference stays good while the context owns it.
  TModuleRelationCursusModule& relations = *module;
  contexte.Modules[kGenreTableRelationCursusModule] = std::move(module);
  relations.EnregistrerExecuteur();
  return relations;
}

TModuleRelationCursusModule* ModuleRelationCursusModule() {
  return ModulePlanning<TModuleRelationCursusModule>(kGenreTableRelationCursusModule);
}
