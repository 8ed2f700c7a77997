/*
 * Writes a copy of the base's tables as a set of dBase files, ZYT_<table>.DBF, in one folder.
 * ExporterBaseDBase takes the image first, then has it prepared and written in a job run outside
 * the loop, and reports a failure once that job is done. The writer sorts the main tables and
 * numbers their records when it is built, so a file can refer to records of another file whatever
 * the order of writing. Its methods each describe one file and leave the mechanics to Fichier,
 * which shares one result among them and skips the files that follow a failure.
 */
#include "services/ExportationDBase.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

#include "kernel/system/Dialogues.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/VieBase.h"
#include "planning/entities/Matiere.h"
#include "planning/tables/Civilite.h"
#include "planning/tables/Cours.h"
#include "planning/tables/Discipline.h"
#include "planning/tables/Eleve.h"
#include "planning/tables/JourFerie.h"
#include "planning/tables/Lieu.h"
#include "planning/tables/Partition.h"
#include "planning/tables/Pays.h"
#include "planning/tables/Ponderation.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/RelationRessourceEleve.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/Statut.h"
#include "platform/mail/TransportSmtp.h"
#include "services/FichierDBase.h"

String NomGenreRessource(std::uint8_t genre) {
  switch (genre & 0x7F) {
    case GR_Professeur: return "Professeur";
    case GR_Groupe: return "Groupe";
    case GR_Classe: return "Classe";
    case GR_PartieNommee:
    case GR_PartieSansNom: return "PartieDivision";
    case GR_Salle: return "Salle";
    default: return "???";
  }
}

String NomEtatCours(std::uint8_t etat) {
  // The state is the index in this table, so the order of the names is the mapping: 2 gives
  // "Pose". A state of 6 or more gives an empty text instead of reading past the end.
  static const char* const kNoms[] = {"Echec", "Impose", "Pose", "APoser", "NonPlacable", "TjsPose"};
  return etat < 6 ? String(kNoms[etat]) : String();
}

namespace {

using TPositions = std::unordered_map<std::uint32_t, std::int32_t>;

// "D_1" to "D_52", made once.
const std::vector<String>& NomsSemaines() {
  static const std::vector<String> noms = [] {
    // Entry 0 stays empty so that the week number is the index, without an offset.
    std::vector<String> n(53);
    for (int s = 1; s <= 52; ++s) n[std::size_t(s)] = "D_" + std::to_string(s);
    return n;
  }();
  return noms;
}

std::int32_t Position(const TPositions& positions, std::uint32_t numero) {
  auto it = positions.find(numero);
  // 0 stands for no record. The files numbered with i + 1 start at 1, so it cannot be confused
  // with one of their records.
  return it == positions.end() ? 0 : it->second;
}

// Cuts spaces and control characters at both ends. The bytes are compared unsigned, otherwise an
// accented letter could count as negative and be cut too.
String Trim(std::string_view texte) {
  std::size_t debut = 0, fin = texte.size();
  while (debut < fin && std::uint8_t(texte[debut]) <= ' ') ++debut;
  while (fin > debut && std::uint8_t(texte[fin - 1]) <= ' ') --fin;
  return String(texte.substr(debut, fin - debut));
}

std::int32_t Entier(std::string_view texte) {
  const String t = Trim(texte);
  if (t.empty()) return 0;
  char* fin = nullptr;
  const long v = std::strtol(t.c_str(), &fin, 10);
  // The whole trimmed text must be a number: "08" gives 8, since base 10 is imposed, while "8h"
  // gives 0, as an empty text does.
  return fin && *fin == 0 ? std::int32_t(v) : 0;
}

// One column of a file as the tables below list it. The number of decimals is not part of it:
// Fichier passes 0.
struct TChampDecrit {
  const char* Nom;
  TGenreChampDBase Genre;
  std::int32_t Longueur;
};

// Three numberings meet in this class. A numero is the record number stored in links between
// tables, a rang is the row in the image's table, and a position is what the files show as IDENT.
// Numeros goes from rang to numero, Rang from numero to rang, and the pos maps from numero to
// position.
class TEcrivain {
 public:
  // The list of courses becomes a set because it is searched once for each course and each course
  // relation. The image is kept by reference, not copied.
  TEcrivain(const TImageExport& image, const std::vector<std::uint32_t>& coursExport, double date,
            const String& dossier)
      : im_(image), date_(date), dossier_(dossier), coursExport_(coursExport.begin(), coursExport.end()) {
    // One order and one numbering cover the resources of all genres. The IDENT of a room or a
    // class therefore comes from the whole list and does not restart at 1 in its own file, which
    // lets a single map resolve links to any genre.
    ordreRessources_ = im_.Ressources.Ordre(DescriptionRessource(), CR_GenrePartitionNomPrenomCode);
    posRessources_ = im_.Ressources.Positions(ordreRessources_);
    // The courses are numbered before the choice of those to export, so the numbers in the file
    // can have gaps when some are left out.
    ordreCours_ = im_.Cours.Ordre(DescriptionCours(), 1);
    posCours_ = im_.Cours.Positions(ordreCours_);
    // The inner assignment keeps the order for writing the file while the same order gives the
    // positions. The two must come from the same sort, or links from the courses would point at
    // other subjects.
    posMatieres_ = im_.Matieres.Positions(ordreMatieres_ = im_.Matieres.Ordre(DescriptionMatiere(), 1));
    posCivilites_ = im_.Civilites.Positions(ordreCivilites_ = im_.Civilites.Ordre(DescriptionCivilite(), 1));
    posPonderations_ =
        im_.Ponderations.Positions(ordrePonderations_ = im_.Ponderations.Ordre(DescriptionPonderation(), 1));
    // The disciplines' first key: code, then label.
    ordreDisciplines_.resize(im_.Disciplines.Nombre());
    // The sort works on row numbers, starting from the identity, and leaves the image's rows where
    // they are.
    for (std::uint32_t i = 0; i < ordreDisciplines_.size(); ++i) ordreDisciplines_[i] = i;
    std::stable_sort(ordreDisciplines_.begin(), ordreDisciplines_.end(), [&](std::uint32_t a, std::uint32_t b) {
      const auto& x = im_.Disciplines.Ligne<TArticleDiscipline>(a);
      const auto& y = im_.Disciplines.Ligne<TArticleDiscipline>(b);
      return ComparerChainesCourtes(&x.Code, &y.Code, sizeof x.Code) < 0;
    });
    posDisciplines_ = im_.Disciplines.Positions(ordreDisciplines_);
    TJoursOuvres jours;
    jours.Definir(im_.JoursOuvres);
    jours_ = jours;
    // The grid's start: the first start label, hours before the separator
    // and minutes after it.
    const std::string_view libelle = im_.LibellesHeures[0][0].Libelle.Vue();
    // An empty separator is set apart because find would locate it at 0 and the whole label would
    // then be read as minutes.
    const std::size_t sep = im_.SeparateurHeure.empty() ? String::npos : libelle.find(im_.SeparateurHeure);
    // With "h" as separator, "8h30" gives 8 * 60 + 30 = 510 minutes after midnight. A label
    // without the separator is read as whole hours: "8" gives 480.
    heureDebutMinutes_ = sep == String::npos
                             ? Entier(libelle) * 60
                             : Entier(libelle.substr(0, sep)) * 60 + Entier(libelle.substr(sep + im_.SeparateurHeure.size()));
  }

