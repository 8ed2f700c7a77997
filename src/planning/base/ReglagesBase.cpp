/*
 * Changes the base-wide settings held in the planning context and tells the connected clients of
 * the result. A client request enters through the executor that InstallerReglagesBase registers
 * for its module, passes ReglageAutorise, is decoded by the bounded reader and reaches a setter.
 * Server code may call the setters directly. TReglagesBase holds only a reference to the context,
 * so an instance is made for one request and all of them work on the same parameters. Some setters
 * call others, and the inner request is then sent before the outer one. The setters do not write
 * the parameters file: the executors do so after them.
 */
#include "planning/base/ReglagesBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "kernel/parameters/Resultat.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetGlobales.h"
#include "kernel/values/DomaineHebdomadaire.h"
#include "network/users/BaseUtilisateurs.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/Journal.h"
#include "planning/base/LecteurParametres.h"
#include "planning/base/TablesBase.h"
#include "planning/base/VieBase.h"
#include "platform/loop/Horloge.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

using Octets = std::vector<std::uint8_t>;

// The four bytes go out low byte first whatever the machine's own order: 936 (0x3A8) becomes A8 03
// 00 00.
Octets OctetsDe(std::int32_t valeur) {
  Octets o(4);
  EcrirePetitBoutiste<std::int32_t>(o.data(), valeur);
  return o;
}

// The bits of the double are copied into an integer of the same size, because the byte order is
// applied to integers and a pointer cast would break the aliasing rules. The value itself is not
// rounded: 1.0, whose bits are 0x3FF0000000000000, ends with the bytes F0 3F.
Octets OctetsDeDate(double valeur) {
  Octets o(8);
  std::uint64_t bits;
  std::memcpy(&bits, &valeur, 8);
  EcrirePetitBoutiste<std::uint64_t>(o.data(), bits);
  return o;
}

// A short string of 255 as a 256-byte image: length byte, characters, zeros.
Octets OctetsDeChaine(std::string_view texte) {
  // The image keeps its full size for a short text as well, so the receiver can count on 256
  // bytes. A longer text is cut at 255, the most the length byte can say. An empty view may have a
  // null data pointer, hence the test before the copy.
  Octets o(256, 0);
  const std::size_t n = std::min<std::size_t>(texte.size(), 255);
  o[0] = std::uint8_t(n);
  if (n) std::memcpy(o.data() + 1, texte.data(), n);
  return o;
}

// A setting travels either in `valeur` or in `octets`, and the calls here leave the other at 0 or
// empty. The executor of the same code must read it from the same place.
bool Diffuser(std::uint32_t code, std::uint32_t valeur, const Octets& octets, bool forcer = false) {
  return DiffuserRequete(code, valeur, octets, forcer);
}

// The records are sent forced, but not while base 0 is being read.
bool ForcerEnregistrement() {
  // Without a base 0 the answer is also true: only a base that exists and is being read holds the
  // forcing back.
  TNetBase* base = ObtenirNetBase(0);
  return !(base && base->EtatActif(EB_Lecture));
}

bool Separateur(char c) { return c == '/' || c == '\\'; }

}  // namespace

// Works in two passes. The text is checked first, part by part, then the file system resolves
// links and the result is compared with the root. For the root /srv/base, "saves\day" gives
// /srv/base/saves/day, while "saves/../day" is refused although it would stay inside.
String CheminSousRacine(const String& racine, std::string_view relatif) {
  namespace fs = std::filesystem;
  // With no root set there is nothing to confine a name to, so every name is refused.
  if (racine.empty() || relatif.empty()) return {};
  // Absolute in either form the clients may write: "/x", "\x", "C:...".
  if (Separateur(relatif.front()) || relatif.find(':') != std::string_view::npos) return {};
  String normal(relatif);
  std::size_t debut = 0;
  // The index runs one past the end so that the last part is tested like those closed by a
  // separator. Both kinds of separator become '/', since a backslash would otherwise be an
  // ordinary character in a name on some platforms. Only a part equal to ".." is refused: "a..b"
  // passes.
  for (std::size_t i = 0; i <= normal.size(); ++i) {
    if (i < normal.size() && !Separateur(normal[i])) continue;
    if (normal.compare(debut, i - debut, "..") == 0 && i - debut == 2) return {};
    if (i < normal.size()) normal[i] = '/';
    debut = i + 1;
  }
  std::error_code erreur;
  // weakly_canonical resolves the part of a path that exists and keeps the rest, so a folder still
  // to be created is accepted. The root is resolved too: if it were itself reached through a link,
  // the comparison below would find nothing in common.
  const fs::path base = fs::weakly_canonical(fs::path(racine), erreur);
  if (erreur) return {};
  const fs::path chemin = fs::weakly_canonical(base / normal, erreur);
  if (erreur) return {};
  // Symbolic links resolved: the path must still lie under the root.
  const fs::path dessous = chemin.lexically_relative(base);
  if (dessous.empty() || *dessous.begin() == "..") return {};
  return chemin.string();
}

