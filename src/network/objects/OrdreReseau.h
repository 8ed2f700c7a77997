#pragma once
// Network orders: objects that one program builds, sends to a peer and has
// run there. The request part goes out, the response part comes back into the
// very order that was sent. Where an order runs is a behaviour's choice: here,
// sent and awaited, posted, or as its interlocutor decides.
//
// Life of an order:
//   1. Built: temporary (the collector frees it unless its owner takes it
//      back), waits for its response unless it is a command, no result yet.
//   2. Run: Resultat holds the outcome of the last run, or the result read
//      from the response; a result is temporary too.
//   3. Read from a stream: built blank by the mode, no interlocutor and no
//      result until set; temporary again.
#include <cstdint>
#include <exception>

#include "kernel/arrays/Arrays.h"
#include "kernel/parameters/Resultat.h"
#include "kernel/parameters/Serializable.h"
#include "kernel/system/GenreProcess.h"
#include "network/objects/FormatSerialisation.h"

class TOrdreReseau;
class TInterlocuteur;

// The interfaces of the behaviours: one operation each, given the order.
// Their operations bear distinct names, since one class (an interlocutor)
// offers several of them.
class IComportementLocal : public virtual IInterface {
 public:
  VR_GUID("{388BA9D1-8568-4F44-BC4B-4B18DEDAA09C}");
  virtual TResultat* ExecuterLocal(TOrdreReseau* ordre) = 0;
};

class IComportementOrdreParDefaut : public virtual IInterface {
 public:
  VR_GUID("{A3C0A9C5-26C8-4DBD-A916-864E1C67A371}");
  virtual TResultat* ExecuterOrdreParDefaut(TOrdreReseau* ordre) = 0;
};

class IComportementEnvoiRequete : public virtual IInterface {
 public:
  VR_GUID("{0AE82C36-8AF5-41E1-84AA-1FBB65383F4D}");
  virtual TResultat* ExecuterEnvoiRequete(TOrdreReseau* ordre) = 0;
};

class IComportementAsynchrone : public virtual IInterface {
 public:
  VR_GUID("{1D9F4BD9-D2A7-47D6-AA38-51750D1E6469}");
  virtual TResultat* ExecuterComportementAsynchrone(TOrdreReseau* ordre) = 0;
};

// The result of an order that ran without error.
class TResultatOKOrdreReseau : public TResultat {
  VR_CLASSE_DECLARER(TResultatOKOrdreReseau, TResultat)
  TResultatOKOrdreReseau() = default;
  explicit TResultatOKOrdreReseau(TVierge v) : TResultat(v) {}
  String GetLibelle() override;
};

class TOrdreReseau : public TSerializable, public IComportementLocal, public IComportementOrdreParDefaut,
                     public IFSModeReponse, public IFSModeRequete {
  VR_CLASSE_DECLARER(TOrdreReseau, TSerializable)
  // Without an interlocutor, the default base interlocutor.
  explicit TOrdreReseau(TInterlocuteur* interlocuteur = nullptr);
  explicit TOrdreReseau(TVierge v) : TSerializable(v) {}

  // The order's action; none when all went well.
  virtual TResultat* Traiter() = 0;
  void EcrireRequete(IFormatter& formatter) override;
  void LireRequete(IFormatter& formatter) override;
  void EcrireReponse(IFormatter& formatter) override;
  void LireReponse(IFormatter& formatter) override;
  // Runs Traiter; none becomes a TResultatOKOrdreReseau. The outcome is kept in Resultat.
  virtual TResultat* ExecuterLocalement();
  // No behaviour: the default one (the interlocutor's choice).
  virtual TResultat* Executer(const TClass* comportement);
  // Run on an order that arrives as an answer while none waits.
  virtual TResultat* TraiterSecondaire() { return nullptr; }
  TResultat* ExecuterParDefaut();

  TResultat* ExecuterLocal(TOrdreReseau*) override { return ExecuterLocalement(); }
  TResultat* ExecuterOrdreParDefaut(TOrdreReseau*) override { return ExecuterParDefaut(); }

  // Parameters of every published property, request only with no sub-format;
  // a descendant calls this first, then changes the directions it needs.
  TListeParametresPublies* CreerParametres() const override;
  TListeParametresPubliesReseau& ParametresReseau();
  // Direction and sub-format of the parameter at a position.
  void DefinirSens(std::int32_t position, std::uint8_t sens, const TClass* sousFormat = nullptr);

  // Written only with a mode: the mode's part.
  void Ecrire(IFormatter& formatter, const TClass* mode) override;
  void Lire(IFormatter& formatter, const TClass* mode) override;

  // Object values checked against their class; EInvalidCast otherwise.
  TErreur* GetParametreErreur(std::int32_t position);
  void SetParametreErreur(std::int32_t position, TErreur* erreur);
  EResultat* GetParametreException(std::int32_t position);
  void SetParametreException(std::int32_t position, EResultat* exception);

  // Replaces the result; the previous one is freed unless it is the same.
  void DefinirResultat(TResultat* resultat);

  bool AttendreReponse = true;
  TResultat* Resultat = nullptr;
  TInterlocuteur* Interlocuteur = nullptr;
};

