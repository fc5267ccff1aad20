// The libcurl functions the driver calls, defined here (hidden, like every
// other symbol of the layers) over libcurl loaded with dlopen the first time
// one of them is called, instead of linking libcurl.
//
// Linked, libcurl would put itself and about twenty-five libraries of its own
// (HTTP/2, IDN, SSH, LDAP, GnuTLS, Kerberos, compression) into the scope of
// the driver's library. A driver manager looks every ODBC function up in that
// scope at each connect, and each name the driver does not define is searched
// through every library in it. Loaded on its own, libcurl keeps its
// dependencies in its own scope; it is the same library (the OpenSSL build,
// soname libcurl.so.4), called the same way.
//
// The library is never closed: libcurl's global state lives until the
// process ends, as it would for a linked dependency.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>

namespace {

const char CURL_LIBRARY_NAME[] = "libcurl.so.4";

// What a call answers when libcurl could not be loaded.
const char NOT_LOADED_TEXT[] = "libcurl (libcurl.so.4) could not be loaded";

struct CurlFunctions
{
    CURLcode (*globalInit)(long);
    void (*globalCleanup)();
    CURL* (*easyInit)();
    CURLcode (*easySetopt)(CURL*, CURLoption, ...);
    CURLcode (*easyPerform)(CURL*);
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
    void (*easyCleanup)(CURL*);
    void (*easyReset)(CURL*);
    const char* (*easyStrerror)(CURLcode);
    char* (*easyEscape)(CURL*, const char*, int);
    void (*free)(void*);
    curl_slist* (*slistAppend)(curl_slist*, const char*);
    void (*slistFreeAll)(curl_slist*);
    curl_version_info_data* (*versionInfo)(CURLversion);
};

template <typename Function>
bool Resolve(void* in_library, const char* in_name, Function& out_function)
{
    out_function = reinterpret_cast<Function>(dlsym(in_library, in_name));
    return nullptr != out_function;
}

bool ResolveAll(void* in_library, CurlFunctions& out_functions)
{
    return Resolve(in_library, "curl_global_init", out_functions.globalInit) &&
           Resolve(in_library, "curl_global_cleanup", out_functions.globalCleanup) &&
           Resolve(in_library, "curl_easy_init", out_functions.easyInit) &&
           Resolve(in_library, "curl_easy_setopt", out_functions.easySetopt) &&
           Resolve(in_library, "curl_easy_perform", out_functions.easyPerform) &&
           Resolve(in_library, "curl_easy_getinfo", out_functions.easyGetinfo) &&
           Resolve(in_library, "curl_easy_cleanup", out_functions.easyCleanup) &&
           Resolve(in_library, "curl_easy_reset", out_functions.easyReset) &&
           Resolve(in_library, "curl_easy_strerror", out_functions.easyStrerror) &&
           Resolve(in_library, "curl_easy_escape", out_functions.easyEscape) &&
           Resolve(in_library, "curl_free", out_functions.free) &&
           Resolve(in_library, "curl_slist_append", out_functions.slistAppend) &&
           Resolve(in_library, "curl_slist_free_all", out_functions.slistFreeAll) &&
           Resolve(in_library, "curl_version_info", out_functions.versionInfo);
}

// Null when libcurl or one of its functions is missing.
const CurlFunctions* LoadCurl()
{
    static CurlFunctions functions = {};
    void* library = dlopen(CURL_LIBRARY_NAME, RTLD_NOW | RTLD_LOCAL);
    if (nullptr == library)
    {
        return nullptr;
    }
    if (!ResolveAll(library, functions))
    {
        dlclose(library);
        return nullptr;
    }
    return &functions;
}

const CurlFunctions* Curl()
{
    static const CurlFunctions* const s_functions = LoadCurl();
    return s_functions;
}

// The option's type is its number's ten-thousands (curl.h's CURLOPTTYPE_*):
// the one argument is read and passed on as that type.
CURLcode SetOption(const CurlFunctions& in_curl, CURL* in_handle, CURLoption in_option, va_list io_arguments)
{
    using AnyFunction = void (*)();
    const long type = (static_cast<long>(in_option) / 10000) * 10000;
    if (CURLOPTTYPE_LONG == type)
    {
        return in_curl.easySetopt(in_handle, in_option, va_arg(io_arguments, long));
    }
    if (CURLOPTTYPE_OFF_T == type)
    {
        return in_curl.easySetopt(in_handle, in_option, va_arg(io_arguments, curl_off_t));
    }
    if (CURLOPTTYPE_FUNCTIONPOINT == type)
    {
        return in_curl.easySetopt(in_handle, in_option, va_arg(io_arguments, AnyFunction));
    }
    return in_curl.easySetopt(in_handle, in_option, va_arg(io_arguments, void*));
}

} // namespace

