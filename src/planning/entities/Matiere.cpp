/*
 * Describes the subjects' table (its fields, keys, file layouts and commands), brings records of
 * older layouts to the current one, and carries out the commands that create, change and delete
 * subjects. A command enters by ExecuterAutreCommande, which reads its parameters and moves the
 * table's cursor to the subject; the methods then work on the current record through the table's
 * one buffer and store it with Inserer, Reecrire or Effacer. That cursor and buffer are shared, so
 * code that moves them saves the position or reads the record again. The requester's right must be
 * tested before a TCommandeEnCours opens, since changes nested in a running command count as its
 * cascades. The counter of web identifiers lives in the context and is shared by loading and
 * creation.
 */
#include "planning/entities/Matiere.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "database/translation/Dictionnaire.h"
#include "kernel/values/Comparaisons.h"
#include "network/sessions/ContexteRequete.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/LecteurParametres.h"
#include "planning/tables/Cours.h"
#include "planning/tables/RechercheCle.h"
#include "planning/tables/RelationFamille.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

using M = TArticleMatiere;

// The courses' key on their subject alone.
constexpr std::int32_t kCleCoursMatiere = 2;

// The order is that of the field list in Construire, since the file places name a field by these
// values: a field inserted or moved in one must be so in the other.
enum : std::uint8_t {
  ChampCode,
  ChampIdentifiant,
  ChampLibelle,
  ChampNomComplet,
  ChampCouleur,
  ChampCoefficientCCCA,
  ChampMaxHeuresJour,
  ChampMaxHeuresHebdo,
  ChampPublication,
  ChampNonImprimable,
  ChampProprietaire,
  ChampIdentifiantWeb,
};

// What a layout holds beyond its places.
struct TParticulariteMatiere {
  // The capacities of the code and label slots, when smaller than the fields'.
  std::uint8_t CapaciteCode = 16, CapaciteLibelle = 30;
  bool IdentifiantWeb = true;  // held; else a new one is given
  bool Publication = true;     // held; else 1
  bool CoefficientCent = false;  // stored as a hundredth
};

// Layout and particularities travel in one entry, so that the index of the layout in use finds
// both.
struct TDispositionMatiere {
  TDispositionFichier Disposition;
  TParticulariteMatiere Particularite;
};

