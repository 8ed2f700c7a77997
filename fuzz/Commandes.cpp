// Client requests that change a planning base: each input is a short run of
// modification commands sent through the dispatcher as client 7 would send
// them (the input's layout is in Commandes.h), against a small base of real
// records (resources of every genre, a class with partitions and parts, a
// group, students and their memberships, links, a course with its
// resources, families, reference records). Every input starts from the same
// base: read again from the files written once whenever the previous input
// left the tables, the files or the clients otherwise than it found them,
// so that an input found replays alone.
// After each request: exactly one answer, no command left on the stack, no
// change sent to the clients when the answer is a refusal; for the
// consultation user, a refusal, and the tables and files as they were;
// after an input that changed the tables, every order of every table holds
// every record, and the base read again from the files the input left
// holds the same records, by identifier.
// To write seeds by hand: VR_FUZZ_CODES=1 lists the codes by index and the
// fixture's identifiers; VR_FUZZ_SUIVRE=1 prints each request with the
// first byte of its answer.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "Commandes.h"
#include "Commun.h"
#include "database/ModulesDatabase.h"
#include "database/TableXi.h"
#include "database/translation/ChangementDeLangue.h"
#include "kernel/coding/Codage.h"
#include "kernel/objects/Modules.h"
#include "kernel/system/Dialogues.h"
#include "network/sessions/ContexteRequete.h"
#include "network/ModulesNetwork.h"
#include "network/sessions/PileCommandes.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetGlobales.h"
#include "network/users/BaseUtilisateurs.h"
#include "network/users/FormesUtilisateurs.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/ExecutionRequete.h"
#include "planning/base/TablesBase.h"
#include "planning/base/VieBase.h"
#include "planning/tables/Civilite.h"
#include "planning/tables/Cours.h"
#include "planning/tables/Cursus.h"
#include "planning/tables/DisponibiliteCours.h"
#include "planning/tables/DisponibiliteRessource.h"
#include "planning/tables/Eleve.h"
#include "planning/tables/Famille.h"
#include "planning/tables/JourFerie.h"
#include "planning/tables/LiensPartie.h"
#include "planning/tables/Lieu.h"
#include "planning/tables/ModaliteAdmission.h"
#include "planning/tables/Module.h"
#include "planning/tables/ModuleTable.h"
#include "planning/entities/ModulesPlanningEntites.h"
#include "planning/tables/Partition.h"
#include "planning/tables/Pays.h"
#include "planning/tables/Ponderation.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationCursusModule.h"
#include "planning/tables/RelationFamille.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/RelationRessourceEleve.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/Sites.h"
#include "planning/tables/SousFamille.h"
#include "planning/tables/Statut.h"
#include "planning/tables/TypologieCours.h"
#include "planning/tables/PublicationSurInternet.h"
#include "platform/rtl/Chaine.h"
#include "platform/rtl/PetitBoutiste.h"
#include "support/EnregistrementsUtilisateurs.h"

