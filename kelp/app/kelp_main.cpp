// kelp: the encoder's window program. Turns a clip into a C64 character-set
// animation step by step: load, filter, select, refine, reindex, inspect the
// delta coding and save.
#include <QApplication>
#include <QCommandLineParser>

#include "kelp/app/kelp_pictures.h"
#include "kelp/app/kelp_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kelp"));
    QApplication::setApplicationVersion(QStringLiteral("3"));
    QApplication::setDesktopFileName(QStringLiteral("kelp"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Kelp V3: encodes video and pictures for C64 playback as character-set animations.\n"
        "Load a clip or pictures from the File menu, pick a codebook with BSM/Prune,\n"
        "refine it with Cluster, map it to the C64's levels with C64 Reindex, then save\n"
        "the raw files from the File menu and the delta-coded frames from Compress.\n"
        "For encoding without a window, use kelp-encode."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(app);

    // Both of the program's own pictures are decoded before the window opens.
    kelp::titleBanner();
    kelp::aboutPicture();

    QApplication::setWindowIcon(kelp::programIcon());
    kelp::KelpWindow window;
    window.show();
    return app.exec();
}
