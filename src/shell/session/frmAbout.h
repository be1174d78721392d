/*
 * Declares a dialog whose labels and button are its own children, so Qt deletes them along with
 * it.
 */
#pragma once
// The about box.
#include <QDialog>

class QLabel;
class QPushButton;

class Tfrmabout : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmabout(QWidget *parent = nullptr);

    QLabel *lblTitle;
    QLabel *imgLogo;
    QLabel *lblVersion;
    QLabel *lblWarning;
    QLabel *lblWarningInfo;
    QLabel *lblCopyRight;
    QPushButton *btncancel;
};
