/*
 * Opens the statistics views inside one host window and checks them through their tables, their
 * grids and the workbooks they save. Test data comes from the fixture's database: rows changed
 * before a view opens are part of its first query, while later changes need a refresh, a click or
 * a notice before the view shows them. Messages the views raise collect in lists that a test
 * clears just before the action it watches, so that one entry means one message. The path in
 * saveAs stands for the user's answer to the save dialog, and an empty one means cancelled.
 */
#include "timetable/stats/StatsFixture.h"

#include "controls/CheckComBo.h"
#include "controls/SelFilterView.h"
#include "controls/grid/DataGrid.h"
#include "controls/grid/GridDelegate.h"
#include "core/gridmodel/MemTableModel.h"
#include "core/notice/ViewNotice.h"
#include "core/xls/XLShelper.h"
#include "shell/baseforms/BaseFormsTestSupport.h"
#include "shell/baseforms/BaseToolsBar.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/registry/ViewRegistry.h"
#include "support/Screenshot.h"
#include "timetable/stats/LessonCountView.h"
#include "timetable/stats/SchoolHoursViews.h"
#include "timetable/stats/StatisticsViews.h"
#include "timetable/stats/TeacherWorkViews.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QFontMetrics>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <QTextLayout>
#include <QToolButton>

namespace
{

// Literals in this file hold Chinese text as UTF-8 bytes, so they go through fromUtf8; fromLatin1
// would turn each byte into a character of its own and no comparison would match.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// The count display rule, reachable from the tests.
class TCountView : public Tfrmcourseclasshourscount
{
public:
    // GetCellText rewrites the text inside the parameters it is given, so the result is read back
    // from the same object. Only the text is filled in; the other parameters keep their defaults.
    QString shown(const QString &text)
    {
        TCellParams p;
        p.text = text;
        GetCellText(p);
        return p.text;
    }
};

// Views are opened by type and laid out in a window of fixed size, because several tests compare
// column widths with the width of the viewport.
class StatsViews : public StatsFixture
{
protected:
    void SetUp() override
    {
        StatsFixture::SetUp();
        // The stored school name is the first part of every sheet title checked below, as in "实验中学
        // 课时汇总表".
        setSetting("asschoolname", S("实验中学"));
        host.resize(1300, 600);
    }
    // The view gets the host's size by hand, then pending events run so that showing and layout
    // are done before the test reads widths or rows. A test may open several views; they all go
    // into the same host.
    template <class T> T *open()
    {
        T *view = CreateForm<T>();
        view->EmbedIn(&host);
        view->resize(host.size());
        host.show();
        QCoreApplication::processEvents();
        return view;
    }
    // Pending events are handled first so the picture shows the present state. A blank picture
    // fails the test but does not stop it.
    void shoot(QWidget *view, const char *name)
    {
        QCoreApplication::processEvents();
        const QImage img = Screenshot::save(view, QString::fromLatin1(name));
        EXPECT_TRUE(Screenshot::notBlank(img));
    }
    // Exports through the save dialog's hook and reads the first sheet back.
    bool exportTo(TStatisticsViewBase *view, const char *file, TXLShelper &read)
    {
        // The path must be set before Export runs, since the hook hands it over while the export
        // is under way. A false result means that either the export or the reading back failed.
        saveAs = dir.filePath(QString::fromLatin1(file));
        view->Workbook->OpenAfterSaving = false;
        if (!view->Export())
            return false;
        if (!read.LoadFromFile(saveAs))
            return false;
        // Rows and columns of the sheet count from 1: the title is cell (1, 1), and in the class
        // table (7, 3) is the third column of the seventh row.
        read.SelectSheet(1);
        return true;
    }
    // Ticks every row whose field equals the value when both are read as text, so numbers and
    // strings can be given alike. It walks with the table's own cursor, which stands past the last
    // row afterwards; a caller that needs a current row has to move there again. Nothing changes
    // when no row matches.
    static void tick(TQMemTable &t, const char *field, const QVariant &value)
    {
        for (t.First(); !t.Eof(); t.Next())
            if (t.FieldByName(QString::fromLatin1(field))->AsString() == value.toString()) {
                t.Edit();
                t.FieldByName(QStringLiteral("checked"))->SetAsInteger(1);
                t.Post();
            }
    }
    // A member of the derived class, so it is destroyed before the members of the base fixture.
    QWidget host;
};

} // namespace

