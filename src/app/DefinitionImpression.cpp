/*
 * Supplies the class macro's implementation part for TDefinitionImpression, nothing more.
 */
#include "app/DefinitionImpression.h"

VR_CLASSE_IMPL(TDefinitionImpression)
