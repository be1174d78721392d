#pragma once
// A folder of its own as the program's root, its notices kept quiet, and a
// project 课表.qvx made there from the template: where the safety tests
// open, write and damage a project.
#include "core/AppPaths.h"
#include "core/db/DbNotice.h"
#include "core/db/TemplateProject.h"
#include "support/test_env.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class NewProjectFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppPaths::setRoot(dir.path());
        DbNotice::SetHandler([](const QString &) {});
        project = dir.filePath(QStringLiteral("课表.qvx"));
        QString msg;
        ASSERT_TRUE(CreateProjectFromTemplate(project, msg)) << msg.toStdString();
    }
    void TearDown() override
    {
        DbNotice::SetHandler({});
        AppPaths::setRoot(TestEnv::root());
    }

    QTemporaryDir dir;
    QString project;
};
