/* Resource and command ids of the main program, shared by app.rc and the
   main window. */
#ifndef ZRK_APP_IDS_H
#define ZRK_APP_IDS_H

#define IDI_ZIRKONPACK              101  /* large icon: window class, tray */
#define IDI_ZIRKONPACK_SMALL        103
#define IDR_MAIN_MENU               107
#define IDR_TRAY_MENU               109  /* the tray icon's right-click menu */
#define IDR_STUB_IMAGE              128  /* raw data: the self-extractor stub */

#define IDM_ENVIRONMENT             40001
#define IDM_VERSION                 40002
#define IDM_COMPRESS_FOLDER         40003
#define IDM_COMPRESS_FILE           40004
#define IDM_EXTRACT_ARCHIVE         40005
#define IDM_EXIT                    40006
#define IDM_DEFAULT_COMPRESS        40010
#define IDM_DEFAULT_EXTRACT         40011
#define IDM_WEB_PAGE                40012
#define IDM_EXTRACT_SELF            40013
#define IDM_TRAY_ICON               40016  /* the tray icon's id, seen as a command */
#define IDM_CANCEL_JOB              40017  /* tray menu: cancel the running job */
#define IDM_RESTORE                 40018  /* tray menu: the window back from the tray */

#endif
