// The file form of a resource, 560 bytes today, and the twenty-one forms
// older bases keep: each read into a cleared record, the fields it lacks
// given their defaults, its references turned from identifiers into record
// numbers, and the conversions of the old teacher fields (a combined name,
// a status chosen by its ratio, a service in one component).
#include <array>
#include <cmath>
#include <cstring>

#include "kernel/values/Version.h"
#include "network/bases/NetBase.h"
#include "planning/base/ContextePlanning.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/Sites.h"
#include "planning/tables/Statut.h"
#include "platform/rtl/PetitBoutiste.h"

// Where each field lies in one form; -1: the form does not hold it.
struct TFormeRessource {
  std::array<std::uint32_t, 4> Version{};  // the first version that keeps it
  std::int32_t Taille = 0;
  std::int16_t Identifiant = -1, Nom = 0, Code = 31, Partition = -1, EffectifSaisi = -1,
               EffectifSaisiParEleves = -1, EffectifCalcule = -1, HorsEnseignement = -1, Publication = -1,
               MaxHeuresJour = -1, MaxHeuresHebdo = -1, DomaineModifie = -1, Proprietaire = -1, IdentifiantWeb = -1,
               Genre = -1, Variante = -1;
  // teacher
  std::int16_t QuotiteT1 = -1, QuotiteT1MaxHebdo = -1, QuotiteT1MaxCycle = -1, QuotiteT2 = -1, QuotiteT3 = -1,
               NombreMois = -1, QuotiteMensuelle = -1, ModeCalculHS = -1, Civilite = -1, Statut = -1, Rapport = -1,
               MotDePasse = -1, Email = -1, NomJF = -1, Adresse1 = -1, Adresse2 = -1, CodePostal = -1, Ville = -1,
               TelPortable = -1, TelFixe = -1, Date = -1;
  std::int32_t EchelleRapport = 1;  // the stored ratio times this: ten-thousandths
  std::int16_t Prenom = -1;         // every genre
  // room; its owner where the form keeps one for rooms only
  std::int16_t Protection = -1, ProprietaireSalle = -1, Site = -1;
  // groups, classes and parts
  std::int16_t Cursus = -1, LiensSelonEleves = -1;
};

