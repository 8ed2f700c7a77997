#pragma once
// What the connected-users window shows and does, without the window: one row
// per client of the data server's table in connection-number order, the
// texts of its cells, and the two actions on the selected rows: disconnect
// them (after one confirmation) and send them a text. Only a client that has
// logged in with a modification or consultation status and whose code names
// a user of the users base can be disconnected or sent a text: the web front
// ends' guest connection cannot.
#include <cstdint>
#include <set>
#include <vector>

#include "network/transport/TableClients.h"
#include "platform/rtl/Chaine.h"

class TSvServeur;
class TBaseUtilisateurs;

class TModeleUtilisateursConnectes {
 public:
  // The longest text sent to clients.
  static constexpr std::size_t kLongueurMessage = 255;

  TModeleUtilisateursConnectes(TSvServeur& serveur, TBaseUtilisateurs& base);

  // Reads the client table again; the selection keeps the clients still
  // there.
  void Actualiser();
  std::int32_t Lignes() const { return std::int32_t(lignes_.size()); }
  const TypeClient& Client(std::int32_t ligne) const { return lignes_[std::size_t(ligne)]; }

  // The cell texts by column (1 to 7; column 1 is a picture: its resource
  // name), as of `maintenant`.
  String TexteCellule(std::int32_t ligne, std::int32_t colonne, TDateTime maintenant) const {
    return TexteCellule(Client(ligne), colonne, base_, maintenant);
  }
  static String TexteCellule(const TypeClient& client, std::int32_t colonne, TBaseUtilisateurs& base,
                             TDateTime maintenant);
  String ImageGenre(std::int32_t ligne) const;
  // The hint of a row: its user's name.
  String Bulle(std::int32_t ligne) const;

  void Selectionner(const std::set<std::int32_t>& lignes);
  const std::set<std::int32_t>& Selection() const { return selection_; }
  // Both action buttons.
  bool ActionsActives() const { return !selection_.empty(); }
  // Whether the row's client may be disconnected or sent a text.
  bool Eligible(std::int32_t ligne) const { return Eligible(Client(ligne), base_); }
  static bool Eligible(const TypeClient& client, TBaseUtilisateurs& base);

  // The selected rows' clients disconnected after one confirmation (cause:
  // disconnected by the administrator); answers how many.
  std::int32_t DeconnecterSelection();
  // One row, after its own confirmation naming the user.
  bool DeconnecterLigne(std::int32_t ligne);
  // The text to every eligible selected row; a text longer than 255
  // characters is refused whole. Answers how many were sent it.
  std::int32_t EnvoyerMessage(const String& texte);

 private:

  TSvServeur& serveur_;
  TBaseUtilisateurs& base_;
  std::vector<TypeClient> lignes_;  // copies: they own nothing
  std::set<std::int32_t> selection_;
};
