// Merged classes: the member texts, the editor's lines (picked, removed,
// kept), its refusals, the import of member texts, the delete with lines,
// the list from its menu command, and the text readers.
#include "../lists/ListFixture.h"

#include "controls/grid/DataGrid.h"
#include "core/remote/RemoteApi.h"
#include "schooldata/lists/ClassMergeInfo.h"
#include "schooldata/lists/ClassMerges.h"
#include "schooldata/lists/MergeLineText.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/session/MenuCommands.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Four lessons serve all tests: 901 is 语文 of 七年级 1班, 902 is 语文 of 七年级 2班, 903 is 语文 of 八年级 1班 and
// 904 is 数学 of 七年级 1班. So 901 and 904 share a class, which is what the rule of one lesson per
// class is tried on. A member is written as course,grade,class and members are joined by "|".
class Merges : public SchoolListFixture
{
protected:
    void SetUp() override
    {
        SchoolListFixture::SetUp();
        // The name 1班 exists in both grades, so a member text finds its lesson only when the grade
        // is matched too.
        exec(
            S("insert into school_department(id,name,sequence) values(501,'初中部',1);"
              "insert into school_grade(id,name,dept_id,sequence) "
              "values(601,'七年级',501,1),(602,'八年级',501,2);"
              "insert into school_class(id,name,grade_id,sequence) values(801,'1班',601,1),(802,'2班',601,2),"
              "(803,'1班',602,3);"
              "insert into course_class_hours(id,class_id,course_all_name,teacher_all_name) values"
              "(901,801,'语文','张三'),(902,802,'语文','李四'),(903,803,'语文','王五'),(904,801,'数学','张三'"
              ");"));
    }
    // A stored merged class with lines (line id, lesson), one single a week
    // unless told.
    void storeMerge(int id, const QList<QPair<int, int>> &lines, int singles = 1)
    {
        // Name and line text are a filler that does not follow from the lines, so a test can see
        // whether a save rebuilt them. The row is active and therefore holds its lessons against
        // other merged classes.
        exec(S("insert into course_class_merge(id,name,merge_class_line,single_qty,sequence,active) "
               "values(%1,'旧','旧',%2,1,1);")
                 .arg(id)
                 .arg(singles));
        for (const auto &l : lines)
            exec(S("insert into course_class_merge_line(id,order_id,class_hours_id) values(%1,%2,%3);")
                     .arg(l.first)
                     .arg(id)
                     .arg(l.second));
    }
    // The lessons as the class-course picker hands them back.
    static void picked(TQMemTable &out, const QString &ids, bool withClass = true)
    {
        TRemoteApi api;
        QString msg;
        // The rows come back in id order, whatever order the ids are passed in.
        api.AddQueryWhere(S("id in (%1) order by id").arg(ids));
        api.AddQueryModel(S("course.class.hours"));
        // Without classes the class_id column is a constant 0, while the class, grade and
        // department names are still filled.
        api.AddQueryFields(
            S("0 as checked,id,id as class_hours_id,course_all_name as class_hours_name,%1 as class_id,"
              "course_all_name as course_name,teacher_all_name as "
              "teacher_name,class_name,grade_name,dept_name")
                .arg(withClass ? S("class_id") : S("0")));
        ASSERT_TRUE(api.Query({&out}, msg, false)) << msg.toStdString();
    }
    std::unique_ptr<Tfrmcourseclassmergeinfo> openEditor(int mode, int id = 0)
    {
        std::unique_ptr<Tfrmcourseclassmergeinfo> dlg(CreateForm<Tfrmcourseclassmergeinfo>());
        // Mode 0 opens an empty editor, 1 edits the stored row and 2 copies it. For 1 and 2 the
        // mode, the id and the values are set before the dialog is shown.
        if (mode != 0) {
            TQMemTable row;
            TRemoteApi api;
            QString msg;
            api.AddQueryWhere(S(" id = %1 ").arg(id));
            api.AddQueryModel(S("course.class.merge"));
            api.AddQueryFields(S("*"));
            // An EXPECT, because ASSERT macros can be used only in functions that return void.
            EXPECT_TRUE(api.Query({&row}, msg, false)) << msg.toStdString();
            dlg->EditContext->SetEditMode(mode == 2);
            dlg->EditContext->CurrentId = id;
            dlg->EditContext->LoadValuesFromDataset(&row, false);
        }
        dlg->resize(820, 560);
        dlg->show();
        return dlg;
    }
    QStringList lines(int order)
    {
        // The line's own id is part of the text, so a test sees whether a stored line was kept or
        // deleted and written anew.
        return column(S("select id,class_hours_id from course_class_merge_line where order_id=%1 order by id")
                          .arg(order));
    }
    QStringList merges()
    {
        // One text per merged class: name, line text, singles, block count, active. The morning
        // and evening counts are not in it.
        return column(
            S("select name,merge_class_line,single_qty,continuous_count,active from course_class_merge "
              "order by id"));
    }
    static QList<int> lineLessons(const Tfrmcourseclassmergeinfo &dlg)
    {
        QList<int> out;
        // Rows are read by number in the order the editor holds them, so the tests can check that
        // order as well.
        for (int r = 0; r < dlg.dsmain->RecordCount(); ++r)
            out << dlg.dsmain->RowValue(r, dlg.dsmain->FieldIndex(S("class_hours_id"))).toInt();
        return out;
    }
};
} // namespace