namespace {

using A = TArticleRessource;

// The teacher, room and group offsets of the forms from 2.0.92 to 2.0.113.
TFormeRessource Forme2092(std::array<std::uint32_t, 4> version, std::int32_t taille) {
  TFormeRessource f;
  f.Version = version;
  f.Taille = taille;
  f.EffectifSaisi = 48;
  f.HorsEnseignement = 56;
  f.MaxHeuresJour = 60;
  f.Genre = 64;
  f.Variante = 68;
  f.QuotiteT1 = 72;
  f.Protection = 72;
  f.ProprietaireSalle = 73;
  f.Cursus = 72;
  return f;
}

// The forms from 3.0.0 to 3.1.14: the genre at `genre`, the rest after it.
TFormeRessource Forme300(std::array<std::uint32_t, 4> version, std::int32_t taille, std::int16_t genre) {
  TFormeRessource f;
  f.Version = version;
  f.Taille = taille;
  f.Partition = 44;
  f.EffectifSaisi = 52;
  f.HorsEnseignement = 60;
  f.MaxHeuresJour = 64;
  f.MaxHeuresHebdo = 68;
  f.Genre = genre;
  f.Variante = std::int16_t(genre + 4);
  const std::int16_t t = std::int16_t(genre + 8);
  f.QuotiteT1 = t;
  f.QuotiteT1MaxHebdo = std::int16_t(t + 4);
  f.QuotiteT1MaxCycle = std::int16_t(t + 8);
  f.QuotiteT2 = std::int16_t(t + 12);
  f.QuotiteT3 = std::int16_t(t + 16);
  f.NombreMois = std::int16_t(t + 24);
  f.QuotiteMensuelle = std::int16_t(t + 28);
  f.ModeCalculHS = std::int16_t(t + 32);
  f.Civilite = std::int16_t(t + 36);
  f.Statut = std::int16_t(t + 40);
  f.Protection = t;
  f.ProprietaireSalle = std::int16_t(t + 1);
  f.Cursus = t;
  return f;
}

// The 560-byte forms: the current one, and those of 4.0.9 and 4.0.99.
TFormeRessource Forme560(std::array<std::uint32_t, 4> version) {
  TFormeRessource f;
  f.Version = version;
  f.Taille = kTailleFormeRessource;
  f.Identifiant = 0;
  f.Nom = 81;
  f.Code = 112;
  f.Partition = 132;
  f.EffectifSaisi = 140;
  f.EffectifCalcule = 144;
  f.Publication = 152;
  f.HorsEnseignement = 153;
  f.MaxHeuresJour = 156;
  f.MaxHeuresHebdo = 160;
  f.DomaineModifie = 164;
  f.Proprietaire = 171;
  f.IdentifiantWeb = 176;
  f.Genre = 180;
  f.Variante = 184;
  f.QuotiteT1 = 188;
  f.QuotiteT1MaxHebdo = 192;
  f.QuotiteT1MaxCycle = 196;
  f.QuotiteT2 = 200;
  f.QuotiteT3 = 204;
  f.NombreMois = 208;
  f.QuotiteMensuelle = 212;
  f.ModeCalculHS = 216;
  f.Civilite = 220;
  f.Statut = 224;
  f.MotDePasse = 228;
  f.Prenom = 259;
  f.Email = 290;
  f.NomJF = 341;
  f.Adresse1 = 372;
  f.Adresse2 = 433;
  f.CodePostal = 494;
  f.Ville = 500;
  f.TelPortable = 504;
  f.TelFixe = 525;
  f.Date = 552;
  f.Protection = 188;
  f.Site = 192;
  f.Cursus = 188;
  f.LiensSelonEleves = 192;
  return f;
}

std::vector<TFormeRessource> ConstruireFormes() {
  std::vector<TFormeRessource> formes;
  TFormeRessource f;
  // below 2.0.15
  f.Taille = 76;
  f.EffectifSaisi = 48;
  f.Genre = 56;
  f.Variante = 60;
  f.Civilite = 64;
  formes.push_back(f);
  // below 2.0.17
  f = TFormeRessource{};
  f.Version = {2, 0, 15, 0};
  f.Taille = 80;
  f.EffectifSaisi = 48;
  f.HorsEnseignement = 56;
  f.Genre = 60;
  f.Variante = 64;
  f.Civilite = 68;
  formes.push_back(f);
  // below 2.0.86, 2.0.87 and 2.0.91: the room's protection and owner from
  // 2.0.48 on (LireForme), then the status ratio in hundredths, then in
  // ten-thousandths
  f = TFormeRessource{};
  f.Version = {2, 0, 17, 0};
  f.Taille = 84;
  f.EffectifSaisi = 48;
  f.HorsEnseignement = 56;
  f.MaxHeuresJour = 60;
  f.Genre = 64;
  f.Variante = 68;
  f.Civilite = 72;
  f.Protection = 72;
  f.ProprietaireSalle = 73;
  f.Cursus = 72;
  formes.push_back(f);
  f.Version = {2, 0, 86, 0};
  f.Rapport = 76;
  f.EchelleRapport = 100;
  formes.push_back(f);
  f.Version = {2, 0, 87, 0};
  f.EchelleRapport = 1;
  formes.push_back(f);
  // below 2.0.92, 2.0.96, 2.0.104, 2.0.108, 2.0.113 and 3.0.0
  f = Forme2092({2, 0, 91, 0}, 96);
  f.QuotiteT3 = 80;
  f.Civilite = 84;
  f.Rapport = 88;
  formes.push_back(f);
  f = Forme2092({2, 0, 92, 0}, 100);
  f.QuotiteT3 = 80;
  f.Civilite = 88;
  f.Rapport = 92;
  formes.push_back(f);
  f = Forme2092({2, 0, 96, 0}, 104);
  f.QuotiteT3 = 84;
  f.Civilite = 92;
  f.Rapport = 96;
  formes.push_back(f);
  f = Forme2092({2, 0, 104, 0}, 116);
  f.QuotiteT3 = 84;
  f.NombreMois = 92;
  f.QuotiteMensuelle = 96;
  f.ModeCalculHS = 100;
  f.Civilite = 104;
  f.Rapport = 108;
  formes.push_back(f);
  f = Forme2092({2, 0, 108, 0}, 120);
  f.QuotiteT3 = 88;
  f.NombreMois = 96;
  f.QuotiteMensuelle = 100;
  f.ModeCalculHS = 104;
  f.Civilite = 108;
  f.Rapport = 112;
  formes.push_back(f);
  f.Version = {2, 0, 113, 0};
  f.Rapport = -1;
  f.Statut = 112;
  formes.push_back(f);
  // below 3.0.3 and 3.0.31
  formes.push_back(Forme300({3, 0, 0, 0}, 128, 72));
  formes.push_back(Forme300({3, 0, 3, 0}, 136, 80));
  // below 3.1.6 and 3.1.14: the weeks changed, the first name, the password
  // and the e-mail address join
  f = Forme300({3, 0, 31, 0}, 252, 80);
  f.DomaineModifie = 72;
  f.Prenom = 167;
  f.MotDePasse = 136;
  f.Email = 198;
  formes.push_back(f);
  f.Version = {3, 1, 6, 0};
  f.Taille = 248;
  f.NombreMois = 108;
  f.QuotiteMensuelle = 112;
  f.ModeCalculHS = 116;
  f.Civilite = 120;
  f.Statut = 124;
  f.MotDePasse = 132;
  f.Prenom = 163;
  f.Email = 194;
  formes.push_back(f);
  // below 3.1.99: the owner of every genre and the never-reused number
  f = TFormeRessource{};
  f.Version = {3, 1, 14, 0};
  f.Taille = 256;
  f.Partition = 44;
  f.EffectifSaisi = 52;
  f.HorsEnseignement = 60;
  f.MaxHeuresJour = 64;
  f.MaxHeuresHebdo = 68;
  f.DomaineModifie = 72;
  f.Proprietaire = 79;
  f.IdentifiantWeb = 84;
  f.Genre = 88;
  f.Variante = 92;
  f.QuotiteT1 = 96;
  f.QuotiteT1MaxHebdo = 100;
  f.QuotiteT1MaxCycle = 104;
  f.QuotiteT2 = 108;
  f.QuotiteT3 = 112;
  f.NombreMois = 116;
  f.QuotiteMensuelle = 120;
  f.ModeCalculHS = 124;
  f.Civilite = 128;
  f.Statut = 132;
  f.MotDePasse = 140;
  f.Email = 202;
  f.Prenom = 171;
  f.Protection = 96;
  f.Cursus = 96;
  formes.push_back(f);
  // below 4.0.3: two entered head counts and the counted one
  f = TFormeRessource{};
  f.Version = {3, 1, 99, 0};
  f.Taille = 268;
  f.Partition = 48;
  f.EffectifSaisi = 56;
  f.EffectifSaisiParEleves = 60;
  f.EffectifCalcule = 64;
  f.HorsEnseignement = 72;
  f.MaxHeuresJour = 76;
  f.MaxHeuresHebdo = 80;
  f.DomaineModifie = 84;
  f.Proprietaire = 91;
  f.IdentifiantWeb = 96;
  f.Genre = 100;
  f.Variante = 104;
  f.QuotiteT1 = 108;
  f.QuotiteT1MaxHebdo = 112;
  f.QuotiteT1MaxCycle = 116;
  f.QuotiteT2 = 120;
  f.QuotiteT3 = 124;
  f.NombreMois = 128;
  f.QuotiteMensuelle = 132;
  f.ModeCalculHS = 136;
  f.Civilite = 140;
  f.Statut = 144;
  f.MotDePasse = 152;
  f.Email = 214;
  f.Prenom = 183;
  f.Protection = 108;
  f.Cursus = 108;
  formes.push_back(f);
  // below 4.0.6 and 4.0.9: the teacher's address; then the links
  f = TFormeRessource{};
  f.Version = {4, 0, 3, 0};
  f.Taille = 480;
  f.Partition = 48;
  f.EffectifSaisi = 56;
  f.EffectifCalcule = 60;
  f.HorsEnseignement = 68;
  f.MaxHeuresJour = 72;
  f.MaxHeuresHebdo = 76;
  f.DomaineModifie = 80;
  f.Proprietaire = 87;
  f.IdentifiantWeb = 92;
  f.Genre = 96;
  f.Variante = 100;
  f.QuotiteT1 = 104;
  f.QuotiteT1MaxHebdo = 108;
  f.QuotiteT1MaxCycle = 112;
  f.QuotiteT2 = 116;
  f.QuotiteT3 = 120;
  f.NombreMois = 124;
  f.QuotiteMensuelle = 128;
  f.ModeCalculHS = 132;
  f.Civilite = 136;
  f.Statut = 140;
  f.MotDePasse = 148;
  f.Email = 210;
  f.NomJF = 261;
  f.Adresse1 = 292;
  f.Adresse2 = 353;
  f.CodePostal = 414;
  f.Ville = 420;
  f.TelPortable = 424;
  f.TelFixe = 445;
  f.Date = 472;
  f.Prenom = 179;
  f.Protection = 104;
  f.Cursus = 104;
  formes.push_back(f);
  f.Version = {4, 0, 6, 0};
  f.LiensSelonEleves = 108;
  formes.push_back(f);
  // below 4.0.99: the current form up to offset 227, out of teaching at
  // 152, no publication, the teacher's texts 4 bytes further, no room site
  f = Forme560({4, 0, 9, 0});
  f.Publication = -1;
  f.HorsEnseignement = 152;
  f.Site = -1;
  f.MotDePasse = 232;
  f.Prenom = 263;
  f.Email = 294;
  f.NomJF = 345;
  f.Adresse1 = 376;
  f.Adresse2 = 437;
  f.CodePostal = 498;
  f.Ville = 504;
  f.TelPortable = 508;
  f.TelFixe = 529;
  formes.push_back(f);
  // below 5.0.99: out of teaching at 152, no publication
  f = Forme560({4, 0, 99, 0});
  f.Publication = -1;
  f.HorsEnseignement = 152;
  formes.push_back(f);
  formes.push_back(Forme560({5, 0, 99, 0}));
  return formes;
}

const std::vector<TFormeRessource>& Formes() {
  static const std::vector<TFormeRessource> formes = ConstruireFormes();
  return formes;
}

// Into a field still cleared (a record read starts cleared): only the
// text's own bytes are written.
template <std::size_t N>
void LireChaine(const std::uint8_t* forme, std::int16_t decalage, TShortString<N>& champ) {
  if (decalage < 0) return;
  const std::uint8_t longueur = std::min<std::uint8_t>(forme[decalage], std::uint8_t(N));
  champ.Longueur = longueur;
  std::memcpy(champ.Octets, forme + decalage + 1, longueur);
}

template <std::size_t N>
void EcrireChaine(std::uint8_t* forme, std::size_t decalage, const TShortString<N>& champ) {
  const std::string_view texte = champ.Vue();
  forme[decalage] = std::uint8_t(texte.size());
  if (!texte.empty()) std::memcpy(forme + decalage + 1, texte.data(), texte.size());
}

std::int32_t Entier(const std::uint8_t* forme, std::int16_t decalage) {
  return decalage < 0 ? 0 : LirePetitBoutiste<std::int32_t>(forme + decalage);
}

bool Inferieure(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  return VersionInferieureA(TContextePlanning::VersionBase(), {a, b, c});
}

// The maps of the tables whose records the resources of a base's load name
// (see TCarteIdentifiants), one per table: each checks the table it was
// made from, so the resource modules of the thread may share them. The
// civilities are searched (their small identifiers are record numbers).
struct TCartesRessources {
  TCarteIdentifiants Calendriers, Cursus, Lieux, Statuts;
};
thread_local TCartesRessources cartesRessources;

TCarteIdentifiants* CarteDe(std::uint8_t genreTable) {
  switch (genreTable) {
    case GT_Calendriers:
      return &cartesRessources.Calendriers;
    case GT_Cursus:
      return &cartesRessources.Cursus;
    case GT_Lieux:
      return &cartesRessources.Lieux;
    case GT_Statuts:
      return &cartesRessources.Statuts;
    default:
      return nullptr;
  }
}

TModuleStatut* Statuts(TContextePlanning& contexte) { return ModulePlanning<TModuleStatut>(contexte, GT_Statuts); }

}  // namespace

