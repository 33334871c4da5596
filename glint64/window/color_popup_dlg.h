// CColorPopupDlg: the grid of colours a colour button opens.
//
// A small frame without caption placed under its button, holding a grid of
// colour cells. While it runs it holds the mouse: a press or a release over a
// cell picks that cell's colour, a press outside the frame or Escape cancels.
// The cells exist only while the pop-up runs.
#pragma once

#include <QDialog>
#include <QRect>
#include <QRgb>
#include <vector>

class CColorPopupDlg : public QDialog {
    Q_OBJECT
public:
    // Width of the frame drawn around the cells; the frame is drawn by the
    // pop-up itself, so the geometry is the same on every desktop.
    static constexpr int FrameWidth = 3;

    explicit CColorPopupDlg(QWidget* ownerButton = nullptr);
    ~CColorPopupDlg() override;

    // Layout options, read when the pop-up runs.
    void SetColors(std::vector<QRgb> colors) { m_colors = std::move(colors); }
    const std::vector<QRgb>& Colors() const { return m_colors; }
    void SetPopupWidth(int width) { m_width = width; }
    void SetColumns(int columns) { m_columns = columns; }
    void SetCellHeight(int height) { m_cellHeight = height; }
    void SetMargin(int margin) { m_margin = margin; }
    void SetSpacing(int spacing) { m_spacing = spacing; }
    void SetSquareCells(bool square) { m_squareCells = square; }
    // 0 draws the cells as rectangles, 1 as ellipses; anything else gives 0.
    void SetShape(int shape) { m_shape = (shape < 0 || shape > 1) ? 0 : shape; }
    int Shape() const { return m_shape; }

    QRgb ChosenColor() const { return m_chosenColor; }
    int ChosenIndex() const { return m_chosenIndex; }
    void SetChosenIndex(int index) { m_chosenIndex = index; }

    // Lays the pop-up out under its owner button and creates the cells, then
    // runs it modally. Rejected at once when there are no colours.
    int exec() override;

    // Builds the cells and places the window without running it (exec()
    // does this first; tests call it to look at the layout).
    void Prepare();

    // Where the pop-up goes: its top-left corner at the button's bottom-left
    // corner; above the button when it would end below the screen, and moved
    // left when it would end beyond the screen's right edge.
    static QRect Placement(const QRect& buttonOnScreen, const QSize& size, const QRect& screen);

    // The cell rectangles of the last Prepare(), in the pop-up's coordinates.
    std::vector<QRect> CellRects() const;
    // The cell index at `pos` (pop-up coordinates), or -1.
    int CellAt(const QPoint& pos) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void done(int result) override;

private:
    class Cell;

    void Pick(int index);
    void DestroyCells();

    QWidget* m_ownerButton;
    std::vector<QRgb> m_colors;
    QRgb m_chosenColor = 0xFFFFFF;
    int m_chosenIndex = 0;
    int m_width = 41;
    int m_columns = 4;
    int m_cellHeight = 9;
    int m_margin = 1;
    int m_spacing = 1;
    bool m_squareCells = true;
    int m_shape = 0;
    std::vector<Cell*> m_cells;
};
