// The data grid driven as a user drives it, through its helper.
#include "GridFixture.h"

#include "core/gridmodel/MemTableModel.h"
#include "core/ui/Clipboard.h"
#include "core/xls/XLShelper.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/datagrid/GridCheckedRows.h"
#include "support/Screenshot.h"

#include <QHeaderView>
#include <QTest>

namespace
{

// Sends mouse and key events to a shown grid and checks what arrives in the table, the tick model,
// the clipboard, an exported sheet and the helper's callbacks. The shared set-up gives the helper
// its grid, declares four columns, attaches the table and then loads the layout, which builds the
// grid from those declarations. Two fixed columns come first, ticks at 0 and delete at 1, so code,
// name, hours and note sit at 2 to 5. Clicks move the table cursor, and the popup commands then
// work on the clicked cell. Tests on the plain fixture declare columns of their own.
class GridWidgetTest : public GridFixture
{
protected:
    // The grid is shown and given a moment of event handling at the end, because the click helpers
    // read cell and header positions from the laid-out widget.
    void SetUp() override
    {
        GridFixture::SetUp();
        grid.resize(640, 260);
        h.SetGrid(&grid);
        h.AddColumn(QStringLiteral("code"), QStringLiteral("编号"), 70, 1);
        // The bar splits a title into levels, so this column and hours share the band above them.
        // The trailing true declares the column editable, which the paste test needs; code is
        // declared without it.
        h.AddColumn(QStringLiteral("name"), QStringLiteral("课程|名称"), 100, 1, true);
        h.AddColumnEx(QStringLiteral("hours"), QStringLiteral("课程|课时"), 90, 1, 2, 3);
        h.AddColumn(QStringLiteral("note"), QStringLiteral("备注"), 120, 1);
        h.ModuleNo = QStringLiteral("asGridWidget");
        h.TitleSort = true;
        h.SetDataSet(&table);
        // Comes after the columns, options and table are set, since loading turns them into grid
        // columns. The argument is the row height.
        h.LoadLayout(24);
        grid.show();
        QTest::qWait(10);
    }
    // The point is in viewport coordinates, so it must be sent to grid.viewport(). The column has
    // to be visible, as a hidden cell has no rectangle to click. Positions shift when a column is
    // shown or hidden, so take the point anew for the click.
    QPoint cellCentre(int row, int column)
    {
        return grid.visualRect(grid.model()->index(row, column)).center();
    }
    // Clicks six pixels above the header's lower edge. With banded titles that is the row of the
    // columns' own captions; half-way down could hit the band shared by two columns.
    void clickTitle(int column)
    {
        QHeaderView *header = grid.horizontalHeader();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() - 6));
    }
    // Rows are counted from 0 here and from 1 in the table, hence the plus one. The table cursor
    // stays on the changed row, and Post is what completes the edit before a footer is read.
    void setHours(int row, double value)
    {
        table.SetRecNo(row + 1);
        table.Edit();
        table.FieldByName(QStringLiteral("hours"))->SetAsFloat(value);
        table.Post();
    }

    TDataGrid grid;
    TBaseDBGridEh h;
};

// The three values of a case fill the three rows, so the footer shows a + b + c, for example
// 1234567 + 0.5 + 0 gives 1,234,567.50. A sum of 1e-9 counts as zero and is blank, while 2e-8 is
// printed as 0.00, so blanking goes by the number and not by its formatted text.
TEST_F(GridWidgetTest, FooterSumIsFormattedAndANearZeroSumBlank)
{
    const int hours = h.FindColumn(QStringLiteral("hours"));
    EXPECT_EQ(grid.FooterText(hours), QStringLiteral("1,012.75"));
    struct Case {
        double a, b, c;
        const char *text;
    } const cases[] = {
        {1e-9, 0, 0, ""},    {0, 0, 0, ""},        {1234567, 0.5, 0, "1,234,567.50"},
        {-3, 1, 0, "-2.00"}, {2e-8, 0, 0, "0.00"},
    };
    for (const Case &c : cases) {
        setHours(0, c.a);
        setHours(1, c.b);
        setHours(2, c.c);
        EXPECT_EQ(grid.FooterText(hours), QLatin1String(c.text)) << c.a << " " << c.b;
    }
    EXPECT_EQ(grid.FooterText(h.FindColumn(QStringLiteral("name"))), QString()) << "no sum declared";
    QString seen;
    // The hook receives the finished text by reference. Appending instead of assigning would
    // expose a repeated call, as two calls would leave 5.005.00.
    h.OnGetFooterParams = [&](int, QString &text) { seen += text; };
    // Rows 1 and 2 still hold 0 from the last case, so the sum is 5.
    setHours(0, 5);
    EXPECT_EQ(grid.FooterText(hours), QStringLiteral("5.00"));
    EXPECT_EQ(seen, QStringLiteral("5.00"));
}

