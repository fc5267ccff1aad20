// Driver-manager detection: marker symbols in the main program or in the
// driver-manager library found on the calling thread's stack.
#include "Support/DMCharacteristics.h"
#include "Support/NameCase.h"

#include "Tools/trace.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <strings.h>
#include <unwind.h>

#include <array>
#include <atomic>
#include <cinttypes>
#include <cstdint>
#include <cstring>
#include <memory>

namespace Tavro
{
namespace Support
{

namespace
{

// The driver manager's diagnostic functions, tried in this order.
const char* const DIAGNOSTIC_FUNCTIONS[] = {"SQLGetDiagField", "SQLGetDiagRec", "SQLError"};

// Room for the first capture of the truncation test: the driver manager's
// frames lie a few frames above the driver's entry point, so one capture
// mostly suffices whatever the application's depth.
const int FIRST_STACK_ROOM = 12;
const int INITIAL_STACK_ROOM = 256;

// The message prefix each driver manager writes on its own records: a driver
// manager compiled into the program (iodbctest) exports none of its marker
// symbols, but its texts are in its image.
struct MessagePrefixMarker
{
    const std::string& m_name;
    const char* m_prefix;
};

const MessagePrefixMarker MESSAGE_PREFIX_MARKERS[] = {
    {IODBC_NAME, "[iODBC][Driver Manager]"},
    {UNIXODBC_NAME, "[unixODBC][Driver Manager]"},
};

// How each driver manager passes wide text and where its installer library is.
struct DMConventions
{
    const std::string& m_name;
    const std::vector<std::string>& m_odbcInstLibs;
    EncodingType m_encoding;
};

const DMConventions KNOWN_DRIVER_MANAGERS[] = {
    {IODBC_NAME, IODBC_ODBCINSTLIB_VECTOR, ENC_UTF_32LE},
    {UNIXODBC_NAME, UNIXODBC_ODBCINSTLIB_VECTOR, ENC_UTF_16LE},
    {TAVRODM_NAME, TAVRODM_ODBCINSTLIB_VECTOR, ENC_UTF_8},
    {DDDM_NAME, DDDM_ODBCINSTLIB_VECTOR, ENC_UTF_8},
};

// Closes an image handle when the probe is done with it.
class HandleCloser
{
public:
    explicit HandleCloser(void* in_handle) : m_handle(in_handle) {}
    ~HandleCloser() { dlclose(m_handle); }

    HandleCloser(const HandleCloser&) = delete;
    HandleCloser& operator=(const HandleCloser&) = delete;

private:
    void* m_handle;
};

// The return addresses of the calling thread's stack, innermost first,
// captured only as deep as asked: a capture walks as many frames as it has
// room for, so a walk that stops early does not pay for the frames beyond.
class StackFrames
{
public:
    explicit StackFrames(int in_firstRoom) : m_firstRoom(in_firstRoom) {}

    /// The frame at the index, or null past the bottom of the stack.
    void* At(size_t in_index)
    {
        while (in_index >= m_count && !m_isWhole)
        {
            Capture(m_frames.empty() ? static_cast<size_t>(m_firstRoom) : 2 * m_frames.size());
        }
        return (in_index < m_count) ? m_frames[in_index] : nullptr;
    }

    /// All of them, however deep the stack is.
    const std::vector<void*>& Whole()
    {
        while (!m_isWhole)
        {
            Capture(m_frames.empty() ? static_cast<size_t>(m_firstRoom) : 2 * m_frames.size());
        }
        return m_frames;
    }

private:
    void Capture(size_t in_room)
    {
        m_frames.resize(in_room);
        m_count = static_cast<size_t>(backtrace(m_frames.data(), static_cast<int>(in_room)));
        m_isWhole = m_count < in_room;
        if (m_isWhole)
        {
            m_frames.resize(m_count);
        }
    }

