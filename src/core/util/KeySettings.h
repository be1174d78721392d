#pragma once
#include <QByteArray>
#include <QString>

// The keys, passphrases and the salt that the program builds in. They are read
// from the group "keys" of the keys settings file (AppPaths::keysSettingsFile())
// with the built-in values as defaults, so an installation can change them
// without a rebuild. Nothing may log or show the values these return.
namespace KeySettings
{

// Any entry of the group, with a default when the file does not hold it.
QString Value(const QString &name, const QString &defaultValue);

QString ProjectKey();       // page key of project files, public.db and config.db ("project")
QString ReportKey();        // page key of reportres.db ("report")
QString StringPassphrase(); // passphrase of EncryptString ("stringcrypt")
QString ProjectSalt();      // 32 hex digits, the fixed salt of project files ("projectsalt")

// The raw page key of project files ("x'<64 hex key><32 hex salt>'") that the
// built-in project key and salt give, built in beside them so that no run
// pays for deriving it; empty for any other pair.
QByteArray BuiltInProjectRawKey(const QString &key, const QString &salt);

} // namespace KeySettings
