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

namespace
{
const char *const kBuiltInProjectKey = "PLW4863";
const char *const kBuiltInProjectSalt = "7c1e5a93d0b84f26a9e3175bc4d2086f";
// PBKDF2-HMAC-SHA512, 256,000 rounds, of the two above: no more secret than
// they are, since anyone holding the program can derive it.
const char *const kBuiltInProjectRawKey =
    "x'1488252decedebcb34efdfc7143dfce8b734fb86f04a1e43a7b643deefd241c57c1e5a93d0b84f26a9e3175bc4d2086f'";
} // namespace

QString ProjectKey()
{
    return Value(QStringLiteral("project"), QString::fromLatin1(kBuiltInProjectKey));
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
    static const QString builtIn = QString::fromLatin1(kBuiltInProjectSalt);
    const QString v = Value(QStringLiteral("projectsalt"), builtIn).trimmed();
    if (v.size() != 32)
        return builtIn;
    for (QChar c : v)
        if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            return builtIn;
    return v;
}

QByteArray BuiltInProjectRawKey(const QString &key, const QString &salt)
{
    if (key != QLatin1String(kBuiltInProjectKey) || salt != QLatin1String(kBuiltInProjectSalt))
        return QByteArray();
    return QByteArray(kBuiltInProjectRawKey);
}

} // namespace KeySettings
