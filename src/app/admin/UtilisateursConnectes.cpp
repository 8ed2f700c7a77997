/*
 * Keeps a snapshot of the server's client table, turns it into cell texts, and acts on the rows
 * chosen in it. Actualiser copies the clients under the table's lock; texts, eligibility and
 * actions then work on those copies, so they show the state of the last refresh. Row numbers hold
 * only until the next refresh, while the connection number identifies a client across refreshes
 * and in the orders to the server. Looking up a client's user moves the shared base's current
 * record.
 */
#include "app/admin/UtilisateursConnectes.h"

#include <arpa/inet.h>

#include <cmath>
#include <mutex>

#include "database/translation/Dictionnaire.h"
#include "kernel/system/Dialogues.h"
#include "kernel/texts/ConversionsTexte.h"
#include "network/sessions/SvServeur.h"
#include "network/transport/CommunicationTcpServeur.h"
#include "network/transport/LimitationDemandeDePresence.h"
#include "network/users/ArticlesUtilisateurs.h"
#include "network/users/BaseUtilisateurs.h"

namespace {

// Relies on the numeric order of the login states: a value below kEtatLoginConnecte counts as
// identified.
bool Identifie(const TypeClient& c) { return c.EtatLogin < kEtatLoginConnecte; }
bool Invite(const TypeClient& c) { return c.CodeUtilisateur.Vue() == kCodeInvite; }

// The port is stored in network byte order, hence ntohs. A known host name is preferred; without
// one the IPv4 address is written out, with no spaces around the colon.
String Poste(const TypeClient& c) {
  const std::uint16_t port = ntohs(c.Adresse.sin_port);
  if (!c.NomHote.Chaine().empty()) return c.NomHote.Chaine() + " : " + std::to_string(port);
  char texte[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &c.Adresse.sin_addr, texte, sizeof texte);
  return String(texte) + ":" + std::to_string(port);
}

// The user of the client's code, made current; False when none.
bool Utilisateur(const TypeClient& client, TBaseUtilisateurs& base) {
  // An empty code is refused before the lookup, so the base is not searched for it.
  return !client.CodeUtilisateur.Vue().empty() && base.ChercherUtilisateurParCode(client.CodeUtilisateur.Chaine());
}

String ImageDuGenre(const TypeClient& client) {
  switch (client.GenreProcess) {
    case GP_ServeurHttp:
      return "IdentificationApplicationNet";
    case GP_ServiceWeb:
      return "IdentificationApplicationServiceWeb";
    default:
      return "IdentificationApplicationClient";
  }
}

}  // namespace

TModeleUtilisateursConnectes::TModeleUtilisateursConnectes(TSvServeur& serveur, TBaseUtilisateurs& base)
    : serveur_(serveur), base_(base) {
  Actualiser();
}

// Rows can shift between two readings, so the selection is first turned into connection numbers,
// then rebuilt as rows. If row 2 was selected and the client of row 0 has left, the same client is
// selected again as row 1. Without a table, both rows and selection end up empty.
void TModeleUtilisateursConnectes::Actualiser() {
  std::set<std::int32_t> choisis;
  for (std::int32_t ligne : selection_) choisis.insert(lignes_[std::size_t(ligne)].IdentConnexion);
  lignes_.clear();
  selection_.clear();
  TypeTableXi table = serveur_.TableClients();
  if (!table) return;
  std::lock_guard<std::mutex> verrou(VerrouTableClients());
  ParcourirClients(table, [&](std::uint32_t, const TypeClient& client) {
    // The size before push_back is the index the client is about to get, so this test must come
    // before the addition.
    if (choisis.count(client.IdentConnexion)) selection_.insert(std::int32_t(lignes_.size()));
    lignes_.push_back(client);
  });
}


String TModeleUtilisateursConnectes::ImageGenre(std::int32_t ligne) const { return ImageDuGenre(Client(ligne)); }