// Checks the title's tick mark from both sides: ticking rows one by one turns it on, and clicking
// it changes the rows.
TEST_F(GridWidgetTest, TitleCheckMarkFollowsTheTicks)
{
    int clicks = 0;
    h.OnCheckColumnClick = [&] { ++clicks; };
    EXPECT_FALSE(grid.TitleCheckMark());
    // A click in column 0 ticks that row and raises one OnCheckColumnClick, so three rows give
    // three calls.
    for (int r = 0; r < 3; ++r)
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(r, 0));
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(grid.Model()->CheckedCount(), 3);
    EXPECT_TRUE(grid.TitleCheckMark());
    // One unticked row of three is enough to clear the title's mark.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(1, 0));
    EXPECT_FALSE(grid.TitleCheckMark());
    // The title's box ticks every row, and again unticks them.
    clickTitle(0);
    EXPECT_TRUE(grid.TitleCheckMark());
    EXPECT_EQ(grid.Model()->CheckedCount(), 3);
    clickTitle(0);
    EXPECT_EQ(grid.Model()->CheckedCount(), 0);
    EXPECT_FALSE(grid.TitleCheckMark());
    // With a total given, all ticked means that many.
    h.CheckTotalOverride = true;
    h.CheckTotal = 5;
    h.LoadLayout(24);
    // Ticks the three rows of the table. Measured against the given total of 5 that is not all, so
    // the mark stays off.
    grid.Model()->SetAllChecked(true);
    EXPECT_FALSE(grid.TitleCheckMark());
}

TEST_F(GridWidgetTest, DoubleClickRaisesTheEventButNotOnTheLastColumnWhileTheDeleteColumnShows)
{
    int doubles = 0;
    h.OnCellDblClick = [&] { ++doubles; };
    const int note = h.FindColumn(QStringLiteral("note"));
    // The rule under test concerns the last column, so the test stops here if note is not the last
    // one.
    ASSERT_EQ(note, grid.Model()->columnCount() - 1);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {},
                       cellCentre(1, h.FindColumn(QStringLiteral("code"))));
    EXPECT_EQ(doubles, 1);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(1, note));
    EXPECT_EQ(doubles, 2);
    // From here a double click on the last column is swallowed and the count stays at 2, while
    // code still raises the event and brings it to 3.
    h.SetDeleteColumnVisible(true);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(1, note));
    EXPECT_EQ(doubles, 2);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {},
                       cellCentre(1, h.FindColumn(QStringLiteral("code"))));
    EXPECT_EQ(doubles, 3);
    // The delete cell reports its click, with the table on that row.
    int deletes = 0;
    h.OnDeleteClick = [&](int) { ++deletes; };
    // Column 1 is the delete column. Grid row 2 is record 3, which the table must already be on
    // when the click is reported.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(2, 1));
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(table.RecNo(), 3);
}

