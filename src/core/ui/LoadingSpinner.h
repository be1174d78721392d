#pragma once
// The turning wheel of the compact progress dialog, drawn (12 spokes fading round).
#include <QTimer>
#include <QWidget>

class TLoadingSpinner : public QWidget
{
    Q_OBJECT
public:
    explicit TLoadingSpinner(QWidget *parent = nullptr);
    int Step() const { return FStep; }
    bool Animating() const { return FTimer.isActive(); }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    QTimer FTimer;
    int FStep = 0;
};
