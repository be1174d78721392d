/*
 * Drives the PDF help window through its buttons, keys and methods, and checks the page, caption,
 * zoom, search, bookmarks, printing, saving and links that result. Most tests build a Reader,
 * whose replaced hooks take prompt answers from a queue and keep messages, so answers are queued
 * before the click that asks for them and messages are read afterwards. A new window already holds
 * the carried manual; tests that need known pages open a fixture or a PDF built in memory over it.
 * Pages count from 1 in the window's own calls and captions, but from 0 in links.
 */
#include "shell/help/PdfPageView.h"
#include "shell/help/frmhelpreader.h"
#include "support/FullDisk.h"
#include "support/Screenshot.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <deque>

namespace
{

QString fixture(const char *name)
{
    // The fixtures sit next to this folder in the source tree.
    return QStringLiteral(CS_TESTS_DIR "/shell/fixtures/") + QString::fromLatin1(name);
}

QByteArray onePagePdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter p(&writer);
    p.drawText(QPointF(200, 200), QStringLiteral("single"));
    // Ending the painter finishes the document in the buffer; the bytes are complete only after
    // this.
    p.end();
    return bytes;
}

// A reader whose dialogs answer from a queue and whose messages are kept.
struct Reader {
    Tfrmhelpreader w;
    // Consumed from the front, one entry for each prompt; an entry of nullopt plays a cancelled
    // prompt.
    std::deque<std::optional<QString>> answers;
    QStringList messages;

    Reader()
    {
        // Both hooks capture this, so they hold only while the Reader stays where it was built.
        w.AskText = [this](const QString &, const QString &, const QString &,
                           bool) -> std::optional<QString> {
            // A prompt nobody prepared for counts as cancelled, so a test never waits for a user.
            if (answers.empty())
                return std::nullopt;
            auto a = answers.front();
            answers.pop_front();
            return a;
        };
        w.ShowMessage = [this](const QString &m) { messages << m; };
    }
    bool openFixture()
    {
        QFile f(fixture("outline.pdf"));
        // False when either the file cannot be read or the window refuses its bytes, so callers
        // assert on it.
        return f.open(QIODevice::ReadOnly) && w.OpenBytes(f.readAll());
    }
};

// True only when all five controls are disabled; a single one left enabled makes it false.
bool allPagingOff(Tfrmhelpreader &w)
{
    return !w.SpeedButtonFirstPage->isEnabled() && !w.SpeedButtonPreviousPage->isEnabled() &&
           !w.SpeedButtonNextPage->isEnabled() && !w.SpeedButtonLastPage->isEnabled() &&
           !w.SpeedButtonPageNumber->isEnabled();
}

} // namespace

TEST(HelpReader, EmptyWindowOffersOnlyOpenAndSplit)
{
    Reader r;
    // The new window holds the manual, so this also shows that a refused document empties the
    // window.
    r.w.OpenBytes(QByteArray()); // not a PDF: stays empty, says so
    EXPECT_EQ(r.messages.size(), 1);
    EXPECT_EQ(r.w.PageCaption(), QStringLiteral("第0页/共0页"));
    EXPECT_TRUE(r.w.SpeedButtonOpenPdf->isEnabled());
    EXPECT_TRUE(r.w.SpeedButtonSplit->isEnabled());
    EXPECT_TRUE(allPagingOff(r.w));
    for (QWidget *c :
         {static_cast<QWidget *>(r.w.SpeedButtonSaveAs), static_cast<QWidget *>(r.w.SpeedButtonPrint),
          static_cast<QWidget *>(r.w.SpeedButtonSearch), static_cast<QWidget *>(r.w.ComboBoxZoom),
          static_cast<QWidget *>(r.w.SpeedButtonZoomIn)})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    // isHidden() is asked because the window is never shown: isVisible() would be false for the
    // tree in any case.
    EXPECT_TRUE(r.w.TreeViewBookmarks->isHidden());
}

