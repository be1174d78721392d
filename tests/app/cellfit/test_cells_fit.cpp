// The timetable sheets a school works in every day, read on the most common
// school laptop screen (1366 × 768) after the demo school's automatic run:
// every cell shows each line of its text whole in its own font (a line it
// cannot show lies in its tooltip instead, never half), the part-of-day
// captions read whole, lesson markers keep out of the text, the totals
// break only between their items, and a week taller than its grid scrolls
// rather than cut.
#include "../DemoProgramTest.h"
#include "app/ProgramSetup.h"
#include "app/ProgramViews.h"
#include "core/AppPaths.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/lang/LangText.h"
#include "core/model/ModelTables.h"
#include "core/notice/Messages.h"
#include "core/service/DBControl.h"
#include "grids/base/CellLines.h"
#include "grids/base/WeekGridUI.h"
#include "grids/course/CourseGrid.h"
#include "grids/course/CourseGridUI.h"
#include "grids/kinds/SectionGrid.h"
#include "grids/schedule/ScheduleGrid.h"
#include "grids/schedule/ScheduleGridUI.h"
#include "reports/ReportService.h"
#include "rules/side/HandScheduleView.h"
#include "schooldata/calendar/SettingPlanTime.h"
#include "shell/StartupProject.h"
#include "shell/frmMain.h"
#include "shell/pages/QPages.h"
#include "shell/registry/ViewRegistry.h"
#include "shell/session/LoginDialog.h"
#include "shell/session/MenuCommands.h"
#include "shell/session/ProjectFiles.h"
#include "support/Screenshot.h"
#include "support/test_env.h"
#include "timetable/SheetBorderDelegate.h"
#include "timetable/TimetableQueryView.h"
#include "timetable/TimetableSheet.h"
#include "timetable/TimetableSheetView.h"
#include "timetable/frmAutoCourseSchedule.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace
{

const bool laptopScreen = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" CS_TESTS_DIR "/app/fit/fixtures/screen-1366x768.json");
    return true;
}();

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Message boxes a step shows by itself are closed.
struct Reader {
    QTimer closer;
    Reader()
    {
        SetMessageWindows({[](const QString &, const QString &, int) { return 1; },
                           [](const QString &, const QString &) {}});
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->accept();
        });
        closer.start(50);
    }
    ~Reader() { SetMessageWindows({}); }
};

QString plain(QString text)
{
    return text.remove(QLatin1Char('\r')).trimmed();
}

QString sizeText(const QSize &s)
{
    return QStringLiteral("%1×%2").arg(s.width()).arg(s.height());
}

// The lines all fit the room, each whole.
bool fits(const QStringList &lines, const QFont &font, const QSize &room)
{
    if (CellLines::Height(int(lines.size()), font) > room.height())
        return false;
    const QFontMetrics metrics(font);
    for (const QString &l : lines)
        if (metrics.horizontalAdvance(l) > room.width())
            return false;
    return true;
}

// Where the lines stand when drawn centred in the room.
QRect textBlock(const QStringList &lines, const QFont &font, const QRect &room)
{
    const QFontMetrics metrics(font);
    int width = 0;
    for (const QString &l : lines)
        width = qMax(width, metrics.horizontalAdvance(l));
    const int height = CellLines::Height(int(lines.size()), font);
    return QRect(room.left() + (room.width() - width) / 2, room.top() + (room.height() - height) / 2, width,
                 height);
}

