/*
 * Keeps a fixed table of OPC UA variables in step with an XML file: rows are read from the
 * elements under the variables node, checked, and written back as attributes in one shared order.
 * One per-type table feeds both the Type drop-down and the Length cell, which VarSetLength fills
 * and locks for fixed-size types. Loading only overwrites the rows it reads, so callers reset the
 * table first. Saving stops at the first row without a type, and Row_Cutting_Save finds filled
 * rows that this cut would drop. The Check_ functions run the same load and checks on a fresh
 * table, apart from any window.
 */
#include "core/tables/opc_ua_list.h"

#include "core/app/text_util.h"
#include "core/app/version.h"
#include "core/app/xml_util.h"

#include <string_view>
#include <utility>

namespace cfr {
namespace {

// Each type name with the length VarSetLength gives it; fixed lengths cannot be typed over.
struct Type_Length {
    const char* type;
    const char* length;
    // True for every numeric type. String and ByteString get "10" only as a starting value,
    // because VarSetLength leaves their Length cell editable.
    bool fixed;
};

// In the order of the Type drop-down.
constexpr Type_Length Type_Lengths[] = {
    {"Boolean", "1", true},      {"Signed Byte", "1", true}, {"Byte", "1", true},   {"Int16", "2", true},
    {"UInt16", "2", true},       {"Int32", "4", true},       {"UInt32", "4", true}, {"Int64", "8", true},
    {"UInt64", "8", true},       {"Float", "4", true},       {"Double", "8", true}, {"String", "10", false},
    {"ByteString", "10", false},
};

// Shared by RWType's choices and VarSetLength's default, so the default always matches one of the
// drop-down items.
constexpr const char* Read_Write_Text = "Read/Write";

// This order is the attribute order a save writes. Load_Row sets Enable and Type itself and reads
// only entries whose column lies past Type, so a column added after Type is loaded and saved by
// listing it here.
constexpr OPC_UA_Attribute Row_Attributes[] = {
    {"Enable", OPC_UA_Col::Enable},     {"Type", OPC_UA_Col::Type}, {"Position", OPC_UA_Col::Position},
    {"Length", OPC_UA_Col::Length},     {"Name", OPC_UA_Col::Name}, {"ReadWrite", OPC_UA_Col::Read_Write},
    {"Mnemonic", OPC_UA_Col::Mnemonic},
};

constexpr const char* Root_Name = "OPC_UA_Server";
constexpr const char* Variables_Name = "OPC_UA_Server_Variables";
constexpr const char* Row_Name = "row";

// Text that Is_Blank accepts counts as no type. This test ends the saved rows and decides whether
// a row's Position is checked at all.
bool Has_Type(const Rule_Table& table, int row) {
    return !Is_Blank(table.Text(row, OPC_UA_Col::Type));
}

// The message reads: the text, then the path, then the reason in parentheses.
std::string File_Error(const Shared_State& state, int text, const std::string& path,
                       const std::string& reason) {
    return state.Text(text) + path + " (" + reason + ")";
}

void Load_Row(Rule_Table& table, int row, pugi::xml_node element) {
    const pugi::xml_attribute enable = element.attribute("Enable");
    // Only "N" unchecks; a missing attribute counts as "Y".
    table.Set_Checked(row, OPC_UA_Col::Enable, !(enable && std::string_view(enable.value()) == "N"));
    table.Set_Text(row, OPC_UA_Col::Type, element.attribute("Type").value());
    // Called here for the read-only flag. A fixed type locks Length. String, ByteString or an
    // unknown type leave it as the reset table had it, which is editable.
    VarSetLength(table, table.Text(row, OPC_UA_Col::Type), row);
    // What the file holds replaces what VarSetLength wrote, a missing attribute included.
    for (const OPC_UA_Attribute& attribute : Row_Attributes)
        if (attribute.col > OPC_UA_Col::Type)
            table.Set_Text(row, attribute.col, element.attribute(attribute.name).value());
}

// The rows of a parsed file into a reset table.
OPC_UA_Load_Result Load_Rows(Rule_Table& table, const pugi::xml_document& document, const std::string& path,
                             const Shared_State& state) {
    OPC_UA_Load_Result result;
    // The root is the document's first node; a declaration or comment before it is not read past.
    const pugi::xml_node root = First_Node(document);
    // Anything other than an element as the first node is refused, with text 1436 as the reason.
    if (root.type() != pugi::node_element) {
        result.error = File_Error(state, 1304, path, state.Text(1436));
        return result;
    }
    // The root's own name is not checked. Only the first child with this name is read, and any
    // other children are ignored.
    const pugi::xml_node variables = root.child(Variables_Name);
    if (!variables) {
        result.error = File_Error(state, 1304, path, state.Text(1437));
        return result;
    }
    // Row 0 is the header row, so the file's first element goes to row 1.
    int row = 1;
    for (pugi::xml_node element = variables.first_child(); element; element = element.next_sibling()) {
        // Text and comment nodes use no row. Element names are not checked, so any element counts
        // as a variable.
        if (element.type() != pugi::node_element) continue;
        // With 251 rows, elements 1 to 250 fill rows 1 to 250. The 251st element finds row equal
        // to Row_Count, sets the warning and drops the rest.
        if (row >= table.Row_Count()) {
            result.warning = state.Text(1435);
            break;
        }
        Load_Row(table, row++, element);
    }
    return result;
}

} // namespace

// Built once on first call, in the order of Type_Lengths, so item i of the drop-down is entry i of
// that table.
const std::vector<std::string>& VarType() {
    static const std::vector<std::string> types = [] {
        std::vector<std::string> names;
        for (const Type_Length& type : Type_Lengths) names.emplace_back(type.type);
        return names;
    }();
    return types;
}

const std::vector<std::string>& RWType() {
    static const std::vector<std::string> choices = {"Read Only", Read_Write_Text};
    return choices;
}

// Column 0 holds the row numbers. The entries follow the OPC_UA_Col positions, so reordering them
// breaks every lookup by column constant.
std::vector<Rule_Column> OPC_UA_Columns() {
    return {
        {.header_text = 1414, .width = 40},
        {.header_text = 1415,
         .width = 50,
         .editor = Cell_Editor::Check,
         .colour = 0xFFD8B0,
         .align = Cell_Align::Centre},
        {.header_text = 1416,
         .width = 120,
         .editor = Cell_Editor::List,
         .items = VarType(),
         .colour = 0xE0FAFE},
        {.header_text = 1417, .width = 100, .colour = 0xA8FFA8},
        {.header_text = 1418, .width = 100, .colour = 0xA8FFA8},
        {.header_text = 1419, .width = 280, .colour = 0xFCD6F4},
        {.header_text = 1429,
         .width = 100,
         .editor = Cell_Editor::List,
         .items = RWType(),
         .colour = 0xFCD6F4},
        {.header_text = 1420, .width = 280, .colour = 0xFFFFFF},
    };
}

Rule_Table OPC_UA_Table() {
    // Check boxes are added before the reset because the reset only sets the checked state; it
    // does not create the boxes.
    Rule_Table table(OPC_UA_Columns(), OPC_UA_Row_Count);
    table.Add_Check_Boxes(OPC_UA_Col::Enable);
    Reset_OPC_UA_Table(table);
    return table;
}

// For example, "Int32" writes "4" and locks the cell, while "String" writes "10" and leaves it
// editable.
void VarSetLength(Rule_Table& table, const std::string& type, int row) {
    for (const Type_Length& known : Type_Lengths) {
        if (type != known.type) continue;
        table.Set_Text(row, OPC_UA_Col::Length, known.length);
        table.Set_Read_Only(row, OPC_UA_Col::Length, known.fixed);
        // Type names are unique, so the first match is the only one.
        break;
    }
    // A R/W value already in the row is kept; only an empty cell gets the default.
    if (table.Text(row, OPC_UA_Col::Read_Write).empty())
        table.Set_Text(row, OPC_UA_Col::Read_Write, Read_Write_Text);
}

void Reset_OPC_UA_Table(Rule_Table& table) {
    table.Number_Rows();
    for (int row = 1; row < table.Row_Count(); ++row) {
        // Column 0 is skipped so the numbers just written stay. The has_check flags are left as
        // they are.
        for (int col = 1; col < table.Col_Count(); ++col) {
            Rule_Cell& cell = table.Cell(row, col);
            cell.read_only = false;
            if (col == OPC_UA_Col::Enable)
                cell.checked = true;
            else
                cell.text.clear();
        }
    }
}

std::optional<std::string> Fixed_Length(std::string_view type) {
    for (const Type_Length& known : Type_Lengths)
        if (type == known.type) return known.fixed ? std::optional<std::string>(known.length) : std::nullopt;
    return std::nullopt;
}

void Free_Fixed_Length(Rule_Table& table, int row) {
    // Row 0 is the header, so it is never touched.
    if (!table.Valid(row, OPC_UA_Col::Length) || row < 1) return;
    // Only a Length that is locked while the Type is blank is cleared. A typed row, or an editable
    // length such as a String's, is left alone.
    if (Has_Type(table, row) || !table.Read_Only(row, OPC_UA_Col::Length)) return;
    table.Set_Text(row, OPC_UA_Col::Length, "");
    table.Set_Read_Only(row, OPC_UA_Col::Length, false);
}

bool OPC_UA_Position_Fault(const Rule_Table& table, int row) {
    if (!Has_Type(table, row) || !table.Checked(row, OPC_UA_Col::Enable)) return false;
    // Text that yields the -1 fallback fails the lower bound. "1999" passes and "2000" fails.
    const std::int32_t position = To_Int(table.Text(row, OPC_UA_Col::Position), -1);
    return position < 0 || position >= OPC_UA_Position_Limit;
}

std::optional<std::string> OPC_UA_Row_Message(const Rule_Table& table, int row, const Shared_State& state) {
    // The message is formatted with the row number and the limit.
    if (OPC_UA_Position_Fault(table, row)) return Format_Text(state.Text(1427), {row, OPC_UA_Position_Limit});
    return {};
}

std::optional<std::string> Controllo_dati_Message(const Rule_Table& table, const Shared_State& state) {
    // Stops at the first faulty row, so only one message is ever shown per OK.
    for (int row = 1; row < table.Row_Count(); ++row)
        if (auto message = OPC_UA_Row_Message(table, row, state)) return message;
    return std::nullopt;
}

bool Controllo_dati(const Rule_Table& table, const Shared_State& state, Message_Box& messages) {
    const std::optional<std::string> error = Controllo_dati_Message(table, state);
    if (!error) return true;
    messages.Error(*error);
    return false;
}

// For example, if rows 1 to 3 have types, row 4 has none and row 6 holds a Name, the result is 4.
// Row_In_Use_Check counts any non-empty text cell except the Enable box, so a row holding only a
// Position, or only spaces, also counts. A table whose rows all have types returns 0.
int Row_Cutting_Save(const Rule_Table& table) {
    for (int row = 1; row < table.Row_Count(); ++row) {
        if (Has_Type(table, row)) continue;
        for (int below = row + 1; below < table.Row_Count(); ++below)
            if (Row_In_Use_Check(table, below)) return row;
        return 0;
    }
    return 0;
}

OPC_UA_Load_Result Load_OPC_UA_Server(Rule_Table& table, const std::string& path, const Shared_State& state) {
    OPC_UA_Load_Result result;
    pugi::xml_document document;
    const Xml_Load_Result loaded = Load_Xml_File(path, document);
    // A missing file leaves the table as it was and reports no error.
    if (loaded.status == Xml_Load_Status::Missing) {
        result.missing = true;
        return result;
    }
    if (loaded.status != Xml_Load_Status::Ok) {
        result.error = File_Error(state, 1304, path, loaded.error);
        return result;
    }
    return Load_Rows(table, document, path, state);
}

// Bytes cannot be missing, so every status other than Ok becomes an error.
OPC_UA_Load_Result Load_OPC_UA_Server_Text(Rule_Table& table, std::string_view bytes, const std::string& path,
                                           const Shared_State& state) {
    pugi::xml_document document;
    const Xml_Load_Result loaded = Load_Xml_Text(bytes, document);
    if (loaded.status != Xml_Load_Status::Ok) {
        OPC_UA_Load_Result result;
        result.error = File_Error(state, 1304, path, loaded.error);
        return result;
    }
    return Load_Rows(table, document, path, state);
}

OPC_UA_Load_Result Reset_And_Load_OPC_UA(Rule_Table& table, const Shared_State& state) {
    // Without the reset, rows past the end of the file would keep their old contents and be saved
    // again.
    Reset_OPC_UA_Table(table);
    return Load_OPC_UA_Server(table, state.OPC_UA_Server_File, state);
}

void Show_Load_Messages(const OPC_UA_Load_Result& loaded, Message_Box& messages) {
    // Load_Rows sets either an error or a warning, never both, so at most one message appears.
    if (!loaded.error.empty()) messages.Error(loaded.error);
    if (!loaded.warning.empty()) messages.Warning(loaded.warning);
}

std::span<const OPC_UA_Attribute> OPC_UA_Attributes() {
    return Row_Attributes;
}

// Rows 1 to 3 typed and row 4 blank gives 3. When all 250 rows are typed, the loop ends at 251 and
// gives 250.
int OPC_UA_Saved_Rows(const Rule_Table& table) {
    int row = 1;
    while (row < table.Row_Count() && Has_Type(table, row)) ++row;
    return row - 1;
}

std::string_view OPC_UA_Saved_Value(const Rule_Table& table, int row, int col) {
    // The literals are static. A view of the text stays valid only while the cell is not changed.
    if (col == OPC_UA_Col::Enable) return table.Checked(row, col) ? "Y" : "N";
    return table.Text(row, col);
}

std::string OPC_UA_Server_Document(const Rule_Table& table) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(Root_Name);
    // The version comment goes after the root, not before it, so the root stays the first node
    // that Load_Rows accepts.
    document.append_child(pugi::node_comment).set_value(File_Version_Comment);
    pugi::xml_node variables = root.append_child(Variables_Name);
    const int rows = OPC_UA_Saved_Rows(table);
    for (int row = 1; row <= rows; ++row) {
        // Every element is named Row_Name, although a load accepts any element name.
        pugi::xml_node element = variables.append_child(Row_Name);
        for (const OPC_UA_Attribute& attribute : Row_Attributes)
            element.append_attribute(attribute.name)
                .set_value(std::string(OPC_UA_Saved_Value(table, row, attribute.col)).c_str());
    }
    return Xml_To_String(document);
}

