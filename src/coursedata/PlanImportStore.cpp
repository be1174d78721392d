#include "coursedata/PlanImportStore.h"

#include "core/client/DBClient.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "core/util/Pinyin.h"
#include "core/util/StrUtils.h"
#include "coursedata/CourseLookups.h"
#include "coursedata/TableRows.h"

#include <array>
#include <memory>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

const char *const kPlanNumberColumns[pnCount] = {"weekly_class_hours",
                                                 "continuous_count",
                                                 "continuous_qty",
                                                 "morning_weekly_class_hours",
                                                 "morning_continuous_count",
                                                 "morning_continuous_qty",
                                                 "evening_weekly_class_hours",
                                                 "evening_continuous_count",
                                                 "evening_continuous_qty",
                                                 "sequence"};

const char *const kPlanTextColumns[4] = {"course_all_name", "teacher_all_name", "teacher_group_all_name",
                                         "place_all_name"};

bool isFloatColumn(int n)
{
    return n == pnWeekly || n == pnMorningWeekly || n == pnEveningWeekly;
}

void setNumber(TRemoteApi &api, int n, double value)
{
    const QString column = QString::fromLatin1(kPlanNumberColumns[n]);
    if (isFloatColumn(n))
        api.SetDataFloat(column, value);
    else
        api.SetDataInt(column, static_cast<int>(value));
}

void setEmpty(TRemoteApi &api, std::initializer_list<const char *> columns)
{
    for (const char *c : columns)
        api.SetDataString(QString::fromLatin1(c), QString());
}

void setZero(TRemoteApi &api, std::initializer_list<const char *> columns)
{
    for (const char *c : columns)
        api.SetDataInt(QString::fromLatin1(c), 0);
}

} // namespace

const char *PlanNumberColumn(int n)
{
    return n >= 0 && n < pnCount ? kPlanNumberColumns[n] : "";
}

// ---- entity sets ---------------------------------------------------------------

int TImportEntitySet::AddStored(const QString &key, const TImportEntity &e)
{
    ++m_storedCount;
    Rows.append(e);
    const int index = Rows.size() - 1;
    if (!m_index.contains(key))
        m_index.insert(key, index);
    return index;
}

int TImportEntitySet::AddNew(const QString &key, TImportEntity e)
{
    e.New = true;
    e.Id = 0;
    e.Sequence = m_storedCount + (++m_newCount);
    Rows.append(e);
    const int index = Rows.size() - 1;
    m_index.insert(key, index);
    return index;
}

// ---- loading --------------------------------------------------------------------

TPlanImportStore::TPlanImportStore()
    : Groups(S("course.teacher.group")), Teachers(S("course.teacher")), Departments(S("school.department")),
      Grades(S("school.grade")), Classes(S("school.class")), Courses(S("course.course")),
      Places(S("course.place"))
{
}

QString ClassCompleteName(const QString &gradeName, const QString &className)
{
    if (gradeName.isEmpty() || className.startsWith(gradeName))
        return className;
    return gradeName + className;
}

QString TPlanImportStore::ChildKey(int parent, const QString &name)
{
    return QString::number(parent) + QChar(0x1f) + name;
}

