#include "ODBC/FPExceptionDisabler.h"

#include "Tools/trace.h"

#include <cerrno>

FPExceptionDisabler::FPExceptionDisabler() noexcept : m_savedEnvironment(), m_isHeld(false)
{
    errno = 0;
    // Saves the caller's environment, clears the flags and turns traps off.
    m_isHeld = (0 == feholdexcept(&m_savedEnvironment));
    if (!m_isHeld)
    {
        TAVRO_TRACE(1, "feholdexcept failed:");
    }
}

FPExceptionDisabler::~FPExceptionDisabler()
{
    if (!m_isHeld)
    {
        return;
    }
    errno = 0;
    // The call's own flags are not the caller's business.
    if (0 != feclearexcept(FE_ALL_EXCEPT))
    {
        TAVRO_TRACE(1, "feclearexcept(FE_ALL_EXCEPT) failed:");
    }
    errno = 0;
    if (0 != feupdateenv(&m_savedEnvironment))
    {
        TAVRO_TRACE(1, "feupdateenv() failed:");
    }
}