// The first click on a title sorts descending, so A03 comes to the top, and the second turns the
// order round to A01.
TEST_F(GridWidgetTest, TitleClickSortsDescendingThenAscending)
{
    const int code = h.FindColumn(QStringLiteral("code"));
    clickTitle(code);
    EXPECT_EQ(table.IndexFieldNames(), QStringLiteral("code DESC"));
    EXPECT_EQ(grid.model()->index(0, code).data().toString(), QStringLiteral("A03"));
    clickTitle(code);
    EXPECT_EQ(grid.model()->index(0, code).data().toString(), QStringLiteral("A01"));
    // A sort expression of the view replaces the field.
    h.SortFieldMap.insert(QStringLiteral("name"), QStringLiteral("id"));
    // The mapped id is sorted in place of name. The sort begins with DESC again because this title
    // was not the one sorted before.
    clickTitle(h.FindColumn(QStringLiteral("name")));
    EXPECT_EQ(table.IndexFieldNames(), QStringLiteral("id DESC"));
    // Takes effect without loading the layout again: the next title click leaves the order at id
    // DESC.
    h.TitleSort = false;
    clickTitle(code);
    EXPECT_EQ(table.IndexFieldNames(), QStringLiteral("id DESC"));
}

// Checks both directions: a click on grid row 2 moves the table to record 3, and First() on the
// table brings the grid back to row 0. Column 3 is an ordinary data column, so the click ticks
// nothing.
TEST_F(GridWidgetTest, CurrentRowAndTableCursorFollowEachOther)
{
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(2, 3));
    EXPECT_EQ(table.RecNo(), 3);
    table.First();
    EXPECT_EQ(grid.currentIndex().row(), 0);
}

TEST_F(GridWidgetTest, SpaceTicksTheSelectedRows)
{
    // The grid only signals that the space key was released; the ticking is done by the function
    // connected here, as a view would do it.
    QObject::connect(&grid, &TDataGrid::spaceReleased, &grid,
                     [this] { ToggleCheckedBySelection(&table, &grid); });
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(0, 3));
    // Shift extends the selection from the row clicked before, giving rows 0 and 1 and leaving row
    // 2 as the control.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, cellCentre(1, 3));
    ASSERT_EQ(grid.SelectedRows(), QList<int>({0, 1}));
    QTest::keyRelease(&grid, Qt::Key_Space);
    EXPECT_TRUE(grid.Model()->IsChecked(0));
    EXPECT_TRUE(grid.Model()->IsChecked(1));
    EXPECT_FALSE(grid.Model()->IsChecked(2));
    // The second release finds both selected rows ticked and unticks them, so the count returns to
    // 0.
    QTest::keyRelease(&grid, Qt::Key_Space);
    EXPECT_EQ(grid.Model()->CheckedCount(), 0);
}

TEST_F(GridWidgetTest, CopyAndPasteTheCellUnderTheMouse)
{
    const int name = h.FindColumn(QStringLiteral("name"));
    const int code = h.FindColumn(QStringLiteral("code"));
    // The click chooses the cell for the popup command and also puts the table on record 2, which
    // the FieldByName checks below read.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(1, name));
    h.PopupCommand(QStringLiteral("CopyCurText"));
    EXPECT_EQ(GetClipboardText(), QStringLiteral("数学"));
    // Outside edit mode, or into a column not declared editable, nothing is pasted.
    SetClipboardText(QStringLiteral("物理"));
    // name is editable but edit mode is off, so the text stays. The next paste has edit mode on
    // but goes to code, which is not editable. Only the third meets both conditions.
    h.PopupCommand(QStringLiteral("PasteCurText"));
    EXPECT_EQ(table.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("数学"));
    h.SetEditMode(true);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(1, code));
    h.PopupCommand(QStringLiteral("PasteCurText"));
    EXPECT_EQ(table.FieldByName(QStringLiteral("code"))->AsString(), QStringLiteral("A02"));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(1, name));
    // Written in lower case to show that command names are matched without regard to case.
    h.PopupCommand(QStringLiteral("pastecurtext"));
    EXPECT_EQ(table.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("物理"));
    // On the check column nothing is copied.
    SetClipboardText(QStringLiteral("x"));
    // The x put on the clipboard beforehand is a marker: finding it unchanged proves that the copy
    // command wrote nothing.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(0, 0));
    h.PopupCommand(QStringLiteral("CopyCurText"));
    EXPECT_EQ(GetClipboardText(), QStringLiteral("x"));
}

