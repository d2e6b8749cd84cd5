// The full reference of cfr117-cli: the manual page (--man) and docs/cli.md (--markdown), both
// made from the command table of --help and the details below, so the three never disagree.

#include "cli/commands.h"
#include "core/app/version.h"

#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cfr::cli {
namespace {

using Term_List = std::vector<std::pair<const char*, const char*>>;

// What --help leaves out. Texts are plain sentences; `x` marks a name, a file or a value.
struct Command_Details {
    // Matched against each command's name by Details_Of. An entry whose name no command carries is
    // never printed.
    const char* name;
    // Each pair becomes a tagged paragraph in the manual page and a table row in Markdown, in the
    // order listed.
    Term_List arguments;              // argument or option, what it means
    // Printed after the summary in both outputs, each paragraph on its own.
    std::vector<const char*> text;    // paragraphs
    // The codes themselves are printed without escaping in either output; only the texts
    // explaining them are escaped.
    Term_List exit_codes;             // code, when
    // Printed line for line: in a no-fill block of the manual page and in a fenced code block in
    // Markdown, so the spacing stays as typed.
    std::vector<const char*> example; // command lines, with a comment after #
};

// Built once, at the first call, as a function-local static whose initialization C++ makes
// thread-safe, and returned by reference for the life of the program. The order of the entries
// does not shape the output: both printers walk Commands() and look each entry up by name. An
// empty list in an entry simply prints nothing under its heading.
const std::vector<Command_Details>& Details() {
    // Each entry is aggregate-initialized in field order: name, arguments, paragraphs, exit codes,
    // examples. Adjacent string literals join into one paragraph, so a literal ending in `its `
    // followed by one beginning `defaults` reads as a single sentence. Backticks mark names, files
    // and values. Roff turns each pair of backticks into bold for the manual page, while Markdown
    // keeps them as code spans.
    static const std::vector<Command_Details> details = {
        {"compile",
         {{"PROJECT_DIR", "a configuration folder holding `ParGen.xml`, `OPC_UA_Server.xml` and "
                          "`MQTT_Set_Topic.xml`"}},
         {"Builds exactly the device image that Update Device UDP builds, writes `bin/bank1.bin`, "
          "`bin/bank2.bin` and `bin/bank3.bin` and prints the size of each. A missing project file leaves "
          "its "
          "defaults in place; a missing `bin` folder is created again.",
          "A compile-ending error (a file that is not well-formed XML, a `ParGen.xml` or "
          "`MQTT_Set_Topic.xml` "
          "with a comment or declaration before its root element, a topic row without `Topic`, `Retained`, "
          "`QoS` or `Mnemonic`, a `QoS` that is empty or not a number, a section larger than its bank of "
          "131072 bytes) is printed with the file, list, row and attribute, for example "
          "`MQTT_Set_Topic.xml: publish row 3: QoS is empty`. Then no bank file is created or changed: the "
          "three files are replaced together or not at all."},
         {{"0", "the three banks are written"},
          {"1", "a compile-ending error, or a bank file that cannot be written"},
          {"2", "wrong arguments, or PROJECT_DIR is not a folder"}},
         {"cfr117-cli compile ~/.local/share/CFR117/PROJECTS/Plant"}},
        {"inspect",
         {{"DIR", "a configuration folder or its `bin` folder"},
          {"--json", "the same report as JSON, with texts whole"}},
         {"Lists every named field of the three banks (offset, name, value), follows every pointer to its "
          "text, and reports each inconsistency: a checksum that does not match, a bank 1 that is not 2048 "
          "bytes, a base address other than the load address, a pointer outside its bank or not at the start "
          "of a text, a length that does not match its text, counts that do not fit the bank, texts not "
          "terminated by 0. The text report shortens long texts such as certificates."},
         {{"0", "no inconsistency"},
          {"1", "an inconsistency"},
          {"2", "wrong arguments, or DIR is not a folder"}},
         {"cfr117-cli inspect PROJECTS/Plant", "cfr117-cli inspect PROJECTS/Plant/bin --json > banks.json"}},
        {"check",
         {{"PROJECT_DIR", "a configuration folder"}},
         {"Prints one line per project file: `OK`, `missing`, or the message its editor would show on OK "
          "(for a file that cannot be loaded, the reason). A missing file is no problem: its editor starts "
          "from the defaults.",
          "On top of the editors' checks, what the editors let pass but the gateway cannot use is refused: "
          "an MQTT Server Port or Keep Alive outside 0 to 65535 (the bank's 16-bit field would hold another "
          "number), a `#` or `+` in a topic the gateway publishes to (a publish rule, the will topic when "
          "the "
          "will is on, the connection topic when it is published), which makes a broker disconnect the "
          "gateway. Subscribe topics may hold them."},
         {{"0", "every file is OK or missing"},
          {"1", "a file would be refused"},
          {"2", "wrong arguments, or PROJECT_DIR is not a folder"}},
         {"cfr117-cli check PROJECTS/Plant"}},
        {"export",
         {{"PROJECT_DIR", "a configuration folder"},
          {"opcua", "the OPC UA variable list (`OPC_UA_Server.xml`)"},
          {"publish", "the publish rules of `MQTT_Set_Topic.xml`"},
          {"subscribe", "the subscribe rules of `MQTT_Set_Topic.xml`"},
          {"FILE", "the CSV file to write, atomically; without it the table goes to standard output"}},
         {"Writes the rows the table's editor would save, one column per file attribute headed by its name, "
          "as UTF-8 with a byte-order mark, commas and CR LF. An empty table gives the header line alone: a "
          "template to fill in a spreadsheet."},
         {{"0", "the table is written"},
          {"1", "the project file cannot be loaded, or FILE cannot be written"},
          {"2", "wrong arguments, an unknown table, or PROJECT_DIR is not a folder"}},
         {"cfr117-cli export PROJECTS/Plant publish publish.csv", "cfr117-cli export PROJECTS/Plant opcua"}},
        {"import",
         {{"PROJECT_DIR", "a configuration folder"},
          {"opcua|publish|subscribe", "the table to replace, as for export"},
          {"FILE", "a CSV file: commas, semicolons or tabs; UTF-8 with or without a byte-order mark"}},
         {"Checks every row of FILE with the checks of the table's editor and of the import, and only when "
          "every row passes replaces the table's rows with them and saves the project file atomically. The "
          "other table of `MQTT_Set_Topic.xml` stays as the file holds it. Otherwise every problem is listed "
          "on standard error with the file line it starts on, and no file changes. The user guide lists the "
          "checks."},
         {{"0", "the table is replaced"},
          {"1", "FILE cannot be read, or a row is refused (nothing changed), or the project file cannot be "
                "saved"},
          {"2", "wrong arguments, an unknown table, or PROJECT_DIR is not a folder"}},
         {"cfr117-cli import PROJECTS/Plant publish publish.csv", "cfr117-cli compile PROJECTS/Plant"}},
        {"map",
         {{"PROJECT_DIR", "a configuration folder"},
          {"--json", "`{\"bytes\": 2000, \"items\": [...], \"findings\": [...]}` instead of text"},
          {"--svg FILE", "also writes the picture of the data array as SVG, atomically"}},
         {"Reads the saved OPC UA variable list and MQTT topic tables with the compiler's rules and prints "
          "the findings, one per line (problems, then notes, then links), then the items that use the "
          "gateway's internal data array of 2000 bytes. The user guide's Data map section explains each kind "
          "of finding. The reports use the built-in English texts; names are escaped so that each finding "
          "stays on "
          "one line and the JSON and SVG stay valid."},
         {{"0", "no problem (notes and links only)"},
          {"1", "a problem"},
          {"2",
           "wrong arguments, a project file that cannot be read, or an SVG file that cannot be written"}},
         {"cfr117-cli map PROJECTS/Plant", "cfr117-cli map PROJECTS/Plant --svg map.svg"}},
        {"tls",
         {{"PROJECT_DIR", "a configuration folder with a `ParGen.xml`"}},
         {"Checks offline the TLS material of the parameters whose switches are on, one line per step "
          "(`ok:`, `warning:` or `problem:`): each certificate's subject, issuer, validity, CA flag and key; "
          "boxes that are empty, not PEM, not base64 or not decodable; a key where a certificate belongs; "
          "expired certificates and those that expire within 30 days; encrypted keys without a password or "
          "with a wrong one; a key that does not belong to the client certificate."},
         {{"0", "warnings at most"},
          {"1", "a problem"},
          {"2", "wrong arguments, or `ParGen.xml` is missing or cannot be read"}},
         {"cfr117-cli tls PROJECTS/Plant"}},
        {"broker",
         {{"PROJECT_DIR", "a configuration folder with a `ParGen.xml`"},
          {"--timeout SECONDS", "how long to wait for the broker, above 0 and up to 3600 (10 by default)"},
          {"--same-client-id",
           "connect with the exact Client ID; by default the test adds `-cfr117-test`, so that a gateway "
           "already connected with that identifier is not thrown off"}},
         {"Runs the TLS check, then connects once to the MQTT broker with the parameters of the MQTT panel "
          "(MQTT 3.1.1: server, port, client identifier, keep-alive, clean session, will, user name, "
          "password, "
          "TLS material), waits for the broker's answer and disconnects cleanly, so the will is not sent. It "
          "publishes and subscribes nothing. Each step is one line; the last says whether it connected and "
          "in "
          "how many milliseconds, or why not (name not resolved, refused, no answer, certificate not "
          "accepted, no TLS on the port, not authorised, ...)."},
         {{"0", "connected"},
          {"1", "not connected, or the test could not start"},
          {"2", "wrong arguments, or `ParGen.xml` is missing or cannot be read"}},
         {"cfr117-cli broker PROJECTS/Plant --timeout 5"}},
        {"lang",
         {{"template [FILE]", "writes every text of the text table in English, grouped by window, to FILE "
                              "(atomically) or to standard output: the start of a translation"},
          {"check FILE", "checks a language file as the program reads it"},
          {"--json",
           "the check's report as JSON: the counts, the untranslated indices and every finding with its "
           "level, line and message"}},
         {"The template has one line `STR<index> = <text>` per text the program shows, with `/#/` comment "
          "lines naming each group of windows; a text that keeps blanks at its ends has them marked with "
          "`¶`. Save a translation as `LANGUAGE/<name>.lng` in the program folder.",
          "The check reports errors (lines the program skips, placeholders `%d` or `%1` to `%9` that differ "
          "from the English text), warnings (an index given twice, blanks at the ends lost for lack of `¶`, "
          "an encoding that does not decode cleanly) and notes (indices the program never shows, texts "
          "left in English), each with its line, and a last line with the counts."},
         {{"0", "the template is written, or the file has no error (warnings and notes at most)"},
          {"1", "the file has errors"},
          {"2", "wrong arguments, FILE cannot be read, or the template cannot be written"}},
         {"cfr117-cli lang template Svenska.lng", "cfr117-cli lang check Svenska.lng",
          "cfr117-cli lang check ~/.local/share/CFR117/LANGUAGE/Deutsch.lng --json"}},
        {"twin-model",
         {{"DIR", "a configuration folder or its `bin` folder"}},
         {"Reads the three compiled banks (`bin/bank1.bin` to `bank3.bin`), never the project's XML files, "
          "and prints what the desk twin runs as one JSON document: the device name, the OPC UA server "
          "with its variables, the MQTT connection with its publish and subscribe rules. Compile first."},
         {{"0", "the model is printed"},
          {"1", "a bank file is missing or the banks are not consistent (compile the configuration again)"},
          {"2", "wrong arguments, or DIR is not a folder"}},
         {"cfr117-cli compile PROJECTS/Plant", "cfr117-cli twin-model PROJECTS/Plant > model.json"}},
        {"twin",
         {{"PROJECT_DIR", "a compiled configuration folder (or its `bin` folder)"},
          {"--broker URL",
           "connect to this broker instead of the configured one (`mqtt://HOST:PORT`, `mqtts://...`); only "
           "the address changes, the rest of the connection stays as configured"},
          {"--configured-broker", "connect to the broker of the configuration (one of the two is needed)"},
          {"--opcua-port N", "the OPC UA port, 1 to 65535 (default: the port of the configuration)"},
          {"--listen ADDR",
           "the address the OPC UA server listens on (default 127.0.0.1); any other address prints a "
           "warning, since the twin is then reachable from the network"},
          {"--count N",
           "run N twins in one process: OPC UA ports counting up from the first, client IDs ending in "
           "`-1`, `-2`, ..."},
          {"--max-sessions N",
           "the OPC UA sessions each twin serves at once, 1 to 10000 (default 50); one more is answered "
           "BadTooManySessions"},
          {"--json", "one JSON object per line instead of text lines"},
          {"--same-client-id",
           "use the configured client ID as it is; by default it gets the suffix `-cfr117-twin`, so that a "
           "gateway already connected with that ID keeps its connection"},
          {"--pki DIR",
           "the OPC UA server's certificates and trust lists (default: `twin-pki` in the program folder)"}},
         {"Builds the model of the compiled banks (as `twin-model` prints it) and runs the desk twin on it "
          "with Node.js: an OPC UA server with the configuration's variables and an MQTT client with its "
          "topics, both on one data array of 2000 bytes, as the gateway would run them. The first lines say "
          "which endpoint, broker, client ID and topics it uses; then one line per OPC UA write, MQTT "
          "message and connection change. Ctrl+C (or SIGTERM) stops it and disconnects cleanly, so the "
          "broker does not publish the will. The desk twin guide (`twin.md`) says more."},
         {{"0", "stopped by Ctrl+C or SIGTERM"},
          {"1", "the twin could not start or failed: banks missing or not consistent, Node.js or the twin's "
                "program not installed, a port in use, ..."},
          {"2", "wrong arguments, or PROJECT_DIR is not a folder"}},
         {"cfr117-cli twin PROJECTS/Plant --broker mqtt://127.0.0.1:1883",
          "cfr117-cli twin PROJECTS/Plant --configured-broker --opcua-port 4850 --json"}},
        {"diff",
         {{"OLD, NEW", "each a configuration folder, one of its project files, a deployment record folder "
                       "(`deployments/<time>-<address>`) or a folder of banks"},
          {"PROJECT_DIR",
           "alone: the configuration against its newest deployment record of any gateway (standard error "
           "names its address and time)"},
          {"--address A",
           "with PROJECT_DIR: against the last deployment record of the gateway at A, that is what the next "
           "update of A would change; A in any spelling (`192.168.000.010` is `192.168.0.10`)"},
          {"--json", "the changes as JSON"},
          {"--show-secrets", "prints the passwords, the client key and private keys themselves instead of "
                             "their fingerprints (for the user at the desk; never recorded)"}},
         {"Compares what the editors show, not the XML text: the parameters by element with the caption and "
          "panel of the parameters window, the OPC UA variables matched by name and the MQTT rules by topic "
          "and data position (where a key is empty or repeats, by their fields and row). A row that moved is "
          "reported as moved (`>`), a changed field as `field: old -> new` (`~`), added rows with `+`, "
          "removed rows with `-`. Rows an editor would not save (below the first variable without type, "
          "below the first rule without topic) are not compared. When one side is a folder of banks, the "
          "decoded records of the banks are compared instead, pointers by the text they lead to.",
          "A value is printed on one line: a backslash as `\\\\`, a line break as `\\n`, a carriage return "
          "as "
          "`\\r`, a tab as `\\t`; a value that starts or ends with a blank, or starts with a quote, is put "
          "in double quotes. Where two long values differ, the start and end they share are shortened to "
          "`...` and the part that differs is printed whole.",
          "Secrets (the MQTT, Wi-Fi and client key passwords, the client key, and any value holding a PEM "
          "private key) are printed as `secret (a1b2c3d4)`: a keyed fingerprint that is the same for the "
          "same value and differs for another, under the random key in the configuration's `.cfr117.key`.",
          "A file that cannot be read is named on standard error; the other files are still compared. So are "
          "the rows of a file beyond what its editor keeps (250 variables, 1024 rules per list): the rows "
          "kept are compared, and standard error says how many were not."},
         {{"0", "no difference"},
          {"1", "a difference"},
          {"2", "wrong arguments, a side that does not exist or cannot be read in full, or no deployment "
                "record"}},
         {"cfr117-cli diff PROJECTS/Plant PROJECTS/Plant-copy",
          "cfr117-cli diff PROJECTS/Plant --address 192.168.0.10   # what the next update of that gateway "
          "changes"}},
        {"show",
         {{"FILE", "`ParGen.xml`, `OPC_UA_Server.xml` or `MQTT_Set_Topic.xml`"},
          {"--show-secrets", "prints secrets themselves instead of their fingerprints"}},
         {"Prints the file as one line per parameter, variable and rule, each value as a quoted string, so "
          "that `git diff` with `show` as a textconv driver shows a change as one changed line. A line is "
          "named by what it is, not by its row: `param NAME`, `variable \"NAME\"`, `publish \"TOPIC\" "
          "@\"POSITION\"` (a repeated name or topic gets `#2`, `#3` ...), so a row inserted or removed is "
          "one added or removed line and a row moved is one line removed and one added. Secrets are printed "
          "as their fingerprints (see `diff`).",
          "A file it cannot read as a project file is printed as it is (with the reason on standard "
          "error), so that `git diff` still shows it."},
         {{"0", "printed"}, {"2", "wrong arguments, or no such file"}},
         {"cfr117-cli git-setup   # sets the textconv up, with the merge driver"}},
        {"git-setup",
         {{"REPO_DIR", "a folder of the git repository (the current folder without it)"}},
         {"Makes a repository of configurations ready for a team: sets `diff.cfr117.textconv` to "
          "`cfr117-cli show` and the merge driver `merge.cfr117.driver` to `cfr117-cli merge %O %A %B` "
          "(with this program's full path) in the repository's config, names them in `.gitattributes` for "
          "`ParGen.xml`, `OPC_UA_Server.xml`, `MQTT_Set_Topic.xml` (both) and `history.jsonl` (merge), and "
          "adds `.history/`, `.cfr117.lock`, `.cfr117.open` and `bin/` to `.gitignore`. Lines already there "
          "are kept; running it again changes nothing."},
         {{"0", "ready"},
          {"1", "not a git repository, or a file or the config cannot be written"},
          {"2", "wrong arguments"}},
         {"cfr117-cli git-setup ~/configurations"}},
        {"merge",
         {{"BASE", "the common ancestor (git's %O; empty when the file was added on both branches)"},
          {"OURS", "this branch's file (git's %A), replaced by the result"},
          {"THEIRS", "the other branch's file (git's %B)"}},
         {"The merge driver git calls for the project files and `history.jsonl`. A project file is merged "
          "by meaning: parameters by element, variables by name, rules by topic and position, matched as "
          "`diff` matches them. Changes to different items merge; rows added on either side keep their "
          "place; rows moved on one side keep that order. The result is written by the editors' own "
          "writers, so its bytes are what the editor would save; when nothing comes from the other side "
          "OURS stays as it is.",
          "The same item changed on both sides differently, changed on one and removed on the other, added "
          "on both differently, a name or topic that would stand twice, rows moved on both sides or more "
          "rows than the list holds is a conflict: each is named on standard error, OURS stays as it is "
          "and git reports the conflict.",
          "Two histories keep the entries they share once, then this branch's entries, then the other's, "
          "then a merge entry naming both heads; `history --verify` accepts it, and the next check or open "
          "takes the merged project files as recorded, so nothing is recorded twice."},
         {{"0", "merged (OURS holds the result)"},
          {"1", "a conflict, or a side that cannot be read or whose history does not verify; OURS untouched"},
          {"2", "wrong arguments"}},
         {"git config merge.cfr117.driver 'cfr117-cli merge %O %A %B'   # git-setup does this"}},
        {"history",
         {{"PROJECT_DIR", "a configuration folder"},
          {"--json", "the entries as JSON"},
          {"--verify",
           "checks the hash chain, the recorded copies in `.history` and the history head each deployment "
           "record names; lists every damage, the first damaged line first, also damage that a later entry "
           "recorded"},
          {"--allowed-signers FILE",
           "with --verify: checks every entry's SSH signature against FILE (OpenSSH's allowed-signers "
           "format, the principal being the entry's user) and names every unsigned entry after a signed "
           "one"},
          {"--redact", "replaces every secret in a history written before secrets were redacted by its "
                       "fingerprint; this rewrites the chain from the first line changed and is itself "
                       "recorded as a new entry"}},
         {"Shows `history.jsonl`: every save of a project file (time in UTC, user, host, the window or "
          "command that saved) and every change made outside the program that was noticed at open, check "
          "or compile, each with its changes as `diff` shows them. Each entry carries the SHA-256 of the "
          "line before it. Entries saved from the command line are signed with the SSH key that "
          "`CFR117_SIGNING_KEY` names (`ssh-keygen -Y sign`, namespace `cfr117-history`). A save that finds "
          "the history damaged still saves, warns, and its entry names the damage, so that `--verify` keeps "
          "failing.",
          "Secrets are never written into the history: an entry holds their fingerprints only. A history "
          "that does not verify is not redacted, so that the place where it was altered is not hidden."},
         {{"0", "shown, the chain is intact, or redacted"},
          {"1",
           "a line cannot be read, or --verify found damage (now or recorded earlier) or a signature that "
           "does not verify"},
          {"2", "wrong arguments, no history, the allowed-signers file cannot be read, or --redact could not "
                "redact it"}},
         {"cfr117-cli history PROJECTS/Plant --verify",
          "cfr117-cli history PROJECTS/Plant --verify --allowed-signers ~/.config/cfr117/allowed_signers",
          "cfr117-cli history PROJECTS/Plant --redact"}},
        {"fleet",
         {{"PROJECT_DIR", "a configuration folder holding `Fleet.csv`: the template of every device"},
          {"check", "checks every device and the fleet as a whole"},
          {"compile", "checks, then compiles each device into `PROJECT_DIR/fleet/DEVICE/`"},
          {"twin",
           "checks, compiles, then runs the desk twin of every device in one process (Ctrl+C stops it)"},
          {"--devices A,B",
           "compile, run, show or update only these devices, named without regard to letter case (the whole "
           "table is still checked)"},
          {"--broker URL | --configured-broker",
           "twin: the broker every twin connects to, or each device's own"},
          {"--opcua-port N",
           "twin: the OPC UA port of the first device; the next device takes N+1, and so on"},
          {"--listen ADDR, --json, --pki DIR", "twin: as for `twin`"},
          {"status", "per device its address, the time and user of its last update from this configuration "
                     "and the number of changes since"},
          {"--ping", "status: also whether each device answers now (the update's own check, all at once); "
                     "exit code 1 when one does not"},
          {"update", "updates each device in turn as the update dialog does"},
          {"--option 0|1|2", "update: firmware and configuration (0, the default), firmware only (1), "
                             "configuration only (2)"},
          {"--read-back", "update: the updater reads the configuration back"},
          {"--json", "update: one JSON object per line, the last one the outcome: counts, whether it "
                     "stopped, and every device not updated"},
          {"--program-dir DIR",
           "update: the program folder with the job file, the updater and `MASTER`, as "
           "`cfr117 --program-dir` takes it; else the portable copy's or the XDG folder"}},
         {"`Fleet.csv` is a spreadsheet file (UTF-8, `,` or `;`, quotes, CR LF, as the table import reads) "
          "with "
          "one row per gateway. The columns `Device` (a name usable as a folder name) and `Address` (the "
          "IPv4 "
          "address the update uses) come first; every other column is a parameter of `ParGen.xml` by its "
          "element name (`MQTT_Client_ID`), an address group by its stem (`OPC_UA_Server_IP` = `10.1.0.21` "
          "fills the four octets), or a placeholder: `{{Line}}` in any text of the configuration "
          "(parameters, "
          "topics, mnemonics, templates, TLS material) becomes that device's cell. `{{Device}}` and "
          "`{{Address}}` always exist.",
          "`check` checks each device's configuration with exactly the checks of `check`, then compiles it "
          "on trial (so that `passed` means `compile` passes: an empty QoS, a section larger than its bank), "
          "and on top: a placeholder without a column and a `{{` that starts no placeholder (`{{ Line }}`, "
          "a name longer than 64), each with its file and line; an empty or repeated `Device` (compared "
          "without letter case, also beyond ASCII: `Linie-Ä` and `linie-ä` are one folder), a name longer "
          "than 250 bytes, one Windows reserves (`CON`, `PRN`, `AUX`, `NUL`, `COM1`-`COM9`, `LPT1`-`LPT9`, "
          "also with an extension) or one ending with a dot; an `Address` the update would refuse (leading "
          "zeros, signs, blanks, 0.x.x.x, multicast, broadcast) or repeated; a repeated MQTT client "
          "identifier, or OPC UA server address (compared as numbers; not for devices whose address DHCP "
          "gives) among the devices; two columns that set one parameter; a control character or an unknown "
          "placeholder in a cell; a cell its parameter's own check refuses. Every problem is one line naming "
          "the line and column of `Fleet.csv` or the device; a problem of the template or the table as a "
          "whole fails every device.",
          "`compile` compiles nothing from a table that does not pass the check. Each device goes into "
          "`PROJECT_DIR/fleet/DEVICE/` with its effective project files and `bin/bank1.bin` to `bank3.bin`, "
          "so that `inspect`, `map`, `check` and `twin` work on a device folder; its banks are byte for byte "
          "those `compile` makes of the same configuration with the values typed in, and a value reaches the "
          "files exactly as typed. The devices are compiled on every core at once; each is built in a "
          "temporary folder first. A new device folder is renamed into place whole; in an existing one only "
          "the files the compile makes are replaced, each whole, and anything else in it stays. A device "
          "that fails keeps its previous files and does not stop the others.",
          "`twin` runs the twin of each device as `twin` runs one configuration, all in one process, each "
          "with "
          "its own client identifier and topics; `--count` and `--same-client-id` do not apply. Each "
          "listens at its own configured OPC UA port unless `--opcua-port N` numbers them from N; a device "
          "without client identifier connects as `<device>-cfr117-twin`.",
          "`update` checks the table, then compiles each device and runs the update dialog's work on it, "
          "one device after the other (the updater takes its one job from beside itself): the reachability "
          "check, the job file, the updater with the dialog's wait of at most 150 seconds, and a deployment "
          "record in `PROJECT_DIR/deployments`, written when the updater starts and completed with how it "
          "ended. A device counts as updated only when its updater ended with exit code 0; another exit code "
          "is reported with the code and counted apart. An updater still running after 150 seconds is left "
          "running and the fleet stops there, naming the device: the next device's job would replace the "
          "job file of the updater at work. It prints a line when a device answered and its updater "
          "started, and one when its update ended, with the seconds. Ctrl+C, SIGTERM (`timeout`, `kill`) "
          "and SIGHUP (a closed terminal or SSH session) end the wait for the updater in hand (the updater "
          "goes on), complete its record as \"the command ended while the updater ran\" and start no other "
          "device."},
         {{"0", "every device passed (and was compiled, or updated)"},
          {"1", "the table or a device has a problem, a device was not compiled or not updated, or "
                "(status --ping) a device does not answer"},
          {"2", "wrong arguments, PROJECT_DIR is not a folder or has no `Fleet.csv`, or an unknown device"}},
         {"cfr117-cli fleet PROJECTS/Packaging check", "cfr117-cli fleet PROJECTS/Packaging compile",
          "cfr117-cli inspect PROJECTS/Packaging/fleet/Line2",
          "cfr117-cli fleet PROJECTS/Packaging twin --broker mqtt://127.0.0.1:1883 --opcua-port 48400",
          "cfr117-cli fleet PROJECTS/Packaging status --ping",
          "cfr117-cli fleet PROJECTS/Packaging update --devices Line2,Line3 --option 2"}},
    };
    // The table is never changed after it is built, so pointers that Details_Of hands out stay
    // valid.
    return details;
}

// Linear search by exact name; the first entry with that name wins. nullptr means the command is
// printed with its usage and summary only.
const Command_Details* Details_Of(std::string_view name) {
    for (const Command_Details& entry : Details())
        if (name == entry.name) return &entry;
    return nullptr;
}

// Text for troff: a leading dot or quote would start a request, a backslash an escape; `x` is bold.
std::string Roff(std::string_view text) {
    // Characters are copied one by one and only three are rewritten. The guard for a leading dot
    // or quote runs afterwards, on the escaped text.
    std::string escaped;
    bool bold = false;
    // \e prints a backslash in troff, and \- asks for a true minus sign, which option names need.
    // Each backtick toggles bold, the first giving \fB and the next \fR, so "use `--json`" becomes
    // "use \fB\-\-json\fR".
    for (const char c : text) {
        if (c == '\\')
            escaped += "\\e";
        else if (c == '-')
            escaped += "\\-";
        else if (c == '`')
            escaped += (bold = !bold) ? "\\fB" : "\\fR";
        else
            escaped += c;
    }
    // Only the first character is checked: \& is a zero-width character that makes a leading dot
    // or apostrophe print as text. A text that starts with a backtick already begins with \fB and
    // needs no guard.
    if (!escaped.empty() && (escaped[0] == '.' || escaped[0] == '\'')) escaped.insert(0, "\\&");
    return escaped;
}

// A summary of --help as a sentence of its own: capital first letter, full stop.
std::string Sentence(std::string_view text) {
    // Only an ASCII lowercase first letter is raised, so "builds the banks" becomes "Builds the
    // banks.". A text already ending in a full stop gets no second one, and an empty text stays
    // empty.
    std::string line(text);
    if (!line.empty() && line.front() >= 'a' && line.front() <= 'z')
        line.front() = static_cast<char>(line.front() - 'a' + 'A');
    if (!line.empty() && line.back() != '.') line += '.';
    return line;
}

// Markdown table cells: a bar would end the cell.
std::string Cell(std::string_view text) {
    // A backslash before each bar keeps the bar as text inside the cell, so "0|1|2" becomes
    // "0\|1\|2". Every other character passes unchanged.
    std::string cell;
    for (const char c : text) {
        if (c == '|') cell += '\\';
        cell += c;
    }
    return cell;
}

// Used in both outputs: through Roff in the manual page, where its backticks turn bold, and
// unchanged in Markdown, where they stay code spans.
constexpr const char* Description =
    "Checks, compiles and inspects the configurations of the R117 OPC UA server / MQTT gateway that the "
    "configurator `cfr117` makes, tests their TLS material and broker connection, maps their use of the "
    "gateway's data array, and moves their tables to and from spreadsheets. A configuration is a folder "
    "(PROJECT_DIR) holding `ParGen.xml`, `OPC_UA_Server.xml` and `MQTT_Set_Topic.xml`; the device image goes "
    "to its `bin` folder. The command line links no window library and needs no display. In the examples, "
    "`PROJECTS/Plant` stands for a configuration folder such as `~/.local/share/CFR117/PROJECTS/Plant`.";

// The text of the manual page's FILES section and of the Markdown's Files section.
constexpr const char* Program_Folder_Text =
    "The configurator's program folder: `~/.local/share/CFR117`, or `$XDG_DATA_HOME/CFR117` when that "
    "variable holds an absolute path. `PROJECTS` holds one folder per configuration, `LANGUAGE` the "
    "language files, `MASTER` the gateway firmware. A file named `cfr117.portable` beside the program makes "
    "the program's own folder the program folder. `cfr117-cli --help` names the folder in use.";

// The exit codes every command shares, printed at the end of both outputs after each command's own
// list.
const Term_List Exit_Status = {
    {"0", "success"}, {"1", "the files, banks or checks found a problem"}, {"2", "usage error"}};

} // namespace