    int m_firstRoom;
    std::vector<void*> m_frames;
    size_t m_count = 0;
    bool m_isWhole = false;
};

// One frame of the calling thread's stack: the address it returns to in its
// caller and its canonical frame address (the stack pointer before the call
// that made it).
struct UnwoundFrame
{
    uintptr_t m_returnAddress;
    uintptr_t m_cfa;
};

// The calling thread's frames with their frame addresses, innermost first, as
// many as there is room for.
class UnwoundStack
{
public:
    explicit UnwoundStack(size_t in_room) { m_frames.reserve(in_room); }

    /// Captures the stack anew; the first frame is this function's own.
    __attribute__((noinline)) void Capture()
    {
        m_frames.clear();
        _Unwind_Backtrace(&UnwoundStack::Record, this);
    }

    const std::vector<UnwoundFrame>& Frames() const { return m_frames; }

private:
    static _Unwind_Reason_Code Record(_Unwind_Context* in_context, void* io_stack)
    {
        UnwoundStack& stack = *static_cast<UnwoundStack*>(io_stack);
        if (stack.m_frames.size() == stack.m_frames.capacity())
        {
            return _URC_END_OF_STACK;
        }
        stack.m_frames.push_back(UnwoundFrame{static_cast<uintptr_t>(_Unwind_GetIP(in_context)),
                                              static_cast<uintptr_t>(_Unwind_GetCFA(in_context))});
        return _URC_NO_REASON;
    }

    std::vector<UnwoundFrame> m_frames;
};

// How many frames the diagnostic-truncation test looks at: its own, the
// driver's between it and the entry point, the driver manager's, and the
// application's first one. A deeper chain is walked at every call.
const size_t MAX_CALL_SITE_FRAMES = 32;
// The call sites a thread remembers; a new one replaces the oldest.
const size_t CALL_SITES_PER_THREAD = 8;

// The answer of the diagnostic-truncation test for one calling site: the
// chain of return addresses from the test up to the frame that decided it,
// and where on the stack each of them is kept. The same return addresses in
// the same places mean the same calls from the same driver-manager functions,
// so the answer holds again without a stack walk; the slots lie in the
// frames of the callers, which are live while the test runs.
struct CallSiteAnswer
{
    uintptr_t m_cfa = 0;
    size_t m_count = 0;
    bool m_answer = false;
    std::array<uintptr_t, MAX_CALL_SITE_FRAMES> m_slots{};
    std::array<uintptr_t, MAX_CALL_SITE_FRAMES> m_returnAddresses{};

    bool Matches(uintptr_t in_cfa) const
    {
        if (0 == m_count || in_cfa != m_cfa)
        {
            return false;
        }
        for (size_t i = 0; i < m_count; ++i)
        {
            if (*reinterpret_cast<const uintptr_t*>(m_slots[i]) != m_returnAddresses[i])
            {
                return false;
            }
        }
        return true;
    }
};

struct CallSiteAnswers
{
    std::array<CallSiteAnswer, CALL_SITES_PER_THREAD> m_sites;
    size_t m_next = 0;

    const CallSiteAnswer* Find(uintptr_t in_cfa) const
    {
        for (const CallSiteAnswer& site : m_sites)
        {
            if (site.Matches(in_cfa))
            {
                return &site;
            }
        }
        return nullptr;
    }

