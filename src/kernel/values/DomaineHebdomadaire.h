#pragma once
// Week sets of the school year (weeks 1 to 52) in their 7-byte image: week w
// is bit w mod 8 of byte w div 8. This image is what fixed-size planning
// records hold.
#include <cstdint>
#include <span>

#include "platform/rtl/Chaine.h"

#include "platform/rtl/DateHeure.h"

struct TypeDomaineHebdomadaire {
  std::uint8_t Octets[7];

  static TypeDomaineHebdomadaire Vide() { return TypeDomaineHebdomadaire{}; }
  static TypeDomaineHebdomadaire Tous();
  static TypeDomaineHebdomadaire De(std::initializer_list<int> semaines);
  // Weeks outside 1 to 52 are never members and are not stored.
  bool Contient(int semaine) const {
    return semaine >= 1 && semaine <= 52 && (Octets[semaine / 8] >> (semaine % 8)) & 1;
  }
  void Inclure(int semaine) {
    if (semaine >= 1 && semaine <= 52) Octets[semaine / 8] |= std::uint8_t(1 << (semaine % 8));
  }
  void Exclure(int semaine) {
    if (semaine >= 1 && semaine <= 52) Octets[semaine / 8] &= std::uint8_t(~(1 << (semaine % 8)));
  }
  bool EstVide() const;
  friend bool operator==(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b);
  TypeDomaineHebdomadaire Moins(const TypeDomaineHebdomadaire& autre) const;
};

class TMethodesDomaine {
 public:
  static int PremiereSemaine(const TypeDomaineHebdomadaire& d);
  static int DerniereSemaine(const TypeDomaineHebdomadaire& d);
  static int NombreSemaines(const TypeDomaineHebdomadaire& d);
  // 0 when equal; else decided by the highest week in only one of them: 1 when
  // it is in b, -1 when it is in a.
  static int Comparer(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b);
  static TypeDomaineHebdomadaire PremieresSemaines(const TypeDomaineHebdomadaire& d, int n);
  // The lowest run of consecutive weeks; answers True when that run is the
  // whole domain (0, 0 and False for an empty one).
  static bool IntervalleSuivant(const TypeDomaineHebdomadaire& d, int& premiere, int& derniere);
  static void RetirerSemaines(int premiere, int derniere, TypeDomaineHebdomadaire& d);
  // Widens every run by n weeks before and m after, within 1 to 52; answers
  // whether the result differs from the source. Bits outside weeks 1 to 52 are
  // ignored; a negative width counts as zero.
  static bool Elargir(int avant, int apres, const TypeDomaineHebdomadaire& source, TypeDomaineHebdomadaire& resultat);
  // "[1..5,7,9..10]": the runs of elements 1 to h of a set image of up to 256
  // elements (element e is bit e mod 8 of byte e div 8).
  static String DomaineEnChaine(std::span<const std::uint8_t> ensemble, int h);
  static String DomaineEnChaine(const TypeDomaineHebdomadaire& d) { return DomaineEnChaine(d.Octets, 52); }
  // 52 characters, "1" for a week of the domain, week 1 first.
  static String DomaineEnBits(const TypeDomaineHebdomadaire& d);
  // The readable text of the date ranges of the domain; days are offsets 0 to
  // 6 within a week.
  static String DomaineEnDates(const TypeDomaineHebdomadaire& d, int premierJour, const String& motif,
                               int dernierJour, TDateTime dateSemaine1);
};

class TMethodesCalendrier {
 public:
  // With the calendar week, the ISO 8601 week of the date; otherwise the 7 days
  // from the start date are week 1, the 7 days before it week 0.
  static int NumeroSemaine(bool semaineCalendaire, TDateTime date, TDateTime debut);
};

class TMethodesChaine {
 public:
  static String CompleterADroite(const String& texte, std::size_t largeur);
  // Removes every occurrence of every character of the set.
  static void SupprimerCaracteres(String& texte, std::string_view caracteres);
};

// Dates as the run-time library writes them, with the French names of days
// and months: "dddd d mmmm yyyy" gives "lundi 3 septembre 2007".
String FormaterDate(const String& format, TDateTime date);
void DecoderDate(TDateTime date, int& annee, int& mois, int& jour);