TEST(MergeLineText, SplitsBuildsAndRefusesWhatCannotRoundTrip)
{
    QList<TMergeMember> members;
    // Five parts with something in them and one empty one. The doubled comma in the 八年级 part is
    // passed over, which leaves three pieces; "数学,x" has too few and "a,b,c,d" too many, so two
    // members remain.
    for (const QString &part : SplitMergeParts(S("  语文,七年级,1班||语文,,八年级,2班| 数学,x |a,b,c,d ")))
        if (TMergeMember m; ParseMergePart(part, m))
            members << m;
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(MergeNameText(members), S("语文,语文"));
    EXPECT_EQ(MergeLineText(members), S("语文,七年级,1班|语文,八年级,2班"));
    TMergeMember blank;
    ASSERT_TRUE(ParseMergePart(S("语文, 七年级,1班"), blank));
    EXPECT_EQ(blank.Grade, S(" 七年级")); // pieces are not trimmed
    EXPECT_FALSE(MemberRoundTrips(blank));
    // A "|" or "," inside a name would be read back as a separator and split the member in the
    // wrong place.
    EXPECT_FALSE(MemberRoundTrips({S("a|b"), S("g"), S("k")}));
    EXPECT_FALSE(MemberRoundTrips({S("a,b"), S("g"), S("k")}));
    // Quotes, percent signs and underscores are no separators, so such names are accepted.
    EXPECT_TRUE(MemberRoundTrips({S("O'Brien"), S("g"), S("50%_")}));
}

TEST_F(Merges, NewMergedClassGetsItsNameAndLineTexts)
{
    auto dlg = openEditor(0);
    // A block starts at its smallest length, two periods.
    EXPECT_EQ(dlg->edtcontinuousqty->value(), 2);
    EXPECT_EQ(dlg->edtcontinuousqty->minimum(), 2);
    EXPECT_EQ(dlg->edtcontinuouscount->maximum(), 50);
    EXPECT_EQ(dlg->edtmorningcontinuouscount->maximum(), 10);
    EXPECT_TRUE(dlg->chkActive->isChecked());
    // Two lessons of one class from the picker: the first stays.
    TQMemTable rows;
    picked(rows, S("901,903,904"));
    // 901 and 904 both belong to class 801, so 904 is dropped; 903 is of class 803 and stays.
    dlg->ReplaceLines(rows);
    EXPECT_EQ(lineLessons(*dlg), QList<int>({901, 903}));
    dlg->edtsingleqty->setValue(3);
    dlg->btnokClick();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // The name joins the courses with commas, and the line text joins the full members. The tail
    // is three singles, no blocks, active.
    EXPECT_EQ(merges(), QStringList{S("语文,语文|语文,七年级,1班|语文,八年级,1班|3|0|1")});
    // After a save of a new row CurrentId holds the id it was stored under.
    const int id = dlg->EditContext->CurrentId;
    EXPECT_EQ(
        column(S("select class_hours_id from course_class_merge_line where order_id=%1 order by id").arg(id)),
        QStringList({S("901"), S("903")}));
    Screenshot::save(dlg.get(), S("schooldata_merge_info"));
}

