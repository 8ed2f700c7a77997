/*
 * Keeps the sites, the travel times between ordered pairs of sites, and a 36-byte block of
 * settings on pauses and site changes. ExecuterCommande directs a command to one of the two table
 * modules or to the settings. Files and commands name sites by serial, whereas travel records in
 * memory hold site record numbers, so the travel module converts both ways through the site
 * module. When a base is read, the two sections share the SitesCharges and TrajetsCharges flags:
 * whichever finishes last resolves the waiting travel records and lets the default site be made.
 */
#include "planning/tables/Sites.h"

#include <algorithm>
#include <cstring>

#include "database/translation/Dictionnaire.h"
#include "kernel/values/Comparaisons.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/LecteurParametres.h"
#include "planning/tables/SitesUtilises.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

// These values are positions in the Champs list below, used by the layouts and commands, so both
// must keep the same order: ChampMarque is 2, the third entry, ParDefaut.
enum : std::uint8_t { ChampSerieSite, ChampNom, ChampMarque, ChampCouleur };
enum : std::uint8_t { ChampSerieTrajet, ChampSite1, ChampSite2, ChampValeur };

TDescriptionTable ConstruireSites() {
  TDescriptionTable d;
  d.Nom = "Sites";
  d.Module = MC_Sites;
  d.Genre = kGenreTableSites;
  d.Extension = ".SIT";
  d.TailleArticle = sizeof(TArticleSite);
  d.NombreCles = 3;
  // Commands name a site by its identifier, on key 2.
  d.CleIdentifiant = 2;
  d.Champs = {
      {offsetof(TArticleSite, Serie), TGenreChamp::Entier},
      {offsetof(TArticleSite, Nom), TGenreChamp::ChaineCourte, 30},
      {offsetof(TArticleSite, ParDefaut), TGenreChamp::Octet},
      {offsetof(TArticleSite, Couleur), TGenreChamp::Entier},
  };
  // Other code counts on these key numbers: NumeroSiteDIdentifiant searches the serial on key 1,
  // and MarquerSiteParDefautSelonNom the name on key 3.
  d.Cles = {
      {1, true, {{offsetof(TArticleSite, Serie), 4, &ComparerCardinaux}}},
      {2, false, {{offsetof(TArticleSite, Identifiant), 4, &ComparerEntiers}}},
      {3, true, {{offsetof(TArticleSite, Nom), sizeof(TShortString<30>), &ComparerChainesCourtes}}},
  };
  // The default mark sits in the byte the form keeps after the name.
  d.Dispositions = {{{0, 0, 0, 0},
                     kTailleFormeSite,
                     {{0, ChampSerieSite}, {4, ChampNom}, {35, ChampMarque}, {36, ChampCouleur}}}};
  // LigneDe looks up 0x0201 and 0x0203 here for the changes made to a list of sites, and falls
  // back on the first line for an operation it does not find.
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut},
      {0x0100, TGenreCommande::Creer},
      {0x0201, TGenreCommande::ModifierChamp, ChampNom, true},
      {0x0203, TGenreCommande::ModifierChamp, ChampCouleur},
      {0x0300, TGenreCommande::Supprimer, 0, true},
      {0x0301, TGenreCommande::SupprimerListe},
      {0x0302, TGenreCommande::SupprimerTous},
      {0x0202, TGenreCommande::Propre},
      {0x0204, TGenreCommande::Propre},
  };
  // Where the rooms are: the right to modify rooms.
  const TDroitCommande salles = DroitRequis(DF_ModifierSalles);
  DonnerDroits(d, salles, salles, salles);
  return d;
}

TDescriptionTable ConstruireTrajets() {
  TDescriptionTable d;
  d.Nom = "TrajetsSites";
  d.Module = MC_TrajetsSites;
  d.Genre = kGenreTableTrajetsSites;
  d.Extension = ".TSI";
  d.TailleArticle = sizeof(TArticleTrajetSite);
  d.NombreCles = 4;
  d.CleIdentifiant = 2;
  d.Champs = {
      {offsetof(TArticleTrajetSite, Serie), TGenreChamp::Entier},
      {offsetof(TArticleTrajetSite, Site1), TGenreChamp::Entier},
      {offsetof(TArticleTrajetSite, Site2), TGenreChamp::Entier},
      {offsetof(TArticleTrajetSite, Valeur), TGenreChamp::Entier},
  };
  // Keys 3 and 4 hold the same pair in opposite orders. The records leaving a site are therefore
  // neighbours on key 3 and those reaching it neighbours on key 4, which ParcourirTrajetsDuSite
  // needs in order to stop at the first other site.
  d.Cles = {
      {1, true, {{offsetof(TArticleTrajetSite, Serie), 4, &ComparerCardinaux}}},
      {2, false, {{offsetof(TArticleTrajetSite, Identifiant), 4, &ComparerEntiers}}},
      {3,
       true,
       {{offsetof(TArticleTrajetSite, Site1), 4, &ComparerCardinaux},
        {offsetof(TArticleTrajetSite, Site2), 4, &ComparerCardinaux}}},
      {4,
       false,
       {{offsetof(TArticleTrajetSite, Site2), 4, &ComparerCardinaux},
        {offsetof(TArticleTrajetSite, Site1), 4, &ComparerCardinaux}}},
  };
  // The two site fields at offsets 4 and 8 are serials in this form. ApresDeserialisation and
  // ApresSerialisation exchange them for the record numbers held in memory.
  d.Dispositions = {{{0, 0, 0, 0},
                     kTailleFormeTrajetSite,
                     {{0, ChampSerieTrajet}, {4, ChampSite1}, {8, ChampSite2}, {12, ChampValeur}}}};
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut},
      {0x0100, TGenreCommande::Creer},
      {0x0201, TGenreCommande::ModifierChamp, ChampValeur},
      {0x0300, TGenreCommande::Supprimer},
      {0x0301, TGenreCommande::SupprimerListe},
      {0x0302, TGenreCommande::SupprimerTous},
      {0x0202, TGenreCommande::Propre},
  };
  const TDroitCommande salles = DroitRequis(DF_ModifierSalles);
  DonnerDroits(d, salles, salles, salles);
  return d;
}

