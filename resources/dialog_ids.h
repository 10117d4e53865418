/* Resource ids of the option dialogs and their controls, shared by
   dialogs.rc and the dialog procedures. */
#ifndef ZRK_DIALOG_IDS_H
#define ZRK_DIALOG_IDS_H

/* Templates. */
#define IDD_COMPRESS_OPTIONS       117  /* before a compression job */
#define IDD_ENVIRONMENT            118
#define IDD_EXTRACT_OPTIONS        119  /* before an extraction job */
#define IDD_DEFAULT_COMPRESS       120  /* the stored compression defaults */
#define IDD_DEFAULT_EXTRACT        121  /* the stored extraction defaults */
#define IDD_SELF_EXTRACT_DETAILS   130

/* Environment dialog. */
#define IDC_ASSOCIATE              1000
#define IDC_SEND_TO                1001
#define IDC_SETUP_ARC              1002
#define IDC_SETUP_EXT              1020
#define IDC_END_ARC_MB             1041
#define IDC_END_EXT_MB             1042
#define IDC_AUTO_CLOSE             1043
#define IDC_ANIMATION              1067
#define IDC_TASK_TRAY              1075
#define IDC_MINIMIZE               1076

/* Shared by the environment and the per-job dialogs. */
#define IDC_PRIORITY               1069

/* Compression and extraction option dialogs. */
#define IDC_OUTPUT_NAME            1012
#define IDC_OUTPUT_SOURCE_FOLDER   1023
#define IDC_OUTPUT_CHOSEN_FOLDER   1024
#define IDC_OUTPUT_PATH            1025
#define IDC_OUTPUT_BROWSE          1026
#define IDC_LEVEL_STORE            1028
#define IDC_LEVEL_NORMAL           1029
#define IDC_LEVEL_SOLID            1030
#define IDC_FORMAT_ARCHIVE         1031
#define IDC_FORMAT_SELF_EXTRACT    1032
#define IDC_SHOW_ANALYSIS          1033
#define IDC_SHOW_VMAX              1034
#define IDC_MAKE_FOLDER            1044
#define IDC_CRYPTO_PASSWORD        1045
#define IDC_CRYPTO_KEY_FILE        1046
#define IDC_PASSWORD               1048
#define IDC_CRYPTO_NONE            1049
#define IDC_KEY_FILE               1050
#define IDC_KEY_FILE_BROWSE        1051
#define IDC_SHOW_GUIDED            1052
#define IDC_SELF_EXTRACT_ON        1053
#define IDC_SELF_EXTRACT_DETAILS   1054
#define IDC_KEEP_EXTENSION         1070

/* Self-extract detail dialog: flag check boxes and their texts. */
#define IDC_SFX_NO_WINDOW          1055  /* flag 0 */
#define IDC_SFX_FOLDER             1056  /* flag 2 */
#define IDC_SFX_MAIN_FILE          1057  /* flag 3 */
#define IDC_SFX_OPEN_FILE          1058  /* flag 4 */
#define IDC_SFX_TITLE              1059  /* flag 1 */
#define IDC_SFX_DELETE_AFTER       1060  /* flag 6 */
#define IDC_SFX_TITLE_TEXT         1061
#define IDC_SFX_FOLDER_TEXT        1062
#define IDC_SFX_MAIN_FILE_TEXT     1063
#define IDC_SFX_OPEN_FILE_TEXT     1064
#define IDC_SFX_RUN_COMMAND        1065  /* flag 5 */
#define IDC_SFX_RUN_COMMAND_TEXT   1066

#endif
