/*
 * Moves bytes between callers and memory, files or another stream, each stream keeping its own
 * position, which Read and Write advance by the count moved. Read and Write may answer short;
 * ReadBuffer, WriteBuffer and CopyFrom are built on them and turn a short count into an exception.
 * The windowed stream serves small reads from a buffer over its source until a write or a growth
 * loads the rest into a TFluxMemoireLu, which then answers in its place for good. The file stream
 * passes its position to the system with each transfer, and its constructor settles the sharing
 * lock before any byte moves.
 */
#include "platform/rtl/Flux.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/rtl/Exceptions.h"

namespace {

// The place a seek in memory gives: a place before the start is the start.
std::int64_t PositionApres(std::int64_t position, std::int64_t taille, std::int64_t decalage, TSeekOrigin origine) {
  // The result has no upper bound: a place past the end is kept, and the next write decides what
  // fills the gap. With a size of 10, soEnd and -3 give 7, while soEnd and -20 give -10, brought
  // back to 0.
  switch (origine) {
    case TSeekOrigin::soBeginning: position = decalage; break;
    case TSeekOrigin::soCurrent: position += decalage; break;
    case TSeekOrigin::soEnd: position = taille + decalage; break;
  }
  return std::max<std::int64_t>(position, 0);
}

}  // namespace

void TStream::ReadBuffer(void* destination, std::int64_t n) {
  auto* d = static_cast<std::uint8_t*>(destination);
  while (n > 0) {
    // Read counts in 32 bits, so a long transfer goes in pieces of at most 1 GiB: 2.5 GiB takes
    // two full pieces and one of half a GiB. If a piece comes short, the pieces before it are
    // already in the destination and the position has moved past them.
    auto morceau = std::int32_t(std::min<std::int64_t>(n, 1 << 30));
    if (Read(d, morceau) != morceau) throw EReadError("Erreur de lecture du flux");
    d += morceau;
    n -= morceau;
  }
}

void TStream::WriteBuffer(const void* source, std::int64_t n) {
  auto* s = static_cast<const std::uint8_t*>(source);
  while (n > 0) {
    auto morceau = std::int32_t(std::min<std::int64_t>(n, 1 << 30));
    // Pieces written before the failure stay written: nothing is rolled back.
    if (Write(s, morceau) != morceau) throw EWriteError("Erreur d'écriture du flux"_cp);
    s += morceau;
    n -= morceau;
  }
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t n) {
  // Zero stands for the whole source, which is rewound first; with any other count the copy starts
  // at the source's current position. The answer is the resolved count, so an empty source gives
  // 0.
  if (n == 0) {
    source.SetPosition(0);
    n = source.Size();
  }
  // The buffer is the smaller of the count and 64 KiB: 100000 bytes go as 65536, then 34464.
  std::vector<std::uint8_t> tampon(std::size_t(std::min<std::int64_t>(n, 1 << 16)));
  std::int64_t reste = n;
  while (reste > 0) {
    auto morceau = std::int32_t(std::min<std::int64_t>(reste, std::int64_t(tampon.size())));
    source.ReadBuffer(tampon.data(), morceau);
    WriteBuffer(tampon.data(), morceau);
    reste -= morceau;
  }
  return n;
}

std::int32_t TMemoryStream::Read(void* destination, std::int32_t n) {
  // A seek may have left the position past the end; without this test the difference below would
  // be negative and become a huge size in memcpy.
  if (n <= 0 || position_ >= Size()) return 0;
  auto lus = std::int32_t(std::min<std::int64_t>(n, Size() - position_));
  std::memcpy(destination, octets_.data() + position_, std::size_t(lus));
  position_ += lus;
  return lus;
}

std::int32_t TMemoryStream::Write(const void* source, std::int32_t n) {
  if (n <= 0) return 0;
  auto fin = position_ + n;
  // The vector only grows here: a write inside the content overwrites and keeps what follows.
  // After a seek past the end, resize fills the gap with zeros.
  if (fin > Size()) octets_.resize(std::size_t(fin));
  std::memcpy(octets_.data() + position_, source, std::size_t(n));
  position_ = fin;
  return n;
}

std::int64_t TMemoryStream::Seek(std::int64_t decalage, TSeekOrigin origine) {
  return position_ = PositionApres(position_, Size(), decalage, origine);
}

void TMemoryStream::SetSize(std::int64_t taille) {
  octets_.resize(std::size_t(std::max<std::int64_t>(taille, 0)));
  // A shrink pulls the position back to the new end, so that a later write appends there and
  // leaves no gap.
  if (position_ > Size()) position_ = Size();
}

