// The school-data lists on a generated school of 150 classes: the class
// list with its department > grade tree opening and painting, a tree node
// change, saving the display order of all 150 classes, and the 150-class
// workbook imported into an empty project. Best of three.
//
//   bench_schooldata
#include "controls/grid/DataGrid.h"
#include "core/AppPaths.h"
#include "core/data/MemTreeModel.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/db/TemplateProject.h"
#include "core/db/UniConnection.h"
#include "core/model/ModelTables.h"
#include "core/remote/RemoteApi.h"
#include "schooldata/lists/Classes.h"
#include "schooldata/lists/SchoolImports.h"
#include "schooldata/lists/SchoolTreePanel.h"
#include "shell/exchange/ImportExport.h"
#include "support/ScheduledSchool.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace
{
double bestOf3(const std::function<void()> &prepare, const std::function<void()> &run)
{
    double best = 1e12;
    for (int i = 0; i < 3; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer t;
        t.start();
        run();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

QModelIndex nodeOf(TSchoolTreePanel &panel, const char *field, int value)
{
    TQMemTable &t = *panel.dscategory;
    const int key = t.Lookup(QString::fromLatin1(field), {value}, QStringLiteral("id")).toInt();
    return panel.TreeModel->IndexOfKey(key);
}

int countRows(TDBControl &db, const QString &table)
{
    TSqlRows rows;
    QString msg;
    db.ProjectConnection(1)->QueryRows(QStringLiteral("select count(*) from %1").arg(table), rows, &msg);
    return rows.Rows.value(0).value(0).toInt();
}

void runClassList(TScheduledSchool &school)
{
    std::unique_ptr<Tfrmselschoolclass> list;
    const double open = bestOf3([&] { list.reset(); },
                                [&] {
                                    list.reset(CreateForm<Tfrmselschoolclass>());
                                    list->resize(1069, 649);
                                    list->show();
                                    list->grab();
                                });
    const int rows = list->MainData->RecordCount();

    TSchoolTreePanel &panel = *list->CategoryPanel;
    TSqlRows grade;
    QString msg;
    school.Db().ProjectConnection(1)->QueryRows(QStringLiteral("select min(id) from school_grade"), grade,
                                                &msg);
    const QModelIndex gradeNode = nodeOf(panel, "grade_id", grade.Rows.value(0).value(0).toInt());
    const QModelIndex root = panel.TreeModel->IndexOfKey(0);
    bool onGrade = false;
    int gradeRows = 0;
    const double node = bestOf3({}, [&] {
        onGrade = !onGrade;
        panel.DBTree->setCurrentIndex(onGrade ? gradeNode : root);
        list->MainGrid->repaint();
        if (onGrade)
            gradeRows = list->MainData->RecordCount();
    });

    panel.DBTree->setCurrentIndex(root);
    const double save = bestOf3({}, [&] { list->SaveSequence(); });
    std::printf("class list, %d classes:\n", rows);
    std::printf("  open with tree and paint %7.2f ms  (target < 200 ms)\n", open);
    std::printf("  tree node change         %7.2f ms  (target < 50 ms; %d classes in the grade)\n", node,
                gradeRows);
    std::printf("  save order of %d        %7.2f ms  (target < 200 ms)\n", rows, save);
}

void runClassImport(TScheduledSchool &school)
{
    // The written school as a workbook of the class list would carry it.
    TSqlRows rows;
    QString msg;
    school.Db().ProjectConnection(1)->QueryRows(
        QStringLiteral("select coalesce(d.name,''),coalesce(g.name,''),c.name,coalesce(t.name,''),c.sequence "
                       "from school_class c left join school_grade g on g.id=c.grade_id "
                       "left join school_department d on d.id=g.dept_id "
                       "left join course_teacher t on t.id=c.class_teacher_id order by c.id"),
        rows, &msg);
    std::unique_ptr<Tfrmselschoolclass> list(CreateForm<Tfrmselschoolclass>());
    auto descriptor = list->MakeExchange(true);
    descriptor->BuildImportTable();
    TQMemTable &table = *descriptor->DataTable;
    for (const QVariantList &r : rows.Rows) {
        table.Append();
        table.FieldByName(QStringLiteral("dept_name"))->SetValue(r.value(0));
        table.FieldByName(QStringLiteral("grade_name"))->SetValue(r.value(1));
        table.FieldByName(QStringLiteral("name"))->SetValue(r.value(2));
        table.FieldByName(QStringLiteral("class_teacher_name"))->SetValue(r.value(3));
        table.FieldByName(QStringLiteral("sequence"))->SetValue(r.value(4));
        table.Post();
    }
    list.reset();

    int round = 0;
    bool ok = true;
    TRemoteApi api;
    const double import = bestOf3(
        [&] {
            // A fresh empty project each time.
            const QString path = QDir(AppPaths::root()).filePath(QStringLiteral("empty%1.qvx").arg(++round));
            school.Db().CloseProjectDatabase(1);
            SequenceCache().Clear();
            QString m;
            ok = CreateProjectFromTemplate(path, m) && school.Db().OpenProjectDatabase(path, 1, m) && ok;
        },
        [&] { ok = ImportClasses(api, table).Ok && ok; });
    std::printf("class import into an empty project, %d rows:\n", table.RecordCount());
    std::printf(
        "  import                   %7.2f ms  (target < 500 ms; %d departments, %d grades, %d classes)%s\n",
        import, countRows(school.Db(), QStringLiteral("school_department")),
        countRows(school.Db(), QStringLiteral("school_grade")),
        countRows(school.Db(), QStringLiteral("school_class")), ok ? "" : "  FAILED");
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TScheduledSchool school;
    school.Schedule = false;
    schoolgen::TSchoolParams params;
    params.Classes = 150;
    // Eight grade names: 19 classes a grade keeps every class name distinct
    // within its grade, as a real workbook would have them.
    params.ClassesPerGrade = 19;
    QString msg;
    if (!school.Make(msg, params)) {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return 1;
    }
    std::printf("school: %d classes written in %lld ms\n",
                countRows(school.Db(), QStringLiteral("school_class")), qlonglong(school.WriteMs()));
    runClassList(school);
    runClassImport(school);
    return 0;
}
