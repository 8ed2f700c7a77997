/*
 * Writes and reads objects in one of five modes, each mode selecting the part of the object that
 * travels. A mode class hands the instance to a common helper, which uses the object's own whole
 * form if it has one and otherwise the part reached through the mode's interface. Reading by
 * reference or by contents ends in a lookup of the identifier read, so it answers a registered
 * object or null, where the request, response and declaration modes build a new one. Published
 * parameters come back through the same modes, and a per-thread count refuses the contents mode
 * during network reads.
 */
#include "network/objects/FormatSerialisation.h"

#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "kernel/traces/BlocTrace.h"
#include "platform/rtl/Exceptions.h"

VR_CLASSE_IMPL(TFSModeRequete)
VR_CLASSE_IMPL(TFSModeReponse)
VR_CLASSE_IMPL(TFSDeclarationObjet)
VR_CLASSE_IMPL(TFSObjetParReference)
VR_CLASSE_IMPL(TFSContenuObjet)
VR_CLASSE_IMPL(TParametreObjetReseau)
VR_CLASSE_IMPL(TParametrePublieReseau, VR_INTERFACE(TParametrePublieReseau, IFSObjetParReference),
               VR_INTERFACE(TParametrePublieReseau, IFSContenuObjet),
               VR_INTERFACE(TParametrePublieReseau, IFSModeReponse),
               VR_INTERFACE(TParametrePublieReseau, IFSModeRequete))
VR_CLASSE_IMPL(TListeParametresPubliesReseau)

namespace {

// A count rather than a flag, so that nested readings work: with two guards alive it is 2, and the
// end of the inner one leaves 1, which still refuses contents.
thread_local std::int32_t t_lecturesReseau = 0;

IFormatter& FormatterDe(IInterface* formatter) {
  IFormatter* f = SupportsInterface<IFormatter>(formatter);
  // Raised before anything is written or read, so callers can use the reference without a check of
  // their own.
  if (!f) throw EInvalidCast("Transtypage de classe incorrect");
  return *f;
}

// The whole form of the instance in the mode: its own for an object that
// has one, else the part the mode's interface reaches.
void EcrireDansLeMode(const TClass& mode, TObject* instance, IInterface* formatter) {
  IFormatter& f = FormatterDe(formatter);
  if (auto* forme = dynamic_cast<TFormeSelonMode*>(instance))
    forme->EcrireSelonMode(f, mode);
  else
    EcrirePartieDuMode(mode, instance, f);
}

void LireDansLeMode(const TClass& mode, TObject* instance, IInterface* formatter) {
  IFormatter& f = FormatterDe(formatter);
  if (auto* forme = dynamic_cast<TFormeSelonMode*>(instance))
    forme->LireSelonMode(f, mode);
  else
    LirePartieDuMode(mode, instance, f);
}

// The blank instance of the class, read in the mode, then given its
// after-construction step.
TObject* CreerEtLireDansLeMode(const TClass& mode, const TClass& classe, IInterface* formatter) {
  // Held by a unique_ptr until the end, so that an exception during the read destroys the
  // half-read instance. The caller owns what is released.
  std::unique_ptr<TObject> objet(classe.CreerVierge());
  if (!objet) throw EClasseInconnue("Classe inconnue : '" + classe.ClassName() + "'");
  LireDansLeMode(mode, objet.get(), formatter);
  objet->AfterConstruction();
  return objet.release();
}

// Declared ahead because LirePartieDuMode calls it before its definition further down.
void RefuserContenuDepuisReseau();

}  // namespace

void EcrirePartieDuMode(const TClass& mode, TObject* instance, IFormatter& f) {
  // Modes are compared by the address of their class, so the match is exact. The contents mode
  // derives from the reference mode, yet it never falls into the reference branch.
  if (&mode == &TFSModeRequete::Classe()) {
    if (auto* p = Supports<IFSModeRequete>(instance)) p->EcrireRequete(f);
  } else if (&mode == &TFSModeReponse::Classe()) {
    if (auto* p = Supports<IFSModeReponse>(instance)) p->EcrireReponse(f);
  } else if (&mode == &TFSDeclarationObjet::Classe()) {
    if (auto* p = Supports<IFSDeclarationObjet>(instance)) p->EcrireDeclaration(f);
  } else if (&mode == &TFSObjetParReference::Classe()) {
    if (auto* p = Supports<IFSObjetParReference>(instance)) p->EcrireReference(f);
  } else if (&mode == &TFSContenuObjet::Classe()) {
    // The reference part comes first: an object with an identity but no
    // contents of its own still writes its identifier.
    if (auto* p = Supports<IFSObjetParReference>(instance)) p->EcrireReference(f);
    // For a published parameter the reference part above is empty, so its value is all that is
    // written here.
    if (auto* p = Supports<IFSContenuObjet>(instance)) p->EcrireContenu(f);
  }
}

