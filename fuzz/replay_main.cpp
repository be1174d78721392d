// Without libFuzzer: feeds every file of the corpus folder to the target,
// then a fixed number of mutations of them from a fixed seed, so a failure
// repeats exactly. Arguments: <corpus folder> [mutations].
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Loads the whole corpus into memory, runs each entry unchanged, then has mutate build every
// further input from a copy of one entry. All random choices draw from one generator, so a changed
// corpus or an added draw shifts the mutations that follow. The target's return value is ignored:
// a failure shows by ending the process, and the closing line prints only after every input has
// returned.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace
{

using Bytes = std::vector<uint8_t>;

Bytes readFile(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    // A file that cannot be opened yields an empty input, which still runs.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Byte flips, insertions, deletions, interesting values, splices and
// repeated blocks: enough to walk length fields and nested structures.
Bytes mutate(const std::vector<Bytes> &corpus, std::mt19937_64 &rng)
{
    Bytes b = corpus.empty() ? Bytes{} : corpus[rng() % corpus.size()];
    const int steps = 1 + int(rng() % 8);
    static const uint8_t interesting[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, 0xFE, 0x10, 0x20, 0x40};
    for (int i = 0; i < steps; ++i) {
        switch (rng() % 7) {
        case 0:
            if (!b.empty())
                b[rng() % b.size()] ^= uint8_t(1u << (rng() % 8));
            break;
        case 1:
            // The modulus is size + 1 so the byte can also land at the end.
            b.insert(b.begin() + (b.empty() ? 0 : rng() % (b.size() + 1)), uint8_t(rng()));
            break;
        case 2:
            if (!b.empty())
                b.erase(b.begin() + rng() % b.size());
            break;
        case 3:
            if (!b.empty())
                b[rng() % b.size()] = interesting[rng() % sizeof interesting];
            break;
        case 4:
            if (!corpus.empty()) {
                const Bytes &o = corpus[rng() % corpus.size()];
                if (!o.empty()) {
                    // n stops at the entry's end: with size 10 and from 7 it is 1 to 3.
                    size_t from = rng() % o.size(), n = 1 + rng() % (o.size() - from);
                    size_t at = b.empty() ? 0 : rng() % (b.size() + 1);
                    b.insert(b.begin() + at, o.begin() + from, o.begin() + from + n);
                }
            }
            break;
        case 5:
            if (b.size() > 1)
                b.resize(rng() % b.size());
            break;
        case 6:
            if (!b.empty() && b.size() < 4096) {
                size_t from = rng() % b.size(), n = 1 + rng() % std::min<size_t>(16, b.size() - from);
                // The block is copied first because a vector cannot insert a range of its own
                // elements.
                Bytes blk(b.begin() + from, b.begin() + from + n);
                b.insert(b.begin() + from, blk.begin(), blk.end());
            }
            break;
        }
    }
    return b;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<Bytes> corpus;
    if (argc > 1 && std::filesystem::is_directory(argv[1])) {
        std::vector<std::filesystem::path> files;
        for (const auto &e : std::filesystem::recursive_directory_iterator(argv[1]))
            if (e.is_regular_file())
                files.push_back(e.path());
        // Directory order is unspecified; sorting keeps each corpus index, and so each mutation,
        // the same between runs.
        std::sort(files.begin(), files.end());
        for (const auto &f : files)
            corpus.push_back(readFile(f));
    }
    // atol turns text that is no number into 0, which leaves only the corpus run.
    const long mutations = argc > 2 ? std::atol(argv[2]) : 20000;
    for (const Bytes &b : corpus)
        LLVMFuzzerTestOneInput(b.data(), b.size());
    std::mt19937_64 rng(20261214);
    for (long i = 0; i < mutations; ++i) {
        Bytes b = mutate(corpus, rng);
        LLVMFuzzerTestOneInput(b.data(), b.size());
    }
    std::printf("replayed %zu corpus inputs and %ld mutations\n", corpus.size(), mutations);
    return 0;
}
