#pragma once
// "批量添加课时": ticked class courses of any classes become fixed lessons
// at one chosen weekday and period, each where the rules allow it.
#include "rules/prefix/TickToolDialog.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class TScheduleCore;

class Tfrmbatchaddcoursehours : public TTickToolDialog
{
    Q_OBJECT
public:
    explicit Tfrmbatchaddcoursehours(QWidget *parent = nullptr);
    ~Tfrmbatchaddcoursehours() override;

    QLineEdit *edttext = nullptr;
    QPushButton *btnSelcheck = nullptr; // "勾选"
    QComboBox *cbbweekly = nullptr;
    QComboBox *cbbsection = nullptr;
    std::unique_ptr<TQMemTable> dsweekly;
    std::unique_ptr<TQMemTable> dssection;
    std::unique_ptr<TScheduleCore> Core;

    // Enter in the search box: the first node whose name holds the text.
    void SearchTree();
    // "勾选": ticks exactly the nodes whose names hold one of the names.
    void TickByCourseNames();

protected:
    void FormCreate() override;
    void DoSave() override;
    void ResetForNew() override;
    void completeRow(int treeRow, QVariantList &values) override;

private:
    void fillSlotLists();
    int chosen(QComboBox *box) const;
};
