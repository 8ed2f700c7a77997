#pragma once
// Several HTML mails prepared, then sent in one SMTP session with the
// stored internet parameters (asked of the user when incomplete), and one
// result that counts the mails sent and not sent and names the recipients
// concerned; the errors of the failed mails are its children.
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/parameters/Resultat.h"
#include "services/CourrierHtml.h"

class TClientSmtp;

class TResultatEnvoiCourriersHtml : public TResultat {
  VR_CLASSE_DECLARER(TResultatEnvoiCourriersHtml, TResultat)
  TResultatEnvoiCourriersHtml() = default;
  explicit TResultatEnvoiCourriersHtml(TVierge v) : TResultat(v) {}

  String GetLibelle() override;
  bool EstErreur() override { return NombreEchecs > 0; }

  void AjouterSucces() { ++NombreEnvoyes; }
  // The error becomes a child of the result.
  void AjouterEchec(TErreur* erreur, const std::vector<String>& destinataires);

  std::int32_t NombreEnvoyes = 0;
  std::int32_t NombreEchecs = 0;
  // Sorted, without duplicates.
  std::vector<String> DestinatairesEnEchec;
};

class TEnvoiCourriersHtml {
 public:
  TEnvoiCourriersHtml(const String& identifiant, const String& xmailer);
  virtual ~TEnvoiCourriersHtml();
  TEnvoiCourriersHtml(const TEnvoiCourriersHtml&) = delete;
  TEnvoiCourriersHtml& operator=(const TEnvoiCourriersHtml&) = delete;

  std::int32_t NombreCourriers() const { return std::int32_t(Courriers.size()); }
  TCourrierHtml* Courrier(std::int32_t indice) const { return Courriers[std::size_t(indice)].get(); }
  TCourrierHtml* NouveauCourrier();
  // The result is temporary (the collector's) and belongs to the caller.
  TResultat* Envoyer();

  // Only over TLS: a session that does not reach TLS ends before any mail,
  // with a result that says why (for mails that carry a whole base).
  bool ExigerChiffrement = false;

  std::vector<std::unique_ptr<TCourrierHtml>> Courriers;
  String Horodatage;
  String XMailer;
  String SuffixeMessageId;
  TClientSmtp* ClientEnCours = nullptr;

 protected:
  virtual std::unique_ptr<TCourrierHtml> CreerCourrier(const String& frontiere);
  virtual void Horodater();
};
