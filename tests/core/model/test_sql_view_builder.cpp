/*
 * Pins down the exact SQL text built from model field rows. BuildViewSQL writes the base columns,
 * then follows relation fields into left joins, level by level as far as stop allows, and uses a
 * TAliasSet to keep aliases apart; on request it also fills TViewParts. NarrowedViewSQL cuts those
 * parts down to what a read needs, and an empty result means that there is no cut view and the
 * whole one applies. The tests work on rows in memory without a database, so the Unique marks of
 * joins are set by hand where they matter.
 */
#include "core/model/SqlViewBuilder.h"

#include <gtest/gtest.h>

namespace
{

// A field without a relation yields a column of the base table and no join.
TModelFieldRow plain(const QString &name, const QString &domain = QString())
{
    TModelFieldRow r;
    r.name = name;
    r.domain = domain;
    return r;
}

// The join made from a relation field reads displayName from the related table and shows it as
// displayAlias. With stop 1 the related model's own relation fields are followed too; with 0 the
// chain ends here.
TModelFieldRow rel(const QString &name, const QString &relation, const QString &displayAlias, int stop,
                   const QString &domain = QString(), const QString &displayName = QStringLiteral("name"))
{
    TModelFieldRow r;
    r.name = name;
    r.relation = relation;
    r.display_name = displayName;
    r.display_alias = displayAlias;
    r.domain = domain;
    r.stop = stop;
    return r;
}

QString build(const TModelFieldTables &mft, const QString &model, const QString &fields = QString(),
              const QString &joins = QString())
{
    TAliasSet set;
    // A text already in the set must not show up in the view.
    set.insert(QStringLiteral("left over from an earlier build"));
    return BuildViewSQL(mft.value(model), mft, set, model, fields, joins);
}

// A class with its grade expanded, the grade's department not.
TModelFieldTables classGradeDepartment()
{
    TModelFieldTables mft;
    mft[QStringLiteral("school.class")] = {
        plain(QStringLiteral("id")), plain(QStringLiteral("name")),
        rel(QStringLiteral("grade_id"), QStringLiteral("school.grade"), QStringLiteral("grade_name"), 1)};
    mft[QStringLiteral("school.grade")] = {
        rel(QStringLiteral("dept_id"), QStringLiteral("school.department"), QStringLiteral("dept_name"), 0)};
    mft[QStringLiteral("school.department")] = {};
    return mft;
}

} // namespace

TEST(SqlViewBuilder, WorkedExampleSchoolClass)
{
    const TModelFieldTables mft = classGradeDepartment();

    // First come id, name and grade_id as base columns, then the display name from the join
    // grade_id, then dept_id below it. The deeper join alias is the path: grade_id, an underscore,
    // dept_id. Through coalesce, a missing partner gives '' for a name and 0 for dept_id.
    EXPECT_EQ(
        build(mft, QStringLiteral("school.class")).toStdString(),
        "(select school_class.id,school_class.name,school_class.grade_id,"
        "coalesce(grade_id.name,'') as grade_name,coalesce(grade_id.dept_id,0) as dept_id,"
        "coalesce(grade_id_dept_id.name,'') as dept_name from school_class "
        " left outer join school_grade as grade_id on (grade_id.id = school_class.grade_id) "
        " left outer join school_department as grade_id_dept_id on (grade_id_dept_id.id = grade_id.dept_id) "
        ") as v_school_class");
}

