// The weekday-exclusion lists: the rules of their own kind in display
// order, the search, delete after the question, the editor opened from the
// list, the workbook round trip, and the menu commands that open them.
#include "rules/weekly/WeeklyFixture.h"

#include "rules/mutex/WeeklyMutexMembers.h"
#include "shell/baseforms/BaseToolsBar.h"
#include "shell/images/ShellImages.h"
#include "shell/images/ToolImageNumbers.h"
#include "shell/session/MenuCommands.h"
#include "support/Screenshot.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace
{
// Saves weekday-exclusion rules through the program's own save call and compares the list form
// with what is stored. rule() comes first and returns the new id, list() then opens the form, and
// ids() reads back the rows it shows, so order and selection are checked by id. Editors and
// message boxes are answered by handlers, which have to be in place before the action that opens
// them.
class WeeklyList : public WeeklyFixture
{
protected:
    // A stored rule of the kind over these teachers (one list) on weekdays 1..days.
    int rule(int mutexType, const QList<int> &ids, int sequence, int days = 2, bool groups = false)
    {
        TRemoteApi api;
        TQMemTable g1, g2, weekdays;
        PrepareMutexObjectDataset(mutexType, g1, g2);
        QString field, name;
        GetMutexObjectField(mutexType, field);
        name = MutexObjectNameField(field);
        for (int k = 0; k < ids.size(); ++k) {
            // With groups on, even positions go to the first list and odd ones to the second:
            // {4013, 4011, 4012, 4003} puts 4013 and 4012 against 4011 and 4003. Without groups g1
            // takes them all.
            TQMemTable &g = groups && k % 2 ? g2 : g1;
            // Opened on its first row, so without groups g2 is still closed when it reaches the
            // save.
            if (!g.Active())
                g.Open();
            g.Append();
            g.FieldByName(field)->SetAsInteger(ids[k]);
            // The name is read from the table, so the teacher or course has to be inserted before
            // its rule. Any kind but TeacherWeekday is looked up among the courses.
            g.FieldByName(name)->SetAsString(
                value(S("select name from %1 where id=%2")
                          .arg(mutexType == MutexKind::TeacherWeekday ? S("course_teacher")
                                                                      : S("course_course"))
                          .arg(ids[k]))
                    .toString());
            g.Post();
        }
        weekdays.SetFieldDefs({{S("id"), ftInteger, 0, false}, {S("name"), ftWideString, 32, false}});
        weekdays.Open();
        // Weekday ids count from 1 and the names from 0: days = 2 gives ids 1 and 2 with names 0
        // and 1.
        for (int d = 1; d <= days; ++d)
            weekdays.AppendRecord({d, weekdayNames()[d - 1]});
        QString msg;
        // A refused save fails the test with its message but does not stop it; the id is still
        // returned afterwards.
        EXPECT_TRUE(SaveWeeklyMutexRule(api, mutexType, g1, g2, weekdays, sequence, true, groups, true, msg))
            << msg.toStdString();
        return api.CurrentId;
    }
    std::unique_ptr<TWeeklyMutexList> list(int mutexType = MutexKind::TeacherWeekday)
    {
        auto l =
            std::unique_ptr<TWeeklyMutexList>(CreateForm<TWeeklyMutexList>(WeeklyMutexMember(mutexType)));
        l->show();
        return l;
    }
    static QList<int> ids(TWeeklyMutexList &l)
    {
        // A closed dataset gives an empty list, the same as a search without a hit.
        QList<int> out;
        TQMemTable &t = *l.MainData;
        for (int r = 0; t.Active() && r < t.RecordCount(); ++r)
            out << t.RowValue(r, t.FieldIndex(S("id"))).toInt();
        return out;
    }
};
} // namespace

TEST_F(WeeklyList, ShowsItsOwnKindInDisplayOrderAndSearchesByTrimmedName)
{
    // rule() reads the course names, so the courses have to exist before the course rule is saved.
    exec(S("insert into course_course(id,name) values(3001,'语文'),(3002,'数学');"));
    // Saved out of order on purpose: a has sequence 1 and leads, while b and c share sequence 2
    // and follow in the order they were saved.
    const int b = rule(MutexKind::TeacherWeekday, {4003, 4004}, 2);
    const int a = rule(MutexKind::TeacherWeekday, {4001, 4002}, 1);
    const int c = rule(MutexKind::TeacherWeekday, {4005, 4006}, 2);
    rule(MutexKind::CourseWeekday, {3001, 3002}, 0);
    auto l = list();
    EXPECT_EQ(l->windowTitle(), S("教师工作日互斥"));
    EXPECT_EQ(ids(*l), QList<int>({a, b, c}));
    l->edttext->setText(S("  丙 "));
    l->btnquery->click();
    EXPECT_EQ(ids(*l), QList<int>({b}));
    // As an SQL wildcard "%" would match all three rules; taken as plain text it matches none.
    // This search is started with Enter instead of the button.
    l->edttext->setText(S("%"));
    QTest::keyClick(l->edttext, Qt::Key_Return);
    EXPECT_TRUE(ids(*l).isEmpty());
    l->edttext->clear();
    l->btnquery->click();
    EXPECT_EQ(ids(*l).size(), 3);

    auto courses = list(MutexKind::CourseWeekday);
    EXPECT_EQ(courses->windowTitle(), S("课程工作日互斥"));
    EXPECT_EQ(ids(*courses).size(), 1);
}

