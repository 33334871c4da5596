// The Glint64 window on the offscreen platform: geometry, menus, keys, check
// marks, repaints, the profile and the save commands.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <array>
#include <memory>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "common/ui/dialog_units.h"
#include "glint64/engine/conversion_choices.h"
#include "glint64/engine/conversion_pipeline.h"
#include "glint64/output/bitmap_files.h"
#include "glint64/output/exe_builder.h"
#include "glint64/window/about_dlg.h"
#include "glint64/window/commands.h"
#include "glint64/window/glint_app.h"
#include "glint64/window/glint_view.h"
#include "glint64/window/help_dlg.h"
#include "glint64/window/hot_static.h"
#include "glint64/window/main_frame.h"
#include "glint64/window/qt_profile.h"
#include "glint64/window/settings_dlg.h"
#include "glint64/window/source_region.h"
#include "tests/glint64_window/pattern_source.h"
#include "tests/glint64_window/test_seam.h"

namespace {

// Lets posted events and pending repaints run.
void Settle() {
    // Runs five rounds of posted-event delivery and event processing, so events posted while
    // earlier ones are handled also run before a test reads paint counts or positions. A repaint
    // requested by a command is one such event.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Returns an empty array when the file cannot be opened. A missing file therefore compares equal
// only to another missing or empty file, and never to expected non-empty contents.
QByteArray ReadAll(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Wraps a builder's byte vector so it can be compared directly with what ReadAll returns from
// disk.
QByteArray Bytes(const std::vector<std::uint8_t>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}

// A shown main window over a temporary profile, grabbing from a pattern.
struct Window {
    // Any stored values are written and synced to the profile file before CMainFrame is
    // constructed, so the settings it loads already see them (checkMarks relies on this). The
    // pattern source is attached before OnInitialUpdate, and the window is shown at (400, 400).
    explicit Window(const std::function<void(QSettings&)>& stored = {})
        : profile(dir.filePath(QStringLiteral("glint.ini"))) {
        if (stored) {
            stored(profile.settings());
            profile.settings().sync();
        }
        frame = std::make_unique<CMainFrame>(settings, profile);
        // The view grabs from the pattern instead of the screen. Every grab is then deterministic,
        // and its origin and count are recorded in source.origin and source.grabs.
        view()->SetGrabSource(&source);
        view()->OnInitialUpdate(frame.get());
        frame->setWindowTitle(QString::fromLatin1(CGlintApp::Caption));
        frame->move(400, 400);
        frame->show();
        // An unexposed window only produces a warning and construction goes on; later paint-count
        // comparisons are what fail in that case.
        if (!QTest::qWaitForWindowExposed(frame.get())) qWarning("main window not exposed");
        Settle();
    }
    CGlintView* view() const { return frame->View(); }
    QString iniFile() const { return dir.filePath(QStringLiteral("glint.ini")); }
    // Presses a key in the window and returns how many repaints followed.
    int Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Settle();
        const int before = view()->PaintCount();
        QTest::keyClick(view(), Qt::Key(key), mods);
        Settle();
        return view()->PaintCount() - before;
    }

    // Member order matters. dir comes before profile, which is built from dir's path; settings and
    // profile come before frame, which is constructed from them. frame is last, so it is destroyed
    // first, while the source its view points at still exists.
    QTemporaryDir dir;
    CQtProfile profile;
    CSettings settings;
    PatternSource source;
    std::unique_ptr<CMainFrame> frame;
};

// Flattens a menu into strings: "-" for a separator, "Text {child, child}" for a submenu
// (recursively), and the plain text otherwise. menuTexts compares these with exact lists, so tabs,
// padding and mnemonics all count.
QStringList MenuTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            texts << QStringLiteral("-");
        else if (a->menu())
            texts << a->text() + QStringLiteral(" {") +
                         MenuTexts(a->menu()).join(QStringLiteral(", ")) + QStringLiteral("}");
        else
            texts << a->text();
    }
    return texts;
}

// Index 0 is File, 1 Options and 2 Help, in the order menuTexts checks.
QMenu* TopMenu(CMainFrame& frame, int index) {
    return frame.menuBar()->actions().at(index)->menu();
}

}  // namespace

// QtTest runs the private slots in declaration order. Each _data slot supplies rows to the slot of
// the same name, which then runs once per row.
class WindowTest : public QObject {
    Q_OBJECT
private slots:
    void keyTable_data();
    void keyTable();
    void sourceRegion_data();
    void sourceRegion();
    void settingsDialogPlace_data();
    void settingsDialogPlace();
    void startUp();
    void geometryAndFlags();
    void menuTexts();
    void keysRunTheirCommands();
    void keysThatDoNothing();
    void arrowsMove();
    void helpKeyOpensHelpOnlyWithoutModifiers();
    void checkMarks_data();
    void checkMarks();
    void commandsRepaintOnce();
    void dragPostsOneRepaintPerMove();
    void settingsDialogRepaintsAndCancels();
    void settingsDialogChoicesOkAndCancel_data();
    void settingsDialogChoicesOkAndCancel();
    void profileDefaultsAndRoundTrip();
    void damagedProfileValues();
    void nothingWrittenWithoutSaveDefaults();
    void saveBitmaps_data();
    void saveBitmaps();
    void saveFliInterlacedSecondCancelled();
    void saveKeepsThePictureOfTheCommand();
    void saveExecutable();
    void saveErrors();
    void conversionChoicesInTheProfile();
    void liveViewQuickSavesBest();
    void aboutBox();
    void helpBox();
};

// The key table separates the keypad: keypad digits map to no command, while a keypad arrow still
// moves. A modifier beyond what a command expects (Ctrl+Shift+B, Ctrl+Shift+Right, Alt+Right)
// gives 0, and so does 8, which is past the seven modes.
void WindowTest::keyTable_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<int>("command");
    // Modifiers are kept as plain ints to fit an int column; keyTable rebuilds them with
    // Qt::KeyboardModifiers(mods).
    const int none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier,
              alt = Qt::AltModifier, pad = Qt::KeypadModifier;
    QTest::newRow("1") << int(Qt::Key_1) << none << ID_MODE_HIRES;
    QTest::newRow("5") << int(Qt::Key_5) << none << ID_MODE_FLI_INTERLACED;
    QTest::newRow("keypad 1") << int(Qt::Key_1) << pad << 0;
    QTest::newRow("keypad 5") << int(Qt::Key_5) << pad << 0;
    QTest::newRow("6") << int(Qt::Key_6) << none << ID_MODE_HIRES_CELLS;
    QTest::newRow("7") << int(Qt::Key_7) << none << ID_MODE_MULTICOLOUR_CELLS;
    QTest::newRow("keypad 7") << int(Qt::Key_7) << pad << 0;
    QTest::newRow("8") << int(Qt::Key_8) << none << 0;
    QTest::newRow("Ctrl+1") << int(Qt::Key_1) << ctrl << 0;
    QTest::newRow("Ctrl+B") << int(Qt::Key_B) << ctrl << ID_SAVE_BITMAPS;
    QTest::newRow("B") << int(Qt::Key_B) << none << 0;
    QTest::newRow("Ctrl+Shift+B") << int(Qt::Key_B) << (ctrl | shift) << 0;
    QTest::newRow("Ctrl+S") << int(Qt::Key_S) << ctrl << ID_SAVE_EXECUTABLE;
    QTest::newRow("Ctrl+D") << int(Qt::Key_D) << ctrl << ID_DITHERING;
    QTest::newRow("Ctrl+O") << int(Qt::Key_O) << ctrl << ID_SETTINGS;
    QTest::newRow("Left") << int(Qt::Key_Left) << none << ID_MOVE_LEFT;
    QTest::newRow("keypad Left") << int(Qt::Key_Left) << pad << ID_MOVE_LEFT;
    QTest::newRow("Shift+Down") << int(Qt::Key_Down) << shift << ID_MOVE_DOWN8;
    QTest::newRow("Ctrl+Up") << int(Qt::Key_Up) << ctrl << ID_SOURCE_TOP;
    QTest::newRow("Ctrl+Right") << int(Qt::Key_Right) << ctrl << ID_SOURCE_RIGHT;
    QTest::newRow("Ctrl+Shift+Right") << int(Qt::Key_Right) << (ctrl | shift) << 0;
    QTest::newRow("Alt+Right") << int(Qt::Key_Right) << alt << 0;
    // F1 gives 0 here, yet helpKeyOpensHelpOnlyWithoutModifiers shows it opens help, so the help
    // key reaches its dialog by a path other than this table.
    QTest::newRow("F1 is not a key of the table") << int(Qt::Key_F1) << none << 0;
}

