/*
 * Keeps the options shared by the array shapes, holds the order in step with them, and writes,
 * reads and traces them. A setter that bears on the order stores its value, then calls the shape's
 * Trier when toujoursTrie_ is set; an unchanged value returns early and costs no sort. Ecrire and
 * Lire handle the same fields in the same order, so a change to one needs the same change in the
 * other. Lire checks the counts before it sizes the array, and the derived shape then reads its
 * own data.
 */
#include "kernel/arrays/CustomArray.h"

#include <limits>

VR_CLASSE_IMPL(TCustomArray, VR_INTERFACE(TCustomArray, ISerializable), VR_INTERFACE(TCustomArray, ITracable))

TCustomArray::TCustomArray(std::int32_t elementsParPage, bool dynamique, bool libererElements, bool temporaire)
    : TObjetTemporaire(temporaire),
      elementsParPage_(elementsParPage),
      nombreMaximum_(std::numeric_limits<std::int32_t>::max()),
      avecDoublons_(true),
      dynamique_(dynamique),
      libererElements_(libererElements) {
  // The paged shape divides slot indexes by this value, so zero or less is refused at
  // construction.
  if (elementsParPage <= 0) throw EListError("Nombre d'éléments par page incorrect : "_cp + IntToStr(elementsParPage));
}

// The page size stays 0 here, a value the other constructor refuses, until Lire sets a positive
// one.
TCustomArray::TCustomArray(TVierge v) : TObjetTemporaire(v) {}

TCustomArray::~TCustomArray() = default;

void TCustomArray::SetTriInverse(bool valeur) {
  if (valeur == triInverse_) return;
  triInverse_ = valeur;
  if (toujoursTrie_) Trier();
}

void TCustomArray::SetAvecDoublons(bool valeur) {
  if (valeur == avecDoublons_) return;
  // The refusal is silent: a caller that must know reads AvecDoublons back.
  if (!valeur && ContientDoublons()) return;
  avecDoublons_ = valeur;
}

void TCustomArray::SetToujoursTrie(bool valeur) {
  if (valeur == toujoursTrie_) return;
  toujoursTrie_ = valeur;
  if (valeur && NombreElements() > 0) {
    // Holes are closed before the sort, so that the elements fill the first slots when Trier runs.
    Compacter();
    Trier();
  }
}

void TCustomArray::SetParametreComparaison(std::intptr_t valeur) {
  if (valeur == parametreComparaison_) return;
  parametreComparaison_ = valeur;
  if (toujoursTrie_) Trier();
}

void TCustomArray::SetDonneeComparaison(std::int32_t valeur) {
  if (valeur == donneeComparaison_) return;
  donneeComparaison_ = valeur;
  if (toujoursTrie_) Trier();
}

namespace {

// Only a small number (a comparison mode) travels in the header: an object
// given as parameter has no meaning in another process, so it goes as 0.
constexpr std::intptr_t kParametreEcritMaximum = 0xFFFF;

}  // namespace

void TCustomArray::Ecrire(IFormatter& formatter, const TClass*) {
  std::intptr_t p = parametreComparaison_;
  // The range is symmetric and inclusive: 65535 and -65535 travel as they are, 65536 is written as
  // 0.
  bool petit = p >= -kParametreEcritMaximum && p <= kParametreEcritMaximum;
  formatter.EcrireBooleen(libererElements_);
  formatter.EcrireInteger(CapaciteEcrite());
  formatter.EcrireBooleen(avecDoublons_);
  formatter.EcrireBooleen(toujoursTrie_);
  formatter.EcrireInteger(elementsParPage_);
  formatter.EcrireBooleen(dynamique_);
  formatter.EcrireInteger(petit ? std::int32_t(p) : 0);
  formatter.EcrireInteger(nombreMaximum_);
}

std::int64_t TCustomArray::OctetsRestants(IFormatter& formatter) {
  std::int64_t r = formatter.Taille() - formatter.Position();
  // A position past the end counts as no bytes left, so a count check fails on any positive count.
  return r < 0 ? 0 : r;
}

void TCustomArray::VerifierLecture(bool condition) {
  if (!condition) throw EReadError("Tableau mal formé dans le flux"_cp);
}

void TCustomArray::Lire(IFormatter& formatter, const TClass*) {
  std::int32_t n = 0, parametre = 0, parPage = elementsParPage_;
  formatter.LireBooleen(libererElements_);
  formatter.LireInteger(n);
  formatter.LireBooleen(avecDoublons_);
  formatter.LireBooleen(toujoursTrie_);
  formatter.LireInteger(parPage);
  formatter.LireBooleen(dynamique_);
  formatter.LireInteger(parametre);
  formatter.LireInteger(nombreMaximum_);
  // Counts come from outside: the slots announced cannot outnumber the bytes
  // that follow (one flag per slot), and a page size must be positive and
  // bounded, unless the stream announces as many slots (its bytes bound them).
  VerifierLecture(n >= 0 && n <= OctetsRestants(formatter));
  // With n = 10 a page size of 70000 is refused, being above both 65536 and n; with n = 70000 it
  // passes.
  VerifierLecture(parPage > 0 && (parPage <= kElementsParPageLusMaximum || parPage <= n));
  elementsParPage_ = parPage;
  VerifierLecture(CapaciteLisible(n));
  // Assigned directly: the setter would call Trier when toujoursTrie_ has just been read as true,
  // before the slots are read.
  parametreComparaison_ = parametre;
  // Comes after elementsParPage_ is set, because the paged shape divides by it to find its number
  // of pages.
  SetNombreTotalElements(n);
}

// ---------------------------------------------------------------------------
TCustomTracable& TCustomArray::Interrupteur() {
  // Built on first use, by a mere question about the trace state too; later calls share the same
  // switch.
  if (!interrupteur_) interrupteur_ = std::make_unique<TCustomTracable>(static_cast<ITracable*>(this));
  return *interrupteur_;
}

bool TCustomArray::GetTraceActive() { return Interrupteur().TraceActive; }
void TCustomArray::SetTraceActive(bool actif) { Interrupteur().TraceActive = actif; }

namespace {

String Booleen(bool b) { return b ? "True" : "False"; }

}  // namespace

String TCustomArray::TracerProprietes(TCustomTraceur* traceur) {
  // With the trace off the answer is empty and no writer is looked up.
  if (!GetTraceActive()) return {};
  if (!traceur) traceur = TraceurParDefaut();
  String s = traceur->TracerValeur("LibererElements", Booleen(libererElements_));
  s += traceur->TracerValeur("Dynamique", Booleen(dynamique_));
  s += traceur->TracerValeur("AvecDoublons", Booleen(avecDoublons_));
  s += traceur->TracerValeur("ToujoursTrie", Booleen(toujoursTrie_));
  s += traceur->TracerValeur("TriInverse", Booleen(GetTriInverse()));
  s += traceur->TracerValeur("ElementsParPage", IntToStr(elementsParPage_));
  s += traceur->TracerValeur("NombreTotalElements", IntToStr(NombreTotalElements()));
  s += traceur->TracerValeur("NombreElements", IntToStr(NombreElements()));
  return s;
}

String TCustomArray::Tracer(bool detail, TCustomTraceur* traceur) { return TracerBloc(this, this, detail, traceur); }

String TCustomArray::TexteTrace(bool detail) {
  // Here detail decides whether there is any text; the block itself is asked for without detail.
  return detail ? Tracer(false, TraceurParDefaut()) : String();
}
