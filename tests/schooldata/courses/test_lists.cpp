// The course and place lists as a user meets them: public courses never
// shown, search with hostile names, pickers, the list handing a row to its
// editor, save order, refused deletes, and both lists opened by their menu
// commands.
#include "CourseFixture.h"

#include "controls/grid/DataGrid.h"
#include "shell/session/Lookups.h"
#include "shell/session/MenuCommands.h"
#include "support/Screenshot.h"

#include <QAbstractButton>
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

// Only a part of the refusal text, enough to recognise the reason without depending on the words
// around it.
const QString kReferenced = S("仍有其它记录引用到它");

// Makes an SQL text literal by doubling each single quote: O'Brien becomes 'O''Brien'. The tests
// need it wherever they put a hostile name into their own statements.
QString quoted(const QString &s)
{
    return S("'") + QString(s).replace(S("'"), S("''")) + S("'");
}

// findChildren searches the whole tree below w, so buttons nested inside a tool bar or panel are
// found too.
QStringList buttonTexts(const QWidget &w)
{
    QStringList out;
    for (const QAbstractButton *b : w.findChildren<QAbstractButton *>())
        out << b->text();
    return out;
}

using CourseLists = CourseFixture;
} // namespace

TEST_F(CourseLists, CourseListNeverShowsPublicCoursesWhateverTheSearch)
{
    // Each name is stored twice, once as a regular and once as a public course. A search that
    // forgot the public filter would therefore return two rows. The order 10 puts them behind the
    // two courses of the fixture.
    for (const QString &n : HostileNames())
        exec(S("insert into course_course(name,sequence,is_public_course) values(%1,10,0),(%1,10,1);")
                 .arg(quoted(n)));
    // Names an unescaped condition would also find.
    exec(S("insert into course_course(name,sequence) values('50ab',20),('OBrien',20),('x',20);"));
    QWidget host;
    host.resize(900, 560);
    auto *list = CreateForm<Tfrmselcourse>();
    list->EmbedIn(&host);
    host.show();
    EXPECT_EQ(list->windowTitle(), S("全校课程"));
    EXPECT_TRUE(buttonTexts(*list).contains(S("批量新增")));
    EXPECT_EQ(names(*list->MainData).mid(0, 2), QStringList({S("语文"), S("数学")}));
    // Two courses of the fixture, five hostile names and the three lookalikes make 10; the public
    // twins are not counted.
    EXPECT_EQ(list->MainData->RecordCount(), 2 + HostileNames().size() + 3);

    struct TCase {
        QString Search;
        QStringList Found;
    };
    // 班会 and 公共 occur only in public courses, so these searches must come back empty and must not
    // fall back to the full list.
    QList<TCase> cases{{S("语文"), {S("语文")}}, {S("班会"), {}}, {S("公共"), {}}};
    for (const QString &n : HostileNames())
        cases << TCase{n, {n}};
    // Every search must give exactly its own name. Read as a pattern, 50%_ would also match 50ab,
    // and a name whose quote ended the literal early would break the condition or widen it.
    for (const TCase &c : cases) {
        list->edttext->setText(c.Search);
        QTest::keyClick(list->edttext, Qt::Key_Return);
        EXPECT_EQ(names(*list->MainData), c.Found) << c.Search.toStdString();
        EXPECT_EQ(names(*list->MainData, "is_public_course").count(S("1")), 0);
    }
    // An empty search brings the full list back, so the picture shows all rows and not the result
    // of the last case.
    list->edttext->clear();
    QTest::keyClick(list->edttext, Qt::Key_Return);
    QTest::qWait(20); // the tool bar lays out its buttons
    const QImage img = Screenshot::save(list, S("schooldata_course_list"));
    EXPECT_TRUE(Screenshot::notBlank(img));
}

TEST_F(CourseLists, SaveOrderRenumbersRegularCoursesOnly)
{
    const QStringList publics = publicCourses();
    std::unique_ptr<Tfrmselcourse> list(CreateForm<Tfrmselcourse>());
    // From the first row, 语文 moves one place down and 数学 takes the lead. Saving numbers the rows
    // from 1 in the order shown, so the old order 5 of 数学 becomes 1.
    list->MainData->First();
    list->MoveCurrent(true);
    list->SaveSequence();
    EXPECT_TRUE(messages.Boxes.contains(S("是否确认保存【课程】显示排序?")));
    EXPECT_EQ(column(S("select name,sequence from course_course where is_public_course=0 order by sequence")),
              QStringList({S("数学|1"), S("语文|2")}));
    EXPECT_EQ(publicCourses(), publics);
}

TEST_F(CourseLists, PickersHandTheRowBackOnEnter)
{
    struct TCase {
        bool (*Pick)(TSqlParams &);
        const char *Name;
        QVariantMap Expected;
    };
    const TCase cases[] = {
        {&PickCourses, "数学", {{S("id"), 502}, {S("short_name"), S("数")}, {S("sequence"), 5}}},
        {&PickPlaces, "操场", {{S("id"), 502}, {S("sequence"), 2}}},
    };
    for (const TCase &c : cases) {
        const QString name = S(c.Name);
        // Set before Pick is called, because the picker is modal and Pick returns only after the
        // list closes. Locate decides which row is handed back, and Return on the grid accepts it
        // like the OK button.
        AnswerNextModal([name](QWidget *w) {
            auto *list = dynamic_cast<TfrmSchoolDataList *>(w);
            ASSERT_TRUE(list);
            EXPECT_TRUE(list->btnok->isVisible());
            ASSERT_TRUE(list->MainData->Locate(S("name"), name));
            list->MainGrid->setFocus();
            QTest::keyClick(list->MainGrid, Qt::Key_Return);
        });
        TSqlParams params;
        ASSERT_TRUE(c.Pick(params)) << c.Name;
        QVariantMap got;
        // Gathered by name, so the test does not depend on the order of the parameters. Values are
        // compared as text, which makes a number and its string form equal.
        for (const TSqlParam &p : params)
            got.insert(p.Name, p.Value);
        EXPECT_EQ(got.value(S("name")).toString(), name);
        for (auto it = c.Expected.constBegin(); it != c.Expected.constEnd(); ++it)
            EXPECT_EQ(got.value(it.key()).toString(), it.value().toString())
                << c.Name << " " << it.key().toStdString();
    }
}

