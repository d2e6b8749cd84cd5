// The bank layout tables: packed records of the sizes the gateway expects, and a parameter block
// whose named fields do not overlap.

#include "core/image/bank_layout.h"

#include <gtest/gtest.h>

namespace cfr {
namespace {

// Checks the layout tables against the sizes the compiled banks use. Expect_Packed walks a
// record's fields and requires each to start where the previous one ended and to name the source
// of its value. It also requires the last field to end at the record size, which Layout_Size must
// report too. The parameter block only has to keep its fields in ascending order without overlap,
// gaps allowed, ending at 2048 bytes.
template <class Record>
void Expect_Packed(std::span<const Layout_Field<Record>> layout, std::uint32_t size, const char* name) {
    std::uint32_t next = 0;
    for (const Layout_Field<Record>& field : layout) {
        EXPECT_EQ(field.offset, next) << name << ": " << field.name;
        const bool has_source =
            field.kind == Field_Kind::String_Ref ? field.reference != nullptr : field.value != nullptr;
        EXPECT_TRUE(has_source) << name << ": " << field.name;
        if (field.kind == Field_Kind::Text_Pointer) {
            EXPECT_NE(field.text, nullptr) << name << ": " << field.name;
        }
        next = field.offset + Field_Size(field.kind);
    }
    EXPECT_EQ(next, size) << name;
    EXPECT_EQ(Layout_Size(layout), size) << name;
}

TEST(Image_Layout, Records_Are_Packed_To_Their_Sizes) {
    Expect_Packed(OPC_UA_Header_Layout(), 16, "bank 2 header");
    Expect_Packed(OPC_UA_Variable_Layout(), 16, "variable record");
    // The 212-byte header is why the MQTT tests find the shared empty-text byte at 212 and the
    // first record at 213.
    Expect_Packed(MQTT_Header_Layout(), 212, "bank 3 header");
    Expect_Packed(MQTT_Subscribe_Layout(), 27, "subscribe record");
    Expect_Packed(MQTT_Publish_Layout(), 49, "publish record");
}

TEST(Image_Layout, Parameter_Block_Fields_Do_Not_Overlap) {
    std::uint32_t end = 0;
    for (const Block_Field& field : Parameter_Block_Layout()) {
        EXPECT_GE(field.offset, end) << field.name;
        end = field.offset + field.size;
    }
    EXPECT_EQ(end, 2048u);
}

} // namespace
} // namespace cfr
