/*
 * Keeps a sequence of numbers in blocks of at most Taille, so that inserting or removing at a rank
 * shifts one block only. Ranks are chosen by the caller; no keys are compared here. Derniers holds
 * the last number of each block, Arbre sums the block counts to turn a rank into a block, and
 * Repere remembers the last block reached. Summaries are key bytes copied from the records TSource
 * returns: one per number when narrow, otherwise one per whole group, with Courants marking the
 * current ones.
 */
#include "database/IndexOrdonne.h"

#include <bit>
#include <cstring>
#include <utility>

namespace {

// A block of the default size holds 64 groups of 8, so that a search reads the
// records of one group alone, three at most; never more than 64 groups, so
// that one word marks which are current, and no more summary bytes than twice
// the bytes of the numbers, so that a wide key does not swell the order.
std::uint32_t PasDesGroupes(std::uint32_t taille, std::uint32_t largeur) {
  // With 512 numbers and a width of 128, 8 * 512 / 128 gives 32 groups, hence a step of 16; their
  // 4096 summary bytes are twice the 2048 of the numbers. Width 0 takes 64 groups.
  const std::uint64_t groupes =
      std::clamp<std::uint64_t>(largeur == 0 ? 64 : 8 * std::uint64_t(taille) / largeur, 1, 64);
  return std::max<std::uint32_t>(std::bit_ceil(std::uint32_t((taille + groupes - 1) / groupes)), 2);
}

}  // namespace

// A block holds at least 2 numbers, because Couper halves it and each half needs a last number.
TIndexOrdonne::TIndexOrdonne(std::uint32_t tailleBloc)
    : Taille(std::max<std::uint32_t>(tailleBloc, 2)),
      Pas_(PasDesGroupes(Taille, 0)),
      NombreGroupes(Taille / Pas_) {}

TIndexOrdonne::TIndexOrdonne(const TIndexOrdonne& autre)
    : Taille(autre.Taille),
      Pas_(autre.Pas_),
      NombreGroupes(autre.NombreGroupes),
      MotsGroupes(autre.MotsGroupes),
      Total(autre.Total),
      Derniers(autre.Derniers),
      DebutResume_(autre.DebutResume_),
      Largeur(autre.Largeur),
      ParNumero(autre.ParNumero),
      Resumes(autre.Resumes),
      Arbre(autre.Arbre) {
  // The spare block and the hint are not copied: the hint points into the source's arrays. Only
  // the first Nombre numbers are read, as the rest of a block is uninitialised.
  Blocs.reserve(autre.Blocs.size());
  for (const TBloc& bloc : autre.Blocs) {
    TBloc copie{NouveauBloc(), bloc.Nombre, bloc.Courants};
    std::copy(bloc.Numeros.get(), bloc.Numeros.get() + bloc.Nombre, copie.Numeros.get());
    if (ParNumero)
      std::memcpy(Cles(copie), Cles(bloc), std::size_t(bloc.Nombre) * Largeur);
    else
      std::memcpy(Groupes(copie), Groupes(bloc), OctetsGroupes(bloc));
    Blocs.push_back(std::move(copie));
  }
}

TIndexOrdonne& TIndexOrdonne::operator=(const TIndexOrdonne& autre) {
  if (this != &autre) {
    // Built aside first, so that a failed allocation leaves this order as it was.
    TIndexOrdonne copie(autre);
    *this = std::move(copie);
  }
  return *this;
}

std::unique_ptr<std::uint32_t[]> TIndexOrdonne::NouveauBloc() const {
  // One allocation holds the numbers and, in MotsGroupes more words, their summaries; nothing in
  // it may be read before it is written.
  return std::make_unique_for_overwrite<std::uint32_t[]>(std::size_t(Taille) + MotsGroupes);
}

std::size_t TIndexOrdonne::Octets() const {
  const std::size_t bloc = (std::size_t(Taille) + MotsGroupes) * sizeof(std::uint32_t);
  return (Blocs.size() + (Reserve ? 1 : 0)) * bloc + Blocs.capacity() * sizeof(TBloc) +
         Derniers.capacity() * sizeof(std::uint32_t) + Resumes.capacity() + Arbre.capacity() * sizeof(std::uint32_t);
}

