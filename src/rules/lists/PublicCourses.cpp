/*
 * Supplies the public-course specifics for the shared school list and course-names editor. A
 * static specification describes columns, fields, sorting and the import sheet, and the overrides
 * add the filter, the extra values on save, the import and a check before deletion. The flag
 * is_public_course ties them together: the editor and the import write it and the list selects by
 * it.
 */
#include "rules/lists/PublicCourses.h"

#include "core/data/DatasetHelpers.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "coursedata/TableRows.h"
#include "rules/lists/PublicCourseWrites.h"
#include "schooldata/lists/SchoolImports.h"
#include "schooldata/lists/SchoolListSpec.h"
#include "shell/baseforms/CheckedIds.h"
#include "shell/session/Lookups.h"

#include <QHash>
#include <QLineEdit>
#include <QSpinBox>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

const char *const kPublic = "is_public_course = 1";
} // namespace

const TSchoolListSpec &PublicCourseListSpec()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid. The
    // values are matched to the structure's members by position, so entries cannot be reordered
    // here alone.
    static const TSchoolListSpec spec{
        "公共课程",
        "course.course",
        "asselpubliccourse",
        "是否确认保存【公共课程】显示排序?",
        {{"name", "课程名称", 100},
         {"complete_name", "课程全名", 200},
         {"short_name", "课程简称", 70},
         {"sequence", "显示排序", 70}},
        "id,name,alias,complete_name,short_name,sequence,is_public_course",
        "order by sequence,id",
        false,
        false,
        {},
        "公共课程",
        "公共课程",
        {{"课程名称", "name", false, true},
         {"课程全名", "complete_name", false, false},
         {"课程简称", "short_name", false, true},
         {"排序", "sequence", true, true}},
        {"name", "short_name"},
        {"id", "sequence"},
    };
    return spec;
}

// ---- editor ---------------------------------------------------------------------

Tfrmpubliccourseinfo::Tfrmpubliccourseinfo(QWidget *parent)
    : TfrmCourseNamesInfo("公共课程信息", kPublic, parent)
{
}

// Both flags are written for new and existing courses alike, since isNew is not consulted. Saving
// an edit therefore also sets the course active, as the import does.
void Tfrmpubliccourseinfo::WriteValues(TRemoteApi &api, const QString &name, bool isNew)
{
    WriteNames(api, name);
    api.SetDataInt(QStringLiteral("is_public_course"), 1);
    api.SetDataInt(QStringLiteral("active"), 1);
}

void Tfrmpubliccourseinfo::StartValues()
{
    edtcompletename->clear();
    edtshortname->clear();
    edtsequence->setValue(NextSequence());
}

// ---- list -----------------------------------------------------------------------

Tfrmselpubliccourse::Tfrmselpubliccourse(QWidget *parent) : TfrmSchoolDataList(PublicCourseListSpec(), parent)
{
}

void Tfrmselpubliccourse::InitView()
{
    // The base sets the view up first, and the rows are loaded after that.
    TfrmSchoolDataList::InitView();
    Refresh();
}

QString Tfrmselpubliccourse::CategoryCondition() const
{
    // Starts with "and" and ends with a space because it is a fragment to be joined to other
    // conditions, not a whole one.
    return QStringLiteral("and is_public_course = 1 ");
}

TImportOutcome Tfrmselpubliccourse::WriteImport(TQMemTable &rows)
{
    return ImportPublicCourses(*DataApi, rows);
}

// The deletion is all or nothing. If courses 12 and 15 are checked and 15 is fixed in 3 slots, one
// line naming 15 is shown and neither course is deleted.
void Tfrmselpubliccourse::DoDelete()
{
    if (!HasRecords(MainData.get()))
        return;
    const QList<qint64> ids = CheckedRowIds(MainData.get());
    QHash<qint64, int> fixed;
    // A failed read must stop here, because an empty count would look like no course being fixed.
    if (!CountFixedSlots(*DataApi, ids, fixed))
        return;
    QString lines;
    const TTableRows rows(*MainData);
    const int cId = rows.Col("id"), cName = rows.Col("name");
    // Walks the list's rows rather than the ids because the names are there; the lines then follow
    // the list's order. value() gives 0 for a course without an entry.
    for (int i = 0; i < rows.Count(); ++i) {
        const qint64 id = rows.Int(i, cId);
        if (ids.contains(id) && fixed.value(id) > 0)
            lines += BulletLine(GetLangText(S("公共课程[%1]已用于%2个固排时段，请先清除"))
                                    .arg(rows.Text(i, cName))
                                    .arg(fixed.value(id)));
    }
    if (!lines.isEmpty()) {
        ShowTextWindow(lines);
        return;
    }
    TfrmSchoolDataList::DoDelete();
}
