#pragma once

class QVariantAnimation;
class QWidget;

// The hover level (0..255) of a home-page button: it moves toward its target
// at a steady pace and repaints the owner at each step.
class THoverFade
{
public:
    THoverFade(QWidget *owner, int msPerLevel);
    THoverFade(const THoverFade &) = delete;
    THoverFade &operator=(const THoverFade &) = delete;

    // Fades toward full (true) or none (false) from the level reached.
    void FadeTo(bool full);
    int Level() const { return FLevel; }
    int Target() const { return FTarget; }
    bool Running() const;

private:
    int FMsPerLevel;
    int FLevel = 0;
    int FTarget = 0;
    QVariantAnimation *FAnim;
};