const std::uint32_t& TIndexOrdonne::Lire(std::uint32_t rang) const {
  TRepere r = Situer(rang);
  return Blocs[r.Bloc].Numeros[rang - r.Debut];
}

// Sums the counts of the blocks before b by clearing the lowest set bit of i each time: for b = 6
// it adds Arbre[6], blocks 4 and 5, then Arbre[4], blocks 0 to 3.
std::uint32_t TIndexOrdonne::Debut(std::size_t b) const {
  std::uint32_t somme = 0;
  for (std::size_t i = b; i > 0; i -= i & (~i + 1)) somme += Arbre[i];
  return somme;
}

TIndexOrdonne::TRepere TIndexOrdonne::Situer(std::uint32_t rang) const {
  const std::size_t n = Blocs.size();
  // A walk reads the ranks one after the other: the hint's block or one of
  // its neighbours answers without descending the tree.
  if (Repere.Bloc < n) {
    const std::size_t b = Repere.Bloc;
    const std::uint32_t d = Repere.Debut;
    // If the hint's block starts at 100 with 50 numbers, rank 155 is 55 further on, which is 5
    // into the next block, starting at 150.
    if (rang >= d) {
      const std::uint32_t ecart = rang - d;
      if (ecart < Blocs[b].Nombre) return Repere;
      if (b + 1 < n && ecart - Blocs[b].Nombre < Blocs[b + 1].Nombre) return Marquer(b + 1, d + Blocs[b].Nombre);
    } else if (b > 0 && d - rang <= Blocs[b - 1].Nombre) {
      return Marquer(b - 1, d - Blocs[b - 1].Nombre);
    }
  }
  // Down the counts tree: the most blocks whose counts add up to no more
  // than the rank are the blocks before the one that holds it.
  std::size_t b = 0;
  std::uint32_t reste = rang;
  // With counts 3, 5 and 2, rank 7 rejects Arbre[2] = 8 and takes Arbre[1] = 3, leaving 4: block
  // 1, starting at 7 - 4 = 3. The rank must be below Total, or b ends up past the last block.
  for (std::size_t pas = std::bit_floor(n); pas != 0; pas >>= 1) {
    if (b + pas <= n && Arbre[b + pas] <= reste) {
      b += pas;
      reste -= Arbre[b];
    }
  }
  return Marquer(b, rang - reste);
}

void TIndexOrdonne::Compter(std::size_t b, std::int32_t delta) {
  const std::size_t n = Blocs.size();
  // The tree counts from 1, hence b + 1. A delta of -1 becomes the largest unsigned value, and
  // adding it wraps round to subtract one.
  for (std::size_t i = b + 1; i <= n; i += i & (~i + 1)) Arbre[i] += std::uint32_t(delta);
}

void TIndexOrdonne::Recompter() {
  const std::size_t n = Blocs.size();
  Arbre.resize(n + 1);
  Arbre[0] = 0;
  for (std::size_t i = 1; i <= n; ++i) Arbre[i] = Blocs[i - 1].Nombre;
  // Each node adds its finished sum to its parent, which builds the tree in one pass. It is needed
  // after a block is added or removed, since the indexes after it shift.
  for (std::size_t i = 1; i <= n; ++i) {
    std::size_t parent = i + (i & (~i + 1));
    if (parent <= n) Arbre[parent] += Arbre[i];
  }
}

void TIndexOrdonne::Preparer() {
  // Reserves all the memory one insertion can need, a single new block at most, before anything is
  // changed. Capacities at least double, so that repeated insertions seldom reallocate.
  if (!Reserve) Reserve = NouveauBloc();
  auto agrandir = [](auto& v, std::size_t voulu) {
    if (v.capacity() < voulu) v.reserve(std::max(voulu, 2 * v.capacity()));
  };
  agrandir(Blocs, Blocs.size() + 1);
  agrandir(Derniers, Blocs.size() + 1);
  agrandir(Resumes, (Blocs.size() + 1) * Largeur);
  agrandir(Arbre, Blocs.size() + 2);
}

