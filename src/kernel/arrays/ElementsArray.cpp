/*
 * Supplies the order, trace and stream form of the element types whose code is not inline in the
 * header. The comparisons reduce their result to -1, 0 or 1, with a tolerance for doubles and
 * reals, so 0 does not always mean identical values. The traces open an element block, raise the
 * writer's level for what lies inside, then restore it before closing. Adopter takes an object
 * back from the collector before an array holds it.
 */
#include "kernel/arrays/ElementsArray.h"

#include <cmath>
#include <cstdio>

#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "kernel/objects/InterfaceTemporaire.h"
#include "kernel/services/RamasseMiettes.h"
#include "platform/rtl/Collation.h"

String TracerBlocElement(TCustomTraceur* traceur, const char* libelle, const String& nom, const String& valeur) {
  if (!traceur) traceur = TraceurParDefaut();
  String s = traceur->TracerDebut("Element", libelle);
  traceur->SetNiveau(traceur->Niveau() + 1);
  if (!nom.empty()) s += traceur->TracerValeur(nom, valeur);
  // The level is shared by whatever uses this writer, so it must come back to its old value or
  // later lines would be shifted.
  traceur->SetNiveau(traceur->Niveau() - 1);
  s += traceur->TracerFin("Element");
  return s;
}

// ---------------------------------------------------------------------------
std::int8_t ElementsObjet::Comparer(Type a, Type b, std::intptr_t parametre, std::int32_t) {
  return TCustomComparable::Comparer(a, b, parametre);
}

String ElementsObjet::Tracer(Type e, bool detail, TCustomTraceur* traceur) {
  if (!traceur) traceur = TraceurParDefaut();
  String s = traceur->TracerDebut("Element", Libelle);
  traceur->SetNiveau(traceur->Niveau() + 1);
  // The object writes its own trace inside the block, where value types have a single value line.
  s += TCustomTracable::TracerInstance(e, detail, traceur);
  traceur->SetNiveau(traceur->Niveau() - 1);
  s += traceur->TracerFin("Element");
  return s;
}

void ElementsObjet::Ecrire(Type e, IFormatter& formatter, const TClass* mode) { formatter.EcrireObjet(e, mode); }

ElementsObjet::Type ElementsObjet::Lire(IFormatter& formatter, const TClass* mode) {
  return Lire(formatter, mode, TObject::Classe());
}

ElementsObjet::Type ElementsObjet::Lire(IFormatter& formatter, const TClass*, const TClass& attendue) {
  return formatter.LireObjet(attendue);
}

void ElementsObjet::Adopter(Type e) {
  // Nothing to do for null, or for an object the collector does not hold; EstDemarre is asked
  // first, so the index is looked up only in a started collector.
  if (!e || !TSingletonRamasseMiettes::EstDemarre() || TSingletonRamasseMiettes::IndiceDe(e) < 0) return;
  // Through its own interface when it has one, so that it knows it is no
  // longer temporary.
  if (ITemporaire* temporaire = Supports<ITemporaire>(e)) temporaire->RendrePermanent();
  // Runs with or without the interface, so an object lacking ITemporaire is taken back as well.
  TSingletonRamasseMiettes::RetirerSiDemarre(e);
}