bool TPlanImportStore::Load(TRemoteApi &api, QString &msg)
{
    struct TDef {
        const char *Model, *Where, *Fields;
    };
    const TDef defs[] = {
        {"course.teacher.group", "1=1 order by id", "id,name"},
        {"course.teacher", "1=1 order by id", "id,name,teacher_group_id"},
        {"school.department", "1=1 order by id", "id,name"},
        {"school.grade", "1=1 order by id", "id,name,dept_id"},
        {"school.class", "1=1 order by id", "id,name,complete_name,grade_id,grade_name,class_teacher_id"},
        {"course.course", " 1=1 and is_public_course =0 order by id", "id,name"},
        {"course.place", "1=1 order by id", "id,name,class_max_count"},
        {"course.class.hours", "1=1 order by id",
         "id,class_id,name,course_all_name,teacher_all_name,teacher_group_all_name,place_all_name,"
         "weekly_class_hours,continuous_count,continuous_qty,morning_weekly_class_hours,"
         "morning_continuous_count,morning_continuous_qty,evening_weekly_class_hours,"
         "evening_continuous_count,evening_continuous_qty,sequence,is_multiple_weeks"},
        {"course.class.hours.line", "1=1 order by id", "id,order_id,course_id,teacher_id,place_id,week_num"},
    };
    constexpr int n = int(sizeof(defs) / sizeof(defs[0]));
    std::array<TQMemTable, n> tables;
    QList<TQMemTable *> list;
    api.ClearQuery();
    for (int i = 0; i < n; ++i) {
        api.AddQueryWhere(QString::fromUtf8(defs[i].Where));
        api.AddQueryModel(QString::fromLatin1(defs[i].Model));
        api.AddQueryFields(QString::fromLatin1(defs[i].Fields));
        list << &tables[size_t(i)];
    }
    if (!api.Query(list, msg, false))
        return false;

    auto rowsOf = [&](int i) { return TTableRows(tables[size_t(i)]); };
    auto name = [](const TTableRows &r, int row, int col) { return TrimControl(r.Text(row, col)); };

    QHash<int, int> groupIndex, deptIndex, gradeIndex;
    {
        const TTableRows r = rowsOf(0);
        const int cId = r.Col("id"), cName = r.Col("name");
        for (int i = 0; i < r.Count(); ++i) {
            TImportEntity e;
            e.Id = r.Int(i, cId);
            e.Name = name(r, i, cName);
            groupIndex.insert(e.Id, Groups.AddStored(e.Name, e));
        }
    }
    {
        const TTableRows r = rowsOf(1);
        const int cId = r.Col("id"), cName = r.Col("name"), cGroup = r.Col("teacher_group_id");
        for (int i = 0; i < r.Count(); ++i) {
            TImportEntity e;
            e.Id = r.Int(i, cId);
            e.Name = name(r, i, cName);
            e.Parent = groupIndex.value(r.Int(i, cGroup), -1);
            Teachers.AddStored(e.Name, e);
        }
    }
    {
        const TTableRows r = rowsOf(2);
        const int cId = r.Col("id"), cName = r.Col("name");
        for (int i = 0; i < r.Count(); ++i) {
            TImportEntity e;
            e.Id = r.Int(i, cId);
            e.Name = name(r, i, cName);
            deptIndex.insert(e.Id, Departments.AddStored(e.Name, e));
        }
    }
    {
        const TTableRows r = rowsOf(3);
        const int cId = r.Col("id"), cName = r.Col("name"), cDept = r.Col("dept_id");
        for (int i = 0; i < r.Count(); ++i) {
            TImportEntity e;
            e.Id = r.Int(i, cId);
            e.Name = name(r, i, cName);
            e.Parent = deptIndex.value(r.Int(i, cDept), -1);
            gradeIndex.insert(e.Id, Grades.AddStored(ChildKey(e.Parent, e.Name), e));
        }
    }
    QHash<int, int> classIndex;
    {
        const TTableRows r = rowsOf(4);
        const int cId = r.Col("id"), cName = r.Col("name"), cFull = r.Col("complete_name"),
                  cGrade = r.Col("grade_id"), cGradeName = r.Col("grade_name"),
                  cTeacher = r.Col("class_teacher_id");
        for (int i = 0; i < r.Count(); ++i) {
            TImportEntity e;
            e.Id = r.Int(i, cId);
            e.Name = name(r, i, cName);
            e.Parent = gradeIndex.value(r.Int(i, cGrade), -1);
            e.CompleteName = ::ClassFullName(r.Text(i, cFull), r.Text(i, cGradeName), r.Text(i, cName));
            e.ClassTeacherId = r.Int(i, cTeacher);
            classIndex.insert(e.Id, Classes.AddStored(ChildKey(e.Parent, e.Name), e));
        }
    }
    {
        const TTableRows r = rowsOf(5);
        const int cId = r.Col("id"), cName = r.Col("name");
        for (int i = 0; i < r.Count(); ++i) {
            TImportEntity e;
            e.Id = r.Int(i, cId);
            e.Name = name(r, i, cName);
            Courses.AddStored(e.Name, e);
        }
    }
    {
        const TTableRows r = rowsOf(6);
        const int cId = r.Col("id"), cName = r.Col("name"), cMax = r.Col("class_max_count");
        for (int i = 0; i < r.Count(); ++i) {
            TImportEntity e;
            e.Id = r.Int(i, cId);
            e.Name = name(r, i, cName);
            e.ClassMaxCount = r.Int(i, cMax);
            Places.AddStored(e.Name, e);
        }
    }
    {
        const TTableRows r = rowsOf(7);
        const int cId = r.Col("id"), cClass = r.Col("class_id"), cName = r.Col("name"),
                  cMulti = r.Col("is_multiple_weeks");
        int cText[4], cNum[pnCount];
        for (int t = 0; t < 4; ++t)
            cText[t] = r.Col(kPlanTextColumns[t]);
        for (int k = 0; k < pnCount; ++k)
            cNum[k] = r.Col(kPlanNumberColumns[k]);
        for (int i = 0; i < r.Count(); ++i) {
            m_storedPlanIds.insert(r.Int(i, cId));
            const int cls = classIndex.value(r.Int(i, cClass), -1);
            if (cls < 0)
                continue;
            TStoredPlanRow p;
            p.Id = r.Int(i, cId);
            p.Name = r.Text(i, cName);
            for (int t = 0; t < 4; ++t)
                p.Texts[t] = r.Text(i, cText[t]);
            for (int k = 0; k < pnCount; ++k)
                p.Numbers[k] = r.Float(i, cNum[k]);
            p.MultipleWeeks = r.Int(i, cMulti);
            const QString key = PlanKey(cls, TrimControl(p.Texts[0]));
            if (!m_storedPlan.contains(key))
                m_storedPlan.insert(key, p);
        }
    }
    {
        const TTableRows r = rowsOf(8);
        const int cId = r.Col("id"), cOrder = r.Col("order_id"), cCourse = r.Col("course_id"),
                  cTeacher = r.Col("teacher_id"), cPlace = r.Col("place_id"), cWeek = r.Col("week_num");
        for (int i = 0; i < r.Count(); ++i) {
            TStoredLine l;
            l.Id = r.Int(i, cId);
            l.CourseId = r.Int(i, cCourse);
            l.TeacherId = r.Int(i, cTeacher);
            l.PlaceId = r.Int(i, cPlace);
            l.Week = r.Int(i, cWeek);
            m_storedLineIds.insert(l.Id);
            m_storedLines[r.Int(i, cOrder)].append(l);
        }
    }
    return true;
}

