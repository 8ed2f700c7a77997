/*
 * Builds the support mail and sends it with the chosen base zipped and attached.
 * EnvoyerBaseAssistance drives the sequence: it makes a temporary folder, prefills a
 * TCourrierAssistanceVR, lets the form hook complete it, saves the base if it is the open one,
 * zips it and calls Envoyer. The mail object turns its fields into an HTML page and hands that
 * page and the archive's bytes to a TEnvoiCourriersHtml batch holding this one mail. The open base
 * and the establishment name come from shared application state, so Initialiser has to run before
 * the form is shown.
 */
#include "services/CourrierAssistance.h"

#include <stdlib.h>
#include <unistd.h>

#include "app/RapportResultat.h"
#include "kernel/parameters/Resultat.h"
#include "kernel/system/Dialogues.h"
#include "kernel/system/Fichiers.h"
#include "kernel/texts/ChaineUnicode.h"
#include "kernel/texts/ConversionsTexte.h"
#include "kernel/texts/FragmentSgml.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/IdentiteProduit.h"
#include "planning/base/VieBase.h"
#include "platform/mail/TransportSmtp.h"
#include "platform/rtl/Flux.h"
#include "platform/rtl/Format.h"
#include "services/ArchivageZip.h"
#include "services/ClientSmtp.h"
#include "services/EnvoiCourriersHtml.h"

THookFicheEnvoiBaseAssistance HookFicheEnvoiBaseAssistance;

namespace {

const String kCrLf = "\r\n";

String Echapper(const String& t) { return TNoeudTexteSgml::EchapperTexte(t, false); }

// The label goes in as markup, unescaped; the value passes through Echapper, so a typed "<" shows
// as text instead of opening a tag.
String Ligne(const String& libelle, const String& valeur) {
  return "   <TR>" + kCrLf + "      <TD>" + libelle + "</TD>" + kCrLf + "      <TD><B>" + Echapper(valeur) +
         "</B></TD>" + kCrLf + "   </TR>" + kCrLf;
}

String VersAsciiEntites(const String& texte) {
  TFragmentSgml fragment(TEntitesHtml::ParDefaut());
  fragment.SetChaine(CP_ACP, texte);
  return fragment.GetChaine(CP_US_ASCII);
}

// The size is taken once, before the loop: a file that shrinks meanwhile ends in a read of 0 bytes
// and answers false. An empty file skips the loop and answers true with no bytes.
bool LireFichierEntier(const String& chemin, std::vector<std::uint8_t>& octets) {
  try {
    TFileStream flux(chemin, fmOpenRead | fmShareDenyNone);
    const std::int64_t taille = flux.Size();
    octets.resize(std::size_t(taille));
    std::int64_t lu = 0;
    while (lu < taille) {
      // The count passed to Read is 32-bit, so a large file is read in slices of at most 1 GiB (1
      // << 30). A short read is not an error: the loop asks again for the rest.
      const std::int32_t n =
          flux.Read(octets.data() + lu, std::int32_t(std::min<std::int64_t>(taille - lu, 1 << 30)));
      if (n <= 0) return false;
      lu += n;
    }
    return true;
  } catch (const Exception&) {
    return false;
  }
}

String CheminBaseOuverte() {
  const TFichierBase& f = ApplicationBase().FichierBase();
  if (f.NomFichier.empty()) return String();
  return TPath::Combiner(f.Repertoire, f.NomFichier);
}

// A folder of our own in the system's temporary folder (0700, a name no
// one else can take), removed with what was made in it.
class TDossierTemporaire {
 public:
  TDossierTemporaire() {
    const char* racine = std::getenv("TMPDIR");
    // mkdtemp replaces the six X in place, so `modele` is a real path only after a success. On
    // failure chemin_ stays empty, which the user of the class has to test.
    String modele = String(racine && *racine ? racine : "/tmp") + "/VARDELLO-XXXXXX";
    if (::mkdtemp(modele.data())) chemin_ = modele;
  }
  // rmdir only removes an empty folder, so the noted files are unlinked first. A file created here
  // without a call to Noter would leave the folder behind.
  ~TDossierTemporaire() {
    if (chemin_.empty()) return;
    for (const String& f : fichiers_) ::unlink(f.c_str());
    ::rmdir(chemin_.c_str());
  }
  const String& Chemin() const { return chemin_; }
  void Noter(const String& fichier) { fichiers_.push_back(fichier); }

 private:
  String chemin_;
  std::vector<String> fichiers_;
};

}  // namespace

TCourrierAssistanceVR::TCourrierAssistanceVR() = default;

