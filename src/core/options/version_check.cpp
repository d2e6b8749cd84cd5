/*
 * Builds addresses on the server, turns version texts into comparable integers and decides from
 * the server's answer whether to offer an update. Check_Version chains the three steps: it builds
 * the request address, passes it to the injected Http_Client, and hands the body it gets back to
 * the decision. The link markup escapes both the address and the caption before wrapping them in
 * an anchor.
 */
#include "core/options/version_check.h"

#include "core/app/text_util.h"
#include "core/app/version.h"

namespace cfr {
namespace {

// Escapes only &, <, > and the double quote, which covers element text and a double-quoted
// attribute; for example "a<b" becomes "a&lt;b".
std::string Html_Escaped(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

std::string Server_Url(std::string_view server, std::string_view path) {
    while (!server.empty() && server.back() == '/') server.remove_suffix(1);
    std::string url(server);
    url += path;
    return url;
}

int Conv_Version(std::string_view Ver_str) {
    // Only the first blank splits: "Ver. 1.002 beta" leaves "1.002 beta", still 1002, because only
    // five positions are read; "Ver.1.002" has no blank, starts with 'V' and gives -1.
    const std::size_t blank = Ver_str.find(' ');
    const std::string_view rest = blank == std::string_view::npos ? Ver_str : Ver_str.substr(blank + 1);
    // Characters, not bytes: a non-ASCII letter counts as one, like in the answer's own text.
    const std::u16string version = To_Utf16(Trim(rest));
    if (version.size() < 5) return -1;
    // Digits only: a sign would make "-.999" a negative version.
    int value = 0;
    for (const std::size_t i : {0U, 2U, 3U, 4U}) {
        const char16_t c = version[i];
        if (c < u'0' || c > u'9') return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

bool Newer_Version_Answer(std::string_view answer) {
    const std::string trimmed = Trim(answer);
    const std::string upper = Upper_Ascii(trimmed);
    // The text is trimmed and upper-cased first, so "ver. 0.000" also means no update, as does the
    // empty answer every HTTP failure yields.
    if (upper.empty() || upper == "VER. 0.000") return false;
    const int local = Conv_Version(SW_Version);
    const int remote = Conv_Version(trimmed);
    // An unreadable answer or an unreadable own version gives false, so a malformed reply never
    // offers an update; an equal version does not either.
    return local != -1 && remote != -1 && remote > local;
}

bool Check_Version(Http_Client& http, std::string_view server) {
    return Newer_Version_Answer(http.Get(Server_Url(server, Version_Request_Path), Version_Request_Accept));
}

std::string Update_Link_Markup(std::string_view server, std::string_view text) {
    return "<a href=\"" + Html_Escaped(Server_Url(server, Download_Page_Path)) + "\">" + Html_Escaped(text) +
           "</a>";
}

} // namespace cfr
