#pragma once
// A fresh project file written from the template in a temporary folder,
// opened the way every project file is opened.
#include "core/db/TemplateProject.h"
#include "core/db/UniConnection.h"
#include "core/service/DBControl.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

inline std::unique_ptr<TUniConnection> OpenProjectFile(const QString &path, QString &msg)
{
    auto con = std::make_unique<TUniConnection>(QStringLiteral("asTemplateTest"));
    TDBControl::ConfigureProjectConnection(*con, path);
    con->SetCreateMissing(false);
    if (!con->Connect(&msg))
        return nullptr;
    return con;
}

class NewProjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("新课表.qvx"));
        QString msg;
        ASSERT_TRUE(CreateProjectFromTemplate(m_path, msg)) << msg.toStdString();
        m_con = OpenProjectFile(m_path, msg);
        ASSERT_TRUE(m_con) << msg.toStdString();
    }

    // Rows of a query; fails the test on an SQL error.
    TSqlRows rows(const QString &sql)
    {
        TSqlRows r;
        QString msg;
        EXPECT_TRUE(m_con->QueryRows(sql, r, &msg)) << msg.toStdString();
        return r;
    }
    QVariant value(const QString &sql)
    {
        const TSqlRows r = rows(sql);
        return r.Rows.isEmpty() ? QVariant() : r.Rows.first().value(0);
    }

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<TUniConnection> m_con;
};
