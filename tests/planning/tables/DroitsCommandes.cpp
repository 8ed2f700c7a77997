// The rights of the commands, through the program's own wiring: a new base
// made by every table module of the program and its settings, a few
// records of each table made by the server itself, then clients' requests
// through the request road. For each command row of the tables whose rule
// the rights column states, a consultation user and a modification group
// lacking the rule's right are refused (answer False, the files as they
// were, nothing sent), and the requester holding exactly that right (an
// administrator, for an administrator's command) is served.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "../base/OutilsVieBase.h"
#include "network/sessions/ContexteRequete.h"
#include "network/sessions/PileCommandes.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/ExecutionRequete.h"
#include "planning/base/ReglagesBase.h"
#include "planning/entities/Matiere.h"
#include "planning/entities/MemoCours.h"
#include "planning/tables/Civilite.h"
#include "planning/tables/Cours.h"
#include "planning/tables/Famille.h"
#include "planning/tables/JourFerie.h"
#include "planning/tables/Lieu.h"
#include "planning/tables/ModaliteAdmission.h"
#include "planning/tables/Partition.h"
#include "planning/tables/Pays.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationParenteCours.h"
#include "planning/tables/Ponderation.h"
#include "planning/tables/RelationFamille.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/Sites.h"
#include "planning/tables/SousFamille.h"
#include "planning/tables/Statut.h"
#include "planning/tables/TypologieCours.h"
#include "platform/rtl/PetitBoutiste.h"
#include "support/RequerantsEssai.h"

namespace {

using OctetsV = std::vector<std::uint8_t>;

// What would go to the clients.
struct Serveur : IServeurRequetes {
  // Each answer is copied out of the span, so Demander can still read it once the call that sent
  // it has returned.
  std::vector<OctetsV> reponses;
  std::size_t envois = 0;  // record changes and requests replayed
  // Both this and ClientsConnectes answer true, so that a change made by a test has clients to go
  // to and shows in envois.
  bool ServeurActif() override { return true; }
  bool ClientsConnectes() override { return true; }
  // The client number is dropped: the tests ask as one client at a time, the 7 that Demander
  // passes, so the order of arrival is enough to find an answer.
  void EnvoyerReponseRequete(std::int32_t, std::span<const std::uint8_t> o) override {
    reponses.emplace_back(o.begin(), o.end());
  }
  // The three ways of sending feed one counter. The tests compare it before and after a request;
  // they look at neither the content nor the kind of what was sent.
  void EnvoyerModificationAuxClients(std::span<const std::uint8_t>) override { ++envois; }
  void EnvoyerModificationsAuxClients(std::span<const std::uint8_t>) override { ++envois; }
  void EnvoyerRequeteAuxClients(std::uint32_t, std::uint32_t, std::span<const std::uint8_t>) override { ++envois; }
};

// The identifiers of the records the server made.
struct Ids {
  // Zero means "not made yet". These identifiers survive a closing and a new reading of the base,
  // which is why they can be kept in the Gabarit and shared by the tests.
  std::int32_t civilite = 0, ponderation = 0, statut = 0, typologie = 0, jourFerie = 0, modalite = 0, pays = 0,
               lieu = 0, site = 0, trajet = 0, sousFamille = 0, sousFamilleClasses = 0, familleProfs = 0,
               partition = 0, professeur = 0, classe = 0, groupe = 0, salle = 0, relation = 0, matiere = 0;
  // Unsigned, unlike the others: the memo requests pass it as their value without a cast.
  std::uint32_t memo = 0;
  std::uint32_t serieSite = 0, serieSitePrincipal = 0;
  // The date of the holiday made by Remplir, ten days after the base's first date. The holiday
  // cases build their own dates from it: ferie - 1 to ferie + 1 encloses it, ferie + 1 is a free
  // day beside it.
  double ferie = 0;
  // The setting as Remplir found it. The ApportAnnuel case sends its opposite, so that the served
  // request is a real change and reaches the clients.
  bool apportAnnuel = false;
  // Record numbers: the teacher of civility "Dr", the room of site "Nord".
  TNumeroArticle numeroProfesseur, numeroSalle, numeroCivilite, numeroSite;
};

// The identifiers of the courses, their relations and their link laid in
// the base's files (AjouterCours).
constexpr struct {
  // The values follow the order in which AjouterCours writes the records after the leading free
  // one: courses step by 102, relations by 16, links by 8. Moving, adding or resizing a record
  // there means changing these numbers too.
  std::int32_t pere = 102, fils = 204, fils2 = 306, seul = 408;
  std::int32_t relationPere = 16, relationFils = 32, relationSeul = 48;
  std::int32_t lien = 8;
} kCours;

// Parameter bytes.
struct P {
  // The bytes gathered so far. Each method appends to them and returns the object, so a chain of
  // calls lists the parameters in the order they are sent.
  OctetsV o;
  // Writes a length byte, then the characters. With no capacity the field ends with the text; with
  // one, it always takes capacity + 1 bytes, padded with zeros: Chaine("Dx", 5) gives 2, 'D', 'x',
  // 0, 0, 0. The text must fit in the capacity and in 255 characters, since the copy goes by the
  // length of the text.
  P& Chaine(std::string_view t, std::size_t capacite = 0) {
    const std::size_t n = capacite ? capacite + 1 : t.size() + 1;
    OctetsV c(n, 0);
    c[0] = std::uint8_t(t.size());
    std::memcpy(c.data() + 1, t.data(), t.size());
    o.insert(o.end(), c.begin(), c.end());
    return *this;
  }
  // Four bytes, lowest first, whatever the machine: 200 gives C8 00 00 00.
  P& Entier(std::int32_t v) {
    std::uint8_t b[4];
    EcrirePetitBoutiste<std::int32_t>(b, v);
    o.insert(o.end(), b, b + 4);
    return *this;
  }
  // The eight bytes of the double as they lie in memory; the holiday dates travel this way.
  P& Reel(double v) {
    std::uint8_t b[8];
    std::memcpy(b, &v, 8);
    o.insert(o.end(), b, b + 8);
    return *this;
  }
  // Repeats the byte n times. It serves for flags, for padding and for sets of weeks:
  // Octet(0x3E).Octet(0, 6) is a seven-byte set with bits 1 to 5 on.
  P& Octet(std::uint8_t v, std::size_t n = 1) {
    o.insert(o.end(), n, v);
    return *this;
  }
  // A count, then that many identifiers of four bytes: a list of one record takes eight bytes.
  P& Liste(std::initializer_list<std::int32_t> ids) {
    Entier(std::int32_t(ids.size()));
    for (std::int32_t id : ids) Entier(id);
    return *this;
  }
};

// What a request carries besides its code. Depending on the command, valeur is the identifier of
// the record aimed at, the new value of a setting, or 0 when the parameters say everything.
struct Requete {
  std::uint32_t valeur = 0;
  OctetsV parametres;
};

// Recognised by the test only as the single entry of a case's rights. Put beside real rights, it
// would be handed to the requester's group as if it were one of them.
inline constexpr std::size_t kAdministrateur = DF_Nombre;

// The rows of Cas() fill this by position, so the order of the fields matters; a row that stops
// after its request gets an answer of 1, a change sent to the clients, and no list.
struct CasDroit {
  // Becomes the last part of the test's name, so it must be unique among the cases and hold only
  // letters, digits and underscores, as GoogleTest asks.
  const char* nom;
  std::uint32_t code;
  // The rights the rule asks (kAdministrateur: an administrator).
  std::vector<std::size_t> droits;
  // A function and not a ready request: the cases are listed before any test runs, when no record
  // exists yet. Each test calls it with the identifiers of its own base.
  std::function<Requete(const Ids&)> requete;
  // The served requester's answer, first byte; and whether the change
  // reaches the clients.
  std::uint8_t reponse = 1;
  // When false, the served request's sends are simply not looked at; the test does not claim that
  // there were none.
  bool envoi = true;
  // A list form whose right goes by record: a refused request is answered
  // True with every listed record still there (the parameters' list).
  bool liste = false;
};
// GoogleTest finds this function by its name and prints the case's name in its messages, in place
// of the raw bytes of the structure.
void PrintTo(const CasDroit& c, std::ostream* os) { *os << c.nom; }

// The fixture gives each test its own base, read from the same set of files, so a case that
// deletes records or empties a table leaves the others untouched. Requests go in through Demander,
// and the effects are read in serveur, in the files and in the tables.
class DroitsCommandes : public essai_vie::BaseVie, public ::testing::WithParamInterface<CasDroit> {
 protected:
  // The checks here are EXPECT ones because ASSERT cannot be used in a constructor; Remplir is a
  // separate void function partly for that reason, and its failures are picked up through
  // HasFailure.
  DroitsCommandes() {
    InstallerReglagesBase(*planning);
    planning->Commandes.EnregistrerStructuresParDefaut(&CreerStructuresParDefaut);
    // Set before the base is opened, so that whatever the opening sends already has a receiver.
    // The destructor takes it back, since the server dies with the fixture.
    ContexteRequete().ServeurDonneesCourant = &serveur;
    // The first test makes the base new, fills it and keeps its files; the
    // others read those files again, which costs far less. Either way the
    // base is served as the program serves it: each change from then on
    // reaches its file and the clients at once.
    Gabarit& g = LeGabarit();
    // Empty means that no test of this process has managed to fill a base yet. A failed filling
    // leaves it empty, and the next test tries again.
    if (g.fichiers.empty()) {
      bool cree = false;
      EXPECT_TRUE(OuvrirOuCreerBase(Chemin("Droits.SMP"), cree));
      base->Controle().SetLireParametresAuVerrouillage(true);
      Remplir();
      // The records must be on disk before the folder is read: the template is made of the files,
      // not of the tables in memory.
      EXPECT_TRUE(EnregistrerLaBase());
      // An ASSERT that fails in Remplir leaves only Remplir, so the constructor goes on. This test
      // keeps a half-filled base from becoming the template of all the others.
      if (!::testing::Test::HasFailure()) {
        g.fichiers = essai_vie::LireDossier(dossier.Chemin());
        // Changes the copy held in memory only. The course files reach the folder through the
        // writing loop below, and the base knows them from the reading that follows.
        AjouterCours(g.fichiers);
        g.ids = ids;
      }
      // The courses come in with the files, as for every other test.
      application.fichier.Consultation = true;
      // The consultation flag is up for the closing alone. It must be down again before the base
      // is read and served, as the requests that follow are meant to change data.
      FermerBase();
      application.fichier.Consultation = false;
    }
    {
      // Written in binary so that no byte is translated. Each stream is a temporary closed at the
      // end of its statement, so every file is complete before the base is read.
      for (const auto& [nom, octets] : g.fichiers)
        std::ofstream(Chemin(nom), std::ios::binary | std::ios::trunc) << octets;
      EXPECT_TRUE(LireLaBase(Chemin("Droits.SMP")));
      base->Controle().SetLireParametresAuVerrouillage(true);
      // Only the test that filled the base ran Remplir; the others take the identifiers from the
      // template. The record numbers copied along belong to another reading and are replaced just
      // below.
      ids = g.ids;
      // Record numbers are the reading's own.
      auto* ressources = dynamic_cast<TModuleRessource*>(planning->Modules[GT_Ressources].get());
      // An identifier stays with its record through a save and a reading, while a record number
      // has to be asked again from the module each time.
      ids.numeroProfesseur = ressources->Numero(TIdentifiant(ids.professeur));
      ids.numeroSalle = ressources->Numero(TIdentifiant(ids.salle));
      ids.numeroCivilite = dynamic_cast<TModuleTable*>(planning->Modules[kGenreTableCivilite].get())
                               ->Numero(TIdentifiant(ids.civilite));
      ids.numeroSite = InstanceSites()->ModuleSites().Numero(TIdentifiant(ids.site));
    }
    // Forgets what the opening and the filling sent, so that a test starts from zero; the
    // consultation test relies on it when it expects envois to be 0 at its end.
    serveur.reponses.clear();
    serveur.envois = 0;
  }

