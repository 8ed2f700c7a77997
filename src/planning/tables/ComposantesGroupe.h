#pragma once
// What the composition of a group asks before a class or a part joins it:
// that none of its placed courses takes a place and week a placed course
// of the group takes, and that it is not unavailable where a course of the
// group is placed.
#include "network/bases/Identifiants.h"

class TContextePlanning;

// False when a placed course of the component and another placed course
// of the group share a place in a week both hold.
bool ComposanteSansConflitCours(TContextePlanning& contexte, TNumeroArticle composante, TNumeroArticle groupe);
// False when an unavailable range of the component meets the places of a
// placed course of the group in the weeks the group holds it.
bool ComposanteDisponiblePourCoursGroupe(TContextePlanning& contexte, TNumeroArticle composante,
                                         TNumeroArticle groupe);
