#pragma once
// A machine slower than this one, as the program sees it: while a
// TSlowMachine lives, the monotonic clock every thread reads runs `factor`
// times as fast as it does. The clock stays monotonic when it ends.

class TSlowMachine
{
public:
    explicit TSlowMachine(int factor);
    ~TSlowMachine();
    TSlowMachine(const TSlowMachine &) = delete;
    TSlowMachine &operator=(const TSlowMachine &) = delete;
};
