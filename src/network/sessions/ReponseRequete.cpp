#include "network/sessions/ReponseRequete.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "network/sessions/ContexteRequete.h"

namespace {

IServeurRequetes* ServeurActif() {
  IServeurRequetes* serveur = ContexteRequete().ServeurDonneesCourant;
  return serveur && serveur->ServeurActif() ? serveur : nullptr;
}

}  // namespace

bool DiffuserModificationArticle(std::uint8_t genre, std::int32_t table, std::int32_t article,
                                 std::span<const std::uint8_t> octets) {
  IServeurRequetes* serveur = ServeurActif();
  if (!serveur) return false;
  serveur->EnvoyerModificationAuxClients(DonneesModificationArticle(genre, table, article, octets));
  return true;
}

void MettreEnAttenteModificationArticle(std::uint8_t genre, std::int32_t table, std::int32_t article,
                                        std::span<const std::uint8_t> octets) {
  TContexteRequete& contexte = ContexteRequete();
  if (contexte.FileModificationsEnAttente.Ajouter(contexte.ModeDiffusionGroupee, genre, table, article, octets))
    DiffuserModificationsEnAttente(0);
}

void DiffuserModificationsEnAttente(std::uint8_t mode) {
  TContexteRequete& contexte = ContexteRequete();
  std::vector<std::uint8_t> paquet;
  bool vide;
  do {
    vide = contexte.FileModificationsEnAttente.Extraire(paquet);
    // Packs leave the queue even while no data server can send them: the
    // sending layer sends nothing while its communication is inactive.
    if (!paquet.empty() && contexte.ServeurDonneesCourant)
      contexte.ServeurDonneesCourant->EnvoyerModificationsAuxClients(paquet);
  } while (!vide && mode == 1);
}

void RepondreRequete(std::uint32_t code, std::uint8_t resultat, std::span<const std::uint8_t> donnees,
                     bool forcer) {
  TContexteRequete& contexte = ContexteRequete();
  if (code == contexte.CodeRequeteCourante) {
    if (contexte.AvantReponseRequete && ServeurActif()) contexte.AvantReponseRequete();
    DiffuserModificationsEnAttente(1);
  }
  EnvoyerReponseRequeteCourante(code, resultat, donnees, forcer);
}

bool EnvoyerReponseRequeteCourante(std::uint32_t code, std::uint8_t resultat, std::span<const std::uint8_t> donnees,
                                   bool forcer) {
  TContexteRequete& contexte = ContexteRequete();
  IServeurRequetes* serveur = ServeurActif();
  if (!serveur) return false;
  if (forcer)
    contexte.Pile.Vider();
  else if (code != contexte.CodeRequeteCourante || contexte.Pile.Profondeur() != 1 || contexte.RequeteRepondue)
    // A second answer to one request would be taken by the client as the
    // answer to its next one.
    return false;
  std::vector<std::uint8_t> reponse(1 + donnees.size());
  reponse[0] = resultat;
  std::copy(donnees.begin(), donnees.end(), reponse.begin() + 1);
  serveur->EnvoyerReponseRequete(contexte.ConnexionRequeteCourante, reponse);
  contexte.RequeteRepondue = true;
  return true;
}

bool DiffuserRequete(std::uint32_t code, std::uint32_t valeur, std::span<const std::uint8_t> parametres, bool forcer) {
  IServeurRequetes* serveur = ServeurActif();
  if (!serveur || (!forcer && code != ContexteRequete().CodeRequeteCourante)) return false;
  serveur->EnvoyerRequeteAuxClients(code, valeur, parametres);
  return true;
}

void TraiterRequeteRecue(std::int32_t connexion, std::uint32_t code, std::uint32_t valeur,
                         const std::uint8_t* parametre, std::uint32_t taille, const TExecuterCommande& executer) {
  TContexteRequete& contexte = ContexteRequete();
  // A request may run inside another: a box that a command opens keeps the
  // loop serving. The outer request gets its own context back afterwards,
  // so that it is answered, once, to its own requester.
  struct TRequeteEnglobante {
    TContexteRequete& contexte;
    std::int32_t connexion = contexte.ConnexionRequeteCourante;
    std::uint32_t code = contexte.CodeRequeteCourante;
    bool repondue = contexte.RequeteRepondue;
    ~TRequeteEnglobante() {
      contexte.CodeRequeteCourante = code;
      if (code == 0) return;
      contexte.ConnexionRequeteCourante = connexion;
      contexte.RequeteRepondue = repondue;
    }
  } englobante{contexte};
  contexte.ConnexionRequeteCourante = connexion;
  contexte.RequeteRepondue = false;
  contexte.CodeRequeteCourante = code;
  std::uint8_t resultat = 0;
  try {
    resultat = executer && executer(code, valeur, taille, parametre) ? 1 : 0;
  } catch (const std::exception&) {
    // The platform's errors and the standard library's alike: a command
    // that failed.
    resultat = 0;
  } catch (...) {
    // The answer also resets the command stack that the command left.
    if (!contexte.RequeteRepondue) RepondreRequete(code, 0, {}, true);
    throw;
  }
  if (!contexte.RequeteRepondue) RepondreRequete(code, resultat, {}, true);
}
