/*
 * Scores network addresses and the identifications used from them, black-lists those whose points
 * reach a threshold, and answers whether an address may come in. Signaler finds the points of a
 * declared category and counts them in two tables kept sorted for binary search, one by address
 * and one by identification. Each counted entry first loses the points time has given back, then
 * takes the new ones. Admission joins the address table with the ranges and links of the rules;
 * the identification table plays no part in it. Expiry and release run inside EstBlackListee, so
 * asking the question can change the table.
 */
#include "network/transport/BlackListe.h"

#include <algorithm>

#include "kernel/objects/Recherche.h"
#include "kernel/texts/FragmentSgml.h"
#include "network/transport/LimitationDemandeDePresence.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"

VR_CLASSE_IMPL(TClassBlackListageClientServeur)

namespace {

// Indexed by genre minus GA_Aucune, so the order must follow the GA_ constants and every value up
// to GA_Client needs its text. Both conversions below read this one table, which keeps them
// inverse to each other.
const char* const kTextesGenres[] = {
    "ParametreSecuriteClientServeur_Aucune",
    "ParametreSecuriteClientServeur_AdresseControlee",
    "ParametreSecuriteClientServeur_AdressePrivilegiee",
    // Spelt so in the rules files that exist.
    "ParametreSecuriteClientServeur_AdresseInderdite",
    "ParametreSecuriteClientServeur_AdresseServeur",
    "ParametreSecuriteClientServeur_AdresseServeurHttp",
    "ParametreSecuriteClientServeur_AdresseRelais",
    "ParametreSecuriteClientServeur_AdresseServiceWeb",
    "ParametreSecuriteClientServeur_AdresseClient",
};

String Echapper(const String& texte) { return TNoeudTexteSgml::EchapperTexte(texte, true); }

// The attributes are put straight in front of "class=", so a non-empty value must end with a
// space, as "align=\"center\" " does. The content goes in as it is: text that may hold markup has
// to pass through Echapper first.
String Cellule(const char* classe, const String& contenu, const char* attributs = "") {
  return String("<TD ") + attributs + "class=" + classe + ">" + contenu + "</TD>";
}

String CelluleTitre(const char* classe, const char* largeur, const char* titre) {
  return String("<TD class=") + classe + " width=\"" + largeur + "\">" + titre + "</TD>";
}

String CelluleEtat(bool blackListee) {
  if (blackListee) return "<TD align=\"center\" bgcolor=\"#FF0000\" class=contenu>S</TD>";
  return "<TD class=contenu>&nbsp;</TD>";
}

// Entries in the order of their last change, oldest first.
template <class Entree>
std::vector<const Entree*> ParAnciennete(const std::vector<Entree>& entrees) {
  // The result points into the caller's vector and is good only until that vector changes.
  std::vector<const Entree*> ordre;
  ordre.reserve(entrees.size());
  for (const Entree& e : entrees) ordre.push_back(&e);
  // Several changes can share one clock reading. Ordre, raised at every touch, settles such ties,
  // and std::sort alone would not keep their order.
  std::sort(ordre.begin(), ordre.end(), [](const Entree* a, const Entree* b) {
    return a->Instant != b->Instant ? a->Instant < b->Instant : a->Ordre < b->Ordre;
  });
  return ordre;
}

// The entry to drop from a full table, other than the one just inserted:
// never a black-listed one; of the others, the fewest points, then the
// oldest. Answers the size of the table when every other one is black-listed.
template <class Entree>
std::size_t AEvincer(const std::vector<Entree>& entrees, std::size_t nouvelle) {
  // The table's size stands for "none chosen yet", and is what the caller receives when no entry
  // qualifies.
  std::size_t choisie = entrees.size();
  for (std::size_t i = 0; i < entrees.size(); ++i) {
    const Entree& e = entrees[i];
    if (i == nouvelle || e.BlackListee) continue;
    if (choisie == entrees.size()) {
      choisie = i;
      continue;
    }
    const Entree& c = entrees[choisie];
    // Points weigh before age: an entry with 3 points touched just now is chosen before one with 5
    // points touched an hour ago. Age, then Ordre, matter only between equal points.
    if (e.Points != c.Points ? e.Points < c.Points
                             : (e.Instant != c.Instant ? e.Instant < c.Instant : e.Ordre < c.Ordre))
      choisie = i;
  }
  return choisie;
}

// Looks at every entry, black-listed ones included, unlike AEvincer. It answers 0 for an empty
// table, which is no valid position, so the caller checks for emptiness first.
template <class Entree>
std::size_t PlusAncienne(const std::vector<Entree>& entrees) {
  std::size_t plusAncienne = 0;
  for (std::size_t i = 1; i < entrees.size(); ++i) {
    const Entree& e = entrees[i];
    const Entree& p = entrees[plusAncienne];
    if (e.Instant < p.Instant || (e.Instant == p.Instant && e.Ordre < p.Ordre)) plusAncienne = i;
  }
  return plusAncienne;
}

}  // namespace