// ---- finding and adding ---------------------------------------------------------------

int TPlanImportStore::Group(const QString &name, bool create)
{
    int i = Groups.Find(name);
    if (i < 0 && create && !name.isEmpty()) {
        TImportEntity e;
        e.Name = name;
        i = Groups.AddNew(name, e);
    }
    return i;
}

int TPlanImportStore::AddTeacher(const QString &name, int group)
{
    int i = Teachers.Find(name);
    if (i < 0 && !name.isEmpty() && group >= 0) {
        TImportEntity e;
        e.Name = name;
        e.Parent = group;
        i = Teachers.AddNew(name, e);
    }
    return i;
}

int TPlanImportStore::Department(const QString &name, bool create)
{
    int i = Departments.Find(name);
    if (i < 0 && create && !name.isEmpty()) {
        TImportEntity e;
        e.Name = name;
        i = Departments.AddNew(name, e);
    }
    return i;
}

int TPlanImportStore::Grade(int dept, const QString &name, bool create)
{
    const QString key = ChildKey(dept, name);
    int i = Grades.Find(key);
    if (i < 0 && create && dept >= 0 && !name.isEmpty()) {
        TImportEntity e;
        e.Name = name;
        e.Parent = dept;
        i = Grades.AddNew(key, e);
    }
    return i;
}

int TPlanImportStore::Class(int grade, const QString &name, const QString &gradeName, bool create)
{
    const QString key = ChildKey(grade, name);
    int i = Classes.Find(key);
    if (i < 0 && create && grade >= 0 && !name.isEmpty()) {
        TImportEntity e;
        e.Name = name;
        e.Parent = grade;
        e.CompleteName = ClassCompleteName(gradeName, name);
        i = Classes.AddNew(key, e);
    }
    return i;
}

int TPlanImportStore::Course(const QString &name, bool create)
{
    int i = Courses.Find(name);
    if (i < 0 && create && !name.isEmpty()) {
        TImportEntity e;
        e.Name = name;
        i = Courses.AddNew(name, e);
    }
    return i;
}