// The unique_ptr takes the error the control file returns and frees it at the end of the
// statement. Without a base 0 nothing is written.
void EnregistrerParametresBase() {
  if (TNetBase* base = ObtenirNetBase(0)) std::unique_ptr<TErreur>(base->Controle().EnregistrerParametres());
}

// A reference to the live parameters, even from a const method: what a setter assigns through it
// is seen at once by everyone who uses the context.
TParametresBase& TReglagesBase::P() const { return contexte_.Parametres; }

bool ReglageAutorise(std::uint32_t code) {
  if (!ChangementDemandeParClient()) return true;
  // The defaults are the strict side. A code added to module 0x01 asks for an administrator until
  // it is listed here, and so does the whole of module 0x02.
  switch (NumeroModuleCommande(code)) {
    case MC_DemiPension:
    case MC_LibelleHeure:
      return DroitsUtilisateurConnecte()[DF_ModifierCours] != 0;
    case MC_Parametres:
      switch (code) {
        case 0x80010001:  // the locked weeks
        case 0x80010301:  // the spacings of classes and teachers
        case 0x80010302:
        case 0x80010304:  // grouping around half-board
          return DroitsUtilisateurConnecte()[DF_ModifierCours] != 0;
        default:
          return EstAdministrateur();
      }
    default:
      return EstAdministrateur();
  }
}

// An unchanged folder passes before any right is looked at. A setter that replaces a whole record
// can thus change its other fields while the folder stays as it is, even when that folder is a
// full path that CheminSousRacine would refuse. An empty new name is refused, as CheminSousRacine
// answers empty for it.
bool TReglagesBase::DossierAccepte(std::string_view ancien, std::string_view nouveau) const {
  if (ancien == nouveau) return true;
  return ::EstAdministrateur() && !CheminSousRacine(P().RacineDossiers, nouveau).empty();
}

// The application comes first when the context has one; otherwise the session of base 0 is begun
// directly. With neither, the setting is still changed and sent, but no session begins.
void TReglagesBase::DebuterSessionDeTravail() const {
  if (contexte_.Application)
    contexte_.Application->DebuterSessionDeTravail();
  else if (TNetBase* base = ObtenirNetBase(0))
    base->Session().Debuter();
}

// --- module 0x01

bool TReglagesBase::ModifierDomaineVerrouillage(const TypeDomaineVerrouillage& domaine) {
  if (domaine == P().DomaineVerrouillage) return false;
  TCommandeEnCours enCours(0x80010001);
  P().DomaineVerrouillage = domaine;
  P().Modifie = true;
  Diffuser(0x80010001, 0, Octets(domaine.begin(), domaine.end()));
  return true;
}

bool TReglagesBase::VerrouillerSemainesPassees() {
  // The current week itself stays open. In week 11 the count is 10; in week 1 it is 0 and nothing
  // is locked. The limit of 53 also keeps the index below inside the seven bytes of the set, as 53
  // / 8 is 6.
  const int semaines = std::min(TMethodesCalendrier::NumeroSemaine(false, Now(), P().PremiereDate) - 1, 53);
  if (semaines <= 0) return false;
  TypeDomaineVerrouillage domaine = P().DomaineVerrouillage;
  // Week n is bit n % 8 of byte n / 8, so week 10 is bit 2 of byte 1. The bits are added to a
  // copy: weeks locked by hand, later ones included, stay locked, and the setter can still see
  // whether anything changed.
  for (int semaine = 1; semaine <= semaines; ++semaine)
    domaine[std::size_t(semaine / 8)] |= std::uint8_t(1u << (semaine % 8));
  return ModifierDomaineVerrouillage(domaine);
}

