// The print of class timetables: the demo school (12 classes) and the
// generated 72-class school, each scheduled once. Figures are the best of
// three runs:
//   - demo: print tables loaded and the template filled (goal < 50 ms), the
//     request to the first preview page drawn (< 300 ms), the PDF of all
//     classes (< 2 s);
//   - 72 classes: the PDF (< 6 s), XLSX and DOCX of the built report (< 2 s);
//   - the SQL tool showing 10,000 rows (< 500 ms);
//   - the report manager opened on 200 templates (< 200 ms);
//   - the designer opened on the class timetable template (< 500 ms).
//   bench_reports
#include "support/BestOf3.h"
#include "support/ScheduledSchool.h"

#include "core/api/QMsgPack.h"
#include "core/client/PrintClient.h"
#include "core/data/QMemTable.h"
#include "core/db/LocalSQL.h"
#include "core/remote/RemoteApi.h"
#include "reports/ReportService.h"
#include "reports/designer/TfrmReportDesigner.h"
#include "reports/engine/ReportPainter.h"
#include "reports/engine/ReportTemplateIO.h"
#include "reports/manage/Tfrmprinttemplate.h"
#include "reports/meta/TfrmSQLTools.h"
#include "reports/output/ReportExport.h"
#include "reports/service/ReportSeeds.h"
#include "reports/service/ReportUi.h"
#include "reports/service/TimetableLayout.h"
#include "timetable/TimetablePrint.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace
{

// The program's outputs, with the preview replaced by drawing its first page.
class TBenchUi : public TWidgetReportUi
{
public:
    // The document most recently handed to Preview. main reads it after a preview request, for the
    // page count and as the input of the XLSX and DOCX exports.
    TReportDocument Last;
    // Stands in for the preview window: it keeps a copy of the document and draws page one, so the
    // measured time includes a drawn page and not just the layout. The drawn result is dropped. A
    // document without pages is kept but not drawn, since first() must not be called on an empty
    // list.
    void Preview(const TReportDocument &doc, const QString &, const TReportExportInfo &,
                 const TReportPrintJob &) override
    {
        Last = doc;
        if (!doc.Pages.isEmpty())
            RenderReportPage(doc.Pages.first(), 96);
    }
    // Messages go to stderr, so a run never waits for a click and the figures on stdout stay
    // apart.
    void Message(const QString &text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
};

// One request's data, filled by loadTables and lent to send. Master has one row per class, which
// is why its record count is printed as the number of classes. Cells names the fields that send
// registers as memo fields.
struct TPrintTables {
    TQMemTable Master, Detail;
    QStringList Cells;
};

// Fills both tables and the cell field list from the open project, so a TScheduledSchool must have
// been made first.
bool loadTables(TPrintTables &t)
{
    TRemoteApi api;
    TTimetablePrintOptions o;
    o.KeyField = QStringLiteral("class_id");
    o.Category = QStringLiteral("classtimetable");
    // The flags are positional: their meaning follows the order of the members in TCellShow, so
    // reordering that struct would change what the cells print.
    o.Show = TCellShow{false, true, true, false};
    return BuildTimetablePrintTables(api, o, t.Master, t.Detail, &t.Cells);
}

// Runs one print request. An empty exportFile asks for the preview, which ends in
// TBenchUi::Preview; a path asks for a PDF in that file. The request receives pointers to the
// tables of t, so t has to live until CallPrintAPI returns.
void send(TPrintTables &t, const QString &exportFile)
{
    // The slave fields are registered through free functions and not inside the request, so each
    // send sets them up anew before the call.
    PrintApiInitSlaveFields();
    for (const QString &f : t.Cells)
        PrintApiAddSlaveField(f, f, QStringLiteral("ftWideMemo"), 0);
    TQMsgPack rq, rs;
    rq.SetString(QStringLiteral("cmd.apiname"),
                 exportFile.isEmpty() ? QStringLiteral("asPrintMSData") : QStringLiteral("asPrintMSPDFData"));
    rq.SetString(QStringLiteral("cmd.TemplatCateg"), QStringLiteral("classtimetable"));
    rq.SetString(QStringLiteral("cmd.printtitle"), QStringLiteral("班级课表"));
    rq.SetString(QStringLiteral("cmd.ExportFileName"), exportFile);
    rq.SetObject(QStringLiteral("cmd.dsOrder"), &t.Master);
    rq.SetObject(QStringLiteral("cmd.dsLine"), &t.Detail);
    CallPrintAPI(rq, rs);
}

bool makeSchool(TScheduledSchool &school, const schoolgen::TSchoolParams &params)
{
    QString msg;
    if (!school.Make(msg, params)) {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return false;
    }
    std::printf("school: %d classes, %d lesson-periods placed\n", school.Classes(), school.Placed());
    return true;
}

// The SQL tool shows 10,000 rows of a query on the open project (goal < 500 ms).
void benchSqlTool()
{
    TfrmSQLTools tool;
    tool.EnsureCreated();
    // The query makes its own rows and needs no table: i counts from 1 and stops at 10000, giving
    // (1, row 1, 1.5) up to (10000, row 10000, 15000).
    tool.syndtSQL->setText(
        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 10000) "
                       "select i as id, 'row ' || i as name, i * 1.5 as amount from n"));
    // The window and the query text are ready by now, so the figure covers running the query and
    // showing its rows, not building the tool.
    const double ms = BestOf3([&] { tool.RunQuery(); });
    std::printf("SQL tool: %d rows shown: %.1f ms (goal < 500)\n", tool.dsmain->RecordCount(), ms);
}

