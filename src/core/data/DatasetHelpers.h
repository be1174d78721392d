#pragma once

#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

// Plain routines shared by every view and service for working with in-memory
// tables. A null table pointer counts as a closed table. The cell readers
// (MemRowReaders.h) come with them.
//
// Field markers (TField::Tag): 1 text passed through the text lookup for
// display, 2 yes/no field shown as "是"/"否", 3 relation column, 4 summed into
// a totals row, above 10 an alignment code in bits 16..23.

// True when the table is open and has at least one (visible) row.
bool HasRecords(const TQMemTable *ds);

// Filtering off, the filter text set, filtering on; answers whether rows
// remain. A closed table answers False and is not touched. A filter that does
// not parse raises EDatabaseError (filtering then stays off).
bool FilterDataSet(const QString &filter, TQMemTable *ds);

// On an open table: filtering off, filter text "1=1", filtering on.
void ClearDataSetFilter(TQMemTable *ds);

// When HasRecords: locate with the given keys ("a;b"), exact and
// case-sensitive; else False.
bool LocateRecord(const QString &keyFields, const QVariant &keyValues, TQMemTable *ds);
bool LocateRecord(const QString &keyFields, const QVariantList &keyValues, TQMemTable *ds);

// When open, with rows and id > 0: moves to the row whose "id" equals id,
// controls disabled meanwhile; stays where it was when there is none.
void LocateById(TQMemTable *ds, qint64 id);

// An open table without rows is closed.
void CloseIfEmpty(TQMemTable *ds);

// When open: empties it (cancelling a pending edit); then clears its index
// field names and closes it.
void ResetMemTable(TQMemTable *table);

// Makes dest a copy of source (structure and visible rows), then takes over
// per field the visibility, display label, display width, marker and, for
// float fields, the display format. The source keeps its position. Answers
// whether dest is open afterwards; nothing happens unless source is open and
// dest is given.
bool CopyDataSet(TQMemTable *source, TQMemTable *dest);

// Copies the current row of source into dest by field name. mode 0 appends a
// row, mode 1 edits the current row, any other mode writes into dest as it
// stands. Marker-2 fields take "是" for 1 and "否" for 0 (other values leave
// them). clearMissing blanks dest fields without a source field. Posts dest;
// a failed post cancels the row and raises the error again.
void CopyRecordFields(const TQMemTable *source, TQMemTable *dest, bool clearMissing, int mode);

// Copies every visible row of source into dest (emptied first unless keep).
void CopyRecords(TQMemTable *dest, TQMemTable *source, bool clearMissing, bool keep);

// Swaps the current row's content with the row below (down) or above; the
// cursor follows the moved row. Nothing at the ends or on an empty table.
void MoveRecord(TQMemTable *ds, bool down);

// Appends source's current row to dest (opening dest when closed), deletes
// it from source and closes source when that was its last row.
void MoveRecordToDataSet(TQMemTable *source, TQMemTable *dest);

// The table's saved image (structure and rows) as bytes, and back; loading an
// empty array leaves the table as it was. Bad bytes raise EDatabaseError.
void SaveMemTableToString(const TQMemTable *table, QByteArray &out);
void LoadMemTableFromString(const QByteArray &bytes, TQMemTable *table);

// "(a =1  and b =2 ) or (a =3  and b =4 )" over every visible row; answers
// HasRecords. The table is left after its last row.
bool BuildKeyConditionSQL(TQMemTable *ds, const QStringList &keyFields, QString &out);

// "class_id in(12,15,20)": the distinct integer values of the field in order
// of first appearance; answers HasRecords (out empty when False).
bool BuildInListSQL(TQMemTable *ds, const QString &fieldName, QString &out);
