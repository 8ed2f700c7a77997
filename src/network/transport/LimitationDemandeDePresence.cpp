/*
 * Decides datagram by datagram whether the server may handle it, and turns the recorded starts of
 * saturations into text and HTML. Autoriser works on a count, which restarts when the clock enters
 * another second, and on a saturation flag that only a later call to Autoriser clears, so Sature
 * can stay true after the delay has run out. The two listings read the starts that Autoriser
 * records, through the date helpers.
 */
#include "network/transport/LimitationDemandeDePresence.h"

VR_CLASSE_IMPL(TClassLimitationDemandeDePresence)

namespace {

String Chiffres(int n, int largeur) {
  // Fills from the right and drops the digits that do not fit: Chiffres(7, 2) gives "07",
  // Chiffres(123, 2) gives "23".
  String s(std::size_t(largeur), '0');
  for (int i = largeur - 1; i >= 0; --i, n /= 10) s[std::size_t(i)] = char('0' + n % 10);
  return s;
}

}  // namespace

String TexteDateCourte(TDateTime valeur) {
  const TDateHeureDecodee d = DecoderDateHeure(valeur);
  return Chiffres(d.Jour, 2) + "/" + Chiffres(d.Mois, 2) + "/" + Chiffres(d.Annee, 4);
}

String TexteHeureLongue(TDateTime valeur) {
  const TDateHeureDecodee d = DecoderDateHeure(valeur);
  return Chiffres(d.Heure, 2) + ":" + Chiffres(d.Minute, 2) + ":" + Chiffres(d.Seconde, 2);
}

String TexteDateHeure(TDateTime valeur) { return TexteDateCourte(valeur) + " " + TexteHeureLongue(valeur); }

bool TClassLimitationDemandeDePresence::Autoriser() {
  const std::int64_t maintenant = LHorloge().Maintenant();
  if (sature_) {
    // Whole seconds are compared: with a duration of 10, 10999 ms give 10 and are refused, 11000
    // ms give 11 and pass.
    if ((maintenant - debutSaturation_) / 1000 <= DureeSaturation) return false;
    sature_ = false;
    compte_ = 0;
    secondeCourante_ = -1;
    return true;
  }
  const std::int64_t seconde = maintenant / 1000;
  if (seconde == secondeCourante_) {
    ++compte_;
    if (compte_ > MaxParSeconde) {
      sature_ = true;
      debutSaturation_ = maintenant;
      saturations_.insert(saturations_.begin(), LHorloge().DateHeure());
      if (saturations_.size() > kNombreSaturations) saturations_.pop_back();
    }
  } else {
    compte_ = 0;
    secondeCourante_ = seconde;
  }
  return true;
}

String TClassLimitationDemandeDePresence::TexteSaturations() const {
  String texte;
  for (TDateTime debut : saturations_) texte += TexteDateHeure(debut) + ";";
  return texte;
}

String TClassLimitationDemandeDePresence::HtmlSaturations() const {
  if (saturations_.empty()) return String();
  String html = "<BR><TABLE cellspacing=\"0\" cellpadding=\"0\" width=300px>";
  html += "<TR><TD COLSPAN=2 class=titreborddroit>Saturation du serveur sur le réseau local</TD></TR>"_cp;
  for (TDateTime debut : saturations_)
    html += "<TR><TD class=contenubordgauche >" + TexteDateCourte(debut) + "</TD><TD class=contenuborddroit>" +
            TexteHeureLongue(debut) + "</TD></TR>";
  html += "</TABLE><BR>";
  return html;
}