bool TReglagesBase::CloturerSemainesEcoulees() {
  return P().ClotureAutomatique && VerrouillerSemainesPassees();
}

bool TReglagesBase::ModifierPremiereDate(double date) {
  // No number, or a year off the scale, would reach the week counts as an
  // integer conversion that cannot be made.
  if (!PremiereDateValide(date) || DatesEgales(date, P().PremiereDate)) return false;
  // This code stays pushed while the setter below pushes 0x80010001 above it. Clients receive the
  // emptied set of locked weeks first, if there was one to empty, and the new date last.
  TCommandeEnCours enCours(0x80010000);
  // Stored before the steps that follow, because DerniereDate is asked of these same parameters
  // for the end of the new year.
  P().PremiereDate = date;
  P().Modifie = true;
  // The locked weeks count from the first date: they no longer hold.
  ModifierDomaineVerrouillage({});
  // Holidays are whole days: those of the base's new year are kept.
  if (contexte_.SupprimerJoursFeriesHorsDates)
    contexte_.SupprimerJoursFeriesHorsDates(std::trunc(date), std::trunc(P().DerniereDate()));
  Diffuser(0x80010000, 0, OctetsDeDate(date));
  return true;
}

bool TReglagesBase::ModifierNomEtablissement(std::string_view nom) {
  // The name is put into its stored form first, and that form is what is compared, kept and sent.
  // A text that differs from the current name only in what the short string does not hold is no
  // change.
  TShortString<255> nouveau{};
  nouveau.Affecter(nom);
  if (nouveau.Vue() == P().NomEtablissement.Vue()) return false;
  TCommandeEnCours enCours(0x80010002);
  P().NomEtablissement = nouveau;
  DebuterSessionDeTravail();
  Diffuser(0x80010002, 0, OctetsDeChaine(nouveau.Vue()));
  return true;
}

bool TReglagesBase::ModifierApportProfesseurAnnuel(bool valeur) {
  if (valeur == P().ApportProfesseurAnnuel) return false;
  TCommandeEnCours enCours(0x80010200);
  P().ApportProfesseurAnnuel = valeur;
  // The default contribution follows the new unit; its own setter begins
  // the work session when it changes.
  const std::int32_t apport = P().ApportProfesseurParDefaut;
  // The contribution is converted between a week and a year of 52 weeks: 18 becomes 936, and 936
  // becomes 18 again. Division drops the remainder, so 100 a year becomes 1 a week. A contribution
  // of 0 stays 0, and its setter then sends nothing.
  ModifierEntier(0x80010201, valeur ? apport * 52 : apport / 52);
  Diffuser(0x80010200, 0, Octets{std::uint8_t(valeur ? 1 : 0)});
  return true;
}

// The code selects the field, and the comparison, the storing and the sending are then the same
// for all. An unknown code leaves before the pointer is used. A new setting needs a case here and
// one in ExecuterCommandeParametres, or clients cannot reach it.
bool TReglagesBase::ModifierEntier(std::uint32_t code, std::int32_t valeur) {
  TParametresBase& p = P();
  std::int32_t* cible = nullptr;
  switch (code) {
    case 0x80010201: cible = &p.ApportProfesseurParDefaut; break;
    case 0x80010203: cible = &p.NombreMoisProfesseurParDefaut; break;
    case 0x80010207: cible = &p.T3MinHSProfesseur; break;
    case 0x80010208: cible = &p.CycleT1Professeur; break;
    case 0x80010209: cible = &p.SeuilHSSProfesseur; break;
    case 0x8001020A: cible = &p.MaxHSSProfesseur; break;
    case 0x8001020B: cible = &p.SeuilHSAProfesseur; break;
    case 0x8001020C: cible = &p.MaxHSAProfesseur; break;
    case 0x80010300: cible = &p.PlaceDemiJournee; break;
    case 0x80010301: cible = &p.EspacementMinimumClasse; break;
    case 0x80010302: cible = &p.EspacementMinimumProfesseur; break;
    case 0x80010900: cible = &p.JoursConservationJournal; break;
    default: return false;
  }
  if (*cible == valeur) return false;
  TCommandeEnCours enCours(code);
  *cible = valeur;
  DebuterSessionDeTravail();
  // The place settings travel in the request value.
  if (code >= 0x80010300 && code <= 0x80010302)
    Diffuser(code, std::uint32_t(valeur), {});
  else
    Diffuser(code, 0, OctetsDe(valeur));
  return true;
}

