/*
 * Finds the routine, source unit and line of a code offset from debug information at the end of a
 * program's file. ChargerFichier reads an 8-byte trailer, then the block it points to, walks the
 * block's directory, reads the name pool and fills routines_ and unites_ from the other sections.
 * The lookups are binary searches, so they depend on these lists being in ascending address order;
 * they are kept in the order of the file. Processus gives the shared instance and loads it on
 * first use.
 */
#include "kernel/traces/InfosDebug.h"

#include <link.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/rtl/Programme.h"

namespace {

// Bounded little-endian reads over the file's bytes: a read past the end
// answers false and leaves the value at 0.
class TLecteur {
 public:
  // Keeps a reference: the bytes must outlive the reader.
  explicit TLecteur(const std::vector<std::uint8_t>& octets) : o_(octets) {}
  std::size_t Taille() const { return o_.size(); }
  bool Dans(std::int64_t position, std::int64_t n) const {
    return position >= 0 && n >= 0 && std::uint64_t(position) + std::uint64_t(n) <= o_.size();
  }
  // The reads only ever set ok to false, so a caller can make several in a row and test it once.
  std::uint16_t Mot(std::int64_t p, bool& ok) const { return std::uint16_t(Lire(p, 2, ok)); }
  std::uint32_t Long(std::int64_t p, bool& ok) const { return std::uint32_t(Lire(p, 4, ok)); }
  std::uint8_t Octet(std::int64_t p, bool& ok) const { return std::uint8_t(Lire(p, 1, ok)); }
  bool Signature(std::int64_t p) const {
    if (!Dans(p, 4)) return false;
    return std::memcmp(&o_[std::size_t(p)], "FB09", 4) == 0 || std::memcmp(&o_[std::size_t(p)], "FB0A", 4) == 0;
  }
  String Texte(std::int64_t p, std::size_t n, bool& ok) const {
    if (!Dans(p, std::int64_t(n))) {
      ok = false;
      return String();
    }
    return String(reinterpret_cast<const char*>(&o_[std::size_t(p)]), n);
  }

