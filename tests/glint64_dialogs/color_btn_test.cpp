// The colour button's face, pixel by pixel, and its pop-up: layout, placement,
// picking and cancelling, and what each click leaves in the target field.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "glint64/engine/palette.h"
#include "glint64/window/color_btn.h"
#include "glint64/window/color_popup_dlg.h"

namespace {

constexpr int W = 78, H = 24;  // a 52 x 15 dialog-unit button at 6 x 13 base units
const QRgb kBlack = qRgb(0, 0, 0), kWhite = qRgb(255, 255, 255), kGrey = qRgb(128, 128, 128);
const QRgb kBackdrop = qRgb(255, 0, 255);

QRgb PaletteRgb(int n) {
    return qRgb(RedOf(C64Palette[n]), GreenOf(C64Palette[n]), BlueOf(C64Palette[n]));
}

struct State {
    bool pressed = false, disabled = false, focused = false;
};

QImage Render(CColorBtn& btn, State s) {
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(kBackdrop);
    QPainter p(&img);
    btn.DrawItem(p, QRect(0, 0, W, H), s.pressed, s.disabled, s.focused);
    return img;
}

// Bounding box of the pixels of `colour` inside `area`.
QRect Ink(const QImage& img, QRgb colour, const QRect& area) {
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (img.pixel(x, y) == colour) box |= QRect(x, y, 1, 1);
    return box;
}

// Runs `during` once the button's pop-up is open, then clicks the button and
// returns when the pop-up has ended. A pop-up still open after two seconds is
// cancelled so that a failing test cannot hang.
void ClickWithPopup(CColorBtn& btn, const std::function<void(CColorPopupDlg&)>& during) {
    CColorPopupDlg& popup = btn.Popup();
    QTimer::singleShot(0, &popup, [&] { during(popup); });
    QTimer::singleShot(2000, &popup, [&] {
        if (popup.isVisible()) popup.reject();
    });
    QTest::mouseClick(&btn, Qt::LeftButton);
}

}  // namespace

class ColorBtnTest : public QObject {
    Q_OBJECT
private slots:
    void unpressedFace() {
        int field = 0;
        CColorBtn btn(&field);
        btn.SetColorIndex(2);
        const QRgb face = btn.palette().color(QPalette::Button).rgb();
        const QImage img = Render(btn, {});
        const int l = 0, t = 0, r = W, b = H;
        // Outer black edge on the bottom and right, grey inside it, white
        // on the top and left; the top-right corner stays face.
        QCOMPARE(img.pixel(l, b - 1), kBlack);
        QCOMPARE(img.pixel(r - 2, b - 1), kBlack);
        QCOMPARE(img.pixel(r - 1, b - 1), kBlack);
        QCOMPARE(img.pixel(r - 1, t + 1), kBlack);
        QCOMPARE(img.pixel(r - 1, t), face);
        QCOMPARE(img.pixel(l + 1, b - 2), kGrey);
        QCOMPARE(img.pixel(r - 2, b - 2), kGrey);
        QCOMPARE(img.pixel(r - 2, t + 2), kGrey);
        QCOMPARE(img.pixel(r - 2, t + 1), kWhite);
        QCOMPARE(img.pixel(l + 2, t + 1), kWhite);
        QCOMPARE(img.pixel(l + 1, t + 1), kWhite);
        QCOMPARE(img.pixel(l + 1, b - 3), kWhite);
        QCOMPARE(img.pixel(l, t), face);
        // Swatch: black frame from (l+5, t+4) to (r-16, b-4) exclusive, the
        // colour inside.
        QCOMPARE(img.pixel(l + 5, t + 4), kBlack);
        QCOMPARE(img.pixel(r - 17, b - 5), kBlack);
        QCOMPARE(img.pixel(l + 4, t + 4), face);
        QCOMPARE(img.pixel(r - 16, t + 10), face);
        QCOMPARE(img.pixel(l + 6, t + 5), PaletteRgb(2));
        QCOMPARE(img.pixel(r - 18, b - 6), PaletteRgb(2));
    }