  // The files of a filled base and the identifiers of its records, which only make sense together:
  // identifiers from one filling must not be used with the files of another.
  struct Gabarit {
    std::map<std::string, std::string> fichiers;  // by bare name
    Ids ids;
  };
  // One template for the whole process, made on first use. When only some tests are run, the first
  // of them does the filling, whichever it is.
  static Gabarit& LeGabarit() {
    static Gabarit gabarit;
    return gabarit;
  }
  // Runs before the members are destroyed, so the request context never points to a dead server.
  ~DroitsCommandes() override { ContexteRequete().ServeurDonneesCourant = nullptr; }

  // A few records of each table, made by the server itself.
  void Remplir() {
    // The order matters: a record must exist before another refers to it, so civilities and sites
    // come before the resources, the class before its partition, and the families before their
    // sub-families.
    TContextePlanning& c = *planning;
    auto module = [&c](std::size_t genre) { return dynamic_cast<TModuleTable*>(c.Modules[genre].get()); };
    // Reads the identifier of the module's current record. It has to be called right after the
    // creation or the search that placed the module there, before anything else moves it.
    auto id = [](TModuleTable* m) { return m->IdentifiantCourant().Valeur; };
    auto* civilites = dynamic_cast<TModuleCivilite*>(module(kGenreTableCivilite));
    ASSERT_TRUE(civilites->CreerCivilite("Dr"));
    ids.civilite = id(civilites);
    auto* ponderations = dynamic_cast<TModulePonderation*>(module(kGenreTablePonderation));
    // 150 differs from the 200, 210 and 220 that the weighting cases send, so each of those
    // requests brings a new value.
    ASSERT_TRUE(ponderations->CreerPonderation(150));
    ids.ponderation = id(ponderations);
    auto* statuts = dynamic_cast<TModuleStatut*>(module(kGenreTableStatut));
    ASSERT_TRUE(statuts->CreerStatut("Titulaire", 100, 18, 0));
    ids.statut = id(statuts);
    auto* typologies = dynamic_cast<TModuleTypologieCours*>(module(kGenreTableTypologieCours));
    ASSERT_TRUE(typologies->CreerTypologieCours("CM", 0));
    ids.typologie = id(typologies);
    auto* feries = dynamic_cast<TModuleJourFerie*>(module(kGenreTableJourFerie));
    // Far enough from the first date for the cases to use the days around it, from ferie - 1 to
    // ferie + 5, without leaving the start of the base.
    ids.ferie = c.Parametres.PremiereDate + 10;
    ASSERT_TRUE(feries->AjouterJourFerie(ids.ferie));
    // The new holiday is looked up by its start date instead of being taken as the current record.
    // The lambda returns false for each record, found or not, and the check that follows makes
    // sure that one matched.
    feries->Parcourir([&] {
      if (feries->ArticleCourant().Debut == ids.ferie) ids.jourFerie = id(feries);
      return false;
    });
    ASSERT_NE(ids.jourFerie, 0);
    auto* modalites = dynamic_cast<TModuleModaliteAdmission*>(module(kGenreTableModaliteAdmission));
    ASSERT_TRUE(modalites->CreerModaliteAdmission("Concours"));
    ids.modalite = id(modalites);
    auto* pays = dynamic_cast<TModulePays*>(module(kGenreTablePays));
    ASSERT_TRUE(pays->CreerPays("France", "Francaise", "FR"));
    ids.pays = id(pays);
    auto* lieux = dynamic_cast<TModuleLieu*>(module(kGenreTableLieu));
    ASSERT_TRUE(lieux->CreerLieu("Paris"));
    ids.lieu = id(lieux);
    TSites* sites = InstanceSites();
    // The sites and the travel times are reached through the TSites object, which holds both
    // modules, and not through the list of modules as the other tables are.
    ASSERT_TRUE(sites && sites->ModuleSites().CreerSite("Nord", 0xFF0000));
    ids.site = id(&sites->ModuleSites());
    ids.serieSite = sites->ModuleSites().IdentifiantSite(sites->ModuleSites().NumeroCourant()).Valeur;
    ids.serieSitePrincipal = sites->IdentSite(sites->SiteParDefaut(0)).Valeur;
    // No travel time is created here by hand: the table is expected to hold some once the new site
    // exists beside the default one, and the travel cases need at least one.
    ASSERT_NE(XiNombreArticles(sites->TableTrajets()), 0u);
    {
      // The block limits the life of garde to the move to the first travel time and the reading of
      // its identifier.
      TModuleTable& trajets = sites->ModuleTrajets();
      TPositionSauvee garde(trajets.Table());
      ASSERT_TRUE(XiAccederAuPremier(trajets.Table(), 2));
      ids.trajet = id(&trajets);
    }

    auto* ressources = dynamic_cast<TModuleRessource*>(module(GT_Ressources));
    // CreerRessource gives back a record number, with 0 for a failure, which the common check
    // after the four creations relies on.
    const TNumeroArticle prof = ressources->CreerRessource(GR_Professeur, "DUP", "Dupont", "");
    const TNumeroArticle classe = ressources->CreerRessource(GR_Classe, "6A", "6A", "");
    const TNumeroArticle groupe = ressources->CreerRessource(GR_Groupe, "G", "G", "");
    const TNumeroArticle salle = ressources->CreerRessource(GR_Salle, "S1", "S1", "");
    ASSERT_TRUE(prof.Valeur && classe.Valeur && groupe.Valeur && salle.Valeur);
    ids.numeroProfesseur = prof;
    ids.numeroSalle = salle;
    ids.numeroCivilite = civilites->Numero(TIdentifiant(ids.civilite));
    ids.numeroSite = sites->ModuleSites().Numero(TIdentifiant(ids.site));
    // The Modifier...Courante methods act on the current resource, hence the move before each.
    // These two links, the teacher's civility and the room's site, are what the deletion tests
    // further down look at.
    ASSERT_TRUE(ressources->AllerARessource(prof) && ressources->ModifierCiviliteRessourceCourante(ids.numeroCivilite));
    ASSERT_TRUE(ressources->AllerARessource(salle) && ressources->ModifierSiteRessourceCourante(ids.numeroSite));
    ids.professeur = ressources->Identifiant(prof).Valeur;
    ids.classe = ressources->Identifiant(classe).Valeur;
    ids.groupe = ressources->Identifiant(groupe).Valeur;
    ids.salle = ressources->Identifiant(salle).Valeur;
    auto* partitions = dynamic_cast<TModulePartition*>(module(kGenreTablePartition));
    // Attached to the class, and the only partition of the base: the partition deletion test
    // expects an empty table once it is gone.
    const TNumeroArticle langues = partitions->CreerPartition("Langues", classe);
    ASSERT_NE(langues.Valeur, 0u);
    ids.partition = partitions->Identifiant(langues).Valeur;
    // A part of the partition: made outside it, then copied into it.
    ASSERT_NE(ressources->CreerRessource(GR_PartieNommee, "A1", "A1", "").Valeur, 0u);
    // Copies the part just created, which is still the current resource, into the partition just
    // made. The original stays outside it, so deleting the partition takes away one resource and
    // not two.
    ASSERT_NE(ressources->DupliquerRessourceCourante(partitions->DernierIdentifiant()).Valeur, 0u);
    auto* relations = dynamic_cast<TModuleRelationRessource*>(module(kGenreTableRelationRessource));
    // The relation between the group and the class serves the relation cases, and the test where
    // it must outlive the deletion of the group's other relation.
    ASSERT_NE(relations->CreerRelationRessource(groupe, classe).Valeur, 0u);
    ids.relation = id(relations);

    auto* familles = dynamic_cast<TModuleFamille*>(module(kGenreTableFamille));
    ASSERT_TRUE(familles->CreerFamille(GF_Professeurs, "Corps"));
    // The creation alone is not taken to leave the module on the family: the search places it
    // there before its number and identifier are read.
    ASSERT_TRUE(familles->ChercherFamille(GF_Professeurs, "Corps"));
    const TNumeroArticle corps = familles->NumeroCourant();
    ids.familleProfs = id(familles);
    // A second family, of another kind. Its sub-family asks for a right other than the teachers'
    // one, which shows that the right goes by the kind of the family and not by the table.
    ASSERT_TRUE(familles->CreerFamille(GF_Classes, "Niveau"));
    ASSERT_TRUE(familles->ChercherFamille(GF_Classes, "Niveau"));
    const TNumeroArticle niveau = familles->NumeroCourant();
    auto* sousFamilles = dynamic_cast<TModuleSousFamille*>(module(kGenreTableSousFamille));
    ASSERT_TRUE(sousFamilles->CreerSousFamille("Certifie", corps));
    ids.sousFamille = id(sousFamilles);
    ASSERT_TRUE(sousFamilles->CreerSousFamille("Seconde", niveau));
    ids.sousFamilleClasses = id(sousFamilles);
    // Read from the base rather than assumed, so that the case which flips this setting still
    // makes a change if the default is not the same one day.
    ids.apportAnnuel = c.Parametres.ApportProfesseurAnnuel;

    auto* memos = dynamic_cast<TModuleMemoCours*>(module(kGenreTableMemoCours));
    ASSERT_TRUE(memos->CreerMemoCours("note"));
    ids.memo = memos->ArticleCourant().IdentifiantMemo;
    auto* matieres = dynamic_cast<TModuleMatiere*>(module(kGenreTableMatiere));
    ASSERT_TRUE(matieres->CreerMatiere("MA", "Maths"));
    ids.matiere = id(matieres);
    serveur.reponses.clear();
  }

