// Logging in to real encrypted project files, and changing the password.
#include "SessionFixture.h"

#include "core/db/TemplateMigration.h"
#include "core/db/UniConnection.h"
#include "core/db/UserInfo.h"
#include "core/service/DBControl.h"
#include "shell/StartupProject.h"
#include "shell/frmMain.h"
#include "shell/session/LoginDialog.h"
#include "shell/session/ProjectPassword.h"
#include "shell/session/RecentFiles.h"
#include "shell/session/frmEditPassword.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace
{
// Returns the raw 32-byte SHA-256 of the whole file, or an empty array when the file cannot be
// opened. Taken before and after a refused login, it shows whether a single byte on disk has
// changed.
QByteArray digestOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

// Creates the file or empties an existing one, and hands the path back so that the call can sit
// inside the call under test. The local QFile closes on return, so the bytes are on disk before
// the caller looks at them.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}
} // namespace

class Login : public SessionFixture
{
};

// Runs the check on small made-up files first, then on the fixture's real project, on a path with
// no file and on a directory. The last two must answer false rather than fail.
TEST_F(Login, HeaderCheckNeedsSQLiteInTheFirst38Bytes)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        bool expected;
    };
    // late.qvx has the word at offset 38, the first byte past the window, so it does not count;
    // inside.qvx has it at offset 20, which does. short.qvx starts with the right word but is 15
    // bytes long. lower.qvx is 46 bytes long, so its small letters alone decide the answer.
    const Case cases[] = {
        {"text.qvx", QByteArray("这不是课表文件，只是一段文字。").repeated(4), false},
        {"short.qvx", QByteArray("SQLite format 3"), false}, // under 38 bytes
        {"late.qvx", QByteArray(38, 'x') + "SQLite", false},
        {"inside.qvx", QByteArray(20, 'x') + "SQLite" + QByteArray(20, 'x'), true},
        {"lower.qvx", QByteArray("sqlite") + QByteArray(40, 'x'), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsSQLiteFile(writeFile(dir.filePath(QString::fromUtf8(c.name)), c.bytes)), c.expected)
            << c.name;
    EXPECT_TRUE(IsSQLiteFile(path));
    EXPECT_FALSE(IsSQLiteFile(dir.filePath(QStringLiteral("missing.qvx"))));
    EXPECT_FALSE(IsSQLiteFile(dir.path()));
}

TEST_F(Login, RightPasswordOpensAndRecordsWrongOneIsRefused)
{
    // The fixture's project is open at this point. Closing it first makes the Connected() check
    // after the refused login speak about that login and not about the old connection.
    dc->CloseProjectDatabase(1);
    QString msg;
    EXPECT_FALSE(OpenAndLoginProject(path, QStringLiteral("wrong"), msg));
    EXPECT_FALSE(dc->ProjectConnection(1)->Connected());
    // A refused login must leave no trace: neither an open connection nor an entry in the recent
    // files.
    EXPECT_TRUE(RecentFilesEmpty());

    // The fixture's project has no password, so an empty one is the right one here.
    EXPECT_TRUE(OpenAndLoginProject(path, QString(), msg)) << msg.toStdString();
    EXPECT_TRUE(dc->ProjectConnection(1)->Connected());
    EXPECT_EQ(UserInfo().username, QStringLiteral("管理员"));
    EXPECT_TRUE(UserInfo().password.isEmpty()); // the typed password is not kept
    // The recent list is compared with the path in its display form, not with the raw path that
    // was passed in.
    EXPECT_EQ(LastRecentFile(), DisplayProjectPath(path));
}

TEST_F(Login, MissingAndNonProjectFilesAreRefusedWithTheirMessage)
{
    QString msg;
    EXPECT_FALSE(OpenAndLoginProject(dir.filePath(QStringLiteral("missing.qvx")), QString(), msg));
    EXPECT_TRUE(msg.contains(QStringLiteral("不存在")));
    // The file has a project's extension and enough bytes for the header check, so its content is
    // what gets it refused.
    const QString text = writeFile(dir.filePath(QStringLiteral("notes.qvx")), QByteArray(100, 'x'));
    EXPECT_FALSE(OpenAndLoginProject(text, QString(), msg));
    EXPECT_EQ(msg, QStringLiteral("非法的课表文件，操作被取消"));
    // Still 100 bytes: the refusal has neither emptied the file nor added to it.
    EXPECT_EQ(QFile(text).size(), 100);
}

