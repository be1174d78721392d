/*
 * Checks that notices posted to a view or to the main form arrive through Qt's event queue, then
 * checks small display helpers for scaling, marked text and image fitting. A Receiver takes the
 * place of the window and logs what it is sent, so a test posts first, runs processEvents and only
 * then reads the log. The memo tests read colouring back from the document's character formats
 * through IsColoured.
 */
#include "core/notice/Messages.h"
#include "core/notice/ViewNotice.h"
#include "core/task/TaskEvents.h"
#include "core/ui/ImageFit.h"
#include "core/ui/RichMemoUtils.h"
#include "core/ui/Scaling.h"

#include <QLabel>
#include <QPixmap>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QThread>
#include <gtest/gtest.h>

namespace
{

// Logs posted messages in arrival order and leaves other events to QObject. The code is expected a
// second time in Value2, with Value1 at 0.
struct Receiver : QObject {
    QList<std::pair<int, int>> got; // (message, code)
    bool event(QEvent *e) override
    {
        // The type has to be compared before the cast: static_cast does no check of its own.
        if (e->type() == TPostedMessage::EventType()) {
            auto *m = static_cast<TPostedMessage *>(e);
            got.append({m->Msg, m->Code});
            EXPECT_EQ(m->Value1, 0);
            EXPECT_EQ(m->Value2, m->Code);
            return true;
        }
        return QObject::event(e);
    }
};

// True only for text that is both red and bold; recolouring alone does not count. Position 0 puts
// the cursor at 1 and so reads the first character.
bool IsColoured(QTextEdit &memo, int pos)
{
    QTextCursor c(memo.document());
    c.setPosition(pos + 1); // the format of the character before the cursor
    return c.charFormat().foreground().color() == Qt::red && c.charFormat().fontWeight() == QFont::Bold;
}

} // namespace

TEST(ViewNotices, PostedInOrderAndNeverToAGoneView)
{
    Receiver view;
    PostToView(&view, ViewCode::Reload);
    PostToView(&view, ViewCode::RulesChanged);
    EXPECT_TRUE(view.got.isEmpty()); // posted, not called
    QCoreApplication::processEvents();
    ASSERT_EQ(view.got.size(), 2);
    EXPECT_EQ(view.got[0], std::make_pair(1027, 99));
    EXPECT_EQ(view.got[1], std::make_pair(1027, 98));

    // From a worker thread, to a view destroyed before the post is handled.
    auto *gone = new Receiver;
    // Made while the view lives, the guard turns null by itself once the view is deleted.
    QPointer<QObject> guard(gone);
    QThread *worker = QThread::create([guard] { PostToView(guard, 2); });
    worker->start();
    // Joining the worker before the delete means PostToView has returned while the view still
    // exists; whatever it left behind is then processed with the view gone.
    worker->wait();
    delete worker;
    delete gone;
    QCoreApplication::processEvents();
    QTest::qWait(10);
}

TEST(ViewNotices, MainFormCommands)
{
    PostToMainForm(-1); // no main window: nothing
    Receiver main;
    SetMainForm(&main);
    PostToMainForm(-1);
    CloseActivePage();
    QCoreApplication::processEvents();
    // Cleared before the checks, because a failed ASSERT_EQ returns at once and would leave the
    // global main form pointing at a dead local.
    SetMainForm(nullptr);
    // Two, not three: the post made before SetMainForm is not kept for a later form.
    ASSERT_EQ(main.got.size(), 2);
    EXPECT_EQ(main.got[0], std::make_pair(1029, -1));
    EXPECT_EQ(main.got[1], std::make_pair(1029, 1));
}