TEST_F(WeeklyList, DeleteAsksThenRemovesTheTickedRulesWithTheirRows)
{
    const int a = rule(MutexKind::TeacherWeekday, {4001, 4002}, 1);
    const int b = rule(MutexKind::TeacherWeekday, {4003, 4004}, 2);
    const int c = rule(MutexKind::TeacherWeekday, {4005, 4006}, 3);
    auto l = list();
    TQMemTable &t = *l->MainData;
    // Rows count from 0 here but record numbers from 1. The sequences 1, 2, 3 make rows 0 and 2
    // the rules a and c, so the unticked b stands between them.
    for (int r : {0, 2}) {
        t.SetRecNo(r + 1);
        t.Edit();
        t.FieldByName(S("checked"))->SetAsInteger(1);
        t.Post();
    }
    boxes.clear();
    int answer = ID::CANCEL;
    TMessageWindows windows;
    // The answer is captured by reference, so changing it to OK further down lets the same handler
    // confirm the second delete.
    windows.MessageBox = [this, &answer](const QString &text, const QString &, int) {
        boxes << text;
        return answer;
    };
    SetMessageWindows(windows);
    // Declined: nothing goes.
    l->Actions.Call(S("asdelete"));
    // The question names each ticked rule by its object list and gives their number; b must not
    // appear in it.
    EXPECT_EQ(boxes, QStringList{S("确定要删除[<甲>|<乙>]、[<戊>|<己>]这2条记录吗?")});
    EXPECT_EQ(count(S("course_mutex")), 3);
    answer = ID::OK;
    l->Actions.Call(S("asdelete"));
    EXPECT_EQ(ids(*l), QList<int>({b}));
    for (int id : {a, c}) {
        EXPECT_EQ(count(S("course_mutex_object"), S("order_id=%1").arg(id)), 0);
        EXPECT_EQ(count(S("course_mutex_line"), S("order_id=%1").arg(id)), 0);
    }
    EXPECT_EQ(count(S("course_mutex_object"), S("order_id=%1").arg(b)), 2);
}

TEST_F(WeeklyList, TenObjectsSurviveExportAndImportAndASecondImportAddsNoRule)
{
    QString sql;
    // Adds ids 4007 to 4012, so i = 7 gives 4007 named 师7. The rules below use them up to 4010.
    for (int i = 7; i <= 12; ++i)
        sql += S("insert into course_teacher(id,name,teacher_group_id) values(%1,'师%2',5001);")
                   .arg(4000 + i)
                   .arg(i);
    exec(sql);
    const QList<int> ten{4001, 4002, 4003, 4004, 4005, 4006, 4007, 4008, 4009, 4010};
    const int single = rule(MutexKind::TeacherWeekday, ten, 1, 3);
    // The ten ids alternate between the lists, which makes two groups of five over five weekdays,
    // next to the ungrouped rule over three.
    const int grouped = rule(MutexKind::TeacherWeekday, ten, 2, 5, true);
    const QStringList before = rules();
    const QStringList objects1 = objectsOf(single), objects2 = objectsOf(grouped);
    const QStringList lines1 = linesOf(single), lines2 = linesOf(grouped);

    auto l = list();
    const QString file = dir.filePath(S("weekly.xlsx"));
    exportTo(file, [&] { l->Actions.Call(S("asexport")); });
    // A heading row and one row for each of the two rules.
    ASSERT_EQ(readBook(file).size(), 3);

    // With the three tables empty, the first import has to rebuild both rules from the workbook
    // alone.
    exec(S("delete from course_mutex_line; delete from course_mutex_object; delete from course_mutex;"));
    // The second round imports the same file over the rules the first one made, and the count has
    // to stay at two.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        boxes.clear();
        importFile(file, [&] {
            l->Actions.Call(S("asimport"));
            return true;
        });
        EXPECT_EQ(boxes, QStringList{S("导入成功！")});
        EXPECT_EQ(ids(*l).size(), 2);
        const QStringList after = rules();
        ASSERT_EQ(after.size(), 2);
        EXPECT_EQ(after, before);
        // The ids are read again from the list, so the comparison does not depend on the import
        // giving the rules their former ids.
        const QList<int> now = ids(*l);
        EXPECT_EQ(objectsOf(now[0]), objects1);
        EXPECT_EQ(objectsOf(now[1]), objects2);
        EXPECT_EQ(linesOf(now[0]), lines1);
        EXPECT_EQ(linesOf(now[1]), lines2);
    }
}

