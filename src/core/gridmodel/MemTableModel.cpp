/*
 * Serves a table's rows to Qt views, turning stored values into text, tick states and alignment as
 * the column descriptions ask. Reads go straight to the table through field indexes cached by
 * resolveFields, which has to run again whenever the columns or the table's structure change.
 * Writes move the table's cursor, edit and post; the table's signals then come back to the on...
 * handlers, which update the cached row count and notify the views. Two flags shape that return
 * path: one silences cursor moves made by the model itself, the other gathers the row changes of a
 * tick batch into one notification.
 */
#include "core/gridmodel/MemTableModel.h"

#include "core/data/DatabaseError.h"
#include "core/data/GridFormat.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"

#include <QDate>
#include <QDateTime>

namespace
{

const QString kChecked = QStringLiteral("checked");

// Only an exact 1 counts: null, 0 and 2 are unticked, and so is the text "true", while " 1 " is
// ticked because text is trimmed first.
bool IsTicked(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed() == QLatin1String("1");
    return v.toLongLong() == 1;
}

// Check columns show the "checked" field, whereas a Data column with checkbox set shows its own
// field as a tick.
bool IsCheckColumn(const GridSetInfo &c)
{
    return c.kind == TGridColumnKind::Check || (c.kind == TGridColumnKind::Data && c.checkbox);
}

} // namespace

TMemTableModel::TMemTableModel(QObject *parent) : QAbstractTableModel(parent) {}

TMemTableModel::~TMemTableModel() = default;

// Giving the table that is already bound does nothing, so the sort marker and connections survive.
// Otherwise everything from the disconnects to the new row count happens inside one model reset,
// since views read the model again as soon as the reset ends.
void TMemTableModel::SetTable(TQMemTable *table)
{
    if (table == m_table)
        return;
    beginResetModel();
    // The connections are kept one by one so that just these are cut; a table still connected
    // after being replaced would change the row count of the new one.
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_table = table;
    if (m_table) {
        m_connections << connect(m_table, &TQMemTable::dataReset, this, &TMemTableModel::onReset)
                      << connect(m_table, &TQMemTable::structureChanged, this, &TMemTableModel::onStructure)
                      << connect(m_table, &TQMemTable::rowChanged, this, &TMemTableModel::onRowChanged)
                      << connect(m_table, &TQMemTable::rowInserted, this, &TMemTableModel::onRowInserted)
                      << connect(m_table, &TQMemTable::rowRemoved, this, &TMemTableModel::onRowRemoved)
                      << connect(m_table, &TQMemTable::currentChanged, this, &TMemTableModel::onCurrent)
                      << connect(m_table, &QObject::destroyed, this, [this] { SetTable(nullptr); });
    }
    // The marker describes the previous table's order, so the first sort on the new table is
    // treated as a new column.
    m_sortColumn = -1;
    m_sortField.clear();
    resolveFields();
    m_rowCount = m_table ? m_table->RecordCount() : 0;
    endResetModel();
    emit checksChanged();
}

// The sort marker goes because column numbers may now mean other fields; the table's own order is
// not touched. columnsChanged follows the reset, so its receivers see the new list.
void TMemTableModel::SetColumns(const QList<GridSetInfo> &columns)
{
    beginResetModel();
    m_columns = columns;
    m_sortColumn = -1;
    resolveFields();
    m_rowCount = m_table ? m_table->RecordCount() : 0;
    endResetModel();
    emit columnsChanged();
}

// Avoids a model reset, so views can keep their selection and scroll position. The number of
// columns must stay the same, which is why an index outside the list is ignored instead of
// appended.
void TMemTableModel::SetColumn(int column, const GridSetInfo &info)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column] = info;
    // The new description may name another field or number format, and both are cached.
    resolveFields();
    emit headerDataChanged(Qt::Horizontal, column, column);
    // With no rows there is no valid index to build the range from.
    if (m_rowCount > 0)
        emit dataChanged(index(0, column), index(m_rowCount - 1, column));
}