// Layouts go from the oldest version to the current one, each with its version, its record size
// and the offset of each field. Where a field has no place in a layout, it keeps the zero that
// PreparerArticle gave it, unless ApresDeserialisation fills it.
std::vector<TDispositionMatiere> ConstruireDispositions() {
  std::vector<TDispositionMatiere> d;
  TParticulariteMatiere ancienne;
  // The code's slot runs from 0 to the label at 9: one length byte and 8 characters.
  ancienne.CapaciteCode = 8;
  ancienne.IdentifiantWeb = false;
  ancienne.Publication = false;
  // The label takes 31 bytes from 9 to 40. The full name takes 66 from 40 to 106, and the colour,
  // a 4-byte integer, starts at the next multiple of four, 108.
  const std::vector<TPlaceFichier> debut = {{0, ChampCode}, {9, ChampLibelle}, {40, ChampNomComplet}, {108, ChampCouleur}};
  d.push_back({{{0, 0, 0, 0}, 112, debut}, ancienne});
  d.push_back({{{2, 0, 2, 0}, 116, debut}, ancienne});
  {
    TParticulariteMatiere p = ancienne;
    // The slots are narrower here: 7 bytes for the code (0 to 7) and 19 for the label (7 to 26), a
    // length byte included in each.
    p.CapaciteCode = 6;
    p.CapaciteLibelle = 18;
    d.push_back({{{2, 0, 3, 0},
                  108,
                  {{0, ChampCode}, {7, ChampLibelle}, {26, ChampNomComplet}, {92, ChampCouleur}, {96, ChampMaxHeuresJour}}},
                 p});
  }
  // No full name here: the colour follows the label directly at 40, so the full name stays empty
  // once read.
  d.push_back(
      {{{2, 0, 67, 0}, 56, {{0, ChampCode}, {9, ChampLibelle}, {40, ChampCouleur}, {44, ChampMaxHeuresJour}}}, ancienne});
  // The next layouts grow from this list by appending places. Each block extends its own copy, so
  // that an addition meant for one version does not reach the others.
  std::vector<TPlaceFichier> p2104 = debut;
  p2104.push_back({112, ChampMaxHeuresJour});
  d.push_back({{{2, 0, 68, 0}, 124, p2104}, ancienne});
  {
    auto places = p2104;
    places.push_back({124, ChampNonImprimable});
    d.push_back({{{2, 0, 104, 0}, 128, places}, ancienne});
  }
  auto p3114 = p2104;
  p3114.push_back({116, ChampMaxHeuresHebdo});
  p3114.push_back({128, ChampNonImprimable});
  d.push_back({{{3, 0, 0, 0}, 132, p3114}, ancienne});
  {
    auto places = p3114;
    places.push_back({129, ChampProprietaire});
    places.push_back({136, ChampIdentifiantWeb});
    TParticulariteMatiere p = ancienne;
    // The first layout whose records bring their own web identifier; subjects of the earlier ones
    // are numbered as they are read.
    p.IdentifiantWeb = true;
    d.push_back({{{3, 1, 14, 0}, 140, places}, p});
  }
  // From here the code has its full 17-byte slot, so the default capacities of 16 and 30 hold and
  // only the publication is still absent.
  TParticulariteMatiere sansPublication;
  sansPublication.Publication = false;
  d.push_back({{{3, 1, 99, 0},
                148,
                {{0, ChampCode}, {17, ChampLibelle}, {48, ChampNomComplet}, {116, ChampCouleur}, {120, ChampMaxHeuresJour},
                 {124, ChampMaxHeuresHebdo}, {136, ChampNonImprimable}, {137, ChampProprietaire},
                 {144, ChampIdentifiantWeb}}},
               sansPublication});
  // Two versions share these places and differ only in the unit of the coefficient at 120, which
  // is why the unit is a particularity and not a place.
  const std::vector<TPlaceFichier> p407 = {
      {0, ChampCode},           {17, ChampLibelle},         {48, ChampNomComplet},       {116, ChampCouleur},
      {120, ChampCoefficientCCCA}, {124, ChampMaxHeuresJour}, {128, ChampMaxHeuresHebdo}, {140, ChampNonImprimable},
      {141, ChampProprietaire}, {148, ChampIdentifiantWeb}};
  {
    TParticulariteMatiere p = sansPublication;
    p.CoefficientCent = true;
    d.push_back({{{4, 0, 6, 0}, 152, p407}, p});
  }
  d.push_back({{{4, 0, 7, 0}, 152, p407}, sansPublication});
  // The common beginning of the last three layouts. The external identifier takes 81 bytes from 17
  // to 98, which pushes the label to 98 and the full name to 129; only the tails after 208 differ.
  const std::vector<TPlaceFichier> p4099 = {{0, ChampCode},
                                            {17, ChampIdentifiant},
                                            {98, ChampLibelle},
                                            {129, ChampNomComplet},
                                            {196, ChampCouleur},
                                            {200, ChampCoefficientCCCA},
                                            {204, ChampMaxHeuresJour},
                                            {208, ChampMaxHeuresHebdo}};
  {
    auto places = p4099;
    places.insert(places.end(), {{220, ChampNonImprimable}, {221, ChampProprietaire}, {228, ChampIdentifiantWeb}});
    d.push_back({{{4, 0, 9, 0}, 232, places}, sansPublication});
  }
  {
    // The same tail as the layout before, 4 bytes earlier, hence 228 bytes in place of 232.
    auto places = p4099;
    places.insert(places.end(), {{216, ChampNonImprimable}, {217, ChampProprietaire}, {224, ChampIdentifiantWeb}});
    d.push_back({{{4, 0, 99, 0}, 228, places}, sansPublication});
  }
  {
    auto places = p4099;
    // The publication takes byte 216 and moves the next two fields by one. The owner then ends at
    // 222, still below the web identifier at 224, so the size does not change.
    places.insert(places.end(), {{216, ChampPublication},
                                 {217, ChampNonImprimable},
                                 {218, ChampProprietaire},
                                 {224, ChampIdentifiantWeb}});
    // The current layout holds all that the particularities cover, so their defaults apply. Its
    // size is also the one ModifierMatiereCourante requires of a form sent by a client.
    d.push_back({{{5, 0, 99, 0}, kTailleFormeMatiere, places}, TParticulariteMatiere{}});
  }
  return d;
}

// Built once, at the first call. The description and ApresDeserialisation both read this list, so
// an index means the same layout in each.
const std::vector<TDispositionMatiere>& DispositionsMatiere() {
  static const std::vector<TDispositionMatiere> d = ConstruireDispositions();
  return d;
}

