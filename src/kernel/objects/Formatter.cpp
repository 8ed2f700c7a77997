/*
 * Writes and reads values and whole objects as little-endian bytes over a TStream.
 * TCustomFormatter holds the stream and frames each object as a class name, a mode name or NIL,
 * then its data; LireObjet takes the same steps in the same order. TBinaryFormatter turns values
 * into bytes and passes them through EcrireOctets and LireOctets, the latter setting
 * lectureEchouee_. TBinaryFormatterWithSize adds a 4-byte size before buffers and streams, so that
 * blocks can follow one another and change length. Any change to what is written must be matched
 * on the reading side.
 */
#include "kernel/objects/Formatter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "kernel/objects/CustomSerializable.h"

VR_CLASSE_IMPL(TCustomFormatter, VR_INTERFACE(TCustomFormatter, IFormatter))
VR_CLASSE_IMPL(TBinaryFormatter)
VR_CLASSE_IMPL(TBinaryFormatterWithSize)

namespace {

const String kNil = "NIL";

// Shifting, rather than copying memory, puts the lowest byte first on any machine: 0x01020304
// becomes 04 03 02 01. Reals pass through an integer of the same size, so their bits are
// unchanged.
template <class T>
void VersOctets(T valeur, std::uint8_t* octets) {
  using U = std::make_unsigned_t<std::conditional_t<std::is_floating_point_v<T>,
                                                    std::conditional_t<sizeof(T) == 8, std::int64_t, std::int32_t>, T>>;
  U u;
  std::memcpy(&u, &valeur, sizeof u);
  for (std::size_t i = 0; i < sizeof u; ++i) octets[i] = std::uint8_t(u >> (8 * i));
}

template <class T>
T DepuisOctets(const std::uint8_t* octets) {
  using U = std::make_unsigned_t<std::conditional_t<std::is_floating_point_v<T>,
                                                    std::conditional_t<sizeof(T) == 8, std::int64_t, std::int32_t>, T>>;
  U u = 0;
  // Each byte is widened to U before the shift, since shifting a plain int by up to 56 bits would
  // be undefined. The outer cast brings 8-bit and 16-bit results back from int.
  for (std::size_t i = 0; i < sizeof u; ++i) u |= U(U(octets[i]) << (8 * i));
  T valeur;
  std::memcpy(&valeur, &u, sizeof u);
  return valeur;
}

}  // namespace

// ---------------------------------------------------------------------------
// Extended reals: sign and 15-bit exponent (bias 16383), then a 64-bit
// mantissa whose top bit is the explicit integer bit.
void DoubleVersExtended(double valeur, std::uint8_t octets[10]) {
  // Splits the double into sign, 11-bit exponent and 52-bit fraction. For 1.0 the exponent is 1023
  // and the fraction 0, giving e80 = 16383 and only the top bit of m80, hence seven 00 bytes, then
  // 80 FF 3F.
  std::uint64_t bits;
  std::memcpy(&bits, &valeur, 8);
  const bool negatif = bits >> 63;
  const int exposant = int((bits >> 52) & 0x7FF);
  std::uint64_t fraction = bits & ((std::uint64_t(1) << 52) - 1);
  std::uint16_t e80 = 0;
  std::uint64_t m80 = 0;
  if (exposant == 0x7FF) {  // infinities and NaN
    e80 = 0x7FFF;
    // Shifting by 11 aligns the 52 fraction bits just under the integer bit. A NaN keeps its
    // non-zero fraction and so stays distinct from infinity.
    m80 = (std::uint64_t(1) << 63) | (fraction << 11);
  } else if (exposant != 0) {
    e80 = std::uint16_t(exposant - 1023 + 16383);
    m80 = (std::uint64_t(1) << 63) | (fraction << 11);
  } else if (fraction != 0) {  // a subnormal double is a normal extended
    // Shifts the fraction until its leading 1 reaches bit 52, lowering the exponent once per
    // shift. The smallest double, 2^-1074, has fraction 1 and needs 52 shifts: e80 = 1 - 1023 - 52
    // + 16383 = 15309, which is -1074 once the bias is removed.
    int decalage = 0;
    while (!(fraction & (std::uint64_t(1) << 52))) {
      fraction <<= 1;
      ++decalage;
    }
    e80 = std::uint16_t(1 - 1023 - decalage + 16383);
    m80 = fraction << 11;
  }
  // Applied to zero as well, whose exponent and mantissa are both 0, so -0.0 keeps its sign.
  if (negatif) e80 |= 0x8000;
  for (int i = 0; i < 8; ++i) octets[i] = std::uint8_t(m80 >> (8 * i));
  octets[8] = std::uint8_t(e80);
  octets[9] = std::uint8_t(e80 >> 8);
}