bool TReglagesBase::ModifierBooleen(std::uint32_t code, bool valeur) {
  TParametresBase& p = P();
  bool* cible = nullptr;
  bool propre = true;  // a field of the parameters object: its modified flag
  // The first four codes begin the work session of the base when they change; the other five mark
  // the parameters as modified. A new Boolean has to be put on the right side, as one of the two
  // marks is made, not both.
  switch (code) {
    case 0x80010304: cible = &p.RegroupementAutourDP; propre = false; break;
    case 0x80010500: cible = &p.GestionParEleves; propre = false; break;
    case 0x80010600: cible = &p.GestionEffectif; propre = false; break;
    case 0x80010800: cible = &p.ConserverTrace; propre = false; break;
    case 0x80010401: cible = &p.OptionFichierRacineHTML; break;
    case 0x80010700: cible = &p.ClotureAutomatique; break;
    case 0x80010B00: cible = &p.LienSelonAutresClasses; break;
    case 0x80010D00: cible = &p.ActivationModulesEtCursus; break;
    case 0x80010E00: cible = &p.ActivationCFA; break;
    default: return false;
  }
  if (*cible == valeur) return false;
  TCommandeEnCours enCours(code);
  *cible = valeur;
  if (propre)
    p.Modifie = true;
  else
    DebuterSessionDeTravail();
  // The journal switched on starts with the day's file at once.
  if (code == 0x80010800 && valeur) OuvrirJournal();
  // The CFA's sub-families (and, with their layer, its families) in an open
  // base; a base being read brings its own.
  if (code == 0x80010E00 && ApplicationBase().FichierBase().Charge) {
    TNetBase* base = ObtenirNetBase(0);
    if (base && !base->EtatActif(EB_Lecture)) {
      if (contexte_.CreerFamillesParDefaut) contexte_.CreerFamillesParDefaut();
      if (contexte_.Modules[GT_SousFamilles]) contexte_.Modules[GT_SousFamilles]->CreerParDefaut();
    }
  }
  // The field is already stored, so the calculation sees the new value. The argument is true in
  // one case: 0x80010500 going from true to false. Switching it on, or any change of 0x80010600,
  // passes false.
  if ((code == 0x80010500 || code == 0x80010600) && contexte_.RecalculerRessourcesClasses)
    contexte_.RecalculerRessourcesClasses(code == 0x80010500 && !valeur);
  Diffuser(code, 0, Octets{std::uint8_t(valeur ? 1 : 0)});
  return true;
}

bool TReglagesBase::ModifierFichierRacineHTML(std::string_view nom) {
  if (nom == P().FichierRacineHTML) return false;
  if (!DossierAccepte(P().FichierRacineHTML, nom)) return false;
  TCommandeEnCours enCours(0x80010400);
  P().FichierRacineHTML = String(nom);
  P().Modifie = true;
  Diffuser(0x80010400, 0, OctetsDeChaine(nom));
  return true;
}

// Adds the folder check to RemettreParametresSauvegarde, which stores what it is given. A request
// must come through here, because a full path is accepted by the other one.
bool TReglagesBase::ModifierParametresSauvegarde(const TypeParametresSauvegarde& valeur) {
  if (valeur.Egal(P().Sauvegarde)) return false;
  if (!DossierAccepte(P().Sauvegarde.Repertoire.Vue(), valeur.Repertoire.Vue())) return false;
  return RemettreParametresSauvegarde(valeur);
}