TEST_F(Merges, EditRemovingOneOfThreeLinesDeletesExactlyIt)
{
    storeMerge(50, {{61, 901}, {62, 902}, {63, 903}});
    auto dlg = openEditor(1, 50);
    ASSERT_EQ(lineLessons(*dlg), QList<int>({901, 902, 903}));
    // The delete button works on the rows whose checked field is set, so the row is marked through
    // the table as a tick in the grid would do.
    ASSERT_TRUE(dlg->dsmain->Locate(S("class_hours_id"), 902));
    dlg->dsmain->Edit();
    dlg->dsmain->FieldByName(S("checked"))->SetAsInteger(1);
    dlg->dsmain->Post();
    dlg->btndeleteClick();
    EXPECT_EQ(lineLessons(*dlg), QList<int>({901, 903}));
    dlg->btnokClick();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(lines(50), QStringList({S("61|901"), S("63|903")}));
    // The text is rebuilt from the two lines left and replaces the stored filler.
    EXPECT_EQ(value(S("select merge_class_line from course_class_merge where id=50")).toString(),
              S("语文,七年级,1班|语文,八年级,1班"));
}

TEST_F(Merges, TwoStoredLinesOfAClassAreShownAndKept)
{
    storeMerge(51, {{71, 901}, {72, 904}, {73, 902}});
    auto dlg = openEditor(1, 51);
    EXPECT_EQ(lineLessons(*dlg), QList<int>({901, 904, 902}));
    // The picker confirmed unchanged hands the lines back without classes.
    TQMemTable rows;
    // Every row now has class_id 0. If 0 counted as a class, the three would look like lessons of
    // one class and all but the first would be lost.
    picked(rows, S("901,902,904"), false);
    dlg->ReplaceLines(rows);
    EXPECT_EQ(lineLessons(*dlg), QList<int>({901, 902, 904}));
    dlg->btnokClick();
    EXPECT_EQ(lines(51), QStringList({S("71|901"), S("72|904"), S("73|902")}));
}

TEST_F(Merges, EditorRefusalsWriteNothingAndKeepTheDialog)
{
    struct TCase {
        const char *Lessons;
        int Singles;
        const char *Text;
    };
    // Each case breaks one rule: no lines at all, one class only, and two classes with every count
    // at zero.
    const TCase cases[] = {{"", 1, "请导入全班课时"},
                           {"901", 1, "至少选择2个班级课程，操作被取消"},
                           // The counts as the dialog starts them: a merge of nothing.
                           {"901,903", 0, "节数合计为0，请填写【正课单堂节数】，操作被取消"}};
    for (const TCase &c : cases) {
        messages.Texts.clear();
        auto dlg = openEditor(0);
        // An empty lesson text skips the picker, which leaves the editor without lines.
        if (*c.Lessons) {
            TQMemTable rows;
            picked(rows, S(c.Lessons));
            dlg->ReplaceLines(rows);
        }
        dlg->edtsingleqty->setValue(c.Singles);
        QTest::mouseClick(dlg->btnok, Qt::LeftButton);
        EXPECT_EQ(messages.Texts, QStringList{BulletLine(S(c.Text))});
        EXPECT_TRUE(dlg->isVisible());
        // Both tables are added up, so neither a merged class nor a stray line may have been
        // written.
        EXPECT_EQ(count(S("course_class_merge")) + count(S("course_class_merge_line")), 0);
    }
}

