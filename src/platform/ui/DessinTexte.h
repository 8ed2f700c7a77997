#pragma once
// The one text routine of the screens: their text flags given their meaning
// on a QPainter. "&" marks the next character as the accelerator (drawn
// underlined, "&&" is one "&") unless DT_NOPREFIX is asked; DT_CALCRECT
// measures without drawing and answers the rectangle the text needs.
#include <QRect>
#include <QString>

#include <cstdint>

class QPainter;

inline constexpr std::uint32_t DT_TOP = 0x0;
inline constexpr std::uint32_t DT_LEFT = 0x0;
inline constexpr std::uint32_t DT_CENTER = 0x1;
inline constexpr std::uint32_t DT_RIGHT = 0x2;
inline constexpr std::uint32_t DT_VCENTER = 0x4;  // with DT_SINGLELINE only, as on the screens' platform
inline constexpr std::uint32_t DT_BOTTOM = 0x8;    // with DT_SINGLELINE only
inline constexpr std::uint32_t DT_WORDBREAK = 0x10;
inline constexpr std::uint32_t DT_SINGLELINE = 0x20;
inline constexpr std::uint32_t DT_EXPANDTABS = 0x40;
inline constexpr std::uint32_t DT_NOCLIP = 0x100;
inline constexpr std::uint32_t DT_CALCRECT = 0x400;
inline constexpr std::uint32_t DT_NOPREFIX = 0x800;
inline constexpr std::uint32_t DT_RTLREADING = 0x20000;

// Draws (or measures) the text in the rectangle with the painter's font and
// pen; answers the rectangle the text takes.
QRect DessinerTexte(QPainter& peintre, const QRect& rectangle, const QString& texte, std::uint32_t formats);