  // Good for one call: the result is moved out at the end. The positions already exist, so no file
  // waits for another, and after a failure the remaining calls return at once.
  TResultatEcritureDBase Ecrire() {
    Matieres();
    Civilites();
    Disciplines();
    Ponderations();
    Professeurs();
    Groupes();
    Classes();
    Partitions();
    Parties();
    Salles();
    RelationsRessource();
    Cours();
    RelationsCours();
    JoursFeries();
    Constante();
    LibellesHeure();
    Lieux();
    Pays();
    Eleves();
    return std::move(resultat_);
  }

 private:
  std::int32_t DureeEnMinutes(std::int32_t places) const {
    // -1 is set apart and gives 0 rather than a negative duration.
    if (places == -1) return 0;
    // With 4 places per hour a place lasts 15 minutes, so 6 places give 90. The lower bound of 1
    // avoids a division by zero on a grid that is not set.
    return places * (60 / std::max(im_.Grille.PlacesParHeure, 1));
  }
  // Minutes from midnight of the first day to the start of the place; -1 for a place outside the
  // grid, such as that of a course with a negative place.
  std::int32_t PlaceEnMinutes(std::int32_t place) const {
    if (place < 0 || place >= im_.Grille.PlacesGrille) return -1;
    // The day counts from 1, hence the -1. With 40 places a day, 4 per hour and a start at 480,
    // place 46 falling on day 2 gives 1440 + 480 + 6 * 15 = 2010.
    return (jours_.JourDePlace(place, im_.Grille) - 1) * 1440 + heureDebutMinutes_ +
           (place % std::max(im_.Grille.PlacesParJour, 1)) * (60 / std::max(im_.Grille.PlacesParHeure, 1));
  }

  const TArticleRessource& Ressource(std::size_t rang) const { return im_.Ressources.Ligne<TArticleRessource>(rang); }
  // Takes the number stored in a link, where Ressource takes a row. Null means the image has no
  // such record, so callers must test it.
  const TArticleRessource* RessourceDeNumero(std::uint32_t numero) const {
    const std::int64_t rang = im_.Ressources.Rang(numero);
    return rang < 0 ? nullptr : &Ressource(std::size_t(rang));
  }

  // One file: its fields, then `nombre` records each filled by `remplir`.
  template <class F>
  void Fichier(const char* table, std::initializer_list<TChampDecrit> champs, std::size_t nombre, F remplir,
               const std::function<void(TypeFichierDBase&)>& autresChamps = nullptr) {
    // One failure stops the series, so Erreur keeps the message of the first file that failed.
    if (!resultat_.Succes) return;
    const String chemin = dossier_ + "/ZYT_" + table + ".DBF";
    TypeFichierDBase d;
    try {
      InitialiserFichierDBase(chemin, d);
      for (const TChampDecrit& c : champs) AjouterChampDBase(c.Nom, c.Genre, c.Longueur, 0, d);
      // Columns whose count or names are computed come after the fixed ones, and before any record
      // is written.
      if (autresChamps) autresChamps(d);
      std::size_t i = 0;
      EcrireFichierDBase(d, nullptr,
                         [&](TypeFichierDBase& f) {
                           // True ends the file and adds no record; false says that one was
                           // filled. With nombre at 0 the first call ends it, and the file has its
                           // columns but no record.
                           if (i >= nombre) return true;
                           remplir(f, i++);
                           return false;
                         },
                         nullptr);
      // Reached only when nothing was thrown, so the list names the files written to the end.
      resultat_.Fichiers.push_back(chemin);
    } catch (const EDBError& e) {
      // The error is kept in the result instead of leaving the method, so the warnings and the
      // release below still take place for this file.
      resultat_.Succes = false;
      resultat_.Erreur = e.Message;
    }
    // The warnings are copied before the release, and those of a file that failed are kept as
    // well.
    resultat_.Avertissements.insert(resultat_.Avertissements.end(), d.Avertissements.begin(), d.Avertissements.end());
    LibererFichierDBase(d);
  }

  // The resources of those genres in the first key's order.
  std::vector<std::uint32_t> RessourcesDeGenre(std::initializer_list<std::uint8_t> genres) const {
    std::vector<std::uint32_t> rangs;
    // Following ordreRessources_ rather than the rows of the image gives each file its records in
    // the key's order. The answer holds rows, to be passed to Ressource or used as an index in
    // Numeros and Effectifs.
    for (std::uint32_t rang : ordreRessources_)
      if (std::find(genres.begin(), genres.end(), Ressource(rang).Genre) != genres.end()) rangs.push_back(rang);
    return rangs;
  }

