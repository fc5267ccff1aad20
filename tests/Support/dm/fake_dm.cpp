// A stand-in driver-manager library for the detection tests: built once per
// set of marker symbols (FAKE_DM_* definitions, see platform.cmake). Every
// build also has entry points named like driver-manager functions that call
// back into the test, so that the test runs with frames of this library on
// its stack.
#define FAKE_DM_EXPORT extern "C" __attribute__((visibility("default")))
#define FAKE_DM_EXPORT_DATA __attribute__((visibility("default")))

// Marker variables keep C names.
extern "C" {
#if defined(FAKE_DM_IODBC_VERSION) || defined(FAKE_DM_IODBC_NO_VERSION)
extern const char* iodbc_version;
#endif
#ifdef FAKE_DM_IODBC_SYMTAB
extern int odbcapi_symtab[4];
#endif
}

#ifdef FAKE_DM_IODBC_VERSION
FAKE_DM_EXPORT_DATA const char* iodbc_version = FAKE_DM_IODBC_VERSION;
#endif
#ifdef FAKE_DM_IODBC_NO_VERSION
FAKE_DM_EXPORT_DATA const char* iodbc_version = nullptr;
#endif
#ifdef FAKE_DM_UNIXODBC
FAKE_DM_EXPORT int uodbc_get_stats()
{
    return 0;
}
#endif
#ifdef FAKE_DM_UNIXODBC_NEW
FAKE_DM_EXPORT int ODBCGetTryWaitValue()
{
    return 0;
}
#endif
#ifdef FAKE_DM_TAVRODM
FAKE_DM_EXPORT int DMCallbackGetInfo()
{
    return 0;
}
#endif
#ifdef FAKE_DM_DDDM_VERSION
FAKE_DM_EXPORT const char* getFileVersionString()
{
    return FAKE_DM_DDDM_VERSION;
}
#endif
#ifdef FAKE_DM_DDDM_NO_VERSION
FAKE_DM_EXPORT const char* getFileVersionString()
{
    return nullptr;
}
#endif
#ifdef FAKE_DM_IODBC_SYMTAB
FAKE_DM_EXPORT_DATA int odbcapi_symtab[4] = {0, 0, 0, 0};
#endif

typedef int (*FakeDMCallback)(void*);

// The value goes through an empty asm after the call, so no call below is a
// tail call: each function keeps its frame on the stack while the callback runs.
static int Kept(int in_value)
{
    __asm__ volatile("" : "+r"(in_value));
    return in_value;
}

FAKE_DM_EXPORT __attribute__((noinline)) int SQLGetDiagRecW(FakeDMCallback in_callback, void* in_arg)
{
    return Kept(in_callback(in_arg));
}

// An API function other than a diagnostic one, built like SQLGetDiagRecW so
// that a call through either from one place leaves the same frames.
FAKE_DM_EXPORT __attribute__((noinline)) int SQLFetch(FakeDMCallback in_callback, void* in_arg)
{
    return Kept(in_callback(in_arg));
}

// An API function that, like a driver manager collecting diagnostics, may
// call its own diagnostic function.
FAKE_DM_EXPORT __attribute__((noinline)) int SQLExecDirectW(FakeDMCallback in_callback, void* in_arg, int in_viaDiag)
{
    return Kept(in_viaDiag ? SQLGetDiagRecW(in_callback, in_arg) : in_callback(in_arg));
}

// A helper of the driver manager that is no ODBC function.
FAKE_DM_EXPORT __attribute__((noinline)) int fake_dm_helper(FakeDMCallback in_callback, void* in_arg)
{
    return Kept(in_callback(in_arg));
}
