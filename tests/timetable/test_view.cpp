// The sheet on screen: spans, sizes, a click that highlights, a picture.
#include "TimetableFixture.h"

#include "core/data/QMemTable.h"
#include "support/Screenshot.h"
#include "timetable/TimetableGrid.h"
#include "timetable/TimetableSheet.h"
#include "timetable/TimetableSheetModel.h"
#include "timetable/TimetableSheetView.h"

#include <QHeaderView>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

using TimetableSheetViewTest = TimetableFixture;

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
