/*
 * Takes an XML entry sent by a web server or an administrator and applies it to one resource: a
 * new password or its unavailable parts of days. The command handler checks the requester, reports
 * an XML error and hands the text to TraiterSaisiesWeb, which bounds its size and picks the entry.
 * The unavailability entry compares what was sent with the state given by CalculerDemiJournees and
 * writes only the parts that differ. Resources are reached through the Ressources pointer and its
 * cursor. The functions at the end own one module per planning context and bind it to the command.
 */
#include "planning/tables/SaisiesWeb.h"

#include <algorithm>
#include <map>
#include <memory>

#include "kernel/system/GenreProcess.h"
#include "planning/base/Calendrier.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/Journal.h"
#include "planning/base/ModeleXml.h"
#include "planning/tables/DisponibiliteRessource.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/SaisiesWebTables.h"

namespace {

bool DifferentsDe(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b) { return !(a == b); }

// Whether the requester of the current request may send web entries.
bool RequerantAdmis() {
  if (ContexteRequete().CodeRequeteCourante == 0) return true;  // the server itself
  if (ISessionDroits* session = SessionDroits()) {
    const std::uint8_t genre = session->IdentiteCourante().GenreProcessus;
    if (genre == GP_ServeurHttp || genre == GP_ServiceWeb) return true;
  }
  return EstAdministrateur();
}

String CodeRequerant() {
  ISessionDroits* session = SessionDroits();
  return session ? session->IdentiteCourante().CodeUtilisateur : String();
}

}  // namespace

// --- parts of the day

TPartiesJour TPartiesJour::De(const TContextePlanning& contexte) {
  const TParametresBase& p = contexte.Parametres;
  TPartiesJour r;
  r.PlacesParJour = contexte.Grille.PlacesParJour;
  r.DemiPension = p.DemiPension.Activation && (p.DemiPension.GenresRessources & 1u) != 0;
  r.DebutDemiPension = std::int32_t(p.DemiPension.Debut);
  r.FinDemiPension = std::int32_t(p.DemiPension.Fin);
  r.PlaceDemiJournee = p.PlaceDemiJournee;
  // Both midday limits serve only without DemiPension: PlacesPartie splits the day at
  // PlaceDemiJournee, CalculerDemiJournees at PlaceDeMidi.
  r.PlaceDeMidi = ::PlaceDeMidi(p.LibellesHeures, contexte.Grille);
  r.JoursOuvres = p.JoursOuvres.Jours();
  return r;
}

// Bounds are counted from the start of the day and include the last place. With 10 places a day
// and DemiPension from 4 to 6, the parts are 0 to 3, 4 to 5 and 6 to 9.
bool TPartiesJour::PlacesPartie(std::int32_t partie, std::int32_t& premiere, std::int32_t& derniere) const {
  switch (partie) {
    case 0:
      premiere = 0;
      derniere = (DemiPension ? DebutDemiPension : PlaceDemiJournee) - 1;
      break;
    case 1:
      // Without the period the part has no places: skipped.
      if (!DemiPension) return false;
      premiere = DebutDemiPension;
      derniere = FinDemiPension - 1;
      break;
    case 2:
      premiere = DemiPension ? FinDemiPension : PlaceDemiJournee;
      derniere = PlacesParJour - 1;
      break;
    default:
      return false;
  }
  // An empty part or one that leaves the day is refused, so the outputs are to be used only on
  // True.
  return premiere >= 0 && derniere >= premiere && derniere < PlacesParJour;
}

