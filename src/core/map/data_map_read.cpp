#include "core/map/data_map_read.h"

#include "core/app/file_util.h"
#include "core/app/text_util.h"
#include "core/image/USaveBincc.h"
#include "core/image/bank_writer.h"
#include "core/image/image_reading.h"
#include "core/image/row_values.h"
#include "core/map/data_map_text.h"
#include "core/tables/mqtt_tables.h"
#include "core/tables/opc_ua_list.h"

namespace cfr {
namespace {

// An OPC UA type as the device takes it: the list's name of the compiler's type code, so that
// a name the compiler does not know reads as what it becomes (Boolean).
std::string OPC_UA_Device_Type(std::string_view type) {
    const std::uint32_t code = OPC_UA_Type_Code(type);
    for (const std::string& name : VarType())
        if (OPC_UA_Type_Code(name) == code) return name;
    return "Boolean";
}

std::string MQTT_Device_Type(std::string_view data_type) {
    static const char* const names[] = {"String", "Int", "Float", "Base64"};
    return names[MQTT_Data_Format_Code(data_type)];
}

// One OPC UA row, whatever holds its attributes: `get(name)` gives the attribute's text. Every
// enabled row is in the device image; one without a type becomes a Boolean there.
template <class Get>
void Add_OPC_UA_Row(int row, const Get& get, bool window_saves, std::vector<Map_Item>& items) {
    if (!OPC_UA_Enabled(get("Enable").value_or(""))) return;
    Map_Item item;
    item.side = Map_Side::OPC_UA;
    item.row = row;
    item.name = Valid_Utf8(std::string(get("Name").value_or("")));
    item.type = OPC_UA_Device_Type(get("Type").value_or(""));
    item.start = Row_Integer(get("Position"), OPC_UA_Position_Rule);
    item.length = Row_Integer(get("Length"), OPC_UA_Length_Rule);
    item.access = OPC_UA_Writable(get("ReadWrite").value_or("")) ? Map_Access::Read_Write : Map_Access::Read;
    item.window_saves = window_saves;
    items.push_back(std::move(item));
}

// One MQTT rule: every row of a list is one in the device image, with or without topic.
template <class Get>
void Add_MQTT_Row(Map_Side side, int row, const Get& get, bool window_saves, std::vector<Map_Item>& items) {
    Map_Item item;
    item.side = side;
    item.row = row;
    item.name = Valid_Utf8(Strip_Line_Breaks(get("Topic").value_or("")));
    item.type = MQTT_Device_Type(get("DataType").value_or(""));
    item.start = Row_Integer(get("Position"), MQTT_Position_Rule);
    item.length = Row_Integer(get("Dimension"), MQTT_Dimension_Rule);
    item.access = side == Map_Side::Publish ? Map_Access::Read : Map_Access::Write;
    item.window_saves = window_saves;
    items.push_back(std::move(item));
}

// A file row's attributes.
struct Xml_Row {
    pugi::xml_node row;
    Attribute_Text operator()(const char* name) const { return Attribute_Of(row.attribute(name)); }
};

// A window row's attributes: the texts a save would write (OPC_UA_Saved_Value), as views into
// the table.
struct OPC_UA_Table_Row {
    const Rule_Table& table;
    int row;
    Attribute_Text operator()(const char* name) const {
        for (const OPC_UA_Attribute& attribute : OPC_UA_Attributes()) {
            if (std::string_view(attribute.name) == name)
                return OPC_UA_Saved_Value(table, row, attribute.col);
        }
        return std::nullopt;
    }
};

struct MQTT_Table_Row {
    const Rule_Table& table;
    const MQTT_Table_Def& def;
    int row;
    Attribute_Text operator()(const char* name) const {
        for (std::size_t col = 1; col < def.columns.size(); ++col) {
            const char* attribute = def.columns[col].attribute;
            if (attribute && std::string_view(attribute) == name)
                return std::string_view(table.Text(row, static_cast<int>(col)));
        }
        return std::nullopt;
    }
};

// The element rows of a list element, numbered from 1 as the window loads them, as many as the
// window holds (the map lists pairs of items: a file of thousands of rows on the same bytes would
// make millions).
template <class Each> void For_Element_Rows(pugi::xml_node list, int most, const Each& each) {
    int number = 0;
    for (pugi::xml_node row = list.first_child(); row && number < most; row = row.next_sibling())
        if (row.type() == pugi::node_element) each(++number, Xml_Row{row});
}

// The variable list saves its rows up to the first one without type.
bool Window_Saves_Variable(const Xml_Row& get) {
    return !Is_Blank(get("Type").value_or(""));
}

// The MQTT window loads a list up to the first row lacking an attribute it needs, and saves it up
// to the first rule without topic.
bool Window_Saves_Rule(const MQTT_Table_Def& def, const Xml_Row& get) {
    for (const MQTT_Column& column : def.columns)
        if (column.required && !get(column.attribute)) return false;
    return !Is_Blank(get("Topic").value_or(""));
}

void Add_OPC_UA_File(const std::string& path, Data_Map& map) {
    Project_Document file;
    if (!Load_Project_File(path, file)) return;
    bool saves = true;
    For_Element_Rows(OPC_UA_Variables_Node(file.document), OPC_UA_Row_Count - 1,
                     [&map, &saves](int row, const Xml_Row& get) {
                         saves = saves && Window_Saves_Variable(get);
                         Add_OPC_UA_Row(row, get, saves, map.items);
                     });
}

void Add_MQTT_File(const std::string& path, Data_Map& map) {
    Project_Document file;
    if (!Load_Project_File(path, file)) return;
    const pugi::xml_node root = Root_By_Position(file, path);
    for (const MQTT_List list : {MQTT_List::Publish, MQTT_List::Subscribe}) {
        const Map_Side side = list == MQTT_List::Publish ? Map_Side::Publish : Map_Side::Subscribe;
        const MQTT_Table_Def& def = MQTT_Def(list);
        bool saves = true;
        For_Element_Rows(root.child(def.element), MQTT_Max_Rules,
                         [&map, &def, &saves, side](int row, const Xml_Row& get) {
                             saves = saves && Window_Saves_Rule(def, get);
                             Add_MQTT_Row(side, row, get, saves, map.items);
                         });
    }
}

// A window's rows as OK would save them; the compiler then takes every one of them.
void Add_OPC_UA_Table(const Rule_Table& table, Data_Map& map) {
    const int rows = OPC_UA_Saved_Rows(table);
    for (int row = 1; row <= rows; ++row) Add_OPC_UA_Row(row, OPC_UA_Table_Row{table, row}, true, map.items);
}

void Add_MQTT_Table(const Rule_Table& table, MQTT_List list, Data_Map& map) {
    const Map_Side side = list == MQTT_List::Publish ? Map_Side::Publish : Map_Side::Subscribe;
    const MQTT_Table_Def& def = MQTT_Def(list);
    const int rules = MQTT_Saved_Rules(table);
    for (int row = 1; row <= rules; ++row)
        Add_MQTT_Row(side, row, MQTT_Table_Row{table, def, row}, true, map.items);
}

// A file that cannot be read leaves its side out and says why.
template <class Read> void Read_Or_Note(Data_Map& map, const Read& read) {
    const std::size_t before = map.items.size();
    try {
        read();
    } catch (const Image_Error& error) {
        map.items.resize(before);
        map.errors.push_back(error.what());
    }
}

} // namespace

Data_Map Build_Data_Map(const Map_Sources& sources) {
    Data_Map read;
    if (sources.opc_ua_table)
        Add_OPC_UA_Table(*sources.opc_ua_table, read);
    else
        Read_Or_Note(read, [&] { Add_OPC_UA_File(sources.opc_ua_file, read); });
    if (sources.publish_table && sources.subscribe_table) {
        Add_MQTT_Table(*sources.publish_table, MQTT_List::Publish, read);
        Add_MQTT_Table(*sources.subscribe_table, MQTT_List::Subscribe, read);
    } else {
        Read_Or_Note(read, [&] { Add_MQTT_File(sources.mqtt_file, read); });
    }
    Data_Map map = Compute_Data_Map(std::move(read.items));
    map.errors = std::move(read.errors);
    return map;
}

std::string OPC_UA_Name_Question(const Rule_Table& table, const Shared_State& state) {
    const Data_Map map = Build_Data_Map({.opc_ua_table = &table});
    std::string lines;
    for (const Name_Finding& finding : OPC_UA_Name_Findings(map))
        lines += "\n" + Name_Finding_Line(map, finding, state);
    return lines.empty() ? std::string() : state.Text(1622) + lines + "\n\n" + state.Text(1623);
}

Data_Map Project_Data_Map(const std::string& project_dir) {
    const Image_Files files = Project_Image_Files(project_dir);
    return Build_Data_Map({.opc_ua_file = files.OPC_UA_Server_File, .mqtt_file = files.MQTT_Set_Topic_File});
}

} // namespace cfr