// The report manager opened on 200 templates, every one listed under the
// root (goal < 200 ms), and the list reloaded alone.
void benchTemplateManager()
{
    TUniConnection *con = GetLocalConnection(QStringLiteral("asReport"));
    if (!con)
        return;
    const QByteArray blob = SeedTemplateBlob(QStringLiteral("classtimetable"));
    // One transaction around the inserts. Without it SQLite would commit each row by itself, and
    // the preparation would take far longer.
    con->StartTransaction();
    TSqlRows have;
    con->QueryRows(QStringLiteral("select count(*) from reportsource"), have);
    // Tops the table up to 200 rows: with 3 templates present, i runs from 3 to 199 and adds 197;
    // with 200 or more nothing is added. The new rows have bdefault 0, so benchDesigner, which
    // looks for bdefault=1, does not pick one of them.
    for (int i = have.Rows.first().value(0).toInt(); i < 200; ++i)
        con->Exec(QStringLiteral("insert into reportsource(category,style,res,bdefault,printername,edit_time)"
                                 " values('classtimetable',:s,:r,0,'',datetime('now'))"),
                  nullptr,
                  {{QStringLiteral("s"), QStringLiteral("模板%1").arg(i)}, {QStringLiteral("r"), blob}});
    con->Commit();
    int rows = 0;
    // The form is created and destroyed inside the lambda, so each run opens a new manager. The
    // row count is read straight after creation, when the list is already filled.
    const double open = BestOf3([&] {
        std::unique_ptr<Tfrmprinttemplate> v(CreateForm<Tfrmprinttemplate>());
        rows = v->dsMain->RecordCount();
    });
    // A form of its own, created outside the measurement, so that the second figure is the reload
    // of the list alone.
    std::unique_ptr<Tfrmprinttemplate> v(CreateForm<Tfrmprinttemplate>());
    const double reload = BestOf3([&] { v->LoadTemplates(); });
    std::printf("report manager: opened on %d templates: %.1f ms (goal < 200), list reloaded: %.1f ms\n",
                rows, open, reload);
}

