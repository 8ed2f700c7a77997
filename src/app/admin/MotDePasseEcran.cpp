/*
 * Drives a password change through states 0 to 3, which Controler works out again from the code,
 * the check of the current password and the two new entries. The Saisir methods store a text and
 * call it; ValiderAncien alone marks the current password as checked. Valider sends the new
 * password at state 3, and fin_ tells the caller when the dialog is over.
 */
#include "app/admin/MotDePasseEcran.h"

#include "database/translation/Dictionnaire.h"
#include "kernel/coding/Codage.h"
#include "kernel/parameters/Resultat.h"
#include "kernel/system/Dialogues.h"
#include "network/transport/ReglagesBaseUtilisateurs.h"
#include "network/users/BaseUtilisateurs.h"
#include "network/users/ClientBaseUtilisateurs.h"

namespace {

void Informer(const char* cle) {
  AfficherMessage(true, TraduireCle(cle), String(), GenreMessageInformation2, BoutonOk);
}

}  // namespace

TModeleMotDePasse::TModeleMotDePasse(TBaseUtilisateurs& base, TClientBaseUtilisateurs& client)
    : base_(base), client_(client) {
  Controler();
}

void TModeleMotDePasse::SaisirCode(const String& code) {
  code_ = code;
  if (!code_.empty() && base_.ChercherUtilisateurParCode(code_) && !base_.UtilisateurCourant().MotDePasseModifiable) {
    Informer("EcrMotDePasseNonModifiable");
    fin_ = TFin::Annule;
    return;
  }
  Controler();
}

void TModeleMotDePasse::SaisirAncien(const String& texte) {
  if (!ancienActif_) return;
  ancien_ = UpperCaseAscii(texte);
  // A password changed after its check is checked again.
  ancienVerifie_ = false;
  Controler();
}

void TModeleMotDePasse::SaisirNouveau(const String& texte) {
  if (!nouveauxActifs_) return;
  nouveau_ = UpperCaseAscii(texte);
  Controler();
}

void TModeleMotDePasse::SaisirConfirmation(const String& texte) {
  if (!nouveauxActifs_) return;
  confirmation_ = UpperCaseAscii(texte);
  Controler();
}

bool TModeleMotDePasse::AncienJuste() const {
  if (!base_.ChercherUtilisateur(numeroUtilisateur_)) return false;
  const TMotDePasse* stocke = base_.MotDePasse(base_.UtilisateurCourant());
  if (!stocke) return false;
  // A stored empty password is recognised by its code and matches an empty entry alone.
  if (base_.EstMotDePasseVide(stocke->Code())) return ancien_.empty();
  return UpperCaseAscii(stocke->GetValeur()) == ancien_;
}

void TModeleMotDePasse::ValiderAncien() {
  if (fin_ != TFin::EnCours) return;
  if (etat_ >= 1 && AncienJuste()) {
    ancienVerifie_ = true;
    Controler();
  }
  // State 2 or 3 means that the check has succeeded, now or earlier, and costs no attempt. With
  // three attempts, the counter goes 2, 1, 0 and the third failure cancels.
  if (etat_ >= 2) return;
  Informer("EcrMotDePasseActuelIncorrect");
  if (--essais_ <= 0) fin_ = TFin::Annule;
}

void TModeleMotDePasse::ValiderConfirmation() {
  if (etat_ == 3)
    Valider();
  else
    Informer("EcrMotDePasseConfirmationIncorrecte");
}

void TModeleMotDePasse::Valider() {
  if (fin_ != TFin::EnCours || etat_ != 3 || !base_.ChercherUtilisateur(numeroUtilisateur_)) return;
  const String valeur = nouveau_.empty() ? ReglagesBaseUtilisateurs().MarqueurMotDePasseVide : nouveau_;
  TMotDePasse vierge{TVierge{}};
  if (TErreur* erreur = vierge.ControlerValeur(valeur)) {
    AfficherMessage(true, erreur->LeMessage(), String(), GenreMessageInformation2, BoutonOk);
    // The error object belongs to the caller, so it is deleted once its message has been shown.
    delete erreur;
    return;
  }
  const TMotDePasse motDePasse(valeur);
  if (!client_.ModifierUtilisateur(base_.UtilisateurCourant(), &motDePasse)) {
    Informer("EcrMotDePasseNonEnvoye");
    return;
  }
  fin_ = TFin::Ok;
}

void TModeleMotDePasse::Controler() {
  const std::uint8_t avant = etat_;
  std::uint8_t etat = 0;
  const std::int32_t numeroAvant = numeroUtilisateur_;
  numeroUtilisateur_ = 0;
  if (!code_.empty() && base_.ChercherUtilisateurParCode(code_)) {
    numeroUtilisateur_ = base_.UtilisateurCourant().Numero;
    etat = 1;
  }
  // Another code means another user, for whom the earlier check proves nothing.
  if (numeroUtilisateur_ != numeroAvant) ancienVerifie_ = false;
  if (etat == 1 && ancienVerifie_ && base_.UtilisateurCourant().MotDePasseModifiable) etat = 2;
  // Two empty entries are equal too, so a successful check leads straight from state 1 to 3 while
  // nothing new is typed.
  if (etat == 2 && confirmation_ == nouveau_) etat = 3;
  etat_ = etat;
  // An unchanged state leaves the fields alone; this is why the constructor's call, 0 before and
  // after, keeps them all enabled.
  if (etat_ == avant) return;
  ancienActif_ = etat_ >= 1;
  nouveauxActifs_ = etat_ >= 2;
  validerActif_ = etat_ == 3;
  if (!ancienActif_) {
    ancien_.clear();
    ancienVerifie_ = false;
  }
  if (!nouveauxActifs_) {
    // Falling back from state 2, for instance by retyping the current password, loses both new
    // entries.
    nouveau_.clear();
    confirmation_.clear();
  }
}
