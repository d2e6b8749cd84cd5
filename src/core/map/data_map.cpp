/*
 * Builds the byte-by-byte picture of the data array and the list of mapping findings from a list
 * of map items. Compute_Data_Map wraps the items in a Finder, which clamps each item once to the
 * bytes it holds in the array. Count_Bytes turns those spans into per-byte counts for each use.
 * The Finder's passes then append findings to the map, and the findings are sorted and turned into
 * per-byte colours and problem flags. The Finder holds references to the map's items and findings,
 * so neither vector may be replaced while it runs. The OPC UA name checks work separately, by
 * comparing each name with Served_Name.
 */
#include "core/map/data_map.h"

#include "core/app/text_util.h"
#include "core/tables/mqtt_tables.h"
#include "core/tables/opc_ua_list.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace cfr {
namespace {

// Finding_Info indexes this table by the enum value, so its rows must stay in Finding_Kind's
// order. `text` is the default message number for the kind.
constexpr Finding_Def Finding_Defs[] = {
    {Finding_Kind::Past_End, "past_end", Finding_Level::Problem, 1344},
    {Finding_Kind::Overlap, "overlap", Finding_Level::Problem, 1346},
    {Finding_Kind::Duplicate, "duplicate", Finding_Level::Note, 1347},
    {Finding_Kind::Two_Writers, "two_writers", Finding_Level::Problem, 1348},
    {Finding_Kind::Never_Written, "never_written", Finding_Level::Note, 1349},
    {Finding_Kind::Nothing_Writes, "nothing_writes", Finding_Level::Note, 1350},
    {Finding_Kind::Type_Mismatch, "type_mismatch", Finding_Level::Problem, 1351},
    {Finding_Kind::Not_Saved, "not_saved", Finding_Level::Note, 1651},
    {Finding_Kind::Link, "link", Finding_Level::Link, 1352},
};

// Replaces past_end's default message when the length is 0 or less; that finding's range is the
// empty [start, start).
constexpr int No_Length_Text = 1345; // past_end of an item without bytes

// Byte_Use_Info and the legend index this table by the enum value, so its rows must stay in
// Byte_Use's order.
constexpr Byte_Use_Def Byte_Use_Defs[] = {
    {Byte_Use::Unused, 0xFFFFFF, 1327},
    {Byte_Use::OPC_UA_Read, 0x9FD3FF, 1328},
    {Byte_Use::OPC_UA_Read_Write, 0x2F6FD0, 1329},
    {Byte_Use::Published, 0xFFC766, 1330},
    {Byte_Use::Subscribed, 0x7CCB6E, 1331},
    {Byte_Use::Several, 0xA77BE0, 1332},
};

// Which values of the two sides agree: the same class on both.
enum class Type_Class { Integer, Real, Text };

// Any type not named here falls into Integer, so a type that is missing or unknown compares as an
// integer.
Type_Class Class_Of(const Map_Item& item) {
    const std::string& type = item.type;
    if (type == "Float" || type == "Double") return Type_Class::Real;
    if (type == "String" || type == "ByteString" || type == "Base64") return Type_Class::Text;
    return Type_Class::Integer; // Boolean, the integer types, MQTT Int
}

// Publish rules and Read Only variables only read the array; only subscribe rules and Read Write
// variables put values into it.
bool Is_Writer(const Map_Item& item) {
    return item.side == Map_Side::Subscribe ||
           (item.side == Map_Side::OPC_UA && item.access == Map_Access::Read_Write);
}

// Per-byte counts of the items of each use, from one difference array per use.
struct Byte_Counts {
    std::array<int, Data_Array_Bytes> all{}, opc_read{}, opc_write{}, publish{}, subscribe{};
};

// Works with difference arrays: each non-empty span adds +1 at its first byte and -1 at its last,
// in row 0 (all uses) and in its own use's row. Running sums then give the count for each byte.
// For example, span [10, 14) raises bytes 10 to 13 by one. The extra slot lets `last` reach
// Data_Array_Bytes. `spans` must run parallel to `items` and lie inside the array. An OPC UA
// access other than Read_Write counts as a read.
Byte_Counts Count_Bytes(const std::vector<Map_Item>& items, const std::vector<Byte_Span>& spans) {
    std::array<std::array<int, Data_Array_Bytes + 1>, 5> delta{};
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Byte_Span span = spans[i];
        if (span.Empty()) continue;
        const Map_Item& item = items[i];
        std::size_t use = 0;
        switch (item.side) {
        case Map_Side::OPC_UA:
            use = item.access == Map_Access::Read_Write ? 2 : 1;
            break;
        case Map_Side::Publish:
            use = 3;
            break;
        case Map_Side::Subscribe:
            use = 4;
            break;
        }
        for (const std::size_t u : {std::size_t{0}, use}) {
            ++delta[u][static_cast<std::size_t>(span.first)];
            --delta[u][static_cast<std::size_t>(span.last)];
        }
    }
    Byte_Counts counts;
    std::array<int, Data_Array_Bytes>* const targets[5] = {&counts.all, &counts.opc_read, &counts.opc_write,
                                                           &counts.publish, &counts.subscribe};
    for (std::size_t u = 0; u < 5; ++u) {
        int running = 0;
        for (std::size_t b = 0; b < Data_Array_Bytes; ++b) (*targets[u])[b] = running += delta[u][b];
    }
    return counts;
}