// A value outside the known range gives an empty text.
String TexteGenreAdresse(std::int32_t genre) {
  if (genre < GA_Aucune || genre > GA_Client) return String();
  return kTextesGenres[genre - GA_Aucune];
}

// The comparison is exact, case and spaces included; a text that matches no entry gives
// GA_Inconnu.
std::int32_t GenreAdresseDeTexte(const String& texte) {
  for (std::int32_t genre = GA_Aucune; genre <= GA_Client; ++genre)
    if (texte == kTextesGenres[genre - GA_Aucune]) return genre;
  return GA_Inconnu;
}

bool EstAdresseIpValide(const String& texte) {
  std::uint32_t adresse;
  return AdresseIpEnNombre(texte, adresse);
}

// More lenient than AdresseIpEnNombre: each part may have spaces around it and a sign, and may
// exceed 255, so the caller checks the range. Anything else throws EConvertError, by which time
// the earlier octets may already be written.
void DecouperAdresseIp(const String& texte, std::int32_t (&octets)[4]) {
  std::size_t debut = 0;
  for (int i = 0; i < 4; ++i) {
    // The fourth part takes all the remaining text, so a fifth number is not dropped silently: in
    // "1.2.3.4.5" the last part is "4.5", and its dot throws.
    std::size_t fin = i < 3 ? texte.find('.', debut) : texte.size();
    if (fin == String::npos) fin = texte.size();
    const String partie = Trim(std::string_view(texte).substr(debut, fin - debut));
    std::size_t p = 0;
    bool negatif = false;
    if (p < partie.size() && (partie[p] == '-' || partie[p] == '+')) negatif = partie[p++] == '-';
    // Reached with an empty part or with a sign alone.
    if (p == partie.size()) throw EConvertError(Format("'%s' n'est pas une valeur entière correcte"_cp, {partie}));
    std::int64_t valeur = 0;
    for (; p < partie.size(); ++p) {
      const char c = partie[p];
      // Testing the value before multiplying keeps the 64-bit sum from overflowing however many
      // digits follow. The test after the loop catches what the last digit added.
      if (c < '0' || c > '9' || valeur > 0x7FFFFFFF)
        throw EConvertError(Format("'%s' n'est pas une valeur entière correcte"_cp, {partie}));
      valeur = valeur * 10 + (c - '0');
    }
    if (valeur > 0x7FFFFFFF) throw EConvertError(Format("'%s' n'est pas une valeur entière correcte"_cp, {partie}));
    octets[i] = std::int32_t(negatif ? -valeur : valeur);
    // Once the text runs out the start stays at its end, so the next part is empty and throws:
    // "1.2.3" fails on its fourth part.
    debut = fin < texte.size() ? fin + 1 : texte.size();
  }
}

