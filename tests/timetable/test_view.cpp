// The sheet on screen: spans, sizes, a click that highlights, a picture.
#include "TimetableFixture.h"

#include "core/data/QMemTable.h"
#include "support/Screenshot.h"
#include "timetable/TimetableGrid.h"
#include "timetable/TimetableSheet.h"
#include "timetable/TimetableSheetModel.h"
#include "timetable/TimetableSheetView.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

class TimetableSheetViewTest : public TimetableFixture
{
protected:
    // The class sheets with course and teacher in the lessons.
    bool buildClassSheets(TTimetableSheet &sheet, TQMemTable &cellData)
    {
        TQMemTable weekdays, periods;
        TTimetableGridOptions o;
        o.KeyField = QStringLiteral("class_id");
        o.Show.Course = o.Show.Teacher = true;
        return BuildTimetableGrid(sheet, *api, weekdays, periods, cellData, o);
    }
};

TEST_F(TimetableSheetViewTest, ShowsSheetAndHighlightsOnClick)
{
    TTimetableSheet sheet;
    TQMemTable weekdays, periods, cellData;
    TTimetableSheetView view(&sheet);
    QSignalSpy resets(view.SheetModel(), &QAbstractItemModel::modelReset);
    TTimetableGridOptions o;
    o.KeyField = QStringLiteral("class_id");
    o.Show.Course = o.Show.Teacher = true;
    ASSERT_TRUE(BuildTimetableGrid(sheet, *api, weekdays, periods, cellData, o));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_FALSE(view.showGrid());
    EXPECT_TRUE(view.horizontalHeader()->isHidden());
    EXPECT_EQ(view.columnSpan(1, 1), 7);
    EXPECT_EQ(view.rowSpan(6, 1), 4);
    EXPECT_EQ(view.rowHeight(1), 54);
    EXPECT_EQ(view.columnWidth(2), 128);
    const QModelIndex cell = view.model()->index(6, 3);
    EXPECT_EQ(cell.data().toString(), QStringLiteral("语文\n张老师"));
    EXPECT_EQ(cell.data(TTimetableSheetModel::BordersRole).toInt(), 15);

    view.resize(900, 700);
    view.show();
    QObject::connect(&view, &TTimetableSheetView::sheetCellClicked,
                     [&](int, int) { HighlightLessonCells(sheet, cellData); });
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(cell).center());
    EXPECT_EQ(sheet.CurrentRow(), 6);
    EXPECT_EQ(sheet.CurrentCol(), 3);
    EXPECT_EQ(view.model()->index(10, 5).data(Qt::BackgroundRole).value<QColor>(), QColor(0x00, 0x80, 0x00));
    EXPECT_EQ(resets.count(), 1); // a highlight only repaints
    const QImage img = Screenshot::save(&view, QStringLiteral("timetable_sheet"));
    EXPECT_TRUE(Screenshot::notBlank(img));
}

// Shown, the rows shrink so that a block fits the view's height, never below
// the lines of a lesson cell; a view too low for that scrolls. The sheet's
// own heights stay for print and export.
TEST_F(TimetableSheetViewTest, RowsShrinkToTheHeightButStayReadable)
{
    TTimetableSheet sheet;
    TQMemTable weekdays, periods, cellData;
    TTimetableSheetView view(&sheet);
    TTimetableGridOptions o;
    o.KeyField = QStringLiteral("class_id");
    o.Show.Course = o.Show.Teacher = o.Show.Place = true;
    ASSERT_TRUE(BuildTimetableGrid(sheet, *api, weekdays, periods, cellData, o));
    const int lastPeriod = 4 + periods.RecordCount();
    const int lastDay = 2 + weekdays.RecordCount();
    const int lessonRow = 6;
    ASSERT_EQ(sheet.Text(lessonRow, 3).count(QStringLiteral("\r\n")), 1); // course and teacher, no place
    EXPECT_EQ(view.rowHeight(lessonRow), 72);                             // not shown: the sheet's heights

    auto lastShown = [&] {
        return view.viewport()->rect().contains(view.visualRect(view.model()->index(lastPeriod, lastDay)));
    };
    const QFont font = view.model()->index(lessonRow, 3).data(Qt::FontRole).value<QFont>();
    const int threeLines = 3 * QFontMetrics(font).lineSpacing();
    view.resize(1000, 560);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_TRUE(lastShown());
    EXPECT_LT(view.rowHeight(lessonRow), 72);
    EXPECT_GE(view.rowHeight(lessonRow), threeLines);
    EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(&view, QStringLiteral("timetable_sheet_fitted"))));

    view.resize(1000, 300);
    QApplication::processEvents();
    for (int r = 5; r <= lastPeriod; ++r) {
        if (view.columnSpan(r, 3) == 1) { // lesson rows; a break spans the week
            EXPECT_GE(view.rowHeight(r), threeLines) << r;
        }
    }
    EXPECT_FALSE(lastShown());
    EXPECT_GT(view.verticalScrollBar()->maximum(), 0);

    view.resize(1000, 900);
    QApplication::processEvents();
    EXPECT_EQ(view.rowHeight(lessonRow), 72); // room enough: never taller than the sheet's
    EXPECT_EQ(sheet.RowHeight(lessonRow), 72);
}

