/*
 * Turns the base-wide state of a planning context into one flat block of bytes, and such a block
 * back into that state. Ecrire walks the fields in one fixed order and hands them to TEcrivain,
 * which either gathers the bytes or compares them with a given block. LirePreferencesBase follows
 * that order through TLecteurBloc, with tests on the header's version deciding which bytes are
 * present. Later values lean on earlier ones: the grid gives the number of hour labels, and the
 * first date serves to rebuild the locked weeks of some older blocks. A refused block leaves in
 * the context whatever was set before the stop.
 */
#include "planning/base/PreferencesBase.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <tuple>
#include <utility>

#include "database/translation/Dictionnaire.h"
#include "kernel/system/Dialogues.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/LecteurParametres.h"
#include "planning/base/TablesBase.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

using Octets = std::vector<std::uint8_t>;

// The first three numbers go into words 0 to 2 and decide the layout; the fourth goes into word 11
// and takes no part in the reader's layout tests. A value added to Ecrire needs a higher version
// here, a Des test at the same place in LirePreferencesBase, and the new version in its test for
// blocks that are too recent.
constexpr std::uint16_t kVersionFormat[4] = {6, 0, 7, 2};
// 32 words of 2 bytes; the values that follow the header start at byte 64.
constexpr std::size_t kTailleEnTete = 64;
// The 3 is the length byte of the short string "FIN".
constexpr std::uint8_t kFin[4] = {3, 'F', 'I', 'N'};

// --- writing

// Lays the block out, or, given the bytes of a block, goes through the same
// steps comparing instead (every answer asks whether the file holds the
// block still): one routine writes both, so that they cannot differ.
class TEcrivain {
 public:
  TEcrivain() { octets_.reserve(2048); }
  explicit TEcrivain(std::span<const std::uint8_t> reference) : reference_(reference), compare_(true) {}

  // Keeps the low 16 bits only, so a negative value comes back right only if the reader casts the
  // word to a signed type: -1 is stored as 65535. Header words may be set in any order, and those
  // never set stay zero, because the header is held apart from the values that follow it.
  void Mot(std::size_t numero, std::int64_t valeur) {
    EcrirePetitBoutiste<std::uint16_t>(entete_.data() + 2 * numero, std::uint16_t(valeur));
  }
  void Octet(std::uint8_t valeur) { Brut(&valeur, 1); }
  void Booleen(bool valeur) { Octet(valeur ? 1 : 0); }
  void Entier(std::int32_t valeur) {
    std::uint8_t o[4];
    EcrirePetitBoutiste<std::int32_t>(o, valeur);
    Brut(o, 4);
  }
  // The bits of the double go out as a 64-bit integer, so the byte order in the block does not
  // depend on the machine.
  void Reel(double valeur) {
    std::uint64_t bits;
    std::memcpy(&bits, &valeur, 8);
    std::uint8_t o[8];
    EcrirePetitBoutiste<std::uint64_t>(o, bits);
    Brut(o, 8);
  }
  // Every value past the header passes through here, whichever mode is in use. When comparing, the
  // first difference makes the later calls return at once.
  void Brut(const void* donnees, std::size_t n) {
    const auto* o = static_cast<const std::uint8_t*>(donnees);
    if (!compare_) {
      octets_.insert(octets_.end(), o, o + n);
      return;
    }
    if (different_) return;
    // The place is capped at the size before the subtraction, which is unsigned and would
    // otherwise wrap to a huge number of remaining bytes.
    if (n > reference_.size() - std::min(position_, reference_.size())) {
      different_ = true;
      return;
    }
    // Most values are a few bytes, where a call to memcmp costs more than
    // the comparison itself.
    const std::uint8_t* r = reference_.data() + position_;
    position_ += n;
    if (n > 16) {
      different_ = std::memcmp(r, o, n) != 0;
      return;
    }
    // The differences are gathered by XOR and tested once at the end. A 9-byte hour label takes
    // one step of 8 bytes, then one single byte.
    std::uint64_t ecart = 0;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      std::uint64_t a, b;
      std::memcpy(&a, r + i, 8);
      std::memcpy(&b, o + i, 8);
      ecart |= a ^ b;
    }
    for (; i < n; ++i) ecart |= std::uint8_t(r[i] ^ o[i]);
    different_ = ecart != 0;
  }
  // A text as the sized formatter writes it: its 32-bit length, then its bytes.
  void Texte(std::string_view texte) {
    // The length comes first because these texts have no fixed room: the reader needs it to find
    // the next value.
    Entier(std::int32_t(texte.size()));
    Brut(texte.data(), texte.size());
  }
  // The length byte, then every byte of the field, zeros past the text.
  void ChaineCourte(std::string_view texte, std::size_t capacite) {
    static constexpr std::uint8_t kZeros[256] = {};
    // A text longer than the capacity is cut. The capacity must not pass 255, since the length has
    // one byte: "abc" in a field of 255 gives 3, the three letters and 252 zeros, 256 bytes in
    // all. The zeros also keep the comparison free of leftovers from an earlier, longer text.
    const std::size_t n = std::min(texte.size(), capacite);
    Octet(std::uint8_t(n));
    Brut(texte.data(), n);
    Brut(kZeros, capacite - n);
  }
  // An hour label: its short string of 6, then its two flags, laid out
  // whole and handed on at once (the grid has one per place and row).
  void Libelle(const TLibelleHeure& l) {
    const std::string_view texte = l.Libelle.Vue();
    const std::size_t n = std::min<std::size_t>(texte.size(), 6);
    std::uint8_t o[9];
    o[0] = std::uint8_t(n);
    for (std::size_t i = 0; i < 6; ++i) o[1 + i] = i < n ? std::uint8_t(texte[i]) : 0;
    o[7] = l.VisibleEcran;
    o[8] = l.VisibleImpression;
    Brut(o, sizeof o);
  }
  // Joins the header and the values; meant for a writer built without a reference, since a
  // comparing one gathers no bytes.
  Octets Fin() {
    Octets bloc(kTailleEnTete + octets_.size());
    std::memcpy(bloc.data(), entete_.data(), kTailleEnTete);
    if (!octets_.empty()) std::memcpy(bloc.data() + kTailleEnTete, octets_.data(), octets_.size());
    return bloc;
  }
  // Comparing: the reference is this very block.
  bool Egal() const {
    // The equal size refuses a reference with bytes left over after the last value. The header is
    // compared here and not in Mot, once its words are set; the caller must have made sure that
    // the reference holds at least 64 bytes.
    return !different_ && reference_.size() == position_ &&
           std::memcmp(reference_.data(), entete_.data(), kTailleEnTete) == 0;
  }

 private:
  std::array<std::uint8_t, kTailleEnTete> entete_{};
  Octets octets_;
  // Comparing: the block's bytes, and the place of the next value past the header.
  std::span<const std::uint8_t> reference_;
  std::size_t position_ = kTailleEnTete;
  bool compare_ = false;
  bool different_ = false;
};