// Covers the refusals that come before any login task is started. That is why btnokClick() can be
// checked at once, without waiting, and why TasksStarted() stays 0 through all three cases.
TEST_F(Login, DialogRefusesNoFileMissingFileAndTextFile)
{
    Tfrmlogin dialog;
    const QString text = writeFile(dir.filePath(QStringLiteral("notes.qvx")), QByteArray(100, 'x'));
    struct Case {
        QString file;
        QString words;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("请选择要登录的课表")},
        {dir.filePath(QStringLiteral("missing.qvx")), QStringLiteral("不存在，请重新选择课表")},
        {text, QStringLiteral("非法的课表文件，操作被取消")},
    };
    for (const Case &c : cases) {
        // Emptied for each case, so that the size of 1 below means one message for this click and
        // not a sum over the cases.
        shown.clear();
        dialog.ChooseFile(c.file);
        dialog.btnokClick();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.first().contains(c.words)) << shown.first().toStdString();
        EXPECT_EQ(dialog.TasksStarted(), 0);
    }
    // A refused file leaves the open project open.
    EXPECT_TRUE(dc->ProjectConnection(1)->Connected());
}

// Uses one dialog for two attempts: first a wrong password, with more clicks than needed, then the
// right empty one. TasksStarted() counts over the dialog's life, so it must read 1 after the first
// attempt and 2 after the second.
TEST_F(Login, DoubleClickOnLoginStartsOneTaskAndWrongPasswordShowsRed)
{
    Tfrmlogin dialog;
    dialog.ChooseFile(path);
    // The dialog has to be shown, since isVisible() on the error label is false as long as its
    // window is hidden.
    dialog.show();
    dialog.edtpassword->setText(QStringLiteral("wrong"));
    QTest::mouseDClick(dialog.btnok, Qt::LeftButton);
    QTest::mouseClick(dialog.btnok, Qt::LeftButton);
    EXPECT_EQ(dialog.TasksStarted(), 1);
    // The end of the task alone is not enough to wait for: its last messages are queued and reach
    // the dialog later, and the button is enabled again through them. The short wait that follows
    // lets the event loop deal with what is left before the label is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.LoginRunning() && dialog.btnok->isEnabled(); }, 10000));
    QTest::qWait(50);
    EXPECT_EQ(dialog.lblError->text(), QStringLiteral("登录出错，请检查账户密码"));
    EXPECT_TRUE(dialog.lblError->isVisible());
    EXPECT_FALSE(dialog.result() == QDialog::Accepted);
    Screenshot::save(&dialog, QStringLiteral("session_login_wrong_password"));
    EXPECT_TRUE(Screenshot::notBlank(dialog.grab().toImage()));

    // The same dialog must accept a second try after the refusal, now with the project's real,
    // empty password.
    dialog.edtpassword->clear();
    QTest::mouseClick(dialog.btnok, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.result() == QDialog::Accepted; }, 10000));
    EXPECT_EQ(dialog.TasksStarted(), 2);
    EXPECT_TRUE(dc->ProjectConnection(1)->Connected());
}

