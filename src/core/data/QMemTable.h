#pragma once

#include "core/data/DatabaseError.h"
#include "core/data/FieldTypes.h"
#include "core/data/QField.h"

#include <QByteArray>
#include <QFlags>
#include <QHash>
#include <QIODevice>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <vector>

class TMemTableFilter;
struct TMemRow;
struct TLocateCache;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum TLocateOption { loCaseInsensitive = 0x1, loPartialKey = 0x2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

enum TFilterOption { foCaseInsensitive = 0x1, foNoPartialCompare = 0x2 };
Q_DECLARE_FLAGS(TFilterOptions, TFilterOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFilterOptions)

// A field definition as given to AddField / read from FieldDefs.
struct TFieldDef {
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;
    bool Required = false;
};

// The in-memory table every view and service keeps its rows in.
//
// Fields are defined at run time while the table is closed (AddField), then
// the table is opened (Open / CreateDataSet). Rows are kept in their natural
// order (append order, Insert places a row before the current one); the
// visible rows are those that pass the filter (when Filtered) in the order of
// IndexFieldNames (when set, a stable sort). The cursor (RecNo, Eof, Bof) moves
// over the visible rows. Closing keeps the rows (Open shows them again);
// EmptyDataSet removes them.
//
// Filter texts: comparisons (= <> != < > <= >=), "like" with % and _
// wildcards, "in (...)", "is [not] null", and/or/not, parentheses, quoted texts
// with doubled quotes, numbers, true/false; field names case-insensitive, also
// as [name] or "name" (a double-quoted word that is no field is a text). A
// text that does not parse raises EDatabaseError when filtering is switched on
// (filtering then stays off). Comparisons with a null value are false.
//
// IndexFieldNames: "a;b DESC;c CIS" (also "," as separator, "ASC", "DESC",
// "CIS" for case-insensitive text); texts sort by Chinese collation (pinyin).
//
// A posted row keeps its place in the sort order (it moves when its keys
// changed) and leaves the visible rows when it no longer passes the filter.
// Navigating, Append, Insert, Edit and changing filter or index post a pending
// edit first; Close, EmptyDataSet and Delete cancel it.
//
// Change notifications (for grid models): signals below; while controls are
// disabled (DisableControls) none are sent, and EnableControls sends one
// structureChanged() or dataReset() when anything changed meanwhile.
class TQMemTable : public QObject
{
    Q_OBJECT
public:
    explicit TQMemTable(QObject *parent = nullptr);
    ~TQMemTable() override;

    TQMemTable(const TQMemTable &) = delete;
    TQMemTable &operator=(const TQMemTable &) = delete;

    // ---- structure (table closed) ----
    TField *AddField(const QString &name, TFieldType type, int size = 0, bool required = false);
    void ClearFields();
    QList<TFieldDef> FieldDefs() const;
    void SetFieldDefs(const QList<TFieldDef> &defs); // replaces all fields
    int FieldCount() const { return int(m_fields.size()); }
    TField *Field(int index) const;                 // throws when out of range
    TField *FindField(const QString &name) const;   // nullptr when missing
    TField *FieldByName(const QString &name) const; // throws "Field 'x' not found"
    int FieldIndex(const QString &name) const;      // -1 when missing
    QStringList FieldNames() const;

    // ---- state ----
    void Open();
    void CreateDataSet() { Open(); }
    void Close();
    bool Active() const { return m_state != dsInactive; }
    void SetActive(bool active) { active ? Open() : Close(); }
    TDataSetState State() const { return m_state; }
    bool Modified() const { return m_modified; }

    // ---- rows and cursor ----
    int RecordCount() const; // visible rows; 0 when closed
    bool IsEmpty() const { return RecordCount() == 0; }
    int TotalRecordCount() const; // every row, filter ignored
    int RecNo() const;            // 1-based; 0 when there is no current row
    void SetRecNo(int recNo);     // clamps into 1..RecordCount
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance); // answers the distance moved
    bool Eof() const;
    bool Bof() const;

    using TBookmark = quint64; // 0: none
    TBookmark GetBookmark() const;
    bool BookmarkValid(TBookmark bookmark) const;
    void GotoBookmark(TBookmark bookmark); // throws when the row is gone

    // ---- editing ----
    void Append();
    void Insert();
    void Edit(); // on an empty table: Insert
    void Post(); // throws on a missing required value; the edit then stays pending
    void Cancel();
    void Delete();       // the next row becomes current (the new last row at the end)
    void EmptyDataSet(); // every row, filtered or not
    void AppendRecord(const QVariantList &values); // field order; missing -> null