void WindowTest::keyTable() {
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(int, command);
    QCOMPARE(AcceleratorCommand(key, Qt::KeyboardModifiers(mods)), command);
}

void WindowTest::sourceRegion_data() {
    QTest::addColumn<int>("location");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QPoint>("origin");
    // The view's outer rectangle starts at (1000, 500). A classic frame: a
    // 4-pixel border, 19-pixel caption and 19-pixel menu above the view.
    const QRect classic(996, 458, 332, 250);
    // Top: x is the view's left plus 2, giving 1002. y is 500 - 246 = 254, so the 200-high region
    // ends at 454, already clear of the classic frame's top at 458.
    QTest::newRow("classic top") << ID_SOURCE_TOP << classic << QPoint(1002, 254);
    // Bottom: 500 + 210 = 710, which already lies past the frame's lower edge at 458 + 250 = 708.
    QTest::newRow("classic bottom") << ID_SOURCE_BOTTOM << classic << QPoint(1002, 710);
    // Left: 1000 - 326 = 674, so the 320-wide region ends at 994, left of the frame's 996. y is
    // the view's top plus 2, giving 502.
    QTest::newRow("classic left") << ID_SOURCE_LEFT << classic << QPoint(674, 502);
    // Right: 1000 + 330 = 1330, which is past the frame's right edge at 996 + 332 = 1328.
    QTest::newRow("classic right") << ID_SOURCE_RIGHT << classic << QPoint(1330, 502);
    // A location that is none of the four falls back to the top rule and gives the same origin.
    QTest::newRow("unknown is top") << 4711 << classic << QPoint(1002, 254);
    // A wide frame: thick borders and a tall title bar reach past the offsets,
    // so the region starts just outside the frame.
    const QRect wide(980, 420, 364, 310);
    // This frame's top is 420. 420 - 200 = 220 lies above 254, so the region ends exactly at the
    // frame's top edge.
    QTest::newRow("wide top") << ID_SOURCE_TOP << wide << QPoint(1002, 220);
    // The frame's bottom is 420 + 310 = 730, beyond 710, so the region starts there.
    QTest::newRow("wide bottom") << ID_SOURCE_BOTTOM << wide << QPoint(1002, 730);
    // 980 - 320 = 660, so the region ends at the frame's left edge instead of at 994.
    QTest::newRow("wide left") << ID_SOURCE_LEFT << wide << QPoint(660, 502);
    // The frame's right is 980 + 364 = 1344, beyond 1330.
    QTest::newRow("wide right") << ID_SOURCE_RIGHT << wide << QPoint(1344, 502);
}

// The view's outer top-left is fixed at (1000, 500) for every row; only the frame and location
// vary.
void WindowTest::sourceRegion() {
    QFETCH(int, location);
    QFETCH(QRect, frame);
    QFETCH(QPoint, origin);
    QCOMPARE(SourceRegionOrigin(location, QPoint(1000, 500), frame), origin);
}

// The settings dialog opens beside the window, away from the region the
// view copies, sliding along the window's edge to stay on the screen; where
// the far side has no room it takes another side.
void WindowTest::settingsDialogPlace_data() {
    QTest::addColumn<int>("location");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QPoint>("origin");
    // With a 500x392 dialog on a 1920x1050 screen, every row keeps an 8-pixel gap to this frame,
    // which spans 700..1032 by 400..650.
    const QRect frame(700, 400, 332, 250);
    // Below the frame: 650 + 8 = 658, with the left edge aligned to the frame's.
    QTest::newRow("top: below") << ID_SOURCE_TOP << frame << QPoint(700, 658);
    // Above the frame: 400 - 8 - 392 = 0, exactly at the screen's top.
    QTest::newRow("bottom: above") << ID_SOURCE_BOTTOM << frame << QPoint(700, 0);
    // Right of the frame: 1032 + 8 = 1040, with the top aligned to the frame's.
    QTest::newRow("left: right") << ID_SOURCE_LEFT << frame << QPoint(1040, 400);
    // Left of the frame: 700 - 8 - 500 = 192.
    QTest::newRow("right: left") << ID_SOURCE_RIGHT << frame << QPoint(192, 400);
    // Below at x 1500 the dialog would end at 2000, so it slides left to 1920 - 500 = 1420.
    QTest::newRow("slid left at the right edge")
        << ID_SOURCE_TOP << QRect(1500, 400, 332, 250) << QPoint(1420, 658);
    // Below would start at 800 + 250 + 8 = 1058, off a 1050-high screen. The dialog goes right at
    // 1040 instead, and its y slides up to 1050 - 392 = 658.
    QTest::newRow("no room below: right")
        << ID_SOURCE_TOP << QRect(700, 800, 332, 250) << QPoint(1040, 658);
}

// Besides the exact point, three properties are checked: the dialog is fully on the screen, it
// does not overlap the frame, and it does not overlap the 320x200 region the view copies.
void WindowTest::settingsDialogPlace() {
    QFETCH(int, location);
    QFETCH(QRect, frame);
    QFETCH(QPoint, origin);
    const QSize dialog(500, 392);
    const QRect screen(0, 0, 1920, 1050);
    const QPoint at = SettingsDialogOrigin(location, frame, dialog, screen);
    QCOMPARE(at, origin);
    const QRect placed(at, dialog);
    QVERIFY(screen.contains(placed));
    QVERIFY(!placed.intersects(frame));
    // (4, 42) are the classic frame's offsets: a 4-pixel border, plus 4 + 19 + 19 = 42 for the
    // border, caption and menu above the view.
    const QPoint viewTopLeft = frame.topLeft() + QPoint(4, 42);
    QVERIFY(!placed.intersects(
        QRect(SourceRegionOrigin(location, viewTopLeft, frame), QSize(320, 200))));
}

