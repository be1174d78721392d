/*
 * Drives a paged list form against a course table: rows go in through SQL, the form queries them
 * page by page, and the tests compare its range label, button states and row count. TCoursePages
 * supplies columns, toolbar and query text through overridden hooks and records notices, double
 * clicks and query builds. PagedList adds the rows and takes snapshots of the navigation controls.
 * One test leaves the form out and feeds page numbers straight to TPagesToolsBarApi.
 */
#include "BaseFormsTestSupport.h"
#include "controls/grid/DataGrid.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QMemTable.h"
#include "shell/baseforms/BaseToolsBar.h"
#include "shell/baseforms/PagesToolsBarApi.h"
#include "shell/baseforms/frmbasepview.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/datagrid/BaseMenu.h"

#include "support/ProjectFixture.h"
#include "support/Screenshot.h"
#include <QAction>

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace
{

class TCoursePages : public Tfrmbasepview
{
public:
    QList<std::pair<int, int>> Notices;
    int DoubleClicks = 0;
    int Builds = 0;

protected:
    void InitView() override
    {
        // The base step comes first; the lines after it dereference the grid helper and use
        // MainData, so both must exist by then.
        Tfrmbasepview::InitView();
        TBaseDBGridEh &g = *MainGridHelper;
        g.ModuleNo = QStringLiteral("ascoursepages");
        g.AddColumn(QStringLiteral("name"), QStringLiteral("课程名称"), 160, 1);
        g.AddColumnEx(QStringLiteral("sequence"), QStringLiteral("顺序"), 60, 1, 0, 0);
        g.AddPopupItem(QStringLiteral("刷新"), QStringLiteral("asrefresh"));
        g.SetDataSet(MainData.get());
        g.LoadLayout(24);
        // This class registers no callable for asrefresh, yet the modal test triggers it from the
        // button and the popup item, so the name is resolved in the base class.
        AddToolButton(QStringLiteral("刷新"), QStringLiteral("asrefresh"), true);
        AddToolButton(QStringLiteral("删除"), QStringLiteral("asdelete"));
    }
    void BuildQuery() override
    {
        Tfrmbasepview::BuildQuery();
        // Counts how often a query was put together, which lets a test tell that a refresh really
        // happened even when the rows stay the same.
        ++Builds;
        ModelName = QStringLiteral("course.course");
        // A condition that holds for every row, so the list shows the whole table.
        QueryWhere = QStringLiteral(" 1=1 ");
        QueryFields = QStringLiteral("id,name,sequence");
    }
    // Records only and does not call the base, so a notice reloads nothing in these tests.
    void RefreshView(int code, int param) override { Notices << std::make_pair(code, param); }
    void GridDblClick() override { ++DoubleClicks; }
    void DoDelete() override { DeleteChecked(); }
};

class PagedList : public ProjectFixture
{
protected:
    // Adds n courses with ids 101 to 100 + n in one statement. n has to be at least 1, or the
    // statement would end without a row.
    void addCourses(int n)
    {
        QString sql = QStringLiteral("insert into course_course(id,name,sequence) values");
        // The comma goes before each row but the first, and one argument fills all three %2
        // places: i = 2 appends ",(102,'课程102',102)".
        for (int i = 1; i <= n; ++i)
            sql += QStringLiteral("%1(%2,'课程%2',%2)")
                       .arg(i > 1 ? QStringLiteral(",") : QString())
                       .arg(100 + i);
        exec(sql + QLatin1Char(';'));
    }
    // Filled by position in the tests, so the order of the members must stay in step with
    // buttons() and the expected values.
    struct Buttons {
        bool first, prior, next, last, all, edit;
        bool operator==(const Buttons &o) const
        {
            return first == o.first && prior == o.prior && next == o.next && last == o.last && all == o.all &&
                   edit == o.edit;
        }
    };
    static Buttons buttons(TCoursePages &v)
    {
        return {v.btnFirst->isEnabled(), v.btnPrior->isEnabled(), v.btnNext->isEnabled(),
                v.btnLast->isEnabled(),  v.btnAll->isEnabled(),   v.edtnum->isEnabled()};
    }
    TMessageRecorder messages;
};

} // namespace

