// The object reader over bytes from outside, with either formatter: the first
// byte's low bit picks the one with size prefixes, the rest is the stream.
// An object read whole is written again; reading and writing that must give
// the same bytes, or the reader keeps a state the writer does not show.
#include "Commun.h"
#include "platform/rtl/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  fuzz::DemarrerModules();
  if (taille == 0) return 0;
  const bool avecTaille = (donnees[0] & 1) != 0;
  auto lecteur = fuzz::Lecteur(avecTaille, {donnees + 1, taille - 1});
  std::unique_ptr<TObject> lu;
  try {
    lu.reset(lecteur->LireObjet(TObject::Classe()));
  } catch (const Exception&) {
  }
  if (lu && !lecteur->LectureEchouee()) {
    auto premier = fuzz::Formatteur(avecTaille);
    premier->EcrireObjet(lu.get(), nullptr);
    const fuzz::Octets ecrits = fuzz::Contenu(*premier);
    if (!ecrits.empty()) {
      auto relecteur = fuzz::Lecteur(avecTaille, ecrits);
      std::unique_ptr<TObject> relu(relecteur->LireObjet(TObject::Classe()));
      if (!relu || relecteur->LectureEchouee()) fuzz::Echec("our own bytes do not read back");
      auto second = fuzz::Formatteur(avecTaille);
      second->EcrireObjet(relu.get(), nullptr);
      if (fuzz::Contenu(*second) != ecrits) fuzz::Echec("an object read back writes other bytes");
    }
  }
  lu.reset();
  fuzz::Ramasser();
  return 0;
}
