/*
 * Turns the server profiles of the users base into rows of texts, hints and shading, and checks
 * each edit before ordering it from the controller. Rows are indices into a list of profile
 * numbers sorted by name. Nearly everything passes through Profil, which checks the index and
 * makes that profile the base's current record, while Ouvreur does the same for the user who
 * opened the list. Edits copy the current record, change the copy and hand it to Envoyer, which
 * rebuilds the rows. Refusals that deserve a message go through Refuser.
 */
#include "app/admin/ListeProfilsServeur.h"

#include <algorithm>
#include <cstring>

#include "app/admin/OrdreParNom.h"
#include "database/TableXi.h"
#include "database/translation/Dictionnaire.h"
#include "kernel/system/Dialogues.h"
#include "network/users/BaseUtilisateurs.h"
#include "network/users/ClientBaseUtilisateurs.h"
#include "planning/base/ContextePlanning.h"
#include "platform/net/SocketTcp.h"
#include "platform/rtl/Format.h"

namespace {

String T(const char* cle) { return TraduireCle(cle); }

// Cuts after the last slash or backslash: "C:\data\plan.dat" gives "plan.dat", and a name with
// neither comes back whole.
String SansDossier(const String& chemin) {
  const std::size_t p = chemin.find_last_of("\\/");
  return p == String::npos ? chemin : chemin.substr(p + 1);
}

String SansBlancs(String texte) {
  texte.erase(std::remove(texte.begin(), texte.end(), ' '), texte.end());
  return texte;
}

}  // namespace

TModeleListeProfilsServeur::TModeleListeProfilsServeur(TBaseUtilisateurs& base, TClientBaseUtilisateurs& client,
                                                       bool modeService)
    : base_(base), client_(client), modeService_(modeService) {
  // The opening user's number is kept because later lookups move the users table; 0 means nobody,
  // and then Ouvreur fails and no right is granted.
  if (XiNumeroCourant(base_.TableUtilisateurs()) != 0) ouvreur_ = base_.UtilisateurCourant().Numero;
  Actualiser();
}

void TModeleListeProfilsServeur::Actualiser() {
  lignes_ = NumerosParNom<TypeProfilServeur>([&](const auto& r) { return base_.ParcourirProfilsServeurs(r); });
}

// More than a test: on success the row's profile is the current record, which callers read through
// ProfilCourant straight after. The bounds check comes first, so a creation row (-1) never reaches
// the list.
bool TModeleListeProfilsServeur::Profil(std::int32_t ligne) {
  return ligne >= 0 && ligne < Lignes() && base_.ChercherProfilServeur(lignes_[std::size_t(ligne)]);
}

// Also makes the opening user current again, so the rights tests on the current user must follow
// this call.
bool TModeleListeProfilsServeur::Ouvreur() { return ouvreur_ != 0 && base_.ChercherUtilisateur(ouvreur_); }

bool TModeleListeProfilsServeur::AdminDuProfil(std::int32_t profil) {
  return Ouvreur() && base_.UtilisateurAdminDuProfil(profil);
}

TModeleListeProfilsServeur::TEtat TModeleListeProfilsServeur::EtatProfil(std::int32_t ligne) {
  if (!Profil(ligne)) return TEtat::NonCharge;
  const TypeProfilServeur& p = base_.ProfilCourant();
  // In service wins over loaded when both flags are set. An unknown row also reads as not loaded,
  // so callers that must tell the two apart call Profil themselves.
  return p.BaseEnService ? TEtat::EnService : p.PlanningCharge ? TEtat::Charge : TEtat::NonCharge;
}

bool TModeleListeProfilsServeur::ServiIci(std::int32_t ligne) const {
  return ligne >= 0 && ligne < Lignes() && lignes_[std::size_t(ligne)] == NumeroProfilServeurCourant();
}

