/*
 * Carries a print, export or design request through to its end. PrepareMasterDetail and
 * PrintSingleTable copy the caller's rows into local tables and attach them as data sources, then
 * go on to ExportWithDefaultTemplate when a file name is given and to PrintWithSettings otherwise.
 * Both routes can lead to ShowReport, which loads the template and designs, prints, exports or
 * previews it. The SQL that counts prints waits in m_printNumSQL until the print job calls
 * UpdatePrintNum. The local tables live only as long as the call, so the data sources are cleared
 * on every way out.
 */
#include "reports/ReportService.h"

#include "core/client/DBClient.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/db/LocalSQL.h"
#include "core/db/ReportSource.h"
#include "core/db/UserInfo.h"
#include "core/lang/LangCopy.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/settings/Settings.h"
#include "core/util/Zstd.h"
#include "reports/ReportShowArgs.h"
#include "reports/engine/ReportLayout.h"
#include "reports/engine/ReportTemplateIO.h"
#include "reports/service/MemTableReportSource.h"
#include "reports/service/PrintNumSql.h"
#include "reports/service/ReportRows.h"
#include "reports/service/ReportUi.h"
#include "reports/service/TimetableLayout.h"

#include <QBuffer>
#include <QScopeGuard>

#include <cmath>

using namespace ReportRows;

// Prints or exports a master table with its detail table. It also returns true when it stops
// early, with or without a message; false comes only from the export at the end, with the reason
// in refusal.
bool TReportService::PrepareMasterDetail(const QString &category, const QString &title,
                                         const QString &exportFile, TQMemTable *masterSource,
                                         TQMemTable *detailSource, const QString &masterIndex,
                                         const QString &detailIndex, bool show, const QString &printNumSQL,
                                         QString &refusal)
{
    // The detail-field definitions serve this print only, whatever becomes
    // of it (the data sources watch their tables, which go first).
    const auto cleanup = qScopeGuard([this] {
        ClearDataSources();
        InitSlaveFields();
    });
    // Without rows on both sides there is nothing to print, and the call ends without a message.
    if (!HasRecords(masterSource) || !HasRecords(detailSource))
        return true;
    TQMemTable category_;
    if (!readCategory(category, QStringLiteral("id,order_id"), category_))
        return true;
    const int formId = CurrentIntOf(category_, "order_id");

    QStringList masterAliases, detailAliases;
    TQMemTable master, detail;

    QString masterError, detailError;
    // The master has to come first, because initialising index 0 empties the source list. The
    // detail also takes the fields collected by AddSlaveFields.
    const bool masterOk = InitDBSource(master, formId, masterAliases, 0, nullptr, masterError);
    const bool detailOk = InitDBSource(detail, formId, detailAliases, 1, m_slaveFields.get(), detailError);
    // An invalid definition is reported first, with its own text. After that, one table lacking
    // definitions gets a message, while a form that defines neither ends quietly.
    if (!masterError.isEmpty() || !detailError.isEmpty()) {
        m_ui->Message(masterError.isEmpty() ? detailError : masterError);
        return true;
    }
    if (!masterOk && detailOk) {
        m_ui->Message(S("获得初始化主表失败，操作被取消"));
        return true;
    }
    if (masterOk && !detailOk) {
        m_ui->Message(S("获得初始化从表失败，操作被取消"));
        return true;
    }
    if (!masterOk)
        return true;
    // The copies take the sources' structure; the form's translation marks
    // are put back on afterwards.
    const QStringList masterTranslated = markedFields(master);
    const QStringList detailTranslated = markedFields(detail);

    try {
        CopyDataSet(masterSource, &master);
    } catch (const std::exception &e) {
        // No return here: if the copy left no rows, the check below ends the print with a second
        // message.
        m_ui->Message(QString::fromUtf8(e.what()) + QStringLiteral("===="));
    }
    if (!HasRecords(&master)) {
        m_ui->Message(S("获得主表失败未激活，操作被取消"));
        return true;
    }
    try {
        CopyDataSet(detailSource, &detail);
        // Uses the names saved before the copy, since the copy replaced the structure that carried
        // the marks.
        translateMarked(master, masterTranslated);
        translateMarked(detail, detailTranslated);
        AddDBSource(master, formId, masterAliases, 0);
        AddDBSource(detail, formId, detailAliases, 1);
        if (!masterIndex.isEmpty())
            master.SetIndexFieldNames(masterIndex);
    } catch (const std::exception &e) {
        m_ui->Message(QString::fromUtf8(e.what()));
        return true;
    }
    // The master must have id and the detail order_id, which is also the detail's index when the
    // caller names none.
    if (!master.FindField(QStringLiteral("id"))) {
        m_ui->Message(S("主表未发现ID"));
        return true;
    }
    if (!detail.FindField(QStringLiteral("order_id"))) {
        m_ui->Message(S("从表未发现order_id"));
        return true;
    }
    try {
        detail.SetIndexFieldNames(detailIndex.isEmpty() ? QStringLiteral("order_id") : detailIndex);
        master.First();
    } catch (const std::exception &e) {
        m_ui->Message(QString::fromUtf8(e.what()) + QStringLiteral("======"));
        return true;
    }
    if (master.Eof())
        return true;
    if (!exportFile.isEmpty())
        return ExportWithDefaultTemplate(category, title, exportFile, refusal);
    PrintWithSettings(category, title, printNumSQL, show);
    return true;
}

