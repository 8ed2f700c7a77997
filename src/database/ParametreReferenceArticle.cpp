/*
 * Traces a row reference as its table followed by its row index, and registers the parameter
 * class.
 */
#include "database/ParametreReferenceArticle.h"

#include "database/Champ.h"
#include "database/Table.h"
#include "kernel/objects/GestionnaireNomsDeClasse.h"

VR_CLASSE_IMPL(TParametreReferenceArticle)

String TDescripteurReferenceArticle::TracerValeur(const TypeReferenceArticle& valeur, TCustomTraceur& traceur) {
  String s = traceur.TracerValeur("Table", valeur.Table->Tracer(false, &traceur));
  return s + traceur.TracerValeur("IndiceArticle", IntToStr(valeur.IndiceArticle));
}

String TParametreReferenceArticle::TracerProprietes(TCustomTraceur* traceur) {
  // TracerValeur goes through valeur.Table without a test, so a null reference has to be turned
  // away here.
  if (EstReferenceNulle(GetValeur())) return String();
  return TParametreDe<TDescripteurReferenceArticle>::TracerProprietes(traceur);
}

void InitialiserParametreReferenceArticle() { EnregistrerClasse(TParametreReferenceArticle::Classe()); }