// Cuts spaces and control characters at both ends. The cast to an unsigned byte keeps accented
// characters, which could be negative as plain char and be cut too. The result is a view into the
// text received, so it must not outlive it.
std::string_view Rogner(std::string_view texte) {
  while (!texte.empty() && std::uint8_t(texte.front()) <= ' ') texte.remove_prefix(1);
  while (!texte.empty() && std::uint8_t(texte.back()) <= ' ') texte.remove_suffix(1);
  return texte;
}

// --- reading

using TVersion = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;

// The values of an older block of record numbers placed by table kind.
struct TPlacement {
  // Valeur is the rank of the number in the stored block, Genre the table kind that receives it.
  // Ranks absent from a table are read and dropped; kinds absent from it keep an empty number.
  std::uint8_t Valeur, Genre;
};
// The figure in each name is the size in bytes of the stored numbers: 100 bytes are 25 numbers of
// 4. The ranks do not always follow the kinds: here rank 16 goes to kind 26 and rank 17 to kind
// 25.
constexpr TPlacement kBloc100[] = {{0, 0},   {1, 1},   {2, 2},   {3, 3},   {5, 8},   {6, 9},   {7, 10},  {8, 11},
                                   {9, 12},  {10, 13}, {11, 14}, {12, 17}, {13, 18}, {14, 19}, {15, 20}, {16, 26},
                                   {17, 25}, {18, 27}, {19, 28}, {20, 29}, {21, 30}, {22, 32}, {23, 33}, {24, 35}};
// 29 numbers, of which ranks 4 and 16 are dropped.
constexpr TPlacement kBloc116[] = {{0, 0},   {1, 1},   {2, 2},   {3, 3},   {5, 8},   {6, 9},   {7, 10},
                                   {8, 11},  {9, 12},  {10, 13}, {11, 14}, {12, 17}, {13, 18}, {14, 19},
                                   {15, 20}, {17, 26}, {18, 23}, {19, 24}, {20, 25}, {21, 27}, {22, 28},
                                   {23, 29}, {24, 30}, {25, 32}, {26, 33}, {27, 34}, {28, 35}};
// 35 numbers, of which ranks 20 to 23 are dropped.
constexpr TPlacement kBloc140[] = {{0, 0},   {1, 1},   {2, 2},   {3, 3},   {4, 5},   {5, 6},   {6, 7},   {8, 8},
                                   {9, 9},   {10, 10}, {11, 11}, {12, 12}, {13, 13}, {14, 14}, {15, 17}, {16, 18},
                                   {17, 19}, {18, 20}, {19, 22}, {24, 27}, {25, 28}, {26, 29}, {27, 30}, {28, 32},
                                   {29, 33}, {30, 34}, {31, 35}, {32, 36}, {33, 37}, {34, 38}};
