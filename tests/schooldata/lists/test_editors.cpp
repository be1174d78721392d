// The department, grade and class editors: save, copy, save-and-continue,
// the empty-name and duplicate checks, and what an edit keeps.
#include "ListFixture.h"

#include "controls/GridComboBox.h"
#include "core/remote/RemoteApi.h"
#include "schooldata/lists/Classes.h"
#include "schooldata/lists/Departments.h"
#include "schooldata/lists/Grades.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Seeded records have ids below 1000 and the queries pick out new ones by id>=1000, by name or by
// leaving out the seeded id. Further seed data should keep to that range.
class SchoolEditors : public SchoolListFixture
{
protected:
    void SetUp() override
    {
        SchoolListFixture::SetUp();
        // The orders matter to the tests: the highest are 8 for departments, 1 for grades and 4
        // for classes, so the next ones proposed are 9, 2 and 5. Room 77, head count 45, code C1
        // and enrolment year 2024 are there to show that an edit leaves them alone.
        exec(S("insert into school_department(id,name,short_name,sequence) "
               "values(501,'初中部','初',3),(502,'高中部','高',8);"
               "insert into school_grade(id,name,short_name,dept_id,sequence,enrol_year) "
               "values(601,'七年级','初一',501,1,2024);"
               "insert into course_teacher(id,name,active) values(701,'张老师',1);"
               "insert into "
               "school_class(id,name,complete_name,grade_id,class_teacher_id,class_room_id,student_count,"
               "code,sequence)"
               " values(801,'1班','初七1班',601,701,77,45,'C1',4);"));
    }
    // The field list stands for what a list would hand to its editor. It leaves out enrol_year,
    // student_count and code, so a save that wrote every column would lose them. A model that is
    // neither department nor grade gets the class fields.
    static QString fieldsOf(const QString &model)
    {
        if (model == S("school.department"))
            return S("id,name,short_name,alias,sequence");
        if (model == S("school.grade"))
            return S("id,name,short_name,alias,dept_id,dept_name,sequence");
        return S(
            "id,name,complete_name,alias,class_room_id,class_room_name,grade_id,grade_name,dept_id,dept_name,"
            "class_teacher_id,class_teacher_name,sequence");
    }
    // The editor on a row of the model's view: mode 0 new, 1 edit, 2 copy.
    template <class T> std::unique_ptr<T> open(int mode, const QString &model = {}, int id = 0)
    {
        // Mode 0 skips the loading, so the editor shows its own defaults for a new record. The
        // other modes read one row by id through the remote API and fill the editor from it before
        // it is shown.
        std::unique_ptr<T> dlg(CreateForm<T>());
        if (mode != 0) {
            TQMemTable row;
            TRemoteApi api;
            QString msg;
            api.AddQueryWhere(S(" id = %1 ").arg(id));
            api.AddQueryModel(model);
            api.AddQueryFields(fieldsOf(model));
            EXPECT_TRUE(api.Query({&row}, msg, false)) << msg.toStdString();
            // The flag is true for a copy and false for an edit. That is all that separates the
            // two here, since both get the same id and the same row.
            dlg->EditContext->SetEditMode(mode == 2);
            dlg->EditContext->CurrentId = id;
            dlg->EditContext->LoadValuesFromDataset(&row, false);
        }
        dlg->show();
        return dlg;
    }
};
} // namespace

