/*
 * Describes the courses' table and converts its records between memory and the file layouts of
 * successive base versions. One description gives the fields, the keys and the layouts; a second
 * list, in the same order, says what each layout holds beyond plain fields. On reading, a record
 * starts as a copy of a new course, then its weeks are bounded, its references become record
 * numbers and its place may move to a new grid; on writing, the numbers become identifiers again.
 * A read of the whole file shares one model course and one set of reference lookups between its
 * records. The rest stamps changes, replaces references across the courses, checks and repairs a
 * course, and combines sets of weeks.
 */
#include "planning/tables/Cours.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "kernel/values/Comparaisons.h"
#include "network/bases/NetGlobales.h"
#include "network/bases/NetTableXi.h"
#include "network/sessions/ContexteRequete.h"
#include "network/sessions/PileCommandes.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/tables/Ponderation.h"
#include "planning/tables/SectionModule.h"
#include "planning/tables/Sites.h"
#include "planning/tables/TypologieCours.h"
#include "platform/loop/Horloge.h"
#include "platform/rtl/PetitBoutiste.h"

// The span of a read of the courses' whole file (see TModuleCours::modele_).
struct TLectureFichierCours {
  // The order matters: the reset also clears Lecture, so the flag is set last, once the referenced
  // tables have been looked up. From then on the conversions share this one set of lookups.
  explicit TLectureFichierCours(TModuleCours& m) : module(m), avant(m.lectureFichier_) {
    module.lectureFichier_ = true;
    module.modeleValide_ = false;
    module.referencesLues_ = {};
    module.ChercherTablesReferencees(module.referencesLues_);
    module.referencesLues_.Lecture = true;
  }
  // Restores the flag found on entry rather than false, so a span inside another leaves the outer
  // one marked. The model and the lookups are dropped, since their defaults and table pointers are
  // those of this read.
  ~TLectureFichierCours() {
    module.lectureFichier_ = avant;
    module.modeleValide_ = false;
    module.referencesLues_ = {};
  }
  // A copy would run the restoring destructor a second time.
  TLectureFichierCours(const TLectureFichierCours&) = delete;
  TLectureFichierCours& operator=(const TLectureFichierCours&) = delete;
  TModuleCours& module;
  bool avant;
};

