/*
 * Keeps the table of students: its fields, keys, file layouts and commands are described once in a
 * table of data, and the module adds what that description cannot express. A command comes in
 * through the executor; the two deletions that carry a mode are handled there, the others go to
 * the base class, with the module's own codes decoded in ExecuterAutreCommande. Changes work on
 * the table's single record buffer, so a routine that moves to another student saves the position
 * first. Installation links the module to the places, countries and admission modes that students
 * refer to, and the destructor undoes those links.
 */
#include "planning/tables/Eleve.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "kernel/values/Comparaisons.h"
#include "network/sessions/ContexteRequete.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/LecteurParametres.h"
#include "platform/rtl/Chaine.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

using A = TArticleEleve;

// The values are indexes into the Champs list built below, so both must keep the same order:
// ChampVille is 8 and the ninth row of Champs describes Ville. A field inserted in one and not in
// the other shifts the layouts and the setters onto the wrong fields.
enum : std::uint8_t {
  ChampNumero,
  ChampConnexion,
  ChampNom,
  ChampNomJeuneFille,
  ChampPrenom,
  ChampAdresse1,
  ChampAdresse2,
  ChampCodePostal,
  ChampVille,
  ChampFixe,
  ChampPortable,
  ChampNumeroNational,
  ChampDate,
  ChampLieu,
  ChampPays,
  ChampSexe,
  ChampRedoublant,
  ChampCursus,
  ChampModalite,
  ChampEmail,
  ChampPublie,
  ChampProprietaire,
};

// Where each layout keeps the coded value, and how many of its characters
// it holds; the current layout writes one more than it reads.
struct TPlaceCodee {
  // Counted in bytes from the start of the file form, not of the record in memory.
  std::uint32_t Decalage;
  std::uint8_t Lus, Ecrits;
};
// One row per layout, in the order of Dispositions. The value sits in a gap that the layouts'
// lists leave out: in the last one Publie is at 513, the coded value takes 514 to 526 and
// Proprietaire begins at 527, which is why 13 bytes can be written there.
constexpr std::array<TPlaceCodee, 5> kPlacesCodees{{{166, 12, 12}, {427, 12, 12}, {433, 12, 12}, {513, 12, 12},
                                                    {514, 12, 13}}};

