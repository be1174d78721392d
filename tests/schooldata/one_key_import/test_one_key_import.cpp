// The one-key import on a real project: the progress dialog, cancel, the
// outcome said in a message box (never in the main window's caption), and
// a real workbook imported end to end.
#include "ImportFixture.h"
#include "core/notice/Messages.h"
#include "core/settings/Settings.h"
#include "core/task/QwThread.h"
#include "core/ui/TaskDialog.h"
#include "core/xls/WorkbookHooks.h"
#include "core/xls/XLShelper.h"
#include "coursedata/PlanImportStore.h"
#include "schooldata/plan/OneKeyImport.h"
#include "shell/frmMain.h"
#include "shell/registry/ViewRegistry.h"
#include "shell/session/MenuCommands.h"
#include "shell/session/ProjectFiles.h"
#include "support/WeekAnswers.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <stdexcept>

namespace
{
// Test texts are UTF-8 literals, so the Chinese strings compare correctly with what the importer
// builds.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Shared by the tests that need a project. The fakes replace only the two worker steps, reading
// and importing, so the dialog, the result code of Run and the box texts still come from the real
// importer.
struct OneKeyImportTest : ImportFixture {
    void TearDown() override
    {
        SetWorkbookDialogs({});
        ImportFixture::TearDown();
    }
    // A stand-in reader and importer: the import body decides the outcome.
    void useFake(std::function<TPlanImportResult(TQwthread *)> body)
    {
        // Sets the settings, file and class-hours hooks first. A test that wants its own version
        // of a hook must assign it after useFake, or this call and the assignments below overwrite
        // it. No plan.xlsx has to exist, because the reader is replaced too.
        chooseWorkbook(S("plan.xlsx"));
        // Leaves the table empty and fills in only the kind and the sheet name. That name comes
        // back in the expected box texts as 【教学计划】.
        importer.Hooks.ReadWorkbook = [](const QString &, TQMemTable &, int &kind, QString &sheet, QString &,
                                         const TXLReadWatch &) {
            kind = 2;
            sheet = S("教学计划");
            return true;
        };
        // The body is moved into the hook and stays there until the next useFake, so whatever a
        // test captures by reference must outlive its calls to Run.
        importer.Hooks.Import = [body = std::move(body)](TRemoteApi &, TQMemTable &, int, TQwthread *task) {
            return body(task);
        };
    }
    // Static, so that import bodies without a capture can call it.
    static TPlanImportResult ok()
    {
        TPlanImportResult r;
        r.Ok = true;
        return r;
    }
};
} // namespace

TEST_F(OneKeyImportTest, ASuccessSaysWhatWasAddedAndUpdatedAndRunsTheCheck)
{
    useFake([](TQwthread *task) {
        task->PostProgress(9, 9);
        TPlanImportResult r = ok();
        // Added is keyed by table, while updates have counters of their own. The box joins the
        // two: 6 added and 2 updated classes become 班级：新增6条，更新2条, and 60 and 3 plan rows become
        // the 授权计划 line. Teachers have no update count here, so their line ends after 新增18条.
        r.Added[S("course.teacher")] = 18;
        r.Added[S("school.class")] = 6;
        r.Added[S("course.class.hours")] = 60;
        r.ClassesUpdated = 2;
        r.PlanRowsUpdated = 3;
        return r;
    });
    EXPECT_EQ(importer.Run(), int(QDialog::Accepted));
    EXPECT_TRUE(importer.ClassHoursChecked());
    // The dialog exists only while Run is working; afterwards the pointer is null again.
    EXPECT_EQ(importer.Dialog(), nullptr);
    EXPECT_EQ(shown, QStringList{S("导入完成工作表【教学计划】：\n教师：新增18条\n班级：新增6条，更新2条\n"
                                   "授权计划：新增60条，更新3条")});
    EXPECT_EQ(captions, QStringList{S("一键导入数据")});
}