namespace {

using A = TArticleCours;

// Each value is the index of its field in the Champs list of Construire, so both must keep the
// same order. The references, the memo and the site have an index here but appear in no layout's
// Places.
enum : std::uint8_t {
  ChampParente,
  ChampEtat,
  ChampDomaine,
  ChampPotentiel,
  ChampMobilite,
  ChampOptions,
  ChampFractionnement,
  ChampPlace,
  ChampDuree,
  ChampNombreSemaines,
  ChampMatiere,
  ChampPonderation,
  ChampPonderationT2,
  ChampTypologie,
  ChampRegroupement,
  ChampValeurPlacement,
  ChampValeurConservee,
  ChampModeAcces,
  ChampProprietaire,
  ChampMemo,
  ChampEffectif,
  ChampUtilisateurModification,
  ChampDateModification,
  ChampCommandeModification,
  ChampSite,
};

// What a layout holds beyond its plain fields (-1: not held).
struct TParticulariteDisposition {
  // Domaine at 0 also stands for Potentiel, and NombreSemaines is its count.
  bool UnSeulDomaine = false;
  // Mobilite is whether Potentiel's week count differs from NombreSemaines.
  bool MobiliteCalculee = false;
  // The Options byte only says whether a descriptive field differs (2).
  bool OptionsDrapeau = false;
  // One weighting, which is the second one while the CFA is on.
  bool UnePonderation = false;
  // Byte offsets in the file record. At -1 ResoudreReferences leaves the value the model gave, and
  // ApresSerialisation writes nothing.
  std::int32_t Matiere = -1, Ponderation = -1, PonderationT2 = -1, Typologie = -1, Regroupement = -1;
  // The memo as text (a short string of 33 characters), or by identifier.
  std::int32_t TexteMemo = -1, IdentifiantMemo = -1;
  // Offset of the site's identifier, its serial, which SiteLu turns into a record number.
  std::int32_t Site = -1;
  bool Utilisateur = false;  // the stamp's user and date
  bool Commande = false;     // the stamp's command
  // The typology read is also checked against the typology count.
  bool TypologieBornee = true;
};

// One base version: the generic layout handed to the table description, and what this module must
// do by itself for it. Both lists are built from the same rows, so one index serves for both.
struct TDispositionCours {
  TDispositionFichier Disposition;
  TParticulariteDisposition Particularite;
};

// Base version lower than the next row's: each row the layout of the bases
// from its version on. Places: (offset, field) of the plain fields; the
// references are converted by the module (their offsets are those of the
// particularities) and so are not in Places.
std::vector<TDispositionCours> ConstruireDispositions() {
  // Rows must be added in ascending version order.
  std::vector<TDispositionCours> d;
  auto ajouter = [&](std::array<std::uint32_t, 4> version, std::int32_t taille, std::vector<TPlaceFichier> places,
                     TParticulariteDisposition p) {
    d.push_back({{version, taille, std::move(places)}, p});
  };
  // Before 2.0.48.
  {
    // The oldest form has a single set of weeks, 7 bytes at 0, followed by the state at 7. Having
    // no Potentiel and no week count, it relies on ApresDeserialisation to derive them.
    TParticulariteDisposition p;
    p.UnSeulDomaine = true;
    p.UnePonderation = true;
    p.Matiere = 16, p.Ponderation = 20, p.Typologie = 24;
    ajouter({0, 0, 0, 0}, 64,
            {{7, ChampEtat}, {0, ChampDomaine}, {8, ChampPlace}, {10, ChampDuree}, {36, ChampValeurPlacement},
             {56, ChampValeurConservee}},
            p);
  }
  // 2.0.48 and 2.0.119: the second adds the stamp's user and date.
  for (bool tampon : {false, true}) {
    // The two rows share their first 74 bytes. The stamp's user then takes bytes 74 to 77 (a
    // length byte and three characters) and the 8-byte date 80 to 87, which brings the record from
    // 76 to 88 bytes.
    TParticulariteDisposition p;
    p.MobiliteCalculee = true;
    p.UnePonderation = true;
    p.Matiere = 24, p.Ponderation = 28, p.Typologie = 32;
    std::vector<TPlaceFichier> places = {{15, ChampEtat},          {0, ChampDomaine},          {7, ChampPotentiel},
                                         {16, ChampPlace},         {18, ChampDuree},           {20, ChampNombreSemaines},
                                         {44, ChampValeurPlacement}, {64, ChampValeurConservee}, {69, ChampModeAcces},
                                         {70, ChampProprietaire}};
    if (tampon) {
      p.Utilisateur = true;
      places.push_back({74, ChampUtilisateurModification});
      places.push_back({80, ChampDateModification});
    }
    ajouter(tampon ? std::array<std::uint32_t, 4>{2, 0, 119, 0} : std::array<std::uint32_t, 4>{2, 0, 48, 0},
            tampon ? 88 : 76, std::move(places), p);
  }
  // 3.0.0 to 3.0.5: the family kind, the memo as text; then the Options
  // flag, the head count, the stamp.
  auto base30 = [](bool drapeau) {
    // With the flag, Options takes byte 18 and pushes Fractionnement to 19. Place stays at 20
    // either way, so both forms have the same size of 108 bytes.
    std::vector<TPlaceFichier> places = {
        {0, ChampParente}, {1, ChampEtat}, {2, ChampDomaine}, {9, ChampPotentiel}, {17, ChampMobilite},
        {20, ChampPlace},  {22, ChampDuree}, {24, ChampNombreSemaines}, {44, ChampValeurPlacement},
        {64, ChampValeurConservee}, {69, ChampModeAcces}, {70, ChampProprietaire}};
    if (drapeau) {
      places.push_back({18, ChampOptions});
      places.push_back({19, ChampFractionnement});
    } else {
      places.push_back({18, ChampFractionnement});
    }
    return places;
  };
  auto particularite30 = [](bool drapeau) {
    TParticulariteDisposition p;
    p.OptionsDrapeau = drapeau;
    p.UnePonderation = true;
    p.Matiere = 28, p.Ponderation = 32, p.Typologie = 36;
    // A length byte and 33 characters: 74 to 107, up to the end of the 108-byte record.
    p.TexteMemo = 74;
    return p;
  };
  ajouter({3, 0, 0, 0}, 108, base30(false), particularite30(false));
  ajouter({3, 0, 1, 0}, 108, base30(true), particularite30(true));
  {
    // The same vector is extended step by step. The 3.0.2 row receives a copy, so the stamp places
    // added below it go to the 3.0.5 row alone.
    auto places = base30(true);
    places.push_back({108, ChampEffectif});
    ajouter({3, 0, 2, 0}, 112, places, particularite30(true));
    auto p = particularite30(true);
    p.Utilisateur = true;
    places.push_back({112, ChampUtilisateurModification});
    places.push_back({120, ChampDateModification});
    ajouter({3, 0, 5, 0}, 192, places, p);
  }
  // 3.0.6: the grouping; 3.0.12: the second weighting; 3.0.27: the Options
  // byte itself.
  {
    // The grouping's four bytes at 44 shift what follows by 4: ValeurPlacement goes from 44 to 48
    // and the memo's text from 74 to 78. The text then ends at 111, just before Effectif at 112.
    TParticulariteDisposition p;
    p.OptionsDrapeau = true;
    p.UnePonderation = true;
    p.Matiere = 28, p.Ponderation = 32, p.Typologie = 36, p.Regroupement = 44;
    p.TexteMemo = 78;
    p.Utilisateur = true;
    ajouter({3, 0, 6, 0}, 192,
            {{0, ChampParente}, {1, ChampEtat}, {2, ChampDomaine}, {9, ChampPotentiel}, {17, ChampMobilite},
             {18, ChampOptions}, {19, ChampFractionnement}, {20, ChampPlace}, {22, ChampDuree},
             {24, ChampNombreSemaines}, {48, ChampValeurPlacement}, {68, ChampValeurConservee}, {73, ChampModeAcces},
             {74, ChampProprietaire}, {112, ChampEffectif}, {116, ChampUtilisateurModification},
             {120, ChampDateModification}},
            p);
  }
  // Both versions have the same offsets and differ in how the Options byte is understood. True
  // comes first so that 3.0.12 is added before 3.0.27.
  for (bool drapeau : {true, false}) {
    TParticulariteDisposition p;
    p.OptionsDrapeau = drapeau;
    // The second weighting at 36 moves the typology to 40 and the grouping to 48. UnePonderation
    // stays false here, so the two weightings are read separately whatever the CFA setting.
    p.Matiere = 28, p.Ponderation = 32, p.PonderationT2 = 36, p.Typologie = 40, p.Regroupement = 48;
    p.TexteMemo = 82;
    p.Utilisateur = true;
    ajouter(drapeau ? std::array<std::uint32_t, 4>{3, 0, 12, 0} : std::array<std::uint32_t, 4>{3, 0, 27, 0}, 200,
            {{0, ChampParente}, {1, ChampEtat}, {2, ChampDomaine}, {9, ChampPotentiel}, {17, ChampMobilite},
             {18, ChampOptions}, {19, ChampFractionnement}, {20, ChampPlace}, {22, ChampDuree},
             {24, ChampNombreSemaines}, {52, ChampValeurPlacement}, {72, ChampValeurConservee}, {77, ChampModeAcces},
             {78, ChampProprietaire}, {116, ChampEffectif}, {120, ChampUtilisateurModification},
             {128, ChampDateModification}},
            p);
  }
  // 3.1.7: the memo by identifier, the stamp's command.
  {
    // The memo shrinks from 34 bytes of text to a 4-byte identifier at 79. From there the fields
    // follow one another without gaps: Effectif 83, user 87, date 91, command 99 to 102, for 103
    // bytes.
    TParticulariteDisposition p;
    p.Matiere = 28, p.Ponderation = 32, p.PonderationT2 = 36, p.Typologie = 40, p.Regroupement = 48;
    p.IdentifiantMemo = 79;
    p.Utilisateur = p.Commande = true;
    ajouter({3, 1, 7, 0}, 103,
            {{0, ChampParente}, {1, ChampEtat}, {2, ChampDomaine}, {9, ChampPotentiel}, {17, ChampMobilite},
             {18, ChampOptions}, {19, ChampFractionnement}, {20, ChampPlace}, {22, ChampDuree},
             {24, ChampNombreSemaines}, {52, ChampValeurPlacement}, {69, ChampValeurConservee}, {74, ChampModeAcces},
             {75, ChampProprietaire}, {83, ChampEffectif}, {87, ChampUtilisateurModification},
             {91, ChampDateModification}, {99, ChampCommandeModification}},
            p);
  }
  // 4.0.99 on: the current layout, with the site.
  {
    TParticulariteDisposition p;
    p.Matiere = 27, p.Ponderation = 31, p.PonderationT2 = 35, p.Typologie = 39, p.Regroupement = 47;
    p.IdentifiantMemo = 74;
    p.Site = 98;
    p.Utilisateur = p.Commande = true;
    // A typology that is found is accepted here even when its record number exceeds the number of
    // typologies.
    p.TypologieBornee = false;
    ajouter({4, 0, 99, 0}, kTailleFormeCours,
            {{0, ChampParente}, {1, ChampEtat}, {2, ChampDomaine}, {9, ChampPotentiel}, {16, ChampMobilite},
             {17, ChampOptions}, {18, ChampFractionnement}, {19, ChampPlace}, {21, ChampDuree},
             {23, ChampNombreSemaines}, {51, ChampValeurPlacement}, {64, ChampValeurConservee}, {69, ChampModeAcces},
             {70, ChampProprietaire}, {78, ChampEffectif}, {82, ChampUtilisateurModification},
             {86, ChampDateModification}, {94, ChampCommandeModification}},
            p);
  }
  return d;
}

// Built at the first call and kept for the whole run, so references to its rows stay valid.
const std::vector<TDispositionCours>& DispositionsCours() {
  static const std::vector<TDispositionCours> d = ConstruireDispositions();
  return d;
}

// Builds the description once for DescriptionCours. TailleArticle is the size of the record in
// memory; the file sizes belong to the layouts.
TDescriptionTable Construire() {
  TDescriptionTable d;
  d.Nom = "Cours";
  d.Module = MC_Cours;
  d.Genre = kGenreTableCours;
  d.Extension = ".CRS";
  d.TailleArticle = sizeof(A);
  d.NombreCles = 8;
  // Key 4 of the list below, the one on Numero.
  d.CleIdentifiant = 4;
  // The walks of the courses go in record-number order.
  d.CleParcours = 0;
  // The order is that of the Champ enumeration, whose values the layouts use as indexes: inserting
  // a field here means inserting it at the same rank there.
  d.Champs = {
      {offsetof(A, Parente), TGenreChamp::Octet},
      {offsetof(A, Etat), TGenreChamp::Octet},
      {offsetof(A, Domaine), TGenreChamp::Octets, 7},
      {offsetof(A, Potentiel), TGenreChamp::Octets, 7},
      {offsetof(A, Mobilite), TGenreChamp::Octet},
      {offsetof(A, Options), TGenreChamp::Octet},
      {offsetof(A, Fractionnement), TGenreChamp::Octet},
      // The low two bytes of the little-endian words; the others stay 0.
      {offsetof(A, Place), TGenreChamp::Octets, 2},
      {offsetof(A, Duree), TGenreChamp::Octets, 2},
      {offsetof(A, NombreSemaines), TGenreChamp::Octets, 2},
      {offsetof(A, Matiere), TGenreChamp::Entier},
      {offsetof(A, Ponderation), TGenreChamp::Entier},
      {offsetof(A, PonderationT2), TGenreChamp::Entier},
      {offsetof(A, Typologie), TGenreChamp::Entier},
      {offsetof(A, Regroupement), TGenreChamp::Entier},
      {offsetof(A, ValeurPlacement), TGenreChamp::Entier},
      {offsetof(A, ValeurConservee), TGenreChamp::Entier},
      {offsetof(A, ModeAcces), TGenreChamp::Octet},
      {offsetof(A, Proprietaire), TGenreChamp::ChaineCourte, 3},
      {offsetof(A, Memo), TGenreChamp::Entier},
      {offsetof(A, Effectif), TGenreChamp::Entier},
      {offsetof(A, UtilisateurModification), TGenreChamp::ChaineCourte, 3},
      {offsetof(A, DateModification), TGenreChamp::Reel},
      {offsetof(A, CommandeModification), TGenreChamp::Entier},
      {offsetof(A, Site), TGenreChamp::Entier},
  };
  // The indicators lead keys 1, 3 and 5 (key 5 without B) and go through the inverse comparison,
  // so they group the courses before the other segments count.
  const std::size_t a = offsetof(A, IndicateurA), b = offsetof(A, IndicateurB), c = offsetof(A, IndicateurC);
  // Offset of the i-th 4-byte word from MotsCle3; key 3 uses words 0 to 4, with Parente between
  // words 2 and 3.
  auto mot = [](std::size_t i) { return offsetof(A, MotsCle3) + 4 * i; };
  // Segments are compared in the order listed, a later one deciding between courses equal on those
  // before it. The short strings count 4 bytes: the length and three characters.
  d.Cles = {
      {1,
       false,
       {{a, 1, &ComparerOctetsInverse},
        {b, 1, &ComparerOctetsInverse},
        {c, 1, &ComparerOctetsInverse},
        {offsetof(A, Etat), 1, &ComparerOctets},
        {offsetof(A, Parente), 1, &ComparerOctets},
        {offsetof(A, ValeurPlacement), 4, &ComparerEntiers}}},
      {2, false, {{offsetof(A, Matiere), 4, &ComparerCardinaux}}},
      {3,
       false,
       {{a, 1, &ComparerOctetsInverse},
        {b, 1, &ComparerOctetsInverse},
        {c, 1, &ComparerOctetsInverse},
        {mot(0), 4, &ComparerEntiers},
        {mot(1), 4, &ComparerEntiers},
        {mot(2), 4, &ComparerEntiers},
        {offsetof(A, Parente), 1, &ComparerOctets},
        {mot(3), 4, &ComparerEntiers},
        {mot(4), 4, &ComparerEntiers}}},
      {4, false, {{offsetof(A, Numero), 4, &ComparerEntiers}}},
      {5,
       false,
       {{a, 1, &ComparerOctetsInverse}, {c, 1, &ComparerOctetsInverse}, {offsetof(A, Place), 4, &ComparerCardinaux}}},
      {6, false, {{offsetof(A, UtilisateurModification), 4, &ComparerChainesCourtes}}},
      {7, false, {{offsetof(A, Parente), 1, &ComparerOctets}}},
      {8,
       false,
       {{offsetof(A, Proprietaire), 4, &ComparerChainesCourtes}, {offsetof(A, ModeAcces), 1, &ComparerOctets}}},
  };
  // Copied in the same order as DispositionsCours, since IndiceDisposition is used as an index
  // into that list.
  for (const TDispositionCours& disposition : DispositionsCours()) d.Dispositions.push_back(disposition.Disposition);
  d.Commandes = {{0x0000, TGenreCommande::ParDefaut}};
  DonnerDroits(d, DroitRequis(DF_CreerCours), DroitRequis(DF_ModifierCours), DroitRequis(DF_SupprimerCours));
  return d;
}

// The sites' key of their serials, the identifiers files name them by.
constexpr std::int32_t kCleSerieSite = 1;

// Offsets such as 27 or 31 are not multiples of 4, so the value is read from its bytes and not
// through a cast pointer.
std::int32_t Lire32(const std::uint8_t* octets, std::int32_t decalage) {
  return LirePetitBoutiste<std::int32_t>(octets + decalage);
}

TModuleTable* ModuleDeGenre(TContextePlanning& contexte, std::size_t genre) {
  return ModulePlanning<TModuleTable>(contexte, genre);
}

// The identifier to store for a record number. A missing module or a number of 0 or less gives 0,
// which files hold for no reference.
std::int32_t IdentifiantDe(TContextePlanning& contexte, std::size_t genre, std::int32_t numero) {
  TModuleTable* module = ModuleDeGenre(contexte, genre);
  if (!module || numero <= 0) return 0;
  return module->Identifiant(TNumeroArticle(std::uint32_t(numero))).Valeur;
}

// A missing module or an unopened table counts as 0 records. ResoudreReferences then finds every
// weighting number past the count and falls back to the first.
std::int32_t NombreArticles(TModuleTable* module) {
  TypeTableXi table = module ? module->Poignee() : nullptr;
  return table ? std::int32_t(XiNombreArticles(table)) : 0;
}

// The courses' section: it converts through the module, never writes a
// provisional course, stamps each change before it is written, and checks
// each course's typology and weeks.
class TNetCours : public TNetXiModule {
  VR_CLASSE_DECLARER(TNetCours, TNetXiModule)
  using TNetXiModule::TNetXiModule;