TNomPrenom SeparerNomPrenom(std::string_view nomCombine) {
  const std::string_view s = nomCombine.substr(0, 30);
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '-' || (s[i] >= 'A' && s[i] <= 'Z'))) ++i;
  TNomPrenom r;
  const std::size_t espace = i < s.size() ? s.substr(0, i).rfind(' ') : std::string_view::npos;
  if (espace == std::string_view::npos) {
    r.Nom = std::string(s);
  } else {
    std::string_view nom = s.substr(0, espace);
    while (!nom.empty() && nom.back() == ' ') nom.remove_suffix(1);
    r.Nom = std::string(nom);
    r.Prenom = std::string(s.substr(espace + 1));
  }
  r.MotDePasse = r.Nom;
  return r;
}

std::vector<TDispositionFichier> DispositionsRessource() {
  std::vector<TDispositionFichier> dispositions;
  for (const TFormeRessource& f : Formes()) dispositions.push_back({f.Version, f.Taille, {}});
  return dispositions;
}

TNumeroArticle TModuleRessource::NumeroReference(std::uint8_t genreTable, std::int32_t identifiant,
                                                 bool& trouve) const {
  trouve = true;
  if (identifiant == 0) return TNumeroArticle();
  TModuleTable* module = ModulePlanning<TModuleTable>(Contexte(), genreTable);
  if (!module) {
    trouve = false;
    return TNumeroArticle();
  }
  // While a base loads, every resource of its file names the same records:
  // they are looked up in a map made once. Any other read (a command's form,
  // a change from the journal) searches, rather than map a whole table for
  // one record.
  TCarteIdentifiants* carte = CarteDe(genreTable);
  const TNetBase* base = Base();
  const TNumeroArticle numero = carte && base && base->EtatActif(EB_Lecture)
                                    ? carte->Numero(module, TIdentifiant(identifiant))
                                    : module->Numero(TIdentifiant(identifiant));
  trouve = numero.Valeur != 0;
  return numero;
}

