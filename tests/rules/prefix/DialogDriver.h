#pragma once
// Drives a modal dialog opened by a launcher: once it shows, the step runs
// on it (tick, type, press OK or cancel).
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

// Runs step on the first modal dialog that shows (polling every 10 ms), then
// stops; a dialog the step leaves open is rejected so that the test goes on.
inline void WhenModalShows(const std::function<void(QDialog *)> &step)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        step(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    timer->start(10);
}