bool Save_OPC_UA_Server(const Rule_Table& table, const std::string& path, const Shared_State& state,
                        Message_Box& messages) {
    const Save_Result saved = Write_File_Atomic(path, OPC_UA_Server_Document(table));
    if (saved.ok) return true;
    messages.Error(File_Error(state, 1303, path, saved.error));
    return false;
}

bool Confirm_And_Save_OPC_UA(const Rule_Table& table, const Shared_State& state, Message_Box& messages) {
    if (!Controllo_dati(table, state, messages)) return false;
    const int gap = Row_Cutting_Save(table);
    // Answering No to question 1430 aborts the save and leaves the table untouched.
    if (gap != 0 && !messages.Question(Format_Text(state.Text(1430), {gap}))) return false;
    return Save_OPC_UA_Server(table, state.OPC_UA_Server_File, state, messages);
}

void Delete_OPC_UA_Row(Rule_Table& table, int row, const Shared_State& state, Message_Box& messages) {
    if (!messages.Question(Format_Text(state.Text(1428), {row}))) return;
    // The true argument leaves the new last row's Enable box checked; that row also comes back
    // read-only.
    Delete_Row_Check(table, row, true);
}

bool Paste_OPC_UA_Row(Rule_Table& table, int row, bool do_copy, const Shared_State& state,
                      Message_Box& messages) {
    if (!Paste_Row_Check(table, row, do_copy, state, messages)) return false;
    // Length is copied before VarSetLength overwrites it and restored afterwards. The read-only
    // flag and the R/W default follow the type, while the pasted length survives.
    std::string length = table.Text(row, OPC_UA_Col::Length);
    const std::string type = table.Text(row, OPC_UA_Col::Type);
    VarSetLength(table, type, row);
    table.Set_Text(row, OPC_UA_Col::Length, std::move(length));
    return true;
}

