/*
 * Reads the server's rules text, puts it in force, writes it back, and builds the HTML recordings
 * of the connections. Appliquer and Lire both pass the text through Analyser, which fills a
 * separate TRegles, then through AppliquerRegles, which copies it into regles_ and the public
 * fields and pushes it to the black-list and the limiter. Attacher applies only the level and the
 * two settings, so it has to come before Lire for the ranges and links to reach the black-list.
 * Errors come back as a new TErreur, and a null pointer means success.
 */
#include "network/transport/ParametreSecuriteClientServeur.h"

#include "kernel/parameters/Resultat.h"
#include "kernel/system/Fichiers.h"
#include "network/transport/BlackListe.h"
#include "network/transport/LimitationDemandeDePresence.h"
#include "platform/files/AccesFichiers.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Flux.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Programme.h"

VR_CLASSE_IMPL(TClassParametreSecuriteClientServeur)

namespace {

const char kVersion[] = "version 1.0";
constexpr const char* kContexte = "TClassParametreSecuriteClientServeur";

// The part before the first occurrence of the separator, taken out of the text
// (the whole text when the separator is absent).
String Couper(String& texte, char separateur) {
  const std::size_t p = texte.find(separateur);
  String partie = texte.substr(0, p);
  texte = p == String::npos ? String() : texte.substr(p + 1);
  return partie;
}

// An integer as the rules write it: spaces around, an optional sign, digits.
bool LireEntier(const String& texte, std::int32_t& valeur) {
  const String t = Trim(texte);
  std::size_t p = 0;
  bool negatif = false;
  if (p < t.size() && (t[p] == '-' || t[p] == '+')) negatif = t[p++] == '-';
  if (p == t.size()) return false;
  std::int64_t v = 0;
  for (; p < t.size(); ++p) {
    if (t[p] < '0' || t[p] > '9') return false;
    v = v * 10 + (t[p] - '0');
    // Checked after each digit, so v never grows far enough to overflow 64 bits. The bound admits
    // 2147483648 because that is the magnitude of the smallest value: "-2147483648" is read, while
    // the same digits without the sign are refused by the range test below.
    if (v > 0x80000000LL) return false;
  }
  if (negatif) v = -v;
  if (v > 0x7FFFFFFF || v < -0x80000000LL) return false;
  valeur = std::int32_t(v);
  return true;
}

TErreur* ErreurChamp(std::size_t numero, const String& champ, const String& raison) {
  return new TErreur(Format("%s.Appliquer : champ %d \"%s\" incorrect (%s)",
                            {kContexte, std::int64_t(numero), champ, raison}));
}

const char* const kStyle[] = {
    "<style type=\"text/css\">",
    ".body { font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 10px; }",
    ".titre { font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 10px; border: 1px solid black; }",
    ".titreborddroit { font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 10px; "
    "border: 1px solid black; }",
    ".contenu { font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 10px; "
    "border-bottom: 1px solid #999999; }",
    ".contenuborddroit { font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 10px; "
    "border-bottom: 1px solid #999999; border-right: 1px solid #999999; }",
    ".contenubordgauche { font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 10px; "
    "border-bottom: 1px solid #999999; border-left: 1px solid #999999; }",
    "</style>",
};

}  // namespace

TClassParametreSecuriteClientServeur::TClassParametreSecuriteClientServeur(IHorloge* horloge)
    : horloge_(horloge) {
  // The field defaults are already set here, so the first text says level 3, interdiction 1 and
  // filter 0, the same as the defaults of regles_.
  texte_ = Texte();
}

// Reading.