  // The courses, laid in their files: a father placed in weeks 1 to 5
  // (kCours.pere) with its child (kCours.fils, weeks 1 and 2, their link
  // 8), a child not linked yet (kCours.fils2) and an independent course
  // (kCours.seul); the teacher in the father (relation 16), in the child
  // (32) and in the independent course for weeks 1 and 2 (48).
  void AjouterCours(std::map<std::string, std::string>& fichiers) const {
    // Overwrites four bytes in place, lowest first; the record must already have its full size,
    // since replace is meant here to keep its length.
    auto entier = [](std::string& f, std::size_t decalage, std::int32_t v) {
      std::uint8_t b[4];
      EcrirePetitBoutiste<std::int32_t>(b, v);
      f.replace(decalage, 4, reinterpret_cast<const char*>(b), 4);
    };
    // A set of weeks takes seven bytes, copied as they are in memory.
    auto semaines = [](std::string& f, std::size_t decalage, const TypeDomaineHebdomadaire& s) {
      f.replace(decalage, 7, reinterpret_cast<const char*>(s.Octets), 7);
    };
    // The two sets used by all the records: weeks 1 to 5, and weeks 1 and 2. The child's weeks lie
    // within those of its father.
    const TypeDomaineHebdomadaire s15 = TypeDomaineHebdomadaire::De({1, 2, 3, 4, 5}),
                                  s12 = TypeDomaineHebdomadaire::De({1, 2});
    // Builds one course record: kinship in byte 0, state in byte 1, the given weeks in bytes 2 to
    // 8, weeks 1 to 5 in bytes 9 to 15, then the duration and the number of sessions. Everything
    // else stays at zero.
    auto cours = [&](std::uint8_t parente, std::uint8_t etat, const TypeDomaineHebdomadaire& domaine) {
      std::string f(std::size_t(kTailleFormeCours), '\0');
      f[0] = char(parente);
      f[1] = char(etat);
      semaines(f, 2, domaine);
      semaines(f, 9, s15);
      f[21] = 1;  // one hour
      f[23] = 1;  // one session
      return f;
    };
    // Builds one relation record: the resource in bytes 0 to 3, the course in bytes 4 to 7 and the
    // weeks in bytes 8 to 14, both references being identifiers and not record numbers.
    auto relation = [&](std::int32_t ressource, std::int32_t c, const TypeDomaineHebdomadaire& s) {
      std::string f(std::size_t(kTailleFormeRelationCours), '\0');
      entier(f, 0, ressource);
      entier(f, 4, c);
      semaines(f, 8, s);
      return f;
    };
    // Each of the three files opens with one record filled with FF, so that the first real record
    // takes the second place and its identifier is not 0.
    const std::string libreCours(std::size_t(kTailleFormeCours), '\xFF'),
        libreRelation(std::size_t(kTailleFormeRelationCours), '\xFF'),
        libreParente(std::size_t(kTailleFormeRelationParenteCours), '\xFF');
    // Father, linked child, unlinked child, independent course: this order gives them the
    // identifiers 102, 204, 306 and 408 of kCours.
    fichiers["Droits.CRS"] = libreCours + cours(kCoursPere, kEtatPose, s15) + cours(kCoursFils, kEtatPose, s12) +
                             cours(kCoursFils, kEtatAPoser, s15) + cours(kCoursSimple, kEtatAPoser, s15);
    // In order, relations 16, 32 and 48. The teacher's identifier comes from Remplir, so this
    // function must run after it.
    fichiers["Droits.RLC"] = libreRelation + relation(ids.professeur, kCours.pere, s15) +
                             relation(ids.professeur, kCours.fils, s12) + relation(ids.professeur, kCours.seul, s12);
    // A link is two identifiers, the father's then the child's. The second child is left out on
    // purpose: the FamilleCoursCreer case makes that link.
    std::string lien(std::size_t(kTailleFormeRelationParenteCours), '\0');
    entier(lien, 0, kCours.pere);
    entier(lien, 4, kCours.fils);
    fichiers["Droits.RPC"] = libreParente + lien;
  }

