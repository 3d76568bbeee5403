/* The update page's dialog template 129: its size, caption and font, the
 * ids of its controls, and every control with its kind, initial text and
 * rectangle in dialog units. Both window front ends are built from this one
 * table: the Windows one through the resource compiler
 * (resources/oVertaUpdate.rc, which expands the table into the template's
 * controls), the Qt one through updater/page/PageTemplate.h. So it is plain
 * C preprocessor text that windres reads as well as a C++ compiler.
 *
 * Where the visible controls sit inside the 284 x 164 units is the tool's
 * own choice (their order and grouping are fixed): the two group boxes side
 * by side on top, then the Erase and Download bars with their labels and
 * percentages, the wait bar, the banner and the loop count at the bottom.
 * The hidden and disabled controls exist, are bound and updated, and are
 * never shown; they sit out of the way under the loop count. */
#ifndef OVERTA_RESOURCES_UPDATE_PAGE_TEMPLATE_H
#define OVERTA_RESOURCES_UPDATE_PAGE_TEMPLATE_H

#define OVERTA_ICON_TOOL 128
#define OVERTA_DIALOG_UPDATE_PAGE 129
#define OVERTA_PAGE_WIDTH 284
#define OVERTA_PAGE_HEIGHT 164
#define OVERTA_PAGE_CAPTION "Update"
#define OVERTA_PAGE_FONT_FACE "System"
#define OVERTA_PAGE_FONT_POINTS 10

/* A label or a group box: no id of its own. */
#define OVERTA_IDC_NONE (-1)

#define OVERTA_IDC_TYPE 1000
#define OVERTA_IDC_MODEL 1001
#define OVERTA_IDC_VERSION 1002
#define OVERTA_IDC_LOAD_IMAGE 1003
#define OVERTA_IDC_IMAGE_NAME 1004
#define OVERTA_IDC_GO 1005
#define OVERTA_IDC_FIRMWARE_CRC 1006
#define OVERTA_IDC_ERASE_BAR 1007
#define OVERTA_IDC_DOWNLOAD_BAR 1008
#define OVERTA_IDC_ERASE_PERCENT 1009
#define OVERTA_IDC_DOWNLOAD_PERCENT 1010
#define OVERTA_IDC_LOADER_MAJOR 1011
#define OVERTA_IDC_LOADER_MINOR 1012
#define OVERTA_IDC_IAP_SUPPORT 1013
#define OVERTA_IDC_IMAGE_TYPE 1014
#define OVERTA_IDC_WAIT_BAR 1015
#define OVERTA_IDC_IMAGE_MODEL 1016
#define OVERTA_IDC_STATUS 1017
#define OVERTA_IDC_LOOP_COUNT 1018
#define OVERTA_IDC_IMAGE_VERSION 1019
#define OVERTA_IDC_IMAGE_CRC 1020
#define OVERTA_IDC_IMAGE_TOUCH 1021
#define OVERTA_IDC_IMAGE_INTERFACE 1022
#define OVERTA_IDC_VERIFY 1023
#define OVERTA_IDC_ERASE 1024
#define OVERTA_IDC_TOUCH_SUPPORT 1025
#define OVERTA_IDC_INTERFACE 1026
#define OVERTA_IDC_BANNER 1027
#define OVERTA_IDC_PARAMETER_CRC 1028
#define OVERTA_IDC_PARAMETER_VERSION 1029
#define OVERTA_IDC_IMAGE_PARAMETER_CRC 1030
#define OVERTA_IDC_IMAGE_PARAMETER_VERSION 1031

/* X(id, kind, text, left, top, width, height, shown) for every control,
 * visible ones first. Kinds: GROUP, Label, CentredText, RIGHT (texts), Bar,
 * SMOOTH_BAR (progress bars), BANNER (the status banner, painted by the
 * page), BUTTON. A bar or the banner has no text: "". */
