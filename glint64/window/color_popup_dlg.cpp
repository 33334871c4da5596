/*
 * Implements the colour pop-up. Prepare clamps the layout options, sizes whole cells to fit the
 * requested width, places the window under its owner button and creates one mouse-transparent Cell
 * child for each colour. exec runs Prepare and then the modal loop; presses and releases are
 * tested against the cells' rectangles, Pick stores the colour and index and accepts, and done
 * destroys the cells again. Prepare rewrites m_width to the width it actually used, so repeated
 * runs give the same layout.
 */
#include "glint64/window/color_popup_dlg.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

// One colour of the grid. It takes no mouse input itself: the pop-up owns the
// mouse while it runs and finds the cell under the pointer from the cells'
// rectangles.
class CColorPopupDlg::Cell : public QWidget {
public:
    Cell(CColorPopupDlg* popup, int index) : QWidget(popup), m_popup(popup), m_index(index) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::TabFocus);
    }
    int Index() const { return m_index; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgb(m_popup->m_colors[size_t(m_index)]));
        if (m_popup->m_shape == 1) {
            p.setRenderHint(QPainter::Antialiasing);
            p.drawEllipse(rect());
        } else {
            p.drawRect(rect());
        }
    }

private:
    CColorPopupDlg* m_popup;
    int m_index;
};

CColorPopupDlg::CColorPopupDlg(QWidget* ownerButton)
    // A pop-up window gets the mouse and keyboard while it is open, which is
    // what lets a press anywhere on the desktop reach it.
    : QDialog(ownerButton, Qt::Popup | Qt::FramelessWindowHint),
      m_ownerButton(ownerButton),
      m_chosenColor(qRgb(255, 255, 255)) {
    // A press outside cancels the pop-up and goes nowhere else.
    setAttribute(Qt::WA_NoMouseReplay);
    setModal(true);
}

CColorPopupDlg::~CColorPopupDlg() = default;

QRect CColorPopupDlg::Placement(const QRect& button, const QSize& size, const QRect& screen) {
    QRect r(QPoint(button.left(), button.top() + button.height()), size);
    const int screenBottom = screen.y() + screen.height();
    const int screenRight = screen.x() + screen.width();
    // Moving above sets the top to button.top() - height, so the pop-up's bottom meets the
    // button's top edge. Example: a button at y 700, 24 high, on a 768-pixel screen: a 44-pixel
    // pop-up ends exactly at 768 and stays below, while an 80-pixel one moves up to 620.
    if (r.y() + r.height() > screenBottom) r.moveTop(r.y() - (r.y() + r.height() - button.top()));
    // It moves left just far enough for its right edge to meet the screen's right edge; the left
    // and top edges are not checked afterwards.
    if (r.x() + r.width() > screenRight) r.moveLeft(r.x() - (r.x() + r.width() - screenRight));
    return r;
}