// A byte held by two or more items is Several whatever their uses; with exactly one item, exactly
// one use row is nonzero.
Byte_Use Use_Of(const Byte_Counts& counts, std::size_t b) {
    if (counts.all[b] == 0) return Byte_Use::Unused;
    if (counts.all[b] > 1) return Byte_Use::Several;
    if (counts.opc_read[b]) return Byte_Use::OPC_UA_Read;
    if (counts.opc_write[b]) return Byte_Use::OPC_UA_Read_Write;
    if (counts.publish[b]) return Byte_Use::Published;
    return Byte_Use::Subscribed;
}

// How many bytes before `byte` satisfy a condition, so that a range asks in constant time.
struct Prefix_Count {
    // before[b] counts the bytes below b that meet the condition, so a range [first, last) holds
    // one exactly when before[last] > before[first]. For example, with only byte 7 meeting it,
    // span [5, 9) gives 1 > 0.
    std::array<int, Data_Array_Bytes + 1> before{};
    template <class Condition> explicit Prefix_Count(Condition condition) {
        for (std::size_t b = 0; b < Data_Array_Bytes; ++b) before[b + 1] = before[b] + (condition(b) ? 1 : 0);
    }
    bool Any(Byte_Span span) const {
        return before[static_cast<std::size_t>(span.last)] > before[static_cast<std::size_t>(span.first)];
    }
};

// Each pass appends its findings to `out`. `spans` is computed once in the constructor, parallel
// to `items`, and shared with Count_Bytes.
class Finder {
public:
    Finder(const std::vector<Map_Item>& items_, std::vector<Map_Finding>& out_)
        : items(items_), out(out_), spans(items_.size()) {
        for (std::size_t i = 0; i < items.size(); ++i) spans[i] = Bytes_In_Array(items[i]);
    }

    const std::vector<Byte_Span>& Spans() const { return spans; }