    CallSiteAnswer& Replace()
    {
        CallSiteAnswer& site = m_sites[m_next];
        m_next = (m_next + 1) % m_sites.size();
        return site;
    }
};

// Stacks are per thread, and so are the sites seen on them. Held on the heap:
// the space for thread variables of a library loaded at run time is small.
thread_local std::unique_ptr<CallSiteAnswers> t_callSites;

CallSiteAnswers& ThreadCallSites()
{
    if (!t_callSites)
    {
        t_callSites.reset(new CallSiteAnswers());
    }
    return *t_callSites;
}

std::atomic<uint64_t> s_diagnosticStackWalks{0};

// Remembers the answer for the frames [in_first, in_decisive]: each returns
// to its address from the slot just below its frame address. Only where the
// call keeps the return address there (x86-64), and only for a chain that
// fits.
void RememberCallSite(const std::vector<UnwoundFrame>& in_frames, size_t in_first, size_t in_decisive, bool in_answer)
{
#if defined(__x86_64__)
    if (in_decisive < in_first || in_decisive - in_first + 1 > MAX_CALL_SITE_FRAMES)
    {
        return;
    }
    CallSiteAnswer& site = ThreadCallSites().Replace();
    site.m_cfa = in_frames[in_first].m_cfa;
    site.m_count = 0;
    for (size_t k = in_first; k <= in_decisive; ++k)
    {
        site.m_slots[site.m_count] = in_frames[k].m_cfa - sizeof(uintptr_t);
        site.m_returnAddresses[site.m_count] = in_frames[k].m_returnAddress;
        ++site.m_count;
    }
    site.m_answer = in_answer;
#else
    (void)in_frames;
    (void)in_first;
    (void)in_decisive;
    (void)in_answer;
#endif
}

char LowerAscii(char in_char)
{
    return (in_char >= 'A' && in_char <= 'Z') ? static_cast<char>(in_char - 'A' + 'a') : in_char;
}

// Whether the text at in_position begins with the lower-case ASCII word,
// ignoring ASCII case.
bool StartsWithNoCase(const std::string& in_text, size_t in_position, const char* in_word)
{
    for (size_t i = 0; '\0' != in_word[i]; ++i)
    {
        if (in_position + i >= in_text.size() || LowerAscii(in_text[in_position + i]) != in_word[i])
        {
            return false;
        }
    }
    return true;
}

bool IsAsciiDigit(char in_char)
{
    return in_char >= '0' && in_char <= '9';
}

// Whether a driver-manager library's suffix follows "odbc" at in_position:
// ".", version numbers each followed by ".", then "dylib", "so" or "a"
// (version numbers after it may follow and change nothing).
bool HasLibrarySuffixAt(const std::string& in_path, size_t in_position)
{
    size_t position = in_position;
    if (position >= in_path.size() || '.' != in_path[position])
    {
        return false;
    }
    ++position;
    for (;;)
    {
        if (StartsWithNoCase(in_path, position, "dylib") || StartsWithNoCase(in_path, position, "so") ||
            StartsWithNoCase(in_path, position, "a"))
        {
            return true;
        }
        size_t digitsEnd = position;
        while (digitsEnd < in_path.size() && IsAsciiDigit(in_path[digitsEnd]))
        {
            ++digitsEnd;
        }
        if (digitsEnd == position || digitsEnd >= in_path.size() || '.' != in_path[digitsEnd])
        {
            return false;
        }
        position = digitsEnd + 1;
    }
}

bool ContainsNoCase(const std::string& in_text, const char* in_word)
{
    const size_t length = std::strlen(in_word);
    for (size_t position = 0; position + length <= in_text.size(); ++position)
    {
        if (0 == AsciiCompareNoCaseN(in_text.c_str() + position, in_word, length))
        {
            return true;
        }
    }
    return false;
}

// The loaded image that holds a code address: its start, its end and its
// path ("" for the main program).
struct ImageSpan
{
    const char* m_start = nullptr;
    const char* m_end = nullptr;
    const char* m_path = nullptr;