// Prints or exports one table. As in PrepareMasterDetail, an early stop returns true, and false
// comes only from the export.
bool TReportService::PrintSingleTable(const QString &category, const QString &title,
                                      const QString &printNumSQL, bool show, const QString &masterIndex,
                                      TQMemTable *source, const QString &exportFile, QString &refusal)
{
    if (!HasRecords(source))
        return true;
    TQMemTable category_;
    if (!readCategory(category, QStringLiteral("id,order_id"), category_))
        return true;
    const int formId = CurrentIntOf(category_, "order_id");
    QStringList aliases;
    TQMemTable table;
    // Declared after the table, so it runs before the table is destroyed, and the sources never
    // point at a dead table.
    const auto cleanup = qScopeGuard([this] { ClearDataSources(); });
    QString error;
    if (!InitDBSource(table, formId, aliases, 0, nullptr, error)) {
        // An empty error means that the form has no field definitions, so a general text stands
        // in.
        m_ui->Message(error.isEmpty() ? S("初始化打印主表失败，操作被取消") : error);
        return true;
    }
    try {
        table.SetIndexFieldNames(masterIndex);
        CopyRecordsWithTotals(&table, source, false, false, QString(), false);
    } catch (const std::exception &e) {
        m_ui->Message(QString::fromUtf8(e.what()));
        return true;
    }
    // The table is attached once its rows are in, and stays attached until the guard runs.
    AddDBSource(table, formId, aliases, 0);
    if (!exportFile.isEmpty())
        return ExportWithDefaultTemplate(category, title, exportFile, refusal);
    PrintWithSettings(category, title, printNumSQL, show);
    return true;
}

// Chooses between printing at once and letting the user pick a template. The chooser opens if show
// is set, if the stored setting asks for it, or if the category has no default template; otherwise
// the default goes straight to ShowReport.
void TReportService::PrintWithSettings(const QString &category, const QString &title,
                                       const QString &printNumSQL, bool show)
{
    // If the chooser opens, no count SQL from an earlier print may remain; ShowReport sets the
    // member again from its arguments.
    m_printNumSQL.clear();
    bool direct = false, setPrinter = false, choose = false;
    TQMemTable setting;
    QString msg;
    // A category without a stored setting, or a failed query, leaves the three flags off.
    if (LocalOpenSQL(setting,
                     QStringLiteral(
                         "select bseltemplate,is_direct,is_setprinter from reportsetting where category=:c"),
                     msg, kReport, TSqlParams{{QStringLiteral("c"), category}}) &&
        HasRecords(&setting)) {
        setting.First();
        direct = CurrentIntOf(setting, "is_direct") == 1;
        setPrinter = CurrentIntOf(setting, "is_setprinter") == 1;
        choose = CurrentIntOf(setting, "bseltemplate") == 1;
    }
    choose = choose || show;
    TReportChooserRequest request{category, GetCategoryName(category), setPrinter, 0};
    if (!choose) {
        const int id = FindDefaultTemplate(category, true);
        if (id > 0) {
            TShowArgs a;
            a.TemplateId = id;
            a.Title = title;
            a.Direct = direct;
            a.SetPrinter = setPrinter;
            a.PrintNumSQL = printNumSQL;
            ShowReport(a);
            return;
        }
    } else {
        // The chooser gets the default template's id, or 0 if there is none.
        request.SelectId = FindDefaultTemplate(category, true);
    }
    m_ui->Chooser(request);
}