TEST_F(GridWidgetTest, CellParametersHookSeesTheDataColumns)
{
    QStringList fields;
    // The hook may change the parameters in place, and CellParams returns them as changed, so 甲
    // comes back as 改:甲. Field names are gathered without repeats because painting may ask for the
    // same cell again.
    h.OnGetCellParams = [&](TCellParams &p) {
        if (!fields.contains(p.fieldName))
            fields << p.fieldName;
        if (p.fieldName == QLatin1String("note"))
            p.text = QStringLiteral("改:") + p.text;
    };
    const TCellParams p = grid.CellParams(0, h.FindColumn(QStringLiteral("note")));
    EXPECT_EQ(p.text, QStringLiteral("改:甲"));
    grid.CellParams(0, 0);
    EXPECT_FALSE(fields.contains(QStringLiteral("checked"))) << "fixed columns are the grid's own";
    TCellParams zero;
    zero.text = QStringLiteral("0.00");
    // Called directly, outside a grid. It empties the text 0.00 in the parameters it is given.
    TBaseDBGridEh::BlankZeroText(nullptr, zero);
    EXPECT_EQ(zero.text, QString());
}

TEST_F(GridWidgetTest, ExportSelDataWritesTheSelectedRowsAndShownColumns)
{
    // note is the fourth data column, so hiding it must leave the fourth column of the sheet
    // empty.
    grid.setColumnHidden(h.FindColumn(QStringLiteral("note")), true);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(0, 3));
    // Control adds row 2 and leaves row 1 unselected. In the sheet, where row 1 holds the titles,
    // A01 must stand in row 2 and A03 directly below it in row 3, with no gap for A02.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(2, 3));
    // Set before the command, which writes to this path; the same file is then read back.
    h.ExportFileName = dir.filePath(QStringLiteral("选中.xlsx"));
    h.PopupCommand(QStringLiteral("ExportSelData"));
    TXLShelper xls;
    ASSERT_TRUE(xls.LoadFromFile(h.ExportFileName)) << xls.LastError().toStdString();
    xls.SelectSheet(1);
    EXPECT_EQ(xls.GetCellText(1, 1), QStringLiteral("编号"));
    // A banded title is exported as one text with its bar, not split over two rows.
    EXPECT_EQ(xls.GetCellText(1, 2), QStringLiteral("课程|名称"));
    EXPECT_EQ(xls.GetCellText(2, 1), QStringLiteral("A01"));
    EXPECT_EQ(xls.GetCellText(3, 1), QStringLiteral("A03"));
    EXPECT_EQ(xls.GetCellText(3, 3).toDouble(), 1000.25);
    EXPECT_EQ(xls.GetCellText(4, 1), QString()) << "two rows selected";
    EXPECT_EQ(xls.GetCellText(1, 4), QString()) << "the hidden column stays out";
}