TEST_F(Merges, ALessonOfAnotherActiveMergedClassIsRefusedNamingIt)
{
    storeMerge(50, {{61, 901}, {62, 903}});
    // The refusal quotes the line text of the merged class that holds the lesson, so the filler is
    // replaced by a real one here.
    exec(S("update course_class_merge set merge_class_line='语文,七年级,1班|语文,八年级,1班' where id=50;"));
    storeMerge(51, {{71, 902}, {72, 904}});
    exec(S("update course_class_merge set active=0 where id=51;"));
    // A third class joins: a second merged class instead of the first edited.
    auto dlg = openEditor(0);
    TQMemTable rows;
    // 902 is in the inactive 51 and free, 903 is in the active 50 and taken, so exactly one
    // message is expected.
    picked(rows, S("902,903"));
    dlg->ReplaceLines(rows);
    dlg->edtsingleqty->setValue(1);
    messages.Texts.clear();
    QTest::mouseClick(dlg->btnok, Qt::LeftButton);
    // A lesson of an inactive one is free.
    EXPECT_EQ(messages.Texts,
              QStringList{BulletLine(
                  S("【语文,八年级,1班】已在合班[语文,七年级,1班|语文,八年级,1班]中，操作被取消"))});
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(count(S("course_class_merge")), 2);
    Screenshot::save(dlg.get(), S("schooldata_merge_info_taken"));

    // The first one edited to take the third class is saved.
    auto first = openEditor(1, 50);
    // 901 and 903 are held by the merged class being edited. It must not count as another one, or
    // no stored merged class could ever be saved again.
    picked(rows, S("901,902,903"));
    first->ReplaceLines(rows);
    messages.Texts.clear();
    QTest::mouseClick(first->btnok, Qt::LeftButton);
    EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join(S("|")).toStdString();
    EXPECT_EQ(first->result(), QDialog::Accepted);
    EXPECT_EQ(column(S("select class_hours_id from course_class_merge_line where order_id=50 order by "
                       "class_hours_id")),
              QStringList({S("901"), S("902"), S("903")}));
}

TEST_F(Merges, AnyKindOfPeriodLetsAMergedClassBeSavedAndNoneDoesNot)
{
    // The count set in the dialog, alone: each gives periods.
    const char *const counts[] = {"edtsingleqty",        "edtcontinuouscount",
                                  "edtmorningsingleqty", "edtmorningcontinuouscount",
                                  "edteveningsingleqty", "edteveningcontinuouscount"};
    // Singles and blocks for the day, the morning and the evening; any one of the six at 1 must be
    // enough.
    for (const char *name : counts) {
        // One merged class of the two lessons at a time.
        exec(S("delete from course_class_merge; delete from course_class_merge_line;"));
        messages.Texts.clear();
        auto dlg = openEditor(0);
        TQMemTable rows;
        picked(rows, S("901,903"));
        dlg->ReplaceLines(rows);
        // The boxes are found by object name, and the ASSERT stops the test if one is renamed,
        // before the null pointer is used.
        auto *edit = dlg->findChild<QSpinBox *>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        edit->setValue(1);
        QTest::mouseClick(dlg->btnok, Qt::LeftButton);
        EXPECT_TRUE(messages.Texts.isEmpty()) << name;
        EXPECT_EQ(dlg->result(), QDialog::Accepted) << name;
        EXPECT_EQ(count(S("course_class_merge")), 1) << name;
    }
    exec(S("delete from course_class_merge; delete from course_class_merge_line;"));

    // A stored merged class without periods is not saved again as it is.
    storeMerge(50, {{61, 901}, {62, 903}}, 0);
    auto dlg = openEditor(1, 50);
    messages.Texts.clear();
    QTest::mouseClick(dlg->btnok, Qt::LeftButton);
    EXPECT_EQ(messages.Texts, QStringList{BulletLine(S("节数合计为0，请填写【正课单堂节数】，操作被取消"))});
    EXPECT_TRUE(dlg->isVisible());
    // The refused dialog is still open, so the count is put right there and saved without opening
    // it again.
    dlg->edtsingleqty->setValue(2);
    QTest::mouseClick(dlg->btnok, Qt::LeftButton);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(value(S("select single_qty from course_class_merge where id=50")).toInt(), 2);
}

