#pragma once
// The form-level key routine, which runs before the focused control sees a
// key: the form's key preview first, then Enter to the default button,
// Escape to the cancel button, and accelerators ("&" in a control's text):
// Alt+letter always, the plain letter when the focused control takes no
// characters. Which keys a control wants (arrows, Tab, characters) is asked
// of our controls through IControleClavier; Qt's own controls that take text
// want characters.
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAbstractButton;
class QKeyEvent;
class QWidget;

class IControleClavier {
 public:
  virtual ~IControleClavier() = default;
  virtual bool VeutFleches() const { return false; }
  virtual bool VeutTabulation() const { return false; }
  virtual bool VeutCaracteres() const { return false; }
  // A control of ours that is no Qt button and has an accelerator in its
  // caption: the text that holds it, and what the accelerator does.
  virtual QString TexteAccelerateur() const { return {}; }
  virtual void ActiverAccelerateur() {}
};

// The accelerator of a text: the character after a single "&", upper-cased.
QChar LettreAccelerateur(const QString& texte);

class TClavierForme : public QObject {
 public:
  // Watches the form's keys for its life.
  explicit TClavierForme(QWidget& forme);

  // The form's key preview: true when it took the key.
  std::function<bool(QKeyEvent& touche)> SurTouche;
  QPointer<QAbstractButton> BoutonParDefaut;
  QPointer<QAbstractButton> BoutonAnnuler;

  static bool VeutCaracteres(const QWidget* controle);

 protected:
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  bool Traiter(QKeyEvent& touche);
  bool Accelerateur(QChar lettre);
  QAbstractButton* BoutonAccelere(QChar lettre) const;
  QWidget& forme_;
};
