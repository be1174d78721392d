// The demo school of a file of the previous template: opened (and brought
// up to date), timetabled, and its class timetables written as one PDF
// through "asPrintMSPDFData", read back with pdfinfo and pdftotext.
#include "core/AppPaths.h"
#include "core/api/QMsgPack.h"
#include "core/client/PrintClient.h"
#include "core/data/QMemTable.h"
#include "core/db/DbNotice.h"
#include "core/db/UniConnection.h"
#include "core/db/UserInfo.h"
#include "core/model/ModelTables.h"
#include "core/notice/Messages.h"
#include "core/parser/MainClientParser.h"
#include "core/remote/RemoteApi.h"
#include "core/service/DBControl.h"
#include "core/settings/Settings.h"
#include "reports/ReportService.h"
#include "support/NoWeekGate.h"
#include "support/test_env.h"
#include "timetable/TimetablePrint.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Returns standard output alone. A program that cannot start or runs longer than 60 seconds gives
// an empty string, so callers see a failure as missing text.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Opens a private copy of the stored school database in a temporary folder for each test. Message
// windows are replaced by a list, so nothing waits for a click and a test can check that no
// message came up.
class DemoPdf : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Points the application at the temporary folder before anything is opened, so files it
        // writes under its root go away with the fixture.
        AppPaths::setRoot(dir.path());
        DbNotice::SetHandler([](const QString &) {});
        SetMessageWindows({[this](const QString &t, const QString &, int) {
                               messages << t;
                               // Answers each message with 1 at once and keeps its text for the
                               // check after printing.
                               return 1;
                           },
                           {}});
        // Cleared before the new database is opened, so that sequence values from an earlier
        // test's database do not carry over.
        SequenceCache().Clear();
        path = dir.filePath(QStringLiteral("演示课表.qvx"));
        // Opening brings the file up to date and therefore changes it, so the test works on a copy
        // and leaves the stored one alone.
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(CS_TESTS_DIR "/core/template/fixtures/previous-template.qvx"), path));
        // QFile::copy takes over the permissions of the source; a read-only source would otherwise
        // give a database that cannot be updated.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        dc = std::make_unique<TDBControl>();
        // The parsers are installed before the project is opened, and the settings are loaded
        // after it.
        InstallMainClientParsers(*dc);
        QString msg;
        ASSERT_TRUE(dc->OpenProjectDatabase(path, 1, msg)) << msg.toStdString();
        TSettings::Load();
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it has to be removed before the fixture is gone.
        SetMessageWindows({});
        dc.reset();
        DbNotice::SetHandler({});
        AppPaths::setRoot(TestEnv::root());
    }
    // Project 1 is the number SetUp opened the file under.
    TUniConnection &con() { return *dc->ProjectConnection(1); }
    TSqlRows rows(const QString &sql)
    {
        TSqlRows r;
        QString msg;
        EXPECT_TRUE(con().QueryRows(sql, r, &msg)) << msg.toStdString();
        return r;
    }

    // Each class's lessons in turn into its free lesson freeSlots, weekday by
    // weekday: a plain timetable, not a good one.
    void placeLessons()
    {
        // The columns are the weekday id, then the period id. Sorting by weekday first makes a
        // class fill one day before it starts the next.
        const TSqlRows freeSlots = rows(
            QStringLiteral("select w.id, p.id from school_section_weekly w, school_section_period p where "
                           "w.active=1 and w.id<8"
                           " and p.active=1 and p.is_course=1 and p.section_index>0 and p.time_type in (2,3)"
                           " order by w.id, p.time_type, p.section_index"));
        const TSqlRows lessons = rows(QStringLiteral(
            "select id, class_id, weekly_class_hours from course_class_hours order by class_id, id"));
        // Counts per class, so two classes can take the same slot while one class never takes a
        // slot twice. A class not seen yet starts at 0.
        QMap<int, int> used; // class -> freeSlots taken
        QString sql;
        for (const QVariantList &l : lessons.Rows) {
            const int cls = l.value(1).toInt();
            // A class whose first two lessons need 5 and 3 hours gets slots 0 to 4 and then 5 to
            // 7. Hours beyond the last free slot are dropped.
            for (int n = 0; n < l.value(2).toInt() && used[cls] < freeSlots.Rows.size(); ++n) {
                const QVariantList &slot = freeSlots.Rows.at(used[cls]++);
                // The slot columns are swapped here: value 1 is the period and value 0 the
                // weekday, as the insert names the period first.
                sql += QStringLiteral("insert into course_timetable(schedule_type,class_id,section_period_id,"
                                      "weekly_id,class_hours_id) values(2,%1,%2,%3,%4);")
                           .arg(cls)
                           .arg(slot.value(1).toInt())
                           .arg(slot.value(0).toInt())
                           .arg(l.value(0).toInt());
            }
        }
        QString msg;
        // Needs a name so that it lives until the function returns; an unnamed temporary would be
        // gone before the script runs.
        const TNoWeekGate byHand(con()); // a week set up for printing, not judged
        ASSERT_TRUE(con().ExecScript(sql, &msg)) << msg.toStdString();
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<TDBControl> dc;
    QStringList messages;
};