// The designer opened on the class timetable template: the row read, the
// timetable laid out, the window built and first drawn (goal < 500 ms).
void benchDesigner()
{
    TSqlRows r;
    TUniConnection *con = GetLocalConnection(QStringLiteral("asReport"));
    if (!con ||
        !con->QueryRows(QStringLiteral("select id from reportsource where category='classtimetable'"
                                       " and bdefault=1"),
                        r) ||
        r.Rows.isEmpty())
        return;
    const int id = r.Rows.first().value(0).toInt();
    bool ok = true;
    const double ms = BestOf3([&] {
        TfrmReportDesigner designer;
        // LoadTemplate stands left of && so that it runs in each pass. With the operands swapped,
        // one failure would skip the loading in the passes after it and make them look fast.
        ok = designer.LoadTemplate(id) && ok;
        designer.show();
        // No event loop runs here, so show() alone would leave the painting queued; grab() renders
        // the window at once and brings the first drawing into the figure.
        designer.grab();
    });
    std::printf("designer: opened on the class timetable: %.1f ms (goal < 500)%s\n", ms, ok ? "" : " FAILED");
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks the platform plugin while QApplication is constructed, so the variable has to be
    // set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir out;
    {
        // Each school has a block of its own, so the demo project and its report service are gone
        // before the large school is made.
        TScheduledSchool demo;
        if (!makeSchool(demo, schoolgen::SmallSchool()))
            return 1;
        TReportService service;
        auto ui = std::make_unique<TBenchUi>();
        // The raw pointer is taken before the move, because ui is empty afterwards. It stays
        // usable while the service keeps the object.
        TBenchUi *bench = ui.get();
        service.SetUi(std::move(ui));

        const QByteArray blob = SeedTemplateBlob(QStringLiteral("classtimetable"));
        // Tables and template are new in each run, so no pass profits from what an earlier one
        // filled.
        const double fill = BestOf3([&] {
            TPrintTables t;
            loadTables(t);
            TReportTemplate report;
            QString error;
            UnpackReportTemplate(blob, report, error);
            FillTimetableObject(report, error);
        });
        std::printf("demo: print tables loaded and template filled: %.1f ms (goal < 50)\n", fill);

        // Loaded once, outside the measurement: the next two figures start at the request with its
        // tables ready.
        TPrintTables t;
        loadTables(t);
        const double first = BestOf3([&] { send(t, QString()); });
        std::printf("demo: request to the first preview page: %.1f ms (goal < 300), %d pages\n", first,
                    int(bench->Last.Pages.size()));

        const QString pdf = out.filePath(QStringLiteral("demo.pdf"));
        const double pdfMs = BestOf3([&] { send(t, pdf); });
        std::printf("demo: PDF of %d classes: %.1f ms (goal < 2000), %lld bytes\n", t.Master.RecordCount(),
                    pdfMs, qlonglong(QFileInfo(pdf).size()));
        // These three work on the demo project that is open now, so they have to stay inside this
        // block.
        benchSqlTool();
        benchTemplateManager();
        benchDesigner();
    }
    {
        TScheduledSchool large;
        if (!makeSchool(large, schoolgen::LargeSchool()))
            return 1;
        TReportService service;
        auto ui = std::make_unique<TBenchUi>();
        TBenchUi *bench = ui.get();
        service.SetUi(std::move(ui));
        TPrintTables t;
        loadTables(t);
        const QString pdf = out.filePath(QStringLiteral("large.pdf"));
        const double pdfMs = BestOf3([&] { send(t, pdf); });
        std::printf("72 classes: PDF of %d classes: %.1f ms (goal < 6000), %lld bytes\n",
                    t.Master.RecordCount(), pdfMs, qlonglong(QFileInfo(pdf).size()));
        // A preview request, made for its side effect: it leaves the built document in
        // bench->Last. The exports below then measure the writing of the file without the layout.
        send(t, QString());
        const TReportDocument doc = bench->Last;
        for (TReportExportFormat format : {TReportExportFormat::Xlsx, TReportExportFormat::Docx}) {
            const QString file = out.filePath(QStringLiteral("large.") + ReportExportSuffix(format));
            bool ok = true;
            const double ms = BestOf3([&] { ok = ExportReport(doc, format, file).Ok && ok; });
            std::printf("72 classes: %s of %d pages: %.1f ms (goal < 2000)%s\n",
                        qPrintable(ReportExportSuffix(format)), int(doc.Pages.size()), ms,
                        ok ? "" : " FAILED");
        }
    }
    return 0;
}
