// The list buttons that act on rows (复制新增, 编辑, 删除, 导出) wait for a
// listed row in every list dialog, and 删除 on an empty list asks nothing
// and changes nothing.
#include "ListFixture.h"

#include "rules/RuleViews.h"
#include "shell/baseforms/BaseToolsBar.h"
#include "shell/registry/ViewRegistry.h"

#include <QToolButton>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

class ListRowActions : public SchoolListFixture
{
protected:
    void SetUp() override
    {
        SchoolListFixture::SetUp();
        // SetUp runs before each test, while a function's static is initialised once per process.
        // The views are therefore registered a single time, however many tests the fixture gets.
        static const bool registered = [] {
            RegisterRuleViews();
            return true;
        }();
        (void)registered;
    }
    // The enabled state of the row buttons the list has, by action.
    static QMap<QString, bool> rowButtons(TGridFormBase &list)
    {
        QMap<QString, bool> out;
        // An action without a button is left out of the map instead of being entered as disabled,
        // so a list that offers no copy or export is not failed for it.
        for (const char *action : {"ascopy", "asedit", "asdelete", "asexport"})
            if (QToolButton *b = list.ToolBar->Button(QLatin1String(action)))
                out.insert(QLatin1String(action), b->isEnabled());
        return out;
    }
};
} // namespace

TEST_F(ListRowActions, CopyEditDeleteAndExportWaitForAListedRow)
{
    // Each case names the view to create, the table behind it and an insert for one row that this
    // view must list.
    const struct {
        const char *Form;
        const char *Table;
        const char *Row;
    } cases[] = {
        {"Tfrmselschooldept", "school_department",
         "insert into school_department(id,name) values(9001,'高中部')"},
        {"Tfrmselcourseteachergroup", "course_teacher_group",
         "insert into course_teacher_group(id,name) values(9001,'语文组')"},
        {"Tfrmselcourseteacher", "course_teacher", "insert into course_teacher(id,name) values(9001,'甲')"},
        {"Tfrmselcourse", "course_course",
         "insert into course_course(id,name,is_public_course) values(9001,'语文',0)"},
        {"Tfrmselcourseplace", "course_place", "insert into course_place(id,name) values(9001,'操场')"},
        {"Tfrmselpubliccourse", "course_course",
         "insert into course_course(id,name,is_public_course) values(9001,'班会',1)"},
        {"Tfrmselcourseteacherweeklymutex", "course_mutex",
         "insert into course_mutex(id,name,mutex_type) values(9001,'<甲>|<乙>',2301)"},
        {"Tfrmselcoursecourseweeklymutex", "course_mutex",
         "insert into course_mutex(id,name,mutex_type) values(9001,'<语文>|<数学>',2302)"},
        {"Tfrmselcourseplaceweeklymutex", "course_mutex",
         "insert into course_mutex(id,name,mutex_type) values(9001,'<操场>|<机房>',2303)"},
        {"Tfrmselcourseteacherlimit", "course_limit",
         "insert into course_limit(id,name,limit_type,schedule_period) values(9001,'甲',3001,'anyperiod')"},
        {"Tfrmselcoursehourslimit", "course_limit",
         "insert into course_limit(id,name,limit_type,schedule_period) values(9001,'甲',3003,'anyperiod')"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Form);
        messages.Boxes.clear();
        messages.Texts.clear();
        // Several forms share a table, for example three use course_mutex. Without the delete, row
        // 9001 of the previous case would still be there, so the list would not start empty and
        // the same id would be inserted twice.
        exec(S("delete from %1;").arg(QLatin1String(c.Table)));
        // The unique_ptr owns the form, and list is just a typed view of it. The form is created
        // after the delete so that it opens on an empty table.
        std::unique_ptr<QWidget> form(CreateViewForm(QLatin1String(c.Form), 0));
        auto *list = qobject_cast<TGridFormBase *>(form.get());
        ASSERT_NE(list, nullptr);
        list->show();
        const QMap<QString, bool> empty = rowButtons(*list);
        // The loop below passes on an empty map, so the two buttons that each list must have are
        // asked for first.
        EXPECT_TRUE(empty.contains(S("asedit")) && empty.contains(S("asdelete")));
        for (auto it = empty.cbegin(); it != empty.cend(); ++it)
            EXPECT_FALSE(it.value()) << it.key().toStdString();
        // The button for a new record needs no row. It shows that the row buttons are disabled for
        // want of a row and not because the whole tool bar is.
        EXPECT_TRUE(list->ToolBar->Button(S("asnew"))->isEnabled());

        // Run anyway (a shortcut, a stale click): no question, nothing written.
        list->Actions.Call(S("asdelete"));
        EXPECT_TRUE(messages.Boxes.isEmpty()) << messages.Boxes.join(S(" / ")).toStdString();
        EXPECT_TRUE(messages.Texts.isEmpty());

        // The row is written straight to the database, so the list has to be refreshed before its
        // buttons can react to it.
        exec(S(c.Row));
        list->Actions.Call(S("asrefresh"));
        const QMap<QString, bool> one = rowButtons(*list);
        // Comparing the keys catches a button that disappears after the refresh, which the loop
        // over the remaining ones would miss.
        EXPECT_EQ(one.keys(), empty.keys());
        for (auto it = one.cbegin(); it != one.cend(); ++it)
            EXPECT_TRUE(it.value()) << it.key().toStdString();
    }
}