  void Matieres() {
    Fichier("MATIERE",
            {{"IDENT", GCD_Numerique, 6}, {"CODE", GCD_Caractere, 16}, {"LIBELLE", GCD_Caractere, 30},
             {"LIBLONG", GCD_Caractere, 65}, {"MH", GCD_Numerique, 10}, {"MHHEBDO", GCD_Numerique, 10},
             {"COULEUR", GCD_Numerique, 10}},
            ordreMatieres_.size(), [&](TypeFichierDBase& d, std::size_t i) {
              const auto& m = im_.Matieres.Ligne<TArticleMatiere>(ordreMatieres_[i]);
              // The rank in ordreMatieres_, from which posMatieres_ was also made; the MATIERE
              // columns of the courses and of their relations rely on that match.
              EcrireNombreDBase(d, "IDENT", double(i + 1));
              EcrireChaineDBase(d, "CODE", m.Code.Vue());
              EcrireChaineDBase(d, "LIBELLE", m.Libelle.Vue());
              EcrireChaineDBase(d, "LIBLONG", m.NomComplet.Vue());
              // The limits are stored in places and written in minutes; a limit of -1 comes out as
              // 0.
              EcrireNombreDBase(d, "MH", DureeEnMinutes(m.MaxHeuresJour));
              EcrireNombreDBase(d, "MHHEBDO", DureeEnMinutes(m.MaxHeuresHebdo));
              EcrireNombreDBase(d, "COULEUR", m.Couleur);
            });
  }

  void Civilites() {
    Fichier("CIVILITE", {{"IDENT", GCD_Numerique, 6}, {"NOM", GCD_Caractere, 5}}, ordreCivilites_.size(),
            [&](TypeFichierDBase& d, std::size_t i) {
              // The PROFESSEUR file refers to this number through posCivilites_, built from the
              // same order.
              EcrireNombreDBase(d, "IDENT", double(i + 1));
              EcrireChaineDBase(d, "NOM", im_.Civilites.Ligne<TArticleCivilite>(ordreCivilites_[i]).Nom.Vue());
            });
  }

  void Disciplines() {
    Fichier("DISCIPLINE", {{"IDENT", GCD_Numerique, 6}, {"CODE", GCD_Caractere, 19}, {"LIBELLE", GCD_Caractere, 19}},
            ordreDisciplines_.size(), [&](TypeFichierDBase& d, std::size_t i) {
              const auto& x = im_.Disciplines.Ligne<TArticleDiscipline>(ordreDisciplines_[i]);
              // This order comes from the constructor's own sort, and posDisciplines_ follows it
              // for the DISCIPLINE column of the courses.
              EcrireNombreDBase(d, "IDENT", double(i + 1));
              EcrireChaineDBase(d, "CODE", x.Code.Vue());
              EcrireChaineDBase(d, "LIBELLE", x.Libelle.Vue());
            });
  }

  void Ponderations() {
    Fichier("PONDERATION", {{"IDENT", GCD_Numerique, 6}, {"VALEUR", GCD_Numerique, 4}}, ordrePonderations_.size(),
            [&](TypeFichierDBase& d, std::size_t i) {
              EcrireNombreDBase(d, "IDENT", double(i + 1));
              // The stored value is divided by 36 before it is written, so 72 comes out as 2.
              EcrireNombreDBase(d, "VALEUR",
                                double(im_.Ponderations.Ligne<TArticlePonderation>(ordrePonderations_[i]).Valeur / 36));
            });
  }

  // The status goes into the teacher's record as text, since no file of statuses is written to
  // refer to. An unknown number gives an empty text.
  String NomStatut(std::uint32_t numero) const {
    const std::int64_t rang = im_.Statuts.Rang(numero);
    return rang < 0 ? String() : im_.Statuts.Ligne<TArticleStatut>(std::size_t(rang)).Nom.Chaine();
  }

  void Professeurs() {
    const auto rangs = RessourcesDeGenre({GR_Professeur});
    Fichier("PROFESSEUR",
            {{"IDENT", GCD_Numerique, 6}, {"CIVILITE", GCD_Numerique, 6}, {"NOM", GCD_Caractere, 30},
             {"PRENOM", GCD_Caractere, 30}, {"QUOTITE", GCD_Numerique, 6}, {"MH", GCD_Numerique, 10},
             {"STATUT", GCD_Caractere, 12}, {"INFOSPROF", GCD_Caractere, 10}, {"NBOCCUR", GCD_Numerique, 5}},
            rangs.size(), [&](TypeFichierDBase& d, std::size_t i) {
              const auto& r = Ressource(rangs[i]);
              // The position among all resources, not i + 1: links in the other files go through
              // posRessources_ and would miss a number local to this file.
              EcrireNombreDBase(d, "IDENT", Position(posRessources_, im_.Ressources.Numeros[rangs[i]]));
              // A teacher without a known title gets 0 here.
              EcrireNombreDBase(d, "CIVILITE", Position(posCivilites_, r.Civilite));
              EcrireChaineDBase(d, "NOM", r.Nom.Vue());
              EcrireChaineDBase(d, "PRENOM", r.Prenom.Vue());
              EcrireNombreDBase(d, "QUOTITE", r.QuotiteService);
              EcrireNombreDBase(d, "MH", DureeEnMinutes(r.MaxHeuresJour));
              EcrireChaineDBase(d, "STATUT", NomStatut(r.Statut));
              EcrireNombreDBase(d, "NBOCCUR", 1);
            });
  }

