// CStaticText: a plain text control for dialog layouts.
//
// Draws its text inside its rectangle, left-aligned or centred, wrapped at
// word breaks, with tabs expanded to stops eight average characters apart
// (so "Key\t\tAction" columns line up as dialog texts expect) and "\n" as
// line breaks. '&' is shown as it is.
#pragma once

#include <QString>
#include <QWidget>

class CStaticText : public QWidget {
public:
    CStaticText(const QString& text, Qt::Alignment alignment, QWidget* parent);
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString m_text;
    Qt::Alignment m_alignment;
};
