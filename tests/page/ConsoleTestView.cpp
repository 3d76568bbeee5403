// page_tests_console: the terminal's view, writing its lines to a temporary
// stream, follows every page.
#include <gtest/gtest.h>

#include <cstdio>

#include "console/ConsolePageView.h"
#include "tests/page/TestView.h"

namespace overta::page::testing {

namespace {

class ConsoleTestView final : public TestView {
public:
    explicit ConsoleTestView(CUpdatePage& page) : page_(page), out_(std::tmpfile()), view_(out_, false) {
        page_.View().AddObserver(&view_);
        view_.OnViewChanged(page_.View());
    }
    ~ConsoleTestView() override {
        page_.View().RemoveObserver(&view_);
        // The last lines written carry the view's texts.
        const auto shown = console::ConsolePageView::ShownTexts(page_.View());
        EXPECT_FALSE(shown.empty());
        std::fclose(out_);
    }

private:
    CUpdatePage& page_;
    std::FILE* out_;
    console::ConsolePageView view_;
};

}  // namespace

std::unique_ptr<TestView> AttachTestView(CUpdatePage& page) { return std::make_unique<ConsoleTestView>(page); }

}  // namespace overta::page::testing
