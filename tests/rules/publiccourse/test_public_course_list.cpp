// The public-course list: public courses only, in display order, searched
// literally; the order saved; a course still fixed in a slot refused on
// delete; opened by its launcher.
#include "PublicCourseFixture.h"

#include "shell/session/MenuCommands.h"
#include "support/Screenshot.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Makes an SQL text literal by doubling the quotes inside, so O'Neil becomes 'O''Neil'.
QString quoted(const QString &s)
{
    return S("'") + QString(s).replace(S("'"), S("''")) + S("'");
}

// Collects the captions of buttons at any depth, since findChildren also looks inside nested
// widgets.
QStringList buttonTexts(const QWidget &w)
{
    QStringList out;
    for (const QAbstractButton *b : w.findChildren<QAbstractButton *>())
        out << b->text();
    return out;
}

using PublicCourseList = PublicCourseFixture;
} // namespace

TEST_F(PublicCourseList, ShowsPublicCoursesOnlyInDisplayOrderAndSearchesLiterally)
{
    // Each name goes in twice, once as a public and once as a regular course, so a search that let
    // regular courses through would find two rows.
    for (const QString &n : HostileNames())
        exec(S("insert into course_course(name,sequence,is_public_course) values(%1,20,1),(%1,20,0);")
                 .arg(quoted(n)));
    // Two near misses: 50ab would match a search for 50% if the percent sign worked as a wildcard,
    // and OBrien would match O'Brien if the quote were dropped.
    exec(S("insert into course_course(name,sequence,is_public_course) values('50ab',30,1),('OBrien',30,1);"));
    QWidget host;
    host.resize(900, 560);
    auto *list = CreateForm<Tfrmselpubliccourse>();
    list->EmbedIn(&host);
    host.show();
    EXPECT_EQ(list->windowTitle(), S("公共课程"));
    const QStringList buttons = buttonTexts(*list);
    for (const char *b : {"新建", "复制新增", "编辑", "删除", "导入", "导出", "刷新", "关闭", "保存排序"})
        EXPECT_TRUE(buttons.contains(S(b))) << b;
    EXPECT_FALSE(buttons.contains(S("批量新增")));
    // The fixture's orders 1, 3 and 9 come before the 20 and 30 of the rows added here, so these
    // three lead the list.
    EXPECT_EQ(names(*list->MainData).mid(0, 3), (QStringList{S("语文"), S("班会"), S("升旗")}));
    // Counts only the public half of the twin rows, plus the two near misses.
    EXPECT_EQ(list->MainData->RecordCount(), 3 + HostileNames().size() + 2);

    struct TCase {
        QString Search;
        QStringList Found;
    };
    // 班 shows that part of a name is enough, 数学 finds nothing because only a regular course has
    // that name, and 语文 finds just the public one of two.
    QList<TCase> cases{{S("班"), {S("班会")}}, {S("数学"), {}}, {S("语文"), {S("语文")}}};
    for (const QString &n : HostileNames())
        cases << TCase{n, {n}};
    for (const TCase &c : cases) {
        list->edttext->setText(c.Search);
        // The search runs on Return, not while the text is being set.
        QTest::keyClick(list->edttext, Qt::Key_Return);
        EXPECT_EQ(names(*list->MainData), c.Found) << c.Search.toStdString();
        // Names alone cannot tell a public course from its regular twin, so the flag of the rows
        // found is checked as well.
        EXPECT_EQ(names(*list->MainData, "is_public_course").count(S("0")), 0);
    }
    // An empty search brings the whole list back for the picture.
    list->edttext->clear();
    QTest::keyClick(list->edttext, Qt::Key_Return);
    QTest::qWait(20);
    const QImage img = Screenshot::save(list, S("rules_public_course_list"));
    EXPECT_TRUE(Screenshot::notBlank(img));
}

