// A new project file written from the template: encrypted like every project
// file, complete, and shaped as the data layer expects its tables.
#include "ProjectFile.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <sqlite3.h>

// The first bytes stay readable so that the file is still recognised by its header, while reading
// any table needs the key.
TEST_F(NewProjectTest, FileKeepsThePlainHeaderAndEncryptsThePages)
{
    QFile f(m_path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(38);
    // The length is given because the signature's 16th byte is a NUL, at which a QByteArray built
    // from the bare literal would stop.
    EXPECT_TRUE(head.startsWith(QByteArray("SQLite format 3\0", 16)));
    EXPECT_TRUE(head.contains("SQLite")); // the login's header check
    f.close();

    // Without the key nothing of the content can be read.
    sqlite3 *db = nullptr;
    // SQLite opens lazily and does not read the pages yet, so success is expected even without the
    // key. The first statement has to read the schema, and that is where it fails.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(m_path).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    EXPECT_NE(sqlite3_exec(db, "SELECT count(*) FROM ir_model;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    // Asked through the fixture's own connection, which has the key: the same file that was
    // unreadable above is whole.
    EXPECT_EQ(value(QStringLiteral("PRAGMA integrity_check;")).toString(), QStringLiteral("ok"));
}

TEST_F(NewProjectTest, OverwritesAnExistingProject)
{
    ASSERT_TRUE(m_con->Exec(QStringLiteral("INSERT INTO course_course (id, name) VALUES (1001, '语文');")));
    // The connection is closed first because the file under it is about to be replaced.
    m_con->Disconnect();
    QString msg;
    ASSERT_TRUE(CreateProjectFromTemplate(m_path, msg)) << msg.toStdString();
    m_con = OpenProjectFile(m_path, msg);
    ASSERT_TRUE(m_con) << msg.toStdString();
    // The template seeds no courses, so a count of 0 shows that row 1001 went with the old file
    // instead of being carried over.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM course_course;")).toInt(), 0);
    EXPECT_FALSE(QFile::exists(m_path + QStringLiteral(".part")));
}

TEST(TemplateProject, FailureLeavesWhatWasThereAndNoLeftovers)
{
    QTemporaryDir dir;
    QString msg;

    // A folder in the way of the file: refused, the folder stays.
    const QString folder = dir.filePath(QStringLiteral("占用.qvx"));
    // The folder is given content so that a removal and re-creation under the same name would be
    // noticed.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/内容")));
    EXPECT_FALSE(CreateProjectFromTemplate(folder, msg));
    EXPECT_FALSE(msg.isEmpty());
    EXPECT_TRUE(QDir(folder + QStringLiteral("/内容")).exists());
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral(".part")));

    // A file where the folder should be.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    // "file" is a plain file, so "file/x.qvx" has no folder to be written into and none can be
    // made.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    msg.clear();
    EXPECT_FALSE(CreateProjectFromTemplate(dir.filePath(QStringLiteral("file/x.qvx")), msg));
    EXPECT_FALSE(msg.isEmpty());

    // A path of blanks counts as no path. The message is cleared before each attempt, so a text
    // left from the last one cannot pass for a new one.
    msg.clear();
    EXPECT_FALSE(CreateProjectFromTemplate(QStringLiteral("  "), msg));
    EXPECT_FALSE(msg.isEmpty());
}

