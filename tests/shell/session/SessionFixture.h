#pragma once
// A fresh project (MessageFixture: every text shown is recorded, questions
// get `answer`) that is the program's current project file.
#include "shell/session/ProjectFiles.h"
#include "support/MessageFixture.h"

class SessionFixture : public MessageFixture
{
protected:
    void SetUp() override
    {
        MessageFixture::SetUp();
        SetCurrentProjectFile(path);
    }
    void TearDown() override
    {
        SetProjectFileDialogs({});
        SetCurrentProjectFile(QString());
        MessageFixture::TearDown();
    }
    // The save and open dialogs answer `chosen`.
    void chooseInDialogs(const QString &chosen)
    {
        SetProjectFileDialogs(
            {[chosen](const QString &) { return chosen; }, [chosen](const QString &) { return chosen; }});
    }
};