double ExtendedVersDouble(const std::uint8_t octets[10]) {
  std::uint64_t m80 = 0;
  for (int i = 0; i < 8; ++i) m80 |= std::uint64_t(octets[i]) << (8 * i);
  const std::uint16_t e80 = std::uint16_t(octets[8] | (octets[9] << 8));
  const bool negatif = e80 & 0x8000;
  const int exposant = e80 & 0x7FFF;
  double v;
  if (exposant == 0x7FFF) {
    // The shift drops the explicit integer bit; anything left means NaN, nothing left means
    // infinity. The NaN's own bits are not carried over.
    v = (m80 << 1) ? std::nan("") : INFINITY;
  } else if (m80 == 0) {
    v = 0.0;
  } else {
    // The mantissa is read as an integer, 2^63 times too large, hence the extra -63: for 1.0, 2^63
    // * 2^(0 - 63) = 1. Converting it to double rounds to 53 bits, and a magnitude beyond the
    // range of double comes out infinite.
    v = std::ldexp(double(m80), exposant - 16383 - 63);
  }
  return negatif ? -v : v;
}

// ---------------------------------------------------------------------------
TCustomFormatter::TCustomFormatter(TStream* flux, bool possedeFlux, IInterface* controleur)
    : TObjetInterfacable(controleur), flux_(flux), possedeFlux_(possedeFlux) {
  // Without a stream the formatter makes its own in memory and owns it, whatever possedeFlux said;
  // otherwise the destructor would leak it.
  if (!flux_) {
    flux_ = new TMemoryStream;
    possedeFlux_ = true;
  }
}

TCustomFormatter::TCustomFormatter(const String& nomFichier, std::uint16_t mode, IInterface* controleur)
    : TObjetInterfacable(controleur) {
  // Creates a missing file first, as the caller's mode may be one that only opens existing files.
  // The temporary is destroyed at the end of the statement, before the file is opened again below.
  if (!FileExists(nomFichier)) TFileStream(nomFichier, fmCreate);
  flux_ = new TFileStream(nomFichier, mode);
  possedeFlux_ = true;
}

TCustomFormatter::~TCustomFormatter() {
  if (possedeFlux_) delete flux_;
}

std::uint8_t* TCustomFormatter::Memoire() {
  // The cast gives null for a stream of another kind, such as a file, so callers must test the
  // result.
  auto* memoire = dynamic_cast<TMemoryStream*>(flux_);
  return memoire ? memoire->Memory() : nullptr;
}

void TCustomFormatter::EcrireObjet(TObject* objet, const TClass* mode) {
  // A null object is the single string NIL with no mode name after it, and LireObjet stops at the
  // same point.
  if (!objet) {
    EcrireString(kNil);
    return;
  }
  ISerializable* serialisable = Supports<ISerializable>(objet);
  if (!serialisable) return;
  // A mode class with no instance (abstract, or not a mode) is refused before
  // any byte is written, as the reader refuses it.
  std::unique_ptr<TCustomFormatSerialisation> instanceMode;
  if (mode) {
    instanceMode = TCustomFormatSerialisation::Instance(*mode);
    if (!instanceMode) throw EClasseInconnue("Classe inconnue : '" + mode->ClassName() + "'");
  }
  // With a mode the stream receives class name, mode name, then what the mode writes; without one
  // it receives class name, NIL, then the object's own fields.
  EcrireString(objet->ClassName());
  if (instanceMode) {
    EcrireString(mode->ClassName());
    instanceMode->Ecrire(objet, static_cast<IFormatter*>(this));
  } else {
    EcrireString(kNil);
    serialisable->Serialiser(*this, nullptr);
  }
}

