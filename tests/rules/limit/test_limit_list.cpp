// The limit lists: their own kind only in display order, the day part in
// words, delete after the question, the workbook round trip, the editor
// opened from the list, and the commands that open them.
#include "rules/limit/LimitFixture.h"

#include "controls/grid/DataGrid.h"
#include "core/model/ModelMetadata.h"
#include "grids/rules/LimitRules.h"
#include "rules/limit/LimitKinds.h"
#include "shell/baseforms/BaseToolsBar.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/exchange/ImportExport.h"
#include "shell/session/MenuCommands.h"
#include "support/Screenshot.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace
{
// Stores its rules through SaveCourseLimit rather than the editor, so the list tests do not depend
// on the dialog's input handling.
class LimitList : public LimitFixture
{
protected:
    // A stored rule over teachers or class courses with the first weekdays.
    int rule(int code, const QList<QPair<int, const char *>> &objects, int days, const char *part,
             int sequence)
    {
        // The three tables are the objects, the weekdays and the periods of the rule.
        TRemoteApi api;
        TQMemTable o, w, p;
        o.SetFieldDefs({{S("teacher_id"), ftInteger, 0, false},
                        {S("class_hours_id"), ftInteger, 0, false},
                        {S("name"), ftWideString, 64, false}});
        o.Open();
        // The code decides which id column is filled and the other gets 0: code 3003 with object
        // 6001 gives the row 0, 6001, name.
        for (const auto &obj : objects)
            o.AppendRecord({code == 3001 ? obj.first : 0, code == 3003 ? obj.first : 0, S(obj.second)});
        w.SetFieldDefs({{S("id"), ftInteger, 0, false}, {S("name"), ftWideString, 32, false}});
        w.Open();
        // The weekday's id counts from 1 and the name list from 0. days must not exceed the number
        // of active weekdays, or the lookup runs past the list.
        for (int d = 1; d <= days; ++d)
            w.AppendRecord({d, weekdayNames()[d - 1]});
        // The period table has the weekday table's columns but no rows, so these rules name no
        // period.
        p.SetFieldDefs(w.FieldDefs());
        p.Open();
        EXPECT_TRUE(SaveCourseLimit(api, o, w, p, code, 2, 0, S(part), true, sequence));
        return api.CurrentId;
    }
    std::unique_ptr<TLimitRuleList> list(const TLimitKind &kind)
    {
        auto l = std::unique_ptr<TLimitRuleList>(CreateForm<TLimitRuleList>(kind));
        l->show();
        return l;
    }
    static QList<int> ids(TLimitRuleList &l)
    {
        QList<int> out;
        // A closed table yields no ids, the same as an open one without rows.
        TQMemTable &t = *l.MainData;
        for (int r = 0; t.Active() && r < t.RecordCount(); ++r)
            out << t.RowValue(r, t.FieldIndex(S("id"))).toInt();
        return out;
    }
};
} // namespace

