/*
 * Reads the three bank files back and decodes them field by field against the layouts from
 * bank_layout.h, collecting every inconsistency as one line prefixed with the bank's file name.
 * Inspect_Image_Folder loads the files into optional strings, and Inspect_Banks gives each present
 * bank a Bank_Decoder and hands it to Inspect_Bank1, 2 or 3. Banks 2 and 3 first build a Text_Pool
 * of the places where texts start, attach it to the decoder so text pointers can be followed, and
 * detach it before it goes out of scope. Inspection_Text and Inspection_Json then render the same
 * Inspection for a person or as JSON.
 */
#include "core/image/bank_inspector.h"

#include "core/app/file_util.h"
#include "core/app/report_text.h"
#include "core/app/text_util.h"
#include "core/image/USaveBincc.h"
#include "core/image/bank_layout.h"
#include "core/image/image_reading.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace cfr {
namespace {

// Zero-pads to at least `digits` uppercase hex digits after "0x" and never truncates: Hex(5, 2)
// gives "0x05" and Hex(0x12345, 3) gives "0x12345".
std::string Hex(std::uint64_t value, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

// Bank 2 keeps one byte per character (the low 8 bits), so its bytes read back as Latin-1.
std::string Latin1_To_Utf8(std::string_view bytes) {
    // Each byte at or above 0x80 becomes two UTF-8 bytes, for example 0xE9 becomes 0xC3 (0xC0 | 3)
    // followed by 0xA9 (0x80 | 0x29).
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out.push_back(c);
        } else {
            out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return out;
}

// The starts of the NUL-terminated texts of a bank: the empty-text byte and every text of the
// text regions between the tables.
class Text_Pool {
public:
    // Keeps a view of the bank bytes, so those bytes must outlive the pool.
    Text_Pool(std::string_view bytes_, bool latin1_) : bytes(bytes_), latin1(latin1_) {}

    // An offset past the end of the bank is dropped without a report.
    void Add_Start(std::uint64_t offset) {
        if (offset < bytes.size()) starts.push_back(offset);
    }
    // Splits [begin, end) into texts; returns false when its last text has no terminating 0.
    bool Add_Region(std::uint64_t begin, std::uint64_t end) {
        // The end is clamped to the bank, so a region said to run past the bank stops at its last
        // byte.
        end = std::min<std::uint64_t>(end, bytes.size());
        for (std::uint64_t i = begin; i < end;) {
            // The search runs over the whole view, so a 0 at or after `end` means the last text
            // overruns the region; starts found before that stay recorded. For example, "ab\0cd\0"
            // at offsets 10..15 gives starts 10 and 13.
            const std::size_t zero = bytes.find('\0', i);
            if (zero == std::string_view::npos || zero >= end) return false;
            starts.push_back(i);
            i = zero + 1;
        }
        return true;
    }
    // Must run after every Add_Start and Add_Region and before any Raw_At, because Raw_At
    // binary-searches the sorted starts.
    void Done() { std::sort(starts.begin(), starts.end()); }

    // The text starting at `offset`, when a text starts there.
    std::optional<std::string_view> Raw_At(std::int64_t offset) const {
        // Only an exact recorded start is accepted, so a pointer into the middle of a text is
        // rejected.
        if (offset < 0 ||
            !std::binary_search(starts.begin(), starts.end(), static_cast<std::uint64_t>(offset)))
            return std::nullopt;
        const auto start = static_cast<std::size_t>(offset);
        // substr clamps its count, so a start with no later 0 yields the rest of the bank.
        return bytes.substr(start, bytes.find('\0', start) - start);
    }
    std::string Shown(std::string_view raw) const {
        // Bank 2 texts are widened from Latin-1; bank 3 texts go through Valid_Utf8.
        return latin1 ? Latin1_To_Utf8(raw) : Valid_Utf8(std::string(raw));
    }

private:
    std::string_view bytes;
    bool latin1;
    std::vector<std::uint64_t> starts;
};

// Adds decoded fields to one Inspected_Bank and problems to the shared list. `pool` is set only by
// Inspect_Bank2 and Inspect_Bank3, and only while their local Text_Pool exists.
class Bank_Decoder {
public:
    // Holds references, so the bank, the bytes and the problem list must outlive the decoder.
    Bank_Decoder(Inspected_Bank& bank_, std::string_view bytes_, std::vector<std::string>& problems_)
        : bank(bank_), bytes(bytes_), problems(problems_) {}

    // Written as a subtraction with the offset tested first, so offset plus size cannot overflow.
    bool Fits(std::uint64_t offset, std::uint64_t size) const {
        return offset <= bytes.size() && size <= bytes.size() - offset;
    }
    // Little-endian read of 1, 2 or 4 bytes: 0x34 0x12 read with size 2 gives 0x1234. It does not
    // check bounds, so callers test Fits first.
    std::uint32_t U(std::uint64_t offset, std::uint32_t size) const {
        std::uint32_t value = 0;
        for (std::uint32_t i = 0; i < size; ++i)
            value |= std::uint32_t{static_cast<unsigned char>(bytes[offset + i])} << (8 * i);
        return value;
    }
    // Each problem is prefixed with the bank's file name, for example "bank2.bin: ...".
    void Problem(const std::string& text) { problems.push_back(bank.file + ": " + text); }

    // The returned reference points into bank.fields and is invalidated by the next Add, so it
    // must not be kept across one.
    Inspected_Field& Add(std::uint64_t offset, std::string name, std::string shown) {
        Inspected_Field field;
        field.offset = static_cast<std::uint32_t>(offset);
        field.name = std::move(name);
        field.shown = std::move(shown);
        bank.fields.push_back(std::move(field));
        return bank.fields.back();
    }
    // Setting `number` makes Inspection_Json write the value as a number instead of the shown
    // text.
    Inspected_Field& Add_Number(std::uint64_t offset, std::string name, std::uint32_t value) {
        Inspected_Field& field = Add(offset, std::move(name), std::to_string(value));
        field.number = value;
        return field;
    }

    // Follows a pointer into the text pool; reports a pointer outside the bank or into a text.
    // Without a pool (a bank too short to have one) pointers are shown but not followed.
    std::optional<std::string> Follow(const std::string& name, std::uint32_t pointer) {
        // Banks 2 and 3 have no pool when they are too short, so their pointers are shown but not
        // followed, and no problem is added for that.
        if (!pool) return std::nullopt;
        // Pointers hold load addresses: a pointer equal to the load address plus 0x20 gives offset
        // 0x20. The 64-bit signed type makes a pointer below the load address negative instead of
        // wrapping.
        const std::int64_t offset = std::int64_t{pointer} - bank.load_address;
        if (offset < 0 || offset >= static_cast<std::int64_t>(bytes.size())) {
            Problem(name + " points to " + Hex(pointer, 5) + ", outside the bank");
            return std::nullopt;
        }
        const std::optional<std::string_view> raw = pool->Raw_At(offset);
        if (!raw) {
            Problem(name + " points to " + Hex(pointer, 5) + ", which is not the start of a text");
            return std::nullopt;
        }
        // Remembered so a following Text_Length field or the length in Decode_String_Ref can be
        // compared with the real text.
        last_text_bytes = raw->size();
        return pool->Shown(*raw);
    }

    // A text that could not be followed is shown as "?".
    static std::string Quote(const std::optional<std::string>& text) {
        return text ? "\"" + *text + "\"" : "?";
    }

    // Walks the layout in order and returns at the first field that does not fit, so a truncated
    // record shows only the fields before the cut.
    template <class Record>
    void Decode_Record(std::span<const Layout_Field<Record>> layout, std::uint64_t start,
                       const std::string& prefix) {
        for (const Layout_Field<Record>& f : layout) {
            const std::uint64_t offset = start + f.offset;
            const std::uint32_t size = Field_Size(f.kind);
            const std::string name = prefix + f.name;
            if (!Fits(offset, size)) return;
            switch (f.kind) {
            case Field_Kind::U8:
                Add_Number(offset, name, U(offset, 1));
                break;
            case Field_Kind::U16:
                Add_Number(offset, name, U(offset, 2));
                break;
            case Field_Kind::U32:
            // Table pointers are shown as 8 hex digits and marked, but they are not followed into
            // the pool.
            case Field_Kind::Table_Pointer: {
                Inspected_Field& field = Add_Number(offset, name, U(offset, 4));
                if (f.kind == Field_Kind::Table_Pointer) {
                    field.shown = Hex(U(offset, 4), 8);
                    field.table_pointer = true;
                }
                break;
            }
            // The 4 bytes are also kept as characters, so Inspect_Bank3 can compare them with an
            // expected id.
            case Field_Kind::Struct_Id: {
                Inspected_Field& field = Add_Number(offset, name, U(offset, 4));
                field.text = Latin1_To_Utf8(bytes.substr(offset, 4));
                field.shown = Quote(field.text);
                break;
            }
            // The length is checked against the text of the most recent Text_Pointer, so the
            // layout must put that pointer first. When the pointer could not be followed, nothing
            // is checked.
            case Field_Kind::Text_Length: {
                const std::uint32_t length = U(offset, 4);
                Add_Number(offset, name, length);
                if (last_text_bytes && *last_text_bytes != length)
                    Problem(name + " is " + std::to_string(length) + " but its text has " +
                            English_Count(*last_text_bytes, "byte"));
                break;
            }
            case Field_Kind::Text_Pointer: {
                const std::uint32_t pointer = U(offset, 4);
                // Cleared before following, so a failed follow cannot leave the previous text's
                // length behind for the next Text_Length.
                last_text_bytes.reset();
                Inspected_Field& field = Add_Number(offset, name, pointer);
                field.text = Follow(name, pointer);
                field.shown = Hex(pointer, 8) + " -> " + Quote(field.text);
                break;
            }
            case Field_Kind::String_Ref:
                Decode_String_Ref(offset, name);
                break;
            }
        }
    }

    // Reads three 32-bit words: pointer, length and the pointer again. It does no bounds check of
    // its own, so Decode_Record's Fits test or Inspect_Bank3's table check must cover all 12
    // bytes.
    void Decode_String_Ref(std::uint64_t offset, const std::string& name) {
        const std::uint32_t pointer = U(offset, 4);
        const std::uint32_t length = U(offset + 4, 4);
        const std::uint32_t again = U(offset + 8, 4);
        Inspected_Field& field = Add(offset, name, "");
        field.number = pointer;
        field.length = length;
        // Both pointers at 0 means no text, shown as empty, and the length must then be 0 too.
        if (pointer == 0 && again == 0) {
            field.text = "";
            field.shown = "0 (0 bytes)";
            if (length != 0) Problem(name + " has no text but a length of " + std::to_string(length));
            return;
        }
        // When the two pointers differ, this is reported and the first one is still followed.
        if (pointer != again) Problem(name + " holds two different pointers");
        last_text_bytes.reset();
        field.text = Follow(name, pointer);
        field.shown = Hex(pointer, 8) + " (" + English_Count(length, "byte") + ") -> " + Quote(field.text);
        // The declared length is compared with the bytes before the terminating 0: a pointer to
        // "abc" with a length of 4 gives "declares 4 bytes but its text has 3".
        if (last_text_bytes && *last_text_bytes != length)
            Problem(name + " declares " + English_Count(length, "byte") + " but its text has " +
                    std::to_string(*last_text_bytes));
    }

    Inspected_Bank& bank;
    std::string_view bytes;
    std::vector<std::string>& problems;
    // Does not own the pool; it points at a local of Inspect_Bank2 or Inspect_Bank3 and is set
    // back to null before they return.
    const Text_Pool* pool = nullptr;
    std::optional<std::size_t> last_text_bytes;
};

// Bank 1 has no text pool; a wrong size is reported, but every field that fits is still decoded.
void Inspect_Bank1(Bank_Decoder& d) {
    if (d.bytes.size() != Parameter_Block_Size)
        d.Problem("is " + std::to_string(d.bytes.size()) + " bytes, not " +
                  std::to_string(Parameter_Block_Size));
    // Marks the bytes covered by a layout field, so any other nonzero byte can be reported as
    // reserved.
    std::vector<bool> named(Parameter_Block_Size, false);
    for (const Block_Field& f : Parameter_Block_Layout()) {
        if (!d.Fits(f.offset, f.size)) continue;
        std::fill_n(named.begin() + f.offset, f.size, true);
        const std::string_view raw = d.bytes.substr(f.offset, f.size);
        switch (f.kind) {
        case Block_Kind::U32:
        case Block_Kind::U16:
            d.Add_Number(f.offset, f.name, d.U(f.offset, f.size));
            break;
        case Block_Kind::Address:
            // Addresses are shown with five hex digits, as Follow and the base-address checks show
            // them.
            d.Add_Number(f.offset, f.name, d.U(f.offset, 4)).shown = Hex(d.U(f.offset, 4), 5);
            break;
        case Block_Kind::IPv4: {
            std::string dotted;
            for (const char c : raw)
                dotted += (dotted.empty() ? "" : ".") + std::to_string(static_cast<unsigned char>(c));
            d.Add(f.offset, f.name, dotted);
            break;
        }
        // Two hex digits per byte, space separated, for example "00 1A FF".
        case Block_Kind::Bytes: {
            std::string shown;
            for (const char c : raw)
                shown += (shown.empty() ? "" : " ") + Hex(static_cast<unsigned char>(c), 2).substr(2);
            d.Add(f.offset, f.name, shown);
            break;
        }
        // A text ends at its first 0 or fills the field; only Device_Name must have a terminating
        // 0.
        case Block_Kind::Text: {
            const std::string text = Latin1_To_Utf8(raw.substr(0, raw.find('\0')));
            d.Add(f.offset, f.name, "\"" + text + "\"").text = text;
            if (f.offset == Block::Device_Name && raw.find('\0') == std::string_view::npos)
                d.Problem(std::string(f.name) + " is not terminated by 0");
            break;
        }
        }
    }
    // The checks of the whole block run only when the bank holds a full block.
    if (d.Fits(0, Parameter_Block_Size)) {
        std::uint32_t sum = 0;
        // An unsigned 32-bit sum of every byte before the checksum field: a block of zeros with
        // one byte 0x05 must store 5.
        for (std::uint32_t i = 0; i < Block::Checksum; ++i) sum += static_cast<unsigned char>(d.bytes[i]);
        const std::uint32_t stored = d.U(Block::Checksum, 4);
        if (sum != stored)
            d.Problem("checksum mismatch: " + std::to_string(stored) +
                      " stored at 0x7FC, the bytes add up to " + std::to_string(sum));
        // Runs of unnamed nonzero bytes are reported once per run. Unnamed bytes 1, 2, 0 at
        // 0x010..0x012 give "0x010..0x011", and the loop then continues after the run.
        for (std::uint32_t i = 0; i < Parameter_Block_Size; ++i) {
            if (named[i] || d.bytes[i] == 0) continue;
            std::uint32_t end = i;
            while (end + 1 < Parameter_Block_Size && !named[end + 1] && d.bytes[end + 1] != 0) ++end;
            d.Problem("reserved bytes " + Hex(i, 3) + ".." + Hex(end, 3) + " are not 0");
            i = end;
        }
        // The block's stored bases must equal the load addresses of banks 2 and 3, the values
        // Compile_Device_Image writes there.
        const std::pair<std::uint32_t, std::uint32_t> bases[] = {{Block::Bank2_Base, Bank2_Load_Address},
                                                                 {Block::Bank3_Base, Bank3_Load_Address}};
        for (const auto& [offset, load] : bases)
            if (d.U(offset, 4) != load)
                d.Problem("the base address at " + Hex(offset, 3) + " is " + Hex(d.U(offset, 4), 5) +
                          ", but that bank is loaded at " + Hex(load, 5));
    }
}

// Layout checked here: header, Num_Var records, one empty-text byte, then 0-terminated names up to
// the end of the bank.
void Inspect_Bank2(Bank_Decoder& d) {
    const std::uint64_t size = d.bytes.size();
    if (size < OPC_UA_Header_Size + 1) {
        d.Problem("is " + std::to_string(size) + " bytes, shorter than its header and empty-text byte (17)");
        // Without room for the empty-text byte there is no pool, so only the header is decoded and
        // its pointers are not followed.
        d.Decode_Record(OPC_UA_Header_Layout(), 0, "");
        return;
    }
    // Read as 16 bits; multiplying by the record size in 64 bits cannot overflow.
    const std::uint64_t n = d.U(2, 2);
    // The empty-text byte directly follows the last record: with n = 2 it sits at the header size
    // plus twice the record size.
    const std::uint64_t empty = OPC_UA_Header_Size + OPC_UA_Variable_Size * n;
    // When the records and empty-text byte don't fit, only the header is decoded.
    if (empty + 1 > size) {
        d.Problem("Num_Var " + std::to_string(n) + " does not fit: its records need " +
                  std::to_string(empty + 1) + " bytes, the bank has " + std::to_string(size));
        d.Decode_Record(OPC_UA_Header_Layout(), 0, "");
        return;
    }
    // The names are read as Latin-1 to match how bank 2 stores them.
    Text_Pool pool(d.bytes, true);
    if (d.bytes[empty] != 0) d.Problem("the empty-text byte at " + Hex(empty, 4) + " is not 0");
    pool.Add_Start(empty);
    // Every byte after the empty-text byte must belong to a 0-terminated name.
    if (!pool.Add_Region(empty + 1, size)) d.Problem("the last name is not terminated by 0");
    pool.Done();
    // Attached before decoding so text pointers can be resolved, and detached at the end of the
    // function because the pool is local.
    d.pool = &pool;
    d.Decode_Record(OPC_UA_Header_Layout(), 0, "");
    // Both header pointers hold load addresses: the one at offset 4 must name the first record and
    // the one at offset 8 the empty-text byte.
    if (d.U(4, 4) != d.bank.load_address + OPC_UA_Header_Size)
        d.Problem("Add_Num_Var is " + Hex(d.U(4, 4), 5) + ", not the first record at " +
                  Hex(d.bank.load_address + OPC_UA_Header_Size, 5));
    if (d.U(8, 4) != d.bank.load_address + empty)
        d.Problem("Add_NTP is " + Hex(d.U(8, 4), 5) + ", not the empty-text byte at " +
                  Hex(d.bank.load_address + empty, 5));
    for (std::uint64_t i = 0; i < n; ++i) {
        const std::string prefix = "Variables[" + std::to_string(i) + "].";
        d.Decode_Record(OPC_UA_Variable_Layout(), OPC_UA_Header_Size + OPC_UA_Variable_Size * i, prefix);
        // Every record lies inside the bank, because the empty-text byte after them does, so the
        // type code can be read without a Fits check.
        const std::uint32_t type = d.U(OPC_UA_Header_Size + OPC_UA_Variable_Size * i, 4);
        if (type > 14 || type == 12 || type == 13)
            d.Problem(prefix + "VarType " + std::to_string(type) + " is no type code");
    }
    d.pool = nullptr;
}

// The header is followed by the empty-text byte and its texts. The subscribe part holds
// topic-filter references, their texts, the QoS table and the subscribe records; the publish
// records and their texts come after that.
void Inspect_Bank3(Bank_Decoder& d) {
    const std::uint64_t size = d.bytes.size();
    if (size < MQTT_Header_Size + 1) {
        d.Problem("is " + std::to_string(size) + " bytes, shorter than its header and empty-text byte (213)");
        d.Decode_Record(MQTT_Header_Layout(), 0, "");
        return;
    }
    const std::uint32_t base = d.bank.load_address;
    // Counts are read as signed, so a value with the top bit set becomes negative and is reported.
    const auto count = [&d](std::uint32_t offset) { return static_cast<std::int32_t>(d.U(offset, 4)); };
    // Table pointers become bank offsets; a pointer equal to the base gives 0, which is what an
    // empty table must hold.
    const auto table = [&d, base](std::uint32_t offset) { return std::int64_t{d.U(offset, 4)} - base; };
    const std::int32_t n = count(97);
    const std::int32_t m = count(113);
    const std::int64_t filters = table(101), qos = table(105), subscribe = table(109), publish = table(117);

    // Where the tables and text regions lie, as the header says; counts must fit the length.
    Text_Pool pool(d.bytes, false);
    // A table with a count of 0 counts as valid, and its decode loops run zero times.
    bool subscribe_ok = n == 0, publish_ok = m == 0;
    // The header texts run up to the first table; with no valid table they run to the end of the
    // bank.
    std::uint64_t header_texts_end = size;
    const std::uint64_t first = MQTT_Header_Size + 1;
    if (n < 0 || m < 0) d.Problem("a count is negative");
    if (n > 0) {
        const std::uint64_t un = static_cast<std::uint64_t>(n);
        // With n rows, the filter references must start after the header texts and fit in the
        // bank. The filter texts may fill the gap up to the QoS table, and the subscribe records
        // must follow the QoS table exactly and fit.
        const bool fits = filters >= static_cast<std::int64_t>(first) &&
                          d.Fits(static_cast<std::uint64_t>(filters), MQTT_String_Ref_Size * un) &&
                          qos >= filters + static_cast<std::int64_t>(MQTT_String_Ref_Size * un) &&
                          subscribe == qos + static_cast<std::int64_t>(MQTT_QoS_Size * un) &&
                          d.Fits(static_cast<std::uint64_t>(subscribe), MQTT_Subscribe_Size * un);
        if (!fits) {
            d.Problem("Topic_Filter_Count " + std::to_string(n) +
                      " does not fit the tables and length of the bank");
        } else {
            subscribe_ok = true;
            header_texts_end = static_cast<std::uint64_t>(filters);
            // The topic filter texts lie between the filter references and the QoS table.
            if (!pool.Add_Region(static_cast<std::uint64_t>(filters) + MQTT_String_Ref_Size * un,
                                 static_cast<std::uint64_t>(qos)))
                d.Problem("the topic filter texts are not terminated by 0");
        }
    } else if (n == 0 && (filters != 0 || qos != 0 || subscribe != 0)) {
        d.Problem("without subscribe rows the subscribe table pointers should hold the base address");
    }
    // Where the subscribe records end, or the first header text when there is no valid subscribe
    // table; the publish table may not start before this point.
    const std::uint64_t subscribe_end =
        subscribe_ok && n > 0
            ? static_cast<std::uint64_t>(subscribe) + MQTT_Subscribe_Size * static_cast<std::uint64_t>(n)
            : first;
    if (m > 0) {
        const std::uint64_t um = static_cast<std::uint64_t>(m);
        const bool fits = publish >= static_cast<std::int64_t>(subscribe_end) &&
                          d.Fits(static_cast<std::uint64_t>(publish), MQTT_Publish_Size * um);
        if (!fits) {
            d.Problem("Publish_Topic_Count " + std::to_string(m) +
                      " does not fit the tables and length of the bank");
        } else {
            publish_ok = true;
            // With no subscribe rows, the publish table is the first table, so the header texts
            // end there.
            if (n == 0) header_texts_end = static_cast<std::uint64_t>(publish);
            // The publish texts run from after the publish records to the end of the bank.
            if (!pool.Add_Region(static_cast<std::uint64_t>(publish) + MQTT_Publish_Size * um, size))
                d.Problem("the publish texts are not terminated by 0");
        }
    } else if (m == 0 && publish != 0) {
        d.Problem("without publish rows the publish table pointer should hold the base address");
    }
    if (subscribe_ok && n > 0) {
        // The subscribe texts fill the space between the subscribe records and the publish table,
        // or run to the end of the bank when no publish table is valid.
        const std::uint64_t end = publish_ok && m > 0 ? static_cast<std::uint64_t>(publish) : size;
        if (!pool.Add_Region(subscribe_end, end)) d.Problem("the subscribe texts are not terminated by 0");
    }
    // The header's empty-text byte sits right after the header and is a valid text start of its
    // own.
    if (d.bytes[MQTT_Header_Size] != 0) d.Problem("the empty-text byte at 212 is not 0");
    pool.Add_Start(MQTT_Header_Size);
    if (!pool.Add_Region(first, header_texts_end)) d.Problem("the header texts are not terminated by 0");
    pool.Done();
    d.pool = &pool;

    d.Decode_Record(MQTT_Header_Layout(), 0, "");
    // Compares the id texts decoded from the header; an id field that did not fit is absent and is
    // therefore not reported.
    const std::pair<const char*, const char*> ids[] = {{"Connect_Data.Struct_ID", "MQTC"},
                                                       {"Will.Struct_ID", "MQTW"}};
    for (const auto& [name, id] : ids)
        for (const Inspected_Field& field : d.bank.fields)
            if (field.name == name && field.text != id) d.Problem(std::string(name) + " is not " + id);

    // Rows are decoded only for tables that passed the fit check, so every offset read here lies
    // inside the bank.
    if (subscribe_ok) {
        for (std::int32_t i = 0; i < n; ++i) {
            const auto row = static_cast<std::uint64_t>(i);
            const std::string index = "[" + std::to_string(i) + "]";
            d.Decode_String_Ref(static_cast<std::uint64_t>(filters) + MQTT_String_Ref_Size * row,
                                "Topic_Filters" + index);
        }
        for (std::int32_t i = 0; i < n; ++i) {
            const std::uint64_t offset =
                static_cast<std::uint64_t>(qos) + MQTT_QoS_Size * static_cast<std::uint64_t>(i);
            d.Add_Number(offset, "Topic_Filter_QoS[" + std::to_string(i) + "]", d.U(offset, 4));
        }
        for (std::int32_t i = 0; i < n; ++i)
            d.Decode_Record(MQTT_Subscribe_Layout(),
                            static_cast<std::uint64_t>(subscribe) +
                                MQTT_Subscribe_Size * static_cast<std::uint64_t>(i),
                            "Subscribe_Data[" + std::to_string(i) + "].");
    }
    if (publish_ok)
        for (std::int32_t i = 0; i < m; ++i)
            d.Decode_Record(MQTT_Publish_Layout(),
                            static_cast<std::uint64_t>(publish) +
                                MQTT_Publish_Size * static_cast<std::uint64_t>(i),
                            "Publish_Data[" + std::to_string(i) + "].");
    d.pool = nullptr;
}

} // namespace

// Returns the first field with that name in bank 1, 2 or 3; the pointer into `fields` stays valid
// while the Inspection is not changed.
const Inspected_Field* Inspection::Find(int bank, std::string_view name) const {
    if (bank < 1 || bank > 3) return nullptr;
    for (const Inspected_Field& field : banks[static_cast<std::size_t>(bank - 1)].fields)
        if (field.name == name) return &field;
    return nullptr;
}

// Each bank is checked on its own. A missing one is reported and keeps no fields, and the others
// are still decoded.
Inspection Inspect_Banks(const std::array<std::optional<std::string>, 3>& banks) {
    Inspection inspection;
    const std::uint32_t loads[3] = {Bank1_Load_Address, Bank2_Load_Address, Bank3_Load_Address};
    for (std::size_t i = 0; i < 3; ++i) {
        Inspected_Bank& bank = inspection.banks[i];
        bank.number = static_cast<int>(i + 1);
        bank.file = Bank_File_Names[i];
        bank.load_address = loads[i];
        bank.present = banks[i].has_value();
        if (!bank.present) {
            inspection.problems.push_back(bank.file + ": missing");
            continue;
        }
        bank.size = banks[i]->size();
        // The decoder writes straight into inspection.banks[i] and inspection.problems, so
        // problems appear in bank order.
        Bank_Decoder decoder(bank, *banks[i], inspection.problems);
        // Bank 1 is not checked here because Inspect_Bank1 checks its size against the exact block
        // size.
        if (i > 0 && bank.size > Bank_Size)
            decoder.Problem("is " + std::to_string(bank.size) + " bytes, more than a bank holds (" +
                            std::to_string(Bank_Size) + ")");
        if (i == 0) Inspect_Bank1(decoder);
        if (i == 1) Inspect_Bank2(decoder);
        if (i == 2) Inspect_Bank3(decoder);
    }
    return inspection;
}

Inspection Inspect_Image_Folder(const std::string& dir) {
    const std::string bin = Join_Path(dir, "bin");
    // Accepts a project folder, whose bank files are in bin, or a folder that holds the bank files
    // itself.
    const std::string folder = Directory_Exists(bin) ? bin : dir;
    std::array<std::optional<std::string>, 3> banks;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string path = Join_Path(folder, Bank_File_Names[i]);
        if (File_Exists(path)) banks[i] = Read_File(path);
    }
    Inspection inspection = Inspect_Banks(banks);
    inspection.folder = folder;
    return inspection;
}

