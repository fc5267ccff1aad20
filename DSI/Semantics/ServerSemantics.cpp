/*
 * Supplies the server-side defaults for a driver that overrides nothing: empty strings, a default
 * id, no version chosen and no objection to a connection. The version is read from the driver's
 * properties, and type descriptors come from the standard types.
 */
#include "DSI/ServerSemantics.h"

#include "DSI/IDriver.h"
#include "Support/AttributeData.h"
#include "Support/Exceptions/ErrorException.h"

namespace Tavro {
namespace DSI {

using Support::tavro_wstring;

namespace {

// The getters return references, so their fallback values need static storage; a local would
// dangle.
const tavro_wstring g_emptyStr(L"");
const Support::TDWGuid g_invalidGuid;

} // namespace

ServerSemantics::~ServerSemantics() = default;

const Support::TDWGuid& ServerSemantics::GetDSIIType() const
{
    return g_invalidGuid;
}

const tavro_wstring& ServerSemantics::GetDSIIVersion() const
{
    // The driver base always sets its version; a driver that does not gets
    // an empty version rather than a dereferenced null.
    const Support::AttributeData* version = m_driver.GetProperty(DSI_DRIVER_DRIVER_VER);
    if ((nullptr == version) || (nullptr == version->GetWStringValue()))
    {
        return g_emptyStr;
    }
    // Refers to the string held by the driver's attribute, so it is valid no longer than that
    // string.
    return *version->GetWStringValue();
}

const tavro_wstring& ServerSemantics::GetDSIIConfig() const
{
    return g_emptyStr;
}

const tavro_wstring& ServerSemantics::GetServerSettingPrefix() const
{
    return g_emptyStr;
}

std::vector<tavro_wstring>::const_iterator
ServerSemantics::NegotiateDSIIVersionOnConnection(IConnection&, const std::vector<tavro_wstring>& in_offeredVersions,
                                                  bool, tavro_wstring&) const
{
    // The end iterator means no version was chosen; compare it with the end of the very vector
    // that was passed in.
    return in_offeredVersions.end();
}

TypeDescriptor ServerSemantics::CreateTypeDescriptor(const Support::SqlTypeMetadata& in_metadata) const
{
    return TypeDescriptor::GetDescriptorForStandardType(in_metadata);
}

bool ServerSemantics::ProvideRemoteIPDuringConnect(IConnection&) const
{
    return true;
}

void ServerSemantics::SetJDBCVersion(IEnvironment&, int) {}

Support::AutoPtr<Support::ErrorException> ServerSemantics::ShouldAcceptConnection(ConnRejectionContext, IConnection&,
                                                                                  const SupportedFeatures&)
{
    // An empty pointer means there is no error to refuse the connection with.
    return Support::AutoPtr<Support::ErrorException>();
}

} // namespace DSI
} // namespace Tavro
