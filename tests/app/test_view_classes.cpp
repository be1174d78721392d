// Every view the registry knows opens a form of its own once the program's
// registrations ran: none falls back to the placeholder page.
#include "DialogClasses.h"
#include "app/ProgramViews.h"
#include "shell/registry/ViewRegistry.h"

#include <QList>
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
    QList<const char *> names(std::begin(kDialogClasses), std::end(kDialogClasses));
    names << "TfrmReportDesigner"
          << "Tfrmcourseclasshours"; // opened as pages
    for (const char *name : names)
        if (!HasViewClass(QString::fromLatin1(name)))
            missing << QString::fromLatin1(name);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char(' ')).toStdString();
}
