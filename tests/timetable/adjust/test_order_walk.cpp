// A term's office work walked through the views in a fixed, seeded order:
// swaps of one day and of several, substitutes (a merged lesson among them,
// and one for a teacher a swap moved that day), drags, 重排 of a class,
// 清除当前, a snapshot taken and put back, 开始排课 on some classes, a plan
// line given to a teacher busy at one of its periods or to a substitute of a
// day to come; the questions answered 是 or 否 as the draw says. After every
// step SQL over the weekly rows and both order tables finds no teacher in two
// classes at one dated period and no order line off its lesson, but on the
// days a question the user said 是 to named.
#include "AdjustFixture.h"

#include "controls/GridComboBox.h"
#include "core/data/DatasetHelpers.h"
#include "coursedata/DatedOrders.h"
#include "engine/job/SampleSchool.h"
#include "engine/rules/ClassManager.h"
#include "engine/sample/SchoolGenerator.h"
#include "rules/prefix/DialogDriver.h"
#include "schooldata/SchoolDataViews.h"
#include "schooldata/plan/ClassHoursView.h"
#include "schooldata/plan/CourseClassHoursInfo.h"
#include "schooldata/plan/CourseTeacherPlaceInfo.h"
#include "support/OrderFaults.h"
#include "timetable/adjust/Snapshot.h"
#include "timetable/frmAutoCourseSchedule.h"
#include "timetable/orders/OrderViews.h"
#include "timetable/orders/SwapView.h"
#include "timetable/orders/TakeoverList.h"
#include "timetable/orders/TakeoverPicker.h"
#include "timetable/orders/TakeoverView.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <iostream>
#include <random>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

QString dayText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

class OrderWalk : public AdjustFixture
{
protected:
    void SetUp() override
    {
        AdjustFixture::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        RegisterOrderViews();
        RegisterSchoolDataViews();
        TMessageWindows windows;
        windows.MessageBox = [this](const QString &text, const QString &, int flags) {
            return ask(text, flags);
        };
        windows.TextWindow = [this](const QString &text, const QString &) { shown << text; };
        SetMessageWindows(windows);
        SetWeekQuestion([this](const TWeekFindings &findings) {
            const QString text =
                S("保存后课表会出现以下问题：\n") + WeekFindingLines(findings, int(findings.size()));
            shown << text;
            ++asked;
            return !planStepping && !text.contains(S("临时")) ? true : decide(text, planStepping);
        });
        for (const QVariantList &r : rows(QStringLiteral("select id from school_class order by id")))
            classes << r[0].toInt();
        for (const QVariantList &r :
             rows(QStringLiteral("select distinct teacher_id from course_class_hours_line where teacher_id>0 "
                                 "order by teacher_id")))
            teachers << r[0].toInt();
        ASSERT_GT(classes.size(), 1);
    }
    void TearDown() override
    {
        Tfrmcoursetimetabletakeover::BeforePickerShown = nullptr;
        AdjustFixture::TearDown();
    }

    // The demo school, as a first start writes it.
    void addSchool() override
    {
        const schoolgen::TSchoolParams params = schoolgen::SmallSchool();
        engine::TClassManager school;
        schoolgen::GenerateSchool(params, school);
        QString msg;
        ASSERT_TRUE(WriteSampleSchool(params, school, msg)) << msg.toStdString();
    }
    // Every class scheduled once by the job.
    void schedule() override
    {
        TAutoScheduler job;
        TScheduleRequest request;
        TStringLogMemo memo;
        job.SetLogMemo(&memo);
        request.Options.SetAllRuleSwitches(true);
        request.Options.UsePrefixed = true;
        request.Options.RegularEnabled = true;
        for (const QVariantList &r : rows(QStringLiteral("select id from school_class order by id")))
            request.AddClass(r[0].toInt());
        request.FixedTake = true;
        job.SetRequest(request);
        job.Execute();
        ASSERT_GT(
            count(QStringLiteral("course_timetable"), QStringLiteral("schedule_type=2 and class_hours_id>0")),
            0);
    }

