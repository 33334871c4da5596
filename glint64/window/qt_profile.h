// CQtProfile: the settings profile of the live converter on QSettings.
//
// The desktop's per-user application profile under the organisation
// "Glint64" and the application "Glint": on Windows the registry key
// Software\Glint64\Glint of the current user, on Linux a file in the user's
// configuration folder, on macOS the user's preferences. Values are kept as
// 32-bit numbers.
#pragma once

#include <QSettings>
#include <QString>
#include <memory>

#include "glint64/engine/profile.h"

class CQtProfile : public CProfile {
public:
    static constexpr const char* Organisation = "Glint64";
    static constexpr const char* Application = "Glint";

    // The user's profile.
    CQtProfile();
    // A profile kept in the given INI file (tests, portable set-ups).
    explicit CQtProfile(const QString& iniFile);

    // A stored value that is missing, not a number or outside 32 bits reads
    // as `defaultValue`.
    int GetProfileInt(const char* section, const char* entry, int defaultValue) override;
    // Writes the value and flushes it to storage; false when the profile
    // cannot be written.
    bool WriteProfileInt(const char* section, const char* entry, int value) override;

    QSettings& settings() { return *m_settings; }

private:
    std::unique_ptr<QSettings> m_settings;
};
