#include "reports/service/ReportSeeds.h"

#include "core/db/LocalSQL.h"
#include "reports/engine/ReportTemplateIO.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

static void initSeedResources()
{
    Q_INIT_RESOURCE(ReportSeeds);
}

namespace
{

const QString kReport = QStringLiteral("asReport");

QString seedPath(const QString &code)
{
    return QStringLiteral(":/reports/%1.json").arg(code);
}

} // namespace

QStringList SeedTemplateCodes()
{
    initSeedResources();
    QStringList codes;
    for (const QFileInfo &f :
         QDir(QStringLiteral(":/reports")).entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
        codes << f.completeBaseName();
    return codes;
}

QByteArray SeedTemplateBlob(const QString &code)
{
    initSeedResources();
    QFile file(seedPath(code));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    TReportTemplate report;
    QString error;
    if (!ReportTemplateFromJson(file.readAll(), report, error))
        return {};
    return PackReportTemplate(report);
}

bool SeedReportTemplates(QString &msg)
{
    msg.clear();
    TUniConnection *con = GetLocalConnection(kReport);
    if (!con)
        return true;
    int sequence = 0;
    for (const QString &code : SeedTemplateCodes()) {
        ++sequence;
        TSqlRows rows;
        if (!con->QueryRows(QStringLiteral("select count(*) from reportsource where category=:c"), rows, &msg,
                            TSqlParams{{QStringLiteral("c"), code}}))
            return false;
        if (!rows.Rows.isEmpty() && rows.Rows.first().value(0).toInt() > 0)
            continue;
        const QByteArray blob = SeedTemplateBlob(code);
        if (blob.isEmpty()) {
            msg = QStringLiteral("内置报表模板[%1]无法读取").arg(code);
            return false;
        }
        const TSqlParams values{
            {QStringLiteral("category"), code},
            {QStringLiteral("reportname"), QStringLiteral("默认模板")},
            {QStringLiteral("style"), QStringLiteral("默认模板")},
            {QStringLiteral("res"), blob},
            {QStringLiteral("remark"), QString()},
            {QStringLiteral("sequence"), sequence},
            {QStringLiteral("bdefault"), 1},
            {QStringLiteral("printername"), QString()},
            {QStringLiteral("down_offset"), 0.0},
            {QStringLiteral("right_offset"), 0.0},
            {QStringLiteral("edit_time"),
             QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
            {QStringLiteral("is_direct"), 0},
            {QStringLiteral("is_setprinter"), 0},
        };
        if (!con->Exec(SqlInsertOf(QStringLiteral("reportsource"), values), &msg, values))
            return false;
    }
    return true;
}
