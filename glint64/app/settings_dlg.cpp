/*
 * Builds the dialog hidden. ShowAndActivate backs the settings record up before showing the
 * dialog, so a later cancel can restore it.
 */
#include "glint64/app/settings_dlg.h"

CSettingsDlg::CSettingsDlg(CSettings& settings, CProfile& profile, std::function<void()> apply,
                           QWidget* owner)
    : QDialog(owner), m_settings(settings), m_profile(profile), m_apply(std::move(apply)) {
    setWindowTitle(QStringLiteral("Settings"));
}

void CSettingsDlg::ShowAndActivate() {
    m_settings.Backup();
    show();
    raise();
    activateWindow();
}
