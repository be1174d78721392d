// The library carries only the ":/images" resources; this unit keeps them
// linked in by giving the program something to reference.
#include <QtGlobal>

int ShellImagesResourceAnchor()
{
    return 1;
}
