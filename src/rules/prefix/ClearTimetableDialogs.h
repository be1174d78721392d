#pragma once
// The two timetable-clearing dialogs: the scheduled lessons of ticked
// classes or teachers in the chosen kinds of periods are deleted; locked
// classes or teachers cannot be ticked, and the tree's node can be locked
// or unlocked with everything under it. The tree is loaded on creation.
#include "rules/prefix/ClearTimetableWrites.h"
#include "rules/prefix/TickToolDialog.h"

class QCheckBox;
class QLabel;
class QPushButton;

class TClearTimetableDialog : public TTickToolDialog
{
    Q_OBJECT
public:
    TClearTimetableDialog(const TTickPickerSpec &spec, const QString &caption, const QString &lockNote,
                          QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QPushButton *btnquerycategory = nullptr; // "刷新"
    QPushButton *btnlock = nullptr;          // "锁定"
    QPushButton *btnunlock = nullptr;        // "解锁"
    QCheckBox *chkmorningselfstudy = nullptr;
    QCheckBox *chkeveningselfstudy = nullptr;
    QCheckBox *chkregular = nullptr;

    TPeriodKinds Kinds() const;
    // Locks (1) or unlocks (0) every object under the focused node.
    void SetLockOfFocusedNode(int state);

protected:
    void FormCreate() override;
    void DoSave() override;
    virtual TToolOutcome run(const QList<int> &ids) = 0;
};

class Tfrmclearclasstimetable : public TClearTimetableDialog
{
    Q_OBJECT
public:
    explicit Tfrmclearclasstimetable(QWidget *parent = nullptr);
    void LoadClassTree() { LoadRows(); }

protected:
    TToolOutcome run(const QList<int> &ids) override;
};

class Tfrmclearteachertimetable : public TClearTimetableDialog
{
    Q_OBJECT
public:
    explicit Tfrmclearteachertimetable(QWidget *parent = nullptr);
    void LoadTeacherTree() { LoadRows(); }

protected:
    TToolOutcome run(const QList<int> &ids) override;
};