void TIndexOrdonne::DefinirResume(std::uint32_t debut, std::uint32_t largeur, const TSource& source) {
  // The new summaries and blocks are built in local variables, and members change only after the
  // last allocation, so running out of memory leaves the order intact.
  std::vector<std::uint8_t> resumes(Derniers.size() * largeur);
  for (std::size_t b = 0; largeur > 0 && b < Derniers.size(); ++b)
    std::memcpy(resumes.data() + b * largeur, source(Derniers[b]) + debut, largeur);
  // Blocks with room for the summaries, all current.
  const bool parNumero = largeur > 0 && largeur <= kLargeurParNumero;
  const std::uint32_t pas = PasDesGroupes(Taille, largeur);
  const std::uint32_t groupes = Taille / pas;
  // Bytes are rounded up to whole words: 10 bytes take 3.
  const auto mots = std::uint32_t((std::size_t(parNumero ? Taille : groupes) * largeur + 3) / 4);
  std::vector<std::unique_ptr<std::uint32_t[]>> places;
  places.reserve(Blocs.size());
  for (const TBloc& bloc : Blocs) {
    places.push_back(std::make_unique_for_overwrite<std::uint32_t[]>(std::size_t(Taille) + mots));
    std::copy(bloc.Numeros.get(), bloc.Numeros.get() + bloc.Nombre, places.back().get());
  }
  DebutResume_ = debut;
  Largeur = largeur;
  Resumes = std::move(resumes);
  MotsGroupes = mots;
  ParNumero = parNumero;
  Pas_ = pas;
  NombreGroupes = groupes;
  // The spare block was sized for the old summaries and cannot serve any more.
  Reserve.reset();
  for (std::size_t b = 0; b < Blocs.size(); ++b) {
    TBloc& bloc = Blocs[b];
    bloc.Numeros = std::move(places[b]);
    bloc.Courants = 0;
    for (std::uint32_t p = 0; parNumero && p < bloc.Nombre; ++p)
      std::memcpy(Cles(bloc) + std::size_t(p) * largeur, source(bloc.Numeros[p]) + debut, largeur);
    // Only whole groups have a summary; the numbers after the last whole group have none.
    for (std::uint32_t g = 0; largeur > 0 && !parNumero && (g + 1) * Pas_ <= bloc.Nombre; ++g)
      Renouveler(bloc, g, source(bloc.Numeros[(g + 1) * Pas_ - 1]));
  }
  // The hint still points into the arrays just replaced.
  Repere = {};
}

void TIndexOrdonne::Dernier(std::size_t b, std::uint32_t numero, const TSource& source) noexcept {
  Derniers[b] = numero;
  if (Largeur > 0) std::memcpy(Resumes.data() + b * Largeur, source(numero) + DebutResume_, Largeur);
}

void TIndexOrdonne::NouveauDernier(std::size_t b, std::uint32_t numero, const TSource& source) noexcept {
  Derniers.insert(Derniers.begin() + std::ptrdiff_t(b), numero);
  if (Largeur > 0) {
    Resumes.insert(Resumes.begin() + std::ptrdiff_t(b * Largeur), Largeur, std::uint8_t(0));
    Dernier(b, numero, source);
  }
}

// The upper half of a full block goes to a new block just after it.
void TIndexOrdonne::Couper(std::size_t b, const TSource& source) {
  TBloc& plein = Blocs[b];
  const std::uint32_t moitie = plein.Nombre / 2;
  TBloc suite{std::move(Reserve), plein.Nombre - moitie};
  std::copy(plein.Numeros.get() + moitie, plein.Numeros.get() + plein.Nombre, suite.Numeros.get());
  plein.Nombre = moitie;
  // A cut between two groups keeps the summaries of the groups that move.
  if (ParNumero) {
    std::memcpy(Cles(suite), Cles(plein) + std::size_t(moitie) * Largeur, std::size_t(suite.Nombre) * Largeur);
  } else if (Largeur > 0 && moitie % Pas_ == 0) {
    const std::uint32_t avant = moitie / Pas_;
    // With 512 numbers in groups of 8, 32 groups stay, and bit 32 of the old mask becomes bit 0 of
    // the new block's.
    suite.Courants = plein.Courants >> avant;
    std::memcpy(Groupes(suite), Groupes(plein) + std::size_t(avant) * Largeur,
                std::size_t(NombreGroupes - avant) * Largeur);
  }
  Perimer(plein, moitie / Pas_);
  // The old last number ends the new block, its summary with it.
  const std::uint32_t dernier = Derniers[b];
  Derniers.insert(Derniers.begin() + std::ptrdiff_t(b) + 1, dernier);
  if (Largeur > 0) {
    Resumes.insert(Resumes.begin() + std::ptrdiff_t((b + 1) * Largeur), Largeur, std::uint8_t(0));
    std::memcpy(Resumes.data() + (b + 1) * Largeur, Resumes.data() + b * Largeur, Largeur);
  }
  // The lower half ends on a number that was in the middle, so its summary has to be read from the
  // record.
  Dernier(b, plein.Numeros[moitie - 1], source);
  // Comes last, because plein refers into Blocs and the insertion shifts its elements.
  Blocs.insert(Blocs.begin() + std::ptrdiff_t(b) + 1, std::move(suite));
}

