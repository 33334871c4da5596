#include "glint64/window/qt_profile.h"

#include <limits>

namespace {

QString Key(const char* section, const char* entry) {
    return QString::fromLatin1(section) + QLatin1Char('/') + QString::fromLatin1(entry);
}

}  // namespace

CQtProfile::CQtProfile()
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             QString::fromLatin1(Organisation),
                                             QString::fromLatin1(Application))) {}

CQtProfile::CQtProfile(const QString& iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

int CQtProfile::GetProfileInt(const char* section, const char* entry, int defaultValue) {
    const QVariant value = m_settings->value(Key(section, entry));
    if (!value.isValid()) return defaultValue;
    // The registry hands back 32-bit numbers (read as signed or unsigned
    // depending on the value type); a text file hands back text. Anything
    // that is not a whole number within 32 bits counts as missing.
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    if (!ok || n < std::numeric_limits<std::int32_t>::min() ||
        n > qlonglong(std::numeric_limits<std::uint32_t>::max()))
        return defaultValue;
    return int(std::int32_t(std::uint32_t(n)));
}

bool CQtProfile::WriteProfileInt(const char* section, const char* entry, int value) {
    m_settings->setValue(Key(section, entry), value);
    m_settings->sync();
    return m_settings->status() == QSettings::NoError && m_settings->isWritable();
}
