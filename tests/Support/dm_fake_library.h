// Loads a stand-in driver-manager library (dm/fake_dm.cpp) with local symbols
// and runs test code underneath its entry points.
#pragma once

#include <dlfcn.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace FerrowTest
{

class FakeDMLibrary
{
public:
    explicit FakeDMLibrary(const std::string& in_path) : m_handle(dlopen(in_path.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        if (!m_handle)
        {
            throw std::runtime_error("cannot load " + in_path + ": " + dlerror());
        }
    }

    ~FakeDMLibrary() { dlclose(m_handle); }

    FakeDMLibrary(const FakeDMLibrary&) = delete;
    FakeDMLibrary& operator=(const FakeDMLibrary&) = delete;

    // Runs the action inside the library function (SQLGetDiagRecW or
    // fake_dm_helper).
    void CallThrough(const char* in_function, const std::function<void()>& in_action) const
    {
        typedef int (*Entry)(Callback, void*);
        reinterpret_cast<Entry>(Symbol(in_function))(&Run, const_cast<std::function<void()>*>(&in_action));
    }

    // Runs the action inside SQLExecDirectW, through SQLGetDiagRecW when asked.
    void CallThroughExecute(bool in_viaDiag, const std::function<void()>& in_action) const
    {
        typedef int (*Entry)(Callback, void*, int);
        reinterpret_cast<Entry>(Symbol("SQLExecDirectW"))(
            &Run, const_cast<std::function<void()>*>(&in_action), in_viaDiag ? 1 : 0);
    }

private:
    typedef int (*Callback)(void*);

    static int Run(void* in_action)
    {
        (*static_cast<std::function<void()>*>(in_action))();
        return 0;
    }

    void* Symbol(const char* in_name) const
    {
        void* symbol = dlsym(m_handle, in_name);
        if (!symbol)
        {
            throw std::runtime_error(std::string("missing ") + in_name);
        }
        return symbol;
    }

    void* m_handle;
};

} // namespace FerrowTest
