#pragma once
// The error trees the base passes answer: the first error stands at the top,
// and what came with it or after it is kept beneath, so nothing is lost.
#include "kernel/parameters/Resultat.h"

// The error beneath a new one whose text is the context; nothing for no error.
inline TErreur* Envelopper(TErreur* erreur, const String& contexte) {
  TResultat* resultat = nullptr;
  TErreur::AjouterDans(erreur, resultat, contexte);
  return static_cast<TErreur*>(resultat);
}

// An error whose child carries what the exception said.
inline TErreur* ErreurDe(const String& texte, const Exception& exception) {
  return Envelopper(new TErreur(exception.Message), texte);
}

// The first error wins; a later one is kept beneath it.
inline TErreur* Premiere(TErreur* premiere, TErreur* suivante) {
  if (!premiere) return suivante;
  if (suivante) premiere->AjouterFils(suivante);
  return premiere;
}
