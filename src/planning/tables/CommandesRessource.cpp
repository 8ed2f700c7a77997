// The commands of clients on the resources: creation with what a new
// resource brings along, duplication, whole-record replacement, deletion
// of a list, and the commands that change one field of one resource or of
// a list of resources.
//
// The field commands are one table: each row gives the field, how its value
// travels, which resources qualify and what a refusal or the same value
// answers. The single-resource sequence and the list sequence are written
// once over it; the few rows with an effect beyond their field name it.
//
// Rights: a worker checks the requester's right for the genre of the
// resource it changes only when the change is the one a client asked for
// itself (nothing pushed yet); what a granted command runs for its own
// needs is not checked again.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "database/translation/Dictionnaire.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/LecteurParametres.h"
#include "planning/tables/DisponibiliteRessource.h"
#include "planning/tables/GroupeDeSalles.h"
#include "planning/tables/LiensPartie.h"
#include "planning/tables/Partition.h"
#include "planning/tables/ProtectionRessource.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/Sites.h"
#include "planning/tables/Statut.h"

namespace {

// The links between parts with other classes, on or off (a value byte).
inline constexpr std::uint32_t kCodeLiensAutresClasses = 0x80110402;

using A = TArticleRessource;

// How a field's value travels in a command.
enum class TValeur : std::uint8_t {
  Chaine,     // a short string of `Capacite` characters
  Entier,     // int32
  Octet,      // byte
  Reel,       // 8-byte TDateTime
  Reference,  // int32 identifier of a record of the table `Table`, stored as its record number
};

// Which resources a row changes, and the right it asks.
enum class TQualite : std::uint8_t {
  DroitDuGenre,    // any genre, the modify right of its genre
  Professeur,      // a teacher, DroitModifierEnseignants
  ClasseOuPartie,  // genres 2 to 4, the modify right of its genre
  GroupeClasseOuPartie,
  Salle,           // a room, DroitModifierSalles
};

// What the same value as the stored one answers.
enum class TMeme : std::uint8_t {
  Reecrit,        // nothing particular: written again
  VraiSansCode,   // True at once, nothing pushed
  VraiAvecCode,   // True, its code pushed and popped, nothing written
  Faux,           // False (the value is taken)
};

// What a row does beyond its field, after a successful rewrite.
enum class TSuite : std::uint8_t {
  Aucune,
  NomsDesRelations,  // the names copied into the resource's relations
  Service,           // the teacher's service from its status
  ServiceT1,
  ServiceT3,
  Cursus,            // the contribution periods of the resource go
  Calendrier,        // carried to the related resources on the old one
  Effectif,          // the groups holding a class or part recount
};

}  // namespace

// The rows of kChamps and kListes fill this struct by position, so a member inserted, removed or
// moved here shifts the meaning of the values in the rows that spell them out. A new member
// belongs at the end with a default, as the short rows stop early and rely on the defaults.
struct TLigneChampRessource {
  std::uint16_t Operation;
  TValeur Valeur;
  // The value's bytes are copied at this offset with memcpy and no type check, so the field found
  // there must be as wide as TailleChamp answers for the row's TValeur.
  std::size_t Decalage;  // in the memory record
  // Counts characters without the length byte: 30 here means 31 bytes in the record. The other
  // kinds of value leave it at 0 because their size follows from TValeur.
  std::uint8_t Capacite = 0;
  TQualite Qualite = TQualite::DroitDuGenre;
  // Read by AppliquerChamp when Qualifie says no: the field is left alone either way, and this
  // alone decides whether the sender hears True or False. Rows 0x0207 and 0x0217 answer True for a
  // resource that is no teacher.
  bool RefusVrai = false;  // what a resource that does not qualify answers
  TMeme Meme = TMeme::Reecrit;
  TSuite Suite = TSuite::Aucune;
  std::uint8_t Table = 0;  // Reference: the kind of the table
  // Reference: an unknown record refuses the command (else it stands for none).
  bool ReferenceExigee = false;
};

namespace {

// Gives the byte offset of a field of the resource record, so one copy routine can serve fields of
// different types. It is undefined again right after the two tables.
#define CHAMP(f) offsetof(A, f)

// The single-resource rows.
const TLigneChampRessource kChamps[] = {
    {0x0201, TValeur::Chaine, CHAMP(Nom), 30, TQualite::DroitDuGenre, false, TMeme::VraiSansCode, TSuite::NomsDesRelations},
    {0x0202, TValeur::Chaine, CHAMP(Code), 16, TQualite::DroitDuGenre, false, TMeme::VraiSansCode, TSuite::NomsDesRelations},
    {0x0203, TValeur::Entier, CHAMP(MaxHeuresJour)},
    {0x0204, TValeur::Entier, CHAMP(MaxHeuresHebdo)},
    {0x0206, TValeur::Octet, CHAMP(HorsEnseignement)},
    {0x0207, TValeur::Reference, CHAMP(Civilite), 0, TQualite::Professeur, true, TMeme::VraiSansCode, TSuite::Aucune,
     GT_Civilites},
    {0x0208, TValeur::Entier, CHAMP(QuotiteService), 0, TQualite::Professeur, false, TMeme::Reecrit, TSuite::Service},
    {0x020A, TValeur::Entier, CHAMP(NombreMois), 0, TQualite::Professeur},
    {0x020B, TValeur::Octet, CHAMP(ModeCalculHS), 0, TQualite::Professeur},
    {0x020C, TValeur::Entier, CHAMP(QuotiteMensuelle), 0, TQualite::Professeur},
    {0x020D, TValeur::Entier, CHAMP(QuotiteT1), 0, TQualite::Professeur, false, TMeme::Reecrit, TSuite::ServiceT1},
    {0x020F, TValeur::Entier, CHAMP(QuotiteT3), 0, TQualite::Professeur, false, TMeme::Reecrit, TSuite::ServiceT3},
    {0x0210, TValeur::Entier, CHAMP(QuotiteT1MaxHebdo), 0, TQualite::Professeur},
    {0x0211, TValeur::Entier, CHAMP(QuotiteT1MaxCycle), 0, TQualite::Professeur},
    {0x0212, TValeur::Reference, CHAMP(Cursus), 0, TQualite::ClasseOuPartie, false, TMeme::Reecrit, TSuite::Cursus,
     GT_Cursus},
    {0x0213, TValeur::Reference, CHAMP(Calendrier), 0, TQualite::ClasseOuPartie, false, TMeme::Reecrit,
     TSuite::Calendrier, GT_Calendriers},
    {0x0216, TValeur::Chaine, CHAMP(MotDePasse), 30, TQualite::Professeur},
    {0x0217, TValeur::Chaine, CHAMP(Prenom), 30, TQualite::Professeur, true, TMeme::VraiAvecCode},
    {0x0218, TValeur::Chaine, CHAMP(Email), 50, TQualite::Professeur},
    {0x021A, TValeur::Entier, CHAMP(EffectifSaisi), 0, TQualite::DroitDuGenre, false, TMeme::VraiSansCode,
     TSuite::Effectif},
    {0x021C, TValeur::Chaine, CHAMP(NomJF), 30, TQualite::Professeur},
    {0x021D, TValeur::Reel, CHAMP(Date), 0, TQualite::Professeur},
    {0x021E, TValeur::Chaine, CHAMP(Adresse1), 60, TQualite::Professeur},
    {0x021F, TValeur::Chaine, CHAMP(Adresse2), 60, TQualite::Professeur},
    {0x0220, TValeur::Chaine, CHAMP(CodePostal), 5, TQualite::Professeur},
    {0x0221, TValeur::Reference, CHAMP(Ville), 0, TQualite::Professeur, false, TMeme::Reecrit, TSuite::Aucune, GT_Lieux},
    {0x0222, TValeur::Chaine, CHAMP(TelPortable), 20, TQualite::Professeur},
    {0x0223, TValeur::Chaine, CHAMP(TelFixe), 20, TQualite::Professeur},
    {0x0404, TValeur::Octet, CHAMP(Publication), 0, TQualite::DroitDuGenre, false, TMeme::VraiSansCode},
};

// The list rows: the single row whose field they change, or their own.
struct TLigneListe {
  // Compared with the low 16 bits of the command code. The executor tests the high half apart,
  // against that of CM_CREER_RESSOURCE.
  std::uint16_t Operation;
  // Describes how the value is read, where it goes in the record and which genres take it.
  // ModifierChampListe writes through ReecrireCourant directly, once per resource, under the code
  // of the list command.
  TLigneChampRessource Champ;
  // A right the whole command asks (DF_Nombre: none).
  std::size_t DroitCommande = DF_Nombre;
};

// The operations here are distinct from those of kChamps, which matters because the executor
// searches kChamps first: an operation present in both would be read as a single-resource command.
const TLigneListe kListes[] = {
    {0x0224, {0x0224, TValeur::Entier, CHAMP(MaxHeuresJour)}},
    {0x0225, {0x0225, TValeur::Entier, CHAMP(MaxHeuresHebdo)}},
    {0x0226, {0x0226, TValeur::Entier, CHAMP(EffectifSaisi)}},
    {0x0228, {0x0228, TValeur::Reference, CHAMP(Civilite), 0, TQualite::Professeur, false, TMeme::Reecrit,
              TSuite::Aucune, GT_Civilites, true},
     DF_ModifierEnseignants},
    {0x0229, {0x0229, TValeur::Reference, CHAMP(Cursus), 0, TQualite::GroupeClasseOuPartie, false, TMeme::Reecrit,
              TSuite::Cursus, GT_Cursus}},
    {0x022A, {0x022A, TValeur::Reference, CHAMP(Calendrier), 0, TQualite::GroupeClasseOuPartie, false,
              TMeme::Reecrit, TSuite::Aucune, GT_Calendriers, true}},
    {0x022C, {0x022C, TValeur::Chaine, CHAMP(MotDePasse), 30, TQualite::Professeur}, DF_ModifierEnseignants},
    {0x022E, {0x022E, TValeur::Chaine, CHAMP(Proprietaire), 3}},
    {0x0232, {0x0232, TValeur::Octet, CHAMP(HorsEnseignement)}},
    {0x0405, {0x0405, TValeur::Octet, CHAMP(Publication)}},
};

#undef CHAMP

// A linear search that returns a pointer into the static table, or null for an operation without a
// row. Several callers dereference the result untested for a fixed command (head count, service,
// title, cursus, calendar), so those rows must stay in kChamps.
const TLigneChampRessource* LigneChamp(std::uint16_t operation) {
  for (const TLigneChampRessource& l : kChamps)
    if (l.Operation == operation) return &l;
  return nullptr;
}

// Same search over the list rows. ModifierChampListe looks the row up again from the code instead
// of receiving it from the executor, and tests it for null.
const TLigneListe* LigneListe(std::uint16_t operation) {
  for (const TLigneListe& l : kListes)
    if (l.Operation == operation) return &l;
  return nullptr;
}

// The memory size of a field.
std::size_t TailleChamp(const TLigneChampRessource& l) {
  // A string takes its length byte plus its capacity, so the 30-character name gives 31. Entier
  // and Reference both fall to the default of 4 bytes, a reference being kept in the record as a
  // 32-bit record number.
  switch (l.Valeur) {
    case TValeur::Chaine: return std::size_t(l.Capacite) + 1;
    case TValeur::Octet: return 1;
    case TValeur::Reel: return 8;
    default: return 4;
  }
}

TModuleTable* ModuleDe(TContextePlanning& contexte, std::uint8_t genre) {
  return ModulePlanning<TModuleTable>(contexte, genre);
}

// The right of a resource of that genre for a change a client asked for.
bool Permis(bool client, std::uint8_t genre, TActionDroit action) {
  // With client false the right is not consulted at all. Callers must therefore work out client
  // before they push their own command code, or a client's request would pass for an internal one.
  return !client || DroitSurGenre(genre, action);
}

bool Qualifie(const TLigneChampRessource& l, bool client, std::uint8_t genre) {
  // The genre is tested ahead of the right, and whether or not a client asked: an internal call
  // skips the right but still cannot put a teacher's field on a room.
  switch (l.Qualite) {
    case TQualite::DroitDuGenre: return Permis(client, genre, TActionDroit::Modifier);
    case TQualite::Professeur: return genre == GR_Professeur && Permis(client, genre, TActionDroit::Modifier);
    case TQualite::ClasseOuPartie:
      // A range test, which relies on the class genre, the named part and the unnamed part having
      // consecutive values. The same assumption is made by the other range tests in this code.
      return genre >= GR_Classe && genre <= GR_PartieSansNom && Permis(client, genre, TActionDroit::Modifier);
    case TQualite::GroupeClasseOuPartie:
      return EstGroupeClasseOuPartie(genre) && Permis(client, genre, TActionDroit::Modifier);
    case TQualite::Salle: return genre == GR_Salle && Permis(client, genre, TActionDroit::Modifier);
  }
  return false;
}

// MulDiv: a times b over c on 64 bits, rounded to the nearest, halves away
// from zero; -1 when c is 0.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
  // A zero divisor answers -1 instead of trapping. CalculerService reaches this with divisors
  // taken from a status record, and would then store the -1 as a share.
  if (c == 0) return -1;
  const std::int64_t p = std::int64_t(a) * b;
  std::int64_t q = p / c, r = p % c;
  // Division truncates toward zero, so the quotient is moved one step outward when twice the
  // remainder reaches the divisor. 7 x 1 / 2 gives q = 3, r = 1, and 2 >= 2 makes it 4; -7 x 1 / 2
  // gives q = -3, r = -1 and becomes -4. Absolute values are taken in 64 bits so the lowest int32
  // can be negated.
  if (2 * (r < 0 ? -r : r) >= (c < 0 ? -std::int64_t(c) : c)) q += ((p < 0) != (c < 0)) ? -1 : 1;
  return std::int32_t(q);
}

}  // namespace

