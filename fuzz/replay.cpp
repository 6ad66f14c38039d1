// Runs a fuzz target over saved inputs, as an ordinary test: each file of each directory named
// on the command line, in name order, once. A crash, a sanitizer report or a failed check
// fails the test, as it failed the fuzzer.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    LLVMFuzzerInitialize(&argc, &argv);
    int runs = 0;
    for (int i = 1; i < argc; i++)
    {
        std::error_code failed;
        std::vector<fs::path> inputs;
        for (const fs::directory_entry& e : fs::directory_iterator(argv[i], failed))
            if (e.is_regular_file())
                inputs.push_back(e.path());
        if (failed)
        {
            std::fprintf(stderr, "cannot list %s: %s\n", argv[i], failed.message().c_str());
            return 1;
        }
        std::sort(inputs.begin(), inputs.end());
        for (const fs::path& p : inputs)
        {
            std::ifstream in(p, std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::fprintf(stderr, "%s\n", p.c_str());
            LLVMFuzzerTestOneInput(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
            runs++;
        }
    }
    std::fprintf(stderr, "%d inputs run\n", runs);
    return 0;
}