TDescriptionTable Construire() {
  TDescriptionTable d;
  d.Nom = "Matiere";
  d.Module = MC_Matiere;
  d.Genre = kGenreTableMatiere;
  d.Extension = ".MAT";
  // The size in memory, 232 bytes, not that of a file record: the memory record also has Numero,
  // ValeurTri and the two indicators, which no layout places.
  d.TailleArticle = sizeof(M);
  d.NombreCles = 10;
  d.CleIdentifiant = 4;
  d.Champs = {
      {offsetof(M, Code), TGenreChamp::ChaineCourte, 16},
      {offsetof(M, Identifiant), TGenreChamp::ChaineCourte, 80},
      {offsetof(M, Libelle), TGenreChamp::ChaineCourte, 30},
      {offsetof(M, NomComplet), TGenreChamp::ChaineCourte, 65},
      {offsetof(M, Couleur), TGenreChamp::Entier},
      {offsetof(M, CoefficientCCCA), TGenreChamp::Entier},
      {offsetof(M, MaxHeuresJour), TGenreChamp::Entier},
      {offsetof(M, MaxHeuresHebdo), TGenreChamp::Entier},
      {offsetof(M, Publication), TGenreChamp::Octet},
      {offsetof(M, NonImprimable), TGenreChamp::Octet},
      {offsetof(M, Proprietaire), TGenreChamp::ChaineCourte, 3},
      {offsetof(M, IdentifiantWeb), TGenreChamp::Entier},
  };
  const TSegmentXi code{offsetof(M, Code), sizeof(TShortString<16>), &ComparerChainesCourtes};
  const TSegmentXi libelle{offsetof(M, Libelle), sizeof(TShortString<30>), &ComparerChainesCourtes};
  const TSegmentXi a{offsetof(M, IndicateurA), 1, &ComparerOctetsInverse};
  // Each key has its number, whether it is unique, and its segments in order of comparison. The
  // numbers are used in the code below: key 1 finds the default subject and orders the walk of all
  // subjects, key 9 finds an external identifier. Key 9 is not unique, as many subjects may have
  // an empty identifier, so the setter looks for a duplicate itself.
  d.Cles = {
      {1, true, {libelle, code}},
      {2, false, {code, libelle}},
      {3,
       false,
       {a, {offsetof(M, IndicateurB), 1, &ComparerOctetsInverse}, {offsetof(M, ValeurTri), 4, &ComparerEntiers}, libelle}},
      {4, false, {{offsetof(M, Numero), 4, &ComparerEntiers}}},
      {5, false, {{offsetof(M, ValeurTri), 4, &ComparerEntiers}}},
      {6, false, {{offsetof(M, NomComplet), sizeof(TShortString<65>), &ComparerChainesCourtes}}},
      {7, true, {{offsetof(M, IdentifiantWeb), 4, &ComparerCardinaux}}},
      {8, false, {a, libelle, code}},
      {9, false, {{offsetof(M, Identifiant), sizeof(TShortString<80>), &ComparerChainesCourtes}}},
      {10, false, {{offsetof(M, Proprietaire), sizeof(TShortString<3>), &ComparerChainesCourtes}, libelle, code}},
  };
  // Copied in the same order, as IndiceDisposition later serves to index DispositionsMatiere.
  for (const TDispositionMatiere& disposition : DispositionsMatiere()) d.Dispositions.push_back(disposition.Disposition);
  const TDroitCommande modifier = DroitRequis(DF_ModifierMatieres);
  d.Commandes = {{0x0000, TGenreCommande::ParDefaut, 0, false, DroitRequis(DF_CreerMatieres)},
                 {0x0100, TGenreCommande::Propre, 0, false, DroitRequis(DF_CreerMatieres)}};
  // The changes of one subject. The methods behind them test the same right again, because they
  // can also be called without passing through a command.
  for (std::uint16_t operation : {0x0200, 0x0201, 0x0202, 0x0203, 0x0204, 0x0205, 0x0206, 0x0209, 0x020c, 0x020d,
                                  0x020f, 0x0304})
    d.Commandes.push_back({operation, TGenreCommande::Propre, 0, false, modifier});
  // The list forms check the right themselves (an empty list answers before
  // any check), and so do the deletions of a list, subject by subject.
  for (std::uint16_t operation : {0x0207, 0x0208, 0x020a, 0x020b, 0x020e, 0x0303, 0x0305, 0x0302})
    d.Commandes.push_back({operation, TGenreCommande::Propre});
  d.Commandes.push_back({0x0300, TGenreCommande::Propre, 0, false, DroitRequis(DF_SupprimerMatieres)});
  // Deleting every subject of the base is an administrator's.
  d.Commandes.push_back({0x0301, TGenreCommande::Propre, 0, false, kDroitAdministrateur});
  d.DroitSansLigne = kDroitAdministrateur;
  return d;
}

// A right held by the requester of a client's own change; every right
// holds for the server's own changes and for a granted command's cascades.
bool Autorise(std::size_t droit) {
  return !ChangementDemandeParClient() || DroitsUtilisateurConnecte()[droit] != 0;
}

// A short string from a fixed slot of `taille` bytes (length byte first),
// its length cut to the slot.
std::string_view ChaineFixe(std::span<const std::uint8_t> octets) {
  // A length byte larger than the slot is cut to what the slot can hold: in a 17-byte slot, 40
  // becomes 16. The slot must have at least its length byte, and the view returned lasts only as
  // long as the caller's bytes.
  const std::size_t n = std::min<std::size_t>(octets[0], octets.size() - 1);
  return std::string_view(reinterpret_cast<const char*>(octets.data() + 1), n);
}

// Takes a short string by its length byte, the characters following it. With a length of 12 and a
// capacity of 8, the 4 bytes after the eighth character are zeroed and the length becomes 8. The
// bytes must be cleared while the old length is still known.
void Couper(std::uint8_t* chaine, std::uint8_t capacite) {
  if (chaine[0] > capacite) {
    std::memset(chaine + 1 + capacite, 0, chaine[0] - capacite);
    chaine[0] = capacite;
  }
}

}  // namespace

const TDescriptionTable& DescriptionMatiere() {
  static const TDescriptionTable description = Construire();
  return description;
}

std::string LibelleMatiereAPreciser() {
  const String texte = TraduireCle("SupMatiereMatiereAPreciser");
  return texte.empty() ? std::string("Matière à preciser"_cp) : std::string(texte);
}