// --- the executor

bool TModuleRessource::ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) {
  return ExecuterCommandeRessource(code, valeur, lecteur);
}

bool TModuleRessource::ExecuterCommandeRessource(std::uint32_t code, std::uint32_t valeur,
                                                 TLecteurParametres& lecteur) {
  TypeTableXi table = Table();
  if (!table) return false;
  // For the commands on one resource the command's value is that resource's identifier. The list
  // commands ignore it and read their identifiers from the parameters.
  const TIdentifiant ressource{std::int32_t(valeur)};
  switch (code) {
    case CM_CREER_RESSOURCE: {
      std::uint8_t genre = 0, propager = 0;
      TShortString<30> nom, prenom;
      TShortString<16> codeRessource;
      std::span<const std::uint8_t> bloc;
      std::int32_t partition = 0, effectif = 0;
      // The whole block is taken at once and a short message is refused here; the reads from it
      // below are not tested one by one. They consume 1 + 31 + 31 + 17 + 4 + 4 + 1 = 89 bytes in
      // this fixed order, which the block size must cover.
      if (!lecteur.Octets(kTailleBlocCreationRessource, bloc)) return false;
      TLecteurParametres l(bloc);
      std::span<const std::uint8_t> nomOctets, prenomOctets, codeOctets;
      l.Octet(genre);
      l.Octets(31, nomOctets);
      l.Octets(31, prenomOctets);
      l.Octets(17, codeOctets);
      l.Entier(partition);
      l.Entier(effectif);
      l.Octet(propager);
      // Each string is a length byte followed by a fixed area. The length is capped to the area,
      // so a 31-byte field whose first byte says 200 yields 30 characters and does not run into
      // the next field. The span must hold at least one byte.
      const auto chaine = [](std::span<const std::uint8_t> o) {
        return std::string_view(reinterpret_cast<const char*>(o.data()) + 1, std::min<std::size_t>(o[0], o.size() - 1));
      };
      nom = chaine(nomOctets);
      prenom = chaine(prenomOctets);
      codeRessource = chaine(codeOctets);
      TNumeroArticle numeroPartition;
      // The message carries an identifier while the creation wants a record number. Zero or a
      // negative value means no partition; a positive one that is unknown refuses the command
      // before anything is created.
      if (partition > 0) {
        TModulePartition* partitions = ModulePartition();
        numeroPartition = partitions ? partitions->Numero(TIdentifiant(partition)) : TNumeroArticle();
        if (numeroPartition.Valeur == 0) return false;
      }
      return CreerRessourceCommande(genre, codeRessource.Vue(), nom.Vue(), prenom.Vue(), numeroPartition,
                                    propager != 0, effectif)
                 .Valeur != 0;
    }
    case CM_DUPLIQUER_RESSOURCE: {
      std::int32_t partition = 0;
      if (!lecteur.Entier(partition)) return false;
      TNumeroArticle numeroPartition;
      if (partition > 0) {
        TModulePartition* partitions = ModulePartition();
        numeroPartition = partitions ? partitions->Numero(TIdentifiant(partition)) : TNumeroArticle();
        if (numeroPartition.Valeur == 0) return false;
      }
      // The guard is declared before the move to the source, because both that move and the
      // duplication change the current resource, and the caller's position has to come back at the
      // end.
      TPositionSauvee garde(table);
      if (!AllerARessource(ressource)) return false;
      return DupliquerRessource(numeroPartition).Valeur != 0;
    }
    case CM_MODIFIER_RESSOURCE: {
      std::span<const std::uint8_t> forme;
      if (!lecteur.Octets(std::size_t(TailleFormeFichier()), forme)) return false;
      // Starts zeroed and is filled from the file form of a record, whose size differs from that
      // of the memory record; hence the conversion instead of a plain copy. A record that cannot
      // be decoded refuses the command before the table is touched.
      A article{};
      if (!Deserialiser(forme.data(), reinterpret_cast<std::uint8_t*>(&article), TIdentifiant(0), GM_Modification))
        return false;
      TPositionSauvee garde(table);
      return AllerARessource(ressource) && ModifierRessourceCourante(article);
    }
    case CM_MODIFIER_MOT_DE_PASSE_RESSOURCE: {
      TShortString<30> motDePasse;
      if (!lecteur.ChaineCourte(motDePasse)) return false;
      TPositionSauvee garde(table);
      return AllerARessource(ressource) && ModifierMotDePasseRessource(motDePasse.Vue());
    }
    case CM_SUPPRIMER_RESSOURCE: {
      TPositionSauvee garde(table);
      return AllerARessource(ressource) && SupprimerRessourceCourante();
    }
    case CM_SUPPRIMER_TABLEAU_RESSOURCES: {
      std::vector<TIdentifiant> relations;
      // These identify relations, not resources: SupprimerRessourcesDeRelations goes from each one
      // to its resource. Once the list is read the command answers true, whatever number of
      // resources was deleted.
      if (!lecteur.Identifiants(relations)) return false;
      SupprimerRessourcesDeRelations(relations);
      return true;
    }
    case kCodeLiensAutresClasses: {
      // Only when the links follow the students; the links between parts
      // of classes are the classes' right.
      std::uint8_t avecAutresClasses = 0;
      if (!lecteur.Octet(avecAutresClasses)) return false;
      if (!Contexte().Parametres.GestionParEleves) return false;
      if (!Permis(ChangementDemandeParClient(), GR_Classe, TActionDroit::Modifier)) return false;
      // Pushed after the right has been checked, since from here on ChangementDemandeParClient no
      // longer sees a client's own request. The work on the links then runs as part of this
      // command.
      TCommandeEnCours enCours(code);
      {
        // The inner block ends the guard before the table's buffer is copied for the answer, so
        // the four bytes sent come from the restored position and not from wherever the link walk
        // stopped.
        TPositionSauvee garde(table);
        if (TModuleLiensPartie* liens = ModuleLiensPartie()) {
          // On: every class's links rebuilt from the students, those with
          // other classes included; off: the links between two classes go,
          // those inside a class stay.
          if (avecAutresClasses)
            liens->ChangerLiensFacultatifsEnObligatoires();
          else
            liens->SupprimerLiensEntreClasses();
        }
      }
      std::uint8_t debut[4];
      std::memcpy(debut, table, sizeof debut);
      RepondreRequete(code, 1, debut, false);
      return true;
    }
    case CM_MODIFIER_LIENSSELONELEVES_DU_TAB_RESS: {
      std::uint8_t selonEleves = 0;
      std::vector<TIdentifiant> identifiants;
      if (!lecteur.Octet(selonEleves) || !lecteur.Identifiants(identifiants)) return false;
      return ModifierLiensSelonEleves(Numeros(identifiants), selonEleves != 0);
    }
    case CM_MODIFIER_STATUT_RESSOURCE: {
      std::int32_t statut = 0;
      std::uint8_t hebdo = 0;
      if (!lecteur.Entier(statut) || !lecteur.Octet(hebdo)) return false;
      TModuleStatut* statuts = ModuleStatut();
      const TNumeroArticle numero = statuts ? statuts->Numero(TIdentifiant(statut)) : TNumeroArticle();
      // Read before anything is pushed and handed down, so that ModifierStatut knows whether to
      // ask for the right. An unknown status leaves numero at 0, which ModifierStatut refuses.
      const bool client = ChangementDemandeParClient();
      TPositionSauvee garde(table);
      return AllerARessource(ressource) && ModifierStatut(numero, hebdo != 0, client);
    }
    case CM_MODIFIER_PROTECTION_RESSOURCE:
    case CM_MODIFIER_PROPRIETAIRE_RESSOURCE: {
      std::uint8_t protection = 0;
      // Two message layouts share this case: the protection command sends a byte and then the
      // owner, the owner command sends the owner alone. Reading the byte for both would take the
      // owner's length byte for a protection.
      if (code == CM_MODIFIER_PROTECTION_RESSOURCE && !lecteur.Octet(protection)) return false;
      TShortString<3> proprietaire;
      if (!lecteur.ChaineCourte(proprietaire)) return false;
      const bool client = ChangementDemandeParClient();
      TPositionSauvee garde(table);
      return AllerARessource(ressource) && ModifierProtection(code, protection, proprietaire.Vue(), false, client);
    }
    case CM_MODIFIER_IDENTIFIANT_RESSOURCE: {
      TShortString<80> identifiant;
      if (!lecteur.ChaineCourte(identifiant)) return false;
      const bool client = ChangementDemandeParClient();
      TPositionSauvee garde(table);
      return AllerARessource(ressource) && ModifierIdentifiant(identifiant.Vue(), client);
    }
    case CM_MODIFIER_SITE_RESSOURCE: {
      std::int32_t serie = 0;
      if (!lecteur.Entier(serie)) return false;
      TNumeroArticle site;
      // An unknown serial falls back on the default site instead of refusing the command. Without
      // a site table, site stays at record number 0.
      if (TSites* sites = InstanceSites(); sites && !sites->NumeroSite(TNumeroSerie(serie), site, 2))
        site = sites->SiteParDefaut(2);
      const bool client = ChangementDemandeParClient();
      TPositionSauvee garde(table);
      return AllerARessource(ressource) && ModifierSite(site, client);
    }
    case CM_MODIFIER_DOMAINE_MODIFIE_RESS: {
      std::uint8_t mode = 0;
      std::span<const std::uint8_t> o;
      if (!lecteur.Octet(mode) || !lecteur.Octets(7, o)) return false;
      TypeDomaineHebdomadaire semaines{};
      std::memcpy(semaines.Octets, o.data(), 7);
      TPositionSauvee garde(table);
      if (!AllerARessource(ressource)) return false;
      // The result is not passed on: once the resource is found the command answers true,
      // including when the weeks were already as asked and nothing was written.
      ModifierDomaineModifie(mode != 0, semaines);
      return true;
    }
    case CM_MODIFIER_EFFECTIF_SAISI_TAB_RESSOURCES: {
      std::int32_t effectif = 0;
      std::vector<TIdentifiant> identifiants;
      if (!lecteur.Entier(effectif) || !lecteur.Identifiants(identifiants)) return false;
      const bool client = ChangementDemandeParClient();
      // The list command borrows the row of the single one, so each resource goes through the same
      // room protection test and the same recount of groups.
      const TLigneChampRessource& l = *LigneChamp(std::uint16_t(CM_MODIFIER_EFFECTIF_SAISI_RESSOURCE));
      std::vector<std::uint8_t> valeur(4);
      std::memcpy(valeur.data(), &effectif, 4);
      std::vector<TNumeroArticle> changees;
      TCommandeEnCours enCours(code);
      {
        TPositionSauvee garde(table);
        // Equal values are filtered out here because the row answers true without writing for
        // them. Without this test an unchanged resource would enter changees, and the answer would
        // report it as changed. For a list holding 25, 30 and 25 set to 30, two identifiers are
        // sent back.
        for (TNumeroArticle n : Numeros(identifiants))
          if (AllerARessource(n) && ArticleCourant().EffectifSaisi != effectif &&
              AppliquerChamp(l, CM_MODIFIER_EFFECTIF_SAISI_RESSOURCE, valeur, client))
            changees.push_back(n);
      }
      RepondreRequete(code, 1, EmballerIdentifiants(changees), false);
      return true;
    }
    case CM_MODIFIER_APPORTANNUEL_DU_TABLEAU_RESSOURCES: {
      std::int32_t service = 0;
      std::vector<TIdentifiant> relations;
      if (!lecteur.Entier(service) || !lecteur.Identifiants(relations)) return false;
      // An empty list succeeds at once, with no code pushed and no answer sent; the other list
      // commands that test for this do likewise.
      if (relations.empty()) return true;
      TModuleRelationRessource* liens = ModuleRelationRessource();
      const bool client = ChangementDemandeParClient();
      const TLigneChampRessource& l = *LigneChamp(std::uint16_t(CM_MODIFIER_QUOTITE_SERVICE_RESSOURCE));
      std::vector<std::uint8_t> valeur(4);
      std::memcpy(valeur.data(), &service, 4);
      TCommandeEnCours enCours(code);
      {
        TPositionSauvee garde(table);
        if (liens && liens->Table())
          for (TIdentifiant relation : relations)
            if (liens->AllerARessourceDeRelation(relation))
              AppliquerChamp(l, CM_MODIFIER_QUOTITE_SERVICE_RESSOURCE, valeur, client);
      }
      RepondreRequete(code, 1, liens ? liens->EmballerIdentifiants({}) : EmballerIdentifiants({}), false);
      return true;
    }
    case CM_MODIFIER_SIT_DU_TABLEAU_RESSOURCE:
    case CM_EFFACER_IDENTIFIANT_TABLEAU_RESSOURCE: {
      std::int32_t serie = 0;
      std::vector<TIdentifiant> identifiants;
      // The serial is present in the site command alone; the command that erases identifiers
      // starts directly with its list. The site resolved below is not used in that second case.
      if (code == CM_MODIFIER_SIT_DU_TABLEAU_RESSOURCE && !lecteur.Entier(serie)) return false;
      if (!lecteur.Identifiants(identifiants)) return false;
      if (identifiants.empty()) return true;
      const bool client = ChangementDemandeParClient();
      // A right for the whole command, asked before the code is pushed. The loop still tests the
      // modify right of each resource's own genre.
      if (code == CM_MODIFIER_SIT_DU_TABLEAU_RESSOURCE && client && !DroitModifierSalles()) return false;
      TNumeroArticle site;
      if (TSites* sites = InstanceSites(); sites && !sites->NumeroSite(TNumeroSerie(serie), site, 2))
        site = sites->SiteParDefaut(2);
      bool resultat = false;
      TCommandeEnCours enCours(code);
      {
        TPositionSauvee garde(table);
        // Numeros turns the identifiers into record numbers before the loop moves the table.
        // resultat keeps the outcome of the last rewrite tried, and stays false when no resource
        // was found, permitted and of a suitable genre.
        for (TNumeroArticle n : Numeros(identifiants)) {
          if (!AllerARessource(n)) continue;
          const std::uint8_t genre = ArticleCourant().Genre;
          if (!Permis(client, genre, TActionDroit::Modifier)) continue;
          if (code == CM_MODIFIER_SIT_DU_TABLEAU_RESSOURCE) {
            if (genre == GR_Salle) resultat = ReecrireCourant(code, [&](A& a) { a.Site = site.Valeur; });
          } else {
            resultat = ReecrireCourant(code, [](A& a) { a.Identifiant = std::string_view(); });
          }
        }
      }
      RepondreRequete(code, 1, EmballerIdentifiants({}), false);
      return resultat;
    }
    case CM_MODIFIER_NOMBRE_SALLES_RESSOURCE: {
      std::int32_t nombre = 0;
      if (!lecteur.Entier(nombre)) return false;
      TPositionSauvee garde(table);
      return AllerARessource(ressource) && ModifierNombreSalles(code, nombre, ChangementDemandeParClient());
    }
    case CM_MODIFIER_NBSALLE_DU_TABLEAU_RESSOURCES: {
      std::int32_t nombre = 0;
      std::vector<TIdentifiant> identifiants;
      if (!lecteur.Entier(nombre) || !lecteur.Identifiants(identifiants)) return false;
      if (identifiants.empty()) return true;
      const bool client = ChangementDemandeParClient();
      if (client && !DroitModifierSalles()) return false;
      bool resultat = false;
      TCommandeEnCours enCours(code);
      {
        TPositionSauvee garde(table);
        // The verdict is tested here although ModifierNombreSalles tests it again: a room refused
        // by it is passed over and leaves resultat as the previous room set it, where a call would
        // have overwritten it with false.
        for (TNumeroArticle n : Numeros(identifiants))
          if (AllerARessource(n) && ArticleCourant().Genre == GR_Salle &&
              VerdictNombreSalles(Contexte(), n, nombre) < 5)
            resultat = ModifierNombreSalles(code, nombre, client);
      }
      RepondreRequete(code, 1, EmballerIdentifiants({}), false);
      return resultat;
    }
    // Named by the module, run by none.
    case CM_MODIFIER_EFFECTIF_RESSOURCE:
    case CM_MODIFIER_EFFECTIF_CALCULE_RESSOURCE:
    case CM_SUPPRIMER_TOUTES_RESSOURCES:
      return false;
    default:
      break;
  }
  // The row search sees just the low 16 bits, so the high half is compared with that of a resource
  // command. Without it, a command of another family that happens to share the operation number
  // would change a resource's field.
  if (LigneChamp(std::uint16_t(code)) && (code >> 16) == (CM_CREER_RESSOURCE >> 16))
    return ModifierChampRessource(code, ressource, lecteur);
  if (LigneListe(std::uint16_t(code)) && (code >> 16) == (CM_CREER_RESSOURCE >> 16))
    return ModifierChampListe(code, lecteur);
  return false;
}

