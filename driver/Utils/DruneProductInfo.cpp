#include "driver/Core/DruneConstants.h"
#include "driver/Utils/DruneUtils.h"

#include "DriverSupport/DSProductHelper.h"

namespace Tavro {
namespace Drune {

using DriverSupport::DSProductHelper;
using Support::tavro_wstring;

namespace {

void RecordProductInfo(const wchar_t* in_configEnvVarPostfix, const wchar_t* in_configFileSuffix)
{
    DSProductHelper::SetProductInfo(tavro_wstring("FerrowODBC.did"), tavro_wstring("Tavro Ferrow ODBC Driver"),
                                    tavro_wstring(DRUNE_DRIVER_VERSION), "Tavro Apache Ferrow ODBC Driver",
                                    in_configEnvVarPostfix, in_configFileSuffix, tavro_wstring("Tavro"));
}

} // namespace

void DruneUtils::SetProductInfo()
{
    // The driver name recorded first tells whether this is the OCI edition,
    // whose configuration file and variable have names of their own.
    RecordProductInfo(L"FERROWINI", L".ferrowodbc.ini");
    if (IsOciDriver())
    {
        RecordProductInfo(L"OCIFERROWINI", L".ociferrowodbc.ini");
    }
}

} // namespace Drune
} // namespace Tavro
