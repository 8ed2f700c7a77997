#include "planning/base/FluxBase.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "kernel/objects/Formatter.h"
#include "kernel/parameters/Resultat.h"
#include "kernel/system/Dialogues.h"
#include "kernel/system/Fichiers.h"
#include "network/sessions/ContexteRequete.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetFichier.h"
#include "network/bases/NetGlobales.h"
#include "platform/files/AccesFichiers.h"
#include "platform/rtl/Collation.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/PetitBoutiste.h"
#include "planning/base/TablesBase.h"

VR_CLASSE_IMPL(TSupOldFormatter)

namespace {

constexpr std::int32_t kTailleTailleBloc = 4;
constexpr std::size_t kLongueurExtensionAnnexe = 3;
constexpr std::int32_t kMorceauLecture = 65536;

// The bytes a file gives its block: those of its open stream (the control
// file, held by its lock), else those on disk; none for a missing file.
std::int64_t OctetsFichier(TNetFichier& fichier) {
  if (TFichierReseau* reseau = fichier.FichierReseau()) return reseau->Taille();
  const String nom = fichier.NomFichier();
  if (nom.empty() || !TFile::Existe(nom)) return 0;
  try {
    return TFile::Taille(nom);
  } catch (const Exception&) {
    return 0;
  }
}

// As many bytes as asked unless the stream ends first: the count read.
std::int64_t LireTout(TStream& flux, void* destination, std::int64_t n) {
  auto* octets = static_cast<std::uint8_t*>(destination);
  std::int64_t lus = 0;
  while (lus < n) {
    const auto morceau = std::int32_t(std::min<std::int64_t>(n - lus, kMorceauLecture));
    const std::int32_t recus = flux.Read(octets + lus, morceau);
    if (recus <= 0) break;
    lus += recus;
  }
  return lus;
}

void EcrireTaille(TStream& flux, std::int32_t taille) {
  std::uint8_t octets[kTailleTailleBloc];
  EcrirePetitBoutiste(octets, taille);
  flux.WriteBuffer(octets, kTailleTailleBloc);
}

// Each block's size fits in the bytes that remain after it, and the blocks
// end exactly where the stream ends; the first block, the control file,
// holds something. The stream's position is left where it was.
TErreur* VerifierBlocs(TStream& flux) {
  const std::int64_t debut = flux.Position();
  const std::int64_t fin = flux.Size();
  std::int64_t position = debut;
  std::int32_t numero = 0;
  TErreur* erreur = nullptr;
  while (position < fin && !erreur) {
    const std::int64_t restant = fin - position - kTailleTailleBloc;
    std::uint8_t octets[kTailleTailleBloc];
    flux.SetPosition(position);
    if (restant < 0 || LireTout(flux, octets, kTailleTailleBloc) != kTailleTailleBloc) {
      erreur = new TErreur("Flux de base coupé dans la taille du bloc "_cp + IntToStr(numero + 1));
      break;
    }
    const auto taille = LirePetitBoutiste<std::int32_t>(octets);
    if (taille < 0 || taille > restant)
      erreur = new TErreur("Flux de base coupé : le bloc "_cp + IntToStr(numero + 1) + " annonce " +
                           IntToStr(taille) + " octets, il en reste " + IntToStr(std::max<std::int64_t>(restant, 0)));
    else if (numero == 0 && taille == 0)
      erreur = new TErreur("Flux de base sans fichier de contrôle"_cp);
    position += kTailleTailleBloc + std::int64_t(taille);
    ++numero;
  }
  if (!erreur && numero == 0) erreur = new TErreur("Flux de base vide");
  flux.SetPosition(debut);
  return erreur;
}

// The labels of an error tree, one a line, depth first.
String TexteErreur(TResultat* resultat) {
  if (!resultat) return String();
  String texte = resultat->GetLibelle();
  for (std::int32_t i = 0; i < resultat->NombreFils(); ++i) {
    const String fils = TexteErreur(resultat->Fils(i));
    if (!fils.empty()) texte += "\n" + fils;
  }
  return texte;
}

bool EstExtensionReservee(const String& extension) {
  for (const char* reservee : {"SMP", "LOG"})
    if (ComparerTexteLocaleSansCasse(extension, reservee) == 0) return true;
  if (TNetBase* base = ObtenirNetBase(0)) {
    const String avecPoint = "." + extension;
    for (std::int32_t i = 0; i < base->NombreFichiers(); ++i)
      if (ComparerTexteLocaleSansCasse(base->Fichier(i)->Extension(), avecPoint) == 0) return true;
  }
  return false;
}

}  // namespace

// --- the whole base