TEST(HelpReader, CarriedManualOpensWithItsText)
{
    Reader r;
    // A range rather than a fixed number lets the manual change a little without breaking the
    // test; the lines below use PageCount() for the same reason.
    ASSERT_GE(r.w.PageCount(), 5);
    ASSERT_LE(r.w.PageCount(), 10);
    EXPECT_EQ(r.w.CurrentPage(), 1);
    EXPECT_EQ(r.w.PageCaption(), QStringLiteral("第1页/共%1页").arg(r.w.PageCount()));
    r.w.EditSearch->setText(QStringLiteral("自动排课"));
    ASSERT_TRUE(r.w.SearchNext());
    EXPECT_GE(r.w.MatchStart(), 0);
    r.w.EditSearch->setText(QStringLiteral("打印课表"));
    ASSERT_TRUE(r.w.SearchNext());
    // The second search goes on from where the first left off and has to reach the end of the
    // manual.
    EXPECT_EQ(r.w.CurrentPage(), r.w.PageCount()); // the last chapter
    EXPECT_TRUE(r.messages.isEmpty());
}

TEST(HelpReader, SinglePageTurnsPagingOff)
{
    Reader r;
    ASSERT_TRUE(r.w.OpenBytes(onePagePdf()));
    EXPECT_EQ(r.w.PageCaption(), QStringLiteral("第1页/共1页"));
    // Page 1 is both first and last here, so there is nowhere to go, while printing stays
    // possible.
    EXPECT_TRUE(allPagingOff(r.w));
    EXPECT_TRUE(r.w.SpeedButtonPrint->isEnabled());
}

TEST(HelpReader, PagingButtonsFollowThePage)
{
    Reader r;
    ASSERT_TRUE(r.openFixture());
    EXPECT_FALSE(r.w.SpeedButtonPreviousPage->isEnabled());
    // click() does nothing on a disabled button, so the move to page 3 also proves that this one
    // was enabled.
    r.w.SpeedButtonLastPage->click();
    EXPECT_EQ(r.w.CurrentPage(), 3);
    EXPECT_FALSE(r.w.SpeedButtonNextPage->isEnabled());
    EXPECT_TRUE(r.w.SpeedButtonFirstPage->isEnabled());
    r.w.SpeedButtonPreviousPage->click();
    EXPECT_EQ(r.w.PageCaption(), QStringLiteral("第2页/共3页"));
}

TEST(HelpReader, PageNumberInput)
{
    struct Case {
        const char *typed;
        int expected;
    };
    // The start is page 2 of 3. Text that is no number, or a number outside 1 to 3, leaves the
    // page at 2; blanks around a number are ignored, so " 3 " leads to page 3.
    const Case cases[] = {{"abc", 2}, {"0", 2}, {"4", 2}, {"-1", 2}, {"", 2}, {" 3 ", 3}, {"1", 1}};
    for (const Case &c : cases) {
        // A new window for each case, so that neither the page nor an unused answer carries over
        // to the next.
        Reader r;
        ASSERT_TRUE(r.openFixture());
        r.w.ShowPage(2);
        r.answers.push_back(QString::fromLatin1(c.typed));
        r.w.SpeedButtonPageNumber->click();
        EXPECT_EQ(r.w.CurrentPage(), c.expected) << c.typed;
    }
    Reader r;
    ASSERT_TRUE(r.openFixture());
    r.w.ShowPage(2);
    // Unlike the empty string in the table, which is an answer given and refused, nullopt means
    // that no answer was given.
    r.answers.push_back(std::nullopt); // cancelled
    r.w.SpeedButtonPageNumber->click();
    EXPECT_EQ(r.w.CurrentPage(), 2);
}