// Ties three things together: the tables in the schema, their entries in ir_model, and the column
// rules that the readers and writers of partial rows depend on.
TEST_F(NewProjectTest, EveryTableHasItsModelAndSafeColumns)
{
    const TSqlRows tables = rows(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' "
                                                "AND name NOT LIKE 'sqlite_%' ORDER BY name;"));
    ASSERT_EQ(tables.Rows.size(), 46);
    // SQLite creates sqlite_sequence as soon as one table uses AUTOINCREMENT. The table list above
    // filters out sqlite_ names, so it has to be asked for by itself.
    EXPECT_EQ(
        value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_sequence';")).toInt(),
        0);

    QSet<QString> models;
    for (const QVariantList &m : rows(QStringLiteral("SELECT model FROM ir_model;")).Rows) {
        const QString model = m.value(0).toString();
        EXPECT_FALSE(model.contains(u'_')) << model.toStdString(); // the id allocator maps "_" back to "."
        models.insert(model);
    }
    // A set drops duplicates, so 46 means 46 different models. As each of the 46 tables must find
    // its model below, no model is left without a table either.
    EXPECT_EQ(models.size(), 46);

    for (const QVariantList &t : tables.Rows) {
        const QString table = t.value(0).toString();
        SCOPED_TRACE(table.toStdString());
        // The table school_section_weekly, for example, must be catalogued as
        // school.section.weekly.
        EXPECT_TRUE(models.contains(QString(table).replace(u'_', u'.')));
        EXPECT_FALSE(t.value(1).toString().contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive));
        // The result columns of table_info used here are 1 name, 2 type, 3 not null, 4 default and
        // 5 position in the primary key.
        for (const QVariantList &c : rows(QStringLiteral("PRAGMA table_info(%1);").arg(table)).Rows) {
            const QString column = c.value(1).toString();
            // An INTEGER primary key is SQLite's rowid, which fills itself in when left out, so id
            // is exempt from the two rules below.
            if (column == QLatin1String("id")) {
                EXPECT_EQ(c.value(2).toString(), QStringLiteral("INTEGER"));
                EXPECT_EQ(c.value(5).toInt(), 1);
                continue;
            }
            // Writers send partial rows and readers never test IS NULL.
            EXPECT_EQ(c.value(3).toInt(), 1) << column.toStdString();
            // The default comes as SQL text: an empty string default reads as two quotes, and null
            // means that no default was declared.
            EXPECT_FALSE(c.value(4).isNull()) << column.toStdString();
        }
    }
    // Defaults that writers rely on.
    const TSqlRows d = rows(QStringLiteral(
        "SELECT (SELECT dflt_value FROM pragma_table_info('school_grade') WHERE name = 'active'),"
        " (SELECT dflt_value FROM pragma_table_info('course_mutex_line') WHERE name = 'group_index'),"
        " (SELECT dflt_value FROM pragma_table_info('ir_sequence') WHERE name = 'number_next');"));
    // Strings, not numbers, for the same reason: dflt_value holds the text of the expression.
    EXPECT_EQ(d.Rows.first(), (QVariantList{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1")}));
}

TEST_F(NewProjectTest, CatalogueRowsAreConsistent)
{
    QSet<QString> models;
    for (const QVariantList &m : rows(QStringLiteral("SELECT model FROM ir_model;")).Rows)
        models.insert(m.value(0).toString());

    // Relation rows name a catalogued model and say what they show.
    for (const QVariantList &f :
         rows(QStringLiteral("SELECT model, name, relation, display_name, display_alias FROM ir_model_fields "
                             "WHERE relation <> '';"))
             .Rows) {
        // Names the failing row as model.field in the output.
        SCOPED_TRACE((f.value(0).toString() + u'.' + f.value(1).toString()).toStdString());
        EXPECT_TRUE(models.contains(f.value(2).toString()));
        EXPECT_FALSE(f.value(3).toString().isEmpty());
        EXPECT_FALSE(f.value(4).toString().isEmpty());
    }
    // except_model is a comma-separated list. The parts are looked up untrimmed, so a blank after
    // a comma would fail.
    for (const QVariantList &e :
         rows(QStringLiteral("SELECT except_model FROM ir_model WHERE except_model <> '';")).Rows)
        for (const QString &m : e.value(0).toString().split(u','))
            EXPECT_TRUE(models.contains(m)) << m.toStdString();

    // A model with field rows shows only them: they cover its table, in order.
    const TSqlRows withFields =
        rows(QStringLiteral("SELECT m.model, group_concat(f.name, ',') FROM ir_model m JOIN"
                            " (SELECT * FROM ir_model_fields ORDER BY id) f ON f.model_id = m.id AND f.model "
                            "= m.model GROUP BY m.id;"));
    // The inner join leaves out models without field rows, so 19 of the 46 appear. It asks for
    // both model_id and model to agree; a field row where they differ drops out and shows up below
    // as a missing column.
    EXPECT_EQ(withFields.Rows.size(), 19);
    for (const QVariantList &m : withFields.Rows) {
        const QString table = m.value(0).toString().replace(u'.', u'_');
        // Field names in id order against columns in table order, each joined into one string: a
        // missing, extra or swapped name makes them differ. A new column therefore needs its field
        // row at the matching place.
        const QVariant columns = value(QStringLiteral("SELECT group_concat(name, ',') FROM (SELECT name FROM "
                                                      "pragma_table_info('%1') ORDER BY cid);")
                                           .arg(table));
        EXPECT_EQ(m.value(1).toString(), columns.toString()) << table.toStdString();
    }
    // Counts the table directly, so it also sees rows that the join above would drop.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM ir_model_fields;")).toInt(), 187);

    // Only token texts and custom views may carry the word "select".
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM ir_model_fields WHERE lower(model || name || "
                                   "relation || display_name || display_alias)"
                                   " LIKE '%select%';"))
                  .toInt(),
              0);
    // Finds custom views that break the form: both statements in lower case, the first without a
    // closing semicolon. The trim comes first so that blanks after a semicolon do not hide it.
    EXPECT_EQ(
        value(
            QStringLiteral(
                "SELECT count(*) FROM ir_model WHERE custom_sql1 <> '' AND (custom_sql1 <> lower(custom_sql1)"
                " OR custom_sql2 <> lower(custom_sql2) OR trim(custom_sql1) LIKE '%;');"))
            .toInt(),
        0);
}

