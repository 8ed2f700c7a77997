#pragma once
// The black-list of a server session: the transport and the sessions report
// what each peer does, by category; failures add points to the peer's address
// (and to its identification when it gave one), successes take points away,
// and an address whose points reach the threshold is refused for a while.
// The same object holds the address rules of the security parameters: ranges
// of addresses of a kind (privileged, controlled, forbidden, or allowed for
// one kind of application) and the links that refuse clients from a kind.
//
// Times of the watched entries are read on a monotonic clock, so that a
// black-listing or an expiry that spans midnight (or a change of the system
// time) lasts what it should; the time of day is kept beside it for display.
//
// Ranges compare addresses as 32-bit numbers, most significant octet first:
// an address lies in a range exactly when it lies between its bounds, however
// many octets the bounds differ in.
//
// States of a watched address (and, alike, of an identification):
//   1. absent;
//   2. watched: points below the threshold, changed by every report;
//   3. black-listed: reports change nothing; the first check made once the
//      black-listing duration has passed since it was black-listed takes it
//      back to 2 with the release points.
// An entry in 2 goes to 1 when the table overflows and it has the fewest
// points (the oldest of those), so that a peer with many addresses cannot
// push a black-listed one out; an address in 2 or 3 when a check finds it the
// oldest and inactive for longer than the expiry. Points of an entry in 2
// fade with time.
// Invariants: each table is sorted on its key (address, identification) with
// no duplicate; an entry is black-listed only while black-listing is on or
// since before it was turned off; a table holds at most its maximum of
// entries after every report.
#include <cstdint>
#include <vector>

#include "kernel/objects/Objet.h"
#include "kernel/system/GenreProcess.h"
#include "platform/loop/Horloge.h"
#include "platform/rtl/Chaine.h"

// Kinds of an address range, as stored in a rule and named in "serveur.txt".
enum TypeGenreAdresse : std::int32_t {
  GA_Inconnu = 0,
  GA_Aucune = 1,
  GA_Controlee = 2,
  GA_Privilegiee = 3,
  GA_Interdite = 4,
  GA_Serveur = 5,
  GA_ServeurHttp = 6,
  GA_Relais = 7,
  GA_ServiceWeb = 8,
  GA_Client = 9,
};

// The text of a kind in the rules ("ParametreSecuriteClientServeur_..."), and
// back; an unknown text is kind 0, a kind out of range an empty text.
String TexteGenreAdresse(std::int32_t genre);
std::int32_t GenreAdresseDeTexte(const String& texte);

// Digits and dots only, exactly three dots, at least one digit before each
// dot and after the last, every number below 256.
bool EstAdresseIpValide(const String& texte);
// The four numbers of a dotted text, most significant first; raises
// EConvertError when the text is not four integers.
void DecouperAdresseIp(const String& texte, std::int32_t (&octets)[4]);
// The address as a 32-bit number (first octet in the high byte); False when
// the text is not a valid address.
bool AdresseIpEnNombre(const String& texte, std::uint32_t& adresse);
String NombreEnAdresseIp(std::uint32_t adresse);

// The category of faults in received frames and messages, and the others the
// server session declares.
inline const String& CategorieEchangeDonnees() {
  static const String categorie = "EchangeDonnées"_cp;
  return categorie;
}
inline const String& CategorieConnexion() {
  static const String categorie = "Connexion";
  return categorie;
}
inline const String& CategorieIdentification() {
  static const String categorie = "Identification";
  return categorie;
}
inline const String& CategorieAuthentification() {
  static const String categorie = "Authentification";
  return categorie;
}

class TClassBlackListageClientServeur : public TObject {
  VR_CLASSE(TClassBlackListageClientServeur, TObject)
  // The clock is not owned; none means the process's clock.
  explicit TClassBlackListageClientServeur(IHorloge* horloge = nullptr) : horloge_(horloge) {}

  struct TCategorie {
    String Nom;
    std::int32_t PointsEchec = 0;
    std::int32_t PointsSucces = 0;
  };
  struct TAdresseSurveillee {
    std::uint32_t Adresse = 0;
    bool BlackListee = false;
    std::int32_t Points = 0;
    std::int32_t NombreBlackListages = 0;
    std::int64_t Instant = 0;  // monotonic milliseconds of the last change
    TDateTime Heure = 0;       // date and time of the last change, for display
    std::uint64_t Ordre = 0;   // order of the last change, between equal instants
    std::int64_t Decroissance = 0;  // monotonic milliseconds from which points decay
  };
  struct TIdentificationSurveillee {
    String Identification;  // at most kLongueurIdentification characters
    std::uint32_t DerniereAdresse = 0;
    std::int32_t NombreChangementsAdresse = 0;
    bool BlackListee = false;
    std::int32_t Points = 0;
    std::int32_t NombreBlackListages = 0;
    std::int64_t Instant = 0;
    TDateTime Heure = 0;
    std::uint64_t Ordre = 0;
    std::int64_t Decroissance = 0;
  };
  struct TPlage {
    std::uint32_t Bas = 0;
    std::uint32_t Haut = 0;
    std::int32_t Genre = GA_Inconnu;
  };
  struct TLien {
    std::int32_t Genre = GA_Inconnu;
    std::int32_t GenreApplication = GA_Inconnu;
  };

  // An identification is kept to this many characters.
  static constexpr std::size_t kLongueurIdentification = 16;

