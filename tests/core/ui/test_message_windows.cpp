/*
 * Opens the program's message boxes, confirmations, database error and text windows for real and
 * checks what they show and return. A modal call does not return until it is answered, so a test
 * first queues its answer with AnswerNextModal and then makes the call. The answer runs inside the
 * window's event loop and stores what it saw in locals captured by reference, which are checked
 * after the call returns. The last test calls from a worker thread, where the answer comes back at
 * once and the box follows later.
 */
#include "core/notice/Messages.h"
#include "core/ui/MessageWindows.h"
#include "core/ui/ShowMsgBox.h"
#include "modal_answer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <gtest/gtest.h>

namespace
{

class MessageWindows : public ::testing::Test
{
protected:
    // Runs before each test and nothing here takes the windows down again, so installing them
    // repeatedly has to be harmless.
    void SetUp() override { InstallMessageWindows(); }
};

// Null when the window is not a QMessageBox or does not have that button.
QAbstractButton *ButtonOf(QWidget *w, QMessageBox::StandardButton b)
{
    auto *box = qobject_cast<QMessageBox *>(w);
    return box ? box->button(b) : nullptr;
}

} // namespace

TEST_F(MessageWindows, PlainMessageIsAnInformationBoxCaptioned提示)
{
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    AnswerNextModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->buttons().size();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(ShowMessageBox(QStringLiteral("保存成功")), ID::OK);
    EXPECT_EQ(caption, QStringLiteral("提示"));
    EXPECT_EQ(text, QStringLiteral("保存成功"));
    EXPECT_EQ(icon, QMessageBox::Information);
    EXPECT_EQ(buttons, 1);
}

TEST_F(MessageWindows, ConfirmDeclinedAnswers)
{
    struct Case {
        int kind;
        QMessageBox::StandardButton click; // NoButton: press Escape
        bool declined;
    };
    // Kind 0 asks with OK and Cancel, kind 1 with Yes and No. Escape must count as declined for
    // both.
    const Case cases[] = {
        {0, QMessageBox::Ok, false},  {0, QMessageBox::Cancel, true}, {0, QMessageBox::NoButton, true},
        {1, QMessageBox::Yes, false}, {1, QMessageBox::No, true},     {1, QMessageBox::NoButton, true},
    };
    for (const Case &c : cases) {
        QString caption;
        AnswerNextModal([&](QWidget *w) {
            caption = w->windowTitle();
            if (c.click == QMessageBox::NoButton)
                QTest::keyClick(w, Qt::Key_Escape);
            else
                ButtonOf(w, c.click)->click();
        });
        EXPECT_EQ(ConfirmDeclined(QStringLiteral("确定要删除吗？"), c.kind), c.declined)
            << "kind " << c.kind << " button " << c.click;
        EXPECT_EQ(caption, QStringLiteral("提示"));
    }
    // Any other kind asks nothing.
    EXPECT_FALSE(ConfirmDeclined(QStringLiteral("?"), 2));
    // No answer is queued for this call, so a box would have kept it from returning.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MessageWindows, DatabaseErrorShowsOnlyTheUsersText)
{
    QString caption, shown, label;
    AnswerNextModal([&](QWidget *w) {
        auto *form = qobject_cast<Tfrmshowmsgbox *>(w);
        ASSERT_NE(form, nullptr);
        caption = form->windowTitle();
        shown = form->redtMsg->toPlainText();
        label = form->lblInfo->text();
        form->btnok->click();
    });
    // The known phrase is found inside a longer text, and neither the prefix nor the statement in
    // brackets reaches the user.
    ShowDatabaseError(QStringLiteral("insert failed: database or disk is full [insert into x]"));
    EXPECT_EQ(shown, QStringLiteral("数据库或磁盘已满"));
    EXPECT_EQ(caption, QStringLiteral("信息显示"));
    EXPECT_EQ(label, QStringLiteral("下列字段无效："));

    struct Case {
        QString in, out;
    };
    // The match is case sensitive: "Database Or Disk Is Full" comes back unchanged, as does any
    // text without a known phrase.
    for (const Case &c :
         {Case{"database disk image is malformed", "磁盘空间不足,还有就是写入数据过程中突然掉电等"},
          Case{"Database Or Disk Is Full", "Database Or Disk Is Full"},
          Case{"UNIQUE constraint failed", "UNIQUE constraint failed"}})
        EXPECT_EQ(DatabaseErrorText(c.in), c.out);
}

TEST_F(MessageWindows, TextWindowCopiesTrimmedTextAndStaysOpen)
{
    Tfrmshowmsgbox form;
    form.redtMsg->setPlainText(QStringLiteral("\r\n ● 缺少教师\r\n"));
    form.show();
    form.btcopy->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("● 缺少教师"));

    int result = -1;
    AnswerNextModal([&](QWidget *w) { static_cast<Tfrmshowmsgbox *>(w)->btncancel->click(); });
    Tfrmshowmsgbox modal;
    result = modal.exec();
    // The cancel button ends the window with 2, which is not QDialog::Rejected (0).
    EXPECT_EQ(result, 2);
    // A caller's caption replaces the default.
    QString caption;
    AnswerNextModal([&](QWidget *w) {
        caption = w->windowTitle();
        static_cast<Tfrmshowmsgbox *>(w)->btnok->click();
    });
    ShowTextWindow(BulletLine(QStringLiteral("a")), QStringLiteral("排课检查"));
    EXPECT_EQ(caption, QStringLiteral("排课检查"));
}

// Empty text gives an empty line rather than a lone bullet, so callers may append the result
// unchecked.
TEST(BulletLines, Cases)
{
    EXPECT_EQ(BulletLine(QStringLiteral("教师冲突")), QStringLiteral("● 教师冲突\r\n"));
    EXPECT_EQ(MakeBulletLine(QStringLiteral("x")), QStringLiteral("● x\r\n"));
    EXPECT_EQ(BulletLine(QString()), QString());
}

TEST_F(MessageWindows, FromAWorkerThreadNothingWaitsAndNothingIsConfirmed)
{
    int answer = 0;
    bool declined = false;
    QThread *worker = QThread::create([&] {
        answer = ShowMessageBox(QStringLiteral("后台完成"), QString(), MB::YESNO);
        declined = ConfirmDeclined(QStringLiteral("继续？"), 1);
    });
    worker->start();
    // The GUI thread handles no events while it waits here, so a worker call that needed a click
    // would run into the 5 seconds. After the wait the captured locals can be read without a lock.
    ASSERT_TRUE(worker->wait(5000));
    delete worker;
    // The message gets a ready answer, YES, while the confirmation reports declined, so unattended
    // work never goes ahead on a question nobody saw.
    EXPECT_EQ(answer, ID::YES);
    EXPECT_TRUE(declined);
    // The box itself appears later on the GUI thread.
    QString text;
    AnswerNextModal([&](QWidget *w) {
        text = static_cast<QMessageBox *>(w)->text();
        ButtonOf(w, QMessageBox::No)->click();
    });
    // qWaitFor runs the event loop, which lets both the postponed box and the answering timer
    // work. The No clicked there just closes the box; the worker had its answer long before.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !text.isEmpty(); }, 5000));
    EXPECT_EQ(text, QStringLiteral("后台完成"));
}
