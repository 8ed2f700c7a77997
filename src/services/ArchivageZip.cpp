#include "services/ArchivageZip.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>

#include "database/CompresseurAbZipper.h"
#include "kernel/parameters/Resultat.h"
#include "kernel/system/Dialogues.h"
#include "kernel/system/Fichiers.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/TablesBase.h"
#include "planning/base/VieBase.h"
#include "platform/files/EnregistrementGroupe.h"
#include "platform/rtl/Flux.h"
#include "platform/zip/ArchiveZip.h"

namespace {

String SansExtension(const String& chemin) { return chemin.substr(0, chemin.size() - TPath::Extension(chemin).size()); }

String SansQuatreDerniers(const String& chemin) { return chemin.size() > 4 ? chemin.substr(0, chemin.size() - 4) : String(); }

String SansBlancsAuDebut(const String& texte) {
  const auto debut = texte.find_first_not_of(' ');
  return debut == String::npos ? String() : texte.substr(debut);
}

bool Confirmer(const String& texte, const String& titre = String()) {
  return AfficherMessage(true, texte, titre, GenreMessageConfirmation, BoutonOui | BoutonNon) == mrOui;
}

void Alerter(const String& texte, const String& titre) {
  AfficherMessage(true, texte, titre, GenreMessageAlerte, BoutonOk);
}

void SignalerBaseUtilisee() {
  AfficherMessage(true, TexteCle("EcrAffEnvoiBaseAssistanceBaseEnCoursDUtilisation"),
                  TexteCle("EcrZipArchivageImpossible"), GenreMessageInformation, BoutonOk);
}

// The lock of another base's control file taken for the time of the work,
// as the server itself takes it: another process that holds the base keeps
// it, and none takes it meanwhile. A missing control file holds nothing.
// False when the base is held, or a save of another process is under way.
bool VerrouillerAutreBase(const String& controle, std::unique_ptr<TFileStream>& verrou) {
  if (!TFile::Existe(controle)) return true;
  if (std::unique_ptr<TErreur> erreur{TerminerEnregistrementBase(controle)}) return false;
  try {
    verrou = std::make_unique<TFileStream>(controle, std::uint16_t(fmOpenRead | fmShareExclusive));
  } catch (const Exception&) {
    return false;
  }
  return true;
}

// --- packing

// Takes each file the base hands over as a hard link in a folder of its own
// beside the base: one turn of the loop gives a consistent set (a save
// renames new files over the names, and the links keep the files as they
// were), which a worker then reads and compresses off the loop. A file that
// cannot be linked (another file system) is read where it is.
class TCompresseurInstantane : public TCompresseurZip {
 public:
  explicit TCompresseurInstantane(String dossier) : dossier_(std::move(dossier)) {}
  ~TCompresseurInstantane() override {
    for (const String& lien : liens_) ::unlink(Cp1252VersUtf8(lien).c_str());
    if (cree_) ::rmdir(Cp1252VersUtf8(dossier_).c_str());
  }
  bool AjouterFichier(const String& nom) override {
    struct stat etat {};
    if (::stat(Cp1252VersUtf8(nom).c_str(), &etat) != 0 || !S_ISREG(etat.st_mode)) return false;
    if (!cree_) cree_ = ::mkdir(Cp1252VersUtf8(dossier_).c_str(), 0700) == 0;
    const String lien = dossier_ + "/" + TPath::NomFichier(nom);
    if (cree_ && ::link(Cp1252VersUtf8(nom).c_str(), Cp1252VersUtf8(lien).c_str()) == 0) {
      liens_.push_back(lien);
      Fichiers.push_back(lien);
    } else {
      Fichiers.push_back(nom);
    }
    return true;
  }
  std::vector<String> Fichiers;

