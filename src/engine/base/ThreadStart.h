#pragma once
// Helper threads made as far as the system lets them be made: a thread it
// cannot make (no room left for its stack, too many threads) ends the
// making, and the work is shared by those that started, or done on the
// calling thread when none did.

#include <new>
#include <string>
#include <system_error>
#include <vector>

namespace engine
{

// Of `count` threads, those an address-space limit ("ulimit -v") leaves
// room for: each takes its stack and, once it allocates, a heap of its own
// that glibc reserves whole; a quarter of the room is kept for the work.
int ThreadsWithRoom(int count);

// Adds up to `count` threads running `body` to `threads`; answers how many
// were added.
template <class TThread, class TBody>
int StartThreads(std::vector<TThread> &threads, int count, const TBody &body)
{
    count = ThreadsWithRoom(count);
    int started = 0;
    try {
        threads.reserve(threads.size() + size_t(count > 0 ? count : 0));
        for (; started < count; ++started)
            threads.emplace_back(body);
    } catch (const std::system_error &) {
    } catch (const std::bad_alloc &) {
    }
    return started;
}

// What a run says when it got fewer threads than it asked for; `started`
// 0 means the calling thread alone.
std::string ThreadsShortText(int wanted, int started);

} // namespace engine
