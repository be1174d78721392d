// Local SQL on the named side connections and the report-template store.
#include "core/data/QMemTable.h"
#include "core/db/LocalSQL.h"
#include "core/db/ReportSource.h"
#include "core/util/Zstd.h"
#include "storage_support.h"

#include <QBuffer>

namespace
{

// The connection name for the localsetting and langinfo tables; templates in reportsource are
// reached under asReport instead.
const QString kConfig = QStringLiteral("asConfig");

// Most calls under test are free functions that take a connection name and not an object. The
// fixture keeps one TDBControl alive for the whole test beside them, and uses its report
// connection directly to count defaults.
class LocalSQLTest : public storage::RootFixture
{
protected:
    void SetUp() override
    {
        // The root is moved first, so that the TDBControl is created with the temporary folder
        // already in place.
        RootFixture::SetUp();
        dc = std::make_unique<TDBControl>();
    }
    void TearDown() override
    {
        // The reverse of SetUp: dc goes while the root still points at the folder it was created
        // under.
        dc.reset();
        RootFixture::TearDown();
    }
    // Counts the default templates of one category. The category is bound, so a quote in it is
    // harmless, and a missing row reads as 0.
    int defaults(const QString &category)
    {
        TSqlRows rows;
        EXPECT_TRUE(dc->ReportConnection()->QueryRows(
            QStringLiteral("select count(*) from reportsource where bdefault=1 and category=?"), rows,
            nullptr, {{QString(), category}}));
        return rows.Rows.value(0).value(0).toInt();
    }
    std::unique_ptr<TDBControl> dc;
};

TEST_F(LocalSQLTest, InsertFirstRowUpdateDelete)
{
    int id = 0;
    const TSqlParams row{{QStringLiteral("keyname"), QStringLiteral("asautobak")},
                         {QStringLiteral("keyvalue"), QStringLiteral("1")}};
    // On success id receives the key of the new row, which is 1 in a fresh table. Null parameters
    // are refused below.
    ASSERT_TRUE(LocalInsert(&row, QStringLiteral("localsetting"), id, kConfig));
    EXPECT_EQ(id, 1);
    EXPECT_FALSE(LocalInsert(nullptr, QStringLiteral("localsetting"), id, kConfig));

    QString msg;
    int found = 42;
    EXPECT_FALSE(LocalGetFirstRow(QStringLiteral("localsetting"), QStringLiteral("keyname='none'"), msg,
                                  found, kConfig));
    // When no row matches, the output is left as the caller set it, so it must not be read after a
    // false answer.
    EXPECT_EQ(found, 42);
    EXPECT_TRUE(LocalGetFirstRow(QStringLiteral("localsetting"), QStringLiteral("keyname='asautobak'"), msg,
                                 found, kConfig));
    EXPECT_EQ(found, 1);

    // The apostrophe checks that the value reaches the table unchanged, where pasted SQL text
    // would break.
    const TSqlParams change{{QStringLiteral("keyvalue"), QStringLiteral("it's 0")}};
    EXPECT_TRUE(LocalUpdate(&change, QStringLiteral("localsetting"), QStringLiteral("id=1"), msg, kConfig));
    EXPECT_FALSE(LocalUpdate(nullptr, QStringLiteral("localsetting"), QStringLiteral("id=1"), msg, kConfig));
    EXPECT_EQ(msg, QStringLiteral("sParams can not be nil"));
    TQMemTable t;
    ASSERT_TRUE(LocalOpenSQL(t, QStringLiteral("select * from localsetting"), msg, kConfig))
        << msg.toStdString();
    EXPECT_EQ(t.FieldByName(QStringLiteral("keyvalue"))->AsString(), QStringLiteral("it's 0"));

    EXPECT_TRUE(LocalDelete(QStringLiteral("localsetting"), QStringLiteral("id=1"), msg, kConfig));
    EXPECT_FALSE(
        LocalGetFirstRow(QStringLiteral("localsetting"), QStringLiteral("1=1"), msg, found, kConfig));

    // A name without a connection does nothing.
    msg.clear();
    EXPECT_FALSE(
        LocalDelete(QStringLiteral("localsetting"), QStringLiteral("1=1"), msg, QStringLiteral("asNone")));
    // An unknown connection name gives false without any message, so the caller cannot learn the
    // reason from msg.
    EXPECT_TRUE(msg.isEmpty());
}

TEST_F(LocalSQLTest, StatementListIsOneTransaction)
{
    QString msg;
    // Each line is one statement. The second fails, so the first is undone and langinfo is still
    // empty when it is read below.
    EXPECT_FALSE(LocalExecSQLText(QStringLiteral("insert into langinfo(lang_index) values(1)\n"
                                                 "insert into nosuch values(1)\n"
                                                 "insert into langinfo(lang_index) values(3)"),
                                  msg, kConfig));
    EXPECT_TRUE(msg.contains(QLatin1String("nosuch"))) << msg.toStdString();
    int id = 0;
    EXPECT_FALSE(LocalGetFirstRow(QStringLiteral("langinfo"), QStringLiteral("1=1"), msg, id, kConfig));
    // The same rule for a script separated by semicolons: the valid insert before bogus is taken
    // back too.
    EXPECT_FALSE(
        LocalExecScript(QStringLiteral("insert into langinfo(lang_index) values(1); bogus;"), msg, kConfig));
    EXPECT_FALSE(LocalGetFirstRow(QStringLiteral("langinfo"), QStringLiteral("1=1"), msg, id, kConfig));
}

TEST_F(LocalSQLTest, TemplatesKeepOneDefaultPerCategory)
{
    QString msg;
    const QString cat = QStringLiteral("课表'A"); // a quote in outside text
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ReportSourceInsert(cat, 1, 0, 0, 0.5, 0.25, QStringLiteral("样式%1").arg(i), QString(),
                                       QString(), QString(), false, 0, msg))
            << msg.toStdString();
    // A default in another category must live beside the first one, since the limit of one default
    // holds per category.
    ASSERT_TRUE(ReportSourceInsert(QStringLiteral("other"), 1, 0, 0, 0, 0, QString(), QString(), QString(),
                                   QString(), false, 0, msg));
    EXPECT_EQ(defaults(cat), 1);
    EXPECT_EQ(defaults(QStringLiteral("other")), 1);
    int id = 0;
    // All three inserts asked to be the default, and each took the mark from the one before, so
    // the last, 样式2, holds it.
    ASSERT_TRUE(LocalGetFirstRow(QStringLiteral("reportsource"),
                                 QStringLiteral("bdefault=1 and style='样式2'"), msg, id,
                                 QStringLiteral("asReport")));

