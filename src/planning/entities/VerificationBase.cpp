/*
 * Checks the planning base for inconsistencies and, when asked, repairs them. VerifierBase sets
 * the mode, runs the tables' record verifiers, then ExecuterTests, whose passes look at families,
 * availabilities, protections, courses, relations, resources and links. A pass that finds
 * something makes the faulty record current and calls SignalerAnomalie, which adds the code to
 * AnomaliesBase, to the record's own set and to a counter; under Reparer the pass then rewrites or
 * deletes. The accumulated codes give the result, the stored dates and counts, and the text of the
 * report. The same run is started by a command or, for older bases, by a step after reading.
 */
#include "planning/entities/VerificationBase.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "kernel/parameters/Verification.h"
#include "kernel/system/Dialogues.h"
#include "kernel/values/Version.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetGlobales.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "network/transport/LimitationDemandeDePresence.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/ExecuteursCommandes.h"
#include "planning/base/IdentiteProduit.h"
#include "planning/base/LecteurParametres.h"
#include "planning/base/LogDebug.h"
#include "planning/base/TablesBase.h"
#include "planning/base/VieBase.h"
#include "planning/entities/EcrituresVerification.h"
#include "planning/entities/Matiere.h"
#include "planning/entities/ProtectionCours.h"
#include "planning/entities/RelationMatieres.h"
#include "planning/tables/Cours.h"
#include "planning/tables/DisponibiliteCours.h"
#include "planning/tables/DisponibiliteRessource.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationParenteCours.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/LiensPartie.h"
#include "planning/tables/Partition.h"
#include "planning/tables/Famille.h"
#include "planning/tables/RelationFamille.h"
#include "planning/tables/ProtectionRessource.h"
#include "planning/tables/Ressource.h"
#include "platform/loop/Horloge.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

// The position in the table is the code: "NumeroCoursPereNul" stands at 29, so an entry may not be
// moved or removed. Raising kDerniereAnomalie without adding an entry would leave a null pointer
// at the end, from which the report would build its text.
constexpr const char* kCles[kDerniereAnomalie + 1] = {
    "ParenteInvalide", "PlaceInvalide", "PlacePereInvalide", "DureeInvalide", "EtatInvalide",
    "EtatPereInvalide", "CompactageInvalide", "CompactabiliteInvalide", "DomaineHorsPlein",
    "DomaineCoursInvalide", "DomainePotentielInvalide", "MobiliteInvalide", "FractionnementInvalide",
    "NombreSeancesInvalide", "MatiereCoursInvalide", "ProtectionInvalide", "CoursSansRessource",
    "CoursPereMonoFils", "Superposition", "DomaineRelationInvalide", "DomaineRelationFilsInvalide",
    "RelationFilsManquante", "RelationRessourceInvalide", "RelationParenteInvalide", "DoublonRelationCours",
    "NumeroPartitionInvalide", "NomRessourceVide", "", "RelationCoursInvalide", "NumeroCoursPereNul",
    "NumeroCoursPereInvalide", "", "GenreInvalide", "", "", "", ""};

// The low byte comes first: bytes 01 02 00 00 00 read as 0x0201, that is bits 0 and 9. The loop
// starts from the last byte so that each shift makes room for the next lower one.
TypeAnomalies LireCinqOctets(const std::uint8_t* o) {
  TypeAnomalies a = 0;
  for (int i = 4; i >= 0; --i) a = (a << 8) | o[i];
  return a;
}
// The inverse of LireCinqOctets. Bits from 40 up are lost, as five bytes hold no more.
void EcrireCinqOctets(std::uint8_t* o, TypeAnomalies a) {
  for (int i = 0; i < 5; ++i) o[i] = std::uint8_t(a >> (8 * i));
}

// A warning says what a user may want to look at, not that the course is
// wrong: it does not put the course among the invalid ones.
bool CodeAvertissement(std::uint8_t code, bool mobile) {
  // These two codes are warnings on whatever course they are found.
  if (code == AN_RelationRessourceInvalide || code == 29) return true;
  // These two count as warnings only on a course that is not mobile; on a mobile one they put the
  // course in the caller's list.
  return !mobile && (code == AN_DomainePotentielInvalide || code == AN_NombreSeancesInvalide);
}

// The base's work session, as the tables begin it.
void DebuterSession() {
  // With an application the session is begun through it; without one, directly on base 0, and
  // nothing happens when there is no such base.
  TContextePlanning& contexte = ContextePlanning();
  if (contexte.Application) {
    contexte.Application->DebuterSessionDeTravail();
    return;
  }
  if (TNetBase* base = ObtenirNetBase(0)) base->Session().Debuter();
}

// The ranges of one owner already met, as a set of places.
struct TPlacesCouvertes {
  std::set<std::int32_t> places;
  void Ajouter(std::int32_t a, std::int32_t b) {
    // Both ends are included, and a reversed range (a greater than b) adds nothing.
    for (std::int32_t p = a; p <= b; ++p) places.insert(p);
  }
  // The first and last covered places within [a, b]; False when none.
  bool Dans(std::int32_t a, std::int32_t b, std::int32_t& premier, std::int32_t& dernier) const {
    // With places 3, 4, 5 and 8 covered, the range 4 to 9 gives 4 and 8. The test on i proves that
    // one covered place lies within the range, so the step back from upper_bound has an element to
    // land on.
    auto i = places.lower_bound(a);
    if (i == places.end() || *i > b) return false;
    premier = *i;
    auto j = places.upper_bound(b);
    dernier = *std::prev(j);
    return true;
  }
};

// The current record deleted by its table's own deletion; one that the
// deletion refuses (a second blank resource taken for its genre's default,
// a record its rights rule keeps) still goes, its cascades first, under the
// deletion's code: a repair is the server's own change.
void Supprimer(TModuleTable& table, std::uint32_t code) {
  // The number is kept because the current record may no longer be this one after the deletion; it
  // serves to see whether the record is still there and to find it again.
  const TNumeroArticle n = table.NumeroCourant();
  if (n.Valeur == 0) return;
  table.SupprimerCourant();
  if (!XiArticleExiste(table.Table(), n.Valeur)) return;
  // The code stays in force for the cascades and the erasing below, until the function ends.
  TCommandeEnCours enCours(code);
  table.ExecuterCascadesSuppression(n);
  // The cascades may have moved the table's cursor, so the record is reached again before it is
  // erased.
  if (XiAccederArticle(table.Table(), n.Valeur)) TEcrituresVerification::EffacerArticle(table);
}

constexpr std::uint32_t kCodeSuppressionRessource = 0x80110300;

// The current resource rewritten; when the engine refuses it as a
// duplicate, under its name's first 26 characters, "_" and the first
// number from 2 to 999 that it accepts. False when none was.
bool ReecrireSousUnNomLibre(TModuleRessource& ressources) {
  // A refused rewrite puts the stored record back in the buffer.
  const TArticleRessource voulu = ressources.Article();
  if (TEcrituresVerification::ReecrireArticle(ressources)) return true;
  const String nom = voulu.Nom.Chaine();
  // The suffix runs from "_2" to "_999", four characters at most, so a tried name has no more than
  // 26 + 4 = 30 characters.
  for (int k = 2; k <= 999; ++k) {
    // The whole wanted record is copied back at each try, not just the name: after a refusal the
    // buffer holds the stored record, and the caller's other changes (a new partition, a cleared
    // first name) would be lost.
    TArticleRessource& r = ressources.Article();
    r = voulu;
    r.Nom = std::string_view(nom.substr(0, 26) + "_" + std::to_string(k));
    if (TEcrituresVerification::ReecrireArticle(ressources)) return true;
  }
  return false;
}

