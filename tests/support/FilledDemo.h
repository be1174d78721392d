#pragma once
// The demo school in place of a fixture's project: the demo file made from
// the template, opened on slot 1 and filled as on its first start, and the
// settings read from it.
#include "core/service/DBControl.h"
#include "core/settings/Settings.h"
#include "shell/StartupProject.h"

#include <QString>
#include <gtest/gtest.h>

inline void OpenFilledDemo(TDBControl &dc)
{
    QString msg;
    const QString demo = DemoProjectPath();
    ASSERT_TRUE(CreateProjectFromTemplate(demo, msg)) << msg.toStdString();
    dc.CloseProjectDatabase(1);
    ASSERT_TRUE(dc.OpenProjectDatabase(demo, 1, msg)) << msg.toStdString();
    ASSERT_EQ(FillEmptyDemoProject(demo, msg), TDemoFill::Filled) << msg.toStdString();
    TSettings::Load();
}
