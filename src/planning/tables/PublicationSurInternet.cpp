/*
 * Stores and edits a tree of web page settings, one fixed-size record per node, and carries out
 * the requests that change it. A request reaches ExecuterAutreCommande, which unpacks its
 * parameters, moves to the node under a saved cursor and calls a change method. The change methods
 * work in the table's own buffer, where the current record lies, then insert or rewrite it under
 * the command's code. Creation and the reading of stored nodes share one number counter in the
 * planning context. The marks have to be cleared and set again before the unmarked nodes are
 * deleted.
 */
#include "planning/tables/PublicationSurInternet.h"

#include <cstring>

#include "kernel/values/Comparaisons.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/LecteurParametres.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

// These values are positions in d.Champs, which the file layout refers to, so both lists must keep
// the same order. It is not the order of the structure, where Type comes before Rang.
enum : std::uint8_t { ChampNumero, ChampParent, ChampNom, ChampRang, ChampValeur, ChampDefaut, ChampType, ChampPublie,
                      ChampModifie };

TDescriptionTable Construire() {
  using A = TArticlePublication;
  TDescriptionTable d;
  d.Nom = "PublicationSurInternet";
  d.Module = MC_PublicationSurInternet;
  d.Genre = kGenreTablePublication;
  d.Extension = ".PSI";
  d.TailleArticle = sizeof(A);
  d.NombreCles = 5;
  d.CleIdentifiant = 2;
  // The walks go in record-number order, so that a build deletes in the
  // order the nodes were made.
  d.CleParcours = 0;
  d.Champs = {
      {offsetof(A, Numero), TGenreChamp::Entier},
      {offsetof(A, Parent), TGenreChamp::Entier},
      {offsetof(A, Nom), TGenreChamp::ChaineCourte, 30},
      {offsetof(A, Rang), TGenreChamp::Entier},
      {offsetof(A, Valeur), TGenreChamp::ChaineCourte, 255},
      {offsetof(A, Defaut), TGenreChamp::ChaineCourte, 255},
      {offsetof(A, Type), TGenreChamp::Octet},
      {offsetof(A, Publie), TGenreChamp::Octet},
      {offsetof(A, Modifie), TGenreChamp::Octet},
  };
  // The parent and name parts are shared by keys 3, 4 and 5. The name part spans the whole short
  // string, its length byte included, 31 bytes in all.
  const TSegmentXi parent{offsetof(A, Parent), 4, &ComparerCardinaux};
  const TSegmentXi nom{offsetof(A, Nom), sizeof(TShortString<30>), &ComparerChainesCourtes};
  // Key 3 carries the rule that a parent, name and rank occur once, names compared case ignored.
  // Keys 4 and 5 are its leading parts and admit several nodes, such as the children of one
  // parent.
  d.Cles = {
      {1, true, {{offsetof(A, Numero), 4, &ComparerCardinaux}}},
      {2, false, {{offsetof(A, Identifiant), 4, &ComparerEntiers}}},
      {3, true, {parent, nom, {offsetof(A, Rang), 4, &ComparerCardinaux}}},
      {4, false, {parent}},
      {5, false, {parent, nom}},
  };
  // The name fills bytes 8 to 38 of the form and one padding byte follows, hence the rank at 40.
  // Identifiant has no place in the form.
  d.Dispositions = {{{0, 0, 0, 0},
                     kTailleFormePublication,
                     {{0, ChampNumero},
                      {4, ChampParent},
                      {8, ChampNom},
                      {40, ChampRang},
                      {44, ChampValeur},
                      {300, ChampDefaut},
                      {556, ChampType},
                      {557, ChampPublie},
                      {558, ChampModifie}}}};
  // Every change, the default build included, is an administrator's.
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut, 0, false, kDroitAdministrateur},
      {0x0100, TGenreCommande::Propre, 0, false, kDroitAdministrateur},
      {0x0200, TGenreCommande::Propre, 0, false, kDroitAdministrateur},
      {0x0201, TGenreCommande::Propre, 0, false, kDroitAdministrateur},
      {0x0202, TGenreCommande::Propre, 0, false, kDroitAdministrateur},
      {0x0203, TGenreCommande::Propre, 0, false, kDroitAdministrateur},
      {0x0300, TGenreCommande::Supprimer, 0, false, kDroitAdministrateur},
  };
  d.DroitSansLigne = kDroitAdministrateur;
  return d;
}

