/*
 * Loads a language file through the module registry, installs it for the program's modules and
 * replaces it on disk with a downloaded copy. A refresh touches the file alone: modules already
 * loaded keep the text they read into memory, so the new content shows only after another load.
 * Refusals and failed loads seen by Handle go to the journal.
 */
#include "database/translation/ModuleDeRessources.h"

#include <climits>

#include "platform/files/AccesFichiers.h"

VR_CLASSE_IMPL(TModuleDeRessources)

namespace {

void Noter(const TJournalLangue& journal, const String& ligne) {
  if (journal) journal(ligne);
}

String NomSansDossier(const String& chemin) {
  auto barre = chemin.find_last_of("/\\");
  return barre == String::npos ? chemin : chemin.substr(barre + 1);
}

// The name as one segment of a URL path: its UTF-8 bytes, all but the
// unreserved characters written as %XX.
String EncoderSegmentUrl(const String& nom) {
  static const char* hex = "0123456789ABCDEF";
  String r;
  // Unsigned bytes matter here: a negative value would index outside the table of digits below.
  for (unsigned char c : Cp1252VersUtf8(nom)) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      r += char(c);
    } else {
      r += '%';
      // High half first, then low: the letter é is C3 A9 in UTF-8 and becomes %C3%A9.
      r += hex[c >> 4];
      r += hex[c & 15];
    }
  }
  return r;
}

}  // namespace

TModuleDeRessources::TModuleDeRessources(const String& chemin, TJournalLangue journal)
    : chemin_(chemin), journal_(std::move(journal)) {}

TModuleDeRessources::~TModuleDeRessources() {
  if (handle_ && !cede_) ModulesRessources::Liberer(handle_);
}

HMODULE TModuleDeRessources::Handle(bool ceder) {
  // A failed load is not remembered, so the next call tries the file again.
  if (!handle_) {
    String raison;
    handle_ = ModulesRessources::ChargerModuleDonnees(chemin_, &raison);
    if (!handle_) Noter(journal_, "Module de langue " + chemin_ + " non chargé : "_cp + raison);
  }
  if (ceder && handle_) cede_ = true;
  return handle_;
}

void TModuleDeRessources::Installer() {
  for (const TEntreeModule& m : ModulesRessources::ListeModules()) {
    // A module that serves as its own resource module holds no load to release; 0 means none was
    // chosen yet.
    if (m.ResInstance != 0 && m.ResInstance != m.Instance) ModulesRessources::Liberer(m.ResInstance);
    // Each module needs its own handle, since line by line the loop releases one per module at the
    // next change; a shared handle would vanish for all at the first release. A failed load
    // records 0, and FindResourceHInstance then chooses again.
    HMODULE propre = ModulesRessources::ChargerModuleDonnees(chemin_);
    ModulesRessources::DefinirResInstance(m.Instance, propre);
  }
}

TRequeteHttp TModuleDeRessources::RequeteMiseAJour(const String& chemin, const String& cheminMiseAJour) {
  TRequeteHttp requete;
  // The location is a plain prefix: no separator is added before the file name.
  requete.Url = cheminMiseAJour + EncoderSegmentUrl(NomSansDossier(chemin));
  requete.AgentUtilisateur = AgentMiseAJourLangue;
  requete.TailleMaximale = TailleMaximaleModuleDeLangue;
  return requete;
}

bool TModuleDeRessources::MettreAJour(const String& cheminMiseAJour, TTelechargementsHttp& telechargements,
                                      std::function<void(bool remplace)> fin) {
  if (cheminMiseAJour.empty()) return false;
  // The answer may come after this object is gone: the routine keeps copies.
  telechargements.Lancer(RequeteMiseAJour(chemin_, cheminMiseAJour),
                         [chemin = chemin_, journal = journal_, fin = std::move(fin)](TReponseHttp& reponse) {
                           bool remplace = AppliquerMiseAJour(chemin, reponse, journal);
                           if (fin) fin(remplace);
                         });
  return true;
}

bool TModuleDeRessources::AppliquerMiseAJour(const String& chemin, const TReponseHttp& reponse,
                                             const TJournalLangue& journal) {
  auto refuser = [&](const String& raison) {
    Noter(journal, "Mise à jour de "_cp + chemin + " refusée : "_cp + raison);
    return false;
  };
  if (!reponse.Recue) return refuser(reponse.Erreur);
  // The sign is tested before the unsigned comparison below, where a length of -1 would turn into
  // a huge number.
  if (reponse.LongueurAnnoncee < 0 || reponse.LongueurAnnoncee > INT32_MAX) return refuser("longueur inconnue");
  if (reponse.Corps.size() != std::uint64_t(reponse.LongueurAnnoncee)) return refuser("corps incomplet");
  std::string_view corps(reinterpret_cast<const char*>(reponse.Corps.data()), reponse.Corps.size());
  if (corps.starts_with("<!DOCTYPE")) return refuser("page HTML");
  String raison;
  // The same check runs when a file is loaded, so content that a load would refuse does not
  // replace a usable file.
  if (!VerifierModuleDeLangue(corps, &raison)) return refuser(raison);

  // The old file stays whole until the new one is complete on disk.
  fichiers::TEchecEnregistrement echec;
  if (!fichiers::EnregistrerAtomiquement(chemin, corps, 0644, &echec))
    return refuser(echec.Etape == fichiers::TEtape::Ouverture ? "fichier temporaire impossible"
                                                               : "écriture impossible"_cp);
  Noter(journal, "Module de langue "_cp + chemin + " mis à jour"_cp);
  return true;
}
