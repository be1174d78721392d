#pragma once
// The merged-class editor "合班走班课信息": the weekly counts of single
// lessons and blocks (regular, morning reading, evening self-study), the
// display order, the state, and the member lessons, one per class, picked
// from the teaching plan. Lines are written with the record on OK.
#include "schooldata/lists/LessonSetInfo.h"

#include <QSet>

class TDataGrid;
class TRemoteApi;

class Tfrmcourseclassmergeinfo : public TfrmLessonSetInfo
{
    Q_OBJECT
public:
    explicit Tfrmcourseclassmergeinfo(QWidget *parent = nullptr);
    ~Tfrmcourseclassmergeinfo() override;

    QSpinBox *edtsingleqty = nullptr;
    QSpinBox *edtcontinuouscount = nullptr;
    QSpinBox *edtcontinuousqty = nullptr;
    QSpinBox *edtmorningsingleqty = nullptr;
    QSpinBox *edtmorningcontinuouscount = nullptr;
    QSpinBox *edtmorningcontinuousqty = nullptr;
    QSpinBox *edteveningsingleqty = nullptr;
    QSpinBox *edteveningcontinuouscount = nullptr;
    QSpinBox *edteveningcontinuousqty = nullptr;
    TDataGrid *dbgrdhmain = nullptr;

    // The count spin edits in the record's order.
    QSpinBox *CountEdit(int index) const;
    void LoadLines(int id) override;
    // Appends rows not listed yet (same lesson). With oneLessonPerClass a
    // row of a class already listed is left out too, unless its lesson is
    // one of the former lines.
    void AddLines(TQMemTable &rows, bool oneLessonPerClass, const QSet<int> &formerLessons);
    void ReplaceLines(TQMemTable &picked) override;
    void btndeleteClick();

protected:
    void InitControls() override;
    void ShowCounts(TRemoteApi &api) override;
    void DoSave() override;

private:
    bool m_linesUnread = false; // the stored lines could not be read
};
