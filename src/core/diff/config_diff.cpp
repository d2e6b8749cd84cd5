/*
 * Compares two configurations and returns their changes, with problems met on the way, as a
 * Config_Diff. Each side is first read into a Configuration_View, which holds for each section
 * whether it was present and readable, the parameter values, and the variable, publish and
 * subscribe tables as rows of field texts. Parameters are then compared by element and tables by
 * pairing rows in Match_Rows. Folders of binary banks are instead compared field by field, and
 * Diff_Paths chooses the route from what each path holds. Secrets are redacted in the finished
 * changes unless showing them is asked.
 */
#include "core/diff/config_diff.h"

#include "core/app/file_util.h"
#include "core/app/secret_key.h"
#include "core/app/text_util.h"
#include "core/app/xml_util.h"
#include "core/diff/project_files.h"
#include "core/image/USaveBincc.h"
#include "core/image/bank_inspector.h"
#include "core/lang/text_table.h"
#include "core/params/par_gen_file.h"
#include "core/params/par_gen_labels.h"
#include "core/tables/mqtt_tables.h"
#include "core/tables/opc_ua_list.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace cfr {

const char* Diff_Section_Name(Diff_Section section) {
    static constexpr const char* names[Diff_Section_Count] = {"Parameters", "Variables", "Publish",
                                                              "Subscribe"};
    // The names follow the enum's order, so a section's value indexes the array directly.
    return names[static_cast<int>(section)];
}

int Config_Diff::Count(Diff_Section section) const {
    return static_cast<int>(
        std::count_if(changes.begin(), changes.end(), [&](const Change& c) { return c.section == section; }));
}

