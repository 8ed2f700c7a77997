#pragma once
// The typed parameters: one class template instantiated once per value type,
// over the element operations that the arrays of the same type use (empty
// value, copy, write, read, value text). Each public class is registered under
// the type names it holds, so that a published property of such a type gets one.
#include <cstdint>

#include "kernel/traces/BlocTrace.h"
#include "kernel/parameters/Parametre.h"
#include "kernel/arrays/CustomArray.h"
#include "kernel/arrays/ElementsArray.h"

// A member's description D: the element operations of its type, shared with the
// arrays (D::Traits), its trace label (D::Libelle) and its value lines
// (D::TracerValeur), the type names it is registered under (D::Noms), and what
// a read value turns into (D::ApresLecture).
template <class D>
class TParametreDe : public TCustomParametre {
 public:
  using Traits = typename D::Traits;
  using Type = typename Traits::Type;

  // Every instance of the template is a class of its own under the template's
  // one name, as the public members' parent.
  static const TClass& Classe() {
    static const TClass classe("_PARAMETRE_CLASS_", &TCustomParametre::Classe(), nullptr, {});
    return classe;
  }
  const TClass& ClassType() const override { return Classe(); }

  explicit TParametreDe(const String& nom = String(), bool temporaire = false) : TCustomParametre(nom, temporaire) {}
  explicit TParametreDe(TVierge v) : TCustomParametre(v) {}

  virtual Type GetValeur() const { return valeur_; }
  virtual void SetValeur(const Type& valeur) { valeur_ = valeur; }

  void Affecter(TCustomParametre* source) override {
    TCustomParametre::Affecter(source);
    auto* meme = dynamic_cast<TParametreDe*>(source);
    if (!meme) throw EInvalidCast("Transtypage de classe incorrect");
    valeur_ = Traits::Copier(meme->GetValeur(), nullptr);
  }

  void Ecrire(IFormatter& formatter, const TClass* mode) override {
    TCustomParametre::Ecrire(formatter, mode);
    Traits::Ecrire(valeur_, formatter, mode);
  }

  void Lire(IFormatter& formatter, const TClass* mode) override {
    TCustomParametre::Lire(formatter, mode);
    valeur_ = Traits::Lire(formatter, mode);
    D::ApresLecture(valeur_);
  }

  String TracerProprietes(TCustomTraceur* traceur) override {
    if (!GetTraceActive()) return String();
    TCustomTraceur& t = traceur ? *traceur : *TraceurParDefaut();
    return TracerImbrique(t, "Parametre", D::Libelle, [&](TCustomTraceur& w) {
      // A secret's value never reaches a trace, in clear or coded form.
      return Secret ? w.TracerValeur("Valeur", "***") : D::TracerValeur(valeur_, w);
    });
  }

  static void Enregistrer(const TClass& classe) {
    for (const char* nom : D::Noms) EnregistrerClasse(classe, nom);
  }

 private:
  Type valeur_ = Traits::Vide();
};

// Declares a public member: the class that other code names.
#define VR_PARAMETRE(Nom_, Descripteur_)                                 \
  class Nom_ : public TParametreDe<Descripteur_> {                       \
    VR_CLASSE(Nom_, TParametreDe<Descripteur_>)                          \
    explicit Nom_(const String& nom = String(), bool temporaire = false) \
        : TParametreDe<Descripteur_>(nom, temporaire) {}                 \
  }

// The members whose trace is one "Valeur" line, V giving its text.
template <class E, String (*V)(const typename E::Type&)>
struct TDescripteurValeur {
  using Traits = E;
  static void ApresLecture(typename E::Type&) {}
  static String TracerValeur(const typename E::Type& valeur, TCustomTraceur& traceur) {
    return traceur.TracerValeur("Valeur", V(valeur));
  }
};

namespace TexteValeurParametre {
String Booleen(const bool& v);
String Cardinal(const std::uint32_t& v);
String Integer(const std::int32_t& v);
String Int64(const std::int64_t& v);
String Flottant(const double& v);
String Single(const float& v);
String DateHeure(const double& v);
String Duree(const TypeDureeStockee& v);
String Chaine(const String& v);
String ChaineLarge(const WideString& v);
}  // namespace TexteValeurParametre

