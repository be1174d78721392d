/*
 * Turns loaded timetables into two flat tables for the report service and sends them as one
 * master-detail print. Each object adds one master row with its names and one detail row with the
 * whole week, the two tied by the object's id. PrintTimetables builds both tables, stops when
 * there is no object, registers the cell fields with their captions and only then sends the
 * request. Field names, captions and cell texts all run period by period and weekday by weekday,
 * and must keep that common order.
 */
#include "timetable/TimetablePrint.h"

#include "core/client/PrintClient.h"
#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"

#include <QStringList>

bool BuildTimetablePrintTables(TRemoteApi &api, const TTimetablePrintOptions &options, TQMemTable &master,
                               TQMemTable &detail, QStringList *cellFields, QStringList *cellCaptions)
{
    TQMemTable weekdays, periods, objects, schoolMarks, classMarks, lessons;
    if (!LoadTimetableData(api, weekdays, periods, objects, schoolMarks, classMarks, lessons, options.Filter,
                           options.KeyField))
        return false;
    const bool isClass = options.KeyField == QLatin1String("class_id");
    const bool isTeacher = options.KeyField == QLatin1String("teacher_id");

    // Names and cells are memo fields: long names and many lessons print whole.
    master.Close();
    // The fields are defined afresh on each call, since the extra ones depend on the kind of
    // object and the number of cells on the loaded weekdays and periods.
    master.ClearFields();
    master.AddField(QStringLiteral("id"), ftInteger);
    master.AddField(QStringLiteral("name"), ftWideMemo);
    QStringList extra;
    if (isClass)
        extra = QStringList{QStringLiteral("class_complete_name"), QStringLiteral("class_room_name"),
                            QStringLiteral("class_teacher_name"), QStringLiteral("grade_name"),
                            QStringLiteral("dept_name")};
    else if (isTeacher)
        extra = QStringList{QStringLiteral("teacher_group_name")};
    for (const QString &f : extra)
        master.AddField(f, ftWideMemo);
    master.AddField(QStringLiteral("remark"), ftWideMemo);
    master.Open();

    const int W = weekdays.RecordCount();
    const int P = periods.RecordCount();
    detail.Close();
    detail.ClearFields();
    detail.AddField(QStringLiteral("order_id"), ftInteger);
    QStringList cells;
    // One field per slot: 5 weekdays and 8 periods give cell1 to cell40. Because order_id was
    // added first, cellN has field index N.
    for (int k = 1; k <= W * P; ++k) {
        cells << QStringLiteral("cell%1").arg(k);
        detail.AddField(cells.last(), ftWideMemo);
    }
    detail.Open();
    if (cellFields)
        *cellFields = cells;
    if (cellCaptions) {
        cellCaptions->clear();
        const int weekName = weekdays.FieldIndex(QStringLiteral("name"));
        const int periodName = periods.FieldIndex(QStringLiteral("name"));
        // Periods outside and weekdays inside, as in the filling loop below, so that caption k
        // belongs to cell field k.
        for (int p = 0; p < P; ++p)
            for (int w = 0; w < W; ++w)
                *cellCaptions << weekdays.RowValue(w, weekName).toString() +
                                     periods.RowValue(p, periodName).toString();
    }

    auto objectText = [&](int row, const char *field) { return TextAt(objects, row, field); };
    // The ids are read once here, because the loop over the objects needs them again for each
    // object.
    QVector<int> weekIds(W), periodIds(P);
    for (int w = 0; w < W; ++w)
        weekIds[w] = weekdays.RowValue(w, weekdays.FieldIndex(QStringLiteral("id"))).toInt();
    for (int p = 0; p < P; ++p)
        periodIds[p] = periods.RowValue(p, periods.FieldIndex(QStringLiteral("id"))).toInt();

    const TTimetableCells content(schoolMarks, classMarks, lessons, options.KeyField);
    master.DisableControls();
    detail.DisableControls();
    // Master and detail grow by one row each per object, so they stay in the same order as well as
    // sharing the id.
    for (int o = 0; o < objects.RecordCount(); ++o) {
        const int id = objectText(o, "id").toInt();
        master.Append();
        master.FieldByName(QStringLiteral("id"))->SetValue(id);
        master.FieldByName(QStringLiteral("name"))->SetAsString(objectText(o, "name"));
        if (isClass) {
            // Page titles name the class in full: "(1)班" alone is in every grade.
            const QString full = objectText(o, "complete_name");
            master.FieldByName(QStringLiteral("class_complete_name"))
                ->SetAsString(full.isEmpty() ? objectText(o, "grade_name") + objectText(o, "name") : full);
            // These four are named alike in both tables. The complete name is set apart, as its
            // source field has another name and it can fall back to grade plus name.
            for (const char *f : {"class_room_name", "class_teacher_name", "grade_name", "dept_name"})
                master.FieldByName(QString::fromLatin1(f))->SetAsString(objectText(o, f));
        } else if (isTeacher) {
            master.FieldByName(QStringLiteral("teacher_group_name"))
                ->SetAsString(objectText(o, "teacher_group_name"));
        }
        master.FieldByName(QStringLiteral("remark"))->SetAsString(QString());
        master.Post();

        detail.Append();
        detail.FieldByName(QStringLiteral("order_id"))->SetValue(id);
        for (int p = 0; p < P; ++p)
            for (int w = 0; w < W; ++w) {
                const QString text =
                    content.CellContent(id, periodIds[p], weekIds[w], options.Show, options.AllLessonsInSlot)
                        .Text;
                // With 5 weekdays, period index 1 and weekday index 2 give 5 + 2 + 1 = 8, the
                // field cell8. The 1 steps over order_id at index 0.
                detail.Field(W * p + w + 1)->SetAsString(text);
            }
        detail.Post();
    }
    master.EnableControls();
    detail.EnableControls();
    return true;
}

