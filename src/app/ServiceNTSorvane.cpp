/*
 * Computes the identity under which the program is installed as a service, reports the progress of
 * its run to the service manager, and codes and decodes the login credentials. Declarer comes
 * before Definition, which copies the fields it has set. The Signaler methods do nothing unless
 * ModeService is true. CoderIdentifiants and DecoderIdentifiants are the two ends of one format;
 * LireIdentifiantsService only fetches the coded text, which its caller must still decode.
 */
#include "app/ServiceNTSorvane.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kernel/coding/CrypterInternet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Programme.h"
#include "platform/service/NotificationService.h"

namespace {

// The product's version numbers in its service names.
constexpr int kVersionMajeure = 6;
// Together the two numbers give the "60" of the names: profile 3 becomes "VEDEVOVAR60Service3".
// kFragmentServicesProduit spells the same digits out, so it has to change with them.
constexpr int kVersionMineure = 0;
// The most characters of a password the credentials give back.
constexpr std::size_t kLongueurMaximumMotDePasse = 255;
// A credentials file is a few hundred characters: nothing larger is read.
constexpr std::uintmax_t kTailleMaximumIdentifiants = 64 * 1024;

// The cast matters: where char is signed, an accented character is negative and would pass for a
// control character. An empty name is admitted, being the case without a profile.
bool ProfilAdmis(const String& nom) {
  return nom.size() <= kLongueurMaximumProfilService &&
         std::none_of(nom.begin(), nom.end(), [](char c) { return std::uint8_t(c) < 0x20 || c == 0x7F; });
}

}  // namespace

void TServiceNTSorvane::Declarer(const std::optional<TProfilServi>& profil, const String& login,
                                 const String& motDePasse, const String& description) {
  // Both branches rewrite the same fields, so going from a served profile to none leaves no
  // earlier credentials in memory fields.
  Description = description;
  if (profil) {
    NomService = Format("VEDEVOVAR%d%dService%d", {kVersionMajeure, kVersionMineure, profil->Numero});
    NomAffiche = Format("Sorvane - Vedevov AR%d%d %s", {kVersionMajeure, kVersionMineure, profil->Nom});
    NomProfil = profil->Nom;
    Identifiants = CoderIdentifiants(login, motDePasse);
    Parametres = " \"" + NomProfil + "\" " + Identifiants;
  } else {
    NomService = Format("VEDEVOVAR%d%dService", {kVersionMajeure, kVersionMineure});
    NomAffiche = Format("Sorvane - Vedevov AR%d%d", {kVersionMajeure, kVersionMineure});
    NomProfil.clear();
    Identifiants.clear();
    Parametres.clear();
  }
}

bool TServiceNTSorvane::Definition(const String& programme, const String& utilisateur,
                                   services::TDefinitionService& definition) const {
  // Tested before `definition` is touched: on false the caller's value is unchanged.
  if (!ProfilAdmis(NomProfil)) return false;
  definition = services::TDefinitionService{};
  definition.NomService = NomService;
  definition.NomAffiche = NomAfficheEnregistre();
  definition.Description = Description;
  definition.Programme = programme;
  // The name is an argument of its own, without the quotes it has in Parametres; without a profile
  // no argument is passed, rather than an empty one.
  if (!NomProfil.empty()) definition.Arguments.push_back(NomProfil);
  definition.Utilisateur = utilisateur;
  definition.Identifiants = Identifiants;
  return true;
}

void TServiceNTSorvane::SignalerPret() {
  if (!ModeService) return;
  Statut = services::TEtatService::Lance;
  services::NotifierGestionnaire("READY=1\n");
}

void TServiceNTSorvane::SignalerStatut(const String& texte) {
  if (!ModeService) return;
  services::NotifierGestionnaire("STATUS=" + services::LigneStatut(Cp1252VersUtf8(texte)) + "\n");
}