void TMemoryStream::LoadFromFile(const String& nomFichier) {
  // The deny-write mode takes a shared lock for as long as f lives, and refuses the load with
  // EFOpenError if another opening holds the file exclusively.
  TFileStream f(nomFichier, fmOpenRead | fmShareDenyWrite);
  octets_.resize(std::size_t(f.Size()));
  f.ReadBuffer(octets_.data(), f.Size());
  position_ = 0;
}

void TMemoryStream::SaveToFile(const String& nomFichier) const {
  // The whole content is written whatever the stream's position, which does not move. An existing
  // file is emptied at the opening, before the first byte is written.
  TFileStream f(nomFichier, fmCreate);
  f.WriteBuffer(octets_.data(), std::int64_t(octets_.size()));
}

std::int64_t TFluxMemoireLu::Charger(TStream& source, std::int64_t taille) {
  // The size goes to zero before Reserver, so that a larger allocation does not copy the old
  // content, which is about to be replaced. An allocation that is already large enough is used
  // again.
  taille_ = position_ = 0;
  Reserver(std::max<std::int64_t>(taille, 0));
  while (taille_ < taille) {
    const auto morceau = std::int32_t(std::min<std::int64_t>(taille - taille_, 1 << 30));
    const std::int32_t n = source.Read(octets_.get() + taille_, morceau);
    if (n <= 0) break;
    taille_ += n;
    // A short count is taken as the end of the source, without asking again. Only the bytes
    // received count in taille_, so the uninitialised rest of the allocation is out of reach of
    // Read.
    if (n < morceau) break;
  }
  return taille_;
}

void TFluxMemoireLu::Reserver(std::int64_t taille) {
  if (taille <= capacite_) return;
  // new[] of bytes leaves them as they are: nothing is written before the
  // read or the caller does.
  std::unique_ptr<std::uint8_t[]> octets(new std::uint8_t[std::size_t(taille)]);
  // Only the first taille_ bytes carry content; those between taille_ and capacite_ are
  // indeterminate, and whoever raises taille_ must fill them first.
  if (taille_ > 0) std::memcpy(octets.get(), octets_.get(), std::size_t(taille_));
  octets_ = std::move(octets);
  capacite_ = taille;
}

std::int32_t TFluxMemoireLu::Read(void* destination, std::int32_t n) {
  if (n <= 0 || position_ >= taille_) return 0;
  const auto lus = std::int32_t(std::min<std::int64_t>(n, taille_ - position_));
  std::memcpy(destination, octets_.get() + position_, std::size_t(lus));
  position_ += lus;
  return lus;
}

std::int32_t TFluxMemoireLu::Write(const void* source, std::int32_t n) {
  if (n <= 0) return 0;
  const std::int64_t fin = position_ + n;
  if (fin > taille_) {
    // Capacity doubles while small, then grows by about 1 MiB beyond the need, and is never less
    // than the need. From a capacity of 100, a write ending at 101 reserves 200; from 10 MiB, one
    // ending a byte further reserves 11 MiB and one byte.
    Reserver(std::max(fin, std::min<std::int64_t>(2 * capacite_, fin + (1 << 20))));
    // A gap left by a seek past the end reads as zeros.
    if (position_ > taille_) std::memset(octets_.get() + taille_, 0, std::size_t(position_ - taille_));
    taille_ = fin;
  }
  std::memcpy(octets_.get() + position_, source, std::size_t(n));
  position_ = fin;
  return n;
}

std::int64_t TFluxMemoireLu::Seek(std::int64_t decalage, TSeekOrigin origine) {
  return position_ = PositionApres(position_, taille_, decalage, origine);
}

void TFluxMemoireLu::SetSize(std::int64_t taille) {
  taille = std::max<std::int64_t>(taille, 0);
  if (taille > taille_) {
    Reserver(taille);
    // The bytes are cleared even when the capacity already sufficed, since an earlier shrink
    // leaves its old content in the allocation.
    std::memset(octets_.get() + taille_, 0, std::size_t(taille - taille_));
  }
  taille_ = taille;
  if (position_ > taille_) position_ = taille_;
}

// The source is held by reference and must outlive this stream. The size is computed from
// debutSource_, so that member has to stay declared before taille_ in the class.
TFluxFenetre::TFluxFenetre(TStream& source, std::int64_t taille, std::int32_t tailleFenetre)
    : source_(source),
      debutSource_(source.Position()),
      // What the source holds from there, at most: an image would be no longer.
      taille_(std::clamp<std::int64_t>(source.Size() - debutSource_, 0, std::max<std::int64_t>(taille, 0))),
      tailleFenetre_(std::max(tailleFenetre, 1)) {}