bool TReglagesBase::RemettreParametresSauvegarde(const TypeParametresSauvegarde& valeur) {
  // Tested again because this method is also an entry of its own. Setting the same values twice
  // neither replans the timers nor sends a request.
  if (valeur.Egal(P().Sauvegarde)) return false;
  TCommandeEnCours enCours(0x80010F00);
  P().Sauvegarde = valeur;
  P().Modifie = true;
  // The timers follow at once, an earlier time included.
  ApplicationBase().PlanifierSauvegardesEtExport();
  Diffuser(0x80010F00, 0, valeur.Ecrire(), ForcerEnregistrement());
  return true;
}

bool TReglagesBase::ModifierParametresArchivage(const TypeParametresArchivage& valeur) {
  if (valeur.Egal(P().Archivage)) return false;
  // At least one archive has to be kept. The test stands in both methods, so the server's form
  // cannot store 0 either.
  if (valeur.NombreArchives < 1) return false;
  if (!DossierAccepte(P().Archivage.Repertoire.Vue(), valeur.Repertoire.Vue())) return false;
  return RemettreParametresArchivage(valeur);
}

bool TReglagesBase::RemettreParametresArchivage(const TypeParametresArchivage& valeur) {
  if (valeur.Egal(P().Archivage) || valeur.NombreArchives < 1) return false;
  TCommandeEnCours enCours(0x80010F01);
  P().Archivage = valeur;
  P().Modifie = true;
  // The timers follow at once, an earlier time included.
  ApplicationBase().PlanifierSauvegardesEtExport();
  Diffuser(0x80010F01, 0, valeur.Ecrire(), ForcerEnregistrement());
  return true;
}

bool TReglagesBase::ModifierParametresExportAuto(const TypeParametresExportAutoQuellar& valeur) {
  if (valeur.Egal(P().ExportAuto)) return false;
  // Here a single method serves all callers, so the folder check applies to the server's own
  // changes too.
  if (!DossierAccepte(P().ExportAuto.Repertoire.Vue(), valeur.Repertoire.Vue())) return false;
  TCommandeEnCours enCours(0x80010C00);
  P().ExportAuto = valeur;
  P().Modifie = true;
  ApplicationBase().PlanifierSauvegardesEtExport();
  Diffuser(0x80010C00, 0, valeur.Ecrire(), ForcerEnregistrement());
  return true;
}

// An action and not a value: there is nothing to compare and no request is sent. The code is
// pushed only for the time of the purge.
bool TReglagesBase::SupprimerJournauxInutiles() {
  TCommandeEnCours enCours(0x80010A00);
  PurgerJournaux();
  return true;
}