// 36 numbers, of which rank 8 and ranks 21 to 24 are dropped.
constexpr TPlacement kBloc144[] = {{0, 0},   {1, 1},   {2, 2},   {3, 3},   {4, 4},   {5, 5},   {6, 6},
                                   {7, 7},   {9, 8},   {10, 9},  {11, 10}, {12, 11}, {13, 12}, {14, 13},
                                   {15, 14}, {16, 17}, {17, 18}, {18, 19}, {19, 20}, {20, 22}, {25, 27},
                                   {26, 28}, {27, 29}, {28, 30}, {29, 32}, {30, 33}, {31, 34}, {32, 35},
                                   {33, 36}, {34, 37}, {35, 38}};

// Gives each value back directly instead of a success flag, which lets the long sequence of reads
// stay flat. No single read is tested: LirePreferencesBase asks Echec before the files check and
// again at the end, so a value read must not be relied on before that unless it is checked on its
// own. The views returned point into the block.
class TLecteurBloc {
 public:
  explicit TLecteurBloc(std::span<const std::uint8_t> octets) : lecteur_(octets) {}
  std::uint8_t Octet() {
    std::uint8_t v = 0;
    lecteur_.Octet(v);
    return v;
  }
  bool Booleen() { return Octet() != 0; }
  std::int32_t Entier() {
    std::int32_t v = 0;
    lecteur_.Entier(v);
    return v;
  }
  double Reel() {
    double v = 0;
    lecteur_.Reel(v);
    return v;
  }
  void Sauter(std::size_t n) {
    std::span<const std::uint8_t> o;
    lecteur_.Octets(n, o);
  }
  std::span<const std::uint8_t> Brut(std::size_t n) {
    std::span<const std::uint8_t> o;
    lecteur_.Octets(n, o);
    return o;
  }
  // A text as the sized formatter writes it; its length bounded by the block.
  std::string_view Texte() {
    // The length is signed in the block. A negative one would become an enormous size once
    // converted, hence the separate refusal.
    const std::int32_t n = Entier();
    if (n < 0) {
      Sauter(lecteur_.Restants() + 1);  // fails the reader
      return {};
    }
    const auto o = Brut(std::size_t(n));
    return {reinterpret_cast<const char*>(o.data()), o.size()};
  }
  // A short string of fixed capacity: the length byte, then every byte of the field.
  std::string_view ChaineCourte(std::size_t capacite) {
    const auto o = Brut(capacite + 1);
    if (o.empty()) return {};
    // The stored length is capped by the capacity, so a length byte of 200 in a field of 6 gives 6
    // characters and not a view past the field.
    return {reinterpret_cast<const char*>(o.data() + 1), std::min<std::size_t>(o[0], capacite)};
  }
  bool Echec() const { return lecteur_.Echec(); }

 private:
  TLecteurParametres lecteur_;
};

String Texte(const char* cle) {
  // A key without a translation is shown as it stands, so that a message is never blank.
  String texte = TraduireCle(cle);
  return texte.empty() ? String(cle) : texte;
}

// The number goes into the text where it has a place for it.
String TexteFichiersManquants(std::int32_t manquants) {
  const String format = Texte("SupPrefeLectureImpossibleFichiersManquants");
  try {
    return Format(format, {std::to_string(manquants)});
  } catch (const EConvertError&) {
    return format;
  }
}

// Returns the reason it records, so that a refusal is written as a single return and the globals
// cannot disagree with the result.
std::uint8_t Arreter(std::uint8_t motif) {
  TGlobalesBase& globales = GlobalesBase();
  globales.MotifInterruptionLecture = motif;
  globales.LectureBaseInterrompue = true;
  return motif;
}

}  // namespace

