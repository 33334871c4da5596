/*
 * Builds the About box: a fixed-size dialog laid out in dialog units from the dialog font, holding
 * the icon, several centred texts, two separator lines, an OK button and two links. The contact
 * and home-page addresses come from build macros; when one is left empty it falls back to a file
 * URL of the bundled documentation, which DocumentationUrl looks for in a fixed order. PlaceLink
 * then centres each link over its box and widens the box when the link text does not fit.
 */
#include "glint64/window/about_dlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include "common/ui/dialog_units.h"
#include "glint64/window/glint_icon.h"
#include "glint64/window/hot_static.h"
#include "glint64/window/static_text.h"

#ifndef GLINT64_CONTACT
// Each build option defaults to an empty string so the file still builds without it; an empty
// value selects the documentation fallback in ContactAddress and HomePage.
#define GLINT64_CONTACT ""
#endif
#ifndef GLINT64_HOME_PAGE
#define GLINT64_HOME_PAGE ""
#endif
#ifndef GLINT64_DOC_INSTALLED
#define GLINT64_DOC_INSTALLED ""
#endif
#ifndef GLINT64_DOC_RELATIVE
#define GLINT64_DOC_RELATIVE ""
#endif
#ifndef GLINT64_DOC_SOURCE
#define GLINT64_DOC_SOURCE ""
#endif

namespace {

// The program's documentation: the copy installed beside the program (under
// whatever prefix it was installed to), else the one of the configured
// prefix, else the one in the source tree the program was built from.
QString DocumentationUrl() {
    const QStringList candidates = {
        QCoreApplication::applicationDirPath() + QStringLiteral("/../" GLINT64_DOC_RELATIVE),
        QStringLiteral(GLINT64_DOC_INSTALLED),
    };
    // The source-tree path is the fallback and is used without a check that it exists; the first
    // non-empty candidate that exists replaces it, in list order.
    QString path = QStringLiteral(GLINT64_DOC_SOURCE);
    for (const QString& candidate : candidates)
        if (!candidate.isEmpty() && QFile::exists(candidate)) {
            // cleanPath folds the "/../" of the candidate next to the program into a plain path
            // before it becomes a file URL.
            path = QDir::cleanPath(candidate);
            break;
        }
    return QUrl::fromLocalFile(path).toString();
}

// Places a link centred on its control's box, widened when its text needs
// more room than the box gives.
void PlaceLink(CHotStatic* link, const QRect& box) {
    // The text gets four pixels beyond its advance. Example: an advance of 120 gives 124, and in
    // an 88-pixel box that is too wide, so the box grows to 124 pixels around the same centre, 18
    // more on each side, keeping its top and height.
    const int textWidth = link->fontMetrics().horizontalAdvance(link->text()) + 4;
    QRect r = box;
    if (textWidth > r.width()) {
        r.setWidth(textWidth);
        r.moveCenter(QPoint(box.center().x(), r.center().y()));
    }
    link->setGeometry(r);
}

}  // namespace

QString CAboutDlg::ContactAddress() {
    const QString configured = QStringLiteral(GLINT64_CONTACT);
    return configured.isEmpty() ? DocumentationUrl() + QStringLiteral("#feedback") : configured;
}

QString CAboutDlg::HomePage() {
    const QString configured = QStringLiteral(GLINT64_HOME_PAGE);
    return configured.isEmpty() ? DocumentationUrl() : configured;
}

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
    setWindowTitle(QStringLiteral("About C64Glint"));
    setFont(ui::DialogFont());
    const ui::DialogUnits du(font());
    // Every size below is in dialog units, apart from the icon's size and the lines' thickness, so
    // the layout scales with the dialog font.
    setFixedSize(du.size(255, 167));

    auto text = [&](const QString& s, int x, int y, int w, int h) {
        auto* t = new CStaticText(s, Qt::AlignHCenter, this);
        t->setGeometry(du.rect(x, y, w, h));
        return t;
    };
    auto line = [&](int x, int y, int w) {
        auto* f = new QFrame(this);
        f->setFrameShape(QFrame::HLine);
        f->setFrameShadow(QFrame::Sunken);
        f->setGeometry(QRect(du.x(x), du.y(y), du.x(w), 2));
    };

    auto* icon = new QLabel(this);
    icon->setPixmap(GlintIconPixmap());
    // The icon is placed in dialog units but sized 32 by 32 plain pixels, whatever the font.
    icon->setGeometry(QRect(du.x(11), du.y(17), 32, 32));

    text(QStringLiteral("Glint64 Version 0.1 beta 3 (12 November 2002)"), 40, 10, 152, 8);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(du.rect(196, 29, 52, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    text(QStringLiteral("by the c64kit developers"), 47, 39, 138, 8);
    text(QStringLiteral("Built with Qt; C64 viewers assembled with dasm"), 47, 140, 138, 18);
    line(44, 130, 145);

    const QString contact = ContactAddress();
    // An '@' with no ':' counts as a bare e-mail address and gets a mailto link with a fixed
    // subject; anything with a scheme, such as a URL, an explicit mailto: or the documentation
    // fallback, is opened as given.
    const bool isMail = contact.contains(QLatin1Char('@')) && !contact.contains(QLatin1Char(':'));
    m_mail = new CHotStatic(contact, this);
    m_mail->SetLink(isMail
                        ? QStringLiteral("mailto:") + contact + QStringLiteral("?subject=GLINT64")
                        : contact);
    PlaceLink(m_mail, du.rect(92, 114, 44, 8));

    text(QStringLiteral("If you find any errors in this tool, have any ideas how to improve it, "
                        "want to send a comment - please write to:"),
         25, 93, 186, 16);
    line(44, 83, 145);
    text(QStringLiteral("freeware PC -> C64 graphic converter"), 48, 27, 138, 8);

    m_home = new CHotStatic(HomePage(), this);
    m_home->SetLink(HomePage());
    PlaceLink(m_home, du.rect(67, 70, 99, 8));
    text(QStringLiteral("Home page at:"), 65, 58, 101, 8);

    // Focus is set after every child exists, so the dialog opens with OK focused.
    ok->setFocus();
}
