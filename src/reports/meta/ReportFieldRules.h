#pragma once
// The rules of the report forms and fields, apart from their windows: the
// field types a field may name, the list's search text, the sheet imports
// as command groups, and the form delete that takes the form's fields along.
#include <QHash>
#include <QString>
#include <QStringList>

class TQMemTable;
class TRemoteApi;

// The data layer's field type names ("ftString", "ftInteger", ...).
QStringList ReportFieldTypeNames();
// The data layer's spelling of a type name; empty when it has no such type.
QString CanonicalFieldType(const QString &text);

// Where text of the field list: formId 0 lists every form; kind 0 by field
// name, 1 by caption, 2 either; the text is matched literally.
QString ReportFieldsWhere(int formId, int kind, const QString &text);

// What an import put into the command, and the rows it left out.
struct TMetaImportBatch {
    int Groups = 0;
    QStringList Skipped; // one text per row left out
};

// A check-and-write group per row of a field sheet (fields fieldname,
// displayname, category, fieldtype, fieldsize, table_index, isshow,
// translate, sequence) whose form code is in forms and whose type is one of
// the data layer's; the others are named in Skipped.
TMetaImportBatch AddReportFieldImport(TRemoteApi &api, TQMemTable &rows, const QHash<QString, int> &forms);
// A check-and-write group per row of a form sheet with a code; parent_id 0.
TMetaImportBatch AddReportFormImport(TRemoteApi &api, TQMemTable &rows);

// True when a report category prints with the form (or the read failed).
bool FormInUse(TRemoteApi &api, int formId);
// The question before a form goes, naming how many fields go with it.
QString FormDeleteQuestion(int fieldCount);
// The form's fields and the form, in one batch; call FormInUse first.
void AddFormDelete(TRemoteApi &api, int formId);