namespace {

using Octets = std::vector<std::uint8_t>;

// The codes the modules' own switches name (the generic table commands are
// added from the descriptions at start).
constexpr std::uint32_t kCodesConnus[] = {
    0x80000000, 0x80010000, 0x80060000, 0x80060100, 0x80060200, 0x80060300, 0x80060301, 0x80060302, 0x80070000,
    0x80070100, 0x80070200, 0x80070300, 0x80070301, 0x80070302, 0x80090000, 0x80090100, 0x80090101, 0x80090300,
    0x80090301, 0x80090302, 0x80090303, 0x80090304, 0x800b0000, 0x800c0000, 0x800c0100, 0x800c0200, 0x800c0201,
    0x800c0300, 0x800c0301, 0x800c0302, 0x800d0000, 0x800d0100, 0x800d0200, 0x800d0201, 0x800d0202, 0x800d0300,
    0x800d0301, 0x800d0302, 0x80100000, 0x80100100, 0x80100200, 0x80100201, 0x80100300, 0x80100301, 0x80100302,
    0x80110000, 0x80110101, 0x80110300, 0x80110301, 0x80110401, 0x80120000, 0x80120100, 0x80120101, 0x80120200,
    0x80120300, 0x80120301, 0x80120400, 0x80130000, 0x80130100, 0x80130101, 0x80130300, 0x80130301, 0x80130302,
    0x80130303, 0x80140000, 0x80140100, 0x80140200, 0x80140300, 0x80140301, 0x80140302, 0x80140303, 0x80190000,
    0x801a0000, 0x801a0200, 0x801a0500, 0x801d0000, 0x801e0000, 0x801f0100, 0x801f0101, 0x801f0300,
    0x801f0301, 0x801f0302, 0x801f0303, 0x80250000, 0x80250100, 0x80250200, 0x80250201,
    0x80250202, 0x80250203, 0x80250204, 0x80250205, 0x80250206, 0x80250207, 0x80250208, 0x80250300, 0x80250301,
    0x80250302, 0x80280000, 0x80280100, 0x80280200, 0x80280201, 0x80280202, 0x80280300, 0x80280301, 0x80280302,
    0x80290000, 0x80290100, 0x80290200, 0x80290300, 0x80290301, 0x80290302, 0x802a0000, 0x802a0001, 0x802a0200,
    0x802a0201, 0x802a0202, 0x802a0203, 0x802a0204, 0x802a0205, 0x802a0206, 0x802a0207, 0x802a0208, 0x802a0209,
    0x802a020a, 0x802a020b, 0x802a020c, 0x802a020d, 0x802a020e, 0x802a020f, 0x802a0210, 0x802a0211, 0x802a0212,
    0x802a0213, 0x802a0214, 0x802a0215, 0x802a0216, 0x802a0217, 0x802a0300, 0x802a0301, 0x802a0302, 0x802a0303,
    0x802b0000, 0x802b0100, 0x802b0101, 0x802b0200, 0x802b0201, 0x802b0300, 0x802b0301, 0x802b0302, 0x802b0303,
    0x802e0000, 0x802e0100, 0x802e0200, 0x802e0300, 0x802e0301, 0x802e0302, 0x802f0000, 0x802f0100, 0x802f0101,
    0x802f0200, 0x802f0300, 0x802f0301, 0x802f0302, 0x802f0400, 0x802f0401, 0x80300000, 0x80300001, 0x80300002,
    0x80300003, 0x80300004, 0x80300005, 0x80300006, 0x80300007, 0x80300008, 0x80300100, 0x80300200, 0x80300201,
    0x80300300, 0x80300301, 0x80300302, 0x80310000, 0x80310100, 0x80310200, 0x80310300, 0x80310301, 0x80320000,
    0x80340000, 0x80340100, 0x80340101, 0x80340200, 0x80340201, 0x80340300, 0x80340301, 0x80340302, 0x80350000,
    0x80350100, 0x80350300, 0x80350301,
};

// Every change a client would be sent, and the answers.
struct Serveur : IServeurRequetes {
  std::size_t reponses = 0, modifications = 0;
  std::uint8_t premierOctet = 0;  // of the last answer
  bool ServeurActif() override { return true; }
  bool ClientsConnectes() override { return true; }
  void EnvoyerReponseRequete(std::int32_t, std::span<const std::uint8_t> o) override {
    ++reponses;
    premierOctet = o.empty() ? 0xFF : o[0];
  }
  void EnvoyerModificationAuxClients(std::span<const std::uint8_t>) override { ++modifications; }
  void EnvoyerModificationsAuxClients(std::span<const std::uint8_t>) override { ++modifications; }
  void EnvoyerRequeteAuxClients(std::uint32_t, std::uint32_t, std::span<const std::uint8_t>) override {}
};

// The requester: MOD, whose modification group holds every right, ADM, an
// administrator of the served profile, or CON, a consultation user.
struct Session : ISessionDroits {
  const char* code = "MOD";
  TIdentiteDroits IdentiteCourante() override { return {code, false}; }
  bool ModifierGroupeUtilisateurs(const TypeGroupeUtilisateurs&) override { return false; }
};

[[noreturn]] void Arret(const char* quoi) {
  std::fprintf(stderr, "fuzz_commandes: %s\n", quoi);
  std::exit(1);
}

void Utilisateurs() {
  using namespace essai_utilisateurs;
  TBaseUtilisateurs& base = *BaseUtilisateursProcessus();
  Vider(base);
  TypeEnsembleDroits tous;
  std::memset(&tous, 0, sizeof tous);
  for (std::size_t i = 0; i < DF_DispositionCourante; ++i) tous.Ajouter(kBitsDroitsFonctionnels[i]);
  tous.Ajouter(kBitDispositionCourante);
  const auto groupe = [&](std::int32_t numero, const char* nom, std::uint8_t genre) {
    TypeGroupeUtilisateurs g = Groupe(numero, nom, genre);
    g.Droits = tous;
    return base.InsererGroupeUtilisateurs(g);
  };
  const auto utilisateur = [&](std::int32_t numero, const char* code, std::int32_t groupe) {
    return base.InsererUtilisateur(Utilisateur(numero, code, code), TMotDePasse("x").Code()) &&
           base.InsererAffectation(Affectation(100 + numero, 10, groupe, numero));
  };
  if (!base.InsererProfilServeur(Profil(10, "Fuzz", "0")) || !groupe(20, "Modif", GU_Modification) ||
      !groupe(21, "Consult", GU_Consultation) || !groupe(22, "Admin", GU_Administration) ||
      !utilisateur(2, "MOD", 20) || !utilisateur(3, "CON", 21) || !utilisateur(4, "ADM", 22))
    Arret("the users could not be made");
  DefinirNumeroProfilServeurCourant(10);
}

// The resources of the fixture's course.
std::vector<TNumeroArticle> g_ressourcesCours;

// The fixture, every record made through the modules' own routines but the
// course, its resources and the unavailabilities, which no command creates:
// their files are written after the save (see Demarrer).
void Remplir() {
  ContextePlanning().Parametres.GestionParEleves = true;
  TModuleRessource& r = *ModuleRessource();
  const auto res = [&](std::uint8_t genre, const char* code) {
    const TNumeroArticle n = r.CreerRessource(genre, code, code, "");
    if (n.Valeur == 0) Arret("a resource of the fixture was refused");
    return n;
  };
  const TNumeroArticle prof1 = res(GR_Professeur, "DUP"), prof2 = res(GR_Professeur, "MAR");
  const TNumeroArticle c6A = res(GR_Classe, "6A"), c6B = res(GR_Classe, "6B");
  const TNumeroArticle salle1 = res(GR_Salle, "S101");
  res(GR_Salle, "S102");
  TModulePartition& partitions = *ModulePartition();
  if (!partitions.CreerPartition("Langues", c6A).Valeur) Arret("partition");
  const std::int32_t langues = partitions.DernierIdentifiant();
  if (!partitions.CreerPartition("Options", c6A).Valeur) Arret("partition");
  const std::int32_t options = partitions.DernierIdentifiant();
  if (!partitions.CreerPartition("Groupes", c6B).Valeur) Arret("partition");
  const std::int32_t groupes = partitions.DernierIdentifiant();
  // A part is made outside any partition, then copied into one.
  const auto partie = [&](const char* code, std::int32_t partition) {
    res(GR_PartieNommee, code);
    const TNumeroArticle n = r.DupliquerRessourceCourante(partition);
    if (n.Valeur == 0) Arret("a part of the fixture was refused");
    return n;
  };
  const TNumeroArticle a1 = partie("A1", langues), a2 = partie("A2", langues);
  const TNumeroArticle b1 = partie("B1", options), x1 = partie("X1", groupes);
  const TNumeroArticle g = res(GR_Groupe, "G");
  TModuleRelationRessource& entre = *ModuleRelationRessource();
  if (!entre.CreerRelationRessource(g, a1).Valeur || !entre.CreerRelationRessource(g, a2).Valeur)
    Arret("group");

  TModuleEleve& eleves = *ModuleEleve();
  std::vector<TNumeroArticle> e;
  for (const char* nom : {"Durand", "Martin", "Petit"}) {
    if (!eleves.CreerEleve(nom, "Prenom", 38000.0)) Arret("student");
    e.push_back(eleves.NumeroCourant());
  }
  TModuleRelationRessourceEleve& appartenances = *ModuleRelationRessourceEleve();
  for (auto [ressource, eleve] : {std::pair{c6A, e[0]}, {c6A, e[1]}, {c6B, e[2]}, {a1, e[0]}, {a2, e[1]},
                                  {b1, e[0]}, {x1, e[2]}})
    if (!appartenances.CreerRelationRessourceEleve(ressource, eleve)) Arret("membership");
  if (!ModuleLiensPartie()->CreerLienPartie(a1, b1, false)) Arret("link");

  g_ressourcesCours = {prof1, c6A, salle1};

  TModuleFamille& familles = *ModuleFamille();
  if (!familles.CreerFamille(GF_Professeurs, "Corps") || !familles.CreerFamille(GF_Classes, "Niveau"))
    Arret("family");
  familles.ChercherFamille(GF_Professeurs, "Corps");
  const TNumeroArticle corps = familles.NumeroCourant();
  TModuleSousFamille& sous = *ModuleSousFamille();
  if (!sous.CreerSousFamille("Certifie", corps) || !sous.CreerSousFamille("Agrege", corps)) Arret("sub-family");
  const TNumeroArticle certifie = sous.NumeroCourant();
  if (!ModuleRelationFamille()->CreerRelationFamille(certifie, prof2)) Arret("family relation");

  if (!ModulePays()->CreerPays("France", "Francaise", "FR") || !ModulePays()->CreerPays("Italie", "Italienne", "IT"))
    Arret("country");
  if (!ModuleLieu()->CreerLieu("Paris") || !ModuleLieu()->CreerLieu("Lyon")) Arret("place");
  if (!ModuleModaliteAdmission()->CreerModaliteAdmission("Concours")) Arret("admission");
  if (!ModuleCivilite()->CreerCivilite("Dr") || !ModuleCivilite()->CreerCivilite("Pr")) Arret("civility");
  if (!ModulePonderation()->CreerPonderation(150)) Arret("weighting");
  if (!ModuleTypologieCours()->CreerTypologieCours("CM", 0)) Arret("course type");
  if (!ModuleStatut()->CreerStatut("Titulaire", 100, 18, 0)) Arret("status");
  if (!ModuleCursus()->CreerCursus("Licence", "L")) Arret("cursus");
  const TNumeroArticle licence = ModuleCursus()->NumeroCourant();
  if (!ModuleModule()->CreerModuleAvecCode("Algebre", "ALG")) Arret("module");
  const TNumeroArticle algebre = ModuleModule()->NumeroCourant();
  if (!ModuleRelationCursusModule()->CreerRelationCursusModule(licence, algebre)) Arret("cursus-module");
  if (TSites* sites = InstanceSites(); !sites || !sites->ModuleSites().CreerSite("Nord", 0xFF0000)) Arret("site");
}

struct Etat {
  TExecuteurModules modules;
  Serveur serveur;
  Session session;
  std::unique_ptr<TSupNetBase> base;
  std::string dossier, chemin;
  std::map<std::string, Octets> fichiers;  // the base as written once
  std::vector<std::uint32_t> codes;
  std::unique_ptr<TExecutionRequete> execution;
};
Etat* g_etat = nullptr;
bool g_messages = true;

Octets LireFichier(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  return Octets(std::istreambuf_iterator<char>(f), {});
}

// The base read again from the files written once; a file the run made goes.
void Relire(Etat& e) {
  ApplicationBase().FichierBase().Consultation = true;
  FermerBase();
  for (const auto& entree : std::filesystem::directory_iterator(e.dossier)) {
    const std::string nom = entree.path().string();
    if (!e.fichiers.count(nom)) std::filesystem::remove_all(entree.path());
  }
  for (const auto& [nom, octets] : e.fichiers) {
    std::ofstream f(nom, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(octets.data()), std::streamsize(octets.size()));
  }
  if (!LireLaBase(e.chemin)) Arret("the base could not be read again");
  e.base->Controle().SetLireParametresAuVerrouillage(true);
}

Etat& Demarrer() {
  auto* e = new Etat;  // never finalised: the run ends by exit
  g_etat = e;
  DefinirRepertoireLangue(VR_SOURCE_DIR "/data/langues");
  e->modules.Initialiser(ModulesKernel());
  e->modules.Initialiser(ModulesDatabase());
  e->modules.Initialiser(ModulesNetwork());
  InstallerModulesPlanning(e->modules);
  HookPatienterPendant = [](const String&, const std::function<void()>& routine) { routine(); };
  // The set-up's messages are shown; the inputs' are not (there are many).
  HookAfficherMessage = [](bool, const String& texte, const String&, std::uint8_t, std::uint8_t, TObject*, bool) {
    if (g_messages) std::fprintf(stderr, "%s\n", Cp1252VersUtf8(texte).c_str());
    return mrOk;
  };
  Utilisateurs();
  DefinirSessionDroits(&e->session);
  ContexteRequete().ServeurDonneesCourant = &e->serveur;

  // A folder per process, named after it: a run that crashed leaves its
  // folder, which the next run takes away once that process is gone.
  const std::string racine = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  const std::string prefixe = "vr-fuzz-commandes-";
  std::error_code erreur;
  for (const auto& entree : std::filesystem::directory_iterator(racine, erreur)) {
    const std::string nom = entree.path().filename().string();
    if (nom.rfind(prefixe, 0) != 0) continue;
    const long pid = std::atol(nom.c_str() + prefixe.size());
    if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH) std::filesystem::remove_all(entree.path(), erreur);
  }
  e->dossier = racine + "/" + prefixe + std::to_string(::getpid());
  std::filesystem::remove_all(e->dossier, erreur);
  if (!std::filesystem::create_directory(e->dossier, erreur)) Arret("no temporary folder");
  e->chemin = e->dossier + "/Fuzz.SMP";
  std::atexit([] {
    std::error_code erreur;
    std::filesystem::remove_all(g_etat->dossier, erreur);
  });
  e->base = std::make_unique<TSupNetBase>();
  static TNetBase* base = e->base.get();
  GlobalesBase().FournisseurNetBase = [](std::int32_t numero) -> TNetBase* { return numero == 0 ? base : nullptr; };
  bool cree = false;
  if (!OuvrirOuCreerBase(e->chemin, cree)) Arret("the base could not be made");
  Remplir();
  if (!EnregistrerLaBase()) Arret("the base could not be saved");
  {
    // A course of identifier 102 (slot 1), and its teacher, class and room.
    Octets crs(2 * kTailleFormeCours, 0xFF);
    Octets* c = &crs;
    std::memset(c->data() + kTailleFormeCours, 0, kTailleFormeCours);
    std::uint8_t* fc = c->data() + kTailleFormeCours;
    fc[0] = kCoursSimple;
    fc[1] = 3;
    fc[2] = fc[9] = 0x1F;
    fc[21] = 1;
    fc[23] = 1;
    Octets rlc(kTailleFormeRelationCours, 0xFF);
    // Identifiers are given when the records are first written.
    for (TNumeroArticle n : g_ressourcesCours) {
      Octets f(kTailleFormeRelationCours, 0);
      EcrirePetitBoutiste<std::int32_t>(f.data(), ModuleRessource()->Identifiant(n).Valeur);
      EcrirePetitBoutiste<std::int32_t>(f.data() + 4, kTailleFormeCours);
      f[8] = 0x1F;
      rlc.insert(rlc.end(), f.begin(), f.end());
    }
    // Two unavailabilities of the first teacher: resource, kind, first and
    // last place, weeks, one byte never written.
    const std::int32_t prof = ModuleRessource()->Identifiant(g_ressourcesCours[0]).Valeur;
    Octets irs(kTailleFormeDisponibilite, 0xFF);
    for (auto [genre, debut, fin] : {std::tuple{1, 10, 12}, {2, 20, 21}}) {
      Octets f(kTailleFormeDisponibilite, 0);
      EcrirePetitBoutiste<std::int32_t>(f.data(), prof);
      EcrirePetitBoutiste<std::int32_t>(f.data() + 4, genre);
      EcrirePetitBoutiste<std::int32_t>(f.data() + 8, debut);
      EcrirePetitBoutiste<std::int32_t>(f.data() + 12, fin);
      f[16] = 0x06;
      irs.insert(irs.end(), f.begin(), f.end());
    }
    // One unavailable range of the course: course, kind, first and last
    // place, weeks.
    Octets icr(kTailleFormeDisponibilite, 0xFF);
    {
      Octets f(kTailleFormeDisponibilite, 0);
      EcrirePetitBoutiste<std::int32_t>(f.data(), kTailleFormeCours);
      f[4] = 1;
      EcrirePetitBoutiste<std::int32_t>(f.data() + 8, 2);
      EcrirePetitBoutiste<std::int32_t>(f.data() + 12, 4);
      f[16] = 0x0E;
      icr.insert(icr.end(), f.begin(), f.end());
    }
    ApplicationBase().FichierBase().Consultation = true;
    FermerBase();
    const std::string racineBase = e->chemin.substr(0, e->chemin.size() - 4);
    for (auto [extension, octets] : {std::pair{".CRS", &crs}, {".RLC", &rlc}, {".IRS", &irs}, {".ICR", &icr}}) {
      std::ofstream f(racineBase + extension, std::ios::binary | std::ios::trunc);
      f.write(reinterpret_cast<const char*>(octets->data()), std::streamsize(octets->size()));
    }
    if (!LireLaBase(e->chemin)) Arret("the base with its course could not be read");
    if (XiNombreArticles(ModuleCours()->Table()) != 1 || XiNombreArticles(ModuleRelationCours()->Table()) != 3 ||
        XiNombreArticles(ModuleDisponibiliteRessource()->Table()) != 2 ||
        XiNombreArticles(ModuleDisponibiliteCours()->Table()) != 1)
      Arret("the course or the unavailabilities of the fixture were not read");
    ApplicationBase().FichierBase().Consultation = true;
    FermerBase();
  }
  for (const String& f : ListerFichiersBase(e->chemin)) e->fichiers[f] = LireFichier(f);
  for (const auto& entree : std::filesystem::directory_iterator(e->dossier))
    if (!e->fichiers.count(entree.path().string()))
      e->fichiers[entree.path().string()] = LireFichier(entree.path().string());