String NomRecuperation() { return "##Récupération§§"_cp; }

// A part without a class taken in by the class of recovered resources
// (the first class of that name, else one made with what a class holds:
// its relation to itself and its partition without a name): it joins
// that class's partition without a name (an unnamed part) or the
// partition of the same name (a named part), and the class holds it. A
// relation alone would not do: a part's class is its partition's, and the
// part would be found without one at every run.
void RecueillirPartie(TNumeroArticle partie) {
  TModuleRessource* ressources = ModuleRessource();
  TModuleRelationRessource* liens = ModuleRelationRessource();
  TModulePartition* partitions = ModulePartition();
  if (!ressources || !liens || !partitions || !partitions->Table()) return;
  // Both cursors come back at the end, so VerifierRessources does not lose its place in the
  // resources while classes and partitions are searched or made.
  TCurseurSauve gardeRessources(ressources);
  TCurseurSauve gardePartitions(partitions);
  const String recuperation = NomRecuperation();
  const std::string_view nom(recuperation);
  TNumeroArticle classe;
  // The walk stops at the first answer True, so a second class of the same name is not looked at.
  // Without a match the number stays zero, and that is what triggers the creation below.
  ressources->Parcourir(
      [&] {
        const TArticleRessource& r = ressources->ArticleCourant();
        if (r.Genre != GR_Classe || r.Nom.Vue() != nom) return false;
        classe = ressources->NumeroCourant();
        return true;
      },
      0);
  if (classe.Valeur == 0) {
    classe = ressources->CreerRessource(GR_Classe, "", nom);
    if (classe.Valeur == 0) return;
    liens->CreerRelationRessource(classe, classe);
    partitions->CreerPartition("", classe);
  }
  const std::uint8_t genre = ressources->GenreRessource(partie);
  // An unnamed part looks for the partition with no name, any other part for the one bearing the
  // recovery name.
  const std::string_view nomPartition = genre == GR_PartieSansNom ? std::string_view() : nom;
  // The search is made first, then a creation followed by a second search, because the identifier
  // is read below from the current partition. When neither succeeds the part is left as it was.
  if (!partitions->AllerAPartitionDeClasseParNom(classe, nomPartition) &&
      (partitions->CreerPartition(nomPartition, classe).Valeur == 0 ||
       !partitions->AllerAPartitionDeClasseParNom(classe, nomPartition)))
    return;
  const std::int32_t identifiant = partitions->ArticleCourant().IdentifiantPartition;
  if (!ressources->AllerARessource(partie)) return;
  ressources->Article().Partition = identifiant;
  // The partition is written before the relation: if no name is accepted, the class does not
  // receive a part that still points elsewhere.
  if (!ReecrireSousUnNomLibre(*ressources)) return;
  TCurseurSauve gardeLiens(liens);
  // The relation is looked for first so that a part already held by the class does not get a
  // duplicate.
  if (!liens->AllerARelationEntre(classe, partie)) liens->CreerRelationRessource(classe, partie);
}
constexpr std::uint32_t kCodeSuppressionAccesSalle = 0x80200300;

// Both kinds of availability share one module type, which lets the two passes below serve
// resources and courses with the same code. The result may be null, and the callers test it.
TModuleDisponibilite* TableDisponibilites(bool ressources) {
  if (ressources) return ModuleDisponibiliteRessource();
  return ModuleDisponibiliteCours();
}

}  // namespace

// --- sets and information

TypeAnomalies AnomaliesCours(const TArticleCours& cours) {
  // A course keeps its set in two fields: bits 0 to 31 in ValeurTest, bits 32 to 39 in MarqueTest.
  // Putting them side by side in five bytes gives the same layout as a resource's Anomalies.
  std::uint8_t o[5];
  EcrirePetitBoutiste<std::int32_t>(o, cours.ValeurTest);
  o[4] = cours.MarqueTest;
  return LireCinqOctets(o);
}
void DefinirAnomaliesCours(TArticleCours& cours, TypeAnomalies anomalies) {
  std::uint8_t o[5];
  // Bits outside the mask are dropped before storing. Only the article in memory changes here: the
  // caller must follow with XiModifier for the table to take it.
  EcrireCinqOctets(o, anomalies & kMasqueAnomalies);
  cours.ValeurTest = LirePetitBoutiste<std::int32_t>(o);
  cours.MarqueTest = o[4];
}
TypeAnomalies AnomaliesRessource(const TArticleRessource& ressource) { return LireCinqOctets(ressource.Anomalies); }
void DefinirAnomaliesRessource(TArticleRessource& ressource, TypeAnomalies anomalies) {
  EcrireCinqOctets(ressource.Anomalies, anomalies & kMasqueAnomalies);
}

// The bound is tested before indexing, so a code beyond the table gives an empty text instead of a
// read past its end.
const char* CleAnomalie(std::uint8_t code) { return code <= kDerniereAnomalie ? kCles[code] : ""; }

// The layout is fixed: bytes 0 to 7 the verification date, 8 to 15 the repair date, 16 and 17 the
// courses, 18 and 19 the resources. LireInfosVerification must change together with it. The count
// of global anomalies has no place in these twenty bytes.
void EcrireInfosVerification(const TInfosVerification& infos, std::array<std::uint8_t, 20>& octets) {
  std::memcpy(octets.data(), &infos.DateDerniereVerification, 8);
  std::memcpy(octets.data() + 8, &infos.DateDerniereReparation, 8);
  EcrirePetitBoutiste<std::uint16_t>(octets.data() + 16, infos.NombreCoursRepares);
  EcrirePetitBoutiste<std::uint16_t>(octets.data() + 18, infos.NombreRessourcesReparees);
}
TInfosVerification LireInfosVerification(const std::array<std::uint8_t, 20>& octets) {
  TInfosVerification infos;
  std::memcpy(&infos.DateDerniereVerification, octets.data(), 8);
  std::memcpy(&infos.DateDerniereReparation, octets.data() + 8, 8);
  infos.NombreCoursRepares = LirePetitBoutiste<std::uint16_t>(octets.data() + 16);
  infos.NombreRessourcesReparees = LirePetitBoutiste<std::uint16_t>(octets.data() + 18);
  return infos;
}

TVerificationBase& VerificationBase() {
  // One object serves the whole process, so the report command can tell of the run that came
  // before it.
  static TVerificationBase verification;
  return verification;
}

TInfosVerification TVerificationBase::InfosVerification() const {
  TInfosVerification infos = LireInfosVerification(ContextePlanning().Parametres.InfosVerification);
  // This count is kept in the object, since the stored bytes do not carry it; it is added here to
  // what they give.
  infos.NombreAnomaliesGlobales = anomaliesGlobalesGardees_;
  return infos;
}

