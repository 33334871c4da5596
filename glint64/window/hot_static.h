// CHotStatic: a text link in a dialog.
//
// Shows its text underlined: blue, red while the mouse is over it, purple
// once it has been opened. A click opens the link target (or the text itself
// when no target is set) with the desktop's handler; when nothing can open
// it the control beeps and keeps its colour. The visited state lasts as long
// as the control.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class CHotStatic : public QWidget {
public:
    static constexpr QRgb NormalColour = qRgb(0, 0, 255);
    static constexpr QRgb VisitedColour = qRgb(128, 0, 128);
    static constexpr QRgb HoverColour = qRgb(255, 0, 0);

    CHotStatic(const QString& text, QWidget* parent);

    void SetLink(const QString& target) { m_link = target; }
    QString Link() const { return m_link; }
    QString text() const { return m_text; }

    // The colour the text is drawn in now.
    QColor TextColour() const;
    bool IsVisited() const { return m_visited; }
    bool IsHover() const { return m_hover; }

    // What a click does: opens the target.
    void Open();

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString m_text;
    QString m_link;
    bool m_hover = false;
    bool m_visited = false;
};