  void Groupes() {
    const auto rangs = RessourcesDeGenre({GR_Groupe});
    Fichier("GROUPE", {{"IDENT", GCD_Numerique, 6}, {"NOM", GCD_Caractere, 30}, {"EFFECTIF", GCD_Numerique, 4}},
            rangs.size(), [&](TypeFichierDBase& d, std::size_t i) {
              EcrireNombreDBase(d, "IDENT", Position(posRessources_, im_.Ressources.Numeros[rangs[i]]));
              EcrireChaineDBase(d, "NOM", Ressource(rangs[i]).Nom.Vue());
              // Effectifs is read by row, like the resource table itself, so the index must be
              // rangs[i] and not i or the record number.
              EcrireNombreDBase(d, "EFFECTIF", im_.Effectifs[rangs[i]]);
            });
  }

  void Classes() {
    const auto rangs = RessourcesDeGenre({GR_Classe});
    Fichier("CLASSE",
            {{"IDENT", GCD_Numerique, 6}, {"NOM", GCD_Caractere, 30}, {"EFFECTIF", GCD_Numerique, 3},
             {"NIVEAUCP", GCD_Numerique, 2}, {"PPRINCIP1", GCD_Numerique, 6}, {"PPRINCIP2", GCD_Numerique, 6},
             {"MH", GCD_Numerique, 10}},
            rangs.size(), [&](TypeFichierDBase& d, std::size_t i) {
              const auto& r = Ressource(rangs[i]);
              EcrireNombreDBase(d, "IDENT", Position(posRessources_, im_.Ressources.Numeros[rangs[i]]));
              EcrireChaineDBase(d, "NOM", r.Nom.Vue());
              EcrireNombreDBase(d, "EFFECTIF", im_.Effectifs[rangs[i]]);
              // Constant values: neither the level nor the two main teachers are taken from the
              // image.
              EcrireNombreDBase(d, "NIVEAUCP", 0);
              EcrireNombreDBase(d, "PPRINCIP1", 0);
              EcrireNombreDBase(d, "PPRINCIP2", 0);
              EcrireNombreDBase(d, "MH", DureeEnMinutes(r.MaxHeuresJour));
            });
  }

  void Partitions() {
    const auto ordre = im_.Partitions.Ordre(DescriptionPartition(), 1);
    Fichier("PARTITION", {{"IDENT", GCD_Numerique, 6}, {"NOM", GCD_Caractere, 30}, {"CLASSE", GCD_Numerique, 6}},
            ordre.size(), [&](TypeFichierDBase& d, std::size_t i) {
              const auto& p = im_.Partitions.Ligne<TArticlePartition>(ordre[i]);
              // Unlike the other tables, the partition keeps its own identifier. The PARTITION
              // columns of the parts and of the resource relations also write the stored value
              // without going through a position, so the three must change together.
              EcrireNombreDBase(d, "IDENT", p.IdentifiantPartition);
              EcrireChaineDBase(d, "NOM", p.Nom.Vue());
              EcrireNombreDBase(d, "CLASSE", Position(posRessources_, p.Classe));
            });
  }

  void Parties() {
    // Named and unnamed parts share one file, mixed in the order of the resources' key.
    const auto rangs = RessourcesDeGenre({GR_PartieNommee, GR_PartieSansNom});
    Fichier("PARTIE",
            {{"IDENT", GCD_Numerique, 6}, {"NOM", GCD_Caractere, 30}, {"EFFECTIF", GCD_Numerique, 3},
             {"PARTITION", GCD_Numerique, 6}},
            rangs.size(), [&](TypeFichierDBase& d, std::size_t i) {
              const auto& r = Ressource(rangs[i]);
              EcrireNombreDBase(d, "IDENT", Position(posRessources_, im_.Ressources.Numeros[rangs[i]]));
              EcrireChaineDBase(d, "NOM", r.Nom.Vue());
              EcrireNombreDBase(d, "EFFECTIF", im_.Effectifs[rangs[i]]);
              EcrireNombreDBase(d, "PARTITION", r.Partition);
            });
  }

  void Salles() {
    const auto rangs = RessourcesDeGenre({GR_Salle});
    Fichier("SALLE",
            {{"IDENT", GCD_Numerique, 6}, {"NOM", GCD_Caractere, 30}, {"CAPACITE", GCD_Numerique, 3},
             {"NBOCCUR", GCD_Numerique, 5}},
            rangs.size(), [&](TypeFichierDBase& d, std::size_t i) {
              const auto& r = Ressource(rangs[i]);
              EcrireNombreDBase(d, "IDENT", Position(posRessources_, im_.Ressources.Numeros[rangs[i]]));
              EcrireChaineDBase(d, "NOM", r.Nom.Vue());
              // For a room the same per-row table gives the capacity that it gives as headcount
              // for groups, classes and parts.
              EcrireNombreDBase(d, "CAPACITE", im_.Effectifs[rangs[i]]);
              EcrireNombreDBase(d, "NBOCCUR", r.NombreSalles);
            });
  }

  void RelationsRessource() {
    const auto ordre = im_.RelationsRessource.Ordre(DescriptionRelationRessource(), 1);
    Fichier("RELATIONRESSOURCE",
            {{"IDENT", GCD_Numerique, 6}, {"RESSOURCE1", GCD_Numerique, 6}, {"GENRE1", GCD_Caractere, 15},
             {"RESSOURCE2", GCD_Numerique, 6}, {"GENRE2", GCD_Caractere, 15}, {"PARTITION", GCD_Numerique, 6}},
            ordre.size(), [&](TypeFichierDBase& d, std::size_t i) {
              const auto& r = im_.RelationsRessource.Ligne<TArticleRelationRessource>(ordre[i]);
              const TArticleRessource* r1 = RessourceDeNumero(r.Ressource1);
              const TArticleRessource* r2 = RessourceDeNumero(r.Ressource2);
              EcrireNombreDBase(d, "IDENT", double(i + 1));
              EcrireNombreDBase(d, "RESSOURCE1", Position(posRessources_, r.Ressource1));
              // The genre of the resource itself comes first; the one copied in the relation
              // serves when the resource is not in the image, and its number is then written as 0.
              EcrireChaineDBase(d, "GENRE1", NomGenreRessource(r1 ? r1->Genre : r.Genre1));
              EcrireNombreDBase(d, "RESSOURCE2", Position(posRessources_, r.Ressource2));
              EcrireChaineDBase(d, "GENRE2", NomGenreRessource(r2 ? r2->Genre : r.Genre2));
              // The partition is that of the second resource, 0 when that resource is not found.
              EcrireNombreDBase(d, "PARTITION", r2 ? r2->Partition : 0);
            });
  }