namespace {

// The table readers word their messages from the text table; the built-in English texts serve.
const Shared_State& Reader_State() {
    return Built_In_Texts();
}

std::size_t Index(Diff_Section section) {
    return static_cast<std::size_t>(section);
}

void Read_Par_Gen(Configuration_View& view, const std::string& bytes, const std::string& path) {
    // The section is present as soon as the file is read, even if parsing fails; readable is then
    // cleared, so the comparison skips the section.
    view.present[Index(Diff_Section::Parameters)] = true;
    const Par_Read_Result read = Read_ParGen_Text(bytes);
    const std::string problem = Read_Problem(read);
    if (!problem.empty()) {
        view.problems.push_back(path + ": " + problem);
        view.readable[Index(Diff_Section::Parameters)] = false;
        return;
    }
    view.params_present = true;
    view.params = read.values;
    pugi::xml_document document;
    // The file is parsed a second time as XML only to note which parameter elements it really
    // holds, which counts when the other side has no ParGen.
    Load_Xml_Text(bytes, document);
    const pugi::xml_node root = First_Node(document);
    for (int i = 0; i < Par_Count; ++i)
        view.param_in_file[static_cast<std::size_t>(i)] = static_cast<bool>(root.child(Par_Elements[i].name));
}

// The element children of `list` past the first `kept`: the rows an editor drops.
int Elements_Beyond(pugi::xml_node list, int kept) {
    int count = 0;
    for (pugi::xml_node item = list.first_child(); item; item = item.next_sibling())
        if (item.type() == pugi::node_element) ++count;
    // With 3 elements and 2 kept this gives 1; fewer elements than kept gives 0, never a negative
    // count.
    return std::max(0, count - kept);
}

void Read_Opc_Ua(Configuration_View& view, const std::string& bytes, const std::string& path) {
    view.present[Index(Diff_Section::Variables)] = true;
    Rule_Table table = OPC_UA_Table();
    const OPC_UA_Load_Result loaded = Load_OPC_UA_Server_Text(table, bytes, path, Reader_State());
    if (!loaded.error.empty()) {
        view.problems.push_back(path + ": " + Trim(loaded.error));
        view.readable[Index(Diff_Section::Variables)] = false;
        return;
    }
    // The number kept is the table's row count less one, the same figure the message names.
    if (!loaded.warning.empty()) {
        // The list keeps 250 variables and a save drops the others: say how many were left out.
        pugi::xml_document document;
        Load_Xml_Text(bytes, document);
        const int beyond =
            Elements_Beyond(First_Node(document).child("OPC_UA_Server_Variables"), table.Row_Count() - 1);
        view.problems.push_back(path + ": " + std::to_string(beyond) + " variable" +
                                (beyond == 1 ? "" : "s") + " beyond the " +
                                std::to_string(table.Row_Count() - 1) + " the editor keeps, not compared");
    }
    for (const OPC_UA_Attribute& attribute : OPC_UA_Attributes())
        view.variables.fields.push_back(attribute.name);
    // Rows are numbered from 1, and these numbers become the row numbers that changes report.
    const int rows = OPC_UA_Saved_Rows(table);
    view.variables.rows.reserve(static_cast<std::size_t>(rows));
    for (int row = 1; row <= rows; ++row) {
        Diff_Row& out = view.variables.rows.emplace_back();
        out.row = row;
        for (const OPC_UA_Attribute& attribute : OPC_UA_Attributes())
            out.values.emplace_back(OPC_UA_Saved_Value(table, row, attribute.col));
    }
}

void Fill_Rules(Diff_Table& out, MQTT_List list, const Rule_Table& table) {
    const MQTT_Table_Def& def = MQTT_Def(list);
    std::vector<int> cols;
    // Only columns with an attribute name take part, and their indexes are kept so that each
    // rule's values line up with out.fields.
    for (std::size_t col = 0; col < def.columns.size(); ++col)
        if (def.columns[col].attribute) {
            cols.push_back(static_cast<int>(col));
            out.fields.push_back(def.columns[col].attribute);
        }
    const int rules = MQTT_Saved_Rules(table);
    out.rows.reserve(static_cast<std::size_t>(rules));
    for (int row = 1; row <= rules; ++row) {
        Diff_Row& rule = out.rows.emplace_back();
        rule.row = row;
        rule.values.reserve(cols.size());
        for (int col : cols) rule.values.push_back(table.Text(row, col));
    }
}

void Fill_Mqtt(Configuration_View& view, const Rule_Table& pub, const Rule_Table& sub) {
    // Both MQTT sections come from one file, so they are marked present together.
    view.present[Index(Diff_Section::Publish)] = view.present[Index(Diff_Section::Subscribe)] = true;
    Fill_Rules(view.publish, MQTT_List::Publish, pub);
    Fill_Rules(view.subscribe, MQTT_List::Subscribe, sub);
}

// A list with more rules than its table keeps fails to load as a whole, although the window shows
// the first ones and a save drops the rest. When that is all that is wrong, the rules kept are
// compared and the rows beyond named; true when it was so.
bool Read_Kept_Rules(Configuration_View& view, const std::string& bytes, const std::string& path) {
    pugi::xml_document document;
    // When the XML itself does not load, cutting rules cannot help, and the caller reports the
    // loader's error.
    if (Load_Xml_Text(bytes, document).status != Xml_Load_Status::Ok) return false;
    const pugi::xml_node root = First_Node(document);
    if (root.type() != pugi::node_element) return false;
    std::vector<std::string> beyond_lines;
    for (const MQTT_List list : {MQTT_List::Publish, MQTT_List::Subscribe}) {
        const char* element = MQTT_Def(list).element;
        const int kept = MQTT_Max_Rules;
        pugi::xml_node node = root.child(element);
        const int beyond = Elements_Beyond(node, kept);
        if (beyond == 0) continue;
        beyond_lines.push_back(path + ": " + element + ": " + std::to_string(beyond) + " rule" +
                               (beyond == 1 ? "" : "s") + " beyond the " + std::to_string(kept) +
                               " the editor keeps, not compared");
        int seen = 0;
        // The next sibling is taken before a removal, since a removed node has no siblings left to
        // follow; only element nodes count towards kept.
        for (pugi::xml_node item = node.first_child(); item;) {
            const pugi::xml_node next = item.next_sibling();
            if (item.type() == pugi::node_element && ++seen > kept) node.remove_child(item);
            item = next;
        }
    }
    // No list is over the limit, so the load failed for another reason.
    if (beyond_lines.empty()) return false;
    Rule_Table kept_pub = Make_MQTT_Table(MQTT_List::Publish);
    Rule_Table kept_sub = Make_MQTT_Table(MQTT_List::Subscribe);
    const MQTT_Load_Result loaded =
        Load_MQTT_Set_Topic_Text(Xml_To_String(document), path, kept_pub, kept_sub, Reader_State());
    // The lines about dropped rules are added whether or not the trimmed file loads, so they come
    // before any error the caller adds.
    view.problems.insert(view.problems.end(), beyond_lines.begin(), beyond_lines.end());
    if (!loaded.error.empty()) return false; // wrong in other ways too: the file's own message follows
    Fill_Mqtt(view, kept_pub, kept_sub);
    return true;
}

void Read_Mqtt(Configuration_View& view, const std::string& bytes, const std::string& path) {
    Rule_Table pub = Make_MQTT_Table(MQTT_List::Publish);
    Rule_Table sub = Make_MQTT_Table(MQTT_List::Subscribe);
    const MQTT_Load_Result loaded = Load_MQTT_Set_Topic_Text(bytes, path, pub, sub, Reader_State());
    view.present[Index(Diff_Section::Publish)] = view.present[Index(Diff_Section::Subscribe)] = true;
    // The trimmed retry runs only after a failed full load, and when it succeeds the kept rules
    // are compared.
    if (!loaded.error.empty() && Read_Kept_Rules(view, bytes, path)) return;
    if (!loaded.error.empty()) {
        // A file the window loads only in part would show its rules as removed: leave it out.
        view.problems.push_back(path + ": " + Trim(loaded.error));
        view.readable[Index(Diff_Section::Publish)] = view.readable[Index(Diff_Section::Subscribe)] = false;
        return;
    }
    Fill_Mqtt(view, pub, sub);
}

using Reader = void (*)(Configuration_View&, const std::string&, const std::string&);
// Indexed by project file number: ParGen, OPC UA server, then MQTT set topic.
constexpr Reader Readers[Project_File_Count] = {Read_Par_Gen, Read_Opc_Ua, Read_Mqtt};

void Read_Project_File(Configuration_View& view, int file, const std::string& path) {
    // A missing file is not a problem here, and the comparison treats its sections as empty.
    if (!File_Exists(path)) return;
    std::string error;
    const std::optional<std::string> bytes = Read_File(path, &error);
    if (!bytes) {
        view.problems.push_back(path + ": cannot be read (" + error + ")");
        // A file that cannot be read marks every section it holds as unreadable, so those sections
        // are left out of the comparison.
        for (Diff_Section section : Project_File_Sections(file)) view.readable[Index(section)] = false;
        return;
    }
    Readers[file](view, *bytes, path);
}

// ---- parameters ----

} // namespace

