// The structure, state, cursor, filter and change notices of a TQMemTable;
// editing is in QMemTableEdit.cpp, searching in QMemTableSearch.cpp, copies
// and the saved image in QMemTableStream.cpp.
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
    // The checks use the trimmed name and ignore case, so " id " clashes with "ID". Names is a
    // template because AddField passes the table's name map and ReplaceFields a set.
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
    // The checks come before any change, so a refused field leaves fields and rows untouched.
    if (Active())
        Fail(QStringLiteral("Cannot perform this operation on an open dataset"));
    const QString trimmed = CheckedFieldName(name, type, m_fieldByName);
    const QString key = trimmed.toLower();
    // Rows kept while closed get a null value in the new column.
    for (auto &r : m_rows)
        r->values.emplace_back();
    // The index is the field's place in m_fields and also in the values of each row, which is why
    // a new field goes at the end of both.
    const int index = int(m_fields.size());
    m_fields.push_back(std::unique_ptr<TField>(new TField(this, trimmed, type, size, index)));
    m_fields.back()->Required = required;
    m_fieldByName.insert(key, index);
    // A compiled filter holds field indexes and types, so it is dropped and compiled again when
    // next needed.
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
    // Must be reset together with m_rows, since TotalRecordCount subtracts one from the other.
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
    // Each accepted name joins seen at once, so a duplicate within the list is caught too.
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
    // AddField refuses an open table, and by now the old fields are gone, so callers must make
    // sure that the table is closed.
    for (const TFieldDef &d : defs)
        AddField(d.Name, d.DataType, d.Size, d.Required);
    // Filter and sort settings stay when the new fields still carry them.
    m_filtered = false;
    // A filter that no longer compiles is only switched off; its text stays in m_filterText.
    if (filtered && CheckFilter(filterText).isEmpty())
        m_filtered = true;
    m_indexFieldNames.clear();
    // A sort order that no longer parses is dropped without failing the whole change; the names
    // and their parsed form end up empty together.
    try {
        ParseIndex(indexNames);
        m_indexFieldNames = indexNames;
    } catch (const EDatabaseError &) {
        m_index.clear();
    }
}

TField *TQMemTable::Field(int index) const
{
    // A bad index raises, whereas an unknown name answers -1 from FieldIndex and nullptr from
    // FindField.
    if (index < 0 || index >= int(m_fields.size()))
        Fail(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_fields[size_t(index)].get();
}

int TQMemTable::FieldIndex(const QString &name) const
{
    // Trimmed and lower-cased just as the keys are when stored; the two must stay alike or names
    // would no longer be found.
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
    // A sort order that does not parse is given up, so that the table still opens.
    try {
        ParseIndex(m_indexFieldNames);
    } catch (const EDatabaseError &) {
        m_index.clear();
        m_indexFieldNames.clear();
    }
    m_state = dsBrowse;
    RebuildView();
    m_cursor = m_view.empty() ? -1 : 0;
    // The cursor starts on the first row with Bof set; Eof stays set only when the view is empty.
    m_eof = m_bof = true;
    if (!m_view.empty())
        m_eof = false;
    // State, view and cursor are complete before the signals go out, so a slot sees an open table.
    // Open and Close send stateChanged even while controls are disabled, unlike SetState.
    emit stateChanged(m_state);
    NotifyStructure();
}

void TQMemTable::Close()
{
    if (!Active())
        return;
    // An edit in progress is thrown away, not posted. The rows stay in m_rows, so opening again
    // shows them.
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
    // While controls are disabled the change is not noted in m_pending, so EnableControls sends no
    // stateChanged for it later.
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

// Ends an edit before the cursor moves or the rows are filtered again: changed values are posted,
// an untouched edit is cancelled. Without it the edit buffer could outlive the position it belongs
// to.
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
    // Deleted rows keep their place in m_rows until RebuildView compacts them, so they are
    // subtracted. Unlike RecordCount, this ignores the filter and also answers for a closed table.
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
    // Numbers out of range go to the nearest end: with 5 rows, 9 selects row 5 and 0 selects row
    // 1.
    m_cursor = std::clamp(recNo, 1, int(m_view.size())) - 1;
    // Both flags are cleared even on the first or last row, since only First, Last or a move past
    // the end sets them here.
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
    // An empty view gives -1, the mark for no current row.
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
        // On the last row the cursor stays and only the flag changes, without a notice. A loop
        // until Eof therefore still visits the last row.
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
    // With 5 rows and the cursor at 3, MoveBy(4) stops at 4 and answers 1; since 1 < 4, Eof is
    // set.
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
    // The row's id rather than its position, so a bookmark survives sorting and filtering; 0
    // stands for no row.
    return m_view[size_t(m_cursor)]->id;
}

bool TQMemTable::BookmarkValid(TBookmark bookmark) const
{
    if (!Active() || bookmark == 0)
        return false;
    // Searches only the rows in view, so the bookmark of a row that is filtered out is not valid.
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

// ---------------------------------------------------------------- filtering

std::unique_ptr<TMemTableFilter> TQMemTable::CompileFilter(const QString &text) const
{
    // The callback resolves names against the current fields and answers index -1 with ftUnknown
    // for a missing one. Indexes, types and the case option go into the compiled filter, so a
    // change to any of them must reset m_filter.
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
        // Compiled only for its errors; the result is dropped and RowPasses builds its own.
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
        // Bad text turns the filter off and shows the rows again before raising, so the view never
        // rests on a filter that cannot be compiled. The bad text itself is kept.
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
    // Checked before m_filtered changes, so a failure leaves the filter off.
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
    // Compiled at the first row that needs it and reused until reset; m_filter is only a cache,
    // hence the const_cast.
    if (!m_filter)
        const_cast<TQMemTable *>(this)->m_filter = CompileFilter(m_filterText);
    return m_filter->Matches(row->values);
}

void TQMemTable::RebuildView()
{
    ++m_version;
    // Compacting comes first, because the view holds plain pointers to rows owned by m_rows and
    // must be gathered from the final list.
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
    // Tries the current row first, which saves the search through the whole view.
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
    // Calls nest: notices resume only when each call has been matched by EnableControls.
    ++m_disableCount;
}

void TQMemTable::EnableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0 && m_pending != 0) {
        const int pending = m_pending;
        // Cleared before the signals, so a slot that disables and enables controls again does not
        // repeat them. A structure change outranks a reset, and currentChanged follows either.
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
    // The version goes up even when the notice is deferred, so the change can be noticed before
    // the signal arrives.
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
    // While controls are disabled, single row changes are noted as one reset, because row
    // positions sent later might no longer be right.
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
    // Moving the cursor changes no data, so the version stays. When deferred it still counts as a
    // reset, so EnableControls sends dataReset as well as currentChanged.
    if (!Deferred(PendingReset))
        emit currentChanged(RecNo());
}
