/*
 * Generates the class support of TDefinitionImpression through the project's class macro.
 */
#include "kernel/DefinitionImpression.h"

VR_CLASSE_IMPL(TDefinitionImpression)