bool TReglagesBase::ExecuterCommandeParametres(std::uint32_t code, std::uint32_t valeur, std::uint32_t taille,
                                               const std::uint8_t* parametre) {
  // A refusal for lack of rights leaves here, before the parameters file is written. Any other
  // outcome goes through the write at the end, a request that could not be read included.
  if (!ReglageAutorise(code)) return false;
  TLecteurParametres lecteur(taille, parametre);
  // False stands for a short request, a refused value and an unchanged value alike. In each case
  // below, && keeps the setter from running on a parameter that was not read.
  bool resultat = false;
  switch (code) {
    case 0x80010000: {
      double date = 0;
      resultat = lecteur.Reel(date) && ModifierPremiereDate(date);
      break;
    }
    case 0x80010001: {
      std::span<const std::uint8_t> octets;
      TypeDomaineVerrouillage domaine{};
      // Seven bytes, one bit for each week: week 53 is in the last one. They are copied only once
      // the reader has them all, so a short request leaves the locked weeks alone.
      if (lecteur.Octets(7, octets)) {
        std::copy(octets.begin(), octets.end(), domaine.begin());
        resultat = ModifierDomaineVerrouillage(domaine);
      }
      break;
    }
    case 0x80010002: {
      std::string_view nom;
      resultat = lecteur.ChaineCourte(nom) && ModifierNomEtablissement(nom);
      break;
    }
    case 0x80010200: {
      std::uint8_t octet = 0;
      resultat = lecteur.Octet(octet) && ModifierApportProfesseurAnnuel(octet != 0);
      break;
    }
    case 0x80010201: case 0x80010203: case 0x80010207: case 0x80010208: case 0x80010209:
    case 0x8001020A: case 0x8001020B: case 0x8001020C: case 0x80010900: {
      std::int32_t entier = 0;
      resultat = lecteur.Entier(entier) && ModifierEntier(code, entier);
      break;
    }
    case 0x80010300: case 0x80010301: case 0x80010302:
      resultat = ModifierEntier(code, std::int32_t(valeur));
      break;
    case 0x80010304: case 0x80010500: case 0x80010600: case 0x80010800: case 0x80010401:
    case 0x80010700: case 0x80010B00: case 0x80010D00: case 0x80010E00: {
      std::uint8_t octet = 0;
      resultat = lecteur.Octet(octet) && ModifierBooleen(code, octet != 0);
      break;
    }
    case 0x80010400: {
      std::string_view nom;
      resultat = lecteur.ChaineCourte(nom) && ModifierFichierRacineHTML(nom);
      break;
    }
    case 0x80010A00:
      resultat = SupprimerJournauxInutiles();
      break;
    case 0x80010C00: {
      std::span<const std::uint8_t> octets;
      // The reader's success is what makes first<kTaille>() valid, since taking more than a span
      // holds is undefined. The order of the two operands therefore matters, here and for the two
      // records below.
      resultat = lecteur.Octets(TypeParametresExportAutoQuellar::kTaille, octets) &&
                 ModifierParametresExportAuto(TypeParametresExportAutoQuellar::Lire(
                     octets.first<TypeParametresExportAutoQuellar::kTaille>()));
      break;
    }
    case 0x80010F00: {
      std::span<const std::uint8_t> octets;
      resultat = lecteur.Octets(TypeParametresSauvegarde::kTaille, octets) &&
                 ModifierParametresSauvegarde(TypeParametresSauvegarde::Lire(
                     octets.first<TypeParametresSauvegarde::kTaille>()));
      break;
    }
    case 0x80010F01: {
      std::span<const std::uint8_t> octets;
      resultat = lecteur.Octets(TypeParametresArchivage::kTaille, octets) &&
                 ModifierParametresArchivage(TypeParametresArchivage::Lire(
                     octets.first<TypeParametresArchivage::kTaille>()));
      break;
    }
    default:
      break;
  }
  EnregistrerParametresBase();
  return resultat;
}

// --- module 0x02

bool TReglagesBase::ModifierJoursOuvres(std::uint8_t jours) {
  if (jours == P().JoursOuvres.Jours()) return false;
  // The days are tried on a separate set, so that a refusal leaves the current one untouched. The
  // same trial set then gives the number of days for the grid.
  TJoursOuvres essai;
  essai.Definir(jours);
  if (essai.NombreJoursOuvres() == 0) return false;
  TCommandeEnCours enCours(0x80020000);
  P().JoursOuvres.Definir(jours);
  P().JoursOuvres.Modifie = true;
  // Every value derived from the days of the grid follows.
  contexte_.Grille.NombreJours = essai.NombreJoursOuvres();
  contexte_.Grille.Recalculer();
  Diffuser(0x80020000, 0, Octets{jours});
  return true;
}

bool TReglagesBase::ExecuterCommandeJoursOuvres(std::uint32_t code, std::uint32_t, std::uint32_t taille,
                                                const std::uint8_t* parametre) {
  if (!ReglageAutorise(code)) return false;
  bool resultat = false;
  if (code == 0x80020000) {
    TLecteurParametres lecteur(taille, parametre);
    std::uint8_t jours = 0;
    if (lecteur.Octet(jours)) ModifierJoursOuvres(jours);
    // Tells whether the request could be read, not whether the days changed: the current days sent
    // again, or a set without a weekday, answer true. A code other than 0x80020000 answers false.
    resultat = !lecteur.Echec();
  }
  EnregistrerParametresBase();
  return resultat;
}

// --- module 0x03