  // The guard lives for the length of the inherited read and undoes its settings on return,
  // whether or not an error comes back. Module must already be set, which CreerSectionPropre does.
  TErreur* LireDonnee(IFormatter& lecteur) override {
    TLectureFichierCours lecture(*static_cast<TModuleCours*>(Module));
    return TNetXiModule::LireDonnee(lecteur);
  }

 protected:
  // A deletion is left unstamped, as no course remains to carry the stamp.
  void AvantEnregistrement(TypeGenreModif genre) override {
    if (genre != GM_Suppression) static_cast<TModuleCours*>(Module)->MarquerCoursCourant();
  }
  bool Provisoire(const std::uint8_t* article) const override {
    return reinterpret_cast<const TArticleCours*>(article)->Provisoire == 1;
  }
};

// Reports and repairs the typology of the module's current course, so the cursor must be on the
// course being checked. The module is not owned and must outlive the verifier.
class TVerificateurTypologieCours : public TVerificationArticle {
  VR_CLASSE_DECLARER(TVerificateurTypologieCours, TVerificationArticle)
  explicit TVerificateurTypologieCours(TModuleCours* module) : module_(module) {}

 protected:
  TErreur* VerifierArticle(TOptionsVerificationArticle&) override {
    const String texte = module_->ErreurTypologie();
    return texte.empty() ? nullptr : new TErreur(texte);
  }
  TResultat* CorrigerArticle(TOptionsVerificationArticle& options) override {
    // CorrigerTypologie returns without a word when there is no default typology, hence the second
    // check below.
    module_->CorrigerTypologie();
    // Nothing more can be done when no default typology takes its place.
    if (!module_->ErreurTypologie().empty()) options.CorrectionPossible = false;
    return nullptr;
  }