void TVerificationBase::EffacerInfosVerification() {
  ContextePlanning().Parametres.InfosVerification = {};
  // The count kept outside the parameters is reset too, or it would outlive the dates and counts
  // it goes with.
  anomaliesGlobalesGardees_ = 0;
}

// --- recording

void TVerificationBase::SignalerAnomalie(std::uint8_t code, std::uint8_t cible, bool ajouterListe) {
  // The base's set is updated before any test of a current record, so the run reports the anomaly
  // even when there is no record to mark. The counters below count signals, not records: a course
  // with two codes counts twice.
  AnomaliesBase |= Anomalie(code);
  if (cible == CA_Cours) {
    TModuleCours* cours = ModuleCours();
    // The marks go on the current course, so the caller must have made the faulty one current.
    // Without one, neither the mark nor the count is made.
    if (!cours || !cours->Table() || cours->NumeroCourant().Valeur == 0) return;
    TArticleCours& c = cours->Article();
    // The code is added to those already found on this course during the run;
    // EffacerAnomaliesCours emptied the set at the start.
    DefinirAnomaliesCours(c, AnomaliesCours(c) | Anomalie(code));
    XiModifier(cours->Table());
    const TArticleCours lu = cours->ArticleCourant();
    // The list receives a course only for a real anomaly, not a warning, and only in a mode that
    // goes on to the end. In stop mode it therefore stays empty whatever was found.
    if (ajouterListe && Continuer && liste_ && !CodeAvertissement(code, lu.Mobilite != 0)) {
      TNumeroArticle numero = cours->NumeroCourant();
      if (lu.Parente == kCoursFils)
        if (TModuleRelationParenteCours* parentes = ModuleRelationParenteCours()) {
          // A child is listed under its father, so two faulty children of one father give a single
          // entry. When no father is found the child's own number is kept.
          const TNumeroArticle pere = parentes->NumeroCoursPere();
          if (pere.Valeur != 0) numero = pere;
        }
      // Each course enters once, in the order in which it was first found.
      if (std::find(liste_->begin(), liste_->end(), numero) == liste_->end()) liste_->push_back(numero);
    }
    ++NombreAnomaliesCours;
  } else if (cible == CA_Ressource) {
    TModuleRessource* ressources = ModuleRessource();
    // Unlike for courses, the count below is made even when there is no current resource to mark.
    if (ressources && ressources->Table() && ressources->NumeroCourant().Valeur != 0) {
      TArticleRessource& r = ressources->Article();
      DefinirAnomaliesRessource(r, AnomaliesRessource(r) | Anomalie(code));
      XiModifier(ressources->Table());
    }
    ++NombreAnomaliesRessources;
  } else {
    ++NombreAnomaliesGlobales;
  }
}

// --- the run

bool TVerificationBase::VerifierBase(std::uint8_t mode, bool attente, std::vector<TNumeroArticle>* liste) {
  // Mode 0 repairs and goes on to the end, mode 1 looks without repairing and goes on, mode 2
  // looks and stops once something is found.
  Reparer = mode == 0;
  Continuer = mode != 2;
  NombreAnomaliesCours = NombreAnomaliesRessources = NombreAnomaliesGlobales = 0;
  TCommandeEnCours enCours(CM_VERIFIER_BASE);

  // The record verifiers of every network table, once, with their repairs.
  if (TServiceVerifiables* service = TSingletonVerifiables::Service()) {
    // The service is shared, so its active state and options are kept here and put back on both
    // ways out, the normal one and the exception.
    const bool actif = service->GetActif();
    const TypeOptionsVerification options = service->GetOptions(service->Genre);
    service->SetActif(true);
    service->SetUneSeuleFois(true);
    service->SetOptions(service->Genre, TypeOptionsVerification(7));
    try {
      service->Executer();
    } catch (...) {
      // The exception goes on to the caller, but not before the settings are back; otherwise the
      // next use of the service would run with this run's options.
      service->SetUneSeuleFois(false);
      service->SetOptions(service->Genre, options);
      service->SetActif(actif);
      throw;
    }
    service->SetUneSeuleFois(false);
    service->SetOptions(service->Genre, options);
    service->SetActif(actif);
  }

  VerificationEnCours = true;
  // The set is emptied after the service has run, so the result and the report speak of the passes
  // below, not of the service's own repairs.
  AnomaliesBase = 0;
  // The caller's vector is only borrowed for the run; the pointer goes back to null on both ways
  // out, so that a later signal cannot write into a list that no longer exists.
  liste_ = liste;
  if (liste) liste->clear();
  try {
    // Both branches run the same tests; with attente they run under a waiting message.
    if (attente)
      PatienterPendant(TexteCle("SupTestsVerificationEnCours"), [this] { ExecuterTests(); });
    else
      ExecuterTests();
  } catch (...) {
    liste_ = nullptr;
    VerificationEnCours = false;
    throw;
  }

  const bool trouve = AnomaliesBase != 0;
  TParametresBase& parametres = ContextePlanning().Parametres;
  TInfosVerification infos = LireInfosVerification(parametres.InfosVerification);
  // The verification date moves when nothing was found or when repairs were made. A run that only
  // looked and found something leaves it, so the date does not vouch for a base still faulty.
  if (!trouve || mode == 0) infos.DateDerniereVerification = Now();
  if (trouve && mode == 0) {
    // The repair date takes the value just set above, so both dates are exactly equal after a
    // repairing run.
    infos.DateDerniereReparation = infos.DateDerniereVerification;
    infos.NombreCoursRepares = std::uint16_t(NombreAnomaliesCours);
    infos.NombreRessourcesReparees = std::uint16_t(NombreAnomaliesRessources);
    anomaliesGlobalesGardees_ = std::uint16_t(NombreAnomaliesGlobales);
  }
  // The record goes back into the base's parameters before the session is begun below.
  EcrireInfosVerification(infos, parametres.InfosVerification);

  liste_ = nullptr;
  // A session is begun only when a repairing run found something. VerificationEnCours is still set
  // at this moment and falls just after.
  if (Reparer && trouve) DebuterSession();
  VerificationEnCours = false;

  std::vector<std::uint8_t> reponse;
  // The identifiers are packed only when the caller asked for a list; otherwise the reply carries
  // the result alone, 1 for something found and 0 for nothing.
  if (liste)
    if (TModuleCours* cours = ModuleCours()) reponse = cours->EmballerIdentifiants(*liste);
  RepondreRequete(CM_VERIFIER_BASE, trouve ? 1 : 0, reponse, false);
  return trouve;
}