 private:
  String dossier_;
  bool cree_ = false;
  std::vector<String> liens_;
};

String DossierInstantane(const String& base) {
  static std::atomic<std::uint32_t> numero{0};
  return TPath::Dossier(TFile::CheminComplet(base)) + ".zip-" + IntToStr(::getpid()) + "-" + IntToStr(++numero);
}

bool Compacter(const String& base, const String& archive, bool baseOuverte) {
  const String cible = TCompresseurZip::NomArchive(archive);
  TNetBase* ouverte = ObtenirNetBase(0);
  if (baseOuverte && !ouverte) return false;
  // The open base's lock stays held: no other process takes the base
  // meanwhile. Another base is locked for the time of the work.
  std::unique_ptr<TFileStream> verrou;
  if (!baseOuverte && !VerrouillerAutreBase(base, verrou)) {
    SignalerBaseUtilisee();
    return false;
  }
  TCompresseurInstantane instantane(DossierInstantane(baseOuverte ? ouverte->Nom() : base));
  if (baseOuverte)
    ouverte->ZipperFichiers(instantane);
  else
    ZipperFichiersBase(base, instantane);
  // The archive holds this base alone, whatever the file there held (the
  // user agreed to replace it; it stays until the new one is saved).
  archives::TArchiveZip zip;
  zip.Nouvelle(cible);
  std::atomic<bool> fini{false};
  bool construite = false;
  std::thread travail([&] {
    for (const String& fichier : instantane.Fichiers) zip.AjouterFichier(fichier);
    construite = zip.Construire();
    fini = true;
  });
  // The loop keeps serving while the worker reads and compresses: a
  // request that arrives meanwhile waits no longer than one pass of this
  // loop, which yields its core between passes instead of sleeping.
  while (!fini) {
    ApplicationBase().TraiterMessagesEnAttente();
    std::this_thread::yield();
  }
  travail.join();
  if (!construite || !zip.EnregistrerConstruite()) {
    Alerter(TexteCle("EcrZipArchivageImpossible") + " " + cible, TexteCle("EcrZipArchivageImpossible"));
    return false;
  }
  return true;
}

// --- unpacking

// Why an archive is refused, or empty when every entry may be unpacked.
String MotifRefus(const std::vector<archives::TArchiveZip::TEntree>& entrees) {
  if (entrees.empty()) return "elle ne contient aucun fichier";
  std::set<String> extensions;
  for (const auto& entree : entrees) {
    const String& nom = entree.Nom;
    const String designation = "l'entrée \""_cp + nom + "\" ";
    if (nom.empty() || nom == "." || nom == ".." || nom.find_first_of("/\\:") != String::npos ||
        nom.find('\0') != String::npos)
      return designation + "n'est pas un simple nom de fichier";
    if (entree.Lien || entree.Dossier) return designation + "n'est pas un fichier";
    const String extension = TPath::Extension(nom);
    if (!ExtensionFichierBase(extension)) return designation + "n'est pas un fichier de base";
    if (!extensions.insert(UpperCaseAscii(extension)).second)
      return designation + "a la même extension qu'une autre"_cp;
    if (entree.Taille > kTailleEntreeMaximale) return designation + "est trop grande";
    if (entree.Taille > kTailleSansRapport && entree.Taille / kRapportCompressionMaximal > entree.TailleCompressee)
      return designation + "est trop comprimée"_cp;
  }
  return String();
}

bool Decompacter(const String& archive, const String& cibleChoisie) {
  const String titre = TexteCle("EcrZipChoixRepDecompacterArchive");
  const String cible = TFile::CheminComplet(cibleChoisie);
  const String racine = SansExtension(cible);
  if (TPath::NomFichier(racine).empty()) return false;
  archives::TArchiveZip zip;
  if (!zip.Ouvrir(archive) || !TFile::Existe(archive)) {
    Alerter(Format("L'archive %s ne peut être lue."_cp, {archive}), titre);
    return false;
  }
  const auto entrees = zip.Entrees();
  if (const String motif = MotifRefus(entrees); !motif.empty()) {
    Alerter(Format("L'archive %s est refusée : %s."_cp, {archive, motif}), titre);
    return false;
  }
  // The base at that name, when there is one: held by nobody else for the
  // time of the work, and replaced only after a yes.
  const String controle = racine + ".SMP";
  std::unique_ptr<TFileStream> verrou;
  if (!VerrouillerAutreBase(controle, verrou)) {
    SignalerBaseUtilisee();
    return false;
  }
  std::vector<String> cibles;
  for (const auto& entree : entrees) cibles.push_back(racine + TPath::Extension(entree.Nom));
  const std::vector<String> existants = ListerFichiersBase(controle);
  bool present = !existants.empty();
  for (const String& c : cibles) present = present || TFile::Existe(c);
  if (present && !Confirmer(Format(TexteCle("EcrZipEstPresentSurDisqueDesirezEcraser"), {cible}))) return false;
  fichiers::TEnregistrementGroupe groupe(racine);
  std::set<String> ecrits;
  for (std::size_t i = 0; i < entrees.size(); ++i) {
    // Never more than the size the directory declared: an entry that
    // inflates past it is damaged or lies.
    const auto octets = zip.Lire(entrees[i].Nom, std::size_t(entrees[i].Taille));
    if (!octets) {
      Alerter(Format("L'archive %s est refusée : l'entrée \"%s\" ne peut être lue."_cp, {archive, entrees[i].Nom}),
              titre);
      return false;
    }
    fichiers::TOptionsPublication options;
    options.Dernier = UpperCaseAscii(TPath::Extension(cibles[i])) == ".SMP";
    const std::string_view vue(reinterpret_cast<const char*>(octets->data()), octets->size());
    if (!groupe.Ajouter(cibles[i], vue, 0644, std::move(options))) break;
    ecrits.insert(UpperCaseAscii(TPath::Extension(cibles[i])));
  }
  // The files of the base that was there and that the archive has not go
  // with the same commit: the name holds the restored base alone.
  for (const String& ancien : existants)
    if (!ecrits.contains(UpperCaseAscii(TPath::Extension(ancien)))) groupe.Supprimer(ancien);
  if (groupe.Echoue() || !groupe.Valider()) {
    Alerter(Format("La base %s ne peut être écrite (%s)."_cp, {cible, groupe.FichierEchoue()}), titre);
    return false;
  }
  return true;
}

}  // namespace