bool TReglagesBase::ModifierDemiPension(std::uint32_t code, std::uint32_t valeur) {
  TDemiPension& d = P().DemiPension;
  switch (code) {
    case 0x80030000:
    case 0x80030004: {
      const auto octet = std::uint8_t(valeur);
      if (code == 0x80030000 ? (octet != 0) == d.Activation : octet == d.GenresRessources) return false;
      TCommandeEnCours enCours(code);
      if (code == 0x80030000) {
        d.Activation = octet != 0;
      } else {
        d.GenresRessources = octet;
        d.Activation = octet != 0;
      }
      DebuterSessionDeTravail();
      Diffuser(code, 0, Octets{std::uint8_t(code == 0x80030000 ? (octet != 0 ? 1 : 0) : octet)});
      return true;
    }
    case 0x80030001:
    case 0x80030002:
    case 0x80030003: {
      // A reference to one of the three numbers, so that they share the steps below. They are sent
      // in the request value, where the executor expects them.
      std::uint32_t& cible = code == 0x80030001 ? d.Debut : code == 0x80030002 ? d.Fin : d.DureeService;
      if (cible == valeur) return false;
      TCommandeEnCours enCours(code);
      cible = valeur;
      DebuterSessionDeTravail();
      Diffuser(code, valeur, {});
      return true;
    }
    default:
      return false;
  }
}

bool TReglagesBase::ExecuterCommandeDemiPension(std::uint32_t code, std::uint32_t valeur, std::uint32_t taille,
                                                const std::uint8_t* parametre) {
  if (code < 0x80030000 || code > 0x80030004 || !ReglageAutorise(code)) return false;
  // For these two codes the value comes from the parameter bytes and replaces the one in the
  // request. The three others keep the request value, and their bytes are not looked at.
  if (code == 0x80030000 || code == 0x80030004) {
    TLecteurParametres lecteur(taille, parametre);
    std::uint8_t octet = 0;
    if (!lecteur.Octet(octet)) return false;
    valeur = octet;
  }
  if (ModifierDemiPension(code, valeur)) EnregistrerParametresBase();
  // True means the request was understood, even if the value was already the current one. The file
  // is written only after a real change.
  return true;
}

// --- module 0x04

bool TReglagesBase::ModifierLibelleHeure(std::int32_t ligne, std::int32_t place, std::string_view libelle) {
  // The last place is included: a day of 10 places has labels 0 to 10, one more than its places.
  // The size of the table is a second limit, for a grid with more places than it has entries.
  if (ligne < 0 || ligne > 1 || place < 0 || place > contexte_.Grille.PlacesParJour ||
      place >= kEntreesLibellesHeures)
    return false;
  TShortString<6> nouveau{};
  nouveau.Affecter(libelle);
  TLibelleHeure& entree = P().LibellesHeures[std::size_t(ligne)][std::size_t(place)];
  if (entree.Libelle.Vue() == nouveau.Vue()) return false;
  TCommandeEnCours enCours(0x80040000);
  entree.Libelle = nouveau;
  DebuterSessionDeTravail();
  // The layout the executor reads: the row in byte 0, three bytes of padding, the place in bytes 4
  // to 7, then a short string with its length in byte 8. Six characters at most end at byte 14,
  // inside the 16.
  Octets octets(16, 0);
  octets[0] = std::uint8_t(ligne);
  EcrirePetitBoutiste<std::int32_t>(octets.data() + 4, place);
  octets[8] = std::uint8_t(nouveau.Vue().size());
  std::memcpy(octets.data() + 9, nouveau.Vue().data(), nouveau.Vue().size());
  Diffuser(0x80040000, 0, octets);
  return true;
}

