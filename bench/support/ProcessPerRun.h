#pragma once
// The benches whose every run is a process of its own (a termination is
// for good, a peak is the run's own): the bench writes its input once and
// starts itself again for each run.
//
//   bench_x [count]                 the input of `count`, then every run
//   bench_x --write <file> [count]  the input alone (to profile)
//   bench_x --run <file> <args…>    one run
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

struct TProcessPerRun {
    int DefaultCount = 0;
    QString InputName;               // the input's file name in the bench's folder
    const char *WriteWhat = "input"; // what "writing … failed" names
    std::function<bool(const QString &file, int count)> Write;
    std::function<int(const QString &file, const QStringList &args)> RunOne;
    std::function<int(const QString &file, int count)> RunAll;
};

// The bench's main: an offscreen application, then as the arguments say.
int ProcessPerRunMain(int argc, char **argv, const TProcessPerRun &bench);

// One run: this program started again with "--run <file> <args…>". What it
// printed is passed on to this output and answered; `ok` says whether it
// ended with 0.
QByteArray RunInOwnProcess(const QString &file, const QStringList &args, bool *ok = nullptr);
