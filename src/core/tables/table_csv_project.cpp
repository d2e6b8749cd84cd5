/*
 * Finds the project file that keeps a table, loads the table from it with the loaders the windows
 * use, and writes the table back. The OPC UA file is rebuilt whole from the table.
 * MQTT_Set_Topic.xml holds both topic lists, so a save loads the document and replaces the
 * children of one list element only. When that file does not exist, the save builds a new document
 * with the other list empty.
 */
#include "core/tables/table_csv_project.h"

#include "core/app/file_util.h"
#include "core/app/xml_util.h"
#include "core/tables/mqtt_tables.h"
#include "core/tables/opc_ua_list.h"

namespace cfr {
namespace {

MQTT_List List_Of(Csv_Table which) {
    return which == Csv_Table::Publish ? MQTT_List::Publish : MQTT_List::Subscribe;
}

// Replaces one list element's rows in a loaded MQTT_Set_Topic.xml; the rest of the document stays.
std::string Replace_MQTT_List(pugi::xml_document& document, MQTT_List list, const Rule_Table& table,
                              const std::string& path, const Shared_State& state) {
    pugi::xml_node root = First_Node(document);
    // Nothing is changed when the node First_Node gives is not an element; the message names the
    // file.
    if (root.type() != pugi::node_element) return state.Text(1304) + path + ": " + Root_Not_First_Reason;
    const char* element = MQTT_Def(list).element;
    pugi::xml_node list_node = root.child(element);
    if (!list_node) {
        // The publish list goes before the subscribe list, as a save writes them.
        const pugi::xml_node subscribe = root.child(MQTT_Def(MQTT_List::Subscribe).element);
        list_node = list == MQTT_List::Publish && subscribe ? root.insert_child_before(element, subscribe)
                                                            : root.append_child(element);
    }
    // The old rows are removed first, so Add_MQTT_Rows always writes into an empty element,
    // whether it was found or just made.
    list_node.remove_children();
    Add_MQTT_Rows(list_node, list, table);
    return {};
}

} // namespace

std::string Project_Table_File(const std::string& project_dir, Csv_Table which) {
    return Join_Path(project_dir, which == Csv_Table::OPC_UA ? "OPC_UA_Server.xml" : "MQTT_Set_Topic.xml");
}

Project_Table_Load Load_Project_Table(const std::string& project_dir, Csv_Table which, Rule_Table& table,
                                      const Shared_State& state) {
    const std::string path = Project_Table_File(project_dir, which);
    Project_Table_Load result;
    if (which == Csv_Table::OPC_UA) {
        const OPC_UA_Load_Result loaded = Load_OPC_UA_Server(table, path, state);
        result.missing = loaded.missing;
        result.error = loaded.error;
        result.warning = loaded.warning;
        return result;
    }
    // Load_MQTT_Set_Topic fills both lists, and the list not asked for goes into this throwaway
    // table. Only missing and error are passed on, so the warning stays empty for MQTT.
    Rule_Table other =
        Make_MQTT_Table(which == Csv_Table::Publish ? MQTT_List::Subscribe : MQTT_List::Publish);
    Rule_Table& pub = which == Csv_Table::Publish ? table : other;
    Rule_Table& sub = which == Csv_Table::Publish ? other : table;
    const MQTT_Load_Result loaded = Load_MQTT_Set_Topic(path, pub, sub, state);
    result.missing = loaded.missing;
    result.error = loaded.error;
    return result;
}

std::string Save_Project_Table(const std::string& project_dir, Csv_Table which, const Rule_Table& table,
                               const Shared_State& state) {
    const std::string path = Project_Table_File(project_dir, which);
    Save_Result saved;
    if (which == Csv_Table::OPC_UA) {
        saved = Write_File_Atomic(path, OPC_UA_Server_Document(table));
    } else {
        const MQTT_List list = List_Of(which);
        pugi::xml_document document;
        const Xml_Load_Result loaded = Load_Xml_File(path, document);
        // A missing file is built from the table and an empty table of the other list. Any other
        // load failure returns text 1304 before anything is written.
        if (loaded.status == Xml_Load_Status::Missing) {
            const Rule_Table pub = list == MQTT_List::Publish ? table : Make_MQTT_Table(MQTT_List::Publish);
            const Rule_Table sub =
                list == MQTT_List::Subscribe ? table : Make_MQTT_Table(MQTT_List::Subscribe);
            Build_MQTT_Set_Topic(document, pub, sub);
        } else if (loaded.status != Xml_Load_Status::Ok) {
            return state.Text(1304) + path + ": " + loaded.error;
        } else if (std::string error = Replace_MQTT_List(document, list, table, path, state);
                   !error.empty()) {
            return error;
        }
        saved = Save_Xml_File(document, path);
    }
    // An empty text means success; a failed write gives text 1303 with the path and the writer's
    // error.
    if (saved.ok) return {};
    return state.Text(1303) + path + ": " + saved.error;
}

} // namespace cfr
