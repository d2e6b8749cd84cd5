#pragma once
// Asking the maker's web server whether a newer version of this configurator exists, and the
// addresses of the maker's pages on the same server.

#include <string>
#include <string_view>

namespace cfr {

// The HTTP GET that the version check needs. The window side implements it over the network;
// tests fake it. Any failure (no connection, an error status, a time-out) is an empty answer.
class Http_Client {
public:
    virtual ~Http_Client() = default;
    virtual std::string Get(const std::string& url, const std::string& accept) = 0;
};

inline constexpr const char* Version_Request_Path = "/home/download/GetversionSW.asp?nomesw=CFR117";
inline constexpr const char* Version_Request_Accept =
    "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
inline constexpr const char* Home_Page_Path = "/HOME/default.asp?frompg=CFR117";
inline constexpr const char* Download_Page_Path = "/Home/download/download.asp#GWR117";

// The server's base address (scheme and host, optionally a port) followed by `path`; a trailing
// "/" of the base is dropped so that the path's own "/" is not doubled.
std::string Server_Url(std::string_view server, std::string_view path);

// A version text as an integer: after the first blank (or the whole text), trimmed, its first,
// third, fourth and fifth characters ("1.002" gives 1002). -1 when those are not four decimal
// digits or the text is too short.
int Conv_Version(std::string_view Ver_str);

// The decision on the server's answer: true only for a newer version than our own.
bool Newer_Version_Answer(std::string_view answer);

// Runs the exchange with the server and decides on its answer.
bool Check_Version(Http_Client& http, std::string_view server);

// The rich-text link shown when a newer version exists: the download page with `text`.
std::string Update_Link_Markup(std::string_view server, std::string_view text);

} // namespace cfr
