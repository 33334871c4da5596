// CSettingsDlg: the modeless settings dialog of the live converter.
//
// It edits the settings record the live view reads, in place, and calls the
// apply step after every change so the live picture follows at once. Showing
// it keeps a backup of the record; Cancel, Escape and the close box put the
// backup back, OK keeps the changes, "Save defaults" also writes them to the
// profile.
#pragma once

#include <QDialog>
#include <functional>

#include "glint64/engine/profile.h"
#include "glint64/engine/settings.h"

class CSettingsDlg : public QDialog {
    Q_OBJECT
public:
    // `settings` is the record the live view reads, `profile` receives
    // "Save defaults", `apply` repaints the live view. Created hidden.
    CSettingsDlg(CSettings& settings, CProfile& profile, std::function<void()> apply,
                 QWidget* owner);

    // The Settings command: backs the record up, fills the controls from it,
    // shows the dialog and activates it.
    void ShowAndActivate();

private:
    CSettings& m_settings;
    CProfile& m_profile;
    std::function<void()> m_apply;
};
