// The client routines of "asPrintAPI": each request carries exactly its
// keys with their types; the printer list comes back as the service's object.
#include "core/api/ApiRegistry.h"
#include "core/api/QMsgPack.h"
#include "core/client/PrintClient.h"
#include "core/data/QMemTable.h"
#include "reports/ReportService.h"

#include <QPrinterInfo>
#include <gtest/gtest.h>

#include <functional>
#include <mutex>

namespace
{
// The registry keeps the first handler of a name for the whole process, so
// the tests register one "asPrintAPI" that hands each call to whatever the
// running test plugged in: a recorder, the real service, or nothing.
std::function<void(TQMsgPack &, TQMsgPack &)> &target()
{
    // Lives as long as the process and starts empty, which the dispatcher treats as no service
    // being present.
    static std::function<void(TQMsgPack &, TQMsgPack &)> t;
    return t;
}

void installDispatcher()
{
    // SetUp runs before each test, while the handler may be registered only once per process.
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterApi(QStringLiteral("asPrintAPI"), [](TQMsgPack &rq, TQMsgPack &rs) {
            // Calling an empty std::function throws, so the check is needed; without a target the
            // reply simply stays as it came.
            if (target())
                target()(rq, rs);
        });
    });
}

// Every leaf of a document as "path=type", in document order.
void leaves(const TQMsgPack &node, QStringList &out)
{
    if (!node.HasChildren()) {
        // The table is indexed by the numeric value of DataType, so its order has to follow that
        // enumeration; index 3, for instance, is text.
        static const char *const names[] = {"null",    "node",  "array",   "text",
                                            "integer", "float", "boolean", "bytes"};
        out << node.Path() + QLatin1Char('=') + QLatin1String(names[int(node.DataType())]);
        return;
    }
    for (int i = 0; i < node.Count(); ++i)
        leaves(*node.Items(i), out);
}

// Plugs a recorder in for every test, so that requests can be examined afterwards; a test that
// needs answers replaces target() itself.
class PrintClient : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installDispatcher();
        // The recorder keeps the request and leaves the reply untouched, so to the client routines
        // it looks as if nothing answered.
        target() = [this](TQMsgPack &rq, TQMsgPack &) { requests << rq; };
    }
    // The recorder holds a pointer to this fixture object, which is destroyed after the test, so
    // it must not stay plugged in.
    void TearDown() override { target() = nullptr; }

    QStringList keysOfOnlyRequest() const
    {
        // An EXPECT does not end the function, hence the check for an empty list below. ASSERT is
        // not possible here because the function returns a value.
        EXPECT_EQ(requests.size(), 1);
        QStringList out;
        if (!requests.isEmpty())
            leaves(requests.first(), out);
        // Sorting makes the result independent of the order in which keys are set. Capitals sort
        // before small letters, so cmd.PrintNumSQL stands before cmd.apiname in the expected
        // lists.
        out.sort();
        return out;
    }

    QList<TQMsgPack> requests;
};
} // namespace