TEST_F(Merges, LinesThatCouldNotBeReadAreNotReplaced)
{
    storeMerge(52, {{81, 901}, {82, 902}, {83, 903}});
    // While inactive, 52 holds none of its lessons, so the refusal below can only come from the
    // failed read.
    exec(S("update course_class_merge set active=0 where id=52;"));
    // The table is missing only while the editor opens. It is back before the save, which would
    // otherwise fail for want of the table and prove nothing.
    exec(S("alter table course_class_merge_line rename to merge_line_gone;"));
    auto dlg = openEditor(2, 52);
    exec(S("alter table merge_line_gone rename to course_class_merge_line;"));
    EXPECT_TRUE(lineLessons(*dlg).isEmpty());
    // Lessons picked now would silently replace the three stored lines.
    TQMemTable rows;
    picked(rows, S("901,903"));
    dlg->ReplaceLines(rows);
    messages.Texts.clear();
    dlg->btnokClick();
    EXPECT_EQ(messages.Texts, QStringList{BulletLine(S("课程教师信息读取失败，操作被取消"))});
    EXPECT_TRUE(dlg->isVisible());
    // All three lines survive with their ids, though the editor held only two picked lessons.
    EXPECT_EQ(lines(52), QStringList({S("81|901"), S("82|902"), S("83|903")}));
}

TEST_F(Merges, ImportResolvesMembersListsTheRestAndUpdatesEqualMerges)
{
    storeMerge(50, {{61, 901}, {62, 903}}, 1);
    std::unique_ptr<Tfrmselcourseclassmerge> list(CreateForm<Tfrmselcourseclassmerge>());
    // Row 1 is 902 with 904 and new. Row 2 finds no lesson, as one grade has a leading blank and
    // the other class does not exist. Row 3 has the lessons of the stored 50 in the other order,
    // so it updates that one.
    auto d =
        importOf(*list, {
                            {{"merge_class_line", S("语文,七年级,2班|数学,七年级,1班")}, {"single_qty", 2}},
                            {{"merge_class_line", S("语文, 七年级,1班|数学,七年级,3班")}, {"single_qty", 1}},
                            {{"merge_class_line", S("语文,八年级,1班|语文,七年级,1班")},
                             {"single_qty", 4},
                             {"continuous_count", 1},
                             {"continuous_qty", 2}},
                        });
    for (int round = 0; round < 2; ++round) {
        messages.Boxes.clear();
        messages.Texts.clear();
        list->ImportTable(*d->DataTable);
        EXPECT_EQ(messages.Boxes, QStringList{S("导入成功！")});
        // All parts that were not found come in one text, not one message each.
        EXPECT_EQ(messages.Texts.size(), 1);
        EXPECT_TRUE(messages.Texts.value(0).contains(S("第2行：[语文, 七年级,1班]")))
            << messages.Texts.value(0).toStdString();
        EXPECT_TRUE(messages.Texts.value(0).contains(S("第2行：[数学,七年级,3班]")));
        // The same file again changes nothing.
        EXPECT_EQ(merges(), QStringList({S("语文,语文|语文,八年级,1班|语文,七年级,1班|4|1|1"),
                                         S("语文,数学|语文,七年级,2班|数学,七年级,1班|2|0|1")}));
        // The update keeps the stored lines; only the line text follows the order of the file.
        EXPECT_EQ(lines(50), QStringList({S("61|901"), S("62|903")}));
        // Two lines of the stored merged class and two of the added one, in both rounds.
        EXPECT_EQ(count(S("course_class_merge_line")), 4);
    }
    // No row with a lesson: the parts are still told, nothing is written.
    auto none = importOf(*list, {{{"merge_class_line", S("英语,七年级,1班")}}});
    // Cleared again, so that an empty Boxes proves that this import reports no success.
    messages.Boxes.clear();
    messages.Texts.clear();
    list->ImportTable(*none->DataTable);
    EXPECT_TRUE(messages.Boxes.isEmpty());
    EXPECT_EQ(messages.Texts.size(), 1);
    EXPECT_TRUE(messages.Texts.value(0).contains(S("第1行：[英语,七年级,1班]")));
    EXPECT_EQ(count(S("course_class_merge")), 2);
}

