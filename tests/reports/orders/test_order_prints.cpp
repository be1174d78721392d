// The four prints of the swap and substitution query views, sent by the
// views to the real report service with its built-in templates, shown as a
// preview, written to PDF the way the preview exports and read back with
// pdftotext: the stored orders' teachers, courses, classes, dates, periods
// and reasons are on the page.
#include "reports/ReportRecorder.h"
#include "timetable/takeover/TakeoverFixture.h"

#include "core/db/UserInfo.h"
#include "core/remote/RemoteApi.h"
#include "reports/ReportService.h"
#include "reports/output/ReportExport.h"
#include "timetable/orders/AdjustOrderQueryView.h"
#include "timetable/orders/TakeoverQuery.h"

#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// Returns the program's standard output, or an empty string if it can't start or takes longer than
// 60 seconds. The exit code isn't looked at, so callers must judge the text itself.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Some pixel of the first page rendered at low resolution is dark.
bool firstPageHasInk(const QString &pdf, const QString &dir)
{
    // pdftoppm adds the page number and extension to this base, and pads the number according to
    // the page count, so the result is found by pattern: page1-1.png or page1-01.png.
    const QString base = QDir(dir).filePath(QStringLiteral("page1"));
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-f"), QStringLiteral("1"),
                       QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), pdf, base});
    QImage image;
    for (const QString &name : QDir(dir).entryList({QStringLiteral("page1*.png")}))
        image.load(QDir(dir).filePath(name));
    // If no image was written or loaded, the height is 0, the loops don't run and the answer is
    // false, so a failed rendering counts as a blank page.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return true;
    return false;
}

// Sets up the report service with a recorder in place of its user interface, and stores one swap
// order and one substitution order. Both fall in May 2024, the range openQuery asks for, so each
// view shows exactly one row.
class OrderPrints : public TakeoverFixture
{
protected:
    void SetUp() override
    {
        TakeoverFixture::SetUp();
        // A failed ASSERT in the base SetUp merely returns from that function, so it has to be
        // checked here before its data is used.
        if (HasFatalFailure())
            return;
        service = std::make_unique<TReportService>();
        auto recorder = std::make_unique<TReportRecorder>();
        // The service takes ownership of the recorder in SetUi. This plain pointer is kept to read
        // what was recorded, and is valid as long as the service lives.
        ui = recorder.get();
        service->SetUi(std::move(recorder));
        UserInfo().username = S("教务员");
        // The orders are stored with ASSERTs inside; a fatal failure there keeps GoogleTest from
        // running the test body.
        addSwapOrder();
        addTakeoverOrder();
    }
    void TearDown() override
    {
        // Destroys the recorder as well, so ui must not be used from here on.
        service.reset();
        TakeoverFixture::TearDown();
    }

    // One order swapping two lessons of class 2001 that different teachers give.
    void addSwapOrder()
    {
        // Each row is period, weekday, lesson id and teacher. A lesson may have several lines, so
        // grouping by timetable row and taking the lowest teacher id gives one row per slot, and
        // the sorting makes the choice repeatable.
        const QList<QVariantList> lessons = rows(QStringLiteral(
            "select tt.section_period_id, tt.weekly_id, tt.class_hours_id, min(l.teacher_id)"
            " from course_timetable tt join course_class_hours_line l on l.order_id=tt.class_hours_id"
            " where tt.schedule_type=2 and tt.class_id=2001 and tt.class_hours_id>0"
            " group by tt.id order by tt.weekly_id, tt.section_period_id"));
        ASSERT_FALSE(lessons.isEmpty());
        const QVariantList a = lessons.first();
        QVariantList b;
        // Takes the first later slot with another teacher. With the same teacher on both sides,
        // the print check couldn't tell source from destination.
        for (const QVariantList &r : lessons)
            if (r.value(3).toInt() != a.value(3).toInt()) {
                b = r;
                break;
            }
        ASSERT_FALSE(b.isEmpty());
        // The markers take teacher, period, weekday and lesson, while the query delivers the
        // teacher last, so the arguments are picked in the order 3, 0, 1, 2. Markers 1 to 4
        // describe the source slot and 5 to 8 the destination.
        exec(QStringLiteral(
                 "insert into course_timetable_adjust_order(id,name,from_time,to_time,reg_operator_id,remark)"
                 " values(1,'','2024-05-06','2024-05-10',0,'');"
                 "insert into course_timetable_adjust_line(id,order_id,src_class_id,src_teacher_id,"
                 "src_section_period_id,src_weekly_id,src_class_hours_id,dest_class_id,dest_teacher_id,"
                 "dest_section_period_id,dest_weekly_id,dest_class_hours_id)"
                 " values(1,1,2001,%1,%2,%3,%4,2001,%5,%6,%7,%8);")
                 .arg(a.value(3).toInt())
                 .arg(a.value(0).toInt())
                 .arg(a.value(1).toInt())
                 .arg(a.value(2).toInt())
                 .arg(b.value(3).toInt())
                 .arg(b.value(0).toInt())
                 .arg(b.value(1).toInt())
                 .arg(b.value(2).toInt()));
    }
    // One order on 2024-05-08: 教师3 covers lesson 5001 of 教师1.
    void addTakeoverOrder()
    {
        // Looks up where lesson 5001 really stands in the timetable. Without such a row, value(0)
        // gives an empty list, which the next check catches.
        const QVariantList slot =
            rows(QStringLiteral("select section_period_id,weekly_id from course_timetable"
                                " where schedule_type=2 and class_hours_id=5001 limit 1"))
                .value(0);
        ASSERT_FALSE(slot.isEmpty());
        TQMemTable list;
        DefineTakeoverList(list);
        list.Open();
        // Filled by position, so it has to follow the column order that DefineTakeoverList sets
        // up.
        list.AppendRecord({0, slot.value(0), slot.value(1), 5001, 0, 3001, 3003});
        TRemoteApi api;
        // The notice print demands non-empty takeover_reason and remark values, so the order is
        // saved with a text for both.
        ASSERT_GT(SaveTakeoverOrder(api, QDate(2024, 5, 8), S("病假"), S("第三周"), list), 0);
    }

