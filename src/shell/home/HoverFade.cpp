/*
 * Animates an integer level toward 0 or 255 and repaints the owner whenever it changes.
 */
#include "HoverFade.h"

#include <QVariantAnimation>
#include <QWidget>

THoverFade::THoverFade(QWidget *owner, int msPerLevel)
    : FMsPerLevel(msPerLevel), FAnim(new QVariantAnimation(owner))
{
    // The callback uses both this object and owner, so neither may be gone while the animation
    // runs.
    QObject::connect(FAnim, &QVariantAnimation::valueChanged, owner, [this, owner](const QVariant &v) {
        const int level = v.toInt();
        if (level != FLevel) {
            FLevel = level;
            owner->update();
        }
    });
}

void THoverFade::FadeTo(bool full)
{
    FTarget = full ? 255 : 0;
    FAnim->stop();
    if (FLevel != FTarget) {
        FAnim->setStartValue(FLevel);
        FAnim->setEndValue(FTarget);
        // Keeps the pace constant: 100 to 255 at 3 ms per level takes 465 ms.
        FAnim->setDuration(qAbs(FTarget - FLevel) * FMsPerLevel);
        FAnim->start();
    }
}

bool THoverFade::Running() const
{
    return FAnim->state() == QAbstractAnimation::Running;
}