const TLigneCommande& LigneDe(const TDescriptionTable& d, std::uint16_t operation) {
  for (const TLigneCommande& ligne : d.Commandes)
    if (ligne.Operation == operation) return ligne;
  // An unknown operation gets the first line, so the description must have at least one command.
  return d.Commandes.front();
}

// A search on a key with the buffer filled by `remplir`: the record found
// (equal key), or 0. The cursor and, without a current record, the buffer
// are kept.
std::uint32_t Chercher(TypeTableXi table, std::int32_t longueur, std::int32_t cle,
                       const std::function<void(std::uint8_t*)>& remplir) {
  if (!table) return 0;
  // The search key is written into the table's own record buffer, so its bytes are copied first.
  std::vector<std::uint8_t> tampon(table, table + longueur);
  std::uint32_t trouve = 0;
  {
    TPositionSauvee garde(table);
    remplir(table);
    // A search may stop on a neighbouring record; the status 1 keeps only an equal key.
    if (XiRechercher(table, cle) > 0 && StatutXi == 1) trouve = XiNumeroCourant(table);
  }
  // This test must follow the guard's scope, once the cursor is back. With no current record to
  // reload, the buffer would otherwise still hold the search key.
  if (XiNumeroCourant(table) == 0) std::memcpy(table, tampon.data(), tampon.size());
  return trouve;
}

std::uint32_t Serie(TNumeroSerie serie) { return std::uint32_t(serie.Valeur); }

// A short string of 31 bytes as a command carries it, cut to 30 characters.
std::string_view NomDeForme(std::span<const std::uint8_t> octets) {
  // The length byte comes from the sender and is not relied on: a length of 200 is read as 30,
  // which stays within the 31 bytes. The span must hold at least that length byte.
  const std::size_t n = std::min<std::size_t>(octets[0], 30);
  return std::string_view(reinterpret_cast<const char*>(octets.data()) + 1, n);
}

}  // namespace

const TDescriptionTable& DescriptionSites() {
  // Built on the first call and kept until the program ends, so the reference given to the module
  // stays valid.
  static const TDescriptionTable description = ConstruireSites();
  return description;
}

const TDescriptionTable& DescriptionTrajetsSites() {
  static const TDescriptionTable description = ConstruireTrajets();
  return description;
}

// --- the settings

std::int32_t TypeParametresSites::PositionPause(int n) const {
  // Pauses 1, 2 and 3 lie at offsets 8, 16 and 24. No range is checked here; TSites::PositionPause
  // does that before calling.
  return LirePetitBoutiste<std::int32_t>(Octets.data() + 8 * n);
}
std::int32_t TypeParametresSites::MaxChangementsProfs() const { return LirePetitBoutiste<std::int32_t>(Octets.data() + 28); }
std::int32_t TypeParametresSites::MaxChangementsEleves() const {
  return LirePetitBoutiste<std::int32_t>(Octets.data() + 32);
}

TSites::~TSites() {
  // The context's pointer is cleared only while it still designates this object, so that another
  // one installed since keeps its place.
  if (contexte_.ParametresSites == this) contexte_.ParametresSites = nullptr;
}

TypeTableXi TSites::TableSites() const { return sites_.Table(); }
TypeTableXi TSites::TableTrajets() const { return trajets_.Table(); }

void TSites::CreerTables() {
  sites_.CreerTable();
  trajets_.CreerTable();
  // Fresh tables have read neither file. A flag left over from an earlier base would make the
  // first section read believe that the other one is already in.
  trajets_.SitesCharges = trajets_.TrajetsCharges = false;
}

void TSites::LibererTables() {
  // The travel records refer to the sites, so they are released first.
  trajets_.LibererTable();
  sites_.LibererTable();
}

void TSites::EmpilerCurseurs() {
  sites_.EmpilerCurseur();
  trajets_.EmpilerCurseur();
}

void TSites::DepilerCurseurs() {
  // Popped in the reverse order of EmpilerCurseurs.
  trajets_.DepilerCurseur();
  sites_.DepilerCurseur();
}

void TSites::EnregistrerSections(TNetBase& base) {
  sites_.EnregistrerSection(base);
  trajets_.EnregistrerSection(base);
}

// No travel record is asked for here: creating a site makes the records that link it to the
// others.
void TSites::CreerParDefaut() { sites_.CreerParDefaut(); }

void TSites::LireParametres(std::span<const std::uint8_t, 36> octets) {
  std::copy(octets.begin(), octets.end(), parametres_.Octets.begin());
}

// The grid interface takes precedence when it is set; otherwise the context's own grid gives the
// number of places.
std::int32_t TSites::PlacesParJour() const { return Grille ? Grille->PlacesParJour() : contexte_.Grille.PlacesParJour; }

void TSites::InitialiserParametres() {
  // Zeroing the block turns the site model and the three pauses off; only the positions and the
  // limits then receive values.
  parametres_.Octets.fill(0);
  const std::int32_t pause1 = 1;
  // The minimum gaps keep the three positions increasing on a small grid. With 10 places a day
  // they are 1, max(5, 3) = 5 and max(10, 8) - 1 = 9; with 4 places they are 1, 3 and 5.
  const std::int32_t pause2 = std::max(PlacesParJour() / 2, pause1 + 2);
  const std::int32_t pause3 = std::max(PlacesParJour(), pause2 + 3) - 1;
  std::uint8_t* o = parametres_.Octets.data();
  EcrirePetitBoutiste<std::int32_t>(o + 8, pause1);
  EcrirePetitBoutiste<std::int32_t>(o + 16, pause2);
  EcrirePetitBoutiste<std::int32_t>(o + 24, pause3);
  // At most 3 changes of site, for the teachers at offset 28 and for the pupils at offset 32.
  EcrirePetitBoutiste<std::int32_t>(o + 28, 3);
  EcrirePetitBoutiste<std::int32_t>(o + 32, 3);
}

bool TSites::PauseActive(int n) const { return n >= 1 && n <= 3 && parametres_.PauseActive(n); }

std::int32_t TSites::PositionPause(int n) const {
  // A number outside 1 to 3 answers the last place of the day, and the block is not read.
  return n >= 1 && n <= 3 ? parametres_.PositionPause(n) : PlacesParJour() - 1;
}