TEST_F(WeeklyList, NamesWithTheSeparatorComeBackWholeAndOldFilesStillImport)
{
    // "甲,乙" would read as the two teachers 甲 and 乙 were the comma not escaped.
    exec(S("insert into course_teacher(id,name,teacher_group_id) values(4011,'王,小明',5001),"
           "(4012,'路径\\',5001),(4013,'甲,乙',5001),(4014,'A\\B',5001);"));
    // Positions 0 and 2 put 4013 and 4012 in group 1, positions 1 and 3 put 4011 and 4003 in group
    // 2. Both groups thus hold a name that needs escaping.
    const int id = rule(MutexKind::TeacherWeekday, {4013, 4011, 4012, 4003}, 1, 2, true);
    const QStringList before = rules();
    const QStringList objects = objectsOf(id);
    ASSERT_EQ(objects, QStringList({S("1|4012"), S("1|4013"), S("2|4003"), S("2|4011")}));

    auto l = list();
    const QString file = dir.filePath(S("commas.xlsx"));
    exportTo(file, [&] { l->Actions.Call(S("asexport")); });
    // Row 0 is the heading. In the cell a comma inside a name becomes "\," and a backslash becomes
    // "\\"; the C++ literal doubles each backslash once more. A bare comma still separates two
    // names.
    EXPECT_EQ(readBook(file).value(1),
              S("教师组1:<甲\\,乙,路径\\\\>|教师组2:<王\\,小明,丙>|星期一,星期二|是"));

    exec(S("delete from course_mutex_line; delete from course_mutex_object; delete from course_mutex;"));
    // Both records are emptied first, so each import is judged by its own messages: one success
    // box and no other text.
    const auto import = [&](const QString &book) {
        boxes.clear();
        texts.clear();
        importFile(book, [&] {
            l->Actions.Call(S("asimport"));
            return true;
        });
        EXPECT_EQ(boxes, QStringList{S("导入成功！")});
        EXPECT_TRUE(texts.isEmpty()) << texts.join(S("\n")).toStdString();
    };
    import(file);
    EXPECT_EQ(rules(), before);
    ASSERT_EQ(ids(*l).size(), 1);
    EXPECT_EQ(objectsOf(ids(*l).first()), objects);

    // A file written before names were escaped: a backslash before anything
    // but "," or "\" is part of the name.
    exec(S("delete from course_mutex_line; delete from course_mutex_object; delete from course_mutex;"));
    import(writeBook(S("old.xlsx"), {{S("互斥教师列表"), S("互斥工作日"), S("是否班内")},
                                     { S("教师组1:<甲,A\\B>|教师组2:<丙>"),
                                       S("星期三"),
                                       S("否") }}));
    // The backslash in A\B comes through as it was, and the bare comma still splits 甲 from it. The
    // first column contains "|" itself, so this row has more bars than columns.
    EXPECT_EQ(column(S("select mutex_object_list,weekly_list,is_group from course_mutex")),
              QStringList{S("教师组1:<甲,A\\B>|教师组2:<丙>|星期三|1")});
    EXPECT_EQ(objectsOf(lastId()), QStringList({S("1|4001"), S("1|4014"), S("2|4003")}));
}

TEST_F(WeeklyList, NewAndEditFromTheListLocateTheSavedRule)
{
    const int a = rule(MutexKind::TeacherWeekday, {4001, 4002}, 1);
    auto l = list();
    // The handler is set before the action, because the editor is opened and answered inside the
    // call.
    AnswerNext<TWeeklyMutexEditor>([](TWeeklyMutexEditor *e) {
        add(*e, 1, {4003, 4004});
        e->edtsequence->setValue(5);
        e->btnok->click();
    });
    l->Actions.Call(S("asnew"));
    const int b = lastId();
    EXPECT_EQ(ids(*l), QList<int>({a, b}));
    EXPECT_EQ(l->CurrentId(), b);

    // The list stands on b after the save, so a has to be selected before the edit.
    l->LocateId(a);
    AnswerNext<TWeeklyMutexEditor>([](TWeeklyMutexEditor *e) {
        EXPECT_EQ(e->dsmain1->RecordCount(), 2);
        // Raising the sequence from 1 to 9 moves a behind b, which has 5. The selection must
        // follow the rule to its new row and not stay on the old position.
        e->edtsequence->setValue(9);
        e->btnok->click();
    });
    l->Actions.Call(S("asedit"));
    EXPECT_EQ(ids(*l), QList<int>({b, a}));
    EXPECT_EQ(l->CurrentId(), a);
}