int TPlanImportStore::Place(const QString &name, int classMaxCount, bool create)
{
    int i = Places.Find(name);
    if (i < 0 && create && !name.isEmpty()) {
        TImportEntity e;
        e.Name = name;
        e.ClassMaxCount = classMaxCount;
        i = Places.AddNew(name, e);
    }
    return i;
}

QString TPlanImportStore::ClassFullName(int cls) const
{
    return cls >= 0 && cls < Classes.Rows.size() ? Classes.Rows[cls].CompleteName : QString();
}

QString TPlanImportStore::PlanKey(int cls, const QString &courseText) const
{
    const TImportEntity &c = Classes.Rows[cls];
    const QString owner = c.New ? QStringLiteral("n%1").arg(cls) : QStringLiteral("s%1").arg(c.Id);
    return owner + QChar(0x1f) + courseText;
}

int TPlanImportStore::PlanSourceRow(int cls, const QString &courseText) const
{
    return m_wantedPlan.value(PlanKey(cls, courseText), -1);
}

void TPlanImportStore::AddPlanRow(const TWantedPlanRow &row)
{
    m_wantedPlan.insert(PlanKey(row.Class, row.CourseText), row.SourceRow);
    PlanRows.append(row);
}

// ---- writing ----------------------------------------------------------------------------

bool TPlanImportStore::ReserveIds(TRemoteApi &api, const QString &model, int count, const QSet<int> &stored,
                                  QList<int> &ids, QString &msg)
{
    if (!DBReserveIDList(model, count, ids, msg, api.ConnectApi))
        return false;
    // An id the project already holds would turn an insert into nothing and
    // hang new lines on another record: refuse rather than write.
    for (int id : ids) {
        if (stored.contains(id)) {
            msg = QStringLiteral("新记录的编号%1与【%2】中已有的记录相同，操作被取消").arg(id).arg(model);
            return false;
        }
    }
    return true;
}

bool TPlanImportStore::ReserveIds(TRemoteApi &api, TImportEntitySet &set, QString &msg)
{
    QSet<int> stored;
    for (const TImportEntity &e : set.Rows)
        if (!e.New)
            stored.insert(e.Id);
    QList<int> ids;
    if (!ReserveIds(api, set.Model, set.NewCount(), stored, ids, msg))
        return false;
    int k = 0;
    for (TImportEntity &e : set.Rows)
        if (e.New)
            e.Id = ids.value(k++);
    return true;
}

void TPlanImportStore::WriteEntities(TRemoteApi &api, TImportCounts &counts)
{
    auto begin = [&](const TImportEntitySet &set, const TImportEntity &e) {
        api.AddGroup(set.Model);
        api.AddInsert(e.Id);
        api.SetDataString(S("name"), e.Name);
        api.SetDataInt(S("sequence"), e.Sequence);
        api.SetDataInt(S("active"), 1);
        counts.Added[set.Model] += 1;
    };
    for (const TImportEntity &e : Groups.Rows) {
        if (!e.New)
            continue;
        begin(Groups, e);
        setEmpty(api, {"alias", "short_name", "code"});
        api.SetDataString(S("pycode"), GetPinyinInitials(e.Name));
    }
    for (const TImportEntity &e : Teachers.Rows) {
        if (!e.New)
            continue;
        begin(Teachers, e);
        api.SetDataString(S("pycode"), GetPinyinInitials(e.Name));
        api.SetDataInt(S("teacher_group_id"), Groups.Rows[e.Parent].Id);
        setEmpty(api, {"short_name", "code", "alias"});
        setZero(api, {"teacher_job_id"});
    }
    for (const TImportEntity &e : Departments.Rows) {
        if (!e.New)
            continue;
        begin(Departments, e);
        setEmpty(api, {"alias"});
        api.SetDataString(S("short_name"), FirstChar(e.Name));
        api.SetDataString(S("pycode"), GetPinyinInitials(e.Name));
    }
    for (const TImportEntity &e : Grades.Rows) {
        if (!e.New)
            continue;
        begin(Grades, e);
        api.SetDataString(S("pycode"), GetPinyinInitials(e.Name));
        api.SetDataInt(S("dept_id"), Departments.Rows[e.Parent].Id);
        setEmpty(api, {"alias"});
        api.SetDataString(S("short_name"), FirstChar(e.Name));
        setZero(api, {"class_count", "weekly_class_hours", "enrol_year"});
    }
    for (const TImportEntity &e : Classes.Rows) {
        const int teacherId = e.ClassTeacher >= 0 ? Teachers.Rows[e.ClassTeacher].Id : 0;
        if (!e.New) {
            if (e.ClassTeacher >= 0 && teacherId != e.ClassTeacherId) {
                api.AddGroup(Classes.Model);
                api.AddUpdate(QStringLiteral("id=%1").arg(e.Id));
                api.SetDataInt(S("class_teacher_id"), teacherId);
                ++counts.ClassesUpdated;
            }
            continue;
        }
        begin(Classes, e);
        api.SetDataString(S("complete_name"), e.CompleteName);
        setEmpty(api, {"code", "alias"});
        api.SetDataInt(S("grade_id"), Grades.Rows[e.Parent].Id);
        setZero(api, {"class_room_id", "student_count"});
        api.SetDataInt(S("class_teacher_id"), teacherId);
    }
    for (const TImportEntity &e : Courses.Rows) {
        if (!e.New)
            continue;
        begin(Courses, e);
        setEmpty(api, {"alias", "complete_name", "code"});
        api.SetDataString(S("short_name"), FirstChar(e.Name));
        api.SetDataString(S("pycode"), GetPinyinInitials(e.Name));
        setZero(api, {"course_group_id", "class_max_count", "is_public_course"});
    }
    for (const TImportEntity &e : Places.Rows) {
        if (!e.New)
            continue;
        begin(Places, e);
        setEmpty(api, {"alias", "short_name", "code"});
        api.SetDataString(S("pycode"), GetPinyinInitials(e.Name));
        api.SetDataInt(S("class_max_count"), e.ClassMaxCount);
    }
}

