// Editing the rows of a TQMemTable: the edit buffer, posting into the
// visible rows, deleting, and whole-record appends.
#include "core/data/QMemTable.h"

#include "core/data/MemRow.h"

#include <algorithm>

// Editing works on a detached row buffer. Append and Insert fill it with a blank row made here,
// Edit with a copy of the current row, and the setters write into it. Post moves the buffer into
// m_rows, the owner of the rows, and then places the row in m_view, whose raw pointers set the
// visible order and are what m_cursor indexes. Cancel drops the buffer, so stored rows stay
// untouched until Post. Row and cursor fields are brought up to date before the closing
// NotifyCurrent, so listeners then see a consistent table.
std::unique_ptr<TMemRow> TQMemTable::NewRow() const
{
    auto row = std::make_unique<TMemRow>();
    // One slot per field, indexed like m_fields; a default QVariant is invalid, which is how null
    // is stored.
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
    // Read after CheckBrowseMode, because posting a pending edit there can move the cursor. Cancel
    // goes back to this position, and so does Post when the filter hides the new row.
    m_cursorBeforeInsert = m_cursor;
    m_modified = false;
    SetState(dsInsert);
}

void TQMemTable::Insert()
{
    CheckActive("Insert");
    CheckBrowseMode();
    m_buffer = NewRow();
    // Without a current row there is nothing to insert before, so the record is appended instead.
    m_insertAppend = m_cursor < 0;
    m_insertBefore = m_cursor;
    m_cursorBeforeInsert = m_cursor;
    m_modified = false;
    SetState(dsInsert);
}

void TQMemTable::Edit()
{
    CheckActive("Edit");
    // A second Edit keeps the running buffer, so values already entered are not lost.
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
    // Checked before anything changes, so a throw leaves the buffer and state as they were and the
    // user can complete the record.
    for (const auto &f : m_fields) {
        if (f->Required && !m_buffer->values[size_t(f->Index())].isValid())
            throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->DisplayLabel()));
    }
    if (m_state == dsEdit) {
        TMemRow *row = m_editRow;
        // Moving only the values keeps the row's id and address, so the pointers in m_view stay
        // valid.
        row->values = std::move(m_buffer->values);
        m_buffer.reset();
        m_editRow = nullptr;
        m_modified = false;
        SetState(dsBrowse);
        // The row may no longer be among the visible rows; its values are stored all the same and
        // there is no view position to update.
        int idx = FindViewIndex(row);
        if (idx < 0) {
            NotifyCurrent();
            return;
        }
        if (!RowPasses(row)) {
            m_view.erase(m_view.begin() + idx);
            NotifyRowRemoved(idx);
            // The row that slid into idx becomes current, or the new last one: with 5 rows and idx
            // 4, 4 remain and min(4, 3) gives 3. An emptied view gives -1.
            m_cursor = std::min(idx, int(m_view.size()) - 1);
            m_eof = m_bof = m_view.empty();
        } else if (!m_index.empty()) {
            // The row comes out first because the binary search in SortedInsertPos needs the
            // remaining rows to be in order. With keys 10, 20, 30 and the 10 changed to 25, the
            // view is 20, 30, the row does not fit at 0, and it goes in at 1.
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
    // The id is taken at posting time, so a cancelled insert uses none.
    owned->id = m_nextRowId++;
    TMemRow *row = owned.get();
    TMemRow *beforeRow = (!m_insertAppend && m_insertBefore >= 0 && m_insertBefore < int(m_view.size()))
                             ? m_view[size_t(m_insertBefore)]
                             : nullptr;
    if (beforeRow) {
        // View and storage positions differ through sorting, filtering and deleted rows, so the
        // neighbour is looked up by pointer. Inserting into m_rows moves the owning pointers, not
        // the rows, and m_view stays valid.
        auto it = std::find_if(m_rows.begin(), m_rows.end(), [beforeRow](const std::unique_ptr<TMemRow> &r) {
            return r.get() == beforeRow;
        });
        m_rows.insert(it, std::move(owned));
    } else {
        m_rows.push_back(std::move(owned));
    }
    m_modified = false;
    SetState(dsBrowse);
    // A new row that fails the filter is still stored, but the cursor returns to where it was
    // before the insert.
    if (!RowPasses(row)) {
        m_cursor = std::min(m_cursorBeforeInsert, int(m_view.size()) - 1);
        NotifyCurrent();
        return;
    }
    int pos;
    // The sort order wins over the requested position; the neighbour's index counts only in
    // natural order.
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
    // Does nothing in browse state, which lets Delete call it without checking.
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
    // The pending record was never stored, so dropping the buffer is the whole deletion and no
    // other row is touched.
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    Cancel();
    if (m_view.empty() || m_cursor < 0)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    const int idx = m_cursor;
    TMemRow *row = m_view[size_t(idx)];
    // The row is only marked and stays in m_rows, which spares searching and shifting the storage
    // on each delete.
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
    // Compacting waits until over 256 rows are dead and they outnumber the live ones: 300 of 500
    // qualifies (600 > 500), 300 of 700 does not.
    if (m_deletedRows > 256 && m_deletedRows * 2 > int(m_rows.size()))
        CompactRows();
    NotifyCurrent();
}

void TQMemTable::CompactRows()
{
    // Frees the marked rows and keeps the rest in natural order. No pointer in m_view may refer to
    // a marked row at this point; Delete removes it from the view first.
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
    // A closed table stays closed while its rows are removed.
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
    // Stands outside the try block: if posting an earlier pending edit fails, that edit must not
    // be cancelled by the handler below.
    Append();
    try {
        // Surplus values are ignored, and fields without a value keep the null from NewRow.
        for (int i = 0; i < values.size() && i < FieldCount(); ++i)
            m_fields[size_t(i)]->SetValue(values[i]);
        m_modified = true;
        Post();
    } catch (...) {
        // A failed conversion or Post must not leave a half-filled record pending.
        Cancel();
        throw;
    }
}

QVariant TQMemTable::CurrentValue(int field) const
{
    if (field < 0 || field >= int(m_fields.size()))
        return {};
    // While editing or inserting, the buffer is the current record, even when the view has no
    // rows.
    if ((m_state == dsEdit || m_state == dsInsert) && m_buffer)
        return m_buffer->values[size_t(field)];
    if (!Active() || m_cursor < 0 || m_cursor >= int(m_view.size()))
        return {};
    return m_view[size_t(m_cursor)]->values[size_t(field)];
}

void TQMemTable::SetCurrentValue(int field, const QVariant &storedValue)
{
    if (m_state != dsEdit && m_state != dsInsert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    // The value must already be in the field's stored form and the index valid; neither is checked
    // here.
    m_buffer->values[size_t(field)] = storedValue;
    m_modified = true;
}

QVariant TQMemTable::RowValue(int row, int field) const
{
    if (!Active() || row < 0 || row >= int(m_view.size()) || field < 0 || field >= int(m_fields.size()))
        return {};
    // Only dsEdit shows the buffer. During an insert m_cursor still points at an existing row,
    // which must keep showing its own values.
    if (row == m_cursor && (m_state == dsEdit) && m_buffer)
        return m_buffer->values[size_t(field)];
    return m_view[size_t(row)]->values[size_t(field)];
}
