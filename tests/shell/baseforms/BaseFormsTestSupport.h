#pragma once
// What the base-view tests share: a recorder for the program's message
// windows, a way to post the view notice, and an answer for the next modal
// window.
#include "core/notice/Messages.h"
#include "core/task/TaskEvents.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

// Records every message box and text window; answers message boxes with
// Answer (ID::OK unless a test changes it).
struct TMessageRecorder {
    QStringList Boxes;
    QStringList Texts;
    int Answer = ID::OK;

    TMessageRecorder()
    {
        TMessageWindows w;
        w.MessageBox = [this](const QString &text, const QString &, int) {
            Boxes << text;
            return Answer;
        };
        w.TextWindow = [this](const QString &text, const QString &) { Texts << text; };
        SetMessageWindows(w);
    }
    ~TMessageRecorder() { SetMessageWindows({}); }
};

// Sends WM_USER+3 with code (lParam) and parameter (wParam).
inline void SendViewNotice(QObject *view, int code, int param = 0)
{
    TPostedMessage m(WinMsg::ViewNotice, code, QString(), param, code);
    QCoreApplication::sendEvent(view, &m);
}

// Runs action on the next modal window once it is up (from its own loop).
inline void AnswerNextModal(std::function<void(QWidget *)> action)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(w);
    });
    timer->start();
}

// Runs action on the next visible top-level window of type T once it is up.
template <class T> void AnswerNext(std::function<void(T *)> action)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            T *t = dynamic_cast<T *>(w);
            if (!t || !t->isVisible())
                continue;
            timer->stop();
            timer->deleteLater();
            action(t);
            // A dialog the action left open would hang the test: end it.
            QPointer<QWidget> left(t);
            QTimer::singleShot(3000, [left] {
                if (left && left->isVisible())
                    if (auto *d = qobject_cast<QDialog *>(left.data())) {
                        ADD_FAILURE() << "a dialog stayed open";
                        d->reject();
                    }
            });
            return;
        }
    });
    timer->start();
}

// Processes events until the condition holds or the time is up.
inline bool WaitUntil(const std::function<bool()> &cond, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}