// Handlers append to one list, so the final comparison checks which events came, in what order,
// and that no others did.
TEST_F(GridFixture, ButtonsAndLinksRaiseTheirEvents)
{
    TDataGrid grid;
    grid.resize(700, 220);
    TBaseDBGridEh h;
    h.SetGrid(&grid);
    // The last true gives code its edit button, and the last true of the next declaration gives
    // hours its drop-down button.
    h.AddColumn(QStringLiteral("code"), QStringLiteral("编号"), 90, 1, false, true);
    h.AddColumnEx(QStringLiteral("hours"), QStringLiteral("课时"), 90, 1, 1, 0, false, false, false, false,
                  true);
    h.AddColumn(QStringLiteral("name"), QStringLiteral("名称"), 90, 1);
    h.Definition(QStringLiteral("name"))->showlink = true;
    h.AddColumn(QStringLiteral("note"), QStringLiteral("备注"), 90, 1);
    h.Definition(QStringLiteral("note"))->showlink = true;
    // note is both a link and marked for double clicks. The click and the double click on it
    // further down together yield a single link:note and no double.
    h.Definition(QStringLiteral("note"))->isdoubleclick = true;
    h.AddColumn(QStringLiteral("id"), QStringLiteral("操作"), 90, 1);
    h.Definition(QStringLiteral("id"))->showcellbtn = true;
    h.Definition(QStringLiteral("id"))->btn_caption = QStringLiteral("查看");
    h.SetDataSet(&table);
    h.LoadLayout(24);
    grid.show();
    QTest::qWait(10);
    QStringList events;
    h.OnEditButtonClick = [&](QObject *) { events << QStringLiteral("edit:") + h.GetCurrentFieldName(); };
    h.OnDropDownClick = [&](QObject *) { events << QStringLiteral("drop"); };
    h.OnLinkClick = [&](int c) { events << QStringLiteral("link:") + grid.ColumnFieldName(c); };
    h.OnCellButtonClick = [&](const QString &f) { events << QStringLiteral("button:") + f; };
    h.OnCellDblClick = [&] { events << QStringLiteral("double"); };
    auto rect = [&](const QString &f) { return grid.visualRect(grid.model()->index(1, h.FindColumn(f))); };
    const QRect code = rect(QStringLiteral("code"));
    // Five pixels from the top left corner is clear of the button at the right edge, so this click
    // must add nothing to the list. The next one, four pixels from the right edge, hits the
    // button.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, code.topLeft() + QPoint(5, 5));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(code.right() - 4, code.center().y()));
    const QRect hours = rect(QStringLiteral("hours"));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(hours.right() - 4, hours.center().y()));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, rect(QStringLiteral("name")).center());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, rect(QStringLiteral("note")).center());
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, rect(QStringLiteral("note")).center());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, rect(QStringLiteral("id")).center());
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, rect(QStringLiteral("id")).center());
    EXPECT_EQ(events,
              QStringList({QStringLiteral("edit:code"), QStringLiteral("drop"), QStringLiteral("link:name"),
                           QStringLiteral("link:note"), QStringLiteral("button:id")}))
        << "a double click on a cell-button column is no cell double click";
    QTest::qWait(20);
    EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(&grid, QStringLiteral("grid_buttons_links"))));
}

TEST_F(GridFixture, AHelperWithoutDefinitionsShowsOnlyTheFixedColumns)
{
    TDataGrid grid;
    TBaseDBGridEh h;
    h.SetGrid(&grid);
    // Attaching the same grid a second time must not double the fixed columns; the count of 2
    // below depends on it.
    h.SetGrid(&grid);
    h.SetDataSet(&table);
    h.LoadLayout(24);
    ASSERT_EQ(grid.Model()->columnCount(), 2);
    EXPECT_EQ(grid.ColumnFieldName(0), QStringLiteral("checked"));
    EXPECT_EQ(grid.Model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("删"));
    // The tick column has a field name in the grid, yet the helper's search answers -1 for it.
    EXPECT_EQ(h.FindColumn(QStringLiteral("checked")), -1) << "fixed columns are not data columns";
}

// One record with a field of each tested type receives the clipboard texts in turn, through the
// same popup command a user would choose.
TEST_F(GridFixture, PastedTextsAreReadAsTheFieldsTypeReadsThem)
{
    TQMemTable t;
    t.AddField(QStringLiteral("n"), ftInteger);
    t.AddField(QStringLiteral("big"), ftLargeint);
    t.AddField(QStringLiteral("f"), ftFloat);
    t.AddField(QStringLiteral("s"), ftWideString);
    t.AddField(QStringLiteral("d"), ftDate);
    t.Open();
    t.AppendRecord({1, 2, 3.0, QStringLiteral("x"), QDate(2026, 1, 1)});
    TDataGrid grid;
    grid.resize(600, 200);
    TBaseDBGridEh h;
    h.SetGrid(&grid);
    // Here the last argument makes the columns editable, so a text that is refused is refused for
    // its field type.
    for (const char *f : {"n", "big", "f", "s", "d"})
        h.AddColumn(QLatin1String(f), QLatin1String(f), 80, 1, true);
    h.SetDataSet(&t);
    h.LoadLayout(24);
    h.SetEditMode(true);
    grid.show();
    // The integer field drops the thousands comma and cuts the fraction, so 1,234.9 becomes 1234.
    // Brackets mean negative. 99999999999 is beyond 32 bits and ends as 0, while the large integer
    // field holds it. Text loses its outer blanks, and a date field keeps its old value.
    struct Case {
        const char *field;
        const char *clip;
        const char *after;
    } const cases[] = {
        {"n", "1,234.9", "1234"},
        {"n", "(12)", "-12"},
        {"n", "abc", "0"},
        {"n", "99999999999", "0"},
        {"big", "99999999999", "99999999999"},
        {"f", "(1,000.5)", "-1000.5"},
        {"s", " 文本 ", "文本"},
        {"d", "2027-02-02", "2026-01-01"},
    };
    for (const Case &c : cases) {
        const QString field = QLatin1String(c.field);
        // Sets n back to 0 so that a case does not inherit the result of the one before, such as
        // -12 from (12).
        t.Edit();
        t.FieldByName(QStringLiteral("n"))->SetAsInteger(0);
        t.Post();
        const QRect r = grid.visualRect(grid.model()->index(0, h.FindColumn(field)));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, r.center());
        SetClipboardText(QString::fromUtf8(c.clip));
        h.PopupCommand(QStringLiteral("PasteCurText"));
        EXPECT_EQ(t.FieldByName(field)->AsString(), QString::fromUtf8(c.after)) << c.field << " " << c.clip;
        // Neither an accepted nor a refused paste may leave the record in edit state.
        EXPECT_EQ(t.State(), dsBrowse);
    }
}