  e->codes.assign(std::begin(kCodesConnus), std::end(kCodesConnus));
  for (const auto& m : ContextePlanning().Modules)
    if (auto* t = dynamic_cast<TModuleTable*>(m.get()))
      for (const TLigneCommande& l : t->Description().Commandes) e->codes.push_back(t->Code(l.Operation));
  std::sort(e->codes.begin(), e->codes.end());
  e->codes.erase(std::unique(e->codes.begin(), e->codes.end()), e->codes.end());
  e->execution = std::make_unique<TExecutionRequete>(ContextePlanning().Commandes);
  g_messages = false;
  if (std::getenv("VR_FUZZ_CODES"))
    for (std::size_t i = 0; i < e->codes.size(); ++i) std::fprintf(stderr, "%04zx %08x\n", i, e->codes[i]);
  // The identifiers of the fixture, for hand-written seeds.
  if (std::getenv("VR_FUZZ_CODES")) {
    Relire(*e);
    for (const auto& m : ContextePlanning().Modules)
      if (auto* t = dynamic_cast<TModuleTable*>(m.get())) {
        std::fprintf(stderr, "%s:", t->Description().Nom);
        t->Parcourir([t] {
          std::fprintf(stderr, " %d", t->IdentifiantCourant().Valeur);
          return false;
        }, 0);
        std::fprintf(stderr, "\n");
      }
  }
  return *e;
}