// --- creation

TNumeroArticle TModuleRessource::CreerRessourceCommande(std::uint8_t genre, std::string_view code, std::string_view nom,
                                                        std::string_view prenom, TNumeroArticle partition,
                                                        bool propager, std::int32_t effectif) {
  TypeTableXi table = Table();
  if (!table || genre >= GR_Nombre) return TNumeroArticle();
  if (!Permis(ChangementDemandeParClient(), genre, TActionDroit::Creer)) return TNumeroArticle();
  bool tente = false;
  // Pushed once the right is granted, so what the creation sets off runs under this command, and
  // is still pushed when the answer goes out below.
  TCommandeEnCours enCours(CM_CREER_RESSOURCE);
  const TNumeroArticle n = Creer(genre, code, nom, prenom, partition, propager, effectif, tente);
  // Creer sets tente just before the insertion. When it is still false the request was turned down
  // earlier, for instance for an unknown partition, and no answer is sent.
  if (!tente) return n;
  // The new resource's identifier; after a failed insert, whatever the
  // buffer holds of the refused one.
  std::uint8_t identifiant[4] = {};
  // The identifier is copied from the start of the table's buffer after a successful creation.
  // After a failed insertion the four bytes stay at zero and the answer carries status 0.
  if (n.Valeur != 0) std::memcpy(identifiant, table, 4);
  RepondreRequete(CM_CREER_RESSOURCE, n.Valeur != 0 ? 1 : 0, identifiant, false);
  return n;
}