std::string LibelleReservationSalles() {
  const String texte = TraduireCle("SupMatiereRéservationSalles"_cp);
  return texte.empty() ? std::string("Réservation de salles"_cp) : std::string(texte);
}

// --- records

void TModuleMatiere::InitialiserMatiere() {
  TypeTableXi table = Table();
  if (!table) return;
  // All fields not set below start at zero or empty, Numero included.
  M m{};
  m.IndicateurA = 1;
  m.IndicateurB = 1;
  m.Publication = 1;
  m.Proprietaire.Affecter(ContexteRequete().CodeUtilisateurCourant.Vue());
  m.Couleur = kCouleurMatiereParDefaut;
  // Replaces the whole buffer, whatever record it showed; the table itself is untouched until
  // Inserer.
  std::memcpy(table, &m, sizeof m);
}

// Judges the buffer as it stands, without asking whether a record is current: a caller that needs
// the stored subject must have read it first.
bool TModuleMatiere::MatiereCouranteVide() const {
  if (!Table()) return false;
  const M& m = ArticleCourant();
  return m.Code.Vide() && m.Libelle.Vide();
}

// An empty label and an empty code sort before all others in key 1, so looking at the first record
// is enough. If that one is not empty, there is no default subject and the earlier record becomes
// current again.
bool TModuleMatiere::AllerAParDefaut() {
  TypeTableXi table = Table();
  if (!table) return false;
  const std::uint32_t avant = XiNumeroCourant(table);
  if (XiAccederAuPremier(table, 1) && MatiereCouranteVide()) return true;
  if (avant != 0) XiAccederArticle(table, avant);
  return false;
}

TNumeroArticle TModuleMatiere::NumeroParDefaut() {
  TypeTableXi table = Table();
  if (!table) return TNumeroArticle();
  TPositionSauvee garde(table);
  // The number is taken before the guard is destroyed, thus before the cursor goes back.
  return AllerAParDefaut() ? TNumeroArticle(XiNumeroCourant(table)) : TNumeroArticle();
}

// Searches by writing the text into the buffer, which serves as the search key. On success the
// subject found becomes current. On failure the previous record is read again, so changes made in
// the buffer but not yet stored are lost: callers keep theirs in a copy.
bool TModuleMatiere::ChercherMatiereParIdentifiant(std::string_view texte) {
  TypeTableXi table = Table();
  if (!table) return false;
  const std::uint32_t avant = XiNumeroCourant(table);
  std::vector<std::uint8_t> tampon(table, table + sizeof(M));
  reinterpret_cast<M*>(table)->Identifiant.Affecter(texte);
  if (XiRechercher(table, 9) > 0 && StatutXi == 1) return true;
  // With no earlier record to read again, the saved bytes are put back, after the move, so that
  // the search text does not stay in the buffer.
  if (avant == 0 || !XiAccederArticle(table, avant)) {
    XiAccederArticle(table, 0);
    std::memcpy(table, tampon.data(), tampon.size());
  }
  return false;
}

// The action stops the walk by returning true, which is then the result; false means that the walk
// ran to its end.
bool TModuleMatiere::ParcourirMatieres(const std::function<bool()>& action) {
  TypeTableXi table = Table();
  if (!table) return false;
  TPositionSauvee garde(table);
  // The first in label order, the default subject, is skipped.
  bool present = XiAccederAuPremier(table, 1) && XiAccederAuSuivant(table, 1);
  bool reponse = false;
  while (!reponse && present) {
    const std::uint32_t courant = XiNumeroCourant(table);
    // The next subject is found before the action runs, since the action may delete the current
    // one and leave no place to continue from. The cursor then returns to the current subject for
    // the action. Should the action delete the next subject too, the walk ends there.
    const std::uint32_t suivant = XiAccederAuSuivant(table, 1) ? XiNumeroCourant(table) : 0;
    XiAccederArticle(table, courant);
    reponse = action();
    present = suivant != 0 && XiAccederArticle(table, suivant);
  }
  return reponse;
}

bool TModuleMatiere::ParcourirCoursMatiere(const std::function<bool()>& action) {
  TModuleCours* cours = ModuleCours();
  TypeTableXi table = Table();
  // Without a current subject the search below would be for courses whose subject is 0, so it is
  // refused.
  if (!table || !cours || !cours->Table() || XiNumeroCourant(table) == 0) return false;
  const std::int32_t matiere = std::int32_t(XiNumeroCourant(table));
  // The courses' subject key holds a subject's courses side by side, equal
  // keys in record-number order: one search and its run, not a walk of every
  // course for each subject (deleting many subjects would walk them all again
  // and again).
  TArticleCours depart{};
  depart.Matiere = matiere;
  // The numbers are gathered before the first action, so the action may change or delete courses
  // without disturbing the search; a course gone by its turn is passed over.
  const std::vector<TNumeroArticle> numeros = NumerosSelonCle(
      cours->Table(), kCleCoursMatiere, depart, [&](const TArticleCours& c) { return c.Matiere == matiere; });
  TPositionSauvee garde(cours->Table());
  for (TNumeroArticle numero : numeros)
    if (XiAccederArticle(cours->Table(), numero.Valeur) && action()) return true;
  return false;
}

