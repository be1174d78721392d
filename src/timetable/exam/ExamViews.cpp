/*
 * Makes the four exam widgets available by name: each string is the key given to
 * RegisterViewClass, and the lambda beside it creates the widget under the parent it is handed. A
 * widget comes into being only when its lambda is called.
 */
#include "timetable/exam/ExamViews.h"

#include "shell/registry/ViewRegistry.h"
#include "timetable/exam/frmCourseExam.h"
#include "timetable/exam/frmCourseExamInfo.h"
#include "timetable/exam/frmCourseExamLineInfo.h"
#include "timetable/exam/frmCourseExamType.h"

void RegisterExamViews()
{
    RegisterViewClass(QStringLiteral("Tfrmcourseexam"),
                      [](QWidget *parent) -> QWidget * { return new Tfrmcourseexam(parent); });
    RegisterViewClass(QStringLiteral("Tfrmcourseexamtype"),
                      [](QWidget *parent) -> QWidget * { return new Tfrmcourseexamtype(parent); });
    RegisterViewClass(QStringLiteral("Tfrmcourseexaminfo"),
                      [](QWidget *parent) -> QWidget * { return new Tfrmcourseexaminfo(parent); });
    RegisterViewClass(QStringLiteral("Tfrmcourseexamlineinfo"),
                      [](QWidget *parent) -> QWidget * { return new Tfrmcourseexamlineinfo(parent); });
}
