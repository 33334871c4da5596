// The few places where a window asks the user something outside itself: file
// dialogs, message boxes, the beep and opening a link. Windows call them
// through ui::seam(), so tests can install their own answers instead of
// real dialogs.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

namespace ui {

class Seam {
public:
    virtual ~Seam() = default;

    // Save dialog; asks before replacing a file. Empty when cancelled.
    virtual QString saveFileName(QWidget* parent, const QString& title, const QString& name,
                                 const QString& filter);
    // Open dialog for one existing file. Empty when cancelled.
    virtual QString openFileName(QWidget* parent, const QString& title, const QString& filter);
    // A message box with one OK button.
    virtual void message(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                         const QString& text);
    // A Yes/No question; true for Yes.
    virtual bool question(QWidget* parent, const QString& title, const QString& text);
    virtual void beep();
    // Opens a link with the desktop's handler; false when nothing could.
    virtual bool openUrl(const QUrl& url);
};

// The seam in force: the real dialogs unless a test installed another.
Seam& seam();
// Installs `s` (not owned); nullptr puts the real dialogs back.
void setSeam(Seam* s);

}  // namespace ui