TEST(HelpReader, ZoomButtonsFollowTheList)
{
    Reader r;
    ASSERT_TRUE(r.openFixture());
    r.w.ComboBoxZoom->setCurrentText(QStringLiteral("400%"));
    // One step moves to the next entry of the list, 400% to 800%. That is the largest, a factor of
    // 8.0, so zooming in ends there.
    r.w.SpeedButtonZoomIn->click();
    EXPECT_EQ(r.w.ComboBoxZoom->currentText(), QStringLiteral("800%"));
    EXPECT_DOUBLE_EQ(r.w.ZoomFactor(), 8.0);
    EXPECT_FALSE(r.w.SpeedButtonZoomIn->isEnabled());
    EXPECT_TRUE(r.w.SpeedButtonZoomOut->isEnabled());
    const int wide = r.w.PdfView->width();
    r.w.SpeedButtonZoomOut->click();
    // Back at 400% the view is exactly half as wide as at 800%, so the width follows the factor
    // without rounding apart.
    EXPECT_EQ(r.w.PdfView->width() * 2, wide);

    r.w.ComboBoxZoom->setCurrentText(QStringLiteral("10%"));
    EXPECT_FALSE(r.w.SpeedButtonZoomOut->isEnabled());
    // The fit modes are entries without a fixed percentage, so there is no next step and both
    // buttons go off.
    for (const char *fit : {"实际大小", "适合页面", "适合宽度"}) {
        r.w.ComboBoxZoom->setCurrentText(QString::fromUtf8(fit));
        EXPECT_FALSE(r.w.SpeedButtonZoomIn->isEnabled()) << fit;
        EXPECT_FALSE(r.w.SpeedButtonZoomOut->isEnabled()) << fit;
    }
}

TEST(HelpReader, FitModesFollowTheWindow)
{
    Reader r;
    ASSERT_TRUE(r.openFixture());
    r.w.resize(900, 700);
    // The fit is measured against the viewport, so the window is sized and shown before a mode is
    // chosen.
    r.w.show();
    r.w.ComboBoxZoom->setCurrentText(QStringLiteral("适合宽度"));
    const int viewport = r.w.ScrollBox->viewport()->width();
    EXPECT_LE(r.w.PdfView->width(), viewport);
    // The page may be narrower than the viewport by at most 12 pixels, and never wider, or a
    // horizontal scroll bar would be needed.
    EXPECT_GE(r.w.PdfView->width(), viewport - 12);
    r.w.ComboBoxZoom->setCurrentText(QStringLiteral("适合页面"));
    EXPECT_LE(r.w.PdfView->height(), r.w.ScrollBox->viewport()->height());
    // Nothing is chosen again after this: the resize alone has to make the page fit the smaller
    // window.
    r.w.resize(600, 500);
    EXPECT_LE(r.w.PdfView->height(), r.w.ScrollBox->viewport()->height());
}

TEST(HelpReader, RotateLeftTurnsToLandscapePrinting)
{
    Reader r;
    ASSERT_TRUE(r.openFixture());
    const QSize upright = r.w.PdfView->size();
    r.w.SpeedButtonRotateLeft->click();
    // A turn to the left from 0 is kept as 270, not -90, and swaps the width and height of the
    // view.
    EXPECT_EQ(r.w.Rotation(), 270);
    EXPECT_EQ(r.w.PdfView->size(), upright.transposed());

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
    // The orientation is taken from the rotated page and has to be set before printing starts.
    r.w.ApplyPrinterOrientation(printer);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    ASSERT_TRUE(r.w.PrintPages(printer, 1, 3, 2, true));
    // The printed file is read back in a second window, so the first keeps its document and
    // rotation for the turns below. Its messages are swallowed to keep a failure from stopping at
    // a dialog.
    Tfrmhelpreader back;
    back.ShowMessage = [](const QString &) {};
    ASSERT_TRUE(back.OpenFile(printer.outputFileName()));
    EXPECT_EQ(back.PageCount(), 6); // 3 pages, 2 copies
    back.ShowPage(1);
    // The paper itself has to be wider than high; a correct page count alone would not show that.
    EXPECT_GT(back.PdfView->width(), back.PdfView->height());

    // Three right turns from 270 give 540, which is kept as 540 - 360 = 180.
    for (int i = 0; i < 3; ++i)
        r.w.SpeedButtonRotateRight->click();
    EXPECT_EQ(r.w.Rotation(), 180);
    r.w.ApplyPrinterOrientation(printer);
    // Upside down is still upright paper: only 90 and 270 call for landscape.
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
}