TDescriptionTable Construire() {
  TDescriptionTable d;
  d.Nom = "Eleve";
  d.Module = MC_Eleve;
  d.Genre = kGenreTableEleve;
  d.Extension = ".ELE";
  d.TailleArticle = sizeof(A);
  d.NombreCles = 8;
  d.CleIdentifiant = CleEleveNumero;
  d.Champs = {
      {offsetof(A, NumeroEleve), TGenreChamp::Entier},
      {offsetof(A, IdentifiantConnexion), TGenreChamp::ChaineCourte, 80},
      {offsetof(A, Nom), TGenreChamp::ChaineCourte, 25},
      {offsetof(A, NomJeuneFille), TGenreChamp::ChaineCourte, 25},
      {offsetof(A, Prenom), TGenreChamp::ChaineCourte, 25},
      {offsetof(A, Adresse1), TGenreChamp::ChaineCourte, 60},
      {offsetof(A, Adresse2), TGenreChamp::ChaineCourte, 60},
      {offsetof(A, CodePostal), TGenreChamp::ChaineCourte, 5},
      {offsetof(A, Ville), TGenreChamp::Reference, 0, GT_Lieux},
      {offsetof(A, Fixe), TGenreChamp::ChaineCourte, 20},
      {offsetof(A, Portable), TGenreChamp::ChaineCourte, 20},
      {offsetof(A, NumeroNational), TGenreChamp::ChaineCourte, 16},
      {offsetof(A, Date), TGenreChamp::Reel},
      {offsetof(A, Lieu), TGenreChamp::Reference, 0, GT_Lieux},
      {offsetof(A, Pays), TGenreChamp::Reference, 0, GT_Pays},
      {offsetof(A, Sexe), TGenreChamp::Octet},
      {offsetof(A, Redoublant), TGenreChamp::Octet},
      {offsetof(A, Cursus), TGenreChamp::ChaineCourte, 60},
      {offsetof(A, Modalite), TGenreChamp::Reference, 0, GT_ModalitesAdmission},
      {offsetof(A, Email), TGenreChamp::ChaineCourte, 60},
      {offsetof(A, Publie), TGenreChamp::Octet},
      {offsetof(A, Proprietaire), TGenreChamp::ChaineCourte, 3},
  };
  // These segments are shared by several keys. A name's segment covers the whole short string, its
  // length byte included, which is why its size comes from sizeof and not from the 25 characters.
  const TSegmentXi nom{offsetof(A, Nom), sizeof(TShortString<25>), &ComparerChainesCourtes};
  const TSegmentXi prenom{offsetof(A, Prenom), sizeof(TShortString<25>), &ComparerChainesCourtes};
  const TSegmentXi date{offsetof(A, Date), 8, &ComparerTableauxReels};
  d.Cles = {
      {CleEleveNumero, false, {{offsetof(A, Identifiant), 4, &ComparerEntiers}}},
      {CleEleveNomPrenomDate, true, {nom, prenom, date}},
      {CleEleveOrdre, false, {{offsetof(A, OrdreA), 1, &ComparerOctets}, {offsetof(A, OrdreB), 1, &ComparerOctets},
                              nom, prenom}},
      {CleEleveNumeroNational, false,
       {{offsetof(A, NumeroNational), sizeof(TShortString<16>), &ComparerChainesCourtes}}},
      {CleEleveSerie, true, {{offsetof(A, NumeroEleve), 4, &ComparerCardinaux}}},
      {CleEleveConnexion, false,
       {{offsetof(A, IdentifiantConnexion), sizeof(TShortString<80>), &ComparerChainesCourtes}}},
      {CleEleveNomDate, false, {nom, date}},
      {CleEleveNomPrenom, false, {nom, prenom}},
  };
  // From the oldest layout to the newest; each gives its version, the size of its file form and
  // the place of each field it holds. The position in this list also picks the row of
  // kPlacesCodees, so a layout added here needs its row there. A field left out of a list is
  // filled by CompleterArticle.
  d.Dispositions = {
      {{0, 0, 0, 0},
       184,
       {{0, ChampNumero},
        {4, ChampNom},
        {30, ChampPrenom},
        {56, ChampNumeroNational},
        {80, ChampDate},
        {88, ChampLieu},
        {92, ChampPays},
        {96, ChampSexe},
        {104, ChampRedoublant},
        {105, ChampEmail},
        {179, ChampProprietaire}}},
      {{4, 0, 1, 0},
       448,
       {{0, ChampNumero},        {4, ChampNom},           {30, ChampNomJeuneFille}, {56, ChampPrenom},
        {84, ChampAdresse1},     {145, ChampAdresse2},    {206, ChampCodePostal},   {212, ChampVille},
        {216, ChampFixe},        {237, ChampPortable},    {258, ChampNumeroNational}, {280, ChampDate},
        {288, ChampLieu},        {292, ChampPays},        {296, ChampSexe},         {304, ChampRedoublant},
        {305, ChampCursus},      {366, ChampEmail},       {440, ChampProprietaire}}},
      {{4, 0, 6, 0},
       456,
       {{0, ChampNumero},        {4, ChampNom},           {30, ChampNomJeuneFille}, {56, ChampPrenom},
        {84, ChampAdresse1},     {145, ChampAdresse2},    {206, ChampCodePostal},   {212, ChampVille},
        {216, ChampFixe},        {237, ChampPortable},    {258, ChampNumeroNational}, {280, ChampDate},
        {288, ChampLieu},        {292, ChampPays},        {296, ChampSexe},         {304, ChampRedoublant},
        {305, ChampCursus},      {368, ChampModalite},    {372, ChampEmail},        {446, ChampProprietaire}}},
      {{4, 0, 9, 0},
       536,
       {{0, ChampNumero},         {4, ChampConnexion},     {85, ChampNom},          {111, ChampNomJeuneFille},
        {137, ChampPrenom},       {164, ChampAdresse1},    {225, ChampAdresse2},    {286, ChampCodePostal},
        {292, ChampVille},        {296, ChampFixe},        {317, ChampPortable},    {338, ChampNumeroNational},
        {360, ChampDate},         {368, ChampLieu},        {372, ChampPays},        {376, ChampSexe},
        {384, ChampRedoublant},   {385, ChampCursus},      {448, ChampModalite},    {452, ChampEmail},
        {526, ChampProprietaire}}},
      {{5, 0, 9, 0},
       kTailleFormeEleve,
       {{0, ChampNumero},         {4, ChampConnexion},     {85, ChampNom},          {111, ChampNomJeuneFille},
        {137, ChampPrenom},       {164, ChampAdresse1},    {225, ChampAdresse2},    {286, ChampCodePostal},
        {292, ChampVille},        {296, ChampFixe},        {317, ChampPortable},    {338, ChampNumeroNational},
        {360, ChampDate},         {368, ChampLieu},        {372, ChampPays},        {376, ChampSexe},
        {384, ChampRedoublant},   {385, ChampCursus},      {448, ChampModalite},    {452, ChampEmail},
        {513, ChampPublie},       {527, ChampProprietaire}}},
  };
  // The fields' setters; the other commands are the module's own.
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut},
      {0x0200, TGenreCommande::ModifierChamp, ChampNom},
      {0x0201, TGenreCommande::ModifierChamp, ChampPrenom},
      {0x0202, TGenreCommande::ModifierChamp, ChampNumeroNational},
      {0x0203, TGenreCommande::ModifierChamp, ChampDate},
      {0x0204, TGenreCommande::ModifierChamp, ChampLieu},
      {0x0205, TGenreCommande::ModifierChamp, ChampPays},
      {0x0206, TGenreCommande::ModifierChamp, ChampSexe},
      {0x0207, TGenreCommande::ModifierChamp, ChampRedoublant},
      {0x0208, TGenreCommande::ModifierChamp, ChampEmail},
      {0x0209, TGenreCommande::ModifierChamp, ChampNomJeuneFille},
      {0x020a, TGenreCommande::ModifierChamp, ChampCursus},
      {0x020b, TGenreCommande::ModifierChamp, ChampAdresse1},
      {0x020c, TGenreCommande::ModifierChamp, ChampAdresse2},
      {0x020d, TGenreCommande::ModifierChamp, ChampCodePostal},
      {0x020e, TGenreCommande::ModifierChamp, ChampVille},
      {0x020f, TGenreCommande::ModifierChamp, ChampFixe},
      {0x0210, TGenreCommande::ModifierChamp, ChampPortable},
      {0x0213, TGenreCommande::ModifierChamp, ChampModalite},
      {0x0300, TGenreCommande::Supprimer},
      {0x0301, TGenreCommande::SupprimerTous},
  };
  d.CleParcours = CleEleveNumero;
  return d;
}