bool TReglagesBase::ModifierVisibiliteLibelleHeure(std::uint32_t code, std::int32_t ligne, std::int32_t place,
                                                   bool visible) {
  if (ligne < 0 || ligne > 1 || place < 0 || place > contexte_.Grille.PlacesParJour ||
      place >= kEntreesLibellesHeures)
    return false;
  TLibelleHeure& entree = P().LibellesHeures[std::size_t(ligne)][std::size_t(place)];
  std::uint8_t& cible = code == 0x80040001 ? entree.VisibleEcran : entree.VisibleImpression;
  // Brought to 0 or 1 before the comparison, as the field is a byte and not a bool.
  const std::uint8_t nouveau = visible ? 1 : 0;
  if (cible == nouveau) return false;
  TCommandeEnCours enCours(code);
  cible = nouveau;
  DebuterSessionDeTravail();
  // Same start as for the label, with the flag in byte 8 and three zero bytes after it.
  Octets octets(12, 0);
  octets[0] = std::uint8_t(ligne);
  EcrirePetitBoutiste<std::int32_t>(octets.data() + 4, place);
  octets[8] = nouveau;
  Diffuser(code, 0, octets);
  return true;
}

bool TReglagesBase::ExecuterCommandeLibelleHeure(std::uint32_t code, std::uint32_t, std::uint32_t taille,
                                                 const std::uint8_t* parametre) {
  if (code < 0x80040000 || code > 0x80040002 || !ReglageAutorise(code)) return false;
  TLecteurParametres lecteur(taille, parametre);
  std::uint8_t ligne = 0;
  std::span<const std::uint8_t> inutilises;
  std::int32_t place = 0;
  // The three bytes between the row and the place are read only to move past them; without that,
  // the place would be taken from the padding.
  if (!lecteur.Octet(ligne) || !lecteur.Octets(3, inutilises) || !lecteur.Entier(place)) return false;
  // A row or a place outside the labels of a day is refused, not ignored.
  if (ligne > 1 || place < 0 || place > std::min(contexte_.Grille.PlacesParJour, kEntreesLibellesHeures - 1))
    return false;
  bool modifie = false;
  if (code == 0x80040000) {
    std::string_view libelle;
    if (!lecteur.ChaineCourte(libelle)) return false;
    modifie = ModifierLibelleHeure(ligne, place, libelle);
  } else {
    std::uint8_t visible = 0;
    if (!lecteur.Octet(visible)) return false;
    modifie = ModifierVisibiliteLibelleHeure(code, ligne, place, visible != 0);
  }
  if (modifie) EnregistrerParametresBase();
  return true;
}

bool TReglagesBase::ModifierGrille(std::int32_t heuresParJour, std::int32_t placesParHeure) {
  return ChangerGrille(contexte_, heuresParJour, placesParHeure);
}

void InstallerReglagesBase(TContextePlanning& contexte) {
  // The lambdas keep this pointer and build a TReglagesBase at each call. The context must
  // therefore outlive its dispatcher's executors and the step added below.
  TContextePlanning* c = &contexte;
  contexte.Commandes.EnregistrerExecuteur(MC_Parametres, [c](std::uint32_t code, std::uint32_t valeur,
                                                             std::uint32_t taille, const std::uint8_t* parametre) {
    return TReglagesBase(*c).ExecuterCommandeParametres(code, valeur, taille, parametre);
  });
  contexte.Commandes.EnregistrerExecuteurJoursOuvres(
      [c](std::uint32_t code, std::uint32_t valeur, std::uint32_t taille, const std::uint8_t* parametre) {
        return TReglagesBase(*c).ExecuterCommandeJoursOuvres(code, valeur, taille, parametre);
      });
  contexte.Commandes.EnregistrerExecuteur(MC_DemiPension, [c](std::uint32_t code, std::uint32_t valeur,
                                                              std::uint32_t taille, const std::uint8_t* parametre) {
    return TReglagesBase(*c).ExecuterCommandeDemiPension(code, valeur, taille, parametre);
  });
  contexte.Commandes.EnregistrerExecuteur(MC_LibelleHeure, [c](std::uint32_t code, std::uint32_t valeur,
                                                               std::uint32_t taille, const std::uint8_t* parametre) {
    return TReglagesBase(*c).ExecuterCommandeLibelleHeure(code, valeur, taille, parametre);
  });
  // A base read with the automatic closing on locks the weeks gone by.
  contexte.EtapesApresLecture.emplace(21, [c] {
    TReglagesBase(*c).CloturerSemainesEcoulees();
  });
}