// Advances the context's counter and gives its new value: after 41 comes 42. The method is const
// because the counter belongs to the context, not to the module.
std::uint32_t TModuleMatiere::NouvelIdentifiantWeb() const {
  TNumeroArticle& dernier = Contexte().DerniersNumerosArticles[kGenreTableMatiere];
  dernier = TNumeroArticle(dernier.Valeur + 1);
  return dernier.Valeur;
}

void TModuleMatiere::ReleverIdentifiantWeb(std::uint32_t identifiant) const {
  TNumeroArticle& dernier = Contexte().DerniersNumerosArticles[kGenreTableMatiere];
  // The counter only rises: at 10, an identifier of 25 brings it to 25 and the next new one is 26,
  // while an identifier of 7 leaves it at 10.
  if (identifiant > dernier.Valeur) dernier = TNumeroArticle(identifiant);
}

// --- converters

void TModuleMatiere::PreparerArticle(const TDispositionFichier&, std::uint8_t* article, TypeGenreModif) const {
  std::memset(article, 0, sizeof(M));
}

// Completes a record just read from a file or a form, according to the particularities of its
// layout. It works on a copy written back at the end, so a refusal leaves the article as it was
// and the web-identifier counter unmoved.
bool TModuleMatiere::ApresDeserialisation(const std::uint8_t*, std::uint8_t* article, TypeGenreModif genre) const {
  M m;
  std::memcpy(&m, article, sizeof m);
  const TParticulariteMatiere& p = DispositionsMatiere()[IndiceDisposition()].Particularite;
  // An old slot is shorter than the field in memory, so a length byte beyond the slot would take
  // in bytes of the next field.
  Couper(&m.Code.Longueur, p.CapaciteCode);
  Couper(&m.Libelle.Longueur, p.CapaciteLibelle);
  if (!p.Publication) m.Publication = 1;
  if (p.CoefficientCent) {
    // Older files count whole units: a count that hundredths cannot hold is
    // no coefficient, and the record is refused as damaged.
    const std::int64_t centiemes = std::int64_t(m.CoefficientCCCA) * 100;
    // A count of 3 becomes 300. The largest that passes is 21474836, giving 2147483600; 21474837
    // would give 2147483700, above the 32-bit limit. The product is made in 64 bits so that it can
    // be compared at all.
    if (centiemes > INT32_MAX || centiemes < INT32_MIN) return false;
    m.CoefficientCCCA = std::int32_t(centiemes);
  }
  // An identifier from the file raises the counter to at least its value, so that later creations
  // do not give it again. Without one, the subject takes the next number, which thus depends on
  // the order of reading.
  if (p.IdentifiantWeb)
    ReleverIdentifiantWeb(m.IdentifiantWeb);
  else
    m.IdentifiantWeb = NouvelIdentifiantWeb();
  m.IndicateurA = 1;
  if (genre != GM_Modification) m.IndicateurB = 0;
  std::memcpy(article, &m, sizeof m);
  return true;
}

// --- changes

void TModuleMatiere::CreerArticlesParDefaut() {
  // The default subject is made while a base is read, before the relations'
  // table may be: it gets no relation to itself, which would go into a table
  // not read yet.
  struct TSansReferences {
    IReferencesMatieres*& references;
    // Initialised from the reference declared just above, so the order of these two members
    // matters. The destructor puts the pointer back on whichever way the function is left.
    IReferencesMatieres* gardees = references;
    ~TSansReferences() { references = gardees; }
  } sans{References};
  // CreerMatiere tests this pointer before it creates a relation.
  References = nullptr;
  CreerMatiere("", "");
}

bool TModuleMatiere::CreerMatiere(std::string_view code, std::string_view libelle) {
  TypeTableXi table = Table();
  if (!table || !Autorise(DF_CreerMatieres)) return false;
  TCommandeEnCours enCours(CM_CREER_MATIERE);
  InitialiserMatiere();
  // A reference into the table's buffer: what is written here is what Inserer stores.
  M& m = *reinterpret_cast<M*>(table);
  m.Code.Affecter(code);
  m.Libelle.Affecter(libelle);
  // The next number is used but the counter is not raised yet. If the insertion is refused, for
  // instance because another subject has the same label and code, no number is lost.
  m.IdentifiantWeb = Contexte().DerniersNumerosArticles[kGenreTableMatiere].Valeur + 1;
  const std::string texte(m.Libelle.Vue());
  const bool cree = Inserer();
  std::uint8_t numero[4] = {};
  if (cree) {
    ReleverIdentifiantWeb(m.IdentifiantWeb);
    // Numero is the first field of the record, so its 4 bytes are at the start of the buffer; they
    // are read only after the insertion.
    std::memcpy(numero, table, 4);
    const TNumeroArticle n(XiNumeroCourant(table));
    // The two special labels are recognised by comparing the stored label, already cut to 30, with
    // their text in the current translation.
    if (References && texte != LibelleReservationSalles() && texte != LibelleMatiereAPreciser()) {
      // Creating the relation may move this cursor; the guard leaves the new subject current for
      // the caller.
      TPositionSauvee garde(table);
      References->CreerRelationMatieres(n, n);
    }
  }
  // A refused insertion is answered too, with 0 and four zero bytes for the number.
  RepondreRequete(CM_CREER_MATIERE, cree ? 1 : 0, numero, false);
  return cree;
}