// Block b + 1 joins block b.
void TIndexOrdonne::Fusionner(std::size_t b) noexcept {
  TBloc& gauche = Blocs[b];
  const TBloc& droite = Blocs[b + 1];
  std::copy(droite.Numeros.get(), droite.Numeros.get() + droite.Nombre, gauche.Numeros.get() + gauche.Nombre);
  // Joined after a whole group, the right block's groups keep their summaries.
  if (ParNumero) {
    std::memcpy(Cles(gauche) + std::size_t(gauche.Nombre) * Largeur, Cles(droite),
                std::size_t(droite.Nombre) * Largeur);
  } else if (Largeur > 0 && gauche.Nombre % Pas_ == 0) {
    const std::uint32_t avant = gauche.Nombre / Pas_;
    const std::uint32_t pleins = droite.Nombre / Pas_;
    // Keeps the bits of the right block's whole groups and moves them after the left's. Merged
    // blocks fill at most half a block, so pleins is at most 32 and the shift stays below 64.
    gauche.Courants |= (droite.Courants & ((std::uint64_t(1) << pleins) - 1)) << avant;
    std::memcpy(Groupes(gauche) + std::size_t(avant) * Largeur, Groupes(droite), std::size_t(pleins) * Largeur);
  }
  gauche.Nombre += droite.Nombre;
  Derniers[b] = Derniers[b + 1];
  if (Largeur > 0) std::memcpy(Resumes.data() + b * Largeur, Resumes.data() + (b + 1) * Largeur, Largeur);
  Enlever(b + 1);
}

// Leaves Arbre and the hint outdated: the caller has to run Recompter and reset Repere.
void TIndexOrdonne::Enlever(std::size_t b) noexcept {
  if (!Reserve) Reserve = std::move(Blocs[b].Numeros);
  Blocs.erase(Blocs.begin() + std::ptrdiff_t(b));
  Derniers.erase(Derniers.begin() + std::ptrdiff_t(b));
  Resumes.erase(Resumes.begin() + std::ptrdiff_t(b * Largeur), Resumes.begin() + std::ptrdiff_t((b + 1) * Largeur));
}

