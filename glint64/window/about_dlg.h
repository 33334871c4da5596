// CAboutDlg: the About box, with the program's icon, version, and two links
// (contact e-mail and home page). Laid out in dialog units.
#pragma once

#include <QDialog>

class CHotStatic;

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent);

    CHotStatic* MailLink() const { return m_mail; }
    CHotStatic* HomeLink() const { return m_home; }

    // The addresses the links show and open; from the build's options, with
    // the bundled documentation where they were left empty.
    static QString ContactAddress();
    static QString HomePage();

private:
    CHotStatic* m_mail;
    CHotStatic* m_home;
};
