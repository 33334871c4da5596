// The settings dialog over the real Glint64 window on an X server of its own
// (run by scripts/run-on-xvfb.sh): a saturation change shows at once in the live view
// as exactly the engine's conversion of the pattern beside it with that
// saturation, and Cancel brings the first picture back, also after the mode
// was changed with a key in the main window.
#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "glint64/engine/conversion_pipeline.h"
#include "glint64/engine/memory_grab_source.h"
#include "glint64/engine/picture_buffer.h"
#include "glint64/window/commands.h"
#include "glint64/window/glint_app.h"
#include "glint64/window/glint_view.h"
#include "glint64/window/main_frame.h"
#include "glint64/window/qt_profile.h"
#include "glint64/window/settings_dlg.h"
#include "tests/glint64_window/picture_window.h"

namespace {

QImage GrabScreen(const QRect& r) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// A colourful picture: hues across, brightness down, with bands of grey, so
// every adjustment changes the converted picture.
QImage Pattern(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int grey = (y / 20) % 3 == 0;
            img.setPixelColor(
                x, y,
                grey ? QColor(x % 256, x % 256, x % 256)
                     : QColor::fromHsv((x * 2) % 360, 120 + y % 100, 80 + (y * 3) % 170));
        }
    return img;
}

// Pixels equal in red, green and blue.
bool SamePicture(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF)) return false;
    return true;
}

}  // namespace

class SettingsLiveTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_profileDir;
    const QImage m_pattern = Pattern(700, 300).convertToFormat(QImage::Format_RGB888);
    std::unique_ptr<PictureWindow> m_source;
    std::unique_ptr<CGlintApp> m_glint;

    CMainFrame* Frame() const { return m_glint->MainFrame(); }
    CGlintView* View() const { return Frame()->View(); }

    // The view's picture as it is on the screen.
    QImage Shown() const {
        const QPoint at = View()->mapToGlobal(QPoint(CGlintView::Edge, CGlintView::Edge));
        return GrabScreen(QRect(at, QSize(CPictureBuffer::Width, CPictureBuffer::Height)));
    }

    // The engine's conversion, with `settings`, of the pattern where the view
    // grabbed last (the pattern window lies at the desktop's top-left corner).
    QImage Expected(const CSettings& settings) const {
        const CMemoryGrabSource source(RgbPixelView{m_pattern.constBits(), m_pattern.width(),
                                                    m_pattern.height(),
                                                    size_t(m_pattern.bytesPerLine())});
        const QPoint origin = View()->LastGrabOrigin();
        CPictureBuffer picture;
        picture.Create(CPictureBuffer::Width, CPictureBuffer::Height);
        picture.Grab(source, origin.x(), origin.y(), CPictureBuffer::Width, CPictureBuffer::Height);
        AdjustAndConvert(picture, settings);
        QImage out(CPictureBuffer::Width, CPictureBuffer::Height, QImage::Format_RGB32);
        for (int y = 0; y < CPictureBuffer::Height; ++y)
            std::memcpy(out.scanLine(y), picture.PixelAt(0, y), CPictureBuffer::Width * 4);
        picture.Release();
        return out;
    }

