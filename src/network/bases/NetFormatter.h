#pragma once
// Base-file formatters: a binary formatter over the stream of an open base
// file that knows the layout of one kind of file (a header, data blocks,
// command blocks). The classes register at start-up in one process-wide
// list; the file asks it, for each read, verification or write, for the
// first class that accepts the file. The order of registration is therefore
// the order of preference: a class tests the file's first 16-bit word, its
// extension, or what the file is (the base's control file or not).
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/objects/ClasseFinalisable.h"
#include "kernel/objects/Formatter.h"
#include "network/bases/InterfacesFichier.h"

class TOrdreReseau;

// The block operations of a base-file formatter. The typed reads and writes
// are asked of the same object through IFormatter.
class INetFormatter : public virtual IInterface {
 public:
  VR_GUID("{C7CE68D5-9BC1-43B9-AD49-890A4CF81D71}");
  virtual TErreur* LireEnteteFichier() = 0;
  virtual bool DonneeSuivante() = 0;
  virtual TErreur* LireDonnee(TCustomNetDonnee*& donnee) = 0;
  virtual bool CommandeSuivante() = 0;
  virtual TErreur* LireCommande(TOrdreReseau*& commande) = 0;
  virtual TErreur* EcrireEnteteFichier() = 0;
  virtual TErreur* EcrireDonnee(TCustomNetDonnee* donnee) = 0;
  virtual TErreur* EcrireCommande(TOrdreReseau* ordre) = 0;
};

class TNetFormatter;

// A formatter class with its class-level tests and its constructor.
struct TClasseNetFormatter {
  const TClass& (*Classe)();
  bool (*AccepteLecture)(std::int16_t premierMot, const String& extension);
  bool (*AccepteEcriture)(INetFichier& fichier);
  TNetFormatter* (*Create)(INetFichier& fichier);

  template <class F>
  static const TClasseNetFormatter& De() {
    static const TClasseNetFormatter classe{&F::Classe, &F::AccepteLecture, &F::AccepteEcriture,
                                            [](INetFichier& fichier) -> TNetFormatter* { return Creer<F>(fichier); }};
    return classe;
  }
};

// Accepts nothing and does nothing: a class overrides only what its file holds.
class TNetFormatter : public TBinaryFormatter, public INetFormatter {
  VR_CLASSE_DECLARER(TNetFormatter, TBinaryFormatter)
  // Over the stream of the file's open network file, which it does not own;
  // only made while the file is open.
  explicit TNetFormatter(INetFichier& fichier);

  static bool AccepteLecture(std::int16_t, const String&) { return false; }
  static bool AccepteEcriture(INetFichier&) { return false; }

  TErreur* LireEnteteFichier() override { return nullptr; }
  bool DonneeSuivante() override { return false; }
  TErreur* LireDonnee(TCustomNetDonnee*& donnee) override {
    donnee = nullptr;
    return nullptr;
  }
  bool CommandeSuivante() override { return false; }
  TErreur* LireCommande(TOrdreReseau*& commande) override {
    commande = nullptr;
    return nullptr;
  }
  TErreur* EcrireEnteteFichier() override { return nullptr; }
  TErreur* EcrireDonnee(TCustomNetDonnee*) override { return nullptr; }
  TErreur* EcrireCommande(TOrdreReseau*) override { return nullptr; }

  INetFichier& Fichier() { return fichier_; }

  // Appends the class to the list; each formatter module calls it once.
  template <class F>
  static void EnregistrerClasse() { EnregistrerClasse(TClasseNetFormatter::De<F>()); }
  static void EnregistrerClasse(const TClasseNetFormatter& classe);
  // The first class of the list that accepts to read the file (its first
  // word, 0 for a stream of less than 2 bytes, and its extension), or none.
  // The file must be open; its position is the same afterwards.
  static const TClasseNetFormatter* ClasseLecture(INetFichier& fichier);
  // The first class that accepts to write the file, or none.
  static const TClasseNetFormatter* ClasseEcriture(INetFichier& fichier);

 private:
  INetFichier& fichier_;
};

// The process-wide list of formatter classes, in registration order, made by
// the first registration and freed at program end.
class TGestionnaireListeClasses : public TClasseFinalisable {
  VR_CLASSE(TGestionnaireListeClasses, TClasseFinalisable)
  static void Ajouter(const TClasseNetFormatter& classe);
  // Takes a class out again, for a module that is finalised before the list.
  static void Retirer(const TClasseNetFormatter& classe);
  static std::int32_t Nombre();
  // 0-based; none past the end.
  static const TClasseNetFormatter* Classe(std::int32_t i);
  static void Finaliser();
};

// A table file: one table and nothing else, in its own fixed-record form,
// which begins with its empty record 0, all bytes 0xFF (first word -1). It
// writes every file that is not a control file.
class TNetOldXiFormatter : public TNetFormatter {
  VR_CLASSE_DECLARER(TNetOldXiFormatter, TNetFormatter)
  using TNetFormatter::TNetFormatter;

  static bool AccepteLecture(std::int16_t premierMot, const String& extension);
  static bool AccepteEcriture(INetFichier& fichier);

  TErreur* LireEnteteFichier() override;
  // True once after the header.
  bool DonneeSuivante() override;
  // The file's first data reads the rest of the stream; none without data.
  TErreur* LireDonnee(TCustomNetDonnee*& donnee) override;
  TErreur* EcrireDonnee(TCustomNetDonnee* donnee) override;

 private:
  std::int32_t demandes_ = 0;
};

void InitialiserNetFormatter();
