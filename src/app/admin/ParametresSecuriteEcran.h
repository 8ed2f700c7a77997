#pragma once
// What the security settings screen shows and changes, without the screen:
// the level, how the controlled addresses are managed, the filtering of the
// web applications, the address ranges of each list and the five rules
// between kinds of peers. Every change is applied at once: the whole text is
// built again and handed to the process's security settings, which check it,
// apply it and save it as the rules file; then the connection recording is
// set to the pace of the new level. There is no validation button.
//
// The screen's lists are the ranges of one kind each, in kind order then in
// the order they were entered; a range is entered in two steps (from, then
// to) in a list's creation row, and the same range is never held twice.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/rtl/Chaine.h"

class TClassParametreSecuriteClientServeur;

class TModeleParametreSecurite {
 public:
  struct TPlage {
    String De;
    String A;
    std::int32_t Genre = 0;
    std::int32_t SecondGenre = 1;
  };
  // A rule check box: the pair of kinds it writes when checked.
  struct TRegle {
    std::int32_t Genre;
    std::int32_t GenreApplication;
  };
  // In the order the text writes them: servers with the web front end,
  // servers with desktop clients, servers with the web service, the web
  // front end with desktop clients, the web service with desktop clients.
  static const std::array<TRegle, 5> kRegles;
  // The lists of the screen by kind: privileged, controlled (forbidden or
  // allowed), web front end, servers (the box that holds it is hidden), web
  // service.
  static constexpr std::size_t kLongueurAdresse = 15;

  // `apresApplication` runs after every change was applied (the main window
  // sets its connection-recording timer there). The screen starts from the
  // text in force.
  TModeleParametreSecurite(TClassParametreSecuriteClientServeur& parametres, std::function<void()> apresApplication);

  // Reads a settings text into the screen, applying nothing. A text that does
  // not begin with "version 1.0" leaves level 3, no range and no rule;
  // entries of unknown names are skipped.
  void Charger(const String& texte);

  std::int32_t Niveau() const { return niveau_; }
  bool ParInterdiction() const { return parInterdiction_; }
  // The check box of the visible filtering group.
  bool Filtrage() const { return filtrage_; }
  bool Regle(std::size_t i) const { return regles_[i]; }

  // Each applies the change, then runs the after-application routine.
  void ChangerNiveau(std::int32_t niveau);
  void ChoisirParInterdiction(bool parInterdiction);
  void CocherFiltrage(bool coche);
  void CocherRegle(std::size_t i, bool coche);

  // The creation row of a list: the from address, then the to address. An
  // address that is not a valid IPv4 address shows a box, clears the pending
  // address and answers False. A valid to address completes the range of the
  // list's kind, added unless held already, and applies the change.
  bool SaisirDebut(const String& texte);
  bool SaisirFin(std::int32_t genre, const String& texte);
  const String& AdresseDebutSaisie() const { return debutSaisi_; }
  // The text of the creation row: the pending from address, else the prompt.
  String TexteLigneCreation() const;
  // The range on that row (0 is the first range) of the list of that kind.
  void SupprimerPlage(std::int32_t genre, std::size_t ligne);

  // The ranges of a kind, in the order of the screen.
  std::vector<TPlage> Plages(std::int32_t genre) const;
  // Its row count: the ranges and the two fixed rows.
  std::int32_t LignesListe(std::int32_t genre) const;
  // The kind of the controlled list: forbidden by prohibition, else allowed.
  std::int32_t GenreListeControlee() const;
  // The filtering lists and the rule check boxes are enabled.
  bool FiltrageActif() const { return filtrage_; }
  // The colour of a list's addresses (0x00BBGGRR).
  std::uint32_t CouleurAdresses(std::int32_t genre) const;

  // The texts that describe the level.
  String TitreNiveau() const;
  String TexteProtection() const;
  String TexteJournalisation() const;
  String TexteLimitation() const;

  // The whole settings text as the screen writes it.
  String Texte() const;

 private:
  void Appliquer();

  TClassParametreSecuriteClientServeur& parametres_;
  std::function<void()> apresApplication_;
  std::int32_t niveau_ = 3;
  bool parInterdiction_ = true;
  bool filtrage_ = false;
  std::array<bool, 5> regles_{};
  // In entry order; the screen orders them by kind.
  std::vector<TPlage> plages_;
  String debutSaisi_;
};