// Mode and Location are written with raw QSettings before the application starts. The file's bytes
// are then kept so the end of the test can show that nothing was written back.
void WindowTest::startUp() {
    // The stored settings are in force from the first repaint on; the
    // caption is the program's, not a document's.
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("glint.ini"));
    {
        // The block ends the QSettings object's life, which writes the file before ReadAll and the
        // application read it.
        QSettings raw(ini, QSettings::IniFormat);
        raw.setValue("Settings/Mode", ID_MODE_FLI);
        raw.setValue("Settings/Location", ID_SOURCE_RIGHT);
    }
    const QByteArray stored = ReadAll(ini);
    TestSeam seam;  // the first repaint may grab the (offscreen) desktop
    CGlintApp app(std::make_unique<CQtProfile>(ini));
    PatternSource source;
    QVERIFY(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    frame->View()->SetGrabSource(&source);
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    Settle();
    QVERIFY(frame->View()->PaintCount() >= 1);
    QCOMPARE(app.Settings().Mode, ID_MODE_FLI);
    const QPoint tl = frame->View()->mapToGlobal(QPoint(0, 0));
    // The stored right location is already in force: the grab starts 330 right of the view's left
    // edge and 2 below its top.
    QCOMPARE(frame->View()->LastGrabOrigin(), QPoint(tl.x() + 330, tl.y() + 2));
    QCOMPARE(frame->windowTitle(), QStringLiteral("Glint64 0.1 beta 3"));
    QVERIFY(!frame->windowIcon().isNull());
    QVERIFY(frame->View()->SettingsDialog());
    QVERIFY(!frame->View()->SettingsDialog()->isVisible());
    QCOMPARE(frame->View()->SettingsDialog()->parentWidget(), static_cast<QWidget*>(frame));

    // About comes from the application, modal over the window.
    bool sawAbout = false;
    // The zero-delay timer fires inside the modal About dialog's event loop. It checks that the
    // active modal widget is a CAboutDlg parented to the frame, then closes it so trigger()
    // returns.
    QTimer::singleShot(0, [&] {
        if (auto* about = dynamic_cast<CAboutDlg*>(QApplication::activeModalWidget())) {
            sawAbout = about->parentWidget() == frame;
            about->close();
        }
    });
    frame->Action(ID_APP_ABOUT)->trigger();
    QVERIFY(sawAbout);
    // Exit closes the window and writes nothing.
    frame->Action(ID_APP_EXIT)->trigger();
    Settle();
    QVERIFY(!frame->isVisible());
    // The profile bytes are identical after start-up, painting, About and Exit.
    QCOMPARE(ReadAll(ini), stored);
}

void WindowTest::geometryAndFlags() {
    Window w;
    CMainFrame& frame = *w.frame;
    // The view is the 320x200 picture plus 4 pixels each way. contentsRect equals the full size,
    // so no frame of the view's own eats into it.
    QCOMPARE(w.view()->size(), QSize(324, 204));
    QCOMPARE(w.view()->contentsRect().size(), QSize(324, 204));
    QCOMPARE(frame.centralWidget(), static_cast<QWidget*>(w.view()));
    // The frame holds only the menu bar and the 204-high view, and min equals max below, so its
    // size is fixed.
    QCOMPARE(frame.height(), frame.menuBar()->height() + 204);
    QCOMPARE(frame.width(), 324);
    QCOMPARE(frame.minimumSize(), frame.maximumSize());
    const Qt::WindowFlags flags = frame.windowFlags();
    QVERIFY(flags & Qt::WindowStaysOnTopHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    // The view grabs relative to its own outer rectangle.
    const QPoint tl = w.view()->mapToGlobal(QPoint(0, 0));
    // The default top location grabs 2 right of the view's left edge and 246 above its top, so the
    // 200-high region ends 46 pixels above the view.
    QCOMPARE(w.view()->LastGrabOrigin(), QPoint(tl.x() + 2, tl.y() - 246));
}

// Menu texts are compared exactly: the text after a tab is the key hint shown, and the padding
// spaces before some tabs are part of the text.
void WindowTest::menuTexts() {
    Window w;
    QStringList bar;
    for (QAction* a : w.frame->menuBar()->actions()) bar << a->text();
    QCOMPARE(bar, (QStringList{"&File", "&Options", "&Help"}));
    QCOMPARE(MenuTexts(TopMenu(*w.frame, 0)),
             (QStringList{"Save C64 &bitmap(s)\tCtrl+B", "&Save C64 executable    \tCtrl+S", "-",
                          "E&xit"}));
    QCOMPARE(
        MenuTexts(TopMenu(*w.frame, 1)),
        (QStringList{"Mode\t1-7 {Hires\t(2 colours), Multicolour\t(4 colours), Multicolour "
                     "interlaced\t(4 colours), FLI\t(16 colours), FLI interlaced\t(16 colours), "
                     "Hires cells\t(2 of 16 a cell), Multicolour cells\t(3 of 16 a cell + 1)}",
                     "Source &location    \tCtrl+arrows {&Top, &Bottom, &Left, &Right}",
                     "&Dithering\tCtrl+D", "-", "&Settings\tCtrl+O"}));
    QCOMPARE(MenuTexts(TopMenu(*w.frame, 2)),
             (QStringList{"&Help\tF1", "-", "&About C64Glint..."}));
    // No item carries a shortcut of its own: the keys come from the key table.
    for (QAction* a : w.frame->findChildren<QAction*>()) QVERIFY(a->shortcut().isEmpty());
}

// Each case is one key press that must give exactly one repaint and leave Mode and Location as
// listed. The repeated 1 and Ctrl+Right rows show that a command setting a value already in force
// still repaints once.
void WindowTest::keysRunTheirCommands() {
    Window w;
    CSettings& s = w.settings;
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        int mode;
        int location;
    } cases[] = {
        {Qt::Key_2, {}, ID_MODE_MULTICOLOUR, ID_SOURCE_TOP},
        {Qt::Key_3, {}, ID_MODE_MULTICOLOUR_INTERLACED, ID_SOURCE_TOP},
        {Qt::Key_4, {}, ID_MODE_FLI, ID_SOURCE_TOP},
        {Qt::Key_5, {}, ID_MODE_FLI_INTERLACED, ID_SOURCE_TOP},
        {Qt::Key_6, {}, ID_MODE_HIRES_CELLS, ID_SOURCE_TOP},
        {Qt::Key_7, {}, ID_MODE_MULTICOLOUR_CELLS, ID_SOURCE_TOP},
        {Qt::Key_1, {}, ID_MODE_HIRES, ID_SOURCE_TOP},
        {Qt::Key_1, {}, ID_MODE_HIRES, ID_SOURCE_TOP},  // again: same value, still one repaint
        {Qt::Key_Down, Qt::ControlModifier, ID_MODE_HIRES, ID_SOURCE_BOTTOM},
        {Qt::Key_Left, Qt::ControlModifier, ID_MODE_HIRES, ID_SOURCE_LEFT},
        {Qt::Key_Right, Qt::ControlModifier, ID_MODE_HIRES, ID_SOURCE_RIGHT},
        {Qt::Key_Right, Qt::ControlModifier, ID_MODE_HIRES, ID_SOURCE_RIGHT},
        {Qt::Key_Up, Qt::ControlModifier, ID_MODE_HIRES, ID_SOURCE_TOP},
    };
    for (const auto& c : cases) {
        QCOMPARE(w.Press(c.key, c.mods), 1);
        QCOMPARE(s.Mode, c.mode);
        QCOMPARE(s.Location, c.location);
    }
    // Each location grabs from its side of the view.
    const QPoint tl = w.view()->mapToGlobal(QPoint(0, 0));
    // Location is already right, but the press repaints once more, so LastGrabOrigin is taken
    // after tl was read.
    w.Press(Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(w.view()->LastGrabOrigin(), QPoint(tl.x() + 330, tl.y() + 2));

    // Ctrl+D flips Dithering on each press, so two presses restore whatever value the window
    // started with.
    const bool dithering = s.Dithering;
    QCOMPARE(w.Press(Qt::Key_D, Qt::ControlModifier), 1);
    QCOMPARE(s.Dithering, !dithering);
    QCOMPARE(w.Press(Qt::Key_D, Qt::ControlModifier), 1);
    QCOMPARE(s.Dithering, dithering);

    QVERIFY(!w.view()->SettingsDialog()->isVisible());
    w.Press(Qt::Key_O, Qt::ControlModifier);
    QVERIFY(w.view()->SettingsDialog()->isVisible());
    // The dialog is hidden again so it does not stay open for the save keys below.
    w.view()->SettingsDialog()->hide();

    // The seam's answer list is empty, so each save dialog returns an empty name and is treated as
    // cancelled; saveTitles counts one entry per dialog.
    TestSeam seam;  // both save keys open the save dialog (cancelled here)
    w.Press(Qt::Key_B, Qt::ControlModifier);
    w.Press(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(seam.saveTitles.size(), 2);
}

// Keypad digits, Ctrl+Shift+Left and 8 must not repaint, change the default hires mode, move the
// frame or change the top location.
void WindowTest::keysThatDoNothing() {
    Window w;
    const QPoint pos = w.frame->pos();
    for (int key : {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5, Qt::Key_6, Qt::Key_7}) {
        QCOMPARE(w.Press(key, Qt::KeypadModifier), 0);
        QCOMPARE(w.settings.Mode, ID_MODE_HIRES);
    }
    QCOMPARE(w.Press(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier), 0);
    QCOMPARE(w.Press(Qt::Key_8), 0);
    QCOMPARE(w.frame->pos(), pos);
    QCOMPARE(w.settings.Location, ID_SOURCE_TOP);
}

// Plain arrows step 1 pixel and Shift+arrows 8. The frame position, the view's recorded origin and
// the origin the pattern source was last asked for must all move by the same step, so the region
// follows the window.
void WindowTest::arrowsMove() {
    Window w;
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        QPoint step;
    } cases[] = {
        {Qt::Key_Right, {}, {1, 0}},
        {Qt::Key_Left, {}, {-1, 0}},
        {Qt::Key_Up, {}, {0, -1}},
        {Qt::Key_Down, {}, {0, 1}},
        {Qt::Key_Right, Qt::ShiftModifier, {8, 0}},
        {Qt::Key_Left, Qt::ShiftModifier, {-8, 0}},
        {Qt::Key_Up, Qt::ShiftModifier, {0, -8}},
        {Qt::Key_Down, Qt::ShiftModifier, {0, 8}},
    };
    for (const auto& c : cases) {
        const QPoint pos = w.frame->pos();
        const QPoint grab = w.view()->LastGrabOrigin();
        QCOMPARE(w.Press(c.key, c.mods), 1);
        QCOMPARE(w.frame->pos(), pos + c.step);
        QCOMPARE(w.view()->LastGrabOrigin(), grab + c.step);
        QCOMPARE(w.source.origin, grab + c.step);
    }
}

// watch() arms a zero-delay timer before each click. If a modal widget has opened by then, it
// records whether that widget is a CHelpDlg and closes it; if none opened, opened stays empty and
// the case reads as false.
void WindowTest::helpKeyOpensHelpOnlyWithoutModifiers() {
    Window w;
    QString opened;
    auto watch = [&] {
        QTimer::singleShot(0, [&] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                opened = dynamic_cast<CHelpDlg*>(m) ? QStringLiteral("CHelpDlg")
                                                    : QStringLiteral("other");
                m->close();
            }
        });
    };
    const struct {
        Qt::KeyboardModifiers mods;
        bool opens;
    } cases[] = {{Qt::NoModifier, true},
                 {Qt::ShiftModifier, false},
                 {Qt::ControlModifier, false},
                 {Qt::AltModifier, false}};
    for (const auto& c : cases) {
        opened.clear();
        watch();
        QTest::keyClick(w.view(), Qt::Key_F1, c.mods);
        Settle();
        QCOMPARE(opened == QLatin1String("CHelpDlg"), c.opens);
    }
    // From the settings dialog too.
    w.view()->SettingsDialog()->show();
    opened.clear();
    watch();
    QTest::keyClick(w.view()->SettingsDialog(), Qt::Key_F1);
    Settle();
    QCOMPARE(opened, QStringLiteral("CHelpDlg"));
    w.view()->SettingsDialog()->hide();
    // And from the About box, which is the program's too.
    CAboutDlg about(w.frame.get());
    about.show();
    opened.clear();
    watch();
    QTest::keyClick(&about, Qt::Key_F1);
    Settle();
    QCOMPARE(opened, QStringLiteral("CHelpDlg"));
}