// The row whose operation matches, or null when the description has none, which is the case of the
// module's own commands.
const TLigneCommande* LigneEleve(std::uint16_t operation) {
  for (const TLigneCommande& ligne : DescriptionEleve().Commandes)
    if (ligne.Operation == operation) return &ligne;
  return nullptr;
}

// The identifiers of a list turned into the students' record numbers.
bool LireListe(TLecteurParametres& lecteur, TModuleEleve& eleves, std::vector<TNumeroArticle>& numeros) {
  std::vector<TIdentifiant> identifiants;
  // The list is left as it was when the parameters cannot be read.
  if (!lecteur.Identifiants(identifiants)) return false;
  numeros = eleves.Numeros(identifiants);
  return true;
}

}  // namespace

double TArticleEleve::DateNaissance() const {
  double d;
  // Copied byte by byte because the field is raw storage, which need not be aligned for a double.
  std::memcpy(&d, Date, 8);
  return d;
}

const TDescriptionTable& DescriptionEleve() {
  // Built at the first call and kept until the program ends, so the pointers LigneEleve returns
  // into it stay valid.
  static const TDescriptionTable description = Construire();
  return description;
}

TModuleEleve::TModuleEleve(TContextePlanning& contexte) : TModuleTable(DescriptionEleve(), contexte) {}

TModuleEleve::~TModuleEleve() {
  // The tables below stop asking a module that is gone.
  TContextePlanning& contexte = Contexte();
  if (auto* lieux = ModulePlanning<TModuleLieu>(contexte, GT_Lieux)) {
    // A link is cleared only if it still points here, so one set since by another object is left
    // alone. The countries' link is compared with a member of this module, whose address dies with
    // it.
    if (lieux->References == this) lieux->References = nullptr;
    if (lieux->ReferencesPays().Eleves == &referencesPays_) lieux->ReferencesPays().Eleves = nullptr;
  }
  if (auto* pays = ModulePlanning<TModulePays>(contexte, GT_Pays); pays && pays->References == &referencesPays_)
    pays->References = nullptr;
  if (auto* modalites = ModulePlanning<TModuleModaliteAdmission>(contexte, GT_ModalitesAdmission);
      modalites && modalites->References == this)
    modalites->References = nullptr;
}

