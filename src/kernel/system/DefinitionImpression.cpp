/*
 * Holds the out-of-line part of TDefinitionImpression, whose methods are inline.
 */
#include "kernel/system/DefinitionImpression.h"

VR_CLASSE_IMPL(TDefinitionImpression)
