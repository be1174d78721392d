/*
 * Loads model catalogues from small databases and from the bundled template, then checks the
 * views, names and id counters that come out. LoadModelTables reads ir_model and ir_model_fields
 * through a TCustomDB and files the result under a slot number; ModelTablesOf returns the shared
 * object of that slot, and the keys of SysID and SequenceCache carry the same number. These
 * registries outlive a test, so the tests use different slots: a slot loaded before would be
 * refreshed instead of being new, and slot 9 has to stay unloaded for its check.
 */
#include "ModelTestDb.h"
#include "TemplateDatabase.h"
#include "core/model/ModelCatalogue.h"
#include "core/model/ModelTables.h"
#include "core/model/SysID.h"
#include "core/util/Zstd.h"

#include <QFile>

namespace
{

// school.class -> school.grade -> school.department, as in the lists of the
// program, plus a model with a custom view and no key column.
void fillCatalogue(ModelTestDb &t)
{
    // The rows are chosen for their edge cases. school.class has an empty pkname, and its grade_id
    // has stop 1, so the view goes on to the grade's own relation. Class id 1200 is the highest
    // and sets the id counter. The second custom SQL is nothing but blanks, and the third has no
    // select.
    t.exec(
        "create table school_department (id integer primary key, name text not null default '');"
        "create table school_grade (id integer primary key, name text not null default '',"
        " dept_id integer not null default 0);"
        "create table school_class (id integer primary key, name text not null default '',"
        " grade_id integer not null default 0);"
        "create table course_class_hours_line (id integer primary key, order_id integer not null default 0);"
        "insert into school_department values (1, '高中部');"
        "insert into school_grade values (10, '高一', 1);"
        "insert into school_class values (100, '一班', 10), (1200, '二班', 10);"
        "insert into ir_model(id, model, pkname, name) values"
        " (1, 'school.department', 'id', '学部'), (2, 'school.grade', 'id', '年级'),"
        " (3, 'school.class', '', '班级');"
        "insert into ir_model(id, model, name, custom_sql1, custom_sql2, custom_sql3) values"
        " (4, 'course.class.hours.line', '授课计划明细',"
        "  '  SELECT ID, ''ABC'' AS T FROM COURSE_CLASS_HOURS_LINE  ', '   ', 'update x set y=1');"
        "insert into ir_model_fields(id, model, model_id, name, relation, display_name, display_alias, stop) "
        "values"
        " (1, 'school.grade', 2, 'id', '', '', '', 0),"
        " (2, 'school.grade', 2, 'name', '', '', '', 0),"
        " (3, 'school.grade', 2, 'dept_id', 'school.department', 'name', 'dept_name', 0),"
        " (4, 'school.class', 3, 'id', '', '', '', 0),"
        " (5, 'school.class', 3, 'name', '', '', '', 0),"
        " (6, 'school.class', 3, 'grade_id', 'school.grade', 'name', 'grade_name', 1);");
}

} // namespace

