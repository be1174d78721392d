// The one-key import under hostile sizes: a refusal listing thousands of rows
// keeps its box on the screen and hands the whole list to the text window; a
// long name shared by many rows is refused before anything is written; the
// class-hours check after an import runs on the worker behind the dialog.
#include "../../core/xls/XlsTestUtil.h"
#include "core/notice/Messages.h"
#include "core/settings/Settings.h"
#include "core/ui/MessageWindows.h"
#include "core/ui/ShowMsgBox.h"
#include "core/ui/TaskDialog.h"
#include "schooldata/plan/OneKeyImport.h"
#include "support/ProjectFixture.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

struct OneKeyImportBounds : ProjectFixture {
    void SetUp() override
    {
        ProjectFixture::SetUp();
        TMessageWindows w;
        w.MessageBox = [this](const QString &text, const QString &, int) {
            boxes << text;
            return ID::OK;
        };
        w.TextWindow = [this](const QString &text, const QString &) { windows << text; };
        SetMessageWindows(w);
        TSettings::SetStr(S("asschoolname"), S("第一中学"));
        import.Hooks.ShowSchoolSettings = [] { return true;
    };
    import.Hooks.ChooseWorkbook = [] { return S("plan.xlsx");
};
import.Hooks.ReadWorkbook =
    [](const QString &, TQMemTable &, int &kind, QString &sheet, QString &, const TXLReadWatch &) {
        kind = 2;
sheet = S("教学计划");
return true;
}; // namespace
import.Hooks.CollectClassHours = [](TRemoteApi &, QStringList &) { return true;
}
;
}
void TearDown() override
{
    SetMessageWindows({});
    ProjectFixture::TearDown();
}
// An import refusing `count` rows.
void refuse(int count)
{
    import.Hooks.Import = [count](TRemoteApi &, TQMemTable &, int, TQwthread *) { TPlanImportResult r;
    for (int i = 0; i < count; ++i)
        r.Errors << QStringLiteral("第%1行：教师【王%1】不存在，且没有教研组，无法创建").arg(i + 2);
    return r;
};
}

TOneKeyImport import;
QStringList boxes, windows;
}
;

// The box lists the first rows and the count; the text window gets them all.
TEST_F(OneKeyImportBounds, ALongRefusalListGoesWholeToTheTextWindow)
{
    const struct {
        int rows;
        bool window;
    } cases[] = {{1, false}, {kImportErrorsInBox, false}, {kImportErrorsInBox + 1, true}, {10000, true}};
    for (const auto &c : cases) {
        boxes.clear();
        windows.clear();
        refuse(c.rows);
        EXPECT_EQ(import.Run(), TOneKeyImport::Abort) << c.rows;
        ASSERT_EQ(boxes.size(), 1) << c.rows;
        const QStringList lines = boxes.first().split(QLatin1Char('\n'));
        EXPECT_EQ(lines.size(), qMin(c.rows, kImportErrorsInBox) + 1) << c.rows;
        EXPECT_EQ(lines.last(), QStringLiteral("第%1行：教师【王%1】不存在，且没有教研组，无法创建")
                                    .arg(qMin(c.rows, kImportErrorsInBox) + 1))
            << c.rows;
        ASSERT_EQ(windows.size(), c.window ? 1 : 0) << c.rows;
        if (!c.window)
            continue;
        EXPECT_TRUE(boxes.first().startsWith(
            QStringLiteral(
                "导入失败，数据未导入。工作表【教学计划】共有%1处错误，以下是前20处，全部错误列在随后的"
                "信息窗口中：\n")
                .arg(c.rows)))
            << boxes.first().toStdString();
        const QStringList all = windows.first().split(QLatin1Char('\n'));
        ASSERT_EQ(all.size(), c.rows + 1);
        EXPECT_EQ(all.last(),
                  QStringLiteral("第%1行：教师【王%1】不存在，且没有教研组，无法创建").arg(c.rows + 1));
    }
    // A line quoting a long cell is cut in the box and whole in the window.
    boxes.clear();
    windows.clear();
    const QString longLine = S("第2行：周课时【") + QString(5000, QLatin1Char('9')) + S("】不是整数");
    import.Hooks.Import = [longLine](TRemoteApi &, TQMemTable &, int, TQwthread *) { TPlanImportResult r;
    r.Errors = QStringList(kImportErrorsInBox + 1, longLine);
    return r;
};
EXPECT_EQ(import.Run(), TOneKeyImport::Abort);
ASSERT_EQ(boxes.size(), 1);
EXPECT_LT(boxes.first().size(), 200 * (kImportErrorsInBox + 2));
ASSERT_EQ(windows.size(), 1);
EXPECT_TRUE(windows.first().contains(longLine));
}

