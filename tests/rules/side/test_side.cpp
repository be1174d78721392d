// A side of the hand-scheduling views driven on its own: tree, list, grid,
// and two sides following each other over one working timetable.
#include "HandSchool.h"

#include "controls/grid/DataGrid.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTableModel.h"
#include "core/remote/RemoteApi.h"
#include "grids/schedule/ScheduleCellData.h"
#include "grids/schedule/ScheduleCore.h"
#include "grids/schedule/ScheduleGrid.h"
#include "rules/side/TimetableSide.h"

#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/datagrid/BaseMenu.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTreeView>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

class SideTest : public HandSchool
{
protected:
    void TearDown() override
    {
        follow.reset();
        host.reset();
        core.reset();
        api.reset();
        HandSchool::TearDown();
    }
    // One or two sides in a shown host, loaded.
    void build(int mode, bool classSide, bool teacherSide, const QString &layoutKey = QString())
    {
        follow.reset();
        host.reset();
        cls = teacher = nullptr;
        api = std::make_unique<TRemoteApi>();
        core = std::make_unique<TScheduleCore>();
        host = std::make_unique<QWidget>();
        auto *layout = new QHBoxLayout(host.get());
        auto make = [&](int kind) {
            TSideLook look;
            look.Kind = kind;
            look.Mode = mode;
            // The pre-scheduling views' declared widths.
            look.ColumnWidths = {29, 43, 29, 34, 29};
            look.LayoutKey = layoutKey;
            auto *side = new TTimetableSide(look, *core, *api, host.get());
            layout->addWidget(side);
            return side;
        };
        if (classSide)
            cls = make(ScheduleObject::Class);
        if (teacherSide)
            teacher = make(ScheduleObject::Teacher);
        host->resize(1300, 700);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        (cls ? cls : teacher)->ReloadCore();
        if (cls)
            cls->Reload(false);
        if (teacher)
            teacher->Reload(false);
        if (cls && teacher) {
            follow = std::make_unique<TSideFollow>(*cls, *teacher);
            follow->TeacherFollowsClass();
        }
    }
    // Display texts of the list's current row: 早读, 正课, 晚修.
    QStringList hourTexts(TTimetableSide *side)
    {
        TMemTableModel *m = side->LessonList->Model();
        const int row = side->Lessons().RecNo() - 1;
        QStringList out;
        for (const char *f :
             {"morning_weekly_class_hours", "weekly_class_hours", "evening_weekly_class_hours"})
            out << m->DisplayText(row, m->ColumnOfField(QString::fromLatin1(f)));
        return out;
    }
    // A user's choice of a list row.
    void chooseRow(TTimetableSide *side, int lesson)
    {
        TQMemTable &t = side->Lessons();
        const int f = t.FieldIndex(QStringLiteral("class_hours_id"));
        for (int r = 0; r < t.RecordCount(); ++r)
            if (t.RowValue(r, f).toInt() == lesson) {
                side->LessonList->selectRow(r);
                return;
            }
        ADD_FAILURE() << "no row of lesson " << lesson;
    }
    // A user's click on a tree node by its caption.
    void chooseNode(TTimetableSide *side, const QString &caption)
    {
        const QModelIndexList hits = side->Tree->model()->match(
            side->Tree->model()->index(0, 0), Qt::DisplayRole, caption, 1, Qt::MatchRecursive);
        ASSERT_FALSE(hits.isEmpty()) << caption.toStdString();
        side->Tree->setCurrentIndex(hits.first());
    }

    std::unique_ptr<TRemoteApi> api;
    std::unique_ptr<TScheduleCore> core;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<TSideFollow> follow;
    TTimetableSide *cls = nullptr;
    TTimetableSide *teacher = nullptr;
};

} // namespace

TEST_F(SideTest, HoursStillToPlaceShowWholeNumbersAndNothingForZero)
{
    schedule();
    // Fixed lessons only: nothing fixed yet, every hour is still to place.
    build(ScheduleMode::Fixed, true, false);
    EXPECT_EQ(cls->ObjectId(), 2001);
    EXPECT_EQ(cls->Lessons().RecordCount(), 6);
    EXPECT_EQ(hourTexts(cls), (QStringList{QString(), S("5"), QString()}));
    // The timetable: every hour is placed, the cells stay empty.
    build(ScheduleMode::Scheduled, true, false);
    EXPECT_EQ(hourTexts(cls), (QStringList{QString(), QString(), QString()}));
    EXPECT_EQ(cls->Grid->StatusText().contains(S("待排")), false);
}

