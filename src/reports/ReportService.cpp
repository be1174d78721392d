#include "reports/ReportService.h"

#include "core/api/ApiRegistry.h"
#include "core/client/DBClient.h"
#include "core/data/DatabaseError.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QMemTable.h"
#include "core/db/LocalSQL.h"
#include "core/db/ReportSource.h"
#include "core/db/UserInfo.h"
#include "core/lang/LangCopy.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/settings/Settings.h"
#include "core/util/ChineseAmount.h"
#include "core/util/Zstd.h"
#include "reports/engine/ReportGridCells.h"
#include "reports/engine/ReportLayout.h"
#include "reports/engine/ReportTemplateIO.h"
#include "reports/service/MemTableReportSource.h"
#include "reports/service/PrintNumSql.h"
#include "reports/service/ReportSeeds.h"
#include "reports/service/ReportUi.h"
#include "reports/service/TimetableLayout.h"

#include <QBuffer>
#include <QPointer>
#include <QScopeGuard>

#include <cmath>

namespace
{

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

const QString kReport = QStringLiteral("asReport");

QPointer<TReportService> &currentService()
{
    static QPointer<TReportService> p;
    return p;
}

int intOf(const TQMemTable &t, const char *field)
{
    const TField *f = t.FindField(QString::fromLatin1(field));
    return f ? f->AsInteger() : 0;
}

QString textOf(const TQMemTable &t, const char *field)
{
    const TField *f = t.FindField(QString::fromLatin1(field));
    return f ? f->AsString() : QString();
}

// The text between the two markers; empty when the start is absent.
QString extractTextBetween(const QString &source, const QString &begin, const QString &end)
{
    const qsizetype start = source.indexOf(begin);
    if (start < 0)
        return QString();
    const qsizetype from = start + begin.size();
    const qsizetype stop = end.isEmpty() ? -1 : source.indexOf(end, from);
    return stop < 0 ? source.mid(from) : source.mid(from, stop - from);
}

// The category row of a code ("id,name,order_id,tablenum" as asked).
bool readCategory(const QString &code, const QString &fields, TQMemTable &category)
{
    QString msg;
    DBGetData(category, QStringLiteral("ir.report.category"),
              QStringLiteral(" code = %1 ").arg(SqlQuoted(code)), fields, msg, false);
    return HasRecords(&category);
}

// The fields the report form marks for translation.
QStringList markedFields(const TQMemTable &table)
{
    QStringList names;
    for (int i = 0; i < table.FieldCount(); ++i)
        if (table.Field(i)->Tag == 1)
            names << table.Field(i)->FieldName();
    return names;
}

// Marked text fields pass through the text lookup, as the list copies do.
void translateMarked(TQMemTable &table, const QStringList &fields)
{
    if (fields.isEmpty() || !table.Active())
        return;
    QList<TField *> marked;
    for (const QString &name : fields)
        if (TField *f = table.FindField(name)) {
            f->Tag = 1;
            if (IsTextFieldType(f->DataType()))
                marked << f;
        }
    if (marked.isEmpty())
        return;
    table.DisableControls();
    for (table.First(); !table.Eof(); table.Next()) {
        table.Edit();
        for (TField *f : marked)
            f->SetAsString(GetLangText(f->AsString()));
        table.Post();
    }
    table.First();
    table.EnableControls();
}

} // namespace

struct TReportService::TShowArgs {
    int TemplateId = 0;
    QString Title;
    bool Direct = false;
    bool Design = false;
    bool SetPrinter = false;
    QString PrinterName;
    QString ExportFile;
    QString PrintNumSQL;
    QString *Refusal = nullptr;
};