void TVerificationBase::ExecuterTests() {
  // The old marks go first, since SignalerAnomalie adds to what a record already holds. The
  // families and the normal form follow: they signal nothing and run in each mode, and the overlap
  // passes rely on ranges that are no longer reversed.
  EffacerAnomaliesCours();
  VerifierFamilles();
  NormaliserDisponibilites();
  // From the fourth pass on, a stop mode that found something skips the rest.
  const std::function<void()> passes[] = {
      [this] { VerifierChevauchementsDisponibilites(false); },
      [this] { VerifierProtectionsCours(); },
      [this] { VerifierChevauchementsDisponibilites(true); },
      [this] { VerifierCours(); },
      [this] { VerifierRelationsCours(); },
      [this] { VerifierRelationsRessources(); },
      [this] { VerifierRessources(); },
      [this] { VerifierLiensParties(); },
      [this] { VerifierRelationsMatieres(); },
      [this] {
        // The two lists are asked for by the signature; this run drops them when the pass ends.
        std::vector<TNumeroArticle> superposes, relations;
        VerifierSuperpositionsCours(Reparer, superposes, relations);
      },
  };
  // The order counts: a later pass finds the base as the earlier ones left it, for instance the
  // resource relations are cleaned before the resources and their classes are examined.
  for (const auto& passe : passes) {
    passe();
    if (Arreter()) return;
  }
}

// --- the report

String TVerificationBase::TexteRapportReparation() const {
  // The name loses its folder and its last extension: "bases/lycee.a.b" becomes "lycee.a". Without
  // an open base it stays empty.
  String nom;
  if (TNetBase* base = ObtenirNetBase(0)) nom = base->Controle().NomFichier();
  if (const std::size_t barre = nom.rfind('/'); barre != String::npos) nom = nom.substr(barre + 1);
  if (const std::size_t point = nom.rfind('.'); point != String::npos) nom = nom.substr(0, point);
  const TypeVersion& v = GlobalesBase().VersionBaseCourante;
  const String version = std::to_string(v.Partie1) + "." + std::to_string(v.Partie2) + "." +
                         std::to_string(v.Partie3) + "." + std::to_string(v.Partie4);
  TypeVersion produit{};
  // A hook, when one is set, gives the product's identity in place of the default one.
  if (HookIdentiteProduit)
    HookIdentiteProduit(produit);
  else
    InitialiserIdentiteProduit(produit);
  const TDateTime maintenant = Now();
  const String ligne1 = "Réparation de la base \""_cp + nom + "\" (v." + version + ") par " +
                        TexteVersionProduit(produit, 4, false, true, GV_Serveur) + " effectuée le "_cp +
                        TexteDateCourte(maintenant) + " à "_cp + TexteHeureLongue(maintenant) + " :";
  // The rule under the title has as many dashes as the title has bytes.
  String texte = ligne1 + "\r\n" + String(ligne1.size(), '-') + "\r\n";
  // The codes come from AnomaliesBase, which the next run empties, so the report must be asked for
  // after a run and before another. The keys follow one another on one line, each after a tab, in
  // code order.
  for (std::uint8_t code = 0; code <= kDerniereAnomalie; ++code)
    if (AnomaliesBase & Anomalie(code)) texte += "\t" + String(CleAnomalie(code));
  return texte + "\r\n";
}

void TVerificationBase::EcrireRapportReparation() const {
  TCommandeEnCours enCours(CM_ECRIRE_RAPPORT_REPARATION);
  EcrireLogDebug(TexteRapportReparation());
}

// --- passes 1 to 6

void TVerificationBase::EffacerAnomaliesCours() {
  // The resources' sets are cleared with the courses': a set left from an
  // earlier run would tell of anomalies repaired since.
  if (TModuleCours* cours = ModuleCours(); cours && cours->Table())
    cours->Parcourir(
        [&] {
          // Records whose set is already empty are not written, which spares a change on each
          // course of a sound base.
          if (AnomaliesCours(cours->ArticleCourant()) != 0) {
            DefinirAnomaliesCours(cours->Article(), 0);
            XiModifier(cours->Table());
          }
          // False lets the walk go on; True would stop it at this record.
          return false;
        },
        0);
  if (TModuleRessource* ressources = ModuleRessource(); ressources && ressources->Table())
    ressources->Parcourir(
        [&] {
          if (AnomaliesRessource(ressources->ArticleCourant()) != 0) {
            DefinirAnomaliesRessource(ressources->Article(), 0);
            XiModifier(ressources->Table());
          }
          return false;
        },
        0);
}

void TVerificationBase::NormaliserDisponibilites() {
  for (bool ressources : {true, false}) {
    TModuleDisponibilite* table = TableDisponibilites(ressources);
    if (!table || !table->Table()) continue;
    TypeTableXi t = table->Table();
    // The numbers are taken before anything is changed, because erasing or rewriting a record
    // while walking would disturb the walk.
    std::vector<std::uint32_t> numeros;
    table->Parcourir([&] {
      numeros.push_back(XiNumeroCourant(t));
      return false;
    });
    TPositionSauvee garde(t);
    for (std::uint32_t n : numeros) {
      // A record that can no longer be reached is passed over.
      if (!XiAccederArticle(t, n)) continue;
      // The work is done on a copy, which can then be compared with the stored record.
      TArticleDisponibilite a = table->ArticleCourant();
      // A record with nothing left to mark (no week, a reversed range)
      // goes: the core never keeps one, and it marks no place.
      if (!TModuleDisponibilite::FormeNormale(a)) {
        TEcrituresVerification::EffacerArticle(*table);
        continue;
      }
      // A record already in normal form is equal byte for byte and is not rewritten, so a second
      // run over the same base changes nothing here.
      if (std::memcmp(&a, &table->ArticleCourant(), sizeof a) == 0) continue;
      *reinterpret_cast<TArticleDisponibilite*>(t) = a;
      TEcrituresVerification::ReecrireArticle(*table);
    }
  }
}

