/*
 * Decides whether a person may act as supervisor, profile administrator or administrator.
 * VerifierLoginAdministrateur is the outer gate: it judges the user already known in
 * TAdministrateurConnu, and calls VerifierLogin only when nobody is known and a login may still be
 * asked. VerifierLogin has the password checked by the client, then reads the rights from the
 * users base. The searches set the base's current records, which the following lines read, so
 * their order matters. Entry and most messages go through ISaisieLogin, which
 * TSaisieLoginSansEcran answers without a screen.
 */
#include "app/VerificationLogin.h"

#include "database/TableXi.h"
#include "kernel/system/Dialogues.h"
#include "network/sessions/ContexteRequete.h"
#include "network/users/ArticlesUtilisateurs.h"
#include "network/users/BaseUtilisateurs.h"
#include "network/users/ClientBaseUtilisateurs.h"
#include "planning/base/VieBase.h"

namespace {

constexpr int kEssaisLogin = 3;
constexpr const char* kCodeSuperviseurLogin = "SPR";

// Only a to z are changed; accented letters stay as they are.
String Majuscules(String texte) {
  for (char& c : texte)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return texte;
}

// The one box of a refusal.
void RefuserDroitsInsuffisants() {
  AfficherMessage(true, TexteCle("EslPrincipalVosDroitsInsuff"), TexteCle("EslPrincipalAccesImpossible"),
                  GenreMessageInformation, BoutonOk);
}

}  // namespace

bool VerifierLogin(std::int32_t profil, std::int32_t genre, ISaisieLogin& saisie) {
  TBaseUtilisateurs* base = BaseUtilisateursProcessus();
  TClientBaseUtilisateurs* client = ClientBaseUtilisateursProcessus();
  // Without the base or its client nobody can be checked, so the answer is a refusal, with no
  // message.
  if (!base || !client) return false;
  const bool codeFixe = genre == VL_Superviseur;
  const String propose = codeFixe ? String(kCodeSuperviseurLogin) : client->CodeIdentification();

  std::int32_t numero = 0;
  // Only a refused code and password counts towards the three tries. An entry given up leaves the
  // loop with `numero` still 0, which is refused below.
  for (int refus = 0; refus < kEssaisLogin && numero == 0;) {
    String code, motDePasse;
    if (!saisie.Saisir(propose, !codeFixe, code, motDePasse)) break;
    // The code field cannot be changed: what it holds is the proposed code.
    code = codeFixe ? propose : Majuscules(Trim(code)).substr(0, 3);
    // A typed " dupon " is "DUP" by now. An empty code asks again without counting as a refusal.
    if (code.empty()) continue;
    std::int32_t resultat = 0;
    // Both must hold: the client accepts the password, and this base knows the code. The search
    // comes second and makes the user current, which is where `numero` is taken from.
    if (client->VerifierMotDePasseUtilisateur(code, motDePasse, resultat) && base->ChercherUtilisateurParCode(code)) {
      // Set as soon as the password is accepted, before the rights are judged: a false answer
      // further down does not undo it.
      client->DefinirCodeIdentification(code);
      ContexteRequete().CodeUtilisateurCourant.Affecter(code);
      numero = base->UtilisateurCourant().Numero;
    } else {
      saisie.Informer(TexteCle("NetUserLoginIncorrect"));
      ++refus;
    }
  }
  // Searched again by number so that the tests below read this user's record as the current one.
  if (numero == 0 || !base->ChercherUtilisateur(numero)) return false;
  // A supervisor passes here whatever `genre` is, so the cases below judge other users only.
  if (base->UtilisateurEstSuperviseur()) return true;
  switch (genre) {
    case VL_Superviseur:
      // Reached when the password was right but the base does not hold the user as a supervisor:
      // the code alone grants nothing.
      return false;
    case VL_AdministrateurProfil: {
      const TPositionSauvee position(base->TableGroupesUtilisateurs());
      if (!base->ChercherAffectationProfilUtilisateur(profil, numero)) {
        saisie.Informer(TexteCle("NetUserUtilisateurSansDoitsPourceServeur"));
        return false;
      }
      // The right hangs on a chain: the user's assignment to the profile, its group, then the
      // group's Genre. A missing assignment has its own message above; a group that is not found
      // or is of another kind shares the one below.
      const std::int32_t groupe = base->AffectationCourante().GroupeUtilisateurs;
      if (base->TrouverGroupeUtilisateurs(groupe) && base->GroupeCourant().Genre == GU_Administration) return true;
      saisie.Informer(TexteCle("NetUserUtilisateurNonAutorise"));
      return false;
    }
    case VL_Administrateur:
      if (base->UtilisateurCourant().AdministrateurPotentiel) return true;
      saisie.Informer(TexteCle("NetUserUtilisateurNEstPasAdministrateur"));
      return false;
    default:
      return false;
  }
}