TReportService::TReportService(QObject *parent)
    : QObject(parent), m_ui(std::make_unique<TWidgetReportUi>()),
      m_slaveFields(std::make_unique<TQMemTable>()), m_gridCells(std::make_unique<TGridCellData>())
{
    m_slaveFields->AddField(QStringLiteral("fieldname"), ftWideString, 32);
    m_slaveFields->AddField(QStringLiteral("displayname"), ftWideString, 32);
    m_slaveFields->AddField(QStringLiteral("fieldtype"), ftWideString, 16);
    m_slaveFields->AddField(QStringLiteral("fieldsize"), ftInteger);
    m_slaveFields->Open();

    // The registry keeps the first handler for the life of the process, so
    // it serves whichever service exists when it is called (none: no answer).
    currentService() = this;
    RegisterApi(QStringLiteral("asPrintAPI"), [](TQMsgPack &rq, TQMsgPack &rs) {
        if (TReportService *s = currentService())
            s->DoPrintAPI(rq, rs);
    });
    // A fresh reportres.db prints at once with the built-in templates.
    QString msg;
    SeedReportTemplates(msg);
}

TReportService::~TReportService()
{
    ClearDataSources();
    if (currentService() == this)
        currentService() = nullptr;
}

void TReportService::SetUi(std::unique_ptr<TReportUi> ui)
{
    if (ui)
        m_ui = std::move(ui);
}

QString TReportService::NoTemplateText(const QString &category)
{
    return QStringLiteral("未找到【%1】报表模板，请检查打印报表").arg(category);
}

QString TReportService::DataSourceName(int index) const
{
    return index >= 0 && index < DataSourceCount() && m_sources[index] ? m_sources[index]->Name() : QString();
}

QStringList TReportService::DataSourceAliases(int index) const
{
    return index >= 0 && index < DataSourceCount() && m_sources[index] ? m_sources[index]->Aliases()
                                                                       : QStringList();
}

