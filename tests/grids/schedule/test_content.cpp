// Loads, candidate marks and the status line of the timetable grid.
#include "ScheduleGridFixture.h"

#include "engine/rules/ClassManager.h"
#include "engine/rules/RuleKinds.h"
#include "engine/timetable/Individual.h"
#include "grids/schedule/ScheduleCore.h"
#include "grids/schedule/ScheduleGridContent.h"
#include "grids/schedule/ScheduleGridUI.h"
#include "shell/images/ShellImages.h"
#include "support/Screenshot.h"

#include <QFile>
#include <QLabel>
#include <QPainter>

using ScheduleGridContent = ScheduleGridFixture;

TEST(ScheduleStatus, EveryPictureKindIsCarried)
{
    QPixmap strip(9 * 52, 52);
    strip.fill(Qt::white);
    QPainter painter(&strip);
    for (int kind = SchedulePicture::Empty; kind <= SchedulePicture::Fixed; ++kind) {
        const QString name = SchedulePicture::Name(kind);
        ASSERT_FALSE(GlyphPath(name).isEmpty()) << qPrintable(name);
        EXPECT_TRUE(QFile::exists(GlyphPath(name))) << qPrintable(name);
        const QPixmap glyph = ShellPixmap(name, QSize(48, 48));
        EXPECT_TRUE(Screenshot::notBlank(glyph.toImage())) << qPrintable(name);
        painter.drawPixmap(kind * 52 + 2, 2, glyph);
    }
    painter.end();
    QLabel label;
    label.setPixmap(strip);
    label.resize(strip.size());
    EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(&label, QStringLiteral("grids_schedule_pictures"))));
}

TEST(ScheduleStatus, KindsAndTexts)
{
    struct Case {
        bool teacher;
        int a, b, c; // class: total, usable, placed; teacher: total, placed, occupied
        int kind;
        const char *text;
    };
    const Case cases[] = {
        {false, 30, 30, 30, SchedulePicture::Pass, "        总课时：30  总可用排课位：30  已排：30 "},
        {false, 30, 30, 12, SchedulePicture::PartAssign,
         "        总课时：30  总可用排课位：30  已排：12  待排：18 "},
        {false, 30, 28, 28, SchedulePicture::Exception,
         "        总课时：30  总可用排课位：28  已排：28  待排：2 "},
        {false, 0, 0, 0, SchedulePicture::Pass, "       "},
        // Spare cells are no warning: every lesson placed passes.
        {false, 30, 35, 30, SchedulePicture::Pass, "        总课时：30  总可用排课位：35  已排：30 "},
        {false, 30, 35, 20, SchedulePicture::PartAssign,
         "        总课时：30  总可用排课位：35  已排：20  待排：10 "},
        {true, 10, 10, 10, SchedulePicture::Pass, "        总课时：10  已排：10  占用排课位：10 "},
        {true, 10, 4, 3, SchedulePicture::PartAssign, "        总课时：10  已排：4  待排：6  占用排课位：3 "},
        // Nothing placed yet is hours left, as on the class side, not a fault.
        {true, 10, 0, 0, SchedulePicture::PartAssign, "        总课时：10  待排：10 "},
        // More placed than planned leaves nothing to place.
        {true, 10, 12, 12, SchedulePicture::Pass, "        总课时：10  已排：12  占用排课位：12 "},
        {true, 0, 0, 0, SchedulePicture::Empty, "       "},
    };
    for (const Case &c : cases) {
        const TScheduleStatus s = c.teacher ? TeacherStatus(c.a, c.b, c.c) : ClassStatus(c.a, c.b, c.c);
        EXPECT_EQ(s.Kind, c.kind) << c.text;
        EXPECT_EQ(s.Text, QString::fromUtf8(c.text));
        // Every picture but the empty one says what it stands for.
        EXPECT_EQ(s.Hint.isEmpty(), c.kind == SchedulePicture::Empty) << c.text;
    }
    EXPECT_TRUE(ClassStatus(30, 28, 28).Hint.contains(QStringLiteral("2 节课待排")));
}

