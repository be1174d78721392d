/*
 * Puts the built-in JSON templates into reportsource and renews rows that still hold an older
 * seed. SeedReportTemplates walks the resource codes in name order, inserts a packed template
 * where a category has no row, then hands the same connection to mendSeededTemplates. Both take
 * their bytes from SeedTemplateBlob, so a new row and a renewed one get the same template. A
 * failed query or write ends the run with false and its message.
 */
#include "reports/service/ReportSeeds.h"

#include "core/db/LocalSQL.h"
#include "reports/engine/ReportTemplateIO.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

// Q_INIT_RESOURCE declares an external function and so cannot be expanded inside a namespace; this
// wrapper stays at global scope for that reason.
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

QByteArray seedJson(const QString &code)
{
    initSeedResources();
    QFile file(seedPath(code));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Texts earlier versions seeded and what the seed says now. Rows still
// holding such an earlier seed get the current one; edited rows stay.
struct TTextMend {
    // Matched as raw UTF-8 bytes in the JSON. Escaped quotes in a pair tie it to a whole JSON
    // string, so a longer text that merely contains the words is not touched.
    const char *was;
    const char *now;
};
struct TSeedMend {
    const char *code;
    std::vector<TTextMend> texts;
};
const std::vector<TSeedMend> &seedMends()
{
    static const std::vector<TSeedMend> mends = {
        // "(1)班" is in every grade: the class's full name tells the pages apart.
        {"classtimetable",
         {{"[学校名称] [课程表.name] 课程表", "[学校名称] [课程表.class_complete_name] 课程表"}}},
        // A swap of several days reads with its last day.
        {"timetableadjustnotice",
         {{"\"开始日期\"", "\"调课日期\""},
          {"\"[detail.from_time]\"", "\"[detail.from_time]~[detail.to_time]\""}}},
    };
    return mends;
}

bool mendSeededTemplates(TUniConnection &con, QString &msg)
{
    for (const TSeedMend &mend : seedMends()) {
        const QString code = QString::fromLatin1(mend.code);
        QByteArray json = seedJson(code);
        // Runs backwards, from now to was, to rebuild the earlier seed out of the current one:
        // "调课日期" becomes "开始日期" again. A pair's new text must therefore not occur elsewhere in
        // that seed, or the rebuilt one would match no stored row.
        for (const TTextMend &text : mend.texts)
            json.replace(text.now, text.was);
        TReportTemplate earlier;
        QString error;
        if (!ReportTemplateFromJson(json, earlier, error))
            continue;
        // Compared as this program writes them, whatever version packed them.
        const QByteArray was = ReportTemplateToJson(earlier);
        QByteArray blob; // built for the first row still holding the earlier seed
        TSqlRows rows;
        if (!con.QueryRows(QStringLiteral("select id, res from reportsource where category=:c"), rows, &msg,
                           TSqlParams{{QStringLiteral("c"), code}}))
            return false;
        for (const QVariantList &row : rows.Rows) {
            TReportTemplate stored;
            // A row that cannot be unpacked or differs in any written detail counts as edited and
            // is left alone.
            if (!UnpackReportTemplate(row.value(1).toByteArray(), stored, error) ||
                ReportTemplateToJson(stored) != was)
                continue;
            if (blob.isEmpty())
                blob = SeedTemplateBlob(code);
            if (!con.Exec(QStringLiteral("update reportsource set res=:r where id=:i"), &msg,
                          TSqlParams{{QStringLiteral("r"), blob}, {QStringLiteral("i"), row.value(0)}}))
                return false;
        }
    }
    return true;
}

} // namespace

QStringList SeedTemplateCodes()
{
    initSeedResources();
    QStringList codes;
    // Sorting by name keeps the sequence numbers repeatable. completeBaseName drops just the last
    // suffix, so seedPath leads back to the same file.
    for (const QFileInfo &f :
         QDir(QStringLiteral(":/reports")).entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
        codes << f.completeBaseName();
    return codes;
}

QByteArray SeedTemplateBlob(const QString &code)
{
    TReportTemplate report;
    QString error;
    if (!ReportTemplateFromJson(seedJson(code), report, error))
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
        // Counted before the skip, so a new row gets its place in the whole list: with the first
        // two codes already present, the third still gets 3.
        ++sequence;
        TSqlRows rows;
        if (!con->QueryRows(QStringLiteral("select count(*) from reportsource where category=:c"), rows, &msg,
                            TSqlParams{{QStringLiteral("c"), code}}))
            return false;
        // One row of the category is enough, whoever made it; the built-in template is not added
        // beside it.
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
        // The same values give the column list and the bound parameters, so a new column is added
        // in one place.
        if (!con->Exec(SqlInsertOf(QStringLiteral("reportsource"), values), &msg, values))
            return false;
    }
    return mendSeededTemplates(*con, msg);
}
