// A tiny library that the shared-library tests load at run time. It is built
// once per version number, so that a predicate can tell the builds apart
// through the version function, as real callers check a library's version.

#ifndef FERROW_TESTLIB_VERSION
#error "FERROW_TESTLIB_VERSION must be defined by the build"
#endif

extern "C" {

__attribute__((visibility("default"))) int ferrow_testlib_version()
{
    return FERROW_TESTLIB_VERSION;
}

__attribute__((visibility("default"))) int ferrow_testlib_add(int in_left, int in_right)
{
    return in_left + in_right;
}

} // extern "C"