TEST(ScheduleStatus, ASplitBlockIsNotFinished)
{
    const struct {
        TScheduleStatus status;
        int missing, kind;
        const char *text, *hint;
    } cases[] = {
        {ClassStatus(30, 35, 30), 1, SchedulePicture::PartAssign,
         "        总课时：30  总可用排课位：35  已排：30  连堂未排成：1 ", "1 个连堂被拆开，未排成"},
        {ClassStatus(30, 35, 28), 2, SchedulePicture::PartAssign,
         "        总课时：30  总可用排课位：35  已排：28  待排：2  连堂未排成：2 ",
         "还有 2 节课待排；2 个连堂被拆开，未排成"},
        {ClassStatus(30, 35, 30), 0, SchedulePicture::Pass, "        总课时：30  总可用排课位：35  已排：30 ",
         "全部课时已排完"},
    };
    for (const auto &c : cases) {
        TScheduleStatus s = c.status;
        NoteBrokenBlocks(s, c.missing);
        EXPECT_EQ(s.Kind, c.kind) << c.text;
        EXPECT_EQ(s.Text, QString::fromUtf8(c.text));
        EXPECT_EQ(s.Hint, QString::fromUtf8(c.hint));
    }
}

// One state, one marker: a class and a teacher with the same hours placed
// and left (and room enough) show the same picture and hint; red is only
// for hours the free cells cannot hold.
TEST(ScheduleStatus, ClassAndTeacherShowOneMarkerPerState)
{
    const struct {
        int total, placed;
    } states[] = {{10, 0}, {10, 4}, {10, 10}};
    for (const auto &st : states) {
        const TScheduleStatus cls = ClassStatus(st.total, 40, st.placed);
        const TScheduleStatus teacher = TeacherStatus(st.total, st.placed, st.placed);
        EXPECT_EQ(cls.Kind, teacher.Kind) << st.total << "/" << st.placed;
        EXPECT_EQ(cls.Hint, teacher.Hint) << st.total << "/" << st.placed;
        EXPECT_NE(teacher.Kind, SchedulePicture::Exception) << st.total << "/" << st.placed;
    }
    EXPECT_EQ(ClassStatus(30, 20, 0).Kind, SchedulePicture::Exception);
    // 9 lessons, 5 cells she may teach in, all taken: the 4 left find no cell.
    const TScheduleStatus tight = TeacherStatus(9, 5, 5, 4);
    EXPECT_EQ(tight.Kind, SchedulePicture::Exception);
    EXPECT_TRUE(tight.Hint.contains(QStringLiteral("4 节课待排"))) << qPrintable(tight.Hint);
    EXPECT_EQ(tight.Text, TeacherStatus(9, 5, 5).Text);
}

TEST(ScheduleStatus, OnlyMarkedCellsAreColoured)
{
    const QColor face(0xF0, 0xF0, 0xF0);
    TScheduleGridData lesson;
    lesson.ClassHoursId = 5;
    // A lesson in its cell is black on white: red is kept for what needs attention.
    EXPECT_EQ(ScheduleCellColors(&lesson, 1, face), (TScheduleCellColors{Qt::white, Qt::black}));
    lesson.IsMarkedLesson = true;
    EXPECT_NE(ScheduleCellColors(&lesson, 1, face).Background, QColor(Qt::white));
    TScheduleGridData rule;
    rule.RuleKind = 1001;
    EXPECT_NE(ScheduleCellColors(&rule, 1, face).Background, QColor(Qt::white));
}

