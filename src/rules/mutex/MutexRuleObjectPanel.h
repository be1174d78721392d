#pragma once
// One object list of an exclusion editor: a bar with the import button
// (the kind's tick-tree picker) and "删除" (the ticked rows) above a
// read-only grid with a tick column. Nothing is written here; the editor
// saves the lists on OK.
#include <QWidget>

#include <memory>

class QPushButton;
class TBaseDBGridEh;
class TDataGrid;
class TQMemTable;
struct TMutexRuleKind;

class TMutexObjectPanel : public QWidget
{
    Q_OBJECT
public:
    // suffix names the controls ("1", "2" or empty); layoutKey is the
    // grid's saved layout.
    TMutexObjectPanel(const TMutexRuleKind &kind, TQMemTable &list, const QString &suffix,
                      const QString &layoutKey, QWidget *parent = nullptr);
    ~TMutexObjectPanel() override;

    QPushButton *btnimport = nullptr;
    QPushButton *btndelete = nullptr;
    TDataGrid *dbgrdhMain = nullptr;

    TQMemTable &List() const { return FList; }
    TBaseDBGridEh &GridHelper() const { return *FGrid; }

    // The picker with the listed objects ticked; on OK the picked objects
    // not listed yet are appended (unticked ones stay).
    void PickObjects();
    // Appends the rows whose object is not listed yet.
    void AddObjects(TQMemTable &picked);
    void DeleteCheckedObjects();
    // Shows the list again after it was refilled.
    void Rebind();

private:
    const TMutexRuleKind &FKind;
    TQMemTable &FList;
    std::unique_ptr<TBaseDBGridEh> FGrid;
};
