// kelp: the encoder's window program. Turns a clip into a C64 character-set
// animation step by step: load, filter, select, refine, reindex, inspect the
// delta coding and save.
#include <QApplication>
#include <QCommandLineParser>

#include "common/version.h"
#include "kelp/window/kelp_pictures.h"
#include "kelp/window/kelp_window.h"

namespace {

void describe(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral(
        "Kelp V3: encodes video and pictures for C64 playback as character-set animations.\n"
        "Load a clip or pictures from the File menu, pick a codebook with BSM/Prune,\n"
        "refine it with Cluster, map it to the C64's levels with C64 Reindex, then save\n"
        "the raw files from the File menu and the delta-coded frames from Compress.\n"
        "For encoding without a window, use kelp-encode."));
    parser.addHelpOption();
    parser.addVersionOption();
}

void name_program() {
    QCoreApplication::setApplicationName(QStringLiteral("kelp"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(common::toolkit_version()));
}

// --help and --version print their text and end the program; they need no
// display, so they are answered before the window system is opened.
void answer_help_without_display(int argc, char** argv) {
    bool asked = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "-h" || a == "--help" || a == "-?" || a == "--help-all" || a == "-v" ||
            a == "--version")
            asked = true;
    }
    if (!asked) return;
    QCoreApplication core(argc, argv);
    name_program();
    QCommandLineParser parser;
    describe(parser);
    // Qt's own window-system options are not known here; --help still wins.
    parser.parse(core.arguments());
    if (parser.isSet(QStringLiteral("version"))) parser.showVersion();
    parser.showHelp(0);
}

}  // namespace

int main(int argc, char** argv) {
    answer_help_without_display(argc, argv);

    QApplication app(argc, argv);
    name_program();
    QApplication::setDesktopFileName(QStringLiteral("kelp"));

    QCommandLineParser parser;
    describe(parser);
    parser.process(app);

    // Both of the program's own pictures are decoded before the window opens.
    kelp::titleBanner();
    kelp::aboutPicture();

    QApplication::setWindowIcon(kelp::programIcon());
    kelp::KelpWindow window;
    window.show();
    return app.exec();
}
