/*
 * Checks logins against the res_users table, the password hashes behind them, and the guard that
 * stops work on a document in the wrong state. A login goes in as a request document, or through
 * DBCommonOpen, and the outcome is read from the result flag, the message and the user fields of
 * the answer. The tests change the fixture's database directly with SQL first, so each expectation
 * depends on the statements run before it. The hash functions are also tested alone, without a
 * database.
 */
#include "support/ProjectFixture.h"

#include "core/client/DBClient.h"
#include "core/db/UserInfo.h"
#include "core/parser/StatementText.h"
#include "core/util/PasswordHash.h"

using ParserLogin = ProjectFixture;

class LoginTest : public ProjectFixture
{
protected:
    // Sends the login as a plain request, so the tests see the raw answer and not what
    // DBCommonOpen makes of it.
    TQMsgPack login(const QString &name, const QString &password)
    {
        TQMsgPack rq = request(QStringLiteral("cmd.CheckLogin"));
        rq.SetString(QStringLiteral("cmd.username"), name);
        rq.SetString(QStringLiteral("cmd.password"), password);
        return call(rq);
    }
    // Stores a hash for user 1 directly in the table. 1000 rounds keep the test fast, and the
    // count becomes part of the stored text, as in pbkdf2_sha256$1000$.
    void setPassword(const QString &password)
    {
        exec(QStringLiteral("update res_users set password=%1 where id=1;")
                 .arg(QuotedStr(MakePasswordHash(password, 1000))));
    }
};

TEST_F(LoginTest, TheTemplateUserLogsInWithoutPassword)
{
    QString msg;
    // Empty host and port 0 name no server, and the password is empty as well.
    ASSERT_TRUE(
        DBCommonOpen(QString(), QStringLiteral("管理员"), QString(), QString(), QString(), QString(), 0, msg))
        << msg.toStdString();
    EXPECT_EQ(msg, QStringLiteral("验证账户成功"));
    EXPECT_EQ(UserInfo().id, 1);
    EXPECT_EQ(UserInfo().group_id, 1);
    // The same user with a password is refused: a text never matches an empty stored value, as the
    // PasswordHash test below also shows.
    EXPECT_FALSE(DBCommonOpen(QString(), QStringLiteral("管理员"), QStringLiteral("x"), QString(), QString(),
                              QString(), 0, msg));
    EXPECT_EQ(msg, QStringLiteral("无此用户或者密码出错"));
}

TEST_F(LoginTest, PasswordsAreCheckedAgainstTheStoredHash)
{
    // The quote and the two dashes would end the SQL string and start a comment if the text were
    // pasted in unquoted.
    const QString pw = QStringLiteral("s3cret'-- 密码");
    setPassword(pw);
    const QString stored = value(QStringLiteral("select password from res_users where id=1")).toString();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2_sha256$1000$")));
    EXPECT_FALSE(stored.contains(pw));
    EXPECT_TRUE(
        value(QStringLiteral("select password_crypt from res_users where id=1")).toString().isEmpty());

    struct Case {
        QString name, password;
        bool ok;
        QString msg;
    };
    // An unknown name and a wrong password give the same message, so the answer does not tell
    // which of the two was wrong. A name made only of blanks and tabs counts as empty.
    const Case cases[] = {
        {QStringLiteral("管理员"), pw, true, QStringLiteral("验证账户成功")},
        {QStringLiteral("管理员"), QStringLiteral("wrong"), false, QStringLiteral("无此用户或者密码出错")},
        {QStringLiteral("管理员"), QString(), false, QStringLiteral("无此用户或者密码出错")},
        {QStringLiteral("nobody"), pw, false, QStringLiteral("无此用户或者密码出错")},
        {QStringLiteral("  \t "), pw, false, QStringLiteral("不允许账号为空")},
        {QString(), QString(), false, QStringLiteral("不允许账号为空")},
        // Injection through the name or the password is only ever a wrong value.
        {QStringLiteral("管理员' or '1'='1"), QStringLiteral("x"), false,
         QStringLiteral("无此用户或者密码出错")},
        {QStringLiteral("' or 1=1 --"), QString(), false, QStringLiteral("无此用户或者密码出错")},
        {QStringLiteral("管理员"), QStringLiteral("' or ''='"), false,
         QStringLiteral("无此用户或者密码出错")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " / " + c.password.toStdString());
        const TQMsgPack rs = login(c.name, c.password);
        EXPECT_EQ(rs.ResultOk(), c.ok);
        EXPECT_EQ(rs.ResultMsg(), c.msg);
        // The user fields are only checked for a successful login.
        if (c.ok) {
            EXPECT_EQ(rs.AsInteger(QStringLiteral("__result.id")), 1);
            EXPECT_EQ(rs.AsString(QStringLiteral("__result.user_name")), QStringLiteral("管理员"));
            EXPECT_EQ(rs.AsInteger(QStringLiteral("__result.group_id")), 1);
        }
    }
    // None of the attempts added or removed a user.
    EXPECT_EQ(value(QStringLiteral("select count(*) from res_users")).toInt(), 1);
}