// Finds, for each owner, ranges that share a place with an earlier one and cuts them back to what
// is new. Places alone decide: the weeks of the two records are not compared.
void TVerificationBase::VerifierChevauchementsDisponibilites(bool ressources) {
  TModuleDisponibilite* table = TableDisponibilites(ressources);
  if (!table || !table->Table()) return;
  TypeTableXi t = table->Table();
  // The records of each owner in key-1 order, taken first: the repairs
  // insert records the walk must not meet again.
  struct TPlage {
    TNumeroArticle numero;
    std::uint32_t element;
    std::uint8_t genre;
  };
  std::vector<TPlage> plages;
  table->Parcourir(
      [&] {
        const TArticleDisponibilite& a = table->ArticleCourant();
        plages.push_back({TNumeroArticle(XiNumeroCourant(t)), a.Element, a.Genre});
        return false;
      },
      1);
  TPositionSauvee garde(t);
  std::size_t i = 0;
  while (i < plages.size()) {
    // Key order puts the records of one owner side by side, so the run from i to fin, with the
    // same element and genre, is the whole group.
    std::size_t fin = i;
    while (fin < plages.size() && plages[fin].element == plages[i].element && plages[fin].genre == plages[i].genre) ++fin;
    // The set starts empty for each owner: ranges of two different owners do not overlap one
    // another.
    TPlacesCouvertes couvertes;
    bool chevauchement = false;
    for (std::size_t k = i; k < fin; ++k) {
      if (!XiAccederArticle(t, plages[k].numero.Valeur)) continue;
      TArticleDisponibilite a = table->ArticleCourant();
      std::int32_t premier = 0, dernier = 0;
      // A range that meets nothing is accepted as it is, and becomes part of what the following
      // ones are compared with. The first of a group is therefore kept whole.
      if (!couvertes.Dans(a.PremierePlace, a.DernierePlace, premier, dernier)) {
        couvertes.Ajouter(a.PremierePlace, a.DernierePlace);
        continue;
      }
      chevauchement = true;
      SignalerAnomalie(AN_ChevauchementDisponibilites, CA_Globale);
      // When only looking, the overlapping range is not added to the covered places; the next ones
      // are still compared with the accepted ranges alone.
      if (!Reparer) continue;
      // Both ends decide the repair. With 10 to 14 covered: 11 to 13 is erased, 6 to 12 becomes 6
      // to 9, 12 to 18 becomes 15 to 18, and 8 to 20 is split into 8 to 9 and 15 to 20.
      const bool debutCouvert = couvertes.places.count(a.PremierePlace) != 0;
      const bool finCouverte = couvertes.places.count(a.DernierePlace) != 0;
      // The article is edited in the table's own buffer, then rewritten; the copy a keeps the
      // original bounds needed for the covered places.
      auto* article = reinterpret_cast<TArticleDisponibilite*>(table->Table());
      if (debutCouvert && finCouverte) {
        TEcrituresVerification::EffacerArticle(*table);
      } else if (finCouverte) {
        article->DernierePlace = premier - 1;
        TEcrituresVerification::ReecrireArticle(*table);
        couvertes.Ajouter(a.PremierePlace, premier - 1);
      } else if (debutCouvert) {
        article->PremierePlace = dernier + 1;
        TEcrituresVerification::ReecrireArticle(*table);
        couvertes.Ajouter(dernier + 1, a.DernierePlace);
      } else {
        article->DernierePlace = premier - 1;
        TEcrituresVerification::ReecrireArticle(*table);
        // The buffer is emptied for the second half, so each field must be given again from the
        // copy, weeks included; the bounds left by the first half would otherwise remain.
        table->ViderArticle();
        auto* nouvel = reinterpret_cast<TArticleDisponibilite*>(table->Table());
        nouvel->Element = a.Element;
        nouvel->Genre = a.Genre;
        nouvel->PremierePlace = dernier + 1;
        nouvel->DernierePlace = a.DernierePlace;
        nouvel->Semaines = a.Semaines;
        TEcrituresVerification::InsererArticle(*table);
        // The two halves are recorded in the set, so that a third range of this owner is compared
        // with them too.
        couvertes.Ajouter(a.PremierePlace, premier - 1);
        couvertes.Ajouter(dernier + 1, a.DernierePlace);
      }
    }
    // In stop mode the owner being examined is finished first, then the pass ends.
    if (chevauchement && !Continuer) return;
    i = fin;
  }
}

void TVerificationBase::VerifierProtectionsCours() {
  TModuleProtectionCours* protections = ModuleProtectionCours();
  TModuleCours* cours = ModuleCours();
  if (!protections || !protections->Table() || !cours || !cours->Table()) return;
  // AllerACours below moves the course cursor; it comes back when the pass ends.
  TCurseurSauve gardeCours(cours);
  protections->Parcourir([&] {
    const std::uint32_t numero = protections->ArticleCourant().Cours;
    // Zero means here that nothing is wrong with this protection. The existence of the course is
    // tested before its parentage, which can only be read on a course that is there.
    std::uint8_t code = 0;
    if (numero == 0 || !XiArticleExiste(cours->Table(), numero))
      code = AN_ProtectionCoursAbsent;
    else if (cours->AllerACours(TNumeroArticle(numero)) && cours->ArticleCourant().Parente == kCoursFils)
      code = AN_ProtectionCoursFils;
    if (code == 0) return false;
    SignalerAnomalie(code, CA_Globale);
    if (Reparer) Supprimer(*protections, CM_SUPPRIMER_ACCES_COURS);
    // Only stop mode ends the walk at the first faulty protection.
    return !Continuer;
  });
}

void TVerificationBase::VerifierFamilles() {
  TModuleRelationFamille* relations = ModuleRelationFamille();
  TModuleRessource* ressources = ModuleRessource();
  TContextePlanning& contexte = ContextePlanning();
  if (!relations || !relations->Table() || !ressources) return;
  // A relation whose element does not fit its family goes; its element is
  // looked up in the table of its family's kind (a student, a cursus or a
  // module is never read as a resource, which would take it for a teacher
  // and delete a sound relation). Kinds 7 and above are left to the
  // families' own cleaning.
  const auto convient = [&](const TArticleRelationFamille& r, std::uint8_t genreFamille) {
    // A relation without an element is accepted in a family of whatever kind below 7.
    if (r.Element == 0) return true;
    auto* table = ModulePlanning<TModuleTable>(contexte, GenreTableElementFamille(genreFamille));
    if (!table || !table->Table() || !XiArticleExiste(table->Table(), r.Element)) return false;
    // For elements kept in another table, existing is enough. For resources the genre must also
    // agree with the family: a room in a family of teachers does not fit, while the genres not
    // named below are accepted.
    if (GenreTableElementFamille(genreFamille) != GT_Ressources) return true;
    switch (ressources->GenreRessource(TNumeroArticle(r.Element))) {
      case GR_Professeur:
        return genreFamille == GF_Professeurs;
      case GR_Classe:
        return genreFamille == GF_Classes;
      case GR_Salle:
        return genreFamille == GF_Salles;
      default:
        return true;
    }
  };
  relations->Parcourir([&] {
    const TArticleRelationFamille r = relations->ArticleCourant();
    const std::uint8_t genreFamille = relations->GenreFamille(TNumeroArticle(r.Famille));
    if (genreFamille < 7 && !convient(r, genreFamille)) Supprimer(*relations, CM_SUPPRIMER_RELATION_FAMILLE);
    return false;
  });
  // Then a relation equal, on its element and family, to the one before it.
  std::vector<std::uint32_t> doublons;
  std::uint32_t element = 0, famille = 0;
  // The flag keeps the first record from being compared with the zeros set above, which would make
  // a relation with element 0 and family 0 look like a duplicate.
  bool premier = true;
  relations->Parcourir(
      [&] {
        const TArticleRelationFamille& r = relations->ArticleCourant();
        // Key 1 brings equal relations together, so comparing with the previous one is enough. The
        // first of a run stays: three equal relations give two to delete.
        if (!premier && r.Element == element && r.Famille == famille)
          doublons.push_back(XiNumeroCourant(relations->Table()));
        premier = false;
        element = r.Element;
        famille = r.Famille;
        return false;
      },
      1);
  for (std::uint32_t n : doublons) {
    // The deletions come after the walk, each reached by its number, and the table's position is
    // put back each time.
    TPositionSauvee garde(relations->Table());
    if (XiAccederArticle(relations->Table(), n)) Supprimer(*relations, CM_SUPPRIMER_RELATION_FAMILLE);
  }
}

// --- passes 7 to 12