bool TModuleMatiere::ModifierChampMatiereCourante(std::uint16_t operation, TLecteurParametres& lecteur) {
  TypeTableXi table = Table();
  if (!table || XiNumeroCourant(table) == 0) return false;
  // Changes are made on a copy and reach the buffer only after the last refusal, which also
  // protects them from the identifier search below, as it overwrites the buffer.
  M m = ArticleCourant();
  std::string_view texte;
  std::int32_t entier = 0;
  std::uint8_t octet = 0;
  // The value first: a short or malformed one changes nothing.
  switch (operation) {
    case 0x0201: case 0x0202: case 0x0203: case 0x020c: case 0x020f:
      if (!lecteur.ChaineCourte(texte)) return false;
      break;
    case 0x0204: case 0x0205: case 0x0206: case 0x020d:
      if (!lecteur.Entier(entier)) return false;
      break;
    case 0x0209: case 0x0304:
      if (!lecteur.Octet(octet)) return false;
      break;
    default:
      return false;
  }
  if (!Autorise(DF_ModifierMatieres)) return false;
  TCommandeEnCours enCours(CodeCommande(MC_Matiere, operation));
  // Compares after cutting the text to the field's capacity: a code of 20 characters whose first
  // 16 are the present code counts as unchanged. The field is replaced in both cases, but an equal
  // text makes the setter answer true without rewriting the record.
  auto texteEgal = [&](auto& champ) {
    TShortString<std::remove_reference_t<decltype(champ)>::Capacite()> nouveau{};
    nouveau.Affecter(texte);
    const bool egal = nouveau.Longueur == champ.Longueur && nouveau.Vue() == champ.Vue();
    champ = nouveau;
    return egal;
  };
  switch (operation) {
    case 0x0201: if (texteEgal(m.Code)) return true; break;
    case 0x0202: if (texteEgal(m.Libelle)) return true; break;
    case 0x0203: if (texteEgal(m.NomComplet)) return true; break;
    case 0x020c: m.Proprietaire.Affecter(UpperCaseAscii(texte)); break;
    case 0x020f:
      // An empty identifier means none and may be shared, so only a real text is searched for. The
      // guard brings the cursor back to the subject being changed after a search that succeeds.
      if (!texte.empty()) {
        TPositionSauvee garde(table);
        if (ChercherMatiereParIdentifiant(texte)) return false;
      }
      m.Identifiant.Affecter(texte);
      break;
    case 0x0204: m.MaxHeuresJour = entier; break;
    case 0x0205: m.MaxHeuresHebdo = entier; break;
    case 0x0206: m.Couleur = entier; break;
    case 0x020d: m.CoefficientCCCA = entier; break;
    case 0x0209: m.NonImprimable = octet; break;
    case 0x0304: m.Publication = octet; break;
  }
  std::memcpy(table, &m, sizeof m);
  return Reecrire();
}

bool TModuleMatiere::ModifierMatiereCourante(std::span<const std::uint8_t> formeFichier) {
  TypeTableXi table = Table();
  if (!table || XiNumeroCourant(table) == 0 || formeFichier.size() < std::size_t(kTailleFormeMatiere)) return false;
  // The form is read as the current layout, whatever the base's version.
  M lu{};
  // Decoded into a separate record, so a form that cannot be read leaves the buffer alone. The
  // conversion also raises the web-identifier counter to the identifier the form carries.
  if (!Deserialiser(formeFichier.data(), reinterpret_cast<std::uint8_t*>(&lu), TIdentifiant(), GM_Creation)) return false;
  if (!Autorise(DF_ModifierMatieres)) return false;
  TCommandeEnCours enCours(CM_MODIFIER_MATIERE);
  M m = ArticleCourant();
  // The form has no place for these four fields: taken from the present record, they keep the
  // subject's identity, its sort value and its place in keys 3 and 8.
  const std::int32_t numero = m.Numero, tri = m.ValeurTri;
  const std::uint8_t a = m.IndicateurA, b = m.IndicateurB;
  m = lu;
  m.Numero = numero;
  m.ValeurTri = tri;
  m.IndicateurA = a;
  m.IndicateurB = b;
  std::memcpy(table, &m, sizeof m);
  return Reecrire();
}