TEST(HelpReader, SearchFindsSecondHitOnThePageBeforeMovingOn)
{
    Reader r;
    ASSERT_TRUE(r.openFixture());
    r.w.EditSearch->setText(QStringLiteral("alpha"));
    ASSERT_TRUE(r.w.SearchNext());
    EXPECT_EQ(r.w.CurrentPage(), 1);
    EXPECT_EQ(r.w.MatchStart(), 0);
    ASSERT_TRUE(r.w.SearchNext());
    EXPECT_EQ(r.w.CurrentPage(), 1);
    // MatchStart() counts characters within the page, so 11 is a later hit on page 1, and the 6
    // that follows on page 2 is no step back.
    EXPECT_EQ(r.w.MatchStart(), 11);
    ASSERT_TRUE(r.w.SearchNext());
    EXPECT_EQ(r.w.CurrentPage(), 2);
    EXPECT_EQ(r.w.MatchStart(), 6);
    // The search does not wrap round: past the last hit it fails with a message instead of
    // returning to page 1.
    EXPECT_FALSE(r.w.SearchNext());
    EXPECT_EQ(r.messages, QStringList{QStringLiteral("没有找到要查找的文字")});
    // The ordinary buttons have to be back in place of the cancel panel once a search ends, even a
    // failed one. isVisibleTo() answers this without the window being shown.
    EXPECT_TRUE(r.w.PanelButtons->isVisibleTo(&r.w));
    EXPECT_FALSE(r.w.PanelCancel->isVisibleTo(&r.w));

    // A changed text starts again at the beginning of the current page.
    r.w.ShowPage(1);
    // Offset 0 is where the lower-case search hit first, so the case of the letters does not
    // matter.
    r.w.EditSearch->setText(QStringLiteral("ALPHA"));
    ASSERT_TRUE(r.w.SearchNext());
    EXPECT_EQ(r.w.MatchStart(), 0);
    r.w.EditSearch->clear();
    EXPECT_FALSE(r.w.SpeedButtonSearch->isEnabled());
}

TEST(HelpReader, BookmarksFollowThePages)
{
    Reader r;
    ASSERT_TRUE(r.openFixture());
    QTreeWidget *tree = r.w.Bookmarks();
    EXPECT_FALSE(tree->isHidden());
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Chapter One"));
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
    QTreeWidgetItem *section = tree->topLevelItem(0)->child(0);
    EXPECT_EQ(section->text(0), QStringLiteral("Section Two"));
    // The current item follows the page without a click: page 1 selects the first chapter, page 3
    // the second.
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
    r.w.ShowPage(3);
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(1));
    // The signal is sent directly, because the window is not shown and the item has no dependable
    // place to click.
    emit tree->itemClicked(section, 0);
    EXPECT_EQ(r.w.CurrentPage(), 2);

    // Split answers only when the outline holds a single node.
    r.w.SpeedButtonSplit->click();
    // This outline has three nodes, two chapters and one section, so no message may come.
    EXPECT_TRUE(r.messages.isEmpty());
}

TEST(HelpReader, SaveAsWritesTheBytesHeld)
{
    Reader r;
    ASSERT_TRUE(r.openFixture());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("document.pdf"));
    ASSERT_TRUE(r.w.SaveTo(path));
    QFile a(path), b(fixture("outline.pdf"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // Comparing whole files shows that saving copies the document as it was opened and does not
    // write it anew.
    EXPECT_EQ(a.readAll(), b.readAll());
    // The folder does not exist, so the save fails, and the failure is told once; the successful
    // save before it said nothing.
    EXPECT_FALSE(r.w.SaveTo(dir.filePath(QStringLiteral("missing/x.pdf"))));
    EXPECT_EQ(r.messages.size(), 1);
}

TEST(HelpReader, SaveAsOnAFullDiskLeavesTheEarlierFile)
{
    Reader r;
    ASSERT_TRUE(r.openFixture());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("document.pdf"));
    {
        // The block closes the file, which flushes it, before the save tries to replace it.
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    {
        // The full disk lasts only for this block, so the checks after it work under normal
        // conditions.
        TFullDisk disk(1000, 100);
        EXPECT_FALSE(r.w.SaveTo(path));
    }
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("earlier"));
    ASSERT_EQ(r.messages.size(), 1);
    EXPECT_TRUE(r.messages.first().startsWith(QStringLiteral("无法保存文件 ") + path))
        << r.messages.first().toStdString();
    // Hidden files are listed too, so a partly written temporary file left beside the document
    // would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("document.pdf")});
}

