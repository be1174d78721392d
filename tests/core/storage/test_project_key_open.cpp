// The project connection derives the page key itself: files it writes open
// with the password handed to SQLite as it is, files written that way open
// through it, and a wrong password is refused as before.
#include "storage_support.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <string>

namespace
{

const QByteArray kSalt = "7c1e5a93d0b84f26a9e3175bc4d2086f";

// SQLite keyed with the password itself, as project files were opened before.
class PasswordOpen
{
public:
    PasswordOpen(const QString &file, const QByteArray &password, bool create)
    {
        const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
        m_ok = sqlite3_open_v2(file.toUtf8().constData(), &m_db, flags, nullptr) == SQLITE_OK &&
               exec("PRAGMA cipher='sqlcipher'; PRAGMA legacy=4; PRAGMA plaintext_header_size=32;") &&
               exec("PRAGMA cipher_salt='" + kSalt + "';") &&
               sqlite3_key(m_db, password.constData(), int(password.size())) == SQLITE_OK;
    }
    ~PasswordOpen() { sqlite3_close_v2(m_db); }
    PasswordOpen(const PasswordOpen &) = delete;
    PasswordOpen &operator=(const PasswordOpen &) = delete;

    bool ok() const { return m_ok; }
    bool exec(const QByteArray &sql)
    {
        return sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    QString firstText(const char *sql)
    {
        sqlite3_stmt *st = nullptr;
        QString text;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return text;
    }

private:
    sqlite3 *m_db = nullptr;
    bool m_ok = false;
};

void configure(TUniConnection &c, const QString &file, const QByteArray &password)
{
    TDBControl::ConfigureProjectConnection(c, file);
    c.SetCipher(TCipher::ProjectAes256, password, kSalt);
}

class ProjectKeyOpenTest : public storage::RootFixture
{
};

// Passwords the connection derives itself and one it leaves to SQLite.
const QByteArray kPasswords[] = {
    "PLW4863", "课表密码", QByteArray(150, 'k'), // beyond the HMAC block
    "x'" + QByteArray(64, 'a') + "'",            // SQLite's raw-key form
};

TEST_F(ProjectKeyOpenTest, FilesOfThePasswordPathAndOfTheDerivedKeyOpenEachOther)
{
    int n = 0;
    for (const QByteArray &password : kPasswords) {
        SCOPED_TRACE(password.toStdString());
        const QString older = path(QStringLiteral("old%1.qvx").arg(n));
        const QString newer = path(QStringLiteral("new%1.qvx").arg(n));
        ++n;
        {
            PasswordOpen p(older, password, true);
            ASSERT_TRUE(p.ok());
            ASSERT_TRUE(p.exec("create table t(name text); insert into t values('旧');"));
        }
        QString msg;
        {
            TUniConnection c;
            configure(c, older, password);
            ASSERT_TRUE(c.Connect(&msg)) << msg.toStdString();
            TSqlRows rows;
            ASSERT_TRUE(c.QueryRows(QStringLiteral("select name from t"), rows, &msg)) << msg.toStdString();
            EXPECT_EQ(rows.Rows.value(0).value(0).toString(), QStringLiteral("旧"));
            // Pages written through the derived key stay readable the old way.
            ASSERT_TRUE(c.Exec(QStringLiteral("insert into t values('改')"), &msg)) << msg.toStdString();
        }
        {
            PasswordOpen p(older, password, false);
            ASSERT_TRUE(p.ok());
            EXPECT_EQ(p.firstText("select group_concat(name, ',') from t"), QStringLiteral("旧,改"));
        }
        {
            TUniConnection c;
            configure(c, newer, password);
            c.SetCreateMissing(true);
            ASSERT_TRUE(c.Connect(&msg)) << msg.toStdString();
            ASSERT_TRUE(
                c.ExecScript(QStringLiteral("create table t(name text); insert into t values('新');"), &msg))
                << msg.toStdString();
        }
        EXPECT_TRUE(FileBytes(newer).startsWith("SQLite format 3"));
        PasswordOpen p(newer, password, false);
        ASSERT_TRUE(p.ok());
        EXPECT_EQ(p.firstText("select name from t"), QStringLiteral("新"));
    }
}

TEST_F(ProjectKeyOpenTest, AWrongPasswordIsRefusedAsBefore)
{
    const QString file = path(QStringLiteral("a.qvx"));
    {
        PasswordOpen p(file, "PLW4863", true);
        ASSERT_TRUE(p.ok());
        ASSERT_TRUE(p.exec("create table t(name text);"));
    }
    const QByteArray before = FileBytes(file);
    // One wrong password the connection derives itself, one it leaves to SQLite.
    for (const QByteArray &wrong : {QByteArray("PLW4864"), QByteArray("raw:wrong")}) {
        TUniConnection c;
        configure(c, file, wrong);
        QString msg;
        EXPECT_FALSE(c.Connect(&msg));
        EXPECT_EQ(c.OpenFailure(), TOpenFailure::NotADatabase);
        EXPECT_EQ(msg, QStringLiteral("无法打开数据库文件 %1：文件不是数据库或密钥不符").arg(file));
        EXPECT_FALSE(c.Connected());
    }
    EXPECT_EQ(FileBytes(file), before);
}

TEST_F(ProjectKeyOpenTest, ASaltWithAQuoteIsRefusedBeforeAnyStatementRuns)
{
    // A new file: nothing stops the attached statements but the refusal.
    const QString file = path(QStringLiteral("a.qvx"));
    const QString side = path(QStringLiteral("x.db"));
    TUniConnection c;
    TDBControl::ConfigureProjectConnection(c, file);
    c.SetCreateMissing(true);
    c.SetCipher(TCipher::ProjectAes256, "PLW4863",
                kSalt + "'; ATTACH '" + side.toUtf8() + "' AS x; CREATE TABLE x.t(a); --");
    QString msg;
    EXPECT_FALSE(c.Connect(&msg));
    EXPECT_EQ(msg, QStringLiteral("无法打开数据库文件 %1：加密方式设置失败").arg(file));
    EXPECT_FALSE(QFileInfo::exists(side));
}

} // namespace