  // One request as that requester; its answer.
  OctetsV Demander(const char* qui, std::uint32_t code, const Requete& r) {
    // The requester is chosen by its code, and the rights last given to the modification group
    // stay in force from one request to the next until Droits is called again.
    requerants.code = qui;
    const std::size_t avant = serveur.reponses.size();
    execution.ServeurDonneesExecuterRequete(7, code, r.valeur, r.parametres.data(),
                                            std::uint32_t(r.parametres.size()));
    EXPECT_EQ(serveur.reponses.size(), avant + 1) << "one answer per request";
    // Whether refused or served, a request must leave no command code behind it, or the next one
    // would start with the list of running commands not empty.
    EXPECT_EQ(NombreCodesCommandeEnCours(), 0u);
    // Without an answer the result is empty; the callers test for that before they read the first
    // byte.
    return serveur.reponses.size() > avant ? serveur.reponses.back() : OctetsV{};
  }

  // Refused: False, the files and the tables' memory as they were, nothing
  // sent, no work begun.
  void VerifierRefus(const char* qui, const CasDroit& c) {
    // Names the requester in any failure message, as this check runs twice in each case.
    SCOPED_TRACE(qui);
    // Closes any work still open before the files are read, so that the later check of the session
    // speaks of this request alone.
    base->Session().Terminer();
    const auto fichiers = essai_vie::LireDossier(dossier.Chemin());
    const std::size_t envois = serveur.envois;
    const Requete r = c.requete(ids);
    const OctetsV reponse = Demander(qui, c.code, r);
    // A failure here leaves this function only; the test goes on with its next requester.
    ASSERT_FALSE(reponse.empty());
    // The consultation user is stopped before any table is asked.
    if (c.liste && std::string_view(qui) != "CON") {
      // The byte 1 followed by the parameters unchanged. For a list of one record that makes nine
      // bytes: 1, the count on four bytes, then the identifier on four. This holds because the
      // parameters of such a case are nothing but the list.
      OctetsV attendue{1};
      attendue.insert(attendue.end(), r.parametres.begin(), r.parametres.end());
      EXPECT_EQ(reponse, attendue) << "the records refused are answered as still there";
    } else {
      EXPECT_EQ(reponse[0], 0);
    }
    EXPECT_EQ(serveur.envois, envois) << "nothing sent";
    EXPECT_FALSE(base->Session().EstActive()) << "no change begun";
    // Compares names and contents of the whole folder, so a file added or removed by the request
    // shows as well as a changed one.
    EXPECT_EQ(essai_vie::LireDossier(dossier.Chemin()), fichiers) << "the files as they were";
  }

