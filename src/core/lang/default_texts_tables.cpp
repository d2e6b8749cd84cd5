// Built-in English texts shared by the rule tables and of the OPC UA variable list.

#include "lang/default_texts.h"

namespace cfr {
namespace {

// One row per text: index, default English text (leading and trailing blanks are part of the text).
constexpr Default_Text texts[] = {
    {1300, "Row Already used. Do you want to overwrite the values?"},
    {1301, "Error in the Copy values!!! Copy a valid row before Paste it"},
    {1302, "Error!!! Copy a valid row before Paste it"},
    {1303, "Error!!! The file cannot be saved: "},
    {1304, "Error!!! The file cannot be loaded: "},
    // Spreadsheet (CSV) import and export of the tables.
    {1305, "Line %d: "},
    {1306, "the file is empty: its first line must name the columns"},
    {1307, "unknown column "},
    {1308, "; the columns are: "},
    {1309, "the column appears more than once: "},
    {1310, "a required column is missing: "},
    {1311, "a quoted field is not closed before the end of the file"},
    {1312, "text follows the closing quote of a field"},
    {1313, "the row has more fields than the first line has columns"},
    {1314, "the table holds at most %d rows: this row and the rows after it cannot be imported"},
    {1315, " must be one of: "},
    {1316, " must be Y, N or empty"},
    {1317, " must not be empty"},
    {1318, "Length must be %d for this Type"},
    {1319, "the file is not UTF-8 text: save it from the spreadsheet as CSV UTF-8"},
    {1320, "the file is larger than %d MB: it cannot be a table"},
    {1321, "The file cannot be imported, nothing was changed: "},
    {1322, "CSV files (*.csv)"},
    // The data map window, its findings and the command line's map report.
    {1323, "Data Map"},
    {1324, "Data Map: what uses each byte of the internal data array"},
    {1325, "Close"},
    {1326, "Close the Data Map"},
    {1327, "Not used"},
    {1328, "OPC UA, Read Only"},
    {1329, "OPC UA, Read/Write"},
    {1330, "Published"},
    {1331, "Subscribed"},
    {1332, "Used by more than one"},
    {1333, "Problem (red outline)"},
    {1334, "Problem"},
    {1335, "Note"},
    {1336, "Link"},
    {1337, "OPC UA"},
    {1338, "Publish"},
    {1339, "Subscribe"},
    {1340, "row %d"},
    {1341, "bytes %d to %d"},
    {1342, "byte %d"},
    {1343, "byte %d, length %d"},
    {1344, "Lies outside the bytes its side may address (0 to %d)"},
    {1345, "Its length is 0 or negative: it has no bytes"},
    {1346, "Two OPC UA variables share bytes but not their whole range and type"},
    {1347, "Two OPC UA variables have the same bytes and type: one value under two names"},
    {1348, "Written by more than one subscribe rule, or by a subscribe rule and OPC UA clients: the last "
           "write wins"},
    {1349, "Read Only, and no subscribe rule writes its bytes: its clients see the initial value unless "
           "something else fills them"},
    {1350, "Published, but nothing writes its bytes (no subscribe rule, no Read/Write OPC UA variable)"},
    {1351, "The OPC UA type and the MQTT data type of the same bytes disagree"},
    {1352, "OPC UA variable and MQTT rule on the same bytes"},
    {1353, "Level"},
    {1354, "Bytes"},
    {1355, "Items"},
    {1356, "Message"},
    {1357, "Problems: %d   Notes: %d   Links: %d"},
    {1358, "Byte %d"},
    {1359, "not used"},
    {1360, "read"},
    {1361, "written"},
    {1362, "read and written"},
    {1363, "Left out of the map, the file cannot be read: "},
    {1364, "Show what uses each byte of the internal data array, and the mapping mistakes"},
    {1400, "Definition of OPC UA Server Variables"},
    {1401, "Definition of OPC UA Server Variables"},
    {1402, "OK"},
    {1403, "Cancel"},
    {1404, "Delete Row"},
    {1405, "Insert Row"},
    {1406, "Copy Row"},
    {1407, "Paste Row"},
    {1408, "Confirm and save the List of OPC UA Variables"},
    {1409, "Exit without save the List of OPC UA Variables"},
    {1410, "Delete the selected Row in the table"},
    {1411, "Insert a Row in the Table"},
    {1412, "Copy all Fields of the Selected Row"},
    {1413, "Paste the Copied Fields in the Selected Row"},
    {1414, "N"},
    {1415, "Enable"},
    {1416, "Type"},
    {1417, "Position"},
    {1418, "Length"},
    {1419, "Name"},
    {1420, "Mnemonic"},
    {1427, "Error row %d!! Position Must be Between 0 and %d"},
    {1428, "Are you sure to delete the Row number %d"},
    {1429, "R/W"},
    {1430, "Row %d has no Type: the rows below it will not be saved. Save anyway?"},
    {1431, "Export..."},
    {1432, "Export the List of OPC UA Variables to a CSV file"},
    {1433, "Import..."},
    {1434, "Import the List of OPC UA Variables from a CSV file"},
    {1435, "The file holds more than 250 variables: only the first 250 are shown, the others will be dropped "
           "when the list is saved."},
    // Reasons given after text 1304 for a variable list that cannot be loaded.
    {1436, "the first node of the file is not its root element"},
    {1437, "the element OPC_UA_Server_Variables is missing"},
    {1438, "Replace the rows of the list with the %d rows of the file?"},
    {1439, "Data Map..."},
    {1440, "Show what uses each byte of the internal data array, and the mapping mistakes"},
};

} // namespace

// Returns the rows 1300 to 1364 and 1400 to 1440 in ascending order; 1365 to 1399 and 1421 to 1426
// are not rows here. These texts use C-style "%d", and some use it more than once: 1357 takes
// three counts, and 1341 and 1427 take two each. 1438 is a counting text whose singular twin is
// 1703. Count_Text with a count of 1 therefore shows "Replace the rows of the list with the 1 row
// of the file?" from 1703. With a count of 3 it shows 1438 with "3 rows".
std::span<const Default_Text> Default_Texts_Tables() {
    return texts;
}

} // namespace cfr