TEST_F(LimitList, ShowsItsOwnKindInOrderWithTheDayPartInWords)
{
    // The rule with sequence 2 is stored first, so an order by id would give b, a. The expected a,
    // b can only come from the sequence.
    const int b = rule(3001, {{4002, "李老师"}}, 1, "morning", 2);
    const int a = rule(3001, {{4001, "张老师"}}, 1, "anyperiod", 1);
    const int h = rule(3003, {{6001, "初一1班-语文:张老师"}}, 2, "afternoon", 1);
    auto teachers = list(TeacherLimitKind());
    EXPECT_EQ(teachers->windowTitle(), S("教师特殊设置"));
    EXPECT_EQ(ids(*teachers), QList<int>({a, b}));
    // The column passes through the text lookup with the registered period
    // terms; the evening, which has none, in the editor's word.
    RegisterPeriodTerms();
    TCellParams cell;
    cell.fieldName = S("schedule_period");
    for (const auto &[stored, word] :
         {std::pair{"anyperiod", "任意"}, std::pair{"morning", "上午"}, std::pair{"afternoon", "下午"},
          std::pair{"evening", "晚上"}, std::pair{" anyperiod ", "任意"}}) {
        cell.text = S(stored);
        // The handler rewrites the cell's text in place, so it can be tested with just a field
        // name and a text. The last pair shows that blanks around the stored word are ignored.
        teachers->MainGridHelper->OnGetCellParams(cell);
        EXPECT_EQ(cell.text, S(word)) << stored;
    }
    // The grid's cells as drawn, in both lists.
    const int c = teachers->MainGridHelper->FindColumn(S("schedule_period"));
    ASSERT_GE(c, 0);
    EXPECT_EQ(teachers->MainGrid->CellParams(0, c).text, S("任意"));
    EXPECT_EQ(teachers->MainGrid->CellParams(1, c).text, S("上午"));
    auto editor = std::unique_ptr<TLimitRuleEditor>(CreateForm<TLimitRuleEditor>(TeacherLimitKind()));
    // The same stored value has two wordings: the editor says 无限制 where the list says 任意.
    EXPECT_EQ(editor->rbNone->text(), S("无限制"));
    // The search text is trimmed and matches part of a name, so " 李 " leaves only 李老师.
    teachers->edttext->setText(S(" 李 "));
    teachers->btnquery->click();
    EXPECT_EQ(ids(*teachers), QList<int>{b});

    auto hours = list(ClassHoursLimitKind());
    EXPECT_EQ(hours->windowTitle(), S("班级课程特殊设置"));
    EXPECT_EQ(ids(*hours), QList<int>{h});
    const int hc = hours->MainGridHelper->FindColumn(S("schedule_period"));
    ASSERT_GE(hc, 0);
    EXPECT_EQ(hours->MainGrid->CellParams(0, hc).text, S("下午"));
}

// A plain TEST, since the function turns one string into another and needs no project.
TEST(LimitListText, ANameListSharesItsPrefixOnce)
{
    // The prefix shared by all names is kept once and the rest joined with 、: 星期 is common to the
    // first three, leaving 一, 三 and 五. 第1节 and 第12节 share 第1, but a cut there would split the 12,
    // so only 第 is taken. Where nothing can be shared, the text keeps its commas.
    const struct {
        const char *stored, *shown;
    } cases[] = {
        {"星期一,星期三,星期五", "星期一、三、五"},
        {"星期一", "星期一"},
        {"", ""},
        {"周一,周二", "周一、二"},
        {"星期一,周二", "星期一,周二"},  // nothing shared
        {"第1节,第12节", "第1节、12节"}, // a number stays whole
        {"第10节,第12节", "第10节、12节"},
        {"A,AB", "A,AB"}, // a name is never left empty
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShortNameList(S(c.stored)), S(c.shown)) << c.stored;
}

TEST_F(LimitList, AWeekOfDaysReadsWholeWithTheListInItsTooltip)
{
    // Five days make the longest weekday text used here, which is what the width check needs.
    rule(3001, {{4001, "张老师"}}, 5, "morning", 1);
    auto l = list(TeacherLimitKind());
    QTest::qWait(50);
    TDataGrid *grid = l->MainGrid;
    const int c = l->MainGridHelper->FindColumn(S("weekly_list"));
    ASSERT_GE(c, 0);
    ASSERT_EQ(grid->model()->rowCount(), 1);
    const QStringList days = weekdayNames().mid(0, 5);
    const TCellParams cell = grid->CellParams(0, c);
    EXPECT_EQ(cell.text, ShortNameList(days.join(QLatin1Char(','))));
    // The text is measured in the cell's own font with 6 pixels to spare, so a narrower column or
    // a longer short form fails here.
    EXPECT_LE(QFontMetrics(cell.font).horizontalAdvance(cell.text) + 6, grid->columnWidth(c))
        << cell.text.toStdString();
    // The tooltip gives the stored list with its commas, not the shortened text of the cell.
    EXPECT_EQ(grid->model()->index(0, c).data(Qt::ToolTipRole).toString(), days.join(QLatin1Char(',')));
    Screenshot::save(l.get(), S("limit_rule_list_weekdays"));
}

