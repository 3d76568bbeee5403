// The line page's own files (history/page/: the page, its script, its style,
// its icon), built into the program so the page needs nothing from outside,
// not even the folder it was built from.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace overta::history {

struct PageFile {
    std::string name;  // the file name, as the page refers to it ("page.js")
    std::string_view bytes;
};

// Every file of the page, in no particular order.
std::vector<PageFile> PageFiles();

// The media type a page file is served as, by its name's ending; empty for
// an ending the page does not use.
std::string PageFileType(const std::string& name);

}  // namespace overta::history