// ProfilServeurLocal is given no profile, hence the lookup by Profil just before it.
bool TModeleListeProfilsServeur::Local(std::int32_t ligne) { return Profil(ligne) && client_.ProfilServeurLocal(); }

String TModeleListeProfilsServeur::TexteCellule(std::int32_t ligne, TColonne colonne) {
  // The state cell holds a picture name and is answered before the row check, so an unknown row
  // shows the picture of a planning not loaded.
  if (colonne == Etat) {
    switch (EtatProfil(ligne)) {
      case TEtat::EnService:
        return "PlanningPublie";
      case TEtat::Charge:
        return "PlanningCharge";
      case TEtat::NonCharge:
        return "PlanningNonCharge";
    }
  }
  if (!Profil(ligne)) return String();
  // A copy, not a reference, so that the lookups made below for the administrators cannot change
  // the profile being described.
  const TypeProfilServeur p = base_.ProfilCourant();
  switch (colonne) {
    case Nom:
      return p.Nom.Chaine();
    case Base:
      return SansDossier(p.FichierBase.Chaine());
    case Machine: {
      // The address is read as four bytes from index 1, printed in dotted form after the host
      // name; a zero first byte means no machine and an empty cell.
      if (p.Machine[1] == 0) return String();
      std::uint8_t o[4];
      std::memcpy(o, &p.Machine[1], 4);
      return Format("%s (%d.%d.%d.%d)", {p.NomHote.Chaine(), std::int64_t(o[0]), std::int64_t(o[1]), std::int64_t(o[2]),
                                         std::int64_t(o[3])});
    }
    case Administrateurs: {
      std::vector<std::int32_t> utilisateurs;
      // Numbers are collected before any rights test, since ChercherUtilisateur would move the
      // users table during the walk. The supervisor is left out of the cell.
      base_.ParcourirUtilisateurs([&](const TypeUtilisateur& u) {
        if (u.Code.Vue() != kCodeSuperviseur) utilisateurs.push_back(u.Numero);
        return false;
      });
      // Sorted by user number, so the codes keep a steady order whatever the order of the walk:
      // users 7 and 3, both administrators, show 3's code first, then a comma and 7's.
      std::sort(utilisateurs.begin(), utilisateurs.end());
      String texte;
      for (std::int32_t numero : utilisateurs)
        if (base_.ChercherUtilisateur(numero) && base_.UtilisateurAdminDuProfil(p.Numero))
          texte += (texte.empty() ? "" : ", ") + base_.UtilisateurCourant().Code.Chaine();
      return texte;
    }
    case Port:
      return p.Port.Chaine();
    default:
      return String();
  }
}

String TModeleListeProfilsServeur::Bulle(std::int32_t ligne, TColonne colonne) {
  switch (colonne) {
    case Etat: {
      const TEtat etat = EtatProfil(ligne);
      String texte = T(etat == TEtat::EnService ? "ListeProfilsServeurEslPrincipalPlanningChargeEtBaseEnService"
                       : etat == TEtat::Charge  ? "ListeProfilsServeurEslPrincipalPlanningArrete"
                                                : "ListeProfilsServeurEslPrincipalPlanningNonCharge");
      if (ServiIci(ligne)) texte += " " + T("ListeProfilsServeurEslPrincipalPlanningSurCeServeur");
      return texte;
    }
    // The cell shows only the file name, so the hint gives the whole path.
    case Base:
      return Profil(ligne) ? base_.ProfilCourant().FichierBase.Chaine() : String();
    default:
      return TexteCellule(ligne, colonne);
  }
}

