/*
 * Handles sets of weeks held as seven-byte images, writes them as runs, bits or French date
 * ranges, and does the calendar arithmetic behind those dates. Widening and date output both work
 * on a copy of the set: IntervalleSuivant finds its lowest run without removing it, so the caller
 * must take that run out before asking for the next. Dates go through a day count from 1970-01-01,
 * which serves both the formatting and the ISO week numbers.
 */
#include "kernel/values/DomaineHebdomadaire.h"
#include "kernel/values/TexteEnsemble.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel/values/Arithmetique.h"

TypeDomaineHebdomadaire TypeDomaineHebdomadaire::Tous() {
  TypeDomaineHebdomadaire d{};
  for (int w = 1; w <= 52; ++w) d.Inclure(w);
  return d;
}

// A week outside 1 to 52 is dropped silently and a repeated one changes nothing, so the set can
// hold fewer weeks than the list.
TypeDomaineHebdomadaire TypeDomaineHebdomadaire::De(std::initializer_list<int> semaines) {
  TypeDomaineHebdomadaire d{};
  for (int w : semaines) d.Inclure(w);
  return d;
}

bool TypeDomaineHebdomadaire::EstVide() const {
  for (auto o : Octets)
    if (o) return false;
  return true;
}

// The raw images are compared, so a differing bit outside weeks 1 to 52 makes two sets unequal.
bool operator==(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b) {
  return std::memcmp(a.Octets, b.Octets, 7) == 0;
}

TypeDomaineHebdomadaire TypeDomaineHebdomadaire::Moins(const TypeDomaineHebdomadaire& autre) const {
  TypeDomaineHebdomadaire d = *this;
  for (int k = 0; k < 7; ++k) d.Octets[k] &= std::uint8_t(~autre.Octets[k]);
  return d;
}

int TMethodesDomaine::PremiereSemaine(const TypeDomaineHebdomadaire& d) {
  for (int w = 1; w <= 52; ++w)
    if (d.Contient(w)) return w;
  return 0;
}

int TMethodesDomaine::DerniereSemaine(const TypeDomaineHebdomadaire& d) {
  for (int w = 52; w >= 1; --w)
    if (d.Contient(w)) return w;
  return 0;
}

int TMethodesDomaine::NombreSemaines(const TypeDomaineHebdomadaire& d) {
  return TMethodesMathematique::NombreDeBits(d.Octets, 7);
}

int TMethodesDomaine::Comparer(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b) {
  // With {3, 10} as a and {3, 12} as b, the descent stops at week 12, which only b holds, and
  // answers 1.
  for (int w = 52; w >= 1; --w) {
    bool dansA = a.Contient(w);
    bool dansB = b.Contient(w);
    if (dansA != dansB) return dansB ? 1 : -1;
  }
  return 0;
}

TypeDomaineHebdomadaire TMethodesDomaine::PremieresSemaines(const TypeDomaineHebdomadaire& d, int n) {
  TypeDomaineHebdomadaire r{};
  // A set with fewer than n weeks comes back whole, and n at 0 or below gives an empty set.
  for (int w = 1; w <= 52 && n > 0; ++w) {
    if (d.Contient(w)) {
      r.Inclure(w);
      --n;
    }
  }
  return r;
}

bool TMethodesDomaine::IntervalleSuivant(const TypeDomaineHebdomadaire& d, int& premiere, int& derniere) {
  premiere = PremiereSemaine(d);
  derniere = premiere;
  if (premiere == 0) return false;
  while (derniere < 52 && d.Contient(derniere + 1)) ++derniere;
  // The run starts at the first week, so it is the whole set exactly when it also ends at the last
  // one: for {2, 3, 7} the run is 2 to 3, the last week is 7, and the answer is false.
  return derniere == DerniereSemaine(d);
}

void TMethodesDomaine::RetirerSemaines(int premiere, int derniere, TypeDomaineHebdomadaire& d) {
  for (int w = premiere; w <= derniere; ++w) d.Exclure(w);
}