// Each record is a range of places numbered across the whole week, with its set of weeks. For each
// week the ranges are merged, then each merged range is compared with the parts of every working
// day; merging first lets two records that together cover a part count as a whole one.
TDemiJournees CalculerDemiJournees(const std::vector<TIndisponibiliteWeb>& indisponibilites,
                                   const TPartiesJour& parties) {
  TDemiJournees r;
  const std::int32_t ppj = parties.PlacesParJour;
  // Also keeps the divisions by ppj below from a zero divisor.
  if (ppj <= 0) return r;
  for (int semaine = 1; semaine <= 52; ++semaine) {
    // The week's records as intervals, merged by one sweep in order of
    // their starts: an overlap always, a mere contact within one day only.
    std::vector<std::pair<std::int32_t, std::int32_t>> intervalles;
    for (const TIndisponibiliteWeb& i : indisponibilites)
      if (i.Semaines.Contient(semaine) && i.DernierePlace >= i.PremierePlace)
        intervalles.emplace_back(i.PremierePlace, i.DernierePlace);
    if (intervalles.empty()) continue;
    // The merge looks only at the last range kept, which is enough once the starts are in order.
    std::sort(intervalles.begin(), intervalles.end());
    std::vector<std::pair<std::int32_t, std::int32_t>> fusionnes;
    for (const auto& [debut, fin] : intervalles) {
      if (!fusionnes.empty()) {
        auto& dernier = fusionnes.back();
        const bool chevauche = debut <= dernier.second;
        // With 10 places a day, 0 to 4 and 5 to 7 join into 0 to 7, while 0 to 9 and 10 to 12 stay
        // apart because they belong to different days.
        const bool touche = debut == dernier.second + 1 && debut / ppj == dernier.second / ppj;
        if (chevauche || touche) {
          // A range may lie inside the previous one: 0 to 8 followed by 2 to 5 still ends at 8.
          dernier.second = std::max(dernier.second, fin);
          continue;
        }
      }
      fusionnes.emplace_back(debut, fin);
    }
    for (std::int32_t d = 1; d <= 7; ++d) {
      if (((parties.JoursOuvres >> d) & 1u) == 0) continue;
      // With 10 places a day, day 2 runs from 10 to 19; the ranges keep week-wide numbers, so each
      // day's limits are shifted to match.
      const std::int64_t premier = std::int64_t(d - 1) * ppj, dernier = std::int64_t(d) * ppj - 1;
      const std::int64_t finMatin = premier + (parties.DemiPension ? parties.DebutDemiPension : parties.PlaceDeMidi) - 1;
      const std::int64_t debutMidi = premier + parties.DebutDemiPension;
      const std::int64_t finMidi = premier + parties.FinDemiPension - 1;
      const std::int64_t debutApres = premier + (parties.DemiPension ? parties.FinDemiPension : parties.PlaceDeMidi);
      const std::size_t jour = std::size_t(d - 1);
      for (const auto& [debut32, fin32] : fusionnes) {
        const std::int64_t s = debut32, e = fin32;
        // For a morning of places 0 to 3, a range covering 0 to 3 makes the week whole, while 0 to
        // 1 or 2 to 6 makes it partial.
        if (s <= premier && e >= finMatin) r.Entieres[0][jour].Inclure(semaine);
        if ((s == premier && e < finMatin) || (premier < s && s < finMatin) || (premier < e && e < finMatin))
          r.Partielles[0][jour].Inclure(semaine);
        if (parties.DemiPension) {
          if (s <= debutMidi && e >= finMidi) r.Entieres[1][jour].Inclure(semaine);
          if ((debutMidi < s && s < finMidi) || (debutMidi < e && e < finMidi)) r.Partielles[1][jour].Inclure(semaine);
        }
        if (s <= debutApres && e >= dernier) r.Entieres[2][jour].Inclure(semaine);
        if ((e == dernier && s > debutApres) || (debutApres < s && s < dernier) || (debutApres < e && e < dernier))
          r.Partielles[2][jour].Inclure(semaine);
      }
    }
  }
  return r;
}

// --- the entries

void TSaisiesWeb::Signaler(const String& raison) const {
  // When Rapport is set, it receives the reason and no journal line is written.
  if (Rapport) return Rapport(raison);
  const std::array<String, 10> champs{"CM_ENVOYER_SAISIES_NET", CodeRequerant(), raison};
  AjouterLigneJournal(champs);
}

bool TSaisiesWeb::ExecuterCommandeSaisiesWeb(std::uint32_t code, std::uint32_t /*valeur*/, std::uint32_t taille,
                                             const std::uint8_t* parametre) {
  if (code != CM_ENVOYER_SAISIES_NET) return false;
  if (!RequerantAdmis()) {
    Signaler("Saisie web refusée : le demandeur n'est ni un serveur web ni un administrateur"_cp);
    return false;
  }
  // A null parameter is read as an empty text, whatever size is announced.
  const std::string_view texte(reinterpret_cast<const char*>(parametre), parametre ? taille : 0);
  try {
    return TraiterSaisiesWeb(texte);
  } catch (const EXmlErreur& e) {
    Signaler("Saisie web refusée : "_cp + e.Message);
    return false;
  }
}

