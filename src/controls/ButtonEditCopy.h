#pragma once
// An edit with a copy button: the button puts the trimmed text on the
// clipboard (a blank text leaves the clipboard as it was).
#include <QLineEdit>

class QAction;

class TButtonEditCopy : public QLineEdit
{
    Q_OBJECT
public:
    explicit TButtonEditCopy(QWidget *parent = nullptr);
    void SetCaption(const QString &text) { setText(text); }
    QAction *CopyButton() const { return m_copy; }
    void CopyClick();

private:
    QAction *m_copy = nullptr;
};
