// The remove text cut from device paths of every shape a device library may
// report, the expected texts written out literally.
#include "updater/workflow/DevconArguments.h"

#include <gtest/gtest.h>

namespace overta::workflow {
namespace {

TEST(DevconArguments, CutsTheIdBetweenHidAndTheFirstAmpersand) {
    struct Case {
        const char* path;
        const char* arguments;
    };
    const Case cases[] = {
        {"\\\\?\\hid#vid_04e7&pid_006a&col02#7&2f1&0&0001#{4d1e55b2}", "remove \"*VID_04E7*\" "},
        {"ovsim/line1/hid#vid_20ac&pid_0001&col01", "remove \"*VID_20AC*\" "},
        {"HID#VID_1234", "remove \"**\" "},                      // no '&' at all: nothing to cut
        {"ovsim/a&b/hid#vid_20ac&pid_0001", "remove \"**\" "},   // the first '&' comes before "HID#"
        {"x/HID#&pid_0001", "remove \"**\" "},                   // '&' right after "HID#"
        {"/dev/hidraw3", ""},                                     // no "HID#": no remove parameters
        {"", ""},
        {"usb#vid_04e7&pid_006a", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DevconRemoveArguments(c.path), c.arguments);
    }
}

}  // namespace
}  // namespace overta::workflow