    // Moves the mark from the third template back to the first and stores the printer name with
    // it. The other category is not affected.
    ASSERT_TRUE(ReportSourceSetDefault(1, true, cat, msg, QStringLiteral("打印机'1")));
    EXPECT_EQ(defaults(cat), 1);
    EXPECT_EQ(defaults(QStringLiteral("other")), 1);
    QString printer;
    double down = 0, right = 0;
    int direct = 0, setPrinter = 0;
    QBuffer body;
    body.open(QIODevice::ReadWrite);
    // The condition also asks for bdefault=1, so the load succeeds only if the mark really moved
    // to template 1. The offsets 0.5 and 0.25 come back as they were given at insert.
    ASSERT_TRUE(ReportSourceLoad(QStringLiteral("id=1 and bdefault=1"), false, msg, printer, &body, down,
                                 right, direct, setPrinter));
    EXPECT_EQ(printer, QStringLiteral("打印机'1"));
    EXPECT_DOUBLE_EQ(down, 0.5);
    EXPECT_DOUBLE_EQ(right, 0.25);
}

TEST_F(LocalSQLTest, FailedTemplateWriteKeepsTheOldDefault)
{
    QString msg;
    const QString cat = QStringLiteral("c");
    ASSERT_TRUE(
        ReportSourceInsert(cat, 1, 0, 0, 0, 0, QString(), QString(), QString(), QString(), false, 0, msg));
    // A default update of a template that is not there changes nothing.
    EXPECT_FALSE(ReportSourceUpdate(cat, 1, 0, 0, 0, 0, QString(), QString(), QString(), QString(),
                                    QStringLiteral("id=99"), msg));
    EXPECT_EQ(msg, QStringLiteral("未找到要修改的报表模板"));
    // The update asked to become the default, yet the old default kept its mark. A write that
    // finds no template must not leave the category without one.
    EXPECT_EQ(defaults(cat), 1);
}

TEST_F(LocalSQLTest, TemplateBodiesLoadPackedOrUnpacked)
{
    QString msg;
    ASSERT_TRUE(ReportSourceInsert(QStringLiteral("c"), 0, 1, 0, 0, 0, QString(), QString(), QString(),
                                   QString(), false, 0, msg));
    const QByteArray plain("{\"bands\":[]}");
    QBuffer design;
    // The body is stored already compressed, so that the loads below can show both the unpacked
    // and the stored form.
    design.setData(ZSTDCompressBytes(plain, 6));
    design.open(QIODevice::ReadOnly);
    design.seek(5); // saved from its start whatever the position
    ASSERT_TRUE(ReportSourceSaveDesign(&design, QStringLiteral("id=1"), msg)) << msg.toStdString();
    EXPECT_FALSE(ReportSourceSaveDesign(&design, QStringLiteral("id=99"), msg));

    QString printer;
    double down = 0, right = 0;
    int direct = 0, setPrinter = 0;
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    // With true the stored frame is unpacked before it is written to the stream; with false, as
    // below, the stored bytes are handed out as they are.
    ASSERT_TRUE(
        ReportSourceLoad(QStringLiteral("id=1"), true, msg, printer, &out, down, right, direct, setPrinter));
    EXPECT_EQ(out.data(), plain);
    EXPECT_EQ(direct, 1);
    ASSERT_TRUE(
        ReportSourceLoad(QStringLiteral("id=1"), false, msg, printer, &out, down, right, direct, setPrinter));
    // Equality also shows that a load replaces what the buffer held from the previous one and does
    // not append to it.
    EXPECT_EQ(out.data(), design.data());

    // A copy takes the stored body unchanged.
    ASSERT_TRUE(ReportSourceInsert(QStringLiteral("c"), 0, 0, 0, 0, 0, QString(), QString(), QString(),
                                   QString(), true, 1, msg));
    // Template 2 was inserted with the copy flag and source id 1, so its raw bytes must equal the
    // design saved for template 1.
    ASSERT_TRUE(
        ReportSourceLoad(QStringLiteral("id=2"), false, msg, printer, &out, down, right, direct, setPrinter));
    EXPECT_EQ(out.data(), design.data());

    // A missing stream is refused with a message of its own, although the template exists.
    EXPECT_FALSE(ReportSourceLoad(QStringLiteral("id=1"), true, msg, printer, nullptr, down, right, direct,
                                  setPrinter));
    EXPECT_EQ(msg, QStringLiteral("流未创建"));
    EXPECT_FALSE(
        ReportSourceLoad(QStringLiteral("id=77"), true, msg, printer, &out, down, right, direct, setPrinter));
    // A template that is not found gives false with an empty message. The text of the previous
    // failure is gone, so msg does not mislead.
    EXPECT_TRUE(msg.isEmpty());
}

} // namespace
