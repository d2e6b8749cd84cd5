// MQTT topic file: any bytes load without crashing and never past row 1024, the checks run on
// whatever loaded, and what loaded saves to a document that loads and saves the same again.

#include "core/app/xml_util.h"
#include "core/lang/text_table.h"
#include "core/tables/mqtt_tables.h"
#include "support.h"

namespace {

std::string Saved(const cfr::Rule_Table& pub, const cfr::Rule_Table& sub) {
    pugi::xml_document document;
    cfr::Build_MQTT_Set_Topic(document, pub, sub);
    return cfr::Xml_To_String(document);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static cfr::Shared_State state = [] {
        cfr::Shared_State filled;
        cfr::Fill_Default_Texts(filled);
        return filled;
    }();
    static cfr::Rule_Table pub = cfr::Make_MQTT_Table(cfr::MQTT_List::Publish);
    static cfr::Rule_Table sub = cfr::Make_MQTT_Table(cfr::MQTT_List::Subscribe);
    cfr::Reset_MQTT_Table(pub, cfr::MQTT_List::Publish);
    cfr::Reset_MQTT_Table(sub, cfr::MQTT_List::Subscribe);
    cfr::Load_MQTT_Set_Topic_Text(cfr::fuzz::As_Text(data, size), "F", pub, sub, state);
    FUZZ_ASSERT(pub.Row_Count() == cfr::MQTT_Table_Rows && sub.Row_Count() == cfr::MQTT_Table_Rows);
    cfr::Check_MQTT_Tables(pub, sub, cfr::MQTT_Byte_Area, cfr::MQTT_Byte_Area, state);
    cfr::MQTT_Row_Dropping_Rules(pub);

    const std::string first = Saved(pub, sub);
    cfr::Reset_MQTT_Table(pub, cfr::MQTT_List::Publish);
    cfr::Reset_MQTT_Table(sub, cfr::MQTT_List::Subscribe);
    const cfr::MQTT_Load_Result again = cfr::Load_MQTT_Set_Topic_Text(first, "F", pub, sub, state);
    FUZZ_ASSERT(again.error.empty());
    FUZZ_ASSERT(Saved(pub, sub) == first);
    return 0;
}