#define VR_DESCRIPTEUR(Nom_, Elements_, Texte_, Libelle_, ...)                  \
  struct Nom_ : TDescripteurValeur<Elements_, &TexteValeurParametre::Texte_> { \
    static constexpr const char* Libelle = Libelle_;                          \
    static constexpr const char* Noms[] = {__VA_ARGS__};                      \
  }

VR_DESCRIPTEUR(TDescripteurBooleen, ElementsBooleen, Booleen, "BOOLEAN", "BOOLEAN");
VR_DESCRIPTEUR(TDescripteurCardinal, ElementsCardinal, Cardinal, "CARDINAL", "CARDINAL", "LONGCARD", "UINT32");
VR_DESCRIPTEUR(TDescripteurInteger, ElementsInteger, Integer, "INTEGER", "INTEGER", "LongInt");
VR_DESCRIPTEUR(TDescripteurInt64, ElementsInt64, Int64, "Int64", "Int64");
VR_DESCRIPTEUR(TDescripteurDouble, ElementsDouble, Flottant, "Double", "Double");
VR_DESCRIPTEUR(TDescripteurReal, ElementsReal, Flottant, "Real", "Real");
VR_DESCRIPTEUR(TDescripteurSingle, ElementsSingle, Single, "Single", "Single");
VR_DESCRIPTEUR(TDescripteurTDateTime, ElementsDateHeure, DateHeure, "TDateTime", "TDateTime");
VR_DESCRIPTEUR(TDescripteurDuree, ElementsDuree, Duree, "Duree", "TypeDureeStockee");
VR_DESCRIPTEUR(TDescripteurString, ElementsString, Chaine, "STRING", "STRING");
VR_DESCRIPTEUR(TDescripteurWideString, ElementsWideString, ChaineLarge, "WideString", "WideString");
// A network identifier: an unsigned 32-bit value under its own type name.
VR_DESCRIPTEUR(TDescripteurIdent, ElementsCardinal, Cardinal, "Ident", "TypeIdent");

// An object value is not owned; a read one belongs to the collector until its
// receiver takes it back. Its block holds the object's own whole trace.
struct TDescripteurObject {
  using Traits = ElementsObjet;
  static constexpr const char* Libelle = "TObject";
  static constexpr const char* Noms[] = {"TObject"};
  static void ApresLecture(TObject*& valeur);
  static String TracerValeur(TObject* valeur, TCustomTraceur& traceur);
};

// An interface value never travels: nothing is written, and reading gives none.
struct TDescripteurInterface {
  using Traits = ElementsInterface;
  static constexpr const char* Libelle = "Interface";
  static constexpr const char* Noms[] = {"INTERFACE"};
  static void ApresLecture(IInterface*&) {}
  static String TracerValeur(IInterface*, TCustomTraceur&) { return String(); }
};

VR_PARAMETRE(TParametreBooleen, TDescripteurBooleen);
VR_PARAMETRE(TParametreCardinal, TDescripteurCardinal);
VR_PARAMETRE(TParametreInteger, TDescripteurInteger);
VR_PARAMETRE(TParametreInt64, TDescripteurInt64);
VR_PARAMETRE(TParametreDouble, TDescripteurDouble);
VR_PARAMETRE(TParametreReal, TDescripteurReal);
VR_PARAMETRE(TParametreSingle, TDescripteurSingle);
VR_PARAMETRE(TParametreTDateTime, TDescripteurTDateTime);
VR_PARAMETRE(TParametreDuree, TDescripteurDuree);
VR_PARAMETRE(TParametreString, TDescripteurString);
VR_PARAMETRE(TParametreWideString, TDescripteurWideString);
VR_PARAMETRE(TParametreIdent, TDescripteurIdent);
VR_PARAMETRE(TParametreObject, TDescripteurObject);
VR_PARAMETRE(TParametreInterface, TDescripteurInterface);

// Registers every member under its type names, then by class name.
void InitialiserParametres();