// The rows include modes and locations that match no menu item, including 0 and negative values.
// checkMarks expects such values to be kept as stored and to check none of the corresponding
// items.
void WindowTest::checkMarks_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("location");
    QTest::addColumn<int>("dithering");
    QTest::newRow("hires, top") << ID_MODE_HIRES << ID_SOURCE_TOP << 1;
    QTest::newRow("fli interlaced, right, no dithering")
        << ID_MODE_FLI_INTERLACED << ID_SOURCE_RIGHT << 0;
    QTest::newRow("multicolour, bottom") << ID_MODE_MULTICOLOUR << ID_SOURCE_BOTTOM << 1;
    QTest::newRow("hires cells, right") << ID_MODE_HIRES_CELLS << ID_SOURCE_RIGHT << 1;
    QTest::newRow("multicolour cells, top") << ID_MODE_MULTICOLOUR_CELLS << ID_SOURCE_TOP << 0;
    QTest::newRow("the unused number between the modes") << 32801 << ID_SOURCE_TOP << 1;
    QTest::newRow("unknown mode 0 and location") << 0 << 12345 << 1;
    QTest::newRow("negative numbers") << -32796 << -1 << 0;
}

void WindowTest::checkMarks() {
    QFETCH(int, mode);
    QFETCH(int, location);
    QFETCH(int, dithering);
    // The three values are written to the profile before the window loads its settings.
    Window w([&](QSettings& s) {
        s.setValue("Settings/Mode", mode);
        s.setValue("Settings/Location", location);
        s.setValue("Settings/Dithering", dithering);
    });
    QCOMPARE(w.settings.Mode, mode);
    QMenu* options = TopMenu(*w.frame, 1);
    // The Options menu and its first two submenus (Mode and Source location) are each opened by
    // emitting aboutToShow. Each opening must repaint exactly once.
    for (QMenu* menu :
         {options, options->actions().at(0)->menu(), options->actions().at(1)->menu()}) {
        Settle();
        const int before = w.view()->PaintCount();
        QMetaObject::invokeMethod(menu, "aboutToShow");
        Settle();
        QCOMPARE(w.view()->PaintCount() - before, 1);
    }
    // Exactly the item whose command equals the stored mode is checked; an unknown mode leaves
    // every mode item unchecked.
    for (const ModeNames& m : kModeNames)
        QCOMPARE(w.frame->Action(m.command)->isChecked(), m.command == mode);
    for (int id : {ID_SOURCE_TOP, ID_SOURCE_BOTTOM, ID_SOURCE_LEFT, ID_SOURCE_RIGHT})
        QCOMPARE(w.frame->Action(id)->isChecked(), id == location);
    QCOMPARE(w.frame->Action(ID_DITHERING)->isChecked(), dithering != 0);
    // Unknown locations grab above the window.
    const QPoint tl = w.view()->mapToGlobal(QPoint(0, 0));
    // Every location other than bottom and right, known or not, grabs like top: x + 2 and y - 246
    // from the view's corner.
    if (location != ID_SOURCE_BOTTOM && location != ID_SOURCE_RIGHT)
        QCOMPARE(w.view()->LastGrabOrigin(), QPoint(tl.x() + 2, tl.y() - 246));
}

