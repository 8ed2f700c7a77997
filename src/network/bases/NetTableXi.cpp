#include "network/bases/NetTableXi.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>

#include "database/translation/Dictionnaire.h"
#include "kernel/parameters/Resultat.h"
#include "kernel/system/Dialogues.h"
#include "network/sessions/ContexteRequete.h"
#include "network/sessions/ReponseRequete.h"
#include "network/bases/ErreursBases.h"
#include "network/bases/FichierReseau.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetFichier.h"
#include "network/bases/NetGlobales.h"
#include "platform/rtl/Chaine.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/PetitBoutiste.h"

VR_CLASSE_IMPL(TNetXi, VR_INTERFACE(TNetXi, IEnvoiPartiel))
VR_CLASSE_IMPL(TInfoNetXi)
VR_CLASSE_IMPL(TOptionsVerificationTable)

namespace {

constexpr std::uint8_t kOctetLibre = 0xFF;

// The record numbers of the table in number order.
std::vector<std::uint32_t> NumerosEnOrdre(TypeTableXi table) {
  std::vector<std::uint32_t> numeros;
  numeros.reserve(XiNombreArticles(table));
  TPositionSauvee garde(table);
  for (bool encore = XiAccederAuPremier(table, 0); encore; encore = XiAccederAuSuivant(table, 0))
    numeros.push_back(XiNumeroCourant(table));
  return numeros;
}

}  // namespace

TNetXi::TNetXi(TNetBase* base, TypeTableXi* adresseTable, std::int32_t tailleArticle, const String& extension,
               IControleBase* controle, bool numerotation)
    : TCustomNetTable(base, extension, tailleArticle, controle),
      adresseTable_(adresseTable),
      numerotation_(numerotation && base && base->NumerotationPermise) {}

// A change writes its slot of the table's file under the file's lock. The
// file stays open between changes, its lock let go: the next change takes
// the lock again and finds at the name the same file, with the same owner
// and permissions, so that an opening would have found what it finds (two
// calls, where opening and closing cost six). Anything else, a lock held
// elsewhere or a file replaced, removed or changed in its rights, goes
// through a fresh opening, with its waits and its errors.
//
// The empty record that opens the file is written again by the first change
// after an opening, and after that only when the file is no longer the
// length the last change left: between two changes of ours nothing that
// keeps to the base's locks writes the file (the base's control file is held
// by the process that serves it), and a file cut short or made again in
// place shows in its length. One system call in five, at every change.
struct TNetXi::TFichierChangements {
  std::unique_ptr<TFichierReseau> Fichier;
  String Nom;
  std::string Chemin;  // the name as the system takes it
  struct stat Etat {};
  // The file's length as the system gave it or as the last change left it;
  // -1 when unknown.
  std::int64_t Taille = -1;
  bool VideIntact = false;

