/*
 * Finds the builder registered under a frame's class name and runs it as the frame is constructed.
 */
#include "ui/kit/Cadre.h"

#include <map>

#include "platform/rtl/Format.h"

namespace {

// Created at the first call, so a builder can register from another file's static initialiser
// whatever the order.
std::map<String, TConstructeurCadre>& Constructeurs() {
  static std::map<String, TConstructeurCadre> constructeurs;
  return constructeurs;
}

}  // namespace

void EnregistrerConstructeurCadre(const String& classe, TConstructeurCadre constructeur) {
  // A second registration under the same name replaces the first.
  Constructeurs()[classe] = std::move(constructeur);
}

void RetirerConstructeurCadre(const String& classe) { Constructeurs().erase(classe); }

TSVCustomFrame::TSVCustomFrame(QWidget* proprietaire, const String& classe)
    : QWidget(proprietaire), classe_(classe) {
  // A frame draws no background of its own.
  setAutoFillBackground(false);
  // The builder runs before any derived constructor body, so it must not rely on members set
  // there.
  if (!TSVCustomFrame::ChargerRessourceFiche()) resize(320, 240);
}

bool TSVCustomFrame::ChargerRessourceFiche() {
  if (classe_ == "TSVFrame") return false;
  const auto it = Constructeurs().find(classe_);
  if (it == Constructeurs().end()) throw EResNotFound(Format("Ressource %s non trouvée"_cp, {classe_}));
  it->second(*this);
  return true;
}

TSVFrame::TSVFrame(QWidget* proprietaire, const String& classe) : TSVCustomFrame(proprietaire, classe) {}