    bool Holds(const void* in_address) const
    {
        const char* address = static_cast<const char*>(in_address);
        return (address >= m_start) && (address < m_end);
    }
};

// Finds the image without searching its symbols, which dladdr does.
bool FindImage(void* in_address, ImageSpan& out_image)
{
    dl_find_object found;
    if (0 != _dl_find_object(in_address, &found) || nullptr == found.dlfo_link_map)
    {
        return false;
    }
    out_image.m_start = static_cast<const char*>(found.dlfo_map_start);
    out_image.m_end = static_cast<const char*>(found.dlfo_map_end);
    out_image.m_path = found.dlfo_link_map->l_name;
    return true;
}

// The read-only loaded segments of the image holding the address, searched
// for one text.
struct TextSearch
{
    const void* m_address;
    const char* m_text;
    bool m_isImageFound;
    bool m_isTextFound;
};

bool SegmentHoldsAddress(const dl_phdr_info& in_info, const void* in_address)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(in_address);
    for (ElfW(Half) i = 0; i < in_info.dlpi_phnum; ++i)
    {
        const ElfW(Phdr)& segment = in_info.dlpi_phdr[i];
        const uintptr_t start = in_info.dlpi_addr + segment.p_vaddr;
        if (PT_LOAD == segment.p_type && address >= start && address < start + segment.p_memsz)
        {
            return true;
        }
    }
    return false;
}

// Whether the bytes of a loaded image hold the text. Read as they lie in
// memory, beside the red zones an address sanitizer puts between the
// globals of an instrumented image: its check of each read is not for them.
__attribute__((no_sanitize_address)) bool BytesHoldText(const unsigned char* in_bytes, size_t in_size,
                                                          const char* in_text, size_t in_length)
{
    if (0 == in_length || in_size < in_length)
    {
        return 0 == in_length;
    }
    const unsigned char first = static_cast<unsigned char>(in_text[0]);
    for (size_t at = 0; at + in_length <= in_size; ++at)
    {
        if (in_bytes[at] != first)
        {
            continue;
        }
        size_t matched = 1;
        while (matched < in_length && in_bytes[at + matched] == static_cast<unsigned char>(in_text[matched]))
        {
            ++matched;
        }
        if (matched == in_length)
        {
            return true;
        }
    }
    return false;
}

int SearchImageText(dl_phdr_info* in_info, size_t, void* io_search)
{
    TextSearch& search = *static_cast<TextSearch*>(io_search);
    if (!SegmentHoldsAddress(*in_info, search.m_address))
    {
        return 0;
    }
    search.m_isImageFound = true;
    const size_t length = std::strlen(search.m_text);
    for (ElfW(Half) i = 0; i < in_info->dlpi_phnum && !search.m_isTextFound; ++i)
    {
        const ElfW(Phdr)& segment = in_info->dlpi_phdr[i];
        // Texts lie in the read-only data; what the file does not fill is
        // zeroed memory with no text in it.
        if (PT_LOAD != segment.p_type || 0 == (segment.p_flags & PF_R) || 0 != (segment.p_flags & PF_W))
        {
            continue;
        }
        const auto* start = reinterpret_cast<const unsigned char*>(in_info->dlpi_addr + segment.p_vaddr);
        search.m_isTextFound = BytesHoldText(start, segment.p_filesz, search.m_text, length);
    }
    return 1;
}

bool ImageHoldsText(const void* in_address, const char* in_text)
{
    TextSearch search{in_address, in_text, false, false};
    dl_iterate_phdr(&SearchImageText, &search);
    return search.m_isTextFound;
}

AutoPtr<DMCharacteristics::DMInfo> Found(const std::string& in_name, const std::string& in_version, const char* in_marker)
{
    // Traced as the probe's own line.
    if (tavro_trace_on())
    {
        tavro_trace(4, "CheckHandle", __FILE__, __LINE__, "DM: %s; %s is present.", in_name.c_str(), in_marker);
    }
    return AutoPtr<DMCharacteristics::DMInfo>(new DMCharacteristics::DMInfo(in_name, in_version));
}

// The diagnostic-truncation test over frames innermost first (null past
// the last): the driver manager's frames that called the driver, from the
// innermost up to where the application entered it, tell who asked; an API
// function other than a diagnostic one collects records for itself. Frames
// beyond them are never looked at. Sets the index of the frame that decided,
// or of the null frame when the frames ran out.
template <typename FrameAt>
bool DecideDiagMessageTruncWorkaround(FrameAt in_frameAt, size_t& out_decisive)
{
    ImageSpan image;
    bool isImageDM = false;
    bool isInDM = false;
    for (size_t index = 0;; ++index)
    {
        out_decisive = index;
        void* frame = in_frameAt(index);
        if (nullptr == frame)
        {
            return false;
        }
        if (!image.Holds(frame))
        {
            if (FindImage(frame, image))
            {
                isImageDM = (nullptr != image.m_path) && DMCharacteristics::MatchDMLib(image.m_path);
            }
            else
            {
                image = ImageSpan();
                isImageDM = false;
            }
        }
        if (!isImageDM)
        {
            if (isInDM)
            {
                // Back in the application: its call was a diagnostic one.
                return false;
            }
            continue;
        }
        isInDM = true;
        Dl_info symbol;
        if (0 != dladdr(frame, &symbol) && nullptr != symbol.dli_sname &&
            0 == DMCharacteristics::DoNeedsDiagMessageTruncWorkaround(symbol.dli_sname))
        {
            return true;
        }
    }
}

// The test over the whole stack, however deep, captured only as far as the
// decision needs.
bool WalkForDiagMessageTruncWorkaround()
{
    StackFrames stack(FIRST_STACK_ROOM);
    size_t decisive = 0;
    return DecideDiagMessageTruncWorkaround([&](size_t in_index) { return stack.At(in_index); }, decisive);
}

} // namespace

// ---------------------------------------------------------------------------
// Probing

AutoPtr<DMCharacteristics::DMInfo> DMCharacteristics::CheckHandle(void* in_handle)
{
    if (!in_handle)
    {
        return AutoPtr<DMInfo>();
    }
    HandleCloser closer(in_handle);

    if (void* symbol = dlsym(in_handle, "iodbc_version"))
    {
        // A variable pointing at the version text.
        const char* version = *static_cast<const char* const*>(symbol);
        return Found(IODBC_NAME, version ? version : "", "iodbc_version");
    }
    if (dlsym(in_handle, "uodbc_get_stats"))
    {
        // ODBCGetTryWaitValue arrived with 2.2.14.
        const bool isNew = nullptr != dlsym(in_handle, "ODBCGetTryWaitValue");
        return Found(UNIXODBC_NAME,
                     isNew ? UNIXODBC_VERSION_NEW : UNIXODBC_VERSION_OLD,
                     "uodbc_get_stats");
    }
    if (dlsym(in_handle, "DMCallbackGetInfo"))
    {
        return Found(TAVRODM_NAME, VERSION_UNKNOWN, "DMCallbackGetInfo");
    }
    if (void* symbol = dlsym(in_handle, "getFileVersionString"))
    {
        typedef const char* (*VersionFunction)();
        const char* version = reinterpret_cast<VersionFunction>(symbol)();
        return Found(DDDM_NAME, version ? version : "", "getFileVersionString");
    }
    if (dlsym(in_handle, "odbcapi_symtab"))
    {
        return Found(IODBC_NAME, VERSION_UNKNOWN, "odbcapi_symtab");
    }
    TAVRO_TRACE(4, "No symbols found.");
    return AutoPtr<DMInfo>();
}

AutoPtr<DMCharacteristics::DMInfo> DMCharacteristics::CheckLibrary(const std::string& in_path, int in_flags)
{
    void* handle = dlopen(in_path.c_str(), in_flags);
    TAVRO_TRACE(3, "Checking library: %s, handle: %" PRIXPTR ".", in_path.c_str(),
                reinterpret_cast<uintptr_t>(handle));
    return CheckHandle(handle);
}

bool DMCharacteristics::MatchDMLib(const std::string& in_path)
{
    // "odbc" directly followed by the shared-library suffix, anywhere in the
    // path, in any ASCII case. Written out rather than as a regular
    // expression: the diagnostic functions match every image on their path.
    for (size_t position = 0; position + 4 <= in_path.size(); ++position)
    {
        if (StartsWithNoCase(in_path, position, "odbc") && HasLibrarySuffixAt(in_path, position + 4))
        {
            return true;
        }
    }
    return false;
}

bool DMCharacteristics::CheckAddress(void* in_address, int in_flags, CheckAddressState& io_state)
{
    (void)in_flags;
    Dl_info image;
    if (0 == dladdr(in_address, &image))
    {
        TAVRO_TRACE(4, "dladdr failed.");
        return !io_state.m_result.IsNull();
    }
    TAVRO_TRACE(4, "dladdr successful.");
    if (image.dli_fname && MatchDMLib(image.dli_fname) && io_state.m_lastPath != image.dli_fname)
    {
        TAVRO_TRACE(4, "Detected possible driver manager.");
        // The image is mapped already (an address lies in it), so this opens
        // no new library.
        io_state.m_result = CheckLibrary(image.dli_fname, RTLD_LAZY | RTLD_LOCAL);
        io_state.m_lastPath = image.dli_fname;
    }
    return !io_state.m_result.IsNull();
}

// ---------------------------------------------------------------------------
// Detection

AutoPtr<DMCharacteristics::DMInfo> DMCharacteristics::DetectDriverManager()
{
    // A driver manager linked into the application shows in the main program.
    void* program = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL);
    if (!program)
    {
        TAVRO_TRACE(4, "Handle not initialized.");
        return AutoPtr<DMInfo>();
    }
    AutoPtr<DMInfo> info = CheckHandle(program);
    if (!info.IsNull())
    {
        TAVRO_TRACE(4, "Driver manager info loaded.");
        return info;
    }