// Triggering each action repaints once, including FLI chosen twice in a row. The final Mode and
// Location show that the actions took effect.
void WindowTest::commandsRepaintOnce() {
    Window w;
    // From the menu items as well as from the keys.
    for (int id : {ID_MODE_FLI, ID_MODE_FLI, ID_SOURCE_LEFT, ID_DITHERING, ID_MODE_HIRES}) {
        Settle();
        const int before = w.view()->PaintCount();
        w.frame->Action(id)->trigger();
        Settle();
        QCOMPARE(w.view()->PaintCount() - before, 1);
    }
    QCOMPARE(w.settings.Mode, ID_MODE_HIRES);
    QCOMPARE(w.settings.Location, ID_SOURCE_LEFT);
    // Several requests before the next repaint give one repaint.
    Settle();
    const int before = w.view()->PaintCount();
    w.frame->OnCommand(ID_MODE_FLI);
    w.frame->OnCommand(ID_DITHERING);
    w.frame->OnCommand(ID_MOVE_RIGHT);
    w.frame->OnCommand(ID_MOVE_RIGHT8);
    Settle();
    QCOMPARE(w.view()->PaintCount() - before, 1);
}

// A move of the frame by (3, 2), once events have run, gives one repaint, and the grab origin
// shifts by the same (3, 2).
void WindowTest::dragPostsOneRepaintPerMove() {
    Window w;
    // A drag reports every intermediate position; each one is repainted
    // once the events before it have run.
    for (int i = 1; i <= 5; ++i) {
        Settle();
        const int before = w.view()->PaintCount();
        const QPoint grab = w.view()->LastGrabOrigin();
        w.frame->move(w.frame->pos() + QPoint(3, 2));
        Settle();
        QCOMPARE(w.view()->PaintCount() - before, 1);
        QCOMPARE(w.view()->LastGrabOrigin(), grab + QPoint(3, 2));
    }
}

void WindowTest::settingsDialogRepaintsAndCancels() {
    Window w;
    w.Press(Qt::Key_O, Qt::ControlModifier);
    CSettingsDlg* dialog = w.view()->SettingsDialog();
    QVERIFY(dialog->isVisible());
    // A change in the dialog reaches the live view at once.
    auto* invert = qobject_cast<QAbstractButton*>(dialog->Control(CSettingsDlg::IDC_INVERT));
    QVERIFY(invert);
    Settle();
    int before = w.view()->PaintCount();
    invert->click();
    Settle();
    QVERIFY(w.settings.Invert);
    // Clicking the box sets Invert in the live record at once and repaints once, before OK or
    // Cancel.
    QCOMPARE(w.view()->PaintCount() - before, 1);
    // Cancel puts back the whole record, the mode chosen meanwhile with a
    // key included, and repaints.
    QCOMPARE(w.Press(Qt::Key_4), 1);
    QCOMPARE(w.settings.Mode, ID_MODE_FLI);
    before = w.view()->PaintCount();
    dialog->reject();
    Settle();
    QVERIFY(!w.settings.Invert);
    QCOMPARE(w.settings.Mode, ID_MODE_HIRES);
    QCOMPARE(w.view()->PaintCount() - before, 1);
}

// The conversion choices follow the record's scheme: the live view takes
// each change at once, OK leaves the edited choices in force and Cancel
// puts back the ones the view had when the dialog was shown.
void WindowTest::settingsDialogChoicesOkAndCancel_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("keepsEdited");
    QTest::newRow("OK") << int(CSettingsDlg::IDOK_BUTTON) << true;
    QTest::newRow("Cancel") << int(CSettingsDlg::IDCANCEL_BUTTON) << false;
}

void WindowTest::settingsDialogChoicesOkAndCancel() {
    QFETCH(int, button);
    QFETCH(bool, keepsEdited);
    // The profile is seeded with Bayer4, so the choices in force when the dialog opens come from
    // the stored value.
    Window w([](QSettings& s) { s.setValue("Settings/DitherKind", int(DitherKind::Bayer4)); });
    const CConversionChoices had = w.view()->Choices();
    QCOMPARE(had.dither, int(DitherKind::Bayer4));
    w.Press(Qt::Key_O, Qt::ControlModifier);
    CSettingsDlg* dialog = w.view()->SettingsDialog();
    QVERIFY(dialog->isVisible());
    Settle();
    const int before = w.view()->PaintCount();
    // The combo index is set to the enum's value, which relies on the combo's items being in the
    // enum's order.
    qobject_cast<QComboBox*>(dialog->Control(CSettingsDlg::IDC_PALETTE))
        ->setCurrentIndex(int(PaletteId::Colodore));
    qobject_cast<QComboBox*>(dialog->Control(CSettingsDlg::IDC_MATCH))
        ->setCurrentIndex(int(MatchRule::Perceptual));
    Settle();
    CConversionChoices edited = had;
    edited.palette = PaletteId::Colodore;
    edited.match = MatchRule::Perceptual;
    QCOMPARE(w.view()->Choices(), edited);
    QCOMPARE(dialog->Choices(), edited);
    // Edits reach the view before any button is pressed: it repaints, and the picture's convert
    // options already carry the new palette.
    QVERIFY(w.view()->PaintCount() > before);
    QCOMPARE(w.view()->Picture().ConvertOptions().palette, PaletteId::Colodore);

    // button is either the OK or the Cancel id from the data row; both close the dialog.
    qobject_cast<QAbstractButton*>(dialog->Control(button))->click();
    Settle();
    QVERIFY(!dialog->isVisible());
    const CConversionChoices expected = keepsEdited ? edited : had;
    QCOMPARE(w.view()->Choices(), expected);
    QCOMPARE(w.view()->Picture().ConvertOptions().palette, expected.palette);
    QCOMPARE(w.view()->Picture().ConvertOptions().match, expected.match);
    // Shown again, the dialog starts from the choices in force.
    w.Press(Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(qobject_cast<QComboBox*>(dialog->Control(CSettingsDlg::IDC_PALETTE))->currentIndex(),
             int(expected.palette));
    QCOMPARE(dialog->Choices(), expected);
    dialog->reject();
    QCOMPARE(w.view()->Choices(), expected);
}

void WindowTest::profileDefaultsAndRoundTrip() {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("p.ini"));
    {
        CQtProfile profile(ini);
        CSettings s;
        s.Load(profile);
        // These are the defaults a missing file gives, with the six colour values checked as one
        // array.
        QCOMPARE(s.Gamma, 1.0);
        QVERIFY(!s.EnableGamma);
        QCOMPARE(s.Contrast, 50);
        QCOMPARE(s.Brightness, 50);
        QVERIFY(!s.EnableContrast);
        QCOMPARE(s.Saturation, 100);
        QVERIFY(!s.EnableSaturation);
        QCOMPARE(s.MaxSaturation, 0);
        QVERIFY(!s.Invert);
        QVERIFY(s.Dithering);
        QVERIFY(s.OptimizeBorderFLI);
        QCOMPARE(s.Location, ID_SOURCE_TOP);
        QCOMPARE(s.Mode, ID_MODE_HIRES);
        QCOMPARE((std::array{s.d020, s.d021, s.d800, s.MULTI01, s.MULTI10, s.MULTI11}),
                 (std::array{0, 11, 15, 11, 12, 15}));
    }
    // Loading from a missing file does not create it.
    QVERIFY(!QFile::exists(ini));
    {
        QSettings raw(ini, QSettings::IniFormat);
        // Gamma is stored as an integer in hundredths, so 29 reads as 0.29.
        raw.setValue("Settings/Gamma", 29);
    }
    {
        CQtProfile profile(ini);
        CSettings s;
        s.Load(profile);
        QCOMPARE(s.Gamma, 0.29);
        s.Mode = ID_MODE_FLI;
        s.Location = ID_SOURCE_LEFT;
        s.d021 = 6;
        s.Invert = true;
        QVERIFY(s.Save(profile));
    }
    QSettings raw(ini, QSettings::IniFormat);
    QCOMPARE(raw.value("Settings/Gamma").toInt(), 28);  // 0.29 x 100 truncated
    QCOMPARE(raw.value("Settings/Mode").toInt(), ID_MODE_FLI);
    QCOMPARE(raw.value("Settings/Location").toInt(), ID_SOURCE_LEFT);
    QCOMPARE(raw.value("Settings/Invert").toInt(), 1);
    raw.beginGroup(QStringLiteral("Settings"));
    // Save writes the full record of 19 keys under Settings, not only the values that changed.
    QCOMPARE(raw.childKeys().size(), 19);
    // And back.
    CQtProfile profile(ini);
    CSettings s;
    s.Load(profile);
    QCOMPARE(s.Mode, ID_MODE_FLI);
    QCOMPARE(s.d021, 6);
    // The saved 28 reads back as 0.28, so one save and load of 0.29 loses 0.01.
    QCOMPARE(s.Gamma, 0.28);
}