std::int64_t TailleFluxBase() {
  TNetBase* base = ObtenirNetBase(0);
  std::int64_t taille = kTailleEnteteFluxBase;
  if (!base) return taille;
  for (std::int32_t i = 0; i < base->NombreFichiers(); ++i)
    taille += kTailleTailleBloc + OctetsFichier(*base->Fichier(i));
  return taille;
}

bool EcrireBaseDansFlux(TStream& flux) {
  TNetBase* base = ObtenirNetBase(0);
  if (!base || base->NombreFichiers() == 0) return false;
  // The name alone: the receiver has no use for where the server keeps its
  // bases, and nobody else should learn it.
  const String nom = TPath::NomFichier(base->Fichier(0)->NomFichier());
  std::array<std::uint8_t, kTailleEnteteFluxBase> entete{};
  const std::size_t longueur = std::min<std::size_t>(nom.size(), kTailleEnteteFluxBase - 1);
  entete[0] = std::uint8_t(longueur);
  std::memcpy(entete.data() + 1, nom.data(), longueur);
  try {
    flux.WriteBuffer(entete.data(), kTailleEnteteFluxBase);
    TBinaryFormatterWithSize ecrivain(&flux, false);
    for (std::int32_t i = 0; i < base->NombreFichiers(); ++i) {
      const std::int64_t avant = flux.Position();
      base->Fichier(i)->EcrireDansFormatter(ecrivain);
      // A file that cannot be opened writes nothing: it still takes its
      // place, empty, or every later file would be read as the one before.
      if (flux.Position() == avant) EcrireTaille(flux, 0);
    }
    // Exactly what was written, whatever the stream held or the files
    // measured before.
    const std::int64_t fin = flux.Position();
    if (flux.Size() > fin) flux.SetSize(fin);
  } catch (const Exception& e) {
    AfficherMessage(true, "Envoi de la base impossible : "_cp + e.Message, "Flux de la base", GenreMessageAlerte,
                    BoutonOk);
    return false;
  }
  return true;
}

String VersionFluxBase() {
  TNetBase* base = ObtenirNetBase(0);
  if (!base || base->NombreFichiers() == 0) return String();
  String version = base->Nom();
  for (std::int32_t i = 0; i < base->NombreFichiers(); ++i) {
    TNetFichier* fichier = base->Fichier(i);
    if (!fichier) return String();
    const String chemin = fichier->NomFichier();
    struct stat etat {};
    version += "|" + chemin;
    if (::stat(Cp1252VersUtf8(chemin).c_str(), &etat) != 0) {
      version += ":-";
      continue;
    }
    version += ":" + IntToStr(std::int64_t(etat.st_dev)) + ":" + IntToStr(std::int64_t(etat.st_ino)) + ":" +
               IntToStr(std::int64_t(etat.st_size)) + ":" + IntToStr(std::int64_t(etat.st_mtim.tv_sec)) + "." +
               IntToStr(std::int64_t(etat.st_mtim.tv_nsec));
  }
  return version;
}

bool LireEnteteFluxBase(TStream& flux, String& nom) {
  std::array<std::uint8_t, kTailleEnteteFluxBase> entete{};
  if (LireTout(flux, entete.data(), kTailleEnteteFluxBase) != kTailleEnteteFluxBase) return false;
  nom.assign(reinterpret_cast<const char*>(entete.data() + 1), entete[0]);
  return true;
}

bool ChargerBaseDepuisFlux(TStream& flux) {
  TNetBase* base = ObtenirNetBase(0);
  TErreur* erreur = base ? VerifierBlocs(flux) : new TErreur("Aucune base ouverte");
  if (!erreur) {
    TGlobalesBase& globales = GlobalesBase();
    const bool chargement = globales.ChargementBaseEnCours;
    // The control file's reader makes the tables again for the stream's base.
    globales.ChargementBaseEnCours = false;
    base->ActiverEtat(EB_ChargementFlux);
    try {
      TBinaryFormatterWithSize lecteur(&flux, false);
      erreur = base->Lire(&lecteur);
    } catch (const Exception& e) {
      erreur = new TErreur(e.Message);
    }
    base->DesactiverEtat(EB_ChargementFlux);
    globales.ChargementBaseEnCours = chargement;
  }
  if (!erreur) return true;
  AfficherMessage(true, "Chargement de la base impossible : "_cp + TexteErreur(erreur), "Flux de la base",
                  GenreMessageAlerte, BoutonOk);
  return false;
}

// --- side files

String ExtensionAnnexe(const String& extension) { return extension.substr(0, kLongueurExtensionAnnexe); }

bool ExtensionAnnexeAdmise(const String& extension) {
  const String coupee = ExtensionAnnexe(extension);
  if (coupee.empty()) return false;
  for (const char c : coupee) {
    const bool chiffre = c >= '0' && c <= '9';
    const bool lettre = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!chiffre && !lettre) return false;
  }
  return !EstExtensionReservee(coupee);
}