    // One the application loaded itself with local symbols is on the stack:
    // it called into the driver that is now being set up.
    StackFrames stack(INITIAL_STACK_ROOM);
    const std::vector<void*>& frames = stack.Whole();
    TAVRO_TSTACK(3);
    CheckAddressState state;
    for (size_t index = 0; index < frames.size(); ++index)
    {
        if (CheckAddress(frames[index], RTLD_LAZY | RTLD_LOCAL, state))
        {
            TAVRO_TRACE(4, "Driver manager info loaded at iteration: %d.", static_cast<int>(index));
            return AutoPtr<DMInfo>(state.m_result.Detach());
        }
    }
    AutoPtr<DMInfo> builtIn = DetectBuiltInDriverManager(frames);
    if (!builtIn.IsNull())
    {
        return builtIn;
    }
    TAVRO_TRACE(4, "All attempts to detect DM failed.");
    return AutoPtr<DMInfo>();
}

AutoPtr<DMCharacteristics::DMInfo> DMCharacteristics::DetectBuiltInDriverManager(const std::vector<void*>& in_frames)
{
    // The images that called into this one, innermost first: the driver
    // manager is the first of them, unless a cursor library or a proxy sits
    // between. This image's own texts are never taken for a driver manager's.
    ImageSpan own;
    const bool isOwnKnown = FindImage(reinterpret_cast<void*>(&DMCharacteristics::DetectBuiltInDriverManager), own);
    ImageSpan last;
    for (void* frame : in_frames)
    {
        if ((isOwnKnown && own.Holds(frame)) || last.Holds(frame))
        {
            continue;
        }
        if (!FindImage(frame, last))
        {
            last = ImageSpan();
            continue;
        }
        for (const MessagePrefixMarker& marker : MESSAGE_PREFIX_MARKERS)
        {
            if (ImageHoldsText(frame, marker.m_prefix))
            {
                TAVRO_TRACE(4, "DM: %s; its messages are in %s.", marker.m_name.c_str(),
                            ('\0' == *last.m_path) ? "the program" : last.m_path);
                return AutoPtr<DMInfo>(new DMInfo(marker.m_name, VERSION_UNKNOWN));
            }
        }
    }
    return AutoPtr<DMInfo>();
}

