// A request as a server whose IDL lacks the extension protocol reads it:
// the generated reader of such a server skips a field id it does not know,
// so the client's extension fields (ids from 1281 on) never reach the
// handler.
#pragma once

#include <thrift/protocol/TProtocolDecorator.h>

namespace FerrowTestServer {

class KnownFieldsProtocol : public apache::thrift::protocol::TProtocolDecorator
{
public:
    // Reads through the protocol, which must outlive this one.
    explicit KnownFieldsProtocol(apache::thrift::protocol::TProtocol& protocol);

    uint32_t readFieldBegin_virt(std::string& name, apache::thrift::protocol::TType& fieldType,
                                 int16_t& fieldId) override;
    uint32_t skip_virt(apache::thrift::protocol::TType type) override;
};

} // namespace FerrowTestServer