// A text too long is cut, not refused: 35 characters given for a name leave the first 30.
void EcrireChaine(TShortString<30>& champ, std::string_view texte) { champ.Affecter(texte.substr(0, 30)); }
void EcrireChaine(TShortString<255>& champ, std::string_view texte) { champ.Affecter(texte.substr(0, 255)); }

}  // namespace

// Built at the first call and kept for the life of the program, so the reference handed to the
// module's constructor stays valid.
const TDescriptionTable& DescriptionPublicationSurInternet() {
  static const TDescriptionTable description = Construire();
  return description;
}

// --- lookups

bool TModulePublicationSurInternet::Rechercher(std::int32_t cle,
                                               const std::function<void(TArticlePublication&)>& remplir) {
  TypeTableXi table = Table();
  if (!table) return false;
  const std::uint32_t avant = XiNumeroCourant(table);
  // The fill writes the key into the table's own buffer, so the bytes are copied first. The copy
  // serves when no record was current and there is nothing to read back.
  std::vector<std::uint8_t> tampon(table, table + sizeof(TArticlePublication));
  remplir(*reinterpret_cast<TArticlePublication*>(table));
  if (XiRechercher(table, cle) > 0 && StatutXi == 1) return true;
  // A miss returns to the previous record. Without one, the cursor goes to 0 first and the saved
  // bytes are copied after, so that the move cannot overwrite them.
  if (avant == 0 || !XiAccederArticle(table, avant)) {
    XiAccederArticle(table, 0);
    std::memcpy(table, tampon.data(), tampon.size());
  }
  return false;
}

bool TModulePublicationSurInternet::AllerAuNoeudPublication(std::uint32_t numero) {
  return Rechercher(1, [numero](TArticlePublication& a) { a.Numero = numero; });
}

bool TModulePublicationSurInternet::AllerAuNoeudExact(std::uint32_t parent, std::string_view nom,
                                                      std::int32_t rang) {
  // Stored names are cut to 30 characters, so the name sought is cut the same way; a longer one
  // would otherwise never equal what was stored for it.
  nom = nom.substr(0, 30);
  TypeTableXi table = Table();
  if (!table) return false;
  const std::uint32_t avant = XiNumeroCourant(table);
  if (!Rechercher(3, [&](TArticlePublication& a) {
        a.Parent = parent;
        EcrireChaine(a.Nom, nom);
        a.Rang = rang;
      }))
    return false;
  // The key ignores case; the tree's names are exact.
  if (ArticleCourant().Nom.Vue() == nom) return true;
  // The search itself succeeded, on "ACCUEIL" for "Accueil" for example, so Rechercher has left
  // the cursor on that node and the way back is made here.
  if (avant != 0) XiAccederArticle(table, avant);
  return false;
}

std::uint32_t TModulePublicationSurInternet::ChercherNoeudPublication(std::uint32_t parent, std::string_view nom,
                                                                      std::int32_t rang) {
  TypeTableXi table = Table();
  if (!table) return 0;
  TPositionSauvee garde(table);
  // A node of another type counts as absent. The number below is read before the guard is
  // destroyed, so it is the found node's, and the cursor goes back afterwards.
  if (!AllerAuNoeudExact(parent, nom, rang) || ArticleCourant().Type != 0) return 0;
  return ArticleCourant().Numero;
}

// The highest number handed out or met in stored nodes; the node that bore it may have been
// deleted since.
std::uint32_t TModulePublicationSurInternet::DernierNumeroNoeud() const {
  return Contexte().DerniersNumerosArticles[kGenreTablePublication].Valeur;
}

// --- changes

bool TModulePublicationSurInternet::CreerNoeudPublication(std::uint32_t parent, std::string_view nom,
                                                          std::int32_t rang, std::string_view valeur,
                                                          std::uint8_t type, bool publie, bool modifie) {
  TypeTableXi table = Table();
  if (!table) return false;
  TPositionSauvee garde(table);
  TCommandeEnCours enCours(CM_CREER_PUBLICATIONSURINTERNET);
  std::uint32_t& compteur = Contexte().DerniersNumerosArticles[kGenreTablePublication].Valeur;
  // The number is taken before the insertion because the record must carry it. With the counter at
  // 12 the node gets 13, and a refused insertion brings the counter back to 12.
  const std::uint32_t numero = ++compteur;
  ViderArticle();
  TArticlePublication& a = *reinterpret_cast<TArticlePublication*>(table);
  a.Numero = numero;
  a.Parent = parent;
  EcrireChaine(a.Nom, nom);
  a.Rang = rang;
  EcrireChaine(a.Valeur, valeur);
  EcrireChaine(a.Defaut, valeur);
  a.Type = type;
  a.Publie = publie ? 1 : 0;
  a.Modifie = modifie ? 1 : 0;
  const bool cree = Inserer();
  std::uint8_t reponse[4] = {};
  if (cree) {
    // Marked at once, so that a later SupprimerNoeudsNonMarques spares a node created during the
    // same build.
    MarquerNoeud(numero);
    EcrirePetitBoutiste<std::uint32_t>(reponse, numero);
  } else {
    // Numbers are never reused: only one no record took comes back.
    if (compteur == numero) --compteur;
  }
  // Failure is answered too, with result 0 and four zero bytes in place of the number.
  RepondreRequete(CM_CREER_PUBLICATIONSURINTERNET, cree ? 1 : 0, reponse, false);
  return cree;
}

