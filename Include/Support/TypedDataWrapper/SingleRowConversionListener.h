// The listener of one value's conversion, kept on the converter's stack: it
// keeps a copy of the last outcome posted, so when a routine posts a warning
// and then an error only the error reaches the caller. A clean conversion
// allocates nothing; each post costs one copy.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/IConversionListener.h"

namespace Tavro {
namespace Support {

class SingleRowConversionListener final : public IConversionListener
{
public:
    SingleRowConversionListener() = default;
    ~SingleRowConversionListener() override;

    SingleRowConversionListener(const SingleRowConversionListener&) = delete;
    SingleRowConversionListener& operator=(const SingleRowConversionListener&) = delete;

    /// Keeps a copy of in_result in place of the copy kept before.
    void Post(const ConversionResult& in_result) override;

    bool HasResult() const { return !m_result.IsNull(); }

    /// The kept copy, owned by the caller from now on; the listener is empty
    /// afterwards. Empty when nothing was posted.
    AutoPtr<ConversionResult> TakeResult() { return std::move(m_result); }

private:
    AutoPtr<ConversionResult> m_result;
};

} // namespace Support
} // namespace Tavro