TEST_F(PagedList, FortyFiveRowsByTwenty)
{
    addCourses(45);
    QWidget host;
    host.resize(1200, 683);
    TCoursePages *view = CreateForm<TCoursePages>();
    view->EmbedIn(&host);
    view->resize(host.size());
    host.show();
    EXPECT_EQ(view->cbbPrePageNum->currentText(), QStringLiteral("50"));
    EXPECT_EQ(view->lblPrePageNum->text(), QStringLiteral("每页显示"));
    view->cbbPrePageNum->setCurrentText(QStringLiteral("20")); // refreshes on its own
    struct Step {
        Tfrmbasepview::TNavButton press;
        const char *text;
        int rows;
        Buttons enabled;
    };
    // 45 rows at 20 a page make three pages, the last holding 45 - 40 = 5 rows.
    EXPECT_EQ(view->lblPageNumInfo->text(), QStringLiteral("(1-20) 共 45 条, 3 页"));
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    EXPECT_TRUE((buttons(*view) == Buttons{true, false, true, true, true, true}));
    // Each step starts where the one before it ended, so the order matters. The third "next" is
    // pressed on the last page and the "prior" on the first; both must stay put. "All" makes a
    // single page of 45 rows, which leaves nothing to navigate to.
    const Step steps[] = {
        {Tfrmbasepview::NavNext, "(21-40) 共 45 条, 3 页", 20, {true, true, true, true, true, true}},
        {Tfrmbasepview::NavNext, "(41-45) 共 45 条, 3 页", 5, {true, true, false, true, true, true}},
        {Tfrmbasepview::NavNext, "(41-45) 共 45 条, 3 页", 5, {true, true, false, true, true, true}},
        {Tfrmbasepview::NavFirst, "(1-20) 共 45 条, 3 页", 20, {true, false, true, true, true, true}},
        {Tfrmbasepview::NavPrior, "(1-20) 共 45 条, 3 页", 20, {true, false, true, true, true, true}},
        {Tfrmbasepview::NavLast, "(41-45) 共 45 条, 3 页", 5, {true, true, false, true, true, true}},
        {Tfrmbasepview::NavAll, "(1-45) 共 45 条, 1 页", 45, {false, false, false, false, true, true}},
    };
    for (const Step &s : steps) {
        view->Navigate(s.press);
        EXPECT_EQ(view->lblPageNumInfo->text(), QString::fromUtf8(s.text)) << s.press;
        EXPECT_EQ(view->MainData->RecordCount(), s.rows) << s.press;
        EXPECT_TRUE(buttons(*view) == s.enabled) << s.press;
    }
    // Showing all rows also switches the page size box, so choosing 20 again below is a real
    // change and starts over at page 1.
    EXPECT_EQ(view->cbbPrePageNum->currentText(), QStringLiteral("全部"));
    QCoreApplication::processEvents();
    const QImage img = Screenshot::save(&host, QStringLiteral("baseforms_paged_list"));
    EXPECT_TRUE(Screenshot::notBlank(img));

    // The buttons are real: "下一页" after choosing 20 rows again.
    view->cbbPrePageNum->setCurrentText(QStringLiteral("20"));
    EXPECT_EQ(view->lblPageNumInfo->text(), QStringLiteral("(1-20) 共 45 条, 3 页"));
    QTest::mouseClick(view->btnNext, Qt::LeftButton);
    EXPECT_EQ(view->lblPageNumInfo->text(), QStringLiteral("(21-40) 共 45 条, 3 页"));

    // A typed page number jumps to that page.
    view->edtnum->setValue(3);
    EXPECT_EQ(view->lblPageNumInfo->text(), QStringLiteral("(41-45) 共 45 条, 3 页"));
    // Pages count from 1: page 3 is the one with rows 41 to 45.
    EXPECT_EQ(view->PageIndex, 3);
}

TEST_F(PagedList, EmptyResult)
{
    std::unique_ptr<TCoursePages> view(CreateForm<TCoursePages>());
    view->Refresh();
    // With no rows both ends of the range are 0, not "1-0", and there are 0 pages. Only the "all"
    // button stays enabled.
    EXPECT_EQ(view->lblPageNumInfo->text(), QStringLiteral("(0-0) 共 0 条, 0 页"));
    EXPECT_TRUE((buttons(*view) == Buttons{false, false, false, false, true, false}));
    EXPECT_FALSE(HasRecords(view->MainData.get()));
}

