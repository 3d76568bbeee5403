// A window module the tools must refuse: built with another interface
// version, or with the right one but without the front-end makers.
#include "gui/GuiModuleInterface.h"

extern "C" __attribute__((visibility("default"))) std::uint32_t OvertaGuiInterfaceVersion() {
    return overta::gui::kGuiModuleInterfaceVersion + FIXTURE_VERSION_OFFSET;
}