TEST_F(Login, PasswordChangeThenLoginWithTheNewOne)
{
    QString msg;
    ASSERT_TRUE(OpenAndLoginProject(path, QString(), msg)) << msg.toStdString();
    // Each attempt gets a new form, so the result read at the end belongs to this DoOk() and not
    // to an earlier one. Messages are cleared just before it for the same reason; value(0) gives
    // an empty string if no message came, so the comparison fails instead of the program.
    auto change = [&](const QString &oldPw, const QString &newPw, const QString &confirm) {
        std::unique_ptr<Tfrmeditpassword> form(CreateForm<Tfrmeditpassword>());
        form->edtOldPassword->setText(oldPw);
        form->edtNewPassword->setText(newPw);
        form->edtConfirmPassword->setText(confirm);
        shown.clear();
        form->DoOk();
        return form->result() == QDialog::Accepted;
    };
    // Each of the three attempts breaks one rule. The first has a wrong old password with a
    // matching pair of new ones. The second is empty throughout, so old password and confirmation
    // are right and only the sameness of old and new is left to object to. The third has a right
    // old password, but "a" is confirmed as "b".
    EXPECT_FALSE(change(QStringLiteral("x"), QStringLiteral("a"), QStringLiteral("a")));
    EXPECT_EQ(shown.value(0), QStringLiteral("旧密码输入有误，请重新输入"));
    EXPECT_FALSE(change(QString(), QString(), QString()));
    EXPECT_EQ(shown.value(0), QStringLiteral("旧密码与新密码输入不能一致"));
    EXPECT_FALSE(change(QString(), QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_EQ(shown.value(0), QStringLiteral("新密码与确认密码输入不一致"));
    // None of the three refusals has written anything: the stored password is still empty.
    EXPECT_EQ(value(QStringLiteral("select password from res_users where id=1")).toString(), QString());

    ASSERT_TRUE(change(QString(), QStringLiteral("新密码1"), QStringLiteral("新密码1")));
    EXPECT_EQ(shown.value(0), QStringLiteral("密码修改成功"));
    // What is stored begins with the name of the hash scheme, so it is not the typed text itself.
    // The password_crypt column must stay empty beside it.
    EXPECT_TRUE(value(QStringLiteral("select password from res_users where id=1"))
                    .toString()
                    .startsWith(QStringLiteral("pbkdf2_sha256$")));
    EXPECT_EQ(value(QStringLiteral("select password_crypt from res_users where id=1")).toString(), QString());

    // The old empty password has to stop working as soon as the new one works, so both are tried
    // on the same file.
    EXPECT_FALSE(OpenAndLoginProject(path, QString(), msg));
    EXPECT_TRUE(OpenAndLoginProject(path, QStringLiteral("新密码1"), msg)) << msg.toStdString();

    std::unique_ptr<Tfrmeditpassword> form(CreateForm<Tfrmeditpassword>());
    form->show();
    Screenshot::save(form.get(), QStringLiteral("session_edit_password"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("修改密码"));
    EXPECT_EQ(form->edtuser->text(), QStringLiteral("管理员"));
}

// Walks one project through a chain of passwords with blanks at their ends, and tries each against
// a lookalike that differs in the blanks alone. Both ways in are tested, OpenAndLoginProject() and
// the dialog, because a trim in either of them would let the lookalike through or shut the real
// password out.
TEST_F(Login, APasswordIsWhatWasTypedBlanksIncluded)
{
    QString msg;
    ASSERT_TRUE(OpenAndLoginProject(path, QString(), msg)) << msg.toStdString();
    // Fills the confirmation with the new password as well, so a refusal here cannot come from a
    // mismatch between those two.
    auto change = [&](const QString &oldPw, const QString &newPw) {
        std::unique_ptr<Tfrmeditpassword> form(CreateForm<Tfrmeditpassword>());
        form->edtOldPassword->setText(oldPw);
        form->edtNewPassword->setText(newPw);
        form->edtConfirmPassword->setText(newPw);
        shown.clear();
        form->DoOk();
        return form->result() == QDialog::Accepted;
    };
    // Logs in through the dialog, as the user does.
    auto dialogLogin = [&](const QString &password) {
        // A new dialog for each login makes the task count start from 0 and keeps the result of an
        // earlier login out of the answer.
        Tfrmlogin dialog;
        dialog.ChooseFile(path);
        dialog.edtpassword->setText(password);
        dialog.btnokClick();
        EXPECT_EQ(dialog.TasksStarted(), 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.LoginRunning(); }, 10000));
        // The task's last messages are queued: let them arrive.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.btnok->isEnabled(); }, 10000));
        QTest::qWait(20);
        return dialog.result() == QDialog::Accepted;
    };
    // The first three cases store a password with blanks and try it without them. The last turns
    // this round: "abc" is stored and " abc " is tried, which fails only if the typed text is not
    // trimmed at login either.
    struct Case {
        const char *what;
        QString password;
        QString lookalike; // what a trim would have made of it
    } const cases[] = {
        {"ideographic space at the end", QStringLiteral("abc\u3000"), QStringLiteral("abc")},
        {"no-break space in front", QStringLiteral("\u00A0abc"), QStringLiteral("abc")},
        {"ASCII blanks both ends", QStringLiteral(" abc "), QStringLiteral("abc")},
        {"plain", QStringLiteral("abc"), QStringLiteral(" abc ")},
    };
    // Holds the password now stored, which the next round needs as its old one. It starts empty,
    // like the fixture's project, and then takes the password of each case in turn, so the last
    // round goes from " abc " to "abc" and its lookalike is also the password just given up.
    QString current;
    for (const Case &c : cases) {
        // An ASSERT, because every later step and round rests on this change: without it `current`
        // would no longer match the file.
        ASSERT_TRUE(change(current, c.password)) << c.what << " " << shown.join('\n').toStdString();
        EXPECT_EQ(shown.value(0), QStringLiteral("密码修改成功")) << c.what;
        current = c.password;
        EXPECT_FALSE(OpenAndLoginProject(path, c.lookalike, msg)) << c.what;
        EXPECT_TRUE(OpenAndLoginProject(path, c.password, msg)) << c.what << " " << msg.toStdString();
        EXPECT_FALSE(dialogLogin(c.lookalike)) << c.what;
        EXPECT_TRUE(dialogLogin(c.password)) << c.what;
        // The dialog takes the old password as typed too.
        EXPECT_FALSE(change(c.lookalike, QStringLiteral("xyz"))) << c.what;
        EXPECT_EQ(shown.value(0), QStringLiteral("旧密码输入有误，请重新输入")) << c.what;
    }
    // Back to no password: the empty default logs in again.
    ASSERT_TRUE(change(current, QString())) << shown.join('\n').toStdString();
    // An empty new password is stored as an empty string and not as the hash of one.
    EXPECT_EQ(value(QStringLiteral("select password from res_users where id=1")).toString(), QString());
    EXPECT_TRUE(dialogLogin(QString()));
    // A single blank is a password of its own and does not pass for the empty one.
    EXPECT_FALSE(dialogLogin(QStringLiteral(" ")));
}

// A file a newer program wrote may hold tables and columns this one does not
// know: the login refuses it, naming both versions, and writes nothing.
TEST_F(Login, AFileOfANewerVersionIsRefusedAndLeftAsItWas)
{
    dc->CloseProjectDatabase(1);
    const QString newer = dir.filePath(QStringLiteral("新版本.qvx"));
    ASSERT_TRUE(QFile::copy(path, newer));
    {
        // The newer file is made through a connection of its own, which is closed before the
        // digest is taken, so that later differences come from the login alone.
        TUniConnection con;
        TDBControl::ConfigureProjectConnection(con, newer);
        QString msg;
        ASSERT_TRUE(con.Connect(&msg)) << msg.toStdString();
        // Adds a table, a column and a version number of 99. SQLite keeps user_version in the
        // database file itself, and it is the number the message below has to name.
        ASSERT_TRUE(
            con.ExecScript(QStringLiteral("create table future_rows(id integer primary key, note text);"
                                          "alter table school_department add column future_col text;"
                                          "pragma user_version = 99;"),
                           &msg))
            << msg.toStdString();
        con.Disconnect();
    }
    const QByteArray before = digestOf(newer);
    QString msg;
    EXPECT_FALSE(OpenAndLoginProject(newer, QString(), msg));
    // arg() fills the lowest-numbered marker first, so the program's version goes into %1 and the
    // path into %2. With the path put in last, a percent sign in it cannot be taken for a marker.
    EXPECT_EQ(msg, QStringLiteral("课表文件由更新版本的程序保存（文件版本 99，本程序版本 %1），无法打开：%2")
                       .arg(CurrentTemplateVersion())
                       .arg(QDir::toNativeSeparators(newer)));
    EXPECT_FALSE(dc->ProjectConnection(1)->Connected());
    dc->CloseProjectDatabase(1); // a close after a use writes too
    EXPECT_EQ(digestOf(newer), before);
    EXPECT_FALSE(QFileInfo::exists(newer + QStringLiteral("-journal")));

    // The program's own version still logs in.
    EXPECT_TRUE(OpenAndLoginProject(path, QString(), msg)) << msg.toStdString();
}

TEST_F(Login, CancelAtStartShowsNoMainWindow)
{
    TfrmMain mainForm;
    // LoginAtStartup() does not return while its dialog is up, so the click is queued beforehand
    // and runs once the dialog's event loop turns. If no login dialog is active by then, nothing
    // is clicked.
    QTimer::singleShot(0, [] {
        if (Tfrmlogin *login = ActiveLoginDialog())
            QTest::mouseClick(login->btncancel, Qt::LeftButton);
    });
    EXPECT_FALSE(LoginAtStartup(mainForm, path));
    EXPECT_FALSE(mainForm.isVisible());
    EXPECT_EQ(mainForm.windowTitle(), TfrmMain::InitialCaption());
}

// "密码默认为空" holds only while the chosen project has no password.
TEST_F(Login, TheEmptyPasswordHintFollowsTheChosenProject)
{
    QString msg;
    ASSERT_TRUE(OpenAndLoginProject(path, QString(), msg)) << msg.toStdString();
    std::unique_ptr<Tfrmeditpassword> form(CreateForm<Tfrmeditpassword>());
    // The old password box stays empty, which is right for a project that has no password yet.
    form->edtNewPassword->setText(QStringLiteral("pw"));
    form->edtConfirmPassword->setText(QStringLiteral("pw"));
    form->DoOk();
    ASSERT_EQ(form->result(), QDialog::Accepted) << shown.join('\n').toStdString();
    form.reset();
    dc->CloseProjectDatabase(1); // as a log-off leaves it

    // A copy of the same project whose password is then emptied by SQL. It differs from `path` in
    // what the hint depends on, so the two must give opposite answers.
    const QString other = dir.filePath(QStringLiteral("空密码.qvx"));
    ASSERT_TRUE(QFile::copy(path, other));
    {
        TUniConnection con;
        TDBControl::ConfigureProjectConnection(con, other);
        ASSERT_TRUE(con.Connect());
        ASSERT_TRUE(con.Exec(QStringLiteral("update res_users set password=''")));
    }
    const QString text = writeFile(dir.filePath(QStringLiteral("notes.qvx")), QByteArray(100, 'x'));
    // One dialog goes through the files in this order, so the hint has to come on for the second
    // and go off again for the third, a text file, and for the missing one.
    const struct {
        QString file;
        bool hint;
    } cases[] = {
        {path, false}, {other, true}, {text, false}, {dir.filePath(QStringLiteral("missing.qvx")), false}};
    Tfrmlogin dialog;
    // Shown before the loop, since a label in a hidden window would count as not visible whatever
    // the hint says.
    dialog.show();
    for (const auto &c : cases) {
        dialog.ChooseFile(c.file);
        EXPECT_EQ(dialog.lblWarning1->isVisible(), c.hint) << c.file.toStdString();
        EXPECT_EQ(ProjectHasEmptyPassword(c.file), c.hint) << c.file.toStdString();
    }
    // A journal beside a file is left for the login to judge: no look.
    const QString journalled = dir.filePath(QStringLiteral("日志.qvx"));
    // Copied from the project with the empty password, for which the hint was on a moment ago. The
    // journal beside it is then the one thing that can keep the hint off.
    ASSERT_TRUE(QFile::copy(other, journalled));
    // SQLite looks for a rollback journal under this name when it reads a database, and may play
    // it back or delete it. Hence the checks that both the database's bytes and the journal are
    // still there.
    writeFile(journalled + QStringLiteral("-journal"), QByteArray(512, 'j'));
    const QByteArray before = [&] {
        QFile f(journalled);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    dialog.ChooseFile(journalled);
    EXPECT_FALSE(dialog.lblWarning1->isVisible());
    QFile f(journalled);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_TRUE(QFileInfo::exists(journalled + QStringLiteral("-journal")));
    // Looking did not touch the file: the new password still logs in.
    EXPECT_TRUE(OpenAndLoginProject(path, QStringLiteral("pw"), msg)) << msg.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
}

// A refused login puts the user back in the password box, not on 退出.
TEST_F(Login, ARefusedLoginReturnsTheFocusToThePassword)
{
    dc->CloseProjectDatabase(1);
    Tfrmlogin dialog;
    dialog.ChooseFile(path);
    dialog.show();
    dialog.activateWindow();
    // Keyboard focus inside a window takes effect only when that window is active, so without this
    // wait the focus checks at the end would mean nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.edtpassword->setFocus();
    QTest::keyClicks(dialog.edtpassword, QStringLiteral("wrong"));
    QTest::mouseClick(dialog.btnok, Qt::LeftButton); // the button takes the focus, then goes grey
    ASSERT_EQ(dialog.TasksStarted(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.LoginRunning() && dialog.btnok->isEnabled(); }, 10000));
    QTest::qWait(50);
    EXPECT_EQ(dialog.lblError->text(), QStringLiteral("登录出错，请检查账户密码"));
    // The click moved the focus to the login button, and disabling that button drops the focus
    // from it. The dialog therefore has to put it back in the password box itself.
    EXPECT_EQ(QApplication::focusWidget(), dialog.edtpassword);
    EXPECT_NE(QApplication::focusWidget(), dialog.btncancel);
    EXPECT_EQ(dialog.edtpassword->selectedText(), QStringLiteral("wrong")); // typing replaces it
}