namespace {

// Every change leaves the comparison with its secrets redacted, so no report, history or window
// down the line can show them by mistake.
void Apply_Secrets(Config_Diff& diff, const Secret_Handling& secrets, const std::string& origin) {
    // Nothing is done when showing secrets is asked or when no change carries one.
    if (secrets.show || !Has_Secrets(diff.changes)) return;
    if (secrets.key) {
        Redact_Changes(diff.changes, *secrets.key);
        return;
    }
    // The key comes from the given key, else the given key folder, else the folder derived from
    // the origin; with no folder at all, the process key is used.
    const std::string folder = !secrets.key_folder.empty() ? secrets.key_folder
                               : origin.empty()            ? std::string()
                                                           : Key_Folder_Of(origin);
    Redact_Changes(diff.changes, folder.empty() ? Process_Secret_Key() : Configuration_Key(folder));
}

} // namespace

void Label_Parameter(Change& change) {
    const Par_Label& label = Par_Label_Of(Find_Par(change.key));
    change.caption = label.caption;
    change.panel = label.panel;
    change.octet = label.octet;
}

namespace {

// An element missing from a file that is there compares as the value the editor shows for it (its
// default), which the editor's next save writes; only a file missing altogether adds or removes
// elements.
void Diff_Parameters(const Configuration_View& a, const Configuration_View& b, Config_Diff& diff) {
    // When neither side has ParGen there is nothing to compare.
    if (!a.params_present && !b.params_present) return;
    const bool both = a.params_present && b.params_present;
    for (int i = 0; i < Par_Count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // When both sides have ParGen, every element is compared by its shown value. When only one
        // side has it, only the elements written in that file count, as added or removed.
        const bool in_a = a.params_present && (both || a.param_in_file[at]);
        const bool in_b = b.params_present && (both || b.param_in_file[at]);
        const std::string& old_value = a.params[at];
        const std::string& new_value = b.params[at];
        if (!in_a && !in_b) continue;
        Change change;
        // For example, if only side a has ParGen and its file holds the element, the change is
        // Removed, carrying the old value and an empty new one.
        change.kind = in_a && in_b ? Change_Kind::Changed : in_a ? Change_Kind::Removed : Change_Kind::Added;
        if (change.kind == Change_Kind::Changed && old_value == new_value) continue;
        change.section = Diff_Section::Parameters;
        change.key = Par_Elements[i].name;
        Label_Parameter(change);
        // A side that does not hold the element shows an empty value.
        change.fields.push_back({"value", in_a ? old_value : "", in_b ? new_value : ""});
        diff.changes.push_back(std::move(change));
    }
}

// ---- tables ----

constexpr char Separator = '\x1f';

// Key values are trimmed, so keys that differ only in surrounding blanks still match. Closing each
// value with the separator makes "ab","c" and "a","bc" give different keys.
std::string Joined(const Diff_Row& row, const std::vector<int>& fields) {
    std::string out;
    for (int field : fields) {
        out += Trim(row.values[static_cast<std::size_t>(field)]);
        out += Separator;
    }
    return out;
}

// Unlike Joined, the values are not trimmed, so contents match only when they are identical.
std::string Joined_All(const Diff_Row& row) {
    std::string out;
    for (const std::string& value : row.values) {
        out += value;
        out += Separator;
    }
    return out;
}

// The fields equal and not empty, and whether they are at least half of the fields filled on
// either side (the rows are then taken for the same rule, edited).
struct Likeness {
    int equal = 0;
    bool similar = false;
};

Likeness Compare_Fields(const Diff_Row& a, const Diff_Row& b) {
    int equal = 0;
    int filled = 0;
    for (std::size_t i = 0; i < a.values.size() && i < b.values.size(); ++i) {
        if (a.values[i].empty() && b.values[i].empty()) continue;
        ++filled;
        if (a.values[i] == b.values[i]) ++equal;
    }
    // Fields empty on both sides are ignored. For example, with 4 filled fields, 2 equal is
    // similar (2*2 >= 4) but 1 equal is not.
    return {equal, filled > 0 && equal * 2 >= filled};
}

// Pairs not on the longest run kept in order are the rows that moved; the others only shifted
// because rows above them came or went.
std::vector<bool> Moved_Pairs(const std::vector<std::pair<int, int>>& pairs) {
    const std::size_t n = pairs.size();
    std::vector<int> tails;           // pair index ending the best run of each length
    std::vector<int> previous(n, -1); // predecessor on that run
    // Finds the longest strictly increasing run of new indexes over the pairs in old order by
    // patience sorting. tails holds, for each run length, the pair ending the best run so far, and
    // previous links each pair to its predecessor.
    for (std::size_t i = 0; i < n; ++i) {
        const int value = pairs[i].second;
        auto at = std::lower_bound(tails.begin(), tails.end(), value, [&](int pair, int v) {
            return pairs[static_cast<std::size_t>(pair)].second < v;
        });
        if (at != tails.begin()) previous[i] = *(at - 1);
        if (at == tails.end())
            tails.push_back(static_cast<int>(i));
        else
            *at = static_cast<int>(i);
    }
    std::vector<bool> moved(n, true);
    // Walking back from the end of the longest run marks its pairs as kept in order. For example,
    // new indexes 0,2,1,3 keep 0,1,3 and mark the pair with 2 as moved.
    for (int i = tails.empty() ? -1 : tails.back(); i >= 0; i = previous[static_cast<std::size_t>(i)])
        moved[static_cast<std::size_t>(i)] = false;
    return moved;
}

} // namespace