bool TModuleMatiere::SupprimerMatiereCourante() {
  TypeTableXi table = Table();
  if (!table || XiNumeroCourant(table) == 0) return false;
  // The buffer reloaded: it may hold anything.
  const std::uint32_t numero = XiNumeroCourant(table);
  // The default subject is refused here, and so for the deletions by number, by list and of all
  // subjects, which end in this method.
  if (!XiAccederArticle(table, numero) || MatiereCouranteVide() || !Autorise(DF_SupprimerMatieres)) return false;
  TCommandeEnCours enCours(CM_SUPPRIMER_MATIERE);
  const TNumeroArticle n(numero);
  // Its courses go first, each for all its weeks; while one stays (its
  // deletion refused), the subject stays too.
  std::vector<TNumeroArticle> cours;
  // The walk only gathers the numbers; the courses are deleted once it is over and its cursor
  // restored.
  ParcourirCoursMatiere([&] {
    cours.push_back(ModuleCours()->NumeroCourant());
    return false;
  });
  // Without References no course is deleted here, and the check below then keeps a subject that
  // has courses.
  if (References)
    for (TNumeroArticle c : cours) References->SupprimerCours(c);
  XiAccederArticle(table, numero);
  // A course whose deletion was refused is still there: only those found
  // above can be, so they are looked up again rather than all courses walked.
  TypeTableXi tableCours = ModuleCours() ? ModuleCours()->Table() : nullptr;
  if (tableCours) {
    TPositionSauvee position(tableCours);
    for (TNumeroArticle c : cours)
      if (XiAccederArticle(tableCours, c.Valeur)) return false;
  }
  // Done only once no course is left, so that a subject that stays because of a course keeps its
  // relations and contributions.
  if (References) {
    References->SupprimerRelationsMatieresDeMatiere(n);
    References->SupprimerApportsMatiereDeMatiere(n);
    References->SupprimerRelationsRessourceMatiereDeMatiere(n);
  }
  if (auto* familles = ModulePlanning<TModuleRelationFamille>(Contexte(), GT_RelationsFamille))
    familles->SupprimerRelationsFamilleElement(n, 0);
  // The cascades may have moved the cursor, and Effacer acts on the current record, so the subject
  // is read again just before.
  if (!XiAccederArticle(table, numero)) return false;
  return Effacer();
}

bool TModuleMatiere::SupprimerMatiere(TIdentifiant identifiant) {
  TypeTableXi table = Table();
  if (!table) return false;
  TPositionSauvee garde(table);
  return AllerA(identifiant) && SupprimerMatiereCourante();
}

std::vector<TNumeroArticle> TModuleMatiere::SupprimerMatieres(std::span<const TNumeroArticle> numeros) {
  TypeTableXi table = Table();
  // An empty list starts no command and sends no reply.
  if (!table || numeros.empty()) return {};
  // The right of each deletion is the requester's, read before the
  // command begins (once it has, the deletions are its own cascades).
  const bool autorise = Autorise(DF_SupprimerMatieres);
  TCommandeEnCours enCours(CM_SUPPRIMER_TABLEAU_MATIERES);
  std::vector<TNumeroArticle> restants;
  {
    TPositionSauvee garde(table);
    const std::vector<TNumeroArticle> copie(numeros.begin(), numeros.end());
    // Without the right, each number goes straight to the list of those remaining. A number whose
    // record no longer exists is also listed there.
    for (TNumeroArticle numero : copie)
      if (!autorise || !XiAccederArticle(table, numero.Valeur) || !SupprimerMatiereCourante()) restants.push_back(numero);
  }
  std::sort(restants.begin(), restants.end(), [](TNumeroArticle x, TNumeroArticle y) { return x.Valeur < y.Valeur; });
  RepondreRequete(CM_SUPPRIMER_TABLEAU_MATIERES, 1, EmballerIdentifiants(restants), false);
  return restants;
}

void TModuleMatiere::SupprimerToutesMatieres() {
  if (!Table() || !Autorise(DF_SupprimerMatieres)) return;
  TCommandeEnCours enCours(CM_SUPPRIMER_TOUTES_MATIERES);
  // Relies on the walk knowing the next subject before each deletion. A refusal is ignored: that
  // subject stays and the walk goes on.
  ParcourirMatieres([this] {
    SupprimerMatiereCourante();
    return false;
  });
}

