#pragma once
// An edit that turns yellow while it has the focus.
#include <QLineEdit>

class TColorEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TColorEdit(QWidget *parent = nullptr) : QLineEdit(parent) {}

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};