std::int32_t TModuleRessource::IdentifiantReference(std::uint8_t genreTable, std::uint32_t numero) const {
  if (numero == 0) return 0;
  TModuleTable* module = ModulePlanning<TModuleTable>(Contexte(), genreTable);
  return module ? module->Identifiant(TNumeroArticle(numero)).Valeur : 0;
}

std::uint32_t TModuleRessource::NouvelIdentifiantWeb() const {
  TNumeroArticle& dernier = Contexte().DerniersNumerosArticles[kGenreTableRessource];
  // A file holding the largest number would otherwise make the next one 0.
  if (++dernier.Valeur == 0) dernier.Valeur = 1;
  return dernier.Valeur;
}

void TModuleRessource::ReferenceReparee() const {
  if (Inferieure(3, 0, 31)) return;
  if (TNetBase* base = Base(); base && base->EtatActif(EB_Lecture)) DebuterSessionDeTravail();
}

TNumeroArticle TModuleRessource::SiteDefautSalles(TSites& sites) const {
  TypeTableXi table = sites.ModuleSites().Poignee();
  if (table != tableSitesLue_ || XiVersion(table) != versionSitesLue_) {
    siteDefautLu_ = sites.SiteParDefaut(2);
    tableSitesLue_ = table;
    versionSitesLue_ = XiVersion(table);
  }
  return siteDefautLu_;
}