TEST_F(LimitList, CopyEditAndDeleteWaitForARule)
{
    // Each round ends by deleting its rule, so the next list starts empty as well.
    for (const TLimitKind *kind : {&TeacherLimitKind(), &ClassHoursLimitKind()}) {
        auto l = list(*kind);
        QToolButton *copy = l->ToolBar->Button(S("ascopy"));
        QToolButton *edit = l->ToolBar->Button(S("asedit"));
        QToolButton *remove = l->ToolBar->Button(S("asdelete"));
        ASSERT_TRUE(copy && edit && remove);
        // Without a rule there is nothing for these three to act on, whereas new stays available.
        EXPECT_FALSE(copy->isEnabled()) << kind->ListCaption;
        EXPECT_FALSE(edit->isEnabled()) << kind->ListCaption;
        EXPECT_FALSE(remove->isEnabled()) << kind->ListCaption;
        EXPECT_TRUE(l->ToolBar->Button(S("asnew"))->isEnabled());
        // A rule stored elsewhere shows at the next query and the buttons follow.
        if (kind == &TeacherLimitKind())
            rule(3001, {{4001, "张老师"}}, 1, "morning", 1);
        else
            rule(3003, {{6001, "初一1班-语文:张老师"}}, 1, "morning", 1);
        // The rule was written behind the open list, so the buttons can only change once the query
        // has run again.
        l->btnquery->click();
        EXPECT_TRUE(copy->isEnabled()) << kind->ListCaption;
        EXPECT_TRUE(edit->isEnabled()) << kind->ListCaption;
        EXPECT_TRUE(remove->isEnabled()) << kind->ListCaption;
        // Deleted, the list is empty again.
        TMessageWindows windows;
        // Answers OK to every message, so the delete question goes through and the notice after it
        // does not block.
        windows.MessageBox = [](const QString &, const QString &, int) { return int(ID::OK); };
        SetMessageWindows(windows);
        l->Actions.Call(S("asdelete"));
        // The list may close its table when nothing is left, so both a closed table and one with 0
        // rows count as empty.
        EXPECT_EQ(l->MainData->Active() ? l->MainData->RecordCount() : 0, 0);
        EXPECT_FALSE(copy->isEnabled()) << kind->ListCaption;
        EXPECT_FALSE(edit->isEnabled()) << kind->ListCaption;
        EXPECT_FALSE(remove->isEnabled()) << kind->ListCaption;
    }
    // Both rounds removed their rules, so this list is empty. The temporary list lives until the
    // end of the statement, long enough for save to use the pointer.
    Screenshot::save(list(ClassHoursLimitKind()).get(), S("limit_rule_list_empty"));
}

TEST_F(LimitList, DeleteAsksThenRemovesTheCurrentRuleWithItsRows)
{
    const int a = rule(3001, {{4001, "张老师"}}, 2, "anyperiod", 1);
    const int b = rule(3001, {{4002, "李老师"}}, 2, "anyperiod", 2);
    auto l = list(TeacherLimitKind());
    // Delete works on the current row, so the rule is made current explicitly.
    l->LocateId(a);
    int answer = ID::CANCEL;
    TMessageWindows windows;
    // answer is captured by reference, so changing it later switches this same handler from Cancel
    // to OK.
    windows.MessageBox = [this, &answer](const QString &text, const QString &, int) {
        boxes << text;
        return answer;
    };
    SetMessageWindows(windows);
    l->Actions.Call(S("asdelete"));
    EXPECT_EQ(boxes, QStringList{S("确定要删除[张老师]吗?")});
    // Cancel leaves both rules stored, and no second message follows the question.
    EXPECT_EQ(count(S("course_limit")), 2);
    answer = ID::OK;
    boxes.clear();
    l->Actions.Call(S("asdelete"));
    // The question and the success notice come through the same message window, so both are
    // recorded, in that order.
    EXPECT_EQ(boxes, QStringList({S("确定要删除[张老师]吗?"), S("删除成功！")}));
    EXPECT_EQ(ids(*l), QList<int>{b});
    // The rule's object and line rows must go with it; either kind left behind would make the sum
    // positive.
    EXPECT_EQ(count(S("course_limit_object"), S("order_id=%1").arg(a)) +
                  count(S("course_limit_line"), S("order_id=%1").arg(a)),
              0);
}