    // ---- filtering ----
    QString Filter() const { return m_filterText; }
    void SetFilter(const QString &text);
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool on);
    TFilterOptions FilterOptions() const { return m_filterOptions; }
    void SetFilterOptions(TFilterOptions options);
    // Checks a filter text against this table's fields without applying it;
    // answers the error message, or an empty text when it is valid.
    QString CheckFilter(const QString &text) const;

    // ---- sorting ----
    QString IndexFieldNames() const { return m_indexFieldNames; }
    void SetIndexFieldNames(const QString &names); // throws on an unknown field

    // ---- searching ----
    // keyFields "a;b"; values one per key (a single QVariant for one key).
    // Searches the visible rows from the first; moves there when found.
    bool Locate(const QString &keyFields, const QVariant &values, TLocateOptions options = {});
    bool Locate(const QString &keyFields, const QVariantList &values, TLocateOptions options = {});
    // Value of resultField in the first visible row matching; null when none.
    // The cursor does not move.
    QVariant Lookup(const QString &keyFields, const QVariantList &values, const QString &resultField) const;

    // ---- whole-table copies ----
    void
    CopyStructure(const TQMemTable &source); // closes this table, copies the field definitions and markers
    void Assign(const TQMemTable &source); // structure plus the visible rows of source in their order; opens

    // ---- saving ----
    QByteArray SaveToBytes() const; // field definitions, markers and every row (natural order)
    void LoadFromBytes(
        const QByteArray &bytes); // replaces structure and rows, opens; throws on bad bytes (table unchanged)
    void SaveToStream(QIODevice &stream) const;
    void LoadFromStream(QIODevice &stream); // reads to the end of the stream

    // ---- display control ----
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // ---- direct row access for models (visible row index from 0) ----
    QVariant RowValue(int row, int field) const;

    // Used by TField
    QVariant CurrentValue(int field) const;
    void SetCurrentValue(int field, const QVariant &storedValue);

signals:
    void structureChanged();        // opened, closed, fields replaced
    void dataReset();               // many rows changed (filter, sort, load, empty)
    void rowChanged(int row);       // a visible row's values changed in place
    void rowInserted(int row);      // a row became visible at this index
    void rowRemoved(int row);       // the visible row at this index went away
    void currentChanged(int recNo); // the cursor moved
    void stateChanged(int state);   // TDataSetState

private:
    friend class TField;

    void CheckActive(const char *what) const;
    void CheckBrowseMode();
    void RebuildView();
    void ReshowRows(); // open: the view rebuilt, the first row current, views told
    void CompactRows();
    void ApplyIndexToView();
    std::unique_ptr<TMemTableFilter> CompileFilter(const QString &text) const; // throws EDatabaseError
    bool RowPasses(const TMemRow *row) const;
    void SortRows(std::vector<TMemRow *> &rows) const;
    bool RowLess(const TMemRow *a, const TMemRow *b) const;
    int FindViewIndex(const TMemRow *row) const;
    int SortedInsertPos(const TMemRow *row) const;
    void ParseIndex(const QString &names);
    void SetState(TDataSetState s);
    bool Deferred(int pending); // controls disabled: remembers the notice instead
    void NotifyReset();
    void NotifyStructure();
    void NotifyRowChanged(int row);
    void NotifyRowInserted(int row);
    void NotifyRowRemoved(int row);
    void NotifyCurrent();
    std::unique_ptr<TMemRow> NewRow() const;
    std::vector<int> ResolveKeys(const QString &keyFields) const;
    bool RowMatchesKeys(const TMemRow *row, const std::vector<int> &keys, const QVariantList &values,
                        TLocateOptions options) const;
    int FindExact(const std::vector<int> &keys, const QVariantList &values);
    void ReplaceFields(const QList<TFieldDef> &defs);
    // Takes the value rows over as new rows at the end (new row ids); rows is left empty-valued.
    void AdoptRows(std::vector<std::vector<QVariant>> &rows);

    struct IndexKey {
        int field = -1;
        bool descending = false;
        bool caseInsensitive = false;
    };

    std::vector<std::unique_ptr<TField>> m_fields;
    QHash<QString, int> m_fieldByName;            // lower-case name -> index
    std::vector<std::unique_ptr<TMemRow>> m_rows; // natural order, may hold deleted rows
    std::vector<TMemRow *> m_view;                // visible rows in order
    int m_deletedRows = 0;
    int m_cursor = -1; // index into m_view
    bool m_eof = true;
    bool m_bof = true;
    TDataSetState m_state = dsInactive;
    bool m_modified = false;
    std::unique_ptr<TMemRow> m_buffer; // edit/insert buffer
    TMemRow *m_editRow = nullptr;      // the row being edited (dsEdit)
    int m_insertBefore = -1;           // dsInsert by Insert(): view index to insert before
    bool m_insertAppend = true;
    int m_cursorBeforeInsert = -1;
    quint64 m_nextRowId = 1;

    QString m_filterText;
    bool m_filtered = false;
    TFilterOptions m_filterOptions;
    std::unique_ptr<TMemTableFilter> m_filter;

    QString m_indexFieldNames;
    std::vector<IndexKey> m_index;

    // Repeated exact Locate calls on the same keys use a hash of the visible
    // rows, rebuilt after any change (m_version counts changes).
    quint64 m_version = 0;
    std::unique_ptr<TLocateCache> m_locateCache;

    enum { PendingReset = 1, PendingStructure = 2 };
    int m_disableCount = 0;
    int m_pending = 0;
};
