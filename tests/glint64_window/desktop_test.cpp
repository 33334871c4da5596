// Glint64 on a real X server: the live view copies the photograph shown in a
// plain window beside it, converts it exactly as the engine does, and saves
// the same files as glint64-convert. Run by scripts/run-on-xvfb.sh on its own Xvfb.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <memory>

#include "glint64/engine/conversion_pipeline.h"
#include "glint64/window/commands.h"
#include "glint64/window/glint_app.h"
#include "glint64/window/glint_view.h"
#include "glint64/window/main_frame.h"
#include "glint64/window/qt_profile.h"
#include "tests/glint64_window/picture_window.h"
#include "tests/glint64_window/test_seam.h"

namespace {

// The desktop as the test knows it should look: the photograph at its place,
// black everywhere else (what no window covers on a bare X server).
class KnownDesktop : public CGrabSource {
public:
    KnownDesktop(const QImage& image, QPoint at) : m_image(image), m_at(at) {}
    void CopyRect(int x, int y, int cx, int cy, std::uint8_t* dest, int stride) const override {
        for (int row = 0; row < cy; ++row)
            for (int col = 0; col < cx; ++col) {
                const QPoint p = QPoint(x + col, y + row) - m_at;
                if (!m_image.rect().contains(p)) continue;
                const QRgb c = m_image.pixel(p);
                std::uint8_t* d = dest + std::size_t(row) * stride + std::size_t(col) * 4;
                d[0] = std::uint8_t(qBlue(c));
                d[1] = std::uint8_t(qGreen(c));
                d[2] = std::uint8_t(qRed(c));
            }
    }

private:
    QImage m_image;
    QPoint m_at;
};

void Wait(int ms) { QTest::qWait(ms); }

// The three colour bytes of every pixel, top row first.
QByteArray PixelsOf(const CPictureBuffer& picture) {
    QByteArray out;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            out.append(reinterpret_cast<const char*>(picture.PixelAt(x, y)), 3);
    return out;
}

QByteArray PixelsOf(const QImage& shot) {
    const QImage rgb = shot.convertToFormat(QImage::Format_RGB32);
    QByteArray out;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = rgb.pixel(x, y);
            const char px[3] = {char(qBlue(c)), char(qGreen(c)), char(qRed(c))};
            out.append(px, 3);
        }
    return out;
}

QByteArray ReadAll(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class DesktopTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void liveViewOfEachSide_data();
    void liveViewOfEachSide();
    void rightKeyShiftsTheRegion();
    void savedFilesMatchTheBatchConverter_data();
    void savedFilesMatchTheBatchConverter();
    void offTheScreen();
    void unreadableDesktopSaidOnce();
    void cleanupTestCase();

private:
    // Puts the window where its region for `location` starts at `region`.
    void Aim(int location, QPoint region);
    // Lets the window repaint after a change and the X server show it.
    void Repaint();
    // The engine's conversion of the known desktop at `origin`.
    QByteArray Expected(QPoint origin);

    QImage m_photo;
    const QPoint m_photoAt{200, 200};
    const QPoint m_region{400, 350};
    std::unique_ptr<PictureWindow> m_photoWindow;
    QTemporaryDir m_dir;
    std::unique_ptr<CGlintApp> m_app;
    CMainFrame* m_frame = nullptr;
};

void DesktopTest::initTestCase() {
    QVERIFY(QGuiApplication::platformName() == QLatin1String("xcb"));
    QImage photo(QStringLiteral(GLINT64_TEST_PHOTO));
    QVERIFY(!photo.isNull());
    m_photo = photo.scaled(800, 533, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_RGB32);
    m_photoWindow = std::make_unique<PictureWindow>(m_photo);
    m_photoWindow->move(m_photoAt);
    m_photoWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_photoWindow.get()));
    Wait(200);
    // The photograph is on the screen as the test knows it.
    const QPixmap shown =
        QGuiApplication::primaryScreen()->grabWindow(0, m_photoAt.x(), m_photoAt.y(), 800, 533);
    QCOMPARE(PixelsOf(shown.toImage()), PixelsOf(m_photo));

    m_app = std::make_unique<CGlintApp>(
        std::make_unique<CQtProfile>(m_dir.filePath(QStringLiteral("glint.ini"))));
    QVERIFY(m_app->InitInstance());
    m_frame = m_app->MainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame));
    // Exact comparisons need a conversion that carries nothing from one
    // repaint to the next.
    m_app->Settings().Dithering = false;
}