#define OVERTA_UPDATE_PAGE_CONTROLS(X)                                                  \
    X(OVERTA_IDC_NONE, Group, "Current Controller", 7, 4, 131, 60, 1)                   \
    X(OVERTA_IDC_NONE, Label, "Type", 14, 17, 30, 9, 1)                                 \
    X(OVERTA_IDC_TYPE, CentredText, "N/A", 46, 17, 86, 9, 1)                            \
    X(OVERTA_IDC_NONE, Label, "Model ", 14, 32, 30, 9, 1)                               \
    X(OVERTA_IDC_MODEL, CentredText, "N/A", 46, 32, 86, 9, 1)                           \
    X(OVERTA_IDC_NONE, Label, "Version", 14, 47, 30, 9, 1)                              \
    X(OVERTA_IDC_VERSION, CentredText, "N/A", 46, 47, 86, 9, 1)                         \
    X(OVERTA_IDC_NONE, Group, "Target Firmware", 146, 4, 131, 60, 1)                    \
    X(OVERTA_IDC_NONE, Label, "Type", 153, 17, 30, 9, 1)                                \
    X(OVERTA_IDC_IMAGE_TYPE, CentredText, "N/A", 185, 17, 86, 9, 1)                     \
    X(OVERTA_IDC_NONE, Label, "Model ", 153, 32, 30, 9, 1)                              \
    X(OVERTA_IDC_IMAGE_MODEL, CentredText, "N/A", 185, 32, 86, 9, 1)                    \
    X(OVERTA_IDC_NONE, Label, "Version", 153, 47, 30, 9, 1)                             \
    X(OVERTA_IDC_IMAGE_VERSION, CentredText, "N/A", 185, 47, 86, 9, 1)                  \
    X(OVERTA_IDC_NONE, Label, "Erase :", 7, 72, 40, 9, 1)                               \
    X(OVERTA_IDC_ERASE_BAR, Bar, "", 48, 70, 196, 12, 1)                                \
    X(OVERTA_IDC_ERASE_PERCENT, CentredText, "0 %", 247, 72, 30, 9, 1)                  \
    X(OVERTA_IDC_NONE, Label, "Download :", 7, 89, 40, 9, 1)                            \
    X(OVERTA_IDC_DOWNLOAD_BAR, Bar, "", 48, 87, 196, 12, 1)                             \
    X(OVERTA_IDC_DOWNLOAD_PERCENT, CentredText, "0 %", 247, 89, 30, 9, 1)               \
    X(OVERTA_IDC_WAIT_BAR, SmoothBar, "", 7, 104, 270, 7, 1)                            \
    X(OVERTA_IDC_BANNER, Banner, "", 7, 115, 270, 34, 1)                                \
    X(OVERTA_IDC_LOOP_COUNT, RightText, "-", 217, 152, 60, 9, 1)                        \
    X(OVERTA_IDC_LOAD_IMAGE, Button, "Load Image", 7, 152, 50, 12, 0)                   \
    X(OVERTA_IDC_GO, Button, "Go!", 60, 152, 50, 12, 0)                                 \
    X(OVERTA_IDC_VERIFY, Button, "Read/ Verify FW", 113, 152, 60, 12, 0)                \
    X(OVERTA_IDC_ERASE, Button, "Erase", 176, 152, 40, 12, 0)                           \
    X(OVERTA_IDC_STATUS, RightText, "-", 7, 152, 100, 9, 0)                             \
    X(OVERTA_IDC_IMAGE_NAME, CentredText, "", 7, 152, 100, 9, 0)                        \
    X(OVERTA_IDC_FIRMWARE_CRC, CentredText, "", 7, 152, 60, 9, 0)                       \
    X(OVERTA_IDC_LOADER_MAJOR, CentredText, "", 7, 152, 20, 9, 0)                       \
    X(OVERTA_IDC_LOADER_MINOR, CentredText, "", 30, 152, 20, 9, 0)                      \
    X(OVERTA_IDC_IAP_SUPPORT, CentredText, "", 7, 152, 60, 9, 0)                        \
    X(OVERTA_IDC_TOUCH_SUPPORT, CentredText, "", 7, 152, 60, 9, 0)                      \
    X(OVERTA_IDC_INTERFACE, CentredText, "", 7, 152, 60, 9, 0)                          \
    X(OVERTA_IDC_PARAMETER_CRC, CentredText, "", 7, 152, 60, 9, 0)                      \
    X(OVERTA_IDC_PARAMETER_VERSION, CentredText, "", 7, 152, 60, 9, 0)                  \
    X(OVERTA_IDC_IMAGE_CRC, CentredText, "", 7, 152, 60, 9, 0)                          \
    X(OVERTA_IDC_IMAGE_TOUCH, CentredText, "", 7, 152, 60, 9, 0)                        \
    X(OVERTA_IDC_IMAGE_INTERFACE, CentredText, "", 7, 152, 60, 9, 0)                    \
    X(OVERTA_IDC_IMAGE_PARAMETER_CRC, CentredText, "", 7, 152, 60, 9, 0)                \
    X(OVERTA_IDC_IMAGE_PARAMETER_VERSION, CentredText, "", 7, 152, 60, 9, 0)            \
    X(OVERTA_IDC_NONE, Label, "Loader Version", 7, 152, 60, 9, 0)                       \
    X(OVERTA_IDC_NONE, Label, "FW Update", 7, 152, 60, 9, 0)                            \
    X(OVERTA_IDC_NONE, Label, "CRC", 7, 152, 60, 9, 0)                                  \
    X(OVERTA_IDC_NONE, Label, "Support Touch", 7, 152, 60, 9, 0)                        \
    X(OVERTA_IDC_NONE, Label, "Interface", 7, 152, 60, 9, 0)                            \
    X(OVERTA_IDC_NONE, Label, "Parameter Version", 7, 152, 60, 9, 0)                    \
    X(OVERTA_IDC_NONE, Label, "Parameter CRC", 7, 152, 60, 9, 0)                        \
    X(OVERTA_IDC_NONE, Group, "Image Name", 7, 152, 100, 12, 0)

#endif
