#pragma once
// The colours the kit names: the system colours through the fixed palette,
// and a few plain ones (0x00BBGGRR).
#include "platform/ui/Couleurs.h"

constexpr TColor CouleurSysteme(TCouleurSysteme c) { return TColor(0xFF000000u | std::uint32_t(c)); }

inline constexpr TColor clBtnFace = CouleurSysteme(TCouleurSysteme::FaceBouton);
inline constexpr TColor clBtnHighlight = CouleurSysteme(TCouleurSysteme::ReliefBouton);
inline constexpr TColor clBtnShadow = CouleurSysteme(TCouleurSysteme::OmbreBouton);
inline constexpr TColor clWindowFrame = CouleurSysteme(TCouleurSysteme::CadreFenetre);
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clFuchsia = 0xFF00FF;
