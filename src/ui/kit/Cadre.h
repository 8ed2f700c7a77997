#pragma once
// The base of every frame of the screens. A frame class has a builder that
// places its components (the screens are built in code); creating a frame
// of a class without one raises the missing-resource error naming the
// class. TSVFrame itself has none and is 320 x 240 with no children.
#include <QWidget>

#include <functional>

#include "platform/rtl/Chaine.h"
#include "platform/rtl/Exceptions.h"

class EResNotFound : public Exception {
 public:
  using Exception::Exception;
};

class TSVCustomFrame;
using TConstructeurCadre = std::function<void(TSVCustomFrame& cadre)>;
// Registers the builder of a frame class, by the class's name.
void EnregistrerConstructeurCadre(const String& classe, TConstructeurCadre constructeur);
void RetirerConstructeurCadre(const String& classe);

class TSVCustomFrame : public QWidget {
 public:
  // `classe`: the frame's class name, which finds its builder.
  TSVCustomFrame(QWidget* proprietaire, const String& classe);
  const String& Classe() const { return classe_; }

 protected:
  // Builds the frame from its class's builder: false for TSVFrame itself,
  // the error when the class has none.
  virtual bool ChargerRessourceFiche();

 private:
  String classe_;
};

class TSVFrame : public TSVCustomFrame {
 public:
  explicit TSVFrame(QWidget* proprietaire = nullptr, const String& classe = "TSVFrame");
};