// Scaling is value * to / from, rounded: 100 * 120 / 96 = 125.
TEST(Scaling, Table)
{
    EXPECT_EQ(ScaleFrom96PPI(100, 120), 125);
    EXPECT_EQ(ScaleFrom96PPI(100, 96), 100);
    EXPECT_EQ(ScaleByDesignPPI(100, 144, 96), 150);
    EXPECT_EQ(ScaleByDesignPPI(10, 96, 0), 10); // no design PPI answered: taken as 96
    EXPECT_EQ(ScaleToScreen(100, 120, 96), 125);
    // The larger PPI is divided by the smaller: 100 * 96 / 72 = 133.3, so 133.
    EXPECT_EQ(ScaleToScreen(100, 72, 96), 133); // design above the screen: design / screen
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. A zero divisor answers -1.
    EXPECT_EQ(MulDiv(5, 1, 2), 3);
    EXPECT_EQ(MulDiv(-5, 1, 2), -3);
    EXPECT_EQ(MulDiv(7, 3, 0), -1);
    EXPECT_EQ(ScaleFrom96PPI(96), ScreenPPI());
}

TEST(RichMemo, HighlightBetweenColoursEveryMarkedPassage)
{
    QTextEdit memo;
    memo.setPlainText(QStringLiteral("班级【一班】冲突，【二班】冲突，再次【一班】。"));
    HighlightBetween(&memo, QStringLiteral("【"), QStringLiteral("】"), Qt::red);
    const QString t = memo.toPlainText();
    for (const QString &piece : {QStringLiteral("【一班】"), QStringLiteral("【二班】")}) {
        // Searching on from `at + 1` also finds the second 【一班】. The brackets belong to the
        // coloured passage.
        for (qsizetype at = t.indexOf(piece); at >= 0; at = t.indexOf(piece, at + 1))
            for (qsizetype i = at; i < at + piece.size(); ++i)
                EXPECT_TRUE(IsColoured(memo, int(i))) << i;
    }
    EXPECT_FALSE(IsColoured(memo, 0));
    EXPECT_FALSE(IsColoured(memo, int(t.indexOf(QStringLiteral("冲突")))));

    QTextEdit plain;
    plain.setPlainText(QStringLiteral("no marks here"));
    // Compared as HTML, since a changed format would not show in the plain text.
    const QString before = plain.toHtml();
    HighlightBetween(&plain, QStringLiteral("["), QStringLiteral("]"), Qt::red);
    EXPECT_EQ(plain.toHtml(), before);
}

TEST(RichMemo, ColorOccurrencesHonoursWholeWordsCaseAndCount)
{
    QTextEdit memo;
    memo.setPlainText(QStringLiteral("cat Cat concat cat"));
    // The words start at 0, 4, 8 and 15. A count of 1 stops after the first match; -1 below sets
    // no limit.
    ColorOccurrences(&memo, QStringLiteral("cat"), Qt::red, 1);
    EXPECT_TRUE(IsColoured(memo, 0));
    EXPECT_FALSE(IsColoured(memo, 15)); // stopped after one
    ColorOccurrences(&memo, QStringLiteral("cat"), Qt::red, -1);
    EXPECT_TRUE(IsColoured(memo, 15));
    EXPECT_FALSE(IsColoured(memo, 4));  // "Cat": other case
    EXPECT_FALSE(IsColoured(memo, 11)); // inside "concat"
}

TEST(ImageFit, CoversTheBoxOnWhite)
{
    QLabel label;
    FitImageToSize(&label, 60, 60); // no picture: nothing
    EXPECT_TRUE(label.pixmap().isNull());
    QPixmap p(100, 50);
    p.fill(Qt::transparent);
    label.setPixmap(p);
    FitImageToSize(&label, 60, 0); // box below 1: nothing
    EXPECT_EQ(label.pixmap().size(), QSize(100, 50));
    FitImageToSize(&label, 60, 60);
    // The larger of the two factors wins: 60/100 = 0.6 and 60/50 = 1.2, so 100x50 becomes 120x60
    // and overhangs the box in width.
    EXPECT_EQ(label.pixmap().size(), QSize(120, 60));
    EXPECT_EQ(label.pixmap().toImage().pixelColor(5, 5), QColor(Qt::white));
}