void TVerificationBase::VerifierCours() {
  TModuleCours* cours = ModuleCours();
  if (!cours || !cours->Table()) return;
  TCurseurSauve garde(cours);
  // The list is fixed before the checks begin, as a repair may remove or add courses under the
  // walk.
  std::vector<TNumeroArticle> numeros;
  cours->Parcourir(
      [&] {
        numeros.push_back(cours->NumeroCourant());
        return false;
      },
      0);
  for (TNumeroArticle n : numeros) {
    // A course removed while an earlier one was repaired is skipped. The move also makes the
    // course current, which VerifierCoursCourant and SignalerAnomalie both work on.
    if (!XiArticleExiste(cours->Table(), n.Valeur) || !cours->AllerACours(n)) continue;
    VerifierCoursCourant();
    if (Arreter()) return;
  }
}

void TVerificationBase::VerifierRelationsCours() {
  TModuleRelationCours* relations = ModuleRelationCours();
  TModuleCours* cours = ModuleCours();
  TModuleRessource* ressources = ModuleRessource();
  if (!relations || !relations->Table() || !cours || !ressources) return;
  // When only looking, this pass is skipped as soon as an earlier one found something, in mode 1
  // as well as in stop mode.
  if (!Reparer && AnomaliesBase != 0) return;
  relations->Parcourir(
      [&] {
        const TArticleRelationCours r = relations->ArticleCourant();
        // A relation stands when both its numbers are non-zero and both records exist.
        const bool valide = r.Cours != 0 && XiArticleExiste(cours->Table(), r.Cours) && r.Ressource != 0 &&
                            XiArticleExiste(ressources->Table(), r.Ressource);
        if (valide) return false;
        SignalerAnomalie(AN_RelationCoursInvalide, CA_Globale);
        if (Reparer) relations->SupprimerRelationCoursCourante();
        // When only looking, one invalid relation is enough and the walk ends; when repairing, all
        // of them are visited.
        return !Reparer;
      },
      1);
}

namespace {

// Whether a member of that genre may stand in a container of that genre
// (the same resource counted as its own member where it may).
bool MembreValide(std::uint8_t conteneur, std::uint8_t membre, bool memeRessource) {
  // Containers go from wide to narrow: a group takes classes and parts, a class takes parts, a
  // part takes parts. A class in another class is refused, while the same class in itself is
  // accepted, as is a teacher in himself. A genre not named here is not judged.
  switch (conteneur) {
    case GR_Professeur:
      return memeRessource;
    case GR_Groupe:
      return memeRessource || membre == GR_Classe || EstPartie(membre);
    case GR_Classe:
      return memeRessource || EstPartie(membre);
    case GR_PartieNommee:
    case GR_PartieSansNom:
      return EstPartie(membre);
    case GR_Salle:
      return membre == GR_Salle;
    default:
      return true;
  }
}

}  // namespace

void TVerificationBase::VerifierRelationsRessources() {
  TModuleRelationRessource* relations = ModuleRelationRessource();
  TModuleRessource* ressources = ModuleRessource();
  if (!relations || !relations->Table() || !ressources || !ressources->Table()) return;
  // The search for the container moves the resource cursor during the walk; it is put back at the
  // end.
  TCurseurSauve garde(ressources);
  relations->Parcourir(
      [&] {
        const TArticleRelationRessource r = relations->ArticleCourant();
        // An absent resource reads as a teacher.
        const std::uint8_t conteneur = ressources->GenreRessource(TNumeroArticle(r.Ressource1));
        const std::uint8_t membre = ressources->GenreRessource(TNumeroArticle(r.Ressource2));
        if (MembreValide(conteneur, membre, r.Ressource1 == r.Ressource2)) return false;
        // The code goes on the relation's container.
        ressources->AllerARessource(TNumeroArticle(r.Ressource1));
        SignalerAnomalie(AN_RelationRessourceInvalide, CA_Ressource, false);
        if (Reparer) Supprimer(*relations, CM_SUPPRIMER_RELATION_RESSOURCES);
        return Arreter();
      },
      1);
}