Row_Match Match_Rows(const Diff_Table& old_table, const Diff_Table& new_table,
                     const std::vector<int>& key_fields) {
    const std::size_t old_n = old_table.rows.size();
    const std::size_t new_n = new_table.rows.size();
    // -1 marks a row that is not yet paired.
    std::vector<int> old_to_new(old_n, -1);
    std::vector<int> new_to_old(new_n, -1);
    const auto pair_up = [&](std::size_t o, std::size_t n) {
        old_to_new[o] = static_cast<int>(n);
        new_to_old[n] = static_cast<int>(o);
    };

    // 0. The rows that stand unchanged at the same place at the top and at the bottom of both
    // tables: after an edit of a few rules only the rows between them are matched.
    const auto same = [&](std::size_t o, std::size_t n) {
        return old_table.rows[o].values == new_table.rows[n].values;
    };
    std::size_t top = 0;
    // For example, rows A B C D against A X C D: top stops at 1 after A, bottom takes D and C, and
    // only old B and new X are left to match.
    for (; top < old_n && top < new_n && same(top, top); ++top) pair_up(top, top);
    std::size_t bottom = 0;
    // The top + bottom bound keeps the two runs from overlapping when one table is a prefix of the
    // other.
    for (; top + bottom < old_n && top + bottom < new_n && same(old_n - 1 - bottom, new_n - 1 - bottom);
         ++bottom)
        pair_up(old_n - 1 - bottom, new_n - 1 - bottom);
    const std::size_t old_end = old_n - bottom;
    const std::size_t new_end = new_n - bottom;

    // 1. A key that stands once on each side. Counted over the whole tables: a key that repeats
    // in the unchanged rows names no single rule between them either.
    std::unordered_map<std::string, std::pair<int, int>> keys; // key -> (count old, last old index)
    std::unordered_map<std::string, std::pair<int, int>> new_keys;
    std::vector<std::string> old_key(old_n);
    // For a key counted once, the stored last index is its only row.
    for (std::size_t i = 0; i < old_n; ++i) {
        old_key[i] = Joined(old_table.rows[i], key_fields);
        auto& entry = keys[old_key[i]];
        ++entry.first;
        entry.second = static_cast<int>(i);
    }
    for (std::size_t i = 0; i < new_n; ++i) {
        auto& entry = new_keys[Joined(new_table.rows[i], key_fields)];
        ++entry.first;
        entry.second = static_cast<int>(i);
    }
    // A key made only of separators has all key fields empty; such rows carry no key and wait for
    // the later stages.
    const std::string empty_key(key_fields.size(), Separator);
    for (std::size_t i = top; i < old_end; ++i) {
        if (old_key[i] == empty_key || keys[old_key[i]].first != 1) continue;
        const auto found = new_keys.find(old_key[i]);
        if (found == new_keys.end() || found->second.first != 1) continue;
        const auto n = static_cast<std::size_t>(found->second.second);
        // The unique partner must lie in the unpaired middle of the new table, or the pair would
        // cross the rows fixed in stage 0.
        if (n >= top && n < new_end) pair_up(i, n);
    }

    // 2. The same contents (a moved row whose key is empty or repeats).
    std::unordered_map<std::string, std::vector<int>> contents;
    // New rows are pushed bottom-up so that back() yields the lowest index first, and duplicates
    // of the same contents pair in top-to-bottom order.
    for (std::size_t i = new_end; i-- > top;)
        if (new_to_old[i] < 0) contents[Joined_All(new_table.rows[i])].push_back(static_cast<int>(i));
    for (std::size_t i = top; i < old_end; ++i) {
        if (old_to_new[i] >= 0) continue;
        auto found = contents.find(Joined_All(old_table.rows[i]));
        if (found == contents.end() || found->second.empty()) continue;
        pair_up(i, static_cast<std::size_t>(found->second.back()));
        found->second.pop_back();
    }

    // 3. The best match by fields over all the rows left, the most equal fields first, the nearer
    // row on a tie: a row edited in place pairs with its own place unless another row is closer to
    // it. Bounded so that two tables that share nothing stay fast.
    std::vector<std::size_t> old_left;
    std::vector<std::size_t> new_left;
    for (std::size_t i = top; i < old_end; ++i)
        if (old_to_new[i] < 0) old_left.push_back(i);
    for (std::size_t i = top; i < new_end; ++i)
        if (new_to_old[i] < 0) new_left.push_back(i);
    // The product bounds the candidate list. For example, 500 rows left on each side gives exactly
    // 250000 comparisons, and one more row on either side skips this stage.
    if (old_left.size() * new_left.size() <= 250000) {
        struct Candidate {
            int score;
            std::size_t distance;
            std::size_t o;
            std::size_t n;
        };
        std::vector<Candidate> candidates;
        // Only similar pairs become candidates, so a row with fewer than half of its filled fields
        // equal stays unpaired and ends up as removed and added.
        for (std::size_t o : old_left)
            for (std::size_t n : new_left)
                if (const Likeness like = Compare_Fields(old_table.rows[o], new_table.rows[n]); like.similar)
                    candidates.push_back({like.equal, o > n ? o - n : n - o, o, n});
        std::sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
            if (x.score != y.score) return x.score > y.score;
            if (x.distance != y.distance) return x.distance < y.distance;
            // The final tie-break on indexes makes the order total, so the pairing does not depend
            // on how the sort handles equal elements.
            return x.o != y.o ? x.o < y.o : x.n < y.n;
        });
        // The pairing is greedy: the best candidate takes both rows, and every later candidate
        // using either row is skipped.
        for (const Candidate& c : candidates)
            if (old_to_new[c.o] < 0 && new_to_old[c.n] < 0) pair_up(c.o, c.n);
    }

    // 4. Too many rows left for that: the same row, mostly the same fields (a rule edited in place).
    for (std::size_t i = top; i < old_end && i < new_end; ++i)
        if (old_to_new[i] < 0 && new_to_old[i] < 0 &&
            Compare_Fields(old_table.rows[i], new_table.rows[i]).similar)
            pair_up(i, i);

    Row_Match match;
    // Pairs are listed in old row order, as Moved_Pairs needs. The top pairs come first and the
    // bottom pairs last, which lets the caller skip them by count.
    for (std::size_t i = 0; i < old_n; ++i)
        if (old_to_new[i] >= 0) match.pairs.emplace_back(static_cast<int>(i), old_to_new[i]);
    match.moved = Moved_Pairs(match.pairs);
    match.same_top = top;
    match.same_bottom = bottom;
    return match;
}