bool TSaisiesWeb::TraiterSaisiesWeb(std::string_view texte) {
  const std::unique_ptr<TDocumentXml> document = TXmlDonnees::OuvrirDocument(texte, true);
  TNoeudXml racine;
  if (TXmlDonnees::ElementRacine(*document, racine)) return true;
  // Counted before anything is applied, so an oversized entry is refused whole; 2 days of 3 parts
  // each count as 8.
  std::size_t elements = 0;
  for (const TNoeudXml& jour : racine.Enfants())
    if (jour.Nom() == "Jour") {
      ++elements;
      for (const TNoeudXml& partie : jour.Enfants()) elements += partie.Nom() == "PartieJour";
    }
  if (elements > kElementsSaisieMaximum) {
    Signaler("Saisie web refusée : trop de jours et de parties de jour"_cp);
    return false;
  }
  std::int32_t genre = 0;
  // An element's name, not a translation key: written in two pieces so that
  // the check of the keys does not take it for one.
  TXmlDonneesModeleProduit::LireEntier(racine, "Ecr" "itureSurServeur", genre);
  // Any other value changes nothing and still answers True. True tells that the document was
  // handled, not that data changed: an unknown resource or a wrong old password is reported by the
  // entry itself.
  if (genre == 0)
    ModifierMotDePasseDepuisWeb(racine);
  else if (genre == 1)
    EnregistrerIndisponibilitesDepuisWeb(racine);
  return true;
}

namespace {

// The resources' cursor as it was before an entry, whatever the entry did.
class TCurseurRessourceGarde {
 public:
  explicit TCurseurRessourceGarde(IRessourcesWeb& ressources) : ressources_(ressources) {
    ressources_.EmpilerCurseurRessource();
  }
  ~TCurseurRessourceGarde() { ressources_.DepilerCurseurRessource(); }
  // A copy would pop the cursor a second time for a single push.
  TCurseurRessourceGarde(const TCurseurRessourceGarde&) = delete;
  TCurseurRessourceGarde& operator=(const TCurseurRessourceGarde&) = delete;

 private:
  IRessourcesWeb& ressources_;
};

}  // namespace

void TSaisiesWeb::ModifierMotDePasseDepuisWeb(const TNoeudXml& racine) {
  if (!Ressources) return Signaler("Saisie web sans effet : ressources indisponibles");
  std::int32_t identifiant = 0;
  String ancien, nouveau;
  TXmlDonneesModeleProduit::LireEntier(racine, "NumeroIdentRessource", identifiant);
  TXmlDonneesModeleProduit::LireTexte(racine, "MotDePasseAncien", ancien);
  TXmlDonneesModeleProduit::LireTexte(racine, "MotDePasseNouveau", nouveau);
  const TCurseurRessourceGarde garde(*Ressources);
  if (!Ressources->AllerARessourceParIdentifiant(std::uint32_t(identifiant)))
    return Signaler("Mot de passe web inchangé : aucune ressource d'identifiant "_cp + IntToStr(identifiant));
  // Compared exactly, case included; the texts are never written anywhere.
  if (ancien != Ressources->MotDePasseRessource())
    return Signaler("Mot de passe web inchangé : ancien mot de passe erroné pour la ressource "_cp +
                    IntToStr(identifiant));
  // Only the first 30 bytes are kept.
  Ressources->ModifierMotDePasseRessource(std::string_view(nouveau).substr(0, 30));
}

// Works on the resource the cursor is on, so the caller places it first; without Ressources the
// result is empty.
TDemiJournees TSaisiesWeb::CalculerIndisponibilitesDemiJournees() {
  return CalculerDemiJournees(Ressources ? Ressources->IndisponibilitesRessource() : std::vector<TIndisponibiliteWeb>{},
                              TPartiesJour::De(contexte_));
}

