// The picker launchers open the registered pickers by class name: the
// caller's rows are ticked, OK loads Result with the chosen list, Cancel
// leaves it as it was. The timetable tool launchers set their dialogs up
// before they show; one not built yet answers the notice and false.
#include "core/data/QField.h"
#include "core/notice/Messages.h"
#include "grids/launch/LaunchSetup.h"
#include "grids/launch/PickerLaunchers.h"
#include "grids/launch/TimetableToolLaunchers.h"
#include "schooldata/pickers/PickerFixture.h"
#include "shell/registry/ViewRegistry.h"

#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace
{
QString Q(const char *s)
{
    return QString::fromUtf8(s);
}
// The split keeps empty parts, so an empty argument gives a list holding one empty string, not an
// empty list.
QStringList QL(const char *joined)
{
    return Q(joined).split(QLatin1Char(','));
}

class PickerLaunchers : public PickerFixture
{
protected:
    // Runs action on the picker once it shows, then presses OK or closes.
    static void answerPicker(std::function<void(TfrmSelCheckedBase &)> action, bool ok)
    {
        // Both values are captured by copy: this function returns before the picker shows, and
        // references to its parameters would be dead when the action runs.
        AnswerNext<TfrmSelCheckedBase>([action, ok](TfrmSelCheckedBase *p) {
            action(*p);
            // A tick can leave a rebuild of the picker pending. Waiting it out means the button is
            // pressed on a settled choice.
            WaitUntil([p] { return !p->RebuildPending(); });
            (ok ? p->btnok : p->btncancel)->click();
        });
    }
    // A result table that already holds a row of its own.
    static void filledResult(TQMemTable &t)
    {
        // The column note is not among the picker's columns, so the field names alone tell whether
        // a launcher replaced this table or left it as it was.
        t.AddField(QStringLiteral("note"), ftWideString, 32);
        t.Open();
        t.AppendRecord({Q("旧")});
    }
};

// Notes its set-up calls in order, then closes with OK.
class TToolStandIn : public QDialog, public TToolDialogSetup
{
public:
    // The registered factory makes the dialog and the test gets no pointer to it, so the log is
    // static. It outlives the dialog and has to be cleared before a launch whose calls are
    // compared.
    static inline QStringList Log;
    void SetRuleId(int ruleId) override { Log << QStringLiteral("id %1").arg(ruleId); }
    void SetRuleKind(int ruleKind) override { Log << QStringLiteral("kind %1").arg(ruleKind); }
    void SetScheduleType(int scheduleType) override
    {
        Log << QStringLiteral("schedule %1").arg(scheduleType);
    }
    void LoadRows() override { Log << QStringLiteral("rows"); }

protected:
    void showEvent(QShowEvent *e) override
    {
        Log << QStringLiteral("show");
        QDialog::showEvent(e);
        // The zero timer fires from the event loop, once showing is over. Calling accept()
        // directly here would close the dialog while it is still being shown.
        QTimer::singleShot(0, this, [this] { accept(); });
    }
};
} // namespace

TEST_F(PickerLaunchers, OkLoadsResultWithTheChosenList)
{
    TQMemTable current, result;
    callerRows(current, "class_id", {});
    filledResult(result);
    answerPicker([](TfrmSelCheckedBase &p) { tick(p, node(p, "class_id", 1202)); }, true);
    EXPECT_TRUE(PickManyClasses(current, result));
    EXPECT_EQ(result.FieldNames(),
              (QStringList{Q("id"), Q("class_id"), Q("grade_id"), Q("dept_id"), Q("class_name"),
                           Q("grade_name"), Q("dept_name"), Q("class_complete_name")}));
    EXPECT_EQ(values(result, "class_id"), QL("1202"));
    EXPECT_EQ(values(result, "class_name"), QL("二班"));
}

TEST_F(PickerLaunchers, CancelLeavesResultButTheFoundRowsHoldNodeKeys)
{
    TQMemTable current, result;
    // The picker finds teacher 1402 but not 9999. The first row's id 7 is therefore overwritten
    // with the key of its node, while the second row keeps its 8, even though the picker is
    // cancelled.
    callerRows(current, "teacher_id", {{7, 1402}, {8, 9999}});
    filledResult(result);
    int node = 0;
    answerPicker(
        [&node](TfrmSelCheckedBase &p) {
            // The local int hides the fixture's node(), hence the qualified name. The key is read
            // here because the tree model is reached through the open picker.
            node = PickerFixture::node(p, "teacher_id", 1402).data(TMemTreeModel::KeyRole).toInt();
            // Changes the choice, so that Cancel has something to discard.
            tick(p, p.TreeModel()->index(0, 0));
        },
        false);
    EXPECT_FALSE(PickManyTeachers(current, result));
    EXPECT_EQ(result.FieldNames(), QStringList{Q("note")});
    EXPECT_EQ(values(result, "note"), QL("旧"));
    EXPECT_EQ(values(current, "id"), (QStringList{QString::number(node), Q("8")}));
}