// The part's partition serial and the class it hangs from (which gives its
// calendar) come from the partition table when it holds the record.
namespace {

// The links of the other parts of a partition with parts outside it, given
// to its new part with their mandatory flag (mandatory when any of them is);
// the resources' position kept.
void EtendreLiensPartition(TModuleRessource& ressources, TNumeroArticle nouvelle, std::int32_t serie) {
  TModuleLiensPartie* liens = ModuleLiensPartie();
  if (!liens || !liens->Table()) return;
  TPositionSauvee garde(ressources.Table());
  // The sister parts are listed before their links are looked at, because the link walk moves the
  // same resource table that the partition walk is reading. A callback that returns false lets its
  // walk go on.
  std::vector<TNumeroArticle> soeurs;
  ressources.ParcourirRessourcesDePartition(GR_PartieNommee, serie, [&] {
    if (ressources.NumeroCourant() != nouvelle) soeurs.push_back(ressources.NumeroCourant());
    return false;
  });
  // Links to create are gathered first and made after all the walks, so the link table does not
  // grow while it is being read. It holds one entry per outside part, even when several sisters
  // are linked to it.
  std::vector<std::pair<TNumeroArticle, bool>> aLier;
  for (const TNumeroArticle q : soeurs)
    liens->ParcourirLiensRessource(
        q,
        [&] {
          const TNumeroArticle b = ressources.NumeroCourant();
          // Parts of the same partition are left out: the new part takes over the links that leave
          // the partition, not links to its own sisters.
          if (b == nouvelle || std::find(soeurs.begin(), soeurs.end(), b) != soeurs.end()) return false;
          std::uint8_t obligatoire = 0;
          liens->TrouverLien(q, b, obligatoire);
          auto deja = std::find_if(aLier.begin(), aLier.end(), [&](const auto& x) { return x.first == b; });
          if (deja == aLier.end())
            aLier.emplace_back(b, obligatoire != 0);
          else
            deja->second = deja->second || obligatoire != 0;
          return false;
        },
        false, false);
  for (const auto& [b, obligatoire] : aLier)
    if (!liens->ExisteLien(nouvelle, b)) liens->CreerLienPartie(nouvelle, b, obligatoire);
}

}  // namespace

TNumeroArticle TModuleRessource::Creer(std::uint8_t genre, std::string_view code, std::string_view nom,
                                       std::string_view prenom, TNumeroArticle partition, bool propager,
                                       std::int32_t effectif, bool& tente) {
  // Cleared at the start so that each early return leaves the caller with "no insertion was
  // tried".
  tente = false;
  TypeTableXi table = Table();
  if (!table || genre >= GR_Nombre) return TNumeroArticle();
  std::int32_t serie = 0;
  TNumeroArticle classe;
  if (partition.Valeur != 0) {
    TModulePartition* partitions = ModulePartition();
    if (!partitions || !partitions->Table() || !XiArticleExiste(partitions->Table(), partition.Valeur))
      return TNumeroArticle();
    // A partition given for another genre must still exist, but nothing is taken from it. For a
    // part, its serial identifier and its class are read into a local copy, without moving the
    // partition table.
    if (EstPartie(genre)) {
      TArticlePartition p{};
      XiLireArticle(partitions->Table(), partition.Valeur, &p);
      serie = p.IdentifiantPartition;
      classe = TNumeroArticle(p.Classe);
    }
  }
  const TNumeroArticle n = CreerDansPartition(genre, code, nom, prenom, serie, classe, effectif, tente);
  // Links are extended after the part exists and for named parts alone, since they are copied from
  // the other named parts that carry the same serial.
  if (n.Valeur != 0 && propager && genre == GR_PartieNommee && serie != 0) EtendreLiensPartition(*this, n, serie);
  return n;
}

TNumeroArticle TModuleRessource::CreerDansPartition(std::uint8_t genre, std::string_view code, std::string_view nom,
                                                    std::string_view prenom, std::int32_t serie, TNumeroArticle classe,
                                                    std::int32_t effectif, bool& tente) {
  tente = false;
  TypeTableXi table = Table();
  if (!table || genre >= GR_Nombre) return TNumeroArticle();
  // A part without a partition may only be the blank one of its genre.
  if (EstPartie(genre) && serie == 0 && (!code.empty() || !nom.empty())) return TNumeroArticle();
  // Other genres belong to no partition, so whatever the caller passed is dropped. With classe at
  // zero they also keep calendar 1 and get no relation to a class.
  if (!EstPartie(genre)) serie = 0, classe = TNumeroArticle();
  std::uint32_t calendrier = 1;
  // A part starts on the calendar of its class. A class number that no longer exists is put back
  // to zero, so AccompagnerCreation does not try to link the new resource to it.
  if (Existe(classe)) {
    A c;
    XiLireArticle(table, classe.Valeur, &c);
    calendrier = c.Calendrier;
  } else {
    classe = TNumeroArticle();
  }
  // Sets up the buffer for the genre, so the fields below have to be filled after it, or they
  // would be lost.
  InitialiserRessource(genre, effectif);
  A& a = Article();
  a.Code = code;
  a.Nom = nom;
  a.Prenom = prenom;
  if (genre >= GR_Classe && genre <= GR_PartieSansNom) a.Calendrier = calendrier;
  if (genre == GR_Professeur && NomCommeMotDePasse) a.MotDePasse = nom;
  a.Partition = serie;
  // The never-reused number advances only with a resource made.
  TNumeroArticle& dernierWeb = Contexte().DerniersNumerosArticles[kGenreTableRessource];
  const TNumeroArticle avantWeb = dernierWeb;
  a.IdentifiantWeb = NouvelIdentifiantWeb();
  // From here a failure means the table refused the record, which DupliquerRessourceCourante takes
  // as a reason to try another name. Refusals above leave it false and end that loop.
  tente = true;
  if (!Inserer()) {
    // NouvelIdentifiantWeb has already moved the counter, so a refused insertion puts back the
    // number saved before it. Without this, each name tried in vain during a duplication would use
    // up one number.
    dernierWeb = avantWeb;
    return TNumeroArticle();
  }
  const TNumeroArticle n = NumeroCourant();
  // The default resource of a genre receives none of the companion records: no relations, labels,
  // availabilities or first partition.
  if (!EstRessourceParDefaut()) AccompagnerCreation(n, classe);
  return n;
}