// A path that names no file is dropped together with the establishment name, so the form starts
// without either. The product identity is filled here because Titre, PageHtml and the sending all
// read it.
void TCourrierAssistanceVR::Initialiser() {
  CheminBase = CheminBaseOuverte();
  if (CheminBase.empty() || !TFile::Existe(CheminBase)) {
    CheminBase.clear();
    Etablissement.clear();
  } else {
    Etablissement = ContextePlanning().Parametres.NomEtablissement.Chaine();
  }
  if (HookIdentiteProduit) HookIdentiteProduit(IdentiteProduit);
  Destinataire = AdresseServiceAssistance();
}

// Pads to 12 characters for the entry field: "0102" comes back followed by 8 spaces. Empty text,
// or up to 12 spaces, gives an empty string; a longer text is not cut.
String TCourrierAssistanceVR::TelephonePourSaisie(const String& texte) {
  String t = texte;
  if (t.size() < 12) t.resize(12, ' ');
  return t == String(12, ' ') ? String() : t;
}

void TCourrierAssistanceVR::DefinirTelephone(const String& texte) {
  Telephone.clear();
  for (char c : texte)
    if (c != ' ') Telephone += c;
}

// A space follows each second character: "0123456789" gives "01 23 45 67 89 " with a trailing
// space, and "123" gives "12 3".
String TCourrierAssistanceVR::TelephoneFormate() const {
  const String t = Trim(Telephone);
  String r;
  for (std::size_t i = 0; i < t.size(); ++i) {
    r += t[i];
    if (i % 2 == 1) r += ' ';
  }
  return r;
}

// The first failing check decides the code, so the order here is the order in which the user meets
// the problems. An empty base path passes: the mail can go without a base.
std::int32_t TCourrierAssistanceVR::VerifierSaisie() const {
  if (!CheminBase.empty() && !TFile::Existe(CheminBase)) return 1;
  bool description = false;
  for (const String& l : Description)
    if (!Trim(l).empty()) description = true;
  if (!description) return 2;
  if (Trim(Etablissement).empty()) return 3;
  if (Trim(Expediteur).empty()) return 4;
  if (Trim(Telephone).empty()) return 5;
  if (Trim(Destinataire).empty()) return 6;
  return 0;
}

String TCourrierAssistanceVR::Titre() const {
  return IdentiteProduit.Nom.Chaine() + " - " + TexteCle("SupEnvoiBaseAssistanceServiceAssistance");
}

String TCourrierAssistanceVR::PageHtml() const {
  String h = Format("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n<html>\r\n  <head>\r\n"
                    "    <meta http-equiv=\"Content-Type\"\r\n          content=\"text/html; charset=us-ascii\">\r\n"
                    "    <title>%s</title>\r\n  </head>\r\n  <body>\r\n",
                    {Titre()});
  if (!Contact.empty()) {
    h += "<Table>" + kCrLf + Ligne(TexteCle("SupEnvoiBaseAssistanceContact"), Contact) + "</Table>" + kCrLf + "<br>" +
         kCrLf;
  }
  h += "<Table>" + kCrLf;
  h += Ligne(TexteCle("SupEnvoiBaseAssistanceEtablissement"), Etablissement);
  h += Ligne(TexteCle("SupEnvoiBaseAssistanceExpediteur"), Expediteur);
  h += Ligne(TexteCle("SupEnvoiBaseAssistanceLigne") + " " +
                 TexteCle(LigneDirecte ? "SupEnvoiBaseAssistanceDirecte" : "SupEnvoiBaseAssistanceStandard") + " :",
             TelephoneFormate());
  h += "</Table>" + kCrLf + "<br><br>" + kCrLf;
  h += "<Table>" + kCrLf;
  h += "   <TR>" + kCrLf + "      <TD><B>" + Echapper(TexteVersionProduit(IdentiteProduit, 0, true, true, GV_Serveur)) +
       "</B></TD>" + kCrLf + "   </TR>" + kCrLf;
  h += Ligne(TexteCle("SupEnvoiBaseAssistanceVersionLogiciel"),
             TexteVersionProduit(IdentiteProduit, 4, false, false, GV_Serveur));
  h += "</Table>" + kCrLf + "<br><br>" + kCrLf;
  h += TexteCle("SupEnvoiBaseAssistanceDescription") + kCrLf + "<br>";
  String description;
  for (std::size_t i = 0; i < Description.size(); ++i) {
    if (i > 0) description += kCrLf;
    description += Description[i];
  }
  // The order matters: the typed text is escaped first and only then gets its <br> tags. Done the
  // other way round, the tags would be escaped too and would show as text.
  String d = VersAsciiEntites(Echapper(description));
  String avecSauts;
  for (std::size_t i = 0; i < d.size(); ++i) {
    // A CR LF pair becomes one <br>, and the extra increment skips the LF. A lone CR or LF is
    // copied unchanged.
    if (d[i] == '\r' && i + 1 < d.size() && d[i + 1] == '\n') {
      avecSauts += "<br>" + kCrLf;
      ++i;
    } else {
      avecSauts += d[i];
    }
  }
  d = CouperLignes("<B>" + avecSauts + "</B>" + kCrLf, 998, RC_CRLF);
  h += "<B>" + d + "</B>" + kCrLf + "  </body>\r\n</html>";
  return h;
}