    // The value is the side's last byte it may address. With an area of 1500, start 1490 and
    // length 20 end at 1510, and the finding reports 1499.
    void Past_End() {
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Map_Item& item = items[i];
            if (item.length <= 0) {
                Add(Finding_Kind::Past_End, {Index(i)}, item.start, item.start, No_Length_Text);
            } else if (item.start < 0 || item.End() > Side_Area(item.side)) {
                Add(Finding_Kind::Past_End, {Index(i)}, item.start, item.End(), 0, Side_Area(item.side) - 1);
            }
        }
    }

    // Pairs of OPC UA variables sharing bytes: the same range and type is one value under two
    // names (a note), anything else a problem. Sorted by first byte, a variable meets only the
    // ones starting before it ends.
    void Overlaps() {
        // Only OPC UA variables holding bytes in the array are compared. Sorting by index after
        // the first byte keeps the output the same from run to run.
        std::vector<int> variables;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].side == Map_Side::OPC_UA && !spans[i].Empty()) variables.push_back(Index(i));
        std::sort(variables.begin(), variables.end(),
                  [this](int a, int b) { return std::tie(Span(a).first, a) < std::tie(Span(b).first, b); });
        for (std::size_t a = 0; a < variables.size(); ++a) {
            const int i = variables[a];
            // Because the list is sorted by first byte, the inner loop can stop at the first
            // variable starting at or after i's end. The shared bytes run from j's start to the
            // nearer of the two ends.
            for (std::size_t b = a + 1; b < variables.size() && Span(variables[b]).first < Span(i).last;
                 ++b) {
                const int j = variables[b];
                const Map_Item& x = Item(i);
                const Map_Item& y = Item(j);
                // Duplicate compares the raw start and length, not the clamped spans, and also
                // needs equal type names.
                const bool same = x.start == y.start && x.length == y.length && x.type == y.type;
                Add(same ? Finding_Kind::Duplicate : Finding_Kind::Overlap, {std::min(i, j), std::max(i, j)},
                    Span(j).first, std::min(Span(i).last, Span(j).last));
            }
        }
    }

    // Bytes written by two subscribe rules, or by a subscribe rule and OPC UA clients: one finding
    // per run of such bytes, naming every writer of the run.
    void Two_Writers(const Byte_Counts& counts) {
        std::vector<Byte_Span> runs;
        for (int b = 0; b < Data_Array_Bytes; ++b) {
            const auto u = static_cast<std::size_t>(b);
            const int subscribers = counts.subscribe[u];
            // A byte counts when two or more subscribe rules write it, or when one rule writes it
            // alongside a Read Write variable. Several Read Write variables with no rule do not
            // count.
            if (subscribers < 2 && !(subscribers == 1 && counts.opc_write[u] > 0)) continue;
            // Neighbouring bytes merge into one run, so the runs stay sorted and never overlap.
            // For example, bytes 5, 6 and 7 give {5, 8}.
            if (!runs.empty() && runs.back().last == b)
                runs.back().last = b + 1;
            else
                runs.push_back({b, b + 1});
        }
        if (runs.empty()) return;
        std::vector<std::vector<int>> writers(runs.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!Is_Writer(items[i]) || spans[i].Empty()) continue;
            // Finds the first run ending after the item's first byte; the loop then takes every
            // run that starts before the item ends. Writers are pushed in item order, so each list
            // is ascending.
            auto run = std::upper_bound(runs.begin(), runs.end(), spans[i].first,
                                        [](int first, const Byte_Span& r) { return first < r.last; });
            for (; run != runs.end() && run->first < spans[i].last; ++run)
                writers[static_cast<std::size_t>(run - runs.begin())].push_back(Index(i));
        }
        for (std::size_t r = 0; r < runs.size(); ++r)
            Add(Finding_Kind::Two_Writers, std::move(writers[r]), runs[r].first, runs[r].last);
    }

    // Read Only variables no subscribe rule writes into, publish rules reading bytes nothing
    // writes. An item without bytes in the array has its past_end already.
    void Unwritten(const Byte_Counts& counts) {
        // One byte in the span is enough to count as written. `written` also counts Read Write
        // variables, because a publish rule can read what an OPC UA client writes.
        const Prefix_Count subscribed([&counts](std::size_t b) { return counts.subscribe[b] > 0; });
        const Prefix_Count written(
            [&counts](std::size_t b) { return counts.subscribe[b] > 0 || counts.opc_write[b] > 0; });
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Map_Item& item = items[i];
            if (spans[i].Empty()) continue;
            if (item.side == Map_Side::OPC_UA && item.access == Map_Access::Read && !subscribed.Any(spans[i]))
                Add(Finding_Kind::Never_Written, {Index(i)}, item.start, item.End());
            if (item.side == Map_Side::Publish && !written.Any(spans[i]))
                Add(Finding_Kind::Nothing_Writes, {Index(i)}, item.start, item.End());
        }
    }

    // Rows of a hand-edited file that the device gets but their window would drop.
    void Not_Saved() {
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Map_Item& item = items[i];
            // The end is raised to at least the start, so an item of length 0 or less gets the
            // empty range [start, start) rather than one ending before it begins.
            if (!item.window_saves)
                Add(Finding_Kind::Not_Saved, {Index(i)}, item.start,
                    std::max(item.End(), std::int64_t{item.start}));
        }
    }

    // Items of both sides with exactly the same range: one link per range naming all of them, and
    // a type mismatch naming those whose type some item of the other side disagrees with.
    void Links() {
        // This uses raw start and length rather than the spans, so items outside the array can
        // still link. The index is the last sort key, which keeps each group ascending.
        std::vector<int> order;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].length > 0) order.push_back(Index(i));
        const auto key = [this](int i) { return std::tuple(Item(i).start, Item(i).length, i); };
        std::sort(order.begin(), order.end(), [&key](int a, int b) { return key(a) < key(b); });
        for (std::size_t first = 0; first < order.size();) {
            std::size_t last = first + 1;
            const Map_Item& head = Item(order[first]);
            while (last < order.size() && Item(order[last]).start == head.start &&
                   Item(order[last]).length == head.length)
                ++last;
            Link_Group(std::vector<int>(order.begin() + static_cast<std::ptrdiff_t>(first),
                                        order.begin() + static_cast<std::ptrdiff_t>(last)));
            first = last;
        }
    }

