#pragma once
// The timetable query views: a tree of classes, teachers or places on the
// left, the timetable sheet of the chosen node beside it and, for classes
// and teachers, their teaching plan right of the sheet. The views change no
// timetable; lock and unlock write `is_locked`.
#include "shell/baseforms/frmbasetview.h"
#include "timetable/TimetableData.h"

#include <QStringList>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTreeView;
class TBaseDBGridEh;
class TCheckComBo;
class TDataGrid;
class TMemTableModel;
class TMemTreeModel;
class TTimetableSheet;
class TTimetableSheetView;

class TTimetableQueryView : public Tfrmbasetview
{
    Q_OBJECT
public:
    enum Kind { ClassKind, TeacherKind, PlaceKind };
    TTimetableQueryView(Kind kind, QWidget *parent = nullptr);
    ~TTimetableQueryView() override;

    Kind ViewKind() const { return m_kind; }
    QString KeyField() const;
    QString SheetName() const;
    // The object filter of the current node of the tree shown.
    QString ObjectFilter() const;
    TCellShow DisplayFlags() const;
    bool AllLessonsInSlot() const { return m_kind != ClassKind; }

    TCheckComBo *cbbShow = nullptr;
    QCheckBox *chkshowtime = nullptr;
    QCheckBox *chkautoheight = nullptr;
    QPushButton *btnquery = nullptr;
    QPushButton *btnquerycategory = nullptr;
    QPushButton *btnlock = nullptr;
    QPushButton *btnunlock = nullptr;
    QLineEdit *edttext = nullptr;
    QLineEdit *edtTeachertext = nullptr;
    QTabWidget *pcRgt = nullptr;
    QTreeView *DBTree = nullptr;
    QTreeView *DBTreeTeacher = nullptr;
    QLabel *lblInfo = nullptr;
    TTimetableSheetView *FGrid = nullptr;
    TDataGrid *LowerGrid = nullptr;

    std::unique_ptr<TQMemTable> dscategory, dsTeacherCategory, dsWeekly, dsSection, dsCellData,
        dsClassHoursLine, dsLower;
    std::unique_ptr<TTimetableSheet> Sheet;

    // Handlers, public so that tests drive them as a user would.
    // keepKey: the tree node to stay on (else the tree's start), the sheet
    // built once for it.
    void LoadView(const QVariant &keepKey = QVariant());
    void BuildSheet();
    void SetLock(int state);
    void LocateByName(QLineEdit *edit);
    void SheetClicked();
    void Print(bool chooseTemplate);
    bool Export();
    // The batch export dialog for this view's filter and display flags.
    bool BatchExport();

protected:
    void InitView() override;
    void RefreshView(int code, int param) override;
    void DataChanged() override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void buildControls();
    void sizePanes();
    void addToolButtons();
    QTreeView *makeTree(TQMemTable *table, TMemTreeModel *&model);
    TQMemTable *shownTree() const;
    void nodeChanged();
    void loadLower(const QString &condition);
    // The plan of the current node's class or teacher; false when the node
    // names none and the plan was left as it is.
    bool loadNodePlan();
    // No plan and no name above it, as on first open at 全部.
    void clearPlan();
    QStringList lowerNameFields() const;

    Kind m_kind;
    bool m_loading = false;
    bool m_loadedOnce = false;
    TMemTreeModel *m_treeModel = nullptr;
    TMemTreeModel *m_teacherTreeModel = nullptr;
    // The teaching plan under the sheet, its layout kept per kind.
    TBaseDBGridEh *m_lower = nullptr;
    QWidget *m_left = nullptr;    // the tree's panel
    QSplitter *m_split = nullptr; // the tree's panel and the rest
    QSplitter *m_right = nullptr; // the sheet and the plan beside it
    bool m_panesDragged = false;
};

class Tfrmclassschedulequery : public TTimetableQueryView
{
    Q_OBJECT
public:
    explicit Tfrmclassschedulequery(QWidget *parent = nullptr) : TTimetableQueryView(ClassKind, parent) {}
};

class Tfrmteacherschedulequery : public TTimetableQueryView
{
    Q_OBJECT
public:
    explicit Tfrmteacherschedulequery(QWidget *parent = nullptr) : TTimetableQueryView(TeacherKind, parent) {}
};

class Tfrmplaceschedulequery : public TTimetableQueryView
{
    Q_OBJECT
public:
    explicit Tfrmplaceschedulequery(QWidget *parent = nullptr) : TTimetableQueryView(PlaceKind, parent) {}
};

// Registers the three views' class factories with the view registry.
void RegisterTimetableQueryViews();