// Fills both per-column caches in step with m_columns. A column without a field name, or any
// column while the table has no fields, gets -1, which the readers take as "no value" and the
// writers refuse.
void TMemTableModel::resolveFields()
{
    m_fieldOfColumn.resize(m_columns.size());
    m_numberFormat.resize(m_columns.size());
    const bool open = m_table && m_table->FieldCount() > 0;
    for (int i = 0; i < m_columns.size(); ++i) {
        const GridSetInfo &c = m_columns.at(i);
        QString field = c.field_name;
        if (c.kind == TGridColumnKind::Check)
            field = kChecked;
        m_fieldOfColumn[i] = (open && !field.isEmpty()) ? m_table->FieldIndex(field) : -1;
        // The second argument is iscount only when decimal is not negative and iscount is at least
        // 1. For example decimal 2 with iscount 1 asks for (2, 1), while decimal -1 with iscount 1
        // asks for (-1, 0).
        m_numberFormat[i] = (c.decimal < 0 || c.iscount < 1) ? NumberDisplayFormat(c.decimal, 0)
                                                             : NumberDisplayFormat(c.decimal, c.iscount);
    }
    // Looked up apart from the columns, so the tick methods work even when no Check column is
    // shown.
    m_checkedField = open ? m_table->FieldIndex(kChecked) : -1;
}