TEST(HelpReader, BrokenInputLeavesTheWindowEmpty)
{
    const QByteArray cases[] = {QByteArray("%PDF-1.4 broken"), QByteArray("\x28\xB5\x2F\xFD garbage", 13),
                                QByteArray("plain text")};
    for (const QByteArray &bytes : cases) {
        Reader r;
        // A good document comes first, so the checks below show that a broken one clears its pages
        // and bookmarks instead of leaving them on view.
        ASSERT_TRUE(r.openFixture());
        EXPECT_FALSE(r.w.OpenBytes(bytes));
        // One failed open gives one message, not one for each stage that fails.
        EXPECT_EQ(r.messages.size(), 1);
        EXPECT_EQ(r.w.PageCount(), 0);
        EXPECT_EQ(r.w.PageCaption(), QStringLiteral("第0页/共0页"));
        EXPECT_TRUE(r.w.TreeViewBookmarks->isHidden());
    }
}

TEST(HelpReader, ShowHelpReaderKeepsOneWindow)
{
    Tfrmhelpreader *a = ShowHelpReader();
    Tfrmhelpreader *b = ShowHelpReader();
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(a->isModal());
    EXPECT_EQ(a->windowTitle(), QStringLiteral("操作手册"));
    a->resize(1000, 760);
    const QImage shot = Screenshot::save(a, QStringLiteral("help_reader_manual"));
    EXPECT_TRUE(Screenshot::notBlank(shot));
    a->close();
    // The pointer stays valid after close() because the window is hidden, not deleted; the next
    // call shows the same one again.
    EXPECT_EQ(ShowHelpReader(), a); // closing only hides it
    // The window outlives this test, so it is hidden again before others run in the same process.
    a->close();
}