 private:
  TModuleCours* module_;
};

// Same arrangement for the two sets of weeks. No second check is needed after the repair, because
// masking gives a valid set whatever the bits were.
class TVerificateurDomainesCours : public TVerificationArticle {
  VR_CLASSE_DECLARER(TVerificateurDomainesCours, TVerificationArticle)
  explicit TVerificateurDomainesCours(TModuleCours* module) : module_(module) {}

 protected:
  TErreur* VerifierArticle(TOptionsVerificationArticle&) override {
    const String texte = module_->ErreurDomaines();
    return texte.empty() ? nullptr : new TErreur(texte);
  }
  TResultat* CorrigerArticle(TOptionsVerificationArticle&) override {
    module_->CorrigerDomaines();
    return nullptr;
  }

 private:
  TModuleCours* module_;
};

VR_CLASSE_IMPL(TNetCours)
VR_CLASSE_IMPL(TVerificateurTypologieCours)
VR_CLASSE_IMPL(TVerificateurDomainesCours)

// Weeks 1 to 52 of a set; the bit of week 0 and those past 52 cleared.
TypeDomaineHebdomadaire Semaines1A52(const TypeDomaineHebdomadaire& d) {
  // Bit 0 of byte 0 is week 0. Byte 6 holds bits 48 to 55, of which 0x1F keeps weeks 48 to 52.
  TypeDomaineHebdomadaire r = d;
  r.Octets[0] &= 0xFE;
  r.Octets[6] &= 0x1F;
  return r;
}

// The same where the set lies. A read's record is changed in place: a copy
// of 7 bytes altered byte by byte and read back whole makes the processor
// wait for each byte store (it cannot forward them to the wider load), which
// cost more than the rest of a course's conversion.
void BornerSemaines(TypeDomaineHebdomadaire& d) {
  d.Octets[0] &= 0xFE;
  d.Octets[6] &= 0x1F;
}

// A set is out of range when bounding it would change it.
bool HorsSemaines(const TypeDomaineHebdomadaire& d) { return std::memcmp(d.Octets, Semaines1A52(d).Octets, 7) != 0; }

std::int32_t NombreSemainesDe(const TypeDomaineHebdomadaire& d) {
  // Weeks 1 to 52: bits 1 to 52 of the little-endian bytes.
  std::uint64_t bits = 0;
  // Widened to 64 bits before the shift, which reaches 48 for the last byte.
  for (std::size_t i = 0; i < 7; ++i) bits |= std::uint64_t(d.Octets[i]) << (8 * i);
  // The mask has bits 0 to 52 set, less bit 0. A first byte of 0x07 alone means weeks 0, 1 and 2,
  // and counts as 2.
  return std::popcount(bits & (((std::uint64_t(1) << 53) - 1) & ~std::uint64_t(1)));
}

}  // namespace

const TDescriptionTable& DescriptionCours() {
  static const TDescriptionTable description = Construire();
  return description;
}

TModuleCours::TModuleCours(TContextePlanning& contexte) : TModuleTable(DescriptionCours(), contexte) {}

// Returns false for 0, an absent record or an unopened table before any access is tried, so the
// cursor has not moved in those cases.
bool TModuleCours::AllerACours(TNumeroArticle numero) {
  TypeTableXi table = Poignee();
  if (!table || numero.Valeur == 0 || !XiArticleExiste(table, numero.Valeur)) return false;
  return XiAccederArticle(table, numero.Valeur);
}

// A placed course is held in the weeks of Domaine; one not placed still has the weeks it could
// take, Potentiel.
TypeDomaineHebdomadaire TModuleCours::SemainesSelonEtat() const {
  const TArticleCours& c = ArticleCourant();
  return EtatCoursPlace(c.Etat) ? c.Domaine : c.Potentiel;
}

// The number of places doubles as the mark of a course without a place, because places count from
// 0. With 5 days of 20 places they run from 0 to 99, and 100 means not placed.
std::int32_t TModuleCours::PlaceCoursNonPlace() const { return Contexte().Grille.PlacesGrille; }

// Gives the values of a new course, also used as the starting point of each record read.
// Everything not set below stays 0, including PonderationT2, which ResoudreReferences later
// accepts as the first weighting. A missing module leaves its reference at 0.
void TModuleCours::InitialiserArticle(TArticleCours& c) const {
  std::memset(&c, 0, sizeof c);
  c.Parente = kCoursSimple;
  c.Etat = kEtatAPoser;
  c.Place = PlaceCoursNonPlace();
  c.PlaceReference = c.Place;
  c.IndicateurA = 1;
  c.IndicateurC = 1;
  c.Matiere = 1;
  if (TModuleTable* ponderations = ModuleDeGenre(Contexte(), GT_Ponderations))
    c.Ponderation = std::int32_t(ponderations->NumeroParDefaut().Valeur);
  if (TModuleTable* typologies = ModuleDeGenre(Contexte(), GT_TypologiesCours))
    c.Typologie = std::int32_t(typologies->NumeroParDefaut().Valeur);
  if (TSites* sites = InstanceSites()) c.Site = std::int32_t(sites->SiteParDefaut(1).Valeur);
}