TEST(ModelCatalogue, LoadsEntriesViewsAndCustomViews)
{
    ModelTestDb t;
    fillCatalogue(t);
    QString msg;
    ASSERT_TRUE(LoadModelTables(t.db, 7, &msg)) << msg.toStdString();

    const auto tables = ModelTablesOf(7);
    ASSERT_TRUE(tables);
    TTableInfo info;
    ASSERT_TRUE(tables->Find(QStringLiteral("school.class"), info));
    EXPECT_EQ(info.TableName, QStringLiteral("school_class"));
    EXPECT_EQ(info.PKName, QStringLiteral("id")); // empty pkname
    EXPECT_EQ(info.Name, QStringLiteral("班级"));
    // grade_id, with stop 1, pulls in the relation field of school.grade: dept_id becomes a column
    // with default 0, and its join alias is the path grade_id_dept_id. The grade's plain fields id
    // and name are not copied.
    EXPECT_EQ(
        info.ViewSQL.toStdString(),
        "(select school_class.id,school_class.name,school_class.grade_id,"
        "coalesce(grade_id.name,'') as grade_name,coalesce(grade_id.dept_id,0) as dept_id,"
        "coalesce(grade_id_dept_id.name,'') as dept_name from school_class "
        " left outer join school_grade as grade_id on (grade_id.id = school_class.grade_id) "
        " left outer join school_department as grade_id_dept_id on (grade_id_dept_id.id = grade_id.dept_id) "
        ") as v_school_class");
    // A model without rows in ir_model_fields gets select * in place of a column list.
    EXPECT_EQ(tables->ViewSQL(QStringLiteral("school.department")),
              QStringLiteral("(select * from school_department) as v_school_department"));
    EXPECT_FALSE(tables->Contains(QStringLiteral("School.Class")));

    // The view reads as SQL and carries the joined names.
    TSqlRows rows;
    // Class 1200 has grade 10, which has department 1, so the two joins end at 高一 and 高中部.
    ASSERT_TRUE(t.db.QueryRows(
        QStringLiteral("select name, grade_name, dept_name from %1 where id = 1200").arg(info.ViewSQL), rows,
        msg))
        << msg.toStdString();
    ASSERT_EQ(rows.Rows.size(), 1);
    EXPECT_EQ(rows.Rows[0][1].toString(), QStringLiteral("高一"));
    EXPECT_EQ(rows.Rows[0][2].toString(), QStringLiteral("高中部"));

    // Custom view 1 is lowered and trimmed; one of blanks and one without "select" add nothing.
    ASSERT_TRUE(tables->Find(QStringLiteral("course.class.hours.line.1"), info));
    // Lowering covers quoted text too, so 'ABC' becomes 'abc'. The suffix .1 turns into _1 in the
    // view alias, while TableName stays that of the base model.
    EXPECT_EQ(info.ViewSQL,
              QStringLiteral(
                  "(select id, 'abc' as t from course_class_hours_line) as v_course_class_hours_line_1"));
    EXPECT_EQ(info.TableName, QStringLiteral("course_class_hours_line"));
    EXPECT_EQ(info.Name, QStringLiteral("course.class.hours.line.1"));
    EXPECT_FALSE(tables->Contains(QStringLiteral("course.class.hours.line.2")));
    EXPECT_FALSE(tables->Contains(QStringLiteral("course.class.hours.line.3")));

    // The id counters of the slot were reloaded with the catalogue.
    EXPECT_EQ(SysID().NextID(TSysID::KeyOf(QStringLiteral("school_class"), 7)), 1201);
}

TEST(ModelCatalogue, ReloadKeepsOneCatalogueAndSlotKeys)
{
    ModelTestDb t;
    fillCatalogue(t);
    ASSERT_TRUE(LoadModelTables(t.db, 0));
    const auto first = ModelTablesOf(0);
    ASSERT_TRUE(first);
    // Slot 0 uses the bare key ModelTables, while slot 2 below appends its number.
    EXPECT_EQ(TMapTools::GetObject(QStringLiteral("ModelTables")), first);

    t.exec("update ir_model set name = '班级2' where id = 3;");
    ASSERT_TRUE(LoadModelTables(t.db, 0));
    // The reload fills the existing object instead of replacing it, so a pointer fetched earlier
    // sees the new names.
    EXPECT_EQ(ModelTablesOf(0), first);
    TTableInfo info;
    ASSERT_TRUE(first->Find(QStringLiteral("school.class"), info));
    EXPECT_EQ(info.Name, QStringLiteral("班级2"));

    ASSERT_TRUE(LoadModelTables(t.db, 2));
    EXPECT_TRUE(TMapTools::Get<TModelTables>(QStringLiteral("ModelTables-2")));
    EXPECT_NE(ModelTablesOf(2), first);
}