// The pieces put back together are the view; a read of a few columns gets
// the view with just those, every join kept.
TEST(SqlViewBuilder, AViewCutToTheColumnsOfARead)
{
    const TModelFieldTables mft = classGradeDepartment();
    TAliasSet set;
    TViewParts parts;
    // The fields text adds two columns, x and y as "q"; the second ends in a quoted name, so no
    // plain column name can be read from it. The last argument receives the pieces.
    const QString view =
        BuildViewSQL(mft.value(QStringLiteral("school.class")), mft, set, QStringLiteral("school.class"),
                     QStringLiteral("[(1+2) as x][y as \"q\"]"), QString(), &parts);
    EXPECT_EQ(QStringLiteral("(select %1 from %2) as %3")
                  .arg(parts.Columns.join(QLatin1Char(',')), parts.From, parts.Alias),
              view);
    // No join is marked Unique at this point, so the text from the table to the view alias is the
    // same for each cut below.
    const QString joins =
        QStringLiteral("school_class  left outer join school_grade as grade_id on (grade_id.id = "
                       "school_class.grade_id)  left outer join school_department as grade_id_dept_id on "
                       "(grade_id_dept_id.id = grade_id.dept_id) ) as v_school_class");
    // A column that ends in no plain name (y as "q") always stays.
    struct Case {
        const char *columns;
        const char *where;
        const char *kept; // empty: the whole view
    } cases[] = {
        {"id,DEPT_NAME", "1=1", "school_class.id,coalesce(grade_id_dept_id.name,'') as dept_name,y as \"q\""},
        {"name", "grade_id > 0 order by x", "school_class.name,school_class.grade_id,(1+2) as x,y as \"q\""},
        {"nothing_of_it", "", "y as \"q\""},
        {"count(*)", "1=1", ""},
        {"id,name,grade_id,grade_name,dept_id,dept_name,x", "1=1", ""},
    };
    // Names match without regard to case, so DEPT_NAME finds dept_name. The where text counts as
    // well: "grade_id > 0 order by x" brings in both columns though the list asks for name alone.
    // An unknown name leaves just the column that always stays. count(*) gives no cut, and a list
    // that covers the whole view leaves nothing to cut, so both results are empty.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.columns);
        const QString cut =
            NarrowedViewSQL(parts, QString(), QString::fromLatin1(c.columns), QString::fromLatin1(c.where));
        if (!*c.kept)
            EXPECT_TRUE(cut.isEmpty()) << cut.toStdString();
        else
            EXPECT_EQ(cut, QStringLiteral("(select %1 from %2").arg(QString::fromLatin1(c.kept), joins));
    }
    // The dialect is applied to the cut view as to the whole one.
    TViewParts dbo{{QStringLiteral("dbo.t.a"), QStringLiteral("dbo.t.b")},
                   QStringLiteral("dbo.t"),
                   QStringLiteral("v_t"),
                   QStringLiteral("dbo.t"),
                   {}};
    // The dbo. prefix is removed for sqlite, and the column is still found by its last part: a
    // matches dbo.t.a.
    EXPECT_EQ(NarrowedViewSQL(dbo, QStringLiteral("sqlite"), u"a", u""),
              QStringLiteral("(select t.a from t) as v_t"));
}

// A read leaves out the unique joins none of its columns read; a join it
// reads keeps the joins it hangs from, a join that is not unique always
// stays, and a column of another form keeps them all.
TEST(SqlViewBuilder, AReadLeavesOutTheUniqueJoinsItDoesNotRead)
{
    TModelFieldTables mft;
    mft[QStringLiteral("school.class")] = {
        plain(QStringLiteral("id")),
        rel(QStringLiteral("grade_id"), QStringLiteral("school.grade"), QStringLiteral("grade_name"), 1),
        rel(QStringLiteral("room_id"), QStringLiteral("course.place"), QStringLiteral("room_name"), 0),
        rel(QStringLiteral("teacher_id"), QStringLiteral("course.teacher"), QStringLiteral("teacher_name"), 0,
            QStringLiteral("[(teacher_id.age + 1) as next_age]"))};
    mft[QStringLiteral("school.grade")] = {
        rel(QStringLiteral("dept_id"), QStringLiteral("school.department"), QStringLiteral("dept_name"), 0)};
    mft[QStringLiteral("school.department")] = {};
    mft[QStringLiteral("course.place")] = {};
    mft[QStringLiteral("course.teacher")] = {};
    TAliasSet set;
    TViewParts parts;
    BuildViewSQL(mft.value(QStringLiteral("school.class")), mft, set, QStringLiteral("school.class"),
                 QString(), QString(), &parts);
    // Each entry shows a join and its parent: the three joins of the class come first, the grade's
    // department after them. A parent is written before the joins that hang from it, since an on
    // clause cannot name a table joined later.
    QStringList aliases;
    for (TViewJoin &j : parts.Joins) {
        aliases << j.Alias + QLatin1Char('<') + j.Parent;
        // course_place plays the join that may multiply rows.
        j.Unique = j.Table != QLatin1String("course_place");
    }
    ASSERT_EQ(aliases.join(u' '), QStringLiteral("grade_id<school_class room_id<school_class "
                                                 "teacher_id<school_class grade_id_dept_id<grade_id"));
    struct Case {
        const char *columns;
        const char *joins; // aliases of the joins kept; "-": the whole view
    } cases[] = {
        {"id", "room_id"},
        {"id,dept_name", "grade_id room_id grade_id_dept_id"},
        {"grade_name", "grade_id room_id"},
        {"*", "-"}, // the token reads teacher_id without a plain form
        {"id,next_age", "grade_id room_id teacher_id grade_id_dept_id"},
    };
    // Reading id leaves room_id, which is not unique. dept_name is read from grade_id_dept_id,
    // which hangs from grade_id, so both come back. next_age reads teacher_id inside a sum, and
    // then all four joins stay; * takes in that column too, so nothing can be left out.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.columns);
        const QString cut = NarrowedViewSQL(parts, QString(), QString::fromLatin1(c.columns), u"1=1");
        if (QLatin1String(c.joins) == QLatin1String("-")) {
            EXPECT_TRUE(cut.isEmpty()) << cut.toStdString();
            continue;
        }
        QStringList kept;
        // Including the word on in the search keeps grade_id from matching the join
        // grade_id_dept_id.
        for (const TViewJoin &j : std::as_const(parts.Joins))
            if (cut.contains(QStringLiteral(" as %1 on ").arg(j.Alias)))
                kept << j.Alias;
        EXPECT_EQ(kept.join(u' '), QString::fromLatin1(c.joins)) << cut.toStdString();
    }
    // Without the teacher's columns, "*" keeps every column and still leaves
    // out the join no column reads.
    TViewParts plainOnly = parts;
    // The dot after teacher_id matters: it takes out teacher_name and next_age but leaves the base
    // column school_class.teacher_id, which needs no join.
    plainOnly.Columns.removeIf([](const QString &c) { return c.contains(QLatin1String("teacher_id.")); });
    const QString all = NarrowedViewSQL(plainOnly, QString(), u" * ", u"1=1");
    EXPECT_EQ(all, QStringLiteral("(select %1 from school_class %2%3%4) as v_school_class")
                       .arg(plainOnly.Columns.join(u','), parts.Joins[0].Text, parts.Joins[1].Text,
                            parts.Joins[3].Text))
        << all.toStdString();
}

