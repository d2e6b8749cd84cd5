/*
 * Prepares and reads a twin run. Parse_Twin_Options turns the command's arguments into
 * Twin_Options and refuses the whole line at the first bad argument. Twin_Node_Arguments and the
 * two window builders turn options back into argument lists that use the same flag names.
 * Find_Twin_Dir locates the folder holding the twin's entry script. Parse_Twin_Line reads each
 * line the twin writes with a small reader for flat JSON objects, and Twin_Log_Text renders the
 * resulting event for the log.
 */
#include "core/twin/twin_launch.h"

#include "core/app/text_util.h"

#include <cctype>
#include <charconv>
#include <system_error>

namespace cfr {
namespace {

// The whole text must parse, with no '+' sign, spaces or trailing characters: "8080" with the
// range 1 to 65535 gives 8080, while "80x", "" and "70000" give no value.
std::optional<int> Whole_Number(const std::string& text, int lowest, int highest) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < lowest || value > highest) return {};
    return value;
}

// Reads one JSON object from left to right, `i` being the next unread position; Take, At_End,
// Scalar and Value skip blanks first.
class Json_Reader {
public:
    explicit Json_Reader(std::string_view text_) : text(text_) {}

    void Blanks() {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
            ++i;
    }
    bool Take(char c) {
        Blanks();
        if (i < text.size() && text[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    bool At_End() {
        Blanks();
        return i == text.size();
    }
    std::optional<std::uint32_t> Hex4() {
        // Needs four characters left. A non-hex character gives no value, and String then fails
        // the whole string.
        if (text.size() - i < 4) return {};
        std::uint32_t value = 0;
        for (int k = 0; k < 4; ++k, ++i) {
            const char c = text[i];
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<std::uint32_t>(c - 'A' + 10);
            else
                return {};
        }
        return value;
    }
    std::optional<std::string> String() {
        if (!Take('"')) return {};
        std::string out;
        while (i < text.size()) {
            const char c = text[i++];
            if (c == '"') return out;
            // A raw character below 0x20 fails the string, as JSON requires it escaped. A string
            // that never closes also fails, because the loop ends without a quote.
            if (static_cast<unsigned char>(c) < 0x20) return {};
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (i >= text.size()) return {};
            const char e = text[i++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out.push_back(e);
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'u': {
                std::optional<std::uint32_t> code = Hex4();
                if (!code) return {};
                if (*code >= 0xD800 && *code < 0xDC00 && text.substr(i, 2) == "\\u") {
                    i += 2;
                    const std::optional<std::uint32_t> low = Hex4();
                    if (!low || *low < 0xDC00 || *low >= 0xE000) return {};
                    code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
                } else if (*code >= 0xD800 && *code < 0xE000) {
                    code = 0xFFFD;
                }
                Append_Utf8(out, *code);
                break;
            }
            default:
                return {};
            }
        }
        return {};
    }
    // A number, true, false or null, as written.
    std::optional<std::string> Scalar() {
        // Takes the run of letters, digits, '-', '+' and '.'. The run is kept as written when it
        // is true, false or null, or when a double parse accepts all of it, so "1e3" stays "1e3".
        // Anything else fails, including a '{' or '[' that gives an empty run, so nested values
        // are refused.
        Blanks();
        const std::size_t start = i;
        while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '-' ||
                                   text[i] == '+' || text[i] == '.'))
            ++i;
        const std::string word(text.substr(start, i - start));
        if (word == "true" || word == "false" || word == "null") return word;
        double value = 0;
        const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (word.empty() || ec != std::errc() || ptr != word.data() + word.size()) return {};
        return word;
    }
    std::optional<std::string> Value() {
        Blanks();
        if (i < text.size() && text[i] == '"') return String();
        return Scalar();
    }

private:
    std::string_view text;
    std::size_t i = 0;
};

// A missing member gives an empty text.
std::string Member(const std::map<std::string, std::string>& fields, const std::string& name) {
    const auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
}

} // namespace