TEST(ModelCatalogue, FailuresAndCycles)
{
    // No catalogue table: false, the registry object exists.
    {
        ModelTestDb t;
        t.exec("drop table ir_model;");
        EXPECT_FALSE(LoadModelTables(t.db, 5));
        // The object is registered although the load failed, so a non-null result does not mean
        // that a catalogue was loaded.
        EXPECT_TRUE(ModelTablesOf(5));
    }
    // A relation cycle ends the load with a message instead of hanging.
    {
        ModelTestDb t;
        // The model column is left empty here: the field rows are tied to their models by
        // model_id. Stop 1 on both sides makes a.model lead to b.model and back.
        t.exec("insert into ir_model(id, model) values (1, 'a.model'), (2, 'b.model');"
               "insert into ir_model_fields(id, model_id, name, relation, display_name, display_alias, stop) "
               "values"
               " (1, 1, 'b_id', 'b.model', 'name', 'b_name', 1), (2, 2, 'a_id', 'a.model', 'name', 'a_name', "
               "1);");
        QString msg;
        EXPECT_FALSE(LoadModelTables(t.db, 6, &msg));
        EXPECT_TRUE(msg.contains(QLatin1String("a.model"))) << msg.toStdString();
    }
    // Not connected: nothing loaded.
    TUniConnection closed;
    // A connection that was never opened and a null one both return false without a slot object
    // being made, unlike the failed read of slot 5.
    EXPECT_FALSE(InitModelMetadata(&closed, 9));
    EXPECT_FALSE(InitModelMetadata(nullptr, 9));
    EXPECT_FALSE(ModelTablesOf(9));
}

// A join may be left out of a read only when its key is unique in the joined
// table: a row id is; a key of several columns, a key that is not a row id
// and a plain column are not. A read of a few columns then gives the rows of
// the whole view, also where a join doubles them.
TEST(ModelCatalogue, JoinsOnARowIdAreTheUniqueOnes)
{
    ModelTestDb t;
    // Of the four joined tables, a_row alone has a single integer primary key, which in SQLite is
    // the row id itself. a_pair has id 1 with two parts and a_plain holds it twice, so those joins
    // multiply rows. a_text has a unique key, but a text one, which is not a row id.
    t.exec("create table a_row (id integer primary key, name text not null default '');"
           "create table a_pair (id integer not null, part integer not null, name text not null default '',"
           " primary key (id, part));"
           "create table a_text (id text primary key, name text not null default '');"
           "create table a_plain (id integer not null default 0, name text not null default '');"
           "create table b_model (id integer primary key, row_id integer not null default 0,"
           " pair_id integer not null default 0, text_id text not null default '',"
           " plain_id integer not null default 0);"
           "insert into a_row values (1, 'r');"
           "insert into a_pair values (1, 1, 'p1'), (1, 2, 'p2');"
           "insert into a_text values ('1', 't');"
           "insert into a_plain values (1, 'x'), (1, 'y');"
           "insert into b_model values (10, 1, 1, '1', 1), (11, 2, 2, '2', 2);"
           "insert into ir_model(id, model) values (1, 'b.model'), (2, 'a.row'), (3, 'a.pair'),"
           " (4, 'a.text'), (5, 'a.plain');"
           "insert into ir_model_fields(id, model_id, name, relation, display_name, display_alias) values"
           " (1, 1, 'id', '', '', ''), (2, 1, 'row_id', 'a.row', 'name', 'row_name'),"
           " (3, 1, 'pair_id', 'a.pair', 'name', 'pair_name'),"
           " (4, 1, 'text_id', 'a.text', 'name', 'text_name'),"
           " (5, 1, 'plain_id', 'a.plain', 'name', 'plain_name');");
    QString msg;
    ASSERT_TRUE(LoadModelTables(t.db, 12, &msg)) << msg.toStdString();
    const auto tables = ModelTablesOf(12);
    ASSERT_TRUE(tables);
    TTableInfo info;
    ASSERT_TRUE(tables->Find(QStringLiteral("b.model"), info));
    QStringList unique;
    for (const TViewJoin &j : info.ViewParts.Joins)
        unique << QStringLiteral("%1 %2").arg(j.Table).arg(j.Unique);
    EXPECT_EQ(unique.join(u','), QStringLiteral("a_row 1,a_pair 0,a_text 0,a_plain 0"));

    // The read names id and nothing else, so a_row can go; a_plain stays, since leaving it out
    // would change the number of rows.
    const QString narrowed = NarrowedViewSQL(info.ViewParts, QString(), u"id", u"1=1 order by id");
    EXPECT_FALSE(narrowed.contains(QLatin1String("a_row"))) << narrowed.toStdString();
    EXPECT_TRUE(narrowed.contains(QLatin1String("a_plain"))) << narrowed.toStdString();
    TSqlRows whole, part;
    ASSERT_TRUE(t.db.QueryRows(QStringLiteral("select id from %1 where 1=1 order by id").arg(info.ViewSQL),
                               whole, msg))
        << msg.toStdString();
    ASSERT_TRUE(
        t.db.QueryRows(QStringLiteral("select id from %1 where 1=1 order by id").arg(narrowed), part, msg))
        << msg.toStdString();
    // Row 10 meets two a_pair and two a_plain rows, 2 * 2 = 4, and row 11 finds no partner and
    // stays once: 4 + 1 = 5.
    EXPECT_EQ(whole.Rows.size(), 5); // 10 three times over (pair, plain), 11 once
    EXPECT_EQ(part.Rows, whole.Rows);
}

