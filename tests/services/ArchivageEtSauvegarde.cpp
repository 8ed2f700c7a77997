// The backup and archive settings edited on an open base: the rule of each
// setting, the disk-space information, the records handed back (and what the
// clients receive of them, laid out by hand), and the re-planning.
#include "services/ArchivageEtSauvegarde.h"

#include <cmath>

#include "OutilsServices.h"
#include "planning/base/Sauvegardes.h"

namespace {

using namespace essai_services;

// Binary units, 2^20 and 2^30 bytes. The cases below are built from them so that a size can sit
// exactly on a unit boundary or one byte past it.
constexpr std::int64_t kMio = 1048576;
constexpr std::int64_t kGio = 1073741824;

String T(const char* cle) { return TexteCle(cle); }

// P() returns a reference to the open base's own parameters, so a test presets them before it
// builds an edition and reads them again once the edition has ended. Values read through the
// edition are its working ones until then. Maintenant() reads the fixture's clock, so expected
// dates are computed from the same moment as the results.
class ReglagesArchivage : public BaseServices {
 protected:
  TParametresBase& P() { return planning->Parametres; }
  TDateTime Maintenant() { return horloge.DateHeure(); }
};

TEST(FrequenceSauvegarde, LeRangEtLaPeriodeSeCorrespondentEtLeResteDonneUneHeure) {
  const std::pair<std::int32_t, std::int32_t> paires[] = {{0, 1}, {1, 2}, {2, 4}, {3, 6}, {4, 12}, {5, 24}};
  for (const auto& [rang, heures] : paires) {
    EXPECT_EQ(FrequenceDeRang(rang), heures) << rang;
    EXPECT_EQ(RangDeFrequence(heures), rang) << heures;
  }
  // Outside the table both conversions fall back to its first entry: an unknown rank gives 1 hour
  // and an unknown period gives rank 0. The two are inverse only on the six pairs above: 48 hours
  // become rank 0, which reads back as 1 hour.
  for (const std::int32_t rang : {-1, 6, 100}) EXPECT_EQ(FrequenceDeRang(rang), 1) << rang;
  for (const std::int32_t heures : {0, 3, 48, -6}) EXPECT_EQ(RangDeFrequence(heures), 0) << heures;
}

// taille and libre are given in bytes. taillesAttendues packs two numbers around one space,
// because the size and the need are shown in the same unit, uniteTaille; the free space has its
// own number and its own unit.
struct CasEspace {
  const char* nom;
  std::int64_t taille;
  std::int32_t nombre;
  std::int64_t libre;
  const char* taillesAttendues;  // size, need
  const char* uniteTaille;
  const char* libreAttendu;
  const char* uniteLibre;
  const char* commentaire;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name in a
// failure message, where it would otherwise dump the bytes of the struct.
void PrintTo(const CasEspace& c, std::ostream* os) { *os << c.nom; }

class EspaceDisque : public ::testing::TestWithParam<CasEspace> {};

TEST_P(EspaceDisque, TailleBesoinEtPlaceLibreDansLeurUniteEtLeBonCommentaire) {
  const CasEspace& c = GetParam();
  const std::string tailles = c.taillesAttendues;
  // Splits the pair at its space: "300 4500" gives 300 as the size and 4500 as the need. Each case
  // must keep exactly that form.
  const auto blanc = tailles.find(' ');
  const String unite = T(c.uniteTaille);
  // The expected text is rebuilt from the same message keys as the screen, so it holds in whatever
  // language the texts are loaded. It has three lines ended by \r\n, an empty line, then the
  // verdict. The word after the count has two keys, the one ending in P from 2 archives up and the
  // one ending in S for a single one.
  const String attendu =
      T("EcrArchivageEtSauvegardeNbArchivesConserveesClickTailleBaseActu") + " " + tailles.substr(0, blanc) + " " +
      unite + "\r\n" + T("EcrArchivageEtSauvegardeNbArchivesConserveesClickEspDisqueNeces") + " " +
      std::to_string(c.nombre) + " " +
      T(c.nombre > 1 ? "EcrArchivageEtSauvegardeNbArchivesConserveesClickEspDisqueNecesP"
                     : "EcrArchivageEtSauvegardeNbArchivesConserveesClickEspDisqueNecesS") +
      " " + tailles.substr(blanc + 1) + " " + unite + "\r\n" +
      T("EcrArchivageEtSauvegardeNbArchivesConserveesClickEspDisqueDispo") + " /archives " +
      T("EcrArchivageEtSauvegardeNbArchivesConserveesClickEspDisqueDispo:") + " " + c.libreAttendu + " " +
      T(c.uniteLibre) + "\r\n\r\n" + T(c.commentaire);
  EXPECT_EQ(TexteEspaceDisque(c.taille, c.nombre, "/archives", c.libre), attendu);
}

// The unit follows the size alone, and the need keeps it: 512000 bytes times 15 is shown as
// 7680000 bytes although that exceeds a megabyte. A size of exactly 1048576 still counts in bytes;
// one byte more switches to megabytes, rounded down, so 1048577 shows as 1 and two archives need
// 2. The verdict compares the need with the free space in the free space's unit: 2 megabytes
// against 1 gives Commentaire1, 1 against 500 gives Commentaire2.
INSTANTIATE_TEST_SUITE_P(
    Cas, EspaceDisque,
    ::testing::Values(
        // The need in gigabytes is 0: enough room.
        CasEspace{"OctetsEtGigaOctets", 512000, 15, 20 * kGio, "512000 7680000",
                  "EcrArchivageEtSauvegardeNbArchivesConserveesClickOctet", "20",
                  "EcrArchivageEtSauvegardeNbArchivesConserveesClickGo",
                  "EcrArchivageEtSauvegardeNbArchivesConserveesClickCommentaire2"},
        // 4500 megabytes are 4 gigabytes, more than 3.
        CasEspace{"MegaOctetsEtGigaOctets", 300 * kMio, 15, 3 * kGio, "300 4500",
                  "EcrArchivageEtSauvegardeNbArchivesConserveesClickMo", "3",
                  "EcrArchivageEtSauvegardeNbArchivesConserveesClickGo",
                  "EcrArchivageEtSauvegardeNbArchivesConserveesClickCommentaire1"},
        CasEspace{"UnMegaOctetPileEnOctets", kMio, 1, 500 * kMio, "1048576 1048576",
                  "EcrArchivageEtSauvegardeNbArchivesConserveesClickOctet", "500",
                  "EcrArchivageEtSauvegardeNbArchivesConserveesClickMo",
                  "EcrArchivageEtSauvegardeNbArchivesConserveesClickCommentaire2"},
        CasEspace{"UnOctetDePlusEnMegaOctets", kMio + 1, 2, kMio, "1 2", "EcrArchivageEtSauvegardeNbArchivesConserveesClickMo",
                  "1", "EcrArchivageEtSauvegardeNbArchivesConserveesClickMo",
                  "EcrArchivageEtSauvegardeNbArchivesConserveesClickCommentaire1"}),
    [](const auto& info) { return std::string(info.param.nom); });

// heuresRestantes is the delay before the next backup when the edition starts, and heuresAttendues
// the delay left after the rank has been chosen. Both are in hours.
struct CasFrequence {
  const char* nom;
  double heuresRestantes;
  std::int32_t rang;
  double heuresAttendues;  // from now
};
void PrintTo(const CasFrequence& c, std::ostream* os) { *os << c.nom; }

// The parameter comes through WithParamInterface because the settings fixture is already a test
// class; TestWithParam would bring in a second ::testing::Test base and make the class ambiguous.
class FrequenceChoisie : public ReglagesArchivage, public ::testing::WithParamInterface<CasFrequence> {};

TEST_P(FrequenceChoisie, LaProchaineSauvegardeNeReculeJamaisAuDelaDeLaPeriode) {
  const CasFrequence& c = GetParam();
  // Dates count in days, hence the division by 24. The date is set before the edition is built,
  // since the edition starts from the parameters it finds then.
  P().Sauvegarde.ProchaineSauvegarde = Maintenant() + c.heuresRestantes / 24.0;
  TEditionArchivageEtSauvegarde edition;
  const int avant = app.planifications;
  ASSERT_TRUE(edition.ChoisirRangFrequence(c.rang));
  EXPECT_EQ(edition.Sauvegarde().Frequence, FrequenceDeRang(c.rang));
  // Hours divided by 24 are rarely exact in binary, so the dates are compared within 1e-9 day,
  // less than a tenth of a millisecond.
  EXPECT_NEAR(edition.Sauvegarde().ProchaineSauvegarde, Maintenant() + c.heuresAttendues / 24.0, 1e-9);
  EXPECT_GT(app.planifications, avant) << "the timers follow";
}

// The expected delay is the smaller of the remaining time and the new period. Rank 3 is 6 hours:
// with 20 hours left the backup comes forward to 6. Rank 5 is 24 hours: with 3 left it stays at 3.
// At equality, 6 and 6, the date does not move.
INSTANTIATE_TEST_SUITE_P(Cas, FrequenceChoisie,
                         ::testing::Values(CasFrequence{"SixHeuresQuandLaProchaineEstAVingt", 20, 3, 6},
                                           CasFrequence{"VingtQuatreHeuresQuandLaProchaineEstATrois", 3, 5, 3},
                                           CasFrequence{"PileLaPeriodeResteEnPlace", 6, 3, 6}),
                         [](const auto& info) { return std::string(info.param.nom); });

// attendu is the count held after the entry, whether it was accepted or not. It has to be read
// with accepte: letters are accepted yet leave the count as it was.
struct CasNombre {
  const char* nom;
  const char* saisie;
  bool accepte;
  std::int32_t attendu;
};
void PrintTo(const CasNombre& c, std::ostream* os) { *os << c.nom; }

class NombreArchives : public ReglagesArchivage, public ::testing::WithParamInterface<CasNombre> {};

TEST_P(NombreArchives, LesBlancsTombentLesLettresGardentEtHorsDeUnADeuxCentsEstRefuse) {
  const CasNombre& c = GetParam();
  // A known starting count, so that a case expecting 15 proves that the old value survived.
  P().Archivage.NombreArchives = 15;
  TEditionArchivageEtSauvegarde edition;
  const String saisie = c.saisie;
  messages.clear();
  EXPECT_EQ(edition.SaisirNombreArchives(&saisie), c.accepte);
  EXPECT_EQ(edition.Archivage().NombreArchives, c.attendu);
  // Both outcomes give exactly one message, the information or the refusal. The check is an ASSERT
  // because the lines below read messages[0].
  ASSERT_EQ(messages.size(), 1u);
  // rfind with position 0 can only match at the start, so this tests a prefix: the rest of the
  // text depends on the size of the base and the room on the disk.
  if (c.accepte)
    EXPECT_EQ(messages[0].rfind(T("EcrArchivageEtSauvegardeNbArchivesConserveesClickTailleBaseActu"), 0), 0u)
        << "the disk-space information follows";
  else
    EXPECT_EQ(messages[0], T("EcrParametreServeurValeurInvalide") + " 1 " + T("EcrParametreServeurEt") + " 200.");
}

// The accepted range is 1 to 200, both ends included, and 0 and 201 are the first values refused
// on either side. Blanks go before the number is read, inside as well as around it, so "2 0" is
// 20.
INSTANTIATE_TEST_SUITE_P(Cas, NombreArchives,
                         ::testing::Values(CasNombre{"DeuxBlancZero", "2 0", true, 20},
                                           CasNombre{"EntreBlancs", " 1 ", true, 1},
                                           CasNombre{"DeuxCents", "200", true, 200},
                                           CasNombre{"Lettres", "abc", true, 15},
                                           CasNombre{"Zero", "0", false, 15},
                                           CasNombre{"DeuxCentUn", "201", false, 15},
                                           CasNombre{"Negatif", "-3", false, 15}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(ReglagesArchivage, UneSaisieDuNombreAnnuleeMontreLaPlaceSansRienChanger) {
  TEditionArchivageEtSauvegarde edition;
  const std::int32_t avant = edition.Archivage().NombreArchives;
  messages.clear();
  // A null pointer stands for a cancelled prompt, as opposed to an empty or unreadable entry. It
  // counts as a success and still shows the disk-space information.
  EXPECT_TRUE(edition.SaisirNombreArchives(nullptr));
  EXPECT_EQ(edition.Archivage().NombreArchives, avant);
  ASSERT_EQ(messages.size(), 1u);
  // The base's own size, in bytes below a megabyte.
  EXPECT_NE(messages[0].find(" " + std::to_string(TailleFichiersBase(Chemin("Lycee.SMP"))) + " "), String::npos);
}

struct CasHeure {
  const char* nom;
  const char* saisie;
  bool acceptee;
};
void PrintTo(const CasHeure& c, std::ostream* os) { *os << c.nom; }

class HeureArchivage : public ReglagesArchivage, public ::testing::WithParamInterface<CasHeure> {};

// A blank time used to pass the check and leave the archive time undefined:
// it is refused now, as an invalid one.
TEST_P(HeureArchivage, UneHeureValideDevientLHeureDuProchainArchivageLesAutresSontRefusees) {
  const CasHeure& c = GetParam();
  P().Archivage.Heure = 8.0 / 24.0;
  // The whole part is the day and the fraction the time. Both fields hold 08:00 at the start,
  // because a new time has to change the setting and the planned date together.
  P().Archivage.ProchainArchivage = 46373.0 + 8.0 / 24.0;
  TEditionArchivageEtSauvegarde edition;
  messages.clear();
  EXPECT_EQ(edition.SaisirHeureArchivage(c.saisie), c.acceptee);
  if (c.acceptee) {
    // Three quarters of a day, 18/24, is exact in binary, and so is 46373.75, so plain equality is
    // enough here.
    EXPECT_EQ(edition.Archivage().Heure, 0.75);
    EXPECT_EQ(edition.Archivage().ProchainArchivage, 46373.75) << "same day, new time";
    EXPECT_EQ(edition.TexteHeureArchivage(), "18:00");
    EXPECT_TRUE(messages.empty());
  } else {
    EXPECT_EQ(edition.Archivage().Heure, 8.0 / 24.0);
    EXPECT_EQ(edition.Archivage().ProchainArchivage, 46373.0 + 8.0 / 24.0);
    // Comparing the whole list also proves that the refusal is told only once.
    EXPECT_EQ(messages, std::vector<String>{T("EcrEtatHoraireNonValide")});
  }
}

INSTANTIATE_TEST_SUITE_P(Cas, HeureArchivage,
                         ::testing::Values(CasHeure{"DixHuitHeures", "18:00", true},
                                           CasHeure{"VingtCinqHeures", "25:00", false},
                                           CasHeure{"SoixanteMinutes", "10:60", false},
                                           CasHeure{"Blanche", "  :  ", false},
                                           CasHeure{"Vide", "", false}),
                         [](const auto& info) { return std::string(info.param.nom); });

// A cancelled folder dialog used to store the folder it started from (made
// on disk for the occasion): the folder set stays as it was now.
TEST_F(ReglagesArchivage, LeDialogueAnnuleLaisseLeDossierEtUnDossierHorsRacineEstRefuse) {
  P().Sauvegarde.Repertoire.Affecter(Chemin("sauv"));
  TEditionArchivageEtSauvegarde edition;
  // An empty choice plays the cancelled dialog; a value plays the folder picked.
  dossierChoisi.reset();
  EXPECT_FALSE(edition.ChoisirDossier(true));
  EXPECT_EQ(edition.Sauvegarde().Repertoire.Chaine(), Chemin("sauv"));
  ASSERT_EQ(departs.size(), 1u);
  EXPECT_EQ(departs[0], Chemin("sauv")) << "the dialog starts at the folder set";

  TDossierTemporaire ailleurs;
  // The link lies under the root but leads out of it, so a check on the text of the path alone
  // would accept it. The loop also tries a folder plainly elsewhere and a path that climbs out
  // with "..". Each one must leave the folder as set and add one message, hence the 3 below.
  fs::create_directory_symlink(ailleurs.Chemin(), Chemin("lien"));
  messages.clear();
  for (const std::string& hors : {ailleurs.Chemin(), Chemin("lien"), Chemin("../x")}) {
    dossierChoisi = hors;
    EXPECT_FALSE(edition.ChoisirDossier(true)) << hors;
    EXPECT_EQ(edition.Sauvegarde().Repertoire.Chaine(), Chemin("sauv")) << hors;
  }
  EXPECT_EQ(messages.size(), 3u);

  dossierChoisi = Chemin("archives/lycee");
  // The flag selects the record: true sets the backup folder, as above, and false the archive
  // folder.
  EXPECT_TRUE(edition.ChoisirDossier(false));
  EXPECT_EQ(edition.Archivage().Repertoire.Chaine(), Chemin("archives/lycee"));
}

// Reset and the end of the form used to change the records in exclusive use
// and send them all the same: nothing changes and nothing is sent now.
TEST_F(ReglagesArchivage, EnUsageExclusifRienNeChangeNiNEstEnvoye) {
  app.exclusif = true;
  // Copies taken by value before the edition exists; references would follow a change and the
  // comparison at the end would prove nothing.
  const TypeParametresSauvegarde sauvegarde = P().Sauvegarde;
  const TypeParametresArchivage archivage = P().Archivage;
  {
    // The inner block destroys the edition before the checks, so they also cover whatever its end
    // does.
    TEditionArchivageEtSauvegarde edition;
    EXPECT_TRUE(edition.ModeExclusif());
    EXPECT_FALSE(edition.Reinitialiser());
    // Asks for the opposite of the current state, so that a call wrongly let through would show in
    // the comparison of the records.
    EXPECT_FALSE(edition.Activer(true, !sauvegarde.Active));
    EXPECT_FALSE(edition.ChoisirRangFrequence(5));
    const String trois = "3";
    EXPECT_FALSE(edition.SaisirNombreArchives(&trois));
    EXPECT_FALSE(edition.SaisirHeureArchivage("18:00"));
    EXPECT_FALSE(edition.ChoisirDossier(true));
  }
  EXPECT_TRUE(P().Sauvegarde.Egal(sauvegarde));
  EXPECT_TRUE(P().Archivage.Egal(archivage));
  EXPECT_TRUE(serveur.diffusions.empty());
}

// The short string of a folder as the records hold it: length byte, the
// characters, zeros up to 256 bytes.
OctetsV Chaine256(const std::string& texte) {
  OctetsV o(256, 0);
  // The length must fit in one byte: texte may have at most 255 characters, which also keeps the
  // copy below inside the 256 bytes.
  o[0] = std::uint8_t(texte.size());
  std::copy(texte.begin(), texte.end(), o.begin() + 1);
  return o;
}

TEST_F(ReglagesArchivage, LaFinDeLEditionEnvoieLesDeuxEnregistrementsEtEcritLesParametres) {
  // An archive dated day 46000, over a year before the fixture's date, gives the purge something
  // it could remove.
  const String ancienne = Chemin("archives/") + NomDossierArchive(46000) + "/Lycee_ARCH.SMP";
  EcrireFichier(ancienne, "vieille archive");
  {
    TEditionArchivageEtSauvegarde edition;
    ASSERT_TRUE(edition.ChoisirRangFrequence(3));  // 4 hours away by default: now + 6 hours is further
    dossierChoisi = Chemin("sauv");
    ASSERT_TRUE(edition.ChoisirDossier(true));
    dossierChoisi = Chemin("archives");
    ASSERT_TRUE(edition.ChoisirDossier(false));
    ASSERT_TRUE(edition.SaisirHeureArchivage("18:00"));
    const String deux = "2";
    ASSERT_TRUE(edition.SaisirNombreArchives(&deux));
    // Nothing reaches the base parameters or the clients before the end.
    EXPECT_TRUE(serveur.diffusions.empty());
    edition.Terminer();
  }
  // Counted after the edition is destroyed: Terminer sends one message for each record, backup
  // first, and the destruction that follows adds none.
  ASSERT_EQ(serveur.diffusions.size(), 2u);
  // Backup: Active, 3 bytes of padding, the period, the folder, the next
  // backup (now + 4 hours as the default left it: 6 hours would be later).
  OctetsV sauvegarde = {0x01, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00};
  const OctetsV dossierSauv = Chaine256(Chemin("sauv"));
  sauvegarde.insert(sauvegarde.end(), dossierSauv.begin(), dossierSauv.end());
  // 46372.6666... : 16 December 2026, 16:00.
  const double prochaine = EncoderDateHeure(2026, 12, 16, 16);
  OctetsV date(8);
  std::memcpy(date.data(), &prochaine, 8);
  EXPECT_EQ(std::get<0>(serveur.diffusions[0]), 0x80010F00u);
  EXPECT_EQ(std::get<2>(serveur.diffusions[0]).size(), 272u);
  // The first 264 bytes, 8 of header and 256 of folder, must match exactly. The last 8 hold the
  // date, whose lowest bits depend on rounding, so it is decoded and compared within a tolerance.
  EXPECT_EQ(OctetsV(std::get<2>(serveur.diffusions[0]).begin(), std::get<2>(serveur.diffusions[0]).begin() + 264),
            sauvegarde);
  EXPECT_NEAR(TypeParametresSauvegarde::Lire(std::span<const std::uint8_t, 272>(std::get<2>(serveur.diffusions[0]).data(), 272))
                  .ProchaineSauvegarde,
              prochaine, 1e-6);
  // Archive: Active, 7 bytes of padding, 18:00, 2 kept, the folder, 4
  // bytes of padding, tomorrow at 18:00 (08:00 had passed at noon).
  OctetsV archivage = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                       0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE8, 0x3F,  // 0.75
                       0x02, 0x00, 0x00, 0x00};
  const OctetsV dossierArch = Chaine256(Chemin("archives"));
  archivage.insert(archivage.end(), dossierArch.begin(), dossierArch.end());
  // The 4 zero bytes bring the offset from 276 to 280, a multiple of 8 as the date that follows
  // requires. The date is the little-endian double 46373.75, which is exact, so this record can be
  // compared whole: 288 bytes.
  const OctetsV fin = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xB8, 0xA4, 0xE6, 0x40};  // 46373.75
  archivage.insert(archivage.end(), fin.begin(), fin.end());
  EXPECT_EQ(std::get<0>(serveur.diffusions[1]), 0x80010F01u);
  EXPECT_EQ(std::get<2>(serveur.diffusions[1]), archivage);
  // The base parameters hold them, the control file on disk too.
  EXPECT_EQ(P().Sauvegarde.Repertoire.Chaine(), Chemin("sauv"));
  EXPECT_EQ(P().Archivage.NombreArchives, 2);
  const std::string controle = LireDossier(dossier.Chemin()).at("Lycee.SMP");
  EXPECT_NE(controle.find(Chemin("archives")), std::string::npos) << "the parameters section is written";
  // The purge followed the new count: one old archive, none made since, kept.
  EXPECT_TRUE(fs::exists(ancienne));
}

}  // namespace
