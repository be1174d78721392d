#pragma once
// Reading the cells of a teaching-plan table: name lists joined by "&",
// whole numbers, lesson counts "a+b" and the week markers of teachers.
#include <QString>
#include <QStringList>
#include <QVariant>

// Characters a name of the plan (department, grade, class, teacher, group,
// course, place) holds at most, as the records store it.
inline constexpr int kPlanNameMaxLength = 32;

// The names of a cell: trimmed, cut at every "&", each piece trimmed, empty
// pieces dropped. An empty cell gives no names.
QStringList SplitPlanNames(const QVariant &cell);

// A number cell: empty (nothing given), a whole number >= 0, or bad.
struct TCellNumber {
    bool Empty = true;
    bool Ok = true;
    int Value = 0;
};
TCellNumber ReadWholeNumber(const QVariant &cell);

// A lesson count of the cross-tab layout: "n" lessons, or "a+b" = a single
// lessons plus b blocks of two (2b + a lessons, b blocks).
struct TLessonCount {
    bool Empty = true;
    bool Ok = true;
    int Lessons = 0;
    int Blocks = 0;
};
TLessonCount ReadLessonCount(const QVariant &cell);

// Removes the week markers "(单)"/"(双)" (also with full-width brackets) from
// a teacher piece and trims the rest; `week` is 2 for a double-week mark, 1
// for a single-week mark, 0 for none.
QString StripWeekMarker(const QString &piece, int &week);