std::int32_t TSites::MaxChangementsSite(int genre) const {
  // Kind 0 takes the teachers' limit and kinds 1 to 4 the pupils'. Any other kind gets the number
  // of places in a day.
  if (genre == 0) return parametres_.MaxChangementsProfs();
  if (genre >= 1 && genre <= 4) return parametres_.MaxChangementsEleves();
  return PlacesParJour();
}

std::vector<std::int32_t> TSites::PausesUtilisees() const {
  std::vector<std::int32_t> pauses;
  if (!PausesActives()) return pauses;
  // The list ends at the first inactive pause: with pauses 1 and 3 active and 2 inactive, it holds
  // the position of pause 1 alone.
  for (int n = 1; n <= 3 && PauseActive(n); ++n) pauses.push_back(PositionPause(n));
  return pauses;
}

bool TSites::ExecuterCommande(std::uint32_t module, std::uint32_t code, std::uint32_t valeur, std::uint32_t taille,
                              const std::uint8_t* parametre) {
  // The table is named by the high 16 bits of the module value; the low 16 bits play no part in
  // the choice.
  switch (module >> 16) {
    case MC_Sites:
      return sites_.Executer(code, valeur, taille, parametre);
    case MC_TrajetsSites:
      return trajets_.Executer(code, valeur, taille, parametre);
    case MC_ParametresSites:
      return ExecuterCommandeParametres(code, valeur, taille, parametre);
    default:
      return false;
  }
}

bool TSites::ExecuterCommandeParametres(std::uint32_t code, std::uint32_t valeur, std::uint32_t taille,
                                        const std::uint8_t* parametre) {
  // The rooms' site model: the right to modify rooms.
  if (ChangementDemandeParClient() && !DroitsUtilisateurConnecte()[DF_ModifierSalles]) return false;
  // The byte settings take the buffer's first byte; the others the value.
  std::size_t decalage = 0;
  bool octet = false;
  // Each case gives the setting's place in the block. Pause n has its activation byte at 8n - 4
  // and its position at 8n, so pause 2 uses 12 and 16.
  switch (code) {
    case CM_MODIFIER_ACTIVATIONSITE: decalage = 0, octet = true; break;
    case CM_MODIFIER_ACTIVATIONPAUSESITE1: decalage = 4, octet = true; break;
    case CM_MODIFIER_ACTIVATIONPAUSESITE2: decalage = 12, octet = true; break;
    case CM_MODIFIER_ACTIVATIONPAUSESITE3: decalage = 20, octet = true; break;
    case CM_MODIFIER_POSITIONPAUSESITE1: decalage = 8; break;
    case CM_MODIFIER_POSITIONPAUSESITE2: decalage = 16; break;
    case CM_MODIFIER_POSITIONPAUSESITE3: decalage = 24; break;
    case CM_MODIFIER_MAXCHANGEMENTSPROFSSITE: decalage = 28; break;
    case CM_MODIFIER_MAXCHANGEMENTSELEVESSITE: decalage = 32; break;
    default: return false;
  }
  std::uint8_t* champ = parametres_.Octets.data() + decalage;
  std::uint8_t nouveau = 0;
  if (octet) {
    TLecteurParametres lecteur(taille, parametre);
    // A missing byte and an unchanged value both answer false, before anything is saved, broadcast
    // or counted as work.
    if (!lecteur.Octet(nouveau) || *champ == nouveau) return false;
  } else if (LirePetitBoutiste<std::int32_t>(champ) == std::int32_t(valeur)) {
    return false;
  }
  // Stays in force until the return, so that the save and the broadcast below happen within this
  // command.
  TCommandeEnCours enCours(code);
  if (octet)
    *champ = nouveau;
  else
    EcrirePetitBoutiste<std::int32_t>(champ, std::int32_t(valeur));
  // The block already holds the new value at this point, so the save includes it.
  if (ParametresBase) ParametresBase->EnregistrerParametres();
  if (contexte_.Application) contexte_.Application->DebuterSessionDeTravail();
  // The broadcast has the shape of the command received: a byte setting travels as data with the
  // value 0, a 32-bit setting as the value with no data.
  if (octet)
    DiffuserRequete(code, 0, std::span<const std::uint8_t>(&nouveau, 1), false);
  else
    DiffuserRequete(code, valeur, {}, false);
  return true;
}

// --- lookups

TNumeroArticle TSites::SiteParDefaut(int detenteur) const {
  // Holder 1 has no default site and gets the number 0. AvantSuppression asks with 1 for the
  // courses and with 2 for the resources.
  if (detenteur == 1) return TNumeroArticle();
  return sites_.NumeroSiteParDefaut();
}

TNumeroSerie TSites::IdentSite(TNumeroArticle numero) const { return sites_.IdentifiantSite(numero); }

bool TSites::NumeroSite(TNumeroSerie serie, TNumeroArticle& numero, int detenteur) const {
  // On false the number is still filled, with the holder's default site, or 0 when there is none.
  // A caller must not take a non-zero number as proof that the serial was found.
  numero = sites_.NumeroSiteDIdentifiant(serie);
  if (numero.Valeur != 0) return true;
  numero = SiteParDefaut(detenteur);
  return false;
}

String TSites::NomSite(TNumeroArticle numero) const {
  TypeTableXi table = TableSites();
  if (!table || !XiArticleExiste(table, numero.Valeur)) return String();
  // Read into a local record by its number, so the lookup needs no move of the table's cursor.
  TArticleSite article{};
  XiLireArticle(table, numero.Valeur, &article);
  return String(article.Nom.Vue());
}

