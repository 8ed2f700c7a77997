/*
 * Formats trace lines, writes them to a file or to memory and returns them, so that a block's text
 * is built by joining the results. TracerBloc drives a dump: the class name at the current level,
 * then the object's properties and contents one level deeper. The writer's other line methods end
 * in the virtual Tracer, which adds counter, time and indentation. The default writer is shared by
 * the process, created on demand under a lock and released by its finaliser.
 */
#include "kernel/traces/Traceur.h"

#include <mutex>

#include "kernel/objects/ClasseFinalisable.h"
#include "platform/loop/Horloge.h"
#include "platform/rtl/Exceptions.h"

VR_CLASSE_IMPL(TCustomTraceur)
VR_CLASSE_IMPL(TTraceurParDefaut)
VR_CLASSE_IMPL(TCustomTracable, VR_INTERFACE(TCustomTracable, ITracable))

namespace {

std::mutex g_verrouDefaut;
TCustomTraceur* g_traceurDefaut = nullptr;

// Keeps the last two digits of a number that must not be negative: 7 gives "07".
String Deux(int n) { return String{char('0' + n / 10 % 10), char('0' + n % 10)}; }

// "dd/mm/yy hh:nn:ss"
String HeureTrace(TDateTime valeur) {
  TDateHeureDecodee d = DecoderDateHeure(valeur);
  return Deux(d.Jour) + "/" + Deux(d.Mois) + "/" + Deux(d.Annee % 100) + " " + Deux(d.Heure) + ":" +
         Deux(d.Minute) + ":" + Deux(d.Seconde);
}

}  // namespace

TCustomTraceur::TCustomTraceur(const String& nomFichier) {
  if (!nomFichier.empty()) {
    try {
      if (FileExists(nomFichier))
        flux_ = std::make_unique<TFileStream>(nomFichier, fmOpenWrite | fmShareDenyWrite);
      else
        flux_ = std::make_unique<TFileStream>(nomFichier, fmCreate);
    } catch (const EStreamError&) {
      flux_.reset();
    }
  }
  if (!flux_) {
    auto memoire = std::make_unique<TMemoryStream>();
    // A plain pointer to the stream flux_ is about to own; it stays null for a file, which is how
    // Borner tells the two apart.
    memoire_ = memoire.get();
    flux_ = std::move(memoire);
  }
}

// Opens no stream at all; Tracer then still formats, calls SurTrace and returns the line.
TCustomTraceur::TCustomTraceur(TVierge v) : TObject(v) {}

TCustomTraceur::~TCustomTraceur() = default;

String TCustomTraceur::TracerDebut(const String& /*titre*/, const String& nom) { return Tracer(nom); }

String TCustomTraceur::Tracer(const String& texte) {
  // An ignored call leaves the counter as it was.
  if (!Actif || texte.empty()) return String();
  ++Compteur;
  String ligne;
  if (AvecCompteur) ligne += Format("[ %5d ] ", {Compteur});
  if (AvecHeure) ligne += HeureTrace(Now()) + " | ";
  if (niveau_ > 0) {
    // Each line of the text gets the indentation, but counter and time come only before the first.
    // At level 2 with Indentation 2, "a", CR LF, "b" becomes two lines that start with four
    // spaces.
    const String retrait(std::size_t(niveau_) * std::size_t(Indentation < 0 ? 0 : Indentation), ' ');
    ligne += retrait;
    std::size_t debut = 0;
    for (std::size_t p; (p = texte.find("\r\n", debut)) != String::npos; debut = p + 2)
      ligne.append(texte, debut, p - debut).append("\r\n").append(retrait);
    ligne.append(texte, debut, String::npos);
  } else {
    ligne += texte;
  }
  ligne += "\r\n";
  if (flux_) {
    flux_->WriteBuffer(ligne.data(), std::int64_t(ligne.size()));
    Borner();
  }
  if (SurTrace) SurTrace(this, ligne);
  return ligne;
}

