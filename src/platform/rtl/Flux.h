#pragma once
// Seekable byte streams of the run-time library kind: the memory stream and the
// file stream that formatters read and write.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/Chaine.h"

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;
  // Answer the count moved; a short count is not an error at this level.
  virtual std::int32_t Read(void* destination, std::int32_t n) = 0;
  virtual std::int32_t Write(const void* source, std::int32_t n) = 0;
  virtual std::int64_t Seek(std::int64_t decalage, TSeekOrigin origine) = 0;
  virtual std::int64_t Size() const = 0;
  virtual void SetSize(std::int64_t taille) = 0;

  std::int64_t Position() const { return const_cast<TStream*>(this)->Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(std::int64_t p) { Seek(p, TSeekOrigin::soBeginning); }
  std::int64_t Restant() const { return Size() - Position(); }

  // Whole transfers: raise EReadError ("Erreur de lecture du flux") or
  // EWriteError when fewer bytes move.
  void ReadBuffer(void* destination, std::int64_t n);
  void WriteBuffer(const void* source, std::int64_t n);
  // Copies n bytes from source (its whole content, from its start, when n is 0).
  std::int64_t CopyFrom(TStream& source, std::int64_t n);
};

class TMemoryStream : public TStream {
 public:
  std::int32_t Read(void* destination, std::int32_t n) override;
  std::int32_t Write(const void* source, std::int32_t n) override;
  std::int64_t Seek(std::int64_t decalage, TSeekOrigin origine) override;
  std::int64_t Size() const override { return std::int64_t(octets_.size()); }
  void SetSize(std::int64_t taille) override;

  std::uint8_t* Memory() { return octets_.data(); }
  const std::vector<std::uint8_t>& Octets() const { return octets_; }
  void Clear() { octets_.clear(); position_ = 0; }
  void LoadFromFile(const String& nomFichier);
  void SaveToFile(const String& nomFichier) const;

 private:
  std::vector<std::uint8_t> octets_;
  std::int64_t position_ = 0;
};

// A memory stream filled from another stream at once, for a file read
// whole before it is decoded: its bytes go straight into their place, never
// filled with zeros first (a pass over every byte, and a page fault on each
// page before the read faults it again). Past its content it behaves as the
// memory stream: growth by SetSize or by a write beyond the end reads as
// zeros.
class TFluxMemoireLu : public TStream {
 public:
  // The stream's bytes from its position on, `taille` at most; answers the
  // count read, the stream then holding exactly those.
  std::int64_t Charger(TStream& source, std::int64_t taille);

  std::int32_t Read(void* destination, std::int32_t n) override;
  std::int32_t Write(const void* source, std::int32_t n) override;
  std::int64_t Seek(std::int64_t decalage, TSeekOrigin origine) override;
  std::int64_t Size() const override { return taille_; }
  void SetSize(std::int64_t taille) override;

 private:
  void Reserver(std::int64_t taille);

  std::unique_ptr<std::uint8_t[]> octets_;
  std::int64_t taille_ = 0;
  std::int64_t capacite_ = 0;
  std::int64_t position_ = 0;
};

// A stream that reads another through a window of its bytes, for a file
// decoded front to back: one read of the source per window rather than one
// per record, and one window of memory rather than the file's size (memory
// the size of the file is taken from the system and faulted in page by page
// for each file, and adds the file's size to the peak of an open); a read of
// half a window or more goes straight to its destination. It reads
// as a TFluxMemoireLu loaded with the same `taille` bytes of the source, from
// its position at construction, would: the source stays open and unchanged
// meanwhile, and a short source gives what it has, no byte invented. A write
// or a growth turns it into that image (the source read whole then), so
// that what is written reads back as from the image.
class TFluxFenetre : public TStream {
 public:
  static constexpr std::int32_t kTailleFenetre = 1 << 16;

  TFluxFenetre(TStream& source, std::int64_t taille, std::int32_t tailleFenetre = kTailleFenetre);

  std::int32_t Read(void* destination, std::int32_t n) override;
  std::int32_t Write(const void* source, std::int32_t n) override;
  std::int64_t Seek(std::int64_t decalage, TSeekOrigin origine) override;
  std::int64_t Size() const override { return image_ ? image_->Size() : taille_; }
  void SetSize(std::int64_t taille) override;

 private:
  // The source's bytes from `position` read into the window; false at its end.
  bool Remplir(std::int64_t position);
  // Up to `voulus` bytes of the source from `position`; answers the count.
  std::int32_t LireSource(std::int64_t position, std::uint8_t* destination, std::int32_t voulus);
  TFluxMemoireLu& Image();

  TStream& source_;
  std::int64_t debutSource_;
  std::int64_t taille_;
  std::int64_t position_ = 0;
  std::int32_t tailleFenetre_;
  std::unique_ptr<std::uint8_t[]> fenetre_;
  std::int64_t debutFenetre_ = 0;
  std::int32_t octetsFenetre_ = 0;
  std::unique_ptr<TFluxMemoireLu> image_;
};

// Open modes: access in the low bits, sharing in the next four; fmCreate makes
// or empties the file.
inline constexpr std::uint16_t fmOpenRead = 0x0000;
inline constexpr std::uint16_t fmOpenWrite = 0x0001;
inline constexpr std::uint16_t fmOpenReadWrite = 0x0002;
inline constexpr std::uint16_t fmShareExclusive = 0x0010;
inline constexpr std::uint16_t fmShareDenyWrite = 0x0020;
inline constexpr std::uint16_t fmShareDenyNone = 0x0040;
inline constexpr std::uint16_t fmCreate = 0xFF00;

// File names are 1252 text, handed to the system as UTF-8.
class TFileStream : public TStream {
 public:
  // An exclusive or deny-write opening holds an advisory lock on the file
  // that the name designates once the lock is taken: a file renamed over
  // the name between the opening and the lock is opened again, at most
  // kEssaisVerrou times in all (EFOpenError after that).
  TFileStream(const String& nomFichier, std::uint16_t mode);

  static constexpr int kEssaisVerrou = 8;
  // Runs between the opening and the lock, where another program's rename
  // can land; for the tests that put one there.
  static inline void (*EntreOuvertureEtVerrou)(const String& nomFichier) = nullptr;

  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  std::int32_t Read(void* destination, std::int32_t n) override;
  std::int32_t Write(const void* source, std::int32_t n) override;
  std::int64_t Seek(std::int64_t decalage, TSeekOrigin origine) override;
  std::int64_t Size() const override;
  void SetSize(std::int64_t taille) override;
  const String& FileName() const { return nom_; }
  // The open descriptor, for a caller that must keep the file's lock past
  // this stream (a second descriptor of the same opening holds it too).
  // For locks, syncs and reads at an offset: the stream's position is its own.
  int Descripteur() const { return fd_; }
  // Pushes the written bytes to the disk.
  void Synchroniser();

 private:
  String nom_;
  std::int64_t position_ = 0;
  int fd_ = -1;
};

bool FileExists(const String& nomFichier);
