// The default tree of the publication settings: the nodes the web front
// ends expect, with their default values, in the order they are made.
#include <cstdio>
#include <string>
#include <string_view>

#include "database/TableXi.h"
#include "database/translation/Dictionnaire.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/ModeleXml.h"
#include "planning/tables/PublicationSurInternet.h"

namespace {

// A node of the tree being defined: its number, 0 for the top. A node the
// table holds under another type is none: nothing is defined under it until
// the next build has made it again, so that its children never land among
// the top nodes.
class TNoeud {
 public:
  // The number alone cannot tell the root from a failed lookup, as both are 0, so `valide` is
  // passed apart: (0, true) is the top of the tree, (0, false) a node that was not found.
  TNoeud(TModulePublicationSurInternet& m, std::uint32_t numero, bool valide)
      : m_(m), numero_(numero), valide_(valide) {}

  // Goes down one level. The definition returns nothing, so the node is looked up again by parent,
  // name and rank to learn its number. On a node that is none it returns a copy of itself, so a
  // whole chain of calls under a missing node runs through and writes nothing.
  TNoeud Noeud(std::string_view nom, std::int32_t rang = 0, bool publie = true) const {
    if (!valide_) return *this;
    m_.DefinirNoeudPublication(numero_, nom, rang, publie, TV_Noeud, {});
    const std::uint32_t numero = m_.ChercherNoeudPublication(numero_, nom, rang);
    return TNoeud(m_, numero, numero != 0);
  }
  // Returns the same node, not the value just defined, so that a chain of calls makes siblings
  // under one parent; only `Noeud` goes down. The optional arguments come in the other order than
  // in `Noeud`: publication first, then rank.
  const TNoeud& Valeur(std::string_view nom, std::uint8_t type, std::string_view valeur, bool publie = true,
                       std::int32_t rang = 0) const {
    if (valide_) m_.DefinirNoeudPublication(numero_, nom, rang, publie, type, valeur);
    return *this;
  }
  // The last argument is the publication, not part of the value: `Booleen("FiltreEditable", true,
  // false)` stores "vrai" in an unpublished node.
  const TNoeud& Booleen(std::string_view nom, bool v, bool publie = true) const {
    return Valeur(nom, TV_Booleen, v ? "vrai" : "faux", publie);
  }
  // The view passed on points into the temporary made by `std::to_string`, which lives until the
  // whole call has returned.
  const TNoeud& Entier(std::string_view nom, std::int32_t v, bool publie = true) const {
    return Valeur(nom, TV_Entier, std::to_string(v), publie);
  }
  const TNoeud& Chaine(std::string_view nom, std::string_view v, bool publie = true) const {
    return Valeur(nom, TV_Texte, v, publie);
  }
  // A text holding the translation of the key at build time.
  const TNoeud& Traduction(std::string_view nom, std::string_view cle, bool publie = true) const {
    // The node keeps the translated text, not the key, so its content depends on the language at
    // the time of the build. That is why `EmpreinteArbre` takes in the generation of the
    // translations. `Cle` stores the key itself instead.
    return Valeur(nom, TV_Texte, TraduireCle(String(cle)), publie);
  }
  // Red and blue trade places and green stays: 0x631E03 gives 0x030000 | 0x1E00 | 0x63 = 0x031E63.
  // Callers must therefore pass red in the high byte; a platform colour passed here would come out
  // with red and blue swapped.
  const TNoeud& Couleur(std::string_view nom, std::uint32_t rgb, bool publie = true) const {
    // Written here as #RRGGBB; stored from the platform colour 0x00BBGGRR.
    const std::uint32_t couleur = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    return Valeur(nom, TV_Couleur, TMethodesConversionGraphique::CouleurEnHtml(couleur), publie);
  }
  // The value is the full weekly domain in its bit form, not an empty text meaning "no limit".
  const TNoeud& ToutesSemaines(std::string_view nom, bool publie = true) const {
    return Valeur(nom, TV_Semaines, TMethodesDomaine::DomaineEnBits(TypeDomaineHebdomadaire::Tous()), publie);
  }
  // The node made is published; there is no argument to say otherwise. The rank tells apart
  // several keys under one name, see `ClesRangees`.
  const TNoeud& Cle(std::string_view nom, std::string_view cle, std::int32_t rang = 0) const {
    return Valeur(nom, TV_CleTraduction, cle, true, rang);
  }

