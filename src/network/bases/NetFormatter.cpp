/*
 * Keeps the addresses of formatter descriptors in one vector, made on demand, and scans it from
 * the front until a descriptor's own test accepts the file. A read test sees the first word and
 * the extension, a write test the file object itself. The descriptor found can then build a
 * formatter over the file's stream; TNetOldXiFormatter hands the real work to the file's data 0.
 * Registration must come before a lookup, since an empty list gives null.
 */
#include "network/bases/NetFormatter.h"

#include <algorithm>

#include "network/bases/FichierReseau.h"
#include "network/bases/NetDonnee.h"
#include "platform/rtl/PetitBoutiste.h"

VR_CLASSE_IMPL(TNetFormatter, VR_INTERFACE(TNetFormatter, INetFormatter))
VR_CLASSE_IMPL(TGestionnaireListeClasses)
VR_CLASSE_IMPL(TNetOldXiFormatter)

namespace {

std::unique_ptr<std::vector<const TClasseNetFormatter*>>& Liste() {
  static std::unique_ptr<std::vector<const TClasseNetFormatter*>> liste;
  return liste;
}

}  // namespace

TNetFormatter::TNetFormatter(INetFichier& fichier)
    : TBinaryFormatter(&fichier.FichierReseau()->Flux(), false, nullptr), fichier_(fichier) {}

void TNetFormatter::EnregistrerClasse(const TClasseNetFormatter& classe) { TGestionnaireListeClasses::Ajouter(classe); }

const TClasseNetFormatter* TNetFormatter::ClasseLecture(INetFichier& fichier) {
  std::int16_t mot = 0;
  if (TFichierReseau* reseau = fichier.FichierReseau()) {
    TStream& flux = reseau->Flux();
    if (flux.Size() >= 2) {
      const std::int64_t position = flux.Position();
      std::uint8_t octets[2] = {};
      flux.SetPosition(0);
      flux.Read(octets, 2);
      flux.SetPosition(position);
      // Low byte first: bytes FF FF give -1, the word TNetOldXiFormatter accepts, while 01 00
      // gives 1.
      mot = LirePetitBoutiste<std::int16_t>(octets);
    }
  }
  const String extension = fichier.Extension();
  for (std::int32_t i = 0; i < TGestionnaireListeClasses::Nombre(); ++i) {
    const TClasseNetFormatter* classe = TGestionnaireListeClasses::Classe(i);
    if (classe->AccepteLecture(mot, extension)) return classe;
  }
  return nullptr;
}

const TClasseNetFormatter* TNetFormatter::ClasseEcriture(INetFichier& fichier) {
  for (std::int32_t i = 0; i < TGestionnaireListeClasses::Nombre(); ++i) {
    const TClasseNetFormatter* classe = TGestionnaireListeClasses::Classe(i);
    if (classe->AccepteEcriture(fichier)) return classe;
  }
  return nullptr;
}

// --- the list

void TGestionnaireListeClasses::Ajouter(const TClasseNetFormatter& classe) {
  auto& liste = Liste();
  if (!liste) {
    liste = std::make_unique<std::vector<const TClasseNetFormatter*>>();
    // Tied to making the vector, so later registrations do not enrol the finaliser again.
    TClasseFinalisable::Enregistrer<TGestionnaireListeClasses>();
  }
  // Only the address is kept, so the descriptor must outlive its entry; a class added twice is
  // listed twice.
  liste->push_back(&classe);
}

void TGestionnaireListeClasses::Retirer(const TClasseNetFormatter& classe) {
  auto& liste = Liste();
  if (!liste) return;
  auto trouve = std::find(liste->rbegin(), liste->rend(), &classe);
  // The search runs from the end, so the latest duplicate goes. A reverse iterator's base is one
  // place further on: for index 2, base() gives 3, and stepping once first gives 2.
  if (trouve != liste->rend()) liste->erase(std::next(trouve).base());
}

std::int32_t TGestionnaireListeClasses::Nombre() { return Liste() ? std::int32_t(Liste()->size()) : 0; }

const TClasseNetFormatter* TGestionnaireListeClasses::Classe(std::int32_t i) {
  if (i < 0 || i >= Nombre()) return nullptr;
  return (*Liste())[std::size_t(i)];
}

// Afterwards Nombre gives 0 and Retirer returns at once, so late calls to them do no harm.
void TGestionnaireListeClasses::Finaliser() { Liste().reset(); }

// --- table file

bool TNetOldXiFormatter::AccepteLecture(std::int16_t premierMot, const String&) { return premierMot == -1; }

bool TNetOldXiFormatter::AccepteEcriture(INetFichier& fichier) { return !SupportsInterface<IControleBase>(&fichier); }

TErreur* TNetOldXiFormatter::LireEnteteFichier() {
  demandes_ = 0;
  return nullptr;
}

bool TNetOldXiFormatter::DonneeSuivante() {
  // Stops at 2: successive calls give true, false, false, and the counter cannot overflow.
  if (demandes_ < 2) ++demandes_;
  return demandes_ == 1;
}

TErreur* TNetOldXiFormatter::LireDonnee(TCustomNetDonnee*& donnee) {
  donnee = Fichier().Donnee(0);
  return donnee ? donnee->Lire(*this) : nullptr;
}

TErreur* TNetOldXiFormatter::EcrireDonnee(TCustomNetDonnee* donnee) {
  return donnee ? donnee->Ecrire(*this) : nullptr;
}

void InitialiserNetFormatter() { TNetFormatter::EnregistrerClasse<TNetOldXiFormatter>(); }
