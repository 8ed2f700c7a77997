#pragma once
// One document file of the application: its name, its folder and its
// loaded, modified and active flags, each change announced by its event,
// only when the value really changes. The folder is kept without a final
// separator, except the root "/".
#include <QObject>

#include <functional>

#include "platform/rtl/Chaine.h"

class TFichier : public QObject {
 public:
  explicit TFichier(QObject* proprietaire = nullptr) : QObject(proprietaire) {}
  ~TFichier() override;

  const String& NomFichier() const { return nomFichier_; }
  void SetNomFichier(const String& v);
  const String& Repertoire() const { return repertoire_; }
  void SetRepertoire(const String& v);
  bool Charge() const { return charge_; }
  // Unloading fires OnCharge, then clears Modifie (which fires OnModifie
  // when it was set).
  void SetCharge(bool v);
  bool Modifie() const { return modifie_; }
  void SetModifie(bool v);
  bool Active() const { return active_; }
  void SetActive(bool v);
  bool Consulte = false;

  std::function<void(TFichier&)> OnCharge, OnModifie, OnNomFichier;
  // The activation event: the component and the new state (0 or 1).
  std::function<void(TFichier&, int)> OnActivation;

  // The folder as stored: an empty text and the root stay; a text ending
  // with "/" loses that one final character.
  static String NormaliserRepertoire(const String& repertoire);

 private:
  String nomFichier_;
  String repertoire_;
  bool repertoirePropre_ = false;  // false: the shared "no folder"
  bool charge_ = false, modifie_ = false, active_ = false;
};
