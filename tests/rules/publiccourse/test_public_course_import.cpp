// The public-course workbook: the descriptor's columns, rows matched by name
// among public courses only, repeated and nameless rows listed, hostile
// names stored verbatim, and a large sheet in one document.
#include "PublicCourseFixture.h"

#include "core/util/Pinyin.h"

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

using PublicCourseImport = PublicCourseFixture;
using TRow = SchoolListFixture::TRow;
} // namespace

TEST_F(PublicCourseImport, DescriptorsCarryTheListsColumns)
{
    std::unique_ptr<Tfrmselpubliccourse> list(CreateForm<Tfrmselpubliccourse>());
    const QStringList fields{S("name"), S("complete_name"), S("short_name"), S("sequence")};
    // Export and import describe the same columns under the same title, prefix and format type;
    // the import only puts one empty entry in front.
    for (bool exportMode : {true, false}) {
        SCOPED_TRACE(exportMode ? "export" : "import");
        auto d = list->MakeExchange(exportMode);
        EXPECT_EQ(d->Title, S("公共课程"));
        EXPECT_EQ(d->FilePrefix, S("公共课程-"));
        EXPECT_EQ(d->FormatType, S("asselpubliccourse"));
        QStringList declared;
        for (int r = 0; r < d->FieldList->RecordCount(); ++r)
            declared << d->FieldList->RowValue(r, 0).toString();
        // The import offers "不指定" (no field) first.
        EXPECT_EQ(declared, exportMode ? fields : QStringList{QString()} + fields);
    }
}

TEST_F(PublicCourseImport, RowsUpdateTheirPublicCourseOrAddOneAndOthersAreListed)
{
    const QStringList regular = regularCourses();
    std::unique_ptr<Tfrmselpubliccourse> list(CreateForm<Tfrmselpubliccourse>());
    // In order, the rows match a course once blanks are trimmed, match one but bring no order,
    // have no name, repeat the first row's name, and add a new course with an empty complete name.
    const QList<TRow> rows{
        {{"name", S(" 班会 ")}, {"complete_name", S("主题班会")}, {"short_name", S("班")}, {"sequence", 4}},
        {{"name", S("语文")},
         {"complete_name", S("公共语文课")},
         {"short_name", S("语")},
         {"sequence", QVariant()}},
        {{"name", S("")}, {"complete_name", S("无名")}, {"short_name", S("无")}, {"sequence", 1}},
        {{"name", S("班会")}, {"complete_name", S("第二行")}, {"short_name", S("二")}, {"sequence", 8}},
        {{"name", S("阅读")}, {"complete_name", S("")}, {"short_name", S("阅")}, {"sequence", 12}},
    };
    auto d = importOf(*list, rows);
    // The import goes through the list form, which also reloads its own rows, as the check on
    // MainData below relies on.
    list->ImportTable(*d->DataTable);
    EXPECT_EQ(messages.Boxes, QStringList{S("导入成功！")});
    // Rows are numbered from 1 in sheet order, and both skipped rows are reported in one text.
    // Skipping them does not hold back the success box for the rest.
    EXPECT_EQ(messages.Texts,
              QStringList{S("第3行：课程名称为空，已跳过\r\n第4行：课程名称[班会]重复，已跳过")});
    // An import works out the pycode from the name again. The expected codes are therefore
    // computed for the rows in the sheet, while 升旗, which is not in it, keeps its stored SQ.
    const QString yw = GetPinyinInitials(S("语文"));
    // Ordered by id, so the new course comes last. 班会 has the values of row 1, not those of its
    // repeat in row 4, and 语文 keeps order 1 because its cell was empty.
    EXPECT_EQ(publicCourses(), (QStringList{S("班会|主题班会|班|4|%1|1").arg(GetPinyinInitials(S("班会"))),
                                            S("语文|公共语文课|语|1|%1|1").arg(yw), // order kept
                                            S("升旗|升旗仪式|旗|9|SQ|1"),
                                            S("阅读||阅|12|%1|1").arg(GetPinyinInitials(S("阅读")))}));
    // The sheet names 语文, which is also regular course 501; only the public course of that name
    // may change.
    EXPECT_EQ(regularCourses(), regular);
    // The list is in display order instead: 1, 4, 9 and 12.
    EXPECT_EQ(names(*list->MainData), (QStringList{S("语文"), S("班会"), S("升旗"), S("阅读")}));

    // Twice: nothing new.
    list->ImportTable(*d->DataTable);
    // Three courses from the fixture plus 阅读. The second run finds 阅读 by name and updates it.
    EXPECT_EQ(count(S("course_course"), S("is_public_course=1")), 4);
}