bool TModuleMatiere::ModifierListe(std::uint32_t code, TLecteurParametres& lecteur, std::uint32_t valeur) {
  TypeTableXi table = Table();
  if (!table) return false;
  std::int32_t entier = 0;
  std::uint8_t octet = 0;
  std::span<const std::uint8_t> proprietaire;
  bool lu = true;
  // The value precedes the list of identifiers in the parameters, so it must be read first even if
  // the list proves empty. The colour is the exception, coming in the command's own value, and
  // clearing the identifiers needs none. The owner is a 4-byte slot: a length byte and 3
  // characters.
  switch (code) {
    case CM_MODIFIER_MHH_DU_TABLEAU_MATIERE:
    case CM_MODIFIER_MHJ_DU_TABLEAU_MATIERE: lu = lecteur.Entier(entier); break;
    case CM_MODIFIER_PROPRIO_DU_TABLEAU_MATIERE: lu = lecteur.Octets(4, proprietaire); break;
    case CM_MODIFIER_PUBLICATION_DU_TABLEAU_MATIERES: lu = lecteur.Octet(octet); break;
    default: break;
  }
  std::vector<TIdentifiant> identifiants;
  if (!lu || !lecteur.Identifiants(identifiants)) return false;
  const std::vector<TNumeroArticle> numeros = Numeros(identifiants);
  const bool couleur = code == CM_MODIFIER_COULEUR_MATIERES_DU_TABLEAU;
  if (identifiants.empty()) return true;
  // Nothing is changed without the right, but the answer differs: true for the colour, false for
  // the other lists.
  if (!Autorise(DF_ModifierMatieres)) return couleur;
  TCommandeEnCours enCours(code);
  std::vector<TNumeroArticle> modifies;
  {
    TPositionSauvee garde(table);
    for (TNumeroArticle numero : numeros) {
      if (!XiAccederArticle(table, numero.Valeur)) continue;
      bool fait = false;
      // The colour goes through the single setter, which expects its value as bytes, hence the
      // little-endian encoding. The nested setter tests the right again, which holds there as the
      // change is now a cascade of this command.
      if (couleur) {
        std::uint8_t octets[4];
        EcrirePetitBoutiste<std::int32_t>(octets, std::int32_t(valeur));
        TLecteurParametres valeurCouleur(octets);
        fait = ModifierChampMatiereCourante(0x0206, valeurCouleur);
      } else {
        M& m = *reinterpret_cast<M*>(table);
        switch (code) {
          case CM_MODIFIER_MHH_DU_TABLEAU_MATIERE: m.MaxHeuresHebdo = entier; break;
          case CM_MODIFIER_MHJ_DU_TABLEAU_MATIERE: m.MaxHeuresJour = entier; break;
          case CM_MODIFIER_PROPRIO_DU_TABLEAU_MATIERE: m.Proprietaire.Affecter(ChaineFixe(proprietaire)); break;
          case CM_EFFACER_IDENTIFIANT_TABLEAU_MATIERE: m.Identifiant.Affecter(""); break;
          case CM_MODIFIER_PUBLICATION_DU_TABLEAU_MATIERES: m.Publication = octet; break;
        }
        // A refused rewrite leaves the subject out of the reply; the next turn reads another
        // record over the buffer.
        fait = Reecrire();
      }
      if (fait) modifies.push_back(numero);
    }
  }
  std::sort(modifies.begin(), modifies.end(), [](TNumeroArticle x, TNumeroArticle y) { return x.Valeur < y.Valeur; });
  // The reply names the subjects that were changed, whereas the deletion of a list names those
  // that remain.
  RepondreRequete(code, 1, EmballerIdentifiants(modifies), false);
  return true;
}

bool TModuleMatiere::ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) {
  TypeTableXi table = Table();
  if (!table) return false;
  // The operation is the low part of the code: CM_MODIFIER_LIBELLE_MATIERE, 0x800e0202, is handled
  // as 0x0202.
  const std::uint16_t operation = OperationCommande(code);
  switch (operation) {
    case 0x0100: {
      std::span<const std::uint8_t> codeMatiere, libelle, reste;
      // The parameters take 49 bytes: 17 for the code, 31 for the label, each with its length
      // byte, and one last byte that must be present though its value is not used.
      if (!lecteur.Octets(17, codeMatiere) || !lecteur.Octets(31, libelle) || !lecteur.Octets(1, reste)) return false;
      return CreerMatiere(ChaineFixe(codeMatiere), ChaineFixe(libelle));
    }
    case 0x0200: {
      std::span<const std::uint8_t> forme;
      if (!lecteur.Octets(std::size_t(kTailleFormeMatiere), forme)) return false;
      TPositionSauvee garde(table);
      // The command's value is the subject's Numero, not its record number; AllerA finds it by key
      // 4. The guard gives the caller's position back whether the change succeeds or not.
      return AllerA(TIdentifiant(std::int32_t(valeur))) && ModifierMatiereCourante(forme);
    }
    case 0x0201: case 0x0202: case 0x0203: case 0x0204: case 0x0205: case 0x0206: case 0x0209: case 0x020c:
    case 0x020d: case 0x020f: case 0x0304: {
      TPositionSauvee garde(table);
      return AllerA(TIdentifiant(std::int32_t(valeur))) && ModifierChampMatiereCourante(operation, lecteur);
    }
    case 0x0207: case 0x020a: case 0x020b: case 0x020e: case 0x0303: case 0x0305:
      return ModifierListe(code, lecteur, valeur);
    case 0x0300:
      return SupprimerMatiere(TIdentifiant(std::int32_t(valeur)));
    case 0x0301:
      SupprimerToutesMatieres();
      return true;
    case 0x0302: {
      std::vector<TIdentifiant> identifiants;
      if (!lecteur.Identifiants(identifiants)) return false;
      // The answer is true even if some subjects stay; the reply sent by SupprimerMatieres tells
      // which.
      if (!identifiants.empty()) SupprimerMatieres(Numeros(identifiants));
      return true;
    }
  }
  return false;
}

TModuleMatiere& InstallerModuleMatiere(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleMatiere>(contexte);
  // The reference is taken before the pointer moves into the context, which then owns the module:
  // it is valid as long as the context keeps that module.
  TModuleMatiere& matieres = *module;
  contexte.Modules[kGenreTableMatiere] = std::move(module);
  matieres.EnregistrerExecuteur();
  return matieres;
}

TModuleMatiere* ModuleMatiere() {
  return ModulePlanning<TModuleMatiere>(kGenreTableMatiere);
}