bool TMethodesDomaine::Elargir(int avant, int apres, const TypeDomaineHebdomadaire& source,
                               TypeDomaineHebdomadaire& resultat) {
  // An image read from outside may carry bits 0 and 53 to 55: they are not
  // weeks and take no part. A negative width widens nothing on its side, and
  // no width reaches past the year.
  TypeDomaineHebdomadaire semaines{};
  // The loop below depends on this filtering: EstVide sees every bit, and a stray one would never
  // be taken out of the working copy.
  for (int w = 1; w <= 52; ++w)
    if (source.Contient(w)) semaines.Inclure(w);
  // Bounding the widths also keeps l + apres from overflowing.
  avant = std::clamp(avant, 0, 52);
  apres = std::clamp(apres, 0, 52);
  // The source has been copied by now, so source and resultat may be the same object.
  resultat = TypeDomaineHebdomadaire{};
  TypeDomaineHebdomadaire travail = semaines;
  bool dernier = false;
  while (!dernier && !travail.EstVide()) {
    int f = 0;
    int l = 0;
    dernier = IntervalleSuivant(travail, f, l);
    // A run from 2 to 4 with avant at 3 and apres at 2 becomes 1 to 6: the start stops at week 1
    // instead of reaching -1.
    int debut = avant < f ? f - avant : 1;
    int fin = std::min(l + apres, 52);
    if (debut >= fin) {
      resultat.Inclure(debut);
    } else {
      for (int w = debut; w <= fin; ++w) resultat.Inclure(w);
    }
    travail = travail.Moins(resultat);
  }
  return !(resultat == semaines);
}

String TMethodesDomaine::DomaineEnChaine(std::span<const std::uint8_t> ensemble, int h) {
  auto membre = [&](int e) {
    // The size is tested before the byte is read, so h may exceed the image: elements past its end
    // are absent.
    return std::size_t(e / 8) < ensemble.size() && e < 256 && ((ensemble[std::size_t(e / 8)] >> (e % 8)) & 1);
  };
  return EnsembleEnTexte(1, h, membre, [](int e) { return IntToStr(e); });
}

String TMethodesDomaine::DomaineEnBits(const TypeDomaineHebdomadaire& d) {
  String texte(52, '0');
  for (int w = 1; w <= 52; ++w)
    if (d.Contient(w)) texte[std::size_t(w - 1)] = '1';
  return texte;
}

// ---------------------------------------------------------------------------
// Dates

