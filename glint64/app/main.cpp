// glint64: the live C64 picture converter.
//
// A small always-on-top window that shows, live, what the 320 x 200 region of
// the desktop beside it looks like on a C64.
#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <cstring>

#include "glint64/app/glint_app.h"
#include "glint64/app/qt_profile.h"

namespace {

bool PlatformChosen(int argc, char** argv) {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0)
            return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // A Wayland session does not let programs read the desktop; XWayland
    // (the xcb platform) does for X11 windows, so prefer it unless the user
    // chose a platform.
    if (!PlatformChosen(argc, argv) && qEnvironmentVariableIsSet("DISPLAY") &&
        (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
         qEnvironmentVariableIsSet("WAYLAND_DISPLAY")))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // Whole-number scale factors only, so C64 pixels stay crisp squares.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glint"));
    QApplication::setOrganizationName(QStringLiteral("Glint64"));
    QApplication::setApplicationVersion(QStringLiteral("0.1.0.3"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Glint64: shows, live, what the 320 x 200 region of the desktop beside its window "
        "looks like on a C64,\nand saves it as C64 bitmap files or a self-displaying C64 "
        "program.\n\nKeys: arrows move the window by 1 pixel (with Shift by 8), Ctrl+arrows "
        "choose the side it copies,\n1-5 the mode, Ctrl+D dithering, Ctrl+O settings, "
        "Ctrl+B and Ctrl+S save, F1 help."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(app);
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "glint64: takes no file arguments\nTry 'glint64 --help'.\n");
        return 1;
    }

    CGlintApp glint(std::make_unique<CQtProfile>());
    if (!glint.InitInstance()) return 1;
    return app.exec();
}
