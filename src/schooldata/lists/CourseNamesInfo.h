#pragma once
// The editor of a course.course record of one category (regular or public
// courses): the name, full name and short name, and the duplicate check and
// display order counted within the category. A member writes its values and
// start values.
#include "schooldata/lists/SchoolDataInfo.h"

class TfrmCourseNamesInfo : public TfrmSchoolDataInfo
{
    Q_OBJECT
public:
    // category: the fixed SQL that picks the courses of this kind; only a
    // course of the same kind is a duplicate.
    TfrmCourseNamesInfo(const char *caption, const char *category, QWidget *parent = nullptr);
    QLineEdit *edtcompletename = nullptr;
    QLineEdit *edtshortname = nullptr;

protected:
    void AddInputs(QFormLayout *form) override;
    QString EmptyNameText() const override;
    QString DuplicateText() const override;
    QString DuplicateCondition() const override;
    void FillInputs() override;
    // The largest display order of the category plus 1.
    int NextSequence() override;
    // The full and short name, the pinyin initials and the display order.
    void WriteNames(TRemoteApi &api, const QString &name);

private:
    const char *Category;
};