  // The members come after the base class is built, which execution needs, since it takes the
  // planning's commands at its construction.
  essai_droits::RequerantsEssai requerants;
  Serveur serveur;
  TExecutionRequete execution{planning->Commandes};
  Ids ids;
};

// Every right but those.
std::vector<std::size_t> Sauf(const std::vector<std::size_t>& retires) {
  std::vector<std::size_t> d;
  // Keeps every other right, so that a refusal points at the ones taken away. For a rule with two
  // rights both are removed together, and the refusal does not tell which of them was missed.
  for (std::size_t i : essai_droits::TousLesDroits())
    if (std::find(retires.begin(), retires.end(), i) == retires.end()) d.push_back(i);
  return d;
}

// One base serves the three requests of a case. The two refusals come first, since they must leave
// everything as it was, while the served request may delete the very record it names.
TEST_P(DroitsCommandes, RefuseSansLeDroitDeLaRegleServiAvecLui) {
  const CasDroit& c = GetParam();
  // An administrator's case has that mark as its only entry; it is never given to the group as a
  // right.
  const bool administrateur = c.droits.size() == 1 && c.droits[0] == kAdministrateur;
  VerifierRefus("CON", c);
  // For an administrator's command the group gets every right there is and must still be refused:
  // no sum of rights replaces the administrator.
  requerants.Droits(administrateur ? essai_droits::TousLesDroits() : Sauf(c.droits));
  VerifierRefus("MOD", c);
  // Served: the administrator, or the modification group holding only the
  // rule's rights.
  const char* servi = administrateur ? "ADM" : "MOD";
  // Replaces the wide set by the rule's rights alone, which shows that they are enough without any
  // other. An administrator's case skips it, as the requester is then another one.
  if (!administrateur) requerants.Droits(c.droits);
  base->Session().Terminer();
  const std::size_t envois = serveur.envois;
  // The request is built again from the same identifiers; they are still good because the refusals
  // changed nothing.
  const OctetsV reponse = Demander(servi, c.code, c.requete(ids));
  ASSERT_FALSE(reponse.empty());
  // Only the first byte is compared, as a creation or a list command may answer with more. The few
  // cases that expect 0 are commands that answer False even when they did their work, so there the
  // count of sends tells the difference.
  EXPECT_EQ(reponse[0], c.reponse) << servi;
  if (c.envoi) {
    EXPECT_GT(serveur.envois, envois) << "the change reaches the clients";
  }
}

// For the commands that need neither a record nor parameters, such as the defaults and the
// delete-all ones.
Requete Sans(const Ids&) { return {}; }

// The table behind the parameterised test, one row a command. In a code, the byte after 80 is the
// module and the last two bytes are the command: 0x80060201 is command 0201 of module 06, the
// civilities. Deletions can stand beside changes of the same record, since each row runs on its
// own base.
std::vector<CasDroit> Cas() {
  // The sets of rights that many rows share; a row whose rule is less common writes its own. A set
  // with two rights means that the rule asks for both, one for each side of a relation.
  const std::vector<std::size_t> ens{DF_ModifierEnseignants}, cours{DF_ModifierCours}, eleves{DF_ModifierEtudiants},
      salles{DF_ModifierSalles}, admin{kAdministrateur};
  using I = const Ids&;
  // Strings given a capacity are fixed fields, and the zero bytes after some of them bring the
  // next integer to a multiple of four: in SiteCreer, "Sud" takes 31 bytes, one zero makes 32, and
  // the colour follows. Renamings send the bare string instead. The new names and values differ
  // from those of Remplir, so that a served request really changes something.
  return {
      // civilities: right 17
      {"CiviliteDefauts", 0x80060000, ens, Sans, 1, false},
      {"CiviliteCreer", 0x80060100, ens, [](I) { return Requete{0, P().Chaine("Pr").o}; }},
      {"CiviliteModifier", 0x80060200, ens, [](I i) { return Requete{std::uint32_t(i.civilite), P().Chaine("Dx", 5).o}; }},
      {"CiviliteRenommer", 0x80060201, ens, [](I i) { return Requete{std::uint32_t(i.civilite), P().Chaine("Dy").o}; }},
      {"CiviliteSupprimer", 0x80060300, ens, [](I i) { return Requete{std::uint32_t(i.civilite), {}}; }},
      {"CiviliteSupprimerTout", 0x80060301, admin, Sans},
      // weightings: right 32
      {"PonderationCreer", 0x80070100, cours, [](I) { return Requete{0, P().Entier(200).o}; }},
      {"PonderationModifier", 0x80070200, cours, [](I i) { return Requete{std::uint32_t(i.ponderation), P().Entier(210).o}; }},
      {"PonderationValeur", 0x80070201, cours, [](I i) { return Requete{std::uint32_t(i.ponderation), P().Entier(220).o}; }},
      {"PonderationSupprimer", 0x80070300, cours, [](I i) { return Requete{std::uint32_t(i.ponderation), {}}; }},
      {"PonderationSupprimerTout", 0x80070301, admin, Sans},
      // public holidays: right 32
      {"FerieAjouter", 0x80090100, cours, [](I i) { return Requete{0, P().Reel(i.ferie + 1).o}; }},
      {"FeriesAjouter", 0x80090101, cours, [](I i) { return Requete{0, P().Reel(i.ferie + 3).Reel(i.ferie + 5).o}; }},
      {"FerieSupprimer", 0x80090300, cours, [](I i) { return Requete{std::uint32_t(i.jourFerie), {}}; }},
      {"FerieSupprimerUn", 0x80090301, cours, [](I i) { return Requete{0, P().Reel(i.ferie).o}; }},
      {"FeriesSupprimer", 0x80090302, cours, [](I i) { return Requete{0, P().Reel(i.ferie - 1).Reel(i.ferie + 1).o}; }},
      {"FeriesHorsDates", 0x80090500, cours, [](I i) { return Requete{0, P().Reel(i.ferie + 1).Reel(i.ferie + 2).o}; }},
      {"FeriesSupprimerTout", 0x80090501, admin, Sans},
      // course typologies: right 32
      {"TypologieCreer", 0x800d0100, cours, [](I) { return Requete{0, P().Octet(0, 8).Chaine("Atelier", 13).Octet(0, 2).Entier(2).Octet(0, 4).o}; }},
      {"TypologieModifier", 0x800d0200, cours, [](I i) { return Requete{std::uint32_t(i.typologie), P().Chaine("CX", 13).Octet(0, 2).Entier(0xFF).Entier(2).Octet(0, 4).o}; }},
      {"TypologieRenommer", 0x800d0201, cours, [](I i) { return Requete{std::uint32_t(i.typologie), P().Chaine("CY").o}; }},
      {"TypologieDuree", 0x800d0202, cours, [](I i) { return Requete{std::uint32_t(i.typologie), P().Entier(3).o}; }},
      {"TypologieStructure", 0x800d0203, cours, [](I i) { return Requete{std::uint32_t(i.typologie), P().Octet(1).o}; }},
      {"TypologieSupprimer", 0x800d0300, cours, [](I i) { return Requete{std::uint32_t(i.typologie), {}}; }},
      {"TypologieSupprimerTout", 0x800d0301, admin, Sans},
      // teacher statuses: right 17
      {"StatutCreer", 0x80250100, ens, [](I) { return Requete{0, P().Chaine("Vacataire", 30).Octet(0).Entier(50).Entier(10).Entier(0).o}; }},
      {"StatutRenommer", 0x80250201, ens, [](I i) { return Requete{std::uint32_t(i.statut), P().Chaine("Stagiaire").o}; }},
      {"StatutQuotite", 0x80250202, ens, [](I i) { return Requete{std::uint32_t(i.statut), P().Entier(90).o}; }},
      {"StatutDomaine", 0x80250208, ens, [](I i) { return Requete{std::uint32_t(i.statut), P().Octet(0x01, 7).o}; }},
      {"StatutSupprimer", 0x80250300, ens, [](I i) { return Requete{std::uint32_t(i.statut), {}}; }},
      {"StatutSupprimerTout", 0x80250301, admin, Sans},
      // admission modes, countries, places: right 26
      {"ModaliteCreer", 0x802e0100, eleves, [](I) { return Requete{0, P().Chaine("Dossier").o}; }},
      {"ModaliteRenommer", 0x802e0201, eleves, [](I i) { return Requete{std::uint32_t(i.modalite), P().Chaine("Examen").o}; }},
      {"ModaliteSupprimer", 0x802e0300, eleves, [](I i) { return Requete{std::uint32_t(i.modalite), {}}; }},
      {"ModaliteSupprimerTout", 0x802e0301, admin, Sans},
      {"PaysCreer", 0x80280100, eleves, [](I) { return Requete{0, P().Chaine("IT", 3).Chaine("Italie", 30).Chaine("Italienne", 30).o}; }},
      {"PaysRenommer", 0x80280202, eleves, [](I i) { return Requete{std::uint32_t(i.pays), P().Chaine("Gaule").o}; }},
      {"PaysSupprimer", 0x80280300, eleves, [](I i) { return Requete{std::uint32_t(i.pays), {}}; }},
      {"PaysSupprimerTout", 0x80280301, admin, Sans},
      {"LieuCreer", 0x80290001, eleves, [](I) { return Requete{0, P().Chaine("Lyon").o}; }},
      {"LieuRenommer", 0x80290200, eleves, [](I i) { return Requete{std::uint32_t(i.lieu), P().Chaine("Lutece").o}; }},
      {"LieuPays", 0x80290201, eleves, [](I i) { return Requete{std::uint32_t(i.lieu), P().Entier(i.pays).o}; }},
      {"LieuSupprimer", 0x80290300, eleves, [](I i) { return Requete{std::uint32_t(i.lieu), {}}; }},
      {"LieuSupprimerTout", 0x80290301, admin, Sans},
      // sites, travel times, site settings: right 29
      {"SiteCreer", 0x80300100, salles, [](I) { return Requete{0, P().Chaine("Sud", 30).Octet(0).Entier(0xFF).o}; }},
      {"SiteRenommer", 0x80300201, salles, [](I i) { return Requete{std::uint32_t(i.site), P().Chaine("Est").o}; }},
      {"SitesRenommer", 0x80300202, salles, [](I i) { return Requete{0, P().Chaine("Ouest", 30).Liste({i.site}).o}; }},
      {"SiteCouleur", 0x80300203, salles, [](I i) { return Requete{std::uint32_t(i.site), P().Entier(0x00FF00).o}; }},
      {"SitesCouleur", 0x80300204, salles, [](I i) { return Requete{0, P().Entier(0x0000FF).Liste({i.site}).o}; }},
      {"SiteSupprimer", 0x80300300, salles, [](I i) { return Requete{std::uint32_t(i.site), {}}; }},
      {"SitesSupprimer", 0x80300301, salles, [](I i) { return Requete{0, P().Liste({i.site}).o}; }},
      {"SitesSupprimerTout", 0x80300302, admin, Sans},
      {"TrajetDuree", 0x80310201, salles, [](I i) { return Requete{std::uint32_t(i.trajet), P().Entier(15).o}; }},
      {"TrajetsDuree", 0x80310202, salles, [](I i) { return Requete{0, P().Entier(20).Liste({i.trajet}).o}; }},
      {"TrajetSupprimer", 0x80310300, salles, [](I i) { return Requete{std::uint32_t(i.trajet), {}}; }},
      {"TrajetsSupprimer", 0x80310301, salles, [](I i) { return Requete{0, P().Liste({i.trajet}).o}; }},
      {"TrajetsSupprimerTout", 0x80310302, admin, Sans},
      {"SitesActivation", 0x80320201, salles, [](I) { return Requete{0, P().Octet(1).o}; }},
      {"SitesPositionPause", 0x80320205, salles, [](I) { return Requete{5, {}}; }},
      // families and sub-families: the modify right of the family's kind
      {"FamillesDefauts", 0x800b0000, {DF_ModifierMatieres}, Sans, 1, false},
      {"SousFamilleCreer", 0x800c0100, ens, [](I i) { return Requete{0, P().Entier(i.familleProfs).Chaine("Agrege", 13).Octet(0, 2).o}; }},
      {"SousFamilleRenommer", 0x800c0201, ens, [](I i) { return Requete{std::uint32_t(i.sousFamille), P().Chaine("Certif").o}; }},
      {"SousFamilleSupprimer", 0x800c0300, ens, [](I i) { return Requete{std::uint32_t(i.sousFamille), {}}; }},
      {"SousFamillesSupprimer", 0x800c0302, {DF_ModifierDiplomes}, [](I i) { return Requete{0, P().Liste({i.sousFamilleClasses}).o}; }, 1, true, true},
      {"SousFamillesSupprimerTout", 0x800c0301, admin, Sans},
      // partitions: create 21, rename 23, delete 22
      {"PartitionCreer", 0x80120100, {DF_CreerTDEtOptions}, [](I i) { return Requete{0, P().Chaine("Options", 30).Octet(0).Entier(i.classe).o}; }},
      {"PartitionDupliquer", 0x80120101, {DF_CreerTDEtOptions}, [](I i) { return Requete{std::uint32_t(i.partition), P().Entier(i.classe).o}; }},
      {"PartitionRenommer", 0x80120201, {DF_ModifierTDEtOptions}, [](I i) { return Requete{std::uint32_t(i.partition), P().Chaine("LV").o}; }},
      {"PartitionSupprimer", 0x80120300, {DF_SupprimerTDEtOptions}, [](I i) { return Requete{std::uint32_t(i.partition), {}}; }},
      {"PartitionsSupprimerTout", 0x80120301, admin, Sans},
      // relations between resources: the modify right of each side's genre
      {"RelationCreer", 0x80140100, {DF_ModifierEnseignants, DF_ModifierSalles}, [](I i) { return Requete{0, P().Entier(i.groupe).Entier(i.salle).Entier(0).o}; }},
      {"RelationSupprimer", 0x80140300, {DF_ModifierEnseignants, DF_ModifierDiplomes}, [](I i) { return Requete{std::uint32_t(i.relation), {}}; }},
      {"RelationsEntreSupprimer", 0x80140302, {DF_ModifierEnseignants, DF_ModifierDiplomes}, [](I i) { return Requete{0, P().Entier(i.groupe).Entier(i.classe).o}; }},
      // Answered False whatever it deleted.
      {"RelationsDeRessourceSupprimer", 0x80140303, {DF_ModifierEnseignants, DF_ModifierDiplomes},
       [](I i) { return Requete{std::uint32_t(i.groupe), P().Octet(0).o}; }, 0, true},
      {"RelationsNoms", 0x80140201, {DF_ModifierEnseignants}, [](I i) { return Requete{std::uint32_t(i.groupe), {}}; }},
      {"RelationsSupprimerTout", 0x80140301, admin, Sans},
      {"RelationsDefauts", 0x80140000, admin, Sans, 1, false},
      // the resources of the courses: right 32, removing all of them an administrator
      {"RelationsCoursDefauts", 0x801a0000, cours, Sans, 1, false},
      {"RessourceCoursAjouter", 0x801a0100, cours, [](I i) { return Requete{0, P().Entier(kCours.seul).Entier(i.classe).Octet(0x3E).Octet(0, 6).o}; }},
      // Answered False whatever it copied.
      {"RessourcesCoursDupliquer", 0x801a0102, cours, [](I) { return Requete{0, P().Entier(kCours.pere).Entier(kCours.seul).Octet(0x3E).Octet(0, 6).Octet(0).o}; }, 0, true},
      {"PresenceRessourceCoursModifier", 0x801a0200, cours, [](I) { return Requete{std::uint32_t(kCours.relationSeul), P().Octet(0x02).Octet(0, 6).o}; }},
      {"RelationCoursRetirer", 0x801a0300, cours, [](I) { return Requete{std::uint32_t(kCours.relationPere), P().Octet(1).o}; }},
      {"RelationsCoursToutesRetirer", 0x801a0301, admin, Sans},
      {"RelationsDUnCoursRetirer", 0x801a0302, cours, [](I) { return Requete{std::uint32_t(kCours.seul), P().Octet(0).o}; }},
      {"PresenceRessourceCoursAjouter", 0x801a0400, cours, [](I i) { return Requete{0, P().Entier(kCours.seul).Entier(i.professeur).Octet(0x3E).Octet(0, 6).Octet(0x08).Octet(0, 6).o}; }},
      // Answered False whatever it removed.
      {"RessourceCoursRetirer", 0x801a0500, cours, [](I i) { return Requete{0, P().Entier(kCours.seul).Entier(i.professeur).o}; }, 0, true},
      // father and child courses: right 32, removing every link an administrator
      {"FamillesCoursDefauts", 0x801b0000, cours, Sans, 1, false},
      {"FamilleCoursCreer", 0x801b0100, cours, [](I) { return Requete{0, P().Entier(kCours.pere).Entier(kCours.fils2).o}; }},
      {"FamilleCoursSupprimer", 0x801b0300, cours, [](I) { return Requete{std::uint32_t(kCours.lien), {}}; }},
      {"FamillesCoursToutesSupprimer", 0x801b0301, admin, Sans},
      {"FamillesDUnCoursSupprimer", 0x801b0303, cours, [](I) { return Requete{std::uint32_t(kCours.pere), {}}; }},
      // courses: their default command creates nothing; memos: right 32
      {"CoursDefauts", 0x80190000, {DF_CreerCours}, Sans, 1, false},
      {"MemosDefauts", 0x80270000, cours, Sans, 1, false},
      {"MemoCreer", 0x80270001, cours, [](I) { return Requete{0, P().Chaine("rappel").o}; }},
      {"MemoModifier", 0x80270002, cours, [](I i) { return Requete{i.memo, P().Chaine("autre").o}; }},
      {"MemoSupprimer", 0x80270003, cours, [](I i) { return Requete{i.memo, {}}; }},
      // subjects: create 12, modify 14, delete 13, delete-all an administrator
      {"MatieresDefauts", 0x800e0000, {DF_CreerMatieres}, Sans, 1, false},
      {"MatiereCreer", 0x800e0100, {DF_CreerMatieres}, [](I) { return Requete{0, P().Chaine("PH", 16).Chaine("Physique", 30).Octet(0).o}; }},
      {"MatiereLibelle", 0x800e0202, {DF_ModifierMatieres}, [](I i) { return Requete{std::uint32_t(i.matiere), P().Chaine("Algebre").o}; }},
      {"MatiereSupprimer", 0x800e0300, {DF_SupprimerMatieres}, [](I i) { return Requete{std::uint32_t(i.matiere), {}}; }},
      {"MatieresSupprimerTout", 0x800e0301, admin, Sans},
      // base-wide settings, placement side: right 32
      {"VerrouillageSemaines", 0x80010001, cours, [](I) { return Requete{0, P().Octet(0x06).Octet(0, 6).o}; }},
      {"EspacementClasse", 0x80010301, cours, [](I) { return Requete{2, {}}; }},
      {"EspacementProfesseur", 0x80010302, cours, [](I) { return Requete{3, {}}; }},
      {"RegroupementDP", 0x80010304, cours, [](I) { return Requete{0, P().Octet(1).o}; }},
      {"DemiPensionActivation", 0x80030000, cours, [](I) { return Requete{0, P().Octet(1).o}; }},
      {"DemiPensionDuree", 0x80030003, cours, [](I) { return Requete{7, {}}; }},
      {"LibelleHeure", 0x80040000, cours, [](I) { return Requete{0, P().Octet(0).Octet(0, 3).Entier(1).Chaine("8h").o}; }},
      {"LibelleHeureVisible", 0x80040001, cours, [](I) { return Requete{0, P().Octet(0).Octet(0, 3).Entier(1).Octet(1).o}; }},
      // the rest of the settings: an administrator
      {"PremiereDate", 0x80010000, admin, [](I) { return Requete{0, P().Reel(46000).o}; }},
      {"NomEtablissement", 0x80010002, admin, [](I) { return Requete{0, P().Chaine("Lycee").o}; }},
      {"ApportAnnuel", 0x80010200, admin, [](I i) { return Requete{0, P().Octet(i.apportAnnuel ? 0 : 1).o}; }},
      {"PlaceDemiJournee", 0x80010300, admin, [](I) { return Requete{4, {}}; }},
      {"GestionParEleves", 0x80010500, admin, [](I) { return Requete{0, P().Octet(1).o}; }},
      {"ActivationCFA", 0x80010E00, admin, [](I) { return Requete{0, P().Octet(1).o}; }},
      {"JourneauxConserves", 0x80010900, admin, [](I) { return Requete{0, P().Entier(7).o}; }},
      {"JoursOuvres", 0x80020000, admin, [](I) { return Requete{0, P().Octet(0x3E).o}; }},
      {"StructuresParDefaut", 0x80000000, admin, Sans, 1, false},
  };
}

// Runs the test once for each row and names it after the row, which lets a single command be
// picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Commandes, DroitsCommandes, ::testing::ValuesIn(Cas()),
                         [](const auto& info) { return std::string(info.param.nom); });