TEST_F(SideTest, TheLessonListFitsNamesKeepsAWidenedColumnAndCopiesACell)
{
    const QString key = QStringLiteral("aspreclasshoursline");
    schedule();
    build(ScheduleMode::Fixed, true, false, key);
    TDataGrid *list = cls->LessonList;
    TMemTableModel *m = list->Model();
    const int course = m->ColumnOfField(QStringLiteral("course_all_name"));
    const int teacher = m->ColumnOfField(QStringLiteral("teacher_all_name"));
    ASSERT_GE(course, 0);
    ASSERT_GT(cls->Lessons().RecordCount(), 0);
    // Every course and teacher name reads whole at the declared widths.
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c : {course, teacher}) {
            const QString text = m->DisplayText(r, c);
            EXPECT_GE(list->columnWidth(c), list->fontMetrics().horizontalAdvance(text) + 4)
                << text.toStdString();
        }
    // The list keeps one layout row per column under its key.
    TSqlRows rows;
    QString msg;
    const QString widthOf =
        QStringLiteral("select width from gridset where moduleno='%1' and field_name='course_all_name'")
            .arg(key);
    ASSERT_TRUE(dc->PublicConnection()->QueryRows(widthOf, rows, &msg)) << msg.toStdString();
    ASSERT_EQ(rows.Rows.size(), 1);

    // "复制当前内容" copies the cell under the pointer.
    QAction *copy = nullptr;
    for (QAction *a : cls->LessonListHelper()->Menu()->PopupMenu()->actions())
        if (a->text() == S("复制当前内容"))
            copy = a;
    ASSERT_NE(copy, nullptr);
    const QModelIndex first = m->index(0, course);
    emit list->customContextMenuRequested(list->visualRect(first).center());
    cls->LessonListHelper()->Menu()->PopupMenu()->hide();
    QGuiApplication::clipboard()->clear();
    copy->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), m->DisplayText(0, course));

    // A column the user widens comes back at that width on the next open.
    list->horizontalHeader()->resizeSection(course, 171);
    host.reset();
    rows = {};
    ASSERT_TRUE(dc->PublicConnection()->QueryRows(widthOf, rows, &msg)) << msg.toStdString();
    ASSERT_EQ(rows.Rows.size(), 1);
    EXPECT_EQ(rows.Rows.first().value(0).toInt(), 171);
    // Only that width is kept: the teacher column's stored width is still
    // the declared one, so a longer name tomorrow reads whole again.
    const QString teacherWidthOf =
        QStringLiteral("select width from gridset where moduleno='%1' and field_name='teacher_all_name'")
            .arg(key);
    rows = {};
    ASSERT_TRUE(dc->PublicConnection()->QueryRows(teacherWidthOf, rows, &msg)) << msg.toStdString();
    ASSERT_EQ(rows.Rows.size(), 1);
    EXPECT_EQ(rows.Rows.first().value(0).toInt(), 43);
    exec(S("update course_class_hours set teacher_all_name='欧阳修远,诸葛明亮' where id=5001;"));
    build(ScheduleMode::Fixed, true, false, key);
    EXPECT_EQ(cls->LessonList->columnWidth(course), 171);
    const int longName = cls->LessonList->fontMetrics().horizontalAdvance(S("欧阳修远,诸葛明亮"));
    EXPECT_GE(cls->LessonList->columnWidth(teacher), longName + 4);
    // Without a key nothing is kept.
    build(ScheduleMode::Fixed, true, false);
    EXPECT_NE(cls->LessonList->columnWidth(course), 171);
}

