#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "Support/tavro_wstring.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

// A constant leaf, parsed once when the tree is built and immutable after:
// no children, no open state, the same value on every read.
class ETLiteral : public ETValueExpr
{
public:
    void AcceptVisitor(ETNodeVisitor* in_visitor) override;
    ETNodeType GetNodeType() const override;
    ET_DECLARE_OPEN_LEAF_OPERATIONS();
    // Every index raises the invalid-argument error.
    ETNode* GetChild(size_t in_index) override;

protected:
    ETLiteral() = default;
};

// A byte string given as hexadecimal text (two digits a byte, either case).
class ETBinaryLiteral : public ETLiteral
{
public:
    // The text's length must be even (an internal assertion); a character
    // that is no hexadecimal digit raises the DSI's conversion error.
    explicit ETBinaryLiteral(const Support::tavro_wstring& in_value);

    Support::tavro_wstring GetLogString() const override;
    // From the request's offset, at most its maximum size; an empty string
    // writes nothing.
    bool RetrieveData(ETDataRequest& io_request) override;

private:
    std::vector<unsigned char> m_value;
};

// A character string, kept as written and converted to the consumer's
// encoding on every read.
class ETVariableLiteral : public ETLiteral
{
public:
    explicit ETVariableLiteral(const Support::tavro_wstring& in_value);

    Support::tavro_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& io_request) override;

private:
    Support::tavro_wstring m_value;
};

} // namespace SQLEngine
} // namespace Tavro