void DesktopTest::cleanupTestCase() {
    m_app.reset();
    m_photoWindow.reset();
}

void DesktopTest::Aim(int location, QPoint region) {
    m_app->Settings().Location = location;
    // The view's outer top-left for which the region starts at `region`.
    const GrabOrigin zero = GrabOriginFor(location, 0, 0);
    const QPoint viewAt = region - QPoint(zero.x, zero.y);
    const QPoint viewInFrame = m_frame->View()->mapTo(m_frame, QPoint(0, 0));
    m_frame->move(viewAt - viewInFrame -
                  (m_frame->geometry().topLeft() - m_frame->frameGeometry().topLeft()));
    Repaint();
}

void DesktopTest::Repaint() {
    const int before = m_frame->View()->PaintCount();
    m_frame->View()->update();
    QTRY_VERIFY(m_frame->View()->PaintCount() > before);
    Wait(100);
}

QByteArray DesktopTest::Expected(QPoint origin) {
    auto picture = std::make_unique<CPictureBuffer>();
    picture->Create(320, 200);
    picture->Grab(KnownDesktop(m_photo, m_photoAt), origin.x(), origin.y(), 320, 200);
    AdjustAndConvert(*picture, m_app->Settings());
    return PixelsOf(*picture);
}

void DesktopTest::liveViewOfEachSide_data() {
    QTest::addColumn<int>("location");
    QTest::addColumn<int>("mode");
    QTest::newRow("top, hires") << ID_SOURCE_TOP << ID_MODE_HIRES;
    QTest::newRow("top, multicolour") << ID_SOURCE_TOP << ID_MODE_MULTICOLOUR;
    QTest::newRow("top, multicolour interlaced") << ID_SOURCE_TOP << ID_MODE_MULTICOLOUR_INTERLACED;
    QTest::newRow("top, fli") << ID_SOURCE_TOP << ID_MODE_FLI;
    QTest::newRow("top, fli interlaced") << ID_SOURCE_TOP << ID_MODE_FLI_INTERLACED;
    QTest::newRow("bottom, fli") << ID_SOURCE_BOTTOM << ID_MODE_FLI;
    QTest::newRow("left, multicolour") << ID_SOURCE_LEFT << ID_MODE_MULTICOLOUR;
    QTest::newRow("right, hires") << ID_SOURCE_RIGHT << ID_MODE_HIRES;
}

void DesktopTest::liveViewOfEachSide() {
    QFETCH(int, location);
    QFETCH(int, mode);
    m_app->Settings().Mode = mode;
    Aim(location, m_region);
    CGlintView* view = m_frame->View();
    QCOMPARE(view->LastGrabOrigin(), m_region);
    const QByteArray expected = Expected(m_region);
    QCOMPARE(PixelsOf(view->Picture()), expected);
    // And that is what the window shows on the screen, pixel for pixel.
    const QPoint at = view->mapToGlobal(QPoint(CGlintView::Edge, CGlintView::Edge));
    const QPixmap shown = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 320, 200);
    QCOMPARE(PixelsOf(shown.toImage()), expected);
}

void DesktopTest::rightKeyShiftsTheRegion() {
    m_app->Settings().Mode = ID_MODE_FLI;
    Aim(ID_SOURCE_TOP, m_region);
    CGlintView* view = m_frame->View();
    const QPoint pos = m_frame->pos();
    const int before = view->PaintCount();
    QTest::keyClick(view, Qt::Key_Right);
    QTRY_VERIFY(view->PaintCount() > before);
    Wait(100);
    QCOMPARE(m_frame->pos(), pos + QPoint(1, 0));
    QCOMPARE(view->LastGrabOrigin(), m_region + QPoint(1, 0));
    QCOMPARE(PixelsOf(view->Picture()), Expected(m_region + QPoint(1, 0)));
}

void DesktopTest::savedFilesMatchTheBatchConverter_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("name");
    QTest::newRow("hires") << ID_MODE_HIRES << QStringLiteral("hires");
    QTest::newRow("multicolour interlaced")
        << ID_MODE_MULTICOLOUR_INTERLACED << QStringLiteral("multicolour-interlaced");
    QTest::newRow("fli interlaced") << ID_MODE_FLI_INTERLACED << QStringLiteral("fli-interlaced");
}

