// The server profiles list's model: orders to the stand-in controller, the
// rows following the profiles that come back.
#include "app/admin/ListeProfilsServeur.h"

#include <cstring>

#include "ProfilsServeurEssai.h"
#include "app/CommandesBase.h"

namespace {

using essai_administration::AdministrationEssai;
using essai_administration::CodeFichier;
using L = TModeleListeProfilsServeur;
using essai_serveur_principal::ApplicationServeurEssai;

// The profiles of ProfilsServeurEssai.
class ListeProfils : public essai_administration::ProfilsServeurEssai<AdministrationEssai> {
 public:
  // The model takes no user argument: it works for the user record current in the server's base,
  // so the lookup by code has to come just before the construction. Two lists opened for different
  // users can then live side by side in one test.
  std::unique_ptr<L> Liste(const char* ouvreur, bool modeService = false) {
    EXPECT_TRUE(Base().ChercherUtilisateurParCode(ouvreur));
    auto liste = std::make_unique<L>(Base(), Client(), modeService);
    // Records the profile number instead of opening anything, so a test can check which planning
    // was asked for.
    liste->OuvrirPlanning = [this](std::int32_t profil) { ouverts.push_back(profil); };
    return liste;
  }
  // Finds a row by its exact displayed name, or -1 when there is none. A row index holds only
  // until the list is refreshed, so tests look it up again after a rename.
  static std::int32_t Ligne(L& l, const char* nom) {
    for (std::int32_t i = 0; i < l.Lignes(); ++i)
      if (l.TexteCellule(i, L::Nom) == nom) return i;
    return -1;
  }
  // Turns the loop until the server's record equals the controller's byte for byte, and returns
  // false if that does not happen in time. The controller's record is fetched again on each try,
  // and a profile missing on either side counts as not yet back.
  bool Revenu(std::int32_t numero) {
    return Attendre([&] {
      const TypeProfilServeur* c = Controleur(numero);
      return c && Base().ChercherProfilServeur(numero) &&
             std::memcmp(&Base().ProfilCourant(), c, sizeof(TypeProfilServeur)) == 0;
    });
  }
  std::vector<std::int32_t> ouverts;
};

TEST_F(ListeProfils, CellulesEtEtatsDesProfils) {
  auto l = Liste("SPR");
  ASSERT_EQ(l->Lignes(), 4);
  EXPECT_EQ(l->TexteCellule(0, L::Nom), "Annexe");
  // Rows are found by name because the list is not in number order: Annexe, profile 11, comes
  // before Lycee, profile 10.
  const std::int32_t lycee = Ligne(*l, "Lycee"), archives = Ligne(*l, "Archives"), annexe = Ligne(*l, "Annexe");
  EXPECT_EQ(l->TexteCellule(lycee, L::Etat), "PlanningCharge");
  EXPECT_EQ(l->TexteCellule(archives, L::Etat), "PlanningPublie");
  EXPECT_EQ(l->TexteCellule(annexe, L::Etat), "PlanningNonCharge");
  EXPECT_TRUE(l->ServiIci(lycee));
  // The expected text goes through the same translation key, so rewording the language file does
  // not break the check.
  EXPECT_NE(l->Bulle(lycee, L::Etat).find(TraduireCle("ListeProfilsServeurEslPrincipalPlanningSurCeServeur")),
            String::npos);
  // The cell shows only the file name; the full path is kept for the tooltip.
  EXPECT_EQ(l->TexteCellule(archives, L::Base), "Archives.SMP");
  EXPECT_EQ(l->Bulle(archives, L::Base), "/srv/bases/Archives.SMP");
  EXPECT_EQ(l->TexteCellule(archives, L::Machine), "autre (10.1.2.3)");
  EXPECT_EQ(l->TexteCellule(annexe, L::Machine), "");
  EXPECT_TRUE(l->Italique(archives));
  EXPECT_FALSE(l->Italique(annexe));
  // The administrators in user-number order, never the supervisor.
  EXPECT_EQ(l->TexteCellule(lycee, L::Administrateurs), "SRV, ADM");
  // Shading by state.
  for (L::TColonne c : {L::Etat, L::Nom, L::Base, L::Machine, L::Port})
    EXPECT_TRUE(l->Ombree(archives, c)) << c;
  EXPECT_FALSE(l->Ombree(archives, L::Administrateurs));
  // Compared as one vector so that a failure shows the three columns together: on the profile
  // loaded here, only the database cell is shaded.
  EXPECT_EQ((std::vector<bool>{l->Ombree(lycee, L::Nom), l->Ombree(lycee, L::Base), l->Ombree(lycee, L::Port)}),
            (std::vector<bool>{false, true, false}));
  EXPECT_EQ((std::vector<bool>{l->Ombree(annexe, L::Nom), l->Ombree(annexe, L::Base), l->Ombree(annexe, L::Machine)}),
            (std::vector<bool>{false, true, true}));
  // A user who does not administer the profile sees all of its row shaded.
  auto parAdm = Liste("ADM");
  EXPECT_TRUE(parAdm->Ombree(annexe, L::Nom));
  EXPECT_FALSE(parAdm->Ombree(lycee, L::Nom));
}

// The supervisor's profile is administered by the supervisor alone; another
// permitted user becomes its administrator; a user who may not administer
// creates nothing.
TEST_F(ListeProfils, CreationAvecUnPortLibreEtSonCreateurAdministrateur) {
  auto parSpr = Liste("SPR");
  ASSERT_TRUE(parSpr->CreationPermise());
  // Entering a name on the creation row creates the profile. The surrounding blanks are dropped,
  // since the controller then finds it as "Internat".
  ASSERT_TRUE(parSpr->SaisirNom(L::kLigneCreation, "  Internat  "));
  ASSERT_TRUE(baseControleur.ChercherProfilServeurParNom("Internat"));
  const TypeProfilServeur internat = baseControleur.ProfilCourant();
  const int port = std::stoi(internat.Port.Chaine());
  // The port given to a new profile lies in the dynamic range, 49152 to 65535.
  EXPECT_GE(port, 49152);
  EXPECT_LE(port, 65535);
  std::int32_t affectes = 0;
  baseControleur.ParcourirAffectationsProfil(internat.Numero, [&](const auto&) { return ++affectes, false; });
  // The supervisor's creation leaves no assignment record at all, unlike DIR's below, which puts
  // user 8 in group 1.
  EXPECT_EQ(affectes, 0);

  auto parDir = Liste("DIR");
  ASSERT_TRUE(parDir->CreationPermise());
  ASSERT_TRUE(parDir->SaisirNom(L::kLigneCreation, "Externat"));
  ASSERT_TRUE(baseControleur.ChercherProfilServeurParNom("Externat"));
  const std::int32_t externat = baseControleur.ProfilCourant().Numero;
  ASSERT_TRUE(baseControleur.ChercherAffectationProfilUtilisateur(externat, 8));
  EXPECT_EQ(baseControleur.AffectationCourante().GroupeUtilisateurs, 1);
  ASSERT_TRUE(Revenu(externat));
  // The second profile must not be given the port already held by Internat.
  EXPECT_NE(std::stoi(baseControleur.ProfilCourant().Port.Chaine()), port);

  auto parPrf = Liste("PRF");
  const std::size_t avant = boites.size();
  EXPECT_FALSE(parPrf->CreationPermise());
  ASSERT_EQ(boites.size(), avant + 1);
  // The blanks around PRF make sure the refusal names the user's code as a separate word.
  EXPECT_NE(boites.back().find(" PRF "), String::npos) << boites.back();
}

TEST_F(ListeProfils, NomUniqueSansEgardALaCasseEtPortSansBlancs) {
  auto l = Liste("SPR");
  const std::int32_t annexe = Ligne(*l, "Annexe");
  const std::size_t avant = boites.size();
  EXPECT_FALSE(l->SaisirNom(annexe, "LYCEE"));
  EXPECT_EQ(boites.size(), avant + 1);
  EXPECT_TRUE(l->SaisirNom(annexe, "ANNEXE"));  // its own name
  EXPECT_EQ(Controleur(11)->Nom.Chaine(), "ANNEXE");
  // The list reads the server's base, so the new name must have come back before the refresh;
  // otherwise the lookup of "ANNEXE" below would give -1.
  ASSERT_TRUE(Revenu(11));
  l->Actualiser();
  const std::int32_t ligne = Ligne(*l, "ANNEXE");
  // Blanks are removed inside the number too: " 5 0 0 1 0 " is stored as "50010".
  EXPECT_TRUE(l->SaisirPort(ligne, " 5 0 0 1 0 "));
  EXPECT_EQ(Controleur(11)->Port.Chaine(), "50010");
  ASSERT_TRUE(Revenu(11));
  // Unchanged: nothing sent; another profile's port: refused.
  EXPECT_FALSE(l->SaisirPort(ligne, "50010"));
  EXPECT_FALSE(l->SaisirPort(ligne, Controleur(13)->Port.Chaine()));
  // Two boxes since the start: one for the name LYCEE, one for the port of profile 13. The
  // unchanged port was turned down without a box.
  EXPECT_EQ(boites.size(), avant + 2);
  // Above 65535, the highest TCP port.
  EXPECT_FALSE(l->SaisirPort(ligne, "99999"));
  // In service: neither name nor port.
  const std::int32_t archives = Ligne(*l, "Archives");
  EXPECT_FALSE(l->SaisirNom(archives, "Autre"));
  EXPECT_FALSE(l->SaisirPort(archives, "50020"));
  EXPECT_EQ(Controleur(12)->Nom.Chaine(), "Archives");
}

TEST_F(ListeProfils, ChargementSelonLEtatEtLaMachine) {
  auto l = Liste("SPR");
  const std::size_t avant = boites.size();
  EXPECT_FALSE(l->ChargerPlanning(Ligne(*l, "Lycee")));     // served here
  EXPECT_FALSE(l->ChargerPlanning(Ligne(*l, "Archives")));  // another server's
  EXPECT_FALSE(l->ChargerPlanning(Ligne(*l, "Distant")));   // another machine's
  // Each of the three refusals shows one box, and none of them reaches the callback.
  EXPECT_EQ(boites.size(), avant + 3);
  EXPECT_TRUE(ouverts.empty());
  EXPECT_TRUE(l->ChargerPlanning(Ligne(*l, "Annexe")));
  // The callback receives the profile's number, 11, not its row.
  EXPECT_EQ(ouverts, (std::vector<std::int32_t>{11}));
}

TEST_F(ListeProfils, MachineDetacheeApresConfirmation) {
  auto l = Liste("SPR");
  const std::size_t avant = boites.size();
  EXPECT_FALSE(l->DetacherMachine(Ligne(*l, "Archives")));  // in service
  EXPECT_FALSE(l->DetacherMachine(Ligne(*l, "Annexe")));    // no machine: explained
  EXPECT_EQ(boites.size(), avant + 2);
  // The fixture's hook now answers Yes to every box. Left at mrAucun, it would answer OK to a box
  // that has that button.
  reponse = mrOui;
  ASSERT_TRUE(l->DetacherMachine(Ligne(*l, "Distant")));
  EXPECT_TRUE(Controleur(13)->NomHote.Vide());
  // Detaching clears the host name and the machine identifier together; sixteen zero bytes are
  // compared here.
  const std::uint32_t zero[4] = {};
  EXPECT_EQ(std::memcmp(Controleur(13)->Machine, zero, sizeof zero), 0);
}

TEST_F(ListeProfils, SuppressionEtBoutonsSelonLaSelection) {
  auto l = Liste("ADM");
  EXPECT_FALSE(l->SuppressionPermise(Ligne(*l, "Lycee")));  // loaded: silently
  l->Selectionner({});
  EXPECT_FALSE(l->RaccourciActif() || l->SuppressionActive());
  // With two rows selected both buttons are off, as with none: they act on a single profile.
  l->Selectionner({0, 1});
  EXPECT_FALSE(l->RaccourciActif() || l->SuppressionActive());
  // ADM does not administer Annexe: no deletion, but a shortcut (local).
  l->Selectionner({Ligne(*l, "Annexe")});
  EXPECT_TRUE(l->RaccourciActif());
  EXPECT_FALSE(l->SuppressionActive());
  EXPECT_FALSE(Liste("ADM", true)->RaccourciActif());

  auto parSpr = Liste("SPR", true);
  parSpr->Selectionner({Ligne(*parSpr, "Annexe")});
  EXPECT_TRUE(parSpr->SuppressionActive());
  EXPECT_FALSE(parSpr->RaccourciActif());  // a service has no desktop
  const std::size_t avant = boites.size();
  EXPECT_FALSE(parSpr->Supprimer(Ligne(*parSpr, "Lycee")));
  // Unlike the permission check at the top of this test, trying to delete the loaded profile is
  // explained by a box.
  EXPECT_EQ(boites.size(), avant + 1);
  reponse = mrOui;
  EXPECT_TRUE(parSpr->Supprimer(Ligne(*parSpr, "Annexe")));
  // The controller's lookup gives null once the profile is deleted.
  EXPECT_EQ(Controleur(11), nullptr);
}

}  // namespace


