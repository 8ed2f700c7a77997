#pragma once
// The skinned layer's screens in the gallery: the colour sets, the default
// skin recoloured into each set, rounded panels, hints, check boxes and
// radio buttons, group boxes, flat image buttons, bullet titles and title
// bands.
void EnregistrerEcransSkin();
// The dialog boxes, lists and rich texts (called by EnregistrerEcransSkin).
void EnregistrerEcransBoites();