    // The query view of the id over May 2024; its display table.
    TQMemTable *openQuery(int viewId)
    {
        // The checks here are EXPECTs with explicit returns, because GoogleTest's ASSERT macros
        // work only in functions returning void. Callers must test the result for null.
        QWidget *w = OpenViewPage(viewId);
        EXPECT_NE(w, nullptr) << viewId;
        if (!w)
            return nullptr;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        settle();
        // The view type decides the branch. The dates are set before BuildFilter, which applies
        // them, and the returned table remains the property of the view.
        if (auto *v = qobject_cast<Tfrmcoursetimetableadjustquery *>(w)) {
            v->dtpfrom->setDate(QDate(2024, 5, 1));
            v->dtpto->setDate(QDate(2024, 5, 31));
            v->BuildFilter();
            return v->MainData.get();
        }
        if (auto *v = qobject_cast<Tfrmcoursetimetabletakeoverquery *>(w)) {
            v->dtpfrom->setDate(QDate(2024, 5, 1));
            v->dtpto->setDate(QDate(2024, 5, 31));
            v->BuildFilter();
            return v->MainData.get();
        }
        // A view of neither type is reported as a failure, not passed over, so a wrong id in the
        // case table can't go unnoticed.
        ADD_FAILURE() << "not a query view: " << viewId;
        return nullptr;
    }
    // Picks the notice or the summary of whichever query view is given, and returns false for
    // other widgets, which the caller's EXPECT_TRUE reports.
    static bool print(QWidget *view, bool notice)
    {
        if (auto *v = qobject_cast<Tfrmcoursetimetableadjustquery *>(view))
            return notice ? v->PrintNotice(false) : v->PrintSummary(false);
        if (auto *v = qobject_cast<Tfrmcoursetimetabletakeoverquery *>(view))
            return notice ? v->PrintNotice(false) : v->PrintSummary(false);
        return false;
    }

    std::unique_ptr<TReportService> service;
    TReportRecorder *ui = nullptr;
};