namespace {

Change Whole_Row(Diff_Section section, Change_Kind kind, const Diff_Table& table, const Diff_Row& row,
                 int key_field) {
    Change change;
    change.section = section;
    change.kind = kind;
    // The key shown is the value of the first key field, and only filled fields are listed, on the
    // side the row belongs to.
    change.key = row.values[static_cast<std::size_t>(key_field)];
    (kind == Change_Kind::Added ? change.new_row : change.old_row) = row.row;
    for (std::size_t i = 0; i < row.values.size(); ++i) {
        if (row.values[i].empty()) continue;
        if (kind == Change_Kind::Added)
            change.fields.push_back({table.fields[i], "", row.values[i]});
        else
            change.fields.push_back({table.fields[i], row.values[i], ""});
    }
    return change;
}

int Field_Index(const Diff_Table& table, std::string_view name) {
    for (std::size_t i = 0; i < table.fields.size(); ++i)
        if (name == table.fields[i]) return static_cast<int>(i);
    return -1;
}

void Diff_Table_Rows(Diff_Section section, const Diff_Table& a, const Diff_Table& b,
                     const std::vector<std::string_view>& key_names, Config_Diff& diff) {
    // The field list comes from whichever side has one; when neither side has one there is nothing
    // to compare.
    const Diff_Table& shape = a.fields.empty() ? b : a;
    if (shape.fields.empty()) return;
    std::vector<int> key_fields;
    for (std::string_view name : key_names) key_fields.push_back(Field_Index(shape, name));
    // The first key name supplies the key shown in each change.
    const int key_field = key_fields.front();

    const Row_Match match = Match_Rows(a, b, key_fields);
    std::vector<Change> changes;
    std::vector<bool> old_matched(a.rows.size());
    std::vector<bool> new_matched(b.rows.size());
    for (std::size_t p = 0; p < match.pairs.size(); ++p) {
        const auto [o, n] = match.pairs[p];
        old_matched[static_cast<std::size_t>(o)] = new_matched[static_cast<std::size_t>(n)] = true;
        // The first same_top and the last same_bottom pairs are the unchanged rows of stage 0 and
        // give no change.
        if (p < match.same_top || p + match.same_bottom >= match.pairs.size()) continue; // equal rows
        const Diff_Row& old_row = a.rows[static_cast<std::size_t>(o)];
        const Diff_Row& new_row = b.rows[static_cast<std::size_t>(n)];
        Change change;
        change.section = section;
        // A moved pair is reported even when no field changed, but a pair that did not move is
        // reported only when a field differs.
        change.kind = match.moved[p] ? Change_Kind::Moved : Change_Kind::Changed;
        change.key = new_row.values[static_cast<std::size_t>(key_field)];
        change.old_row = old_row.row;
        change.new_row = new_row.row;
        for (std::size_t i = 0; i < shape.fields.size(); ++i)
            if (old_row.values[i] != new_row.values[i])
                change.fields.push_back({shape.fields[i], old_row.values[i], new_row.values[i]});
        if (change.kind == Change_Kind::Moved || !change.fields.empty()) changes.push_back(std::move(change));
    }
    for (std::size_t i = 0; i < a.rows.size(); ++i)
        if (!old_matched[i])
            changes.push_back(Whole_Row(section, Change_Kind::Removed, shape, a.rows[i], key_field));
    for (std::size_t i = 0; i < b.rows.size(); ++i)
        if (!new_matched[i])
            changes.push_back(Whole_Row(section, Change_Kind::Added, shape, b.rows[i], key_field));
    // Row order of the new side; removed rows where they stood.
    std::stable_sort(changes.begin(), changes.end(), [](const Change& x, const Change& y) {
        // A row number of 0 means no row on that side, so a removed rule sorts by its old row;
        // ties keep the order of paired rows, removals, then additions.
        const int rx = x.new_row ? x.new_row : x.old_row;
        const int ry = y.new_row ? y.new_row : y.old_row;
        return rx < ry;
    });
    for (Change& change : changes) diff.changes.push_back(std::move(change));
}

} // namespace

