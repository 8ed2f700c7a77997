#pragma once
// The kit's screens in the gallery: the six button sets and a long text of
// the message form, both wait forms, a speed button in its four states,
// panels with their bevels, the ghost in its drag and hint looks, the
// folder dialog. The kit's modules must be started (DemarrerKit).
void EnregistrerEcransKit();
// The lists' screens (in their own file).
void EnregistrerEcransListes();