TEST_F(SideTest, AReloadKeepsTheObjectAndTheLessonOnBothKinds)
{
    schedule();
    build(ScheduleMode::Scheduled, true, true);
    struct Case {
        TTimetableSide *side;
        const char *node;
        int object;
        int lesson;
    } cases[] = {{cls, "2班", 2002, 5009}, {teacher, "教师4", 3004, 5010}};
    for (const Case &c : cases) {
        chooseNode(c.side, S(c.node));
        ASSERT_EQ(c.side->ObjectId(), c.object);
        chooseRow(c.side, c.lesson);
        ASSERT_EQ(c.side->CurrentLesson(), c.lesson);
        c.side->Reload(true);
        EXPECT_EQ(c.side->ObjectId(), c.object) << c.node;
        EXPECT_EQ(c.side->CurrentLesson(), c.lesson) << c.node;
        EXPECT_EQ(c.side->Grid->ObjectId, c.object);
    }
}

TEST_F(SideTest, AGroupNodeLoadsNoLessonsAndKeepsTheGrid)
{
    schedule();
    build(ScheduleMode::Scheduled, true, false);
    const int lessons = cls->Lessons().RecordCount();
    chooseNode(cls, S("初一"));
    EXPECT_EQ(cls->ObjectId(), 0);
    EXPECT_EQ(cls->Lessons().RecordCount(), lessons);
    EXPECT_EQ(cls->Grid->ObjectId, 2001);
}

TEST_F(SideTest, TheLocatorMovesToTheFirstNameHoldingTheText)
{
    schedule();
    build(ScheduleMode::Scheduled, true, false);
    EXPECT_FALSE(cls->LocateText(S(" \t ")));
    EXPECT_FALSE(cls->LocateText(S("9班")));
    EXPECT_EQ(cls->ObjectId(), 2001);
    cls->Locator->setText(S("  2班\t"));
    QTest::keyClick(cls->Locator, Qt::Key_Return);
    EXPECT_EQ(cls->ObjectId(), 2002);
    EXPECT_EQ(cls->Lessons().FieldByName(QStringLiteral("class_id"))->AsInteger(), 2002);
    EXPECT_EQ(cls->Grid->ObjectId, 2002);
}

TEST_F(SideTest, AClickOnAnotherLessonsCellMovesTheList)
{
    schedule();
    build(ScheduleMode::Scheduled, true, false);
    chooseRow(cls, 5001);
    // A cell of lesson 5003.
    int col = -1, row = -1;
    for (int c = 1; c < cls->Grid->ColCount() && col < 0; ++c)
        for (int r = 1; r < cls->Grid->RowCount() && col < 0; ++r) {
            cls->Grid->SetCurrentCell(c, r);
            int lesson = 0;
            if (cls->Grid->GetCurrentClassHoursId(lesson) && lesson == 5003)
                col = c, row = r;
        }
    ASSERT_GE(col, 0);
    cls->Grid->SetCurrentCell(1, 1);
    QTest::mouseClick(cls->Grid->viewport(), Qt::LeftButton, {}, cls->Grid->CellRect(col, row).center());
    EXPECT_EQ(cls->CurrentLesson(), 5003);
}

TEST_F(SideTest, TheSidesFollowEachOtherAndACoTeacherStays)
{
    schedule();
    build(ScheduleMode::Scheduled, true, true);
    // 5001 is taught by 教师1 and 教师5: the first the rule store lists.
    chooseRow(cls, 5002);
    EXPECT_EQ(teacher->ObjectId(), 3002);
    EXPECT_EQ(teacher->CurrentLesson(), 5002);
    chooseRow(cls, 5001);
    EXPECT_EQ(teacher->ObjectId(), 3001);
    EXPECT_EQ(teacher->CurrentLesson(), 5001);
    // 教师5 chosen in the tree: the class side follows to 5001's or 5005's class,
    // and choosing 5001 on the class side keeps 教师5, who teaches it too.
    chooseNode(teacher, S("教师5"));
    EXPECT_EQ(teacher->ObjectId(), 3005);
    EXPECT_EQ(cls->ObjectId(), 2001);
    chooseRow(cls, 5005);
    chooseRow(cls, 5001);
    EXPECT_EQ(teacher->ObjectId(), 3005);
    EXPECT_EQ(teacher->CurrentLesson(), 5001);
    // A teacher's lesson in another class brings that class up.
    chooseNode(teacher, S("教师2"));
    chooseRow(teacher, 5008);
    EXPECT_EQ(cls->ObjectId(), 2002);
    EXPECT_EQ(cls->CurrentLesson(), 5008);
}
