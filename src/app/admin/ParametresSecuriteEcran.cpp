/*
 * Holds an editable copy of the client/server security settings: level, list mode, application
 * filter, address ranges and rules between kinds of application. Charger fills it from the
 * settings' text and Texte writes it back in the same format, so a change to one needs its match
 * in the other. Level, mode, filter and rule changes, completed ranges and deletions call
 * Appliquer at once; there is no separate save step. A range is entered in two steps, its start
 * waiting in debutSaisi_ until the end is given.
 */
#include "app/admin/ParametresSecuriteEcran.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "database/translation/Dictionnaire.h"
#include "kernel/parameters/Resultat.h"
#include "kernel/system/Dialogues.h"
#include "kernel/texts/ConversionsTexte.h"
#include "network/transport/BlackListe.h"
#include "network/transport/ParametreSecuriteClientServeur.h"
#include "platform/rtl/Format.h"

// The position in this table is the rule's index in regles_ and in CocherRegle. The text names the
// two kinds and not the index.
const std::array<TModeleParametreSecurite::TRegle, 5> TModeleParametreSecurite::kRegles = {{
    {GA_Serveur, GA_ServeurHttp},
    {GA_Serveur, GA_Client},
    {GA_Serveur, GA_ServiceWeb},
    {GA_ServeurHttp, GA_Client},
    {GA_ServiceWeb, GA_Client},
}};

namespace {

String T(const char* cle) { return TraduireCle(cle); }

// Addresses are compared as texts, and both kinds count: the same addresses under another kind
// make a different range.
bool MemePlage(const TModeleParametreSecurite::TPlage& a, const TModeleParametreSecurite::TPlage& b) {
  return a.De == b.De && a.A == b.A && a.Genre == b.Genre && a.SecondGenre == b.SecondGenre;
}

}  // namespace

TModeleParametreSecurite::TModeleParametreSecurite(TClassParametreSecuriteClientServeur& parametres,
                                                   std::function<void()> apresApplication)
    : parametres_(parametres), apresApplication_(std::move(apresApplication)) {
  Charger(parametres_.TexteParametres());
}

void TModeleParametreSecurite::Charger(const String& texte) {
  // The defaults are set before reading, so an entry absent from the text keeps its default, and a
  // text of another version leaves them all.
  niveau_ = 3;
  parInterdiction_ = true;
  filtrage_ = false;
  regles_.fill(false);
  plages_.clear();
  debutSaisi_.clear();
  String reste = texte;
  if (TMethodesConversionChaine::Decouper(reste, ";") != "version 1.0") return;
  while (!reste.empty()) {
    // Entries end with a semicolon and their fields with a colon. Cutting the head off `reste` is
    // what brings the loop to its end.
    String valeur = TMethodesConversionChaine::Decouper(reste, ";");
    const String nom = TMethodesConversionChaine::Decouper(valeur, ":");
    if (nom == "BOOLEAN") {
      const String nomBooleen = TMethodesConversionChaine::Decouper(valeur, ":");
      if (nomBooleen == "FiltrageDesApplications")
        filtrage_ = valeur == "1";
      else if (nomBooleen == "GererParInterdiction")
        parInterdiction_ = valeur == "1";
    } else if (nom == "IP") {
      TPlage plage;
      plage.De = TMethodesConversionChaine::Decouper(valeur, ":");
      plage.A = TMethodesConversionChaine::Decouper(valeur, ":");
      plage.Genre = GenreAdresseDeTexte(TMethodesConversionChaine::Decouper(valeur, ":"));
      plage.SecondGenre = GenreAdresseDeTexte(TMethodesConversionChaine::Decouper(valeur, ":"));
      // An IP entry serves two purposes: with an address it is a range, with both addresses empty
      // it is a rule between the two kinds.
      if (!plage.De.empty() || !plage.A.empty()) {
        // A range of no known kind could not be written back: the settings
        // would refuse every later change.
        if (plage.Genre == GA_Inconnu) continue;
        if (std::none_of(plages_.begin(), plages_.end(), [&](const TPlage& p) { return MemePlage(p, plage); }))
          plages_.push_back(plage);
      } else {
        // A pair of kinds that is not in kRegles ticks nothing and is dropped.
        for (std::size_t i = 0; i < kRegles.size(); ++i)
          if (kRegles[i].Genre == plage.Genre && kRegles[i].GenreApplication == plage.SecondGenre) regles_[i] = true;
      }
    } else if (nom == "NiveauSecurite") {
      std::int32_t n = 0;
      const String t = Trim(valeur);
      // A level that is not a number leaves the default 3; one out of range is brought to the
      // nearest bound, so 0 gives 1 and 9 gives 4.
      if (std::from_chars(t.data(), t.data() + t.size(), n).ec == std::errc()) niveau_ = std::clamp(n, 1, 4);
    }
  }
}