TErreur* TClassParametreSecuriteClientServeur::Analyser(const String& texte, TRegles& regles) {
  if (texte.size() > kTailleMaximaleTexte)
    return new TErreur(Format("%s.Appliquer : texte de %d octets, au-delà de %d"_cp,
                              {kContexte, std::int64_t(texte.size()), std::int64_t(kTailleMaximaleTexte)}));
  String reste = texte;
  const String version = Couper(reste, ';');
  if (version != kVersion) return ErreurChamp(1, version, "version attendue : version 1.0");
  // Level and settings start from the caller's values, but the ranges and links start empty: a
  // text that names none of them removes those in force.
  TRegles lues = regles;
  lues.Plages.clear();
  lues.Liens.clear();
  // The version was field 1, so the numbers given in errors start at 2 here. A final ";" leaves
  // nothing and ends the loop; an empty field in the middle has an empty name and is skipped.
  for (std::size_t numero = 2; !reste.empty(); ++numero) {
    const String champ = Couper(reste, ';');
    String valeur = champ;
    const String nom = Couper(valeur, ':');
    if (nom == "IP") {
      TPlageTexte plage;
      plage.Adresse1 = Couper(valeur, ':');
      plage.Adresse2 = Couper(valeur, ':');
      const String texteGenre = Couper(valeur, ':');
      const String texteSecond = Couper(valeur, ':');
      // A kind misspelt would be no kind at all, which no check asks for: a
      // forbidden range would then let its addresses in.
      plage.Genre = GenreAdresseDeTexte(texteGenre);
      if (plage.Genre == GA_Inconnu) return ErreurChamp(numero, champ, "genre d'adresse inconnu : " + texteGenre);
      // Two empty addresses make the field a link; with only one of them empty it is a range and
      // goes through the address check.
      if (plage.Adresse1.empty() && plage.Adresse2.empty()) {
        // The second kind of a range is the screen's and is not read.
        const std::int32_t second = GenreAdresseDeTexte(texteSecond);
        if (second == GA_Inconnu) return ErreurChamp(numero, champ, "genre d'adresse inconnu : " + texteSecond);
        lues.Liens.push_back({plage.Genre, second});
      } else {
        if (!EstAdresseIpValide(plage.Adresse1) || !EstAdresseIpValide(plage.Adresse2))
          return ErreurChamp(numero, champ, "adresse IP");
        lues.Plages.push_back(plage);
      }
    } else if (nom == "BOOLEAN") {
      const String nomBooleen = Couper(valeur, ':');
      std::uint8_t* cible = nomBooleen == "GererParInterdiction"      ? &lues.GererParInterdiction
                            : nomBooleen == "FiltrageDesApplications" ? &lues.FiltrageDesApplications
                                                                      : nullptr;
      // Skipped before the value is read, so an unknown Boolean whose value is no integer is no
      // fault either.
      if (!cible) continue;
      std::int32_t v = 0;
      if (!LireEntier(valeur, v)) return ErreurChamp(numero, champ, "valeur entière"_cp);
      *cible = v != 0 ? 1 : 0;
    } else if (nom == "NiveauSecurite") {
      if (!LireEntier(valeur, lues.NiveauSecurite)) return ErreurChamp(numero, champ, "valeur entière"_cp);
    }
  }
  // The one place where the caller's rules change; each fault above has returned before it.
  regles = std::move(lues);
  return nullptr;
}

TErreur* TClassParametreSecuriteClientServeur::Appliquer(const String& texte) {
  TRegles regles = regles_;
  if (TErreur* erreur = Analyser(texte, regles)) return erreur;
  // Enregistrer writes texte_, so the text is set before the save; a failed save leaves the new
  // text and rules in force.
  texte_ = texte;
  AppliquerRegles(regles);
  return Enregistrer();
}

void TClassParametreSecuriteClientServeur::AppliquerRegles(const TRegles& regles) {
  regles_ = regles;
  NiveauSecurite = regles.NiveauSecurite;
  GererParInterdiction = regles.GererParInterdiction;
  FiltrageDesApplications = regles.FiltrageDesApplications;
  if (BlackListe) {
    BlackListe->ViderRegles();
    for (const TPlageTexte& plage : regles.Plages)
      BlackListe->AjouterPlage(plage.Adresse1, plage.Adresse2, plage.Genre);
    for (const TLienTexte& lien : regles.Liens) BlackListe->AjouterLien(lien.Genre, lien.GenreApplication);
  }
  // Both read public fields assigned above, so they must come after them.
  AppliquerNiveau();
  AppliquerNiveauPresence();
}

TErreur* TClassParametreSecuriteClientServeur::Enregistrer() {
  fichiers::TEchecEnregistrement echec;
  // The line end added here is why Lire allows two bytes beyond the maximum and cuts the line at
  // the first CR or LF.
  if (fichiers::EnregistrerAtomiquement(CheminFichier(), texte_ + "\r\n", 0644, &echec)) return nullptr;
  return new TErreur(Format("%s.Enregistrer : impossible d'enregistrer %s (étape %d, erreur %d)"_cp,
                            {kContexte, CheminFichier(), int(echec.Etape), echec.Erreur}));
}