TEST_F(Merges, ImportNamesRowsWithoutPeriodsAndLeavesThemOut)
{
    // Inactive, it holds none of its lessons.
    storeMerge(50, {{61, 901}, {62, 903}}, 3);
    exec(S("update course_class_merge set active=0 where id=50;"));
    std::unique_ptr<Tfrmselcourseclassmerge> list(CreateForm<Tfrmselcourseclassmerge>());
    // %1 is the row number, counted from 1, and %2 the member text of that row.
    const QString noPeriods = S("第%1行：[%2]节数合计为0，请填写【单堂节数】，未导入");
    // Row 1 has no counts. Row 2 has two blocks without a length, 2 x 0 = 0 periods. Row 3 has one
    // evening block of two periods, which is enough, and its lesson 903 is free because 50 is
    // inactive.
    auto d = importOf(
        *list, {
                   {{"merge_class_line", S("语文,七年级,1班|语文,七年级,2班")}},
                   // The stored one's lessons, blocks of no length: it keeps its counts.
                   {{"merge_class_line", S(" 语文,七年级,1班|语文,八年级,1班 ")}, {"continuous_count", 2}},
                   {{"merge_class_line", S("语文,七年级,2班|语文,八年级,1班")},
                    {"evening_continuous_count", 1},
                    {"evening_continuous_qty", 2}},
               });
    list->ImportTable(*d->DataTable);
    EXPECT_EQ(messages.Boxes, QStringList{S("导入成功！")});
    // One message with a line per refused row. Row 2 fails twice, so both reasons stand in its
    // line, and its text is shown without the outer blanks.
    EXPECT_EQ(messages.Texts,
              QStringList{noPeriods.arg(1).arg(S("语文,七年级,1班|语文,七年级,2班")) + S("\r\n") +
                          S("第2行：[语文,七年级,1班|语文,八年级,1班]连堂次数【2】设置连堂第次节数必须不为0；"
                            "节数合计为0，请填写【单堂节数】，未导入")});
    // The stored one keeps its three singles, its filler text and its inactive state. The new one
    // shows 0 and 0 because its only periods are evening ones, which are not among these columns.
    EXPECT_EQ(merges(),
              QStringList({S("旧|旧|3|0|0"), S("语文,语文|语文,七年级,2班|语文,八年级,1班|0|0|1")}));
    EXPECT_EQ(lines(50), QStringList({S("61|901"), S("62|903")}));

    // Only such rows: they are named and nothing is written.
    auto none = importOf(*list, {{{"merge_class_line", S("语文,七年级,1班|数学,七年级,1班")}}});
    messages.Boxes.clear();
    messages.Texts.clear();
    list->ImportTable(*none->DataTable);
    EXPECT_TRUE(messages.Boxes.isEmpty());
    EXPECT_EQ(messages.Texts, QStringList{noPeriods.arg(1).arg(S("语文,七年级,1班|数学,七年级,1班"))});
    EXPECT_EQ(count(S("course_class_merge")), 2);
}