namespace {

// The class registered under the name, refused unless it descends from the
// expected one: a stream from the network must not choose what gets built.
const TClass& ClasseLue(const String& nom, const TClass& attendue) {
  const TClass* classe = TGestionnaireNomsDeClasse::TrouverClasse(nom);
  if (!classe) throw EClasseInconnue("Classe inconnue : '" + nom + "'");
  if (!classe->InheritsFrom(attendue))
    throw EClasseInconnue("Classe refusée : '"_cp + nom + "' ne dérive pas de '"_cp + attendue.ClassName() + "'");
  return *classe;
}

// Objects being rebuilt on this thread, one level per object within another:
// a nested reader may use another formatter, so the count is the thread's.
thread_local std::int32_t t_profondeurLecture = 0;

class TNiveauLecture {
 public:
  // The test precedes the increment: when the constructor throws, the destructor does not run, so
  // the count must not have moved yet.
  TNiveauLecture() {
    if (t_profondeurLecture >= TCustomFormatter::kProfondeurMaximale)
      throw EReadError("Objets imbriqués trop profondément dans le flux"_cp);
    ++t_profondeurLecture;
  }
  // Runs on exceptions too, so a failed read does not leave the thread's count too high.
  ~TNiveauLecture() { --t_profondeurLecture; }
  // A copy would lower the count twice for a single increment.
  TNiveauLecture(const TNiveauLecture&) = delete;
  TNiveauLecture& operator=(const TNiveauLecture&) = delete;
};

}  // namespace

TObject* TCustomFormatter::LireObjet(const TClass& classeAttendue) {
  String nom;
  // Both tests are needed: a truncated name returns a count of 0 or more, and only lectureEchouee_
  // reveals it.
  if (LireString(nom) < 0 || lectureEchouee_) throw EReadError("Erreur de lecture du flux");
  if (nom == kNil) return nullptr;
  // Taken after the NIL test, so null references use up no level; held until the object is
  // complete, so nested objects count on top of it.
  const TNiveauLecture niveau;
  // The name is checked before any instance is made.
  const TClass& classe = ClasseLue(nom, classeAttendue);
  String nomMode;
  if (LireString(nomMode) < 0 || lectureEchouee_) throw EReadError("Erreur de lecture du flux");
  if (nomMode != kNil) {
    const TClass& mode = ClasseLue(nomMode, TCustomFormatSerialisation::Classe());
    auto instanceMode = TCustomFormatSerialisation::Instance(mode);
    if (!instanceMode) throw EClasseInconnue("Classe inconnue : '" + nomMode + "'");
    TObject* objet = instanceMode->CreerEtLire(classe, static_cast<IFormatter*>(this));
    // The mode may answer an object other than a fresh instance of classe, so the type is checked
    // again on the object itself.
    if (objet && !objet->InheritsFrom(classeAttendue)) {
      // The name is copied first because the object may be deleted before the message is built.
      const String refusee = objet->ClassName();
      if (!instanceMode->RendObjetVivant()) delete objet;
      throw EClasseInconnue("Classe refusée : '"_cp + refusee + "'");
    }
    return objet;
  }
  // Holds the object until it is complete: if reading or AfterConstruction throws, it is freed. On
  // success release() hands ownership to the caller.
  std::unique_ptr<TObject> objet(classe.CreerVierge());
  ISerializable* serialisable = Supports<ISerializable>(objet.get());
  if (!serialisable) throw EClasseInconnue("Classe non sérialisable : '"_cp + nom + "'");
  serialisable->Deserialiser(*this, nullptr);
  // Runs only after the fields have been read, so that this step can rely on them.
  objet->AfterConstruction();
  return objet.release();
}

