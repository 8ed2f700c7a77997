// The array readers over bytes from outside: the first byte picks the array
// class (low seven bits) and the formatter (high bit), the rest is what the
// array reads. An array read whole must write bytes that read back the same,
// and stay sound through compaction, sorting and emptying.
#include "Commun.h"
#include "kernel/arrays/CustomArray.h"
#include "platform/rtl/Exceptions.h"

namespace {

std::unique_ptr<TCustomArray> Lire(const TClass& classe, TBinaryFormatter& f) {
  std::unique_ptr<TObject> objet(classe.CreerVierge());
  auto* tableau = dynamic_cast<TCustomArray*>(objet.get());
  if (!tableau) fuzz::Echec("not an array class");
  tableau->Deserialiser(f, nullptr);
  objet->AfterConstruction();
  objet.release();
  return std::unique_ptr<TCustomArray>(tableau);
}

fuzz::Octets Ecrire(TCustomArray& tableau, bool avecTaille) {
  auto f = fuzz::Formatteur(avecTaille);
  tableau.Serialiser(*f, nullptr);
  return fuzz::Contenu(*f);
}

// Written, read back and written again: the same bytes.
void AllerRetour(TCustomArray& tableau, const TClass& classe, bool avecTaille) {
  const fuzz::Octets ecrits = Ecrire(tableau, avecTaille);
  auto lecteur = fuzz::Lecteur(avecTaille, ecrits);
  auto relu = Lire(classe, *lecteur);
  if (lecteur->LectureEchouee()) fuzz::Echec("our own bytes do not read back");
  if (relu->NombreElements() != tableau.NombreElements()) fuzz::Echec("the count changed on the way");
  if (Ecrire(*relu, avecTaille) != ecrits) fuzz::Echec("an array read back writes other bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  fuzz::DemarrerModules();
  if (taille == 0) return 0;
  const auto classes = fuzz::ClassesTableaux();
  const TClass& classe = *classes[(donnees[0] & 0x7F) % classes.size()];
  const bool avecTaille = (donnees[0] & 0x80) != 0;
  auto lecteur = fuzz::Lecteur(avecTaille, {donnees + 1, taille - 1});
  std::unique_ptr<TCustomArray> tableau;
  try {
    tableau = Lire(classe, *lecteur);
  } catch (const Exception&) {
  }
  if (tableau && !lecteur->LectureEchouee()) {
    AllerRetour(*tableau, classe, avecTaille);
    if (tableau->NombreElements() > tableau->NombreTotalElements()) fuzz::Echec("more elements than slots");
    tableau->Compacter();
    AllerRetour(*tableau, classe, avecTaille);
    tableau->Trier();
    tableau->ContientDoublons();
    AllerRetour(*tableau, classe, avecTaille);
    // The fixed shape that does not own its elements keeps its slots, emptied.
    const bool garde = !tableau->LibererElements() && classe.ClassName().rfind("TFixedArrayOf", 0) == 0;
    tableau->Vider();
    if (!garde && tableau->NombreElements() != 0) fuzz::Echec("elements left after emptying");
    AllerRetour(*tableau, classe, avecTaille);
  }
  tableau.reset();
  fuzz::Ramasser();
  return 0;
}
