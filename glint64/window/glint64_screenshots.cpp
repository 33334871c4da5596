// glint64-screenshots: pictures of the real Glint64 window for the docs.
//
// Shows a photograph in a plain window, puts the Glint64 window below it
// copying the photograph (source location Top), and saves PNG screenshots of
// the window in each mode, of the desktop with both windows,
// of the Options menu, of the settings dialog beside the window, and of the
// About and Help boxes. Needs an X server
// (Xvfb will do); the settings come from a temporary profile, never the
// user's.
//
//   glint64-screenshots PHOTO OUTDIR
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

#include "glint64/window/about_dlg.h"
#include "glint64/window/commands.h"
#include "glint64/window/glint_app.h"
#include "glint64/window/glint_view.h"
#include "glint64/window/help_dlg.h"
#include "glint64/window/main_frame.h"
#include "glint64/window/qt_profile.h"
#include "glint64/window/settings_dlg.h"

namespace {

void Wait(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

bool Shoot(const QRect& area, const QString& file) {
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(),
                                                                      area.width(), area.height());
    if (shot.isNull() || !shot.save(file)) {
        std::fprintf(stderr, "glint64-screenshots: cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("wrote %s\n", qPrintable(file));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || args[1] == QLatin1String("--help")) {
        std::fprintf(args.size() == 2 ? stdout : stderr,
                     "usage: glint64-screenshots PHOTO OUTDIR\n");
        return args.size() == 2 ? 0 : 1;
    }
    QPixmap photo(args[1]);
    if (photo.isNull()) {
        std::fprintf(stderr, "glint64-screenshots: %s: cannot read the picture\n",
                     qPrintable(args[1]));
        return 1;
    }
    const QString out = args[2];
    QDir().mkpath(out);

    // The photograph, 360 pixels wide, at the top left of the desktop.
    photo = photo.scaledToWidth(360, Qt::SmoothTransformation);
    QLabel photoWindow;
    photoWindow.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    photoWindow.setPixmap(photo);
    photoWindow.setGeometry(10, 10, photo.width(), photo.height());
    photoWindow.show();
    Wait(300);

    QTemporaryDir profileDir;
    CGlintApp glint(std::make_unique<CQtProfile>(profileDir.filePath(QStringLiteral("glint.ini"))));
    glint.InitInstance();
    CMainFrame* frame = glint.MainFrame();
    // Below the photograph, copying 320 x 200 of it from 20 pixels in.
    const QPoint viewOffset = frame->View()->mapTo(frame, QPoint(0, 0));
    frame->move(QPoint(28, 30 + 246) - viewOffset);
    Wait(500);

    // One picture a mode, named by the mode's command-line name.
    bool ok = true;
    for (const ModeNames& m : kModeNames) {
        frame->OnCommand(m.command);
        Wait(400);
        ok = Shoot(frame->frameGeometry(),
                   out + QStringLiteral("/glint64-%1.png").arg(QLatin1String(m.name))) &&
             ok;
    }
    ok =
        Shoot(photoWindow.frameGeometry().united(frame->frameGeometry()).adjusted(-10, -10, 10, 10),
              out + QStringLiteral("/glint64-desktop.png")) &&
        ok;

    // The Options menu open on its Mode sub-menu.
    QMenu* options = frame->menuBar()->actions().at(1)->menu();
    QMenu* modeMenu = options->actions().at(0)->menu();
    frame->menuBar()->setActiveAction(frame->menuBar()->actions().at(1));
    Wait(300);
    options->setActiveAction(options->actions().at(0));
    Wait(600);
    if (!modeMenu->isVisible()) modeMenu->popup(options->geometry().topRight());
    Wait(300);
    ok = Shoot(frame->frameGeometry().united(options->geometry()).united(modeMenu->geometry()),
               out + QStringLiteral("/glint64-menu.png")) &&
         ok;
    options->close();
    modeMenu->close();
    frame->menuBar()->setActiveAction(nullptr);
    Wait(300);

    // The settings dialog beside the window in multicolour with the coffee's
    // colours (black, brown, orange, white), saturation raised to 180 %: the
    // live view already shows it. Cancelled afterwards.
    frame->OnCommand(ID_MODE_MULTICOLOUR);
    CSettingsFields colours = glint.Settings().Fields();
    colours.d021 = 0;
    colours.MULTI01 = 9;
    colours.MULTI10 = 8;
    colours.MULTI11 = 1;
    frame->View()->PutSettings(colours);
    frame->OnCommand(ID_SETTINGS);
    if (CSettingsDlg* settings = frame->View()->SettingsDialog()) {
        settings->move(frame->frameGeometry().topRight() + QPoint(20, 0));
        Wait(300);
        qobject_cast<QAbstractButton*>(settings->Control(CSettingsDlg::IDC_ENABLE_SATURATION))
            ->click();
        qobject_cast<QSlider*>(settings->Control(CSettingsDlg::IDC_SATURATION))->setValue(180);
        Wait(500);
        ok = Shoot(photoWindow.frameGeometry()
                       .united(frame->frameGeometry())
                       .united(settings->frameGeometry())
                       .adjusted(-10, -10, 10, 10),
                   out + QStringLiteral("/glint64-settings.png")) &&
             ok;
        settings->reject();
        Wait(300);
    }

    CAboutDlg about(frame);
    about.move(frame->frameGeometry().topRight() + QPoint(20, 0));
    about.show();
    Wait(400);
    ok = Shoot(about.frameGeometry(), out + QStringLiteral("/glint64-about.png")) && ok;
    about.hide();

    CHelpDlg help(frame);
    help.move(frame->frameGeometry().topRight() + QPoint(20, 0));
    help.show();
    Wait(400);
    ok = Shoot(help.frameGeometry(), out + QStringLiteral("/glint64-help.png")) && ok;
    return ok ? 0 : 1;
}
