// The front end's view that follows a page under test. The page tests are
// linked three times with the same cases: without a view (page_tests), with
// the terminal's (page_tests_console) and with the window's
// (page_tests_window). A front end adds no logic, so every case passes in
// all three; when a page lets go of its view, the view checks that it shows
// exactly what the page's view holds.
#pragma once

#include <memory>

#include "updater/page/UpdatePage.h"

namespace overta::page::testing {

class TestView {
public:
    virtual ~TestView() = default;
};

// Attaches the linked front end's view to the page; the result detaches it
// (and checks it) when destroyed, which must happen before the page goes.
std::unique_ptr<TestView> AttachTestView(CUpdatePage& page);

}  // namespace overta::page::testing
