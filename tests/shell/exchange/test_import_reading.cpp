// The import dialog reads its file on the task runner behind the progress
// dialog: the progress is shown while the window keeps working, and a
// cancelled read leaves the dialog with what it held before.
#include "ExchangeTestSupport.h"
#include "core/data/QMemTable.h"
#include "core/ui/TaskDialog.h"
#include "shell/exchange/WorkbookReadTask.h"
#include "shell/exchange/frmImportByXLS.h"
#include "support/Screenshot.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

using namespace exchange_test;

namespace
{

// A sheet "大表" of `rows` rows x 5 columns of inline texts and numbers.
bool WriteLargeXlsx(const QString &file, int rows)
{
    QByteArray data;
    // Room for the row texts is taken up front, so that building many thousands of rows does not
    // keep copying the buffer.
    data.reserve(rows * 160);
    for (int r = 1; r <= rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        // Each row has texts in A and C and numbers in B, D and E. Column A carries the row
        // number, so a test can tell which row it got.
        data += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>教师" + n +
                "</t></is></c><c r=\"B" + n + "\"><v>" + n + "</v></c><c r=\"C" + n +
                "\" t=\"inlineStr\"><is><t>语文组</t></is></c><c r=\"D" + n + "\"><v>3</v></c><c r=\"E" + n +
                "\"><v>1.5</v></c></row>";
    }
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    return WriteZip(
        file,
        {{QStringLiteral("xl/workbook.xml"),
          "<?xml version=\"1.0\"?><workbook " + ns +
              " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
              "relationships\"><sheets><sheet "
              "name=\"大表\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
         {QStringLiteral("xl/_rels/workbook.xml.rels"),
          "<?xml version=\"1.0\"?><Relationships "
          "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
          "Type=\"x\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
         {QStringLiteral("xl/worksheets/sheet1.xml"),
          "<?xml version=\"1.0\"?><worksheet " + ns + "><sheetData>" + data + "</sheetData></worksheet>"}});
}

class ImportReadingTest : public ExchangeFixture
{
protected:
    void SetUp() override
    {
        ExchangeFixture::SetUp();
        dlg = std::make_unique<TfrmImportByXLS>();
        // This small workbook is what the dialog holds before a cancelled or refused read. Its
        // sheet name differs from 大表, so the tab shows which file is loaded.
        ASSERT_TRUE(WriteXlsx(path(QStringLiteral("small.xlsx")),
                              {{"教师姓名", "教研组"}, {"王老师", "数学组"}}, QStringLiteral("小表")));
    }
    void TearDown() override
    {
        dlg.reset();
        ExchangeFixture::TearDown();
    }
    // Calls `step` with the progress dialog of the read under way as soon
    // as it shows a count of cells read.
    void WhenProgressShown(std::function<void(TfrmTaskDialog *)> step)
    {
        // Start this before LoadFile, which returns only when the read is over. The timer belongs
        // to the dialog, so it goes with it if the progress never shows.
        auto *poll = new QTimer(dlg.get());
        poll->setInterval(2);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, step] {
            TWorkbookReadTask *task = dlg->ReadTask();
            TfrmTaskDialog *d = task ? task->Dialog() : nullptr;
            // There may be no read yet, no dialog yet, or no count in its text yet. In each case
            // the next tick tries again.
            if (!d || !d->isVisible() || !d->lblInfo->text().contains(QStringLiteral("已读取")))
                return;
            // The timer is stopped before the step, because a step that handles events could
            // otherwise be entered a second time. It is deleted later, not now, since this code is
            // running from its own signal.
            poll->stop();
            poll->deleteLater();
            step(d);
        });
        poll->start();
    }
    std::unique_ptr<TfrmImportByXLS> dlg;
};

} // namespace