// Case is ignored, and blanks are trimmed from the argument but not from the column's own name.
// Check columns are skipped, so looking for "checked" finds only a Data column bound to it.
int TMemTableModel::ColumnOfField(const QString &fieldName) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).kind == TGridColumnKind::Data &&
            m_columns.at(i).field_name.compare(fieldName.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TMemTableModel::FieldIndexOfColumn(int column) const
{
    return (column >= 0 && column < m_fieldOfColumn.size()) ? m_fieldOfColumn.at(column) : -1;
}

// ---------------------------------------------------------------- cursor

int TMemTableModel::CurrentRow() const
{
    if (!m_table || !m_table->Active())
        return -1;
    // RecNo counts from 1 and model rows from 0; a RecNo of 0 becomes -1, no row.
    return m_table->RecNo() - 1;
}

void TMemTableModel::SetCurrentRow(int row)
{
    if (!m_table || !m_table->Active() || row < 0 || row >= m_table->RecordCount())
        return;
    // Returning here leaves a pending edit on the current row alone.
    if (m_table->RecNo() == row + 1)
        return;
    // Keeps onCurrent from reporting this move back to the view that asked for it. The flag is
    // cleared outright below, so a batch, which needs it set throughout, must move the cursor
    // directly and not through this method.
    m_settingCursor = true;
    try {
        m_table->SetRecNo(row + 1);
    } catch (const EDatabaseError &) {
        // A pending edit that cannot post keeps the cursor where it was.
    }
    m_settingCursor = false;
}

// ---------------------------------------------------------------- display

QVariant TMemTableModel::RawValue(int row, int column) const
{
    const int field = FieldIndexOfColumn(column);
    if (!m_table || field < 0)
        return {};
    return m_table->RowValue(row, field);
}

// The first matching rule decides the text: yes/no fields, the column's number format, the field's
// own float format, the column's date format, then the plain text. Translation and the two
// blanking rules are applied to that result afterwards.
QString TMemTableModel::formatValue(const GridSetInfo &col, int field, const QVariant &v) const
{
    if (!v.isValid() || v.isNull())
        return {};
    const TField *f = m_table->Field(field);
    const TFieldType type = f->DataType();
    // Finds the column number from the address of col, so callers must pass a reference into
    // m_columns itself; a copy would give a meaningless offset.
    const int column = int(&col - m_columns.constData());
    const QString format =
        (column >= 0 && column < m_numberFormat.size()) ? m_numberFormat.at(column) : QString();
    QString text;
    if (f->Tag == 2 && (IsIntegerFieldType(type) || type == ftBoolean)) {
        const qint64 n = v.typeId() == QMetaType::Bool ? (v.toBool() ? 1 : 0) : v.toLongLong();
        // 1 and 0 become the words for yes and no; any other number, such as 2, is shown as it is.
        text = n == 1 ? QStringLiteral("是") : n == 0 ? QStringLiteral("否") : VariantText(v);
    } else if (IsNumericFieldType(type) && !format.isEmpty()) {
        text = FormatByDisplayFormat(v.toDouble(), format);
    } else if (IsFloatFieldType(type) && !f->DisplayFormat.isEmpty()) {
        text = FormatByDisplayFormat(v.toDouble(), f->DisplayFormat);
    } else if (IsDateTimeFieldType(type) && !col.dateformat.isEmpty()) {
        // Only true date values can be reformatted; a date field whose value arrives in another
        // type falls through to its plain text.
        const QString qf = DateFormatToQt(col.dateformat);
        if (v.typeId() == QMetaType::QDate)
            text = v.toDate().toString(qf);
        else if (v.typeId() == QMetaType::QDateTime)
            text = v.toDateTime().toString(qf);
        else
            text = VariantText(v);
    } else {
        text = VariantText(v);
    }
    // Runs before the blanking checks, so those look at the translated text.
    if (col.translate || f->Tag == 1)
        text = GetLangText(text);
    // Tests the finished text, not the date value: a date format that yields another layout for
    // the same day does not match and stays visible.
    if (col.showdate && text.contains(QLatin1String("1900-01-01")))
        return {};
    if (col.blankzero && IsBlankZeroText(text))
        return {};
    return text;
}

QString TMemTableModel::DisplayText(int row, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    const GridSetInfo &col = m_columns.at(column);
    // Tick and delete columns have no text; ticks reach the view through CheckStateRole instead.
    if (col.kind != TGridColumnKind::Data || col.checkbox)
        return {};
    const int field = FieldIndexOfColumn(column);
    if (!m_table || field < 0)
        return {};
    return formatValue(col, field, m_table->RowValue(row, field));
}

// Answers the cached count and not the table's live one, because Qt requires the count to change
// only between the begin and end calls of a reset, insert or removal. A valid parent has no
// children, as the model is flat.
int TMemTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int TMemTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TMemTableModel::data(const QModelIndex &index, int role) const
{
    // Checked against the cached count, the one the views know.
    if (!index.isValid() || index.row() >= m_rowCount || index.column() >= m_columns.size())
        return {};
    const GridSetInfo &col = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return DisplayText(index.row(), index.column());
    case Qt::EditRole: {
        const QVariant v = RawValue(index.row(), index.column());
        // An editor gets an empty string instead of an invalid value, which carries no type to
        // choose an editor by; RawValueRole passes the invalid value on.
        return v.isValid() ? v : QVariant(QString());
    }
    case RawValueRole:
        return RawValue(index.row(), index.column());
    case Qt::CheckStateRole:
        if (!IsCheckColumn(col))
            return {};
        return IsTicked(RawValue(index.row(), index.column())) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: {
        // A given align_type wins, and an unknown one stays left. Only an empty one is worked out:
        // ticks and delete centred, numbers right, where is_digit of 1 makes a column numeric
        // whatever its field type.
        Qt::Alignment h = Qt::AlignLeft;
        if (col.align_type == QLatin1String("align_right"))
            h = Qt::AlignRight;
        else if (col.align_type == QLatin1String("align_center"))
            h = Qt::AlignHCenter;
        else if (col.align_type.isEmpty()) {
            const int field = FieldIndexOfColumn(index.column());
            const bool numeric = col.is_digit == 1 || (m_table && field >= 0 &&
                                                       IsNumericFieldType(m_table->Field(field)->DataType()));
            if (IsCheckColumn(col) || col.kind == TGridColumnKind::Delete)
                h = Qt::AlignHCenter;
            else if (numeric)
                h = Qt::AlignRight;
        }
        return int(h | Qt::AlignVCenter);
    }
    case Qt::ToolTipRole:
        return col.kind == TGridColumnKind::Data && !col.checkbox ? DisplayText(index.row(), index.column())
                                                                  : QVariant();
    case FieldNameRole:
        return col.kind == TGridColumnKind::Check ? kChecked : col.field_name;
    case FontTextRole:
        return col.font_name;
    case BackColorTextRole:
        return col.bg_color;
    case ColumnKindRole:
        return int(col.kind);
    default:
        return {};
    }
}

// Ticking does not depend on m_editable: a Check column can always be ticked and a checkbox Data
// column needs only textediting. Text editing needs the grid's edit mode, textediting and a field
// behind the column.
Qt::ItemFlags TMemTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const GridSetInfo &col = m_columns.at(index.column());
    if (col.kind == TGridColumnKind::Check ||
        (col.kind == TGridColumnKind::Data && col.checkbox && col.textediting))
        f |= Qt::ItemIsUserCheckable;
    else if (m_editable && col.kind == TGridColumnKind::Data && col.textediting &&
             FieldIndexOfColumn(index.column()) >= 0)
        f |= Qt::ItemIsEditable;
    return f;
}

