#pragma once
// The writes of the course and place lists that take many names at once:
// the course batch add and the course and place imports. Each is one
// command document: the stored records are read in one request and matched
// in memory by their exact trimmed names. Public courses are neither read
// nor matched, so a regular course of the same name is added beside them.
// An existing record gets only the columns a row carries and changes; a
// blank cell carries nothing.
#include "schooldata/lists/SchoolImports.h"

// Course names one per entry; blank and repeated entries are left out, CR
// and LF inside an entry removed. An existing regular course is left as it is.
TImportOutcome BatchAddCourses(TRemoteApi &api, const QStringList &lines);
// Rows with name, complete_name, short_name and sequence.
TImportOutcome ImportCourses(TRemoteApi &api, const TQMemTable &rows);
// Rows with name, class_max_count (0 to 100) and sequence.
TImportOutcome ImportPlaces(TRemoteApi &api, const TQMemTable &rows);