    // The arrow's rows of 5, 3 and 1 pixels below the middle b / 2, in every
    // state; pressed shifts it one pixel right and down (b / 2 of the shifted
    // bottom).
    void arrow_data() {
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<bool>("disabled");
        QTest::newRow("normal") << false << false;
        QTest::newRow("pressed") << true << false;
        QTest::newRow("disabled") << false << true;
    }
    void arrow() {
        QFETCH(bool, pressed);
        QFETCH(bool, disabled);
        int field = 0;
        CColorBtn btn(&field);
        const QImage img = Render(btn, {pressed, disabled, false});
        const int r = W + (pressed ? 1 : 0), b = H + (pressed ? 1 : 0), m = b / 2;
        const QRgb ink = disabled ? kGrey : kBlack;
        const QRgb tip = disabled ? kWhite : kBlack;
        const struct {
            int y, from, to;  // inclusive x range of the row
        } rows[] = {{m - 1, r - 12, r - 8}, {m, r - 11, r - 9}, {m + 1, r - 10, r - 10}};
        for (const auto& row : rows) {
            for (int x = row.from; x <= row.to; ++x) {
                const bool whiteEnd = disabled && x == row.to;
                QCOMPARE(img.pixel(x, row.y), whiteEnd ? tip : ink);
            }
            QVERIFY(img.pixel(row.from - 1, row.y) != ink);
            QVERIFY(img.pixel(row.to + 1, row.y) != ink);
        }
    }

    void pressedFace() {
        int field = 0;
        CColorBtn btn(&field);
        btn.SetColorIndex(5);
        const QImage down = Render(btn, {true, false, false});
        const int l = 0, t = 0, r = W, b = H;
        QCOMPARE(down.pixel(l, b - 1), kGrey);
        QCOMPARE(down.pixel(l, t), kGrey);
        QCOMPARE(down.pixel(r - 2, t), kGrey);
        QCOMPARE(down.pixel(r - 1, t), kWhite);
        QCOMPARE(down.pixel(r - 1, b - 2), kWhite);
        QCOMPARE(down.pixel(l + 2, b - 1), kWhite);
        QCOMPARE(down.pixel(l + 1, b - 2), kBlack);
        QCOMPARE(down.pixel(l + 1, t + 1), kBlack);
        QCOMPARE(down.pixel(r - 3, t + 1), kBlack);
        // Swatch one pixel right and down.
        QCOMPARE(down.pixel(l + 6, t + 5), kBlack);
        QCOMPARE(down.pixel(l + 5, t + 5), btn.palette().color(QPalette::Button).rgb());
        QCOMPARE(down.pixel(l + 7, t + 6), PaletteRgb(5));
    }

    // The label moves one pixel right when pressed but keeps its height.
    void pressedLabel() {
        int field = 0;
        CColorBtn btn(&field);
        btn.SetColorIndex(0);  // white label on the black swatch
        const QRect area(5, 4, 45, 16);
        const QRect upInk = Ink(Render(btn, {}), kWhite, area);
        const QRect downInk = Ink(Render(btn, {true, false, false}), kWhite, area);
        QVERIFY(!upInk.isEmpty());
        QCOMPARE(downInk, upInk.translated(1, 0));
    }

    void disabledFace() {
        int field = 0;
        CColorBtn btn(&field);
        btn.SetColorIndex(2);
        const QImage img = Render(btn, {false, true, false});
        const QRgb face = btn.palette().color(QPalette::Button).rgb();
        // No swatch, but the label is still drawn.
        QCOMPARE(img.pixel(5, 4), face);
        QCOMPARE(img.pixel(6, 5), face);
        QVERIFY(Ink(img, PaletteRgb(2), img.rect()).isEmpty());
        QVERIFY(!Ink(img, kBlack, QRect(20, 5, 30, 14)).isEmpty());
    }