  void Cours() {
    std::vector<std::uint32_t> rangs;
    // The set holds record numbers, so the row is converted before the search. The walk keeps the
    // key's order among the courses retained.
    for (std::uint32_t rang : ordreCours_)
      if (coursExport_.count(im_.Cours.Numeros[rang])) rangs.push_back(rang);
    Fichier("COURS",
            {{"IDENT", GCD_Numerique, 6}, {"STATUT", GCD_Caractere, 20}, {"ETAT", GCD_Caractere, 10},
             {"PLACEMN", GCD_Numerique, 10}, {"DUREEMN", GCD_Numerique, 10}, {"PLACE", GCD_Numerique, 10},
             {"DUREE", GCD_Numerique, 10}, {"PERIODE", GCD_Caractere, 15}, {"MATIERE", GCD_Numerique, 6},
             {"DISCIPLINE", GCD_Numerique, 6}, {"MODEREPART", GCD_Caractere, 15}, {"PARENTE", GCD_Caractere, 15},
             {"COURSPERE", GCD_Numerique, 6}, {"PONDERAT", GCD_Numerique, 6}},
            rangs.size(),
            [&](TypeFichierDBase& d, std::size_t i) {
              const auto& c = im_.Cours.Ligne<TArticleCours>(rangs[i]);
              // Taken from the numbering of all courses, not from i, so that it equals what
              // RelationsCours writes in its COURS column. If the second of three courses is left
              // out, the file does not renumber the third.
              const std::int32_t ident = Position(posCours_, im_.Cours.Numeros[rangs[i]]);
              EcrireNombreDBase(d, "IDENT", ident);
              EcrireChaineDBase(d, "STATUT", "Enseignement");
              EcrireChaineDBase(d, "ETAT", NomEtatCours(c.Etat));
              // Place and length are written twice: in minutes here, and as raw grid places in
              // PLACE and DUREE below.
              EcrireNombreDBase(d, "PLACEMN", PlaceEnMinutes(c.Place));
              EcrireNombreDBase(d, "DUREEMN", DureeEnMinutes(c.Duree));
              EcrireNombreDBase(d, "PLACE", c.Place);
              EcrireNombreDBase(d, "DUREE", c.Duree);
              EcrireChaineDBase(d, "PERIODE", "SemaineAB");
              EcrireNombreDBase(d, "MATIERE", Position(posMatieres_, std::uint32_t(c.Matiere)));
              EcrireNombreDBase(d, "DISCIPLINE", Position(posDisciplines_, std::uint32_t(c.Discipline)));
              EcrireChaineDBase(d, "MODEREPART", "");
              EcrireChaineDBase(d, "PARENTE", "");
              // The course is given as its own parent, whatever the image says of it.
              EcrireNombreDBase(d, "COURSPERE", ident);
              EcrireNombreDBase(d, "PONDERAT", Position(posPonderations_, std::uint32_t(c.Ponderation)));
              // One column per week, 1 when the course's domain contains that week. The names come
              // from the same table as those added below, so the two loops must keep the same
              // bounds.
              for (int s = 1; s <= 52; ++s) EcrireNombreDBase(d, NomsSemaines()[std::size_t(s)], c.Domaine.Contient(s) ? 1 : 0);
            },
            [](TypeFichierDBase& d) {
              for (int s = 1; s <= 52; ++s) AjouterChampDBase(NomsSemaines()[std::size_t(s)], GCD_Numerique, 1, 0, d);
            });
  }

  void RelationsCours() {
    const auto ordre = im_.RelationsCours.Ordre(DescriptionRelationCours(), 1);
    // Numbered over all the relations before the filter below, so IDENT can have gaps here as in
    // the COURS file.
    const auto positions = im_.RelationsCours.Positions(ordre);
    std::vector<std::uint32_t> rangs;
    // Relations of courses that are not exported are left out, otherwise their COURS column would
    // name a record absent from the COURS file.
    for (std::uint32_t rang : ordre)
      if (coursExport_.count(im_.RelationsCours.Ligne<TArticleRelationCours>(rang).Cours)) rangs.push_back(rang);
    Fichier("RELATIONCOURS",
            {{"IDENT", GCD_Numerique, 6}, {"RESSOURCE", GCD_Numerique, 6}, {"GENRE", GCD_Caractere, 15},
             {"COURS", GCD_Numerique, 6}, {"NOMGROUPE", GCD_Caractere, 16}, {"MATIERE", GCD_Numerique, 6},
             {"ALTERNANCE", GCD_Numerique, 6}, {"PONDERAT", GCD_Numerique, 6}, {"OBLIGAT", GCD_Numerique, 1}},
            rangs.size(), [&](TypeFichierDBase& d, std::size_t i) {
              const auto& r = im_.RelationsCours.Ligne<TArticleRelationCours>(rangs[i]);
              const std::int64_t rangCours = im_.Cours.Rang(r.Cours);
              // The subject and the weighting belong to the course, not to the relation, and are
              // repeated here from it; both are 0 when the course has no row.
              const TArticleCours* c = rangCours < 0 ? nullptr : &im_.Cours.Ligne<TArticleCours>(std::size_t(rangCours));
              EcrireNombreDBase(d, "IDENT", Position(positions, im_.RelationsCours.Numeros[rangs[i]]));
              EcrireNombreDBase(d, "RESSOURCE", Position(posRessources_, r.Ressource));
              EcrireChaineDBase(d, "GENRE", NomGenreRessource(r.Genre));
              EcrireNombreDBase(d, "COURS", Position(posCours_, r.Cours));
              EcrireChaineDBase(d, "NOMGROUPE", "");
              EcrireNombreDBase(d, "MATIERE", c ? Position(posMatieres_, std::uint32_t(c->Matiere)) : 0);
              EcrireNombreDBase(d, "PONDERAT", c ? Position(posPonderations_, std::uint32_t(c->Ponderation)) : 0);
            });
  }

