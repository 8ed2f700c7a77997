/*
 * Takes network orders through their whole life: the request is written, read and run as if by a
 * peer of a given kind, and the response is read back into the order that was sent. A connection
 * in memory replaces the transport, so both sides run in one process and share the object
 * registry, the lists of allowed orders and the static counters that show what was built or run.
 * The fixture resets the managers and counters before a test and runs the collector after it.
 * Further tests cover the choice of behaviour, refusals by class, mode and peer kind, and
 * interlocutor types with their transactions.
 */
#include "network/objects/OrdreReseau.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "network/ObjetEssai.h"
#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "kernel/services/RamasseMiettes.h"
#include "network/objects/Interlocuteur.h"
#include "support/Octets.h"

namespace {

// An order whose action depends on its number: 0 answers its text back
// changed, 1 raises a result, 2 raises a plain exception, 3 answers an error.
// Its text travels both ways; its object travels both ways by reference.
class TOrdreEssai : public TOrdreReseau {
  VR_CLASSE_DECLARER(TOrdreEssai, TOrdreReseau)
  explicit TOrdreEssai(TInterlocuteur* interlocuteur = nullptr) : TOrdreReseau(interlocuteur) {}
  // The TVierge constructor serves to build an instance from a stream. Counting its calls lets a
  // test prove that a refusal came before construction and not merely before Traiter.
  explicit TOrdreEssai(TVierge v) : TOrdreReseau(v) { ++ConstruitsVierges; }

  TListeParametresPublies* CreerParametres() const override {
    // The cast holds only as long as the base creates a TListeParametresPubliesReseau. Parameter 0
    // keeps the direction the base gives it, the request only.
    auto* liste = static_cast<TListeParametresPubliesReseau*>(TOrdreReseau::CreerParametres());
    liste->ParametrePublie(1)->DefinirSens(3, nullptr);
    // Direction 3 is request and response together. SousFormatObjet is read when the parameters
    // are created, so a test has to set it before it makes the order.
    liste->ParametrePublie(2)->DefinirSens(3, SousFormatObjet);
    return liste;
  }

  TResultat* Traiter() override {
    // Counted before the switch, so a run that raises counts too.
    ++Traites;
    switch (Nombre()) {
      case 1:
        // A raised error and a returned one travel differently. This one goes back inside an
        // exception order and leaves the sent order's own result alone; the one returned by case 3
        // comes back as that result.
        throw EResultat(new TErreur("refus levé"_cp));
      case 2:
        throw EConvertError("panne");
      case 3:
        return new TErreur("refus rendu");
      default:
        // No other case touches the text, so "vu " in the sent order proves that the response was
        // read back into it. Returning null means no error, and the caller then supplies the OK
        // result.
        SetParametreChaine(1, "vu " + Texte());
        return nullptr;
    }
  }

  // The indices 0 and 1 in these accessors are the ones DeclarerClasses gives the properties; they
  // have to change together.
  std::int32_t Nombre() { return GetParametreEntier(0); }
  void SetNombre(std::int32_t n) { SetParametreEntier(0, n); }
  String Texte() { return GetParametreChaine(1); }
  void SetTexte(const String& t) { SetParametreChaine(1, t); }

  // Static because the receiving side builds its own instance from the stream, which the test
  // cannot reach. SetUp puts these back before each test.
  static inline std::int32_t ConstruitsVierges = 0;
  static inline std::int32_t Traites = 0;
  static inline const TClass* SousFormatObjet = nullptr;
};

// Refused by every peer kind in the tests: it must never be built from a stream.
class TOrdreInterdit : public TOrdreReseau {
  VR_CLASSE_DECLARER(TOrdreInterdit, TOrdreReseau)
  TOrdreInterdit() = default;
  explicit TOrdreInterdit(TVierge v) : TOrdreReseau(v) { ++ConstruitsVierges; }
  TResultat* Traiter() override { return nullptr; }
  static inline std::int32_t ConstruitsVierges = 0;
};

// Publishes no property, so its request is two names and the wait flag. The receiver runs it and
// writes no response.
class TCommandeEssai : public TCommandeReseau {
  VR_CLASSE_DECLARER(TCommandeEssai, TCommandeReseau)
  explicit TCommandeEssai(TInterlocuteur* interlocuteur = nullptr) : TCommandeReseau(interlocuteur) {}
  explicit TCommandeEssai(TVierge v) : TCommandeReseau(v) {}
  TResultat* Traiter() override {
    ++Traitees;
    return nullptr;
  }
  static inline std::int32_t Traitees = 0;
};

// Its response cannot be written: the writer fails half-way.
class TOrdreEcritureRatee : public TOrdreReseau {
  VR_CLASSE_DECLARER(TOrdreEcritureRatee, TOrdreReseau)
  TOrdreEcritureRatee() = default;
  explicit TOrdreEcritureRatee(TVierge v) : TOrdreReseau(v) {}
  TResultat* Traiter() override { return nullptr; }
  void EcrireReponse(IFormatter& formatter) override {
    // Written before the throw so that the formatter already holds part of a response, which the
    // error path then has to discard.
    formatter.EcrireString("moitié"_cp);
    throw EWriteError("disque plein");
  }
};

// Goes out through PosterOrdre and gets no response; Traitees is the only sign that the receiving
// side ran it.
class TNotificationEssai : public TNotificationReseau {
  VR_CLASSE_DECLARER(TNotificationEssai, TNotificationReseau)
  explicit TNotificationEssai(TInterlocuteur* interlocuteur = nullptr) : TNotificationReseau(interlocuteur) {}
  explicit TNotificationEssai(TVierge v) : TNotificationReseau(v) {}
  TResultat* Traiter() override {
    ++Traitees;
    return nullptr;
  }
  static inline std::int32_t Traitees = 0;
};

class TTypeEssai : public TTypeInterlocuteur {
  VR_CLASSE(TTypeEssai, TTypeInterlocuteur)
  TTypeEssai() = default;
};

// No test asks TypeInterlocuteur for this class, since that call would register it. It stands for
// a type the manager does not know.
class TTypeJamaisEnregistre : public TTypeInterlocuteur {
  VR_CLASSE(TTypeJamaisEnregistre, TTypeInterlocuteur)
  TTypeJamaisEnregistre() = default;
};

// A connection in memory: what is sent is written as the transport writes it,
// read on the "other side" as a peer of the given kind, run there, and the
// response read back into the order sent.
class TConnexionBoucle : public TObjetInterfacable, public IInterlocuteurReseau {
  VR_CLASSE(TConnexionBoucle, TObjetInterfacable)
  TConnexionBoucle() = default;