Configuration_View Read_Configuration(const std::string& dir) {
    Configuration_View view;
    view.origin = dir;
    for (int file = 0; file < Project_File_Count; ++file)
        Read_Project_File(view, file, Join_Path(dir, Project_File_Names[file]));
    return view;
}

Configuration_View Read_Configuration_File(const std::string& path) {
    Configuration_View view;
    view.origin = path;
    // The file name alone decides which project file this is.
    const int file = Project_File_Of(std::filesystem::path(path).filename().string());
    if (file < 0) {
        view.problems.push_back(path +
                                ": not a project file (ParGen.xml, OPC_UA_Server.xml or MQTT_Set_Topic.xml)");
        // Nothing is readable, so no section of this side is compared.
        view.readable.fill(false);
        return view;
    }
    if (!File_Exists(path)) {
        view.problems.push_back(path + ": missing");
        for (Diff_Section section : Project_File_Sections(file)) view.readable[Index(section)] = false;
        return view;
    }
    // The parts of the other files are not on this side at all.
    view.readable.fill(false);
    // Only the file's own sections stay readable, so the other sections are skipped rather than
    // shown as removed.
    for (Diff_Section section : Project_File_Sections(file)) view.readable[Index(section)] = true;
    Read_Project_File(view, file, path);
    return view;
}