  void JoursFeries() {
    const auto ordre = im_.JoursFeries.Ordre(DescriptionJourFerie(), 1);
    Fichier("JOURFERIE", {{"IDENT", GCD_Numerique, 6}, {"DEBUT", GCD_Date, 8}, {"FIN", GCD_Date, 8}}, ordre.size(),
            [&](TypeFichierDBase& d, std::size_t i) {
              const auto& j = im_.JoursFeries.Ligne<TArticleJourFerie>(ordre[i]);
              // Nothing else written here refers to a holiday, so the rank in the file is enough
              // and no map is kept.
              EcrireNombreDBase(d, "IDENT", double(i + 1));
              EcrireDateDBase(d, "DEBUT", j.Debut);
              EcrireDateDBase(d, "FIN", j.Fin);
            });
  }

  // A single record holds the settings of the whole base: the dates, the working days, the grid,
  // the midday break and the version.
  void Constante() {
    static const char* const kJours[] = {"LUNDI", "MARDI", "MERCREDI", "JEUDI", "VENDREDI", "SAMEDI", "DIMANCHE"};
    Fichier("CONSTANTE",
            {{"PREMDATE", GCD_Date, 8},  {"DERDATE", GCD_Date, 8},    {"LUNDI", GCD_Numerique, 1},
             {"MARDI", GCD_Numerique, 1}, {"MERCREDI", GCD_Numerique, 1}, {"JEUDI", GCD_Numerique, 1},
             {"VENDREDI", GCD_Numerique, 1}, {"SAMEDI", GCD_Numerique, 1}, {"DIMANCHE", GCD_Numerique, 1},
             {"DEBPENSION", GCD_Numerique, 2}, {"FINPENSION", GCD_Numerique, 2}, {"PLACEPARJ", GCD_Numerique, 6},
             {"PLACEPARH", GCD_Numerique, 6}, {"DEBMNPENSI", GCD_Numerique, 5}, {"FINMNPENSI", GCD_Numerique, 5},
             {"VERPROD", GCD_Caractere, 255}, {"VERVERS", GCD_Numerique, 4}, {"VERSOUS", GCD_Numerique, 4},
             {"VERREAL", GCD_Numerique, 4}, {"VERSSRE", GCD_Numerique, 4}, {"IMPDATE", GCD_Date, 8}},
            1, [&](TypeFichierDBase& d, std::size_t) {
              EcrireDateDBase(d, "PREMDATE", im_.PremiereDate);
              // The first day counts, so adding 363 covers 364 days, that is 52 full weeks, as
              // many as the D_ columns of the courses.
              EcrireDateDBase(d, "DERDATE", im_.PremiereDate + 363);
              // Days count from 1 and the names from 0, hence j - 1; the names must match the
              // columns declared above.
              for (int j = 1; j <= 7; ++j) EcrireNombreDBase(d, kJours[j - 1], jours_.EstJourOuvre(j) ? 1 : 0);
              EcrireNombreDBase(d, "DEBPENSION", im_.DemiPension.Debut);
              EcrireNombreDBase(d, "FINPENSION", im_.DemiPension.Fin);
              EcrireNombreDBase(d, "PLACEPARJ", im_.Grille.PlacesParJour);
              EcrireNombreDBase(d, "PLACEPARH", im_.Grille.PlacesParHeure);
              // The bounds are grid places, written as they are above and in minutes here. A bound
              // outside the grid gives -1.
              EcrireNombreDBase(d, "DEBMNPENSI", PlaceEnMinutes(std::int32_t(im_.DemiPension.Debut)));
              EcrireNombreDBase(d, "FINMNPENSI", PlaceEnMinutes(std::int32_t(im_.DemiPension.Fin)));
              EcrireChaineDBase(d, "VERPROD", im_.Version.Nom.Vue());
              EcrireNombreDBase(d, "VERVERS", im_.Version.Partie1);
              EcrireNombreDBase(d, "VERSOUS", im_.Version.Partie2);
              EcrireNombreDBase(d, "VERREAL", im_.Version.Partie3);
              EcrireNombreDBase(d, "VERSSRE", im_.Version.Partie4);
              EcrireDateDBase(d, "IMPDATE", date_);
            });
  }