QString TReportService::GetCategoryName(const QString &category) const
{
    TQMemTable t;
    return readCategory(category, QStringLiteral("id,name"), t) ? CurrentTextOf(t, "name") : QString();
}

// Returns 0 when nothing is found or the query fails. With onlyDefault the result is the lowest id
// marked as default. Without it, a category that has no default still gives its lowest id: for
// templates 3, 5 and 8 the result is 5 if 5 is the default, and 3 if none is.
int TReportService::FindDefaultTemplate(const QString &category, bool onlyDefault) const
{
    TQMemTable t;
    QString msg;
    QString sql = QStringLiteral("select id,bdefault from reportsource where category=:c");
    if (onlyDefault)
        sql += QStringLiteral(" and bdefault=1");
    sql += QStringLiteral(" order by id");
    if (!LocalOpenSQL(t, sql, msg, kReport, TSqlParams{{QStringLiteral("c"), category}}) || !HasRecords(&t))
        return 0;
    t.First();
    const int first = CurrentIntOf(t, "id");
    if (onlyDefault)
        return first;
    for (; !t.Eof(); t.Next())
        if (CurrentIntOf(t, "bdefault") == 1)
            return CurrentIntOf(t, "id");
    return first;
}

// Asks for a template with onlyDefault off, so an export works for a category that has templates
// but no default, where PrintWithSettings would open the chooser.
bool TReportService::ExportWithDefaultTemplate(const QString &category, const QString &title,
                                               const QString &exportFile, QString &refusal)
{
    const int id = FindDefaultTemplate(category, false);
    if (id <= 0) {
        // Said aloud: an export that writes nothing must not pass for done.
        refusal = NoTemplateText(GetLangText(category));
        m_ui->Message(refusal);
        return false;
    }
    TShowArgs a;
    a.TemplateId = id;
    a.Title = title;
    a.ExportFile = exportFile;
    // Lets ShowReport hand its reason back to this method's caller.
    a.Refusal = &refusal;
    return ShowReport(a);
}

