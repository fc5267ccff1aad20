#pragma once

#include "Support/tavro_wstring.h"

#include <vector>

namespace Tavro {
namespace Support {

class ILogger;

// A library loaded at run time (or the running program itself), with symbol
// lookup. The object owns the loader handle and unloads the library when it
// is destroyed. It knows no library names: callers pass the file names to try
// and, for a list of candidates, the rule that decides which one to keep.
//
// Failures raise SupportException: "LibLoadErr" (escaped path, loader text),
// "ProcessHandleError" ("dlopen", loader text), "LibsLoadErr" (every
// candidate tried, escaped and joined by ", "), "LibFunctLoadErr" (escaped
// path, symbol, loader text) and "MainProcFunctLoadErr" (symbol, loader text).
// Escaped paths have each double quote doubled and the whole path enclosed in
// double quotes.
//
// Built and destroyed by one thread; GetSymbol may be called concurrently.
// Not polymorphic: classes that derive from it (the crypto-library wrapper)
// are destroyed through a base of their own.
class SharedLibrary
{
public:
    // Decides whether a loaded candidate is the wanted library; it may look
    // symbols up in it (a version function, say) to decide.
    class Predicate
    {
    public:
        virtual ~Predicate() = default;

        virtual bool IsAcceptable(const SharedLibrary& in_library) const = 0;
    };

    // Loads one library with lazy binding; an empty path loads the running
    // program. The logger may be null.
    SharedLibrary(const tavro_wstring& in_sharedLibraryPath, ILogger* in_log);

    // Loads the candidates in order and keeps the first one that loads and
    // is accepted by the predicate; rejected candidates are unloaded again.
    // An error raised by the predicate passes through (the candidate it was
    // judging is unloaded first). The list must not be empty.
    SharedLibrary(const std::vector<tavro_wstring>& in_sharedLibraryPaths,
                  const Predicate& in_predicate,
                  ILogger* in_log);

    ~SharedLibrary();

    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // The address of the symbol. A missing symbol gives null, or raises when
    // in_throwIfMissing is set.
    void* GetSymbol(const char* in_symbol, bool in_throwIfMissing) const;

    // The path that was loaded; empty for the running program.
    const tavro_wstring& GetLibraryPath() const { return m_sharedLibraryPath; }

    // Keeps the library mapped until the process ends, also once this object
    // and every other handle let it go: for a library whose own state (the
    // installer library's caches) would otherwise be lost, and leaked, at
    // each unload.
    void KeepLoadedForProcess() const;

    // The same for the library that holds the address (code or data of it),
    // which a driver manager loaded; false when it could not be marked (the
    // reason goes to the trace).
    static bool KeepImageLoadedForProcess(const void* in_address);

    // Looks a symbol up in the running program (the executable and every
    // library loaded with global scope). The address stays valid after the
    // temporary handle is closed, since the program stays loaded.
    static void* GetSymbolFromProcess(const char* in_symbol, bool in_throwIfMissing, ILogger* in_log);

    // The path as messages and logs show it: each double quote doubled, the
    // whole enclosed in double quotes.
    static tavro_wstring EscapePath(const tavro_wstring& in_path);

private:
    // Opens the path (empty: the running program) and stores the handle;
    // returns false with the loader's text on failure.
    bool Load(const tavro_wstring& in_path, std::string& out_loaderMessage);

    void Unload();

    tavro_wstring m_sharedLibraryPath;
    void* m_libraryHandle;
};

} // namespace Support
} // namespace Tavro
