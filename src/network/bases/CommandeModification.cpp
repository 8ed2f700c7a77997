/*
 * Carries a modification command, with or without an article's bytes, from one end of the network
 * to the other. The pointer to the target data object means nothing on the far side, so its name
 * travels instead and is looked up again on reading. Traiter then hands the command to that
 * object.
 */
#include "network/bases/CommandeModification.h"

#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetDonnee.h"
#include "network/bases/NetGlobales.h"
#include "platform/rtl/Format.h"

VR_CLASSE_IMPL(TCommandeModification)
VR_CLASSE_IMPL(TCommandeModificationArticle)

TCommandeModification::TCommandeModification(TCustomNetDonnee* donnee, TInterlocuteur* interlocuteur)
    : TNotificationReseau(interlocuteur), nomDonnee_(donnee ? donnee->Nom : String()), donnee_(donnee) {}

void TCommandeModification::EcrireRequete(IFormatter& formatter) {
  // Fields are written base class first; LireRequete must read them in the same order.
  TNotificationReseau::EcrireRequete(formatter);
  formatter.EcrireString(nomDonnee_);
}

void TCommandeModification::LireRequete(IFormatter& formatter) {
  TNotificationReseau::LireRequete(formatter);
  formatter.LireString(nomDonnee_);
  TNetBase* base = ObtenirNetBase(0);
  // An unknown base or name leaves a null pointer, which Traiter turns into an error result.
  donnee_ = base ? base->DonneeParNom(nomDonnee_) : nullptr;
}

TResultat* TCommandeModification::Traiter() {
  if (!donnee_) return new TErreur(Format("%s.Traiter : FNetDonnee non trouvée"_cp, {ClassName()}));
  return donnee_->TraiterCommande(this);
}

TCommandeModificationArticle::TCommandeModificationArticle(TCustomNetDonnee* donnee, std::vector<std::uint8_t> article,
                                                           TInterlocuteur* interlocuteur)
    : TCommandeModification(donnee, interlocuteur), Article(std::move(article)) {}

void TCommandeModificationArticle::EcrireRequete(IFormatter& formatter) {
  TCommandeModification::EcrireRequete(formatter);
  formatter.EcrireInteger(TailleArticle());
  formatter.EcrireTampon(Article.data(), TailleArticle());
}

void TCommandeModificationArticle::LireRequete(IFormatter& formatter) {
  TCommandeModification::LireRequete(formatter);
  std::int32_t taille = 0;
  formatter.LireInteger(taille);
  // The announced size is checked before any memory is taken: 500 with 120 bytes left throws here.
  const std::int64_t reste = formatter.Taille() - formatter.Position();
  if (formatter.LectureEchouee() || taille < 0 || taille > reste)
    throw EReadError(Format("TCommandeModificationArticle : taille d'article %d invalide", {taille}));
  Article.assign(std::size_t(taille), 0);
  formatter.LireTampon(Article.data(), taille);
  // The read itself can still fail, and a partly filled article must not be processed.
  if (formatter.LectureEchouee()) throw EReadError("Erreur de lecture du flux");
}

void InitialiserCommandeModification() {
  EnregistrerClasse(TCommandeModification::Classe());
  EnregistrerClasse(TCommandeModificationArticle::Classe());
}
