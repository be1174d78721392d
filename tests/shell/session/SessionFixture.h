#pragma once
// A fresh project (ProjectFixture) with the message windows answered by the
// test: every text shown is recorded, questions get `answer`.
#include "core/notice/Messages.h"
#include "shell/session/ProjectFiles.h"
#include "support/ProjectFixture.h"

#include <QStringList>

class SessionFixture : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        TMessageWindows w;
        w.MessageBox = [this](const QString &text, const QString &, int) {
            shown << text;
            return answer;
        };
        w.TextWindow = [this](const QString &text, const QString &) { shown << text; };
        SetMessageWindows(w);
        SetCurrentProjectFile(path);
    }
    void TearDown() override
    {
        SetMessageWindows({});
        SetProjectFileDialogs({});
        SetCurrentProjectFile(QString());
        ProjectFixture::TearDown();
    }
    // The save and open dialogs answer `chosen`.
    void chooseInDialogs(const QString &chosen)
    {
        SetProjectFileDialogs(
            {[chosen](const QString &) { return chosen; }, [chosen](const QString &) { return chosen; }});
    }

    QStringList shown;
    int answer = ID::OK;
};