TEST_F(CourseLists, PlaceCopyFromTheListKeepsTheCapacity)
{
    std::unique_ptr<Tfrmselcourseplace> list(CreateForm<Tfrmselcourseplace>());
    list->show();
    ASSERT_TRUE(list->MainData->Locate(S("name"), S("操场")));
    // The checks inside the handler run only if the editor really opens. Without this flag a copy
    // command that did nothing would skip them unnoticed.
    bool seen = false;
    AnswerNextModal([&](QWidget *w) {
        auto *dlg = dynamic_cast<Tfrmcourseplaceinfo *>(w);
        ASSERT_TRUE(dlg);
        seen = true;
        // The copy takes the capacity 10 of 操场 but not its order 2, which starts again at 0.
        EXPECT_EQ(dlg->edtclassmaxcount->value(), 10);
        EXPECT_EQ(dlg->edtsequence->value(), 0);
        dlg->edtname->setText(S("操场东"));
        dlg->btnokClick();
    });
    list->Actions.Call(S("ascopy"));
    EXPECT_TRUE(seen);
    EXPECT_EQ(column(S("select name,class_max_count,sequence from course_place where id not in (501,502)")),
              QStringList{S("操场东|10|0")});
    EXPECT_EQ(list->MainData->FieldByName(S("name"))->AsString(), S("操场东")); // the new row is current
}

TEST_F(CourseLists, ReferencedCourseAndPlaceAreRefusedAndKept)
{
    const QStringList publics = publicCourses();
    std::unique_ptr<Tfrmselcourse> courses(CreateForm<Tfrmselcourse>());
    std::unique_ptr<Tfrmselcourseplace> places(CreateForm<Tfrmselcourseplace>());
    // Both tables use the same ids: 501 is referenced by a plan line and 502 is free, so one loop
    // serves both lists.
    const struct {
        TfrmSchoolDataList *List;
        const char *Table;
    } cases[] = {{courses.get(), "course_course"}, {places.get(), "course_place"}};
    for (const auto &c : cases) {
        // Emptied for each list, so that the refusal recorded for the course cannot pass for the
        // one expected from the place.
        messages.Boxes.clear();
        messages.Texts.clear();
        const int before = count(S(c.Table));
        // The plan line's course and place stay, with the data layer's reason.
        ASSERT_TRUE(c.List->MainData->Locate(S("id"), 501));
        c.List->Actions.Call(S("asdelete"));
        EXPECT_TRUE(told(kReferenced)) << c.Table;
        EXPECT_EQ(count(S(c.Table), S("id=501")), 1);
        // An unused one goes.
        ASSERT_TRUE(c.List->MainData->Locate(S("id"), 502));
        c.List->Actions.Call(S("asdelete"));
        EXPECT_EQ(count(S(c.Table), S("id=502")), 0) << c.Table;
        EXPECT_EQ(count(S(c.Table)), before - 1);
    }
    EXPECT_EQ(publicCourses(), publics);
}

TEST_F(CourseLists, MenuCommandsShowTheCourseAndPlaceLists)
{
    // Only the course list offers the batch add, and both its button and its action are checked,
    // since either could be present without the other. The expected names leave out the public
    // courses.
    const struct {
        int Command;
        const char *Title;
        const char *Picture;
        bool BatchAdd;
        QStringList Names;
    } cases[] = {
        {100103, "全校课程", "schooldata_course_list_menu", true, {S("语文"), S("数学")}},
        {100105, "教室场地名称", "schooldata_place_list", false, {S("101室"), S("操场")}},
    };
    for (const auto &c : cases) {
        bool seen = false;
        AnswerNextModal([&](QWidget *w) {
            auto *list = dynamic_cast<TfrmSchoolDataList *>(w);
            ASSERT_TRUE(list);
            seen = true;
            w->resize(900, 560);
            EXPECT_EQ(w->windowTitle(), S(c.Title));
            EXPECT_EQ(names(*list->MainData), c.Names);
            EXPECT_EQ(buttonTexts(*w).contains(S("批量新增")), c.BatchAdd) << c.Command;
            EXPECT_EQ(list->Actions.Exists(S("asbatchaddinfo")), c.BatchAdd) << c.Command;
            // Lets the event loop run so that the tool bar is laid out at the new size before the
            // picture is taken.
            QTest::qWait(20);
            const QImage img = Screenshot::save(w, S(c.Picture));
            EXPECT_TRUE(Screenshot::notBlank(img));
            // The list is modal: unless it is closed here, RunMenuCommand does not return and the
            // loop never reaches the next command.
            list->btncancelClick();
        });
        RunMenuCommand(c.Command);
        EXPECT_TRUE(seen) << c.Command;
    }
    // A command nobody handles would answer with this "not finished yet" message.
    EXPECT_FALSE(messages.Boxes.contains(S("该功能尚未完成")));
}