TEST_F(ImportReadingTest, CancelledReadLeavesTheDialogAsItWas)
{
    ASSERT_TRUE(dlg->LoadFile(path(QStringLiteral("small.xlsx"))));
    // The file is large so that the read lasts long enough for the 2 ms poll to catch the progress
    // dialog and press Cancel.
    ASSERT_TRUE(WriteLargeXlsx(path(QStringLiteral("large.xlsx")), 150000));
    QString shownText;
    bool windowAnswered = false;
    WhenProgressShown([&](TfrmTaskDialog *d) {
        shownText = d->lblInfo->text();
        // The window behind still takes events while the worker reads.
        windowAnswered = dlg->edtLineNum->text() == QStringLiteral("0");
        // The picture is taken before the click, while the progress dialog is still up.
        const QImage shot = Screenshot::save(d, QStringLiteral("workbook_read_progress"));
        EXPECT_TRUE(Screenshot::notBlank(shot));
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(dlg->LoadFile(path(QStringLiteral("large.xlsx"))));
    EXPECT_TRUE(shownText.startsWith(QStringLiteral("正在读取工作簿，已读取"))) << shownText.toStdString();
    EXPECT_TRUE(windowAnswered);
    // The task is gone once LoadFile returns. WhenProgressShown relies on this too, as it takes a
    // non-null task for a read under way.
    EXPECT_EQ(dlg->ReadTask(), nullptr);
    // Nothing of the large file: the small one is still loaded, no message.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    // File name, tab, row count and columns are all checked, since a cancelled read must not have
    // replaced just some of them.
    EXPECT_EQ(dlg->btnXLSFile->text(), path(QStringLiteral("small.xlsx")));
    ASSERT_EQ(dlg->TabSet->count(), 1);
    EXPECT_EQ(dlg->TabSet->tabText(0), QStringLiteral("小表"));
    ASSERT_EQ(dlg->Rows()->RecordCount(), 1);
    EXPECT_EQ(dlg->LoadedColumnCount(), 2);
    // Field "Row1" is the first sheet column, here the teacher's name.
    EXPECT_EQ(dlg->Rows()->RowValue(0, dlg->Rows()->FieldIndex(QStringLiteral("Row1"))).toString(),
              QStringLiteral("王老师"));
}

TEST_F(ImportReadingTest, ReadToTheEndFillsTheGrid)
{
    // 20001 sheet rows give 20000 records after the header. Record 19999 is therefore sheet row
    // 20001, the last one written.
    ASSERT_TRUE(WriteLargeXlsx(path(QStringLiteral("large.xlsx")), 20001));
    EXPECT_TRUE(dlg->LoadFile(path(QStringLiteral("large.xlsx"))));
    EXPECT_EQ(dlg->ReadTask(), nullptr);
    EXPECT_EQ(dlg->TabSet->tabText(0), QStringLiteral("大表"));
    ASSERT_EQ(dlg->Rows()->RecordCount(), 20000); // the first row is the header
    EXPECT_EQ(dlg->LoadedColumnCount(), 5);
    EXPECT_EQ(dlg->Rows()->RowValue(19999, dlg->Rows()->FieldIndex(QStringLiteral("Row1"))).toString(),
              QStringLiteral("教师20001"));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ImportReadingTest, RefusedReadIsSaidAndKeepsNothing)
{
    ASSERT_TRUE(dlg->LoadFile(path(QStringLiteral("small.xlsx"))));
    // The bytes begin with "PK" as a zip file does, but no archive follows. Unlike a cancelled
    // read, which is silent, this gives one message.
    ASSERT_TRUE(WriteBytes(path(QStringLiteral("bad.xlsx")), "PK not a zip at all"));
    EXPECT_FALSE(dlg->LoadFile(path(QStringLiteral("bad.xlsx"))));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(dlg->TabSet->tabText(0), QStringLiteral("小表"));
    EXPECT_EQ(dlg->Rows()->RecordCount(), 1);
}

TEST_F(ImportReadingTest, ReaderFailureIsARefusal)
{
    TWorkbookReadTask task;
    QString msg;
    // An exception from the reader must not leave Run. Running out of memory becomes Failed with a
    // text for the user.
    EXPECT_EQ(task.Run([](const TXLReadWatch &, QString &) -> bool { throw std::bad_alloc(); }, msg),
              TWorkbookReadTask::Failed);
    EXPECT_EQ(msg, QStringLiteral("工作簿太大，内存不足，无法读取"));
    // The reader returns false without giving a reason, so Run supplies a general one. The
    // variable still holds the memory text from the call before, which must not be passed on.
    EXPECT_EQ(task.Run([](const TXLReadWatch &, QString &) { return false; }, msg),
              TWorkbookReadTask::Failed);
    EXPECT_EQ(msg, QStringLiteral("不是可读的工作簿文件"));
    // The watch returns true as long as the read may go on. Nobody cancels here, so the reader
    // succeeds and the result is Done.
    EXPECT_EQ(task.Run([](const TXLReadWatch &watch, QString &) { return watch(1); }, msg),
              TWorkbookReadTask::Done);
}
