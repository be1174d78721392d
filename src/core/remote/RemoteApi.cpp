// TRemoteApi: the command documents and their execution.
#include "core/remote/RemoteApi.h"

#include "core/client/DBClient.h"
#include "core/data/QMemTable.h"
#include "core/db/UserInfo.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/parser/StatementText.h"

namespace
{

// The literals are read as UTF-8, which the Chinese captions need.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Increments the counter at `counterPath` of node (0 when absent) and
// answers the new value.
int nextNumber(TQMsgPack &node, const QString &counterPath)
{
    if (!node.Exists(counterPath))
        node.SetInteger(counterPath, 0);
    // Numbering starts at 1, so a counter is both the count and the number of the newest entry:
    // absent, then 0, then 1.
    const int n = node.AsInteger(counterPath) + 1;
    node.SetInteger(counterPath, n);
    return n;
}

// The keys of a "cmd.check" step, for a group or a sub-record alike.
void fillCheck(TQMsgPack &node, const QString &checkWhere, bool update, int reserveId)
{
    node.SetString(S("method"), S("cmd.check"));
    node.SetString(S("procname"), S("P_GetSysID"));
    node.SetString(S("checkwhere"), checkWhere);
    if (update)
        node.SetBoolean(S("update"), true);
    if (reserveId > 0)
        node.SetInteger(S("reserveid"), reserveId);
}

} // namespace

TRemoteApi::TRemoteApi() : FieldList(std::make_unique<TQMemTable>())
{
    FieldList->AddField(S("fieldname"), ftWideString, 32);
    FieldList->AddField(S("displayname"), ftWideString, 32);
    FieldList->AddField(S("fieldtype"), ftWideString, 16);
    FieldList->AddField(S("fieldsize"), ftInteger);
    FieldList->Open();
    // Taken over at construction, so UserInfo() must be filled before the object is made.
    const TUserInfo &user = UserInfo();
    PartnerId = user.partner_id;
    PartnerType = user.partner_type;
    PartnerName = user.partner_name;
    UserId = user.id;
    UserName = user.username;
    NewCaption = GetLangText(S("新建"));
    EditCaption = GetLangText(S("编辑"));
}

// Defaulted here, where QMemTable.h is included, because destroying the owned FieldList needs the
// complete type.
TRemoteApi::~TRemoteApi() = default;

// ---- batch building ---------------------------------------------------------------

void TRemoteApi::ResetRequest()
{
    // The key sets are emptied with the request, so that a key marked or excluded for one batch
    // does not affect the next. DefaultModel, CurrentId and the edit flags stay.
    Request.Clear();
    m_onceKeys.clear();
    m_excluded.clear();
    m_excludedOrder.clear();
}

// The group that the Add and Set methods fill: with TotalGroup at 2 it is Group2. AddGroup must
// come first, and once another group is added the earlier ones are no longer reached through here.
TQMsgPack *TRemoteApi::CurrentGroup()
{
    return Request.ForcePath(QStringLiteral("Group%1").arg(Request.AsInteger(S("TotalGroup"))));
}

// The counter lies inside the group, so each group numbers its sub-groups from 1 again.
TQMsgPack *TRemoteApi::CurrentSubGroup()
{
    TQMsgPack *g = CurrentGroup();
    return g->ForcePath(QStringLiteral("SubGroup%1").arg(g->AsInteger(S("TotalSubGroup"))));
}

TQMsgPack *TRemoteApi::CurrentRecord()
{
    TQMsgPack *sub = CurrentSubGroup();
    // A full path reads, for example, Group1.SubGroup2.subdata.Rec3; the record counter sits in
    // subdata beside the records.
    return sub->ForcePath(QStringLiteral("subdata.Rec%1").arg(sub->AsInteger(S("subdata.TotalRec"))));
}

TQMsgPack *TRemoteApi::StartRecord()
{
    TQMsgPack *sub = CurrentSubGroup();
    // Raising the counter makes the new record the current one, so SetSubRecordInt calls that
    // follow write to it.
    const int k = nextNumber(*sub, S("subdata.TotalRec"));
    return sub->ForcePath(QStringLiteral("subdata.Rec%1").arg(k));
}

void TRemoteApi::AddGroup(const QString &model, const QString &relateType, int perGroupNum)
{
    const QString m = model.isEmpty() ? DefaultModel : model;
    const int n = nextNumber(Request, S("TotalGroup"));
    TQMsgPack *g = Request.ForcePath(QStringLiteral("Group%1").arg(n));
    if (!relateType.isEmpty())
        g->SetString(S("relatetype"), relateType);
    g->SetString(S("modename"), m);
    // Splitting concerns the whole batch and is stored on the request itself; only the first group
    // can set it, and perGroupNum of later groups has no effect.
    if (n == 1 && perGroupNum > 0) {
        Request.SetBoolean(S("isSplit"), true);
        Request.SetInteger(S("PerGroupNum"), perGroupNum);
    }
}

