/* The device library's public header compiled as the C it promises to be
 * (C99, pedantic, warnings as errors), with the device record's layout as a
 * C compiler sees it handed to the C++ test that compares it with the tools'
 * own record. */
#include <overta/hidbridge.h>

#include <stddef.h>

#include "HidBridgeHeaderCheck.h"

/* Every name of the symbol list is a function the header declares: a name
 * without a declaration does not compile here. */
#define OVERTA_CHECK_DECLARED(name) typedef char name##_is_declared[sizeof(&name) > 0 ? 1 : -1];
OVERTA_HIDBRIDGE_FUNCTIONS(OVERTA_CHECK_DECLARED)

OvertaRecordLayout OvertaRecordLayoutAsC(void) {
    OvertaRecordLayout layout;
    layout.size = sizeof(OvertaHidDeviceRecord);
    layout.path = offsetof(OvertaHidDeviceRecord, path);
    layout.number1 = offsetof(OvertaHidDeviceRecord, number1);
    layout.number2 = offsetof(OvertaHidDeviceRecord, number2);
    layout.word1 = offsetof(OvertaHidDeviceRecord, word1);
    layout.word2 = offsetof(OvertaHidDeviceRecord, word2);
    return layout;
}
