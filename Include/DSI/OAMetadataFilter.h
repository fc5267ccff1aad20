#pragma once

#include "DSI/DSIMetadataFilter.h"

#include <string>

namespace Tavro {
namespace DSI {

// An ordinary argument: the cell must hold exactly the argument's bytes in
// the column's encoding (case and blanks count). The argument is encoded once,
// here. A null argument passes every row.
class OAMetadataFilter : public StringMetadataFilter
{
public:
    OAMetadataFilter(IConnection* in_connection, const Support::tavro_wstring& in_value,
                     DSIOutputMetadataColumnTag in_tag, bool in_isWide);
    ~OAMetadataFilter() override;

    Support::AutoPtr<DSIMetadataFilter> Clone() const override;
    bool Filter() const override;
    void LogFilter(Support::ILogger* in_log) const override;
    void Accept(DSIMetadataRestrictionGenerator* in_generator) const override;

    // The argument as given.
    virtual void GetStringFilterValue(Support::tavro_wstring& out_value) const;

private:
    Support::tavro_wstring m_value;
    std::string m_encodedValue;
};

} // namespace DSI
} // namespace Tavro
