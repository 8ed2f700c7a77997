/*
 * Keeps the process-wide pointer to the screens and finds the skin file beside the program. The
 * search refreshes the local copy from the folder named in the user hive, if that key opens, then
 * judges only by the local file. The file operations report through an error code, so a refused
 * copy does not end the search.
 */
#include "app/HabillageApplication.h"

#include <filesystem>
#include <system_error>

#include "database/translation/Dictionnaire.h"
#include "kernel/system/AccesRegistre.h"
#include "kernel/system/Dialogues.h"
#include "platform/rtl/Programme.h"

namespace {

IHabillageApplication* g_habillage = nullptr;

// Room for a folder's name in the user hive's value.
constexpr std::size_t kPlaceDossier = 4096;

std::filesystem::path Chemin(const String& texte) { return std::filesystem::path(Cp1252VersUtf8(texte)); }

String LireDossier(const String& nom) {
  String erreur;
  std::optional<String> valeur =
      AccesRegistre::LireChaine(registre::TRuche::Utilisateur, kCleSkinApplication, nom, kPlaceDossier, erreur);
  return valeur ? *valeur : String();
}

}  // namespace

IHabillageApplication* HabillageApplication() { return g_habillage; }
void DefinirHabillageApplication(IHabillageApplication* habillage) { g_habillage = habillage; }

bool TrouverFichierSkinDans(const String& dossierProgramme, const String& cheminProgramme, String& chemin) {
  namespace fs = std::filesystem;
  chemin = dossierProgramme + kNomFichierSkinApplication;
  const fs::path local = Chemin(chemin);
  std::error_code ec;
  if (registre::OuvrirCle(registre::TRuche::Utilisateur, kCleSkinApplication)) {
    // The value named by the program's full path first.
    String dossier = LireDossier(cheminProgramme);
    if (dossier.empty()) dossier = LireDossier(fs::path(kNomFichierSkinApplication).stem().string());
    if (!dossier.empty()) {
      // The file name is appended as plain text, so "D:/Skins" must first become "D:/Skins/".
      if (dossier.back() != '/') dossier += '/';
      const fs::path source = Chemin(dossier + kNomFichierSkinApplication);
      if (fs::is_regular_file(source, ec)) {
        const bool manquant = !fs::exists(local, ec);
        // The age is compared only when a local file exists, and equal times cause no copy.
        const bool ancien = !manquant && fs::last_write_time(local, ec) < fs::last_write_time(source, ec);
        // A copy takes over the source's permissions; without the added write right, a read-only
        // source would leave a local file that the next refresh could not overwrite.
        if ((manquant || ancien) && fs::copy_file(source, local, fs::copy_options::overwrite_existing, ec))
          fs::permissions(local, fs::perms::owner_write, fs::perm_options::add, ec);
      }
    }
  }
  const bool trouve = fs::is_regular_file(local, ec);
  if (!trouve)
    AfficherMessage(true, TraduireCle("ApplicationVRSkinFileAbsent"), String(), GenreMessageInformation, BoutonOk,
                    nullptr, false);
  return trouve;
}

bool TrouverFichierSkin(String& chemin) {
  return TrouverFichierSkinDans(RepertoireApplication(),
                                RepertoireApplication() + Chemin(ParamStr(0)).filename().string(), chemin);
}
