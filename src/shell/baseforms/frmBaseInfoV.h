#pragma once
// Base of every modal dialog that edits or picks records: the bottom bar
// with "保存后继续新增", "确认" and "关闭", the edit context through which a
// list hands a record over and gets the saved one back, and the OK sequence
// (Validate, then DoSave).
#include "shell/baseforms/BaseForm.h"

#include <QList>
#include <QPointer>

#include <memory>

class QCheckBox;
class QFrame;
class QPushButton;
class QVBoxLayout;
class TBaseDBGridEh;
class TBaseDBTreeFun;
class TRemoteApi;

class TfrmBaseInfoV : public TBaseForm
{
    Q_OBJECT
public:
    explicit TfrmBaseInfoV(QWidget *parent = nullptr);
    ~TfrmBaseInfoV() override;

    QWidget *pnlclient; // the derived dialog's inputs go here
    QVBoxLayout *ClientLayout;
    QWidget *pnlbtm;
    QFrame *bvbtmline;
    QCheckBox *chkContinue;
    QPushButton *btnok;
    QPushButton *btncancel;

    // Set by DoSave when a new record was stored; the caller refreshes on it
    // even when the dialog ended with "关闭".
    bool Saved = false;
    bool &RecordAdded = Saved;
    // The edit context: mode (EditMode / CopyMode), the record id
    // (CurrentId), Accepted (ResultCode 1), the value, edit-value and
    // result documents.
    std::unique_ptr<TRemoteApi> EditContext;
    QString ModelName;
    // Grid and tree helpers for the derived dialog's grids and tree; a
    // popup item of either grid helper runs the action of its name.
    std::unique_ptr<TBaseDBGridEh> MainGridHelper;
    std::unique_ptr<TBaseDBGridEh> DetailGridHelper;
    std::unique_ptr<TBaseDBTreeFun> TreeHelper;

    // Key-up handler for the main input: Enter runs DoOk.
    void EditKeyUp(QObject *sender, int key, Qt::KeyboardModifiers shift);
    // Attaches EditKeyUp to an input. Enter in any other one-line input
    // presses "确认" when it is pressed down.
    void WireEnterKey(QWidget *input);
    // The OK sequence: Validate (True stops), clear the edit values, DoSave.
    void DoOk();

    void btnokClick() { DoOk(); }
    void btncancelClick() { done(QDialog::Rejected); }

    // Ends the dialog with OK and Accepted = 1.
    void AcceptAndClose();

protected:
    // True stops the OK sequence (message, when any, is the derived form's).
    virtual bool Validate(QString &message);
    virtual void DoSave() {}
    virtual void ResetForNew() {}
    virtual void LoadRecord() {}
    virtual void InitControls() {}

    void FormCreate() override;
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QList<QPointer<QWidget>> FEnterInputs; // the inputs EditKeyUp answers for
};