// Writes the whole manual page in man macros. It starts with the header, name, synopsis and
// description, then gives one tagged paragraph per command of Commands() with its details indented
// below. It ends with the shared exit status, files and see-also sections.
void Print_Manual(std::ostream& out) {
    // These literals do not pass through Roff, so their hyphens are written as \- by hand. The
    // date field of .TH is left empty and the version comes from SW_Version.
    out << ".TH CFR117\\-CLI 1 \"\" \"CFR117 " << SW_Version << "\" \"User Commands\"\n"
        << ".SH NAME\ncfr117\\-cli \\- the CFR117 gateway configurator without windows\n"
        << ".SH SYNOPSIS\n.B cfr117\\-cli\n.I COMMAND\n[\\fIARGUMENTS\\fR]\n.br\n"
        << ".B cfr117\\-cli\n\\-\\-help | \\-\\-version\n"
        << ".SH DESCRIPTION\n"
        << Roff(Description) << '\n'
        << ".SH COMMANDS\n";
    // Each command is a tagged paragraph headed by its usage; its details are indented below it.
    for (const Command& command : Commands()) {
        // .TP makes the next line, the command's usage in bold, the tag, and the summary sentence
        // the indented body. Sentence runs before Roff, so the capital letter is taken from the
        // summary's own first character.
        out << ".TP\n.B " << Roff(command.usage) << '\n' << Roff(Sentence(command.summary)) << '\n';
        const Command_Details* details = Details_Of(command.name);
        // A command without details gets only its usage and summary, and none of the indented
        // block below.
        if (!details) continue;
        // This .RS is closed by the second .RE at the end of the loop body; the example block's
        // own .RS is closed by the first.
        out << ".RS\n";
        // Paragraphs come before the arguments, each starting with .PP.
        for (const char* paragraph : details->text) out << ".PP\n" << Roff(paragraph) << '\n';
        for (const auto& [term, meaning] : details->arguments)
            out << ".TP\n.B " << Roff(term) << '\n' << Roff(meaning) << '\n';
        // The exit codes are written as the tags without escaping; only their meanings pass
        // through Roff.
        out << ".PP\nExit status:\n";
        for (const auto& [code, meaning] : details->exit_codes)
            out << ".TP\n" << code << '\n' << Roff(meaning) << '\n';
        // .nf stops filling, so each example keeps its own line and spacing until .fi.
        out << ".PP\nExample:\n.RS\n.nf\n";
        for (const char* line : details->example) out << Roff(line) << '\n';
        out << ".fi\n.RE\n.RE\n";
    }
    out << ".SH EXIT STATUS\n";
    // The shared exit codes come after all commands, as in the Markdown.
    for (const auto& [code, meaning] : Exit_Status) out << ".TP\n" << code << '\n' << Roff(meaning) << '\n';
    // The paths in FILES and SEE ALSO carry their own escapes and do not pass through Roff.
    out << ".SH FILES\n.TP\n.I ~/.local/share/CFR117\n"
        << Roff(Program_Folder_Text) << '\n'
        << ".SH SEE ALSO\n.BR cfr117 (1)\n.PP\nThe user guide:\n"
        << ".I /usr/share/doc/cfr117/docs/user\\-guide.md\n";
}