TEST_F(OneKeyImportTest, AClashWithTheWeekIsAskedAndOnlyAYesRunsTheImportAgain)
{
    const TWeekFindings refused{{TWeekFindingKind::Clash, S("clash:3001:1:201"),
                                 S("【教师1】在【星期一第1节】已有【初一1班 语文】"), 9001}};
    const QString question = S("保存后课表会出现以下问题：\n") + WeekFindingLines(refused, 1);
    // Must stay alive through both rounds: it ties the week question to `shown` and `answer`,
    // which is why the question is found as the first text shown.
    const TWeekAnswers asking(shown, answer);
    for (const int said : {int(ID::NO), int(ID::YES)}) {
        SCOPED_TRACE(said == ID::NO ? "否" : "是");
        int runs = 0;
        useFake([&](TQwthread *) {
            // The first run finds the clash and writes nothing.
            TPlanImportResult r = ok();
            // The counter starts at zero in each round, so the first run always refuses with the
            // clash and a second one, if it comes, succeeds. That makes `runs` tell whether the
            // answer led to another import.
            if (++runs == 1) {
                r.Ok = false;
                r.Refused = refused;
            }
            return r;
        });
        answer = said;
        shown.clear();
        const int result = importer.Run();
        // Stops here when nothing was shown, since first() and last() need a non-empty list.
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.first(), question);
        if (said == ID::NO) {
            EXPECT_EQ(result, int(QDialog::Rejected));
            EXPECT_EQ(runs, 1);
            // A No counts as a cancel, not a failure: the result is Rejected and the text is the
            // same as after the cancel button.
            EXPECT_EQ(shown.last(), S("导入已取消，未写入任何数据"));
        } else {
            EXPECT_EQ(result, int(QDialog::Accepted));
            EXPECT_EQ(runs, 2);
            EXPECT_TRUE(shown.last().startsWith(S("导入完成"))) << shown.last().toStdString();
        }
    }
}

TEST_F(OneKeyImportTest, OutcomeTexts)
{
    // `success` picks the function under test. For failures the row errors, the message and the
    // bare fallback are tried in turn; an empty sheet name drops the 工作表【】 part from the success
    // text.
    const struct {
        const char *name;
        TPlanImportResult result;
        const char *sheet;
        bool success;
        const char *expected;
    } cases[] = {
        {"nothing new", ok(), "Sheet1", true, "导入完成工作表【Sheet1】，没有新增或更新的数据"},
        {"no sheet name", ok(), "", true, "导入完成，没有新增或更新的数据"},
        {"rows refused",
         [] {
             TPlanImportResult r;
             r.Errors = QStringList{S("第3行：课程名称为空"), S("第7行：周课时【2.5】不是整数")};
             return r;
         }(),
         "教学计划", false,
         "导入失败，数据未导入。工作表【教学计划】以下行有错误：\n第3行：课程名称为空\n第7行：周课时【2."
         "5】不是整数"},
        {"write failed",
         [] {
             TPlanImportResult r;
             r.Message = S("数据库已锁定");
             return r;
         }(),
         "教学计划", false, "导入失败，数据未导入：数据库已锁定"},
        {"no reason", TPlanImportResult(), "教学计划", false, "导入失败，数据未导入：导入授权计划数据失败"},
    };
    for (const auto &c : cases) {
        const QString text =
            c.success ? ImportSuccessText(c.result, S(c.sheet)) : ImportFailureText(c.result, S(c.sheet));
        EXPECT_EQ(text, S(c.expected)) << c.name;
    }
}