  TResultat* EnvoyerOrdre(TOrdreReseau* ordre, bool) override {
    TBinaryFormatter requete;
    requete.EcrireObjet(ordre, &TFSModeRequete::Classe());
    Requetes.push_back(OctetsEcrits(requete));
    requete.DefinirPosition(0);
    TBinaryFormatter reponse;
    // The receiving side runs inside this call, on the same bytes. Nothing here catches, so a
    // refused class comes out of EnvoyerOrdre as an exception.
    TraiterOrdreRecu(requete, Genre, &reponse);
    // A command leaves the response empty. There is then no class name to read, and null tells the
    // sender that no outcome came back.
    if (reponse.Taille() == 0) return nullptr;
    Reponses.push_back(OctetsEcrits(reponse));
    reponse.DefinirPosition(0);
    // Fills the sent order from the response and returns the outcome, which is either the order's
    // own result or the error of an exception order.
    return LireReponseOrdre(ordre, reponse);
  }
  void PosterOrdre(TOrdreReseau* ordre, std::int32_t numero) override {
    TBinaryFormatter requete;
    requete.EcrireObjet(ordre, &TFSModeRequete::Classe());
    requete.DefinirPosition(0);
    // With a null response formatter the order is run and nothing is written back.
    TraiterOrdreRecu(requete, Genre, nullptr);
    Postes.push_back(numero);
  }
  bool Actif() override { return EstActif; }

  bool EstActif = true;
  // SetUp allows the test orders for this kind only, so another value here would have them
  // refused.
  TypeGenreProcess Genre = GP_Client;
  std::vector<std::vector<std::uint8_t>> Requetes, Reponses;
  std::vector<std::int32_t> Postes;
};

}  // namespace

VR_CLASSE_IMPL(TOrdreEssai)
VR_CLASSE_IMPL(TOrdreInterdit)
VR_CLASSE_IMPL(TCommandeEssai)
VR_CLASSE_IMPL(TOrdreEcritureRatee)
VR_CLASSE_IMPL(TNotificationEssai)
VR_CLASSE_IMPL(TTypeEssai)
VR_CLASSE_IMPL(TTypeJamaisEnregistre)
VR_CLASSE_IMPL(TConnexionBoucle, VR_INTERFACE(TConnexionBoucle, IInterlocuteurReseau))

namespace {

using T = MorceauOctets;

TInfoPropriete Propriete(const char* nom, const char* type, TTypeKind genre, std::int32_t index) {
  TInfoPropriete p;
  p.Nom = nom;
  p.NomType = type;
  p.Genre = genre;
  p.Index = index;
  // Declared as TObject, the property can hold objects of unrelated classes: the tests store a
  // TObjetEssai and a TErreur in it.
  if (genre == TTypeKind::tkClass) p.ClasseDeclaree = &TObject::Classe();
  return p;
}

void DeclarerClasses() {
  // Class descriptions last for the whole process while this runs before each test. The static's
  // initialiser makes the property declarations happen once.
  static const bool faites = [] {
    TOrdreEssai::Classe().DeclarerPropriete(Propriete("Nombre", "Integer", TTypeKind::tkInteger, 0));
    TOrdreEssai::Classe().DeclarerPropriete(Propriete("Texte", "string", TTypeKind::tkLString, 1));
    TOrdreEssai::Classe().DeclarerPropriete(Propriete("Objet", "TObject", TTypeKind::tkClass, 2));
    // TOrdreInterdit is registered by name like the others, so that its refusal comes from the
    // list of allowed orders and not from an unknown name.
    for (const TClass* c : {&TOrdreEssai::Classe(), &TOrdreInterdit::Classe(), &TCommandeEssai::Classe(),
                            &TNotificationEssai::Classe()})
      EnregistrerClasse(*c);
    return true;
  }();
  (void)faites;
  EnregistrerClassesEssai();
}

class OrdresReseau : public ::testing::Test {
 protected:
  void SetUp() override {
    DeclarerClasses();
    // Both managers are emptied before anything is allowed, so a test starts from these three
    // entries alone. TOrdreInterdit gets none.
    TGestionnaireTypesInterlocuteur::Finaliser();
    TOrdresAutorises::Finaliser();
    TOrdresAutorises::Autoriser(GP_Client, TOrdreEssai::Classe());
    TOrdresAutorises::Autoriser(GP_Client, TCommandeEssai::Classe());
    TOrdresAutorises::Autoriser(GP_Client, TNotificationEssai::Classe());
    // Put back here because ObjetEnModeContenuDansUnOrdreRecuRefuse switches it to the contents
    // mode.
    TOrdreEssai::SousFormatObjet = &TFSObjetParReference::Classe();
    TOrdreEssai::ConstruitsVierges = TOrdreEssai::Traites = TOrdreInterdit::ConstruitsVierges = 0;
    TCommandeEssai::Traitees = TNotificationEssai::Traitees = 0;
    // Asked for after Finaliser, so that the pointer belongs to the manager's current set of
    // types.
    type_ = TGestionnaireTypesInterlocuteur::TypeInterlocuteur(TTypeEssai::Classe());
  }
  void TearDown() override {
    // Orders made with new are left to the collector. It runs first, while the interlocutors they
    // point to still exist; Finaliser then releases the types along with the interlocutors they
    // own.
    TSingletonRamasseMiettes::Executer();
    TGestionnaireTypesInterlocuteur::Finaliser();
    TOrdresAutorises::Finaliser();
  }
  // An interlocutor over the loop-back connection, owned by its type.
  TInterlocuteurReseau* Interlocuteur(const TClass* comportement) {
    auto* i = new TInterlocuteurReseau(type_, &connexion_);
    // The behaviour an order follows when it is executed with nullptr.
    i->Comportement = comportement;
    return i;
  }