// An order whose sender does not wait.
class TCommandeReseau : public TOrdreReseau {
  VR_CLASSE_DECLARER(TCommandeReseau, TOrdreReseau)
  explicit TCommandeReseau(TInterlocuteur* interlocuteur = nullptr);
  explicit TCommandeReseau(TVierge v) : TOrdreReseau(v) {}
};

// A command that can be posted.
class TNotificationReseau : public TCommandeReseau, public IComportementAsynchrone {
  VR_CLASSE_DECLARER(TNotificationReseau, TCommandeReseau)
  explicit TNotificationReseau(TInterlocuteur* interlocuteur = nullptr) : TCommandeReseau(interlocuteur) {}
  explicit TNotificationReseau(TVierge v) : TCommandeReseau(v) {}
  // Posted through its interlocutor when that one's default behaviour is
  // asynchronous; otherwise nothing.
  virtual TResultat* ExecuterAsynchrone();
  TResultat* ExecuterComportementAsynchrone(TOrdreReseau*) override { return ExecuterAsynchrone(); }
};

// An order that a client has the data server run for it: it waits for its
// response, and the server admits it as it admits a request (not while the
// server is in exclusive mode). It is registered by name, so that sessions
// tell it and its descendants from the other orders (run here rather than
// relayed to the controller; never run by the controller connection). Each
// concrete request class is registered by its own module, and allowed from
// the peer kinds that may send it.
class TRequeteReseau : public TOrdreReseau {
  VR_CLASSE_DECLARER(TRequeteReseau, TOrdreReseau)
  explicit TRequeteReseau(TInterlocuteur* interlocuteur = nullptr) : TOrdreReseau(interlocuteur) {}
  explicit TRequeteReseau(TVierge v) : TOrdreReseau(v) {}
};

// Whether the class registered under that name is TRequeteReseau or one of
// its descendants; an unknown name is not.
bool EstRequeteReseau(const String& nomClasse);

// The answer that carries back to the sender an exception raised on this
// side while an order was read or run: its error (the exception's class name,
// " : " and its message) and, when the exception can travel, the exception
// itself. Running it, here or as a late answer, raises that error.
class TOrdreDeclencherException : public TCommandeReseau {
  VR_CLASSE_DECLARER(TOrdreDeclencherException, TCommandeReseau)
  explicit TOrdreDeclencherException(const std::exception& exception);
  explicit TOrdreDeclencherException(TVierge v) : TCommandeReseau(v) {}
  // It owns the exception it holds.
  ~TOrdreDeclencherException() override;

  // Both parameters travel in the request and in the response.
  TListeParametresPublies* CreerParametres() const override;
  TErreur* Erreur() { return GetParametreErreur(0); }
  EResultat* ExceptionSerialisable() { return GetParametreException(1); }
  // Raise the error as an EResultat.
  TResultat* Traiter() override;
  TResultat* TraiterSecondaire() override;
  // Published properties and the registration by name; module start.
  static void Declarer();
};

