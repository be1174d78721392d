#pragma once
// Base of the work views that edit data in place (timetable adjustment,
// pre-scheduling, rule editors, swaps, exams, ...): an empty painted form
// with the view's data object, action registry and the refresh notices.
#include "shell/baseforms/BaseForm.h"

#include <QHash>

#include <functional>
#include <memory>

class TQMemTable;
class TBaseDBGridEh;
class TRemoteApi;
class TXLShelper;

class Tfrmbaseeview : public TBaseForm
{
    Q_OBJECT
public:
    explicit Tfrmbaseeview(QWidget *parent = nullptr);
    ~Tfrmbaseeview() override;

    QHash<QString, int> Names;
    std::unique_ptr<TRemoteApi> DataApi;
    // Not bound: the derived view gives them its grids; popup items run
    // the action of their name.
    std::unique_ptr<TBaseDBGridEh> MainGridHelper;
    std::unique_ptr<TBaseDBGridEh> DetailGridHelper;
    std::unique_ptr<TXLShelper> Workbook;
    // Set by DataChanged of a derived view, consumed by its next refresh.
    bool RulesChanged = false;

    // When the table has rows: moves to the row whose id equals the value.
    static void LocateId(TQMemTable *data, qint64 id);
    // Ticked rows (the current row when none): "id IN (..)" and
    // "order_id IN (..)"; False when the table has no row.
    static bool GetCheckedOrderIds(TQMemTable *data, QString &idWhere, QString &orderWhere);
    // Before, step, then after in every case (also when step throws, the
    // exception then goes on to the caller); empty steps are skipped.
    static void RunBetween(const std::function<void()> &step, const std::function<void()> &before,
                           const std::function<void()> &after);

protected:
    virtual void DeferredUpdate() {}
    virtual void RefreshView(int code, int param) {}
    virtual void DataChanged() {}
    virtual void InitView() {}

    void FormCreate() override;
    void WMViewCommand(int code, int param) override;
};
