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

// The composition commands of module 0x23: a class or a part joins a group
// or leaves it, and with it every course of the group that is not a
// father (a locked course's groups are only checked and repaired). The
// parameters are the component's and the group's identifiers.
enum : std::uint32_t {
  CM_AJOUTER_COMPOSANTE_AU_GROUPE = 0x80230400,
  CM_SOUSTRAIRE_COMPOSANTE_DU_GROUPE = 0x80230500,
};

// 0 when the component may join: 5 a resource missing (or the group
// itself), 1 a wrong genre, 2 already in the group (itself or a resource
// related to it), 3 a placed course in conflict, 4 unavailable where a
// course of the group is placed. The resources' cursor is kept.
std::uint8_t VerifierAjoutComposante(TContextePlanning& contexte, TNumeroArticle composante, TNumeroArticle groupe);
// False when the group has one component left and a course.
bool ComposanteRetirable(TContextePlanning& contexte, TNumeroArticle groupe);
bool AjouterComposanteAuGroupe(TContextePlanning& contexte, TNumeroArticle composante, TNumeroArticle groupe);
bool SoustraireComposanteDuGroupe(TContextePlanning& contexte, TNumeroArticle composante, TNumeroArticle groupe);
void EnregistrerExecuteurGroupe(TContextePlanning& contexte);