TEST_F(ScheduleGridContent, ClassLoadShowsLessonsPicturesAndStatus)
{
    // 1班: 语文 merged on Monday, 数学 fixed on Tuesday, 语文 on Wednesday.
    EXPECT_EQ(cell(Am1, 1)->ClassHoursId, Chinese1);
    EXPECT_EQ(cell(Am3, 2)->ClassHoursId, Math1);
    EXPECT_TRUE(cell(Am3, 2)->IsFixed);
    EXPECT_EQ(cell(Pm1, 3)->ClassHoursId, Chinese1);
    auto shown = [&](int period, int weekday) {
        const int i = grid->FindImage(cellOf(period, weekday).x(), cellOf(period, weekday).y());
        return i >= 0 && grid->Image(i).BitmapWidth > 0;
    };
    EXPECT_TRUE(shown(Am1, 1)); // MERGE
    EXPECT_TRUE(shown(Am3, 2)); // FIXED
    EXPECT_FALSE(shown(Pm1, 3));
    // The school-wide and class marks.
    EXPECT_EQ(cell(Pm2, 5)->RuleKind, 1001);
    EXPECT_EQ(cell(Am4, 4)->RuleKind, 1002);

    int usable = 0, placed = 0;
    core->Individual().CountClassSlots(Class1, usable, placed);
    // The stored rows on marked cells stand in the week: they count as placed.
    for (const TDroppedRow &d : core->DroppedRows())
        placed += d.ClassId == Class1 ? 1 : 0;
    const TScheduleStatus expected =
        ClassStatus(core->RuleStore().GetClassWeeklyHours(Class1), usable, placed);
    EXPECT_EQ(grid->StatusKind(), expected.Kind);
    EXPECT_EQ(grid->StatusText(), expected.Text);
    EXPECT_EQ(grid->Cells(2, grid->RowCount() - 1), expected.Text);
    int lastShown = grid->ColCount() - 1;
    while (grid->ColHidden(lastShown))
        --lastShown;
    const int status = grid->FindImage(lastShown, grid->RowCount() - 1);
    ASSERT_GE(status, 0);
    EXPECT_GT(grid->Image(status).BitmapWidth, 0);
    // The next refresh hides it until the status is shown again.
    grid->RefreshAfterChange(true);
    EXPECT_EQ(grid->Image(status).BitmapWidth, 0);

    // In the fixed-lesson mode a fixed lesson is no special case.
    core = loadCore(ScheduleMode::Fixed);
    show(ScheduleObject::Class, Class1, ScheduleMode::Fixed);
    ASSERT_EQ(cell(Am3, 2)->ClassHoursId, Math1);
    EXPECT_FALSE(cell(Am3, 2)->IsFixed);
    EXPECT_FALSE(shown(Am3, 2));
}

TEST_F(ScheduleGridContent, TeacherStatusOfNothingIsEmpty)
{
    show(ScheduleObject::Teacher, 4999, ScheduleMode::Scheduled);
    grid->ShowTeacherStatus(4999);
    EXPECT_EQ(grid->StatusKind(), SchedulePicture::Empty);
    show(ScheduleObject::Teacher, Wang, ScheduleMode::Scheduled);
    EXPECT_EQ(cell(Am1, 1)->ClassHoursId, English3);
    int slotCount = 0, lessons = 0;
    core->Individual().GetTeacherLoad(Wang, slotCount, lessons);
    EXPECT_EQ(grid->StatusKind(),
              TeacherStatus(core->Individual().GetTeacherPlannedHours(Wang), lessons, slotCount).Kind);
}

TEST_F(ScheduleGridContent, TeacherStatusCountsTheRowsLeftOutOnMarkedCells)
{
    // 李老师's 数学 stands on 1班's marked Thursday 上午第4节 too: the load
    // leaves that row out of the working timetable, the week holds it.
    ASSERT_EQ(stored(Class1, Am4, 4), Math1);
    ASSERT_EQ(gene(Class1, Am4, 4), -2);
    // Her rows in lesson periods of the week, by SQL.
    const int rows =
        count(QStringLiteral("course_timetable t join school_section_period p on "
                             "p.id=t.section_period_id"),
              QStringLiteral("t.schedule_type=2 and p.is_course=1 and t.class_hours_id in "
                             "(select order_id from course_class_hours_line where teacher_id=%1)")
                  .arg(Li));
    const int planned =
        value(QStringLiteral("select sum(weekly_class_hours+morning_weekly_class_hours+"
                             "evening_weekly_class_hours) from course_class_hours where id in "
                             "(select order_id from course_class_hours_line where teacher_id=%1)")
                  .arg(Li))
            .toInt();
    show(ScheduleObject::Teacher, Li, ScheduleMode::Scheduled);
    EXPECT_TRUE(grid->StatusText().contains(QStringLiteral(" 已排：%1 ").arg(rows)))
        << rows << ": " << grid->StatusText().toStdString();
    EXPECT_TRUE(grid->StatusText().contains(QStringLiteral(" 待排：%1 ").arg(planned - rows)))
        << planned << ": " << grid->StatusText().toStdString();
    EXPECT_TRUE(grid->StatusText().contains(QStringLiteral(" 占用排课位：%1 ").arg(rows)))
        << grid->StatusText().toStdString();
}