// Fills the current buffer; storing the record is left to the caller.
void TModuleCours::InitialiserCours() {
  if (Table()) InitialiserArticle(Article());
}

// Suspensions are counted, so nested callers can each suspend and allow again: after two calls
// with false, one with true still leaves stamping off. Allowing more often than suspending has no
// effect. The result is the argument, not the resulting state.
bool TModuleCours::AutoriserMarquageCours(bool autoriser) {
  if (!autoriser)
    ++suspensionMarquage_;
  else if (suspensionMarquage_ > 0)
    --suspensionMarquage_;
  return autoriser;
}

void TModuleCours::MarquerCoursCourant() {
  TypeTableXi table = Table();
  // With no current record the buffer stands for no stored course, so there is nothing to stamp.
  if (!table || suspensionMarquage_ > 0 || XiNumeroCourant(table) == 0) return;
  TArticleCours& c = Article();
  c.UtilisateurModification.Affecter(ContexteRequete().CodeUtilisateurCourant.Vue());
  c.DateModification = Now();
  // The command comes from the TCommandeEnCours in force, which is why the replacements below open
  // one before they write.
  c.CommandeModification = std::int32_t(CodeCommandeEnCours());
  XiModifier(table);
}

// Records that the courses' table was modified, in the module's own base or else in base 0. The
// error object that may come back is released here without being reported.
void TModuleCours::NotifierModificationCours() {
  TNetBase* base = Base() ? Base() : ObtenirNetBase(0);
  if (base)
    std::unique_ptr<TErreur>(
        EnregistrerModificationTableXi(*base, GM_Modification, Contexte().NumerosTablesXi[kGenreTableCours]));
}

// Opens a work session, through the application when there is one, after a read has had to replace
// a reference. Outside a read it does nothing.
void TModuleCours::MarquerBase() const {
  TNetBase* base = Base() ? Base() : ObtenirNetBase(0);
  if (!base || !base->EtatActif(EB_Lecture)) return;
  if (Contexte().Application)
    Contexte().Application->DebuterSessionDeTravail();
  else
    base->Session().Debuter();
}

// Overwrites the whole record with the model, so it has to come before the file's fields are
// placed: a field the layout lacks keeps the new course's value.
void TModuleCours::PreparerArticle(const TDispositionFichier&, std::uint8_t* article, TypeGenreModif) const {
  if (!modeleValide_) {
    InitialiserArticle(modele_);
    // A layout without the stamp: every course of the file is stamped alike,
    // by the reader at the time of the read (ApresDeserialisation stamps the
    // others).
    if (lectureFichier_ && !DispositionsCours()[IndiceDisposition()].Particularite.Utilisateur) {
      modele_.UtilisateurModification.Affecter(ContexteRequete().CodeUtilisateurCourant.Vue());
      modele_.DateModification = Now();
    }
    // The model is kept for the rest of a whole-file read, which saves looking up the defaults for
    // each course. Outside such a read it is built again every time, as the defaults may have
    // changed.
    modeleValide_ = lectureFichier_;
  }
  std::memcpy(article, &modele_, sizeof modele_);
}

// Any of these may be null; the conversions test them one by one. Within a whole-file read this
// runs once, otherwise once per record.
void TModuleCours::ChercherTablesReferencees(TReferencesLues& r) const {
  TContextePlanning& contexte = Contexte();
  r.Matieres = ModuleDeGenre(contexte, GT_Matieres);
  r.Ponderations = ModuleDeGenre(contexte, GT_Ponderations);
  r.Typologies = ModuleDeGenre(contexte, GT_TypologiesCours);
  r.Regroupements = ModuleDeGenre(contexte, GT_RegroupementsCours);
  r.Sites = InstanceSites();
  r.ModuleSites = r.Sites ? &r.Sites->ModuleSites() : nullptr;
}

// The record number of an identifier of another table, 0 when absent; that
// table's cursor kept.
std::int32_t TModuleCours::NumeroLu(TReferencesLues& r, TCarteIdentifiants& carte, TModuleTable* module,
                                    std::int32_t identifiant) const {
  if (!module || identifiant == 0) return 0;
  // During a whole-file read the identifier is looked up in a map kept with the other lookups, not
  // by a search of the table for each course.
  if (r.Lecture) return std::int32_t(carte.Numero(module, TIdentifiant(identifiant)).Valeur);
  if (!module->Table()) return 0;
  return std::int32_t(module->Numero(TIdentifiant(identifiant)).Valeur);
}

// The default typology, remembered during a whole-file read for as long as the table's handle and
// version stay the same. A table reopened or changed meanwhile causes a new search.
std::int32_t TModuleCours::TypologieParDefaut(TReferencesLues& r) const {
  if (!r.Typologies) return 0;
  if (!r.Lecture) return std::int32_t(r.Typologies->NumeroParDefaut().Valeur);
  TypeTableXi table = r.Typologies->Poignee();
  if (table && table == r.TableTypologies && XiVersion(table) == r.VersionTypologies) return r.TypologieParDefaut;
  r.TypologieParDefaut = std::int32_t(r.Typologies->NumeroParDefaut().Valeur);
  // Read after the search, which may have built the order it went through.
  r.TableTypologies = table;
  r.VersionTypologies = XiVersion(table);
  return r.TypologieParDefaut;
}

// The site of a serial, 0 when none has it (a course has no default site).
std::int32_t TModuleCours::SiteLu(TReferencesLues& r, std::int32_t serie) const {
  if (!r.Sites) return 0;
  TNumeroArticle site;
  // When the map gives no answer, the ordinary search by serial below decides.
  if (r.Lecture && r.ModuleSites && r.CarteSites.Chercher(*r.ModuleSites, kCleSerieSite, serie, site))
    return std::int32_t(site.Valeur);
  r.Sites->NumeroSite(TNumeroSerie(serie), site, 1);
  return std::int32_t(site.Valeur);
}

