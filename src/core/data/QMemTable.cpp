#include "core/data/QMemTable.h"

#include "core/data/LocateCache.h"
#include "core/data/MemRow.h"
#include "core/data/MemTableFilter.h"

#include <QSet>

#include <algorithm>

namespace
{

[[noreturn]] void Fail(const QString &message)
{
    throw EDatabaseError(message);
}

// The trimmed name of a new field; raises for a missing name, an unknown type
// or a name already in taken (lower-case keys).
template <class Names> QString CheckedFieldName(const QString &name, TFieldType type, const Names &taken)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        Fail(QStringLiteral("Field name missing"));
    if (type <= ftUnknown || type >= ftFieldTypeCount)
        Fail(QStringLiteral("Field '%1' is of an unknown type").arg(trimmed));
    if (taken.contains(trimmed.toLower()))
        Fail(QStringLiteral("Duplicate field name '%1'").arg(trimmed));
    return trimmed;
}

} // namespace

TQMemTable::TQMemTable(QObject *parent) : QObject(parent) {}

TQMemTable::~TQMemTable() = default;

// ---------------------------------------------------------------- structure

TField *TQMemTable::AddField(const QString &name, TFieldType type, int size, bool required)
{
    if (Active())
        Fail(QStringLiteral("Cannot perform this operation on an open dataset"));
    const QString trimmed = CheckedFieldName(name, type, m_fieldByName);
    const QString key = trimmed.toLower();
    // Rows kept while closed get a null value in the new column.
    for (auto &r : m_rows)
        r->values.emplace_back();
    const int index = int(m_fields.size());
    m_fields.push_back(std::unique_ptr<TField>(new TField(this, trimmed, type, size, index)));
    m_fields.back()->Required = required;
    m_fieldByName.insert(key, index);
    m_filter.reset();
    return m_fields.back().get();
}

void TQMemTable::ClearFields()
{
    if (Active())
        Fail(QStringLiteral("Cannot perform this operation on an open dataset"));
    m_fields.clear();
    m_fieldByName.clear();
    m_rows.clear();
    m_deletedRows = 0;
    m_filter.reset();
    m_index.clear();
}

QList<TFieldDef> TQMemTable::FieldDefs() const
{
    QList<TFieldDef> defs;
    for (const auto &f : m_fields)
        defs.append(TFieldDef{f->FieldName(), f->DataType(), f->Size(), f->Required});
    return defs;
}

void TQMemTable::SetFieldDefs(const QList<TFieldDef> &defs)
{
    if (Active())
        Fail(QStringLiteral("Cannot perform this operation on an open dataset"));
    ReplaceFields(defs);
}

void TQMemTable::ReplaceFields(const QList<TFieldDef> &defs)
{
    // Validate first, so a bad list leaves the table as it was.
    QSet<QString> seen;
    for (const TFieldDef &d : defs)
        seen.insert(CheckedFieldName(d.Name, d.DataType, seen).toLower());
    const QString filterText = m_filterText;
    const bool filtered = m_filtered;
    const QString indexNames = m_indexFieldNames;
    m_fields.clear();
    m_fieldByName.clear();
    m_rows.clear();
    m_deletedRows = 0;
    m_filter.reset();
    m_index.clear();
    for (const TFieldDef &d : defs)
        AddField(d.Name, d.DataType, d.Size, d.Required);
    // Filter and sort settings stay when the new fields still carry them.
    m_filtered = false;
    if (filtered && CheckFilter(filterText).isEmpty())
        m_filtered = true;
    m_indexFieldNames.clear();
    try {
        ParseIndex(indexNames);
        m_indexFieldNames = indexNames;
    } catch (const EDatabaseError &) {
        m_index.clear();
    }
}

