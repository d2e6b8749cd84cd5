#pragma once

namespace cfr {

inline constexpr const char* SW_Code_Text = "CFR117";
inline constexpr const char* SW_Version = "1.001";
inline constexpr const char* SW_Description_Text = "OPC UA Server / MQTT - Converter";
inline constexpr const char* Main_Title_Text = "Kelvor - Configurator CFR117 - OPC UA Server / MQTT ";
inline constexpr const char* Document_Code = "UMR117";
// Document-level comment written after the root of every editor file.
inline constexpr const char* File_Version_Comment = "SW_VERSION = 1.001";

} // namespace cfr