void TReportService::DoPrintAPI(TQMsgPack &request, TQMsgPack &response)
{
    const QString api = request.AsString(QStringLiteral("cmd.apiname")).trimmed();
    auto is = [&api](const char *name) { return api.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    auto text = [&request](const char *key) { return request.AsString(QString::fromLatin1(key)); };
    auto flag = [&request](const char *key) { return request.AsBoolean(QString::fromLatin1(key)); };
    auto number = [&request](const char *key) { return request.AsInteger(QString::fromLatin1(key)); };
    auto table = [&request](const char *key) {
        return request.AsObject<TQMemTable>(QString::fromLatin1(key));
    };
    // Tables and alias lists of the two data-source operations come in the
    // request; older callers put them in the response.
    auto handed = [&](const char *key) -> void * {
        const QString k = QString::fromLatin1(key);
        if (void *p = request.AsObject<void>(k))
            return p;
        return response.AsObject<void>(k);
    };
    QString refusal;
    auto answer = [&](bool ok) {
        if (!ok && !refusal.isEmpty())
            response.SetResult(false, refusal);
    };

    if (is("asSetPrinters"))
        SetPrinters(request, response);
    else if (is("asGetPrinters"))
        GetPrinters(request, response);
    else if (is("asInitSlaveFields"))
        InitSlaveFields();
    else if (is("asAddSlaveFields"))
        AddSlaveFields(request);
    else if (is("asInitDBSource")) {
        auto *ds = static_cast<TQMemTable *>(handed("cmd.dsMain"));
        auto *aliases = static_cast<QStringList *>(handed("cmd.ListOfAliases"));
        QStringList own;
        QString error;
        const bool ok = ds && InitDBSource(*ds, number("cmd.form_id"), aliases ? *aliases : own,
                                           number("cmd.nIndex"), nullptr, error);
        if (!error.isEmpty())
            m_ui->Message(error);
        response.SetResult(ok);
    } else if (is("asAddDBSource")) {
        auto *ds = static_cast<TQMemTable *>(handed("cmd.dsData"));
        auto *aliases = static_cast<QStringList *>(handed("cmd.ListOfAliases"));
        if (ds)
            AddDBSource(*ds, number("cmd.form_id"), aliases ? *aliases : QStringList(), number("cmd.nIndex"));
    } else if (is("asSelPrintTempet"))
        PrintWithSettings(text("cmd.category"), text("cmd.previewtitle"), text("cmd.PrintNumSQL"),
                          flag("cmd.bShow"));
    else if (is("asShowOrDesignReport")) {
        TShowArgs a;
        a.TemplateId = number("cmd.templetid");
        a.Title = text("cmd.previewtitle");
        a.Direct = flag("cmd.is_direct");
        a.Design = flag("cmd.is_design");
        a.SetPrinter = flag("cmd.is_setprinter");
        a.PrinterName = text("cmd.setprintername");
        a.ExportFile = text("cmd.ExportFileName");
        a.PrintNumSQL = text("cmd.PrintNumSQL");
        a.Refusal = &refusal;
        answer(ShowReport(a));
    } else if (is("asDesignReport"))
        DesignCategoryReport(text("cmd.category"), number("cmd.templetid"));
    else if (is("asPrintData"))
        answer(PrintSingleTable(text("cmd.TemplatCateg"), text("cmd.printtitle"), text("cmd.PrintNumSQL"),
                                flag("cmd.bShow"), text("cmd.MasterIndexFieldNames"), table("cmd.dsOrder"),
                                QString(), refusal));
    else if (is("asPrintMSData"))
        answer(PrepareMasterDetail(text("cmd.TemplatCateg"), text("cmd.printtitle"), QString(),
                                   table("cmd.dsOrder"), table("cmd.dsLine"),
                                   text("cmd.MasterIndexFieldNames"), text("cmd.SlaveIndexFieldNames"),
                                   flag("cmd.bShow"), text("cmd.PrintNumSQL"), refusal));
    else if (is("asPrintMSPDFData"))
        answer(PrepareMasterDetail(text("cmd.TemplatCateg"), text("cmd.printtitle"),
                                   text("cmd.ExportFileName"), table("cmd.dsOrder"), table("cmd.dsLine"),
                                   text("cmd.MasterIndexFieldNames"), text("cmd.SlaveIndexFieldNames"), false,
                                   QString(), refusal));
    else if (is("asPrintPDFData"))
        answer(PrintSingleTable(text("cmd.TemplatCateg"), text("cmd.printtitle"), QString(), false,
                                text("cmd.MasterIndexFieldNames"), table("cmd.dsOrder"),
                                text("cmd.ExportFileName"), refusal));
}

// ---- printers and detail fields ----

void TReportService::SetPrinters(TQMsgPack &request, TQMsgPack &)
{
    const int index = request.AsInteger(QStringLiteral("PrinterIndex"));
    if (index == -1) {
        m_currentPrinter.clear();
        return;
    }
    const QStringList names = m_ui->Printers();
    // An index outside the list keeps the current printer.
    if (index >= 0 && index < names.size())
        m_currentPrinter = names.at(index);
}

void TReportService::GetPrinters(TQMsgPack &, TQMsgPack &response)
{
    m_printers = m_ui->Printers();
    response.SetResult(true);
    response.SetObject(QStringLiteral("__result.Printers"), &m_printers);
}

void TReportService::InitSlaveFields()
{
    if (m_slaveFields->Active())
        m_slaveFields->EmptyDataSet();
}

void TReportService::AddSlaveFields(TQMsgPack &request)
{
    if (!m_slaveFields->Active())
        return;
    m_slaveFields->Append();
    m_slaveFields->FieldByName(QStringLiteral("displayname"))
        ->SetAsString(GetLangText(request.AsString(QStringLiteral("cmd.displayname"))));
    m_slaveFields->FieldByName(QStringLiteral("fieldname"))
        ->SetAsString(request.AsString(QStringLiteral("cmd.fieldname")).trimmed());
    m_slaveFields->FieldByName(QStringLiteral("fieldtype"))
        ->SetAsString(request.AsString(QStringLiteral("cmd.fieldType")));
    m_slaveFields->FieldByName(QStringLiteral("fieldsize"))
        ->SetAsInteger(request.AsInteger(QStringLiteral("cmd.fieldsize")));
    m_slaveFields->Post();
}

// ---- data sources ----

bool TReportService::DefineReportFields(TQMemTable &table, int formId, QStringList &aliases, int tableIndex,
                                        TQMemTable *extraFields, QString &error)
{
    TQMemTable fields;
    QString msg;
    DBGetData(
        fields, QStringLiteral("ir.report.fields"),
        QStringLiteral(" order_id = %1 and table_index=%2  order by sequence").arg(formId).arg(tableIndex),
        QStringLiteral("id,fieldname,displayname,fieldtype,fieldsize,table_index,sequence,isshow,translate"),
        msg, false);
    if (!HasRecords(&fields))
        return false;

    struct TDef {
        QString Name, Caption, Type;
        int Size = 0;
        bool Alias = false;
    };
    QList<TDef> defs;
    QStringList translated;
    for (fields.First(); !fields.Eof(); fields.Next()) {
        defs << TDef{textOf(fields, "fieldname").trimmed(), textOf(fields, "displayname"),
                     textOf(fields, "fieldtype"), intOf(fields, "fieldsize"), intOf(fields, "isshow") == 1};
        if (intOf(fields, "translate") == 1)
            translated << defs.last().Name;
    }
    if (extraFields && extraFields->Active())
        for (extraFields->First(); !extraFields->Eof(); extraFields->Next())
            defs << TDef{textOf(*extraFields, "fieldname").trimmed(), textOf(*extraFields, "displayname"),
                         textOf(*extraFields, "fieldtype"), intOf(*extraFields, "fieldsize"), true};

    // Every definition is checked before the table changes.
    QList<TFieldDef> structure;
    QStringList lines;
    for (const TDef &d : defs) {
        const TFieldType type = FieldTypeFromText(d.Type);
        if (type == ftUnknown || d.Name.isEmpty()) {
            error = S("报表字段[%1]的类型[%2]无效，操作被取消").arg(d.Name, d.Type);
            return false;
        }
        bool seen = false;
        for (const TFieldDef &f : structure)
            seen = seen || f.Name.compare(d.Name, Qt::CaseInsensitive) == 0;
        if (seen)
            continue; // a detail field the form already defines
        structure << TFieldDef{d.Name, type, type == ftWideString ? d.Size : 0, false};
        if (d.Alias)
            lines << QStringLiteral("%1=%2").arg(d.Name, d.Caption);
    }
    table.Close();
    table.SetFieldDefs(structure);
    table.Open();
    aliases += lines;
    for (const QString &name : translated)
        if (TField *f = table.FindField(name))
            f->Tag = 1;
    return true;
}

bool TReportService::InitDBSource(TQMemTable &table, int formId, QStringList &aliases, int tableIndex,
                                  TQMemTable *extraFields, QString &error)
{
    if (tableIndex < 0 || !DefineReportFields(table, formId, aliases, tableIndex, extraFields, error))
        return false;
    if (tableIndex == 0)
        ClearDataSources();
    // The position in the list is the table index.
    if (int(m_sources.size()) <= tableIndex)
        m_sources.resize(tableIndex + 1);
    m_sources[tableIndex] = std::make_unique<TMemTableReportSource>();
    return true;
}

void TReportService::AddDBSource(TQMemTable &table, int formId, const QStringList &aliases, int tableIndex)
{
    if (!table.Active() || tableIndex < 0 || tableIndex >= int(m_sources.size()) || !m_sources[tableIndex])
        return;
    TMemTableReportSource &source = *m_sources[tableIndex];
    source.SetTable(&table);
    source.SetName(GetDataSourceAlias(formId, tableIndex));
    if (!aliases.isEmpty())
        source.SetAliases(aliases);
}

QString TReportService::GetDataSourceAlias(int formId, int index) const
{
    static const char *const columns[] = {"master", "slave", "relation1", "relation2", "relation3"};
    QString name;
    if (index >= 0 && index <= 4) {
        TQMemTable form;
        QString msg;
        DBGetData(form, QStringLiteral("ir.report.form"), QStringLiteral(" id = %1 ").arg(formId),
                  QStringLiteral("id,tablenum,master,slave,relation1,relation2,relation3"), msg, false);
        if (HasRecords(&form))
            name = textOf(form, columns[index]).trimmed();
    }
    return name.isEmpty() ? QStringLiteral("%1-%2").arg(formId).arg(index) : name;
}

void TReportService::ClearDataSources()
{
    m_sources.clear();
}

void TReportService::FillReportData(TReportData &data) const
{
    for (const auto &s : m_sources)
        if (s && s->Table())
            data.Sources << s.get();
    data.GridCells = m_gridCells.get();
    TSettings::Load();
    data.Variables.insert(S("学校名称"), TSettings::GetStr(QStringLiteral("asschoolname")));
    data.Variables.insert(S("学校简称"), TSettings::GetStr(QStringLiteral("asschoolshortname")));
    data.Variables.insert(S("学期名称"), TSettings::GetStr(QStringLiteral("astermname")));
    data.Functions = [](const QString &name, const QVariantList &args, bool &handled) -> QVariant {
        const QString n = name.toUpper();
        handled = true;
        if (n == QLatin1String("CURRTOBIGNUM")) {
            const double v = args.value(0).toDouble();
            return AmountToChineseCapital(std::round(v * 10000) / 10000);
        }
        if (n == QLatin1String("_"))
            return GetLangText(args.value(0).toString());
        if (n == QLatin1String("GETSTR"))
            return extractTextBetween(args.value(0).toString(), args.value(1).toString(),
                                      args.value(2).toString());
        handled = false;
        return {};
    };
}

// ---- prints ----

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
    if (!HasRecords(masterSource) || !HasRecords(detailSource))
        return true;
    TQMemTable category_;
    if (!readCategory(category, QStringLiteral("id,order_id"), category_))
        return true;
    const int formId = intOf(category_, "order_id");

    QStringList masterAliases, detailAliases;
    TQMemTable master, detail;

    QString masterError, detailError;
    const bool masterOk = InitDBSource(master, formId, masterAliases, 0, nullptr, masterError);
    const bool detailOk = InitDBSource(detail, formId, detailAliases, 1, m_slaveFields.get(), detailError);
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
        m_ui->Message(QString::fromUtf8(e.what()) + QStringLiteral("===="));
    }
    if (!HasRecords(&master)) {
        m_ui->Message(S("获得主表失败未激活，操作被取消"));
        return true;
    }
    try {
        CopyDataSet(detailSource, &detail);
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

bool TReportService::PrintSingleTable(const QString &category, const QString &title,
                                      const QString &printNumSQL, bool show, const QString &masterIndex,
                                      TQMemTable *source, const QString &exportFile, QString &refusal)
{
    if (!HasRecords(source))
        return true;
    TQMemTable category_;
    if (!readCategory(category, QStringLiteral("id,order_id"), category_))
        return true;
    const int formId = intOf(category_, "order_id");
    QStringList aliases;
    TQMemTable table;
    const auto cleanup = qScopeGuard([this] { ClearDataSources(); });
    QString error;
    if (!InitDBSource(table, formId, aliases, 0, nullptr, error)) {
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
    AddDBSource(table, formId, aliases, 0);
    if (!exportFile.isEmpty())
        return ExportWithDefaultTemplate(category, title, exportFile, refusal);
    PrintWithSettings(category, title, printNumSQL, show);
    return true;
}

void TReportService::PrintWithSettings(const QString &category, const QString &title,
                                       const QString &printNumSQL, bool show)
{
    m_printNumSQL.clear();
    bool direct = false, setPrinter = false, choose = false;
    TQMemTable setting;
    QString msg;
    if (LocalOpenSQL(setting,
                     QStringLiteral(
                         "select bseltemplate,is_direct,is_setprinter from reportsetting where category=:c"),
                     msg, kReport, TSqlParams{{QStringLiteral("c"), category}}) &&
        HasRecords(&setting)) {
        setting.First();
        direct = intOf(setting, "is_direct") == 1;
        setPrinter = intOf(setting, "is_setprinter") == 1;
        choose = intOf(setting, "bseltemplate") == 1;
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
        request.SelectId = FindDefaultTemplate(category, true);
    }
    m_ui->Chooser(request);
}

QString TReportService::GetCategoryName(const QString &category) const
{
    TQMemTable t;
    return readCategory(category, QStringLiteral("id,name"), t) ? textOf(t, "name") : QString();
}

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
    const int first = intOf(t, "id");
    if (onlyDefault)
        return first;
    for (; !t.Eof(); t.Next())
        if (intOf(t, "bdefault") == 1)
            return intOf(t, "id");
    return first;
}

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
    a.Refusal = &refusal;
    return ShowReport(a);
}

