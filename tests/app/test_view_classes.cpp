// Every view the registry knows opens a form of its own once the program's
// registrations ran: none falls back to the placeholder page.
#include "app/ProgramViews.h"
#include "shell/registry/ViewRegistry.h"

#include <QStringList>

#include <gtest/gtest.h>

TEST(ProgramViews, EveryRegisteredViewHasItsFormClass)
{
    RegisterProgramViews();
    RegisterViews();
    RegisterReportViews();
    QStringList missing;
    for (int id : RegisteredViewIds()) {
        const TUIData *view = FindViewData(id);
        if (view && !view->FormClass.isEmpty() && !HasViewClass(view->FormClass))
            missing << QStringLiteral("%1 %2 %3").arg(id).arg(view->FormClass, view->Caption);
    }
    EXPECT_GT(RegisteredViewIds().size(), 50);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}

// The forms the menu commands and the launchers open by class name.
TEST(ProgramViews, EveryClassTheCommandsAndLaunchersOpenIsRegistered)
{
    RegisterProgramViews();
    QStringList missing;
    for (const char *name : {"TfrmSetttingPlanTime",
                             "TfrmSnapshot",
                             "Tfrmbatchaddcoursehours",
                             "Tfrmbatchaddsection",
                             "Tfrmclassbreaktime",
                             "Tfrmclearclasstimetable",
                             "Tfrmcleardisableobject",
                             "Tfrmclearmutexobject",
                             "Tfrmclearteachertimetable",
                             "Tfrmcopydisableobject",
                             "Tfrmcopymutexobject",
                             "Tfrmcourseclasshours",
                             "Tfrmcourseclasshoursinfo",
                             "Tfrminitdata",
                             "Tfrmlocalsetting",
                             "Tfrmmakeclassfixed",
                             "Tfrmmakeclassfixedtimetable",
                             "Tfrmmaketeacherfixedtimetable",
                             "Tfrmsectioninfo",
                             "Tfrmsectiontimesetting",
                             "Tfrmselcheckedclass",
                             "Tfrmselcheckedclasshours",
                             "Tfrmselcheckedclassteacher",
                             "Tfrmselcheckedcourse",
                             "Tfrmselcheckedplace",
                             "Tfrmselcheckedteacher",
                             "Tfrmselcheckedteachergroup",
                             "Tfrmselclearclassfixed",
                             "Tfrmselclearteacherfixed",
                             "Tfrmselcourse",
                             "Tfrmselcourseclassmerge",
                             "Tfrmselcoursecourseweeklymutex",
                             "Tfrmselcoursecrossclassconsecutive",
                             "Tfrmselcoursehourslimit",
                             "Tfrmselcourseplace",
                             "Tfrmselcourseplaceweeklymutex",
                             "Tfrmselcourseteacher",
                             "Tfrmselcourseteachergroup",
                             "Tfrmselcourseteacherlimit",
                             "Tfrmselcourseteacherweeklymutex",
                             "Tfrmselpubliccourse",
                             "Tfrmselschoolclass",
                             "Tfrmselschooldept",
                             "Tfrmselschoolgrade",
                             "Tfrmsettingclasslockstate",
                             "Tfrmweeklyinfo",
                             "TfrmReportDesigner",
                             "Tfrmseltakeoverteacher"})
        if (!HasViewClass(QString::fromLatin1(name)))
            missing << QString::fromLatin1(name);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char(' ')).toStdString();
}
