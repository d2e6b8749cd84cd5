#pragma once
// Text table indices of the TLS check, the broker test and their dialog, in the parameters
// window's block. Templates fill %1, %2 ... with Fill_Text.

namespace cfr::connect_text {

enum : int {
    // The TLS check.
    Tls_Off = 940,
    Tls_No_Authentication = 941,
    Box_Empty = 942,
    No_Pem_Block = 943,
    Pem_Unterminated = 944,
    Pem_Bad_Line = 945,
    Not_A_Certificate = 946,
    Not_A_Key = 947,
    Certificate_Unreadable = 948,
    Key_Unreadable = 949,
    Several_Certificates = 950,
    Several_Keys = 951,
    Certificate_Info = 952,
    Is_Ca = 953,
    Not_Ca = 954,
    Key_Size = 955,
    Expired = 956,
    Not_Yet_Valid = 957,
    Expires_Soon = 958,
    Key_Info = 959,
    Key_Needs_Password = 960,
    Key_Wrong_Password = 961,
    Key_Mismatch = 962,
    Key_Matches = 963,
    Client_Is_Ca = 964,

    // The broker test: what it is given.
    Server_Empty = 970,
    Server_Invalid = 971,
    Port_Invalid = 972,
    Port_Mismatch = 973,
    Scheme_Tls_Off = 974,
    Scheme_Tls_On = 975,
    Server_Blanks = 976,
    Broker_With_Tls = 977,
    Broker_Without_Tls = 978,
    Client_Id_Suffix = 979,
    Client_Id_Exact = 980,
    Client_Id_Empty = 981,
    Client_Id_Empty_No_Clean = 982,
    Keep_Alive_Invalid = 983,
    Keep_Alive_Short = 984,
    Will_Topic_Empty = 985,
    Will_Topic_Wildcard = 986,
    Password_Without_User = 987,
    Not_Started_Tls = 988,

    // The broker test: what happened.
    Connected = 989,
    Resolved = 990,
    Not_Resolved = 991,
    Refused = 992,
    Unreachable = 993,
    No_Answer_Resolving = 994,
    No_Answer_Tcp = 995,
    No_Answer_Tls = 996,
    No_Answer_Connack = 997,
    Hint_Tls_Off = 998,
    Verify_Failed = 999,
    Hint_Server_Certificate = 1000,
    Broker_Alert = 1001,
    Hint_Client_Auth_Off = 1002,
    Hint_Client_Certificate = 1003,
    Tls_Failed = 1004,
    Hint_Not_Tls_Port = 1005,
    Closed = 1006,
    Broker_Refused = 1007,
    Connack_Protocol = 1008,
    Connack_Identifier = 1009,
    Connack_Unavailable = 1010,
    Connack_Credentials = 1011,
    Connack_Not_Authorised = 1012,
    Connack_Other = 1013,
    Hint_Credentials = 1014,
    Hint_Test_Identifier = 1015,
    Client_Error = 1016,
    Cancelled = 1017,

    // The parameters window's button, the waiting and the result dialog.
    Btn_Test_Connection = 1018,
    Btn_Test_Connection_Hint = 1019,
    Testing = 1020,
    Result_Title = 1021,
    Same_Client_Id = 1022,
    Test_Again = 1023,
    Close = 1024,
    Summary_Passed = 1025,
    Summary_Problems = 1026,
    No_Broker_Client = 1027,
};

// Captions of the TLS panel that the sentences name.
inline constexpr int Caption_Server_Auth = 552;
inline constexpr int Caption_Server_Certificate = 554;
inline constexpr int Caption_Client_Auth = 556;
inline constexpr int Caption_Client_Certificate = 558;
inline constexpr int Caption_Client_Key = 560;
inline constexpr int Caption_Client_Key_Password = 562;

} // namespace cfr::connect_text