TEST_F(LoginTest, NoActiveUserAdmitsAnyNameAsTheDefaultUser)
{
    // With nobody active there is no account to check against, so the password plays no part in
    // the next login.
    exec(QStringLiteral("update res_users set active=0;"));
    const TQMsgPack rs = login(QStringLiteral("someone"), QStringLiteral("anything"));
    EXPECT_TRUE(rs.ResultOk());
    EXPECT_EQ(rs.ResultMsg(), QStringLiteral("登录成功"));
    // Id 0 belongs to no stored row and tells this default user apart from user 1.
    EXPECT_EQ(rs.AsInteger(QStringLiteral("__result.id")), 0);
    EXPECT_EQ(rs.AsInteger(QStringLiteral("__result.group_id")), 1);
    // A blank name is refused even in this state.
    EXPECT_FALSE(login(QStringLiteral(" "), QString()).ResultOk());
    // An unreadable user table does not open the door.
    exec(QStringLiteral("alter table res_users rename to res_users_old;"));
    // The select now fails, which must be kept apart from a select that finds no active user.
    EXPECT_FALSE(login(QStringLiteral("someone"), QString()).ResultOk());
}

TEST(PasswordHash, SaltedAndVerified)
{
    bool made = false;
    const QString a = MakePasswordHash(QStringLiteral("pw"), 1000, &made);
    EXPECT_TRUE(made);
    const QString b = MakePasswordHash(QStringLiteral("pw"), 1000);
    EXPECT_NE(a, b); // random salt
    EXPECT_TRUE(VerifyPasswordHash(QStringLiteral("pw"), a));
    EXPECT_FALSE(VerifyPasswordHash(QStringLiteral("pW"), a));
    // An empty password has an empty hash, and the next line accepts exactly this pair.
    EXPECT_TRUE(MakePasswordHash(QString()).isEmpty());
    EXPECT_TRUE(VerifyPasswordHash(QString(), QString()));
    EXPECT_FALSE(VerifyPasswordHash(QStringLiteral("pw"), QString()));
    // Stored values of the wrong shape: no fields at all, a round count that is not a number,
    // another algorithm name, and empty salt and hash. Each must be refused, not compared.
    for (const char *bad : {"pw", "pbkdf2_sha256$x$00$00", "md5$1000$00$00", "pbkdf2_sha256$1000$$"})
        EXPECT_FALSE(VerifyPasswordHash(QStringLiteral("pw"), QString::fromLatin1(bad))) << bad;
}

TEST_F(ParserLogin, DocumentStateGuardRefusesOtherStates)
{
    exec(QStringLiteral("create table doc_order(id integer primary key, state text);"
                        "insert into doc_order values(1001,'draft');"));
    TTableInfo info; // the guard reads only models the catalogue knows
    info.TableName = QStringLiteral("doc_order");
    // Registered under number 1, the same number the parser gets as ConnectApi below. With
    // different numbers the guard would not find the model.
    ModelTablesOf(1)->Put(QStringLiteral("doc.order"), info);
    TMainClientParser p;
    p.SetConnection(&con());
    p.ConnectApi = 1;
    TQMsgPack node, rs;
    node.SetString(QStringLiteral("modelname"), QStringLiteral("doc.order"));
    node.SetString(QStringLiteral("checkwhere"), QStringLiteral("id=1001"));
    // A comma-separated list of the states in which the action is allowed. The row is in draft,
    // which is not in the list.
    node.SetString(QStringLiteral("curstate"), QStringLiteral("confirm,done"));
    QString msg;
    // True means refused: msg holds the reason and rs the state that was found.
    EXPECT_TRUE(p.CheckDocumentState(node, rs, 0, msg));
    EXPECT_EQ(msg, QStringLiteral("当前单据为【draft】状态,该操作被取消"));
    EXPECT_EQ(rs.AsString(QStringLiteral("state")), QStringLiteral("draft"));
    msg.clear();
    EXPECT_FALSE(p.CheckDocumentState(node, rs, 1, msg)); // read-back only
    // No row has this id. A missing document is refused too, with its own message.
    node.SetString(QStringLiteral("checkwhere"), QStringLiteral("id=5"));
    EXPECT_TRUE(p.CheckDocumentState(node, rs, 0, msg));
    EXPECT_EQ(msg, QStringLiteral("未找到当前单据,该操作被取消"));

    TQMsgPack up = request(QStringLiteral("cmd.UploadStream"));
    // Id 0 stands for no record, so the upload ends with a message about the id.
    up.SetInteger(QStringLiteral("id"), 0);
    const TQMsgPack ans = call(up);
    EXPECT_FALSE(ans.ResultOk());
    EXPECT_EQ(ans.ResultMsg(), QStringLiteral("ID不存在"));
}
