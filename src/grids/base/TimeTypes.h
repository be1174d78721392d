#pragma once
// Parts of the school day (time_type 1 morning reading … 5 evening
// self-study): their captions, the merge ranges of their lesson periods in a
// timetable-shaped grid, and the period times of the current term.
#include <QMap>
#include <QString>

class TQMemTable;

// First and last position (grid row or column) of the lesson periods of one
// period type; last is 0 while the type has one lesson period.
struct TTimeTypeMergeData {
    int First = 0;
    int Last = 0;
};
using TTimeTypeMergeMap = QMap<int, TTimeTypeMergeData>;

// 1 "早读", 2 "上午", 3 "下午", 4 "晚上", 5 "晚修"; any other value gives "".
QString GetTimeTypeCaption(int timeType);
// The timetable sheets' name for the same caption.
inline QString GetTimeTypeName(int timeType)
{
    return GetTimeTypeCaption(timeType);
}

// Walks the periods table from its first row; row i has position start + i + 1.
void BuildTimeTypeMergeRanges(TQMemTable &periods, int start, TTimeTypeMergeMap &map);
// True when the type's range spans more than one position; state 1 when the
// position lies inside it, 2 when outside.
bool GetTimeTypeMergeState(const TTimeTypeMergeMap &map, int timeType, int position, int &state);

// Start and end of the periods table's current row, by the term settings.
void GetPeriodTimes(TQMemTable &periods, QString &from, QString &to);
