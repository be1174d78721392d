#pragma once
// The reads and writes of the period time dialog: the listed periods (active
// lessons and the public periods after them, never the breaks), the save of
// the two time settings and every listed period's times in one batch, the
// import by period name and the clearing of every period's times.
#include <QList>
#include <QString>

class TQMemTable;
class TRemoteApi;

// The times of one listed period as the dialog saves them.
struct TPeriodTimes {
    int Id = 0;
    QString FromTime, ToTime, FromTimeBak, ToTimeBak;
};

// id, name (32), time_type, section_index, is_course, from_time, to_time,
// from_time_bak, to_time_bak (32): the dialog's working table, opened empty.
void DefineSectionTimeTable(TQMemTable &table);
// The listed periods into table (defined and emptied first); false when the
// query failed (the table is then empty).
bool LoadListedPeriods(TRemoteApi &api, TQMemTable &table);
// "asactivedifftime" and "asprintshowtime" as "1"/"0", then each period's
// four times: one transaction.
bool SavePeriodTimes(TRemoteApi &api, bool seasonal, bool printShowTime, const QList<TPeriodTimes> &rows);

// The import's outcome: Refusal holds the bad cells (nothing was written);
// otherwise Ok tells whether the batch was written.
struct TPeriodTimeImport {
    bool Ok = false;
    QString Refusal;
};
// Rows with name, from_time, to_time and, when seasonal, from_time_bak and
// to_time_bak (else the autumn pair is the spring pair); matched to listed
// by exact name, rows of other names are skipped.
TPeriodTimeImport ImportPeriodTimes(TRemoteApi &api, const TQMemTable &listed, const TQMemTable &rows,
                                    bool seasonal);
// Empties the four times of every stored period row; adds none.
bool ClearPeriodTimes(TRemoteApi &api);
