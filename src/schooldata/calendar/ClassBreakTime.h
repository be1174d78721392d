#pragma once
// The public periods dialog "公共时段设置": named non-lesson periods (morning
// exercise, noon rest, ...) placed before the first lesson or after a
// lesson. Every command writes at once; closing writes nothing.
#include "shell/baseforms/frmbaseeview.h"

#include <memory>

class QComboBox;
class QPushButton;
class TDataGrid;

class Tfrmclassbreaktime : public Tfrmbaseeview
{
    Q_OBJECT
public:
    explicit Tfrmclassbreaktime(QWidget *parent = nullptr);
    ~Tfrmclassbreaktime() override;

    TDataGrid *dbgrdhmain = nullptr;
    QComboBox *cbbtimename = nullptr;
    QComboBox *cbbpos = nullptr;
    QPushButton *btnnew = nullptr;
    QPushButton *btnedit = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btncancel = nullptr;
    // The active lesson periods in position order.
    std::unique_ptr<TQMemTable> dsSection;
    // The public periods as listed.
    std::unique_ptr<TQMemTable> dsmain;

    void LoadPositions();
    void LoadList();
    // The current list row into the name and position boxes.
    void SyncEditors();
    void btnnewClick();
    void btneditClick();
    void btnDeleteClick();

protected:
    void InitView() override;
    void showEvent(QShowEvent *e) override;

private:
    void InitListTable();
    // The lesson row (1-based) and before-flag of the chosen position;
    // false, with the refusal shown, when no position is chosen.
    bool ChosenPosition(int &row, bool &home);
    void WritePosition(int row, bool home);
    bool m_listed = false;
};

// The label of a time type 1..5 ("早读", "上午", ...); empty for others.
QString TimeTypeName(int timeType);
