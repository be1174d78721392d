#pragma once
// "课表历史快照": named copies of the scheduled timetable, listed newest
// first; a new one is taken of the current timetable, a chosen one is put
// back in its place, ticked ones are deleted.
#include "shell/baseforms/frmbaseeview.h"

#include <memory>

class QPushButton;
class QWidget;
class TDataGrid;
class TQMemTable;

class TfrmSnapshot : public Tfrmbaseeview
{
    Q_OBJECT
public:
    explicit TfrmSnapshot(QWidget *parent = nullptr);
    ~TfrmSnapshot() override;

    QWidget *pnltop = nullptr;
    QPushButton *btnDelSnapshot = nullptr;  // "删除"
    QPushButton *btnquery = nullptr;        // "查询"
    QPushButton *btnrestore = nullptr;      // "恢复当前快照"
    QPushButton *btnsavesnapshot = nullptr; // "保存快照"
    TDataGrid *dbgrdhmain = nullptr;
    QWidget *pnlbtm = nullptr;
    QPushButton *btncancel = nullptr;   // "关闭"
    std::unique_ptr<TQMemTable> dsmain; // id, name, checked

    void LoadList();
    void btnsavesnapshotClick();
    void btnrestoreClick();
    void btnDelSnapshotClick();

protected:
    void FormCreate() override;
};

void RegisterSnapshotView();
