#pragma once
// What the metadata editors and their lists share: a labelled line edit on
// a form, the start and the run of the write and what follows a save, and
// opening an editor new, on the current row or as a copy of it.
#include <QString>

#include <functional>

class QFormLayout;
class QLineEdit;
class QWidget;
class TQMemTable;
class TRemoteApi;
class TfrmBaseInfoV;

// A line edit named `name`, with `label` as its row caption and accessible name.
QLineEdit *AddFormLineEdit(QFormLayout *form, QWidget *parent, const char *name, const QString &label);

// Starts the write of the editor's record to `group`: an update of the
// current id when editing, else an insert.
void BeginRecordWrite(TRemoteApi &api, const QString &group);

// Runs the write prepared in the editor's context. An edit closes the
// dialog; a new record is kept as the current id and either closes it or,
// with "保存后继续新增" ticked, clears the inputs (resetForNew) for the next.
void ExecuteRecordSave(TfrmBaseInfoV &editor, const std::function<void()> &resetForNew);

// Runs `editor` new (mode 0), on the row `currentId` of `rows` (1) or as a
// copy of it (2). True when the list should refresh: the dialog was
// accepted or stored a record before it closed.
bool RunRecordEditor(TfrmBaseInfoV &editor, int mode, int currentId, const TQMemTable *rows);