// Loads and unpacks the template, then looks at design, direct print and export in that order,
// with the preview as the last resort. The data sources must already be attached, because
// FillReportData takes whatever m_sources holds.
bool TReportService::ShowReport(const TShowArgs &args)
{
    m_currentTemplateId = args.TemplateId;
    m_printNumSQL = args.PrintNumSQL;
    // Shows the text, passes it on if the caller wants it, and returns false, so a failing step
    // can end with a single return.
    auto refuse = [&](const QString &text) {
        m_ui->Message(text);
        if (args.Refusal)
            *args.Refusal = text;
        return false;
    };

    QBuffer blob;
    blob.open(QIODevice::ReadWrite);
    QString msg, printerName;
    double down = 0, right = 0;
    int isDirect = 0, isSetPrinter = 0;
    if (!ReportSourceLoad(QStringLiteral("id=%1").arg(args.TemplateId), false, msg, printerName, &blob, down,
                          right, isDirect, isSetPrinter)) {
        if (!msg.isEmpty())
            return refuse(msg);
        return true; // no such template
    }
    const QByteArray stored = blob.data();
    TReportTemplate report;
    // A template must be stored as a Zstandard frame; anything else counts as not yet set up.
    if (stored.isEmpty() || !IsZSTDFrame(stored))
        return refuse(GetLangText(S("请先设置模板!")));
    QString error;
    if (!UnpackReportTemplate(stored, report, error))
        return refuse(error);
    if (!FillTimetableObject(report, error))
        return refuse(error);

    if (args.Design) {
        m_designing = true;
        // SaveDesign uses this condition later to write the design back to the same record. The
        // designer is given just the id, so the unpacking above served as a check that the stored
        // template can be read.
        m_designCondition = QStringLiteral("id=%1").arg(args.TemplateId);
        m_ui->Design(args.TemplateId, QStringLiteral("设计报表-【%1】").arg(args.Title));
        return true;
    }

    TReportExportInfo info;
    info.Title = args.Title;
    info.Author = UserInfo().username;
    info.Creator = UserInfo().username;
    info.Producer = TSettings::GetStr(QStringLiteral("ascompany"));

    TReportPrintJob job;
    job.ShowDialog = isSetPrinter == 1 || args.SetPrinter;
    // The first match decides: the template's printer if it is in the list, then the one named in
    // the request if it is in the list, then the one chosen through SetPrinters, then the default.
    const QStringList printers = m_ui->Printers();
    if (printers.contains(printerName))
        job.PrinterName = printerName;
    else if (!args.PrinterName.isEmpty() && printers.contains(args.PrinterName))
        job.PrinterName = args.PrinterName;
    else
        job.PrinterName = m_currentPrinter.isEmpty() ? m_ui->DefaultPrinter() : m_currentPrinter;
    // With no printer name at all, the user has to pick one in the dialog.
    if (job.PrinterName.isEmpty())
        job.ShowDialog = true;
    // The count is updated from inside the job and not here; the callback reads m_printNumSQL at
    // the moment it is called.
    job.BeforePrint = [this] { return UpdatePrintNum(); };

    // The offsets (centimetres) move the whole print on the sheet: the
    // opposite margins give up what the others gain, so a full page does
    // not spill onto a second one.
    report.Page.LeftMargin += right * 10;
    // An offset of 0.5 turns left and right margins of 10 and 10 into 15 and 5, so the printable
    // width stays the same. A negative offset moves the print the other way.
    report.Page.RightMargin -= right * 10;
    report.Page.TopMargin += down * 10;
    report.Page.BottomMargin -= down * 10;

    TReportData data;
    FillReportData(data);
    TReportDocument doc;
    if (!m_ui->Layout(report, data, doc, error)) {
        if (!error.isEmpty())
            return refuse(error);
        // Stopped: nothing to say, but an export that wrote nothing is not done.
        if (args.Refusal)
            *args.Refusal = ReportStoppedText();
        return false;
    }

    if (isDirect == 1 || args.Direct) {
        // A print that returns false without an error text is not treated as a refusal.
        if (!m_ui->Print(doc, job, error) && !error.isEmpty())
            return refuse(error);
        return true;
    }
    if (!args.ExportFile.isEmpty()) {
        const TReportExportResult r = m_ui->Export(doc, args.ExportFile, info);
        if (!r.Ok)
            return refuse(r.Error);
        return true;
    }
    m_ui->Preview(doc, args.Title, info, job);
    return true;
}

// ---- print counts ----

bool TReportService::UpdatePrintNum()
{
    // Blank SQL means that this print keeps no count, which is a success and not an error.
    if (m_printNumSQL.trimmed().isEmpty())
        return true;
    QStringList lines;
    // Text that cannot be split into statements is refused before anything is run.
    if (!SplitPrintNumSQL(m_printNumSQL, lines)) {
        m_ui->TextWindow(BulletLine(GetLangText(S("更新打印的SQL非法！"))));
        return false;
    }
    if (!RunPrintNumSQL(lines)) {
        m_ui->TextWindow(BulletLine(GetLangText(S("打印更新失败，操作被取消"))));
        return false;
    }
    return true;
}

// Sends the statements as one command with a single group. Two lines become Group1.SQL1 and
// Group1.SQL2 with Group1.TotalSQL 2; the keys count from 1 and the list from 0.
bool TReportService::RunPrintNumSQL(const QStringList &lines)
{
    if (lines.isEmpty())
        return false;
    TQMsgPack doc;
    doc.SetInteger(QStringLiteral("TotalGroup"), 1);
    for (int n = 1; n <= lines.size(); ++n) {
        // TotalSQL is rewritten on each pass and ends as the number of statements.
        doc.SetString(QStringLiteral("Group1.SQL%1").arg(n), lines.at(n - 1));
        doc.SetInteger(QStringLiteral("Group1.TotalSQL"), n);
    }
    QString msg;
    // The message is not passed on; UpdatePrintNum shows a fixed text when this fails.
    return DBCommandBySQL(doc, msg);
}