 private:
  std::uint64_t Lire(std::int64_t p, int n, bool& ok) const {
    if (!Dans(p, n)) {
      ok = false;
      return 0;
    }
    std::uint64_t v = 0;
    // Starts from the last byte, the highest: bytes 34 12 give 0x1234.
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | o_[std::size_t(p) + std::size_t(i)];
    return v;
  }
  const std::vector<std::uint8_t>& o_;
};

constexpr std::uint16_t kPoolNoms = 0x130;
constexpr std::uint16_t kSymboles = 0x125;
constexpr std::uint16_t kModuleSource = 0x127;

struct TEntreeRepertoire {
  std::uint16_t Type = 0;
  std::int64_t Debut = 0;
  std::uint32_t Taille = 0;
};

String NomNumero(const std::vector<String>& noms, std::uint32_t numero) {
  // Names are numbered from 1; 0 or a number past the pool gives an empty name.
  return numero >= 1 && numero <= noms.size() ? noms[numero - 1] : String();
}

std::vector<String> LirePool(const TLecteur& l, std::int64_t p, bool& ok) {
  std::vector<String> noms;
  const std::uint32_t n = l.Long(p, ok);
  p += 4;
  // A name takes a length byte, its characters and one more byte that is skipped: 4 characters
  // advance p by 6. Testing ok stops a count larger than the data.
  for (std::uint32_t i = 0; ok && i < n; ++i) {
    const std::uint8_t longueur = l.Octet(p, ok);
    noms.push_back(l.Texte(p + 1, longueur, ok));
    p += 1 + longueur + 1;
  }
  return noms;
}

void LireSymboles(const TLecteur& l, const TEntreeRepertoire& e, const std::vector<String>& noms,
                  std::vector<TInfosDebugRoutine>& routines) {
  bool ok = true;
  const std::int64_t fin = e.Debut + e.Taille;
  std::int64_t p = e.Debut + 4;
  while (ok && p < fin) {
    // The length does not count its own two bytes, hence the + 2 when moving on; a zero length
    // ends the list.
    const std::uint16_t longueur = l.Mot(p, ok);
    if (!ok || longueur == 0) break;
    const std::uint16_t type = l.Mot(p + 2, ok);
    if (type == 2 || type == 0x200) {
      // The name number sits at a different place in each of the two record types. The entry goes
      // to the routine read last, so record order matters, and one met before any routine is
      // dropped.
      const std::uint32_t numero = l.Long(p + (type == 2 ? 10 : 12), ok);
      if (ok && numero != 0 && !routines.empty()) {
        TParametreRoutine v;
        v.Nom = NomNumero(noms, numero);
        v.Genre = type == 2 ? 0 : 1;
        if (type == 0x200) v.Valeur = std::int32_t(l.Long(p + 4, ok));
        if (ok) routines.back().Parametres.push_back(std::move(v));
      }
    } else if (type == 0x204 || type == 0x205) {
      const std::uint32_t taille = l.Long(p + 16, ok);
      const std::uint32_t debut = l.Long(p + 28, ok);
      const std::uint32_t numero = l.Long(p + 40, ok);
      // The end is inclusive: start 0x100 and size 0x20 give 0x11F, as Routine expects.
      if (ok && numero != 0) routines.push_back({NomNumero(noms, numero), debut, debut + taille - 1, {}});
    }
    p += std::int64_t(longueur) + 2;
  }
}

void LireModuleSource(const TLecteur& l, const TEntreeRepertoire& e, const std::vector<String>& noms,
                      std::vector<TInfosDebugUnite>& unites) {
  bool ok = true;
  const std::int64_t s = e.Debut;
  const std::uint16_t fichiers = l.Mot(s, ok);
  for (std::uint16_t f = 0; ok && f < fichiers; ++f) {
    // Offsets in this section count from its own start s, not from the start of the block.
    const std::int64_t description = s + l.Long(s + 4 + 4 * f, ok);
    const std::uint32_t numero = l.Long(description + 2, ok);
    const std::int64_t table = s + l.Long(description + 6, ok);
    const std::uint16_t paires = l.Mot(table + 2, ok);
    if (!ok || numero == 0) continue;
    TInfosDebugUnite unite;
    unite.Nom = NomNumero(noms, numero);
    if (auto barre = unite.Nom.find_last_of("\\/"); barre != String::npos) unite.Nom.erase(0, barre + 1);
    for (std::uint16_t i = 0; ok && i < paires; ++i) {
      TAddresseEnLigne a;
      a.Adresse = l.Long(table + 4 + 4 * i, ok);
      // The addresses come first, then the line numbers: with 3 pairs, addresses start at table +
      // 4 and lines at table + 16.
      a.Ligne = l.Mot(table + 4 + 4 * std::int64_t(paires) + 2 * i, ok);
      if (ok) unite.Lignes.push_back(a);
    }
    // A unit without lines holds no address.
    if (ok && !unite.Lignes.empty()) unites.push_back(std::move(unite));
  }
}

}  // namespace

std::uintptr_t BaseCodeProgramme() {
  std::uintptr_t base = 0;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* donnees) -> int {
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const auto& ph = info->dlpi_phdr[i];
          // A loaded segment may hold only data, so the execute flag is needed too. The base stays
          // 0 when no segment qualifies.
          if (ph.p_type == PT_LOAD && (ph.p_flags & PF_X)) {
            *static_cast<std::uintptr_t*>(donnees) = info->dlpi_addr + ph.p_vaddr;
            break;
          }
        }
        return 1;  // the first object is the program itself
      },
      &base);
  return base;
}

TInfosDebug& TInfosDebug::Processus() {
  static TInfosDebug infos;
  if (!infos.charge_) infos.ChargerProcessus();
  return infos;
}

void TInfosDebug::ChargerProcessus() {
  charge_ = true;  // tried once per process, whatever comes of it
  ChargerFichier(ParamStr(0), BaseCodeProgramme());
}

void TInfosDebug::Vider() {
  routines_.clear();
  unites_.clear();
}