TEST_F(SchoolEditors, DepartmentNewContinueCopyAndEdit)
{
    auto dlg = open<Tfrmschooldeptinfo>(0);
    EXPECT_TRUE(dlg->chkContinue->isVisible());
    // The blanks around the name are trimmed on saving: the query below finds plain 小学部.
    dlg->edtname->setText(S("  小学部 "));
    dlg->edtshortname->setText(S("小"));
    dlg->chkContinue->setChecked(true);
    dlg->btnokClick();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->RecordAdded);
    EXPECT_TRUE(dlg->edtname->text().isEmpty());
    // Nothing typed for the last record is carried into the next one.
    EXPECT_TRUE(dlg->edtshortname->text().isEmpty());
    // No short name is typed for the second record. Its empty cell in the query below shows that 小
    // was not carried over in the saved data either, not just cleared on screen.
    dlg->edtname->setText(S("幼儿部"));
    dlg->chkContinue->setChecked(false);
    dlg->btnokClick();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(
        column(S("select name,short_name,sequence,active from school_department where id>=1000 order by id")),
        QStringList({S("小学部|小|0|1"), S("幼儿部||0|1")}));

    // A copy proposes the next display order and refuses the same name.
    auto copy = open<Tfrmschooldeptinfo>(2, S("school.department"), 501);
    EXPECT_EQ(copy->edtname->text(), S("初中部"));
    // The highest order among the departments is 8, so the copy proposes 9 and not the 3 of its
    // source.
    EXPECT_EQ(copy->edtsequence->value(), 9);
    copy->btnokClick();
    // The first text recorded in this test, as the saves before it gave none. value(0) yields an
    // empty string if nothing was recorded, so a missing message fails the comparison and does not
    // crash.
    EXPECT_EQ(messages.Texts.value(0), BulletLine(S("学部/院系/专业[初中部]已存在，请重新输入")));
    copy->edtname->setText(S("初中部二"));
    copy->btnokClick();
    // The refusal left the editor open with its values, so a new name is enough to save it, with
    // the short name of the source and the proposed order.
    EXPECT_EQ(count(S("school_department"), S("name='初中部二' and short_name='初' and sequence=9")), 1);

    // An edit keeping its name passes; the alias it does not show stays.
    exec(S("update school_department set alias='别名' where id=501;"));
    auto edit = open<Tfrmschooldeptinfo>(1, S("school.department"), 501);
    EXPECT_FALSE(edit->chkContinue->isVisible());
    // An edit keeps the stored order 3, where the copy of the same department proposed 9.
    EXPECT_EQ(edit->edtsequence->value(), 3);
    edit->edtshortname->setText(S("中"));
    edit->btnokClick();
    EXPECT_EQ(edit->result(), QDialog::Accepted);
    EXPECT_EQ(edit->EditContext->GetResultString(S("short_name")), S("中"));
    EXPECT_EQ(column(S("select name,short_name,alias,sequence from school_department where id=501")),
              QStringList{S("初中部|中|别名|3")});
}

TEST_F(SchoolEditors, RecordsSavedBeforeCloseShowInTheList)
{
    // "保存后继续新增", then "关闭": the list shows the new record all the same.
    std::unique_ptr<Tfrmselschooldept> list(CreateForm<Tfrmselschooldept>());
    ASSERT_EQ(list->MainData->RecordCount(), 2);
    // Real mouse clicks are used to go through the buttons' own signals. The editor is closed with
    // the cancel button after one record was saved, so the list must not take that as "nothing
    // happened".
    AnswerNextModal([](QWidget *w) {
        auto *dlg = qobject_cast<Tfrmschooldeptinfo *>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->chkContinue->setChecked(true);
        dlg->edtname->setText(S("小学部"));
        QTest::mouseClick(dlg->btnok, Qt::LeftButton);
        EXPECT_TRUE(dlg->isVisible());
        QTest::mouseClick(dlg->btncancel, Qt::LeftButton);
    });
    list->Actions.Call(QStringLiteral("asnew"));
    EXPECT_EQ(list->MainData->RecordCount(), 3);
    // The new record is not only loaded but also made the current row.
    EXPECT_EQ(list->MainData->FieldByName(S("name"))->AsString(), S("小学部"));
}

