/*
 * Supplies the trace texts of the typed parameters, the handling of object values, and the
 * start-up registration. The descriptors in the header take the text functions as template
 * arguments, and InitialiserParametres must run before a type name can be resolved to one of these
 * classes.
 */
#include "kernel/parameters/Parametres.h"

#include "kernel/arrays/Arrays.h"

#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "kernel/services/RamasseMiettes.h"

VR_CLASSE_IMPL(TParametreBooleen)
VR_CLASSE_IMPL(TParametreCardinal)
VR_CLASSE_IMPL(TParametreInteger)
VR_CLASSE_IMPL(TParametreInt64)
VR_CLASSE_IMPL(TParametreDouble)
VR_CLASSE_IMPL(TParametreReal)
VR_CLASSE_IMPL(TParametreSingle)
VR_CLASSE_IMPL(TParametreTDateTime)
VR_CLASSE_IMPL(TParametreDuree)
VR_CLASSE_IMPL(TParametreString)
VR_CLASSE_IMPL(TParametreWideString)
VR_CLASSE_IMPL(TParametreIdent)
VR_CLASSE_IMPL(TParametreObject)
VR_CLASSE_IMPL(TParametreInterface)

namespace TexteValeurParametre {
// Even small values are taken by const reference, because the signature must match the function
// pointer that TDescripteurValeur expects.
String Booleen(const bool& v) { return v ? "True" : "False"; }
String Cardinal(const std::uint32_t& v) { return IntToStr(v); }
String Integer(const std::int32_t& v) { return IntToStr(v); }
String Int64(const std::int64_t& v) { return IntToStr(v); }
String Flottant(const double& v) { return FlottantEnTexte(v); }
String Single(const float& v) { return FlottantEnTexte(v); }
String DateHeure(const double& v) { return DateHeureEnTexte(v); }
String Duree(const TypeDureeStockee& v) {
  TFormateurDureePourDebogage formateur;
  return formateur.DureeEnChaine(v.Valeur());
}
String Chaine(const String& v) { return v; }
// Code page 1252 cannot represent every UTF-16 character, so this text is for display and not for
// getting the value back.
String ChaineLarge(const WideString& v) { return Utf16VersCp1252(v); }
}  // namespace TexteValeurParametre

void TDescripteurObject::ApresLecture(TObject*& valeur) {
  // The parameter does not own its object, so one just read would have no owner without the
  // collector.
  if (valeur) TSingletonRamasseMiettes::Ajouter(valeur);
}

String TDescripteurObject::TracerValeur(TObject* valeur, TCustomTraceur& traceur) {
  return TCustomTracable::TracerInstance(valeur, false, &traceur);
}

namespace {

// The public class is passed in because the template's own Classe() names the shared parent. The
// second call registers the class by its class name.
template <class P>
void Enregistrer() {
  P::Enregistrer(P::Classe());
  EnregistrerClasse(P::Classe());
}

}  // namespace

void InitialiserParametres() {
  // An array's element-wise assignment tells the parameter which element it is at.
  DefinirIndiceElementAssignation = [](TObject* objet, std::int32_t indice) {
    // The cast skips array elements that are not parameters, null included.
    if (auto* parametre = dynamic_cast<TCustomParametre*>(objet)) parametre->IndiceElement = indice;
  };
  Enregistrer<TParametreBooleen>();
  // Found under three names: CARDINAL, LONGCARD and UINT32.
  Enregistrer<TParametreCardinal>();
  Enregistrer<TParametreInteger>();
  Enregistrer<TParametreInt64>();
  Enregistrer<TParametreDouble>();
  Enregistrer<TParametreReal>();
  Enregistrer<TParametreSingle>();
  Enregistrer<TParametreTDateTime>();
  Enregistrer<TParametreDuree>();
  Enregistrer<TParametreString>();
  Enregistrer<TParametreWideString>();
  // Holds the same value type as TParametreCardinal, but its separate name TypeIdent keeps it from
  // replacing that class in the table.
  Enregistrer<TParametreIdent>();
  Enregistrer<TParametreObject>();
  Enregistrer<TParametreInterface>();
}