// True when the connected user lacks the right that this kind of command needs. A kind outside the
// enumeration reaches the end and is refused.
bool TModuleEleve::Refuse(const TLigneCommande& ligne) {
  switch (ligne.Genre) {
    case TGenreCommande::ParDefaut:
      return false;
    case TGenreCommande::Creer:
    case TGenreCommande::CreerChamp:
      return !DroitCreerEtudiants();
    case TGenreCommande::ModifierTout:
    case TGenreCommande::ModifierChamp:
      // While a deletion elsewhere replaces references, enCascade_ lets the change through even if
      // the user may not modify students.
      return !enCascade_ && !DroitModifierEtudiants();
    case TGenreCommande::Supprimer:
    case TGenreCommande::SupprimerTous:
    case TGenreCommande::SupprimerListe:
      return !DroitSupprimerEtudiants();
    // Not refused here, because the routines behind these commands test the right themselves, as
    // CreerEleve and ModifierListe do.
    case TGenreCommande::Propre:
      return false;
  }
  return true;
}

// --- converters

void TModuleEleve::CompleterArticle(const TDispositionFichier& disposition, std::uint8_t* article) const {
  // The fields the layout lacks are empty, and a student is published.
  const auto& champs = Description().Champs;
  // The index is the field's number, the same one the layouts use. The first layout has no place
  // for field 8, Ville, so its bytes are set to zero and the student names no town.
  for (std::size_t i = 0; i < champs.size(); ++i) {
    const bool present = std::any_of(disposition.Places.begin(), disposition.Places.end(),
                                     [i](const TPlaceFichier& p) { return p.Champ == i; });
    if (!present) std::memset(article + champs[i].Decalage, 0, champs[i].Taille());
  }
  // Has to come after the loop, which has just set Publie to zero for a layout without it.
  auto* a = reinterpret_cast<A*>(article);
  if (std::none_of(disposition.Places.begin(), disposition.Places.end(),
                   [](const TPlaceFichier& p) { return p.Champ == ChampPublie; }))
    a->Publie = 1;
}

bool TModuleEleve::ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article,
                                        TypeGenreModif genre) const {
  auto* a = reinterpret_cast<A*>(article);
  // An index beyond the table falls back on its last row, the current layout.
  const TPlaceCodee& codee = kPlacesCodees[std::min(IndiceDisposition(), kPlacesCodees.size() - 1)];
  // The length is the number of characters the layout holds, whatever they contain. The rest of
  // the array is cleared so that nothing of the record previously in the buffer remains after
  // them.
  a->ValeurCodee.Longueur = codee.Lus;
  std::memcpy(a->ValeurCodee.Octets, formeFichier + codee.Decalage, codee.Lus);
  std::memset(a->ValeurCodee.Octets + codee.Lus, 0, sizeof a->ValeurCodee.Octets - codee.Lus);
  // Set only when the read creates the record. CreerEleve gives 1 to both, so students read from a
  // file and students created by command differ in OrdreB, the second segment of the CleEleveOrdre
  // key.
  if (genre == GM_Creation) {
    a->OrdreB = 0;
    a->OrdreA = 1;
  }
  // Keeps the greatest student number met, whatever the order the records are read in; CreerEleve
  // numbers the next student from it.
  TNumeroArticle& dernier = Contexte().DerniersNumerosArticles[kGenreTableEleve];
  dernier.Valeur = std::max(dernier.Valeur, a->NumeroEleve);
  return true;
}

bool TModuleEleve::ApresSerialisation(const std::uint8_t* article, std::uint8_t* formeFichier,
                                      TypeGenreModif) const {
  const auto* a = reinterpret_cast<const A*>(article);
  const TPlaceCodee& codee = kPlacesCodees[std::min(IndiceDisposition(), kPlacesCodees.size() - 1)];
  // Neither the stored length nor the room in the layout is exceeded. A value read with 12
  // characters and written in the current layout gives 12, and the thirteenth byte keeps the zero
  // put there just before the copy.
  const std::size_t n = std::min<std::size_t>(a->ValeurCodee.Longueur, codee.Ecrits);
  std::memset(formeFichier + codee.Decalage, 0, codee.Ecrits);
  std::memcpy(formeFichier + codee.Decalage, a->ValeurCodee.Octets, n);
  return true;
}