void TSites::ChargerTrajets(TUsedTrajetsSites& trajets, const TUsedSites& utilises) const {
  TypeTableXi table = TableTrajets();
  if (!table) return;
  TPositionSauvee garde(table);
  for (TUsedSite* entree : utilises.Liste()) {
    // The walk gives both directions mixed, so they are sorted into two lists and the departures
    // are declared before the arrivals. With sites A and B both in use, the record from A to B is
    // declared twice: with 1 while A is handled and with 0 while B is.
    std::vector<TArticleTrajetSite> depuis, vers;
    trajets_.ParcourirTrajetsDuSite(entree->Site, [&] {
      const TArticleTrajetSite& a = trajets_.ArticleCourant();
      (a.Site1 == entree->Site.Valeur ? depuis : vers).push_back(a);
    });
    for (const TArticleTrajetSite& a : depuis) {
      trajets.NouveauTrajet(1, TNumeroArticle(a.Site1), TNumeroArticle(a.Site2), a.Valeur);
      // From the site to itself: to it as well.
      if (a.Site2 == a.Site1) vers.push_back(a);
    }
    for (const TArticleTrajetSite& a : vers)
      trajets.NouveauTrajet(0, TNumeroArticle(a.Site1), TNumeroArticle(a.Site2), a.Valeur);
  }
}

bool TSites::CreerSitesUtilises(std::unique_ptr<TUsedSites>& ensemble, const TypeDomaineHebdomadaire& semaines,
                                bool domaineCours, bool utilisateurs) {
  if (utilisateurs)
    ensemble = std::make_unique<TUsedSitesAvecUtilisateurs>(this, true, TNumeroArticle(), semaines);
  else
    ensemble = std::make_unique<TUsedSites>(this, true, TNumeroArticle(), semaines);
  // Without the courses' interface the set stays empty and is reported as compatible.
  if (!Cours) return true;
  // A site set on the course itself settles the matter: the sites of its rooms are not looked at
  // and the answer is true. The weeks added are the course's own or its potential ones, as
  // domaineCours says.
  if (const TNumeroArticle site = Cours->SiteCoursCourant(); site.Valeur != 0) {
    ensemble->AjouterSite(site, domaineCours ? Cours->DomaineCoursCourant() : Cours->DomainePotentielCoursCourant());
    return true;
  }
  for (const ICoursSites::TSalle& salle : Cours->SallesCoursCourant(semaines))
    ensemble->AjouterSite(salle.Site, salle.Semaines, salle.Salle, salle.Relation);
  // With no site on the course, each room has brought its own, and their agreement over the weeks
  // decides the answer.
  return ensemble->SitesCompatibles();
}

// --- the site table

TModuleSite::TModuleSite(TContextePlanning& contexte) : TModuleTable(DescriptionSites(), contexte) {
  // The name is translated at each call and not stored here. CreerSiteParDefaut and
  // MarquerSiteParDefautSelonNom both use this hook, so they agree on the name.
  NomSiteDefaut = [] { return Traduire(kCleNomSiteDefaut, 0); };
}

TModuleSite::~TModuleSite() = default;

bool TModuleSite::AllerANumero(TNumeroArticle numero) {
  TypeTableXi table = Table();
  // The number 0 is refused before the access, because accessing 0 would leave the table without a
  // current record.
  return table && numero.Valeur != 0 && XiAccederArticle(table, numero.Valeur);
}

bool TModuleSite::SiteExiste(TNumeroArticle numero) const {
  return Table() && numero.Valeur != 0 && XiArticleExiste(Table(), numero.Valeur);
}

TNumeroSerie TModuleSite::IdentifiantSite(TNumeroArticle numero) const {
  if (!SiteExiste(numero)) return TNumeroSerie();
  TArticleSite article{};
  XiLireArticle(Table(), numero.Valeur, &article);
  return TNumeroSerie(std::int32_t(article.Serie));
}

TNumeroArticle TModuleSite::NumeroSiteDIdentifiant(TNumeroSerie serie) const {
  // The serial is searched on key 1; an unknown serial, or a missing table, gives the number 0.
  return TNumeroArticle(Chercher(Table(), sizeof(TArticleSite), 1, [serie](std::uint8_t* t) {
    EcrirePetitBoutiste<std::uint32_t>(t + offsetof(TArticleSite, Serie), Serie(serie));
  }));
}

std::vector<TNumeroArticle> TModuleSite::NumerosSites() const {
  // The numbers are copied out and the cursor is restored on return, so callers can create records
  // or move the cursor while they go through the list.
  std::vector<TNumeroArticle> numeros;
  TypeTableXi table = Table();
  if (!table) return numeros;
  TPositionSauvee garde(table);
  for (bool present = XiAccederAuPremier(table, 0); present; present = XiAccederAuSuivant(table, 0))
    numeros.emplace_back(XiNumeroCourant(table));
  return numeros;
}

TNumeroArticle TModuleSite::NumeroSiteParDefaut() const {
  TypeTableXi table = Table();
  if (!table) return TNumeroArticle();
  for (TNumeroArticle numero : NumerosSites()) {
    TArticleSite article{};
    XiLireArticle(table, numero.Valeur, &article);
    // The first marked site in the walk is taken; 0 means that no site has the mark.
    if (article.ParDefaut) return numero;
  }
  return TNumeroArticle();
}

bool TModuleSite::EstParDefaut() { return Table() && NumeroCourant().Valeur != 0 && ArticleCourant().ParDefaut; }

bool TModuleSite::AllerAParDefaut() { return AllerANumero(NumeroSiteParDefaut()); }

// A site created by this path never has the default mark; CreerSiteParDefaut passes 1 instead.
bool TModuleSite::CreerSite(std::string_view nom, std::int32_t couleur) { return CreerSiteMarque(nom, couleur, 0); }

