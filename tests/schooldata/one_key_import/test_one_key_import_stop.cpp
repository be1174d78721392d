// A stop of the one-key import at each of its stages, through the real
// reader, import and project: a stop before the commit leaves the file as it
// was and the box says so; a stop that comes after the commit leaves what was
// written, and the box says that.
#include "core/notice/Messages.h"
#include "core/settings/Settings.h"
#include "core/task/QwThread.h"
#include "coursedata/PlanImportStore.h"
#include "coursedata/TeachingPlanImport.h"
#include "coursedata/TeachingPlanWorkbook.h"
#include "schooldata/plan/OneKeyImport.h"
#include "support/ProjectFixture.h"

#include <QDialog>
#include <QFile>

#include <sqlite3.h>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// More rows than one command document takes, so that the write sends several.
constexpr int kClasses = TPlanImportStore::kWriteBatch / 20 + 5;
constexpr int kRows = kClasses * 10;

// A list-layout plan: ten courses a class, one teacher a course.
void WritePlan(const QString &path)
{
    QByteArray text = QStringLiteral("学部,年级,班级,班主任,课程名称,教师,教研组,周课时\n").toUtf8();
    for (int r = 0; r < kRows; ++r) {
        const int cls = r / 10, course = r % 10;
        text += QStringLiteral("高中部,高一,%1班,教师%2,课程%3,教师%4,课程%3组,2\n")
                    .arg(cls + 1)
                    .arg(cls % 7)
                    .arg(course)
                    .arg(course * 7 + cls % 7)
                    .toUtf8();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(text), text.size());
}

class OneKeyImportStop : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        TMessageWindows w;
        w.MessageBox = [this](const QString &text, const QString &, int) {
            boxes << text;
            return ID::OK;
        };
        w.TextWindow = [this](const QString &text, const QString &) { boxes << text; };
        SetMessageWindows(w);
        TSettings::SetStr(S("asschoolname"), S("第一中学"));
        const QString csv = dir.filePath(S("plan.csv"));
        WritePlan(csv);
        importer.Hooks.ShowSchoolSettings = [] { return true; };
        importer.Hooks.ChooseWorkbook = [csv] { return csv; };
        importer.Hooks.CollectClassHours = [](TRemoteApi &, QStringList &) { return false; };
        // Each plan line written is counted by the database itself, in the
        // statement that writes it; the stop can be asked right there.
        TUniConnection::Guard g(con());
        sqlite3 *db = con().Handle();
        ASSERT_EQ(sqlite3_create_function_v2(db, "line_written", 0, SQLITE_UTF8, this, &LineWritten, nullptr,
                                             nullptr, nullptr),
                  SQLITE_OK);
        exec(S("create temp trigger count_lines after insert on course_class_hours_line "
               "begin select line_written(); end;"));
        // After the set-up's writes, which set the week gate's own hook again.
        sqlite3_commit_hook(db, &Committing, this);
    }
    void TearDown() override
    {
        {
            TUniConnection::Guard g(con());
            sqlite3_commit_hook(con().Handle(), nullptr, nullptr);
        }
        SetMessageWindows({});
        ProjectFixture::TearDown();
    }

    static void LineWritten(sqlite3_context *context, int, sqlite3_value **)
    {
        auto *self = static_cast<OneKeyImportStop *>(sqlite3_user_data(context));
        if (++self->linesWritten == self->stopAtLine)
            self->importer.Task()->SetStop(true);
        if (self->linesWritten == self->failAtLine)
            sqlite3_result_error(context, "磁盘已满", -1);
        else
            sqlite3_result_null(context);
    }
    static int Committing(void *p)
    {
        auto *self = static_cast<OneKeyImportStop *>(p);
        if (self->stopAtCommit && self->linesWritten > 0)
            self->importer.Task()->SetStop(true);
        return 0; // the commit goes ahead
    }

    // What the import writes, counted.
    QList<int> rows()
    {
        QList<int> n;
        for (const char *t :
             {"course_teacher_group", "course_teacher", "school_department", "school_grade", "school_class",
              "course_course", "course_class_hours", "course_class_hours_line"})
            n << count(S(t));
        return n;
    }

    TOneKeyImport importer;
    QStringList boxes;
    int linesWritten = 0;
    int stopAtLine = 0;
    int failAtLine = 0;
    bool stopAtCommit = false;
};

TEST_F(OneKeyImportStop, AStopBeforeTheCommitWritesNothingAndSaysSo)
{
    const QList<int> before = rows();
    const struct {
        const char *stage;
        int stopAtLine; // 0: stopped by the hooks
        bool whileReading, whileBuilding;
    } cases[] = {
        {"while reading", 0, true, false},
        {"while building the rows", 0, false, true},
        {"at the first line written", 1, false, false},
        {"at the last line written", kRows, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stage);
        boxes.clear();
        linesWritten = 0;
        stopAtLine = c.stopAtLine;
        importer.Hooks.ReadWorkbook = [c, this](const QString &file, TQMemTable &data, int &kind,
                                                QString &sheet, QString &msg, const TXLReadWatch &watch) {
            if (c.whileReading)
                importer.Task()->SetStop(true);
            return ReadTeachingPlanFile(file, data, kind, msg, watch, &sheet);
        };
        importer.Hooks.Import = [c](TRemoteApi &api, TQMemTable &data, int, TQwthread *task) {
            if (c.whileBuilding)
                task->SetStop(true);
            return ImportTeachingPlan(api, data, task);
        };
        EXPECT_EQ(importer.Run(), int(QDialog::Rejected));
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(boxes, QStringList{S("导入已取消，未写入任何数据")});
        EXPECT_FALSE(importer.ClassHoursChecked());
        if (c.stopAtLine == 1) { // the documents after the one that was running are never sent
            EXPECT_LE(linesWritten, TPlanImportStore::kWriteBatch);
        }
    }
    // Nothing was left behind that keeps the next import from writing.
    boxes.clear();
    stopAtLine = 0;
    ASSERT_EQ(importer.Run(), int(QDialog::Accepted));
    EXPECT_EQ(count(S("course_class_hours")), before[6] + kRows);
}

TEST_F(OneKeyImportStop, AStopAfterTheCommitKeepsWhatWasWrittenAndSaysSo)
{
    const QList<int> before = rows();
    stopAtCommit = true;
    EXPECT_EQ(importer.Run(), int(QDialog::Rejected));
    EXPECT_EQ(count(S("school_class")), before[4] + kClasses);
    EXPECT_EQ(count(S("course_class_hours")), before[6] + kRows);
    EXPECT_EQ(count(S("course_class_hours_line")), before[7] + kRows);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(S("取消时数据已经写入，未能取消。\n导入完成"))) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("授权计划：新增%1条").arg(kRows))) << boxes[0].toStdString();
    EXPECT_FALSE(importer.ClassHoursChecked());
}

// A document that fails after others were sent takes them back with it.
TEST_F(OneKeyImportStop, AFailedLaterBatchWritesNothing)
{
    const QList<int> before = rows();
    failAtLine = kRows; // in the last batch
    EXPECT_EQ(importer.Run(), TOneKeyImport::Abort);
    EXPECT_EQ(rows(), before);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(S("导入失败，数据未导入："))) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(S("磁盘已满"))) << boxes[0].toStdString();
}

} // namespace