std::string Inspection_Text(const Inspection& inspection) {
    std::string out = "Device image in " + inspection.folder + "\n";
    for (const Inspected_Bank& bank : inspection.banks) {
        out += "\n" + bank.file + ": ";
        if (!bank.present) {
            out += "missing\n";
            continue;
        }
        out += std::to_string(bank.size) + " bytes, loaded at " + Hex(bank.load_address, 5) + "\n";
        for (const Inspected_Field& field : bank.fields) {
            std::string shown = field.shown;
            // Finds where the quoted text starts, after "-> " for pointer fields or at the first
            // quote otherwise, and replaces the rest with the text passed through Escaped with a
            // limit of 60; texts over 60 bytes also get their full size.
            if (field.text) { // long texts (certificates) are shortened here; the JSON report has them whole
                const std::size_t arrow = shown.find("-> \"");
                const std::size_t start = arrow != std::string::npos ? arrow + 3 : shown.find('"');
                if (start != std::string::npos) {
                    shown = shown.substr(0, start) + "\"" + Escaped(*field.text, 60) + "\"";
                    if (field.text->size() > 60)
                        shown += " (" + std::to_string(field.text->size()) + " bytes)";
                }
            }
            char line[64];
            // The offset and the name padded to 34 columns fit the 64-byte buffer; snprintf cuts a
            // longer name.
            std::snprintf(line, sizeof line, "  %s  %-34s ", Hex(field.offset, 5).c_str(),
                          field.name.c_str());
            out += line + shown + "\n";
        }
    }
    if (inspection.problems.empty()) {
        out += "\nNo inconsistency found.\n";
    } else {
        // Singular or plural: one problem gives "1 inconsistency", three give "3 inconsistencies".
        out += "\n" +
               (inspection.problems.size() == 1
                    ? std::string("1 inconsistency")
                    : std::to_string(inspection.problems.size()) + " inconsistencies") +
               ":\n";
        for (const std::string& problem : inspection.problems) out += "  " + problem + "\n";
    }
    return out;
}

