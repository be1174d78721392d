#pragma once
// One side of a hand-scheduling view: the tree of classes (or teachers), its
// locator, the lesson list of the chosen object with the hours still to
// place ("待排课时|早读/正课/晚修"), and the timetable grid of that object
// over a working timetable the view owns. The views put one or two sides on
// one TScheduleCore; TSideFollow keeps two sides on the same lesson.
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QHBoxLayout;
class TFlowLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTreeView;
class TBaseDBGridEh;
class TDataGrid;
class TMemTableModel;
class TMemTreeModel;
class TQMemTable;
class TRemoteApi;
class TScheduleCore;
class TScheduleGrid;

// What differs between the sides of the views.
struct TSideLook {
    int Kind = 1; // 1 classes, 2 teachers (the grid's object kind)
    int Mode = 2; // the grid's schedule mode: 1 fixed lessons, 2 the timetable
    // Declared widths of the two name columns and the three hour columns;
    // a name column left at its declared width fits its longest name.
    QList<int> ColumnWidths{37, 43, 41, 41, 41};
    // Key of the lesson list's saved column layout; empty: none kept.
    QString LayoutKey;
    // Caption of the tab that holds the whole side ("班级课程表"); empty: none.
    QString PageCaption;
};

class TTimetableSide : public QWidget
{
    Q_OBJECT
public:
    using TSideEvent = std::function<void(TTimetableSide *side)>;

    TTimetableSide(const TSideLook &look, TScheduleCore &core, TRemoteApi &api, QWidget *parent = nullptr);
    ~TTimetableSide() override;

    int Kind() const { return FLook.Kind; }
    bool IsClassSide() const { return FLook.Kind == 1; }
    int Mode() const { return FLook.Mode; }
    // "class_id" or "teacher_id".
    QString KeyField() const;

    // ---- controls (public so that views add buttons and tests drive them) ----
    QTabWidget *TreePage = nullptr; // "学部/院系/专业>年级>班级" or "教研组>教师"
    QTreeView *Tree = nullptr;
    QLabel *LocatorLabel = nullptr;     // "班级定位" / "教师定位"
    QLineEdit *Locator = nullptr;       // hint "班级名称" / "教师名称"
    QPushButton *btnRefresh = nullptr;  // "刷新"
    QHBoxLayout *TreeButtons = nullptr; // row of "刷新"; views add "锁定", "解锁"
    TDataGrid *LessonList = nullptr;
    TFlowLayout *GridButtons = nullptr; // wrapping row above the grid, after "撤销", "恢复"
    QPushButton *btnUndo = nullptr;     // "撤销"
    QPushButton *btnRedo = nullptr;     // "恢复"
    TScheduleGrid *Grid = nullptr;
    QLabel *GridHint = nullptr;
    // The lesson list's grid helper: columns, saved layout, pop-up menu.
    TBaseDBGridEh *LessonListHelper() const { return FListGrid; }

    TQMemTable &TreeRows() const { return *FTreeRows; }
    TQMemTable &Lessons() const { return *FLessons; }
    TScheduleCore &Core() const { return FCore; }

    // ---- the current object and lesson ---------------------------------------------
    // class_id / teacher_id of the current tree row (0 on a group node or none).
    int ObjectId() const;
    QString ObjectName() const; // class_complete_name / name of the row
    bool ObjectLocked() const;  // img_state 3
    // class_hours_id of the current list row; 0 when the list is empty.
    int CurrentLesson() const;
    // Moves the tree to the object's node (no node event); false when absent.
    bool SelectObject(int objectId);
    // Moves the list to the lesson's row (no row event); false when absent.
    bool SelectLesson(int lesson);

