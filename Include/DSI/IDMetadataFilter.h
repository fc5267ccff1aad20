#pragma once

#include "DSI/DSIMetadataFilter.h"

namespace Tavro {
namespace DSI {

// An identifier argument (the statement's metadata-ID attribute is on): the
// text between the first two identifier quotes, or else the argument without
// its trailing blanks, compared ignoring case. A null argument passes every
// row.
class IDMetadataFilter : public StringMetadataFilter
{
public:
    IDMetadataFilter(IConnection* in_connection, const Support::tavro_wstring& in_value,
                     const Support::tavro_wstring& in_quote, DSIOutputMetadataColumnTag in_tag, bool in_isWide);
    ~IDMetadataFilter() override;

    Support::AutoPtr<DSIMetadataFilter> Clone() const override;
    bool Filter() const override;
    void LogFilter(Support::ILogger* in_log) const override;
    void Accept(DSIMetadataRestrictionGenerator* in_generator) const override;

    // The processed identifier.
    virtual void GetStringFilterValue(Support::tavro_wstring& out_value) const;

private:
    // For Clone: the identifier is taken as processed already.
    IDMetadataFilter(IConnection* in_connection, const Support::tavro_wstring& in_identifier,
                     DSIOutputMetadataColumnTag in_tag, bool in_isWide);

    static Support::tavro_wstring ProcessFilter(const Support::tavro_wstring& in_value,
                                                const Support::tavro_wstring& in_quote);

    Support::tavro_wstring m_identifier;
};

} // namespace DSI
} // namespace Tavro
