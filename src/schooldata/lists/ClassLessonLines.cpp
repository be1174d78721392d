/*
 * Keeps an in-memory table of lessons for editors that attach several of them to one record.
 * DefineClassLessonLines has to run first, because the other functions find the fields by name and
 * AppendClassLessonLines fills them by position. Stored rows come from QueryClassLessonLines and
 * enter the table through AppendClassLessonLines, which filters out repeats. LineClasses and
 * FillMissingClasses work as a pair: the first remembers each lesson's class, the second puts it
 * back into rows that lost it.
 */
#include "schooldata/lists/ClassLessonLines.h"

#include "core/data/DatasetHelpers.h"
#include "core/data/MemRowReaders.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "shell/datagrid/BaseDBGridEh.h"

#include <utility>

void DefineClassLessonLines(TQMemTable &lines)
{
    lines.Close();
    lines.ClearFields();
    for (const char *f : {"checked", "id", "class_hours_id", "class_id"})
        lines.AddField(QString::fromLatin1(f), ftInteger);
    for (const char *f : {"dept_name", "grade_name", "class_name", "course_name", "teacher_name"})
        lines.AddField(QString::fromLatin1(f), ftWideString, 32);
}

void SetUpClassLessonGrid(TBaseDBGridEh &helper, TDataGrid *grid, TQMemTable &lines, const QString &moduleNo)
{
    helper.SetGrid(grid);
    // The field names must match those of DefineClassLessonLines.
    for (const auto &[field, caption] :
         {std::pair{"course_name", "课程名称"}, std::pair{"teacher_name", "教师名称"},
          std::pair{"class_name", "班级名称"}, std::pair{"grade_name", "年级名称"},
          std::pair{"dept_name", "学部"}})
        helper.AddColumn(QString::fromLatin1(field), QString::fromUtf8(caption), 100, 1, false, false, false,
                         clNone, clNone, QStringLiteral("align_left"));
    helper.ModuleNo = moduleNo;
    helper.SetTitleSort(true);
    helper.AddPopupItem(QString::fromUtf8("复制当前内容"), QStringLiteral("CopyCurText"));
    helper.AddPopupItem(QString::fromUtf8("刷新"), QStringLiteral("asrefresh"));
    helper.SetDataSet(&lines);
    helper.LoadLayout(24);
    helper.SetEditMode(false);
    helper.SetCheckColumnVisible(true);
}

void AppendClassLessonLines(TQMemTable &lines, const TQMemTable &rows, const TLineAppend &how)
{
    if (!lines.Active())
        lines.Open();
    // Both sets start from the lines already in the table and grow with each row added, so repeats
    // within rows are caught as well.
    QSet<int> lessons, classes;
    for (int r = 0; r < lines.RecordCount(); ++r) {
        lessons.insert(IntAt(lines, r, "class_hours_id"));
        classes.insert(IntAt(lines, r, "class_id"));
    }
    lines.DisableControls();
    for (int r = 0; rows.Active() && r < rows.RecordCount(); ++r) {
        const int lesson = IntAt(rows, r, "class_hours_id");
        const int cls = IntAt(rows, r, "class_id");
        // Without SkipNoLesson a row with lesson 0 can enter, but only once, as 0 then counts as
        // listed.
        if ((how.SkipNoLesson && lesson <= 0) || lessons.contains(lesson))
            continue;
        // With class 5 listed through lesson 10, a row of lesson 11 for class 5 is left out,
        // unless 11 is in FormerLessons. Rows without a class (0) are exempt from this test.
        if (how.OneLessonPerClass && cls > 0 && classes.contains(cls) && !how.FormerLessons.contains(lesson))
            continue;
        lessons.insert(lesson);
        classes.insert(cls);
        // The values follow the field order of DefineClassLessonLines: four numbers, then five
        // texts. The tick and the id start at 0, so a stored line's own id is not carried over.
        lines.AppendRecord({0, 0, lesson, cls, TextAt(rows, r, "dept_name"), TextAt(rows, r, "grade_name"),
                            TextAt(rows, r, "class_name"), TextAt(rows, r, "course_name"),
                            TextAt(rows, r, "teacher_name")});
    }
    lines.First();
    lines.EnableControls();
}

bool QueryClassLessonLines(TRemoteApi &api, const QString &lineModel, const QString &orderBy, int orderId,
                           TQMemTable &rows)
{
    QString msg;
    api.ClearQuery();
    api.AddQueryWhere(QStringLiteral(" order_id =%1 order by %2").arg(orderId).arg(orderBy));
    api.AddQueryModel(lineModel);
    // The aliases give the columns the names that AppendClassLessonLines reads.
    api.AddQueryFields(
        QStringLiteral("id,class_hours_id,class_id,dept_name,grade_name,class_name") +
        QStringLiteral(",course_all_name as course_name,teacher_all_name as teacher_name,0 as checked"));
    return api.Query({&rows}, msg, true);
}

QHash<int, int> LineClasses(const TQMemTable &lines)
{
    QHash<int, int> classOf;
    // A closed table gives an empty map.
    for (int r = 0; lines.Active() && r < lines.RecordCount(); ++r)
        classOf.insert(IntAt(lines, r, "class_hours_id"), IntAt(lines, r, "class_id"));
    return classOf;
}

void FillMissingClasses(TQMemTable &rows, const QHash<int, int> &classOf)
{
    const int classCol = rows.FieldIndex(QStringLiteral("class_id"));
    const int lessonCol = rows.FieldIndex(QStringLiteral("class_hours_id"));
    if (classCol < 0 || lessonCol < 0)
        return;
    for (rows.First(); !rows.Eof(); rows.Next())
        if (rows.CurrentValue(classCol).toInt() <= 0) {
            rows.Edit();
            // A lesson that classOf does not know gets class 0, so the row still counts as having
            // no class.
            rows.Field(classCol)->SetAsInteger(classOf.value(rows.CurrentValue(lessonCol).toInt()));
            rows.Post();
        }
}

bool DeleteCheckedLines(TQMemTable &lines)
{
    if (!HasRecords(&lines))
        return false;
    const int col = lines.FieldIndex(QStringLiteral("checked"));
    lines.DisableControls();
    // Runs from the last row up, because a deletion moves the later rows down: going forward, the
    // second of two adjacent ticked rows would be skipped. RowValue counts rows from 0 and
    // SetRecNo from 1, hence r + 1.
    for (int r = lines.RecordCount() - 1; r >= 0; --r)
        if (lines.RowValue(r, col).toInt() == 1) {
            lines.SetRecNo(r + 1);
            lines.Delete();
        }
    lines.First();
    lines.EnableControls();
    // Also true when no row was ticked.
    return true;
}