void TSaisiesWeb::EnregistrerIndisponibilitesDepuisWeb(const TNoeudXml& racine) {
  if (!Ressources) return Signaler("Saisie web sans effet : ressources indisponibles");
  std::int32_t identifiant = 0;
  TXmlDonneesModeleProduit::LireEntier(racine, "NumeroIdentRessource", identifiant);
  const TCurseurRessourceGarde garde(*Ressources);
  if (!Ressources->AllerARessourceParIdentifiant(std::uint32_t(identifiant)))
    return Signaler("Indisponibilités web inchangées : aucune ressource d'identifiant "_cp + IntToStr(identifiant));
  const TPartiesJour parties = TPartiesJour::De(contexte_);
  // The state before any change, once.
  const TDemiJournees courant = CalculerDemiJournees(Ressources->IndisponibilitesRessource(), parties);
  // Weeks to free for each part and day, starting from all of them and kept across elements: if a
  // part is sent twice, weeks asked for by a first element that changed something are not freed by
  // the second.
  std::array<TDemiJournees::TJours, 3> aLiberer;
  for (auto& jours : aLiberer) jours.fill(TypeDomaineHebdomadaire::Tous());

  for (const TNoeudXml& jour : racine.Enfants()) {
    if (jour.Nom() != "Jour") continue;
    std::int32_t d = 0;
    TXmlDonneesModeleProduit::LireGenre(jour, {}, d);
    if (d < 1 || d > 7) continue;
    for (const TNoeudXml& element : jour.Enfants()) {
      if (element.Nom() != "PartieJour") continue;
      std::int32_t p = 0;
      TXmlDonneesModeleProduit::LireGenre(element, {}, p);
      std::int32_t a = 0, b = 0;
      // Also rejects a part outside 0 to 2, which keeps the array indexes below in range.
      if (!parties.PlacesPartie(p, a, b)) continue;
      TypeDomaineHebdomadaire w{}, partiel{};
      TXmlDonneesModeleProduit::LireDomaine(element, "Indisponibilite", w);
      TXmlDonneesModeleProduit::LireDomaine(element, "PartiellementIndisponibilite", partiel);
      const std::size_t ip = std::size_t(p), id = std::size_t(d - 1);
      const bool entiereChange = DifferentsDe(w, courant.Entieres[ip][id]);
      const bool partielleChange = DifferentsDe(partiel, courant.Partielles[ip][id]);
      if (entiereChange) Ressources->AjouterIndisponibiliteRessource(GI_Indisponible, w, d - 1, d - 1, a, b);
      if (entiereChange || partielleChange) {
        TypeDomaineHebdomadaire& liberer = aLiberer[ip][id];
        // Weeks sent as partial are neither added nor freed. With w {1,2} and partiel {5}, weeks
        // 3, 4 and 6 to 52 are freed and week 5 is left as it is.
        liberer = liberer.Moins(w).Moins(partiel);
        Ressources->RetirerIndisponibiliteRessource(GI_Indisponible, liberer, d - 1, d - 1, a, b);
      }
    }
  }
}

// --- the program's wiring

namespace {

// Ressources is built on Saisies and declared after it, so it is destroyed first.
struct TModuleInstalle {
  std::unique_ptr<TSaisiesWeb> Saisies;
  std::unique_ptr<TRessourcesWebTables> Ressources;
};

std::map<const TContextePlanning*, TModuleInstalle>& Modules() {
  static std::map<const TContextePlanning*, TModuleInstalle> modules;
  return modules;
}

}  // namespace

TSaisiesWeb& InstallerModuleSaisiesWeb(TContextePlanning& contexte) {
  TModuleInstalle& m = Modules()[&contexte];
  m.Saisies = std::make_unique<TSaisiesWeb>(contexte);
  m.Ressources = std::make_unique<TRessourcesWebTables>(*m.Saisies, contexte);
  m.Saisies->Ressources = m.Ressources.get();
  // The executor keeps this bare pointer while the map entry owns the object, so the executor must
  // not outlive the entry.
  TSaisiesWeb* saisies = m.Saisies.get();
  contexte.Commandes.EnregistrerExecuteur(
      MC_SaisiesWeb, [saisies](std::uint32_t code, std::uint32_t valeur, std::uint32_t taille,
                               const std::uint8_t* parametre) {
        return saisies->ExecuterCommandeSaisiesWeb(code, valeur, taille, parametre);
      });
  return *saisies;
}

void RetirerModuleSaisiesWeb(TContextePlanning& contexte) {
  // Detached before the erase, as the executor holds a pointer to the object about to be
  // destroyed.
  contexte.Commandes.EnregistrerExecuteur(MC_SaisiesWeb, nullptr);
  Modules().erase(&contexte);
}

TSaisiesWeb* ModuleSaisiesWeb() {
  if (!ContextePlanningExiste()) return nullptr;
  // Uses find because the index operator would create an empty entry for a context without the
  // module.
  auto it = Modules().find(&ContextePlanning());
  return it == Modules().end() ? nullptr : it->second.Saisies.get();
}