  void LibellesHeure() {
    // The lower bound stops a negative count from becoming a huge unsigned one, and the upper
    // bound keeps the index inside the table of labels.
    const std::size_t places = std::size_t(std::clamp(im_.Grille.PlacesParJour, 0, kEntreesLibellesHeures));
    Fichier("LIBELLEHEURE",
            {{"STRHEURDEB", GCD_Caractere, 6}, {"HEUREDEB", GCD_Date, 8}, {"ECRANDEB", GCD_Numerique, 1},
             {"IMPRDEB", GCD_Numerique, 1}, {"STRHEURFIN", GCD_Caractere, 6}, {"HEUREFIN", GCD_Date, 8},
             {"ECRANFIN", GCD_Numerique, 1}, {"IMPRFIN", GCD_Numerique, 1}, {"NOMSEQ", GCD_Caractere, 6},
             {"ECRANSEQ", GCD_Numerique, 1}, {"IMPRSEQ", GCD_Numerique, 1}, {"AFFICHSEQ", GCD_Numerique, 1}},
            places, [&](TypeFichierDBase& d, std::size_t p) {
              // The first index chooses the side, 0 for the start labels and 1 for the end labels;
              // the second is the place in the day.
              const TLibelleHeure& debut = im_.LibellesHeures[0][p];
              const TLibelleHeure& fin = im_.LibellesHeures[1][p];
              EcrireChaineDBase(d, "STRHEURDEB", debut.Libelle.Vue());
              EcrireNombreDBase(d, "ECRANDEB", debut.VisibleEcran);
              EcrireNombreDBase(d, "IMPRDEB", debut.VisibleImpression);
              EcrireChaineDBase(d, "STRHEURFIN", fin.Libelle.Vue());
              EcrireNombreDBase(d, "ECRANFIN", fin.VisibleEcran);
              EcrireNombreDBase(d, "IMPRFIN", fin.VisibleImpression);
              // The first HeuresParJour records get their rank and the rest a single space: with
              // 10, records 0 to 9 show "1" to "10".
              EcrireChaineDBase(d, "NOMSEQ",
                                std::int32_t(p) < im_.Grille.HeuresParJour ? std::to_string(p + 1) : std::string(" "));
              EcrireNombreDBase(d, "ECRANSEQ", 0);
              EcrireNombreDBase(d, "IMPRSEQ", 0);
              EcrireNombreDBase(d, "AFFICHSEQ", 0);
            });
  }

  // Gives the text itself because the files of places and students hold the country by name, not
  // by number. An unknown number gives an empty text.
  String NomPays(std::uint32_t numero) const {
    const std::int64_t rang = im_.Pays.Rang(numero);
    return rang < 0 ? String() : im_.Pays.Ligne<TArticlePays>(std::size_t(rang)).Nom.Chaine();
  }
  String NomLieu(std::uint32_t numero) const {
    const std::int64_t rang = im_.Lieux.Rang(numero);
    return rang < 0 ? String() : im_.Lieux.Ligne<TArticleLieu>(std::size_t(rang)).Libelle.Chaine();
  }

  void Lieux() {
    // Sorted on the table's third key, where most tables here use the first. No IDENT is written,
    // so the order only decides how the records follow each other.
    const auto ordre = im_.Lieux.Ordre(DescriptionLieu(), 3);
    Fichier("LIEU", {{"NDEP", GCD_Numerique, 6}, {"PAYS", GCD_Caractere, 30}, {"LIBELLE", GCD_Caractere, 30}},
            ordre.size(), [&](TypeFichierDBase& d, std::size_t i) {
              const auto& l = im_.Lieux.Ligne<TArticleLieu>(ordre[i]);
              EcrireNombreDBase(d, "NDEP", 0);
              EcrireChaineDBase(d, "PAYS", NomPays(l.Pays));
              EcrireChaineDBase(d, "LIBELLE", l.Libelle.Vue());
            });
  }

  void Pays() {
    const auto ordre = im_.Pays.Ordre(DescriptionPays(), 3);
    // No number is written for a country: the files that mention one repeat its name.
    Fichier("PAYS", {{"CODE", GCD_Caractere, 3}, {"NOM", GCD_Caractere, 30}, {"NAT", GCD_Caractere, 30}}, ordre.size(),
            [&](TypeFichierDBase& d, std::size_t i) {
              const auto& p = im_.Pays.Ligne<TArticlePays>(ordre[i]);
              EcrireChaineDBase(d, "CODE", p.Code.Vue());
              EcrireChaineDBase(d, "NOM", p.Nom.Vue());
              EcrireChaineDBase(d, "NAT", p.Nationalite.Vue());
            });
  }