// ---------------------------------------------------------------------------
std::int32_t TBinaryFormatter::EcrireOctets(const void* donnees, std::int32_t n) {
  if (n <= 0) return 0;
  return Flux().Write(donnees, n);
}

std::int32_t TBinaryFormatter::LireOctets(void* destination, std::int32_t n) {
  std::int32_t lus = n > 0 ? Flux().Read(destination, n) : 0;
  // Set afresh by each call, so a later successful read clears an earlier failure: test the flag
  // straight after the read it concerns. A request for 0 bytes succeeds, a negative one fails.
  lectureEchouee_ = lus != n;
  return lus;
}

template <class T>
std::int32_t TBinaryFormatter::EcrireValeur(T valeur) {
  std::uint8_t octets[sizeof(T)];
  VersOctets(valeur, octets);
  return EcrireOctets(octets, sizeof(T));
}

template <class T>
std::int32_t TBinaryFormatter::LireValeur(T& valeur) {
  std::uint8_t octets[sizeof(T)];
  std::int32_t lus = LireOctets(octets, sizeof(T));
  // On a short read valeur is left untouched, so a default set by the caller survives.
  if (lus == std::int32_t(sizeof(T))) {
    if constexpr (sizeof(T) == 1) std::memcpy(&valeur, octets, 1);
    else valeur = DepuisOctets<T>(octets);
  }
  return lus;
}

std::int32_t TBinaryFormatter::EcrireBooleen(bool valeur) {
  std::uint8_t octet = valeur ? 1 : 0;
  return EcrireOctets(&octet, 1);
}

std::int32_t TBinaryFormatter::LireBooleen(bool& valeur) {
  std::uint8_t octet = 0;
  std::int32_t lus = LireOctets(&octet, 1);
  // Any non-zero byte reads as true, although only 1 is written.
  if (lus == 1) valeur = octet != 0;
  return lus;
}

std::int32_t TBinaryFormatter::EcrireExtended(double valeur) {
  std::uint8_t octets[10];
  DoubleVersExtended(valeur, octets);
  return EcrireOctets(octets, 10);
}

std::int32_t TBinaryFormatter::LireExtended(double& valeur) {
  std::uint8_t octets[10];
  std::int32_t lus = LireOctets(octets, 10);
  if (lus == 10) valeur = ExtendedVersDouble(octets);
  return lus;
}

std::int32_t TBinaryFormatter::EcrireString(const String& valeur) {
  // "abc" is written as 03 00 00 00 61 62 63 and the result is 3: the prefix is not counted. An
  // empty string is the prefix alone and returns 0.
  auto l = std::int32_t(valeur.size());
  std::int32_t ecrits = EcrireInteger(l);
  if (l == 0) return ecrits == 4 ? 0 : -1;
  return EcrireOctets(valeur.data(), l);
}

std::int32_t TBinaryFormatter::LireString(String& valeur) {
  std::int32_t l = 0;
  if (LireInteger(l) != 4) return -1;
  if (l <= 0) {
    valeur.clear();
    lectureEchouee_ = l < 0;  // a negative length is damaged data
    return l;
  }
  // Never allocate more than the stream can still give.
  auto disponible = std::int32_t(std::min<std::int64_t>({l, Restant(), kLongueurMaximale}));
  valeur.assign(std::size_t(std::max(disponible, 0)), '\0');
  std::int32_t lus = LireOctets(valeur.data(), std::int32_t(valeur.size()));
  // LireOctets compares only with the reduced count: for a length of 1000 with 10 bytes left it
  // reads 10 of 10 and reports success. The comparison with l catches this, and likewise a length
  // above kLongueurMaximale.
  if (lus < l) {
    valeur.resize(std::size_t(lus));
    lectureEchouee_ = true;
  }
  return lus;
}