TEST(HelpReader, PasswordIsAskedOnce)
{
    QFile f(fixture("locked.pdf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    struct Case {
        std::optional<QString> answer;
        bool opens;
    };
    const Case cases[] = {
        {QStringLiteral("secret"), true}, {QStringLiteral("wrong"), false}, {std::nullopt, false}};
    for (const Case &c : cases) {
        Reader r;
        r.answers.push_back(c.answer);
        // Two answers are queued and one must be left. After "wrong" a second prompt would take
        // this correct one, open the document and leave the queue empty.
        r.answers.push_back(QStringLiteral("secret")); // never asked a second time
        EXPECT_EQ(r.w.OpenBytes(bytes), c.opens);
        EXPECT_EQ(r.answers.size(), 1u);
        if (c.opens) {
            EXPECT_EQ(r.w.PageCaption(), QStringLiteral("第1页/共1页"));
            EXPECT_TRUE(r.messages.isEmpty());
            // Finding a word shows that the text can be read after unlocking, not merely that
            // pages were counted.
            r.w.EditSearch->setText(QStringLiteral("locked"));
            EXPECT_TRUE(r.w.SearchNext());
        } else {
            EXPECT_EQ(r.messages, QStringList{QStringLiteral("需要密码，或密码不正确")});
            // A refused password also drops the manual the new window held.
            EXPECT_EQ(r.w.PageCaption(), QStringLiteral("第0页/共0页"));
        }
    }
}

TEST(HelpReader, KeysPageThroughTheDocument)
{
    struct Case {
        Qt::Key key;
        int from;
        int to;
    };
    // At the ends the page stays put: Right on page 3 of 3 gives 3 and Left on page 1 gives 1.
    const Case cases[] = {{Qt::Key_PageDown, 1, 2}, {Qt::Key_Down, 2, 3}, {Qt::Key_Right, 3, 3},
                          {Qt::Key_PageUp, 2, 1},   {Qt::Key_Left, 1, 1}, {Qt::Key_End, 1, 3},
                          {Qt::Key_Home, 3, 1},     {Qt::Key_Up, 3, 2}};
    Reader r;
    ASSERT_TRUE(r.openFixture());
    r.w.show();
    for (const Case &c : cases) {
        r.w.ShowPage(c.from);
        // Who has the focus decides what a key does, so the page view takes it before each press.
        r.w.PdfView->setFocus();
        QTest::keyClick(r.w.PdfView, c.key);
        EXPECT_EQ(r.w.CurrentPage(), c.to) << c.key;
    }
    // Home and End stay with the search edit while it has the focus.
    r.w.ShowPage(2);
    r.w.EditSearch->setFocus();
    QTest::keyClick(r.w.EditSearch, Qt::Key_Home);
    // Page 2 tells the two outcomes apart: had the window taken the Home key, it would now show
    // page 1.
    EXPECT_EQ(r.w.CurrentPage(), 2);
    const QImage shot = Screenshot::save(&r.w, QStringLiteral("help_reader_outline"));
    EXPECT_TRUE(Screenshot::notBlank(shot));
}

TEST(HelpReader, CancelStopsTheSearchQuietly)
{
    Reader r;
    ASSERT_TRUE(r.openFixture());
    r.w.EditSearch->setText(QStringLiteral("delta")); // on the last page only
    // Queued before the search because SearchNext() returns only when it is done. The timer fires
    // when the search lets events through, so this also proves that Cancel can be pressed during
    // one.
    QTimer::singleShot(0, r.w.ButtonCancel, &QPushButton::click);
    EXPECT_FALSE(r.w.SearchNext());
    EXPECT_TRUE(r.messages.isEmpty());
    // The hit is on page 3, so a lower page means that the search stopped before reaching it.
    EXPECT_LT(r.w.CurrentPage(), 3);
    EXPECT_TRUE(r.w.PanelButtons->isVisibleTo(&r.w));
    // Without a cancel the same search reaches the last page.
    EXPECT_TRUE(r.w.SearchNext());
    EXPECT_EQ(r.w.CurrentPage(), 3);
}

TEST(HelpReader, DoubleClickSelectsTheWordUnderThePointer)
{
    Reader r;
    ASSERT_TRUE(r.openFixture());
    // "beta" on page 1: 24 pt Helvetica from x 72 pt, baseline 700 pt.
    const double k = 96.0 / 72.0;
    struct Case {
        double x;
        const char *word;
    };
    for (const Case c : {Case{160, "beta"}, Case{90, "alpha"}, Case{400, ""}}) {
        // Marks of the previous case are cleared, or the miss at x 400 could still report the word
        // selected before it.
        r.w.PdfView->clearMarks();
        // PDF heights count up from the bottom of a 792 pt page, the view counts down. Height 708,
        // a little above the baseline, is 84 pt from the top, or 84 * 96 / 72 = 112 pixels; x 160
        // becomes about 213.
        const bool hit = r.w.PdfView->SelectWordAt(QPointF(c.x * k, (792 - 708) * k));
        // An empty word in the table stands for a click that hits nothing, so the call has to
        // return false.
        EXPECT_EQ(hit, *c.word != 0) << c.word;
        EXPECT_EQ(r.w.PdfView->selectedText(), QString::fromLatin1(c.word));
    }
}

namespace
{
// A text that speaks a language other than the program's: Latin words
// other than the file type's name.
bool hasForeignWord(const QString &text)
{
    // Two letters at least, so a single letter is let through, as are digits and signs: "100%"
    // passes and "*.pdf" yields only "pdf", which is excepted below.
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    auto it = word.globalMatch(text);
    while (it.hasNext())
        if (it.next().captured().toUpper() != QStringLiteral("PDF"))
            return true;
    return false;
}
} // namespace

TEST(HelpReader, EveryTextOfTheWindowIsChinese)
{
    Reader r;
    QStringList asked;
    // Replaces the Reader's queue: every prompt is cancelled, and its title and label are kept for
    // the check.
    r.w.AskText = [&asked](const QString &title, const QString &label, const QString &, bool) {
        asked << title << label;
        return std::optional<QString>{};
    };
    ASSERT_TRUE(r.openFixture());
    QStringList texts{r.w.windowTitle(), r.w.PageCaption(), Tfrmhelpreader::FileFilter()};
    // Gathers what each child widget can display or announce. Most give empty strings for some of
    // these, which pass the check.
    for (QWidget *c : r.w.findChildren<QWidget *>()) {
        texts << c->toolTip() << c->accessibleName();
        if (auto *b = qobject_cast<QAbstractButton *>(c))
            texts << b->text();
        if (auto *e = qobject_cast<QLineEdit *>(c))
            texts << e->placeholderText();
        if (auto *box = qobject_cast<QComboBox *>(c))
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
    }
    // The prompts and messages the window shows.
    r.w.SpeedButtonPageNumber->click();
    // A text that occurs nowhere makes the search report its failure, which is the first of the
    // two messages.
    r.w.EditSearch->setText(QStringLiteral("nowhere-in-it"));
    r.w.SearchNext();
    QFile locked(fixture("locked.pdf"));
    ASSERT_TRUE(locked.open(QIODevice::ReadOnly));
    // The password prompt is cancelled by the hook above, which brings the second message.
    r.w.OpenBytes(locked.readAll());
    texts << asked << r.messages;
    // Each prompt adds two strings, so two prompts make four.
    EXPECT_EQ(asked.size(), 4); // page number, then password
    EXPECT_EQ(r.messages.size(), 2);
    for (const QString &t : texts)
        EXPECT_FALSE(hasForeignWord(t)) << t.toStdString();
    EXPECT_TRUE(Tfrmhelpreader::FileFilter().contains(QStringLiteral("*.pdf")));
    EXPECT_EQ(r.w.SpeedButtonSearch->text(), QStringLiteral("查找"));
    EXPECT_EQ(r.w.EditSearch->placeholderText(), QStringLiteral("要查找的文字"));
}

TEST(HelpReader, EscapeClosesTheWindow)
{
    Reader r;
    ASSERT_TRUE(r.openFixture());
    // Each of these widgets could take Escape for itself, so the key is tried from each; the
    // outline fixture keeps the bookmark tree on view.
    for (QWidget *focus : {static_cast<QWidget *>(r.w.PdfView), static_cast<QWidget *>(r.w.EditSearch),
                           static_cast<QWidget *>(r.w.TreeViewBookmarks)}) {
        // Shown anew every round, because the Escape of the round before closed the window.
        r.w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&r.w));
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_FALSE(r.w.isVisible()) << focus->objectName().toStdString();
    }
}