void TModeleParametreSecurite::ChangerNiveau(std::int32_t niveau) {
  niveau_ = std::clamp(niveau, 1, 4);
  Appliquer();
}

void TModeleParametreSecurite::ChoisirParInterdiction(bool parInterdiction) {
  parInterdiction_ = parInterdiction;
  Appliquer();
}

void TModeleParametreSecurite::CocherFiltrage(bool coche) {
  filtrage_ = coche;
  Appliquer();
}

void TModeleParametreSecurite::CocherRegle(std::size_t i, bool coche) {
  // An index past the last rule is ignored, and nothing is sent.
  if (i >= regles_.size()) return;
  regles_[i] = coche;
  Appliquer();
}

// Takes the first half of a range and sends nothing to the settings. A refused text also forgets a
// start accepted earlier, so that SaisirFin cannot pair its end with it.
bool TModeleParametreSecurite::SaisirDebut(const String& texte) {
  if (texte.empty() || texte.size() > kLongueurAdresse || !EstAdresseIpValide(texte)) {
    debutSaisi_.clear();
    AfficherMessage(true, T("EcrParametreSecuriteClientServeurAdresseInvalide"), String(), GenreMessageInformation,
                    BoutonOk);
    return false;
  }
  debutSaisi_ = texte;
  return true;
}

// Without an accepted start it does nothing and shows no box. True means that the range was taken
// into the list; a refusal by the settings is reported by Appliquer and does not change this
// answer.
bool TModeleParametreSecurite::SaisirFin(std::int32_t genre, const String& texte) {
  if (debutSaisi_.empty()) return false;
  if (texte.empty() || texte.size() > kLongueurAdresse || !EstAdresseIpValide(texte)) {
    debutSaisi_.clear();
    AfficherMessage(true, T("EcrParametreSecuriteClientServeurAdresseInvalide"), String(), GenreMessageInformation,
                    BoutonOk);
    return false;
  }
  const TPlage plage{debutSaisi_, texte, genre, GA_Aucune};
  // Cleared once copied into the range, so the creation row shows its prompt again.
  debutSaisi_.clear();
  // A range already present is not listed twice, but the settings are still applied.
  if (std::none_of(plages_.begin(), plages_.end(), [&](const TPlage& p) { return MemePlage(p, plage); }))
    plages_.push_back(plage);
  Appliquer();
  return true;
}

String TModeleParametreSecurite::TexteLigneCreation() const {
  return debutSaisi_.empty() ? "< " + T("EcrParametreSecuriteClientServeurSaisirIci") + " >" : debutSaisi_;
}

void TModeleParametreSecurite::SupprimerPlage(std::int32_t genre, std::size_t ligne) {
  std::size_t n = 0;
  for (auto p = plages_.begin(); p != plages_.end(); ++p) {
    if (p->Genre != genre) continue;
    if (n++ == ligne) {
      plages_.erase(p);
      debutSaisi_.clear();
      Appliquer();
      // Leaves at once, because erasing has made the iterator invalid.
      return;
    }
  }
}

std::vector<TModeleParametreSecurite::TPlage> TModeleParametreSecurite::Plages(std::int32_t genre) const {
  std::vector<TPlage> liste;
  for (const TPlage& p : plages_)
    if (p.Genre == genre) liste.push_back(p);
  return liste;
}

std::int32_t TModeleParametreSecurite::LignesListe(std::int32_t genre) const {
  // Two rows more than the ranges of that kind: three ranges give 5.
  return std::int32_t(
             std::count_if(plages_.begin(), plages_.end(), [&](const TPlage& p) { return p.Genre == genre; })) +
         2;
}

// The two kinds of list share one place, and the mode decides which is shown; ranges of the other
// kind stay in plages_ and are still written by Texte.
std::int32_t TModeleParametreSecurite::GenreListeControlee() const {
  return parInterdiction_ ? GA_Interdite : GA_Controlee;
}

std::uint32_t TModeleParametreSecurite::CouleurAdresses(std::int32_t genre) const {
  // Red is in the low byte and blue in the high one, the reverse of the usual RGB notation.
  constexpr std::uint32_t kVert = 0x008000, kBleu = 0xFF0000, kRouge = 0x0000FF, kGris = 8421504;
  switch (genre) {
    case GA_Controlee:
      return kVert;
    case GA_Privilegiee:
      return kBleu;
    case GA_Interdite:
      return kRouge;
    default:
      // Other kinds take their colour from the application filter, grey while it is off.
      return filtrage_ ? kVert : kGris;
  }
}