 private:
  // A node only refers to the module and is cheap to copy, but it must not outlive the module.
  TModulePublicationSurInternet& m_;
  std::uint32_t numero_;
  // False spreads to the nodes asked for below this one. Without it a missing parent would have
  // number 0 and its children would be defined at the top.
  bool valide_;
};

// The order is that of the numbers passed to `Ressource`: 0 teachers, 1 diplomas, 2 students, 3
// rooms. Outside 0 to 3 the suffix is empty, so the key built from it stays without a suffix
// instead of reading past the table.
const char* SuffixeGenreRessource(int i) {
  static const char* const kSuffixes[] = {"Enseignants", "Diplomes", "Etudiants", "Salles"};
  return i >= 0 && i < 4 ? kSuffixes[i] : "";
}

// The rank is also written as `NumeroGenreEspace`, which ties the entry on the home page to the
// `Espace` node of the same rank: entry 1 goes with space 1.
void AccesEspace(const TNoeud& page, std::int32_t rang, std::uint32_t couleurTexte, std::string_view cle) {
  page.Noeud("AccesEspace", rang)
      .Entier("NumeroGenreEspace", rang)
      .Entier("BoutonAccesEspaceLongueur", 250)
      .Entier("BoutonAccesEspaceHauteur", 100)
      .Couleur("CouleurFond", 0xFFFFFF)
      .Traduction("NomEspace", cle)
      .Couleur("CouleurTexte", couleurTexte)
      .Entier("NomEspaceTailleTexte", 14)
      .Chaine("TexteInformatif", "");
}

// The rank serves as `Numero` as well, while `position` is given apart, so the order of the tabs
// can change without renumbering them. `publie` applies to the tab node alone: its values are
// published except `ActifEditable`, which is not.
void Onglet(const TNoeud& parent, std::int32_t rang, bool publie, std::int32_t position, bool actif,
            bool actifEditable, std::string_view cle) {
  parent.Noeud("Onglet", rang, publie)
      .Entier("Position", position)
      .Entier("Numero", rang)
      .Booleen("Actif", actif)
      .Booleen("ActifEditable", actifEditable, false)
      .Traduction("Libelle", cle);
}

// Defines spaces 0, 1, 2 and 4. Space 0 is written out in full, 1 and 2 share one lambda, and 4
// gets only a few values and its tabs.
void EspacesEtOnglets(const TNoeud& racine) {
  const TNoeud espace = racine.Noeud("Espace");
  // `NombreOnglets` is a plain constant and must be kept in step by hand: 5 matches the tabs
  // directly under this space, ranks 0, 2, 3, 4 and 5. Ranks 1 and 6 are not in it, since they sit
  // one level lower, under tab 0.
  espace.Couleur("CouleurFond", 0xFDDBBA)
      .Couleur("CouleurTexte", 0x631E03)
      .Couleur("CouleurIntermediaire", 0xEFD2B7)
      .Entier("NumeroGenreEspace", 0)
      .Entier("NumeroGenreRessource", 0)
      .Booleen("AvecRecherche", true)
      .Booleen("AfficherOnglets", true)
      .Booleen("AvecIdentification", true)
      .Entier("NumeroGenreRecherche", 1)
      .Booleen("SaisieNomDansListe", false)
      .Couleur("Entete.CouleurFond", 0xFFFFFF)
      .Couleur("Entete.CouleurTexte", 0x631E03)
      .Booleen("EnteteRappelNom", true)
      .Traduction("EnteteNom", "SupPublicationSurInternetEspaceEnseignant")
      .Entier("EnteteNomTailleTexte", 18)
      .Entier("NombreOnglets", 5)
      .Booleen("AvecConsultationIndispos", true, false)
      .ToutesSemaines("PeriodeConsultationIndispos");
  {
    // This tab is itself a parent: tabs 0, 6 and 1 are defined under it. The group and its three
    // tabs start unpublished and inactive.
    const TNoeud personnel = espace.Noeud("Onglet", 0, false);
    personnel.Entier("Position", 0)
        .Entier("Numero", 0)
        .Booleen("Actif", false)
        .Booleen("ActifEditable", false, false)
        .Traduction("Libelle", "EcrParametreInternetPublicationOngletPersonnel");
    // Same name and rank as its parent, yet another node, because a node is found by its parent as
    // well as by its name and rank.
    Onglet(personnel, 0, false, 0, false, false, "SupPublicationSurInternetMonEmploiDuTemps");
    // Carries `AvecSaisie`, which the helper `Onglet` does not write, besides the five usual
    // values.
    personnel.Noeud("Onglet", 6, false)
        .Entier("Position", 0)
        .Entier("Numero", 6)
        .Booleen("Actif", false)
        .Booleen("AvecSaisie", true)
        .Booleen("ActifEditable", false, false)
        .Traduction("Libelle", "SupPublicationSurInternetSaisieIndisponibilites");
    Onglet(personnel, 1, false, 2, false, false, "SupPublicationSurInternetCompte");
  }
  // Unpublished but active: the publication of the tab node and its `Actif` value are set
  // independently. Tabs 2 and 5 of this space have the password pair, tabs 3 and 4 the filter
  // pair.
  espace.Noeud("Onglet", 2, false)
      .Entier("Position", 1)
      .Entier("Numero", 2)
      .Booleen("Actif", true)
      .Booleen("ActifEditable", true, false)
      .Traduction("Libelle", "EcrParametreInternetPublicationOngletAutresEnseignants")
      .Booleen("AvecMotDePasse", false)
      .Chaine("MotDePasse", "", false);
  espace.Noeud("Onglet", 3)
      .Entier("Position", 2)
      .Entier("Numero", 3)
      .Booleen("Actif", true)
      .Booleen("ActifEditable", true, false)
      .Traduction("Libelle", "EcrParametreInternetPublicationOngletDiplomes")
      .Booleen("FiltreEditable", true, false)
      .Booleen("AvecFiltre", false, false);
  espace.Noeud("Onglet", 4, false)
      .Entier("Position", 3)
      .Entier("Numero", 4)
      .Booleen("Actif", true)
      .Booleen("ActifEditable", true, false)
      .Traduction("Libelle", "EcrParametreInternetPublicationOngletEtudiants")
      .Booleen("FiltreEditable", true, false)
      .Booleen("AvecFiltre", false, false);
  espace.Noeud("Onglet", 5)
      .Entier("Position", 4)
      .Entier("Numero", 5)
      .Booleen("Actif", true)
      .Booleen("ActifEditable", true, false)
      .Traduction("Libelle", "EcrParametreInternetPublicationOngletSalles")
      .Booleen("AvecMotDePasse", false)
      .Chaine("MotDePasse", "", false);

  // Spaces 1 and 2: the students' and the guests'.
  struct TOngletEspace {
    // No position is held here: it comes from the place in the list, so reordering a list reorders
    // the tabs.
    std::int32_t rang;
    bool publie;
    const char* cle;
  };
  // `rang` is both the rank of the space and its `NumeroGenreEspace`, and `texte` colours the
  // space and its header alike. With `avecGenreRessource` false the node `NumeroGenreRessource` is
  // not defined at all, rather than set to 0. `NombreOnglets` is fixed at 4, so each list passed
  // must hold four tabs.
  const auto espaceSecondaire = [&](std::int32_t rang, std::uint32_t fond, std::uint32_t texte,
                                    std::uint32_t intermediaire, bool avecGenreRessource, const char* cleNom,
                                    std::initializer_list<TOngletEspace> onglets) {
    const TNoeud e = racine.Noeud("Espace", rang);
    e.Couleur("CouleurFond", fond).Couleur("CouleurTexte", texte).Couleur("CouleurIntermediaire", intermediaire);
    e.Entier("NumeroGenreEspace", rang);
    if (avecGenreRessource) e.Entier("NumeroGenreRessource", 2);
    e.Booleen("AvecRecherche", true)
        .Booleen("AfficherOnglets", true)
        .Booleen("AvecIdentification", false)
        .Couleur("Entete.CouleurFond", 0xFFFFFF)
        .Couleur("Entete.CouleurTexte", texte)
        .Booleen("EnteteRappelNom", true)
        .Traduction("EnteteNom", cleNom)
        .Entier("EnteteNomTailleTexte", 18)
        .Entier("NombreOnglets", 4);
    std::int32_t position = 0;
    // Positions follow the list, not the ranks: for space 1 the tabs 2, 4, 3, 5 get positions 0,
    // 1, 2, 3. The two constants make them active, with `ActifEditable` "faux".
    for (const TOngletEspace& o : onglets) Onglet(e, o.rang, o.publie, position++, true, false, o.cle);
  };
  espaceSecondaire(1, 0xCCCCFF, 0x340F57, 0xD6D6E8, true, "SupPublicationSurInternetEspaceEtudiant",
                   {{2, false, "EcrParametreInternetPublicationOngletAutresEnseignants"},
                    {4, true, "EcrParametreInternetPublicationOngletEtudiants"},
                    {3, true, "EcrParametreInternetPublicationOngletDiplomes"},
                    {5, true, "EcrParametreInternetPublicationOngletSalles"}});
  espaceSecondaire(2, 0xCEF2D5, 0x1F5310, 0xCBE1CF, false, "SupPublicationSurInternetEspaceInvite",
                   {{2, false, "EcrParametreInternetPublicationOngletAutresEnseignants"},
                    {3, true, "EcrParametreInternetPublicationOngletDiplomes"},
                    {4, false, "EcrParametreInternetPublicationOngletEtudiants"},
                    {5, true, "EcrParametreInternetPublicationOngletSalles"}});

  // Rank 3 is not used: the ranks of the spaces need not follow one another, and this one has no
  // entry on the home page.
  const TNoeud espace4 = racine.Noeud("Espace", 4);
  espace4.Entier("NumeroGenreEspace", 4)
      .Couleur("OngletSelectionneCouleurFond", 0xCCFFFF)
      .Couleur("OngletSelectionneCouleurTexte", 0x66CC99);
  std::int32_t position = 0;
  // The order of the list gives the positions: tab 2 at 0, tab 3 at 1, tab 5 at 2, tab 4 at 3.
  for (std::int32_t rang : {2, 3, 5, 4})
    espace4.Noeud("Onglet", rang).Entier("Position", position++).Entier("Numero", rang);
}

// The Genre nodes of a display: n -> p, published or not; `autre`: the
// rank of the node that gets the value Autre, -1 for none.
struct TGenreAffichage {
  // `numero` becomes both the rank of the node and its `NumeroGenre`, so it must be unique within
  // one display; `position` is the place in the display, counted from 1.
  std::int32_t numero, position;
  bool publie;
};

// `Autre` is written on the matching node only; the others do not get it as "faux", they do not
// have it. As the numbers are not negative, -1 matches none of them.
void Genres(const TNoeud& affichage, std::initializer_list<TGenreAffichage> genres, std::int32_t autre) {
  for (const TGenreAffichage& g : genres) {
    const TNoeud n = affichage.Noeud("Genre", g.numero, g.publie);
    n.Entier("Position", g.position).Entier("NumeroGenre", g.numero);
    if (g.numero == autre) n.Booleen("Autre", true);
  }
}

// Defines one resource genre, 0 to 3, in the order of `SuffixeGenreRessource`. The tests on `i`
// below must agree with one another: the search nodes made here and the `AvecChoix...` values
// describe the same choices.
void Ressource(const TNoeud& racine, int i) {
  const TNoeud r = racine.Noeud("Ressource", i);
  // The rank is the genre of search, not its place: search 1 comes first, at position 0, and
  // search 0 second, at position 1.
  r.Noeud("Recherche", 1).Entier("Position", 0).Entier("NumeroGenreRecherche", 1);
  // Students (2) get no search 0, which leaves a single search; `AvecChoixRecherche` is "faux" for
  // them by the same test.
  if (i != 2) r.Noeud("Recherche").Entier("Position", 1).Entier("NumeroGenreRecherche", 0);
  // Diplomas and students alone have a secondary search, under the same condition as
  // `AvecChoixRechercheSecondaire`.
  if (i == 1 || i == 2) r.Noeud("RechercheSecondaire", 1).Entier("Position", 0).Entier("NumeroGenreRecherche", 1);
  // The key of the message is put together from the genre: for `i` = 1 it ends in
  // "MessageRechercheDiplomes". The temporary string lasts until the end of this statement, long
  // enough for the view that `Traduction` receives.
  r.Booleen("AvecAffichageEnListe", true)
      .Booleen("AvecChoixRecherche", i != 2, false)
      .Booleen("AvecChoixRechercheSecondaire", i == 1 || i == 2, false)
      .Booleen("AvecLesCoursDuDiplome", false, false)
      .Traduction("MessageRecherche",
                  std::string("EcrParametreInternetPublicationMessageRecherche") + SuffixeGenreRessource(i))
      .Booleen("SaisieNomDansListe", false)
      .Booleen("AfficherDomainePresence", true)
      .Booleen("NePasAfficherSequences", false)
      .Booleen("DebutJournee", true)
      .Booleen("FinJournee", true)
      .Booleen("AvecLibelleLongSurBandeau", i == 3, false)
      .Booleen("AfficherLibelleLongSurBandeau", false, false)
      .Booleen("AvecZonesIndisponibilites", i != 2, false)
      .Booleen("AfficherZonesIndisponibilites", i != 2)
      .Booleen("ActiverPeriodeConsultation", false)
      .ToutesSemaines("PeriodeConsultation")
      .Booleen("VisualiserCodeMatiere", false, false)
      .Booleen("VisualiserLibelleMatiere", true, false)
      .Entier("GenreCouleurCours", 0, false)
      .Booleen("AfficherEnseignantCivilite", true, false)
      .Booleen("AfficherSalleLibelleLong", true, false);
  // The Genre node of each display that gets the value Autre.
  const std::int32_t autre0 = i == 0 ? 1 : i == 1 ? 2 : -1;
  // Differs from display 0 for rooms only: `i` = 3 gives genre 3 here and none there. Teachers (0)
  // give 1, diplomas (1) give 2, and students (2) have none in any of the three displays.
  const std::int32_t autre12 = i == 0 ? 1 : i == 1 ? 2 : i == 3 ? 3 : -1;

  // The ten genres take positions 1 to 10 without a gap, and genre 9 is not among them. Moving one
  // genre means renumbering those it passes, as nothing checks that positions are distinct.
  const TNoeud a0 = r.Noeud("Affichage");
  a0.Entier("NumeroAffichage", 0).Entier("NombreGenresEditable", 10, false).Entier("PositionGenreEditable", 0, false);
  Genres(a0,
         {{8, 1, true}, {0, 2, true}, {1, 3, true}, {2, 4, true}, {3, 5, true}, {4, 6, false}, {5, 7, true},
          {6, 8, false}, {7, 9, false}, {10, 10, false}},
         autre0);
  // The display node itself is unpublished, while its genres keep their own flags. It holds the
  // same genres as display 0, but genre 10 moves up from position 10 to 6 and pushes 4 to 7 down
  // by one.
  const TNoeud a1 = r.Noeud("Affichage", 1, false);
  a1.Entier("NumeroAffichage", 1).Entier("NombreGenresEditable", 10, false).Entier("PositionGenreEditable", 0, false);
  Genres(a1,
         {{8, 1, true}, {0, 2, true}, {1, 3, true}, {2, 4, true}, {3, 5, true}, {10, 6, false}, {4, 7, false},
          {5, 8, true}, {6, 9, false}, {7, 10, false}},
         autre12);
  // Genre 9 takes the place of genre 8 here and comes first. The list is not in position order;
  // the second number of each entry decides, so genre 0 is fourth and genre 4 second. Genre 1 is
  // unpublished in this display, even for teachers, where it also gets `Autre`.
  const TNoeud a2 = r.Noeud("Affichage", 2);
  a2.Entier("NumeroAffichage", 2)
      .Booleen("AfficherCoursNonPlace", true)
      .Booleen("VisualiserCodeMatiere", false, false)
      .Booleen("VisualiserLibelleMatiere", true, false)
      .Booleen("AfficherEnseignantCivilite", true, false)
      .Booleen("AfficherSalleLibelleLong", true, false)
      .Entier("NombreGenresEditable", 9, false)
      .Entier("PositionGenreEditable", 1, false);
  Genres(a2,
         {{0, 4, true}, {1, 9, false}, {2, 6, true}, {3, 7, true}, {10, 8, false}, {4, 2, true}, {5, 10, false},
          {6, 5, false}, {7, 3, true}, {9, 1, true}},
         autre12);
}

// A run of values of keys, each node's rank after the first with the same name.
void Cles(const TNoeud& n, std::initializer_list<std::pair<const char*, const char*>> valeurs) {
  // The rank is left at 0, so the names of one run must differ: a second entry with the same name
  // would land on the node of the first instead of making another.
  for (const auto& [nom, cle] : valeurs) n.Cle(nom, cle);
}
// Repeats one name with ranks 0, 1, 2 and so on. The rank is the index in the list, so inserting a
// key in the middle shifts the meaning of the ranks after it.
void ClesRangees(const TNoeud& n, const char* nom, std::initializer_list<const char*> cles) {
  std::int32_t rang = 0;
  for (const char* cle : cles) n.Cle(nom, cle, rang++);
}

// Mostly nodes that hold translation keys, not texts, so their values stay the same whatever the
// language of the build.
void Traductions(const TNoeud& racine) {
  const TNoeud compte = racine.Noeud("OngletCompte");
  Cles(compte, {{"TitrePageCompte", "EcrParametreInternetPublicationTitrePageCompte"},
                {"LabelIdentifiant", "EcrParametreInternetPublicationLabelIdentifiant"},
                {"LabelMotDePasseActuel", "EcrParametreInternetPublicationLabelMotDePasseActuel"},
                {"LabelNouveauMotDePasse", "EcrParametreInternetPublicationLabelNouveauMotDePasse"},
                {"LabelConfirmNouveauMotDePasse", "EcrParametreInternetPublicationLabelConfirmNouveauMotDePasse"},
                {"LabelBouton", "EcrParametreInternetPublicationLabelBouton"},
                {"MessageIdVide", "EcrParametreInternetPublicationMessageIdVide"},
                {"MessagePwdVide", "EcrParametreInternetPublicationMessagePwdVide"},
                {"MessageNouveauPwdVide", "EcrParametreInternetPublicationMessageNouveauPwdVide"},
                {"MessagePwdIncoherants", "EcrParametreInternetPublicationMessagePwdIncoherants"},
                {"MessageSuccesModificationPwd", "EcrParametreInternetPublicationMessageSuccesModificationPwd"},
                {"MessageEchecModificationPwd", "EcrParametreInternetPublicationMessageEchecModificationPwd"},
                {"MessagePwdSaisiInvalide", "EcrParametreInternetPublicationMessagePwdSaisiInvalide"},
                {"MessageModificationImpossible", "EcrParametreInternetPublicationMessageModificationImpossible"}});
  // Indexed by the rank of the `OngletGeneral` node. From rank 2 on, the resource genre is the
  // rank less 2: tab 2 goes with 0 (teachers), tab 5 with 3 (rooms). Ranks 0 and 1 have no search.
  const std::pair<bool, std::int32_t> general[] = {{false, 0}, {false, 0}, {true, 0},
                                                   {true, 1},  {true, 2},  {true, 3}};
  for (std::int32_t rang = 0; rang < 6; ++rang)
    racine.Noeud("OngletGeneral", rang)
        .Booleen("AvecRecherche", general[rang].first)
        .Entier("NumeroGenreRessource", general[rang].second);
  // Rank 0 holds the texts of the search by code, rank 1 those of the search by name.
  Cles(racine.Noeud("RechercheGenerale"),
       {{"Libelle", "EcrParametreInternetPublicationRechercheParCodeLibelle"},
        {"MessageAucunElement", "EcrParametreInternetPublicationRechercheParCodeMessageAucunElement"}});
  Cles(racine.Noeud("RechercheGenerale", 1),
       {{"Libelle", "EcrParametreInternetPublicationRechercheParNomLibelle"},
        {"MessageAucunElement", "EcrParametreInternetPublicationRechercheParNomMessageAucunElement"}});

  const TNoeud t = racine.Noeud("TraductionGenerale");
  // The literal in the first entry is cut in two on purpose of the language: 3 is a hexadecimal
  // digit, so written in one piece the escape would read as \xE93, which does not fit a char.
  // Joined, the key ends in the byte 0xE9 followed by "3".
  Cles(t, {{"NonPlace", "SupConstNon_plac\xE9" "3"},
           {"AffichageEnGrille", "SupHttpEnGrille"},
           {"AffichageEnListe", "SupHttpEnListe"},
           {"AffichageEnPlanning", "SupHttpEnPlanning"},
           {"Ferie", "EcrParametreInternetPublicationFerie"},
           {"Seances", "EcrParametreInternetPublicationSeances"},
           {"Infos", "EcrParametreInternetPublicationInfos"},
           {"Zoom", "EcrParametreInternetPublicationZoom"},
           {"Actualiser", "EcrParametreInternetPublicationActualiser"},
           {"Valider", "EcrParametreInternetPublicationValider"},
           {"Nom", "EcrParametreInternetPublicationNom"},
           {"Code", "EcrParametreInternetPublicationParCode"},
           {"MotDePasse", "EcrParametreInternetPublicationMotDePasse"},
           {"MessageCasMDPPourAccesOnglet", "EcrParametreInternetPublicationMessageCasMotDePassePourAccesOnglet"},
           {"HintCasMDPPourAccesOnglet", "EcrParametreInternetPublicationHintCasMotDePassePourAccesOnglet"},
           {"MessageCasOngletInactif", "EcrParametreInternetPublicationMessageCasOngletInactif"},
           {"MotDePasseIncorrect", "EcrParametreInternetPublicationMotDePasseIncorrect"},
           {"SeConnecter", "EcrParametreInternetPublicationSeConnecter"},
           {"SeDeconnecter", "EcrParametreInternetPublicationSeDeconnecter"},
           {"AucunElement", "EcrParametreInternetPublicationRechercheParNomMessageAucunElement"},
           {"EchecIdentification", "EcrParametreInternetPublicationEchecIdentification"},
           {"TitreEchecIdentification", "EcrParametreInternetPublicationTitreEchecIdentification"},
           {"Semaine", "SupConstSemaine1"},
           {"Du", "SupConstDu"},
           {"Au", "SupConstAu"},
           {"Annuler", "SupConstAnnuler"},
           {"Fermer", "SupConstFermer"},
           {"Imprimer", "SupConstImprimer1"},
           {"Oui", "SupConstOui"},
           {"Non", "SupConstNon"},
           {"EmploiDuTemps", "SupConstLemploi_du_temps3"},
           {"Url", "EcrParametreInternetPublicationUrl"},
           {"Ligne", "EcrParametreInternetPublicationLigne"},
           {"MessageErreur", "EcrParametreInternetPublicationMessageErreur"},
           {"DeplierDetail", "EcrParametreInternetPublicationLabelBoutonDeplierDetail"},
           {"ReplierDetail", "EcrParametreInternetPublicationLabelBoutonReplierDetail"},
           {"MessageSelectionHorsDomPres", "EcrParametreInternetPublicationMessageSelectionHorsDomPresence"},
           {"MessageSelectionHorsDomConsult", "EcrParametreInternetPublicationMessageSelectionHorsDomConsultation"},
           {"TitreAideALaRecherche", "EcrParametreInternetPublicationTitreAideALaRecherche"},
           {"MessageAucuneDonneeExistante", "EcrParametreInternetPublicationMessageAucuneDonneeExistante"},
           {"MessageAideALaRecherche", "EcrParametreInternetPublicationMessageAideALaRecherche"},
           {"MessageAideALaRechercheTotale", "EcrParametreInternetPublicationMessageAideALaRechercheTotale"},
           {"MessageAttendre", "EcrParametreInternetPublicationMessageAttendre"},
           {"MessageSaturation", "EcrParametreInternetPublicationMessageSaturation"},
           {"MessageErreurPage", "EcrParametreInternetPublicationMessageErreurPage"},
           {"TraitementEnCours", "SupHttpTraitementEnCours"},
           {"TexteExplicatifSelection", "SupHttpTexteExplicatifSelection"},
           {"TexteExplicatifSaisie", "SupHttpTexteExplicatifSaisie"},
           {"TexteExplicatifParNom", "SupHttpTexteExplicatifParNom"},
           {"TexteExplicatifParCode", "SupHttpTexteExplicatifParCode"},
           {"TexteExplicatifMotDePasse", "SupHttpTexteExplicatifMotDePasse"},
           {"TexteTitleMotDePasse", "SupHttpTexteTitleMotDePasse"},
           {"TexteExplicatifValidation", "SupHttpTexteExplicatifValidation"},
           {"TexteTitleValidation", "SupHttpTexteTitleValidation"},
           {"TexteDetailMotDePasse", "SupHttpTexteDetailMotDePasse"},
           {"FormatDImpression", "SupHttpFormatDImpression"},
           {"ApercuAvantImpression", "SupHttpApercuAvantImpression"},
           {"SemaineSuivante", "SupHttpSemaineSuivante"},
           {"SemainePrecedente", "SupHttpSemainePrecedente"}});
  ClesRangees(t, "ListeDePartieJour", {"SupConstMatin", "SupConstMidi", "SupConstApresMidi"});
  // The months are ranked from 0: January is 0 and December 11.
  ClesRangees(t, "ListeDeMois",
              {"SupConstJanvier", "SupConstFevrier", "SupConstMars", "SupConstAvril", "SupConstMai", "SupConstJuin",
               "SupConstJuillet", "SupConstAout", "SupConstSeptembre", "SupConstOctobre", "SupConstNovembre",
               "SupConstDecembre"});
  // Must keep twelve entries in the order of `ListeDeMois`, so that a rank names the same month in
  // both. March, April, May, June and August therefore repeat their full key.
  ClesRangees(t, "ListeDeMoisC",
              {"SupConstJan.", "SupConstFev.", "SupConstMars", "SupConstAvril", "SupConstMai", "SupConstJuin",
               "SupConstJuil.", "SupConstAout", "SupConstSept.", "SupConstOct.", "SupConstNov.", "SupConstDec."});
  // The week starts on Monday, rank 0, and ends on Sunday, rank 6; `ListeDeJoursC` keeps the same
  // order.
  ClesRangees(t, "ListeDeJours",
              {"SupConstLundi", "SupConstMardi", "SupConstMercredi", "SupConstJeudi", "SupConstVendredi",
               "SupConstSamedi", "SupConstDimanche"});
  ClesRangees(t, "ListeDeJoursC",
              {"SupConstLun.4", "SupConstMar.4", "SupConstMer.4", "SupConstJeu.4", "SupConstVen.4", "SupConstSam.4",
               "SupConstDim.4"});
  Cles(t.Noeud("Message"), {{"SaisieNonValidee", "SupHttp.Message.SaisieNonValidee"},
                            {"SouhaitezVousValiderSaisie", "SupHttp.Message.SouhaitezVousValiderSaisie"},
                            {"VeuillezPatienter", "SupConstVeuillez_patienter_...6"},
                            {"ValidationImpossibleDemo", "SupValidationImpossibleDemo"}});
  struct TCommande {
    const char* libelle;
    // These lists do not own their elements. The arrays behind them live as long as `commandes`,
    // because the lists are initialised in place with it; a list assigned later from a temporary
    // would dangle.
    std::initializer_list<const char*> inactif, actif;
  };
  // The place in this array is the number of the command: 0 validation, 1 printing, 2 zoom, 3
  // disconnection. A new command goes at the end if the others are to keep theirs. Zoom has two
  // labels for each state, at ranks 0 and 1.
  const TCommande commandes[] = {
      {"SupHttp.CommandeValidation.Libelle", {"SupHttp.CommandeValidation.Inactif.Libelle"},
       {"SupHttp.CommandeValidation.Actif.Libelle"}},
      {"SupHttp.CommandeImpression.Libelle", {"SupHttp.CommandeImpression.Inactif.Libelle"},
       {"SupHttp.CommandeImpression.Actif.Libelle"}},
      {"SupHttp.CommandeZoom.Libelle",
       {"SupHttp.CommandeZoom.Inactif.LibellePlus", "SupHttp.CommandeZoom.Inactif.LibelleMoins"},
       {"SupHttp.CommandeZoom.Actif.LibellePlus", "SupHttp.CommandeZoom.Actif.LibelleMoins"}},
      {"SupHttp.CommandeDeconnexion.Libelle", {""}, {"SupHttp.CommandeDeconnexion.Actif.Libelle"}},
  };
  std::int32_t genre = 0;
  for (const TCommande& c : commandes) {
    const TNoeud commande = t.Noeud("Commande", genre);
    commande.Entier("NumeroGenre", genre).Cle("Libelle", c.libelle);
    std::int32_t etat = 0;
    // The order of the pair gives the state: node `Actif` 0 receives the inactive labels, node
    // `Actif` 1 the active ones. Copying the lists into the pair copies no key, only the
    // references to the arrays.
    for (const auto& libelles : {c.inactif, c.actif}) {
      const TNoeud actif = commande.Noeud("Actif", etat);
      // The increment comes after the rank has been used above, so the node and its `NumeroGenre`
      // carry the same number.
      actif.Entier("NumeroGenre", etat++);
      ClesRangees(actif, "Libelle", libelles);
    }
    ++genre;
  }

  Cles(racine.Noeud("FicheCours"), {{"Enseigant", "EcrParametreInternetPublicationEnseignant"},
                                    {"Public", "EcrParametreInternetPublicationPublic"},
                                    {"Regroupement", "EcrParametreInternetPublicationRegroupement"},
                                    {"Diplome", "EcrParametreInternetPublicationDiplome"},
                                    {"TD", "EcrParametreInternetPublicationTD"},
                                    {"Option", "EcrParametreInternetPublicationOption"},
                                    {"Salle", "EcrParametreInternetPublicationSalle"},
                                    {"Site", "EcrParametreInternetPublicationSite"},
                                    {"Seance", "EcrParametreInternetPublicationSeance"},
                                    {"Ponderation", "EcrParametreInternetPublicationPonderation"},
                                    {"DetailSeances", "SupPublicationSurInternetDetailSeances"}});
  Cles(racine.Noeud("FicheDetailSeances"), {{"Seance", "SupConstSeance"},
                                            {"Seances", "SupConstSeances"},
                                            {"Cours", "SupConstCours"},
                                            {"TD", "SupConstParties"}});
  // The dot in "Message.Travaillee" is part of a single name and makes no level: the node sits
  // directly under `SaisieIndisponibilites`. Only `Noeud` goes down.
  Cles(racine.Noeud("Traductions").Noeud("SaisieIndisponibilites"),
       {{"Titre", "SupHttpSaisieIndisponibilites"},
        {"Indisponible", "SupHttpDemiJourneeIndisponible"},
        {"PartiellementIndisponible", "SupHttpDemiJourneePartiellementIndisponible"},
        {"Disponible", "SupHttpDemiJourneeDisponible"},
        {"Travaillee", "SupHttpDemiJourneeTravaillee"},
        {"Cloturee", "SupHttpDemiJourneeCloturee"},
        {"Message.Travaillee", "SupHttp.Message.DemiJourneeTravaillee"},
        {"Message.Cloturee", "SupHttp.Message.DemiJourneeCloturee"}});
}

}  // namespace

