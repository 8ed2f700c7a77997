// The read-only services of the resources that other tables call: walks by
// genre and by referenced record, collectors, the head count that counts,
// the room-group lookups, the text forms, and the maintenance walks run
// after an older base is read. Each keeps the current resource as it found
// it.
#include <algorithm>
#include <climits>
#include <cstring>

#include "database/translation/Dictionnaire.h"
#include "planning/base/ContextePlanning.h"
#include "planning/tables/Civilite.h"
#include "planning/tables/Partition.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/Statut.h"

namespace {

using A = TArticleRessource;

// The blank default record of a genre, the one ParcourirGenre steps over. A record with a first
// name but no code, surname or partition still counts as blank, since Prenom is not looked at.
bool EstBlanche(const A& a) { return a.Genre < GR_Nombre && a.Partition == 0 && a.Code.Vide() && a.Nom.Vide(); }

// Takes spaces off both ends and keeps the inner ones: "  Anne Marie " has its first letter at 2
// and its last at 11, so 10 characters are kept, "Anne Marie". Tabs stay, and a text made of
// spaces gives an empty one.
std::string Rogner(std::string_view texte) {
  const std::size_t debut = texte.find_first_not_of(' ');
  if (debut == std::string_view::npos) return {};
  const std::size_t fin = texte.find_last_not_of(' ');
  return std::string(texte.substr(debut, fin - debut + 1));
}

TModuleRelationRessource* Relations() { return ModuleRelationRessource(); }

}  // namespace

// --- the head count and the rooms

std::int32_t TModuleRessource::EffectifRessource() const {
  if (!Poignee()) return 0;
  const A& a = ArticleCourant();
  const TParametresBase& p = Contexte().Parametres;
  // Teachers and rooms have just the entered count. Without GestionParEleves, classes and parts
  // stop at it too, and a group alone goes on to the choice below.
  if (!EstGroupeClasseOuPartie(a.Genre)) return a.EffectifSaisi;
  if (!p.GestionParEleves && a.Genre != GR_Groupe) return a.EffectifSaisi;
  // Where GestionEffectif is set the counted figure wins, even when it is 0. Otherwise an entered
  // figure comes first and 0 means none was entered: entered 20 and counted 24 gives 20, entered 0
  // and counted 24 gives 24.
  if (p.GestionEffectif) return a.EffectifCalcule;
  return a.EffectifSaisi != 0 ? a.EffectifSaisi : a.EffectifCalcule;
}

// A room record with NombreSalles of 2 or more stands for a group of rooms; 0 and 1 both mean a
// single room.
bool TModuleRessource::EstGroupeDeSalles() const {
  return Poignee() && NumeroCourant().Valeur != 0 && ArticleCourant().Genre == GR_Salle &&
         ArticleCourant().NombreSalles > 1;
}

// A room inside a group answers with the group's site, whatever its own Site field says. A group,
// or a room without one, answers with its own. The result is 0 when the current record is not a
// room.
TNumeroArticle TModuleRessource::SiteDeSalleCourante() {
  TypeTableXi table = Table();
  if (!table || NumeroCourant().Valeur == 0 || ArticleCourant().Genre != GR_Salle) return TNumeroArticle();
  const TNumeroArticle site(ArticleCourant().Site);
  if (EstGroupeDeSalles()) return site;
  TModuleRelationRessource* relations = Relations();
  const TNumeroArticle groupe = relations ? relations->GroupeDeSallesDeRessourceCourante() : TNumeroArticle();
  // A link to a group that no longer exists falls back on the room's own site.
  if (groupe.Valeur == 0 || !Existe(groupe)) return site;
  A g;
  XiLireArticle(table, groupe.Valeur, &g);
  return TNumeroArticle(g.Site);
}

TNumeroArticle TModuleRessource::SiteDeSalle(TNumeroArticle numero) {
  TypeTableXi table = Table();
  if (!Existe(numero)) return TNumeroArticle();
  // Set before the move below, so that the caller finds its current resource again once the site
  // is known.
  TPositionSauvee garde(table);
  XiAccederArticle(table, numero.Valeur);
  return SiteDeSalleCourante();
}

