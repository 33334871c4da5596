// CHelpDlg: the Help box, the keyboard shortcuts. Laid out in dialog units.
#pragma once

#include <QDialog>

class CHelpDlg : public QDialog {
public:
    explicit CHelpDlg(QWidget* parent);
};