// Takes each print along the whole route: open the query, print into the recorder, export the
// recorded document to PDF and extract its text. The expected texts come from the row the view
// shows, so the test follows the seeded names instead of repeating them.
TEST_F(OrderPrints, EachPrintPreviewsItsOrdersAndReadsBackAsPdf)
{
    // Without pdftotext the PDF can't be read back, so the test is skipped and not failed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    // Summaries print the query's date range, which is listed in Texts. Notices print the dates or
    // the remark of the order itself, which are listed as Fields.
    const struct {
        int ViewId;
        bool Notice;
        const char *Title;
        // Fields of the view's rows whose every value is printed.
        QStringList Fields;
        // Texts printed besides.
        QStringList Texts;
    } cases[] = {
        {101162,
         false,
         "调课汇总账",
         {QStringLiteral("src_teacher_name"), QStringLiteral("dest_teacher_name"),
          QStringLiteral("src_course_name"), QStringLiteral("dest_course_name"),
          QStringLiteral("src_class_name"), QStringLiteral("src_section_weekly"),
          QStringLiteral("dest_section_weekly")},
         {QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31")}},
        {101162,
         true,
         "调课通知单",
         {QStringLiteral("src_teacher_name"), QStringLiteral("dest_teacher_name"),
          QStringLiteral("src_course_name"), QStringLiteral("dest_course_name"),
          QStringLiteral("src_class_name"), QStringLiteral("src_section_weekly"),
          QStringLiteral("dest_section_weekly"), QStringLiteral("from_time"), QStringLiteral("to_time")},
         {}},
        {101167,
         false,
         "代课汇总账",
         {QStringLiteral("dest_teacher_name"), QStringLiteral("src_teacher_name"),
          QStringLiteral("course_all_name"), QStringLiteral("class_complete_name"),
          QStringLiteral("weekly_name"), QStringLiteral("section_period_name"),
          QStringLiteral("takeover_time"), QStringLiteral("takeover_reason")},
         {QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31")}},
        {101167,
         true,
         "代课通知单",
         {QStringLiteral("dest_teacher_name"), QStringLiteral("src_teacher_name"),
          QStringLiteral("course_all_name"), QStringLiteral("class_complete_name"),
          QStringLiteral("weekly_name"), QStringLiteral("section_period_name"),
          QStringLiteral("takeover_time"), QStringLiteral("takeover_reason"), QStringLiteral("remark")},
         {}},
    };
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    int n = 0;
    for (const auto &c : cases) {
        const QString title = S(c.Title);
        SCOPED_TRACE(title.toStdString());
        TQMemTable *rowsShown = openQuery(c.ViewId);
        ASSERT_NE(rowsShown, nullptr);
        // One stored order of each kind must give one row; the value loop below reads row 0 alone.
        ASSERT_EQ(rowsShown->RecordCount(), 1);
        // The recorder and the message list live through all four cases, so what the previous
        // print left is removed first.
        ui->Outputs.clear();
        ui->Messages.clear();
        shown.clear();
        // openQuery has just made its page the active one, so the active form is the view of this
        // case.
        EXPECT_TRUE(print(pages->ActiveForm(), c.Notice));
        EXPECT_TRUE(ui->Messages.isEmpty()) << ui->Messages.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
        // Comparing the complete list requires one output that is a preview, and rules out a
        // second one.
        ASSERT_EQ(ui->Kinds(), QStringList{QStringLiteral("preview")});
        // Refers into the recorder's list, so Outputs must not be changed while preview is in use.
        const TReportRecorder::TOutput &preview = ui->Outputs.first();
        EXPECT_EQ(preview.Title, title);
        ASSERT_FALSE(preview.Doc.Pages.isEmpty());

        // The counter gives each case its own file, 1.pdf to 4.pdf, so a failed export can't be
        // hidden by an earlier PDF.
        const QString pdf = QDir(out.path()).filePath(QStringLiteral("%1.pdf").arg(++n));
        // Exports the very document and details that the preview received, not a newly built
        // report.
        const TReportExportResult written =
            ExportReport(preview.Doc, TReportExportFormat::Pdf, pdf, preview.Info);
        ASSERT_TRUE(written.Ok) << written.Error.toStdString();
        // Cells may wrap: compare without the layout's spaces and breaks.
        QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        ASSERT_FALSE(text.isEmpty());
        EXPECT_TRUE(text.contains(title)) << text.toStdString();
        QStringList expected = c.Texts;
        for (const QString &f : c.Fields) {
            const int field = rowsShown->FieldIndex(f);
            ASSERT_GE(field, 0) << f.toStdString();
            const QString value = rowsShown->RowValue(0, field).toString();
            // An empty value would pass the search below without proving anything, because every
            // string contains the empty string.
            EXPECT_FALSE(value.isEmpty()) << f.toStdString();
            expected << value;
        }
        // The expected texts lose their white space in the same way as the page text, so a name
        // broken over two lines in a cell still matches.
        for (const QString &t : expected)
            EXPECT_TRUE(text.contains(QString(t).remove(QRegularExpression(QStringLiteral("\\s")))))
                << t.toStdString() << " not in " << text.toStdString();
        // Extracted text doesn't prove that anything is visible, so the first page is also
        // rendered and searched for dark pixels. This extra check is left out where pdftoppm is
        // missing.
        if (!QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) {
            // A new directory per case, so that the pattern in firstPageHasInk can't pick up the
            // picture of an earlier PDF.
            QTemporaryDir pngs;
            EXPECT_TRUE(firstPageHasInk(pdf, pngs.path()));
        }
    }
}

} // namespace