void DesktopTest::savedFilesMatchTheBatchConverter() {
    QFETCH(int, mode);
    QFETCH(QString, name);
    m_app->Settings().Mode = mode;
    Aim(ID_SOURCE_LEFT, m_region);
    const QString dir = m_dir.filePath(name);
    QDir().mkpath(dir);
    TestSeam seam;
    seam.answers << dir + QStringLiteral("/live.prg") << dir + QStringLiteral("/live-2.prg");
    m_frame->OnCommand(ID_SAVE_BITMAPS);
    QVERIFY(seam.messages.empty());

    // The same region as a picture file, through the batch converter.
    const QString region = dir + QStringLiteral("/region.png");
    QVERIFY(m_photo.copy(QRect(m_region - m_photoAt, QSize(320, 200))).save(region));
    QProcess convert;
    convert.start(
        QStringLiteral(GLINT64_CONVERT),
        {QStringLiteral("--mode"), name, QStringLiteral("--no-dither"), QStringLiteral("--resize"),
         QStringLiteral("crop"), region, dir + QStringLiteral("/batch.prg")});
    QVERIFY(convert.waitForFinished(60000));
    QCOMPARE(convert.exitCode(), 0);
    QCOMPARE(ReadAll(dir + QStringLiteral("/live.prg")),
             ReadAll(dir + QStringLiteral("/batch.prg")));
    QVERIFY(!ReadAll(dir + QStringLiteral("/live.prg")).isEmpty());
    if (mode == ID_MODE_FLI_INTERLACED)
        QCOMPARE(ReadAll(dir + QStringLiteral("/live-2.prg")),
                 ReadAll(dir + QStringLiteral("/batch-2.prg")));
    else
        QVERIFY(!QFile::exists(dir + QStringLiteral("/live-2.prg")));
}

void DesktopTest::offTheScreen() {
    // At the top of the screen the region above lies off it: all black in.
    m_app->Settings().Mode = ID_MODE_HIRES;
    m_app->Settings().Location = ID_SOURCE_TOP;
    m_frame->move(600, 0);
    Repaint();
    QVERIFY(m_frame->View()->LastGrabOrigin().y() < -199);
    QCOMPARE(PixelsOf(m_frame->View()->Picture()), Expected(m_frame->View()->LastGrabOrigin()));
    // The arrows move on past the edge.
    m_frame->move(0, 0);
    Repaint();
    const QPoint start = m_frame->pos();
    for (int i = 0; i < 3; ++i) QTest::keyClick(m_frame->View(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(m_frame->View(), Qt::Key_Up);
    Wait(100);
    QCOMPARE(m_frame->pos(), start - QPoint(24, 1));
}

void DesktopTest::unreadableDesktopSaidOnce() {
    // In a Wayland session a wholly black grab means the desktop cannot be
    // read (XWayland shows other programs' windows black): the window says
    // so once, not on every repaint. On X11 black is just black.
    TestSeam seam;
    for (const bool wayland : {false, true}) {
        seam.messages.clear();
        if (wayland) qputenv("XDG_SESSION_TYPE", "wayland");
        QTemporaryDir dir;
        CQtProfile profile(dir.filePath(QStringLiteral("glint.ini")));
        CSettings settings;
        CMainFrame frame(settings, profile);
        qputenv("XDG_SESSION_TYPE", "x11");
        frame.View()->OnInitialUpdate(&frame);
        frame.move(1100, 700);  // the region above it lies on bare black desktop
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        for (int key : {Qt::Key_2, Qt::Key_3, Qt::Key_Right, Qt::Key_Down}) {
            const int before = frame.View()->PaintCount();
            QTest::keyClick(frame.View(), Qt::Key(key));
            QTRY_VERIFY(frame.View()->PaintCount() > before);
        }
        Wait(50);
        QCOMPARE(seam.messages.size(), std::size_t(wayland ? 1 : 0));
        if (wayland) QVERIFY(seam.messages[0].text.contains(QStringLiteral("QT_QPA_PLATFORM=xcb")));
    }
}

QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