String NomFichierAnnexe(const String& cheminBase, const String& extension) {
  const String racine = cheminBase.substr(0, cheminBase.size() - TPath::Extension(cheminBase).size());
  return racine + "." + ExtensionAnnexe(extension);
}

bool EcrireFichierAnnexeDansFlux(TStream& flux, const String& cheminBase, const String& extension) {
  if (cheminBase.empty() || !ExtensionAnnexeAdmise(extension)) return false;
  const String nom = NomFichierAnnexe(cheminBase, extension);
  try {
    if (!TFile::Existe(nom)) {
      EcrireTaille(flux, 0);
      return true;
    }
    TFileStream fichier(nom, fmOpenRead | fmShareDenyWrite);
    TBinaryFormatterWithSize ecrivain(&flux, false);
    ecrivain.EcrireFlux(fichier);
  } catch (const Exception& e) {
    AfficherMessage(true, "Envoi du fichier "_cp + nom + " impossible : " + e.Message, "Flux de la base",
                    GenreMessageAlerte, BoutonOk);
    return false;
  }
  return true;
}

bool LireFichierAnnexeDepuisFlux(TStream& flux, const String& cheminBase, const String& extension) {
  if (cheminBase.empty() || !ExtensionAnnexeAdmise(extension)) return false;
  std::uint8_t octetsTaille[kTailleTailleBloc];
  if (LireTout(flux, octetsTaille, kTailleTailleBloc) != kTailleTailleBloc) return false;
  const auto taille = LirePetitBoutiste<std::int32_t>(octetsTaille);
  if (taille < 0) return false;
  // The bytes that arrive, not the size announced: a lying size costs
  // nothing, and a block cut short replaces nothing.
  std::string octets;
  while (std::int64_t(octets.size()) < taille) {
    const auto morceau = std::min<std::int64_t>(taille - std::int64_t(octets.size()), kMorceauLecture);
    const std::size_t avant = octets.size();
    octets.resize(avant + std::size_t(morceau));
    const std::int64_t lus = LireTout(flux, octets.data() + avant, morceau);
    octets.resize(avant + std::size_t(lus));
    if (lus < morceau) return false;
  }
  // Replaced whole: the old file stays until the new one is on disk.
  return fichiers::EnregistrerAtomiquement(NomFichierAnnexe(cheminBase, extension), octets);
}

void SupprimerFichierAnnexe(const String& extension) {
  TNetBase* base = ObtenirNetBase(0);
  if (!base || base->Nom().empty() || !ExtensionAnnexeAdmise(extension)) return;
  const String nom = NomFichierAnnexe(base->Nom(), extension);
  if (TFile::Existe(nom)) TFile::Supprimer(nom);
}

void SupprimerFichierDISAncien() {
  if (VersionInferieureA(GlobalesBase().VersionBaseCourante, {4, 0, 99})) SupprimerFichierAnnexe("DIS");
}

// --- before each answer

void EcrireParametresAvantReponse() {
  if (TNetBase* base = ObtenirNetBase(0)) base->Controle().EnregistrerParametres();
}

// --- the control file

bool TSupOldFormatter::AccepteLecture(std::int16_t, const String& extension) {
  return ComparerTexteLocaleSansCasse(extension, ".SMP") == 0;
}

bool TSupOldFormatter::AccepteEcriture(INetFichier& fichier) { return SupportsInterface<IControleBase>(&fichier) != nullptr; }

TErreur* TSupOldFormatter::LireEnteteFichier() {
  auto* parametres = SupportsInterface<INetFichierParametres>(&Fichier());
  if (!parametres) return nullptr;
  TErreur* erreur = parametres->LireParametres(*this, TNetFichierParametres::kTailleMaxParametres);
  // The parameters give the base its version: the tables follow it. A base
  // read under its control file makes them itself once it holds the lock.
  if (!erreur && !GlobalesBase().ChargementBaseEnCours) CreerTablesBase();
  return erreur;
}

TErreur* TSupOldFormatter::EcrireEnteteFichier() {
  auto* parametres = SupportsInterface<INetFichierParametres>(&Fichier());
  if (!parametres) return nullptr;
  return parametres->EcrireParametres(*this, TNetFichierParametres::kTailleMaxParametres);
}

// --- module

void InitialiserFluxBase() {
  ContexteRequete().AvantReponseRequete = &EcrireParametresAvantReponse;
  TNetFormatter::EnregistrerClasse<TSupOldFormatter>();
}

void FinaliserFluxBase() {
  if (ContexteRequete().AvantReponseRequete == &EcrireParametresAvantReponse)
    ContexteRequete().AvantReponseRequete = nullptr;
  TGestionnaireListeClasses::Retirer(TClasseNetFormatter::De<TSupOldFormatter>());
}
