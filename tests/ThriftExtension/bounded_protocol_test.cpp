
// Thrift stores a type byte into its type enumeration as it stands; a byte
// that names no type is refused before it is.
TEST(BoundedProtocol, TypeCodesOutsideThriftsTypesAreRefused)
{
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"field type 93", Bytes({93, 0, 1, 0})},
        {"list element type 0x7F", Bytes({0x0C, 0, 4, 0x0F, 0, 1, 0x7F, 0, 0, 0, 1, 0, 0})},
        {"field type T_VOID", Bytes({1, 0, 1, 0})},
    };
    for (const auto& hostile : cases)
    {
        auto protocol = ProtocolOver(hostile.bytes);
        hs2::TColumn column;
        try
        {
            column.read(protocol.get());
            ADD_FAILURE() << hostile.name << " decoded";
        }
        catch (const apache::thrift::protocol::TProtocolException& e)
        {
            EXPECT_EQ(apache::thrift::protocol::TProtocolException::INVALID_DATA, e.getType()) << hostile.name;
        }
    }
    std::string name;
    apache::thrift::protocol::TMessageType type;
    int32_t sequence = 0;
    auto protocol = ProtocolOver(Bytes({0x80, 0x01, 0x00, 0x5D, 0, 0, 0, 1, 'X', 0, 0, 0, 1}));
    EXPECT_THROW(protocol->readMessageBegin(name, type, sequence), apache::thrift::protocol::TProtocolException);
}
