#include "planning/base/VieBase.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

#include "database/translation/Dictionnaire.h"
#include "kernel/parameters/Resultat.h"
#include "kernel/system/Dialogues.h"
#include "kernel/system/Fichiers.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/Calendrier.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/FluxBase.h"
#include "planning/base/IdentiteProduit.h"
#include "planning/base/Journal.h"
#include "planning/base/NomFichierHTML.h"
#include "planning/base/Sauvegardes.h"
#include "planning/base/TablesBase.h"
#include "planning/base/TravauxBase.h"
#include "platform/rtl/Collation.h"
#include "platform/rtl/Flux.h"

void TFichierBase::DefinirCharge(bool charge) {
  if (Charge == charge) return;
  Charge = charge;
  if (OnCharge) OnCharge();
}

void TFichierBase::DefinirNom(const String& nomFichier, const String& repertoire) {
  if (NomFichier == nomFichier && Repertoire == repertoire) return;
  NomFichier = nomFichier;
  Repertoire = repertoire;
  if (OnNomFichier) OnNomFichier();
}

void TFichierBase::DefinirModifie(bool modifie) {
  if (Modifie == modifie) return;
  Modifie = modifie;
  if (OnModifie) OnModifie();
}

namespace {

TApplicationBaseNeutre g_neutre;
IApplicationBase* g_application = nullptr;
bool g_reparation = false;

// The mode in which this server holds a base's files: read-write, exclusive.
constexpr std::uint8_t kModeOuverture = 1;

void Alerte(const String& texte, const String& titre = String()) {
  AfficherMessage(true, texte, titre, GenreMessageAlerte, BoutonOk);
}

String AvecExtensionSmp(const String& chemin) {
  const String complet = TFile::CheminComplet(chemin);
  return complet.substr(0, complet.size() - TPath::Extension(complet).size()) + ".SMP";
}

String NomAncienDe(const String& chemin) {
  String ancien = chemin;
  TFile::NomAncien(ancien);
  return ancien;
}

bool MemeChemin(const String& a, const String& b) { return ComparerTexteLocaleSansCasse(a, b) == 0; }

// The last record numbers are the open base's: a base made new, or read in
// its place, starts from its own (none, or those its files give), never from
// those of the base before it in this process.
void OublierNumerosArticles() { ContextePlanning().DerniersNumerosArticles.fill(TNumeroArticle()); }

// Another process holds the file: it cannot be opened for exclusive use.
// A missing file is held by nobody.
bool TenuAilleurs(const String& chemin) {
  if (!TFile::Existe(chemin)) return false;
  try {
    TFileStream essai(chemin, std::uint16_t(fmOpenRead | fmShareExclusive));
  } catch (const Exception&) {
    return true;
  }
  return false;
}

String SansExtension(const String& nom) { return nom.substr(0, nom.size() - TPath::Extension(nom).size()); }

void MettreAJourFichierBase(TNetBase& base) {
  TFichierBase& fichier = ApplicationBase().FichierBase();
  fichier.DefinirNom(TPath::NomFichier(base.Nom()), TPath::Dossier(base.Nom()));
  fichier.DefinirCharge(true);
}

// The lock of the open base's control file, held through a second
// descriptor of the same opening while base 0 points at another name:
// the control file can be let go (and base 0 write elsewhere) without
// another process taking the base meanwhile.
class TGardeVerrou {
 public:
  explicit TGardeVerrou(TNetControleBase& controle) {
    if (!controle.EstVerrouillee() || !controle.FichierReseau()) return;
    if (auto* flux = dynamic_cast<TFileStream*>(&controle.FichierReseau()->Flux()))
      if (flux->Descripteur() >= 0) fd_ = ::dup(flux->Descripteur());
  }
  ~TGardeVerrou() { Liberer(); }
  TGardeVerrou(const TGardeVerrou&) = delete;
  TGardeVerrou& operator=(const TGardeVerrou&) = delete;
  void Liberer() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// The save of the base at that name that a killed process left half made
// carried out, before anything decides from what is there; a failure is
// told again by the lock that follows, which is then not taken.
void TerminerEnregistrementInterrompu(const String& chemin) {
  std::unique_ptr<TErreur>(TerminerEnregistrementBase(chemin));
}

// A copy at `cible` of the base named `courant` would write over the base's
// own files or its "_ancien" copy.
bool CopieSurElleMeme(const String& cible, const String& courant) {
  return MemeChemin(cible, courant) || MemeChemin(cible, NomAncienDe(courant)) ||
         MemeChemin(NomAncienDe(cible), courant);
}

// The base let go and pointed at another name, its parameters read at the
// next lock (those in memory are the open base's, taken along).
bool DeverrouillerEtRenommer(TNetBase& base, const String& cible) {
  TNetControleBase& controle = base.Controle();
  std::unique_ptr<TErreur>(controle.Deverrouiller(true));
  const bool lire = controle.GetLireParametresAuVerrouillage();
  controle.SetLireParametresAuVerrouillage(true);
  const bool renommee = base.Renommer(cible, false);
  controle.SetLireParametresAuVerrouillage(lire);
  return renommee;
}

}  // namespace

// --- the neutral application

void TApplicationBaseNeutre::DebuterSessionDeTravail() {
  if (TNetBase* base = ObtenirNetBase(0)) base->Session().Debuter();
}

bool TApplicationBaseNeutre::BaseModifiee() {
  TNetBase* base = ObtenirNetBase(0);
  return base && base->Session().EstActive();
}

void TApplicationBaseNeutre::TerminerSessionDeTravail() {
  if (TNetBase* base = ObtenirNetBase(0)) base->Session().Terminer();
}

void TApplicationBaseNeutre::CommandeEnregistrer() { EnregistrerLaBase(); }

IApplicationBase& ApplicationBase() { return g_application ? *g_application : g_neutre; }

void DefinirApplicationBase(IApplicationBase* application) { g_application = application; }

String TexteCle(const char* cle) {
  String texte = Traduire(cle, 0);
  return texte.empty() ? String(cle) : texte;
}

bool& ReparationBaseNecessaire() { return g_reparation; }

String TexteErreur(TResultat* erreur) {
  if (!erreur) return String();
  String texte = erreur->GetLibelle();
  for (std::int32_t i = 0; i < erreur->NombreFils(); ++i) {
    const String fils = TexteErreur(erreur->Fils(i));
    if (!fils.empty()) texte += (texte.empty() ? "" : " : ") + fils;
  }
  return texte;
}

// --- sizes

std::int64_t TailleFichiersBase(const String& chemin) {
  const String complet = TFile::CheminComplet(chemin);
  const String racine = SansExtension(TPath::NomFichier(complet)) + ".";
  std::int64_t total = 0;
  std::error_code ec;
  for (const auto& entree : std::filesystem::directory_iterator(Cp1252VersUtf8(TPath::Dossier(complet)), ec)) {
    std::error_code ecType;
    if (!entree.is_regular_file(ecType)) continue;
    const String nom = Utf8VersCp1252(entree.path().filename().string());
    if (nom.size() <= racine.size() || nom.compare(0, racine.size(), racine) != 0) continue;
    const auto taille = entree.file_size(ecType);
    if (!ecType) total += std::int64_t(taille);
  }
  return total;
}

std::int64_t EspaceLibreDisque(const String& chemin) {
  std::filesystem::path dossier = std::filesystem::path(Cp1252VersUtf8(TFile::CheminComplet(chemin))).parent_path();
  std::error_code ec;
  // A folder still to be made lies on the file system of its nearest parent.
  while (!dossier.empty() && !std::filesystem::is_directory(dossier, ec) && dossier != dossier.root_path())
    dossier = dossier.parent_path();
  struct statvfs etat {};
  if (dossier.empty() || ::statvfs(dossier.c_str(), &etat) != 0) return 0;
  return std::int64_t(etat.f_bavail) * std::int64_t(etat.f_frsize);
}

// --- opening

bool LireLaBase(const String& chemin) {
  const String base0 = AvecExtensionSmp(chemin);
  // A new base whose save was made but not finished has its control file
  // still under a temporary name.
  TerminerEnregistrementInterrompu(base0);
  if (!TFile::Existe(base0)) {
    Alerte(TexteCle("SupConstLa_base2") + " " + base0 + " " + TexteCle("SupFichiNExistePas"));
    return false;
  }
  if (!FermerBaseApresConfirmation()) return false;
  // The "_ancien" copy of a base and the base it was copied from are one
  // base: a process that holds either one is working on it.
  if (TenuAilleurs(NomAncienDe(base0))) {
    Alerte(TexteCle("SupFichiImpossibleDOuvrirLaBase") + " " + base0 + " ! " + TexteCle("SupFichiFichierAncienUtilise"));
    return false;
  }
  constexpr std::string_view kSuffixeAncien = "_ancien.smp";
  if (base0.size() > kSuffixeAncien.size()) {
    String fin = base0.substr(base0.size() - kSuffixeAncien.size());
    for (char& c : fin) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (fin == kSuffixeAncien &&
        TenuAilleurs(base0.substr(0, base0.size() - kSuffixeAncien.size()) + ".SMP")) {
      Alerte(TexteCle("SupFichiImpossibleDOuvrirLaBase") + " " + base0 + " ! " +
             TexteCle("SupFichiFichierOriginalUtilise"));
      return false;
    }
  }
  TNetBase* base = ObtenirNetBase(0);
  if (!base) return false;
  OublierNumerosArticles();
  if (!base->Renommer(base0, false)) return false;
  g_reparation = false;
  TNetControleBase& controle = base->Controle();
  std::unique_ptr<TErreur>(controle.Verrouiller(false, kModeOuverture, 0));
  if (!controle.EstVerrouillee()) {
    Alerte(TexteCle("SupFichiPbOuvertureBaseDejaUtilisee"));
    return false;
  }
  IApplicationBase& application = ApplicationBase();
  const bool lue = ConfirmerConversionBase(&CreerTablesBase, String());
  application.TraiterMessagesEnAttente();
  if (!lue) {
    // A base that could not be read or converted is not left half open:
    // no tables, and the control file let go.
    AvecControleBase([](IControleBase&) { LibererTablesBase(); });
    std::unique_ptr<TErreur>(controle.Deverrouiller(true));
    return false;
  }
  String titre = TexteCle("SupFichiLectureDe");
  if (base->EtatActif(EB_AncienneVersion)) titre += " " + TexteCle("SupFichiPeutEtreLong");
  PatienterPendant(titre, &ApresLectureBase);
  application.TraiterMessagesEnAttente();
  MettreAJourFichierBase(*base);
  // An upgraded or repaired base differs from its files.
  if (base->EtatActif(EB_AncienneVersion) || g_reparation) application.DebuterSessionDeTravail();
  if (g_reparation)
    AfficherMessage(true, TexteCle("SupFichiReparationBaseNecessaire"), String(), GenreMessageInformation, BoutonOk);
  application.MemoriserBase(base->Nom());
  application.ModifierBaseProfilServeur(base->Nom());
  return true;
}

// --- closing

void FermerBase() {
  TFichierBase& fichier = ApplicationBase().FichierBase();
  if (fichier.Charge) {
    fichier.DefinirCharge(false);
    ContextePlanning().Parametres.Modifie = false;
    if (TNetBase* base = ObtenirNetBase(0)) {
      std::unique_ptr<TErreur>(base->Controle().Deverrouiller(true));
      AvecControleBase([](IControleBase&) { LibererTablesBase(); });
      base->Controle().SetLireParametresAuVerrouillage(true);
      // The changes went with the base: nothing is left to save, and the
      // next base opened must not be asked to save them.
      base->Session().Terminer();
    }
  }
  ReinitialiserAffichageFamilles();
  LibererEtatPlacement();
  FermerJournal();
}

bool DemanderEnregistrementAvantFermeture() {
  IApplicationBase& application = ApplicationBase();
  if (!application.FichierBase().Charge || !application.BaseModifiee() || application.ServeurEnModeExclusif() ||
      application.FichierBase().Consultation)
    return true;
  const std::int32_t reponse = AfficherMessage(true, TexteCle("SupFichiSauvegardeDernieresModifs"), String(),
                                               GenreMessageConfirmation, BoutonOui | BoutonNon | BoutonAnnuler);
  if (reponse == mrAnnuler) return false;
  if (reponse == mrOui) application.CommandeEnregistrer();
  return true;
}

bool FermerBaseApresConfirmation() {
  if (!DemanderEnregistrementAvantFermeture()) return false;
  FermerBase();
  return true;
}

// --- saving

bool EnregistrerLaBase(bool sansTransfert) {
  TNetBase* base = ObtenirNetBase(0);
  if (!base || base->Nom().empty()) return false;
  SupprimerFichierDISAncien();
  // The files as they are on disk become the "_ancien" base before anything
  // is written: without that copy a crash during the write could leave no
  // whole base, so the save does not go on. The base keeps its lock: the
  // copy only reads its files.
  if (!sansTransfert) {
    if (TErreur* erreur = TransfererFichiersBaseVersAncien(base->Nom(), false)) {
      std::unique_ptr<TErreur> garde(erreur);
      Alerte(TexteCle("SupFichiCopieAncienImpossible") + " " + TexteErreur(erreur), TexteCle("SupFichiEnregistrementBase"));
      return false;
    }
  }
  const bool ecrite = EnregistrerBaseSousAttente();
  IApplicationBase& application = ApplicationBase();
  // A base that could not be written still differs from its files.
  if (ecrite) application.TerminerSessionDeTravail();
  if (application.ServeurActif()) application.DefinirBaseChargeeServeur(true);
  return ecrite;
}

void EnregistrerLaBaseSous() {
  TNetBase* base = ObtenirNetBase(0);
  if (!base) return;
  const String courant = base->Nom();
  String choisi;
  if (!DialogueEnregistrer(TexteCle("SupFichiEnregistrerSous"), SansExtension(TPath::NomFichier(courant)) + ".SMP",
                           TPath::Dossier(courant), choisi))
    return;
  String cible = TFile::CheminComplet(choisi);
  if (TPath::Extension(cible).empty()) cible += ".SMP";
  if (MemeChemin(cible, courant)) {
    EnregistrerLaBase();
    return;
  }
  if (MemeChemin(cible, NomAncienDe(courant)) || MemeChemin(NomAncienDe(cible), courant)) {
    Alerte(TexteCle("SupFichiImpossibleDeCopier") + TPath::NomFichier(cible) + ")! \n" +
           TexteCle("SupFichiChoisirAutreNomOuEnregistrerSous"));
    return;
  }
  TerminerEnregistrementInterrompu(cible);
  const bool existait = TFile::Existe(cible);
  if (existait) {
    if (AfficherMessage(true, TexteCle("SupFichiFichierExisteDeja"), String(), GenreMessageConfirmation,
                        BoutonOui | BoutonNon) != mrOui)
      return;
    if (TenuAilleurs(cible)) {
      Alerte(TexteCle("SupFichiCopieImpossibleBaseDejaUtilisee"));
      return;
    }
    // The base that was there stays whole in its "_ancien" files.
    if (TErreur* erreur = TransfererFichiersBaseVersAncien(cible, false)) {
      std::unique_ptr<TErreur> garde(erreur);
      Alerte(TexteCle("SupFichiCopieAncienImpossible") + " " + TexteErreur(erreur), TexteCle("SupFichiEnregistrementBase"));
      return;
    }
  }
  if (EspaceLibreDisque(cible) < TailleFichiersBase(courant)) {
    Alerte(TexteCle("SupFichiImpossiblePlusPlace"), TexteCle("SupFichiEnregistrementBase"));
    return;
  }
  TNetControleBase& controle = base->Controle();
  // The open base stays locked until the new one is.
  TGardeVerrou garde(controle);
  const bool renommee = DeverrouillerEtRenommer(*base, cible);
  // The parameters in memory are the open base's: the new name's first lock
  // must not read those of a base that was there before.
  const bool chargement = GlobalesBase().ChargementBaseEnCours;
  const auto verrouillerSansLire = [&controle, chargement] {
    GlobalesBase().ChargementBaseEnCours = true;
    std::unique_ptr<TErreur>(controle.Verrouiller(false, kModeOuverture, 0));
    GlobalesBase().ChargementBaseEnCours = chargement;
  };
  // A base that was at the target is locked and written over; a new one is
  // written whole before its name exists (a lock would make its control
  // file first, empty), and locked once it does.
  if (renommee && existait) verrouillerSansLire();
  bool ecrite = false;
  TParametresBase& parametres = ContextePlanning().Parametres;
  const String fichierHTML = parametres.FichierRacineHTML;
  if (renommee && (controle.EstVerrouillee() || !existait)) {
    if (existait) garde.Liberer();
    // The files of the base that was there and that this one has not go
    // with the same save.
    base->RemplacerAutreBase(true);
    // Its web pages' file follows its new name, saved with it.
    ActualiserNomFichierHTML(parametres, cible);
    ecrite = EnregistrerLaBase(true);
    base->RemplacerAutreBase(false);
    if (ecrite && !existait) {
      verrouillerSansLire();
      if (!controle.EstVerrouillee()) {
        // Whole at its name, but another process took it first.
        Alerte(TexteCle("SupFichiCopieImpossibleBaseDejaUtilisee"));
        ecrite = false;
      }
    }
  } else if (renommee) {
    Alerte(TexteCle("SupFichiCopieImpossibleBaseDejaUtilisee"));
  }
  if (!ecrite) {
    // Back to the base that was open, whole on disk and in memory (its web
    // pages' file name too). A new base that could not be written left
    // nothing under its name.
    parametres.FichierRacineHTML = fichierHTML;
    std::unique_ptr<TErreur>(controle.Deverrouiller(true));
    base->Renommer(courant, false);
    garde.Liberer();
    verrouillerSansLire();
    return;
  }
  garde.Liberer();
  if (!existait) SupprimerFichiersBase(NomAncienDe(cible));
  IApplicationBase& application = ApplicationBase();
  application.MemoriserBase(base->Nom());
  MettreAJourFichierBase(*base);
  application.DefinirNomBaseServeur(base->Nom());
  application.ModifierBaseProfilServeur(base->Nom());
}

void CopierLaBase() {
  TNetBase* base = ObtenirNetBase(0);
  if (!base) return;
  const String courant = base->Nom();
  String choisi;
  if (!DialogueEnregistrer(TexteCle("SupConstCréer_une_copie_de_la_base7"_cp.c_str()),
                           SansExtension(TPath::NomFichier(courant)) + ".SMP", TPath::Dossier(courant), choisi))
    return;
  const String cible = AvecExtensionSmp(choisi);
  if (MemeChemin(cible, courant)) {
    Alerte(TexteCle("SupFichiCopieImpossible"));
    return;
  }
  if (CopieSurElleMeme(cible, courant)) {
    Alerte(TexteCle("SupFichiImpossibleDeCopier") + TPath::NomFichier(cible) + ")! \n" +
           TexteCle("SupFichiChoisirAutreNomOuEnregistrerSous"));
    return;
  }
  EnregistrerCopieBase(cible, true, TexteCle("SupFichiCopieDeBase"), TexteCle("SupFichiCopieImpossiblePlusPlace"));
}

bool EnregistrerCopieBase(const String& cibleDemandee, bool demander, const String& titre,
                          const String& messagePlusPlace) {
  TNetBase* base = ObtenirNetBase(0);
  if (!base || base->Nom().empty()) return false;
  const String courant = base->Nom();
  const String cible = TFile::CheminComplet(cibleDemandee);
  // Writing over the base's own files or its "_ancien" copy would leave no
  // whole base behind: refused before any file is touched.
  if (CopieSurElleMeme(cible, courant)) {
    Alerte(TexteCle("SupFichiCopieImpossible"), titre);
    return false;
  }
  TerminerEnregistrementInterrompu(cible);
  const bool existait = TFile::Existe(cible);
  if (existait && demander &&
      AfficherMessage(true, TexteCle("SupFichiFichierExisteDeja"), titre, GenreMessageConfirmation,
                      BoutonOui | BoutonNon) != mrOui)
    return false;
  if (TenuAilleurs(cible)) {
    Alerte(TexteCle("SupFichiCopieImpossibleBaseDejaUtilisee"), titre);
    return false;
  }
  if (EspaceLibreDisque(cible) < TailleFichiersBase(courant)) {
    Alerte(messagePlusPlace, titre);
    return false;
  }
  // The open base keeps its name and its lock: the copy is an image of its
  // files, written at the target off the loop.
  bool copiee = false;
  PatienterPendant(TexteCle("SupFichiCopieEnCours"), [&copiee, &cible] {
    copiee = EnregistrerCopieBaseReseau(cible);
    MasquerPatienceGlobale();
  });
  // A copy job that failed has told the user why.
  return copiee;
}

// --- new bases

void ReinitialiserParametresNouvelleBase() {
  TContextePlanning& contexte = ContextePlanning();
  LibellesHeuresParDefaut(contexte.Parametres.LibellesHeures, contexte.Grille);
  contexte.Parametres.InitialiserParDefaut();
  contexte.Parametres.EspacementMinimumClasse = 0;
  contexte.Parametres.EspacementMinimumProfesseur = 0;
  // A new base backs itself up and archives from the start, beside itself.
  InitialiserParametresSauvegardeEtArchivage(contexte.Parametres.Sauvegarde, contexte.Parametres.Archivage);
}

bool CreerNouvelleBase(const String& cibleDemandee) {
  TNetBase* base = ObtenirNetBase(0);
  if (!base) return false;
  if (ApplicationBase().FichierBase().Charge && !FermerBaseApresConfirmation()) return false;
  const String cible = AvecExtensionSmp(cibleDemandee);
  TerminerEnregistrementInterrompu(cible);
  if (TFile::Existe(cible)) {
    if (TenuAilleurs(cible)) {
      Alerte(TexteCle("SupFichiPbOuvertureBaseDejaUtilisee"));
      return false;
    }
    // The base that had the name is kept whole as its "_ancien" base.
    if (TErreur* erreur = TransfererFichiersBaseVersAncien(cible, true)) {
      std::unique_ptr<TErreur> garde(erreur);
      Alerte(TexteCle("SupFichiCopieAncienImpossible") + " " + TexteErreur(erreur));
      return false;
    }
  }
  TypeVersion version{};
  InitialiserIdentiteProduit(version);
  GlobalesBase().VersionBaseCourante = version;
  ReinitialiserVersionBase();
  base->DesactiverEtat(EB_Conversion);
  base->ActiverEtat(EB_NouvelleBase);
  bool ouverte = LireBaseDepuisFichier(cible);
  if (ouverte && !base->Controle().EstVerrouillee()) {
    std::unique_ptr<TErreur>(base->Controle().Verrouiller(false, kModeOuverture, 0));
    if (!base->Controle().EstVerrouillee()) {
      Alerte(TexteCle("SupFichiPbOuvertureBaseDejaUtilisee"));
      ouverte = false;
    }
  }
  base->DesactiverEtat(EB_NouvelleBase);
  IApplicationBase& application = ApplicationBase();
  if (ouverte) {
    application.MemoriserBase(base->Nom());
    application.DefinirNomBaseServeur(base->Nom());
    application.DefinirBaseChargeeServeur(true);
    application.ModifierBaseProfilServeur(base->Nom());
  }
  return ouverte;
}

void EnregistrerNouvelleBaseSous() {
  TNetBase* base = ObtenirNetBase(0);
  if (!base) return;
  base->DesactiverEtat(EB_Conversion);
  String choisi;
  const bool choisie =
      DialogueEnregistrer(TexteCle("SupFichiEnregistrerNouveauSous"), String(), TPath::Dossier(base->Nom()), choisi);
  if (choisie) {
    String cible = TFile::CheminComplet(choisi);
    if (TPath::Extension(cible).empty()) cible += ".SMP";
    if (TFile::Existe(cible) && AfficherMessage(true, TexteCle("SupFichiFichierExisteDeja"), String(),
                                                GenreMessageConfirmation, BoutonOui | BoutonNon) != mrOui)
      return;
    CreerNouvelleBase(cible);
    return;
  }
  IApplicationBase& application = ApplicationBase();
  application.DefinirNomBaseServeur(String());
  application.DefinirBaseChargeeServeur(false);
  TFichierBase& fichier = application.FichierBase();
  fichier.DefinirCharge(false);
  fichier.DefinirNom(String(), String());
  ContextePlanning().Parametres.Modifie = false;
  application.ModifierBaseProfilServeur(String());
}

bool LireBaseDepuisFichier(const String& chemin) {
  TNetBase* base = ObtenirNetBase(0);
  if (!base) return false;
  const bool nouvelle = base->EtatActif(EB_NouvelleBase);
  OublierNumerosArticles();
  // A new base's files are written at once, so that its name is taken.
  if (!base->Renommer(chemin, nouvelle)) return false;
  g_reparation = false;
  TNetControleBase& controle = base->Controle();
  std::unique_ptr<TErreur>(controle.Verrouiller(true, kModeOuverture, 0));
  if (!controle.EstVerrouillee()) {
    base->DesactiverEtat(EB_Conversion);
    return false;
  }
  IApplicationBase& application = ApplicationBase();
  const bool lue = ConfirmerConversionBase(&CreerTablesBase, String());
  if (lue && !nouvelle) {
    PatienterPendant(TexteCle("SupFichiLecturede"), &ApresLectureBase);
    MettreAJourFichierBase(*base);
    application.DebuterSessionDeTravail();
  } else if (lue) {
    TContextePlanning& contexte = ContextePlanning();
    const bool lire = controle.GetLireParametresAuVerrouillage();
    controle.SetLireParametresAuVerrouillage(true);
    CreerStructuresParDefaut();
    MettreAJourFichierBase(*base);
    LibellesHeuresParDefaut(contexte.Parametres.LibellesHeures, contexte.Grille);
    contexte.Parametres.DemiPension.Valider(0, contexte.Grille);
    ReinitialiserParametresNouvelleBase();
    // Its web pages' file, named after it.
    ActualiserNomFichierHTML(contexte.Parametres, base->Nom());
    application.PlanifierSauvegardesEtExport();
    std::unique_ptr<TErreur>(base->Ecrire(nullptr));
    controle.SetLireParametresAuVerrouillage(lire);
    application.DebuterSessionDeTravail();
    contexte.Parametres.PlaceDemiJournee = PlaceDeMidi(contexte.Parametres.LibellesHeures, contexte.Grille);
  } else {
    AvecControleBase([](IControleBase&) { LibererTablesBase(); });
    std::unique_ptr<TErreur>(controle.Deverrouiller(true));
  }
  base->DesactiverEtat(EB_Conversion);
  // A base whose conversion failed is not open.
  return lue;
}

bool OuvrirOuCreerBase(const String& chemin, bool& cree) {
  const String cible = AvecExtensionSmp(chemin);
  // A base whose save was made but not finished is there: it is opened.
  TerminerEnregistrementInterrompu(cible);
  cree = !TFile::Existe(cible);
  return cree ? CreerNouvelleBase(cible) : LireLaBase(cible);
}

// --- merging

void FusionnerBase(const String& chemin) {
  TNetBase* base = ObtenirNetBase(0);
  if (!base) return;
  const String courant = base->Nom();
  const String autre = AvecExtensionSmp(chemin);
  if (!TFile::Existe(autre)) {
    Alerte(TexteCle("SupConstLa_base2") + " " + autre + " " + TexteCle("SupFichiNExistePas"));
    return;
  }
  if (!base->Renommer(autre, false)) return;
  g_reparation = false;
  base->ActiverEtat(EB_Fusion);
  PatienterPendant(TexteCle("SupFichiFusionDeLaBase") + " " + SansExtension(TPath::NomFichier(autre)),
                   [base] { std::unique_ptr<TErreur>(base->Lire(nullptr)); });
  base->DesactiverEtat(EB_Fusion);
  base->Renommer(courant, false);
}

void InitialiserVieBase() {
  EnregistrerEtapeApresLecture(1, &CreerStructuresParDefaut);
}