bool TModuleRessource::SiteSalleLu(TSites& sites, std::int32_t serie, TNumeroArticle& site) const {
  TModuleTable& module = sites.ModuleSites();
  // The sites' key of their serials, the identifiers files name them by.
  constexpr std::int32_t kCleSerie = 1;
  bool trouve;
  if (carteSeriesSites_.Chercher(module, kCleSerie, serie, site))
    trouve = site.Valeur != 0;
  else
    trouve = sites.NumeroSite(TNumeroSerie(serie), site, 2);
  if (!trouve) site = SiteDefautSalles(sites);
  return trouve;
}

void TModuleRessource::LireForme(const std::uint8_t* forme, A& a) const {
  const TFormeRessource& f = Formes()[IndiceDisposition()];
  TContextePlanning& contexte = Contexte();
  a.Genre = forme[f.Genre];
  const std::uint8_t genre = a.Genre;
  LireChaine(forme, f.Identifiant, a.Identifiant);
  LireChaine(forme, f.Nom, a.Nom);
  LireChaine(forme, f.Code, a.Code);
  LireChaine(forme, f.Prenom, a.Prenom);
  a.Partition = Entier(forme, f.Partition);
  a.EffectifSaisi = Entier(forme, contexte.Parametres.GestionParEleves && f.EffectifSaisiParEleves >= 0
                                      ? f.EffectifSaisiParEleves
                                      : f.EffectifSaisi);
  a.EffectifCalcule = Entier(forme, f.EffectifCalcule);
  a.Publication = f.Publication >= 0 ? forme[f.Publication] : 1;
  // Out of teaching means something for named parts only, but for the
  // bases that kept it for every genre.
  if (f.HorsEnseignement >= 0 && (genre == GR_PartieNommee || (!Inferieure(3, 0, 0) && Inferieure(3, 0, 31))))
    a.HorsEnseignement = forme[f.HorsEnseignement];
  a.MaxHeuresJour = Entier(forme, f.MaxHeuresJour);
  a.MaxHeuresHebdo = Entier(forme, f.MaxHeuresHebdo);
  if (f.DomaineModifie >= 0)
    std::memcpy(a.DomaineModifie.Octets, forme + f.DomaineModifie, 7);
  else
    a.DomaineModifie = TypeDomaineHebdomadaire::Tous();
  if (f.Proprietaire >= 0)
    LireChaine(forme, f.Proprietaire, a.Proprietaire);
  else if (genre == GR_Salle && f.ProprietaireSalle >= 0 && !Inferieure(2, 0, 48))
    LireChaine(forme, f.ProprietaireSalle, a.Proprietaire);

  // The never-reused number: given anew to each record of the older bases,
  // read from the later ones, the counter never below the largest.
  TNumeroArticle& dernier = contexte.DerniersNumerosArticles[kGenreTableRessource];
  if (f.IdentifiantWeb < 0) {
    a.IdentifiantWeb = NouvelIdentifiantWeb();
  } else {
    a.IdentifiantWeb = LirePetitBoutiste<std::uint32_t>(forme + f.IdentifiantWeb);
    if (a.IdentifiantWeb > dernier.Valeur) dernier.Valeur = a.IdentifiantWeb;
    // No resource is ever given 0: a record that holds it takes the next
    // number rather than fall to the unique key.
    if (a.IdentifiantWeb == 0) a.IdentifiantWeb = NouvelIdentifiantWeb();
  }

  const std::int32_t variante = Entier(forme, f.Variante);
  bool trouve = true;
  if (genre == GR_Salle) {
    a.NombreSalles = variante;
    if (f.Protection >= 0 && !Inferieure(2, 0, 48)) a.Protection = forme[f.Protection];
    TModuleSite* moduleSites = ModulePlanning<TModuleSite>(contexte, kGenreTableSites);
    if (TSites* sites = moduleSites ? &moduleSites->Sites() : nullptr) {
      TNumeroArticle site;
      if (f.Site < 0) {
        site = SiteDefautSalles(*sites);
      } else {
        // A site that is no longer there (or none, 0) is the default one:
        // the room then differs from its slot until the next save.
        const std::int32_t stocke = Entier(forme, f.Site);
        if (!SiteSalleLu(*sites, stocke, site) && sites->IdentSite(site).Valeur != stocke) ReferenceReparee();
      }
      a.Site = site.Valeur;
    }
  } else if (EstGroupeClasseOuPartie(genre)) {
    // A group's calendar 0 is none; a class's or a part's, or a calendar
    // that is gone, the first one.
    if (variante == 0 && genre == GR_Groupe) {
      a.Calendrier = 0;
    } else {
      a.Calendrier = NumeroReference(GT_Calendriers, variante, trouve).Valeur;
      if (a.Calendrier == 0) a.Calendrier = 1;
      if (!trouve && variante != 0) ReferenceReparee();
    }
    a.Cursus = NumeroReference(GT_Cursus, Entier(forme, f.Cursus), trouve).Valeur;
    if (!trouve) ReferenceReparee();
    a.LiensSelonEleves = f.LiensSelonEleves >= 0 ? forme[f.LiensSelonEleves] : 1;
  } else if (genre == GR_Professeur) {
    LireProfesseur(forme, f, variante, a);
  }
}