bool TModuleSite::CreerSiteMarque(std::string_view nom, std::int32_t couleur, std::uint8_t marque) {
  TypeTableXi table = Table();
  if (!table) return false;
  TCommandeEnCours enCours(CM_CREER_SITE);
  TNumeroArticle& compteur = Contexte().DerniersNumerosArticles[kGenreTableSites];
  // The counter moves up only with a site inserted (the converter raises it).
  const TNumeroArticle avant = compteur;
  // The new serial is one above the highest used. With a counter at 7 the form carries 8; the
  // counter ends at 8 if the site is inserted and is put back to 7 if it is refused.
  const std::uint32_t serie = compteur.Valeur + 1;
  std::uint8_t forme[kTailleFormeSite] = {};
  EcrirePetitBoutiste<std::uint32_t>(forme, serie);
  // Names are cut to 30 bytes, the room between the length at offset 4 and the mark at offset 35.
  const std::size_t n = std::min<std::size_t>(nom.size(), 30);
  forme[4] = std::uint8_t(n);
  std::memcpy(forme + 5, nom.data(), n);
  forme[35] = marque;
  EcrirePetitBoutiste<std::int32_t>(forme + 36, couleur);
  // Nested under this command's own code: its answer waits for the travel records.
  const bool cree = CreerDepuisForme(forme);
  std::uint8_t identifiant[4] = {};
  if (cree) {
    compteur = TNumeroArticle(serie);
    // The identifier for the answer is copied from the record buffer now, while the new site is
    // still the current record.
    std::memcpy(identifiant, table, 4);
    const TNumeroArticle p = NumeroCourant();
    TModuleTrajetSite& trajets = Sites().ModuleTrajets();
    // The new site is linked to each existing one in both directions, with a travel time of 0.
    // Adding C to a base holding A and B creates four records: C to A, A to C, C to B and B to C.
    for (TNumeroArticle q : NumerosSites()) {
      if (q == p) continue;
      trajets.CreerTrajetEntre(p, q, 0);
      trajets.CreerTrajetEntre(q, p, 0);
    }
  } else {
    compteur = avant;
  }
  // Answered on failure too, with the result 0 and an identifier of zeros.
  RepondreRequete(CM_CREER_SITE, cree ? 1 : 0, identifiant, false);
  return cree;
}

bool TModuleSite::CreerSiteParDefaut() {
  TypeTableXi table = Table();
  // Does nothing when a site is already marked, so repeated calls do not add a second default.
  if (!table || NumeroSiteParDefaut().Valeur != 0) return false;
  TCommandeEnCours enCours(CM_CREER_SITES_PAR_DEFAUT);
  const String nom = NomSiteDefaut ? NomSiteDefaut() : String();
  const bool cree = CreerSiteMarque(nom, kCouleurFaceBouton, 1);
  // The table is left with no current record.
  XiAccederArticle(table, 0);
  return cree;
}

void TModuleSite::CreerArticlesParDefaut() { CreerSiteParDefaut(); }

// Calls the base class's version by name, which skips the waiting done in DefautsSection below.
// The travel section uses it once both files are in.
bool TModuleSite::SectionApresChargementSites() { return TModuleTable::DefautsSection(); }

void TModuleSite::AvantSuppression(TNumeroArticle numero) {
  if (References) {
    // The references are moved while the site still exists. Courses are left without a site, since
    // holder 1 has no default, whereas resources go to the default site.
    References->ChangerSiteDesCours(numero, Sites().SiteParDefaut(1), TypeDomaineHebdomadaire::Tous());
    References->ChangerSiteDesRessources(numero, Sites().SiteParDefaut(2));
  }
  TModuleTrajetSite& trajets = Sites().ModuleTrajets();
  // The travel records from and to this site go with it. Deleting inside the walk is possible
  // because the walk gathers the record numbers before it calls the action.
  trajets.ParcourirTrajetsDuSite(numero, [&trajets] { trajets.SupprimerCourant(); });
}

void TModuleSite::MarquerSiteParDefautSelonNom() {
  TypeTableXi table = Table();
  // A mark already present is left as it is; the name serves only for a base in which no site has
  // one.
  if (!table || NumeroSiteParDefaut().Valeur != 0 || !NomSiteDefaut) return;
  const String nom = NomSiteDefaut();
  const std::uint32_t numero = Chercher(table, sizeof(TArticleSite), 3, [&nom](std::uint8_t* t) {
    reinterpret_cast<TArticleSite*>(t)->Nom.Affecter(nom);
  });
  // The search has put the cursor back, so the record found must be made current again before it
  // is compared and changed.
  if (numero == 0) return;
  TPositionSauvee garde(table);
  XiAccederArticle(table, numero);
  // Exactly the name, case and all, as the site was created.
  if (ArticleCourant().Nom.Vue() != std::string_view(nom).substr(0, 30)) return;
  reinterpret_cast<TArticleSite*>(table)->ParDefaut = 1;
  XiModifier(table);
}

// The default site is made once both files are in: made before the travel
// file is read, its travel records would take serials and slots that file
// still holds.
bool TModuleSite::DefautsSection() {
  MarquerSiteParDefautSelonNom();
  TModuleTrajetSite& trajets = Sites().ModuleTrajets();
  // If the travel file is not in yet, this section records that it is done and answers false,
  // meaning no failure. TModuleTrajetSite::DefautsSection then finishes the work for both. If the
  // travel file came first, the work is finished here.
  if (!trajets.TrajetsCharges) {
    trajets.SitesCharges = true;
    return false;
  }
  trajets.ResoudreTrajetsEnAttente();
  trajets.SitesCharges = trajets.TrajetsCharges = false;
  return TModuleTable::DefautsSection();
}

bool TModuleSite::ApresDeserialisation(const std::uint8_t*, std::uint8_t* article, TypeGenreModif genre) const {
  if (genre == GM_Suppression) return true;
  TNumeroArticle& compteur = Contexte().DerniersNumerosArticles[kGenreTableSites];
  const std::uint32_t serie = reinterpret_cast<const TArticleSite*>(article)->Serie;
  // Raised to the highest serial met, whatever the order of the records: after reading 3, 9 and 5
  // the counter is 9, and the next site created gets 10.
  compteur = TNumeroArticle(std::max(compteur.Valeur, serie));
  return true;
}

bool TModuleSite::SupprimerParIdentifiant(TIdentifiant identifiant) {
  TypeTableXi table = Table();
  if (!table) return false;
  // Puts the caller's cursor back after the move to the record to delete.
  TPositionSauvee garde(table);
  return AllerA(identifiant) && SupprimerSiteCourant();
}

bool TModuleSite::ModifierListe(std::uint16_t operation, std::uint32_t code, std::span<const std::uint8_t> valeur,
                                std::span<const TNumeroArticle> numeros) {
  if (numeros.empty()) return true;
  TypeTableXi table = Table();
  if (!table) return false;
  TCommandeEnCours enCours(code);
  TPositionSauvee garde(table);
  bool reponse = true;
  const TLigneCommande& ligne = LigneDe(Description(), operation);
  for (TNumeroArticle numero : numeros) {
    if (!AllerANumero(numero)) {
      // A number that cannot be reached makes the answer false, but the remaining sites are still
      // changed.
      reponse = false;
      continue;
    }
    ModifierChampCourant(ligne, valeur);
  }
  return reponse;
}

