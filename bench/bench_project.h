#pragma once
// The configurations the benchmarks build in a temporary folder: the largest one that still fits
// the banks (250 variables, 512 publish and 512 subscribe rules, three 4 KB TLS texts), in the
// variants the compiler and the fleet need.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace bench {

// `text` cut or padded with '_' to exactly `size` characters.
inline std::string Sized(std::string text, std::size_t size) {
    text.resize(size, '_');
    return text;
}

// PEM-like material of `size` bytes, in lines of 64 characters.
inline std::string Pem(std::size_t size) {
    std::string text;
    while (text.size() < size)
        text += (text.size() % 65 == 64) ? '\n' : static_cast<char>('A' + text.size() % 26);
    return text;
}

// ParGen.xml with TLS on and its three texts of 4 KB each.
inline std::string Large_Par_Gen(const std::string& device_name, const std::string& client_id) {
    return "<Par_Gen><Eth_Conn_Device_Name>" + device_name +
           "</Eth_Conn_Device_Name><MQTT_Server_URL>broker.example</MQTT_Server_URL><MQTT_Client_ID>" +
           client_id + "</MQTT_Client_ID><TLS_Enable>1</TLS_Enable><TLS_Server_Auth_Certificate>" +
           Pem(4096) + "</TLS_Server_Auth_Certificate><TLS_Client_Auth_Certificate>" + Pem(4096) +
           "</TLS_Client_Auth_Certificate><TLS_Client_Auth_Key>" + Pem(4096) +
           "</TLS_Client_Auth_Key><NTP_Server_URL>pool.ntp.example</NTP_Server_URL>"
           "<NTP_Poll_Time>3600</NTP_Poll_Time></Par_Gen><!--SW_VERSION = 1.001-->";
}

// OPC_UA_Server.xml with 250 Int32 variables one after the other.
inline std::string Large_Variables() {
    std::string variables;
    for (int i = 0; i < 250; ++i)
        variables += "<row Enable=\"Y\" Type=\"Int32\" Position=\"" + std::to_string(4 * i) +
                     "\" Length=\"4\" Name=\"" + Sized("Variable_" + std::to_string(i), 32) +
                     "\" ReadWrite=\"Read/Write\" Mnemonic=\"\"/>";
    return "<OPC_UA_Server><OPC_UA_Server_Variables>" + variables +
           "</OPC_UA_Server_Variables></OPC_UA_Server><!--SW_VERSION = 1.001-->";
}

// `count` publish rules whose topics start with `prefix` and are `topic_size` characters long.
inline std::string Publish_Rows(int count, const std::string& prefix, std::size_t topic_size) {
    std::string rows;
    for (int i = 0; i < count; ++i)
        rows += "<row Topic=\"" + Sized(prefix + std::to_string(i) + "/", topic_size) +
                "\" Retained=\"N\" QoS=\"1\" DataType=\"Int\" Dimension=\"2\" Position=\"" +
                std::to_string(i % 1500) +
                "\" IPAddress=\"\" InputTemplate=\"\" Template=\"$VALUE$\" OnChange=\"Y\" OnTimer=\"N\" "
                "Time=\"\" Mnemonic=\"" +
                Sized("rule " + std::to_string(i), 16) + "\"/>";
    return rows;
}

// `count` subscribe rules, likewise.
inline std::string Subscribe_Rows(int count, const std::string& prefix, std::size_t topic_size) {
    std::string rows;
    for (int i = 0; i < count; ++i)
        rows += "<row Topic=\"" + Sized(prefix + std::to_string(i) + "/", topic_size) +
                "\" Retained=\"\" QoS=\"1\" DataType=\"Int\" Dimension=\"2\" Position=\"" +
                std::to_string(i) +
                "\" IPAddress=\"\" Port=\"\" EthType=\"\" InputTemplate=\"\" Template=\"$VALUE$\" "
                "Mnemonic=\"\"/>";
    return rows;
}

inline std::string Topics_File(const std::string& publish_rows, const std::string& subscribe_rows) {
    return "<MQTT_Set_Topic><MQTT_Publish>" + publish_rows + "</MQTT_Publish><MQTT_Subscribe>" +
           subscribe_rows + "</MQTT_Subscribe></MQTT_Set_Topic><!--SW_VERSION = 1.001-->";
}

// A temporary folder that is removed with the object.
class Temp_Project {
public:
    explicit Temp_Project(const char* name) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) std::abort();
        dir = pattern;
    }
    ~Temp_Project() {
        std::error_code error;
        std::filesystem::remove_all(dir, error);
    }
    Temp_Project(const Temp_Project&) = delete;
    Temp_Project& operator=(const Temp_Project&) = delete;
    std::string Path() const { return dir.string(); }
    const std::filesystem::path& Dir() const { return dir; }
    // A file of the folder, in a subfolder made as needed.
    void Write(const std::filesystem::path& name, const std::string& text) const {
        std::filesystem::create_directories((dir / name).parent_path());
        std::ofstream(dir / name, std::ios::binary) << text;
    }

private:
    std::filesystem::path dir;
};

} // namespace bench