DMCharacteristics::DMCharacteristics() : m_encoding(ENC_INVALID)
{
    const AutoPtr<DMInfo> info = DetectDriverManager();
    if (info.IsNull())
    {
        // Without a recognisable driver manager assume unixODBC, the usual one
        // on Linux: its 2-byte SQLWCHAR read as 4-byte text would be garbled.
        m_name = DRIVERMANAGER_UNKNOWN;
        m_version = VERSION_UNKNOWN;
        m_odbcInstLibs = UNIXODBC_ODBCINSTLIB_VECTOR;
        m_encoding = ENC_UTF_16LE;
    }
    else
    {
        m_name = info->m_name;
        m_version = info->m_version;
        for (const DMConventions& conventions : KNOWN_DRIVER_MANAGERS)
        {
            if (conventions.m_name == m_name)
            {
                m_odbcInstLibs = conventions.m_odbcInstLibs;
                m_encoding = conventions.m_encoding;
                break;
            }
        }
    }
    TAVRO_TRACE(1, "Driver manager name: %s", m_name.c_str());
    TAVRO_TRACE(1, "Driver manager version: %s", m_version.c_str());
    TAVRO_TRACE(1, "Driver manager ODBCInstLib: %s",
                m_odbcInstLibs.empty() ? "Not loaded" : m_odbcInstLibs.front().c_str());
    TAVRO_TRACE(1, "Driver manager encoding %d", static_cast<int>(m_encoding));
}