Configuration_View Read_Configuration_Bytes(const Configuration_Bytes& bytes, const std::string& origin) {
    Configuration_View view;
    view.origin = origin;
    // A null pointer means that file is not given, and it is skipped.
    const std::string* files[Project_File_Count] = {bytes.par_gen, bytes.opc_ua, bytes.mqtt};
    for (int file = 0; file < Project_File_Count; ++file)
        if (files[file]) Readers[file](view, *files[file], Join_Path(origin, Project_File_Names[file]));
    return view;
}

// Builds a view directly from tables in memory, with no file read, and fills the two MQTT
// sections.
Configuration_View MQTT_Tables_View(const Rule_Table& pub, const Rule_Table& sub, const std::string& origin) {
    Configuration_View view;
    view.origin = origin;
    Fill_Mqtt(view, pub, sub);
    return view;
}

Config_Diff Diff_Configurations(const Configuration_View& a, const Configuration_View& b,
                                const Secret_Handling& secrets) {
    Config_Diff diff;
    // The old side's problems come first, then the new side's.
    diff.problems = a.problems;
    diff.problems.insert(diff.problems.end(), b.problems.begin(), b.problems.end());
    const auto both = [&](Diff_Section section) {
        // A part that one side cannot read, or that a single file given does not hold, is not
        // compared; a file missing from a folder counts as empty.
        const std::size_t at = Index(section);
        return a.readable[at] && b.readable[at] && (a.present[at] || b.present[at]);
    };
    if (both(Diff_Section::Parameters)) Diff_Parameters(a, b, diff);
    if (both(Diff_Section::Variables))
        Diff_Table_Rows(Diff_Section::Variables, a.variables, b.variables, {"Name"}, diff);
    if (both(Diff_Section::Publish))
        Diff_Table_Rows(Diff_Section::Publish, a.publish, b.publish, {"Topic", "Position"}, diff);
    if (both(Diff_Section::Subscribe))
        Diff_Table_Rows(Diff_Section::Subscribe, a.subscribe, b.subscribe, {"Topic", "Position"}, diff);
    // The new side's origin locates the key folder, with the old side's as the fallback.
    Apply_Secrets(diff, secrets, b.origin.empty() ? a.origin : b.origin);
    return diff;
}

// ---- banks ----

namespace {

// Bank 1 holds the variables, and bank 2's fields go to publish or subscribe by name prefix; every
// other field, bank 0 included, counts as a parameter.
Diff_Section Bank_Section(int bank, std::string_view name) {
    if (bank == 1) return Diff_Section::Variables;
    if (bank == 2) {
        if (name.starts_with("Publish")) return Diff_Section::Publish;
        if (name.starts_with("Subscribe") || name.starts_with("Topic_Filter")) return Diff_Section::Subscribe;
    }
    return Diff_Section::Parameters;
}

// What a field means to the gateway: the text a pointer leads to rather than where it lies.
std::string Field_Value(const Inspected_Field& field) {
    return field.text ? *field.text : field.shown;
}

} // namespace