// A sheet built again while its page is hidden (a notice from another view)
// fits the view's height again when the page comes back at the same size.
TEST_F(TimetableSheetViewTest, ASheetRebuiltWhileHiddenFitsWhenShownAgain)
{
    TTimetableSheet sheet;
    TQMemTable weekdays, periods, cellData;
    TTimetableSheetView view(&sheet);
    TTimetableGridOptions o;
    o.KeyField = QStringLiteral("class_id");
    o.Show.Course = o.Show.Teacher = true;
    ASSERT_TRUE(BuildTimetableGrid(sheet, *api, weekdays, periods, cellData, o));
    const int lessonRow = 6;
    view.resize(1000, 560);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const int fitted = view.rowHeight(lessonRow);
    ASSERT_LT(fitted, 72);

    view.hide();
    ASSERT_TRUE(BuildTimetableGrid(sheet, *api, weekdays, periods, cellData, o));
    EXPECT_EQ(view.rowHeight(lessonRow), 72); // hidden: the sheet's own heights
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(view.rowHeight(lessonRow), fitted);
    EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(&view, QStringLiteral("timetable_sheet_shown_again"))));
}

// A sheet of many timetables: shown, only the rows in view and the first
// block are measured, the lower edge of the view falls between two rows at
// any height, and rows scrolled into view are measured as they come.
TEST_F(TimetableSheetViewTest, OnlyTheRowsInViewAreMeasuredAndNoneIsCutAtTheLowerEdge)
{
    QString classes;
    for (int k = 3; k <= 24; ++k)
        classes += QStringLiteral(",(%1,'%2班','初一(%2)班',1001,%2)").arg(2000 + k).arg(k);
    exec(QStringLiteral("insert into school_class(id,name,complete_name,grade_id,sequence) values") +
         classes.mid(1));
    TTimetableSheet sheet;
    TQMemTable cellData;
    TTimetableSheetView view(&sheet);
    ASSERT_TRUE(buildClassSheets(sheet, cellData));
    ASSERT_EQ(sheet.RowCount(), 24 * 16);
    const QFont font = view.model()->index(6, 3).data(Qt::FontRole).value<QFont>();
    const int twoLines = 2 * QFontMetrics(font).lineSpacing();
    auto edgeBetweenRows = [&] {
        const int h = view.viewport()->height();
        const int last = view.rowAt(h - 1);
        return last >= 0 && view.rowViewportPosition(last) + view.rowHeight(last) == h;
    };
    auto shownReadable = [&] {
        QStringList low;
        for (int r = view.rowAt(0); r >= 0 && r <= view.rowAt(view.viewport()->height() - 1); ++r)
            if (sheet.Cell(r, 3).Lines == 2 && view.columnSpan(r, 3) == 1 && view.rowHeight(r) < twoLines)
                low << QString::number(r);
        return low.join(QLatin1Char(' ')).toStdString();
    };
    view.resize(1000, 560);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_LT(view.MeasuredRows(), 3 * 16) << "of " << sheet.RowCount();
    EXPECT_TRUE(edgeBetweenRows());
    EXPECT_EQ(shownReadable(), "");
    EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(&view, QStringLiteral("timetable_sheet_many"))));

    for (int height : {300, 455, 700}) {
        view.resize(1000, height);
        QApplication::processEvents();
        EXPECT_TRUE(edgeBetweenRows()) << height;
        EXPECT_EQ(shownReadable(), "") << height;
    }
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_GE(view.rowAt(view.viewport()->height() - 1), sheet.RowCount() - 12);
    EXPECT_EQ(shownReadable(), "");
    EXPECT_LT(view.MeasuredRows(), 6 * 16);
}