void LirePartieDuMode(const TClass& mode, TObject* instance, IFormatter& f) {
  if (&mode == &TFSModeRequete::Classe()) {
    if (auto* p = Supports<IFSModeRequete>(instance)) p->LireRequete(f);
  } else if (&mode == &TFSModeReponse::Classe()) {
    if (auto* p = Supports<IFSModeReponse>(instance)) p->LireReponse(f);
  } else if (&mode == &TFSDeclarationObjet::Classe()) {
    if (auto* p = Supports<IFSDeclarationObjet>(instance)) p->LireDeclaration(f);
  } else if (&mode == &TFSObjetParReference::Classe()) {
    if (auto* p = Supports<IFSObjetParReference>(instance)) p->LireReference(f);
  } else if (&mode == &TFSContenuObjet::Classe()) {
    // Checked before the first byte is consumed, and here as well as in TFSContenuObjet because
    // this function can be called directly.
    RefuserContenuDepuisReseau();
    // Same order as in EcrirePartieDuMode: the identifier, then the contents. Swapping them on one
    // side only would misread the stream.
    if (auto* p = Supports<IFSObjetParReference>(instance)) p->LireReference(f);
    if (auto* p = Supports<IFSContenuObjet>(instance)) p->LireContenu(f);
  }
}

namespace {

void RefuserContenuDepuisReseau() {
  // A peer would otherwise overwrite any live object whose identifier it knows.
  if (TLectureDepuisReseau::EnCours()) throw EReadError("Mode contenu refusé depuis le réseau"_cp);
}

}  // namespace

// Tied to construction and destruction, so that leaving a network read by an exception also
// restores the count.
TLectureDepuisReseau::TLectureDepuisReseau() { ++t_lecturesReseau; }
TLectureDepuisReseau::~TLectureDepuisReseau() { --t_lecturesReseau; }
bool TLectureDepuisReseau::EnCours() { return t_lecturesReseau > 0; }

// ---------------------------------------------------------------------------
void TFSModeRequete::Ecrire(TObject* i, IInterface* f) { EcrireDansLeMode(Classe(), i, f); }
void TFSModeRequete::Lire(TObject* i, IInterface* f) { LireDansLeMode(Classe(), i, f); }
// The result is a new object that the caller owns, unlike the one answered by the reference and
// contents modes.
TObject* TFSModeRequete::CreerEtLire(const TClass& c, IInterface* f) { return CreerEtLireDansLeMode(Classe(), c, f); }

void TFSModeReponse::Ecrire(TObject* i, IInterface* f) { EcrireDansLeMode(Classe(), i, f); }
void TFSModeReponse::Lire(TObject* i, IInterface* f) { LireDansLeMode(Classe(), i, f); }
TObject* TFSModeReponse::CreerEtLire(const TClass& c, IInterface* f) { return CreerEtLireDansLeMode(Classe(), c, f); }

void TFSDeclarationObjet::Ecrire(TObject* i, IInterface* f) { EcrireDansLeMode(Classe(), i, f); }
void TFSDeclarationObjet::Lire(TObject* i, IInterface* f) { LireDansLeMode(Classe(), i, f); }
TObject* TFSDeclarationObjet::CreerEtLire(const TClass& c, IInterface* f) {
  return CreerEtLireDansLeMode(Classe(), c, f);
}

void TFSObjetParReference::Ecrire(TObject* i, IInterface* f) { EcrireDansLeMode(Classe(), i, f); }
void TFSObjetParReference::Lire(TObject* i, IInterface* f) { LireDansLeMode(Classe(), i, f); }

TObject* TFSObjetParReference::Resoudre(const TClass& classe, IFormatter& formatter) {
  std::unique_ptr<TObject> temporaire(classe.CreerVierge());
  if (!temporaire) throw EClasseInconnue("Classe inconnue : '" + classe.ClassName() + "'");
  // Classe() here is the reference mode even when TFSContenuObjet makes the call. The blank
  // instance is therefore asked for its reference form, and any contents stay in the stream for
  // the caller.
  if (ISerializable* s = Supports<ISerializable>(temporaire.get())) s->Deserialiser(formatter, &Classe());
  return Vivant(temporaire.get());
}