void WindowTest::damagedProfileValues() {
    // Text, numbers beyond 32 bits and numbers out of range: defaults for
    // what is not a number, the range's end or the colour's low four bits
    // for the rest, and a window and settings dialog that still work.
    Window w([](QSettings& s) {
        s.setValue("Settings/Gamma", "abc");
        s.setValue("Settings/Mode", "FLI");
        s.setValue("Settings/Contrast", "2147483648");  // reads as the lowest 32-bit number
        s.setValue("Settings/Brightness", "99999999999");
        s.setValue("Settings/Saturation", 100000);
        s.setValue("Settings/d020", 99);
        s.setValue("Settings/d021", -7);
        s.setValue("Settings/d800", 2147483647);
        s.setValue("Settings/MULTI01", "4294967295");
        s.setValue("Settings/EnableGamma", 1);
    });
    // Gamma "abc" and Mode "FLI" are not numbers, so they give the defaults 1.0 and hires.
    QCOMPARE(w.settings.Gamma, 1.0);
    QCOMPARE(w.settings.Mode, ID_MODE_HIRES);
    // "2147483648" wraps to -2147483648, below the range, so it becomes the range's lower end 0.
    QCOMPARE(w.settings.Contrast, 0);
    // A number beyond 32 bits is treated as not a number, so the default 50 applies.
    QCOMPARE(w.settings.Brightness, 50);
    // 100000 is above the range, so it becomes the upper end 400.
    QCOMPARE(w.settings.Saturation, 400);
    // Colours keep their low four bits: 99 & 15 = 3.
    QCOMPARE(w.settings.d020, 3);
    // -7 in two's complement & 15 = 9.
    QCOMPARE(w.settings.d021, 9);
    QCOMPARE(w.settings.d800, 15);
    // 4294967295 has all low four bits set, so it gives 15.
    QCOMPARE(w.settings.MULTI01, 15);
    // Every mode still converts with these values: one repaint each, and a 320x200 picture.
    for (int key : {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5, Qt::Key_6, Qt::Key_7})
        QCOMPARE(w.Press(key), 1);
    QVERIFY(w.view()->Picture().Is320x200());
    // The dialog shows the values as they were read.
    w.Press(Qt::Key_O, Qt::ControlModifier);
    CSettingsDlg* dialog = w.view()->SettingsDialog();
    QVERIFY(dialog->isVisible());
    auto* contrast = qobject_cast<QLabel*>(dialog->Control(CSettingsDlg::IDC_CONTRAST_VALUE));
    QVERIFY(contrast);
    // The stored contrast of 0 appears on the label as "-50".
    QCOMPARE(contrast->text(), QStringLiteral("-50"));
    dialog->reject();
}

// Mode, location and dithering change only in memory. Closing and destroying the frame leaves the
// ini bytes as they were, and a new Load still sees FLI.
void WindowTest::nothingWrittenWithoutSaveDefaults() {
    QString ini;
    {
        Window w([](QSettings& s) { s.setValue("Settings/Mode", ID_MODE_FLI); });
        ini = w.iniFile();
        const QByteArray before = ReadAll(ini);
        w.Press(Qt::Key_2);
        w.Press(Qt::Key_Down, Qt::ControlModifier);
        w.Press(Qt::Key_D, Qt::ControlModifier);
        w.frame->close();
        w.frame.reset();
        QCOMPARE(ReadAll(ini), before);
        // The next start uses the stored mode.
        CSettings s;
        s.Load(w.profile);
        QCOMPARE(s.Mode, ID_MODE_FLI);
    }
    // A fresh profile is not created by running the window.
    Window fresh;
    fresh.Press(Qt::Key_3);
    fresh.frame.reset();
    // A window on a profile with no file leaves no file behind, even after a command.
    QVERIFY(!QFile::exists(fresh.iniFile()));
}

void WindowTest::saveBitmaps_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("sizes");
    // Each row gives one expected file size per save dialog; only interlaced FLI asks for and
    // writes two files.
    QTest::newRow("hires") << ID_MODE_HIRES << QList<int>{8002};
    QTest::newRow("multicolour") << ID_MODE_MULTICOLOUR << QList<int>{8002};
    QTest::newRow("multicolour interlaced") << ID_MODE_MULTICOLOUR_INTERLACED << QList<int>{16002};
    QTest::newRow("fli") << ID_MODE_FLI << QList<int>{17388};
    QTest::newRow("fli interlaced") << ID_MODE_FLI_INTERLACED << QList<int>{17388, 16386};
}

void WindowTest::saveBitmaps() {
    QFETCH(int, mode);
    QFETCH(QList<int>, sizes);
    Window w;
    TestSeam seam;
    w.frame->OnCommand(mode);
    Settle();
    // The grab count is taken after the mode change has repainted. Ctrl+B must not repaint or
    // grab, so the files come from the picture already in the view.
    const int grabs = w.source.grabs;
    for (int i = 0; i < sizes.size(); ++i)
        seam.answers << w.dir.filePath(QStringLiteral("pic%1.prg").arg(i));
    QCOMPARE(w.Press(Qt::Key_B, Qt::ControlModifier), 0);
    QCOMPARE(w.source.grabs, grabs);  // saving does not grab again
    QCOMPARE(seam.saveTitles.size(), sizes.size());
    QCOMPARE(seam.saveFilters.first(), QStringLiteral("C64 data files (*.prg);;All files (*.*)"));
    QVERIFY(seam.messages.empty());
    for (int i = 0; i < sizes.size(); ++i) {
        const QByteArray file = ReadAll(w.dir.filePath(QStringLiteral("pic%1.prg").arg(i)));
        QCOMPARE(file.size(), sizes[i]);
        // The file with index i must equal BuildBitmapFile for the view's picture and the same
        // index, so the two interlaced FLI files differ only through i.
        QCOMPARE(file, Bytes(BuildBitmapFile(w.view()->Picture(), ModeCodeOf(mode), i)));
    }
}

void WindowTest::saveFliInterlacedSecondCancelled() {
    Window w;
    TestSeam seam;
    w.frame->OnCommand(ID_MODE_FLI_INTERLACED);
    Settle();
    // An empty second answer cancels the second dialog. The first file is still written, and it is
    // the only .prg in the folder.
    seam.answers << w.dir.filePath(QStringLiteral("first.prg")) << QString();
    w.frame->OnCommand(ID_SAVE_BITMAPS);
    QCOMPARE(seam.saveTitles.size(), 2);
    QCOMPARE(ReadAll(w.dir.filePath(QStringLiteral("first.prg"))),
             Bytes(BuildBitmapFile(w.view()->Picture(), ModeFliInterlaced, 0)));
    QCOMPARE(QDir(w.dir.path()).entryList(QStringList{QStringLiteral("*.prg")}).size(), 1);
}

