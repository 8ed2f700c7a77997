/*
 * Gives each test value class its out-of-line definition, with its interfaces.
 */
#include "SupportTableaux.h"

VR_CLASSE_IMPL(TValeurTest, VR_INTERFACE(TValeurTest, IComparable), VR_INTERFACE(TValeurTest, ISerializable))
VR_CLASSE_IMPL(TValeurTemporaire, VR_INTERFACE(TValeurTemporaire, ITemporaire))