Twin_Options_Result Parse_Twin_Options(const std::vector<std::string>& args) {
    Twin_Options options;
    // Advances i past the value it returns, so the loop's own ++i moves on to the next flag. A
    // flag given last, without its value, fails.
    const auto value_of = [&args](std::size_t& i) -> std::optional<std::string> {
        if (i + 1 >= args.size()) return {};
        return args[++i];
    };
    // A flag given twice keeps its last value. The first argument that does not start with "--" is
    // the project folder, and any later one is unexpected.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--broker") {
            const auto url = value_of(i);
            if (!url || url->empty()) return {{}, "--broker needs a broker address (mqtt://HOST:PORT)"};
            options.broker = *url;
        } else if (arg == "--configured-broker") {
            options.configured_broker = true;
        } else if (arg == "--opcua-port") {
            const auto text = value_of(i);
            const auto port = text ? Whole_Number(*text, 1, 65535) : std::nullopt;
            if (!port) return {{}, "--opcua-port needs a port number from 1 to 65535"};
            options.opcua_port = port;
        } else if (arg == "--listen") {
            const auto address = value_of(i);
            if (!address || address->empty()) return {{}, "--listen needs an address"};
            options.listen = *address;
        } else if (arg == "--count") {
            const auto text = value_of(i);
            const auto count = text ? Whole_Number(*text, 1, Twin_Max_Count) : std::nullopt;
            if (!count) return {{}, "--count needs a number from 1 to " + std::to_string(Twin_Max_Count)};
            options.count = *count;
        } else if (arg == "--max-sessions") {
            const auto text = value_of(i);
            const auto sessions = text ? Whole_Number(*text, 1, Twin_Max_Sessions) : std::nullopt;
            if (!sessions)
                return {{}, "--max-sessions needs a number from 1 to " + std::to_string(Twin_Max_Sessions)};
            options.max_sessions = *sessions;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--same-client-id") {
            options.same_client_id = true;
        } else if (arg == "--pki") {
            const auto dir = value_of(i);
            if (!dir || dir->empty()) return {{}, "--pki needs a folder"};
            options.pki_dir = *dir;
        } else if (options.project_dir.empty() && !arg.starts_with("--")) {
            options.project_dir = arg;
        } else {
            return {{}, "unexpected argument '" + arg + "'"};
        }
    }
    if (options.project_dir.empty()) return {{}, "PROJECT_DIR is missing"};
    // Exactly one of the two broker flags must be given; both or neither refuses the line.
    if (options.broker.has_value() == options.configured_broker)
        return {{}, "give either --broker URL or --configured-broker"};
    // The port plus count - 1 must stay within 65535: port 65530 with --count 10 reaches 65539 and
    // is refused.
    if (options.opcua_port && *options.opcua_port + options.count - 1 > 65535)
        return {{}, "the OPC UA ports of --count twins go past 65535"};
    return {options, ""};
}

bool Is_Loopback_Listen(std::string_view address) {
    if (address == "localhost" || address == "::1") return true;
    if (!address.starts_with("127.")) return false;
    int parts = 1;
    for (const char c : address) {
        if (c == '.')
            ++parts;
        else if (c < '0' || c > '9')
            return false;
    }
    return parts == 4;
}

std::filesystem::path Twin_Entry(const std::filesystem::path& twin_dir) {
    return twin_dir / "dist" / "src" / "main.js";
}

// Tries, in order, the folder named by the environment value when it is non-empty, then "twin"
// beside the executable's folder, then lib/cfr117/twin there. The first whose entry script exists
// is returned normalized, and an empty path when none does. The error_code keeps a failing check
// from throwing.
std::filesystem::path Find_Twin_Dir(const std::filesystem::path& executable_dir, const char* env_dir) {
    std::vector<std::filesystem::path> candidates;
    if (env_dir && *env_dir) candidates.emplace_back(env_dir);
    candidates.push_back(executable_dir.parent_path() / "twin");
    candidates.push_back(executable_dir.parent_path() / "lib" / "cfr117" / "twin");
    for (const auto& dir : candidates) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(Twin_Entry(dir), ec)) return dir.lexically_normal();
    }
    return {};
}