bool TModeleListeProfilsServeur::Ombree(std::int32_t ligne, TColonne colonne) {
  if (!Profil(ligne)) return false;
  const std::int32_t numero = base_.ProfilCourant().Numero;
  // A known user without rights on the profile sees its whole row shaded; otherwise the state
  // alone decides below.
  if (Ouvreur() && !base_.UtilisateurEstSuperviseur() && !base_.UtilisateurAdminDuProfil(numero)) return true;
  switch (EtatProfil(ligne)) {
    case TEtat::EnService:
      return colonne != Administrateurs;
    // Name and port stay unshaded on a loaded planning, in step with SaisirNom and SaisirPort,
    // which refuse only one in service.
    case TEtat::Charge:
      return colonne != Nom && colonne != Administrateurs && colonne != Port;
    case TEtat::NonCharge:
      return colonne == Base || colonne == Machine;
  }
  return false;
}

// Answers false whatever the box returns, so a caller can show the reason and refuse in one return
// statement.
bool TModeleListeProfilsServeur::Refuser(const String& texte, const char* cleTitre) {
  AfficherMessage(true, texte, cleTitre ? T(cleTitre) : String(), GenreMessageInformation2, BoutonOk);
  return false;
}

bool TModeleListeProfilsServeur::PasAdministrateur(const char* cle) {
  const String code = Ouvreur() ? base_.UtilisateurCourant().Code.Chaine() : String();
  return Refuser(T("ListeProfilsServeurLUtilisateur") + " " + code + " " + T(cle));
}

bool TModeleListeProfilsServeur::CreationPermise() {
  // Creation has no profile to test rights on, so it asks for the supervisor or a potential
  // administrator, where ModificationPermise asks for an administrator of that very profile.
  if (Ouvreur() && (base_.UtilisateurEstSuperviseur() || base_.UtilisateurAdministrateurPotentiel())) return true;
  return PasAdministrateur("ListeProfilsServeurNetUserUtilisateurNEstPasAdministrateur");
}

bool TModeleListeProfilsServeur::ModificationPermise(std::int32_t ligne, TColonne colonne) {
  // The state column and unknown rows are refused without a box; only a lack of rights is
  // explained.
  if (colonne == Etat || !Profil(ligne)) return false;
  if (AdminDuProfil(lignes_[std::size_t(ligne)])) return true;
  return PasAdministrateur("ListeProfilsServeurNEstPasAdministrateurDuServeur");
}

bool TModeleListeProfilsServeur::SuppressionPermise(std::int32_t ligne) {
  // An unknown row passes this test as not loaded, but ModificationPermise then refuses it.
  if (EtatProfil(ligne) != TEtat::NonCharge) return false;
  return ModificationPermise(ligne, Nom);
}

bool TModeleListeProfilsServeur::Envoyer(const TypeProfilServeur& profil) {
  // The whole record is sent, so callers start from a copy of the current one to keep the fields
  // they don't change. The rows are rebuilt even when the order did not go.
  const bool envoye = client_.ModifierProfilServeur(profil);
  Actualiser();
  return envoye;
}