void TModuleRessource::AccompagnerCreation(TNumeroArticle nouvelle, TNumeroArticle classe) {
  TypeTableXi table = Table();
  const std::uint8_t genre = ArticleCourant().Genre;
  TPositionSauvee garde(table);
  // The hooks CreerQuotite and CreerLibelleRessource can be unset, so each is tested before the
  // call. They receive the number of the new resource and are not counted on to keep the table's
  // position.
  if (genre == GR_Professeur && CreerQuotite) CreerQuotite(nouvelle);
  if (CreerLibelleRessource) CreerLibelleRessource(nouvelle);
  if (TModuleDisponibiliteRessource* d = ModuleDisponibiliteRessource(); d && d->Table()) {
    // Goes back to the new resource, as the hooks may have moved the table and the copy of the
    // default unavailabilities takes no resource argument.
    XiAccederArticle(table, nouvelle.Valeur);
    d->CopierIndisponibilitesRessourceParDefaut();
  }
  TModulePartition* partitions = ModulePartition();
  // A class starts with one partition, created with an empty name. The table is tested as well as
  // the module, because a module can exist with no table behind it.
  if (genre == GR_Classe && partitions && partitions->Table()) partitions->CreerPartition("", nouvelle);
  if (TModuleRelationRessource* relations = ModuleRelationRessource(); relations && relations->Table()) {
    // Each resource has a relation to itself, and a part has one more from its class. Creating
    // part P under class C therefore makes two: (P, P) and (C, P).
    relations->CreerRelationRessource(nouvelle, nouvelle);
    if (classe.Valeur != 0) relations->CreerRelationRessource(classe, nouvelle);
  }
  // The table is moved to the class first because AlternerCouleursParties takes no argument and
  // works from the current position. The partitions' own position is guarded, as this walk goes
  // through them.
  if (classe.Valeur != 0 && partitions && partitions->Table() && AllerARessource(classe)) {
    TPositionSauvee gardePartitions(partitions->Table());
    partitions->AlternerCouleursParties();
  }
}

// --- duplication

TNumeroArticle TModuleRessource::DupliquerRessourceCourante(std::int32_t partition) {
  TypeTableXi table = Table();
  if (!table || NumeroCourant().Valeur == 0 || !XiArticleExiste(table, NumeroCourant().Valeur))
    return TNumeroArticle();
  const TNumeroArticle source = NumeroCourant();
  A s;
  XiLireArticle(table, source.Valeur, &s);
  if (!Permis(ChangementDemandeParClient(), s.Genre, TActionDroit::Creer)) return TNumeroArticle();
  // The class of the partition of that serial identifier, for a part.
  TNumeroArticle classe;
  // A serial means something for a part alone; for the other genres it is dropped, which also
  // skips the search for a class. Unlike DupliquerRessource, this method receives the serial
  // identifier and not the record number.
  if (!EstPartie(s.Genre)) partition = 0;
  if (partition != 0) {
    TModulePartition* partitions = ModulePartition();
    if (partitions && partitions->Table()) {
      TPositionSauvee garde(partitions->Table());
      if (partitions->AllerAPartitionParIdentifiant(partition))
        classe = TNumeroArticle(partitions->ArticleCourant().Classe);
    }
  }
  TCommandeEnCours enCours(CM_DUPLIQUER_RESSOURCE);
  const std::string prefixe = s.Genre == GR_Classe ? std::string(TraduireCle("SupConstCopieDe")) + " " : "";
  const std::string nomSource(s.Nom.Vue());
  constexpr std::size_t kLongueurNom = 30;
  TNumeroArticle nouvelle;
  // Only a clash of names is tried again; an empty name cannot change.
  for (int essai = 1; essai <= 999 && nouvelle.Valeur == 0; ++essai) {
    // The first try has no number, the second ends in " (2)", and so on up to " (999)". For a
    // class the translated prefix comes in front of the source's name; other genres first try the
    // source's name as it is.
    const std::string suffixe = essai == 1 ? "" : " (" + std::to_string(essai) + ")";
    std::string nom = nomSource;
    if (!nom.empty()) {
      // Kept whole when everything fits in 30 characters. Otherwise the prefix is dropped and the
      // suffix overwrites the end of the name: 28 characters with " (2)" would need 32, so the
      // first 24 are kept and the result is again 28 long. On the first try the suffix is empty,
      // so a class name too long for the prefix is tried unchanged.
      if (prefixe.size() + nom.size() + suffixe.size() <= kLongueurNom)
        nom = prefixe + nom + suffixe;
      else if (nom.size() >= suffixe.size())
        nom.replace(nom.size() - suffixe.size(), suffixe.size(), suffixe);
      else
        nom = suffixe;
    }
    bool tente = false;
    nouvelle = CreerDansPartition(s.Genre, s.Code.Vue(), nom, s.Prenom.Vue(), partition, classe, 0, tente);
    // Trying again makes sense if the insertion itself was refused and the name can vary. A
    // refusal before the insertion would repeat for each number, and an empty source name stays
    // empty.
    if (nouvelle.Valeur == 0 && (!tente || nomSource.empty())) break;
  }
  if (nouvelle.Valeur == 0) return TNumeroArticle();
  // Runs after the creation, which has already given the new resource the default
  // unavailabilities; the source's are copied in their turn.
  if (TModuleDisponibiliteRessource* d = ModuleDisponibiliteRessource(); d && d->Table())
    d->CopierIndisponibilites(source, nouvelle);
  if (CopierPeriodesRessource) CopierPeriodesRessource(source, nouvelle);
  // The copies above may have moved the table, and Article() is whatever the buffer holds. The new
  // record is read back before its fields are changed, so the rewrite keeps what the creation
  // stored.
  XiAccederArticle(table, nouvelle.Valeur);
  A& a = Article();
  a.MaxHeuresHebdo = s.MaxHeuresHebdo;
  a.MaxHeuresJour = s.MaxHeuresJour;
  a.HorsEnseignement = s.HorsEnseignement;
  // The creation received just genre, code, name, first name and partition; the rest is carried
  // over here according to the genre. The default branch also takes the groups, along with classes
  // and parts.
  switch (s.Genre) {
    case GR_Professeur:
      a.Civilite = s.Civilite;
      a.Statut = s.Statut;
      break;
    case GR_Salle:
      a.NombreSalles = s.NombreSalles;
      a.Protection = s.Protection;
      break;
    default:
      a.Calendrier = s.Calendrier;
      a.Cursus = s.Cursus;
      a.LiensSelonEleves = s.LiensSelonEleves;
      break;
  }
  Reecrire();
  return nouvelle;
}

TNumeroArticle TModuleRessource::DupliquerRessource(TNumeroArticle partition) {
  TypeTableXi table = Table();
  if (!table || NumeroCourant().Valeur == 0 || !XiArticleExiste(table, NumeroCourant().Valeur))
    return TNumeroArticle();
  XiAccederArticle(table, NumeroCourant().Valeur);
  const TNumeroArticle source = NumeroCourant();
  const std::uint8_t genre = ArticleCourant().Genre;
  // Checked once, before any try of a name.
  const bool permis = Permis(ChangementDemandeParClient(), genre, TActionDroit::Creer);
  TCommandeEnCours enCours(CM_DUPLIQUER_RESSOURCE);
  std::int32_t serie = 0;
  if (TModulePartition* partitions = ModulePartition(); partitions && partitions->Table() && partition.Valeur != 0) {
    TArticlePartition p{};
    // Translates the partition's record number into the serial identifier that
    // DupliquerRessourceCourante expects. A number that cannot be read leaves 0, which refuses a
    // part that has a code or a name.
    if (XiLireArticle(partitions->Table(), partition.Valeur, &p)) serie = p.IdentifiantPartition;
  }
  TNumeroArticle nouvelle;
  if (permis) nouvelle = DupliquerRessourceCourante(serie);
  if (nouvelle.Valeur != 0 && genre == GR_Classe) {
    // The source's partitions with their parts, into the new class.
    if (TModulePartition* partitions = ModulePartition(); partitions && partitions->Table()) {
      TPositionSauvee gardePartitions(partitions->Table());
      // The duplication left the table elsewhere, and the walk over a class's partitions starts
      // from the current resource, so the source is made current again.
      XiAccederArticle(table, source.Valeur);
      // The record numbers are collected before anything is copied, since each copy adds a record
      // to the partition table that the walk would be going through.
      std::vector<TNumeroArticle> sources;
      for (std::uint8_t g : {GR_PartieNommee, GR_PartieSansNom})
        partitions->ParcourirPartitionsDeClasse(g, [&] {
          sources.push_back(partitions->NumeroCourant());
          return false;
        });
      for (TNumeroArticle p : sources)
        if (XiAccederArticle(partitions->Table(), p.Valeur)) partitions->DupliquerPartitionCourante(nouvelle);
    }
  }
  // Copying the partitions moved the table, and the answer takes the identifier from the start of
  // the buffer; the new resource must be current both for that and for the caller.
  if (nouvelle.Valeur != 0) XiAccederArticle(table, nouvelle.Valeur);
  std::uint8_t identifiant[4] = {};
  if (nouvelle.Valeur != 0) std::memcpy(identifiant, table, 4);
  RepondreRequete(CM_DUPLIQUER_RESSOURCE, nouvelle.Valeur != 0 ? 1 : 0, identifiant, false);
  return nouvelle;
}

// --- replacement, password, deletion of a list

bool TModuleRessource::ReecrireCourant(std::uint32_t code, const std::function<void(TArticleRessource&)>& changer,
                                       const std::function<void()>& apres) {
  TypeTableXi table = Table();
  const std::uint32_t courant = XiNumeroCourant(table);
  // False here means there is no current record to change. The rights are not looked at in this
  // method: each caller has to check them before, while it can still tell a client's request
  // apart.
  if (!table || courant == 0 || !XiArticleExiste(table, courant)) return false;
  // The stored record: the buffer may hold anything.
  XiAccederArticle(table, courant);
  TCommandeEnCours enCours(code);
  changer(Article());
  const bool reecrit = Reecrire();
  // The follow-up runs while the code is still pushed, so the changes it makes count as part of
  // this command. It is skipped when the rewrite failed, which keeps relations and periods in step
  // with what is really stored.
  if (reecrit && apres) apres();
  return reecrit;
}