// For an empty table max(id) is null, which coalesce turns into 0, so tables without seeds pass as
// well.
TEST_F(NewProjectTest, SeedRowsAreTheTemplateRecords)
{
    // Every seed id stays below 1000: lists refuse to delete exactly those.
    for (const QVariantList &t :
         rows(QStringLiteral(
                  "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%';"))
             .Rows)
        EXPECT_LT(
            value(QStringLiteral("SELECT coalesce(max(id), 0) FROM %1;").arg(t.value(0).toString())).toInt(),
            1000)
            << t.value(0).toString().toStdString();

    struct Count {
        const char *sql;
        int expected;
    };
    // Pairs of count(*) and count(DISTINCT ...) with the same number, such as 20 and 20 for
    // res_config, show that no key occurs twice. The 14 is 7 forms times 2 table indexes; the '-'
    // keeps order 1 with index 11 apart from order 11 with index 1.
    const Count counts[] = {
        {"SELECT count(*) FROM school_section_weekly", 21},
        {"SELECT count(*) FROM school_section_weekly WHERE id <= 7 AND active = 1", 5},
        {"SELECT count(DISTINCT name) FROM school_section_weekly", 21},
        {"SELECT count(*) FROM school_section_period", 36},
        {"SELECT count(DISTINCT name) FROM school_section_period WHERE is_course = 1 AND name <> ''", 32},
        {"SELECT count(*) FROM school_section_period WHERE is_course = 1 AND active = 1 AND time_type = 2",
         4},
        {"SELECT count(*) FROM school_section_period WHERE is_course = 1 AND active = 1 AND time_type = 3",
         3},
        {"SELECT count(*) FROM res_config", 20},
        {"SELECT count(DISTINCT keyname) FROM res_config", 20},
        {"SELECT count(*) FROM res_config WHERE keyname IN "
         "('asactivedifftime','asprintshowtime','aschkdebug')"
         " AND keyvalue IN ('0','1')",
         3},
        {"SELECT count(*) FROM res_users WHERE id = 1 AND login = '管理员' AND active = 1 AND password = ''",
         1},
        {"SELECT count(*) FROM course_disable WHERE id = 1 AND disable_type = 1001 AND active = 1", 1},
        {"SELECT count(*) FROM course_exam_session", 9},
        {"SELECT count(*) FROM ir_report_form", 7},
        {"SELECT count(*) FROM ir_report_category c JOIN ir_report_form f ON f.id = c.order_id AND f.code = "
         "c.code",
         7},
        {"SELECT count(*) FROM ir_report_fields", 95},
        // Each form needs fields for its master and its detail table.
        {"SELECT count(DISTINCT order_id || '-' || table_index) FROM ir_report_fields", 14},
        {"SELECT count(*) FROM ir_sequence", 0},
    };
    // Read as UTF-8 because one statement holds a Chinese login name. The statement is printed on
    // failure, since the loop gives every case the same line.
    for (const Count &c : counts)
        EXPECT_EQ(value(QString::fromUtf8(c.sql)).toInt(), c.expected) << c.sql;

    // Exam sessions in grid order: ids follow time_type, session_index.
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(id, ',') FROM (SELECT id FROM course_exam_session "
                                   "ORDER BY time_type, session_index);"))
                  .toString(),
              QStringLiteral("1,2,3,4,5,6,7,8,9"));
}