TEST(StatisticsViewRegistry, EveryStatisticsViewIdOpensItsForm)
{
    // Both registrations come before the lookups: FindViewData has to find each id, and
    // CreateViewForm needs the form class named in that entry.
    RegisterStatisticsViews();
    RegisterViews();
    struct Case {
        int id;
        const char *className;
    };
    for (const Case &c :
         {Case{102101, "Tfrmschoolclasshourscount"}, Case{102102, "Tfrmschoolteacherhourscount"},
          Case{102103, "Tfrmschoolplacehourscount"}, Case{102151, "Tfrmteacherhourscount"},
          Case{102152, "Tfrmcourseclasshourscount"}, Case{102153, "Tfrmteacherworkcount"}}) {
        const TUIData *data = FindViewData(c.id);
        ASSERT_TRUE(data) << c.id;
        // The form has no parent, so the unique_ptr owns it and deletes it before the next id is
        // tried.
        std::unique_ptr<QWidget> form(CreateViewForm(data->FormClass, c.id));
        ASSERT_TRUE(form) << c.id;
        // The meta object gives the class of the object really created, so an id wired to the
        // wrong form fails even though a widget was returned.
        EXPECT_STREQ(form->metaObject()->className(), c.className) << c.id;
    }
}

// The widths of the shown columns together.
static int usedWidth(TDataGrid *grid)
{
    int used = 0;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            used += grid->columnWidth(c);
    return used;
}

