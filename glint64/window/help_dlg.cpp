/*
 * Builds the fixed-size Help box: one default OK button and six left-aligned text blocks. Every
 * position and size is given in dialog units, converted through the dialog's font, so the layout
 * grows and shrinks with that font.
 */
#include "glint64/window/help_dlg.h"

#include <QPushButton>

#include "common/ui/dialog_units.h"
#include "glint64/window/static_text.h"

CHelpDlg::CHelpDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setWindowTitle(QStringLiteral("Help"));
    // The font must be set before DialogUnits is built, because the units are derived from font().
    setFont(ui::DialogFont());
    const ui::DialogUnits du(font());
    setFixedSize(du.size(235, 191));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(du.rect(173, 41, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // Each block is a child of the dialog, so the dialog deletes it.
    auto text = [&](const QString& s, int x, int y, int w, int h) {
        (new CStaticText(s, Qt::AlignLeft, this))->setGeometry(du.rect(x, y, w, h));
    };
    // The 69 dashes draw a rule under the header line.
    text(QStringLiteral("Key\t\tAction\n") + QString(69, QLatin1Char('-')), 25, 57, 140, 14);
    text(QStringLiteral("This program is really simple and I'm not going to write any special "
                        "help text here."),
         12, 7, 213, 25);
    text(QStringLiteral("Ctrl+O\t\tSettings\nCtrl+D\t\tToggle dithering\nCtrl+S\t\tSave C64 "
                        "executable\nCtrl+B\t\tSave C64 bitmap"),
         25, 113, 139, 34);
    text(QStringLiteral("1-7\t\tToggle destination mode\n\nF1\t\tShows this form"), 25, 154, 139,
         25);
    text(QStringLiteral("Arrows\t\tMove window by 1 pixel\nShift+Arrows\tMove window by 8 "
                        "pixels\n\nCtrl+Arrows\tToggle source location"),
         25, 74, 139, 32);
    text(QStringLiteral("Here are some keyboard shortcuts:"), 12, 41, 138, 8);
    // Keyboard focus starts on OK, so Space closes the box at once.
    ok->setFocus();
}
