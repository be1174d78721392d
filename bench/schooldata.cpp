// The school-data lists on a generated school of 150 classes: the class
// list with its department > grade tree opening and painting, a tree node
// change, saving the display order of all 150 classes, the teaching plan
// view, editor, copy and exports, and the 150-class workbook imported into
// an empty project. Best of three.
//
//   bench_schooldata
#include "controls/CheckComBo.h"
#include "controls/grid/DataGrid.h"
#include "core/AppPaths.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/db/TemplateProject.h"
#include "core/db/UniConnection.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/model/ModelTables.h"
#include "core/remote/RemoteApi.h"
#include "core/xls/XLShelper.h"
#include "coursedata/CourseLookups.h"
#include "grids/kinds/SectionGrid.h"
#include "schooldata/calendar/SettingPlanTime.h"
#include "schooldata/lists/ClassMergeInfo.h"
#include "schooldata/lists/ClassMerges.h"
#include "schooldata/lists/Classes.h"
#include "schooldata/lists/Courses.h"
#include "schooldata/lists/Places.h"
#include "schooldata/lists/SchoolImports.h"
#include "schooldata/lists/SchoolTreePanel.h"
#include "schooldata/lists/Teachers.h"
#include "schooldata/pickers/SelCheckedPickers.h"
#include "schooldata/plan/ClassHoursView.h"
#include "schooldata/plan/CourseClassHoursInfo.h"
#include "schooldata/plan/PlanCopy.h"
#include "schooldata/plan/PlanTreePage.h"
#include "shell/exchange/ImportExport.h"
#include "support/BestOf3.h"
#include "support/ScheduledSchool.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace
{
// Resolves a tree node in two steps: the category table gives the id of the row whose field equals
// value, and the model turns that id into an index. A lookup result that is no number becomes 0
// through toInt, and 0 is the key the callers use for the root.
QModelIndex nodeOf(TSchoolTreePanel &panel, const char *field, int value)
{
    TQMemTable &t = *panel.dscategory;
    const int key = t.Lookup(QString::fromLatin1(field), {value}, QStringLiteral("id")).toInt();
    return panel.TreeModel->IndexOfKey(key);
}

// The table name is pasted into the statement as it stands, so pass fixed names only. An empty
// result reads as 0, because value(0) on an empty list gives a default value. The connection is
// fetched on each call, so the count also works after project 1 has been closed and another
// database opened in its place.
int countRows(TDBControl &db, const QString &table)
{
    TSqlRows rows;
    QString msg;
    db.ProjectConnection(1)->QueryRows(QStringLiteral("select count(*) from %1").arg(table), rows, &msg);
    return rows.Rows.value(0).value(0).toInt();
}

// Opens the list three times and keeps the form of the last round for the node change and the
// save, so the later figures depend on the state the earlier ones leave behind.
void runClassList(TScheduledSchool &school)
{
    std::unique_ptr<Tfrmselschoolclass> list;
    // The form of the previous round is destroyed in the first lambda, which prepares a round, so
    // its teardown does not count as opening time.
    const double open = BestOf3([&] { list.reset(); },
                                [&] {
                                    list.reset(CreateForm<Tfrmselschoolclass>());
                                    list->resize(1069, 649);
                                    list->show();
                                    // show() only schedules painting. grab() renders the whole
                                    // form at once, which brings the first paint into the measured
                                    // time.
                                    list->grab();
                                });
    const int rows = list->MainData->RecordCount();

    TSchoolTreePanel &panel = *list->CategoryPanel;
    TSqlRows grade;
    QString msg;
    // One existing grade is enough here, and the lowest id gives the same one on each run over the
    // same data.
    school.Db().ProjectConnection(1)->QueryRows(QStringLiteral("select min(id) from school_grade"), grade,
                                                &msg);
    const QModelIndex gradeNode = nodeOf(panel, "grade_id", grade.Rows.value(0).value(0).toInt());
    const QModelIndex root = panel.TreeModel->IndexOfKey(0);
    // Flipped at the start of each round, so three rounds go grade, root, grade. Selecting the
    // node that is already current would raise no change and measure nothing.
    bool onGrade = false;
    int gradeRows = 0;
    const double node = BestOf3({}, [&] {
        onGrade = !onGrade;
        panel.DBTree->setCurrentIndex(onGrade ? gradeNode : root);
        // repaint() paints immediately, where update() would leave the work to the event loop
        // after the clock has stopped.
        list->MainGrid->repaint();
        if (onGrade)
            gradeRows = list->MainData->RecordCount();
    });

    // The last node round leaves the grade selected. Without going back to the root, SaveSequence
    // would run on the rows of one grade instead of the whole list.
    panel.DBTree->setCurrentIndex(root);
    const double save = BestOf3({}, [&] { list->SaveSequence(); });
    std::printf("class list, %d classes:\n", rows);
    std::printf("  open with tree and paint %7.2f ms  (target < 200 ms)\n", open);
    std::printf("  tree node change         %7.2f ms  (target < 50 ms; %d classes in the grade)\n", node,
                gradeRows);
    std::printf("  save order of %d        %7.2f ms  (target < 200 ms)\n", rows, save);
}

// The teacher list with its group tree, then filtered to the class teachers
// of three grades.
void runTeacherList(TScheduledSchool &school)
{
    // The generated school has no class teachers: one of its teachers heads
    // each class.
    QString msg;
    // Takes the lowest teacher id found on the lines of each class's lessons, or 0 for a class
    // without any. The change stays in the project, so the class teacher names that runClassImport
    // reads later come from here too.
    school.Db().ProjectConnection(1)->ExecScript(
        QStringLiteral("update school_class set class_teacher_id=coalesce((select min(l.teacher_id) "
                       "from course_class_hours h join course_class_hours_line l on l.order_id=h.id "
                       "where h.class_id=school_class.id),0);"),
        &msg);
    std::unique_ptr<Tfrmselcourseteacher> list;
    const double open = BestOf3([&] { list.reset(); },
                                [&] {
                                    list.reset(CreateForm<Tfrmselcourseteacher>());
                                    list->resize(1069, 649);
                                    list->show();
                                    list->grab();
                                });
    // Counted before any filter is set. The grade ticks below start at item 1, leave item 0 alone,
    // and stop early when the box holds fewer items.
    const int rows = list->MainData->RecordCount();
    // Three grades and the class teachers alone.
    for (int i = 1; i <= 3 && i < list->cbbGrade->Items().size(); ++i)
        list->cbbGrade->SetChecked(i, true);
    // Going back to rbAll before each round matters: checking a radio button that is already
    // checked emits no signal, so the second and third rounds would filter nothing.
    const double filtered = BestOf3([&] { list->rbAll->setChecked(true); },
                                    [&] {
                                        list->rbClassTeacher->setChecked(true);
                                        list->MainGrid->repaint();
                                    });
    std::printf("teacher list, %d teachers:\n", rows);
    std::printf("  open with tree and paint %7.2f ms  (target < 200 ms)\n", open);
    // The count is read after the last round, when the class teacher filter is still on, so it is
    // the size of the filtered list.
    std::printf("  three grades, class teachers only %7.2f ms  (target < 150 ms; %d teachers)\n", filtered,
                list->MainData->RecordCount());
}

// The class-course picker: opened with its tree, 50 caller rows ticked
// and painted; then "全部" ticked and the chosen list rebuilt.
void runClassHoursPicker(TScheduledSchool &school)
{
    // Builds the picker from a caller's table as a form would hand it over, then reuses the last
    // picker for the tick-all measure.
    TSqlRows ids;
    QString msg;
    school.Db().ProjectConnection(1)->QueryRows(
        QStringLiteral("select id from course_class_hours order by id limit 50"), ids, &msg);
    TQMemTable caller;
    // AppendRecord below fills the fields by position, so these two must stay in this order: 0
    // goes to id and the lesson id to class_hours_id.
    caller.AddField(QStringLiteral("id"), ftInteger);
    caller.AddField(QStringLiteral("class_hours_id"), ftInteger);
    caller.Open();
    for (const QVariantList &r : ids.Rows)
        caller.AppendRecord({0, r.value(0)});
    std::unique_ptr<Tfrmselcheckedclasshours> picker;
    const double open = BestOf3([&] { picker.reset(); },
                                [&] {
                                    picker.reset(CreateForm<Tfrmselcheckedclasshours>());
                                    // The tree is loaded before CheckFromRows, so the caller's
                                    // rows have nodes to be ticked on.
                                    picker->LoadTree();
                                    picker->SetOneLessonPerClass(false);
                                    picker->CheckFromRows(caller);
                                    picker->resize(820, 560);
                                    picker->show();
                                    picker->grab();
                                });
    // Must be read here, since the tick-all rounds below rebuild the same dsmain with many more
    // rows.
    const int ticked = picker->dsmain->RecordCount();
    // The reference belongs to the last picker. It stays valid because the picker is not replaced
    // again in this method.
    TMemTreeModel &model = *picker->TreeModel();
    const QModelIndex root = model.IndexOfKey(0);
    // Clearing the ticks before each round makes each one start from an empty tree. Otherwise the
    // second round would tick a root that is already ticked.
    const double all = BestOf3([&] { model.SetTickedKeys({}); },
                               [&] {
                                   // Ticks through setData with the check state role, the way a
                                   // view's check box does, and then rebuilds the chosen list
                                   // explicitly within the same measured step.
                                   model.setData(root, Qt::Checked, Qt::CheckStateRole);
                                   picker->RebuildSelection();
                               });
    std::printf("class-course picker, %d tree rows:\n", picker->dscategory->RecordCount());
    std::printf("  open and pre-tick %d rows %7.2f ms  (target < 300 ms)\n", ticked, open);
    std::printf("  tick all and rebuild     %7.2f ms  (target < 100 ms; %d lessons listed)\n", all,
                picker->dsmain->RecordCount());
}

// A list without a tree opening and painting; rows gets its row count.
template <class T> double openPlainList(int &rows)
{
    // T can be any form that CreateForm can build and that has a MainData table. The pointer lives
    // outside the lambdas so that the last form is still there for the row count.
    std::unique_ptr<T> list;
    const double ms = BestOf3([&] { list.reset(); },
                              [&] {
                                  list.reset(CreateForm<T>());
                                  list->resize(900, 560);
                                  list->show();
                                  list->grab();
                              });
    rows = list->MainData->RecordCount();
    return ms;
}

// Both counts are filled through the reference argument of openPlainList, so the calls have to
// come before the printing.
void runCourseAndPlaceLists()
{
    int courses = 0, places = 0;
    const double course = openPlainList<Tfrmselcourse>(courses);
    const double place = openPlainList<Tfrmselcourseplace>(places);
    std::printf("course and place lists:\n");
    std::printf("  course list, %d courses   %7.2f ms  (target < 100 ms)\n", courses, course);
    std::printf("  place list, %d places     %7.2f ms  (target < 100 ms)\n", places, place);
}

// Writes its own merged classes straight into the project, measures the list and the editor on
// them, and deletes them at the end so that the later measures do not see them.
void runClassMerges(TScheduledSchool &school)
{
    // 200 merged classes of two lessons each, one of them with ten.
    TUniConnection &con = *school.Db().ProjectConnection(1);
    TSqlRows plan;
    QString msg;
    // 400 plan rows are just enough to give 200 merges two rows each without reuse.
    con.QueryRows(QStringLiteral("select id from course_class_hours order by id limit 400"), plan, &msg);
    QStringList sql;
    for (int m = 0; m < 200; ++m) {
        // The ids run from 90001 to 90200. The editor step below opens 90001 and the cleanup
        // deletes everything above 90000, so all three places have to change together.
        const int id = 90001 + m;
        sql << QStringLiteral(
                   "insert into course_class_merge(id,name,merge_class_line,single_qty,sequence,active) "
                   "values(%1,'语文,语文','语文,七年级,1班|语文,七年级,2班',2,%2,1);")
                   .arg(id)
                   .arg(m);
        // The line index is m * 2 + l modulo the number of plan rows. Merge 0 takes rows 0 to 9,
        // merge 1 rows 2 and 3, merge 199 rows 398 and 399; a shorter plan wraps around. qMax
        // keeps the modulo from dividing by zero when there is no plan, and the missing row then
        // reads as 0.
        const int lines = m == 0 ? 10 : 2;
        for (int l = 0; l < lines; ++l)
            sql << QStringLiteral(
                       "insert into course_class_merge_line(order_id,class_hours_id) values(%1,%2);")
                       .arg(id)
                       .arg(plan.Rows.value((m * 2 + l) % qMax(1, int(plan.Rows.size()))).value(0).toInt());
    }
    // All inserts go over as one script, in the order they were built: each merge before its own
    // lines.
    con.ExecScript(sql.join(QLatin1Char('\n')), &msg);

    std::unique_ptr<Tfrmselcourseclassmerge> list;
    const double open = BestOf3([&] { list.reset(); },
                                [&] {
                                    list.reset(CreateForm<Tfrmselcourseclassmerge>());
                                    list->resize(1069, 649);
                                    list->show();
                                    list->grab();
                                });
    const int rows = list->MainData->RecordCount();
    // The editor loads its values from the current row of this table. Merge 90001 was written with
    // sequence 0, the lowest of the 200.
    list->MainData->First();
    std::unique_ptr<Tfrmcourseclassmergeinfo> editor;
    const double edit = BestOf3([&] { editor.reset(); },
                                [&] {
                                    editor.reset(CreateForm<Tfrmcourseclassmergeinfo>());
                                    // Passing false goes with the id of an existing record. The
                                    // mode and the id are set before the values are loaded, and
                                    // the form is shown last, so the paint covers a filled editor.
                                    editor->EditContext->SetEditMode(false);
                                    editor->EditContext->CurrentId = 90001;
                                    editor->EditContext->LoadValuesFromDataset(list->MainData.get(), false);
                                    editor->show();
                                    editor->grab();
                                });
    std::printf("merged classes:\n");
    std::printf("  list of %d, open and paint %7.2f ms  (target < 100 ms)\n", rows, open);
    std::printf("  editor with %d lines      %7.2f ms  (target < 100 ms)\n", editor->dsmain->RecordCount(),
                edit);
    // The lines go first and the merges after them, so no line is left pointing at a deleted
    // merge.
    con.ExecScript(QStringLiteral("delete from course_class_merge_line where order_id>90000;"
                                  "delete from course_class_merge where id>90000;"),
                   &msg);
}

// The school settings dialog: opening with its day plan grid, a period
// count change rebuilding grid and summary, and OK saving all.
void runSchoolSettings()
{
    // One dialog serves the open and count measures; the OK measure replaces it each round,
    // because a click on OK ends a dialog.
    std::unique_ptr<TfrmSetttingPlanTime> dialog;
    const double open = BestOf3([&] { dialog.reset(); },
                                [&] {
                                    dialog.reset(CreateForm<TfrmSetttingPlanTime>());
                                    dialog->show();
                                    dialog->grab();
                                });
    // The value alternates between 5 and 4 because a spin box emits no change when it is given the
    // value it already holds.
    bool more = false;
    const double count = BestOf3({}, [&] {
        more = !more;
        dialog->edtMorningSessionCount->setValue(more ? 5 : 4);
        dialog->SectionGrid->repaint();
    });
    const double ok = BestOf3(
        [&] {
            // Building, showing and filling the dialog happen in the preparing lambda, so the
            // measured part is the click alone.
            dialog.reset(CreateForm<TfrmSetttingPlanTime>());
            dialog->show();
            dialog->edtschoolname->setText(QStringLiteral("school"));
            dialog->edtschoolshortname->setText(QStringLiteral("s"));
        },
        [&] { dialog->btnok->click(); });
    std::printf("school settings dialog:\n");
    std::printf("  open with grid and paint %7.2f ms  (target < 300 ms)\n", open);
    std::printf("  count change, rebuild    %7.2f ms  (target < 100 ms)\n", count);
    std::printf("  OK, save all             %7.2f ms  (target < 200 ms)%s\n", ok,
                dialog->result() == QDialog::Accepted ? "" : "  FAILED");
}

// Reads the generated classes back into an import table and then replaces project 1 with empty
// projects. The generated school is no longer open afterwards, so nothing that needs it can run
// after this.
void runClassImport(TScheduledSchool &school)
{
    // The written school as a workbook of the class list would carry it.
    TSqlRows rows;
    QString msg;
    // The left joins keep classes that lack a grade, department or teacher, and coalesce turns
    // those names into empty text. The five columns are picked up by position in the loop below.
    school.Db().ProjectConnection(1)->QueryRows(
        QStringLiteral("select coalesce(d.name,''),coalesce(g.name,''),c.name,coalesce(t.name,''),c.sequence "
                       "from school_class c left join school_grade g on g.id=c.grade_id "
                       "left join school_department d on d.id=g.dept_id "
                       "left join course_teacher t on t.id=c.class_teacher_id order by c.id"),
        rows, &msg);
    std::unique_ptr<Tfrmselschoolclass> list(CreateForm<Tfrmselschoolclass>());
    // The form is needed only to supply the exchange descriptor, whose import table has to be
    // built before DataTable is used.
    auto descriptor = list->MakeExchange(true);
    descriptor->BuildImportTable();
    TQMemTable &table = *descriptor->DataTable;
    for (const QVariantList &r : rows.Rows) {
        table.Append();
        // Values are set by field name, so the order of the columns in the import table does not
        // matter.
        table.FieldByName(QStringLiteral("dept_name"))->SetValue(r.value(0));
        table.FieldByName(QStringLiteral("grade_name"))->SetValue(r.value(1));
        table.FieldByName(QStringLiteral("name"))->SetValue(r.value(2));
        table.FieldByName(QStringLiteral("class_teacher_name"))->SetValue(r.value(3));
        table.FieldByName(QStringLiteral("sequence"))->SetValue(r.value(4));
        table.Post();
    }
    // The form goes away before the project it was opened on is closed below. The rows stay
    // available, since the table belongs to the descriptor, which lives to the end of the method.
    list.reset();

    // Raised before use, so the rounds write empty1.qvx, empty2.qvx and empty3.qvx and no round
    // meets the classes of an earlier one.
    int round = 0;
    bool ok = true;
    TRemoteApi api;
    const double import = BestOf3(
        [&] {
            // A fresh empty project each time.
            const QString path = QDir(AppPaths::root()).filePath(QStringLiteral("empty%1.qvx").arg(++round));
            // The old project is closed and the process-wide sequence cache emptied before the
            // next one opens, so that nothing cached for the old database is carried into the new.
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

// The teaching plan: the view opening with both trees, a class-tree node
// change, the name rebuild with nothing to change, the editor's save, one
// class's plan copied to 100 classes, and the two workbook exports.
void runTeachingPlan(TScheduledSchool &school)
{
    // This reference is used throughout the method, which is sound only while project 1 stays
    // open.
    TUniConnection &con = *school.Db().ProjectConnection(1);
    QString msg;
    std::unique_ptr<Tfrmcourseclasshours> view;
    const double open = BestOf3([&] { view.reset(); },
                                [&] {
                                    view.reset(CreateForm<Tfrmcourseclasshours>());
                                    view->resize(1200, 650);
                                    view->show();
                                    view->grab();
                                });
    const int rows = view->dsmain->RecordCount();

    TPlanTreePage &page = *view->tsgroup;
    TSqlRows first;
    con.QueryRows(QStringLiteral("select min(id) from school_class"), first, &msg);
    const int firstClass = first.Rows.value(0).value(0).toInt();
    // KeyOf turns the class id into a tree key. The grade node is then reached through the class
    // node's parent, by the key the model hands out under KeyRole.
    const QModelIndex classNode = page.TreeModel->IndexOfKey(page.KeyOf("class_id", firstClass));
    const QModelIndex gradeNode = page.TreeModel->IndexOfKey(classNode.parent().data(TMemTreeModel::KeyRole));
    // Three rounds go class, grade, class, so each round is a real change of node and classRows is
    // taken from the class node.
    bool onClass = false;
    int classRows = 0;
    const double node = BestOf3({}, [&] {
        onClass = !onClass;
        page.Tree->setCurrentIndex(onClass ? classNode : gradeNode);
        view->dbgrdhMain->repaint();
        if (onClass)
            classRows = view->dsmain->RecordCount();
    });

    TRemoteApi api;
    // Starts at -1, which no row count can be, and holds the result of the last rebuild.
    int written = -1;
    const double rebuild = BestOf3({}, [&] { written = RebuildClassHoursNames(api); });

    // The course most lessons name, renamed in its editor: the save rewrites
    // the plan rows that name it in the same transaction.
    TSqlRows used;
    // Ranks courses by the number of different plan rows, not lines, so a course with three lines
    // in one plan row counts once. Ties go to the lowest id.
    con.QueryRows(QStringLiteral("select course_id from course_class_hours_line group by course_id "
                                 "order by count(distinct order_id) desc, course_id limit 1"),
                  used, &msg);
    const int course = used.Rows.value(0).value(0).toInt();
    TQMemTable courseRow;
    // The query state sits in the api object, which the name rebuild above also used, so it is
    // cleared before the conditions for this query are added.
    api.ClearQuery();
    api.AddQueryWhere(QStringLiteral("id=%1").arg(course));
    api.AddQueryModel(QStringLiteral("course.course"));
    api.AddQueryFields(QStringLiteral("id,name,complete_name,short_name,sequence"));
    api.Query({&courseRow}, msg, false);
    std::unique_ptr<Tfrmcourseinfo> courseEditor;
    // Gives each round a new name, 课程1 to 课程3, so that each save really has plan rows to rewrite.
    int renames = 0;
    bool renamed = true;
    const double rename = BestOf3(
        [&] {
            courseEditor.reset(CreateForm<Tfrmcourseinfo>());
            courseEditor->EditContext->SetEditMode(false);
            courseEditor->EditContext->CurrentId = course;
            courseEditor->EditContext->LoadValuesFromDataset(&courseRow, false);
            courseEditor->show();
            courseEditor->edtname->setText(QStringLiteral("课程%1").arg(++renames));
        },
        [&] {
            courseEditor->btnokClick();
            // Each round has to end in Accepted; one refused save leaves renamed false.
            renamed = renamed && courseEditor->result() == QDialog::Accepted;
        });
    courseEditor.reset();
    TSqlRows named;
    // Counts the plan rows that use the course and, among them, those whose stored name contains
    // the last new name. With 40 such rows both figures must be 40. The check below also asks for
    // more than zero, since 0 = 0 would pass without proving anything.
    con.QueryRows(
        QStringLiteral("select count(*),sum(instr(course_all_name,'课程%1')>0) from course_class_hours "
                       "where id in (select order_id from course_class_hours_line where course_id=%2)")
            .arg(renames)
            .arg(course),
        named, &msg);
    const int namingRows = named.Rows.value(0).value(0).toInt();
    renamed = renamed && namingRows > 0 && named.Rows.value(0).value(1).toInt() == namingRows;

    // The editor on the first class's first plan row, saved unchanged.
    page.Tree->setCurrentIndex(classNode);
    view->dsmain->First();
    std::unique_ptr<Tfrmcourseclasshoursinfo> editor;
    // Kept apart from the table because the id is needed again after the saves, to read the stored
    // row back.
    const int edited = view->dsmain->FieldByName(QStringLiteral("id"))->AsInteger();
    // Raised before each save, so the rounds store 501, 502 and 503 and the database must hold the
    // last of them. The other values are saved as loaded.
    int sequence = 500;
    const double save = BestOf3(
        [&] {
            editor.reset(CreateForm<Tfrmcourseclasshoursinfo>());
            editor->EditContext->SetEditMode(false);
            editor->EditContext->CurrentId = edited;
            editor->EditContext->LoadValuesFromDataset(view->dsmain.get(), false);
            editor->show();
            editor->edtsequence->setValue(++sequence);
        },
        [&] { editor->btnokClick(); });
    TSqlRows stored;
    con.QueryRows(QStringLiteral("select sequence from course_class_hours where id=%1").arg(edited), stored,
                  &msg);
    // Accepted alone is not enough: the sequence is read back from the database to show that the
    // save reached it.
    const bool saved =
        editor->result() == QDialog::Accepted && stored.Rows.value(0).value(0).toInt() == sequence;
    editor.reset();

    // The class with the most plan rows to the next 100 classes.
    TSqlRows source;
    con.QueryRows(QStringLiteral("select class_id,count(*) n from course_class_hours group by class_id "
                                 "order by n desc, class_id limit 1"),
                  source, &msg);
    // In the loop below n counts the class's rows and k numbers the new ones. With 12 rows it adds
    // 900001 and 900002. Line ids are the row id times ten plus a running number, so 900001 gets
    // 9000011 onwards and has room for ten lines before meeting those of 900002. The high ids also
    // keep the class's original first row the lowest, so each copy is taken from it.
    const int sourceClass = source.Rows.value(0).value(0).toInt();
    // Topped up to 14 rows with copies of its first row under other texts
    // (ids far above those the project hands out, lines too).
    for (int n = source.Rows.value(0).value(1).toInt(), k = 1; n < 14; ++n, ++k)
        con.ExecScript(
            QStringLiteral("insert into course_class_hours(id,class_id,name,course_all_name,teacher_all_name,"
                           "teacher_group_all_name,place_all_name,weekly_class_hours,sequence,active) "
                           "select %1,class_id,name||'%2',course_all_name||'%2',teacher_all_name,"
                           "teacher_group_all_name,place_all_name,1,sequence+%2,1 from course_class_hours "
                           "where class_id=%3 order by id limit 1;"
                           "insert into course_class_hours_line(id,order_id,course_id,teacher_id,place_id,"
                           "week_num,sequence,active) select %1*10+row_number() over (order by id),%1,"
                           "course_id,teacher_id,place_id,week_num,0,1 from course_class_hours_line "
                           "where order_id=(select min(id) from course_class_hours where class_id=%3);")
                .arg(900000 + k)
                .arg(k)
                .arg(sourceClass),
            &msg);
    // Counted again after the topping up, so the printed figure is the number of rows really there
    // to copy.
    TSqlRows topped;
    con.QueryRows(
        QStringLiteral("select count(*) from course_class_hours where class_id=%1").arg(sourceClass), topped,
        &msg);
    const int sourceRows = topped.Rows.value(0).value(0).toInt();
    TSqlRows targets;
    con.QueryRows(
        QStringLiteral("select id from school_class where id<>%1 order by id limit 100").arg(sourceClass),
        targets, &msg);
    // May hold fewer than 100 classes, which is why its size is printed instead of a fixed number.
    QList<int> targetIds;
    for (const QVariantList &r : targets.Rows)
        targetIds << r.value(0).toInt();
    TPlanCopyOptions options;
    options.Teachers = options.Places = options.Weekly = options.MorningWeekly = options.EveningWeekly = true;
    options.ContinuousCount = options.ContinuousQty = true;
    // Taken right before the copy, after the topping up, so that after - before counts only the
    // rows the copy added.
    const int before = countRows(school.Db(), QStringLiteral("course_class_hours"));
    QElapsedTimer t;
    // Timed once by hand instead of through BestOf3: only the first run starts from targets
    // without the copied rows. The repeats are measured separately below.
    t.start();
    const TPlanCopyOutcome copied = CopyClassPlan(api, sourceClass, targetIds, options, false);
    const double copy = t.nsecsElapsed() / 1e6;
    const int after = countRows(school.Db(), QStringLiteral("course_class_hours"));
    // On failure the message and the refusals, joined by spaces, are appended to the result line;
    // on success the text is empty.
    const QString copyFailure =
        copied.Ok ? QString()
                  : QStringLiteral("  FAILED ") + copied.Message + copied.Refusals.join(QLatin1Char(' '));
    bool again = true;
    // The copy is called before && so that each round does its work even after a failed one.
    const double copyAgain =
        BestOf3({}, [&] { again = CopyClassPlan(api, sourceClass, targetIds, options, false).Ok && again; });

    // Both workbooks into a fixed file.
    view->Workbook->FixedFileMode = true;
    // Both exports, in all their rounds, write to this one path.
    view->Workbook->FixedFileName = QDir(AppPaths::root()).filePath(QStringLiteral("plan.xlsx"));
    bool listOk = true, crossOk = true;
    const double list = BestOf3({}, [&] { listOk = view->ExportPlan(true) && listOk; });
    const double cross = BestOf3({}, [&] { crossOk = view->ExportPlan(false) && crossOk; });

    // The row count was taken when the view opened, before the topping up and the copies.
    std::printf("teaching plan, %d plan rows:\n", rows);
    std::printf("  open with both trees     %7.2f ms  (target < 300 ms)\n", open);
    std::printf("  tree node change         %7.2f ms  (target < 100 ms; %d rows in the class)\n", node,
                classRows);
    std::printf("  name rebuild, unchanged  %7.2f ms  (target < 100 ms; %d rows written)\n", rebuild,
                written);
    std::printf("  editor save              %7.2f ms  (target < 50 ms)%s\n", save, saved ? "" : "  FAILED");
    std::printf("  course rename            %7.2f ms  (target < 300 ms; %d plan rows renamed)%s\n", rename,
                namingRows, renamed ? "" : "  FAILED");
    std::printf("  copy %d rows to %d classes %6.2f ms  (target < 1 s; %d rows added)%s\n", sourceRows,
                int(targetIds.size()), copy, after - before, qPrintable(copyFailure));
    std::printf("  the same copy again      %7.2f ms  (%d rows now)%s\n", copyAgain,
                countRows(school.Db(), QStringLiteral("course_class_hours")), again ? "" : "  FAILED");
    std::printf("  list export              %7.2f ms  (target < 1 s)%s\n", list, listOk ? "" : "  FAILED");
    std::printf("  cross-tab export         %7.2f ms  (target < 1 s)%s\n", cross, crossOk ? "" : "  FAILED");
}
} // namespace

int main(int argc, char **argv)
{
    // Has to be set before QApplication is constructed, since that is when Qt picks its platform
    // plugin. It lets the forms be painted without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Declared after the application, so it is destroyed before it, with Qt still alive.
    TScheduledSchool school;
    school.Schedule = false;
    schoolgen::TSchoolParams params;
    // At 19 classes a grade, 150 classes fill seven grades (133) and leave 17 for an eighth.
    params.Classes = 150;
    // Eight grade names: 19 classes a grade keeps every class name distinct
    // within its grade, as a real workbook would have them.
    params.ClassesPerGrade = 19;
    QString msg;
    if (!school.Make(msg, params)) {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return 1;
    }
    // The cast makes the argument match %lld whatever integer type WriteMs() returns.
    std::printf("school: %d classes written in %lld ms\n",
                countRows(school.Db(), QStringLiteral("school_class")), qlonglong(school.WriteMs()));
    // The order matters: all steps share one project. runTeacherList assigns the class teachers
    // that the import later reads, runTeachingPlan adds and renames plan rows, and runClassImport
    // closes the generated school and so comes last.
    runClassList(school);
    runTeacherList(school);
    runClassHoursPicker(school);
    runCourseAndPlaceLists();
    runClassMerges(school);
    runSchoolSettings();
    runTeachingPlan(school);
    runClassImport(school);
    return 0;
}
