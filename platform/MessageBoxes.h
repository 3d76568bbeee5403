// Modal message boxes: a text, a caption, the buttons and an icon; the answer
// is the button chosen.
//
// A box is modal: Show returns only when it has been answered, and while it is
// open the message loop goes on delivering timer ticks and posted messages
// (as the desktop system's boxes do by running a nested loop). Code that
// opens a box from a handler must therefore expect its other handlers to run
// before Show returns.
#pragma once

#include <string>
#include <string_view>

#include "platform/Window.h"

namespace overta::platform {

enum class BoxButtons { Ok, YesNo };

enum class BoxIcon { None, Error, Warning, Information };

enum class BoxAnswer { Ok, Yes, No };

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;

    // owner: the window the box belongs to, or nullptr for an unowned box.
    virtual BoxAnswer Show(Window* owner, std::string_view text, std::string_view caption,
                           BoxButtons buttons, BoxIcon icon) = 0;
};

// A box's text as either front end shows it: CR LF line breaks become plain
// line breaks (a lone CR stays), and one trailing break is dropped.
std::string BoxText(std::string_view text);

// True when the answer is one of the buttons a box of that kind shows.
bool AnswerFitsButtons(BoxAnswer answer, BoxButtons buttons);

}  // namespace overta::platform