bool TPlanImportStore::Write(TRemoteApi &api, TImportCounts &counts, QString &msg)
{
    msg.clear();
    for (TImportEntitySet *set : {&Groups, &Teachers, &Departments, &Grades, &Classes, &Courses, &Places})
        if (!ReserveIds(api, *set, msg))
            return false;

    // Which plan rows and lines are new, now that every record has its id.
    int newRows = 0, newLines = 0;
    for (const TWantedPlanRow &row : PlanRows) {
        const auto stored = m_storedPlan.constFind(PlanKey(row.Class, row.CourseText));
        if (stored == m_storedPlan.constEnd()) {
            ++newRows;
            newLines += row.Lines.size();
            continue;
        }
        for (int match : MatchLines(row, m_storedLines.value(stored->Id)))
            newLines += match < 0 ? 1 : 0;
    }
    QList<int> planIds, lineIds;
    if (!ReserveIds(api, S("course.class.hours"), newRows, m_storedPlanIds, planIds, msg) ||
        !ReserveIds(api, S("course.class.hours.line"), newLines, m_storedLineIds, lineIds, msg))
        return false;

    api.ResetRequest();
    WriteEntities(api, counts);
    WritePlan(api, QVector<int>(planIds.begin(), planIds.end()), QVector<int>(lineIds.begin(), lineIds.end()),
              counts);
    if (api.GetGroupCount() == 0)
        return true;
    return api.Execute(msg, true, false, false) > 0;
}

QVector<int> TPlanImportStore::MatchLines(const TWantedPlanRow &row, const QVector<TStoredLine> &lines) const
{
    QVector<int> matches(row.Lines.size(), -1);
    QVector<bool> used(lines.size(), false);
    for (int w = 0; w < row.Lines.size(); ++w) {
        const int courseId = Courses.Rows[row.Lines[w].Course].Id;
        for (int k = 0; k < lines.size(); ++k) {
            if (!used[k] && lines[k].CourseId == courseId && lines[k].Week == row.Lines[w].Week) {
                used[k] = true;
                matches[w] = k;
                break;
            }
        }
    }
    return matches;
}