void TVerificationBase::VerifierRessources() {
  TModuleRessource* ressources = ModuleRessource();
  if (!ressources || !ressources->Table()) return;
  TCurseurSauve garde(ressources);
  TypeTableXi t = ressources->Table();
  // Resources are deleted and, through RecueillirPartie, created during the pass, so it works from
  // numbers taken beforehand. A recovery class made on the way is not examined in this run.
  std::vector<TNumeroArticle> numeros;
  ressources->Parcourir(
      [&] {
        numeros.push_back(ressources->NumeroCourant());
        return false;
      },
      0);
  // One resource with neither name nor code is accepted per genre: the first met in record order.
  bool blancAccepte[GR_Nombre] = {};
  for (TNumeroArticle n : numeros) {
    if (Arreter()) return;
    if (!XiArticleExiste(t, n.Valeur) || !ressources->AllerARessource(n)) continue;
    // This copy shows the resource as it was before the repairs. It serves for the genre and other
    // fields the pass does not change; where a repair may have changed a field, the current
    // article is read again.
    const TArticleRessource a = ressources->ArticleCourant();
    // The genre is tested before all else because it indexes blancAccepte just below; a value out
    // of range would write outside the array. When only looking, the resource's other checks are
    // skipped as well.
    if (a.Genre >= GR_Nombre) {
      SignalerAnomalie(AN_GenreInvalide, CA_Ressource);
      if (Reparer) Supprimer(*ressources, kCodeSuppressionRessource);
      continue;
    }
    if (a.Nom.Longueur == 0) {
      if (a.Code.Longueur == 0) {
        if (!blancAccepte[a.Genre]) {
          blancAccepte[a.Genre] = true;
        } else {
          SignalerAnomalie(AN_NomRessourceVide, CA_Ressource);
          if (Reparer) {
            Supprimer(*ressources, kCodeSuppressionRessource);
            continue;
          }
        }
      } else {
        SignalerAnomalie(AN_NomRessourceVide, CA_Ressource);
        if (Reparer) {
          // A group with a code but no name is worth naming only if it is linked to a resource or
          // used by a course; otherwise it is deleted. For the other genres lie stays True and the
          // resource is given a name.
          bool lie = true;
          if (a.Genre == GR_Groupe) {
            TModuleRelationRessource* liens = ModuleRelationRessource();
            lie = liens && liens->NombreRessourcesLiees() > 0;
            if (TModuleRelationCours* relations = ModuleRelationCours(); !lie && relations)
              lie = !relations->RelationsDeRessource(n).empty();
            // The searches in the relations may have moved the cursor, and the deletion or the
            // renaming below acts on the current resource.
            ressources->AllerARessource(n);
          }
          if (!lie) {
            Supprimer(*ressources, kCodeSuppressionRessource);
            continue;
          }
          TArticleRessource& r = ressources->Article();
          // The code becomes the name. If the engine refuses it, the recovery name is tried in its
          // place.
          r.Nom = a.Code.Vue();
          if (!TEcrituresVerification::ReecrireArticle(*ressources)) {
            ressources->Article().Nom = std::string_view(NomRecuperation());
            TEcrituresVerification::ReecrireArticle(*ressources);
          }
        }
      }
    }
    if (Arreter()) return;
    // These four genres do not stand in a partition, so their number must be zero. Parts are left
    // alone here, as the number tells their class.
    if ((a.Genre == GR_Professeur || a.Genre == GR_Groupe || a.Genre == GR_Classe || a.Genre == GR_Salle) &&
        a.Partition != 0) {
      SignalerAnomalie(AN_NumeroPartitionInvalide, CA_Ressource);
      if (Reparer) {
        ressources->Article().Partition = 0;
        TEcrituresVerification::ReecrireArticle(*ressources);
      }
    }
    if (Arreter()) return;
    // A class has its partition without a name, where its unnamed parts go.
    if (a.Genre == GR_Classe && !ressources->EstRessourceParDefaut())
      if (TModulePartition* partitions = ModulePartition(); partitions && partitions->Table()) {
        TCurseurSauve gardePartitions(partitions);
        if (!partitions->AllerAPartitionDeClasseParNom(n, "")) {
          SignalerAnomalie(AN_ClasseSansPartitionVide, CA_Ressource);
          if (Reparer) partitions->CreerPartition("", n);
          // The partition's creation may have moved the resource cursor; the checks that follow
          // expect this class to be current.
          ressources->AllerARessource(n);
        }
      }
    if (Arreter()) return;
    // A named resource is its own member.
    if (TModuleRelationRessource* liens = ModuleRelationRessource();
        liens && liens->Table() && !ressources->ArticleCourant().Nom.Vide()) {
      // The relation cursor is restored when this block ends, whether the search found the
      // relation, failed or was followed by a creation.
      TCurseurSauve gardeLiens(liens);
      if (!liens->AllerARelationEntre(n, n)) {
        ressources->AllerARessource(n);
        SignalerAnomalie(AN_RelationRessourceInvalide, CA_Ressource);
        if (Reparer) liens->CreerRelationRessource(n, n);
      }
      ressources->AllerARessource(n);
    }
    if (Arreter()) return;
    if (TModuleRelationRessource* liens = ModuleRelationRessource(); liens && liens->Table()) {
      // A named part belongs to its partition's class: no other class holds
      // it, and its class does.
      if (EstPartie(a.Genre) && !ressources->ArticleCourant().Nom.Vide()) {
        // Its class is its partition's, when that is a class with a name;
        // what else it is attached to holds it no longer.
        const TNumeroArticle rattachement = liens->RessourceDeRattachement(n);
        TArticleRessource r{};
        const bool existe = rattachement.Valeur != 0 && XiLireArticle(t, rattachement.Valeur, &r);
        // An attachment counts as the part's class only if it exists, is a class and has a name.
        // In the other cases the number is zero, which leads to the recovery further down.
        const TNumeroArticle classeDeLaPartie =
            existe && r.Genre == GR_Classe && !r.Nom.Vide() ? rattachement : TNumeroArticle();
        if (existe && classeDeLaPartie.Valeur == 0) {
          ressources->AllerARessource(n);
          SignalerAnomalie(AN_RelationRessourceInvalide, CA_Ressource);
          if (Reparer) {
            TCommandeEnCours enCours(CM_SUPPRIMER_RELATIONS_ENTRE_LES_RESSOURCES);
            TPositionSauvee gardeLiens(liens->Table());
            // The relation may have been stored in either direction, so both are looked for and
            // removed.
            for (auto [x, y] : {std::pair{rattachement, n}, std::pair{n, rattachement}})
              if (liens->AllerARelationEntre(x, y)) Supprimer(*liens, CM_SUPPRIMER_RELATIONS_ENTRE_LES_RESSOURCES);
          }
          ressources->AllerARessource(n);
        }
        // Relations of other classes to this part are gathered first and deleted after the walk.
        // When the part has no valid class the number compared is zero, so each class holding it
        // counts as foreign. Groups are not concerned.
        std::vector<std::uint32_t> etrangeres;
        liens->Parcourir([&] {
          const TArticleRelationRessource& r = liens->ArticleCourant();
          if (r.Ressource2 == n.Valeur && r.Ressource1 != classeDeLaPartie.Valeur &&
              ressources->GenreRessource(TNumeroArticle(r.Ressource1)) == GR_Classe)
            etrangeres.push_back(XiNumeroCourant(liens->Table()));
          return false;
        });
        for (std::uint32_t e : etrangeres) {
          // The part is made current again before each signal, because reading the genres or
          // deleting a relation may have moved the cursor and the mark would land on another
          // resource.
          ressources->AllerARessource(n);
          SignalerAnomalie(AN_RelationRessourceInvalide, CA_Ressource);
          TPositionSauvee garde(liens->Table());
          if (Reparer && XiAccederArticle(liens->Table(), e)) Supprimer(*liens, CM_SUPPRIMER_RELATION_RESSOURCES);
          if (!Continuer) break;
        }
        // Once foreign classes are gone, the part's own class must hold it; the missing relation
        // is created.
        if (classeDeLaPartie.Valeur != 0 && !Arreter()) {
          TCurseurSauve gardeLiens(liens);
          if (!liens->AllerARelationEntre(classeDeLaPartie, n)) {
            ressources->AllerARessource(n);
            SignalerAnomalie(AN_RelationRessourceInvalide, CA_Ressource);
            if (Reparer) liens->CreerRelationRessource(classeDeLaPartie, n);
          }
        } else if (classeDeLaPartie.Valeur == 0 && !Arreter()) {
          // Without a valid class the part is signalled, then handed to RecueillirPartie. This
          // comes after the cleaning above, which would otherwise remove the new relation to the
          // recovery class.
          ressources->AllerARessource(n);
          SignalerAnomalie(AN_RelationRessourceInvalide, CA_Ressource);
          if (Reparer) RecueillirPartie(n);
        }
        ressources->AllerARessource(n);
      }
      // A room of a room group is on the group's site.
      if (a.Genre == GR_Salle && !Arreter()) {
        const TNumeroArticle groupe = liens->GroupeDeSallesDeSalle(n);
        // A room outside any group has no site to agree with and is not checked.
        if (groupe.Valeur != 0) {
          const TNumeroArticle site = ressources->SiteDeSalle(groupe);
          ressources->AllerARessource(n);
          // The group decides: the room takes its site, not the reverse. The room was made current
          // just above, since the change acts on the current resource.
          if (site.Valeur != ressources->ArticleCourant().Site) {
            SignalerAnomalie(AN_RelationRessourceInvalide, CA_Ressource);
            if (Reparer) ressources->ModifierSiteRessourceCourante(site);
          }
        }
        ressources->AllerARessource(n);
      }
    }
    if (Arreter()) return;
    // A first name belongs to teachers only: on any other resource it is
    // the verification's marker to clear.
    if (a.Genre != GR_Professeur && ressources->ArticleCourant().Prenom.Longueur != 0) {
      SignalerAnomalie(AN_MarqueRessource, CA_Ressource);
      if (Reparer) {
        ressources->Article().Prenom = std::string_view();
        // Once the first name is gone the record may equal another of the same name, so a free
        // name is looked for if the engine refuses it.
        ReecrireSousUnNomLibre(*ressources);
      }
    }
    if (Arreter()) return;
    // The protection and the access list are checked only for a room without an owner; an owned
    // room keeps both.
    if (a.Genre == GR_Salle && a.Proprietaire.Longueur == 0) {
      if (ressources->ArticleCourant().Protection == 1) {
        SignalerAnomalie(AN_ProtectionInvalide, CA_Ressource);
        if (Reparer) {
          ressources->Article().Protection = 0;
          TEcrituresVerification::ReecrireArticle(*ressources);
        }
      }
      // A room nobody owns has no list of who may use it.
      if (TModuleProtectionRessource* acces = ModuleProtectionRessource(); acces && acces->Table()) {
        // The entries are gathered before any deletion, so the walk does not run over a table that
        // is changing.
        std::vector<std::uint32_t> entrees;
        acces->Parcourir([&] {
          if (acces->ArticleCourant().Ressource == n.Valeur) entrees.push_back(XiNumeroCourant(acces->Table()));
          return false;
        });
        for (std::uint32_t e : entrees) {
          // In stop mode the first entry is signalled and the others are left.
          if (!Continuer && e != entrees.front()) break;
          ressources->AllerARessource(n);
          SignalerAnomalie(AN_ProtectionInvalide, CA_Ressource);
          if (!Reparer) continue;
          TPositionSauvee gardeAcces(acces->Table());
          if (XiAccederArticle(acces->Table(), e)) Supprimer(*acces, kCodeSuppressionAccesSalle);
        }
        ressources->AllerARessource(n);
      }
    }
  }
}

