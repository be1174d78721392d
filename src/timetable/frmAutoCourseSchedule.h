#pragma once
// The automatic-scheduling window: the classes to schedule, the switches of
// a run and its log. A run is one request built from the controls, handed to
// the job and run through the scheduling task behind the modal progress
// dialog.
#include "engine/job/ScheduleRequest.h"
#include "engine/ui/RichLogMemo.h"
#include "shell/baseforms/frmbaseeview.h"
#include "timetable/AutoScheduleOptions.h"

#include <QStringList>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
#include <QTextEdit> // the log memo holds a guarded pointer to it
class QTreeView;
class TAutoScheduler;
class TBaseDBTreeFun;
class TDataGrid;
class TMemTableModel;
class TMemTreeModel;
class TScheduleTask;

class Tfrmautocourseschedule : public Tfrmbaseeview
{
    Q_OBJECT
public:
    explicit Tfrmautocourseschedule(QWidget *parent = nullptr);
    ~Tfrmautocourseschedule() override;

    QTreeView *DBTree = nullptr;
    QLineEdit *edttext = nullptr;
    QPushButton *btnquerycategory = nullptr, *btnlock = nullptr, *btnunlock = nullptr;
    QPushButton *btnStartSchedule = nullptr, *btnScheduleCheck = nullptr;
    QPushButton *btnMoveUp = nullptr, *btnMoveDown = nullptr, *btnsavesequence = nullptr;
    QCheckBox *chkallcancel = nullptr;
    QRadioButton *rbFixed = nullptr, *rbRand = nullptr;
    QGroupBox *gbPeriod = nullptr;
    QWidget *SizePanelMain = nullptr;
    TDataGrid *dbgrdhline = nullptr;
    QTextEdit *mmolog = nullptr;
    std::array<QCheckBox *, AutoScheduleOptionCount> OptionBoxes{};

    std::unique_ptr<TQMemTable> dscategory, dscourse;
    std::unique_ptr<TAutoScheduler> Job;
    std::unique_ptr<TScheduleTask> Task;
    bool FixedTake = true;

    QCheckBox *OptionBox(const char *control) const;
    // Keys of the ticked tree nodes in tree order.
    QStringList TickedKeys() const;
    void SetTicked(const QString &key, bool on);

    // Handlers, public so that tests drive them as a user would.
    bool ReloadClassTree();
    void LocateClass();
    void SetTickedClassesLock(int state);
    void LoadOptions();
    bool SaveOptions();
    void ApplyPeriodRange();
    void LoadPriorityCourses();
    void SaveCoursePriorities();
    // The run the controls describe: the ticked unlocked classes in tree
    // order, the priorities of the courses put first, the options of the
    // boxes the user can see and the take.
    TScheduleRequest BuildRequest() const;
    // The dialog's result of a run; -1 when the start was refused.
    int StartSchedule();
    void ScheduleCheck();

protected:
    void InitView() override;
    void RefreshView(int code, int param) override;
    // Classes renamed or locked elsewhere: the tree shows them as stored.
    void DataChanged() override { ReloadClassTree(); }
    void showEvent(QShowEvent *e) override;

private:
    void buildControls();
    QWidget *buildOptions();
    TAutoScheduleTicks currentTicks() const;
    void setTicks(const TAutoScheduleTicks &ticks);
    void syncSelectAll();
    void rebuildTickTable(const QStringList &keep);
    TScheduleOptions currentOptions() const;

    TBaseDBTreeFun *m_treeBinder = nullptr;
    TMemTreeModel *m_treeModel = nullptr;
    QWidget *m_treePane = nullptr;
    TMemTableModel *m_courseModel = nullptr;
    std::unique_ptr<TQMemTable> m_tickTable; // tree rows plus the ticks, by node key
    std::unique_ptr<TRemoteApi> m_ownApi;    // the clean-up at start
    std::unique_ptr<TRichLogMemo> m_memo;
    TAutoScheduleTicks m_reach{};
    bool m_guard = false;
    bool m_treeLoaded = false;
};

void RegisterAutoCourseScheduleView();
