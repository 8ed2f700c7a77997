/*
 * Turns a whole base into one stream and back: a fixed header, the parameters when the file has
 * them, then data blocks and commands, each opened by a marker string. A reader asks
 * DonneeSuivante or CommandeSuivante first, since a match consumes the marker that LireDonnee and
 * LireCommande expect to be behind them. The writing methods put out the same fields in the same
 * order. Some failures come back as TErreur trees; others, notably in the command methods, leave
 * as exceptions.
 */
#include "network/bases/NetDatabaseFormatter.h"

#include <array>
#include <cstring>

#include "kernel/parameters/Resultat.h"
#include "network/objects/FormatSerialisation.h"
#include "network/objects/OrdreReseau.h"
#include "network/bases/CommandeModification.h"
#include "network/bases/ErreursBases.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetDonnee.h"
#include "platform/rtl/Collation.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/PetitBoutiste.h"

VR_CLASSE_IMPL(TNetDatabaseFormatter)

namespace {

// One length byte, 255 bytes of name and four 32-bit parts make 1 + 255 + 16 = 272; with the 4
// bytes ahead of them the header is 276, and the build stops if kTailleEntete disagrees.
constexpr std::size_t kTailleVersion = 272;
constexpr std::size_t kDebutVersion = 4;
static_assert(kDebutVersion + kTailleVersion == TNetDatabaseFormatter::kTailleEntete);

}  // namespace

void VersionVersOctets(const TypeVersion& version, std::uint8_t* octets) {
  octets[0] = version.Nom.Longueur;
  // All 255 bytes are copied whatever the length byte says, which keeps the four parts at fixed
  // offsets from 256 on.
  std::memcpy(octets + 1, version.Nom.Octets, 255);
  EcrirePetitBoutiste<std::uint32_t>(octets + 256, version.Partie1);
  EcrirePetitBoutiste<std::uint32_t>(octets + 260, version.Partie2);
  EcrirePetitBoutiste<std::uint32_t>(octets + 264, version.Partie3);
  EcrirePetitBoutiste<std::uint32_t>(octets + 268, version.Partie4);
}

TypeVersion VersionDepuisOctets(const std::uint8_t* octets) {
  TypeVersion version{};
  version.Nom.Longueur = octets[0];
  std::memcpy(version.Nom.Octets, octets + 1, 255);
  version.Partie1 = LirePetitBoutiste<std::uint32_t>(octets + 256);
  version.Partie2 = LirePetitBoutiste<std::uint32_t>(octets + 260);
  version.Partie3 = LirePetitBoutiste<std::uint32_t>(octets + 264);
  version.Partie4 = LirePetitBoutiste<std::uint32_t>(octets + 268);
  return version;
}

bool TNetDatabaseFormatter::AccepteLecture(std::int16_t premierMot, const String&) { return premierMot == kMagique; }

bool TNetDatabaseFormatter::AccepteEcriture(INetFichier& fichier) {
  return ComparerTexteLocaleSansCasse(fichier.Extension(), ".ZYT") == 0;
}

// Expects the stream at the first byte of the file. The magic word is read along with the rest but
// not compared again: AccepteLecture is where it is tested.
TErreur* TNetDatabaseFormatter::LireEnteteFichier() {
  std::array<std::uint8_t, kTailleEntete> entete{};
  const std::int32_t lus = LireTampon(entete.data(), kTailleEntete);
  if (lus != kTailleEntete || LectureEchouee())
    return new TErreur(Format("LireEnteteFichier %s : Erreur chargement", {Fichier().NomFichier()}));
  // Without a base the version is passed over, but the parameters are still read from the position
  // just after the header.
  if (TNetBase* base = Fichier().Base()) {
    // Only the control file holds a whole base: a version taken from any
    // other file would drop the base's files, the one being read among them.
    if (static_cast<INetFichier*>(base->Fichier(0)) != &Fichier())
      return Envelopper(new TErreur("Seul le fichier de contrôle d'une base contient la base entière"_cp),
                        Format("LireEnteteFichier %s : Erreur chargement", {Fichier().NomFichier()}));
    base->ChangerVersion(VersionDepuisOctets(entete.data() + kDebutVersion));
    base->ReinitialiserTables();
  }
  if (auto* parametres = SupportsInterface<INetFichierParametres>(&Fichier()))
    return parametres->LireParametres(*this, TNetFichierParametres::kTailleMaxParametres);
  return nullptr;
}

