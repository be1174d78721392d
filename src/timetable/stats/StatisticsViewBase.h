#pragma once
// What the statistics views share: the filter strip, the tool bar with the
// school-data launchers, the pick lists of teachers, courses, teacher groups
// and classes, the display rule of counts, and the saving of an export.
#include "shell/baseforms/frmbasehview.h"

#include <memory>

class QHBoxLayout;
class TCheckComBo;
class TSelFilterView;

class TStatisticsViewBase : public Tfrmbasehview
{
    Q_OBJECT
public:
    explicit TStatisticsViewBase(QWidget *parent = nullptr);
    ~TStatisticsViewBase() override;

    // The view's query as "查询" runs it.
    virtual void RunQuery() = 0;
    // Writes the export; false when nothing was saved.
    virtual bool Export() = 0;

protected:
    QHBoxLayout *FilterLayout();
    // "导出" … "关闭" with the school-data launchers (buttons unless hidden).
    void AddStatisticsToolBar(bool launcherButtons = true);
    // A picker over its pick list (model: "id,0 as parent_id,name"), loaded
    // now; its confirmation runs the query, its refresh reloads the list.
    TSelFilterView *AddPicker(const QString &model, const QString &emptyValue, const QString &hint,
                              std::unique_ptr<TQMemTable> &list);
    // "全部" and the grades, keys unquoted, condition field grade_id.
    TCheckComBo *AddGradeList();
    void LoadGradeList(TCheckComBo *list);
    // " and (%s) " around the picker's condition on the field; empty when none.
    static QString PickerClause(const TSelFilterView *picker, const QString &field);
    // Grid texts: every ".0" removed, zero values blank; the footers' sums
    // lose their ".0" too.
    bool TrimCounts = false;
    void GetCellText(TCellParams &params) override;
    void FooterCellParams(int column, QString &text) override;
    // Saves the workbook under stem + "-" + date; false when cancelled or refused.
    bool SaveWorkbook(const QString &stem);
    void ExecuteQuery() override;
    void AfterQuery() override { BindData(); }
    // The query behind ExecuteQuery, into ResultData.
    virtual bool QueryInto(TQMemTable &result, QString &msg) = 0;
    // Names, plans or the week changed elsewhere: the rows are read again,
    // at once when the view shows, else when it shows next.
    void WMViewCommand(int code, int param) override;
    void showEvent(QShowEvent *e) override;

private:
    void loadPickList(TSelFilterView *picker, const QString &model, TQMemTable &list);
    QHBoxLayout *m_filters = nullptr;
    bool m_stale = false;
};
