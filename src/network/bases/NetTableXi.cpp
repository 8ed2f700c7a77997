#include "network/bases/NetTableXi.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "database/translation/Dictionnaire.h"
#include "kernel/parameters/Resultat.h"
#include "kernel/system/Dialogues.h"
#include "network/ContexteRequete.h"
#include "network/ReponseRequete.h"
#include "network/bases/ErreursBases.h"
#include "network/bases/FichierReseau.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetFichier.h"
#include "network/bases/NetGlobales.h"
#include "platform/rtl/Chaine.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/PetitBoutiste.h"

VR_CLASSE_IMPL(TNetXi)
VR_CLASSE_IMPL(TInfoNetXi)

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
      Numerotation(numerotation && base && base->NumerotationPermise),
      adresseTable_(adresseTable) {}

TNetXi::~TNetXi() = default;

std::int32_t TNetXi::NombreArticles() const { return Table() ? std::int32_t(XiNombreArticles(Table())) : 0; }

TIdentifiant TNetXi::IdentifiantCourant() const {
  return Table() ? TIdentifiant(LirePetitBoutiste<std::int32_t>(Table())) : TIdentifiant();
}

void TNetXi::DefinirIdentifiantCourant(TIdentifiant identifiant) {
  EcrirePetitBoutiste<std::int32_t>(Table(), identifiant.Valeur);
}

std::uint32_t TNetXi::CleCourante() { return Table() ? LirePetitBoutiste<std::uint32_t>(Table() + 4) : 0; }

void TNetXi::EcrireInfo(TInfoCustomNetTable& info) {
  if (auto* infoXi = dynamic_cast<TInfoNetXi*>(&info)) {
    infoXi->Numerotation = Numerotation;
    infoXi->DerniereCle = DerniereCle;
  }
}

void TNetXi::LireInfo(TInfoCustomNetTable& info) {
  if (auto* infoXi = dynamic_cast<TInfoNetXi*>(&info)) {
    Numerotation = infoXi->Numerotation;
    DerniereCle = infoXi->DerniereCle;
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
}

void TNetXi::Liberer() {
  DerniereCle = 0;
  if (!adresseTable_ || !*adresseTable_) return;
  XiDetruireTable(*adresseTable_);
  *adresseTable_ = nullptr;
}

// --- conversions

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
  return procedures_.ProcAllerAIdentifiant && procedures_.ProcAllerAIdentifiant(identifiant);
}

bool TNetXi::AccederNumero(std::int32_t numero) { return Table() && XiAccederArticle(Table(), numero); }

std::int32_t TNetXi::NumeroCourant() { return Table() ? std::int32_t(XiNumeroCourant(Table())) : 0; }

bool TNetXi::IdentifiantDeNumero(TNumeroArticle numero, TIdentifiant& identifiant) {
  identifiant = TIdentifiant();
  TypeTableXi table = Table();
  if (!table) return false;
  TPositionSauvee garde(table);
  if (!XiAccederArticle(table, numero.Valeur)) return false;
  identifiant = IdentifiantCourant();
  return true;
}

bool TNetXi::NumeroDIdentifiant(TIdentifiant identifiant, TNumeroArticle& numero) {
  TypeTableXi table = Table();
  if (!table) return false;
  TPositionSauvee garde(table);
  if (!AllerAIdentifiant(identifiant)) return false;
  numero = TNumeroArticle(XiNumeroCourant(table));
  return true;
}

std::vector<TNumeroArticle> TNetXi::IdentifiantsVersNumeros(std::span<const TIdentifiant> identifiants) {
  std::vector<TNumeroArticle> numeros;
  for (TIdentifiant identifiant : identifiants)
    if (TNumeroArticle numero; NumeroDIdentifiant(identifiant, numero)) numeros.push_back(numero);
  return numeros;
}

std::vector<TIdentifiant> TNetXi::NumerosVersIdentifiants(std::span<const TNumeroArticle> numeros) {
  std::vector<TIdentifiant> identifiants;
  for (TNumeroArticle numero : numeros)
    if (TIdentifiant identifiant; IdentifiantDeNumero(numero, identifiant)) identifiants.push_back(identifiant);
  return identifiants;
}

// --- changes

TErreur* TNetXi::Creer() {
  TypeTableXi table = Table();
  if (!table) return new TErreur("TNetXi.Creer impossible");
  // A new record has no slot yet, whatever the buffer held before.
  DefinirIdentifiantCourant(TIdentifiant());
  if (Numerotation) EcrirePetitBoutiste<std::uint32_t>(table + 4, DerniereCle + 1);
  if (!XiInserer(table)) return new TErreur("TNetXi.Creer impossible");
  // Without numbering the key is the module's; it is only kept as the highest seen.
  DerniereCle = Numerotation ? DerniereCle + 1 : std::max(DerniereCle, CleCourante());
  TErreur* erreur = EnregistrerModification(GM_Creation);
  DebuterSession();
  return erreur;
}