namespace
{
// Two pages; the first holds a link to the second and a link to a web
// address, written as a PDF writer of any office program writes them.
QByteArray linkedPdf()
{
    // An object's number is its place in this list plus one, and references such as "4 0 R" rely
    // on it. Objects 3 and 4 are the pages, 5 and 6 the links of the first; inserting an entry
    // means renumbering the references.
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Annots [5 0 R 6 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] >>",
        "<< /Type /Annot /Subtype /Link /Rect [100 700 300 750] /Border [0 0 0] /Dest [4 0 R /Fit] >>",
        "<< /Type /Annot /Subtype /Link /Rect [100 100 300 150] /Border [0 0 0] "
        "/A << /S /URI /URI (https://example.org/manual) >> >>"};
    QByteArray pdf = "%PDF-1.4\n";
    QList<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, so it points at its first byte. The
        // header line is 9 bytes long, so object 1 starts at 9.
        offsets << int(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const int xref = int(pdf.size());
    // Six objects make seven entries, because the table opens with the reserved entry for object
    // 0.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes: ten digits, a blank, five digits, a blank, the letter,
    // a blank and the line end. Offset 9 becomes 0000000009.
    for (int o : offsets)
        pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// The centre of a link's area in the page view's coordinates.
QPoint linkCentre(const Tfrmhelpreader &w, const TPdfLink &link)
{
    // The area is held as fractions of the page, so the same link works at any zoom. The link from
    // 100 to 300 on a page 600 wide has its centre at 1/3, which is pixel 300 in a view 900 wide.
    const QSize s = w.PdfView->size();
    return QPoint(int(link.Area.center().x() * s.width()), int(link.Area.center().y() * s.height()));
}
} // namespace

TEST(HelpReader, LinksLeadToTheirPageOrOutAfterAQuestion)
{
    // The links are read from the bytes first without a window, so a fault in reading shows apart
    // from one in clicking.
    const QList<QList<TPdfLink>> links = ReadPdfLinks(linkedPdf());
    ASSERT_EQ(links.size(), 2);
    ASSERT_EQ(links[0].size(), 2);
    EXPECT_TRUE(links[1].isEmpty());

    Reader r;
    QStringList asked;
    QList<QUrl> opened;
    bool agree = false;
    // Reads agree by reference, so the test changes the answer between clicks without setting the
    // hook again.
    r.w.AskYes = [&](const QString &q) {
        asked << q;
        return agree;
    };
    // Only records the address, so no browser is started by the test.
    r.w.OpenUrl = [&](const QUrl &u) {
        opened << u;
        return true;
    };
    r.w.resize(900, 700);
    r.w.show();
    ASSERT_TRUE(r.w.OpenBytes(linkedPdf()));
    ASSERT_EQ(r.w.PageLinks(0).size(), 2);
    const TPdfLink *inside = nullptr, *outside = nullptr;
    // A page link has a target of 0 or more, a web link a negative one; sorting them this way
    // leaves their order in the list open.
    for (const TPdfLink &l : r.w.PageLinks(0))
        (l.TargetPage >= 0 ? inside : outside) = &l;
    ASSERT_TRUE(inside && outside);
    // Targets count from 0, so 1 is the second page.
    EXPECT_EQ(inside->TargetPage, 1);
    EXPECT_EQ(outside->Url, QStringLiteral("https://example.org/manual"));

    // A click on the web link asks first; "no" opens nothing.
    const TPdfLink out = *outside, in = *inside;
    QTest::mouseClick(r.w.PdfView, Qt::LeftButton, {}, linkCentre(r.w, out));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().contains(QStringLiteral("https://example.org/manual")));
    EXPECT_TRUE(opened.isEmpty());
    agree = true;
    QTest::mouseClick(r.w.PdfView, Qt::LeftButton, {}, linkCentre(r.w, out));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/manual"))});
    // Following a web link leaves the page where it was.
    EXPECT_EQ(r.w.PageCaption(), QStringLiteral("第1页/共2页"));