// Turns the stored identifiers of one file record into record numbers. Returns true when a
// subject, weighting or typology had to be replaced, which makes the caller mark the base; a
// grouping, memo or site not found does not count.
bool TModuleCours::ResoudreReferences(const std::uint8_t* f, TArticleCours& c, std::size_t indice,
                                      TReferencesLues& r) const {
  const TParticulariteDisposition& p = DispositionsCours()[indice].Particularite;
  bool manque = false;

  // The subject.
  if (p.Matiere >= 0) {
    // An identifier of 0 also resolves to 0, so a course stored without a subject gets record 1
    // and counts as damaged.
    c.Matiere = NumeroLu(r, r.CarteMatieres, r.Matieres, Lire32(f, p.Matiere));
    if (c.Matiere == 0) {
      c.Matiere = 1;
      manque = true;
    }
  }

  // The weightings: one not found, or a number past the table's, is the first.
  const std::int32_t nombrePonderations = NombreArticles(r.Ponderations);
  // With three weightings, an identifier leading to record 5 gives 1 and sets manque, just like
  // one not found. An identifier of 0 is damage too, unless zeroSansMarque excuses it.
  auto ponderation = [&](std::int32_t identifiant, bool zeroSansMarque) {
    if (identifiant == 0 && zeroSansMarque) return 1;
    std::int32_t numero = NumeroLu(r, r.CartePonderations, r.Ponderations, identifiant);
    if (numero == 0 || numero > nombrePonderations) {
      manque = true;
      numero = 1;
    }
    return numero;
  };
  // The file has one weighting and memory has two, so both are set here. If the stored one is
  // record 4, the pair becomes (1, 4) with the CFA on and (4, 1) with it off.
  if (p.UnePonderation && p.Ponderation >= 0) {
    const std::int32_t numero = ponderation(Lire32(f, p.Ponderation), false);
    if (Contexte().Parametres.ActivationCFA) {
      c.Ponderation = 1;
      c.PonderationT2 = numero;
    } else {
      c.Ponderation = numero;
      c.PonderationT2 = 1;
    }
  } else {
    if (p.Ponderation >= 0) c.Ponderation = ponderation(Lire32(f, p.Ponderation), false);
    // A new course's second weighting is stored as 0: it reads as the
    // first weighting, as the course had it, and is no damage.
    if (p.PonderationT2 >= 0) c.PonderationT2 = ponderation(Lire32(f, p.PonderationT2), true);
  }

  // The typology: none stored is the default one, without damage.
  if (p.Typologie >= 0) {
    const std::int32_t identifiant = Lire32(f, p.Typologie);
    if (identifiant <= 0) {
      c.Typologie = TypologieParDefaut(r);
    } else {
      c.Typologie = NumeroLu(r, r.CarteTypologies, r.Typologies, identifiant);
      // A number of 0 means the identifier is unknown. The count applies to the layouts that ask
      // for it.
      if (c.Typologie == 0 || (p.TypologieBornee && c.Typologie > NombreArticles(r.Typologies))) {
        c.Typologie = TypologieParDefaut(r);
        manque = true;
      }
    }
  }

  // The grouping: by record number once the groupings have their table
  // (one not found is none), else kept as read.
  if (p.Regroupement >= 0) {
    const std::int32_t identifiant = Lire32(f, p.Regroupement);
    // Without the groupings' module the raw identifier stays in the field, and ApresSerialisation
    // writes it back as it is under the same condition, so it survives a read and a save.
    c.Regroupement = identifiant != 0 && r.Regroupements
                         ? NumeroLu(r, r.CarteRegroupements, r.Regroupements, identifiant)
                         : identifiant;
  }

  // The memo: by identifier, or its text, which becomes a memo of its own.
  c.Memo = 0;
  if (p.IdentifiantMemo >= 0) {
    const auto identifiant = LirePetitBoutiste<std::uint32_t>(f + p.IdentifiantMemo);
    if (identifiant != 0 && Memos) c.Memo = Memos->NumeroMemo(identifiant);
  } else if (p.TexteMemo >= 0) {
    // The length byte comes from the file and is capped at the 33 characters the field holds, so
    // the text cannot run into the fields after it.
    const std::uint8_t longueur = std::min<std::uint8_t>(f[p.TexteMemo], 33);
    // An empty text creates no memo, and the course keeps 0.
    if (longueur > 0 && Memos)
      c.Memo = Memos->CreerMemo(std::string_view(reinterpret_cast<const char*>(f + p.TexteMemo + 1), longueur));
  }

  // The site: one not found is the courses' default.
  if (p.Site >= 0) c.Site = SiteLu(r, Lire32(f, p.Site));
  return manque;
}

// Completes a record whose plain fields are already in place; f is the file form the references
// are still read from. The weeks are bounded first, because the counts below are taken from them.
bool TModuleCours::ApresDeserialisation(const std::uint8_t* f, std::uint8_t* article, TypeGenreModif genre) const {
  // Changed where it lies: the record is the engine's own layout.
  TArticleCours& c = *reinterpret_cast<TArticleCours*>(article);
  const std::size_t indice = IndiceDisposition();
  const TParticulariteDisposition& p = DispositionsCours()[indice].Particularite;

  // Weeks outside 1..52 mean nothing in a year of planning.
  BornerSemaines(c.Domaine);
  BornerSemaines(c.Potentiel);
  // A single stored set stands for both. If it holds weeks 3 to 12, Potentiel gets the same weeks
  // and NombreSemaines becomes 10.
  if (p.UnSeulDomaine) {
    c.Potentiel = c.Domaine;
    c.NombreSemaines = NombreSemainesDe(c.Potentiel);
  }
  // Ten possible weeks for a course of 8 give 1; ten for a course of 10 give 0.
  if (p.MobiliteCalculee) c.Mobilite = NombreSemainesDe(c.Potentiel) != c.NombreSemaines ? 1 : 0;
  // Any value other than 0 becomes 2, the one option these layouts can express.
  if (p.OptionsDrapeau) c.Options = c.Options != 0 ? 2 : 0;
  // In a whole-file read the model has already brought the user and date, the same for all its
  // courses; here the course is converted alone and gets its own.
  if (!p.Utilisateur && !lectureFichier_) {
    c.UtilisateurModification.Affecter(ContexteRequete().CodeUtilisateurCourant.Vue());
    c.DateModification = Now();
  }
  if (!p.Commande) c.CommandeModification = std::int32_t(kCommandeModificationInconnue);

  bool manque;
  // Lecture tells whether the shared lookups are ready. Otherwise a local set is filled for this
  // record and dropped, so no table pointer is kept between separate conversions.
  if (referencesLues_.Lecture) {
    manque = ResoudreReferences(f, c, indice, referencesLues_);
  } else {
    TReferencesLues r;
    ChercherTablesReferencees(r);
    manque = ResoudreReferences(f, c, indice, r);
  }

  TNetBase* base = Base() ? Base() : ObtenirNetBase(0);
  // A course read with the whole table file leaves the father-child links
  // and room groups to set its third indicator again.
  if (genre == GM_Creation && base && base->EtatActif(EB_Lecture)) c.IndicateurC = 0;
  // Neither field belongs to the file form, so both start from 0.
  c.Provisoire = 0;
  c.ValeurAuxiliaire = 0;
  // Done before PlaceReference is set, so that the reference takes the place the conversion
  // leaves.
  if (base && base->EtatActif(EB_Conversion)) ConvertirGrille(c);
  c.PlaceReference = c.Place;
  // Once a whole file's read has marked the base, the others of that read
  // would only mark it again.
  if (manque && !(referencesLues_.Lecture && referencesLues_.BaseMarquee)) {
    MarquerBase();
    // The mark is remembered during a whole-file read alone; separate conversions mark the base
    // each time.
    referencesLues_.BaseMarquee = referencesLues_.Lecture;
  }
  return true;
}