bool AdresseIpEnNombre(const String& texte, std::uint32_t& adresse) {
  int points = 0;
  int chiffres = 0;
  std::uint32_t octet = 0;
  std::uint32_t resultat = 0;
  for (char c : texte) {
    if (c == '.') {
      // Refuses an empty part and a fourth dot.
      if (chiffres == 0 || ++points > 3) return false;
      resultat = (resultat << 8) | octet;
      chiffres = 0;
      octet = 0;
    } else if (c >= '0' && c <= '9') {
      ++chiffres;
      octet = octet * 10 + std::uint32_t(c - '0');
      // Tested at each digit, so a long run of digits is refused before the number can overflow.
      if (octet > 255) return false;
    } else {
      return false;
    }
  }
  // No dot follows the last part, so its digits are checked here and its value is added below.
  if (points != 3 || chiffres == 0) return false;
  adresse = (resultat << 8) | octet;
  return true;
}

String NombreEnAdresseIp(std::uint32_t adresse) {
  return IntToStr(adresse >> 24) + "." + IntToStr((adresse >> 16) & 0xFF) + "." + IntToStr((adresse >> 8) & 0xFF) +
         "." + IntToStr(adresse & 0xFF);
}

// Categories.

void TClassBlackListageClientServeur::DeclarerCategorie(const String& nom, std::int32_t pointsEchec,
                                                        std::int32_t pointsSucces) {
  // Declaring a known name again replaces its points and keeps names unique. Points already
  // counted in the tables do not change.
  for (TCategorie& c : categories_)
    if (c.Nom == nom) {
      c.PointsEchec = pointsEchec;
      c.PointsSucces = pointsSucces;
      return;
    }
  categories_.push_back({nom, pointsEchec, pointsSucces});
}

// Null for a name never declared. The pointer may dangle after the next DeclarerCategorie, which
// can move the vector.
const TClassBlackListageClientServeur::TCategorie* TClassBlackListageClientServeur::Categorie(
    const String& nom) const {
  for (const TCategorie& c : categories_)
    if (c.Nom == nom) return &c;
  return nullptr;
}

// Watched tables.

std::int32_t TClassBlackListageClientServeur::PositionAdresse(std::uint32_t adresse) const {
  // Gives the first entry not below the address, which is also where a new one must be inserted.
  // The caller compares the entry found, since the position may be the table's end or belong to
  // another address.
  return BorneInferieure(0, std::int32_t(adresses_.size()),
                         [&](std::int32_t p) { return adresses_[std::size_t(p)].Adresse < adresse; });
}

std::int32_t TClassBlackListageClientServeur::PositionIdentification(const String& identification) const {
  return BorneInferieure(0, std::int32_t(identifications_.size()), [&](std::int32_t p) {
    return identifications_[std::size_t(p)].Identification < identification;
  });
}

// Null when the text is not an address or the address is not watched. The entry may move at the
// next insertion or removal.
const TClassBlackListageClientServeur::TAdresseSurveillee* TClassBlackListageClientServeur::AdresseSurveillee(
    const String& texte) const {
  std::uint32_t adresse = 0;
  if (!AdresseIpEnNombre(texte, adresse)) return nullptr;
  const std::size_t p = std::size_t(PositionAdresse(adresse));
  return p < adresses_.size() && adresses_[p].Adresse == adresse ? &adresses_[p] : nullptr;
}

const TClassBlackListageClientServeur::TIdentificationSurveillee*
TClassBlackListageClientServeur::IdentificationSurveillee(const String& identification) const {
  // Cut to the length Signaler stores; otherwise a longer identification would never be found.
  const String cle = identification.substr(0, kLongueurIdentification);
  const std::size_t p = std::size_t(PositionIdentification(cle));
  return p < identifications_.size() && identifications_[p].Identification == cle ? &identifications_[p] : nullptr;
}

// Instant is what durations are measured from, Heure is what the lists show, and Ordre separates
// entries with the same Instant.
template <class Entree>
void TClassBlackListageClientServeur::Toucher(Entree& entree) {
  entree.Instant = LHorloge().Maintenant();
  entree.Heure = LHorloge().DateHeure();
  entree.Ordre = ++ordre_;
}

