#pragma once
// A fresh project (ProjectFixture) with the message windows answered by the
// test: every text shown is recorded (a box's caption too), questions get
// `answer`.
#include "core/notice/Messages.h"
#include "support/ProjectFixture.h"

#include <QStringList>

class MessageFixture : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        TMessageWindows w;
        w.MessageBox = [this](const QString &text, const QString &caption, int) {
            shown << text;
            captions << caption;
            return answer;
        };
        w.TextWindow = [this](const QString &text, const QString &) { shown << text; };
        SetMessageWindows(w);
    }
    void TearDown() override
    {
        SetMessageWindows({});
        ProjectFixture::TearDown();
    }

    QStringList shown, captions;
    int answer = ID::OK;
};
