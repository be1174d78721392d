/*
 * Routes each request to its handler and turns model names into SQL sources. Execute chooses by
 * "cmd.funname"; its query branch goes on to DispatchQueryState, which chooses by "CQRSQueryState"
 * and answers a thrown standard exception as a failed result. KnownModel, ReadSource and
 * NarrowedSource look names up in the catalogue of the slot in ConnectApi, while TableOf only
 * rewrites the text. SetConnection binds the database wrapper and the dialect that the processor's
 * methods share.
 */
#include "core/parser/MainClientParser.h"

#include "core/api/QMsgPack.h"
#include "core/audit/WeekGateDocument.h"
#include "core/db/SqlIdent.h"
#include "core/model/ModelTables.h"

#include <array>
#include <memory>
#include <mutex>

TMainClientParser::TMainClientParser() = default;
TMainClientParser::~TMainClientParser() = default;

void TMainClientParser::SetConnection(TUniConnection *connection)
{
    // Without a connection the dialect becomes an empty string. The name is worked out before the
    // lock, which then covers only the comparisons and the writes.
    const QString dialect = connection ? connection->ProviderName().toLower() : QString();
    std::lock_guard lock(m_bindLock);
    if (DB.GetConnection() != connection)
        DB.SetConnection(connection);
    if (Dialect != dialect)
        Dialect = dialect;
}

QString TMainClientParser::TableOf(const QString &model)
{
    // The dot is replaced first, so "sale.order" reaches SqlIdent as the single name sale_order
    // rather than as two parts.
    return SqlIdent(QString(model).replace(QLatin1Char('.'), QLatin1Char('_')));
}

bool TMainClientParser::KnownModel(const QString &model) const
{
    const auto tables = ModelTablesOf(ConnectApi);
    // Without a catalogue for the slot no model counts as known, so the answer is false.
    return tables && !model.isEmpty() && tables->Contains(model);
}

QString TMainClientParser::UnknownModelText(const QString &model)
{
    return QStringLiteral("模型[%1]不存在，操作被拒绝").arg(model);
}

QString TMainClientParser::ReadSource(const QString &model, bool allowSelect) const
{
    if (const auto tables = ModelTablesOf(ConnectApi)) {
        TTableInfo info;
        if (tables->Find(model, info))
            return info.ViewSQL.isEmpty() ? SqlIdent(info.TableName) : info.ViewSQL;
    }
    // Reached only when the catalogue did not find the model, so a catalogue entry wins over this
    // test. The test is case-sensitive: a text with only "SELECT" in it gives the empty answer.
    if (allowSelect && model.contains(QStringLiteral("select")))
        return model;
    return QString();
}

QString TMainClientParser::NarrowedSource(const QString &model, const QString &columns,
                                          const QString &condition) const
{
    const auto tables = ModelTablesOf(ConnectApi);
    TTableInfo info;
    if (!tables || !tables->Find(model, info))
        return QString();
    return NarrowedViewSQL(info.ViewParts, info.ViewDialect, columns, condition);
}

void TMainClientParser::Execute(TQMsgPack &request, TQMsgPack &response)
{
    const QString fun = request.AsString(QStringLiteral("cmd.funname"));
    if (fun == QLatin1String("asCQRSResult"))
        DispatchQueryState(request, response);
    else if (fun == QLatin1String("asUser"))
        UserInfo(request, response);
    else if (fun == QLatin1String("asLogin"))
        CheckLogin(request, response);
}

void TMainClientParser::DispatchQueryState(TQMsgPack &request, TQMsgPack &response)
{
    if (!request.Exists(QStringLiteral("CQRSQueryState")))
        return;
    const QString state = request.AsString(QStringLiteral("CQRSQueryState"));
    using Fn = void (TMainClientParser::*)(TQMsgPack &, TQMsgPack &);
    // "cmd.Command" stays out of this table because ExecuteCommand returns bool and does not fit
    // Fn. A state that is not listed runs no handler.
    static const std::array<std::pair<const char *, Fn>, 15> states{{
        {"cmd.GetData", &TMainClientParser::GetData},
        {"cmd.CommandBySQL", &TMainClientParser::CQRSCommandBySQL},
        {"cmd.FetchData", &TMainClientParser::FetchData},
        {"cmd.Query", &TMainClientParser::Query},
        {"cmd.GetServerDateTime", &TMainClientParser::GetServerDateTime},
        {"cmd.GetPageData", &TMainClientParser::GetPageData},
        {"cmd.GetReserveID", &TMainClientParser::GetReserveIDApi},
        {"cmd.ParseSequence", &TMainClientParser::ParseSequence},
        {"cmd.ExeSQLScript", &TMainClientParser::ExeSQLScript},
        {"cmd.UploadDoc", &TMainClientParser::UploadDoc},
        {"cmd.CheckLogin", &TMainClientParser::CheckLogin},
        {"cmd.InitTablesByBookID", &TMainClientParser::InitTablesByBookID},
        {"cmd.GetNewTableView", &TMainClientParser::GetNewTableView},
        {"cmd.UploadStream", &TMainClientParser::UploadStream},
        {"cmd.SQLTool", &TMainClientParser::SQLTool},
    }};
    // The findings the request approves hold for every commit it makes; a
    // commit the week gate turned back lists its findings in the answer.
    const TWeekRequest week(request);
    // A state that does not answer its own exceptions (and the command side)
    // still never leaves a half-written answer behind.
    try {
        if (state == QLatin1String("cmd.Command")) {
            ExecuteCommand(request, response);
        } else {
            for (const auto &[name, fn] : states) {
                if (state == QLatin1String(name)) {
                    (this->*fn)(request, response);
                    break;
                }
            }
        }
    } catch (const std::exception &e) {
        response.Clear();
        response.SetResult(false, QString::fromUtf8(e.what()));
    }
    // This comes after the catch, so what it adds to the response is not wiped by the Clear there.
    week.Answer(response);
}
