#pragma once
// Changes the password of the logged-in administrator in the open project.
#include "shell/baseforms/frmBaseInfoV.h"

class QLabel;
class QLineEdit;

class Tfrmeditpassword : public TfrmBaseInfoV
{
    Q_OBJECT
public:
    explicit Tfrmeditpassword(QWidget *parent = nullptr);

    QLabel *Label1;
    QLineEdit *edtuser;
    QLabel *lblOldPassword;
    QLineEdit *edtOldPassword;
    QLabel *lblNewPassword;
    QLineEdit *edtNewPassword;
    QLabel *lblConfirmPassword;
    QLineEdit *edtConfirmPassword;

protected:
    void InitControls() override;
    void DoSave() override;
};