TEST_F(LimitList, ExportedRulesImportBackWithoutAddingRules)
{
    rule(3001, {{4001, "张老师"}, {4003, "王老师"}}, 3, "morning", 1);
    rule(3001, {{4002, "李老师"}}, 1, "anyperiod", 2);
    // The rows carry no id, so they can still be compared after the rules have been deleted and
    // imported under new ids.
    const QStringList before = rules();
    auto l = list(TeacherLimitKind());
    const QString file = dir.filePath(S("limits.xlsx"));
    exportTo(file, [&] { l->Actions.Call(S("asexport")); });
    // The rows that refer to a rule are deleted before the rules themselves.
    exec(S("delete from course_limit_line; delete from course_limit_object; delete from course_limit;"));
    // Round 1 imports into empty tables and round 2 over the rules just imported. Equal rows after
    // both show that a repeated import replaces rules instead of adding them.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        boxes.clear();
        importFile(file, [&] {
            l->Actions.Call(S("asimport"));
            return true;
        });
        EXPECT_EQ(boxes, QStringList{S("导入成功！")});
        EXPECT_EQ(rules(), before);
        EXPECT_EQ(ids(*l).size(), 2);
    }
    // Two teachers in the first rule and one in the second make 3; a second import that doubled
    // the objects would give 6.
    EXPECT_EQ(count(S("course_limit_object")), 3);
}

TEST_F(LimitList, WithRulesTickedOnlyThoseAreExported)
{
    const int a = rule(3001, {{4001, "张老师"}}, 3, "morning", 1);
    const int b = rule(3001, {{4002, "李老师"}}, 1, "anyperiod", 2);
    auto l = list(TeacherLimitKind());
    TQMemTable &rows = *l->MainData;
    // Locate makes b current, and Edit and Post then tick it in the list's own table, as the check
    // column would.
    ASSERT_TRUE(rows.Locate(S("id"), b));
    rows.Edit();
    rows.FieldByName(S("checked"))->SetAsInteger(1);
    rows.Post();
    l->LocateId(a); // the current row is another one
    const QString file = dir.filePath(S("ticked.xlsx"));
    exportTo(file, [&] { l->Actions.Call(S("asexport")); });
    exec(S("delete from course_limit_line; delete from course_limit_object; delete from course_limit;"));
    importFile(file, [&] {
        l->Actions.Call(S("asimport"));
        return true;
    });
    // After the import only the ticked rule's teacher exists, so the tick decided the export and
    // not the current row.
    EXPECT_EQ(
        column(S("select o.teacher_id from course_limit_object o join course_limit r on r.id=o.order_id")),
        QStringList{S("4002")});
}

TEST_F(LimitList, NewRulesFromTheListShowAndTheLastOneIsCurrent)
{
    auto l = list(TeacherLimitKind());
    // The handler is set up before the command because the whole dialog is worked through inside
    // the asnew call.
    AnswerNext<TLimitRuleEditor>([this](TLimitRuleEditor *e) {
        e->chkContinue->setChecked(true);
        tick(*e, "张老师");
        e->edtweeklyMaxCount->setValue(2);
        e->btnok->click();
        // Still open, every input kept, for the next rule.
        EXPECT_TRUE(e->isVisible());
        EXPECT_EQ(chosen(*e, "teacher_name"), QStringList{S("张老师")});
        EXPECT_EQ(e->edtweeklyMaxCount->value(), 2);
        // The first teacher is still ticked after saving; without clearing the ticks the second
        // rule would hold both teachers.
        e->TreeModel()->SetTickedKeys({});
        tick(*e, "赵老师");
        e->btnok->click();
        // Cancel only closes the dialog here, and the two rules already saved stay stored.
        e->btncancel->click();
    });
    l->Actions.Call(S("asnew"));
    EXPECT_EQ(ids(*l).size(), 2);
    // The list ends up on the rule saved last, not on the first one or on the row that was current
    // before.
    EXPECT_EQ(l->CurrentId(), lastId());
    EXPECT_EQ(column(S("select name from course_limit order by id")),
              QStringList({S("张老师"), S("赵老师")}));
}

