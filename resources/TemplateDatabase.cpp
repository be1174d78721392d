#include "TemplateDatabase.h"

#include <cstddef>

// Defined in the source that mktemplate generates at build time.
extern const unsigned char kTemplateDatabaseZst[];
extern const std::size_t kTemplateDatabaseZstSize;

QByteArray TemplateDatabaseZst()
{
    // The bytes live for the whole run, so no copy is made; a caller that
    // writes into the array gets its own copy first.
    return QByteArray::fromRawData(reinterpret_cast<const char *>(kTemplateDatabaseZst),
                                   static_cast<qsizetype>(kTemplateDatabaseZstSize));
}
