/*
 * Gives report tests a running service whose output ends up in memory. SetUp builds the timetable
 * school first, then the service, and gives the service a recorder that the tests read through ui.
 * Templates and settings are written straight into the report database, and prints go through the
 * same CallPrintAPI request that client code uses, with the answer left in last. ui is valid only
 * while service lives, so tests must not touch it after TearDown.
 */
#pragma once
// The report service on a small school (two classes, five weekdays, eight
// periods) with a recorder in place of its windows and devices.
#include "reports/ReportRecorder.h"
#include "timetable/TimetableFixture.h"

#include "core/api/QMsgPack.h"
#include "core/client/PrintClient.h"
#include "core/data/QMemTable.h"
#include "core/db/LocalSQL.h"
#include "core/db/UserInfo.h"
#include "reports/ReportService.h"
#include "reports/engine/ReportTemplateIO.h"
#include "reports/service/ReportSeeds.h"
#include "timetable/TimetablePrint.h"

#include <QDateTime>

// Decodes a narrow literal as UTF-8, which the Chinese texts in the tests need.
inline QString S(const char *text)
{
    return QString::fromUtf8(text);
}

class ServiceFixture : public TimetableFixture
{
protected:
    void SetUp() override
    {
        TimetableFixture::SetUp();
        service = std::make_unique<TReportService>();
        auto recorder = std::make_unique<TReportRecorder>();
        // The plain pointer has to be taken before the move, since the unique pointer is empty
        // afterwards. From then on the service owns the recorder.
        ui = recorder.get();
        service->SetUi(std::move(recorder));
    }
    void TearDown() override
    {
        // The service goes before the base fixture takes down what was set up ahead of it, the
        // reverse of SetUp.
        service.reset();
        TimetableFixture::TearDown();
    }

    TUniConnection &report() { return *GetLocalConnection(QStringLiteral("asReport")); }
    // A failed ASSERT returns from this helper alone; the calling test records the failure and
    // carries on.
    void reportExec(const QString &sql, const TSqlParams &params = {})
    {
        QString msg;
        ASSERT_TRUE(report().Exec(sql, &msg, params)) << msg.toStdString();
    }
    int reportInt(const QString &sql, const TSqlParams &params = {})
    {
        TSqlRows r;
        QString msg;
        EXPECT_TRUE(report().QueryRows(sql, r, &msg, params)) << msg.toStdString();
        // No row gives 0, which a caller cannot tell from a stored 0.
        return r.Rows.isEmpty() ? 0 : r.Rows.first().value(0).toInt();
    }
    // A template row; res defaults to the category's built-in template.
    int addTemplate(const QString &code, const QString &style, int bdefault, const TSqlParams &more = {},
                    const QByteArray *res = nullptr)
    {
        TSqlParams values{{QStringLiteral("category"), code},
                          {QStringLiteral("style"), style},
                          {QStringLiteral("bdefault"), bdefault},
                          {QStringLiteral("res"), res ? *res : SeedTemplateBlob(code)}};
        // The extra values must be in before the insert, because the same list both names the
        // columns of the statement and supplies its parameters.
        values += more;
        QString msg;
        EXPECT_TRUE(report().Exec(SqlInsertOf(QStringLiteral("reportsource"), values), &msg, values))
            << msg.toStdString();
        // Read straight after the insert on the same connection, as a further insert would change
        // it.
        return int(report().LastInsertRowId());
    }
    void clearTemplates(const QString &code)
    {
        reportExec(QStringLiteral("delete from reportsource where category=:c"),
                   {{QStringLiteral("c"), code}});
    }
    void setReportSetting(const QString &code, int bsel, int direct, int setPrinter)
    {
        // Deleting first leaves one row for the category, so the helper can be called repeatedly
        // to change a setting.
        reportExec(QStringLiteral("delete from reportsetting where category=:c"),
                   {{QStringLiteral("c"), code}});
        reportExec(QStringLiteral("insert into reportsetting(category,bseltemplate,is_direct,is_setprinter)"
                                  " values(:c,:b,:d,:s)"),
                   {{QStringLiteral("c"), code},
                    {QStringLiteral("b"), bsel},
                    {QStringLiteral("d"), direct},
                    {QStringLiteral("s"), setPrinter}});
    }

    // The class timetables as the query views send them, under the given
    // operation name; the answer goes to last.
    void printClassesAs(const QString &apiName, bool show = false, const QString &printNumSQL = QString(),
                        const QString &exportFile = QString())
    {
        TQMemTable master, detail;
        QStringList cells;
        TTimetablePrintOptions o;
        o.KeyField = QStringLiteral("class_id");
        o.Category = QStringLiteral("classtimetable");
        o.Show = TCellShow{false, true, true, false};
        // If the tables cannot be built, the helper returns here, and last still holds the answer
        // of the previous print.
        ASSERT_TRUE(BuildTimetablePrintTables(*api, o, master, detail, &cells));
        PrintApiInitSlaveFields();
        // The cell fields are not part of the request; they are registered beforehand, each with
        // its name as its title too.
        for (const QString &f : cells)
            PrintApiAddSlaveField(f, f, QStringLiteral("ftWideMemo"), 0);
        TQMsgPack rq;
        rq.SetString(QStringLiteral("cmd.apiname"), apiName);
        rq.SetString(QStringLiteral("cmd.TemplatCateg"), o.Category);
        rq.SetString(QStringLiteral("cmd.printtitle"), QStringLiteral("课程表"));
        // The request is given the addresses of the two tables, so both must live until
        // CallPrintAPI returns.
        rq.SetObject(QStringLiteral("cmd.dsOrder"), &master);
        rq.SetObject(QStringLiteral("cmd.dsLine"), &detail);
        rq.SetBoolean(QStringLiteral("cmd.bShow"), show);
        rq.SetString(QStringLiteral("cmd.PrintNumSQL"), printNumSQL);
        rq.SetString(QStringLiteral("cmd.ExportFileName"), exportFile);
        // Starts from an empty answer so that values from an earlier print cannot be mistaken for
        // new ones.
        last = TQMsgPack();
        CallPrintAPI(rq, last);
    }
    void printClasses(bool show = false, const QString &printNumSQL = QString())
    {
        printClassesAs(QStringLiteral("asPrintMSData"), show, printNumSQL);
    }

    // Every text of a page, in drawing order.
    static QStringList pageTexts(const TReportDocument &doc, int page)
    {
        // Pages count from 0, and one past the end gives an empty list, the same as a page without
        // text. Items with no text are left out, so an index in this list need not match the index
        // in Items.
        QStringList out;
        if (page < doc.Pages.size())
            for (const TReportItem &item : doc.Pages.at(page).Items)
                if (!item.Text.isEmpty())
                    out << item.Text;
        return out;
    }

    std::unique_ptr<TReportService> service;
    // Borrowed from the service, which owns the recorder.
    TReportRecorder *ui = nullptr;
    TQMsgPack last;
};
