#pragma once
// The teacher-group and teacher imports. Each is one command document (one
// transaction): the project's groups and teachers are read in one request
// and matched in memory on their trimmed names; ids of new groups are
// reserved first, so that new teachers can point at them. A teacher is
// known by name and group: the same name under another group is a further
// teacher, and no teacher is moved to another group. Only the columns a row
// carries are written to an existing record; a blank cell carries nothing.
// Rows without a name are listed, not written; with no row left the data
// layer's "没有添加数据" is the answer.
#include "schooldata/lists/SchoolImports.h"

class TQMemTable;
class TRemoteApi;

// Rows with name and, when the table has it, sequence. Only missing groups
// are added.
TImportOutcome ImportTeacherGroups(TRemoteApi &api, const TQMemTable &rows);
// Rows with name, teacher_group_name and sequence; groups named and missing
// are created.
TImportOutcome ImportTeachers(TRemoteApi &api, const TQMemTable &rows);