// Writes the Markdown reference from the same sources as the manual page. It opens with a fixed
// heading and note, the description, a synopsis block and an index table linking each command to
// its section. Then it gives each command's usage, summary and details, and ends with the shared
// exit status and files.
void Print_Markdown(std::ostream& out) {
    out << "# cfr117-cli reference\n\n"
        << "<!-- Made by `make docs` from the command table of cfr117-cli (src/cli/): edit it there. -->\n\n"
        << Description << "\n\n"
        << "```\ncfr117-cli COMMAND [ARGUMENTS]\ncfr117-cli --help | --version\n```\n\n"
        << "| Command | What it does |\n|---|---|\n";
    // Each link's anchor is the command's name and relies on the `## name` heading written below.
    // The summary is made a sentence first and then escaped for the cell.
    for (const Command& command : Commands())
        out << "| [`" << command.name << "`](#" << command.name << ") | " << Cell(Sentence(command.summary))
            << " |\n";
    for (const Command& command : Commands()) {
        // The usage sits in a code block and is not escaped. The summary stands outside any table,
        // so it needs no Cell.
        out << "\n## " << command.name << "\n\n```\ncfr117-cli " << command.usage << "\n```\n\n"
            << Sentence(command.summary) << "\n";
        const Command_Details* details = Details_Of(command.name);
        // Without details, the section ends with its summary.
        if (!details) continue;
        // Paragraphs are written as they are: their backticks become code spans, and outside a
        // table a bar needs no escape.
        for (const char* paragraph : details->text) out << '\n' << paragraph << '\n';
        out << "\n| Argument | Meaning |\n|---|---|\n";
        for (const auto& [term, meaning] : details->arguments)
            out << "| `" << Cell(term) << "` | " << Cell(meaning) << " |\n";
        out << "\n| Exit code | When |\n|---|---|\n";
        for (const auto& [code, meaning] : details->exit_codes)
            out << "| " << code << " | " << Cell(meaning) << " |\n";
        out << "\n```\n";
        // Examples go into a fenced block without escaping, so a `#` comment in them shows as
        // typed.
        for (const char* line : details->example) out << line << '\n';
        out << "```\n";
    }
    out << "\n## Exit status\n\n| Exit code | Meaning |\n|---|---|\n";
    // The shared meanings are written without Cell; none of the three holds a bar.
    for (const auto& [code, meaning] : Exit_Status) out << "| " << code << " | " << meaning << " |\n";
    // The program folder text and a link to the user guide close the page.
    out << "\n## Files\n\n"
        << Program_Folder_Text << "\n\n"
        << "The [user guide](user-guide.md) describes the same work in the windows.\n";
}

} // namespace cfr::cli