TErreur* TNetXi::Modifier() {
  TypeTableXi table = Table();
  if (!table || !XiModifier(table)) return new TErreur("TNetXi.Modifier impossible");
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
  if (controle && controle->GetSansVerrouillage()) return nullptr;
  if (procedures_.ProcAvantEnregistrement) procedures_.ProcAvantEnregistrement(genre, Numero);
  TErreur* erreur = nullptr;
  // The main window keeps the flag set while the base is served.
  if (!controle || controle->GetLireParametresAuVerrouillage()) erreur = EcrireEtDiffuser(genre, identifiant);
  if (procedures_.ProcApresEnregistrement) procedures_.ProcApresEnregistrement(genre, Numero);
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
  }

  auto contexte = [this] { return Format("TNetXi.EnregistrerModification : %s : erreur d'écriture"_cp, {Nom}); };
  if (!Fichier) return new TErreur(contexte());
  std::int32_t emplacement = creation ? 0 : EmplacementDePosition(identifiant.Valeur);
  bool libre = false;
  try {
    auto fichier = TFichierReseau::CreateSurFichier(Fichier->NomFichier(), 1, TClasseFormatter::De<TBinaryFormatter>(),
                                                    false, false, true);
    if (creation) {
      // The lowest free slot, else the first past both the file and every
      // slot a record holds: records deleted while nothing was written still
      // have their slots, and the record count does not see them.
      libre = PositionsLibres.Nombre() > 0;
      emplacement = libre ? EmplacementDePosition(std::int32_t(PositionsLibres.Element(1)))
                          : std::max(std::int32_t(fichier->Taille() / longueur) - 1, dernierEmplacement_) + 1;
    }
    std::vector<std::uint8_t> vide(std::size_t(longueur), kOctetLibre);
    fichier->DefinirPosition(0);
    std::int32_t ecrits = fichier->EcrireTampon(vide.data(), longueur);
    fichier->DefinirPosition(PositionEmplacement(emplacement));
    ecrits += fichier->EcrireTampon(TamponArticle.data(), longueur);
    if (ecrits != 2 * longueur) return new TErreur(contexte());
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

  const std::span<const std::uint8_t> octets(TamponArticle.data(), std::size_t(longueur));
  if (ContexteRequete().ModeDiffusionGroupee != DiffusionImmediate)
    MettreEnAttenteModificationArticle(diffuse, Numero, position.Valeur, octets);
  else
    DiffuserModificationArticle(diffuse, Numero, position.Valeur, octets);
  return nullptr;
}

// --- reading

TErreur* TNetXi::LireEntete(IFormatter& lecteur) {
  lecteur.DefinirPosition(TailleArticle());
  return nullptr;
}

TErreur* TNetXi::LireDonnee(IFormatter& lecteur) {
  if (!Table()) return nullptr;
  TResultat* resultat = nullptr;
  const String contexte = Format("LireDonnee %s : Erreur chargement", {Nom});
  for (bool fin = false; !fin && !GlobalesBase().LectureBaseInterrompue;)
    TErreur::AjouterDans(LireArticle(lecteur, fin), resultat, contexte);
  if (resultat) {
    const String extension = Fichier ? Fichier->Extension() : Nom;
    const String texte =
        Traduire("netxiP", 0) + " " + extension + " " + Traduire("netxid", 0) + " \r\n" + Traduire("netxiV", 0);
    if (AfficherMessage(true, texte, String(), GenreMessageConfirmation, BoutonOui | BoutonNon) != mrOui)
      throw Exception("Abandon lecture");
  }
  return static_cast<TErreur*>(resultat);
}

TErreur* TNetXi::LireArticle(IFormatter& lecteur, bool& fin) {
  const std::int32_t longueur = TailleArticle();
  const auto position = std::int32_t(lecteur.Position());
  if (lecteur.LireTampon(TamponArticle.data(), longueur) < longueur) {
    fin = true;
    return nullptr;
  }
  dernierEmplacement_ = std::max(dernierEmplacement_, EmplacementDePosition(position));
  if (EstVide(TamponArticle.data())) {
    PositionsLibres.Ajouter(std::uint32_t(position));
    return nullptr;
  }
  TypeTableXi table = Table();
  if (TErreur* erreur = DeserialiserArticle(TamponArticle.data(), table, GM_Creation))
    return Envelopper(erreur, Format("LireArticle %s : Erreur de convertion", {Nom}));
  if (GlobalesBase().LectureBaseInterrompue) return nullptr;
  DerniereCle = std::max(DerniereCle, CleCourante());
  DefinirIdentifiantCourant(TIdentifiant(position));
  if (!XiInserer(table)) return new TErreur(Format("LireArticle %s : Erreur de création"_cp, {Nom}));
  return ApresLectureArticle(TamponArticle.data(), table);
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
  return seule && !(Base && Base->EtatActif(7)) ? FaireApresChargementFichier() : nullptr;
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
      if (!erreur->EstAnnulation()) return erreur;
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
        if (!erreur->EstAnnulation()) return erreur;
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
  TypeTableXi table = Table();
  if (!disposition || !enregistre || !table) return;
  {
    TPositionSauvee garde(table);
    for (auto [numero, identifiant] : disposition->Identifiants) {
      XiAccederArticle(table, numero);
      DefinirIdentifiantCourant(identifiant);
      XiModifier(table);
    }
  }
  PositionsLibres.Vider();
  for (std::uint32_t position : disposition->Libres) PositionsLibres.Ajouter(position);
  dernierEmplacement_ = disposition->DernierEmplacement;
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

// --- declaration and the routines of the table modules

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