extern "C" {

CURLcode curl_global_init(long in_flags)
{
    const CurlFunctions* curl = Curl();
    return (nullptr == curl) ? CURLE_FAILED_INIT : curl->globalInit(in_flags);
}

void curl_global_cleanup(void)
{
    if (const CurlFunctions* curl = Curl())
    {
        curl->globalCleanup();
    }
}

CURL* curl_easy_init(void)
{
    const CurlFunctions* curl = Curl();
    return (nullptr == curl) ? nullptr : curl->easyInit();
}

CURLcode curl_easy_setopt(CURL* in_handle, CURLoption in_option, ...)
{
    const CurlFunctions* curl = Curl();
    if (nullptr == curl)
    {
        return CURLE_FAILED_INIT;
    }
    va_list arguments;
    va_start(arguments, in_option);
    const CURLcode result = SetOption(*curl, in_handle, in_option, arguments);
    va_end(arguments);
    return result;
}

CURLcode curl_easy_perform(CURL* in_handle)
{
    const CurlFunctions* curl = Curl();
    return (nullptr == curl) ? CURLE_FAILED_INIT : curl->easyPerform(in_handle);
}

// Every piece of information is asked for with a pointer to its place.
CURLcode curl_easy_getinfo(CURL* in_handle, CURLINFO in_info, ...)
{
    const CurlFunctions* curl = Curl();
    if (nullptr == curl)
    {
        return CURLE_FAILED_INIT;
    }
    va_list arguments;
    va_start(arguments, in_info);
    void* place = va_arg(arguments, void*);
    va_end(arguments);
    return curl->easyGetinfo(in_handle, in_info, place);
}

void curl_easy_cleanup(CURL* in_handle)
{
    if (const CurlFunctions* curl = Curl())
    {
        curl->easyCleanup(in_handle);
    }
}

void curl_easy_reset(CURL* in_handle)
{
    if (const CurlFunctions* curl = Curl())
    {
        curl->easyReset(in_handle);
    }
}

const char* curl_easy_strerror(CURLcode in_code)
{
    const CurlFunctions* curl = Curl();
    return (nullptr == curl) ? NOT_LOADED_TEXT : curl->easyStrerror(in_code);
}

char* curl_easy_escape(CURL* in_handle, const char* in_text, int in_length)
{
    const CurlFunctions* curl = Curl();
    return (nullptr == curl) ? nullptr : curl->easyEscape(in_handle, in_text, in_length);
}

void curl_free(void* in_memory)
{
    if (const CurlFunctions* curl = Curl())
    {
        curl->free(in_memory);
    }
}

curl_slist* curl_slist_append(curl_slist* io_list, const char* in_text)
{
    const CurlFunctions* curl = Curl();
    return (nullptr == curl) ? nullptr : curl->slistAppend(io_list, in_text);
}

void curl_slist_free_all(curl_slist* in_list)
{
    if (const CurlFunctions* curl = Curl())
    {
        curl->slistFreeAll(in_list);
    }
}

curl_version_info_data* curl_version_info(CURLversion in_version)
{
    const CurlFunctions* curl = Curl();
    return (nullptr == curl) ? nullptr : curl->versionInfo(in_version);
}

} // extern "C"