TEST_F(PrintClient, EachRoutineSendsExactlyItsKeys)
{
    TQMemTable master, detail;
    // Datasets travel as their addresses in integer keys, so the expected value is the same
    // address written as a decimal number.
    const QString master64 = QString::number(qint64(reinterpret_cast<quintptr>(&master)));
    const QString detail64 = QString::number(qint64(reinterpret_cast<quintptr>(&detail)));
    // keys fixes the exact set of paths and their types, while values fixes the contents, compared
    // as text: 40 is expected as "40" and a true flag as "true".
    const struct {
        const char *name;
        std::function<void()> call;
        QStringList keys;
        QList<std::pair<QString, QString>> values;
    } cases[] = {
        {"SetPrinters",
         [] { PrintApiSetPrinters(2); },
         {"PrinterIndex=integer", "cmd.apiname=text"},
         {{"cmd.apiname", "asSetPrinters"}, {"PrinterIndex", "2"}}},
        {"GetPrinters",
         [] { PrintApiGetPrinters(); },
         {"cmd.apiname=text"},
         {{"cmd.apiname", "asGetPrinters"}}},
        {"InitSlaveFields",
         [] { PrintApiInitSlaveFields(); },
         {"cmd.apiname=text"},
         {{"cmd.apiname", "asInitSlaveFields"}}},
        {"AddSlaveField",
         [] {
             // The spaces around the field name must reach the request unchanged; the client
             // routine does not trim them.
             PrintApiAddSlaveField(QStringLiteral("课程"), QStringLiteral(" course "),
                                   QStringLiteral("ftString"), 40);
         },
         {"cmd.apiname=text", "cmd.displayname=text", "cmd.fieldType=text", "cmd.fieldname=text",
          "cmd.fieldsize=integer"},
         {{"cmd.apiname", "asAddSlaveFields"},
          {"cmd.displayname", "课程"},
          {"cmd.fieldname", " course "},
          {"cmd.fieldType", "ftString"},
          {"cmd.fieldsize", "40"}}},
        {"DesignReport",
         [] { PrintApiDesignReport(QStringLiteral("class_table"), 17); },
         {"cmd.apiname=text", "cmd.category=text", "cmd.templetid=integer"},
         {{"cmd.apiname", "asDesignReport"}, {"cmd.category", "class_table"}, {"cmd.templetid", "17"}}},
        {"ShowOrDesignReport",
         [] {
             // The flags are passed in the order direct, design, set printer. With false in the
             // middle, swapping it with either neighbour would be noticed.
             PrintApiShowOrDesignReport(5, QStringLiteral("班级课表"), true, false, true,
                                        QStringLiteral("PDF"), QStringLiteral("update t set n = n + 1"));
         },
         {"cmd.PrintNumSQL=text", "cmd.apiname=text", "cmd.is_design=boolean", "cmd.is_direct=boolean",
          "cmd.is_setprinter=boolean", "cmd.previewtitle=text", "cmd.setprintername=text",
          "cmd.templetid=integer"},
         {{"cmd.apiname", "asShowOrDesignReport"},
          {"cmd.templetid", "5"},
          {"cmd.previewtitle", "班级课表"},
          {"cmd.is_direct", "true"},
          {"cmd.is_design", "false"},
          {"cmd.is_setprinter", "true"},
          {"cmd.setprintername", "PDF"},
          {"cmd.PrintNumSQL", "update t set n = n + 1"}}},
        {"PrintMasterDetail",
         [&] {
             // The detail index fields are passed before the master's, so order_id;weekly belongs
             // to SlaveIndexFieldNames and id to MasterIndexFieldNames. An empty PrintNumSQL is
             // still sent, as a text.
             PrintApiPrintMasterDetail(QStringLiteral("teacher_table"), QStringLiteral("教师课表"), &master,
                                       &detail, QStringLiteral("order_id;weekly"), QStringLiteral("id"), true,
                                       QString());
         },
         {"cmd.MasterIndexFieldNames=text", "cmd.PrintNumSQL=text", "cmd.SlaveIndexFieldNames=text",
          "cmd.TemplatCateg=text", "cmd.apiname=text", "cmd.bShow=boolean", "cmd.dsLine=integer",
          "cmd.dsOrder=integer", "cmd.printtitle=text"},
         {{"cmd.apiname", "asPrintMSData"},
          {"cmd.TemplatCateg", "teacher_table"},
          {"cmd.printtitle", "教师课表"},
          {"cmd.dsOrder", master64},
          {"cmd.dsLine", detail64},
          {"cmd.MasterIndexFieldNames", "id"},
          {"cmd.SlaveIndexFieldNames", "order_id;weekly"},
          {"cmd.bShow", "true"},
          {"cmd.PrintNumSQL", ""}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // keysOfOnlyRequest expects a single recorded request, so the one from the previous case
        // has to go first.
        requests.clear();
        c.call();
        EXPECT_EQ(keysOfOnlyRequest(), c.keys);
        for (const auto &[k, v] : c.values)
            EXPECT_EQ(requests.value(0).AsString(k), v) << k.toStdString();
    }
    // The export file name is the service's own default, never sent.
    requests.clear();
    PrintApiShowOrDesignReport(1, {}, false, false, false, {}, {});
    // With nothing recorded, value(0) would give an empty document instead of reading past the end
    // of the list.
    EXPECT_FALSE(requests.value(0).Exists(QStringLiteral("cmd.ExportFileName")));
}

// A list in the reply counts only together with a true result; in the other cases the client
// returns a null pointer.
TEST_F(PrintClient, PrinterListNeedsATrueResult)
{
    // Being static, the list can be used by the lambdas without a capture, and its address stays
    // valid for the pointer comparison.
    static const QStringList list{QStringLiteral("A"), QStringLiteral("B")};
    const struct {
        const char *name;
        std::function<void(TQMsgPack &)> answer;
        const QStringList *expected;
    } cases[] = {
        {"no answer", [](TQMsgPack &) {}, nullptr},
        {"list without result",
         [](TQMsgPack &rs) { rs.SetObject(QStringLiteral("__result.Printers"), &list); }, nullptr},
        {"result false",
         [](TQMsgPack &rs) {
             rs.SetResult(false);
             rs.SetObject(QStringLiteral("__result.Printers"), &list);
         },
         nullptr},
        {"result true",
         [](TQMsgPack &rs) {
             rs.SetResult(true);
             rs.SetObject(QStringLiteral("__result.Printers"), &list);
         },
         &list},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        target() = [&](TQMsgPack &, TQMsgPack &rs) { c.answer(rs); };
        // Pointers are compared, not contents: the client has to hand back the very object placed
        // in the reply.
        EXPECT_EQ(PrintApiGetPrinters(), c.expected);
    }
}

// Joins the client to a real TReportService, after first checking the answer when no service is
// plugged in.
TEST_F(PrintClient, AgainstTheReportServiceAndAgainstNone)
{
    target() = nullptr; // no service: nothing answers
    EXPECT_EQ(PrintApiGetPrinters(), nullptr);

    TReportService service;
    // The handler refers to the local service, so it may be called only while this test body runs;
    // TearDown unplugs it afterwards.
    target() = [&service](TQMsgPack &rq, TQMsgPack &rs) { service.DoPrintAPI(rq, rs); };
    const QStringList *printers = PrintApiGetPrinters();
    // The client returns the service's own list. The ASSERT also keeps the next line from reading
    // through a null pointer.
    ASSERT_EQ(printers, &service.Printers());
    // Compared with what Qt reports on the same machine, so the test also holds where no printer
    // is installed and both lists are empty.
    EXPECT_EQ(*printers, QPrinterInfo::availablePrinterNames());

    // A master-detail print begins with the detail-field definitions.
    PrintApiInitSlaveFields();
    PrintApiAddSlaveField(QStringLiteral("星期一"), QStringLiteral("  w1 "), QStringLiteral("ftWideString"),
                          50);
    PrintApiAddSlaveField(QStringLiteral("星期二"), QStringLiteral("w2"), QStringLiteral("ftWideString"), 50);
    // Each added field is one record in the service's table, so two calls give 2.
    EXPECT_EQ(service.SlaveFields()->RecordCount(), 2);
    PrintApiInitSlaveFields();
    // Starting a new definition discards the fields of the previous one, so they do not pile up
    // from print to print.
    EXPECT_EQ(service.SlaveFields()->RecordCount(), 0);
}
