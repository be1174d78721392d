// The widget forms of the workbook dialogs, driven as a user would.
#include "core/ui/WorkbookDialogs.h"
#include "core/xls/WorkbookHooks.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace
{

// Runs `act` on the file dialog once it is shown.
void WhenDialogShown(std::function<void(QFileDialog *)> act)
{
    // The caller opens its dialog only after this function returns, and that call blocks. The
    // timer therefore lives on the heap and fires from the dialog's own event loop, looking every
    // 20 ms for a visible file dialog.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            if (dialog && dialog->isVisible()) {
                // Stopped before act runs, since act may process events and a further tick would
                // run it a second time. Deletion is deferred because this code runs inside the
                // timer's own signal.
                timer->stop();
                timer->deleteLater();
                act(dialog);
                return;
            }
        }
    });
    timer->start();
}

class WorkbookDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override { InstallWorkbookDialogs(); }
    // The hooks are shared by the whole process, so they are emptied again for the tests that
    // follow.
    void TearDown() override { SetWorkbookDialogs({}); }
    QTemporaryDir dir;
};

TEST_F(WorkbookDialogsTest, OpenDialogShowsWorkbooksAndAnswersTheChoice)
{
    const QString file = dir.filePath(QStringLiteral("计划.xlsx"));
    QFile f(file);
    // The file has to exist, if only empty: an open dialog does not accept the name of a missing
    // file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QStringList filters;
    WhenDialogShown([&](QFileDialog *d) {
        filters = d->nameFilters();
        d->resize(640, 420);
        EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(d, QStringLiteral("workbook_open_dialog"))));
        // fileNameEdit is the object name inside Qt's own widget dialog; a native dialog would
        // have no such child.
        auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(QStringLiteral("计划.xlsx"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    // Blocks until the lambda above has pressed Return, so its captures by reference are still
    // alive when it runs.
    const QString chosen =
        WorkbookDialogs().OpenFileName(QStringLiteral("打开"), dir.path(), WorkbookFileFilter());
    EXPECT_EQ(chosen, file);
    EXPECT_EQ(filters, WorkbookFileFilter().split(QStringLiteral(";;")));
    EXPECT_EQ(filters.value(0), QStringLiteral("工作簿 (*.xlsx *.xls *.ods *.csv)"));
}

TEST_F(WorkbookDialogsTest, SaveDialogProposesTheNameAndCancels)
{
    QString proposed;
    WhenDialogShown([&](QFileDialog *d) {
        auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        proposed = edit ? edit->text() : QString();
        EXPECT_EQ(d->defaultSuffix(), QStringLiteral("xlsx"));
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
        // Ends the blocking SaveFileName call below, which then answers an empty name.
        d->reject();
    });
    const QString chosen = WorkbookDialogs().SaveFileName(QStringLiteral("保存"), QStringLiteral("课表.xlsx"),
                                                          WorkbookFileFilter());
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(proposed, QStringLiteral("课表.xlsx"));
}

TEST_F(WorkbookDialogsTest, OpenerRefusesAMissingFile)
{
    EXPECT_FALSE(WorkbookDialogs().OpenFile == nullptr);
    // Changes one hook in a copy and puts the copy back, leaving the others as installed. With the
    // program check answering yes, the outcome does not depend on what this machine has.
    TWorkbookDialogs d = WorkbookDialogs();
    d.HasSpreadsheetProgram = [] { return true; };
    SetWorkbookDialogs(d);
    EXPECT_FALSE(OpenInExcel(dir.filePath(QStringLiteral("无.xlsx")), false));
}

} // namespace
