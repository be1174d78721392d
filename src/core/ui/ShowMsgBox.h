#pragma once
// The text window for long messages and lists of problems.
#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;

class Tfrmshowmsgbox : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmshowmsgbox(QWidget *parent = nullptr);

    QLabel *lblInfo;
    QTextEdit *redtMsg;
    QPushButton *btnok;
    QPushButton *btncancel;
    QPushButton *btcopy;

private:
    void btnokClick();
    void btncancelClick();
    void btcopyClick();
};
