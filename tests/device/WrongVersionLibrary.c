/* A device library of another interface version: it answers the version
 * query with a number these tools do not implement, and has nothing else. */
#define OVERTA_HIDBRIDGE_BUILDING_LIBRARY
#include <overta/hidbridge.h>

uint32_t HidBridgeInterfaceVersion(void) { return OVERTA_HIDBRIDGE_INTERFACE_VERSION + 1; }