// A repaint while a save dialog is open (the window moved, or uncovered)
// does not change what is saved: both files of interlaced FLI hold the
// picture the command started from.
void WindowTest::saveKeepsThePictureOfTheCommand() {
    Window w;
    TestSeam seam;
    w.frame->OnCommand(ID_MODE_FLI_INTERLACED);
    Settle();
    const QByteArray first = Bytes(BuildBitmapFile(w.view()->Picture(), ModeFliInterlaced, 0));
    const QByteArray second = Bytes(BuildBitmapFile(w.view()->Picture(), ModeFliInterlaced, 1));
    seam.answers << w.dir.filePath(QStringLiteral("a.prg"))
                 << w.dir.filePath(QStringLiteral("b.prg"));
    // While the first dialog is "open", the frame moves 8 pixels and the view repaints at once,
    // which changes its picture (checked below). Both saved files must still equal what was built
    // before the command.
    seam.whileAsking = [&] {
        w.frame->move(w.frame->pos() + QPoint(8, 0));
        w.view()->repaint();
    };
    w.frame->OnCommand(ID_SAVE_BITMAPS);
    QVERIFY(Bytes(BuildBitmapFile(w.view()->Picture(), ModeFliInterlaced, 0)) != first);
    QCOMPARE(ReadAll(w.dir.filePath(QStringLiteral("a.prg"))), first);
    QCOMPARE(ReadAll(w.dir.filePath(QStringLiteral("b.prg"))), second);
}

void WindowTest::saveExecutable() {
    // The border and colour values are stored so the executable is built with known settings. The
    // expected bytes use the same picture and settings.
    Window w([](QSettings& s) {
        s.setValue("Settings/d020", 2);
        s.setValue("Settings/d021", 0);
        s.setValue("Settings/d800", 7);
    });
    TestSeam seam;
    for (int mode : {ID_MODE_HIRES, ID_MODE_FLI_INTERLACED}) {
        w.frame->OnCommand(mode);
        Settle();
        const QString name = w.dir.filePath(QStringLiteral("view%1.prg").arg(mode));
        seam.answers << name;
        w.Press(Qt::Key_S, Qt::ControlModifier);
        std::vector<std::uint8_t> expected;
        QVERIFY(BuildC64Executable(w.view()->Picture(), w.settings, expected));
        QCOMPARE(ReadAll(name), Bytes(expected));
    }
    // Expected executable sizes for hires and for interlaced FLI.
    QCOMPARE(ReadAll(w.dir.filePath(QStringLiteral("view%1.prg").arg(ID_MODE_HIRES))).size(), 8193);
    QCOMPARE(
        ReadAll(w.dir.filePath(QStringLiteral("view%1.prg").arg(ID_MODE_FLI_INTERLACED))).size(),
        34238);
}

