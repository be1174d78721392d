#include "core/parser/MainClientParser.h"

#include "core/api/QMsgPack.h"
#include "core/db/DBControl.h"
#include "core/model/ModelTables.h"

#include <array>
#include <memory>
#include <mutex>

TMainClientParser::TMainClientParser() = default;
TMainClientParser::~TMainClientParser() = default;

void TMainClientParser::SetConnection(TUniConnection *connection)
{
    if (DB.GetConnection() != connection)
        DB.SetConnection(connection);
    // Requests of the GUI thread and of a worker may share this processor:
    // the field is written only when it changes.
    const QString dialect = connection ? connection->ProviderName().toLower() : QString();
    if (Dialect != dialect)
        Dialect = dialect;
}

QString TMainClientParser::TableOf(const QString &model)
{
    return QString(model).replace(QLatin1Char('.'), QLatin1Char('_'));
}

QString TMainClientParser::ReadSource(const QString &model, bool allowSelect) const
{
    if (const auto tables = ModelTablesOf(ConnectApi)) {
        TTableInfo info;
        if (tables->Find(model, info) && !info.ViewSQL.isEmpty())
            return info.ViewSQL;
    }
    if (allowSelect && model.contains(QStringLiteral("select")))
        return model;
    return TableOf(model);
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
    static const std::array<std::pair<const char *, Fn>, 14> states{{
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
    }};
    // A state that does not answer its own exceptions (and the command side)
    // still never leaves a half-written answer behind.
    try {
        if (state == QLatin1String("cmd.Command")) {
            ExecuteCommand(request, response);
            return;
        }
        for (const auto &[name, fn] : states) {
            if (state == QLatin1String(name)) {
                (this->*fn)(request, response);
                return;
            }
        }
    } catch (const std::exception &e) {
        response.Clear();
        response.SetResult(false, QString::fromUtf8(e.what()));
    }
}

void InstallMainClientParsers(TDBControl &control)
{
    // One processor per slot, shared by copies of the hook; each is bound to
    // its slot's connection on first use and again whenever the data centre
    // hands over another connection object.
    struct Slots {
        TMainClientParser parser[2];
    };
    auto slots_ = std::make_shared<Slots>();
    for (int i = 0; i < 2; ++i)
        slots_->parser[i].ConnectApi = i + 1;
    control.SetProcessor(
        [slots_](TUniConnection *connection, int connectapi, TQMsgPack &request, TQMsgPack &response) {
            if (connectapi != 1 && connectapi != 2)
                return;
            TMainClientParser &p = slots_->parser[connectapi - 1];
            p.SetConnection(connection);
            p.Execute(request, response);
        });
}
