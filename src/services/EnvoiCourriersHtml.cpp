/*
 * Sends a batch of HTML mails over one SMTP connection and reports the outcome as one result
 * object. NouveauCourrier creates mails that the batch owns and numbers; the caller fills them,
 * then Envoyer asks for the connection settings, opens the client, and prepares and sends the
 * mails in turn. Successes and failures are counted in a TResultatEnvoiCourriersHtml, whose label
 * words them for the user. Envoyer empties the batch when it ends, so the mails have to be built
 * again for another attempt.
 */
#include "services/EnvoiCourriersHtml.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

#include "platform/loop/Horloge.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "services/ClientSmtp.h"
#include "services/ParametresInternet.h"

VR_CLASSE_IMPL(TResultatEnvoiCourriersHtml)

String TResultatEnvoiCourriersHtml::GetLibelle() {
  const std::int32_t e = NombreEchecs, s = NombreEnvoyes, t = e + s;
  if (e == 0)
    return t == 1 ? String("Le courrier électronique a été envoyé avec succès."_cp)
                  : Format("Les %d courriers électroniques ont été envoyés avec succès."_cp, {t});
  String texte;
  if (s == 0) {
    texte = t == 1 ? String("Le courrier électronique n'a pas pu être envoyé."_cp)
                   : Format("Aucun courrier électronique sur %d n'a pu être envoyé."_cp, {t});
  } else {
    texte = s == 1 ? Format("Un courrier électronique sur %d a été envoyé avec succès."_cp, {t})
                   : Format("%0:d courriers électroniques sur %1:d ont été envoyés avec succès."_cp, {s, t});
    texte += "\r\n";
    texte += e == 1 ? Format("Un courrier électronique sur %d n'a pas pu être envoyé."_cp, {t})
                    : Format("%0:d courriers électroniques sur %1:d n'ont pas pu être envoyés."_cp, {e, t});
  }
  texte += "\r\n";
  // Chooses the wording by distinct addresses, not by failed mails: two failed mails to the same
  // address name one recipient.
  if (DestinatairesEnEchec.size() == 1) {
    texte += Format("Le destinataire concerné est %s."_cp, {DestinatairesEnEchec[0]});
  } else {
    texte += "Les destinataires concernés sont :"_cp;
    for (const String& d : DestinatairesEnEchec) texte += "\r\n\t" + d;
  }
  return texte;
}

// A null error still counts as a failure, just without a child. The binary search keeps the
// addresses sorted and without duplicates, even across several failed mails.
void TResultatEnvoiCourriersHtml::AjouterEchec(TErreur* erreur, const std::vector<String>& destinataires) {
  ++NombreEchecs;
  if (erreur) AjouterFils(erreur);
  for (const String& d : destinataires) {
    auto p = std::lower_bound(DestinatairesEnEchec.begin(), DestinatairesEnEchec.end(), d);
    if (p == DestinatairesEnEchec.end() || *p != d) DestinatairesEnEchec.insert(p, d);
  }
}

namespace {

String NomMachine() {
  char nom[HOST_NAME_MAX + 1] = {};
  if (::gethostname(nom, sizeof nom) != 0) throw Exception("GetHostName failed");
  // gethostname may leave a truncated name without its final zero, so the last byte is forced.
  nom[HOST_NAME_MAX] = '\0';
  return nom;
}

}  // namespace

// The time stamp is taken once for the batch, to the second: 17 December 2026 at 23:30:05 gives
// "20261217233005".
TEnvoiCourriersHtml::TEnvoiCourriersHtml(const String& identifiant, const String& xmailer) : XMailer(xmailer) {
  const TDateHeureDecodee d = DecoderDateHeure(Now());
  Horodatage = Format("%.4d%.2d%.2d%.2d%.2d%.2d", {d.Annee, d.Mois, d.Jour, d.Heure, d.Minute, d.Seconde});
  SuffixeMessageId = "." + identifiant + "@" + NomMachine();
}

TEnvoiCourriersHtml::~TEnvoiCourriersHtml() = default;