TEST_F(PublicCourseList, SavedOrderRenumbersPublicCoursesOnly)
{
    const QStringList regular = regularCourses();
    std::unique_ptr<Tfrmselpubliccourse> list(CreateForm<Tfrmselpubliccourse>());
    list->MainData->Locate(S("id"), 603);
    // Moves 升旗 up one place, from 语文, 班会, 升旗 to 语文, 升旗, 班会. Saving then numbers the rows from 1 in
    // that order, so the old 1, 3, 9 become 1, 2, 3.
    list->MoveCurrent(false);
    list->SaveSequence();
    EXPECT_EQ(messages.Boxes, (QStringList{S("是否确认保存【公共课程】显示排序?"), S("保存排序成功")}));
    EXPECT_EQ(column(S("select name,sequence from course_course where is_public_course=1 order by sequence")),
              (QStringList{S("语文|1"), S("升旗|2"), S("班会|3")}));
    // The regular courses have orders 1 and 2 of their own, which the renumbering must leave
    // alone.
    EXPECT_EQ(regularCourses(), regular);
}

TEST_F(PublicCourseList, ACourseFixedInSlotsIsNotDeleted)
{
    std::unique_ptr<Tfrmselpubliccourse> list(CreateForm<Tfrmselpubliccourse>());
    // The count of 3 is made up of two slots in class rule 1500 and one in the school-wide rule.
    // The fourth line in the fixture has is_schedule 1, not 601, and does not count.
    const QString refused = BulletLine(S("公共课程[班会]已用于3个固排时段，请先清除"));
    // The current row, then ticked with a free course: nothing goes, no question.
    list->MainData->Locate(S("id"), 601);
    // Nothing is ticked yet, so the delete applies to the current row.
    list->Actions.Call(S("asdelete"));
    EXPECT_EQ(messages.Texts, QStringList{refused});
    EXPECT_TRUE(messages.Boxes.isEmpty());
    // Ticks one fixed and one free course together. The refusal covers the whole choice, so 603
    // stays too although it could go by itself.
    for (int id : {601, 603}) {
        list->MainData->Locate(S("id"), id);
        list->MainData->Edit();
        list->MainData->FieldByName(S("checked"))->SetAsInteger(1);
        list->MainData->Post();
    }
    list->Actions.Call(S("asdelete"));
    // The second entry is the same text again: only the fixed course is named, not the free one.
    EXPECT_EQ(messages.Texts, (QStringList{refused, refused}));
    EXPECT_EQ(count(S("course_course"), S("is_public_course=1")), 3);

    // A free course goes after the question; the fixed marks stay.
    list->Refresh();
    // The reload has dropped the ticks, so the delete takes the current row again. If 601 were
    // still ticked, it would be refused as before.
    list->MainData->Locate(S("id"), 603);
    list->Actions.Call(S("asdelete"));
    // This is the only question in the whole test, so the two refusals asked none. It shows the
    // complete name, where the refusal shows the plain one.
    EXPECT_EQ(messages.Boxes, QStringList{S("确定要删除[升旗仪式]吗?")});
    EXPECT_EQ(names(*list->MainData), (QStringList{S("语文"), S("班会")}));
    EXPECT_EQ(count(S("course_disable_line"), S("is_schedule=601")), 3);
}

TEST_F(PublicCourseList, LauncherOpensTheListModally)
{
    QString title;
    int rows = 0;
    // Has to be set before the launcher is called, which blocks until the list closes. Title and
    // row count are copied out here because the list is only at hand inside the handler.
    AnswerNext<Tfrmselpubliccourse>([&](Tfrmselpubliccourse *list) {
        title = list->windowTitle();
        rows = list->MainData->RecordCount();
        list->reject();
    });
    // The handler closes the list with reject(), so the launcher returns false.
    EXPECT_FALSE(ShowPublicCourseList());
    EXPECT_EQ(title, S("公共课程"));
    EXPECT_EQ(rows, 3);
}