// The real windows: the box of a 10,000-row refusal stays on the screen with
// its OK button, and the text window shows every row.
TEST_F(OneKeyImportBounds, TheRealBoxFitsTheScreen)
{
    InstallMessageWindows();
    refuse(10000);
    QSize boxSize;
    QRect screen;
    int windowLines = -1;
    bool okVisible = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            boxSize = box->frameGeometry().size();
            screen = box->screen()->availableGeometry();
            QAbstractButton *ok = box->button(QMessageBox::Ok);
            okVisible = ok && ok->isVisible() && screen.contains(ok->mapToGlobal(ok->rect().bottomRight()));
            box->accept();
        } else if (auto *text = qobject_cast<Tfrmshowmsgbox *>(w)) {
            windowLines = text->redtMsg->document()->blockCount();
            text->accept();
        }
    });
    poll.start();
    EXPECT_EQ(import.Run(), TOneKeyImport::Abort);
    poll.stop();
    EXPECT_TRUE(boxSize.isValid());
    EXPECT_LE(boxSize.height(), screen.height()) << boxSize.height() << " > " << screen.height();
    EXPECT_TRUE(okVisible);
    EXPECT_EQ(windowLines, 10001);
}

// A long group name shown by a thousand rows of a small workbook, through the
// real reader and import: refused with its row and column, nothing written.
TEST_F(OneKeyImportBounds, AFannedOutLongGroupIsRefusedBeforeAnythingIsWritten)
{
    QByteArray rows = "<row r=\"1\">";
    const char *header[] = {"学部", "年级", "班级", "班主任", "课程名称", "任课教师", "教研组", "周课时"};
    for (int c = 0; c < 8; ++c)
        rows += "<c r=\"" + QByteArray(1, char('A' + c)) + "1\" t=\"inlineStr\"><is><t>" + header[c] +
                "</t></is></c>";
    rows += "</row>";
    for (int r = 2; r <= 1001; ++r) {
        const QByteArray n = QByteArray::number(r);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n +
                "\" t=\"inlineStr\"><is><t>高中部</t></is></c><c r=\"B" + n +
                "\" t=\"inlineStr\"><is><t>高一</t></is></c><c r=\"C" + n + "\" t=\"inlineStr\"><is><t>" + n +
                "班</t></is></c><c r=\"E" + n + "\" t=\"inlineStr\"><is><t>语文</t></is></c><c r=\"F" + n +
                "\" t=\"inlineStr\"><is><t>教师" + n + "</t></is></c><c r=\"G" + n +
                "\" t=\"s\"><v>0</v></c><c r=\"H" + n + "\"><v>2</v></c></row>";
    }
    const QByteArray group = "<si><t>" + QString(60000, QChar(0x957F)).toUtf8() + "</t></si>";
    QTemporaryDir dir;
    const QString file = dir.filePath(S("计划.xlsx"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(XlsTest::Zip(XlsTest::MinimalParts(rows, group)));
        ASSERT_LT(f.size(), 100 * 1024);
    }
    TOneKeyImport real;
    real.Hooks.ShowSchoolSettings = [] { return true; };
    real.Hooks.ChooseWorkbook = [file] { return file; };
    const int groups = count(S("course_teacher_group")), teachers = count(S("course_teacher")),
              plans = count(S("course_class_hours"));
    EXPECT_EQ(real.Run(), -1);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().startsWith(S("第2行第7列（教研组）的名称超过32个字符，无法导入：")))
        << boxes.first().left(200).toStdString();
    EXPECT_FALSE(real.ClassHoursChecked());
    EXPECT_EQ(count(S("course_teacher_group")), groups);
    EXPECT_EQ(count(S("course_teacher")), teachers);
    EXPECT_EQ(count(S("course_class_hours")), plans);
}

// After a successful import the check runs on the worker while the progress
// dialog says so; what it found is shown in the text window afterwards.
TEST_F(OneKeyImportBounds, TheClassHoursCheckRunsBehindTheProgressDialog)
{
    import.Hooks.Import = [](TRemoteApi &, TQMemTable &, int, TQwthread *) { TPlanImportResult r;
    r.Ok = true;
    return r;
};
std::atomic<bool> dialogSeen{false};
bool onWorker = false;
import.Hooks.CollectClassHours = [&](TRemoteApi &, QStringList &problems) {
    onWorker = QThread::currentThread() != QCoreApplication::instance()->thread();
// Until the GUI thread, free meanwhile, has seen the dialog.
for (int i = 0; i < 2000 && !dialogSeen; ++i)
    QThread::msleep(5);
problems << S("班级【高一1班】的周课时超过可排的节数");
return true;
}
;
QString status;
QTimer poll;
poll.setInterval(5);
QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
    TfrmTaskDialog *d = import.Dialog();
    if (d && d->isVisible() && d->lblInfo->text() == S("正在检查课时数据....")) {
        status = d->lblInfo->text();
        dialogSeen = true;
    }
});
poll.start();
EXPECT_EQ(import.Run(), int(QDialog::Accepted));
poll.stop();
EXPECT_TRUE(onWorker);
EXPECT_TRUE(dialogSeen);
EXPECT_EQ(status, S("正在检查课时数据...."));
EXPECT_TRUE(import.ClassHoursChecked());
EXPECT_EQ(import.Dialog(), nullptr);
EXPECT_EQ(boxes, QStringList{S("导入完成工作表【教学计划】，没有新增或更新的数据")});
EXPECT_EQ(windows, QStringList{BulletLine(S("班级【高一1班】的周课时超过可排的节数"))});

// Reads that failed show nothing.
windows.clear();
import.Hooks.CollectClassHours = [](TRemoteApi &, QStringList &) { return false;
}
;
EXPECT_EQ(import.Run(), int(QDialog::Accepted));
EXPECT_TRUE(windows.isEmpty());
}

} // namespace