// True means that the warning was given, not that the user is admitted. False covers an unknown
// code or profile as well as users who need no warning: supervisors and those already assigned.
bool AvertirUtilisateurSansAffectation(const String& code, std::int32_t profil, ISaisieLogin& saisie) {
  TBaseUtilisateurs* base = BaseUtilisateursProcessus();
  if (!base || profil == 0) return false;
  const TPositionSauvee position(base->TableProfilServeur());
  if (!base->ChercherUtilisateurParCode(Majuscules(code.substr(0, 3)))) return false;
  // This also makes the profile current, and the message below takes its name from there.
  if (!base->ChercherProfilServeur(profil) || base->UtilisateurEstSuperviseur()) return false;
  const std::int32_t utilisateur = base->UtilisateurCourant().Numero;
  if (base->ChercherAffectationProfilUtilisateur(profil, utilisateur)) return false;
  saisie.Informer(String(TexteCle("SupConstLutilisateur1")) + " " + base->UtilisateurCourant().Code.Chaine() + " " +
                  TexteCle("EcrIdentificationAffecteAAuncunProfil") + " " + base->ProfilCourant().Nom.Chaine() +
                  ".\r\n" + TexteCle("EcrIdentificationEffectuerOperation"));
  return true;
}

bool VerifierLoginAdministrateur(TAdministrateurConnu& etat, bool superviseur, std::int32_t profil,
                                 const String& login, ISaisieLogin& saisie) {
  TBaseUtilisateurs* base = BaseUtilisateursProcessus();
  if (!base) return false;
  const TPositionSauvee position(base->TableUtilisateurs());
  // The user the window logged in as is the administrator known.
  if (!login.empty() && base->ChercherUtilisateurParCode(Majuscules(login).substr(0, 3)))
    etat.AdministrateurConnecte = base->UtilisateurCourant().Numero;
  // Somebody known is judged on the number alone, without any entry. If that user is no longer
  // found, `admis` stays false and access is refused.
  if (etat.AdministrateurConnecte != 0) {
    etat.DemanderLogin = false;
    bool admis = false;
    if (base->ChercherUtilisateur(etat.AdministrateurConnecte)) {
      // `superviseur` wins over `profil`: with true and 5, being administrator of profile 5 is not
      // enough. The choice of `genre` below keeps the same order.
      if (superviseur)
        admis = base->UtilisateurEstSuperviseur();
      else if (profil != 0)
        admis = base->UtilisateurAdminDuProfil(profil);
      else
        admis = base->UtilisateurEstSuperviseur() || base->UtilisateurAdministrateurPotentiel();
    }
    if (!admis) RefuserDroitsInsuffisants();
    return admis;
  }
  bool utilisateurs = false;
  // Only whether there is a user counts, so the record itself is not looked at.
  base->ParcourirUtilisateurs([&](const TypeUtilisateur&) {
    utilisateurs = true;
    return false;
  });
  // Nobody known and nobody to ask: refused, never let through.
  if (!etat.DemanderLogin || !utilisateurs) {
    etat.DemanderLogin = false;
    RefuserDroitsInsuffisants();
    return false;
  }
  // Cleared before asking, so the login is offered once: after a refusal or an entry given up, a
  // later call with nobody known is refused above unless the flag is set again.
  etat.DemanderLogin = false;
  const std::int32_t genre = superviseur ? VL_Superviseur : profil != 0 ? VL_AdministrateurProfil : VL_Administrateur;
  if (!VerifierLogin(profil, genre, saisie)) return false;
  // Relies on VerifierLogin leaving the accepted user as the current one; a search placed between
  // the two would record somebody else.
  etat.AdministrateurConnecte = base->UtilisateurCourant().Numero;
  return true;
}

// An empty code has to answer false: VerifierLogin asks again on an empty code without counting
// it, and would loop without end.
bool TSaisieLoginSansEcran::Saisir(const String&, bool, String& code, String& motDePasse) {
  // Once: asking again the same credentials would only count refusals.
  if (donne_ || code_.empty()) return false;
  donne_ = true;
  code = code_;
  // The password comes from a function called at this moment, not from a stored text; without a
  // function it is empty.
  motDePasse = motDePasse_ ? motDePasse_() : String();
  return true;
}