TEST(SqlViewBuilder, ShortForms)
{
    TModelFieldTables mft;
    mft[QStringLiteral("course.place")] = {};
    mft[QStringLiteral("res.config")] = {
        plain(QStringLiteral("keyname")), plain(QStringLiteral("k")),
        rel(QStringLiteral("keyvalue"), QStringLiteral("x"), QStringLiteral("v"), 0),
        plain(QStringLiteral("memo"), QStringLiteral("y"))};
    EXPECT_EQ(build(mft, QStringLiteral("course.place")),
              QStringLiteral("(select * from course_place) as v_course_place"));
    // A one-letter field adds no base column; a one-character relation or domain is ignored.
    EXPECT_EQ(build(mft, QStringLiteral("res.config")),
              QStringLiteral("(select res_config.keyname,res_config.keyvalue,res_config.memo from "
                             "res_config) as v_res_config"));
}

// Two relation fields showing the same alias: the later one gets a name derived
// from its full path, and a path met again gets the join alias suffix _2.
TEST(SqlViewBuilder, TakenDisplayAliasGetsDerivedNames)
{
    TModelFieldTables mft;
    // The model's own grade_id takes the alias grade_name, so the grade reached through class_id
    // is shown as class_grade_name and joined as class_id_grade_id. Through class_hours_id and its
    // class_id the same two field names come up again, so that join is class_id_grade_id_2 and its
    // column class_hours_grade_name. school_grade is thus joined three times, once for each route.
    mft[QStringLiteral("course.disable.object")] = {
        plain(QStringLiteral("id")),
        rel(QStringLiteral("grade_id"), QStringLiteral("school.grade"), QStringLiteral("grade_name"), 0),
        rel(QStringLiteral("class_id"), QStringLiteral("school.class"), QStringLiteral("class_name"), 1),
        rel(QStringLiteral("class_hours_id"), QStringLiteral("course.class.hours"),
            QStringLiteral("class_hours_name"), 1)};
    mft[QStringLiteral("school.class")] = {
        rel(QStringLiteral("grade_id"), QStringLiteral("school.grade"), QStringLiteral("grade_name"), 0)};
    mft[QStringLiteral("school.grade")] = {};
    mft[QStringLiteral("course.class.hours")] = {
        rel(QStringLiteral("class_id"), QStringLiteral("school.class"), QStringLiteral("class_name"), 1)};

    // A renamed display column is followed by the joined row's id under a matching name,
    // class_grade_name by class_grade_id; that id falls back to '' and not to 0.
    EXPECT_EQ(
        build(mft, QStringLiteral("course.disable.object")).toStdString(),
        "(select course_disable_object.id,course_disable_object.grade_id,coalesce(grade_id.name,'') as "
        "grade_name,"
        "course_disable_object.class_id,coalesce(class_id.name,'') as class_name,"
        "course_disable_object.class_hours_id,coalesce(class_hours_id.name,'') as class_hours_name,"
        "coalesce(class_id_grade_id.name,'') as class_grade_name,coalesce(class_id_grade_id.id,'') as "
        "class_grade_id,"
        "coalesce(class_hours_id_class_id.name,'') as class_hours_class_name,"
        "coalesce(class_hours_id_class_id.id,'') as class_hours_class_id,"
        "coalesce(class_id_grade_id_2.name,'') as class_hours_grade_name,"
        "coalesce(class_id_grade_id_2.id,'') as class_hours_grade_id from course_disable_object "
        " left outer join school_grade as grade_id on (grade_id.id = course_disable_object.grade_id) "
        " left outer join school_class as class_id on (class_id.id = course_disable_object.class_id) "
        " left outer join course_class_hours as class_hours_id on (class_hours_id.id = "
        "course_disable_object.class_hours_id) "
        " left outer join school_grade as class_id_grade_id on (class_id_grade_id.id = class_id.grade_id) "
        " left outer join school_class as class_hours_id_class_id on (class_hours_id_class_id.id = "
        "class_hours_id.class_id) "
        " left outer join school_grade as class_id_grade_id_2 on (class_id_grade_id_2.id = "
        "class_hours_id_class_id.grade_id) "
        ") as v_course_disable_object");
}