// Every order of every table module walks all its records.
void VerifierTables() {
  const auto verifier = [](TModuleTableAbstrait* m) {
    auto* t = dynamic_cast<TModuleTable*>(m);
    if (!t || !t->Table()) return;
    TypeTableXi table = t->Table();
    const std::uint32_t nombre = XiNombreArticles(table);
    XiEmpilerPosition(table);
    for (std::int32_t cle = 0; cle <= t->Description().NombreCles; ++cle) {
      std::uint32_t n = 0;
      for (bool present = XiAccederAuPremier(table, cle); present && n <= nombre; present = XiAccederAuSuivant(table, cle))
        ++n;
      if (n != nombre) {
        std::fprintf(stderr, "table %s, key %d: %u records walked of %u\n", t->Description().Nom, cle, n, nombre);
        fuzz::Echec("an order of a table lost or doubled records");
      }
    }
    XiDepilerPosition(table);
  };
  for (const auto& m : ContextePlanning().Modules) verifier(m.get());
  verifier(ContextePlanning().ModuleDiscipline.get());
}

// What the tables hold in memory, cursors and buffers included: an input
// that leaves it, the files and the clients alone needs no reading again.
Octets Empreinte() {
  Octets o;
  const auto ajouter = [&o](const void* d, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(d);
    o.insert(o.end(), p, p + n);
  };
  const auto table = [&](TModuleTableAbstrait* m) {
    auto* t = dynamic_cast<TModuleTable*>(m);
    if (!t || !t->Table()) return;
    TypeEnteteXi* e = XiEntete(t->Table());
    ajouter(&e->NombreArticles, sizeof e->NombreArticles);
    ajouter(&e->NumeroCourant, sizeof e->NumeroCourant);
    ajouter(&e->PositionCourante, sizeof e->PositionCourante);
    ajouter(&e->IndexCourant, sizeof e->IndexCourant);
    ajouter(t->Table(), std::size_t(e->LongueurArticle));
    Octets article(std::size_t(e->LongueurArticle));
    std::uint32_t vus = 0;
    for (std::uint32_t n = 1; n <= e->Capacite && vus < e->NombreArticles; ++n)
      if (XiArticleExiste(t->Table(), n)) {
        ++vus;
        XiLireArticle(t->Table(), n, article.data());
        ajouter(&n, sizeof n);
        ajouter(article.data(), article.size());
      }
  };
  for (const auto& m : ContextePlanning().Modules) table(m.get());
  table(ContextePlanning().ModuleDiscipline.get());
  return o;
}