void TIndexOrdonne::Inserer(std::uint32_t rang, std::uint32_t numero, const TSource& source) {
  Preparer();
  if (Blocs.empty()) {
    Blocs.push_back(TBloc{std::move(Reserve), 0});
    NouveauDernier(0, numero, source);
    Recompter();
  }
  // No block holds the rank Total, so an append goes straight to the last block: with 700 numbers
  // and 188 in the last block, that block starts at 512.
  TRepere r = rang == Total ? TRepere{Blocs.size() - 1, Total - Blocs.back().Nombre} : Situer(rang);
  std::uint32_t place = rang - r.Debut;
  // Between two blocks, the one before takes the number while it has room.
  if (place == 0 && r.Bloc > 0 && Blocs[r.Bloc - 1].Nombre < Taille) {
    r.Bloc -= 1;
    place = Blocs[r.Bloc].Nombre;
    r.Debut -= place;
  }
  if (Blocs[r.Bloc].Nombre == Taille) {
    // Numbers added in rising order reach the end of a full last block: a new block is opened
    // there, where a cut would leave half-empty blocks behind.
    const bool auBout = r.Bloc + 1 == Blocs.size() && place == Taille;
    const bool auDebut = r.Bloc == 0 && place == 0;
    if (auBout || auDebut) {
      // An order filled from one end keeps its blocks full.
      const std::size_t nouveau = auBout ? r.Bloc + 1 : 0;
      Blocs.insert(Blocs.begin() + std::ptrdiff_t(nouveau), TBloc{std::move(Reserve), 0});
      NouveauDernier(nouveau, numero, source);
      r = {nouveau, auBout ? Total : 0};
      place = 0;
    } else {
      Couper(r.Bloc, source);
      const std::uint32_t moitie = Blocs[r.Bloc].Nombre;
      // With a cut at 256, place 300 becomes place 44 of the new block, while place 256 stays as
      // the end of the lower half, which has room.
      if (place > moitie) {
        r.Bloc += 1;
        r.Debut += moitie;
        place -= moitie;
      }
    }
    Recompter();
  }
  TBloc& bloc = Blocs[r.Bloc];
  std::uint32_t* numeros = bloc.Numeros.get();
  // Copied from the end, because the two ranges overlap.
  std::copy_backward(numeros + place, numeros + bloc.Nombre, numeros + bloc.Nombre + 1);
  numeros[place] = numero;
  bloc.Nombre += 1;
  if (place + 1 == bloc.Nombre) Dernier(r.Bloc, numero, source);
  if (ParNumero) {
    std::uint8_t* resumes = Cles(bloc) + std::size_t(place) * Largeur;
    std::memmove(resumes + Largeur, resumes, std::size_t(bloc.Nombre - 1 - place) * Largeur);
    std::memcpy(resumes, source(numero) + DebutResume_, Largeur);
  } else if (Largeur > 0) {
    // The groups from this place on end on other numbers now, so their summaries no longer count.
    // If the new number itself ends a group, as place 15 does with a step of 8, that one is
    // rewritten at once.
    Perimer(bloc, place / Pas_);
    if ((place + 1) % Pas_ == 0) Renouveler(bloc, place / Pas_, source(numero));
  }
  // Recompter, when it ran, counted the blocks without the new number, so one is added in both
  // cases.
  Compter(r.Bloc, 1);
  Total += 1;
  Marquer(r.Bloc, r.Debut);
}

void TIndexOrdonne::Retirer(std::uint32_t rang, const TSource& source) noexcept {
  const TRepere r = Situer(rang);
  TBloc& bloc = Blocs[r.Bloc];
  std::uint32_t* numeros = bloc.Numeros.get();
  const std::uint32_t place = rang - r.Debut;
  std::copy(numeros + place + 1, numeros + bloc.Nombre, numeros + place);
  bloc.Nombre -= 1;
  if (ParNumero) {
    std::uint8_t* resumes = Cles(bloc) + std::size_t(place) * Largeur;
    std::memmove(resumes, resumes + Largeur, std::size_t(bloc.Nombre - place) * Largeur);
  }
  Perimer(bloc, place / Pas_);
  Total -= 1;
  if (bloc.Nombre == 0) {
    // Its neighbours held more than half a block each: they need no merging.
    Enlever(r.Bloc);
    Recompter();
    Repere = {};
    return;
  }
  // The count is already reduced, so equality means the last number went. The block is not empty
  // here, hence place - 1 exists.
  if (place == bloc.Nombre) Dernier(r.Bloc, numeros[place - 1], source);
  Compter(r.Bloc, -1);
  Marquer(r.Bloc, r.Debut);
  std::size_t b = r.Bloc;
  bool fusion = false;
  // Neighbours merge at half a block or less, which leaves room for insertions before the next
  // cut: with blocks of 512, 100 and 150 merge, 100 and 157 do not. The merged block may then take
  // in its right neighbour too.
  if (b > 0 && Blocs[b - 1].Nombre + Blocs[b].Nombre <= Taille / 2) {
    Fusionner(b - 1);
    b -= 1;
    fusion = true;
  }
  if (b + 1 < Blocs.size() && Blocs[b].Nombre + Blocs[b + 1].Nombre <= Taille / 2) {
    Fusionner(b);
    fusion = true;
  }
  if (fusion) {
    // There are fewer blocks than before, so the tree shrinks without allocating, as noexcept
    // demands.
    Recompter();
    Repere = {};
  }
}

// The spare block and the summary settings stay, ready for a new filling.
void TIndexOrdonne::Vider() noexcept {
  Blocs.clear();
  Derniers.clear();
  Resumes.clear();
  Arbre.clear();
  Total = 0;
  Repere = {};
}

