// The attribute store of one ODBC environment. The ODBC version and the
// output-NTS switch live in the DSI environment's properties; connection
// pooling and the driver manager's encoding code are kept here. Until the
// application has set the ODBC version every other attribute is refused
// with HY010, and the version is told to the environment's diagnostics so
// that they report the matching SQLSTATEs.
#pragma once

#include "ODBC/Attributes.h"
#include "Support/AttributeData.h"

#include <cstdint>
#include <map>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace DSI {
class IEnvironment;
} // namespace DSI

namespace ODBC {

class DiagManager;

/// The id under which the driver manager's wide encoding is read as a code:
/// 1 UTF-16, 2 UTF-8, 3 UTF-32, 0 any other.
constexpr int32_t ENV_ATTR_DRIVER_MANAGER_ENCODING = 1065;

class EnvironmentAttributes : public Attributes
{
public:
    /// All three are borrowed from the owning environment and outlive the
    /// store.
    EnvironmentAttributes(DSI::IEnvironment& in_dsiEnvironment, Support::ILogger* in_log,
                          DiagManager& in_diagnostics);

    ~EnvironmentAttributes() override;

    void AttributeChanged(int32_t in_attribute, void* in_value, int32_t in_length) override;

    void GetAttribute(int32_t in_attribute, void* out_buffer, int32_t in_bufferLength,
                      int32_t* out_stringLength) override;

    /// The value itself (owned by the store or the DSI environment), under
    /// the lock; the ODBC layer reads the application's version this way.
    const Support::AttributeData* GetAttribute(int32_t in_attribute);

    void SetAttribute(int32_t in_attribute, void* in_value, int32_t in_length) override;

    /// HY010 "FuncSeqErr" until the ODBC version has been set.
    void CheckFunctionSequenceError() const;

    /// The code of the driver manager's wide encoding (see the id above).
    static uint32_t DriverManagerEncodingCode();

private:
    void Initialize();

    /// The lookup, without the lock.
    const Support::AttributeData* GetAttributeData(int32_t in_attribute);

    Support::AttributeType KindForSetting(int32_t in_attribute) const;

    void StoreValue(int32_t in_attribute, Support::AutoPtr<Support::AttributeData> in_value);

    void ApplyOdbcVersion(uint32_t in_version);

    DSI::IEnvironment& m_dsiEnvironment;
    Support::ILogger* m_log;
    DiagManager& m_diagnostics;
    std::map<int32_t, Support::AttributeType> m_kinds;
    bool m_isVersionSet;
};

} // namespace ODBC
} // namespace Tavro