bool TModuleRessource::ModifierRessourceCourante(const TArticleRessource& article) {
  TypeTableXi table = Table();
  const std::uint32_t courant = XiNumeroCourant(table);
  if (!table || courant == 0 || !XiArticleExiste(table, courant)) return false;
  A stocke;
  XiLireArticle(table, courant, &stocke);
  const bool client = ChangementDemandeParClient();
  // The right is asked for the stored genre and for the one received. The next test then refuses a
  // record whose genre differs, so a replacement cannot turn a room into a teacher.
  if (!Permis(client, stocke.Genre, TActionDroit::Modifier) || !Permis(client, article.Genre, TActionDroit::Modifier))
    return false;
  if (article.Genre != stocke.Genre) return false;
  return ReecrireCourant(CM_MODIFIER_RESSOURCE, [&](A& a) {
    // The received record is taken whole and the protected fields are put back afterwards, in that
    // order. A field added to the record is open to replacement by the client unless it is
    // restored below.
    a = article;
    // What changes only through a command of its own, or never.
    a.Numero = stocke.Numero;
    a.Proprietaire = stocke.Proprietaire;
    a.Protection = stocke.Protection;
    a.MotDePasse = stocke.MotDePasse;
    a.IdentifiantWeb = stocke.IdentifiantWeb;
    a.Marque = stocke.Marque;
    std::memcpy(a.Anomalies, stocke.Anomalies, sizeof a.Anomalies);
  });
}

bool TModuleRessource::ModifierMotDePasseRessource(std::string_view motDePasse) {
  TypeTableXi table = Table();
  const std::uint32_t courant = XiNumeroCourant(table);
  if (!table || courant == 0 || !XiArticleExiste(table, courant)) return false;
  A stocke;
  XiLireArticle(table, courant, &stocke);
  if (stocke.Genre != GR_Professeur || !Permis(ChangementDemandeParClient(), GR_Professeur, TActionDroit::Modifier))
    return false;
  return ReecrireCourant(CM_MODIFIER_MOT_DE_PASSE_RESSOURCE, [&](A& a) { a.MotDePasse = motDePasse.substr(0, 30); });
}

void TModuleRessource::SupprimerRessourcesDeRelations(std::span<const TIdentifiant> relations) {
  TypeTableXi table = Table();
  TModuleRelationRessource* liens = ModuleRelationRessource();
  if (!table || !liens || !liens->Table()) return;
  TCommandeEnCours enCours(CM_SUPPRIMER_TABLEAU_RESSOURCES);
  TPositionSauvee garde(table);
  // Each deletion asks the right of its own genre.
  for (TIdentifiant relation : relations)
    if (liens->AllerARessourceDeRelation(relation)) SupprimerRessourceCourante();
}

// --- the field commands

namespace {

// A row's value read into its memory bytes (a reference: the identifier as
// sent); a list's string takes its whole capacity so that the list follows.
bool LireValeur(const TLigneChampRessource& l, TLecteurParametres& lecteur, bool fixe, std::vector<std::uint8_t>& v) {
  // The buffer has the full size of the field and starts at zero, so a short string also clears
  // what the old one left behind: "Ann" in a field of 30 gives 3, the three letters and 27 zeros,
  // all written over the record.
  v.assign(TailleChamp(l), 0);
  switch (l.Valeur) {
    case TValeur::Chaine: {
      std::string_view texte;
      if (fixe) {
        std::span<const std::uint8_t> o;
        if (!lecteur.Octets(v.size(), o)) return false;
        // In a list command the string fills its whole capacity, so its declared length is capped
        // to the bytes really received before it is used.
        texte = std::string_view(reinterpret_cast<const char*>(o.data()) + 1, std::min<std::size_t>(o[0], o.size() - 1));
      } else if (!lecteur.ChaineCourte(texte)) {
        return false;
      }
      // Cut before the length byte is written, so the length stored cannot exceed the capacity and
      // the copy below stays inside v.
      texte = texte.substr(0, l.Capacite);
      v[0] = std::uint8_t(texte.size());
      if (!texte.empty()) std::memcpy(v.data() + 1, texte.data(), texte.size());
      return true;
    }
    case TValeur::Octet: return lecteur.Octet(v[0]);
    case TValeur::Reel: {
      double d = 0;
      if (!lecteur.Reel(d)) return false;
      std::memcpy(v.data(), &d, 8);
      return true;
    }
    default: {
      std::int32_t e = 0;
      if (!lecteur.Entier(e)) return false;
      std::memcpy(v.data(), &e, 4);
      return true;
    }
  }
}

// A reference's identifier made a record number in place; an unknown one
// is none (a calendar's: the first), or refuses the command where the row
// says so.
bool ConvertirReference(const TLigneChampRessource& l, std::vector<std::uint8_t>& v) {
  if (l.Valeur != TValeur::Reference) return true;
  std::int32_t identifiant = 0;
  std::memcpy(&identifiant, v.data(), 4);
  std::uint32_t numero = 0;
  // Identifier 0 is a valid way of saying none, and passes even on a row that demands the
  // reference: 0x0228 with 0 clears the title, with an unknown identifier it is refused.
  if (identifiant != 0) {
    TModuleTable* m = ContextePlanningExiste() ? ModuleDe(ContextePlanning(), l.Table) : nullptr;
    numero = m ? m->Numero(TIdentifiant(identifiant)).Valeur : 0;
    if (numero == 0 && l.ReferenceExigee) return false;
  }
  // A calendar is not left at 0. On row 0x0213 both 0 and an unknown identifier become record
  // number 1; on row 0x022A an unknown one has already been refused above and 0 becomes 1.
  if (numero == 0 && l.Table == GT_Calendriers) numero = 1;
  std::memcpy(v.data(), &numero, 4);
  return true;
}

bool MemeValeur(const TLigneChampRessource& l, const std::uint8_t* champ, std::span<const std::uint8_t> v) {
  // Strings are compared by length and by the characters in use, because the bytes after the end
  // may differ between two equal strings. The comparison is exact, so a change of case counts as a
  // new value. Other fields are compared byte by byte.
  if (l.Valeur == TValeur::Chaine) return champ[0] == v[0] && std::memcmp(champ + 1, v.data() + 1, v[0]) == 0;
  return std::memcmp(champ, v.data(), v.size()) == 0;
}

}  // namespace

bool TModuleRessource::MaitreDeLaSalle(bool client) const {
  // Works on the current record, so the caller must have moved to the room first. An internal
  // change and an administrator pass without looking at the owner.
  if (!client || EstAdministrateur()) return true;
  const String code = CodeUtilisateurRequerant();
  // The empty test keeps a requester without a code from matching a room that has no owner.
  return !code.empty() && std::string_view(code) == ArticleCourant().Proprietaire.Vue();
}

void TModuleRessource::CalculerService(const TLigneChampRessource& l, TArticleRessource& a) const {
  if (l.Suite != TSuite::Service && l.Suite != TSuite::ServiceT1 && l.Suite != TSuite::ServiceT3) return;
  TModuleStatut* statuts = ModuleStatut();
  // Without a usable status the shares are left as they are, and just the field sent by the
  // command changes.
  if (!statuts || !statuts->Table() || a.Statut == 0 || !XiArticleExiste(statuts->Table(), a.Statut)) return;
  TPositionSauvee garde(statuts->Table());
  XiAccederArticle(statuts->Table(), a.Statut);
  const TArticleStatut& s = statuts->ArticleCourant();
  const std::int32_t restant = statuts->ServiceRestantStatutCourant();
  switch (l.Suite) {
    case TSuite::Service:
      // T3, then T1, then T2: each line uses the one before. With a service of 1000, a T3 minimum
      // of 100 and a status quota of 500, T3 is 200. A flat T2 of 50 leaves 750; with a status T1
      // of 300 and 200 remaining, T1 is 750 x 300 / 500 = 450. T2 follows from T1 by the status's
      // ratio.
      a.QuotiteT3 = MulDiv(a.QuotiteService, Contexte().Parametres.T3MinHSProfesseur, s.Quotite);
      a.QuotiteT1 = MulDiv(a.QuotiteService - a.QuotiteT3 - s.T2Forfait, s.T1, restant + s.T1);
      a.QuotiteT2 = statuts->AppliquerRapportStatutCourant(a.QuotiteT1);
      break;
    case TSuite::ServiceT1:
      a.QuotiteT2 = statuts->AppliquerRapportStatutCourant(a.QuotiteT1);
      // T1 was typed in, so T3 takes what is left: a service of 1000 with T1 450, T2 300 and a
      // flat T2 of 50 gives 200. Nothing bounds it, and a large T1 makes it negative.
      a.QuotiteT3 = a.QuotiteService - a.QuotiteT1 - a.QuotiteT2 - s.T2Forfait;
      break;
    default:
      // T3 was typed in and is kept; what remains of the service is shared out again between T1
      // and T2, with the same formula as for a new service.
      a.QuotiteT1 = MulDiv(a.QuotiteService - a.QuotiteT3 - s.T2Forfait, s.T1, restant + s.T1);
      a.QuotiteT2 = statuts->AppliquerRapportStatutCourant(a.QuotiteT1);
      break;
  }
}

