#include "platform/MessageBoxes.h"

namespace overta::platform {

bool AnswerFitsButtons(BoxAnswer answer, BoxButtons buttons) {
    switch (buttons) {
    case BoxButtons::Ok:
        return answer == BoxAnswer::Ok;
    case BoxButtons::YesNo:
        return answer == BoxAnswer::Yes || answer == BoxAnswer::No;
    }
    return false;
}

}  // namespace overta::platform