TEST(SqlViewBuilder, TokensJoinsAndDedup)
{
    TModelFieldTables mft;
    // The same field twice gives the same join clause, written once; deeper
    // tokens are rewritten to the field's own join alias.
    mft[QStringLiteral("school.class")] = {
        rel(QStringLiteral("grade_id"), QStringLiteral("school.grade"), QStringLiteral("grade_name"), 1,
            QStringLiteral("[coalesce(grade_id.sequence,0) as grade_sequence]")),
        rel(QStringLiteral("grade_id"), QStringLiteral("school.grade"), QStringLiteral("grade_code"), 0,
            QString(), QStringLiteral("code"))};
    mft[QStringLiteral("school.grade")] = {
        rel(QStringLiteral("dept_id"), QStringLiteral("school.department"), QStringLiteral("dept_name"), 0,
            QStringLiteral("[coalesce(dept_id.pycode,'') as dept_pycode]"))};
    mft[QStringLiteral("school.department")] = {};

    // t.x as extra is new and goes to the end of the column list; t.y as grade_name is left out
    // because that alias is taken. The joins text is put behind the generated joins and gets its
    // own left outer join.
    const QString v =
        build(mft, QStringLiteral("school.class"), QStringLiteral("[t.x as extra],[t.y as grade_name]"),
              QStringLiteral("res_config c on (c.id = school_class.id)"));
    // dept_id.pycode has become grade_id_dept_id.pycode, since inside this view the department is
    // known by its path. The top-level token stands before its field's display name, the deeper
    // one after it.
    EXPECT_EQ(
        v.toStdString(),
        "(select school_class.grade_id,coalesce(grade_id.sequence,0) as grade_sequence,"
        "coalesce(grade_id.name,'') as grade_name,coalesce(grade_id.code,'') as grade_code,"
        "coalesce(grade_id.dept_id,0) as dept_id,coalesce(grade_id_dept_id.name,'') as dept_name,"
        "coalesce(grade_id_dept_id.pycode,'') as dept_pycode,t.x as extra from school_class "
        " left outer join school_grade as grade_id on (grade_id.id = school_class.grade_id) "
        " left outer join school_department as grade_id_dept_id on (grade_id_dept_id.id = grade_id.dept_id) "
        " left outer join res_config c on (c.id = school_class.id) ) as v_school_class");
}

TEST(SqlViewBuilder, StopToModelWithoutRelationFieldsAddsNothingBelow)
{
    TModelFieldTables mft;
    mft[QStringLiteral("course.teacher")] = {rel(QStringLiteral("teacher_group_id"),
                                                 QStringLiteral("course.teacher.group"),
                                                 QStringLiteral("teacher_group_name"), 1)};
    // Stop 1 sends the builder to this model, yet plain fields of a related model are not copied,
    // so name is seen just through the display alias and code not at all.
    mft[QStringLiteral("course.teacher.group")] = {plain(QStringLiteral("name")),
                                                   plain(QStringLiteral("code"))};
    EXPECT_EQ(
        build(mft, QStringLiteral("course.teacher")),
        QStringLiteral("(select course_teacher.teacher_group_id,coalesce(teacher_group_id.name,'') as "
                       "teacher_group_name "
                       "from course_teacher  left outer join course_teacher_group as teacher_group_id on "
                       "(teacher_group_id.id = course_teacher.teacher_group_id) ) as v_course_teacher"));
}