TField *TQMemTable::Field(int index) const
{
    if (index < 0 || index >= int(m_fields.size()))
        Fail(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_fields[size_t(index)].get();
}

int TQMemTable::FieldIndex(const QString &name) const
{
    return m_fieldByName.value(name.trimmed().toLower(), -1);
}

TField *TQMemTable::FindField(const QString &name) const
{
    const int i = FieldIndex(name);
    return i < 0 ? nullptr : m_fields[size_t(i)].get();
}

TField *TQMemTable::FieldByName(const QString &name) const
{
    TField *f = FindField(name);
    if (!f)
        Fail(QStringLiteral("Field '%1' not found").arg(name));
    return f;
}

QStringList TQMemTable::FieldNames() const
{
    QStringList names;
    for (const auto &f : m_fields)
        names << f->FieldName();
    return names;
}

// ---------------------------------------------------------------- state

void TQMemTable::Open()
{
    if (Active())
        return;
    // Filter and sort settings made before the fields were replaced stay
    // only when the new fields still carry them.
    if (m_filtered && !m_filter && !CheckFilter(m_filterText).isEmpty())
        m_filtered = false;
    try {
        ParseIndex(m_indexFieldNames);
    } catch (const EDatabaseError &) {
        m_index.clear();
        m_indexFieldNames.clear();
    }
    m_state = dsBrowse;
    RebuildView();
    m_cursor = m_view.empty() ? -1 : 0;
    m_eof = m_bof = true;
    if (!m_view.empty())
        m_eof = false;
    emit stateChanged(m_state);
    NotifyStructure();
}

void TQMemTable::Close()
{
    if (!Active())
        return;
    m_buffer.reset();
    m_editRow = nullptr;
    m_modified = false;
    m_state = dsInactive;
    m_view.clear();
    m_cursor = -1;
    m_eof = m_bof = true;
    emit stateChanged(m_state);
    NotifyStructure();
}

void TQMemTable::SetState(TDataSetState s)
{
    if (m_state == s)
        return;
    m_state = s;
    if (!ControlsDisabled())
        emit stateChanged(s);
}

void TQMemTable::CheckActive(const char *what) const
{
    if (!Active())
        Fail(QStringLiteral("Cannot perform this operation on a closed dataset (%1)")
                 .arg(QLatin1String(what)));
}

void TQMemTable::CheckBrowseMode()
{
    if (m_state == dsEdit || m_state == dsInsert) {
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

// ---------------------------------------------------------------- cursor

int TQMemTable::RecordCount() const
{
    return Active() ? int(m_view.size()) : 0;
}

int TQMemTable::TotalRecordCount() const
{
    return int(m_rows.size()) - m_deletedRows;
}

int TQMemTable::RecNo() const
{
    if (!Active() || m_cursor < 0 || m_view.empty())
        return 0;
    return m_cursor + 1;
}

void TQMemTable::SetRecNo(int recNo)
{
    if (!Active())
        return;
    CheckBrowseMode();
    if (m_view.empty())
        return;
    m_cursor = std::clamp(recNo, 1, int(m_view.size())) - 1;
    m_eof = m_bof = false;
    NotifyCurrent();
}

void TQMemTable::First()
{
    if (!Active())
        return;
    CheckBrowseMode();
    m_cursor = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    NotifyCurrent();
}

void TQMemTable::Last()
{
    if (!Active())
        return;
    CheckBrowseMode();
    m_cursor = int(m_view.size()) - 1;
    m_eof = true;
    m_bof = m_view.empty();
    NotifyCurrent();
}

void TQMemTable::Next()
{
    if (!Active())
        return;
    CheckBrowseMode();
    if (m_cursor + 1 < int(m_view.size())) {
        ++m_cursor;
        m_eof = m_bof = false;
        NotifyCurrent();
    } else {
        m_eof = true;
    }
}

void TQMemTable::Prior()
{
    if (!Active())
        return;
    CheckBrowseMode();
    if (m_cursor > 0) {
        --m_cursor;
        m_eof = m_bof = false;
        NotifyCurrent();
    } else {
        m_bof = true;
    }
}

int TQMemTable::MoveBy(int distance)
{
    if (!Active() || m_view.empty())
        return 0;
    CheckBrowseMode();
    const int target = std::clamp(m_cursor + distance, 0, int(m_view.size()) - 1);
    const int moved = target - m_cursor;
    m_cursor = target;
    m_eof = distance > 0 && moved < distance;
    m_bof = distance < 0 && moved > distance;
    if (moved != 0)
        NotifyCurrent();
    return moved;
}

bool TQMemTable::Eof() const
{
    return !Active() || m_view.empty() || m_eof;
}

bool TQMemTable::Bof() const
{
    return !Active() || m_view.empty() || m_bof;
}

TQMemTable::TBookmark TQMemTable::GetBookmark() const
{
    if (!Active() || m_cursor < 0 || m_cursor >= int(m_view.size()))
        return 0;
    return m_view[size_t(m_cursor)]->id;
}

bool TQMemTable::BookmarkValid(TBookmark bookmark) const
{
    if (!Active() || bookmark == 0)
        return false;
    return std::any_of(m_view.begin(), m_view.end(),
                       [bookmark](const TMemRow *r) { return r->id == bookmark; });
}

void TQMemTable::GotoBookmark(TBookmark bookmark)
{
    CheckActive("GotoBookmark");
    CheckBrowseMode();
    for (size_t i = 0; i < m_view.size(); ++i) {
        if (m_view[i]->id == bookmark) {
            m_cursor = int(i);
            m_eof = m_bof = false;
            NotifyCurrent();
            return;
        }
    }
    Fail(QStringLiteral("Record not found"));
}

// ---------------------------------------------------------------- editing

std::unique_ptr<TMemRow> TQMemTable::NewRow() const
{
    auto row = std::make_unique<TMemRow>();
    row->values.resize(m_fields.size());
    return row;
}

void TQMemTable::Append()
{
    CheckActive("Append");
    CheckBrowseMode();
    m_buffer = NewRow();
    m_insertAppend = true;
    m_insertBefore = -1;
    m_cursorBeforeInsert = m_cursor;
    m_modified = false;
    SetState(dsInsert);
}

void TQMemTable::Insert()
{
    CheckActive("Insert");
    CheckBrowseMode();
    m_buffer = NewRow();
    m_insertAppend = m_cursor < 0;
    m_insertBefore = m_cursor;
    m_cursorBeforeInsert = m_cursor;
    m_modified = false;
    SetState(dsInsert);
}

void TQMemTable::Edit()
{
    CheckActive("Edit");
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    if (m_view.empty() || m_cursor < 0) {
        Insert();
        return;
    }
    m_editRow = m_view[size_t(m_cursor)];
    m_buffer = std::make_unique<TMemRow>(*m_editRow);
    m_modified = false;
    SetState(dsEdit);
}

void TQMemTable::Post()
{
    CheckActive("Post");
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    for (const auto &f : m_fields) {
        if (f->Required && !m_buffer->values[size_t(f->Index())].isValid())
            Fail(QStringLiteral("Field '%1' must have a value").arg(f->DisplayLabel()));
    }
    if (m_state == dsEdit) {
        TMemRow *row = m_editRow;
        row->values = std::move(m_buffer->values);
        m_buffer.reset();
        m_editRow = nullptr;
        m_modified = false;
        SetState(dsBrowse);
        int idx = FindViewIndex(row);
        if (idx < 0) {
            NotifyCurrent();
            return;
        }
        if (!RowPasses(row)) {
            m_view.erase(m_view.begin() + idx);
            NotifyRowRemoved(idx);
            m_cursor = std::min(idx, int(m_view.size()) - 1);
            m_eof = m_bof = m_view.empty();
        } else if (!m_index.empty()) {
            m_view.erase(m_view.begin() + idx);
            // A row whose keys still fit between its neighbours stays put, so
            // editing other fields never reorders equal keys.
            const bool fits = (idx == 0 || !RowLess(row, m_view[size_t(idx - 1)])) &&
                              (idx >= int(m_view.size()) || !RowLess(m_view[size_t(idx)], row));
            const int pos = fits ? idx : SortedInsertPos(row);
            m_view.insert(m_view.begin() + pos, row);
            if (pos != idx) {
                NotifyRowRemoved(idx);
                NotifyRowInserted(pos);
            } else {
                NotifyRowChanged(idx);
            }
            m_cursor = pos;
        } else {
            NotifyRowChanged(idx);
        }
        NotifyCurrent();
        return;
    }

    // dsInsert
    std::unique_ptr<TMemRow> owned = std::move(m_buffer);
    owned->id = m_nextRowId++;
    TMemRow *row = owned.get();
    TMemRow *beforeRow = (!m_insertAppend && m_insertBefore >= 0 && m_insertBefore < int(m_view.size()))
                             ? m_view[size_t(m_insertBefore)]
                             : nullptr;
    if (beforeRow) {
        auto it = std::find_if(m_rows.begin(), m_rows.end(), [beforeRow](const std::unique_ptr<TMemRow> &r) {
            return r.get() == beforeRow;
        });
        m_rows.insert(it, std::move(owned));
    } else {
        m_rows.push_back(std::move(owned));
    }
    m_modified = false;
    SetState(dsBrowse);
    if (!RowPasses(row)) {
        m_cursor = std::min(m_cursorBeforeInsert, int(m_view.size()) - 1);
        NotifyCurrent();
        return;
    }
    int pos;
    if (!m_index.empty())
        pos = SortedInsertPos(row);
    else if (beforeRow)
        pos = m_insertBefore;
    else
        pos = int(m_view.size());
    m_view.insert(m_view.begin() + pos, row);
    m_cursor = pos;
    m_eof = m_bof = false;
    NotifyRowInserted(pos);
    NotifyCurrent();
}

void TQMemTable::Cancel()
{
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    const bool wasInsert = m_state == dsInsert;
    m_buffer.reset();
    m_editRow = nullptr;
    m_modified = false;
    SetState(dsBrowse);
    if (wasInsert) {
        m_cursor = std::min(m_cursorBeforeInsert, int(m_view.size()) - 1);
        NotifyCurrent();
    }
}

void TQMemTable::Delete()
{
    CheckActive("Delete");
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    Cancel();
    if (m_view.empty() || m_cursor < 0)
        Fail(QStringLiteral("Cannot perform this operation on an empty dataset"));
    const int idx = m_cursor;
    TMemRow *row = m_view[size_t(idx)];
    row->deleted = true;
    ++m_deletedRows;
    m_view.erase(m_view.begin() + idx);
    NotifyRowRemoved(idx);
    if (m_view.empty()) {
        m_cursor = -1;
        m_eof = m_bof = true;
    } else if (idx >= int(m_view.size())) {
        m_cursor = int(m_view.size()) - 1;
        m_eof = true; // the last row went: a "while not Eof" loop ends here
        m_bof = false;
    } else {
        m_cursor = idx;
        m_eof = m_bof = false;
    }
    if (m_deletedRows > 256 && m_deletedRows * 2 > int(m_rows.size()))
        CompactRows();
    NotifyCurrent();
}

void TQMemTable::CompactRows()
{
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(),
                                [](const std::unique_ptr<TMemRow> &r) { return r->deleted; }),
                 m_rows.end());
    m_deletedRows = 0;
}

void TQMemTable::EmptyDataSet()
{
    m_buffer.reset();
    m_editRow = nullptr;
    m_modified = false;
    if (Active())
        SetState(dsBrowse);
    m_view.clear();
    m_rows.clear();
    m_deletedRows = 0;
    m_cursor = -1;
    m_eof = m_bof = true;
    NotifyReset();
    NotifyCurrent();
}

void TQMemTable::AppendRecord(const QVariantList &values)
{
    Append();
    try {
        for (int i = 0; i < values.size() && i < FieldCount(); ++i)
            m_fields[size_t(i)]->SetValue(values[i]);
        m_modified = true;
        Post();
    } catch (...) {
        Cancel();
        throw;
    }
}

QVariant TQMemTable::CurrentValue(int field) const
{
    if (field < 0 || field >= int(m_fields.size()))
        return {};
    if ((m_state == dsEdit || m_state == dsInsert) && m_buffer)
        return m_buffer->values[size_t(field)];
    if (!Active() || m_cursor < 0 || m_cursor >= int(m_view.size()))
        return {};
    return m_view[size_t(m_cursor)]->values[size_t(field)];
}

void TQMemTable::SetCurrentValue(int field, const QVariant &storedValue)
{
    if (m_state != dsEdit && m_state != dsInsert)
        Fail(QStringLiteral("Dataset not in edit or insert mode"));
    m_buffer->values[size_t(field)] = storedValue;
    m_modified = true;
}

QVariant TQMemTable::RowValue(int row, int field) const
{
    if (!Active() || row < 0 || row >= int(m_view.size()) || field < 0 || field >= int(m_fields.size()))
        return {};
    if (row == m_cursor && (m_state == dsEdit) && m_buffer)
        return m_buffer->values[size_t(field)];
    return m_view[size_t(row)]->values[size_t(field)];
}

// ---------------------------------------------------------------- filtering

std::unique_ptr<TMemTableFilter> TQMemTable::CompileFilter(const QString &text) const
{
    return std::make_unique<TMemTableFilter>(
        text,
        [this](const QString &name) {
            const int i = FieldIndex(name);
            return TMemTableFilter::FieldInfo{i, i < 0 ? ftUnknown : m_fields[size_t(i)]->DataType()};
        },
        m_filterOptions.testFlag(foCaseInsensitive));
}

QString TQMemTable::CheckFilter(const QString &text) const
{
    try {
        CompileFilter(text);
        return {};
    } catch (const EDatabaseError &e) {
        return e.message();
    }
}

void TQMemTable::ReshowRows()
{
    if (!Active())
        return;
    RebuildView();
    First();
    NotifyReset();
}

void TQMemTable::SetFilter(const QString &text)
{
    if (Active())
        CheckBrowseMode();
    m_filterText = text;
    m_filter.reset();
    if (m_filtered) {
        const QString error = CheckFilter(text);
        if (!error.isEmpty()) {
            m_filtered = false;
            ReshowRows();
            Fail(error);
        }
        ReshowRows();
    }
}

void TQMemTable::SetFiltered(bool on)
{
    if (on == m_filtered)
        return;
    if (Active())
        CheckBrowseMode();
    m_filter.reset();
    if (on) {
        const QString error = CheckFilter(m_filterText);
        if (!error.isEmpty())
            Fail(error);
    }
    m_filtered = on;
    ReshowRows();
}

void TQMemTable::SetFilterOptions(TFilterOptions options)
{
    if (options == m_filterOptions)
        return;
    if (Active())
        CheckBrowseMode();
    m_filterOptions = options;
    m_filter.reset();
    if (m_filtered)
        ReshowRows();
}

bool TQMemTable::RowPasses(const TMemRow *row) const
{
    if (!m_filtered)
        return true;
    if (!m_filter)
        const_cast<TQMemTable *>(this)->m_filter = CompileFilter(m_filterText);
    return m_filter->Matches(row->values);
}

void TQMemTable::RebuildView()
{
    ++m_version;
    if (m_deletedRows > 0)
        CompactRows();
    m_view.clear();
    m_view.reserve(m_rows.size());
    for (const auto &r : m_rows) {
        if (RowPasses(r.get()))
            m_view.push_back(r.get());
    }
    SortRows(m_view);
}

int TQMemTable::FindViewIndex(const TMemRow *row) const
{
    if (m_cursor >= 0 && m_cursor < int(m_view.size()) && m_view[size_t(m_cursor)] == row)
        return m_cursor;
    for (size_t i = 0; i < m_view.size(); ++i)
        if (m_view[i] == row)
            return int(i);
    return -1;
}

// ---------------------------------------------------------------- controls

void TQMemTable::DisableControls()
{
    ++m_disableCount;
}

void TQMemTable::EnableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0 && m_pending != 0) {
        const int pending = m_pending;
        m_pending = 0;
        if (pending & PendingStructure)
            emit structureChanged();
        else
            emit dataReset();
        emit currentChanged(RecNo());
    }
}

bool TQMemTable::Deferred(int pending)
{
    // While controls are disabled, views hear one summary at EnableControls.
    if (!ControlsDisabled())
        return false;
    m_pending |= pending;
    return true;
}

void TQMemTable::NotifyReset()
{
    ++m_version;
    if (!Deferred(PendingReset))
        emit dataReset();
}

void TQMemTable::NotifyStructure()
{
    ++m_version;
    if (!Deferred(PendingStructure))
        emit structureChanged();
}

void TQMemTable::NotifyRowChanged(int row)
{
    ++m_version;
    if (!Deferred(PendingReset))
        emit rowChanged(row);
}

void TQMemTable::NotifyRowInserted(int row)
{
    ++m_version;
    if (!Deferred(PendingReset))
        emit rowInserted(row);
}

void TQMemTable::NotifyRowRemoved(int row)
{
    ++m_version;
    if (!Deferred(PendingReset))
        emit rowRemoved(row);
}

void TQMemTable::NotifyCurrent()
{
    if (!Deferred(PendingReset))
        emit currentChanged(RecNo());
}
