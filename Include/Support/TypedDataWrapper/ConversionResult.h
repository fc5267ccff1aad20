// The outcome of one value conversion. Declared here with what the support
// layer uses; the typed data model defines it.
#ifndef FERROW_SUPPORT_TYPEDDATAWRAPPER_CONVERSIONRESULT_H
#define FERROW_SUPPORT_TYPEDDATAWRAPPER_CONVERSIONRESULT_H

namespace Tavro
{
namespace Support
{

class IWarningListener;

/// A heap object; whoever owns one deletes it through the virtual destructor.
class ConversionResult
{
public:
    virtual ~ConversionResult();

    /// A warning is posted to the listener and false returned. An error is
    /// raised as an ErrorException (with row and column) when in_throw is
    /// set, otherwise posted to the listener as an error, and true returned.
    /// The result itself is neither changed nor freed.
    bool Check(IWarningListener& in_listener, int in_column, long long in_row, bool in_throw) const;
};

} // namespace Support
} // namespace Tavro

#endif