namespace {

// What the list's OK would say about the rows just loaded.
std::string Check_Loaded_OPC_UA(const Rule_Table& table, const OPC_UA_Load_Result& loaded,
                                const Shared_State& state) {
    // The checks run in the order a user meets them: load failure, position check, row cut, then
    // the dropped-rows notice.
    if (loaded.missing) return "missing";
    if (!loaded.error.empty()) return loaded.error;
    if (auto error = Controllo_dati_Message(table, state)) return *error;
    if (const int gap = Row_Cutting_Save(table); gap != 0) return Format_Text(state.Text(1430), {gap});
    if (!loaded.warning.empty()) return loaded.warning;
    return "OK";
}

} // namespace

std::string Check_OPC_UA_Server_File(const std::string& path, const Shared_State& state) {
    // A fresh, reset table keeps the check away from any table a window is showing.
    Rule_Table table = OPC_UA_Table();
    const OPC_UA_Load_Result loaded = Load_OPC_UA_Server(table, path, state);
    return Check_Loaded_OPC_UA(table, loaded, state);
}

std::string Check_OPC_UA_Server_Text(std::string_view bytes, const std::string& path,
                                     const Shared_State& state) {
    Rule_Table table = OPC_UA_Table();
    const OPC_UA_Load_Result loaded = Load_OPC_UA_Server_Text(table, bytes, path, state);
    return Check_Loaded_OPC_UA(table, loaded, state);
}

} // namespace cfr