// The size and time of change of every file of the base, and how many files
// the folder holds.
std::vector<std::int64_t> EtatFichiers(const Etat& e) {
  std::vector<std::int64_t> v;
  for (const auto& [nom, octets] : e.fichiers) {
    struct stat s {};
    if (::stat(nom.c_str(), &s) != 0) s.st_size = -1;
    v.insert(v.end(), {s.st_size, s.st_mtim.tv_sec, s.st_mtim.tv_nsec});
  }
  v.push_back(std::distance(std::filesystem::directory_iterator(e.dossier), std::filesystem::directory_iterator()));
  return v;
}

// The bytes of every file of the folder but the control file, by name: the
// answer to any request writes the base's parameters into the control file,
// whose header changes with each write.
std::map<std::string, Octets> ContenusFichiers(const Etat& e) {
  std::map<std::string, Octets> contenus;
  for (const auto& entree : std::filesystem::directory_iterator(e.dossier))
    if (entree.is_regular_file() && entree.path().string() != e.chemin)
      contenus[entree.path().string()] = LireFichier(entree.path().string());
  return contenus;
}

// The identifiers of every table's records, table by table.
std::vector<std::vector<std::int32_t>> Identifiants() {
  std::vector<std::vector<std::int32_t>> v;
  for (const auto& m : ContextePlanning().Modules) {
    v.emplace_back();
    auto* t = dynamic_cast<TModuleTable*>(m.get());
    if (!t || !t->Table()) continue;
    TypeEnteteXi* e = XiEntete(t->Table());
    for (std::uint32_t n = 1, vus = 0; n <= e->Capacite && vus < e->NombreArticles; ++n)
      if (XiArticleExiste(t->Table(), n)) {
        ++vus;
        v.back().push_back(t->Identifiant(TNumeroArticle(n)).Valeur);
      }
    std::sort(v.back().begin(), v.back().end());
  }
  return v;
}