std::int32_t TFluxFenetre::LireSource(std::int64_t position, std::uint8_t* destination, std::int32_t voulus) {
  // The source is placed again for each read, as its own position may have moved since the last
  // one.
  source_.SetPosition(debutSource_ + position);
  std::int32_t lus = 0;
  while (lus < voulus) {
    const std::int32_t n = source_.Read(destination + lus, voulus - lus);
    if (n <= 0) break;
    lus += n;
  }
  // The source ended before its announced size: it is as long as it was.
  if (lus < voulus) taille_ = position + lus;
  return lus;
}

bool TFluxFenetre::Remplir(std::int64_t position) {
  const auto voulus = std::int32_t(std::min<std::int64_t>(tailleFenetre_, taille_ - position));
  // The window never reaches past taille_, so at or after the end there is nothing to fill and the
  // answer is false.
  if (voulus <= 0) return false;
  // A small file takes no more than its size.
  if (!fenetre_) fenetre_.reset(new std::uint8_t[std::size_t(std::min<std::int64_t>(tailleFenetre_, taille_))]);
  debutFenetre_ = position;
  octetsFenetre_ = LireSource(position, fenetre_.get(), voulus);
  return octetsFenetre_ > 0;
}

std::int32_t TFluxFenetre::Read(void* destination, std::int32_t n) {
  if (image_) return image_->Read(destination, n);
  auto* d = static_cast<std::uint8_t*>(destination);
  std::int32_t lus = 0;
  while (lus < n && position_ < taille_) {
    const std::int64_t dans = position_ - debutFenetre_;
    // With the usual 65536-byte window, a read of 40000 bytes outside it bypasses the buffer, and
    // one of 100 bytes fills it first. Bytes already in the window are served from it before this
    // test sees the remainder.
    if ((dans < 0 || dans >= octetsFenetre_) && n - lus >= tailleFenetre_ / 2) {
      // Half a window or more goes straight where it is asked, copied once.
      const auto voulus = std::int32_t(std::min<std::int64_t>(n - lus, taille_ - position_));
      const std::int32_t k = LireSource(position_, d + lus, voulus);
      lus += k;
      position_ += k;
      if (k < voulus) break;
      continue;
    }
    if (dans < 0 || dans >= octetsFenetre_) {
      if (!Remplir(position_)) break;
      // Back to the top with the window now starting at position_, so that the copy below finds
      // its bytes.
      continue;
    }
    const auto morceau = std::int32_t(std::min<std::int64_t>(n - lus, octetsFenetre_ - dans));
    std::memcpy(d + lus, fenetre_.get() + dans, std::size_t(morceau));
    lus += morceau;
    position_ += morceau;
  }
  return lus;
}

TFluxMemoireLu& TFluxFenetre::Image() {
  if (!image_) {
    auto image = std::make_unique<TFluxMemoireLu>();
    source_.SetPosition(debutSource_);
    image->Charger(source_, taille_);
    // The position is carried over before image_ is set, since from then on Read, Seek and Size
    // answer from the image and position_ is no longer consulted.
    image->SetPosition(position_);
    image_ = std::move(image);
    fenetre_.reset();
    octetsFenetre_ = 0;
  }
  return *image_;
}

std::int32_t TFluxFenetre::Write(const void* source, std::int32_t n) {
  if (n <= 0) return 0;
  return Image().Write(source, n);
}

std::int64_t TFluxFenetre::Seek(std::int64_t decalage, TSeekOrigin origine) {
  if (image_) return image_->Seek(decalage, origine);
  return position_ = PositionApres(position_, taille_, decalage, origine);
}

void TFluxFenetre::SetSize(std::int64_t taille) {
  if (!image_ && taille >= 0 && taille <= taille_) {
    // Cut short: nothing to write, the window keeps serving what remains.
    taille_ = taille;
    if (position_ > taille_) position_ = taille_;
    // The copy in Read is bounded by the window's count, not by taille_, so bytes cut off must
    // leave the window too. For a window of 50 bytes from 100, a cut to 120 leaves 20 and a cut to
    // 80 leaves none.
    if (debutFenetre_ + octetsFenetre_ > taille_)
      octetsFenetre_ = std::int32_t(std::max<std::int64_t>(taille_ - debutFenetre_, 0));
    return;
  }
  Image().SetSize(taille);
}