// What is wrong with one week grid as shown: lesson cells whose text does
// not read whole or lies under a marker, part-of-day captions cut, other
// captions without even their first line, totals broken inside an item or
// shortened, a week taller than the grid that does not scroll. `cells`
// counts the lesson cells with text.
QStringList weekGridFaults(TWeekGridControl *grid, const TWeekGridUI &ui, int &cells)
{
    QStringList faults;
    const TWeekGridLayout &l = ui.Layout();
    const QFont font = grid->font();
    auto where = [](int c, int r, const QString &text) {
        return QStringLiteral("(%1,%2) \"%3\"")
            .arg(c)
            .arg(r)
            .arg(QString(text).replace(QLatin1Char('\n'), QLatin1Char('/')));
    };
    int height = 0;
    for (int r = 0; r < l.RowCount(); ++r) {
        if (l.RowHidden(r))
            continue;
        height += grid->rowHeight(r);
        for (int c = 0; c < l.ColCount(); ++c) {
            const TWeekGridRange range = l.MergedRange(c, r);
            if (l.ColHidden(c) || range.Left != c || range.Top != r)
                continue;
            const QString text = plain(grid->Cells(c, r));
            if (text.isEmpty())
                continue;
            const QRect rect = grid->CellRect(c, r);
            if (r == l.TotalRow() && c >= l.SummaryCol()) {
                QFont bold = font;
                bold.setBold(true);
                static const QRegularExpression spaces(QStringLiteral("\\s+"));
                const QStringList lines = CellLines::PackAtSpaces(text, bold, ui.SummaryRoom(rect).size());
                if (lines.join(QLatin1Char(' ')).split(spaces) != text.split(spaces))
                    faults << QStringLiteral("total %1 shows %2")
                                  .arg(where(c, r, text), lines.join(QLatin1Char('/')));
                continue;
            }
            if (c < l.FixedCols() || r < l.FixedRows()) {
                QFont f = font;
                f.setBold(r == 0);
                const QRect room = TWeekGridUI::CaptionRoom(rect);
                const QString shown = TWeekGridUI::FitCaption(text, QFontMetrics(f), room);
                const QStringList lines = CellLines::Wrap(shown, f, room.width());
                // The part of the day reads whole, the others at least begin.
                const bool partOfDay = c == 0 && r >= l.FixedRows() && l.WeekdaysAsColumns();
                if (partOfDay ? !fits(lines, f, room.size())
                              : CellLines::Shown(shown, f, room.size()).Lines.isEmpty())
                    faults
                        << QStringLiteral("caption %1 in %2").arg(where(c, r, shown), sizeText(room.size()));
                continue;
            }
            ++cells;
            const QRect room = ui.DataTextRoom(c, r, rect, text, font);
            const QStringList lines = CellLines::Wrap(text, font, room.width());
            if (!rect.contains(room) || !fits(lines, font, room.size()))
                faults << QStringLiteral("cell %1 needs %2 lines in %3")
                              .arg(where(c, r, text))
                              .arg(lines.size())
                              .arg(sizeText(room.size()));
            if (const int i = grid->FindImage(c, r);
                i >= 0 && grid->Image(i).BitmapWidth > 0 &&
                grid->GetImageRect(i).intersects(textBlock(lines, font, room)))
                faults << QStringLiteral("marker over %1").arg(where(c, r, text));
        }
    }
    // Never cut: what the grid cannot show it scrolls to.
    if (height > grid->viewport()->height() && grid->verticalScrollBar()->maximum() <= 0)
        faults << QStringLiteral("rows %1 px in %2 px without scrolling")
                      .arg(height)
                      .arg(grid->viewport()->height());
    return faults;
}

// The objects of a side's tree (class or teacher ids), in tree order.
QList<int> objectsOf(TTimetableSide *side)
{
    QList<int> ids;
    TQMemTable &rows = side->TreeRows();
    const int key = rows.FieldIndex(side->KeyField());
    for (int r = 0; key >= 0 && r < rows.RecordCount(); ++r)
        if (const int id = rows.RowValue(r, key).toInt(); id > 0 && !ids.contains(id))
            ids << id;
    return ids;
}

class CellsFit : public DemoProgramTest
{
protected:
    void SetUp() override
    {
        DemoProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        // The window the program opens on this screen.
        main->resize(1358, 732);
        QApplication::processEvents();
    }
    template <class T> T *open(int id)
    {
        QWidget *form = OpenViewPage(id);
        QTest::qWait(50);
        QApplication::processEvents();
        return qobject_cast<T *>(form);
    }
    void closePages()
    {
        main->Pages()->CloseAllButFirst();
        QApplication::processEvents();
    }
    void picture(QWidget *w, const QString &name)
    {
        EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(w, name))) << name.toStdString();
    }
    // 开始排课 on every class of the demo school.
    void scheduleEverything()
    {
        auto *run = open<Tfrmautocourseschedule>(100691);
        ASSERT_NE(run, nullptr);
        const QModelIndexList all = run->DBTree->model()->match(
            run->DBTree->model()->index(0, 0), Qt::DisplayRole, S("全部"), 1, Qt::MatchRecursive);
        ASSERT_FALSE(all.isEmpty());
        run->SetTicked(all.first().data(TMemTreeModel::KeyRole).toString(), true);
        QTest::mouseClick(run->btnStartSchedule, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 300000));
        closePages();
    }
    // Every object of the side in turn (at most `most`), its grid checked.
    void checkSide(TTimetableSide *side, const QString &view, int most, int &cells, QStringList &faults)
    {
        ASSERT_NE(side, nullptr) << view.toStdString();
        int seen = 0;
        for (int id : objectsOf(side)) {
            if (seen++ >= most)
                break;
            ASSERT_TRUE(side->SelectObject(id)) << id;
            side->LoadLessons();
            QApplication::processEvents();
            for (const QString &f : weekGridFaults(side->Grid, side->Grid->GetGridUI(), cells))
                faults << QStringLiteral("%1 %2 %3: %4")
                              .arg(view, side->IsClassSide() ? S("班级") : S("教师"), side->ObjectName(), f);
        }
    }
};

} // namespace