// --- lookups and walks

bool TModuleEleve::AllerAEleveParIdentifiant(std::string_view identifiant) {
  // The table's buffer serves as the search key, so looking for an identifier overwrites the
  // current student's. On success the student found is current; on failure the former one is put
  // back.
  TypeTableXi table = Table();
  if (!table) return false;
  const std::uint32_t avant = XiNumeroCourant(table);
  // A copy of the whole buffer, for the case where there is no current record to read again.
  std::vector<std::uint8_t> tampon(table, table + sizeof(A));
  Article().IdentifiantConnexion = identifiant;
  if (XiRechercher(table, CleEleveConnexion) > 0 && StatutXi == 1) return true;
  // Reading the former record again restores both the cursor and the buffer. Without such a
  // record, or if it cannot be read, the saved bytes are copied back so that the identifier
  // searched does not stay in the buffer.
  if (avant == 0 || !XiAccederArticle(table, avant)) std::memcpy(table, tampon.data(), tampon.size());
  return false;
}

bool TModuleEleve::ParcourirEleves(std::int32_t cle, const std::function<bool()>& action) {
  return Parcourir(action, cle);
}

bool TModuleEleve::ParcourirElevesDuChamp(std::size_t decalage, TNumeroArticle valeur,
                                          const std::function<bool()>& action) {
  // None of the keys starts with a reference, so the whole table is walked and filtered. A student
  // that does not match answers False, which lets the walk go on; it stops at the first match
  // whose action answers True.
  return ParcourirEleves(CleEleveNumero, [&] {
    return LirePetitBoutiste<std::uint32_t>(Table() + decalage) == valeur.Valeur && action();
  });
}

bool TModuleEleve::ParcourirElevesDuLieu(TNumeroArticle lieu, const std::function<bool()>& action) {
  return ParcourirElevesDuChamp(offsetof(A, Lieu), lieu, action);
}

bool TModuleEleve::ParcourirElevesDuPays(TNumeroArticle pays, const std::function<bool()>& action) {
  return ParcourirElevesDuChamp(offsetof(A, Pays), pays, action);
}

bool TModuleEleve::ParcourirElevesDeModalite(TNumeroArticle modalite, const std::function<bool()>& action) {
  return ParcourirElevesDuChamp(offsetof(A, Modalite), modalite, action);
}

void TModuleEleve::RemplacerReference(std::size_t decalage, std::uint32_t code, TNumeroArticle ancien,
                                      TNumeroArticle nouveau) {
  // Zero means no reference: going on would give the new value to the students whose field is
  // empty.
  if (ancien.Valeur == 0) return;
  // The new number in the four-byte form a field's setter takes as its parameter.
  std::uint8_t valeur[4];
  EcrirePetitBoutiste<std::uint32_t>(valeur, nouveau.Valeur);
  // The deletion that asks it was granted: a student left naming a record
  // that is gone would later name whatever record takes its number.
  const bool avant = enCascade_;
  enCascade_ = true;
  // Rewriting a student during the walk does not change its place in it: the walk follows the
  // identifier, and only a reference changes. Answering False takes it through the whole table.
  ParcourirElevesDuChamp(decalage, ancien, [&] {
    ModifierChampEleveCourant(code, valeur);
    return false;
  });
  enCascade_ = avant;
}

void TModuleEleve::RemplacerLieuDesEleves(TNumeroArticle lieu, TNumeroArticle remplacement) {
  RemplacerReference(offsetof(A, Lieu), CM_MODIFIER_LIEU_ELEVE, lieu, remplacement);
}

void TModuleEleve::RemplacerVilleDesEleves(TNumeroArticle lieu, TNumeroArticle remplacement) {
  // Lieu and Ville both name records of the places' table, so freeing a place from the students
  // takes this call as well as RemplacerLieuDesEleves.
  RemplacerReference(offsetof(A, Ville), CM_MODIFIER_VILLE_ELEVE, lieu, remplacement);
}

void TModuleEleve::RemplacerPaysDesEleves(TNumeroArticle pays, TNumeroArticle remplacement) {
  RemplacerReference(offsetof(A, Pays), CM_MODIFIER_PAYS_ELEVE, pays, remplacement);
}

void TModuleEleve::RemplacerModaliteDesEleves(TNumeroArticle modalite, TNumeroArticle remplacement) {
  RemplacerReference(offsetof(A, Modalite), CM_MODIFIER_MODALITEADMISSION_ELEVE, modalite, remplacement);
}