TErreur* TClassParametreSecuriteClientServeur::Lire() {
  const String chemin = CheminFichier();
  // Appliquer receives texte_ itself and assigns it to itself, which changes nothing; its save
  // then creates the file.
  if (!FileExists(chemin)) return Appliquer(texte_);
  TErreur* erreur = nullptr;
  String ligne;
  try {
    TFileStream fichier(chemin, fmOpenRead | fmShareDenyNone);
    const std::int64_t taille = fichier.Size();
    if (taille > std::int64_t(kTailleMaximaleTexte) + 2) {
      erreur = new TErreur(Format("%s.Lire : %s fait %d octets, au-delà de %d"_cp,
                                  {kContexte, chemin, taille, std::int64_t(kTailleMaximaleTexte)}));
    } else {
      ligne.resize(std::size_t(taille));
      fichier.ReadBuffer(ligne.data(), taille);
      // Without a line end, find_first_of gives npos and the whole content is kept. Later lines
      // are not read as rules.
      ligne = ligne.substr(0, ligne.find_first_of("\r\n"));
    }
  } catch (const Exception& e) {
    erreur = new TErreur(Format("%s.Lire : %s", {kContexte, e.Message}));
  }
  if (!erreur) {
    TRegles regles = regles_;
    erreur = Analyser(ligne, regles);
    if (!erreur) {
      texte_ = ligne;
      AppliquerRegles(regles);
      return nullptr;
    }
  }
  // The rules in force stay, and the file is left as it is.
  AppliquerRegles(regles_);
  return erreur;
}

// Built from the public fields, not from regles_, so it shows a level that a caller has set
// directly. The defaults give "version
// 1.0;NiveauSecurite:3;BOOLEAN:GererParInterdiction:1;BOOLEAN:FiltrageDesApplications:0;", which
// Analyser reads back.
String TClassParametreSecuriteClientServeur::Texte() const {
  return String(kVersion) + ";NiveauSecurite:" + IntToStr(NiveauSecurite) +
         ";BOOLEAN:GererParInterdiction:" + IntToStr(GererParInterdiction) +
         ";BOOLEAN:FiltrageDesApplications:" + IntToStr(FiltrageDesApplications) + ";";
}

String TClassParametreSecuriteClientServeur::CheminFichier() const {
  return TPath::Combiner(Dossier.empty() ? RepertoireApplication() : Dossier, NomFichier);
}

String TClassParametreSecuriteClientServeur::CheminEnregistrements() const {
  return TPath::Combiner(TPath::Combiner(Dossier.empty() ? RepertoireApplication() : Dossier, DossierEnregistrements),
                         SousDossierEnregistrements);
}

// Levels.

void TClassParametreSecuriteClientServeur::Attacher(TClassBlackListageClientServeur* blackListe,
                                                    TClassLimitationDemandeDePresence* limiteur) {
  BlackListe = blackListe;
  LimiteurPresence = limiteur;
  AppliquerNiveau();
  AppliquerNiveauPresence();
}

void TClassParametreSecuriteClientServeur::AppliquerNiveau() {
  if (!BlackListe) return;
  TClassBlackListageClientServeur& b = *BlackListe;
  struct TNiveau {
    std::int64_t DureeBlackListage;  // milliseconds
    std::int64_t DureeExpiration;
    std::int32_t Maximum;
    std::int32_t Connexion, Authentification;  // failure and success points that change with the level
    std::int32_t Seuil, Liberation;
  };
  // One row for each level from 2 to 4, found at NiveauSecurite - 2. Level 4 takes the last:
  // listing for 5 minutes, expiry after 11 minutes, 500 entries, thresholds of 300 and release
  // points of 200.
  static constexpr TNiveau kNiveaux[] = {
      {59000, 31 * 60000, 1000, 1, 1, 500, 300},
      {59000, 31 * 60000, 1000, 1, 1, 300, 200},
      {5 * 60000, 11 * 60000, 500, 2, 2, 300, 200},
  };
  if (NiveauSecurite == 1) {
    // Level 1 sets these two fields only and leaves the other durations and thresholds as the
    // previous level had them. Levels 2 to 4 write both again, so coming back from level 1 leaves
    // nothing of it behind.
    b.BlackListageInactif = true;
    b.DureeExpiration = 59 * 60000;
  } else if (NiveauSecurite >= 2 && NiveauSecurite <= 4) {
    const TNiveau& n = kNiveaux[NiveauSecurite - 2];
    b.BlackListageInactif = false;
    b.DureeBlackListage = n.DureeBlackListage;
    // The same duration as a fraction of a day, a day being 86400000 ms: the 300000 ms of level 4
    // give about 0.00347.
    b.DureeBlackListageDistant = double(n.DureeBlackListage) / 86400000.0;
    b.DureeExpiration = n.DureeExpiration;
    b.MaximumEntrees = n.Maximum;
    b.DeclarerCategorie(CategorieConnexion(), n.Connexion, 0);
    b.DeclarerCategorie(CategorieIdentification(), 100, 0);
    b.DeclarerCategorie(CategorieAuthentification(), 100, n.Authentification);
    b.DeclarerCategorie(CategorieEchangeDonnees(), 500, 0);
    b.SeuilAdresse = n.Seuil;
    b.SeuilIdentification = n.Seuil;
    b.PointsLiberation = n.Liberation;
  }
  b.GererParInterdiction = GererParInterdiction != 0;
  b.FiltrageDesApplications = FiltrageDesApplications != 0;
}