TEST(SqlViewBuilder, RelationCycleIsAnErrorNotAHang)
{
    TModelFieldTables mft;
    mft[QStringLiteral("a.model")] = {
        rel(QStringLiteral("b_id"), QStringLiteral("b.model"), QStringLiteral("b_name"), 1)};
    // The name differs in case and has a trailing blank, yet it leads back to a.model, so neither
    // may hide a cycle.
    mft[QStringLiteral("b.model")] = {
        rel(QStringLiteral("a_id"), QStringLiteral("A.Model "), QStringLiteral("a_name"), 1)};
    mft[QStringLiteral("self.model")] = {
        rel(QStringLiteral("parent_id"), QStringLiteral("self.model"), QStringLiteral("parent_name"), 1)};
    for (const char *model : {"a.model", "self.model"}) {
        try {
            build(mft, QString::fromLatin1(model));
            FAIL() << model << " built despite the cycle";
        } catch (const EViewBuildError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(model))) << e.message().toStdString();
            // The check without building finds the same cycle.
            try {
                CheckViewCycles(mft.value(QString::fromLatin1(model)), mft, QString::fromLatin1(model));
                ADD_FAILURE() << model << " passed the check despite the cycle";
            } catch (const EViewBuildError &c) {
                EXPECT_EQ(c.message(), e.message());
            }
        }
    }
    // Stop 0 on the way back ends the chain: no error.
    mft[QStringLiteral("b.model")][0].stop = 0;
    EXPECT_TRUE(build(mft, QStringLiteral("a.model")).contains(QLatin1String("as b_id_a_id on")));
    EXPECT_NO_THROW(CheckViewCycles(mft.value(QStringLiteral("a.model")), mft, QStringLiteral("a.model")));
}

TEST(SqlViewBuilder, ParseJoinTokensCases)
{
    struct Case {
        const char *preset;
        const char *text;
        const char *expected;
    } cases[] = {
        {"", "[x.a as aa] junk [x.b as bb]", "x.a as aa,x.b as bb"},
        {"", "[bare_column][ ][x.c as ]", ""},                     // no "as", nothing after it, empty
        {"aa", "[x.a as aa][x.a as AA ][x.d as dd]", "x.d as dd"}, // key already used
        {"", "[coalesce({{a b}},'') as w]", "coalesce([a b],'') as w"},
        {"", "[x.e as ee][x.f as ff", "x.e as ee,x.f as ff"}, // unclosed: rest of the text
        // "as" found inside "class": the key is the longer text, so both stay.
        {"", "[class_id.code as code][class_id.name as code]", "class_id.code as code,class_id.name as code"},
    };
    // A fresh set for each case keeps the aliases of one from blocking the next. Keys are compared
    // lowered and trimmed, so "AA " equals aa. Double braces turn into brackets, which would
    // otherwise end the token. In "class_id.code as code" the first "as" sits inside class, so the
    // key is "s_id.code as code", and that of the second token is "s_id.name as code".
    for (const Case &c : cases) {
        TAliasSet set;
        if (*c.preset)
            set.insert(QString::fromLatin1(c.preset));
        EXPECT_EQ(ParseJoinTokens(set, QString::fromUtf8(c.text)).toStdString(), std::string(c.expected))
            << c.text;
    }
}

TEST(SqlViewBuilder, FixSQLDialect)
{
    // The input has both dialect marks, the dbo. prefix and %%||%% for joining text. sqlite loses
    // the prefix and keeps %%||%%, sql server keeps the prefix and gets +, and postgresql and
    // oracle lose the prefix and get a bare ||.
    const QString sql = QStringLiteral("select dbo.a%%||%%dbo.b");
    EXPECT_EQ(FixSQLDialect(sql, QStringLiteral("sqlite")), QStringLiteral("select a%%||%%b"));
    EXPECT_EQ(FixSQLDialect(sql, QStringLiteral("sql server")), QStringLiteral("select dbo.a+dbo.b"));
    EXPECT_EQ(FixSQLDialect(sql, QStringLiteral("postgresql")), QStringLiteral("select a||b"));
    EXPECT_EQ(FixSQLDialect(sql, QStringLiteral("oracle")), QStringLiteral("select a||b"));
    // Outer white space goes, and lowering leaves non-ASCII letters alone: B turns into b even
    // inside the quotes, while Ä stays.
    EXPECT_EQ(NormaliseCustomSQL(QStringLiteral("\t SELECT 'ÄB' FROM T \n")),
              QStringLiteral("select 'Äb' from t"));
}