// A failure goes to a message box naming the sheet and rows; the main
// window's caption stays what it was.
TEST_F(OneKeyImportTest, AFailureIsSaidInABoxAndTheCaptionStays)
{
    TfrmMain main;
    SetCurrentProjectFile(path);
    main.UpdateCaption(path);
    // Taken after UpdateCaption, so the later comparisons are against the caption of an open
    // project.
    const QString caption = main.windowTitle();
    useFake([](TQwthread *) {
        TPlanImportResult r;
        r.Errors = QStringList{S("第4行：周课时【2.5】不是整数")};
        return r;
    });
    EXPECT_EQ(importer.Run(), TOneKeyImport::Abort);
    EXPECT_FALSE(importer.ClassHoursChecked());
    EXPECT_EQ(shown, QStringList{S("导入失败，数据未导入。工作表【教学计划】以下行有错误：\n"
                                   "第4行：周课时【2.5】不是整数")});
    // Delivers events still queued for the GUI thread, so that a caption change posted during the
    // run would show up in the comparison.
    QApplication::processEvents();
    EXPECT_EQ(main.windowTitle(), caption);

    shown.clear();
    // The return type is spelled out because a body that only throws would be deduced as void and
    // would not fit the std::function. The exception's what() text ends up after the colon in the
    // box.
    useFake([](TQwthread *) -> TPlanImportResult { throw std::runtime_error("broken workbook"); });
    EXPECT_EQ(importer.Run(), TOneKeyImport::Abort);
    EXPECT_EQ(shown, QStringList{S("导入失败，数据未导入：broken workbook")});
    QApplication::processEvents();
    EXPECT_EQ(main.windowTitle(), caption);
    // Takes back the current project file set above, so it does not carry over to later tests.
    SetCurrentProjectFile(QString());
}

TEST_F(OneKeyImportTest, CancelStopsTheImportAndSaysNothingWasWritten)
{
    // Returns only once a stop is requested, so the test can end only if the click below reaches
    // the task.
    useFake([](TQwthread *task) {
        while (!task->Stop())
            QThread::msleep(5);
        TPlanImportResult r;
        r.Cancelled = true;
        return r;
    });
    // Fires from the event loop that runs while Run waits for the worker, which is when the dialog
    // can be clicked.
    QTimer::singleShot(50, [this] {
        if (importer.Dialog())
            QTest::mouseClick(importer.Dialog()->btnCancel, Qt::LeftButton);
    });
    EXPECT_EQ(importer.Run(), int(QDialog::Rejected));
    EXPECT_FALSE(importer.ClassHoursChecked());
    EXPECT_EQ(shown, QStringList{S("导入已取消，未写入任何数据")});
}

TEST_F(OneKeyImportTest, TheSchoolComesFirst)
{
    // A name of blanks replaces the one from SetUp. Run then ends with -1 before the file chooser
    // is called, as the count of zero shows.
    TSettings::SetStr(S("asschoolname"), S("  "));
    int chosen = 0;
    useFake([](TQwthread *) { return ok(); });
    importer.Hooks.ShowSchoolSettings = [] { return false; };
    // The comma operator counts the call and then returns an empty file name.
    importer.Hooks.ChooseWorkbook = [&chosen] { return ++chosen, QString(); };
    EXPECT_EQ(importer.Run(), -1);
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(shown, QStringList{S("一键导入，必须先设置学校课表及信息")});
}

// The workbook is read on the worker too: its progress reaches the dialog,
// cancel stops the read, and neither a cancelled nor a refused read imports.
TEST_F(OneKeyImportTest, TheWorkbookIsReadOnTheWorker)
{
    int imports = 0;
    useFake([&imports](TQwthread *) { return ++imports, ok(); });
    QString readFile;
    importer.Hooks.ReadWorkbook = [&readFile](const QString &file, TQMemTable &, int &, QString &, QString &,
                                              const TXLReadWatch &watch) {
        readFile = file;
        // Reports a growing cell count without end; the only way out is the watch returning false.
        // `msg` stays empty then, and the run ends as a cancel, whereas the reader further down
        // returns false with a message and gets that message shown.
        for (qint64 cells = kXLWatchEvery;; cells += kXLWatchEvery) {
            if (!watch(cells))
                return false;
            QThread::msleep(2);
        }
    };
    QString progress;
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        TfrmTaskDialog *d = importer.Dialog();
        // Waits for the 已读取 text, which proves that a count from the watch has reached the dialog.
        // The timer is stopped and the text copied before the click, so there is one click and the
        // text is the one from the read.
        if (!d || !d->lblInfo->text().contains(S("已读取")))
            return;
        poll.stop();
        progress = d->lblInfo->text();
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    });
    poll.start();
    EXPECT_EQ(importer.Run(), int(QDialog::Rejected));
    EXPECT_EQ(readFile, S("plan.xlsx"));
    EXPECT_TRUE(progress.startsWith(S("正在读取工作簿，已读取"))) << progress.toStdString();
    EXPECT_EQ(imports, 0);
    EXPECT_EQ(shown, QStringList{S("导入已取消，未写入任何数据")});
    shown.clear();

    importer.Hooks.ReadWorkbook = [](const QString &, TQMemTable &, int &, QString &, QString &msg,
                                     const TXLReadWatch &) {
        msg = S("工作簿文件已损坏，无法读取");
        return false;
    };
    EXPECT_EQ(importer.Run(), -1);
    EXPECT_EQ(shown, QStringList{S("工作簿文件已损坏，无法读取")});
    EXPECT_EQ(imports, 0);
}

