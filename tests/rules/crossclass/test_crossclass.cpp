// Cross-class consecutive rules: the texts and refusals, the editor (new,
// refusals, edit from three lines to two, moved lines), the import of
// "course,grade,class|…" texts (names with ",", unmatched parts, counts out
// of range, a re-import updating), the list (order saved, delete with its
// lines, exchange fields), its menu command and the picture.
#include "schooldata/lists/ListFixture.h"

#include "core/data/DatasetHelpers.h"
#include "core/remote/RemoteApi.h"
#include "rules/lists/CrossClassConsecutive.h"
#include "rules/lists/CrossClassConsecutiveInfo.h"
#include "rules/lists/CrossClassViews.h"
#include "rules/lists/CrossClassWrites.h"
#include "shell/registry/ViewRegistry.h"
#include "shell/session/MenuCommands.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace
{
// Checks rules that tie lessons of several classes together, from the plain text functions through
// the editor and the import to the list and its menu command. The fixture stores a small school,
// and the tests compare what the forms write with the rule and line tables, read back as text
// joined by "|". Lessons reach the editor as a table shaped like the picker's result, while stored
// rules are written straight into the database. Boxes and messages are recorded, so refusals are
// compared word for word.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

class CrossClass : public SchoolListFixture
{
protected:
    void SetUp() override
    {
        SchoolListFixture::SetUp();
        // SetUp runs for each test, but the views are to be registered once per process; the
        // static initialiser sees to that.
        static const bool registered = [] {
            RegisterCrossClassViews();
            return true;
        }();
        (void)registered;
        // Lessons 901 and 904 both belong to class 801 and so may not share a rule. Lesson 905 has
        // a comma in its course name and 906 a quote and a wildcard, stored as x'; --%, to try the
        // parsing and the search.
        exec(S(
            "insert into school_department(id,name,sequence) values(501,'初中部',1);"
            "insert into school_grade(id,name,dept_id,sequence) "
            "values(601,'七年级',501,1),(602,'八年级',501,2);"
            "insert into school_class(id,name,grade_id,sequence) values(801,'1班',601,1),(802,'2班',601,2),"
            "(803,'1班',602,3);"
            "insert into course_class_hours(id,class_id,course_all_name,teacher_all_name) values"
            "(901,801,'语文','张三'),(902,802,'语文','李四'),(903,803,'语文','王五'),(904,801,'数学','张三'),"
            "(905,802,'语,文','李四'),(906,803,'x''; --%','王五');"));
    }
    // Lessons as the class-course picker hands them back.
    static void picked(TQMemTable &out, const QString &ids)
    {
        TRemoteApi api;
        QString msg;
        // Sorted by id, so the order in which a test names the ids has no effect: "902,901" gives
        // 901 first.
        api.AddQueryWhere(S("id in (%1) order by id").arg(ids));
        api.AddQueryModel(S("course.class.hours"));
        api.AddQueryFields(S("0 as checked,id,id as class_hours_id,class_id,course_all_name as course_name,"
                             "teacher_all_name as teacher_name,class_name,grade_name,dept_name"));
        ASSERT_TRUE(api.Query({&out}, msg, false)) << msg.toStdString();
    }
    // Each pair is a line id and a lesson id. The rows bypass the editor's checks, so a rule can
    // hold two lessons of one class. Name and detail are the placeholder 旧, which shows later
    // whether a save rebuilt them.
    void storeRule(int id, const QList<QPair<int, int>> &lines)
    {
        exec(S("insert into "
               "course_cross_class_consecutive(id,name,cross_class_consecutive_line,continuous_count,"
               "sequence,active) values(%1,'旧','旧',1,%1,1);")
                 .arg(id));
        int seq = 0;
        for (const auto &l : lines)
            exec(S("insert into course_cross_class_consecutive_line(id,order_id,class_hours_id,sequence) "
                   "values(%1,%2,%3,%4);")
                     .arg(l.first)
                     .arg(id)
                     .arg(l.second)
                     .arg(++seq));
    }
    std::unique_ptr<Tfrmcoursecrossclassconsecutiveinfo> openEditor(int mode, int id = 0)
    {
        std::unique_ptr<Tfrmcoursecrossclassconsecutiveinfo> dlg(
            CreateForm<Tfrmcoursecrossclassconsecutiveinfo>());
        // Mode 0 opens an empty editor for a new rule. Any other mode loads the stored row, and 2
        // also switches the edit mode on. The values are loaded before show().
        if (mode != 0) {
            TQMemTable row;
            TRemoteApi api;
            QString msg;
            api.AddQueryWhere(S(" id = %1 ").arg(id));
            api.AddQueryModel(S("course.cross.class.consecutive"));
            api.AddQueryFields(S("*"));
            EXPECT_TRUE(api.Query({&row}, msg, false)) << msg.toStdString();
            dlg->EditContext->SetEditMode(mode == 2);
            dlg->EditContext->CurrentId = id;
            dlg->EditContext->LoadValuesFromDataset(&row, false);
        }
        dlg->show();
        return dlg;
    }
    // The detail text contains "|" itself, so a row has more parts than columns. In
    // 语文,语文|语文,七年级,2班|语文,七年级,1班|2|0|1|1 the name comes first, then the detail with two lessons,
    // then the counts 2, 0 and 1, then active.
    QStringList rules()
    {
        return column(S("select name,cross_class_consecutive_line,continuous_count,morning_continuous_count,"
                        "evening_continuous_count,active from course_cross_class_consecutive order by id"));
    }
    QStringList lines(int order)
    {
        return column(S("select id,class_hours_id,sequence from course_cross_class_consecutive_line "
                        "where order_id=%1 order by sequence")
                          .arg(order));
    }
    // An import table: detail text and the three counts per row.
    static void importRows(TQMemTable &t, const QList<std::tuple<QString, int, int, int>> &rows)
    {
        // The fields the import dialog hands over (its "不指定" column aside).
        t.Close();
        // The same table is filled again for a second import, so the old fields have to go before
        // they are added anew.
        t.ClearFields();
        t.AddField(S("name"), ftWideString, 32);
        t.AddField(S("cross_class_consecutive_line"), ftWideString, 512);
        for (const char *f : {"continuous_count", "morning_continuous_count", "evening_continuous_count"})
            t.AddField(QString::fromLatin1(f), ftInteger);
        t.Open();
        for (const auto &[text, regular, morning, evening] : rows) {
            t.Append();
            // A filler that must not turn up in a stored rule: the import builds the name from the
            // lessons it matched. A row without detail gets an empty name too, so it can be wholly
            // blank.
            t.FieldByName(S("name"))->SetValue(text.isEmpty() ? QString() : S("不用"));
            t.FieldByName(S("cross_class_consecutive_line"))->SetValue(text);
            t.FieldByName(S("continuous_count"))->SetValue(regular);
            t.FieldByName(S("morning_continuous_count"))->SetValue(morning);
            t.FieldByName(S("evening_continuous_count"))->SetValue(evening);
            t.Post();
        }
    }
};
} // namespace