TObject* TFSObjetParReference::Vivant(TObject* temporaire) {
  IObjetReseau* reseau = Supports<IObjetReseau>(temporaire);
  // A class without a network identity cannot be looked up, so the answer is null.
  if (!reseau) return nullptr;
  TObject* vivant = TGestionnaireIdentificationReseau::Trouver(reseau->ObtenirIdentifiant());
  // The blank instance was never registered; with no identifier its
  // destruction leaves the registry alone.
  reseau->DefinirIdentifiant(kGuidNul);
  return vivant;
}

TObject* TFSObjetParReference::CreerEtLire(const TClass& classe, IInterface* formatter) {
  return Resoudre(classe, FormatterDe(formatter));
}

void TFSContenuObjet::Ecrire(TObject* instance, IInterface* formatter) { EcrireDansLeMode(Classe(), instance, formatter); }

void TFSContenuObjet::Lire(TObject* instance, IInterface* formatter) {
  // Needed besides the check in LirePartieDuMode, since an object with a form of its own is read
  // through LireSelonMode instead.
  RefuserContenuDepuisReseau();
  LireDansLeMode(Classe(), instance, formatter);
}

TObject* TFSContenuObjet::CreerEtLire(const TClass& classe, IInterface* formatter) {
  RefuserContenuDepuisReseau();
  IFormatter& f = FormatterDe(formatter);
  {
    // An object with a form of its own is read whole into a blank instance,
    // so that the next read starts after it; the live object of its
    // identifier is answered as it stands.
    std::unique_ptr<TObject> vierge(classe.CreerVierge());
    // An unknown class gives a null pointer here; the cast then fails and Resoudre below raises
    // EClasseInconnue.
    if (auto* forme = dynamic_cast<TFormeSelonMode*>(vierge.get())) {
      forme->LireSelonMode(f, Classe());
      return Vivant(vierge.get());
    }
  }
  TObject* vivant = Resoudre(classe, f);
  if (IFSContenuObjet* contenu = Supports<IFSContenuObjet>(vivant)) {
    // Resoudre has already consumed the identifier, so only the contents remain. For a stream
    // holding identifier then contents, the live object is updated in place and returned.
    contenu->LireContenu(f);
    return vivant;
  }
  if (!vivant) {
    // The contents follow the identifier whether or not an object answers to
    // it: a blank instance of the class reads them and is dropped, so that
    // the next read starts after them, as it would have after the live object.
    std::unique_ptr<TObject> perdu(classe.CreerVierge());
    if (IFSContenuObjet* contenu = Supports<IFSContenuObjet>(perdu.get())) contenu->LireContenu(f);
  }
  return vivant;
}

bool EstObjetReseauVivant(TObject* objet) {
  IObjetReseau* reseau = Supports<IObjetReseau>(objet);
  if (!reseau) return false;
  const TGuid identifiant = reseau->ObtenirIdentifiant();
  // Comparing the pointers matters: a copy that merely carries the identifier of a registered
  // object answers false. A null identifier is rejected before the lookup.
  return !EstGuidNul(identifiant) && TGestionnaireIdentificationReseau::Trouver(identifiant) == objet;
}

// ---------------------------------------------------------------------------
void TParametreObjetReseau::Lire(IFormatter& formatter, const TClass* mode) {
  // The inherited part comes first in the stream, and the object value follows it.
  TCustomParametre::Lire(formatter, mode);
  TObject* valeur = formatter.LireObjet(TObject::Classe());
  // A live object found by reference belongs to its owner: handing it to the
  // collector would free it under its owner at the next pass.
  if (valeur && !EstObjetReseauVivant(valeur)) TDescripteurObject::ApresLecture(valeur);
  TParametreObject::SetValeur(valeur);
}

String TParametreObjetReseau::TracerProprietes(TCustomTraceur* traceur) {
  if (!GetTraceActive()) return String();
  TCustomTraceur& t = traceur ? *traceur : *TraceurParDefaut();
  return TracerImbrique(t, "Parametre", "IObjetReseau", [&](TCustomTraceur& w) {
    return TDescripteurObject::TracerValeur(GetValeur(), w);
  });
}

// ---------------------------------------------------------------------------
void TParametrePublieReseau::DefinirSens(std::uint8_t sens, const TClass* sousFormat) {
  // The presence of a key means that the parameter takes part in the mode, even when its
  // sub-format is null. Going from 3 to 2 erases the request key and replaces the sub-format of
  // the response.
  const TClass& requete = TFSModeRequete::Classe();
  const TClass& reponse = TFSModeReponse::Classe();
  switch (sens) {
    case 1:
      formats_[&requete] = sousFormat;
      formats_.erase(&reponse);
      break;
    case 2:
      formats_.erase(&requete);
      formats_[&reponse] = sousFormat;
      break;
    case 3:
      formats_[&requete] = sousFormat;
      formats_[&reponse] = sousFormat;
      break;
    default:
      break;
  }
}

