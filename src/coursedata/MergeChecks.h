#pragma once
// What keeps a merged class (course.class.merge with its member lessons)
// from being scheduled merged. Its editor, its import and the pre-run check
// ask the same checks, so each names a fault the same way.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TRemoteApi;

// The nine weekly counts in the order of the record.
inline constexpr int MergeCountCount = 9;
const char *MergeCountField(int index);

// The periods a week the counts give: singles plus blocks times their
// length, for regular, morning and evening periods.
int MergePeriods(const int (&counts)[MergeCountCount]);

// A merged class as it is about to be written, or as it stands.
struct TMergeDraft {
    int Id = 0; // the record; 0 for a new one
    int Counts[MergeCountCount] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    bool Active = true;
    QList<int> Lessons;      // the member lessons, in line order
    QStringList LessonTexts; // "course,grade,class" of each
};

// The active merged class a lesson belongs to, by its member text.
struct TMergeOwner {
    int Id = 0;
    QString Text;
};
using TMergeOwners = QHash<int, TMergeOwner>; // lesson -> its merged class

// The lessons of the stored active merged classes; a lesson in several
// belongs to the one of the lowest id, as a run takes it.
bool ReadMergeOwners(TRemoteApi &api, TMergeOwners &owners, QString &msg);

// Where a fault is told: the caption naming the single lessons in the
// periods fault (none: not named), and the words that end each fault
// (not the one of a draft without lessons, which asks for them).
struct TMergeWording {
    QString SinglesCaption;
    QString Ending;
};

// Every fault of the draft, in this order: no lesson, one lesson, blocks
// without a length (regular, morning, evening), no period a week, and, for
// an active draft, each lesson that another merged class holds already.
QStringList MergeDraftFaults(const TMergeDraft &draft, const TMergeOwners &owners,
                             const TMergeWording &words);