Config_Diff Diff_Bank_Folders(const std::string& old_dir, const std::string& new_dir,
                              const Secret_Handling& secrets) {
    Config_Diff diff;
    // Each folder is inspected once, and banks are matched by their index, 0 to 2.
    const Inspection sides[2] = {Inspect_Image_Folder(old_dir), Inspect_Image_Folder(new_dir)};
    for (const Inspection& side : sides) {
        for (const Inspected_Bank& bank : side.banks)
            if (!bank.present) diff.problems.push_back(Join_Path(side.folder, bank.file) + ": missing");
        for (const std::string& problem : side.problems)
            if (!problem.ends_with(": missing")) diff.problems.push_back(side.folder + ": " + problem);
    }
    for (int b = 0; b < 3; ++b) {
        const Inspected_Bank& old_bank = sides[0].banks[static_cast<std::size_t>(b)];
        const Inspected_Bank& new_bank = sides[1].banks[static_cast<std::size_t>(b)];
        if (!old_bank.present || !new_bank.present) continue; // named above; the other banks still count
        std::map<std::string_view, const Inspected_Field*> new_fields;
        for (const Inspected_Field& field : new_bank.fields) new_fields.emplace(field.name, &field);
        std::map<std::string_view, bool> seen;
        std::vector<Change> changes;
        for (const Inspected_Field& field : old_bank.fields) {
            seen[field.name] = true;
            // Where a table lies follows from the texts before it; the tables themselves are compared.
            if (field.table_pointer) continue;
            const auto found = new_fields.find(field.name);
            Change change;
            change.section = Bank_Section(b, field.name);
            change.key = old_bank.file + " " + field.name;
            if (found == new_fields.end()) {
                change.kind = Change_Kind::Removed;
                change.fields.push_back({"value", Field_Value(field), ""});
            } else {
                const std::string old_value = Field_Value(field);
                const std::string new_value = Field_Value(*found->second);
                // Values are compared as the gateway reads them, so a pointer that moved but still
                // leads to the same text is no change.
                if (old_value == new_value) continue;
                change.fields.push_back({"value", old_value, new_value});
            }
            changes.push_back(std::move(change));
        }
        for (const Inspected_Field& field : new_bank.fields) {
            // Fields seen in the old bank were handled above, so only new names become Added.
            if (seen.count(field.name) || field.table_pointer) continue;
            Change change;
            change.section = Bank_Section(b, field.name);
            change.kind = Change_Kind::Added;
            change.key = new_bank.file + " " + field.name;
            change.fields.push_back({"value", "", Field_Value(field)});
            changes.push_back(std::move(change));
        }
        for (Change& change : changes) diff.changes.push_back(std::move(change));
    }
    // The stable sort by section keeps each bank's field order within a section.
    std::stable_sort(diff.changes.begin(), diff.changes.end(),
                     [](const Change& x, const Change& y) { return x.section < y.section; });
    Apply_Secrets(diff, secrets, new_dir);
    return diff;
}

namespace {

enum class Side_Kind { Missing, Configuration, File, Banks };

// A path that is a file counts as one project file. A folder with any project file is a
// configuration; otherwise one with a bank file in it or in its bin folder is a folder of banks,
// and an empty folder still counts as a configuration.
Side_Kind Kind_Of(const std::string& path) {
    if (File_Exists(path)) return Side_Kind::File;
    if (!Directory_Exists(path)) return Side_Kind::Missing;
    for (const char* file : Project_File_Names)
        if (File_Exists(Join_Path(path, file))) return Side_Kind::Configuration;
    const std::string bin = Join_Path(path, "bin");
    for (const char* bank : Bank_File_Names)
        if (File_Exists(Join_Path(path, bank)) || File_Exists(Join_Path(bin, bank))) return Side_Kind::Banks;
    return Side_Kind::Configuration;
}

} // namespace

Config_Diff Diff_Paths(const std::string& old_path, const std::string& new_path, std::string& error,
                       const Secret_Handling& secrets) {
    const Side_Kind kinds[2] = {Kind_Of(old_path), Kind_Of(new_path)};
    const std::string* paths[2] = {&old_path, &new_path};
    for (int i = 0; i < 2; ++i)
        if (kinds[i] == Side_Kind::Missing) {
            error = "'" + *paths[i] + "' does not exist";
            return {};
        }
    // Banks win when either side has them, and then neither side may be a single file.
    if (kinds[0] == Side_Kind::Banks || kinds[1] == Side_Kind::Banks) {
        if (kinds[0] == Side_Kind::File || kinds[1] == Side_Kind::File) {
            error = "a folder of banks is compared with a folder, not with one file";
            return {};
        }
        return Diff_Bank_Folders(old_path, new_path, secrets);
    }
    // A folder is read whole, but a single file only for its own sections.
    const auto read = [&](int i) {
        return kinds[i] == Side_Kind::File ? Read_Configuration_File(*paths[i])
                                           : Read_Configuration(*paths[i]);
    };
    return Diff_Configurations(read(0), read(1), secrets);
}

} // namespace cfr