// --- changes

bool TModuleEleve::CreerEleve(std::string_view nom, std::string_view prenom, double date) {
  TypeTableXi table = Table();
  // A date that no file can hold (the read refuses it) would leave a base
  // that cannot be opened again.
  if (!table || !std::isfinite(date) || !DroitCreerEtudiants()) return false;
  TCommandeEnCours enCours(CM_CREER_ELEVE);
  // The buffer still holds the current student; without this the fields not set below would pass
  // from that student to the new one.
  ViderArticle();
  A& a = Article();
  a.OrdreA = 1;
  a.OrdreB = 1;
  a.Publie = 1;
  a.Proprietaire = ContexteRequete().CodeUtilisateurCourant.Vue();
  a.Nom = nom;
  a.Prenom = prenom;
  std::memcpy(a.Date, &date, 8);
  // The number is proposed here but the counter moves only once the record is inserted: with a
  // counter at 41 the student gets 42, and a refused insertion leaves 41, so 42 is offered again.
  TNumeroArticle& dernier = Contexte().DerniersNumerosArticles[kGenreTableEleve];
  a.NumeroEleve = dernier.Valeur + 1;
  const bool cree = InsererTampon(CM_CREER_ELEVE);
  // Read back from the inserted record rather than from the value proposed, and never allowed to
  // lower the counter.
  if (cree) dernier.Valeur = std::max(dernier.Valeur, ArticleCourant().NumeroEleve);
  return cree;
}

bool TModuleEleve::ModifierChampEleveCourant(std::uint32_t code, std::span<const std::uint8_t> valeur) {
  const TLigneCommande* ligne = LigneEleve(OperationCommande(code));
  // Only the operations that set a single field pass; a code for a deletion or one without a row
  // answers False and changes nothing.
  return ligne && ligne->Genre == TGenreCommande::ModifierChamp && ModifierChampCourant(*ligne, valeur);
}

bool TModuleEleve::ModifierProprietaire(std::string_view proprietaire) {
  if (!Table() || !DroitModifierEtudiants()) return false;
  TCommandeEnCours enCours(CM_MODIFIER_PROPRIETAIRE_ELEVE);
  // Cut to the three characters of the field, then put in capitals: "abcd" is kept as "ABC". The
  // command for a list keeps the case it was sent.
  Article().Proprietaire = UpperCaseAscii(proprietaire.substr(0, 3));
  return Reecrire();
}

bool TModuleEleve::ModifierIdentifiantConnexion(std::string_view identifiant) {
  TypeTableXi table = Table();
  if (!table || !DroitModifierEtudiants()) return false;
  // An empty identifier is not searched for, since several students may have none.
  if (!identifiant.empty()) {
    TPositionSauvee garde(table);
    // Searched at the length the field can hold, so two long identifiers that differ only after
    // the 80th character count as the same. The student's own present identifier is found too, and
    // giving it again answers False.
    if (AllerAEleveParIdentifiant(identifiant.substr(0, 80))) return false;
  }
  TCommandeEnCours enCours(CM_MODIFIER_IDENTIFIANT_ELEVE);
  // Written only after the search and its guard are done, because both work on this same buffer
  // and would overwrite the change.
  Article().IdentifiantConnexion = identifiant;
  return Reecrire();
}

bool TModuleEleve::ModifierPublication(std::uint8_t publie) {
  if (!Table() || !DroitModifierEtudiants()) return false;
  TCommandeEnCours enCours(CM_MODIFIER_PUBLICATION_ELEVE);
  // A value already in place answers False and nothing is rewritten.
  if (ArticleCourant().Publie == publie) return false;
  Article().Publie = publie;
  return Reecrire();
}

// One change, given by the caller as a function on the record, applied to each student of the list
// under a single command code. An empty list succeeds before the table and the right are looked
// at, and sends no answer.
bool TModuleEleve::ModifierListe(std::uint32_t code, std::span<const TNumeroArticle> numeros,
                                 const std::function<void(TArticleEleve&)>& affecter) {
  TypeTableXi table = Table();
  if (numeros.empty()) return true;
  if (!table || !DroitModifierEtudiants()) return false;
  TCommandeEnCours enCours(code);
  bool resultat = false;
  {
    TPositionSauvee garde(table);
    for (TNumeroArticle numero : numeros) {
      resultat = XiAccederArticle(table, numero.Valeur);
      // A student whose record cannot be reached is passed over and the rest of the list is still
      // handled.
      if (!resultat) continue;
      affecter(Article());
      resultat = Reecrire();
    }
  }
  // The list handed back is empty by then.
  RepondreRequete(code, 1, ::EmballerIdentifiants(std::vector<TIdentifiant>{}), false);
  return resultat;
}