    // ---- loading -------------------------------------------------------------------
    // The working timetable from the project: fixed lessons only in mode 1,
    // fixed and scheduled lessons in mode 2.
    bool ReloadCore();
    // Reload of the whole side: working timetable (when asked), grid layout,
    // tree keeping the object (ids from 1000 on), list keeping the lesson
    // (unless the caller loads the list itself).
    void Reload(bool withCore, bool withLessons = true);
    // The tree, keeping the current object; false when it could not load.
    bool LoadTree();
    // The lesson list of the current object, returning to the lesson given
    // (0: the current one), then RefreshGrid. A group node loads nothing
    // and leaves the grid as it is.
    void LoadLessons(int returnTo = 0);
    // Grid content of the current object, title, lock picture, remaining
    // hours of the current row, candidate marks and status.
    void RefreshGrid();
    // After a change of the working timetable: the grid again, the current
    // row's remaining hours, the candidates and the status.
    void RefreshAfterChange();
    void MarkCandidates();
    void UpdateRemainingHours();
    // Moves the tree to the first object whose name contains the text and
    // loads its lessons; false when none matched (no message).
    bool LocateText(const QString &text);
    void UpdateUndoRedoButtons();

    // The tree and list panel beside the grid: as wide as it is made
    // (kPanelWidth) where the grid keeps the width its words need
    // (ReadableWidth), narrower where it does not, closed where it would
    // be too narrow to use; its handle opens it again. Once the user
    // moves the handle, the panel stays where it was put.
    QSplitter *Panels = nullptr;
    void FitPanels();

    // Loading state: while false, tree and list events do nothing.
    bool Ready() const { return FReady; }

    // ---- events the view answers -----------------------------------------------------
    // The user chose another object (tree, locator) and its lessons were loaded.
    TSideEvent OnObjectChosen;
    // The user chose another lesson (list row, grid cell of another lesson).
    TSideEvent OnLessonChosen;
    // A change, undo or redo on the grid (after the side refreshed itself).
    TSideEvent OnGridChanged;
    // The lock picture in the grid's corner changed the lock.
    TSideEvent OnLockToggled;
    // Double-click on a lesson row.
    TSideEvent OnLessonDoubleClicked;
    // The working timetable was read again, before the grid shows it: a
    // view may put its own changes on it (a dated week).
    TSideEvent OnCoreLoaded;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void BuildControls();
    void TreeNodeChanged();
    void ListRowChanged();
    void GridCellClicked();
    void ShowTitle();
    void BuildLessonList();
    // The two name columns of the lesson list.
    QStringList NameFields() const;

    TSideLook FLook;
    TScheduleCore &FCore;
    TRemoteApi &FApi;
    std::unique_ptr<TQMemTable> FTreeRows;
    std::unique_ptr<TQMemTable> FLessons;
    TMemTreeModel *FTreeModel = nullptr;
    TMemTableModel *FListModel = nullptr;
    TBaseDBGridEh *FListGrid = nullptr;
    bool FReady = false;
    bool FPanelsPlaced = false; // the user moved the panel's handle
    int FGridWanted = 0;        // the widest ReadableWidth seen, so the panel does not jump
    bool FQuiet = false;        // own moves of the tree or list raise no events
    int FRememberedLesson = 0;  // the lesson to return to after a tree reload
};

// Keeps two sides over one working timetable on the same lesson: the lesson
// chosen on one side brings up its class (or one of its teachers) on the
// other, and a change on one grid redraws the other. A guard stops the
// sides from following each other back.
class TSideFollow
{
public:
    TSideFollow(TTimetableSide &classSide, TTimetableSide &teacherSide);

    // The teacher side shows a teacher of the class side's current lesson;
    // one already on a teacher of the lesson stays. False when the class
    // side has no lesson with a teacher (the teacher side is left as it is).
    bool TeacherFollowsClass();
    // The class side shows the class of the teacher side's current lesson.
    void ClassFollowsTeacher();
    bool Busy() const { return FBusy; }

private:
    void GridChanged(TTimetableSide *side);

    TTimetableSide &FClass;
    TTimetableSide &FTeacher;
    bool FBusy = false;
};
