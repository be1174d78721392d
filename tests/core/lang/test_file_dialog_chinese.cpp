// Qt's own file dialog, as the program shows it, speaks Chinese: the type
// and date columns of its list and every label and button.
#include "core/lang/LangText.h"
#include "core/startup/Formats.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// The row of `name` in the dialog's detail list, empty when it is not there.
QStringList rowOf(QFileDialog &dialog, const QString &name)
{
    for (QAbstractItemView *view : dialog.findChildren<QAbstractItemView *>()) {
        QAbstractItemModel *m = view->model();
        const QModelIndex root = view->rootIndex();
        for (int r = 0; m && r < m->rowCount(root); ++r) {
            if (m->index(r, 0, root).data().toString() != name)
                continue;
            QStringList row;
            for (int c = 0; c < m->columnCount(root); ++c)
                row << m->index(r, c, root).data().toString();
            return row;
        }
    }
    return {};
}

} // namespace

// The system locale is read once, before the application object exists, so
// the dialog is looked at in a fresh copy of this program started in the
// environment the program sets up.
TEST(FileDialogChinese, TypeDateLabelsAndButtonsAreChinese)
{
    const char *marker = "CS_FILE_DIALOG_CHILD";
    if (!qEnvironmentVariableIsSet(marker)) {
        const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
        SetChineseSystemDates();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"LC_TIME", "LC_MESSAGES"}) {
            if (own.contains(QString::fromLatin1(name)))
                qputenv(name, own.value(QString::fromLatin1(name)).toLocal8Bit());
            else
                qunsetenv(name);
        }
        env.insert(QString::fromLatin1(marker), S("1"));
        env.insert(S("QT_QPA_PLATFORM"), S("offscreen"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {S("--gtest_filter=FileDialogChinese.TypeDateLabelsAndButtonsAreChinese")});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains(S("[  PASSED  ] 1 test"))) << out.toStdString();
        return;
    }
    SetProcessFormats();
    ASSERT_EQ(TranslateLCLStrings(QStringLiteral("zh_CN")), 0);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(S("子文件夹")));
    QFile file(dir.filePath(S("课表.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();

    QFileDialog dialog(nullptr, S("打开"), dir.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QStringList folder, plain;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            folder = rowOf(dialog, S("子文件夹"));
            plain = rowOf(dialog, S("课表.txt"));
            return folder.size() >= 4 && plain.size() >= 4 && !folder.at(3).isEmpty();
        },
        10000));
    EXPECT_EQ(folder.at(2), S("文件夹")) << folder.join('|').toStdString();
    // The date as the Chinese short form writes it, e.g. "2026/12/15 18:30".
    const QDateTime modified = QFileInfo(dir.filePath(S("子文件夹"))).lastModified();
    EXPECT_EQ(folder.at(3),
              QLocale(QLocale::Chinese, QLocale::China).toString(modified, QLocale::ShortFormat))
        << folder.join('|').toStdString();
    const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{2,}"));
    // Size, type and date of the file: "1 字节", its kind, the date.
    EXPECT_FALSE(plain.mid(1).join('|').contains(latinWord)) << plain.join('|').toStdString();
    for (QLabel *l : dialog.findChildren<QLabel *>()) {
        if (!l->isVisibleTo(&dialog))
            continue;
        EXPECT_FALSE(l->text().contains(latinWord)) << l->text().toStdString();
    }
    for (QAbstractButton *b : dialog.findChildren<QAbstractButton *>()) {
        if (!b->isVisibleTo(&dialog))
            continue;
        EXPECT_FALSE(b->text().contains(latinWord)) << b->text().toStdString();
        EXPECT_FALSE(b->toolTip().contains(latinWord)) << b->toolTip().toStdString();
    }
}
