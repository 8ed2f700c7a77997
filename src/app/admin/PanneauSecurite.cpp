/*
 * Turns the two semicolon-separated texts of the security settings into address records and flood
 * times, and gives the screen sorted copies and cell texts. Rafraichir does the reading through
 * the parsing helpers above it and leaves out what it cannot read. The stored lists stay in the
 * order read: the chosen sort is applied when Adresses is called, so changing it needs no new
 * reading.
 */
#include "app/admin/PanneauSecurite.h"

#include <algorithm>
#include <charconv>

#include "database/translation/Dictionnaire.h"
#include "network/transport/BlackListe.h"
#include "network/transport/LimitationDemandeDePresence.h"
#include "network/transport/ParametreSecuriteClientServeur.h"

namespace {

String T(const char* cle) { return TraduireCle(cle); }

// Empty pieces between separators are kept, which holds the fields of an address in their places,
// while a final separator adds none: "a;;b;" gives "a", "" and "b".
std::vector<String> Morceaux(const String& texte) {
  std::vector<String> morceaux;
  std::size_t debut = 0;
  for (std::size_t p = texte.find(';'); p != String::npos; p = texte.find(';', debut)) {
    morceaux.push_back(texte.substr(debut, p - debut));
    debut = p + 1;
  }
  if (debut < texte.size()) morceaux.push_back(texte.substr(debut));
  return morceaux;
}

// The numbers of a text split at any of the separators; False when a piece is
// not a number or the count differs.
bool Nombres(const String& texte, const char* separateurs, std::size_t attendus, int* valeurs) {
  std::size_t n = 0, debut = 0;
  while (true) {
    const std::size_t fin = std::min(texte.find_first_of(separateurs, debut), texte.size());
    // Tested before the next number is stored, so that the caller's array of `attendus` values is
    // not overrun: "1:2:3:4" with three expected stops at the fourth piece.
    if (n == attendus) return false;
    const char* d = texte.data() + debut;
    const auto r = std::from_chars(d, texte.data() + fin, valeurs[n++]);
    // The number must fill its piece: "12x" and an empty piece are both refused.
    if (r.ec != std::errc() || r.ptr != texte.data() + fin || fin == debut) return false;
    if (fin == texte.size()) return n == attendus;
    debut = fin + 1;
  }
}

// "dd/mm/yyyy hh:nn:ss", or "hh:nn:ss" alone (a time of no day), as the watch
// writes them.
bool LireDateHeure(const String& texte, TDateTime& valeur) {
  const String t = Trim(texte);
  int v[6];
  // A full date fails here because its first piece, such as "05/03/2024 12", is not a plain
  // number; it is then read with all three separators.
  if (Nombres(t, ":", 3, v)) {
    if (v[0] > 23 || v[1] > 59 || v[2] > 59) return false;
    // 30/12/1899 is day zero of a TDateTime, so the value holds the time of day alone and sorts
    // before those with a modern date.
    valeur = EncoderDateHeure(1899, 12, 30, v[0], v[1], v[2]);
    return true;
  }
  if (!Nombres(t, "/ :", 6, v)) return false;
  if (v[1] < 1 || v[1] > 12 || v[0] < 1 || v[0] > 31 || v[3] > 23 || v[4] > 59 || v[5] > 59) return false;
  // The text has the day first and the encoder takes the year first: "05/03/2024 12:30:45" fills v
  // with 5, 3, 2024, 12, 30, 45.
  valeur = EncoderDateHeure(v[2], v[1], v[0], v[3], v[4], v[5]);
  return true;
}

}  // namespace

// The level is held within 1 to 4 because the text methods use it, less one, as an index into
// tables of four. The settings are kept by reference and must outlive this model.
TModelePanneauControleSecurite::TModelePanneauControleSecurite(const TClassParametreSecuriteClientServeur& parametres)
    : parametres_(parametres), niveau_(std::clamp(parametres.NiveauSecurite, 1, 4)) {
  Rafraichir();
}

void TModelePanneauControleSecurite::Rafraichir() {
  saturations_.clear();
  adresses_.clear();
  for (const String& morceau : Morceaux(parametres_.ListeDemandesDePresence())) {
    TDateTime date;
    if (LireDateHeure(morceau, date)) saturations_.push_back(date);
  }
  // Five fields an address: flag, dotted address, time, suspensions, and a
  // count this summary does not show.
  const std::vector<String> champs = Morceaux(parametres_.ListeAdressesSurveillees());
  // An incomplete group at the end is left out: 12 pieces give two addresses and two unused
  // pieces. A `continue` below skips one whole group, so a bad address does not shift the fields
  // of the next.
  for (std::size_t i = 0; i + 5 <= champs.size(); i += 5) {
    TAdresse a;
    a.BlackListee = champs[i] == "En Black-Liste";
    // The address is checked before it is split into its four numbers.
    if (!EstAdresseIpValide(champs[i + 1]) || !LireDateHeure(champs[i + 2], a.Heure)) continue;
    DecouperAdresseIp(champs[i + 1], a.Octets);
    const String suspensions = Trim(champs[i + 3]);
    if (std::from_chars(suspensions.data(), suspensions.data() + suspensions.size(), a.Suspensions).ec != std::errc())
      continue;
    adresses_.push_back(a);
  }
}

