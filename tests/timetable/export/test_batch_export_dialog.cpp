// "批量导出设置" driven as a user would: refusals keep it open, a run
// writes, stores the folder and closes.
#include "BatchExportFixture.h"

#include "controls/grid/DataGrid.h"
#include "core/data/QMemTable.h"
#include "support/FullDisk.h"
#include "support/Screenshot.h"
#include "timetable/export/FolderEdit.h"
#include "timetable/export/frmbatchexportsetting.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

// Puts the dialog in front of the fixture: open makes a loaded, visible dialog for one key field,
// and tick marks a row through the dataset where a test is not about the mouse.
class BatchExportDialog : public BatchExportFixture
{
protected:
    std::unique_ptr<Tfrmbatchexportsetting> open(const char *keyField)
    {
        auto d = std::make_unique<Tfrmbatchexportsetting>();
        // The order matters: the controls are made first, the request names the kind of object,
        // then the load fills the list. The empty argument adds no condition. Events are processed
        // at the end so that the dialog is laid out before clicks are aimed at it.
        d->EnsureCreated();
        TBatchExportRequest request;
        request.KeyField = QString::fromLatin1(keyField);
        request.Show = {false, true, true, false};
        d->SetRequest(request);
        d->LoadBatchExportData(QString());
        d->OpenFolder = [this](const QString &f) { openedFolders << f; };
        d->show();
        QCoreApplication::processEvents();
        return d;
    }
    static void tick(Tfrmbatchexportsetting &d, int row)
    {
        // Rows count from 0 here and records from 1, so row 0 is record 1.
        d.dsmain->SetRecNo(row + 1);
        d.dsmain->Edit();
        d.dsmain->FieldByName(QStringLiteral("checked"))->SetAsInteger(1);
        d.dsmain->Post();
    }
};

TEST_F(BatchExportDialog, RefusesThenExportsAndRemembersTheFolder)
{
    auto d = open("class_id");
    EXPECT_EQ(d->windowTitle(), S("批量导出设置"));
    EXPECT_TRUE(d->rbMFile->isChecked());
    ASSERT_EQ(d->dsmain->RecordCount(), 2);
    EXPECT_EQ(d->dsmain->RowValue(0, d->dsmain->FieldIndex(QStringLiteral("complete_name"))).toString(),
              S("初一(1)班"));
    EXPECT_EQ(d->dsmain->RowValue(0, d->dsmain->FieldIndex(QStringLiteral("grade_name"))).toString(),
              S("初一"));
    EXPECT_EQ(d->dsmain->RowValue(1, d->dsmain->FieldIndex(QStringLiteral("checked"))).toInt(), 0);
    Screenshot::save(d.get(), QStringLiteral("batch_export_setting"));
    EXPECT_TRUE(Screenshot::notBlank(d->grab().toImage()));

    QTest::mouseClick(d->btnok, Qt::LeftButton);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.last().contains(S("请选择要导出的目录路径目录不存在,请重新选择要导出目录")));
    EXPECT_TRUE(d->isVisible());

    // Typing the folder gets past the first refusal, so the next click meets the second one: no
    // row is ticked yet.
    QTest::keyClicks(d->btnpath->Edit, out);
    QTest::mouseClick(d->btnok, Qt::LeftButton);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts.last().contains(S("请至少勾选一个导出对象")));
    EXPECT_TRUE(outFiles().isEmpty());

    // a click on the second row's box ticks it
    const QModelIndex box = d->dbgrdhMain->model()->index(1, 0);
    // Here the tick goes through the grid: the click lands on the viewport in the middle of row 1,
    // column 0, and the dataset must then hold 1.
    QTest::mouseClick(d->dbgrdhMain->viewport(), Qt::LeftButton, {}, d->dbgrdhMain->visualRect(box).center());
    EXPECT_EQ(d->dsmain->RowValue(1, d->dsmain->FieldIndex(QStringLiteral("checked"))).toInt(), 1);
    d->rbSFileMSheet->setChecked(true);
    QTest::mouseClick(d->btnok, Qt::LeftButton);
    EXPECT_EQ(d->result(), int(QDialog::Accepted));
    EXPECT_EQ(outFiles(), QStringList{S("班级课程表") + today() + QStringLiteral(".xlsx")});
    // An accepted run stores the folder under asbatchexport plus the key field. A new dialog for
    // class_id therefore starts with it, while the one for teacher_id starts empty.
    EXPECT_EQ(value(QStringLiteral("select keyvalue from res_config where keyname='asbatchexportclass_id'"))
                  .toString(),
              out);

    // the folder comes back for classes, not for teachers
    EXPECT_EQ(open("class_id")->btnpath->text(), out);
    EXPECT_EQ(open("teacher_id")->btnpath->text(), QString());
}