bool TModeleListeProfilsServeur::SaisirNom(std::int32_t ligne, const String& saisi) {
  const bool creation = ligne == kLigneCreation;
  // A creation has no row to look up; a rename needs a known profile whose base is not in service.
  if (!creation && (!Profil(ligne) || base_.ProfilCourant().BaseEnService)) return false;
  const String nom = Trim(saisi);
  // Counted after trimming: 32 is accepted, while 33 or an empty name is refused without a box.
  if (nom.empty() || nom.size() > 32) return false;
  // The name goes into a shortcut's command line: no quote may close its
  // argument, and no control character may split it.
  for (unsigned char c : nom)
    if (c == '"' || c < 0x20 || c == 0x7F) return Refuser(T("ListeProfilsServeurNomCaractereInterdit"));
  // A creation passes 0 to the duplicate check, having no number yet; a rename passes its own.
  const std::int32_t numero = creation ? 0 : lignes_[std::size_t(ligne)];
  if (NomPrisParUnAutre<TypeProfilServeur>([&](const auto& r) { return base_.ParcourirProfilsServeurs(r); }, numero, nom))
    return Refuser(T("ListeProfilsServeurEslEditionProfilsServeurNomDejaUtilise"));
  if (!creation) {
    // Looked up again because the walk over the profiles for the duplicate check comes between
    // this and the first lookup.
    if (!base_.ChercherProfilServeur(numero)) return false;
    TypeProfilServeur p = base_.ProfilCourant();
    p.Nom = nom;
    return Envoyer(p);
  }
  TypeProfilServeur p;
  InitialiserProfilServeur(p);
  p.Nom = nom;
  // The search for a free port is given 49500 as its starting value, and the result is stored as
  // text.
  p.Port = std::to_string(client_.ChercherPortTcpLibre(kPortParDefaut));
  // The assignment below needs the new profile's number, so it is ordered only if the base can
  // already find the profile by name. The answer is then that of the assignment order.
  bool envoye = client_.CreerProfilServeur(p);
  // Its creator administers it, unless the supervisor, who administers all.
  if (envoye && base_.ChercherProfilServeurParNom(nom)) {
    const std::int32_t cree = base_.ProfilCourant().Numero;
    const std::int32_t groupe = NumeroGroupeAdministration(base_);
    if (groupe != 0 && Ouvreur() && !base_.UtilisateurEstSuperviseur())
      envoye = client_.AffecterUtilisateur(ouvreur_, groupe, cree);
  }
  Actualiser();
  return envoye;
}

bool TModeleListeProfilsServeur::SaisirPort(std::int32_t ligne, const String& saisi) {
  if (!Profil(ligne)) return false;
  if (base_.ProfilCourant().BaseEnService)
    return Refuser(T("ListeProfilsServeurPlanningEnService"), "SupEditeModificationImpossible");
  // Blanks inside the number go too, so "49 500" is read as "49500". An unresolvable port, or the
  // one the profile already has, is refused without a box.
  const String port = SansBlancs(saisi);
  if (port.empty() || port.size() > 30 || !net::ResoudrePort(port, "tcp")) return false;
  if (port == base_.ProfilCourant().Port.Chaine()) return false;
  const std::int32_t numero = lignes_[std::size_t(ligne)];
  bool pris = false;
  base_.ParcourirProfilsServeurs([&](const TypeProfilServeur& p) {
    // Assigned at each profile rather than accumulated: returning it ends the walk at the first
    // clash, so a later profile cannot overwrite the true. The profile's own record is not a
    // clash.
    pris = p.Numero != numero && p.Port.Chaine() == port;
    return pris;
  });
  if (pris) return Refuser(T("ListeProfilsServeurEslEditionProfilsServeurPortTCPDejaUtilise"));
  // The walk above may have moved the current record, so the profile is fetched again before it is
  // copied.
  if (!base_.ChercherProfilServeur(numero)) return false;
  TypeProfilServeur p = base_.ProfilCourant();
  p.Port = port;
  return Envoyer(p);
}

bool TModeleListeProfilsServeur::ChargerPlanning(std::int32_t ligne) {
  if (!Profil(ligne)) return false;
  // Tested before the state, since a planning served here would otherwise be reported as loaded by
  // another server.
  if (ServiIci(ligne))
    return Refuser(T("ListeProfilsServeurPlanningEnCours"), "ListeProfilsServeurChargementImpossible");
  if (EtatProfil(ligne) != TEtat::NonCharge)
    return Refuser(T("ListeProfilsServeurPlanningDejaChargeParAutreServeur"),
                   "ListeProfilsServeurChargementImpossible");
  if (!Local(ligne))
    return Refuser(T("ListeProfilsServeurCePlanningNEstPasAssocieAuPosteLocal"),
                   "ListeProfilsServeurImpossibleChargerCePlanning");
  // Without a handler set by the window nothing can be opened. True means the handler was called,
  // not that the planning loaded.
  if (!OuvrirPlanning) return false;
  OuvrirPlanning(lignes_[std::size_t(ligne)]);
  return true;
}

