/*
 * Paints the stored text in the palette's window-text colour, wrapped at word breaks and
 * top-aligned within the chosen horizontal alignment.
 */
#include "glint64/window/static_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

CStaticText::CStaticText(const QString& text, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent), m_text(text), m_alignment(alignment) {}

void CStaticText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    QTextOption option(m_alignment | Qt::AlignTop);
    option.setWrapMode(QTextOption::WordWrap);
    // Tab stops are eight average character widths apart, measured in the widget's current font.
    option.setTabStopDistance(8.0 * QFontMetrics(font()).averageCharWidth());
    painter.drawText(QRectF(rect()), m_text, option);
}