TEST_F(SchoolEditors, EmptyNamesAndDuplicatesAreRefusedWithTheirTexts)
{
    struct TCase {
        const char *Name;
        const char *Text;
    };
    messages.Texts.clear();
    auto grade = open<Tfrmschoolgradeinfo>(0);
    auto cls = open<Tfrmschoolclassinfo>(0);
    auto dept = open<Tfrmschooldeptinfo>(0);
    // Names of blanks only count as empty. The duplicates are the seeded 七年级 and 1班. The grade and
    // class editors serve two cases each, which works because a refusal keeps the window open.
    const QList<QPair<TfrmSchoolDataInfo *, TCase>> cases{
        {dept.get(), {"  ", "请输入学部/院系/专业"}},
        {grade.get(), {"", "请输入年级名称"}},
        {grade.get(), {"七年级", "年级名称[七年级]已存在，请重新输入"}},
        {cls.get(), {" ", "请输入班级名称"}},
        {cls.get(), {"1班", "班级名称[1班]已存在，请重新输入"}},
    };
    const QStringList before = snapshot();
    for (const auto &c : cases) {
        // Cleared for each case, so that the comparison below demands exactly one text and no
        // second complaint about the same name.
        messages.Texts.clear();
        c.first->edtname->setText(S(c.second.Name));
        c.first->btnokClick();
        EXPECT_EQ(messages.Texts, QStringList{BulletLine(S(c.second.Text))}) << c.second.Text;
        EXPECT_TRUE(c.first->isVisible());
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(SchoolEditors, GradeEditorProposesTheNextOrderAndKeepsOnlyTheDepartmentAfterContinue)
{
    auto dlg = open<Tfrmschoolgradeinfo>(0);
    // The seeded grade has order 1, so 2 is proposed; once that grade is saved, the editor moves
    // on to 3.
    EXPECT_EQ(dlg->edtsequence->value(), 2);
    // Sets the id and the caption together, as a choice of department has to. The saved column
    // follows DeptId: further down it is set to 0 while the caption stays, and the grade is stored
    // without a department.
    dlg->DeptId = 502;
    dlg->cbbdept->SetCaption(S("高中部"));
    dlg->edtname->setText(S("高一"));
    dlg->edtshortname->setText(S("高1"));
    dlg->chkContinue->setChecked(true);
    dlg->btnokClick();
    EXPECT_EQ(dlg->edtsequence->value(), 3);
    EXPECT_EQ(dlg->DeptId, 502);
    EXPECT_EQ(dlg->cbbdept->text(), S("高中部"));
    // The next grade does not silently take this one's short name.
    EXPECT_TRUE(dlg->edtshortname->text().isEmpty());
    dlg->edtname->setText(S("无学部"));
    dlg->DeptId = 0;
    dlg->chkContinue->setChecked(false);
    dlg->btnokClick();
    EXPECT_EQ(
        column(S("select name,short_name,dept_id,sequence from school_grade where id<>601 order by id")),
        QStringList({S("高一|高1|502|2"), S("无学部||0|3")}));

    // An edit shows the department and keeps the enrolment year.
    auto edit = open<Tfrmschoolgradeinfo>(1, S("school.grade"), 601);
    EXPECT_EQ(edit->cbbdept->text(), S("初中部"));
    EXPECT_EQ(edit->edtshortname->text(), S("初一"));
    edit->edtname->setText(S("初一年级"));
    edit->btnokClick();
    // The enrolment year 2024 was never loaded into the editor, so it survives only if the save
    // leaves alone what it does not carry.
    EXPECT_EQ(column(S("select name,short_name,dept_id,sequence,enrol_year from school_grade where id=601")),
              QStringList{S("初一年级|初一|501|1|2024")});
}

TEST_F(SchoolEditors, ClassEditorSavesChoosersAndAnEditKeepsRoomAndHeadCount)
{
    auto edit = open<Tfrmschoolclassinfo>(1, S("school.class"), 801);
    EXPECT_EQ(edit->cbbgrade->text(), S("七年级"));
    EXPECT_EQ(edit->cbbclassteacher->text(), S("张老师"));
    EXPECT_EQ(edit->GradeId, 601);
    edit->edtcompletename->setText(S("初一(1)班"));
    // Clearing the text also drops the id behind it: class_teacher_id goes from 701 to 0 in the
    // query below.
    edit->cbbclassteacher->clear(); // no class teacher
    edit->btnokClick();
    EXPECT_EQ(edit->result(), QDialog::Accepted);
    // Room 77 was loaded but is not touched here, while head count 45 and code C1 were never
    // loaded; all three must still be in the record.
    EXPECT_EQ(
        column(S("select complete_name,grade_id,class_teacher_id,class_room_id,student_count,code,sequence "
                 "from school_class where id=801")),
        QStringList{S("初一(1)班|601|0|77|45|C1|4")});

    auto dlg = open<Tfrmschoolclassinfo>(0);
    EXPECT_EQ(dlg->edtsequence->value(), 5);
    dlg->edtname->setText(S("2班"));
    dlg->btnokClick();
    EXPECT_EQ(dlg->EditContext->GetResultString(S("name")), S("2班"));
    // Choosers left empty are stored as 0 and not as null, which column() would show as an empty
    // cell.
    EXPECT_EQ(
        column(S("select grade_id,class_teacher_id,class_room_id,active from school_class where name='2班'")),
        QStringList{S("0|0|0|1")});
}

TEST_F(SchoolEditors, HostileNamesSaveAndRefuseTheirDuplicatesVerbatim)
{
    // A fresh editor for each name, because an accepted save closes it. The names are then read
    // back in id order and must equal the input, character for character.
    for (const QString &name : HostileNames()) {
        auto dlg = open<Tfrmschooldeptinfo>(0);
        dlg->edtname->setText(name);
        dlg->btnokClick();
        EXPECT_EQ(dlg->result(), QDialog::Accepted) << name.toStdString();
    }
    EXPECT_EQ(column(S("select name from school_department where id>=1000 order by id")), HostileNames());
    for (const QString &name : HostileNames()) {
        messages.Texts.clear();
        auto dlg = open<Tfrmschooldeptinfo>(0);
        dlg->edtname->setText(name);
        dlg->btnokClick();
        // Exactly one text means that the duplicate was recognised. A name misread by the check
        // would be saved without a message and push the count below past 2 + 5 = 7.
        EXPECT_EQ(messages.Texts.size(), 1) << name.toStdString();
    }
    EXPECT_EQ(count(S("school_department")), 2 + HostileNames().size());
}