void TRemoteApi::AddInsert(int reserveId, const QString &relateType, int categoryId,
                           const QString &checkWhere)
{
    TQMsgPack *g = CurrentGroup();
    g->SetString(S("method"), S("cmd.insert"));
    if (reserveId > 0)
        g->SetInteger(S("reserveid"), reserveId);
    // Only "category" is acted on here. With another relateType, categoryId is dropped and the
    // type given to AddGroup stays in place.
    if (relateType == QLatin1String("category")) {
        g->SetString(S("relatetype"), relateType);
        g->SetInteger(S("categoryid"), categoryId);
    }
    if (!checkWhere.isEmpty())
        g->SetString(S("checkwhere"), checkWhere);
    g->SetString(S("procname"), S("P_GetSysID"));
}

void TRemoteApi::AddUpdate(const QString &where, int id, const QString &relateType, int newParentId)
{
    TQMsgPack *g = CurrentGroup();
    g->SetString(S("where"), where);
    g->SetString(S("method"), S("cmd.update"));
    if (id > 0)
        g->SetInteger(S("id"), id);
    // For a category the new parent travels as "descid", not as "categoryid" as in an insert or
    // delete.
    if (relateType == QLatin1String("category")) {
        g->SetInteger(S("descid"), newParentId);
        g->SetString(S("relatetype"), relateType);
    }
}

void TRemoteApi::AddDelete(const QString &where, bool checkReferences, const QString &checkColumn,
                           const QString &relateType, int categoryId)
{
    TQMsgPack *g = CurrentGroup();
    g->SetString(S("where"), where);
    g->SetString(S("method"), S("cmd.delete"));
    g->SetString(S("chkfieldname"), checkColumn);
    // The key is written only when references are not to be checked; the check column is sent
    // either way, even when empty.
    if (!checkReferences)
        g->SetString(S("action"), S("cascade"));
    if (relateType == QLatin1String("category")) {
        g->SetString(S("relatetype"), relateType);
        g->SetInteger(S("categoryid"), categoryId);
    }
}

void TRemoteApi::AddCheck(const QString &checkWhere, bool update, int reserveId)
{
    fillCheck(*CurrentGroup(), checkWhere, update, reserveId);
}

void TRemoteApi::AddSql(const QString &sql)
{
    TQMsgPack *g = CurrentGroup();
    g->SetString(S("method"), S("cmd.sql"));
    // The text goes into the command as given, so callers must quote the values in it themselves,
    // for example with QuotedStr.
    g->SetString(S("sql"), sql);
}

void TRemoteApi::AddRows(const QString &sql, int columns, const QByteArray &values)
{
    TQMsgPack *g = CurrentGroup();
    g->SetString(S("method"), S("cmd.rows"));
    g->SetString(S("sql"), sql);
    g->SetInteger(S("columns"), columns);
    g->SetBytes(S("rows"), values);
}

void TRemoteApi::SetDataString(const QString &column, const QString &value)
{
    // Stores a plain text and not a marked expression, so the statement builders write it as a
    // quoted literal even when it holds "select" or "qty+2".
    CurrentGroup()->ForcePath(S("data"))->Add(column)->SetString(value);
}

void TRemoteApi::SetDataFloat(const QString &column, double value)
{
    CurrentGroup()->ForcePath(S("data"))->Add(column)->SetFloat(value);
}

void TRemoteApi::SetDataInt(const QString &column, int value)
{
    CurrentGroup()->ForcePath(S("data"))->Add(column)->SetInteger(value);
}

void TRemoteApi::AddSubGroup(const QString &childModel, const QString &linkColumn)
{
    TQMsgPack *g = CurrentGroup();
    // Needs a current group and must precede its records. A typical order is AddGroup, AddInsert,
    // AddSubGroup, AddSubRecordInsert, SetSubRecordInt.
    const int m = nextNumber(*g, S("TotalSubGroup"));
    TQMsgPack *sub = g->ForcePath(QStringLiteral("SubGroup%1").arg(m));
    sub->SetString(S("submodename"), childModel);
    sub->SetString(S("relatid"), linkColumn);
}

void TRemoteApi::AddSubRecordInsert(int reserveId)
{
    TQMsgPack *rec = StartRecord();
    rec->SetString(S("method"), S("cmd.insert"));
    if (reserveId > 0)
        rec->SetInteger(S("reserveid"), reserveId);
    rec->SetString(S("procname"), S("P_GetSysID"));
}

void TRemoteApi::AddSubRecordCheck(const QString &checkWhere, bool update, int reserveId,
                                   const QString &backModel, const QString &backId)
{
    TQMsgPack *rec = StartRecord();
    fillCheck(*rec, checkWhere, update, reserveId);
    // The two names belong together: if either is empty, neither is written.
    if (!backModel.isEmpty() && !backId.isEmpty()) {
        rec->SetString(S("backmodename"), backModel);
        rec->SetString(S("backid"), backId);
    }
}