bool TReportService::ShowReport(const TShowArgs &args)
{
    m_currentTemplateId = args.TemplateId;
    m_printNumSQL = args.PrintNumSQL;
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
    if (stored.isEmpty() || !IsZSTDFrame(stored))
        return refuse(GetLangText(S("请先设置模板!")));
    QString error;
    if (!UnpackReportTemplate(stored, report, error))
        return refuse(error);
    if (!FillTimetableObject(report, error))
        return refuse(error);

    if (args.Design) {
        m_designing = true;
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
    const QStringList printers = m_ui->Printers();
    if (printers.contains(printerName))
        job.PrinterName = printerName;
    else if (!args.PrinterName.isEmpty() && printers.contains(args.PrinterName))
        job.PrinterName = args.PrinterName;
    else
        job.PrinterName = m_currentPrinter.isEmpty() ? m_ui->DefaultPrinter() : m_currentPrinter;
    if (job.PrinterName.isEmpty())
        job.ShowDialog = true;
    job.BeforePrint = [this] { return UpdatePrintNum(); };

    // The offsets (centimetres) move the whole print on the sheet: the
    // opposite margins give up what the others gain, so a full page does
    // not spill onto a second one.
    report.Page.LeftMargin += right * 10;
    report.Page.RightMargin -= right * 10;
    report.Page.TopMargin += down * 10;
    report.Page.BottomMargin -= down * 10;

    TReportData data;
    FillReportData(data);
    TReportDocument doc;
    if (!TReportLayout::Build(report, data, doc, error))
        return refuse(error);

    if (isDirect == 1 || args.Direct) {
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

void TReportService::DesignCategoryReport(const QString &category, int templateId)
{
    TQMemTable row;
    if (!readCategory(category, QStringLiteral("id,name,order_id,tablenum "), row))
        return;
    const int tableCount = intOf(row, "tablenum");
    if (tableCount < 1) {
        m_ui->Message(GetLangText(S("表单数量必须大于0")));
        return;
    }
    const int formId = intOf(row, "order_id");
    std::vector<std::unique_ptr<TQMemTable>> tables;
    const auto cleanup = qScopeGuard([this] { ClearDataSources(); });
    for (int i = 0; i < tableCount; ++i) {
        tables.push_back(std::make_unique<TQMemTable>());
        QStringList aliases;
        QString error;
        if (!InitDBSource(*tables.back(), formId, aliases, i, nullptr, error)) {
            // A table without fields would shift the positions of the rest.
            m_ui->Message(error.isEmpty()
                              ? S("报表单据[%1]第%2个表没有字段定义").arg(textOf(row, "name")).arg(i + 1)
                              : error);
            return;
        }
        AddDBSource(*tables.back(), formId, aliases, i);
    }
    TShowArgs a;
    a.TemplateId = templateId;
    a.Design = true;
    ShowReport(a);
}

TReportService *TReportService::Current()
{
    return currentService();
}

bool TReportService::SaveDesign(const TReportTemplate &report, QString &msg)
{
    if (!m_designing || m_designCondition.isEmpty())
        return false;
    QBuffer stream;
    stream.setData(PackReportTemplate(report));
    stream.open(QIODevice::ReadOnly);
    return ReportSourceSaveDesign(&stream, m_designCondition, msg);
}

// ---- print counts ----

bool TReportService::UpdatePrintNum()
{
    if (m_printNumSQL.trimmed().isEmpty())
        return true;
    QStringList lines;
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

bool TReportService::RunPrintNumSQL(const QStringList &lines)
{
    if (lines.isEmpty())
        return false;
    TQMsgPack doc;
    doc.SetInteger(QStringLiteral("TotalGroup"), 1);
    for (int n = 1; n <= lines.size(); ++n) {
        doc.SetString(QStringLiteral("Group1.SQL%1").arg(n), lines.at(n - 1));
        doc.SetInteger(QStringLiteral("Group1.TotalSQL"), n);
    }
    QString msg;
    return DBCommandBySQL(doc, msg);
}
