#pragma once
// A real SMTP server on 127.0.0.1 for one test (tests/tools/serveur_smtp.py
// over Debian's aiosmtpd): it records every command verb and every message
// with its envelope in a folder of the test. A self-signed certificate for
// 127.0.0.1, made by openssl, serves STARTTLS; the TLS library is pointed at
// it through its standard variable (SSL_CERT_FILE) for the life of the
// object. Python's email package reads what arrived.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/DossierTemporaire.h"
#include "support/Processus.h"

namespace essai_smtp {

inline const char* kPython = "/usr/bin/python3";

inline bool AiosmtpdPresent() {
  return std::system("/usr/bin/python3 -c 'import aiosmtpd' >/dev/null 2>&1") == 0 &&
         std::system("openssl version >/dev/null 2>&1") == 0;
}

inline std::string LireTout(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

inline std::vector<std::string> Lignes(const std::string& texte) {
  std::vector<std::string> lignes;
  std::istringstream s(texte);
  for (std::string l; std::getline(s, l);) lignes.push_back(l);
  return lignes;
}

class TServeurSmtpEssai {
 public:
  // Options of the script (--tls is added by AvecTls).
  // `adresse`: the loopback address listened on, which the certificate names.
  explicit TServeurSmtpEssai(std::vector<std::string> options = {}, bool avecTls = true,
                             const std::string& adresse = "127.0.0.1") {
    const std::string d = dossier_.Chemin();
    options.insert(options.end(), {"--adresse", adresse});
    std::filesystem::create_directory(d + "/courriels");
    if (avecTls) {
      const std::string commande = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout '" +
                                   d + "/cle.pem' -out '" + d +
                                   "/cert.pem' -days 2 -subj /CN=" + adresse + " -addext subjectAltName=IP:" + adresse +
                                   " >/dev/null 2>&1";
      if (std::system(commande.c_str()) != 0) return;
      options.insert(options.begin(), {"--tls", d + "/cert.pem", d + "/cle.pem"});
      const char* ancien = std::getenv("SSL_CERT_FILE");
      if (ancien) ancienCert_ = ancien;
      avaitCert_ = ancien != nullptr;
      ::setenv("SSL_CERT_FILE", (d + "/cert.pem").c_str(), 1);
      certDefini_ = true;
    }
    options.insert(options.begin(), {std::string(VR_SOURCE_DIR) + "/tests/tools/serveur_smtp.py", d + "/courriels"});
    processus_ = std::make_unique<test_processus::TProcessus>("serveur_smtp", kPython, options);
    if (processus_->Demarre()) port_ = processus_->AttendrePret();
  }
  ~TServeurSmtpEssai() {
    processus_.reset();
    if (certDefini_) {
      if (avaitCert_)
        ::setenv("SSL_CERT_FILE", ancienCert_.c_str(), 1);
      else
        ::unsetenv("SSL_CERT_FILE");
    }
  }
  TServeurSmtpEssai(const TServeurSmtpEssai&) = delete;
  TServeurSmtpEssai& operator=(const TServeurSmtpEssai&) = delete;

  std::uint16_t Port() const { return port_; }
  const std::string& Dossier() const { return dossier_.Chemin(); }
  std::vector<std::string> Commandes() const { return Lignes(LireTout(dossier_.Chemin() + "/courriels/commandes")); }
  std::string Courriel(int n) const { return LireTout(dossier_.Chemin() + "/courriels/" + std::to_string(n) + ".eml"); }
  // The sender, then the recipients.
  std::vector<std::string> Enveloppe(int n) const {
    return Lignes(LireTout(dossier_.Chemin() + "/courriels/" + std::to_string(n) + ".env"));
  }
  bool Existe(int n) const {
    return std::filesystem::exists(dossier_.Chemin() + "/courriels/" + std::to_string(n) + ".eml");
  }
  // Python's reading of mail n: "H name: value" and "P type filename" lines;
  // the parts are written under Dossier()/parties<n>. Empty when the reader
  // failed (a defect in the mail).
  std::vector<std::string> Lire(int n) const {
    const std::string parties = dossier_.Chemin() + "/parties" + std::to_string(n);
    std::filesystem::create_directory(parties);
    const std::string commande = std::string(kPython) + " '" + VR_SOURCE_DIR + "/tests/tools/lire_courriel.py' '" +
                                 dossier_.Chemin() + "/courriels/" + std::to_string(n) + ".eml' '" + parties + "'";
    FILE* f = ::popen(commande.c_str(), "r");
    if (!f) return {};
    std::string sortie;
    char tampon[4096];
    for (std::size_t k; (k = std::fread(tampon, 1, sizeof tampon, f)) > 0;) sortie.append(tampon, k);
    const int etat = ::pclose(f);
    if (etat != 0) return {"ECHEC " + sortie};
    return Lignes(sortie);
  }
  std::string Partie(int n, const std::string& nom) const {
    return LireTout(dossier_.Chemin() + "/parties" + std::to_string(n) + "/" + nom);
  }
  std::string Entete(int n, const std::string& nom) const {
    for (const std::string& l : Lire(n))
      if (l.rfind("H " + nom + ": ", 0) == 0) return l.substr(nom.size() + 4);
    return "<absent>";
  }

 private:
  TDossierTemporaire dossier_;
  std::unique_ptr<test_processus::TProcessus> processus_;
  std::uint16_t port_ = 0;
  std::string ancienCert_;
  bool avaitCert_ = false;
  bool certDefini_ = false;
};

}  // namespace essai_smtp
