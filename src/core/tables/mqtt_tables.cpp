// MQTT_Set_Topic.xml and the checks of the MQTT topic tables.

#include "core/tables/mqtt_tables.h"

#include "core/app/text_util.h"
#include "core/app/version.h"
#include "core/app/xml_util.h"

#include <algorithm>
#include <cstring>

namespace cfr {

namespace {

// Publish comes first. Loading, saving and checking all follow this order, so a publish message
// comes before any subscribe one.
const std::vector<MQTT_List> Both_Lists = {MQTT_List::Publish, MQTT_List::Subscribe};

// `row` counts from 1, so row 3 gives "only its rows 1 to 2 are loaded".
std::string Row_Problem(const char* element, int row, const char* attribute) {
    std::string text =
        std::string(element) + " row " + std::to_string(row) + " has no attribute " + attribute;
    if (row == 1) return text + "; none of its rows is loaded";
    return text + "; only its rows 1 to " + std::to_string(row - 1) + " are loaded";
}

// Fills the table from one list element; a problem is appended to `problems`.
void Load_List(pugi::xml_node list_node, const MQTT_Table_Def& def, Rule_Table& table,
               std::vector<std::string>& problems) {
    // row is both the count of rows taken and the table row they go to; table row 0 is the header.
    int row = 0;
    const std::size_t columns = def.columns.size();
    std::vector<pugi::xml_attribute> found(columns);
    for (pugi::xml_node item = list_node.first_child(); item; item = item.next_sibling()) {
        // Comments, text and other non-element children are skipped and do not count. An element
        // of any name counts as a row.
        if (item.type() != pugi::node_element) continue;
        // With 1025 table rows, both tests become true together at row 1024, so the 1025th element
        // stops the list. The second test also keeps a smaller table from being written past its
        // end.
        if (row == MQTT_Max_Rules || row + 1 >= table.Row_Count()) {
            problems.push_back(std::string(def.element) + " holds more than " +
                               std::to_string(MQTT_Max_Rules) + " rows; only the first " +
                               std::to_string(MQTT_Max_Rules) +
                               " are loaded, the others are dropped when the tables are saved");
            return;
        }
        ++row;
        // Each column's attribute in one pass over the row's attributes (a lookup by name per column
        // reads them all again for each): the program writes them in column order, so the column
        // after the last one found is tried first. A name given twice keeps its first value, as a
        // lookup by name would.
        std::fill(found.begin(), found.end(), pugi::xml_attribute());
        // For publish, once Topic matches position 1, next is 2, so the following attribute is
        // compared with Retained first. An attribute naming no column costs a full scan and is
        // ignored. next can reach `columns`, which the modulo wraps to 0.
        std::size_t next = 0;
        for (const pugi::xml_attribute attribute : item.attributes()) {
            const char* name = attribute.name();
            for (std::size_t k = 0; k < columns; ++k) {
                const std::size_t c = (next + k) % columns;
                const char* wanted = def.columns[c].attribute;
                if (wanted && std::strcmp(wanted, name) == 0) {
                    if (!found[c]) found[c] = attribute;
                    next = c + 1;
                    break;
                }
            }
        }
        // A row is taken whole or not at all.
        for (std::size_t c = 0; c < columns; ++c) {
            // The first missing required attribute ends the whole list, not only this row: later
            // elements are not read, and this row's cells stay as they were.
            if (def.columns[c].required && !found[c]) {
                problems.push_back(Row_Problem(def.element, row, def.columns[c].attribute));
                return;
            }
        }
        // Column 0 keeps its row numbers. A missing attribute, or a column that is never saved,
        // gets its fill, so those check boxes read N.
        for (int col = 1; col < table.Col_Count() && col < static_cast<int>(columns); ++col) {
            const pugi::xml_attribute value = found[static_cast<std::size_t>(col)];
            table.Set_Text(row, col, value ? value.value() : def.columns[static_cast<std::size_t>(col)].fill);
        }
    }
}

// The message is text 1304, then the path as given, then the place or reason.
std::string Load_Message(const std::string& path_shown, const std::string& where, const Shared_State& state) {
    return state.Text(1304) + path_shown + ": " + where;
}

MQTT_Load_Result Load_Document(const pugi::xml_document& document, const std::string& path_shown,
                               Rule_Table& pub, Rule_Table& sub, const Shared_State& state) {
    MQTT_Load_Result result;
    // The root is the first node by position; its name is not checked.
    const pugi::xml_node root = First_Node(document);
    // Build_MQTT_Set_Topic writes the version comment after the root, so a file it saved has the
    // root first.
    if (root.type() != pugi::node_element) {
        result.error = Load_Message(path_shown, Root_Not_First_Reason, state);
        return result;
    }
    std::vector<std::string> problems;
    // A missing or faulty list does not stop the other one: every problem is collected, and the
    // tables keep what was loaded.
    for (const MQTT_List list : Both_Lists) {
        const MQTT_Table_Def& def = MQTT_Def(list);
        const pugi::xml_node list_node = root.child(def.element);
        if (!list_node)
            problems.push_back(std::string("the root has no ") + def.element);
        else
            Load_List(list_node, def, list == MQTT_List::Publish ? pub : sub, problems);
    }
    if (!problems.empty()) {
        std::string where;
        // Problems are joined with "; ", in the order of Both_Lists.
        for (const std::string& problem : problems) where += (where.empty() ? "" : "; ") + problem;
        result.error = Load_Message(path_shown, where, state);
    }
    // missing stays false here, since the file was found.
    return result;
}

// A row still holds a rule: some text outside the check-box columns, or a check box set.
bool Holds_Rule(const Rule_Table& table, int row) {
    // Row_In_Use covers the texts. The loop then looks at the check boxes, skipping column 0.
    if (Row_In_Use(table, row)) return true;
    for (int col = 1; col < table.Col_Count(); ++col)
        if (table.Column(col).editor == Cell_Editor::Check && table.Shows_Checked(row, col)) return true;
    return false;
}

} // namespace

MQTT_Load_Result Load_MQTT_Set_Topic_Text(std::string_view bytes, const std::string& path_shown,
                                          Rule_Table& pub, Rule_Table& sub, const Shared_State& state) {
    pugi::xml_document document;
    const Xml_Load_Result loaded = Load_Xml_Text(bytes, document);
    // Text that is not XML gives its load error in the message. missing stays false, since bytes
    // were given.
    if (loaded.status != Xml_Load_Status::Ok) return {false, Load_Message(path_shown, loaded.error, state)};
    return Load_Document(document, path_shown, pub, sub, state);
}

MQTT_Load_Result Load_MQTT_Set_Topic(const std::filesystem::path& path, Rule_Table& pub, Rule_Table& sub,
                                     const Shared_State& state) {
    pugi::xml_document document;
    const Xml_Load_Result loaded = Load_Xml_File(path, document);
    switch (loaded.status) {
    // A missing file is not an error: the tables are left untouched, in the reset state the caller
    // prepared.
    case Xml_Load_Status::Missing:
        return {true, {}};
    case Xml_Load_Status::Unreadable:
    case Xml_Load_Status::Not_Well_Formed:
        return {false, Load_Message(path.string(), loaded.error, state)};
    case Xml_Load_Status::Ok:
        break;
    }
    return Load_Document(document, path.string(), pub, sub, state);
}

int MQTT_Saved_Rules(const Rule_Table& table) {
    // Counts rows from 1 up to the first blank Topic. With topics in rows 1, 2 and 4 the result is
    // 2, and row 4 is neither saved nor checked; a blank row 1 gives 0.
    int row = 1;
    while (row < table.Row_Count() && !Is_Blank(table.Text(row, MQTT_Topic_Col))) ++row;
    return row - 1;
}

void Add_MQTT_Rows(pugi::xml_node list_node, MQTT_List list, const Rule_Table& table) {
    const MQTT_Table_Def& def = MQTT_Def(list);
    const int rules = MQTT_Saved_Rules(table);
    for (int row = 1; row <= rules; ++row) {
        // Each rule becomes a row element with one attribute per saved column, in column order,
        // which is the order Load_List tries first. Empty cells are written as empty attributes.
        pugi::xml_node item = list_node.append_child("row");
        for (int col = 1; col < static_cast<int>(def.columns.size()); ++col) {
            const char* attribute = def.columns[static_cast<std::size_t>(col)].attribute;
            if (attribute) item.append_attribute(attribute).set_value(table.Text(row, col).c_str());
        }
    }
}

void Build_MQTT_Set_Topic(pugi::xml_document& document, const Rule_Table& pub, const Rule_Table& sub) {
    // reset drops whatever the document held, so the same document can be built again.
    document.reset();
    pugi::xml_node root = document.append_child("MQTT_Set_Topic");
    // The comment is a child of the document after the root, not inside it, so the root stays the
    // first node the loader looks for.
    document.append_child(pugi::node_comment).set_value(File_Version_Comment);
    for (const MQTT_List list : Both_Lists)
        Add_MQTT_Rows(root.append_child(MQTT_Def(list).element), list,
                      list == MQTT_List::Publish ? pub : sub);
}

Save_Result Save_MQTT_Set_Topic(const std::filesystem::path& path, const Rule_Table& pub,
                                const Rule_Table& sub) {
    pugi::xml_document document;
    Build_MQTT_Set_Topic(document, pub, sub);
    return Save_Xml_File(document, path);
}

bool Error_In_Topic_Template(std::string_view text) {
    // Only the parity of $ is checked: $VALUE$ passes and $VALUE fails, while $$ passes too.
    return std::count(text.begin(), text.end(), '$') % 2 != 0;
}

std::optional<Rule_Fault> MQTT_Data_Type_Fault(const Rule_Table& table, int row, MQTT_List list) {
    // Only a blank data type is a fault here; any other text is left to the dimension check.
    if (Is_Blank(table.Text(row, MQTT_Data_Type_Col))) return Rule_Fault{MQTT_Def(list).texts.data_type, {}};
    return std::nullopt;
}

std::optional<Rule_Fault> MQTT_Dimension_Fault(const Rule_Table& table, int row, MQTT_List list) {
    const MQTT_Check_Texts& texts = MQTT_Def(list).texts;
    const std::string type = Trim(Upper_Ascii(table.Text(row, MQTT_Data_Type_Col)));
    // -1 is the fallback passed to To_Int, and no branch below accepts it.
    const int dimension = To_Int(table.Text(row, MQTT_Dimension_Col), -1);
    // Int takes 1, 2, 4 or 8, Float takes 4 or 8, and any other type, blank included, takes any
    // dimension of at least 1. The type is compared trimmed and in upper case, so " float" counts
    // as Float.
    if (type == "INT") {
        if (dimension != 1 && dimension != 2 && dimension != 4 && dimension != 8)
            return Rule_Fault{texts.dimension_int, {}};
    } else if (type == "FLOAT") {
        if (dimension != 4 && dimension != 8) return Rule_Fault{texts.dimension_float, {}};
    } else if (dimension < 1) {
        return Rule_Fault{texts.dimension_other, {}};
    }
    return std::nullopt;
}

std::optional<Rule_Fault> MQTT_Position_Fault(const Rule_Table& table, int row, MQTT_List list,
                                              int byte_limit) {
    const int position = To_Int(table.Text(row, MQTT_Position_Col), -1);
    // The position must lie in 0 to byte_limit - 1. With MQTT_Byte_Area the tail is "1499", the
    // last valid position, which is appended to the message.
    if (position < 0 || position >= byte_limit)
        return Rule_Fault{MQTT_Def(list).texts.position, std::to_string(byte_limit - 1)};
    return std::nullopt;
}

std::optional<Rule_Fault> MQTT_Template_Fault(const Rule_Table& table, int row, MQTT_List list) {
    const MQTT_Table_Def& def = MQTT_Def(list);
    // The template is trimmed before its $ are counted.
    if (Error_In_Topic_Template(Trim(table.Text(row, def.template_col))))
        return Rule_Fault{def.texts.template_keywords, {}};
    return std::nullopt;
}

std::optional<Rule_Fault> MQTT_Time_Fault(const Rule_Table& table, int row, MQTT_List list) {
    const MQTT_Table_Def& def = MQTT_Def(list);
    // Time is checked only when the OnTimer cell reads Y (trimmed, any case). Subscribe has no
    // OnTimer column, so it never fails here.
    if (def.on_timer_col < 0 || Trim(Upper_Ascii(table.Text(row, def.on_timer_col))) != "Y")
        return std::nullopt;
    const int time = To_Int(table.Text(row, def.time_col), -1);
    // A Time of 1 to 999999999 passes; 0 or a negative number fails.
    if (time < 1 || time > 999999999) return Rule_Fault{def.texts.time, {}};
    return std::nullopt;
}

std::optional<Rule_Fault> MQTT_Cell_Fault(const Rule_Table& table, int row, int col, MQTT_List list,
                                          int byte_limit) {
    const MQTT_Table_Def& def = MQTT_Def(list);
    // The data type column has no check in this function, so a blank written into it is not
    // reported here.
    if (col == MQTT_Dimension_Col) return MQTT_Dimension_Fault(table, row, list);
    if (col == MQTT_Position_Col) return MQTT_Position_Fault(table, row, list, byte_limit);
    if (col == def.template_col) return MQTT_Template_Fault(table, row, list);
    if (col == def.time_col) return MQTT_Time_Fault(table, row, list);
    return std::nullopt;
}

std::string Check_MQTT_Row(const Rule_Table& table, int row, MQTT_List list, int byte_limit,
                           const Shared_State& state) {
    // In the order OK reports them.
    std::optional<Rule_Fault> fault = MQTT_Data_Type_Fault(table, row, list);
    // Each check runs only while none before it has failed, so a row reports just one fault, the
    // first in this order.
    if (!fault) fault = MQTT_Dimension_Fault(table, row, list);
    if (!fault) fault = MQTT_Position_Fault(table, row, list, byte_limit);
    if (!fault) fault = MQTT_Template_Fault(table, row, list);
    if (!fault) fault = MQTT_Time_Fault(table, row, list);
    if (!fault) return {};
    // The message is text 2851, the row number, the fault's text and its tail, such as the last
    // valid position.
    return state.Text(2851) + std::to_string(row) + state.Text(fault->text) + fault->tail;
}

std::string Check_MQTT_Tables(const Rule_Table& pub, const Rule_Table& sub, int byte_in, int byte_out,
                              const Shared_State& state) {
    for (const MQTT_List list : Both_Lists) {
        const Rule_Table& table = list == MQTT_List::Publish ? pub : sub;
        const int limit = list == MQTT_List::Publish ? byte_in : byte_out;
        // Only saved rules are checked. Rows below the first blank Topic are left to
        // MQTT_Row_Dropping_Rules.
        const int rules = MQTT_Saved_Rules(table);
        for (int row = 1; row <= rules; ++row) {
            std::string message = Check_MQTT_Row(table, row, list, limit, state);
            // The first failing row ends the checks, so the subscribe table is checked only when
            // every publish rule passes.
            if (!message.empty()) return message;
        }
    }
    return {};
}

int MQTT_Row_Dropping_Rules(const Rule_Table& table) {
    // With topics in rows 1 and 2 and some text in row 5, this returns 3, the row whose blank
    // Topic cuts off the rest. When all 1024 rules are saved, the loop does not run and 0 is
    // returned.
    const int empty_row = MQTT_Saved_Rules(table) + 1;
    for (int row = empty_row + 1; row < table.Row_Count(); ++row)
        if (Holds_Rule(table, row)) return empty_row;
    return 0;
}

std::string MQTT_Drop_Question(int row, const Shared_State& state) {
    return Format_Text(state.Text(2899), {row});
}

namespace {

// What the topic window's OK would say about the rules just loaded.
std::string Check_Loaded_MQTT(const Rule_Table& pub, const Rule_Table& sub, const MQTT_Load_Result& loaded,
                              const Shared_State& state) {
    // A missing file gives "missing" before any other result.
    if (loaded.missing) return "missing";
    if (!loaded.error.empty()) return loaded.error;
    // Both limits are MQTT_Byte_Area, the value the window uses for Byte_IN and Byte_OUT.
    std::string message = Check_MQTT_Tables(pub, sub, MQTT_Byte_Area, MQTT_Byte_Area, state);
    if (!message.empty()) return message;
    // The drop question comes last, only when both tables pass the checks, and publish is asked
    // about first.
    for (const Rule_Table* table : {&pub, &sub})
        if (const int row = MQTT_Row_Dropping_Rules(*table)) return MQTT_Drop_Question(row, state);
    return "OK";
}

} // namespace

std::string Check_MQTT_Set_Topic_File(const std::string& path, const Shared_State& state) {
    // New tables are built for each check, so the window's tables are neither read nor changed.
    Rule_Table pub = Make_MQTT_Table(MQTT_List::Publish);
    Rule_Table sub = Make_MQTT_Table(MQTT_List::Subscribe);
    const MQTT_Load_Result loaded = Load_MQTT_Set_Topic(path, pub, sub, state);
    return Check_Loaded_MQTT(pub, sub, loaded, state);
}

std::string Check_MQTT_Set_Topic_Text(std::string_view bytes, const std::string& path,
                                      const Shared_State& state) {
    Rule_Table pub = Make_MQTT_Table(MQTT_List::Publish);
    Rule_Table sub = Make_MQTT_Table(MQTT_List::Subscribe);
    const MQTT_Load_Result loaded = Load_MQTT_Set_Topic_Text(bytes, path, pub, sub, state);
    return Check_Loaded_MQTT(pub, sub, loaded, state);
}

} // namespace cfr
