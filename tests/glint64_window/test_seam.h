// A seam that answers the window's dialogs for tests: file names from a
// queue (empty = cancel), message boxes and beeps recorded, links opened or
// refused as the test says.
#pragma once

#include <QStringList>
#include <QUrl>
#include <functional>

#include "common/ui/ui_seam.h"

struct RecordedMessage {
    QMessageBox::Icon icon;
    QString title;
    QString text;
};

class TestSeam : public ui::Seam {
public:
    TestSeam() { ui::setSeam(this); }
    ~TestSeam() override { ui::setSeam(nullptr); }

    QString saveFileName(QWidget*, const QString& title, const QString&,
                         const QString& filter) override {
        saveTitles << title;
        saveFilters << filter;
        if (whileAsking) whileAsking();
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    QString openFileName(QWidget*, const QString&, const QString&) override { return {}; }
    void message(QWidget*, QMessageBox::Icon icon, const QString& title,
                 const QString& text) override {
        messages.push_back({icon, title, text});
    }
    bool question(QWidget*, const QString&, const QString&) override { return false; }
    void beep() override { ++beeps; }
    bool openUrl(const QUrl& url) override {
        opened << url;
        return linksOpen;
    }

    QStringList answers;                // the file names the save dialogs return, in turn
    std::function<void()> whileAsking;  // runs while a save dialog is "open"
    QStringList saveTitles;
    QStringList saveFilters;
    std::vector<RecordedMessage> messages;
    int beeps = 0;
    QList<QUrl> opened;
    bool linksOpen = true;
};
