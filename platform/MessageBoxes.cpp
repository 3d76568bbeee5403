/*
 * Normalizes a box's text for display and checks an answer against the buttons a box offered.
 */
#include "platform/MessageBoxes.h"

namespace overta::platform {

std::string BoxText(std::string_view text) {
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Skipping the CR of a CR LF keeps its LF: "a\r\nb" becomes "a\nb", while "a\rb" is copied
        // unchanged.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        shown.push_back(text[i]);
    }
    if (!shown.empty() && shown.back() == '\n') shown.pop_back();
    return shown;
}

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