  void Eleves() {
    const auto ordre = im_.Eleves.Ordre(DescriptionEleve(), 2);
    // Each student's class (the last relation of kind 2 whose resource
    // exists, by record number) and resources, then each class's or
    // part's groups (by record number).
    std::unordered_map<std::uint32_t, std::uint32_t> classe;
    std::unordered_map<std::uint32_t, std::vector<std::pair<std::uint8_t, std::uint32_t>>> ressources;
    for (std::size_t i = 0; i < im_.RelationsRessourceEleve.Nombre(); ++i) {
      const auto& r = im_.RelationsRessourceEleve.Ligne<TArticleRelationRessourceEleve>(i);
      // A link to a resource that is gone must not set the class or bring groups, so it is dropped
      // before both maps.
      if (!RessourceDeNumero(r.Ressource)) continue;
      // A later relation replaces an earlier one, so the student keeps one class here, while the
      // list below keeps all of its resources.
      if (r.Genre == GR_Classe) classe[r.Eleve] = r.Ressource;
      ressources[r.Eleve].emplace_back(r.Genre, r.Ressource);
    }
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> groupes;
    for (std::size_t i = 0; i < im_.RelationsRessource.Nombre(); ++i) {
      const auto& r = im_.RelationsRessource.Ligne<TArticleRelationRessource>(i);
      // The map is keyed by the member, and its value lists the groups that contain it; this is
      // the direction needed when starting from a student.
      if (r.Genre1 == GR_Groupe) groupes[r.Ressource2].push_back(r.Ressource1);
    }
    for (auto& [membre, liste] : groupes) std::sort(liste.begin(), liste.end());
    // As many columns as there are groups in the base, IG1 to IGn, so the width of the file
    // depends on the data.
    const std::size_t n = RessourcesDeGenre({GR_Groupe}).size();
    std::vector<String> nomsGroupes(n);
    for (std::size_t k = 0; k < n; ++k) nomsGroupes[k] = "IG" + std::to_string(k + 1);
    Fichier("ELEVE",
            {{"IDENT", GCD_Numerique, 6}, {"NOM", GCD_Caractere, 25}, {"PRENOM", GCD_Caractere, 25},
             {"NNA", GCD_Caractere, 16}, {"DATEN", GCD_Date, 8}, {"LIEUN", GCD_Caractere, 30},
             {"NAT", GCD_Caractere, 30}, {"SEXE", GCD_Numerique, 1}, {"RED", GCD_Numerique, 1},
             {"MAIL", GCD_Caractere, 60}, {"ICLASSE", GCD_Numerique, 6}},
            ordre.size(),
            [&](TypeFichierDBase& d, std::size_t i) {
              const auto& e = im_.Eleves.Ligne<TArticleEleve>(ordre[i]);
              const std::uint32_t numero = im_.Eleves.Numeros[ordre[i]];
              EcrireNombreDBase(d, "IDENT", double(i + 1));
              EcrireChaineDBase(d, "NOM", e.Nom.Vue());
              EcrireChaineDBase(d, "PRENOM", e.Prenom.Vue());
              EcrireChaineDBase(d, "NNA", e.NumeroNational.Vue());
              EcrireDateDBase(d, "DATEN", e.DateNaissance());
              EcrireChaineDBase(d, "LIEUN", NomLieu(e.Lieu));
              EcrireChaineDBase(d, "NAT", NomPays(e.Pays));
              EcrireNombreDBase(d, "SEXE", e.Sexe);
              EcrireNombreDBase(d, "RED", e.Redoublant);
              EcrireChaineDBase(d, "MAIL", e.Email.Vue());
              auto c = classe.find(numero);
              // 0 when the student has no class retained above.
              EcrireNombreDBase(d, "ICLASSE", c == classe.end() ? 0 : Position(posRessources_, c->second));
              // The student's groups: those of its classes, then of its
              // parts, each once.
              std::vector<std::uint32_t> liste;
              auto r = ressources.find(numero);
              if (r != ressources.end()) {
                // A copy is sorted, by genre and then by resource number, and the shared map stays
                // as it was built.
                auto siennes = r->second;
                std::stable_sort(siennes.begin(), siennes.end());
                for (const auto& [genre, ressource] : siennes) {
                  auto g = groupes.find(ressource);
                  // A class or part that is in no group adds nothing.
                  if (g == groupes.end()) continue;
                  for (std::uint32_t groupe : g->second)
                    if (std::find(liste.begin(), liste.end(), groupe) == liste.end()) liste.push_back(groupe);
                }
              }
              // The columns are filled from the left without gaps and the bound keeps to those
              // that exist. A class in groups A and B and a part in B and C give IG1 = A, IG2 = B,
              // IG3 = C. A column holds the n-th group of this student, not a fixed group of the
              // base.
              for (std::size_t k = 0; k < std::min(n, liste.size()); ++k)
                EcrireNombreDBase(d, nomsGroupes[k], Position(posRessources_, liste[k]));
            },
            [&nomsGroupes](TypeFichierDBase& d) {
              // The names must be declared exactly as the filler uses them. Capturing them by
              // reference works because Fichier calls this before it returns.
              for (const String& nom : nomsGroupes) AjouterChampDBase(nom, GCD_Numerique, 6, 0, d);
            });
  }

  // Not owned: the image must live until Ecrire returns.
  const TImageExport& im_;
  double date_;
  String dossier_;
  // Record numbers of the courses to write.
  std::set<std::uint32_t> coursExport_;
  TJoursOuvres jours_;
  // Start of the day's first place, in minutes after midnight; the origin of the times that
  // PlaceEnMinutes gives.
  std::int32_t heureDebutMinutes_ = 0;
  // Rows of the image in the order of their file.
  std::vector<std::uint32_t> ordreRessources_, ordreCours_, ordreMatieres_, ordreCivilites_, ordrePonderations_,
      ordreDisciplines_;
  // Record number to the number shown in the files, to be read through Position, which handles an
  // absent record.
  TPositions posRessources_, posCours_, posMatieres_, posCivilites_, posPonderations_, posDisciplines_;
  // Filled by Fichier across all the files, then moved out by Ecrire.
  TResultatEcritureDBase resultat_;
};

}  // namespace

TResultatEcritureDBase EcrireFichiersDBase(const TImageExport& image, const std::vector<std::uint32_t>& coursExport,
                                           double dateExport, const String& dossier) {
  // The writer lives for this one call, which suits both its reference to the image and its single
  // use.
  return TEcrivain(image, coursExport, dateExport, dossier).Ecrire();
}

bool ExporterBaseDBase(const String& dossier, std::vector<TGroupeEtComposition>& compositions, double dateExport,
                       TResultatEcritureDBase* resultat,
                       const std::function<void(const std::function<void()>&)>& horsBoucle) {
  // Taken before the job leaves the loop: what follows reads this copy, so changes made meanwhile
  // to the live tables do not reach the files.
  TImageExport image = PrendreImageExport(ContextePlanning());
  // Settled once, so that the preparation and the IMPDATE column use the same date.
  const double date = DateExportRetenue(image, dateExport);
  TResultatEcritureDBase ecriture;
  // The job fills a local list, and the caller's list is touched only after it has ended.
  std::vector<TGroupeEtComposition> faits;
  // The job holds references to this method's locals, so whatever runs it must have finished it
  // before returning.
  auto travail = [&] {
    // The preparation comes first: it gives the list of courses that the writer needs to filter
    // the courses and their relations.
    const std::vector<std::uint32_t> cours = PreparerImageExport(image, date, faits);
    ecriture = EcrireFichiersDBase(image, cours, date, dossier);
  };
  // A caller can supply its own way of running the job; an empty function means the usual one,
  // outside the loop.
  if (horsBoucle)
    horsBoucle(travail);
  else
    courriel::ExecuterHorsBoucle(travail);
  // Added after what the caller's list already holds, and also when the writing failed.
  compositions.insert(compositions.end(), faits.begin(), faits.end());
  // Read before the result is moved away below.
  const bool succes = ecriture.Succes;
  // Shown here rather than in the job, so the message box is opened by the calling code once the
  // job has ended.
  if (!succes) AfficherMessage(true, TexteCle("SupDBaseErreurEcriture"), String(), GenreMessageAlerte, BoutonOk);
  if (resultat) *resultat = std::move(ecriture);
  return succes;
}
