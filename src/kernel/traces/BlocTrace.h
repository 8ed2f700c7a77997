#pragma once
// A block nested in a trace: its opening line, its inner lines one level
// deeper, its closing call, with the writer's level restored whatever the
// inner lines did.
#include "kernel/traces/Traceur.h"

template <class F>
String TracerImbrique(TCustomTraceur& traceur, const String& titre, const String& nom, F&& interieur) {
  String texte = traceur.TracerDebut(titre, nom);
  const std::int32_t niveau = traceur.Niveau();
  traceur.SetNiveau(niveau + 1);
  try {
    texte += interieur(traceur);
  } catch (...) {
    traceur.SetNiveau(niveau);
    throw;
  }
  traceur.SetNiveau(niveau);
  return texte + traceur.TracerFin(titre);
}