// The numbers must come already in order and from outside this object's blocks, which are freed
// first. Blocks are filled whole except the last: 1200 numbers in blocks of 512 give 512, 512 and
// 176.
void TIndexOrdonne::Remplir(const std::uint32_t* numeros, std::uint32_t nombre, const TSource& source) {
  Vider();
  try {
    const std::size_t blocs = (std::size_t(nombre) + Taille - 1) / Taille;
    Blocs.reserve(blocs);
    Derniers.reserve(blocs);
    Resumes.reserve(blocs * Largeur);
    for (std::uint32_t debut = 0; debut < nombre; debut += Taille) {
      const std::uint32_t compte = std::min(Taille, nombre - debut);
      Blocs.push_back(TBloc{Reserve ? std::move(Reserve) : NouveauBloc(), compte});
      TBloc& bloc = Blocs.back();
      std::copy(numeros + debut, numeros + debut + compte, bloc.Numeros.get());
      NouveauDernier(Blocs.size() - 1, numeros[debut + compte - 1], source);
      for (std::uint32_t p = 0; ParNumero && p < compte; ++p)
        std::memcpy(Cles(bloc) + std::size_t(p) * Largeur, source(bloc.Numeros[p]) + DebutResume_, Largeur);
      for (std::uint32_t g = 0; Largeur > 0 && !ParNumero && (g + 1) * Pas_ <= compte; ++g)
        Renouveler(bloc, g, source(bloc.Numeros[(g + 1) * Pas_ - 1]));
    }
    Total = nombre;
    Recompter();
  } catch (...) {
    // A failure part way leaves an empty order, not a partial one; the former content is gone
    // either way.
    Vider();
    throw;
  }
}

// Checks the rules the other methods keep; without a source, the comparisons of summaries with
// records are skipped.
bool TIndexOrdonne::Verifier(const TSource& source) const {
  const std::size_t n = Blocs.size();
  if (Derniers.size() != n || (Arbre.size() != n + 1 && !(n == 0 && Arbre.empty()))) return false;
  if (Resumes.size() != n * Largeur) return false;
  for (std::size_t b = 0; source && Largeur > 0 && b < n; ++b) {
    if (std::memcmp(Resumes.data() + b * Largeur, source(Derniers[b]) + DebutResume_, Largeur) != 0) return false;
  }
  std::uint32_t somme = 0;
  for (std::size_t b = 0; b < n; ++b) {
    const TBloc& bloc = Blocs[b];
    if (bloc.Nombre < 1 || bloc.Nombre > Taille) return false;
    const std::uint32_t pleins = bloc.Nombre / Pas_;
    // No bit may be set beyond the whole groups. With 64 of them there is none left to test, and a
    // shift by 64 would be undefined.
    if (pleins < 64 && bloc.Courants >> pleins != 0) return false;
    if ((Largeur == 0 || ParNumero) && bloc.Courants != 0) return false;
    for (std::uint32_t p = 0; source && ParNumero && p < bloc.Nombre; ++p) {
      if (std::memcmp(Cles(bloc) + std::size_t(p) * Largeur, source(bloc.Numeros[p]) + DebutResume_, Largeur) != 0)
        return false;
    }
    for (std::uint32_t g = 0; source && g < pleins; ++g) {
      if ((bloc.Courants >> g & 1) && std::memcmp(Groupes(bloc) + std::size_t(g) * Largeur,
                                                  source(bloc.Numeros[(g + 1) * Pas_ - 1]) + DebutResume_,
                                                  Largeur) != 0)
        return false;
    }
    if (b + 1 < n && bloc.Nombre + Blocs[b + 1].Nombre <= Taille / 2) return false;
    if (Derniers[b] != bloc.Numeros[bloc.Nombre - 1]) return false;
    if (Debut(b) != somme) return false;
    somme += bloc.Nombre;
  }
  if (somme != Total || (n > 0 && Debut(n) != Total)) return false;
  if (Repere.Bloc != kAucun) {
    if (Repere.Bloc >= n || Repere.Debut != Debut(Repere.Bloc)) return false;
    const TBloc& bloc = Blocs[Repere.Bloc];
    // The hint carries its own copies of the count and the array pointer, which is why changes to
    // a block mark it again or reset it.
    if (Repere.Nombre != bloc.Nombre || Repere.Numeros != bloc.Numeros.get()) return false;
  } else if (Repere.Nombre != 0) {
    return false;
  }
  return true;
}
