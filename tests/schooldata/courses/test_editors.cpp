// The course and place editors: save, save-and-continue, copy and edit, the
// empty-name and duplicate checks, public courses left out of both, and
// hostile names stored and refused verbatim.
#include "CourseFixture.h"

#include "core/util/Pinyin.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

using CourseEditors = CourseFixture;
} // namespace

TEST_F(CourseEditors, NewCourseContinuesEmptyWithTheNextRegularOrder)
{
    const QStringList publics = publicCourses();
    auto dlg = open<Tfrmcourseinfo>(0);
    EXPECT_TRUE(dlg->chkContinue->isVisible());
    // The regular courses have orders 3 and 5, so the next is 6. Counting the public ones, at 98
    // and 99, would give 100.
    EXPECT_EQ(dlg->edtsequence->value(), 6); // public courses' orders do not count
    dlg->edtname->setText(S(" 物理 "));
    dlg->edtcompletename->setText(S(" 物理课"));
    dlg->edtshortname->setText(S("物 "));
    dlg->chkContinue->setChecked(true);
    dlg->btnokClick();
    // With the continue box ticked the save keeps the dialog open and empties the names for the
    // next course.
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(messages.Boxes + messages.Texts, QStringList());
    EXPECT_TRUE(dlg->edtname->text().isEmpty());
    EXPECT_TRUE(dlg->edtcompletename->text().isEmpty());
    EXPECT_TRUE(dlg->edtshortname->text().isEmpty());
    // The course just saved took 6, so the proposal moves on by one.
    EXPECT_EQ(dlg->edtsequence->value(), 7);

    // A public course's name is free for a regular course.
    dlg->edtname->setText(S("班会"));
    dlg->chkContinue->setChecked(false);
    dlg->btnokClick();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->EditContext->GetResultString(S("name")), S("班会"));
    // The two new rows come in the order they were saved. The code letters are derived from the
    // name after its blanks are removed, and both rows are regular and active.
    EXPECT_EQ(
        column(S("select name,complete_name,short_name,alias,code,pycode,sequence,is_public_course,active "
                 "from course_course where is_public_course=0 and id not in (501,502) order by id")),
        QStringList({S("物理|物理课|物|||%1|6|0|1").arg(GetPinyinInitials(S("物理"))), // names cleaned
                     S("班会|||||%1|7|0|1").arg(GetPinyinInitials(S("班会")))}));
    // Guards the comparison above, which would also hold if the initials came back empty on both
    // sides.
    EXPECT_FALSE(GetPinyinInitials(S("物理")).isEmpty());
    EXPECT_EQ(publicCourses(), publics);
}

// A copy is checked like a new course, while an edit leaves its own row out of the check. In both
// cases the public courses neither block a name nor change.
TEST_F(CourseEditors, CopyAndEditCountOnlyRegularCoursesAsDuplicates)
{
    const QStringList publics = publicCourses();
    auto copy = open<Tfrmcourseinfo>(2, 501);
    EXPECT_EQ(copy->edtname->text(), S("语文"));
    EXPECT_EQ(copy->edtcompletename->text(), S("语文课"));
    // A copy takes the next free order, 6, and not the 3 of its source.
    EXPECT_EQ(copy->edtsequence->value(), 6);
    copy->btnokClick();
    // The copy still bears the source's name, so it is refused. The dialog stays open and is used
    // again below with a new name.
    EXPECT_EQ(messages.Texts, QStringList{BulletLine(S("课程名称[语文]已存在，请重新输入"))});
    copy->edtname->setText(S("语文二"));
    copy->btnokClick();
    EXPECT_EQ(copy->result(), QDialog::Accepted);
    EXPECT_EQ(column(S("select name,complete_name,short_name,sequence from course_course where "
                       "is_public_course=0 and id not in (501,502)")),
              QStringList{S("语文二|语文课|语|6")});

    // Renaming to another regular course is refused with the new name; to a
    // public course's name it passes, and the edit keeps alias and code.
    messages.Texts.clear();
    auto edit = open<Tfrmcourseinfo>(1, 502);
    EXPECT_FALSE(edit->chkContinue->isVisible());
    EXPECT_EQ(edit->edtsequence->value(), 5);
    // The blanks are removed before the comparison, so the name is recognised as taken and appears
    // without them in the message.
    edit->edtname->setText(S(" 语文 "));
    edit->btnokClick();
    EXPECT_EQ(messages.Texts, QStringList{BulletLine(S("课程名称[语文]已存在，请重新输入"))});
    EXPECT_TRUE(edit->isVisible());
    edit->edtname->setText(S("数学"));
    edit->btnokClick(); // its own name
    EXPECT_EQ(edit->result(), QDialog::Accepted);
    auto rename = open<Tfrmcourseinfo>(1, 501);
    rename->edtname->setText(S("班会"));
    rename->edtsequence->setValue(9);
    rename->btnokClick();
    EXPECT_EQ(rename->result(), QDialog::Accepted);
    // The initials follow the new name, while the complete and short names keep what the row held.
    EXPECT_EQ(column(S("select name,complete_name,short_name,alias,code,pycode,sequence from course_course "
                       "where id=501")),
              QStringList{S("班会|语文课|语|别名|C1|%1|9").arg(GetPinyinInitials(S("班会")))});
    EXPECT_EQ(publicCourses(), publics);
}