// A teacher forbidden everywhere but the cells she teaches in has no room
// for the lesson taken out: red, as a class whose cells cannot hold its hours.
TEST_F(ScheduleGridContent, ATeacherWithoutRoomForWhatIsLeftShowsRed)
{
    engine::TClassManager &store = core->RuleStore();
    engine::TIndividual &ind = core->Individual();
    show(ScheduleObject::Teacher, Wang, ScheduleMode::Scheduled);
    EXPECT_NE(grid->StatusKind(), SchedulePicture::Exception);
    const std::map<engine::TTimeSlot, engine::TIntSet> taught = ind.GetTeacherSlots(Wang);
    ASSERT_FALSE(taught.empty());
    const engine::TIntSet *lessons = nullptr;
    ASSERT_TRUE(store.TryGetTeacherLessons(Wang, lessons));
    const std::vector<int32_t> hers(lessons->begin(), lessons->end());
    for (int32_t d = 1; d <= store.DayCount; ++d)
        for (int32_t p = 1; p <= store.PeriodsPerDay; ++p)
            if (!taught.count(engine::TTimeSlot(d, p)))
                store.AddForbiddenLessons(d, p, hers, 1, engine::RuleKind::TeacherDisable);
    const auto &[slot, at] = *taught.begin();
    int32_t classId = 0;
    ASSERT_TRUE(store.TryGetLessonClass(*at.begin(), classId));
    ASSERT_TRUE(ind.SetGeneAt(classId, slot.Day, slot.Period, 0, false));
    grid->ShowTeacherStatus(Wang);
    EXPECT_EQ(grid->StatusKind(), SchedulePicture::Exception) << qPrintable(grid->StatusText());
}

TEST_F(ScheduleGridContent, CandidateMarksForAChosenLesson)
{
    grid->SetCurrentCell(cellOf(Am3, 2).x(), cellOf(Am3, 2).y());
    grid->MarkCandidateCells(Math1);
    // Where it is, where rules keep it out, where it may go.
    EXPECT_TRUE(cell(Am3, 2)->IsMarkedLesson);
    EXPECT_EQ(cell(Pm2, 5)->RuleKind, 1001);
    EXPECT_EQ(cell(Am4, 4)->RuleKind, 1002);
    EXPECT_GT(cell(Am1, 3)->RuleKind, 0); // 李老师禁排
    EXPECT_FALSE(cell(Am1, 3)->RuleText.isEmpty());
    EXPECT_EQ(cell(Am1, 4)->RuleKind, 0);
    // A cell holding a lesson never shows a rule.
    EXPECT_EQ(cell(Am1, 1)->RuleKind, 0);
    // The fixed lesson refuses every exchange from the current cell.
    EXPECT_TRUE(cell(Am1, 4)->IsSwapRefused);

    // 0 leaves the marks in place.
    grid->MarkCandidateCells(0);
    EXPECT_TRUE(cell(Am3, 2)->IsMarkedLesson);
}

// A slot where the teacher already teaches another class is greyed as her own
// clash, never as a global rule that does not name her; a global rule that
// names her keeps its own kind.
TEST_F(ScheduleGridContent, BusyTeacherCellsCarryTheRuleThatReallyApplies)
{
    show(ScheduleObject::Class, Class4, ScheduleMode::Scheduled);
    grid->SetCurrentCell(cellOf(Am3, 1).x(), cellOf(Am3, 1).y());
    grid->MarkCandidateCells(Chinese4);
    EXPECT_EQ(cell(Am1, 1)->RuleKind, engine::RuleKind::TeacherSelf);
    EXPECT_EQ(cell(Am1, 1)->RuleText, QStringLiteral("教师\r\n自身互斥"));
    const QImage image = Screenshot::save(grid, QStringLiteral("grids_schedule_teacher_clash"));
    EXPECT_TRUE(Screenshot::notBlank(image));

    const int32_t lessons[2] = {Chinese4, Math2}, every[1] = {2};
    core->RuleStore().AddMutexGroup(every, lessons, 9001, engine::RuleKind::TeacherGlobalMutex);
    grid->MarkCandidateCells(Chinese4);
    EXPECT_EQ(cell(Am1, 2)->RuleKind, engine::RuleKind::TeacherGlobalMutex); // 2班 数学 stands there
    EXPECT_EQ(cell(Am1, 2)->RuleText, QStringLiteral("教师\r\n全局互斥"));
}