void TClassParametreSecuriteClientServeur::AppliquerNiveauPresence() {
  if (!LimiteurPresence) return;
  // Each pair is the maximum per second, then the saturation in seconds: level 3 gives 100 and 20.
  // The 0 of level 1 still refuses for just under one second, because Autoriser compares whole
  // elapsed seconds with <=.
  static constexpr std::int32_t kPresence[4][2] = {{1000, 0}, {200, 5}, {100, 20}, {50, 30}};
  // Guards the index into the table; with another level the limiter keeps its values.
  if (NiveauSecurite < 1 || NiveauSecurite > 4) return;
  LimiteurPresence->MaxParSeconde = kPresence[NiveauSecurite - 1][0];
  LimiteurPresence->DureeSaturation = kPresence[NiveauSecurite - 1][1];
}

// EnregistrerConnexions does not test this itself; the decision lies with its caller.
bool TClassParametreSecuriteClientServeur::EnregistrementConnexionsActif() const {
  return NiveauSecurite >= 2 && NiveauSecurite <= 4;
}

std::int32_t TClassParametreSecuriteClientServeur::IntervalleEnregistrementConnexions() const {
  return NiveauSecurite == 4 ? 600000 : 1800000;
}

// Lists and recordings.

String TClassParametreSecuriteClientServeur::ListeDemandesDePresence() const {
  return LimiteurPresence ? LimiteurPresence->TexteSaturations() : String();
}

String TClassParametreSecuriteClientServeur::ListeAdressesSurveillees() const {
  return BlackListe ? BlackListe->ListeAdresses() : String();
}

String TClassParametreSecuriteClientServeur::ListeIdentificationsSurveillees() const {
  return BlackListe ? BlackListe->ListeIdentifications() : String();
}

TErreur* TClassParametreSecuriteClientServeur::EnregistrerConnexions() {
  const String dossier = CheminEnregistrements();
  if (!TDirectory::Creer(dossier))
    return new TErreur(Format("%s.EnregistrerConnexions : impossible de créer %s"_cp, {kContexte, dossier}));
  // The clock is read once, so the file name, the heading and the time of the recording agree even
  // when midnight passes meanwhile.
  const TDateTime maintenant = LHorloge().DateHeure();
  const TDateHeureDecodee d = DecoderDateHeure(maintenant);
  const String chemin = TPath::Combiner(
      dossier, Format("%.4d-%.2d-%.2d.log", {d.Annee, d.Mois, d.Jour}));
  std::vector<String> lignes;
  const bool existe = FileExists(chemin);
  // The head and the opening of the body go only into a new file. The body is never closed, so
  // each later recording is appended inside it.
  if (!existe) {
    lignes = {"<HTML>", "<head>"};
    for (const char* ligne : kStyle) lignes.push_back(ligne);
    lignes.push_back("</head>");
    lignes.push_back("<BODY class=body>");
    lignes.push_back("Suivi des connexions du " + TexteDateCourte(maintenant) + "<BR><BR>");
  }
  lignes.push_back("<br><hr align=\"left\" width=\"800px\">");
  lignes.push_back(TexteHeureLongue(maintenant));
  lignes.push_back("<br>");
  lignes.push_back(LimiteurPresence ? LimiteurPresence->HtmlSaturations() : String());
  lignes.push_back("<table><tr><td width=300px class=body valign=\"top\">Adresses IP connectées"_cp);
  lignes.push_back((BlackListe ? BlackListe->TableHtmlAdresses() : String()) + "</td><td class=body valign=\"top\">");
  lignes.push_back("Postes connectés identifiés"_cp);
  lignes.push_back((BlackListe ? BlackListe->TableHtmlIdentifications() : String()) + "</td></tr></table>");
  String contenu;
  for (const String& ligne : lignes) contenu += ligne + "\r\n";
  try {
    // An existing file is opened without being emptied and the position is moved to its end;
    // otherwise the new recording would overwrite the start of the day's file.
    TFileStream fichier(chemin, existe ? std::uint16_t(fmOpenReadWrite | fmShareDenyWrite) : fmCreate);
    fichier.Seek(0, TSeekOrigin::soEnd);
    fichier.WriteBuffer(contenu.data(), std::int64_t(contenu.size()));
  } catch (const Exception& e) {
    return new TErreur(Format("%s.EnregistrerConnexions : %s", {kContexte, e.Message}));
  }
  return nullptr;
}
