/*
 * Builds a pupils' table registered under a fixed identifier, and a request that asks for one
 * pupil of it. The request arrives with a record that points at its table; Traiter takes the row
 * from that live table and fills in the name, the table and the base. DeclarerElevesReseau has to
 * run first, since both rely on what it declares.
 */
#include "client/ElevesReseau.h"

#include "database/Champs.h"
#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "kernel/parameters/Resultat.h"
#include "kernel/services/RamasseMiettes.h"

VR_CLASSE_IMPL(TEleveReseau)
VR_CLASSE_IMPL(TRequeteEleve)

TBaseEleves::TBaseEleves(const String& nom, const std::vector<String>& noms)
    : base_(std::make_unique<TBaseReseau>(nom)) {
  table_ = static_cast<TTableReseau*>(base_->CreerTable(TEleveReseau::Classe()));
  // The identifier changes while the table is out of the registry, so that it is entered again
  // under kGuidTableEleves.
  TGestionnaireIdentificationReseau::Desenregistrer(table_);
  table_->DefinirIdentifiant(kGuidTableEleves);
  TGestionnaireIdentificationReseau::Enregistrer(table_);
  for (const String& n : noms) {
    TArticle* a = TArticle::CreerTransitoire(TEleveReseau::Classe(), nullptr, kMaxInt);
    a->EcrireString(1, n);
    std::unique_ptr<TErreur> erreur(a->Creer(table_));
    a->RendreTransitoire();
    if (erreur) erreur->RendrePermanent();
  }
}

TBaseEleves::~TBaseEleves() = default;

TRequeteEleve::~TRequeteEleve() {
  if (ParametresReseau().ParametrePublie(kBase) == nullptr) return;
  // A base read with the answer is a copy that nobody else holds.
  if (TObject* base = GetParametreObjet(kBase); base && !EstObjetReseauVivant(base)) {
    // The parameter is emptied and the collector told before the delete, so that neither keeps a
    // pointer to a freed object.
    SetParametreObjet(kBase, nullptr);
    TSingletonRamasseMiettes::RetirerSiDemarre(base);
    delete base;
  }
}

TListeParametresPublies* TRequeteEleve::CreerParametres() const {
  auto* liste = static_cast<TListeParametresPubliesReseau*>(TRequeteReseau::CreerParametres());
  liste->ParametrePublie(kNom)->DefinirSens(2, nullptr);
  liste->ParametrePublie(kTable)->DefinirSens(2, &TFSObjetParReference::Classe());
  liste->ParametrePublie(kBase)->DefinirSens(2, &TFSModeReponse::Classe());
  return liste;
}

TResultat* TRequeteEleve::Traiter() {
  auto* eleve = dynamic_cast<TArticle*>(GetParametreObjet(kEleve));
  auto* table = eleve ? dynamic_cast<TTableReseau*>(eleve->Table()) : nullptr;
  // A missing pupil and a table of another class both end here; past this test, column 1 is known
  // to be the name.
  if (!table || table->ClasseArticle() != &TEleveReseau::Classe())
    return new TErreur("TRequeteEleve.Traiter : table des élèves inconnue"_cp);
  const std::int32_t numero = eleve->Numero();
  // Pupils count from 1 but ArticleExiste from 0: pupil 3 is tested as 2, then fetched as 3.
  // kMaxInt, the number a new record starts with, is refused first.
  TArticle* trouve = numero != kMaxInt && table->ArticleExiste(numero - 1) ? table->Article(numero, false) : nullptr;
  if (!trouve) return new TErreur("TRequeteEleve.Traiter : élève inconnu"_cp);
  SetParametreChaine(kNom, trouve->LireString(1));
  SetParametreObjet(kTable, table);
  SetParametreObjet(kBase, table->Base());
  return nullptr;
}

void DeclarerElevesReseau() {
  static const bool fait = [] {
    EnregistrerClasse(TEleveReseau::Classe());
    // The order counts: Nom comes second, hence the index 1 used to read and write it.
    DeclarerColonne(TEleveReseau::Classe(), "Ident", "TypeIdent", TTypeKind::tkInteger);
    DeclarerColonne(TEleveReseau::Classe(), "Nom", "String", TTypeKind::tkLString);
    const TClass& c = TRequeteEleve::Classe();
    c.DeclarerPropriete(ProprieteObjet("Eleve", TRequeteEleve::kEleve, TObject::Classe()));
    c.DeclarerPropriete(ProprieteChaine("Nom", TRequeteEleve::kNom));
    c.DeclarerPropriete(ProprieteObjet("Table", TRequeteEleve::kTable, TObject::Classe()));
    c.DeclarerPropriete(ProprieteObjet("Base", TRequeteEleve::kBase, TObject::Classe()));
    EnregistrerClasse(c);
    return true;
  }();
  (void)fait;
}