const TClass* TParametrePublieReseau::SousFormat(const TClass& mode) const {
  auto i = formats_.find(&mode);
  // Null means either no part in the mode or a part without sub-format; PrendPart tells the two
  // apart.
  return i == formats_.end() ? nullptr : i->second;
}

void TParametrePublieReseau::Ecrire(IFormatter& formatter, const TClass* mode) {
  // DefinirSens only ever stores the request and response modes, so any other mode writes nothing
  // here. For a request, the call goes through the mode to EcrirePartieDuMode, which comes back to
  // EcrireRequete.
  if (!mode || !PrendPart(*mode)) return;
  if (auto instance = TCustomFormatSerialisation::Instance(*mode))
    instance->Ecrire(this, static_cast<IFormatter*>(&formatter));
}

void TParametrePublieReseau::Lire(IFormatter& formatter, const TClass* mode) {
  // A skipped parameter consumes no bytes, so both sides must give it the same direction.
  if (!mode || !PrendPart(*mode)) return;
  if (auto instance = TCustomFormatSerialisation::Instance(*mode))
    instance->Lire(this, static_cast<IFormatter*>(&formatter));
}

void TParametrePublieReseau::EcrireRequete(IFormatter& formatter) {
  if (TCustomParametre* p = Parametre()) p->Serialiser(formatter, SousFormat(TFSModeRequete::Classe()));
}

void TParametrePublieReseau::LireRequete(IFormatter& formatter) {
  // The sub-format is passed on writing only; the read gives the parameter no mode.
  if (TCustomParametre* p = Parametre()) p->Deserialiser(formatter, nullptr);
}

void TParametrePublieReseau::EcrireReponse(IFormatter& formatter) {
  if (TCustomParametre* p = Parametre()) p->Serialiser(formatter, SousFormat(TFSModeReponse::Classe()));
}

void TParametrePublieReseau::LireReponse(IFormatter& formatter) {
  if (TCustomParametre* p = Parametre()) p->Deserialiser(formatter, nullptr);
}

void TParametrePublieReseau::EcrireContenu(IFormatter& formatter) {
  // Writes the value whatever the direction of the parameter, and without a sub-format.
  if (TCustomParametre* p = Parametre()) p->Serialiser(formatter, nullptr);
}

void TParametrePublieReseau::LireContenu(IFormatter& formatter) {
  if (TCustomParametre* p = Parametre()) p->Deserialiser(formatter, nullptr);
}

// ---------------------------------------------------------------------------
TListeParametresPubliesReseau::TListeParametresPubliesReseau(const TClass* classe, const TClass* classeElement)
    : TListeParametresPublies(classe, classeElement ? classeElement : &TParametrePublieReseau::Classe()) {}

TParametrePublieReseau* TListeParametresPubliesReseau::ParametrePublie(std::int32_t position) const {
  if (position < 0 || position >= NombreElements()) return nullptr;
  // Null also when the element is of another class than the network one.
  return dynamic_cast<TParametrePublieReseau*>(Propriete(position));
}

void TListeParametresPubliesReseau::Ecrire(IFormatter& formatter, const TClass* mode) {
  // Nothing marks a parameter that is left out. With three parameters, the second for the response
  // only, a request holds the first and third values back to back, so a reader that expected the
  // second would take the third's bytes for it.
  for (std::int32_t i = 0; i < NombreElements(); ++i)
    if (TProprietePubliee* p = Propriete(i)) p->Serialiser(formatter, mode);
}

void TListeParametresPubliesReseau::Lire(IFormatter& formatter, const TClass* mode) {
  // Fills the elements already in the list and creates none, so the list must be built as the
  // writer's was before the read.
  for (std::int32_t i = 0; i < NombreElements(); ++i)
    if (TProprietePubliee* p = Propriete(i)) p->Deserialiser(formatter, mode);
}

void InitialiserFormatSerialisation() {
  EnregistrerClasse(TFSDeclarationObjet::Classe());
  EnregistrerClasse(TFSContenuObjet::Classe());
  EnregistrerClasse(TFSModeRequete::Classe());
  EnregistrerClasse(TFSModeReponse::Classe());
  EnregistrerClasse(TFSObjetParReference::Classe());
  EnregistrerClasse(TListeParametresPubliesReseau::Classe());
  EnregistrerClasse(TParametreObjetReseau::Classe());
  // A second registration, among the parameter types this time, under the type name it serves; the
  // line above enters the class itself.
  TCustomParametre::EnregistrerClasse(TParametreObjetReseau::Classe(), "TOBJECT");
}