bool TModuleRessource::AppliquerChamp(const TLigneChampRessource& l, std::uint32_t code,
                                      std::span<const std::uint8_t> valeur, bool client) {
  TypeTableXi table = Table();
  const std::uint32_t courant = XiNumeroCourant(table);
  if (!table || courant == 0 || !XiArticleExiste(table, courant)) return false;
  XiAccederArticle(table, courant);
  // A full copy, because the rewrite changes the buffer in place and the follow-up still needs the
  // old service, calendar and genre.
  const A avant = ArticleCourant();
  // Tested before the genre and the right, so on the rows concerned a value that changes nothing
  // is accepted even from a requester who could not have changed it. Nothing is written in that
  // case.
  if (l.Meme != TMeme::Reecrit &&
      MemeValeur(l, reinterpret_cast<const std::uint8_t*>(&avant) + l.Decalage, valeur)) {
    if (l.Meme == TMeme::VraiAvecCode) {
      // The object is destroyed at the end of this block, so the code is pushed and popped with
      // nothing in between.
      TCommandeEnCours enCours(code);
    }
    return l.Meme != TMeme::Faux;
  }
  if (!Qualifie(l, client, avant.Genre)) return l.RefusVrai;
  // A head count of a room closed to the requester stays.
  if (l.Suite == TSuite::Effectif && client)
    if (TModuleProtectionRessource* acces = ModuleProtectionRessource(); acces && acces->RessourceProtegee())
      return false;
  const TNumeroArticle numero(courant);
  return ReecrireCourant(
      code,
      [&](A& a) {
        // The new value goes in first because CalculerService reads it back from the record: a new
        // service has to be in place before T3 and T1 are drawn from it.
        std::memcpy(reinterpret_cast<std::uint8_t*>(&a) + l.Decalage, valeur.data(), valeur.size());
        CalculerService(l, a);
      },
      [&] {
        // A new service spread over the weeks, but under the CFA for a
        // teacher that had one.
        if (l.Suite == TSuite::Service && AffecterQuotitesDuProfesseur &&
            !(Contexte().Parametres.ActivationCFA && avant.QuotiteService != 0))
          AffecterQuotitesDuProfesseur();
        if (l.Suite == TSuite::Cursus && SupprimerPeriodesRessource) SupprimerPeriodesRessource(numero);
        TModuleRelationRessource* relations = ModuleRelationRessource();
        if (!relations || !relations->Table()) return;
        switch (l.Suite) {
          case TSuite::NomsDesRelations:
            relations->ModifierNomRelationsRessource();
            break;
          case TSuite::Calendrier:
            // A class's parts and groups still on its old calendar follow it.
            if (avant.Genre == GR_Classe)
              relations->ParcourirRessourcesLiees(false, [&] {
                // Linked resources go through this method again, each with its own genre and right
                // tested against the row. When a class moves from calendar 2 to 5, a part on 2
                // follows and a part on 3 stays. The walk can meet the class itself, hence the
                // comparison of numbers. A part does not spread the change further, as this branch
                // starts from a class.
                if (NumeroCourant() != numero && ArticleCourant().Calendrier == avant.Calendrier)
                  AppliquerChamp(l, code, valeur, client);
                return false;
              });
            break;
          case TSuite::Effectif:
            if (avant.Genre >= GR_Classe && avant.Genre <= GR_PartieSansNom)
              relations->ParcourirRessourcesLieesListe(GR_Groupe, [&] {
                relations->RecompterGroupeCourant();
                return false;
              });
            break;
          default:
            break;
        }
      });
}

bool TModuleRessource::ModifierChampRessource(std::uint32_t code, TIdentifiant ressource,
                                              TLecteurParametres& lecteur) {
  const TLigneChampRessource* l = LigneChamp(std::uint16_t(code));
  std::vector<std::uint8_t> valeur;
  // The value is read and its reference resolved before the table is moved, so a malformed message
  // leaves the position and the record untouched. The false argument reads a string with its own
  // length.
  if (!l || !LireValeur(*l, lecteur, false, valeur) || !ConvertirReference(*l, valeur)) return false;
  const bool client = ChangementDemandeParClient();
  TPositionSauvee garde(Table());
  return AllerARessource(ressource) && AppliquerChamp(*l, code, valeur, client);
}

bool TModuleRessource::ModifierChampListe(std::uint32_t code, TLecteurParametres& lecteur) {
  const TLigneListe* l = LigneListe(std::uint16_t(code));
  std::vector<std::uint8_t> valeur;
  std::vector<TIdentifiant> identifiants;
  // The value comes first and the identifiers after it, which is why the string has to be read at
  // its fixed size.
  if (!l || !LireValeur(l->Champ, lecteur, true, valeur) || !lecteur.Identifiants(identifiants)) return false;
  if (identifiants.empty()) return true;
  const bool client = ChangementDemandeParClient();
  // DF_Nombre is the number of rights, one past the last index, and so serves as "no right asked".
  // It must be excluded before the array is indexed.
  if (client && l->DroitCommande != DF_Nombre && DroitsUtilisateurConnecte()[l->DroitCommande] == 0) return false;
  if (!ConvertirReference(l->Champ, valeur)) return false;
  TypeTableXi table = Table();
  bool resultat = false;
  // The answer goes out while the code is still pushed: the outermost
  // command's.
  TCommandeEnCours enCours(code);
  {
    TPositionSauvee garde(table);
    for (TNumeroArticle n : Numeros(identifiants)) {
      if (!AllerARessource(n) || !Qualifie(l->Champ, client, ArticleCourant().Genre)) continue;
      // A room's owner changes only for its owner or an administrator.
      if (code == CM_MODIFIER_PROPRIO_DU_TABLEAU_RESSOURCE && ArticleCourant().Genre == GR_Salle &&
          !MaitreDeLaSalle(client))
        continue;
      // Keeps the outcome of the last resource rewritten; those skipped above leave it alone, and
      // it stays false when none qualified. The value was converted once and is the same for each
      // resource.
      resultat = ReecrireCourant(code, [&](A& a) {
        std::memcpy(reinterpret_cast<std::uint8_t*>(&a) + l->Champ.Decalage, valeur.data(), valeur.size());
      });
    }
  }
  RepondreRequete(code, 1, EmballerIdentifiants({}), false);
  return resultat;
}

// --- the field commands with steps of their own

bool TModuleRessource::ModifierNombreSalles(std::uint32_t code, std::int32_t nombre, bool client) {
  const TNumeroArticle salle = NumeroCourant();
  // A room record stands for at least one room, so 0 and negative counts are refused here whatever
  // the caller has checked.
  if (nombre < 1 || GenreRessource(salle) != GR_Salle || !Permis(client, GR_Salle, TActionDroit::Modifier))
    return false;
  if (client)
    if (TModuleProtectionRessource* acces = ModuleProtectionRessource(); acces && acces->RessourceProtegee())
      return false;
  // Taken before the rewrite and remembered, because it tells how the stored room and the
  // requested number relate, and the two group steps below depend on that comparison. A verdict of
  // 5 or more refuses the change.
  const std::uint8_t verdict = VerdictNombreSalles(Contexte(), salle, nombre);
  if (verdict >= 5) return false;
  // Pushed here and again by ReecrireCourant, so that releasing the rooms, which comes before the
  // rewrite, also runs as part of the command.
  TCommandeEnCours enCours(code);
  // A group that becomes a single room lets its rooms go first: once single,
  // it is no group to release them from.
  if (verdict == 4) DissocierSallesDuGroupeDeSalles(Contexte());
  return ReecrireCourant(code, [&](A& a) { a.NombreSalles = nombre; }, [&] {
    // A single room that becomes a group leaves the group it was in.
    if (verdict == 1) AffecterGroupeDeSallesASalle(Contexte(), TNumeroArticle());
  });
}

bool TModuleRessource::ModifierStatut(TNumeroArticle statut, bool quotiteHebdo, bool client) {
  TypeTableXi table = Table();
  TModuleStatut* statuts = ModuleStatut();
  const std::uint32_t courant = XiNumeroCourant(table);
  if (!table || courant == 0 || !XiArticleExiste(table, courant)) return false;
  if (!statuts || !statuts->Table() || statut.Valeur == 0 || !XiArticleExiste(statuts->Table(), statut.Valeur))
    return false;
  XiAccederArticle(table, courant);
  if (ArticleCourant().Genre != GR_Professeur || !Permis(client, GR_Professeur, TActionDroit::Modifier)) return false;
  TPositionSauvee garde(statuts->Table());
  XiAccederArticle(statuts->Table(), statut.Valeur);
  // A copy and not a reference, as the two functions below use it while the record is being
  // changed and after it is written.
  const TArticleStatut s = statuts->ArticleCourant();
  const TParametresBase& p = Contexte().Parametres;
  return ReecrireCourant(
      CM_MODIFIER_STATUT_RESSOURCE,
      [&](A& a) {
        a.Statut = statut.Valeur;
        // The shares are filled in order: T2 is drawn from T1, and T3 is what the service leaves
        // after T1, T2 and the flat T2. 1000 with 450, 300 and 50 gives 200. The previous shares
        // of the teacher are not taken into account.
        a.QuotiteService = p.ActivationCFA ? s.Quotite : p.ApportProfesseurParDefaut;
        a.QuotiteT1 = s.T1;
        a.QuotiteT2 = statuts->AppliquerRapportStatutCourant(a.QuotiteT1);
        a.QuotiteT3 = a.QuotiteService - a.QuotiteT1 - a.QuotiteT2 - s.T2Forfait;
        a.QuotiteT1MaxHebdo = s.MaxT1Semaine;
        a.QuotiteT1MaxCycle = s.MaxT1Cycle;
      },
      [&] {
        if (!quotiteHebdo || !ModifierQuotiteHebdomadaire) return;
        // The status's weekly value in its weeks, 0 in the others.
        TypeDomaineHebdomadaire semaines{}, autres = TypeDomaineHebdomadaire::Tous();
        std::memcpy(semaines.Octets, s.DomaineApplication, sizeof semaines.Octets);
        // Removes the status's weeks from the full set, so the two sets do not overlap: where the
        // full set holds 0xFF and the status 0x0F, 0xF0 remains. Each week is then written by one
        // of the two calls below.
        for (std::size_t i = 0; i < sizeof autres.Octets; ++i) autres.Octets[i] &= std::uint8_t(~semaines.Octets[i]);
        ModifierQuotiteHebdomadaire(0, autres);
        ModifierQuotiteHebdomadaire(s.QuotiteHebdo, semaines);
      });
}