// The caller has already made sure that the address is absent; inserting it twice would leave two
// entries for one address. Answers null when the full table could not keep the new entry.
TClassBlackListageClientServeur::TAdresseSurveillee* TClassBlackListageClientServeur::InsererAdresse(
    std::uint32_t adresse) {
  TAdresseSurveillee entree;
  entree.Adresse = adresse;
  Toucher(entree);
  entree.Decroissance = entree.Instant;
  const std::int32_t position = PositionAdresse(adresse);
  adresses_.insert(adresses_.begin() + position, entree);
  // A negative maximum means no limit. The entry goes in first and the excess is removed
  // afterwards, so with a maximum of 0 the new entry itself is removed.
  if (MaximumEntrees >= 0 && adresses_.size() > std::size_t(MaximumEntrees)) {
    // When every other entry is black-listed the new one goes.
    const std::size_t i = AEvincer(adresses_, std::size_t(position));
    adresses_.erase(adresses_.begin() + std::ptrdiff_t(i < adresses_.size() ? i : std::size_t(position)));
  }
  // Searched again because the removal may have shifted the entry: inserted at 5 with entry 2
  // removed, it now stands at 4.
  const std::size_t p = std::size_t(PositionAdresse(adresse));
  return p < adresses_.size() && adresses_[p].Adresse == adresse ? &adresses_[p] : nullptr;
}

TClassBlackListageClientServeur::TIdentificationSurveillee* TClassBlackListageClientServeur::InsererIdentification(
    const String& identification, std::uint32_t adresse) {
  TIdentificationSurveillee entree;
  entree.Identification = identification;
  // Recorded at creation so that the first address does not count as a change of address.
  entree.DerniereAdresse = adresse;
  Toucher(entree);
  entree.Decroissance = entree.Instant;
  const std::int32_t position = PositionIdentification(identification);
  identifications_.insert(identifications_.begin() + position, entree);
  // Same limit and same choice of the entry to drop as for addresses, each table being counted on
  // its own.
  if (MaximumEntrees >= 0 && identifications_.size() > std::size_t(MaximumEntrees)) {
    const std::size_t i = AEvincer(identifications_, std::size_t(position));
    identifications_.erase(identifications_.begin() +
                           std::ptrdiff_t(i < identifications_.size() ? i : std::size_t(position)));
  }
  const std::size_t p = std::size_t(PositionIdentification(identification));
  return p < identifications_.size() && identifications_[p].Identification == identification ? &identifications_[p]
                                                                                                : nullptr;
}

// Gives back points for the time elapsed. It is called just before points are counted or returned,
// so the stored Points can be out of date between two calls.
template <class Entree>
void TClassBlackListageClientServeur::Decroitre(Entree& entree) {
  const std::int64_t maintenant = LHorloge().Maintenant();
  // Time passed while black-listed, without points or with the decay switched off earns nothing:
  // the count restarts from now.
  if (entree.BlackListee || PointsRendusParMinute <= 0 || entree.Points <= 0) {
    entree.Decroissance = maintenant;
    return;
  }
  // Whole points only; the time of a point not yet given back carries over.
  const std::int64_t rendus = (maintenant - entree.Decroissance) * PointsRendusParMinute / 60000;
  // The start is left alone here, so that frequent calls still add up to a whole point.
  if (rendus <= 0) return;
  entree.Points = std::int32_t(std::max<std::int64_t>(0, entree.Points - rendus));
  // The start moves only by the time the returned points cost. At 2 points a minute, 45 seconds
  // give 45000 * 2 / 60000 = 1 point; the start advances by 30 seconds and the other 15 count next
  // time.
  entree.Decroissance = entree.Points == 0 ? maintenant : entree.Decroissance + rendus * 60000 / PointsRendusParMinute;
}