String TModelePanneauControleSecurite::TexteRappelNiveau() const {
  static const char* const kRappels[] = {
      "EcrPanneauControleSecuriteClientServeurRappelDesactive", "EcrPanneauControleSecuriteClientServeurRappelFaible",
      "EcrPanneauControleSecuriteClientServeurRappelMoyen", "EcrPanneauControleSecuriteClientServeurRappelEleve"};
  return T(kRappels[niveau_ - 1]);
}

String TModelePanneauControleSecurite::TexteDernieresConnexions() const {
  // Levels 2 and 3 share the same title, so the table has four entries but three texts.
  static const char* const kTitres[] = {"EcrPanneauControleSecuriteClientServeurDernieresConnexion60",
                                        "EcrPanneauControleSecuriteClientServeurDernieresConnexion30",
                                        "EcrPanneauControleSecuriteClientServeurDernieresConnexion30",
                                        "EcrPanneauControleSecuriteClientServeurDernieresConnexion10"};
  return T(kTitres[niveau_ - 1]);
}

String TModelePanneauControleSecurite::TrierPar(const String& colonne) {
  static const char* const kColonnes[] = {"ColPosteconnecteHeure", "ColPosteconnecteIP", "ColPosteconnecteEtat",
                                          "ColPosteconnecteNbSusp"};
  tri_ = TTri::Heure;
  // The enumeration starts at 1 and follows the order of kColonnes, hence the +1 here and the -1
  // below: "ColPosteconnecteEtat" is at index 2 and gives TTri::Etat, 3. The two orders must be
  // changed together.
  for (int i = 0; i < 4; ++i)
    if (colonne == kColonnes[i]) tri_ = TTri(i + 1);
  return kColonnes[std::int32_t(tri_) - 1];
}

std::vector<TModelePanneauControleSecurite::TAdresse> TModelePanneauControleSecurite::Adresses() const {
  std::vector<TAdresse> liste = adresses_;
  auto cle = [](const TAdresse& a) {
    return std::uint64_t(std::uint32_t(a.Octets[0])) << 48 ^ std::uint64_t(std::uint32_t(a.Octets[1])) << 32 ^
           std::uint64_t(std::uint32_t(a.Octets[2])) << 16 ^ std::uint64_t(std::uint32_t(a.Octets[3]));
  };
  switch (tri_) {
    case TTri::Heure:
      // The sorts are stable: addresses with equal keys stay in the order read.
      std::stable_sort(liste.begin(), liste.end(),
                       [](const TAdresse& a, const TAdresse& b) { return a.Heure > b.Heure; });
      break;
    case TTri::Adresse:
      std::stable_sort(liste.begin(), liste.end(),
                       [&](const TAdresse& a, const TAdresse& b) { return cle(a) < cle(b); });
      break;
    case TTri::Etat:
      std::stable_sort(liste.begin(), liste.end(),
                       [](const TAdresse& a, const TAdresse& b) { return a.BlackListee > b.BlackListee; });
      break;
    case TTri::Suspensions:
      std::stable_sort(liste.begin(), liste.end(),
                       [](const TAdresse& a, const TAdresse& b) { return a.Suspensions > b.Suspensions; });
      break;
  }
  return liste;
}

std::vector<TDateTime> TModelePanneauControleSecurite::Saturations() const {
  std::vector<TDateTime> liste = saturations_;
  std::stable_sort(liste.begin(), liste.end(), std::greater<>());
  return liste;
}

String TModelePanneauControleSecurite::TexteCellule(const TAdresse& a, const String& colonne) {
  if (colonne == "ColPosteconnecteHeure") return TexteHeureLongue(a.Heure);
  if (colonne == "ColPosteconnecteIP")
    return std::to_string(a.Octets[0]) + "." + std::to_string(a.Octets[1]) + "." + std::to_string(a.Octets[2]) + "." +
           std::to_string(a.Octets[3]);
  if (colonne == "ColPosteconnecteEtat") return a.BlackListee ? "S" : "";
  if (colonne == "ColPosteconnecteNbSusp") return a.Suspensions != 0 ? std::to_string(a.Suspensions) : "";
  return String();
}

String TModelePanneauControleSecurite::TexteSaturation(TDateTime date, const String& colonne) {
  if (colonne == "ColSaturationDate") return TexteDateCourte(date);
  if (colonne == "ColSaturationHeure") return TexteHeureLongue(date);
  return String();
}