TEST_F(WeeklyList, CopyEditAndDeleteWaitForAListedRule)
{
    auto enabled = [](TWeeklyMutexList &l) {
        return QList<bool>{l.ToolBar->Button(S("ascopy"))->isEnabled(),
                           l.ToolBar->Button(S("asedit"))->isEnabled(),
                           l.ToolBar->Button(S("asdelete"))->isEnabled()};
    };
    const QList<bool> off{false, false, false}, on{true, true, true};
    // No rule is stored yet, so each kind opens with an empty list: only the button for a new rule
    // may be used among the four checked.
    for (int type : {MutexKind::TeacherWeekday, MutexKind::CourseWeekday, MutexKind::PlaceWeekday}) {
        auto l = list(type);
        EXPECT_EQ(enabled(*l), off) << type;
        EXPECT_TRUE(l->ToolBar->Button(S("asnew"))->isEnabled()) << type;
        if (type == MutexKind::TeacherWeekday)
            Screenshot::save(l.get(), S("weekly_mutex_list_empty"));
    }
    auto l = list();
    // Saved behind the open form's back, so the list learns of the rule through the search click.
    rule(MutexKind::TeacherWeekday, {4001, 4002}, 1);
    l->btnquery->click();
    EXPECT_EQ(enabled(*l), on);
    // A search that finds nothing empties the list.
    l->edttext->setText(S("%"));
    // The buttons have to follow each search, not just the opening: off when the list empties, on
    // again when the rule returns.
    l->btnquery->click();
    EXPECT_EQ(enabled(*l), off);
    l->edttext->clear();
    l->btnquery->click();
    EXPECT_EQ(enabled(*l), on);
}

TEST_F(WeeklyList, MenuCommandsOpenTheThreeLists)
{
    const struct {
        int Command;
        const char *Caption;
    } cases[] = {{100317, "教师工作日互斥"}, {100318, "课程工作日互斥"}, {100319, "场地工作日互斥"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Command);
        // Stays empty if the command opens no list, so the caption check fails in that case too.
        // The handler closes the form with btncancel once the title is read.
        QString seen;
        AnswerNext<TWeeklyMutexList>([&seen](TWeeklyMutexList *l) {
            seen = l->windowTitle();
            l->btncancel->click();
        });
        RunMenuCommand(c.Command);
        EXPECT_EQ(seen, S(c.Caption));
        EXPECT_FALSE(boxes.contains(S("该功能尚未完成")));
    }
}

TEST_F(WeeklyList, TheLaunchButtonsShowTheirOwnKindsPicture)
{
    // 教研组, 教师 and 场地 each open their own list and show its picture.
    const struct {
        const char *Action;
        int Image;
    } cases[] = {{"asteachergroup", ToolImageNo::TeacherGroup},
                 {"ascourseteacher", ToolImageNo::Teacher},
                 {"ascourseplace", ToolImageNo::Place}};
    // Counts the matching buttons over all the kinds. Without the total, a button dropped from the
    // member table would go unnoticed, as the checks inside the loop would just not run.
    int found = 0;
    for (const TWeeklyMutexMember &m : WeeklyMutexMembers())
        for (const TWeeklyMutexButton &b : m.ExtraButtons)
            for (const auto &c : cases)
                if (QString::fromLatin1(b.Action) == QLatin1String(c.Action)) {
                    EXPECT_EQ(b.Image, c.Image) << b.Action;
                    EXPECT_TRUE(QFile::exists(ToolImagePath(b.Image))) << b.Action;
                    ++found;
                }
    EXPECT_EQ(found, 5);
    auto l = list();
    // Looks at the real tool bar button, whose picture number is kept in its imageNumber property,
    // where the loop above checks the table.
    for (QToolButton *button : l->findChildren<QToolButton *>()) {
        if (button->objectName() == QLatin1String("ascourseteacher")) {
            EXPECT_EQ(button->property("imageNumber").toInt(), ToolImageNo::Teacher);
        }
    }
}

TEST_F(WeeklyList, Screenshot)
{
    // One ungrouped rule over three days and one grouped two against two over five, so the picture
    // shows both forms of the text.
    rule(MutexKind::TeacherWeekday, {4001, 4002, 4003}, 1, 3);
    rule(MutexKind::TeacherWeekday, {4001, 4002, 4004, 4005}, 2, 5, true);
    auto l = list();
    QTest::qWait(50); // let the tool bar and grids lay out
    const QImage img = Screenshot::save(l.get(), S("weekly_mutex_list"));
    EXPECT_TRUE(Screenshot::notBlank(img));
}
