/*
 * Draws and runs a colour button. DrawItem paints the face pixel by pixel: a bevel, a drop-down
 * arrow, a framed swatch, a dotted focus box and a "$0X" label. A click runs the pop-up the button
 * owns, which offers the 16 palette colours. The pop-up's chosen index serves as the button's
 * colour number, so a pick changes it directly; OnClicked then copies that number into the bound
 * int and calls the owner's repaint callback.
 */
#include "glint64/window/color_btn.h"

#include <QPainter>

#include "glint64/engine/palette.h"

namespace {

const QColor kBlack(0, 0, 0);
const QColor kGrey(128, 128, 128);
const QColor kWhite(255, 255, 255);

QRgb PaletteRgb(int index) {
    // Masking with 15 keeps any index inside the 16-entry palette, so 17 shows colour 1.
    const COLORVALUE c = C64Palette[index & 15];
    return qRgb(RedOf(c), GreenOf(c), BlueOf(c));
}

// Pixel-exact drawing in the button's coordinates: lines are horizontal or
// vertical and stop before their end point, so joined lines meet without
// drawing a corner twice.
struct PixelPen {
    QPainter& p;
    QColor colour;
    int x = 0, y = 0;

    void Dot(int px, int py) const { p.fillRect(QRect(px, py, 1, 1), colour); }
    void MoveTo(int px, int py) { x = px, y = py; }
    // Walks one pixel at a time towards the end point, stepping each axis until it matches, and
    // leaves the pen at the end point without drawing it, so the next LineTo continues from there.
    void LineTo(int px, int py) {
        const int dx = px > x ? 1 : px < x ? -1 : 0;
        const int dy = py > y ? 1 : py < y ? -1 : 0;
        while (x != px || y != py) {
            Dot(x, y);
            if (x != px) x += dx;
            if (y != py) y += dy;
        }
    }
};

}  // namespace

CColorBtn::CColorBtn(int* target, QWidget* parent)
    : QAbstractButton(parent), m_target(target), m_popup(this) {
    m_face = palette().color(QPalette::Button);
    m_popup.SetPopupWidth(160);
    m_popup.SetColumns(8);
    m_popup.SetMargin(0);
    m_popup.SetSpacing(0);
    m_popup.SetSquareCells(true);
    // With these options (width 160, 8 columns, no margin or spacing) the pop-up shows 2 rows of
    // 19-pixel square rectangle cells.
    m_popup.SetShape(0);
    std::vector<QRgb> colours;
    for (int i = 0; i < 16; ++i) colours.push_back(PaletteRgb(i));
    m_popup.SetColors(std::move(colours));
    m_color = qRgb(255, 255, 255);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, &CColorBtn::OnClicked);
}

void CColorBtn::SetColorIndex(int index) {
    m_popup.SetChosenIndex(index & 15);
    m_color = PaletteRgb(index);
    update();
}

QString CColorBtn::Label(int index) {
    if (index < 10) return QStringLiteral("$0%1").arg(index);
    // Numbers 10 to 15 add 55 to reach the letters 'A' to 'F', so 10 gives "$0A".
    return QStringLiteral("$0") + QChar(index + 55);
}

void CColorBtn::DrawItem(QPainter& p, const QRect& rect, bool pressed, bool disabled,
                         bool focused) const {
    int l = rect.left(), t = rect.top();
    int r = l + rect.width(), b = t + rect.height();

    p.save();
    p.fillRect(QRect(l, t, r - l, b - t), m_face);

    PixelPen black{p, kBlack}, grey{p, kGrey}, white{p, kWhite};
    if (pressed) {
        grey.MoveTo(l, b - 1);
        grey.LineTo(l, t);
        grey.LineTo(r - 1, t);
        white.MoveTo(r - 1, t - 1);
        white.LineTo(r - 1, b - 1);
        white.LineTo(l + 1, b - 1);
        black.MoveTo(l + 1, b - 2);
        black.LineTo(l + 1, t + 1);
        black.LineTo(r - 2, t + 1);
        // When pressed, everything drawn after the bevel moves one pixel right and down.
        ++l, ++t, ++r, ++b;
    } else {
        black.MoveTo(l, b - 1);
        black.LineTo(r - 1, b - 1);
        black.LineTo(r - 1, t);
        grey.MoveTo(l + 1, b - 2);
        grey.LineTo(r - 2, b - 2);
        grey.LineTo(r - 2, t + 1);
        // White carries on from where grey stopped, (r - 2, t + 1), so the highlight closes the
        // inner bevel on the top and left.
        white.MoveTo(grey.x, grey.y);
        white.LineTo(l + 1, t + 1);
        white.LineTo(l + 1, b - 2);
    }

    // The drop-down arrow: rows of 5, 3 and 1 pixels pointing down.
    PixelPen& pen = disabled ? grey : black;
    const int m = b / 2;
    // Each LineTo stops one pixel short, so this row covers r - 12 to r - 8 (five pixels), the
    // next covers r - 11 to r - 9, and the tip is a single dot at r - 10.
    pen.MoveTo(r - 8, m - 1);
    pen.LineTo(r - 13, m - 1);
    pen.MoveTo(r - 9, m);
    pen.LineTo(r - 12, m);
    if (disabled) {
        // The disabled arrow gets a white pixel at the right end of each of its three rows.
        white.Dot(r - 8, m - 1);
        white.Dot(r - 9, m);
        white.Dot(r - 10, m + 1);
    } else {
        black.Dot(r - 10, m + 1);
    }

    // The swatch: the colour framed with the arrow's pen.
    if (!disabled) {
        // At the 78-by-24 hinted size, unpressed, the swatch is 57 by 16 at (5, 4); its outer
        // one-pixel ring takes the arrow's colour.
        const QRect swatch(l + 5, t + 4, (r - 16) - (l + 5), (b - 4) - (t + 4));
        if (swatch.width() > 0 && swatch.height() > 0) {
            p.fillRect(swatch, pen.colour);
            p.fillRect(swatch.adjusted(1, 1, -1, -1), QColor::fromRgb(m_color));
        }
    }

    if (focused) {
        for (int x = l + 3; x < r - 4; x += 2) {
            black.Dot(x, t + 3);
            black.Dot(x, b - 4);
        }
        for (int y = t + 3; y < b - 4; y += 2) {
            black.Dot(l + 3, y);
            black.Dot(r - 4, y);
        }
    }

    // The label keeps its height when pressed; only its x follows the shift.
    const int index = ColorIndex();
    const bool whiteLabel = index == 0 || index == 6 || index == 11;
    p.setPen(whiteLabel ? kWhite : kBlack);
    // Solid pixels in exactly the label colour, as on the classic desktop.
    QFont labelFont = font();
    labelFont.setStyleStrategy(QFont::NoAntialias);
    p.setFont(labelFont);
    // The label starts 15 pixels left of the middle at a fixed y of 5; with r = 78 that is x 24.
    const int labelX = (l + r) / 2 - 15;
    p.drawText(QRect(labelX, 5, r - labelX, b), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
               Label(index));
    p.restore();
}

void CColorBtn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    DrawItem(p, rect(), isDown(), !isEnabled(), hasFocus());
}

void CColorBtn::OnClicked() {
    if (m_popup.exec() == QDialog::Accepted) {
        m_color = m_popup.ChosenColor();
        update();
    }
    // The bound number is written after a cancel too, when it is the unchanged index, and the
    // owner repaints either way.
    if (m_target) *m_target = ColorIndex();
    if (m_repaintOwner) m_repaintOwner();
}