namespace {

// Days from 1970-01-01 to a civil date, and back (proleptic Gregorian).
std::int64_t JoursDepuisCivil(std::int64_t a, int m, int j) {
  // Years are counted from March, with January and February belonging to the year before, so that
  // a leap day falls at the end of its year and shifts no month.
  a -= m <= 2;
  // Integer division truncates towards zero, so a negative year is lowered first: year -1 belongs
  // to era -1, not 0. An era is 400 years, or 146097 days.
  std::int64_t ere = (a >= 0 ? a : a - 399) / 400;
  std::int64_t ae = a - ere * 400;
  // The formula gives the days before a month counted from March: 0 for March, 31 for April, 61
  // for May.
  std::int64_t ja = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + j - 1;
  std::int64_t je = ae * 365 + ae / 4 - ae / 100 + ja;
  return ere * 146097 + je - 719468;
}

void CivilDepuisJours(std::int64_t z, int& a, int& m, int& j) {
  z += 719468;
  std::int64_t ere = (z >= 0 ? z : z - 146096) / 146097;
  std::int64_t je = z - ere * 146097;
  // Leap days are taken out before dividing by 365. Without the last term, day 146096, the 29
  // February that closes an era, would fall in year 400 instead of 399.
  std::int64_t ae = (je - je / 1460 + je / 36524 - je / 146096) / 365;
  std::int64_t y = ae + ere * 400;
  std::int64_t ja = je - (365 * ae + ae / 4 - ae / 100);
  std::int64_t mp = (5 * ja + 2) / 153;
  j = int(ja - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  a = int(y + (m <= 2));
}

// 1899-12-30, day 0 of a TDateTime, lies 25569 days before 1970-01-01.
constexpr std::int64_t kDecalageUnix = 25569;

// Truncates rather than rounding down, because the fraction of a TDateTime is the time of day even
// before day 0: -1.25 is day -1 at 06:00.
std::int64_t JourEntier(TDateTime d) { return std::int64_t(std::trunc(d)); }

// Sunday comes first, to match the weekday index computed in FormaterDate.
const char* const kJours[] = {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"};
const char* const kJoursCourts[] = {"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."};

// The month indexes the tables directly, so it must be 1 to 12.
String NomMois(int m, bool court) {
  static const String longs[] = {"janvier", "février"_cp, "mars",      "avril",   "mai",      "juin",
                                 "juillet", "août"_cp,    "septembre", "octobre", "novembre", "décembre"_cp};
  static const String courts[] = {"janv.", "févr."_cp, "mars", "avr.", "mai",  "juin",
                                  "juil.", "août"_cp,  "sept.", "oct.", "nov.", "déc."_cp};
  return court ? courts[m - 1] : longs[m - 1];
}

String Deux(int v) {
  String t = std::to_string(v);
  return t.size() < 2 ? "0" + t : t;
}

}  // namespace

void DecoderDate(TDateTime date, int& annee, int& mois, int& jour) {
  CivilDepuisJours(JourEntier(date) - kDecalageUnix, annee, mois, jour);
}

String FormaterDate(const String& format, TDateTime date) {
  int a, m, j;
  DecoderDate(date, a, m, j);
  std::int64_t jours = JourEntier(date) - kDecalageUnix;
  // The remainder is negative before 1970, hence the + 7: day -1 gives 10 % 7 = 3, "mercredi".
  int jourSemaine = int(((jours % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  String texte;
  for (std::size_t i = 0; i < format.size();) {
    // Setting this bit folds ASCII capitals to lower case for the tests only; a literal character
    // is copied from the format itself.
    char c = char(format[i] | 0x20);
    std::size_t n = 1;
    if (c == 'd' || c == 'm' || c == 'y') {
      while (i + n < format.size() && char(format[i + n] | 0x20) == c) ++n;
    }
    if (c == 'd') {
      texte += n == 1 ? std::to_string(j) : n == 2 ? Deux(j) : n == 3 ? kJoursCourts[jourSemaine] : kJours[jourSemaine];
    } else if (c == 'm') {
      texte += n == 1 ? std::to_string(m) : n == 2 ? Deux(m) : NomMois(m, n == 3);
    } else if (c == 'y') {
      texte += n <= 2 ? Deux(((a % 100) + 100) % 100) : std::to_string(a);
    } else {
      texte += format[i];
    }
    i += n;
  }
  return texte;
}

namespace {

// Each count is the length of a field in the format, and 0 leaves the field out. With D and M at 2
// and the others at 0, the format " dd/mm/" is trimmed and loses its last slash, giving "dd/mm".
String EcrireDateAvecComptes(TDateTime date, int J, int D, int M, int Y) {
  String separateur = M == 2 ? "/" : " ";
  String format = String(std::size_t(J), 'd') + " " + String(std::size_t(D), 'd') + separateur +
                  String(std::size_t(M), 'm') + separateur + String(std::size_t(Y), 'y');
  format = Trim(format);
  if (!format.empty() && format.back() == '/') format.pop_back();
  return Trim(FormaterDate(format, date));
}

std::size_t Compter(const String& t, std::size_t& i, char c) {
  std::size_t n = 0;
  while (i < t.size() && t[i] == c) ++i, ++n;
  return n;
}

void SauterBlancs(const String& t, std::size_t& i) {
  while (i < t.size() && t[i] == ' ') ++i;
}

// The pattern is connector words followed by runs of j, d, m and y, in that order, whose lengths
// choose the form of each field. For 3 to 14 September, "duau d mmmm" gives "du 3 au 14
// septembre"; for a single day, "le 3 septembre".
String TexteIntervalle(int f, int l, int premierJour, const String& motifBrut, int dernierJour, TDateTime date1) {
  if (f == 0 || l < f) return "?";
  bool seul = f == l && premierJour == dernierJour;
  String motif = Trim(LowerCaseAscii(motifBrut));
  // Plain pointers: the connectors are literals.
  const char* tete = "";
  const char* milieu = "";
  bool tiret = false;
  std::size_t retire = 0;
  if (motif.find("au") != String::npos) {
    if (!seul) milieu = "au";
    if (motif.find("du") != String::npos) {
      tete = seul ? "le" : "du";
      // As many leading characters are cut as the connectors have letters, so they must open the
      // pattern with nothing between them.
      retire = 4;
    } else {
      retire = 2;
    }
  } else if (motif.find("entrele") != String::npos) {
    if (seul) {
      tete = "le";
    } else {
      tete = "entre le";
      milieu = "et le";
    }
    retire = 7;
  } else if (motif.find("tiret") != String::npos) {
    tiret = true;
    if (!seul) milieu = "-";
    retire = 5;
  }
  String reste = Trim(motif.substr(std::min(retire, motif.size())));
  std::size_t i = 0;
  int J = int(Compter(reste, i, 'j'));
  SauterBlancs(reste, i);
  int D = int(Compter(reste, i, 'd'));
  SauterBlancs(reste, i);
  int M = int(Compter(reste, i, 'm'));
  SauterBlancs(reste, i);
  // With "fyy" the year appears, in two digits, only when the range runs from one year into
  // another.
  bool fyy = reste.compare(i, 3, "fyy") == 0;
  int Y = fyy ? 0 : int(Compter(reste, i, 'y'));

  // date1 is offset 0 of week 1: week 3 with offset 4 falls 18 days later.
  TDateTime debut = std::trunc(date1 + (f - 1) * 7 + premierJour);
  TDateTime fin = std::trunc(date1 + (l - 1) * 7 + dernierJour);
  String texteDebut;
  String texteFin;
  if (seul) {
    texteDebut = EcrireDateAvecComptes(debut, J, D, M, Y);
  } else {
    int ad, md, jd, af, mf, jf;
    DecoderDate(debut, ad, md, jd);
    DecoderDate(fin, af, mf, jf);
    if (fyy && Y == 0 && ad != af) Y = 2;
    // The end is written before the counts are reduced, so it keeps the month and year that the
    // start may leave out.
    texteFin = EcrireDateAvecComptes(fin, J, D, M, Y);
    if (!tiret) {
      if (Y > 0 && M > 2 && ad == af) Y = 0;
      // Only a month written as a name is left out of the start; a numeric one stays on both
      // sides, as in "du 03/09 au 14/09".
      if (M > 2 && ad == af && md == mf) M = 0;
    }
    texteDebut = EcrireDateAvecComptes(debut, J, D, M, Y);
  }
  String texte;
  if (*tete) texte += String(tete) + " ";
  texte += texteDebut;
  if (*milieu) texte += " " + String(milieu) + " ";
  texte += texteFin;
  return Trim(texte);
}

}  // namespace

String TMethodesDomaine::DomaineEnDates(const TypeDomaineHebdomadaire& d, int premierJour, const String& motif,
                                        int dernierJour, TDateTime dateSemaine1) {
  String resultat;
  TypeDomaineHebdomadaire travail = d;
  while (!travail.EstVide()) {
    int f = 0;
    int l = 0;
    IntervalleSuivant(travail, f, l);
    resultat = Trim(resultat + " " + TexteIntervalle(f, l, premierJour, motif, dernierJour, dateSemaine1));
    RetirerSemaines(f, l, travail);
  }
  return resultat;
}

// ---------------------------------------------------------------------------

int TMethodesCalendrier::NumeroSemaine(bool semaineCalendaire, TDateTime date, TDateTime debut) {
  if (semaineCalendaire) {
    std::int64_t jours = JourEntier(date) - kDecalageUnix;
    int jourIso = int(((jours % 7) + 7 + 3) % 7) + 1;  // Monday 1 ... Sunday 7
    // An ISO week belongs to the year of its Thursday. For Friday 2021-01-01 that is 2020-12-31,
    // 365 days after 1 January 2020, hence week 365 / 7 + 1 = 53.
    std::int64_t jeudi = jours - jourIso + 4;
    int a, m, j;
    CivilDepuisJours(jeudi, a, m, j);
    std::int64_t premierJanvier = JoursDepuisCivil(a, 1, 1);
    return int((jeudi - premierJanvier) / 7 + 1);
  }
  std::int64_t d = JourEntier(date) - JourEntier(debut);
  // Division truncates towards zero, so negative differences need the second form except at exact
  // multiples of 7: -1 and -7 both give week 0, and -8 gives -1.
  return d % 7 >= 0 ? int(d / 7 + 1) : int(d / 7);
}

String TMethodesChaine::CompleterADroite(const String& texte, std::size_t largeur) {
  if (texte.size() >= largeur) return texte;
  return texte + String(largeur - texte.size(), ' ');
}

void TMethodesChaine::SupprimerCaracteres(String& texte, std::string_view caracteres) {
  // One flag per byte value lets a single pass do the removal; the unsigned cast keeps characters
  // above 127 from giving a negative index.
  bool dans[256] = {};
  for (char c : caracteres) dans[std::uint8_t(c)] = true;
  std::erase_if(texte, [&](char c) { return dans[std::uint8_t(c)]; });
}