// The list must be sorted by record number, as AjouterRessourceCouranteListe builds it. One filled
// by AjouterRessourceCouranteTableau is in walk order and has to be sorted first, or the binary
// search may miss a resource that is there.
bool TModuleRessource::RessourceCouranteDansListe(std::span<const TNumeroArticle> liste) const {
  const TNumeroArticle courant = NumeroCourant();
  return courant.Valeur != 0 && std::binary_search(liste.begin(), liste.end(), courant,
                                                   [](TNumeroArticle a, TNumeroArticle b) { return a.Valeur < b.Valeur; });
}

// --- walks

bool TModuleRessource::ChercherPremiereRessourceDuGenre(std::uint8_t genre) {
  TypeTableXi table = Table();
  if (!table) return false;
  // On success the table stays on the resource found, which is the point of the call; this number
  // serves to go back when there is none.
  const std::uint32_t avant = XiNumeroCourant(table);
  A& a = Article();
  std::memset(&a, 0, sizeof a);
  a.Genre = genre;
  // The search may land on a resource of a following genre when this one has none, hence the test
  // of the genre on the record reached.
  if (XiRechercher(table, CR_GenreNom) > 0 && (StatutXi == 1 || StatutXi == 2) && ArticleCourant().Genre == genre)
    return true;
  if (avant == 0 || !XiAccederArticle(table, avant)) XiAccederArticle(table, 0);
  return false;
}

// The walk shared by the searches by genre, civility, status, calendar and curriculum. It runs
// along the key `cle` from genreMin until a record falls outside genreMax, and calls the action
// with each accepted record current. An action that returns true stops it and makes the result
// true; false means that the walk ran out or the table is closed.
bool TModuleRessource::ParcourirGenre(std::uint8_t genreMin, std::uint8_t genreMax, std::int32_t cle,
                                      bool sansPremier, const std::function<bool(const A&)>& filtre,
                                      const std::function<bool()>& action) {
  TypeTableXi table = Table();
  if (!table) return false;
  TPositionSauvee garde(table);
  A& a = Article();
  std::memset(&a, 0, sizeof a);
  a.Genre = genreMin;
  // The cleared key would start at partition 0 and leave resources with a negative partition
  // behind the starting point.
  if (cle == CR_GenrePartitionNomPrenomCode) a.Partition = INT32_MIN;
  auto dedans = [&] { return ArticleCourant().Genre >= genreMin && ArticleCourant().Genre <= genreMax; };
  bool present = XiRechercher(table, cle) > 0 && (StatutXi == 1 || StatutXi == 2) && dedans();
  // The first of the genre is its blank default one, which the walks leave
  // out; a genre without it loses no resource.
  if (present && sansPremier && EstBlanche(ArticleCourant()))
    present = XiAccederAuSuivant(table, cle) && dedans();
  bool reponse = false;
  while (present && !reponse) {
    const std::uint32_t courant = XiNumeroCourant(table);
    // The next one is taken first: the action may change or delete this one.
    const std::uint32_t suivant = XiAccederAuSuivant(table, cle) && dedans() ? XiNumeroCourant(table) : 0;
    // Looking up the next record moved the table, so it is brought back before the filter and the
    // action read the current one.
    XiAccederArticle(table, courant);
    if (!filtre || filtre(ArticleCourant())) reponse = action();
    // The next record is reached by its number, so a change of key made by the action does not
    // lose the place. If that record cannot be reached any more, the walk ends here with false.
    present = !reponse && suivant != 0 && XiAccederArticle(table, suivant);
  }
  return reponse;
}

// Neither the genre nor blankness is tested here, so an action meant for one genre checks it
// itself, as ParcourirSallesDuSite does.
bool TModuleRessource::ParcourirRessources(const std::function<bool()>& action) {
  return Parcourir(action, 0);
}

bool TModuleRessource::ParcourirRessourcesDuGenre(std::uint8_t genre, const std::function<bool()>& action) {
  return ParcourirGenre(genre, genre, CR_GenreNom, true, nullptr, action);
}

// The action returns false each time so that the walk reaches the end. The blank default record
// that the walk steps over is not counted, and a closed table gives 0.
std::int32_t TModuleRessource::NombreRessourcesDuGenre(std::uint8_t genre) {
  std::int32_t n = 0;
  ParcourirRessourcesDuGenre(genre, [&n] {
    ++n;
    return false;
  });
  return n;
}

