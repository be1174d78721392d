#pragma once
// While one stands, the message boxes a step shows by itself are closed:
// the questions answered yes, the notices dropped, a modal box accepted.
#include "core/notice/Messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

struct TClosedMessages {
    QTimer closer;
    TClosedMessages()
    {
        SetMessageWindows({[](const QString &, const QString &, int) { return 1; },
                           [](const QString &, const QString &) {}});
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->accept();
        });
        closer.start(50);
    }
    ~TClosedMessages() { SetMessageWindows({}); }
};