std::int32_t TBinaryFormatter::EcrireWideString(const WideString& valeur) {
  auto l = std::int32_t(valeur.size());
  std::int32_t ecrits = EcrireInteger(l);
  if (l == 0) return ecrits == 4 ? 0 : -1;
  // The prefix counts 16-bit units while the result counts bytes: a single U+00E9 is stored as 01
  // 00 00 00 E9 00 and returns 2.
  std::vector<std::uint8_t> octets(std::size_t(l) * 2);
  for (std::size_t i = 0; i < valeur.size(); ++i) {
    octets[2 * i] = std::uint8_t(valeur[i]);
    octets[2 * i + 1] = std::uint8_t(valeur[i] >> 8);
  }
  return EcrireOctets(octets.data(), std::int32_t(octets.size()));
}

std::int32_t TBinaryFormatter::LireWideString(WideString& valeur) {
  std::int32_t l = 0;
  if (LireInteger(l) != 4) return -1;
  if (l <= 0) {
    valeur.clear();
    lectureEchouee_ = l < 0;
    return l;
  }
  // Computed in 64 bits, as doubling a length above 2^30 would overflow 32.
  const std::int64_t voulus = std::int64_t(l) * 2;
  // Clearing the low bit keeps whole units only: with 7 bytes left, 6 are read and make 3 units.
  const auto disponible = std::min<std::int64_t>({voulus, Restant(), kLongueurMaximale}) & ~std::int64_t(1);
  std::vector<std::uint8_t> octets(std::size_t(std::max<std::int64_t>(disponible, 0)));
  std::int32_t lus = LireOctets(octets.data(), std::int32_t(octets.size()));
  valeur.resize(std::size_t(lus / 2));
  for (std::size_t i = 0; i < valeur.size(); ++i)
    valeur[i] = char16_t(octets[2 * i] | (octets[2 * i + 1] << 8));
  // Compares with the bytes announced, not with the reduced request, for the same reason as in
  // LireString.
  if (lus < voulus) lectureEchouee_ = true;
  return lus;
}

std::int64_t TBinaryFormatter::EcrireFlux(TStream& flux) {
  std::int64_t taille = flux.Size();
  if (taille <= 0) return taille;
  // Copies the whole source from its start, wherever it stood, and writes no length.
  flux.SetPosition(0);
  Flux().CopyFrom(flux, taille);
  return taille;
}

std::int64_t TBinaryFormatter::LireFlux(TStream& flux) {
  std::int64_t taille = Flux().Size();
  if (taille <= 0) return taille;
  // As no length is stored, the entire underlying stream is taken from position 0, including
  // anything written before the copied content.
  Flux().SetPosition(0);
  flux.CopyFrom(Flux(), taille);
  return taille;
}

// ---------------------------------------------------------------------------
std::int32_t TBinaryFormatterWithSize::EcrireTampon(const void* donnees, std::int32_t n) {
  std::uint8_t taille[4];
  VersOctets(n, taille);
  if (Flux().Write(taille, 4) != 4) return -1;
  // The result counts the data only, without the 4 size bytes.
  return EcrireOctets(donnees, n);
}

std::int32_t TBinaryFormatterWithSize::LireTampon(void* destination, std::int32_t n) {
  std::uint8_t octets[4];
  if (Flux().Read(octets, 4) != 4) return -1;
  const auto stockee = DepuisOctets<std::int32_t>(octets);
  if (stockee == n) return LireOctets(destination, n);
  if (stockee < 0) {  // damaged size: nothing can be trusted after it
    lectureEchouee_ = true;
    return -1;
  }
  // A block shorter than expected fills only the start of the destination: with n = 8 and a stored
  // size of 4, the last 4 bytes keep what the caller put there, and 4 is returned.
  const std::int32_t aLire = std::min(n, stockee);
  std::int32_t lus = LireOctets(destination, aLire);
  if (lus < aLire) return lus;
  if (stockee > n) {
    // The rest of a block that a newer version made longer.
    const std::int64_t saut = std::int64_t(stockee) - n;
    // With n = 8 and a stored size of 12, 8 bytes are read, 4 are skipped and 12 is returned,
    // leaving the stream at the next block. If fewer than 4 remain, the stream goes to its end and
    // the failure shows only in lectureEchouee_.
    if (saut > Restant()) {
      Flux().Seek(0, TSeekOrigin::soEnd);
      lectureEchouee_ = true;
    } else {
      Flux().Seek(saut, TSeekOrigin::soCurrent);
    }
  }
  return stockee;
}

