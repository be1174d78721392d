#include "core/util/KeySettings.h"

#include "core/AppPaths.h"

#include <QSettings>

namespace KeySettings
{

QString Value(const QString &name, const QString &defaultValue)
{
    QSettings s(AppPaths::keysSettingsFile(), QSettings::IniFormat);
    s.beginGroup(QStringLiteral("keys"));
    const QString v = s.value(name, defaultValue).toString();
    return v.isEmpty() ? defaultValue : v;
}

QString ProjectKey()
{
    return Value(QStringLiteral("project"), QStringLiteral("PLW4863"));
}
QString ReportKey()
{
    return Value(QStringLiteral("report"), QStringLiteral("quarno"));
}
QString StringPassphrase()
{
    return Value(QStringLiteral("stringcrypt"), QStringLiteral("KQZ&5937"));
}

QString ProjectSalt()
{
    // Project files keep a plain 32-byte header so that the login's header
    // check sees "SQLite format 3"; the salt then lives here, not in the file.
    static const QString builtIn = QStringLiteral("7c1e5a93d0b84f26a9e3175bc4d2086f");
    const QString v = Value(QStringLiteral("projectsalt"), builtIn).trimmed();
    if (v.size() != 32)
        return builtIn;
    for (QChar c : v)
        if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            return builtIn;
    return v;
}

} // namespace KeySettings
