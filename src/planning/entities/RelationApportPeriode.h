#pragma once
// The contribution periods (".RAP", module 0x36): for which calendar
// period, and with which value, a class or a partition part receives a
// subject contribution, and whether a part is checked for it. A resource
// holds one period per contribution; giving another updates it. A period
// given to a class for a contribution whose typology is not of the course
// kind goes to the class's parts of the matching genre that share its
// cursus instead.
//
// Every change needs the right to modify cursus and modules.
#include <cstdint>
#include <functional>
#include <vector>

#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

class TErreur;

struct TArticleRelationApportPeriode {
  std::int32_t Numero;
  std::uint32_t Ressource;   // record numbers
  std::uint32_t Apport;
  std::uint32_t Calendrier;  // 0: none
  std::int32_t Valeur;
  std::uint8_t Coche;
  std::uint8_t Reserve[3];
};
static_assert(sizeof(TArticleRelationApportPeriode) == 24);

inline constexpr std::uint8_t kGenreTableRelationApportPeriode = GT_RelationsApportPeriode;
inline constexpr std::int32_t kTailleFormeRelationApportPeriode = 20;

enum : std::uint32_t {
  CM_CREER_RELATION_APPORT_PERIODE_PAR_DEFAUT = 0x80360000,
  CM_CREER_RELATION_APPORT_PERIODE = 0x80360100,
  CM_CREER_RELATION_APPORT_PERIODE_COCHE = 0x80360101,
  CM_SUPPRIMER_RELATION_APPORT_PERIODE = 0x80360300,
  CM_SUPPRIMER_RELATION_APPORT_PERIODE_DE_RESSOURCE = 0x80360301,
  CM_SUPPRIMER_RELATION_APPORT_PERIODE_D_APPORT = 0x80360302,
  CM_SUPPRIMER_RELATION_APPORT_PERIODE_DE_CALENDRIER = 0x80360303,
};

const TDescriptionTable& DescriptionRelationApportPeriode();

class TModuleRelationApportPeriode : public TModuleTable {
 public:
  explicit TModuleRelationApportPeriode(TContextePlanning& contexte)
      : TModuleTable(DescriptionRelationApportPeriode(), contexte) {}

  const TArticleRelationApportPeriode& ArticleCourant() const {
    return *reinterpret_cast<const TArticleRelationApportPeriode*>(Table());
  }
  // The period of the resource for the contribution, made or updated (its
  // check mark kept). A class given a contribution whose typology is not of
  // the course kind: its parts of genre 3 (typology of kind 2) or 4 (any
  // other) that share its cursus get it instead, and the answer is whether
  // one did. Answers the requester with the identifier.
  bool CreerRelationApportPeriode(TNumeroArticle ressource, TNumeroArticle apport, TNumeroArticle calendrier,
                                  std::int32_t valeur);
  // The check mark of the resource for the contribution, made or updated
  // (calendar and value kept).
  bool CreerRelationApportPeriodeCoche(TNumeroArticle ressource, TNumeroArticle apport, std::uint8_t coche);
  bool SupprimerRelationsApportPeriodeDeRessource(TNumeroArticle ressource);
  bool SupprimerRelationsApportPeriodeDApport(TNumeroArticle apport);
  // The periods of the calendar keep their contribution, without calendar
  // nor value.
  bool DetacherRelationsApportPeriodeDeCalendrier(TNumeroArticle calendrier);
  // Each period of the source given to the copy: calendar and value, then
  // the check mark.
  void CopierRelationsApportPeriode(TNumeroArticle source, TNumeroArticle copie);
  // The periods of a resource (key 3), a contribution (key 4) or a calendar
  // (key 5), gathered first, each current until the action answers True.
  bool ParcourirRelationsApportPeriodeRessource(TNumeroArticle ressource, const std::function<bool()>& action);
  bool ParcourirRelationsApportPeriodeApport(TNumeroArticle apport, const std::function<bool()>& action);
  bool ParcourirRelationsApportPeriodeCalendrier(TNumeroArticle calendrier, const std::function<bool()>& action);

  TErreur* ErreursForme(const std::uint8_t* formeFichier) const;
  TErreur* ErreurRessource() const;
  TErreur* ErreurApport() const;
  TErreur* ErreurCalendrier() const;
  TErreur* ErreurCoche() const;
  // The current period without calendar nor value; its check mark cleared.
  bool DetacherCalendrierCourant();
  bool DecocherCourant();

 protected:
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article, TypeGenreModif genre) const override;
  bool ApresSerialisation(const std::uint8_t* article, std::uint8_t* formeFichier, TypeGenreModif genre) const override;
  std::unique_ptr<TNetXi> CreerSectionPropre(TNetBase& base) override;

 private:
  // Steps of a creation on one resource: inserted, or the existing one
  // updated by `changer`.
  bool Ecrire(TNumeroArticle ressource, TNumeroArticle apport, const TArticleRelationApportPeriode& nouveau,
              const std::function<void(TArticleRelationApportPeriode&)>& changer);
  bool ParcourirCle(std::int32_t cle, std::size_t decalage, TNumeroArticle valeur, const std::function<bool()>& action);
  bool SupprimerSelon(std::uint32_t code, std::int32_t cle, std::size_t decalage, TNumeroArticle valeur);
};

TModuleRelationApportPeriode& InstallerModuleRelationApportPeriode(TContextePlanning& contexte);
void RetirerModuleRelationApportPeriode(TContextePlanning& contexte);
TModuleRelationApportPeriode* ModuleRelationApportPeriode();
