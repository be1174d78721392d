#pragma once
// The class-hours editor "班级课表信息": one teaching-plan record of a class
// with its hours and consecutive blocks per part of the day and its lines
// (course, teacher, place, week type), written in one batch on OK.
#include "shell/baseforms/frmBaseInfoV.h"

#include "schooldata/plan/PlanRows.h"

#include <memory>

class QLabel;
class QSpinBox;
class QPushButton;
class QTabWidget;
class TDataGrid;
class TGridComboBox;
class TQMemTable;

class Tfrmcourseclasshoursinfo : public TfrmBaseInfoV
{
    Q_OBJECT
public:
    explicit Tfrmcourseclasshoursinfo(QWidget *parent = nullptr);
    ~Tfrmcourseclasshoursinfo() override;

    TGridComboBox *cbbclass = nullptr;
    QLabel *lblgradeinfo = nullptr;
    QSpinBox *edtweeklyclasshours = nullptr;
    QSpinBox *edtcontinuouscount = nullptr;
    QSpinBox *edtcontinuousqty = nullptr;
    QSpinBox *edtmorningweeklyclasshours = nullptr;
    QSpinBox *edtmorningcontinuouscount = nullptr;
    QSpinBox *edtmorningcontinuousqty = nullptr;
    QSpinBox *edteveningweeklyclasshours = nullptr;
    QSpinBox *edteveningcontinuouscount = nullptr;
    QSpinBox *edteveningcontinuousqty = nullptr;
    QSpinBox *edtsequence = nullptr;
    QTabWidget *pcMain = nullptr;
    TDataGrid *dbgrdhline = nullptr;
    QPushButton *btnnew = nullptr;
    QPushButton *btnedit = nullptr;
    QPushButton *btndelete = nullptr;
    std::unique_ptr<TQMemTable> dsclass;
    // checked, course_id/name, teacher_id/name, teacher_group_id/name,
    // place_id/name, week_num, week_name
    std::unique_ptr<TQMemTable> dsline;

    // The chosen class (0: none).
    int ClassKey() const { return m_classKey; }
    // Chooses a class as the drop-down or the picker does.
    void ChooseClass(int classId, const QString &name, const QString &gradeName);
    // The hour spin edits in the order of PlanHourField.
    QSpinBox *HourEdit(int index) const;
    // Appends a line unless one with the same course and teacher is there.
    bool AddLine(const TPlanLine &line);
    // Overwrites the current line.
    void ReplaceCurrentLine(const TPlanLine &line);
    QList<TPlanLine> Lines() const;
    // The record as the inputs give it.
    TPlanRecord CurrentRecord() const;

    void cbbclassChange();
    void cbbclassResultClick();
    void cbbclassSearchClick();
    void cbbclassRefreshClick();
    void btnnewClick();
    void btneditClick();
    void btndeleteClick();

protected:
    void InitControls() override;
    void LoadRecord() override;
    void ResetForNew() override;
    void DoSave() override;

private:
    void InitLineTable();
    void LoadClassChoices(bool firstLoad);
    void ShowLines(const QList<TPlanLine> &lines);
    void EditCurrentLine();
    int m_classKey = 0;
    // The stored lines could not be read: a save would delete them.
    bool m_linesUnread = false;
};
