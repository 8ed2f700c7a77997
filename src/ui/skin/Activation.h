#pragma once
// Containers that enable and disable their content themselves. Disabling a
// container that manages it sets every control inside it disabled, through
// plain containers too, and enabling it sets them all enabled again and
// tells the screen (SurActivation). A container inside is set like any
// control, and its content is left to it: it passes the change on only when
// it manages its own.
//
// Qt disables every descendant of a disabled widget whatever the
// containers say; what the transmitter sets is each control's own flag
// (ActifPropre), which decides once the containers above are enabled.
#include <QWidget>

#include <functional>

class TSVTransmetteurActivation;

// A container that passes enabling on to its content.
class ISVTransmetteurActivation {
 public:
  virtual ~ISVTransmetteurActivation() = default;
  virtual TSVTransmetteurActivation* Transmetteur() = 0;
  // Writing Enabled: Qt's own flag, then the transmission when managed.
  virtual void SetEnabled(bool actif) = 0;
};

// The control's own enabled flag (not the state its containers impose).
bool ActifPropre(const QWidget& controle);

class TSVTransmetteurActivation {
 public:
  explicit TSVTransmetteurActivation(QWidget* conteneur) : conteneur_(conteneur) {}
  std::function<void(QWidget& conteneur)> SurActivation;
  void Transmettre(bool actif);
  static void PropagerActivation(QWidget* controle, bool actif);

 private:
  QWidget* conteneur_;
};