namespace {

// The order of the calls after the header words is the format itself: moving one shifts the bytes
// that follow, and the reader must change with it. Nothing in the block names its values.
void Ecrire(const TContextePlanning& contexte, TEcrivain& e) {
  const TParametresBase& p = contexte.Parametres;
  const TGrillePlaces& g = contexte.Grille;
  e.Mot(0, kVersionFormat[0]);
  e.Mot(1, kVersionFormat[1]);
  e.Mot(2, kVersionFormat[2]);
  // Words 3 to 5 must agree with each other, since the reader refuses a grid whose places per day
  // are not a whole multiple of its hours.
  e.Mot(3, g.PlacesParJour);
  e.Mot(4, g.NombreJours);
  e.Mot(5, g.HeuresParJour);
  e.Mot(6, p.JoursOuvres.Jours());
  e.Mot(7, p.PlaceDemiJournee);
  e.Mot(9, p.EspacementMinimumClasse);
  e.Mot(10, p.EspacementMinimumProfesseur);
  e.Mot(11, kVersionFormat[3]);
  e.Mot(14, p.ApportProfesseurAnnuel ? 1 : 0);
  e.Mot(16, p.NombreMoisProfesseurParDefaut);
  e.Mot(17, p.DemiPension.Activation ? 1 : 0);
  e.Mot(18, p.DemiPension.Debut);
  e.Mot(19, p.DemiPension.Fin);
  e.Mot(20, p.DemiPension.DureeService);
  e.Mot(22, p.RegroupementAutourDP ? 1 : 0);
  e.Mot(23, p.OptionPreferences2 ? 1 : 0);
  e.Mot(24, p.GestionParEleves ? 1 : 0);
  e.Mot(25, p.GestionEffectif ? 1 : 0);

  e.Entier(p.ApportProfesseurParDefaut);
  e.Entier(p.SeuilHSSProfesseur);
  e.Entier(p.MaxHSSProfesseur);
  e.Entier(p.SeuilHSAProfesseur);
  e.Entier(p.MaxHSAProfesseur);
  e.Entier(p.CycleT1Professeur);
  e.Entier(p.T3MinHSProfesseur);
  e.Reel(p.PremiereDate);
  e.Brut(p.DomaineVerrouillage.data(), 7);
  e.Brut(p.InfosVerification.data(), p.InfosVerification.size());
  // The reader takes its number of labels from word 3. Labels go place by place, both rows of a
  // place together: 48 places give 48 x 2 x 9 = 864 bytes.
  const std::int32_t places = std::clamp(g.PlacesParJour, 0, kEntreesLibellesHeures);
  for (std::int32_t place = 0; place < places; ++place)
    for (const auto& ligne : p.LibellesHeures) e.Libelle(ligne[std::size_t(place)]);
  {
    // The numbers are laid out by table kind in one buffer and handed on in one call. Their count
    // is that of the kinds, so a new kind changes the layout.
    std::array<std::uint8_t, 4 * kNombreGenresTables> numeros;
    for (std::size_t i = 0; i < kNombreGenresTables; ++i)
      EcrirePetitBoutiste<std::uint32_t>(numeros.data() + 4 * i, contexte.DerniersNumerosArticles[i].Valeur);
    e.Brut(numeros.data(), numeros.size());
  }
  e.Octet(p.DemiPension.GenresRessources);
  e.Texte(p.FichierRacineHTML);
  e.Booleen(p.OptionFichierRacineHTML);
  e.ChaineCourte(p.NomEtablissement.Vue(), 255);
  e.Booleen(p.Sauvegarde.Active);
  e.Entier(p.Sauvegarde.Frequence);
  // The folder is trimmed here as it is when read, so spaces around it make no difference to
  // PreferencesBaseEgales.
  e.Texte(Rogner(p.Sauvegarde.Repertoire.Vue()));
  e.Reel(p.Sauvegarde.ProchaineSauvegarde);
  e.Booleen(p.Archivage.Active);
  e.Reel(p.Archivage.Heure);
  e.Entier(p.Archivage.NombreArchives);
  e.Texte(Rogner(p.Archivage.Repertoire.Vue()));
  e.Reel(p.Archivage.ProchainArchivage);
  e.Booleen(p.ClotureAutomatique);
  e.Booleen(p.ConserverTrace);
  e.Entier(p.JoursConservationJournal);
  // The owner's bytes win when there is one; otherwise the bytes kept from the last block read go
  // back unchanged.
  const std::array<std::uint8_t, 36> sites =
      contexte.ParametresSites ? contexte.ParametresSites->EcrireParametres() : p.ParametresSites;
  e.Brut(sites.data(), sites.size());
  e.Octet(p.OctetReserve);
  e.Texte(p.TexteReserve);
  e.Entier(p.EntierReserve);
  e.Reel(p.ReelReserve);
  e.Booleen(p.LienSelonAutresClasses);
  e.Texte(p.ExportAuto.Repertoire.Vue());
  e.Booleen(p.ExportAuto.Actif);
  e.Octet(p.ExportAuto.Moment);
  e.Reel(p.ExportAuto.Heure);
  e.Entier(p.ExportAuto.Frequence);
  e.Octet(p.ExportAuto.ConserverRegroupements);
  e.Booleen(p.ActivationModulesEtCursus);
  e.Booleen(p.ActivationCFA);
  // The marker is laid out like a sized text: the length 4 on 32 bits, then the four bytes, 8
  // bytes in all.
  e.Entier(4);
  e.Brut(kFin, 4);
}

}  // namespace

Octets EcrirePreferencesBase(const TContextePlanning& contexte) {
  TEcrivain e;
  Ecrire(contexte, e);
  return e.Fin();
}

bool PreferencesBaseEgales(const TContextePlanning& contexte, std::span<const std::uint8_t> bloc) {
  // Egal reads a whole header from the reference, so a shorter block is ruled out before it.
  if (bloc.size() < kTailleEnTete) return false;
  TEcrivain e(bloc);
  Ecrire(contexte, e);
  return e.Egal();
}