template <class Entree>
void TClassBlackListageClientServeur::Compter(Entree& entree, std::int32_t points, bool echec, std::int32_t seuil) {
  // A black-listed entry is not even touched: its Instant marks the start of the black-listing, so
  // further failures do not prolong it.
  if (entree.BlackListee) return;
  // Done first so that the threshold is compared with what is left today, not with old points.
  Decroitre(entree);
  if (echec)
    entree.Points = points > 0 && entree.Points > INT32_MAX - points ? INT32_MAX : entree.Points + points;
  else
    entree.Points = std::max(0, entree.Points - points);
  // A threshold of 0 or less never black-lists. With a threshold of 10, an entry at 8 that takes a
  // failure worth 3 reaches 11 and is black-listed.
  if (seuil > 0 && entree.Points >= seuil) {
    entree.BlackListee = true;
    ++entree.NombreBlackListages;
  }
  Toucher(entree);
}

// Reports one success or failure. An undeclared category or an unreadable address drops the whole
// report, the identification's share included. An empty identification counts for the address
// alone.
void TClassBlackListageClientServeur::Signaler(const String& nomCategorie, const String& texte, bool echec,
                                               const String& identificationDonnee) {
  const TCategorie* categorie = Categorie(nomCategorie);
  std::uint32_t adresse = 0;
  if (!categorie || !AdresseIpEnNombre(texte, adresse)) return;
  const std::int32_t points = echec ? categorie->PointsEchec : categorie->PointsSucces;
  const String identification = identificationDonnee.substr(0, kLongueurIdentification);
  // Both entries are looked up before anything is inserted. The pointers stay good because an
  // insertion touches only the table whose entry was missing.
  const std::size_t pa = std::size_t(PositionAdresse(adresse));
  TAdresseSurveillee* a = pa < adresses_.size() && adresses_[pa].Adresse == adresse ? &adresses_[pa] : nullptr;
  const std::size_t pi = std::size_t(PositionIdentification(identification));
  TIdentificationSurveillee* i = !identification.empty() && pi < identifications_.size() &&
                                         identifications_[pi].Identification == identification
                                     ? &identifications_[pi]
                                     : nullptr;

  // The entries are still created and touched, so these peers appear in the lists.
  // NombreBlackListages keeps its past count.
  if (BlackListageInactif || CorrespondGenre(adresse, GA_Privilegiee)) {
    // Nothing is counted; what was is forgotten.
    if (!a) a = InsererAdresse(adresse);
    if (a) {
      a->Points = 0;
      a->BlackListee = false;
      Toucher(*a);
    }
    if (!identification.empty()) {
      if (!i) i = InsererIdentification(identification, adresse);
      if (i) {
        i->Points = 0;
        i->BlackListee = false;
        Toucher(*i);
      }
    }
    return;
  }

  if (!a) {
    // Null when the full table kept only black-listed entries; the failure is then not counted for
    // this address.
    a = InsererAdresse(adresse);
    if (a) Compter(*a, points, echec, SeuilAdresse);
  } else {
    Compter(*a, points, echec, SeuilAdresse);
  }
  if (identification.empty()) return;
  if (!i) {
    i = InsererIdentification(identification, adresse);
  } else if (i->DerniereAdresse != adresse) {
    // Only the last address is remembered, so a peer going from one address to another and back
    // counts 2 changes.
    i->DerniereAdresse = adresse;
    ++i->NombreChangementsAdresse;
  }
  // Scored apart from the address, with its own threshold: one can be black-listed without the
  // other.
  if (i) Compter(*i, points, echec, SeuilIdentification);
}

// Takes back the points of one failure of that category, for the address only. An unknown address
// is not inserted, and a black-listed one stays so until its time is over.
void TClassBlackListageClientServeur::Rendre(const String& nomCategorie, const String& texte) {
  const TCategorie* categorie = Categorie(nomCategorie);
  std::uint32_t adresse = 0;
  if (!categorie || !AdresseIpEnNombre(texte, adresse)) return;
  const std::size_t p = std::size_t(PositionAdresse(adresse));
  if (p >= adresses_.size() || adresses_[p].Adresse != adresse || adresses_[p].BlackListee) return;
  TAdresseSurveillee& a = adresses_[p];
  // Decay comes first, so that the clamp at 0 applies to the current points.
  Decroitre(a);
  a.Points = std::max(0, a.Points - categorie->PointsEchec);
  Toucher(a);
}