TEST_F(LimitList, CommandsOpenBothLists)
{
    const struct {
        int Command;
        const char *Caption;
    } cases[] = {{100321, "教师特殊设置"}, {100322, "班级课程特殊设置"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Command);
        QString seen;
        // The window opens inside RunMenuCommand, so the handler takes its title and closes it to
        // let the call return.
        AnswerNext<TLimitRuleList>([&seen](TLimitRuleList *l) {
            seen = l->windowTitle();
            l->btncancel->click();
        });
        RunMenuCommand(c.Command);
        EXPECT_EQ(seen, S(c.Caption));
    }
    // A command without a working handler would have put up this message.
    EXPECT_FALSE(boxes.contains(S("该功能尚未完成")));
}

TEST_F(LimitList, Screenshot)
{
    rule(3001, {{4001, "张老师"}, {4003, "王老师"}}, 3, "morning", 1);
    rule(3001, {{4002, "李老师"}}, 5, "anyperiod", 2);
    auto l = list(TeacherLimitKind());
    QTest::qWait(50); // let the tool bar and grids lay out
    const QImage img = Screenshot::save(l.get(), S("limit_rule_list"));
    EXPECT_TRUE(Screenshot::notBlank(img));
}

TEST_F(LimitList, ImportedCountsOutsideTheEditorsRangeAreLeftOutByRow)
{
    // The import's own descriptor: its "不指定" entry has no column.
    auto d = MakeLimitExchange(S("教师"), 3001, false);
    ASSERT_TRUE(d->BuildImportTable());
    EXPECT_EQ(d->DataTable->FieldIndex(QString()), -1);
    TQMemTable &t = *d->DataTable;
    const struct {
        const char *Name;
        // The rows probe both edges for each count: 6 and 0 are accepted, 7 and -1 are not.
        int Weekly, Section;
    } rows[] = {{"张老师", 6, 0}, {"李老师", 7, 0}, {"王老师", 2, -1}, {"赵老师", 0, 6}};
    for (const auto &r : rows) {
        t.Append();
        t.FieldByName(S("name"))->SetAsString(S(r.Name));
        t.FieldByName(S("weekly_list"))->SetAsString(weekdayNames().first());
        t.FieldByName(S("weekly_max_count"))->SetAsInteger(r.Weekly);
        t.FieldByName(S("section_list"))->SetAsString(S("任意"));
        t.FieldByName(S("section_max_count"))->SetAsInteger(r.Section);
        t.FieldByName(S("schedule_period"))->SetAsString(S("任意"));
        t.Post();
    }
    TRemoteApi api;
    const TRuleImportReport report = WriteCourseLimitRows(api, t, 3001);
    // Rows left out do not make the import fail; they are reported as notes while the others are
    // written.
    EXPECT_TRUE(report.Ok);
    // Rows are numbered from 1, so 李老师 with 7 is row 2 and 王老师 with -1 is row 3.
    EXPECT_EQ(report.Notes, QStringList({S("第2行：最多节数须在0到6之间，未导入"),
                                         S("第3行：最多节数须在0到6之间，未导入")}));
    EXPECT_EQ(column(S("select name,weekly_max_count,section_max_count from course_limit order by id")),
              QStringList({S("张老师|6|0"), S("赵老师|0|6")}));
}