// A plan workbook with two grades of the same department: both grades' first
// classes keep names of their own, and the box counts what was written.
TEST_F(OneKeyImportTest, ARealWorkbookImportsWithOneNamePerClass)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(S("计划.xlsx"));
    // The fields follow planHeader, with the class teacher left empty, so the two course teachers
    // are the only ones counted. Both classes are called 1班 and differ only by grade.
    const QList<QStringList> rows{
        {S("初中"), S("初一"), S("1班"), S(""), S("语文"), S("张老师"), S("语文组"), S("5")},
        {S("初中"), S("初二"), S("1班"), S(""), S("语文"), S("李老师"), S("语文组"), S("5")}};
    ASSERT_TRUE(writePlanXlsx(file, planHeader(), rows));
    // The name lives in memory only here; the import reloads the stored settings.
    chooseWorkbook(file);
    // Only the chooser-side hooks were set, so the importer's own reader and import do the work.
    EXPECT_EQ(importer.Run(), int(QDialog::Accepted)) << shown.join(S("\n")).toStdString();
    // The inner select orders by id before the names are joined, which gives them in the order
    // they were written.
    EXPECT_EQ(value(S("select group_concat(complete_name, ',') from (select complete_name from school_class "
                      "order by id)"))
                  .toString(),
              S("初一1班,初二1班"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(S("导入完成工作表【授权计划】：\n"))) << shown.first().toStdString();
    EXPECT_TRUE(shown.first().contains(S("班级：新增2条"))) << shown.first().toStdString();
    EXPECT_TRUE(shown.first().contains(S("教师：新增2条"))) << shown.first().toStdString();

    // The same workbook again adds nothing and says so.
    shown.clear();
    EXPECT_EQ(importer.Run(), int(QDialog::Accepted));
    EXPECT_EQ(shown, QStringList{S("导入完成工作表【授权计划】，没有新增或更新的数据")});
}

TEST(ClassCompleteName, TheGradeGoesInFrontOnce)
{
    // 初一 with 1班 gives 初一1班, but 初一 with 初一1班 stays as it is, so the grade is not doubled. An
    // empty grade leaves the class name alone.
    const struct {
        const char *grade, *cls, *expected;
    } cases[] = {{"初一", "1班", "初一1班"},     {"初二", "1班", "初二1班"},
                 {"高一", "(3)班", "高一(3)班"}, {"七年级", "1班", "七年级1班"},
                 {"初一", "初一1班", "初一1班"}, {"", "1班", "1班"}};
    for (const auto &c : cases)
        EXPECT_EQ(ClassCompleteName(S(c.grade), S(c.cls)), S(c.expected)) << c.grade << c.cls;
}

// The menu command reaches the import the school-data library plugs in.
TEST_F(OneKeyImportTest, TheMenuCommandRunsThePluggedInImport)
{
    static int runs = 0;
    SetOneKeyImportCommand([] { ++runs; });
    RunMenuCommand(100112);
    EXPECT_EQ(runs, 1);
    // A null command unplugs the import: the same menu id then does nothing and the count stays at
    // 1. It also keeps the lambda from being reached by later tests.
    SetOneKeyImportCommand(nullptr);
    RunMenuCommand(100112);
    EXPECT_EQ(runs, 1);
}