// The free-teacher list's one column fills the list; the lesson counts keep
// their own widths, each count beside its name however wide the page, and
// a footer's whole count reads as a whole number ("384", not "384.0").
TEST_F(StatsViews, TheFreeTeachersFillTheListAndTheCountsStandBesideTheirNames)
{
    auto *idle = open<Tfrmteacherhourscount>();
    QCoreApplication::processEvents();
    // Two pixels of slack are allowed: in a viewport 1280 wide, columns adding up to 1278 still
    // count as filling it.
    EXPECT_GE(usedWidth(idle->MainGrid), idle->MainGrid->viewport()->width() - 2);
    shoot(&host, "stats_free_teachers_wide");

    auto *counts = open<Tfrmcourseclasshourscount>();
    QCoreApplication::processEvents();
    TBaseDBGridEh &g = *counts->MainGridHelper;
    // Checks that a column is no wider than its definition says. Visibility is checked first,
    // because the width of a hidden column would prove nothing about stretching.
    auto notStretched = [&](const char *field) {
        const int c = g.FindColumn(QString::fromLatin1(field));
        EXPECT_FALSE(counts->MainGrid->isColumnHidden(c)) << field;
        EXPECT_LE(counts->MainGrid->columnWidth(c), g.Definition(QString::fromLatin1(field))->width) << field;
    };
    notStretched("class_total");
    // Even with all shown columns added up, more than half of the viewport stays empty, so no
    // column has taken the spare width.
    EXPECT_LT(usedWidth(counts->MainGrid), counts->MainGrid->viewport()->width() / 2);
    const int regular = g.FindColumn(QStringLiteral("weekly_class_hours"));
    const QString sum = counts->MainGrid->FooterText(regular);
    // An empty footer has no dot in it and would pass the next check, so it is ruled out first.
    ASSERT_FALSE(sum.isEmpty());
    EXPECT_FALSE(sum.contains(QLatin1Char('.'))) << sum.toStdString();
    // The text is turned back into a number and compared with the model's own sum, which shows
    // that dropping the decimals did not change the value: "384" must come from a sum of exactly
    // 384.
    EXPECT_EQ(sum.toDouble(), counts->MainGridHelper->Model()->ColumnSum(regular));
    // Another dimension hides the last column: the one before it stays as wide.
    counts->cbbgroupby->SetAllChecked(false);
    // Entry 2 of the group box is the course dimension; with it alone, class_total has nothing to
    // show.
    counts->cbbgroupby->SetChecked(2, true);
    // Called directly in place of closing the drop-down. It brings the columns in line with the
    // ticks; the refresh after it fetches the rows.
    counts->GroupByClosed();
    counts->Actions.Call(QStringLiteral("asrefresh"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(counts->MainGrid->isColumnHidden(g.FindColumn(QStringLiteral("class_total"))));
    notStretched("weekly_class_hours_count");
    shoot(&host, "stats_lesson_count_wide");
}

// Follows the lesson count view from its first query through regrouping and a refused query to an
// export. The steps build on each other: the rows ticked for the export are those of the query by
// course, which the refusal must leave in place.
TEST_F(StatsViews, LessonCountQueriesAtOnceRefusesWithoutDimensionAndExportsTickedRows)
{
    // Opened as the derived class so that the display rule can be asked on the very view under
    // test.
    auto *view = open<TCountView>();
    EXPECT_EQ(view->windowTitle(), S("课时汇总表"));
    EXPECT_EQ(view->MainData->RecordCount(), 2); // 教师 ticked when created
    EXPECT_FALSE(
        view->MainGrid->isColumnHidden(view->MainGridHelper->FindColumn(QStringLiteral("teacher_name"))));
    EXPECT_FALSE(
        view->MainGrid->isColumnHidden(view->MainGridHelper->FindColumn(QStringLiteral("class_total"))));
    EXPECT_TRUE(
        view->MainGrid->isColumnHidden(view->MainGridHelper->FindColumn(QStringLiteral("course_name"))));
    shoot(&host, "stats_lesson_count");

    struct Case {
        const char *in, *out;
    };
    // A trailing ".0" goes from a number, so "4.0" gives "4" and "10.0" gives "10" with its own
    // zero kept. A real fraction stays, zero becomes an empty cell, and "V1.0" is left alone
    // because it is not a number as a whole.
    for (const Case &c :
         {Case{"4.0", "4"}, Case{"2.5", "2.5"}, Case{"0", ""}, Case{"10.0", "10"}, Case{"V1.0", "V1.0"}})
        EXPECT_EQ(view->shown(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;

    // all dimensions: the ten group fields; then a query by course alone
    view->cbbgroupby->SetAllChecked(true);
    QTest::mouseClick(view->btnquery, Qt::LeftButton);
    EXPECT_EQ(view->MainData->RecordCount(), 1); // lines without a place are left out
    view->cbbgroupby->SetAllChecked(false);
    view->cbbgroupby->SetChecked(2, true);
    // The hidden column is checked before the refresh, so it is closing the box, not the query,
    // that must hide it.
    view->GroupByClosed();
    EXPECT_TRUE(
        view->MainGrid->isColumnHidden(view->MainGridHelper->FindColumn(QStringLiteral("class_total"))));
    view->Actions.Call(QStringLiteral("asrefresh"));
    EXPECT_EQ(view->MainData->RecordCount(), 2);

    view->cbbgroupby->SetAllChecked(false);
    // Cleared so that the count of one below covers the refusal alone. The size is asserted before
    // first() is called, which needs a list that is not empty.
    texts.clear();
    QTest::mouseClick(view->btnquery, Qt::LeftButton);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.first().contains(S("请选择统计纬度")));
    EXPECT_EQ(view->MainData->RecordCount(), 2); // the last result stays

    // Only ticked rows are exported. With 数学 ticked out of two courses, row 6 holds it and row 7
    // is empty.
    tick(*view->MainData, "course_name", S("数学"));
    TXLShelper read;
    ASSERT_TRUE(exportTo(view, "counts.xlsx", read));
    EXPECT_EQ(read.GetCellText(1, 1), S("实验中学 课时汇总表"));
    EXPECT_EQ(read.GetCellText(4, 1), S("课程"));
    EXPECT_EQ(read.GetCellText(6, 1), S("数学"));
    EXPECT_EQ(read.GetCellText(7, 1), QString()); // the unticked row stays out
}

TEST_F(StatsViews, ClassTableShowsMarksAndLessonsAndExportsItsLayout)
{
    auto *view = open<Tfrmschoolclasshourscount>();
    EXPECT_EQ(view->MainData->RecordCount(), 2);
    EXPECT_EQ(view->cbbGrade->Items().size(), 2); // 全部 and 初一, listed after the first query
    // The first number of a slot field is the weekday and the second the period, so this is the
    // second period on Monday. A missing column gives a negative index, which is why it is
    // asserted before the grid is asked about it.
    const int monday = view->MainGridHelper->FindColumn(SlotFieldName(1, 2));
    ASSERT_GE(monday, 0);
    EXPECT_FALSE(view->MainGrid->isColumnHidden(monday));
    shoot(&host, "stats_school_class");

    TXLShelper read;
    ASSERT_TRUE(exportTo(view, "classes.xlsx", read));
    EXPECT_EQ(read.GetCellText(1, 1), S("实验中学 全校班级课程总表"));
    EXPECT_EQ(read.GetCellText(2, 1), S("第一学期"));
    EXPECT_EQ(read.GetCellText(4, 1), S("班级"));
    EXPECT_EQ(read.GetCellText(7, 1), S("初一(1)班"));
    // Course and teacher share one cell, parted by a line feed, and the export keeps that break.
    EXPECT_EQ(read.GetCellText(7, 3), S("语文\n张老师"));

    // a teacher who teaches nothing: rows stay, lessons go
    view->sfteacher->SetNodeChecked(4002, true);
    view->sfteacher->Confirm();
    emit view->sfteacher->SelOkClick(view->sfteacher); // what the drop-down's 确认 sends
    EXPECT_EQ(view->MainData->RecordCount(), 2);
    // The cursor is put on the first row before its field is read, because FieldByName gives the
    // value of the current row.
    view->MainData->First();
    EXPECT_EQ(view->MainData->FieldByName(SlotFieldName(1, 2))->AsString(), QString());
}

namespace
{

// The lines a cell's text is laid out in as the grid's style draws it:
// the cell's font, its width less the style's margins, wrapped at words.
QStringList drawnLines(TDataGrid *grid, int row, int column)
{
    const TCellParams cell = grid->CellParams(row, column);
    const QString text = TGridDelegate::DrawnText(cell);
    // The text is inset by this margin on both sides, which is why it is taken off the column
    // width twice below. With a style metric of 2 the margin is 3, and a column of 100 leaves 94
    // for text.
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    QTextLayout layout(text, cell.font);
    QTextOption option;
    // Without word wrap the layout breaks only at the separators already in the text, so a part
    // that is too long stays one line and shows up in the width check instead.
    option.setWrapMode(cell.wordWrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text the line takes, so it is set before the start and length
        // are read. createLine returns an invalid line once the text is used up, which ends the
        // loop.
        line.setLineWidth(grid->columnWidth(column) - 2 * margin);
        QString part = text.mid(line.textStart(), line.textLength());
        // The separator that ends a line belongs to the line's range; it is removed so that the
        // result can be compared with the plain parts.
        part.remove(QChar::LineSeparator);
        lines << part;
    }
    layout.endLayout();
    return lines;
}

} // namespace

// A teacher renamed elsewhere: the open table reads its rows again on the
// notice; one on a hidden page when it shows next.
TEST_F(StatsViews, RenamesElsewhereReachTheOpenTables)
{
    // Reads by row number, so the view's cursor stays where it is. A table that is not active
    // gives an empty list rather than a failure.
    auto names = [](TStatisticsViewBase *view) {
        QStringList out;
        TQMemTable &t = *view->MainData;
        for (int r = 0; t.Active() && r < t.RecordCount(); ++r)
            out << t.RowValue(r, t.FieldIndex(QStringLiteral("teacher_name"))).toString();
        return out;
    };
    auto *view = open<Tfrmschoolteacherhourscount>();
    // The old name has to be there at the start; otherwise its absence after the rename would
    // prove nothing.
    ASSERT_TRUE(names(view).contains(S("张老师")));
    // The name is stored twice, in the teacher's own row and as text in the lesson rows, and both
    // are changed here so that no old copy can be shown again.
    exec(S("update course_teacher set name='语文老师甲' where id=4001;"
           "update course_class_hours set teacher_all_name='语文老师甲' where teacher_all_name='张老师';"));
    // The notice is posted, not handled on the spot; it reaches the view when the events are
    // processed.
    PostToView(view, ViewCode::RulesChanged);
    QCoreApplication::processEvents();
    EXPECT_TRUE(names(view).contains(S("语文老师甲")));
    EXPECT_FALSE(names(view).contains(S("张老师")));

    // The notice now arrives while the page is hidden. The list is read only after the host is
    // shown again, so the test asks for the new name at that moment and says nothing about the
    // time before.
    host.hide();
    exec(S("update course_teacher set name='语文老师乙' where id=4001;"));
    PostToView(view, ViewCode::RulesChanged);
    QCoreApplication::processEvents();
    host.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(names(view).contains(S("语文老师乙")));
}

TEST_F(StatsViews, MasterTableCellsShowEveryPartWholeOnItsOwnLine)
{
    // Long names in one lesson's cell of every table; the course and teacher
    // names would read as one word if glued.
    exec(S("update course_teacher set name='语文王芳老师' where id=4001;"
           "update course_course set name='信息科技实践' where id=3001;"));
    // Checks one table cell by cell: the parts its text should fall into are compared with the
    // lines the layout really produces. Equal lists mean that no part was wrapped, joined to
    // another or moved.
    auto check = [&](TStatisticsViewBase *view, const char *shot, const QString &expectLine) {
        TDataGrid *grid = view->MainGrid;
        TMemTableModel *m = view->MainGridHelper->Model();
        const int textMargin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
        // These two guard against an empty success: a table without filled cells would pass every
        // check in the loop, so at least one cell must have several lines and the expected line
        // must turn up somewhere.
        int multiLine = 0;
        bool seen = false;
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 2; c < m->columnCount(); ++c) {
                if (grid->isColumnHidden(c) || m->DisplayText(r, c).isEmpty())
                    continue;
                // Each part on its own line, whole, in the order the ticks give.
                const QStringList parts = SchoolTableCellLines(m->DisplayText(r, c));
                const QStringList lines = drawnLines(grid, r, c);
                EXPECT_EQ(lines, parts) << shot << " row " << r << " column " << c;
                if (parts.size() > 1)
                    ++multiLine;
                const QFontMetrics metrics(grid->CellParams(r, c).font);
                for (const QString &line : lines) {
                    seen = seen || line.contains(expectLine);
                    EXPECT_LE(metrics.horizontalAdvance(line), grid->columnWidth(c) - 2 * textMargin)
                        << shot << " " << line.toStdString();
                }
                // The row must be high enough for all its lines; three lines at a spacing of 18
                // need at least 54.
                EXPECT_GE(grid->rowHeight(r), int(lines.size()) * metrics.lineSpacing()) << shot;
            }
        EXPECT_GT(multiLine, 0) << shot;
        EXPECT_TRUE(seen) << shot << " shows no line " << expectLine.toStdString();
        shoot(&host, shot);
    };
    // The rename above leaves the teacher names stored in the lesson rows as they were, and this
    // table is still expected to show 张老师.
    check(open<Tfrmschoolclasshourscount>(), "stats_school_class_whole", S("张老师"));
    check(open<Tfrmschoolteacherhourscount>(), "stats_school_teacher_whole", S("初一(1)班"));
    // A place names a class with its grade: "(1)班" is in every grade.
    check(open<Tfrmschoolplacehourscount>(), "stats_school_place_whole", S("初一(1)班"));
}

TEST_F(StatsViews, TeacherTableCountColumnsFollowTheBoxAndTheCalendarRebuildsColumns)
{
    auto *view = open<Tfrmschoolteacherhourscount>();
    // The column exists from the start and is only hidden, so its index can be taken once and used
    // before and after the click.
    const int count = view->MainGridHelper->FindColumn(QStringLiteral("weekly_class_hours"));
    ASSERT_GE(count, 0);
    EXPECT_TRUE(view->MainGrid->isColumnHidden(count));
    QTest::mouseClick(view->chkCount, Qt::LeftButton);
    EXPECT_FALSE(view->MainGrid->isColumnHidden(count));
    EXPECT_EQ(view->MainData->RecordCount(), 2);
    shoot(&host, "stats_school_teacher");

    TXLShelper read;
    // The export follows the box: with the counts shown, 周课时 takes column 2 and Monday begins at
    // column 6.
    ASSERT_TRUE(exportTo(view, "teachers.xlsx", read));
    EXPECT_EQ(read.GetCellText(4, 2), S("周课时"));
    EXPECT_EQ(read.GetCellText(4, 6), S("星期一"));

    // a sixth weekday shows at the next query
    const int before = view->Axis().SlotCount();
    exec(QStringLiteral("update school_section_weekly set active=1 where id=6;"));
    view->Actions.Call(QStringLiteral("asrefresh"));
    // One more weekday adds one slot for each period: with six periods, five weekdays make 30
    // slots and six make 36. The axis is asked for again because the refresh rebuilds it.
    EXPECT_EQ(view->Axis().SlotCount(), before + view->Axis().Periods.size());
    EXPECT_GE(view->MainGridHelper->FindColumn(SlotFieldName(6, 1)), 0);
    EXPECT_EQ(view->MainData->RecordCount(), 2);
}

TEST_F(StatsViews, PlaceTableListsPlacesAndRefusesAnExportWithoutCalendar)
{
    auto *view = open<Tfrmschoolplacehourscount>();
    EXPECT_EQ(view->windowTitle(), S("全校场地课程总表"));
    ASSERT_EQ(view->MainData->RecordCount(), 1);
    // The name holds quotes, a slash and a percent sign, and has to come through the query
    // unchanged.
    EXPECT_EQ(view->MainData->FieldByName(QStringLiteral("place_name"))->AsString(), S("实验室\"A\"/1%"));
    shoot(&host, "stats_school_place");

    // With no active weekday the refreshed table has no slots left, which is the state in which
    // the export must refuse.
    exec(QStringLiteral("update school_section_weekly set active=0;"));
    view->Actions.Call(QStringLiteral("asrefresh"));
    boxes.clear();
    // A usable path is set so that the false result cannot come from a cancelled save dialog.
    saveAs = dir.filePath(QStringLiteral("places.xlsx"));
    EXPECT_FALSE(view->Export());
    EXPECT_EQ(boxes, QStringList{S("没有星期或节次数据")});
    EXPECT_FALSE(QFileInfo::exists(saveAs));
}

TEST_F(StatsViews, WorkloadCountsSubstitutionsInTheSpanAndOpensTheTeachingPlan)
{
    // A substitution three days ago: lesson 6001 of teacher 4001 is taken over by teacher 4002.
    exec(QStringLiteral("insert into course_timetable_takeover_order(id,takeover_time) values(1,'%1');"
                        "insert into course_timetable_takeover_line(order_id,class_hours_id,src_teacher_id,"
                        "dest_teacher_id) values(1,6001,4001,4002);")
             .arg(QDate::currentDate().addDays(-3).toString(QStringLiteral("yyyy-MM-dd"))));
    auto *view = open<Tfrmteacherworkcount>();
    EXPECT_EQ(view->dptFrom->date(), QDate::currentDate());
    ASSERT_EQ(view->MainData->RecordCount(), 2);
    // Locate makes the teacher's row the current one, and the field is then read from it. The
    // lookup runs anew at each call, so it also works after a recalculation.
    auto adjust = [&](int teacher) {
        EXPECT_TRUE(view->MainData->Locate(QStringLiteral("teacher_id"), teacher));
        return view->MainData->FieldByName(QStringLiteral("adjust_count"))->AsInteger();
    };
    // The span begins today, so the substitution of three days ago lies outside it. Moving the
    // start back seven days and calculating again brings it in and the count goes from 0 to 1.
    EXPECT_EQ(adjust(4002), 0);
    view->dptFrom->setDate(QDate::currentDate().addDays(-7));
    QTest::mouseClick(view->btnCalc, Qt::LeftButton);
    EXPECT_EQ(adjust(4002), 1);
    EXPECT_FALSE(view->ToolBar->Button(QStringLiteral("asprint")));
    shoot(&host, "stats_teacher_work");

    TXLShelper read;
    ASSERT_TRUE(exportTo(view, "work.xlsx", read));
    EXPECT_EQ(read.GetCellText(1, 1), S("实验中学 教师工作量统计"));
    EXPECT_EQ(read.GetCellText(3, 8), S("代课数"));

    // the teaching plan's form, as the registry creates it
    RegisterViewClass(QStringLiteral("Tfrmcourseclasshours"), [](QWidget *parent) -> QWidget * {
        auto *d = new QDialog(parent);
        d->setProperty("teachingplan", true);
        return d;
    });
    bool planShown = false;
    // Set up before the click, because the click does not return until the modal window is closed,
    // and it is this handler that closes it.
    AnswerNextModal([&](QWidget *w) {
        planShown = w->property("teachingplan").toBool();
        w->close();
    });
    QTest::mouseClick(view->ToolBar->Button(QStringLiteral("assetweights")), Qt::LeftButton);
    EXPECT_TRUE(planShown);
}

TEST_F(StatsViews, WorkloadListsASubstituteWithoutAPlanLine)
{
    // 王老师 has no plan line; he covers a 语文 lesson of 张老师 today.
    exec(QStringLiteral("insert into course_teacher(id,name,teacher_group_id) values(4009,'王老师',7001);"
                        "insert into course_timetable_takeover_order(id,takeover_time) values(1,'%1');"
                        "insert into course_timetable_takeover_line(order_id,class_hours_id,src_teacher_id,"
                        "dest_teacher_id) values(1,6001,4001,4009);")
             .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    auto *view = open<Tfrmteacherworkcount>();
    // Moves to the substitute's row, from which field() then reads. It must be found although only
    // the substitution mentions this teacher.
    ASSERT_TRUE(view->MainData->Locate(QStringLiteral("teacher_id"), 4009));
    const auto field = [&](const char *name) { return view->MainData->FieldByName(S(name))->AsString(); };
    EXPECT_EQ(field("teacher_name"), S("王老师"));
    EXPECT_EQ(field("teacher_group_name"), S("语文组"));
    EXPECT_EQ(field("course_name"), S("语文"));
    // One lesson is counted on both sides: as adjust_count for the teacher who stands in and as
    // take_over_count for the one who is replaced.
    EXPECT_EQ(view->MainData->FieldByName(QStringLiteral("adjust_count"))->AsInteger(), 1);
    ASSERT_TRUE(view->MainData->Locate(QStringLiteral("teacher_id"), 4001));
    EXPECT_EQ(view->MainData->FieldByName(QStringLiteral("take_over_count"))->AsInteger(), 1);
    // The two teachers listed in any case and the substitute as a third row.
    EXPECT_EQ(view->MainData->RecordCount(), 3);
}

TEST_F(StatsViews, FreeTeachersByModeWithRefusalAndTitledExport)
{
    // A third teacher without any lesson, the only one the other mode can find.
    exec(QStringLiteral("insert into course_teacher(id,name,active) values(4003,'王老师',1);"));
    auto *view = open<Tfrmteacherhourscount>();
    EXPECT_EQ(view->MainData->RecordCount(), 2); // every slot ticked, 有课
    EXPECT_EQ(view->cbbWeekly->CheckedCount(), 5);
    EXPECT_EQ(view->cbbSection->CheckedCount(), 6);
    shoot(&host, "stats_free_teachers");

    QTest::mouseClick(view->rbno, Qt::LeftButton);
    // The mode is picked first and takes effect with the query. The two modes split the teachers:
    // two with lessons, then one without.
    QTest::mouseClick(view->btnquery, Qt::LeftButton);
    ASSERT_EQ(view->MainData->RecordCount(), 1);
    EXPECT_EQ(view->MainData->FieldByName(QStringLiteral("teacher_name"))->AsString(), S("王老师"));
    TXLShelper read;
    ASSERT_TRUE(exportTo(view, "free.xlsx", read));
    // The title names the chosen mode, and the file name offered in the save dialog begins with
    // the same words.
    EXPECT_EQ(read.GetCellText(1, 1), S("实验中学 无课教师汇总表"));
    EXPECT_TRUE(proposedNames.last().contains(S("无课教师汇总表-")));
    saveAs.clear(); // the save dialog cancelled: nothing written
    EXPECT_FALSE(view->Export());

    // With no weekday and no period ticked there is no slot to ask about, so the query is refused
    // with exactly one message.
    view->cbbWeekly->SetAllChecked(false);
    view->cbbSection->SetAllChecked(false);
    texts.clear();
    QTest::mouseClick(view->btnquery, Qt::LeftButton);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.first().contains(S("请选择星期或节次")));
}
