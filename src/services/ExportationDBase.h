#pragma once
// The export of the open base to the sibling product: 19 dBase files
// "ZYT_<table>.DBF" written into one folder from a copy of the base's
// tables (ImageExport.h), prepared there (courses split week by week, the
// groups of classes and parts taught together made), so that the base, its
// clients, its journal and its files never see the export's work. The
// groups the preparation made are handed back, for the caller to create in
// the base through the ordinary commands when it keeps them.
//
// The copy is taken on the loop; the preparation and the writing, which
// touch the copy alone, run on a worker thread while the loop goes on
// serving the clients.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/rtl/Chaine.h"
#include "services/ImageExport.h"

// The files in the order they are written, without "ZYT_" and ".DBF".
inline constexpr const char* kTablesExportDBase[] = {
    "MATIERE",     "CIVILITE",  "DISCIPLINE",         "PONDERATION", "PROFESSEUR",   "GROUPE",   "CLASSE",
    "PARTITION",   "PARTIE",    "SALLE",              "RELATIONRESSOURCE", "COURS", "RELATIONCOURS", "JOURFERIE",
    "CONSTANTE",   "LIBELLEHEURE", "LIEU",            "PAYS",        "ELEVE"};

struct TResultatEcritureDBase {
  // True while every file was written; the first failure stops the files
  // that follow (those written stay).
  bool Succes = true;
  String Erreur;
  // The numbers cut to their fields, one line each.
  std::vector<String> Avertissements;
  // The files written, in order.
  std::vector<String> Fichiers;
};

// The resource genres' and the course states' texts in the files.
String NomGenreRessource(std::uint8_t genre);
String NomEtatCours(std::uint8_t etat);

// The 19 files of a prepared image into the folder (an existing one), the
// courses of ZYT_COURS given by record number.
TResultatEcritureDBase EcrireFichiersDBase(const TImageExport& image, const std::vector<std::uint32_t>& coursExport,
                                           double dateExport, const String& dossier);

// The whole export of the open base: `dateExport` taken as
// DateExportRetenue says; `compositions` receives the groups the
// preparation made. `horsBoucle` runs the preparation and the writing
// (by default on a worker thread, the loop serving meanwhile). False when
// a file failed ("SupDBaseErreurEcriture" told through the message hook).
bool ExporterBaseDBase(const String& dossier, std::vector<TGroupeEtComposition>& compositions, double dateExport,
                       TResultatEcritureDBase* resultat = nullptr,
                       const std::function<void(const std::function<void()>&)>& horsBoucle = nullptr);