namespace {

// Loading a planning from the list goes through the base commands, as the
// window binds them: the served planning is closed after its confirmation,
// and the chosen one is served.
TEST_F(ListeProfils, ChargementDeLaListeParLesCommandesDeLaBase) {
  IServicesCommandes services;
  TCommandesBase commandes(*application, services);
  auto l = Liste("SPR");
  bool ouvert = false;
  // Replaces the recording callback with the real command. The result is kept apart because
  // ChargerPlanning's own return value does not carry it.
  l->OuvrirPlanning = [&](std::int32_t profil) { ouvert = commandes.OuvrirPlanningDeLaListe(profil, true, "SPR"); };
  reponse = mrOui;
  ASSERT_TRUE(l->ChargerPlanning(Ligne(*l, "Annexe")));
  EXPECT_TRUE(ouvert) << Journal();
  // The change of planning finishes in the loop, so the served profile's number is awaited rather
  // than read at once.
  ASSERT_TRUE(Attendre([&] { return NumeroProfilServeurCourant() == 11; })) << Journal();
  // Both flags as the controller holds them (one record current at a time).
  auto charge = [&](std::int32_t numero) {
    // Looked up anew at each call and reduced to a bool before the next lookup, so no pointer to
    // profile 11 is still in use when profile 10 becomes current.
    const TypeProfilServeur* p = Controleur(numero);
    return p && p->PlanningCharge != 0;
  };
  // The controller learns of the change through messages, so its flags may follow later than the
  // local number: 11 must be loaded and 10 released.
  ASSERT_TRUE(Attendre([&] { return charge(11) && !charge(10); })) << Journal();
}

}  // namespace
