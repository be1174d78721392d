#include "core/parser/MainClientParser.h"
#include "core/service/DBControl.h"

#include <memory>

void InstallMainClientParsers(TDBControl &control)
{
    // One processor per slot, shared by copies of the hook; each is bound to
    // its slot's connection on first use and again whenever the data centre
    // hands over another connection object.
    struct Slots {
        TMainClientParser parser[2];
    };
    auto slots_ = std::make_shared<Slots>();
    for (int i = 0; i < 2; ++i)
        slots_->parser[i].ConnectApi = i + 1;
    control.SetProcessor(
        [slots_](TUniConnection *connection, int connectapi, TQMsgPack &request, TQMsgPack &response) {
            if (connectapi != 1 && connectapi != 2)
                return;
            TMainClientParser &p = slots_->parser[connectapi - 1];
            p.SetConnection(connection);
            p.Execute(request, response);
        });
}
