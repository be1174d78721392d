#pragma once
#include <QByteArray>

// The program's icon as a 256 px PNG, rendered at build time from
// resources/courseschedule.svg.
QByteArray AppIconPng();