String TModeleParametreSecurite::TitreNiveau() const {
  static const char* const kTitres[] = {
      "EcrParametreSecuriteClientServeurDesactive", "EcrParametreSecuriteClientServeurNiveauFaible",
      "EcrParametreSecuriteClientServeurNiveauMoyen", "EcrParametreSecuriteClientServeurNiveauEleve"};
  return T(kTitres[niveau_ - 1]);
}

String TModeleParametreSecurite::TexteProtection() const {
  static const char* const kBlocages[] = {"EcrParametreSecuriteClientServeur1MinuteBlocage5essais",
                                          "EcrParametreSecuriteClientServeur1MinuteBlocage3essais",
                                          "EcrParametreSecuriteClientServeur5MinuteBlocage3essais"};
  if (niveau_ == 1) return "- " + T("EcrParametreSecuriteClientServeurSRVAucuneProtectionIdentifiantsMotsPasse");
  // The table starts at level 2, since level 1 has already returned: level 4 reads index 2.
  return "- " + T("EcrParametreSecuriteClientServeurProtectionIdentifiantsMotPasseUtilisateurs") + " (" +
         T(kBlocages[niveau_ - 2]) + ")";
}

String TModeleParametreSecurite::TexteJournalisation() const {
  if (niveau_ == 1) return "- " + T("EcrParametreSecuriteClientServeurSRVAucuneJournalisationSaturationServeur");
  return "- " + T(niveau_ == 4 ? "EcrParametreSecuriteClientServeurJournalisationSaturationServeur10"
                               : "EcrParametreSecuriteClientServeurJournalisationSaturationServeur30");
}

String TModeleParametreSecurite::TexteLimitation() const {
  static const char* const kLimites[] = {" (200)", " (100)", " (50)"};
  if (niveau_ == 1)
    return "- " + T("EcrParametreSecuriteClientServeurSRVAucuneProtectionContreTentativesSaturationServeur");
  // Levels 2, 3 and 4 give 200, 100 and 50.
  return "- " + T("EcrParametreSecuriteClientServeurLimitationNombreTentatives") + kLimites[niveau_ - 2];
}

// With the defaults and no range or rule the result is "version
// 1.0;NiveauSecurite:3;BOOLEAN:GererParInterdiction:1;BOOLEAN:FiltrageDesApplications:0;;", the
// last semicolon being added after the final entry's own.
String TModeleParametreSecurite::Texte() const {
  String texte = "version 1.0;";
  texte += Format("NiveauSecurite:%d;", {std::int64_t(niveau_)});
  texte += parInterdiction_ ? "BOOLEAN:GererParInterdiction:1;" : "BOOLEAN:GererParInterdiction:0;";
  texte += filtrage_ ? "BOOLEAN:FiltrageDesApplications:1;" : "BOOLEAN:FiltrageDesApplications:0;";
  // Pointers are sorted instead of the ranges, so writing the text does not disturb plages_.
  // Ranges are grouped by kind and keep their order within it.
  std::vector<const TPlage*> ordre;
  for (const TPlage& p : plages_) ordre.push_back(&p);
  std::stable_sort(ordre.begin(), ordre.end(), [](const TPlage* a, const TPlage* b) { return a->Genre < b->Genre; });
  for (const TPlage* p : ordre)
    if (!p->De.empty() && !p->A.empty())
      texte += "IP:" + p->De + ":" + p->A + ":" + TexteGenreAdresse(p->Genre) + ":" +
               TexteGenreAdresse(p->SecondGenre) + ";";
  for (std::size_t i = 0; i < kRegles.size(); ++i)
    if (regles_[i])
      texte +=
          "IP:::" + TexteGenreAdresse(kRegles[i].Genre) + ":" + TexteGenreAdresse(kRegles[i].GenreApplication) + ";";
  return texte + ";";
}

// Sends the complete text, not just the last change. A null result means that the settings took
// it; otherwise the error is shown and deleted here.
void TModeleParametreSecurite::Appliquer() {
  if (TErreur* erreur = parametres_.Appliquer(Texte())) {
    // The rules in force stay as they were: the administrator must know.
    AfficherMessage(true, erreur->LeMessage(), String(), GenreMessageAlerte, BoutonOk);
    delete erreur;
  }
  // Runs after a refusal as well as after a success, and may have been left empty by the creator.
  if (apresApplication_) apresApplication_();
}