// Record numbers that orders carry.
class TArrayOfNumero : public TArrayOfCardinal {
  VR_CLASSE_DECLARER(TArrayOfNumero, TArrayOfCardinal)
  TArrayOfNumero() : TArrayOfCardinal(32, true, false, false) {}
  explicit TArrayOfNumero(TVierge v) : TArrayOfCardinal(v) {}
};

// Behaviours are used as classes: Executer is class-level, called on a blank
// instance. Never raises: an unsupported combination answers an error.
class TComportementCS : public TObjetInterfacable {
  VR_CLASSE(TComportementCS, TObjetInterfacable)
  TComportementCS() = default;
  virtual TResultat* Executer(TOrdreReseau* ordre, TInterlocuteur* interlocuteur) = 0;
  static TResultat* Executer(const TClass& comportement, TOrdreReseau* ordre, TInterlocuteur* interlocuteur);

 protected:
  // "Le comportement client serveur %s n'est pas implémenté par la classe %s"
  TErreur* NonImplemente(const String& nomClasse) const;
};

class TComportementLocal : public TComportementCS {
  VR_CLASSE(TComportementLocal, TComportementCS)
  TComportementLocal() = default;
  TResultat* Executer(TOrdreReseau* ordre, TInterlocuteur* interlocuteur) override;
};

class TComportementOrdreParDefaut : public TComportementCS {
  VR_CLASSE(TComportementOrdreParDefaut, TComportementCS)
  TComportementOrdreParDefaut() = default;
  TResultat* Executer(TOrdreReseau* ordre, TInterlocuteur* interlocuteur) override;
};

class TComportementEnvoiRequete : public TComportementCS {
  VR_CLASSE(TComportementEnvoiRequete, TComportementCS)
  TComportementEnvoiRequete() = default;
  TResultat* Executer(TOrdreReseau* ordre, TInterlocuteur* interlocuteur) override;
};

class TComportementAsynchrone : public TComportementCS {
  VR_CLASSE(TComportementAsynchrone, TComportementCS)
  TComportementAsynchrone() = default;
  TResultat* Executer(TOrdreReseau* ordre, TInterlocuteur* interlocuteur) override;
};

// The order classes that a peer of a given kind may have built and run here.
// A class is allowed by name, for one kind of peer; an order named in a
// received stream is built only when allowed, so a peer cannot make this
// process build any other registered class.
class TOrdresAutorises : public TClasseFinalisable {
  VR_CLASSE(TOrdresAutorises, TClasseFinalisable)
  static void Autoriser(TypeGenreProcess genre, const TClass& classe);
  static void Retirer(TypeGenreProcess genre, const TClass& classe);
  static bool EstAutorise(TypeGenreProcess genre, const String& nomClasse);
  static void Finaliser();
};

// The receiving side of the order exchange, for a transport that carries
// bytes: reads the request sent by a peer of that kind (refused with
// EClasseInconnue, before anything is built, unless the class is allowed;
// the contents mode refused), runs it here, and when the sender waits writes
// the response to the output. An exception raised while running it, or while
// writing its response, is answered as a TOrdreDeclencherException in place
// of the response. A request that cannot be read raises: there is no order
// to answer. The order read is freed before returning. Answers the class
// name of what was written, empty when nothing was.
String TraiterOrdreRecu(IFormatter& requete, TypeGenreProcess genre, IFormatter* reponse);

// Writes the response part of an order; when that raises, what it wrote is
// dropped and the exception order written instead. Answers the class name
// of what was written.
String EcrireReponseOrdre(TOrdreReseau* ordre, IFormatter& reponse);

// The sending side: reads the response of the order that was sent into that
// very order (its response parameters and its result are replaced) and
// answers its result; an exception order in its place answers its error and
// leaves the order as it was. A response of any other class is refused with
// EClasseInconnue.
TResultat* LireReponseOrdre(TOrdreReseau* ordre, IFormatter& reponse);

void InitialiserOrdreReseau();