bool TModuleSite::SupprimerListeSites(std::span<const TNumeroArticle> numeros) {
  if (numeros.empty()) return true;
  TypeTableXi table = Table();
  if (!table) return false;
  TCommandeEnCours enCours(CM_SUPPRIMER_SITES_DU_TABLEAU);
  bool reponse = true;
  // Each deleted record leaves the number 0 in the answered list, which
  // therefore packs no identifier.
  std::vector<TNumeroArticle> liste;
  {
    TPositionSauvee garde(table);
    for (TNumeroArticle numero : numeros) {
      if (AllerANumero(numero) && SupprimerSiteCourant())
        liste.push_back(NumeroCourant());
      else
        reponse = false;
    }
  }
  // Sent after the guard has restored the cursor. The result is 1 even if some sites could not be
  // deleted; the return value is what tells of them.
  RepondreRequete(CM_SUPPRIMER_SITES_DU_TABLEAU, 1, EmballerIdentifiants(liste), false);
  return reponse;
}

bool TModuleSite::Executer(std::uint32_t code, std::uint32_t valeur, std::uint32_t taille,
                           const std::uint8_t* parametre) {
  if (!CommandeAutorisee(code)) return false;
  TLecteurParametres lecteur(taille, parametre);
  switch (code) {
    case CM_CREER_SITE: {
      std::span<const std::uint8_t> nom, reserve;
      std::int32_t couleur = 0;
      // The parameters are 31 bytes of name, one reserved byte and 4 bytes of colour. The reserved
      // byte lies where the form keeps the default mark; it is read past and ignored, so a sender
      // cannot mark a site as the default.
      if (!lecteur.Octets(31, nom) || !lecteur.Octets(1, reserve) || !lecteur.Entier(couleur)) return false;
      return CreerSite(NomDeForme(nom), couleur);
    }
    case CM_MODIFIER_NOM_TABLEAU_SITES: {
      std::span<const std::uint8_t> nom;
      std::vector<TIdentifiant> identifiants;
      if (!lecteur.Octets(31, nom) || !lecteur.Identifiants(identifiants)) return false;
      // The name is rebuilt in a zeroed buffer, so that its length is at most 30 and whatever the
      // sender left after the text does not reach the field.
      std::vector<std::uint8_t> valeurChamp(31, 0);
      const std::string_view texte = NomDeForme(nom);
      valeurChamp[0] = std::uint8_t(texte.size());
      std::memcpy(valeurChamp.data() + 1, texte.data(), texte.size());
      const std::vector<TNumeroArticle> numeros = Numeros(identifiants);
      const bool tous = numeros.size() == identifiants.size();
      // The change is written before the test on the right, so the sites that were found are
      // changed even when another identifier was unknown; the answer is then false.
      return ModifierListe(0x0201, code, valeurChamp, numeros) && tous;
    }
    case CM_MODIFIER_COULEUR_TABLEAU_SITES: {
      std::span<const std::uint8_t> couleur;
      std::vector<TIdentifiant> identifiants;
      if (!lecteur.Octets(4, couleur) || !lecteur.Identifiants(identifiants)) return false;
      const std::vector<TNumeroArticle> numeros = Numeros(identifiants);
      const bool tous = numeros.size() == identifiants.size();
      return ModifierListe(0x0203, code, couleur, numeros) && tous;
    }
    case CM_SUPPRIMER_SITE:
      return SupprimerParIdentifiant(TIdentifiant(std::int32_t(valeur)));
    case CM_SUPPRIMER_SITES_DU_TABLEAU: {
      std::vector<TIdentifiant> identifiants;
      if (!lecteur.Identifiants(identifiants)) return false;
      const std::vector<TNumeroArticle> numeros = Numeros(identifiants);
      const bool tous = numeros.size() == identifiants.size();
      if (identifiants.empty()) return true;
      return SupprimerListeSites(numeros) && tous;
    }
    case CM_SUPPRIMER_TOUS_LES_SITES:
      // The defaults follow at once, so that emptying the table does not leave the base without
      // its default site.
      SupprimerTous();
      CreerParDefaut();
      return true;
    default:
      return ExecuterCommande(code, valeur, taille, parametre);
  }
}

// --- the travel-time table

TModuleTrajetSite::TModuleTrajetSite(TContextePlanning& contexte, TModuleSite& sites)
    : TModuleTable(DescriptionTrajetsSites(), contexte), sites_(sites) {}

bool TModuleTrajetSite::CreerTrajetEntre(TNumeroArticle premier, TNumeroArticle second, std::int32_t valeur) {
  // The form carries serials, so the two record numbers are turned into serials here, and
  // ApresDeserialisation turns them back.
  return CreerTrajet(sites_.IdentifiantSite(premier), sites_.IdentifiantSite(second), valeur);
}

bool TModuleTrajetSite::CreerTrajet(TNumeroSerie premier, TNumeroSerie second, std::int32_t valeur) {
  // Both sites must exist before a serial is taken or the counter is touched.
  if (!Table() || sites_.NumeroSiteDIdentifiant(premier).Valeur == 0 ||
      sites_.NumeroSiteDIdentifiant(second).Valeur == 0)
    return false;
  TNumeroArticle& compteur = Contexte().DerniersNumerosArticles[kGenreTableTrajetsSites];
  const TNumeroArticle avant = compteur;
  const std::uint32_t serie = compteur.Valeur + 1;
  std::uint8_t forme[kTailleFormeTrajetSite] = {};
  EcrirePetitBoutiste<std::uint32_t>(forme, serie);
  EcrirePetitBoutiste<std::uint32_t>(forme + 4, Serie(premier));
  EcrirePetitBoutiste<std::uint32_t>(forme + 8, Serie(second));
  EcrirePetitBoutiste<std::int32_t>(forme + 12, valeur);
  // Tells ApresDeserialisation that the sites are there to be looked up at once. It must be
  // lowered again straight after, or a later file reading would look up serials before the sites
  // are loaded.
  parCommande_ = true;
  const bool cree = CreerDepuisForme(forme);
  parCommande_ = false;
  // A refusal puts the counter back, so the serial is free for the next attempt.
  compteur = cree ? TNumeroArticle(serie) : avant;
  return cree;
}