// The reverse of ResoudreReferences: record numbers become the identifiers of the layout in use.
// The plain fields are not handled here.
bool TModuleCours::ApresSerialisation(const std::uint8_t* article, std::uint8_t* f, TypeGenreModif) const {
  TArticleCours c;
  std::memcpy(&c, article, sizeof c);
  TContextePlanning& contexte = Contexte();
  const TParticulariteDisposition& p = DispositionsCours()[IndiceDisposition()].Particularite;
  auto ecrire = [f](std::int32_t decalage, std::int32_t valeur) {
    // An offset of -1 means the layout has no such field, and nothing is written.
    if (decalage >= 0) EcrirePetitBoutiste<std::int32_t>(f + decalage, valeur);
  };
  ecrire(p.Matiere, IdentifiantDe(contexte, GT_Matieres, c.Matiere));
  ecrire(p.Ponderation, IdentifiantDe(contexte, GT_Ponderations, c.Ponderation));
  ecrire(p.PonderationT2, IdentifiantDe(contexte, GT_Ponderations, c.PonderationT2));
  std::int32_t typologie = 0;
  // No typology is stored as 0, which a read takes as the default without damage. A number that no
  // longer leads to a typology is stored as the identifier of record 1.
  if (c.Typologie != 0) {
    typologie = IdentifiantDe(contexte, GT_TypologiesCours, c.Typologie);
    if (typologie == 0) typologie = IdentifiantDe(contexte, GT_TypologiesCours, 1);
  }
  ecrire(p.Typologie, typologie);
  ecrire(p.Regroupement, c.Regroupement != 0 && ModuleDeGenre(contexte, GT_RegroupementsCours)
                             ? IdentifiantDe(contexte, GT_RegroupementsCours, c.Regroupement)
                             : c.Regroupement);
  // A course without a memo stores 0, as does any course while no memo store is attached.
  if (p.IdentifiantMemo >= 0)
    EcrirePetitBoutiste<std::uint32_t>(f + p.IdentifiantMemo, c.Memo != 0 && Memos ? Memos->IdentifiantMemo(c.Memo) : 0);
  if (p.Site >= 0) {
    TSites* sites = InstanceSites();
    ecrire(p.Site, sites && c.Site != 0 ? std::int32_t(sites->IdentSite(TNumeroArticle(std::uint32_t(c.Site))).Valeur) : 0);
  }
  return true;
}

// Creates the section on the context's slot for the courses' table. Module must be set before the
// section reads or records anything, since TNetCours casts it to TModuleCours. The verifiers run
// on this same module.
std::unique_ptr<TNetXi> TModuleCours::CreerSectionPropre(TNetBase& base) {
  auto section = CreerNetXi<TNetCours>(base, &Contexte().TablesXi[kGenreTableCours], TailleFormeFichier(),
                                       Description().Extension, false);
  section->Module = this;
  section->AjouterVerificateur(std::make_unique<TVerificateurTypologieCours>(this));
  section->AjouterVerificateur(std::make_unique<TVerificateurDomainesCours>(this));
  return section;
}

// Walks the courses and rewrites those whose given field holds ancien. An ancien of 0 is refused,
// as it would match the courses that have no such reference. The code is in force throughout, so
// the stamps name this command.
void TModuleCours::RemplacerReferenceDesCours(std::int32_t TArticleCours::*champ, std::uint32_t code,
                                              TNumeroArticle ancien, TNumeroArticle remplacement) {
  if (!Table() || ancien.Valeur == 0) return;
  TCommandeEnCours enCours(code);
  Parcourir(
      [&] {
        // Compared with the record the walk has reached; courses holding another value are not
        // written.
        if (ArticleCourant().*champ == std::int32_t(ancien.Valeur)) {
          // The stored record: the buffer may hold anything.
          XiAccederArticle(Table(), XiNumeroCourant(Table()));
          Article().*champ = std::int32_t(remplacement.Valeur);
          Reecrire();
        }
        // False lets the walk go on to the next course. Its order, 0, is by record number, so
        // rewriting a course does not move it within the walk.
        return false;
      },
      0);
}

// When RemplacerParCommandes is attached it does the whole replacement, told by 3 that the site is
// meant (2 for the typology below). Otherwise the courses are rewritten directly.
void TModuleCours::RemplacerSiteDesCours(TNumeroArticle site, TNumeroArticle remplacement) {
  if (RemplacerParCommandes) return RemplacerParCommandes(3, site, remplacement);
  RemplacerReferenceDesCours(&TArticleCours::Site, kCodeModificationSiteCours, site, remplacement);
}

void TModuleCours::RemplacerTypologieDesCours(TNumeroArticle typologie, TNumeroArticle remplacement) {
  if (RemplacerParCommandes) return RemplacerParCommandes(2, typologie, remplacement);
  RemplacerReferenceDesCours(&TArticleCours::Typologie, kCodeModificationTypologieCours, typologie, remplacement);
}

// Carries a course from the file's grid to the current one. The converted place goes to
// PlaceRetenue, and the course itself ends without a place whatever the outcome.
void TModuleCours::ConvertirGrille(TArticleCours& c) const {
  const TGrillePlaces& grille = Contexte().Grille;
  const TJoursOuvres& jours = Contexte().Parametres.JoursOuvres;
  const std::int32_t nonPlace = grille.PlacesGrille;
  // At least 1, because both numbers serve as divisors.
  const std::int32_t ancienParHeure = std::max(1, grille.PlacesParHeureFichier);
  const std::int32_t ancienParJour = std::max(1, grille.PlacesParJourFichier);

  // From 2 places an hour to 4, a duration of 3 becomes 6. From 4 to 1 the division gives 0,
  // raised to 1 below; a result longer than a day is cut to one day.
  std::uint32_t duree = std::uint32_t(c.Duree) * std::uint32_t(grille.PlacesParHeure) / std::uint32_t(ancienParHeure);
  if (duree == 0) duree = 1;
  if (duree > std::uint32_t(grille.PlacesParJour)) duree = std::uint32_t(grille.PlacesParJour);
  c.Duree = std::int32_t(duree);

  // The not-placed mark of the file's grid: 5 working days of 10 places gave 50.
  const std::int32_t ancienNonPlace = jours.NombreJoursOuvres() * ancienParJour;
  if (!EtatCoursPlace(c.Etat)) {
    if (c.Place == ancienNonPlace) c.Place = nonPlace;
  } else if (c.Place == ancienNonPlace) {
    // A father may count as placed without having a place of its own; its mark is translated and
    // its state kept.
    if (c.Parente == kCoursPere) c.Place = nonPlace;
  } else {
    // A day past the working days has no weekday (NiemeJourOuvre would
    // answer Monday for it).
    const std::int32_t rang = c.Place / ancienParJour;
    // The rank among working days becomes a weekday. The value 8 stands for none and leads to the
    // failure branch below.
    const std::int32_t jour = rang < jours.NombreJoursOuvres() ? jours.NiemeJourOuvre(rang) : 8;
    if (jour > 7 || !jours.EstJourOuvre(jour)) {
      c.Place = nonPlace;
      c.Etat = kEtatEchec;
    } else {
      // From 10 places a day and 1 an hour to 20 and 2, place 23 lasting 2 is day rank 2, slot 3.
      // The slot becomes 6 and the duration 4; 6 + 4 - 1 is below 20, so the place is 2 * 20 + 6 =
      // 46.
      const std::int32_t creneau = (c.Place % ancienParJour) * grille.PlacesParHeure / ancienParHeure;
      if (creneau + c.Duree - 1 < grille.PlacesParJour) {
        c.Place = jours.RangJourOuvre(jour, jours.PremierJourOuvre()) * grille.PlacesParJour + creneau;
      } else {
        // The course would run past the end of the day. In the same grids, slot 9 becomes 18 and a
        // duration of 4 would reach slot 21, when the last is 19.
        c.Place = nonPlace;
        c.Etat = kEtatEchec;
      }
    }
  }
  // These copies must be taken before Place is overwritten just below, or the converted place
  // would be lost.
  c.PlaceRetenue = c.Place;
  c.SemainesRetenues = c.Domaine;
  c.Place = nonPlace;
  c.ValeurMeilleurePlace = 0;
}

