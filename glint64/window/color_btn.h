// CColorBtn: a push button that shows one of the 16 C64 colours.
//
// The face carries a swatch of the colour, its number in C64 notation ("$0A")
// and a small drop-down arrow. Clicking it opens a CColorPopupDlg of the 16
// colours under the button; the picked number goes straight into the settings
// field the button is bound to, and the owner (the window showing the
// picture) is asked to repaint after every click, picked or cancelled.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <functional>

#include "glint64/window/color_popup_dlg.h"

class CColorBtn : public QAbstractButton {
    Q_OBJECT
public:
    // `target` receives the picked colour number; it must outlive the button.
    explicit CColorBtn(int* target, QWidget* parent = nullptr);

    // What repaints the owner window; called after every click.
    void SetOwner(std::function<void()> repaintOwner) { m_repaintOwner = std::move(repaintOwner); }

    // Shows colour number `index` modulo 16.
    void SetColorIndex(int index);
    int ColorIndex() const { return m_popup.ChosenIndex(); }
    QRgb Color() const { return m_color; }

    // Pop-up options.
    void SetPopupWidth(int width) { m_popup.SetPopupWidth(width); }
    void SetColumns(int columns) { m_popup.SetColumns(columns); }
    void SetMargin(int margin) { m_popup.SetMargin(margin); }
    void SetSpacing(int spacing) { m_popup.SetSpacing(spacing); }
    void SetSquareCells(bool square) { m_popup.SetSquareCells(square); }
    void SetShape(int shape) { m_popup.SetShape(shape); }

    CColorPopupDlg& Popup() { return m_popup; }

    // Draws the button face into `rect` (right and bottom exclusive, as
    // l, t, r, b) with the given state. paintEvent draws with it; tests render
    // it into pictures.
    void DrawItem(QPainter& p, const QRect& rect, bool pressed, bool disabled, bool focused) const;

    // The label text of a colour number: "$00" .. "$09", "$0A" .. "$0F".
    static QString Label(int index);

    QSize sizeHint() const override { return {78, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnClicked();

    int* m_target;
    std::function<void()> m_repaintOwner;
    QRgb m_color;
    QColor m_face;  // the button face colour as it was at construction
    // Holds the shown colour number as its chosen index, so a pick changes
    // the button's number directly.
    CColorPopupDlg m_popup;
};