bool TModuleTrajetSite::AllerAPaire(TNumeroArticle premier, TNumeroArticle second) {
  TypeTableXi table = Table();
  if (!table) return false;
  // The pair is ordered: the record from A to B is not the one from B to A. Chercher keeps the
  // cursor where it was, hence the separate access below.
  const std::uint32_t numero = Chercher(table, sizeof(TArticleTrajetSite), 3, [&](std::uint8_t* t) {
    auto* a = reinterpret_cast<TArticleTrajetSite*>(t);
    a->Site1 = premier.Valeur;
    a->Site2 = second.Valeur;
  });
  return numero != 0 && XiAccederArticle(table, numero);
}

void TModuleTrajetSite::ParcourirTrajetsDuSite(TNumeroArticle site, const std::function<void()>& action) {
  TypeTableXi table = Table();
  if (!table) return;
  TPositionSauvee garde(table);
  // Key 3 for the records from the site, key 4 for those to it; the next
  // record is located before the action, which may delete the current one.
  for (std::int32_t cle : {3, 4}) {
    std::vector<std::uint32_t> numeros;
    // With the other site at 0, below any real record number, the search lands on the first record
    // of this site.
    std::memset(table, 0, sizeof(TArticleTrajetSite));
    auto* a = reinterpret_cast<TArticleTrajetSite*>(table);
    (cle == 3 ? a->Site1 : a->Site2) = site.Valeur;
    for (bool present = XiRechercher(table, cle) > 0 && XiNumeroCourant(table) != 0; present;
         present = XiAccederAuSuivant(table, cle)) {
      const TArticleTrajetSite& courant = ArticleCourant();
      // The key sorts the records by this site first, so the first different one ends the group.
      if ((cle == 3 ? courant.Site1 : courant.Site2) != site.Valeur) break;
      // A record from the site to itself is seen once, as a record from it.
      if (cle == 4 && courant.Site1 == site.Valeur) continue;
      numeros.push_back(XiNumeroCourant(table));
    }
    // The actions start once the whole list for this key is gathered, and a record that has gone
    // meanwhile is skipped. For site 2 with the pairs (2,1), (2,2) and (1,2), key 3 gives the
    // first two and key 4 the last.
    for (std::uint32_t numero : numeros)
      if (XiAccederArticle(table, numero)) action();
  }
}

void TModuleTrajetSite::ResoudreTrajetsEnAttente() {
  TypeTableXi table = Table();
  if (!table) return;
  TPositionSauvee garde(table);
  // Listed first, because the loop below rewrites and deletes records of the same table.
  std::vector<std::uint32_t> enAttente;
  for (bool present = XiAccederAuPremier(table, 0); present; present = XiAccederAuSuivant(table, 0))
    if (ArticleCourant().EnAttente) enAttente.push_back(XiNumeroCourant(table));
  for (std::uint32_t numero : enAttente) {
    if (!XiAccederArticle(table, numero)) continue;
    auto* a = reinterpret_cast<TArticleTrajetSite*>(table);
    // While a record waits, Site1 and Site2 hold serials as read from the file. They are replaced
    // by record numbers only if both are found; if one is missing, or the table refuses the
    // change, the record is removed from memory.
    const TNumeroArticle premier = sites_.NumeroSiteDIdentifiant(TNumeroSerie(std::int32_t(a->Site1)));
    const TNumeroArticle second = sites_.NumeroSiteDIdentifiant(TNumeroSerie(std::int32_t(a->Site2)));
    // The slot stays in the file as it is: the record is refused as the
    // reading would have refused it.
    if (premier.Valeur == 0 || second.Valeur == 0 || (a->Site1 = premier.Valeur, a->Site2 = second.Valeur,
                                                       a->EnAttente = 0, !XiModifier(table)))
      XiSupprimer(table);
  }
}

bool TModuleTrajetSite::DefautsSection() {
  // The mirror of the site module's method: if the sites are not in yet, this section sets its
  // flag and leaves the waiting records to them. Its own defaults do not depend on the sites' file
  // and run now.
  if (!SitesCharges) {
    TrajetsCharges = true;
    return TModuleTable::DefautsSection();
  }
  ResoudreTrajetsEnAttente();
  // Lowered before the defaults run, so that the next reading starts with neither section counted
  // as loaded.
  SitesCharges = TrajetsCharges = false;
  const bool echec = TModuleTable::DefautsSection();
  // The sites' defaults, which waited for this file.
  return sites_.SectionApresChargementSites() || echec;
}

bool TModuleTrajetSite::ApresDeserialisation(const std::uint8_t*, std::uint8_t* article, TypeGenreModif genre) const {
  if (genre == GM_Suppression) return true;
  auto* a = reinterpret_cast<TArticleTrajetSite*>(article);
  // Two origins are told apart here. A record read from a file keeps its serials and is marked as
  // waiting; one created by command is converted at once, and an unknown site refuses it.
  if (!parCommande_) {
    TNumeroArticle& compteur = Contexte().DerniersNumerosArticles[kGenreTableTrajetsSites];
    // Keeps the counter at the highest serial read, so that CreerTrajet takes one not yet used.
    compteur = TNumeroArticle(std::max(compteur.Valeur, a->Serie));
    // Read: the serials wait for the sites section, whichever comes first.
    a->EnAttente = 1;
    return true;
  }
  const TNumeroArticle premier = sites_.NumeroSiteDIdentifiant(TNumeroSerie(std::int32_t(a->Site1)));
  const TNumeroArticle second = sites_.NumeroSiteDIdentifiant(TNumeroSerie(std::int32_t(a->Site2)));
  if (premier.Valeur == 0 || second.Valeur == 0) return false;
  a->Site1 = premier.Valeur;
  a->Site2 = second.Valeur;
  a->EnAttente = 0;
  return true;
}