// ---------------------------------------------------------------------------
std::int8_t ElementsInterface::Comparer(Type a, Type b, std::intptr_t, std::int32_t) {
  // Orders by address, through integers because < on unrelated pointers has no specified result.
  // The order says nothing about content and can change from one run to the next.
  auto x = reinterpret_cast<std::uintptr_t>(a), y = reinterpret_cast<std::uintptr_t>(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

String ElementsInterface::Tracer(Type, bool, TCustomTraceur* traceur) {
  return TracerBlocElement(traceur, Libelle, {}, {});
}

// ---------------------------------------------------------------------------
namespace {

// An empty class reference goes by the empty name.
String NomClasse(const TClass* c) { return c ? c->ClassName() : String(); }

}  // namespace

std::int8_t ElementsClasse::Comparer(Type a, Type b, std::intptr_t, std::int32_t) {
  String x = UpperCaseAscii(NomClasse(a)), y = UpperCaseAscii(NomClasse(b));
  int c = x.compare(y);
  // Only the sign of compare is meaningful, and a bare cast to 8 bits could lose it: 256 would
  // become 0. A null class has the empty name and so sorts first.
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

String ElementsClasse::Tracer(Type e, bool, TCustomTraceur* traceur) {
  return TracerBlocElement(traceur, Libelle, "Classe", NomClasse(e));
}

void ElementsClasse::Ecrire(Type e, IFormatter& formatter, const TClass*) { formatter.EcrireString(NomClasse(e)); }

ElementsClasse::Type ElementsClasse::Lire(IFormatter& formatter, const TClass*) {
  String nom;
  formatter.LireString(nom);
  return TGestionnaireNomsDeClasse::TrouverClasse(nom);
}

// ---------------------------------------------------------------------------
std::int8_t ElementsDouble::Comparer(double a, double b, std::intptr_t, std::int32_t) {
  long double x = a, y = b;
  // The tolerance is tested before the order: 1.0 and 1.0000000005 are equal, 1.0 and 1.00000001
  // give -1.
  if (std::fabs(x - y) <= 1E-9L) return 0;
  return x < y ? -1 : 1;
}

std::int8_t ElementsReal::Comparer(double a, double b, std::intptr_t, std::int32_t) {
  // The smaller magnitude sets the scale: near 1000000 the tolerance is about 1E-6, while 0.5
  // would give 5E-13 and is raised to 1E-12.
  double tolerance = std::fmax(std::fmin(std::fabs(a), std::fabs(b)) * 1E-12, 1E-12);
  if (std::fabs(a - b) <= tolerance) return 0;
  return a < b ? -1 : 1;
}

String DateHeureEnTexte(double valeur) {
  // A value read from outside may be NaN, infinite or huge; only the days of
  // years 1 to 9999 (01/01/0001 is -693593, 31/12/9999 is 2958465) make a
  // date, anything else is traced as the number it is.
  if (!(valeur >= -693593.0 && valeur < 2958466.0)) return FlottantEnTexte(valeur);
  // Days from 1899-12-30 to a civil date (proleptic Gregorian calendar).
  double fraction = std::fabs(valeur - std::trunc(valeur));
  // Years start in March here, which puts the leap day last. For 45292, z is 739191, era 5, day
  // 8706 of the era, year 23 and day 306 of that year.
  std::int64_t z = std::int64_t(std::trunc(valeur)) - 25569 + 719468;  // days since 0000-03-01
  std::int64_t ere = (z >= 0 ? z : z - 146096) / 146097;
  std::int64_t jde = z - ere * 146097;
  std::int64_t ade = (jde - jde / 1460 + jde / 36524 - jde / 146096) / 365;
  std::int64_t jda = jde - (365 * ade + ade / 4 - ade / 100);
  // Months count from March as 0, five of them spanning 153 days: day 306 gives mp 10 and jour 1.
  std::int64_t mp = (5 * jda + 2) / 153;
  std::int64_t jour = jda - (153 * mp + 2) / 5 + 1;
  std::int64_t mois = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the next civil year: 23 + 2000 + 1 makes 01/01/2024.
  std::int64_t annee = ade + ere * 400 + (mois <= 2);
  char texte[64];
  // Rounded to the millisecond, so a residue under half a millisecond after midnight still prints
  // as a date alone.
  std::int64_t ms = std::llround(fraction * 86400000.0);
  if (ms == 0) {
    std::snprintf(texte, sizeof texte, "%02d/%02d/%04d", int(jour), int(mois), int(annee));
  } else {
    std::int64_t s = ms / 1000;
    std::snprintf(texte, sizeof texte, "%02d/%02d/%04d %02d:%02d:%02d", int(jour), int(mois), int(annee),
                  int(s / 3600 % 24), int(s / 60 % 60), int(s % 60));
  }
  return texte;
}

// ---------------------------------------------------------------------------
std::int8_t ElementsString::Comparer(const String& a, const String& b, std::intptr_t, std::int32_t) {
  return ComparerTexteLocaleSansCasse(std::string_view(a), std::string_view(b));
}

std::int8_t ElementsWideString::Comparer(const WideString& a, const WideString& b, std::intptr_t, std::int32_t) {
  // Compares the UTF-16 text itself; the conversion to Cp1252 serves only the trace.
  return ComparerTexteLocaleSansCasse(std::u16string_view(a), std::u16string_view(b));
}