void CColorPopupDlg::Prepare() {
    // Cells from an earlier Prepare are dropped first, so calling it again rebuilds the cells
    // instead of adding more.
    DestroyCells();
    m_margin = std::clamp(m_margin, 0, 10);
    m_spacing = std::clamp(m_spacing, 0, 5);
    m_columns = std::clamp(m_columns, 1, 40);

    const int fx = FrameWidth, fy = FrameWidth;
    // Example with the colour button's options: (160 - 6) / 8 gives 19-pixel cells, so the width
    // becomes 6 + 8 * 19 = 158. Widths that would leave cells under 5 pixels are raised to fit
    // 5-pixel cells.
    int w = (m_width - 2 * (m_margin + fx) - (m_columns - 1) * m_spacing) / m_columns;
    if (w < 5) w = 5;
    m_width = (m_columns - 1) * m_spacing + 2 * (m_margin + fx) + m_columns * w;

    const int count = int(m_colors.size());
    // Rows round up, so 17 colours in 8 columns take 3 rows; no colours give 0 rows and a height
    // of only the frame and margins.
    const int rows = count / m_columns + (count % m_columns != 0 ? 1 : 0);
    const int h = m_squareCells ? w : std::max(m_cellHeight, 5);
    const int height = std::max(rows - 1, 0) * m_spacing + 2 * (m_margin + fy) + rows * h;

    QRect button;
    // This 1024-by-768 area is assumed when no screen is found; with no owner button the button
    // rectangle is empty at the origin, so the pop-up opens at (0, 0).
    QRect screen(0, 0, 1024, 768);
    if (m_ownerButton) {
        button = QRect(m_ownerButton->mapToGlobal(QPoint(0, 0)), m_ownerButton->size());
        if (QScreen* s = m_ownerButton->screen()) screen = s->geometry();
    } else if (QScreen* s = QGuiApplication::primaryScreen()) {
        screen = s->geometry();
    }
    setFixedSize(m_width, height);
    setGeometry(Placement(button, QSize(m_width, height), screen));

    for (int k = 0; k < count; ++k) {
        const int column = k % m_columns, row = k / m_columns;
        auto* cell = new Cell(this, k);
        cell->setGeometry(fx + m_margin + column * (w + m_spacing),
                          fy + m_margin + row * (h + m_spacing), w, h);
        cell->show();
        m_cells.push_back(cell);
    }
}

int CColorPopupDlg::exec() {
    Prepare();
    if (m_colors.empty()) return Rejected;
    return QDialog::exec();
}

std::vector<QRect> CColorPopupDlg::CellRects() const {
    std::vector<QRect> rects;
    for (const Cell* cell : m_cells) rects.push_back(cell->geometry());
    return rects;
}

int CColorPopupDlg::CellAt(const QPoint& pos) const {
    for (const Cell* cell : m_cells)
        if (cell->geometry().contains(pos)) return cell->Index();
    return -1;
}

void CColorPopupDlg::paintEvent(QPaintEvent*) {
    // A raised frame of FrameWidth pixels around the face colour: light on the
    // top and left, dark on the bottom and right.
    QPainter p(this);
    const QPalette& pal = palette();
    const QRect all = rect();
    p.fillRect(all, pal.color(QPalette::Button));
    // The third ring is the face colour, so the visible bevel is two pixels wide.
    const QColor topLeft[FrameWidth] = {pal.color(QPalette::Midlight), pal.color(QPalette::Light),
                                        pal.color(QPalette::Button)};
    const QColor bottomRight[FrameWidth] = {pal.color(QPalette::Shadow), pal.color(QPalette::Dark),
                                            pal.color(QPalette::Button)};
    for (int i = 0; i < FrameWidth; ++i) {
        const QRect r = all.adjusted(i, i, -i, -i);
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft[i]);
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft[i]);
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight[i]);
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight[i]);
    }
}

void CColorPopupDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint pos = event->position().toPoint();
        // While the pop-up holds the mouse, a press outside it arrives here with a position
        // outside rect(), and it cancels the pop-up.
        if (!rect().contains(pos)) {
            reject();
            return;
        }
        const int cell = CellAt(pos);
        if (cell >= 0) {
            Pick(cell);
            return;
        }
    }
    // Presses on the frame or the spacing, and presses of other buttons, are consumed and do
    // nothing.
    event->accept();
}

void CColorPopupDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // A release over a cell also picks it, so a press that began on the frame and ends on a
        // cell still picks that cell.
        const int cell = CellAt(event->position().toPoint());
        if (cell >= 0) {
            Pick(cell);
            return;
        }
    }
    event->accept();
}

void CColorPopupDlg::Pick(int index) {
    m_chosenColor = m_colors[size_t(index)];
    m_chosenIndex = index;
    accept();
}

void CColorPopupDlg::done(int result) {
    QDialog::done(result);
    // The cells are destroyed once the dialog has closed, whether it was accepted or rejected.
    DestroyCells();
}

void CColorPopupDlg::DestroyCells() {
    while (!m_cells.empty()) {
        delete m_cells.back();
        m_cells.pop_back();
    }
}