TEST_F(DemoPdf, TheTwelveClassTimetablesPrintAsAPdfThatReadsBack)
{
    // Checked before the timetable is filled, so a machine without the tools skips the test
    // instead of failing it.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    placeLessons();
    // Not named again below, but it has to exist while CallPrintAPI runs, which is not passed a
    // service.
    TReportService service; // with the program's own output
    // The user name is expected back as the Creator of the PDF.
    UserInfo().username = S("教务员");
    const QString file = dir.filePath(QStringLiteral("班级课表.pdf"));

    TRemoteApi api;
    TQMemTable master, detail;
    QStringList cells;
    TTimetablePrintOptions o;
    o.KeyField = QStringLiteral("class_id");
    o.Category = QStringLiteral("classtimetable");
    o.Show = TCellShow{false, true, true, false};
    ASSERT_TRUE(BuildTimetablePrintTables(api, o, master, detail, &cells));
    // One master row stands for one class and should give one page, hence the 12 pages asked of
    // pdfinfo later.
    ASSERT_EQ(master.RecordCount(), 12);
    PrintApiInitSlaveFields();
    for (const QString &f : cells)
        PrintApiAddSlaveField(f, f, QStringLiteral("ftWideMemo"), 0);
    TQMsgPack rq, rs;
    rq.SetString(QStringLiteral("cmd.apiname"), QStringLiteral("asPrintMSPDFData"));
    rq.SetString(QStringLiteral("cmd.TemplatCateg"), o.Category);
    rq.SetString(QStringLiteral("cmd.printtitle"), S("班级课表"));
    rq.SetString(QStringLiteral("cmd.ExportFileName"), file);
    rq.SetObject(QStringLiteral("cmd.dsOrder"), &master);
    rq.SetObject(QStringLiteral("cmd.dsLine"), &detail);
    CallPrintAPI(rq, rs);
    // Printing reports trouble through message windows, so the recorded texts are checked first
    // and shown if there are any; rs is not looked at.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(QFile::exists(file));

    const QString info = run(QStringLiteral("pdfinfo"), {file});
    // The word boundary stops a count such as 120 from passing as 12.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+12\\b")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(S("Title:\\s+班级课表")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(S("Creator:\\s+教务员")))) << info.toStdString();

    // Uses the same weekday filter as placeLessons, so the names expected on the pages are those
    // of the days that could get lessons.
    const QStringList weekdays = [&] {
        QStringList out;
        for (const QVariantList &r :
             rows(
                 QStringLiteral("select name from school_section_weekly where active=1 and id<8 order by id"))
                 .Rows)
            out << r.value(0).toString();
        return out;
    }();
    ASSERT_FALSE(weekdays.isEmpty());
    const int nameField = master.FieldIndex(QStringLiteral("class_complete_name"));
    const int idField = master.FieldIndex(QStringLiteral("id"));
    QStringList titles;
    // Rows count from 0 and PDF pages from 1, so the class in row k is looked for on page k + 1.
    // This also checks that the pages keep the order of the master table.
    for (int k = 0; k < master.RecordCount(); ++k) {
        const QString className = master.RowValue(k, nameField).toString();
        const int classId = master.RowValue(k, idField).toInt();
        SCOPED_TRACE(className.toStdString());
        // The same number as first and last page limits the text to one page, and the final "-"
        // sends it to standard output, where run collects it.
        const QString page = run(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(k + 1),
                                  QStringLiteral("-l"), QString::number(k + 1), file, QStringLiteral("-")});
        ASSERT_FALSE(page.trimmed().isEmpty());
        // The title names the class in full: grade and class.
        const QString title = page.trimmed().section(QLatin1Char('\n'), 0, 0).simplified();
        EXPECT_EQ(title, S("演示中学 ") + className + S(" 课程表"));
        titles << title;
        EXPECT_TRUE(page.contains(S("第1节")));
        for (const QString &w : weekdays)
            EXPECT_TRUE(page.contains(w)) << w.toStdString();
        // every lesson of the class, as the timetable rows say
        const TSqlRows lessons =
            rows(QStringLiteral("select distinct c.name, t.name from course_timetable tt"
                                " join course_class_hours_line l on l.order_id = tt.class_hours_id"
                                " join course_course c on c.id = l.course_id left join course_teacher t on "
                                "t.id = l.teacher_id"
                                " where tt.schedule_type=2 and tt.class_id=%1")
                     .arg(classId));
        ASSERT_FALSE(lessons.Rows.isEmpty());
        for (const QVariantList &l : lessons.Rows) {
            EXPECT_TRUE(page.contains(l.value(0).toString())) << l.value(0).toString().toStdString();
            if (!l.value(1).toString().isEmpty()) {
                EXPECT_TRUE(page.contains(l.value(1).toString())) << l.value(1).toString().toStdString();
            }
        }
    }
    // every page can be told from every other
    titles.removeDuplicates();
    // Removing duplicates leaves the count unchanged only if no two classes share a title.
    EXPECT_EQ(titles.size(), master.RecordCount());
    // page 1 is not blank: it was rendered, not just written
    const QString png = dir.filePath(QStringLiteral("page1"));
    // 30 dots per inch is coarse but enough to find dark pixels, and keeps the picture small.
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-f"), QStringLiteral("1"),
                       QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), file, png});
    QImage image;
    // pdftoppm adds the page number to the given name, so the file is found by pattern instead of
    // by a fixed name.
    for (const QString &name : QDir(dir.path()).entryList({QStringLiteral("page1*.png")}))
        image.load(dir.filePath(name));
    // pdftoppm is not among the tools checked at the start; if it gave no picture, this last check
    // is passed over.
    if (!image.isNull()) {
        bool dark = false;
        // Both loops stop at the first pixel darker than mid grey, as one is enough to show that
        // something was drawn.
        for (int y = 0; y < image.height() && !dark; ++y)
            for (int x = 0; x < image.width() && !dark; ++x)
                dark = qGray(image.pixel(x, y)) < 128;
        EXPECT_TRUE(dark);
    }
}

} // namespace