// Nothing is sent until the batch's Envoyer runs, so an unreadable archive returns its error
// before any connection is made.
TResultat* TCourrierAssistanceVR::EnvoyerSansAffichage() {
  TEnvoiCourriersHtml lot(IdentiteProduit.Nom.Chaine(), VersionEnChaine(IdentiteProduit, true, 4, "Version"));
  // The mail carries the whole base: names, birth dates, national numbers.
  lot.ExigerChiffrement = true;
  TCourrierHtml* courrier = lot.NouveauCourrier();
  // Kept as typed ("<addr>" or "addr"): the envelope takes the bare address.
  String adresse = Trim(Destinataire);
  // Strips one surrounding pair of brackets: "<a@b>" has 5 characters, and substr(1, 3) leaves
  // "a@b". PreparerEnvoi later checks the address itself.
  if (adresse.size() >= 2 && adresse.front() == '<' && adresse.back() == '>') adresse = adresse.substr(1, adresse.size() - 2);
  courrier->Destinataires(0).push_back(adresse);
  courrier->Sujet = Titre();
  courrier->DefinirCorpsHtml(HtmlPourCourrier(PageHtml()));
  if (!CheminArchive.empty()) {
    // The archive holds the whole base: it is read and encoded off the loop.
    bool lue = false;
    const String nom = TPath::NomFichier(CheminArchive);
    // The lambda works on this method's locals by reference and `lue` is read right after, so the
    // call must not return before the work is finished.
    courriel::ExecuterHorsBoucle([&] {
      std::vector<std::uint8_t> octets;
      lue = LireFichierEntier(CheminArchive, octets);
      if (lue) courrier->AjouterPieceJointe(octets, nom);
    });
    if (!lue) return new TErreur(Format("Impossible de lire l'archive \"%s\"."_cp, {CheminArchive}));
  }
  TResultat* resultat = nullptr;
  PatienterPendant(TexteCle("SupEnvoiBaseAssistanceEnvoiEnCours"), [&] { resultat = lot.Envoyer(); });
  // Replaces a result that was never set, which keeps the promise that callers can use the pointer
  // without testing it.
  if (!resultat) resultat = new TErreur("Erreur interne"_cp);
  return resultat;
}

bool TCourrierAssistanceVR::Envoyer() {
  TResultat* resultat = EnvoyerSansAffichage();
  // The result is read again after it has been shown, so the display must not free it.
  AfficherResultatObjet(resultat, String(), false);
  return !resultat->EstErreur();
}

bool EnvoyerBaseAssistance() {
  // Declared before the mail so that its destructor runs on each return below, once the archive is
  // no longer needed.
  TDossierTemporaire dossier;
  if (dossier.Chemin().empty()) {
    AfficherMessage(true, TexteCle("EcrMenusPbEcritureSurC"), String(), GenreMessageInformation2, BoutonOk);
    return false;
  }
  TCourrierAssistanceVR courrier;
  courrier.Initialiser();
  if (!HookFicheEnvoiBaseAssistance || !HookFicheEnvoiBaseAssistance(courrier)) return false;
  const String ouverte = CheminBaseOuverte();
  // The user may have chosen another file in the form, so the full paths are compared again. Only
  // when the chosen base is the loaded one is it saved first, so that the archive is made from the
  // file after that save.
  const bool baseOuverte = !courrier.CheminBase.empty() && ApplicationBase().FichierBase().Charge &&
                           TFile::CheminComplet(courrier.CheminBase) == TFile::CheminComplet(ouverte);
  if (baseOuverte) EnregistrerLaBase();
  if (!courrier.CheminBase.empty()) {
    String nom = TPath::NomFichier(courrier.CheminBase);
    nom = nom.substr(0, nom.size() - TPath::Extension(nom).size()) + ".zip";
    // The name is brought to ASCII here because it serves both as the file on disk and as the
    // attachment's name.
    nom = TChaineUnicode::WideVersAscii(TChaineUnicode::AnsiVersWide(nom, CP_ACP));
    const String archive = TPath::Combiner(dossier.Chemin(), nom);
    // Noted before it is created, so that a partly written archive is also removed when the
    // zipping fails.
    dossier.Noter(archive);
    if (!ExecuterArchivageZip(courrier.CheminBase, archive, 1, baseOuverte) || !TFile::Existe(archive)) return false;
    courrier.CheminArchive = archive;
  }
  return courrier.Envoyer();
}
