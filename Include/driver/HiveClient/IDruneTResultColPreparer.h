#pragma once

namespace Tavro {
namespace Drune {

// Readies one column of a columnar row set before its first row is read;
// run for every column at each new page.
class IDruneTResultColPreparer
{
public:
    virtual ~IDruneTResultColPreparer();

    virtual void Prepare() = 0;
};

} // namespace Drune
} // namespace Tavro