// Looks one string ahead. On a match the stream stays after the marker; otherwise it goes back so
// that another marker can be tried: at a "CMD" block DonneeSuivante reads the word, refuses it and
// rewinds, and CommandeSuivante then finds it.
bool TNetDatabaseFormatter::MotSuivant(const char* mot) {
  const std::int64_t position = Position();
  String lu;
  if (LireString(lu) >= 0 && !LectureEchouee() && lu == mot) return true;
  Flux().SetPosition(position);
  return false;
}

bool TNetDatabaseFormatter::DonneeSuivante() { return MotSuivant("DATA"); }

bool TNetDatabaseFormatter::CommandeSuivante() { return MotSuivant("CMD"); }

// The datum is looked up in the base rather than built, so it must exist there already; donnee
// stays set when the datum's own reading fails.
TErreur* TNetDatabaseFormatter::LireDonnee(TCustomNetDonnee*& donnee) {
  donnee = nullptr;
  String nom;
  try {
    // The base knows the datum by its name: the class name is passed over.
    String classe;
    if (LireString(nom) < 0 || LectureEchouee()) throw EReadError("Erreur de lecture du flux");
    if (LireString(classe) < 0 || LectureEchouee()) throw EReadError("Erreur de lecture du flux");
    TNetBase* base = Fichier().Base();
    donnee = base ? base->DonneeParNom(nom) : nullptr;
    // An unknown name stops the reading: the content carries no length, so it cannot be skipped to
    // reach the next block.
    if (!donnee) return new TErreur(Format("LireDonnee %s : Erreur chargement", {nom}));
    return Envelopper(donnee->Lire(*this), Format("LireDonnee %s : Erreur chargement", {nom}));
  } catch (const Exception& e) {
    return ErreurDe(Format("LireDonnee %s : Erreur chargement", {nom}), e);
  }
}

TErreur* TNetDatabaseFormatter::LireCommande(TOrdreReseau*& commande) {
  commande = nullptr;
  // Only modification commands are stored: any other class is refused
  // before it is built.
  TObject* objet = LireObjet(TCommandeModification::Classe());
  // The cast is unchecked and rests on the class limit given to LireObjet above.
  commande = static_cast<TOrdreReseau*>(objet);
  return nullptr;
}

TErreur* TNetDatabaseFormatter::EcrireEnteteFichier() {
  std::array<std::uint8_t, kTailleEntete> entete{};
  // Low byte first: 3339 is 0x0D0B, so the file begins with 0x0B, then 0x0D.
  EcrirePetitBoutiste<std::int16_t>(entete.data(), kMagique);
  entete[2] = 1;  // then the bytes 1 and 0
  // With no base the version bytes keep the zeros the buffer was filled with.
  if (TNetBase* base = Fichier().Base()) VersionVersOctets(base->VersionProgramme(), entete.data() + kDebutVersion);
  if (EcrireTampon(entete.data(), kTailleEntete) != kTailleEntete)
    return new TErreur(Format("EcrireEnteteFichier %s : Erreur écriture"_cp, {Fichier().NomFichier()}));
  if (auto* parametres = SupportsInterface<INetFichierParametres>(&Fichier()))
    return parametres->EcrireParametres(*this, TNetFichierParametres::kTailleMaxParametres);
  return nullptr;
}

TErreur* TNetDatabaseFormatter::EcrireDonnee(TCustomNetDonnee* donnee) {
  if (!donnee) return nullptr;
  const String erreurEcriture = Format("EcrireDonnee %s : Erreur écriture"_cp, {donnee->Nom});
  try {
    EcrireString("DATA");
    EcrireString(donnee->Nom);
    EcrireString(donnee->ClassName());
    return Envelopper(donnee->Ecrire(*this), erreurEcriture);
  } catch (const Exception& e) {
    return ErreurDe(erreurEcriture, e);
  }
}

// The result is null in every case and exceptions are not caught here, so a caller that wants a
// TErreur has to catch them itself.
TErreur* TNetDatabaseFormatter::EcrireCommande(TOrdreReseau* ordre) {
  Flux().SetPosition(Flux().Size());
  EcrireString("CMD");
  EcrireObjet(ordre, &TFSModeRequete::Classe());
  return nullptr;
}

void InitialiserNetDatabaseFormatter() { TNetFormatter::EnregistrerClasse<TNetDatabaseFormatter>(); }