TEST_F(Merges, ImportRefusesWhatTheEditorRefusesAndNamesEachRow)
{
    storeMerge(50, {{61, 901}, {62, 903}});
    exec(S("update course_class_merge set merge_class_line='语文,七年级,1班|语文,八年级,1班' where id=50;"));
    std::unique_ptr<Tfrmselcourseclassmerge> list(CreateForm<Tfrmselcourseclassmerge>());
    // The rows are judged in order, each against what is stored and what earlier rows added. Row 2
    // is refused for a block without length even though it has singles, so it takes no lessons and
    // row 3 gets in with the same two.
    auto d =
        importOf(*list, {
                            {{"merge_class_line", S("语文,七年级,1班|语文,七年级,2班")}, {"single_qty", 1}},
                            {{"merge_class_line", S("语文,七年级,2班|数学,七年级,1班")},
                             {"single_qty", 2},
                             {"continuous_count", 1}},
                            {{"merge_class_line", S("语文,七年级,2班|数学,七年级,1班")}, {"single_qty", 1}},
                            {{"merge_class_line", S("数学,七年级,1班|语文,八年级,1班")}, {"single_qty", 1}},
                            {{"merge_class_line", S("语文,八年级,1班|语文,七年级,1班")}, {"single_qty", 5}},
                            {{"merge_class_line", S("语文,七年级,2班|语文,七年级,2班")}, {"single_qty", 1}},
                        });
    list->ImportTable(*d->DataTable);
    EXPECT_EQ(messages.Boxes, QStringList{S("导入成功！")});
    const QString first = S("语文,七年级,1班|语文,八年级,1班");
    // A refusal lists each reason: row 4 has one lesson taken by row 3 and one by the stored 50,
    // and row 6 names one class twice, which counts as one.
    const QStringList told = {
        S("第1行：[语文,七年级,1班|语文,七年级,2班]【语文,七年级,1班】已在合班[%1]中，未导入").arg(first),
        S("第2行：[语文,七年级,2班|数学,七年级,1班]连堂次数【1】设置连堂第次节数必须不为0，未导入"),
        // Row 3 took 数学 of 1班 a row before.
        S("第4行：[数学,七年级,1班|语文,八年级,1班]【数学,七年级,1班】已在合班[语文,七年级,2班|数学,"
          "七年级,1班]中；【语文,八年级,1班】已在合班[%1]中，未导入")
            .arg(first),
        S("第6行：[语文,七年级,2班|语文,七年级,2班]至少选择2个班级课程；【语文,七年级,2班】已在合班[语文,"
          "七年级,2班|数学,七年级,1班]中，未导入")};
    // Rows 1 and 4 quote the text of 50 as it was stored before row 5 turned its members round.
    EXPECT_EQ(messages.Texts, QStringList{told.join(S("\r\n"))});
    // Row 5 is the stored one's lessons: it is updated.
    EXPECT_EQ(merges(), QStringList({S("语文,语文|语文,八年级,1班|语文,七年级,1班|5|0|1"),
                                     S("语文,数学|语文,七年级,2班|数学,七年级,1班|1|0|1")}));
    EXPECT_EQ(count(S("course_class_merge_line")), 4);
}

TEST_F(Merges, MenuCommandShowsTheListAndDeleteTakesTheLines)
{
    storeMerge(50, {{61, 901}, {62, 903}});
    storeMerge(51, {{71, 902}, {72, 904}});
    exec(S("update course_class_merge set "
           "name='语文,语文',merge_class_line='语文,七年级,1班|语文,八年级,1班' where id=50;"));
    // Set inside the handler and checked at the end; without it the test would pass with none of
    // its checks run if the list did not open.
    bool shown = false;
    // Registered before the menu command, which shows the list and comes back only after the
    // handler has closed it.
    AnswerNext<Tfrmselcourseclassmerge>([&](Tfrmselcourseclassmerge *list) {
        shown = true;
        EXPECT_EQ(list->MainData->RecordCount(), 2);
        EXPECT_EQ(list->windowTitle(), S("合班走班课设置"));
        EXPECT_FALSE(list->btnsavesequence->isVisible());
        EXPECT_GE(list->MainGridHelper->FindColumn(S("evening_continuous_qty")), 0);
        // Three title rows: kind, single or block, count.
        EXPECT_GE(list->MainGrid->horizontalHeader()->height(), 3 * list->MainGrid->RowHeight());
        list->resize(1069, 649);
        EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(list, S("schooldata_merge_list"))));
        // The current row goes with its lines; the other stays.
        list->MainData->First();
        list->Actions.Call(S("asdelete"));
        // Closes the list, so that the menu command below can return.
        list->btncancelClick();
    });
    RunMenuCommand(100121);
    EXPECT_TRUE(shown);
    EXPECT_EQ(column(S("select id from course_class_merge")), QStringList{S("51")});
    // Read from the line table itself, so lines left behind by the deleted merged class would show
    // up.
    EXPECT_EQ(column(S("select distinct order_id from course_class_merge_line")), QStringList{S("51")});
}