// The links to a student are removed while the record is still there to be named. Both callbacks
// are optional, and only the one for resources receives the mode of deletion.
void TModuleEleve::AvantSuppression(TNumeroArticle numero) {
  if (SupprimerRelationsRessources) SupprimerRelationsRessources(numero, modeSuppression_);
  if (SupprimerRelationsFamille) SupprimerRelationsFamille(numero);
}

bool TModuleEleve::SupprimerEleveCourant(std::uint8_t mode) {
  // The mode goes through a member because AvantSuppression receives only the record number. It
  // returns to 0 afterwards so that a later deletion does not inherit it.
  modeSuppression_ = mode;
  const bool supprime = SupprimerCourant();
  modeSuppression_ = 0;
  return supprime;
}

bool TModuleEleve::SupprimerTousLesEleves(std::uint8_t mode) {
  // Tested here because the executor calls this routine directly, without going through the base
  // class.
  if (!DroitSupprimerEtudiants()) return false;
  modeSuppression_ = mode;
  SupprimerTous();
  modeSuppression_ = 0;
  // The default records are created again once the table has been emptied, with the mode already
  // back to 0.
  CreerParDefaut();
  return true;
}

bool TModuleEleve::SupprimerEleves(std::span<const TNumeroArticle> numeros) {
  TypeTableXi table = Table();
  if (numeros.empty()) return true;
  if (!table || !DroitSupprimerEtudiants()) return false;
  TCommandeEnCours enCours(CM_SUPPRIMER_ELEVES_DU_TABLEAU);
  {
    TPositionSauvee garde(table);
    // A number whose record no longer opens is skipped: if one is listed twice, its second turn
    // finds the student already deleted.
    for (TNumeroArticle numero : numeros)
      if (XiAccederArticle(table, numero.Valeur)) SupprimerEleveCourant(0);
  }
  RepondreRequete(CM_SUPPRIMER_ELEVES_DU_TABLEAU, 1, ::EmballerIdentifiants(std::vector<TIdentifiant>{}), false);
  return false;
}

// --- the executor

bool TModuleEleve::ExecuterCommandeEleve(std::uint32_t code, std::uint32_t valeur, std::uint32_t taille,
                                         const std::uint8_t* parametre) {
  // These two codes carry a mode byte after the command, which the rows of the description do not
  // read; the rest follow the common path.
  if (code != CM_SUPPRIMER_ELEVE && code != CM_SUPPRIMER_TOUS_LES_ELEVES)
    return ExecuterCommande(code, valeur, taille, parametre);
  TLecteurParametres lecteur(taille, parametre);
  std::uint8_t mode = 0;
  if (!lecteur.Octet(mode) || !Table()) return false;
  if (code == CM_SUPPRIMER_TOUS_LES_ELEVES) return SupprimerTousLesEleves(mode);
  // The guard acts after the result is computed, so the deletion is complete before the former
  // position is looked for.
  TPositionSauvee garde(Table());
  return AllerA(TIdentifiant(std::int32_t(valeur))) && SupprimerEleveCourant(mode);
}

