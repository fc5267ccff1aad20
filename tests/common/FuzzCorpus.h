// The ordinary-program side of a fuzz entry point (LLVMFuzzerTestOneInput):
// run the files or directories named on the command line, or a built-in
// corpus of seeds and seeded random mutations of them. Each input goes
// through an exact heap copy, so that the sanitizers see a read past its end.
// Built with -DFERROW_LIBFUZZER libFuzzer supplies main instead, and the
// committed seed files are its corpus.
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace FerrowFuzz {

inline void RunExact(const std::string& in_bytes)
{
    std::vector<uint8_t> copy(in_bytes.begin(), in_bytes.end());
    LLVMFuzzerTestOneInput(copy.data(), copy.size());
}

inline std::string ReadFile(const std::string& in_path)
{
    std::ifstream file(in_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The files under in_path (itself when it is one), in directory order.
inline void CollectFiles(const std::string& in_path, std::vector<std::string>& io_files)
{
    struct stat info;
    if (0 != stat(in_path.c_str(), &info))
    {
        std::fprintf(stderr, "cannot read %s\n", in_path.c_str());
        std::exit(2);
    }
    if (!S_ISDIR(info.st_mode))
    {
        io_files.push_back(in_path);
        return;
    }
    DIR* directory = opendir(in_path.c_str());
    while (dirent* entry = (nullptr != directory) ? readdir(directory) : nullptr)
    {
        if ('.' != entry->d_name[0])
        {
            CollectFiles(in_path + "/" + entry->d_name, io_files);
        }
    }
    if (nullptr != directory)
    {
        closedir(directory);
    }
}

// The committed corpus of the entry point (FERROW_FUZZ_CORPUS), if any.
inline std::vector<std::string> CommittedCorpus()
{
    std::vector<std::string> files;
#ifdef FERROW_FUZZ_CORPUS
    struct stat info;
    if (0 == stat(FERROW_FUZZ_CORPUS, &info))
    {
        CollectFiles(FERROW_FUZZ_CORPUS, files);
    }
#endif
    std::vector<std::string> seeds;
    for (const std::string& file : files)
    {
        seeds.push_back(ReadFile(file));
    }
    return seeds;
}

// One to four edits: runs of bytes overwritten, inserted or removed, a cut,
// or a 4-byte big-endian length set to an extreme; in_keep leading bytes
// (a selector) stay as they are.
inline std::string Mutated(const std::string& in_bytes, std::mt19937& io_random, size_t in_keep = 0)
{
    std::string bytes = in_bytes;
    const int steps = 1 + static_cast<int>(io_random() % 4);
    for (int step = 0; step < steps && bytes.size() > in_keep; ++step)
    {
        const size_t at = in_keep + io_random() % (bytes.size() - in_keep);
        const size_t run = 1 + io_random() % 8;
        switch (io_random() % 5)
        {
        case 0:
            for (size_t i = at; i < bytes.size() && i < at + run; ++i)
            {
                bytes[i] = static_cast<char>(io_random());
            }
            break;
        case 1: bytes.insert(at, run, static_cast<char>(io_random())); break;
        case 2: bytes.erase(at, run); break;
        case 3: bytes.resize(at); break;
        default:
        {
            static const char* const extremes[] = {"\x7f\xff\xff\xff", "\xff\xff\xff\xff", "\x00\x00\x00\x00",
                                                   "\x0f\xff\xff\xff", "\x00\x01\x00\x00"};
            bytes.replace(at, 4, extremes[io_random() % 5], 4);
            break;
        }
        }
    }
    return bytes;
}

// "--record DIR": writes the seeds into DIR (the libFuzzer corpus starts
// from them). Else runs the command line's files, or else the committed
// corpus, every seed and in_mutations mutations of each seed. Fails when
// there is nothing to run.
inline int RunCorpus(int argc, char** argv, const std::vector<std::string>& in_seeds, int in_mutations,
                     size_t in_keep = 0)
{
    size_t runs = 0;
    if (3 == argc && std::string("--record") == argv[1])
    {
        for (size_t i = 0; i < in_seeds.size(); ++i)
        {
            std::ofstream(std::string(argv[2]) + "/seed-" + std::to_string(i), std::ios::binary) << in_seeds[i];
        }
        return 0;
    }
    if (argc > 1)
    {
        std::vector<std::string> files;
        for (int i = 1; i < argc; ++i)
        {
            CollectFiles(argv[i], files);
        }
        for (const std::string& file : files)
        {
            RunExact(ReadFile(file));
            ++runs;
        }
    }
    else
    {
        for (const std::string& entry : CommittedCorpus())
        {
            RunExact(entry);
            ++runs;
        }
        std::mt19937 random(20261219);
        for (const std::string& seed : in_seeds)
        {
            RunExact(seed);
            for (int i = 0; i < in_mutations; ++i)
            {
                RunExact(Mutated(seed, random, in_keep));
            }
            runs += 1 + static_cast<size_t>(in_mutations);
        }
    }
    std::printf("%zu inputs run\n", runs);
    return 0 == runs ? 1 : 0;
}

} // namespace FerrowFuzz