bool TModeleListeProfilsServeur::DetacherMachine(std::int32_t ligne) {
  if (!Profil(ligne)) return false;
  if (EtatProfil(ligne) != TEtat::NonCharge)
    return Refuser(T("ListeProfilsServeurPlanningCharge"), "SupEditeModificationImpossible");
  const String explication = T("ListeProfilsServeurEslPrincipalExplicationsPosteAssocie");
  // No host means nothing to detach: the explanation is shown alone, without the question.
  if (base_.ProfilCourant().NomHote.Vide())
    return Refuser(explication, "ListeProfilsServeurEslPrincipalImpossibleModiferPoste");
  if (AfficherMessage(true, explication + " " + T("ListeProfilsServeurEslPrincipalVoulezVousSupprimer"),
                      T("ListeProfilsServeurEslPrincipalImpossibleModiferPoste"), GenreMessageConfirmation,
                      BoutonOui | BoutonNon) != mrOui)
    return false;
  // The lookup is repeated once the question is answered, so the copy below is taken from this
  // row's record as it stands then, and not at all if the row has gone.
  if (!Profil(ligne)) return false;
  TypeProfilServeur p = base_.ProfilCourant();
  p.NomHote = String();
  // Clearing the bytes along with the host name is what empties the machine cell, which
  // TexteCellule decides on the first address byte.
  std::memset(p.Machine, 0, sizeof p.Machine);
  return Envoyer(p);
}

std::unique_ptr<TModeleChoixAdministrateurs> TModeleListeProfilsServeur::ChoixAdministrateurs(std::int32_t ligne) {
  if (!Profil(ligne)) return nullptr;
  return std::make_unique<TModeleChoixAdministrateurs>(base_, client_, lignes_[std::size_t(ligne)]);
}

bool TModeleListeProfilsServeur::Supprimer(std::int32_t ligne) {
  if (!Profil(ligne)) return false;
  if (EtatProfil(ligne) != TEtat::NonCharge) return Refuser(T("ListeProfilsServeurImpossibleSupprimerProfilUtilise"));
  if (AfficherMessage(true, T("ListeProfilsServeurConfirmezSuppressionDuServeurSelectionne"), String(),
                      GenreMessageConfirmation, BoutonOui | BoutonNon) != mrOui)
    return false;
  // SupprimerProfilServeur takes no argument, so this lookup after the question both confirms the
  // row and designates the profile to delete.
  if (!Profil(ligne)) return false;
  const bool envoye = client_.SupprimerProfilServeur();
  // Emptied before the rows are rebuilt, because the selection holds row indices; it also turns
  // off the shortcut and deletion buttons.
  Selectionner({});
  Actualiser();
  return envoye;
}

void TModeleListeProfilsServeur::Selectionner(const std::vector<std::int32_t>& lignes) {
  selection_.clear();
  for (std::int32_t l : lignes)
    if (l >= 0 && l < Lignes()) selection_.push_back(l);
  // Both are off unless exactly one known row is selected, so several rows or none can be neither
  // deleted nor given a shortcut from the buttons.
  raccourciActif_ = suppressionActive_ = false;
  if (selection_.size() != 1 || !Profil(selection_[0])) return;
  const std::int32_t ligne = selection_[0];
  raccourciActif_ = !modeService_ && Local(ligne);
  // Same conditions as SuppressionPermise, but through AdminDuProfil, which shows no box when a
  // row is merely selected.
  suppressionActive_ = AdminDuProfil(lignes_[std::size_t(ligne)]) && EtatProfil(ligne) == TEtat::NonCharge;
}

bool TModeleListeProfilsServeur::CreerRaccourci() {
  // Works on the first row selected, and Profil checks it again in case the list has shortened
  // since.
  if (selection_.empty() || !Profil(selection_[0])) return false;
  return client_.CreerRaccourciProfilServeur(lignes_[std::size_t(selection_[0])]);
}