void WindowTest::saveErrors() {
    Window w;
    TestSeam seam;
    // The folder does not exist, so creating the file fails.
    const QString unwritable = w.dir.filePath(QStringLiteral("no-such-folder/pic.prg"));
    // A file that cannot be created: the error box, no file, and for
    // interlaced FLI no second dialog.
    for (int mode : {ID_MODE_HIRES, ID_MODE_FLI_INTERLACED}) {
        w.frame->OnCommand(mode);
        Settle();
        seam.saveTitles.clear();
        seam.messages.clear();
        seam.answers = QStringList{unwritable, w.dir.filePath(QStringLiteral("second.prg"))};
        w.frame->OnCommand(ID_SAVE_BITMAPS);
        // The first failure stops the command: one dialog and one critical message with an empty
        // title, and the second answer is never asked for.
        QCOMPARE(seam.saveTitles.size(), 1);
        QCOMPARE(seam.messages.size(), std::size_t(1));
        QCOMPARE(seam.messages[0].icon, QMessageBox::Critical);
        QCOMPARE(seam.messages[0].title, QString());
        QCOMPARE(seam.messages[0].text, QStringLiteral("Error creating file!"));
        QVERIFY(!QFile::exists(unwritable));
        QVERIFY(!QFile::exists(w.dir.filePath(QStringLiteral("second.prg"))));
    }
    seam.messages.clear();
    seam.answers = QStringList{unwritable};
    w.frame->OnCommand(ID_SAVE_EXECUTABLE);
    QCOMPARE(seam.messages.size(), std::size_t(1));
    QCOMPARE(seam.messages[0].text, QStringLiteral("Error creating file!"));

    // A failed save leaves an existing file as it was.
    const QString existing = w.dir.filePath(QStringLiteral("keep.prg"));
    {
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // The folder becomes read and search only, so an existing file in it cannot be replaced.
    // Permissions are restored right after the command so later steps and the temporary folder's
    // removal work.
    QFile::setPermissions(w.dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    seam.messages.clear();
    seam.answers = QStringList{existing};
    w.frame->OnCommand(ID_SAVE_EXECUTABLE);
    QFile::setPermissions(w.dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#ifdef Q_OS_UNIX
    const bool mayWriteAnywhere = ::geteuid() == 0;  // root ignores the folder's permissions
#else
    const bool mayWriteAnywhere = true;  // folder permissions work differently there
#endif
    // The error box and the untouched contents are checked only where the folder's permissions
    // block writing.
    if (!mayWriteAnywhere) {
        QCOMPARE(seam.messages.size(), std::size_t(1));
        QCOMPARE(ReadAll(existing), QByteArray("old"));
    }

    // No mode chosen: nothing to save, a beep and no dialog.
    w.settings.Mode = 0;
    seam.saveTitles.clear();
    w.frame->OnCommand(ID_SAVE_BITMAPS);
    w.frame->OnCommand(ID_SAVE_EXECUTABLE);
    QCOMPARE(seam.saveTitles.size(), 0);
    QCOMPARE(seam.beeps, 2);
}

// The four conversion choices live beside the 19 values of the settings
// record: missing ones give the original behaviour, values that are none of
// the choices are ignored one by one, and "Save defaults" keeps them.
void WindowTest::conversionChoicesInTheProfile() {
    {
        Window fresh;
        // A fresh profile gives default choices, and the live picture's options equal
        // CConvertOptions{}.
        QCOMPARE(fresh.view()->Choices(), CConversionChoices{});
        const CConvertOptions live = fresh.view()->Picture().ConvertOptions();
        QVERIFY(live == CConvertOptions{});  // hires as it always was
    }
    {
        // Each of the four stored values is checked separately, and here all of them lead back to
        // the default choices.
        Window bad([](QSettings& s) {
            s.setValue("Settings/Match", 2);
            s.setValue("Settings/Palette", -1);
            s.setValue("Settings/DitherKind", int(DitherKind::None));
            s.setValue("Settings/FixedBackground", 7);
        });
        QCOMPARE(bad.view()->Choices(), CConversionChoices{});
        // The rejected choices do not disturb the rest of the record: Mode keeps its default.
        QCOMPARE(bad.settings.Mode, ID_MODE_HIRES);
    }
    Window w([](QSettings& s) {
        s.setValue("Settings/Match", 1);
        s.setValue("Settings/Palette", "pepto");  // not a number: the default
        s.setValue("Settings/DitherKind", int(DitherKind::Atkinson));
        s.setValue("Settings/FixedBackground", 1);
        s.setValue("Settings/d021", 6);
        s.setValue("Settings/Mode", ID_MODE_MULTICOLOUR_CELLS);
    });
    const CConversionChoices& c = w.view()->Choices();
    // Match 1 reads as Perceptual, the non-number palette falls back to Glint, and Atkinson and
    // the fixed background are taken as stored.
    QCOMPARE(c.match, MatchRule::Perceptual);
    QCOMPARE(c.palette, PaletteId::Glint);
    QCOMPARE(c.dither, int(DitherKind::Atkinson));
    QVERIFY(c.fixedBackground);
    // The live picture is converted with them: the fixed background is $D021.
    QCOMPARE(w.view()->Picture().ConvertOptions().dither, DitherKind::Atkinson);
    // With a fixed background, the conversion's background is d021, here 6, and so is the
    // picture's cell background.
    QCOMPARE(w.view()->Picture().ConvertOptions().background, 6);
    QCOMPARE(int(w.view()->Picture().m_cells.background), 6);

    // "Save defaults" writes all 23 values.
    CConversionChoices colodore = w.view()->Choices();
    colodore.palette = PaletteId::Colodore;
    w.view()->PutChoices(colodore);
    w.Press(Qt::Key_O, Qt::ControlModifier);
    auto* save = qobject_cast<QAbstractButton*>(
        w.view()->SettingsDialog()->Control(CSettingsDlg::IDC_SAVE_DEFAULTS));
    save->click();
    QSettings raw(w.iniFile(), QSettings::IniFormat);
    QCOMPARE(raw.value("Settings/Match").toInt(), 1);
    QCOMPARE(raw.value("Settings/Palette").toInt(), int(PaletteId::Colodore));
    QCOMPARE(raw.value("Settings/DitherKind").toInt(), int(DitherKind::Atkinson));
    QCOMPARE(raw.value("Settings/FixedBackground").toInt(), 1);
    QCOMPARE(raw.value("Settings/Mode").toInt(), ID_MODE_MULTICOLOUR_CELLS);
    raw.beginGroup(QStringLiteral("Settings"));
    QCOMPARE(raw.childKeys().size(), 23);
}

// The perceptual modes repaint with the quicker search; the save commands
// write the same grab converted with the best one, and the other modes
// write exactly what the view shows.
void WindowTest::liveViewQuickSavesBest() {
    Window w;
    TestSeam seam;
    for (int mode : {ID_MODE_HIRES_CELLS, ID_MODE_MULTICOLOUR_CELLS, ID_MODE_FLI}) {
        w.frame->OnCommand(mode);
        Settle();
        const C64Mode code = ModeCodeOf(mode);
        // Whether the mode matches perceptually decides the live view's fast flag; the options
        // must carry exactly that flag.
        const bool perceptual = MatchesPerceptually(code, w.view()->Choices().match);
        QCOMPARE(w.view()->Picture().ConvertOptions().fast, perceptual);

        // The same region grabbed and converted as the save should.
        CPictureBuffer best;
        best.Create(CPictureBuffer::Width, CPictureBuffer::Height);
        const QPoint at = w.view()->LastGrabOrigin();
        // The reference is grabbed from the same source at the view's last origin, so it sees the
        // same pixels as the view.
        best.Grab(w.source, at.x(), at.y(), CPictureBuffer::Width, CPictureBuffer::Height);
        // The reference uses the view's choices with the last argument false. For perceptual modes
        // the saved files must equal it; for the rest they equal the view's picture.
        best.SetConvertOptions(w.view()->Choices().OptionsFor(code, w.settings, false));
        AdjustAndConvert(best, w.settings);
        const CPictureBuffer& expected = perceptual ? best : w.view()->Picture();

        const QString bitmap = w.dir.filePath(QStringLiteral("b%1.prg").arg(mode));
        const QString program = w.dir.filePath(QStringLiteral("e%1.prg").arg(mode));
        // Two answers are queued: the bitmap dialog takes the first, the executable dialog the
        // second.
        seam.answers << bitmap << program;
        w.frame->OnCommand(ID_SAVE_BITMAPS);
        w.frame->OnCommand(ID_SAVE_EXECUTABLE);
        QCOMPARE(ReadAll(bitmap), Bytes(BuildBitmapFile(expected, code, 0)));
        std::vector<std::uint8_t> exe;
        QVERIFY(BuildC64Executable(expected, w.settings, exe));
        QCOMPARE(ReadAll(program), Bytes(exe));
    }
    const auto saved = [&](int mode) {
        return ReadAll(w.dir.filePath(QStringLiteral("b%1.prg").arg(mode))).size();
    };
    // Expected bitmap file sizes for the two cell modes.
    QCOMPARE(saved(ID_MODE_HIRES_CELLS), 9194);
    QCOMPARE(saved(ID_MODE_MULTICOLOUR_CELLS), 10219);
}

void WindowTest::aboutBox() {
    // The seam is installed first, so link clicks go to it: openUrl is recorded and a failure
    // beeps.
    TestSeam seam;
    CAboutDlg about(nullptr);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QCOMPARE(about.windowTitle(), QStringLiteral("About C64Glint"));
    // The size is given in dialog units, 255x167, which are converted to pixels with the dialog's
    // font.
    QCOMPARE(about.size(), ui::DialogUnits(about.font()).size(255, 167));
    CHotStatic* home = about.HomeLink();
    QCOMPARE(home->text(), CAboutDlg::HomePage());
    QVERIFY(home->font().underline());
    QCOMPARE(home->TextColour(), QColor(0, 0, 255));

    // An enter event turns the link red; a leave event returns it to its unvisited blue.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(home, &enter);
    QCOMPARE(home->TextColour(), QColor(255, 0, 0));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(home, &leave);
    QCOMPARE(home->TextColour(), QColor(0, 0, 255));

    // Nothing opens it: a beep, still blue.
    seam.linksOpen = false;
    QTest::mouseClick(home, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(seam.beeps, 1);
    QCOMPARE(home->TextColour(), QColor(0, 0, 255));
    // Opened: purple from then on, red while hovered.
    seam.linksOpen = true;
    QTest::mouseClick(home, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(seam.opened.last(), QUrl(CAboutDlg::HomePage()));
    // After a successful open the link stays purple, and it turns red only while hovered.
    QCOMPARE(home->TextColour(), QColor(128, 0, 128));
    QApplication::sendEvent(home, &enter);
    QCOMPARE(home->TextColour(), QColor(255, 0, 0));
    QApplication::sendEvent(home, &leave);
    QCOMPARE(home->TextColour(), QColor(128, 0, 128));

    // The contact link opens what it shows, as a mail link when it is an address.
    QTest::mouseClick(about.MailLink(), Qt::LeftButton, {}, QPoint(2, 2));
    const QString contact = CAboutDlg::ContactAddress();
    // An address with '@' and no ':' becomes a mailto link with a fixed subject; anything else is
    // opened as it is.
    if (contact.contains(QLatin1Char('@')) && !contact.contains(QLatin1Char(':')))
        QCOMPARE(seam.opened.last(),
                 QUrl(QStringLiteral("mailto:") + contact + QStringLiteral("?subject=GLINT64")));
    else
        QCOMPARE(seam.opened.last(), QUrl(contact));

    // A new box starts blue again.
    CAboutDlg again(nullptr);
    // A new box starts blue again, so the visited colour is not carried over from the previous
    // box.
    QCOMPARE(again.HomeLink()->TextColour(), QColor(0, 0, 255));
}

void WindowTest::helpBox() {
    CHelpDlg help(nullptr);
    QCOMPARE(help.windowTitle(), QStringLiteral("Help"));
    // The help box is sized at 235x191 dialog units and has no system-menu flag.
    QCOMPARE(help.size(), ui::DialogUnits(help.font()).size(235, 191));
    QVERIFY(!(help.windowFlags() & Qt::WindowSystemMenuHint));
}

// QTEST_MAIN creates the application and runs every slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
