// The public-course editor: the empty-name and duplicate checks among public
// courses only, save and save-and-continue, copy and edit.
#include "PublicCourseFixture.h"

#include "core/util/Pinyin.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

using PublicCourseEditor = PublicCourseFixture;
} // namespace

TEST_F(PublicCourseEditor, RefusesEmptyAndDuplicatePublicNamesOnly)
{
    // The cases share one database and run in order, so a course saved by one is there for the
    // next. That is why the new 数学 gets order 10 and the copy after it 11.
    const struct {
        int mode, id;
        const char *name;
        const char *refusal; // none: saved
    } cases[] = {
        {0, 0, "  ", "请输入课程名称"},
        {0, 0, " 班会 ", "课程名称[班会]已存在，请重新输入"},
        {2, 601, "班会", "课程名称[班会]已存在，请重新输入"}, // a copy keeping the name
        {1, 601, "升旗", "课程名称[升旗]已存在，请重新输入"},
        {1, 601, "班会", nullptr},   // an edit keeping its name
        {0, 0, "数学", nullptr},     // a regular course's name
        {2, 603, "升旗二", nullptr}, // a copy under a new name
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(c.mode));
        // Messages pile up over the loop, so they are cleared to let each case be compared with
        // its own refusal alone.
        messages.Texts.clear();
        const int before = count(S("course_course"));
        auto dlg = open(c.mode, c.id);
        dlg->edtname->setText(S(c.name));
        dlg->btnokClick();
        if (c.refusal) {
            // The name is trimmed before it is checked: two blanks count as empty, and " 班会 " is
            // reported as [班会].
            EXPECT_EQ(messages.Texts, QStringList{BulletLine(S(c.refusal))});
            EXPECT_TRUE(dlg->isVisible());
            EXPECT_EQ(count(S("course_course")), before);
        } else {
            EXPECT_TRUE(messages.Texts.isEmpty());
            EXPECT_EQ(dlg->result(), QDialog::Accepted);
            // An edit rewrites its own row, while a new course or a copy adds exactly one.
            EXPECT_EQ(count(S("course_course")), before + (c.mode == 1 ? 0 : 1));
        }
    }
    // The regular 数学 keeps its row beside the new public one. The copy of 603 carries over the
    // complete and short names but not the order: it gets 11, not the 9 of its source.
    EXPECT_EQ(column(S("select name,complete_name,short_name,sequence,is_public_course from course_course "
                       "where name in ('数学','升旗二') order by id")),
              (QStringList{S("数学|数学课|数|2|0"), S("数学|||10|1"), S("升旗二|升旗仪式|旗|11|1")}));
}

TEST_F(PublicCourseEditor, SaveAndContinueEmptiesEveryNameAndProposesTheNextPublicOrder)
{
    exec(S("update course_course set sequence=50 where id=501;")); // a regular order does not count
    auto dlg = open(0);
    EXPECT_TRUE(dlg->chkContinue->isVisible());
    EXPECT_EQ(dlg->windowTitle(), S("公共课程信息"));
    // The highest public order is 9, on course 603, so 10 is proposed. Counting course 501 as well
    // would give 51.
    EXPECT_EQ(dlg->edtsequence->value(), 10);
    dlg->edtname->setText(S(" 午休 "));
    dlg->edtcompletename->setText(S("午间休息"));
    dlg->edtshortname->setText(S("休"));
    dlg->chkContinue->setChecked(true);
    // The picture is taken before saving, because saving empties the name fields.
    const QImage img = Screenshot::save(dlg.get(), S("rules_public_course_editor"));
    EXPECT_TRUE(Screenshot::notBlank(img));
    dlg->btnokClick();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->edtname->text().isEmpty());
    EXPECT_TRUE(dlg->edtcompletename->text().isEmpty());
    EXPECT_TRUE(dlg->edtshortname->text().isEmpty());
    // The course just saved took 10, so the proposal moves on to 11 without the editor being
    // reopened.
    EXPECT_EQ(dlg->edtsequence->value(), 11);
    // The query finds the row by the trimmed name, although it was typed with blanks around it.
    // The pycode was never entered; it is worked out from the name on saving.
    EXPECT_EQ(column(S("select name,complete_name,short_name,pycode,sequence,is_public_course,active from "
                       "course_course where name='午休'")),
              QStringList{S("午休|午间休息|休|%1|10|1|1").arg(GetPinyinInitials(S("午休")))});
    // Without this check the comparison above would also pass if both the stored code and the
    // expected one were empty.
    EXPECT_FALSE(GetPinyinInitials(S("午休")).isEmpty());
}

TEST_F(PublicCourseEditor, EditShowsTheStoredValuesAndWritesOnlyThatCourse)
{
    const QStringList regular = regularCourses();
    // The course starts inactive, and the row expected at the end has active back at 1, so saving
    // in the editor sets it.
    exec(S("update course_course set active=0 where id=602;"));
    auto dlg = open(1, 602);
    EXPECT_FALSE(dlg->chkContinue->isVisible());
    // Course 602 shares its name with regular course 501, so a load or save that went by name
    // alone could hit the wrong row.
    EXPECT_EQ(dlg->edtname->text(), S("语文"));
    EXPECT_EQ(dlg->edtcompletename->text(), S("公共语文"));
    EXPECT_EQ(dlg->edtshortname->text(), S("公语"));
    EXPECT_EQ(dlg->edtsequence->value(), 1);
    dlg->edtshortname->setText(S("公"));
    dlg->edtsequence->setValue(7);
    dlg->btnokClick();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // The saved values can be read from EditContext once the editor has closed, including the
    // name, which was not changed here.
    EXPECT_EQ(dlg->EditContext->GetResultString(S("name")), S("语文"));
    EXPECT_EQ(
        column(S("select name,complete_name,short_name,sequence,is_public_course,active from course_course "
                 "where id=602")),
        QStringList{S("语文|公共语文|公|7|1|1")});
    // The snapshot holds every column of the regular courses, so any stray write to one of them
    // shows up here.
    EXPECT_EQ(regularCourses(), regular);
}