// Visits one genre and one partition, the two leading fields of the key, so the matching records
// follow one another and the first that differs ends the walk. Unlike ParcourirGenre it does not
// step over the blank default record, which has partition 0 and is therefore met when that
// partition is asked for.
bool TModuleRessource::ParcourirRessourcesDePartition(std::uint8_t genre, std::int32_t partition,
                                                      const std::function<bool()>& action) {
  TypeTableXi table = Table();
  if (!table) return false;
  TPositionSauvee garde(table);
  A& a = Article();
  std::memset(&a, 0, sizeof a);
  a.Genre = genre;
  a.Partition = partition;
  auto dedans = [&] { return ArticleCourant().Genre == genre && ArticleCourant().Partition == partition; };
  bool present = XiRechercher(table, CR_GenrePartitionNomPrenomCode) > 0 && (StatutXi == 1 || StatutXi == 2) && dedans();
  bool reponse = false;
  while (present && !reponse) {
    const std::uint32_t courant = XiNumeroCourant(table);
    const std::uint32_t suivant =
        XiAccederAuSuivant(table, CR_GenrePartitionNomPrenomCode) && dedans() ? XiNumeroCourant(table) : 0;
    XiAccederArticle(table, courant);
    reponse = action();
    present = !reponse && suivant != 0 && XiAccederArticle(table, suivant);
  }
  return reponse;
}

// The walk passes over the teachers one by one and compares their civility, so its cost grows with
// the number of teachers and not with the number of matches. The walks by status, calendar and
// curriculum work the same way.
bool TModuleRessource::ParcourirEnseignantsDeCivilite(TNumeroArticle civilite, const std::function<bool()>& action) {
  return ParcourirGenre(GR_Professeur, GR_Professeur, CR_GenrePartitionNomPrenomCode, true,
                        [civilite](const A& a) { return a.Civilite == civilite.Valeur; }, action);
}

bool TModuleRessource::ParcourirEnseignantsDuStatut(TNumeroArticle statut, const std::function<bool()>& action) {
  return ParcourirGenre(GR_Professeur, GR_Professeur, CR_GenrePartitionNomPrenomCode, true,
                        [statut](const A& a) { return a.Statut == statut.Valeur; }, action);
}

bool TModuleRessource::ParcourirRessourcesDuCalendrier(TNumeroArticle calendrier,
                                                       const std::function<bool()>& action) {
  return ParcourirGenre(GR_Classe, GR_PartieSansNom, CR_GenrePartitionNomPrenomCode, true,
                        [calendrier](const A& a) { return a.Calendrier == calendrier.Valeur; }, action);
}

// Groups and parts carry a Cursus as well, as LireForme reads it for them, but this walk stays
// with the classes.
bool TModuleRessource::ParcourirClassesDuCursus(TNumeroArticle cursus, const std::function<bool()>& action) {
  return ParcourirGenre(GR_Classe, GR_Classe, CR_GenrePartitionNomPrenomCode, true,
                        [cursus](const A& a) { return a.Cursus == cursus.Valeur; }, action);
}

// Compares the room's own Site field, not the site SiteDeSalleCourante would give: a room whose
// group lies on another site is still visited under its own.
bool TModuleRessource::ParcourirSallesDuSite(TNumeroArticle site, const std::function<bool()>& action) {
  return ParcourirRessources([&] {
    const A& a = ArticleCourant();
    return a.Genre == GR_Salle && a.Site == site.Valeur && action();
  });
}

// The parts are gathered before the first action runs, so an action may alter the links of the
// class without disturbing the walk. They come in order of record number, not of name, and one
// that can no longer be reached is passed over while the rest go on.
bool TModuleRessource::ParcourirPartiesDeClasse(TNumeroArticle classe, std::uint8_t genre,
                                                const std::function<bool()>& action) {
  TypeTableXi table = Table();
  if (!table || !EstPartie(genre) || GenreRessource(classe) != GR_Classe) return false;
  std::vector<TNumeroArticle> parties;
  for (TNumeroArticle n : ComposantesDeClasse(classe))
    if (GenreRessource(n) == genre) parties.push_back(n);
  TPositionSauvee garde(table);
  for (TNumeroArticle n : parties)
    if (XiAccederArticle(table, n.Valeur) && action()) return true;
  return false;
}

