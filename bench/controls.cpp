// The grid picker over a school's whole teacher list: typing one character
// refilters the list and repaints the drop-down (target: under 30 ms).
#include "controls/GridComboBox.h"
#include "controls/grid/DataGrid.h"
#include "core/data/QMemTable.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace
{

constexpr int kTeachers = 20000;

void FillTeachers(TQMemTable &t)
{
    t.AddField(QStringLiteral("id"), ftInteger);
    t.AddField(QStringLiteral("name"), ftWideString, 32);
    t.AddField(QStringLiteral("jm"), ftWideString, 16);
    t.Open();
    static const QStringList family = {QStringLiteral("张"), QStringLiteral("李"), QStringLiteral("王"),
                                       QStringLiteral("赵"), QStringLiteral("刘"), QStringLiteral("陈")};
    static const QStringList initials = {QStringLiteral("z"), QStringLiteral("l"), QStringLiteral("w"),
                                         QStringLiteral("z"), QStringLiteral("l"), QStringLiteral("c")};
    t.DisableControls();
    // Names are unique but codes repeat, as the number in them wraps at 997. For i = 1000 the
    // family index is 4, which gives id 1001, 刘老师1000 and the code lls3.
    for (int i = 0; i < kTeachers; ++i) {
        const int f = i % family.size();
        t.AppendRecord({i + 1, family[f] + QStringLiteral("老师%1").arg(i),
                        initials[f] + QStringLiteral("ls%1").arg(i % 997)});
    }
    t.EnableControls();
}

void BM_PickerTypeOneCharacter(benchmark::State &state)
{
    TQMemTable list;
    FillTeachers(list);
    QWidget form;
    form.resize(500, 400);
    // The form is the picker's parent and deletes it. The list is declared before the form, so it
    // outlives the picker that reads from it.
    auto *picker = new TGridComboBox(&form);
    picker->setGeometry(10, 10, 200, 24);
    picker->SetListSource(&list);
    picker->SetupFields(QStringLiteral("name"), QStringLiteral("name"), 300, 250, QStringLiteral("id"));
    picker->AddColumn(QStringLiteral("name"), QStringLiteral("姓名"), QStringLiteral("jm"), 150);
    picker->AddColumn(QStringLiteral("jm"), QStringLiteral("简码"), QString(), 80);
    picker->SetupButtons(true, false, true, false, false, false);
    form.show();
    picker->setFocus();
    // The drop-down is opened once before the loop, so its opening is not part of the measured
    // time.
    picker->DropDownClick();
    // The texts differ by one character, so every round changes the text. Both occur inside codes
    // of each family, such as zls1 and cls12.
    const QString texts[2] = {QStringLiteral("ls1"), QStringLiteral("ls12")};
    int i = 0;
    for (auto _ : state) {
        // One key more or less each round: "ls1" <-> "ls12".
        picker->setText(texts[i++ % 2]);
        // repaint draws at once. update would only queue a paint event, and this loop never
        // processes events.
        picker->Grid()->viewport()->repaint();
        benchmark::DoNotOptimize(list.RecordCount());
    }
    // This is the count left by whichever text came last, so it depends on whether the number of
    // rounds was odd or even.
    state.counters["rows_shown"] = list.RecordCount();
}
BENCHMARK(BM_PickerTypeOneCharacter)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    // Read by QApplication when it is constructed, so it is set first; a platform chosen from
    // outside stays in force.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