// Writes one value through the table's cursor, which stays on the row afterwards. It emits no
// dataChanged itself; that comes from onRowChanged when the table reports the row.
bool TMemTableModel::writeValue(int row, int field, const QVariant &value)
{
    if (!m_table || !m_table->Active() || row < 0 || row >= m_table->RecordCount() || field < 0)
        return false;
    try {
        SetCurrentRow(row);
        // SetCurrentRow swallows the error when a pending edit cannot be posted, so this
        // comparison is the only sign that the cursor did not move. Without it the value would go
        // into the wrong record.
        if (m_table->RecNo() != row + 1)
            return false;
        m_table->Edit();
        m_table->Field(field)->SetValue(value);
        m_table->Post();
    } catch (const EDatabaseError &) {
        // Drops the half-made edit, so the table is not left in edit state with a refused value.
        m_table->Cancel();
        return false;
    }
    return true;
}

bool TMemTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_rowCount)
        return false;
    const int field = FieldIndexOfColumn(index.column());
    if (field < 0)
        return false;
    if (role == Qt::CheckStateRole) {
        // Views are not the only possible callers, so the flags are asked again here and for
        // EditRole below.
        if (!(flags(index) & Qt::ItemIsUserCheckable))
            return false;
        // A partially checked state counts as off.
        const bool on = value.toInt() == Qt::Checked;
        const TFieldType type = m_table->Field(field)->DataType();
        // Boolean fields receive a bool and others a 64-bit 1 or 0, both of which IsTicked reads
        // back.
        const QVariant stored = type == ftBoolean ? QVariant(on) : QVariant(qint64(on ? 1 : 0));
        const bool ok = writeValue(index.row(), field, stored);
        if (ok)
            emit checksChanged();
        return ok;
    }
    if (role == Qt::EditRole) {
        if (!(flags(index) & Qt::ItemIsEditable))
            return false;
        return writeValue(index.row(), field, value);
    }
    return false;
}

