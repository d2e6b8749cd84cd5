#pragma once
// Little-endian writing into a bank buffer. Every write is bounded: a write that would pass the
// end of the buffer throws Image_Error instead, so no layout mistake can reach past a buffer.

#include "core/image/bank_layout.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cfr {

// A compile-ending error; the message says what is wrong where.
class Image_Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Bank_Writer {
public:
    Bank_Writer(std::span<std::uint8_t> buffer_, std::size_t position_)
        : buffer(buffer_), position(position_) {}

    void U8(std::uint32_t value) { Put<1>(value); }
    void U16(std::uint32_t value) { Put<2>(value); }
    void U32(std::uint32_t value) { Put<4>(value); }
    void Bytes(std::string_view bytes) {
        Need(bytes.size());
        std::memcpy(buffer.data() + position, bytes.data(), bytes.size());
        position += bytes.size();
    }

    std::size_t Position() const { return position; }

private:
    // Little-endian whatever the machine.
    template <std::size_t Size> void Put(std::uint32_t value) {
        Need(Size);
        for (std::size_t i = 0; i < Size; ++i)
            buffer[position + i] = static_cast<std::uint8_t>(value >> (8 * i));
        position += Size;
    }
    void Need(std::size_t count) const {
        if (count > buffer.size() - std::min(position, buffer.size())) Overflow();
    }
    [[noreturn]] void Overflow() const {
        throw Image_Error("the device image does not fit its " + std::to_string(buffer.size()) +
                          "-byte bank buffer");
    }

    std::span<std::uint8_t> buffer;
    std::size_t position;
};

// Writes one text as its bytes and a 0; an empty text writes nothing.
inline void Put_Pool_String(Bank_Writer& writer, std::string_view text) {
    if (text.empty()) return;
    writer.Bytes(text);
    writer.U8(0);
}

// Writes a 12-byte string reference: pointer, length, pointer; an unplaced text is all 0.
inline void Put_MQTT_String(Bank_Writer& writer, const TMQTTString& text, std::uint32_t base) {
    const std::uint32_t pointer = text.Address != 0 ? base + text.Address : 0;
    writer.U32(pointer);
    writer.U32(static_cast<std::uint32_t>(text.Len));
    writer.U32(pointer);
}

// Writes the fixed fields of one record in layout order.
template <class Record>
void Put_Record(Bank_Writer& writer, std::span<const Layout_Field<Record>> layout, const Record& record,
                std::uint32_t base) {
    for (const Layout_Field<Record>& field : layout) {
        switch (field.kind) {
        case Field_Kind::U8:
            writer.U8(field.value(record, base));
            break;
        case Field_Kind::U16:
            writer.U16(field.value(record, base));
            break;
        case Field_Kind::String_Ref:
            Put_MQTT_String(writer, field.reference(record), base);
            break;
        case Field_Kind::U32:
        case Field_Kind::Struct_Id:
        case Field_Kind::Text_Pointer:
        case Field_Kind::Text_Length:
        case Field_Kind::Table_Pointer:
            writer.U32(field.value(record, base));
            break;
        }
    }
}

// Writes the texts of one record that lead somewhere, in layout order.
template <class Record>
void Put_Record_Texts(Bank_Writer& writer, std::span<const Layout_Field<Record>> layout,
                      const Record& record) {
    for (const Layout_Field<Record>& field : layout) {
        if (field.kind == Field_Kind::Text_Pointer) Put_Pool_String(writer, field.text(record));
        if (field.kind == Field_Kind::String_Ref) Put_Pool_String(writer, field.reference(record).CString);
    }
}

} // namespace cfr