// Shares the base and the helpers of the fixture above for tests that take no case. They are
// written with TEST_F and must not call GetParam, which has no value outside a parameterised test.
class DroitsDeLaBase : public DroitsCommandes {
 protected:
  // Asks the table file itself for its number of records, which the tests compare before and after
  // a request.
  std::uint32_t Articles(std::size_t genre) { return XiNombreArticles(planning->TablesXi[genre]); }
};

// What a granted command runs for its own needs is not checked again: the
// deletion of a partition with its parts, by a requester holding the
// partitions' deletion right alone (each part's own deletion asks that
// same right).
TEST_F(DroitsDeLaBase, LaSuppressionDUnePartitionEmporteSesPartiesAvecLeSeulDroitDeLaTable) {
  // Counted before the request, since the table also holds the teacher, the class, the group, the
  // room and the part left outside the partition.
  const std::uint32_t ressources = Articles(GT_Ressources);
  requerants.Droits({DF_SupprimerTDEtOptions});
  // The whole answer is compared, not just its first byte: a deletion that succeeds answers with
  // the single byte 1.
  EXPECT_EQ(Demander("MOD", 0x80120300, {std::uint32_t(ids.partition), {}}), OctetsV{1});
  EXPECT_EQ(Articles(kGenreTablePartition), 0u);
  EXPECT_EQ(Articles(GT_Ressources), ressources - 1) << "the part went with its partition";
}