TEST_F(PickerLaunchers, ClassHoursOneOrSeveralLessonsAClass)
{
    for (const bool oneLesson : {false, true}) {
        SCOPED_TRACE(oneLesson);
        TQMemTable current, result;
        callerRows(current, "class_hours_id", {{0, 1701}});
        bool startedOneLesson = false;
        answerPicker(
            [&](TfrmSelCheckedBase &p) {
                startedOneLesson = p.OneLessonPerClass;
                tick(p, node(p, "class_hours_id", 1703));
            },
            true);
        EXPECT_TRUE(PickManyClassHours(current, result, oneLesson));
        EXPECT_EQ(startedOneLesson, oneLesson);
        // The caller's lesson 1701 starts out ticked. Ticking 1703 replaces it when a class may
        // have one lesson, and joins it otherwise.
        EXPECT_EQ(values(result, "class_hours_id"), oneLesson ? QL("1703") : QL("1701,1703"));
    }
}

TEST_F(PickerLaunchers, EveryPickerOpensUnderItsName)
{
    const struct {
        const char *key;
        std::function<bool(TQMemTable &, TQMemTable &)> launch;
        int id;
        const char *field;
    } cases[] = {
        {"class_id", PickManyClassTeachers, 1203, "class_teacher_name"},
        {"course_id", PickManyCourses, 1602, "course_name"},
        {"place_id", PickManyPlaces, 1502, "place_name"},
        {"teacher_group_id", PickManyTeacherGroups, 1302, "teacher_group_name"},
    };
    // Runs parallel to cases: the entry at position i is the name expected for the id of that
    // case, so a new case needs its name at the same position.
    const QStringList expected{Q("李四"), Q("数学"), Q("操场"), Q("数学组")};
    int i = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        TQMemTable current, result;
        callerRows(current, c.key, {{0, c.id}});
        // Nothing is ticked here. The row that comes back can only be the caller's own, which
        // shows that it was ticked when the picker opened.
        answerPicker([](TfrmSelCheckedBase &) {}, true);
        EXPECT_TRUE(c.launch(current, result));
        EXPECT_EQ(values(result, c.field), QStringList{expected[i++]});
    }
    EXPECT_TRUE(messages.Boxes.isEmpty());
}

// This program registers none of the tool dialogs: a launcher without its
// form says so and answers False.
TEST_F(PickerLaunchers, ToolDialogsWithoutTheirFormAnswerFalseAfterTheNotice)
{
    const struct {
        const char *name;
        std::function<bool()> launch;
    } cases[] = {
        {"clear teacher fixed", [] { return ShowClearTeacherFixedDialog(2); }},
        {"class lock state", ShowClassLockStateDialog},
        {"teacher fixed timetable", ShowMakeTeacherFixedTimetableDialog},
        {"make class fixed", ShowMakeClassFixedDialog},
        {"class fixed timetable", ShowMakeClassFixedTimetableDialog},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied on each pass, so the comparison below demands exactly one notice per launcher.
        messages.Boxes.clear();
        EXPECT_FALSE(c.launch());
        EXPECT_EQ(messages.Boxes, QStringList{Q("该功能尚未完成")});
    }
}

TEST_F(PickerLaunchers, ToolDialogsAreSetUpBeforeTheyShow)
{
    static const bool registered = [] {
        for (const char *cls : {"Tfrmselclearclassfixed", "Tfrmbatchaddcoursehours"})
            RegisterViewClass(QString::fromLatin1(cls), [](QWidget *) { return new TToolStandIn; });
        return true;
    }();
    (void)registered;
    TToolStandIn::Log.clear();
    EXPECT_TRUE(ShowClearClassFixedDialog(1));
    EXPECT_EQ(TToolStandIn::Log, (QStringList{Q("schedule 1"), Q("rows"), Q("show")}));
    TToolStandIn::Log.clear();
    EXPECT_TRUE(ShowBatchAddCourseHoursDialog());
    // This launcher makes no set-up call, so showing is the sole entry.
    EXPECT_EQ(TToolStandIn::Log, QStringList{Q("show")});
    EXPECT_TRUE(messages.Boxes.isEmpty());
}