void TPlanImportStore::WritePlan(TRemoteApi &api, const QVector<int> &planIds, const QVector<int> &lineIds,
                                 TImportCounts &counts)
{
    const QString planModel = S("course.class.hours"), lineModel = S("course.class.hours.line");
    int nextPlan = 0, nextLine = 0;
    auto insertLine = [&](int orderId, const TWantedLine &w) {
        api.AddGroup(lineModel);
        api.AddInsert(lineIds.value(nextLine++));
        api.SetDataInt(S("order_id"), orderId);
        api.SetDataInt(S("course_id"), Courses.Rows[w.Course].Id);
        api.SetDataInt(S("teacher_id"), Teachers.Rows[w.Teacher].Id);
        api.SetDataInt(S("place_id"), w.Place >= 0 ? Places.Rows[w.Place].Id : 0);
        api.SetDataInt(S("week_num"), w.Week);
        api.SetDataInt(S("sequence"), w.Sequence);
        api.SetDataInt(S("active"), 1);
        counts.Added[lineModel] += 1;
    };

    for (const TWantedPlanRow &row : PlanRows) {
        const QString name = ClassHoursDisplayName(ClassFullName(row.Class), row.CourseText);
        const auto stored = m_storedPlan.constFind(PlanKey(row.Class, row.CourseText));
        if (stored == m_storedPlan.constEnd()) {
            const int id = planIds.value(nextPlan++);
            api.AddGroup(planModel);
            api.AddInsert(id);
            api.SetDataInt(S("class_id"), Classes.Rows[row.Class].Id);
            api.SetDataString(S("name"), name);
            api.SetDataString(S("course_all_name"), row.CourseText);
            api.SetDataString(S("teacher_all_name"), row.TeacherText);
            api.SetDataString(S("teacher_group_all_name"), row.GroupText.value_or(QString()));
            api.SetDataString(S("place_all_name"), row.PlaceText.value_or(QString()));
            for (int n = 0; n < pnCount; ++n)
                setNumber(api, n, row.Numbers[n].value_or(row.Defaults[n]));
            setZero(api, {"is_continuous", "is_morning_evening", "is_self_study", "is_main_course",
                          "class_hours_type", "plan_type"});
            api.SetDataInt(S("is_multiple_weeks"), row.MultipleWeeks);
            api.SetDataInt(S("active"), 1);
            counts.Added[planModel] += 1;
            for (const TWantedLine &w : row.Lines)
                insertLine(id, w);
            continue;
        }

        // A stored row: only the values the workbook carries, and only when
        // they differ, so that importing the same workbook again writes nothing.
        const TStoredPlanRow &p = stored.value();
        bool opened = false;
        auto open = [&]() {
            if (!opened) {
                api.AddGroup(planModel);
                api.AddUpdate(QStringLiteral("id=%1").arg(p.Id));
                opened = true;
            }
        };
        auto text = [&](const char *column, const QString &now, const QString &wanted) {
            if (now != wanted) {
                open();
                api.SetDataString(QString::fromLatin1(column), wanted);
            }
        };
        text("name", p.Name, name);
        text("course_all_name", p.Texts[0], row.CourseText);
        text("teacher_all_name", p.Texts[1], row.TeacherText);
        if (row.GroupText)
            text("teacher_group_all_name", p.Texts[2], *row.GroupText);
        if (row.PlaceText)
            text("place_all_name", p.Texts[3], *row.PlaceText);
        for (int n = 0; n < pnCount; ++n) {
            if (row.Numbers[n] && *row.Numbers[n] != p.Numbers[n]) {
                open();
                setNumber(api, n, *row.Numbers[n]);
            }
        }
        if (p.MultipleWeeks != row.MultipleWeeks) {
            open();
            api.SetDataInt(S("is_multiple_weeks"), row.MultipleWeeks);
        }
        if (opened)
            ++counts.PlanRowsUpdated;

        const QVector<TStoredLine> lines = m_storedLines.value(p.Id);
        const QVector<int> matches = MatchLines(row, lines);
        for (int k = 0; k < row.Lines.size(); ++k) {
            const TWantedLine &w = row.Lines[k];
            if (matches[k] < 0) {
                insertLine(p.Id, w);
                continue;
            }
            const TStoredLine &l = lines[matches[k]];
            const int teacherId = Teachers.Rows[w.Teacher].Id;
            const int placeId = w.Place >= 0 ? Places.Rows[w.Place].Id : l.PlaceId;
            if (teacherId == l.TeacherId && placeId == l.PlaceId)
                continue;
            api.AddGroup(lineModel);
            api.AddUpdate(QStringLiteral("id=%1").arg(l.Id));
            if (teacherId != l.TeacherId)
                api.SetDataInt(S("teacher_id"), teacherId);
            if (placeId != l.PlaceId)
                api.SetDataInt(S("place_id"), placeId);
            ++counts.LinesUpdated;
        }
    }
}