void TRemoteApi::SetSubRecordInt(const QString &column, int value)
{
    CurrentRecord()->ForcePath(S("data"))->Add(column)->SetInteger(value);
}

int TRemoteApi::GetGroupCount() const
{
    return Request.Exists(S("TotalGroup")) ? Request.AsInteger(S("TotalGroup")) : 0;
}

// ---- key sets -----------------------------------------------------------------------

bool TRemoteApi::MarkKeyOnce(const QString &key, int number)
{
    // Number 3 with key "a" is kept as "3_a"; a number below 1 leaves the key as it is. The first
    // call for a key answers true and repeats answer false until ResetRequest.
    const QString k = number < 1 ? key : QStringLiteral("%1_%2").arg(number).arg(key);
    if (m_onceKeys.contains(k))
        return false;
    m_onceKeys.insert(k);
    return true;
}

void TRemoteApi::AddExcludedKey(const QString &key)
{
    if (m_excluded.contains(key))
        return;
    // The set answers quickly whether a key is known, while the list keeps the order of adding, so
    // the filter text comes out in that order.
    m_excluded.insert(key);
    m_excludedOrder << key;
}

void TRemoteApi::BuildKeyConcat(int dialect, const QStringList &columns, QString &out)
{
    // Joins the columns with commas into one comparable text. For columns a and b, dialect 2 gives
    // CONCAT(a, ',', b), dialect 4 gives a::text || ',' || b::text, and the default a || ',' || b.
    // Column names are pasted in unquoted.
    switch (dialect) {
    case 2:
        out = S("CONCAT(") + columns.join(S(", ',', ")) + S(")");
        break;
    case 3: {
        QStringList parts;
        // With "+" as the joining operator, number columns must be cast to text first, or the
        // database would try to add them.
        for (const QString &c : columns)
            parts << S("CAST(") + c + S(" AS VARCHAR)");
        out = parts.join(S(" + ',' + "));
        break;
    }
    case 4: {
        QStringList parts;
        for (const QString &c : columns)
            parts << c + S("::text");
        out = parts.join(S(" || ',' || "));
        break;
    }
    default:
        out = columns.join(S(" || ',' || "));
        break;
    }
}

void TRemoteApi::BuildNotInFilter(int dialect, const QStringList &columns, QString &out) const
{
    out.clear();
    // With nothing excluded the filter is empty, so it can be appended to a condition without a
    // test by the caller.
    if (m_excludedOrder.isEmpty())
        return;
    QString concat;
    BuildKeyConcat(dialect, columns, concat);
    // Keys "1,2" and "3,4" on columns a and b give, in the default dialect: AND (a || ',' || b NOT
    // IN ('1,2','3,4')). Excluded keys must therefore list their parts in the order of columns,
    // with a comma and no space. The leading AND needs a condition before it.
    out = S(" AND (") + concat + S(" NOT IN (");
    // An estimate that saves reallocations; longer keys simply make the text grow.
    out.reserve(out.size() + m_excludedOrder.size() * 16);
    bool first = true;
    for (const QString &k : m_excludedOrder) {
        if (!first)
            out += QLatin1Char(',');
        first = false;
        AppendQuotedStr(out, k);
    }
    out += S("))");
}

// ---- sending ------------------------------------------------------------------------

qint64 TRemoteApi::Execute(QString &msg, bool inTransaction, bool showErrors, bool debug)
{
    msg.clear();
    // An empty batch is never sent: the caller gets 0 and a message, which is shown only with
    // showErrors.
    if (!Request.Exists(S("TotalGroup")) || Request.AsInteger(S("TotalGroup")) < 1) {
        msg = BulletLine(GetLangText(S("没有添加数据")));
        if (showErrors)
            ShowMessageBox(msg);
        return 0;
    }
    // Set at sending time, so a ConnectApi changed while the batch was being built still counts.
    // The request is not cleared here; ResetRequest must run before an unrelated batch.
    Request.SetInteger(S("connectapi"), ConnectApi);
    return DBCommand(Request, msg, inTransaction, showErrors, debug);
}

bool TRemoteApi::SaveRecord(const QString &model, QString &msg)
{
    // Anything already collected in the request is discarded, so a save cannot be combined with
    // groups added before it.
    ResetRequest();
    DefaultModel = model;
    AddGroup(model);
    if (EditMode)
        AddUpdate(QStringLiteral("id=%1").arg(CurrentId), CurrentId);
    else
        AddInsert();
    EditValuesToGroupData();
    CurrentId = static_cast<int>(Execute(msg, true, true, false));
    // The result of the command becomes the current id, and only a positive one counts as saved.
    return CurrentId > 0;
}

void TRemoteApi::SetEditMode(bool copy)
{
    CopyFlag = copy;
    // A copy does not switch EditMode on, so unless it was already on, SaveRecord inserts a new
    // record instead of updating the source.
    if (copy)
        CopyMode = true;
    else
        EditMode = true;
}