TEST_F(PagedList, CurrentRowKeptAndNoticesGoToRefreshView)
{
    addCourses(30);
    std::unique_ptr<TCoursePages> view(CreateForm<TCoursePages>());
    view->Refresh();
    view->LocateId(117);
    // Changed behind the view's back, so the new name can appear only if Refresh reads the row
    // again.
    exec(QStringLiteral("update course_course set name='改名' where id=117;"));
    view->Refresh();
    EXPECT_EQ(view->CurrentId(), 117);
    EXPECT_EQ(view->MainData->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("改名"));
    // Overrides keeping the current row for one refresh, which also clears the flag. 101 is the
    // lowest id.
    view->GoToFirst = true;
    view->Refresh();
    EXPECT_EQ(view->CurrentId(), 101);
    EXPECT_FALSE(view->GoToFirst);

    // Only code 7 carries a parameter, which shows that the value arrives with its own code.
    for (int code : {99, 98, 2, 7})
        SendViewNotice(view.get(), code, code == 7 ? 4 : 0);
    EXPECT_EQ(view->Notices, (QList<std::pair<int, int>>{{99, 0}, {98, 0}, {2, 0}, {7, 4}}));
}

TEST_F(PagedList, DeletingTheLastPageShowsThePageBefore)
{
    addCourses(45);
    std::unique_ptr<TCoursePages> view(CreateForm<TCoursePages>());
    view->show();
    view->cbbPrePageNum->setCurrentText(QStringLiteral("20"));
    view->Navigate(Tfrmbasepview::NavLast);
    ASSERT_EQ(view->MainData->RecordCount(), 5);
    // Selecting alone marks nothing for deletion; the space key ticks the selected rows. The count
    // of 40 below shows that one key press ticked all five.
    view->MainGrid->selectAll();
    view->MainGrid->setFocus();
    QTest::keyClick(view->MainGrid, Qt::Key_Space);
    EXPECT_TRUE(view->DeleteChecked());
    EXPECT_EQ(count(QStringLiteral("course_course")), 40);
    // Page 3 is gone once 40 rows are left, so the view falls back to page 2 with rows 21 to 40.
    EXPECT_EQ(view->lblPageNumInfo->text(), QStringLiteral("(21-40) 共 40 条, 2 页"));
}

TEST(PagesToolsBarApi, EnableRule)
{
    QToolButton all, first, prior, next, last;
    QSpinBox edit;
    // The pager is given pointers, so the widgets are declared first and outlive it.
    TPagesToolsBarApi pager(&all, &first, &prior, &next, &last, &edit);
    struct Case {
        int pageCount, page;
        bool first, prior, next, last, edit;
    };
    // First and last need more than one page and stay enabled even when already there. Prior needs
    // a page above 1, next a page below the count, and the page box at least one page.
    const Case cases[] = {{0, 1, false, false, false, false, false},
                          {1, 1, false, false, false, false, true},
                          {3, 1, true, false, true, true, true},
                          {3, 2, true, true, true, true, true},
                          {3, 3, true, true, false, true, true}};
    for (const Case &c : cases) {
        pager.Page = c.page;
        pager.PageCount = c.pageCount;
        pager.UpdateButtons();
        EXPECT_EQ(first.isEnabled(), c.first) << c.pageCount << "/" << c.page;
        EXPECT_EQ(prior.isEnabled(), c.prior) << c.pageCount << "/" << c.page;
        EXPECT_EQ(next.isEnabled(), c.next) << c.pageCount << "/" << c.page;
        EXPECT_EQ(last.isEnabled(), c.last) << c.pageCount << "/" << c.page;
        EXPECT_EQ(edit.isEnabled(), c.edit) << c.pageCount << "/" << c.page;
        EXPECT_TRUE(all.isEnabled());
    }
}

TEST_F(PagedList, OpensModallyAndRunsActionsFromButtonAndPopupItem)
{
    addCourses(3);
    std::unique_ptr<TCoursePages> view(CreateForm<TCoursePages>());
    // Has to be set up before exec(), which blocks; the handler runs while the form is open, and
    // its reject() is what lets exec() return.
    AnswerNext<TCoursePages>([&](TCoursePages *w) {
        // Taken after opening, so a query built while the form came up does not count towards the
        // two expected here.
        const int builds = w->Builds;
        QTest::mouseClick(w->ToolBar->Button(QStringLiteral("asrefresh")), Qt::LeftButton);
        w->MainGridHelper->Menu()->Items().value(QStringLiteral("asrefresh"))->trigger();
        EXPECT_EQ(w->Builds, builds + 2);
        EXPECT_EQ(w->MainData->RecordCount(), 3);
        // A double click on a row reaches the view.
        const QModelIndex cell = w->MainGrid->model()->index(0, 2);
        // visualRect gives viewport coordinates, so the click goes to the viewport and not to the
        // grid itself.
        QTest::mouseDClick(w->MainGrid->viewport(), Qt::LeftButton, {},
                           w->MainGrid->visualRect(cell).center());
        EXPECT_EQ(w->DoubleClicks, 1);
        w->reject();
    });
    EXPECT_EQ(view->exec(), QDialog::Rejected);
}
