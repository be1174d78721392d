#pragma once
// Which buttons of a page navigator are enabled for a page count and the
// current page (pages counted from 1). The All button is always enabled.
struct TPagerEnableState {
    bool First = true;
    bool Prior = true;
    bool Next = true;
    bool Last = true;
    bool All = true;
    bool Spin = true;         // the page-number box
    bool SpinOnlyOne = false; // the page-number box is limited to 1
};

TPagerEnableState PagerEnableState(int pageNum, int pageIndex);
