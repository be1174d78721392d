#pragma once
// The class view's mark list: "禁排" (value 1) first, then every public
// course (value = the course id, which a fixed slot stores). Logic only;
// the view shows the table in its grid.
#include <QString>

class TQMemTable;
class TRemoteApi;

// Empties and fills the list (course_id, course_name); "禁排" stays first
// even when the public courses cannot be read. False when the read failed.
bool LoadDisableMarkList(TRemoteApi &api, TQMemTable &list);
// The current row's mark; (1, empty) when the list has no row.
void CurrentDisableMark(const TQMemTable &list, int &value, QString &name);
// Moves the list to the row of the mark a cell stores; false when none.
bool LocateDisableMark(TQMemTable &list, int value);
