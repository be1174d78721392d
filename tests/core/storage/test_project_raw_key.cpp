// The project's raw page key is derived once per installation: built in for
// the built-in key and salt, else kept in the keys file beside them and
// derived again when either changes. Files open with it as with the password.
#include "core/db/ProjectKeyDerivation.h"
#include "core/util/KeySettings.h"
#include "storage_support.h"

#include <QFileInfo>
#include <QSettings>

namespace
{

class ProjectRawKeyTest : public storage::RootFixture
{
protected:
    void setKeys(const QString &key, const QString &salt)
    {
        QSettings s(AppPaths::keysSettingsFile(), QSettings::IniFormat);
        s.setValue(QStringLiteral("keys/project"), key);
        s.setValue(QStringLiteral("keys/projectsalt"), salt);
    }
    QByteArray kept(const char *name)
    {
        QSettings s(AppPaths::keysSettingsFile(), QSettings::IniFormat);
        return s.value(QStringLiteral("keys/") + QLatin1String(name)).toByteArray();
    }
    static QByteArray derived(const QByteArray &key, const QByteArray &salt)
    {
        const TProjectRawKey raw(key, salt);
        return raw.IsValid() ? QByteArray(raw.Text(), raw.Size()) : QByteArray();
    }
};

const QByteArray kBuiltInSalt = "7c1e5a93d0b84f26a9e3175bc4d2086f";
const QByteArray kOtherSalt = "00112233445566778899aabbccddeeff";

TEST_F(ProjectRawKeyTest, TheBuiltInKeyIsTheDerivationOfTheBuiltInPair)
{
    EXPECT_EQ(KeySettings::BuiltInProjectRawKey(QStringLiteral("PLW4863"), QString::fromLatin1(kBuiltInSalt)),
              derived("PLW4863", kBuiltInSalt));
    EXPECT_TRUE(
        KeySettings::BuiltInProjectRawKey(QStringLiteral("PLW4864"), QString::fromLatin1(kBuiltInSalt))
            .isEmpty());
    EXPECT_TRUE(KeySettings::BuiltInProjectRawKey(QStringLiteral("PLW4863"), QString::fromLatin1(kOtherSalt))
                    .isEmpty());
    // Nothing is written for the built-in pair.
    EXPECT_EQ(InstallationProjectRawKey(), derived("PLW4863", kBuiltInSalt));
    EXPECT_FALSE(QFileInfo::exists(AppPaths::keysSettingsFile()));
}

TEST_F(ProjectRawKeyTest, AnotherPairIsDerivedOnceKeptBesideItAndDerivedAgainWhenItChanges)
{
    struct Case {
        const char *key;
        QByteArray salt;
    };
    const Case cases[] = {{"学校的钥匙", kBuiltInSalt}, {"学校的钥匙", kOtherSalt}, {"PLW4863", kOtherSalt}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key + std::string(" ") + c.salt.toStdString());
        setKeys(QString::fromUtf8(c.key), QString::fromLatin1(c.salt));
        const QByteArray want = derived(c.key, c.salt);
        EXPECT_EQ(InstallationProjectRawKey(), want);
        EXPECT_EQ(kept("projectrawkey"), want);
        EXPECT_EQ(kept("projectrawkeyof").size(), 64);
        EXPECT_EQ(QFileInfo(AppPaths::keysSettingsFile()).permissions() &
                      (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                  QFile::Permissions());

        // A file made with the password opens with the kept key.
        const QString file = path(QStringLiteral("%1.qvx").arg(QString::fromLatin1(c.salt.left(4))));
        QFile::remove(file);
        ASSERT_TRUE(storage::makeProject(file, QByteArray(c.key), c.salt));
        TDBControl dc;
        QString msg;
        EXPECT_TRUE(dc.OpenProjectDatabase(file, 1, msg)) << msg.toStdString();
        dc.CloseProjectDatabase(1);
    }

    // A kept key is read, not derived: one planted for the current pair
    // (after another pair moved the process's own copy on) is what comes back.
    const QByteArray digest = kept("projectrawkeyof");
    QByteArray planted = kept("projectrawkey");
    planted[2] = planted[2] == 'a' ? 'b' : 'a';
    setKeys(QStringLiteral("另一把钥匙"), QString::fromLatin1(kOtherSalt));
    EXPECT_EQ(InstallationProjectRawKey(), derived("另一把钥匙", kOtherSalt));
    setKeys(QStringLiteral("PLW4863"), QString::fromLatin1(kOtherSalt));
    {
        QSettings s(AppPaths::keysSettingsFile(), QSettings::IniFormat);
        s.setValue(QStringLiteral("keys/projectrawkey"), planted);
        s.setValue(QStringLiteral("keys/projectrawkeyof"), digest);
    }
    EXPECT_EQ(InstallationProjectRawKey(), planted);
}

} // namespace