std::vector<TNumeroArticle> TModuleRessource::ComposantesDeClasse(TNumeroArticle classe) {
  std::vector<TNumeroArticle> composantes;
  TypeTableXi table = Table();
  TModuleRelationRessource* relations = Relations();
  if (!table || !relations || GenreRessource(classe) != GR_Classe) return composantes;
  TPositionSauvee garde(table);
  // The relations walk starts from the current resource, so the class has to be current first. The
  // collector returns false each time, which lets the walk go to its end, and leaves the list
  // sorted and without duplicates.
  XiAccederArticle(table, classe.Valeur);
  relations->ParcourirRessourcesLiees(false, [&] { return AjouterRessourceCouranteListe(composantes); });
  return composantes;
}

// --- collectors

bool TModuleRessource::AjouterRessourceCouranteListe(std::vector<TNumeroArticle>& liste) const {
  const TNumeroArticle n = NumeroCourant();
  // Finds the place that keeps the list sorted by number: with 3 and 9 present, 5 goes in before
  // 9, and a second 5 finds itself and is not added. RessourceCouranteDansListe depends on this
  // order.
  auto i = std::lower_bound(liste.begin(), liste.end(), n,
                            [](TNumeroArticle a, TNumeroArticle b) { return a.Valeur < b.Valeur; });
  if (i == liste.end() || *i != n) liste.insert(i, n);
  // False is the answer that lets a walk go on, so the collectors can serve directly as walk
  // actions.
  return false;
}

// Keeps the order of the walk and any repeats, where AjouterRessourceCouranteListe sorts by number
// and drops them.
bool TModuleRessource::AjouterRessourceCouranteTableau(std::vector<TNumeroArticle>& tableau) const {
  tableau.push_back(NumeroCourant());
  return false;
}

// Collects ranks in the key of genre, partition, name, first name and code instead of record
// numbers, so the sorted list follows the display order of that key. With `doublons` an equal rank
// is inserted beside the first, and the list stays sorted.
bool TModuleRessource::AjouterPositionCouranteListe(std::vector<std::int32_t>& liste, bool doublons) const {
  const std::int32_t position = XiPositionCourante(Table(), CR_GenrePartitionNomPrenomCode);
  auto i = std::lower_bound(liste.begin(), liste.end(), position);
  if (doublons || i == liste.end() || *i != position) liste.insert(i, position);
  return false;
}

bool TModuleRessource::AjouterClasseOuPartieCouranteListe(std::vector<TNumeroArticle>& liste) const {
  const std::uint8_t genre = ArticleCourant().Genre;
  // The test above relies on the class and part genres being consecutive values; a genre inserted
  // between them would be collected too.
  if (genre >= GR_Classe && genre <= GR_PartieSansNom) AjouterRessourceCouranteListe(liste);
  return false;
}

bool TModuleRessource::AjouterGroupeCourantListe(std::vector<TNumeroArticle>& liste) const {
  if (ArticleCourant().Genre == GR_Groupe) AjouterRessourceCouranteListe(liste);
  return false;
}

// --- texts

std::string TModuleRessource::TextePrenomRessource() const { return Rogner(ArticleCourant().Prenom.Vue()); }

std::string TModuleRessource::TexteCiviliteRessource() {
  const A& a = ArticleCourant();
  if (a.Genre != GR_Professeur || a.Civilite == 0) return {};
  auto* civilites = ModulePlanning<TModuleCivilite>(Contexte(), GT_Civilites);
  // A teacher may still name a civility that has been deleted; its text is then empty, the same as
  // for none.
  if (!civilites || !civilites->Table() || !XiArticleExiste(civilites->Table(), a.Civilite)) return {};
  TArticleCivilite c;
  XiLireArticle(civilites->Table(), a.Civilite, &c);
  return std::string(c.Nom.Vue());
}