TEST_F(CourseEditors, PlaceStartsAtZeroAndACopyKeepsTheCapacity)
{
    auto dlg = open<Tfrmcourseplaceinfo>(0);
    // Unlike courses, places get no proposed order: the stored ones go up to 2, yet a new place
    // starts at 0.
    EXPECT_EQ(dlg->edtsequence->value(), 0);
    EXPECT_EQ(dlg->edtclassmaxcount->value(), 0);
    EXPECT_EQ(dlg->edtclassmaxcount->maximum(), 100);
    // Blanks around a new name go: names are stored cleaned.
    dlg->edtname->setText(S(" 102室 "));
    dlg->edtclassmaxcount->setValue(3);
    dlg->edtsequence->setValue(4);
    dlg->chkContinue->setChecked(true);
    dlg->btnokClick();
    EXPECT_TRUE(dlg->edtname->text().isEmpty());
    // After save-and-continue the numbers go back to 0 along with the name, so the next place does
    // not inherit the 3 and 4.
    EXPECT_EQ(dlg->edtclassmaxcount->value(), 0);
    EXPECT_EQ(dlg->edtsequence->value(), 0);
    EXPECT_EQ(column(S("select name,alias,code,class_max_count,sequence,active from course_place where id "
                       "not in (501,502)")),
              QStringList{S("102室|||3|4|1")});

    auto copy = open<Tfrmcourseplaceinfo>(2, 502);
    EXPECT_EQ(copy->edtname->text(), S("操场"));
    EXPECT_EQ(copy->edtclassmaxcount->value(), 10);
    // The source has order 2. A copy takes over the capacity but starts at 0 like a new place.
    EXPECT_EQ(copy->edtsequence->value(), 0);
    copy->edtname->setText(S("操场二"));
    copy->btnokClick();
    EXPECT_EQ(copy->result(), QDialog::Accepted);
    EXPECT_EQ(column(S("select class_max_count,sequence from course_place where name='操场二'")),
              QStringList{S("10|0")});
    // The source row is still there with its capacity, so the copy was inserted and did not
    // overwrite it.
    EXPECT_EQ(count(S("course_place"), S("id=502 and class_max_count=10")), 1);

    // An edit writes what it shows and keeps alias and code.
    auto edit = open<Tfrmcourseplaceinfo>(1, 501);
    EXPECT_EQ(edit->edtsequence->value(), 1);
    EXPECT_EQ(edit->edtclassmaxcount->value(), 2);
    // A spin box holds a value to its maximum, so 150 becomes 100 and that is what gets saved.
    edit->edtclassmaxcount->setValue(150); // beyond the box: 100
    edit->btnokClick();
    EXPECT_EQ(edit->result(), QDialog::Accepted);
    EXPECT_EQ(column(S("select name,alias,code,class_max_count,sequence from course_place where id=501")),
              QStringList{S("101室|一楼|P1|100|1")});
}

TEST_F(CourseEditors, EmptyNamesAndDuplicatesAreRefusedWithTheirTexts)
{
    exec(S("insert into course_place(id,name) values(503,' 102室 ');"));
    auto course = open<Tfrmcourseinfo>(0);
    auto place = open<Tfrmcourseplaceinfo>(0);
    // Both editors share a base class, so one loop can drive them. The pointers are borrowed from
    // course and place, which have to outlive the table.
    const struct {
        TfrmSchoolDataInfo *Editor;
        const char *Name;
        const char *Text;
    } cases[] = {
        {course.get(), "  ", "请输入课程名称"},
        {course.get(), " 数学", "课程名称[数学]已存在，请重新输入"},
        {place.get(), "", "请输入场地名称"},
        {place.get(), " 101室  ", "场地名称[101室]已存在，请重新输入"},
    };
    const QStringList before = courses() + places();
    for (const auto &c : cases) {
        // Emptied on each pass, so that the comparison below sees the message of this case alone.
        messages.Texts.clear();
        c.Editor->edtname->setText(S(c.Name));
        c.Editor->btnokClick();
        EXPECT_EQ(messages.Texts, QStringList{BulletLine(S(c.Text))}) << c.Text;
        EXPECT_TRUE(c.Editor->isVisible());
    }
    // Compared once after all the cases: none of the four refusals may have written a row.
    EXPECT_EQ(courses() + places(), before);
}

TEST_F(CourseEditors, HostileNamesAreStoredAndRefusedVerbatim)
{
    for (const QString &name : HostileNames()) {
        auto course = open<Tfrmcourseinfo>(0);
        auto place = open<Tfrmcourseplaceinfo>(0);
        for (TfrmSchoolDataInfo *dlg : {static_cast<TfrmSchoolDataInfo *>(course.get()),
                                        static_cast<TfrmSchoolDataInfo *>(place.get())}) {
            dlg->edtname->setText(name);
            // Continuing keeps the dialog open after the save, so the same name can be entered
            // again at once to provoke the duplicate check.
            dlg->chkContinue->setChecked(true);
            dlg->btnokClick();
            EXPECT_TRUE(dlg->RecordAdded) << name.toStdString();
            // Drops whatever the first save reported, so the count of 1 below belongs to the
            // refusal.
            messages.Texts.clear();
            dlg->edtname->setText(name);
            dlg->btnokClick();
            EXPECT_EQ(messages.Texts.size(), 1) << name.toStdString();
            // value(0) gives an empty string when no message came, so a missing refusal fails the
            // check instead of reading past the list.
            EXPECT_TRUE(messages.Texts.value(0).contains(S("[%1]已存在").arg(name))) << name.toStdString();
        }
    }
    // The names were saved one after another, so ordering by id gives them back in the list's
    // order, and the comparison also catches a name that was altered, lost or stored twice.
    EXPECT_EQ(
        column(
            S("select name from course_course where is_public_course=0 and id not in (501,502) order by id")),
        HostileNames());
    EXPECT_EQ(column(S("select name from course_place where id not in (501,502) order by id")),
              HostileNames());
}