std::unique_ptr<TCourrierHtml> TEnvoiCourriersHtml::CreerCourrier(const String& frontiere) {
  return std::make_unique<TCourrierHtml>(frontiere);
}

void TEnvoiCourriersHtml::Horodater() {
  const TDateTime maintenant = Now();
  for (auto& c : Courriers) c->DateEnvoi = maintenant;
}

TCourrierHtml* TEnvoiCourriersHtml::NouveauCourrier() {
  // The mail's position is appended to the stamp, which keeps ids and boundaries distinct within
  // the batch: the first ends in 0, the second in 1.
  const String id = Horodatage + IntToStr(std::int64_t(Courriers.size()));
  auto courrier = CreerCourrier("NouvelleSection" + id);
  courrier->XMailer = XMailer;
  courrier->MessageId = id + SuffixeMessageId;
  Courriers.push_back(std::move(courrier));
  // The batch keeps ownership. The pointer survives further additions, since the vector only moves
  // the unique_ptr, but not the end of Envoyer.
  return Courriers.back().get();
}

TResultat* TEnvoiCourriersHtml::Envoyer() {
  // This test must stay ahead of the clearing guard below: a nested call would otherwise empty the
  // list that the outer call is still walking.
  if (ClientEnCours) return new TErreurAnnulation("Erreur interne (réentrance)"_cp);
  struct TVider {
    std::vector<std::unique_ptr<TCourrierHtml>>& courriers;
    ~TVider() { courriers.clear(); }
  } vider{Courriers};
  if (Courriers.empty()) return new TErreur("Il n'y a aucun courrier électronique à envoyer."_cp);
  TypeParametresInternet parametres;
  DemanderParametresInternet(parametres);
  if (ParametresInternetIncomplets(parametres)) return new TErreurAnnulation("Envoi annulé."_cp);
  TClientSmtp client;
  ClientEnCours = &client;
  // Resets the pointer on every way out. Being declared after the client, it is destroyed first,
  // so ClientEnCours does not outlive the object it points to.
  struct TLiberer {
    TClientSmtp*& client;
    ~TLiberer() { client = nullptr; }
  } liberer{ClientEnCours};
  client.AppliquerParametres(parametres);
  if (TErreur* erreur = client.Ouvrir()) return erreur;
  // Whether the link is encrypted is tested once the connection is open, and before any mail is
  // prepared or handed to the server.
  if (ExigerChiffrement && !client.Chiffre()) {
    client.Fermer();
    return new TErreur(Format("Connexion au serveur \"%s\" impossible."_cp, {client.Host}) +
                       "\r\nLe serveur ne propose pas de connexion chiffrée (STARTTLS) : "_cp +
                       "le courrier électronique, qui contient des données personnelles, n'est pas envoyé."_cp);
  }
  // Dated after the connection has succeeded, so the Date header gives the time of sending rather
  // than of writing.
  Horodater();
  auto* resultat = new TResultatEnvoiCourriersHtml();
  for (auto& courrier : Courriers) {
    // A mail that fails is recorded and the loop goes on with the next one.
    TErreur* erreur = courrier->PreparerEnvoi(client);
    if (!erreur) erreur = client.Envoyer();
    if (erreur) {
      std::vector<String> destinataires = client.RcptName;
      // A mail refused by PreparerEnvoi never reached the client, so its recipients come from its
      // own three lists. Addresses holding a line break are left out of the report.
      if (destinataires.empty())
        for (std::size_t i = 0; i < 3; ++i)
          for (const String& d : courrier->Destinataires(i))
            if (TexteSansSautDeLigne(d)) destinataires.push_back(d);
      resultat->AjouterEchec(erreur, destinataires);
    } else {
      resultat->AjouterSucces();
    }
    // Without this, a later mail refused during preparation would be reported with the recipients
    // of the previous one.
    client.RcptName.clear();
  }
  // An error on closing is attached to the result but does not change the counts of mails sent or
  // failed.
  if (TErreur* erreur = client.Fermer()) resultat->AjouterFils(erreur);
  return resultat;
}
