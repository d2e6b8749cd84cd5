// OPC_UA_Server.xml as the variable list reads it: never more than the 250 rows of the list, a
// notice exactly when the file held more, and what was loaded saves to a file that loads the same.

#include "core/app/text_util.h"
#include "core/app/xml_util.h"
#include "core/lang/text_table.h"
#include "core/tables/opc_ua_list.h"
#include "support.h"

namespace {

const cfr::Shared_State& State() {
    static const cfr::Shared_State state = [] {
        cfr::Shared_State texts;
        cfr::Fill_Default_Texts(texts);
        return texts;
    }();
    return state;
}

// Element rows of the file's list, or -1 when the file has no list to read.
int File_Rows(std::string_view bytes) {
    pugi::xml_document document;
    if (cfr::Load_Xml_Text(bytes, document).status != cfr::Xml_Load_Status::Ok) return -1;
    const pugi::xml_node list = cfr::First_Node(document).child("OPC_UA_Server_Variables");
    if (!list) return -1;
    int rows = 0;
    for (pugi::xml_node row = list.first_child(); row; row = row.next_sibling())
        if (row.type() == pugi::node_element) ++rows;
    return rows;
}

bool Same_Rows(const cfr::Rule_Table& a, const cfr::Rule_Table& b, int rows) {
    for (int row = 1; row <= rows; ++row) {
        if (a.Checked(row, cfr::OPC_UA_Col::Enable) != b.Checked(row, cfr::OPC_UA_Col::Enable)) return false;
        for (int col = cfr::OPC_UA_Col::Type; col < a.Col_Count(); ++col)
            if (a.Text(row, col) != b.Text(row, col) || a.Read_Only(row, col) != b.Read_Only(row, col))
                return false;
    }
    return true;
}

// Rows the save writes: up to the first row without a type.
int Saved_Rows(const cfr::Rule_Table& table) {
    int row = 1;
    while (row < table.Row_Count() && !cfr::Trim(table.Text(row, cfr::OPC_UA_Col::Type)).empty()) ++row;
    return row - 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static cfr::Rule_Table table = cfr::OPC_UA_Table();
    cfr::Reset_OPC_UA_Table(table);
    const cfr::OPC_UA_Load_Result loaded =
        cfr::Load_OPC_UA_Server_Text(table, cfr::fuzz::As_Text(data, size), "OPC_UA_Server.xml", State());
    FUZZ_ASSERT(!loaded.missing);
    FUZZ_ASSERT(table.Row_Count() == cfr::OPC_UA_Row_Count);
    FUZZ_ASSERT(loaded.error.empty() || loaded.warning.empty());
    const int file_rows = File_Rows(cfr::fuzz::As_Text(data, size));
    FUZZ_ASSERT(loaded.error.empty() == (file_rows >= 0));
    FUZZ_ASSERT(loaded.warning.empty() == (file_rows <= cfr::OPC_UA_Row_Count - 1));
    if (!loaded.error.empty()) {
        // A file that cannot be loaded leaves the list as it was shown before loading.
        FUZZ_ASSERT(Same_Rows(table, cfr::OPC_UA_Table(), cfr::OPC_UA_Row_Count - 1));
        return 0;
    }

    const std::string saved = cfr::OPC_UA_Server_Document(table);
    cfr::Rule_Table again = cfr::OPC_UA_Table();
    const cfr::OPC_UA_Load_Result reloaded = cfr::Load_OPC_UA_Server_Text(again, saved, "saved", State());
    FUZZ_ASSERT(reloaded.error.empty() && reloaded.warning.empty());
    const int rows = Saved_Rows(table);
    FUZZ_ASSERT(Saved_Rows(again) == rows);
    FUZZ_ASSERT(Same_Rows(table, again, rows));
    FUZZ_ASSERT(cfr::OPC_UA_Server_Document(again) == saved);
    // The checks run on any list without trouble.
    (void)cfr::Controllo_dati_Message(table, State());
    (void)cfr::Row_Cutting_Save(table);
    return 0;
}