TEST_F(PublicCourseImport, HostileNamesAreStoredAndMatchedVerbatim)
{
    std::unique_ptr<Tfrmselpubliccourse> list(CreateForm<Tfrmselpubliccourse>());
    QList<TRow> rows;
    for (const QString &n : HostileNames())
        rows << TRow{{"name", n}, {"short_name", n.left(2)}, {"sequence", 5}};
    // Adds a comma, a bar and a percent sign, characters that could be taken for separators or a
    // wildcard if the name were not handled as plain text.
    rows << TRow{{"name", S("a,b|c%")}, {"short_name", S("逗")}, {"sequence", 6}};
    auto d = importOf(*list, rows);
    list->ImportTable(*d->DataTable);
    list->ImportTable(*d->DataTable); // matched again, not added
    // The name has to be the first pair in each row, as first() reads it. Its quotes are doubled
    // so that it can stand inside an SQL literal.
    for (const TRow &r : rows)
        EXPECT_EQ(column(S("select count(*) from course_course where is_public_course=1 and name=%1")
                             .arg(S("'") + r.first().second.toString().replace(S("'"), S("''")) + S("'"))),
                  QStringList{S("1")})
            << r.first().second.toString().toStdString();
    // The total shows that no name was dropped or merged with another, which the count for each
    // name alone would not.
    EXPECT_EQ(count(S("course_course"), S("is_public_course=1")), 3 + rows.size());
}

TEST_F(PublicCourseImport, ASheetWithoutNamesWritesNothingAndSaysWhy)
{
    std::unique_ptr<Tfrmselpubliccourse> list(CreateForm<Tfrmselpubliccourse>());
    const QStringList before = publicCourses();
    // The name is a single blank, which must count as empty after trimming, so the sheet has no
    // usable row at all.
    auto d = importOf(*list, {{{"name", S(" ")}, {"short_name", S("空")}, {"sequence", 1}}});
    list->ImportTable(*d->DataTable);
    EXPECT_TRUE(messages.Boxes.filter(S("导入成功")).isEmpty());
    // Boxes and texts are searched together, so either route will do, but each message must turn
    // up in exactly one entry.
    EXPECT_EQ((messages.Boxes + messages.Texts).filter(S("没有可导入的公共课程")).size(), 1);
    EXPECT_EQ((messages.Boxes + messages.Texts).filter(S("第1行：课程名称为空，已跳过")).size(), 1);
    EXPECT_EQ(publicCourses(), before);
}

TEST_F(PublicCourseImport, FiveThousandRowsGoInOneDocument)
{
    std::unique_ptr<Tfrmselpubliccourse> list(CreateForm<Tfrmselpubliccourse>());
    QList<TRow> rows;
    // The names run from 课程0 to 课程4999, all different and none in the fixture, so each row must
    // add a course.
    for (int i = 0; i < 5000; ++i)
        rows << TRow{{"name", S("课程%1").arg(i)}, {"short_name", S("课")}, {"sequence", i}};
    auto d = importOf(*list, rows);
    list->ImportTable(*d->DataTable);
    EXPECT_EQ(messages.Boxes, QStringList{S("导入成功！")});
    // 5000 new courses plus the fixture's three.
    EXPECT_EQ(count(S("course_course"), S("is_public_course=1")), 5003);
}