TFileStream::TFileStream(const String& nomFichier, std::uint16_t mode) : nom_(nomFichier) {
  String chemin = Cp1252VersUtf8(nomFichier);
  // All eight high bits set mean creation, whatever the low bits say; this path returns without
  // taking a lock.
  if (mode == fmCreate || (mode & 0xFF00) == 0xFF00) {
    fd_ = ::open(chemin.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0)
      throw EFCreateError("Impossible de créer le fichier \""_cp + nomFichier + "\". " + std::strerror(errno));
    return;
  }
  // The access value 3, which no constant names, opens for reading.
  int acces = (mode & 3) == fmOpenWrite ? O_WRONLY : (mode & 3) == fmOpenReadWrite ? O_RDWR : O_RDONLY;
  // Exclusive and deny-write sharing become advisory locks between our own processes.
  const int partage = mode & 0xF0;
  const bool verrouille = partage == fmShareExclusive || partage == fmShareDenyWrite;
  for (int essai = 1;; ++essai) {
    fd_ = ::open(chemin.c_str(), acces | O_CLOEXEC);
    if (fd_ < 0)
      throw EFOpenError("Impossible d'ouvrir le fichier \"" + nomFichier + "\". " + std::strerror(errno));
    if (!verrouille) return;
    if (EntreOuvertureEtVerrou) EntreOuvertureEtVerrou(nomFichier);
    // LOCK_NB makes a held lock fail at once instead of waiting for its owner.
    int verrou = (partage == fmShareExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    if (::flock(fd_, verrou) != 0) {
      ::close(fd_);
      // The descriptor is closed by hand before each throw, because the destructor does not run
      // for an object whose constructor throws.
      fd_ = -1;
      throw EFOpenError("Impossible d'ouvrir le fichier \"" + nomFichier + "\". Le fichier est utilisé."_cp);
    }
    // A save of another program renames its new file over the name and then
    // lets go of the old one: a lock taken on the old file after that guards
    // nothing, since the next opening finds the new file, unlocked.
    struct stat ouvert {}, nomme {};
    // Same device and same inode mean that the name still designates the file just locked. A
    // failed stat, as when the name is gone, counts as a mismatch and leads to another try.
    if (::fstat(fd_, &ouvert) == 0 && ::stat(chemin.c_str(), &nomme) == 0 && ouvert.st_dev == nomme.st_dev &&
        ouvert.st_ino == nomme.st_ino)
      return;
    ::close(fd_);
    fd_ = -1;
    if (essai >= kEssaisVerrou)
      throw EFOpenError("Impossible d'ouvrir le fichier \"" + nomFichier +
                        "\". Le fichier est remplacé pendant son ouverture."_cp);
  }
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

// The stream keeps its position itself and reads and writes at it: a seek
// costs no system call (a record rewritten in place is a seek and a write,
// twice, for every change a client makes).
std::int32_t TFileStream::Read(void* destination, std::int32_t n) {
  std::int32_t total = 0;
  auto* d = static_cast<char*>(destination);
  while (total < n) {
    // A partial read goes on from where it stopped: at position 100, with 4 of 10 bytes received,
    // the next call asks for 6 at 104. An interrupted call is repeated; the end of the file or
    // another error ends the loop with a short count.
    auto lus = ::pread(fd_, d + total, std::size_t(n - total), off_t(position_ + total));
    if (lus < 0 && errno == EINTR) continue;
    if (lus <= 0) break;
    total += std::int32_t(lus);
  }
  position_ += total;
  return total;
}

std::int32_t TFileStream::Write(const void* source, std::int32_t n) {
  std::int32_t total = 0;
  auto* s = static_cast<const char*>(source);
  while (total < n) {
    auto ecrits = ::pwrite(fd_, s + total, std::size_t(n - total), off_t(position_ + total));
    if (ecrits < 0 && errno == EINTR) continue;
    if (ecrits <= 0) break;
    total += std::int32_t(ecrits);
  }
  // The position advances by what was really written, even when an error cut the write short.
  position_ += total;
  return total;
}

std::int64_t TFileStream::Seek(std::int64_t decalage, TSeekOrigin origine) {
  const std::int64_t depart =
      origine == TSeekOrigin::soBeginning ? 0 : origine == TSeekOrigin::soCurrent ? position_ : Size();
  // A place before the start is refused, the position staying where it was.
  if (depart + decalage >= 0) position_ = depart + decalage;
  return position_;
}

std::int64_t TFileStream::Size() const {
  struct stat st {};
  // Asked of the system each time, so growth through another descriptor shows; a failed query
  // answers 0.
  return ::fstat(fd_, &st) == 0 ? std::int64_t(st.st_size) : 0;
}

void TFileStream::SetSize(std::int64_t taille) {
  // The position is left alone, even past a new, smaller end, where Read then answers 0. Bytes
  // added by a growth read as zeros.
  if (::ftruncate(fd_, taille) != 0) throw EWriteError("Erreur d'écriture du flux"_cp);
}

void TFileStream::Synchroniser() {
  if (::fsync(fd_) != 0) throw EWriteError("Erreur d'écriture du flux"_cp);
}

bool FileExists(const String& nomFichier) {
  struct stat st {};
  // A directory or a device answers false, as does a name that cannot be examined; a symbolic link
  // is followed to its target.
  return ::stat(Cp1252VersUtf8(nomFichier).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