// The protection and the owner of a room, or the owner of another resource.
bool TModuleRessource::ModifierProtection(std::uint32_t code, std::uint8_t protection, std::string_view proprietaire,
                                          bool liste, bool client) {
  TypeTableXi table = Table();
  const std::uint32_t courant = XiNumeroCourant(table);
  if (!table || courant == 0 || !XiArticleExiste(table, courant)) return false;
  XiAccederArticle(table, courant);
  const std::uint8_t genre = ArticleCourant().Genre;
  if (!Permis(client, genre, TActionDroit::Modifier)) return false;
  // The protection byte is a room's alone; who may use a room, its owner
  // or an administrator decides.
  if (code == CM_MODIFIER_PROTECTION_RESSOURCE && genre != GR_Salle) return false;
  // The modify right is not enough for a room: a client must also be its owner or an
  // administrator. For the other genres the right alone decides.
  if (genre == GR_Salle && !MaitreDeLaSalle(client)) return false;
  return ReecrireCourant(code, [&](A& a) {
    if (code == CM_MODIFIER_PROTECTION_RESSOURCE) a.Protection = protection;
    // A given owner is stored. An empty one gives "SPR" when the command is about the owner or
    // when the resource has none; so changing just the protection of a room owned by "ABC" leaves
    // "ABC" in place. In a list an empty owner changes nothing.
    if (!proprietaire.empty())
      a.Proprietaire = proprietaire;
    else if (!liste && (code == CM_MODIFIER_PROPRIETAIRE_RESSOURCE || a.Proprietaire.Vide()))
      a.Proprietaire = "SPR";
  });
}

bool TModuleRessource::ModifierIdentifiant(std::string_view identifiant, bool client) {
  TypeTableXi table = Table();
  const std::uint32_t courant = XiNumeroCourant(table);
  if (!table || courant == 0 || !XiArticleExiste(table, courant)) return false;
  XiAccederArticle(table, courant);
  const A avant = ArticleCourant();
  // Cut before the comparisons, so that the uniqueness test is made on the text that will be
  // stored.
  identifiant = identifiant.substr(0, 80);
  // An unchanged identifier answers false, unlike the fields whose row answers true for the same
  // value.
  if (avant.Identifiant.Vue() == identifiant) return false;
  if (!Permis(client, avant.Genre, TActionDroit::Modifier)) return false;
  // Clearing the identifier needs no search, as any number of resources may be without one.
  if (!identifiant.empty()) {
    // Taken by a resource of its genre, or, for a class or a part, of the
    // other two of those genres.
    bool pris = false;
    ParcourirRessources([&] {
      const A& a = ArticleCourant();
      const bool memeFamille =
          a.Genre == avant.Genre || (avant.Genre >= GR_Classe && avant.Genre <= GR_PartieSansNom &&
                                     a.Genre >= GR_Classe && a.Genre <= GR_PartieSansNom);
      // Assigned at each step and returned, so the walk stops on the first clash and pris still
      // holds it afterwards. The resource itself is excluded by its number. A class using "X"
      // blocks it for a part, while a teacher may use the same "X".
      pris = NumeroCourant().Valeur != courant && memeFamille && a.Identifiant.Vue() == identifiant;
      return pris;
    });
    if (pris) return false;
  }
  return ReecrireCourant(CM_MODIFIER_IDENTIFIANT_RESSOURCE, [&](A& a) { a.Identifiant = identifiant; });
}

bool TModuleRessource::ModifierSite(TNumeroArticle site, bool client) {
  TypeTableXi table = Table();
  const std::uint32_t courant = XiNumeroCourant(table);
  if (!table || courant == 0 || !XiArticleExiste(table, courant)) return false;
  XiAccederArticle(table, courant);
  // A resource that is no room, or one the client may not change, answers true and keeps its site;
  // false is left for a missing record or a failed rewrite.
  if (ArticleCourant().Genre != GR_Salle || !Permis(client, GR_Salle, TActionDroit::Modifier)) return true;
  TCommandeEnCours enCours(CM_MODIFIER_SITE_RESSOURCE);
  bool resultat = true;
  // An unchanged site skips the rewrite and the marking of the courses, but the rooms of a group
  // are still visited below, so members that had drifted from the group's site are brought back to
  // it.
  if (ArticleCourant().Site != site.Valeur) {
    resultat = ReecrireCourant(CM_MODIFIER_SITE_RESSOURCE, [&](A& a) { a.Site = site.Valeur; },
                               [&] { MarquerCoursDeRessource(); });
  }
  // The rooms of a room group follow it.
  if (EstGroupeDeSalles())
    if (TModuleRelationRessource* relations = ModuleRelationRessource(); relations && relations->Table())
      relations->ParcourirRessourcesLiees(false, [&] {
        // The group can turn up in its own walk, and the comparison with the number saved at the
        // start keeps it from calling itself again. What happens to the member rooms does not
        // enter the result.
        if (NumeroCourant().Valeur != courant) ModifierSite(site, client);
        return false;
      });
  return resultat;
}

bool TModuleRessource::ModifierDomaineModifie(bool ajout, const TypeDomaineHebdomadaire& semaines) {
  TypeTableXi table = Table();
  const std::uint32_t courant = XiNumeroCourant(table);
  if (!table || courant == 0 || !XiArticleExiste(table, courant)) return false;
  // The option is required for adding weeks; removing them stays possible without it.
  if (ajout && !Contexte().Parametres.OptionFichierRacineHTML) return false;
  XiAccederArticle(table, courant);
  TypeDomaineHebdomadaire nouveau = ArticleCourant().DomaineModifie;
  // Weeks are bits. With 0x0C stored and 0x06 received, adding gives 0x0E and removing gives 0x08.
  // Weeks already present, or already absent, make no difference.
  for (std::size_t i = 0; i < sizeof nouveau.Octets; ++i)
    nouveau.Octets[i] = ajout ? std::uint8_t(nouveau.Octets[i] | semaines.Octets[i])
                              : std::uint8_t(nouveau.Octets[i] & ~semaines.Octets[i]);
  TCommandeEnCours enCours(CM_MODIFIER_DOMAINE_MODIFIE_RESS);
  // The record is rewritten when at least one week really changes, so repeating the same request
  // costs no write.
  if (std::memcmp(nouveau.Octets, ArticleCourant().DomaineModifie.Octets, sizeof nouveau.Octets) != 0)
    ReecrireCourant(CM_MODIFIER_DOMAINE_MODIFIE_RESS, [&](A& a) { a.DomaineModifie = nouveau; });
  return false;
}

// --- the walks' field workers

namespace {

// Gives a record number in the four-byte form AppliquerChamp expects. The number goes into the
// record as it is, without ConvertirReference, so callers must pass a record number and not an
// identifier. It suits rows with a four-byte field, since the size of the vector decides how much
// is written.
std::vector<std::uint8_t> Valeur(std::uint32_t numero) {
  std::vector<std::uint8_t> v(4);
  std::memcpy(v.data(), &numero, 4);
  return v;
}

}  // namespace

bool TModuleRessource::AffecterCiviliteEnseignant(TNumeroArticle civilite) {
  // Applies the row to the current resource with client false, so no right is asked but the genre
  // still counts. On this row a resource that is no teacher is left alone and answers true.
  return AppliquerChamp(*LigneChamp(std::uint16_t(CM_MODIFIER_CIVILITE_RESSOURCE)), CM_MODIFIER_CIVILITE_RESSOURCE,
                        Valeur(civilite.Valeur), false);
}

bool TModuleRessource::AffecterStatutEnseignant(TNumeroArticle statut, bool quotiteHebdo) {
  // No status left to take: the teacher keeps none rather than a freed one.
  if (statut.Valeur == 0) return ModifierStatutRessourceCourante(statut);
  // Goes through the same steps as the command, including the new shares and, when asked, the
  // weekly quota. The zero status is handled apart above because ModifierStatut refuses it.
  return ModifierStatut(statut, quotiteHebdo, false);
}

bool TModuleRessource::AffecterCursusRessource(TNumeroArticle cursus) {
  // Uses the command's row, so the contribution periods are removed here too, even if the cursus
  // is the one already stored.
  return AppliquerChamp(*LigneChamp(std::uint16_t(CM_MODIFIER_CURSUS_RESSOURCE)), CM_MODIFIER_CURSUS_RESSOURCE,
                        Valeur(cursus.Valeur), false);
}

bool TModuleRessource::AffecterCalendrierRessource(TNumeroArticle calendrier) {
  // A calendar number of 0 is replaced by 1 here because ConvertirReference, which does this for
  // the commands, is not on this path. For a class, the linked resources still on its old calendar
  // are taken along.
  return AppliquerChamp(*LigneChamp(std::uint16_t(CM_MODIFIER_CALENDRIER_RESSOURCE)), CM_MODIFIER_CALENDRIER_RESSOURCE,
                        Valeur(calendrier.Valeur == 0 ? 1 : calendrier.Valeur), false);
}

bool TModuleRessource::AffecterSiteParDefautSalle() {
  TSites* sites = InstanceSites();
  // With no site table the room is given record number 0. As with the command, the rooms of a
  // group are changed along with it.
  return ModifierSite(sites ? sites->SiteParDefaut(2) : TNumeroArticle(), false);
}
