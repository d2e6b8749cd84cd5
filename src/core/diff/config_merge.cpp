/*
 * Merges three versions of one project file (common ancestor, ours, theirs) item by item and
 * reports the result as a File_Merge. Merge_Project_File reads the root element of every side that
 * has content, requires all of them to be the same kind of file, and passes the bytes to a merger
 * for that kind. The parameter merger compares each element's presence and value. The OPC UA and
 * MQTT mergers first load every side into the editor's tables and turn them into Diff_Tables, then
 * run Merge_Table. Merge_Table picks rows from ours or theirs and places them by anchor. Copy_Rows
 * then writes the picked rows into the ancestor's table, which the kind's writer serialises.
 */
#include "core/diff/config_merge.h"

#include "core/app/report_text.h"
#include "core/app/text_util.h"
#include "core/app/xml_util.h"
#include "core/diff/config_diff.h"
#include "core/lang/text_table.h"
#include "core/params/par_gen_file.h"
#include "core/tables/mqtt_tables.h"
#include "core/tables/opc_ua_list.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <unordered_map>

namespace cfr {

namespace {

enum class File_Kind { Unknown, Par_Gen, OPC_UA, MQTT };

// A side with no bytes (or only blanks) stands for a file that is not there.
bool Absent(std::string_view bytes) {
    // Blank-only bytes count as missing, so each merger leaves that side at its empty tables or
    // defaults.
    return Trim(bytes).empty();
}

// Only the root element's name decides the kind; any other root, including a document with no
// root, gives Unknown.
File_Kind Kind_Of(std::string_view bytes) {
    pugi::xml_document document;
    Load_Xml_Text(bytes, document);
    const std::string_view root = document.document_element().name();
    if (root == ParGen_Root) return File_Kind::Par_Gen;
    if (root == "OPC_UA_Server") return File_Kind::OPC_UA;
    if (root == "MQTT_Set_Topic") return File_Kind::MQTT;
    return File_Kind::Unknown;
}

const Shared_State& Reader_State() {
    return Built_In_Texts();
}

// Indexed by side: 0 is the common ancestor, 1 ours, 2 theirs, the same order the bytes and tables
// use everywhere below.
const char* const Side_Names[3] = {"the common ancestor", "ours", "theirs"};

// ---- tables ----

// One side of a table: the editor's table and the rows a save writes, as the comparison sees them.
struct Side_Table {
    const Rule_Table* table = nullptr;
    Diff_Table rows;
};

// Picks never refer to the ancestor, because Copy_Rows can only copy from ours or theirs.
struct Pick {
    int side = 0; // 1 ours, 2 theirs
    int index = 0;
};

// changed_from_ours is set before a conflict clears rows, so it still holds for a table that had
// conflicts.
struct Table_Merge {
    std::vector<Pick> rows;
    bool changed_from_ours = false;
};

// Builds a readable name for conflict messages from field name and value pairs, separated by
// spaces, for example Name then the row's name value.
std::string Row_Name(const Diff_Table& table, const Diff_Row& row, const std::vector<int>& keys) {
    std::string name;
    for (int key : keys) {
        if (!name.empty()) name += " ";
        name += std::string(table.fields[static_cast<std::size_t>(key)]) + " " +
                Json_String(row.values[static_cast<std::size_t>(key)]);
    }
    return name;
}

std::vector<int> All_Fields(const Diff_Table& table) {
    std::vector<int> fields(table.fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) fields[i] = static_cast<int>(i);
    return fields;
}

// Each trimmed key value is followed by a unit separator, so keys can't run into each other: topic
// "a" and position "1" give "a\x1f1\x1f". A row with every key blank gives keys.size() separators
// and nothing else.
std::string Key_Of(const Diff_Row& row, const std::vector<int>& keys) {
    std::string key;
    for (int k : keys) key += Trim(row.values[static_cast<std::size_t>(k)]) + '\x1f';
    return key;
}

// Base row b's partner on a side, and the side's rows without a partner (added there).
struct Side_Match {
    std::vector<int> from_base; // per base row: index on the side, -1 when removed there
    std::vector<int> to_base;   // per side row: base index, -1 when added there
};

// Both vectors start at -1, so a row absent from the pairs from Match_Rows counts as removed (base
// side) or added (other side).
Side_Match Match_Side(const Diff_Table& base, const Diff_Table& side, const std::vector<int>& keys) {
    Side_Match match{std::vector<int>(base.rows.size(), -1), std::vector<int>(side.rows.size(), -1)};
    for (const auto& [b, s] : Match_Rows(base, side, keys).pairs) {
        match.from_base[static_cast<std::size_t>(b)] = s;
        match.to_base[static_cast<std::size_t>(s)] = b;
    }
    return match;
}

// Rows are matched to the ancestor by key. Each ancestor row is kept in its changed version or
// dropped, and added rows are placed after their anchor. The result must fit within capacity and
// must not repeat a key. Conflicts are appended to the shared list, and on any new conflict the
// result has no rows.
Table_Merge Merge_Table(const char* what, const std::array<const Diff_Table*, 3>& sides, int capacity,
                        const std::vector<int>& keys, std::vector<std::string>& conflicts) {
    const Diff_Table& base = *sides[0];
    const Diff_Table& ours = *sides[1];
    const Diff_Table& theirs = *sides[2];
    // Slot 0 stays empty because the ancestor is never matched against itself; only m[1] and m[2]
    // are read.
    const Side_Match m[3] = {{}, Match_Side(base, ours, keys), Match_Side(base, theirs, keys)};
    const auto row = [&](int side, int index) -> const Diff_Row& {
        return sides[static_cast<std::size_t>(side)]->rows[static_cast<std::size_t>(index)];
    };
    const auto name = [&](int side, int index) {
        return std::string(what) + " " +
               Row_Name(*sides[static_cast<std::size_t>(side)], row(side, index), keys);
    };
    // Only conflicts added by this call clear its rows, so conflicts from an earlier table (the
    // MQTT publish list) are counted separately.
    const std::size_t conflicts_before = conflicts.size();

    // What becomes of each row of the common ancestor.
    std::vector<std::optional<Pick>> kept(base.rows.size());
    // Both kept: theirs unchanged takes ours; only one changed takes that one; equal changes take
    // ours. A row removed on one side is dropped silently if the other left it unchanged, and is a
    // conflict if the other changed it.
    for (std::size_t b = 0; b < base.rows.size(); ++b) {
        const int o = m[1].from_base[b];
        const int t = m[2].from_base[b];
        const auto changed = [&](int side, int index) {
            return index >= 0 && row(side, index).values != base.rows[b].values;
        };
        const bool oc = changed(1, o);
        const bool tc = changed(2, t);
        if (o >= 0 && t >= 0) {
            if (!tc)
                kept[b] = Pick{1, o};
            else if (!oc || row(1, o).values == row(2, t).values)
                kept[b] = Pick{oc ? 1 : 2, oc ? o : t};
            else
                conflicts.push_back(name(0, static_cast<int>(b)) + ": changed on both sides differently");
        } else if (o >= 0 && oc) {
            conflicts.push_back(name(0, static_cast<int>(b)) + ": changed in ours, removed in theirs");
        } else if (t >= 0 && tc) {
            conflicts.push_back(name(0, static_cast<int>(b)) + ": removed in ours, changed in theirs");
        }
    }

    // Rows added on a side, each after the nearest row above it that both sides still have.
    std::map<int, std::vector<Pick>> added_after[3]; // anchor: base index, -1 for the top
    // key -> the rows ours added under it, in order, to meet the same rows added on both sides
    std::unordered_map<std::string, std::vector<int>> ours_added;
    for (int side = 1; side <= 2; ++side) {
        const Diff_Table& table = *sides[static_cast<std::size_t>(side)];
        // The anchor is the last ancestor row the merge keeps that appears above on this side, so
        // a row added under a dropped row moves up to the next kept one.
        int anchor = -1;
        for (std::size_t i = 0; i < table.rows.size(); ++i) {
            const int b = m[side].to_base[i];
            if (b >= 0) {
                if (kept[static_cast<std::size_t>(b)]) anchor = b;
                continue;
            }
            // A row without a key meets only the very same row added on the other side.
            std::string key = Key_Of(table.rows[i], keys);
            // A row whose key fields are all blank gets a key built from every field. The 0x1e
            // prefix keeps that key apart from real keys.
            if (key == std::string(keys.size(), '\x1f'))
                key = '\x1e' + Row_Name(table, table.rows[i], All_Fields(table));
            // Ours is scanned completely before theirs, so every ours addition is registered
            // before theirs looks for its twin.
            if (side == 1) ours_added[key].push_back(static_cast<int>(i));
            if (side == 2) {
                const auto twin = ours_added.find(key);
                if (twin != ours_added.end() && !twin->second.empty()) {
                    if (row(1, twin->second.front()).values != table.rows[i].values)
                        conflicts.push_back(name(2, static_cast<int>(i)) +
                                            ": added on both sides differently");
                    // The ours copy already sits in added_after[1]. Erasing the first match pairs
                    // repeated additions one to one in order: two ours rows keyed "x" absorb at
                    // most two theirs rows keyed "x".
                    twin->second.erase(twin->second.begin()); // the same row added on both sides stands once
                    continue;
                }
            }
            added_after[side][anchor].push_back(Pick{side, static_cast<int>(i)});
        }
    }

    // The order: the rows both keep in the order of the side that moved them.
    std::vector<int> order[3];
    for (std::size_t b = 0; b < base.rows.size(); ++b)
        if (kept[b]) order[0].push_back(static_cast<int>(b));
    for (int side = 1; side <= 2; ++side)
        for (int b : m[side].to_base)
            if (b >= 0 && kept[static_cast<std::size_t>(b)]) order[side].push_back(b);
    // Ours' order is used unless ours kept the ancestor's order; then theirs' order is used. If
    // both reordered identically, ours is used, which is the same order.
    const std::vector<int>* skeleton = &order[1];
    if (order[1] == order[0])
        skeleton = &order[2];
    else if (order[2] != order[0] && order[2] != order[1])
        conflicts.push_back(std::string(what) + "s: rows were moved on both sides differently");

    Table_Merge merged;
    // At one anchor, ours' additions come before theirs'.
    const auto emit_added = [&](int anchor) {
        for (int side = 1; side <= 2; ++side) {
            const auto found = added_after[side].find(anchor);
            if (found != added_after[side].end())
                merged.rows.insert(merged.rows.end(), found->second.begin(), found->second.end());
        }
    };
    // Anchor -1 holds rows added above every kept row, so they are emitted first.
    emit_added(-1);
    for (int b : *skeleton) {
        merged.rows.push_back(*kept[static_cast<std::size_t>(b)]);
        emit_added(b);
    }
    // For example, 30 merged rows against a capacity of 29 is a conflict rather than a cut list.
    if (static_cast<int>(merged.rows.size()) > capacity)
        conflicts.push_back(std::string(what) + "s: " + std::to_string(merged.rows.size()) +
                            " rows together, more than the " + std::to_string(capacity) + " the list holds");

    // A name or topic that the merge would put twice where neither side has it twice.
    std::unordered_map<std::string, int> counts[3];
    for (int side = 1; side <= 2; ++side)
        for (const Diff_Row& r : sides[static_cast<std::size_t>(side)]->rows) ++counts[side][Key_Of(r, keys)];
    for (const Pick& pick : merged.rows) ++counts[0][Key_Of(row(pick.side, pick.index), keys)];
    // A key is reported only when the merge alone creates the repetition. Keys already repeated on
    // either side, or blank keys, pass.
    for (const Pick& pick : merged.rows) {
        const std::string key = Key_Of(row(pick.side, pick.index), keys);
        if (key == std::string(keys.size(), '\x1f') || counts[0][key] < 2 || counts[1][key] >= 2 ||
            counts[2][key] >= 2)
            continue;
        conflicts.push_back(name(pick.side, pick.index) + ": would stand twice after the merge");
        // Zeroing the count stops later picks with the same key from being reported again.
        counts[0][key] = 0; // named once
    }

    // A length difference is enough; otherwise every row is compared with ours at the same
    // position.
    merged.changed_from_ours = merged.rows.size() != ours.rows.size();
    for (std::size_t i = 0; i < merged.rows.size() && !merged.changed_from_ours; ++i)
        merged.changed_from_ours =
            row(merged.rows[i].side, merged.rows[i].index).values != ours.rows[i].values;
    if (conflicts.size() != conflicts_before) merged.rows.clear();
    return merged;
}

// The merged rows copied cell by cell from the editors' tables of their sides into `out`, the
// table the common ancestor was loaded into (its rows are never picked); the rows below are made
// what a reset table holds (`blank`), so the writer stops where the merged rows end.
void Copy_Rows(Rule_Table& out, const Table_Merge& merged, const std::array<Side_Table, 3>& sides,
               const Rule_Table& blank) {
    // Rows and columns from 1 are written; index 0 of either is left as it is. The editor row
    // stored in Diff_Row::row tells which row of the side's table to copy.
    int to = 1;
    for (const Pick& pick : merged.rows) {
        const Side_Table& side = sides[static_cast<std::size_t>(pick.side)];
        const int from = side.rows.rows[static_cast<std::size_t>(pick.index)].row;
        for (int col = 1; col < out.Col_Count(); ++col) out.Cell(to, col) = side.table->Cell(from, col);
        ++to;
    }
    // Only cells that differ from the blank table are rewritten.
    for (; to < out.Row_Count(); ++to)
        for (int col = 1; col < out.Col_Count(); ++col)
            if (!(out.Cell(to, col) == blank.Cell(to, col))) out.Cell(to, col) = blank.Cell(to, col);
}

// Fields follow the order of OPC_UA_Attributes, and editor rows 1 to the saved row count become
// rows in that order. Each row keeps its editor row number for Copy_Rows.
Diff_Table OPC_UA_Rows(const Rule_Table& table) {
    Diff_Table rows;
    for (const OPC_UA_Attribute& attribute : OPC_UA_Attributes()) rows.fields.push_back(attribute.name);
    const int count = OPC_UA_Saved_Rows(table);
    for (int r = 1; r <= count; ++r) {
        Diff_Row& out = rows.rows.emplace_back();
        out.row = r;
        for (const OPC_UA_Attribute& attribute : OPC_UA_Attributes())
            out.values.emplace_back(OPC_UA_Saved_Value(table, r, attribute.col));
    }
    return rows;
}

// A name not found gives field 0, so the merge then keys on the first field.
int Field(const Diff_Table& table, std::string_view name) {
    for (std::size_t i = 0; i < table.fields.size(); ++i)
        if (name == table.fields[i]) return static_cast<int>(i);
    return 0;
}

// Each side is loaded into its own fresh table, so an absent side is merged as an empty variable
// list.
File_Merge Merge_OPC_UA(const std::array<std::string_view, 3>& bytes) {
    File_Merge result;
    std::array<Rule_Table, 3> tables;
    std::array<Side_Table, 3> sides;
    for (std::size_t s = 0; s < 3; ++s) {
        tables[s] = OPC_UA_Table();
        if (!Absent(bytes[s])) {
            const OPC_UA_Load_Result loaded =
                Load_OPC_UA_Server_Text(tables[s], bytes[s], Side_Names[s], Reader_State());
            // A warning stops the merge as an error does, and the error wins when both are set.
            const std::string problem = Trim(loaded.error.empty() ? loaded.warning : loaded.error);
            if (!problem.empty()) {
                result.error = problem;
                return result;
            }
        }
        sides[s] = {&tables[s], OPC_UA_Rows(tables[s])};
    }
    const std::vector<int> keys{Field(sides[0].rows, "Name")};
    const Table_Merge merged = Merge_Table("variable", {&sides[0].rows, &sides[1].rows, &sides[2].rows},
                                           OPC_UA_Row_Count - 1, keys, result.conflicts);
    if (!result.conflicts.empty()) return result;
    result.ok = true;
    result.same_as_ours = !merged.changed_from_ours;
    // When the result equals ours, no bytes are written and the caller keeps ours.
    if (result.same_as_ours) return result;
    static const Rule_Table blank = OPC_UA_Table();
    // The ancestor's table is reused as the output. It is kept only until Copy_Rows overwrites it,
    // because no pick refers to it.
    Copy_Rows(tables[0], merged, sides, blank);
    result.bytes = OPC_UA_Server_Document(tables[0]);
    return result;
}

// Publish and subscribe rules are separate tables merged one after the other. They share the
// conflict list and combine into one changed flag.
File_Merge Merge_MQTT(const std::array<std::string_view, 3>& bytes) {
    File_Merge result;
    std::array<Rule_Table, 3> pub;
    std::array<Rule_Table, 3> sub;
    std::array<Configuration_View, 3> views;
    for (std::size_t s = 0; s < 3; ++s) {
        pub[s] = Make_MQTT_Table(MQTT_List::Publish);
        sub[s] = Make_MQTT_Table(MQTT_List::Subscribe);
        if (!Absent(bytes[s])) {
            const MQTT_Load_Result loaded =
                Load_MQTT_Set_Topic_Text(bytes[s], Side_Names[s], pub[s], sub[s], Reader_State());
            if (!loaded.error.empty()) {
                // A file loaded only in part would lose its other rules.
                result.error = Trim(loaded.error);
                return result;
            }
        }
        // The view turns the two tables into Diff_Tables with the same names the comparison uses.
        views[s] = MQTT_Tables_View(pub[s], sub[s], Side_Names[s]);
    }
    bool changed = false;
    static const Rule_Table blank_pub = Make_MQTT_Table(MQTT_List::Publish);
    static const Rule_Table blank_sub = Make_MQTT_Table(MQTT_List::Subscribe);
    struct List {
        const char* what;
        Diff_Table Configuration_View::*rows;
        std::array<Rule_Table, 3>* tables;
        const Rule_Table* blank;
    };
    for (const List& list : {List{"publish rule", &Configuration_View::publish, &pub, &blank_pub},
                             List{"subscribe rule", &Configuration_View::subscribe, &sub, &blank_sub}}) {
        std::array<Side_Table, 3> sides;
        // Each list moves out a different member of the view, so every member is moved from once.
        for (std::size_t s = 0; s < 3; ++s) sides[s] = {&(*list.tables)[s], std::move(views[s].*list.rows)};
        // A rule is identified by topic and position together.
        const std::vector<int> keys{Field(sides[0].rows, "Topic"), Field(sides[0].rows, "Position")};
        const Table_Merge merged = Merge_Table(list.what, {&sides[0].rows, &sides[1].rows, &sides[2].rows},
                                               MQTT_Max_Rules, keys, result.conflicts);
        changed = changed || merged.changed_from_ours;
        // Once the publish list conflicts, the subscribe list is merged (for its messages) but
        // never copied.
        if (result.conflicts.empty()) Copy_Rows((*list.tables)[0], merged, sides, *list.blank);
    }
    if (!result.conflicts.empty()) return result;
    result.ok = true;
    result.same_as_ours = !changed;
    if (result.same_as_ours) return result;
    pugi::xml_document document;
    Build_MQTT_Set_Topic(document, pub[0], sub[0]);
    result.bytes = Xml_To_String(document);
    return result;
}

// Each element is compared as a pair of its presence and its value. Elements not in a file hold
// the defaults.
File_Merge Merge_Par_Gen(const std::array<std::string_view, 3>& bytes) {
    File_Merge result;
    struct Side {
        Par_Values values{};
        std::array<bool, Par_Count> in_file{};
    };
    std::array<Side, 3> sides;
    for (std::size_t s = 0; s < 3; ++s) {
        sides[s].values = Par_Defaults();
        if (Absent(bytes[s])) continue;
        const Par_Read_Result read = Read_ParGen_Text(bytes[s]);
        const std::string problem = Read_Problem(read);
        if (!problem.empty()) {
            result.error = std::string(Side_Names[s]) + ": " + problem;
            return result;
        }
        sides[s].values = read.values;
        pugi::xml_document document;
        Load_Xml_Text(bytes[s], document);
        const pugi::xml_node root = First_Node(document);
        // Presence is read from the child elements of the first node, separately from
        // Read_ParGen_Text.
        for (int i = 0; i < Par_Count; ++i)
            sides[s].in_file[static_cast<std::size_t>(i)] =
                static_cast<bool>(root.child(Par_Elements[i].name));
    }
    Par_Values merged = sides[1].values;
    bool changed = false;
    for (std::size_t i = 0; i < static_cast<std::size_t>(Par_Count); ++i) {
        // An element not in a file is its default there; standing or not is part of its value.
        const auto value = [&](std::size_t s) { return std::pair(sides[s].in_file[i], sides[s].values[i]); };
        // Theirs agrees with the ancestor or with ours: ours stands. Ours agrees with the
        // ancestor: theirs is taken. Otherwise it is a conflict. For example, if the ancestor and
        // ours both lack an element that theirs writes with its default value, presence differs,
        // so the value is taken and the file counts as changed.
        if (value(2) == value(0) || value(2) == value(1)) continue;
        if (value(1) == value(0)) {
            // Only the value is taken over; presence is not stored in Par_Values.
            merged[i] = sides[2].values[i];
            changed = true;
        } else {
            result.conflicts.push_back(
                std::string("parameter ") + Par_Elements[i].name + " " + Json_String(sides[1].values[i]) +
                " / " + Json_String(sides[2].values[i]) + ": changed on both sides differently");
        }
    }
    if (!result.conflicts.empty()) return result;
    result.ok = true;
    result.same_as_ours = !changed;
    if (!changed) return result;
    result.bytes = ParGen_Document(merged);
    return result;
}

} // namespace

File_Merge Merge_Project_File(std::string_view base, std::string_view ours, std::string_view theirs) {
    const std::array<std::string_view, 3> bytes{base, ours, theirs};
    File_Merge result;
    File_Kind kind = File_Kind::Unknown;
    // Every side with content must have a known root, and all of them the same one. The first
    // failing side is named in the error.
    for (std::size_t s = 0; s < 3; ++s) {
        if (Absent(bytes[s])) continue;
        const File_Kind side = Kind_Of(bytes[s]);
        if (side == File_Kind::Unknown) {
            result.error = std::string(Side_Names[s]) +
                           ": not a project file (ParGen.xml, OPC_UA_Server.xml or MQTT_Set_Topic.xml)";
            return result;
        }
        if (kind != File_Kind::Unknown && side != kind) {
            result.error = std::string(Side_Names[s]) + ": a different kind of project file than the others";
            return result;
        }
        kind = side;
    }
    // With an ancestor present and exactly one side emptied, the result is a conflict without
    // comparing contents. With no ancestor, an empty side just merges as an empty file.
    if (Absent(ours) != Absent(theirs) && !Absent(base)) {
        result.conflicts.push_back(std::string("the file was removed in ") +
                                   (Absent(ours) ? "ours" : "theirs") + " and changed in the other");
        return result;
    }
    switch (kind) {
    case File_Kind::Par_Gen:
        return Merge_Par_Gen(bytes);
    case File_Kind::OPC_UA:
        return Merge_OPC_UA(bytes);
    case File_Kind::MQTT:
        return Merge_MQTT(bytes);
    case File_Kind::Unknown:
        break;
    }
    // Reached only when all three sides are blank.
    result.ok = true; // three empty sides
    result.same_as_ours = true;
    return result;
}

} // namespace cfr