bool TInfosDebug::ChargerFichier(const String& fichier, std::uintptr_t baseCode) {
  // Set for an explicit load too, so that Processus does not load over it.
  charge_ = true;
  baseCode_ = baseCode;
  // Emptied before the first test, so a failed load leaves empty lists rather than the former
  // ones.
  Vider();
  // Only the trailer is read first: a program without the information costs
  // one small read, however large its file.
  std::ifstream f(Cp1252VersUtf8(fichier), std::ios::binary | std::ios::ate);
  if (!f) return false;
  const std::int64_t tailleFichier = std::int64_t(f.tellg());
  if (tailleFichier < 8) return false;
  std::vector<std::uint8_t> fin(8);
  f.seekg(tailleFichier - 8);
  if (!f.read(reinterpret_cast<char*>(fin.data()), 8)) return false;
  bool ok = true;
  const TLecteur queue(fin);
  if (!queue.Signature(0)) return false;
  const std::int64_t distance = queue.Long(4, ok);
  // The distance counts back from the end of the file and includes the trailer, hence at least 8.
  // In a file of 10000 bytes, 3000 puts the block at 7000.
  if (distance < 8 || distance > tailleFichier) return false;
  // The information, from B to the end of the file; offsets below count from B = 0.
  std::vector<std::uint8_t> octets(static_cast<std::size_t>(distance));
  f.seekg(tailleFichier - distance);
  if (!f.read(reinterpret_cast<char*>(octets.data()), std::streamsize(distance))) return false;
  const TLecteur l(octets);
  const std::int64_t b = 0;
  if (!l.Signature(b)) return false;
  const std::int32_t o = std::int32_t(l.Long(b + 4, ok));
  if (!ok || o < 0) return false;
  const std::int64_t repertoire = b + o;
  const std::uint16_t h = l.Mot(repertoire, ok);
  const std::uint16_t tailleEntree = l.Mot(repertoire + 2, ok);
  const std::uint16_t n = l.Mot(repertoire + 4, ok);
  if (!ok) return false;
  std::vector<TEntreeRepertoire> entrees;
  for (std::uint16_t i = 0; i < n; ++i) {
    // The header and entry sizes come from the file, so entries longer than the 12 bytes read here
    // are still stepped over whole.
    const std::int64_t p = repertoire + h + std::int64_t(i) * tailleEntree;
    TEntreeRepertoire e;
    e.Type = l.Mot(p, ok);
    e.Debut = b + l.Long(p + 4, ok);
    e.Taille = l.Long(p + 8, ok);
    if (!ok) return false;
    entrees.push_back(e);
  }
  std::vector<String> noms;
  // The pool may stand anywhere in the directory, yet symbols and modules refer to names by
  // number, so it is read before them.
  for (const auto& e : entrees)
    if (e.Type == kPoolNoms) {
      noms = LirePool(l, e.Debut, ok);
      break;
    }
  for (const auto& e : entrees) {
    if (e.Type == kSymboles) LireSymboles(l, e, noms, routines_);
    if (e.Type == kModuleSource) LireModuleSource(l, e, noms, unites_);
  }
  return !routines_.empty() || !unites_.empty();
}

const TInfosDebugUnite* TInfosDebug::Unite(std::uint32_t offset) const {
  // Units follow code order: the last one starting at or before the offset.
  auto it = std::upper_bound(unites_.begin(), unites_.end(), offset,
                             [](std::uint32_t o, const TInfosDebugUnite& u) { return o < u.Lignes.front().Adresse; });
  if (it == unites_.begin()) return nullptr;
  --it;
  // An offset past the unit's last line address belongs to no unit. The pointer answered is valid
  // until the next load.
  return offset <= it->Lignes.back().Adresse ? &*it : nullptr;
}

const TInfosDebugRoutine* TInfosDebug::Routine(std::uint32_t offset) const {
  auto it = std::upper_bound(routines_.begin(), routines_.end(), offset,
                             [](std::uint32_t o, const TInfosDebugRoutine& r) { return o < r.Debut; });
  if (it == routines_.begin()) return nullptr;
  --it;
  // With a routine from 0x100 to 0x11F, 0x11F is found and 0x120 is not, unless the next routine
  // starts there.
  return offset <= it->Fin ? &*it : nullptr;
}

String TInfosDebug::Ligne(const TInfosDebugUnite& unite, std::uint32_t offset) {
  auto it = std::upper_bound(unite.Lignes.begin(), unite.Lignes.end(), offset,
                             [](std::uint32_t o, const TAddresseEnLigne& a) { return o < a.Adresse; });
  // With lines at 0x10 and 0x18, offset 0x17 answers the first and 0x1A the second; an offset
  // before 0x10 has no line.
  if (it == unite.Lignes.begin()) return String();
  return IntToStr(std::prev(it)->Ligne);
}
