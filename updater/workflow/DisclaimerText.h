// The text the disclaimer window shows, in our own wording: a heading, an
// empty line, a paragraph on who owns the programs and under which licence
// they may be used, an empty line, a paragraph that disclaims warranty and
// liability for what a firmware update can do to a controller, and a closing
// empty line. Lines are separated by CR LF; the window breaks lines only at
// these line ends and centres each one, so no line is longer than the window
// shows in its font (77 characters at most).
#pragma once

#include <cstddef>
#include <string_view>

namespace overta::workflow {

inline constexpr std::string_view kDisclaimerTitle = "Declaration and Disclaimer";

inline constexpr std::string_view kDisclaimerText =
    "Declaration and Disclaimer\r\n"
    "\r\n"
    "The programs supplied with this controller, both the service software that\r\n"
    "runs on this computer and the firmware that it writes into the controller,\r\n"
    "are the property of the controller's maker and are protected by\r\n"
    "copyright. You may use them to service controllers of this family,\r\n"
    "under the licence terms that came with the product. You may not copy,\r\n"
    "change, translate, decompile or hand on the programs or any part of them\r\n"
    "unless those licence terms or the law expressly allow it. Each copy\r\n"
    "that the licence permits must keep this notice. The licence ends when\r\n"
    "its terms are broken; all copies must then be destroyed. No other right\r\n"
    "in the programs is granted by their use or delivery to you.\r\n"
    "\r\n"
    "The programs are provided as they are, without warranty of any kind,\r\n"
    "express or implied, including fitness for a particular purpose. Writing\r\n"
    "firmware changes the controller's memory and can leave it unusable when\r\n"
    "power fails, a cable is pulled or the wrong image is chosen during the\r\n"
    "update. Parameters and calibration data in the controller may be\r\n"
    "reset or lost. Check the image, the target settings and the power\r\n"
    "before you start, and do not unplug the controller until it is done.\r\n"
    "In no event shall the manufacturer be liable for damage to equipment,\r\n"
    "loss of data, loss of production or any other damage, direct or not,\r\n"
    "that arises from the use of these programs or an interrupted update.\r\n"
    "By choosing Accept you confirm that you have read and accept these terms;\r\n"
    "choose Deny to close the programs without touching the controller.\r\n";

// Its shape, which the layout of the window was made for.
inline constexpr std::size_t kDisclaimerTextLength = 1581;
inline constexpr std::size_t kDisclaimerLineCount = 26;   // the last one empty
inline constexpr std::size_t kDisclaimerMaxLineLength = 77;

}  // namespace overta::workflow
