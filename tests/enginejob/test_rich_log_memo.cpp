// The window's log memo: lines written from the job's thread reach the
// control in order; inserts, colours and clearing act on the control.
#include "engine/ui/RichLogMemo.h"

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <thread>

TEST(RichLogMemo, LinesFromAnotherThreadArriveInOrder)
{
    QTextEdit edit;
    TRichLogMemo memo(&edit);
    std::thread worker([&memo] {
        for (int i = 1; i <= 50; ++i)
            memo.AppendLine(QStringLiteral("第%1行").arg(i));
    });
    worker.join();
    EXPECT_TRUE(edit.toPlainText().isEmpty()); // queued until the control's thread runs
    QCoreApplication::processEvents();
    const QStringList lines = edit.toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 50);
    EXPECT_EQ(lines.first(), QStringLiteral("第1行"));
    EXPECT_EQ(lines.last(), QStringLiteral("第50行"));

    memo.Clear();
    EXPECT_TRUE(edit.toPlainText().isEmpty());
}

TEST(RichLogMemo, InsertAtTopAndColourMarkedPassages)
{
    QTextEdit edit;
    TRichLogMemo memo(&edit);
    memo.AppendLine(QStringLiteral("排课开始"));
    memo.AppendLine(QStringLiteral("● 保存课表失败。"));
    memo.InsertLine(0, QStringLiteral("检查开始时间"));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("检查开始时间\n排课开始\n● 保存课表失败。"));

    memo.HighlightBetween(QStringLiteral("● "), QStringLiteral("。"), 0xFF0000u);
    QTextCursor at(edit.document()->findBlockByNumber(2));
    at.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
    EXPECT_EQ(at.charFormat().foreground().color(), QColor(0xFF, 0, 0));
    QTextCursor plain(edit.document()->findBlockByNumber(1));
    plain.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 1);
    EXPECT_NE(plain.charFormat().foreground().color(), QColor(0xFF, 0, 0));

    // A memo whose control is gone does nothing.
    auto *gone = new QTextEdit;
    TRichLogMemo orphan(gone);
    delete gone;
    orphan.AppendLine(QStringLiteral("无处可写"));
    QCoreApplication::processEvents();
}

// The check leaves its coloured first line under the cursor; what is
// written after clearing is plain all the same.
TEST(RichLogMemo, ClearingReturnsToThePlainFormat)
{
    QTextEdit edit;
    TRichLogMemo memo(&edit);
    memo.AppendLine(QStringLiteral("● [正课]基础数据异常."));
    memo.HighlightBetween(QStringLiteral("● "), QStringLiteral("."), 0xFF0000u);
    memo.FocusStart();
    memo.Clear();
    memo.AppendLine(QStringLiteral("排课开始时间"));
    QTextCursor at(edit.document());
    at.movePosition(QTextCursor::Right);
    EXPECT_NE(at.charFormat().foreground().color(), QColor(0xFF, 0, 0));
    EXPECT_NE(at.charFormat().fontWeight(), int(QFont::Bold));
}