bool TClassBlackListageClientServeur::EstBlackListee(const String& texte) {
  std::uint32_t adresse = 0;
  return AdresseIpEnNombre(texte, adresse) && EstBlackListee(adresse);
}

// Also does the upkeep: drops one expired entry and releases the address asked about when its time
// is over.
bool TClassBlackListageClientServeur::EstBlackListee(std::uint32_t adresse) {
  if (BlackListageInactif) return false;
  const std::int64_t maintenant = LHorloge().Maintenant();
  if (!adresses_.empty()) {
    // At most one entry goes per call, the oldest of the table, whichever address was asked and
    // whether or not it is black-listed.
    const std::size_t plusAncienne = PlusAncienne(adresses_);
    if (maintenant - adresses_[plusAncienne].Instant > DureeExpiration)
      adresses_.erase(adresses_.begin() + std::ptrdiff_t(plusAncienne));
  }
  // Must follow the removal above, which shifts positions.
  const std::size_t p = std::size_t(PositionAdresse(adresse));
  if (p >= adresses_.size() || adresses_[p].Adresse != adresse) return false;
  TAdresseSurveillee& a = adresses_[p];
  if (!a.BlackListee) return false;
  // Instant has not moved since the black-listing, so this measures the time served.
  if (maintenant - a.Instant < DureeBlackListage) return true;
  a.BlackListee = false;
  // The entry comes out with PointsLiberation instead of a clean slate: with 7 and a threshold of
  // 10, one failure worth 3 black-lists it again.
  a.Points = PointsLiberation;
  Toucher(a);
  // Decay restarts at the release; the time spent black-listed gives nothing back.
  a.Decroissance = a.Instant;
  return false;
}

// Rules.

bool TClassBlackListageClientServeur::DansPlage(std::uint32_t adresse, std::int32_t genre) const {
  // Both bounds belong to the range. Ranges may overlap, and an address may match several kinds;
  // precedence is left to the callers.
  for (const TPlage& plage : plages_)
    if (plage.Genre == genre && plage.Bas <= adresse && adresse <= plage.Haut) return true;
  return false;
}

bool TClassBlackListageClientServeur::CorrespondGenre(std::uint32_t adresse, std::int32_t genre) const {
  // The mode gives the kind of addresses no range mentions: all are controlled when managing by
  // prohibition, all forbidden otherwise. This holds even for an address in a privileged range, so
  // admission below uses DansPlage directly.
  if (genre == GA_Controlee && GererParInterdiction) return true;
  if (genre == GA_Interdite && !GererParInterdiction) return true;
  return DansPlage(adresse, genre);
}

bool TClassBlackListageClientServeur::AdresseAutorisee(const String& texte, const String&) {
  std::uint32_t adresse = 0;
  return AdresseIpEnNombre(texte, adresse) && AdresseNumeriqueAutorisee(adresse);
}

bool TClassBlackListageClientServeur::AdresseNumeriqueAutorisee(std::uint32_t adresse) {
  // Only listed addresses enter in this mode, and the black-list applies to the controlled ones,
  // not to the privileged.
  if (!GererParInterdiction)
    return DansPlage(adresse, GA_Privilegiee) || (DansPlage(adresse, GA_Controlee) && !EstBlackListee(adresse));
  // Order matters: privileged wins over forbidden, so one address can be exempted inside a
  // forbidden range. The black-list is asked last, for addresses in neither.
  if (DansPlage(adresse, GA_Privilegiee)) return true;
  if (DansPlage(adresse, GA_Interdite)) return false;
  return !EstBlackListee(adresse);
}