    // ---- the user ---------------------------------------------------------------------
    // Confirmations go on; a question naming orders is decided below.
    int ask(const QString &text, int flags)
    {
        shown << text;
        const int kind = flags & 0x0F;
        if (kind != MB::YESNO && kind != MB::OKCANCEL && kind != MB::YESNOCANCEL)
            return ID::OK;
        ++asked;
        const bool yes = !text.contains(S("临时")) || decide(text, false);
        if (kind == MB::OKCANCEL)
            return yes ? ID::OK : ID::CANCEL;
        return yes ? ID::YES : ID::NO;
    }
    // A question about a plan edit or naming orders is answered by the draw;
    // the days it names may hold faults from then on when answered 是.
    bool decide(const QString &text, bool aboutPlan)
    {
        const bool yes = draw(2) == 0;
        if (aboutPlan) {
            ++planAsked;
            yes ? ++planYes : ++planNo;
        } else {
            ++aboutOrders;
            yes ? ++saidYes : ++saidNo;
        }
        if (yes) {
            // A swap names its first and last day: every day between is named.
            static const QRegularExpression span(
                QStringLiteral("(\\d{4}-\\d{2}-\\d{2})(?:~(\\d{4}-\\d{2}-\\d{2}))?"));
            for (const QRegularExpressionMatch &m : span.globalMatch(text)) {
                const QDate from = QDate::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd"));
                const QDate to = m.captured(2).isEmpty()
                                     ? from
                                     : QDate::fromString(m.captured(2), QStringLiteral("yyyy-MM-dd"));
                for (QDate d = from; d.isValid() && d <= to; d = d.addDays(1))
                    accepted << dayText(d);
            }
        }
        return yes;
    }
    int draw(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    template <class T> const T &pick(const QList<T> &from) { return from.at(draw(int(from.size()))); }

    // After each step: the orders read back by SQL.
    void check(const QString &step)
    {
        settle();
        const TOrderFaults found = FindOrderFaults(con());
        ASSERT_TRUE(found.Read);
        ++steps;
        daysChecked += found.DaysChecked;
        periodsChecked += found.PeriodsChecked;
        QSet<QString> unasked = found.Days;
        unasked.subtract(accepted);
        conflicts += int(unasked.size());
        EXPECT_TRUE(unasked.isEmpty())
            << step.toStdString() << ": "
            << QStringList(unasked.values()).join(QLatin1Char(',')).toStdString() << "\n"
            << shown.join(QLatin1Char('|')).toStdString();
        shown.clear();
    }

    // The date of the weekday row in the week `week` weeks from this one.
    static QDate dayOf(int weeklyId, int week)
    {
        return MondayOf(QDate::currentDate()).addDays(7 * week + DayOfWeekOf(weeklyId) - 1);
    }

    // ---- 临时调课 -----------------------------------------------------------------------
    // Two lessons of a class on one weekday change places on that day of the
    // week, or over the whole week; the teacher of the first and the day are
    // kept for a substitute.
    void swapStep(int week, bool wholeWeek)
    {
        auto *v = open<Tfrmcoursetimetableadjust>(101161);
        ASSERT_NE(v, nullptr);
        TScheduleGrid *g = v->ClassSide->Grid;
        for (int tries = 0; tries < 6 && v->SwapList().Count() == 0; ++tries) {
            ASSERT_TRUE(v->ClassSide->SelectObject(pick(classes)));
            v->ClassSide->LoadLessons();
            QList<TCellAt> all = cells(g);
            std::shuffle(all.begin(), all.end(), rng);
            for (const TCellAt &a : all) {
                for (const TCellAt &b : all) {
                    if (a.Lesson == b.Lesson || a.Weekday != b.Weekday)
                        continue;
                    int sw = 0, sp = 0, dw = 0, dp = 0;
                    g->MapCell(a.Cell.x(), a.Cell.y(), sw, sp);
                    g->MapCell(b.Cell.x(), b.Cell.y(), dw, dp);
                    g->CheckMoveAt(sw, sp, dw, dp);
                    if (!g->DragAccept())
                        continue;
                    drag(g, a.Cell, b.Cell);
                    settle();
                    if (v->SwapList().Count() > 0) {
                        swapped = {a.Lesson, dayOf(a.Weekday, week)};
                        break;
                    }
                }
                if (v->SwapList().Count() > 0)
                    break;
            }
        }
        ASSERT_GT(v->SwapList().Count(), 0);
        const QDate day = swapped.second;
        v->dptFrom->setDate(wholeWeek ? MondayOf(day) : day);
        v->dptTo->setDate(wholeWeek ? MondayOf(day).addDays(4) : day);
        shown.clear();
        QTest::mouseClick(v->btnMakeAdjustOrder, Qt::LeftButton);
        if (shown.contains(S("生成调课成功")))
            ++swapsMade;
        else
            v->ClearAll();
        check(S("临时调课 %1").arg(dayText(day)));
    }

    // ---- 临时代课 -----------------------------------------------------------------------
    // A lesson of the teacher on the day covered by a free teacher the picker
    // offers; with `lesson`, that lesson where the day's week holds it.
    void coverStep(int teacher, const QDate &day, int lesson = 0, bool merged = false)
    {
        auto *v = open<Tfrmcoursetimetabletakeover>(101166);
        ASSERT_NE(v, nullptr);
        v->ClearAll();
        v->dpttakeover->setDate(day);
        settle();
        ASSERT_TRUE(v->TeacherSide->SelectObject(teacher));
        v->TeacherSide->LoadLessons();
        TScheduleGrid *g = v->TeacherSide->Grid;
        QList<TCellAt> onDay;
        for (const TCellAt &c : cells(g))
            if (DayOfWeekOf(c.Weekday) == day.dayOfWeek() && (lesson == 0 || c.Lesson == lesson) &&
                (!merged || mergedLessons.contains(c.Lesson)))
                onDay << c;
        if (onDay.isEmpty())
            return check(S("临时代课 %1: no lesson").arg(dayText(day)));
        click(g, pick(onDay).Cell, true);
        TQMemTable &list = *v->dsmain;
        if (!list.Active() || list.IsEmpty())
            return check(S("临时代课 %1: not listed").arg(dayText(day)));
        if (list.RecordCount() > 1)
            ++mergedCovers;
        // The first teacher the picker shows free at the slot.
        Tfrmcoursetimetabletakeover::BeforePickerShown = [](Tfrmseltakeoverteacher *picker) {
            QTimer::singleShot(0, picker, [picker] {
                TQMemTable &t = *picker->MainData;
                const int id = t.FieldIndex(S("id")), info = t.FieldIndex(S("slot_info"));
                for (int r = 0; r < t.RecordCount(); ++r)
                    if (t.RowValue(r, info).toString().trimmed().isEmpty() && t.RowValue(r, id).toInt() > 0) {
                        t.SetRecNo(r + 1);
                        picker->btnok->click();
                        return;
                    }
                picker->reject();
            });
        };
        for (int r = 1; r <= list.RecordCount(); ++r) {
            list.SetRecNo(r);
            v->SelectSubstitute();
        }
        shown.clear();
        QTest::mouseClick(v->btnMakeAdjustOrder, Qt::LeftButton);
        if (shown.contains(S("生成代课成功")))
            ++coversMade;
        check(S("临时代课 %1").arg(dayText(day)));
    }
    // A lesson of the day's week, any teacher.
    void coverAnyStep(int week)
    {
        const QDate day = MondayOf(QDate::currentDate()).addDays(7 * week + draw(5));
        coverStep(pick(teachers), day);
    }

    // ---- 班级单表调课 --------------------------------------------------------------------
    Tfrmclassschedule *classView(int classId)
    {
        auto *v = open<Tfrmclassschedule>(101102);
        EXPECT_NE(v, nullptr);
        if (v) {
            v->ReloadAll();
            EXPECT_TRUE(v->ClassSide->SelectObject(classId));
            v->ClassSide->LoadLessons();
        }
        return v;
    }
    // A class an order names, more often than not.
    int busyClass()
    {
        const QList<QVariantList> named = rows(
            QStringLiteral("select h.class_id from course_timetable_takeover_line l join course_class_hours "
                           "h on h.id=l.class_hours_id union select src_class_id from "
                           "course_timetable_adjust_line order by 1"));
        if (named.isEmpty() || draw(3) == 0)
            return pick(classes);
        return named.at(draw(int(named.size())))[0].toInt();
    }
    void dragStep()
    {
        Tfrmclassschedule *v = classView(busyClass());
        ASSERT_NE(v, nullptr);
        TScheduleGrid *g = v->ClassSide->Grid;
        QList<TCellAt> all = cells(g, false);
        std::shuffle(all.begin(), all.end(), rng);
        for (const TCellAt &a : all)
            for (const TCellAt &b : all) {
                if (a.Lesson <= 0 || a.Lesson == b.Lesson)
                    continue;
                int sw = 0, sp = 0, dw = 0, dp = 0;
                g->MapCell(a.Cell.x(), a.Cell.y(), sw, sp);
                g->MapCell(b.Cell.x(), b.Cell.y(), dw, dp);
                g->CheckMoveAt(sw, sp, dw, dp);
                if (!g->DragAccept())
                    continue;
                drag(g, a.Cell, b.Cell);
                ++drags;
                return check(S("拖动 %1").arg(v->ClassSide->ObjectName()));
            }
        check(S("拖动: no move"));
    }
    void toolStep(const char *caption, int classId)
    {
        Tfrmclassschedule *v = classView(classId);
        ASSERT_NE(v, nullptr);
        QPushButton *b = button<QPushButton>(v->ClassSide, S(caption));
        ASSERT_NE(b, nullptr) << caption;
        QTest::mouseClick(b, Qt::LeftButton);
        check(S("%1 %2").arg(S(caption), v->ClassSide->ObjectName()));
    }
    void restoreStep()
    {
        Tfrmclassschedule *v = classView(pick(classes));
        ASSERT_NE(v, nullptr);
        WhenModalShows([](QDialog *d) {
            auto *view = qobject_cast<TfrmSnapshot *>(d);
            ASSERT_NE(view, nullptr);
            QTest::mouseClick(view->btnrestore, Qt::LeftButton);
        });
        QTest::mouseClick(button(v->ClassSide, S("快照管理")), Qt::LeftButton);
        check(S("恢复当前快照"));
    }
    void runStep(int howMany)
    {
        Tfrmautocourseschedule w;
        w.resize(1200, 760);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QList<int> chosen;
        while (chosen.size() < howMany)
            if (const int c = pick(classes); !chosen.contains(c))
                chosen << c;
        TQMemTable &tree = *w.dscategory;
        const int key = tree.FieldIndex(S("id")), cls = tree.FieldIndex(S("class_id"));
        for (int r = 0; r < tree.RecordCount(); ++r)
            if (chosen.contains(tree.RowValue(r, cls).toInt()))
                w.SetTicked(tree.RowValue(r, key).toString(), true);
        QTest::mouseClick(w.btnStartSchedule, Qt::LeftButton);
        check(S("开始排课 %1 个班").arg(howMany));
    }

    // ---- 教学授课计划 › 编辑 › 任课教师 -----------------------------------------------------
    // The teachers of each lesson and the weekly slots, by SQL.
    QHash<int, QList<int>> planTeachers()
    {
        QHash<int, QList<int>> out;
        for (const QVariantList &r : rows(QStringLiteral(
                 "select order_id,teacher_id from course_class_hours_line where teacher_id>0")))
            out[r[0].toInt()] << r[1].toInt();
        return out;
    }
    // teacher:period:weekday for every teacher in two classes of the weekly
    // timetable at once (the classes of one merged lesson count once).
    QSet<QString> weeklyClashes()
    {
        const QHash<int, QList<int>> teachersOf = planTeachers();
        QHash<int, int> mergeOf;
        for (const QVariantList &r : rows(QStringLiteral(
                 "select class_hours_id,min(order_id) from course_class_merge_line group by class_hours_id")))
            mergeOf.insert(r[0].toInt(), r[1].toInt());
        QHash<QString, QSet<int>> given;
        for (const QVariantList &r :
             rows(QStringLiteral("select section_period_id,weekly_id,class_hours_id from "
                                 "course_timetable where schedule_type=2 and "
                                 "class_hours_id>0")))
            for (int t : teachersOf.value(r[2].toInt()))
                given[S("%1:%2:%3").arg(t).arg(r[0].toInt()).arg(r[1].toInt())]
                    << mergeOf.value(r[2].toInt(), -r[2].toInt());
        QSet<QString> out;
        for (auto it = given.cbegin(); it != given.cend(); ++it)
            if (it.value().size() > 1)
                out << it.key();
        return out;
    }
    // A lesson of one teacher, not merged, given to another teacher: with
    // `weekly` one teaching another class at one of its weekly periods, else
    // one free at all of them who substitutes on a day to come at one.
    // `named` gets the weekly clashes the change makes.
    bool planCase(bool weekly, int &lesson, int &teacher, QSet<QString> &named)
    {
        const QHash<int, QList<int>> teachersOf = planTeachers();
        QHash<int, QList<std::pair<int, int>>> slotsOf; // lesson -> period, weekday
        QHash<QString, QSet<int>> teaching;             // period:weekday -> teachers
        for (const QVariantList &r :
             rows(QStringLiteral("select section_period_id,weekly_id,class_hours_id from "
                                 "course_timetable where schedule_type=2 and "
                                 "class_hours_id>0"))) {
            slotsOf[r[2].toInt()] << std::pair{r[0].toInt(), r[1].toInt()};
            for (int t : teachersOf.value(r[2].toInt()))
                teaching[S("%1:%2").arg(r[0].toInt()).arg(r[1].toInt())] << t;
        }
        QSet<QString> substituting; // teacher:period:weekday on a day to come
        for (const QVariantList &r :
             rows(QStringLiteral(
                      "select l.dest_teacher_id,l.section_period_id,l.weekly_id from "
                      "course_timetable_takeover_line l join course_timetable_takeover_order o on "
                      "o.id=l.order_id where l.dest_teacher_id>0 and substr(o.takeover_time,1,10)>'%1'")
                      .arg(dayText(QDate::currentDate()))))
            substituting << S("%1:%2:%3").arg(r[0].toInt()).arg(r[1].toInt()).arg(r[2].toInt());
        QList<int> lessons = slotsOf.keys();
        std::sort(lessons.begin(), lessons.end());
        std::shuffle(lessons.begin(), lessons.end(), rng);
        QList<int> candidates = teachers;
        std::shuffle(candidates.begin(), candidates.end(), rng);
        for (int l : lessons) {
            if (teachersOf.value(l).size() != 1 || mergedLessons.contains(l))
                continue;
            for (int t : candidates) {
                if (teachersOf.value(l).contains(t))
                    continue;
                QSet<QString> clashes;
                bool substitutes = false;
                for (const auto &[p, w] : slotsOf.value(l)) {
                    if (teaching.value(S("%1:%2").arg(p).arg(w)).contains(t))
                        clashes << S("%1:%2:%3").arg(t).arg(p).arg(w);
                    substitutes |= substituting.contains(S("%1:%2:%3").arg(t).arg(p).arg(w));
                }
                if (weekly ? clashes.isEmpty() : !clashes.isEmpty() || !substitutes)
                    continue;
                lesson = l;
                teacher = t;
                named = clashes;
                return true;
            }
        }
        return false;
    }
    // A plan line's teacher changed. The change asks first; after 否 the
    // plan stays. After 是 to a weekly clash the week holds exactly the
    // clashes the question named, on every week: they are read back here and
    // the line given back by SQL, so that the order days are checked on.
    void planStep(bool weekly)
    {
        int lesson = 0, teacher = 0;
        QSet<QString> named;
        if (!planCase(weekly, lesson, teacher, named))
            return check(S("任课教师: no case"));
        const int before = planTeachers().value(lesson).value(0);
        const QSet<QString> clashesBefore = weeklyClashes();
        const int askedBefore = planAsked, yesBefore = planYes;
        planStepping = true;
        giveLessonTo(lesson, teacher);
        settle();
        planStepping = false;
        ++planEdits;
        EXPECT_EQ(planAsked, askedBefore + 1) << shown.join(QLatin1Char('|')).toStdString();
        const QString name =
            value(QStringLiteral("select name from course_teacher where id=%1").arg(teacher)).toString();
        EXPECT_FALSE(shown.filter(S("保存后课表会出现以下问题：")).filter(name).isEmpty())
            << shown.join(QLatin1Char('|')).toStdString();
        const bool yes = planYes > yesBefore;
        EXPECT_EQ(planTeachers().value(lesson), QList<int>{yes ? teacher : before});
        if (yes && weekly) {
            EXPECT_EQ(weeklyClashes(), clashesBefore | named);
            exec(QStringLiteral("update course_class_hours_line set teacher_id=%1 where order_id=%2")
                     .arg(before)
                     .arg(lesson));
        }
        EXPECT_EQ(weeklyClashes(), clashesBefore);
        check(S("任课教师 %1 → %2 (%3)").arg(lesson).arg(teacher).arg(weekly ? S("每周") : S("代课日")));
    }

    // The walk: `weeks` weeks of office work.
    void walk(int weeks)
    {
        for (const QVariantList &r :
             rows(QStringLiteral("select class_hours_id from course_class_merge_line")))
            mergedLessons << r[0].toInt();
        for (int week = 1; week <= weeks; ++week) {
            SCOPED_TRACE(week);
            swapStep(week, false);
            // The teacher the swap moved, covered that day where the swap put him.
            coverStep(*teachersOf(swapped.first).begin(), swapped.second, swapped.first);
            coverAnyStep(week);
            if (!mergedLessons.isEmpty())
                coverStep(pick(teachers), MondayOf(QDate::currentDate()).addDays(7 * week + draw(5)), 0,
                          true);
            swapStep(week, true);
            dragStep();
            dragStep();
            coverAnyStep(week);
            const bool weeklyFirst = draw(2) == 0;
            planStep(weeklyFirst);
            planStep(!weeklyFirst);
            switch (week % 4) {
            case 1:
                toolStep("保存快照", pick(classes));
                toolStep("重排", busyClass());
                break;
            case 2:
                toolStep("清除当前", busyClass());
                runStep(2);
                break;
            case 3:
                restoreStep();
                dragStep();
                break;
            default:
                runStep(3);
                break;
            }
            if (HasFatalFailure())
                return;
        }
    }
    QSet<int> teachersOf(int lesson)
    {
        QSet<int> out;
        for (const QVariantList &r :
             rows(QStringLiteral("select teacher_id from course_class_hours_line where order_id=%1")
                      .arg(lesson)))
            out << r[0].toInt();
        if (out.isEmpty())
            out << pick(teachers);
        return out;
    }
    void report(const char *school)
    {
        const int orders = count(QStringLiteral("course_timetable_adjust_order")) +
                           count(QStringLiteral("course_timetable_takeover_order"));
        const QString line =
            S("%1: %2 steps, %3 orders stored (%4 swaps, %5 substitutions, %6 of merged "
              "lessons), %7 drags, %8 questions (%9 about orders: %10 answered 是, %11 否), "
              "%12 order days and %13 dated periods checked, %14 conflicts; %15 plan edits (%16 "
              "asked: %17 answered 是, %18 否)")
                .arg(S(school))
                .arg(steps)
                .arg(orders)
                .arg(swapsMade)
                .arg(coversMade)
                .arg(mergedCovers)
                .arg(drags)
                .arg(asked)
                .arg(aboutOrders)
                .arg(saidYes)
                .arg(saidNo)
                .arg(daysChecked)
                .arg(periodsChecked)
                .arg(conflicts)
                .arg(planEdits)
                .arg(planAsked)
                .arg(planYes)
                .arg(planNo);
        std::cout << line.toStdString() << std::endl;
        RecordProperty("walk", line.toStdString());
        EXPECT_EQ(conflicts, 0);
        EXPECT_GT(swapsMade, 0);
        EXPECT_GT(coversMade, 0);
        EXPECT_GT(aboutOrders, 0);
        EXPECT_GT(planAsked, 0);
    }

    std::mt19937 rng{20261216};
    QList<int> classes, teachers;
    QSet<int> mergedLessons;
    QSet<QString> accepted;
    std::pair<int, QDate> swapped; // the first lesson of the last swap and its day
    int steps = 0, swapsMade = 0, coversMade = 0, mergedCovers = 0, drags = 0;
    int asked = 0, aboutOrders = 0, saidYes = 0, saidNo = 0;
    int daysChecked = 0, periodsChecked = 0, conflicts = 0;
    int planEdits = 0, planAsked = 0, planYes = 0, planNo = 0;
    bool planStepping = false; // the week's question is about a plan edit
};

// A real school's project file (a copy); skipped where the samples are not
// beside the source tree. CS_WALK_SAMPLE names another one.
class SampleOrderWalk : public OrderWalk
{
protected:
    void addSchool() override
    {
        const QString name = qEnvironmentVariableIsSet("CS_WALK_SAMPLE")
                                 ? qEnvironmentVariable("CS_WALK_SAMPLE")
                                 : QStringLiteral("isj.qvx");
        const QString source =
            QDir(QStringLiteral(CS_TESTS_DIR "/../../shared/sample-schools/")).absoluteFilePath(name);
        if (!QFile::exists(source))
            GTEST_SKIP() << "sample school not available: " << source.toStdString();
        const QString copy = dir.filePath(name);
        ASSERT_TRUE(QFile::copy(source, copy));
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        dc->CloseProjectDatabase(1);
        QString msg;
        ASSERT_TRUE(dc->OpenProjectDatabase(copy, 1, msg)) << msg.toStdString();
    }
};

} // namespace

TEST_F(OrderWalk, ATermOfOfficeWorkOnTheDemoSchoolLeavesNoTeacherInTwoClasses)
{
    walk(4);
    report("demo");
}

TEST_F(SampleOrderWalk, ATermOfOfficeWorkOnASampleSchoolLeavesNoTeacherInTwoClasses)
{
    walk(4);
    report("sample");
}
