#pragma once
// Answers the next modal window from inside its own event loop: waits for it
// to appear, then hands it to the given action (which clicks or types).
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

inline void AnswerNextModal(std::function<void(QWidget *)> action)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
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