bool TModuleEleve::ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) {
  TypeTableXi table = Table();
  if (!table) return false;
  const TIdentifiant identifiant{std::int32_t(valeur)};
  std::vector<TNumeroArticle> numeros;
  switch (code) {
    case CM_CREER_ELEVE: {
      std::span<const std::uint8_t> octets;
      // The parameter is a fixed block of 64 bytes: a short string at 0 and another at 26, each a
      // length byte and 25 characters, then a double at 56. Bytes 52 to 55 are not read.
      if (!lecteur.Octets(64, octets)) return false;
      TShortString<25> nom, prenom;
      // The length byte comes from the request and is limited to 25: a value of 200 would
      // otherwise take in the next field and run past the block.
      nom.Affecter(std::string_view(reinterpret_cast<const char*>(octets.data() + 1), std::min<std::uint8_t>(octets[0], 25)));
      prenom.Affecter(
          std::string_view(reinterpret_cast<const char*>(octets.data() + 27), std::min<std::uint8_t>(octets[26], 25)));
      double date;
      std::memcpy(&date, octets.data() + 56, 8);
      return CreerEleve(nom.Vue(), prenom.Vue(), date);
    }
    case CM_MODIFIER_PROPRIETAIRE_ELEVE:
    case CM_MODIFIER_IDENTIFIANT_ELEVE: {
      std::string_view texte;
      if (!lecteur.ChaineCourte(texte)) return false;
      // Shared by both commands: the student named by the identifier is made current, changed, and
      // the former position is restored on leaving.
      TPositionSauvee garde(table);
      if (!AllerA(identifiant)) return false;
      return code == CM_MODIFIER_PROPRIETAIRE_ELEVE ? ModifierProprietaire(texte) : ModifierIdentifiantConnexion(texte);
    }
    case CM_MODIFIER_PUBLICATION_ELEVE: {
      std::uint8_t publie = 0;
      if (!lecteur.Octet(publie)) return false;
      TPositionSauvee garde(table);
      return AllerA(identifiant) && ModifierPublication(publie);
    }
    case CM_MODIFIER_PROPRIO_DU_TABLEAU_ELEVE: {
      std::span<const std::uint8_t> proprio;
      // The order of the reads is that of the parameters: a length byte and three characters, then
      // the list of identifiers.
      if (!lecteur.Octets(4, proprio) || !LireListe(lecteur, *this, numeros)) return false;
      // The code as sent, cut to its capacity.
      TShortString<3> code3;
      code3.Affecter(std::string_view(reinterpret_cast<const char*>(proprio.data() + 1), std::min<std::uint8_t>(proprio[0], 3)));
      return ModifierListe(code, numeros, [&](A& a) { a.Proprietaire = code3.Vue(); });
    }
    case CM_MODIFIER_SEXE_DU_TABLEAU_ELEVE:
    case CM_MODIFIER_PUBLICATION_DU_TABLEAU_ELEVE: {
      std::uint8_t octet = 0;
      // The new value comes before the list, and the same byte serves either field depending on
      // the code.
      if (!lecteur.Octet(octet) || !LireListe(lecteur, *this, numeros)) return false;
      if (code == CM_MODIFIER_SEXE_DU_TABLEAU_ELEVE) return ModifierListe(code, numeros, [&](A& a) { a.Sexe = octet; });
      return ModifierListe(code, numeros, [&](A& a) { a.Publie = octet; });
    }
    case CM_EFFACER_IDENTIFIANT_TABLEAU_ELEVE:
      if (!LireListe(lecteur, *this, numeros)) return false;
      // No search for duplicates is needed when the identifier is being emptied.
      return ModifierListe(code, numeros, [](A& a) { a.IdentifiantConnexion = std::string_view(); });
    case CM_SUPPRIMER_ELEVES_DU_TABLEAU:
      if (!LireListe(lecteur, *this, numeros)) return false;
      return SupprimerEleves(numeros);
  }
  return false;
}

TModuleEleve& InstallerModuleEleve(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleEleve>(contexte);
  TModuleEleve& eleves = *module;
  contexte.Modules[kGenreTableEleve] = std::move(module);
  contexte.Commandes.EnregistrerExecuteur(
      MC_Eleve, [&eleves](std::uint32_t code, std::uint32_t valeur, std::uint32_t taille, const std::uint8_t* p) {
        return eleves.ExecuterCommandeEleve(code, valeur, taille, p);
      });
  // These links are made only to modules already installed, so the places, countries and admission
  // modes have to come before the students.
  if (auto* lieux = ModulePlanning<TModuleLieu>(contexte, GT_Lieux)) {
    lieux->References = &eleves;
    // With the places' module there, the countries reach the students through it. Otherwise the
    // countries' module is linked directly, and only if nothing else has taken its link.
    lieux->ReferencesPays().Eleves = &eleves.ReferencesPays();
  } else if (auto* pays = ModulePlanning<TModulePays>(contexte, GT_Pays); pays && !pays->References) {
    pays->References = &eleves.ReferencesPays();
  }
  if (auto* modalites = ModulePlanning<TModuleModaliteAdmission>(contexte, GT_ModalitesAdmission))
    modalites->References = &eleves;
  return eleves;
}

TModuleEleve* ModuleEleve() {
  return ModulePlanning<TModuleEleve>(kGenreTableEleve);
}