// The civility of a teacher: deleting it, with the civilities' right alone,
// gives the teacher the blank civility through the resources' own command.
TEST_F(DroitsDeLaBase, LaSuppressionDUneCiviliteTenueParUnProfesseurAboutitAvecLeSeulDroitDeLaTable) {
  auto* ressources = dynamic_cast<TModuleRessource*>(planning->Modules[GT_Ressources].get());
  auto* civilites = dynamic_cast<TModuleCivilite*>(planning->Modules[kGenreTableCivilite].get());
  TNumeroArticle vide;  // the blank civility
  // The blank civility is known by its empty name. The number stays 0 when there is none, which
  // the check after the walk catches.
  civilites->Parcourir([&] {
    if (civilites->ArticleCourant().Nom.Vue().empty()) vide = civilites->NumeroCourant();
    return false;
  });
  ASSERT_NE(vide.Valeur, 0u);
  requerants.Droits({DF_ModifierEnseignants});
  EXPECT_EQ(Demander("MOD", 0x80060300, {std::uint32_t(ids.civilite), {}}), OctetsV{1});
  // Looking up an identifier that no longer exists gives the number 0.
  EXPECT_FALSE(civilites->Numero(TIdentifiant(ids.civilite)).Valeur) << "the civility went";
  ASSERT_TRUE(ressources->AllerARessource(ids.numeroProfesseur));
  // The teacher's record holds the civility's record number, not its identifier, hence the
  // comparison with the number found by the walk.
  EXPECT_EQ(ressources->ArticleCourant().Civilite, vide.Valeur);
}