// The code stays the command in progress until Reecrire has returned. The caller must have changed
// the buffer of the current record beforehand.
bool TModulePublicationSurInternet::ReecrireSous(std::uint32_t code) {
  TCommandeEnCours enCours(code);
  return Reecrire();
}

bool TModulePublicationSurInternet::ModifierValeurNoeudPublication(std::string_view valeur,
                                                                   bool modificationUtilisateur) {
  TypeTableXi table = Table();
  if (!table || XiNumeroCourant(table) == 0) return false;
  valeur = valeur.substr(0, 255);
  TArticlePublication& a = *reinterpret_cast<TArticlePublication*>(table);
  // Both must match for nothing to be done: a user who confirms the value already there still
  // turns Modifie from 0 to 1, and that is written. The value was cut first, so an overlong text
  // equals its stored form.
  if (a.Valeur.Vue() == valeur && (a.Modifie != 0) == modificationUtilisateur) return false;
  EcrireChaine(a.Valeur, valeur);
  if (!modificationUtilisateur) EcrireChaine(a.Defaut, valeur);
  a.Modifie = modificationUtilisateur ? 1 : 0;
  return ReecrireSous(CM_MODIFIER_VALEUR_PUBLICATIONSURINTERNET);
}

bool TModulePublicationSurInternet::ModifierPublieNoeudPublication(bool publie, bool modifie) {
  TypeTableXi table = Table();
  if (!table || XiNumeroCourant(table) == 0) return false;
  TArticlePublication& a = *reinterpret_cast<TArticlePublication*>(table);
  // The published flag alone decides. When it already matches, Modifie keeps its state whatever
  // the caller passed.
  if ((a.Publie != 0) == publie) return false;
  a.Publie = publie ? 1 : 0;
  a.Modifie = modifie ? 1 : 0;
  return ReecrireSous(CM_MODIFIER_PUBLIE_PUBLICATIONSURINTERNET);
}

bool TModulePublicationSurInternet::ModifierRangNoeudPublication(std::int32_t rang) {
  TypeTableXi table = Table();
  if (!table || XiNumeroCourant(table) == 0) return false;
  TArticlePublication& a = *reinterpret_cast<TArticlePublication*>(table);
  if (a.Rang == rang) return false;
  // Rang is the last part of key 3, so the rewrite also moves the node among those of the same
  // parent and name.
  a.Rang = rang;
  return ReecrireSous(CM_MODIFIER_INDICE_PUBLICATIONSURINTERNET);
}

bool TModulePublicationSurInternet::RemplacerNoeud(std::span<const std::uint8_t> forme) {
  TypeTableXi table = Table();
  const TArticlePublication courant = ArticleCourant();
  // The form is decoded into a separate record, so that a refused one leaves the table's buffer as
  // it was.
  std::vector<std::uint8_t> article(sizeof(TArticlePublication), 0);
  if (!Deserialiser(forme.data(), article.data(), TIdentifiant(courant.Identifiant), GM_Modification)) return false;
  TArticlePublication& a = *reinterpret_cast<TArticlePublication*>(article.data());
  // The number in the form is ignored: children refer to their parent by number, and a changed one
  // would cut them off.
  a.Numero = courant.Numero;
  std::memcpy(table, article.data(), article.size());
  return ReecrireSous(CM_MODIFIER_PUBLICATIONSURINTERNET);
}

void TModulePublicationSurInternet::MarquerNoeud(std::uint32_t numero) {
  // Half the old size is added so that rising numbers do not resize each time. From empty, number
  // 10 gives 11 flags; number 11 then gives 12 + 5 = 17.
  if (numero >= marques_.size()) marques_.resize(std::size_t(numero) + 1 + marques_.size() / 2, false);
  marques_[numero] = true;
}