    void focusDots() {
        int field = 0;
        CColorBtn btn(&field);
        btn.SetColorIndex(1);
        const QImage img = Render(btn, {false, false, true});
        const QImage plain = Render(btn, {});
        const int l = 0, t = 0, r = W, b = H;
        for (int x = l + 3; x < r - 4; x += 2) {
            QCOMPARE(img.pixel(x, t + 3), kBlack);
            QCOMPARE(img.pixel(x, b - 4), kBlack);
        }
        for (int y = t + 3; y < b - 4; y += 2) {
            QCOMPARE(img.pixel(l + 3, y), kBlack);
            QCOMPARE(img.pixel(r - 4, y), kBlack);
        }
        // Between the dots the face shows through.
        QCOMPARE(img.pixel(l + 4, t + 3), plain.pixel(l + 4, t + 3));
        QCOMPARE(img.pixel(l + 3, t + 4), plain.pixel(l + 3, t + 4));
    }

    // Label text and colour: white on black, blue and dark grey, black on all
    // others; drawn from x = (l + r) / 2 - 15, y = 5 on.
    void label_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("whiteLabel");
        QTest::newRow("0") << 0 << "$00" << 0 << true;
        QTest::newRow("1") << 1 << "$01" << 1 << false;
        QTest::newRow("6") << 6 << "$06" << 6 << true;
        QTest::newRow("9") << 9 << "$09" << 9 << false;
        QTest::newRow("10") << 10 << "$0A" << 10 << false;
        QTest::newRow("11") << 11 << "$0B" << 11 << true;
        QTest::newRow("15") << 15 << "$0F" << 15 << false;
        QTest::newRow("17 wraps") << 17 << "$01" << 1 << false;
    }
    void label() {
        QFETCH(int, index);
        QFETCH(QString, text);
        QFETCH(int, shown);
        QFETCH(bool, whiteLabel);
        int field = 0;
        CColorBtn btn(&field);
        btn.SetColorIndex(index);
        QCOMPARE(btn.ColorIndex(), shown);
        QCOMPARE(btn.Color(), PaletteRgb(shown));
        QCOMPARE(CColorBtn::Label(btn.ColorIndex()), text);

        const QImage img = Render(btn, {});
        const QRect swatchInside(6, 5, (W - 16) - 6 - 1, (H - 4) - 5 - 1);
        const QRgb labelColour = whiteLabel ? kWhite : kBlack;
        const QRect ink = Ink(img, labelColour, swatchInside);
        QVERIFY2(!ink.isEmpty(), "no label pixels on the swatch");
        QVERIFY(ink.left() >= W / 2 - 15);
        QVERIFY(ink.left() <= W / 2 - 15 + 2);
        QVERIFY(ink.top() >= 5);
        // The other label colour never appears on the swatch.
        QVERIFY(Ink(img, whiteLabel ? kBlack : kWhite, swatchInside).isEmpty() ||
                PaletteRgb(shown) == (whiteLabel ? kBlack : kWhite));
    }

    // Placement of a 158 x 44 pop-up on a 1280 x 1024 screen.
    void placement_data() {
        QTest::addColumn<QRect>("button");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("under the button") << QRect(100, 100, 78, 24) << QPoint(100, 124);
        QTest::newRow("above near the bottom") << QRect(100, 990, 78, 24) << QPoint(100, 946);
        QTest::newRow("left at the right edge") << QRect(1200, 100, 78, 24) << QPoint(1122, 124);
        QTest::newRow("bottom-right corner") << QRect(1250, 1000, 30, 24) << QPoint(1122, 956);
        QTest::newRow("just fits") << QRect(1122, 956, 78, 24) << QPoint(1122, 980);
    }
    void placement() {
        QFETCH(QRect, button);
        QFETCH(QPoint, expected);
        const QRect r = CColorPopupDlg::Placement(button, QSize(158, 44), QRect(0, 0, 1280, 1024));
        QCOMPARE(r, QRect(expected, QSize(158, 44)));
    }

    void popupLayout() {
        QWidget window;
        window.setGeometry(200, 150, 300, 200);
        int field = 0;
        CColorBtn btn(&field, &window);
        btn.setGeometry(20, 30, W, H);
        window.show();
        CColorPopupDlg& popup = btn.Popup();
        popup.Prepare();
        QCOMPARE(popup.size(), QSize(158, 44));
        QCOMPARE(popup.pos(), btn.mapToGlobal(QPoint(0, H)));
        const std::vector<QRect> cells = popup.CellRects();
        QCOMPARE(cells.size(), size_t(16));
        for (int k = 0; k < 16; ++k)
            QCOMPARE(cells[size_t(k)], QRect(3 + (k % 8) * 19, 3 + (k / 8) * 19, 19, 19));
        QCOMPARE(popup.CellAt(QPoint(3, 3)), 0);
        QCOMPARE(popup.CellAt(QPoint(154, 40)), 15);
        QCOMPARE(popup.CellAt(QPoint(2, 10)), -1);

        // A button near the screen's bottom-right corner gets its pop-up above
        // itself, ending at the screen's right edge.
        const QRect screen = btn.screen()->geometry();
        window.move(screen.right() - 60, screen.bottom() - 40);
        QApplication::processEvents();
        const QPoint buttonAt = btn.mapToGlobal(QPoint(0, 0));
        popup.Prepare();
        QCOMPARE(popup.geometry().bottom() + 1, buttonAt.y());
        QCOMPARE(popup.geometry().right(), screen.right());
    }

    // Every way a pop-up ends: the field gets the button's number (new or
    // old) and the owner repaints once.
    void click_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("picked");
        QTest::newRow("press on a cell") << "press" << 5 << true;
        QTest::newRow("release on a cell") << "release" << 12 << true;
        QTest::newRow("press on the frame, release on a cell") << "frame" << 9 << true;
        QTest::newRow("press outside") << "outside" << 3 << false;
        QTest::newRow("escape") << "escape" << 3 << false;
    }
    void click() {
        QFETCH(QString, action);
        QFETCH(int, expected);
        QFETCH(bool, picked);
        QWidget window;
        int field = 19;  // out of range as a damaged profile might hold it
        CColorBtn btn(&field, &window);
        btn.setGeometry(10, 10, W, H);
        int repaints = 0;
        btn.SetOwner([&] { ++repaints; });
        btn.SetColorIndex(field);
        window.show();

        auto cellCentre = [](int k) { return QPoint(3 + (k % 8) * 19 + 9, 3 + (k / 8) * 19 + 9); };
        bool wasOpen = false;
        ClickWithPopup(btn, [&](CColorPopupDlg& popup) {
            wasOpen = popup.isVisible();
            if (action == "press") {
                QTest::mousePress(&popup, Qt::LeftButton, {}, cellCentre(5));
            } else if (action == "release") {
                QTest::mouseRelease(&popup, Qt::LeftButton, {}, cellCentre(12));
            } else if (action == "frame") {
                QTest::mousePress(&popup, Qt::LeftButton, {}, QPoint(1, 1));
                QVERIFY(popup.isVisible());
                QTest::mouseRelease(&popup, Qt::LeftButton, {}, cellCentre(9));
            } else if (action == "outside") {
                QTest::mousePress(&popup, Qt::LeftButton, {}, QPoint(-20, 60));
            } else {
                QTest::keyClick(&popup, Qt::Key_Escape);
            }
        });
        QVERIFY(wasOpen);
        QVERIFY(!btn.Popup().isVisible());
        QCOMPARE(field, expected);
        QCOMPARE(repaints, 1);
        QCOMPARE(btn.ColorIndex(), expected);
        QCOMPARE(btn.Color(), PaletteRgb(picked ? expected : 3));
        // The cells are gone once the pop-up has ended.
        QVERIFY(btn.Popup().CellRects().empty());
    }
};

QTEST_MAIN(ColorBtnTest)
#include "color_btn_test.moc"
