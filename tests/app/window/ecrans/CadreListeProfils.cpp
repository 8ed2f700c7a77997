// The server profiles list on the screen: the creation row and its entry,
// the names and ports typed in place with their refusals, the shading of a
// profile's cells by its state, the buttons by selection, the base column
// that loads a planning, the machine detached after its confirmation, the
// deletions, and an entry whose profile the controller deletes meanwhile.
#include "app/window/ecrans/CadreListeProfils.h"

#include "EcransEssai.h"
#include "../../admin/ProfilsServeurEssai.h"
#include "platform/ui/Couleurs.h"
#include "platform/ui/TexteQt.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/ListeSkin.h"

namespace {

using essai_administration::CodeFichier;
using essai_serveur_principal::ApplicationServeurEssai;
using L = TModeleListeProfilsServeur;
using namespace essai_ecrans;

// The profiles of ProfilsServeurEssai.
class CadreProfils : public essai_administration::ProfilsServeurEssai<EcransEssai> {
 public:
  // The search is what makes `ouvreur` the opener: it leaves that user as the base's current one
  // before the frame is built. It must therefore come first, and with a code that the base knows.
  TFrameListeProfilsServeur& Cadre(const char* ouvreur) {
    EXPECT_TRUE(Base().ChercherUtilisateurParCode(ouvreur));
    auto& c = Montrer<TFrameListeProfilsServeur>(600, 320, Base(), Client(), false);
    // Instead of loading anything, the model's callback notes the profile number in `ouverts`, so
    // a test can tell an opening from a refusal.
    c.Modele().OuvrirPlanning = [this](std::int32_t profil) { ouverts.push_back(profil); };
    return c;
  }
  // The grid row of a profile's name.
  static std::int32_t Ligne(TFrameListeProfilsServeur& c, const char* nom) {
    // The model numbers its rows without the grid's extra rows, so the index found is turned into
    // a grid row before it is returned. Passing a grid row back to the model needs `LigneModele`.
    // The result is -1 when no profile has the name, which the deletion tests rely on.
    for (std::int32_t i = 0; i < c.Modele().Lignes(); ++i)
      if (c.Modele().TexteCellule(i, L::Nom) == nom) return c.LigneGrille(i);
    return -1;
  }
  static std::int32_t Colonne(TFrameListeProfilsServeur& c, const char* nom) {
    // Columns are looked up by name because their place on the screen is separate from their
    // number. The displayed position counts from 1 and the grid's cells from 0, hence the
    // subtraction.
    return c.Liste().PositionAffichage(c.Liste().NumeroColonneParNom(nom)) - 1;
  }
  static QPoint Cellule(TFrameListeProfilsServeur& c, const char* colonne, const char* profil) {
    return Centre(c.Liste(), Colonne(c, colonne), Ligne(c, profil));
  }
  // What the main window does when the records have come back.
  void Revenir(TFrameListeProfilsServeur& c, const std::function<bool()>& condition) {
    // The wait comes first: refreshing before the records are back would show the old rows, and
    // the checks that follow would read them.
    EXPECT_TRUE(AttendreQt(condition));
    c.Actualiser();
  }
  std::vector<std::int32_t> ouverts;
};

TEST_F(CadreProfils, LaLigneDeCreationSaisitLeNomPuisLeProfilArriveAvecSonPortEtSonCreateur) {
  auto& c = Cadre("DIR");
  TZytStringList& l = c.Liste();
  EXPECT_EQ(l.LibelleCreationAffiche(), VersQString("< " + TraduireCle("EcrlisteProfilsServeurCliquez") + " >"));
  // Four profiles under three other rows, the creation row being at index 2, which is the row
  // clicked below. The count becomes 3 + 5 once the new profile is listed.
  EXPECT_EQ(l.RowCount(), 3 + 4);
  TListCoord saisie{-1, -1};
  // Posted before the click, this runs while the click is still being handled and the entry is
  // open, so it reads the cell being typed in. Left at -1, -1, `saisie` would show that it never
  // ran.
  QMetaObject::invokeMethod(qApp, [&] { saisie = l.Courante(); }, Qt::QueuedConnection);
  // The blanks on both sides must be dropped: the profile is searched below as "Gymnase" alone.
  TaperEnsuite(QStringLiteral("  Gymnase  "));
  Clic(l, Centre(l, 3, 2));
  // The click falls in column 3 of the creation row, yet the entry has to open in the name column
  // "01".
  EXPECT_EQ(saisie.X, Colonne(c, "01"));
  EXPECT_EQ(saisie.Y, 2);
  EXPECT_TRUE(boites.empty()) << boites.front();
  // The order inside the condition matters: the search by name makes the profile current, and only
  // then does `ProfilCourant().Numero` refer to it. The wait also covers the link to its
  // administrator, which the administrators cell needs.
  Revenir(c, [&] {
    return Base().ChercherProfilServeurParNom("Gymnase") && Base().UtilisateurAdminDuProfil(Base().ProfilCourant().Numero);
  });
  // An assertion that stops the test, since the pointer is dereferenced just below.
  ASSERT_NE(ControleurParNom("Gymnase"), nullptr);
  // A free port of the dynamic range, above those of the other profiles
  // (the fixture's come from the system, anywhere in its own range).
  EXPECT_GT(std::stoi(ControleurParNom("Gymnase")->Port.Chaine()), 49152);
  const std::int32_t ligne = Ligne(c, "Gymnase");
  ASSERT_GE(ligne, 0);
  EXPECT_EQ(c.Modele().TexteCellule(c.LigneModele(ligne), L::Administrateurs), "DIR");
  EXPECT_EQ(l.RowCount(), 3 + 5);
}

TEST_F(CadreProfils, LeNomSaisiEnPlaceEstRefuseSansRienEnvoyerOuEnvoye) {
  struct TCas {
    const char* profil;
    const char* tape;
    const char* boite;     // key of the refusal, null when sent
    const char* attendu;   // the controller's name afterwards
  };
  // The renaming that succeeds has to stay last, because the rows are found by the name "Annexe".
  // "lycee" differs from the existing "Lycee" by its capital alone and is still refused as a
  // duplicate, while a profile typed with its own name is no duplicate and shows no box.
  const TCas cas[] = {
      {"Annexe", "lycee", "ListeProfilsServeurEslEditionProfilsServeurNomDejaUtilise", "Annexe"},
      {"Annexe", "An\"nexe", "ListeProfilsServeurNomCaractereInterdit", "Annexe"},
      {"Annexe", "Annexe", nullptr, "Annexe"},
      {"Annexe", "Annexe Nord", nullptr, "Annexe Nord"},
  };
  auto& c = Cadre("SPR");
  for (const TCas& k : cas) {
    SCOPED_TRACE(k.tape);
    boites.clear();
    TaperEnsuite(QString::fromLatin1(k.tape));
    DoubleClic(c.Liste(), Cellule(c, "01", k.profil));
    if (k.boite) {
      ASSERT_EQ(boites.size(), 1u);
      EXPECT_EQ(boites[0], TraduireCle(k.boite));
    } else {
      EXPECT_TRUE(boites.empty());
    }
    // Profile 11 is Annexe. Where the name must stay the same the condition holds at once; for
    // "Annexe Nord" it waits until the controller has the new name. The pointer is tested first
    // because `Controleur` can give null.
    Revenir(c, [&] { return Controleur(11) && Controleur(11)->Nom.Chaine() == k.attendu; });
    EXPECT_EQ(Controleur(11)->Nom.Chaine(), k.attendu);
  }
  EXPECT_GE(Ligne(c, "Annexe Nord"), 0);
}

TEST_F(CadreProfils, UnProfilEnServiceEstOmbreSaufSesAdministrateursEtNeSeRenommeNiNeChangeDePort) {
  auto& c = Cadre("SPR");
  TZytStringList& l = c.Liste();
  // The three backgrounds are taken from the list and the frame themselves, then reduced to plain
  // RGB values so that they compare directly with a grabbed pixel.
  const QRgb ombre = CouleurQt(TSVSkinListe::CouleurListeSkinee(l)).rgb();
  const QRgb fond = CouleurQt(l.Color()).rgb();
  const QRgb ici = CouleurQt(c.CouleurJeu(5)).rgb();
  struct TCas {
    const char* profil;
    const char* colonne;
    QRgb couleur;
  };
  // Archives is shaded in each column tested except "04", its administrators. Annexe is shaded
  // only in "02" and "03", and its name and port keep the list's background. Lycee has a colour of
  // its own.
  const TCas cas[] = {
      {"Archives", "00", ombre}, {"Archives", "01", ombre}, {"Archives", "02", ombre}, {"Archives", "03", ombre},
      {"Archives", "04", fond},  {"Archives", "09", ombre}, {"Annexe", "01", fond},    {"Annexe", "02", ombre},
      {"Annexe", "03", ombre},   {"Annexe", "09", fond},    {"Lycee", "01", ici},      {"Lycee", "09", ici},
  };
  for (const TCas& k : cas) {
    SCOPED_TRACE(std::string(k.profil) + " " + k.colonne);
    // The pixel is read close to the bottom right corner of the cell, to meet the background and
    // not the text.
    const QRect r = l.RectangleCellule(Colonne(c, k.colonne), Ligne(c, k.profil));
    EXPECT_EQ(Pixel(l, QPoint(r.right() - 2, r.bottom() - 1)), k.couleur);
  }
  // Neither the name nor the port of a profile in service takes an entry.
  bool ouverte = false;
  // If an entry opens against expectation, the probe ends it, so the test fails on `ouverte` below
  // and does not stay inside the open entry.
  QMetaObject::invokeMethod(qApp, [&] {
    ouverte = ChampSaisieExiste();
    if (ouverte) TerminerSaisieEnCours(true);
  }, Qt::QueuedConnection);
  DoubleClic(l, Cellule(c, "01", "Archives"));
  // Lets the queued probe run even if the double click opened nothing. It has to happen before the
  // second double click, or the probe would look at the port cell instead of the name cell.
  Pomper();
  EXPECT_FALSE(ouverte);
  DoubleClic(l, Cellule(c, "09", "Archives"));
  // The boxes are not cleared between the two double clicks, so a single box also proves that the
  // name cell refuses silently and only the port cell explains itself.
  ASSERT_EQ(boites.size(), 1u);
  EXPECT_EQ(boites[0], TraduireCle("SupEditeModificationImpossible") + " : " +
                           TraduireCle("ListeProfilsServeurPlanningEnService"));
}

TEST_F(CadreProfils, LePortTapeAvecDesBlancsPartSansEux) {
  auto& c = Cadre("SPR");
  TaperEnsuite(QStringLiteral("5 0 1 2 3"));
  DoubleClic(c.Liste(), Cellule(c, "09", "Annexe"));
  Revenir(c, [&] { return Controleur(11)->Port.Chaine() == "50123"; });
  EXPECT_EQ(Controleur(11)->Port.Chaine(), "50123");
  EXPECT_EQ(c.Modele().TexteCellule(c.LigneModele(Ligne(c, "Annexe")), L::Port), "50123");
}

TEST_F(CadreProfils, LesBoutonsSuiventLaSelectionDUneSeuleLigne) {
  auto& c = Cadre("SPR");
  TZytStringList& l = c.Liste();
  // With no row selected yet, both buttons start disabled.
  EXPECT_FALSE(c.BtnCreerRaccourci->isEnabled());
  EXPECT_FALSE(c.BtnSupprimerPlanning->isEnabled());
  Clic(l, Cellule(c, "01", "Annexe"));
  EXPECT_TRUE(c.BtnCreerRaccourci->isEnabled());
  EXPECT_TRUE(c.BtnSupprimerPlanning->isEnabled());
  // The control key adds Distant to the selection. Each button acts on one profile, so two
  // selected rows disable both, although Annexe alone enabled them.
  Clic(l, Cellule(c, "01", "Distant"), Qt::ControlModifier);
  EXPECT_EQ(l.NombreLignesSelectionnees(), 2);
  EXPECT_FALSE(c.BtnCreerRaccourci->isEnabled());
  EXPECT_FALSE(c.BtnSupprimerPlanning->isEnabled());
  // A profile in service: no deletion; bound to another machine: no shortcut.
  Clic(l, Cellule(c, "01", "Archives"));
  EXPECT_FALSE(c.BtnCreerRaccourci->isEnabled());
  EXPECT_FALSE(c.BtnSupprimerPlanning->isEnabled());
}

TEST_F(CadreProfils, LaColonneDeLaBaseChargeUnPlanningLocalEtRefuseLesAutres) {
  auto& c = Cadre("SPR");
  struct TCas {
    const char* profil;
    const char* boite;
  };
  // Annexe alone reaches the callback, with its number 11. The other three each stop at a
  // different refusal and must leave `ouverts` empty.
  const TCas cas[] = {
      {"Annexe", nullptr},
      {"Lycee", "ListeProfilsServeurPlanningEnCours"},
      {"Archives", "ListeProfilsServeurPlanningDejaChargeParAutreServeur"},
      {"Distant", "ListeProfilsServeurCePlanningNEstPasAssocieAuPosteLocal"},
  };
  for (const TCas& k : cas) {
    SCOPED_TRACE(k.profil);
    boites.clear();
    ouverts.clear();
    DoubleClic(c.Liste(), Cellule(c, "02", k.profil));
    EXPECT_EQ(ouverts, k.boite ? std::vector<std::int32_t>{} : std::vector<std::int32_t>{11});
    ASSERT_EQ(boites.size(), k.boite ? 1u : 0u);
    if (k.boite) EXPECT_NE(boites[0].find(TraduireCle(k.boite)), String::npos);
  }
}

TEST_F(CadreProfils, LaMachineSeDetacheApresSaConfirmation) {
  auto& c = Cadre("SPR");
  // No is answered before Yes, because Yes detaches the machine and the second round needs it
  // still attached for the question to be asked again.
  for (std::int32_t r : {mrNon, mrOui}) {
    SCOPED_TRACE(r);
    reponse = r;
    boites.clear();
    DoubleClic(c.Liste(), Cellule(c, "03", "Distant"));
    ASSERT_EQ(boites.size(), 1u);
    EXPECT_NE(boites[0].find(TraduireCle("ListeProfilsServeurEslPrincipalVoulezVousSupprimer")), String::npos);
  }
  // The detachment is checked in the controller's record, where both the host name and the machine
  // value are emptied, and then in the refreshed cell.
  Revenir(c, [&] { return Controleur(13)->NomHote.Vide(); });
  EXPECT_EQ(Controleur(13)->Machine[1], 0u);
  EXPECT_EQ(c.Modele().TexteCellule(c.LigneModele(Ligne(c, "Distant")), L::Machine), "");
}

TEST_F(CadreProfils, LeBoutonEtLeGlisserHorsDeLaListeSupprimentApresConfirmation) {
  auto& c = Cadre("SPR");
  TZytStringList& l = c.Liste();
  reponse = mrOui;
  Clic(l, Cellule(c, "01", "Annexe"));
  QTest::mouseClick(c.BtnSupprimerPlanning, Qt::LeftButton);
  // The profile must be gone from the controller and from the server's own base; either one alone
  // could be ahead of the other.
  Revenir(c, [&] { return !Controleur(11) && !Base().ChercherProfilServeur(11); });
  EXPECT_EQ(Ligne(c, "Annexe"), -1);
  // The deleted row was the selected one, so the button loses its target and is disabled again.
  EXPECT_FALSE(c.BtnSupprimerPlanning->isEnabled());

  const QPoint p = Cellule(c, "01", "Distant");
  Appui(l, p);
  test_fenetre::Tourner(std::chrono::milliseconds(500));
  // The frame is 320 pixels high, so a y of 2000 is far below the list: the row is released
  // outside it, which asks for the deletion.
  Bouger(l, QPoint(p.x(), 2000));
  Relache(l, QPoint(p.x(), 2000));
  Revenir(c, [&] { return !Controleur(13) && !Base().ChercherProfilServeur(13); });
  EXPECT_EQ(Ligne(c, "Distant"), -1);
  EXPECT_EQ(boites.size(), 2u);  // the two confirmations
}

TEST_F(CadreProfils, UnProfilSupprimeParLeControleurPendantSaSaisieArreteLaSaisieSansRienEnvoyer) {
  auto& c = Cadre("SPR");
  bool ouverte = false;
  // All of this runs inside the double click below, while the name entry is open. A failed ASSERT
  // here leaves only the lambda, and the test goes on to its own checks.
  QMetaObject::invokeMethod(qApp, [&] {
    ouverte = ChampSaisieExiste();
    // Another administrator deletes the profile: the controller applies it
    // and broadcasts; the main window refreshes the frame shown.
    ASSERT_TRUE(Base().ChercherProfilServeur(11));
    // The call takes no number: it deletes the current profile, so the search for 11 has to come
    // right before it.
    ASSERT_TRUE(Client().SupprimerProfilServeur());
    ASSERT_TRUE(AttendreQt([&] { return !Base().ChercherProfilServeur(11); }));
    Taper(Champ(), QStringLiteral("Perdu"));
    // The refresh is the step that finds the edited profile missing and cancels the entry. The
    // text was typed before it, so there is something that could wrongly be sent.
    c.Actualiser();
    // Still open, the entry would be validated here.
    TaperEnsuite(QString(), false);
  }, Qt::QueuedConnection);
  DoubleClic(c.Liste(), Cellule(c, "01", "Annexe"));
  EXPECT_TRUE(ouverte);
  EXPECT_TRUE(EtatSaisie & kSaisieAnnulee);
  ASSERT_EQ(boites.size(), 1u);
  EXPECT_EQ(boites[0], TraduireCle("EcrAdminEnregistrementSupprimeDurantSaisie"));
  // Gives anything still queued the time to reach the controller before looking for "Perdu" there.
  Pomper();
  EXPECT_EQ(ControleurParNom("Perdu"), nullptr);
  EXPECT_EQ(Ligne(c, "Annexe"), -1);
}

}  // namespace
