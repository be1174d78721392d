// TRemoteApi: query lists, value documents, dataset copies and the small
// requests of the forms.
#include "core/remote/RemoteApi.h"

#include "core/client/DBClient.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangCopy.h"
#include "core/parser/StatementText.h"
#include "core/util/StrUtils.h"

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Copies the text, float and integer items of src into the setters.
template <class Str, class Flt, class Int>
void copyByKind(const TQMsgPack &src, Str setString, Flt setFloat, Int setInt)
{
    // Each setter receives the item's own name as its key, so the target ends up with the same
    // keys as src. Integers reach the setters as int, the parameter type of both callers' lambdas.
    for (int i = 0; i < src.Count(); ++i) {
        const TQMsgPack *item = src.Items(i);
        switch (item->DataType()) {
        case TQMsgPackType::String:
            setString(item->Name(), item->AsString());
            break;
        case TQMsgPackType::Float:
            setFloat(item->Name(), item->AsFloat());
            break;
        case TQMsgPackType::Integer:
            setInt(item->Name(), item->AsInteger());
            break;
        // Kinds without a setter, such as Boolean, are skipped without a message, so a Boolean in
        // EditValues reaches neither the group data nor Results.
        default:
            break;
        }
    }
}

} // namespace

// ---- query lists ---------------------------------------------------------------------

void TRemoteApi::ClearQuery()
{
    // Query() leaves the lists as they are, so without this call a second query would send the
    // first one's entries again.
    QueryWhere.clear();
    QueryModels.clear();
    QueryFields.clear();
    QueryViewWhere.clear();
    QuerySpare.clear();
}

bool TRemoteApi::Query(const QList<TQMemTable *> &tables, QString &msg, bool showErrors, bool showSQL)
{
    // DBQuery gets the lists by position: conditions, models, fields. The view conditions join as
    // a fourth list when there are some; otherwise three lists go out.
    QList<QStringList> lists{QueryWhere, QueryModels, QueryFields};
    if (!QueryViewWhere.isEmpty())
        lists << QueryViewWhere;
    return DBQuery(tables, lists, msg, showErrors, showSQL, ConnectApi);
}

// ---- value documents -----------------------------------------------------------------

void TRemoteApi::LoadValuesFromDataset(const TQMemTable *dataset, bool includeId)
{
    // Values is not cleared first: keys for which the dataset has no field keep their earlier
    // value.
    RecordToDocument(dataset, Values, includeId);
}

void TRemoteApi::SetResultStream(const QString &key, const TQMemTable *table)
{
    // The table is flattened to bytes stored under the key; GetResultStream() reads them back into
    // a table, so both must keep the same byte format.
    QByteArray bytes;
    SaveMemTableToString(table, bytes);
    Results.SetBytes(key, bytes);
}

void TRemoteApi::GetResultStream(const QString &key, TQMemTable *table) const
{
    LoadMemTableFromString(Results.AsBytes(key), table);
}

void TRemoteApi::ResultsToParams(TSqlParams &params) const
{
    for (int i = 0; i < Results.Count(); ++i) {
        const TQMsgPack *item = Results.Items(i);
        QVariant v;
        switch (item->DataType()) {
        case TQMsgPackType::String:
            v = item->AsString();
            break;
        case TQMsgPackType::Integer:
            v = item->AsInt64();
            break;
        case TQMsgPackType::Float:
            v = item->AsFloat();
            break;
        case TQMsgPackType::Boolean:
            v = item->AsBoolean();
            break;
        default:
            // This continues the for loop, not the switch: an item of another kind adds no
            // parameter at all, where a break would append one with an invalid QVariant.
            continue;
        }
        params.append({item->Name(), v});
    }
    // The scan covers what the caller had already put into params as well as the items added
    // above. An entry called "ID" therefore keeps its value and CurrentId is not appended.
    for (const TSqlParam &p : params)
        if (p.Name.compare(S("id"), Qt::CaseInsensitive) == 0)
            return;
    params.append({S("id"), QVariant(static_cast<qint64>(CurrentId))});
}

