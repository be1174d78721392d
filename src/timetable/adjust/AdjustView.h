#pragma once
// Base of the timetable adjustment views: the scheduled timetable by hand,
// with printing, snapshots, "手动保存" and the re-scheduling of one class.
#include "rules/side/HandScheduleView.h"

#include <memory>

class QPushButton;
class QRadioButton;
class TAutoScheduler;
class TScheduleTask;

class TAdjustView : public THandScheduleView
{
    Q_OBJECT
public:
    explicit TAdjustView(QWidget *parent = nullptr);
    ~TAdjustView() override;

    // The job of "重排", run behind the progress dialog.
    std::unique_ptr<TAutoScheduler> Job;
    std::unique_ptr<TScheduleTask> Task;
    QRadioButton *rbFixed = nullptr; // "固定"
    QRadioButton *rbRand = nullptr;  // "随机"

    // "打印": every class (teacher) under the side's current node.
    bool Print(TTimetableSide *side);
    // "重排": the class side's current class scheduled again; the dialog's
    // result, -1 when nothing ran.
    int Reschedule();
    // "手动保存": every step is stored already; says so and reloads.
    void ManualSave();
    // "保存快照": after the question, a snapshot of the stored timetable.
    bool TakeSnapshot();

protected:
    // Adds "打印", "锁定", "解锁" and the common tool buttons of a side.
    QPushButton *AddButton(TTimetableSide *side, const char *caption, const std::function<void()> &action);
    void AddLockButtons(TTimetableSide *side);
    void AddEngineChoice(TTimetableSide *side);
};