private:
    // A group where only one side is present gives nothing, so two MQTT rules on the same range
    // never link. An item disagrees when the other side brings any class other than its own.
    // Example: an OPC UA Float, an MQTT Int and an MQTT Float on one range. The OPC UA item
    // disagrees because of the Int, the Int disagrees because of the Float, and the MQTT Float
    // does not.
    void Link_Group(std::vector<int> group) {
        // Which type classes each side brings to this range.
        std::array<bool, 3> opc_classes{}, mqtt_classes{};
        for (const int i : group) {
            auto& classes = Item(i).side == Map_Side::OPC_UA ? opc_classes : mqtt_classes;
            classes[static_cast<std::size_t>(Class_Of(Item(i)))] = true;
        }
        const auto any = [](const std::array<bool, 3>& classes) {
            return classes[0] || classes[1] || classes[2];
        };
        if (!any(opc_classes) || !any(mqtt_classes)) return;
        std::vector<int> disagreeing;
        for (const int i : group) {
            const auto& other = Item(i).side == Map_Side::OPC_UA ? mqtt_classes : opc_classes;
            const auto own = static_cast<std::size_t>(Class_Of(Item(i)));
            for (std::size_t c = 0; c < 3; ++c)
                if (other[c] && c != own) {
                    disagreeing.push_back(i);
                    break;
                }
        }
        const Map_Item& head = Item(group.front());
        if (!disagreeing.empty())
            Add(Finding_Kind::Type_Mismatch, std::move(disagreeing), head.start, head.End());
        Add(Finding_Kind::Link, std::move(group), head.start, head.End());
    }

    // A `text` of 0 takes the kind's default message; `value` fills that message's %d.
    void Add(Finding_Kind kind, std::vector<int> involved, std::int64_t start, std::int64_t end, int text = 0,
             int value = 0) {
        out.push_back({kind, std::move(involved), start, end, text ? text : Finding_Info(kind).text, value});
    }

    static int Index(std::size_t i) { return static_cast<int>(i); }
    const Map_Item& Item(int i) const { return items[static_cast<std::size_t>(i)]; }
    const Byte_Span& Span(int i) const { return spans[static_cast<std::size_t>(i)]; }

    // Both references point into the Data_Map being built and must outlive the Finder.
    const std::vector<Map_Item>& items;
    std::vector<Map_Finding>& out;
    std::vector<Byte_Span> spans;
};

} // namespace

int Side_Area(Map_Side side) {
    return side == Map_Side::OPC_UA ? OPC_UA_Position_Limit : MQTT_Byte_Area;
}

const Finding_Def& Finding_Info(Finding_Kind kind) {
    return Finding_Defs[static_cast<std::size_t>(kind)];
}

Finding_Level Level_Of(Finding_Kind kind) {
    return Finding_Info(kind).level;
}

std::span<const Byte_Use_Def> Byte_Use_Legend() {
    return Byte_Use_Defs;
}

const Byte_Use_Def& Byte_Use_Info(Byte_Use use) {
    return Byte_Use_Defs[static_cast<std::size_t>(use)];
}

// Clamps the item to [0, Data_Array_Bytes); End is 64-bit, so start plus length cannot overflow.
// For example, start -3 with length 5 gives [0, 2), and start 1998 with length 10 gives [1998,
// 2000).
Byte_Span Bytes_In_Array(const Map_Item& item) {
    if (item.length <= 0) return {};
    const std::int64_t first = std::max<std::int64_t>(item.start, 0);
    const std::int64_t last = std::min<std::int64_t>(item.End(), Data_Array_Bytes);
    if (first >= last) return {};
    return {static_cast<int>(first), static_cast<int>(last)};
}

// Counts by looking up each finding's level in the kinds' table.
int Data_Map::Count(Finding_Level level) const {
    return static_cast<int>(std::count_if(findings.begin(), findings.end(), [level](const Map_Finding& f) {
        return Level_Of(f.kind) == level;
    }));
}