// The site of a room: deleting it, with the rooms' right alone, gives the
// room the default site.
TEST_F(DroitsDeLaBase, LaSuppressionDUnSiteTenuParUneSalleAboutitAvecLeSeulDroitDeLaTable) {
  auto* ressources = dynamic_cast<TModuleRessource*>(planning->Modules[GT_Ressources].get());
  TSites* sites = InstanceSites();
  const TNumeroArticle parDefaut = sites->SiteParDefaut(2);
  // The room must start on a site other than the default one; otherwise the last check would pass
  // without the deletion having moved it.
  ASSERT_NE(parDefaut, ids.numeroSite);
  requerants.Droits({DF_ModifierSalles});
  EXPECT_EQ(Demander("MOD", 0x80300300, {std::uint32_t(ids.site), {}}), OctetsV{1});
  EXPECT_FALSE(sites->ModuleSites().Numero(TIdentifiant(ids.site)).Valeur) << "the site went";
  ASSERT_TRUE(ressources->AllerARessource(ids.numeroSalle));
  // As with the civility, the resource stores the record number of its site.
  EXPECT_EQ(ressources->ArticleCourant().Site, parDefaut.Valeur);
}

// The relations of a resource deleted at a client's request: those whose
// other side the requester may not modify stay.
TEST_F(DroitsDeLaBase, LesRelationsDUneRessourceGardentCellesDontLAutreCoteEstRefuse) {
  auto* ressources = dynamic_cast<TModuleRessource*>(planning->Modules[GT_Ressources].get());
  auto* relations = dynamic_cast<TModuleRelationRessource*>(planning->Modules[kGenreTableRelationRessource].get());
  const TNumeroArticle groupe = ressources->Numero(TIdentifiant(ids.groupe));
  const TNumeroArticle classe = ressources->Numero(TIdentifiant(ids.classe));
  // Made by the server directly, so no right is asked. The group now has two relations, one with
  // the room and one with the class.
  ASSERT_NE(relations->CreerRelationRessource(groupe, ids.numeroSalle).Valeur, 0u);
  ASSERT_TRUE(relations->RessourcesEnRelation(groupe, classe));
  // Enough for the group and for the room, but without DF_ModifierDiplomes, which the relation
  // cases ask for when the class is the other side.
  requerants.Droits({DF_ModifierEnseignants, DF_ModifierSalles});
  // The answer is not looked at: this command answers False whatever it deleted, so only the
  // relations themselves show the result.
  Demander("MOD", 0x80140303, {std::uint32_t(ids.groupe), OctetsV{0}});
  EXPECT_FALSE(relations->RessourcesEnRelation(groupe, ids.numeroSalle)) << "the room's relation went";
  EXPECT_TRUE(relations->RessourcesEnRelation(groupe, classe)) << "the class's stayed";
}

// A consultation user's request of any installed module is refused before
// any executor runs, and so is that of a group without any right to change
// data: nothing is written, nothing is sent.
TEST_F(DroitsDeLaBase, UnUtilisateurDeConsultationNeChangeAucunModule) {
  // Starts with the default structures' command, then takes operation 0 of each module number,
  // whether or not a table stands behind it.
  std::vector<std::uint32_t> codes{0x80000000};
  for (std::uint8_t module = 1; module <= kDernierModuleCommande; ++module) codes.push_back(CodeCommande(module, 0));
  // Adds each command that the tables describe, so a command added to a table later is covered
  // here without touching the test. Modules that are not tables are skipped by the cast, and a
  // code met twice is merely asked twice.
  for (const auto& m : planning->Modules)
    if (auto* t = dynamic_cast<TModuleTable*>(m.get()))
      for (const TLigneCommande& l : t->Description().Commandes) codes.push_back(t->Code(l.Operation));
  // Commands of the settings, added by hand because the walk through the tables' descriptions is
  // not counted on to give them.
  for (std::uint32_t code : {0x80010000u, 0x80010001u, 0x80010002u, 0x80020000u, 0x80030000u, 0x80040000u,
                             0x80320201u})
    codes.push_back(code);
  const auto fichiers = essai_vie::LireDossier(dossier.Chemin());
  base->Session().Terminer();
  // Sixty-four bytes of value 1; with braces this would be two bytes. The same filler goes with
  // every code, as the refusal must come before the parameters matter.
  const OctetsV parametres(64, 1);
  for (std::uint32_t code : codes) {
    SCOPED_TRACE(code);
    // The full answer is the single byte 0, for the list commands too: a consultation user does
    // not get the list sent back.
    EXPECT_EQ(Demander("CON", code, {1, parametres}), OctetsV{0});
  }
  // So is a modification group whose rights were all taken away.
  requerants.Droits({});
  // One code of each sort: a table's creation, an administrator's setting, the default structures
  // and a deletion aimed at the real partition. The parameters are the string "Dx" with its length
  // byte.
  for (std::uint32_t code : {0x80060100u, 0x80010002u, 0x80000000u, 0x80120300u})
    EXPECT_EQ(Demander("MOD", code, {std::uint32_t(ids.partition), OctetsV{2, 'D', 'x'}}), OctetsV{0});
  // Covers all the requests above at once, as the counter was set to zero when the fixture was
  // built.
  EXPECT_EQ(serveur.envois, 0u);
  EXPECT_FALSE(base->Session().EstActive());
  EXPECT_EQ(essai_vie::LireDossier(dossier.Chemin()), fichiers);
}

// The server's own changes are no client's: a new base gets its default
// records, and a base read gets those its files lack, whoever the session
// names.
TEST_F(DroitsDeLaBase, LesTraitementsDuServeurNeDemandentAucunDroit) {
  // Left in place to the end of the test, so both the creation and the reading below run under a
  // requester who may change nothing.
  requerants.code = "CON";
  application.fichier.Consultation = true;
  FermerBase();
  application.fichier.Consultation = false;
  bool cree = false;
  ASSERT_TRUE(OuvrirOuCreerBase(Chemin("Nouvelle.SMP"), cree));
  // Makes sure that the base was really made new; an existing one would already hold records and
  // prove nothing about the defaults.
  ASSERT_TRUE(cree);
  // These tables must have got records from the creation alone, since Remplir did not run on this
  // base.
  for (std::size_t genre : {std::size_t(kGenreTableCivilite), std::size_t(kGenreTablePonderation),
                            std::size_t(kGenreTableTypologieCours), std::size_t(kGenreTableStatut),
                            std::size_t(kGenreTableSites)})
    EXPECT_GT(Articles(genre), 0u) << genre;
  // The civilities' file emptied: reading the base makes the defaults again.
  const std::uint32_t civilites = Articles(kGenreTableCivilite);
  // Puts the new base on disk, so that closing it leaves files which can be altered and then read.
  ASSERT_TRUE(EnregistrerLaBase());
  application.fichier.Consultation = true;
  FermerBase();
  application.fichier.Consultation = false;
  // Done between the closing and the reading, when no open table holds the file. What is left is
  // one record filled with FF, the same opening record as in the course files, and no civility.
  std::ofstream(Chemin("Nouvelle.CIV"), std::ios::binary | std::ios::trunc)
      << std::string(std::size_t(kTailleFormeCivilite), '\xFF');
  ASSERT_TRUE(LireLaBase(Chemin("Nouvelle.SMP")));
  // The same number as in the new base: the defaults came back once each, neither missing nor
  // doubled.
  EXPECT_EQ(Articles(kGenreTableCivilite), civilites);
}

}  // namespace