void TModulePublicationSurInternet::SupprimerNoeudsNonMarques() {
  // The action answers false so that the walk goes on to the end. Each node is judged by its own
  // mark, not its parent's, and with no marks set none is spared.
  ParcourirNoeudsPublication([this] {
    if (!NoeudMarque(ArticleCourant().Numero)) SupprimerNoeudPublication();
    return false;
  });
}

void TModulePublicationSurInternet::CreerParDefautPublicationSurInternet() { CreerParDefaut(); }

// --- commands

bool TModulePublicationSurInternet::ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur,
                                                          TLecteurParametres& lecteur) {
  TypeTableXi table = Table();
  if (!table) return false;
  const TIdentifiant identifiant{std::int32_t(valeur)};
  switch (code) {
    case CM_CREER_PUBLICATIONSURINTERNET: {
      std::span<const std::uint8_t> bloc;
      if (lecteur.Restants() != kTailleCreationPublication || !lecteur.Octets(kTailleCreationPublication, bloc))
        return false;
      const std::uint8_t* p = bloc.data();
      // The length byte can say up to 255, but the name has 30 characters before the padding and
      // the rank; the cap keeps the view inside its field.
      const std::string_view nom(reinterpret_cast<const char*>(p + 5), std::min<std::size_t>(p[4], 30));
      const std::string_view texte(reinterpret_cast<const char*>(p + 41), p[40]);
      // Offsets are those of the file form less the 4 bytes of the number: the rank goes from 40
      // to 36, the type from 556 to 552. The default value's place, from 296, is not read, as the
      // value serves for both.
      return CreerNoeudPublication(LirePetitBoutiste<std::uint32_t>(p), nom, LirePetitBoutiste<std::int32_t>(p + 36),
                                   texte, p[552], true, false);
    }
    case CM_MODIFIER_PUBLICATIONSURINTERNET: {
      std::span<const std::uint8_t> forme;
      if (!lecteur.Octets(std::size_t(kTailleFormePublication), forme)) return false;
      TPositionSauvee garde(table);
      // Here the request's value is the node number, while the three commands below take it as the
      // record identifier.
      return AllerAuNoeudPublication(valeur) && RemplacerNoeud(forme);
    }
    case CM_MODIFIER_VALEUR_PUBLICATIONSURINTERNET: {
      std::string_view texte;
      if (!lecteur.ChaineCourte(texte)) return false;
      TPositionSauvee garde(table);
      return AllerA(identifiant) && ModifierValeurNoeudPublication(texte, true);
    }
    case CM_MODIFIER_INDICE_PUBLICATIONSURINTERNET: {
      std::int32_t rang = 0;
      if (!lecteur.Entier(rang)) return false;
      TPositionSauvee garde(table);
      return AllerA(identifiant) && ModifierRangNoeudPublication(rang);
    }
    case CM_MODIFIER_PUBLIE_PUBLICATIONSURINTERNET: {
      std::uint8_t publie = 0;
      if (!lecteur.Octet(publie)) return false;
      TPositionSauvee garde(table);
      // A change by request counts as a user's, so the node becomes modified along with its flag.
      return AllerA(identifiant) && ModifierPublieNoeudPublication(publie != 0, true);
    }
    default:
      return false;
  }
}

bool TModulePublicationSurInternet::ApresDeserialisation(const std::uint8_t* /*formeFichier*/, std::uint8_t* article,
                                                         TypeGenreModif /*genre*/) const {
  // A base whose counter fell behind its nodes hands out numbers after them.
  if (LectureFormeStockee()) {
    const auto& a = *reinterpret_cast<const TArticlePublication*>(article);
    std::uint32_t& compteur = Contexte().DerniersNumerosArticles[kGenreTablePublication].Valeur;
    // With the counter at 40, reading node 57 raises it to 57 and the next creation gets 58. It is
    // never lowered here, so the order of reading does not matter.
    if (a.Numero > compteur) compteur = a.Numero;
  }
  return true;
}

// --- installation

TModulePublicationSurInternet& InstallerModulePublicationSurInternet(TContextePlanning& contexte) {
  auto module = std::make_unique<TModulePublicationSurInternet>(contexte);
  // The reference is taken before the move, which leaves the local pointer empty.
  TModulePublicationSurInternet& publication = *module;
  contexte.Modules[kGenreTablePublication] = std::move(module);
  publication.EnregistrerExecuteur();
  return publication;
}

TModulePublicationSurInternet* ModulePublicationSurInternet() {
  return ModulePlanning<TModulePublicationSurInternet>(kGenreTablePublication);
}