void TModuleRessource::LireProfesseur(const std::uint8_t* forme, const TFormeRessource& f, std::int32_t variante,
                                      A& a) const {
  TContextePlanning& contexte = Contexte();
  a.QuotiteService = variante;
  a.QuotiteT1 = Entier(forme, f.QuotiteT1);
  a.QuotiteT1MaxHebdo = Entier(forme, f.QuotiteT1MaxHebdo);
  a.QuotiteT1MaxCycle = Entier(forme, f.QuotiteT1MaxCycle);
  a.QuotiteT2 = Entier(forme, f.QuotiteT2);
  a.QuotiteT3 = Entier(forme, f.QuotiteT3);
  a.NombreMois = f.NombreMois >= 0 ? Entier(forme, f.NombreMois) : 12;
  a.QuotiteMensuelle = Entier(forme, f.QuotiteMensuelle);
  a.ModeCalculHS = f.ModeCalculHS >= 0 ? forme[f.ModeCalculHS] : 0;
  LireChaine(forme, f.MotDePasse, a.MotDePasse);
  LireChaine(forme, f.Email, a.Email);
  LireChaine(forme, f.NomJF, a.NomJF);
  LireChaine(forme, f.Adresse1, a.Adresse1);
  LireChaine(forme, f.Adresse2, a.Adresse2);
  LireChaine(forme, f.CodePostal, a.CodePostal);
  LireChaine(forme, f.TelPortable, a.TelPortable);
  LireChaine(forme, f.TelFixe, a.TelFixe);
  if (f.Date >= 0) {
    double date;
    std::memcpy(&date, forme + f.Date, sizeof date);
    a.Date = std::isfinite(date) ? date : 0;
  }
  bool trouve = true;
  a.Ville = NumeroReference(GT_Lieux, Entier(forme, f.Ville), trouve).Valeur;

  // The older bases held surname and first names in one text.
  if (Inferieure(3, 0, 31)) {
    const TNomPrenom separe = SeparerNomPrenom(a.Nom.Vue());
    a.Nom = separe.Nom;
    a.Prenom = separe.Prenom;
    a.MotDePasse = NomCommeMotDePasse ? std::string_view(separe.MotDePasse) : std::string_view();
  }
  if (!a.Nom.Vide()) {
    a.Civilite = NumeroReference(GT_Civilites, Entier(forme, f.Civilite), trouve).Valeur;
    if (!trouve) ReferenceReparee();
  }

  // Those bases held the service in one component.
  if (Inferieure(2, 0, 91)) {
    a.QuotiteT1 = a.QuotiteService;
    a.QuotiteT3 = 0;
  }
  TModuleStatut* statuts = Statuts(contexte);
  if (!statuts || !statuts->Table()) return;
  TPositionSauvee position(statuts->Table());
  bool statutTrouve = false;
  if (Inferieure(2, 0, 86)) {
    statutTrouve = statuts->AllerAParDefaut();
  } else if (Inferieure(2, 0, 113)) {
    // A ratio 0 stands for the usual one.
    const std::int32_t rapport = Entier(forme, f.Rapport);
    statutTrouve = statuts->AllerAStatutDeRapport(rapport == 0 ? kRapportStatutParDefaut
                                                               : double(rapport) * f.EchelleRapport);
  } else {
    const TNumeroArticle statut = NumeroReference(GT_Statuts, Entier(forme, f.Statut), trouve);
    if (trouve && statut.Valeur != 0) {
      statutTrouve = XiAccederArticle(statuts->Table(), statut.Valeur);
    } else {
      // A status that is gone: the one nearest the usual ratio.
      statutTrouve = statuts->AllerAStatutDeRapport(kRapportStatutParDefaut);
      ReferenceReparee();
    }
  }
  if (!statutTrouve) return;
  a.Statut = statuts->NumeroCourant().Valeur;
  if (Inferieure(3, 0, 0)) {
    a.QuotiteT1MaxHebdo = statuts->ArticleCourant().MaxT1Semaine;
    a.QuotiteT1MaxCycle = statuts->ArticleCourant().MaxT1Cycle;
    a.QuotiteT2 = statuts->AppliquerRapportStatutCourant(a.QuotiteT1);
  }
}

