#pragma once
// A piece of data of a network base (a table, the base's parameters) as its
// file sees it: a name in its base, and the three operations through which
// it reads, writes and verifies its part of the file. The data of a base
// derive from it and add their own.
//
// Invariant: while Fichier is set, the data is in that file's list of data;
// freeing either side takes the data out of the other.
#include "kernel/services/ObjetEvent.h"

class IFormatter;
class TErreur;
class TNetBase;
class TNetFichier;

class TCustomNetDonnee : public TObjetEvent {
  VR_CLASSE_DECLARER(TCustomNetDonnee, TObjetEvent)
  TCustomNetDonnee(TNetBase* base, const String& nom) : Nom(nom), Base(base) {}
  // Leaves its file.
  ~TCustomNetDonnee() override;

  // Its part of the file, read from or written to the formatter placed at
  // its start; an error or nothing. A read leaves the formatter right after
  // the part.
  virtual TErreur* Lire(IFormatter& lecteur) = 0;
  virtual TErreur* Ecrire(IFormatter& ecrivain) = 0;
  virtual TErreur* VerifierFichier(IFormatter& lecteur) = 0;

  String Nom;
  TNetBase* Base = nullptr;
  TNetFichier* Fichier = nullptr;
};