// Brings one default node up to date, or makes it. An existing node of the right type is marked as
// still wanted, then refreshed unless it was modified. The result is not reported, which is why
// `TNoeud::Noeud` looks the node up afterwards.
void TModulePublicationSurInternet::DefinirNoeudPublication(std::uint32_t parent, std::string_view nom,
                                                            std::int32_t rang, bool publie, std::uint8_t type,
                                                            std::string_view valeur) {
  TypeTableXi table = Table();
  if (!table) return;
  // Cut before the search and the creation, so that both use the same name. Two names sharing
  // their first 30 characters would meet on one node; "MessageSelectionHorsDomConsult" is exactly
  // 30 long and passes whole.
  nom = nom.substr(0, 30);
  // The search below moves the table's cursor; this puts it back on each way out, including the
  // early returns.
  TPositionSauvee garde(table);
  if (AllerAuNoeudExact(parent, nom, rang)) {
    // A node of another type is left unmarked: the build deletes it, and
    // the next one makes it again with its type.
    if (ArticleCourant().Type != type) return;
    // Done before looking at `Modifie`, since a modified node must outlast
    // `SupprimerNoeudsNonMarques` too.
    MarquerNoeud(ArticleCourant().Numero);
    // A modified node keeps its value and its publication, so a new default does not replace them.
    // The two calls name no node: they act on the current one, hence the cursor must still be
    // where the search left it.
    if (ArticleCourant().Modifie == 0) {
      ModifierPublieNoeudPublication(publie, false);
      ModifierValeurNoeudPublication(valeur, false);
    }
    return;
  }
  // A name taken under another case fails on the key, and the counter
  // comes back.
  CreerNoeudPublication(parent, nom, rang, valeur, type, publie, false);
}