std::int32_t TBinaryFormatterWithSize::EcrireString(const String& valeur) {
  auto l = std::int32_t(valeur.size());
  // Unlike the inherited version, this stops before the text when the prefix could not be written.
  if (EcrireInteger(l) != 4) return -1;
  if (l == 0) return 0;
  return EcrireOctets(valeur.data(), l);
}

std::int32_t TBinaryFormatterWithSize::LireString(String& valeur) { return TBinaryFormatter::LireString(valeur); }

std::int64_t TBinaryFormatterWithSize::EcrireFlux(TStream& flux) {
  const std::int64_t taille = flux.Size();
  // The prefix is a signed 32-bit number, so a larger stream is refused before any byte goes out.
  if (taille > INT32_MAX) throw EWriteError("Erreur d'écriture du flux"_cp);
  std::uint8_t octets[4];
  VersOctets(std::int32_t(taille), octets);
  if (Flux().Write(octets, 4) != 4) return -1;
  // An empty stream still writes its four zero bytes, which LireFlux expects to find.
  if (taille > 0) {
    flux.SetPosition(0);
    Flux().CopyFrom(flux, taille);
  }
  return taille;
}

std::int64_t TBinaryFormatterWithSize::LireFlux(TStream& flux) {
  std::uint8_t octets[4];
  if (Flux().Read(octets, 4) != 4) return -1;
  const auto taille = DepuisOctets<std::int32_t>(octets);
  if (taille == 0) return 0;
  // The size comes from the stream itself, so it is checked against what is left before anything
  // is copied.
  if (taille < 0 || taille > Restant()) throw EReadError("Erreur de lecture du flux");
  // Copies from the current position, not from the start, so the block can sit among other data.
  flux.CopyFrom(Flux(), taille);
  return taille;
}

// The inline value operations of the header call these.
template std::int32_t TBinaryFormatter::EcrireValeur(std::int8_t);
// The template bodies are visible only in this file, so a type missing from this list compiles
// elsewhere but fails to link.
template std::int32_t TBinaryFormatter::EcrireValeur(std::int16_t);
template std::int32_t TBinaryFormatter::EcrireValeur(std::int32_t);
template std::int32_t TBinaryFormatter::EcrireValeur(std::int64_t);
template std::int32_t TBinaryFormatter::EcrireValeur(std::uint8_t);
template std::int32_t TBinaryFormatter::EcrireValeur(std::uint16_t);
template std::int32_t TBinaryFormatter::EcrireValeur(std::uint32_t);
template std::int32_t TBinaryFormatter::EcrireValeur(double);
template std::int32_t TBinaryFormatter::LireValeur(char&);
template std::int32_t TBinaryFormatter::LireValeur(std::int8_t&);
template std::int32_t TBinaryFormatter::LireValeur(std::int16_t&);
template std::int32_t TBinaryFormatter::LireValeur(std::int32_t&);
template std::int32_t TBinaryFormatter::LireValeur(std::int64_t&);
template std::int32_t TBinaryFormatter::LireValeur(std::uint8_t&);
template std::int32_t TBinaryFormatter::LireValeur(std::uint16_t&);
template std::int32_t TBinaryFormatter::LireValeur(std::uint32_t&);
template std::int32_t TBinaryFormatter::LireValeur(double&);
