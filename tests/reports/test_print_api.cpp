// The report service behind "asPrintAPI" as its callers reach it: every
// operation is served, the printer and detail-field operations answer as
// they always did, and the client routines pass on what the service refuses.
#include "ReportRecorder.h"

#include "core/api/ApiRegistry.h"
#include "core/api/QMsgPack.h"
#include "core/client/PrintClient.h"
#include "core/data/QMemTable.h"
#include "core/db/LocalSQL.h"
#include "core/remote/RemoteApi.h"
#include "reports/ReportService.h"
#include "support/ProjectFixture.h"
#include "timetable/TimetablePrint.h"

#include <QPrinterInfo>
#include <gtest/gtest.h>

namespace
{

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

TQMsgPack call(TReportService &service, const QString &api)
{
    TQMsgPack rq, rs;
    rq.SetString(QStringLiteral("cmd.apiname"), api);
    service.DoPrintAPI(rq, rs);
    return rs;
}

TReportRecorder *record(TReportService &service)
{
    auto recorder = std::make_unique<TReportRecorder>();
    TReportRecorder *ui = recorder.get();
    service.SetUi(std::move(recorder));
    return ui;
}

// Without data (and without a project) the report operations have nothing
// to print: none shows anything, and none answers the refusal of old.
TEST(PrintApi, ReportOperationsWithoutDataDoNothing)
{
    TReportService service;
    TReportRecorder *ui = record(service);
    // as callers spell them, in any case and with stray blanks
    for (const char *api : {"asInitDBSource", "asAddDBSource", "asSelPrintTempet", "asShowOrDesignReport",
                            "asDesignReport", "asPrintData", "asPrintMSData", "asPrintMSPDFData",
                            "asPrintPDFData", " asprintmsdata ", "ASDESIGNREPORT"}) {
        SCOPED_TRACE(api);
        const TQMsgPack rs = call(service, QString::fromLatin1(api));
        if (rs.Exists(QStringLiteral("__result.msg"))) {
            EXPECT_TRUE(rs.ResultMsg().isEmpty()) << rs.ResultMsg().toStdString();
        }
    }
    EXPECT_TRUE(ui->Outputs.isEmpty());
    EXPECT_TRUE(ui->Designs.isEmpty());
    EXPECT_TRUE(ui->Messages.isEmpty());
}

TEST(PrintApi, ServedOperationsAnswerAsBefore)
{
    TReportService service;
    const TQMsgPack printers = call(service, QStringLiteral(" asGetPrinters"));
    EXPECT_TRUE(printers.ResultOk());
    ASSERT_EQ(printers.AsObject<QStringList>(QStringLiteral("__result.Printers")), &service.Printers());
    EXPECT_EQ(service.Printers(), QPrinterInfo::availablePrinterNames());

    TQMsgPack add;
    add.SetString(QStringLiteral("cmd.apiname"), QStringLiteral("ASADDSLAVEFIELDS"));
    add.SetString(QStringLiteral("cmd.fieldname"), QStringLiteral("cell1"));
    TQMsgPack added;
    service.DoPrintAPI(add, added);
    EXPECT_EQ(added.Count(), 0);
    EXPECT_EQ(service.SlaveFields()->RecordCount(), 1);
    // neither these nor an unknown name answer anything
    for (const char *api : {"asSetPrinters", "asInitSlaveFields", "asNoSuchOperation", ""}) {
        SCOPED_TRACE(api);
        EXPECT_EQ(call(service, QString::fromLatin1(api)).Count(), 0);
    }
    EXPECT_EQ(service.SlaveFields()->RecordCount(), 0);

    // the printer chosen by index is the next print's
    TReportRecorder *ui = record(service);
    TQMsgPack rq, rs;
    rq.SetString(QStringLiteral("cmd.apiname"), QStringLiteral("asSetPrinters"));
    rq.SetInteger(QStringLiteral("PrinterIndex"), 1);
    service.DoPrintAPI(rq, rs);
    EXPECT_EQ(service.CurrentPrinterName(), ui->Installed.at(1));
    rq.SetInteger(QStringLiteral("PrinterIndex"), 5); // outside: kept
    service.DoPrintAPI(rq, rs);
    EXPECT_EQ(service.CurrentPrinterName(), ui->Installed.at(1));
    rq.SetInteger(QStringLiteral("PrinterIndex"), -1);
    service.DoPrintAPI(rq, rs);
    EXPECT_EQ(service.CurrentPrinterName(), QString());
}

class PrintApiProject : public ProjectFixture
{
};

// The client routines, through the registered name, reach the real print
// and pass a refusal on.
TEST_F(PrintApiProject, ClientRoutinesPrintAndReturnTheRefusal)
{
    TReportService service; // the only "asPrintAPI" of this program
    TReportRecorder *ui = record(service);
    addSchool();
    TRemoteApi api;
    TQMemTable master, detail;
    QStringList cells;
    TTimetablePrintOptions options;
    options.KeyField = QStringLiteral("class_id");
    options.Category = QStringLiteral("classtimetable");
    ASSERT_TRUE(BuildTimetablePrintTables(api, options, master, detail, &cells));
    PrintApiInitSlaveFields();
    for (const QString &f : cells)
        PrintApiAddSlaveField(f, f, QStringLiteral("ftWideMemo"), 0);
    QString why;
    EXPECT_TRUE(PrintApiPrintMasterDetail(QStringLiteral("classtimetable"), S("课程表"), &master, &detail, {},
                                          {}, false, {}, &why));
    EXPECT_EQ(why, QString());
    ASSERT_EQ(ui->Kinds(), QStringList{QStringLiteral("preview")});

    // a template row without a usable template
    TUniConnection *report = GetLocalConnection(QStringLiteral("asReport"));
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(report->Exec(
        QStringLiteral("insert into reportsource(category,style,res) values('classtimetable','空',x'00')")));
    const int empty = int(report->LastInsertRowId());
    EXPECT_FALSE(PrintApiShowOrDesignReport(empty, S("班级课表"), false, false, false, {}, {}, &why));
    EXPECT_EQ(why, S("请先设置模板!"));
    why.clear();
    EXPECT_TRUE(PrintApiDesignReport(QStringLiteral("classtimetable"), empty, &why));
    EXPECT_EQ(why, QString()); // the designer's refusal is shown, not answered
    EXPECT_EQ(ui->Messages.count(S("请先设置模板!")), 2);
    EXPECT_TRUE(ui->Designs.isEmpty());
    // served routines still reach the service
    PrintApiInitSlaveFields();
    PrintApiAddSlaveField(QStringLiteral("cell1"), QStringLiteral("cell1"), QStringLiteral("ftWideMemo"), 0);
    EXPECT_EQ(service.SlaveFields()->RecordCount(), 1);
    EXPECT_EQ(PrintApiGetPrinters(), &service.Printers());
}

// With no service alive the answer is empty: nothing refused, no reason.
TEST(PrintApi, AnEmptyAnswerIsNoRefusal)
{
    QString why = QStringLiteral("untouched");
    TQMemTable master, detail;
    EXPECT_TRUE(PrintApiPrintMasterDetail(QStringLiteral("classtimetable"), QStringLiteral("课程表"), &master,
                                          &detail, {}, {}, false, {}, &why));
    EXPECT_EQ(why, QStringLiteral("untouched"));
}

} // namespace
