#pragma once
// Text table indices of table editing: the grid's menu, the find bar and their messages.

namespace cfr::edit_text {

enum : int {
    // The grid's context menu.
    Cut = 1500,
    Copy = 1501,
    Paste = 1502,
    Clear = 1503,
    Undo = 1504,
    Redo = 1505,
    Select_All = 1506,
    Find = 1507,
    Replace = 1508,
    Fill_Down = 1509,
    Fill_Series = 1510,
    Fill_Positions = 1511,

    // A paste, fill or replace that is refused: a heading, then one line per cell.
    Refused_Cells = 1512,
    Cell_Line = 1513,
    Not_An_Item = 1514,
    Not_A_Flag = 1515,
    Locked = 1516,
    Control_Characters = 1517,
    Too_Long = 1518,
    Past_Last_Row = 1519,
    Past_Last_Column = 1520,
    Several_Blocks = 1521,
    No_Cells = 1522,
    Clip_Too_Large = 1523,
    Not_A_Rectangle = 1524,

    // Several rows at once.
    Delete_Rows_Question = 1525,
    Insert_Rows_Question = 1526,
    No_Room = 1527,

    // The find bar.
    Find_Label = 1528,
    Replace_Label = 1529,
    Find_Next = 1530,
    Find_Previous = 1531,
    Replace_One = 1532,
    Replace_All = 1533,
    Close_Bar = 1534,
    Match_Count = 1535,
    No_Match = 1536,
    Replaced = 1537,
    No_Start_Position = 1538,
    Too_Many_Columns = 1539,
    More_Cells = 1540,
    Match_Case_Hint = 1541,

    // Added later.
    Discard_Changes = 1660,
    Length_Fixed_By_Type = 1661,
    Position_Range = 1662,
};

} // namespace cfr::edit_text