void TVerificationBase::VerifierLiensParties() {
  TModuleLiensPartie* liens = ModuleLiensPartie();
  TModuleRessource* ressources = ModuleRessource();
  TModuleRelationRessource* relations = ModuleRelationRessource();
  if (!liens || !liens->Table() || !ressources || !relations) return;
  TCurseurSauve garde(ressources);
  // The class a resource belongs to: itself for a class, its attachment
  // for a part, none otherwise.
  const auto classe = [&](TNumeroArticle n) {
    const std::uint8_t genre = ressources->GenreRessource(n);
    if (genre == GR_Classe) return n;
    if (!EstPartie(genre)) return TNumeroArticle();
    const TNumeroArticle c = relations->RessourceDeRattachement(n);
    return ressources->GenreRessource(c) == GR_Classe ? c : TNumeroArticle();
  };
  // The pairs are copied first, because SupprimerLienPartie changes the table that the walk reads.
  std::vector<std::pair<TNumeroArticle, TNumeroArticle>> liste;
  liens->ParcourirLiensFiltres([](const TArticleLienPartie&) { return true; },
                               [&] {
                                 const TArticleLienPartie& l = liens->ArticleCourant();
                                 liste.emplace_back(TNumeroArticle(l.Premiere), TNumeroArticle(l.Seconde));
                               });
  for (auto [a, b] : liste) {
    const TNumeroArticle ca = classe(a), cb = classe(b);
    const bool dansSaClasse = (ressources->GenreRessource(a) == GR_Classe && cb == a) ||
                              (ressources->GenreRessource(b) == GR_Classe && ca == b);
    // A link stands when both ends lead to the same class: 12 with one of its parts, or two parts
    // of 12. Two resources without a class both give zero and are passed over as well.
    if (dansSaClasse || ca == cb) continue;
    // Managed by students, classes may be linked to one another: only a
    // pair the links refuse in itself is wrong then.
    if (ContextePlanning().Parametres.GestionParEleves) {
      const std::int32_t etat = liens->EtatLien(a, b);
      if (etat != EL_GenreExclu && etat != EL_Inexistant) continue;
    }
    // The anomaly is marked on the first resource of the pair, which must be current for that.
    ressources->AllerARessource(a);
    SignalerAnomalie(AN_LienPartiesInvalide, CA_Ressource, false);
    if (Reparer) liens->SupprimerLienPartie(a, b, true);
    if (Arreter()) return;
  }
}

void TVerificationBase::VerifierRelationsMatieres() {
  TModuleRelationMatieres* relations = ModuleRelationMatieres();
  TModuleMatiere* matieres = ModuleMatiere();
  if (!relations || !relations->Table() || !matieres || !matieres->Table()) return;
  relations->Parcourir([&] {
    const TArticleRelationMatieres r = relations->ArticleCourant();
    // A relation needs two subjects that exist; otherwise it goes, in each mode and without a
    // signal, so the run's result does not mention it.
    if (r.MatiereA == 0 || r.MatiereB == 0 || !XiArticleExiste(matieres->Table(), r.MatiereA) ||
        !XiArticleExiste(matieres->Table(), r.MatiereB))
      relations->SupprimerCourant();
    return false;
  });
}

// --- the command module

namespace {

bool ExecuterCommandeTests(std::uint32_t code, std::uint32_t /*valeur*/, std::uint32_t taille,
                           const std::uint8_t* parametre) {
  TLecteurParametres lecteur(taille, parametre);
  if (code == CM_ECRIRE_RAPPORT_REPARATION) {
    // The right is asked only when the request comes from a client; a call by the server itself
    // goes through.
    if (ChangementDemandeParClient() && !DetientDroitDeModification(DroitsUtilisateurConnecte())) return false;
    VerificationBase().EcrireRapportReparation();
    RepondreRequete(CM_ECRIRE_RAPPORT_REPARATION, 1, {}, false);
    return true;
  }
  if (code != CM_VERIFIER_BASE) return false;
  std::uint8_t mode = 0, avecListe = 0;
  // The parameter is two bytes, the mode then the list flag. A shorter one, or a mode above 2, is
  // refused before anything runs.
  if (!lecteur.Octet(mode) || !lecteur.Octet(avecListe) || mode > 2) return false;
  // Repairs change the base behind every user: an administrator's (or the
  // server's own) decision. Looking only asks for a user who may change it.
  if (ChangementDemandeParClient()) {
    if (mode == 0 ? !EstAdministrateur() : !DetientDroitDeModification(DroitsUtilisateurConnecte())) return false;
  }
  std::vector<TNumeroArticle> liste;
  // The run has no waiting message here, and VerifierBase sends the reply itself, with the courses
  // only if the flag asked for them.
  return VerificationBase().VerifierBase(mode, false, avecListe ? &liste : nullptr);
}

}  // namespace

void BrancherVerificationBase(TContextePlanning& contexte) {
  contexte.Commandes.EnregistrerExecuteur(MC_Tests, &ExecuterCommandeTests);
  // Bases older than 6.0.7 are verified and repaired as they are read;
  // the courses' stamping is suspended around this step by the courses.
  EnregistrerEtapeApresLecture(13, [] {
    // A base at 6.0.6 is verified, one at 6.0.7 or later is left as read.
    if (!VersionInferieureA(GlobalesBase().VersionBaseCourante, {6, 0, 7})) return;
    TVerificationBase& verification = VerificationBase();
    std::vector<TNumeroArticle> liste;
    if (verification.VerifierBase(0, false, &liste)) {
      verification.EcrireRapportReparation();
      // The flag is raised only when a course entered the list. Warnings, or anomalies of
      // resources alone, produce the report but do not raise it.
      if (!liste.empty()) ReparationBaseNecessaire() = true;
    }
  });
}

void DebrancherVerificationBase(TContextePlanning& contexte) {
  // A null executor takes the command away; the step registered after reading is not touched here.
  contexte.Commandes.EnregistrerExecuteur(MC_Tests, nullptr);
}