namespace
{
// A key other than class or teacher gets the place title.
QString kindTitle(const QString &keyField)
{
    return keyField == QLatin1String("class_id")     ? QStringLiteral("班级课程表")
           : keyField == QLatin1String("teacher_id") ? QStringLiteral("教师课程表")
                                                     : QStringLiteral("场地课程表");
}
} // namespace

// Only a print of exactly one object carries its name, for example "班级课程表-初一(1)班". An inactive or
// empty table, several objects or a blank name give the kind alone.
QString TimetablePrintTitle(const QString &keyField, const TQMemTable &master)
{
    const QString kind = kindTitle(keyField);
    if (!master.Active() || master.RecordCount() != 1)
        return kind;
    const QString name =
        TextAt(master, 0, keyField == QLatin1String("class_id") ? "class_complete_name" : "name").trimmed();
    return name.isEmpty() ? kind : kind + QLatin1Char('-') + name;
}

bool PrintTimetables(TRemoteApi &api, const TTimetablePrintOptions &options, QString *refusal)
{
    TQMemTable master, detail;
    QStringList cells, captions;
    if (!BuildTimetablePrintTables(api, options, master, detail, &cells, &captions))
        return false;
    // Nothing to print (a school without places): said, as the export says it.
    if (!master.Active() || master.RecordCount() == 0) {
        // The caller may pass no refusal. A failed query returned earlier without setting any
        // text, so false does not imply that there is a message.
        if (refusal)
            *refusal = QStringLiteral("没有可打印的%1，操作被取消").arg(kindTitle(options.KeyField));
        return false;
    }
    PrintApiInitSlaveFields();
    // Registers the fields in the order of the detail table; a cell without a caption would go by
    // its field name.
    for (int k = 0; k < cells.size(); ++k)
        PrintApiAddSlaveField(captions.value(k, cells[k]), cells[k], QStringLiteral("ftWideMemo"), 0);
    // The link fields order_id and id are named only when a template is to be chosen; otherwise
    // both are passed empty.
    const bool choose = options.ChooseTemplate;
    return PrintApiPrintMasterDetail(options.Category, TimetablePrintTitle(options.KeyField, master), &master,
                                     &detail, choose ? QStringLiteral("order_id") : QString(),
                                     choose ? QStringLiteral("id") : QString(), choose, QString(), refusal);
}