// Recomputes every span on each call, so the cost grows with the number of items. An empty span
// never matches, because first <= byte < last cannot hold.
std::vector<int> Data_Map::Items_At(int byte) const {
    std::vector<int> found;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Byte_Span span = Bytes_In_Array(items[i]);
        if (span.first <= byte && byte < span.last) found.push_back(static_cast<int>(i));
    }
    return found;
}

Data_Map Compute_Data_Map(std::vector<Map_Item> items) {
    Data_Map map;
    map.items = std::move(items);
    // The Finder must exist before Count_Bytes, because the counts are built from its spans.
    Finder finder(map.items, map.findings);
    const Byte_Counts counts = Count_Bytes(map.items, finder.Spans());
    finder.Past_End();
    finder.Overlaps();
    finder.Two_Writers(counts);
    finder.Unwritten(counts);
    finder.Not_Saved();
    finder.Links();

    // Problem < Note < Link in enum order, so problems come first. Being stable, the sort keeps
    // the passes' append order for findings with the same level, bytes and kind.
    std::stable_sort(map.findings.begin(), map.findings.end(),
                     [](const Map_Finding& a, const Map_Finding& b) {
                         return std::tuple(Level_Of(a.kind), a.start, a.end, a.kind) <
                                std::tuple(Level_Of(b.kind), b.start, b.end, b.kind);
                     });

    // Clamps each problem's range into the array and marks it with a difference array. A past_end
    // keeps only its in-array bytes, and an empty range marks none.
    std::array<int, Data_Array_Bytes + 1> problem_delta{};
    for (const Map_Finding& finding : map.findings) {
        if (Level_Of(finding.kind) != Finding_Level::Problem) continue;
        const std::int64_t first = std::max<std::int64_t>(finding.start, 0);
        const std::int64_t last = std::min<std::int64_t>(finding.end, Data_Array_Bytes);
        if (first >= last) continue;
        ++problem_delta[static_cast<std::size_t>(first)];
        --problem_delta[static_cast<std::size_t>(last)];
    }
    int running = 0;
    for (std::size_t b = 0; b < Data_Array_Bytes; ++b) {
        map.uses[b] = Use_Of(counts, b);
        map.problem[b] = (running += problem_delta[b]) > 0;
    }
    return map;
}

// Walks the finding's items in their stored order. It returns -1 when none has one of the given
// sides, such as an overlap asked of a window showing only MQTT sides.
int Finding_Target(const Data_Map& map, const Map_Finding& finding, std::span<const Map_Side> sides) {
    for (const int i : finding.items)
        if (std::find(sides.begin(), sides.end(), map.items[static_cast<std::size_t>(i)].side) != sides.end())
            return i;
    return -1;
}

// Each UTF-16 unit is cut to its low byte and written back as UTF-8. ASCII passes unchanged, while
// U+0141 becomes U+0041, "A".
std::string Served_Name(std::string_view name) {
    std::string served;
    for (const char16_t unit : To_Utf16(name)) Append_Utf8(served, static_cast<char32_t>(unit & 0xFF));
    return served;
}

// Items without a name are skipped. Grouping by served name catches names that differ as written
// but collide once cut. Repeated findings are sorted by their item lists, which puts them in item
// order rather than the map's name order, and they are put after all the Not_Stored ones.
std::vector<Name_Finding> OPC_UA_Name_Findings(const Data_Map& map) {
    std::vector<Name_Finding> changed;
    std::map<std::string, std::vector<int>> by_name;
    for (std::size_t i = 0; i < map.items.size(); ++i) {
        const Map_Item& item = map.items[i];
        if (item.side != Map_Side::OPC_UA || item.name.empty()) continue;
        std::string served = Served_Name(item.name);
        if (served != item.name)
            changed.push_back({Name_Finding_Kind::Not_Stored, {static_cast<int>(i)}, served});
        by_name[std::move(served)].push_back(static_cast<int>(i));
    }
    std::vector<Name_Finding> repeated;
    for (auto& [served, items] : by_name)
        if (items.size() > 1) repeated.push_back({Name_Finding_Kind::Repeated, std::move(items), served});
    std::sort(repeated.begin(), repeated.end(),
              [](const Name_Finding& a, const Name_Finding& b) { return a.items < b.items; });
    changed.insert(changed.end(), repeated.begin(), repeated.end());
    return changed;
}

} // namespace cfr