TEST_F(GridWidgetTest, PictureWithGroupTitlesAndFooter)
{
    grid.Model()->SetChecked(1, true);
    h.SetDeleteColumnVisible(true);
    QTest::qWait(20);
    const QImage img = Screenshot::save(&grid, QStringLiteral("grid_group_titles_footer"));
    EXPECT_TRUE(Screenshot::notBlank(img));
    // One title level would fit the height of a row, so a taller header shows that the bands are
    // drawn.
    EXPECT_GT(grid.horizontalHeader()->height(), grid.RowHeight()) << "two title levels";
}

// A band wider than the view names itself in the part of it in view: its
// caption stands there, not at its centre far to the right.
TEST_F(GridFixture, ABandWiderThanTheViewShowsItsCaption)
{
    TDataGrid grid;
    TBaseDBGridEh h;
    grid.resize(640, 200);
    h.SetGrid(&grid);
    h.AddColumn(QStringLiteral("code"), QStringLiteral("编号"), 70, 1);
    // This title and the next agree in their first two levels, so both upper bands span 600 + 600
    // = 1200 pixels; only the third level differs.
    h.AddColumn(QStringLiteral("name"), QStringLiteral("星期一|上午|第1节"), 600, 1);
    h.AddColumn(QStringLiteral("note"), QStringLiteral("星期一|上午|第2节"), 600, 1);
    h.ModuleNo = QStringLiteral("asWideBands");
    h.SetDataSet(&table);
    h.LoadLayout(24);
    grid.show();
    QTest::qWait(10);
    QHeaderView *header = grid.horizontalHeader();
    const int levels = 3;
    ASSERT_GT(header->height(), grid.RowHeight() * 2);
    const int start = header->sectionViewportPosition(h.FindColumn(QStringLiteral("name")));
    // Half of 1200 added to the band's start is past the 640 pixel wide grid. A caption centred on
    // the whole band would be out of sight, so the test would prove nothing if this did not hold.
    ASSERT_GT(start + 1200 / 2, header->viewport()->width()) << "the band's centre lies beyond the view";
    // Ink in each band row, right of the first column and inside the view.
    const QImage shot = header->viewport()->grab().toImage();
    // Looks at the two shared levels and leaves out the lowest, which holds the columns' own
    // captions. Three pixels are cut off above and below to keep the dividing lines out: a header
    // 72 high would be searched from 3 to 21 and from 27 to 45.
    for (int level = 0; level < levels - 1; ++level) {
        const int top = header->height() * level / levels + 3;
        const int bottom = header->height() * (level + 1) / levels - 3;
        // Counts pixels with a grey value under 80, dark enough for text. Asking for more than 20
        // keeps a few stray dark pixels from passing as a caption.
        int ink = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = start + 3; x < shot.width() - 3; ++x)
                ink += qGray(shot.pixel(x, y)) < 80;
        EXPECT_GT(ink, 20) << "band row " << level;
    }
    Screenshot::save(&grid, QStringLiteral("grid_wide_bands"));
}

} // namespace