  TTypeInterlocuteur* type_ = nullptr;
  // A fixture member, so it outlives the interlocutors that point to it: TearDown releases them
  // before the members are destroyed.
  TConnexionBoucle connexion_;
};

// --- byte forms ----------------------------------------------------------------

TEST_F(OrdresReseau, RequeteEcriteParametresDeLaRequetePuisAttente) {
  TObjetEssai objet(kGuidEssai);
  auto* ordre = new TOrdreEssai();
  ordre->SetNombre(5);
  ordre->SetTexte("ab");
  ordre->SetParametreObjet(2, &objet);
  TBinaryFormatter f;
  f.EcrireObjet(ordre, &TFSModeRequete::Classe());
  // Nombre appears because the request is its one direction, and the other two go both ways. The
  // object parameter is itself a full object record with its two names. The final 01 says that a
  // response is awaited.
  EXPECT_EQ(OctetsEcrits(f),
            Octets({"0B 00 00 00", T::Texte("TOrdreEssai"), "0E 00 00 00", T::Texte("TFSModeRequete"),
                    // each parameter: name, tag, temporary flag, value
                    "06 00 00 00", T::Texte("Nombre"), "00 00 00 00", "00", "05 00 00 00",
                    "05 00 00 00", T::Texte("Texte"), "00 00 00 00", "00", "02 00 00 00", T::Texte("ab"),
                    "05 00 00 00", T::Texte("Objet"), "00 00 00 00", "00",
                    "0B 00 00 00", T::Texte("TObjetEssai"), "14 00 00 00", T::Texte("TFSObjetParReference"),
                    kOctetsGuidEssai,
                    "01"}));
}

TEST_F(OrdresReseau, ReponseEcriteParametresDeLaReponsePuisResultatNil) {
  auto* ordre = new TOrdreEssai();
  ordre->SetNombre(5);
  ordre->SetTexte("ab");
  TBinaryFormatter f;
  // The two NIL that end the stream differ in role: the first is the value of Objet, the second is
  // the order's result.
  f.EcrireObjet(ordre, &TFSModeReponse::Classe());
  // Nombre takes part in the request only; no object, no result.
  EXPECT_EQ(OctetsEcrits(f),
            Octets({"0B 00 00 00", T::Texte("TOrdreEssai"), "0E 00 00 00", T::Texte("TFSModeReponse"),
                    "05 00 00 00", T::Texte("Texte"), "00 00 00 00", "00", "02 00 00 00", T::Texte("ab"),
                    "05 00 00 00", T::Texte("Objet"), "00 00 00 00", "00", "03 00 00 00", T::Texte("NIL"),
                    "03 00 00 00", T::Texte("NIL")}));
}

TEST_F(OrdresReseau, CommandeSansProprieteEcritDeuxNomsEtZero) {
  auto* commande = new TCommandeEssai();
  TBinaryFormatter f;
  f.EcrireObjet(commande, &TFSModeRequete::Classe());
  EXPECT_EQ(OctetsEcrits(f), Octets({"0E 00 00 00", T::Texte("TCommandeEssai"), "0E 00 00 00",
                                     T::Texte("TFSModeRequete"), "00"}));
}

TEST_F(OrdresReseau, RequeteEcriteAlaMainRelueAvecLObjetVivant) {
  TObjetEssai objet(kGuidEssai);
  TBinaryFormatter f;
  const auto octets = Octets({"0B 00 00 00", T::Texte("TOrdreEssai"), "0E 00 00 00", T::Texte("TFSModeRequete"),
                              "06 00 00 00", T::Texte("Nombre"), "00 00 00 00", "00", "07 00 00 00",
                              "05 00 00 00", T::Texte("Texte"), "00 00 00 00", "00", "01 00 00 00", T::Texte("z"),
                              "05 00 00 00", T::Texte("Objet"), "00 00 00 00", "00",
                              "0B 00 00 00", T::Texte("TObjetEssai"), "14 00 00 00",
                              T::Texte("TFSObjetParReference"), kOctetsGuidEssai, "00"});
  f.EcrireTampon(octets.data(), std::int32_t(octets.size()));
  f.DefinirPosition(0);
  std::unique_ptr<TOrdreEssai> ordre(f.LireObjet<TOrdreEssai>());
  ASSERT_NE(ordre, nullptr);
  EXPECT_EQ(ordre->Nombre(), 7);
  EXPECT_EQ(ordre->Texte(), "z");
  // The stream ends with 00, whereas a new order of this class writes 01, so the flag is taken
  // from the stream and not from the class.
  EXPECT_FALSE(ordre->AttendreReponse);
  EXPECT_EQ(ordre->GetParametreObjet(2), &objet);
  EXPECT_EQ(ordre->Interlocuteur, nullptr);
  // The live object was not handed to the collector with the order's values.
  TSingletonRamasseMiettes::Executer();
  // The collector has already freed the order, so the unique_ptr has to let go of it or it would
  // be deleted a second time.
  ordre.release();
  EXPECT_EQ(TGestionnaireIdentificationReseau::Trouver(kGuidEssai), &objet);
}

TEST_F(OrdresReseau, ReponseSansResultatLaisseLeResultatVide) {
  auto* ordre = new TOrdreEssai();
  // A local run first gives the order a result, so that the null seen later can only come from
  // reading the response.
  ordre->ExecuterLocalement();
  ASSERT_NE(ordre->Resultat, nullptr);
  TBinaryFormatter f;
  const auto octets = Octets({"0B 00 00 00", T::Texte("TOrdreEssai"), "0E 00 00 00", T::Texte("TFSModeReponse"),
                              "05 00 00 00", T::Texte("Texte"), "00 00 00 00", "00", "02 00 00 00", T::Texte("ok"),
                              "05 00 00 00", T::Texte("Objet"), "00 00 00 00", "00", "03 00 00 00", T::Texte("NIL"),
                              "03 00 00 00", T::Texte("NIL")});
  f.EcrireTampon(octets.data(), std::int32_t(octets.size()));
  f.DefinirPosition(0);
  EXPECT_EQ(LireReponseOrdre(ordre, f), nullptr);
  EXPECT_EQ(ordre->Resultat, nullptr);
  EXPECT_EQ(ordre->Texte(), "ok");
}

TEST_F(OrdresReseau, ValeurObjetLueCommeErreurOuExceptionSelonSaClasse) {
  auto* ordre = new TOrdreEssai();
  TErreur erreur("e");
  // The value is checked against the class asked for when it is read, not when it is stored: the
  // same slot gives a TErreur as an error and refuses it as an exception.
  ordre->SetParametreErreur(2, &erreur);
  EXPECT_EQ(ordre->GetParametreErreur(2), &erreur);
  EXPECT_THROW(ordre->GetParametreException(2), EInvalidCast);
  TObjetEssai autre;
  ordre->SetParametreObjet(2, &autre);
  EXPECT_THROW(ordre->GetParametreErreur(2), EInvalidCast);
  // Null passes the class check and comes back as null. It also leaves the order, which outlives
  // this body, without a pointer to the two stack objects.
  ordre->SetParametreObjet(2, nullptr);
  EXPECT_EQ(ordre->GetParametreErreur(2), nullptr);
}

TEST_F(OrdresReseau, ParametreObjetReseauTraceSonObjetSousIObjetReseau) {
  auto* ordre = new TOrdreEssai();
  TCustomParametre* p = ordre->Parametres().Parametre(2);
  ASSERT_NE(p, nullptr);
  // The class-typed property gets the network form of an object parameter. Its trace names
  // IObjetReseau even here, where the value is null.
  EXPECT_TRUE(p->Est<TParametreObjetReseau>());
  EXPECT_NE(p->TracerProprietes(nullptr).find("IObjetReseau"), String::npos);
}

// --- directions ------------------------------------------------------------

struct CasSens {
  const char* nom;
  // 1 is the request, 2 the response and 3 both. 0 and 4 lie outside that range and must change
  // nothing.
  std::uint8_t sens;
  bool requete, reponse;
};

class SensDesParametres : public ::testing::TestWithParam<CasSens> {
 protected:
  void SetUp() override { DeclarerClasses(); }
};

TEST_P(SensDesParametres, PartiesPriseApresUnSensUn) {
  TListeParametresPubliesReseau liste(&TOrdreEssai::Classe());
  TParametrePublieReseau* p = liste.ParametrePublie(0);
  // A known direction is set first so that an ignored value can be seen. After 1 then 4, the
  // parameter still takes part in the request and not in the response, as QuatreInchange expects.
  p->DefinirSens(1, nullptr);
  p->DefinirSens(GetParam().sens, &TFSObjetParReference::Classe());
  EXPECT_EQ(p->PrendPart(TFSModeRequete::Classe()), GetParam().requete);
  EXPECT_EQ(p->PrendPart(TFSModeReponse::Classe()), GetParam().reponse);
  // The contents mode is not a part of an order, so no direction makes a parameter take part in
  // it.
  EXPECT_FALSE(p->PrendPart(TFSContenuObjet::Classe()));
}

INSTANTIATE_TEST_SUITE_P(Cas, SensDesParametres,
                         ::testing::Values(CasSens{"Un", 1, true, false}, CasSens{"Deux", 2, false, true},
                                           CasSens{"Trois", 3, true, true}, CasSens{"ZeroInchange", 0, true, false},
                                           CasSens{"QuatreInchange", 4, true, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(OrdresReseau, ListeSansPartieNEcritRien) {
  // Built directly and not through an order's CreerParametres, the list has no direction on its
  // parameters. Even the request mode then writes nothing, names included.
  TListeParametresPubliesReseau liste(&TOrdreEssai::Classe());
  for (const TClass* mode : {&TFSModeRequete::Classe(), &TFSModeReponse::Classe(), &TFSContenuObjet::Classe(),
                             &TFSObjetParReference::Classe(), &TFSDeclarationObjet::Classe()}) {
    TBinaryFormatter f;
    liste.Serialiser(f, mode);
    EXPECT_EQ(f.Taille(), 0) << mode->ClassName();
  }
}

// --- behaviours ------------------------------------------------------------

TEST_F(OrdresReseau, LocalSansErreurRendUnResultatOK) {
  auto* ordre = new TOrdreEssai();
  TResultat* r = ordre->Executer(&TComportementLocal::Classe());
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->Est<TResultatOKOrdreReseau>());
  // Executer returns the result the order itself holds, so the caller must not free it.
  EXPECT_EQ(ordre->Resultat, r);
  EXPECT_EQ(r->GetLibelle(), "Traitement de l'ordre réseau : pas d'erreur"_cp);
}

TEST_F(OrdresReseau, ParDefautSuitLeComportementDeLInterlocuteur) {
  auto* ordre = new TOrdreEssai(Interlocuteur(&TComportementLocal::Classe()));
  ordre->SetTexte("x");
  // With nullptr the interlocutor's own behaviour decides. It is local here, so Traiter runs on
  // this very instance and the connection sees no request.
  EXPECT_TRUE(ordre->Executer(nullptr)->Est<TResultatOKOrdreReseau>());
  EXPECT_EQ(TOrdreEssai::Traites, 1);
  EXPECT_TRUE(connexion_.Requetes.empty());
  EXPECT_EQ(ordre->Texte(), "vu x");
}

TEST_F(OrdresReseau, ParDefautSansInterlocuteurRendUneErreur) {
  // Without a behaviour or an interlocutor, the outcome is an error and Traiter is not called.
  // This holds while no base interlocutor is set as default, since a new order would take that
  // one.
  auto* ordre = new TOrdreEssai();
  TResultat* r = ordre->Executer(nullptr);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->EstErreur());
  EXPECT_EQ(TOrdreEssai::Traites, 0);
}

TEST_F(OrdresReseau, EnvoiAttenduRelitLaReponseDansLOrdreEnvoye) {
  TObjetEssai objet(kGuidEssai);
  auto* ordre = new TOrdreEssai(Interlocuteur(&TComportementEnvoiRequete::Classe()));
  ordre->SetTexte("x");
  ordre->SetParametreObjet(2, &objet);
  // Two instances are at work: the one sent and the one the receiving side builds from the stream.
  // The second gets "vu x", and the response brings it back to the first. The object goes by
  // reference both ways and both sides share the registry, so the same pointer returns.
  TResultat* r = ordre->Executer(nullptr);
  ASSERT_EQ(connexion_.Requetes.size(), 1u);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->Est<TResultatOKOrdreReseau>());
  EXPECT_EQ(ordre->Resultat, r);
  EXPECT_EQ(ordre->Texte(), "vu x");
  EXPECT_EQ(ordre->GetParametreObjet(2), &objet);
  // Reading the response must not have given the object to the collector: it belongs to the test.
  TSingletonRamasseMiettes::Executer();
  EXPECT_EQ(TGestionnaireIdentificationReseau::Trouver(kGuidEssai), &objet);
}

TEST_F(OrdresReseau, UneExceptionDuPairRevientCommeErreurNommantSaClasse) {
  TInterlocuteurReseau* interlocuteur = Interlocuteur(&TComportementEnvoiRequete::Classe());
  struct Attendu {
    std::int32_t nombre;
    bool erreur;
    String libelle;
    bool dansLOrdre;  // the outcome is the order's own result
  };
  // One interlocutor serves all four orders, and number 1 raises before number 0 succeeds, so a
  // failure must not spoil what follows. Number 3 also comes back with "t", but for another
  // reason: its response is read, and its Traiter never changed the text.
  const Attendu attendus[] = {{1, true, "EResultat : refus levé"_cp, false},
                              {0, false, "Traitement de l'ordre réseau : pas d'erreur"_cp, true},
                              {2, true, "EConvertError : panne", false},
                              {3, true, "refus rendu", true}};
  for (const Attendu& a : attendus) {
    auto* ordre = new TOrdreEssai(interlocuteur);
    ordre->SetNombre(a.nombre);
    ordre->SetTexte("t");
    TResultat* issue = ordre->Executer(nullptr);
    ASSERT_NE(issue, nullptr) << a.nombre;
    EXPECT_EQ(issue->EstErreur(), a.erreur) << a.nombre;
    EXPECT_EQ(issue->GetLibelle(), a.libelle) << a.nombre;
    EXPECT_EQ(ordre->Resultat == issue, a.dansLOrdre) << a.nombre;
    // An order that raised is left as it was sent.
    EXPECT_EQ(ordre->Texte(), a.nombre == 0 ? "vu t" : "t") << a.nombre;
  }
  // An order that raised still produced a response, since the exception is sent back as bytes;
  // hence four for four orders.
  ASSERT_EQ(connexion_.Reponses.size(), 4u);
}

TEST_F(OrdresReseau, OrdreExceptionEcritSonErreurPuisRienPourUneExceptionNonSerialisable) {
  auto* exception = new TOrdreDeclencherException(EConvertError("panne"));
  EXPECT_FALSE(exception->AttendreReponse);
  TBinaryFormatter f;
  f.EcrireObjet(exception, &TFSModeReponse::Classe());
  // The error's own data is the kernel's form of an error.
  TBinaryFormatter erreur;
  (new TErreur("EConvertError : panne"))->Ecrire(erreur, nullptr);
  // The expected bytes come in three pieces: the names and the first parameter up to the names of
  // the TErreur, the error's own data, then the second parameter and a NIL result. The exception
  // parameter is NIL because an EConvertError cannot be serialised.
  std::vector<std::uint8_t> attendu =
      Octets({"19 00 00 00", T::Texte("TOrdreDeclencherException"), "0E 00 00 00", T::Texte("TFSModeReponse"),
              "13 00 00 00", T::Texte("ErreurPourException"), "00 00 00 00", "00", "07 00 00 00",
              T::Texte("TErreur"), "03 00 00 00", T::Texte("NIL")});
  const auto donneesErreur = OctetsEcrits(erreur);
  attendu.insert(attendu.end(), donneesErreur.begin(), donneesErreur.end());
  const auto fin = Octets({"15 00 00 00", T::Texte("ExceptionSerialisable"), "00 00 00 00", "00", "03 00 00 00",
                           T::Texte("NIL"), "03 00 00 00", T::Texte("NIL")});
  attendu.insert(attendu.end(), fin.begin(), fin.end());
  EXPECT_EQ(OctetsEcrits(f), attendu);
}

struct CasOrdreException {
  const char* nom;
  // A function that throws, not a stored exception. The handler then sees the real class through
  // its std::exception reference, and the error text begins with that class name.
  std::function<void()> lever;
  String texte;
  bool serialisable;
};

// Inherits the fixture for its SetUp and takes its parameter from the separate interface, since
// OrdresReseau is not itself parameterised.
class OrdreException : public OrdresReseau, public ::testing::WithParamInterface<CasOrdreException> {};

TEST_P(OrdreException, RelueLErreurEtLExceptionSerialisableRestentEtLExecutionLaLeve) {
  const CasOrdreException& cas = GetParam();
  TBinaryFormatter f;
  try {
    cas.lever();
    FAIL();
  } catch (const std::exception& e) {
    // Built and written inside the handler, because the caught exception lives no longer than
    // that.
    TOrdreDeclencherException ecrite(e);
    f.EcrireObjet(&ecrite, &TFSModeReponse::Classe());
  }
  f.DefinirPosition(0);
  std::unique_ptr<TOrdreDeclencherException> lue(f.LireObjet<TOrdreDeclencherException>());
  ASSERT_NE(lue, nullptr);
  ASSERT_NE(lue->Erreur(), nullptr);
  EXPECT_EQ(lue->Erreur()->GetLibelle(), cas.texte);
  ASSERT_EQ(lue->ExceptionSerialisable() != nullptr, cas.serialisable);
  if (cas.serialisable) {
    // The exception keeps its bare message, while the error's label puts the class in front:
    // "refus levé" against "EResultat : refus levé".
    EXPECT_EQ(lue->ExceptionSerialisable()->Message, "refus levé"_cp);
  }
  // Both ways of running the order have to raise, so an exception order cannot be executed and
  // pass for a success.
  for (auto traiter : {&TOrdreDeclencherException::Traiter, &TOrdreDeclencherException::TraiterSecondaire}) {
    try {
      ((*lue).*traiter)();
      ADD_FAILURE() << "nothing raised";
    } catch (const EResultat& e) {
      EXPECT_EQ(e.Message, cas.texte);
      // The raised EResultat points to the error held by the order and takes no copy. The order
      // keeps it, which is why the loop can raise it twice.
      EXPECT_EQ(e.Resultat, lue->Erreur());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    OrdresReseau, OrdreException,
    ::testing::Values(
        CasOrdreException{"EResultat", [] { throw EResultat(new TErreur("refus levé"_cp)); },
                          "EResultat : refus levé"_cp, true},
        CasOrdreException{"EConvertError", [] { throw EConvertError("panne"); }, "EConvertError : panne", false},
        CasOrdreException{"HorsDeLaPlateforme", [] { throw std::length_error("trop long"); },
                          "std::length_error : trop long", false}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(OrdresReseau, UneReponseQuiNePeutSEcrireLaisseLaPlaceAuSeulOrdreException) {
  TBinaryFormatter f;
  auto* ordre = new TOrdreEcritureRatee();
  // The returned name is that of the order really written. EcrireReponse had already put "moitié"
  // in the formatter, so those bytes have to go before the exception order is written in their
  // place.
  EXPECT_EQ(EcrireReponseOrdre(ordre, f), "TOrdreDeclencherException");
  f.DefinirPosition(0);
  String nom;
  f.LireString(nom);
  EXPECT_EQ(nom, "TOrdreDeclencherException");
  f.DefinirPosition(0);
  // The response names a class other than the order's, which is accepted for an exception order.
  // ReponseDUneAutreClasseRefusee shows a different class being refused.
  TResultat* issue = LireReponseOrdre(ordre, f);
  ASSERT_NE(issue, nullptr);
  EXPECT_EQ(issue->GetLibelle(), "EWriteError : disque plein");
  // Nothing of the half-written response is left after the exception order.
  EXPECT_EQ(f.Position(), f.Taille());
}

TEST_F(OrdresReseau, CommandeNAttendRienEtLeRecepteurNeRenvoieRien) {
  auto* commande = new TCommandeEssai(Interlocuteur(&TComportementEnvoiRequete::Classe()));
  // Null although the command was run: the receiver had nothing to write, and the loop-back turns
  // an empty response into null.
  EXPECT_EQ(commande->Executer(nullptr), nullptr);
  EXPECT_EQ(TCommandeEssai::Traitees, 1);
  EXPECT_EQ(connexion_.Requetes.size(), 1u);
  EXPECT_TRUE(connexion_.Reponses.empty());
}

TEST_F(OrdresReseau, NotificationPosteeSeulementSiLInterlocuteurEstAsynchrone) {
  TInterlocuteurReseau* asynchrone = Interlocuteur(&TComportementAsynchrone::Classe());
  // Handed to PosterOrdre with the order, so the connection records 12.
  asynchrone->NumeroConnexion = 12;
  auto* postee = new TNotificationEssai(asynchrone);
  EXPECT_EQ(postee->Executer(&TComportementAsynchrone::Classe()), nullptr);
  EXPECT_EQ(connexion_.Postes, std::vector<std::int32_t>{12});
  EXPECT_EQ(TNotificationEssai::Traitees, 1);

  auto* locale = new TNotificationEssai(Interlocuteur(&TComportementLocal::Classe()));
  // The same behaviour is asked for in both calls, but the interlocutor's own Comportement
  // decides. With a local one the notification is neither posted nor run. Null comes back both
  // times, so the return value does not tell the two apart.
  EXPECT_EQ(locale->Executer(&TComportementAsynchrone::Classe()), nullptr);
  EXPECT_EQ(connexion_.Postes.size(), 1u);
  EXPECT_EQ(TNotificationEssai::Traitees, 1);
}

struct CasNonImplemente {
  const char* nom;
  const TClass* comportement;
  // Decides which class the message blames: the interlocutor's when there is one, the order's
  // otherwise.
  bool avecInterlocuteur;
  const char* texte;
};

class ComportementsNonImplementes : public OrdresReseau, public ::testing::WithParamInterface<CasNonImplemente> {};

TEST_P(ComportementsNonImplementes, ErreurNommantLeComportementEtLaClasse) {
  // A plain TInterlocuteur has no connection to send through, which is what makes the sending
  // behaviour fail even with an interlocutor present.
  TInterlocuteur simple(type_);
  auto* ordre = new TOrdreEssai();
  std::unique_ptr<TComportementCS> comportement(
      static_cast<TComportementCS*>(GetParam().comportement->CreerVierge()));
  TResultat* r = comportement->Executer(ordre, GetParam().avecInterlocuteur ? &simple : nullptr);
  // A type owns its interlocutors, so this one has to be withdrawn or TearDown would release an
  // object that lived on the stack.
  TGestionnaireTypesInterlocuteur::RetirerInterlocuteur(&simple);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->EstErreur());
  EXPECT_EQ(r->GetLibelle(), String(GetParam().texte));
  // The behaviour was called directly and not through the order, so no order holds the result and
  // the test frees it.
  delete r;
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ComportementsNonImplementes,
    ::testing::Values(
        CasNonImplemente{"EnvoiAvecInterlocuteur", &TComportementEnvoiRequete::Classe(), true,
                         "Le comportement client serveur TComportementEnvoiRequete n'est pas impl\xE9ment\xE9 par la "
                         "classe TInterlocuteur"},
        CasNonImplemente{"EnvoiSansInterlocuteur", &TComportementEnvoiRequete::Classe(), false,
                         "Le comportement client serveur TComportementEnvoiRequete n'est pas impl\xE9ment\xE9 par la "
                         "classe TOrdreEssai"},
        CasNonImplemente{"AsynchroneSansInterlocuteur", &TComportementAsynchrone::Classe(), false,
                         "Le comportement client serveur TComportementAsynchrone n'est pas impl\xE9ment\xE9 par la "
                         "classe TOrdreEssai"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(OrdresReseau, ConnexionInactiveNEnvoieRien) {
  connexion_.EstActif = false;
  TInterlocuteurReseau* interlocuteur = Interlocuteur(&TComportementEnvoiRequete::Classe());
  auto* ordre = new TOrdreEssai(interlocuteur);
  // An inactive connection gives null and not an error: the order is dropped without being sent or
  // run locally. Posting drops it in the same way.
  EXPECT_EQ(ordre->Executer(nullptr), nullptr);
  interlocuteur->PosterOrdre(ordre, 3);
  EXPECT_TRUE(connexion_.Requetes.empty());
  EXPECT_TRUE(connexion_.Postes.empty());
  EXPECT_EQ(TOrdreEssai::Traites, 0);
}

// --- what a peer may not do ------------------------------------------------

std::vector<std::uint8_t> RequeteDe(TOrdreReseau* ordre) {
  TBinaryFormatter f;
  f.EcrireObjet(ordre, &TFSModeRequete::Classe());
  return OctetsEcrits(f);
}

// Plays the receiving side alone, as a peer of the given kind. A null reponse means that no answer
// is wanted; a refusal passes through as an exception.
void Recevoir(const std::vector<std::uint8_t>& octets, TypeGenreProcess genre, TBinaryFormatter* reponse) {
  TBinaryFormatter f;
  f.EcrireTampon(octets.data(), std::int32_t(octets.size()));
  f.DefinirPosition(0);
  TraiterOrdreRecu(f, genre, reponse);
}

TEST_F(OrdresReseau, OrdreHorsListeDuGenreRefuseAvantConstruction) {
  const auto interdit = RequeteDe(new TOrdreInterdit());
  EXPECT_THROW(Recevoir(interdit, GP_Client, nullptr), EClasseInconnue);
  // Zero shows that the name alone led to the refusal, before an instance existed to read anything
  // into.
  EXPECT_EQ(TOrdreInterdit::ConstruitsVierges, 0);
  // Allowed for one kind of peer, refused from another.
  const auto essai = RequeteDe(new TOrdreEssai());
  // The same bytes are refused from one kind and run for the other, because the allowed orders are
  // kept per kind.
  EXPECT_THROW(Recevoir(essai, GP_ServiceWeb, nullptr), EClasseInconnue);
  EXPECT_EQ(TOrdreEssai::ConstruitsVierges, 0);
  TBinaryFormatter reponse;
  Recevoir(essai, GP_Client, &reponse);
  EXPECT_EQ(TOrdreEssai::Traites, 1);
}

TEST_F(OrdresReseau, ClasseInconnueOuAutreModeRefuses) {
  struct Cas {
    const char* classe;
    const char* mode;
  };
  // From a peer only the request mode is accepted: the allowed class is refused under the contents
  // mode, the response mode and NIL. These streams stop after the two names, so the refusal cannot
  // wait for the parameters.
  for (const Cas& c : {Cas{"TClasseQuiNExistePas", "TFSModeRequete"}, Cas{"TOrdreEssai", "TFSContenuObjet"},
                       Cas{"TOrdreEssai", "TFSModeReponse"}, Cas{"TOrdreEssai", "NIL"}}) {
    TBinaryFormatter f;
    f.EcrireString(c.classe);
    f.EcrireString(c.mode);
    EXPECT_THROW(Recevoir(OctetsEcrits(f), GP_Client, nullptr), EClasseInconnue) << c.classe << " " << c.mode;
  }
  EXPECT_EQ(TOrdreEssai::ConstruitsVierges, 0);
}

TEST_F(OrdresReseau, ObjetEnModeContenuDansUnOrdreRecuRefuse) {
  TObjetEssai objet(kGuidEssai);
  objet.Valeur = 7;
  // Set before the order is made, so that Objet is written with its contents and the request
  // carries the value 7.
  TOrdreEssai::SousFormatObjet = &TFSContenuObjet::Classe();
  auto* ordre = new TOrdreEssai();
  ordre->SetParametreObjet(2, &objet);
  const auto octets = RequeteDe(ordre);
  // Changed after the bytes were captured. If the contents were applied on reception, the value
  // would fall back to 7.
  objet.Valeur = 8;
  EXPECT_THROW(Recevoir(octets, GP_Client, nullptr), EReadError);
  EXPECT_EQ(objet.Valeur, 8);
  EXPECT_EQ(TOrdreEssai::Traites, 0);
}

TEST_F(OrdresReseau, ReponseDUneAutreClasseRefusee) {
  auto* envoye = new TOrdreEssai();
  auto* autre = new TCommandeEssai();
  TBinaryFormatter f;
  // TCommandeEssai is registered and its response well formed; it is refused because it does not
  // match the order that was sent.
  f.EcrireObjet(autre, &TFSModeReponse::Classe());
  f.DefinirPosition(0);
  EXPECT_THROW(LireReponseOrdre(envoye, f), EClasseInconnue);
}

// --- interlocutor types ----------------------------------------------------

TEST_F(OrdresReseau, TypeDemandeDeuxFoisEstLeMeme) {
  EXPECT_EQ(TGestionnaireTypesInterlocuteur::TypeInterlocuteur(TTypeEssai::Classe()), type_);
  EXPECT_EQ(TGestionnaireTypesInterlocuteur::TrouverTypeInterlocuteurParNom("TTypeEssai"), type_);
  // Searching does not create the type, unlike TypeInterlocuteur, so an unregistered class gives
  // null.
  EXPECT_EQ(TGestionnaireTypesInterlocuteur::TrouverTypeInterlocuteur(TTypeJamaisEnregistre::Classe()), nullptr);
}

TEST_F(OrdresReseau, InterlocuteurDUnTypeNonEnregistreNApparaitNullePart) {
  TTypeJamaisEnregistre type;
  // Its type being unknown to the manager, the constructor adds it to no list. Nothing owns it, so
  // it can live on the stack without being withdrawn.
  TInterlocuteurReseau orphelin(&type, nullptr);
  EXPECT_EQ(type.NombreInterlocuteurs(), 0);
  EXPECT_EQ(TGestionnaireTypesInterlocuteur::RetirerInterlocuteur(&orphelin), -1);
  TInterlocuteurReseau* precedent = Interlocuteur(nullptr);
  TGestionnaireTypesInterlocuteur::DefinirInterlocuteurReseauParDefaut(precedent);
  // An interlocutor whose type is not registered is ignored here, and the previous default stays.
  TGestionnaireTypesInterlocuteur::DefinirInterlocuteurReseauParDefaut(&orphelin);
  EXPECT_EQ(TGestionnaireTypesInterlocuteur::InterlocuteurReseauParDefaut(), precedent);
}

TEST_F(OrdresReseau, OrdreSansInterlocuteurPrendCeluiDeBaseParDefaut) {
  TInterlocuteurReseau* base = Interlocuteur(&TComportementLocal::Classe());
  // Has to come before the order is made: the default is taken at construction, as the check on
  // Interlocuteur shows before any execution.
  TGestionnaireTypesInterlocuteur::DefinirInterlocuteurBaseParDefaut(base);
  auto* ordre = new TOrdreEssai();
  EXPECT_EQ(ordre->Interlocuteur, base);
  EXPECT_TRUE(ordre->Executer(nullptr)->Est<TResultatOKOrdreReseau>());
}

TEST_F(OrdresReseau, InterlocuteurParDefautRetireNeResteSansObjet) {
  TInterlocuteurReseau* base = Interlocuteur(&TComportementLocal::Classe());
  TGestionnaireTypesInterlocuteur::DefinirInterlocuteurBaseParDefaut(base);
  TGestionnaireTypesInterlocuteur::DefinirInterlocuteurReseauParDefaut(base);
  // Gives the index the interlocutor had in its type, 0 for the only one, where -1 means not
  // found. Withdrawing it also ends the type's ownership, so the test deletes it itself. Neither
  // default may still point to it afterwards.
  EXPECT_EQ(TGestionnaireTypesInterlocuteur::RetirerInterlocuteur(base), 0);
  delete base;
  EXPECT_EQ(TGestionnaireTypesInterlocuteur::InterlocuteurBaseParDefaut(), nullptr);
  EXPECT_EQ(TGestionnaireTypesInterlocuteur::InterlocuteurReseauParDefaut(), nullptr);
}

// A connector whose serialisation fails, to see errors gathered under the type.
class TConnecteurEssai : public TObjetInterfacable, public IConnecteurDeDonnee, public ITransactionnel {
 public:
  using Parent = TObjetInterfacable;
  static const TClass& Classe() {
    // The interface table names ITransactionnel alone. The connector interface is inherited in C++
    // but not listed, so a query through the class description does not find it.
    static const TClass classe("TConnecteurEssai", &TObjetInterfacable::Classe(), nullptr,
                               {TEntreeInterface::De<TConnecteurEssai, ITransactionnel>()});
    return classe;
  }
  const TClass& ClassType() const override { return Classe(); }
  void DefinirIdentifiant(const TGuid&) override {}
  TGuid ObtenirIdentifiant() override { return kGuidNul; }
  void Declarer(TDeclarationObjetsReseau*) override {}
  void AppliquerDeclaration(TDeclarationObjetsReseau*) override {}
  void DebuterTransaction() override { ++Debuts; }
  void TerminerTransaction() override { ++Fins; }
  // Makes a new error on each call, which the type then gathers among the children of its own
  // error.
  TResultat* SerialiserTransaction(IFormatter&) override { return new TErreur("connecteur"); }
  TResultat* ValiderTransaction() override { return nullptr; }
  bool EstEnTransaction() override { return false; }
  // Count the calls the type passes on, so a test can see that both ends of a transaction reach
  // the connectors.
  std::int32_t Debuts = 0, Fins = 0;
};

TEST_F(OrdresReseau, TransactionDUnTypeSansConnecteurLaisseUnFormatterVide) {
  type_->DebuterTransaction();
  EXPECT_TRUE(type_->EstEnTransaction());
  EXPECT_EQ(type_->ValiderTransaction(), nullptr);
  // Validation leaves the formatter in place, empty because no connector wrote to it.
  // TerminerTransaction drops it, so its bytes have to be taken before that call.
  ASSERT_NE(type_->FormatterTransaction(), nullptr);
  EXPECT_EQ(type_->FormatterTransaction()->Taille(), 0);
  type_->TerminerTransaction();
  EXPECT_FALSE(type_->EstEnTransaction());
  EXPECT_EQ(type_->FormatterTransaction(), nullptr);
}

TEST_F(OrdresReseau, ErreursDesConnecteursRassembleesSousLeType) {
  TConnecteurEssai a, b;
  type_->AjouterConnecteur(&a);
  type_->AjouterConnecteur(&b);
  type_->DebuterTransaction();
  EXPECT_EQ(a.Debuts + b.Debuts, 2);
  // The first failure does not stop the second connector. Each error becomes a child of one error,
  // whose label names the type's class and the step that failed.
  TResultat* r = type_->ValiderTransaction();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetLibelle(), "TTypeEssai : SerialiserTransaction");
  EXPECT_EQ(r->NombreFils(), 2);
  type_->TerminerTransaction();
  EXPECT_EQ(a.Fins + b.Fins, 2);
}

// Each list shows one block per element: an interlocutor under its element
// type, a connector under its interface, one level below the caller's.
TEST_F(OrdresReseau, TraceDesListesDUnTypeUnBlocParElement) {
  TTypeJamaisEnregistre type;
  // Added by hand, because the constructor does not list an interlocutor under an unregistered
  // type.
  type.AjouterInterlocuteur(new TInterlocuteurReseau(&type, nullptr));
  type.AjouterInterlocuteur(new TInterlocuteurReseau(&type, nullptr));
  TConnecteurEssai connecteur;
  type.AjouterConnecteur(&connecteur);
  TCustomTraceur traceur;
  // Starting from level 1, the blocks come out indented by two spaces. The level has to be back at
  // 1 after the calls, or later traces would drift to the right.
  traceur.SetNiveau(1);
  EXPECT_EQ(type.TracerInterlocuteurs(true, &traceur), "  TInterlocuteur\r\n  TInterlocuteur\r\n");
  EXPECT_EQ(type.TracerConnecteurs(&traceur), "  IConnecteurDeDonnee\r\n");
  EXPECT_EQ(traceur.Niveau(), 1);
  TTypeJamaisEnregistre vide;
  // An empty list gives an empty string, without a heading or a line break.
  EXPECT_EQ(vide.TracerInterlocuteurs(true, &traceur), "");
  EXPECT_EQ(vide.TracerConnecteurs(&traceur), "");
}

}  // namespace