// Builds civility, surname and first name in that order: "M.", "DURAND" and "Paul" give "M. DURAND
// Paul". Without a surname the first name takes its place, "M. Paul", and a civility is not
// written alone when both names are empty.
std::string TModuleRessource::TexteNomEnseignant(bool avecCivilite, bool avecPrenom) {
  if (ArticleCourant().Genre != GR_Professeur) return {};
  std::string texte(ArticleCourant().Nom.Vue());
  if (avecPrenom) {
    const std::string prenom = TextePrenomRessource().substr(0, 30);
    if (!texte.empty() && !prenom.empty())
      texte += " " + prenom;
    else if (texte.empty())
      texte = prenom;
  }
  if (avecCivilite) {
    const std::string civilite = TexteCiviliteRessource();
    if (!civilite.empty() && !texte.empty()) texte = civilite + " " + texte;
  }
  return texte;
}

// Takes the status by number and leaves the current resource out of it, so it also serves for a
// status that no teacher holds. A status of 0 or one that is gone gives an empty text.
std::string TModuleRessource::TexteNomStatut(TNumeroArticle statut) {
  auto* statuts = ModulePlanning<TModuleStatut>(Contexte(), GT_Statuts);
  if (!statuts || !statuts->Table() || statut.Valeur == 0 || !XiArticleExiste(statuts->Table(), statut.Valeur))
    return {};
  TArticleStatut s;
  XiLireArticle(statuts->Table(), statut.Valeur, &s);
  return std::string(s.Nom.Vue());
}

std::string TModuleRessource::TexteStatutRessource() {
  if (ArticleCourant().Genre != GR_Professeur) return {};
  return TexteNomStatut(TNumeroArticle(ArticleCourant().Statut));
}

std::string TModuleRessource::TexteMotDePasseRessource(bool masque) const {
  const std::string_view mot = ArticleCourant().MotDePasse.Vue();
  // One star for each stored byte, so the masked text has the length of the password and an empty
  // password shows as empty.
  return masque ? std::string(mot.size(), '*') : std::string(mot);
}

// Adds to the caller's text for a group, class or part. For the other genres it empties that text,
// including what the caller had already put in it.
void TModuleRessource::AjouterCodeRessource(std::string& texte) const {
  if (EstGroupeClasseOuPartie(ArticleCourant().Genre))
    texte += ArticleCourant().Code.Vue();
  else
    texte.clear();
}

std::string TModuleRessource::TexteNomPartitionRessource() {
  const A& a = ArticleCourant();
  TModulePartition* partitions = ModulePartition();
  if (!EstPartie(a.Genre) || !partitions || !partitions->Table()) return {};
  TPositionSauvee garde(partitions->Table());
  // A resource holds its partition by identifier and not by record number, hence this search. It
  // moves the partitions table, which is why the guard above is on that table and not on the
  // resources.
  if (!partitions->AllerAPartitionParIdentifiant(a.Partition)) return {};
  const std::string_view nom = partitions->ArticleCourant().Nom.Vue();
  // The partition exists but has no name: the translated default text stands in for it, while a
  // partition not found gives an empty text.
  return nom.empty() ? std::string(TraduireCle("SupConstOption1")) : std::string(nom);
}

// Each prefix is put in front of what is already built, so the class ends up outermost: a named
// part "Anglais" with code "A1", partition "LV1" and class "3B" gives "<3B> <LV1> A1 Anglais".
// Unnamed parts get no partition prefix, and groups and classes get neither.
std::string TModuleRessource::TexteRessource(bool avecCode, bool avecPartition, bool avecClasse) {
  TypeTableXi table = Table();
  if (!table || NumeroCourant().Valeur == 0) return {};
  const A& a = ArticleCourant();
  if (!EstGroupeClasseOuPartie(a.Genre) || a.Nom.Vide()) return {};
  std::string texte;
  if (avecCode && !a.Code.Vide()) texte = std::string(a.Code.Vue()) + " ";
  texte += a.Nom.Vue();
  if (EstPartie(a.Genre)) {
    if (avecPartition && a.Genre == GR_PartieNommee) texte = "<" + TexteNomPartitionRessource() + "> " + texte;
    if (avecClasse) {
      TModuleRelationRessource* relations = Relations();
      const TNumeroArticle classe = relations ? relations->RessourceDeRattachementCourante() : TNumeroArticle();
      // A part attached to itself would otherwise be prefixed with its own name.
      if (classe.Valeur != 0 && classe != NumeroCourant()) {
        TPositionSauvee garde(table);
        XiAccederArticle(table, classe.Valeur);
        // With the three options off, the inner call gives the bare name of the class and cannot
        // call itself again.
        texte = "<" + TexteRessource(false, false, false) + "> " + texte;
      }
    }
  }
  return texte;
}