// Rebuilds the default tree over what the table holds: marks are cleared, each default node is
// defined and so marked, then the nodes left unmarked are removed. An imprint of the tree taken
// before and after tells whether another build would still change something.
void TModulePublicationSurInternet::CreerArticlesParDefaut() {
  if (!Table()) return;
  const TParametresBase& parametres = Contexte().Parametres;
  // A base without an establishment name gets the default one. The name is stored in the tree
  // below, so it counts in the imprint, and changing it makes the next call build again.
  const String etablissement =
      parametres.NomEtablissement.Vide() ? String(kNomEtablissementParDefaut) : parametres.NomEtablissement.Chaine();
  // A build that changed nothing changes nothing again from the same nodes,
  // name and language: a read runs the build twice (after the section,
  // then with every table's defaults), and a base read again unchanged
  // needs none.
  const std::uint64_t avant = EmpreinteArbre();
  // With a table the imprint is never 0, so a stored 0 cannot match here and means "build".
  if (avant == empreinteConstruite_) return;
  // Must come before the first definition: a mark left by an earlier build would keep a node that
  // is no longer among the defaults.
  EffacerMarques();
  const TNoeud racine(*this, 0, true);

  racine.Noeud("Divers").Chaine("NomEtablissement", etablissement);
  const TNoeud page = racine.Noeud("PageAccueil");
  // The 3 must match the three `AccesEspace` calls below.
  page.Entier("NombreAccesEspace", 3, false)
      .Traduction("TexteIntroductif", "EcrParametreInternetPublicationTexteIntroductif")
      .Booleen("AvecEnteteHauteurFixe", true)
      .Entier("EnteteHauteurFixe", 150)
      .Entier("EnteteHauteurPourcentage", 10)
      .Couleur("Entete.CouleurFond", 0x990000)
      .Couleur("Corps.CouleurFond", 0xFFFFFF)
      .Couleur("NomEtablissementCouleurTexte", 0xFFFFFF)
      .Entier("NomEtablissementTailleTexte", 26)
      .Chaine("AdresseLogoEtablissement", "http://");
  AccesEspace(page, 0, 0x631F03, "SupPublicationSurInternetEspaceEnseignant");
  AccesEspace(page, 1, 0x340F57, "SupPublicationSurInternetEspaceEtudiant");
  AccesEspace(page, 2, 0x1F5310, "SupPublicationSurInternetEspaceInvite");
  EspacesEtOnglets(racine);
  racine.Noeud("PlanningGeneral").Booleen("ConserverNumerosCalendaires", true).ToutesSemaines("PeriodeConsultation");
  // The bound is the number of genres `SuffixeGenreRessource` knows.
  for (int i = 0; i < 4; ++i) Ressource(racine, i);
  Traductions(racine);

  // Has to stay after the last definition: a default node not yet defined at this point would be
  // unmarked and deleted with its stored value.
  SupprimerNoeudsNonMarques();
  // A build that changed something may not be done: a node of the tree
  // found under another type is deleted by one build and made again by
  // the next.
  const std::uint64_t apres = EmpreinteArbre();
  // Kept only when the build left the tree as it found it. Filling an empty table changes the
  // imprint, so 0 is stored; the second build changes nothing and stores its imprint; the third
  // call returns at the test above.
  empreinteConstruite_ = apres == avant ? apres : 0;
}

