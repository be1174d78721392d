// The report service serves the printer and detail-field operations; every
// report operation is refused with a reason the caller can show.
#include "core/api/ApiRegistry.h"
#include "core/api/QMsgPack.h"
#include "core/client/PrintClient.h"
#include "core/data/QMemTable.h"
#include "reports/ReportService.h"

#include <QPrinterInfo>
#include <gtest/gtest.h>

namespace
{

const QString Refusal = QStringLiteral("打印功能尚未完成，操作被取消");

TQMsgPack call(TReportService &service, const QString &api)
{
    TQMsgPack rq, rs;
    rq.SetString(QStringLiteral("cmd.apiname"), api);
    service.DoPrintAPI(rq, rs);
    return rs;
}

TEST(PrintRefusal, ReportOperationsAnswerFalseWithTheReason)
{
    TReportService service;
    // as callers spell them, in any case and with stray blanks
    for (const char *api : {"asInitDBSource", "asAddDBSource", "asSelPrintTempet", "asShowOrDesignReport",
                            "asDesignReport", "asPrintData", "asPrintMSData", "asPrintMSPDFData",
                            "asPrintPDFData", " asprintmsdata ", "ASDESIGNREPORT"}) {
        SCOPED_TRACE(api);
        const TQMsgPack rs = call(service, QString::fromLatin1(api));
        ASSERT_TRUE(rs.Exists(QStringLiteral("__result.result")));
        EXPECT_FALSE(rs.ResultOk());
        EXPECT_EQ(rs.ResultMsg(), Refusal);
    }
}

TEST(PrintRefusal, ServedOperationsAnswerAsBefore)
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
}

// The client routines, through the registered name, pass the refusal on.
TEST(PrintRefusal, ClientRoutinesReturnTheRefusal)
{
    TReportService service; // the only "asPrintAPI" of this program
    TQMemTable master, detail;
    QString why;
    EXPECT_FALSE(PrintApiPrintMasterDetail(QStringLiteral("classtimetable"), QStringLiteral("课程表"),
                                           &master, &detail, {}, {}, false, {}, &why));
    EXPECT_EQ(why, Refusal);
    why.clear();
    EXPECT_FALSE(
        PrintApiShowOrDesignReport(3, QStringLiteral("班级课表"), false, false, false, {}, {}, &why));
    EXPECT_EQ(why, Refusal);
    why.clear();
    EXPECT_FALSE(PrintApiDesignReport(QStringLiteral("classtimetable"), 3, &why));
    EXPECT_EQ(why, Refusal);
    // served routines still reach the service
    PrintApiInitSlaveFields();
    PrintApiAddSlaveField(QStringLiteral("cell1"), QStringLiteral("cell1"), QStringLiteral("ftWideMemo"), 0);
    EXPECT_EQ(service.SlaveFields()->RecordCount(), 1);
    EXPECT_EQ(PrintApiGetPrinters(), &service.Printers());
}

// With no service alive the answer is empty: nothing refused, no reason.
TEST(PrintRefusal, AnEmptyAnswerIsNoRefusal)
{
    QString why = QStringLiteral("untouched");
    TQMemTable master, detail;
    EXPECT_TRUE(PrintApiPrintMasterDetail(QStringLiteral("classtimetable"), QStringLiteral("课程表"), &master,
                                          &detail, {}, {}, false, {}, &why));
    EXPECT_EQ(why, QStringLiteral("untouched"));
}

} // namespace