String TModeleUtilisateursConnectes::TexteCellule(const TypeClient& c, std::int32_t colonne, TBaseUtilisateurs& base,
                                                  TDateTime maintenant) {
  switch (colonne) {
    case 1:
      return ImageDuGenre(c);
    case 2:
      return Poste(c);
    case 3:
      // A dash marks a client not identified or without a code; the guest gets an empty cell
      // instead.
      if (!Identifie(c) || c.CodeUtilisateur.Vue().empty()) return "-";
      return Invite(c) ? String() : c.CodeUtilisateur.Chaine();
    case 4:
      if (!Identifie(c)) return "-";
      if (Invite(c)) return TraduireCle("SupConstVardello.net3");
      // The name must be read straight after the lookup, which positions the base on that user.
      return Utilisateur(c, base) ? base.UtilisateurCourant().Nom.Chaine() : String("-");
    case 5:
      if (!Identifie(c)) return TraduireCle("EcrUtilisateursConnectesChoixBase");
      if (Invite(c)) return TraduireCle("VrServeurPrincipalNouveauCnxServeurHttp");
      return StatutConnectionEnChaine(c.EtatLogin);
    case 6:
      return std::to_string(c.IdentConnexion);
    case 7: {
      if (!Identifie(c)) return "-";
      // An identified client whose status is neither modification nor consultation gets an empty
      // cell, not a dash.
      if (c.EtatLogin != AutoriseModif && c.EtatLogin != AutoriseConsult) return String();
      // Dates count in days, so the difference is a number of days; a connection time later than
      // maintenant gives 0. With 2.25, the text starts with 2 and the plural word, and 0.25 goes
      // to the time text; below one day only the time appears.
      const double duree = std::max(0.0, maintenant - c.HeureConnexion);
      const double jours = std::floor(duree);
      String texte;
      if (jours >= 2)
        texte = std::to_string(std::int64_t(jours)) + " " + TraduireCle("SupConstJours") + " ";
      else if (jours == 1)
        texte = "1 " + TraduireCle("SupConstJour") + " ";
      return texte + TexteHeureLongue(duree - jours);
    }
    default:
      return String();
  }
}

String TModeleUtilisateursConnectes::Bulle(std::int32_t ligne) const {
  return Utilisateur(Client(ligne), base_) ? base_.UtilisateurCourant().Nom.Chaine() : String();
}

// Rows out of range are dropped, which lets the other methods index lignes_ from selection_
// unchecked.
void TModeleUtilisateursConnectes::Selectionner(const std::set<std::int32_t>& lignes) {
  selection_.clear();
  for (std::int32_t ligne : lignes)
    if (ligne >= 0 && ligne < Lignes()) selection_.insert(ligne);
}

// The user lookup comes last, so the base moves only when the other tests pass. On True, the
// base's current user is the client's, and DeconnecterLigne counts on it.
bool TModeleUtilisateursConnectes::Eligible(const TypeClient& c, TBaseUtilisateurs& base) {
  return Identifie(c) && (c.EtatLogin == AutoriseModif || c.EtatLogin == AutoriseConsult) && !Invite(c) &&
         Utilisateur(c, base);
}

std::int32_t TModeleUtilisateursConnectes::DeconnecterSelection() {
  if (AfficherMessage(true, TraduireCle("EcrUtilisateursConnectesVoulezVous"),
                      TraduireCle("EcrUtilisateurDeconnexionUtilisateurs"), GenreMessageConfirmation,
                      BoutonOui | BoutonNon) != mrOui)
    return 0;
  std::int32_t n = 0;
  for (std::int32_t ligne : selection_)
    if (Eligible(ligne)) {
      serveur_.DeconnecterClient(Client(ligne).IdentConnexion, MDA_DeconnexionParAdministrateur);
      ++n;
    }
  // Refreshing has to wait for the end of the loop, since it clears both the selection being
  // walked and the rows it points to.
  Actualiser();
  return n;
}

bool TModeleUtilisateursConnectes::DeconnecterLigne(std::int32_t ligne) {
  if (ligne < 0 || ligne >= Lignes() || !Eligible(ligne)) return false;
  // Eligible has just made this user current; the name is copied before the dialog opens.
  const String nom = base_.UtilisateurCourant().Nom.Chaine();
  const bool oui = AfficherMessage(true, TraduireCle("SupConstVoulez-vous_vraiment_déconnecter_lutili6"_cp) + " '" +
                                             nom + "' ?",
                                   TraduireCle("EcrUtilisateurDeconnexionUtilisateurs"), GenreMessageConfirmation,
                                   BoutonOui | BoutonNon) == mrOui;
  if (oui) serveur_.DeconnecterClient(Client(ligne).IdentConnexion, MDA_DeconnexionParAdministrateur);
  Actualiser();
  return oui;
}

std::int32_t TModeleUtilisateursConnectes::EnvoyerMessage(const String& texte) {
  // The limit applies to size(): 255 passes, 256 sends nothing and answers 0.
  if (texte.size() > kLongueurMessage) return 0;
  std::int32_t n = 0;
  for (std::int32_t ligne : selection_)
    if (Eligible(ligne)) {
      serveur_.EnvoyerMessageClient(Client(ligne).IdentConnexion, 0, 0, texte);
      ++n;
    }
  return n;
}