std::vector<std::string> Twin_Node_Arguments(const std::filesystem::path& twin_dir,
                                             const std::string& model_path, const Twin_Options& options) {
    // The entry script comes first, then the model. --listen and --count are always passed; the
    // other flags are passed only when set.
    std::vector<std::string> args = {Twin_Entry(twin_dir).string(), "--model", model_path};
    if (options.broker) args.insert(args.end(), {"--broker", *options.broker});
    if (options.opcua_port) args.insert(args.end(), {"--opcua-port", std::to_string(*options.opcua_port)});
    args.insert(args.end(), {"--listen", options.listen, "--count", std::to_string(options.count)});
    if (options.max_sessions)
        args.insert(args.end(), {"--max-sessions", std::to_string(*options.max_sessions)});
    if (options.json) args.push_back("--json");
    if (options.same_client_id) args.push_back("--same-client-id");
    if (!options.pki_dir.empty()) args.insert(args.end(), {"--pki", options.pki_dir});
    return args;
}

std::filesystem::path Twin_Pki_Dir(const std::filesystem::path& program_dir) {
    return program_dir / "twin-pki";
}

std::vector<std::string> Twin_Window_Arguments(const std::string& project_dir, const std::string& broker,
                                               const std::filesystem::path& program_dir) {
    // A blank or all-space broker selects the configured broker, and any other is passed trimmed;
    // --json and the --pki folder are always added.
    std::vector<std::string> args = {"twin", project_dir, "--json"};
    const std::string address = Trim(broker);
    if (address.empty())
        args.push_back("--configured-broker");
    else
        args.insert(args.end(), {"--broker", address});
    args.insert(args.end(), {"--pki", Twin_Pki_Dir(program_dir).string()});
    return args;
}

std::vector<std::string> Fleet_Twin_Window_Arguments(const std::string& project_dir,
                                                     const std::string& broker,
                                                     const std::filesystem::path& program_dir) {
    // Reuses the twin list: {"twin", DIR, "--json", ...} becomes {"fleet", DIR, "twin", "--json",
    // ...}.
    std::vector<std::string> args = Twin_Window_Arguments(project_dir, broker, program_dir);
    args[0] = "fleet";
    args.insert(args.begin() + 2, "twin");
    return args;
}

// Accepts only one object whose values are strings or scalars. Arrays, nested objects, a trailing
// comma and text after the closing brace all give no value. "{}" gives an empty map, and a key
// given twice keeps its last value.
std::optional<std::map<std::string, std::string>> Parse_Flat_Json(std::string_view text) {
    Json_Reader reader(text);
    std::map<std::string, std::string> fields;
    if (!reader.Take('{')) return {};
    if (!reader.Take('}')) {
        do {
            const std::optional<std::string> key = reader.String();
            if (!key || !reader.Take(':')) return {};
            const std::optional<std::string> value = reader.Value();
            if (!value) return {};
            fields[*key] = *value;
        } while (reader.Take(','));
        if (!reader.Take('}')) return {};
    }
    if (!reader.At_End()) return {};
    return fields;
}

Twin_Event Parse_Twin_Line(std::string_view line) {
    Twin_Event event;
    std::optional<std::map<std::string, std::string>> fields = Parse_Flat_Json(line);
    // A line that is not such an object, or lacks "event", becomes an "output" event carrying the
    // line without its trailing CR and LF characters.
    if (!fields || !fields->contains("event")) {
        event.event = "output";
        std::string_view shown = line;
        while (!shown.empty() && (shown.back() == '\r' || shown.back() == '\n')) shown.remove_suffix(1);
        event.text = std::string(shown);
        return event;
    }
    event.fields = std::move(*fields);
    event.event = Member(event.fields, "event");
    event.text = Member(event.fields, "text");
    event.endpoint = Member(event.fields, "endpoint");
    event.broker = Member(event.fields, "broker");
    const std::string twin = Member(event.fields, "twin");
    // Numbers stay as their text in the map. A "twin" outside 0 to 1000000, or not a whole number
    // (such as "2.0"), gives 0.
    event.twin = Whole_Number(twin, 0, 1000000).value_or(0);
    return event;
}

std::string Twin_Log_Text(const Twin_Event& event) {
    // Underscores in the event name become spaces: event "a_b" of twin 2 with text "x" gives "[2]
    // a b: x". Twin 0 gets no bracket, and an "output" event shows only its text.
    std::string kind = event.event;
    for (char& c : kind)
        if (c == '_') c = ' ';
    std::string out = event.twin > 0 ? "[" + std::to_string(event.twin) + "] " : "";
    if (event.event == "output") return out + event.text;
    return out + kind + ": " + event.text;
}

} // namespace cfr