TEST_F(CellsFit, EverySheetReadsWholeOnALaptopScreen)
{
    Reader reader;
    scheduleEverything();
    ASSERT_FALSE(HasFatalFailure());
    QStringList faults;

    // The hand-scheduling views: both sides of the two-sheet views, every
    // class and teacher of the adjustment view, the class side of the
    // temporary swap.
    const struct {
        int id;
        const char *picture;
        int most;
    } views[] = {{101101, "cellfit_1358_101101_class_teacher_adjust", 1000},
                 {100601, "cellfit_1358_100601_class_teacher_fixed", 3},
                 {101161, "cellfit_1358_101161_temporary_swap", 1000}};
    for (const auto &v : views) {
        auto *view = open<THandScheduleView>(v.id);
        ASSERT_NE(view, nullptr) << v.id;
        int cells = 0;
        const QString name = QString::number(v.id);
        if (view->ClassSide)
            checkSide(view->ClassSide, name, v.most, cells, faults);
        if (view->TeacherSide)
            checkSide(view->TeacherSide, name, v.most, cells, faults);
        // The demo's timetable fills the views that show it.
        if (v.id != 100601) {
            EXPECT_GT(cells, 100) << v.id;
        }
        if (view->ClassSide) {
            view->ClassSide->SelectObject(objectsOf(view->ClassSide).value(0));
            view->ClassSide->LoadLessons();
        }
        QApplication::processEvents();
        picture(main.get(), QString::fromLatin1(v.picture));
        closePages();
    }

    // The place timetable: each cell whole.
    auto *query = open<Tfrmplaceschedulequery>(101143);
    ASSERT_NE(query, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return query->isVisible(); }, 10000));
    QModelIndex place = query->DBTree->model()->index(0, 0);
    while (query->DBTree->model()->rowCount(place) > 0)
        place = query->DBTree->model()->index(0, 0, place);
    ASSERT_TRUE(place.isValid());
    query->DBTree->setCurrentIndex(place);
    QTest::mouseClick(query->btnquery, Qt::LeftButton);
    QApplication::processEvents();
    TTimetableSheetView *sheet = query->FGrid;
    const TTimetableSheet &s = *query->Sheet;
    int lastShown = -1, sheetCells = 0;
    for (int r = 0; r < s.RowCount(); ++r)
        for (int c = 0; c < s.ColCount(); ++c) {
            const TSheetRange *m = s.MergeAt(r, c);
            if (m && (m->Row1 != r || m->Col1 != c))
                continue;
            const QModelIndex index = sheet->model()->index(r, c);
            const QString text = plain(index.data(Qt::DisplayRole).toString());
            if (text.isEmpty())
                continue;
            if (r < s.BlockRows() || s.BlockRows() <= 0)
                lastShown = qMax(lastShown, r);
            ++sheetCells;
            const QFont font = index.data(Qt::FontRole).value<QFont>();
            const QRect room = TSheetBorderDelegate::TextRoom(sheet->visualRect(index));
            const int align = index.data(Qt::TextAlignmentRole).toInt();
            const QRect needed = QFontMetrics(font).boundingRect(QRect(0, 0, room.width(), 100000),
                                                                 align | Qt::TextWordWrap, text);
            if (needed.height() > room.height() || needed.width() > room.width())
                faults << QStringLiteral("101143 (%1,%2) \"%3\" needs %4 in %5")
                              .arg(c)
                              .arg(r)
                              .arg(text)
                              .arg(sizeText(needed.size()), sizeText(room.size()));
        }
    EXPECT_GT(sheetCells, 20);
    ASSERT_GE(lastShown, 0);
    // The week shows whole or, where its readable rows do not fit, scrolls
    // to its last period (each row above keeps its lines, checked above).
    const QRect last = sheet->visualRect(sheet->model()->index(lastShown, 2));
    if (!sheet->viewport()->rect().contains(last)) {
        EXPECT_GT(sheet->verticalScrollBar()->maximum(), 0);
        std::printf("101143: the last period ends at %d in a sheet of %d, scrolled to\n", last.bottom(),
                    sheet->viewport()->height());
    }
    picture(main.get(), QStringLiteral("cellfit_1358_101143_place_query"));
    closePages();

    // 学校基本设置: the school's week grid with its part-of-day captions.
    int settingsCells = 0;
    bool opened = false;
    whenModal<TfrmSetttingPlanTime>([&](TfrmSetttingPlanTime *d) {
        opened = true;
        QApplication::processEvents();
        TSectionGrid *grid = d->SectionGrid;
        for (const QString &f : weekGridFaults(grid, grid->GetGridUI(), settingsCells))
            faults << S("学校基本设置 ") + f;
        picture(d, QStringLiteral("cellfit_1366_school_settings"));
        d->reject();
    });
    ShowClassModal("TfrmSetttingPlanTime", false);
    QApplication::processEvents();
    EXPECT_TRUE(opened);

    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n"
                                  << faults.mid(0, 60).join(QLatin1Char('\n')).toStdString();
}