bool TModuleTrajetSite::ApresSerialisation(const std::uint8_t* article, std::uint8_t* formeFichier,
                                           TypeGenreModif genre) const {
  if (genre == GM_Suppression) return true;
  const auto* a = reinterpret_cast<const TArticleTrajetSite*>(article);
  // A waiting record still holds serials, which are already what the form needs; converting them
  // as record numbers would write the wrong sites.
  if (a->EnAttente) return true;
  // Replaces the record number written by the general conversion: a site in record 2 with the
  // serial 9 is written as 9.
  EcrirePetitBoutiste<std::uint32_t>(formeFichier + 4, Serie(sites_.IdentifiantSite(TNumeroArticle(a->Site1))));
  EcrirePetitBoutiste<std::uint32_t>(formeFichier + 8, Serie(sites_.IdentifiantSite(TNumeroArticle(a->Site2))));
  return true;
}

bool TModuleTrajetSite::ModifierListe(std::int32_t valeur, std::span<const TNumeroArticle> numeros) {
  if (numeros.empty()) return true;
  TypeTableXi table = Table();
  if (!table) return false;
  TCommandeEnCours enCours(CM_MODIFIER_DUREETRAJET_TABLEAU_TRAJETSSITE);
  TPositionSauvee garde(table);
  std::uint8_t octets[4];
  EcrirePetitBoutiste<std::int32_t>(octets, valeur);
  // The line of the travel value, the one field of this table that a list command changes.
  const TLigneCommande& ligne = LigneDe(Description(), 0x0201);
  bool reponse = true;
  for (TNumeroArticle numero : numeros) {
    if (!XiAccederArticle(table, numero.Valeur)) {
      reponse = false;
      continue;
    }
    ModifierChampCourant(ligne, octets);
  }
  return reponse;
}

bool TModuleTrajetSite::SupprimerListeTrajets(std::span<const TNumeroArticle> numeros) {
  if (numeros.empty()) return true;
  TypeTableXi table = Table();
  if (!table) return false;
  TCommandeEnCours enCours(CM_SUPPRIMER_TRAJETSSITE_DU_TABLEAU);
  bool reponse = true;
  std::vector<TNumeroArticle> liste;
  {
    TPositionSauvee garde(table);
    for (TNumeroArticle numero : numeros) {
      // As for the sites, a record that cannot be reached or deleted makes the return value false,
      // and the rest of the list is still handled.
      if (XiAccederArticle(table, numero.Valeur) && SupprimerCourant())
        liste.push_back(NumeroCourant());
      else
        reponse = false;
    }
  }
  RepondreRequete(CM_SUPPRIMER_TRAJETSSITE_DU_TABLEAU, 1, EmballerIdentifiants(liste), false);
  return reponse;
}

bool TModuleTrajetSite::Executer(std::uint32_t code, std::uint32_t valeur, std::uint32_t taille,
                                 const std::uint8_t* parametre) {
  if (!CommandeAutorisee(code)) return false;
  TLecteurParametres lecteur(taille, parametre);
  switch (code) {
    case CM_CREER_TRAJETSITE: {
      std::int32_t premier = 0, second = 0, duree = 0;
      if (!lecteur.Entier(premier) || !lecteur.Entier(second) || !lecteur.Entier(duree)) return false;
      // The two sites are named by their serials here, not by the identifiers that the list
      // commands use.
      return CreerTrajet(TNumeroSerie(premier), TNumeroSerie(second), duree);
    }
    case CM_MODIFIER_DUREETRAJET_TABLEAU_TRAJETSSITE: {
      std::int32_t duree = 0;
      std::vector<TIdentifiant> identifiants;
      if (!lecteur.Entier(duree) || !lecteur.Identifiants(identifiants)) return false;
      const std::vector<TNumeroArticle> numeros = Numeros(identifiants);
      const bool tous = numeros.size() == identifiants.size();
      return ModifierListe(duree, numeros) && tous;
    }
    case CM_SUPPRIMER_TRAJETSSITE_DU_TABLEAU: {
      std::vector<TIdentifiant> identifiants;
      if (!lecteur.Identifiants(identifiants)) return false;
      // An empty list succeeds without opening a command or sending an answer.
      if (identifiants.empty()) return true;
      const std::vector<TNumeroArticle> numeros = Numeros(identifiants);
      const bool tous = numeros.size() == identifiants.size();
      return SupprimerListeTrajets(numeros) && tous;
    }
    case CM_SUPPRIMER_TOUS_LES_TRAJETSSITE:
      SupprimerTous();
      CreerParDefaut();
      return true;
    default:
      return ExecuterCommande(code, valeur, taille, parametre);
  }
}

// --- installation

TSites& InstallerModulesSites(TContextePlanning& contexte) {
  // The order matters: the travel module keeps a reference to the site module, and TSites to both.
  // Moving the owning pointers into the context does not move the objects, so these references
  // stay valid.
  auto sites = std::make_unique<TModuleSite>(contexte);
  auto trajets = std::make_unique<TModuleTrajetSite>(contexte, *sites);
  // The site module owns the TSites object, which therefore lives exactly as long as that module
  // does.
  sites->sitesObjet_ = std::make_unique<TSites>(contexte, *sites, *trajets);
  TSites& objet = *sites->sitesObjet_;
  contexte.Modules[kGenreTableSites] = std::move(sites);
  contexte.Modules[kGenreTableTrajetsSites] = std::move(trajets);
  contexte.ParametresSites = &objet;
  contexte.Commandes.EnregistrerExecuteurSites(
      [&objet](std::uint32_t module, std::uint32_t code, std::uint32_t valeur, std::uint32_t taille,
               const std::uint8_t* parametre) { return objet.ExecuterCommande(module, code, valeur, taille, parametre); });
  return objet;
}

void RetirerModulesSites(TContextePlanning& contexte) {
  // The executor holds a reference to the TSites object, so it is withdrawn first. The travel
  // module goes next, as it refers to the sites; destroying the site module then destroys TSites,
  // whose destructor clears the context's pointer.
  contexte.Commandes.EnregistrerExecuteurSites(nullptr);
  contexte.Modules[kGenreTableTrajetsSites].reset();
  contexte.Modules[kGenreTableSites].reset();
}

TSites* InstanceSites() {
  auto* module = ModulePlanning<TModuleSite>(kGenreTableSites);
  // Null before the installation and after the removal, so callers must test it.
  return module ? &module->Sites() : nullptr;
}
