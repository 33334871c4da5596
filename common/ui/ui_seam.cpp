/*
 * The default Seam methods pass each request straight to Qt's file dialogs, message boxes, beep
 * and desktop services. seam() returns the seam installed by setSeam when there is one, and the
 * built-in g_realSeam otherwise.
 */
#include "common/ui/ui_seam.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>

namespace ui {

QString Seam::saveFileName(QWidget* parent, const QString& title, const QString& name,
                           const QString& filter) {
    return QFileDialog::getSaveFileName(parent, title, name, filter);
}

QString Seam::openFileName(QWidget* parent, const QString& title, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

void Seam::message(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                   const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    // Modal: returns only once the user has closed the box.
    box.exec();
}

bool Seam::question(QWidget* parent, const QString& title, const QString& text) {
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void Seam::beep() { QApplication::beep(); }

bool Seam::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

namespace {
Seam g_realSeam;
// setSeam only stores the pointer, so an installed seam must outlive its use or be reset with
// nullptr.
Seam* g_seam = nullptr;
}  // namespace

Seam& seam() { return g_seam ? *g_seam : g_realSeam; }
void setSeam(Seam* s) { g_seam = s; }

}  // namespace ui