    // A click on the page link shows that page; a click beside it selects text only.
    QTest::mouseClick(r.w.PdfView, Qt::LeftButton, {}, linkCentre(r.w, in));
    EXPECT_EQ(r.w.PageCaption(), QStringLiteral("第2页/共2页"));
    QTest::mouseClick(r.w.PdfView, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(r.w.PageCaption(), QStringLiteral("第2页/共2页"));
    // Two questions for two clicks on the web link: moving within the document never asks.
    EXPECT_EQ(asked.size(), 2);
}

TEST(HelpReader, TheManualsContentsLeadToItsChapters)
{
    Reader r;
    r.w.resize(900, 700);
    r.w.show();
    ASSERT_GT(r.w.PageCount(), 2);
    int inside = 0;
    // Only links to a later page count, so a link back to the contents does not add to the number.
    for (int p = 0; p < r.w.PageCount(); ++p)
        for (const TPdfLink &l : r.w.PageLinks(p))
            if (l.TargetPage > p)
                ++inside;
    // Every chapter after the first is listed with a link to its page.
    EXPECT_GE(inside, 3);
    // value(0) copes with a page that has no links, where indexing an empty list would not.
    const TPdfLink first = r.w.PageLinks(0).value(0);
    ASSERT_GT(first.TargetPage, 0);
    r.w.FollowLink(first);
    // The target counts from 0 and the caption from 1, hence the + 1: a target of 2 reads as page
    // 3.
    EXPECT_EQ(r.w.PageCaption(),
              QStringLiteral("第%1页/共%2页").arg(first.TargetPage + 1).arg(r.w.PageCount()));
}