  // Settings, which the security level and the rules set.
  // True: every address is allowed but the forbidden ranges; False: only the
  // privileged and controlled ranges are.
  bool GererParInterdiction = true;
  bool FiltrageDesApplications = false;
  std::int32_t MaximumEntrees = 500;  // of each watched table
  // A threshold of 0 or less black-lists nothing: it means that no security
  // level was applied yet, and every report would reach it.
  std::int32_t SeuilAdresse = 0;
  std::int32_t SeuilIdentification = 0;
  std::int32_t PointsLiberation = 0;  // an address's points when its black-listing ends
  std::int64_t DureeBlackListage = 60000;  // milliseconds
  // The same duration as a TDateTime span: what a refused peer is told.
  TDateTime DureeBlackListageDistant = 1.0 / 1440;
  std::int64_t DureeExpiration = 600000;  // of an inactive watched address, milliseconds
  bool BlackListageInactif = false;
  String Separateur = ";";
  // Points a watched entry that is not black-listed loses per minute, so that
  // what a busy but honest peer gathers (one point per connection) fades
  // instead of adding up over a day. 0: points never fade.
  std::int32_t PointsRendusParMinute = 10;

  // Creates the category of that name or replaces its points.
  void DeclarerCategorie(const String& nom, std::int32_t pointsEchec, std::int32_t pointsSucces);
  // A report of an undeclared category, or with an address that is not a
  // valid dotted text, is ignored.
  virtual void Signaler(const String& categorie, const String& adresse, bool echec,
                        const String& identification = String());

  // Takes back the failure points of one report of the category from the
  // address (never below 0; nothing for a black-listed address): what a
  // connection cost is given back once it has logged in.
  void Rendre(const String& categorie, const String& adresse);

  // May a connection from this address go on. An invalid address text is
  // refused. The identification is not consulted.
  bool AdresseAutorisee(const String& adresse, const String& identification = String());
  // The same for an address as a number, most significant byte first (that
  // of AdresseIpEnNombre): a connection's every read asks it.
  bool AdresseNumeriqueAutorisee(std::uint32_t adresse);
  // Black-listed now; the check also releases the address when its duration
  // has passed, and forgets the oldest entry when it expired.
  bool EstBlackListee(const String& adresse);
  bool EstBlackListee(std::uint32_t adresse);
  // Does the address match rules of that kind (the controlled kind under
  // management by prohibition, and the forbidden kind under management by
  // authorisation, match every address).
  bool CorrespondGenre(std::uint32_t adresse, std::int32_t genre) const;

  // May an application of that kind connect from this address.
  bool AutoriserServeur(const String& adresse) const;
  bool AutoriserServeurHttp(const String& adresse) const;
  bool AutoriserRelais(const String& adresse) const;
  bool AutoriserServiceWeb(const String& adresse) const;
  bool AutoriserClient(const String& adresse) const;
  // The same check for the kind of process that a peer announces; a kind
  // that is none of server, client, HTTP server, relay and web service is
  // refused.
  bool AutoriserGenreProcess(const String& adresse, TypeGenreProcess genre) const;

  // The bounds may come in any order; an invalid address text raises
  // EConvertError and adds nothing.
  void AjouterPlage(const String& adresse1, const String& adresse2, std::int32_t genre);
  void AjouterLien(std::int32_t genre, std::int32_t genreApplication);
  void ViderRegles();

  // The watched tables, oldest change first: each field followed by the separator.
  String ListeAdresses() const;
  String ListeIdentifications() const;
  // The same as HTML tables; the identifications that peers sent are escaped.
  String TableHtmlAdresses() const;
  String TableHtmlIdentifications() const;

  // Reading of the state, for the screens and the tests.
  const TCategorie* Categorie(const String& nom) const;
  const TAdresseSurveillee* AdresseSurveillee(const String& adresse) const;
  const TIdentificationSurveillee* IdentificationSurveillee(const String& identification) const;
  const std::vector<TAdresseSurveillee>& AdressesSurveillees() const { return adresses_; }
  const std::vector<TIdentificationSurveillee>& IdentificationsSurveillees() const { return identifications_; }
  const std::vector<TPlage>& Plages() const { return plages_; }
  const std::vector<TLien>& Liens() const { return liens_; }

 private:
  IHorloge& LHorloge() const { return horloge_ ? *horloge_ : Horloge(); }
  bool DansPlage(std::uint32_t adresse, std::int32_t genre) const;
  bool AutoriserGenre(const String& adresse, std::int32_t genre) const;
  std::int32_t PositionAdresse(std::uint32_t adresse) const;
  std::int32_t PositionIdentification(const String& identification) const;
  // Inserts a blank entry at its place and drops the oldest when the table
  // overflows; answers where the new entry ended.
  TAdresseSurveillee* InsererAdresse(std::uint32_t adresse);
  TIdentificationSurveillee* InsererIdentification(const String& identification, std::uint32_t adresse);
  template <class Entree>
  void Toucher(Entree& entree);
  template <class Entree>
  void Compter(Entree& entree, std::int32_t points, bool echec, std::int32_t seuil);
  template <class Entree>
  void Decroitre(Entree& entree);

  IHorloge* horloge_ = nullptr;
  std::vector<TCategorie> categories_;
  std::vector<TAdresseSurveillee> adresses_;              // sorted by address
  std::vector<TIdentificationSurveillee> identifications_;  // sorted by identification
  std::vector<TPlage> plages_;
  std::vector<TLien> liens_;
  std::uint64_t ordre_ = 0;
};