// Converts a copy and puts it back in the table's buffer. The record is not written here.
void TModuleCours::ConvertirGrilleCours() {
  if (!Table()) return;
  TArticleCours c = ArticleCourant();
  ConvertirGrille(c);
  std::memcpy(Table(), &c, sizeof c);
}

// Gives the father the dominant state among its children's. The guard puts the cursor back on the
// starting course at every exit, since finding the father and walking the children both move it.
void TModuleCours::RecalculerEtatCoursPere() {
  TypeTableXi table = Table();
  if (!table || !Familles) return;
  TPositionSauvee garde(table);
  if (!Familles->AllerAuCoursPere()) return;
  const std::uint32_t pere = XiNumeroCourant(table);
  // Also the result when the father has no children.
  std::uint8_t etat = kEtatNonPlacable;
  Familles->ParcourirCoursFils([&] {
    etat = EtatCoursDominant(etat, ArticleCourant().Etat);
    return false;
  });
  // The walk left the cursor on another course, so the father is accessed again before being
  // changed. An unchanged state is not written, which avoids a needless stamp and notification.
  if (!XiAccederArticle(table, pere) || ArticleCourant().Etat == etat) return;
  Article().Etat = etat;
  if (XiModifier(table)) {
    NotifierModificationCours();
  }
}

// An empty text means the typology is sound. A number of 0, an unopened typology table and a
// missing record all give the message.
String TModuleCours::ErreurTypologie() {
  const std::int32_t typologie = ArticleCourant().Typologie;
  TModuleTable* typologies = ModuleDeGenre(Contexte(), GT_TypologiesCours);
  if (typologie != 0 && typologies && typologies->Table() && XiArticleExiste(typologies->Table(), std::uint32_t(typologie)))
    return String();
  return "Impossible d'accèder au type no = "_cp + IntToStr(typologie);
}

// Either set is enough to raise the message; CorrigerDomaines bounds both.
String TModuleCours::ErreurDomaines() const {
  const TArticleCours& c = ArticleCourant();
  if (!HorsSemaines(c.Domaine) && !HorsSemaines(c.Potentiel)) return String();
  return "Problème avec du domaine cours ou potentiel non compris dans [1..52]"_cp;
}

void TModuleCours::CorrigerTypologie() {
  // The typology command of the course layer is not here yet: the default
  // typology is written as that command would, for every week.
  TypeTableXi table = Table();
  TModuleTable* typologies = ModuleDeGenre(Contexte(), GT_TypologiesCours);
  if (!table || !typologies || XiNumeroCourant(table) == 0) return;
  const std::int32_t parDefaut = std::int32_t(typologies->NumeroParDefaut().Valeur);
  if (parDefaut == 0) return;
  // In force while the course is written, so its stamp carries the typology command's code.
  TCommandeEnCours enCours(kCodeModificationTypologieCours);
  Article().Typologie = parDefaut;
  if (XiModifier(table)) {
    NotifierModificationCours();
  }
}

void TModuleCours::CorrigerDomaines() {
  TypeTableXi table = Table();
  if (!table || XiNumeroCourant(table) == 0) return;
  TArticleCours& c = Article();
  // Weeks 1 to 52 are kept as they were; only bits outside that range are cleared.
  c.Domaine = Semaines1A52(c.Domaine);
  c.Potentiel = Semaines1A52(c.Potentiel);
  if (XiModifier(table)) {
    NotifierModificationCours();
  }
}

// Priorities are indexed by state, so from strongest to weakest the states run 0, 3, 2, 5, 1, 4.
// States 1 and 3 weigh 2 and 5, hence 3 is returned. A state above 5 weighs 0 and loses to any
// known one.
std::uint8_t EtatCoursDominant(std::uint8_t a, std::uint8_t b) {
  static constexpr std::uint8_t kPriorites[6] = {6, 2, 4, 5, 1, 3};
  const std::uint8_t pa = a < 6 ? kPriorites[a] : 0, pb = b < 6 ? kPriorites[b] : 0;
  return pa > pb ? a : b;
}

// The reference is taken before the pointer moves into the context, which then owns the module;
// the object itself stays at the same address. The executor is registered once the module is in
// its slot.
TModuleCours& InstallerModuleCours(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleCours>(contexte);
  TModuleCours& cours = *module;
  contexte.Modules[kGenreTableCours] = std::move(module);
  cours.EnregistrerExecuteur();
  return cours;
}

TModuleCours* ModuleCours() {
  return ModulePlanning<TModuleCours>(kGenreTableCours);
}

// The weeks present in both sets, byte by byte. Bits outside 1 to 52 are treated like the others,
// so bounded sets give a bounded result.
TypeDomaineHebdomadaire InterSemaines(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b) {
  TypeDomaineHebdomadaire r{};
  for (std::size_t i = 0; i < 7; ++i) r.Octets[i] = a.Octets[i] & b.Octets[i];
  return r;
}

TypeDomaineHebdomadaire UnionSemaines(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b) {
  TypeDomaineHebdomadaire r{};
  for (std::size_t i = 0; i < 7; ++i) r.Octets[i] = a.Octets[i] | b.Octets[i];
  return r;
}

// Sets {3, 4} and {4, 9} share week 4 and meet; {3} and {9} do not. An empty set meets nothing.
bool SemainesSeRencontrent(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b) {
  return !InterSemaines(a, b).EstVide();
}
