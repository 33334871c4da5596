/*
 * Draws one line of underlined text that behaves as a link. Its colour comes from m_hover and
 * m_visited, with hover taking precedence. A left click released inside it, or Space or Enter once
 * it has focus, calls Open. Open sends the target to the UI seam. A failed open beeps and leaves
 * the visited state unchanged.
 */
#include "glint64/window/hot_static.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include "common/ui/ui_seam.h"

CHotStatic::CHotStatic(const QString& text, QWidget* parent) : QWidget(parent), m_text(text) {
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

QColor CHotStatic::TextColour() const {
    if (m_hover) return QColor(HoverColour);
    if (m_visited) return QColor(VisitedColour);
    return QColor(NormalColour);
}

void CHotStatic::Open() {
    // With no separate link set, the shown text itself is used as the URL.
    const QString target = m_link.isEmpty() ? m_text : m_link;
    if (!ui::seam().openUrl(QUrl(target))) {
        ui::seam().beep();
        return;
    }
    m_visited = true;
    update();
}

void CHotStatic::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(TextColour());
    painter.drawText(rect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, m_text);
    if (hasFocus()) {
        // The focus rectangle hugs the text, and shrinking it by one pixel keeps the 1-pixel pen
        // inside.
        QRect r = painter.boundingRect(rect(), Qt::AlignHCenter | Qt::AlignTop, m_text);
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

void CHotStatic::enterEvent(QEnterEvent*) {
    // Repainting happens only when the hover state actually changes. repaint draws at once rather
    // than queueing.
    if (m_hover) return;
    m_hover = true;
    repaint();
}

void CHotStatic::leaveEvent(QEvent*) {
    if (!m_hover) return;
    m_hover = false;
    repaint();
}

void CHotStatic::mouseReleaseEvent(QMouseEvent* e) {
    // A press that is dragged outside before release opens nothing.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) Open();
}

void CHotStatic::keyPressEvent(QKeyEvent* e) {
    // Reachable with Tab, so it opens with Space or Enter as a button would.
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        Open();
    else
        QWidget::keyPressEvent(e);
}