std::string TModuleRessource::TexteRessourceDeRattachement() {
  TypeTableXi table = Table();
  TModuleRelationRessource* relations = Relations();
  if (!table || !relations) return {};
  TPositionSauvee garde(table);
  // This moves the resource table to the class, whose name is then read as the current one; the
  // guard above brings the caller's resource back.
  if (!relations->AllerARessourceDeRattachement()) return {};
  return TexteRessource(false, false, false);
}

std::string TModuleRessource::TexteGroupeDeSallesDeSalle() {
  TypeTableXi table = Table();
  TModuleRelationRessource* relations = Relations();
  if (!table || !relations || NumeroCourant().Valeur == 0) return {};
  const TNumeroArticle groupe = relations->GroupeDeSallesDeSalle(NumeroCourant());
  if (!Existe(groupe)) return {};
  A g;
  XiLireArticle(table, groupe.Valeur, &g);
  return std::string(g.Nom.Vue());
}

// A room "Labo 2" in the group "Sciences" gives "Labo 2 (Sciences)"; the brackets are left out
// when the room has no group or the group has no name.
std::string TModuleRessource::TexteSalle(bool avecGroupe) {
  if (!Table() || NumeroCourant().Valeur == 0) return {};
  const A& a = ArticleCourant();
  if (a.Genre != GR_Salle || a.Nom.Vide()) return {};
  std::string texte(a.Nom.Vue());
  if (avecGroupe) {
    const std::string groupe = TexteGroupeDeSallesDeSalle();
    if (!groupe.empty()) texte += " (" + groupe + ")";
  }
  return texte;
}

// --- maintenance

void TModuleRessource::EquilibrerServicesEnseignants() {
  if (!Contexte().Parametres.ActivationCFA) return;
  auto* statuts = ModulePlanning<TModuleStatut>(Contexte(), GT_Statuts);
  if (!statuts || !statuts->Table()) return;
  TypeTableXi table = Table();
  ParcourirRessourcesDuGenre(GR_Professeur, [&] {
    A& a = Article();
    // Without a status the fixed T2 share is unknown, so the teacher's service is left as it is.
    if (a.Statut == 0 || !XiArticleExiste(statuts->Table(), a.Statut)) return false;
    TArticleStatut s;
    XiLireArticle(statuts->Table(), a.Statut, &s);
    // The service must equal T1 + T2 + T3 plus the status's fixed T2. With 1200, 300, 100 and 50
    // the sum is 1650: a service of 1800 puts the missing 150 into T3, which becomes 250, and a
    // service of 1500 is raised to 1650. Both ways end in equality, so a second run changes
    // nothing.
    const std::int32_t somme = a.QuotiteT1 + a.QuotiteT2 + a.QuotiteT3 + s.T2Forfait;
    if (a.QuotiteService == somme) return false;
    if (a.QuotiteService > somme)
      a.QuotiteT3 += a.QuotiteService - somme;
    else
      a.QuotiteService = somme;
    // Rewritten without telling anyone: the base is being read.
    if (XiModifier(table)) DebuterSessionDeTravail();
    return false;
  });
}

void TModuleRessource::ReinitialiserDomainesRessources() {
  TypeTableXi table = Table();
  if (!table) return;
  const TypeDomaineHebdomadaire tous = TypeDomaineHebdomadaire::Tous();
  ParcourirRessources([&] {
    // Compared first so that a resource whose weeks are already complete is not rewritten.
    if (!(ArticleCourant().DomaineModifie == tous)) {
      Article().DomaineModifie = tous;
      XiModifier(table);
    }
    return false;
  });
}

// Does nothing while no course module is attached or no resource is current.
void TModuleRessource::MarquerCoursDeRessource() {
  if (Cours && NumeroCourant().Valeur != 0) Cours->MarquerCoursDeRessource(NumeroCourant());
}