TEST(ModelCatalogue, SequenceCacheKeepsAdvancedCounters)
{
    ModelTestDb t;
    t.exec(
        "create table ir_sequence (id integer primary key, number_next integer not null default 0);"
        "create table ir_sequence_date_range (id integer primary key, number_next integer not null default 0,"
        " date_from text not null default '', date_to text not null default '');"
        "insert into ir_sequence values (1, 5), (2, 9);"
        "insert into ir_sequence_date_range values (3, 40, '2026-03-01', '2026-03-01 10:00:00'),"
        " (4, 50, '2026-02-01', '2026-03-31');");
    const QDate day(2026, 3, 1);
    // The key is made of table, row id and slot. 77 is put in ahead of the reload and lies above
    // the stored 9, like a counter already advanced in memory. The reload must not set it back, or
    // numbers would be given out twice.
    SequenceCache().SetValue(QStringLiteral("ir_sequence-2-3"), 77);
    ReloadSequenceCache(t.db, 3, day);
    int v = 0;
    EXPECT_TRUE(SequenceCache().Value(QStringLiteral("ir_sequence-1-3"), v));
    EXPECT_EQ(v, 5);
    EXPECT_TRUE(SequenceCache().Value(QStringLiteral("ir_sequence-2-3"), v));
    EXPECT_EQ(v, 77);
    // Range 3 starts on the given day and is loaded with 40. Range 4 started a month earlier and
    // is left out.
    EXPECT_TRUE(SequenceCache().Value(QStringLiteral("ir_sequence_date_range-3-3"), v));
    EXPECT_EQ(v, 40);
    EXPECT_FALSE(SequenceCache().Contains(QStringLiteral("ir_sequence_date_range-4-3")));
}

// Every model of the template the program carries gets a view that SQLite
// accepts.
TEST(ModelCatalogue, TemplateDatabaseViewsAllRun)
{
    QByteArray plain;
    ASSERT_TRUE(ZSTDDecompressIfFramed(TemplateDatabaseZst(), plain));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("template.db"));
    {
        // The block closes the file, which flushes it, before the connection opens the same path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(plain);
    }
    TUniConnection conn;
    conn.SetDatabase(path);
    QString msg;
    ASSERT_TRUE(conn.Connect(&msg)) << msg.toStdString();
    ASSERT_TRUE(InitModelMetadata(&conn, 11, &msg)) << msg.toStdString();

    const auto tables = ModelTablesOf(11);
    ASSERT_TRUE(tables);
    TCustomDB db(&conn);
    const QStringList models = tables->Models();
    // The lower bound catches a load that finds few or no models, with which the loop below would
    // pass without checking much.
    EXPECT_GE(models.size(), 40);
    for (const QString &model : models) {
        TSqlRows rows;
        // One row is enough: SQLite has to resolve the tables, columns and aliases of a view
        // before it returns anything.
        EXPECT_TRUE(
            db.QueryRows(QStringLiteral("select * from %1 limit 1").arg(tables->ViewSQL(model)), rows, msg))
            << model.toStdString() << ": " << msg.toStdString();
    }
    for (const char *view :
         {"course.timetable.1", "course.class.hours.1", "course.disable.line.1", "course.disable.line.2"})
        EXPECT_TRUE(tables->Contains(QString::fromLatin1(view))) << view;

    // Every table of the catalogue starts its ids at 1000 or above.
    const int id = SysID().NextID(TSysID::KeyOf(QStringLiteral("course_class_hours"), 11));
    // The counter stands at 1000, and NextID returns the number after it.
    EXPECT_EQ(id, 1001);
}
