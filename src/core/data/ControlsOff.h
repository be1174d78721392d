#pragma once

#include "core/data/QMemTable.h"

// Keeps a table's controls disabled for a scope, however the scope is left
// (a null table: nothing), so views hear one summary at the end.
class TControlsOff
{
public:
    explicit TControlsOff(TQMemTable *t) : m_t(t)
    {
        if (m_t)
            m_t->DisableControls();
    }
    ~TControlsOff()
    {
        if (m_t)
            m_t->EnableControls();
    }
    TControlsOff(const TControlsOff &) = delete;
    TControlsOff &operator=(const TControlsOff &) = delete;

private:
    TQMemTable *m_t;
};
