#pragma once
// The names the project keeps as stored copies of other records' names: a
// plan row's course, teacher, teacher-group and place texts and its display
// name, and a class's full name made of its grade and its name. Every sheet,
// print and export reads the copies, so a write that renames one of those
// records carries the updates of its copies in its own command document:
// both land in one transaction, or neither does.
#include <QString>

class TRemoteApi;

// Reads the updates by id that the command document being built in api makes
// to courses, teachers, teacher groups, places, classes and grades, and
// appends one update per stored copy that they change. A class full name
// follows its class only while it is still the name made of the old grade and
// class name (a full name the user typed stays). Answers the number of
// updates appended (0 when the document renames nothing), -1 when a read
// failed (msg says why; nothing is appended then).
int AddStoredNameUpdates(TRemoteApi &api, QString &msg);

// Whether the document being built in api changes the name (or a teacher's
// group, a class's grade) of a record whose name is copied, against what is
// stored (an editor writes the name back unchanged): changes is false when
// none does. False when the read failed (msg says why).
bool ChangesCopiedNames(TRemoteApi &api, bool &changes, QString &msg);

// The plan-row part of the above for the document as it stands, with no
// pending change: one update per plan row whose stored texts differ from what
// its lines name now. Answers the updates appended, -1 when a read failed.
int AddClassHoursNameUpdates(TRemoteApi &api, QString &msg);