TEST_F(BatchExportDialog, RemovedFolderStopsTheRunAndStoresNothing)
{
    auto d = open("teacher_id");
    const QString gone = dir.filePath(QStringLiteral("gone"));
    // The folder exists when it is entered and is gone when OK is clicked, so the check has to
    // look at the disk at that moment, and before the folder is stored.
    ASSERT_TRUE(QDir().mkpath(gone));
    d->btnpath->setText(gone);
    tick(*d, 0);
    ASSERT_TRUE(QDir(gone).removeRecursively());
    QTest::mouseClick(d->btnok, Qt::LeftButton);
    EXPECT_TRUE(d->isVisible());
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.last().contains(S("目录不存在,请重新选择要导出目录")));
    EXPECT_EQ(count(QStringLiteral("res_config"), QStringLiteral("keyname='asbatchexportteacher_id'")), 0);
    QTest::mouseClick(d->btncancel, Qt::LeftButton);
    EXPECT_EQ(d->result(), int(QDialog::Rejected));
}

TEST_F(BatchExportDialog, EachFileInItsFolderAndTheFolderOpens)
{
    auto d = open("place_id");
    d->btnpath->setText(out);
    tick(*d, 0);
    QTest::mouseClick(d->btnok, Qt::LeftButton);
    EXPECT_EQ(d->result(), int(QDialog::Accepted));
    EXPECT_EQ(outFiles(), QStringList{S("实验室_A__1%.xlsx")});
    EXPECT_EQ(openedFolders, QStringList{QDir::cleanPath(out)});
}

TEST_F(BatchExportDialog, FailedLoadLeavesNothingToExport)
{
    auto d = open("class_id");
    // The condition names a column that does not exist, so the query fails on a list that held two
    // classes. Those rows must go, or OK could export what the earlier load had found.
    d->LoadBatchExportData(QStringLiteral(" and no_such_column = 1 "));
    EXPECT_TRUE(d->LoadFailed());
    EXPECT_EQ(d->dsmain->RecordCount(), 0);
    EXPECT_FALSE(messages.isEmpty() && texts.isEmpty()); // the data layer said why
    texts.clear();
    d->btnpath->setText(out);
    QTest::mouseClick(d->btnok, Qt::LeftButton);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.last().contains(S("请至少勾选一个导出对象")));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(count(QStringLiteral("res_config"), QStringLiteral("keyname='asbatchexportclass_id'")), 0);
}

// A folder on a full disk: the first file that cannot be written stops the
// run with one box in the program's words (never one box per class left),
// and the folder holds nothing of it.
TEST_F(BatchExportDialog, AFullDiskStopsTheRunWithOneBoxInTheProgramsWords)
{
    // A small disk in memory can be filled to the last byte; where it cannot be mounted the test
    // is skipped, not failed.
    TSmallDisk disk(4 * 1024 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString folder = disk.FilePath(QStringLiteral("导出"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The folder is made before the disk is filled, since a full disk might refuse it.
    disk.FillLeaving(0);
    auto d = open("class_id");
    tick(*d, 0);
    tick(*d, 1);
    d->btnpath->Edit->setText(folder);
    QTest::mouseClick(d->btnok, Qt::LeftButton);
    const QString file = QDir(folder).filePath(S("初一(1)班.xlsx"));
    // Two classes are ticked but one message is expected, about the first file and with 0 files
    // exported: the run does not go on to class 2.
    EXPECT_EQ(messages,
              QStringList{S("无法写入文件[%1]：磁盘空间不足，批量导出已停止（已导出0个文件）").arg(file)});
    EXPECT_TRUE(texts.isEmpty()) << texts.join(S("\n")).toStdString();
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(openedFolders.isEmpty());
}