// Builds the JSON by hand: each field's value is its number when set, else its shown text, and
// "length" and "text" appear only when those are set.
std::string Inspection_Json(const Inspection& inspection) {
    std::string out = "{\n  \"folder\": " + Json_String(inspection.folder) + ",\n  \"banks\": [";
    for (std::size_t b = 0; b < inspection.banks.size(); ++b) {
        const Inspected_Bank& bank = inspection.banks[b];
        out += std::string(b ? "," : "") + "\n    {\"bank\": " + std::to_string(bank.number) +
               ", \"file\": " + Json_String(bank.file) +
               ", \"present\": " + (bank.present ? "true" : "false") +
               ", \"size\": " + std::to_string(bank.size) +
               ", \"load_address\": " + std::to_string(bank.load_address) + ",\n     \"fields\": [";
        for (std::size_t f = 0; f < bank.fields.size(); ++f) {
            const Inspected_Field& field = bank.fields[f];
            out += std::string(f ? "," : "") + "\n       {\"offset\": " + std::to_string(field.offset) +
                   ", \"name\": " + Json_String(field.name) + ", \"value\": " +
                   (field.number ? std::to_string(*field.number) : Json_String(field.shown));
            if (field.length) out += ", \"length\": " + std::to_string(*field.length);
            if (field.text) out += ", \"text\": " + Json_String(*field.text);
            out += "}";
        }
        out += "]}";
    }
    out += "\n  ],\n  \"problems\": [";
    for (std::size_t p = 0; p < inspection.problems.size(); ++p)
        out += std::string(p ? "," : "") + "\n    " + Json_String(inspection.problems[p]);
    // The closing bracket of "problems" goes on its own line only when the list has entries.
    out += std::string(inspection.problems.empty() ? "" : "\n  ") +
           "],\n  \"consistent\": " + (inspection.Consistent() ? "true" : "false") + "\n}\n";
    return out;
}

} // namespace cfr