void TCustomTraceur::Borner() {
  if (!memoire_ || limiteMemoire_ <= 0 || memoire_->Size() <= limiteMemoire_) return;
  // Keep the newest half, from the start of a line.
  const auto& octets = memoire_->Octets();
  // With a limit of 65536 and 65600 bytes held, the cut starts at 32832 and moves on to just after
  // the next line feed. A newest line longer than half the limit is dropped too, leaving the
  // memory empty.
  std::size_t depart = octets.size() - std::size_t(limiteMemoire_ / 2);
  while (depart < octets.size() && !(octets[depart - 1] == '\n')) ++depart;
  // Copied out first, because Clear empties the buffer these bytes are read from.
  std::vector<std::uint8_t> reste(octets.begin() + std::ptrdiff_t(depart), octets.end());
  memoire_->Clear();
  if (!reste.empty()) memoire_->WriteBuffer(reste.data(), std::int64_t(reste.size()));
}

String TCustomTraceur::TracerFormat(std::string_view format, std::initializer_list<TVarRec> arguments) {
  return Tracer(Format(format, arguments));
}

String TCustomTraceur::TracerFin(const String& /*titre*/) { return String(); }

String TCustomTraceur::TracerValeur(const String& nom, const String& valeur) {
  return Tracer(nom + " = " + valeur);
}

String TCustomTraceur::TracerPropriete(const TInfoPropriete& propriete, const String& valeur) {
  // The value is masked before the virtual call, so neither an override, the stream nor SurTrace
  // receives a secret one.
  return TracerValeur(propriete.Nom, propriete.Secrete ? String("***") : valeur);
}

TCustomTraceur* TraceurParDefaut() {
  std::lock_guard<std::mutex> garde(g_verrouDefaut);
  if (!g_traceurDefaut) {
    g_traceurDefaut = new TCustomTraceur();
    g_traceurDefaut->LimiterMemoire(kMemoireTraceurParDefaut);
    // Registered at each creation: after Finaliser has reset the pointer, a later call makes a new
    // writer and registers again.
    TClasseFinalisable::Enregistrer(TTraceurParDefaut::Classe(), &TTraceurParDefaut::Finaliser);
  }
  return g_traceurDefaut;
}

void TTraceurParDefaut::Finaliser() {
  std::lock_guard<std::mutex> garde(g_verrouDefaut);
  delete g_traceurDefaut;
  g_traceurDefaut = nullptr;
}

namespace {

// Lowers the level again on every way out.
class TNiveauTemporaire {
 public:
  // Saves the level and later restores that value rather than subtracting 1, so changes made by
  // the traced object in between are undone as well.
  explicit TNiveauTemporaire(TCustomTraceur* t) : t_(t), niveau_(t->Niveau()) { t_->SetNiveau(niveau_ + 1); }
  ~TNiveauTemporaire() { t_->SetNiveau(niveau_); }
  TNiveauTemporaire(const TNiveauTemporaire&) = delete;
  TNiveauTemporaire& operator=(const TNiveauTemporaire&) = delete;

 private:
  TCustomTraceur* t_;
  std::int32_t niveau_;
};

}  // namespace

String TracerBloc(TObject* objet, ITracable* tracable, bool detail, TCustomTraceur* traceur) {
  if (!objet || !tracable || !tracable->GetTraceActive()) return String();
  if (!traceur) traceur = TraceurParDefaut();
  String r = traceur->TracerDebut("classe", objet->ClassName());
  {
    // The inner scope ends before TracerFin, which therefore runs at the outer level again.
    TNiveauTemporaire niveau(traceur);
    r += tracable->TracerProprietes(traceur);
    r += tracable->TracerContenu(detail, traceur);
  }
  r += traceur->TracerFin("classe");
  return r;
}

String TCustomTracable::TracerProprietes(TCustomTraceur*) { return String(); }
String TCustomTracable::TracerContenu(bool, TCustomTraceur*) { return String(); }
String TCustomTracable::Tracer(bool detail, TCustomTraceur* traceur) {
  // The same object is passed as TObject and as ITracable. TracerBloc calls back the two virtual
  // parts below, not Tracer, so this does not recurse.
  return TracerBloc(this, this, detail, traceur);
}
String TCustomTracable::TexteTrace() { return String(); }

String TCustomTracable::TracerInstance(TObject* objet, bool detail, TCustomTraceur* traceur) {
  ITracable* t = Supports<ITracable>(objet);
  return t ? t->Tracer(detail, traceur) : String();
}