TChoixArchivageZip& ChoixArchivageZip() {
  static TChoixArchivageZip choix;
  return choix;
}

bool ExtensionFichierBase(const String& extension) {
  if (extension.size() < 2 || extension.size() > 4 || extension[0] != '.') return false;
  for (std::size_t i = 1; i < extension.size(); ++i) {
    const char c = extension[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  const String majuscules = UpperCaseAscii(extension);
  for (const char* exclue : {".SEM", ".BAK", ".TMP", ".ZIP"})
    if (majuscules == exclue) return false;
  return true;
}

String SuffixeArchive(const String& chemin) {
  const String extension = TPath::Extension(chemin);
  return "(" + (extension.empty() ? String() : extension.substr(1)) + ")";
}

bool ChoisirCibleRecuperation(const String& archive) {
  TChoixArchivageZip& choix = ChoixArchivageZip();
  choix.ArchiveARecuperer = archive;
  String chemin;
  if (!DialogueEnregistrer(TexteCle("EcrZipChoixRepDecompacterArchive"),
                           SansQuatreDerniers(archive) + TexteCle("EcrZipArchive") + "smp",
                           ApplicationBase().FichierBase().Repertoire, chemin)) {
    choix.BaseRecuperee.clear();
    return false;
  }
  choix.CibleRecuperation = chemin;
  return true;
}

bool ChoisirFichiersArchivage(std::int32_t mode, bool& baseOuverte) {
  TChoixArchivageZip& choix = ChoixArchivageZip();
  TFichierBase& fichier = ApplicationBase().FichierBase();
  if (mode == kModeRecuperation) {
    String archive;
    if (!DialogueOuvrir(TexteCle("EcrZipChoixUneArchiveRecuperer"), TexteCle("EcrZipFichiersArchives") + " (*.ZIP)|*.ZIP",
                        fichier.Repertoire, archive)) {
      choix.BaseRecuperee.clear();
      return false;
    }
    return ChoisirCibleRecuperation(archive);
  }
  if (baseOuverte) {
    choix.BaseAArchiver = TPath::Combiner(fichier.Repertoire, fichier.NomFichier);
  } else {
    String base;
    if (!DialogueOuvrir(TexteCle("EcrZipChoixBaseArchiver"), TexteCle("EcrZipFichiersVardello") + " (*.SMP)|*.SMP",
                        fichier.Repertoire, base))
      return false;
    choix.BaseAArchiver = base;
    if (fichier.Charge && TPath::NomFichier(base) == fichier.NomFichier) {
      baseOuverte = true;
      if (fichier.Modifie && Confirmer(TexteCle("EcrZipDesirezEnregistrerBase"))) EnregistrerLaBase();
    }
  }
  String archive;
  if (!DialogueEnregistrer(TexteCle("EcrZipChoixRepertoire"),
                           SansQuatreDerniers(choix.BaseAArchiver) + SuffixeArchive(choix.BaseAArchiver) + ".zip",
                           fichier.Repertoire, archive))
    return false;
  choix.BaseAArchiver = SansBlancsAuDebut(choix.BaseAArchiver);
  // The name the archive will have, ".zip" added when it lacks it.
  choix.ArchiveCible = TCompresseurZip::NomArchive(archive);
  if (!TFile::Existe(choix.ArchiveCible)) return true;
  // The archive there is replaced by the atomic save of the new one, not
  // deleted first: a packing that fails leaves it as it was.
  return Confirmer(Format(TexteCle("EcrZipEstPresentSurDisqueDesirezEcraser"), {choix.ArchiveCible}));
}

bool ExecuterArchivageZip(const String& base, const String& archive, std::int32_t mode, bool baseOuverte) {
  if (!ApplicationBase().FichierBase().Charge) ReinitialiserVersionBase();
  TChoixArchivageZip& choix = ChoixArchivageZip();
  choix.BaseAArchiver = base;
  choix.ArchiveCible = archive;
  bool fait = false;
  if (mode == kModeRecuperation) {
    PatienterPendant(TexteCle("EcrZipDecompactageBaseCours"),
                     [&] { fait = Decompacter(choix.ArchiveARecuperer, choix.CibleRecuperation); });
    if (fait) choix.BaseRecuperee = choix.CibleRecuperation;
  } else {
    PatienterPendant(TexteCle("EcrZipCompactageEnCours"), [&] { fait = Compacter(base, archive, baseOuverte); });
  }
  return fait;
}

bool ArchiverBaseEnZip(std::int32_t mode, bool baseOuverte) {
  TChoixArchivageZip& choix = ChoixArchivageZip();
  choix.BaseRecuperee.clear();
  const bool ok = ChoisirFichiersArchivage(mode, baseOuverte);
  if (ok) ExecuterArchivageZip(choix.BaseAArchiver, choix.ArchiveCible, mode, baseOuverte);
  return ok;
}
