/*
 * Implements a datum that moves raw bytes through a formatter, or answers the failure a test asked
 * for in its public fields.
 */
#include "DonneesEssai.h"

VR_CLASSE_IMPL(TDonneeOctets, VR_INTERFACE(TDonneeOctets, IEnvoiPartiel))
VR_CLASSE_IMPL(TFichierControleEssai)

TErreur* TDonneeOctets::Lire(IFormatter& lecteur) {
  if (ErreurLecture) return new TErreur(*ErreurLecture);
  Lus.assign(std::size_t(lecteur.Taille() - lecteur.Position()), 0);
  lecteur.LireTampon(Lus.data(), std::int32_t(Lus.size()));
  Lu = true;
  return nullptr;
}

TErreur* TDonneeOctets::Ecrire(IFormatter& ecrivain) {
  // Tested before ErreurEcriture: with both set, the exception wins and no byte reaches the
  // formatter.
  if (LeverEcriture) throw EWriteError("disque plein");
  if (ErreurEcriture) return new TErreur(*ErreurEcriture);
  ecrivain.EcrireTampon(Octets.data(), std::int32_t(Octets.size()));
  return nullptr;
}

TErreur* TDonneeOctets::VerifierFichier(IFormatter&) {
  ++Verifications;
  return ErreurVerification ? new TErreur(*ErreurVerification) : nullptr;
}
