// Resource ids of the self-extractor stub (stub.rc).
#pragma once

#define IDI_STUB_ICON 101
#define IDD_STUB_PASSWORD 104

#define IDC_STUB_KEY_PASSWORD 1045     // "パスワード指定"
#define IDC_STUB_KEY_FILE 1046         // "キーファイル指定"
#define IDC_STUB_PASSWORD_EDIT 1048
#define IDC_STUB_KEY_NONE 1049         // "無し"
#define IDC_STUB_KEY_FILE_EDIT 1050
#define IDC_STUB_KEY_FILE_BROWSE 1051  // "参照"
#define IDC_STUB_KEY_GROUP 1052
