// The program's long-lived objects over the demo project (or another), logged in and its
// main window shown, in a data folder of their own; torn down in reverse.
#pragma once

#include "app/ProgramSetup.h"
#include "core/AppPaths.h"
#include "core/lang/LangText.h"
#include "core/model/ModelTables.h"
#include "core/notice/Messages.h"
#include "core/service/DBControl.h"
#include "core/ui/TaskDialog.h"
#include "reports/ReportService.h"
#include "shell/StartupProject.h"
#include "shell/frmMain.h"
#include "shell/session/LoginDialog.h"
#include "shell/session/ProjectFiles.h"
#include "support/NotedMessages.h"
#include "support/test_env.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

class DemoProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        AppPaths::setRoot(home.path());
        SequenceCache().Clear();
        TranslateLCLStrings(QStringLiteral("zh_CN"));
        dbControl = std::make_unique<TDBControl>();
        InstallProgramServices(*dbControl);
        reportService = std::make_unique<TReportService>();
        main = std::make_unique<TfrmMain>();
        QString msg;
        const QString demo = projectFile(msg);
        ASSERT_FALSE(demo.isEmpty()) << msg.toStdString();
        whenModal<Tfrmlogin>([](Tfrmlogin *d) { QTest::mouseClick(d->btnok, Qt::LeftButton); });
        ASSERT_TRUE(LoginAtStartup(*main, demo));
        main->ShowAtStart();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        QApplication::processEvents();
    }
    void TearDown() override
    {
        SetMessageWindows({});
        watchers.clear();
        main.reset();
        reportService.reset();
        CloseProject();
        dbControl.reset();
        SetCurrentProjectFile(QString());
        AppPaths::setRoot(TestEnv::root());
    }
    // The project the program logs into: the demo unless a test names another.
    virtual QString projectFile(QString &msg) { return StartupPresetFile(QString(), msg); }
    // Runs `act` once on the first modal window of type T that comes up.
    template <class T> void whenModal(std::function<void(T *)> act)
    {
        QTimer *poll = watchers.emplace_back(std::make_unique<QTimer>()).get();
        QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
            T *w = qobject_cast<T *>(QApplication::activeModalWidget());
            // The message boxes are the test's own to read; a progress
            // dialog (a report's layout) closes by itself.
            if (!w || !w->isVisible() || qobject_cast<QMessageBox *>(w) || qobject_cast<TfrmTaskDialog *>(w))
                return;
            poll->stop();
            act(w);
        });
        poll->start(20);
    }

    // From here on every message the program shows is noted in `said`, a
    // question answered 确定.
    void noteMessages() { SetMessageWindows(NotingWindows(said)); }

    QStringList said;
    QTemporaryDir home;
    std::unique_ptr<TDBControl> dbControl;
    std::unique_ptr<TReportService> reportService;
    std::unique_ptr<TfrmMain> main;
    std::vector<std::unique_ptr<QTimer>> watchers;
};