// ---------------------------------------------------------------------------
// Diagnostic message truncation

int DMCharacteristics::DoNeedsDiagMessageTruncWorkaround(const std::string& in_symbolName)
{
    if (in_symbolName.size() < 3 || 0 != AsciiCompareNoCaseN(in_symbolName.c_str(), "SQL", 3))
    {
        return 2;
    }
    for (const char* diagnosticFunction : DIAGNOSTIC_FUNCTIONS)
    {
        if (ContainsNoCase(in_symbolName, diagnosticFunction))
        {
            return 1;
        }
    }
    return 0;
}

bool DMCharacteristics::NeedsDiagMessageTruncWorkaround() const
{
    // A calling site seen before on this thread answers as it did: an
    // application reading a warning per row would otherwise pay a stack walk
    // on every read.
    const uintptr_t ownCfa = reinterpret_cast<uintptr_t>(__builtin_dwarf_cfa());
    if (const CallSiteAnswer* known = ThreadCallSites().Find(ownCfa))
    {
        return known->m_answer;
    }
    s_diagnosticStackWalks.fetch_add(1, std::memory_order_relaxed);

    UnwoundStack stack(MAX_CALL_SITE_FRAMES + FIRST_STACK_ROOM);
    stack.Capture();
    const std::vector<UnwoundFrame>& frames = stack.Frames();
    // The frame with this function's frame address returns into its caller,
    // where the chain to decide on begins.
    size_t first = 0;
    while (first < frames.size() && frames[first].m_cfa != ownCfa)
    {
        ++first;
    }
    if (first == frames.size())
    {
        return WalkForDiagMessageTruncWorkaround();
    }
    size_t decisive = 0;
    const bool answer = DecideDiagMessageTruncWorkaround(
        [&](size_t in_index) {
            const size_t at = first + in_index;
            return (at < frames.size()) ? reinterpret_cast<void*>(frames[at].m_returnAddress) : nullptr;
        },
        decisive);
    if (first + decisive < frames.size())
    {
        RememberCallSite(frames, first, first + decisive, answer);
        return answer;
    }
    // The chain is longer than the capture: walked whole, not remembered.
    return WalkForDiagMessageTruncWorkaround();
}

uint64_t DMCharacteristics::GetDiagnosticStackWalkCount()
{
    return s_diagnosticStackWalks.load(std::memory_order_relaxed);
}

} // namespace Support
} // namespace Tavro