TEST(CrossClassTexts, NamesLinesAndRefusals)
{
    const TCrossClassLesson a{901, 801, S("语文"), S("七年级"), S("1班")};
    const TCrossClassLesson b{902, 802, S("语,文"), S("七年级"), S("2班")};
    const TCrossClassLesson sameClass{904, 801, S("数学"), S("七年级"), S("1班")};
    EXPECT_EQ(CrossClassNameText({a, b}), S("语文,语,文"));
    EXPECT_EQ(CrossClassLineText({a, b}), S("语文,七年级,1班|语,文,七年级,2班"));
    struct Case {
        QList<TCrossClassLesson> Lessons;
        int Count;
        QString Refusals;
    };
    // An empty list gives its own refusal and not the one about two lessons. Independent refusals
    // add up in a fixed order, as with one lesson and count 0. An empty text means the rule may be
    // saved.
    const Case cases[] = {
        {{}, 1, S("● 请导入全班课时\r\n")},
        {{a}, 1, S("● 至少选择2个班级课程，操作被取消\r\n")},
        {{a, b}, 0, S("● 连课次数必须大于等于1，操作被取消\r\n")},
        {{a, sameClass, b}, 1, S("● 班级[七年级1班]只能选择一个班级课程\r\n")},
        {{a}, 0, S("● 至少选择2个班级课程，操作被取消\r\n● 连课次数必须大于等于1，操作被取消\r\n")},
        {{a, b}, 1, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CrossClassRefusals(c.Lessons, c.Count), c.Refusals) << c.Lessons.size() << "/" << c.Count;
}

TEST_F(CrossClass, EditorSavesNewRuleAndRefusesWhatCannotBeSaved)
{
    auto dlg = openEditor(0);
    EXPECT_EQ(dlg->windowTitle(), S("连班课连堂信息"));
    EXPECT_EQ(dlg->edtcontinuouscount->value(), 1);
    EXPECT_EQ(dlg->edtcontinuouscount->minimum(), 1);
    EXPECT_EQ(dlg->edteveningcontinuouscount->maximum(), 50);
    EXPECT_TRUE(dlg->chkActive->isChecked());

    dlg->btnokClick();
    EXPECT_EQ(messages.Texts, QStringList{S("● 请导入全班课时\r\n")});
    // Two lessons of one class (as a stored rule may hold them).
    TQMemTable rows;
    // 901 and 904 are both lessons of class 801, so the save must be refused and no rule may be
    // written.
    picked(rows, S("901,904,902"));
    dlg->ReplaceLines(rows);
    ASSERT_EQ(dlg->dsmain->RecordCount(), 3);
    dlg->btnokClick();
    EXPECT_EQ(messages.Texts.last(), S("● 班级[七年级1班]只能选择一个班级课程\r\n"));
    EXPECT_TRUE(rules().isEmpty());

    picked(rows, S("902,901"));
    dlg->ReplaceLines(rows);
    dlg->btnMoveDownClick(); // 902 first in the picker's order: 901, 902 -> 902, 901
    dlg->edtcontinuouscount->setValue(2);
    dlg->edteveningcontinuouscount->setValue(1);
    dlg->btnokClick();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(rules(), QStringList{S("语文,语文|语文,七年级,2班|语文,七年级,1班|2|0|1|1")});
    // After a save the context holds the id of the new rule, which leads to its lines.
    const int id = dlg->EditContext->CurrentId;
    EXPECT_EQ(
        column(S("select class_hours_id,sequence from course_cross_class_consecutive_line where order_id=%1 "
                 "order by sequence")
                   .arg(id)),
        (QStringList{S("902|1"), S("901|2")}));
}

TEST_F(CrossClass, EditFromThreeLinesToTwoKeepsTheirIdsAndShowsEveryStoredLine)
{
    // The rule starts with four lines. 901 and 904 share class 801, so it cannot be saved again
    // until one of them is gone.
    storeRule(50, {{71, 901}, {72, 902}, {73, 903}, {74, 904}});
    auto dlg = openEditor(1, 50);
    EXPECT_FALSE(dlg->chkContinue->isVisible());
    // A second lesson of a class shows, and has to go before a save.
    ASSERT_EQ(dlg->dsmain->RecordCount(), 4);
    dlg->btnokClick();
    EXPECT_EQ(messages.Texts.last(), S("● 班级[七年级1班]只能选择一个班级课程\r\n"));
    // Record numbers start at 1, so this ticks lessons 903 and 904. The delete button then takes
    // the ticked rows, not just the current one.
    for (int rec : {3, 4}) {
        dlg->dsmain->SetRecNo(rec);
        dlg->dsmain->Edit();
        dlg->dsmain->FieldByName(S("checked"))->SetAsInteger(1);
        dlg->dsmain->Post();
    }
    dlg->btndeleteClick();
    ASSERT_EQ(dlg->dsmain->RecordCount(), 2);
    dlg->btnokClick();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // The remaining lines keep their ids 71 and 72, so the save updates them and does not write
    // them anew. The rule's 旧 texts are rebuilt from the two lessons.
    EXPECT_EQ(lines(50), (QStringList{S("71|901|1"), S("72|902|2")}));
    EXPECT_EQ(rules(), QStringList{S("语文,语文|语文,七年级,1班|语文,七年级,2班|1|0|0|1")});
}

TEST_F(CrossClass, ClassCourseDeletedElsewhereFailsTheSave)
{
    auto dlg = openEditor(0);
    TQMemTable rows;
    picked(rows, S("901,902"));
    dlg->ReplaceLines(rows);
    // The lesson disappears between picking and saving, as if deleted in another window. The save
    // must notice, name the lesson and leave neither a rule nor single lines behind, with the
    // editor still open.
    exec(S("delete from course_class_hours where id=902"));
    dlg->btnokClick();
    EXPECT_EQ(messages.Texts, QStringList{S("● 【七年级2班-语文】已在其他窗口删除，操作被取消\r\n")});
    EXPECT_TRUE(rules().isEmpty());
    EXPECT_EQ(count(S("course_cross_class_consecutive_line")), 0);
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(CrossClass, ImportMatchesWholePartsListsTheRestAndUpdatesOnReimport)
{
    Tfrmselcoursecrossclassconsecutive list;
    list.EnsureCreated();
    TQMemTable rows;
    // Row 2 has blanks around its parts and a comma inside the course name, so grade and class
    // cannot be found by cutting at the first comma. Rows 6 and 8 both lack a detail: row 6 is
    // reported because it has a count, while row 8 is blank throughout and passes without a
    // message.
    importRows(rows, {{S("语文,七年级,1班|语文,七年级,2班"), 2, 0, 1},
                      {S(" 语,文,七年级,2班 | 语文,八年级,1班 "), 1, 1, 0},
                      {S("英语,七年级,1班|x"), 1, 0, 0},
                      {S("语文,七年级,1班|语文,八年级,1班"), 0, 0, 0},
                      {S("语文,七年级,1班|数学,七年级,1班"), 3, 0, 0},
                      {QString(), 1, 0, 0},
                      {S("x'; --%,八年级,1班|语文,七年级,2班"), 1, 0, 0},
                      {QString(), 0, 0, 0}});
    list.ImportTable(rows);
    EXPECT_EQ(messages.Boxes, QStringList{S("导入成功！")});
    EXPECT_EQ(messages.Texts,
              QStringList{S("第3行：未找到【英语,七年级,1班】\r\n第3行：未找到【x】\r\n"
                            "第4行：连课次数必须在1到50之间，早读、晚修连课次数在0到50之间\r\n"
                            "第5行：班级[七年级1班]只能选择一个班级课程\r\n"
                            "第6行：未填写跨班连堂明细")});
    // Rows 3, 4 and 6 give no rule. Row 5 is reported yet still stored with its first lesson only,
    // since 数学 belongs to the same class as 语文. That leaves four rules, from rows 1, 2, 5 and 7.
    EXPECT_EQ(rules(), (QStringList{S("语文,语文|语文,七年级,1班|语文,七年级,2班|2|0|1|1"),
                                    S("语,文,语文|语,文,七年级,2班|语文,八年级,1班|1|1|0|1"),
                                    S("语文|语文,七年级,1班|3|0|0|1"),
                                    S("x'; --%,语文|x'; --%,八年级,1班|语文,七年级,2班|1|0|0|1")}));
    EXPECT_EQ(list.MainData->RecordCount(), 4);

    // The same set of lessons again: the rule is updated, none added.
    importRows(rows, {{S("语文,七年级,2班|语文,七年级,1班"), 5, 1, 1}});
    list.ImportTable(rows);
    const QStringList after = rules();
    ASSERT_EQ(after.size(), 4);
    // The lessons are the same as in row 1 but in the other order. The match ignores the order,
    // while the stored text takes over the new one along with the counts 5, 1 and 1.
    EXPECT_EQ(after.first(), S("语文,语文|语文,七年级,2班|语文,七年级,1班|5|1|1|1"));
    // The four rules hold 2 + 2 + 1 + 2 lines; the re-import must not leave extra ones behind.
    EXPECT_EQ(count(S("course_cross_class_consecutive_line")), 7);

    // A search text with quotes and wildcards is only text.
    list.edttext->setText(S("x'; --%"));
    list.Refresh();
    EXPECT_EQ(names(*list.MainData), QStringList{S("x'; --%,语文")});
    // No stored name has the quote directly before the percent sign, so as plain text this finds
    // nothing. Taken as a wildcard, the percent sign would match the rule found just above.
    list.edttext->setText(S("'%"));
    list.Refresh();
    EXPECT_FALSE(HasRecords(list.MainData.get()));
}

TEST_F(CrossClass, ListSavesOrderDeletesWithLinesAndOpensFromItsCommand)
{
    storeRule(50, {{71, 901}, {72, 902}});
    storeRule(51, {{73, 903}, {74, 904}});
    std::unique_ptr<Tfrmselcoursecrossclassconsecutive> list(
        CreateForm<Tfrmselcoursecrossclassconsecutive>());
    list->resize(1000, 500);
    list->show();
    EXPECT_EQ(list->windowTitle(), S("跨班连课设置"));
    ASSERT_EQ(list->MainData->RecordCount(), 2);
    EXPECT_TRUE(list->btnsavesequence->isVisible());

    list->MainData->First();
    list->btnMoveDown->click();
    // Moving the row changes the order in the list only; this click writes it to the table after a
    // question, hence the two boxes.
    list->btnsavesequence->click();
    EXPECT_EQ(messages.Boxes, (QStringList{S("是否确认保存【跨班连课】显示排序?"), S("保存排序成功")}));
    EXPECT_EQ(column(S("select id from course_cross_class_consecutive order by sequence")),
              (QStringList{S("51"), S("50")}));
    QApplication::processEvents();
    EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(list.get(), QStringLiteral("rules_crossclass_list"))));

    // Delete the current rule (51, first now) with its lines.
    list->MainData->First();
    // Deletes the current row, so First() has to come before it. The lines of rule 50 must
    // survive.
    list->Actions.Call(S("asdelete"));
    EXPECT_EQ(column(S("select id from course_cross_class_consecutive")), QStringList{S("50")});
    EXPECT_EQ(count(S("course_cross_class_consecutive_line"), S("order_id=51")), 0);
    EXPECT_EQ(count(S("course_cross_class_consecutive_line"), S("order_id=50")), 2);

    auto exported = MakeCrossClassExchange(true, nullptr);
    ASSERT_TRUE(exported->BuildImportTable());
    // The export table has three fields; the morning and evening counts, which the import accepts,
    // are not among them.
    EXPECT_EQ(exported->DataTable->FieldNames(),
              (QStringList{S("name"), S("cross_class_consecutive_line"), S("continuous_count")}));

    QString opened;
    // Has to be set up before the command runs, as the command opens a modal window. Rejecting the
    // dialog lets the command return.
    AnswerNextModal([&opened](QWidget *w) {
        opened = ViewClassOf(w);
        static_cast<QDialog *>(w)->reject();
    });
    RunMenuCommand(100122);
    EXPECT_EQ(opened, S("Tfrmselcoursecrossclassconsecutive"));
}