std::uint8_t LirePreferencesBase(TContextePlanning& contexte, std::span<const std::uint8_t> bloc) {
  // The order of the steps matters: version, grid, working days, half-board, then the values in
  // the order of the block. Each step is checked before the next one sizes or scales something
  // from it.
  TGlobalesBase& globales = GlobalesBase();
  if (globales.ChargementBaseEnCours) return 0;
  if (bloc.empty()) {
    // Reason 6: the message is the reader's own.
    AfficherMessage(true, Texte("SupPrefeLectureImpossibleFichierSMPVide"), Texte("SupPrefeErreur"),
                    GenreMessageAlerte, BoutonOk);
    return Arreter(kMotifBlocVide);
  }
  // There may be no base, so each use of it below is tested. The old-version state is cleared
  // first, so that a mark left by an earlier reading does not stay on a current block.
  TNetBase* base = ObtenirNetBase(0);
  if (base) base->DesactiverEtat(EB_AncienneVersion);
  TParametresBase& p = contexte.Parametres;
  TGrillePlaces& g = contexte.Grille;
  // Several values are assigned only if the version holds them; the others keep the defaults set
  // here.
  p.InitialiserParDefaut();

  // A header cut short holds no grid that could be trusted.
  if (bloc.size() < kTailleEnTete) return Arreter(kMotifBlocEndommage);
  std::uint16_t w[32];
  for (std::size_t i = 0; i < 32; ++i) w[i] = LirePetitBoutiste<std::uint16_t>(bloc.data() + 2 * i);
  // Versions compare as tuples, number by number: 3.1.2 comes after 3.0.31, though 2 is less than
  // 31.
  const TVersion v{w[0], w[1], w[2]};
  auto Des = [&v](std::uint32_t a, std::uint32_t b, std::uint32_t c) { return v >= TVersion{a, b, c}; };
  TypeVersion version = globales.VersionBaseCourante;
  version.Partie1 = w[0];
  version.Partie2 = w[1];
  version.Partie3 = w[2];
  // Older blocks do not give word 11 this meaning, so their fourth number is taken as 0.
  version.Partie4 = Des(3, 1, 1) ? w[11] : 0;
  if (base)
    base->ChangerVersion(version);
  else
    globales.VersionBaseCourante = version;
  if (w[0] == 1) return Arreter(kMotifEnTeteArret);
  // Up to 6.0.7 the block is read, and anything below it marks the base as an old version; above
  // it, the layout is unknown and the reading stops. The version has already been recorded at this
  // point, even for a refused block.
  if (!Des(6, 0, 7) || v == TVersion{6, 0, 7}) {
    if (!Des(6, 0, 7) && base) base->ActiverEtat(EB_AncienneVersion);
  } else {
    return Arreter(kMotifBaseTropRecente);
  }

  // The grid: every array of places and the hour labels are sized from it.
  const std::int32_t placesParJour = w[3], nombreJours = w[4], heuresParJour = w[5];
  // The division is whole, so the product test that follows finds a remainder: 50 places over 12
  // hours give 4, and 12 x 4 = 48 is not 50. Zero hours are kept out of the division and refused
  // next.
  const std::int32_t placesParHeure = heuresParJour ? placesParJour / heuresParJour : 0;
  if (heuresParJour == 0 || placesParJour != heuresParJour * placesParHeure ||
      !TGrillePlaces::Valide(nombreJours, heuresParJour, placesParHeure))
    return Arreter(kMotifBlocEndommage);
  // From 4.0.99 word 6 is the day set as it stands; from 3.0.0 its bits sit one place lower, so a
  // stored 31 becomes 62. Before 3.0.0 the word holds the teachers' default service instead, read
  // further down, and must not be taken for days.
  std::uint8_t jours = p.JoursOuvres.Jours();
  if (Des(4, 0, 99))
    jours = std::uint8_t(w[6]);
  else if (Des(3, 0, 0))
    jours = std::uint8_t(std::uint8_t(w[6]) << 1);
  const bool convertie = base && base->EtatActif(EB_Conversion);
  if (convertie && !Des(3, 0, 0)) jours = TJoursOuvres::kLundiASamedi;
  // The days are tried on a separate object, so that an empty set is refused before the base's own
  // days or grid change.
  TJoursOuvres essai;
  essai.Definir(jours);
  if (essai.NombreJoursOuvres() == 0) return Arreter(kMotifBlocEndommage);
  // The grid of the file is kept apart from the grid in force, because the two differ when a base
  // is converted.
  g.PlacesParJourFichier = placesParJour;
  g.PlacesParHeureFichier = placesParHeure;
  if (convertie) {
    // A conversion keeps the context's grid and brings the place to it. Multiplying first avoids
    // losing the fraction: place 10 at 4 per hour becomes 10 x 6 / 4 = 15 at 6 per hour, where 6 /
    // 4 taken first would give 1 and leave 10.
    p.PlaceDemiJournee = w[7] * g.PlacesParHeure / placesParHeure;
  } else {
    g.HeuresParJour = heuresParJour;
    g.PlacesParHeure = placesParHeure;
    g.NombreJours = nombreJours;
    p.PlaceDemiJournee = w[7];
  }
  p.JoursOuvres.Definir(jours);
  // The days of the grid are the working days.
  g.NombreJours = essai.NombreJoursOuvres();
  // Must follow the changes of hours, places and days: the places per day used just below are not
  // assigned in this function.
  g.Recalculer();
  // A place beyond the day falls back to its middle: 60 in a day of 48 gives 24.
  if (p.PlaceDemiJournee > g.PlacesParJour) p.PlaceDemiJournee = g.PlacesParJour / 2;
  TDemiPension& dp = p.DemiPension;
  dp.Valider(0, g);
  if (Des(3, 0, 0)) {
    dp.Activation = w[17] != 0;
    // Same scaling as the half-day place, for the three half-board values; without a conversion
    // they pass unchanged.
    auto echelle = [&](std::uint32_t valeur) {
      return convertie ? valeur * std::uint32_t(g.PlacesParHeure) / std::uint32_t(placesParHeure) : valeur;
    };
    dp.Debut = echelle(w[18]);
    dp.Fin = echelle(w[19]);
    dp.DureeService = echelle(w[20]);
    dp.Valider(1, g);
  }

  // The other words of the header.
  p.EspacementMinimumClasse = std::int16_t(w[9]);
  // The signed cast undoes the 16-bit cut made by Mot.
  p.EspacementMinimumProfesseur = Des(3, 0, 5) ? std::int16_t(w[10]) : 0;
  if (Des(2, 0, 104)) p.NombreMoisProfesseurParDefaut = std::int16_t(w[16]);
  if (Des(3, 0, 0)) {
    // This switch is stored inverted: 1 turns it off and 0 leaves it on.
    p.OptionPreferences1 = (w[21] ^ 1) != 0;
    p.RegroupementAutourDP = w[22] != 0;
    p.OptionPreferences2 = w[23] != 0;
  }
  p.GestionParEleves = Des(3, 1, 99) && w[24] != 0;
  // A base older than this word is read with the option on.
  p.GestionEffectif = Des(4, 0, 3) ? w[25] != 0 : true;
  // The same setting has three forms. Before 2.0.86 word 6 is multiplied by 52, so 18 gives 936;
  // from there to 2.0.91 word 6 is taken as it stands; from 2.0.91 it is the first 32-bit value
  // after the header.
  if (!Des(2, 0, 86)) p.ApportProfesseurParDefaut = std::int16_t(w[6]) * 52;
  if (Des(2, 0, 86)) p.ApportProfesseurAnnuel = w[14] != 0;
  if (Des(2, 0, 86) && !Des(2, 0, 91)) p.ApportProfesseurParDefaut = std::int16_t(w[6]);

  // From here each read moves the place on, so a value of an older layout that is no longer wanted
  // must still be skipped by its exact size.
  TLecteurBloc l(bloc.subspan(kTailleEnTete));
  if (Des(2, 0, 91)) {
    p.ApportProfesseurParDefaut = l.Entier();
    if (!Des(3, 1, 6)) l.Sauter(4);
  }
  if (Des(2, 0, 94)) p.SeuilHSSProfesseur = l.Entier();
  if (Des(2, 0, 96)) {
    p.MaxHSSProfesseur = l.Entier();
    p.SeuilHSAProfesseur = l.Entier();
    p.MaxHSAProfesseur = l.Entier();
    if (!Des(3, 1, 6)) l.Sauter(Des(2, 0, 108) ? 8 : 4);
    p.CycleT1Professeur = l.Entier();
  }
  if (Des(2, 0, 98)) p.T3MinHSProfesseur = l.Entier();
  if (!Des(3, 0, 0)) l.Sauter(172);
  p.PremiereDate = l.Reel();
  if (!PremiereDateValide(p.PremiereDate)) {
    // The refused date is replaced by that of a new base, so that the context does not keep a date
    // whose weeks and days could not be converted.
    p.PremiereDate = TParametresBase().PremiereDate;
    return Arreter(kMotifBlocEndommage);
  }
  if (!Des(2, 0, 77)) {
    p.DomaineVerrouillage = {};
  } else if (!Des(2, 0, 93)) {
    // The weeks from the first date up to a date, in 7-day steps.
    const double jusquA = l.Reel();
    // 56 weeks fill the 7 bytes, eight to a byte from the lowest bit. A week is locked only if it
    // ends by the date: 21 days after the first date lock weeks 0 to 2, first byte 7, while 20
    // days lock only two, first byte 3.
    p.DomaineVerrouillage = {};
    for (std::int32_t semaine = 0; semaine < 56 && p.PremiereDate + 7.0 * (semaine + 1) <= jusquA; ++semaine)
      p.DomaineVerrouillage[std::size_t(semaine / 8)] |= std::uint8_t(1u << (semaine % 8));
  } else {
    const auto o = l.Brut(7);
    if (o.size() == 7) std::copy(o.begin(), o.end(), p.DomaineVerrouillage.begin());
  }
  // Both skips apply from 3.1.0 up to 4.0.99, 21 bytes together; before 3.1.0 only the 14 are
  // there.
  if (Des(3, 1, 0) && !Des(4, 0, 99)) l.Sauter(7);
  if (!Des(4, 0, 99)) l.Sauter(14);
  if (Des(3, 1, 1)) {
    const auto o = l.Brut(20);
    if (o.size() == 20) std::copy(o.begin(), o.end(), p.InfosVerification.begin());
  }

  // The hour labels of the stored places per day; a converted base keeps
  // its grid, and its labels are brought to it.
  TLibellesHeures anciens{};
  // The loop runs over the places the file declares, not those of the grid in force, because that
  // is how many labels the block holds.
  TLibellesHeures& lus = convertie ? anciens : p.LibellesHeures;
  for (std::int32_t place = 0; place < placesParJour; ++place)
    for (std::int32_t ligne = 0; ligne < 2; ++ligne) {
      TLibelleHeure& entree = lus[std::size_t(ligne)][std::size_t(place)];
      if (Des(3, 0, 0)) {
        entree.Libelle.Affecter(l.ChaineCourte(6));
        entree.VisibleEcran = l.Octet();
        entree.VisibleImpression = l.Octet();
      } else {
        String texte(l.ChaineCourte(6));
        // These versions store a label without its flags. A leading space becomes a zero, " 8h00"
        // giving "08h00", and the flags are worked out: the first row shows at each full hour, the
        // second only at the last place of the day. With 4 places per hour and 48 per day, that is
        // 0, 4, 8 and so on, then 47.
        if (!texte.empty() && texte[0] == ' ') texte[0] = '0';
        entree.Libelle.Affecter(texte);
        const bool visible = ligne == 0 ? place % placesParHeure == 0 : place == placesParJour - 1;
        entree.VisibleEcran = entree.VisibleImpression = visible ? 1 : 0;
      }
    }
  if (convertie) ReechantillonnerLibellesHeures(p.LibellesHeures, anciens, placesParJour, placesParHeure, g);

  if (!Des(2, 0, 12)) l.Sauter(36);
  auto& numeros = contexte.DerniersNumerosArticles;
  // Cleared first, so that a kind the stored version does not know keeps no number from a base
  // read earlier.
  numeros.fill(TNumeroArticle());
  auto Placer = [&](std::span<const TPlacement> placements, std::size_t valeurs) {
    // The whole run is read before anything is placed, so the reader ends at the right byte even
    // when some ranks have no kind.
    std::vector<std::int32_t> lues(valeurs);
    for (std::int32_t& valeur : lues) valeur = l.Entier();
    for (const TPlacement& pl : placements) numeros[pl.Genre] = TNumeroArticle(std::uint32_t(lues[pl.Valeur]));
  };
  if (Des(4, 0, 99)) {
    for (TNumeroArticle& numero : numeros) numero = TNumeroArticle(std::uint32_t(l.Entier()));
  } else if (Des(4, 0, 6)) {
    Placer(kBloc144, 36);
  } else if (Des(3, 1, 99)) {
    Placer(kBloc140, 35);
  } else if (Des(3, 1, 7)) {
    Placer(kBloc116, 29);
  } else if (Des(3, 0, 0)) {
    Placer(kBloc100, 25);
  }

  // The files check, before the settings: a base with files missing is
  // read only when the user says so. A base being made has no files yet.
  if (base && !base->EtatActif(EB_NouvelleBase) && !l.Echec()) {
    // The sections of the version read, so that the files counted are its own.
    ReinitialiserVersionBase();
    // A block that has already failed skips this question and is refused at the end. An answer
    // other than Yes stops the reading here, with the settings that follow not yet read.
    const std::int32_t manquants = base->NombreFichiersManquants();
    if (manquants > 0 && AfficherMessage(true, TexteFichiersManquants(manquants), Texte("SupPrefeBaseIncomplete"),
                                         GenreMessageConfirmation, BoutonOui | BoutonNon) != mrOui)
      return Arreter(kMotifFichiersManquants);
  }

  dp.GenresRessources = Des(3, 0, 5) ? l.Octet() : TDemiPension::kGenresParDefaut;
  p.FichierRacineHTML.clear();
  if (Des(3, 0, 7)) p.FichierRacineHTML = String(Rogner(l.Texte()));
  // The version test must stay on the left: when it fails, no byte is taken from a block that has
  // none for this value. The two activation switches near the end work the same way.
  p.OptionFichierRacineHTML = Des(4, 0, 12) && l.Booleen();
  if (Des(3, 0, 13)) p.NomEtablissement.Affecter(l.ChaineCourte(255));
  if (Des(3, 0, 31)) {
    p.Sauvegarde.Active = l.Booleen();
    p.Sauvegarde.Frequence = l.Entier();
    p.Sauvegarde.Repertoire.Affecter(Rogner(l.Texte()));
    p.Sauvegarde.ProchaineSauvegarde = l.Reel();
    p.Archivage.Active = l.Booleen();
    p.Archivage.Heure = l.Reel();
    p.Archivage.NombreArchives = l.Entier();
    p.Archivage.Repertoire.Affecter(Rogner(l.Texte()));
    p.Archivage.ProchainArchivage = l.Reel();
  }
  if (Des(3, 1, 2) && !Des(3, 1, 99)) {
    // The publication settings of those versions, read and set aside.
    l.Sauter(7 + 1 + 1 + 1 + 256 + 1 + 3 * 256 + 7 + 1 + 1);
    for (int i = 0; i < 4; ++i) l.Texte();
    l.Sauter(1 + 1 + 1 + 256);
    if (Des(3, 1, 4)) l.Sauter(7 + 7 + 1 + 1 + 1 + 4 * 4);
    if (Des(3, 1, 6)) {
      l.Texte();
      l.Sauter(2);
    }
    // The count is read before the size, as the declaration runs from left to right. Both are
    // signed, so a negative one is refused before the conversion to an unsigned size; the product
    // is then a plain skip, which fails if it passes the end of the block.
    const std::int32_t nombre = l.Entier(), taille = l.Entier();
    if (nombre < 0 || taille < 0) return Arreter(kMotifBlocEndommage);
    l.Sauter(std::size_t(nombre) * std::size_t(taille));
  }
  if (Des(4, 0, 5)) {
    p.ClotureAutomatique = l.Booleen();
    p.ConserverTrace = l.Booleen();
    p.JoursConservationJournal = l.Entier();
    if (Des(4, 0, 7) && !Des(4, 0, 99)) l.Sauter(1);
  } else {
    p.ClotureAutomatique = false;
    p.ConserverTrace = false;
    p.JoursConservationJournal = 5;
  }
  p.ParametresSites = {};
  // Tells whether the 36 bytes come from the block or are only the zeros set just above.
  p.ParametresSitesLus = Des(4, 0, 99);
  p.LienSelonAutresClasses = false;
  if (Des(4, 0, 99)) {
    const auto o = l.Brut(36);
    if (o.size() == 36) {
      std::copy(o.begin(), o.end(), p.ParametresSites.begin());
      if (contexte.ParametresSites) contexte.ParametresSites->LireParametres(std::span<const std::uint8_t, 36>(o.data(), 36));
    }
    p.OctetReserve = l.Octet();
    p.TexteReserve = String(l.Texte());
    p.EntierReserve = l.Entier();
    p.ReelReserve = l.Reel();
    p.LienSelonAutresClasses = l.Booleen();
  } else {
    // A base older than the sites has none: their tables go (the tables of
    // the base are made again once the block is read) and their defaults apply.
    for (std::uint8_t genre : {GT_TrajetsSites, GT_Sites})
      if (contexte.Modules[genre]) contexte.Modules[genre]->LibererTable();
    // The tables are released before the owner takes its defaults, and the grid those defaults
    // follow was settled earlier in this reading.
    if (contexte.ParametresSites) contexte.ParametresSites->InitialiserParametres();
  }
  if (Des(5, 0, 4)) {
    p.ExportAuto.Repertoire.Affecter(l.Texte());
    p.ExportAuto.Actif = l.Booleen();
    p.ExportAuto.Moment = l.Octet();
    p.ExportAuto.Heure = l.Reel();
    p.ExportAuto.Frequence = l.Entier();
    // Between 5.0.4 and 6.0.5 this byte is absent, and the groups are kept.
    p.ExportAuto.ConserverRegroupements = Des(6, 0, 5) ? l.Octet() : 1;
  }
  p.ActivationModulesEtCursus = Des(5, 0, 6) && l.Booleen();
  p.ActivationCFA = Des(5, 0, 99) && l.Booleen();
  // Past the last value, the end marker: a block cut short or run over
  // must not pass for a whole one.
  const std::int32_t tailleFin = l.Entier();
  // The failure flag gathers the outcome of the unchecked reads above, so this one test also
  // covers them. The size is tested before the bytes are compared, since a failed read may give
  // fewer than four.
  const auto fin = l.Brut(4);
  if (l.Echec() || tailleFin != 4 || fin.size() != 4 || !std::equal(fin.begin(), fin.end(), kFin))
    return Arreter(kMotifBlocEndommage);
  return 0;
}