void TServiceNTSorvane::SignalerArret() {
  // Arrete is what makes a second call, from the signal or from the termination, send nothing
  // more.
  if (!ModeService || Arrete) return;
  Arrete = true;
  Statut = services::TEtatService::ArretEnCours;
  services::NotifierGestionnaire("STOPPING=1\n");
}

bool EstSwitchService(std::string_view argument) {
  // The size test comes first so that the index reads are valid on an empty argument; it also
  // refuses "-svc2".
  return argument.size() == 4 && (argument[0] == '-' || argument[0] == '/') &&
         LowerCaseAscii(argument.substr(1)) == "svc";
}

bool LigneDeCommandeService() {
  for (int i = 1; i <= ParamCount(); ++i)
    if (EstSwitchService(ParamStr(i))) return true;
  return false;
}

String CoderIdentifiants(const String& login, const String& motDePasse) {
  // The length lets login and password be joined without a separator: "ABC" and "x 1" give "3 ABCx
  // 1" before coding.
  return CrypterInternet(IntToStr(std::int64_t(login.size())) + " " + login + motDePasse, true);
}

bool DecoderIdentifiants(const String& hexa, String& login, String& motDePasse) {
  const String texte = CrypterInternet(hexa, false);
  // Only the first blank separates; later ones belong to the login or the password. Both outputs
  // are assigned at the very end, so a false answer leaves them as they were.
  const std::size_t blanc = texte.find(' ');
  if (texte.empty() || blanc == String::npos) return false;
  const String nombre = texte.substr(0, blanc);
  const String reste = texte.substr(blanc + 1);
  std::size_t n = 0;
  const bool chiffres =
      !nombre.empty() && std::all_of(nombre.begin(), nombre.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (chiffres) {
    // Longer than any text the coding holds.
    if (nombre.size() > 9) return false;
    // At most nine digits get here, so the value stays below one thousand million and strtoul
    // cannot overflow.
    n = std::size_t(std::strtoul(nombre.c_str(), nullptr, 10));
  }
  else if (!nombre.empty() && nombre[0] == '-')
    return false;  // a negative length
  // Anything else that is not a number counts 0.
  if (n > reste.size()) return false;
  // n is at most the size of `reste`, so both cuts are valid, and an equal size gives an empty
  // password. "3 ABCx 1" gives back "ABC" and "x 1".
  login = reste.substr(0, n);
  motDePasse = reste.substr(n, kLongueurMaximumMotDePasse);
  return true;
}

String UtilisateurService() {
  const char* v = std::getenv("VR_SERVICES_UTILISATEUR");
  // A variable that is set but empty counts as absent.
  return v && *v ? String(v) : String("vr-serveur");
}

String CheminProgramme() {
  std::error_code e;
  const auto chemin = std::filesystem::read_symlink("/proc/self/exe", e);
  return e ? ParamStr(0) : Utf8VersCp1252(chemin.string());
}

TSourceIdentifiants LireIdentifiantsService(String& hexa) {
  const std::string dossier = services::DossierIdentifiantsService();
  if (!dossier.empty()) {
    const std::string chemin = dossier + "/" + services::kNomIdentifiants;
    std::error_code e;
    // The size is checked before anything is read. On an error file_size answers the largest
    // value, which fails the limit too, and the command line is tried next.
    if (std::filesystem::is_regular_file(chemin, e) &&
        std::filesystem::file_size(chemin, e) <= kTailleMaximumIdentifiants) {
      std::ifstream f(chemin, std::ios::binary);
      std::stringstream s;
      s << f.rdbuf();
      hexa = Trim(s.str());
      if (f) return TSourceIdentifiants::FichierDuGestionnaire;
    }
  }
  // In the older form the first argument is the profile's name; a switch in second place must not
  // be taken for credentials.
  if (ParamCount() >= 2 && !EstSwitchService(ParamStr(2))) {
    hexa = ParamStr(2);
    return TSourceIdentifiants::LigneDeCommande;
  }
  hexa.clear();
  return TSourceIdentifiants::Aucune;
}