namespace {

// Spreads each input bit over the whole word. The steps can be undone one by one, so two different
// inputs never give the same output, and 0 gives 0.
std::uint64_t Melanger(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  return h ^ (h >> 33);
}

// The length keeps neighbouring texts apart: "ab" then "c" would otherwise feed the same bytes as
// "a" then "bc".
std::uint64_t Ajouter(std::uint64_t h, std::string_view octets) {
  // FNV-1a over the bytes, after their length.
  h = (h ^ octets.size()) * 0x100000001b3ULL;
  // Read as unsigned: with a signed `char`, the byte 0xE9 would be extended to 0xFFFFFFFFFFFFFFE9
  // and the result would depend on the platform.
  for (unsigned char c : octets) h = (h ^ c) * 0x100000001b3ULL;
  return h;
}

}  // namespace

// A 64-bit summary of what a build depends on: the nodes, the establishment name and the
// generation of the translations. It returns 0 without a table and anything but 0 with one, which
// leaves 0 free to mean "not built". Equal imprints are taken as equal trees.
std::uint64_t TModulePublicationSurInternet::EmpreinteArbre() const {
  TypeTableXi table = Table();
  if (!table) return 0;
  // Summed over the nodes, so that the slots a read puts them in do not
  // count.
  std::uint64_t somme = 0;
  TArticlePublication a;
  const TypeEnteteXi* entete = XiEntete(table);
  std::uint32_t vus = 0;
  // Slots count from 1 and may be empty in between, so the loop runs up to the capacity but stops
  // as soon as it has seen as many records as the header announces.
  for (std::uint32_t n = 1; n <= entete->Capacite && vus < entete->NombreArticles; ++n) {
    // A slot that is empty or cannot be read adds nothing to the sum or to `vus`; the scan then
    // simply goes further.
    if (!XiArticleExiste(table, n) || !XiLireArticle(table, n, &a)) continue;
    ++vus;
    // Started afresh for each node, so that its hash depends on its own content and not on the
    // nodes met before it.
    std::uint64_t h = 0xcbf29ce484222325ULL;
    // The order of the fields counts, so parent 3 with rank 4 differs from parent 4 with rank 3.
    // `Numero` is included: a node deleted and made again under another number changes the imprint
    // even with the same content.
    for (std::uint32_t v : {a.Numero, a.Parent, std::uint32_t(a.Rang), std::uint32_t(a.Type), std::uint32_t(a.Publie),
                            std::uint32_t(a.Modifie)})
      h = (h ^ v) * 0x100000001b3ULL;
    h = Ajouter(Ajouter(Ajouter(h, a.Nom.Vue()), a.Valeur.Vue()), a.Defaut.Vue());
    // Mixed before being added, since plain hashes of similar nodes could more easily cancel out
    // in a sum. The unsigned addition wraps around, which is well defined and keeps the order
    // irrelevant.
    somme += Melanger(h);
  }
  const std::string_view nom = Contexte().Parametres.NomEtablissement.Vue();
  // These inputs are not nodes but change what a build writes: the name goes into `Divers`, the
  // translations into the nodes made by `Traduction`. Without them a new name or language would
  // leave the old texts in place.
  std::uint64_t h = Ajouter(Melanger(somme ^ vus), nom);
  h = Melanger(h ^ GenerationTraductions());
  // A result that happens to be 0 becomes 1, so that it is not mistaken for the absence of a table
  // or of a finished build.
  return h == 0 ? 1 : h;
}