// Filters by kind of application only; the black-list is not consulted here.
bool TClassBlackListageClientServeur::AutoriserGenre(const String& texte, std::int32_t genre) const {
  // With the filter off even an unreadable address passes, because this comes before the parsing.
  if (!FiltrageDesApplications) return true;
  std::uint32_t adresse = 0;
  if (!AdresseIpEnNombre(texte, adresse)) return false;
  switch (genre) {
    case GA_Serveur:
      return true;
    case GA_Client:
      // Clients are accepted by default: one is refused only when a link ties GA_Client to a kind
      // that its address matches.
      for (const TLien& lien : liens_)
        if (lien.GenreApplication == GA_Client && CorrespondGenre(adresse, lien.Genre)) return false;
      return true;
    default:
      // The other kinds are refused by default and need a range declared for them.
      return CorrespondGenre(adresse, genre);
  }
}

bool TClassBlackListageClientServeur::AutoriserServeur(const String& a) const { return AutoriserGenre(a, GA_Serveur); }
bool TClassBlackListageClientServeur::AutoriserServeurHttp(const String& a) const {
  return AutoriserGenre(a, GA_ServeurHttp);
}
bool TClassBlackListageClientServeur::AutoriserRelais(const String& a) const { return AutoriserGenre(a, GA_Relais); }
bool TClassBlackListageClientServeur::AutoriserServiceWeb(const String& a) const {
  return AutoriserGenre(a, GA_ServiceWeb);
}
bool TClassBlackListageClientServeur::AutoriserClient(const String& a) const { return AutoriserGenre(a, GA_Client); }

// A process kind not listed here is refused, even with the application filter off.
bool TClassBlackListageClientServeur::AutoriserGenreProcess(const String& adresse, TypeGenreProcess genre) const {
  switch (genre) {
    case GP_Serveur:
      return AutoriserServeur(adresse);
    case GP_Client:
      return AutoriserClient(adresse);
    case GP_ServeurHttp:
      return AutoriserServeurHttp(adresse);
    case GP_Relais:
      return AutoriserRelais(adresse);
    case GP_ServiceWeb:
      return AutoriserServiceWeb(adresse);
    default:
      return false;
  }
}

void TClassBlackListageClientServeur::AjouterPlage(const String& adresse1, const String& adresse2,
                                                   std::int32_t genre) {
  std::int32_t o1[4];
  std::int32_t o2[4];
  // Both texts are parsed before the range is stored, so an exception leaves the rules as they
  // were.
  DecouperAdresseIp(adresse1, o1);
  DecouperAdresseIp(adresse2, o2);
  std::uint32_t a1 = 0;
  std::uint32_t a2 = 0;
  for (int i = 0; i < 4; ++i) {
    // Needed because DecouperAdresseIp lets through signs and values above 255, which would spill
    // into the neighbouring bytes.
    if (o1[i] < 0 || o1[i] > 255 || o2[i] < 0 || o2[i] > 255)
      throw EConvertError(Format("'%s' - '%s' n'est pas une plage d'adresses correcte"_cp, {adresse1, adresse2}));
    a1 = (a1 << 8) | std::uint32_t(o1[i]);
    a2 = (a2 << 8) | std::uint32_t(o2[i]);
  }
  // The two ends may be given in either order; DansPlage needs the lower one first.
  plages_.push_back({std::min(a1, a2), std::max(a1, a2), genre});
}

void TClassBlackListageClientServeur::AjouterLien(std::int32_t genre, std::int32_t genreApplication) {
  liens_.push_back({genre, genreApplication});
}

// The watched tables and their points stay. Until new ranges arrive, managing by prohibition
// admits whatever is not black-listed, and the other mode admits nobody.
void TClassBlackListageClientServeur::ViderRegles() {
  plages_.clear();
  liens_.clear();
}

// Texts of the watched tables.

