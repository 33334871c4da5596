// glint64: the live C64 picture converter.
//
// A small always-on-top window that shows, live, what the 320 x 200 region of
// the desktop beside it looks like on a C64.
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "common/version.h"
#include "glint64/window/glint_app.h"
#include "glint64/window/qt_profile.h"

namespace {

bool PlatformChosen(int argc, char** argv) {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0)
            return true;
    return false;
}

const char kHelp[] =
    "Usage: glint64 [Qt options]\n"
    "Glint64: shows, live, what the 320 x 200 region of the desktop beside its window\n"
    "looks like on a C64, and saves it as C64 bitmap files or a self-displaying C64\n"
    "program.\n"
    "\n"
    "Keys: arrows move the window by 1 pixel (with Shift by 8), Ctrl+arrows choose the\n"
    "side it copies, 1-7 the mode, Ctrl+D dithering, Ctrl+O settings, Ctrl+B and Ctrl+S\n"
    "save, F1 help. Settings are kept in the user's profile (Glint64/Glint) and written\n"
    "only by \"Save defaults\" in the settings.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this text\n"
    "  --version      show the version\n"
    "  Qt's own options (-platform NAME, -display DISPLAY, ...) are taken as usual.\n";

}  // namespace

int main(int argc, char** argv) {
    // Answered before the toolkit starts, so they work without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) return common::print_version("glint64");
    }
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    if (!PlatformChosen(argc, argv) && !qEnvironmentVariableIsSet("DISPLAY") &&
        !qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) {
        std::fputs("glint64: no display to show the window on (DISPLAY is not set)\n", stderr);
        return 1;
    }
#endif
    // A Wayland session does not let programs read the desktop; XWayland
    // (the xcb platform) does for X11 windows, so prefer it unless the user
    // chose a platform.
    if (!PlatformChosen(argc, argv) && qEnvironmentVariableIsSet("DISPLAY") &&
        (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
         qEnvironmentVariableIsSet("WAYLAND_DISPLAY")))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // Whole-number scale factors only, so C64 pixels stay crisp squares.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glint"));
    QApplication::setOrganizationName(QStringLiteral("Glint64"));
    QApplication::setApplicationVersion(QString::fromLatin1(common::toolkit_version()));
    const QStringList rest = app.arguments().mid(1);
    if (!rest.isEmpty()) {
        std::fprintf(stderr, "glint64: unknown argument '%s'\nTry 'glint64 --help'.\n",
                     qPrintable(rest.first()));
        return 1;
    }

    CGlintApp glint(std::make_unique<CQtProfile>());
    if (!glint.InitInstance()) return 1;
    return app.exec();
}