void TRemoteApi::EditValuesToGroupData()
{
    copyByKind(
        EditValues, [this](const QString &k, const QString &v) { SetDataString(k, v); },
        [this](const QString &k, double v) { SetDataFloat(k, v); },
        [this](const QString &k, int v) { SetDataInt(k, v); });
}

void TRemoteApi::EditValuesToResults()
{
    // Results is emptied first, so earlier results, streams included, are gone even when
    // EditValues is empty.
    Results.Clear();
    copyByKind(
        EditValues, [this](const QString &k, const QString &v) { SetResultString(k, v); },
        [this](const QString &k, double v) { SetResultFloat(k, v); },
        [this](const QString &k, int v) { SetResultInt(k, v); });
}

// ---- dataset copies ------------------------------------------------------------------

void TRemoteApi::RecordToDocument(const TQMemTable *dataset, TQMsgPack &document, bool includeId)
{
    if (!dataset)
        return;
    for (int i = 0; i < dataset->FieldCount(); ++i) {
        const TField *f = dataset->Field(i);
        // Keys are stored in lower case, which also lets the test below catch a field named "ID"
        // or "Id".
        const QString key = f->FieldName().toLower();
        if (key == QLatin1String("id") && !includeId)
            continue;
        const TFieldType t = f->DataType();
        if (IsIntegerFieldType(t))
            document.SetInteger(key, f->AsLargeInt());
        else if (IsFloatFieldType(t))
            document.SetFloat(key, f->AsFloat());
        else if (t == ftBoolean)
            document.SetBoolean(key, f->AsBoolean());
        else
            document.SetString(key, TrimControl(f->AsString()));
    }
}

void TRemoteApi::SetDataFromDataset(const TQMemTable *dataset, bool includeId)
{
    // Fields go directly into the "data" node of the current group, so Booleans are kept here,
    // unlike in EditValuesToGroupData().
    RecordToDocument(dataset, *CurrentGroup()->ForcePath(S("data")), includeId);
}

void TRemoteApi::CopyFields(const TQMemTable *source, TQMemTable *dest, int mode)
{
    // The copy routine needs somewhere to put column sums; they are dropped on return.
    TColumnSums sums;
    Lang_CopyFields(source, dest, false, sums, mode);
}

void TRemoteApi::CopyDataset(TQMemTable *dest, TQMemTable *source, bool clearUnmatched)
{
    // Destination comes first here, while CopyFields() takes the source first.
    CopyRecordsWithTotals(dest, source, clearUnmatched, false, QString(), false);
}

// ---- requests --------------------------------------------------------------------------

bool TRemoteApi::ValueExists(const QString &model, const QString &column, const QString &value, QString &msg,
                             const QString &oldValue, const QString &extraCondition)
{
    // Both places are filled in one arg() call, so a "%1" inside the value stays plain text. The
    // column name goes in as SQL text, unquoted.
    QString condition = QStringLiteral(" %1 = %2  ").arg(column, QuotedStr(value));
    // When a record keeps its value, say "A" with old value "A", the condition becomes name = 'A'
    // and name <> 'A', which matches no row, so the record does not count as its own duplicate.
    if (EditMode && !oldValue.isEmpty())
        condition += QStringLiteral(" and  %1 <> %2  ").arg(column, QuotedStr(oldValue));
    // The brackets keep an "or" inside the extra condition from widening the whole test.
    if (!extraCondition.isEmpty())
        condition += QStringLiteral(" and (%1)  ").arg(extraCondition);
    return DBHasData(model, condition, msg);
}

int TRemoteApi::ReserveID(const QString &model, const QString &checkWhere)
{
    return static_cast<int>(DBReserveIDs(model.isEmpty() ? DefaultModel : model, checkWhere, ConnectApi));
}

void TRemoteApi::GetModelViewSQL(const QString &model, QString &out)
{
    QString view;
    DBGetNewTableView(model, 1, view);
    // Without a view name the result is empty rather than a select with no table, so callers can
    // test it for emptiness.
    out = view.isEmpty() ? QString() : S("select * from ") + view;
}

bool TRemoteApi::InitTablesByBookID(QString &msg)
{
    return DBInitTablesByBookID(msg, ConnectApi);
}
