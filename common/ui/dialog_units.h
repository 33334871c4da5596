// Dialog units: the resolution-independent coordinates dialog layouts are
// written in. One horizontal unit is a quarter of the dialog font's average
// character width, one vertical unit an eighth of its height, each rounded to
// the nearest pixel as the classic conversion does. Both programs lay out
// their dialogs with it, so a layout keeps its proportions with any font.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

namespace ui {

class DialogUnits {
public:
    // Measures `font`: the average width of the 52 Latin letters, rounded,
    // and the font's line height.
    explicit DialogUnits(const QFont& font);
    // From explicit base units (tests, or a known font size).
    DialogUnits(int baseX, int baseY) : m_baseX(baseX), m_baseY(baseY) {}

    int x(int units) const;  // horizontal units -> pixels
    int y(int units) const;  // vertical units -> pixels
    QRect rect(int left, int top, int width, int height) const;
    QSize size(int width, int height) const;

    int baseX() const { return m_baseX; }
    int baseY() const { return m_baseY; }

private:
    int m_baseX = 6;
    int m_baseY = 13;
};

// The font dialogs of both programs use: 8 point sans serif.
QFont DialogFont();

}  // namespace ui
