#pragma once
// What the security summary shows, without the screen: the client addresses
// the data server's watch has seen (last contact, address, black-listed,
// suspensions) and the times of the last presence-request floods, read once
// from the security settings and again on each refresh, and the reminder of
// the level in force when the summary was made.
#include <cstdint>
#include <vector>

#include "platform/loop/Horloge.h"
#include "platform/rtl/Chaine.h"

class TClassParametreSecuriteClientServeur;

class TModelePanneauControleSecurite {
 public:
  struct TAdresse {
    TDateTime Heure = 0;
    std::int32_t Octets[4] = {0, 0, 0, 0};
    bool BlackListee = false;
    std::int32_t Suspensions = 0;
  };
  // The orders of the address list: by last contact (most recent first), by
  // address, black-listed first, most suspensions first.
  enum class TTri : std::int32_t { Heure = 1, Adresse = 2, Etat = 3, Suspensions = 4 };

  explicit TModelePanneauControleSecurite(const TClassParametreSecuriteClientServeur& parametres);

  // Reads both lists again from the settings; the level stays the one read at
  // creation.
  void Rafraichir();

  std::int32_t NiveauAffiche() const { return niveau_; }
  String TexteRappelNiveau() const;
  String TexteDernieresConnexions() const;

  // The sort column by its name; any other name sorts by the time, whose
  // column then becomes the sort column. Answers the column in force.
  String TrierPar(const String& colonne);
  TTri Tri() const { return tri_; }

  // In the order of the screen.
  std::vector<TAdresse> Adresses() const;
  std::vector<TDateTime> Saturations() const;
  // Rows of each list: the records and the header row.
  std::int32_t LignesAdresses() const { return std::int32_t(adresses_.size()) + 1; }
  std::int32_t LignesSaturations() const { return std::int32_t(saturations_.size()) + 1; }

  // The cell texts of an address row, by column name; the state column shows
  // "S" on red for a black-listed address, the suspensions only when not 0.
  static String TexteCellule(const TAdresse& adresse, const String& colonne);
  // Date and time of a saturation row, by column name.
  static String TexteSaturation(TDateTime date, const String& colonne);

 private:
  const TClassParametreSecuriteClientServeur& parametres_;
  std::int32_t niveau_ = 3;
  TTri tri_ = TTri::Heure;
  std::vector<TAdresse> adresses_;  // in the order read
  std::vector<TDateTime> saturations_;
};