TEST_F(Merges, CopyAddsAMergedClassWithItsOwnLines)
{
    storeMerge(50, {{61, 901}, {62, 903}}, 2);
    // Mode 2 loads the values of 50, but the save must add a row and leave 50 alone.
    auto dlg = openEditor(2, 50);
    EXPECT_EQ(dlg->edtsingleqty->value(), 2);
    EXPECT_EQ(dlg->edtsequence->value(), 2); // the next display order
    // Both active, the run would take the lessons for one of them only.
    messages.Texts.clear();
    dlg->btnokClick();
    // Both lessons are still held by 50, so each gets its own line, quoting the filler text stored
    // for it.
    EXPECT_EQ(messages.Texts, QStringList{BulletLine(S("【语文,七年级,1班】已在合班[旧]中，操作被取消")) +
                                          BulletLine(S("【语文,八年级,1班】已在合班[旧]中，操作被取消"))});
    EXPECT_TRUE(dlg->isVisible());
    // An inactive merged class may share lessons with an active one, so the same copy can now be
    // saved.
    dlg->chkActive->setChecked(false);
    dlg->btnokClick();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    const int id = dlg->EditContext->CurrentId;
    EXPECT_NE(id, 50);
    EXPECT_EQ(lines(50), QStringList({S("61|901"), S("62|903")}));
    EXPECT_EQ(
        column(S("select class_hours_id from course_class_merge_line where order_id=%1 order by id").arg(id)),
        QStringList({S("901"), S("903")}));
}

TEST_F(Merges, HostileCourseNamesAreMatchedAndStoredVerbatim)
{
    std::unique_ptr<Tfrmselcourseclassmerge> list(CreateForm<Tfrmselcourseclassmerge>());
    QStringList expected;
    int lesson = 910;
    // Each name gets two lessons with neighbouring ids, the first in 七年级 1班 and the second in 八年级
    // 1班: 910 and 911, then 912 and 913.
    for (const QString &n : HostileNames()) {
        // Quotes are doubled only for the SQL text below; the expected value uses the name as it
        // is.
        const QString q = QString(n).replace(S("'"), S("''"));
        // The name is filled in last, so a "%1" inside it cannot be taken for a place marker by a
        // later arg.
        exec(S("insert into course_class_hours(id,class_id,course_all_name) "
               "values(%1,801,'%3'),(%2,803,'%3');")
                 .arg(lesson)
                 .arg(lesson + 1)
                 .arg(q));
        lesson += 2;
        // Put together with plus signs for the same reason: a percent sign in a name stays what it
        // is.
        expected << n + S(",") + n + S("|") + n + S(",七年级,1班|") + n + S(",八年级,1班");
    }
    QList<SchoolListFixture::TRow> rows;
    for (const QString &n : HostileNames())
        rows << SchoolListFixture::TRow{{"merge_class_line", n + S(",七年级,1班|") + n + S(",八年级,1班")},
                                        {"single_qty", 1}};
    auto d = importOf(*list, rows);
    list->ImportTable(*d->DataTable);
    // An empty list means that each member found its lesson and no two rows claimed the same one.
    EXPECT_EQ(messages.Texts, QStringList());
    EXPECT_EQ(column(S("select name,merge_class_line from course_class_merge order by id")), expected);
    EXPECT_EQ(count(S("course_class_merge_line")), 2 * int(HostileNames().size()));
}
