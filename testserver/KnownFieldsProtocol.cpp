#include "KnownFieldsProtocol.h"

#include <thrift/protocol/TProtocolTypes.h>

namespace FerrowTestServer {

namespace {

// The first field id of the extension protocol's fields.
constexpr int16_t kFirstExtensionField = 1281;

std::shared_ptr<apache::thrift::protocol::TProtocol> Unowned(apache::thrift::protocol::TProtocol& protocol)
{
    return std::shared_ptr<apache::thrift::protocol::TProtocol>(&protocol,
                                                                 [](apache::thrift::protocol::TProtocol*) {});
}

} // namespace

KnownFieldsProtocol::KnownFieldsProtocol(apache::thrift::protocol::TProtocol& protocol)
    : TProtocolDecorator(Unowned(protocol))
{
}

uint32_t KnownFieldsProtocol::readFieldBegin_virt(std::string& name, apache::thrift::protocol::TType& fieldType,
                                                  int16_t& fieldId)
{
    uint32_t read = 0;
    for (;;)
    {
        read += TProtocolDecorator::readFieldBegin_virt(name, fieldType, fieldId);
        if (apache::thrift::protocol::T_STOP == fieldType || fieldId < kFirstExtensionField)
        {
            return read;
        }
        read += skip_virt(fieldType);
        read += readFieldEnd_virt();
    }
}

uint32_t KnownFieldsProtocol::skip_virt(apache::thrift::protocol::TType type)
{
    // Through this protocol, so that a skipped struct's own fields are read
    // the same way.
    return apache::thrift::protocol::skip(*this, type);
}

} // namespace FerrowTestServer
