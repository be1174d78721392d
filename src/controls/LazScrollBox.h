#pragma once
// A scroll box that hands every key it gets on to its child controls, in
// child order, and tells when it scrolled. It takes the arrow keys and Tab.
#include <QScrollArea>

class TLazScrollBox : public QScrollArea
{
    Q_OBJECT
public:
    explicit TLazScrollBox(QWidget *parent = nullptr);

signals:
    void AfterScroll(TLazScrollBox *sender);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;

private:
    void PassOn(QKeyEvent *event);
};