// What the files hold is what the tables hold: the base read from them has
// the same records, by identifier.
void ComparerAuxFichiers(Etat& e) {
  // Every read rebuilds the publication tree, and nodes a client made under
  // names the tree does not hold go then: the tree is rebuilt here first, as
  // the read will, so that what is compared is what a read keeps.
  if (TModulePublicationSurInternet* publication = ModulePublicationSurInternet())
    publication->CreerParDefautPublicationSurInternet();
  const auto memoire = Identifiants();
  ApplicationBase().FichierBase().Consultation = true;
  FermerBase();
  g_messages = true;
  if (!LireLaBase(e.chemin)) fuzz::Echec("the base as the input left it could not be read");
  g_messages = false;
  const auto fichiers = Identifiants();
  for (std::size_t g = 0; g < memoire.size(); ++g)
    if (memoire[g] != fichiers[g]) {
      std::fprintf(stderr, "table kind %zu: %zu records in memory, %zu in the files\n", g, memoire[g].size(),
                   fichiers[g].size());
      fuzz::Echec("the tables and their files differ");
    }
}

struct Lecteur {
  const std::uint8_t* d;
  std::size_t n, pos = 0;
  bool Reste() const { return pos < n; }
  std::uint8_t Octet() { return pos < n ? d[pos++] : 0; }
  std::uint16_t Mot() { return std::uint16_t(Octet() | (Octet() << 8)); }
  std::uint32_t Long() { return std::uint32_t(Mot()) | (std::uint32_t(Mot()) << 16); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  static Etat& e = []() -> Etat& {
    g_etat = &Demarrer();
    return *g_etat;
  }();
  if (taille < 1) return 0;
  static bool aRelire = true;
  static Octets reference;
  static auto fichiers = EtatFichiers(e);
  if (aRelire) {
    Relire(e);
    if (reference.empty()) reference = Empreinte();
    fichiers = EtatFichiers(e);
  }
  e.serveur.modifications = 0;
  Lecteur l{donnees, taille};
  const std::uint8_t requerant = l.Octet();
  const bool consultation = requerant & 1;
  const auto contenus = consultation ? ContenusFichiers(e) : std::map<std::string, Octets>{};
  e.session.code = consultation ? "CON" : (requerant & 2) ? "ADM" : "MOD";
  for (int i = 0; i < fuzz::kRequetesParEntree && l.Reste(); ++i) {
    const std::uint8_t h = l.Octet();
    std::uint32_t code;
    if (h & 0x80) {
      const std::uint8_t module = fuzz::kModulesInstalles[(h & 0x7F) % std::size(fuzz::kModulesInstalles)];
      code = CodeCommande(module, l.Mot());
    } else {
      code = e.codes[((std::size_t(h) << 8) | l.Octet()) % e.codes.size()];
    }
    const std::uint32_t valeur = l.Long();
    const std::size_t demande = l.Mot();
    const std::size_t n = std::min(demande, l.n - l.pos);
    // Exactly the bytes given, so that a read past them is caught.
    std::unique_ptr<std::uint8_t[]> parametres(new std::uint8_t[n]);
    if (n) std::memcpy(parametres.get(), l.d + l.pos, n);
    l.pos += n;
    const std::size_t avant = e.serveur.reponses, changesAvant = e.serveur.modifications;
    e.execution->ServeurDonneesExecuterRequete(7, code, valeur, parametres.get(), std::uint32_t(n));
    static const bool suivre = std::getenv("VR_FUZZ_SUIVRE") != nullptr;
    if (suivre)
      std::fprintf(stderr, "request %08x %u (%zu bytes): %02x, %zu changes sent\n", code, valeur, n,
                   e.serveur.premierOctet, e.serveur.modifications);
    if (e.serveur.reponses != avant + 1) fuzz::Echec("a request did not get exactly one answer");
    if (NombreCodesCommandeEnCours() != 0) fuzz::Echec("a command was left on the command stack");
    // A refused request changes nothing, so it has nothing to tell the clients;
    // but the removal of a course's resource and the copy of a course's
    // resources answer False whatever they did, as their clients expect.
    const bool toujoursFaux = code == 0x801a0102 || code == 0x801a0500;
    if (e.serveur.premierOctet == 0 && !toujoursFaux && e.serveur.modifications != changesAvant)
      fuzz::Echec("a refused request sent changes");
    // A consultation user changes nothing at all.
    if (consultation && (e.serveur.premierOctet != 0 || e.serveur.modifications != changesAvant))
      fuzz::Echec("a request of the consultation user was not refused");
  }
  if (consultation && (Empreinte() != reference || ContenusFichiers(e) != contenus))
    fuzz::Echec("a request of the consultation user changed the tables or the files");
  const bool memoire = Empreinte() != reference;
  if (memoire) VerifierTables();
  if (memoire) ComparerAuxFichiers(e);
  aRelire = e.serveur.modifications != 0 || memoire || EtatFichiers(e) != fichiers;
  fuzz::Ramasser();
  return 0;
}