String TClassBlackListageClientServeur::ListeAdresses() const {
  String texte;
  // Five fields per address, each followed by the separator, the last one too, so nothing but the
  // count of fields marks where an entry ends.
  for (const TAdresseSurveillee* a : ParAnciennete(adresses_)) {
    texte += (a->BlackListee ? "En Black-Liste" : "No Black-Liste") + Separateur;
    texte += NombreEnAdresseIp(a->Adresse) + Separateur;
    texte += TexteHeureLongue(a->Heure) + Separateur;
    texte += IntToStr(a->NombreBlackListages) + Separateur;
    texte += IntToStr(a->Points) + Separateur;
  }
  return texte;
}

String TClassBlackListageClientServeur::ListeIdentifications() const {
  String texte;
  // Seven fields per identification: the five of an address, then the last address and the number
  // of changes.
  for (const TIdentificationSurveillee* i : ParAnciennete(identifications_)) {
    texte += (i->BlackListee ? "En Black-Liste" : "No Black-Liste") + Separateur;
    texte += i->Identification + Separateur;
    texte += TexteHeureLongue(i->Heure) + Separateur;
    texte += IntToStr(i->NombreBlackListages) + Separateur;
    texte += IntToStr(i->Points) + Separateur;
    texte += NombreEnAdresseIp(i->DerniereAdresse) + Separateur;
    texte += IntToStr(i->NombreChangementsAdresse) + Separateur;
  }
  return texte;
}

String TClassBlackListageClientServeur::TableHtmlAdresses() const {
  String html = "<TABLE cellspacing=\"0\" cellpadding=\"0\"><TR align=center>";
  html += CelluleTitre("titre", "74px", "Heure");
  html += CelluleTitre("titre", "100px", "IP");
  html += CelluleTitre("titre", "34px", "Etat");
  html += CelluleTitre("titre", "48px", "Nb. sus.");
  html += CelluleTitre("titreborddroit", "48px", "Points");
  html += "</TR>";
  // The cells must keep the number and order of the headings above.
  for (const TAdresseSurveillee* a : ParAnciennete(adresses_)) {
    html += "<TR>";
    html += Cellule("contenubordgauche", TexteHeureLongue(a->Heure));
    html += Cellule("contenu", NombreEnAdresseIp(a->Adresse));
    html += CelluleEtat(a->BlackListee);
    html += Cellule("contenu", IntToStr(a->NombreBlackListages), "align=\"center\" ");
    html += Cellule("contenuborddroit", IntToStr(a->Points), "align=\"center\" ");
    html += "</TR>";
  }
  html += "</TABLE>";
  return html;
}

String TClassBlackListageClientServeur::TableHtmlIdentifications() const {
  String html = "<TABLE cellspacing=\"0\" cellpadding=\"0\"><TR align=center>";
  html += CelluleTitre("titre", "74px", "Heure");
  html += CelluleTitre("titre", "120px", "identification");
  html += CelluleTitre("titre", "100px", "Der.IP");
  html += CelluleTitre("titre", "45px", "Nb IP");
  html += CelluleTitre("titre", "33px", "Etat");
  html += CelluleTitre("titreborddroit", "47px", "Nb. sus.");
  html += "</TR>";
  for (const TIdentificationSurveillee* i : ParAnciennete(identifications_)) {
    html += "<TR>";
    html += Cellule("contenuborddroit", TexteHeureLongue(i->Heure));
    // The identification is free text handed in by the caller, so it is escaped; the other cells
    // hold numbers, times and addresses built here.
    html += Cellule("contenu", Echapper(i->Identification));
    html += Cellule("contenu", NombreEnAdresseIp(i->DerniereAdresse));
    html += Cellule("contenu", IntToStr(i->NombreChangementsAdresse), "align=\"center\" ");
    html += CelluleEtat(i->BlackListee);
    html += Cellule("contenubordgauche", IntToStr(i->NombreBlackListages), "align=\"center\" ");
    html += "</TR>";
  }
  html += "</TABLE>";
  return html;
}
