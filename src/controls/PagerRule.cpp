/*
 * Starts with every button enabled and switches some off case by case; a page count of 0 leaves
 * only All enabled, whatever the index.
 */
#include "controls/PagerRule.h"

TPagerEnableState PagerEnableState(int pageNum, int pageIndex)
{
    TPagerEnableState s;
    if (pageIndex == 1)
        s.Prior = false;
    if (pageIndex == pageNum && pageNum > 0)
        s.Next = false;
    if (pageIndex > 1 && pageIndex < pageNum)
        s.Next = s.Prior = true;
    if (pageNum == 0)
        s.Next = s.Prior = s.Last = s.First = s.Spin = false;
    if (pageNum == 1) {
        s.First = s.Last = false;
        s.SpinOnlyOne = true;
    }
    return s;
}
