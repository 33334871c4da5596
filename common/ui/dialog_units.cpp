/*
 * Turns dialog units into pixels from two base values measured from a font: x scales by baseX/4
 * and y by baseY/8, each through MulDivRound. rect converts both corners, so rectangles that touch
 * in units also touch in pixels.
 */
#include "common/ui/dialog_units.h"

#include <QFontMetrics>

namespace ui {

namespace {
// a * b / c rounded to the nearest whole number, halves away from zero.
int MulDivRound(int a, int b, int c) {
    const long long p = static_cast<long long>(a) * b;
    // Adding or subtracting half the divisor before the truncating division rounds halves away
    // from zero: 5 units at base 6 is 7.5, and (30 + 2) / 4 gives 8, while -30 gives (-30 - 2) / 4
    // = -8.
    const long long q = p >= 0 ? (p + c / 2) / c : (p - c / 2) / c;
    return static_cast<int>(q);
}
}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics fm(font);
    const int width = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // width / 26 is twice the average letter width; adding 1 and halving rounds it: a 312-pixel
    // run gives (12 + 1) / 2 = 6.
    m_baseX = (width / 26 + 1) / 2;
    m_baseY = fm.height();
    if (m_baseX < 1) m_baseX = 1;
    if (m_baseY < 1) m_baseY = 1;
}

int DialogUnits::x(int units) const { return MulDivRound(units, m_baseX, 4); }
int DialogUnits::y(int units) const { return MulDivRound(units, m_baseY, 8); }

QRect DialogUnits::rect(int left, int top, int width, int height) const {
    const int l = x(left), t = y(top);
    return QRect(l, t, x(left + width) - l, y(top + height) - t);
}

QSize DialogUnits::size(int width, int height) const { return QSize(x(width), y(height)); }

QFont DialogFont() {
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

}  // namespace ui
