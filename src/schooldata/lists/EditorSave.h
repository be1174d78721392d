#pragma once
// The end of a record editor's save, as the editors of lessons, merged
// classes and rules do it.
#include <functional>

class TfrmBaseInfoV;

// After a stored save of record savedId: an edit closes; a new record is
// counted, then the editor starts the next one (startNext, when "继续" is
// ticked) or closes. CurrentId names the record saved last either way, so
// the list can locate it.
void CloseOrContinue(TfrmBaseInfoV &editor, bool edited, int savedId, const std::function<void()> &startNext);
