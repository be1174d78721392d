#pragma once
// A folder text with a button that picks the folder in the desktop's
// folder dialog; the text may also be typed.
#include <QWidget>

class QLineEdit;
class QToolButton;

class TFolderEdit : public QWidget
{
    Q_OBJECT
public:
    explicit TFolderEdit(const QString &accessibleName, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);

    QLineEdit *Edit = nullptr;
    QToolButton *Browse = nullptr;

private:
    void browse();
};