private slots:
    void initTestCase() {
        m_source = std::make_unique<PictureWindow>(m_pattern);
        m_source->move(0, 0);
        m_source->show();
        QTest::qWait(300);
        // Multicolour without dithering: dithering carries part of one
        // picture's error into the next, so only an undithered picture is
        // the same whatever was shown before it.
        auto profile =
            std::make_unique<CQtProfile>(m_profileDir.filePath(QStringLiteral("glint.ini")));
        profile->WriteProfileInt(CSettings::Section, "Dithering", 0);
        profile->WriteProfileInt(CSettings::Section, "Mode", ID_MODE_MULTICOLOUR);
        m_glint = std::make_unique<CGlintApp>(std::move(profile));
        QVERIFY(m_glint->InitInstance());
        // The view 246 pixels below the region it copies, which lies on the
        // pattern.
        const QPoint viewOffset = View()->mapTo(Frame(), QPoint(0, 0));
        Frame()->move(QPoint(28, 30 + 246) - viewOffset);
        QTest::qWait(500);
        QVERIFY(QRect(0, 0, 700, 300)
                    .contains(QRect(View()->LastGrabOrigin(),
                                    QSize(CPictureBuffer::Width, CPictureBuffer::Height))));
    }

    void saturationFollowsAndCancelRestores() {
        const QImage expectedFirst = Expected(m_glint->Settings());
        QVERIFY(QTest::qWaitFor([&] { return SamePicture(Shown(), expectedFirst); }));
        const QImage first = Shown();

        Frame()->OnCommand(ID_SETTINGS);
        CSettingsDlg* dlg = View()->SettingsDialog();
        QVERIFY(dlg && dlg->isVisible());
        // It opens beside the window, not over the region the view copies.
        const QRect region(View()->LastGrabOrigin(),
                           QSize(CPictureBuffer::Width, CPictureBuffer::Height));
        QVERIFY(QTest::qWaitFor([&] { return !dlg->frameGeometry().intersects(region); }, 1000));
        dlg->move(Frame()->frameGeometry().right() + 40, 320);
        QTest::qWait(300);

        auto* enable =
            qobject_cast<QAbstractButton*>(dlg->Control(CSettingsDlg::IDC_ENABLE_SATURATION));
        QTest::mouseClick(enable, Qt::LeftButton, {}, QPoint(5, enable->height() / 2));
        auto* slider = qobject_cast<QSlider*>(dlg->Control(CSettingsDlg::IDC_SATURATION));
        QVERIFY(slider->isEnabled());
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_End);  // 400 %
        QCOMPARE(m_glint->Settings().Saturation, 400);
        QVERIFY(m_glint->Settings().EnableSaturation);

        const QImage expectedAfter = Expected(m_glint->Settings());
        QVERIFY(!SamePicture(expectedAfter, first));
        QVERIFY(QTest::qWaitFor([&] { return SamePicture(Shown(), expectedAfter); }));

        // Key 1 in the main window (hires) while the dialog is open: Cancel
        // takes that back too.
        QTest::keyClick(View(), Qt::Key_1);
        QCOMPARE(m_glint->Settings().Mode, ID_MODE_HIRES);

        auto* cancel = qobject_cast<QAbstractButton*>(dlg->Control(CSettingsDlg::IDCANCEL_BUTTON));
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(!dlg->isVisible());
        QVERIFY(!m_glint->Settings().EnableSaturation);
        QCOMPARE(m_glint->Settings().Saturation, 100);
        QCOMPARE(m_glint->Settings().Mode, ID_MODE_MULTICOLOUR);
        QVERIFY(QTest::qWaitFor([&] { return SamePicture(Shown(), first); }));

        // Shown again after the source side changed to where the dialog
        // was: it moves off the new region. A place clear of the window and
        // the region is kept.
        Frame()->OnCommand(ID_SOURCE_RIGHT);
        QTest::qWait(200);
        const QRect right(View()->LastGrabOrigin(),
                          QSize(CPictureBuffer::Width, CPictureBuffer::Height));
        QVERIFY(dlg->frameGeometry().intersects(right));
        Frame()->OnCommand(ID_SETTINGS);
        QVERIFY(QTest::qWaitFor([&] { return !dlg->frameGeometry().intersects(right); }, 1000));
        QVERIFY(!dlg->frameGeometry().intersects(Frame()->frameGeometry()));
        dlg->reject();
        dlg->move(800, 560);
        Frame()->OnCommand(ID_SETTINGS);
        QTest::qWait(200);
        QCOMPARE(dlg->pos(), QPoint(800, 560));
        dlg->reject();
    }

    void cleanupTestCase() {
        m_glint.reset();
        m_source.reset();
    }
};

QTEST_MAIN(SettingsLiveTest)
#include "settings_live_test.moc"
