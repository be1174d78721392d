#pragma once
// "复制班级[%s]的课时到其它班级": ticks target classes in a class tree
// without the source class and copies the source's whole teaching plan to
// them with the chosen options, in one batch. The tree and the list of
// ticked nodes ("已选班级") work as in the class tick picker.
#include "schooldata/pickers/SelCheckedBase.h"

#include "schooldata/plan/PlanCopy.h"

class QCheckBox;

class Tfrmcopyclasshours : public TfrmSelCheckedBase
{
    Q_OBJECT
public:
    explicit Tfrmcopyclasshours(QWidget *parent = nullptr);
    ~Tfrmcopyclasshours() override;

    QCheckBox *chkteacher = nullptr;
    QCheckBox *chkplace = nullptr;
    QCheckBox *chkweekly = nullptr;
    QCheckBox *chkmorningweekly = nullptr;
    QCheckBox *chkeveningweekly = nullptr;
    QCheckBox *chkcontinuouscount = nullptr; // "连堂节数"
    QCheckBox *chkcontinuousqty = nullptr;   // "连堂次数"

    // The class whose plan is copied; then LoadCopyTargets.
    void SetSourceClass(int classId) { m_sourceClass = classId; }
    int SourceClass() const { return m_sourceClass; }
    // The class tree without the source class, expanded, on its root.
    void LoadCopyTargets() { LoadTree(); }
    TPlanCopyOptions Options() const;

protected:
    bool LoadTreeRows(TQMemTable &rows) override;
    void DoSave() override;

private:
    int m_sourceClass = 0;
};
