// The file dialogs start where the user last chose a file, else in the
// documents folder; the workbook filters offer every kind the program reads.
#include "core/ui/FileDialogs.h"
#include "core/xls/WorkbookHooks.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(FileDialogs, StartInTheLastChosenFolderElseTheDocuments)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString first = FileDialogFolder();
    EXPECT_TRUE(first == documents || first == QDir::homePath()) << first.toStdString();
    EXPECT_NE(first, QDir::currentPath());

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("课表.xlsx"));
    RememberFileDialogChoice(file);
    EXPECT_EQ(FileDialogFolder(), QFileInfo(file).absolutePath());
    EXPECT_EQ(FileDialogPath(QStringLiteral("导出.pdf")),
              QDir(dir.path()).filePath(QStringLiteral("导出.pdf")));
    // A proposal that names its folder keeps it; a cancelled dialog changes nothing.
    EXPECT_EQ(FileDialogPath(QStringLiteral("/srv/a.pdf")), QStringLiteral("/srv/a.pdf"));
    RememberFileDialogChoice(QString());
    EXPECT_EQ(FileDialogFolder(), QFileInfo(file).absolutePath());
    // A chosen folder is remembered itself; a folder gone since falls back.
    const QString sub = dir.filePath(QStringLiteral("子目录"));
    ASSERT_TRUE(QDir().mkpath(sub));
    RememberFileDialogChoice(sub);
    EXPECT_EQ(FileDialogFolder(), sub);
    ASSERT_TRUE(QDir(sub).removeRecursively());
    EXPECT_EQ(FileDialogFolder(), first);
}

TEST(FileDialogs, TheWorkbookFilterOffersEveryKindTheProgramReadsFirst)
{
    const QStringList filters = WorkbookFileFilter().split(QStringLiteral(";;"));
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_EQ(filters.first(), QStringLiteral("工作簿 (*.xlsx *.xls *.ods *.csv)"));
    for (const char *kind : {"(*.xlsx)", "(*.xls)", "(*.ods)", "(*.csv)"})
        EXPECT_EQ(filters.filter(QString::fromLatin1(kind)).size(), 1) << kind;
    EXPECT_TRUE(WorkbookSaveFilter().startsWith(QStringLiteral("Excel 工作簿 (*.xlsx)")));
}
