#pragma once
// The editor of a cross-class consecutive rule "连班课连堂信息": the weekly
// block counts (regular, morning reading, evening study), the display
// order, the state and the class courses, one per class, picked from the
// teaching plan and ordered by hand. Written with its lines on OK.
#include "schooldata/lists/LessonSetInfo.h"

#include <QList>

class TDataGrid;
struct TCrossClassLesson;

class Tfrmcoursecrossclassconsecutiveinfo : public TfrmLessonSetInfo
{
    Q_OBJECT
public:
    explicit Tfrmcoursecrossclassconsecutiveinfo(QWidget *parent = nullptr);
    ~Tfrmcoursecrossclassconsecutiveinfo() override;

    QSpinBox *edtcontinuouscount = nullptr;
    QSpinBox *edtmorningcontinuouscount = nullptr;
    QSpinBox *edteveningcontinuouscount = nullptr;
    QWidget *tsmergeclass = nullptr;
    QPushButton *btnMoveUp = nullptr;
    QPushButton *btnMoveDown = nullptr;
    TDataGrid *dbgrdhMain = nullptr;

    void LoadLines(int id) override;
    void ReplaceLines(TQMemTable &picked) override;
    // The lines in table order.
    QList<TCrossClassLesson> Lessons() const;
    void btndeleteClick();
    void btnMoveUpClick();
    void btnMoveDownClick();

protected:
    void InitControls() override;
    void ShowCounts(TRemoteApi &api) override;
    void DoSave() override;
};