  int Descripteur() const {
    auto* flux = dynamic_cast<TFileStream*>(&Fichier->Flux());
    return flux ? flux->Descripteur() : -1;
  }
  bool Reprendre(const String& nom) {
    const int fd = Descripteur();
    if (nom != Nom || fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
    struct stat nomme {};
    if (::stat(Chemin.c_str(), &nomme) != 0 || nomme.st_dev != Etat.st_dev || nomme.st_ino != Etat.st_ino ||
        nomme.st_mode != Etat.st_mode || nomme.st_uid != Etat.st_uid || nomme.st_gid != Etat.st_gid)
      return false;
    VideIntact = VideIntact && nomme.st_size == Taille;
    Taille = nomme.st_size;
    return true;
  }
};

TFichierReseau& TNetXi::OuvrirPourChangement() {
  const String& nom = Fichier->NomFichier();
  if (changements_ && changements_->Reprendre(nom)) return *changements_->Fichier;
  changements_.reset();
  auto fichier =
      TFichierReseau::CreateSurFichier(nom, 1, TClasseFormatter::De<TBinaryFormatter>(), false, false, true);
  auto changements = std::make_unique<TFichierChangements>();
  changements->Fichier = std::move(fichier);
  changements->Nom = nom;
  changements->Chemin = Cp1252VersUtf8(nom);
  const int fd = changements->Descripteur();
  // Not a file that can be taken again: used once and closed, as before.
  if (fd < 0 || ::fstat(fd, &changements->Etat) != 0)
    changements->Chemin.clear();
  else
    changements->Taille = changements->Etat.st_size;
  changements_ = std::move(changements);
  return *changements_->Fichier;
}

void TNetXi::FermerApresChangement(bool garder) {
  if (!changements_) return;
  if (!garder || changements_->Chemin.empty()) {
    changements_.reset();
    return;
  }
  // Closed rather than kept when the lock does not go.
  if (::flock(changements_->Descripteur(), LOCK_UN) != 0) changements_.reset();
}

TNetXi::~TNetXi() {
  changements_.reset();
  envoiPartiel_.reset();
  if (tableSauvee_) XiDetruireTable(tableSauvee_);
  delete erreurVerification_;
}

std::int32_t TNetXi::NombreArticles() const { return Table() ? std::int32_t(XiNombreArticles(Table())) : 0; }

TIdentifiant TNetXi::IdentifiantCourant() const {
  return Table() ? TIdentifiant(LirePetitBoutiste<std::int32_t>(Table())) : TIdentifiant();
}

void TNetXi::DefinirIdentifiantCourant(TIdentifiant identifiant) {
  EcrirePetitBoutiste<std::int32_t>(Table(), identifiant.Valeur);
}

TCleArticle TNetXi::CleCourante() {
  return Table() ? TCleArticle(LirePetitBoutiste<std::uint32_t>(Table() + 4)) : TCleArticle();
}

void TNetXi::DefinirCleCourante(TCleArticle cle) { EcrirePetitBoutiste<std::uint32_t>(Table() + 4, cle.Valeur); }

void TNetXi::VoirCle(TCleArticle cle) { derniereCle_ = std::max(derniereCle_, cle); }

void TNetXi::EcrireInfo(TInfoCustomNetTable& info) {
  if (auto* i = dynamic_cast<TInfoNetXi*>(&info)) {
    i->Numerotation = numerotation_;
    i->DerniereCle = derniereCle_;
  }
}

void TNetXi::LireInfo(TInfoCustomNetTable& info) {
  if (auto* i = dynamic_cast<TInfoNetXi*>(&info)) {
    numerotation_ = i->Numerotation;
    derniereCle_ = i->DerniereCle;
  }
}

bool TNetXi::EstVide(const std::uint8_t* octets) const {
  return std::all_of(octets, octets + TailleArticle(), [](std::uint8_t o) { return o == kOctetLibre; });
}

bool TNetXi::IdentifiantsTenusParDesClients() {
  IServeurRequetes* serveur = ContexteRequete().ServeurDonneesCourant;
  return serveur && serveur->ClientsConnectes();
}

void TNetXi::VerifierInvariants() {
#ifndef NDEBUG
  TypeTableXi table = Table();
  if (!table) return;
  std::vector<std::int32_t> tenus;
  {
    TPositionSauvee garde(table);
    for (bool b = XiAccederAuPremier(table, 0); b; b = XiAccederAuSuivant(table, 0))
      if (IdentifiantCourant().Attribue()) tenus.push_back(IdentifiantCourant().Valeur);
  }
  std::sort(tenus.begin(), tenus.end());
  assert(std::adjacent_find(tenus.begin(), tenus.end()) == tenus.end() && "two records share a slot");
  for (std::int32_t position : tenus) {
    std::int32_t place = 0;
    assert(!PositionsLibres.Chercher(std::uint32_t(position), place) && "a record holds a free slot");
    assert(EmplacementDePosition(position) <= dernierEmplacement_);
    (void)place;
  }
#endif
}

void TNetXi::DebuterSession() {
  if (Base) Base->Session().Debuter();
}

void TNetXi::Vider() {
  TCustomNetTable::Vider();
  dernierEmplacement_ = 0;
  precedente_.reset();
}

void TNetXi::Liberer() {
  derniereCle_ = TCleArticle();
  precedente_.reset();
  if (!adresseTable_ || !*adresseTable_) return;
  XiDetruireTable(*adresseTable_);
  *adresseTable_ = nullptr;
}

// --- saved state

TErreur* TNetXi::SauverTable() {
  if (TErreur* erreur = TCustomNetTable::SauverTable()) return erreur;
  if (tableSauvee_) XiDetruireTable(tableSauvee_);
  tableSauvee_ = nullptr;
  if (Table()) XiDupliquerTable(Table(), tableSauvee_);
  return nullptr;
}

// The records come back with the identifiers and the free slots they had
// together; a whole write's layout not yet taken would name records of the
// table that was replaced, so it is dropped.
TErreur* TNetXi::RestaurerTable(bool garder) {
  if (TErreur* erreur = TCustomNetTable::RestaurerTable(garder)) return erreur;
  disposition_.reset();
  precedente_.reset();
  if (!adresseTable_) return nullptr;
  if (*adresseTable_) XiDetruireTable(*adresseTable_);
  *adresseTable_ = nullptr;
  if (!tableSauvee_) return nullptr;
  if (garder) {
    XiDupliquerTable(tableSauvee_, *adresseTable_);
  } else {
    *adresseTable_ = tableSauvee_;
    tableSauvee_ = nullptr;
  }
  VerifierInvariants();
  return nullptr;
}

TErreur* TNetXi::LibererTableSauvee() {
  if (TErreur* erreur = TCustomNetTable::LibererTableSauvee()) return erreur;
  if (tableSauvee_) XiDetruireTable(tableSauvee_);
  tableSauvee_ = nullptr;
  return nullptr;
}

// --- partial sending

void TNetXi::Debuter() { numerosEnvoiPartiel_ = std::make_unique<TTableauIndices>(16); }

void TNetXi::Terminer() { numerosEnvoiPartiel_.reset(); }

bool TNetXi::GetActif() { return envoiPartiel_ && envoiPartiel_->GetActif(); }

void TNetXi::SetActif(bool valeur) {
  if (!envoiPartiel_) envoiPartiel_ = std::make_unique<TNetEnvoiPartiel>(this);
  envoiPartiel_->SetActif(valeur);
}

// --- conversions

void TNetXi::AvantEnregistrement(TypeGenreModif genre) {
  if (procedures_.ProcAvantEnregistrement) procedures_.ProcAvantEnregistrement(genre, Numero);
}

TErreur* TNetXi::DeserialiserArticle(const std::uint8_t* formeFichier, std::uint8_t* article, TypeGenreModif genre) {
  if (!procedures_.ProcConvertionNetXiToXi)
    return new TErreur("TNetXi.DeserialiserArticle : ProcConvertionNetXiToXi non assigné"_cp);
  if (!procedures_.ProcConvertionNetXiToXi(formeFichier, article, 0, genre))
    return new TErreur(Format("TNetXi.DeserialiserArticle : %s : erreur de conversion", {Nom}));
  return nullptr;
}

TErreur* TNetXi::SerialiserArticle(const std::uint8_t* article, std::uint8_t* formeFichier, TypeGenreModif genre) {
  if (!procedures_.ProcConvertionXiToNetXi)
    return new TErreur(
        Format("%s %s", {Nom, "TNetXi.SerialiserArticle : ProcConvertionXiToNetXi non assigné"_cp}));
  if (!procedures_.ProcConvertionXiToNetXi(article, formeFichier, 0, genre))
    return new TErreur(Format("TNetXi.SerialiserArticle : %s : erreur de conversion", {Nom}));
  return nullptr;
}

bool TNetXi::AllerAIdentifiant(TIdentifiant identifiant) {
  return Table() && procedures_.ProcAllerAIdentifiant && procedures_.ProcAllerAIdentifiant(identifiant);
}

bool TNetXi::AllerACle(TCleArticle cle) {
  return Table() && procedures_.ProcAllerACle && procedures_.ProcAllerACle(cle);
}

bool TNetXi::AccederNumero(TNumeroArticle numero) { return Table() && XiAccederArticle(Table(), numero.Valeur); }

TNumeroArticle TNetXi::NumeroCourant() { return Table() ? TNumeroArticle(XiNumeroCourant(Table())) : TNumeroArticle(); }

void TNetXi::EmpilerPosition() {
  if (Table()) XiEmpilerPosition(Table());
}

void TNetXi::DepilerPosition() {
  if (Table()) XiDepilerPosition(Table());
}

TErreur* TNetXi::AvantApplication(const std::uint8_t* formeFichier, std::uint8_t* article, TypeGenreModif genre) {
  if (TErreur* erreur = TCustomNetTable::AvantApplication(formeFichier, article, genre)) return erreur;
  if (procedures_.ProcAvantApplication) procedures_.ProcAvantApplication(formeFichier, article, genre);
  return nullptr;
}

TErreur* TNetXi::ApresApplication(const std::uint8_t* formeFichier, std::uint8_t* article, TypeGenreModif genre) {
  if (TErreur* erreur = TCustomNetTable::ApresApplication(formeFichier, article, genre)) return erreur;
  if (procedures_.ProcApresApplication) procedures_.ProcApresApplication(formeFichier, article, genre);
  return nullptr;
}

// --- changes

TErreur* TNetXi::Creer() {
  TypeTableXi table = Table();
  if (!table) return new TErreur("TNetXi.Creer impossible");
  // The serial after the last would wrap round to 0.
  if (numerotation_ && derniereCle_.Valeur == UINT32_MAX) return new TErreur("TNetXi.Creer impossible");
  // A new record has no slot yet, whatever the buffer held before.
  DefinirIdentifiantCourant(TIdentifiant());
  if (numerotation_) DefinirCleCourante(TCleArticle(derniereCle_.Valeur + 1));
  if (!XiInserer(table)) return new TErreur("TNetXi.Creer impossible");
  VoirCle(CleCourante());
  TErreur* erreur = EnregistrerModification(GM_Creation);
  DebuterSession();
  return erreur;
}

TErreur* TNetXi::Modifier() {
  TypeTableXi table = Table();
  if (!table || !XiModifier(table)) return new TErreur("TNetXi.Modifier impossible");
  VoirCle(CleCourante());
  TErreur* erreur = EnregistrerModification(GM_Modification);
  DebuterSession();
  return erreur;
}

// The record leaves memory first: an engine that refuses the deletion (no
// current record) leaves the file and the clients untouched.
TErreur* TNetXi::Detruire() {
  TypeTableXi table = Table();
  if (!table || XiNumeroCourant(table) == 0) return new TErreur("TNetXi.Detruire impossible");
  const TIdentifiant identifiant = IdentifiantCourant();
  if (!XiSupprimer(table)) return new TErreur("TNetXi.Detruire impossible");
  TErreur* erreur = EcrireModification(GM_Suppression, identifiant);
  DebuterSession();
  return erreur;
}

TErreur* TNetXi::EnregistrerModification(TypeGenreModif genre) {
  if (!Table()) return nullptr;
  if (genre == GM_Suppression)
    return new TErreur(Format("TNetXi.EnregistrerModification : %s : suppression avant son retrait"_cp, {Nom}));
  return EcrireModification(genre, IdentifiantCourant());
}

TErreur* TNetXi::EnregistrerSuppression(TIdentifiant identifiant) {
  if (!Table()) return nullptr;
  return EcrireModification(GM_Suppression, identifiant);
}

TErreur* TNetXi::EcrireModification(TypeGenreModif genre, TIdentifiant identifiant) {
  IControleBase* controle = ControleBase();
  TErreur* erreur = nullptr;
  if (!controle || !controle->GetSansVerrouillage()) {
    AvantEnregistrement(genre);
    // The main window keeps the flag set while the base is served. While
    // the table's file is being read (default records made once it is in),
    // the reader holds the file: the change waits for the next whole write,
    // as it does while the flag is clear.
    const bool servie = !controle || controle->GetLireParametresAuVerrouillage();
    if (servie && !(Fichier && Fichier->LectureEnCours())) erreur = EcrireEtDiffuser(genre, identifiant);
    if (procedures_.ProcApresEnregistrement) procedures_.ProcApresEnregistrement(genre, Numero);
  }
  // The next partial verification checks the record where it now stands: a
  // new record is known by the slot it has just been given.
  if (identifiantsAVerifier_) {
    std::vector<TIdentifiant>& liste = *identifiantsAVerifier_;
    if (genre == GM_Suppression) {
      if (auto i = std::find(liste.begin(), liste.end(), identifiant); identifiant.Valeur > 0 && i != liste.end())
        liste.erase(i);
    } else if (const TIdentifiant courant = IdentifiantCourant(); courant.Valeur > 0) {
      liste.push_back(courant);
    }
  }
  return erreur;
}

TErreur* TNetXi::EcrireEtDiffuser(TypeGenreModif genre, TIdentifiant identifiant) {
  const std::int32_t longueur = TailleArticle();
  // A record that never had a slot is unknown to the file and the clients:
  // changing it gives it a slot as a creation does (slot 0 is the file's
  // empty record), deleting it tells nobody.
  bool creation = genre == GM_Creation || !identifiant.Attribue();
  if (genre == GM_Suppression && creation) return nullptr;
  std::int32_t place = 0;
  if (!creation && PositionsLibres.Chercher(std::uint32_t(identifiant.Valeur), place)) return nullptr;
  const TypeGenreModif diffuse = creation ? GM_Creation : genre;

  if (genre == GM_Suppression) {
    std::fill(TamponArticle.begin(), TamponArticle.end(), kOctetLibre);
  } else {
    std::fill(TamponArticle.begin(), TamponArticle.end(), 0);
    if (TErreur* erreur = SerialiserArticle(Table(), TamponArticle.data(), diffuse)) return erreur;
    // A form made of free bytes alone would be read again as a free slot,
    // and the record lost: refused, so that the caller takes it back.
    if (EstVide(TamponArticle.data()))
      return new TErreur(Format("TNetXi.EnregistrerModification : %s : forme d'un emplacement libre"_cp, {Nom}));
  }

  auto contexte = [this] { return Format("TNetXi.EnregistrerModification : %s : erreur d'écriture"_cp, {Nom}); };
  if (!Fichier) return new TErreur(contexte());
  std::int32_t emplacement = creation ? 0 : EmplacementDePosition(identifiant.Valeur);
  bool libre = false;
  try {
    struct TFin {
      TNetXi& xi;
      bool reussi = false;
      ~TFin() { xi.FermerApresChangement(reussi); }
    } fin{*this};
    TFichierReseau* fichier = &OuvrirPourChangement();
    TFichierChangements& changements = *changements_;
    const std::int64_t taille = changements.Taille >= 0 ? changements.Taille : fichier->Taille();
    if (creation) {
      // The lowest free slot, else the first past both the file and every
      // slot a record holds: records deleted while nothing was written still
      // have their slots, and the record count does not see them.
      libre = PositionsLibres.Nombre() > 0;
      emplacement = libre ? EmplacementDePosition(std::int32_t(PositionsLibres.Element(1)))
                          : std::max(std::int32_t(taille / longueur) - 1, dernierEmplacement_) + 1;
    }
    if (!changements.VideIntact) {
      std::vector<std::uint8_t> vide(std::size_t(longueur), kOctetLibre);
      fichier->DefinirPosition(0);
      if (fichier->EcrireTampon(vide.data(), longueur) != longueur) return new TErreur(contexte());
    }
    const std::int64_t finEmplacement = std::int64_t(PositionEmplacement(emplacement)) + longueur;
    fichier->DefinirPosition(PositionEmplacement(emplacement));
    if (fichier->EcrireTampon(TamponArticle.data(), longueur) != longueur) return new TErreur(contexte());
    changements.VideIntact = changements.Taille >= 0;
    if (changements.VideIntact) changements.Taille = std::max<std::int64_t>({taille, longueur, finEmplacement});
    fin.reussi = true;
  } catch (const Exception& e) {
    return ErreurDe(contexte(), e);
  }

  const TIdentifiant position(PositionEmplacement(emplacement));
  if (genre == GM_Suppression) {
    PositionsLibres.Ajouter(std::uint32_t(position.Valeur));
  } else if (creation) {
    if (libre) PositionsLibres.Retirer(std::uint32_t(position.Valeur));
    DefinirIdentifiantCourant(position);
    XiModifier(Table());
  }
  dernierEmplacement_ = std::max(dernierEmplacement_, emplacement);
  VerifierInvariants();

  std::span<const std::uint8_t> octets(TamponArticle.data(), std::size_t(longueur));
  std::vector<std::uint8_t> masque;
  if (procedures_.ProcMasquerDiffusion && genre != GM_Suppression) {
    masque.assign(octets.begin(), octets.end());
    procedures_.ProcMasquerDiffusion(masque.data());
    octets = masque;
  }
  if (ContexteRequete().ModeDiffusionGroupee != DiffusionImmediate)
    MettreEnAttenteModificationArticle(diffuse, Numero, position.Valeur, octets);
  else
    DiffuserModificationArticle(diffuse, Numero, position.Valeur, octets);
  return nullptr;
}

void TNetXi::MasquerFichierDiffuse(std::span<std::uint8_t> fichier) const {
  if (!procedures_.ProcMasquerDiffusion) return;
  const auto longueur = std::size_t(TailleArticle());
  if (longueur == 0) return;
  for (std::size_t position = longueur; position + longueur <= fichier.size(); position += longueur)
    if (!EstVide(fichier.data() + position)) procedures_.ProcMasquerDiffusion(fichier.data() + position);
}

// --- reading

TErreur* TNetXi::LireEntete(IFormatter& lecteur) {
  lecteur.DefinirPosition(TailleArticle());
  return nullptr;
}

TErreur* TNetXi::LireDonnee(IFormatter& lecteur) {
  TypeTableXi table = Table();
  const std::int32_t longueur = TailleArticle();
  if (!table || longueur <= 0) return nullptr;
  // Read on top of the records in memory: they all give up their slots,
  // which the file read now hands out, and the free slots of the file they
  // came from mean nothing any more.
  if (Base && Base->EtatActif(EB_Fusion)) {
    TPositionSauvee garde(table);
    for (std::uint32_t numero : NumerosEnOrdre(table)) {
      XiAccederArticle(table, numero);
      DefinirIdentifiantCourant(TIdentifiant());
      XiModifier(table);
    }
    PositionsLibres.Vider();
    dernierEmplacement_ = 0;
  }
  TResultat* resultat = nullptr;
  const String contexte = Format("LireDonnee %s : Erreur chargement", {Nom});
  // A file of this table's records alone tells about how many come into the
  // empty table: their pages are taken at once.
  if (!(Base && Base->EtatActif(EB_Fusion)) && Fichier && Fichier->NombreDonnees() == 1 && TailleArticle() > 0) {
    const std::int64_t reste = std::max<std::int64_t>(lecteur.Taille() - lecteur.Position(), 0) / TailleArticle();
    XiReserverArticles(table, std::uint32_t(std::min<std::int64_t>(reste, std::numeric_limits<std::uint32_t>::max())));
  }
  // A table read whole into an empty table sorts each index once at the end
  // rather than searching it for every record; the records a unique key
  // refuses then are reported as the refused insertions they stand for. Read
  // on top of records in memory, a duplicate is taken on at once. Only the
  // unique keys, and those the table marked, are sorted at the end: a key
  // that nothing searches before the base is used costs nothing until then.
  const bool fusion = Base && Base->EtatActif(EB_Fusion);
  if (!fusion) XiDifererIndex(table);
  // The slots come from the file a block at a time, one read each, and are
  // converted where they lie; a slot cut short by the end is no record.
  constexpr std::int32_t kOctetsParBloc = 1 << 16;
  const std::int32_t parBloc = std::max<std::int32_t>(1, kOctetsParBloc / longueur);
  std::vector<std::uint8_t> bloc(std::size_t(parBloc) * std::size_t(longueur));
  for (bool fin = false; !fin && !GlobalesBase().LectureBaseInterrompue;) {
    const auto debut = std::int32_t(lecteur.Position());
    const std::int32_t lus = lecteur.LireTampon(bloc.data(), std::int32_t(bloc.size()));
    fin = lus < std::int32_t(bloc.size());
    const std::int32_t slots = std::max<std::int32_t>(lus, 0) / longueur;
    std::int32_t k = 0;
    while (k < slots && !GlobalesBase().LectureBaseInterrompue) {
      TErreur::AjouterDans(LireArticle(bloc.data() + std::size_t(k) * std::size_t(longueur), debut + k * longueur),
                           resultat, contexte);
      ++k;
    }
    // An interrupted read stops after the slot it was reading, as it stood.
    if (GlobalesBase().LectureBaseInterrompue) lecteur.DefinirPosition(debut + k * longueur);
  }
  for (std::uint32_t refuses = XiTerminerChargement(table); refuses > 0; --refuses)
    TErreur::AjouterDans(new TErreur(Format("LireArticle %s : Erreur de création"_cp, {Nom})), resultat, contexte);
  if (resultat) {
    const String extension = Fichier ? Fichier->Extension() : Nom;
    const String texte =
        Traduire("netxiP", 0) + " " + extension + " " + Traduire("netxid", 0) + " \r\n" + Traduire("netxiV", 0);
    if (AfficherMessage(true, texte, String(), GenreMessageConfirmation, BoutonOui | BoutonNon) != mrOui)
      throw Exception("Abandon lecture");
  }
  return static_cast<TErreur*>(resultat);
}

TErreur* TNetXi::LireArticle(const std::uint8_t* forme, std::int32_t position) {
  dernierEmplacement_ = std::max(dernierEmplacement_, EmplacementDePosition(position));
  if (EstVide(forme)) {
    PositionsLibres.Ajouter(std::uint32_t(position));
    return nullptr;
  }
  TypeTableXi table = Table();
  if (TErreur* erreur = DeserialiserArticle(forme, table, GM_Creation))
    return Envelopper(erreur, Format("LireArticle %s : Erreur de convertion", {Nom}));
  if (GlobalesBase().LectureBaseInterrompue) return nullptr;
  VoirCle(CleCourante());
  DefinirIdentifiantCourant(TIdentifiant(position));
  if (!XiInserer(table)) {
    // On top of records in memory, the one of the same unique key keeps its
    // content and takes the file's slot; the file's record is dropped. A
    // record that already took a slot of this file met its key twice in the
    // file: the second is refused, as a read into an empty table refuses it,
    // rather than leaving the first slot held by no record.
    const std::int32_t index = StatutXi == XI_DOUBLON_INSERTION ? IndexDoublonXi : 0;
    if (!(Base && Base->EtatActif(EB_Fusion)) || index <= 0 || XiRechercher(table, index) <= 0 || StatutXi != 1 ||
        IdentifiantCourant().Attribue())
      return new TErreur(Format("LireArticle %s : Erreur de création"_cp, {Nom}));
    DefinirIdentifiantCourant(TIdentifiant(position));
    if (!XiModifier(table)) return new TErreur(Format("LireArticle %s : Erreur de création"_cp, {Nom}));
  }
  return ApresLectureArticle(forme, table);
}

TErreur* TNetXi::ApresLectureArticle(const std::uint8_t* formeFichier, std::uint8_t* article) {
  TErreur* erreur = TCustomNetTable::ApresLectureArticle(formeFichier, article);
  if (!erreur && procedures_.ProcApresLectureArticle) procedures_.ProcApresLectureArticle(formeFichier, article);
  return erreur;
}

// A table that shares its file with other data is loaded once they are
// read too, by whoever reads them; a base loaded from a stream is whole
// only at the end.
TErreur* TNetXi::ApresLecture() {
  if (TErreur* erreur = TCustomNetTable::ApresLecture()) return erreur;
  const bool seule = Fichier && Fichier->NombreDonnees() == 1;
  return seule && !(Base && Base->EtatActif(EB_ChargementFlux)) ? FaireApresChargementFichier() : nullptr;
}

TErreur* TNetXi::FaireApresChargementFichier() {
  if (TErreur* erreur = TCustomNetTable::FaireApresChargementFichier()) return erreur;
  if (procedures_.ProcApresChargement && procedures_.ProcApresChargement())
    return new TErreur(
        Format("TNetXi.FaireApresChargementFichier : %s : erreur", {Fichier ? Fichier->Extension() : Nom}));
  return nullptr;
}

// --- whole write

TErreur* TNetXi::EcrireEntete(IFormatter& ecrivain) {
  const std::vector<std::uint8_t> vide(std::size_t(TailleArticle()), kOctetLibre);
  ecrivain.DefinirPosition(0);
  ecrivain.EcrireTampon(vide.data(), TailleArticle());
  return nullptr;
}

TErreur* TNetXi::EcrireDonnee(IFormatter& ecrivain) {
  disposition_.reset();
  if (!Table()) return nullptr;
  if (GetActif()) return EcrirePartiel(ecrivain);
  return IdentifiantsTenusParDesClients() ? EcrireAuxEmplacements(ecrivain) : EcrireEnPaquet(ecrivain);
}

namespace {

const String& TexteIgnores() {
  static const String texte = "Au moins un article a été ignoré."_cp;
  return texte;
}

}  // namespace

// Without clients: the records in number order in slots 1, 2, 3..., the file
// without a free slot. A record skipped (a cancelled conversion) loses its
// slot, which another record now holds.
TErreur* TNetXi::EcrireEnPaquet(IFormatter& ecrivain) {
  TypeTableXi table = Table();
  const std::int32_t longueur = TailleArticle();
  TPositionSauvee garde(table);
  TResultat* ignores = nullptr;
  std::vector<std::pair<std::uint32_t, TIdentifiant>> nouveaux;
  std::int32_t emplacement = 0;
  for (std::uint32_t numero : NumerosEnOrdre(table)) {
    XiAccederArticle(table, numero);
    std::fill(TamponArticle.begin(), TamponArticle.end(), 0);
    if (TErreur* erreur = SerialiserArticle(table, TamponArticle.data(), GM_Modification)) {
      if (!erreur->EstAnnulation()) {
        delete ignores;
        return erreur;
      }
      TErreur::AjouterDans(erreur, ignores, TexteIgnores());
      nouveaux.emplace_back(numero, TIdentifiant());
      continue;
    }
    ++emplacement;
    nouveaux.emplace_back(numero, TIdentifiant(PositionEmplacement(emplacement)));
    ecrivain.EcrireTampon(TamponArticle.data(), longueur);
  }
  disposition_ = TDisposition{std::move(nouveaux), {}, emplacement};
  return static_cast<TErreur*>(ignores);
}

// A partial sending: the records of the keys asked, one after the other.
// The bytes go to a peer, not to the table file: no identifier changes, and
// each record is blanked as a broadcast of it is.
TErreur* TNetXi::EcrirePartiel(IFormatter& ecrivain) {
  if (!numerosEnvoiPartiel_) return nullptr;
  TPositionSauvee garde(Table());
  TResultat* ignores = nullptr;
  for (std::int32_t i = 1; i <= numerosEnvoiPartiel_->Nombre(); ++i) {
    if (!AllerACle(TCleArticle(numerosEnvoiPartiel_->Element(i)))) continue;
    std::fill(TamponArticle.begin(), TamponArticle.end(), 0);
    if (TErreur* erreur = SerialiserArticle(Table(), TamponArticle.data(), GM_Modification)) {
      if (!erreur->EstAnnulation()) {
        delete ignores;
        return erreur;
      }
      TErreur::AjouterDans(erreur, ignores, TexteIgnores());
      continue;
    }
    if (procedures_.ProcMasquerDiffusion) procedures_.ProcMasquerDiffusion(TamponArticle.data());
    ecrivain.EcrireTampon(TamponArticle.data(), TailleArticle());
  }
  return static_cast<TErreur*>(ignores);
}

// With clients: every record at the slot the clients know it by; the slots
// between them free. A record without slot takes one past the others. The
// file never shrinks below the slots it had.
TErreur* TNetXi::EcrireAuxEmplacements(IFormatter& ecrivain) {
  TypeTableXi table = Table();
  const std::int32_t longueur = TailleArticle();
  TPositionSauvee garde(table);
  std::vector<std::pair<TIdentifiant, std::uint32_t>> places;
  for (std::uint32_t numero : NumerosEnOrdre(table)) {
    XiAccederArticle(table, numero);
    places.emplace_back(IdentifiantCourant(), numero);
  }
  std::sort(places.begin(), places.end());
  std::int32_t dernier = dernierEmplacement_;
  for (const auto& [identifiant, numero] : places)
    if (identifiant.Attribue() && identifiant.Valeur > 0)
      dernier = std::max(dernier, EmplacementDePosition(identifiant.Valeur));
  // Slot → record number (0: free).
  std::vector<std::uint32_t> occupants(std::size_t(dernier) + 1, 0);
  std::vector<std::uint32_t> sansPlace;
  for (const auto& [identifiant, numero] : places) {
    const bool aPlace = identifiant.Valeur >= longueur && identifiant.Valeur % longueur == 0;
    const std::size_t emplacement = aPlace ? std::size_t(EmplacementDePosition(identifiant.Valeur)) : 0;
    if (aPlace && occupants[emplacement] == 0)
      occupants[emplacement] = numero;
    else
      sansPlace.push_back(numero);
  }
  std::sort(sansPlace.begin(), sansPlace.end());
  for (std::uint32_t numero : sansPlace) occupants.push_back(numero);

  const std::vector<std::uint8_t> vide(std::size_t(longueur), kOctetLibre);
  TResultat* ignores = nullptr;
  std::vector<std::uint32_t> libres;
  for (std::size_t emplacement = 1; emplacement < occupants.size(); ++emplacement) {
    const std::uint32_t numero = occupants[emplacement];
    const std::uint8_t* octets = vide.data();
    if (numero == 0) {
      libres.push_back(std::uint32_t(PositionEmplacement(std::int32_t(emplacement))));
    } else {
      XiAccederArticle(table, numero);
      std::fill(TamponArticle.begin(), TamponArticle.end(), 0);
      if (TErreur* erreur = SerialiserArticle(table, TamponArticle.data(), GM_Modification)) {
        if (!erreur->EstAnnulation()) {
          delete ignores;
          return erreur;
        }
        // The clients keep the record; its slot stays its own, empty.
        TErreur::AjouterDans(erreur, ignores, TexteIgnores());
      } else {
        octets = TamponArticle.data();
      }
    }
    ecrivain.EcrireTampon(octets, longueur);
  }
  TDisposition disposition{{}, std::move(libres), std::int32_t(occupants.size()) - 1};
  for (std::size_t i = 0; i < sansPlace.size(); ++i)
    disposition.Identifiants.emplace_back(
        sansPlace[i], TIdentifiant(PositionEmplacement(std::int32_t(occupants.size() - sansPlace.size() + i))));
  disposition_ = std::move(disposition);
  return static_cast<TErreur*>(ignores);
}

void TNetXi::ApresEnregistrementFichier(bool enregistre) {
  std::optional<TDisposition> disposition = std::move(disposition_);
  disposition_.reset();
  precedente_.reset();
  TypeTableXi table = Table();
  if (!disposition || !enregistre || !table) return;
  TDisposition precedente{{}, {}, dernierEmplacement_};
  {
    TPositionSauvee garde(table);
    for (auto [numero, identifiant] : disposition->Identifiants) {
      XiAccederArticle(table, numero);
      precedente.Identifiants.emplace_back(numero, IdentifiantCourant());
    }
    // The last slot as the records hold them: a table object made for this
    // save over records already placed knows no slot of its own, and the
    // layout put back after a failed publication must cover every record.
    for (bool b = XiAccederAuPremier(table, 0); b; b = XiAccederAuSuivant(table, 0))
      if (IdentifiantCourant().Attribue())
        precedente.DernierEmplacement =
            std::max(precedente.DernierEmplacement, EmplacementDePosition(IdentifiantCourant().Valeur));
  }
  for (std::int32_t i = 1; i <= PositionsLibres.Nombre(); ++i) precedente.Libres.push_back(PositionsLibres.Element(i));
  PrendreDisposition(*disposition);
  precedente_ = std::move(precedente);
}

void TNetXi::ApresPublicationFichier(bool publie) {
  std::optional<TDisposition> precedente = std::move(precedente_);
  precedente_.reset();
  if (!precedente || publie || !Table()) return;
  PrendreDisposition(*precedente);
}

void TNetXi::PrendreDisposition(const TDisposition& disposition) {
  TypeTableXi table = Table();
  {
    TPositionSauvee garde(table);
    // A record that keeps its identifier is not rewritten: a whole write of
    // a table already packed changes none, and each rewrite moves the record
    // in the indexes that hold its identifier.
    for (auto [numero, identifiant] : disposition.Identifiants) {
      XiAccederArticle(table, numero);
      if (IdentifiantCourant() == identifiant) continue;
      DefinirIdentifiantCourant(identifiant);
      XiModifier(table);
    }
  }
  PositionsLibres.Vider();
  for (std::uint32_t position : disposition.Libres) PositionsLibres.Ajouter(position);
  dernierEmplacement_ = disposition.DernierEmplacement;
  VerifierInvariants();
}

// --- verification

TErreur* TNetXi::VerifierEntete(IFormatter& lecteur) {
  std::vector<std::uint8_t> lu(static_cast<std::size_t>(TailleArticle()));
  lecteur.DefinirPosition(0);
  if (lecteur.LireTampon(lu.data(), TailleArticle()) < TailleArticle())
    return new TErreur(Format("%s.VerifierEntete : Fin de fichier atteinte prématurément"_cp, {ClassName()}));
  if (!EstVide(lu.data()))
    return new TErreur(Format("%s.VerifierEntete : Erreur sur vérification de l'article vide"_cp, {ClassName()}));
  return nullptr;
}

TErreur* TNetXi::VerifierDonnee(IFormatter& lecteur) {
  TypeTableXi table = Table();
  if (!table) return nullptr;
  const std::int32_t longueur = TailleArticle();
  TPositionSauvee garde(table);
  std::vector<bool> vus(std::size_t(NombreArticles()) + 1, false);
  std::int32_t restants = NombreArticles();
  std::vector<std::uint8_t> lu(static_cast<std::size_t>(longueur)), forme(lu.size());
  while (!GlobalesBase().LectureBaseInterrompue) {
    const auto position = std::int32_t(lecteur.Position());
    if (lecteur.LireTampon(lu.data(), longueur) < longueur) break;
    TErreur* erreur = nullptr;
    const bool trouve = AllerAIdentifiant(TIdentifiant(position));
    if (EstVide(lu.data())) {
      if (trouve) erreur = new TErreur("L'article n'existe plus dans le fichier");
    } else if (!trouve) {
      erreur = new TErreur("L'article n'existe plus en mémoire"_cp);
    } else {
      std::fill(forme.begin(), forme.end(), 0);
      if (TErreur* e = SerialiserArticle(table, forme.data(), GM_Modification)) {
        erreur = Envelopper(e, "SerialiserArticle en défaut"_cp);
      } else if (forme != lu) {
        erreur = new TErreur("Articles différents"_cp);
      } else {
        const auto rang = std::size_t(XiPositionCourante(table, 0));
        if (rang < vus.size() && !vus[rang]) {
          vus[rang] = true;
          --restants;
        }
      }
    }
    if (erreur) {
      erreur->AjouterFils(new TErreur(Format("Donnee = %s; Position = %s", {Nom, IntToStr(position)})));
      return erreur;
    }
  }
  return restants > 0 ? new TErreur("PB nombre articles") : nullptr;
}

// --- changes received

namespace {

String TexteIntrouvable(const String& table) {
  return Traduire("netmodifImpo", 0) + "\r\n " + Traduire("netmodifF", 0) + " " + table + "'\r\n" +
         Traduire("netmodifL", 0);
}

}  // namespace

TErreur* TNetXi::AppliquerModification(const TModificationRecue& modification) {
  TypeTableXi table = Table();
  const std::int32_t longueur = TailleArticle();
  const TypeGenreModif genre = modification.Genre;
  const TIdentifiant identifiant = modification.Identifiant;
  if (!table) return new TErreur(TexteIntrouvable(Nom));
  if (genre > GM_Suppression)
    return new TErreur(Format("TNetXi.AppliquerModification : %s : genre %d inconnu", {Nom, std::int32_t(genre)}));
  // A deletion carries no record: the hooks see the free slot's form rather
  // than whatever record the buffer held last.
  if (genre == GM_Suppression) {
    std::fill(TamponArticle.begin(), TamponArticle.end(), kOctetLibre);
  } else {
    if (modification.FormeFichier.size() < std::size_t(longueur))
      return new TErreur(Format("TNetXi.AppliquerModification : %s : %d octets reçus pour un article de %d"_cp,
                                {Nom, std::int32_t(modification.FormeFichier.size()), longueur}));
    std::memcpy(TamponArticle.data(), modification.FormeFichier.data(), std::size_t(longueur));
  }
  TPositionSauvee garde(table);
  if (genre == GM_Creation) {
    // A new record takes a slot of the file that no record holds: slot 0 is
    // the empty record, and two records at one slot would be one to the
    // file and the clients.
    const bool emplacement = identifiant.Valeur >= longueur && identifiant.Valeur % longueur == 0;
    if (!emplacement || AllerAIdentifiant(identifiant))
      return new TErreur(Format("TNetXi.AppliquerModification : %s : emplacement %d refusé"_cp,
                                {Nom, identifiant.Valeur}));
  } else if (!AllerAIdentifiant(identifiant)) {
    return new TErreur(TexteIntrouvable(Nom));
  }
  TErreur* erreur = AvantApplication(TamponArticle.data(), table, genre);
  erreur = Premiere(erreur, AppliquerAuMoteur(modification));
  erreur = Premiere(erreur, ApresApplication(TamponArticle.data(), table, genre));
  VerifierInvariants();
  return erreur;
}

TErreur* TNetXi::AppliquerAuMoteur(const TModificationRecue& modification) {
  TypeTableXi table = Table();
  const TIdentifiant identifiant = modification.Identifiant;
  const auto refus = [&](const char* cle) {
    return new TErreur(Traduire(cle, 0) + " " + modification.Designation + " " + Traduire("netmodifF", 0) + " " +
                       Nom + Traduire("netmodifE", 0) + " " + IntToStr(-StatutXi) + ").\r\n" +
                       Traduire("netmodifL", 0));
  };
  const auto conversion = [](TErreur* erreur) {
    return Envelopper(erreur, Traduire("netmodifP", 0) + " " + Traduire("netmodifd", 0));
  };
  switch (modification.Genre) {
    case GM_Creation:
      if (TErreur* erreur = DeserialiserArticle(TamponArticle.data(), table, GM_Creation)) return conversion(erreur);
      DefinirIdentifiantCourant(identifiant);
      if (!XiInserer(table)) return refus("netmodifI");
      PositionsLibres.Retirer(std::uint32_t(identifiant.Valeur));
      dernierEmplacement_ = std::max(dernierEmplacement_, EmplacementDePosition(identifiant.Valeur));
      VoirCle(CleCourante());
      return nullptr;
    case GM_Modification:
      if (TErreur* erreur = DeserialiserArticle(TamponArticle.data(), table, GM_Modification))
        return conversion(erreur);
      DefinirIdentifiantCourant(identifiant);
      if (!XiModifier(table)) return refus("netmodifIm");
      VoirCle(CleCourante());
      return nullptr;
    case GM_Suppression:
      if (!XiSupprimer(table)) return refus("netmodifImp");
      PositionsLibres.Ajouter(std::uint32_t(identifiant.Valeur));
      return nullptr;
  }
  return nullptr;
}

std::optional<TModificationRecue> LireModificationRecue(std::span<const std::uint8_t> octets) {
  if (octets.size() != kTailleModificationRecue) return std::nullopt;
  const std::size_t longueur = octets[0];
  if (longueur > 19 || octets[20] > GM_Suppression) return std::nullopt;
  TModificationRecue modification;
  modification.Designation.assign(reinterpret_cast<const char*>(octets.data() + 1), longueur);
  modification.Genre = TypeGenreModif(octets[20]);
  modification.Identifiant = TIdentifiant(LirePetitBoutiste<std::int32_t>(octets.data() + 28));
  modification.FormeFichier = octets.subspan(32, kTailleFormeModification);
  return modification;
}

// --- record verification

void TNetXi::AjouterVerificateur(std::unique_ptr<TVerificationArticle> verificateur) {
  if (!verificateur) return;
  if (!verificateurs_) verificateurs_ = std::make_unique<TVerificationArticle>();
  verificateurs_->Ajouter(verificateur.release());
}

TErreur* TNetXi::VerifierArticle(TOptionsVerificationArticle& options) {
  if (!verificateurs_) {
    options.ContinuerTable = false;
    return nullptr;
  }
  return verificateurs_->Verifier(&options);
}

bool TNetXi::VerifierUnArticle(TOptionsVerificationArticle& options) {
  if (TErreur* erreur = VerifierArticle(options))
    TErreur::AjouterDans(erreur, erreurVerification_, Format("Erreur Verification Articles : %s", {Nom}));
  if (!options.ContinuerTable) return false;
  options.Arret = false;
  return true;
}

TErreur* TNetXi::VerifierArticles(TOptionsVerification* options) {
  IVerifiable* verifiable = Supports<IVerifiable>(static_cast<TCustomNetDonnee*>(this));
  TypeTableXi table = Table();
  if (!options || !verifiable || !verifiable->GetVerificationActive() || !table) return nullptr;
  const auto communes = TypeOptionsVerification(verifiable->GetOptions(options->Genre) & options->Options);
  if (communes == 0) return nullptr;
  TOptionsVerificationTable passe(options->Genre, communes, this);
  if (!identifiantsAVerifier_) {
    std::vector<TIdentifiant> identifiants;
    TPositionSauvee garde(table);
    for (std::uint32_t numero : NumerosEnOrdre(table)) {
      XiAccederArticle(table, numero);
      identifiants.push_back(IdentifiantCourant());
    }
    identifiantsAVerifier_ = std::move(identifiants);
  }
  {
    // A repair changes records, and so the list: the pass walks the list
    // as it stood.
    const std::vector<TIdentifiant> identifiants = *identifiantsAVerifier_;
    TPositionSauvee garde(table);
    for (TIdentifiant identifiant : identifiants)
      if (AllerAIdentifiant(identifiant) && !VerifierUnArticle(passe)) break;
  }
  if (options->Genre == OV_Globale)
    identifiantsAVerifier_.reset();
  else
    identifiantsAVerifier_->clear();
  TResultat* erreur = erreurVerification_;
  erreurVerification_ = nullptr;
  return static_cast<TErreur*>(erreur);
}

// --- merge

TErreur* TNetXi::FusionnerTable(TParametresFusion& parametres) {
  TypeTableXi table = Table();
  if (!table || !parametres.Cible) return parametres.Erreur;
  TPositionSauvee garde(table);
  // The numbers are listed first: the target may be this very table.
  for (std::uint32_t numero : NumerosEnOrdre(table)) {
    if (!XiAccederArticle(table, numero)) continue;
    if (TErreur* erreur = parametres.Cible->FusionnerArticle(*this, parametres)) {
      AjouterErreurFusion(parametres, erreur);
      break;
    }
  }
  return parametres.Erreur;
}

// --- declaration and the routines of the table modules

void TNetXi::DefinirProcedures(TProceduresNetXi procedures) {
  if (&ClassType() == &TNetXi::Classe()) procedures_ = std::move(procedures);
}

std::unique_ptr<TNetXi> DeclarerTableXi(TNetBase& base, TypeTableXi* adresseTable, std::int32_t tailleArticle,
                                        const String& extension, TProceduresNetXi procedures) {
  auto table = CreerNetXi(base, adresseTable, tailleArticle, extension, false);
  table->DefinirProcedures(std::move(procedures));
  return table;
}

namespace {

TNetXi* TableDeBase(TNetBase& base, std::int32_t table) {
  const auto& tables = base.Tables();
  if (table < 0 || std::size_t(table) >= tables.size()) return nullptr;
  return dynamic_cast<TNetXi*>(tables[std::size_t(table)]);
}

}  // namespace

TErreur* EnregistrerModificationTableXi(TNetBase& base, TypeGenreModif genre, std::int32_t table) {
  TNetXi* netXi = TableDeBase(base, table);
  return netXi ? netXi->EnregistrerModification(genre) : nullptr;
}

TErreur* EnregistrerSuppressionTableXi(TNetBase& base, std::int32_t table, TIdentifiant identifiant) {
  TNetXi* netXi = TableDeBase(base, table);
  return netXi ? netXi->EnregistrerSuppression(identifiant) : nullptr;
}

TErreur* AppliquerOrdreModification(TNetBase& base, std::span<const std::uint8_t> ordre) {
  constexpr std::size_t kEntete = 9;
  if (ordre.size() < kEntete)
    return new TErreur(Format("AppliquerOrdreModification : ordre de %d octets", {std::int32_t(ordre.size())}));
  const std::uint8_t genre = ordre[0];
  const auto numero = LirePetitBoutiste<std::int32_t>(ordre.data() + 1);
  TNetXi* table = TableDeBase(base, numero);
  if (!table || genre > GM_Suppression)
    return new TErreur(Format("AppliquerOrdreModification : table %d, genre %d inconnus", {numero, std::int32_t(genre)}));
  const std::span<const std::uint8_t> forme = ordre.subspan(kEntete);
  if (forme.size() != std::size_t(table->TailleArticle()))
    return new TErreur(Format("AppliquerOrdreModification : %s : %d octets reçus pour un article de %d"_cp,
                              {table->Nom, std::int32_t(forme.size()), table->TailleArticle()}));
  TModificationRecue modification;
  modification.Genre = TypeGenreModif(genre);
  modification.Identifiant = TIdentifiant(LirePetitBoutiste<std::int32_t>(ordre.data() + 5));
  modification.FormeFichier = forme;
  return table->AppliquerModification(modification);
}

std::vector<std::uint8_t> EmballerIdentifiantsXi(TNetXi& table, std::span<const TNumeroArticle> numeros) {
  return EmballerIdentifiants(table.NumerosVersIdentifiants(numeros));
}

std::size_t DeballerIdentifiantsXi(TNetXi& table, std::span<const std::uint8_t> octets,
                                   std::vector<TNumeroArticle>& numeros) {
  std::vector<TIdentifiant> identifiants;
  const std::size_t lus = DeballerIdentifiants(octets, identifiants);
  numeros = table.IdentifiantsVersNumeros(identifiants);
  return lus;
}
