/*
 * Hands out the icon's static bytes uncopied; fromRawData needs them to stay alive.
 */
#include "AppIcon.h"

#include <cstddef>

extern const unsigned char kAppIconPng[];
extern const std::size_t kAppIconPngSize;

QByteArray AppIconPng()
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(kAppIconPng), qsizetype(kAppIconPngSize));
}
