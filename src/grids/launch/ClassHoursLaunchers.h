#pragma once
// Opens the class-hours editor by class name on the current row of a
// dataset of course.class.hours rows (it must carry "id").
class TQMemTable;

// copyMode false edits the row, true starts a new record from its values.
// On OK recordId receives the id the editor saved (untouched otherwise).
bool EditClassHoursRecord(TQMemTable *rows, int &recordId, bool copyMode);
