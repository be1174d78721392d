#pragma once
// The plan-line dialog "课程教师信息": a course (no public courses), its
// teacher with the teacher's group, an optional place and the week type.
// It stores nothing: the class-hours editor presets it and reads it back.
#include "shell/baseforms/frmBaseInfoV.h"

#include "schooldata/plan/PlanRows.h"

#include <memory>

class QComboBox;
class TGridComboBox;
class TQMemTable;

class Tfrmcourseteacherplaceinfo : public TfrmBaseInfoV
{
    Q_OBJECT
public:
    explicit Tfrmcourseteacherplaceinfo(QWidget *parent = nullptr);
    ~Tfrmcourseteacherplaceinfo() override;

    TGridComboBox *cbbcourse = nullptr;
    TGridComboBox *cbbteacher = nullptr;
    TGridComboBox *cbbplace = nullptr;
    QComboBox *cbbweeknum = nullptr; // "  " 0, "单周" 1, "双周" 2
    std::unique_ptr<TQMemTable> dscourse;
    std::unique_ptr<TQMemTable> dsteacher;
    std::unique_ptr<TQMemTable> dsplace;

    // Presets the dialog with a line (editing a line).
    void SetLine(const TPlanLine &line);
    // The choice: keys, the three drop-down texts, the group and the week.
    TPlanLine Line() const;

    void ChooseCourse(int id, const QString &name);
    void ChooseTeacher(int id, const QString &name, int groupId, const QString &groupName);
    void ChoosePlace(int id, const QString &name);

    void cbbcourseChange();
    void cbbteacherChange();
    void cbbplaceChange();
    void cbbcourseResultClick();
    void cbbteacherResultClick();
    void cbbplaceResultClick();
    void cbbcourseSearchClick();
    void cbbteacherSearchClick();
    void cbbplaceSearchClick();

protected:
    void InitControls() override;
    void DoSave() override;

private:
    void LoadCourseChoices(bool firstLoad);
    void LoadTeacherChoices(bool firstLoad);
    void LoadPlaceChoices(bool firstLoad);
    int m_courseKey = 0;
    int m_teacherKey = 0;
    int m_teacherGroupKey = 0;
    int m_placeKey = 0;
    QString m_teacherGroupName;
};
