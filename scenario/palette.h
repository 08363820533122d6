#pragma once

#include <QRgb>
#include <QtGlobal>

// The 16 background colours a scenario can have, indexed by CScenarioHeader::m_nBgColor.
inline constexpr int kBgColorCount = 16;

// 0xRRGGBB, as written after "BG_COLOR=" and handed to the capture libraries.
extern const quint32 g_rgbBgColors[kBgColorCount];
// The same colours for drawing and letterboxing (opaque QRgb).
extern const QRgb g_crBgColors[kBgColorCount];

// Drawing colour of an index; an index outside the palette is taken as the nearest end.
QRgb BgDrawColor(int index);