bool TModuleRessource::ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article,
                                            TypeGenreModif genre) const {
  if (genre == GM_Suppression) return true;
  // A cleared record: nothing of the one read before stays. Read where it
  // lies, the engine's own layout, rather than through a copy each way.
  const auto numero = LirePetitBoutiste<std::int32_t>(article);
  std::memset(article, 0, sizeof(A));
  A& a = *reinterpret_cast<A*>(article);
  a.Numero = numero;
  LireForme(formeFichier, a);
  return true;
}

std::int32_t TModuleRessource::RapportStatutEcrit(std::uint32_t statut, std::int32_t echelle) const {
  TModuleStatut* statuts = Statuts(Contexte());
  if (statut != 0 && statuts && statuts->Table()) {
    TPositionSauvee position(statuts->Table());
    if (XiAccederArticle(statuts->Table(), statut))
      return std::int32_t(std::lround(statuts->RapportServiceStatutCourant() * 10000 / echelle));
  }
  return std::int32_t(kRapportStatutParDefaut / echelle);
}

bool TModuleRessource::ApresSerialisation(const std::uint8_t* article, std::uint8_t* forme,
                                          TypeGenreModif genre) const {
  if (genre == GM_Suppression) return true;
  // The form of the open base's version, so that an older base takes a
  // change before it is converted as every other table does.
  const TFormeRessource& f = Formes()[IndiceDisposition()];
  A a;
  std::memcpy(&a, article, sizeof a);
  std::memset(forme, 0, std::size_t(f.Taille));
  auto entier = [forme](std::int16_t decalage, std::int32_t v) {
    if (decalage >= 0) EcrirePetitBoutiste<std::int32_t>(forme + decalage, v);
  };
  auto octet = [forme](std::int16_t decalage, std::uint8_t v) {
    if (decalage >= 0) forme[decalage] = v;
  };
  auto chaine = [forme](std::int16_t decalage, const auto& champ) {
    if (decalage >= 0) EcrireChaine(forme, std::size_t(decalage), champ);
  };
  chaine(f.Identifiant, a.Identifiant);
  // The older bases held a teacher's surname and first names in one text.
  if (a.Genre == GR_Professeur && Inferieure(3, 0, 31) && !a.Prenom.Vide()) {
    TShortString<30> combine;
    combine.Affecter(std::string(a.Nom.Vue()) + " " + std::string(a.Prenom.Vue()));
    chaine(f.Nom, combine);
  } else {
    chaine(f.Nom, a.Nom);
  }
  chaine(f.Code, a.Code);
  entier(f.Partition, a.Partition);
  entier(f.EffectifSaisi, a.EffectifSaisi);
  entier(f.EffectifSaisiParEleves, a.EffectifSaisi);
  entier(f.EffectifCalcule, a.EffectifCalcule);
  octet(f.Publication, a.Publication);
  octet(f.HorsEnseignement, a.HorsEnseignement);
  entier(f.MaxHeuresJour, a.MaxHeuresJour);
  entier(f.MaxHeuresHebdo, a.MaxHeuresHebdo);
  if (f.DomaineModifie >= 0) std::memcpy(forme + f.DomaineModifie, a.DomaineModifie.Octets, 7);
  chaine(f.Proprietaire, a.Proprietaire);
  if (f.IdentifiantWeb >= 0) EcrirePetitBoutiste<std::uint32_t>(forme + f.IdentifiantWeb, a.IdentifiantWeb);
  octet(f.Genre, a.Genre);
  if (a.Genre == GR_Salle) {
    entier(f.Variante, a.NombreSalles);
    if (!Inferieure(2, 0, 48)) {
      octet(f.Protection, a.Protection);
      if (f.Proprietaire < 0) chaine(f.ProprietaireSalle, a.Proprietaire);
    }
    const TSites* sites = InstanceSites();
    entier(f.Site, sites ? sites->IdentSite(TNumeroArticle(a.Site)).Valeur : 0);
  } else if (EstGroupeClasseOuPartie(a.Genre)) {
    entier(f.Variante, IdentifiantReference(GT_Calendriers, a.Calendrier));
    entier(f.Cursus, IdentifiantReference(GT_Cursus, a.Cursus));
    octet(f.LiensSelonEleves, a.LiensSelonEleves);
  } else if (a.Genre == GR_Professeur) {
    entier(f.Variante, a.QuotiteService);
    entier(f.QuotiteT1, a.QuotiteT1);
    entier(f.QuotiteT1MaxHebdo, a.QuotiteT1MaxHebdo);
    entier(f.QuotiteT1MaxCycle, a.QuotiteT1MaxCycle);
    entier(f.QuotiteT2, a.QuotiteT2);
    entier(f.QuotiteT3, a.QuotiteT3);
    entier(f.NombreMois, a.NombreMois);
    entier(f.QuotiteMensuelle, a.QuotiteMensuelle);
    octet(f.ModeCalculHS, a.ModeCalculHS);
    entier(f.Civilite, a.Nom.Vide() ? 0 : IdentifiantReference(GT_Civilites, a.Civilite));
    entier(f.Statut, IdentifiantReference(GT_Statuts, a.Statut));
    // The forms that chose the status by its ratio: the teacher's status's
    // own, so that the file read again finds that status (the usual ratio
    // when it has none).
    if (f.Rapport >= 0) entier(f.Rapport, RapportStatutEcrit(a.Statut, f.EchelleRapport));
    chaine(f.MotDePasse, a.MotDePasse);
    chaine(f.Prenom, a.Prenom);
    chaine(f.Email, a.Email);
    chaine(f.NomJF, a.NomJF);
    chaine(f.Adresse1, a.Adresse1);
    chaine(f.Adresse2, a.Adresse2);
    chaine(f.CodePostal, a.CodePostal);
    entier(f.Ville, IdentifiantReference(GT_Lieux, a.Ville));
    chaine(f.TelPortable, a.TelPortable);
    chaine(f.TelFixe, a.TelFixe);
    if (f.Date >= 0) std::memcpy(forme + f.Date, &a.Date, sizeof a.Date);
  }
  return true;
}

void TModuleRessource::MasquerDiffusion(std::uint8_t* forme) const {
  // Only a teacher has one; in the form of the open base's version.
  const TFormeRessource& f = Formes()[IndiceDisposition()];
  if (f.MotDePasse < 0 || forme[f.Genre] != GR_Professeur) return;
  std::memset(forme + f.MotDePasse, 0, kTailleMotDePasseRessource);
}