QVariant TMemTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // Row numbers are shown from 1.
        if (role == Qt::DisplayRole)
            return section + 1;
        return {};
    }
    if (section < 0 || section >= m_columns.size())
        return {};
    const GridSetInfo &col = m_columns.at(section);
    switch (role) {
    case Qt::DisplayRole:
        return GetLangText(col.Title());
    case TitleRole:
        return col.Title();
    case FieldNameRole:
        return col.kind == TGridColumnKind::Check ? kChecked : col.field_name;
    case ColumnKindRole:
        return int(col.kind);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

// ---------------------------------------------------------------- sorting

Qt::SortOrder TMemTableModel::SortByColumn(int column, const QString &sortField)
{
    // When there is nothing to sort by, the order in force is answered unchanged.
    if (!m_table || column < 0 || column >= m_columns.size())
        return m_sortOrder;
    const QString field = sortField.isEmpty() ? m_columns.at(column).field_name : sortField;
    if (field.isEmpty())
        return m_sortOrder;
    Qt::SortOrder order = Qt::DescendingOrder;
    if (column == m_sortColumn && field == m_sortField)
        order = m_table->IndexFieldNames().contains(QLatin1String("DESC"), Qt::CaseInsensitive)
                    ? Qt::AscendingOrder
                    : Qt::DescendingOrder;
    try {
        m_table->SetIndexFieldNames(
            field + (order == Qt::AscendingOrder ? QStringLiteral(" ASC") : QStringLiteral(" DESC")));
    } catch (const EDatabaseError &) {
        return m_sortOrder;
    }
    // Recorded only once the table has accepted the order, so a refused sort leaves the old marker
    // in place.
    m_sortColumn = column;
    m_sortField = field;
    m_sortOrder = order;
    if (m_table->Active())
        m_table->First();
    // The whole header is announced because the marker may have left one column and appeared on
    // another.
    emit headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
    return order;
}

// Removes only the marker; the rows keep their order. The next SortByColumn call on any column
// then starts as a first click, descending.
void TMemTableModel::ClearSortMarker()
{
    m_sortColumn = -1;
    m_sortField.clear();
    if (!m_columns.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
}

// ---------------------------------------------------------------- ticks

bool TMemTableModel::HasCheckedField() const
{
    return m_table && m_table->Active() && m_checkedField >= 0;
}

bool TMemTableModel::IsChecked(int row) const
{
    return HasCheckedField() && IsTicked(m_table->RowValue(row, m_checkedField));
}

// Scans the table on each call, so the cost grows with the rows. Rows hidden by the table's filter
// are not counted.
int TMemTableModel::CheckedCount() const
{
    if (!HasCheckedField())
        return 0;
    int n = 0;
    const int rows = m_table->RecordCount();
    for (int r = 0; r < rows; ++r)
        n += IsTicked(m_table->RowValue(r, m_checkedField)) ? 1 : 0;
    return n;
}

void TMemTableModel::SetChecked(int row, bool on)
{
    if (!HasCheckedField())
        return;
    // Skips a write, and the cursor move that comes with it, when the tick already has the wanted
    // state.
    if (IsChecked(row) == on)
        return;
    const TFieldType type = m_table->Field(m_checkedField)->DataType();
    writeValue(row, m_checkedField, type == ftBoolean ? QVariant(on) : QVariant(qint64(on ? 1 : 0)));
}

// Moves the table's cursor from row to row to collect the marks, so it belongs inside a batch,
// where those moves are not reported, and the caller has to restore the cursor. Rows outside the
// table are left out.
QList<quint64> TMemTableModel::bookmarksOf(const QList<int> &rows)
{
    QList<quint64> marks;
    for (int r : rows) {
        if (r < 0 || r >= m_table->RecordCount())
            continue;
        m_table->SetRecNo(r + 1);
        marks << m_table->GetBookmark();
    }
    return marks;
}

// Needs a table with a "checked" field; the callers test HasCheckedField first. The cursor's place
// is saved before the batch and restored at the end.
void TMemTableModel::writeTicks(const QList<int> &untick, const QList<int> &tick)
{
    // Rows are written by their bookmarks: a sort on "checked" may move them.
    const TQMemTable::TBookmark keep = m_table->GetBookmark();
    beginBatch();
    // Both lists are turned into bookmarks before the first write, since the row numbers are only
    // good until a post reorders or filters the rows.
    const QList<quint64> off = bookmarksOf(untick);
    const QList<quint64> on = bookmarksOf(tick);
    const TFieldType type = m_table->Field(m_checkedField)->DataType();
    auto write = [&](quint64 b, bool value) {
        // A bookmark can stop being valid during the pass, and such a row is skipped.
        if (!m_table->BookmarkValid(b))
            return;
        m_table->GotoBookmark(b);
        m_table->Edit();
        m_table->Field(m_checkedField)
            ->SetValue(type == ftBoolean ? QVariant(value) : QVariant(qint64(value ? 1 : 0)));
        m_table->Post();
    };
    try {
        // Unticking comes first, so a row in both lists ends up ticked; ToggleCheckedRows relies
        // on this.
        for (quint64 b : off)
            write(b, false);
        for (quint64 b : on)
            write(b, true);
    } catch (const EDatabaseError &) {
        // The first error ends the pass: the failed edit is dropped, the rows already posted keep
        // their new ticks.
        m_table->Cancel();
    }
    // Done before endBatch, while cursor moves are still silenced, so views see no detour.
    if (keep && m_table->BookmarkValid(keep))
        m_table->GotoBookmark(keep);
    endBatch();
}

// With rows 1 and 2 ticked and rows 2 and 3 given, 1 and 2 are unticked and then 2 and 3 ticked,
// leaving 2 and 3. If the given rows are all ticked, every tick goes, also on rows not given. An
// empty list clears all ticks too.
void TMemTableModel::ToggleCheckedRows(const QList<int> &rows)
{
    if (!HasCheckedField())
        return;
    bool allTicked = !rows.isEmpty();
    for (int r : rows)
        allTicked = allTicked && IsChecked(r);
    QList<int> ticked;
    for (int r = 0; r < m_rowCount; ++r) {
        if (IsChecked(r))
            ticked << r;
    }
    writeTicks(ticked, allTicked ? QList<int>() : rows);
}

void TMemTableModel::SetAllChecked(bool on)
{
    if (!HasCheckedField())
        return;
    // Only rows in the other state are collected, so a row already right is not edited or posted.
    QList<int> change;
    for (int r = 0; r < m_rowCount; ++r) {
        if (IsChecked(r) != on)
            change << r;
    }
    if (on)
        writeTicks({}, change);
    else
        writeTicks(change, {});
}

// Batches do not nest: the flags are plain booleans, and the first endBatch would end an outer
// batch as well.
void TMemTableModel::beginBatch()
{
    m_batch = true;
    m_settingCursor = true;
    m_batchFirst = m_batchLast = -1;
}

void TMemTableModel::endBatch()
{
    // Cleared before the signals go out, so slots that move the cursor or edit rows are reported
    // normally again.
    m_batch = false;
    m_settingCursor = false;
    // Sends one range from the lowest to the highest changed row: changes in rows 3 and 7 announce
    // 3 to 7, including the untouched ones between. The first row is still -1 when nothing
    // changed, and the end is capped because rows may have gone during the batch.
    if (m_batchFirst >= 0 && m_batchFirst < m_rowCount && !m_columns.isEmpty())
        emit dataChanged(index(m_batchFirst, 0),
                         index(qMin(m_batchLast, m_rowCount - 1), int(m_columns.size()) - 1));
    emit checksChanged();
}

// Adds the stored values and not the formatted ones, so the sum can differ from adding up the
// rounded figures on screen. Nulls add 0, and a column without a numeric field gives 0.
double TMemTableModel::ColumnSum(int column) const
{
    const int field = FieldIndexOfColumn(column);
    if (!m_table || !m_table->Active() || field < 0 || !IsNumericFieldType(m_table->Field(field)->DataType()))
        return 0;
    double sum = 0;
    const int rows = m_table->RecordCount();
    for (int r = 0; r < rows; ++r)
        sum += m_table->RowValue(r, field).toDouble();
    return sum;
}

// ---------------------------------------------------------------- table signals

void TMemTableModel::onReset()
{
    // The field indexes are kept here, as only the rows were replaced; onStructure is the handler
    // that resolves them again.
    beginResetModel();
    m_rowCount = m_table ? m_table->RecordCount() : 0;
    endResetModel();
    emit checksChanged();
}

void TMemTableModel::onStructure()
{
    beginResetModel();
    // Must precede the end of the reset, or views would read through indexes of the old structure.
    resolveFields();
    m_rowCount = m_table ? m_table->RecordCount() : 0;
    endResetModel();
    emit checksChanged();
}

void TMemTableModel::onRowChanged(int row)
{
    if (row < 0 || row >= m_rowCount || m_columns.isEmpty())
        return;
    if (m_batch) {
        // The first row needs the test for -1, which would otherwise win every minimum; the last
        // row does not, as -1 loses every maximum. Rows 7 then 3 give 7 to 7, then 3 to 7.
        m_batchFirst = m_batchFirst < 0 ? row : qMin(m_batchFirst, row);
        m_batchLast = qMax(m_batchLast, row);
        return;
    }
    // The table tells the row but not the field, so all its columns are refreshed.
    emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    emit checksChanged();
}

void TMemTableModel::onRowInserted(int row)
{
    // A position past the end is taken as an append: with 5 rows known, 9 becomes 5, the highest
    // position beginInsertRows may be given.
    const int r = qBound(0, row, m_rowCount);
    beginInsertRows(QModelIndex(), r, r);
    ++m_rowCount;
    endInsertRows();
    // During a batch endBatch sends this once for all rows.
    if (!m_batch)
        emit checksChanged();
}

void TMemTableModel::onRowRemoved(int row)
{
    // A row the views were never told about must not be announced as removed.
    if (row < 0 || row >= m_rowCount)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    --m_rowCount;
    endRemoveRows();
    if (!m_batch)
        emit checksChanged();
}

// Only moves from outside the model are passed on, turned from the table's count from 1 into a row
// from 0; a recNo of 0 becomes -1.
void TMemTableModel::onCurrent(int recNo)
{
    if (!m_settingCursor)
        emit currentRowChanged(recNo - 1);
}
