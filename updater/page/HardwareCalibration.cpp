// The hardware calibration of the analog front end after an update. The
// calibration itself lives in updater/calibration; the page hands it the
// open controller, its settings (whose tolerances calibration corrects), its
// copies of the parameter blocks and its outputs.
#include "updater/page/UpdatePage.h"

#include "updater/calibration/HardwareCalibration.h"

namespace overta::page {

bool CUpdatePage::RunHardwareCalibration() {
    calibration::HardwareCalibration calibration({services_.bridge, deviceHandle_, info_.typeCode.load(), settings_,
                                                  afeBlock_, section0Block_, Output()});
    return calibration.RunHardwareCalibration();
}

}  // namespace overta::page
